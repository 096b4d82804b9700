/*
 * Keeps the definition of a measurement import in numbered properties and edits its two link
 * tables, one from source values to measurement points and one from source columns to data-type
 * fields. For both, a caller loads what is offered on each side, then fills the table from text
 * lines, by matching names or record by record, and can afterwards prune or look up links.
 * SetDefaults gives a link table its fields and has to run before a record is written, so the
 * adding methods call it themselves. The string index works in a fixed order instead: fill it,
 * sort it with SetDefaults, then search.
 */
#include "measurements/TS_SMesImportDefs.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_StringList.h"
#include "core/Variant.h"
#include "measurements/TS_MeasurementDataType.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"

namespace stavix {

using namespace Ext_Str;

STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportDataSourceLDM, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportDataSource, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportMesPointLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportParameterLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportOptionsValidation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportOptionsRecords, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SMesImportOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StringSearchID, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StringSearchIDs, TS_Stavix)

namespace {

// The text with one enclosing single quote removed at each end.
String StripQuotes(const String& text) {
  // Each end is handled on its own, so 'A 1' in quotes becomes A 1 and a text quoted at one end
  // loses only that quote. A text that is a single quote is already empty after the first step,
  // hence the second empty test before back().
  String s = text;
  if (!s.empty() && s.front() == u'\'') s.erase(0, 1);
  if (!s.empty() && s.back() == u'\'') s.pop_back();
  return s;
}

// Decides whether AddLink gives a field a factor; a type outside the three listed counts as not
// numeric.
bool IsNumericType(const TSClass_FieldDef& field) {
  switch (field.FieldTypeType()) {
    case TStavixFieldType::stavft_Small:
    case TStavixFieldType::stavft_Long:
    case TStavixFieldType::stavft_Double:
      return true;
    default:
      return false;
  }
}

// Deletes the link records that fail the test, last first; whether any went.
template <class Valid>
bool DeleteRecordsFailing(TSClass_Table& table, Valid valid) {
  bool removed = false;
  // Counting down keeps the indexes still to be visited valid. Counting up, deleting record 2
  // would move record 3 into its place and the loop would step over it.
  for (int i = table.RecordCount() - 1; i >= 0; --i)
    if (!valid(*table.GetRecord(i))) {
      table.DeleteRecord(i);
      removed = true;
    }
  return removed;
}
}  // namespace

// ======================================================================= data source

void TSClass_SMesImportDataSourceLDM::InitProperties() {
  // The numbers are the keys the accessors in the header read and write, here 2 for ParameterField
  // and 3 for ValueField, so a number has to change in both places or in neither.
  inherited::InitProperties();
  InitStavixClass<TSClass_StringList>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

TSClass_StringList* TSClass_SMesImportDataSourceLDM::GroupFields() const { return GetChild<TSClass_StringList>(1); }

// Copies the lines in their stored order; without a list child the result is empty.
std::vector<String> TSClass_SMesImportDataSourceLDM::GroupFieldList() const {
  std::vector<String> out;
  if (TSClass_StringList* l = GroupFields())
    for (int i = 0; i < l->LineCount(); ++i) out.push_back(l->GetString(i));
  return out;
}

void TSClass_SMesImportDataSource::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The default is written only when InitProperty returns true, so a property for which it returns
  // false keeps its value. The date format below follows the same rule.
  if (InitProperty<TS_PropertyByte>(2)) SetFirstLineHeader(true);
  // the system's date separator is the point (the program's own date form)
  if (InitProperty<TS_PropertyString>(3)) SetDateFormat(u"DD.MM.YYYY");
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_SMesImportDataSourceLDM>(5);
}

// ======================================================================= measurement-point links

void TSClass_SMesImportMesPointLink::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_Table>(2);
}

// Builds the two columns of the link table. Their order matters, because the rest of the class
// addresses them by index: 0 is the measurement point and 1 the source value.
void TSClass_SMesImportMesPointLink::SetDefaults() {
  inherited::SetDefaults();
  TSClass_FieldDefs* f = LinkItems()->FieldDefs();
  // A table that already has fields is left as it is, which lets every adding method call
  // SetDefaults first without adding the columns twice.
  if (f->Count() > 0) return;
  TSClass_FieldDef* point = f->AddField(u"$%MESPOINTLINK", u"C", 50, 0, 0, 0, GetMessage(6681));
  point->SetField_Dic(u"%IMDIMD");
  TSClass_FieldDef* source = f->AddField(u"$%MESPOINTLINKSOURCE", u"C", 250, 0, 0, 0, GetMessage(3141));
  source->SetField_FmtText(u"50");
}

String TSClass_SMesImportMesPointLink::GetUserClassName() const { return GetMessage(6509); }

TSClass_Table* TSClass_SMesImportMesPointLink::LinkItems() const { return GetChild<TSClass_Table>(2); }

// Scans the dictionary from the front and compares exactly, so a code that differs only in case is
// not found.
bool TSClass_SMesImportMesPointLink::DictionaryHasCode(StringView code) const {
  for (const auto& [c, text] : MesPointDictionary)
    if (c == code) return true;
  return false;
}

// Appends without looking for an existing link; AutoLink does that check itself before it calls
// here.
void TSClass_SMesImportMesPointLink::AddLink(const String& mesPointStavix, const String& mesPointDataSource) {
  SetDefaults();
  TSClass_Record* r = LinkItems()->AppendRecord();
  r->SetValue(0, mesPointStavix);
  r->SetValue(1, mesPointDataSource);
}

// With stavixLeft the measurement point is on the left: the line MP1='Well 3' links the point MP1
// to the source value Well 3. Without it the two sides swap roles. Quotes are removed from the
// source side only, and the earlier links are dropped before the first line is read.
String TSClass_SMesImportMesPointLink::ImportLinks(const std::vector<String>& links, bool stavixLeft) {
  SetDefaults();
  LinkItems()->TableData()->FreeAll();
  String first;
  for (size_t i = 0; i < links.size(); ++i) {
    // Only the first equals sign divides the line, so A=B=C gives A and B=C. A line without one
    // has an empty right side and is therefore skipped below.
    const size_t eq = links[i].find(u'=');
    const String left = eq == String::npos ? links[i] : links[i].substr(0, eq);
    const String right = eq == String::npos ? String() : links[i].substr(eq + 1);
    // Taken before the test for empty sides, so the caller gets the left side of the first line
    // even when that line adds no link.
    if (i == 0) first = left;
    const String invID = stavixLeft ? left : right;
    const String source = StripQuotes(stavixLeft ? right : left);
    if (invID.empty() || source.empty()) continue;
    AddLink(invID, source);
  }
  return first;
}

// Makes the links already in the table their own offer: each linked point becomes a dictionary
// entry and each linked source value a data source item. GetINVID returns nothing while the
// dictionary is empty, so links added without a separate list of points need this step before they
// can be looked up.
void TSClass_SMesImportMesPointLink::PrepareAddedLinks(const String& linkField) {
  SetLinkField(linkField);
  std::vector<String> points;
  for (int i = 0; i < LinkItems()->RecordCount(); ++i) {
    const TSClass_Record* r = LinkItems()->GetRecord(i);
    // SetupMesPoints expects code, tab, long text; no long text is known here, so the code stands
    // for both.
    points.push_back(r->GetValue(0) + u"\t" + r->GetValue(0));
    DataSourceItems.push_back(r->GetValue(1));
  }
  SetupMesPoints(points);
}

// Takes lines of code, tab and long text. A line without a tab serves as code and text alike.
void TSClass_SMesImportMesPointLink::SetupMesPoints(const std::vector<String>& mesPointNames) {
  // An empty list changes nothing, so the codes and texts of an earlier call stay in force.
  if (mesPointNames.empty()) return;
  INVIDs.clear();
  MesPointDictionary.clear();
  for (const String& line : mesPointNames) {
    const size_t tab = line.find(u'\t');
    const String code = tab == String::npos ? line : line.substr(0, tab);
    INVIDs.push_back(code);
    MesPointDictionary.emplace_back(code, tab == String::npos ? line : line.substr(tab + 1));
  }
  SetupColumnWidths();
}

// Shares a width of 75 between the two columns by the longest text. A longest text of 20 leaves
// 55, giving 20 and 55; one of 50 leaves only 25, so both columns get 37. The limit lies at 38,
// which still gives 38 and 37.
void TSClass_SMesImportMesPointLink::SetupColumnWidths() {
  if (!HasMesPointDictionary()) return;
  size_t longest = 0;
  for (const auto& [code, text] : MesPointDictionary) longest = std::max(longest, text.size());
  if (longest == 0) return;
  SetDefaults();
  const int rest = 75 - int(longest);
  TSClass_FieldDefs* f = LinkItems()->FieldDefs();
  f->Field(0)->SetField_FmtText(IntToStr(rest > 36 ? int(longest) : 37));
  f->Field(1)->SetField_FmtText(IntToStr(rest > 36 ? rest : 37));
}

// Collects the distinct values of the link field's column, trimmed and in the order of their first
// appearance. SetLinkField has to come first, since the column is found by that name.
void TSClass_SMesImportMesPointLink::SetupDataSourceItems(const TSClass_Table* importData) {
  // Cleared before the early returns, so missing data or an unknown column leaves an empty list
  // and not the values of an earlier source.
  DataSourceItems.clear();
  if (!importData) return;
  const int column = importData->FieldDefs()->FindFieldIndex(LinkField());
  if (column < 0) return;
  std::set<String> seen;
  for (int i = 0; i < importData->RecordCount(); ++i) {
    // The set only answers whether a value was seen; the vector is what keeps the record order.
    const String v = Trim(importData->GetRecord(i)->GetValue(column));
    if (!v.empty() && seen.insert(v).second) DataSourceItems.push_back(v);
  }
}

// Both sides have to be on offer, the code in the dictionary and the source value among the items,
// and both are compared exactly. Without a dictionary no link is valid, so DeleteInvalid would
// then remove them all.
bool TSClass_SMesImportMesPointLink::IsValidLink(const TSClass_Record& record) const {
  if (!HasMesPointDictionary() || !DictionaryHasCode(record.GetValue(0))) return false;
  return std::find(DataSourceItems.begin(), DataSourceItems.end(), record.GetValue(1)) != DataSourceItems.end();
}

bool TSClass_SMesImportMesPointLink::DeleteInvalid() {
  return DeleteRecordsFailing(*LinkItems(), [this](const TSClass_Record& r) { return IsValidLink(r); });
}

bool TSClass_SMesImportMesPointLink::HasMesPointStavix(StringView mesPointStavix) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i)
    if (LinkItems()->GetRecord(i)->GetValue(0) == mesPointStavix) return true;
  return false;
}

// Ignores case, unlike the test for the measurement point above, which is exact.
bool TSClass_SMesImportMesPointLink::HasMesPointDataSource(StringView mesPointDataSource) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i)
    if (SameText(LinkItems()->GetRecord(i)->GetValue(1), mesPointDataSource)) return true;
  return false;
}

// Translates a source value to its measurement point, ignoring case and surrounding blanks in the
// value asked for.
String TSClass_SMesImportMesPointLink::GetINVID(StringView mesPointDataSource) const {
  if (!HasMesPointDictionary()) return String();
  const String wanted = Trim(mesPointDataSource);
  for (int i = 0; i < LinkItems()->RecordCount(); ++i) {
    const TSClass_Record* r = LinkItems()->GetRecord(i);
    // The first matching record decides. If its code is not in the dictionary the result is empty,
    // and later records with the same source value are not tried.
    if (SameText(r->GetValue(1), wanted)) return DictionaryHasCode(r->GetValue(0)) ? r->GetValue(0) : String();
  }
  return String();
}

// Links each point that has no link yet to the first free source value equal to its code or its
// long text, ignoring case. Because AddLink writes to the table at once, HasMesPointDataSource
// sees the new link and the value is not given to a second point.
bool TSClass_SMesImportMesPointLink::AutoLink() {
  bool added = false;
  for (const auto& [code, text] : MesPointDictionary) {
    if (HasMesPointStavix(code)) continue;
    for (const String& source : DataSourceItems)
      if (!HasMesPointDataSource(source) && (SameText(source, code) || SameText(source, text))) {
        AddLink(code, source);
        added = true;
        break;
      }
  }
  return added;
}

// ======================================================================= parameter links

void TSClass_SMesImportParameterLink::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_Table>(2);
}

// The list of offered fields lives outside the numbered properties. It has to exist before the
// methods that use dataTypeFields_ run, as they don't test it for null.
void TSClass_SMesImportParameterLink::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  dataTypeFields_ = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
}

void TSClass_SMesImportParameterLink::FreeRuntimeFields() {
  dataTypeFields_.reset();
  inherited::FreeRuntimeFields();
}

// The columns come from the system structure MESIMPORTPARAMETERLINK, and the kLink constants are
// positions in it. If there are no system structures or this one is not found, the table stays
// without fields.
void TSClass_SMesImportParameterLink::SetDefaults() {
  inherited::SetDefaults();
  TSClass_Table* t = LinkItems();
  if (t->FieldDefs()->Count() > 0) return;
  if (TSClass_SystemStructures* sys = SystemStructures())
    if (TSClass_TableStructure* s = sys->GetSystemStructure(u"MESIMPORTPARAMETERLINK"))
      t->TableStructure()->AssignClass(s);
}

String TSClass_SMesImportParameterLink::GetUserClassName() const { return GetMessage(8888); }

TSClass_Table* TSClass_SMesImportParameterLink::LinkItems() const { return GetChild<TSClass_Table>(2); }

// Empties the list first, so a null data type leaves nothing on offer. Sample-table fields have to
// be added after this call, since it would remove them.
void TSClass_SMesImportParameterLink::SetupDataTypeFields(const TSClass_MeasurementDataType* dataType,
                                                          bool addExtMesParamFields) {
  dataTypeFields_->FreeAll();
  if (!dataType) return;
  dataType->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*dataTypeFields_, TDataTypeFieldListType::dtfltp_UserParameters);
  if (!addExtMesParamFields) return;
  auto values = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  dataType->FIELDDEFS_DATTYPE_GetDataTypeTableFieldDefs(*values, TDataTypeTableType::dttt_val);
  // The value table's fields with these names are not offered as destinations; the comparison
  // ignores case.
  static const char16_t* const kLeftOut[] = {u"INVID", u"SMPID", u"PARAM_DESC", u"MESVALUE", u"PARSMPID",
                                             u"STAVIXGUID"};
  for (int i = 0; i < values->Count(); ++i) {
    const String name = values->Field(i)->Field_Name();
    if (std::none_of(std::begin(kLeftOut), std::end(kLeftOut), [&](const char16_t* n) { return SameText(name, n); }))
      dataTypeFields_->AppendFields(*values, i, i, 0, String());
  }
}

// Adds to the list that SetupDataTypeFields has filled. The "#" passed along with each field is
// what AutoLink allows for when it compares source names.
void TSClass_SMesImportParameterLink::AddSampleTableFields(const TSClass_TableStructure& sampleTableStructure) {
  const TSClass_FieldDefs& f = *sampleTableStructure.FieldDefs();
  static const char16_t* const kLeftOut[] = {u"INVID", u"PRJ_ID", u"LOCID", u"RECID"};
  for (int i = 0; i < f.Count(); ++i) {
    const String name = f.Field(i)->Field_Name();
    if (std::any_of(std::begin(kLeftOut), std::end(kLeftOut), [&](const char16_t* n) { return SameText(name, n); }))
      continue;
    dataTypeFields_->AppendFields(f, i, i, 0, u"#");
  }
}

void TSClass_SMesImportParameterLink::AddLink(const TSClass_FieldDef& dataTypeField,
                                              const String& parameterDataSource, const String& factor) {
  SetDefaults();
  TSClass_Record* r = LinkItems()->AppendRecord();
  r->SetValue(kLinkLong, dataTypeField.Field_Long());
  r->SetValue(kLinkField, dataTypeField.Field_Name());
  r->SetValue(kLinkSource, parameterDataSource);
  r->SetValue(kLinkUnit, dataTypeField.Field_Unit());
  // An empty factor becomes 1 for a numeric field. For other types the factor column is not
  // written, even if the caller passes one.
  if (IsNumericType(dataTypeField)) r->SetValue(kLinkFactor, factor.empty() ? String(u"1") : factor);
}

// For a destination known by name only: the name fills both the long name and the field name, the
// unit stays unset, and the factor is stored as given, without the numeric test of the other
// overload.
void TSClass_SMesImportParameterLink::AddLink(const String& parameterDestination, const String& parameterDataSource,
                                              const String& factor) {
  SetDefaults();
  TSClass_Record* r = LinkItems()->AppendRecord();
  r->SetValue(kLinkLong, parameterDestination);
  r->SetValue(kLinkField, parameterDestination);
  r->SetValue(kLinkSource, parameterDataSource);
  r->SetValue(kLinkFactor, factor);
}

// Reads lines of the form field=factor*source. From NO3=1000*Nitrate come the field NO3, the
// factor 1000 and the source Nitrate; NO3=Nitrate has no factor, which AddLink turns into 1 if NO3
// is numeric. Lines without an equals sign or with an empty field name are skipped.
void TSClass_SMesImportParameterLink::ImportLinks(const TSClass_MeasurementDataType* dataType,
                                                  const std::vector<String>& links) {
  SetDefaults();
  LinkItems()->TableData()->FreeAll();
  for (const String& line : links) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    const String field = Trim(line.substr(0, eq));
    const String rest = line.substr(eq + 1);
    String factor, source = rest;
    const size_t star = rest.find(u'*');
    if (star != String::npos) {
      factor = Trim(rest.substr(0, star));
      source = rest.substr(star + 1);
      double ignored = 0;
      // Text before the star that is not a number is not kept as a factor; the source is still
      // what follows the star.
      if (!TryStrToFloat(factor, ignored)) factor.clear();
    }
    source = Trim(source);
    if (field.empty()) continue;
    if (TSClass_FieldDef* def = dataType ? dataType->FIELDDEFS_DATTYPE_FindFieldDef(field) : nullptr) {
      AddLink(*def, source, factor);
    } else {
      // The field is unknown to the data type, or there is none. The link is kept with its long
      // name and unit empty, which is the mark CheckLinks looks for.
      TSClass_Record* r = LinkItems()->AppendRecord();
      r->SetValue(kLinkField, field);
      r->SetValue(kLinkSource, source);
      r->SetValue(kLinkFactor, factor);
    }
  }
}

// Completes links that were stored without a data type at hand, such as those ImportLinks adds for
// an unknown field. Records with a long name are left alone, and a field that still can't be found
// stays incomplete.
void TSClass_SMesImportParameterLink::CheckLinks(const TSClass_MeasurementDataType& dataType) {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i) {
    TSClass_Record* r = LinkItems()->GetRecord(i);
    if (!r->GetValue(kLinkLong).empty()) continue;
    if (TSClass_FieldDef* def = dataType.FIELDDEFS_DATTYPE_FindFieldDef(r->GetValue(kLinkField))) {
      r->SetValue(kLinkLong, def->Field_Long());
      r->SetValue(kLinkUnit, def->Field_Unit());
    }
  }
}

// The field has to be among those loaded by SetupDataTypeFields and the source column among
// DataSourceItems, so both must be set up before DeleteInvalid runs, or it would remove valid
// links.
bool TSClass_SMesImportParameterLink::IsValidLink(const TSClass_Record& record) const {
  if (!dataTypeFields_->FindFieldDef(record.GetValue(kLinkField))) return false;
  return std::find(DataSourceItems.begin(), DataSourceItems.end(), record.GetValue(kLinkSource)) !=
         DataSourceItems.end();
}

bool TSClass_SMesImportParameterLink::DeleteInvalid() {
  return DeleteRecordsFailing(*LinkItems(), [this](const TSClass_Record& r) { return IsValidLink(r); });
}

bool TSClass_SMesImportParameterLink::HasDataTypeParameter(StringView dataTypeParameter) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i)
    if (SameText(LinkItems()->GetRecord(i)->GetValue(kLinkField), dataTypeParameter)) return true;
  return false;
}

bool TSClass_SMesImportParameterLink::HasParameterDataSource(StringView parameterDataSource) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i)
    if (SameText(LinkItems()->GetRecord(i)->GetValue(kLinkSource), parameterDataSource)) return true;
  return false;
}

// The first record for the column decides, ignoring case. If its factor text is empty or not a
// number, the caller's factor is left unchanged, so set it to a default such as 1 before the call.
String TSClass_SMesImportParameterLink::GetDataTypeFieldName(StringView parameterDataSource, double& factor) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i) {
    const TSClass_Record* r = LinkItems()->GetRecord(i);
    if (!SameText(r->GetValue(kLinkSource), parameterDataSource)) continue;
    double f = 0;
    if (TryStrToFloat(r->GetValue(kLinkFactor), f)) factor = f;
    return r->GetValue(kLinkField);
  }
  return String();
}

String TSClass_SMesImportParameterLink::GetDataSourceFieldName(StringView dataTypeParameter) const {
  for (int i = 0; i < LinkItems()->RecordCount(); ++i) {
    const TSClass_Record* r = LinkItems()->GetRecord(i);
    if (SameText(r->GetValue(kLinkField), dataTypeParameter)) return r->GetValue(kLinkSource);
  }
  return String();
}

// Gives each field without a link the first unused source column that equals its name, its name
// without the leading "#", or its long name. A column SMPNAME thus matches a field called
// #SMPNAME. Each new link counts at once, so no column is used for two fields.
bool TSClass_SMesImportParameterLink::AutoLink() {
  bool added = false;
  for (int i = 0; i < dataTypeFields_->Count(); ++i) {
    const TSClass_FieldDef& field = *dataTypeFields_->Field(i);
    if (HasDataTypeParameter(field.Field_Name())) continue;
    for (const String& source : DataSourceItems)
      if (!HasParameterDataSource(source) &&
          (SameText(source, field.Field_Name()) || SameText(u"#" + source, field.Field_Name()) ||
           SameText(source, field.Field_Long()))) {
        AddLink(field, source, u"1");
        added = true;
        break;
      }
  }
  return added;
}

// Replaces all links by one per user parameter, each expecting a source column that bears the
// field's own name. The fields are loaded first because the loop runs over them.
void TSClass_SMesImportParameterLink::PrepareDataTypeLinks(const TSClass_MeasurementDataType& dataType) {
  SetDataTypeDesc(dataType.Descriptor());
  SetupDataTypeFields(&dataType, false);
  SetDefaults();
  LinkItems()->TableData()->FreeAll();
  for (int i = 0; i < dataTypeFields_->Count(); ++i)
    AddLink(*dataTypeFields_->Field(i), dataTypeFields_->Field(i)->Field_Name(), u"1");
}

// ======================================================================= options

void TSClass_SMesImportOptionsValidation::InitProperties() {
  inherited::InitProperties();
  for (uint8_t id : {1, 2, 3, 4}) InitProperty<TS_PropertyByte>(id);
  // The date on offer starts as the moment this object's property is set up, not as the moment of
  // the import.
  if (InitProperty<TS_PropertyDateTime>(5)) SetAutoDate(NowDateTime());
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyByte>(8);
  InitProperty<TS_PropertyByte>(9);
}

void TSClass_SMesImportOptionsRecords::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetAddRecords(true);
  for (uint8_t id : {2, 3, 4}) InitProperty<TS_PropertyByte>(id);
}

void TSClass_SMesImportOptions::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SMesImportOptionsValidation>(1);
  InitStavixClass<TSClass_SMesImportOptionsRecords>(2);
}

String TSClass_SMesImportOptions::GetUserClassName() const { return GetMessage(2303); }

// ======================================================================= string index

void TSClass_StringSearchID::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
}

void TSClass_StringSearchIDs::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StringSearchID>();
}

void TSClass_StringSearchIDs::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StringSearchID::StaticClassInfo();
}

// Sorts by search string in code-unit order, the same order FindIndex compares by. Call it after
// the last AddStringID and before the first search; entries with equal strings keep their relative
// order.
void TSClass_StringSearchIDs::SetDefaults() {
  inherited::SetDefaults();
  // The pointers are copied out first, because DeleteAll empties the collection that is then
  // refilled in sorted order.
  std::vector<TS_Object*> items(Items().begin(), Items().end());
  std::stable_sort(items.begin(), items.end(), [](TS_Object* a, TS_Object* b) {
    return static_cast<TSClass_StringSearchID*>(a)->SearchString() <
           static_cast<TSClass_StringSearchID*>(b)->SearchString();
  });
  DeleteAll();
  for (TS_Object* o : items) Insert(o);
}

void TSClass_StringSearchIDs::AddStringID(const String& searchString, int32_t stringID) {
  auto* item = static_cast<TSClass_StringSearchID*>(AddClassToCollection(TSClass_StringSearchID::StaticClassInfo()));
  item->SetSearchString(searchString);
  item->SetStringID(stringID);
}

// Binary search, correct only on a sorted collection. An empty one gives hi = -1, so the loop
// doesn't run and the result is -1. Among equal strings it may return any of them, not necessarily
// the first.
int TSClass_StringSearchIDs::FindIndex(StringView searchString) const {
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    const int c = StringView(Item(mid)->SearchString()).compare(searchString);
    if (c == 0) return mid;
    if (c < 0) lo = mid + 1;
    else hi = mid - 1;
  }
  return -1;
}

// Returns -1 when the text is not found, so -1 can't be told apart from a stored ID of that value.
int32_t TSClass_StringSearchIDs::FindStringID(StringView searchString) const {
  const int i = FindIndex(searchString);
  return i < 0 ? -1 : Item(i)->StringID();
}

// With A, B and C holding the IDs 10, 20 and 30, the previous ID for B is 10 and for A it is -1.
// The text itself has to be in the index; a missing one gives -1, not its nearest neighbour.
int32_t TSClass_StringSearchIDs::FindPrevID(StringView searchString) const {
  const int i = FindIndex(searchString);
  return i <= 0 ? -1 : Item(i - 1)->StringID();
}

int32_t TSClass_StringSearchIDs::FindNextID(StringView searchString) const {
  const int i = FindIndex(searchString);
  return i < 0 || i + 1 >= Count() ? -1 : Item(i + 1)->StringID();
}

}  // namespace stavix
