/*
 * Holds the service's configuration: start arguments and STAVIX.INI are read into a tree of typed
 * parts, and one process-wide object is published for the rest of the program. CreateStavixConfig
 * drives the order: Locate finds the folders and the ini path, ReadStavixIni fills the parts
 * section by section, and only then does the object replace the former one. Stored paths may
 * contain a root macro for the program-data folder; ExpandRootPath and CollapseRootPath convert in
 * both directions and also serve the object model through hooks. Those hooks and the replacing or
 * freeing of the configuration share gConfigPathLock.
 */
#include "service/TS_StavixConfig.h"

#include <mutex>
#include <shared_mutex>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"

namespace stavix {

namespace {

// Written in upper case because ExpandRootMacro searches an upper-cased copy of the text for it.
const String kRootMacro = u"$%STAVIXROOT$";

// Paths of the configuration use "/"; files written elsewhere may use "\".
// A delimiter doubled where the macro meets a written one counts once.
String SlashPath(const String& s) {
  String r = Ext_Str::ReplaceChar(s, u'\\', u'/');
  // Searches from the start again after each erase, so a run of any length ends as one: "a///b"
  // becomes "a//b", then "a/b".
  for (size_t p; (p = r.find(u"//")) != String::npos;) r.erase(p, 1);
  return r;
}

// An empty path stays empty, so a folder that is not set cannot turn into the root "/".
String WithDelimiter(const String& s) { return s.empty() ? s : IncludeTrailingPathDelimiter(s); }

String WithoutDelimiter(const String& s) {
  String r = s;
  while (!r.empty() && (r.back() == u'/' || r.back() == u'\\')) r.pop_back();
  return r;
}

// The section's lines as they stand.
std::vector<String> SectionLines(const TMemIniFile& ini, const String& section) {
  std::vector<String> lines;
  ini.ReadSectionValues(section, lines);
  return lines;
}

std::vector<String> SectionValues(const TMemIniFile& ini, const String& section) {
  std::vector<String> lines = SectionLines(ini, section);
  Ext_Str::ReduceToValues(lines);
  return lines;
}

// On-switch: true for "true" or "1"; off-switch: false for "false" or "0";
// both keep the default when the key is missing or empty.
bool OnSwitch(const TMemIniFile& ini, const String& section, const String& key, bool def) {
  // Any other text counts as off: "yes" gives false here but true from OffSwitch, whatever the
  // default is.
  String v = Ext_Str::Trim(ini.ReadString(section, key, String()));
  if (v.empty()) return def;
  return SameText(v, u"true") || v == u"1";
}

bool OffSwitch(const TMemIniFile& ini, const String& section, const String& key, bool def) {
  String v = Ext_Str::Trim(ini.ReadString(section, key, String()));
  if (v.empty()) return def;
  return !(SameText(v, u"false") || v == u"0");
}

int32_t IntOrZero(const TMemIniFile& ini, const String& section, const String& key) {
  int64_t v;
  String s = ini.ReadString(section, key, String());
  // Parsed in 64 bits so that the range can be checked before narrowing: "3000000000" gives 0
  // instead of a wrapped number. Unlike the switches there is no default, so a value read earlier
  // falls back to 0 when its key is gone.
  return TryStrToInt64(s, v) && v >= INT32_MIN && v <= INT32_MAX ? int32_t(v) : 0;
}

String ProcessLoginName() {
  // Uses the effective user, the one whose rights the process runs with; USER is asked only when
  // the account has no entry. The name is converted at once because getpwuid returns storage that
  // later calls may overwrite.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return FromUtf8(pw->pw_name);
  if (const char* u = std::getenv("USER")) return FromUtf8(u);
  return String();
}

// Owns the process-wide configuration. It is replaced and emptied only under the exclusive
// gConfigPathLock.
StavixPtr<TSClass_StavixConfig> gConfig;

}  // namespace

// Optional extension point that ReadStavixIni calls with the open ini file. It has to be set
// before that read to take part in it.
void (*ReadADCObjectTypeDefsFromConfig)(const TMemIniFile& ini) = nullptr;

STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigSystem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigDatabase, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigSpecialFunctions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigDictionaryEdit, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfigInputCategories, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataseqCalculation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataseqCalculations, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixConfig, TS_Stavix)

// ---------------------------------------------------------------- parts

void TSClass_StavixConfigSystem::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

// Slashes are unified before the delimiter is added, so "D:\Data\" and "D:/Data" both become
// "D:/Data/". Other code relies on the trailing "/" and appends file names directly.
void TSClass_StavixConfigSystem::SetProgramDataFolder(const String& f) { ProgramDataFolder = WithDelimiter(SlashPath(f)); }
void TSClass_StavixConfigSystem::SetApplicationFolder(const String& f) { ApplicationFolder = WithDelimiter(SlashPath(f)); }

bool TSClass_StavixConfigSystem::FileIsSystemLayoutList(const String& fileName) const {
  if (fileName.empty() || SystemLayoutList.empty()) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  // weakly_canonical resolves links and dots in the part of the path that exists, so two spellings
  // of one file compare equal and the file itself need not exist yet.
  fs::path a = fs::weakly_canonical(ToUtf8(fileName), ec);
  fs::path b = fs::weakly_canonical(ToUtf8(SystemLayoutList), ec);
  return a == b;
}

bool TSClass_StavixConfigDatabase::CalculateTK25(const String& code) const {
  // Two lists with different rules. Codes in kAuto are calculated only while AutoCalcTK25 is on.
  // Codes in kAlways are calculated unless the ini file switches it off in so many words:
  // "ABDBHLUG" gives true when the key is missing and false with AutoCalcTK25=0, while "SABISGEO"
  // depends on the switch alone. The comparison ignores case.
  static const char16_t* const kAuto[] = {u"SSGKRZV1", u"SSGSTDV1", u"SSGBENV1", u"SSGD4022", u"SABISGEO",
                                          u"LGRBSTV1", u"LGRBSTV2", u"DABOGEOA", u"SHSTDAGD"};
  static const char16_t* const kAlways[] = {u"ABDBSEP3", u"ABDBHLUG", u"GUTAHLUG", u"ADIVOVU", u"GDIVOVU", u"GSANHA"};
  auto in = [&](auto& list) {
    return std::any_of(std::begin(list), std::end(list), [&](const char16_t* c) { return SameText(code, c); });
  };
  bool result = AutoCalcTK25 && in(kAuto);
  if (AutoCalcTK25SetFalse) return result;
  return in(kAlways) ? true : result;
}

String TSClass_StavixConfigInputCategories::ObjectTypeInputCategory(const String& desc) const {
  return Ext_Str::GetValue(Categories, desc);
}

void TSClass_DataseqCalculation::InitProperties() {
  inherited::InitProperties();
  // LoadConfig writes these by number: 1 is the layout path or the formula text, 2 the calculation
  // type.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
}

String TSClass_DataseqCalculation::GetUserClassName() const {
  String n = Name();
  // A formula is shown without its ">DS:" and "$" marks. A layout is shown as its bare file name,
  // cut at the last dot: "D:\Calc\Depth.v2.slo" gives "Depth.v2".
  if (CalculationType() == TDataseqCalculationType::tdsct_formula)
    return Ext_Str::ReplaceAll(Ext_Str::ReplaceAll(n, u">DS:", u""), u"$", u"");
  String f = ExtractFileName(SlashPath(n));
  auto dot = f.rfind(u'.');
  return dot == String::npos ? f : f.substr(0, dot);
}

void TSClass_DataseqCalculations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DataseqCalculation>();
}

void TSClass_DataseqCalculations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DataseqCalculation::StaticClassInfo();
}

void TSClass_DataseqCalculations::LoadConfig(const std::vector<String>& values, const String& programDataFolder) {
  // Appends to the items already there, which is why ReadStavixIni empties the collection first.
  for (const String& v : values) {
    TS_Stavix* item = AddClassToCollection(TSClass_DataseqCalculation::StaticClassInfo());
    // ".slo" in any case and at any place in the value makes it a layout; everything else is a
    // formula and is kept letter for letter, since changing slashes would alter its text.
    if (Ext_Str::UpperCaseLocale(v).find(u".SLO") != String::npos) {
      item->SetPVByte(2, uint8_t(TDataseqCalculationType::tdsct_layout));
      // The folder already ends in "/", so SlashPath also removes the doubled delimiter: with
      // "/data/", "$%STAVIXROOT$\calc\depth.slo" first becomes "/data/\calc\depth.slo" and then
      // "/data/calc/depth.slo".
      item->SetPVString(1, SlashPath(Ext_Str::ReplaceAllText(v, kRootMacro, WithDelimiter(programDataFolder))));
    } else {
      item->SetPVByte(2, uint8_t(TDataseqCalculationType::tdsct_formula));
      item->SetPVString(1, v);
    }
  }
}

// ---------------------------------------------------------------- configuration root

void TSClass_StavixConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixConfigSystem>(1);
  InitStavixClass<TSClass_StavixConfigDatabase>(2);
  InitStavixClass<TSClass_StavixConfigSpecialFunctions>(3);
  InitStavixClass<TSClass_StavixConfigDictionaryEdit>(4);
  InitStavixClass<TSClass_StavixConfigInputCategories>(5);
  dataseqCalculations_ = TS_Stavix::CreateRuntime<TSClass_DataseqCalculations>(this);
  // Needed before ReadDictionaryEdit, which compares it with the logins in the ini file.
  LoginName = ProcessLoginName();
}

void TSClass_StavixConfig::Locate(const String& programDataFolder, const std::vector<String>& args,
                                  const String& applicationExe) {
  TSClass_StavixConfigSystem* sys = GetConfigSystem();
  startInfo_.ApplicationEXE = applicationExe;
  // For "/opt/stavix/bin/server" the execute folder becomes "/opt/stavix/bin/" and the application
  // folder "/opt/stavix/". The trailing delimiter is taken off first so that the search for the
  // last "/" finds the parent and not the end of the string.
  String exeFolder = WithoutDelimiter(ExtractFilePath(SlashPath(applicationExe)));
  executeFolder_ = WithDelimiter(exeFolder);
  // The application folder is the parent of the program file's folder.
  auto cut = exeFolder.rfind(u'/');
  sys->SetApplicationFolder(cut == String::npos ? exeFolder : exeFolder.substr(0, cut));
  // Taken by copy because the quotes are stripped in place. Options are tested before files, so an
  // argument that begins like an option is never opened as a file. "-service" ignores case, the
  // prefixes do not, and with several existing files the last one wins.
  for (String a : args) {
    // The length test keeps a single quote character from counting as its own closing quote.
    if (a.size() >= 2 && (a.front() == u'"' || a.front() == u'\'') && a.back() == a.front()) a = a.substr(1, a.size() - 2);
    if (SameText(a, u"-service"))
      startInfo_.StartAsService = true;
    else if (a.rfind(u"-ti", 0) == 0)
      startInfo_.StartAsTray = true;
    else if (a.rfind(u"-af", 0) == 0) {
      String f = a.substr(3);
      // A folder that does not exist is ignored, and the choice below goes on as if the argument
      // had not been given.
      if (DirectoryExists(f)) startInfo_.AF_Folder = WithDelimiter(SlashPath(f));
    } else if (a.rfind(u"-em", 0) == 0)
      startInfo_.ExecuteMethod = a.substr(3);
    else if (FileExists(a))
      startInfo_.LoadGraphicFile = a;
  }
  // The caller's folder goes before the one from "-af"; with neither, the folder stays as it was.
  if (!programDataFolder.empty())
    sys->SetProgramDataFolder(programDataFolder);
  else if (!startInfo_.AF_Folder.empty())
    sys->SetProgramDataFolder(startInfo_.AF_Folder);
  // Fixed here, before the ini file is read. A "ProgramData" entry in that file moves the folder
  // for later paths but leaves this name alone.
  iniFileName_ = sys->GetProgramDataFolder() + u"STAVIX.INI";
}

namespace {

// Replaces every root macro (ignoring case) by the program-data folder and
// reads the path behind it the same way whatever separator it is written
// with: one "\" or "/" right after the macro is the folder's own delimiter,
// and every further "\" of that path becomes "/". The path runs to the next
// macro or ";", so the other items of a connection string keep their text.
String ExpandRootMacro(const String& text, const String& programDataFolder) {
  // Example with the folder "/data": "$%stavixroot$\a\b;Mode=x\y" becomes "/data/a/b;Mode=x\y".
  // The separator behind the macro is dropped because the folder brings its own, and the backslash
  // after ";" is kept.
  const String folder = WithDelimiter(programDataFolder);
  // Used for searching only. Upper-casing ASCII letters keeps every position, so an index found
  // here is valid in the original text, from which the output is copied.
  const String upper = UpperCaseAscii(text);
  String out;
  out.reserve(text.size() + folder.size());
  size_t i = 0;
  for (size_t m; (m = upper.find(kRootMacro, i)) != String::npos;) {
    out.append(text, i, m - i);
    out += folder;
    size_t p = m + kRootMacro.size();
    // With an empty folder the separator stays, as nothing else would supply one.
    if (!folder.empty() && p < text.size() && (text[p] == u'\\' || text[p] == u'/')) ++p;
    // npos is the largest size_t, so min picks whichever of ";" and the next macro comes first,
    // and the size test in the loop below covers the case of neither.
    const size_t end = std::min(text.find(u';', p), upper.find(kRootMacro, p));
    for (i = p; i < end && i < text.size(); ++i) out += text[i] == u'\\' ? u'/' : text[i];
  }
  if (i < text.size()) out.append(text, i, String::npos);
  return out;
}

}  // namespace

String TSClass_StavixConfig::ReplaceRootMacro(const String& text) const {
  // SlashPath runs over the whole text, not only the part behind the macro. This suits plain
  // paths; connection strings and other mixed text go through ExpandRootPath, which leaves the
  // rest untouched.
  return SlashPath(ExpandRootMacro(text, GetConfigSystem()->GetProgramDataFolder()));
}

String TSClass_StavixConfig::ExpandRootPath(const String& text) const {
  return ExpandRootMacro(text, GetConfigSystem()->GetProgramDataFolder());
}

// Every occurrence of the program-data folder (ignoring case) becomes the
// macro, but only where the folder ends there: a sibling folder whose name
// begins like it ("...demo2/") stays as it is, as the macro would expand it
// into a subfolder of the program-data folder.
String TSClass_StavixConfig::CollapseRootPath(const String& text) const {
  // Matched without its trailing delimiter, so that the folder alone is found too and the
  // separator behind it stays in the text.
  const String pd = WithoutDelimiter(GetConfigSystem()->GetProgramDataFolder());
  // An empty pattern would match at every position.
  if (pd.empty()) return text;
  const String upper = UpperCaseAscii(text), pattern = UpperCaseAscii(pd);
  String out;
  size_t i = 0;
  for (size_t m = upper.find(pattern); m != String::npos; m = upper.find(pattern, m + 1)) {
    // The search advances by one character, so it can hit inside a stretch already replaced; such
    // a hit is skipped.
    if (m < i) continue;
    const size_t end = m + pattern.size();
    // With the folder "/data/demo/", the text "/data/demo/x;/data/demo2/y" becomes
    // "$%STAVIXROOT$/x;/data/demo2/y": the second hit is followed by "2" and is left as it is.
    if (end < text.size() && text[end] != u'/' && text[end] != u'\\' && text[end] != u';' && text[end] != u'"')
      continue;
    out.append(text, i, m - i);
    out += kRootMacro;
    i = end;
  }
  out.append(text, i, String::npos);
  return out;
}

void TSClass_StavixConfig::ReadSystem(const TMemIniFile& ini) {
  TSClass_StavixConfigSystem* s = GetConfigSystem();
  const String sec = u"System";
  String pd = ini.ReadString(sec, u"ProgramData", String());
  // Comes first because the default for SysPath and the macro in later entries are resolved
  // against this folder.
  if (!pd.empty()) s->SetProgramDataFolder(pd);
  String sys = ini.ReadString(sec, u"SysPath", String());
  // With the folder "/data/" and no SysPath this gives "/data/SYSLIB", stored below as
  // "/data/SYSLIB/".
  sys = sys.empty() ? s->GetProgramDataFolder() + u"SYSLIB" : ReplaceRootMacro(sys);
  s->SyslibFolder = WithDelimiter(WithoutDelimiter(SlashPath(sys)));
  // Each switch passes its present value as the default, so a key missing from the file leaves the
  // setting unchanged, also on a second read.
  s->SystemEdit = OffSwitch(ini, sec, u"SysObjChange", s->SystemEdit);
  s->SystemPassword = ini.ReadString(sec, u"SysPassword", s->SystemPassword);
  s->ExecuteFolder = ini.ReadString(sec, u"ExecutePath", s->ExecuteFolder);
  s->SystemLayoutList = ini.ReadString(sec, u"SysGLL", s->SystemLayoutList);
  s->ComServerPlugins = OnSwitch(ini, sec, u"ComServerPlugins", s->ComServerPlugins);
  s->EditUGLConfig = OnSwitch(ini, sec, u"EditUGLConfig", s->EditUGLConfig);
  s->ChangeUGLGUID = OnSwitch(ini, sec, u"ChangeUGLGUID", s->ChangeUGLGUID);
  s->EditTolvanConfig = OnSwitch(ini, sec, u"EditTolvanConfig", s->EditTolvanConfig);
  String install = ini.ReadString(sec, u"InstallSource", String());
  if (!install.empty()) s->InstallSource = WithDelimiter(SlashPath(install));
  String help = Ext_Str::Trim(ini.ReadString(sec, u"LongHelpShortCut", String()));
  // Accepts "F1" to "F12" in either case and maps them to the virtual key codes 112 to 123: "F5"
  // gives 111 + 5 = 116. Anything else, such as "F13", keeps the former key.
  if (help.size() >= 2 && help.size() <= 3 && UpCaseAscii(help[0]) == u'F') {
    int64_t n;
    if (TryStrToInt64(help.substr(1), n) && n >= 1 && n <= 12) s->LongHelpShortCut = int32_t(111 + n);
  }
  // Passed on even when the entry was missing, so the help key in use agrees with the setting.
  Ext_Str::SetHelpKeyVirtualCode(s->LongHelpShortCut);
  s->SpoolTimeOut = IntOrZero(ini, sec, u"SpoolTimeOut");
  s->UseOnlineUpdate = OnSwitch(ini, sec, u"UseOnlineUpdate", s->UseOnlineUpdate);
  s->UserInterfaceEffects = OffSwitch(ini, sec, u"UserInterfaceEffects", s->UserInterfaceEffects);
  s->GoogleAPIKey = ini.ReadString(sec, u"GoogleAPIKey", s->GoogleAPIKey);
}

void TSClass_StavixConfig::ReadDatabase(const TMemIniFile& ini) {
  TSClass_StavixConfigDatabase* d = GetConfigDatabase();
  const String sec = u"Database";
  d->DefaultDatabase = ini.ReadString(sec, u"DefaultDB", d->DefaultDatabase);
  d->AutoSave = OffSwitch(ini, sec, u"AutoSave", d->AutoSave);
  d->AutoCalcTK25 = OnSwitch(ini, sec, u"AutoCalcTK25", d->AutoCalcTK25);
  // Read a second time because the switch alone cannot tell an explicit "false" from a missing
  // key, and CalculateTK25 treats the two differently.
  String tk = Ext_Str::Trim(ini.ReadString(sec, u"AutoCalcTK25", String()));
  d->AutoCalcTK25SetFalse = SameText(tk, u"false") || tk == u"0";
  d->CheckLastLayerDepth = OnSwitch(ini, sec, u"CheckLastLayerDepth", d->CheckLastLayerDepth);
  d->UserADODatabases = OffSwitch(ini, sec, u"UserADODatabases", d->UserADODatabases);
  d->GeotechnicalProjectDialog = OnSwitch(ini, sec, u"GeotechnicalProjectDialog", d->GeotechnicalProjectDialog);
  d->GroundDescriptionUnitSymbol = OnSwitch(ini, sec, u"GroundDescriptionUnitSymbol", d->GroundDescriptionUnitSymbol);
  d->QueryMesEditCount = IntOrZero(ini, sec, u"QueryMesEditCount");
}

void TSClass_StavixConfig::ReadSpecialFunctions(const TMemIniFile& ini) {
  TSClass_StavixConfigSpecialFunctions* f = GetConfigSpecialFunctions();
  const String sec = u"SpecialFunctions";
  struct Switch {
    const char16_t* key;
    bool TSClass_StavixConfigSpecialFunctions::*field;
  };
  // Maps each ini key to the field it sets through a pointer to member, so one loop reads them all
  // and a new switch needs only a row. The key and the field name may differ:
  // "SaveXMLTemplateDocumentation" sets SaveXMLTemplateDocu.
  static const Switch kSwitches[] = {
      {u"NetworkRAZ", &TSClass_StavixConfigSpecialFunctions::NetworkRAZ},
      {u"NetworkVuvar", &TSClass_StavixConfigSpecialFunctions::NetworkVuvar},
      {u"NetworkTLUG", &TSClass_StavixConfigSpecialFunctions::NetworkTLUG},
      {u"NetworkZEZU", &TSClass_StavixConfigSpecialFunctions::NetworkZEZU},
      {u"NetworkZORUV", &TSClass_StavixConfigSpecialFunctions::NetworkZORUV},
      {u"NetworkZAZI", &TSClass_StavixConfigSpecialFunctions::NetworkZAZI},
      {u"NetworkLUNG", &TSClass_StavixConfigSpecialFunctions::NetworkLUNG},
      {u"NetworkSpreeNei\u00DFe", &TSClass_StavixConfigSpecialFunctions::NetworkREZAV},
      {u"NetworkZODI", &TSClass_StavixConfigSpecialFunctions::NetworkZODI},
      {u"NetworkDIVOVU", &TSClass_StavixConfigSpecialFunctions::NetworkDIVOVU},
      {u"NetworkDORA", &TSClass_StavixConfigSpecialFunctions::NetworkDORA},
      {u"NetworkDremla", &TSClass_StavixConfigSpecialFunctions::NetworkDremla},
      {u"ExceptionLog", &TSClass_StavixConfigSpecialFunctions::ExceptionLog},
      {u"NetworkQuelt", &TSClass_StavixConfigSpecialFunctions::NetworkQuelt},
      {u"NetworkGLAHH", &TSClass_StavixConfigSpecialFunctions::NetworkGLAHH},
      {u"GoogleScriptEdit", &TSClass_StavixConfigSpecialFunctions::GoogleScriptEdit},
      {u"ImportMobileSDF", &TSClass_StavixConfigSpecialFunctions::ImportMobileSDF},
      {u"ConvertSep2Dabo", &TSClass_StavixConfigSpecialFunctions::ConvertSep2Dabo},
      {u"SaveXMLTemplateDocumentation", &TSClass_StavixConfigSpecialFunctions::SaveXMLTemplateDocu},
      {u"Dromsel", &TSClass_StavixConfigSpecialFunctions::Dromsel},
      {u"QualityCalculation", &TSClass_StavixConfigSpecialFunctions::QualityCalculation},
      {u"DBSep3Convert", &TSClass_StavixConfigSpecialFunctions::DBSep3Convert},
      {u"NetworkOrvel", &TSClass_StavixConfigSpecialFunctions::NetworkOrvel},
      {u"NetworkQuelmar", &TSClass_StavixConfigSpecialFunctions::NetworkQuelmar},
  };
  for (const auto& s : kSwitches) f->*s.field = OnSwitch(ini, sec, s.key, f->*s.field);
  // The detail settings are read only while their switch is on, so this has to follow the loop.
  // With the switch off they keep what they held; with it on, a missing key empties them.
  if (f->NetworkVuvar) {
    auto& v = f->VuvarSettings;
    v.URL_FISBrokerStreetList = ini.ReadString(sec, u"URL_FisBroker_Streets", String());
    v.URL_FISBrokerAdressList = ini.ReadString(sec, u"URL_FisBroker_AdressList", String());
    // Unlike the two addresses above, these four may begin with the root macro and are expanded.
    v.XTR_XML2DS_Streets = ExpandRootPath(ini.ReadString(sec, u"XTR_XmlToDS_Streets", String()));
    v.XTR_DS2XML_Streets = ExpandRootPath(ini.ReadString(sec, u"XTR_DSToXML_Streets", String()));
    v.XTR_XML2DS_Adress = ExpandRootPath(ini.ReadString(sec, u"XTR_XmlToDS_Adress", String()));
    v.XTR_DS2XML_Adress = ExpandRootPath(ini.ReadString(sec, u"XTR_DSToXML_Adress", String()));
  }
  if (f->NetworkZAZI) {
    auto& z = f->ZAZISettings;
    z.GISTK25 = ExpandRootPath(ini.ReadString(sec, u"GISTK25", String()));
    z.GISDGK5 = ExpandRootPath(ini.ReadString(sec, u"GISDGK5", String()));
    z.GISTK2 = ExpandRootPath(ini.ReadString(sec, u"GISTK2", String()));
    z.GISTK25Field = ini.ReadString(sec, u"GISTK25FIELD", String());
    z.GISDGK5Field = ini.ReadString(sec, u"GISDGK5FIELD", String());
    z.GISTK2Field = ini.ReadString(sec, u"GISTK2FIELD", String());
  }
  // These entries do not hang on a switch and keep their present value when the key is missing.
  f->ZURUVGetHoehe = ini.ReadString(sec, u"ZURUVGetHoehe", f->ZURUVGetHoehe);
  f->ZURUVGetGemarkung = ini.ReadString(sec, u"ZURUVGetGemarkung", f->ZURUVGetGemarkung);
  f->FIBV_WFM_ADOConnection = ini.ReadString(u"FIBV_WFM", u"ADOConnection", f->FIBV_WFM_ADOConnection);
  f->FIBV_WFM_Procedure = ini.ReadString(u"FIBV_WFM", u"StavixProjectInfoProcedure", f->FIBV_WFM_Procedure);
}

void TSClass_StavixConfig::ReadDictionaryEdit(const TMemIniFile& ini) {
  auto& dicts = GetConfigDictionaryEdit()->Dictionaries;
  dicts.clear();
  // Each line reads "dictionary=login,login". With LoginName "user2", the line "LITHO=user1,
  // user2" compares "user1", then " user2" after trimming, and adds "LITHO". Case is ignored.
  for (const String& line : SectionLines(ini, u"DictionaryEdit")) {
    auto eq = line.find(u'=');
    if (eq == String::npos) continue;
    String logins = line.substr(eq + 1);
    size_t start = 0;
    // The last name has no comma, so comma is set to the length and the next start lies one past
    // it, which ends the loop.
    while (start <= logins.size()) {
      size_t comma = logins.find(u',', start);
      if (comma == String::npos) comma = logins.size();
      if (SameText(Ext_Str::Trim(logins.substr(start, comma - start)), LoginName)) {
        dicts.push_back(line.substr(0, eq));
        // One match is enough; going on could add the same dictionary twice when a login is
        // repeated.
        break;
      }
      start = comma + 1;
    }
  }
}

void TSClass_StavixConfig::ReadStavixIni() {
  // Destroys the former file object before the new one is built; the assignment alone would have
  // both alive for a moment.
  ini_.reset();
  ini_ = std::make_unique<TExtIniFile>(iniFileName_);
  ini_->SetOwnerOnly(true);  // holds the system password
  const TExtIniFile& ini = *ini_;
  // Has to come before the other sections: it sets the program-data folder that their paths are
  // expanded with.
  ReadSystem(ini);
  ReadDatabase(ini);
  ReadSpecialFunctions(ini);
  ReadDictionaryEdit(ini);
  GetConfigInputCategories()->Categories = SectionLines(ini, u"InputCategories");
  SystemDatabasesGroups = SectionValues(ini, u"SystemDataBasesGroups");
  // Sorted ignoring case; groups that compare equal keep the order of the file.
  std::stable_sort(SystemDatabasesGroups.begin(), SystemDatabasesGroups.end(),
                   [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  SystemDataBases = SectionValues(ini, u"SystemDataBases");
  DBCreateList = SectionValues(ini, u"DBCreateList");
  DBHiddenList = SectionValues(ini, u"DBHiddenList");
  PrintDevices = SectionLines(ini, u"PrintDevices");
  DatTypesOrder = SectionLines(ini, u"DatTypesOrder");
  TextMacros = SectionLines(ini, u"TextMacros");
  // These three lists are only emptied here, so a repeated read drops their contents.
  ProjectHistoryList.clear();
  GraphicHistoryList.clear();
  LayoutTypesList.clear();
  // LoadConfig and the push_back loops below append, so each target is emptied first; otherwise a
  // second read would double the entries.
  dataseqCalculations_->FreeAll();
  dataseqCalculations_->LoadConfig(SectionValues(ini, u"DataSequenceCalculation"),
                                   GetConfigSystem()->GetProgramDataFolder());
  String rtf = ini.ReadString(u"Help", u"LocalRTF", String());
  LocalRTFFolder = rtf.empty() ? String() : WithDelimiter(ReplaceRootMacro(rtf));
  if (ReadADCObjectTypeDefsFromConfig) ReadADCObjectTypeDefsFromConfig(ini);
  TolvanDefaultUnitSystem = ini.ReadString(u"Tolvan", u"DefaultUnitSystem", String());
  SystemLayoutLists.clear();
  for (const String& v : SectionValues(ini, u"LayoutLists")) SystemLayoutLists.push_back(ReplaceRootMacro(v));
  SystemLayoutFolders.clear();
  for (const String& v : SectionValues(ini, u"LayoutFolders")) SystemLayoutFolders.push_back(ReplaceRootMacro(v));
}

void TSClass_StavixConfig::RefreshSystemDatabases() {
  // Reads through a file object of its own, so ini_ and the values WriteString has put there stay
  // untouched.
  TExtIniFile ini(iniFileName_);
  SystemDatabasesGroups = SectionValues(ini, u"SystemDataBasesGroups");
  SystemDataBases = SectionValues(ini, u"SystemDataBases");
}

bool TSClass_StavixConfig::AllowProjectCreateInDatabase(const String& dbName) const {
  // An empty list means no restriction: every database allows new projects.
  return DBCreateList.empty() ||
         std::any_of(DBCreateList.begin(), DBCreateList.end(), [&](const String& s) { return SameText(s, dbName); });
}

bool TSClass_StavixConfig::CanEditDictionary(const String& desc) const {
  // The system-edit right covers all dictionaries; without it only those that ReadDictionaryEdit
  // found for this login count.
  if (GetConfigSystem()->SystemEdit) return true;
  const auto& d = GetConfigDictionaryEdit()->Dictionaries;
  return std::any_of(d.begin(), d.end(), [&](const String& s) { return SameText(s, desc); });
}

void TSClass_StavixConfig::SaveStavixIniFile() {
  // Does nothing until ReadStavixIni has opened the file.
  if (ini_) ini_->UpdateFile();
}

void TSClass_StavixConfig::WriteString(const String& section, const String& ident, const String& value) {
  // Changes only the ini object. Fields already read keep their values until the next
  // ReadStavixIni, and SaveStavixIniFile has to be called to update the file.
  if (ini_) ini_->WriteString(section, ident, value);
}

// ---------------------------------------------------------------- process-wide object

TSClass_StavixConfig* StavixConfig() { return gConfig.get(); }

namespace {

// Path properties are read by every request; the hooks are set once and
// reach the current configuration under this lock, which a new or freed
// configuration takes exclusively.
std::shared_mutex gConfigPathLock;

void InstallPathHooks() {
  static std::once_flag once;
  // The hooks capture nothing and look up gConfig at each call, so one installation serves every
  // later configuration. With none present they return the text unchanged. The shared lock lets
  // requests convert paths side by side while keeping the object alive during the call.
  std::call_once(once, [] {
    ObjectModelHooks().ExpandPath = [](const String& s) {
      std::shared_lock lock(gConfigPathLock);
      return gConfig ? gConfig->ExpandRootPath(s) : s;
    };
    ObjectModelHooks().CollapsePath = [](const String& s) {
      std::shared_lock lock(gConfigPathLock);
      return gConfig ? gConfig->CollapseRootPath(s) : s;
    };
  });
}

}  // namespace

TSClass_StavixConfig* CreateStavixConfig(const String& programDataFolder, const std::vector<String>& args,
                                         const String& applicationExe) {
  // Built and filled as a local object without the lock, so requests go on with the former
  // configuration during the slow file read, and an exception leaves that one in place.
  auto cfg = TS_Stavix::CreateRoot<TSClass_StavixConfig>();
  cfg->Locate(programDataFolder, args, applicationExe);
  cfg->ReadStavixIni();
  cfg->LocaleSettings = Ext_Str::DefaultLocaleSettings();
  Ext_Str::InitDateOrder(cfg->LocaleSettings);
  // Must follow InitDateOrder, as it copies the pattern held in the same settings.
  cfg->LocaleSettings.ShortDateFormat = cfg->LocaleSettings.DateOrderPattern;
  InstallPathHooks();
  // Waits until path conversions under way have finished. The pointer returned below is not owning
  // and ends with the next CreateStavixConfig or FreeStavixConfig.
  std::unique_lock lock(gConfigPathLock);
  gConfig = std::move(cfg);
  return gConfig.get();
}

void FreeStavixConfig() {
  // Declared outside the inner block so that it outlives the lock. The path hooks take the same
  // mutex, which a thread holding it exclusively cannot lock again.
  StavixPtr<TSClass_StavixConfig> old;
  {
    std::unique_lock lock(gConfigPathLock);
    old = std::move(gConfig);
  }
  // Freed outside the lock: freeing may read path properties itself.
}

void AddServiceConfigClasses() {
  // The list names the same classes as the STAVIX_IMPLEMENT_CLASS lines above; a new class needs
  // both.
  AddImplementedClass(TSClass_StavixConfig::StaticClassInfo());
  AddImplementedClass(TSClass_DataseqCalculation::StaticClassInfo());
  AddImplementedClass(TSClass_DataseqCalculations::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigSystem::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigDatabase::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigSpecialFunctions::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigDictionaryEdit::StaticClassInfo());
  AddImplementedClass(TSClass_StavixConfigInputCategories::StaticClassInfo());
}

}  // namespace stavix
