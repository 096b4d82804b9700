// The layers of a database of the ZORIDO data scheme: the layer types and
// layers kept in the scheme's own tables, turned into the versioned layer
// tables of a loaded object.
#include <vector>

#include "core/Ext_Str.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// The scheme's tables and depth units of one object type.
struct TZORIDOScheme {
  const char16_t* typeTable;
  const char16_t* layerTable;
  const char16_t* sourceTable;
  const char16_t* order;
  double divisor;
  int decimals;
  const char16_t* sequenceField;  // nullptr: none
};

const TZORIDOScheme& SchemeOf(const String& objectType) {
  static const TZORIDOScheme boreholes{u"BOBISTYP", u"BOBISSCH", u"BIS_BOSCH", u"TEUFE_BIS,SBESTFOLGE", 1.0, 2,
                                       u"SBESTFOLGE"};
  static const TZORIDOScheme others{u"BKBISTYP", u"BKBISSCH", u"BIS_BKSCH", u"TEUFE_BIS", 100.0, 3, nullptr};
  return SameText(objectType, u"BOZORIDO") ? boreholes : others;
}

String Cell(const TSClass_Record& row, int column) { return row.GetValue(column); }

// The positions of the layer fields in the layer table's structure.
struct TLayerFields {
  int layerID = -1;
  int counter = -1;
  int depthFrom = -1;
  int depthTo = -1;
  int sequence = -1;
};

}  // namespace

void TSClass_DatabaseProject::OBJECT_LoadZORIDOSchichten(TPJO_LocationObject& object) {
  TPJO_Database& db = NeedDatabase();
  TSClass_Tables& tables = *object.LocationTables();
  String masterKey;
  for (int i = 0; i < tables.Count() && masterKey.empty(); ++i)
    if (tables.Table(i)->Tab_Type() == 1 && tables.Table(i)->RecordCount() > 0)
      masterKey = tables.Table(i)->GetRecord(0)->GetValue(u"PKEY");
  if (masterKey.empty()) return;
  // The object's own structures hold no PRJ_ID field (the rows are read with
  // a copy that has one), so nothing is to be removed for the duration.
  const TZORIDOScheme& scheme = SchemeOf(object.LocationDescriptor());
  TSClass_Table* types = object.TABLES_TableNeeded(scheme.typeTable);
  TSClass_Table* layers = object.TABLES_TableNeeded(scheme.layerTable);
  if (!types || !layers) return;
  const TSDO_SQLCondition master = TSDO_SQLCondition::Compare(u"MASTERKEY", u"=", masterKey);

  auto typeRows = TS_Stavix::CreateRoot<TSClass_Table>();
  db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"BIS_TYP"), u"*", master, String(), false, *typeRows,
                               TReadTableContentOptions{});
  types->TableData()->ClearRecords();
  const int typeCount = typeRows->RecordCount();
  const int typeColumns = typeRows->FieldDefs()->Count();
  for (int i = 1; i <= typeCount; ++i) {
    const TSClass_Record& row = *typeRows->GetRecord(i - 1);
    TSClass_Record* rec = types->TableData()->AppendRecord(i, false);
    rec->SetValueInt(2, i);
    rec->SetValue(3, Cell(row, 0));
    for (int c = 2; c < typeColumns; ++c) rec->SetValue(c + 2, Cell(row, c));
  }

  const TSClass_FieldDefs& f = *layers->FieldDefs();
  TLayerFields at;
  at.layerID = f.FindFieldIndex(u"LAYERID");
  at.counter = f.FindFieldIndex(u"LAYERCNTR");
  at.depthFrom = f.FindFieldIndex(u"DEPTHFROM");
  at.depthTo = f.FindFieldIndex(u"DEPTHTO");
  if (at.depthTo < 0) at.depthTo = f.FindFieldIndex(u"DEPTH");
  if (scheme.sequenceField) at.sequence = f.FindFieldIndex(scheme.sequenceField);
  const int firstLayerField = at.depthTo + 1;

  layers->TableData()->ClearRecords();
  int32_t nextRecordID = 1;
  for (int version = 1; version <= typeCount; ++version) {
    TSClass_Record* type = nullptr;
    for (int r = 0; r < types->RecordCount() && !type; ++r)
      if (types->GetRecord(r)->RecordID == version) type = types->GetRecord(r);
    if (!type) continue;
    auto sourceRows = TS_Stavix::CreateRoot<TSClass_Table>();
    db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(scheme.sourceTable), u"*",
                                 TSDO_SQLCondition::Compare(u"FKEY", u"=", type->GetValue(3)), scheme.order, false,
                                 *sourceRows, TReadTableContentOptions{});
    const int sourceColumns = sourceRows->FieldDefs()->Count();

    // The version's layers in their order, each main layer with its key.
    struct TVersionLayer {
      StavixPtr<TSClass_Record> record;
      String key;
      int32_t layerID = 0;
    };
    std::vector<TVersionLayer> version_;
    auto fill = [&](TSClass_Record& rec, const TSClass_Record& row) {
      if (at.depthFrom >= 0)
        rec.SetValueReal(at.depthFrom, Ext_Str::TextToFloat(Cell(row, 4)) / scheme.divisor, scheme.decimals);
      if (at.depthTo >= 0)
        rec.SetValueReal(at.depthTo, Ext_Str::TextToFloat(Cell(row, 5)) / scheme.divisor, scheme.decimals);
      if (firstLayerField > 0)
        for (int c = 7; c < sourceColumns; ++c) rec.SetValue(firstLayerField + c - 7, Cell(row, c));
    };
    auto newRecord = [] { return TS_Stavix::CreateRoot<TSClass_Record>(); };
    int32_t nextLayerID = 1;
    for (int r = 0; r < sourceRows->RecordCount(); ++r) {
      const TSClass_Record& row = *sourceRows->GetRecord(r);
      if (Cell(row, 6) != u"0") continue;
      TVersionLayer layer{newRecord(), Cell(row, 0), nextLayerID++};
      fill(*layer.record, row);
      if (at.layerID >= 0) layer.record->SetValueInt(at.layerID, layer.layerID);
      if (at.counter >= 0) layer.record->SetValueInt(at.counter, 0);
      version_.push_back(std::move(layer));
    }
    for (int r = 0; r < sourceRows->RecordCount(); ++r) {
      const TSClass_Record& row = *sourceRows->GetRecord(r);
      const String parent = Cell(row, 6);
      if (parent == u"0") continue;
      size_t main = 0;
      while (main < version_.size() && !(version_[main].layerID > 0 && version_[main].key == parent)) ++main;
      if (main == version_.size()) continue;  // no main layer of that key
      // behind the main layer's last sub-layer
      size_t behind = main + 1;
      while (behind < version_.size() && version_[behind].layerID == 0) ++behind;
      const int32_t counter = int32_t(behind - main);
      TVersionLayer sub{newRecord(), String(), 0};
      fill(*sub.record, row);
      if (at.layerID >= 0) sub.record->SetValueInt(at.layerID, version_[main].layerID);
      if (at.counter >= 0) sub.record->SetValueInt(at.counter, counter);
      version_.insert(version_.begin() + std::ptrdiff_t(behind), std::move(sub));
    }

    int32_t sequence = 1;
    for (TVersionLayer& layer : version_) {
      TSClass_Record* rec = layers->TableData()->AppendRecord(nextRecordID++, false);
      rec->AssignValues(*layer.record);
      rec->SetValueInt(2, version);
      if (at.sequence >= 0) rec->SetValueInt(at.sequence, sequence++);
    }
  }
  // The versions were built apart from the object's run-time version tables,
  // which the object makes from the flat tables after loading.
}

}  // namespace stavix
