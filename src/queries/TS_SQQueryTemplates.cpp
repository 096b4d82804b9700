// The query templates of an object query: prepared single queries that link
// a table or a measurement data type of a project database to its location
// register, derived from the database's object-type definitions and
// measurement description, and laid out as a tree of named nodes.
#include <algorithm>
#include <set>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"
#include "queries/SQMeasurementDescription.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_SQTables.h"
#include "queries/TS_TableRelation.h"

namespace stavix {

namespace {

// "The location register %s is not among the main tables of the object type
// %s; its data-type templates cannot be joined."
constexpr uint16_t kTemplMsgNoLocReg = 60900;
// The table type given to data-type templates. It is not among the types for which table templates
// are generated, so FindObjectDataQueryTemplate can tell the two kinds apart by it.
constexpr int32_t kTemplDataTypeTabType = 17;

// The tables of one template in join order, with their relations.
struct TTempl_Joins {
  // Relations and Names run in parallel, one entry per table in the same order. Changes should go
  // through Add and Reset, which keep them in step.
  StavixPtr<TSClass_TableRelations> Relations;
  std::vector<String> Names;

  bool Has(const String& name) const {
    return std::any_of(Names.begin(), Names.end(), [&](const String& n) { return SameText(n, name); });
  }
  // Adds the table with its relation unless it is there; true when it was there.
  bool Add(const String& name, TJoinLevel level, const String& pk1, const String& pk2, const String& fk1) {
    // A table that is already present keeps its first relation, and the level and keys passed in
    // are ignored. This stops a main table from being joined a second time as the table of the
    // template.
    if (Has(name)) return true;
    Names.push_back(name);
    Relations->AddRelation(name, level, pk1, pk2, fk1);
    return false;
  }
  // The main tables of type 1 of the object type, each joined on project and location.
  void Reset(const TStringObjectList& mainTables, const String& locReg) {
    // Only the location register gets INVID as its foreign key, since data-type templates may join
    // their value table to it. The order of mainTables matters: the first one starts the join
    // text.
    Relations->FreeAll();
    Names.clear();
    for (const auto& m : mainTables) Add(m.first, TJoinLevel::jl_Main, u"PRJ_ID", u"LOCID", m.first == locReg ? u"INVID" : u"");
  }
};

}  // namespace

// Builds the join from the inside out, each step putting the text so far in parentheses. Tables A
// and B on level 1 give "(A INNER JOIN B ON (A.PRJ_ID = B.PRJ_ID) AND (A.LOCID = B.LOCID))".
// Without relations the text is empty.
String TSClass_SQQuery::TemplateJoinText(const TSClass_TableRelations& relations, bool fromLocReg,
                                         const String& objectType) {
  if (relations.Count() == 0) return String();
  const TSClass_TableRelation& first = *relations.Relation(0);
  String text = first.TableName();
  for (int i = 1; i < relations.Count(); ++i) {
    const TSClass_TableRelation& r = *relations.Relation(i);
    const TSClass_TableRelation& before = *relations.Relation(i - 1);
    const String name = r.TableName();
    switch (r.JoinLevel()) {
      case TJoinLevel::jl_Main:
      case TJoinLevel::jl_Level1: {
        // Main tables form a chain, each joined to the one before it with LEFT JOIN, so a location
        // without rows in them is kept. A level 1 table is joined to the first table with INNER
        // JOIN, so only locations with rows in it remain.
        const TSClass_TableRelation& left = r.JoinLevel() == TJoinLevel::jl_Main ? before : first;
        const String l = left.TableName();
        text = u"(" + text + (r.JoinLevel() == TJoinLevel::jl_Main ? u" LEFT JOIN " : u" INNER JOIN ") + name +
               u" ON (" + l + u"." + left.PK1() + u" = " + name + u"." + r.PK1() + u") AND (" + l + u"." +
               left.PK2() + u" = " + name + u"." + r.PK2() + u"))";
        break;
      }
      case TJoinLevel::jl_Level2:
      case TJoinLevel::jl_Level3: {
        // These levels join on a single key: FK1 of the left table with PK1 of the new one. The
        // left table is the one just before, except on level 2 with fromLocReg, where it is the
        // location register.
        const TSClass_TableRelation* from = &before;
        if (r.JoinLevel() == TJoinLevel::jl_Level2 && fromLocReg) {
          from = relations.Relation_LOCREG();
          // Without the register among the relations there is no left side for the join, so the
          // generation stops with a message naming the register and the object type.
          if (!from)
            throw EStavixError::CreateResFmt(kTemplMsgNoLocReg, {relations.Prefix_LOC + u"LOCREG", objectType});
        }
        text = u"(" + text + u" INNER JOIN " + name + u" ON " + from->TableName() + u"." + from->FK1() + u" = " +
               name + u"." + r.PK1() + u")";
        break;
      }
    }
  }
  return text;
}

namespace {

// What one generated template is about.
struct TTempl_Subject {
  // TableName holds the descriptor from the table description, while Table below holds the name
  // used in the joins and field references.
  String ObjectType, ObjectTypeName, TableName, TableDisplayName, DataTypeName;
  String Table;       // T: the template's main table
  String ValueTable;  // V: the measurement value table of a data-type template
};

// Fills a template from its finished joins. registerFlag takes INVID from the location register
// and not from the template's own table, dataFlag adds a value table whose SMPID identifies the
// result, and mesPoints chooses fields for measurements over those for locations.
void Templ_SetFields(TSClass_SQSingleQuery& t, const TTempl_Joins& joins, const String& joinText, const String& locReg,
                     bool registerFlag, bool dataFlag, bool mesPoints, const TTempl_Subject& subject) {
  t.SetQueryType(TSQ_SingleQueryType::sqsqt_UserTemplate);
  t.Tables()->AddTables(joins.Names);
  t.TemplateDef()->Join()->SetJoinText(joinText);
  t.SetDefaultTemplateFieldsToTable(locReg, TWhatFields::templateFields_Where);
  TSClass_SQTemplateDestFields& dest = *t.TemplateDef()->DestFields();
  const String& table = subject.Table;
  const String oid = dataFlag ? subject.ValueTable + u".SMPID" : String();
  // The numbers of the destination fields can be read from this branch: 1 project, 2 location, 3
  // INVID, 4 and 5 coordinates, 6 the identifying field, 7 EPSG. Project and location come from
  // the template's table, coordinates and EPSG from the register.
  if (mesPoints) {
    if (registerFlag) {
      t.Visuals()->AddVisual(locReg + u".LONGNAME");
      dest.SetField(3, locReg + u".INVID");
    } else {
      dest.SetField(3, table + u".INVID");
      // The fields and the texts between them form one label, such as "B1 : P2 (1.5 - 2.0m)":
      // location, measurement, then start and end depth.
      t.Visuals()->AddVisual(locReg + u".SHORTNAME", u" : ");
      t.Visuals()->AddVisual(table + u".INVNAME", u" (");
      t.Visuals()->AddVisual(table + u".INVZBEG", u" - ");
      t.Visuals()->AddVisual(table + u".INVZEND", u"m)");
    }
    dest.SetField(6, dataFlag ? oid : (registerFlag ? locReg : table) + u".INVID");
    dest.SetField(1, table + u".PRJ_ID");
    dest.SetField(2, table + u".LOCID");
    dest.SetField(4, locReg + u".XCOORD");
    dest.SetField(5, locReg + u".YCOORD");
    dest.SetField(7, locReg + u".EPSG");
  } else {
    t.SetDefaultTemplateFieldsToTable(locReg, TWhatFields::templateFields_Dest);
    // Set after the defaults for the destination fields, so that the choice made here for field 6
    // stands.
    dest.SetField(6, dataFlag ? oid : locReg + u".INVID");
    t.Visuals()->AddVisual(locReg + u".LONGNAME");
  }
  String description = GetMessage(3983) + u"\r\n\r\n";
  description += dataFlag ? GetMessageFmt(3993, {GetMessage(2142), subject.TableDisplayName, subject.DataTypeName,
                                                 subject.ObjectTypeName})
                          : GetMessageFmt(3992, {GetMessage(2142), subject.TableDisplayName, subject.ObjectTypeName});
  description += u"\r\n\r\n" + GetMessage(3991) + u"\r\n";
  // Lists the tables in join order, one per line, so the description shows what the join text is
  // made of.
  for (const String& name : joins.Names) description += u"\r\n" + name;
  t.SetDescription(description);
}

}  // namespace

// Adds the templates of each object type to the tree in three levels: object type, table,
// measurement data type. Each template gets its joins from TTempl_Joins, its text from
// TemplateJoinText and its fields from Templ_SetFields. PrepareAllTemplates must have created
// FAllTemplates; without it, or without object-type definitions, nothing is added.
void TSClass_SQQuery::GenerateJoinTableTemplates(TPJO_Database& db, TSClass_StavixTree& tree,
                                                 TSClass_StavixTreeNode* groupNode, TSQ_QueryResultType resultType) {
  const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  if (!otd || !FAllTemplates) return;
  const bool mesPoints = resultType == TSQ_QueryResultType::sqqrt_mes;
  const String prefix = db.OneTableSetPrefix();
  const String locReg = prefix + u"_LOC_LOCREG";
  const ISQMeasurementDescription* mes = SQMeasurementDescription();
  std::vector<TSQ_MesInvTypeInfo> invTypes;
  // Without a measurement description the list stays empty. The search for an investigation type
  // then finds nothing, and the code that uses mes is not reached.
  if (mes) mes->GetInvTypes(db, invTypes);

  TTempl_Joins joins;
  joins.Relations = TS_Stavix::CreateRoot<TSClass_TableRelations>();
  // Must agree with locReg: for the prefix "P1" this is "P1_LOC_", and with "LOCREG" added it
  // gives "P1_LOC_LOCREG".
  joins.Relations->Prefix_LOC = prefix + u"_LOC_";
  // The node keeps a pointer to its template as data. The clean-up at the end relies on this to
  // tell templates from mere group nodes.
  auto newTemplate = [&](const String& text, TSClass_StavixTreeNode* node, int32_t image) {
    TSClass_SQSingleQuery* t = FAllTemplates->AddQuery();
    t->TempTemplateName = text;
    return std::make_pair(t, tree.AddNameNode(node, text, t, image));
  };

  const TSClass_ObjectTypes& types = *otd->ObjectTypes();
  for (int o = 0; o < types.Count(); ++o) {
    const TSClass_ObjectType& type = *types.ObjectType(o);
    if (!type.IsObjectType()) continue;
    TTempl_Subject subject;
    subject.ObjectType = type.Descriptor();
    subject.ObjectTypeName = type.DisplayNameUILocalized();
    TStringObjectList mainTables, tables;
    otd->AddQueryObjectTypeTables(subject.ObjectType, mainTables, prefix, {1});
    otd->AddQueryObjectTypeTables(subject.ObjectType, tables, prefix, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 16, 18, 19});
    // Sorted by name without regard to case, which fixes the order of the templates in the tree
    // and in FAllTemplates.
    std::stable_sort(tables.begin(), tables.end(),
                     [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    // Created before it is known whether the type has any templates; if none follow, the node is
    // removed at the end.
    TSClass_StavixTreeNode* typeNode = tree.AddNameNode(groupNode, subject.ObjectTypeName, nullptr, 171);

    for (const auto& [tableName, object] : tables) {
      // the location register stands in the list without a structure of its own
      TSClass_TableStructure* structure = object ? object->As<TSClass_TableStructure>() : nullptr;
      if (!structure) continue;
      const TSClass_TableDescription& description = *structure->Description();
      const int32_t tableType = description.Tab_Type();
      // Tables of types 8 and 9 supply an INVID of their own, so their templates read it from the
      // table. For the other types it comes from the location register.
      const bool registerFlag = tableType != 8 && tableType != 9;
      // The joins are reused for each template, so they are set back to the main tables before the
      // next table is added.
      joins.Reset(mainTables, locReg);
      joins.Add(tableName, TJoinLevel::jl_Level1, u"PRJ_ID", u"LOCID", u"INVID");
      subject.TableName = description.Tab_Desc();
      subject.TableDisplayName = otd->GetTableDisplayName(subject.TableName);
      subject.Table = joins.Names.back();
      // The subject is shared by all tables of the type, and the data-type loop below fills these
      // two. Clearing them keeps values of the previous table out of this template.
      subject.ValueTable.clear();
      subject.DataTypeName.clear();
      const String joinText = TemplateJoinText(*joins.Relations, registerFlag, subject.ObjectType);
      auto [tableTemplate, tableNode] =
          newTemplate(subject.TableDisplayName, typeNode, structure->GetClassImageIndex());
      // These three values are the keys by which FindObjectDataQueryTemplate finds the template
      // again.
      tableTemplate->TempTemplateLocType = subject.ObjectType;
      tableTemplate->TempTemplateTabDesc = subject.TableName;
      tableTemplate->TempTemplateTabType = tableType;
      Templ_SetFields(*tableTemplate, joins, joinText, locReg, registerFlag, false, mesPoints, subject);

      if (tableType != 1 && tableType != 8 && tableType != 9) continue;
      const String invType = description.Tab_InvestigationType();
      const auto inv = std::find_if(invTypes.begin(), invTypes.end(),
                                    [&](const TSQ_MesInvTypeInfo& i) { return SameText(i.Descriptor, invType); });
      // Tables without an investigation type, or with one that the measurement description does
      // not list, get no data-type templates.
      if (invType.empty() || inv == invTypes.end()) continue;
      for (const String& dataTypeCode : inv->DataTypes) {
        TSQ_MesDataTypeInfo dataType;
        if (!mes->FindDataType(db, dataTypeCode, dataType, nullptr)) continue;
        joins.Reset(mainTables, locReg);
        // True when the table is one of the main tables. The value table is then joined through
        // the location register, otherwise through this table, which was just added as the last
        // one. The same value serves as registerFlag for the fields.
        const bool inMain = joins.Add(tableName, TJoinLevel::jl_Level1, u"PRJ_ID", u"LOCID", u"INVID");
        subject.Table = tableName;
        // Long data has its values in a table ending in VAL01 and needs a further join, from
        // PARAM_DESC to TAB_DESC of the SYS_MESSTRS table. Other data has a table ending in TAB01
        // and no further join. The prefix "P1" and the descriptor "XYZ" give "P1_MES_XYZVAL01" or
        // "P1_MES_XYZTAB01".
        if (dataType.LongData) {
          subject.ValueTable = prefix + u"_MES_" + dataType.Descriptor + u"VAL01";
          joins.Add(subject.ValueTable, TJoinLevel::jl_Level2, u"INVID", String(), u"PARAM_DESC");
          joins.Add(prefix + u"_SYS_MESSTRS", TJoinLevel::jl_Level3, u"TAB_DESC", String(), String());
        } else {
          subject.ValueTable = prefix + u"_MES_" + dataType.Descriptor + u"TAB01";
          joins.Add(subject.ValueTable, TJoinLevel::jl_Level2, u"INVID", String(), String());
        }
        subject.DataTypeName = dataType.DisplayName;
        const String dataJoin = TemplateJoinText(*joins.Relations, inMain, subject.ObjectType);
        auto [dataTemplate, dataNode] =
            newTemplate(dataType.DisplayName + u" (" + dataType.Descriptor + u")", tableNode, 111);
        (void)dataNode;
        dataTemplate->TempTemplateLocType = subject.ObjectType;
        dataTemplate->TempTemplateTabDesc = dataType.Descriptor;
        dataTemplate->TempTemplateTabType = kTemplDataTypeTabType;
        Templ_SetFields(*dataTemplate, joins, dataJoin, locReg, inMain, true, mesPoints, subject);
      }
    }
  }
  // object types without templates leave no node
  TSClass_StavixTreeNodes* nodes = groupNode ? groupNode->GetItems() : tree.GetItems();
  // Runs backwards because removing a node moves up those behind it. Nodes that carry a template
  // have data and stay, even without children.
  for (int i = nodes->Count() - 1; i >= 0; --i) {
    TSClass_StavixTreeNode* node = nodes->Node(i);
    if (!node->Data && !node->HasChildren()) nodes->AtFree(i);
  }
  // Done after the removal, so that the sort ids follow the nodes that remain.
  nodes->SetSortIDsByOrder();
}

// Starts a new template list and fills the tree from it: first the templates for this database,
// then, on request, the system queries under a second root. The nodes hold plain pointers to the
// templates, so a tree from an earlier call should not be used once the list has been replaced.
void TSClass_SQQuery::PrepareAllTemplates(TPJO_Database& db, TSClass_StavixTree& tree,
                                          TBuildQueryTemplateOptions options) {
  FAllTemplates = TS_Stavix::CreateRuntime<TSClass_SQSingleQueries>(this);
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, GetMessage(5861), nullptr, 95);
  auto newTemplate = [&](TSQ_SingleQueryType type, const String& text, TSClass_StavixTreeNode* node,
                         int32_t image) {
    TSClass_SQSingleQuery* t = FAllTemplates->AddQuery();
    t->SetQueryType(type);
    t->TempTemplateName = text;
    tree.AddNameNode(node, text, t, image);
    return t;
  };
  const TSClass_ObjectTypeDefinitions* otd = db.DatabaseOTD();
  const bool locations = GetQueryResultType() == TSQ_QueryResultType::sqqrt_loc;
  // Offers one template with many tables for the user to join. The three registers come first, and
  // HasTable keeps a structure of the same name from being added again. For measurements
  // tableTypes is ignored and every type except 33 is taken, which is why the call below passes an
  // empty set.
  auto addUserJoin = [&](const std::set<int>& tableTypes, bool withLayerQueryTable) {
    TSClass_SQSingleQuery* t = newTemplate(TSQ_SingleQueryType::sqsqt_UserJoin, GetMessage(2412), root, 125);
    for (const char16_t* name : {u"LOCREG", u"FILREG", u"PRBREG"}) t->Tables()->AddTable(name);
    const TSClass_TableStructures* structures = otd ? otd->TableStructures() : nullptr;
    for (int i = 0; structures && i < structures->Count(); ++i) {
      const TSClass_TableDescription& d = *structures->Structure(i)->Description();
      const bool taken = locations ? tableTypes.count(d.Tab_Type()) > 0 : d.Tab_Type() != 33;
      if (taken && !t->Tables()->HasTable(d.Tab_Desc())) t->Tables()->AddTable(d.Tab_Desc());
    }
    if (withLayerQueryTable) t->Tables()->AddTable(u"SLQLAYER");
  };
  auto addUserSQL = [&] {
    // Fetched before the new template is created, since afterwards the last entry would be the new
    // one itself. It is null when the list is still empty.
    const TSClass_SQSingleQuery* before =
        FAllTemplates->Count() > 0 ? FAllTemplates->Query(FAllTemplates->Count() - 1) : nullptr;
    TSClass_SQSingleQuery* t = newTemplate(TSQ_SingleQueryType::sqsqt_UserSQL, GetMessage(1949), root, 163);
    if (before) t->AssignClass(before);
    t->Tables()->FreeAll();
    // Set a second time because AssignClass takes over the settings of the template before it,
    // including its type.
    t->SetQueryType(TSQ_SingleQueryType::sqsqt_UserSQL);
  };

  if (locations) {
    if (options & bqtop_AddLOCREG)
      InitLocRegQuery(*newTemplate(TSQ_SingleQueryType::sqsqt_DefaultJoin, GetMessage(2316), root, 126), db);
    GenerateJoinTableTemplates(db, tree, root, TSQ_QueryResultType::sqqrt_loc);
    if (options & bqtop_AddUserJoins)
      addUserJoin({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 22, 23, 26, 27, 28, 29, 30, 31, 32},
                  (options & bqtop_AddSLQTabs) != 0);
  } else {
    GenerateJoinTableTemplates(db, tree, root, TSQ_QueryResultType::sqqrt_mes);
    if (options & bqtop_AddUserJoins) addUserJoin({}, false);
  }
  if (options & bqtop_AddUserSQL) addUserSQL();

  if (!(options & bqtop_AddSystemQueries)) return;
  TSClass_StavixTreeNode* systemRoot = tree.AddNameNode(nullptr, GetMessage(5862), nullptr, 95);
  // The shared pointer is held for the whole loop, so the queries reached through it stay valid
  // while they are copied.
  const std::shared_ptr<const TSClass_SQSystemQueries> systemQueries = SystemQueries();
  for (int i = 0; systemQueries && i < systemQueries->Count(); ++i) {
    const TSClass_SQQuery* query = systemQueries->SystemQuery(i)->GetSQQuery();
    // A system query is offered only if it gives the same kind of result as this query and its own
    // condition holds for the database.
    if (!query || query->GetQueryResultType() != GetQueryResultType() || !query->CheckSysTemplateCondition(db))
      continue;
    const TSClass_SQSingleQueries& singles = *query->Queries()->UnionQueries();
    for (int k = 0; k < singles.Count(); ++k) {
      const TSClass_SQSingleQuery& single = *singles.Query(k);
      // Each part of a union becomes a template of its own, so a system query with three parts
      // adds three nodes.
      TSClass_SQSingleQuery* t = newTemplate(single.QueryType(), single.Name(), systemRoot, 235);
      t->AssignClass(&single);
      // Set again after AssignClass, so that the template keeps the name of the part it was copied
      // from.
      t->TempTemplateName = single.Name();
    }
  }
}

// Returns the first match in the order of creation, or null if none fits or no templates were
// prepared. Object type and table type must both agree; an empty table descriptor accepts any
// table. For a data-type template, pass 17 as the type and the descriptor of the data type as the
// table.
TSClass_SQSingleQuery* TSClass_SQQuery::FindObjectDataQueryTemplate(const String& objectDescriptor,
                                                                    const String& objectTableDescriptor,
                                                                    int32_t objectDataType) const {
  if (!FAllTemplates) return nullptr;
  for (int i = 0; i < FAllTemplates->Count(); ++i) {
    TSClass_SQSingleQuery* t = FAllTemplates->Query(i);
    if (!SameText(t->TempTemplateLocType, objectDescriptor) || t->TempTemplateTabType != objectDataType) continue;
    if (objectTableDescriptor.empty() || SameText(t->TempTemplateTabDesc, objectTableDescriptor)) return t;
  }
  return nullptr;
}

}  // namespace stavix
