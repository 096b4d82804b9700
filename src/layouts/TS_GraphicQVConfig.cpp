/*
 * Links a document to the controls its quick view offers and keeps the document's thumbnail. A
 * stored list of class ids names the offered controls; from it the document builds runtime control
 * objects and keeps those for which an element, the layers, the site plan or the document itself
 * acts as handler. Creating comes first, then preparing, which fills the controls from their
 * handlers; request lines may then overwrite their values, and a last pass hands the values back
 * to the handlers. The tree of controls uses the same handler search for its check marks. Pointers
 * to controls and selector views are borrowed and end when their owner rebuilds its list.
 */
#include "layouts/TS_GraphicQVConfig.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <span>
#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxPng.h"
#include "graphics/PictureDecode.h"
#include "graphics/SL_TC.h"
#include "graphics/StavixImageFormat.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/World.h"
#include "objects/TS_StavixObject.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSitePlans.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_QuickViewControls.h"
#include "layouts/TS_SObjectFrame.h"
#include "layouts/TS_VOZEGeothermic.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_Selector.h"
#include "service/RequestNotes.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicQVClass, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVConfigs, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicQVClasses, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicQVConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVConfigTreeNode, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Layout, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Scales, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Texts, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_DataSeq, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Reports, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_TimeLines, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_XYChart, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_SchoellerChart, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Selections, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVC_Siteplan, TSClass_QVConfigTreeNode)
STAVIX_IMPLEMENT_CLASS(TSClass_QVConfigTree, TSClass_QVConfigTreeNode)

namespace {

// Class identifiers of the controls the document treats itself.
constexpr uint16_t kQVCCoordinates = 1080;
constexpr uint16_t kQVCLayers = 1054;
constexpr uint16_t kQVCSelectionSelElement = 500;
constexpr uint16_t kQVCSiteplanScale = 1076;
// The picture class of the stored thumbnail and the properties of its data
// source (child 1): 1 picture type, 2 image format, 4 picture data.
constexpr uint16_t kPictureClassId = 147;
constexpr uint8_t kPictureTypeMCM = 4;
constexpr uint8_t kPictureDataIdent = 4;
// The page-size action of QView_DoPropChange.
constexpr int32_t kQVPageSizeAction = 263;
// The thumbnail box (pixels) and the PNG level it is stored with.
constexpr int32_t kThumbLeft = 5, kThumbTop = 5, kThumbRight = 230, kThumbBottom = 195;
constexpr int32_t kThumbMargin = 5;
constexpr int kThumbPngLevel = 3;
constexpr uint32_t kThumbPixelsPerMetre = 3780;  // 96 dpi
// Upper bound of the view cache in SelectorView; reaching it empties the whole cache instead of
// dropping single views.
constexpr size_t kMaxSelectorViews = 256;

// True for the class with this id and for classes derived from it. An id that is not registered
// gives false, so the special branches built on this test are skipped in a program without that
// class.
bool IsControlOf(const TS_Stavix* Config, uint16_t ClassId) {
  const TS_ClassInfo* cls = GetStavixClass(ClassId);
  return Config && cls && Config->InheritsFrom(*cls);
}

// Offered ids are plain numbers and can name a class of another kind or one that cannot be
// constructed. Both are refused here before QView_CreateClasses tries to make an object of them.
bool IsControlClass(const TS_ClassInfo* cls) {
  return cls && cls->Construct && cls->InheritsFrom(TSClass_QVC_Elementar::StaticClassInfo());
}

// The top-level elements in order, each group followed by its members.
template <class F>
bool ForEachHandlerCandidate(const TSClass_Graphic& G, F&& Visit) {
  // Visit decides how far the walk goes: true ends it and becomes the result, false moves on. A
  // visitor that answers false throughout therefore sees each candidate, which the collecting and
  // changing callers use.
  const TSClass_GraphicObjects* objects = G.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    if (Visit(*e)) return true;
    // Just one level is opened: a group that is itself a member of a group is visited, but its own
    // members are not.
    if (const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e))
      for (int j = 0; j < members->Count(); ++j)
        if (TSClass_GraphicElementar* m = members->Element(j); m && Visit(*m)) return true;
  }
  return false;
}

// The cast gives null both for a missing child 9 and for one that does not implement the site plan
// interface, so callers need a single null check.
ILayoutSitePlan* MasterSitePlan(const TSClass_Graphic& G) { return dynamic_cast<ILayoutSitePlan*>(G.GetChild(9)); }

// Kind 0 stands for an element without a basic part; callers compare the result with the slot
// kinds they want.
uint16_t ElementKind(const TSClass_GraphicElementar& e) {
  const TSClass_GraphicBasic* b = e.Basic();
  return b ? b->Ident() : 0;
}

// The parts of a request line: split at "~" when it holds one, else at "+";
// trimmed, empty parts dropped.
std::vector<String> RequestLineParts(const String& Line) {
  // One separator holds for the whole line. "1076~1=500+20" is split at "~" into "1076" and
  // "1=500+20", so a value may contain "+" as long as the line uses "~".
  const char16_t sep = Line.find(u'~') != String::npos ? u'~' : u'+';
  std::vector<String> parts;
  size_t start = 0;
  // The bound includes Line.size() so that the text after the last separator is taken as well. For
  // "a+" the last round finds an empty part, drops it and sets start past the end; an empty line
  // gives an empty list in the same way.
  while (start <= Line.size()) {
    size_t end = Line.find(sep, start);
    if (end == String::npos) end = Line.size();
    String part = Ext_Str::Trim(StringView(Line).substr(start, end - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

}  // namespace

void ReportQuickViewSettingLeftOut(const String& Line) {
  const std::vector<String> parts = RequestLineParts(Line);
  // With fewer than two parts there is no control name followed by a value, so the message quotes
  // just the line. Otherwise the name was read but no control took it, and the message quotes that
  // name too.
  ReportRequestNote(TStavixErrorCategorie::EC_WebService_URL_Error,
                    parts.size() < 2 ? GetMessageFmt(61975, {Line}) : GetMessageFmt(61976, {Line, parts[0]}));
}

void AddGraphicQVConfigClasses() {
  // The flag makes repeated calls harmless to the registry: the classes are added once, even when
  // several threads start at the same time.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_GraphicQVClass::StaticClassInfo(), &TSClass_QVConfigs::StaticClassInfo(),
          &TSClass_GraphicQVClasses::StaticClassInfo(), &TSClass_GraphicQVConfig::StaticClassInfo(),
          &TSClass_QVC_Layout::StaticClassInfo(), &TSClass_QVC_Scales::StaticClassInfo(),
          &TSClass_QVC_Texts::StaticClassInfo(), &TSClass_QVC_DataSeq::StaticClassInfo(),
          &TSClass_QVC_Reports::StaticClassInfo(), &TSClass_QVC_TimeLines::StaticClassInfo(),
          &TSClass_QVC_XYChart::StaticClassInfo(), &TSClass_QVC_SchoellerChart::StaticClassInfo(),
          &TSClass_QVC_Selections::StaticClassInfo(), &TSClass_QVC_Siteplan::StaticClassInfo(),
          &TSClass_QVConfigTree::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- offered class

void TSClass_GraphicQVClass::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
}

// The name is looked up from the class id at each call, so the entry itself stores no text. The
// lookup also delivers an image index, which is dropped here and used by GetClassImageIndex.
String TSClass_GraphicQVClass::GetUserClassName() const {
  String name;
  int32_t image = -1;
  GetRegisteredClassInfo(QVClassID(), name, image);
  return name;
}

int32_t TSClass_GraphicQVClass::GetClassImageIndex() const {
  String name;
  int32_t image = -1;
  GetRegisteredClassInfo(QVClassID(), name, image);
  return image;
}

// ----------------------------------------------------------------------------- controls

void TSClass_QVConfigs::InitProperties() {
  inherited::InitProperties();
  // The collection accepts the general base class because the controls have many different
  // classes; Config does the narrowing when an item is read.
  LoadClassCollection<TS_Stavix>();
}

// Null stands for an index without an object as well as for an object that is no control, so loops
// over Count() have to test each result.
TSClass_QVC_Elementar* TSClass_QVConfigs::Config(int Index) const {
  TS_Stavix* o = ObjectAt(Index);
  return o ? o->As<TSClass_QVC_Elementar>() : nullptr;
}

// Case is ignored, and of several controls with the same portal name the first in collection order
// wins.
TSClass_QVC_Elementar* TSClass_QVConfigs::FindConfigByPortalName(const String& PortalName) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_QVC_Elementar* c = Config(i); c && SameText(c->GetPortalName(), PortalName)) return c;
  return nullptr;
}

TSClass_QVC_Elementar* TSClass_QVConfigs::FindConfigByClassID(uint16_t ClassID) const {
  const TS_ClassInfo* cls = GetStavixClass(ClassID);
  if (!cls) return nullptr;
  // The class must be exactly the registered one; a control of a derived class is not found.
  // IsControlOf is wider and accepts derived classes.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_QVC_Elementar* c = Config(i); c && &c->ClassInfo() == cls) return c;
  return nullptr;
}

// The new object belongs to the collection and the caller gets a borrowed pointer. FreeAll or
// FreeCollectionItem ends it.
TSClass_QVC_Elementar* TSClass_QVConfigs::AddConfig(const TS_ClassInfo& Cls) {
  TS_Stavix* o = AddClassToCollection(Cls);
  TSClass_QVC_Elementar* c = o ? o->As<TSClass_QVC_Elementar>() : nullptr;
  // The class of the object can be checked only once it exists. One that turns out to be no
  // control is taken out again, so a null result leaves the collection without a stray item.
  if (o && !c) FreeCollectionItem(o);
  return c;
}

// ----------------------------------------------------------------------------- offered classes

namespace {

// A selector as the element texts read it: its parameter in the user's
// form, translated by its dictionary on request.
class TQVSelectorView final : public IGraphicQVSelector {
 public:
  // The view keeps a reference and owns nothing, so it may be used only while the selector lives.
  explicit TQVSelectorView(TSClass_Selector& ASelector) : FSelector(ASelector) {}
  bool HasParameter() const override { return FSelector.HasParam(); }
  String GetParamFrameText() const override { return FSelector.GetParamFrameText(); }
  String SelectorDictionary() const override { return FSelector.SelectorDictionary(); }
  String ExpressionMacro() const override { return FSelector.ExpressionMacro(); }
  // Mode 0 gives the plain text of the codes, mode 2 their SEP form; a
  // dictionary the registration cannot load leaves the text as it is. The
  // result is cut at the limit.
  String TranslateContent(const String& Text, int32_t Limit, uint8_t Mode) const override {
    TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
    TSClass_Dictionary* dictionary =
        registration ? UsableDictionary(registration, FSelector.SelectorDictionary()) : nullptr;
    if (!dictionary) return Text;
    const TWB_WhatText what = Mode == 2 ? TWB_WhatText::SEP : TWB_WhatText::Klartext;
    String result = dictionary->TRANSLATE_Content(Text, what, 0);
    // A negative limit means no cut, while 0 leaves an empty text. The length counts UTF-16 units
    // of the translated text, not of the codes that went in.
    if (Limit >= 0 && result.size() > size_t(Limit)) result.resize(size_t(Limit));
    return result;
  }
  TSClass_Selector* Selector() const override { return &FSelector; }

 private:
  TSClass_Selector& FSelector;
};

}  // namespace

TSClass_GraphicQVClasses::~TSClass_GraphicQVClasses() = default;

// The list cannot judge handlers itself. It climbs its parents to the nearest document and asks
// that one; a list outside a document has no handlers.
TS_Stavix* TSClass_GraphicQVClasses::QView_GetQVClassHandler(TSClass_QVC_Elementar* Config) {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (auto* graphic = p->As<TSClass_Graphic>()) return graphic->QView_GetQVClassHandler(Config);
  return nullptr;
}

// Repeated calls for one selector return the same view. It stays owned by the cache, and a call
// for a new selector can empty the cache at 256 views, which ends each view handed out before.
// Callers should not store the pointer.
IGraphicQVSelector* TSClass_GraphicQVClasses::SelectorView(TSClass_Selector* Selector) {
  if (!Selector) return nullptr;
  // The search compares addresses and does not read the selector behind a view, which may no
  // longer exist.
  for (const auto& view : FSelectorViews)
    if (view->Selector() == Selector) return view.get();
  // Views of selectors that are gone are dropped now and then; a view is
  // only used right after it is asked for.
  if (FSelectorViews.size() >= kMaxSelectorViews) FSelectorViews.clear();
  FSelectorViews.push_back(std::make_unique<TQVSelectorView>(*Selector));
  return FSelectorViews.back().get();
}

void TSClass_GraphicQVClasses::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_GraphicQVClass>();
}

void TSClass_GraphicQVClasses::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The controls live in a runtime field next to the collection: the collection holds the offered
  // class ids, FQVConfigs the objects that QView_CreateClasses makes from them.
  FQVConfigs = TS_Stavix::CreateRuntime<TSClass_QVConfigs>(this);
}

void TSClass_GraphicQVClasses::FreeRuntimeFields() {
  // Own fields go before the inherited ones, the reverse of InitRuntimeFields.
  FSelectorViews.clear();
  FQVConfigs.reset();
  inherited::FreeRuntimeFields();
}

// The tree shows the live controls as children, not the entries of this collection. An offered
// class for which the document found no handler therefore does not appear.
void TSClass_GraphicQVClasses::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (const TSClass_QVConfigs* configs = QVConfigs())
    for (int i = 0; i < configs->Count(); ++i)
      if (TS_Stavix* config = configs->ObjectAt(i)) TreeViewUI_AddChildClass(config);
}

void TSClass_GraphicQVClasses::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_GraphicQVClass::StaticClassInfo();
}

TSClass_GraphicQVClass* TSClass_GraphicQVClasses::QVClass(int Index) const {
  TS_Stavix* o = ObjectAt(Index);
  return o ? o->As<TSClass_GraphicQVClass>() : nullptr;
}

// Compares the raw number, so an entry is found even if its class is not registered in this
// program.
TSClass_GraphicQVClass* TSClass_GraphicQVClasses::FindQVClassID(uint16_t ClassID) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicQVClass* c = QVClass(i); c && c->QVClassID() == ClassID) return c;
  return nullptr;
}

TSClass_GraphicQVClass* TSClass_GraphicQVClasses::FindQVClass(const String& StavixClassName) const {
  const TS_ClassInfo* cls = ClassRegistry().FindClassByName(StavixClassName);
  // Without this return an unknown name would match the first entry whose own id is not registered
  // either, since both lookups give null and would compare equal.
  if (!cls) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (TSClass_GraphicQVClass* c = QVClass(i); c && GetStavixClass(c->QVClassID()) == cls) return c;
  return nullptr;
}

// Adding an id that is already offered returns the existing entry, so each id added this way is
// held once.
TSClass_GraphicQVClass* TSClass_GraphicQVClasses::AddQVClassID(uint16_t ClassID) {
  if (TSClass_GraphicQVClass* c = FindQVClassID(ClassID)) return c;
  auto* c = static_cast<TSClass_GraphicQVClass*>(AddClassToCollection(TSClass_GraphicQVClass::StaticClassInfo()));
  c->SetQVClassID(ClassID);
  return c;
}

bool TSClass_GraphicQVClasses::RemoveQVClassID(uint16_t ClassID) {
  bool removed = false;
  // The search starts afresh after each removal because freeing an item shifts the others. It goes
  // on until no entry is left, which also clears ids that occur twice.
  while (TSClass_GraphicQVClass* c = FindQVClassID(ClassID)) {
    FreeCollectionItem(c);
    removed = true;
  }
  return removed;
}

// The controls must exist before this runs, because lines are matched against the runtime list
// from QView_CreateClasses. The line "1076~1=500" becomes the parts "1076" and "1=500", finds the
// control of class 1076 and gives it the single value "500".
void TSClass_GraphicQVClasses::SetPortalParams(const std::vector<String>& AList) {
  TSClass_QVConfigs* configs = QVConfigs();
  for (const String& line : AList) {
    const std::vector<String> parts = RequestLineParts(line);
    // A line that no control takes changes nothing; the log names it.
    if (parts.size() < 2) {
      ReportQuickViewSettingLeftOut(line);
      continue;
    }
    TSClass_QVC_Elementar* config = nullptr;
    int64_t id = 0;
    // A name that reads as a number is taken as a class id and is not tried as a portal name
    // afterwards. The range test comes before the cast: 66616 would otherwise wrap to 1080 and
    // address another control.
    if (configs && TryStrToInt64(parts[0], id))
      config = id >= 0 && id <= 0xFFFF ? configs->FindConfigByClassID(uint16_t(id)) : nullptr;
    else if (configs)
      config = configs->FindConfigByPortalName(parts[0]);
    if (!config) {
      ReportQuickViewSettingLeftOut(line);
      continue;
    }
    // Values are passed by position, and the text before "=" is dropped. Empty parts were removed
    // earlier, so "X~~5=2" delivers "2" as the first value; a part such as "=" keeps its place
    // with an empty value.
    std::vector<String> values;
    values.reserve(parts.size() - 1);
    for (size_t i = 1; i < parts.size(); ++i) {
      // The first "=" divides the part, so "a=b=c" delivers "b=c".
      const size_t eq = parts[i].find(u'=');
      values.push_back(eq == String::npos ? String() : parts[i].substr(eq + 1));
    }
    // This sets the values in the control. QView_AllParamsToGraphic is the step that passes them
    // on to the document's elements.
    config->AssignPortalParams(values);
  }
}

void TSClass_GraphicQVClasses::AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars) {
  TSClass_QVConfigs* configs = QVConfigs();
  for (int i = 0; configs && i < configs->Count(); ++i)
    if (TSClass_QVC_Elementar* c = configs->Config(i)) c->AddCalculatedLocTypeVars(CalculatedLocTypeVars);
}

// ----------------------------------------------------------------------------- configuration

void TSClass_GraphicQVConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicQVClasses>(1);
  // The picture class belongs to the picture elements' area; a program
  // without it keeps the stored thumbnail as it is.
  const TS_ClassInfo* picture = GetStavixClass(kPictureClassId);
  InitStavixClass(picture ? *picture : TS_Stavix::StaticClassInfo(), 2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_GraphicQVConfig::GetUserClassName() const { return GetMessage(3512); }

// Reads the comment text as lines of the form name=value. With "Color=red", a line break and
// "Size=5", the name "size" gives "5". The first match wins, blanks around the name count, and a
// missing name cannot be told from an empty value.
String TSClass_GraphicQVConfig::GetCommentParam(const String& ParamName) const {
  const String text = Comments();
  size_t start = 0;
  while (start < text.size()) {
    // Each of the two line-end characters ends a line. A CR LF pair thus yields an additional
    // empty line, which has no "=" and is passed over.
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == String::npos) end = text.size();
    const StringView line = StringView(text).substr(start, end - start);
    const size_t eq = line.find(u'=');
    if (eq != StringView::npos && SameText(line.substr(0, eq), ParamName)) return String(line.substr(eq + 1));
    start = end + 1;
  }
  return String();
}

namespace {

// The data source of the stored thumbnail; nullptr where pictures are kept as stored.
TS_Stavix* ThumbDataSource(const TSClass_GraphicQVConfig& c) {
  // The picture object wraps its data: the thumbnail is child 2 of the configuration, and its own
  // child 1 carries type, format and bytes. The stored-thumbnail methods all pass through here, so
  // without the picture class reading finds nothing and writing has no effect.
  TS_Stavix* thumb = c.Thumb();
  const TS_ClassInfo* picture = GetStavixClass(kPictureClassId);
  if (!thumb || !picture || !thumb->InheritsFrom(*picture) || thumb->ClassInfo().Construct == nullptr) return nullptr;
  TS_Stavix* source = thumb->GetChild(1);
  return source && source->GetProperty(kPictureDataIdent) ? source : nullptr;
}

}  // namespace

// Both marks must agree: the picture type set by SetStoredThumbPNG and a stream that holds bytes.
bool TSClass_GraphicQVConfig::HasStoredThumb() const {
  const TS_Stavix* source = ThumbDataSource(*this);
  if (!source || source->GetPVByte(1) != kPictureTypeMCM) return false;
  const TStavixStream* data = source->GetStreamProperty(kPictureDataIdent);
  return data && data->Size() > 0;
}

Bytes TSClass_GraphicQVConfig::StoredThumbPNG() const {
  if (!HasStoredThumb()) return {};
  // No null checks are needed, since HasStoredThumb has just found both the source and its stream.
  const TStavixStream* data = ThumbDataSource(*this)->GetStreamProperty(kPictureDataIdent);
  return Bytes(data->Data().begin(), data->Data().end());
}

// Replaces the stored bytes, then marks type and format to match them. Empty input is written too,
// but HasStoredThumb then reports no thumbnail because the stream has no bytes.
void TSClass_GraphicQVConfig::SetStoredThumbPNG(const Bytes& Png) {
  TS_Stavix* source = ThumbDataSource(*this);
  if (!source) return;
  auto data = std::make_unique<TStavixStream>();
  data->Data().assign(Png.begin(), Png.end());
  source->SetStreamProperty(kPictureDataIdent, std::move(data));
  source->SetPVByte(1, kPictureTypeMCM);
  source->SetPVByte(2, uint8_t(TStavixImageFormat::sifmt_png));
}

void TSClass_GraphicQVConfig::ClearStoredThumb() {
  TS_Stavix* source = ThumbDataSource(*this);
  if (!source) return;
  // An empty stream replaces the old one and the type goes to 0, so both conditions of
  // HasStoredThumb fail afterwards.
  source->SetStreamProperty(kPictureDataIdent, std::make_unique<TStavixStream>());
  source->SetPVByte(1, 0);
  source->SetPVByte(2, uint8_t(TStavixImageFormat::sifmt_unknown));
}

// ----------------------------------------------------------------------------- tree of controls

void TSClass_QVConfigTreeNode::InitProperties() {
  inherited::InitProperties();
  for (const TChildEntry& child : NodeChildren()) {
    // A child whose class is not registered or cannot be constructed is left out without an error.
    // The tables can so name controls that a given program does not contain.
    const TS_ClassInfo* cls = GetStavixClass(child.ClassID);
    if (cls && cls->Construct) InitStavixClass(*cls, child.Ident, child.SortNumber);
  }
}

String TSClass_QVConfigTreeNode::GetUserClassName() const {
  // Message number 0 means that the node has no name of its own.
  const uint16_t msg = NodeNameMessage();
  return msg ? GetMessage(msg) : String();
}

// Writes the four overrides of a tree node. Each braced triple is slot, class id, sort number: the
// slot identifies the child within its node, the sort number alone sets its place on screen. A
// help id of 0 leaves the help id unset.
#define STAVIX_QV_TREE_NODE_IMPL(Cls, Msg, Image, Help, ...)                                       \
  void Cls::InitHelpClassID() {                                                                    \
    if ((Help) > 0) SetHelpClassID(Help);                                                          \
  }                                                                                                \
  std::vector<TSClass_QVConfigTreeNode::TChildEntry> Cls::NodeChildren() const { return {__VA_ARGS__}; } \
  uint16_t Cls::NodeNameMessage() const { return Msg; }                                            \
  int32_t Cls::NodeImageIndex() const { return Image; }

// Slot and display order may differ: in the time-line node {4, 476, 2} puts class 476 into slot 4
// but shows it second.
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_Layout, 3032, 59, 8774, {1, 1054, 1})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_Scales, 3862, 5, 3651, {1, 447, 1}, {2, 467, 2}, {3, 913, 3})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_Texts, 3463, 50, 3662, {1, 499, 1}, {2, 491, 2})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_DataSeq, 1066, 57, 3673, {1, 492, 1})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_Reports, 2699, 71, 3684, {1, 450, 1}, {2, 1070, 2})
// The time-line assistant sorts last while the special function that offers
// it is on; with sort number 0 the tree does not show it.
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_TimeLines, 6209, 134, 3692, {1, 448, 1}, {4, 476, 2}, {8, 1253, 3},
                         {2, 482, 4}, {6, 1251, 5}, {3, 489, 6}, {7, 1252, 7},
                         {5, 680, QVTimeLineAssistantEnabled() ? 8 : 0})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_XYChart, 7548, 123, 4325, {1, 479, 1}, {2, 594, 2}, {5, 1059, 3},
                         {3, 480, 4}, {4, 595, 5}, {6, 1060, 6})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_SchoellerChart, 5610, 355, 4325, {1, 595, 1}, {2, 1060, 2})
STAVIX_QV_TREE_NODE_IMPL(TSClass_QVC_Selections, 7550, 121, 4275, {1, 500, 1})

#undef STAVIX_QV_TREE_NODE_IMPL

std::vector<TSClass_QVConfigTreeNode::TChildEntry> TSClass_QVC_Siteplan::NodeChildren() const {
  // The coordinates entry is created for each site-plan node. Whether it is shown depends on the
  // document and is settled in TreeViewUI_ChildNodes.
  return {{1, 1076, 1}, {2, kQVCCoordinates, 2}};
}

// Gives the children in display order. Sort number 0 hides a child although the object exists;
// children with equal numbers keep their collection order.
std::vector<TS_Stavix*> TSClass_QVConfigTreeNode::TreeViewUI_ChildNodes() const {
  std::vector<TS_Stavix*> list;
  for (int i = 0; i < Count(); ++i)
    if (TS_Stavix* c = ObjectAt(i); c && c->SortID != 0) list.push_back(c);
  std::stable_sort(list.begin(), list.end(), [](TS_Stavix* a, TS_Stavix* b) { return a->SortID < b->SortID; });
  return list;
}

// The list comes from a virtual call, so the narrower list of the site-plan node is used here too.
void TSClass_QVConfigTreeNode::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewUI_ChildNodes()); }

// Climbs from the node itself to the root of the tree, which alone knows the document. The result
// is null for a node outside such a tree and for a tree without a document.
TSClass_Graphic* TSClass_QVConfigTreeNode::TreeGraphic() const {
  for (const TS_Stavix* p = this; p; p = p->ParentStavix)
    if (const auto* tree = dynamic_cast<const TSClass_QVConfigTree*>(p)) return tree->Graphic;
  return nullptr;
}

std::vector<TS_Stavix*> TSClass_QVC_Siteplan::TreeViewUI_ChildNodes() const {
  std::vector<TS_Stavix*> list = inherited::TreeViewUI_ChildNodes();
  const TSClass_Graphic* graphic = TreeGraphic();
  // The coordinates control is usable only with the document's geothermic special function, the
  // same condition under which the document acts as its handler. Without a document the node is
  // dropped as well.
  if (!graphic || !graphic->AdHocSpecialFunctionVOZEGeothermic())
    std::erase_if(list, [](const TS_Stavix* c) { return c->StavixClassRegGUID() == kQVCCoordinates; });
  return list;
}

// A missing configuration counts as switched off. The time-line node asks when its children are
// created, as the answer becomes the sort number given to the assistant at that moment.
bool QVTimeLineAssistantEnabled() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSpecialFunctions* functions = config ? config->GetConfigSpecialFunctions() : nullptr;
  return functions && functions->NetworkOrvel;
}

// The order of display is the third number again: slot 10 with class 1056 comes first, slot 9 with
// class 1075 last.
std::vector<TSClass_QVConfigTreeNode::TChildEntry> TSClass_QVConfigTree::NodeChildren() const {
  return {{10, 1056, 1}, {1, 466, 2}, {2, 490, 3}, {3, 493, 4}, {4, 469, 5},
          {5, 468, 6},   {7, 541, 7}, {8, 902, 8}, {6, 501, 9}, {9, 1075, 10}};
}

namespace {

// Walks the tree below Node and sets each check mark from two questions: is the class offered, and
// does the document have a handler for it? The node's own control object serves as the sample for
// the handler search.
void SetCheckStates(TS_Stavix& Node, TSClass_Graphic* G, const TSClass_GraphicQVClasses* Offered) {
  for (int i = 0; i < Node.Count(); ++i) {
    TS_Stavix* child = Node.ObjectAt(i);
    if (!child) continue;
    // A state of -1 marks a node without a check mark. It is left alone, but its children are
    // still visited.
    if (child->StateIndex != -1) {
      const bool offered = Offered && Offered->FindQVClassID(child->StavixClassRegGUID());
      auto* config = child->As<TSClass_QVC_Elementar>();
      const bool handled = G && config && G->QView_GetQVClassHandler(config);
      // The four states are 1 offered and handled, 3 offered without a handler, 2 handled but not
      // offered, 4 neither. A class that is offered while no element handles it thus gets 3.
      child->StateIndex = offered ? (handled ? 1 : 3) : (handled ? 2 : 4);
      child->TreeViewUI_SetStateIndex(child->StateIndex);
    }
    SetCheckStates(*child, G, Offered);
  }
}

}  // namespace

// Without a document nothing is offered or handled, so each node that has a check mark goes to
// state 4.
void TSClass_QVConfigTree::SetCheckState() {
  const TSClass_GraphicQVConfig* qv = Graphic ? Graphic->QVConfig() : nullptr;
  SetCheckStates(*this, Graphic, qv ? qv->GraphicQVClasses() : nullptr);
}

void TSClass_QVConfigTree::TreeViewUI_ToggleNodeState(TS_Stavix* NodeClass, int32_t Idx) {
  TSClass_GraphicQVConfig* qv = Graphic ? Graphic->QVConfig() : nullptr;
  TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  if (!NodeClass || !classes) return;
  const uint16_t id = NodeClass->StavixClassRegGUID();
  // State 1 puts the class on the offered list, 2 and 4 take it off, and other values change
  // nothing. The step alters just the list; marks and runtime controls follow when SetCheckState
  // and QView_CreateClasses run.
  if (Idx == 1)
    classes->AddQVClassID(id);
  else if (Idx == 2 || Idx == 4)
    classes->RemoveQVClassID(id);
}

// ----------------------------------------------------------------------------- the document's quick view

TSClass_GraphicQVConfig* TSClass_Graphic::QVConfig() const { return GetChild<TSClass_GraphicQVConfig>(10); }

namespace {

// Null when a link of the chain is missing; the loops built on it then do nothing.
TSClass_QVConfigs* DocumentConfigs(const TSClass_Graphic& G) {
  const TSClass_GraphicQVConfig* qv = G.QVConfig();
  const TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  return classes ? classes->QVConfigs() : nullptr;
}

}  // namespace

// Finds who serves a control, in fixed order: the document for coordinates, the layers for the
// layer control, then the first element that accepts it, last the site plan. If the condition of a
// special case fails, the search goes on with the elements instead of ending.
TS_Stavix* TSClass_Graphic::QView_GetQVClassHandler(TSClass_QVC_Elementar* Config) {
  if (!Config) return nullptr;
  if (IsControlOf(Config, kQVCCoordinates) && AdHocSpecialFunctionVOZEGeothermic()) return this;
  if (IsControlOf(Config, kQVCLayers)) {
    const TSClass_Layers* layers = GraphicLayerList();
    if (layers && layers->HasQVCLayers()) return GraphicLayers();
  }
  TS_Stavix* handler = nullptr;
  ForEachHandlerCandidate(*this, [&](TSClass_GraphicElementar& e) {
    handler = e.QView_IAmQVClassHandler(Config);
    // Returning true at the first hit ends the walk; otherwise a later element could overwrite
    // handler with null.
    return handler != nullptr;
  });
  if (handler) return handler;
  ILayoutSitePlan* master = MasterSitePlan(*this);
  return master ? master->LayoutSitePlanQVHandler(Config) : nullptr;
}

void TSClass_Graphic::QView_CreateClasses() {
  TSClass_GraphicQVConfig* qv = QVConfig();
  TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  TSClass_QVConfigs* configs = classes ? classes->QVConfigs() : nullptr;
  if (!configs) return;
  // The old controls are destroyed together with the values set in them, and pointers to them end
  // here. Request values must therefore be assigned after this method, not before.
  configs->FreeAll();
  for (int i = 0; i < classes->Count(); ++i) {
    const TSClass_GraphicQVClass* offered = classes->QVClass(i);
    const TS_ClassInfo* cls = offered ? GetStavixClass(offered->QVClassID()) : nullptr;
    if (!IsControlClass(cls)) continue;
    // The handler search needs a control object, not a class, so the control is added first and
    // removed again if nobody handles it. The list then contains only controls that have a
    // handler.
    TSClass_QVC_Elementar* config = configs->AddConfig(*cls);
    if (config && !QView_GetQVClassHandler(config)) configs->FreeCollectionItem(config);
  }
}

// Fills a control with the document's present values before it is shown. The coordinates part does
// not return, so elements and site plan are asked for that control as well.
void TSClass_Graphic::QView_PrepareClass(TSClass_QVC_Elementar* Config) {
  if (!Config) return;
  if (IsControlOf(Config, kQVCCoordinates) && AdHocSpecialFunctionVOZEGeothermic()) {
    const auto* ext = GetChild<TSClass_GraphicExtConfig>(11);
    if (const TSClass_StringList* params = ext ? ext->GraphicExtParameters() : nullptr) {
      // A temporary object that serves to read the search point out of the parameter list; it is
      // gone at the end of the block.
      auto geothermic = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
      try {
        geothermic->InitParameters(*params);
      } catch (const std::exception&) {
        // the distance classes are not needed for the search point
      }
      Config->SetPVReal(1, geothermic->SearchX());
      Config->SetPVReal(2, geothermic->SearchY());
    }
  }
  // Being a handler is not enough to end the walk: the element must also report that it filled the
  // control. If it declines, the next handler gets its turn, and the site plan is asked when no
  // element has done it.
  const bool prepared = ForEachHandlerCandidate(*this, [&](TSClass_GraphicElementar& e) {
    return e.QView_IAmQVClassHandler(Config) && e.QView_PrepareConfigClass(Config);
  });
  if (prepared) return;
  if (ILayoutSitePlan* master = MasterSitePlan(*this); master && master->LayoutSitePlanQVHandler(Config))
    master->LayoutSitePlanQVPrepare(Config);
}

void TSClass_Graphic::QView_PrepareClasses() {
  TSClass_QVConfigs* configs = DocumentConfigs(*this);
  for (int i = 0; configs && i < configs->Count(); ++i) QView_PrepareClass(configs->Config(i));
}

void TSClass_Graphic::QView_RefreshClasses() {
  // Creating has to come first, since preparing works through the list that it builds.
  QView_CreateClasses();
  QView_PrepareClasses();
}

namespace {

// The member takes the selector's new parameter. A parameter its selector
// cannot take (no number for a number parameter, an expression the condition
// parser refuses) fails the request as a request error.
bool SelectorParamChange(TSClass_GraphicElementar& Member, const TSClass_QVC_Elementar& Config,
                         const String& SelectorName, const String& Param) {
  // A conversion error and a program error of another category both end in the throw below, which
  // names the parameter and the control. An error already marked as a request error passes
  // unchanged and keeps its own message.
  try {
    return Member.QView_SelectorParamChange(SelectorName, Param);
  } catch (const EConvertError&) {
  } catch (const EStavixError& e) {
    if (e.ErrorCategorie() == TStavixErrorCategorie::EC_WebService_URL_Error) throw;
  }
  throw EStavixError::CreateResFmt(61144, TStavixErrorCategorie::EC_WebService_URL_Error,
                                   {Param, Config.GetUserClassName()});
}

}  // namespace

// Carries a changed control into the document. Controls with a branch of their own are finished
// there and return; the rest go to each element that handles them.
void TSClass_Graphic::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  // The destructor sets the pages on each way out of the method, the early returns and exceptions
  // included.
  struct TPages {
    TSClass_Graphic& G;
    ~TPages() { G.SetGRLPagesC(); }
  } pages{*this};
  // Stands before the null check because the page-size action needs no control. Clearing
  // IsChangedGraph after SetNewPage leaves the document marked as unchanged.
  if (TheAction == kQVPageSizeAction) {
    TakeCalculationEpoch();
    SetNewPage();
    IsChangedGraph = false;
    return;
  }
  if (!Config) return;
  if (IsControlOf(Config, kQVCSelectionSelElement)) {
    TakeCalculationEpoch();
    const String selectorName = Config->GetPVString(1);
    const String param = Config->GetPVString(2);
    const TSClass_GraphicObjects* objects = GraphicObjects();
    for (int i = 0; objects && i < objects->Count(); ++i) {
      TSClass_GraphicElementar* frame = objects->Element(i);
      const uint16_t kind = frame ? ElementKind(*frame) : 0;
      // A missing element has kind 0 and leaves the loop here, so frame is not null below.
      if (kind != SLOT_SObjectFrame && kind != SLOT_MObjectFrame) continue;
      const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(frame);
      for (int j = 0; members && j < members->Count(); ++j) {
        TSClass_GraphicElementar* m = members->Element(j);
        // The walk does not stop at the first hit: several members, also in different frames, can
        // use a selector of this name and all have to take the parameter. Members that report no
        // change are not calculated again.
        if (!m || !SelectorParamChange(*m, *Config, selectorName, param)) continue;
        // The member's own pictures are calculated before the elements that depend on it are
        // refreshed, so these meet the new state.
        m->CreateElementPicturesCalcDrawDC();
        m->Link_RefreshDependingElements();
      }
    }
    return;
  }
  if (IsControlOf(Config, kQVCCoordinates)) {
    TakeCalculationEpoch();
    auto* ext = GetChild<TSClass_GraphicExtConfig>(11);
    // Writes the point into the parameter list from which QView_PrepareClass reads it, so a later
    // refresh of the controls shows the new position.
    if (TSClass_StringList* params = ext ? ext->GraphicExtParameters() : nullptr) {
      params->SetValue(u"SearchX", FloatToStrGeneral(Config->GetPVReal(1)));
      params->SetValue(u"SearchY", FloatToStrGeneral(Config->GetPVReal(2)));
    }
    const TSClass_GraphicObjects* objects = GraphicObjects();
    for (int i = 0; objects && i < objects->Count(); ++i)
      if (auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects->Element(i))) {
        // Just the first top-level object frame is refreshed, then the loop ends.
        frame->RefreshData(false);
        break;
      }
    return;
  }
  if (IsControlOf(Config, kQVCSiteplanScale)) {
    TakeCalculationEpoch();
    if (ILayoutSitePlan* master = MasterSitePlan(*this)) master->LayoutSitePlanQVDoPropChange(Config, TheAction);
    return;
  }
  // Unlike the search for one handler, this visits them all: the visitor returns false even after
  // a change, so two elements that share a control both follow it.
  ForEachHandlerCandidate(*this, [&](TSClass_GraphicElementar& e) {
    if (!e.QView_IAmQVClassHandler(Config)) return false;
    // what any other element changes may change what a group calculates
    if (!dynamic_cast<TSClass_GraphicGroup*>(&e)) TakeCalculationEpoch();
    e.QView_DoPropChange(Config, TheAction);
    return false;
  });
}

// Hands the control values to the document one by one in list order, with action 0. A null entry
// is accepted, because QView_DoPropChange then merely sets the pages.
void TSClass_Graphic::QView_AllParamsToGraphic() {
  TSClass_QVConfigs* configs = DocumentConfigs(*this);
  for (int i = 0; configs && i < configs->Count(); ++i) QView_DoPropChange(configs->Config(i), 0);
}

// Lists the elements of the wanted kinds that handle the control, sorted by name without regard to
// case. Elements of equal name keep document order, and the pointers stay owned by the document.
void TSClass_Graphic::QView_GetQVClassHandlerNames(TSClass_QVC_Elementar* Config,
                                                   const std::set<uint16_t>& ElementTypes,
                                                   std::vector<std::pair<String, TSClass_GraphicElementar*>>& List) {
  List.clear();
  ForEachHandlerCandidate(*this, [&](TSClass_GraphicElementar& e) {
    if (ElementTypes.count(ElementKind(e)) && e.QView_IAmQVClassHandler(Config))
      List.emplace_back(e.GetUserClassName(), &e);
    return false;
  });
  std::stable_sort(List.begin(), List.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
}

namespace {

// The selectors the members of the top-level object frames offer, sorted by
// name; of equal names (case ignored) the first found is kept.
TQVSelectorList DocumentSelectors(const TSClass_Graphic& G) {
  TQVSelectorList list;
  const TSClass_GraphicObjects* objects = G.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* frame = objects->Element(i);
    const uint16_t kind = frame ? ElementKind(*frame) : 0;
    if (kind != SLOT_SObjectFrame && kind != SLOT_MObjectFrame) continue;
    const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(frame);
    for (int j = 0; members && j < members->Count(); ++j) {
      TSClass_GraphicElementar* m = members->Element(j);
      TQVSelectorList selectors;
      if (!m || !m->QView_HasQVSelectors(&selectors)) continue;
      // If one member offers "Date" and a later one "DATE", the second is dropped, so a choice by
      // name leads to the selector of the first.
      for (const auto& s : selectors)
        if (std::none_of(list.begin(), list.end(), [&](const auto& n) { return SameText(n.first, s.first); }))
          list.push_back(s);
    }
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  return list;
}

}  // namespace

void TSClass_Graphic::QView_GetQVSelectorNames(TSClass_QVC_Elementar* Config, std::vector<String>& List) {
  auto* selection = Config ? Config->As<TSClass_QVC_SelectionSelElement>() : nullptr;
  // Cleared before the search: if the chosen name is no longer offered, the control is left with
  // null and not with a pointer from an earlier call.
  if (selection) selection->SelectorInstance = nullptr;
  List.clear();
  for (const auto& s : DocumentSelectors(*this)) {
    List.push_back(s.first);
    if (selection && SameText(s.first, selection->SelectorName())) selection->SelectorInstance = s.second;
  }
}

// Asks the stored list of offered classes, not the runtime controls, so the answer does not depend
// on QView_CreateClasses having run.
bool TSClass_Graphic::GraphHasSelectionSelectors() const {
  const TSClass_GraphicQVConfig* qv = QVConfig();
  const TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  return classes && classes->FindQVClass(u"TSClass_QVC_SelectionSelElement");
}

IGraphicQVSelector* TSClass_Graphic::GraphFindSelector(const String& SelectorName) {
  // Besides gating the search, this proves that the configuration and its class list exist; the
  // loop below uses both without further checks.
  if (!GraphHasSelectionSelectors()) return nullptr;
  for (const auto& s : DocumentSelectors(*this))
    if (SameText(s.first, SelectorName)) return QVConfig()->GraphicQVClasses()->SelectorView(s.second);
  return nullptr;
}

// Readies the document for the quick view. The bitmap in memory is dropped before one is asked
// for, because QView_ThumbNeeded would return an existing one; a stored thumbnail is then
// preferred to drawing. From the last step on, Q4_RightInfoOK ignores selection and groups.
void TSClass_Graphic::QView_PrepareGraphic() {
  Q4_ResetAllSelection();
  QView_RefreshClasses();
  QView_ClearThumb();
  QView_ThumbNeeded();
  SetIsQuickLayout(true);
}

// ----------------------------------------------------------------------------- thumbnail

void TSClass_Graphic::QView_CreateThumb() {
  ThumbBitmap.reset();
  // The box of 225 by 190 pixels is narrowed to the shape of the page. If the fit gives 5, 5, 230,
  // 164, then w is 225 and h 159, and with the margin on both sides the bitmap measures 235 by
  // 169.
  int32_t left = kThumbLeft, top = kThumbTop, right = kThumbRight, bottom = kThumbBottom;
  GetFittedGraphicRect(left, top, right, bottom);
  // At least one pixel, so that a very narrow page cannot give a bitmap without area.
  const int32_t w = std::max(1, right - left);
  const int32_t h = std::max(1, bottom - top);
  gfx::CairoRasterDC dc(w + 2 * kThumbMargin, h + 2 * kThumbMargin);
  // Page and pixel area are both passed in the order left, bottom, right, top. The page's bottom
  // edge is paired with row h + 5 and its top with row 5, which keeps the margin free around the
  // page.
  const TRect page = GetFullPageRect();
  const TWO_System world(0, page.Bottom, page.Right, 0, kThumbMargin, h + kThumbMargin, w + kThumbMargin,
                         kThumbMargin, true, FitType::Center);
  world.DrawWorldPage(dc);
  TSL_DrawOptions options;
  SL_TC::InitDrawOptions(ActLayer(), options);
  // Drawing is limited to the page, so elements reaching beyond it do not run into the margin.
  options.ClipRect = page;
  DrawAll(&dc, nullptr, world, options);
  ThumbBitmap = std::make_unique<gfx::TBitmap>(dc.ToBitmap());
}

// Takes the bitmap in memory if there is one, else the stored picture, else draws. The pointer
// belongs to the document and ends when the thumbnail is cleared or made again.
const gfx::TBitmap* TSClass_Graphic::QView_ThumbNeeded() {
  if (!ThumbBitmap && QView_HasStoredThumbNeeded()) {
    const Bytes png = QVConfig()->StoredThumbPNG();
    try {
      gfx::TRasterPicture picture = gfx::DecodePicture(std::span<const uint8_t>(png.data(), png.size()));
      ThumbBitmap = std::make_unique<gfx::TBitmap>(std::move(picture.Bitmap));
    } catch (const gfx::EPictureDecode&) {
      // a damaged stored thumbnail is made anew
    }
  }
  // Also reached when decoding failed, as ThumbBitmap is then still null. The bitmap drawn here
  // stays in memory; QView_MakeStoredThumb is what writes one to the configuration.
  if (!ThumbBitmap) QView_CreateThumb();
  return ThumbBitmap.get();
}

// Drops the stored picture too, so the next request has to draw the document.
void TSClass_Graphic::QView_ClearThumbFull() {
  QView_ClearThumb();
  if (TSClass_GraphicQVConfig* qv = QVConfig()) qv->ClearStoredThumb();
}

bool TSClass_Graphic::QView_HasStoredThumbNeeded() const {
  const TSClass_GraphicQVConfig* qv = QVConfig();
  return qv && qv->HasStoredThumb();
}

void TSClass_Graphic::QView_MakeStoredThumb() {
  // Draws anew even if a bitmap exists, so the stored picture shows the document as it is now.
  QView_CreateThumb();
  TSClass_GraphicQVConfig* qv = QVConfig();
  if (!qv || !ThumbBitmap) return;
  gfx::TPixelRows rows;
  rows.Data = reinterpret_cast<const uint8_t*>(ThumbBitmap->Pixels.data());
  // The rows lie one after another without padding, four bytes per pixel: a width of 235 gives a
  // stride of 940 bytes.
  rows.Stride = size_t(ThumbBitmap->Width) * sizeof(uint32_t);
  rows.Width = ThumbBitmap->Width;
  rows.Height = ThumbBitmap->Height;
  qv->SetStoredThumbPNG(gfx::EncodeOpaquePNG(rows, kThumbPngLevel, kThumbPixelsPerMetre));
}

// ----------------------------------------------------------------------------- other operations

bool TSClass_Graphic::Q4_RightInfoOK(const TWO_System& World, TPoint AMousePos, TSL_RightInfo& ARightInfo) {
  const TPoint p{int32_t(std::lround(World.ConXW(AMousePos.X))), int32_t(std::lround(World.ConYW(AMousePos.Y)))};
  // The catch distance is what ConToW makes of 4, without its sign and not below 3. A result of
  // 1.2 is raised to 3, while -12.4 becomes 12.
  const int32_t selWide = std::max<int32_t>(3, int32_t(std::lround(std::fabs(World.ConToW(4)))));
  // The answer is reset before the search, so a miss does not leave values of an earlier call in
  // it.
  ARightInfo.RightIParam = -1;
  ARightInfo.RightDParam.clear();
  TSClass_GraphicLayers* layers = GraphicLayers();
  const bool allLayers = layers && layers->UseAllLayers();
  if (layers) layers->SetUseAllLayers(true);
  // The search runs with all layers switched on. The destructor puts the previous setting back on
  // each return and also if an element throws.
  struct TRestore {
    TSClass_GraphicLayers* L;
    bool V;
    ~TRestore() {
      if (L) L->SetUseAllLayers(V);
    }
  } restore{layers, allLayers};
  // Outside the quick layout an object that is already selected wins over whatever lies under the
  // mouse. Next comes the element at the point, and groups are tried last, again not in the quick
  // layout.
  TSClass_GraphicElementar* found = IsQuickLayout() ? nullptr : Q4_GetSingleSelectedObject();
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!found && objects) found = objects->GetSelectableElementByMouse(p, selWide, false);
  if (!found && objects && !IsQuickLayout()) found = objects->GetSelectableGroupByMouse(false, p, selWide);
  if (!found) return false;
  found->GetRightInfo(GraphicPage(), p, ARightInfo);
  return true;
}

void TSClass_Graphic::QView_SetSelectedObjectIDsToMFrames(const String& ObjectIDs) {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  // Only top-level object frames of the multiple kind get the ids. The assignment by itself
  // redraws nothing.
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (auto* frame = dynamic_cast<TSClass_MObjectFrame*>(objects->Element(i)))
      frame->CurrentSelectedObjectINVID = ObjectIDs;
}

// Calculates the chart series for one object through the first single-object frame of the
// document. Without such a frame or without an object nothing is touched and the result is false.
bool TSClass_Graphic::DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj, TSClass_StavixObject* StavixObject) {
  TSClass_SObjectFrame* frame = nullptr;
  const TSClass_GraphicObjects* objects = GraphicObjects();
  for (int i = 0; objects && !frame && i < objects->Count(); ++i)
    frame = dynamic_cast<TSClass_SObjectFrame*>(objects->Element(i));
  if (!frame || !StavixObject) return false;
  // The frame holds a copy of the object: the caller keeps its own.
  StavixPtr<TSClass_StavixObject> linked;
  StavixPtr<TS_Stavix> copy = StavixObject->CreateCopy();
  // Ownership moves on only if the copy really is such an object. Otherwise linked stays empty and
  // the copy is destroyed at the end of the method.
  if (copy && copy->Is<TSClass_StavixObject>()) linked.reset(static_cast<TSClass_StavixObject*>(copy.release()));
  frame->SetNewSV(SLSCon_Link, PrjObj, StavixObject->LocationID(), std::move(linked), nullptr, String(), false, true);
  // Empties the frame's loaded objects on each way out, after the charts have been calculated, so
  // the frame does not keep the copy.
  struct TRelease {
    TSClass_SObjectFrame& Frame;
    ~TRelease() {
      if (TSClass_LoadedStavixObjects* loaded = Frame.LoadedSVs()) loaded->FreeAll();
    }
  } release{*frame};
  // The chart elements are those of the registered chart class (none while
  // charts are not part of the program).
  const TS_ClassInfo* chartClass = ClassRegistry().FindClassByName(u"TSClass_DrawSDChart");
  bool result = false;
  const TSClass_GraphicObjects* members = frame->GroupObjects();
  // All charts in the frame are calculated, without stopping at the first success; one that
  // succeeds is enough for a true result.
  for (int i = 0; chartClass && members && i < members->Count(); ++i) {
    TSClass_GraphicElementar* m = members->Element(i);
    if (m && m->InheritsFrom(*chartClass) && m->DataSeq_CalculateSeries(PrjObj, StavixObject)) result = true;
  }
  return result;
}

void TSClass_Graphic::QView_RedrawAllMFrameDataSequences() {
  // Emptied once before the loop and not per frame, so one frame's redraw does not start by
  // clearing what the previous one left.
  Q4_UpdRectNew = TRect{};
  const TSClass_GraphicObjects* objects = GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (auto* frame = dynamic_cast<TSClass_MObjectFrame*>(objects->Element(i))) frame->RedrawAllMFrameDataSequences();
}

}  // namespace stavix
