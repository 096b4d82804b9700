/*
 * Implements a group of drawing elements, which is also the base of the single- and multi-object
 * frames. Most operations run on the group itself and are then passed to its members in list
 * order. In a frame the calculation is led by a master, the depth-scaled member reaching deepest:
 * it is chosen first, calculated, and then the members that depend on its depth range are
 * calculated again. Geometry runs both ways, since members can enlarge the group through Explose
 * and CalcMinLimits while StretchElements fits the full-height kinds to the group. A finished
 * calculation is stamped with scale, page and epoch, so that callers can tell whether it still
 * holds.
 */
#include "layouts/TS_GraphicGroup.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <typeinfo>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_QuickViewControl.h"
#include "layouts/TS_QuickViewControls.h"
#include "measurements/TS_MesdataInvidList.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicGroup, TSClass_GraphicElementar)

namespace {

// Gives 0 for a null element as well as for one without a placement block. Callers such as
// HasVerticalScaleElements pass Member(i) unchecked and depend on this.
uint16_t GroupMemberKind(const TSClass_GraphicElementar* e) {
  const TSClass_GraphicBasic* b = e ? e->Basic() : nullptr;
  return b ? b->Ident() : 0;
}

// A measuring context of the default kind, on which every calculation gives
// the same result.
bool PlainMeasuring(const gfx::DeviceContext* dc) {
  // typeid demands exactly MeasureDC; a class derived from it does not count, as it could measure
  // differently. The check also makes the static_cast after it valid.
  return dc && typeid(*dc) == typeid(gfx::MeasureDC) && static_cast<const gfx::MeasureDC*>(dc)->MeasuresFonts();
}

// A rectangle without width or without height counts as empty, so a pure line is empty here too.
bool GroupRectEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

// An empty operand is left out instead of merged. CornerMove needs that: it starts from an
// all-zero rectangle, which would otherwise pull the union to the point 0,0.
TRect GroupRectUnion(const TRect& a, const TRect& b) {
  if (GroupRectEmpty(a)) return b;
  if (GroupRectEmpty(b)) return a;
  return TRect{std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
               std::max(a.Bottom, b.Bottom)};
}

// The comparisons are strict, so rectangles that only share an edge do not meet: one ending at 100
// and one starting at 100 give 100 < 100. A rectangle without extent meets nothing.
bool GroupRectsMeet(const TRect& a, const TRect& b) {
  return std::max(a.Left, b.Left) < std::min(a.Right, b.Right) && std::max(a.Top, b.Top) < std::min(a.Bottom, b.Bottom);
}

// Sets a flag for the lifetime of the guard, restoring it also on failure.
class GroupFlagGuard {
 public:
  // Remembers the value found, not simply false, so guards may be nested: an inner one leaves the
  // flag set for the outer one. The guard keeps a reference, so the flag must outlive it.
  GroupFlagGuard(bool& flag, bool value) : flag_(flag), old_(flag) { flag_ = value; }
  ~GroupFlagGuard() { flag_ = old_; }
  GroupFlagGuard(const GroupFlagGuard&) = delete;
  GroupFlagGuard& operator=(const GroupFlagGuard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// A real from a data-field text: a comma counts as decimal point, an
// invalid text gives 0.
double GroupFieldNumber(const String& text) {
  // Every comma is replaced, so "1,5" reads as 1.5. Infinity and not-a-number also become 0, which
  // keeps them out of the range tests and the rounding of the callers.
  String t = Ext_Str::Trim(text);
  std::replace(t.begin(), t.end(), u',', u'.');
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(t, ok);
  return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace

// The kinds that can lead a frame's calculation. SetGroupMasterElement picks among them, and
// ParentUpdate keeps their base lines at one height.
bool GroupKindMasterCapable(uint16_t kind) {
  return kind == SLOT_EDinCol || kind == SLOT_EAusbau || kind == SLOT_EProben || kind == SLOT_ESondi;
}

// Kinds whose vertical position and height are dictated by the group. StretchElements sets them,
// and Explose and CornerMove therefore ignore their vertical extent when they look at what the
// members need.
bool GroupKindFullHeight(uint16_t kind) {
  return kind == SLOT_EMSkala || kind == SLOT_EGrundW || kind == SLOT_ESonder;
}

// The first test is a numeric range from SLOT_EDinCol to SLOT_ESCText, so it takes in whatever
// kinds are numbered between them. Inserting or renumbering a kind there changes which members are
// calculated after the master.
bool GroupKindCalcAfterMaster(uint16_t kind) {
  return (kind >= SLOT_EDinCol && kind <= SLOT_ESCText) || kind == SLOT_ESondi || kind == SLOT_ESonder ||
         kind == SLOT_EVarPict || kind == SLOT_ELTable;
}

// The kinds for which CreateAllPictures discards and rebuilds the element pictures.
bool GroupKindWithPictures(uint16_t kind) {
  return kind == SLOT_EDinCol || kind == SLOT_EAusbau || kind == SLOT_EGrundW || kind == SLOT_EProben ||
         kind == SLOT_ESondi || kind == SLOT_ESonder || kind == SLOT_ELTable;
}

bool GroupScaleFromFieldText(const String& text, int32_t& scale) {
  // On false, scale is left untouched, so the caller keeps its present setting. The range is
  // tested before rounding: "0,6" is refused although it would round to 1, while "50,4" gives 50.
  // Invalid text reads as 0 and is refused too.
  if (text.empty()) return false;
  const double v = GroupFieldNumber(text);
  if (v < 1 || v > 30000) return false;
  scale = RoundHalfEven(v);
  return true;
}

// Turns an inclination into the cosine of its angle from the vertical. A text of 60 gives cos 60 =
// 0.5; with AngleNullHorizontal a text of 30 is first turned into 60 and gives the same. An angle
// of 90 from the vertical would give a factor of 0 and flatten the depth axis, so it yields 1, as
// do empty texts and values outside 0 to 90.
double GroupAngleFactorFromFieldText(const String& text, bool AngleNullHorizontal) {
  if (text.empty()) return 1.0;
  double a = GroupFieldNumber(text);
  if (a < 0 || a > 90) return 1.0;
  if (AngleNullHorizontal) a = 90 - a;
  if (a >= 90) return 1.0;
  return std::cos(a * M_PI / 180.0);
}

// ----------------------------------------------------------------------------- life cycle

void TSClass_GraphicGroup::InitProperties() {
  // Slot 1 is the placement block and slot 2 the member list. Nearly everything below reaches the
  // members through slot 2 and copes with its absence by treating the group as empty.
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1);
  InitStavixClass<TSClass_GraphicObjects>(2);
}

void TSClass_GraphicGroup::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Created here and not on demand, because DATA_TryLoadLocation uses the list without testing it.
  FLoadedSVs = TS_Stavix::CreateRuntime<TSClass_LoadedStavixObjects>(this);
  FInParentUpdate = false;
  FLinkSorter.clear();
  MaxTeufe = 0;
  MaxBasePY = 0;
}

void TSClass_GraphicGroup::FreeRuntimeFields() {
  // FLinkSorter and the two buffers hold plain pointers to objects owned elsewhere. Clearing them
  // frees the lists and not the elements or queries they point to.
  FLinkSorter.clear();
  FObjectsBuffer.reset();
  FQueriesBuffer.reset();
  FLoadedSVs.reset();
  FDatabaseSV.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_GraphicGroup::SetDefaults() {
  inherited::SetDefaults();
  // The kind is kept in the placement block, and GroupMemberKind reads it there; CalcDraw decides
  // by it whether the members are calculated around a master.
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EGroup);
}

String TSClass_GraphicGroup::GetUserClassName() const {
  const TSClass_GraphicBasic* b = Basic();
  if (b && !b->ElementName().empty()) return b->ElementName();
  return GetMessage(1063);
}

String TSClass_GraphicGroup::GetObjName() const { return GetMessage(1063); }

TSClass_GraphicElementar* TSClass_GraphicGroup::Member(int index) const {
  // May answer null, for a missing list as well as for an entry that is no drawing element. The
  // loops in this class therefore test the result or hand it to GroupMemberKind.
  const TSClass_GraphicObjects* o = GroupObjects();
  return o ? o->Element(index) : nullptr;
}

int TSClass_GraphicGroup::MemberCount() const {
  const TSClass_GraphicObjects* o = GroupObjects();
  return o ? o->Count() : 0;
}

// ----------------------------------------------------------------------------- member queries

bool TSClass_GraphicGroup::HasVisibleElements() const {
  for (int i = 0; i < MemberCount(); ++i)
    if (const TSClass_GraphicElementar* m = Member(i); m && m->ElementInVisibleLayer()) return true;
  return false;
}

int32_t TSClass_GraphicGroup::CountElementsByType(uint16_t WhatType) const {
  int32_t n = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (const TSClass_GraphicElementar* m = Member(i); m && GroupMemberKind(m) == WhatType) ++n;
  return n;
}

void TSClass_GraphicGroup::RemoveElementsByType(const TSL_OTypes& WhatTypes) {
  TSClass_GraphicObjects* o = GroupObjects();
  if (!o) return;
  // Runs backwards because AtFree shortens the list; the indexes still to be visited stay valid.
  for (int i = o->Count() - 1; i >= 0; --i)
    if (const TSClass_GraphicElementar* m = o->Element(i); m && WhatTypes.count(GroupMemberKind(m))) {
      // The pointer has to leave FLinkSorter before the element is freed, otherwise the
      // calculation order would keep a dangling entry.
      std::erase(FLinkSorter, m);
      o->AtFree(i);
    }
  // Closes the gaps in the sort numbers, so that they equal the list positions again.
  for (int i = 0; i < o->Count(); ++i)
    if (TS_Stavix* item = o->ObjectAt(i)) item->SortID = i;
}

TSClass_GraphicElementar* TSClass_GraphicGroup::FIND_ElementByIdent(uint16_t AIdent, const String& LayerName) const {
  // -1 stands for any layer. A layer name that is given but cannot be resolved, because there is
  // no document, no layer list or no such layer, ends the search with null instead of widening it
  // to all layers.
  int32_t layerNumber = -1;
  if (!LayerName.empty()) {
    const IGraphicElementDocument* d = GetParentGraphic();
    const TSClass_Layers* layers = d ? d->GraphicLayerList() : nullptr;
    if (!layers) return nullptr;
    if (!layers->NumberByName(LayerName, layerNumber)) return nullptr;
  }
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m || GroupMemberKind(m) != AIdent) continue;
    if (layerNumber < 0 || m->Layer() == layerNumber) return m;
  }
  return nullptr;
}

TSClass_GraphicElementar* TSClass_GraphicGroup::GetFirstUnSelected(uint8_t ActLayer, bool UseAllLayer) const {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && !m->IsSelected(ActLayer, UseAllLayer)) return m;
  return nullptr;
}

TSClass_GraphicElementar* TSClass_GraphicGroup::GetLastUnSelected(uint8_t ActLayer, bool UseAllLayer) const {
  for (int i = MemberCount() - 1; i >= 0; --i)
    if (TSClass_GraphicElementar* m = Member(i); m && !m->IsSelected(ActLayer, UseAllLayer)) return m;
  return nullptr;
}

bool TSClass_GraphicGroup::HasVerticalScaleElements() const {
  // Together with a frame kind and scale properties this decides in QView_IAmQVClassHandler
  // whether the group offers its vertical scale.
  for (int i = 0; i < MemberCount(); ++i)
    if (GroupKindMasterCapable(GroupMemberKind(Member(i)))) return true;
  return false;
}

int32_t TSClass_GraphicGroup::CalcMaxBasePY() {
  // The result is stored as well as returned; GetMaxPageBegEndT later adds the stored value.
  // Without a member of the two kinds it is 0.
  MaxBasePY = 0;
  bool any = false;
  for (int i = 0; i < MemberCount(); ++i) {
    const TSClass_GraphicElementar* m = Member(i);
    const uint16_t k = GroupMemberKind(m);
    if (k != SLOT_EDinCol && k != SLOT_EAusbau) continue;
    const int32_t py = m->Basic()->BasePY();
    // The first value replaces the initial 0 instead of competing with it. Members at -300 and
    // -100 thus give -100, where a plain maximum starting from 0 would give 0.
    MaxBasePY = any ? std::max(MaxBasePY, py) : py;
    any = true;
  }
  return MaxBasePY;
}

double TSClass_GraphicGroup::GetMaxTiefeParams() const {
  // Starts from 0, so members that report negative depths cannot push the result below it.
  double v = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (const TSClass_GraphicElementar* m = Member(i)) v = std::max(v, m->GetMaxTiefeParams());
  return v;
}

int32_t TSClass_GraphicGroup::GetPageC() const {
  // Never less than one page, even for an empty group.
  int32_t c = 1;
  for (int i = 0; i < MemberCount(); ++i)
    if (const TSClass_GraphicElementar* m = Member(i)) c = std::max(c, m->GetPageC());
  return c;
}

int32_t TSClass_GraphicGroup::GroupPageCount() const {
  // A group without flex pages counts as one page.
  const TFlexPages* pages = GetGroupFlexPages();
  return pages ? pages->PageCount : 1;
}

bool TSClass_GraphicGroup::DisableMFrameObjektListWork() const {
  for (int i = 0; i < MemberCount(); ++i)
    if (const TSClass_GraphicElementar* m = Member(i); m && m->DisableMFrameObjektListWork()) return true;
  return false;
}

bool TSClass_GraphicGroup::RedrawAllMFrameDataSequences() {
  bool any = false;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && m->INFO_ElementDrawAllMFrameSeries()) {
      m->PropertyChangeRedraw(this);
      any = true;
    }
  return any;
}

bool TSClass_GraphicGroup::ADCDataChanged(TPJO_Database* DataBase) {
  bool changed = false;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && GroupMemberKind(m) == SLOT_EVarPict)
      changed = m->DOCUMENTS_ADCDataChanged(DataBase) || changed;
  return changed;
}

void TSClass_GraphicGroup::LEGEND_CalcAfterElementDelete() {
  // Two passes, so that each legend is calculated after all the columns have finished, also when
  // it stands before them in the list.
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && GroupMemberKind(m) == SLOT_EDinCol) m->LEGEND_FinalCalculation();
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && GroupMemberKind(m) == SLOT_Legend) m->CalcDrawDC();
}

// ----------------------------------------------------------------------------- master element

TSClass_GraphicElementar* TSClass_GraphicGroup::GetGroupMasterElement() const {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && GroupKindMasterCapable(GroupMemberKind(m)) && m->IsMaster)
      return m;
  return nullptr;
}

TSClass_GraphicElementar* TSClass_GraphicGroup::SetGroupMasterElement() {
  // Must be read before the flags are cleared below, since GetGroupMasterElement finds the master
  // by its flag alone.
  TSClass_GraphicElementar* previous = GetGroupMasterElement();
  TSClass_GraphicElementar* candidate = nullptr;
  MaxTeufe = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && GroupKindMasterCapable(GroupMemberKind(m))) m->IsMaster = false;
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m || !GroupKindMasterCapable(GroupMemberKind(m))) continue;
    const double t = m->GetMaxTiefe();
    // Strictly greater: with equal depths the earlier member wins, so depths 12, 20, 20 choose the
    // second. As MaxTeufe starts at 0, members without a positive depth are not chosen, and a
    // group with only such members has no master.
    if (t > MaxTeufe) {
      MaxTeufe = t;
      candidate = m;
    }
  }
  if (candidate) candidate->IsMaster = true;
  // A different master, or none any more, means the results of all depth-scaled members rest on
  // the wrong one; clearing CalcOK marks them for a new calculation.
  if (candidate != previous)
    for (int i = 0; i < MemberCount(); ++i)
      if (TSClass_GraphicElementar* m = Member(i); m && GroupKindMasterCapable(GroupMemberKind(m))) m->CalcOK = false;
  return candidate;
}

void TSClass_GraphicGroup::SetGroupElementParams() {
  // Rebuilt from scratch each time, because it holds plain pointers to the members. Level 0 goes
  // to the front, level 1 to the end, and members with another level get no SetParams call. As
  // each level 0 member is put first, their order is reversed: A(0), B(1), C(0) run as C, A, B.
  FLinkSorter.clear();
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m) continue;
    const uint8_t level = m->GetCalculationLevel();
    if (level == 0)
      FLinkSorter.insert(FLinkSorter.begin(), m);
    else if (level == 1)
      FLinkSorter.push_back(m);
  }
  for (TSClass_GraphicElementar* m : FLinkSorter) m->SetParams();
}

String TSClass_GraphicGroup::GetGroupDataBaseName() const {
  // GetGroupDataBase is not const, hence the cast. Without a database the name is empty.
  const TPJO_Database* db = const_cast<TSClass_GraphicGroup*>(this)->GetGroupDataBase();
  return db ? db->DatabaseName() : String();
}

TSClass_StavixObject* TSClass_GraphicGroup::GetDatabaseSV() {
  // Created on first use and kept until FreeRuntimeFields. The wrapper owns the object, so callers
  // receive a borrowed pointer. The macros are prepared before the object is moved into the
  // wrapper, because the local pointer is empty afterwards.
  if (!FDatabaseSV) {
    auto wrapper = TS_Stavix::CreateRuntime<TSClass_LoadedStavixObject>(this);
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object->RUNTIME_PrepareBasicMacros();
    wrapper->Initialize(std::move(object), false);
    FDatabaseSV = std::move(wrapper);
  }
  return FDatabaseSV->LoadedObject();
}

TSClass_StavixObject* TSClass_GraphicGroup::DATA_TryLoadLocation(const String& PrjID, int32_t LocationID) {
  // A location already loaded is served from FLoadedSVs without touching the database, so repeated
  // requests give the same object. The list owns it.
  if (TSClass_LoadedStavixObject* w = FLoadedSVs->FindLStavixObject(PrjID, LocationID)) return w->LoadedObject();
  TPJO_Database* db = INFO_GetDatabase();
  if (!db) return nullptr;
  try {
    // The service is a function object that may be unset; that is treated like a project that was
    // not found.
    const auto& virtualProject = PJO_InventoryServices().VirtualProjectNeeded;
    TSClass_DatabaseProject* project = virtualProject ? virtualProject(*db, PrjID) : nullptr;
    if (!project) return nullptr;
    return FLoadedSVs->AddLStavixObject(*project, LocationID)->LoadedObject();
  } catch (const std::exception& e) {
    // During a primary calculation the failure is recorded and the location counts as not
    // available, so the rest of the layout can still be calculated. At other times the caller gets
    // the exception.
    if (!InPrimaryCalc()) throw;
    AddGraphException(e);
    return nullptr;
  }
}

// ----------------------------------------------------------------------------- frame data

void TSClass_GraphicGroup::GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) {
  if (TSClass_SQSingleQueries* queries = FrameQueries()) queries->GetFrameQueryDataSources(List);
}

void TSClass_GraphicGroup::LoadGroupMessData(const std::vector<String>& AInvidList,
                                             const std::vector<String>& ADatTypList) {
  TSClass_MesdataInvidList* data = GetGroupMessData();
  if (!data) return;
  const TPJO_Database* db = GetGroupDataBase();
  // Without a database the data is still requested, with an empty database name.
  data->LoadDataGraphic(db ? db->DatabaseName() : String(), AInvidList, ADatTypList,
                        InvIDListLoadOption(TInvIDList_LoadOption::ivllo_LoadComplexSubDatTypes) |
                            InvIDListLoadOption(TInvIDList_LoadOption::ivllo_WithoutTableStructures),
                        GetUnitSystem());
}

// ----------------------------------------------------------------------------- scale parameters

void TSClass_GraphicGroup::ResetStartOnDataSequence() {
  TSClass_ScaleParams* p = GetGroupScaleProperties();
  // Acts only on scales that start at the data sequence. The range goes back to automatic and its
  // old limits are cleared, so they cannot carry over to other data.
  if (!p || !p->StartOnDataSequence()) return;
  p->SetAutoRange(true);
  p->SetRangeFrom(0);
  p->SetRangeTo(0);
}

void TSClass_GraphicGroup::SetScale(int32_t NewScale) {
  if (TSClass_ScaleParams* p = GetGroupScaleProperties()) p->SetScale(NewScale);
}

void TSClass_GraphicGroup::CheckScaleField() {
  TSClass_ScaleParams* p = GetGroupScaleProperties();
  if (!p) return;
  TSClass_StavixObject* object = GetFirstFrameObject();
  const String scaleField = p->ScaleField();
  if (!scaleField.empty() && object) {
    // A usable scale from the data field overrules the automatic ones, so both AutoScale and
    // FitToPage are switched off. If the field text is refused, all three settings stay as they
    // are.
    int32_t scale = 0;
    if (GroupScaleFromFieldText(object->TRANSLATE_GeneralData(scaleField, 0, 0), scale)) {
      p->SetScale(scale);
      p->SetAutoScale(false);
      p->SetFitToPage(false);
    }
  }
  // Set back to 1 before the field is looked at. Otherwise the factor of the previous object would
  // survive when the field is empty or no object is present.
  p->AngleFactor = 1;
  const String angleField = p->AngleField();
  if (!angleField.empty() && object)
    p->AngleFactor =
        GroupAngleFactorFromFieldText(object->TRANSLATE_GeneralData(angleField, 0, 0), p->AngleNullHorizontal());
}

// ----------------------------------------------------------------------------- geometry

bool TSClass_GraphicGroup::Explose(int32_t Zugabe) {
  // Enlarges the group until it encloses its members, and never shrinks it; Zugabe is added on the
  // right and at the bottom. Take x 100 and width 500 with a member from 80 to 650 and Zugabe 10:
  // the left edge moves to 80 and the width becomes 520, then the right edge at 600 is short of
  // 660 and the width ends at 580.
  TSClass_GraphicBasic* b = Basic();
  if (!b) return false;
  int32_t x = b->XPos(), y = b->YPos(), w = b->XWide(), h = b->YWide();
  for (int i = 0; i < MemberCount(); ++i) {
    const TSClass_GraphicElementar* m = Member(i);
    if (!m) continue;
    const TRect& e = m->ExtR;
    if (x > e.Left) {
      // The width grows by the same amount as the left edge moves, which keeps the right edge in
      // place; the height is treated alike below.
      w += x - e.Left;
      x = e.Left;
    }
    if (x + w < e.Right + Zugabe) w = e.Right + Zugabe - x;
    // Full-height members count for the width only. Their height follows the group in
    // StretchElements, so letting it push the group would make the two feed on each other.
    if (GroupKindFullHeight(GroupMemberKind(m))) continue;
    if (y > e.Top) {
      h += y - e.Top;
      y = e.Top;
    }
    if (y + h < e.Bottom + Zugabe) h = e.Bottom + Zugabe - y;
  }
  const bool changed = x != b->XPos() || y != b->YPos() || w != b->XWide() || h != b->YWide();
  if (changed) {
    // The old screen area has to be noted before the rectangle changes and the new one after
    // SetExtention; otherwise the area left behind would not be refreshed.
    AddRectToUpdOld(ScreenRefreshRectangle);
    b->SetElementRectangle(TElementRectangle{x, y, w, h});
    SetExtention();
    AddRectToUpdNew(ScreenRefreshRectangle);
  }
  CalcWorldCoord();
  return changed;
}

bool TSClass_GraphicGroup::CalcMinLimits() {
  TSClass_GraphicBasic* b = Basic();
  if (!b) return false;
  const int32_t oldW = b->XWide(), oldH = b->YWide();
  // No group gets minimum sizes below 100, also when it has no members.
  int32_t minX = 100, minY = 100;
  for (int i = 0; i < MemberCount(); ++i) {
    const TSClass_GraphicElementar* m = Member(i);
    if (!m) continue;
    int32_t mx = 0, my = 0;
    m->GetMinXY(mx, my);
    minX = std::max(minX, mx);
    minY = std::max(minY, my);
    const TSClass_GraphicBasic* mb = m->Basic();
    // A member needs its minimum size counted from where it stands, so its offset in the group is
    // included. With the group at 100, a member at 300 and a minimum of 250, the group must be at
    // least 450 wide. Only width and height grow here; the position stays.
    if (b->XPos() + b->XWide() < mb->XPos() + mx) b->SetXWide(mb->XPos() + mx - b->XPos());
    if (b->YPos() + b->YWide() < mb->YPos() + my) b->SetYWide(mb->YPos() + my - b->YPos());
  }
  b->SetMinXWide(minX);
  b->SetMinYWide(minY);
  const bool changed = b->XWide() != oldW || b->YWide() != oldH;
  // Reports a change of size only; new minimum values alone leave the result false.
  if (changed) SetExtention();
  return changed;
}

void TSClass_GraphicGroup::StretchElements() {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m || !GroupKindFullHeight(GroupMemberKind(m))) continue;
    // Noted before the member is moved, so that its previous area is refreshed as well.
    AddRectToUpdOld(m->ScreenRefreshRectangle);
    m->Basic()->SetYPos(b->YPos());
    m->Basic()->SetYWide(b->YWide());
    m->SetExtention();
    m->CalcWorldCoord();
  }
}

void TSClass_GraphicGroup::UpdateChildsByMaster(gfx::DeviceContext* ACalcDC, TSClass_GraphicElementar* MasterEl) {
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    // With a null MasterEl no member is left out, which is how ParentUpdate recalculates a group
    // that has lost its master.
    if (!m || m == MasterEl || !GroupKindCalcAfterMaster(GroupMemberKind(m))) continue;
    AddRectToUpdNew(m->ScreenRefreshRectangle);
    m->CalcDraw(ACalcDC);
  }
}

void TSClass_GraphicGroup::GetMaxPageBegEndT(int32_t ThePage, double& BegT, double& EndT, int32_t& MinYPos) const {
  const TSClass_ScaleParams* scale = GetGroupScaleProperties();
  if (!scale) return;
  // Start values that any real depth replaces. If no member qualifies they are what the caller
  // receives; without scale properties the three results are not written at all.
  BegT = 1e10;
  EndT = -1e10;
  MinYPos = std::numeric_limits<int32_t>::max();
  const int32_t groupY = Basic() ? Basic()->YPos() : 0;
  bool found = false;
  for (int i = 0; i < MemberCount(); ++i) {
    const TSClass_GraphicElementar* m = Member(i);
    if (!m || !m->Basic() || !GroupKindMasterCapable(GroupMemberKind(m)) || !m->CalcOKAndHasPict()) continue;
    // A member with fewer pages than the one asked for has no depth range there and must not take
    // part.
    if (m->GetPageC() < ThePage) continue;
    const double a = ThePage == 1 && scale->AutoRange() ? m->GetMinTiefe() : m->GetPageBeg(ThePage);
    // MinYPos is looked at only for a member that starts above those before it; a later member
    // with the same begin depth changes neither value.
    if (a < BegT) {
      BegT = a;
      // Normally the drawing of a member begins at BeginPY. On the first page a member that starts
      // at a negative depth, unless it is of kind SLOT_ESondi, counts from its own upper edge
      // instead. The result is relative to the top of the group.
      const int32_t y = ThePage == 1 && GroupMemberKind(m) != SLOT_ESondi && a < 0 ? m->Basic()->YPos()
                                                                                    : m->Basic()->BeginPY();
      MinYPos = std::min(MinYPos, y - groupY);
      found = true;
    }
    EndT = std::max(EndT, m->GetPageEnd(ThePage));
  }
  // The shifted depth origin moves the start once, however many members
  // lowered the begin depth.
  if (found && ThePage == 1 && scale->MoveNullBase()) MinYPos += MaxBasePY;
}

// ----------------------------------------------------------------------------- parent update

void TSClass_GraphicGroup::ParentUpdate(TSClass_GraphicElementar& AChild, TSL_PUType UpdateType) {
  // In a primary calculation changes reported by single members are ignored.
  if (InPrimaryCalc()) return;
  GroupFlagGuard guard(FInParentUpdate, true);
  gfx::MeasureDC calcDC;
  if (UpdateType != SLPU_Delete) {
    if (GroupKindMasterCapable(GroupMemberKind(&AChild))) {
      const TSClass_GraphicBasic* cb = AChild.Basic();
      for (int i = 0; i < MemberCount(); ++i) {
        TSClass_GraphicElementar* m = Member(i);
        if (!m || m == &AChild || !GroupKindMasterCapable(GroupMemberKind(m))) continue;
        // Brings the base line of the other depth-scaled members to that of the changed one. If
        // the child stands at 500 with BasePY 200, its base line is at 700; a member with BasePY
        // 50 is therefore moved to 650.
        AddRectToUpdOld(m->ScreenRefreshRectangle);
        m->Basic()->SetYPos(cb->YPos() + cb->BasePY() - m->Basic()->BasePY());
        m->SetExtention();
        m->CalcWorldCoord();
        AddRectToUpdNew(m->ScreenRefreshRectangle);
        // Stays set until ResetMoveStatus clears it.
        m->WasVertMoved = true;
      }
    }
    if (UpdateType == SLPU_Master) UpdateChildsByMaster(&calcDC, &AChild);
    Explose(0);
  } else {
    // After a deletion the leading member may be another one. A new master is calculated first and
    // its dependants after it; if the old one still leads, nothing needs recalculating; if none is
    // left, the dependants are calculated without one.
    TSClass_GraphicElementar* previous = GetGroupMasterElement();
    TSClass_GraphicElementar* master = SetGroupMasterElement();
    if (master && master != previous) {
      master->CalcDraw(&calcDC);
      UpdateChildsByMaster(&calcDC, master);
    } else if (!master) {
      UpdateChildsByMaster(&calcDC, nullptr);
    }
  }
  // Comes after Explose or the recalculation, because the full-height members take over the
  // group's final position and height.
  StretchElements();
  if (CalcMinLimits()) AddRectToUpdNew(ScreenRefreshRectangle);
}

// ----------------------------------------------------------------------------- pass-on operations

void TSClass_GraphicGroup::CalcWorldCoord() {
  inherited::CalcWorldCoord();
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->CalcWorldCoord();
}

void TSClass_GraphicGroup::MoveBy(int32_t ByX, int32_t ByY) {
  inherited::MoveBy(ByX, ByY);
  // Keeps FInParentUpdate set while the members are moved, as ParentUpdate does, and puts back the
  // earlier value afterwards.
  GroupFlagGuard guard(FInParentUpdate, true);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->MoveBy(ByX, ByY);
}

void TSClass_GraphicGroup::PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY) {
  inherited::PageSizeChanged(OldPageX, OldPageY, NewPageX, NewPageY);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->PageSizeChanged(OldPageX, OldPageY, NewPageX, NewPageY);
}

bool TSClass_GraphicGroup::PageSizeCanChange(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX,
                                             int32_t NewPageY) {
  // One refusal is enough, from the group or any member. This asks only and changes nothing;
  // PageSizeChanged carries the change out.
  if (!inherited::PageSizeCanChange(OldPageX, OldPageY, NewPageX, NewPageY)) return false;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && !m->PageSizeCanChange(OldPageX, OldPageY, NewPageX, NewPageY))
      return false;
  return true;
}

void TSClass_GraphicGroup::SetSelectionFlag(bool SetIt) {
  inherited::SetSelectionFlag(SetIt);
  // The flag is cleared for the members whatever SetIt says, so that group and member are not
  // flagged at the same time.
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->SetSelectionFlag(false);
}

void TSClass_GraphicGroup::SetSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer,
                                        bool UseAllLayer, bool SetIt) {
  // The members are deselected first, so that selecting the group replaces any selection inside
  // it.
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->SetSelection(DrawDC, World, ActLayer, UseAllLayer, false);
  inherited::SetSelection(DrawDC, World, ActLayer, UseAllLayer, SetIt);
  const TSClass_GraphicBasic* b = Basic();
  // If the group is still not selected after the attempt, the selection is offered to each member
  // instead.
  if (SetIt && b && !b->Selected())
    for (int i = 0; i < MemberCount(); ++i)
      if (TSClass_GraphicElementar* m = Member(i)) m->SetSelection(DrawDC, World, ActLayer, UseAllLayer, true);
}

void TSClass_GraphicGroup::DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer,
                                         bool UseAllLayer) {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->DrawSelection(DrawDC, World, ActLayer, UseAllLayer);
  inherited::DrawSelection(DrawDC, World, ActLayer, UseAllLayer);
}

int32_t TSClass_GraphicGroup::CountSelected(uint8_t ActLayer, bool UseAllLayer,
                                            std::vector<TSClass_GraphicElementar*>& AHolder) {
  // A selected group stands for its contents and counts as one element; its members are counted
  // only when the group itself is not selected.
  if (IsSelected(ActLayer, UseAllLayer)) {
    AHolder.push_back(this);
    return 1;
  }
  int32_t n = 0;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i); m && m->IsSelected(ActLayer, UseAllLayer)) {
      AHolder.push_back(m);
      ++n;
    }
  return n;
}

void TSClass_GraphicGroup::AddStyleIncludeChilds(uint16_t AStyle) {
  inherited::AddStyleIncludeChilds(AStyle);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->AddStyleIncludeChilds(AStyle);
}

void TSClass_GraphicGroup::RemoveStyleIncludeChilds(uint16_t AStyle) {
  inherited::RemoveStyleIncludeChilds(AStyle);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->RemoveStyleIncludeChilds(AStyle);
}

void TSClass_GraphicGroup::ChangeLayer(uint8_t NewLayer, bool OnlyIfSelected) {
  const TSClass_GraphicBasic* b = Basic();
  // Read before the inherited call, so that the decision rests on the state at the start. A
  // selected group takes all its members along to the new layer, even though they are not selected
  // themselves; otherwise OnlyIfSelected applies to each member.
  const bool groupSelected = b && b->Selected();
  inherited::ChangeLayer(NewLayer, OnlyIfSelected);
  const bool membersOnlyIfSelected = OnlyIfSelected && !groupSelected;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->ChangeLayer(NewLayer, membersOnlyIfSelected);
}

void TSClass_GraphicGroup::LoadSgnSymTabs(const String& ChangeSTAVDEF) {
  inherited::LoadSgnSymTabs(ChangeSTAVDEF);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->LoadSgnSymTabs(ChangeSTAVDEF);
}

void TSClass_GraphicGroup::ATTRIBUTES_Clear() {
  inherited::ATTRIBUTES_Clear();
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->ATTRIBUTES_Clear();
}

void TSClass_GraphicGroup::CreateOutPutCollection(const TSL_DrawOptions& DrawOpt,
                                                  std::vector<TSClass_GraphicElementar*>& OutPutCollection) {
  // The group does not enter itself; what ends up in the collection is decided by the members.
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->CreateOutPutCollection(DrawOpt, OutPutCollection);
}

void TSClass_GraphicGroup::FindElementsByName(StringView AName, std::vector<TSClass_GraphicElementar*>& Collection) {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->FindElementsByName(AName, Collection);
}

void TSClass_GraphicGroup::ResetMoveStatus() {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->WasVertMoved = false;
}

void TSClass_GraphicGroup::CreateAllPictures() {
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m || !GroupKindWithPictures(GroupMemberKind(m))) continue;
    // The old pictures are dropped before new ones are made, and only for the kinds that have
    // them.
    m->ClearElementPictures();
    m->CreateElementPictures();
  }
}

void TSClass_GraphicGroup::DoCopyToClipBoard(bool CopyAll, TS_Stavix& GObjects) {
  bool anyMember = false;
  for (int i = 0; i < MemberCount() && !anyMember; ++i)
    if (const TSClass_GraphicElementar* m = Member(i); m && m->CheckCopyToClipBoard(CopyAll)) anyMember = true;
  // The group is copied as soon as it or one of its members qualifies, since copied members need
  // their group around them.
  const bool groupCopied = CheckCopyToClipBoard(CopyAll);
  if (!anyMember && !groupCopied) return;
  const TSClass_GraphicBasic* b = Basic();
  const bool groupSelected = b && b->Selected();
  // Copies the complete group and then thins out the copy, which leaves the original untouched.
  TS_Stavix* copy = GObjects.AddClassCopyToCollection(*this);
  auto* copyGroup = copy ? copy->As<TSClass_GraphicGroup>() : nullptr;
  TSClass_GraphicObjects* copyMembers = copyGroup ? copyGroup->GroupObjects() : nullptr;
  if (!copyMembers) return;
  // Backwards, because AtFree shifts the entries behind the one removed.
  for (int i = copyMembers->Count() - 1; i >= 0; --i) {
    const TSClass_GraphicElementar* m = copyMembers->Element(i);
    if (!m) continue;
    // If the group is selected, its members need not be, so only those on hidden layers are
    // dropped. If it is not, each member has to qualify for copying by itself.
    const bool drop = groupSelected ? !m->ElementInVisibleLayer() : !m->CheckCopyToClipBoard(CopyAll);
    if (drop) copyMembers->AtFree(i);
  }
}

String TSClass_GraphicGroup::PORTAL_RenderDiv(const TWO_System& World) {
  String html;
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) html += m->PORTAL_RenderDiv(World);
  return html;
}

void TSClass_GraphicGroup::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  inherited::PORTAL_GetLinkMap(World, LinkMapItems);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->PORTAL_GetLinkMap(World, LinkMapItems);
}

void TSClass_GraphicGroup::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                      std::vector<String>* List) {
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->DATA_HandleFrameQueryNames(OldName, NewName, List);
}

void TSClass_GraphicGroup::PORTAL_CheckGraphic(String& Protocol) {
  // Compares the queries the frame provides with those its members use, and adds a line to
  // Protocol for each mismatch in either direction, before the group's and the members' own
  // checks.
  std::vector<TSQDataSourceEntry> sources;
  GetFrameQueryDataSources(sources);
  std::vector<String> provided;
  for (const TSQDataSourceEntry& entry : sources) {
    // Takes the text between the first opening and the last closing bracket: "Samples [Q1]" gives
    // Q1. Without such a pair the whole text is the name.
    const size_t open = entry.Text.find(u'['), close = entry.Text.rfind(u']');
    provided.push_back(open != String::npos && close != String::npos && close > open
                           ? entry.Text.substr(open + 1, close - open - 1)
                           : entry.Text);
  }
  // The frame finds its queries by name in any letter case, so a data
  // source written in another case is used and provided all the same.
  std::vector<String> used;
  DATA_HandleFrameQueryNames(String(), String(), &used);
  // std::unique removes neighbours only, so the names are sorted first, and with a comparison that
  // ignores case just as SameText does. "Q1" and "q1" then stand together and are reported once.
  std::sort(used.begin(), used.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  used.erase(std::unique(used.begin(), used.end(), [](const String& a, const String& b) { return SameText(a, b); }),
             used.end());
  auto contains = [](const std::vector<String>& list, const String& name) {
    return std::any_of(list.begin(), list.end(), [&](const String& entry) { return SameText(entry, name); });
  };
  // Begins with the second entry: the first data source is not reported when unused, yet it does
  // count as provided in the loop after this one.
  for (size_t i = 1; i < provided.size(); ++i)
    if (!contains(used, provided[i])) Protocol += u"- " + GetMessageFmt(1567, {provided[i]}) + u"\r\n";
  for (const String& name : used)
    if (!contains(provided, name)) Protocol += u"- " + GetMessageFmt(1575, {name}) + u"\r\n";
  inherited::PORTAL_CheckGraphic(Protocol);
  for (int i = 0; i < MemberCount(); ++i)
    if (TSClass_GraphicElementar* m = Member(i)) m->PORTAL_CheckGraphic(Protocol);
}

bool TSClass_GraphicGroup::PORTAL_GetGroupDatabase(TPortalDatabaseLogin& Login) const {
  const TPJO_Database* db = const_cast<TSClass_GraphicGroup*>(this)->GetGroupDataBase();
  // On false, Login is left as the caller passed it.
  if (!db) return false;
  Login = TPortalDatabaseLogin{db->DatabaseName(), db->UserName(), db->Password()};
  return true;
}

void TSClass_GraphicGroup::PORTAL_FrameQueryNames(std::vector<String>& QueryNames) const {
  const TSClass_SQSingleQueries* queries = FrameQueries();
  if (!queries) return;
  for (int i = 0; i < queries->Count(); ++i)
    if (const TSClass_SQSingleQuery* q = queries->Query(i)) QueryNames.push_back(q->Name());
}

void TSClass_GraphicGroup::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                      int32_t ByY, int32_t World2) {
  // The previous area is noted before the corner moves, for the same reason as in Explose.
  AddRectToUpdOld(ScreenRefreshRectangle);
  IntDoCornerMove(ActCorner, ByX, ByY, World2);
  SetExtention();
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return;
  const TRect newRect{b->XPos(), b->YPos(), b->XPos() + b->XWide(), b->YPos() + b->YWide()};
  bool scale = CtrlPressed;
  // Without the Ctrl key the members keep their size as long as they fit into the new rectangle,
  // and are scaled once one sticks out on any side. Full-height kinds are left out of this test
  // because they follow the group anyway. If scaling happens, it applies to all members, including
  // those.
  if (!scale) {
    TRect members{};
    for (int i = 0; i < MemberCount(); ++i)
      if (const TSClass_GraphicElementar* m = Member(i); m && !GroupKindFullHeight(GroupMemberKind(m)))
        members = GroupRectUnion(members, m->ExtR);
    scale = !GroupRectEmpty(members) && (members.Left < newRect.Left || members.Top < newRect.Top ||
                                         members.Right > newRect.Right || members.Bottom > newRect.Bottom);
  }
  if (scale)
    for (int i = 0; i < MemberCount(); ++i)
      if (TSClass_GraphicElementar* m = Member(i)) m->ScaleToNewGroupSize(newRect);
  CalcWorldCoord();
  // Has to come last, since the members are measured in their new sizes and positions.
  CalcDraw(CalcDC);
}

// ----------------------------------------------------------------------------- calculation

void TSClass_GraphicGroup::CalcMembersPlain(gfx::DeviceContext* CalcDC) {
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    if (!m) continue;
    // Each member has its own try block, so that in a primary calculation one failing member does
    // not keep the following ones from being calculated.
    try {
      m->CalcDraw(CalcDC);
    } catch (const std::exception& e) {
      if (!InPrimaryCalc()) throw;
      AddGraphException(e);
    }
  }
}

void TSClass_GraphicGroup::CalcMembersByMaster(gfx::DeviceContext* CalcDC) {
  // The master must be known and the full-height members stretched before anything is measured.
  // Without a master the members are calculated in plain list order.
  TSClass_GraphicElementar* master = SetGroupMasterElement();
  StretchElements();
  if (!master) {
    CalcMembersPlain(CalcDC);
    return;
  }
  SetExtention();
  AddRectToUpdNew(ScreenRefreshRectangle);
  for (int i = 0; i < MemberCount(); ++i) {
    TSClass_GraphicElementar* m = Member(i);
    // Other depth-scaled members are held back here, as they have to wait for the master's result.
    // Dependent kinds that are not depth-scaled, such as SLOT_ELTable, are calculated here and
    // once more after the master.
    if (m && (m == master || !GroupKindMasterCapable(GroupMemberKind(m)))) m->CalcDraw(CalcDC);
  }
  UpdateChildsByMaster(CalcDC, master);
  // Stores the value GetMaxPageBegEndT adds for a shifted depth origin, so this must run before
  // page depths are asked for.
  CalcMaxBasePY();
}

void TSClass_GraphicGroup::CalcDraw(gfx::DeviceContext* CalcDC) {
  // Withdraws the previous stamp first. If the calculation throws, the group stays marked as not
  // measured instead of keeping a stamp for half-changed members.
  FMeasuredEpoch = 0;
  TakeCalculationEpoch();
  inherited::CalcDraw(CalcDC);
  // The two frame kinds have depth-scaled members led by a master; other groups just calculate
  // member by member.
  const uint16_t kind = GroupMemberKind(this);
  if (kind == SLOT_SObjectFrame || kind == SLOT_MObjectFrame)
    CalcMembersByMaster(CalcDC);
  else
    CalcMembersPlain(CalcDC);
  CalcWorldCoord();
  // a primary calculation collects failures instead of stopping, so what it
  // leaves is not known to be complete
  if (PlainMeasuring(CalcDC) && !InPrimaryCalc()) {
    // Records the scale and page as the calculation left them. The epoch is taken last, after
    // every step that belongs to this calculation, and MeasuredAsIs compares it with the current
    // one.
    const TSClass_ScaleParams* p = GetGroupScaleProperties();
    FMeasuredScale = p ? p->Scale() : 0;
    const IGraphicElementPage* page = GetGraphicPage();
    FMeasuredPage = page ? page->ActiveGraphPage() : 0;
    FMeasuredEpoch = TakeCalculationEpoch();
  }
}

bool TSClass_GraphicGroup::MeasuredAsIs(const gfx::DeviceContext* CalcDC) const {
  // An epoch of 0 means there is no valid measurement. Anything that has advanced the epoch since,
  // another kind of context, or a different scale or page makes the stored result unusable, and
  // the group must be calculated again.
  if (FMeasuredEpoch == 0 || FMeasuredEpoch != CalculationEpoch() || !PlainMeasuring(CalcDC)) return false;
  const TSClass_ScaleParams* p = GetGroupScaleProperties();
  const IGraphicElementPage* page = GetGraphicPage();
  return (p ? p->Scale() : 0) == FMeasuredScale && (page ? page->ActiveGraphPage() : 0) == FMeasuredPage;
}

// ----------------------------------------------------------------------------- drawing

bool TSClass_GraphicGroup::CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                     TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  const bool visible = ElementInVisibleLayer();
  const IGraphicElementDocument* d = GetParentGraphic();
  const bool allLayers = d && d->UseAllLayers();
  const uint8_t layer = Layer();
  // The group's own marks need all of these: a visible layer, drawing of groups switched on, a
  // matching layer filter, where -1 lets each layer pass, and overlap with the clip area. The
  // members below are not bound by them and decide for themselves.
  if (visible && DrawOpt.DrawGroup && (DrawOpt.OnlyLayer == -1 || DrawOpt.OnlyLayer == layer) &&
      (layer == DrawOpt.ActLayer || allLayers) && GroupRectsMeet(ExtR, DrawOpt.ClipRect))
    DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
  // A frame without data draws no members unless empty frames are asked for.
  if (DrawOpt.DrawEmptyFrames || HasData()) {
    IGrfExpGroup* block = CheckExportBlock(ParentClass, String());
    for (int i = 0; i < MemberCount(); ++i)
      if (TSClass_GraphicElementar* m = Member(i)) m->CheckDraw(DrawDC, block, World, DrawOpt, Render);
  }
  // Tells whether the group's layer is visible, not whether anything was drawn.
  return visible;
}

// The group icons of the editing user interface are not drawn by the service.
void TSClass_GraphicGroup::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                        const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                        const TSL_RenderSettings& Render) {
  (void)ParentClass;
  (void)DrawOpt;
  (void)Render;
  if (!DrawDC) return;
  // Draws two short strokes at each corner, pointing inwards along the edges, instead of a full
  // frame. The length is converted by World, so it goes with the scaling of the output.
  const int32_t len = RoundHalfEven(World.ConToW(5));
  gfx::PenSelection pen(*DrawDC, gfx::CreatePen(gfx::PenStyle::Solid, 0, 0xC0C0C0));
  const TRect& r = ExtR;
  World.Line(*DrawDC, r.Left, r.Top, r.Left + len, r.Top);
  World.Line(*DrawDC, r.Left, r.Top, r.Left, r.Top + len);
  World.Line(*DrawDC, r.Right, r.Top, r.Right - len, r.Top);
  World.Line(*DrawDC, r.Right, r.Top, r.Right, r.Top + len);
  World.Line(*DrawDC, r.Left, r.Bottom, r.Left + len, r.Bottom);
  World.Line(*DrawDC, r.Left, r.Bottom, r.Left, r.Bottom - len);
  World.Line(*DrawDC, r.Right, r.Bottom, r.Right - len, r.Bottom);
  World.Line(*DrawDC, r.Right, r.Bottom, r.Right, r.Bottom - len);
}

// ----------------------------------------------------------------------------- data

void TSClass_GraphicGroup::DATA_DataFromSOM(TS_Stavix* SOMClass, int32_t AppendData) {
  // For callers without a device: measures on a temporary context and passes on to the overload
  // that takes one.
  gfx::MeasureDC display;
  DATA_DataFromSOM(&display, SOMClass, AppendData);
}

void TSClass_GraphicGroup::DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData) {
  (void)DataBase;
  (void)PortalData;
}

void TSClass_GraphicGroup::DATA_PortalParamsToFrameQueries(const TSO_PortalData* PortalData) {
  TPJO_Database* db = GetGroupDataBase();
  TSClass_SQSingleQueries* queries = FrameQueries();
  if (!db || !queries) return;
  // Lives on the stack until this method returns, so the queries must take over what they need
  // during the call.
  const TPortalDataQueries portalQueries(PortalData);
  queries->SetQueryParams(&portalQueries, db);
}

// ----------------------------------------------------------------------------- saving without embedded layouts

void TSClass_GraphicGroup::EMDLAYOUTS_SaveToBuffer() {
  // Saves the order and the pointers, not copies of the objects. Those must stay alive until
  // EMDLAYOUTS_RestoreFromBuffer puts them back.
  if (const TSClass_GraphicObjects* o = GroupObjects())
    FObjectsBuffer = std::make_unique<std::vector<TS_Object*>>(o->Items());
  if (const TSClass_SQSingleQueries* q = FrameQueries())
    FQueriesBuffer = std::make_unique<std::vector<TS_Object*>>(q->Items());
}

void TSClass_GraphicGroup::EMDLAYOUTS_RestoreFromBuffer() {
  auto restore = [](TS_Stavix* list, std::unique_ptr<std::vector<TS_Object*>>& buffer) {
    // Without a saved buffer the list is left alone, so a restore that had no save before it does
    // no harm. After a restore the buffer is dropped, and a second call changes nothing.
    if (!buffer) return;
    if (list) {
      // The present entries are taken out before the saved ones go in, in their saved order;
      // otherwise entries still in the list would appear twice.
      list->DeleteAll();
      for (TS_Object* item : *buffer) list->Insert(item);
    }
    buffer.reset();
  };
  restore(GroupObjects(), FObjectsBuffer);
  restore(FrameQueries(), FQueriesBuffer);
}

void AddGraphicGroupClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Registered first because the group creates objects of these classes when its runtime fields
    // are set up.
    AddLoadedStavixObjectClasses();
    AddImplementedClass(TSClass_GraphicGroup::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- quick view

TS_Stavix* TSClass_GraphicGroup::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  // Answers for the vertical scale control only if the group is a frame, has scale properties and
  // contains a depth-scaled member; otherwise null says that this group does not handle the
  // control.
  const uint16_t kind = GroupMemberKind(this);
  const bool frame = kind == SLOT_SObjectFrame || kind == SLOT_MObjectFrame;
  const bool handles = frame && Config && Config->Is<TSClass_QVC_ScaleParamsVerScale>() && GetGroupScaleProperties() &&
                       HasVerticalScaleElements();
  return handles ? this : nullptr;
}

bool TSClass_GraphicGroup::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  // Fills the control with the present values; QView_DoPropChange is the way back.
  const TSClass_ScaleParams* p = GetGroupScaleProperties();
  auto* scale = Config ? Config->As<TSClass_QVC_ScaleParamsVerScale>() : nullptr;
  if (!p || !scale) return false;
  scale->SetScale(p->Scale());
  scale->ScaleUnitFactorName = p->ScaleUnitFactorName();
  return true;
}

void TSClass_GraphicGroup::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  (void)TheAction;
  TSClass_ScaleParams* p = GetGroupScaleProperties();
  const auto* scale = Config ? Config->As<TSClass_QVC_ScaleParamsVerScale>() : nullptr;
  if (!p || !scale) return;
  // Read before anything is written, as both the page break and the test for an unchanged scale
  // need the old value.
  const uint32_t oldScale = p->Scale();
  const uint32_t newScale = scale->Scale();
  // A fixed page break is converted along with the scale: a break of 10 at scale 100 becomes 10 *
  // 50 / 100 = 5 at scale 50. The test of oldScale prevents a division by zero, and a result of 0,
  // from a new scale of 0, is not stored.
  if (p->UserBreak() && p->UserBreakBy() > 0 && oldScale > 0) {
    const double by = p->UserBreakBy() * double(newScale) / double(oldScale);
    if (by > 0) p->SetUserBreakBy(by);
  }
  // the same scale on a group calculated since the last change of anything
  // (the binding of the request's data calculates it) leaves nothing to do
  if (newScale == oldScale && newScale == FMeasuredScale && FMeasuredEpoch != 0 &&
      FMeasuredEpoch == CalculationEpoch())
    return;
  // The scale is set before the calculation, which takes it from the scale properties and records
  // it for the next comparison.
  p->SetScale(newScale);
  CalcDrawDC();
}

}  // namespace stavix
