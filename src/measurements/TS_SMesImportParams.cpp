// The measurement import configured by a parameter text or by an older
// import definition.
#include <filesystem>
#include <fstream>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/ExtIniFile.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "core/Variant.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesImportLegacy.h"
#include "measurements/TS_SMesImport.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// A static inside a function is created on first use, in a thread-safe way, so the mutex exists
// even if an opener is set during static initialisation elsewhere. Opener below does the same.
std::mutex& OpenerMutex() {
  static std::mutex m;
  return m;
}

TSClass_SMesImport::TDatabaseOpener& Opener() {
  static TSClass_SMesImport::TDatabaseOpener opener;
  return opener;
}

// An opener that has been set takes precedence; otherwise the application's database list is
// asked. With neither an opener nor an application, the error names the database that was wanted.
TPJO_Database* OpenDatabase(const String& name, const String& user, const String& password) {
  TSClass_SMesImport::TDatabaseOpener opener;
  {
    // The opener is copied under the lock and called after it is released. A slow open thus
    // doesn't block other threads, and an opener that itself calls SetDatabaseOpener can't
    // deadlock on this mutex.
    std::lock_guard<std::mutex> lock(OpenerMutex());
    opener = Opener();
  }
  if (opener) return opener(name, user, password);
  TSClass_StavixApplication* app = StavixApplication();
  if (!app) throw EStavixError::CreateResFmt(kOMMsgDatabaseNotFound, {name});
  return app->GetDatabases()->WebServiceDataBaseNeeded(name, user, false, password);
}

// The parameter text as an in-memory INI file.
class TParamsIni : public TMemIniFile {
 public:
  explicit TParamsIni(const String& text) { SetStrings(SplitLines(text)); }
  String Str(const char16_t* section, const char16_t* key) const { return ReadString(section, key, String()); }
  // "true" (any case) or "1" is true; another non-empty text false; missing or empty the default.
  bool Bool(const char16_t* section, const char16_t* key, bool def) const {
    const String v = Trim(Str(section, key));
    if (v.empty()) return def;
    return SameText(v, u"true") || v == u"1";
  }
  // The lines of a section as the INI class returns them; both ImportLinks methods divide them at
  // the equals sign.
  std::vector<String> Lines(const char16_t* section) const {
    std::vector<String> lines;
    ReadSectionValues(section, lines);
    return lines;
  }
};

// The error's lines, newest first, with the password never among them.
void AppendErrorLines(const std::exception& e, const String& password, std::vector<String>& errorMessages) {
  std::vector<String> lines;
  GetErrorsReversed(e, lines);
  for (String line : lines) {
    // An empty password would match at every position, so it is left out of the search. After a
    // replacement the search goes on behind the three stars; otherwise a password made of a star
    // would be found in its own mask without end.
    if (!password.empty())
      for (size_t p = line.find(password); p != String::npos; p = line.find(password, p + 3))
        line.replace(p, password.size(), u"***");
    errorMessages.push_back(line);
  }
}

// The first line of the text file (bytes up to the first line break).
std::string FirstLineOf(const std::string& fileName) {
  // Opened in binary mode so that both line-break characters arrive unchanged and either one ends
  // the line. The length limit stops the reading of a file without line breaks, and a file that
  // can't be opened gives an empty line.
  std::ifstream in(fileName, std::ios::binary);
  std::string line;
  char c;
  while (in.get(c) && c != '\n' && c != '\r' && line.size() < 65536) line.push_back(c);
  return line;
}

}  // namespace

// Replaces the opener for the whole process. A call to OpenDatabase that has already copied the
// earlier one still uses that.
void TSClass_SMesImport::SetDatabaseOpener(TDatabaseOpener opener) {
  std::lock_guard<std::mutex> lock(OpenerMutex());
  Opener() = std::move(opener);
}

// Sets up the import in a fixed order: database, data type, source file, definitions, options. The
// first problem adds its text to errorMessages and returns, leaving the later parts untouched, so
// the caller has to look at errorMessages before going on. A null db is opened here and handed
// back through the reference.
void TSClass_SMesImport::InitializeFromParams(TPJO_Database*& db, const String& params,
                                              std::vector<String>& errorMessages) {
  const TParamsIni ini(params);
  // Read before anything can fail, so the report file's name is known even when the database can't
  // be opened.
  paramsImpRepFile_ = ini.Str(u"Params", u"ImpRepFile");
  if (!db) {
    const String password = ini.Str(u"Params", u"Password");
    try {
      db = OpenDatabase(ini.Str(u"Params", u"Database"), ini.Str(u"Params", u"Username"), password);
      // Thrown inside the try so that an opener returning null takes the same path as one that
      // throws.
      if (!db) throw EStavixError::CreateResFmt(kOMMsgDatabaseNotFound, {ini.Str(u"Params", u"Database")});
    } catch (const std::exception& e) {
      db = nullptr;
      AppendErrorLines(e, password, errorMessages);
      // Of the failures in this method, only this one sets the stage; the later ones show in
      // errorMessages alone.
      MesImportLastErrorStage() = kMesImportStageDatabase;
      return;
    }
  }
  database_ = db;

  // the data type
  const String datType = ini.Str(u"Params", u"DatType");
  ParameterLink()->SetDataTypeDesc(datType);
  TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(*db);
  TSClass_MeasurementDataType* dataType = description ? description->FindDataType(datType) : nullptr;
  // A data type that is not a root type is reported in the same way as one that doesn't exist.
  if (!dataType || !dataType->INFO_IsRootDataType()) {
    errorMessages.push_back(GetMessageFmt(6852, {datType}));
    return;
  }
  if (dataType->Option_ReadOnly() || dataType->Option_Hidden()) {
    errorMessages.push_back(GetMessage(6197));
    return;
  }
  try {
    // Runs before the source is looked at, so an error in the data type's structures is reported
    // ahead of a missing file.
    MEASUREMENTS_CheckDataTypeStructures(*db, *dataType);
  } catch (const std::exception& e) {
    AppendErrorLines(e, String(), errorMessages);
    return;
  }

  // the source
  const String impType = ini.Str(u"Params", u"ImpType");
  const String datFile = ini.Str(u"Params", u"ImpDatFile");
  // The type text is searched for parts, so it can combine several. ACC is tested first, then DBF,
  // then CSV, and the first that fits decides how ImpDatFile is read.
  const bool isCSV = impType.find(u"CSV") != String::npos;
  if (impType.find(u"ACC") != String::npos) {
    paramsFirstLineHeader_ = false;
    // File and table share one parameter: data.mdb|Samples gives the file data.mdb and the table
    // Samples. Without a bar the whole text is the file and the table stays empty.
    const size_t bar = datFile.find(u'|');
    paramsImportFile_ = datFile.substr(0, bar);
    paramsImportTable_ = bar == String::npos ? String() : datFile.substr(bar + 1);
  } else if (impType.find(u"DBF") != String::npos) {
    paramsFirstLineHeader_ = false;
    paramsImportFile_ = datFile;
    // The table is named by the file name without its folder, extension included.
    paramsImportTable_ = FromUtf8(std::filesystem::path(ToUtf8(datFile)).filename().string());
  } else if (isCSV) {
    paramsFirstLineHeader_ = true;
    paramsImportFile_ = datFile;
  } else {
    errorMessages.push_back(GetMessageFmt(7882, {impType}));
    return;
  }
  // With an error code the check doesn't throw; a path that can't be examined simply counts as no
  // file.
  std::error_code ec;
  if (paramsImportFile_.empty() || !std::filesystem::is_regular_file(ToUtf8(paramsImportFile_), ec)) {
    errorMessages.push_back(GetMessageFmt(3692, {paramsImportFile_}));
    return;
  }
  // For CSV the table name holds the separator: a semicolon anywhere in the first line selects it,
  // otherwise a comma is used, so a;b,c is read with semicolons. The file has to be known to exist
  // by now. ACC and DBF are excluded again because their table name is already set.
  if (isCSV && impType.find(u"ACC") == String::npos && impType.find(u"DBF") == String::npos)
    paramsImportTable_ = FirstLineOf(ToUtf8(paramsImportFile_)).find(';') != std::string::npos ? u";" : u",";

  // the definitions
  const String cmdFile = ini.Str(u"Params", u"ImpCmdFile");
  // COL in the import type overrules the command file, and the definitions are then read from the
  // parameter text.
  const bool fromCmdFile = !cmdFile.empty() && impType.find(u"COL") == String::npos;
  if (fromCmdFile) {
    auto old = TS_Stavix::CreateRoot<TSClass_MesImport>();
    try {
      old->LoadFromClassXMLFile(ToUtf8(cmdFile));
    } catch (const std::exception& e) {
      AppendErrorLines(e, String(), errorMessages);
      return;
    }
    AssignDefinitions(*old);
  } else {
    TSClass_SMesImportDataSource* source = DataSource();
    if (SameText(Trim(ini.Str(u"DataSource", u"ImportFormat")), u"Col"))
      source->SetImportFormat(TSMesImportFormat::smipfo_ldm);
    TSClass_SMesImportDataSourceLDM* ldm = source->OptionsLDM();
    ldm->GroupFields()->FreeAll();
    for (int i = 0; i <= 9; ++i) {
      const String g = ini.Str(u"DataSource", (u"GroupField" + IntToStr(i)).c_str());
      if (!g.empty()) ldm->GroupFields()->AddString(g);
    }
    ldm->SetParameterField(ini.Str(u"DataSource", u"ParameterField"));
    ldm->SetValueField(ini.Str(u"DataSource", u"ValueField"));
    MesPointLink()->ImportLinks(ini.Lines(u"MesPointLink"), true);
    // Has to follow ImportLinks, because it builds the offered points and source values from the
    // links just read.
    MesPointLink()->PrepareAddedLinks(ini.Str(u"DataSource", u"MesPointLink"));
    // The data type is passed so that each known field brings its long name and unit into the
    // link.
    ParameterLink()->ImportLinks(dataType, ini.Lines(u"ParameterLink"));
  }
  // Needed on both paths, since neither AssignDefinitions nor ImportLinks fills the list of
  // offered fields.
  ParameterLink()->SetupDataTypeFields(dataType, false);

  // the options; after an older definition a missing key keeps what it said
  TSClass_SMesImportOptionsRecords* records = Options()->Records();
  TSClass_SMesImportOptionsValidation* validation = Options()->Validation();
  // For a missing key, current keeps the value AssignDefinitions has just set, while def applies
  // when the definitions came from the parameter text.
  auto flag = [&](const char16_t* key, bool def, bool current) {
    return ini.Bool(u"ImportOptions", key, fromCmdFile ? current : def);
  };
  records->SetAddRecords(flag(u"AddRecords", true, records->AddRecords()));
  records->SetUpdateRecords(flag(u"UpdateRecords", false, records->UpdateRecords()));
  const String search = Trim(ini.Str(u"ImportOptions", u"SearchRecords"));
  // An unknown text falls back to the sample date. Only a missing or empty key after a command
  // file leaves the setting alone; UpdateType below works alike, with Replace as its fallback.
  if (!search.empty() || !fromCmdFile)
    records->SetSearchBy(SameText(search, u"SMPNAME") ? TSMesImportRecordSearchBy::smirsb_SmpName
                         : SameText(search, u"SMPID") ? TSMesImportRecordSearchBy::smirsb_SmpID
                                                      : TSMesImportRecordSearchBy::smirsb_SmpDate);
  const String update = Trim(ini.Str(u"ImportOptions", u"UpdateType"));
  if (!update.empty() || !fromCmdFile)
    records->SetUpdateType(SameText(update, u"Extend")   ? TSMesImportRecordUpdateType::smirup_Extend
                           : SameText(update, u"Ignore") ? TSMesImportRecordUpdateType::smirup_Ignore
                                                         : TSMesImportRecordUpdateType::smirup_Replace);
  validation->SetRoundNumbers(ini.Bool(u"ImportOptions", u"RoundNumbers", false));
  validation->SetCutText(ini.Bool(u"ImportOptions", u"CutText", false));
  validation->SetIgnorePlausibilityErrors(ini.Bool(u"ImportOptions", u"IgnorePlausibilityErrors", false));
  validation->SetCalcRecordChanges(ini.Bool(u"ImportOptions", u"CalcRecordChanges", false));
  validation->SetDetailProtocol(ini.Bool(u"ImportOptions", u"DetailProtocol", true));
  validation->SetUseAutoDate(ini.Bool(u"ImportOptions", u"AddMissingSmpDate", false));
  // Three cases differ: without the key the date keeps its value, an empty key sets it to 0, and a
  // text that is not a valid day-month-year date is passed over without a message.
  if (ini.ValueExists(u"ImportOptions", u"MissingSmpDate")) {
    const String date = Trim(ini.Str(u"ImportOptions", u"MissingSmpDate"));
    if (date.empty()) validation->SetAutoDate(0);
    else if (IsValidDMYDate(date)) validation->SetAutoDate(DMYStrToDate(date));
  }
  validation->SetUseAutoName(ini.Bool(u"ImportOptions", u"AddMissingSmpName", false));
  validation->SetAutoName(ini.Str(u"ImportOptions", u"MissingSmpName"));
}

// Carries the options and links of an older definition over to this import, replacing the links it
// held. It doesn't touch the data source or the validation options.
void TSClass_SMesImport::AssignDefinitions(const TSClass_MesImport& mesImport) {
  const TSClass_MesImportOptions& o = *mesImport.MesImportOptions();
  TSClass_SMesImportOptionsRecords* records = Options()->Records();
  // New records are left out only when updating and ignoring are both set; with updating off, they
  // are added whatever the ignore option says.
  records->SetAddRecords(!o.DoUpdate() || !o.RecordHandlingIgnore());
  records->SetUpdateRecords(o.DoUpdate());
  records->SetSearchBy(o.SearchDateTime() ? TSMesImportRecordSearchBy::smirsb_SmpDate
                                          : TSMesImportRecordSearchBy::smirsb_SmpName);
  // Both ignore modes become Ignore, and a mode not named here becomes Replace.
  switch (o.RecordHandlingType()) {
    case IV_upMode::IV_upExistComplete:
      records->SetUpdateType(TSMesImportRecordUpdateType::smirup_Extend);
      break;
    case IV_upMode::IV_upExistIgnore:
    case IV_upMode::IV_upNewIgnore:
      records->SetUpdateType(TSMesImportRecordUpdateType::smirup_Ignore);
      break;
    default:
      records->SetUpdateType(TSMesImportRecordUpdateType::smirup_Replace);
  }
  // The table needs its fields before AddLink can write to it; clearing the records afterwards
  // keeps those fields.
  ParameterLink()->SetDefaults();
  ParameterLink()->LinkItems()->TableData()->FreeAll();
  const TSClass_MesImportParams& params = *mesImport.MesImportParams();
  for (int i = 0; i < params.Count(); ++i)
    if (const TSClass_MesImportParam* p = params.Param(i))
      ParameterLink()->AddLink(p->DestField(), p->SourceField(), FloatToStrGeneral(p->Factor()));
  MesPointLink()->SetDefaults();
  MesPointLink()->LinkItems()->TableData()->FreeAll();
  const TSClass_MesImportInvids& invids = *mesImport.MesImportInvids();
  const TSClass_MesImportInvidlist& list = *invids.MesImportInvidList();
  for (int i = 0; i < list.Count(); ++i)
    if (const TSClass_MesImportInvid* p = list.Invid(i)) MesPointLink()->AddLink(p->InvId(), p->Value());
  // Comes last, as it reads the finished links to fill the dictionary that GetINVID depends on,
  // and sets the source field they belong to.
  MesPointLink()->PrepareAddedLinks(invids.SourceField());
}

}  // namespace stavix
