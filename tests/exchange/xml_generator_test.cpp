// The node generators of an XML export template over tables built in code:
// a table node sees the record ids as values and generates over an external
// table of the project database, the layer generator over a layer table and
// over the interval tables of layer versions, the sub-layer generator inside
// a layer, the casing generator inside a piezometer and the SEP3 lithology's
// internal error.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/StavixMessages.h"
#include "database/SDO_Driver.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "projectstore/PJO_Database.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

using test::XmlFieldSpec;

class XmlGenerators : public test::XmlFixture {
 protected:
  // A borehole with the head record (elevation 100) and the layer variables
  // LTOP, LBOT and LTOPNN (the elevation of the layer's top).
  StavixPtr<TSClass_StavixObject> MakeBorehole() {
    auto o = MakeObject(u"BOREHOLE");
    AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}, {u"ZCOORDB", u"100"}});
    TSClass_ObjectTypeVars* vars = o->ObjectTypeDefinitions()->ObjectTypes()->ObjectType(0)->ObjectTypeVars();
    vars->AddVar(u"LTOP", u"Layer top", 1, u"15");
    vars->AddVar(u"LBOT", u"Layer base", 1, u"16");
    vars->AddVar(u"LTOPNN", u"Layer top elevation", 1, u"17");
    return o;
  }

  // Adds a table structure (LOC_ID and RECID first) to the object's type.
  static void AddStructure(TSClass_StavixObject& o, const char16_t* descriptor, int tableType, bool depthNumbered,
                           std::initializer_list<XmlFieldSpec> fields) {
    TSClass_ObjectTypeDefinitions& d = *o.ObjectTypeDefinitions();
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
    s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
    for (const XmlFieldSpec& f : fields) s->FieldDefs()->AddField(f.Name, f.Type, f.Len, f.Dec);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(descriptor);
    s->Description()->SetTab_Type(uint16_t(tableType));
    s->Description()->SetFlag(8, depthNumbered);
    s->ObjectTypeStructureChecked = true;
    d.ObjectTypes()->ObjectType(0)->TableNames()->AddString(descriptor);
  }

  // A node of the type with the attributes soil, top and bottom of its layer.
  static TSClass_XML_Node* AddLayerNode(TSClass_XML_Node* parent, const String& tag, TTransformItemType type,
                                        const String& sourceTable = String()) {
    TSClass_XML_Node* n = AddNode(parent, tag, type);
    if (!sourceTable.empty()) n->TransformItem()->Table()->SetSourceTable(sourceTable);
    AddMacroAttribute(n, u"soil", u"$SOIL$");
    AddMacroAttribute(n, u"top", u"$%LTOP$");
    AddMacroAttribute(n, u"bottom", u"$%LBOT$");
    return n;
  }
};

// ------------------------------------------------------------------ table nodes

TEST_F(XmlGenerators, TableNodesSeeTheRecordIdsAsValues) {
  auto o = MakeBorehole();
  const std::pair<int32_t, const char16_t*> layers[] = {{5, u"U"}, {9, u"S"}, {12, u"G"}};
  for (const auto& [id, soil] : layers) AddRecord(*o, u"BHLAYERS", {{u"SOIL", soil}})->RecordID = id;
  NewTemplate(u"root");
  auto* all = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  all->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  all->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  AddMacroAttribute(all, u"id", u"$RECID$");
  AddMacroAttribute(all, u"soil", u"$SOIL$");
  // The generator condition sees them too.
  auto* picked = AddNode(Root(), u"picked", TTransformItemType::Transform_Table);
  picked->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  picked->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  picked->TransformItem()->Table()->SetGeneratorCondition(u"$RECID$=9");
  AddMacroAttribute(picked, u"soil", u"$SOIL$");
  auto* sub = AddNode(Root(), u"layers", TTransformItemType::Transform_Table);
  sub->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  AddNode(sub, u"id", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$RECID$");
  EXPECT_EQ(Run(std::move(o)),
            "root[layer id=5 soil=U,layer id=9 soil=S,layer id=12 soil=G,picked soil=S,"
            "layers[id '5',id '9',id '12']]");
}

// An external table of the project database: the rows of the object, read
// with the project and location as bound values.
TEST_F(XmlGenerators, TableNodesGenerateOverTheObjectsRowsOfAnExternalTable) {
  const std::string file = (dir_ / "project.db").string();
  {
    auto c = SDO_OpenSQLiteConnection(FromUtf8(file), false);
    c->ExecuteDirect(u"CREATE TABLE EXTVALUES (PRJ_ID TEXT, LOCID INTEGER, KIND TEXT)");
    c->ExecuteDirect(u"INSERT INTO EXTVALUES VALUES ('PRJ001', 7, 'a'), ('PRJ001', 8, 'x'), ('PRJ002', 7, 'y'), "
                     u"('PRJ001', 7, 'b')");
  }
  TPJO_Database database(TSDO_DataBaseType::FDC_DataBase, u"Ext");
  database.SDO_OpenConnection(u"DriverID=SQLite;Database=" + FromUtf8(file), String(), true);
  NewTemplate(u"root");
  for (const char16_t* table : {u"EXTVALUES", u"NOSUCH"}) {
    auto* ext = AddNode(Root(), u"ext", TTransformItemType::Transform_Table);
    ext->TransformItem()->Table()->SetSourceTableType(TSourceTableType::stt_ExternalTable);
    ext->TransformItem()->Table()->SetSourceTable(table);
    ext->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
    ext->SetNodeText(table);
    AddMacroAttribute(ext, u"kind", u"$KIND$");
  }
  StavixPtr<TS_Stavix> c = doc_->CreateCopy();
  StavixPtr<TSClass_XML_Document> copy(static_cast<TSClass_XML_Document*>(c.release()));
  copy->LocObj = MakeBorehole();
  copy->Database = &database;
  copy->PrepareWithDefinitions(false);
  EXPECT_EQ(copy->ExternalTableNames, StringList{u"EXTVALUES"});
  copy->RunTransformation();
  EXPECT_EQ(test::DumpXml(copy->WriteXML()), "root[ext kind=a 'EXTVALUES',ext kind=b 'EXTVALUES',ext kind= 'NOSUCH']");
}

// ------------------------------------------------------------------ layer generator

TEST_F(XmlGenerators, LayerGeneratorAppendsOneCopyPerLayerWithItsLayerVariables) {
  auto o = MakeBorehole();
  AddStructure(*o, u"LAYERS2", 2, false, {{u"DEPTH", u"N", 10, 2}, {u"SOIL", u"C", 10, 0}});
  const std::pair<const char16_t*, const char16_t*> layers[] = {{u"1.5", u"U"}, {u"4", u"S"}, {u"7.25", u"G"}};
  for (const auto& [depth, soil] : layers) AddRecord(*o, u"LAYERS2", {{u"DEPTH", depth}, {u"SOIL", soil}});
  NewTemplate(u"root");
  AddNode(Root(), u"a")->SetNodeText(u"1");
  auto* gen = AddLayerNode(Root(), u"layer", TTransformItemType::Transform_LayerGenerator, u"LAYERS2");
  AddMacroAttribute(gen, u"nn", u"$%LTOPNN$");
  AddNode(Root(), u"b")->SetNodeText(u"2");
  // without the table the generator stays as it is
  auto* none = AddNode(Root(), u"none", TTransformItemType::Transform_LayerGenerator);
  none->TransformItem()->Table()->SetSourceTable(u"NOSUCH");
  none->SetNodeText(u"static");
  EXPECT_EQ(Run(std::move(o)),
            "root[a '1',b '2',none 'static',"
            "layer soil=U top=0.00 bottom=1.50 nn=100.00,"
            "layer soil=S top=1.50 bottom=4.00 nn=98.50,"
            "layer soil=G top=4.00 bottom=7.25 nn=96.00]");
}

TEST_F(XmlGenerators, LayerGeneratorOverAVersionTableTakesTheIntervalsLayers) {
  auto o = MakeBorehole();
  AddStructure(*o, u"SVTIT", 18, false, {{u"INTV", u"N", 4, 0}, {u"NAME", u"C", 20, 0}});
  AddStructure(*o, u"SVLAY", 19, false,
               {{u"INTV", u"N", 4, 0}, {u"DEPTH", u"N", 10, 2}, {u"SOIL", u"C", 10, 0}});
  AddRecord(*o, u"SVTIT", {{u"INTV", u"1"}, {u"NAME", u"first"}});
  AddRecord(*o, u"SVTIT", {{u"INTV", u"2"}, {u"NAME", u"second"}});
  AddRecord(*o, u"SVTIT", {{u"NAME", u"none"}});  // no interval: the generator has nothing to go over
  const std::tuple<const char16_t*, const char16_t*, const char16_t*> rows[] = {
      {u"1", u"2", u"U"}, {u"2", u"1", u"S"}, {u"2", u"3", u"G"}, {u"1", u"4", u"T"}};
  for (const auto& [intv, depth, soil] : rows)
    AddRecord(*o, u"SVLAY", {{u"INTV", intv}, {u"DEPTH", depth}, {u"SOIL", soil}});
  // the interval tables, made as loading the object makes them
  o->RUNTIME_PrepareTempTables();
  ASSERT_NE(o->TABLES_FindTable(u"SV_V0002"), nullptr);
  NewTemplate(u"root");
  auto* version = AddNode(Root(), u"version", TTransformItemType::Transform_Table);
  version->TransformItem()->Table()->SetSourceTable(u"SVTIT");
  version->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  AddMacroAttribute(version, u"name", u"$NAME$");
  auto* layer = AddNode(version, u"layer", TTransformItemType::Transform_LayerGenerator);
  layer->TransformItem()->Table()->SetSourceTable(u"SVLAY");
  layer->SetNodeText(u"static");
  AddNode(layer, u"soil", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$SOIL$");
  AddMacroAttribute(layer, u"bottom", u"$%LBOT$");
  EXPECT_EQ(Run(std::move(o)),
            "root[version name=first[layer bottom=2.00[soil 'U'],layer bottom=4.00[soil 'T']],"
            "version name=second[layer bottom=1.00[soil 'S'],layer bottom=3.00[soil 'G']],"
            "version name=none[layer 'static']]");
}

// ------------------------------------------------------------------ sub-layers

TEST_F(XmlGenerators, SubLayersFollowTheirLayersOtherChildrenAndLeaveTheLayerItsVariables) {
  auto o = MakeBorehole();
  AddStructure(*o, u"DNLAYERS", 2, true,
               {{u"LAYERID", u"N", 4, 0}, {u"LAYERCNT", u"N", 4, 0}, {u"DFROM", u"N", 10, 2},
                {u"DTO", u"N", 10, 2}, {u"SOIL", u"C", 10, 0}});
  const std::tuple<const char16_t*, const char16_t*, const char16_t*, const char16_t*, const char16_t*> rows[] = {
      {u"1", u"0", u"", u"2", u"S"},        // layer 1 from 0 to 2
      {u"1", u"1", u"0", u"0.5", u"fS"},    // its components
      {u"1", u"2", u"0.5", u"2", u"mS"},
      {u"2", u"0", u"", u"5", u"G"}};       // layer 2 without components
  for (const auto& [id, cnt, from, to, soil] : rows)
    AddRecord(*o, u"DNLAYERS",
              {{u"LAYERID", id}, {u"LAYERCNT", cnt}, {u"DFROM", from}, {u"DTO", to}, {u"SOIL", soil}});
  NewTemplate(u"root");
  auto* layer = AddLayerNode(Root(), u"layer", TTransformItemType::Transform_LayerGenerator, u"DNLAYERS");
  AddLayerNode(layer, u"sub", TTransformItemType::Transform_SubLayer);
  AddNode(layer, u"note")->SetNodeText(u"n");
  // outside a layer there is no table: the sub-layer node goes
  AddNode(Root(), u"lost", TTransformItemType::Transform_SubLayer)->SetNodeText(u"static");
  EXPECT_EQ(Run(std::move(o)),
            "root[layer soil=S top=0.00 bottom=2.00[note 'n',sub soil=fS top=0.00 bottom=0.50,"
            "sub soil=mS top=0.50 bottom=2.00],"
            "layer soil=G top=2.00 bottom=5.00[note 'n']]");
}

// ------------------------------------------------------------------ casing

TEST_F(XmlGenerators, CasingCopiesStandAtTheirPlaceOverThePiezometersTable) {
  auto o = MakeBorehole();
  o->CategorieTables[0] = TS_Stavix::CreateRuntime<TSClass_Tables>(o.get());
  const std::vector<const char16_t*> categories[] = {{u"x1", u"x2"}, {}, {u"y1"}};
  for (const auto& pipes : categories) {
    auto* t =
        static_cast<TSClass_Table*>(o->CategorieTables[0]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    t->FieldDefs()->AddField(u"PIPE", u"C", 5, 0);
    for (const char16_t* pipe : pipes) t->AppendRecord()->SetValue(0, pipe);
  }
  NewTemplate(u"root");
  auto* piezo = AddNode(Root(), u"piezo", TTransformItemType::Transform_PiezoGenerator);
  AddMacroAttribute(piezo, u"tour", u"$TOURID$");
  AddNode(piezo, u"head")->SetNodeText(u"h");
  AddMacroAttribute(AddNode(piezo, u"casing", TTransformItemType::Transform_Piezo), u"pipe", u"$PIPE$");
  AddNode(piezo, u"tail")->SetNodeText(u"t");
  // without a table in its call the casing node is removed without copies
  AddNode(Root(), u"casing", TTransformItemType::Transform_Piezo)->SetNodeText(u"static");
  AddNode(Root(), u"end")->SetNodeText(u"e");
  EXPECT_EQ(Run(std::move(o)),
            "root[piezo tour=1[head 'h',casing pipe=x1,casing pipe=x2,tail 't'],"
            "piezo tour=3[head 'h',casing pipe=y1,tail 't'],end 'e']");
}

// A casing node stays in its parent's list while it multiplies: when the
// copies exceed the node budget the parent's children are freed and the
// casing node, removed afterwards, must still be alive.
TEST_F(XmlGenerators, CasingThatRunsOutOfNodesLeavesAnEmptyParentAndAMemoryError) {
  auto o = MakeBorehole();
  for (int i = 0; i < 230; ++i) AddRecord(*o, u"BHLAYERS", {{u"SOIL", u"S"}});
  NewTemplate(u"root");
  auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  AddMacroAttribute(AddNode(layer, u"casing", TTransformItemType::Transform_Piezo), u"soil", u"$SOIL$");
  StavixPtr<TSClass_XML_Document> run;
  EXPECT_NE(Run(std::move(o), &run), "!");
  ASSERT_TRUE(run->ExportErrorList);
  ASSERT_GT(run->ExportErrorList->Count(), 0);
  EXPECT_EQ(run->ExportErrorList->Item(0)->ErrorType(), TExportErrorType::eet_MemoryFail);
  EXPECT_EQ(run->ExportErrorList->Item(0)->NodeName(), u"layer");
  // The layer copies stop at the budget too: every layer copy made handed its
  // casing node to the document, also the one whose copies failed.
  ASSERT_EQ(run->ExportErrorList->Count(), 2);
  EXPECT_EQ(run->ExportErrorList->Item(1)->NodeName(), u"root");
  int32_t casings = 0;
  for (const auto& n : run->NotNeededNodes)
    if (static_cast<const TSClass_XML_Node*>(n.get())->TagName() == u"casing") ++casings;
  EXPECT_EQ(run->ExportErrorList->Item(1)->Description(), GetMessageFmt(8436, {casings, int32_t(230)}));
}

// ------------------------------------------------------------------ SEP3 lithology

// Secondary components without a main one have no shares: the node shows the
// internal error and the rest of the layer is still produced.
TEST_F(XmlGenerators, Sep3LithologyWithoutAMainComponentShowsTheInternalError) {
  auto o = MakeObject(u"ABDBSEP3");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  AddRecord(*o, u"BHLAYERS", {{u"PETRO", u"u,t"}, {u"SOIL", u"U"}});
  NewTemplate(u"root");
  auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  AddNode(layer, u"c", TTransformItemType::Transform_LithoSEP3);
  AddNode(layer, u"soil", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$SOIL$");
  EXPECT_EQ(Run(std::move(o)),
            "root[layer[c 'invalid inputdata: (internal Error: 5253/210111    AN=2AH=0) ',soil 'U']]");
}

}  // namespace
}  // namespace stavix
