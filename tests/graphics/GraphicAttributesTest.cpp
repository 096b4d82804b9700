/*
 * Checks the classes that tie a graphic object to an object type and its attribute tables: their
 * registered ids, their starting values and what they offer the clipboard. The longest test builds
 * definitions with table structures and an object type naming some of them. SetFromObjectType then
 * has to look the names up, sort the tables by their options word and drop what an earlier call
 * had taken. Message tables and class tables are loaded before each test, since the tests compare
 * class names with message texts and look classes up by id.
 */
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "graphics/TS_GraphicAttributes.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {
namespace {

class GraphicAttributesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    RegisterAllClassTables();
    AddGraphicAttributeClasses();
  }
};

TEST_F(GraphicAttributesTest, ClassesAreRegisteredUnderTheirIds) {
  EXPECT_EQ(GetStavixClass(390), &TSClass_GraphicObjectLink::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(346), &TSClass_ObjectTypeDescription::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(509), &TSClass_GraphicAttributes::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(510), &TSClass_GraphicElementAttributes::StaticClassInfo());
}

TEST_F(GraphicAttributesTest, NewObjectLinkFeedsFromTheFirstObjectOfTheReportQuery) {
  auto link = TS_Stavix::CreateRoot<TSClass_GraphicObjectLink>();
  EXPECT_EQ(link->MFrameObjIndex(), 1);
  EXPECT_EQ(link->QueryName(), u"->UTQREP");
  EXPECT_EQ(link->GetUserClassName(), GetMessage(3141));
  EXPECT_EQ(link->GetClassChangeMsg(), 203);

  auto attrs = TS_Stavix::CreateRoot<TSClass_GraphicElementAttributes>();
  EXPECT_TRUE(attrs->IsEmpty());
  EXPECT_EQ(attrs->GetUserClassName(), GetMessage(2751));
}

TEST_F(GraphicAttributesTest, AttributeObjectsOfferNothingToPasteOrInsert) {
  auto values = TS_Stavix::CreateRoot<TSClass_GraphicElementAttributes>();
  auto tables = TS_Stavix::CreateRoot<TSClass_GraphicAttributes>();
  // The casts to the common base let two pointers of different classes stand in one list.
  for (const TS_Stavix* o : {static_cast<const TS_Stavix*>(values.get()), static_cast<const TS_Stavix*>(tables.get())}) {
    TTS_ClipboardInfo info;
    o->GetClipboardInfo(&o->ClassInfo(), info);
    EXPECT_EQ(info.ClipboardInfo, 0) << ToUtf8(o->GetUserClassName());
  }
}

TEST_F(GraphicAttributesTest, SetFromObjectTypeTakesTablesByTheirOptionsWord) {
  auto defs = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  struct Table {
    const char16_t* desc;
    uint32_t options;
    uint16_t kind;
  };
  // POLYS, with options 1, has to end up as the polyline table. None of the four may appear as the
  // line table: LINES3 carries options 3, SKIPPED 2 with a different kind, and OTHER 0.
  const Table tables[] = {{u"LINES3", 3, 1}, {u"POLYS", 1, 1}, {u"SKIPPED", 2, 65510}, {u"OTHER", 0, 1}};
  for (const Table& t : tables) {
    auto* s = static_cast<TSClass_TableStructure*>(
        defs->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Desc(t.desc);
    s->Description()->SetTab_Opt(t.options);
    s->Description()->SetTab_Type(t.kind);
  }
  TSClass_ObjectType* type = defs->ObjectTypes()->AddObjectType(u"LTP", u"Line types", 32);
  for (const Table& t : tables) type->TableNames()->AddString(t.desc);
  // A name without a table structure; the call has to pass over it and still take POLYS.
  type->TableNames()->AddString(u"MISSING");

  auto attrs = TS_Stavix::CreateRoot<TSClass_GraphicAttributes>();
  EXPECT_FALSE(attrs->Defined());
  attrs->SetFromObjectType(*type);
  EXPECT_TRUE(attrs->Defined());
  EXPECT_EQ(attrs->ObjectTypeDescription()->Descriptor(), u"LTP");
  EXPECT_EQ(attrs->ObjectTypeDescription()->DisplayName(), u"Line types");
  EXPECT_EQ(attrs->ObjectTypeDescription()->Options(), 32u);
  EXPECT_EQ(attrs->PolylineAttributes()->Description()->Tab_Desc(), u"POLYS");
  EXPECT_EQ(attrs->LineAttributes()->Description()->Tab_Desc(), u"");

  // A second object type resets both tables first.
  TSClass_ObjectType* other = defs->ObjectTypes()->AddObjectType(u"LTP2", u"More", 32);
  // OTHER has options 0 and fills no polyline table, so an empty description afterwards proves
  // that POLYS from the first call was removed.
  other->TableNames()->AddString(u"OTHER");
  attrs->SetFromObjectType(*other);
  EXPECT_EQ(attrs->PolylineAttributes()->Description()->Tab_Desc(), u"");
  EXPECT_EQ(attrs->ObjectTypeDescription()->Descriptor(), u"LTP2");
}

}  // namespace
}  // namespace stavix
