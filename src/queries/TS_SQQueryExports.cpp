// Exports over the result objects of an executed object query: the ground
// descriptions into a table of the project database, the classes of a
// layer query's multi-classification into a comma-separated file, and the
// refresh of a group's display names from the location register.
#include <atomic>
#include <cmath>
#include <exception>
#include <fstream>
#include <memory>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_IDList.h"
#include "database/SDO_CORE.h"
#include "database/SDO_CORE_Defs.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

namespace {

// The caller's own flag is asked first, then the flag of the running request. Either one is enough
// to stop, and a null pointer simply counts as not cancelled, so the exports can be called with no
// flag at all.
bool SQExp_Cancelled(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load()) return true;
  const std::atomic<bool>* request = TRequestScope::CurrentCancelFlag();
  return request && request->load();
}

// Each number is used as a position in the set, so {2, 18, 19} switches on exactly those three
// table types and leaves the rest off.
TTableTypeSet SQExp_TableTypes(std::initializer_list<int> types) {
  TTableTypeSet set;
  for (int type : types) set.set(size_t(type));
  return set;
}

// The part of a description type before its first ":" (all of it without one).
String SQExp_DescriptorPart(const String& descriptionTypeDesc) {
  // "GD1:LAYERS" gives "GD1" and "GD1" stays as it is. A text that starts with ":" gives an empty
  // part, which the caller then hands to its identifier check.
  const size_t colon = descriptionTypeDesc.find(u':');
  return colon == String::npos ? descriptionTypeDesc : descriptionTypeDesc.substr(0, colon);
}

// Makes sure the export table has the fields of the structure. An existing
// table is dropped and made again only when its check finds another
// structure; any other failure passes and the table stays as it was.
void SQExp_CheckExportTable(TPJO_Database& db, const String& tableName, const TSClass_TableStructure& structure) {
  StavixPtr<TSClass_FieldDefs> fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  fields->AssignClass(structure.FieldDefs());
  // A missing table is created at once and needs no comparison, so the check and the drop below
  // concern existing tables alone.
  if (!db.TableInDBExists(tableName)) {
    db.CheckTableInDB(tableName, TDDLAction::tddl_CheckOrCreate, *fields, TCheckTableOptions{});
    return;
  }
  try {
    db.CheckTableInDB(tableName, TDDLAction::tddl_Check, *fields, TCheckTableOptions{});
    return;
  } catch (const EStavixError&) {
    // the table exists with another structure: it is made anew below
  }
  // The drop takes the rows of all locations with it, also of those outside this query. The export
  // loop then fills in only the locations it visits.
  db.DropTableInDB(tableName);
  db.CheckTableInDB(tableName, TDDLAction::tddl_Create, *fields, TCheckTableOptions{});
}

}  // namespace

// ---------------------------------------------------------------- group names

bool TSClass_SQQuery::RefeshGroupObjectNames(const std::atomic<bool>* cancel) {
  // Other kinds of query are left untouched and report no change.
  if (GetQueryExecuteType() != TSQ_QueryExecuteType::sqqet_group) return false;
  const bool mesPoint = GetQueryResultType() == TSQ_QueryResultType::sqqrt_mes;
  bool changed = false;
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQExp_Cancelled(cancel)) break;
    TSClass_SQResultObject& object = *ObjectAt(i);
    // The register entry is loaded in full for measuring points and with its location part
    // otherwise. The result is null as long as the query has not been executed, and such an object
    // keeps its names.
    TPJO_LOCRegInfo* info = ReadLOCREGInfo(
        object, TPJ_LocRegLoadSet{mesPoint ? TPJ_LocRegLoad::lrlAll : TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_metric);
    if (!info) continue;
    // a location's "???000" identifier becomes its full one
    if (!mesPoint && !info->InvID().empty()) object.SetObjectIdent(info->InvID());
    // The kind starts as "none", so a name is taken over only when the register entry really
    // supplied one. An unchanged name is not written again and does not count as a change.
    int kind = kLocRegKindNone;
    String name;
    info->GetVisualName(object.INVID(), kind, name);
    if (kind != kLocRegKindNone && name != object.VisName()) {
      object.SetVisName(name);
      changed = true;
    }
  }
  // The result speaks of display names alone: an identifier replaced above does not make it true.
  return changed;
}

// ---------------------------------------------------------------- ground descriptions

void TSClass_SQQuery::CALCULATION_ExportGroundDescriptions(TPJO_Database* database,
                                                           const String& descriptionTypeDesc,
                                                           const std::atomic<bool>* cancel) {
  // Without a database or without the system structure the export ends silently, before any table
  // is created or altered.
  if (!database) return;
  TPJO_Database& db = *database;
  const TSClass_TableStructure* structure =
      SystemStructures() ? SystemStructures()->GetSystemStructure(u"EXPG1GD") : nullptr;
  if (!structure) return;
  const String descriptor = SQExp_DescriptorPart(descriptionTypeDesc);
  // the name part becomes part of the table name: a plain identifier only
  SDO_CheckIdentifier(descriptor);
  // The name is checked a second time once the prefix is in front, because the complete name is
  // what the table calls below use. Both checks have to stay ahead of the table check, which may
  // already drop and create.
  const String tableName = db.SDO_GetPrefixTabName(u"EXP_" + descriptor);
  SDO_CheckTableName(tableName);
  SQExp_CheckExportTable(db, tableName, *structure);

  // One work table serves all locations. It takes the same structure the database table was
  // checked against, so its fields fit the insert.
  StavixPtr<TSClass_Table> work = TS_Stavix::CreateRoot<TSClass_Table>();
  work->TableStructure()->AssignClass(structure);
  const TSClass_FieldDefs& fields = *work->FieldDefs();
  // The positions are looked up once here, since the structure of the work table does not change
  // during the loop.
  const int fPrj = fields.FindFieldIndex(u"PRJ_ID"), fLoc = fields.FindFieldIndex(u"LOCID"),
            fRec = fields.FindFieldIndex(u"RECID"), fFrom = fields.FindFieldIndex(u"DEPTHFROM"),
            fTo = fields.FindFieldIndex(u"DEPTHTO"), fUnit = fields.FindFieldIndex(u"GROUNDUNIT"),
            fSymbol = fields.FindFieldIndex(u"UNITSYMBOL"), fDesc = fields.FindFieldIndex(u"GEOLDESC");

  const TTableTypeSet layers = SQExp_TableTypes({2, 18, 19});
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQExp_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (!QLoadStavixObject(object, *location, TUnitType::tuc_original, layers, TTableTypeSet(), 0)) continue;
    TSClass_ObjectTypeDefinitions* otd = location->ObjectTypeDefinitions();
    // Only locations whose object type uses this ground description structure take part, compared
    // without regard to case. The others are passed over before the delete, so rows they may have
    // in the table stay.
    if (!otd || !SameText(otd->GetObjectGroundDescriptionStructureDescriptor(location->ObjectDescriptor()),
                          descriptor))
      continue;
    // every run replaces the location's rows of the runs before
    db.DeleteTableData(tableName, TPJO_Database::GetSQLPrjIDLOCID(location->ProjectID(), location->ObjectID()));
    // The lookup needs the full description type, not the part before ":" that named the table.
    // Data of another class makes the cast null, and the null then runs through the next two lines
    // to the test on ugl.
    auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(location->TABLES_FindLayerDataClass(descriptionTypeDesc));
    TSClass_UGL_LayerData* data = borehole ? borehole->LayerData() : nullptr;
    TSClass_UGL_Layers* ugl = data ? data->UGL_Layers() : nullptr;
    if (!ugl) continue;
    // Without this the layers of the location before would be inserted again with this one's.
    work->TableData()->ClearRecords();
    for (int l = 0; l < ugl->Count(); ++l) {
      const TSClass_UGL_Layer* layer = ugl->Item(l);
      if (!layer) continue;
      TSClass_Record& row = *work->AppendRecord();
      row.SetValue(fPrj, location->ProjectID());
      row.SetValue(fLoc, IntToStr(location->ObjectID()));
      // RECID follows the position in the layer list, counted from 1. A null entry leaves a gap:
      // with the second of three layers null, the rows get 1 and 3.
      row.SetValue(fRec, IntToStr(l + 1));
      row.SetValue(fFrom, Ext_Str::FloatToDotStrGeneral(layer->Top()));
      row.SetValue(fTo, Ext_Str::FloatToDotStrGeneral(layer->Bottom()));
      row.SetValue(fUnit, layer->GroundUnit());
      // A layer without a symbol of its own shows its ground unit in the symbol column, so the
      // column is empty only when both are.
      row.SetValue(fSymbol, layer->UnitSymbol().empty() ? layer->GroundUnit() : layer->UnitSymbol());
      row.SetValue(fDesc, layer->DescriptionWithoutLF());
    }
    if (work->RecordCount() > 0) db.InsertTableData(tableName, *work, true);
  }
}

// ---------------------------------------------------------------- multi-classification

namespace {

constexpr uint16_t kMsgNoGeologicalLogs = 8384;  // "No geological logs were found for the selected boreholes."
constexpr uint16_t kMsgAnalysisError = 6037;     // "Stavix-Analyse: error"
constexpr uint16_t kMsgBoreholeName = 1360;      // "Borehole name"
constexpr uint16_t kMsgEndDepth = 5824;          // "End depth"
constexpr uint16_t kMsgFileSaved = 1736;         // "The file %s was saved."
constexpr uint16_t kMsgImportVEZGMS = 7540;      // "Import VEZ-GMS data"
// Written as text into the extra row that a GMS export adds below the last layer.
constexpr const char16_t* kGMSClosingValue = u"99";

// A number as the export's fields of 5 decimals hold it.
String SQExp_Number(double value) {
  // 12.3456789 becomes 12.34568. A tiny negative value such as -0.000001 rounds to minus zero, and
  // the comparison with 0 turns that into plain 0 so that no "-0" reaches the file.
  const double rounded = std::round(value * 1e5) / 1e5;
  return Ext_Str::FloatToDotStrGeneral(rounded == 0 ? 0.0 : rounded);
}

// A CSV field: quoted when it holds a separator, a quote or a line break.
String SQExp_CSVField(const String& text) {
  // Plain text passes unchanged. Otherwise the field is wrapped in quotes and each inner quote is
  // doubled: a"b becomes "a""b".
  if (text.find_first_of(u",\"\r\n") == String::npos) return text;
  String quoted = u"\"";
  for (char16_t c : text) {
    if (c == u'"') quoted += u'"';
    quoted += c;
  }
  return quoted + u"\"";
}

// Without a log set for the operation the message is dropped, and the export runs on as usual.
void SQExp_Report(const String& caption, const String& text) {
  if (const auto& log = SQ_OperationLog())
    log(caption + u": " + text);
}

}  // namespace

int TSClass_SQQuery::DoSLQExportMultiClassification(TPJO_Database& db, const TSClass_SVQ_LayerQuery& layerQuery,
                                                    int16_t queryID, const String& fileName, bool useGMSFormat,
                                                    const String& layerTableDescriptor,
                                                    const std::atomic<bool>* cancel) {
  if (layerTableDescriptor.empty()) {
    // the dialog of the desktop goes to the log
    SQExp_Report(GetMessage(kMsgAnalysisError), GetMessage(kMsgNoGeologicalLogs));
    return 0;
  }
  // the columns: name, coordinates, elevation (and end depth), one per classification
  std::vector<String> header = {GetMessage(kMsgBoreholeName), u"XCOORD", u"YCOORD", u"ZCOORDB"};
  if (!useGMSFormat) header.push_back(GetMessage(kMsgEndDepth));
  // The classification columns start at index 4 in the GMS format and at 5 otherwise, where the
  // end depth sits in between. Classification k belongs in column firstClassColumn + k.
  const size_t firstClassColumn = header.size();
  std::vector<uint16_t> classIDs;
  if (const TSClass_SVQ_Calculation* calculation = layerQuery.FindCalculation(queryID))
    if (const TSClass_IDList* ids = calculation->MultiClassification())
      for (int k = 0; k < ids->Count(); ++k) {
        const uint32_t id = ids->GetID(k);
        const TSClass_SVQ_Operation* classification = layerQuery.FindClassification(int32_t(id));
        // An ID without a classification still gets an entry and an empty heading. Skipping it
        // would shift the later columns against their headings.
        classIDs.push_back(uint16_t(id));
        header.push_back(classification ? classification->GetPVString(2) : String());
      }
  std::vector<std::vector<String>> rows;

  const TTableTypeSet loadTabs = SQExp_TableTypes({1, 2, 16, 18, 19});
  for (int i = 0; i < ObjectCount(); ++i) {
    // Cancelling ends only the loop. The file is still written below, with the locations handled
    // up to then.
    if (SQExp_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (!QLoadStavixObject(object, *location, TUnitType::tuc_original, loadTabs, TTableTypeSet(), 0)) continue;
    if (!SameText(location->ObjectDescriptor(), layerQuery.ObjectTypeDesc())) continue;
    TSClass_Table* layers = location->TABLES_FindTable(layerTableDescriptor);
    if (!layers) continue;
    // Marks where this location's rows begin, so that later classifications can find layer r again
    // at start + r.
    const size_t start = rows.size();
    const double elevation = location->GENDATA_GetElevation();
    const String x = SQExp_Number(location->GENDATA_GetX()), y = SQExp_Number(location->GENDATA_GetY());
    for (size_t k = 0; k < classIDs.size(); ++k) {
      if (!layerQuery.FindClassification(classIDs[k])) continue;
      StavixPtr<TSClass_Table> classes = db.CreateTableFromDatabaseStr(u"SLQLAYER");
      // The result table is taken from the database's own definition if there is one, otherwise it
      // is built from the system structure of the same name.
      if (!classes) {
        classes = TS_Stavix::CreateRoot<TSClass_Table>();
        classes->TableStructure()->AssignClass(SystemStructures()->GetSystemStructure(u"SLQLAYER"));
      }
      bool notUnique = false;
      if (!layerQuery.SVQ_CalcOperationLayer(*location, TSVQ_Operation::slqo_class, *layers, int16_t(classIDs[k]),
                                             location->ProjectID(), 0, *classes, qlcop_WithoutSubLayers, notUnique))
        continue;
      const int n = classes->RecordCount();
      if (n == 0) continue;
      const int fTo = classes->FieldDefs()->FindFieldIndex(u"DEPTHTO");
      const int fValue = classes->FieldDefs()->FindFieldIndex(u"RES_VALUE");
      // The GMS format lists boundaries, not layers, and n layers have n + 1 of them. Index n is
      // therefore a valid row there, while the other format stops at n - 1.
      const int last = useGMSFormat ? n : n - 1;
      for (int r = 0; r <= last; ++r) {
        // Depths are counted downwards from the elevation. With elevation 100 and layers ending at
        // 2 and 5, the GMS rows stand at 100, 98 and 95, and the last one carries the closing
        // value.
        const double boundary = r == 0 ? elevation : elevation - classes->GetRecord(r - 1)->GetValueReal(fTo);
        std::vector<String>* row = nullptr;
        if (k == 0) {
          // The row is given its full width at once, so cells that no classification fills still
          // come out as empty fields and the columns stay aligned.
          rows.emplace_back(header.size());
          // This pointer holds only for the current pass: the next emplace_back may move the rows
          // in memory.
          row = &rows.back();
          (*row)[1] = x;
          (*row)[2] = y;
          if (useGMSFormat) {
            (*row)[0] = ValidFileName(object.VisName());
            (*row)[3] = SQExp_Number(boundary);
          } else {
            (*row)[0] = object.VisName();
            (*row)[3] = SQExp_Number(elevation);
            (*row)[4] = SQExp_Number(classes->GetRecord(r)->GetValueReal(fTo));
          }
        } else if (start + size_t(r) < rows.size()) {
          // only rows the first classification made are written into
          row = &rows[start + size_t(r)];
        } else {
          // A classification with more layers than the first one is cut off here, since there is
          // no row left to write into.
          break;
        }
        String value;
        if (r == n) {
          value = kGMSClosingValue;
        } else {
          const double v = classes->GetRecord(r)->GetValueReal(fValue);
          // A result of 0 leaves the cell empty instead of writing "0".
          if (v != 0) value = SQExp_Number(v);
        }
        if (!value.empty()) (*row)[firstClassColumn + k] = value;
      }
    }
  }

  // The text is collected in memory and handed over in one piece after the loop, so a failure
  // while the locations are being read leaves the target file alone.
  std::string text;
  auto appendLine = [&](const std::vector<String>& fields) {
    String line;
    for (size_t f = 0; f < fields.size(); ++f) {
      if (f) line += u',';
      line += SQExp_CSVField(fields[f]);
    }
    text += ToUtf8(line) + "\r\n";
  };
  appendLine(header);
  for (const auto& row : rows) appendLine(row);
  WriteFileAtomic(ToUtf8(fileName), text);
  SQExp_Report(GetMessage(kMsgImportVEZGMS), GetMessageFmt(kMsgFileSaved, {fileName}));
  return 0;
}

}  // namespace stavix
