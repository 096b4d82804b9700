/*
 * Chooses the pictures of a layout element from a macro text that is translated for the bound
 * object or once per record of a query, and draws map documents with their frames and furniture.
 * CreateElementPictures fills the data source or the document list in GraphicADCs. When the
 * current document is a map, its map info is the state shared by the methods for size, drawing and
 * links. Each draw first copies the map layout and the element rectangle into that info, then lets
 * the base class draw, then adds the features on top. The remaining code builds print layouts for
 * maps and feeds the editor's lists and parameter trees.
 */
#include "maps/TS_DrawVarPicture.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_EGISMapFurniture.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDrawOptions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/SQFrameResults.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQSingleQuery.h"
#include "model/TS_Table.h"
#include "core/TS_StavixTree.h"
#include "model/TS_TableStructure.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_FieldDefs.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_EGISMapLayout.h"
#include "graphics/TS_SLQLSettings.h"

namespace stavix {

namespace {
constexpr uint16_t kSObjectFrameClassID = 137;
}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_DrawVarPicture, TSClass_DrawPicture)

void AddDrawVarPictureClasses() {
  // The registration runs once, however many callers ask for it. The base picture classes and the
  // map layout classes are registered before this class, which derives from the first and has one
  // of the second as a child.
  static std::once_flag once;
  std::call_once(once, [] {
    AddDrawPictureClasses();
    AddEGISMapLayoutClasses();
    AddImplementedClass(TSClass_DrawVarPicture::StaticClassInfo());
  });
}

// What the map layout reads of the element's map information.
class TSClass_DrawVarPicture::MapInfoView final : public IEGISMapInfo {
 public:
  // Holds a plain reference to the element. The element owns the view, so the reference stays
  // valid as long as the view exists.
  explicit MapInfoView(const TSClass_DrawVarPicture& element) : element_(element) {}
  TEGISExtent ShownExtent() const override;
  int32_t MapWidth() const override;
  int32_t MapHeight() const override;

 private:
  const TSClass_DrawVarPicture& element_;
};

// The view stores the reference and calls nothing on the element, so passing *this during
// construction is allowed.
TSClass_DrawVarPicture::TSClass_DrawVarPicture() : mapInfoView_(std::make_unique<MapInfoView>(*this)) {}
// Defined here and not inline, because deleting mapInfoView_ needs the complete MapInfoView, which
// is known only in this source.
TSClass_DrawVarPicture::~TSClass_DrawVarPicture() = default;

void TSClass_DrawVarPicture::InitProperties() {
  inherited::InitProperties();
  // The map layout is child 4, and GetEGISMapLayout fetches it by the same number. The two must
  // change together.
  InitStavixClass<TSClass_EGIS_MapLayout>(4, 0);
}

void TSClass_DrawVarPicture::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_EVarPict);
}

// Gives the element, its placement block, its picture and the picture's parts a help page each.
// Children that do not exist are passed over.
void TSClass_DrawVarPicture::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(1295);
  if (TS_Stavix* b = Basic()) b->SetHelpClassID(1297);
  if (TSClass_Picture* p = Picture()) {
    p->SetHelpClassID(1298);
    if (TS_Stavix* s = p->PictureDataSource()) s->SetHelpClassID(1293);
    if (TS_Stavix* o = p->PictureDrawOptions()) o->SetHelpClassID(1301);
  }
}

// Takes the picture found at run time out of the data source before the element is stored, and
// keeps it in the Original... fields. Every call needs a following AfterTSStore, or the element is
// left without its picture data.
void TSClass_DrawVarPicture::BeforeTSStore() {
  inherited::BeforeTSStore();
  if (TSClass_PictureDataSource* source = DataSource()) {
    OriginalPictureType = source->PictureType();
    OriginalPictureData = source->DetachPictureData();
  }
}

// Undoes BeforeTSStore in reverse order: the picture goes back into the data source first, then
// the base class finishes.
void TSClass_DrawVarPicture::AfterTSStore() {
  if (TSClass_PictureDataSource* source = DataSource()) {
    source->SetPictureType(OriginalPictureType);
    source->SetPictureData(std::move(OriginalPictureData));
  }
  // Drops what is still held, also when there was no data source to take the data back, so that
  // nothing old survives until the next store.
  OriginalPictureData.reset();
  inherited::AfterTSStore();
}

String TSClass_DrawVarPicture::GetUserClassName() const { return ElementNameOr(1511); }
String TSClass_DrawVarPicture::GetObjName() const { return GetMessage(1511); }

// Widens the base rectangle by 1000 on each side, so that parts drawn a little outside the element
// are repainted too. A rectangle from 5000 to 8000 becomes 4000 to 9000. The result is also kept
// in ScreenRefreshRectangle.
TRect TSClass_DrawVarPicture::CalculateScreenRefreshRectangle() {
  TRect r = inherited::CalculateScreenRefreshRectangle();
  r.Left -= 1000;
  r.Top -= 1000;
  r.Right += 1000;
  r.Bottom += 1000;
  ScreenRefreshRectangle = r;
  return r;
}

// One page for each entry of the document list, and 0 before the run-time list exists.
int32_t TSClass_DrawVarPicture::GetPageC() const { return GraphicADCs ? GraphicADCs->ADCList.Count() : 0; }

void TSClass_DrawVarPicture::GetRightInfo(const IGraphicElementPage* ThePage, TPoint MousePnt,
                                          TSL_RightInfo& RightInfo) {
  // The base class fills the info first. RightIParam is then raised to 1 for an openable document
  // and otherwise keeps what the base left there.
  inherited::GetRightInfo(ThePage, MousePnt, RightInfo);
  const TSClass_PictureDataSource* source = DataSource();
  const TADCObject* doc = source ? source->CurrentADCObject : nullptr;
  // Every document but a null document has a symbol and can be opened.
  if (source && source->VarPictureSource() == gvps_adc && doc && !doc->IsNULL()) RightInfo.RightIParam = 1;
}

// Reports the problem text that the picture search left in GraphicADCs. Without a database nothing
// of it is reported, since the search could not have succeeded for documents or queries.
void TSClass_DrawVarPicture::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  GetProblemInfoFrameObjects(ProblemInfo);
  if (INFO_GetDatabase() && GraphicADCs && !GraphicADCs->ActProblem.empty()) {
    ProblemInfo.TheProblem = 1;
    ProblemInfo.TheProblemStr = GraphicADCs->ActProblem;
    // The advice depends on the message number, not on the text: 2861 leads to advice 3254, every
    // other problem to 3164. ActProblemMsgID must therefore be set together with ActProblem.
    ProblemInfo.TheLoesung = GraphicADCs->ActProblemMsgID == 2861 ? 3254 : 3164;
    ProblemInfo.TheLoesungStr = GetMessage(ProblemInfo.TheLoesung);
  }
}

TSClass_EGIS_MapLayout* TSClass_DrawVarPicture::GetEGISMapLayout() const {
  return GetChild<TSClass_EGIS_MapLayout>(4);
}

// ----------------------------------------------------------------------------- choosing the pictures

void TSClass_DrawVarPicture::ClearElementPictures() {
  // Empties both places where a choice can be kept, the data source and the document list, so that
  // a new choice does not add to an old one.
  if (TSClass_PictureDataSource* source = DataSource()) source->ClearPicture();
  if (GraphicADCs) {
    GraphicADCs->Clear();
    GraphicADCs->ClearPictureLogPages();
  }
}

// Without a bound object there is nothing to fill the macros from, so the text comes back
// unchanged and serves as the literal name.
String TSClass_DrawVarPicture::TranslateMacro(const String& Text, uint8_t Language) const {
  TSClass_StavixObject* bound = GetLoadedFrameObject();
  return bound ? bound->TRANSLATE_GeneralData(Text, TSVO_TransOpts{}, Language) : Text;
}

uint8_t TSClass_DrawVarPicture::MacroLanguage() const {
  // 0 leaves the language to the bound object.
  const TSClass_PictureDataSource* source = DataSource();
  return source ? source->MacroTRC() : 0;
}

// Loads the documents that the data source's link setting refers to. Must succeed before names are
// looked up with DOCUMENTS_PrepareADCList.
bool TSClass_DrawVarPicture::PrepareDocuments() {
  const TSClass_PictureDataSource* source = DataSource();
  if (!source || !GraphicADCs) return false;
  String id;
  // The bound object decides the location. Without one the project's ID is used, and without a
  // project the ID stays empty.
  if (const TSClass_StavixObject* bound = GetLoadedFrameObject())
    id = bound->LocationINVID();
  else if (const TSClass_DatabaseProject* project = INFO_GetProject())
    id = project->ProjectID();
  // On failure the problem text is left in place, so that GetProblemInfo can show it.
  if (!DOCUMENTS_PrepareADCObjects(source->ADCLinkByte(), id, *GraphicADCs)) return false;
  // The lookup leaves its last failure text behind also when it succeeds.
  GraphicADCs->ActProblem.clear();
  GraphicADCs->ActProblemMsgID = 0;
  return true;
}

// Starts from an empty state and then takes one of three ways: a class drawing, one name from the
// macro alone, or one name for each record of a query. Without a macro, a class drawing excepted,
// the element stays empty.
void TSClass_DrawVarPicture::CreateElementPictures() {
  ClearElementPictures();
  TSClass_PictureDataSource* source = DataSource();
  if (!source || !GraphicADCs) return;
  TADCGraphicADCs& adcs = *GraphicADCs;
  const TGraphVarPictureSource kind = source->VarPictureSource();
  // For class drawings MacroDataSource names the drawing and not a query, so this case must be
  // settled before the name is used as a query below. No portal link is calculated here.
  if (kind == gvps_classdata) {
    if (!source->MacroDataSource().empty()) source->SetPictureType(gpt_classdata);
    return;
  }
  const String macro = source->PictureSourceMacro();
  if (macro.empty()) return;
  const uint8_t language = MacroLanguage();
  TSClass_StavixObject* bound = GetLoadedFrameObject();
  TPJO_Database* db = INFO_GetDatabase();
  const String queryName = source->MacroDataSource();

  // No query is named, so the macro is translated once, with the data of the bound object.
  if (queryName.empty()) {
    const String name = TranslateMacro(macro, language);
    switch (kind) {
      case gvps_file: CheckLoadGraphDisplayFile(name); break;
      case gvps_layoutlist:
        source->SetDataSourceName(name);
        source->SetPictureType(gpt_Layoutlist);
        break;
      case gvps_adc:
        source->SetPictureType(gpt_adc);
        if (!PrepareDocuments()) return;
        // The message is set before the search and has to follow PrepareDocuments, which clears
        // both problem fields when it succeeds.
        adcs.ActProblem = GetMessageFmt(2956, {name});
        adcs.ActProblemMsgID = 2956;
        source->ClearADCObject();
        DOCUMENTS_PrepareADCList(name, adcs);
        break;
      default: break;
    }
    CalculatePortalLink();
    return;
  }

  // From here on the names come from a query, which cannot run without a database.
  if (!db) return;
  if (kind == gvps_adc && !PrepareDocuments()) return;
  TSQResultObjectType frameKind = TSQResultObjectType(0);
  String frameObjectID;
  // Looks for the nearest enclosing object frame and stops there, even when that frame gives no
  // information. Without a frame the kind stays 0 and the ID empty, and the query runs with these.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->IsClassType(kSObjectFrameClassID)) {
      if (auto* frame = dynamic_cast<TSClass_GraphicElementar*>(p)) frame->SFrameGetFrameInfo(frameKind, frameObjectID);
      break;
    }
  TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(queryName);
  if (!query) return;
  std::shared_ptr<const TLoadedSingleQueryResult> result;
  // A failing query is recorded and then treated like an empty result, so an error in one element
  // does not break the whole layout.
  try {
    result = query->ActFrameResultNeeded(*db, frameKind, frameObjectID, nullptr, false);
  } catch (const std::exception& e) {
    AddGraphException(e);
    result.reset();
  }
  // Set before the result is checked, so that a failed query and a result without records both
  // leave this message for GetProblemInfo.
  adcs.ActProblem = GetMessage(1662);
  adcs.ActProblemMsgID = 1662;
  // The table belongs to result, which must stay alive until the loop over the records is done.
  TSClass_Table* table = result ? result->ResultTable.get() : nullptr;
  if (!table || table->RecordCount() == 0) return;
  for (int i = 0, n = table->RecordCount(); i < n; ++i) {
    // Each record gives its own name. Three records of a file source add three entries to the
    // list, and GetPageC then returns 3. Without a bound object the macro itself is used for every
    // record.
    const String name = bound ? bound->TRANSLATE_RecordData(macro, table->GetRecord(i), table->TableStructure(),
                                                             TSVO_TransOpts{}, language)
                              : macro;
    switch (kind) {
      case gvps_file: adcs.ADCList.AddADCName(name); break;
      case gvps_layoutlist:
        source->SetPictureType(gpt_Layoutlist);
        adcs.ADCList.AddADCName(name);
        break;
      case gvps_adc:
        source->SetPictureType(gpt_adc);
        source->ClearADCObject();
        DOCUMENTS_PrepareADCList(name, adcs);
        break;
      default: break;
    }
  }
  // The IDs gathered as text during the loop are read in one call after it, not one by one for
  // each record.
  if (!adcs.ForeignADCIDs.empty()) {
    std::vector<int32_t> ids;
    for (const String& text : adcs.ForeignADCIDs) {
      int64_t id = 0;
      // Parsing goes through 64 bits so that the range can be checked before narrowing. 4294967297
      // is dropped here, where a direct cast would turn it into document 1. Text that is not a
      // number is dropped too.
      if (TryStrToInt64(text, id) && id >= INT32_MIN && id <= INT32_MAX) ids.push_back(int32_t(id));
    }
    // If reading fails, the error is recorded, the entries already in the list stay, and the
    // portal link is still calculated.
    try {
      TADCObjects read;
      // The documents are moved from the temporary list into the element's list. Taking the first
      // one each time works because every extraction shortens the list.
      db->DOCUMENTS_ReadADCObjectsByIDList(ids, read);
      while (read.Count() > 0) adcs.ADCList.Add(read.Extract(read.At(0)));
    } catch (const std::exception& e) {
      AddGraphException(e);
    }
  }
  CalculatePortalLink();
}

// Chooses the pictures again when documents changed in the element's own database. The result
// tells whether that happened; changes in another database and elements that show no document give
// false.
bool TSClass_DrawVarPicture::DOCUMENTS_ADCDataChanged(TPJO_Database* DataBase) {
  const TSClass_PictureDataSource* source = DataSource();
  if (source && source->PictureType() == gpt_adc && DataBase && DataBase == INFO_GetDatabase()) {
    CreateElementPictures();
    return true;
  }
  return false;
}

// ----------------------------------------------------------------------------- maps

void TSClass_DrawVarPicture::BeforeADCPrepare() {
  const TSClass_PictureDataSource* source = DataSource();
  TADCObject* doc = source ? source->CurrentADCObject : nullptr;
  // The map info is created before the document is prepared, with this element's layout. The map
  // methods below depend on it through EGIS_MapInfo.
  if (doc && doc->IsEGISMap()) doc->EGIS_CreateMapInfo(GetEGISMapLayout());
}

// Returns nullptr when there is no document, when it is not a map, or when its info has not been
// created yet. Callers must test the result and should not keep it, since the document can change
// with the page.
TADC_EGISMapInfo* TSClass_DrawVarPicture::EGIS_MapInfo() const {
  const TSClass_PictureDataSource* source = DataSource();
  const TADCObject* doc = source ? source->CurrentADCObject : nullptr;
  return doc && doc->IsEGISMap() ? doc->ADC_EGISMapInfo.get() : nullptr;
}

// The view is handed out only while there is a map. It asks EGIS_MapInfo again on each call, so it
// follows a change of document and answers with zeros once the map is gone.
IEGISMapInfo* TSClass_DrawVarPicture::EGIS_GetMapInfo() { return EGIS_MapInfo() ? mapInfoView_.get() : nullptr; }

int32_t TSClass_DrawVarPicture::EGIS_HostXWide() const { return Basic() ? Basic()->XWide() : 0; }
int32_t TSClass_DrawVarPicture::EGIS_HostYWide() const { return Basic() ? Basic()->YWide() : 0; }
bool TSClass_DrawVarPicture::EGIS_HostPortalEnabled() const { return PortalEnabled(); }

namespace {
// The map document prepares itself for drawing with the document.
void PrepareMapForDocument(TS_Stavix& Map, TADCObject& Doc) {
  // An object of another class is left alone without an error.
  if (auto* map = dynamic_cast<TSClass_EGIS_Map*>(&Map)) map->PrepareDrawStavixClass(&Doc);
}

TEGISExtent DisplayExtent(const TADC_EGISMapInfo& info) {
  return TEGISExtent{info.DisplayExtentXMin(), info.DisplayExtentXMax(), info.DisplayExtentYMin(),
                     info.DisplayExtentYMax()};
}
}  // namespace

TEGISExtent TSClass_DrawVarPicture::MapInfoView::ShownExtent() const {
  const TADC_EGISMapInfo* info = element_.EGIS_MapInfo();
  return info ? DisplayExtent(*info) : TEGISExtent{};
}
int32_t TSClass_DrawVarPicture::MapInfoView::MapWidth() const {
  const TADC_EGISMapInfo* info = element_.EGIS_MapInfo();
  return info ? info->MapWidth : 0;
}
int32_t TSClass_DrawVarPicture::MapInfoView::MapHeight() const {
  const TADC_EGISMapInfo* info = element_.EGIS_MapInfo();
  return info ? info->MapHeight : 0;
}

bool TSClass_DrawVarPicture::EGIS_ContainsMap(int32_t MapDocumentID) const {
  const TSClass_PictureDataSource* source = DataSource();
  return source && source->CurrentADCObject && source->CurrentADCObject->ADC_ID == MapDocumentID;
}

// Replaces the placeholder macro "Map", which EGIS_PrepareFormatLayout writes, with the name of a
// real document. An element with another macro is refused, so a layout already assigned is not
// changed again. This changes settings only; the pictures are not chosen again here.
bool TSClass_DrawVarPicture::EGIS_AssignMap(const TADCObject& MapADC, TADC_TreeEntryType MapLinkType) {
  TSClass_PictureDataSource* source = DataSource();
  if (!source || source->PictureType() != gpt_adc || source->VarPictureSource() != gvps_adc ||
      !SameText(source->PictureSourceMacro(), u"Map"))
    return false;
  // The document is later looked up at the level where the tree listed it. Entry types without a
  // case of their own go to the database level.
  switch (MapLinkType) {
    case TADC_TreeEntryType::AdcTet_Project: source->SetPictureADCLink(gpadcl_project); break;
    case TADC_TreeEntryType::AdcTet_Location: source->SetPictureADCLink(gpadcl_location); break;
    case TADC_TreeEntryType::AdcTet_InvId: source->SetPictureADCLink(gpadcl_invid); break;
    default: source->SetPictureADCLink(gpadcl_database); break;
  }
  source->SetPictureSourceMacro(MapADC.ADC_NAME);
  return true;
}

// Replaces the prepared data of the shown map with Map itself or with a copy of it. Returns false,
// with nothing changed, when the element shows another document.
bool TSClass_DrawVarPicture::EGIS_RefreshMap(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance) {
  if (!EGIS_ContainsMap(MapADCID)) return false;
  TADCObject& doc = *DataSource()->CurrentADCObject;
  doc.UnPrepareData();
  // The document works with the caller's object here, so Map has to live as long as the document
  // uses it. The other branch makes a copy that the document owns.
  if (UseMapInstance) {
    doc.SetForeignPRDATA(Map);
    PrepareMapForDocument(Map, doc);
  } else {
    try {
      StavixPtr<TS_Stavix> copy = TS_Stavix::CreateStavixClassByID(kADCClassIdEGISMap);
      if (!copy) throw EStavixError::CreateResFmt(3208, {IntToStr(kADCClassIdEGISMap)});
      // The reference is taken before copy is moved into the document, because copy is empty after
      // the move.
      TS_Stavix& target = *copy;
      doc.ADC_PRDATA = std::make_unique<TADCPreparedObject>(std::move(copy));
      doc.ADC_ForeignPRDATA = false;
      target.AssignClass(&Map);
      PrepareMapForDocument(target, doc);
    } catch (...) {
      // Drops the partly filled map, so that the document does not pass for prepared, and hands
      // the error on.
      doc.UnPrepareData();
      throw;
    }
  }
  TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  // A centre chosen by the user is fitted to the view that the new map data brings. Layouts
  // without such a centre are not touched.
  TSClass_EGIS_MapLayoutExtent* extent = layout ? layout->Extent() : nullptr;
  if (const TADC_EGISMapInfo* info = EGIS_MapInfo(); info && extent && extent->UserCenter())
    extent->AdjustUserCenter(info->CurrentVXMin, info->CurrentVXMax, info->CurrentVYMin, info->CurrentVYMax);
  return true;
}

// Resizes the element so that its map appears at the wanted scale. Returns the scale that the map
// info then reports, which can differ from NewScale, or 1 when there is no map.
double TSClass_DrawVarPicture::EGIS_ScaleMap(double NewScale) {
  TADC_EGISMapInfo* info = EGIS_MapInfo();
  TSClass_GraphicBasic* b = Basic();
  if (!info || !b) return 1;
  int32_t width = b->XWide(), height = b->YWide();
  info->CalculateScaleSize(NewScale, width, height);
  b->SetXWide(width);
  b->SetYWide(height);
  CalcWorldCoord();
  SetExtention();
  // The new width is entered by hand before the scale is read, since EGIS_RefreshMapInfo has not
  // run for the new size yet.
  info->MapWidth = width;
  const double scale = info->MapScale();
  PARENTGROUP_Explose(300);
  return scale;
}

bool EGIS_CoordinateFromText(const String& Text, double& Value) {
  return !Text.empty() && TryStrToFloat(Text, Value);
}

// Takes the map centre from two macros of the bound object. Each coordinate stands alone: if x
// gives a number and y gives empty text, only x changes and y keeps its former value.
void TSClass_DrawVarPicture::EGIS_CheckUserCenterCoordinates() {
  TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  TSClass_EGIS_MapLayoutExtent* extent = layout ? layout->Extent() : nullptr;
  TSClass_StavixObject* bound = GetLoadedFrameObject();
  if (!extent || !extent->UserCenter() || !bound) return;
  double x = 0, y = 0;
  if (EGIS_CoordinateFromText(bound->TRANSLATE_GeneralData(extent->XCoordMacro(), TSVO_TransOpts{}, 0), x))
    extent->SetCenterX(x);
  if (EGIS_CoordinateFromText(bound->TRANSLATE_GeneralData(extent->YCoordMacro(), TSVO_TransOpts{}, 0), y))
    extent->SetCenterY(y);
}

// The order matters: the user extent goes in first, the map rectangle is calculated from the
// resulting display extent, and legend and scale bar are placed relative to that rectangle. A
// missing layout part leaves its former values in Info.
void EGIS_RefreshMapInfo(TADC_EGISMapInfo& Info, const TSClass_EGIS_MapLayout& Layout, const TRect& ElementRect) {
  if (const TSClass_EGIS_MapLayoutExtent* e = Layout.Extent())
    Info.SetMapUserExtent(e->UserExtent(), e->UserCenter(), e->RoundMapLimits(), e->RoundStep(), e->ExtentXMin(),
                          e->ExtentYMin(), e->ExtentXMax(), e->ExtentYMax(), e->CenterExtentXMin(),
                          e->CenterExtentYMin(), e->CenterExtentXMax(), e->CenterExtentYMax());
  // The same page system places the link areas in EGIS_AddMapLinkItems, so links and map stay
  // aligned.
  const TRect map = EGIS_MapPageSystem(DisplayExtent(Info), ElementRect).ViewPortRectangle();
  // The page system is built with bottom and top exchanged, so either edge can be the smaller one.
  // The minimum and the absolute difference give a proper corner and a size that is not negative.
  Info.MapXPos = std::min(map.Left, map.Right);
  Info.MapYPos = std::min(map.Top, map.Bottom);
  Info.MapWidth = std::abs(map.Right - map.Left);
  Info.MapHeight = std::abs(map.Bottom - map.Top);
  if (const TSClass_EGIS_MapLegend* legend = Layout.Legend()) {
    Info.DrawLegend = legend->DrawLegend();
    // Offsets count from the corner of the map, not of the element: an offset of 500 with the map
    // at 2000 gives 2500.
    Info.LegendXPos = legend->XOffset() + Info.MapXPos;
    Info.LegendYPos = legend->YOffset() + Info.MapYPos;
  }
  if (const TSClass_EGIS_MapScaleBar* bar = Layout.ScaleBar()) {
    Info.DrawScalebar = bar->DrawScaleBar();
    Info.ScalebarX1Pos = bar->X1() + Info.MapXPos;
    Info.ScalebarY1Pos = bar->Y1() + Info.MapYPos;
    // The width is a percentage of the map width. 25 percent of 10002 is 2500.5, and rounding half
    // to even makes it 2500.
    Info.ScalebarWidth = RoundHalfEven(bar->ScaleBarWidthPercent() / 100.0 * Info.MapWidth);
  }
  if (const TSClass_EGIS_MapNorthArrow* arrow = Layout.NorthArrow()) Info.DrawNorthArrow = arrow->DrawNorthArrow();
}

void TSClass_DrawVarPicture::EGIS_RefreshMapInfo() {
  TADC_EGISMapInfo* info = EGIS_MapInfo();
  const TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  // The namespace is needed because the member of the same name hides the free function.
  if (info && layout) stavix::EGIS_RefreshMapInfo(*info, *layout, ElementWorldRect());
}

// Adds one more frame on each call, with grid lines and grid texts switched off on all sides.
void TSClass_DrawVarPicture::EGIS_AddSingleFrame() {
  TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  TSClass_SitePlanFrames* frames = layout ? layout->Frames() : nullptr;
  if (!frames) return;
  auto* frame = dynamic_cast<TSClass_SitePlanFrame*>(frames->AddClassToCollection(TSClass_SitePlanFrame::StaticClassInfo()));
  if (!frame) return;
  if (TSClass_SitePlanGrid* grid = frame->Grid()) {
    grid->SetDrawHorizontalGrid(false);
    grid->SetDrawVerticalGrid(false);
  }
  if (TSClass_SitePlanGridText* text = frame->GridText()) {
    text->SetTopGridText(false);
    text->SetBottomGridText(false);
    text->SetLeftGridText(false);
    text->SetRightGridText(false);
  }
}

void TSClass_DrawVarPicture::DrawEGISFeatures(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                              const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                              const TSL_RenderSettings& Render) {
  const TADC_EGISMapInfo* info = EGIS_MapInfo();
  const TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  // Without a successful base drawing there is no map to put frames and furniture on.
  if (!LastDrawOK || !info || !layout) return;
  auto* graphic = dynamic_cast<TS_Stavix*>(GetParentGraphic());
  // The features live in a temporary collection, which is built for this one drawing and released
  // at the end of the method. The frames kept in the layout serve as the source.
  StavixPtr<TSClass_GraphicObjects> objects = TS_Stavix::CreateRuntime<TSClass_GraphicObjects>(graphic);
  const uint8_t layer = Basic() ? Basic()->Layer() : 0;
  const TEGISExtent shown = DisplayExtent(*info);
  if (const TSClass_SitePlanFrames* frames = layout->Frames())
    for (int i = 0, n = frames->Count(); i < n; ++i)
      if (TSClass_SitePlanFrame* frame = frames->Frame(i))
        objects->AddSitePlanFrame(*frame, layer, shown.XMin, shown.XMax, shown.YMin, shown.YMax, info->MapScale(), 1,
                                  false, info->MapXPos, info->MapYPos, info->MapWidth, info->MapHeight,
                                  frame->OffsetX(), frame->OffsetY());
  TEGISFurniturePlacement placement;
  placement.Element = ElementWorldRect();
  // The info holds position and size, while the placement wants edges: a map at 2000 with width
  // 5000 reaches to 7000.
  placement.Map = TRect{info->MapXPos, info->MapYPos, info->MapXPos + info->MapWidth, info->MapYPos + info->MapHeight};
  placement.Shown = shown;
  placement.UnitName = info->MapUnits;
  EGIS_AddMapFurniture(*objects, layer, *layout, placement);
  // Drawn in the order of adding, so the map furniture lies over the frames.
  for (int i = 0, n = objects->Count(); i < n; ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i)) e->DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawVarPicture::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass,
                                          const TWO_System& World, TSL_DrawOptions& DrawOpt,
                                          const TSL_RenderSettings& Render) {
  // Must come first, because the legend position converted below and the features drawn at the end
  // rely on the refreshed values.
  EGIS_RefreshMapInfo();
  if (TADC_EGISMapInfo* info = EGIS_MapInfo()) {
    info->UseScreenBuffer = DrawOpt.OutDest == SLDT_Screen;
    // Converts the legend position from page units to those of the output device. The width is
    // that of 10000 page units at the current scale.
    info->LegendOutX = World.ConWX(info->LegendXPos);
    info->LegendOutY = World.ConWY(info->LegendYPos);
    info->LegendOutWide = World.ConWS(10000);
  }
  inherited::DrawToDevice(DrawDC, ParentClass, World, DrawOpt, Render);
  DrawEGISFeatures(DrawDC, ParentClass, World, DrawOpt, Render);
}

void TSClass_DrawVarPicture::CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX,
                                        int32_t ByY, int32_t World2) {
  CornerMoveRectangle(CalcDC, ActCorner, CtrlPressed, ByX, ByY, World2);
  TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  TSClass_EGIS_MapLayoutExtent* extent = layout ? layout->Extent() : nullptr;
  // The new shape of the element changes what a centred map can show, so a user centre is adjusted
  // after the corner has moved.
  if (EGIS_MapInfo() && extent && extent->UserCenter()) extent->AdjustUserCenter();
}

void TSClass_DrawVarPicture::CalcDraw(gfx::DeviceContext* CalcDC) {
  inherited::CalcDraw(CalcDC);
  EGIS_RefreshMapInfo();
  EGIS_CheckUserCenterCoordinates();
}

// A map with run-time information contributes its own links in place of the element's single link.
// All other pictures fall back to the base class, and a disabled portal gives no links at all.
void TSClass_DrawVarPicture::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  if (!PortalEnabled()) return;
  const TADC_EGISMapInfo* info = EGIS_MapInfo();
  const TSClass_EGIS_MapLayout* layout = GetEGISMapLayout();
  const TMapRuntimeInformation* runtime = layout ? layout->MapRuntimeInformation() : nullptr;
  if (!info || !runtime) {
    inherited::PORTAL_GetLinkMap(World, LinkMapItems);
    return;
  }
  EGIS_AddMapLinkItems(DisplayExtent(*info), ElementWorldRect(), World, runtime->FSimpleLinks, LinkMapItems);
}

// ----------------------------------------------------------------------------- map links

TWO_System EGIS_MapPageSystem(const TEGISExtent& Display, const TRect& ElementRect) {
  // Map y grows upward, page y downward: the world is the extent measured
  // from its top-left corner (world y = YMax - map y), so that the extent's
  // bottom lies at the element's bottom.
  return TWO_System(0, Display.YMax - Display.YMin, Display.XMax - Display.XMin, 0, ElementRect.Left,
                    ElementRect.Bottom, ElementRect.Right, ElementRect.Top, true, FitType::Center);
}

void EGIS_AddMapLinkItems(const TEGISExtent& Display, const TRect& ElementRect, const TWO_System& World,
                          const std::vector<std::unique_ptr<TSimpleLink>>& Links, TSClass_LinkMapItems& Items) {
  const TWO_System map = EGIS_MapPageSystem(Display, ElementRect);
  for (const auto& link : Links) {
    if (!link) continue;
    // Links outside the shown extent are left out, and so are those exactly on its border.
    if (!(Display.XMin < link->x && link->x < Display.XMax && Display.YMin < link->y && link->y < Display.YMax))
      continue;
    // First from map to page units, then to the output. With an extent of x 1000 to 1200 and y 500
    // to 600, a link at 1050, 580 is taken as 50 from the left and 20 from the top.
    const int32_t pageX = map.ConWX(link->x - Display.XMin);
    const int32_t pageY = map.ConWY(Display.YMax - link->y);
    const int32_t x = World.ConWX(pageX);
    const int32_t y = World.ConWY(pageY);
    // The margin is added after the conversion, so the area is 20 output units wide and high at
    // any scale. A link at x 300 covers 290 to 310.
    if (TSClass_LinkMapItem* item = Items.AddItem(x - 10, y - 10, x + 10, y + 10)) {
      item->SetStavixServiceAction(link->WebAction);
      item->SetURLParams(link->URL);
      item->SetHREFMacro(link->HREF);
    }
  }
}

// ----------------------------------------------------------------------------- map print layouts

void EGIS_PrepareFormatLayout(TSClass_Graphic& Graphic, int32_t Width, int32_t Height, bool Landscape,
                              const String& AName, const TEGISExtent* CurrentMapView) {
  (void)Landscape;  // width and height already say it
  // The page gets its size before any elements are placed on it.
  if (TSClass_GraphicPage* page = Graphic.GetGraphicPageClass())
    if (TSClass_PageParams* params = page->PageParams()) {
      params->SetPageSizeX(Width);
      params->SetPageSizeY(Height);
    }
  Graphic.SetDescription(AName);
  TSClass_GraphicObjects* objects = Graphic.GraphicObjects();
  if (!objects) return;
  const uint8_t layer = Graphic.ActLayer();
  auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
  if (!frame) return;
  frame->Basic()->SetIdent(SLOT_SObjectFrame);
  frame->Basic()->SetLayer(layer);
  // The object frame takes the whole page, and the map element is added to its group, not to the
  // page itself.
  frame->Basic()->SetElementRectangle(TElementRectangle{0, 0, Width, Height});
  TSClass_GraphicObjects* members = frame->GroupObjects();
  auto* element = members ? dynamic_cast<TSClass_DrawVarPicture*>(
                                members->AddClassToCollection(TSClass_DrawVarPicture::StaticClassInfo()))
                          : nullptr;
  if (!element) return;
  element->Basic()->SetIdent(SLOT_EVarPict);
  element->Basic()->SetLayer(layer);
  // On a page of 21000 x 29700 this gives 200, 200, 20600 and 29300.
  element->Basic()->SetElementRectangle(TElementRectangle{200, 200, Width - 400, Height - 400});
  TSClass_PictureDataSource* source = element->DataSource();
  // EGIS_AssignMap accepts the element only with these three settings together. Changing one of
  // them here means changing the test there.
  source->SetPictureType(gpt_adc);
  source->SetVarPictureSource(gvps_adc);
  source->SetPictureSourceMacro(u"Map");
  // Without a current view the extent settings keep their defaults.
  if (CurrentMapView)
    if (TSClass_EGIS_MapLayoutExtent* extent = element->GetEGISMapLayout()->Extent()) {
      extent->SetUserExtent(true);
      extent->SetExtentXMin(CurrentMapView->XMin);
      extent->SetExtentYMin(CurrentMapView->YMin);
      extent->SetExtentXMax(CurrentMapView->XMax);
      extent->SetExtentYMax(CurrentMapView->YMax);
    }
  element->EGIS_AddSingleFrame();
  // Comes last, so that the calculation sees the finished frame, extent and map element.
  Graphic.CalcAllDraw();
}

// ----------------------------------------------------------------------------- editor lists and trees

namespace {

constexpr int32_t kVarPictureImageQuery = 125;

// A data source that names a query: the object manager's query or a query
// data source of the enclosing frame.
bool IsDataSourceQuery(const String& name) { return SameText(name, u"->UTQREP") || name.starts_with(u"-> "); }

}  // namespace

String TSClass_DrawVarPicture::TabList_GetInfoHint(uint8_t Ident) const {
  (void)Ident;
  return GetMessage(2715);
}

// The class of the edited part decides the list. A picture data source gets the fixed entries,
// then the queries of the enclosing frame, then the drawings of the bound object, if there is one.
// Link settings get layout names, and other parts add nothing.
void TSClass_DrawVarPicture::TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID,
                                                  std::vector<String>& List) const {
  (void)PropID;
  if (!PropStavix) return;
  if (PropStavix->Is<TSClass_PictureDataSource>()) {
    TabList_AddListItem(List, u"(" + GetMessage(1038) + u")", -1);
    TabList_AddListItem(List, GetMessage(5884) + u" [->UTQREP]", kVarPictureImageQuery);
    std::vector<TSQDataSourceEntry> sources;
    INFO_AddFrameQueryDataSources(sources);
    for (const TSQDataSourceEntry& source : sources) TabList_AddListItem(List, source.Text, kVarPictureImageQuery);
    if (const TSClass_StavixObject* object = GetLoadedFrameObject()) {
      std::vector<TStavixDrawClassItem> drawings;
      object->TABLES_AddStavixDrawClasses(drawings);
      for (const TStavixDrawClassItem& d : drawings) TabList_AddListItem(List, d.Caption, d.ImageIndex);
    }
  } else if (PropStavix->Is<TSClass_SLQLSetting>()) {
    PORTAL_AddLayoutQVCNames(*PropStavix, List);
  }
}

// Offers the parameters that fit the edited part: those of the picture source for the data source
// and the map extent, field names for map object links, link parameters for the rest. The result
// is true even when nothing was added.
bool TSClass_DrawVarPicture::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                                TSClass_StavixTree& Tree) const {
  (void)InfoHint;
  const TSClass_PictureDataSource* source = DataSource();
  const String query = source ? source->MacroDataSource() : String();
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  if (PropStavix && (PropStavix->Is<TSClass_PictureDataSource>() || PropStavix->Is<TSClass_EGIS_MapLayoutExtent>())) {
    // A named query supplies the parameters. Otherwise they come from the type of the bound
    // object, and without an object the tree stays empty.
    if (IsDataSourceQuery(query)) {
      AddDataSourceQueryParams(query, Tree);
    } else if (const TSClass_ObjectTypeDefinitions* defs = object ? object->ObjectTypeDefinitions() : nullptr) {
      defs->BuildObjectTypeParameters(Tree, nullptr, object->ObjectDescriptor(), {}, -1, -1,
                                      LBOpt(lbtvo_addallheadtables), String());
    }
    return true;
  }
  // The edited part can be the map object link itself or something inside one. Both lead to the
  // same link, which also makes the static_cast below valid.
  const TS_Stavix* link = PropStavix && PropStavix->Is<TSClass_EGIS_MapObjectLink>()
                              ? PropStavix
                              : (PropStavix ? PropStavix->GetParentClass(TSClass_EGIS_MapObjectLink::StaticClassInfo())
                                            : nullptr);
  if (link) {
    const TSClass_TableStructure* table = static_cast<const TSClass_EGIS_MapObjectLink*>(link)->SourceLayerTabStruct();
    if (table && table->FieldDefs()) table->FieldDefs()->AddFieldNamesToTree(Tree, nullptr, LBOpt(lbtvo_FieldNames), String());
    return true;
  }
  PORTAL_BuildLinkParameters(object, query, PropStavix, PropID, Tree);
  return true;
}

}  // namespace stavix
