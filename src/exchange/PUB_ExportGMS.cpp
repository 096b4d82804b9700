/*
 * Connects a choice of layer query, calculation and ground-description table with the
 * multi-classification export of the object query. The three list methods fill the choices and
 * depend on each other: LayerQuery has to be set before InitSLQ2 or InitSchichtenVerzeichnis can
 * offer anything for it. Execute resolves the chosen texts again through the layer query manager
 * and passes everything to DoSLQExportMultiClassification, which does the export. No loaded query
 * or object is kept between the calls; only the chosen texts and options are.
 */
#include "exchange/PUB_ExportGMS.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportGMS, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportGMS::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  LayerQuery.clear();
  SVQuery.clear();
  UseGMS = false;
  FileName.clear();
  SchichtenVerzeichnis.clear();
}

String TSClass_PublicationMethodExportGMS::GetUserClassName() const { return GetMessage(8381); }

// Reads the number between the first opening bracket and the next closing one: "Sand [ 12 ]" gives
// 12. Missing brackets, text that is no number and values outside 32 bits, such as [3000000000],
// give -1. A negative number is returned as it stands, and Execute refuses it together with -1.
int32_t TSClass_PublicationMethodExportGMS::BracketID(const String& text) {
  const size_t open = text.find(u'[');
  const size_t close = open == String::npos ? String::npos : text.find(u']', open + 1);
  if (close == String::npos) return -1;
  int64_t id = 0;
  if (!TryStrToInt64(Ext_Str::Trim(text.substr(open + 1, close - open - 1)), id) || id < INT32_MIN ||
      id > INT32_MAX)
    return -1;
  return int32_t(id);
}

void TSClass_PublicationMethodExportGMS::GetLayerQueriesList(std::vector<String>& list) {
  list.clear();
  if (TSVQ_LayerQueries* manager = LayerQueries()) manager->GetLayerQueriesList(list);
}

void TSClass_PublicationMethodExportGMS::InitSLQ2(std::vector<String>& list) {
  // Cleared before the manager is asked, so without a manager the caller gets an empty list
  // instead of the old entries.
  list.clear();
  if (TSVQ_LayerQueries* manager = LayerQueries())
    manager->GetOperations(LayerQuery, TSVQ_Operation::slqo_calculation, list,
                           TSVQ_CalculationBasis::qlcb_MultiClassifications);
}

void TSClass_PublicationMethodExportGMS::InitSchichtenVerzeichnis(std::vector<String>& list, bool& allTables) {
  list.clear();
  allTables = false;
  TSClass_SQQuery* query = ExecutedObjectQuery();
  // The tables are found by looking at real objects, so without an executed query that has some,
  // the list stays empty.
  if (!query || !query->IsExecuted() || query->ObjectCount() == 0 || LayerQuery.empty()) return;
  TSVQ_LayerQueries* manager = LayerQueries();
  const String file = manager ? manager->GetIndexFileName(LayerQuery) : String();
  if (file.empty()) return;
  const TSVQ_LayerQueries::QueryPtr layerQuery = manager->LoadLayerQueryIgnExc(file);
  if (!layerQuery) return;
  const TSClass_ObjectTypeDefinitions* otd = SOMClass ? SOMClass->GetNodeDatabaseOTD() : nullptr;
  // Compares without case and keeps the order in which the descriptors were found.
  auto addOnce = [&list](const String& descriptor) {
    for (const String& d : list)
      if (SameText(d, descriptor)) return;
    list.push_back(descriptor);
  };
  for (int i = 0; i < query->ObjectCount() && !Cancelled(); ++i) {
    auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (!query->QLoadStavixObject(*query->ObjectAt(i), *location, TTableTypeSet(), TTableTypeSet())) continue;
    // Objects of another type than the layer query expects add nothing. Those that remain share
    // one descriptor, so the structure lookup below concerns the same type for each of them.
    if (!SameText(location->ObjectDescriptor(), layerQuery->ObjectTypeDesc())) continue;
    const TSClass_TableStructure* slqTable =
        otd ? otd->GetLayerQueryTableStructure(location->ObjectDescriptor()) : nullptr;
    // A layer query table of type 2 takes precedence: its descriptor is offered and the object's
    // own tables are not searched.
    if (slqTable && slqTable->Description()->Tab_Type() == 2) {
      addOnce(otd->GetLayerQueryTableDescriptor(location->ObjectDescriptor()));
      allTables = false;
      continue;
    }
    // otherwise the object's ground-description tables (type 19) that hold records
    const TSClass_Tables* tables = location->DataTables();
    for (int t = 0; tables && t < tables->Count(); ++t) {
      const TSClass_Table* table = tables->Table(t);
      // Empty tables are not offered, and allTables becomes true only when a table with records
      // was found.
      if (table && table->Tab_Type() == 19 && table->RecordCount() > 0) {
        addOnce(table->Descriptor());
        allTables = true;
      }
    }
  }
}

// LayerQuery is not tested here; if it names no index file, Execute returns without exporting.
bool TSClass_PublicationMethodExportGMS::GetExecuteEnabled() const {
  return !SVQuery.empty() && !FileName.empty() && !SchichtenVerzeichnis.empty();
}

void TSClass_PublicationMethodExportGMS::Execute() {
  TSVQ_LayerQueries* manager = LayerQueries();
  const String file = manager ? manager->GetIndexFileName(LayerQuery) : String();
  const int32_t calculationID = BracketID(SVQuery);
  // Checked before the layer query is loaded; an unusable choice ends the method without a
  // message.
  if (file.empty() || calculationID < 0) return;
  const TSVQ_LayerQueries::QueryPtr layerQuery = manager->LoadLayerQuery(file);
  TSClass_SQQuery* query = ExecutedObjectQuery();
  TPJO_Database* db = SOMClass ? SOMClass->GetSDODatabase() : nullptr;
  // The database of the tree node comes first; the one set on the method serves only when the node
  // has none.
  if (!db) db = Database;
  // The number came from a text, so the loaded layer query must still contain a calculation with
  // it.
  if (!query || !layerQuery || !db || !layerQuery->FindCalculation(calculationID)) return;
  query->DoSLQExportMultiClassification(*db, *layerQuery, int16_t(calculationID), FileName, UseGMS,
                                        SchichtenVerzeichnis, CancelFlag);
}

void AddPublicationExportGMSClasses() {
  // Later calls, from other threads too, leave the registration as it is.
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodExportGMS::StaticClassInfo()); });
}

}  // namespace stavix
