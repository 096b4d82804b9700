// The report element's answers to the layout editor: the choice lists of the
// report definition's properties, the macro parameter trees offered for
// them, the parameters of the data source's final table, and the display
// names of measured parameters. They only read the element, its report and
// its frame object.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQQueries.h"
#include "queries/SQTableLookup.h"
#include "queries/TS_Selector.h"
#include "reports/TS_DrawReport.h"
#include "reports/TS_ListComparison.h"
#include "reports/TS_PlausiCalculator.h"
#include "reports/TS_Report.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_ReportDataSource.h"
#include "reports/TS_ReportLabor.h"
#include "reports/TS_ReportStat.h"

namespace stavix {

namespace {

// The editor images of the list entries.
constexpr int32_t kImageTable = 23;
constexpr int32_t kImagePiezo = 142;
constexpr int32_t kImageDataTypes = 122;
constexpr int32_t kImageQuery = 125;
constexpr int32_t kImageParameter = 110;
// The property of a data source that names the query of its object ids.
constexpr uint8_t kObjectIDQueryProp = 12;

// The property owner is of the class registered under the id (or derives from it).
bool OwnerIs(const TS_Stavix* owner, uint16_t classId) {
  // An id without a registered class and a null owner both answer false, so a branch that tests by
  // id is passed over and the later tests still run.
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return owner && cls && owner->InheritsFrom(*cls);
}

// Turns an option's number into its bit, so option 3 becomes 8 and several options can be joined
// with | and tested with &. The raw option names must not be joined directly, because they are bit
// positions and not masks.
TLTO_BuildFieldListOptions Opt(int option) { return TLTO_BuildFieldListOptions(1u << option); }

// The structures of the object's type with the structure type, in the order
// of the definitions.
std::vector<const TSClass_TableStructure*> StructuresOfType(const TSClass_StavixObject& object, int tableType) {
  // Stays empty when the object has no definitions or its type is not found; callers use the empty
  // result as "the object type has no such table".
  std::vector<const TSClass_TableStructure*> result;
  const TSClass_ObjectTypeDefinitions* defs = object.ObjectTypeDefinitions();
  // The type is looked up through the definitions, so a type that is found also proves that defs
  // is not null for the calls below.
  const TSClass_ObjectType* type = defs ? defs->FindObjectType(object.ObjectDescriptor(), false) : nullptr;
  if (!type) return result;
  TSClass_TableStructures* all = defs->TableStructures();
  for (int i = 0; all && i < all->Count(); ++i) {
    // Both tests are needed: the definitions hold the structures of more than one object type, so
    // the table type alone would also bring in tables this object's type does not name.
    const TSClass_TableStructure* s = all->Structure(i);
    if (s->Description()->Tab_Type() == tableType && type->HasTableName(s->Description()->Tab_Desc()))
      result.push_back(s);
  }
  return result;
}

// The image is an offset from the base image by table type, so type 18 is shown with image 23 + 18
// = 41.
void AddTablesOfType(const TSClass_StavixObject& object, int tableType, std::vector<String>& list) {
  for (const TSClass_TableStructure* s : StructuresOfType(object, tableType))
    TS_Stavix::TabList_AddListItem(list, s->Description()->DisplayNameDesc(), kImageTable + tableType);
}

// The complex data types of the measurement description.
void AddComplexDataTypes(const TSClass_MeasurementDescription* description, std::vector<String>& list) {
  // Without a description nothing is added, which lets callers pass on a null description
  // unchecked.
  if (!description) return;
  std::vector<std::pair<String, TSClass_MeasurementDataType*>> types;
  // an empty inventory type stands for all of them
  description->GUI_BuildDataTypesList({String()}, types, {TDataTypeListOption::datatlopt_ComplexDataTypes});
  for (const auto& [caption, type] : types) TS_Stavix::TabList_AddListItem(list, caption, kImageDataTypes);
}

}  // namespace

// ----------------------------------------------------------------------------- choice lists

namespace {

// The tables of the frame object a report can read, in the editor's order.
void AddFrameObjectTables(const TSClass_StavixObject& object, bool basic, std::vector<String>& list) {
  // The order of the calls is the order of the entries in the list, so moving a line here moves
  // its entries for the user.
  AddTablesOfType(object, 18, list);
  object.LAYERS_AddTableNamesLV(list, false);
  for (int type : {1, 9, 8, 3, 4, 5, 6, 7, 15}) AddTablesOfType(object, type, list);
  // The nine numbered entries depend on the object type having at least one table of type 6. Each
  // shows its number plain and then padded to four digits in the descriptor, so n = 3 ends in "3
  // [ABRT0003]".
  if (!StructuresOfType(object, 6).empty())
    for (int n = 1; n <= 9; ++n)
      TS_Stavix::TabList_AddListItem(list,
                                     GetMessage(3248) + u" " + IntToStr(int64_t(n)) + u" [ABRT" +
                                         Ext_Str::IntToStrZeroPad(n, 4) + u"]",
                                     kImagePiezo);
  for (int type : {16, 10}) AddTablesOfType(object, type, list);
  object.DATASEQ_AddTableNamesLV(list);
  // The summary table is offered to basic reports only; the calculated reports call this with
  // basic = false.
  if (basic) TS_Stavix::TabList_AddListItem(list, GetMessage(4363) + u" [%DSSUMTAB]", kImageTable + 11);
  AddTablesOfType(object, 22, list);
  object.HNM_AddTableNamesLV(list);
  for (int type : {12, 13, 14}) AddTablesOfType(object, type, list);
  object.DYNMESDATA_AddTableNames(list);
}

// The inventory reports of the samples, filters and the location itself
// that the database's inventory types know, then the report over all.
void AddInventoryReports(const TSClass_StavixObject* object, const TSClass_MeasurementDescription* description,
                         std::vector<String>& list) {
  // Without a description the closing entry for all inventory is left out as well, not just the
  // entries that depend on the object.
  if (!description) return;
  struct TInventoryReport {
    const char16_t* Descriptor;
    int TableType;
  };
  if (object) {
    for (const TInventoryReport& r : {TInventoryReport{u"->SMPREP", 9}, TInventoryReport{u"->FILREP", 8},
                                      TInventoryReport{u"->LOCREP", 1}}) {
      // An entry needs three things in a row: a structure for the table type, an inventory type
      // named by that structure, and that type being known to the description. If one is lacking,
      // the kind is skipped and the loop goes on with the next.
      const TSClass_TableStructure* s = object->TABLES_FindStructure(r.TableType);
      const String invType = s ? s->Description()->Tab_InvestigationType() : String();
      const TSClass_MeasurementInvType* known =
          invType.empty() || !description->GetInvTypes() ? nullptr : description->GetInvTypes()->FindInvType(invType);
      if (!known) continue;
      TS_Stavix::TabList_AddListItem(list, u"-}  " + known->DisplayNameUILocalized() + u" [" + r.Descriptor + u"]",
                                     kImageDataTypes);
      // Follows directly on the entry of the same descriptor, so that the finer choices stand
      // below the one they refine.
      object->UGL_AddDescriptionTypesListToSamples(list, r.Descriptor);
    }
  }
  // Stands outside the object test, so it is offered even when no frame object is loaded or none
  // of the three inventory types was known.
  TS_Stavix::TabList_AddListItem(list, u"-}  " + GetMessage(1038) + u" [->INVREP]", kImageDataTypes);
}

}  // namespace

// Chooses the entries by the class of the property's owner and, for some owners, by the property's
// number. Entries are appended to the list and it is not cleared first. An owner that matches no
// branch adds nothing.
void TSClass_DrawReport::TabList_AddListItems(TS_Stavix* PropStavix, uint8_t PropID, std::vector<String>& List) const {
  const TSClass_Report* report = GetReport();
  if (!PropStavix || !report) return;
  TSClass_StavixObject* object = GetLoadedFrameObject();
  // The description is asked for only when there is a database. Otherwise it stays null and the
  // helpers below leave out their share of the list.
  const TSClass_MeasurementDescription* description = INFO_GetDatabase() ? INFO_GetINV() : nullptr;
  const auto frameQueries = [&] {
    std::vector<TSQDataSourceEntry> sources;
    INFO_AddFrameQueryDataSources(sources);
    for (const TSQDataSourceEntry& source : sources) TabList_AddListItem(List, source.Text, kImageQuery);
  };
  const auto objectManagerQuery = [&] {
    TabList_AddListItem(List, GetMessage(5884) + u" [->UTQREP]", kImageQuery);
    frameQueries();
  };
  // a calculated report's data source
  const auto calculatedSource = [&] {
    TabList_AddListItem(List, u"(" + GetMessage(3343) + u")", -1);
    AddInventoryReports(object, description, List);
    // The frame object's tables are offered only to statistics here; other calculated reports
    // choose between inventory reports and queries.
    if (report->IsReportStatistic() && object) AddFrameObjectTables(*object, false, List);
    objectManagerQuery();
  };
  // the complex data types of the database, after "not chosen"
  const auto dataTypeChoice = [&] {
    // Returns before the "not chosen" entry, so without a description the list stays empty. The
    // statistics branch further down differs: it adds that entry in either case.
    if (!description) return;
    TabList_AddListItem(List, u"(" + GetMessage(3343) + u")", -1);
    AddComplexDataTypes(description, List);
  };

  if (PropStavix->Is<TSClass_ReportDataSource>()) {
    // The object id property takes a query and nothing else, so it is tested before the kind of
    // report is looked at.
    if (PropID == kObjectIDQueryProp) {
      frameQueries();
    } else if (report->IsBasic()) {
      // A basic report starts with message 1038, the same text that names the report over all
      // inventory, where a calculated report starts with "not chosen".
      TabList_AddListItem(List, u"(" + GetMessage(1038) + u")", -1);
      if (object) AddFrameObjectTables(*object, true, List);
      AddInventoryReports(object, description, List);
      objectManagerQuery();
    } else {
      calculatedSource();
    }
  } else if (OwnerIs(PropStavix, reportclass::kReportStat)) {
    TabList_AddListItem(List, u"(" + GetMessage(3343) + u")", -1);
    AddComplexDataTypes(description, List);
  } else if (PropStavix->Is<TSClass_Selector>()) {
    TabList_AddListItem(List, u"(" + GetMessage(3325) + u")", kImageDataTypes);
    AddComplexDataTypes(description, List);
    // Layer tables are added behind the data types, and only for reports that allow layer
    // selections and have a frame object to take the names from. ElementLayerTables may return
    // null, which leaves them out.
    if (report->CanUseLayerSelections() && object) {
      if (List.empty()) TabList_AddListItem(List, u"(" + GetMessage(3343) + u")", -1);
      std::vector<String> names;
      if (IElementLayerTables* layers = ElementLayerTables()) layers->LayerTableNames(*object, names);
      for (const String& name : names) TabList_AddListItem(List, name, -1);
    }
  } else if (OwnerIs(PropStavix, 353) || OwnerIs(PropStavix, 730)) {
    dataTypeChoice();
  } else if (OwnerIs(PropStavix, 450)) {
    // Property 1 is the source and property 2 the data type; other properties of this owner get no
    // entries.
    if (PropID == 1) calculatedSource();
    if (PropID == 2) dataTypeChoice();
  } else if (OwnerIs(PropStavix, 524)) {
    PORTAL_AddLayoutQVCNames(*PropStavix, List);
  }
}

// ----------------------------------------------------------------------------- parameter trees

namespace {

// The parameters of the frame object's inventory items of the kind (9
// samples, 8 filters, 1 the location): the tables of the object type with
// the options, and with measured values the data types of the inventory
// type from the database's measurement description.
void InventoryParameters(const TSClass_DrawReport& element, TSClass_StavixTree& tree, int invKind,
                         TLTO_BuildFieldListOptions options, bool measured) {
  const TSClass_StavixObject* object = element.GetLoadedFrameObject();
  // Needs both the frame object, for its type definitions, and a database, for the inventory. If
  // either is missing the tree is left as it was.
  if (!object || !element.INFO_GetDatabase()) return;
  const TSClass_ObjectTypeDefinitions* defs = object->ObjectTypeDefinitions();
  if (!defs) return;
  // Does two jobs: it adds the tables to the tree and returns the inventory type the measured
  // parameters are looked up by. It must therefore run even when the caller mainly wants measured
  // values.
  const String invType = defs->BuildInvTypeParameters(tree, object->ObjectDescriptor(), invKind, options);
  if (!measured || invType.empty()) return;
  // Of the caller's options only the header bit is passed on to the measured part; the table
  // options have done their work in the call above.
  if (const TSClass_MeasurementDescription* description = element.INFO_GetINV())
    description->GUI_COMPLEX_BuildParameters(tree, nullptr, invType, String(),
                                             Opt(lbtvo_AppendDatTypeDesc) |
                                                 (options & Opt(lbtvo_AddMesswerteHeader)));
}

}  // namespace

// Resolves the report's source to one table and adds that table's parameters to the tree.
// AddStammOverMes also adds the object type's head tables, and AppendStammTabDesc makes those
// carry their table descriptor. TableOptions reaches only the single-table case.
void TSClass_DrawReport::AddFinalDescParameters(TSClass_StavixTree& Tree, TLTO_BuildFieldListOptions TableOptions,
                                                bool AddStammOverMes, bool AppendStammTabDesc) const {
  const TSClass_Report* report = GetReport();
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  const TSClass_ObjectTypeDefinitions* defs = object ? object->ObjectTypeDefinitions() : nullptr;
  if (!report || !defs) return;
  const String objectType = object->ObjectDescriptor();
  TLTO_BuildFieldListOptions build = Opt(lbtvo_addallheadtables) | Opt(lbtvo_addsummaryheadtable);
  if (AppendStammTabDesc) build |= Opt(lbtvo_AppendTabDesc);
  const auto objectTypeParameters = [&] {
    defs->BuildObjectTypeParameters(Tree, nullptr, objectType, {}, -1, -1, build, String());
  };
  // Stays -1 for the summary report and for a source without a structure, which lets the last line
  // still add the head tables to them.
  int tableType = -1;
  if (report->IsDataSequenceSummaryReport()) {
    // the fields of the object's data-sequence summary table
    StavixPtr<TSClass_Table> summary = object->DATASEQ_CreateSummaryTable(false);
    // The node is added before the table is checked, so the summary table shows up in the tree
    // even when it has no fields to list.
    TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, GetMessage(4363), nullptr, kImageTable + 11,
                                                             u"%DSSUMTAB");
    if (summary && summary->FieldDefs())
      summary->FieldDefs()->AddFieldNamesToTree(Tree, node, Opt(lbtvo_FieldNames), String());
  } else {
    // The descriptor is resolved first, because the source may refer to something that leads on to
    // the actual table. An empty result gives no structure instead of a lookup by an empty name.
    const String finalDesc = GetFinalLogDataSourceDesc(report->DataSourceDesc());
    const TSClass_TableStructure* structure =
        finalDesc.empty() ? nullptr : defs->TableStructureByDescriptorExt(finalDesc, objectType);
    // The order decides: the two report kinds fix the type themselves, and the structure counts
    // only after them. A dynamic measurement report is therefore 37 whatever structure was found.
    tableType = report->IsDataSequenceReport()         ? 11
                : report->IsDynamicMeasurementReport() ? 37
                : structure                            ? int(structure->Description()->Tab_Type())
                                                       : -1;
    switch (tableType) {
      case 1:
        // The source is the object's own head table here, so the head tables are added in any case
        // and TableOptions is not used.
        objectTypeParameters();
        break;
      case 37:
        object->DYNMESDATA_BuildParameters(Tree, nullptr, Opt(lbtvo_FieldNames), report->DataSourceDesc());
        break;
      case 11:
        object->TABLES_AddFieldNames(11, Tree, nullptr, Opt(lbtvo_FieldNames), String());
        break;
      case -1:
        break;
      default: {
        // Only a structure's own type number can lead here, because 11, 37 and -1 have cases of
        // their own. That is why the structure is used below without a null test; a new fixed
        // number above would need its own case.
        TLTO_BuildFieldListOptions single = Opt(lbtvo_addsingletable) | TableOptions;
        // numeric tables offer their numbers only
        if (tableType == 11 || tableType == 10) single |= Opt(lbtvo_NumberFieldsOnly);
        defs->BuildObjectTypeParameters(Tree, nullptr, objectType, structure->Description()->Tab_Desc(), -1, -1, single,
                                        String());
        // the version tables of layers and of pumping tests
        const int version = tableType == 19 ? 18 : tableType == 23 ? 22 : -1;
        // A source of type 19 also offers the tables of type 18, and one of type 23 those of type
        // 22. Their parameters carry the table descriptor, which tells them apart from those of
        // the source table.
        if (version >= 0)
          for (const TSClass_TableStructure* s : StructuresOfType(*object, version))
            defs->BuildObjectTypeParameters(Tree, nullptr, objectType, s->Description()->Tab_Desc(), -1, -1,
                                            Opt(lbtvo_addsingletable) | Opt(lbtvo_AppendTabDesc), String());
        break;
      }
    }
  }
  // Type 1 has already added the head tables in its own case; without the test they would appear
  // in the tree twice.
  if (AddStammOverMes && tableType != 1) objectTypeParameters();
}

namespace {

// The parameters of the report's own columns and texts.
void ReportParameters(const TSClass_DrawReport& element, const TSClass_Report& report, TSClass_StavixTree& tree,
                      TLTO_BuildFieldListOptions tableOptions, bool addStammOverMes, bool appendStammTabDesc,
                      bool laborLineText) {
  // A query report takes its parameters from the query's template alone, so it is settled before
  // the kind of report is asked for.
  if (report.IsReportQuery()) {
    element.AddQueryTemplateStructures(report.DataSourceDesc(), tree, 0);
    return;
  }
  const int invKind = element.GetDataSourceInvType();
  const TLTO_BuildFieldListOptions inventory = Opt(lbtvo_AddInvTables) | tableOptions;
  if (report.IsListComparison()) {
    // Inventory tables without measured values; the comparison adds its own parameters behind
    // them.
    InventoryParameters(element, tree, invKind, inventory, false);
    if (TS_Stavix* lc = report.ListComparison())
      if (const auto* list = lc->As<TSClass_ListComparison>()) list->BuildListComparisonParameters(tree);
  } else if (report.IsReportStatistic()) {
    if (element.IsMergeAllMFrameObjectsStatistic()) {
      // merged over the frame: no table of one object
    } else if (report.ReportDataSource() && report.ReportDataSource()->HasMessReportDesc()) {
      // A statistic over an inventory report has no single final table, so its parameters come
      // from the inventory item's tables. The statistic's own parameters follow below for all
      // three cases.
      InventoryParameters(element, tree, invKind, inventory, false);
    } else {
      element.AddFinalDescParameters(tree, tableOptions, addStammOverMes, appendStammTabDesc);
    }
    if (TS_Stavix* s = report.ReportStat())
      if (const auto* stat = s->As<TSClass_ReportStat>()) stat->BuildReportStatParameters(tree);
  } else if (report.IsLaborReport()) {
    // the text lines of the row definition get none of these
    if (!laborLineText) {
      // Passes measured = true, so the data types of the inventory type are added along with its
      // tables.
      InventoryParameters(element, tree, invKind, inventory, true);
      if (TS_Stavix* l = report.ReportLabor())
        if (const auto* labor = l->As<TSClass_ReportLabor>()) labor->AddLaborParameters(tree);
      // the comparison lists the report resolves its list values from
      if (const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription())
        if (const TSClass_MeasurementDataTypes* types = system->GetDataTypes()) types->COMPLISTS_BuildParameters(tree);
    }
  } else if (report.IsPlausiReport()) {
    InventoryParameters(element, tree, invKind, inventory, false);
    if (TS_Stavix* p = report.PlausiCalculator())
      if (const auto* calculator = p->As<TSClass_PlausiCalculator>()) calculator->BuildPlausiCalculatorParameters(tree);
  } else if (report.IsBasicMessReport()) {
    // The header option works twice: on the tables, and on the measured values, to which
    // InventoryParameters passes it on.
    InventoryParameters(element, tree, invKind, inventory | Opt(lbtvo_AddMesswerteHeader), true);
  } else {
    element.AddFinalDescParameters(tree, tableOptions, addStammOverMes, appendStammTabDesc);
  }
}

}  // namespace

// Tests the property owner's class from top to bottom and lets the first match fill the tree. A
// class id also matches derived classes, so a derived class needs its branch before that of its
// base. The return value is true on each path; an empty tree is the sign that there is nothing to
// offer.
bool TSClass_DrawReport::BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                            TSClass_StavixTree& tree) const {
  // Set before the early return, so the caller has a hint text even when no parameters can be
  // built.
  infoHint = GetMessage(2715);
  const TSClass_Report* report = GetReport();
  if (!propStavix || !report) return true;
  const TSClass_StavixObject* object = GetLoadedFrameObject();
  const TSClass_ReportDataSource* source = report->ReportDataSource();
  const bool query = report->IsReportQuery();
  const bool mess = source && source->HasMessReportDesc();
  const int invKind = GetDataSourceInvType();
  // The plain form of the report's parameters: no table options, no head tables added and not a
  // laboratory text line. Several branches below share it.
  const auto reportParameters = [&] { ReportParameters(*this, *report, tree, 0, false, false, false); };
  // the measurement data-type tables of a query template, their fields
  // named by data type and parameter
  const TLTO_BuildFieldListOptions dataTypeTables = Opt(lbtvo_DatTypeTabsOnly) | Opt(lbtvo_AppendDatTypeDesc);
  const auto templateStructures = [&](TLTO_BuildFieldListOptions options) {
    // the frame query the data source names ("-> " and its name)
    AddQueryTemplateStructures(report->DataSourceDesc(), tree, options);
  };

  if (OwnerIs(propStavix, 726)) {
    // the grain main settings
    BuildGrainParameterTree(tree);
  } else if (const auto* selector = propStavix->As<TSClass_Selector>()) {
    // A query wins over the inventory report, and without a database an inventory report falls
    // through to the final table's parameters.
    if (query) {
      templateStructures(0);
    } else if (mess && INFO_GetDatabase()) {
      selector->BuildParameters(tree, nullptr, INFO_GetINV());
    } else {
      AddFinalDescParameters(tree, 0, false, false);
    }
    // Added on top of the parameters above: when the selector selects by an object and not by data
    // type, the fields of that object's table can be used too.
    if (!selector->IsDataTypeSelection() && object && !selector->SelectionObject().empty())
      object->TABLES_AddFieldNames(selector->SelectionObject(), tree, nullptr, Opt(lbtvo_FieldNames), String());
  } else if (OwnerIs(propStavix, 338)) {
    // the table selection
    if (query)
      templateStructures(0);
    else if (mess)
      InventoryParameters(*this, tree, invKind, Opt(lbtvo_AddInvTables) | Opt(lbtvo_AddMesswerteHeader), true);
    else
      AddFinalDescParameters(tree, 0, false, true);
  } else if (OwnerIs(propStavix, 165)) {
    // the texts of the report: every parameter and the row number
    const bool laborLineText = propStavix->ParentStavix && propStavix->ParentStavix->Is<TSClass_ReportLaborLineText>();
    // The two options and both flags make this the widest offer of the report's parameters. For a
    // laboratory line text the flag takes the laboratory parameters out again, leaving the
    // calculated entry below.
    ReportParameters(*this, *report, tree, Opt(lbtvo_AddHeadTablesForPRBAndFil) | Opt(lbtvo_AddTableLocvars), true,
                     true, laborLineText);
    // The group node is kept because the row number is hung below it; with a null parent the entry
    // would stand at the top level.
    TSClass_StavixTreeNode* calculated = tree.AddNameDescriptorNode(nullptr, 3308, nullptr, 46, u"CALCPARS");
    tree.AddNameDescriptorNode(calculated, 4662, nullptr, kImageParameter, u"%ROWNUMBER");
  } else if (OwnerIs(propStavix, 497) || OwnerIs(propStavix, 998)) {
    reportParameters();
    PORTAL_AddPortalInformation(tree, 1);
  } else if (const auto* getReport = propStavix->As<TSClass_SLGetPortalReport>()) {
    // the first property names the layout list, the others a report of it
    reportParameters();
    if (propId == 1)
      PORTAL_AddPortalInformation(tree, 2);
    else
      getReport->AddReportNames(tree);
  } else if (OwnerIs(propStavix, 610) || OwnerIs(propStavix, 494) || OwnerIs(propStavix, 522)) {
    // the location variables of the object type, and the report's parameters
    if (object && object->ObjectTypeDefinitions())
      object->ObjectTypeDefinitions()->BuildObjectTypeParameters(tree, nullptr, object->ObjectDescriptor(), {}, 1, 3,
                                                                 Opt(lbtvo_locvars), String());
    reportParameters();
  } else if (OwnerIs(propStavix, 496)) {
    PORTAL_AddLayoutQueryNames(*propStavix, tree);
  } else if (const auto* design = propStavix->As<TSClass_SReportCellDesign>()) {
    // a result condition tests the cell's own text, the others the record
    if (design->CellConditionType() == tcd_resultcondition)
      design->BuildCellTextParameters(tree);
    else
      reportParameters();
  } else if (const auto* link = propStavix->As<TSClass_SLConditionLink>()) {
    // The reverse of the test for the cell design above: here only a record condition reads the
    // report's parameters, and every other type tests the cell's text.
    if (link->ConditionLinkType() == tcl_recordcondition)
      reportParameters();
    else
      link->BuildCellTextParameters(tree);
  } else if (OwnerIs(propStavix, 584) || OwnerIs(propStavix, 498) || OwnerIs(propStavix, 862)) {
    reportParameters();
  } else if (OwnerIs(propStavix, 354)) {
    // a list-comparison parameter: numeric fields of the data type
    if (query) {
      // Both data-type options are joined with the number filter, so text fields of the template
      // are not offered for a numeric comparison.
      templateStructures(dataTypeTables | Opt(lbtvo_NumberFieldsOnly));
    } else if (const TSClass_MeasurementDescription* description = INFO_GetINV()) {
      TS_Stavix* lc = report->ListComparison();
      const TSClass_ListComparison* list = lc ? lc->As<TSClass_ListComparison>() : nullptr;
      // The data type comes from the comparison's base. Without a comparison, a base or a known
      // type the tree stays empty.
      if (const TSClass_MeasurementDataType* type =
              list && list->Base() ? description->FindDataType(list->Base()->DataType()) : nullptr)
        type->BuildParameters(tree, nullptr, String(), Opt(lbtvo_NumberFieldsOnly));
    }
  } else if (OwnerIs(propStavix, 359)) {
    // a statistics parameter
    if (source && source->IsReportBaseAndQueryStatistic()) {
      // When the statistic joins a base with a query, its fields come from ordinary tables, so the
      // data-type options used in the next branch are left out.
      if (query)
        templateStructures(Opt(lbtvo_NumberFieldsOnly));
      else
        AddFinalDescParameters(tree, 0, false, false);
    } else if (query) {
      templateStructures(dataTypeTables | Opt(lbtvo_NumberFieldsOnly));
    } else {
      // Options 0 leave out the inventory tables' flag and the header, but measured = true still
      // brings in the data types.
      InventoryParameters(*this, tree, invKind, 0, true);
    }
  } else if (OwnerIs(propStavix, 505)) {
    // a laboratory parameter line
    if (query)
      templateStructures(dataTypeTables);
    else
      InventoryParameters(*this, tree, invKind, Opt(lbtvo_AddMesswerteHeader), true);
  } else if (OwnerIs(propStavix, 431)) {
    // the annual statistics
    InventoryParameters(*this, tree, invKind, 0, true);
  } else if (OwnerIs(propStavix, 662)) {
    // a plausibility rule
    AddFinalDescParameters(tree, 0, true, true);
    // A rule may compare head data with measured values, so the inventory's parameters are added
    // to those of the final table and do not replace them.
    InventoryParameters(*this, tree, invKind, Opt(lbtvo_AddInvTables) | Opt(lbtvo_AddMesswerteHeader), true);
  }
  return true;
}

String TSClass_DrawReport::GetParameterTVName(const String& ParamName) const { return GetMESParameterTVName(ParamName); }

}  // namespace stavix
