/*
 * Runs the structure check of a measurement description on trees that are spoiled in one way at a
 * time. A table pairs each spoiling function with the expected message number and first error
 * line. The loop builds a fresh standard description, sees it pass, spoils it and catches the
 * EStavixError, then compares the tree with its state before the check. A second test calls the
 * narrower checks of a data type and of the collection, which leave out the closing structure
 * line.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/EStavixError.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "DescriptionFixture.h"

using namespace stavix;
using namespace stavix::test;

namespace {

class DescriptionChecksTest : public DescriptionTest {};

// Each root appends its own tree to the same list, so a moved descriptor shows as well as a lost
// one. Inventory types are not part of it, which is why the callers count them separately.
std::vector<String> TreeDescriptors(const TSClass_MeasurementDescription& d) {
  std::vector<String> list;
  for (int i = 0; i < d.GetDataTypes()->Count(); ++i) d.GetDataTypes()->DataType(i)->INFO_COMPLEX_GetDescriptors(list);
  return list;
}

// Each fault of the standard description raises its message (with the later
// of the two texts) and the structure-error line last; nothing is changed.
TEST_F(DescriptionChecksTest, DuplicatesRaiseTheirMessageAndTheStructureError) {
  struct Case {
    const char* name;
    // Receives the fixture when the row runs, because d is replaced for every row; a description
    // captured while the table is built would be the wrong one.
    std::function<void(DescriptionChecksTest&)> spoil;
    uint16_t message;
    String firstLine;
  } cases[] = {
      {"inventory type twice, other case", [](DescriptionChecksTest& t) { t.AddInvType(u"gwm", 1, {u"B01"}); }, 6835,
       u"The location point type 'gwm' exists several times!"},
      {"sub data type repeats a later root, other case",
       [](DescriptionChecksTest& t) { t.AddRoot(u"w03", u"Other"); }, 6819,
       u"The data type 'w03' exists several times already!"},
      {"two data types with one description",
       [](DescriptionChecksTest& t) { t.AddRoot(u"X01", u"Cations"); }, 6822,
       u"The data type description 'Cations' exists several times already!"},
      {"parameter group twice in a sub data type",
       [](DescriptionChecksTest& t) {
         TSClass_MeasurementDataType* w03 = t.d->FindDataType(u"W03");
         // Different display names show which group the text takes its parts from: the descriptor
         // 'w03' is the later group's, the name the earlier one's.
         w03->MeasurementParameterGroups()->Group(0)->SetDisplayNameCLDefault(u"Main anions");
         AddParameterGroup(*w03, u"w03", {u"SO4"})->SetDisplayNameCLDefault(u"Sulphates");
       },
       6843, u"The group 'w03' exists several times (Main anions)!"},
      {"the first group another repeats, with its own name and the other's descriptor",
       [](DescriptionChecksTest& t) {
         TSClass_MeasurementDataType* w03 = t.d->FindDataType(u"W03");
         w03->MeasurementParameterGroups()->Group(0)->SetDisplayNameCLDefault(u"Main anions");
         AddParameterGroup(*w03, u"X1", {u"SO4"})->SetDisplayNameCLDefault(u"Sulphates");
         AddParameterGroup(*w03, u"x1", {u"NO3"})->SetDisplayNameCLDefault(u"Nitrates");
         // The groups now read W03, X1, x1, W03. The pair X1/x1 is complete first, yet W03 is
         // expected: the earliest group that has a repeat counts, not the earliest repeat.
         AddParameterGroup(*w03, u"W03", {u"PO4"})->SetDisplayNameCLDefault(u"Phosphates");
       },
       6843, u"The group 'W03' exists several times (Main anions)!"},
      {"parameter twice across groups",
       [](DescriptionChecksTest& t) { AddParameterGroup(*t.d->FindDataType(u"B01"), u"B02", {u"wg"}); }, 8331,
       u"The parameter [wg] has been defined twice. Please choose a unique identifier."},
      {"the first parameter another repeats",
       [](DescriptionChecksTest& t) {
         // Same rule for parameters: in WG, AB, ab, wg the reported one is wg, since WG stands
         // before AB.
         AddParameterGroup(*t.d->FindDataType(u"B01"), u"B02", {u"AB", u"ab", u"wg"});
       },
       8331, u"The parameter [wg] has been defined twice. Please choose a unique identifier."},
      {"parameter named like an identity field",
       [](DescriptionChecksTest& t) { AddParameterGroup(*t.d->FindDataType(u"W02"), u"X", {u"SMPDATE"}); }, 8331,
       u"The parameter [SMPDATE] has been defined twice. Please choose a unique identifier."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    BuildStandard();
    // Passing here proves that the later error comes from the spoiling alone.
    EXPECT_NO_THROW(d->DESCRIPTION_COMPLEX_CheckBasicDataTypeDefs());
    c.spoil(*this);
    const std::vector<String> before = TreeDescriptors(*d);
    const int invTypes = d->GetInvTypes()->Count();
    try {
      d->DESCRIPTION_COMPLEX_CheckBasicDataTypeDefs();
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.message);
      // Must stop the test, as front() and back() on an empty list are undefined.
      ASSERT_GE(e.Errors().size(), 2u);
      EXPECT_EQ(ToUtf8(e.Errors().front()), ToUtf8(c.firstLine));
      EXPECT_EQ(ToUtf8(e.Errors().back()), "Error in the structure definition!");
    }
    EXPECT_EQ(TreeDescriptors(*d), before);
    EXPECT_EQ(d->GetInvTypes()->Count(), invTypes);
  }
}

// The data type's and the collection's own checks raise without the structure line.
TEST_F(DescriptionChecksTest, TreeCheckOfADataTypeAndOfTheCollection) {
  BuildStandard();
  // W02 already holds CA, so this also shows that case is ignored.
  AddParameterGroup(*d->FindDataType(u"W02"), u"W02X", {u"ca"});
  try {
    d->GetDataTypes()->COMPLEX_CheckBasicDataTypeDefs();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 8331);
    EXPECT_EQ(e.Errors().size(), 1u);
  }
  // B01's tree has no fault; W01's holds W02.
  EXPECT_NO_THROW(d->DATATYPE_ROOT_FindDataType(u"B01")->COMPLEX_CheckBasicDataTypeDefs());
  EXPECT_THROW(d->DATATYPE_ROOT_FindDataType(u"W01")->COMPLEX_CheckBasicDataTypeDefs(), EStavixError);
}

}  // namespace
