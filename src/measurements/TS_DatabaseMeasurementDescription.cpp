// Reading and writing the measurement description of a project database.
#include "measurements/TS_DatabaseMeasurementDescription.h"

#include <algorithm>
#include <functional>
#include <mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMsg.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "service/TS_MessageStack.h"

namespace stavix {

namespace {

// "The relation %d of the table SYS_DATRELAT makes the data type %s a sub
// data type of its own tree; the relation is skipped."
constexpr uint16_t kMsgRelationCycle = 60813;

// The read commands of the load, in their order.
enum TMesDescRead : int { kMesRdInvTypes, kMesRdInvTabs, kMesRdDatTypes, kMesRdStfGrp, kMesRdMesStrs, kMesRdDatRelat };

// The column of a field in a read command; -1 when it has none.
int MesDescColumn(const TSDO_DF_ReadCommand& cmd, StringView name) {
  // The result is a position in TabDef, which the load fills from the cached table structure. The
  // same position is then used to read values from the records.
  for (int i = 0; i < cmd.TabDef.Count(); ++i)
    if (SameText(cmd.TabDef[i]->FldName, name)) return i;
  return -1;
}

// Column -1 reads as an empty text, so a field that the structure lacks acts like an empty field
// and never becomes an index.
String MesDescValue(const TSDO_DF_DataRecord& r, int column) {
  return column < 0 ? String() : r.GetStringValue(column);
}

// The text goes through 64 bits so that option words above 2147483647 are read whole. The cast
// keeps the low 32 bits: a stored -1 becomes 4294967295, all bits set.
uint32_t MesDescWord(const TSDO_DF_DataRecord& r, int column) {
  int64_t v = 0;
  SDO_TextToInt64(Ext_Str::Trim(MesDescValue(r, column)), v);
  return uint32_t(v);
}

// Callers must allow for null, an unknown structure: the load raises an error for it, while the
// writers leave out the rows whose fields they cannot place.
TSClass_TableStructure* MesDescCached(const TPJO_Database& db, const char16_t* descriptor) {
  return db.DatabaseStructures()->TableStructureByDescriptor(descriptor);
}

String MesDescTable(const TPJO_Database& db, const char16_t* logicalName) {
  return db.SDO_GetPrefixTabName(logicalName);
}

// A new row of the command with the named values at the positions of the structure.
void MesDescRow(TSDO_DF_ExecuteCommand& cmd, const TSClass_FieldDefs& defs,
                std::initializer_list<std::pair<const char16_t*, String>> values) {
  TSDO_DF_DataRecord* r = cmd.AppendRecord();
  for (const auto& [name, value] : values) {
    // A name that the structure lacks is left out without an error, so callers can pass the full
    // list of values whatever fields the table has.
    const int i = defs.FindFieldIndex(name);
    if (i >= 0) r->SetStringValue(i, value);
  }
}

// "TAB_DESC LIKE '<descriptor>%'" with the descriptor's own wildcards escaped and the pattern bound.
TSDO_SQLCondition MesDescTabDescPrefix(const String& descriptor) {
  String pattern;
  // For the descriptor A_1 the pattern becomes A!_1%. Without the escape the underscore would
  // match any character, and a delete for A_1 would also take the rows of AB1. The escape
  // character is escaped itself for the same reason.
  for (char16_t c : descriptor) {
    if (c == u'!' || c == u'%' || c == u'_') pattern += u'!';
    pattern += c;
  }
  return TSDO_SQLCondition(u"TAB_DESC LIKE ").Value(pattern + u"%").Text(u" ESCAPE '!'");
}

// The parameter id in characters 4 to 8 of TAB_DESC; 0 when they are no integer.
uint32_t MesDescParamID(const String& tabDesc) {
  // ABC00012 gives the text 00012 and so the id 12. A text of three characters or fewer has no
  // number part, and a negative number counts as 0 like an unreadable one.
  if (tabDesc.size() <= 3) return 0;
  int32_t v = 0;
  if (!Ext_Str::TryTextToInt(Ext_Str::Trim(StringView(tabDesc).substr(3, 5)), v) || v < 0) return 0;
  return uint32_t(v);
}

// True when one of the rights is a data-type right.
bool MesDescHasDataTypeRights(const TSClass_UserRights& rights) {
  // The cast gives null for an item of another class, which is then passed over.
  for (int i = 0; i < rights.Count(); ++i)
    if (const auto* r = dynamic_cast<const TSClass_UserRight*>(rights.At(i)); r && r->Typ() == 2) return true;
  return false;
}

// Joins the rows already read in nested loops: SYS_INVTABS rows go to their type by INV_TYPE,
// SYS_STFGRP rows to their data type by DAT_TYPE, SYS_MESSTRS rows to their group by FIELD_GRP and
// the start of TAB_DESC. Objects are added in row order, so the sort order of the load becomes the
// order of types, groups and parameters. The commands must stand in the set in the order of
// TMesDescRead, because they are fetched by that index.
void MesDescBuild(TPJO_Database& db, TSClass_MeasurementDescription& description, const TSDO_DF_ReadCommandSet& set) {
  const TSDO_DF_ReadCommand& invTypes = *set.CommandSet[kMesRdInvTypes];
  const TSDO_DF_ReadCommand& invTabs = *set.CommandSet[kMesRdInvTabs];
  const TSDO_DF_ReadCommand& datTypes = *set.CommandSet[kMesRdDatTypes];
  const TSDO_DF_ReadCommand& stfGrp = *set.CommandSet[kMesRdStfGrp];
  const TSDO_DF_ReadCommand& mesStrs = *set.CommandSet[kMesRdMesStrs];
  const int itType = MesDescColumn(invTypes, u"INV_TYPE"), itName = MesDescColumn(invTypes, u"INV_NAME"),
            itOpt = MesDescColumn(invTypes, u"INV_OPT");
  const int tbType = MesDescColumn(invTabs, u"INV_TYPE"), tbDat = MesDescColumn(invTabs, u"DAT_TYPE");
  const int dtType = MesDescColumn(datTypes, u"DAT_TYPE"), dtName = MesDescColumn(datTypes, u"DAT_NAME"),
            dtOpt = MesDescColumn(datTypes, u"DAT_OPT");
  const int sgDat = MesDescColumn(stfGrp, u"DAT_TYPE"), sgGrp = MesDescColumn(stfGrp, u"FIELD_GRP"),
            sgName = MesDescColumn(stfGrp, u"GRP_NAME"), sgOpt = MesDescColumn(stfGrp, u"GRP_OPT");
  const int msTab = MesDescColumn(mesStrs, u"TAB_DESC"), msGrp = MesDescColumn(mesStrs, u"FIELD_GRP");

  TSClass_MeasurementInvTypes& types = *description.GetInvTypes();
  for (const auto& row : invTypes.DataRecords.Items) {
    TSClass_MeasurementInvType* it = types.AddInvType();
    it->SetDescriptor(MesDescValue(*row, itType));
    it->SetDisplayNameCLDefault(MesDescValue(*row, itName));
    it->SetOptions(MesDescWord(*row, itOpt));
    for (const auto& pair : invTabs.DataRecords.Items) {
      if (!SameText(MesDescValue(*pair, tbType), it->Descriptor())) continue;
      const String dat = MesDescValue(*pair, tbDat);
      // A link row without a data type stops the whole load; the handler in
      // MEASUREMENTS_LoadSystemData passes the error on with message 6864.
      if (dat.empty()) throw EStavixError::CreateResFmt(1886, {it->Descriptor()});
      it->DataTypes()->AddString(dat);
    }
  }

  TSClass_MeasurementDataTypes& dataTypes = *description.GetDataTypes();
  for (const auto& row : datTypes.DataRecords.Items) {
    TSClass_MeasurementDataType* dt = dataTypes.AddDataType();
    dt->SetDescriptor(MesDescValue(*row, dtType));
    dt->SetDisplayNameCLDefault(MesDescValue(*row, dtName));
    dt->SetOptions(MesDescWord(*row, dtOpt));
    const String desc = dt->Descriptor();
    TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
    for (const auto& grpRow : stfGrp.DataRecords.Items) {
      if (!SameText(MesDescValue(*grpRow, sgDat), desc)) continue;
      const String grp = MesDescValue(*grpRow, sgGrp);
      if (grp.empty()) throw EStavixError::CreateResFmt(1886, {desc});
      // Tested after the empty descriptor, so a faulty group row is reported even for a data type
      // that has no group list.
      if (!groups) continue;
      TSClass_MeasurementParameterGroup* g = groups->AddGroup();
      g->SetDescriptor(grp);
      g->SetDisplayNameCLDefault(MesDescValue(*grpRow, sgName));
      g->SetMeasurementGroupOptions(MesDescWord(*grpRow, sgOpt));
      // The group name alone is not enough, since two data types may use the same one. The first
      // three characters of TAB_DESC must also equal the data type's descriptor, which ties this
      // match to descriptors of three characters.
      for (const auto& par : mesStrs.DataRecords.Items) {
        const String tabDesc = MesDescValue(*par, msTab);
        if (!SameText(MesDescValue(*par, msGrp), grp) || !SameText(StringView(tabDesc).substr(0, 3), desc)) continue;
        auto* f = static_cast<TSClass_FieldDef*>(g->ParamDefs()->AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
        f->SetFromDFRecord(*par);
        // Set after the record has been taken over, so the id from TAB_DESC is the one that
        // stands.
        f->SetParam_ID(MesDescParamID(tabDesc));
      }
    }
  }
  // The field FIELD_DTL in the parameter table marks the enhanced form. Without it the description
  // keeps mesdest_DBDefault, which the load set at the start.
  if (const TSClass_TableStructure* s = MesDescCached(db, u"MESSTRS"); s && s->FieldDefs()->HasField(u"FIELD_DTL"))
    description.DescriptionType = TMESDescriptionType::mesdest_DBEnhanced;
}

}  // namespace

// ================================================================ loading

bool MEASUREMENTS_HasDataTypeRelations(TPJO_Database& db) {
  // A known structure settles the question without a look at the database. Otherwise the table
  // must exist, and it is checked before true is returned: the load asks for the DATRELAT
  // structure next and raises an error if it is still unknown.
  if (MesDescCached(db, u"DATRELAT")) return true;
  if (!db.TableInDBExists(MesDescTable(db, u"SYS_DATRELAT"))) return false;
  db.TABLES_CheckSystemTable(u"SYS_", u"DATRELAT", TDDLAction::tddl_Check, TCheckTableOptions{});
  return true;
}

void MEASUREMENTS_LoadSystemData(TPJO_Database& db) {
  // MEASUREMENTS_LoadDataTypeDictionaries notes here which object types it has handled. The list
  // is emptied so that a new load handles them again.
  db.DatDictObjectTypes.clear();
  auto fresh = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  fresh->DescriptionType = TMESDescriptionType::mesdest_DBDefault;
  fresh->ParentDatabase = &db;
  TSClass_MeasurementDescription& description = *fresh;
  // The database takes ownership before the description is filled, because
  // MEASUREMENTS_LoadDictionaries at the end asks the database for it. The reference taken above
  // stays valid: only the ownership moves, not the object.
  db.DatabaseINV.reset(fresh.release());
  MEASUREMENTS_ClearDataTypeStructures(db);
  try {
    struct Read {
      const char16_t* table;
      const char16_t* structure;
      const char16_t* orderBy;
    };
    // The entries stand in the order of TMesDescRead, since the commands are later fetched by that
    // index. DATRELAT must stay last: when the table is missing, the loop stops there and the
    // indexes of the other five still fit. Sorting by GRP_CNT and FIELD_CNT brings groups and
    // parameters into their stored order.
    const Read reads[] = {{u"SYS_INVTYPES", u"INVTYPES", u"INV_TYPE"},
                          {u"SYS_INVTABS", u"INVTABS", u"INV_TYPE"},
                          {u"SYS_DATTYPES", u"DATTYPES", u"DAT_TYPE"},
                          {u"SYS_STFGRP", u"STFGRP", u"DAT_TYPE,TAB_DESC,GRP_CNT"},
                          {u"SYS_MESSTRS", u"MESSTRS", u"FIELD_GRP,FIELD_CNT"},
                          {u"SYS_DATRELAT", u"DATRELAT", u"DAT_TYPE,SORTID"}};
    const bool withRelations = MEASUREMENTS_HasDataTypeRelations(db);
    TSDO_DF_ReadCommandSet set;
    for (const Read& r : reads) {
      // Compares pointers, not texts. That works because r refers to the elements of this same
      // array.
      if (r.table == reads[kMesRdDatRelat].table && !withRelations) break;
      const TSClass_TableStructure* s = MesDescCached(db, r.structure);
      if (!s) throw EStavixError::CreateStr(u"The structure of the system table " + String(r.table) + u" is unknown.");
      TSDO_DF_ReadCommand* cmd = set.Add();
      cmd->SQLCmd.SQLCmd = db.SDO_CreateSimpleSelect(MesDescTable(db, r.table), false, u"*", String(), r.orderBy);
      s->FieldDefs()->AssignToDFTabDef(cmd->TabDef);
      cmd->RecIDField = -1;
      cmd->ReadColumns = cmd->TabDef.Count();
    }
    db.SDO_ReadCommandSet(set);

    // Checked before anything is built: a repeated INV_TYPE would make MesDescBuild create two
    // types that both collect the same SYS_INVTABS rows.
    set.CheckUniqueEntries(kMesRdInvTypes, MesDescColumn(*set.CommandSet[kMesRdInvTypes], u"INV_TYPE"),
                           MesDescTable(db, u"SYS_INVTYPES"), u"INV_TYPE");
    // Likewise a repeated DAT_TYPE would give two data types, each with the same groups and
    // parameters.
    set.CheckUniqueEntries(kMesRdDatTypes, MesDescColumn(*set.CommandSet[kMesRdDatTypes], u"DAT_TYPE"),
                           MesDescTable(db, u"SYS_DATTYPES"), u"DAT_TYPE");
    struct Relation {
      int cmd1;
      const char16_t* field1;
      int cmd2;
      const char16_t* field2;
      uint16_t msg;
      const char16_t* name1;
      const char16_t* name2;
    };
    const Relation relations[] = {
        {kMesRdInvTabs, u"INV_TYPE", kMesRdInvTypes, u"INV_TYPE", 6865, u"INVTABS", u"INVTYPES"},
        {kMesRdDatTypes, u"DAT_TYPE", kMesRdInvTabs, u"DAT_TYPE", 6866, u"DATTYPES", u"INVTABS"},
    };
    // Both directions count as errors. The result tells on which side the entry was found wanting,
    // and the two table names change places in the message accordingly.
    for (const Relation& r : relations) {
      String entry;
      const int missing = set.TestRelation(r.cmd1, MesDescColumn(*set.CommandSet[size_t(r.cmd1)], r.field1), r.cmd2,
                                           MesDescColumn(*set.CommandSet[size_t(r.cmd2)], r.field2), entry);
      if (missing == 1) throw EStavixError::CreateResFmt(r.msg, {String(r.name1), entry, String(r.name2)});
      if (missing == 2) throw EStavixError::CreateResFmt(r.msg, {String(r.name2), entry, String(r.name1)});
    }

    // The order matters. The basic check sees the flat list of data types, before the relations
    // move some of them into groups of others. The system parameters and the dictionaries come
    // last and so work on the finished tree.
    MesDescBuild(db, description, set);
    description.DESCRIPTION_COMPLEX_CheckBasicDataTypeDefs();
    if (withRelations) DESCRIPTION_COMPLEX_BuildStructure(description, set.CommandSet[kMesRdDatRelat]->DataRecords);
    description.DESCRIPTION_AddSystemDataTypeParameters(db.DatabaseOTD());
    MEASUREMENTS_LoadDictionaries(db);
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 6864);
  }
}

void MEASUREMENTS_SystemMeasurementDescriptionChanged(TPJO_Database& db) {
  // one change at a time: two callers never write the same translations at once
  static std::mutex changeMutex;
  // The mutex is static, so changes for different databases wait for each other too. A database
  // without a description is left alone.
  std::lock_guard<std::mutex> lock(changeMutex);
  if (TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db))
    description->DESCRIPTION_AddSystemDataTypeParameters(db.DatabaseOTD());
}

// Turns the flat relation rows into trees. Columns are read by position: 0 the row's id, 1 its
// parent's id, 3 the kind, 4 the name, 5 the root data type, 6 the GUID. Levels alternate: under a
// data type only kind 2 attaches, a group, and under a group only kind 3, a data type. With row 1
// (parent 0, root AAA), row 2 (parent 1, kind 2, name G) and row 3 (parent 2, kind 3, name BBB),
// all of root AAA, BBB ends up in group G of AAA.
void DESCRIPTION_COMPLEX_BuildStructure(TSClass_MeasurementDescription& description,
                                        const TSDO_DF_DataRecords& rows) {
  TSClass_MeasurementDataTypes& roots = *description.GetDataTypes();
  // Each row is used at most once. It is marked before the descent into its children, so rows that
  // point at each other cannot make the recursion endless. Rows that fit nowhere stay unmarked and
  // have no effect.
  std::vector<bool> used(size_t(rows.Count()), false);
  auto relationID = [&](int i) { return rows[i]->GetIntValue(0); };
  auto parentID = [&](int i) { return rows[i]->GetIntValue(1); };
  std::function<void(int, TS_Stavix*, const String&)> attach = [&](int parent, TS_Stavix* node, const String& root) {
    // The scan begins at the first row on each level, so a child may stand before its parent.
    // Siblings attach in row order, which the load sorts by SORTID within a DAT_TYPE.
    for (int c = 0; c < rows.Count(); ++c) {
      if (used[size_t(c)] || parentID(c) != relationID(parent) || !SameText(rows[c]->GetStringValue(5), root))
        continue;
      const int32_t kind = rows[c]->GetIntValue(3);
      const String name = rows[c]->GetStringValue(4);
      if (auto* dt = dynamic_cast<TSClass_MeasurementDataType*>(node); dt && kind == 2) {
        TSClass_MeasurementDataTypeGroups* groups = dt->MeasurementDataTypeGroups();
        if (!groups) continue;
        used[size_t(c)] = true;
        auto* group = static_cast<TSClass_MeasurementDataTypeGroup*>(
            groups->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
        group->SetName(name);
        group->SetGUID(rows[c]->GetStringValue(6));
        attach(c, group, root);
      } else if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(node); group && kind == 3) {
        TSClass_MeasurementDataType* sub = description.DATATYPE_ROOT_FindDataType(name);
        TSClass_MeasurementDataTypes* list = group->MeasurementDataTypes();
        // The last comparison is exact: a name that differs from the descriptor only in case does
        // not attach.
        if (!sub || !list || sub->Descriptor() != name) continue;
        // the tree's own root below itself would own its owner: refused, the
        // data type stays a root
        if (SameText(sub->Descriptor(), root)) {
          used[size_t(c)] = true;
          MessageDlgResFmt(kMsgRelationCycle, {relationID(c), name}, 0, TMsgDlgType::mtError);
          continue;
        }
        used[size_t(c)] = true;
        // The data type is moved, not copied: it leaves the roots and belongs to the group from
        // here on. The loops run over the rows and not over the roots, so the shorter list does
        // not disturb them.
        list->MoveCollectionItemFrom(roots, sub);
        attach(c, sub, root);
      }
    }
  };
  for (int r = 0; r < rows.Count(); ++r) {
    // Parent id 0 marks the top row of a tree; all other rows are reached through attach.
    if (used[size_t(r)] || parentID(r) != 0) continue;
    const String desc = rows[r]->GetStringValue(5);
    TSClass_MeasurementDataType* root = description.DATATYPE_ROOT_FindDataType(desc);
    if (!root || root->Descriptor() != desc) continue;
    used[size_t(r)] = true;
    attach(r, root, root->Descriptor());
  }
}

// ================================================================ writers

void MEASUREMENTS_DATTYPES(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType) {
  const String table = MesDescTable(db, u"SYS_DATTYPES");
  // A delete needs only the key and therefore comes before the structure is looked up. Insert and
  // update need the field positions of the structure and write nothing without it.
  if (action == TExeCmdAction::tecmd_delete) {
    db.DeleteTableData(table, TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataType.Descriptor()));
    return;
  }
  const TSClass_TableStructure* s = MesDescCached(db, u"DATTYPES");
  if (!s) return;
  TSDO_DF_ExecuteCommandSet set;
  TSDO_DF_ExecuteCommand* cmd =
      db.IDCMD_RecordActionCommand(action, nullptr, set, table, u"DAT_TYPE", *s->FieldDefs(), -1, false);
  MesDescRow(*cmd, *s->FieldDefs(),
             {{u"DAT_TYPE", dataType.Descriptor()},
              {u"DAT_NAME", dataType.DisplayNameCLDefault()},
              {u"DAT_OPT", SDO_IntText(dataType.Options())}});
  db.SDO_ExecuteCommandSet(set);
}

// An update replaces: the rows of the data type are deleted and written anew, so groups that were
// removed disappear from the table. The transaction keeps both steps together. A data type without
// groups ends with no rows.
void MEASUREMENTS_STFGRP(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType) {
  const String table = MesDescTable(db, u"SYS_STFGRP");
  const String desc = dataType.Descriptor();
  db.SDO_InTransaction([&] {
    if (action != TExeCmdAction::tecmd_insert)
      db.DeleteTableData(table, TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", desc));
    if (action == TExeCmdAction::tecmd_delete) return;
    const TSClass_MeasurementParameterGroups* groups = dataType.MeasurementParameterGroups();
    const TSClass_TableStructure* s = MesDescCached(db, u"STFGRP");
    if (!groups || groups->Count() == 0 || !s) return;
    TSDO_DF_ExecuteCommandSet set;
    TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, table,
                                                               u"DAT_TYPE", *s->FieldDefs(), -1, false);
    // GRP_CNT counts from 1, so the third group, i = 2, is stored with 3. The load sorts by it and
    // so restores this order.
    for (int i = 0; i < groups->Count(); ++i) {
      const TSClass_MeasurementParameterGroup& g = *groups->Group(i);
      MesDescRow(*cmd, *s->FieldDefs(),
                 {{u"DAT_TYPE", desc},
                  {u"FIELD_GRP", g.Descriptor()},
                  {u"GRP_NAME", g.DisplayNameCLDefault()},
                  {u"GRP_CNT", SDO_IntText(i + 1)},
                  {u"GRP_OPT", SDO_IntText(g.MeasurementGroupOptions())},
                  {u"TAB_DESC", dataType.INFO_TableTab01()}});
    }
    db.SDO_ExecuteCommandSet(set);
  });
}

void MEASUREMENTS_MESSTRS(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType) {
  const String table = MesDescTable(db, u"SYS_MESSTRS");
  const String desc = dataType.Descriptor();
  db.SDO_InTransaction([&] {
    // TAB_DESC holds the descriptor followed by the parameter id, so the rows of one data type are
    // found by their beginning and not by equality.
    if (action != TExeCmdAction::tecmd_insert) db.DeleteTableData(table, MesDescTabDescPrefix(desc));
    if (action == TExeCmdAction::tecmd_delete) return;
    // each parameter row names the group that holds the parameter: the load
    // finds the parameters of a group by it
    auto params = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
    const TSClass_MeasurementParameterGroups* groups = dataType.MeasurementParameterGroups();
    for (int g = 0; groups && g < groups->Count(); ++g) {
      const TSClass_MeasurementParameterGroup& group = *groups->Group(g);
      const TSClass_FieldDefs* defs = group.ParamDefs();
      // Works on copies, because SetField_Grp changes the definition and the data type passed in
      // must stay as it is. The temporary list holds the copies until the rows are written.
      for (int i = 0; defs && i < defs->Count(); ++i)
        static_cast<TSClass_FieldDef*>(params->AddClassCopyToCollection(*defs->Field(i)))->SetField_Grp(group.Descriptor());
    }
    const TSClass_TableStructure* s = MesDescCached(db, u"MESSTRS");
    if (params->Count() == 0 || !s) return;
    TSDO_DF_ExecuteCommandSet set;
    TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, table,
                                                               u"TAB_DESC", *s->FieldDefs(), -1, false);
    for (int i = 0; i < params->Count(); ++i) params->Field(i)->GetDFRecord(desc, *cmd->AppendRecord());
    db.SDO_ExecuteCommandSet(set);
    // Part of the same transaction, and reached only when parameter rows were written: an empty
    // list has returned above.
    MEASUREMENTS_CheckTimeStampVersion(db, dataType);
  });
}

// Rewrites one parameter row in place and then brings oldDef into line with newDef. The order is
// deliberate: if the write fails, the exception leaves before oldDef is changed, so memory and
// table still agree.
void MEASUREMENTS_MESSTRS_FIELDUPDATE(TPJO_Database& db, const TSClass_MeasurementDataType& dataType,
                                      TSClass_FieldDef& oldDef, const TSClass_FieldDef& newDef) {
  const TSClass_TableStructure* s = MesDescCached(db, u"MESSTRS");
  if (!s) return;
  const String table = MesDescTable(db, u"SYS_MESSTRS");
  const String tabDesc = oldDef.GetParamDesc(dataType.Descriptor());
  try {
    db.SDO_InTransaction([&] {
      // the row is found by its old name: a rename must reach it
      TSDO_SQLCondition row = TSDO_SQLCondition::Compare(u"TAB_DESC", u"=", tabDesc);
      row.And(TSDO_SQLCondition::Compare(u"FIELD_NAME", u"=", oldDef.Field_Name()));
      // Exactly one row must match. With none the update would have no effect while oldDef changed
      // in memory; with several, more than one row would be overwritten by the same definition.
      if (db.GetRecordCount(table, u"FIELD_NAME", row, TSDO_Distinct::tsdod_All) != 1)
        throw EStavixError::CreateStr(u"No single parameter row " + tabDesc + u" " + oldDef.Field_Name() + u".");
      TSDO_DF_ExecuteCommandSet set;
      TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_update, nullptr, set, table,
                                                                 u"TAB_DESC", *s->FieldDefs(), -1, false);
      // The command is made with TAB_DESC as its key. The old field name is added to its condition
      // so that the update is limited to the row counted above.
      TSDO_SQLCondition byName(u" AND FIELD_NAME = ");
      byName.Value(oldDef.Field_Name());
      cmd->SQLCmd.SQLCmd += byName.Render();
      TSDO_DF_DataRecord* r = cmd->AppendRecord();
      newDef.GetDFRecord(dataType.Descriptor(), *r);
      // Column 0 gets the old TAB_DESC again, whatever newDef has put there: the key must name the
      // existing row.
      r->SetStringValue(0, tabDesc);
      // The condition was appended at the end of the SQL text, so its bound value is added once
      // the column values are in place.
      byName.AssignParams(*r);
      db.SDO_ExecuteCommandSet(set);
    });
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 5247, -1, {newDef.Field_Name(), table});
  }
  // The assignment takes over the other definition as a whole, so the id is saved and put back.
  // The row kept its old TAB_DESC, and the id in memory has to go on matching it.
  const uint32_t paramID = oldDef.Param_ID();
  oldDef.AssignClass(&newDef);
  oldDef.SetParam_ID(paramID);
  MEASUREMENTS_CheckTimeStampVersion(db, dataType);
}

// Brings SYS_INVTYPES into line with the types in memory and then adjusts the links in
// SYS_INVTABS, in one transaction. An insert adds missing types and the links of one data type, an
// update writes all types and links, a delete removes the links of one data type. With each
// action, stored types that memory no longer has are deleted. The descriptor counts for insert and
// delete only, so the update hook can pass an empty text.
void MEASUREMENTS_INVTYPESTABS(TPJO_Database& db, TExeCmdAction action, const String& dataTypeDescriptor) {
  TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  if (!description) return;
  TSClass_MeasurementInvTypes& invTypes = *description->GetInvTypes();
  // Runs before the comparison, so the types and links written are those that stand after it.
  invTypes.CheckRelations();
  const TSClass_TableStructure* sTypes = MesDescCached(db, u"INVTYPES");
  const TSClass_TableStructure* sTabs = MesDescCached(db, u"INVTABS");
  const String typesTable = MesDescTable(db, u"SYS_INVTYPES");
  const String tabsTable = MesDescTable(db, u"SYS_INVTABS");
  db.SDO_InTransaction([&] {
    if (sTypes && sTabs) {
      std::vector<String> stored;
      db.ReadFieldValues(typesTable, u"INV_TYPE", TSDO_SQLCondition(), false, &stored);
      // Marks the stored types that have a partner in memory. With A and B stored and B and C in
      // memory, an update changes B, inserts C and deletes A, which stayed unmarked.
      std::vector<bool> struck(stored.size(), false);
      TSDO_DF_ExecuteCommandSet set;
      TSDO_DF_ExecuteCommand* inserts = nullptr;
      TSDO_DF_ExecuteCommand* updates = nullptr;
      TSDO_DF_ExecuteCommand* deletes = nullptr;
      const TSClass_FieldDefs& defs = *sTypes->FieldDefs();
      // Makes a command when its first row is needed and stores it in the caller's variable for
      // the following rows. An action without rows of one kind thus creates no empty command.
      auto command = [&](TSDO_DF_ExecuteCommand*& cmd, TExeCmdAction a) -> TSDO_DF_ExecuteCommand& {
        if (!cmd) cmd = db.IDCMD_RecordActionCommand(a, nullptr, set, typesTable, u"INV_TYPE", defs, -1, false);
        return *cmd;
      };
      for (int i = 0; i < invTypes.Count(); ++i) {
        const TSClass_MeasurementInvType& it = *invTypes.InvType(i);
        bool isStored = false;
        for (size_t k = 0; k < stored.size(); ++k)
          if (!struck[k] && SameText(stored[k], it.Descriptor())) {
            struck[k] = isStored = true;
            break;
          }
        // The marking above must come before this exit. A type that is skipped here is still in
        // memory, and without its mark the loop below would delete it from the table.
        if (action == TExeCmdAction::tecmd_delete || (action == TExeCmdAction::tecmd_insert && isStored)) continue;
        MesDescRow(command(isStored ? updates : inserts,
                           isStored ? TExeCmdAction::tecmd_update : TExeCmdAction::tecmd_insert),
                   defs,
                   {{u"INV_TYPE", it.Descriptor()},
                    {u"INV_NAME", it.DisplayNameCLDefault()},
                    {u"INV_OPT", SDO_IntText(it.Options())}});
      }
      for (size_t k = 0; k < stored.size(); ++k)
        if (!struck[k]) MesDescRow(command(deletes, TExeCmdAction::tecmd_delete), defs, {{u"INV_TYPE", stored[k]}});
      if (!set.CommandSet.empty()) db.SDO_ExecuteCommandSet(set);
    }

    // The links are found by the data type alone, whichever types they belong to. The return
    // leaves only the lambda, so the changes to the types above remain part of the transaction.
    if (action == TExeCmdAction::tecmd_delete) {
      db.DeleteTableData(tabsTable, TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataTypeDescriptor));
      return;
    }
    // An update clears the whole link table, since the loop below writes the links of all types
    // again. An insert keeps the existing links and adds only those of the one data type.
    if (action == TExeCmdAction::tecmd_update) db.DeleteTableData(tabsTable, TSDO_SQLCondition(u"1=1"));
    if (!sTabs) return;
    TSDO_DF_ExecuteCommandSet set;
    TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, tabsTable,
                                                               u"INV_TYPE", *sTabs->FieldDefs(), -1, false);
    for (int i = 0; i < invTypes.Count(); ++i) {
      const TSClass_MeasurementInvType& it = *invTypes.InvType(i);
      if (action == TExeCmdAction::tecmd_insert) {
        if (it.HasDataType(dataTypeDescriptor))
          MesDescRow(*cmd, *sTabs->FieldDefs(), {{u"INV_TYPE", it.Descriptor()}, {u"DAT_TYPE", dataTypeDescriptor}});
        continue;
      }
      for (int k = 0; k < it.DataTypes()->LineCount(); ++k)
        MesDescRow(*cmd, *sTabs->FieldDefs(), {{u"INV_TYPE", it.Descriptor()}, {u"DAT_TYPE", it.DataTypes()->GetString(k)}});
    }
    // An insert for a data type that no type refers to produces no rows, and nothing is sent.
    if (cmd->DataRecords.Count() > 0) db.SDO_ExecuteCommandSet(set);
  });
}

void MEASUREMENTS_DATRELAT(TPJO_Database& db, TExeCmdAction action, const TSClass_MeasurementDataType& dataType) {
  const String table = MesDescTable(db, u"SYS_DATRELAT");
  db.SDO_InTransaction([&] {
    if (action != TExeCmdAction::tecmd_insert)
      db.DeleteTableData(table, TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataType.Descriptor()));
    if (action == TExeCmdAction::tecmd_delete) return;
    const TSClass_TableStructure* s = MesDescCached(db, u"DATRELAT");
    if (!s) return;
    // The first free id is fetched after the delete and inside the transaction. The new rows need
    // ids of their own, because children name their parent by id when the load rebuilds the tree.
    const int32_t first = db.GetFreeID(table, u"RELATIONID");
    TSDO_DF_ExecuteCommandSet set;
    TSDO_DF_ExecuteCommand* cmd = db.IDCMD_RecordActionCommand(TExeCmdAction::tecmd_insert, nullptr, set, table,
                                                               u"RELATIONID", *s->FieldDefs(), -1, false);
    dataType.COMPLEX_BuildRelations(*cmd, first);
    // A data type without relations gives no rows; after an update the table then holds none for
    // it.
    if (cmd->DataRecords.Count() > 0) db.SDO_ExecuteCommandSet(set);
  });
}

void MEASUREMENTS_CheckTimeStampVersion(TPJO_Database& db, const TSClass_MeasurementDataType& dataType) {
  // One of the two signs is enough to write version 4. Without either, the stored version is not
  // touched.
  if (dataType.INFO_UseTimeStamp() || dataType.INFO_HasTimeStampParameter()) db.SYSINFO_WriteDBVersion(4);
}

// ================================================================ dictionaries

void MEASUREMENTS_LoadDataTypeDictionaries(TPJO_Database& db, TSClass_MeasurementDataType& dataType,
                                           std::vector<String>& missing) {
  // The flag is set at the end even when dictionaries could not be loaded, so a data type reports
  // its missing ones on the first pass only.
  if (dataType.DicsLoaded) return;
  const String invType = dataType.INFO_FindFirstInvTypeDescriptor();
  if (!invType.empty() && db.DatabaseOTD()) {
    const String objectType = db.DatabaseOTD()->FindObjectTypeDescriptorForInvType(invType);
    if (!objectType.empty() &&
        std::none_of(db.DatDictObjectTypes.begin(), db.DatDictObjectTypes.end(),
                     [&](const String& s) { return SameText(s, objectType); })) {
      // The object type is noted whether or not an install hook is set, so several data types with
      // the same object type lead to one attempt per load.
      db.DatDictObjectTypes.push_back(objectType);
      if (const auto& install = PJO_ObjectTypeServices().CheckInstallObjectType) install(*db.DatabaseOTD(), objectType);
    }
  }
  std::vector<String> dictionaries;
  // Collects over the whole tree, because the caller visits only the root data types and those
  // moved into groups would otherwise be left out.
  std::vector<const TSClass_MeasurementDataType*> tree;
  dataType.COMPLEX_GetPointer(tree);
  for (const TSClass_MeasurementDataType* dt : tree)
    if (const TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups()) groups->DICT_GetList(dictionaries);
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  std::vector<String> seen;
  for (const String& d : dictionaries) {
    // The list seen covers one data type, while missing runs across all of them. A dictionary used
    // by two data types is requested twice but reported once.
    if (d.empty() || std::find(seen.begin(), seen.end(), d) != seen.end()) continue;
    seen.push_back(d);
    bool loaded = false;
    // An exception counts the same as a failed load, and so does an absent registration. One
    // dictionary that cannot be read does not keep the others from loading.
    try {
      loaded = registration && registration->LoadDictionary(d, &db);
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded && std::find(missing.begin(), missing.end(), d) == missing.end()) missing.push_back(d);
  }
  dataType.DicsLoaded = true;
}

void MEASUREMENTS_LoadDictionaries(TPJO_Database& db) {
  TSClass_MeasurementDescription* description = MEASUREMENTS_DatabaseINV(db);
  if (!description) return;
  std::vector<String> missing;
  TSClass_MeasurementDataTypes& dataTypes = *description->GetDataTypes();
  // Goes through all data types before an error is raised, so that one message names every missing
  // dictionary, joined by commas as in D1,D2.
  for (int i = 0; i < dataTypes.Count(); ++i) MEASUREMENTS_LoadDataTypeDictionaries(db, *dataTypes.DataType(i), missing);
  if (missing.empty()) return;
  String names;
  for (size_t i = 0; i < missing.size(); ++i) names += (i ? u"," : u"") + missing[i];
  throw EStavixError::CreateResFmt(7527, {names});
}

// ================================================================ queries

bool MEASUREMENTS_DataTypeExist(TPJO_Database& db, const String& dataTypeDescriptor) {
  // Asks the table and not the description in memory. The value read is not used; the number
  // returned by the call decides.
  String value;
  return db.GetFieldValue(MesDescTable(db, u"SYS_DATTYPES"), u"DAT_TYPE",
                          TSDO_SQLCondition::Compare(u"DAT_TYPE", u"=", dataTypeDescriptor), value) > 0;
}

// ================================================================ hooks of the project store

void RegisterDatabaseMeasurementServices() {
  // Hands the project store the functions through which it reaches the code above. They are plain
  // assignments, so a second call sets the same hooks again.
  TPJO_OpenServices& open = PJO_OpenServices();
  open.LoadMeasurementDescription = [](TPJO_Database& db) { MEASUREMENTS_LoadSystemData(db); };
  open.HasDatTypes = [](const TPJO_Database& db) {
    const TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db);
    return d && d->GetDataTypes()->Count() > 0;
  };
  open.DataTypeConditionsHold = [](const TPJO_Database& db, const TSClass_StringList& conditions) {
    // Without a description the conditions are checked against a new, empty one, so the same rules
    // give the answer in both cases.
    if (const TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db))
      return d->DESCRIPTION_CheckDataTypeConditions(conditions);
    return TS_Stavix::CreateRoot<TSClass_MeasurementDescription>()->DESCRIPTION_CheckDataTypeConditions(conditions);
  };
  TPJO_Database::PRJDEF_MeasurementServices().FindInvType =
      [](const TPJO_Database& db, const String& invType, bool withSystem, TPJO_Database::TPrjDefInvType& info) {
        // The database's own type comes first; the system description is asked only when that
        // finds nothing and the caller allows it. When the result is false, info is unchanged.
        const TSClass_MeasurementInvType* it = nullptr;
        if (const TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db)) it = d->GetInvTypes()->FindInvType(invType);
        if (!it && withSystem)
          if (const TSClass_MeasurementDescription* system = GetSystemMeasurementDescription())
            it = system->GetInvTypes()->FindInvType(invType);
        if (!it) return false;
        info.Property2 = it->DisplayNameCLDefault();
        info.DisplayName = it->DisplayNameUILocalized();
        info.RegisterType = int32_t(it->GetRegTyp());
        return true;
      };
  // The data-type rights of the user go to a copy of the description made
  // for this connection's user; the description read before stays untouched.
  PJO_RightsServices().SetDataTypeOptions = [](TPJO_Database& db, const TSClass_UserRights& rights) {
    const TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db);
    // Without a data-type right the options would not change, so no copy is made.
    if (!d || !MesDescHasDataTypeRights(rights)) return;
    StavixPtr<TSClass_MeasurementDescription> own = d->CloneForUser();
    own->USERRIGHTS_SetDataTypeOptions(rights);
    // The copy is finished before this line, because the reset ends the database's hold on the
    // description that d points to.
    db.DatabaseINV.reset(own.release());
  };
  TDatabaseProjectServices& project = DatabaseProjectServices();
  // Hands out a plain pointer; the database keeps its hold on the description, and a later load or
  // change of rights replaces it.
  project.DatabaseINV = [](const TPJO_Database& db) -> TS_Stavix* { return db.DatabaseINV.get(); };
  project.AddPossibleInvTypes = [](TPJO_Database& db, const std::vector<String>& invTypes) {
    TSClass_MeasurementDescription* d = MEASUREMENTS_DatabaseINV(db);
    return d && d->GetInvTypes()->AddPossibleInvTypes(invTypes);
  };
  project.UpdateInvTypeTables = [](TPJO_Database& db) {
    MEASUREMENTS_INVTYPESTABS(db, TExeCmdAction::tecmd_update, String());
  };
}

}  // namespace stavix
