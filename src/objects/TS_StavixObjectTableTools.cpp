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
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

// Fills, changes and derives records in the location's tables. Replacing runs from the table
// through its records down to the parts of a single coded value, while ground descriptions are
// handed to their borehole object. The summary calculation turns source layers into intervals,
// merges them and writes the result into the calculated table. The layer preview copies one layer
// from another object and stretches it to a fixed depth. The dummy records and the preview first
// free all tables of this object, so both belong on an object whose data may be lost.
void TSClass_StavixObject::TABLES_CreateDummyRecordWithData() {
  DataTables()->FreeAll();
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    TSClass_Table* t = TABLES_CreateObjectTable(*all.Structure(i));
    if (!t) continue;
    TSClass_Record* r = t->AppendObjectRecord(false);
    const TSClass_FieldDefs& fields = *t->FieldDefs();
    for (int f = 0; f < fields.Count(); ++f) {
      // Fields with another type code are left as the new record has them.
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
  // The result is cleared first, so an early failure leaves it empty. Later failures can still
  // fill it, so callers should use it only when true is returned.
  newFieldData.clear();
  if (oldInh.empty() || toSearch.empty()) return false;
  // A leading quote makes the search look for quoted free text; otherwise codes are compared. The
  // two modes exclude each other, so a code search leaves equal free text untouched.
  const int searchMode = toSearch[0] == u'\'' ? 2 : 1;
  const TSClass_FieldDefs& fields = *tabDef.FieldDefs();
  if (fieldNr < 0 || fieldNr >= fields.Count()) return false;
  const String dic = fields.Field(fieldNr)->Field_Dic();
  if (dic.empty()) {
    // Without a dictionary the value is plain text and only the first occurrence is replaced:
    // searching "X" in "aXbX" with the replacement "Y" gives "aYbX".
    const size_t at = oldInh.find(toSearch);
    newFieldData = oldInh;
    if (at == String::npos) return false;
    newFieldData.replace(at, toSearch.size(), toReplace);
    return true;
  }
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  if (!registration || !registration->HasRegistrationItem(dic)) return false;
  // The order must follow the SatzCode values from dck_FirstSEPField on, because the difference to
  // that value is the index.
  static constexpr const char16_t* kPrefix[5] = {u"S:", u"P:", u"G:", u"F:", u"Z:"};
  const bool sep = tabDef.IsSEPCompatible(fieldNr);
  const int32_t sepWB = tabDef.GetSEPDefWB(fieldNr);
  bool found = false;
  String out;
  TDictionaryParseHelper cutter(oldInh, registration);
  // The value is cut into parts and put together again part by part, so a search matches whole
  // parts and not pieces of them.
  for (cutter.NextCut(dic, sep, sepWB); cutter.CutCode > dck_End; cutter.NextCut(dic, sep, sepWB)) {
    // Text with an open quote takes the rest of the value. It is kept with its quote, is not
    // compared, and ends the loop.
    if (cutter.CutCode == dck_OpenText) {
      out += u"'" + cutter.CutTeil;
      break;
    }
    // A cut character of 0 means that no separator follows; adding it would put a null character
    // into the value.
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
    // The part is rebuilt as prefix, code, number and trailing character before it is compared.
    // Code "A" with number 2 becomes "A2", so a search for "A" does not match it; a prefix has to
    // be part of the search as well.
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
  // Set only when the table or the field is locked. This lets callers tell a refused replacement
  // from one that found nothing, as both return 0.
  wasReadOnly = false;
  // a ground description is named "descriptor:description type"
  String descriptor = aTab;
  bool groundDescription = false;
  const String gd = ObjectTypeDefinitions()->GetObjectGroundDescriptionStructureDescriptor(ObjectDescriptor());
  // For "GD:x" with the ground description "GD", the table is looked up as "GD", while the full
  // name is still used below to find the layer data of that description type.
  if (!gd.empty() && StartsWithText(aTab, gd + u":")) {
    descriptor = gd;
    groundDescription = true;
  }
  TSClass_Table* table = TABLES_FindTable(descriptor);
  if (!table) return 0;
  const int field = table->FieldDefs()->FindFieldIndex(fieldName);
  // Null for tables whose layers are ordinary records; those go through the record loop below.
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
    // The borehole changes its own layers and no table record, so the table data has to be marked
    // as changed here.
    if (count > 0) table->TableData()->WasUpdateC = true;
    return count;
  }
  // Reached with a negative index when a ground description has no borehole for the type; there is
  // nothing to replace then.
  if (field < 0) return 0;
  const TSClass_TableStructure& structure = *table->TableStructure();
  const bool head = table->Tab_Type() == 1;
  int count = 0;
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record& record = *table->GetRecord(i);
    String value = record.GetValue(field);
    if (withWildCard && value.empty() && (toSearch == u"*" || toSearch == u"* *")) value = toSearch;
    if (value.empty()) continue;
    // a value matching the pattern is replaced whole; in any other value the
    // searched code itself is replaced
    String search = toSearch;
    if (withWildCard && Ext_Str::MatchesWildcard(value, toSearch, false)) search = value;
    String replaced;
    if (!TABLES_ReplaceCodes(structure, field, value, search, toReplace, replaced)) continue;
    // The comparison uses the stored value, not the possibly substituted one, so records that
    // would not change are neither marked nor counted.
    if (replaced == record.GetValue(field)) continue;
    record.SetValue(field, replaced);
    record.SetRecordState(TRecordState::trst_update);
    ++count;
    if (head) TABLES_CheckSetLocRegUpdate(fieldName);
  }
  return count;
}

// Fields 2 and 4 both receive this location's id, and fields 3 and 5 the two ids of the other
// side. No check for an existing equal link is made, so a second call adds a second record.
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

// The definitions hold the structures of every object type: a structure
// belongs to this object when its type names the table.
static bool OfOwnType(const TSClass_StavixObject& object, const TSClass_TableStructure& structure) {
  if (!structure.ObjectTypeStructureChecked) return false;
  const TSClass_ObjectType* type = object.ObjectTypeDefinitions()->FindObjectType(object.ObjectDescriptor(), false);
  // If the object type is not found, every checked structure counts as belonging to it.
  return !type || type->HasTableName(structure.Description()->Tab_Desc());
}

bool TSClass_StavixObject::LAYERS_CalculateSummaryTables() {
  bool any = false;
  TSClass_TableStructures& all = *ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    const TSClass_TableStructure& s = *all.Structure(i);
    // The calculation stands last in the condition, so it runs only for calculated type-2 tables
    // of this object type. A success does not end the loop, so the remaining tables are calculated
    // too.
    if (s.Description()->Tab_Type() == 2 && s.Description()->IsCalculated() && OfOwnType(*this, s) &&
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
  if (toFld < 0) return false;
  // The fields after the lower depth must be THICKNESS, then THPERCENT, each optional, then the
  // values. With the depth in field 3 and both present, the values start at 6; with only THPERCENT
  // they start at 5.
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
      // Calculated tables are no sources, so a summary is not built from itself or from another
      // summary.
      if (s.Description()->Tab_Type() != 2 || s.Description()->IsCalculated() || !OfOwnType(*this, s)) continue;
      const int sourceField = s.FieldDefs()->FindFieldIndex(name);
      if (sourceField < 0) continue;
      const TSClass_Table* source = TABLES_FindTable(s.Description()->Tab_Desc());
      const int sourceTo = s.GetDepthToFldNr();
      // Source layers give only their base, so each top is the base before it: bases 1.5 and 4
      // become 0 to 1.5 and 1.5 to 4.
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
      // The first structure that has the field is the only source, even if its table is missing or
      // empty.
      break;
    }
    // Added even without rows, so that interval k always belongs to the field firstValue + k.
    intervals.push_back(std::move(interval));
  }
  auto merged = TS_Stavix::CreateRoot<TSClass_Table>();
  merged->FieldDefs()->AddField(u"ID", u"N", 10, 0);
  merged->FieldDefs()->AddField(u"DEPTHFROM", u"N", 12, 2);
  merged->FieldDefs()->AddField(u"DEPTHTO", u"N", 12, 2);
  std::vector<TSClass_Table*> sources;
  for (auto& t : intervals) {
    merged->FieldDefs()->AddField(u"V" + IntToStr(int(sources.size())), u"C", 254, 0);
    // These pointers are borrowed; intervals owns the tables and must stay alive until the merge
    // is done.
    sources.push_back(t.get());
  }
  if (!sources.empty()) merged->CalculateSummaryLayerTable(sources, false);

  TSClass_Table* summary = TABLES_TableNeeded(tableDesc);
  if (!summary) return false;
  // Old results are removed before it is known whether there are new ones, so without source
  // layers the summary ends up empty and the call still returns true.
  summary->TableData()->ClearRecords();
  // The base of the last merged row serves as total depth, which relies on the rows being in depth
  // order.
  const double total = merged->RecordCount() > 0 ? merged->GetRecord(merged->RecordCount() - 1)->GetValueReal(2) : 0;
  // Also keeps the share below from being divided by zero.
  if (total > 0) {
    double previous = 0;
    for (int i = 0; i < merged->RecordCount(); ++i) {
      const TSClass_Record& m = *merged->GetRecord(i);
      const double base = m.GetValueReal(2);
      TSClass_Record* r = summary->AppendObjectRecord(false);
      r->SetValue(toFld, m.GetValue(2));
      // Merged bases of 1.5 and 4 give thicknesses of 1.5 and 2.5, and shares of 37.5 and 62.5
      // percent.
      const double thickness = base - previous;
      if (thicknessFld >= 0) r->SetValueReal(thicknessFld, thickness, 2);
      if (percentFld >= 0) r->SetValueReal(percentFld, thickness / total * 100, 4);
      // Merged fields 0 to 2 are the id and the two depths, so the value of source k stands in
      // field 3 + k.
      for (int k = 0; k < int(sources.size()); ++k) r->SetValue(firstValue + k, m.GetValue(3 + k));
      previous = base;
    }
  }
  summary->TableData()->WasUpdateC = true;
  return true;
}

// ------------------------------------------------------------------ layer preview

void TSClass_StavixObject::LAYERS_LayerPreview_Change(TSClass_StavixObject& sourceObject,
                                                      const String& dataTableDescriptor,
                                                      const String& drawTableDescriptor,
                                                      TSClass_UGL_Layers* uglLayers, int recordIndex) {
  // a previewed layer always spans 0 to this depth
  constexpr double kPreviewDepth = 2.0;
  // This object is the preview's own and must not be sourceObject, whose table is looked up only
  // after this call.
  DataTables()->FreeAll();
  TSClass_Table* source = sourceObject.TABLES_FindTable(dataTableDescriptor);
  const TSClass_TableStructure* structure = TABLES_FindStructure(dataTableDescriptor);
  TSClass_Table* draw = TABLES_CreateObjectTable(drawTableDescriptor);
  if (!source || !structure || !draw) return;
  draw->TableData()->ClearRecords();
  // Class data keeps its layers in objects, not records, so recordIndex counts within uglLayers
  // here and the record code further down is not reached.
  if (structure->Description()->IsClassData()) {
    if (!uglLayers || recordIndex < 0 || recordIndex >= uglLayers->Count()) return;
    const auto* sourceBorehole =
        dynamic_cast<const TSClass_UGL_Borehole*>(uglLayers->GetParentClass(TSClass_UGL_Borehole::StaticClassInfo()));
    auto* description = dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(draw->TableClassData());
    if (!sourceBorehole || !description) return;
    TSClass_UGL_Boreholes& boreholes = *description->UGL_Boreholes();
    TSClass_UGL_Borehole* borehole = boreholes.Count() > 0 ? boreholes.Item(0) : boreholes.AddBorehole();
    // The preview borehole takes over the identity and configuration of the source before the
    // layer is copied in.
    borehole->SetStandardGUID(sourceBorehole->StandardGUID());
    borehole->FSampleGD_Config_Descriptor = sourceBorehole->ConfigDescriptor();
    const TSClass_UGL_Layer& from = *uglLayers->Item(recordIndex);
    const double top = from.Top(), base = from.Bottom();
    TSClass_UGL_Layers& layers = *borehole->LayerData()->UGL_Layers();
    layers.FreeAll();
    auto* copy = static_cast<TSClass_UGL_Layer*>(layers.AddClassCopyToCollection(from));
    copy->SetBottom(kPreviewDepth);
    auto scale = [&](double v) {
      // Depths become relative to the layer's top and are stretched to the preview depth: in a
      // layer from 3 to 7, depth 4 becomes (4 - 3) * 2 / 4 = 0.5. For a layer without thickness
      // the division is left out.
      return base - top > 0 ? (v - top) * kPreviewDepth / (base - top) : (v - top) * kPreviewDepth;
    };
    TSClass_UGL_SubLayers* subs = copy->UGL_SubLayers();
    for (int i = 0; subs && i < subs->Count(); ++i) {
      TSClass_UGL_SubLayer& sub = *subs->Item(i);
      // Undefined depths are skipped, since setting them would turn them into defined ones.
      if (sub.TopDefined()) sub.SetTop(scale(sub.Top()));
      if (sub.BottomDefined()) sub.SetBottom(scale(sub.Bottom()));
    }
    return;
  }
  const TSClass_Record* layer = source->FindTypeDependedRecord(recordIndex);
  if (!layer) return;
  const int toFld = draw->TableStructure()->GetDepthToFldNr();
  TSClass_Record* main = draw->AddRecord(*layer);
  if (toFld >= 0) main->SetValue(toFld, Ext_Str::FloatToDotStr(kPreviewDepth));
  const TSClass_TableStructure& ss = *source->TableStructure();
  // Other tables have no records that share a layer id, so the main record is already the whole
  // preview.
  if (!ss.Description()->IsDepthNumb()) return;
  const int idFld = ss.GetDepthLayerIDFld(), cntFld = ss.GetDepthLayerCntFld();
  const int fromFld = ss.GetDepthFromFldNr(), sourceTo = ss.GetDepthToFldNr();
  if (idFld < 0 || cntFld < 0 || layer->GetValueEmpty(idFld)) return;
  double top = 0, base = 0;
  sourceObject.LAYERS_GetLayerBegEnd(*source, *layer, top, base);
  // Without a positive thickness the scaling below would divide by zero or turn depths round.
  if (base - top <= 0) return;
  const int32_t id = layer->GetValueInt(idFld);
  for (int i = 0; i < source->RecordCount(); ++i) {
    const TSClass_Record& r = *source->GetRecord(i);
    // Records with the same layer id are the parts of the layer. Count 0 marks the main record,
    // which has already been added above.
    if (r.GetValueEmpty(idFld) || r.GetValueInt(idFld) != id || r.GetValueInt(cntFld) == 0) continue;
    TSClass_Record* copy = draw->AddRecord(r);
    for (int f : {fromFld, sourceTo}) {
      // Empty depths stay empty; converting them would write a number where the source has none.
      if (f < 0 || Ext_Str::Trim(r.GetValue(f)).empty()) continue;
      copy->SetValueReal(f, (r.GetValueReal(f) - top) * kPreviewDepth / (base - top), 2);
    }
  }
}

void TSClass_StavixObject::LAYERS_AddGroundUnitData(TSClass_Table& aDataTable, TSClass_Table& aDepthTable,
                                                    const String& groundUnitField) {
  // Of a macro such as "$AB.UNIT$" only the part before the dot is used, here "AB", as the table
  // descriptor. Without a dot the descriptor is empty.
  String macro = groundUnitField;
  if (!macro.empty() && macro.front() == u'$') macro.erase(0, 1);
  if (!macro.empty() && macro.back() == u'$') macro.pop_back();
  const size_t dot = macro.find(u'.');
  const String descriptor = dot == String::npos ? String() : macro.substr(0, dot);
  const TSClass_Table* table = TABLES_FindTable(descriptor);
  const auto* borehole = table ? dynamic_cast<const TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(descriptor))
                               : nullptr;
  const TSClass_UGL_LayerData* layers = borehole ? borehole->LayerData() : nullptr;
  if (!layers) return;
  std::vector<String> seen;
  for (int i = 0; i < aDataTable.RecordCount(); ++i) {
    TSClass_Record& r = *aDataTable.GetRecord(i);
    // Field 0 of the data table holds the depth to look up and field 2 receives the unit found
    // there. Depths outside the layers leave the record unchanged.
    const TSClass_UGL_Layer* layer = layers->FindMainLayerByDepth(r.GetValueReal(0));
    if (!layer) continue;
    const String unit = layer->GroundUnit();
    r.SetValue(2, unit);
    // layers without a unit form no unit to list
    if (unit.empty() || std::find(seen.begin(), seen.end(), unit) != seen.end()) continue;
    // Several data records may lie in the same unit, but its layers are listed in the depth table
    // only once.
    seen.push_back(unit);
    std::vector<std::vector<double>> depths;
    if (!layers->FindAllLayerByGroundUnitName(unit, depths)) continue;
    // one record a layer of the unit: top, bottom, ground unit
    for (const std::vector<double>& row : depths) {
      TSClass_Record* d = aDepthTable.AppendRecord();
      for (size_t k = 0; k < row.size() && k < 2; ++k) d->SetValue(int(k), Ext_Str::FloatToDotStr(row[k]));
      d->SetValue(2, unit);
    }
  }
}

}  // namespace stavix
