/*
 * Copies the tables of one location object into another scheme and rewrites single fields by
 * configured rules, next to lookups and text helpers for particular target schemes.
 * CONVERT_ObjectConvert drives the generic path: it sets FDictTransformer, copies a table by field
 * names and lets TransformTable refine the copied records. FDictTransformer is the state these
 * steps share, and without it TransformTable does nothing. The copy has to come before the rules,
 * because TransformTable adds no records and pairs source and destination by position. The code
 * list, the DABO lookups and PlaceDABOLine are independent of that state.
 */
#include "exchange/TS_StavixObjectConverter.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "model/TS_ObjectTypeDefinitions.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectConverter, TSClass_StavixObject)

void TSClass_StavixObjectConverter::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FDictTransformer.reset();
}

void TSClass_StavixObjectConverter::FreeRuntimeFields() {
  // The transformer goes before the inherited teardown, the reverse of the order in
  // InitRuntimeFields.
  FDictTransformer.reset();
  inherited::FreeRuntimeFields();
}

void AddStavixObjectConverterClasses() {
  // Repeated or concurrent calls register the class once. If the registration throws, the flag
  // stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_StavixObjectConverter::StaticClassInfo()); });
}

// ------------------------------------------------------------------ helpers

TSepSourceGroup SepSourceGroupOf(StringView d) {
  // Descriptors are compared ignoring case. Several schemes share the Standard group, and a
  // descriptor found in no comparison ends as Other, so a new scheme falls there until it gets its
  // own line.
  for (const char16_t* s : {u"SSGKRZV1", u"SSGSTDV1", u"SSGBENV1", u"BWSTDLOC", u"SSGD4022"})
    if (SameText(d, s)) return TSepSourceGroup::Standard;
  if (SameText(d, u"SHSTDAGD")) return TSepSourceGroup::SHSTDAGD;
  if (SameText(d, u"SSGMVPST")) return TSepSourceGroup::SSGMVPST;
  if (SameText(d, u"SSGSENBL")) return TSepSourceGroup::SSGSENBL;
  if (SameText(d, u"GSANHA")) return TSepSourceGroup::GSANHA;
  if (SameText(d, u"LGRBSTV2")) return TSepSourceGroup::LGRBSTV2;
  return TSepSourceGroup::Other;
}

namespace {

// A record without a parent table has no layout to check against, so every position from 0 up is
// accepted for it. With a table the position must lie below its field count.
bool HasPosition(const TSClass_Record& record, int position) {
  if (position < 0) return false;
  const TSClass_Table* table = record.ParentTable();
  return !table || position < table->FieldDefs()->Count();
}

}  // namespace

void PutValue(TSClass_Record& record, int position, const String& value) {
  if (HasPosition(record, position)) record.SetValue(position, value);
}

void PutInt(TSClass_Record& record, int position, int64_t value) {
  if (HasPosition(record, position)) record.SetValueInt(position, value);
}

void PutReal(TSClass_Record& record, int position, double value, int decimals) {
  if (HasPosition(record, position)) record.SetValueReal(position, value, decimals);
}

void PutDate(TSClass_Record& record, int position, double date) {
  if (HasPosition(record, position)) record.SetValueDate(position, date);
}

// Comparison is by exact item text. Each appended item also joins the known ones, so a repeat
// inside the text is added once: field "a,b" with text "b,c,c" gives "a,b,c". An empty field takes
// the text as it is, repeats included.
String MergeIntoField(const String& field, const String& text) {
  if (field.empty()) return text;
  StringList have, items;
  SplitByChar(field, u',', have, false, false);
  SplitByChar(text, u',', items, false, false);
  String out = field;
  for (const String& item : items) {
    if (std::find(have.begin(), have.end(), item) != have.end()) continue;
    out += u"," + item;
    have.push_back(item);
  }
  // The original field text stays at the front unchanged; new items only ever follow it.
  return out;
}

// Lengths between the full forms count as the shorter form, since month and day are read only when
// both of their digits are there. "19991" gives "30.06.1999", "199905" and "1999051" both give
// "15.05.1999".
String SepStartDateText(StringView raw) {
  const String v = Trim(raw);
  if (v.empty() || v == u"00000000" || v.size() < 4 || v.size() > 8) return String();
  // Everything is checked to be a digit before a part is converted, so the TextToInt calls below
  // see digits only.
  for (char16_t c : v)
    if (c < u'0' || c > u'9') return String();
  const int year = TextToInt(v.substr(0, 4));
  if (year < 1800 || year > 2015) return String();
  int month = v.size() >= 6 ? TextToInt(v.substr(4, 2)) : 0;
  int day = v.size() >= 8 ? TextToInt(v.substr(6, 2)) : 0;
  if (month == 0) {
    month = 6;
    day = 30;
  } else {
    if (day == 0 || day > 30) day = 15;
    // A month above 12 makes the day meaningless too, so both are replaced: "19991312" gives
    // "30.06.1999".
    if (month > 12) {
      month = 6;
      day = 30;
    }
  }
  return IntToStrZeroPad(day, 2) + u"." + IntToStrZeroPad(month, 2) + u"." + IntToStrZeroPad(year, 4);
}

// The whole name must match, including case. That keeps "Stahl" (st) and "Stahl verzinkt" (zn)
// apart without depending on the order of the entries; "stahl" matches neither and comes back
// unchanged.
String Sep3PipeMaterialCode(const String& name) {
  static const std::pair<const char16_t*, const char16_t*> kCodes[] = {
      {u"Asbestzement", u"asze"}, {u"Beton", u"bt"},     {u"Edelstahl", u"est"}, {u"Eisen", u"fe"},
      {u"Gummi", u"gum"},         {u"HDPE", u"hdpe"},    {u"Kunststoff", u"k"},  {u"Kupfer", u"cu"},
      {u"Messing", u"mess"},      {u"PE", u"pe"},        {u"PA6", u"pa"},        {u"OBO", u"prholz"},
      {u"PS", u"ps"},             {u"PTFE", u"ptfe"},    {u"PVC", u"pvc"},       {u"Sonstige", u"sonst"},
      {u"Stahl", u"st"},          {u"Stahl verzinkt", u"zn"}, {u"HAGUSTA", u"sgum"}, {u"V2a", u"2V"},
      {u"V4a", u"4V"},            {u"Zink", u"zink"}};
  for (const auto& [in, out] : kCodes)
    if (name == in) return out;
  return name;
}

// ------------------------------------------------------------------ SEPTOLGRB2.INI

void TSepToLgrbCodeList::LoadFromFile(const String& fileName) {
  // An empty name is reported like a missing file, before the file system is asked for a size.
  if (fileName.empty() || !FileExists(fileName)) throw EStavixError::CreateResFmt(1044, {fileName});
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::path(ToUtf8(fileName)), ec);
  // The size is tested before loading, so an oversized file is never read into memory. The
  // error_code overload does not throw on a failed size query; that failure is raised as the same
  // error as an oversized file. A file of exactly kSepToLgrbMaxBytes is still accepted.
  if (ec || size > kSepToLgrbMaxBytes) throw EStavixError::CreateResFmt(60992, {fileName});
  LoadFromText(LoadTextFile(fileName));
}

// names_ and values_ run in parallel: index i in one belongs to index i in the other, so both must
// be cleared and extended together. Loading replaces the earlier list instead of adding to it.
void TSepToLgrbCodeList::LoadFromText(StringView text) {
  names_.clear();
  values_.clear();
  StringList lines;
  SplitLines(text, &lines);
  for (const String& line : lines) {
    // Only the first "=" separates, so "a=b=c" gives the name "a" and the value "b=c". Lines
    // without "=" are skipped, and blanks around the sign stay part of the texts.
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    names_.push_back(line.substr(0, eq));
    values_.push_back(line.substr(eq + 1));
  }
}

// Searches in line order, so the first of several lines with the same code wins. On a miss, value
// keeps what the caller had in it.
bool TSepToLgrbCodeList::Find(StringView code, String& value) const {
  for (size_t i = 0; i < names_.size(); ++i)
    if (SameText(names_[i], code)) {
      value = values_[i];
      return true;
    }
  return false;
}

// ------------------------------------------------------------------ the working transformer

void TSClass_StavixObjectConverter::CONVERT_InitTransformer(const TSClass_DictCodeTransformer* transformer) {
  // The old copy is dropped first, so a null argument leaves the converter without a working
  // transformer and turns later TransformTable calls into no-ops.
  FDictTransformer.reset();
  if (!transformer) return;
  FDictTransformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  FDictTransformer->AssignClass(transformer);
}

namespace {

// Joins with ", " and does not look for duplicates, unlike MergeIntoField: "a" and "a" give "a,
// a".
String AppendComma(const String& current, const String& value) {
  return current.empty() ? value : current + u", " + value;
}

}  // namespace

// Runs every applicable rule on each record pair, in the order of the dictionaries. Rules read
// from the source record but look at the current destination value, so a later rule sees what the
// copy and the earlier rules have written, and reordering them can change the result.
void TSClass_StavixObjectConverter::TransformTable(const TSClass_Table* source, TSClass_Table* destination,
                                                   bool qualifiedOnly) {
  if (!FDictTransformer || !source || source->RecordCount() == 0 || !destination) return;
  const TSClass_DictCodeTransformer& transformer = *FDictTransformer;
  const TSClass_DictCodeTransformDictionaries& dicts = *transformer.DictCodeTransformDictionaries();
  const String destDesc = destination->Descriptor(), sourceDesc = source->Descriptor();
  const TSClass_FieldDefs& destFields = *destination->FieldDefs();
  const TSClass_FieldDefs& sourceFields = *source->FieldDefs();
  const bool soundings = destDesc == u"S3SNDREG";
  // A copy by field names leaves out the empty source records: the
  // destination records pair with the non-empty source records in order.
  std::vector<const TSClass_Record*> sources;
  for (int i = 0; i < source->RecordCount(); ++i)
    if (!source->GetRecord(i)->IsEmpty()) sources.push_back(source->GetRecord(i));
  for (size_t i = 0; i < sources.size() && int(i) < destination->RecordCount(); ++i) {
    const TSClass_Record& s = *sources[i];
    TSClass_Record& d = *destination->GetRecord(int(i));
    // These fixed values are set before the rules run, so a rule may still overwrite them, while
    // one with NeedDestEmpty finds the fields taken.
    if (soundings) {
      PutInt(d, 2, 1);
      PutValue(d, 3, u"Messung");
    }
    for (int k = 0; k < dicts.Count(); ++k) {
      const TSClass_DictCodeTransformDictionary& dict = *dicts.Item(k);
      // A rule applies when either its own input table name or the transformer's destination table
      // equals the destination descriptor. Both comparisons are case-sensitive, unlike the one for
      // the table prefix below.
      if (dict.InputTableName() != destDesc && transformer.DstTabName() != destDesc) continue;
      const int destField = destFields.FindFieldIndex(dict.OutputFieldName());
      const String inputName = dict.InputFieldName();
      String sourceName = inputName;
      // An input name such as "TAB.FIELD" holds only for the source table TAB; the part after the
      // first dot is then the field to read. A name without a dot fits any source table, unless
      // qualifiedOnly asks for prefixed names.
      if (const size_t dot = inputName.find(u'.'); dot != String::npos) {
        if (!SameText(inputName.substr(0, dot), sourceDesc)) continue;
        sourceName = inputName.substr(dot + 1);
      } else if (qualifiedOnly) {
        continue;
      }
      const String defaultValue = dict.DefaultValue();
      const int sourceField = sourceFields.FindFieldIndex(sourceName);
      // When the source table lacks the field, the default is written directly. This path passes
      // by the NeedDestEmpty test, the code lookup and the linked action.
      if (sourceField < 0) {
        if (!defaultValue.empty() && destField >= 0) d.SetValue(destField, defaultValue);
        continue;
      }
      String value = s.GetValue(sourceField);
      const String current = destField >= 0 ? d.GetValue(destField) : String();
      // The destination usually already holds what the copy by field names put there, so
      // NeedDestEmpty protects copied values as well as results of earlier rules.
      if (dict.NeedDestEmpty() && !current.empty()) continue;
      // The default replaces an empty value before the lookup, so it is translated like a real
      // source value when the rule has code items.
      if (value.empty() && !defaultValue.empty()) value = defaultValue;
      int target = destField;
      if (dict.DictCodeTransformItems()->Count() > 0) {
        bool useTag = false;
        String alternative, code;
        transformer.TranformCode(inputName, value, useTag, alternative, code);
        // Without a code nothing is written and the destination keeps its present text. The linked
        // action below can still run on that text.
        if (!code.empty()) {
          // An alternative field redirects the code away from the rule's own output field, which
          // then receives the default if it is still empty. From here on target means the
          // alternative field, also for the linked action.
          if (!alternative.empty()) {
            if (destField >= 0 && d.GetValue(destField).empty() && !defaultValue.empty())
              d.SetValue(destField, defaultValue);
            target = destFields.FindFieldIndex(alternative);
            // The tag is the full input name, with its table prefix if it has one. With the name
            // "F", the code "x" and "a" already in the field, the result is "a, F: x".
            if (useTag) code = inputName + u": " + code;
            // Codes for an alternative field are always appended, whatever AppendContent says, so
            // several rules can collect their codes in one field.
            if (target >= 0) d.SetValue(target, AppendComma(d.GetValue(target), code));
          } else if (target >= 0) {
            d.SetValue(target, dict.AppendContent() && !current.empty() ? current + u", " + code : code);
          }
        }
      } else if (target >= 0) {
        d.SetValue(target, dict.AppendContent() && !current.empty() ? current + u", " + value : value);
      }
      const String linked = dict.LinkedAction();
      // The action depends on the target holding text after the rule, not on the rule having
      // written it. "NAME=text" sets the field NAME to text, and a bare "NAME" clears it. An
      // unknown target or linked field is passed over.
      if (target >= 0 && !d.GetValue(target).empty() && !linked.empty()) {
        const size_t eq = linked.find(u'=');
        const String name = eq == String::npos ? linked : linked.substr(0, eq);
        const int linkedField = destFields.FindFieldIndex(name);
        if (linkedField >= 0) d.SetValue(linkedField, eq == String::npos ? String() : linked.substr(eq + 1));
      }
    }
  }
}

// The copy must run first: it supplies the destination records that TransformTable then pairs with
// the non-empty source records.
void TSClass_StavixObjectConverter::CopyAndTransform(TSClass_StavixObject& source, const String& from,
                                                     const String& to, const std::vector<String>* renames) {
  TABLES_AssignDataByFieldName(source, from, to, renames);
  TransformTable(source.TABLES_FindTable(from), TABLES_FindTable(to), false);
}

// ------------------------------------------------------------------ the generic conversion

void TSClass_StavixObjectConverter::CONVERT_ObjectConvert(TSClass_StavixObject& source,
                                                          TSClass_ObjectConversion& conversion) {
  // The general transformer serves the head table. The second loop below replaces it table by
  // table, so after the call FDictTransformer holds the last one installed.
  CONVERT_InitTransformer(conversion.GenCodeTransformer());
  TSClass_TableStructure* sourceHead = source.TABLES_FindGenDataStructure();
  TSClass_TableStructure* head = TABLES_FindGenDataStructure();
  if (sourceHead && head) {
    const String from = sourceHead->Description()->Tab_Desc(), to = head->Description()->Tab_Desc();
    CopyAndTransform(source, from, to);
  }
  // Holds the descriptors of tables copied under their own name, in upper case, so that the second
  // loop does not fill them again from a source table of the same type.
  std::set<String> done;
  TSClass_TableStructures* structures = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < structures->Count(); ++i) {
    TSClass_TableStructure* s = structures->Structure(i);
    const int type = s->Description()->Tab_Type();
    // Types 2 and 19 are left to the second loop, which also allows different table names on the
    // two sides.
    if (type == 1 || type == 2 || type == 19) continue;
    const String desc = s->Description()->Tab_Desc();
    if (!source.TABLES_FindTable(desc)) continue;
    // Tables with the same descriptor in both objects are copied by field names alone; no rules
    // run on them.
    TABLES_AssignDataByFieldName(source, desc, desc);
    done.insert(UpperCaseAscii(desc));
  }
  // Tables not copied by name are paired by type, in this fixed order. Type 19 comes last and has
  // no counterpart of its own: it needs a type 2 structure in the target and is then sent to
  // GSASCHS3, if the target has that table.
  const int order[] = {4, 5, 6, 8, 7, 10, 11, 9, 2, 19};
  for (int type : order) {
    const bool last = type == 19;
    TSClass_TableStructure* from = source.TABLES_FindStructure(type);
    TSClass_TableStructure* to = TABLES_FindStructure(last ? 2 : type);
    if (!from || !to) continue;
    String destDesc = to->Description()->Tab_Desc();
    if (last) {
      destDesc = u"GSASCHS3";
      if (!TABLES_FindStructure(destDesc)) continue;
    }
    const String sourceDesc = from->Description()->Tab_Desc();
    const TSClass_Table* sourceTable = source.TABLES_FindTable(sourceDesc);
    if (done.count(UpperCaseAscii(destDesc)) || !sourceTable || sourceTable->RecordCount() == 0) continue;
    if (!TABLES_TableNeeded(destDesc)) continue;
    TABLES_AssignDataByFieldName(source, sourceDesc, destDesc);
    // Each destination table brings its own rules. A table without a transformer keeps the plain
    // copy, and the transformer of the previous table is not applied to it.
    if (TSClass_DictCodeTransformer* t = conversion.DictTransformers()->GetDictTransformer(destDesc)) {
      CONVERT_InitTransformer(t);
      TransformTable(sourceTable, TABLES_FindTable(destDesc), false);
    }
  }
}

// ------------------------------------------------------------------ DABO code tables

namespace {

using CodePair = std::pair<const char16_t*, const char16_t*>;

// The order of the table decides, not the place of the word in the value, so a more specific text
// has to stand before a shorter one it contains. Both sides go through the same upper-casing. On a
// miss, code is left unchanged.
bool FindContained(const String& value, std::initializer_list<CodePair> table, String& code) {
  const String upper = UpperCaseLocale(value);
  for (const auto& [in, out] : table)
    if (upper.find(UpperCaseLocale(in)) != String::npos) {
      code = out;
      return true;
    }
  return false;
}

bool FindEqual(const String& value, std::initializer_list<CodePair> table, String& code) {
  for (const auto& [in, out] : table)
    if (value == in) {
      code = out;
      return true;
    }
  return false;
}

}  // namespace

// "Trockenbohrung mit Schnecke" gives TDSN, because the entry "Schnecke" stands before "Trocken".
bool DABODrillingMethodCode(const String& value, String& code) {
  return FindContained(
      value,
      {{u"Schappe", u"SB"},         {u"Pürckhauer", u"SB"},        {u"Gestängefreifall", u"B"},
       {u"Seilschlag", u"B"},       {u"Unbekannt", u"B"},          {u"Drehbohr", u"B"},
       {u"Gegenspül", u"B"},        {u"Tellerbohr", u"B"},         {u"Seilbohr", u"B"},
       {u"Saugstrahl", u"B"},       {u"Drillbohr", u"B"},          {u"Schnecke", u"TDSN"},
       {u"Trocken", u"T"},          {u"Spülmeißel", u"SP"},        {u"Rotary", u"SP"},
       {u"Kraftspülkopf", u"SP"},   {u"Rotationsspül", u"SP"},     {u"Rammrotationskern", u"KB"},
       {u"Stechrohrkern", u"KB"},   {u"Seilkern", u"KB"},          {u"Druckkern", u"KB"},
       {u"Counterflush", u"SPCF"},  {u"Seilfreifall", u"TSFF"},    {u"Hammerdrill", u"TSSH"},
       {u"Hammer", u"TSSH"},        {u"Rammkern", u"RAKB"},        {u"Schlauchkern", u"SLKB"},
       {u"Saugbohr", u"SPSA"},      {u"Lufthebe", u"LUHE"},        {u"Druckspül", u"SPDR"},
       {u"Trockendreh", u"TD"}},
      code);
}

// "Doppelkernrohr mit Diamantkrone" gives DK, since the core barrel entries stand before those for
// the crowns "Vollkrone", "Hartmetallkrone" and "Diamantkrone".
bool DABODrillingToolCode(const String& value, String& code) {
  return FindContained(value,
                       {{u"Schappe", u"SCHAP"},          {u"Schnecke", u"SCHN"},
                        {u"Sonde", u"K"},                {u"Schlagrohr", u"K"},
                        {u"Rammrotationskernrohr", u"K"}, {u"Stauchrohr", u"K"},
                        {u"Rammkernrohr", u"K"},         {u"Tellerbohrer", u"MEI"},
                        {u"Meißel", u"MEI"},             {u"Ventilbohrer", u"VEN"},
                        {u"Ventilbüchse", u"VEN"},       {u"offene Bohrkrone", u"HK"},
                        {u"Hohlkrone", u"HK"},           {u"Seilkernrohr", u"SK"},
                        {u"Doppelkernrohr", u"DK"},      {u"Dreifachkernrohr", u"TK"},
                        {u"Einfachkernrohr", u"EK"},     {u"Spirale", u"SPI"},
                        {u"Kiespumpe", u"KIS"},          {u"Vollkrone", u"VK"},
                        {u"Hartmetallkrone", u"H"},      {u"Diamantkrone", u"D"},
                        {u"Greifer", u"GR"}},
                       code);
}

// "Stahl" has to stay behind the zinc entries: "Stahl verzinkt" contains "Zink" and gives SZ,
// while "Edelstahl" reaches the last entry and gives ST.
bool DABOPipeMaterialCode(const String& value, String& code) {
  return FindContained(value,
                       {{u"PVC", u"VC"},
                        {u"Kunststoff", u"VC"},
                        {u"Zink", u"SZ"},
                        {u"verz. Stahl", u"SZ"},
                        {u"Asbestzement", u"FZ"},
                        {u"Faserzement", u"FZ"},
                        {u"Keramik", u"SG"},
                        {u"Beton", u"SG"},
                        {u"HDPE", u"HD"},
                        {u"Holz", u"LM"},
                        {u"Kupfer", u"CU"},
                        {u"Stahl", u"ST"}},
                       code);
}

// Callers must test the result and not the code: "ak" returns true with an empty code, whereas
// "AK" is not in the table, returns false and leaves code as it was.
bool DABOPipeElementCode(const String& value, String& code) {
  return FindEqual(value,
                   {{u"ak", u""},     {u"bk", u""},     {u"gez", u""},    {u"gw", u""},     {u"kon", u""},
                    {u"mg", u""},     {u"pu", u""},     {u"sak", u""},    {u"schr", u""},   {u"spi", u""},
                    {u"spr", u""},    {u"stl", u""},    {u"zen", u""},    {u"aus1", u"G"},  {u"aus2", u"G"},
                    {u"aus3", u"G"},  {u"aus4", u"G"},  {u"aus5", u"G"},  {u"aus6", u"G"},  {u"fik", u"G"},
                    {u"fis", u"G"},   {u"ins", u"G"},   {u"ins1", u"G"},  {u"ins2", u"G"},  {u"ins3", u"G"},
                    {u"ins4", u"G"},  {u"ins5", u"G"},  {u"ins6", u"G"},  {u"sur", u"RO"},  {u"ueb", u"RO"},
                    {u"vor", u"RO"},  {u"fib", u"FI"},  {u"fir", u"FI"},  {u"firs", u"FI"}, {u"fisb", u"FI"},
                    {u"fiki", u"FIKI"}, {u"fikt", u"FIKI"}, {u"firl", u"FISB"}, {u"firq", u"FISB"},
                    {u"bt", u"ZE"},   {u"filo", u"FILO"}, {u"fisl", u"FISL"}, {u"fiwi", u"FIWI"},
                    {u"pak", u"DM"},  {u"roto", u"ROTO"}},
                   code);
}

// The question mark is an ordinary output here: "nh" returns true with the code "?", which differs
// from an unlisted value returning false.
bool DABOLayerCode(const String& value, String& code) {
  return FindEqual(value,
                   {{u"ac", u"T"},  {u"tg", u"T"},  {u"tk", u"T"},   {u"ton", u"T"}, {u"tr", u"T"},
                    {u"ts", u"T"},  {u"as", u"?"},  {u"nh", u"?"},   {u"unb", u"?"}, {u"fuf", u"?"},
                    {u"bf", u"BG"}, {u"bg", u"BG"}, {u"bgb", u"BG"}, {u"bs", u"BG"}, {u"fuk", u"GT"},
                    {u"fus", u"GT"}, {u"gs", u"GT"}, {u"fik", u"G"}, {u"fis", u"G"}, {u"brs", u"BS"},
                    {u"bt", u"ZE"}, {u"gf", u"GF"}},
                   code);
}

// ------------------------------------------------------------------ placing a DABO line

bool PlaceDABOLine(TSClass_Record& record, const String& line) {
  StringList fields;
  SplitByChar(line, u'|', fields, false, false);
  // Work on the values only: the record keeps its own until the whole line fits.
  // A position the record's table does not have takes nothing.
  const TSClass_Table* table = record.ParentTable();
  // Without a parent table all 50 working positions count as present. With one, its field count is
  // the limit; positions from 50 up are never read or written here.
  const size_t count = table ? size_t(std::max(table->FieldDefs()->Count(), 0)) : 50;
  std::vector<String> v(50);
  for (size_t i = 0; i < v.size(); ++i) v[i] = record.GetValue(int(i));
  auto fits = [&](int position) { return size_t(position) < count; };
  // Fields 3 and 4 interleave, as do 7 and 8: the first value of field 3 goes to position 10 and
  // the first of field 4 to 11, the second ones to 12 and 13.
  auto groupSlots = [](int field) -> std::vector<int> {
    switch (field) {
      case 3: return {10, 12, 14, 16, 18};
      case 4: return {11, 13, 15, 17, 19};
      case 7: return {23, 25, 27, 29, 31};
      case 8: return {24, 26, 28, 30, 32};
      default: return {};
    }
  };
  const std::pair<int, int> singles[] = {{6, 22}, {9, 40}, {10, 43}, {11, 36}, {12, 37}, {13, 35}};
  for (int n = 0; n < int(fields.size()) && n <= 13; ++n) {
    const String& value = fields[size_t(n)];
    // Fields 0, 1 and 5 are not placed, so their content cannot make a line fail.
    if (value.empty() || n == 0 || n == 1 || n == 5) continue;
    if (n == 2) {
      StringList parts;
      SplitByChar(value, u';', parts, false, false);
      // Testing position 9 covers 8 as well, so a table that ends at 8 refuses even a single
      // value.
      if (!fits(9)) return false;
      // A pair needs both positions free and takes its first two parts; a single value takes the
      // first free one of 8 and 9.
      if (parts.size() >= 2) {
        if (!v[8].empty() || !v[9].empty()) return false;
        v[8] = parts[0];
        v[9] = parts[1];
      } else if (v[8].empty()) {
        v[8] = value;
      } else if (v[9].empty()) {
        v[9] = value;
      } else {
        return false;
      }
      continue;
    }
    if (const std::vector<int> slots = groupSlots(n); !slots.empty()) {
      StringList parts;
      SplitByChar(value, u';', parts, false, false);
      const int k = int(parts.size());
      // Only this field is left out; the rest of the line is still placed and can still succeed.
      if (k > 5) continue;  // more values than slots: ignored
      int start = -1;
      // Looks for the first empty slot that leaves room for all k values. With two values for
      // field 3 and position 10 taken, they go to 12 and 14. Four values can start only at the
      // first or second slot, so with both taken the line is refused. Only the starting slot is
      // tested, which relies on groups being filled from the left without gaps.
      for (int s = 0; s <= 5 - k && start < 0; ++s)
        if (v[size_t(slots[size_t(s)])].empty()) start = s;
      if (start < 0) return false;
      for (int j = 0; j < k; ++j) {
        if (!fits(slots[size_t(start + j)])) return false;
        v[size_t(slots[size_t(start + j)])] = parts[size_t(j)];
      }
      continue;
    }
    for (const auto& [field, position] : singles)
      if (field == n) {
        // An occupied position refuses the whole line, even if it already holds the same text.
        if (!fits(position) || !v[size_t(position)].empty()) return false;
        v[size_t(position)] = value;
      }
  }
  // Reached only when no field was refused; positions whose text did not change are not written
  // again.
  for (size_t i = 0; i < v.size() && i < count; ++i)
    if (record.GetValue(int(i)) != v[i]) record.SetValue(int(i), v[i]);
  return true;
}

}  // namespace stavix
