// The states of an import record and its fields: the texts of records that
// are not imported, the cell hints and the colours of an import preview.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "model/ModelClasses.h"
#include "model/TS_SMesImportRecordInfo.h"

using namespace stavix;

namespace {

using TValid = TSMesImportValueValidState;
using TUpdate = TSMesImportValueUpdateState;
using TState = TSMesImportRecordState;

class ImportStatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddModelClasses();
    EnsureMessageTablesLoaded();
    // Every test starts with a new record without any field information.
    info = TS_Stavix::CreateRoot<TSClass_SMesImportRecordInfo>();
  }
  TSClass_SMesImportRecordValueInfos& Infos() { return *info->ValueInfos(); }
  StavixPtr<TSClass_SMesImportRecordInfo> info;
};

TEST_F(ImportStatesTest, OneInformationPerFieldAndDefaultStates) {
  TSClass_SMesImportRecordValueInfo* a = Infos().AddValidInfo(3, TValid::smivs_IsInValid, u"too long");
  // Valid and update state of a field share one object. The second call must return the first one
  // and leave the validity and its message in place.
  EXPECT_EQ(Infos().AddUpdateInfo(3, TUpdate::smius_Update), a);
  ASSERT_EQ(Infos().Count(), 1);
  EXPECT_EQ(a->ValidState(), TValid::smivs_IsInValid);
  EXPECT_EQ(a->ValidMessage(), u"too long");
  EXPECT_EQ(a->UpdateState(), TUpdate::smius_Update);
  Infos().AddUpdateInfo(5, TUpdate::smius_Calculate);
  // Field 5 was given an update state only, and its validity defaults to valid.
  EXPECT_EQ(Infos().FindValueInfo(5)->ValidState(), TValid::smivs_IsValid);
  EXPECT_TRUE(Infos().HasUpdateState(TUpdate::smius_Calculate));
  EXPECT_FALSE(Infos().HasUpdateState(TUpdate::smius_Keep));
  EXPECT_TRUE(Infos().HasValidState(TValid::smivs_IsInValid));
  EXPECT_FALSE(Infos().HasValidState(TValid::smivs_IsInValidEmpty));

  // Field 3 has information, so its stored states are returned and the missing link does not
  // matter. Field 7 has none, and the link alone decides: linked means new, not linked means
  // without parameter.
  struct {
    int Field;
    bool Linked;
    TValid Valid;
    TUpdate Update;
  } const cases[] = {{3, false, TValid::smivs_IsInValid, TUpdate::smius_Update},
                     {7, true, TValid::smivs_IsValid, TUpdate::smius_New},
                     {7, false, TValid::smivs_IsValid, TUpdate::smius_WithoutParameter}};
  for (const auto& c : cases) {
    // The start values differ from all expected ones, so an output that is not written cannot
    // pass.
    TValid valid = TValid::smivs_IsInValidEmpty;
    TUpdate update = TUpdate::smius_Keep;
    Infos().GetFieldStates(c.Field, c.Linked, valid, update);
    EXPECT_EQ(valid, c.Valid) << c.Field;
    EXPECT_EQ(update, c.Update) << c.Field;
  }
}

TEST_F(ImportStatesTest, CellHintsAndColours) {
  Infos().AddValidInfo(1, TValid::smivs_IsInValid, u"not a number");
  // SetOldValue supplies the text quoted in both hints. For smius_NoUpdate the same value appears
  // as the new content that will be ignored.
  Infos().AddUpdateInfo(2, TUpdate::smius_Update)->SetOldValue(u"4.5");
  Infos().AddUpdateInfo(3, TUpdate::smius_NoUpdate)->SetOldValue(u"7");
  Infos().AddUpdateInfo(4, TUpdate::smius_Calculate);
  Infos().AddUpdateInfo(5, TUpdate::smius_Keep);
  // Fields 6 and 7 are both invalid because they are empty, but field 6 also lacks a parameter.
  // Both get the same background; field 6 keeps the grey text of a field without parameter, while
  // field 7 gets white.
  Infos().AddValidInfo(6, TValid::smivs_IsInValidEmpty, u"required");
  Infos().AddUpdateInfo(6, TUpdate::smius_WithoutParameter);
  Infos().AddValidInfo(7, TValid::smivs_IsInValidEmpty, u"required");
  // Without an error this state gives grey text on white, the same as field 9 when it is not
  // linked.
  Infos().AddUpdateInfo(8, TUpdate::smius_WithoutParameter);

  // An invalid value outranks the update state for the background. A null hint marks a field
  // without information: FindValueInfo has no object to ask there, so only the colours are
  // checked.
  struct {
    int Field;
    bool Linked;
    const char16_t* Hint;
    uint32_t Background;
    uint32_t Text;
  } const cases[] = {
      {1, true, u"not a number", 0x4D50C0, 0xFFFFFF},
      {2, true, u"The existing data field content '4.5' will be replaced.", 0xC7A1B2, 0x000000},
      {3, true, u"The new content '7' will be ignored, because the option 'Replace data record contents' was not chosen.",
       0xC7A1B2, 0x000000},
      {4, true, u"Calculated", 0xD7B395, 0x000000},
      {5, true, u"", 0xBCE4D7, 0x000000},
      {6, true, u"required", 0x9597D9, 0x808080},  // without parameter: only the background
      {7, true, u"required", 0x9597D9, 0xFFFFFF},
      {8, true, u"", 0xFFFFFF, 0x808080},
      {9, true, nullptr, 0x6BC2A6, 0x000000},  // no information, linked: new
      {9, false, nullptr, 0xFFFFFF, 0x808080},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Field);
    if (c.Hint) { EXPECT_EQ(Infos().FindValueInfo(c.Field)->GetCellHint(), c.Hint); }
    // 1 is none of the expected colours, so both outputs must really be written.
    uint32_t background = 1, text = 1;
    info->GetCellDrawInfo(c.Field, c.Linked, background, text);
    EXPECT_EQ(background, c.Background);
    EXPECT_EQ(text, c.Text);
  }
}

TEST_F(ImportStatesTest, RecordStateTexts) {
  // The option changes the text in the smirs_NewIgnore cases: when it is set, a sentence saying
  // that no matching record was found comes first, on a line of its own. States that lead to an
  // import have an empty text.
  struct {
    TState State;
    bool UpdateOption;
    const char16_t* Text;
  } const cases[] = {
      {TState::smirs_NewImport, false, u""},
      {TState::smirs_UpdateImport, true, u""},
      {TState::smirs_WithoutMesParamLink, false,
       u"The data record cannot be imported because the necessary parameter links are missing."},
      {TState::smirs_WithoutMesPointLink, false, u"This data record could not be linked to a measurement point."},
      {TState::smirs_UpdateIgnore, false,
       u"An existing data record was found in the database that relates to the data record to be imported.\r\n"
       u"The option 'Do not change found data record' prevents a refresh of the data record."},
      {TState::smirs_NewIgnore, false,
       u"The option 'Add data records' is not active, hence the data record will not be imported."},
      {TState::smirs_NewIgnore, true,
       u"No data record was found in the database that relates to the data record to be imported.\r\n"
       u"The option 'Add data records' is not active, hence the data record will not be imported."},
      {TState::smirs_NotPlausible, false, u"pH out of range"},
      {TState::smirs_ExistingSampleData, false, u"This sample already exists and will not be imported."},
  };
  // The message is set once and stays on the record through all cases, yet it may appear only for
  // smirs_NotPlausible. The other states must return their own text although it is there.
  info->SetPlausiMessage(u"pH out of range");
  for (const auto& c : cases) {
    info->SetRecordState(c.State);
    EXPECT_EQ(info->GetRecordStateText(c.UpdateOption), c.Text) << int(c.State);
  }
}

}  // namespace
