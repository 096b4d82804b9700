#pragma once
// Lists of 3D world points with the ungenerate TIN text format, the 3D
// objects that drawn section lines turn back into, and the plain geometry of
// projecting TIN points onto a line of section and back.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_GraphicObjects.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_PolyPoints;
class TSClass_Record;

// What reading an ungenerate file found: one record for the line import of
// the element collection and the TIN reader.
using TSLU_UngResult0 = TSL_ELM_UngResult;

// Polls whether the work is to stop; an empty one never stops.
using TTinCancel = std::function<bool()>;

// Properties 1 X, 2 Y, 3 Z (reals, 0).
class TSClass_WorldPoint3D : public TS_Stavix {
  STAVIX_CLASS(TSClass_WorldPoint3D, TS_Stavix)
 public:
  void InitProperties() override;

  double X() const { return GetPVReal(1); }
  void SetX(double v) { SetPVReal(1, v); }
  double Y() const { return GetPVReal(2); }
  void SetY(double v) { SetPVReal(2, v); }
  double Z() const { return GetPVReal(3); }
  void SetZ(double v) { SetPVReal(3, v); }
};

// A collection of TSClass_WorldPoint3D in order.
class TSClass_WorldPoints3D : public TS_Stavix {
  STAVIX_CLASS(TSClass_WorldPoints3D, TS_Stavix)
 public:
  // The most points a TIN file gives: a line is refused once more than
  // this many points are in the list (so at most one more is taken).
  static constexpr int32_t kTinMaxPoints = 8192;
  // Characters kept of one line of a TIN file; the rest of a longer line is
  // dropped unread (a point line needs four short numbers).
  static constexpr size_t kTinMaxLineChars = 4096;

  void InitProperties() override;

  TSClass_WorldPoint3D* Point(int index) const;
  TSClass_WorldPoint3D* AddPoint(double X, double Y, double Z);

  // Replaces the list by the points of an ungenerate TIN file (number, x,
  // y, z per line). The file cannot be opened: EStavixError 1686. Cancel is
  // polled once per line (empty: the cancel of the calling thread's
  // request); a cancelled reading leaves the list empty. Work and memory are
  // linear in the file's size, the list holds at most kTinMaxPoints + 1
  // points and a line at most kTinMaxLineChars characters.
  void LoadFromUngenerateTin(const String& FName, TSLU_UngResult0& UngResult, const TTinCancel& Cancel = {});
  // The same over the text of such a file.
  void LoadFromUngenerateTinText(std::string_view Text, TSLU_UngResult0& UngResult, const TTinCancel& Cancel = {});
  // Appends the points of the lines that hold x, y and z as their first
  // three numbers; other lines are skipped.
  void AddFromASCII(const std::vector<String>& Lines);
  // Appends one line per point ("n x y z" with point numbers, else "x y z";
  // five decimals, "." as separator) and "END".
  void SaveToUngenerateTin(std::vector<String>& Lines, bool WithPointNumbers) const;

 private:
  template <class NextPiece>
  void ReadTin(NextPiece&& Next, TSLU_UngResult0& UngResult, const TTinCancel& Cancel);
};

// Properties 1 ObjectType (byte, SLOT_ELine or SLOT_EPolyLine), 2
// WorldPoints3D, 3 AttributeRecord (the attribute values of the drawn element).
class TSClass_World3DObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_World3DObject, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  uint8_t ObjectType() const { return GetPVByte(1); }
  void SetObjectType(uint8_t v) { SetPVByte(1, v); }
  TSClass_WorldPoints3D* WorldPoints3D() const { return GetChild<TSClass_WorldPoints3D>(2); }
  TSClass_Record* AttributeRecord() const;

  // The element the object was made from (not owned).
  TSClass_GraphicElementar* GraphicDrawElement = nullptr;
};

// A collection of TSClass_World3DObject with the counts of the last fill.
class TSClass_World3DObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_World3DObjects, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;

  TSClass_World3DObject* Object(int index) const;
  TSClass_World3DObject* AddObject(uint8_t ObjectType);

  int32_t PolyLineObjectCount = 0;
  int32_t LineObjectCount = 0;
  int32_t AttrPolyLineObjectCount = 0;
  int32_t AttrLineObjectCount = 0;
};

// ----------------------------------------------------------------------------- line geometry

// A node of a line of section as the TIN operations need it: its own
// coordinates and the length of the segment that ends at it (0 for the
// first node).
struct TSectionTinNode {
  double X = 0;
  double Y = 0;
  double Distanz = 0;
};

// The page's projection parameters the terrain lines use.
struct TSectionTinProjection {
  int32_t PaperPosX = 0;
  int32_t PaperPosY = 0;
  double WorldPosY = 0;
  double ScaleY = 0;           // vertical scale / 100
  double HorizontalScale = 0;  // horizontal scale (1:S)
};

// Maps a page point in the real (centimetre) coordinates of the drawing to
// world X, Y (on the line) and elevation Z. Beyond the ends the first or
// last segment is extended. False without a usable segment (fewer than two
// nodes, or a segment of length 0 under the point).
bool TinCalcWorldVertex(const std::vector<TSectionTinNode>& Nodes, double PX, double PY, double& X, double& Y,
                        double& Z);

// The page point of a TIN point whose distance along the line is D and
// whose elevation is Z; false when a scale of the projection is 0.
bool TinPagePoint(const TSectionTinProjection& Projection, double D, double Z, int32_t& PageX, int32_t& PageY);

// The nodes as TIN points: x, y and the distance along the line to the node
// in centimetres (rounded), written with point numbers and "END".
void TinSectionLineLines(const std::vector<TSectionTinNode>& Nodes, std::vector<String>& Lines);

// Writes lines to a file (CR LF after each), replacing it whole.
void TinSaveLines(const String& FName, const std::vector<String>& Lines);

void AddSectionTinClasses();

}  // namespace stavix
