/*
 * Loads user-configured publications from files, decides which elements they apply to and runs
 * their steps against a database. A refresh reads the files into a fresh list and swaps it into
 * one mutex-guarded slot, so holders of the earlier list keep a stable snapshot. A user-configured
 * method holds a publication as its child and walks the steps in order, passing them one run
 * context with the database, the element, the cancel flags and the close request. A step answers
 * false to stop the run, and exceptions leave the run after the end-of-progress event. Files that
 * fail to load stay in the list with their error text, which keeps them from being offered.
 */
#include "exchange/PUB_Publications.h"

#include <mutex>
#include <new>
#include <span>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE_Records.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "graphics/PictureDecode.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objecttree/TSOMSY_System.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQObjectID.h"
#include "queries/TS_SQLExecute.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQTables.h"
#include "service/TS_StavixConfig.h"
#include "service/TS_StavixService.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Checks the class before the cast because callers may pass some other object, or null; both give
// null here, and the callers then treat placeholders and queries as not applicable.
const TSOM_Elementar* ElementOf(const TS_Stavix* element) {
  return element && element->InheritsFrom(TSOM_Elementar::StaticClassInfo())
             ? static_cast<const TSOM_Elementar*>(element)
             : nullptr;
}

// Accepts exactly six characters from A-Z and 0-9. "AB12CD" passes, while "AB12C" fails on its
// length and "ab12cd" on its lower-case letters. With no quote or $ possible, an accepted id can
// neither end an SQL literal nor bring in another placeholder.
bool IsProjectId(const String& id) {
  if (id.size() != 6) return false;
  for (char16_t c : id)
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  return true;
}

// 16 characters of the object identifiers' safe set (no quotes, wildcards,
// placeholders or control characters).
bool IsInventoryId(const String& id) { return SQ_IsValidObjectID(id); }

// Gives an empty string when the configuration or its system part is not available; callers pass
// that on as the folder.
String PublicationConfigFolder() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system ? system->ConfigFolder() : String();
}

// The element's object query filled with its definition and executed on the
// whole database (its conditions name the element's project and objects);
// none when the element has none.
StavixPtr<TSClass_SQQuery> PreparedElementQuery(TPublicationRunContext& context) {
  // The const_cast is needed because ElementOf answers a const pointer while PrepareObjectQuery is
  // called here on a non-const element. The context itself holds the element as non-const.
  auto* element = const_cast<TSOM_Elementar*>(ElementOf(context.Element));
  if (!element || !context.Database) return nullptr;
  StavixPtr<TSClass_SQQuery> query = TS_Stavix::CreateRoot<TSClass_SQQuery>();
  if (!element->PrepareObjectQuery(*query)) return nullptr;
  // The query takes a single cancel flag, so the caller's flag is handed over when there is one
  // and the method's own otherwise. The steps ask context.Cancelled() afterwards, which looks at
  // both.
  query->ExecuteQuery(*context.Database, nullptr, 0, context.CallerCancel ? context.CallerCancel : context.Cancel);
  return query;
}

}  // namespace

// ------------------------------------------------------------------ step

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElement, TS_Stavix)

void TSClass_PublicationElement::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Active gets its starting value of true only when InitProperty answers true for slot 2.
  if (InitProperty<TS_PropertyByte>(2)) SetActive(true);
}

// DefaultName is virtual, so an unnamed step shows the name of its concrete class. The
// close-database step overrides this whole method and therefore ignores Name.
String TSClass_PublicationElement::GetUserClassName() const {
  const String name = Name();
  return name.empty() ? DefaultName() : name;
}

bool TSClass_PublicationElement::Execute(TPublicationRunContext& context) {
  (void)context;
  return true;
}

// Leaves checkIds off, so an id of unusual form still appears in a progress text instead of
// raising 60791 while the step is merely being announced.
String TSClass_PublicationElement::ParsedName(const TS_Stavix* element) const {
  return ParseIDs(element, GetUserClassName());
}

// Works on a copy of the text, one placeholder after the other. For project AB12CD and location 7,
// "P='$PRJID$' AND L=$LOCID$" becomes "P='AB12CD' AND L=7". An id is fetched and checked only when
// its placeholder occurs, so a text without $INVID$ passes even for an element that has no valid
// inventory id.
String TSClass_PublicationElement::ParseIDs(const TS_Stavix* element, const String& text, bool checkIds) {
  const TSOM_Elementar* node = ElementOf(element);
  if (!node) return text;
  String result = text;
  if (ContainsText(u"$PRJID$", result)) {
    const String prjId = node->PRJ_ID();
    if (checkIds && !IsProjectId(prjId)) throw EStavixError::CreateResFmt(60791, {prjId, u"$PRJID$"});
    result = ReplaceAllText(result, u"$PRJID$", prjId);
  }
  // The location number needs no check under checkIds: it comes from IntToStr and can hold nothing
  // but digits and a sign.
  if (ContainsText(u"$LOCID$", result)) result = ReplaceAllText(result, u"$LOCID$", IntToStr(node->LOC_ID()));
  if (ContainsText(u"$INVID$", result)) {
    const String invId = node->INV_ID();
    if (checkIds && !IsInventoryId(invId)) throw EStavixError::CreateResFmt(60791, {invId, u"$INVID$"});
    result = ReplaceAllText(result, u"$INVID$", invId);
  }
  return result;
}

// ------------------------------------------------------------------ SQL step

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElementSQLExecute, TSClass_PublicationElement)

void TSClass_PublicationElementSQLExecute::InitProperties() {
  inherited::InitProperties();
  // Slots 1 and 2 belong to the base step, so a derived step must not reuse them; its own data
  // sits in slot 6.
  InitStavixClass<TSClass_SQLExecute>(6);
}

String TSClass_PublicationElementSQLExecute::DefaultName() const { return GetMessage(2287); }

TSClass_SQLExecute* TSClass_PublicationElementSQLExecute::SQLExecute() const {
  return GetChild<TSClass_SQLExecute>(6);
}

void TSClass_PublicationElementSQLExecute::TreeViewUI_CreateChildNodes() {
  // Child nodes are built only while the tree view is connected. The table names and the commands
  // take over the help id of this step before they are added.
  if (!TreeViewUI_HasConnection()) return;
  const TSClass_SQLExecute* sql = SQLExecute();
  if (!sql) return;
  if (TSClass_SQTables* tables = sql->GetTableNames()) {
    tables->SetHelpClassID(HelpClassID());
    TreeViewUI_AddChildClass(tables);
  }
  if (TSClass_SQLCommands* commands = sql->GetSQLCommands()) {
    commands->SetHelpClassID(HelpClassID());
    TreeViewUI_AddChildClass(commands);
  }
}

// Picks the command by the provider type of the database, then resolves the table names, adds the
// owner and finally replaces the placeholders in the whole text. An empty result means there is
// nothing to run, and Execute treats it that way. An invalid id raises 60791 instead of reaching
// the SQL text.
String TSClass_PublicationElementSQLExecute::PreparedSQL(const TPublicationRunContext& context) const {
  const TSClass_SQLExecute* sql = SQLExecute();
  const TSClass_SQLCommands* commands = sql ? sql->GetSQLCommands() : nullptr;
  if (!commands || !context.Database) return String();
  const TSClass_SQLCommand* command = commands->FindCommand(context.Database->ProviderType());
  if (!command) return String();
  String text = command->SQL();
  const TSClass_SQTables* tables = sql->GetTableNames();
  if (tables && tables->Count() > 0) {
    // The table names are resolved in a copy, since this method is const and the stored definition
    // must keep its placeholders for the next element. Writing into the original would freeze the
    // ids of the first element into the publication.
    StavixPtr<TS_Stavix> copy = tables->CreateCopy();
    auto* list = static_cast<TSClass_SQTables*>(copy.get());
    for (int i = 0; i < list->Count(); ++i)
      if (TSClass_SQTable* table = list->Table(i))
        table->SetTableName(ParseIDs(context.Element, table->TableName(), true));
    text = list->AddDBOwnerNames(context.Database->DBOwner(), text);
  }
  // The ids are checked here as well, because the command text can hold placeholders outside its
  // table names.
  return ParseIDs(context.Element, text, true);
}

// With IgnoreSQLError set, a failure is swallowed and the publication goes on; without it the
// exception leaves the step and ends the run. Missing SQL, a missing database or a blank command
// counts as nothing to do, not as a failure.
bool TSClass_PublicationElementSQLExecute::Execute(TPublicationRunContext& context) {
  const TSClass_SQLExecute* sql = SQLExecute();
  if (!sql || !context.Database) return true;
  // The text is prepared inside the try, so a rejected id follows the same IgnoreSQLError rule as
  // a failing command. Running out of memory is passed on in either case.
  try {
    const String text = PreparedSQL(context);
    if (text.empty() || Trim(text).empty()) return true;
    TSDO_DF_ExecuteCommandSet set;
    set.Add(text);
    context.Database->SDO_ExecuteCommandSet(set);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    if (!sql->IgnoreSQLError()) throw;
  }
  return true;
}

// ------------------------------------------------------------------ ground descriptions step

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElementExportGroundDesc, TSClass_PublicationElement)

void TSClass_PublicationElementExportGroundDesc::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(6);
}

String TSClass_PublicationElementExportGroundDesc::DefaultName() const { return GetMessage(4294); }

bool TSClass_PublicationElementExportGroundDesc::Execute(TPublicationRunContext& context) {
  // An element that is no object-manager element, or that has no object query, makes the step a
  // no-op that lets the publication continue. Only a cancel answers false.
  if (!ElementOf(context.Element)) return true;
  StavixPtr<TSClass_SQQuery> query = PreparedElementQuery(context);
  if (!query) return true;
  // Database can be used without a test from here on: PreparedElementQuery gives no query when the
  // database is missing.
  const TSClass_ObjectTypeDefinitions* otd = context.Database->DatabaseOTD();
  String target = otd ? otd->GetObjectGroundDescriptionStructureDescriptor() : String();
  // The macro is appended behind a colon: descriptor "D" with macro "M" gives "D:M", and an empty
  // macro leaves "D". Without type definitions the part before the colon is empty, giving ":M".
  if (!DescriptionTypeMacro().empty()) target += u":" + DescriptionTypeMacro();
  query->CALCULATION_ExportGroundDescriptions(context.Database, target, context.CallerCancel ? context.CallerCancel : context.Cancel);
  return !context.Cancelled();
}

// ------------------------------------------------------------------ data sequences step

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElementUnzipDataSequences, TSClass_PublicationElement)

String TSClass_PublicationElementUnzipDataSequences::DefaultName() const { return GetMessage(2796); }

bool TSClass_PublicationElementUnzipDataSequences::Execute(TPublicationRunContext& context) {
  if (!ElementOf(context.Element)) return true;
  // The query is prepared and executed anew for this step, so it sees what earlier steps of the
  // same run have changed in the database.
  StavixPtr<TSClass_SQQuery> query = PreparedElementQuery(context);
  if (!query) return true;
  query->CALCULATION_DSBlobConvert(context.CallerCancel ? context.CallerCancel : context.Cancel);
  // The conversion may have come back early because of a cancel; answering false then keeps the
  // following steps from running.
  return !context.Cancelled();
}

// ------------------------------------------------------------------ close-database step

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElementCloseDatabase, TSClass_PublicationElement)

String TSClass_PublicationElementCloseDatabase::GetUserClassName() const { return GetMessage(2326); }

bool TSClass_PublicationElementCloseDatabase::Execute(TPublicationRunContext& context) {
  // Only raises the flag. The database stays open, so steps placed after this one can still work
  // with it.
  context.CloseDatabaseRequested = true;
  return true;
}

// ------------------------------------------------------------------ steps

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationElements, TS_Stavix)

void TSClass_PublicationElements::InitProperties() {
  inherited::InitProperties();
  // The steps are of any persistent class (the four step classes in practice).
  LoadClassCollection<TS_Stavix>();
}

void TSClass_PublicationElements::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_PublicationElement::StaticClassInfo());
}

String TSClass_PublicationElements::GetUserClassName() const { return GetMessage(2211); }

// An index out of range or an empty slot gives null. The collection is loaded for the general base
// class, so callers have to test the result, as the run loop does.
TSClass_PublicationElement* TSClass_PublicationElements::Element(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_PublicationElement>() : nullptr;
}

// The cast is unchecked: cls must be TSClass_PublicationElement or a class derived from it.
TSClass_PublicationElement* TSClass_PublicationElements::AddElement(const TS_ClassInfo& cls) {
  return static_cast<TSClass_PublicationElement*>(AddClassToCollection(cls));
}

// ------------------------------------------------------------------ conditions

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationConfig, TS_Stavix)

void TSClass_PublicationConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_IDList>(2);
}

String TSClass_PublicationConfig::GetUserClassName() const { return GetMessage(3477); }

TSClass_IDList* TSClass_PublicationConfig::SOMClassIDs() const { return GetChild<TSClass_IDList>(2); }

// ------------------------------------------------------------------ publication

STAVIX_IMPLEMENT_CLASS(TSClass_Publication, TS_Stavix)

void TSClass_Publication::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_LocalizeStrings>(1);
  InitProperty<TS_PropertyStream>(2);
  InitStavixClass<TSClass_LocalizeStrings>(3);
  InitStavixClass<TSClass_PublicationConfig>(4, 1);
  InitStavixClass<TSClass_PublicationElements>(5, 2);
}

// FileName and LoadException are plain members and not numbered properties, so they are carried
// over here. Without this, a copy of a failed publication would have an empty LoadException and
// look as if it had loaded. A source of another class leaves both fields as they are.
void TSClass_Publication::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (const auto* other = dynamic_cast<const TSClass_Publication*>(source)) {
    FileName = other->FileName;
    LoadException = other->LoadException;
  }
}

TSTMIdf TSClass_Publication::PublicationIdentifier() {
  // The core's table lists this identity as 1.0; publications are written
  // as 1.1, and files up to 1.1 are read.
  TSTMIdf idf = StreamIdentifierOfClass(u"TSClass_Publication");
  // Both version pairs must be raised together, since one stands for what is written and the other
  // for what can be read.
  idf.STM_SVHi = idf.STM_LVHi = 1;
  idf.STM_SVLo = idf.STM_LVLo = 1;
  return idf;
}

TSTMIdf TSClass_Publication::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  return PublicationIdentifier();
}

// A publication without a names child, or without a text for the language, falls back to message
// 1042, so the displayed name does not depend on a complete file.
String TSClass_Publication::GetUserClassName() const {
  const TSClass_LocalizeStrings* names = SOMNameLocalizeStrings();
  const String name = names ? names->GetUIString(TResourceLanguage::sstr_automatic) : String();
  return name.empty() ? GetMessage(1042) : name;
}

int32_t TSClass_Publication::GetHiddenResourceLanguage() const { return int32_t(UserLanguage()); }

TSClass_LocalizeStrings* TSClass_Publication::SOMNameLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(1);
}
TSClass_LocalizeStrings* TSClass_Publication::MethodHintLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(3);
}
TSClass_PublicationConfig* TSClass_Publication::Config() const { return GetChild<TSClass_PublicationConfig>(4); }
TSClass_PublicationElements* TSClass_Publication::Elements() const {
  return GetChild<TSClass_PublicationElements>(5);
}

String TSClass_Publication::MethodHint() const {
  const TSClass_LocalizeStrings* hints = MethodHintLocalizeStrings();
  return hints ? hints->GetUIString(TResourceLanguage::sstr_automatic) : String();
}

// The tests run from cheap to costly: load state, class id, then the database conditions. Blank
// conditions hold even without a database; conditions with content need one and answer false when
// it is null. A publication with an empty id list matches no element.
bool TSClass_Publication::CheckPublicationConditions(TPJO_Database* database, const TS_Stavix* element) const {
  if (!LoadException.empty() || !element) return false;
  const TSClass_PublicationConfig* config = Config();
  const TSClass_IDList* ids = config ? config->SOMClassIDs() : nullptr;
  if (!ids) return false;
  uint16_t classId = 0;
  try {
    classId = element->StavixClassRegGUID();
  } catch (const EStavixError&) {
    return false;  // a class the registry does not know applies nowhere
  }
  if (!ids->HasID(classId)) return false;
  const String conditions = config->DatabaseConditions();
  if (Trim(conditions).empty()) return true;
  if (!database) return false;
  StavixPtr<TSClass_StringList> lines = TS_Stavix::CreateRoot<TSClass_StringList>();
  lines->SetText(conditions);
  return database->INFO_CheckConfigConditions(*lines);
}

// Looks only at the configured steps, so it can be asked before a run. It differs from the
// method's CloseDatabaseRequested, which becomes true only when such a step was reached and
// active.
bool TSClass_Publication::CloseDatabaseAfterExecute() const {
  const TSClass_PublicationElements* steps = Elements();
  if (!steps) return false;
  for (int i = 0; i < steps->Count(); ++i)
    if (const TS_Stavix* step = steps->ObjectAt(i);
        step && step->InheritsFrom(TSClass_PublicationElementCloseDatabase::StaticClassInfo()))
      return true;
  return false;
}

void TSClass_Publication::GetMethodIconImage(TPublicationMethodImage& image) const {
  // The default icon is set first, so each early return below leaves a complete result. ImageIndex
  // and Png exclude each other: either 150 with no bytes, or -1 with the PNG bytes.
  image.ImageIndex = 150;
  image.Png.clear();
  const TStavixStream* icon = GetStreamProperty(2);
  if (!icon || icon->Size() == 0) return;
  const Bytes& data = icon->Data();
  // The signature alone is not enough, as a truncated file can carry it too. The picture is
  // therefore decoded once and the result dropped; a decoding error keeps the default icon. The
  // original bytes are handed out, not the decoded picture.
  try {
    const std::span<const uint8_t> bytes(data.data(), data.size());
    if (gfx::DetectPictureCodec(bytes) != gfx::PictureCodec::PNG) return;
    (void)gfx::DecodePicture(bytes, gfx::PictureCodec::PNG);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    return;  // not a readable PNG image: the default icon
  }
  image.ImageIndex = -1;
  image.Png = data;
}

TStavixStream* TSClass_Publication::MethodIconDataNeeded() {
  // Must come before GetStreamProperty, which can answer null while the stream has not been
  // created.
  PrepareStreamProperty(2);
  TStavixStream* icon = GetStreamProperty(2);
  if (icon) icon->SetPosition(0);
  return icon;
}

// Empties the stream but keeps the stream object. GetMethodIconImage reads a size of 0 as having
// no icon and shows index 150 again.
void TSClass_Publication::MethodIconImageClear() {
  TStavixStream* icon = MethodIconDataNeeded();
  if (icon) {
    icon->SetSize(0);
    icon->SetPosition(0);
  }
}

// ------------------------------------------------------------------ publications

STAVIX_IMPLEMENT_CLASS(TSClass_Publications, TS_Stavix)

void TSClass_Publications::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Publication>();
}

void TSClass_Publications::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_Publication::StaticClassInfo());
}

String TSClass_Publications::GetUserClassName() const { return GetMessage(2135); }

TSClass_Publication* TSClass_Publications::Publication(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_Publication>() : nullptr;
}

// The new publication is appended and stays owned by the collection; the pointer returned is for
// filling it in.
TSClass_Publication* TSClass_Publications::AddPublication() {
  return static_cast<TSClass_Publication*>(AddClassToCollection(TSClass_Publication::StaticClassInfo()));
}

void TSClass_Publications::ReadFromConfig() { ReadFromConfig(PublicationConfigFolder()); }

// Appends to what the list already holds, so a second call on the same list would add the files
// again. A refresh therefore starts from a new list.
void TSClass_Publications::ReadFromConfig(const String& configFolder) {
  std::vector<String> files;
  try {
    GetFileList(configFolder, u"*.SPC", files, false);
  } catch (const std::exception&) {
    files.clear();  // a folder that cannot be listed gives no publications
  }
  for (const String& file : files) {
    TSClass_Publication* publication = AddPublication();
    // Set before anything can fail, so a publication whose file cannot be read still tells which
    // file it came from.
    publication->FileName = file;
    // A failure stays with its own file and the loop goes on. LoadException must end up non-empty
    // then, because CheckPublicationConditions recognises a failed load by that text alone; hence
    // the fallbacks from the translated message to what() and at last to the file name. Only
    // running out of memory ends the whole read.
    try {
      // The size is tested before loading, so an oversized file is never read into memory. The
      // limit is 16777216 bytes; a file of exactly that size still loads, and the message shows
      // the limit shifted down to 16.
      const int64_t size = GetFileSize(file);
      if (size > kMaxPublicationFileBytes)
        throw EStavixError::CreateResFmt(60792, {file, Variant::FromInt32(int32_t(kMaxPublicationFileBytes >> 20))});
      publication->LoadStavixClassFromFile(ToUtf8(file), true);
      publication->LoadException.clear();
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      // The publication stays in the list with the text of its failure.
      publication->LoadException = ExceptionMessage(e);
      if (publication->LoadException.empty()) publication->LoadException = FromUtf8(e.what());
      if (publication->LoadException.empty()) publication->LoadException = file;
    }
  }
}

// ------------------------------------------------------------------ user-configured method

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodUserConfig, TSClass_PublicationMethod)

void TSClass_PublicationMethodUserConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Publication>(6);
}

TSClass_Publication* TSClass_PublicationMethodUserConfig::PublicationConfig() const {
  return GetChild<TSClass_Publication>(6);
}

// Answers from the configuration and not from the last run, so an inactive close-database step
// counts here too.
bool TSClass_PublicationMethodUserConfig::CloseMethodAfterExecute() const {
  const TSClass_Publication* publication = PublicationConfig();
  return publication && publication->CloseDatabaseAfterExecute();
}

// Cancel is not reset here: a method whose flag is already up announces its first step and then
// stops without running it. A missing publication or an empty one still produces the begin and end
// events.
void TSClass_PublicationMethodUserConfig::Execute() {
  CloseDatabaseRequested = false;
  const TSClass_Publication* publication = PublicationConfig();
  const TSClass_PublicationElements* steps = publication ? publication->Elements() : nullptr;
  const int count = steps ? steps->Count() : 0;
  TPublicationRunContext context;
  context.Database = Database;
  context.Element = SOMClass;
  context.Cancel = &Cancel;
  context.CallerCancel = CancelFlag;
  // The destructor sends the end event on each way out, including an exception from a step, so a
  // host can close its progress display reliably. It is set up before the begin event.
  struct EndGuard {
    TSClass_PublicationMethodUserConfig* self;
    ~EndGuard() { self->DoExportProgressEnd(); }
  } guard{this};
  // The maximum is one above the number of steps, while the later reports use the plain count.
  // Three steps announce 4 and then report 1 of 3, 2 of 3 and 3 of 3.
  DoExportProgressBegin(count + 1);
  for (int i = 0; i < count; ++i) {
    TSClass_PublicationElement* step = steps->Element(i);
    if (!step) continue;
    // Reported before the Active test, so inactive steps also move the progress on and the numbers
    // have no gaps.
    DoExportProgress(i + 1, count, step->ParsedName(SOMClass));
    // Tested after the progress event, so a handler that sets Cancel stops the run before the
    // announced step starts.
    if (Cancelled()) break;
    if (!step->Active()) continue;
    const bool goOn = step->Execute(context);
    // Copied after each executed step and not at the end, so a request already made survives an
    // exception in a later step.
    CloseDatabaseRequested = CloseDatabaseRequested || context.CloseDatabaseRequested;
    if (!goOn) {
      // A step that answers false raises Cancel, so the host sees the run as cancelled and not as
      // completed.
      Cancel = true;
      break;
    }
  }
}

// ------------------------------------------------------------------ the process-wide list

namespace {

// A function-local static is created on first use and thread-safely, so the lock works whatever
// the initialization order of other globals.
std::mutex& PublicationsMutex() {
  static std::mutex m;
  return m;
}

// Read or change the slot only while holding PublicationsMutex. The list it points to is const and
// may be used without the lock.
std::shared_ptr<const TSClass_Publications>& PublicationsSlot() {
  static std::shared_ptr<const TSClass_Publications> slot;
  return slot;
}

std::shared_ptr<const TSClass_Publications> ReadPublicationList(const String& configFolder) {
  StavixPtr<TSClass_Publications> list = TS_Stavix::CreateGlobal<TSClass_Publications>();
  list->ReadFromConfig(configFolder);
  // Ownership passes from the unique to the shared pointer. The deleter has to be named, as
  // shared_ptr would otherwise use a plain delete.
  return std::shared_ptr<const TSClass_Publications>(list.release(), StavixDeleter());
}

}  // namespace

std::shared_ptr<const TSClass_Publications> GlobalPublications() {
  std::lock_guard lock(PublicationsMutex());
  // The returned copy is made before the lock is released, so a concurrent refresh cannot free the
  // list between reading the slot and holding it.
  return PublicationsSlot();
}

void ReadGlobalPublications(const String& configFolder) {
  // The files are read outside the lock; the swap is one assignment.
  std::shared_ptr<const TSClass_Publications> fresh = ReadPublicationList(configFolder);
  // After the swap, fresh holds the previous list. It was declared before the lock and is
  // destroyed after it, so freeing a large list does not block other threads.
  std::lock_guard lock(PublicationsMutex());
  PublicationsSlot().swap(fresh);
}

void RefreshGlobalPublications() { ReadGlobalPublications(PublicationConfigFolder()); }

void FreeGlobalPublications() {
  // Declared ahead of the lock for the same reason as in the refresh: the list is released once
  // the mutex is free. Holders of the old list keep it until they let go.
  std::shared_ptr<const TSClass_Publications> old;
  std::lock_guard lock(PublicationsMutex());
  PublicationsSlot().swap(old);
}

// Hooks the list into system start-up and shutdown and gives the object tree its access through
// callbacks. Each callback takes its own snapshot, so results of two calls may stem from different
// lists when a refresh falls in between.
void RegisterPublicationsStep() {
  AddSystemLibraryStep(
      TSystemLibraryStep::Publications, u"Publications",
      [](const String&) { RefreshGlobalPublications(); }, [] { FreeGlobalPublications(); });
  TSOM_Services& services = SOMServices();
  // Publications that failed to load are listed as well, since their file name is set before
  // reading.
  services.PublicationFileNames = [] {
    std::vector<String> names;
    if (std::shared_ptr<const TSClass_Publications> list = GlobalPublications())
      for (int i = 0; i < list->Count(); ++i)
        if (const TSClass_Publication* p = list->Publication(i)) names.push_back(p->FileName);
    return names;
  };
  // Each entry shares ownership of the whole list while pointing at one publication in it. Holding
  // a single entry thus keeps the list alive, and the publication stays valid after a refresh.
  services.Publications = [] {
    std::vector<TSOM_PublicationEntry> entries;
    if (std::shared_ptr<const TSClass_Publications> list = GlobalPublications())
      for (int i = 0; i < list->Count(); ++i)
        if (const TSClass_Publication* p = list->Publication(i))
          entries.push_back({p->FileName, std::shared_ptr<const TS_Stavix>(list, p)});
    return entries;
  };
  services.RefreshPublications = [] { RefreshGlobalPublications(); };
}

// Repeated or concurrent calls register the classes once. If a registration throws, the flag stays
// unset and the next call starts again from the first class.
void AddPublicationClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_PublicationElement::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationElementSQLExecute::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationElementExportGroundDesc::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationElementUnzipDataSequences::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationElementCloseDatabase::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationElements::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationConfig::StaticClassInfo());
    AddImplementedClass(TSClass_Publication::StaticClassInfo());
    AddImplementedClass(TSClass_Publications::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethodUserConfig::StaticClassInfo());
  });
}

}  // namespace stavix
