/*
 * Turns the document sections of an ini file into a settings object and answers from it which
 * document types may be added, stored in the database or linked. The main settings are one shared
 * instance behind a mutex: a reload fills a new object and then swaps the pointer, so readers keep
 * a consistent old one. AddDocumentArchiveClasses must run before the two factory hooks it sets
 * are used. Folder aliases and a text replacement that ignores case are separate helpers.
 */
#include "projectstore/ADC_BAS.h"

#include <mutex>

#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "database/SDO_CORE_Records.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/ADC_Services.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// "false" or "0" (any case) gives false, any other non-empty value true, empty keeps the default.
bool ADCReadNotFalse(const TMemIniFile& ini, const String& section, const String& key, bool def) {
  const String v = adcutil::TrimBlank(ini.ReadString(section, key, String()));
  if (v.empty()) return def;
  return !(SameText(v, u"false") || v == u"0");
}

// "true" or "1" gives true, any other non-empty value false, empty keeps the default.
bool ADCReadTrue(const TMemIniFile& ini, const String& section, const String& key, bool def) {
  const String v = adcutil::TrimBlank(ini.ReadString(section, key, String()));
  if (v.empty()) return def;
  return SameText(v, u"true") || v == u"1";
}

// An integer value; a value that is no integer keeps the previous one.
int32_t ADCReadIntKeep(const TMemIniFile& ini, const String& section, const String& key, int32_t previous) {
  int64_t v = 0;
  const String text = adcutil::TrimBlank(ini.ReadString(section, key, String()));
  // Parsed as 64 bits first so that a number outside the 32-bit range is recognised and refused
  // rather than cut off.
  if (text.empty() || !SDO_TextToInt64(text, v) || v < INT32_MIN || v > INT32_MAX) return previous;
  return int32_t(v);
}

// The text after the first "=" of a line; empty for a line without one.
String ADCLineValue(const String& line) {
  const size_t p = line.find(u'=');
  return p == String::npos ? String() : line.substr(p + 1);
}

// Guards only the pointer below. The object behind it is const and is read without the lock.
std::mutex gMainDefsMutex;
std::shared_ptr<const TADCObjectTypeDefs> gMainDefs;

void ADCReadMainDefsFromConfig(const TMemIniFile& ini) {
  auto defs = std::make_shared<TADCObjectTypeDefs>();
  defs->ReadFromConfigFile(ini);
  // Published only after reading is complete, so no reader sees half-filled settings.
  SetADCMainObjectTypeDefs(std::move(defs));
}

std::unique_ptr<TSDO_ADCObjectTypeDefs> ADCCreateDatabaseDefs() { return std::make_unique<TADCObjectTypeDefs>(); }

}  // namespace

String ReplaceTextAll(StringView text, StringView what, StringView by) {
  // An empty search text would match at every position without moving on, and the loop would not
  // end.
  if (what.empty()) return String(text);
  String result;
  size_t i = 0;
  while (i < text.size()) {
    if (i + what.size() <= text.size() && SameText(text.substr(i, what.size()), what)) {
      // The inserted text is not searched again, so 'by' may contain 'what'. Matches are taken
      // from the left without overlap: replacing "aa" by "b" in "aAa" gives "ba".
      result += by;
      i += what.size();
    } else {
      result += text[i++];
    }
  }
  return result;
}

// ================================================================ settings

void TADCObjectTypeDefs::Init() {
  Enabled = true;
  MaxDBDocSize = 2048;
  SmallCompression = 5;
  RegisterDocDesc = true;
  EditAliasNames = true;
  EditDocument = true;
  AutoFolderStructure = true;
  FolderStructureReadOnly = false;
  RootFolderName.clear();
  // All four levels offer documents by default: bits 1 to 4, which is 2 + 4 + 8 + 16 = 30.
  ObjectNodes = ADCNodeBit(TADCObjectNode::adcn_DataBase) | ADCNodeBit(TADCObjectNode::adcn_Project) |
                ADCNodeBit(TADCObjectNode::adcn_Location) | ADCNodeBit(TADCObjectNode::adcn_Measurementpoint);
  Types.clear();
  DefTreeDataBase.reset();
  DefTreeProject.reset();
  DefTreeLocation.reset();
  DefTreeMPoint.reset();
}

void TADCObjectTypeDefs::ReadFromConfigFile(const TMemIniFile& ini) {
  // Clears the types and trees of an earlier read; without it a second read would append the types
  // again.
  Init();
  const String docs = u"Documents";
  Enabled = ADCReadNotFalse(ini, docs, u"Enabled", Enabled);
  // Disabled settings keep the defaults with an empty type list, which GetTypeInfo takes to mean
  // that every type is accepted. Callers therefore have to look at Enabled themselves.
  if (!Enabled) return;
  // Must be read before the types, which take it as their own default size.
  MaxDBDocSize = ADCReadIntKeep(ini, docs, u"MaxDBDocSize", MaxDBDocSize);
  SmallCompression = ADCReadIntKeep(ini, docs, u"SmallCompression", SmallCompression);
  RegisterDocDesc = ADCReadNotFalse(ini, docs, u"RegisterDocDesc", RegisterDocDesc);
  EditAliasNames = ADCReadNotFalse(ini, docs, u"RegisterDocDesc", EditAliasNames);
  EditDocument = ADCReadNotFalse(ini, docs, u"EditDocument", EditDocument);
  AutoFolderStructure = ADCReadNotFalse(ini, docs, u"AutoFolderStructure", AutoFolderStructure);
  FolderStructureReadOnly = ADCReadTrue(ini, docs, u"FolderStructureReadOnly", FolderStructureReadOnly);
  RootFolderName = adcutil::TrimBlank(ini.ReadString(docs, u"RootFolderName", String()));

  std::vector<String> lines;
  ini.ReadSectionValues(u"DocumentLinks", lines);
  // A section with lines replaces the default levels entirely; without any, all four stay on. Only
  // the value after "=" counts, and unknown names add nothing, so a section of unknown names
  // leaves no level.
  if (!lines.empty()) {
    ObjectNodes = 0;
    for (const String& line : lines) {
      const String v = adcutil::TrimBlank(ADCLineValue(line));
      if (SameText(v, u"Database")) ObjectNodes |= ADCNodeBit(TADCObjectNode::adcn_DataBase);
      else if (SameText(v, u"Project")) ObjectNodes |= ADCNodeBit(TADCObjectNode::adcn_Project);
      else if (SameText(v, u"Location")) ObjectNodes |= ADCNodeBit(TADCObjectNode::adcn_Location);
      else if (SameText(v, u"Measurementpoint")) ObjectNodes |= ADCNodeBit(TADCObjectNode::adcn_Measurementpoint);
    }
  }

  ini.ReadSectionValues(u"DocumentTypes", lines);
  for (const String& line : lines) {
    // The value, not the key, names the type, and the same name is the section with that type's
    // details: a line "1=PDF" leads to the section "PDF".
    const String type = adcutil::TrimBlank(ADCLineValue(line));
    if (type.empty()) continue;
    TADCObjectTypeDef def;
    def.ADC_TYPE = type;
    def.ADC_MAXDBSIZE = MaxDBDocSize;
    const String compression = UpperCaseAscii(adcutil::TrimBlank(ini.ReadString(type, u"Compression", String())));
    // Any other value, or none, leaves 0 (not set), so a missing key stays distinct from an
    // explicit "FALSE".
    if (compression == u"TRUE") def.ADC_ZIP = 1;
    else if (compression == u"FALSE") def.ADC_ZIP = 2;
    const String descr = UpperCaseAscii(adcutil::TrimBlank(ini.ReadString(type, u"Description", String())));
    // "*" is treated like a missing entry: the description stays empty.
    if (!descr.empty() && descr != u"*") def.ADC_DESCR = descr;
    auto flag = [&](const char16_t* key) {
      const String v = UpperCaseAscii(adcutil::TrimBlank(ini.ReadString(type, key, String())));
      // Stricter than the readers at the top: a missing value means yes, but of the written ones
      // only "TRUE" does, so "1" gives false here.
      return v.empty() || v == u"TRUE";
    };
    def.ADC_STOREDB = flag(u"StoreInDB");
    def.ADC_STORELINK = flag(u"LinkToFile");
    def.ADC_EDITDOC = flag(u"EditDocument");
    // The size falls back step by step: with 4096 in "Documents", a type with no number or an
    // unreadable one gets 4096; if "Documents" has none either, it gets 2048.
    def.ADC_MAXDBSIZE = ADCReadIntKeep(ini, type, u"MaxDBDocSize", def.ADC_MAXDBSIZE);
    Types.push_back(std::move(def));
  }

  auto tree = [&](const char16_t* section, std::optional<std::vector<String>>& target) {
    std::vector<String> t;
    ini.ReadSectionValues(section, t);
    // An empty or missing section leaves the optional unset, which GetDefTree reports as null.
    if (!t.empty()) target = std::move(t);
  };
  tree(u"DataBase_DocumentTree", DefTreeDataBase);
  tree(u"Project_DocumentTree", DefTreeProject);
  tree(u"Location_DocumentTree", DefTreeLocation);
  tree(u"Measurementpoint_DocumentTree", DefTreeMPoint);
}

const TADCObjectTypeDef* TADCObjectTypeDefs::GetTypeDef(StringView type) const {
  if (Types.empty()) return nullptr;
  for (const TADCObjectTypeDef& d : Types)
    if (SameText(d.ADC_TYPE, type)) return &d;
  // Searched only after all names have failed, so an exact entry wins even when "*" stands before
  // it. The pointer returned points into Types, so the caller must keep the settings instance
  // while using it.
  const TADCObjectTypeDef* star = nullptr;
  for (const TADCObjectTypeDef& d : Types)
    if (d.ADC_TYPE == u"*") star = &d;
  return star;
}

String TADCObjectTypeDefs::GetDocumentTypeIncludeFilter() const {
  // No types at all means the same as a "*" entry: no restriction, so the general filter text is
  // returned.
  bool all = Types.empty();
  for (const TADCObjectTypeDef& d : Types)
    if (d.ADC_TYPE == u"*") all = true;
  if (all) return GetMessage(1689);
  String patterns;
  for (const TADCObjectTypeDef& d : Types) {
    // These two names stand for no file extension, so they would make useless patterns.
    if (SameText(d.ADC_TYPE, u"URL") || SameText(d.ADC_TYPE, u"NULL")) continue;
    if (!d.ADC_STOREDB && !d.ADC_STORELINK) continue;
    if (!patterns.empty()) patterns += u';';
    patterns += u"*." + LowerCaseAscii(d.ADC_TYPE);
  }
  if (patterns.empty()) return String();
  // The part before "|" is shown and the part after it does the matching: PDF and TXT end in "
  // (*.pdf;*.txt)|*.pdf;*.txt".
  return GetMessage(2857) + u" (" + patterns + u")|" + patterns;
}

const std::vector<String>* TADCObjectTypeDefs::GetDefTree(TADC_TreeEntryType linkType) const {
  const std::optional<std::vector<String>>* t = nullptr;
  switch (linkType) {
    case TADC_TreeEntryType::AdcTet_Database: t = &DefTreeDataBase; break;
    case TADC_TreeEntryType::AdcTet_Project: t = &DefTreeProject; break;
    case TADC_TreeEntryType::AdcTet_Location: t = &DefTreeLocation; break;
    case TADC_TreeEntryType::AdcTet_InvId: t = &DefTreeMPoint; break;
    default: return nullptr;
  }
  // Points at the vector inside the optional, so it is valid only while this object lives and is
  // not read again.
  return t->has_value() ? &**t : nullptr;
}

TADCAddObjectInfo TADCObjectTypeDefs::GetTypeInfo(StringView type) const {
  TADCAddObjectInfo info;
  info.CanAdd = false;
  info.FavouredLink = false;
  // Without configured types everything is allowed, using the general size and edit setting and no
  // compression choice.
  if (Types.empty()) {
    info.CanAdd = info.CanStoreInDB = info.CanStoreLink = true;
    info.ZipOption = 0;
    info.EditDocument = EditDocument;
    info.MaxDBSize = MaxDBDocSize;
  } else {
    const TADCObjectTypeDef* def = GetTypeDef(type);
    // With types configured, one that matches neither a name nor "*" is refused: every permission
    // stays false.
    if (!def) return info;
    info.CanStoreInDB = def->ADC_STOREDB;
    info.CanStoreLink = def->ADC_STORELINK;
    info.MaxDBSize = def->ADC_MAXDBSIZE;
    info.CanAdd = info.CanStoreInDB || info.CanStoreLink;
    // A type that can be neither stored nor linked leaves early; its compression, descriptors and
    // edit flag keep their defaults.
    if (!info.CanAdd) return info;
    info.ZipOption = def->ADC_ZIP;
    info.Descriptors = def->ADC_DESCR;
    info.EditDocument = def->ADC_EDITDOC;
  }
  // Applies on top of the configuration: SHP is not offered for database storage even if its
  // section allows it.
  if (SameText(type, u"SHP")) info.CanStoreInDB = false;
  for (const char16_t* t : {u"ECW", u"IMG", u"DNG", u"CSV"})
    if (SameText(type, t)) info.FavouredLink = true;
  return info;
}

std::shared_ptr<const TADCObjectTypeDefs> ADCMainObjectTypeDefs() {
  std::lock_guard<std::mutex> lock(gMainDefsMutex);
  // Created on first use, so callers get a valid object before any configuration is read, and also
  // after null was set.
  if (!gMainDefs) gMainDefs = std::make_shared<TADCObjectTypeDefs>();
  return gMainDefs;
}

void SetADCMainObjectTypeDefs(std::shared_ptr<const TADCObjectTypeDefs> defs) {
  std::lock_guard<std::mutex> lock(gMainDefsMutex);
  gMainDefs = std::move(defs);
}

// ================================================================ graphics to store

TADCAddGraphic::TADCAddGraphic() : ADCStoreDate(Ext_Str::NowDateTime()) {}

// ================================================================ aliases

const TADCAliasName* TADCAliasNames::GetAlias(StringView alias) const {
  // Add does not check for duplicates, so the first of equal aliases wins. The pointer returned
  // points into the vector and becomes invalid with the next Add or Clear.
  for (const TADCAliasName& a : items_)
    if (SameText(a.Alias, alias)) return &a;
  return nullptr;
}

// ================================================================ registration

void AddDocumentArchiveClasses() {
  static std::once_flag once;
  // Runs once per process; a second thread arriving meanwhile waits until the classes and both
  // hooks are in place.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_DocumentStructureNode::StaticClassInfo());
    AddImplementedClass(TSClass_DocumentStructureNodes::StaticClassInfo());
    AddImplementedClass(TSClass_DocumentStructure::StaticClassInfo());
    AddImplementedClass(TSClass_DocumentLinksChangeInfo::StaticClassInfo());
    // The two hooks differ in ownership: this one hands a fresh object with default values to its
    // caller, the next one replaces the shared main settings.
    SDO_CreateADCObjectTypeDefs = &ADCCreateDatabaseDefs;
    ReadADCObjectTypeDefsFromConfig = &ADCReadMainDefsFromConfig;
  });
}

}  // namespace stavix
