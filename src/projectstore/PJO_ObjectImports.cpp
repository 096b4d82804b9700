// Bringing many objects into a project at once (SEP files and SEP
// catalogues) and replacing general-data values of existing objects in bulk.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixIOUtils.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_LocationObject.h"
#include "projectstore/PJO_ObjectImports.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "core/TS_StringList.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgSEPImport = 2450;
constexpr uint16_t kMsgSEPDamaged = 2074;
constexpr uint16_t kMsgCannotOpen = 1686;
constexpr uint16_t kMsgEditProjectInformation = 3295;
// The longest SEP or catalogue line read; a longer one is cut there.
constexpr size_t kMaxSEPLineBytes = 64 * 1024;
// The largest single SEP file read into memory.
constexpr uintmax_t kMaxSEPFileBytes = 64u * 1024u * 1024u;

// The holder owns the object and the reference is good only as long as the holder lives, so
// callers declare both in the same scope. A missing factory or an object of another class ends in
// the exception.
TPJO_LocationObject& NewImportObject(StavixPtr<TS_Stavix>& holder) {
  if (const auto& make = DatabaseProjectServices().CreateLocationObject) holder = make();
  TPJO_LocationObject* object = AsLocationObject(holder.get());
  if (!object) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object")});
  return *object;
}

// The loops ask this between two files or objects, never in the middle of one. Stopping undoes
// nothing here: what was imported before the cancel stays.
bool ImportAborted() { return SDAction().CheckShowHandCancel(true); }

// The lines of a text file: UTF-8 when valid, else the ANSI code page; the
// file is opened for reading only.
bool ReadTextLines(const String& fileName, std::vector<String>& lines) {
  lines.clear();
  std::error_code ec;
  // The error_code form reports a missing file through ec instead of throwing, so the caller gets
  // false. A file of exactly 64 MiB is still read.
  const uintmax_t size = std::filesystem::file_size(std::filesystem::path(ToUtf8(fileName)), ec);
  if (ec || size > kMaxSEPFileBytes) return false;
  std::ifstream in(ToUtf8(fileName), std::ios::in | std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    // The file is opened in binary mode, so "AB\r\n" arrives as "AB\r" and loses its last
    // character here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxSEPLineBytes) line.resize(kMaxSEPLineBytes);
    // The encoding is chosen line by line, so one line in the ANSI code page does not change how
    // the others are read.
    lines.push_back(DecodeSEPLine(line));
  }
  // Reaching the end also makes getline fail; only a real read error sets bad().
  return !in.bad();
}

// "name=value": the text before the first "=" and after it; a line without
// "=" gives an empty name and value.
void SplitReplacement(const String& line, String& name, String& value) {
  // Only the first "=" divides: "AUTHOR=A=B" gives the name "AUTHOR" and the value "A=B". Neither
  // part is trimmed.
  const size_t eq = line.find(u'=');
  if (eq == String::npos) {
    name.clear();
    value.clear();
    return;
  }
  name = line.substr(0, eq);
  value = line.substr(eq + 1);
}

bool IsValidUtf8Bytes(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    const auto c = uint8_t(s[i]);
    size_t n;
    // n is the number of bytes that must follow the lead byte. 0x80 to 0xBF cannot start a
    // character, 0xC0 and 0xC1 would only encode ASCII in two bytes, and values above 0xF4 lie
    // beyond Unicode; all of these make the line invalid.
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if (c >= 0xE0 && c <= 0xEF) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    // The character must fit into the rest of the string. In a five-byte line ending in 0xE4, i is
    // 4 and n is 2: 5 - 4 = 1 is not more than 2, so the line is not UTF-8. The test also keeps
    // the loop below within the string.
    if (s.size() - i <= n) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((uint8_t(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

// Byte n becomes character n, so column positions survive whatever the encoding. The cast to
// uint8_t avoids sign extension: 0xE4 becomes U+00E4, not U+FFE4.
String WidenSEPBytes(std::string_view bytes) {
  String s;
  s.reserve(bytes.size());
  for (char c : bytes) s += char16_t(uint8_t(c));
  return s;
}

// UTF-8 is tried first because text from an ANSI code page seldom forms valid UTF-8 by chance,
// while plain ASCII reads the same either way.
String DecodeSEPLine(std::string_view bytes) {
  if (IsValidUtf8Bytes(bytes)) return FromUtf8(bytes);
  return DecodeCodePage(bytes, TCodePage::Ansi);
}

// The first occurrence of a code has to be at index 4, the fifth column: "0001HY" is a record
// line, "HY01HY" is not, as the search already stops at index 0.
bool IsSEPCatalogueRecordLine(StringView line) {
  for (const char16_t* code : {u"HY", u"GE", u"SE", u"IG", u"BV"})
    if (line.find(code) == 4) return true;
  return false;
}

// ---------------------------------------------------------------- SEP files

void TSClass_DatabaseProject::OBJECT_ImportSEP(const std::vector<String>& fileNames, const String& objectType,
                                               const String& yCoord, const String& xCoord, int32_t meridian,
                                               const TSVO_SEPFltr* filter) {
  TSAction& progress = SDAction();
  progress.Start(kMsgSEPImport, int32_t(fileNames.size()) + 1, TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
  // The destructor stops the progress display on every way out: the normal end, a cancel and an
  // exception.
  struct StopProgress {
    TSAction& a;
    ~StopProgress() { a.Stop(); }
  } stopProgress{progress};
  const auto& read = DatabaseProjectServices().ReadSEPRecord;
  for (const String& file : fileNames) {
    if (ImportAborted()) break;
    progress.ActionTxt = file;
    std::vector<String> lines;
    // One unreadable file ends the whole import with an error; the files before it have already
    // been imported.
    if (!ReadTextLines(file, lines)) throw EStavixError::CreateResFmt(kMsgCannotOpen, {file});
    StavixPtr<TS_Stavix> held;
    TPJO_LocationObject& object = NewImportObject(held);
    object.RUNTIME_InitialisationNewInProject(DatabaseName(), ProjectID(), 0, *DatabaseOTD(), objectType);
    // Without a registered reader the result is 2 as well, so the file is reported as damaged. Any
    // other result goes on to the import.
    const uint8_t result = read ? read(object.LocationStavix(), lines, filter, meridian, xCoord, yCoord) : 2;
    if (result == 2) throw EStavixError::CreateResFmt(kMsgSEPDamaged, {file});
    OBJECT_Import(-1, object, file, 0, 0);
    progress.IncProgressPosition();
  }
}

// Cuts each catalogue into single SEP records, writes one at a time to a temporary file and has
// OBJECT_ImportSEP import it. Lines before a run of record lines belong to that run: in A, 0001HY,
// 0002SE, B, 0003HY the first three lines make one record and the last two the next.
void TSClass_DatabaseProject::OBJECT_ImportSEPKat(const std::vector<String>& fileNames, const String& objectType,
                                                  const String& yCoord, const String& xCoord, int32_t meridian,
                                                  const TSVO_SEPFltr* filter) {
  TSAction& progress = SDAction();
  progress.Start(kMsgSEPImport, int32_t(fileNames.size()) + 1, TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
  // One temporary file of our own, deleted at the end also when an error passes.
  const String temp = GetTempFileName();
  // Declared before the streams of the loop, so these are closed by the time the file is removed.
  // The error_code form of remove does not throw, which matters in a destructor.
  struct Cleanup {
    TSAction& a;
    String file;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove(std::filesystem::path(ToUtf8(file)), ec);
      a.Stop();
    }
  } cleanup{progress, temp};
  const std::string tempPath = ToUtf8(temp);
  bool aborted = false;
  for (const String& file : fileNames) {
    if (aborted || (aborted = ImportAborted())) break;
    progress.ActionTxt = file;
    std::ifstream in(ToUtf8(file), std::ios::in | std::ios::binary);
    if (!in) throw EStavixError::CreateResFmt(kMsgCannotOpen, {file});
    // Truncated for each catalogue, so lines left over from the one before do not get into its
    // first record.
    std::ofstream out(tempPath, std::ios::out | std::ios::binary | std::ios::trunc);
    bool inRecord = false;
    auto importRecord = [&] {
      // Closing flushes the buffered lines, which OBJECT_ImportSEP reads back from disk; reopening
      // with trunc empties the file for the next record.
      out.close();
      OBJECT_ImportSEP({temp}, objectType, yCoord, xCoord, meridian, filter);
      out.open(tempPath, std::ios::out | std::ios::binary | std::ios::trunc);
      inRecord = false;
    };
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kMaxSEPLineBytes) line.resize(kMaxSEPLineBytes);
      // The record codes stand in ASCII columns; the bytes decide.
      const String text = WidenSEPBytes(line);
      if (IsSEPCatalogueRecordLine(text)) {
        inRecord = true;
      } else if (inRecord) {
        // The first line without a code after record lines ends the record. It is written only
        // after the import, and so opens the next record.
        importRecord();
        if ((aborted = ImportAborted())) break;
      }
      out << line << "\r\n";
    }
    // Tested before the last record is imported, so one cut short by a read error is not stored.
    if (in.bad()) throw EStavixError::CreateResFmt(kMsgCannotOpen, {file});
    // The last record has no following line to end it. Lines collected without a record line after
    // them are not imported.
    if (!aborted && inRecord) importRecord();
  }
}

// ---------------------------------------------------------------- general data

namespace {
// Takes the name from the first general-data table (type 1) that has a record and a LONGNAME
// field; without one the name is empty.
String ImportedLongName(const TPJO_LocationObject& object) {
  const TSClass_Tables& tables = *object.LocationTables();
  for (int i = 0; i < tables.Count(); ++i) {
    const TSClass_Table& t = *tables.Table(i);
    if (t.Tab_Type() == 1 && t.RecordCount() > 0 && t.FieldDefs()->HasField(u"LONGNAME"))
      return t.GetRecord(0)->GetValue(u"LONGNAME");
  }
  return String();
}
}  // namespace

// Builds an object for each selected record and logs it. A test run goes the same way and also
// fills log and result, but registers no type and imports nothing.
void TSClass_DatabaseProject::OBJECT_ImportGeneralData(const TSClass_Table& importTable,
                                                       const std::vector<int>& selectedRecords,
                                                       const std::vector<std::pair<int, String>>& importColumns,
                                                       bool testOnly, TGeneralDataImportResult& result,
                                                       std::vector<String>& log, const String& dateFormat,
                                                       TUnitType primaryUnit, const String& objectType, int nameField) {
  if (result.AddProject) result.AddProject(*ProjectParams());
  TSAction& progress = SDAction();
  progress.Start(uint16_t(4143), int32_t(selectedRecords.size()) + 1,
                 TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
  struct StopProgress {
    TSAction& a;
    ~StopProgress() { a.Stop(); }
  } stopProgress{progress};
  // Done once before the loop, so that the object type and its location tables are in place when
  // the first object is imported.
  if (!testOnly) {
    PROJECT_RegisterLocType(objectType, nullptr, {}, {}, 0);
    NeedDatabase().TABLES_CheckObjectTypeLOCTables(objectType);
    LOCDEF_GetDefaults(objectType);
  }
  const TDatabaseProjectServices& services = DatabaseProjectServices();
  for (int index : selectedRecords) {
    if (ImportAborted()) break;
    const TSClass_Record* record = importTable.GetRecord(index);
    // A selected index without a record is passed over, with no log entry and no progress step.
    if (!record) continue;
    const String name = record->GetValue(nameField);
    progress.ActionTxt = name;
    StavixPtr<TS_Stavix> held;
    TPJO_LocationObject& object = NewImportObject(held);
    object.RUNTIME_InitialisationNewInProject(DatabaseName(), ProjectID(), 0, *DatabaseOTD(), objectType);
    object.UNITS_SetPrimary(primaryUnit);
    log.push_back(GetMessage(2318) + u":  " + name);
    log.emplace_back();
    object.RUNTIME_SpecialInitsAfterCreate(false);
    if (services.ImportGeneralData)
      services.ImportGeneralData(object.LocationStavix(), *record, importColumns, dateFormat, &log);
    if (!testOnly) {
      // Marks all tables of the new object for writing before OBJECT_Import stores it.
      object.TABLES_SetAllUpdStatus();
      if (services.ApplyGeneralDataDefaults) services.ApplyGeneralDataDefaults(object.LocationStavix(), *DatabaseOTD());
      OBJECT_Import(-1, object, name, 0, object.LocationRegOptions());
    }
    log.emplace_back();
    log.push_back(String(80, u'_'));
    log.emplace_back();
    // Called in a test run too. The name is read back from the object, so it can differ from the
    // one in the import record.
    if (result.AddLocation) result.AddLocation(object.LocationINVID(), ImportedLongName(object));
    progress.IncProgressPosition();
  }
}

// ---------------------------------------------------------------- replacements

void TSClass_DatabaseProject::OBJECT_ReplaceObjectGeneralData(int32_t locationID,
                                                              const std::vector<String>& replacementLines) {
  StavixPtr<TS_Stavix> held;
  TPJO_LocationObject& object = NewImportObject(held);
  OBJECT_LoadByID(object, locationID, 0, TTableTypeSet(), TableTypes({1}), TUnitType::tuc_original);
  const auto& set = DatabaseProjectServices().SetGeneralDataField;
  if (!set) return;
  // Clears the flags after loading, so that TABLES_CalculateUpdated below reports only what the
  // replacements changed.
  object.TABLES_ResetUpdateFlags();
  for (const String& line : replacementLines) {
    String name, value;
    SplitReplacement(line, name, value);
    set(object.LocationStavix(), name, value);
  }
  // An object whose values did not change is not written.
  if (object.TABLES_CalculateUpdated()) OBJECT_SaveUpdates(object);
}

void TSClass_DatabaseProject::OBJECT_ReplaceProjectGeneralData(const String& objectType,
                                                               const std::vector<String>& replacementLines) {
  if (replacementLines.empty()) return;
  TSAction& progress = SDAction();
  StavixPtr<TSClass_Table> list;
  // Holds the list by reference and so frees what is loaded into it further down, also when a
  // replacement throws.
  struct Cleanup {
    TSAction& a;
    StavixPtr<TSClass_Table>& l;
    ~Cleanup() {
      TSClass_DatabaseProject::LOCREG_FreeLocationList(l);
      a.Stop();
    }
  } cleanup{progress, list};
  LOCREG_GetLocationList(list, TSDO_SQLCondition(), String());
  if (!list) return;
  progress.Start(kMsgEditProjectInformation, list->RecordCount() + 1,
                 TSDActionOptions{TSDActionOption::sdaOpt_AllowCancel});
  for (int i = 0; i < list->RecordCount(); ++i) {
    if (ImportAborted()) break;
    const TSClass_Record* entry = list->GetRecord(i);
    progress.ActionTxt = entry->GetValue(2);
    // In a list entry column 0 is the location id, column 1 the object type and column 2 the name.
    // Objects of other types are left alone but still move the progress on.
    if (SameText(Ext_Str::Trim(entry->GetValue(1)), objectType))
      OBJECT_ReplaceObjectGeneralData(entry->GetValueInt(0), replacementLines);
    progress.IncProgressPosition();
  }
}

// Turns the project's name, author and up to four additional parameters into replacement lines and
// applies them to all objects of type G1BORLOG.
void TSClass_DatabaseProject::OBJECT_ReplaceZERUVOGeneralData() {
  std::vector<String> lines = {u"PROJNAME=" + ProjectName(), u"AUTHOR=" + ProjectParams()->PrjAuthor()};
  const TSClass_StringList* extra = ProjectParams()->EnhancedProjectParams();
  // The order has to match the lines of EnhancedProjectParams, as entry i is paired with line i.
  // With only two lines there, CLIENT and GEOGRZONE are not sent and the objects keep theirs.
  const char16_t* names[4] = {u"REPORTNO=", u"PROJTITLE=", u"CLIENT=", u"GEOGRZONE="};
  for (int i = 0; i < 4; ++i)
    if (extra && i < extra->LineCount()) lines.push_back(names[i] + extra->GetString(i));
  OBJECT_ReplaceProjectGeneralData(u"G1BORLOG", lines);
}

}  // namespace stavix
