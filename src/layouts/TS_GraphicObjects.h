#pragma once
// The ordered element collection of a graphic document and, one level down,
// of every group element: the drawing order (index 0 lowest), lookups by
// kind, name and layer, pointer hits, drawing all elements and the walks
// over all elements including the members of groups.
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class IGrfExpGroup;
class TSClass_GraphicObjects;
// --- run-time elements, map decorations and the ungenerate import ---
class TSClass_DrawLine;
class TSClass_DrawPolyLine;
class TSClass_DrawRectangle;
class TSClass_DrawSymbol;
class TSClass_DrawText;
class TSClass_Font;
class TSClass_GraphicSymbol;
class TSClass_Line;
class TSClass_SignOutLine;
class TSClass_SitePlanFrame;
class TSClass_MObjectFrameElevation;

// The elevation settings of a data-sequence element's depth axis. The chart
// area, which builds that element, registers the reader at start-up; without
// one no element is taken for a data sequence.
struct TDataSequenceElevationOptions {
  bool AlignElevation = false;
  bool UserStartElevation = false;
  double StartElevation = 0;
};
// True when the element is a data-sequence element; then Options holds its
// depth axis' settings.
using TDataSequenceElevationReader = bool (*)(const TSClass_GraphicElementar& Element,
                                              TDataSequenceElevationOptions& Options);
void SetDataSequenceElevationReader(TDataSequenceElevationReader Reader);

// What an ungenerate import found.
struct TSL_ELM_UngResult {
  double MinX = 1e27;
  double MaxX = -1e27;
  double MinY = 1e27;
  double MaxY = -1e27;
  bool OverMaxPP = false;    // a polyline had more points than the limit; the rest were dropped
  bool HasCoordErr = false;  // reserved: never set
  bool HasSignDefs = false;  // an attribute table was read
  int32_t PolyC = 0;         // polylines closed by an END line
  int32_t PntC = 0;          // points imported
};

// How a scale bar lies at its x position.
enum class TScaleBarAlignment : uint8_t { LeftJustify, RightJustify, Center };

// A set of element kinds.
using TSL_OTypes = std::set<uint16_t>;

// Walk over every element: each top-level element in list order, directly
// followed by the members of a group (one level: a member that is itself a
// group is yielded, its members are not). Entries that are not elements
// (stored objects of classes this program does not build) are skipped.
class TAllElementsEnumerator {
 public:
  explicit TAllElementsEnumerator(const TSClass_GraphicObjects* objects) : FGraphicObjects(objects) {}
  bool MoveNext();
  TSClass_GraphicElementar* Current() const;

 private:
  const TSClass_GraphicObjects* FGraphicObjects;
  int FElementIndex = -1;
  int FGroupIndex = -2;  // -2: outside a group, -1: the group itself, else its member
};

// Walk over the top-level elements that are groups.
class TGroupElementsEnumerator {
 public:
  explicit TGroupElementsEnumerator(const TSClass_GraphicObjects* objects) : FGraphicObjects(objects) {}
  bool MoveNext();
  TSClass_GraphicElementar* Current() const;

 private:
  const TSClass_GraphicObjects* FGraphicObjects;
  int FElementIndex = -1;
};

// Range-for adapter of an enumerator.
template <class E>
class TElementRange {
 public:
  explicit TElementRange(const TSClass_GraphicObjects* objects) : objects_(objects) {}
  class iterator {
   public:
    explicit iterator(const TSClass_GraphicObjects* objects) : e_(objects), done_(!objects || !e_.MoveNext()) {}
    iterator() : e_(nullptr), done_(true) {}
    TSClass_GraphicElementar* operator*() const { return e_.Current(); }
    iterator& operator++() {
      done_ = !e_.MoveNext();
      return *this;
    }
    bool operator!=(const iterator& other) const { return done_ != other.done_; }

   private:
    E e_;
    bool done_;
  };
  iterator begin() const { return iterator(objects_); }
  iterator end() const { return iterator(); }

 private:
  const TSClass_GraphicObjects* objects_;
};
using TAllElements = TElementRange<TAllElementsEnumerator>;
using TGroupElements = TElementRange<TGroupElementsEnumerator>;

class TSClass_GraphicObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicObjects, TS_Stavix)
 public:
  // Any persistent object is taken when reading: elements of classes this
  // program does not build stay as stored and are written back unchanged.
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(1904); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 61; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // True when the element is shown in the object tree; otherwise the
  // deletion is refused with message 2059.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  // Nodes of the shown elements (and of a group's shown members); while the
  // collection carries comparison information, of every element.
  void TreeViewUI_CreateChildNodes() override;

  // The element at the index, nullptr for an entry that is not an element.
  TSClass_GraphicElementar* Element(int index) const;
  // A group's members; nullptr when the element is not a group.
  static TSClass_GraphicObjects* GroupMembers(const TSClass_GraphicElementar* element);
  static bool IsGroup(const TSClass_GraphicElementar* element) { return GroupMembers(element) != nullptr; }
  static bool IsObjectFrame(const TSClass_GraphicElementar* element);

  TAllElements AllElements() const { return TAllElements(this); }
  TGroupElements GroupElements() const { return TGroupElements(this); }

  // --- lookups (top-level elements in list order; names ignore case) ---
  int32_t CountByType(uint16_t WhatType) const;
  TSClass_GraphicElementar* FindByName(uint16_t WhatType, StringView AName) const;
  TSClass_GraphicElementar* FindByNameAndLayer(uint16_t WhatType, StringView AName, uint8_t ALayer) const;
  // Destination is a list of references: the elements stay owned here; the
  // caller removes them from Destination without freeing them.
  void CollectObjects(TS_Stavix& Destination, uint16_t ObjectType, uint8_t ObjectLayer) const;
  void CollectObjects(TS_Stavix& Destination, const TSL_OTypes& ObjectTypes) const;
  void CollectObjects(TS_Stavix& Destination, StringView ObjectName) const;
  // LayerIDList: layer numbers separated by commas.
  void CollectObjects(TS_Stavix& Destination, StringView ObjectName, StringView LayerIDList) const;
  void CollectGroupObjects(TS_Stavix& Destination, uint16_t ObjectType) const;

  // --- pointer hits (last element first) ---
  TSClass_GraphicElementar* GetSelectableGroupByMouse(bool CtrlPress, TPoint MousePos, int32_t ASelWide) const;
  TSClass_GraphicElementar* GetSelectableElementByMouse(TPoint MousePos, int32_t ASelWide,
                                                        bool OnlySubElements) const;

  // --- drawing ---
  // Draws every top-level element (groups draw their members) with a copy
  // of the options; a nested call on the same collection returns at once.
  void DrawAll(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
               const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  // The same loop without the guard and with DrawOnlySelected off.
  void DrawAdHocElements(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                         const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  void ClearScreenBuffers();
  void RecalcSelectorContentTextElements();

  // --- bulk changes ---
  void ChangeLayer(uint8_t NewLayer);
  // Frees the elements that other elements generated into this collection.
  void DeleteGraphicSubElements();
  // The first top-level data-sequence element whose depth axis aligns by
  // elevation gives Destination AlignElevation, UserStartElevation and
  // StartElevation; Destination stays as it is when there is none.
  void FindDataSequenceElevationOptions(TSClass_MObjectFrameElevation& Destination) const;

  // Hands the map to the picture elements of every object frame; true when
  // any showed that map document.
  bool EGIS_RefreshMapADC(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance);
  // Binds the picture elements of every object frame to the map document;
  // from the first frame on whose elements took it, each frame takes the
  // object-manager object SOMClass again. True when any element took it.
  bool EGIS_AssignMapADC(TS_Stavix* SOMClass, const TADCObject& MapADC, TADC_TreeEntryType MapLinkType);

  // The distance per division with every digit after the first nonzero one
  // set to 0, times the division count (123.45 per division gives 100).
  static double EGIS_NormalizeDistance(double ADistance, int32_t ADividerCount);

  // --- run-time elements, map decorations and the ungenerate import ---
  // Each Add appends a fixed element on top; the style object passed is
  // copied (the caller keeps it). A horizontal line has YWide 0, a vertical
  // one XWide 0.
  TSClass_DrawLine* AddLine(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, uint8_t Layer,
                            const TSClass_Line& LineProperties);
  // Color and Thickness (hundredths of a millimetre) on a default line.
  TSClass_DrawLine* AddLine(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, uint8_t Layer,
                            int32_t Color, uint16_t Thickness);
  TSClass_DrawRectangle* AddRect(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, uint8_t ALayer,
                                 const TSClass_SignOutLine& ASignOutLine);
  TSClass_DrawSymbol* AddSymbol(int32_t XPos, int32_t YPos, int32_t XWide, int32_t YWide, uint8_t ALayer,
                                const TSClass_GraphicSymbol& GraphicSymbol);
  // A text whose point (XPos, YPos) is the corner or edge centre AAlign
  // names, calculated on CalcDC.
  TSClass_DrawText* AddText(int32_t XPos, int32_t YPos, uint8_t Layer, const String& TheText,
                            const TSClass_Font& FontProperties, uint16_t AAlign, gfx::DeviceContext* CalcDC);
  // ADividerCount + 1 bars from AXPos and a label "<distance> <units>" below them.
  void EGIS_AddHorizontalScaleBar(uint8_t ALayer, double VEXMin, double VEXMax, int32_t AScreenMapWidth,
                                  int32_t AScreenScaleWidth, int32_t ADividerCount, int32_t AXPos, int32_t ATop,
                                  int32_t AHeight, TScaleBarAlignment AAlignment, const TSClass_SignOutLine& AFirstBar,
                                  const TSClass_SignOutLine& ASecondBar, const TSClass_Font& AFont,
                                  const String& AMapUnits);
  // The north-arrow symbol turned by AAngle degrees (not fixed).
  TSClass_DrawSymbol* EGIS_AddNorthArrow(uint8_t ALayer, int32_t AXPos, int32_t AYPos, int32_t AXWidth,
                                         int32_t AYHeight, double AAngle);
  // Borders, grid lines and grid labels of a map's frame; RE are eastings,
  // HE northings in map units, MapXPos..MapHeight the map on the page. The
  // frame's label font keeps the last angle set.
  void AddSitePlanFrame(TSClass_SitePlanFrame& Frame, uint8_t Layer, double MinRE, double MaxRE, double MinHE,
                        double MaxHE, double MapScale, double CoordFactor, bool SouthernHemisphere, int32_t MapXPos,
                        int32_t MapYPos, int32_t MapWidth, int32_t MapHeight, int32_t FrameOffsetX,
                        int32_t FrameOffsetY);
  // Appends the polylines of an ungenerate line file (opened as named).
  // Raises 1686 when the file cannot be opened; a cancelled import frees
  // only the polylines it added.
  void LoadUngenerateLin(const String& FName, TS_Stavix* PolyParent, uint8_t PolyLayer,
                         TSL_ELM_UngResult& UngResult);
  // An imported polyline holding more points than this takes no further lines.
  static constexpr int32_t kUngenerateMaxPoints = 8192;

  bool InDrawToDevice = false;

 private:
  bool ElementShown(const TSClass_GraphicElementar* element) const;
  // Appends an element of the class at the rectangle and layer.
  TSClass_GraphicElementar* AppendRuntimeElement(const TS_ClassInfo& cls, int32_t XPos, int32_t YPos, int32_t XWide,
                                                 int32_t YWide, uint8_t Layer, bool Fixed);
  // Calls Action on every member of the given kind of every object frame, in
  // list order; FrameDone, when given, runs after each frame with the result
  // so far. True when any call of Action returned true.
  bool ForEachFrameMember(uint16_t Kind, const std::function<bool(TSClass_GraphicElementar& Member)>& Action,
                          const std::function<void(TSClass_GraphicElementar& Frame, bool AnyTrue)>& FrameDone = {});
};

// Adds the element collection to the class registry (once).
void AddGraphicObjectsClasses();

}  // namespace stavix
