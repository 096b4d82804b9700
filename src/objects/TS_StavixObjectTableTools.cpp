// Table utilities of the location object: sample records for previews,
// the replacement of one code in coded values and over a whole field, link
// records, and the calculated summary tables that merge the layer bases of
// several layer tables into one table of thicknesses and shares.
#include <algorithm>
#include <vector>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

void TSClass_StavixObject::TABLES_CreateDummyRecordWithData() {
  DataTables()->FreeAll();
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    TSClass_Table* t = TABLES_CreateObjectTable(*all.Structure(i));
    if (!t) continue;
    TSClass_Record* r = t->AppendObjectRecord(false);
    const TSClass_FieldDefs& fields = *t->FieldDefs();
    for (int f = 0; f < fields.Count(); ++f) {
      const String type = fields.Field(f)->Field_TypeC();
      if (type == u"C") r->SetValue(f, u"A");
      else if (type == u"M") r->SetValue(f, u"B");
      else if (type == u"N") r->SetValue(f, u"1");
      else if (type == u"D") r->SetValue(f, u"03.01.1964");
    }
  }
}

bool TSClass_StavixObject::TABLES_ReplaceCodes(const TSClass_TableStructure& tabDef, int fieldNr, const String& oldInh,
                                               const String& toSearch, const String& toReplace,
                                               String& newFieldData) const {
  newFieldData.clear();
  if (oldInh.empty() || toSearch.empty()) return false;
  const int searchMode = toSearch[0] == u'\'' ? 2 : 1;
  const TSClass_FieldDefs& fields = *tabDef.FieldDefs();
  if (fieldNr < 0 || fieldNr >= fields.Count()) return false;
  const String dic = fields.Field(fieldNr)->Field_Dic();
  if (dic.empty()) {
    const size_t at = oldInh.find(toSearch);
    newFieldData = oldInh;
    if (at == String::npos) return false;
    newFieldData.replace(at, toSearch.size(), toReplace);
    return true;
  }
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  if (!registration || !registration->HasRegistrationItem(dic)) return false;
  static constexpr const char16_t* kPrefix[5] = {u"S:", u"P:", u"G:", u"F:", u"Z:"};
  const bool sep = tabDef.IsSEPCompatible(fieldNr);
  const int32_t sepWB = tabDef.GetSEPDefWB(fieldNr);
  bool found = false;
  String out;
  TDictionaryParseHelper cutter(oldInh, registration);
  for (cutter.NextCut(dic, sep, sepWB); cutter.CutCode > dck_End; cutter.NextCut(dic, sep, sepWB)) {
    if (cutter.CutCode == dck_OpenText) {
      out += u"'" + cutter.CutTeil;
      break;
    }
    const String separator = cutter.CutChar ? String(1, cutter.CutChar) : String();
    if (cutter.CutCode == dck_Text) {
      const String quoted = Ext_Str::QuoteWith(cutter.CutTeil, u'\'');
      if (searchMode == 2 && u"'" + cutter.CutTeil + u"'" == toSearch) {
        // an empty replacement removes the part with its separator
        if (!toReplace.empty()) out += toReplace + separator;
        found = true;
      } else {
        out += quoted + separator;
      }
      continue;
    }
    String text;
    if (cutter.SatzCode >= dck_FirstSEPField && cutter.SatzCode <= dck_LastPrefixField)
      text = kPrefix[cutter.SatzCode - dck_FirstSEPField];
    text += cutter.CutTeil;
    if (cutter.Zahl > 0) text += IntToStr(cutter.Zahl);
    if (cutter.FZ != u' ' && cutter.FZ != 0) text += cutter.FZ;
    if (searchMode == 1 && text == toSearch) {
      if (!toReplace.empty()) out += toReplace + separator;
      found = true;
    } else {
      out += text + separator;
    }
  }
  newFieldData = out;
  return found;
}

int TSClass_StavixObject::TABLES_SearchAndReplace(const String& aTab, const String& fieldName,
                                                  const String& toSearch, const String& toReplace, bool& wasReadOnly,
                                                  bool withWildCard) {
  wasReadOnly = false;
  // a ground description is named "descriptor:description type"
  String descriptor = aTab;
  bool groundDescription = false;
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableStructure& s = *all.Structure(i);
    if (!s.ObjectTypeStructureChecked || !s.Description()->IsObjectGroundDescription()) continue;
    const String gd = s.Description()->Tab_Desc();
    if (StartsWithText(aTab, gd + u":")) {
      descriptor = gd;
      groundDescription = true;
    }
    break;
  }
  TSClass_Table* table = TABLES_FindTable(descriptor);
  if (!table) return 0;
  const int field = table->FieldDefs()->FindFieldIndex(fieldName);
  auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(aTab));
  // the fields of a ground description are its layers' own, not the table's
  if (field < 0 && !(groundDescription || borehole)) return 0;
  if (!table->TableStructure()->Description()->AllowEdit() ||
      (field >= 0 && table->FieldDefs()->Field(field)->IsReadOnly())) {
    wasReadOnly = true;
    return 0;
  }
  if (borehole) {
    const int count = borehole->SearchAndReplace(fieldName, toSearch, toReplace);
    if (count > 0) table->TableData()->WasUpdateC = true;
    return count;
  }
  if (field < 0) return 0;
  const TSClass_TableStructure& structure = *table->TableStructure();
  const bool head = table->Tab_Type() == 1;
  int count = 0;
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record& record = *table->GetRecord(i);
    String value = record.GetValue(field);
    if (withWildCard && value.empty() && (toSearch == u"*" || toSearch == u"* *")) value = toSearch;
    if (value.empty()) continue;
    String search = toSearch;
    if (withWildCard) {
      if (!Ext_Str::MatchesWildcard(value, toSearch, false)) continue;
      search = value;
    }
    String replaced;
    if (!TABLES_ReplaceCodes(structure, field, value, search, toReplace, replaced)) continue;
    if (replaced == record.GetValue(field)) continue;
    record.SetValue(field, replaced);
    record.SetRecordState(TRecordState::trst_update);
    ++count;
    if (head) TABLES_CheckSetLocRegUpdate(fieldName);
  }
  return count;
}

void TSClass_StavixObject::TABLES_InsertLink(int lnkType, const String& aInv, const String& aInvT) {
  TSClass_Table* table = TABLES_TableNeeded(lnkType);
  if (!table) return;
  TSClass_Record* r = table->AppendObjectRecord(false);
  const String own = INVID_GetLocationINVID();
  r->SetValue(2, own);
  r->SetValue(4, own);
  r->SetValue(3, aInv);
  r->SetValue(5, aInvT);
}

// ------------------------------------------------------------------ summary tables

bool TSClass_StavixObject::LAYERS_CalculateSummaryTables() {
  bool any = false;
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableStructure& s = *all.Structure(i);
    if (s.Description()->Tab_Type() == 2 && s.Description()->IsCalculated() &&
        LAYERS_CalculateSummaryTable(s.Description()->Tab_Desc()))
      any = true;
  }
  return any;
}

bool TSClass_StavixObject::LAYERS_CalculateSummaryTable(const String& tableDesc) {
  TSClass_TableStructure* structure = TABLES_FindStructure(tableDesc);
  if (!structure) return false;
  const TSClass_FieldDefs& fields = *structure->FieldDefs();
  const int toFld = structure->GetDepthToFldNr();
  int next = toFld + 1;
  const int thicknessFld = next < fields.Count() && SameText(fields.Field(next)->Field_Name(), u"THICKNESS") ? next++ : -1;
  const int percentFld = next < fields.Count() && SameText(fields.Field(next)->Field_Name(), u"THPERCENT") ? next++ : -1;
  const int firstValue = next;

  // one interval table a value field: top, base, value of a source layer
  std::vector<StavixPtr<TSClass_Table>> intervals;
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int v = firstValue; v < fields.Count(); ++v) {
    const String name = fields.Field(v)->Field_Name();
    auto interval = TS_Stavix::CreateRoot<TSClass_Table>();
    interval->FieldDefs()->AddField(u"ID", u"N", 10, 0);
    interval->FieldDefs()->AddField(u"DEPTHFROM", u"N", 12, 2);
    interval->FieldDefs()->AddField(u"DEPTHTO", u"N", 12, 2);
    interval->FieldDefs()->AddField(u"VALUE", u"C", 254, 0);
    for (int i = 0; i < all.Count(); ++i) {
      const TSClass_TableStructure& s = *all.Structure(i);
      if (s.Description()->Tab_Type() != 2 || s.Description()->IsCalculated()) continue;
      const int sourceField = s.FieldDefs()->FindFieldIndex(name);
      if (sourceField < 0) continue;
      const TSClass_Table* source = TABLES_FindTable(s.Description()->Tab_Desc());
      const int sourceTo = s.GetDepthToFldNr();
      String top = u"0";
      for (int r = 0; source && r < source->RecordCount(); ++r) {
        const TSClass_Record& layer = *source->GetRecord(r);
        TSClass_Record* row = interval->AppendRecord();
        const String base = layer.GetValue(sourceTo);
        row->SetValue(1, top);
        row->SetValue(2, base);
        row->SetValue(3, layer.GetValue(sourceField));
        top = base;
      }
      break;
    }
    intervals.push_back(std::move(interval));
  }
  auto merged = TS_Stavix::CreateRoot<TSClass_Table>();
  merged->FieldDefs()->AddField(u"ID", u"N", 10, 0);
  merged->FieldDefs()->AddField(u"DEPTHFROM", u"N", 12, 2);
  merged->FieldDefs()->AddField(u"DEPTHTO", u"N", 12, 2);
  std::vector<TSClass_Table*> sources;
  for (auto& t : intervals) {
    merged->FieldDefs()->AddField(u"V" + IntToStr(int(sources.size())), u"C", 254, 0);
    sources.push_back(t.get());
  }
  if (!sources.empty()) merged->CalculateSummaryLayerTable(sources, false);

  TSClass_Table* summary = TABLES_TableNeeded(tableDesc);
  if (!summary) return false;
  summary->TableData()->ClearRecords();
  const double total = merged->RecordCount() > 0 ? merged->GetRecord(merged->RecordCount() - 1)->GetValueReal(2) : 0;
  if (total > 0) {
    double previous = 0;
    for (int i = 0; i < merged->RecordCount(); ++i) {
      const TSClass_Record& m = *merged->GetRecord(i);
      const double base = m.GetValueReal(2);
      TSClass_Record* r = summary->AppendObjectRecord(false);
      r->SetValue(toFld, m.GetValue(2));
      const double thickness = base - previous;
      if (thicknessFld >= 0) r->SetValueReal(thicknessFld, thickness, 2);
      if (percentFld >= 0) r->SetValueReal(percentFld, thickness / total * 100, 4);
      for (int k = 0; k < int(sources.size()); ++k) r->SetValue(firstValue + k, m.GetValue(3 + k));
      previous = base;
    }
  }
  summary->TableData()->WasUpdateC = true;
  return true;
}

}  // namespace stavix
