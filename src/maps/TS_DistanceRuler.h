#pragma once
// The distance ruler of a cross-section (a framed band with a caption and
// one text per object) and the names and styles of the grid layers that a
// TIN gives a section.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class TSClass_Font;
class TSClass_GraphicObjects;
class TSClass_SectionObjectInfo;
class TSClass_SignOutLine;

// ----------------------------------------------------------------------------- grid-layer infos

// Properties: 1 SectionLayername (text), 2 SignOutLine (always created).
class TSClass_SectionLayerInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionLayerInfo, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return SectionLayername(); }
  // Stores the name, or "untitled" when it is empty.
  void SetUserClassName(const String& name) override;
  int32_t GetClassImageIndex() const override { return 151; }

  String SectionLayername() const { return GetPVString(1); }
  void SetSectionLayername(const String& v) { SetPVString(1, v); }
  TSClass_SignOutLine* SignOutLine() const;
};

// A collection of TSClass_SectionLayerInfo: the n-th names and styles the
// polyline of the n-th TIN section of a grid-layer text.
class TSClass_SectionLayerInfos : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionLayerInfos, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 180; }

  // The child with ident 1 (nil when there is none).
  TSClass_SectionLayerInfo* SectionLayerInfo() const;
  // The n-th info (0-based), nil past the end.
  TSClass_SectionLayerInfo* Info(int index) const;
};

// ----------------------------------------------------------------------------- the ruler's pieces

// One entry of a ruler: the page x of its object and its text.
struct TRulerEntry {
  int32_t ObjectPosition = 0;
  String ObjectText;
};

struct TRulerText {
  int32_t X = 0;
  int32_t Y = 0;
  String Text;
  bool Centered = false;  // centred and top-aligned; else left and top
};

// A vertical separator from (X, Y) down over Height.
struct TRulerLine {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t Height = 0;
};

struct TRulerPieces {
  int32_t XPos = 0, YPos = 0, XWide = 0, YWide = 0;  // the frame rectangle
  std::vector<TRulerText> Texts;                      // the caption first
  std::vector<TRulerLine> Lines;
};

// Where a ruler's pieces go: the caption at (XPos + 10, y), each entry with
// a text at its position (or, between objects, half-way to the next entry),
// y := YPos + (YWide - LineHeight) / 2; between objects every entry also
// gets a separator at its position.
TRulerPieces RulerPieces(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, int32_t LineHeight,
                         const String& Caption, const std::vector<TRulerEntry>& Entries, bool BetweenObjects);

// ----------------------------------------------------------------------------- the ruler element

// The distance-ruler element: 1 the placement block, 2 SectionObjectInfo
// (texts, options, font and frame style). The section places it under or
// over its objects and fills its texts.
class TSClass_DrawSectionObjectInfo : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawSectionObjectInfo, TSClass_GraphicElementar)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  String GetObjName() const override;
  int32_t GetClassImageIndex() const override { return 407; }
  // The macro parameters of the text: with a database object, its type's
  // parameters with all head tables and the calculated "%Distance"; true.
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  TSClass_SectionObjectInfo* SectionObjectInfo() const;

  // Draws the pieces as ad-hoc elements (inside an export block of the
  // element when the document is exported).
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // Adds the pieces as plain elements to Destination on the layer; false
  // when Destination is not an element list.
  bool BreakOff(TS_Stavix* Destination, uint8_t DestinationLayer) override;
  // At least 20 page units wide, no depth range.
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;

  // The pieces into an element list; World (may be nil) gives the line
  // height, else the one of the last drawing.
  void AddPieces(TSClass_GraphicObjects& Destination, const TWO_System* World, uint8_t Layer);

  // The last line height of the ruler's font in page units (0 until drawn).
  int32_t FLastTextHeight = 0;
};

void AddDistanceRulerClasses();

}  // namespace stavix
