// The document archive of a project database: its four tables, the rows of
// document data, links, descriptions and folder trees, adding, deleting and
// finding documents, the holders that have documents and the folder aliases.
//
// Every value from a document, a holder key or a request is bound as a
// parameter. The two BLOB columns are addressed by a clause of literal text:
// there the document id is an integer and the holder key is checked first.
#include <algorithm>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixZip.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ADC_Services.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

namespace adcutil {

// Strips spaces and tabs at both ends only; inner blanks, line breaks and other white space stay.
// A text made of blanks gives an empty string, because the first loop runs b up to e and the
// second then stops at once.
String TrimBlank(StringView s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return String(s.substr(b, e - b));
}

// Leaves v untouched on failure, so a caller can preset a default, as the location number 0 in
// DOCUMENTS_GetChildADCList. The text is parsed in 64 bits first: " 42 " gives 42, while
// "3000000000" parses but is refused instead of wrapping to a negative id.
bool TryInt32(StringView text, int32_t& v) {
  int64_t x = 0;
  if (!SDO_TextToInt64(TrimBlank(text), x) || x < INT32_MIN || x > INT32_MAX) return false;
  v = int32_t(x);
  return true;
}

namespace {
// A whitelist of ASCII characters: quotes, blanks, percent signs and letters outside A to Z fail,
// and so does an empty text.
bool ADCKeyChars(StringView s, size_t maxLen, bool allowQuestion) {
  if (s.empty() || s.size() > maxLen) return false;
  for (char16_t c : s) {
    const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
                    c == u'_' || c == u'-' || (allowQuestion && c == u'?');
    if (!ok) return false;
  }
  return true;
}
}  // namespace

void CheckHolderKey(const String& projectID, const String& invID) {
  if (!ADCKeyChars(projectID, 6, false) || !ADCKeyChars(invID, 16, true))
    throw EStavixError::CreateResFmt(kADCMsgInvalidHolder, {projectID, invID});
}

// Stricter than CheckHolderKey: exactly six letters or digits. The id goes into LIKE patterns,
// where an underscore or a percent sign would act as a wildcard and match the rows of other
// projects.
void CheckProjectID(const String& projectID) {
  bool ok = projectID.size() == 6;
  for (char16_t c : projectID)
    ok = ok && ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'));
  if (!ok) throw EStavixError::CreateResFmt(kADCMsgInvalidHolder, {projectID, String()});
}

// Drops every character that is not an ASCII letter or digit, so "p-d.f" becomes "pdf" and no dot
// or path separator can get into a file name. If nothing is left the result is "dat".
String SafeExtension(StringView type) {
  String ext;
  for (char16_t c : type) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) ext += c;
    if (ext.size() >= kADCMaxExtensionLength) break;
  }
  return ext.empty() ? String(u"dat") : ext;
}

StavixPtr<TSClass_Table> NewTable(const TSClass_TableStructure& structure) {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->AssignClass(&structure);
  return t;
}

// Reads into a scratch table and appends copies of its rows to target, so rows already in target
// stay. Pass an empty target to get just the result of the query.
int ReadRows(TPJO_Database& db, const String& tableName, const String& fieldList,
             const TSDO_SQLCondition& condition, const String& orderBy, TSClass_Table& target) {
  auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
  const int n =
      db.ReadUnstructuredTableData(tableName, fieldList, condition, orderBy, false, *rows, TReadTableContentOptions{});
  for (int i = 0; i < rows->RecordCount(); ++i) target.AppendRecord()->AssignValues(*rows->GetRecord(i));
  return n;
}

}  // namespace adcutil

namespace {

// The order matters: DOCUMENTS_CheckOrCreateADCTables treats index 3, the alias table, differently
// from the others.
const char16_t* const kADCArchiveTables[4] = {u"ADCDATA", u"ADCLINK", u"ADCSTRUC", u"ADCALIAS"};

// A missing structure is an error here, unlike the lookups in DatabaseStructures() further down,
// whose callers return quietly. When it happens during DOCUMENTS_Check, the exception ends there
// and the database opens without documents.
TSClass_TableStructure& ADCSystemStructure(const String& descriptor) {
  TSClass_SystemStructures* sys = SystemStructures();
  TSClass_TableStructure* s = sys ? sys->GetSystemStructure(descriptor) : nullptr;
  if (!s) throw EStavixError::CreateStr(u"The system table " + descriptor + u" has no built-in structure.");
  return *s;
}

// The names of the columns 0 to last, comma-separated.
String ADCFieldList(const TSClass_FieldDefs& defs, int last) {
  String r;
  // The bound is inclusive and cut at the number of columns: last = 2 names the first three. The
  // readers fetch values by column position, so the names must keep the order of the structure.
  for (int i = 0; i <= last && i < defs.Count(); ++i) {
    if (i) r += u",";
    r += defs.GetFieldName(i);
  }
  return r;
}

// The stored type is a plain number and is range-checked before the cast to the enumeration. A
// missing field, zero, a negative number or one above ftShortint falls back to ftBlob.
TSDO_FieldType ADCBlobFieldType(const TSClass_FieldDefs& defs, const String& field) {
  const TSClass_FieldDef* f = defs.FindFieldDef(field);
  const int32_t phys = f ? f->PhysicalDataType : 0;
  if (phys <= 0 || phys > int32_t(TSDO_FieldType::ftShortint)) return TSDO_FieldType::ftBlob;
  return TSDO_FieldType(uint8_t(phys));
}

TSDO_SQLCondition ADCHolderCondition(const String& projectID, const String& invID) {
  TSDO_SQLCondition c;
  c.Text(u"(PRJ_ID = ").Value(projectID).Text(u") AND (INVID = ").Value(invID).Text(u")");
  return c;
}

}  // namespace


// ================================================================ availability

void TPJO_Database::DOCUMENTS_Check(bool emptyDatabase) {
  // An empty database has no tables to check yet; HasADCTabs keeps its value.
  if (emptyDatabase) return;
  try {
    // The called method sets HasADCTabs itself before it reads the aliases. If that reading
    // throws, the flag is already true, and the handler below has to take it back.
    DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_Check);
    HasADCTabs = true;
  } catch (...) {
    // a database without the archive tables opens without documents
    HasADCTabs = false;
  }
}

void TPJO_Database::DOCUMENTS_CheckOrCreateADCTables(TDDLAction action) {
  // Once the flag is set nothing is checked or registered again. To repeat the work, HasADCTabs
  // must be false first.
  if (HasADCTabs) return;
  if (action == TDDLAction::tddl_CheckOrCreate) TABLES_UniquePrepareDatabase();
  TSDO_DF_DDLCommandSet set;
  TSDO_DF_DDLCommand* commands[4] = {};
  const TSClass_TableStructure* structures[4] = {};
  for (int i = 0; i < 4; ++i) {
    structures[i] = &ADCSystemStructure(kADCArchiveTables[i]);
    // The command is kept because its TabDef is needed after the set has run, when the structures
    // are registered in the second loop.
    commands[i] = AddDDLCommand(set, action, String(u"ADC_") + kADCArchiveTables[i], *structures[i]->FieldDefs());
    if (i == 3) commands[i]->CommandOptions.Include(TCheckTableOption::ctopt_ExpandStructure);
  }
  SDO_DDLCommandSet(set);
  for (int i = 0; i < 4; ++i) {
    // An entry under the same name is removed before the new one is added, so a repeated run does
    // not leave two structures for one table. The other methods find the archive tables through
    // this registry, and most of them do nothing when the entry is missing.
    DatabaseStructures()->DeleteTableStructure(kADCArchiveTables[i]);
    DatabaseStructures()->AddDatabaseStructure(*structures[i], commands[i]->TabDef, false);
  }
  HasADCTabs = true;
  // Comes last because reading the aliases looks up the ADCALIAS structure registered just above.
  DOCUMENTS_GetADCAliasNames();
}

// The database's own definitions win over the main ones. They are returned through a shared
// pointer that owns nothing: it does not keep the object alive, so a caller must not hold it
// beyond the life of those definitions. The main definitions come with whatever ownership their
// function gives.
std::shared_ptr<const TADCObjectTypeDefs> TPJO_Database::DOCUMENTS_GetObjectTypeDefs() const {
  if (const auto* own = dynamic_cast<const TADCObjectTypeDefs*>(ADCObjectTypeDefs()))
    return std::shared_ptr<const TADCObjectTypeDefs>(std::shared_ptr<const TADCObjectTypeDefs>(), own);
  return ADCMainObjectTypeDefs();
}

bool TPJO_Database::DOCUMENTS_CanUse() const { return DOCUMENTS_GetObjectTypeDefs()->Enabled; }

bool TPJO_Database::DOCUMENTS_AllowOnNode(int level) const {
  // The range check keeps the shift below within the eight levels 0 to 7.
  if (!DOCUMENTS_CanUse() || level < 0 || level > 7) return false;
  // ObjectNodes is a bit mask with one bit for each level. A value of 5, binary 101, allows
  // documents on levels 0 and 2 and refuses them on level 1.
  return (DOCUMENTS_GetObjectTypeDefs()->ObjectNodes & (1u << level)) != 0;
}

namespace {
bool ADCHasDescriptionType(const TSClass_ObjectTypeDefinitions& otd) {
  return otd.HasTableStructureByType(33, false);
}
// The database file of a database that is a file on the desktop; empty for a server.
String ADCDesktopFile(const TPJO_Database& db) {
  const TSDO_ProviderType p = db.ProviderType();
  if (p != TSDO_ProviderType::ProviderType_SQLite && p != TSDO_ProviderType::ProviderType_MSAccess) return String();
  return db.DesktopDBFileName();
}
// The projects of the project list (setting and condition ignored); an
// unreadable list gives none, the holders are then named by their ids.
std::vector<TPJO_DocumentProjectEntry> ADCReadProjects(TPJO_Database& db) {
  std::vector<TPJO_DocumentProjectEntry> projects;
  try {
    auto list = TS_Stavix::CreateRoot<TSClass_ProjectList>();
    db.PRJMAN_ReadProjectList(*list, true, true);
    for (int i = 0; i < list->Count(); ++i)
      if (const TSClass_ProjectParams* p = list->Project(i))
        projects.push_back({p->PrjID(), p->PrjName(), p->GetIsReadOnly()});
  } catch (const std::exception&) {
    // Some projects may already be in the vector when a later one throws. Clearing it makes the
    // result all or nothing, so that callers do not show a list that is named in part.
    projects.clear();
  }
  return projects;
}
}  // namespace

bool TPJO_Database::DOCUMENTS_ShowDocumentsOnNode(int level) const {
  return DetailsInObjectManager() && DOCUMENTS_AllowOnNode(level) && ADCHasDescriptionType(*DatabaseOTD());
}

bool TPJO_Database::DOCUMENTS_CheckDocumentRefresh() const {
  return DOCUMENTS_CanUse() && ADCHasDescriptionType(*DatabaseOTD()) && DetailsInObjectManager();
}

TADCAddObjectInfo TPJO_Database::DOCUMENTS_GetTypeInfo(const String& type) const {
  return DOCUMENTS_GetObjectTypeDefs()->GetTypeInfo(type);
}

// The limit is in units of 1024 bytes, as DOCUMENTS_UpdateDocumentData multiplies it: 2048 stands
// for 2,097,152 bytes.
int32_t TPJO_Database::DOCUMENTS_MaxDocumentSize(const String& type) const {
  return DOCUMENTS_GetTypeInfo(type).MaxDBSize;
}

String TPJO_Database::DOCUMENTS_GetTypeIncludeFilter() const {
  return DOCUMENTS_GetObjectTypeDefs()->GetDocumentTypeIncludeFilter();
}

const std::vector<String>* TPJO_Database::DOCUMENTS_GetConfigTree(TADC_TreeEntryType linkType) const {
  return DOCUMENTS_GetObjectTypeDefs()->GetDefTree(linkType);
}

// ================================================================ records

std::unique_ptr<TADCObject> TPJO_Database::DOCUMENTS_CreateADCObjectFromRecord(const TSClass_Record& r,
                                                                               const String& projectID,
                                                                               const String& invID) {
  // The values are taken by position, so the record needs the columns 0 to 8 in the order of the
  // ADCDATA structure; callers read with lastColumn 8. The holder is not part of that row and
  // comes from the caller. The content is not loaded here.
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_DB = this;
  doc->ADC_PRJID = projectID;
  doc->ADC_INVID = invID;
  doc->ADC_ID = r.GetValueInt(0);
  doc->ADC_TYPE = adcutil::TrimBlank(r.GetValue(1));
  doc->ADC_DESC = adcutil::TrimBlank(r.GetValue(2));
  doc->ADC_OPT = r.GetValueInt(3);
  doc->ADC_NAME = r.GetValue(4);
  doc->ADC_FILE = r.GetValue(5);
  doc->ADC_DATETIME = r.GetValueTimeStamp(6, 7);
  doc->ADC_SIZE = r.GetValueInt(8);
  return doc;
}

void TPJO_Database::DOCUMENTS_HandleDocumentData(TExeCmdAction action, TADCObject& doc, bool withContent) {
  auto table = CreateTableFromDatabaseStr(u"ADCDATA");
  if (!table) return;
  TSClass_Record* r = table->AppendRecord();
  // The id alone is enough for a delete; the other columns are filled just for insert and update.
  r->SetValueInt(0, doc.ADC_ID);
  if (action == TExeCmdAction::tecmd_insert || action == TExeCmdAction::tecmd_update) {
    r->SetValue(1, doc.ADC_TYPE);
    r->SetValue(2, doc.ADC_DESC);
    r->SetValueInt(3, doc.ADC_OPT);
    r->SetValue(4, doc.ADC_NAME);
    // A date of 0 means that none is known, and both date columns are then left unset.
    if (doc.ADC_DATETIME != 0) r->SetValueTimeStamp(6, 7, doc.ADC_DATETIME);
    // A document is either stored or linked. With content the row records the size and an empty
    // file name; without it the size is 0 and the file name holds the path or address.
    // DOCUMENTS_GetLinkedADCFileNames relies on this when it skips rows with an empty file name.
    if (withContent) {
      r->SetValueInt(8, doc.ADC_SIZE);
      r->SetValue(5, String());
    } else {
      r->SetValueInt(8, 0);
      r->SetValue(5, doc.ADC_FILE);
    }
  }
  // The content column is not written here. DOCUMENTS_WriteDocumentData puts it into the row
  // separately, addressed by the same ADC_ID.
  IDCMD_RecordActionExecute(action, r, SDO_GetPrefixTabName(u"ADC_ADCDATA"), u"ADC_ID", *table->FieldDefs(), 8,
                            false);
}

// The row must exist already, since the content is written into the row with this ADC_ID;
// DOCUMENTS_AddDocument therefore inserts it first. ADC_SIZE must hold the number of bytes in
// ADC_DATA as they are stored, packed if the type is packed, or the check after writing fails.
void TPJO_Database::DOCUMENTS_WriteDocumentData(TADCObject& doc) {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCDATA");
  if (!s) return;
  try {
    // Missing content is treated as an empty stream. It does not pass as a stored document: the
    // read back below refuses a content of zero bytes.
    if (!doc.ADC_DATA) doc.ADC_DATA = std::make_unique<TMemoryStream>();
    SDO_PutBlobData(SDO_GetOwnerPrefixTabName(u"ADC_ADCDATA"), u"ADC_DATA",
                    u"(ADC_ID = " + IntToStr(doc.ADC_ID) + u")", ADCBlobFieldType(*s->FieldDefs(), u"ADC_DATA"),
                    *doc.ADC_DATA);
    // verify: the content read back must have the size recorded
    std::unique_ptr<TMemoryStream> kept = std::move(doc.ADC_DATA);
    // Reading replaces doc.ADC_DATA, so the caller's stream waits in kept and is put back on both
    // paths. Without this a failed check would leave the document without the content that was to
    // be saved.
    try {
      // Read without unpacking, because ADC_SIZE counts the stored bytes.
      DOCUMENTS_ReadDocumentData(doc, false);
      if (int64_t(doc.ADC_DATA->Size()) != int64_t(doc.ADC_SIZE)) throw EStavixError::CreateRes(2872);
    } catch (...) {
      doc.ADC_DATA = std::move(kept);
      throw;
    }
    doc.ADC_DATA = std::move(kept);
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 2873, -1, {doc.ADC_NAME, doc.ADC_ID});
  }
}

void TPJO_Database::DOCUMENTS_ReadDocumentData(TADCObject& doc, bool unzip) {
  try {
    // The old content goes first, so after a failure the document has none at all; the handler
    // also drops a stream that was read but could not be unpacked.
    doc.UnLoadData();
    auto stream = std::make_unique<TMemoryStream>();
    SDO_GetBlobData(u"SELECT ADC_DATA FROM " + SDO_GetOwnerPrefixTabName(u"ADC_ADCDATA") + u" WHERE (ADC_ID = " +
                        IntToStr(doc.ADC_ID) + u")",
                    *stream);
    // No bytes means that the row is missing or has no content, which is also the case for a
    // linked document. Both are reported as an error instead of giving an empty document.
    if (stream->Size() == 0) throw EStavixError::CreateRes(2886);
    // Back to the start, so that whoever reads the stream next begins at the first byte.
    stream->SetPosition(0);
    doc.ADC_DATA = std::move(stream);
    // the maximum size of the type counted the packed content when it was
    // stored; the unpacked content is bounded only as every archive entry is
    if (unzip && doc.DataZipped()) doc.UnZip(false);
  } catch (const std::exception& e) {
    doc.ADC_DATA.reset();
    ReRaiseWithMessage(e, 2, 2859, -1, {doc.ADC_NAME, doc.ADC_ID});
  }
}

namespace {
// The question after a refused or failed update: true unless the user cancels.
bool ADCAskSaveChangedContent(const TADCObject& doc, const TMemoryStream& content, uint16_t messageID) {
  const String text = GetMessage(messageID) + u" " + GetMessage(2888);
  const int answer = MessageDlgButtons(text, GetMessage(1732), TMsgDlgType::mtConfirmation,
                                       TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel},
                                       TMsgDlgBtn::mbNo);
  // No gives up the changed content and lets the caller go on. Yes goes on only after the content
  // has been written to a file, so a cancelled file dialog counts as Cancel and returns false.
  if (answer == mrNo) return true;
  if (answer != mrYes) return false;
  TEIO_SaveName save;
  save.Filters.push_back(doc.GetFileSaveFilter());
  save.FileName = doc.ADC_NAME;
  if (!save.Execute()) return false;
  VariantBytesToFile(content.Data(), save.FileName);
  return true;
}
}  // namespace

// A result of true does not prove that the database holds the new content: it is also returned
// when the change was refused or failed and the user gave it up or saved it to a file. Just false
// means that the user cancelled.
bool TPJO_Database::DOCUMENTS_UpdateDocumentData(TADCObject& doc, const TMemoryStream& newContent,
                                                 double newDateTime) {
  auto stored = std::make_unique<TMemoryStream>(newContent.Data());
  const bool zipped = doc.DataZipped();
  // Packing comes before the size check because the limit applies to the bytes as they are stored.
  if (zipped) ZipToStream(*stored, doc.GetZipName());
  const int64_t size = int64_t(stored->Size());
  // The product is formed in 64 bits: a limit of 4,000,000 gives 4,096,000,000, which does not fit
  // 32 bits. A content of exactly the limit passes, one byte more leads to the question. At this
  // point the document is still unchanged.
  if (size > int64_t(DOCUMENTS_MaxDocumentSize(doc.ADC_TYPE)) * 1024)
    return ADCAskSaveChangedContent(doc, newContent, 2887);
  // Old content, size and date are set aside before the document changes, because the write takes
  // its values from the document itself and a failure must be able to undo them.
  std::unique_ptr<TMemoryStream> oldData = std::move(doc.ADC_DATA);
  const int32_t oldSize = doc.ADC_SIZE;
  const double oldDate = doc.ADC_DATETIME;
  doc.ADC_DATA = std::move(stored);
  doc.ADC_SIZE = int32_t(size);
  doc.ADC_DATETIME = newDateTime;
  try {
    // Content and row change together: a failure in either leaves no new content beside an old
    // size. The check inside the write compares with doc.ADC_SIZE in memory, which is why the size
    // is set before the transaction.
    SDO_InTransaction([&] {
      DOCUMENTS_WriteDocumentData(doc);
      DOCUMENTS_HandleDocumentData(TExeCmdAction::tecmd_update, doc, true);
    });
  } catch (const std::exception&) {
    // the transaction left the stored row as it was; the document takes its old state again
    doc.ADC_DATA = std::move(oldData);
    doc.ADC_SIZE = oldSize;
    doc.ADC_DATETIME = oldDate;
    return ADCAskSaveChangedContent(doc, newContent, 2889);
  }
  // Memory goes back to the unpacked content, as after a normal read with unpacking, while
  // ADC_SIZE stays the packed size.
  if (zipped) doc.ADC_DATA = std::make_unique<TMemoryStream>(newContent.Data());
  return true;
}

// The link row is addressed by ADC_ID alone, so a delete needs no holder. An update gives the
// document the holder named in ADC_PRJID and ADC_INVID.
void TPJO_Database::DOCUMENTS_HandleADCLink(TExeCmdAction action, const TADCObject& doc) {
  auto table = CreateTableFromDatabaseStr(u"ADCLINK");
  if (!table) return;
  TSClass_Record* r = table->AppendRecord();
  r->SetValueInt(0, doc.ADC_ID);
  if (action == TExeCmdAction::tecmd_insert || action == TExeCmdAction::tecmd_update) {
    r->SetValue(1, doc.ADC_PRJID);
    r->SetValue(2, doc.ADC_INVID);
  }
  IDCMD_RecordActionExecute(action, r, SDO_GetPrefixTabName(u"ADC_ADCLINK"), u"ADC_ID", *table->FieldDefs(), 2,
                            false);
}

namespace {
// The description structure (table kind 33) of a describing object type.
TSClass_TableStructure* ADCDescriptionStructure(const TPJO_Database& db, const String& objectType) {
  // An empty or unknown object type gives null before its structure is asked for. Callers take
  // null as "this document has no description" and return without an error.
  if (objectType.empty() || !db.DatabaseOTD()->FindObjectType(objectType, false)) return nullptr;
  return db.DatabaseOTD()->TableStructureByType(33, false, objectType);
}
}  // namespace

void TPJO_Database::DOCUMENTS_LoadDocumentDescription(TADCObject& doc) {
  TSClass_TableStructure* s = ADCDescriptionStructure(*this, doc.ADC_DESC);
  if (!s) return;
  TABLES_CheckObjectTypeADCTables(doc.ADC_DESC);
  auto table = adcutil::NewTable(*s);
  adcutil::ReadRows(*this, SDO_GetPrefixTabName(u"ADC_" + s->Description()->Tab_Desc()), u"*",
                    TSDO_SQLCondition::Compare(u"ADC_ID", u"=", int64_t(doc.ADC_ID)), String(), *table);
  while (table->RecordCount() > 1) table->DeleteRecord(table->RecordCount() - 1);
  // After loading there is exactly one row: surplus ones are dropped from the end, and a missing
  // one is made up with just the id. Such a row exists in memory only until
  // DOCUMENTS_HandleDescription writes it.
  if (table->RecordCount() == 0) table->AppendRecord()->SetValueInt(0, doc.ADC_ID);
  doc.ADC_DESCTable = std::move(table);
}

void TPJO_Database::DOCUMENTS_HandleDescription(TExeCmdAction action, TADCObject& doc) {
  TSClass_TableStructure* s = ADCDescriptionStructure(*this, doc.ADC_DESC);
  if (!s) return;
  TABLES_CheckObjectTypeADCTables(doc.ADC_DESC);
  // A document without a loaded description still gets a table with one row, so an insert writes a
  // row that holds at least the id, and a delete works on a document that carries no more than id
  // and type.
  if (!doc.ADC_DESCTable) doc.ADC_DESCTable = adcutil::NewTable(*s);
  if (doc.ADC_DESCTable->RecordCount() == 0) doc.ADC_DESCTable->AppendRecord();
  TSClass_Record* r = doc.ADC_DESCTable->GetRecord(0);
  // Set on each call, because the row may have been filled before DOCUMENTS_AddDocument gave the
  // document its id.
  r->SetValueInt(0, doc.ADC_ID);
  // The depths go into the columns 2 and 3, so the description needs at least four columns;
  // shorter ones are written without depths.
  if (doc.ADC_DepthInfo && doc.ADC_DESCTable->FieldDefs()->Count() > 3) {
    r->SetValueReal(2, doc.ADC_DepthInfo->DepthTop);
    r->SetValueReal(3, doc.ADC_DepthInfo->DepthBottom);
  }
  IDCMD_RecordActionExecute(action, r, SDO_GetPrefixTabName(u"ADC_" + s->Description()->Tab_Desc()), u"ADC_ID",
                            *doc.ADC_DESCTable->FieldDefs(), -1, false);
}

void TPJO_Database::DOCUMENTS_HandleStructure(TExeCmdAction action, TADCObjects& list) {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCSTRUC");
  if (!s) return;
  const String table = SDO_GetPrefixTabName(u"ADC_ADCSTRUC");
  // the holder's row, its values bound
  const TSDO_SQLCondition holder = ADCHolderCondition(list.PRJID, list.INVID);
  // The text from Render() and the values from AssignParams() must come from the same condition,
  // since the rendered clause expects exactly these parameters.
  TSDO_DF_DataRecord holderParams;
  holder.AssignParams(holderParams);
  // Shared by insert and update. The key is checked before the clause is used, and without a tree
  // in memory nothing is written, so the stored one stays.
  auto writeTree = [&] {
    adcutil::CheckHolderKey(list.PRJID, list.INVID);
    if (!list.DocumentStructure) return;
    TMemoryStream data;
    list.DocumentStructure->SaveToBytes(data);
    SDO_PutBlobData(SDO_GetOwnerPrefixTabName(u"ADC_ADCSTRUC"), u"STRUCDEF", holder.Render(), holderParams,
                    ADCBlobFieldType(*s->FieldDefs(), u"STRUCDEF"), data);
  };
  switch (action) {
    case TExeCmdAction::tecmd_insert: {
      adcutil::CheckHolderKey(list.PRJID, list.INVID);
      // The content column can be filled only in a row that exists, so the row is inserted first
      // and the tree written into it. One transaction keeps a failed tree from leaving an empty
      // row behind.
      SDO_InTransaction([&] {
        auto row = adcutil::NewTable(*s);
        TSClass_Record* r = row->AppendRecord();
        r->SetValue(0, list.PRJID);
        r->SetValue(1, list.INVID);
        // Taken out of the insert, because writeTree supplies this column afterwards.
        row->FieldDefs()->RemoveField(u"STRUCDEF");
        InsertTableData(table, *row, true);
        writeTree();
      });
      // Callers choose between insert and update by this flag. If it stayed true, the next save
      // would insert a second row for the same holder.
      list.NewDocTree = false;
      break;
    }
    case TExeCmdAction::tecmd_update:
      writeTree();
      break;
    case TExeCmdAction::tecmd_delete:
      DeleteTableData(table, holder);
      break;
    case TExeCmdAction::tecmd_select:
      try {
        TMemoryStream data;
        SDO_GetBlobData(
            u"SELECT STRUCDEF FROM " + SDO_GetOwnerPrefixTabName(u"ADC_ADCSTRUC") + u" WHERE " + holder.Render(),
            holderParams, data);
        // The list changes only when a stored tree was found and could be loaded. Otherwise
        // DocumentStructure and NewDocTree keep what they had, which is why
        // DOCUMENTS_GetADCObjects resets both before it selects.
        if (data.Size() > 0) {
          list.DocumentStructure = TSClass_DocumentStructure::LoadFromBytes(data);
          list.NewDocTree = false;
        }
      } catch (const std::exception&) {
        // a holder whose stored tree cannot be read gets a new one from its documents
      }
      break;
  }
}

void TPJO_Database::DOCUMENTS_GetEGISDocInfo(TADCObject& doc, String& info) {
  // The text stays empty if the document has no describing type or its table has no such column.
  info.clear();
  if (!ADCDescriptionStructure(*this, doc.ADC_DESC)) return;
  // Loading replaces doc.ADC_DESCTable, so description values changed in memory but not yet
  // written are lost.
  DOCUMENTS_LoadDocumentDescription(doc);
  if (TSClass_Record* r = doc.ADC_DESCRecord())
    if (r->ParentTable() && r->ParentTable()->FieldDefs()->HasField(u"EGISDISOPT")) info = r->GetValue(u"EGISDISOPT");
}

void TPJO_Database::DOCUMENTS_SetEGISDocInfo(TADCObject& doc, const String& info) {
  if (!ADCDescriptionStructure(*this, doc.ADC_DESC)) return;
  // The stored row is loaded first, so that the update writes the other columns back with their
  // stored values and changes just this one.
  DOCUMENTS_LoadDocumentDescription(doc);
  TSClass_Record* r = doc.ADC_DESCRecord();
  if (!r || !doc.ADC_DESCTable->FieldDefs()->HasField(u"EGISDISOPT")) return;
  r->SetValueByFieldName(u"EGISDISOPT", info);
  DOCUMENTS_HandleDescription(TExeCmdAction::tecmd_update, doc);
}

// ================================================================ documents

void TPJO_Database::DOCUMENTS_AddDocument(TADCObject& doc, bool withContent) {
  // Everything runs in one transaction, in this order: the id, the data row, the content that
  // needs the row, then link and description, which refer to the id. The folder tree of the holder
  // is not touched; callers add the document there themselves.
  SDO_InTransaction([&] {
    doc.ADC_ID = GetFreeID(SDO_GetPrefixTabName(u"ADC_ADCDATA"), u"ADC_ID", TSDO_SQLCondition(), LastADCObjID);
    DOCUMENTS_HandleDocumentData(TExeCmdAction::tecmd_insert, doc, withContent);
    if (withContent) {
      try {
        DOCUMENTS_WriteDocumentData(doc);
      } catch (...) {
        // The row is removed by hand as well. A failure of this delete is swallowed so that the
        // error of the content write is the one the caller sees.
        try {
          DOCUMENTS_HandleDocumentData(TExeCmdAction::tecmd_delete, doc, false);
        } catch (...) {
          // the rollback removes the row as well
        }
        throw;
      }
    }
    // Without the link row the document would not appear under its holder, because
    // DOCUMENTS_ReadDocumentInfos selects through ADCLINK.
    DOCUMENTS_HandleADCLink(TExeCmdAction::tecmd_insert, doc);
    DOCUMENTS_HandleDescription(TExeCmdAction::tecmd_insert, doc);
  });
}

TADCObject* TPJO_Database::DOCUMENTS_AddPhoto(TADCObjects& list, TSClass_DocumentStructureNode* parentFolder,
                                              const TMemoryStream& photo, const String& name) {
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_TYPE = u"JPG";
  doc->ADC_NAME = name;
  doc->ADC_DB = this;
  doc->ADC_DATETIME = Ext_Str::NowDateTime();
  doc->ADC_PRJID = list.PRJID;
  doc->ADC_INVID = list.INVID;
  doc->ADC_DESC = u"AD_FOTO";
  doc->ADC_DATA = std::make_unique<TMemoryStream>(photo.Data());
  doc->ADC_SIZE = int32_t(photo.Size());
  // Must come before the tree is changed: the document gets its id here, and tree nodes refer to
  // documents by id.
  DOCUMENTS_AddDocument(*doc, true);
  list.AddDocument(parentFolder, *doc);
  DOCUMENTS_HandleStructure(list.NewDocTree ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update, list);
  // The list takes ownership. The returned pointer is valid as long as the list keeps the
  // document.
  return list.Add(std::move(doc));
}

std::unique_ptr<TADCObject> TPJO_Database::DOCUMENTS_InsertLink(TADCObjects& list, const String& input, bool webLink,
                                                                const String& describingType) {
  // Checked before anything is written, so an unknown describing type leaves neither a row nor a
  // tree entry.
  if (!DatabaseOTD()->FindObjectType(describingType, false))
    throw EStavixError::CreateResFmt(8522, {describingType});
  auto doc = std::make_unique<TADCObject>();
  doc->ADC_DB = this;
  if (webLink) {
    doc->ADC_TYPE = u"URL";
    doc->ADC_FILE = doc->ADC_NAME = input;
    doc->ADC_DATETIME = Ext_Str::NowDateTime();
  } else {
    doc->ADC_TYPE = FileExtNoDot(input);
    // The path is stored with the alias in place of its folder. If $DOCS$ stands for D:\docs, then
    // D:\docs\a.pdf is kept as $DOCS$\a.pdf, and the link follows when the alias gets another
    // path.
    doc->ADC_FILE = DOCUMENTS_GetADCAliasFileName(input);
    doc->ADC_NAME = ExtractFileName(input);
    doc->ADC_DATETIME = GetFileDate(input);
  }
  // Links belong to the database itself, whatever holder the list has; the list serves for the
  // folder tree.
  doc->ADC_PRJID = u"DBDEF";
  doc->ADC_INVID = u"DATABASE";
  doc->ADC_DESC = describingType;
  DOCUMENTS_AddDocument(*doc, false);
  DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, list);
  // If the list has no tree and none is stored for its holder, the link is saved without a tree
  // entry. Otherwise it goes into one fixed folder, which is created on first use. The new
  // document is not added to the list's own documents; the caller owns it.
  if (list.DocumentStructure) {
    const String folderName = GetMessage(8161);
    TSClass_DocumentStructureNode* folder = list.DocumentStructure->FindFolder(folderName);
    if (!folder) folder = list.DocumentStructure->AddPath(folderName, TADC_TreeEntryType::AdcTet_Unknown, nullptr);
    list.AddDocument(folder, *doc);
    DOCUMENTS_HandleStructure(list.NewDocTree ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update, list);
  }
  return doc;
}

std::unique_ptr<TADCObject> TPJO_Database::DOCUMENTS_InsertDocumentLink(TADCObjects& list, const String& fileName,
                                                                        const String& describingType) {
  if (!FileExists(fileName)) return nullptr;
  return DOCUMENTS_InsertLink(list, fileName, false, describingType);
}

void TPJO_Database::DOCUMENTS_DeleteDocument(const TADCObject& doc) {
  // The delete needs the id for all three tables and the describing type to find the description
  // table. Working on a copy keeps the caller's document and its loaded description unchanged. The
  // holder's folder tree keeps its entry until the caller changes it.
  TADCObject copy;
  copy.ADC_ID = doc.ADC_ID;
  copy.ADC_DESC = doc.ADC_DESC;
  SDO_InTransaction([&] {
    DOCUMENTS_HandleDescription(TExeCmdAction::tecmd_delete, copy);
    DOCUMENTS_HandleADCLink(TExeCmdAction::tecmd_delete, copy);
    DOCUMENTS_HandleDocumentData(TExeCmdAction::tecmd_delete, copy, false);
  });
}

TSDO_SQLCondition TPJO_Database::DOCUMENTS_LocationINVIDCondition(const String& projectID, int32_t locationID) const {
  adcutil::CheckProjectID(projectID);
  // The location number takes four digits inside the holder key, so 0 to 9999 is the range that
  // can occur.
  if (locationID < 0 || locationID > 9999)
    throw EStavixError::CreateResFmt(kADCMsgInvalidHolder, {projectID, IntToStr(locationID)});
  TSDO_SQLCondition c;
  c.Text(u"INVID LIKE ").Value(GetSQLINVIDJoker(projectID, locationID));
  return c;
}

void TPJO_Database::DOCUMENTS_DeleteADCObjects(const String& projectID, int32_t locationID) {
  if (!HasADCTabs) return;
  // A location of -1 selects the whole project, including the documents kept on the project
  // itself. Other values go through the checked pattern and throw when they are out of range.
  const TSDO_SQLCondition condition = locationID == -1 ? TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", projectID)
                                                       : DOCUMENTS_LocationINVIDCondition(projectID, locationID);
  SDO_InTransaction([&] {
    std::vector<int32_t> ids;
    // The ids come from the link rows, so they have to be collected before the first document is
    // deleted.
    DOCUMENTS_GetADCObjectIDs(condition, ids);
    if (!ids.empty()) {
      // The columns up to 2 are enough: DOCUMENTS_DeleteDocument needs the id and the describing
      // type.
      StavixPtr<TSClass_Table> rows = DOCUMENTS_GetADCDatasByIDs(ids, 2);
      for (int i = 0; rows && i < rows->RecordCount(); ++i) {
        TADCObject doc;
        doc.ADC_ID = rows->GetRecord(i)->GetValueInt(0);
        doc.ADC_DESC = adcutil::TrimBlank(rows->GetRecord(i)->GetValue(2));
        DOCUMENTS_DeleteDocument(doc);
      }
    }
    // The folder trees are selected by the same condition, as ADCSTRUC has the same two key
    // columns as the link table. They go in the same transaction, so no tree is left that names
    // deleted documents.
    if (DatabaseStructures()->TableStructureByDescriptor(u"ADCSTRUC"))
      DeleteTableData(SDO_GetPrefixTabName(u"ADC_ADCSTRUC"), condition);
  });
}

// Folders in nodes are not searched: a document below a folder moves only if its own node is in
// the list too. Neither holder's tree is saved here, so the callers have to write both.
void TPJO_Database::DOCUMENTS_ChangeADCLinks(const std::vector<TSClass_DocumentStructureNode*>& nodes,
                                             TADCObjects& source, TADCObjects& destination) {
  if (!DatabaseStructures()->TableStructureByDescriptor(u"ADCLINK")) return;
  const String table = SDO_GetPrefixTabName(u"ADC_ADCLINK");
  // The table name is joined into the statement as text and cannot be bound, hence the check
  // before it is used.
  SDO_CheckTableName(table);
  TSDO_DF_ExecuteCommandSet set;
  std::vector<TADCObject*> moved;
  for (TSClass_DocumentStructureNode* node : nodes) {
    if (node->IsDocument()) {
      TSDO_SQLCondition statement;
      statement.Text(u"UPDATE " + table + u" SET PRJ_ID = ")
          .Value(destination.PRJID)
          .Text(u", INVID = ")
          .Value(destination.INVID)
          .Text(u" WHERE ADC_ID = ")
          .Value(int64_t(node->DocumentID()));
      TSDO_DF_ExecuteCommand* cmd = set.Add(statement.Render());
      statement.AssignParams(*cmd->AppendRecord());
      // The document need not be loaded in source; its link row is changed all the same.
      if (TADCObject* d = source.FindADCObjectByID(node->DocumentID())) moved.push_back(d);
    }
  }
  // The database comes first. If the statements fail, the exception leaves before any object has
  // changed lists, and memory still agrees with the stored links.
  if (!set.CommandSet.empty()) SDO_ExecuteCommandSet(set);
  for (TADCObject* d : moved) {
    // Ownership passes from source to destination, and the object stays at the same address, so
    // pointers to it remain valid.
    std::unique_ptr<TADCObject> doc = source.Extract(d);
    doc->ADC_PRJID = destination.PRJID;
    doc->ADC_INVID = destination.INVID;
    destination.Add(std::move(doc));
  }
  for (TSClass_DocumentStructureNode* node : nodes) node->PToADCObjects = &destination;
}

// ================================================================ reading and finding

void TPJO_Database::DOCUMENTS_ReadDocumentInfos(TADCObjects& list, int lastColumn) {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCDATA");
  if (!s || !DatabaseStructures()->TableStructureByDescriptor(u"ADCLINK")) return;
  const String linkTable = SDO_GetPrefixTabName(u"ADC_ADCLINK");
  SDO_CheckTableName(linkTable);
  TSDO_SQLCondition condition;
  condition.Text(u"ADC_ID IN (SELECT ADC_ID FROM " + linkTable + u" WHERE (PRJ_ID = ")
      .Value(list.PRJID)
      .Text(u") AND (INVID = ")
      .Value(list.INVID)
      .Text(u"))");
  auto table = adcutil::NewTable(*s);
  adcutil::ReadRows(*this, SDO_GetPrefixTabName(u"ADC_ADCDATA"), ADCFieldList(*s->FieldDefs(), lastColumn), condition,
                    u"ADC_ID", *table);
  for (int i = 0; i < table->RecordCount(); ++i) {
    const TSClass_Record& r = *table->GetRecord(i);
    // A row without a type does not count as a document; DOCUMENTS_GetADCObjectByID treats it as
    // not found in the same way.
    if (adcutil::TrimBlank(r.GetValue(1)).empty()) continue;
    list.Add(DOCUMENTS_CreateADCObjectFromRecord(r, list.PRJID, list.INVID));
  }
}

void TPJO_Database::DOCUMENTS_GetADCObjects(TADCObjects& list) {
  // The select below leaves both values alone when no tree is stored, so the tree of an earlier
  // holder would survive without this reset.
  list.DocumentStructure.reset();
  list.NewDocTree = true;
  DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, list);
  DOCUMENTS_ReadDocumentInfos(list, 8);
  const auto defs = DOCUMENTS_GetObjectTypeDefs();
  list.AutoFolderStructure = defs->AutoFolderStructure;
  list.RootFolderName = defs->RootFolderName;
  // Runs last, because it needs the documents, the folder settings and the aliases to bring the
  // tree in line with them.
  list.CheckTree(ADCAliasNames.get());
}

// The rows already in table decide what is read. If there are any, column 0 of each holds an id
// and the statement asks for these ids. If there are none, the statement has no condition and
// reads every document, so a caller with an empty id list must not call this.
int TPJO_Database::DOCUMENTS_GetADCDatas(TSClass_Table& table, int lastColumn) {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCDATA");
  if (!s) return 0;
  String sql = u"SELECT " + ADCFieldList(*s->FieldDefs(), lastColumn) + u" FROM " +
               SDO_GetPrefixTabName(u"ADC_ADCDATA");
  if (table.RecordCount() > 0) sql += u" WHERE ADC_ID = :P0";
  // The last argument but one is a count, not an index: lastColumn 8 means nine columns.
  return ReadTableContent(sql, table, lastColumn + 1, TReadTableContentOptions{});
}

StavixPtr<TSClass_Table> TPJO_Database::DOCUMENTS_GetADCDatasByIDs(const std::vector<int32_t>& ids, int lastColumn) {
  auto table = CreateTableFromDatabaseStr(u"ADCDATA");
  if (!table) return nullptr;
  for (int32_t id : ids) table->AppendRecord()->SetValueInt(0, id);
  // Without this guard an empty id list would return the whole archive.
  if (!ids.empty()) DOCUMENTS_GetADCDatas(*table, lastColumn);
  return table;
}

// Each document gets the holder of the list, whatever its link row says; the ids are expected to
// belong to that holder.
void TPJO_Database::DOCUMENTS_ReadADCObjectsByIDList(const std::vector<int32_t>& ids, TADCObjects& list) {
  StavixPtr<TSClass_Table> table = DOCUMENTS_GetADCDatasByIDs(ids, 8);
  for (int i = 0; table && i < table->RecordCount(); ++i)
    list.Add(DOCUMENTS_CreateADCObjectFromRecord(*table->GetRecord(i), list.PRJID, list.INVID));
}

int TPJO_Database::DOCUMENTS_GetADCDatasByLinkList(const TADCLinkColl& links, TSClass_Table& table, int lastColumn) {
  // Rows left over from an earlier use would be taken as ids to look for.
  table.TableData()->FreeAll();
  if (links.Items.empty()) return 0;
  for (const TADCLink& l : links.Items) table.AppendRecord()->SetValueInt(0, l.LI_ADCID);
  return DOCUMENTS_GetADCDatas(table, lastColumn);
}

// Null means that the database has no ADCDATA structure; an unknown id, or a row without a type,
// throws. The holder of the returned document is empty, because the link table is not read.
std::unique_ptr<TADCObject> TPJO_Database::DOCUMENTS_GetADCObjectByID(int32_t id) {
  StavixPtr<TSClass_Table> table = DOCUMENTS_GetADCDatasByIDs({id}, 8);
  if (!table) return nullptr;
  if (table->RecordCount() > 0 && !adcutil::TrimBlank(table->GetRecord(0)->GetValue(1)).empty())
    return DOCUMENTS_CreateADCObjectFromRecord(*table->GetRecord(0), String(), String());
  throw EStavixError::CreateResFmt(2132, {id});
}

int TPJO_Database::DOCUMENTS_GetADCObjectIDs(const TSDO_SQLCondition& condition, std::vector<int32_t>& ids) {
  ids.clear();
  if (!DatabaseStructures()->TableStructureByDescriptor(u"ADCLINK")) return 0;
  std::vector<String> values;
  ReadFieldValues(SDO_GetPrefixTabName(u"ADC_ADCLINK"), u"ADC_ID", condition, false, &values);
  // The ids arrive as text. Values that are not 32-bit integers are skipped, so the result counts
  // the usable ids and not the rows.
  for (const String& v : values) {
    int32_t id = 0;
    if (adcutil::TryInt32(v, id)) ids.push_back(id);
  }
  return int(ids.size());
}

int TPJO_Database::DOCUMENTS_GetADCObjectIDsWithLinkInfo(const TSDO_SQLCondition& condition, TADCLinkColl& links) {
  links.Items.clear();
  auto table = CreateTableFromDatabaseStr(u"ADCLINK");
  if (!table) return 0;
  adcutil::ReadRows(*this, SDO_GetPrefixTabName(u"ADC_ADCLINK"), u"ADC_ID,PRJ_ID,INVID", condition, u"ADC_ID",
                    *table);
  for (int i = 0; i < table->RecordCount(); ++i) {
    const TSClass_Record& r = *table->GetRecord(i);
    links.Items.push_back(TADCLink{r.GetValueInt(0), adcutil::TrimBlank(r.GetValue(1)), adcutil::TrimBlank(r.GetValue(2))});
  }
  return int(links.Items.size());
}

void TPJO_Database::DOCUMENTS_GetLinkedADCFileNames(std::vector<String>& list, bool shortPath) {
  auto table = CreateTableFromDatabaseStr(u"ADCDATA");
  if (!table) return;
  // The table is empty here, so this reads all documents of the database.
  DOCUMENTS_GetADCDatas(*table, 8);
  for (int i = 0; i < table->RecordCount(); ++i) {
    const TSClass_Record& r = *table->GetRecord(i);
    const String type = adcutil::TrimBlank(r.GetValue(1));
    if (SameText(type, u"URL") || SameText(type, u"NULL") || SameText(type, u"ADCL")) continue;
    String file = r.GetValue(5);
    if (file.empty()) continue;
    if (!shortPath) file = DOCUMENTS_GetADCRealFileName(file);
    // The comparison is exact, so two spellings that differ in case both stay. The list is not
    // cleared, and names it held on entry are not added again.
    if (std::find(list.begin(), list.end(), file) == list.end()) list.push_back(file);
  }
}

int32_t TPJO_Database::DOCUMENTS_CheckAlreadyInsertedFile(const TADCObjects& list, const String& fileName) {
  for (int i = 0; i < list.Count(); ++i) {
    const TADCObject& d = *list.At(i);
    if (d.IsUAN() || d.ADC_FILE.empty()) continue;
    // Stored names may contain aliases, so they are expanded first; fileName has to be the real
    // path. Case is ignored, and the first match wins.
    if (SameText(DOCUMENTS_GetADCRealFileName(d.ADC_FILE), fileName)) return d.ADC_ID;
  }
  return -1;
}

int32_t TPJO_Database::DOCUMENTS_CheckAlreadyInsertedURL(const TADCObjects& list, const String& address) {
  for (int i = 0; i < list.Count(); ++i) {
    const TADCObject& d = *list.At(i);
    if (d.IsURL() && SameText(DOCUMENTS_GetADCRealFileName(d.ADC_FILE), address)) return d.ADC_ID;
  }
  return -1;
}

void TPJO_Database::DOCUMENTS_CheckAlreadyInserted(const TADCObjects& list, const std::vector<String>& inputFiles,
                                                   std::vector<int32_t>& alreadyIn, std::vector<String>& newFiles) {
  alreadyIn.clear();
  newFiles.clear();
  // The files are compared with the list, not with one another: a name given twice appears twice
  // in the result.
  for (const String& f : inputFiles) {
    const int32_t id = DOCUMENTS_CheckAlreadyInsertedFile(list, f);
    if (id >= 0)
      alreadyIn.push_back(id);
    else
      newFiles.push_back(f);
  }
}

void TPJO_Database::DOCUMENTS_GetADCLinkInfo(int level, const String& invID, String& outINVID, String& outPrjID,
                                             const String& mesPointINVID) {
  // The first six characters of a holder key are its project. Level 2, the database itself,
  // replaces this below, and for an unknown level outINVID keeps the caller's value.
  outPrjID = invID.substr(0, 6);
  switch (level) {
    case 0: outINVID = invID; break;
    case 1: outINVID = u"PROJECT"; break;
    case 2:
      outPrjID = u"DBDEF";
      outINVID = u"DATABASE";
      break;
    case 3: outINVID = mesPointINVID.empty() ? invID : mesPointINVID; break;
    default: break;
  }
}

void TPJO_Database::DOCUMENTS_GetChildADCLinks(TADC_TreeEntryType parentLevel, const String& key,
                                               std::vector<String>& list, int32_t locationID) {
  list.clear();
  const String table = SDO_GetPrefixTabName(u"ADC_ADCLINK");
  switch (parentLevel) {
    case TADC_TreeEntryType::AdcTet_Database:
      // DBDEF is the holder of the database's own documents, not a project below it.
      ReadFieldValues(table, u"PRJ_ID", TSDO_SQLCondition::Compare(u"PRJ_ID", u"<>", u"DBDEF"), true, &list);
      break;
    case TADC_TreeEntryType::AdcTet_Project: {
      TSDO_SQLCondition c;
      // PROJECT marks the documents of the project itself, which are not children of it.
      c.Text(u"(PRJ_ID = ").Value(key).Text(u") AND (INVID <> ").Value(u"PROJECT").Text(u")");
      ReadFieldValues(table, u"INVID", c, true, &list);
      break;
    }
    case TADC_TreeEntryType::AdcTet_Location: {
      TSDO_SQLCondition c;
      adcutil::CheckProjectID(key);
      // Takes all holders of the location except the location itself, whose key ends in 000. For
      // project ABC123 and location 42 the second pattern is ABC1230042, three single-character
      // jokers and 000.
      c.Text(u"(INVID LIKE ")
          .Value(GetSQLINVIDJoker(key, locationID))
          .Text(u") AND (NOT (INVID LIKE ")
          .Value(key + Ext_Str::IntToStrZeroPad(locationID, 4) + SDO_SingleJoker(3) + u"000")
          .Text(u"))");
      ReadFieldValues(table, u"INVID", c, true, &list);
      break;
    }
    default: break;
  }
  for (String& v : list) v = adcutil::TrimBlank(v);
}

void TPJO_Database::DOCUMENTS_GetChildADCList(TADC_TreeEntryType parentLevel, const String& key,
                                              std::vector<TADCLinkInfo>& result, bool parentReadOnly,
                                              int32_t locationID) {
  result.clear();
  std::vector<String> children;
  DOCUMENTS_GetChildADCLinks(parentLevel, key, children, locationID);
  if (parentLevel == TADC_TreeEntryType::AdcTet_Database) {
    const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Project));
    const std::vector<TPJO_DocumentProjectEntry> projects = ADCReadProjects(*this);
    for (const String& id : children) {
      TADCLinkInfo e;
      e.LI_PRJID = id.substr(0, 6);
      e.LI_INVID = u"PROJECT";
      // A level without permission for documents is still listed if documents exist there, but
      // read-only. Rights are only narrowed: the project's own flag can add the restriction, not
      // lift it.
      e.LI_READONLY = allowed ? parentReadOnly : true;
      e.LI_NAME = id;
      for (const TPJO_DocumentProjectEntry& p : projects)
        if (SameText(p.ProjectID, e.LI_PRJID)) {
          e.LI_NAME = p.Name;
          e.LI_READONLY = e.LI_READONLY || p.ReadOnly;
        }
      result.push_back(e);
    }
    return;
  }
  if (parentLevel == TADC_TreeEntryType::AdcTet_Project) {
    std::set<String> ids;
    // Shorter ids are left out, because the code below cuts the key at fixed places: 0 to 5 the
    // project, 6 to 9 the location number, 10 to 12 the kind and 13 to 15 the number within it.
    for (const String& id : children)
      if (id.size() >= 16) ids.insert(id);
    std::set<String> keys;
    for (const String& id : ids) {
      if (id.substr(13, 3) != u"000") {
        // a measurement point stands for its location unless the location's own id is there
        bool own = false;
        for (const String& other : ids)
          if (other.compare(0, 10, id, 0, 10) == 0 && other.substr(13, 3) == u"000") own = true;
        if (!own) keys.insert(id.substr(0, 10) + u"???000");
      } else {
        keys.insert(id);
      }
    }
    const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Location));
    for (const String& id : keys) {
      TADCLinkInfo e;
      e.LI_PRJID = key;
      e.LI_INVID = id;
      int32_t loc = 0;
      // If the four characters are not a number, loc stays 0.
      adcutil::TryInt32(StringView(id).substr(6, 4), loc);
      e.LI_NAME = IntToStr(loc);
      e.LI_READONLY = !allowed || parentReadOnly;
      try {
        auto reg = TS_Stavix::CreateRoot<TSClass_Table>();
        TSDO_SQLCondition c;
        c.Text(u"(PRJ_ID = ").Value(key).Text(u") AND (LOCID = ").Value(int64_t(loc)).Text(u")");
        if (ReadUnstructuredTableData(SDO_GetPrefixTabName(u"LOC_LOCREG"), u"INVID,LONGNAME,OPT_PARAM", c, String(),
                                      false, *reg, TReadTableContentOptions{}) > 0) {
          const TSClass_Record& r = *reg->GetRecord(0);
          e.LI_INVID = adcutil::TrimBlank(r.GetValue(0));
          e.LI_NAME = r.GetValue(1);
          // Bit 0 of OPT_PARAM makes the location read-only; the other bits are ignored here.
          if (r.GetValueInt(2) & 1) e.LI_READONLY = true;
        }
      } catch (const std::exception&) {
        // the name stays the location id
      }
      result.push_back(e);
    }
    return;
  }
  if (parentLevel == TADC_TreeEntryType::AdcTet_Location) {
    const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Measurementpoint));
    for (const String& id : children) {
      TADCLinkInfo e;
      e.LI_PRJID = key;
      e.LI_INVID = id;
      e.LI_READONLY = allowed ? parentReadOnly : true;
      e.LI_NAME = id;
      try {
        // The three characters from position 10 choose the register and its name column. An id too
        // short to contain them is looked up among the locations.
        const int regType = id.size() >= 13 ? DatabaseOTD()->GetRegisterType(StringView(id).substr(10, 3)) : 0;
        const String reg = regType == 1 ? u"LOC_FILREG" : regType == 2 ? u"LOC_PRBREG" : u"LOC_LOCREG";
        const String field = regType == 1 || regType == 2 ? u"INVNAME" : u"LONGNAME";
        String name;
        GetFieldValue(SDO_GetPrefixTabName(reg), field, TSDO_SQLCondition::Compare(u"INVID", u"=", id), name);
        if (!adcutil::TrimBlank(name).empty()) e.LI_NAME = name;
      } catch (const std::exception&) {
        // the name stays the id
      }
      result.push_back(e);
    }
  }
}

// Lists children from the project list and the registers, so holders without documents appear too.
// DOCUMENTS_GetChildADCList, in contrast, starts from the link rows and gives only holders that
// have documents.
void TPJO_Database::DOCUMENTS_GetCompleteADCList(TADC_TreeEntryType parentLevel, const String& key,
                                                 std::vector<TADCLinkInfo>& result, bool parentReadOnly,
                                                 int32_t locationID) {
  result.clear();
  auto readRegister = [&](const char16_t* reg, const String& fields, const TSDO_SQLCondition& condition) {
    auto rows = TS_Stavix::CreateRoot<TSClass_Table>();
    try {
      ReadUnstructuredTableData(SDO_GetPrefixTabName(reg), fields, condition, u"INVID", false, *rows,
                                TReadTableContentOptions{});
    } catch (const std::exception&) {
      // a register that cannot be read lists no children
      rows->TableData()->FreeAll();
    }
    return rows;
  };
  switch (parentLevel) {
    case TADC_TreeEntryType::AdcTet_Database: {
      const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Project));
      const std::vector<TPJO_DocumentProjectEntry> projects = ADCReadProjects(*this);
      for (const TPJO_DocumentProjectEntry& p : projects) {
        TADCLinkInfo e;
        e.LI_PRJID = p.ProjectID.substr(0, 6);
        e.LI_INVID = u"PROJECT";
        e.LI_NAME = p.Name.empty() ? p.ProjectID : p.Name;
        e.LI_READONLY = !allowed || parentReadOnly || p.ReadOnly;
        result.push_back(e);
      }
      break;
    }
    case TADC_TreeEntryType::AdcTet_Project: {
      const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Location));
      auto rows = readRegister(u"LOC_LOCREG", u"INVID,LONGNAME,OPT_PARAM",
                               TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", key));
      for (int i = 0; i < rows->RecordCount(); ++i) {
        const TSClass_Record& r = *rows->GetRecord(i);
        TADCLinkInfo e;
        e.LI_PRJID = key;
        e.LI_INVID = adcutil::TrimBlank(r.GetValue(0));
        e.LI_NAME = r.GetValue(1).empty() ? e.LI_INVID : r.GetValue(1);
        e.LI_READONLY = !allowed || parentReadOnly || (r.GetValueInt(2) & 1) != 0;
        result.push_back(e);
      }
      break;
    }
    case TADC_TreeEntryType::AdcTet_Location: {
      const bool allowed = DOCUMENTS_AllowOnNode(int(TADCObjectNode::adcn_Measurementpoint));
      // Built outside readRegister, so an invalid project id or location number throws to the
      // caller, while an unreadable register just gives no rows.
      const TSDO_SQLCondition condition = DOCUMENTS_LocationINVIDCondition(key, locationID);
      for (const char16_t* reg : {u"LOC_PRBREG", u"LOC_FILREG"}) {
        auto rows = readRegister(reg, u"INVID,INVNAME", condition);
        for (int i = 0; i < rows->RecordCount(); ++i) {
          const TSClass_Record& r = *rows->GetRecord(i);
          TADCLinkInfo e;
          e.LI_PRJID = key;
          e.LI_INVID = adcutil::TrimBlank(r.GetValue(0));
          e.LI_NAME = r.GetValue(1).empty() ? e.LI_INVID : r.GetValue(1);
          e.LI_READONLY = allowed ? parentReadOnly : true;
          result.push_back(e);
        }
      }
      break;
    }
    default: break;
  }
}

// ================================================================ aliases

int TPJO_Database::DOCUMENTS_ReadADCAliasNames(TSClass_Table& table) {
  return adcutil::ReadRows(*this, SDO_GetPrefixTabName(u"ADC_ADCALIAS"), u"*", TSDO_SQLCondition(), u"ALIAS_ID",
                           table);
}

// Builds the list anew from the table; aliases that were held only in memory are lost.
void TPJO_Database::DOCUMENTS_GetADCAliasNames() {
  if (!ADCAliasNames) ADCAliasNames = std::make_unique<TADCAliasNames>();
  ADCAliasNames->Clear();
  auto table = CreateTableFromDatabaseStr(u"ADCALIAS");
  if (!table) return;
  DOCUMENTS_ReadADCAliasNames(*table);
  for (int i = 0; i < table->RecordCount(); ++i) {
    const TSClass_Record& r = *table->GetRecord(i);
    const String name = adcutil::TrimBlank(r.GetValue(1));
    const String text = adcutil::TrimBlank(r.GetValue(2));
    // An entry needs both parts: with an empty path, expanding a file name would simply cut the
    // alias out of it.
    if (name.empty() || text.empty()) continue;
    TADCAliasName a;
    // The table holds the name without the dollar signs, so DOCS becomes $DOCS$;
    // DOCUMENTS_AddADCAliasNames strips them again before it stores a name.
    a.Alias = u"$" + name + u"$";
    a.Param = text;
    // The folder settings take the columns 3 to 7, which a table with just the first three columns
    // does not have.
    if (table->FieldDefs()->Count() > 3) {
      a.RemoveFolders = r.GetValue(3);
      a.RemoveFoldersD = r.GetValue(4);
      a.RemoveFoldersP = r.GetValue(5);
      a.RemoveFoldersO = r.GetValue(6);
      a.RemoveFoldersM = r.GetValue(7);
    }
    ADCAliasNames->Add(std::move(a));
  }
  // A database in a desktop file gets an extra alias for its own folder, so that links below it
  // stay valid when the folder is moved. It is worked out at each reading and not stored.
  const String dbFile = ADCDesktopFile(*this);
  if (!dbFile.empty()) {
    TADCAliasName root;
    root.Alias = u"$%DBROOT$";
    // The separators at the end are removed below, so that for /data/p.db the file /data/a.pdf
    // turns into $%DBROOT$/a.pdf and the separator stays in the stored name. A path of a single
    // character is kept, so the root folder does not become empty.
    root.Param = ExtractFilePath(dbFile);
    while (root.Param.size() > 1 && (root.Param.back() == u'/' || root.Param.back() == u'\\')) root.Param.pop_back();
    root.RemoveFolders = u"0";
    ADCAliasNames->Add(std::move(root));
  }
}

void TPJO_Database::DOCUMENTS_AddADCAliasNames(const TADCAliasNames& aliases) {
  if (!ADCAliasNames) ADCAliasNames = std::make_unique<TADCAliasNames>();
  const String table = SDO_GetPrefixTabName(u"ADC_ADCALIAS");
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCALIAS");
  for (const TADCAliasName& a : aliases) {
    // Existing aliases keep their path, even if the new list gives another one. The alias of the
    // database folder is left out because it depends on where this database lies.
    if (ADCAliasNames->HasAlias(a.Alias) || SameText(a.Alias, u"$%DBROOT$")) continue;
    TADCAliasName copy;
    copy.Alias = a.Alias;
    copy.Param = a.Param;
    ADCAliasNames->Add(copy);
    // Without the alias table the new aliases work in memory until the list is read again.
    if (!s) continue;
    String name = a.Alias;
    if (!name.empty() && name.front() == u'$') name.erase(0, 1);
    if (!name.empty() && name.back() == u'$') name.pop_back();
    auto row = adcutil::NewTable(*s);
    TSClass_Record* r = row->AppendRecord();
    // Fetched for each row after the previous one was inserted, so that the ids differ.
    r->SetValueInt(0, GetFreeID(table, u"ALIAS_ID"));
    r->SetValue(1, name);
    r->SetValue(2, a.Param);
    IDCMD_RecordActionExecute(TExeCmdAction::tecmd_insert, r, table, u"ALIAS_ID", *row->FieldDefs(), 2, false);
  }
}

namespace {

// Replaces every alias's path by its name (toAlias) or its name by its path.
String ReplaceAliases(const TADCAliasNames* aliases, const String& fileName, bool toAlias) {
  if (!aliases) return fileName;
  String r = fileName;
  // The aliases are applied one after the other, each to the result of the one before, so their
  // order can matter. The text is replaced wherever it occurs, not only at the start of the name.
  // Empty search texts are skipped.
  for (const TADCAliasName& a : *aliases) {
    const String& from = toAlias ? a.Param : a.Alias;
    if (!from.empty()) r = ReplaceTextAll(r, from, toAlias ? a.Alias : a.Param);
  }
  return r;
}

}  // namespace

String TPJO_Database::DOCUMENTS_GetADCAliasFileName(const String& fileName) const {
  return ReplaceAliases(ADCAliasNames.get(), fileName, true);
}

String TPJO_Database::DOCUMENTS_GetADCRealFileName(const String& fileName) const {
  return ReplaceAliases(ADCAliasNames.get(), fileName, false);
}

// True means that the link may be made. For a server database there is no folder to compare with,
// so nothing is asked.
bool TPJO_Database::DOCUMENTS_WarningLinkFolder(const String& fileName) const {
  const String dbFile = ADCDesktopFile(*this);
  if (dbFile.empty()) return true;
  const String folder = ExtractFilePath(dbFile);
  // Files in the folder of the database or below it need no question, as $%DBROOT$ can stand for
  // their path. The comparison ignores case, and a name shorter than the folder cannot lie in it.
  if (fileName.size() >= folder.size() && SameText(StringView(fileName).substr(0, folder.size()), folder)) return true;
  const String text = GetMessageFmt(4062, {fileName, dbFile}) + u"\r\n\r\n" + GetMessage(4063) + u"\r\n\r\n" +
                      GetMessage(4064);
  return MessageDlgButtons(text, GetMessage(2856), TMsgDlgType::mtConfirmation,
                           TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes) == mrYes;
}

}  // namespace stavix
