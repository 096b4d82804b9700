/*
 * Holds the conversions between object types and picks the one that fits a given type. The
 * configuration either loads its list from the conversion file or, when that file does not exist,
 * adds one conversion and lets it fill itself from the code list file and the built-in head-data
 * table. Lookups run from the configuration through the list to the single conversion, which
 * compares its own lines of object types. The variants without arguments take their paths from the
 * process configuration and pass them to the variants that do the work.
 */
#include "exchange/TS_ObjectConvertConfig.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// The head-data mappings of a default conversion into the SEP3 head-data table.
struct THeadDataRule {
  // Pairs may be empty: the field is then mapped by name alone, without code items. The list only
  // refers to its elements, so the rules have to stay in a static table.
  const char16_t *Input, *Output, *Default;
  std::initializer_list<std::pair<const char16_t*, const char16_t*>> Pairs;
};

// Initialize turns each row into one dictionary. For example, the KOORDSYS row gives a dictionary
// from KOORDSYS to KSYS with three items, so that ConvertCode turns "2" into "UTM". The codes are
// compared case-sensitively, which is why "un" has its own pair beside the output "UN".
const THeadDataRule kHeadDataRules[] = {
    {u"BRGTYP", u"ARFACH", u"", {}},
    {u"ARNUMMER", u"ARNUM", u"", {}},
    {u"SHORTNAME", u"AKBEZ", u"", {}},
    {u"LONGNAME", u"ANAME", u"", {}},
    {u"BRGORT", u"ORTSBEZ", u"", {}},
    {u"KOORDFIN", u"KFIND", u"UN", {{u"A", u"M"}, {u"L", u"D"}, {u"un", u"UN"}, {u"U", u"UN"}}},
    {u"KOORDSYS", u"KSYS", u"", {{u"1", u"GK3"}, {u"2", u"UTM"}, {u"3", u"GEO"}}},
    {u"HOEHENFIN", u"HFIND", u"UN", {{u"A", u"M"}, {u"K", u"K25"}, {u"L", u"K50"}, {u"S", u"V"}}},
    {u"HOEHENSYS", u"HSYS", u"", {{u"1", u"NN"}, {u"2", u"SKN"}, {u"3", u"NAP"}}},
    {u"BOHRVERF", u"BVER", u"UN", {{u"BT", u"TB"}, {u"SS", u"SA"}, {u"TP", u"PS"}, {u"un", u"UN"}, {u"U", u"UN"}}},
    {u"BOHRZ_VON", u"BZEITA", u"", {}},
    {u"BOHRZ_BIS", u"BZEITE", u"", {}},
    {u"AUTOR", u"AUTOR", u"", {}},
    {u"PROJEKT", u"PROJEKT", u"", {}},
    {u"BOHRFIRMA", u"BFIRMA", u"", {}},
    {u"AUFTRAG", u"AUFGEB", u"", {}},
    {u"BEARBEITER", u"ERFNAME", u"", {}},
    {u"BEARB_DAT", u"ERFDATUM", u"", {}},
    {u"BRGZWECK",
     u"BZW",
     u"UN",
     {{u"A", u"AAO"}, {u"B", u"BRK"}, {u"E", u"ERZ"}, {u"F", u"SWF"}, {u"G", u"ERD"}, {u"K", u"KAV"}, {u"M", u"MOO"},
      {u"O", u"OEL"}, {u"P", u"POS"}, {u"S", u"SAL"}, {u"T", u"SKT"}, {u"U", u"UTS"}, {u"un", u"UN"}}},
    {u"BRGART", u"BART", u"AA", {{u"NH", u"AAGH"}, {u"NV", u"AAGV"}}},
    {u"DATENSICHERH", u"VERTR", u"V", {{u"0", u"F"}, {u"1", u"F"}, {u"2", u"N"}, {u"3", u"N"}}},
    {u"TK25", u"TK25", u"", {}},
};

// Gives an empty string when the process has no configuration or no system section. Initialize
// takes that as having no code list and adds nothing.
String ConfigFolderOfProcess() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system ? system->ConfigFolder() : String();
}

// An empty result counts as a missing file: Initialize then builds the default, while LoadStandard
// raises its error.
String ConversionFileOfProcess() {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  return system ? system->SEP3ConvConf() : String();
}

}  // namespace

// ------------------------------------------------------------------ options

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectConvertOptions, TS_Stavix)

void TSClass_ObjectConvertOptions::InitProperties() {
  inherited::InitProperties();
  // Property 5 is the only text; the others are bytes used as switches. InitProperty has to stand
  // first in the condition below, because && stops early: with the index test in front, properties
  // 1, 2, 7 and 8 would not be set up at all. Of the new switches, 3, 4 and 6 start as true.
  for (uint8_t i = 1; i <= 8; ++i) {
    if (i == 5) {
      InitProperty<TS_PropertyString>(5);
      continue;
    }
    // Only a new object takes the defaults; a stored one keeps its values.
    if (InitProperty<TS_PropertyByte>(i) && (i == 3 || i == 4 || i == 6)) SetPVBoolean(i, true);
  }
}

String TSClass_ObjectConvertOptions::GetUserClassName() const { return GetMessage(6611); }

// ------------------------------------------------------------------ conversion

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectConversion, TS_Stavix)

void TSClass_ObjectConversion::InitProperties() {
  inherited::InitProperties();
  // The numbers are the ones the getters in the header use, so an index changed here must be
  // changed there too.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_ObjectConvertOptions>(3, 3);
  InitStavixClass<TSClass_DictCodeTransformer>(4, 4);
  InitStavixClass<TSClass_SvzCodeTransformer>(5, 5);
  InitStavixClass<TSClass_DictCodeTransformers>(6, 6);
}

// Which nodes appear depends on the conversion type, which is held by the configuration and not by
// the conversion. The parent chain is therefore climbed to the nearest configuration; a conversion
// outside one gets no child nodes.
void TSClass_ObjectConversion::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  const TSClass_ObjectConvertConfig* config = nullptr;
  for (const TS_Stavix* p = ParentStavix; p && !config; p = p->ParentStavix)
    config = dynamic_cast<const TSClass_ObjectConvertConfig*>(p);
  if (!config) return;
  // The options node appears only for SEP3, and the further transformers only for the other type.
  // The two code transformers appear in both cases.
  if (config->ConversionType == TObjConvType::cotSep3) {
    TreeViewUI_AddChildClass(ObjectConvertOptions());
    TreeViewUI_AddChildClass(GenCodeTransformer());
    TreeViewUI_AddChildClass(SvzCodeTransformer());
  } else {
    TreeViewUI_AddChildClass(GenCodeTransformer());
    TreeViewUI_AddChildClass(SvzCodeTransformer());
    TreeViewUI_AddChildClass(DictTransformers());
  }
}

bool TSClass_ObjectConversion::HasObjectType(const String& objectType) const {
  StringList lines;
  SplitLines(ObjectTypes(), &lines);
  // Whole lines are compared, so a type that is only part of a line does not match.
  for (const String& line : lines)
    if (SameText(line, objectType)) return true;
  return false;
}

void TSClass_ObjectConversion::Initialize() { Initialize(ConfigFolderOfProcess()); }

void TSClass_ObjectConversion::Initialize(const String& configFolder) {
  const String codeList = IncludeTrailingPathDelimiter(configFolder) + kSep3CodeListFile;
  // The folder is tested as well as the file, because with an empty folder the joined path would
  // no longer point into a configuration folder.
  if (configFolder.empty() || !FileExists(codeList)) return;
  SvzCodeTransformer()->ImportDictCodeTransformer(codeList);
  // Existing dictionaries are not cleared first, so this is meant for a newly added conversion.
  // The table supplies 22 dictionaries, all with the same input table.
  TSClass_DictCodeTransformDictionaries* dicts = GenCodeTransformer()->DictCodeTransformDictionaries();
  for (const THeadDataRule& rule : kHeadDataRules) {
    TSClass_DictCodeTransformDictionary* d = dicts->AddDictionary();
    d->SetInputTableName(u"S3STAMM");
    d->SetInputFieldName(rule.Input);
    d->SetOutputFieldName(rule.Output);
    d->SetDefaultValue(rule.Default);
    for (const auto& [in, out] : rule.Pairs) d->AddSimpleTransformItem(in, out);
  }
}

// ------------------------------------------------------------------ conversions

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectConversions, TS_Stavix)

void TSClass_ObjectConversions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ObjectConversion>();
}

void TSClass_ObjectConversions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Runs after the inherited call so that the shared transformer list settings have the last word.
  SetTransformCollectionOptions(options, TSClass_ObjectConversion::StaticClassInfo());
}

String TSClass_ObjectConversions::GetUserClassName() const { return GetMessage(6087); }

TSClass_ObjectConversion* TSClass_ObjectConversions::Item(int index) const {
  // An index out of range gives null instead of an error, so callers have to test the result.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_ObjectConversion>() : nullptr;
}

TSClass_ObjectConversion* TSClass_ObjectConversions::AddConversion() {
  // The cast relies on the class info passed here naming the same type; change both together.
  return static_cast<TSClass_ObjectConversion*>(AddClassToCollection(TSClass_ObjectConversion::StaticClassInfo()));
}

TSClass_ObjectConversion* TSClass_ObjectConversions::GetObjectConversion(const String& objectType) const {
  // List order decides: if two conversions name the same object type, the earlier one is returned.
  for (int i = 0; i < Count(); ++i)
    if (TSClass_ObjectConversion* c = Item(i); c && c->HasObjectType(objectType)) return c;
  return nullptr;
}

// ------------------------------------------------------------------ configuration

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectConvertConfig, TS_Stavix)

void TSClass_ObjectConvertConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ObjectConversions>(1);
}

void TSClass_ObjectConvertConfig::InitHelpClassID() { SetHelpClassID(7178); }

String TSClass_ObjectConvertConfig::GetUserClassName() const { return GetMessage(6093); }

void TSClass_ObjectConvertConfig::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  // A first-version file holds 8-bit texts; the text mode is put back also on failure.
  LoadWithFirstVersionTextMode(s, GetStmIdf(oldId), [&] { inherited::LoadStavixClassFromStream(s); });
}

void TSClass_ObjectConvertConfig::Initialize() { Initialize(ConversionFileOfProcess(), ConfigFolderOfProcess()); }

// An existing conversion file takes precedence and the code list is then not consulted. Otherwise
// a conversion is added even if the folder has no code list; it then stays without imported codes
// and head-data mappings.
void TSClass_ObjectConvertConfig::Initialize(const String& conversionFile, const String& configFolder) {
  if (!conversionFile.empty() && FileExists(conversionFile)) {
    LoadStavixClassFromFile(ToUtf8(conversionFile), true);
    return;
  }
  ObjectConversions()->AddConversion()->Initialize(configFolder);
}

void TSClass_ObjectConvertConfig::LoadStandard() { LoadStandard(ConversionFileOfProcess()); }

void TSClass_ObjectConvertConfig::LoadStandard(const String& conversionFile) {
  // Unlike Initialize, this has no fallback: an empty path or a missing file is an error, raised
  // before the object is touched.
  if (conversionFile.empty() || !FileExists(conversionFile)) throw EStavixError::CreateResFmt(1044, {conversionFile});
  LoadStavixClassFromFile(ToUtf8(conversionFile), true);
}

void TSClass_ObjectConvertConfig::SaveStandard() { SaveStandard(ConversionFileOfProcess()); }

void TSClass_ObjectConvertConfig::SaveStandard(const String& conversionFile) {
  SaveStavixClassToFile(ToUtf8(conversionFile));
}

TSClass_ObjectConversion* TSClass_ObjectConvertConfig::GetObjectConversion(const String& objectType) const {
  // A missing list and an unlisted object type both give null, so the caller cannot tell them
  // apart.
  const TSClass_ObjectConversions* list = ObjectConversions();
  return list ? list->GetObjectConversion(objectType) : nullptr;
}

void AddObjectConvertConfigClasses() {
  static std::once_flag once;
  // Later calls do nothing once the registration has completed. If it throws, the flag stays unset
  // and the next call runs the whole block again.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ObjectConvertOptions::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectConversion::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectConversions::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectConvertConfig::StaticClassInfo());
  });
}

}  // namespace stavix
