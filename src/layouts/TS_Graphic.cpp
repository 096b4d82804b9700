/*
 * Implements the graphic document: a set of numbered stored items plus run-time state that stays
 * out of the file. A load by file name checks the file's stamp, then either copies a parse from
 * the layout-file cache or reads the stream, and ends with the file name and the first
 * calculation. The stream reader decides by header whether the data is a graphic or a layout and
 * by version whether the legacy converter or the normal reader handles it. Saving, copying and
 * undo depend on the same stream methods, so a change there affects more than files. The helpers
 * for names, layers and selection look up their child item on use and mostly answer an empty or
 * neutral value when it is absent.
 */
#include "layouts/TS_Graphic.h"

#include <filesystem>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawRectangle.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_PaperSizes.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SitePlanFrame.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_TextFrame.h"
#include "graphics/TS_SLLink.h"
#include "layouts/LayoutFileCache.h"
#include "layouts/TS_EmbeddedLayouts.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "graphics/TS_GraphicElementarData.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicUnitSystems.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_VOZEGeothermic.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_QuickViewControls.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Graphic, TS_Stavix)

namespace {

constexpr int16_t kGraphicOldStreamClassId = 3000;
constexpr int kGraphicStreamEntry = 50;  // "Stavix20-CADGRF"
constexpr int kLayoutStreamEntry = 51;   // "Stavix20-CADSHB"
// Owner classes are looked up by registry number, so the ancestor tests need no compile-time type
// of the layout collection or layout list.
constexpr uint16_t kLayoutCollectionClassId = 201;
constexpr uint16_t kLayoutListClassId = 202;

// The process-wide running number of documents.
std::atomic<uint16_t> gGraphicSessionCounter{0};

// Walks up the owner chain starting at the parent, so an object never counts as its own ancestor.
// A class number that is not registered answers false, which makes the callers treat the document
// as standing outside such an owner.
bool HasAncestorOfClass(const TS_Stavix& o, uint16_t classId) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls) return false;
  for (const TS_Stavix* p = o.ParentStavix; p; p = p->ParentStavix)
    if (p->InheritsFrom(*cls)) return true;
  return false;
}

// A child whose class may not be part of this program: the registered class
// (a generic one that keeps stored data when it is not built).
void InitRegisteredChild(TS_Stavix& owner, uint8_t ident, uint16_t classId) {
  // Without a registered class the item is declared with the base class, so the item number stays
  // occupied either way.
  const TS_ClassInfo* cls = GetStavixClass(classId);
  owner.InitStavixClass(cls ? *cls : TS_Stavix::StaticClassInfo(), ident);
}

// Grows target to the smallest rectangle holding both. A rectangle without width or height is
// ignored, and an empty target is replaced instead of merged, because a cleared target of 0,0,0,0
// would otherwise pull the result to the page origin. With target 10,10,20,20 and r 15,5,40,12 the
// result is 10,5,40,20.
void UnionInto(TRect& target, const TRect& r) {
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  if (target.Right <= target.Left || target.Bottom <= target.Top) {
    target = r;
    return;
  }
  target.Left = std::min(target.Left, r.Left);
  target.Top = std::min(target.Top, r.Top);
  target.Right = std::max(target.Right, r.Right);
  target.Bottom = std::max(target.Bottom, r.Bottom);
}

}  // namespace

// ----------------------------------------------------------------------------- declaration

void TSClass_Graphic::InitProperties() {
  inherited::InitProperties();
  // The numbers are the items' identities: the accessors below fetch children by them with
  // GetChild and a fixed type, so a renumbered item needs its accessors changed too.
  InitProperty<TS_PropertyWord16>(1);
  InitProperty<TS_PropertyWord32>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_GraphicLayers>(4);
  InitStavixClass<TSClass_GraphicPage>(5);
  InitStavixClass<TSClass_GraphicObjects>(6);
  InitProperty<TS_PropertyWord32>(7);
  // Sections and site plans are registered by the maps area (a program
  // without it keeps them as stored).
  InitRegisteredChild(*this, 8, 223);   // TSClass_Section
  InitRegisteredChild(*this, 9, 299);   // TSClass_SitePlan
  InitStavixClass<TSClass_GraphicQVConfig>(10);
  InitRegisteredChild(*this, 11, 519);  // TSClass_GraphicExtConfig
  InitStavixClass<TSClass_GraphicAttributes>(12);
  InitRegisteredChild(*this, 13, 343);  // TSClass_Sections
  InitRegisteredChild(*this, 14, 792);  // TSClass_Siteplans
}

// Puts the run-time fields into the state of a new, untitled document. CreateLoaded calls it by
// hand on a bare object, so anything a load relies on has to be set here and not in SetDefaults.
void TSClass_Graphic::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FCOM_SVVersionName.clear();
  FCOM_ASBVersionName.clear();
  GraphicStates = 0;
  FQ4_PrimaryCalc = false;
  Q4_UpdRectOld = Q4_UpdRectNew = TRect{};
  Q4_ActPrnPage = 1;
  Q4_CountSelected = 0;
  Q4_FirstMouseMove = true;
  FMultiSelected = TS_Stavix::CreateRoot<TSClass_MultiSelectedObjects>();
  FBackSteps.reset();
  TheSize = 0;
  IsBadGraph = IsChangedGraph = IsBadQVCGraph = false;
  // A document counts as untitled until a load or a save clears the flag; GetShortFileName depends
  // on it.
  IsNewGraph = true;
  QVLayoutList = nullptr;
  PrintFrameResolution = 1000;
  ExceptionStack.clear();
  MsgWinHandle = 0;
  CreateSessionID();
}

void TSClass_Graphic::FreeRuntimeFields() {
  try {
    // Runs first, while the document's fields are still intact. The exception is swallowed so that
    // the remaining cleanup below still takes place.
    UnregisterSignLibrary();
  } catch (...) {
    // Freeing never raises; the registry keeps at worst an unused library.
  }
  if (FMultiSelected) FMultiSelected->SelectedObjects.clear();
  FMultiSelected.reset();
  FBackSteps.reset();
  Q4_SelectedElement = Q4_SingleSelectedGroup = nullptr;
  EditorNotify = nullptr;
  PostedEditorMessages.clear();
  // The access object was built on the page child, so it goes before the base class cleans up,
  // together with the pointer that remembers which page it belonged to.
  pageAccess_.reset();
  pageAccessOf_ = nullptr;
  ExceptionStack.clear();
  inherited::FreeRuntimeFields();
}

void TSClass_Graphic::SetDefaults() {
  inherited::SetDefaults();
  // A new document starts on page 1 of 1. The page item is tested because the defaults must also
  // work when it is absent.
  if (TSClass_GraphicPage* page = GetGraphicPageClass()) {
    page->ActiveGraphPage = 1;
    page->PageInformation.PageCount = 1;
  }
}

bool TSClass_Graphic::GraphSectionSceneName(const TSClass_GraphicElementar& Element, String& AName) {
  IGraphicSectionModels* models = GraphicSectionModels();
  return models && models->SectionSceneName(*this, Element, AName);
}

bool TSClass_Graphic::GraphMasterSectionScales(double& HorizontalScale, String& Scale) const {
  IGraphicSectionModels* models = GraphicSectionModels();
  return models && models->MasterSectionScales(*this, HorizontalScale, Scale);
}

// Adds nodes only for a connected tree and an editable document. The order of the list is the
// order of the nodes, with the elements last, and absent children are skipped.
void TSClass_Graphic::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !CanEdit()) return;
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  for (TS_Stavix* child : {static_cast<TS_Stavix*>(page ? page->PageParams() : nullptr),
                           static_cast<TS_Stavix*>(GraphicLayers()), GetChild(10), GetChild(13), GetChild(14),
                           GetChild(11), static_cast<TS_Stavix*>(GraphicObjects())})
    if (child) TreeViewUI_AddChildClass(child);
}

TS_Stavix* TSClass_Graphic::TreeViewUI_DefaultClass() const { return GraphicLayers(); }

String TSClass_Graphic::GetUserClassName() const {
  const String d = Description();
  if (!d.empty()) return d;
  return GetMessage(IsLayout() ? 3032 : 1169);
}

TSClass_GraphicLayers* TSClass_Graphic::GraphicLayers() const { return GetChild<TSClass_GraphicLayers>(4); }
TSClass_GraphicPage* TSClass_Graphic::GetGraphicPageClass() const { return GetChild<TSClass_GraphicPage>(5); }
TSClass_GraphicObjects* TSClass_Graphic::GraphicObjects() const { return GetChild<TSClass_GraphicObjects>(6); }

bool TSClass_Graphic::PortalEnabled() const {
  const auto* config = GetChild<TSClass_GraphicExtConfig>(11);
  return config && config->EnablePortalFunctions();
}
TSClass_GraphicAttributes* TSClass_Graphic::GraphicAttributes() const {
  return GetChild<TSClass_GraphicAttributes>(12);
}

// ----------------------------------------------------------------------------- options and names

void TSClass_Graphic::SetGraphicOption(int Bit, bool Value) {
  uint32_t w = GraphicOptions();
  if (Value) w |= 1u << Bit;
  else w &= ~(1u << Bit);
  SetPVWord32(2, w);
  SetPVWord32(7, w);
}

// Ownership can make a document a layout even while bit 0 is clear, so SetIsLayout(false) does not
// guarantee that this answers false.
bool TSClass_Graphic::IsLayout() const {
  return GetGraphicOption(0) || HasAncestorOfClass(*this, kLayoutCollectionClassId);
}

bool TSClass_Graphic::IsTiledQuickLayout() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  return IsQuickLayout() && page && page->PageInformation.Tiled_SingleFrameCount > 1;
}

// True when a graphic element stands anywhere above the document in the owner chain, meaning the
// document is the content of an element of another one.
bool TSClass_Graphic::IsInsertedPicture() const {
  for (const TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->Is<TSClass_GraphicElementar>()) return true;
  return false;
}

bool TSClass_Graphic::IsInLayoutList() const {
  return QVLayoutList != nullptr || HasAncestorOfClass(*this, kLayoutListClassId);
}

// "Log" tab "Well" sets both names. Without a tab the whole text becomes the first name and the
// second keeps its earlier value; a trailing tab clears the second.
void TSClass_Graphic::SetCOM_VersionName(const String& v) {
  const size_t tab = v.find(u'\t');
  FCOM_SVVersionName = v.substr(0, tab);
  if (tab != String::npos) FCOM_ASBVersionName = v.substr(tab + 1);
}

namespace {
// The version name of the first column of that kind in the first top-level
// single-object frame; empty without one.
String FirstFrameColumnVersionName(const TSClass_Graphic& doc, TSL_OType kind) {
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    const TSClass_GraphicElementar* e = objects->Element(i);
    if (!e || !e->Basic() || e->Basic()->Ident() != SLOT_SObjectFrame) continue;
    const auto* frame = dynamic_cast<const TSClass_GraphicGroup*>(e);
    if (!frame) return String();
    for (int m = 0; m < frame->MemberCount(); ++m) {
      const TSClass_GraphicElementar* column = frame->Member(m);
      if (!column || !column->Basic() || column->Basic()->Ident() != kind) continue;
      return kind == SLOT_EDinCol ? column->GetBoreholeVersionName() : column->GetWellVersionName();
    }
    return String();
  }
  return String();
}
}  // namespace

String TSClass_Graphic::BoreholeVersionName() const {
  return !FCOM_SVVersionName.empty() ? FCOM_SVVersionName : FirstFrameColumnVersionName(*this, SLOT_EDinCol);
}
String TSClass_Graphic::WellVersionName() const {
  return !FCOM_ASBVersionName.empty() ? FCOM_ASBVersionName : FirstFrameColumnVersionName(*this, SLOT_EAusbau);
}

// Splits the description at its first colon only: "System Print DIN4022:A:B" answers true with
// TabDesc "A:B". TabDesc is overwritten even when the answer is false, and becomes empty without a
// colon.
bool TSClass_Graphic::INFO_IsDIN4022PlaceHolder(String& TabDesc) const {
  const String d = Description();
  const size_t colon = d.find(u':');
  TabDesc = colon == String::npos ? String() : d.substr(colon + 1);
  return SameText(StringView(d).substr(0, colon), u"system print DIN4022");
}

String TSClass_Graphic::GetShortFileName() const {
  if (IsNewGraph) return GetMessage(1042);
  return ExtractFileName(FClassFileName);
}

String TSClass_Graphic::GetPrintFileName() const {
  String name = Description();
  if (name.empty()) name = RemoveFileExt(GetShortFileName());
  return ValidFileName(name);
}

const TS_Stavix* TSClass_Graphic::SourceLayoutList() const {
  // An explicitly set list wins over one found among the owners; otherwise the nearest owning list
  // is taken.
  if (QVLayoutList) return QVLayoutList;
  const TS_ClassInfo* list = GetStavixClass(kLayoutListClassId);
  for (const TS_Stavix* p = ParentStavix; list && p; p = p->ParentStavix)
    if (p->InheritsFrom(*list)) return p;
  return nullptr;
}

String TSClass_Graphic::GetGraphSourceFolder() const {
  // A layout of a layout list takes its side files from the list's folder.
  const TS_Stavix* list = SourceLayoutList();
  // Once there is a list, its file decides alone: a list without a file name gives an empty folder
  // even if the document has its own file name.
  const String file = list ? list->GetClassFileName() : FClassFileName;
  if (file.empty()) return String();
  return ExtractFilePath(file);
}

// Turns a configured name into a full path below the source folder. Both paths are made canonical
// first, then the relative path between them is judged. With the folder /data/lay, "sub/a.slo"
// gives the relative path "sub/a.slo" and passes, while "../b.slo" starts with ".." and is
// refused. An absolute name is accepted under the same condition. Each refusal raises the same
// error 3692 with the name as given.
std::string TSClass_Graphic::ResolveGraphSourceFile(const String& FileName) const {
  namespace fs = std::filesystem;
  const String folder = GetGraphSourceFolder();
  const auto missing = [&FileName]() { return EStavixError::CreateResFmt(3692, {FileName}); };
  if (folder.empty() || FileName.empty()) throw missing();
  std::error_code ec;
  fs::path base = fs::weakly_canonical(fs::path(ToUtf8(folder)), ec);
  if (ec) throw missing();
  // A folder text ending in a separator yields an empty last component; it is dropped so that the
  // comparison below works on the folder itself.
  if (base.filename().empty()) base = base.parent_path();
  const fs::path given(ToUtf8(FileName));
  const fs::path full = fs::weakly_canonical(given.is_absolute() ? given : base / given, ec);
  if (ec) throw missing();
  // Links are resolved first: the file itself must lie inside the folder.
  const fs::path rel = full.lexically_relative(base);
  // An empty result means no relative path exists, "." is the folder itself, and a directory or
  // absent file fails the last test.
  if (rel.empty() || *rel.begin() == ".." || rel == "." || !fs::is_regular_file(full, ec)) throw missing();
  return full.string();
}

// ----------------------------------------------------------------------------- session

void TSClass_Graphic::CreateSessionID() {
  // Unsigned 16-bit arithmetic: after 0xFFFF the counter starts again at 0.
  SessionID = uint16_t(gGraphicSessionCounter.fetch_add(1, std::memory_order_relaxed) + 1);
}

// Reads the counter without reserving a number; another thread may create a document right after.
// Relaxed order is enough because the counter guards no other data.
uint16_t TSClass_Graphic::LastSessionID() { return gGraphicSessionCounter.load(std::memory_order_relaxed); }

// ----------------------------------------------------------------------------- streams and files

TSTMIdf TSClass_Graphic::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kGraphicOldStreamClassId;
  return StreamIdentifier(IsLayout() ? kLayoutStreamEntry : kGraphicStreamEntry);
}

// The static lives inside the function, so it is built on the first call and can be filled at
// start-up regardless of the order in which source files initialise their globals. The other
// service accessors below work the same way.
TLegacyGraphicServices& LegacyGraphicServices() {
  static TLegacyGraphicServices services;
  return services;
}

void TSClass_Graphic::SaveStavixClassToStream(TStream& s) {
  // The guard has to be a named local: it must live until the inherited call has finished writing,
  // also when that call throws.
  TLayoutSnippetsSaveGuard withoutSnippets(*this);
  inherited::SaveStavixClassToStream(s);
}

namespace {

// The elements of one kind anywhere in an object tree: members of groups and
// elements of inserted pictures included.
int CountElementsOfKind(const TS_Stavix& o, uint16_t kind) {
  int n = 0;
  if (const auto* e = dynamic_cast<const TSClass_GraphicElementar*>(&o))
    if (e->Basic() && e->Basic()->Ident() == kind) ++n;
  for (int i = 0; i < o.Count(); ++i)
    if (const TS_Stavix* c = o.ObjectAt(i)) n += CountElementsOfKind(*c, kind);
  return n;
}

}  // namespace

// Reads the header, chooses the reader by version and then resets the load state. An exception
// passes on with message 1631 after the legacy state is reset; the content may then be partly
// replaced, as nothing is rolled back.
void TSClass_Graphic::LoadStavixClassFromStream(TStream& s) {
  // The version of the file decides the text mode, not a mode set before.
  (void)TakePendingTextMode();
  // Time-line elements of a converted file of the previous generation.
  int convertedTimeLines = 0;
  try {
    bool isLayout = false;
    const uint64_t start = s.Position();
    TSTMVersion v;
    try {
      v = ReadStreamHeader(s, StreamIdentifier(kGraphicStreamEntry));
    } catch (const EStavixError& e) {
      // Error 1633 alone leads to the second attempt with the layout identity. Other header errors
      // pass on. The position goes back to the start because the first attempt has already
      // consumed bytes.
      if (e.SDError() != 1633) throw;
      s.SetPosition(start);
      v = ReadStreamHeader(s, StreamIdentifier(kLayoutStreamEntry));
      isLayout = true;
    }
    SetLastReadVersion(isLayout ? kLayoutStreamEntry : kGraphicStreamEntry, v.VHi, v.VLo);
    // Versions 0.0 to 0.15 go to the converter, which gets the start of the record and reads the
    // header itself if it needs it. Version 0.16 and anything from 1.0 on is read directly.
    if (v.VHi == 0 && v.VLo < 16) {
      // Files of the previous generation are converted by the legacy area.
      const auto& convert = LegacyGraphicServices().ConvertGraphic;
      if (!convert) throw EStavixError::CreateResFmt(61000, {int(v.VHi), int(v.VLo)});
      convert(s, start, *this);
      // The converted graphic may already say that it is a layout.
      if (isLayout) SetIsLayout(true);
      convertedTimeLines = CountElementsOfKind(*this, SLOT_ESSL);
    } else {
      // Version 16 stored its texts as 8-bit strings of the system code page.
      TextModeScope textMode(v.VHi == 0 && v.VLo == 16 ? 0 : 3);
      TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                            [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
      // Set after the read, because the stored items replace the option words. Here the header
      // decides in both directions, while the converter branch above only ever sets the flag.
      SetIsLayout(isLayout);
    }
    CreateSessionID();
  } catch (const std::exception& e) {
    ResetLegacyLoadState();
    ReRaiseAddMessage(e, 1631);
  }
  TheSize = int64_t(s.Size());
  ResetLegacyLoadState();
  ExceptionStack.clear();
  // From here on the document has a name of its own instead of the "untitled" text.
  IsNewGraph = false;
  // Their axis settings may not have been clear in the old format.
  if (convertedTimeLines > 0) ExceptionStack.push_back(GetMessage(3438));
}

void TSClass_Graphic::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  (void)checkHeader;
  LoadFromFileExt(FromUtf8(fileName), 0);
}

namespace {

// True when the stream holds a graphic or layout of this generation (version
// 0.16 and later), which is read without a conversion; the position is kept.
bool IsCurrentGraphicStream(TStream& s) {
  const uint64_t start = s.Position();
  TSTMVersion v;
  bool read = false;
  for (const int entry : {kGraphicStreamEntry, kLayoutStreamEntry}) {
    try {
      s.SetPosition(start);
      v = ReadStreamHeader(s, StreamIdentifier(entry));
      read = true;
      break;
    } catch (const std::exception&) {
    }
  }
  s.SetPosition(start);
  return read && (v.VHi > 0 || v.VLo >= 16);
}

}  // namespace

// Brings this document to the state a direct read would leave, using a finished parse. The
// exception list is cleared and not copied, so notices collected while parsing do not arrive here;
// the notice about converted time lines survives because converted files are not kept in the
// cache.
void TSClass_Graphic::AssignParsedDocument(const TSClass_Graphic& Parsed) {
  // What a reading of the file leaves behind: the thread's pending text mode
  // taken, the items, a new session and the file's size.
  (void)TakePendingTextMode();
  AssignClass(&Parsed);
  CreateSessionID();
  TheSize = Parsed.TheSize;
  ResetLegacyLoadState();
  ExceptionStack.clear();
  IsNewGraph = false;
}

// Builds a bare object without the default items, then sets the run-time fields that the bare
// creation leaves to the caller. If the load throws, the smart pointer frees the half-made
// document.
StavixPtr<TSClass_Graphic> TSClass_Graphic::CreateLoaded(const String& AFileName) {
  StavixPtr<TSClass_Graphic> doc(static_cast<TSClass_Graphic*>(CreateBare(StaticClassInfo(), nullptr).release()));
  doc->InitRuntimeFields();
  doc->LoadFromFileExt(AFileName);
  return doc;
}

// Finds the file's stamp, then takes one of three ways: copy a kept parse, read directly into this
// document, or parse into a separate document, keep that and copy it. All three end in the same
// name, window handle and calculation. Any failure passes on with message 1632 and the file name.
void TSClass_Graphic::LoadFromFileExt(const String& AFileName, intptr_t AMsgWinHandle) {
  try {
    const std::string path = ToUtf8(AFileName);
    TFileStamp stamp;
    if (AFileName.empty() || !ReadFileStamp(path, stamp)) throw EStavixError::CreateResFmt(3692, {AFileName});
    TLayoutFileCache& cache = LayoutFileCache();
    if (TLayoutFileCache::TEntryPtr kept = cache.Find(path, stamp)) {
      AssignParsedDocument(*kept->Document);
    } else {
      TStavixStream s;
      s.LoadFromFile(path);
      // Kept only when the bytes read are those of the stamp: the file was
      // not changed while it was read, nor just before.
      TFileStamp after;
      // Begin stands last because of the short-circuit: it is called only when the other
      // conditions hold, and once it answers true each path below has to call Finish. A file that
      // changed between the two stamps, or whose length differs from the stamp, is still loaded
      // but not kept.
      const bool keep = ReadFileStamp(path, after) && after == stamp && int64_t(s.Size()) == stamp.Size &&
                        IsCurrentGraphicStream(s) && cache.Begin(path, stamp);
      if (!keep) {
        LoadStavixClassFromStream(s);
      } else {
        // The kept parse is a document of its own, never one a caller prepared.
        TLayoutFileCache::TEntryPtr entry;
        try {
          auto parsed = TS_Stavix::CreateRoot<TSClass_Graphic>();
          parsed->LoadStavixClassFromStream(s);
          auto e = std::make_shared<TLayoutFileCache::TEntry>();
          e->Stamp = stamp;
          e->Language = UserLanguage();
          // Ownership moves to a shared pointer with the library's own deleter. The document is
          // const because later loads copy from it and must not alter it.
          e->Document = std::shared_ptr<const TSClass_Graphic>(parsed.release(), StavixDeleter());
          entry = std::move(e);
        } catch (...) {
          // Ends the begun entry without a result, so the path is not left pending, before the
          // error goes on.
          cache.Finish(path, nullptr);
          throw;
        }
        cache.Finish(path, entry);
        AssignParsedDocument(*entry->Document);
      }
    }
    SetClassFileName(AFileName);
    MsgWinHandle = AMsgWinHandle;
    // Comes last because it needs the complete content. The kept parse itself is never calculated;
    // each document that copies it calculates for itself.
    CALC_Initialization();
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1632, -1, {AFileName});
  }
}

void TSClass_Graphic::SaveToFile(const String& FileName) {
  // Done before writing so that the new description is part of the file. "Plan.v2.slo" gives
  // "Plan"; a name without a dot is taken whole.
  if (Description().empty()) {
    const String name = ExtractFileName(FileName);
    SetDescription(name.substr(0, name.find(u'.')));
  }
  // The content of embedded layout snippets stays out of the file.
  TStavixStream s;
  SaveStavixClassToStream(s);
  WriteFileAtomic(ToUtf8(FileName), s.Data());
  TheSize = int64_t(s.Size());
  // Reached only when the write has not thrown, so after a failed save the document still counts
  // as changed and keeps its old file name and size.
  IsBadGraph = IsBadQVCGraph = IsNewGraph = false;
  SetClassFileName(FileName);
}

// Copies by writing the document to memory and reading it back, so the copy shares no objects with
// the original. Embedded snippet content is left out, as in a file. The original is altered for
// the duration of the write, so it must not be used from elsewhere meanwhile.
StavixPtr<TSClass_Graphic> TSClass_Graphic::GetCopyOfGraphic(bool AsLayout, bool LayoutListLost) {
  const bool wasLayout = GetGraphicOption(0);
  TStavixStream s;
  SetGraphicOption(0, false);
  try {
    SaveStavixClassToStream(s);
  } catch (...) {
    // The layout bit of the original is restored on failure as well as on success.
    SetGraphicOption(0, wasLayout);
    throw;
  }
  SetGraphicOption(0, wasLayout);
  s.SetPosition(0);
  auto copy = TS_Stavix::CreateRoot<TSClass_Graphic>();
  copy->LoadStavixClassFromStream(s);
  // The header written may name either identity, since an owning collection also makes a layout;
  // the caller's wish therefore replaces whatever the read has set.
  copy->SetIsLayout(AsLayout);
  copy->CreateSessionID();
  if (LayoutListLost) {
    // the layout list that owns this document
    const TS_ClassInfo* listClass = GetStavixClass(kLayoutListClassId);
    // The search starts from the original's owners, because the copy is a root and has none. Only
    // an owning list counts here, not one merely set in QVLayoutList.
    for (const TS_Stavix* p = ParentStavix; listClass && p; p = p->ParentStavix)
      if (p->InheritsFrom(*listClass)) {
        copy->BeforeLayoutListLost(p);
        break;
      }
  }
  // Selection belongs to the editing of the original; the copy starts with nothing selected.
  copy->SetAllSelectionFlag(false);
  return copy;
}

TLayoutListPictureServices& LayoutListPictureServices() {
  static TLayoutListPictureServices services;
  return services;
}

TPictureGraphicServices& PictureGraphicServices() {
  static TPictureGraphicServices services;
  return services;
}

// Does nothing without a list, without a registered service or without elements. The elements then
// keep naming the list's pictures.
void TSClass_Graphic::BeforeLayoutListLost(const TS_Stavix* LayoutList) {
  const auto& makeSelfContained = LayoutListPictureServices().MakeSelfContained;
  if (!LayoutList || !makeSelfContained || !GraphicObjects()) return;
  for (TSClass_GraphicElementar* e : GraphicObjects()->AllElements())
    if (e) makeSelfContained(*e, *LayoutList);
}

void TSClass_Graphic::SetFullSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, bool SetIt) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i))
      e->SetSelection(DrawDC, DrawDC ? World : nullptr, ActLayer(), UseAllLayers(), SetIt);
}

// Only appends the element: the document is not marked as changed, no undo step is stored and
// nothing is calculated or drawn, so the caller does what it needs of these.
TSClass_GraphicElementar* TSClass_Graphic::Insert_DrawRectangle(const TElementRectangle& ARect) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return nullptr;
  auto* r = static_cast<TSClass_DrawRectangle*>(objects->AddClassToCollection(TSClass_DrawRectangle::StaticClassInfo()));
  r->Basic()->SetIdent(SLOT_Rectangle);
  r->Basic()->SetLayer(ActLayer());
  r->Basic()->SetElementRectangle(ARect);
  return r;
}

void TSClass_Graphic::SetAllSelectionFlag(bool SetIt) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (TSClass_GraphicElementar* e : objects->AllElements()) e->SetSelectionFlag(SetIt);
}

// Counts what an action on the selection would treat as separate objects. A selected group counts
// 1, however many of its members are selected; an unselected group with two selected members
// counts 2. Members are looked at one level deep.
int32_t TSClass_Graphic::CountSelectedOnlyDelAV() const {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return 0;
  int32_t n = 0;
  for (int i = 0; i < objects->Count(); ++i) {
    const TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    if (e->IsSelected(ActLayer(), UseAllLayers())) {
      ++n;
    } else if (const TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e)) {
      for (int k = 0; k < members->Count(); ++k)
        if (const TSClass_GraphicElementar* m = members->Element(k); m && m->IsSelected(ActLayer(), UseAllLayers()))
          ++n;
    }
  }
  return n;
}

void TSClass_Graphic::FixSelectedObjects(bool DoBackStreaming) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (TSClass_GraphicElementar* e : objects->AllElements())
    if (e->IsSelected(ActLayer(), UseAllLayers())) e->AddStyleIncludeChilds(32);
  IsBadGraph = true;
  // The snapshot is taken after the style change because an undo step records the state reached,
  // not the state before. The change notification follows in either case.
  if (DoBackStreaming) StoreToBackStream(1533);
  Q4_CoordChangedUnknown();
}

void TSClass_Graphic::UnFixSelectedObjects(bool DoBackStreaming) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (TSClass_GraphicElementar* e : objects->AllElements())
    if (e->IsSelected(ActLayer(), UseAllLayers())) {
      e->RemoveStyleIncludeChilds(32);
      // The fixed directions are separate settings from style 32, so they are cleared as well;
      // otherwise an element could stay held in one direction.
      e->SetFixedVertical(false);
      e->SetFixedHorizontal(false);
    }
  IsBadGraph = true;
  if (DoBackStreaming) StoreToBackStream(1534);
  Q4_CoordChangedUnknown();
}

// ----------------------------------------------------------------------------- element view

const TSClass_Layers* TSClass_Graphic::GraphicLayerList() const {
  const TSClass_GraphicLayers* layers = GraphicLayers();
  return layers ? layers->Layers() : nullptr;
}

uint8_t TSClass_Graphic::ActLayer() const {
  const TSClass_GraphicLayers* layers = GraphicLayers();
  return layers ? layers->ActLayer() : 0;
}

bool TSClass_Graphic::UseAllLayers() const {
  const TSClass_GraphicLayers* layers = GraphicLayers();
  return layers && layers->UseAllLayers();
}

bool TSClass_Graphic::GraphPageInformation(TSL_PageInformation& Info) const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return false;
  Info = page->PageInformation;
  return true;
}

// Keeps one access object and hands out a plain pointer to it, which stays owned by the document.
// When the page child is a different object than last time, a new access object replaces the old
// one, so callers should ask again instead of storing the pointer across a load.
IGraphicElementPage* TSClass_Graphic::GraphicPage() {
  TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return nullptr;
  if (!pageAccess_ || pageAccessOf_ != page) {
    pageAccess_ = std::make_unique<TGraphicPageElementAccess>(*page);
    pageAccessOf_ = page;
  }
  return pageAccess_.get();
}

void TSClass_Graphic::AddRectToUpdOld(const TRect& r) { UnionInto(Q4_UpdRectOld, r); }
void TSClass_Graphic::AddRectToUpdNew(const TRect& r) { UnionInto(Q4_UpdRectNew, r); }

void TSClass_Graphic::AddExceptionLines(const std::vector<String>& lines) {
  ExceptionStack.insert(ExceptionStack.end(), lines.begin(), lines.end());
}

bool TSClass_Graphic::FaksBufferSave(gfx::DeviceContext& FaksDC, const TRect& Area) {
  (void)FaksDC;
  (void)Area;
  // False tells the caller that no buffer was saved, and the restore below accordingly does
  // nothing.
  return false;
}

void TSClass_Graphic::FaksBufferRestore(gfx::DeviceContext& FaksDC, TPoint At) {
  (void)FaksDC;
  (void)At;
}

TSClass_LinkMapItems& TSClass_Graphic::LinkMapItems() {
  // Made on first use, so documents that are never shown in a portal do not carry a link map.
  if (!linkMapItems_) linkMapItems_ = TS_Stavix::CreateRoot<TSClass_LinkMapItems>();
  return *linkMapItems_;
}

void AddLayoutClasses() {
  static std::once_flag once;
  // Concurrent first callers wait until the registration has finished. If a step throws, the flag
  // stays unset and a later call runs the whole list again.
  std::call_once(once, [] {
    AddGraphicLayerClasses();
    AddGraphicPageClasses();
    AddGraphicElementClasses();
    AddGraphicAttributeClasses();
    AddGraphicObjectsClasses();
    AddGraphicGroupClasses();
    AddGraphicExtConfigClasses();
    AddGraphicQVConfigClasses();
    AddLinkRequestValueClasses();
    // text frames, unit-system settings, geothermal parameters
    AddTextFrameClasses();
    AddGraphicUnitSystemsClasses();
    AddVOZEGeothermicClasses();
    AddScaleParamsClasses();
    AddSitePlanFrameClasses();
    AddPortalLinkClasses();
    AddQuickViewControlClasses();
    AddObjectFrameClasses();
    AddMultiSelectedObjectsClasses();
    RegisterGraphicLayoutLoader();
    RegisterElementLayerTables();
    AddImplementedClass(TSClass_Graphic::StaticClassInfo());
    AddLayoutListClasses();
  });
}

}  // namespace stavix
