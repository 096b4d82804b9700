/*
 * The functions here fill current objects from legacy records already held in memory; only the
 * document tree is read from a stream first. Larger conversions are built from smaller ones: a
 * location object passes its tables to the table conversion, which passes its rows to the
 * attribute record conversion, and an object query reuses the project and selection conversions.
 * AddLegacyDataConverters hands the conversions out as hooks that take base class references, so
 * each hook first casts to the concrete classes. The object query and location object hooks throw
 * when a cast fails, while those for the graphic conversion leave the target alone. Nothing is
 * converted through a hook until that registration has run.
 */
#include "legacy/LEG_DataConversion.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/LegacyHooks.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "legacy/LEG_ConvertHelpers.h"
#include "legacy/LEG_GraphicConversion.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"
#include "legacy/LEG_SystemFiles.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_PreSelection.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_SQVisuals.h"
#include "queries/TS_SQWhere.h"
#include "queries/TS_Selector.h"

namespace stavix {

namespace {

// The stored object query's kinds (stream bytes).
constexpr uint8_t kObjQuerySubTypeMES = 1;  // lqst_MES
constexpr uint8_t kObjQueryTypeGroup = 2;   // lqt_Group

// The field types of a data type; fields it lacks come from "DATTABS".
TSelectorFieldType FieldTypesOf(const String& dataTypeDescriptor) {
  // Both the measurement description and the data type may be missing; either way the result is an
  // empty lookup, not one that answers false for each field, so the two cases can be told apart.
  TSClass_MeasurementDescription* description = GetSystemMeasurementDescription();
  TSClass_MeasurementDataType* dataType =
      description ? description->DATATYPE_ROOT_FindDataType(dataTypeDescriptor) : nullptr;
  if (!dataType) return nullptr;
  // The lookup holds a bare pointer to the data type and must not be kept longer than the
  // measurement description exists. ConvertSelectorFilter passes it as a temporary for a single
  // conversion.
  return [dataType](const String& field, String& type) {
    const TSClass_FieldDef* def = dataType->MESPARAM_DATTYPE_FindFieldDef(field);
    if (!def) {
      // The system structures are fetched again at each failed lookup, not captured, and a missing
      // system object, structure or definition list simply counts as an unknown field.
      TSClass_SystemStructures* system = SystemStructures();
      TSClass_TableStructure* dattabs = system ? system->GetSystemStructure(u"DATTABS") : nullptr;
      def = dattabs && dattabs->FieldDefs() ? dattabs->FieldDefs()->FindFieldDef(field) : nullptr;
    }
    // The output parameter type stays untouched here, so a caller may use it only after the answer
    // true.
    if (!def) return false;
    type = def->Field_Type();
    return true;
  };
}

// Works depth first: the entry's type and name go into the node, then each child gets a new node
// below it and is filled by a recursive call. The node's existing children are not removed here,
// so the caller must clear them.
void FillDocumentNode(TLegacyTreeIndex<TADCTreeEntry>& tree, const TADCTreeEntry& entry,
                      TSClass_DocumentStructureNode& node, int depth) {
  node.SetNodeType(TADC_TreeEntryType(entry.EntryType));
  node.SetNodeName(entry.EntryName);
  // The root has depth 0. The test comes before the children are looked at, so an entry at depth
  // kMaxLegacyTreeDepth raises the error even as a leaf. It bounds the recursion when stored
  // parent links form a very long chain; nodes added before the error stay in the target.
  if (depth >= kMaxLegacyTreeDepth) throw EStavixError::CreateRes(1631);
  for (const TADCTreeEntry* child : tree.Children(entry.EntryID)) {
    // A child that Visit turns down is left out together with everything below it.
    if (!tree.Visit(*child)) continue;
    TSClass_DocumentStructureNode* sub = node.AddChild(TADC_TreeEntryType(child->EntryType), child->EntryName);
    FillDocumentNode(tree, *child, *sub, depth + 1);
  }
}

// The document tree of a stream of the previous generation (major version
// at most 1); false for a current stream (position 0 again).
bool ConvertDocumentTreeStream(TStream& s, TS_Stavix& target) {
  // A target of another class is answered with false before the stream is touched.
  auto* structure = dynamic_cast<TSClass_DocumentStructure*>(&target);
  if (!structure) return false;
  // The version check runs on a private copy of the remaining bytes, because checking would
  // otherwise move the position that the real reader starts from.
  TStavixStream probe;
  {
    const uint64_t start = s.Position();
    Bytes data(size_t(s.Remaining()));
    // An empty vector may have a null data pointer, so no read of zero bytes is requested.
    if (!data.empty()) s.ReadBuffer(data.data(), data.size());
    // The position is restored before the version is known, so the legacy reader below and a
    // caller who gets false both start at the same byte.
    s.SetPosition(start);
    probe.Data() = std::move(data);
  }
  int16_t oldId;
  const TSTMVersion v = probe.CheckStream(structure->GetStmIdf(oldId));
  // Major versions 0 and 1 go on to the legacy reader; 2 and above belong to the current format.
  if (v.VHi > 1) return false;
  // The legacy tree is read in the system code page; a mode a caller left
  // pending is used up here, so the next reading is Unicode again.
  (void)TakePendingTextMode();
  std::unique_ptr<TSObject> legacy;
  {
    // The reader exists just for this block and is gone before the conversion starts; the object
    // it returned is owned by legacy and freed when the function ends.
    TSReader reader(s, 0);
    legacy = reader.Get();
  }
  const auto* tree = dynamic_cast<const TADCDocumentTree*>(legacy.get());
  // A cast of null gives null, so an empty read and an object of another class both end here. Past
  // the version check a failure is an exception and not false, since false would tell the caller
  // that the stream is current.
  if (!tree) throw EStavixError::CreateRes(1631);
  ConvertDocumentTree(*tree, *structure);
  return true;
}

}  // namespace

String ConvertSelectorFilter(const TIVO_Selector& selector) {
  return ConvertSelectorCondition(selector.Filter, FieldTypesOf(selector.IV_Desc));
}

// The selectors of the target are replaced, and a selection without a selector list leaves it with
// none. A selection for all data types is expressed by one selector with an empty selection
// object.
void ConvertDatSelection(const TIVO_DatSelection& selection, TSClass_PreSelection& preSelection) {
  preSelection.SetPVString(2, selection.IV_Name);
  TSClass_Selectors* selectors = preSelection.Selectors();
  selectors->FreeAll();
  if (!selection.Selectors) return;
  const bool forAll = selection.IsForAllDatTypes();
  bool first = true;
  ForEachLegacyItem<TIVO_Selector>(selection.Selectors, [&](const TIVO_Selector& s) {
    if (forAll && !first) return;
    // The flag falls before the filter is tested, so the first selector counts even when it is
    // then skipped. With the filters "" and "X", a selection for all data types yields no
    // selector, while any other selection yields the one for "X".
    first = false;
    if (s.GetFilterString().empty()) return;
    TSClass_Selector* target = selectors->AddSelector();
    target->SetSelectionObject(forAll ? String() : s.IV_Desc);
    target->SetSelectorName(s.IV_Name);
    target->SetExpressionMacro(ConvertSelectorFilter(s));
  });
}

// Pre-selections are appended and existing ones stay, so converting twice into the same target
// doubles them; only the selectors inside each are replaced.
void ConvertDatSelections(const TIVO_Selections& selections, TSClass_PreSelections& preSelections) {
  ForEachLegacyItem<TIVO_DatSelection>(&selections, [&](const TIVO_DatSelection& s) {
    ConvertDatSelection(s, *preSelections.AddPreSelection());
  });
}

void ConvertProjectParams(const TPJO_PrjID& legacy, TSClass_ProjectParams& params) {
  // Resetting comes first, as it would otherwise undo the values set below.
  params.ClearProperties();
  params.SetPrjID(legacy.PrjId);
  params.SetPrjName(legacy.PrjName);
  params.SetPrjAlias(legacy.PrjAlias);
  params.SetPrjOptions(uint32_t(legacy.PrjOpt));
  params.SetPrjAuthor(legacy.PrjAutor);
  params.SetPrjCreateDate(legacy.PrjDate);
  params.SetPrjDatabaseName(legacy.DBIdent);
  // The extended project lines are dropped when the target has no list for them.
  if (TSClass_StringList* extended = params.EnhancedProjectParams()) extended->SetItems(legacy.ExtPrjInfo);
}

// Single queries are appended to those the query already has, so it should start without any.
// Result projects and objects are transferred for a group query only, the selections for both
// kinds.
void ConvertObjQuery(const TSQ_ObjQuery& legacy, TSClass_SQQuery& query) {
  query.SetQueryName(legacy.LocQueryName);
  // lqa_AllLocs .. lqa_ExtObj are the first six query types, in this order.
  if (legacy.ObjQueryArt <= 5) query.SetQueryType(TSQ_QueryType(legacy.ObjQueryArt));
  const bool group = legacy.ObjQueryType == kObjQueryTypeGroup;
  query.SetQueryExecuteType(group ? TSQ_QueryExecuteType::sqqet_group : TSQ_QueryExecuteType::sqqet_sqlselect);
  // Any subtype other than MES is treated as a query for locations.
  query.SetQueryResultType(legacy.ObjQuerySubType == kObjQuerySubTypeMES ? TSQ_QueryResultType::sqqrt_mes
                                                                         : TSQ_QueryResultType::sqqrt_loc);
  TSClass_SQQueries* queries = query.Queries();
  ForEachLegacyItem<TSQ_Abfrage>(legacy.TeilAbfragen, [&](const TSQ_Abfrage& a) {
    TSClass_SQSingleQuery* single = queries->UnionQueries()->AddQuery();
    single->SetName(a.QName);
    // The legacy query stores this flag once, the current form once per single query, so the same
    // value goes to each.
    single->SetPVBoolean(8, legacy.ShowValues);
    Ext_Str::StringList parts;
    // The text "$U-T1-T2" gives a user join of T1 and T2, with the tables starting at part 1.
    // "T1-T2" gives a default join and the tables start at part 0. An empty list of parts leaves
    // the query type as created.
    Ext_Str::SplitByChar(a.QType, u'-', parts, true, true);
    if (!parts.empty()) {
      size_t from = 0;
      if (parts[0] == u"$U") {
        single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserJoin);
        from = 1;
      } else {
        single->SetQueryType(TSQ_SingleQueryType::sqsqt_DefaultJoin);
      }
      for (size_t i = from; i < parts.size(); ++i) single->Tables()->AddTable(parts[i]);
    }
    // This has to follow the join handling, because the user SQL type replaces the join type set
    // there. The tables already added remain.
    if (a.UseAlternateSQL) {
      single->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
      single->SetUserSQLText(a.AlternateSQL);
    }
    // The nesting is kept: a condition "(A and B) or C" arrives as two branches, the first with
    // two entries and the second with one.
    ForEachLegacyItem<TSQ_OrClausel>(a.Where, [&](const TSQ_OrClausel& o) {
      TSClass_SQOr* branch = single->Where()->AddOr();
      ForEachLegacyItem<TSQ_AndClausel>(o.AndClausels, [&](const TSQ_AndClausel& c) {
        branch->AddAnd(c.TabField, c.Clausel, true);
      });
    });
    ForEachLegacyItem<TSQ_VisualField>(a.VisFields, [&](const TSQ_VisualField& v) {
      TSClass_SQVisual* visual = single->Visuals()->AddVisual(v.VisField, v.ExtText);
      // The stored number is an index into kSorts: 0 ascending, 1 descending, 2 unsorted. A larger
      // one would read past the table, so the visual then keeps its preset.
      if (v.SortOrder <= 2) {
        static constexpr TSQ_VisualSort kSorts[] = {TSQ_VisualSort::sqvs_AscSort, TSQ_VisualSort::sqvs_DescSort,
                                                    TSQ_VisualSort::sqvs_NoSort};
        visual->SetSortType(kSorts[v.SortOrder]);
      }
    });
  });
  // The number is cast directly, so 0 to 2 must keep their meaning in TSQ_SingleQueriesSort; a
  // larger value leaves the sort type as it was.
  if (legacy.TeilQuerySortO <= 2) queries->SetSortType(TSQ_SingleQueriesSort(legacy.TeilQuerySortO));
  if (group) {
    TSClass_ProjectList* projects = query.QueryResult()->GetProjects();
    std::unordered_set<String> known;  // project ids without the case of ASCII letters
    for (int i = 0; projects && i < projects->Count(); ++i) known.insert(UpperCaseAscii(projects->Project(i)->PrjID()));
    ForEachLegacyItem<TPJO_PrjID>(legacy.QueryPrjList, [&](const TPJO_PrjID& p) {
      // The set starts with the projects already in the result, and insert reports false for an id
      // it holds. After "AB1", a project "ab1" is therefore skipped and the first one stays.
      if (!projects || !known.insert(UpperCaseAscii(p.PrjId)).second) return;
      ConvertProjectParams(p, *projects->AddProject());
    });
    TSClass_SQResultObjects* objects = query.QueryResult()->GetObjects();
    ForEachLegacyItem<TSObject>(legacy.QueryObjList, [&](const TSObject& o) {
      // The object list mixes location and measuring point records; entries of other classes are
      // passed over.
      if (const auto* l = dynamic_cast<const TSQ_Location*>(&o))
        objects->AddLocationObject(l->FPrjID, l->FLocID, l->LocName);
      else if (const auto* m = dynamic_cast<const TSQ_InvID*>(&o))
        objects->AddMesPointObject(m->InvIDAsString(), m->MesName);
    });
  }
  if (legacy.Selections && query.QuerySelections()) ConvertDatSelections(*legacy.Selections, *query.QuerySelections());
}

void ConvertAttributeRecord(const TSVO_Liste& legacy, TSClass_Record& record) {
  // The record is emptied first because the entries are placed by their own index, and an index
  // missing in the legacy list would otherwise keep its former value.
  record.Clear();
  ForEachLegacyItem<TSVO_ListEntry>(legacy.Data, [&](const TSVO_ListEntry& e) { record.AddValue(e.Idx, e.HDat); });
}

void ConvertTableData(const TSVO_ListData& legacy, TSClass_TableData& data) {
  data.ClearRecords();
  ForEachLegacyItem<TSVO_Liste>(legacy.TabData, [&](const TSVO_Liste& row) {
    ConvertAttributeRecord(row, *data.AppendRecord());
  });
}

// The order matters: type definitions first, then the tables, which look up their structure in
// them, and the preparation last, when all the data is in place.
void ConvertStavixObject(const TSVO_LOCOBJ& legacy, TSClass_StavixObject& object, bool prepare) {
  TSClass_StavixObjectParams* params = object.Params();
  params->SetProjectID(legacy.PrjIDCreate);
  // The step through int32_t keeps the 32-bit pattern of a negative id: -1 becomes 4294967295.
  params->SetLocationID(uint32_t(int32_t(legacy.LOCID)));
  params->SetINVID(legacy.LoadedINVID);
  params->SetObjectTypeUnits(legacy.ImperialUnits ? TStavixObjectTypeUnits::tsotu_imperial
                                                  : TStavixObjectTypeUnits::tsotu_metric);
  TSClass_ObjectTypeDefinitions* definitions = object.ObjectTypeDefinitions();
  // Without stored type definitions the object keeps those it has, and the tables below are
  // matched against them.
  if (legacy.SVLTP) {
    ConvertObjectTypeDefinitions(*legacy.SVLTP, *definitions);
    definitions->AddRuntimeObjectTypeVars();
    definitions->CheckObjectTypeStructures();
  }
  TSClass_Tables* tables = object.DataTables();
  tables->FreeAll();
  ForEachLegacyItem<TSVO_ListData>(legacy.AllTables, [&](const TSVO_ListData& list) {
    TSClass_TableStructure* structure = definitions->TableStructureByDescriptor(list.Descriptor);
    // A table whose descriptor has no structure is dropped with its rows.
    if (!structure) return;
    auto* table = static_cast<TSClass_Table*>(tables->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    ConvertTableData(list, *table->TableData());
    table->TableStructure()->AssignClass(structure);
    // Set after AssignClass, so the assignment cannot overwrite the flag.
    table->TableStructure()->ObjectTypeStructureChecked = true;
  });
  if (prepare) object.RUNTIME_Prepare();
}

void ConvertDocumentTree(const TADCDocumentTree& legacy, TSClass_DocumentStructure& structure) {
  TLegacyTreeIndex<TADCTreeEntry> tree(legacy.TreeEntries);
  const TADCTreeEntry* root = tree.ByID(1);
  // Entry 1 is the root by convention of the stored list. Without it, or without a root node in
  // the target, the structure is left unchanged.
  if (!root || !structure.RootNode()) return;
  // The old children go first, since filling only appends.
  if (structure.RootNode()->ChildNodes()) structure.RootNode()->ChildNodes()->FreeAll();
  tree.Visit(*root);
  FillDocumentNode(tree, *root, *structure.RootNode(), 0);
}

// Repeated or simultaneous calls register once, and a call that arrives during the registration
// waits for its end.
void AddLegacyDataConverters() {
  static std::once_flag once;
  std::call_once(once, [] {
    LegacyConversionHooks().ConvertObjectQuery = [](TSObject& legacy, TS_Stavix& target) {
      const auto* q = dynamic_cast<const TSQ_ObjQuery*>(&legacy);
      auto* query = dynamic_cast<TSClass_SQQuery*>(&target);
      if (!q || !query) throw EStavixError::CreateRes(1631);
      ConvertObjQuery(*q, *query);
    };
    LegacyConversionHooks().ConvertLocationObject = [](TSObject& legacy, TS_Stavix& target) {
      const auto* o = dynamic_cast<const TSVO_LOCOBJ*>(&legacy);
      auto* object = dynamic_cast<TSClass_StavixObject*>(&target);
      if (!o || !object) throw EStavixError::CreateRes(1631);
      // The object is left unprepared here, unlike the frame object below, which is converted with
      // true.
      ConvertStavixObject(*o, *object, false);
    };
    LegacyConversionHooks().ConvertDocumentTree = ConvertDocumentTreeStream;
    // what the graphic conversion takes from the data conversion
    TLegDataConversionHooks& graphic = LegDataConversionHooks();
    graphic.ConvertProjectParams = [](const TPJO_PrjID& project, TS_Stavix& target) {
      if (auto* params = dynamic_cast<TSClass_ProjectParams*>(&target)) ConvertProjectParams(project, *params);
    };
    graphic.ConvertDatSelection = [](const TSObject& legacy, TS_Stavix& target) {
      const auto* selection = dynamic_cast<const TIVO_DatSelection*>(&legacy);
      auto* preSelection = dynamic_cast<TSClass_PreSelection*>(&target);
      if (selection && preSelection) ConvertDatSelection(*selection, *preSelection);
    };
    // a line's or polyline's attribute record, when the element has attributes
    graphic.ConvertAttributeRecord = [](const TSObject& legacy, TS_Stavix& target) {
      const auto* list = dynamic_cast<const TSVO_Liste*>(&legacy);
      auto* element = dynamic_cast<TSClass_GraphicElementar*>(&target);
      TSClass_GraphicElementAttributes* attributes = element ? element->GetAttributes() : nullptr;
      // An element without attributes or without a record ignores the legacy list.
      if (!list || !attributes || !attributes->AttributeRecord()) return;
      ConvertAttributeRecord(*list, *attributes->AttributeRecord());
      // The type is taken from the element itself and not from the legacy list.
      attributes->AttributeType = element->ATTRIBUTES_GetType();
    };
    // a data frame's legacy location object becomes its only loaded object
    graphic.ConvertFrameObject = [](const TSObject& legacy, TS_Stavix& target) {
      const auto* location = dynamic_cast<const TSVO_LOCOBJ*>(&legacy);
      auto* frame = dynamic_cast<TSClass_GraphicGroup*>(&target);
      TSClass_LoadedStavixObjects* loaded = frame ? frame->LoadedSVs() : nullptr;
      if (!location || !loaded) return;
      loaded->FreeAll();
      // The new object is filled while still owned here and handed over when complete. The frame's
      // former objects are already freed by then, so an exception during the conversion leaves the
      // frame without any.
      auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      ConvertStavixObject(*location, *object, true);
      loaded->AddLoadedStavixObject(std::move(object), false);
    };
  });
}

}  // namespace stavix
