// The structure definition of field-definition tables.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDef.h"
#include "queries/TS_StructureDefinition.h"

namespace stavix {
namespace {

// The definition is a global object: it is created after the messages and classes are registered,
// reached through StructureDefinition() and null again once it is freed.
TEST(StructureDefinition, HoldsTheThirteenColumnsOfAFieldDefinitionTable) {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddStructureDefinitionClasses();
  CreateStructureDefinition();
  const TSClass_StructureDefinition* def = StructureDefinition();
  ASSERT_NE(def, nullptr);
  struct Column {
    const char16_t* name;
    const char16_t* type;
    int length;
    uint32_t options;
    uint16_t longName;
  } columns[] = {
      {u"TAB_DESC", u"C", 8, 1, 3669},   {u"FIELD_NAME", u"C", 10, 0, 3470}, {u"FIELD_TYPE", u"C", 1, 0, 7785},
      {u"FIELD_LEN", u"N", 4, 0, 7087},  {u"FIELD_DEC", u"N", 1, 0, 7086},   {u"FIELD_CNT", u"N", 4, 0, 3674},
      {u"FIELD_OPT", u"N", 10, 0, 3675}, {u"FIELD_LONG", u"C", 140, 0, 2051}, {u"FIELD_DIC", u"C", 8, 0, 7787},
      {u"FIELD_GRP", u"C", 3, 0, 1816},  {u"FIELD_UNIT", u"C", 40, 0, 6317}, {u"FIELD_FMT", u"C", 40, 0, 3676},
      {u"FIELD_DEF", u"C", 120, 0, 7786},
  };
  const TSClass_FieldDefs* fields = def->FieldDefs();
  // Asserted before the loop, because a shorter list would make the index run past its end.
  ASSERT_EQ(fields->Count(), 13);
  for (int i = 0; i < 13; ++i) {
    const Column& c = columns[i];
    const TSClass_FieldDef* f = fields->Field(i);
    EXPECT_EQ(f->Field_Name(), c.name);
    EXPECT_EQ(f->Field_Type(), c.type) << ToUtf8(c.name);
    EXPECT_EQ(f->Field_Len(), c.length) << ToUtf8(c.name);
    // Not a column of the table above, since all thirteen fields have no decimals.
    EXPECT_EQ(f->Field_Dec(), 0) << ToUtf8(c.name);
    EXPECT_EQ(f->Field_Opt(), c.options) << ToUtf8(c.name);
    // The table holds message numbers, so the check compares with the loaded text and does not
    // depend on its wording.
    EXPECT_EQ(f->Field_Long(), GetMessage(c.longName)) << ToUtf8(c.name);
  }

  // A stored definition reads back with its thirteen columns, not twice as many.
  TStavixStream s;
  StructureDefinition()->SaveStavixClassToStream(s);
  // Reading starts at the current position, which saving has left behind the data.
  s.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_StructureDefinition>();
  read->LoadStavixClassFromStream(s);
  EXPECT_EQ(read->FieldDefs()->Count(), 13);
  // Freed at the end, so that later tests in the process do not find this definition.
  FreeStructureDefinition();
  EXPECT_EQ(StructureDefinition(), nullptr);
}

}  // namespace
}  // namespace stavix
