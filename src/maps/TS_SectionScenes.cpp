/*
 * Builds and manages the drawing scenes of a borehole section: a list of scenes, each holding one
 * template object (log column, text, depth scale, chart, symbol, legend and so on) plus its size,
 * offset and placement. The kind of a scene is not stored separately but derived from the class of
 * its template, and icons, library loading, editor nodes and link checks all branch on that
 * derived kind. PrepareScene creates the template and its starting values, while the list hands
 * out scene ids and keeps the section's objects informed of them. Loading picks one of three
 * routes by stored version, the oldest needing a converter installed through SectionSceneServices.
 * The remaining classes are templates that are specific to sections.
 */
#include "maps/TS_SectionScenes.h"

#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_DrawSymbolLog.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_SampleSettings.h"
#include "boreholelogs/TS_WellSettings.h"
#include "charts/TS_DataSeq.h"
#include "charts/TS_SDChartParams.h"
#include "charts/TS_ValueAxis.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_TextFrame.h"
#include "maps/TS_SectionObjects.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportParams.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SectionScene, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionScenes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionSceneObjects, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionSymbol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionGroundLevel, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectTexts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectInfoOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionObjectInfo, TS_Stavix)

TSectionSceneServices& SectionSceneServices() {
  // One instance shared by the whole program and created on first use. It is returned by reference
  // so that a ConvertSectionScenes function can be installed in it; until that happens,
  // LoadStavixClassFromStream refuses lists older than version 0.16.
  static TSectionSceneServices services;
  return services;
}

void AddSectionSceneClasses() {
  static std::once_flag once;
  // call_once lets concurrent callers wait until registration has finished, and later calls do
  // nothing. If one of the calls throws, the flag stays unset and the next caller runs the whole
  // block again.
  std::call_once(once, [] {
    AddLogSettingsClasses();
    AddDepthScaleClasses();
    AddSymbolLogClasses();
    AddSampleSettingsClasses();
    AddWellSettingsClasses();
    AddGWaterClasses();
    AddTextClasses();
    AddValueAxisClasses();
    AddDataSeqClasses();
    AddReportParamsClass();
    AddSDChartParamsClasses();
    AddLegendItemClasses();
    AddGraphicSymbolClasses();
    AddLineClasses();
    AddPolyPointsClasses();
    AddFontClasses();
    AddSignOutLineClasses();
    AddSectionObjectClasses();
    // The nine classes implemented at the top of the file are registered after those of the
    // templates and parts they build on. A class added above with STAVIX_IMPLEMENT_CLASS has to be
    // added here as well.
    for (const TS_ClassInfo* cls :
         {&TSClass_SectionScene::StaticClassInfo(), &TSClass_SectionScenes::StaticClassInfo(),
          &TSClass_SectionSceneObjects::StaticClassInfo(), &TSClass_SectionSymbol::StaticClassInfo(),
          &TSClass_SectionGroundLevel::StaticClassInfo(), &TSClass_SectionObjectText::StaticClassInfo(),
          &TSClass_SectionObjectTexts::StaticClassInfo(), &TSClass_SectionObjectInfoOptions::StaticClassInfo(),
          &TSClass_SectionObjectInfo::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

namespace {

// The help of the scene editor, also on the parts of the templates that have
// editors of their own.
constexpr int32_t kSceneHelpId = 7406;

// Null entries are skipped, so callers can pass the results of child getters directly. A getter
// called on another child still needs that child checked first, because the list is evaluated
// before this loop runs.
void SetSceneHelp(std::initializer_list<TS_Stavix*> parts) {
  for (TS_Stavix* p : parts)
    if (p) p->SetHelpClassID(kSceneHelpId);
}

// Class ids of the section and of the column templates.
constexpr uint16_t kSectionClassId = 223;
constexpr uint16_t kDepthScaleClassId = 227;
constexpr uint16_t kSymbolLogClassId = 198;
constexpr uint16_t kSamplesClassId = 261;
constexpr uint16_t kWellClassId = 263;
constexpr uint16_t kGWaterClassId = 278;

// The stream identifier entry of the scene list and its old stream class id.
constexpr int kSectionScenesStreamEntry = 53;
constexpr int16_t kSectionScenesOldStreamClassId = 3101;
// A scene list is a few kilobytes; a larger stream is refused before it is read.
constexpr uint64_t kMaxSceneListBytes = 16u << 20;
// The child ident of the objects in a section.
constexpr uint8_t kSectionObjectsIdent = 1;

// The class of a scene type's template; nil for types without one.
const TS_ClassInfo* SceneTemplateClass(TSL_OType type) {
  // The counterpart of SceneObjectType, which maps a template back to its type. A new scene type
  // needs an entry in both; with one missing, either PrepareScene does nothing for it or the
  // finished scene reports SLOT_Null.
  switch (type) {
    case SLOT_EDinCol: return &TSClass_Log::StaticClassInfo();
    case SLOT_ESCText: return &TSClass_TextOut::StaticClassInfo();
    case SLOT_EMSkala: return &TSClass_DepthScale::StaticClassInfo();
    case SLOT_ESondi: return &TSClass_DataSeq::StaticClassInfo();
    case SLOT_ESonder: return &TSClass_SymbolLog::StaticClassInfo();
    case SLOT_EProben: return &TSClass_Samples::StaticClassInfo();
    case SLOT_EGrundW: return &TSClass_GWater::StaticClassInfo();
    case SLOT_EAusbau: return &TSClass_Well::StaticClassInfo();
    case SLOT_ELTable: return &TSClass_ReportParams::StaticClassInfo();
    case SLOT_ESSL: return &TSClass_SDChartParams::StaticClassInfo();
    case SLOT_Symbol: return &TSClass_SectionSymbol::StaticClassInfo();
    case SLOT_PolyLine: return &TSClass_SectionGroundLevel::StaticClassInfo();
    case SLOT_SectionObjectInfo: return &TSClass_SectionObjectInfo::StaticClassInfo();
    case SLOT_Legend: return &TSClass_GraphicLegend::StaticClassInfo();
    default: return nullptr;
  }
}

// The objects of the section that holds the scene list, or nil.
TSClass_SectionObjects* SectionObjectsOf(const TSClass_SectionScenes* list) {
  TS_Stavix* section = list ? list->ParentStavix : nullptr;
  // A list without a parent, or held by something other than a section, has no objects to inform.
  // Callers treat null as nothing to do, so scene ids still work in such a list.
  if (!section || !section->IsClassType(kSectionClassId)) return nullptr;
  return section->GetChild<TSClass_SectionObjects>(kSectionObjectsIdent);
}

// Takes the standard error of resource 1631 and appends a line naming the stored version, high
// part first. The lines are edited in a local vector, so they have to be written back with
// SetErrors before the throw.
[[noreturn]] void RefuseLegacySceneList(const TSTMVersion& v) {
  EStavixError e = EStavixError::CreateRes(1631);
  std::vector<String> lines = e.Errors();
  lines.push_back(GetMessageFmt(61660, {int(v.VHi), int(v.VLo)}));
  e.SetErrors(lines);
  throw e;
}

}  // namespace

// ----------------------------------------------------------------------------- scene

void TSClass_SectionScene::InitProperties() {
  // The numbers are the idents under which the values are stored and looked up again, for example
  // 1 for the id and 2 for the template. Changing one would detach the accessors and existing data
  // from their value.
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The template is stored with its class; a new scene has none.
  if (LoaderHasClass(2)) InitVariantStavixClass(2);
  InitProperty<TS_PropertyString>(3);
  // Defaults are set only where InitProperty returns true; otherwise the value already there is
  // left alone. The width stays at -1 unless PrepareScene gives the kind its own, as it does for
  // the chart (600) and the symbol (20).
  if (InitProperty<TS_PropertyInt16>(4)) SetUserWide(-1);
  InitProperty<TS_PropertyInt16>(5);
  InitProperty<TS_PropertyInt16>(6);
  if (InitProperty<TS_PropertyByte>(7)) SetVisible(true);
  InitProperty<TS_PropertyByte>(8);
  // The general height of 400 is replaced in PrepareScene for four kinds: 500 for the chart, 20
  // for the symbol, 50 for the object info and 300 for the legend.
  if (InitProperty<TS_PropertyInt16>(9)) SetUserHeight(400);
  if (InitProperty<TS_PropertyByte>(10)) SetSectionSceneYPosition(ssyp_bottom);
}

// These fields are set up apart from the numbered properties. The scene objects node is created
// for every scene, though EditorChildNodes shows it only when the scene's objects are chosen by
// the user.
void TSClass_SectionScene::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FrameInfoHandler = nullptr;
  DefaultUserWide = 400;
  sceneObjects_ = TS_Stavix::CreateRuntime<TSClass_SectionSceneObjects>(this);
}

// The scene's own runtime parts go before the inherited ones, in reverse order of their creation.
// FrameInfoHandler is merely cleared, not deleted, as the scene does not own it.
void TSClass_SectionScene::FreeRuntimeFields() {
  sceneObjects_.reset();
  FrameInfoHandler = nullptr;
  inherited::FreeRuntimeFields();
}

// Loads the sign and symbol libraries named by the template, so that they are in the registries
// before drawing. A scene that has no template yet passes through without effect.
void TSClass_SectionScene::SetDefaults() {
  inherited::SetDefaults();
  LoadSgnSymTabs();
}

int32_t TSClass_SectionScene::GetClassImageIndex() const {
  // The icon follows the template's class, so it changes as soon as PrepareScene or
  // SetSceneObjectClass puts in another template. Index 1 covers a scene with no template or an
  // unknown one.
  switch (SceneObjectType()) {
    case SLOT_EDinCol: return 23;
    case SLOT_ESCText: return 50;
    case SLOT_EMSkala: return 51;
    case SLOT_ESondi: return 57;
    case SLOT_ESonder: return 40;
    case SLOT_EProben: return 77;
    case SLOT_EGrundW: return 78;
    case SLOT_EAusbau: return 83;
    case SLOT_ELTable: return 71;
    case SLOT_ESSL: return 114;
    case SLOT_Symbol: return 19;
    case SLOT_PolyLine: return 421;
    case SLOT_SectionObjectInfo: return 407;
    case SLOT_Legend: return 186;
    default: return 1;
  }
}

String TSClass_SectionScene::GetClipboardName() const { return GetMessage(4314); }

// Null both for a scene without a parent, such as one from CreateNewScene, and for a parent that
// is not a scene list.
TSClass_SectionScenes* TSClass_SectionScene::SceneList() const {
  return ParentStavix ? ParentStavix->As<TSClass_SectionScenes>() : nullptr;
}

// Gives the scene its id once it sits in a list, then tells the section's objects about it so that
// they can refer to the new scene. BeforeUserDeleteCollectionItem is the counterpart that
// withdraws the id.
void TSClass_SectionScene::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  TSClass_SectionScenes* list = SceneList();
  if (!list) return;
  // The scene itself still has id 0, so the free id is one that no other
  // scene holds. A list that is full leaves the scene at 0.
  const int32_t id = list->GetFreeSceneID();
  if (id < 1) return;
  SetID(uint8_t(id));
  if (TSClass_SectionObjects* objects = SectionObjectsOf(list)) objects->AddSceneID(uint32_t(id));
}

// Replaces the template and returns the new one; a null class removes it. The move relies on the
// new template being the last item: with the id at index 0 and the template added at index 9, it
// ends up at index 1 and the other values shift back by one.
TS_Stavix* TSClass_SectionScene::SetSceneObjectClass(const TS_ClassInfo* cls) {
  if (!cls) {
    FreeObject(2);
    return nullptr;
  }
  TS_Stavix* o = ResetStavixClass(*cls, 2);
  // The template stands behind the id, where a stored scene has it, so that
  // a new scene writes the same bytes as one read back.
  if (TS_Object* id = GetObject(1)) MoveItem(Count() - 1, IndexOf(id) + 1);
  return o;
}

TSL_OType TSClass_SectionScene::SceneObjectType() const {
  // Derives the type from the template on each call, so the two cannot drift apart. A missing
  // template and an unrecognised class both give SLOT_Null, which the switches elsewhere handle in
  // their default branch.
  const TS_Stavix* o = SceneObject();
  if (!o) return SLOT_Null;
  if (o->Is<TSClass_Log>()) return SLOT_EDinCol;
  if (o->Is<TSClass_TextOut>()) return SLOT_ESCText;
  // The depth scale and the four kinds tested by class id further down can match without the
  // object being of the C++ class. That is why code using them checks the result of As for null,
  // while kinds tested with Is are cast directly.
  if (o->IsClassType(kDepthScaleClassId)) return SLOT_EMSkala;
  if (o->Is<TSClass_DataSeq>()) return SLOT_ESondi;
  if (o->IsClassType(kSymbolLogClassId)) return SLOT_ESonder;
  if (o->IsClassType(kSamplesClassId)) return SLOT_EProben;
  if (o->IsClassType(kGWaterClassId)) return SLOT_EGrundW;
  if (o->IsClassType(kWellClassId)) return SLOT_EAusbau;
  if (o->Is<TSClass_ReportParams>()) return SLOT_ELTable;
  if (o->Is<TSClass_SDChartParams>()) return SLOT_ESSL;
  if (o->Is<TSClass_SectionSymbol>()) return SLOT_Symbol;
  if (o->Is<TSClass_SectionGroundLevel>()) return SLOT_PolyLine;
  if (o->Is<TSClass_SectionObjectInfo>()) return SLOT_SectionObjectInfo;
  if (o->Is<TSClass_GraphicLegend>()) return SLOT_Legend;
  return SLOT_Null;
}

// Installs a fresh template for the type and sets the values that differ from the general
// defaults. A type without a template leaves the scene as it was, old template included. Values a
// kind does not mention are kept, so the method is meant for a new scene: a depth scale turned
// into a symbol would keep its X offset of -300.
void TSClass_SectionScene::PrepareScene(TSL_OType type) {
  const TS_ClassInfo* cls = SceneTemplateClass(type);
  if (!cls) return;
  TS_Stavix* o = SetSceneObjectClass(cls);
  switch (type) {
    case SLOT_EDinCol: {
      auto* log = o->As<TSClass_Log>();
      log->LogText()->LogTextOptions()->SetDrawDepth(false);
      log->LogText()->LogTextOptions()->SetDrawData(false);
      log->LogGraphic()->LogSpecialElements()->LogPlasticity()->SetDrawPlasticity(false);
      break;
    }
    case SLOT_ESCText: {
      auto* text = o->As<TSClass_TextOut>();
      text->TextParams()->SetText(u"$LONGNAME$");
      text->Font()->SetTextAlign(6);
      SetOffsetY(-50);
      break;
    }
    case SLOT_EMSkala: {
      // Matching is by class id elsewhere, so the cast is checked here too; the offset below is
      // set whether or not it succeeds.
      if (auto* scale = o->As<TSClass_DepthScale>()) {
        scale->Graphic()->SetDrawType(TDepthScaleDrawType::dsdt_rectangles);
        scale->Axis()->SetDirection(TDepthScaleDirection::dsc_absolute);
      }
      SetOffsetX(-300);
      break;
    }
    case SLOT_ESSL:
      SetUserWide(600);
      SetUserHeight(500);
      break;
    case SLOT_Symbol:
      o->As<TSClass_SectionSymbol>()->GraphicSymbol()->SymbolDefs()->SetIndex(69);
      SetUserWide(20);
      SetUserHeight(20);
      SetOffsetY(-10);
      break;
    case SLOT_PolyLine:
      // Ground line, object info and legend start on the right-hand setting, unlike the column
      // kinds, which leave the scene objects type untouched.
      SetSceneObjectsType(ssot_right);
      break;
    case SLOT_SectionObjectInfo:
      SetSceneObjectsType(ssot_right);
      SetUserHeight(50);
      break;
    case SLOT_Legend:
      SetSceneObjectsType(ssot_right);
      SetUserHeight(300);
      break;
    default:
      break;
  }
}

// Identifies the scene by its id and not by its name, so renaming it does not change the result.
// Id 7 gives "7", and a scene that has not received an id gives "0".
String TSClass_SectionScene::SceneElementNameIdent() const { return FromUtf8(std::to_string(int(ID()))); }

// Tells whether the scene needs a link to an object. Report table and chart always do; a data
// sequence does only when its series include a measurement series, and one without series does
// not.
bool TSClass_SectionScene::RequiresObjectLink() const {
  switch (SceneObjectType()) {
    case SLOT_ESondi: {
      const auto* seq = SceneObject()->As<TSClass_DataSeq>();
      return seq->Serien() && seq->Serien()->HasMeasurementSerie();
    }
    case SLOT_ELTable:
    case SLOT_ESSL:
      return true;
    default:
      return false;
  }
}

// Const because the scene itself is not changed: the libraries go into the shared registries.
// Symbol and object info load theirs here, step by step through children that may be null, and
// skip the load when no library is named or no registry exists. The other kinds with libraries
// delegate to their template.
void TSClass_SectionScene::LoadSgnSymTabs() const {
  TS_Stavix* o = SceneObject();
  if (!o) return;
  switch (SceneObjectType()) {
    case SLOT_EDinCol: o->As<TSClass_Log>()->LoadSgnSymTabs(); break;
    case SLOT_ESondi: o->As<TSClass_DataSeq>()->LoadSgnSymTabs(String()); break;
    case SLOT_ELTable: o->As<TSClass_ReportParams>()->LoadSgnSymTabs(String()); break;
    case SLOT_ESSL: o->As<TSClass_SDChartParams>()->LoadSgnSymTabs(String()); break;
    case SLOT_Symbol: {
      const TSClass_GraphicSymbol* symbol = o->As<TSClass_SectionSymbol>()->GraphicSymbol();
      const TSClass_SingleSymbol* defs = symbol ? symbol->SymbolDefs() : nullptr;
      if (defs && !defs->SymbTab().empty())
        if (TSGN_SymReg* registry = SymbolRegistry()) registry->LoadSymbolLib(defs->SymbTab(), true);
      break;
    }
    case SLOT_SectionObjectInfo: {
      const TSClass_SignOutLine* frame = o->As<TSClass_SectionObjectInfo>()->FrameStyle();
      const TSClass_GraphicSign* sign = frame ? frame->Sign() : nullptr;
      const TSClass_MergedSign* defs = sign ? sign->SignDefs() : nullptr;
      if (defs && !defs->SignTab().empty())
        if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(defs->SignTab(), true);
      break;
    }
    case SLOT_EProben:
      if (const auto* samples = o->As<TSClass_Samples>()) samples->LoadSgnSymTabs();
      break;
    case SLOT_EAusbau:
      if (const auto* well = o->As<TSClass_Well>()) well->LoadSgnSymTabs();
      break;
    default:
      // The depth scale, the symbol log and the groundwater column load no
      // libraries here.
      break;
  }
}

// Passes the handler on only if it is a graphic element; a handler of another class is reported as
// null, even though the field is set.
TS_Stavix* TSClass_SectionScene::GetFrameInfoHandler() const {
  return FrameInfoHandler && FrameInfoHandler->Is<TSClass_GraphicElementar>() ? FrameInfoHandler : nullptr;
}

String TSClass_SectionScene::GetFrameClassName() const {
  // Only these two kinds name an editor frame of their own here. An empty string means the scene
  // has no special frame.
  switch (SceneObjectType()) {
    case SLOT_SectionObjectInfo: return u"TSFrame_SectionSceneObjectInfo";
    case SLOT_Legend: return u"TSFrame_SectionSceneLegend";
    default: return String();
  }
}

void TSClass_SectionScene::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

// Collects the template's parts to be shown beneath the scene in the tree, in display order.
// Without a template the type is SLOT_Null, so the null pointer is not used in any case of the
// switch.
std::vector<TS_Stavix*> TSClass_SectionScene::EditorChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  TS_Stavix* o = SceneObject();
  switch (SceneObjectType()) {
    case SLOT_EDinCol: {
      const auto* log = o->As<TSClass_Log>();
      nodes = {log->LogDataSource(), log->LogGraphic(), log->LogText()};
      break;
    }
    case SLOT_ESCText: {
      const auto* text = o->As<TSClass_TextOut>();
      nodes = {text->TextParams(), text->Font(), text->TextFrame()};
      break;
    }
    case SLOT_ESondi: {
      const auto* seq = o->As<TSClass_DataSeq>();
      nodes = {seq->DrawSeries(), seq->GetChild(3), seq->TiefenAchse(), seq->Layout()};
      break;
    }
    case SLOT_EMSkala:
      if (const auto* scale = o->As<TSClass_DepthScale>()) nodes = {scale->Axis(), scale->Text(), scale->Graphic()};
      break;
    case SLOT_ESonder:
      if (const auto* symbols = o->As<TSClass_SymbolLog>()) nodes = {symbols->SymbolLogDataSource(), symbols->LineType()};
      break;
    case SLOT_ELTable: nodes = {o->As<TSClass_ReportParams>()->GetReport()}; break;
    case SLOT_ESSL: nodes = o->As<TSClass_SDChartParams>()->EditorChildNodes(); break;
    case SLOT_Symbol: {
      const TSClass_GraphicSymbol* symbol = o->As<TSClass_SectionSymbol>()->GraphicSymbol();
      nodes = {symbol->SymbolDefs(), symbol->SignOutLine()};
      break;
    }
    case SLOT_PolyLine: {
      const auto* ground = o->As<TSClass_SectionGroundLevel>();
      nodes = {ground->LineStyle(), ground->PolyCurve()};
      break;
    }
    case SLOT_SectionObjectInfo: {
      const auto* ruler = o->As<TSClass_SectionObjectInfo>();
      nodes = {ruler->SectionObjectInfoOptions(), ruler->ObjectsFont(), ruler->FrameStyle()};
      break;
    }
    case SLOT_Legend: {
      const auto* legend = o->As<TSClass_GraphicLegend>();
      nodes = {legend->LegendOptions(), legend->LegendItemStructure(), legend->SignOutline()};
      break;
    }
    case SLOT_EProben:
      if (const auto* samples = o->As<TSClass_Samples>())
        nodes = {samples->SampleSourceOptions(), samples->SampleDrawType(), samples->SampleText()};
      break;
    case SLOT_EGrundW:
      if (const auto* water = o->As<TSClass_GWater>())
        nodes = {water->GWaterDataSource(), water->TextOptions(), water->GraphicOptions()};
      break;
    case SLOT_EAusbau:
      if (const auto* well = o->As<TSClass_Well>())
        nodes = {well->WellHorScale(), well->WellSourceOptions(), well->WellGraphicOptions(), well->WellText(),
                 well->Piezometers()};
      break;
    default:
      break;
  }
  // Optional parts may be missing, and a null node must not reach the tree, so the cases above can
  // list getters without testing each result.
  std::erase(nodes, nullptr);
  // The node for choosing objects by hand is useful only when the scene uses a user selection. It
  // is added last, behind the parts of the template, and also appears for a scene without one.
  if (SceneObjectsType() == ssot_user) nodes.push_back(SectionSceneObjects());
  return nodes;
}

bool TSClass_SectionScene::CanPasteFromClipboard(const TS_Stavix& clipClass) const {
  const TS_Stavix* o = SceneObject();
  // Compares the class info objects by address, so the classes must be identical; a related or
  // derived class does not count. A depth scale, for example, can be pasted onto a depth scale
  // scene but not onto a text scene.
  return o && &o->ClassInfo() == &clipClass.ClassInfo();
}

void TSClass_SectionScene::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (!clipClass) return;
  // Pasting a class goes into the template, so the scene's own id, name, size and offsets are not
  // touched. All other insert options are left to the base class. Content of another class is
  // ignored without an error.
  if (insertOption != tclpo_PasteClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  if (CanPasteFromClipboard(*clipClass)) SceneObject()->AssignClass(clipClass);
}

// ----------------------------------------------------------------------------- scene list

void TSClass_SectionScenes::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionScene>();
}

void TSClass_SectionScenes::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The base class fills the options first, since the assignments below are meant to replace its
  // values. A minimum of 0 lets the user empty the list, which CheckDefaultScenes then treats as a
  // new one.
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_addnewclassinstance,
                                   TCollectionFrameOption::tcfb_SpecialButtonSet};
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Duplicate,
                                   TCollectionFrameButton::tcfbtn_Delete, TCollectionFrameButton::tcfbtn_Up,
                                   TCollectionFrameButton::tcfbtn_Down};
  options.CollectionClass = &TSClass_SectionScene::StaticClassInfo();
  options.PropsMsg = 225;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

String TSClass_SectionScenes::GetUserClassName() const { return GetMessage(3652); }

// Has to run while the item still exists, because its id is read here. Without this step the
// section's objects would keep the id, and GetFreeSceneID could give it to a new scene that then
// inherits the old references.
bool TSClass_SectionScenes::BeforeUserDeleteCollectionItem(TS_Stavix* item) {
  if (auto* scene = item ? item->As<TSClass_SectionScene>() : nullptr)
    if (TSClass_SectionObjects* objects = SectionObjectsOf(this)) objects->DeleteSceneID(scene->ID());
  return true;
}

// Uses the same stream entry as LoadStavixClassFromStream checks the header against, so the two
// must stay in step.
TSTMIdf TSClass_SectionScenes::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kSectionScenesOldStreamClassId;
  return StreamIdentifier(kSectionScenesStreamEntry);
}

// Chooses the reader by stored version. Version 0.17 and later, and everything with a high part
// above 0, takes the current route; 0.16 uses the same reader with 8-bit texts; 0.15 and older
// goes to the installed converter. Order matters, since 1.16 must be caught by the first test and
// not be read as 0.16.
void TSClass_SectionScenes::LoadStavixClassFromStream(TStream& s) {
  // The stored version decides the text mode, not a mode set before.
  (void)TakePendingTextMode();
  if (s.Remaining() > kMaxSceneListBytes) throw EStavixError::CreateRes(1631);
  // Taken before the header is read, because the converter gets this position and may need to
  // start again from the header.
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, StreamIdentifier(kSectionScenesStreamEntry));
  if (v.VHi > 0 || v.VLo > 16) {
    TS_StavixLoaded::ReadFromStreamScoped(s, 3, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    return;
  }
  if (v.VLo == 16) {
    // Version 16 stored its texts as 8-bit strings of the system code page.
    TextModeScope textMode(0);
    TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                          [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
    return;
  }
  const auto& convert = SectionSceneServices().ConvertSectionScenes;
  // RefuseLegacySceneList does not return, so the converter is certain to be set from here on.
  if (!convert) RefuseLegacySceneList(v);
  try {
    // The version is recorded before the conversion, so it is available while the old data is
    // read. The legacy state is global to the load and is reset on both ways out; if it survived
    // an exception, the next load would start with it.
    SetLastReadVersion(kSectionScenesStreamEntry, v.VHi, v.VLo);
    convert(s, start, *this);
  } catch (...) {
    ResetLegacyLoadState();
    throw;
  }
  ResetLegacyLoadState();
}

// Returns null for an index outside the list and for an entry that is not a scene, which is why
// the loops over the list test each result.
TSClass_SectionScene* TSClass_SectionScenes::Scene(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SectionScene>() : nullptr;
}

// The scene joins the list before it is named and prepared, so the add hook sees it without a
// template. Callers adjust offsets on the returned scene, since PrepareScene would overwrite
// values set earlier.
TSClass_SectionScene* TSClass_SectionScenes::AddScene(const String& name, TSL_OType type) {
  auto* scene = static_cast<TSClass_SectionScene*>(AddClassToCollection(TSClass_SectionScene::StaticClassInfo()));
  scene->SetSceneName(name);
  scene->PrepareScene(type);
  if (TS_Stavix* o = scene->SceneObject()) o->SortID = 1;
  return scene;
}

void TSClass_SectionScenes::CheckDefaultScenes() {
  // An existing list is left alone, even if it lacks some of the standard scenes, so user changes
  // survive repeated calls.
  if (Count() > 0) return;
  AddScene(GetMessage(1064), SLOT_EDinCol);
  AddScene(GetMessage(1360), SLOT_ESCText)->SetOffsetY(-50);
  // The depth scales left and right take the section's elevation range.
  const auto sectionHeight = [](TSClass_SectionScene* scene, TDepthScaleTickOrientation orientation) {
    auto* scale = scene->SceneObject() ? scene->SceneObject()->As<TSClass_DepthScale>() : nullptr;
    if (!scale) return;
    scale->Text()->SetTickOrientation(orientation);
    scale->Axis()->SetCrossSectionHeight(true);
    scale->Axis()->SetUserRange(true);
  };
  TSClass_SectionScene* left = AddScene(GetMessage(1214) + u" " + GetMessage(1017), SLOT_EMSkala);
  // Replaces the -300 that PrepareScene gives each depth scale. The left scale ends at -400 and
  // the right one at 200.
  left->SetOffsetX(-400);
  sectionHeight(left, TDepthScaleTickOrientation::dsto_left);
  left->SetSceneObjectsType(ssot_left);
  TSClass_SectionScene* right = AddScene(GetMessage(1214) + u" " + GetMessage(1019), SLOT_EMSkala);
  right->SetOffsetX(200);
  right->SetSceneObjectsType(ssot_right);
  sectionHeight(right, TDepthScaleTickOrientation::dsto_right);
}

void TSClass_SectionScenes::CheckDefaultScenesView3D() {
  // Unlike CheckDefaultScenes, this discards whatever the list holds. It creates only the log
  // column and the text, without depth scales; the text's Y offset of -50 comes from PrepareScene.
  FreeAll();
  AddScene(GetMessage(1064), SLOT_EDinCol);
  AddScene(GetMessage(1360), SLOT_ESCText);
}

// Returns the first match in list order. Scenes that never received an id share 0, so a search for
// 0 gives the first of those.
TSClass_SectionScene* TSClass_SectionScenes::FindSceneByID(int32_t id) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionScene* s = Scene(i); s && s->ID() == id) return s;
  return nullptr;
}

// Finds the lowest unused id: with 1, 2 and 4 taken the result is 3, so ids of deleted scenes come
// back into use. Ids outside the range are ignored, which keeps the array index valid, and
// duplicates count once. A full list gives -1.
int32_t TSClass_SectionScenes::GetFreeSceneID() const {
  bool used[kMaxSectionSceneID + 1] = {};
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SectionScene* s = Scene(i); s && s->ID() >= 1 && s->ID() <= kMaxSectionSceneID)
      used[s->ID()] = true;
  for (int32_t id = 1; id <= kMaxSectionSceneID; ++id)
    if (!used[id]) return id;
  return -1;
}

// One scene that needs a link is enough for the whole list; the search stops at the first.
bool TSClass_SectionScenes::RequiresObjectLink() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SectionScene* s = Scene(i); s && s->RequiresObjectLink()) return true;
  return false;
}

// Drops the handlers of all scenes, so none keeps a pointer to an object that is about to go away.
// The handlers themselves are not freed.
void TSClass_SectionScenes::ResetFrameInfoHandler() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_SectionScene* s = Scene(i)) s->FrameInfoHandler = nullptr;
}

// Pairs the message id of a scene's name with its type, in the order in which new scenes are
// offered. Each type here needs a class in SceneTemplateClass, or the offered scene would have no
// template.
const std::vector<TSectionSceneKind>& TSClass_SectionScenes::NewSceneKinds() {
  static const std::vector<TSectionSceneKind> kinds = {
      {1064, SLOT_EDinCol}, {1155, SLOT_ESCText}, {1214, SLOT_EMSkala}, {1066, SLOT_ESondi},
      {1507, SLOT_ESonder}, {1069, SLOT_EProben}, {1231, SLOT_EGrundW}, {1065, SLOT_EAusbau},
      {3033, SLOT_ELTable}, {1513, SLOT_ESSL},    {1061, SLOT_Symbol},  {4692, SLOT_PolyLine},
      {8837, SLOT_SectionObjectInfo},            {1335, SLOT_Legend}};
  return kinds;
}

// Appends one prepared scene for each kind without clearing the vector first. The smart pointers
// in it own the scenes, so those the caller does not take over are released with it.
String TSClass_SectionScenes::ListViewUI_SelectNewClass(std::vector<StavixPtr<TSClass_SectionScene>>& newItems) const {
  for (const TSectionSceneKind& kind : NewSceneKinds()) newItems.push_back(CreateNewScene(kind));
  return GetMessage(1084);
}

// The scene belongs to no list, so it has no id yet; AfterAddCollectionItem assigns one when it is
// added. In contrast to AddScene, the template's SortID is not set here.
StavixPtr<TSClass_SectionScene> TSClass_SectionScenes::CreateNewScene(const TSectionSceneKind& kind) {
  auto scene = TS_Stavix::Create<TSClass_SectionScene>();
  scene->SetSceneName(GetMessage(kind.NameMsg));
  scene->PrepareScene(kind.Type);
  return scene;
}

// ----------------------------------------------------------------------------- templates

String TSClass_SectionSceneObjects::GetUserClassName() const { return GetMessage(3513); }

void TSClass_SectionSymbol::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicSymbol>(1);
}

// The symbol and its parts have editors of their own, so each is pointed to the scene help. The
// outer null check is needed because two of the entries are read through the symbol.
void TSClass_SectionSymbol::InitHelpClassID() {
  inherited::InitHelpClassID();
  if (TSClass_GraphicSymbol* symbol = GraphicSymbol())
    SetSceneHelp({symbol, symbol->SymbolDefs(), symbol->SignOutLine()});
}

String TSClass_SectionSymbol::GetUserClassName() const { return GetMessage(1061); }
TSClass_GraphicSymbol* TSClass_SectionSymbol::GraphicSymbol() const { return GetChild<TSClass_GraphicSymbol>(1); }

void TSClass_SectionGroundLevel::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // Idents 2 and 3 must match those in LineStyle and PolyCurve below; GetChild finds the parts by
  // these numbers.
  InitStavixClass<TSClass_Line>(2);
  InitStavixClass<TSClass_PolyCurve>(3);
}

void TSClass_SectionGroundLevel::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetSceneHelp({LineStyle(), PolyCurve()});
}

String TSClass_SectionGroundLevel::GetUserClassName() const { return GetMessage(4692); }
TSClass_Line* TSClass_SectionGroundLevel::LineStyle() const { return GetChild<TSClass_Line>(2); }
TSClass_PolyCurve* TSClass_SectionGroundLevel::PolyCurve() const { return GetChild<TSClass_PolyCurve>(3); }

void TSClass_SectionObjectText::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_SectionObjectTexts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionObjectText>();
}

void TSClass_SectionObjectTexts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SectionObjectText::StaticClassInfo();
}

TSClass_SectionObjectText* TSClass_SectionObjectTexts::Text(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SectionObjectText>() : nullptr;
}

// The cast relies on the collection creating exactly the class that was passed in. Entries are not
// compared with existing ones, so a second text for the same object position is simply another
// entry.
TSClass_SectionObjectText* TSClass_SectionObjectTexts::AddText(int32_t objectPosition, const String& text) {
  auto* t = static_cast<TSClass_SectionObjectText*>(AddClassToCollection(TSClass_SectionObjectText::StaticClassInfo()));
  t->SetObjectPosition(objectPosition);
  t->SetObjectText(text);
  return t;
}

// Sets up the text and line settings of the object info, with defaults only for values that
// InitProperty reports as new. The caption is taken from the messages at that moment and stored as
// text, for example "Name:" for a message "Name", so it does not follow a later change of
// language.
void TSClass_SectionObjectInfoOptions::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetTextCaption(GetMessage(8838) + u":");
  // The line starts 200 before and ends 200 beyond its reference points, hence the opposite signs
  // of the two offsets.
  if (InitProperty<TS_PropertyInt16>(2)) SetTextLineStartOffsetX(-200);
  if (InitProperty<TS_PropertyInt16>(3)) SetTextLineEndOffsetX(200);
  if (InitProperty<TS_PropertyString>(4)) SetTextMacro(u"$%Distance@.2$");
  InitProperty<TS_PropertyByte>(5);
  if (InitProperty<TS_PropertyByte>(6)) SetTextPositionType(spoitp_BetweenObjects);
}

String TSClass_SectionObjectInfoOptions::GetUserClassName() const { return GetMessage(3463); }

void TSClass_SectionObjectInfo::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SectionObjectTexts>(1);
  InitStavixClass<TSClass_SectionObjectInfoOptions>(2);
  InitStavixClass<TSClass_Font>(3);
  InitStavixClass<TSClass_SignOutLine>(4);
}

// Covers the nested parts too, down to the sign and colours of the frame. Each level is checked
// before its children are read, since the list passed to SetSceneHelp is evaluated first.
void TSClass_SectionObjectInfo::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetSceneHelp({SectionObjectInfoOptions(), ObjectsFont(), FrameStyle()});
  if (TSClass_SignOutLine* frame = FrameStyle()) {
    SetSceneHelp({frame->OutLine()});
    if (TSClass_GraphicSign* sign = frame->Sign()) SetSceneHelp({sign, sign->SignDefs(), sign->Colors()});
  }
}

String TSClass_SectionObjectInfo::GetUserClassName() const { return GetMessage(8837); }
TSClass_SectionObjectTexts* TSClass_SectionObjectInfo::SectionObjectTexts() const {
  return GetChild<TSClass_SectionObjectTexts>(1);
}
TSClass_SectionObjectInfoOptions* TSClass_SectionObjectInfo::SectionObjectInfoOptions() const {
  return GetChild<TSClass_SectionObjectInfoOptions>(2);
}
TSClass_Font* TSClass_SectionObjectInfo::ObjectsFont() const { return GetChild<TSClass_Font>(3); }
TSClass_SignOutLine* TSClass_SectionObjectInfo::FrameStyle() const { return GetChild<TSClass_SignOutLine>(4); }

}  // namespace stavix
