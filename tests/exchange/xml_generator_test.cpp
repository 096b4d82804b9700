// The node generators of an XML export template over tables built in code:
// a table node sees the record ids as values.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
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

}  // namespace
}  // namespace stavix
