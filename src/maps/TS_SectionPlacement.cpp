// Placing a cross-section: each object frame at the object's distance along
// the line and at its ground elevation, the scene elements inside it, the
// ground-level line, and the page's projection.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>

#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/TS_IDList.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "core/StavixMessages.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_DistanceRuler.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionSupport.h"
#include "model/TS_FieldDef.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableDescription.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

using namespace section_detail;

namespace {

// Tested with ==, which works because the mark is assigned and not calculated. A location whose
// elevation really reads 9999 therefore counts as one without an elevation.
constexpr double kNoElevation = 9999;

// "The cross-section cannot be placed: its vertical scale, ... is 0."
constexpr uint16_t kMsgSectionScaleZero = 61744;




// Metres at 1:Scale as page units (tenths of a millimetre), rounded half to
// even and kept within 32 bits.
int32_t ToPage(double Metres, double Scale) {
  // At 1:1000 one page unit covers 1000 / 10000 = 0.1 m, so 25 m become 250 units, or 25 mm on
  // paper. The callers make sure that Scale is above 0.
  const double v = std::nearbyint(Metres / (Scale / 10000.0));
  // Written as a negated comparison so that NaN, which fails every comparison, ends here too and
  // never reaches the cast, where it would be undefined.
  if (!(v > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  if (!(v < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return int32_t(v);
}

// The parameters are 64 bits wide so that the sum of two 32-bit values cannot overflow before it
// is clamped: 2147483600 + 100 gives 2147483647. Callers that subtract widen the value before
// negating it, as the smallest 32-bit number has no positive counterpart.
int32_t SatAdd(int64_t a, int64_t b) {
  return int32_t(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The kinds that count for MinElementY and MaxElementY. A legend is not among them: it is placed
// relative to MinElementY and would otherwise shift its own reference.
bool IsPlacedKind(uint16_t kind) {
  switch (kind) {
    case SLOT_EDinCol: case SLOT_EAusbau: case SLOT_EProben: case SLOT_ESCText:
    case SLOT_ESondi: case SLOT_Symbol: case SLOT_ESSL: case SLOT_ELTable:
      return true;
    default:
      return false;
  }
}

// The head field of the object's run-time data through which a ruler's text
// macro ("$%Distance@.2$") reads the distance to the next object.
constexpr const char16_t* kDistanceVariable = u"%Distance";
// "Distance"
constexpr uint16_t kMsgDistance = 8838;

void SetDistanceVariable(TSClass_StavixObject& Loaded, const String& Value) {
  TSClass_TableStructure* head = Loaded.TABLES_FindGenDataStructure();
  if (!head || !head->FieldDefs() || !head->Description()) return;
  // The field is added on the first placement of an object; later placements find it and just
  // replace the value.
  if (!head->FieldDefs()->FindFieldDef(kDistanceVariable))
    Loaded.RUNTIME_AddGenDataField(kDistanceVariable, u"C", 254, 0, GetMessage(kMsgDistance));
  // Looked up after the field may have been added, so that a new field is found as well.
  const int field = head->FieldDefs()->FindFieldIndex(kDistanceVariable);
  TSClass_Table* table = Loaded.TABLES_FindTable(head->Description()->Tab_Desc());
  // a run-time value: the record keeps its state, so nothing is to be saved
  if (field >= 0 && table && table->RecordCount() > 0) table->GetRecord(0)->SetValue(field, Value);
}

// A name text of a frame after the frame was taken apart: a rotated
// top-aligned text ends at the object's top (Top is the text row of the
// object), a text that is not top-aligned stands below the columns; a
// vertical text moves by its width as it is centred or right-aligned. A
// level top-aligned text keeps its place.
void PlaceSectionText(TSClass_GraphicElementar& Text, int32_t Top, int32_t ColumnsHeight) {
  const TSClass_Font* font = Text.GetFont();
  TSClass_GraphicBasic* b = Text.Basic();
  if (!font || !b) return;
  const bool vertical = font->IstSenkrecht();
  const int32_t half = b->XWide() / 2;
  // Top-aligned texts stand above the object. With Top 500 and a height of 120 a rotated one gets
  // YPos 380, so that its lower edge meets the object's top. A vertical one also moves left, by
  // half its width if centred and by all of it if right-aligned.
  if (font->TextAlignTop()) {
    if (font->FontAngle() == 0) return;
    b->SetYPos(SatAdd(Top, -int64_t(b->YWide())));
    if (vertical && font->TextAlignCenter()) b->SetXPos(SatAdd(b->XPos(), -int64_t(half)));
    if (vertical && font->TextAlignRight()) b->SetXPos(SatAdd(b->XPos(), -int64_t(b->XWide())));
  } else {
    // Below the columns: Top 500 and a column height of 1050 give 1550. Here a vertical text moves
    // to the right, opposite to the top-aligned case.
    b->SetYPos(SatAdd(Top, ColumnsHeight));
    if (vertical && font->TextAlignCenter()) b->SetXPos(SatAdd(b->XPos(), half));
    if (vertical && font->TextAlignRight()) b->SetXPos(SatAdd(b->XPos(), b->XWide()));
  }
  Text.SetExtention();
}

}  // namespace

// ----------------------------------------------------------------------------- elevations

double TSClass_Section::CalcNN(TSClass_StavixObject& Loaded) const {
  // a location without a ground elevation gets the mark 9999
  double nn = kNoElevation;
  // The elevation has to be a readable number; otherwise the mark is returned and
  // CalculateMeanElevation later puts the mean in its place.
  if (!TryStrToFloat(Loaded.GENDATA_GetFieldContent(u"ZCOORDB"), nn)) return kNoElevation;
  // The parameters may name a second field whose number is added to the elevation: 120.5 in
  // ZCOORDB and 1.2 in that field give 121.7. Whenever that field is unset, unknown or empty, the
  // plain elevation stands.
  const String field = SectionParams()->CalculateAbsoluteVar();
  if (field.empty()) return nn;
  const String content = Loaded.GENDATA_GetFieldContent(field);
  if (content.empty()) return nn;
  // only a text or number field adds; a text field with a dictionary adds
  // the value text of its code
  TSClass_TableStructure* structure = nullptr;
  const TSClass_FieldDef* def = Loaded.GENDATA_FindField(field, &structure);
  if (!def || !(def->IsCharField() || def->IsNumeric())) return nn;
  String number = content;
  if (!def->IsNumeric() && !def->Field_Dic().empty()) {
    // Cleared first, so that a code missing from the dictionary, or an unusable dictionary, does
    // not lead to the code itself being added as if it were a measurement.
    number.clear();
    if (const TSClass_Dictionary* dic = UsableDictionary(GlobalDictionaryRegistration(), def->Field_Dic())) {
      // The language of the table decides which code definition is read; a table without one (0)
      // falls back to the language of the dictionary.
      const uint16_t tableLanguage = structure ? structure->Description()->Tab_LanguageID() : 0;
      const uint16_t language = tableLanguage != 0 ? tableLanguage : dic->GetDescription()->LanguageID();
      if (const TSClass_DictionaryCodeDef* code = dic->SEARCH_CodeDef(content, language)) number = code->Norm();
    }
  }
  double add = 0;
  if (TryStrToFloat(number, add)) nn += add;
  return nn;
}

// Fills NNHoehe of the usable objects in two passes, because the mean is known only after the
// first. Elevations 100, none and 110 give a mean of 105, which the second object then takes. If
// no object has an elevation, the mean is 0 and they all stand at 0. Runs before
// CalculateSceneElevations, which builds on NNHoehe.
double TSClass_Section::CalculateMeanElevation() {
  TSClass_SectionObjects* objects = SectionObjects();
  double sum = 0;
  int count = 0;
  std::vector<TSClass_SectionObject*> usable;
  for (int i = 0; i < CountOf(objects); ++i) {
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o || !o->CanUsedForConstruction()) continue;
    // CanUsedForConstruction has just confirmed a frame that holds a database object, so both
    // pointers can be followed.
    o->NNHoehe = CalcNN(*o->ObjectFrame->GetFirstFrameObject());
    usable.push_back(o);
    if (o->NNHoehe != kNoElevation) {
      sum += o->NNHoehe;
      ++count;
    }
  }
  const double mean = count > 0 ? sum / count : 0;
  // Replaces the mark before anything is calculated from it; a remaining 9999 would pull MaxNN up
  // and push the real objects far down the page.
  for (TSClass_SectionObject* o : usable)
    if (o->NNHoehe == kNoElevation) o->NNHoehe = mean;
  return mean;
}

// Derives the section's elevation limits from the depth ranges of the elements. MaxNN is the
// highest top, LowNN the lowest top and MinNN the lowest bottom. An object at 100 with depths 0 to
// 20 and one at 90 with depths 0 to 15 give MaxNN 100, LowNN 90 and MinNN 75.
void TSClass_Section::CalculateSceneElevations() {
  MaxNN = -1e27;
  MinNN = 1e27;
  LowNN = 1e27;
  TSClass_SectionObjects* objects = SectionObjects();
  const uint32_t scale = SectionParams()->ScaleParams() ? SectionParams()->ScaleParams()->Scale() : 0;
  for (int i = 0; i < CountOf(objects); ++i) {
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o || !o->CanUsedForConstruction()) continue;
    TSClass_SObjectFrame* frame = o->ObjectFrame;
    if (TSClass_ScaleParams* sp = frame->GroupScaleParams()) sp->SetScale(scale);
    o->MaxYWide = 0;
    o->BegT = 0;
    bool any = false;
    TSClass_GraphicObjects* members = frame->GroupObjects();
    for (int m = 0; m < CountOf(members); ++m) {
      TSClass_GraphicElementar* e = members->Element(m);
      double t = 0, b = 0;
      if (!e || !e->GetMinElWide(t, b)) continue;
      any = true;
      // The longest range of a single element, not the distance from the shallowest top to the
      // deepest bottom: 0 to 10 and 5 to 20 give 15.
      o->MaxYWide = std::max(o->MaxYWide, b - t);
      MaxNN = std::max(MaxNN, o->NNHoehe - t);
      LowNN = std::min(LowNN, o->NNHoehe - t);
      MinNN = std::min(MinNN, o->NNHoehe - b);
    }
    // Without a depth range the object counts as 1 m high, so that PapYWide still gets a column
    // height from the vertical scale.
    if (!any) o->MaxYWide = 1;
  }
  // No element reported a depth range: the frames' tops stand at the
  // objects' elevations (the limits would otherwise stay at +-1e27 and
  // throw every frame off the page).
  if (MaxNN < -1e26) {
    for (int i = 0; i < CountOf(objects); ++i)
      if (const auto* o = ItemAt<TSClass_SectionObject>(objects, i); o && o->CanUsedForConstruction()) {
        MaxNN = std::max(MaxNN, o->NNHoehe);
        LowNN = std::min(LowNN, o->NNHoehe);
        MinNN = std::min(MinNN, o->NNHoehe);
      }
  }
}

// ----------------------------------------------------------------------------- placement

bool TSClass_Section::ScalesUsable() {
  const TSClass_SectionParams* p = SectionParams();
  const uint32_t v = p->ScaleParams() ? p->ScaleParams()->Scale() : 0;
  // Cleared on each check, so that the message disappears once the scales have been corrected.
  FProblemText.clear();
  // The negated comparison also rejects a negative or NaN horizontal scale. The ground-level scale
  // matters only while it is in use.
  if (v == 0 || !(p->HorizontalScale() > 0) || (p->UseGroundLevelScale() && p->GroundLevelScale() == 0)) {
    // a scale of 0 would divide by zero: the section is not placed
    FProblemText = GetMessage(kMsgSectionScaleZero);
    return false;
  }
  return true;
}

// Recalculates first, so that the preview message goes out when the new positions are in place.
// With Flag 0, as RefreshSectionData passes it, IsBadGraph keeps its value. Without a graphic the
// distances and elevations are still calculated, but no frame is placed.
void TSClass_Section::SectionDimensionChanged(uint8_t Flag) {
  CheckSectionObjectsPositions();
  TSClass_Graphic* g = GetParentGraphic();
  if (!g) return;
  if (Flag != 0) g->IsBadGraph = true;
  g->PostEditorMessage(gec_SignPreview, 1);
}

void TSClass_Section::CheckSectionObjectsPositions() {
  TSClass_Graphic* g = GetParentGraphic();
  // With an unusable scale nothing below runs, and the objects keep their earlier positions.
  if (!ScalesUsable()) return;
  const TSClass_SectionParams* p = SectionParams();
  CalcLenDistanz();
  // The order matters: this call fills NNHoehe, including the replaced marks, and the next one
  // takes the limits from it.
  CalculateMeanElevation();
  CalculateSceneElevations();
  // A fixed cut replaces the calculated lower limit but must stay below the upper one: with MaxNN
  // 100 a cut at 120 becomes 99.9. Depth scales that follow the section's height would otherwise
  // get an empty or reversed range.
  if (p->CutAbsolute()) {
    MinNN = p->CutAbsoluteValue();
    if (MinNN >= MaxNN) MinNN = MaxNN - 0.1;
  }
  // The extents are collected anew by CheckSceneGraphicObjectsPositions, object by object. The
  // minima start at the largest number, which SpanningSceneTop also reads as "nothing placed"; the
  // maxima start at 0 and so never become negative.
  SchnittLCMM = SchnittHCMM = 0;
  MinElementX = MinElementY = std::numeric_limits<int32_t>::max();
  MaxElementX = MaxElementY = 0;
  const double factor = p->CoordFactor();
  bool placed = false;
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    // A cancelled request stops between two objects: those already done have new positions, the
    // others keep their old ones, and the spanning scenes and the page projection are not updated.
    if (RequestCancelled()) return;
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o) continue;
    if (o->PositionType() == spt_none) {
      o->Abstand = -1.0;
      continue;
    }
    // Also calculated for a positioned object without a usable frame, so its place along the line
    // is known even if nothing is drawn. CoordFactor converts the result: a factor of 1000 turns
    // 0.25 into 250.
    o->Abstand = factor * CalcAbstand(o->PositionType(), o->LineSection(), o->XICoord(), o->YICoord(),
                                      o->ProjectID(), o->LocationID());
    if (o->CanUsedForConstruction() && g) {
      CheckSceneGraphicObjectsPositions(*o);
      placed = true;
    }
  }
  // Has to wait until the loop is done, because the spanning elements need PapX and PapY of all
  // usable objects and the final extents.
  PlaceSpanningScenes();
  if (!placed || !g || !AllowPreparePage()) return;
  // the page follows the section's drawing when its parameters ask for that
  if (g->PrepareSectionPage()) g->PostEditorMessage(gec_PageFitted, 0);
  if (p->KonfigureProjection())
    if (TSClass_GraphicPage* page = g->GetGraphicPageClass())
      if (TSClass_ProjectionParams* pp = page->ProjectionParams()) {
        // Ties the paper origin to distance 0 and elevation MaxNN. World values are centimetres:
        // MaxNN is multiplied by 100, and a scale of 1000 becomes 10, the centimetres covered by
        // one page unit. This matches ToPage, so coordinates read from the page agree with the
        // placed objects.
        pp->SetPaperPosX(p->XPosition());
        pp->SetPaperPosY(p->YPosition());
        pp->SetWorldPosX(0);
        pp->SetWorldPosY(MaxNN * 100);
        pp->SetScaleX(p->HorizontalScale() / 100);
        pp->SetScaleY((p->UseGroundLevelScale() ? double(p->GroundLevelScale()) : double(p->ScaleParams()->Scale())) /
                      100);
        pp->SetXDirectionRight(true);
        // Elevations grow upwards while page coordinates grow downwards.
        pp->SetYDirectionDown(false);
        pp->SetUseProjection(true);
      }
}

// Works in two passes around the taking apart of the frame. The first gives each scene's element
// its rectangle, the second corrects the vertical positions and collects the extents for the
// spanning scenes.
void TSClass_Section::CheckSceneGraphicObjectsPositions(TSClass_SectionObject& Obj) {
  TSClass_Graphic* g = GetParentGraphic();
  if (!g || !Obj.CanUsedForConstruction()) return;
  const TSClass_SectionParams* p = SectionParams();
  const double sv = p->ScaleParams()->Scale();
  const double sh = p->HorizontalScale();
  const double sg = p->UseGroundLevelScale() ? double(p->GroundLevelScale()) : sv;
  // ToPage divides by these scales, so none of them may be 0.
  if (!(sv > 0) || !(sh > 0) || !(sg > 0)) return;
  TSClass_SObjectFrame* frame = Obj.ObjectFrame;
  if (TSClass_ScaleParams* sp = frame->GroupScaleParams()) sp->SetScale(uint32_t(sv));
  frame->CheckScaleField();
  // At 1:1000 and an XPosition of 500, an object 250 m along the line stands at 2500 + 500 = 3000.
  Obj.PapX = SatAdd(ToPage(Obj.Abstand, sh), p->XPosition());
  // Measured downwards from the highest top, which lies at YPosition. With MaxNN 100, an elevation
  // of 90, a scale of 1:100 and a YPosition of 500 the result is 1000 + 500 = 1500. The
  // ground-level scale, if used, changes this position but not the height of the columns.
  Obj.PapY = SatAdd(ToPage(MaxNN - Obj.NNHoehe + Obj.BegT, sg), p->YPosition());
  // The column height in the vertical scale plus 50 units (5 mm): 20 m at 1:100 give 2050.
  Obj.PapYWide = SatAdd(ToPage(Obj.MaxYWide, sv), 50);
  const TRect page = g->GetFullPageRect();
  const int32_t pageW = page.Right - page.Left, pageH = page.Bottom - page.Top;
  frame->Basic()->SetElementRectangle(TElementRectangle{0, 0, pageW, 2 * pageH});
  const int32_t h = 2 * pageH;

  TSClass_GraphicObjects* members = frame->GroupObjects();
  TSClass_SectionScenes* scenes = SectionScenes();
  // What the second pass needs after the frame has been taken apart; Dy is kept so that the user's
  // vertical offset is applied again to a text.
  struct Placed {
    TSClass_SectionScene* Scene;
    TSClass_GraphicElementar* Element;
    int32_t Dy;
  };
  std::vector<Placed> list;
  for (int s = 0; s < CountOf(scenes); ++s) {
    TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
    if (!scene) continue;
    const uint16_t type = uint16_t(scene->SceneObjectType());
    // Rulers and ground-level lines run across all objects and are placed by PlaceSpanningScenes
    // once every object has its position.
    if (type == SLOT_SectionObjectInfo || type == SLOT_PolyLine) continue;
    TSClass_GraphicElementar* e = members->FindByName(type, scene->SceneElementNameIdent());
    if (!e) continue;
    const int32_t w = e->GetSceneWide(scene->UserWide());
    // Belongs to the scene and not to the object, so the last object placed with this scene
    // determines it.
    scene->DefaultUserWide = e->GetSceneWide(-1);
    int32_t dx = 0, dy = 0;
    if (Obj.ScenePositions()) Obj.ScenePositions()->GetPosition(scene->ID(), dx, dy);
    const int32_t x = SatAdd(int64_t(scene->OffsetX()) + Obj.PapX, dx);
    int32_t y = SatAdd(scene->OffsetY(), Obj.PapY);
    // The user's vertical offset works for texts, symbols and tables only. A log or scale shows
    // depths, and moving it would put them at the wrong elevation.
    if (type == SLOT_ESCText || type == SLOT_Symbol || type == SLOT_ESSL || type == SLOT_ELTable) y = SatAdd(y, dy);
    TSClass_GraphicBasic* b = e->Basic();
    switch (type) {
      case SLOT_EDinCol: {
        // A log drawn as a borehole stands with the middle of its borehole on
        // the object; a log drawn as a table starts there.
        auto* log = dynamic_cast<TSClass_DrawLog*>(e);
        // With x 3000, BasePX 200 and a borehole width of 100 the base is 250, so the log starts
        // at 2750 and the middle of its borehole meets the object.
        const int32_t base = log && !log->IsTableMode() ? SatAdd(b->BasePX(), log->TRCBSWide / 2) : 0;
        b->SetElementRectangle(TElementRectangle{SatAdd(x, -int64_t(base)), y, w, h});
        break;
      }
      case SLOT_ESCText: {
        // a rich text keeps the scene's width, a plain one measures itself
        const auto* text = dynamic_cast<TSClass_DrawText*>(e);
        const bool rtf = text && text->TextO() && text->TextO()->TextParams() && text->TextO()->TextParams()->AsRTF();
        b->SetElementRectangle(TElementRectangle{x, y, rtf ? w : 0, 0});
        break;
      }
      case SLOT_ESondi:
      case SLOT_EAusbau: b->SetElementRectangle(TElementRectangle{x - b->BasePX(), y, w, h}); break;
      case SLOT_EMSkala: {
        // A scale that follows the section's height takes its elevation range.
        auto* scaleTemplate = scene->SceneObject() ? scene->SceneObject()->As<TSClass_DepthScale>() : nullptr;
        auto* scale = dynamic_cast<TSClass_DrawDepthScale*>(e);
        if (scaleTemplate && scale && scaleTemplate->Axis()->CrossSectionHeight()) {
          // Adjusts the axis of the scene's own template, which the objects share, and copies the
          // resulting range to the scale in this frame. MinNN already includes a fixed cut here.
          scaleTemplate->Axis()->CheckCrossSectionHeight(MinNN, MaxNN);
          scale->DrawParam()->Axis()->SetRangeFrom(scaleTemplate->Axis()->RangeFrom());
          scale->DrawParam()->Axis()->SetRangeTo(scaleTemplate->Axis()->RangeTo());
        }
        b->SetElementRectangle(TElementRectangle{x, y, w, h});
        break;
      }
      case SLOT_Symbol:
      case SLOT_ESSL: b->SetElementRectangle(TElementRectangle{x, y, scene->UserWide(), scene->UserHeight()}); break;
      default: b->SetElementRectangle(TElementRectangle{x, y, w, h}); break;
    }
    e->SetExtention();
    list.push_back({scene, e, dy});
  }
  if (members->Count() > 0) {
    // Follows after all rectangles are set, and before the second pass, which reads back and
    // corrects the positions the elements have after Explose.
    frame->CalcDrawDC();
    frame->Explose(0);
  }
  for (const Placed& pl : list) {
    TSClass_GraphicElementar* e = pl.Element;
    TSClass_GraphicBasic* b = e->Basic();
    const uint16_t kind = b->Ident();
    switch (kind) {
      case SLOT_ESCText:
        PlaceSectionText(*e, SatAdd(int64_t(pl.Scene->OffsetY()) + Obj.PapY, pl.Dy), Obj.PapYWide);
        break;
      case SLOT_ESondi:
      case SLOT_EDinCol:
      case SLOT_EAusbau:
      case SLOT_EProben:
        // Puts the element's base line, not its upper edge, on the object's elevation: PapY 1500
        // and BasePY 300 give a YPos of 1200, which leaves room for the part above the base line.
        b->SetYPos(SatAdd(int64_t(pl.Scene->OffsetY()) + Obj.PapY, -int64_t(b->BasePY())));
        e->SetExtention();
        break;
      default:
        break;
    }
    // Only elements that ask for it move the right and lower limits of the section. Texts and
    // SLOT_ESSL elements count with their own height, the others with the column height, since
    // their rectangle may have been set to twice the page height.
    if (e->KeepInSectionBreakOff()) {
      SchnittLCMM = std::max(SchnittLCMM, b->XRight());
      const int32_t bottom = (kind == SLOT_ESCText || kind == SLOT_ESSL) ? b->YPos() + b->YWide()
                                                                          : SatAdd(b->YPos(), Obj.PapYWide);
      SchnittHCMM = std::max(SchnittHCMM, bottom);
    }
    MinElementX = std::min(MinElementX, b->XPos());
    MaxElementX = std::max(MaxElementX, b->XRight());
    // The horizontal extent takes in every listed element, the vertical one only the kinds that
    // are placed by the object's elevation.
    if (IsPlacedKind(kind)) {
      MinElementY = std::min(MinElementY, b->YPos());
      MaxElementY = std::max(MaxElementY, b->YPos() + b->YWide());
    }
  }
  // the legends span the objects, not this frame
  PlaceLegends();
}

// The upper edge of an element that spans the objects. Below, it starts at the lowest kept edge
// plus the offset. Above, its height is subtracted as well: MinElementY 1200, an offset of -50 and
// a height of 200 give 950.
int32_t TSClass_Section::SpanningSceneTop(const TSClass_SectionScene& Scene) const {
  if (Scene.SectionSceneYPosition() == ssyp_bottom) return SatAdd(Scene.OffsetY(), SchnittHCMM);
  // above the elements; when no element was placed (MinElementY still at its
  // start value) above the section's paper origin instead, never beyond the
  // 32-bit page coordinates
  const int32_t top =
      MinElementY == std::numeric_limits<int32_t>::max() ? SectionParams()->YPosition() : MinElementY;
  return SatAdd(SatAdd(top, Scene.OffsetY()), -int64_t(Scene.UserHeight()));
}

// Finds the one element that draws a spanning scene by type and name. The frames are searched from
// the last object to the first, so the later one wins if several hold a match. Null means that no
// usable frame has it, and the callers then skip the scene.
TSClass_GraphicElementar* TSClass_Section::FindSpanningElement(const TSClass_SectionScene& Scene) const {
  const TSClass_SectionObjects* objects = SectionObjects();
  for (int i = CountOf(objects) - 1; i >= 0; --i) {
    const TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o || !o->CanUsedForConstruction()) continue;
    if (TSClass_GraphicElementar* e =
            o->ObjectFrame->GroupObjects()->FindByName(uint16_t(Scene.SceneObjectType()), Scene.SceneElementNameIdent()))
      return e;
  }
  return nullptr;
}

void TSClass_Section::PlaceSpanningScenes() {
  TSClass_SectionScenes* scenes = SectionScenes();
  TSClass_SectionObjects* objects = SectionObjects();
  for (int s = 0; s < CountOf(scenes); ++s) {
    TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
    if (!scene || !scene->Visible() || scene->SceneObjectType() != SLOT_PolyLine) continue;
    auto* line = dynamic_cast<TSClass_DrawPolyLine*>(FindSpanningElement(*scene));
    if (!line) continue;
    TSClass_PolyPoints* points = line->PolyPoints();
    if (!points) continue;
    // Built anew on each placement; without this the points of earlier runs would stay in the
    // line.
    points->FreeAll();
    // One point per usable object in list order, at its ground elevation on the page, so the line
    // joins the tops of neighbouring objects.
    for (int i = 0; i < CountOf(objects); ++i)
      if (const auto* o = ItemAt<TSClass_SectionObject>(objects, i); o && o->CanUsedForConstruction())
        points->AddSimplePoint(o->PapX, o->PapY);
    line->SetExtention();
  }
  // Rulers and legends read the extents, which are final only now. Legends were also placed after
  // each single object, with the extents known at that moment; the run that follows here replaces
  // those positions.
  PlaceDistanceRulers();
  PlaceLegends();
}

namespace {

// The page span of the section's objects; ten units wide when they all stand at one place.
void ObjectsSpan(TSClass_SectionObjects* objects, int32_t& start, int32_t& end) {
  start = end = 0;
  if (objects) objects->GetObjectsStartEnd(start, end);
  // Two objects both at 3000 give 3000 to 3010, and a section without positioned objects gives 0
  // to 10, so a spanning element keeps a visible width.
  if (end == start) end = start + 10;
}

// Stretches a spanning element over the span, moved by its scene's offsets.
void StretchOverSpan(TSClass_GraphicBasic& b, int32_t start, int32_t end, int32_t startOffset, int32_t endOffset) {
  // The offsets move the two ends independently: a span of 1000 to 3000 with offsets -100 and 50
  // gives left 900 and width 2150. Offsets that would cross the ends give width 0 instead of a
  // negative one.
  const int32_t left = SatAdd(start, startOffset);
  b.SetXPos(left);
  b.SetXWide(std::max<int32_t>(0, SatAdd(SatAdd(end, endOffset), -int64_t(left))));
}

}  // namespace

void TSClass_Section::PlaceDistanceRulers() {
  TSClass_SectionScenes* scenes = SectionScenes();
  int32_t start, end;
  ObjectsSpan(SectionObjects(), start, end);
  for (int s = 0; s < CountOf(scenes); ++s) {
    TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
    if (!scene || !scene->Visible() || scene->SceneObjectType() != SLOT_SectionObjectInfo) continue;
    auto* ruler = dynamic_cast<TSClass_DrawSectionObjectInfo*>(FindSpanningElement(*scene));
    if (!ruler) continue;
    int32_t startOffset = 0, endOffset = 0;
    // The offsets come from the scene's template; without options both stay 0 and the ruler ends
    // exactly at the outer objects.
    if (const auto* info = scene->SceneObject() ? scene->SceneObject()->As<TSClass_SectionObjectInfo>() : nullptr)
      if (const TSClass_SectionObjectInfoOptions* o = info->SectionObjectInfoOptions()) {
        startOffset = o->TextLineStartOffsetX();
        endOffset = o->TextLineEndOffsetX();
      }
    TSClass_GraphicBasic* b = ruler->Basic();
    StretchOverSpan(*b, start, end, startOffset, endOffset);
    b->SetYPos(SpanningSceneTop(*scene));
    b->SetYWide(scene->UserHeight());
    // The texts are filled in before the ruler is calculated, so that CalcDrawDC works with the
    // current ones.
    FillRulerTexts(*scene, *ruler);
    ruler->CalcDrawDC();
  }
}

void TSClass_Section::FillRulerTexts(const TSClass_SectionScene& Scene, TSClass_DrawSectionObjectInfo& Ruler) {
  // Two infos are involved: the texts go into the one of the drawn ruler, while the macro and its
  // translation option come from the scene's template.
  TSClass_SectionObjectInfo* info = Ruler.SectionObjectInfo();
  TSClass_SectionObjectTexts* texts = info ? info->SectionObjectTexts() : nullptr;
  if (!texts) return;
  // Emptied first, so that repeated placements do not pile up texts.
  texts->FreeAll();
  String macro;
  uint8_t translation = 0;
  if (TS_Stavix* o = Scene.SceneObject())
    if (const auto* own = o->As<TSClass_SectionObjectInfo>())
      if (const TSClass_SectionObjectInfoOptions* options = own->SectionObjectInfoOptions()) {
        macro = options->TextMacro();
        translation = options->TranslateTRC();
      }
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o || !o->CanUsedForConstruction()) continue;
    // the distance to the next positioned object; none after the last
    String distance;
    // With objects at 250 and 400 the first one gets 150. For the last object the text stays empty
    // and is still written, which replaces a distance left from an earlier order of the objects.
    if (const TSClass_SectionObject* next = objects->FindNextObjectInSection(i))
      distance = Ext_Str::FloatToLocalStrGeneral(next->Abstand - o->Abstand);
    TSClass_StavixObject* loaded = o->ObjectFrame->GetFirstFrameObject();
    // Has to precede the translation in the next step, which reads the distance from the object's
    // data through the macro.
    SetDistanceVariable(*loaded, distance);
    texts->AddText(o->PapX, loaded->TRANSLATE_GeneralData(macro, TSVO_TransOpts(0), translation));
  }
}

// Stretches each visible legend over the objects like a ruler, but sets no height;
// SpanningSceneTop still uses the scene's height to place a legend above the elements. Safe to
// repeat, as every value is set from the current span and not added to the old one.
void TSClass_Section::PlaceLegends() {
  TSClass_SectionScenes* scenes = SectionScenes();
  int32_t start, end;
  ObjectsSpan(SectionObjects(), start, end);
  for (int s = 0; s < CountOf(scenes); ++s) {
    TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
    if (!scene || !scene->Visible() || scene->SceneObjectType() != SLOT_Legend) continue;
    TSClass_GraphicElementar* legend = FindSpanningElement(*scene);
    if (!legend) continue;
    int32_t startOffset = 0, endOffset = 0;
    if (const auto* settings = scene->SceneObject() ? scene->SceneObject()->As<TSClass_GraphicLegend>() : nullptr) {
      startOffset = settings->LegendStartOffsetX();
      endOffset = settings->LegendEndOffsetX();
    }
    TSClass_GraphicBasic* b = legend->Basic();
    StretchOverSpan(*b, start, end, startOffset, endOffset);
    b->SetYPos(SpanningSceneTop(*scene));
    legend->CalcDrawDC();
  }
}

// ----------------------------------------------------------------------------- a layout's binding

void TSClass_Section::RefreshSectionData() {
  if (!GetParentGraphic()) return;
  // The objects do not own their frames, so the old pointers are dropped before the objects are
  // checked again. An object whose pointer stays null fails CanUsedForConstruction and is left out
  // of the placement.
  if (TSClass_SectionObjects* objects = SectionObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (auto* o = ItemAt<TSClass_SectionObject>(objects, i)) o->ObjectFrame = nullptr;
  CheckSectionObjects(socfl_RecalcAllObjects);
  // Comes last, because the placement needs the frames; 0 leaves IsBadGraph as it is.
  SectionDimensionChanged(0);
}

}  // namespace stavix
