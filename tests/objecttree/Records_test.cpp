// Inventory-identifier records, the measurement-edit choice list and the
// plug-in node descriptors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ProjectTestSupport.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOM_Elementar.h"
#include "objecttree/TS_DataEditNodeInfo.h"
#include "objecttree/TS_Invid.h"
#include "objecttree/TS_MESEditInvTypes.h"

namespace stavix {
namespace {

// Turns results into std::string, which gtest can compare with plain literals and print when a
// check fails.
std::string S(const String& s) { return ToUtf8(s); }

StavixPtr<TSClass_Invid> MakeInvid(const char16_t* id) {
  auto invid = TS_Stavix::CreateRoot<TSClass_Invid>();
  invid->SetInvid(id);
  return invid;
}

// The identifier is read by position: "ABC1230007BOR000" is project "ABC123", location "0007",
// type "BOR" and counter "000". A shorter one gives what it can: "ABC1" is all project id, and
// "ABC123001" has only three characters where the location needs four, so it yields -1.
TEST(InvidTest, TakesTheIdentifierApart) {
  struct Case {
    const char16_t* id;
    const char* prjId;
    const char* invTyp;
    // -1 means that there is no location, because the text is too short or, as with "XY07", no
    // number. The type is still read in the latter case.
    int32_t locid;
  } cases[] = {
      {u"ABC1230007BOR000", "ABC123", "BOR", 7},
      {u"ABC1230007BOR00", "ABC123", "", 7},  // 15 characters: no type, still a location
      {u"ABC1230012", "ABC123", "", 12},
      {u"ABC123001", "ABC123", "", -1},
      {u"ABC1", "ABC1", "", -1},
      {u"", "", "", -1},
      {u"ABC123XY07BOR000", "ABC123", "BOR", -1},
  };
  for (const Case& c : cases) {
    auto invid = MakeInvid(c.id);
    SCOPED_TRACE(S(c.id));
    EXPECT_EQ(S(invid->PrjId()), c.prjId);
    EXPECT_EQ(S(invid->InvTyp()), c.invTyp);
    EXPECT_EQ(invid->Locid(), c.locid);
  }
  auto invid = MakeInvid(u"ABC1230007BOR000");
  EXPECT_EQ(invid->Nr(), 0);
  // The location is written as a number without its leading zeros, while the project id is quoted
  // text.
  EXPECT_EQ(S(invid->GetClauselPrjIDLocId()), "PRJ_ID = 'ABC123' AND LOCID = 7");
  EXPECT_TRUE(invid->HasSameInvid(u"ABC1230007BOR000"));
  // Identifier and type are compared with regard to letter case.
  EXPECT_FALSE(invid->HasSameInvid(u"abc1230007BOR000"));
  EXPECT_TRUE(invid->HasSameInvTyp(u"BOR"));
  EXPECT_FALSE(invid->HasSameInvTyp(u"bor"));
}

// The counter is padded to at least three digits: 5 becomes "005". 1234 keeps its four digits and
// makes the identifier longer, and -1 is written like 0.
TEST(InvidTest, WritesTheCounter) {
  struct Case {
    int32_t nr;
    const char* expected;
  } cases[] = {{5, "ABC1230007BOR005"}, {1234, "ABC1230007BOR1234"}, {0, "ABC1230007BOR000"},
               {-1, "ABC1230007BOR000"}};
  for (const Case& c : cases) {
    auto invid = MakeInvid(u"ABC1230007BOR000");
    invid->SetNr(c.nr);
    EXPECT_EQ(S(invid->Invid()), c.expected) << c.nr;
  }
  auto invid = MakeInvid(u"ABC1230007BOR000");
  invid->SetNr(1234);
  // Reading takes everything after the type, not just three digits, so the longer counter comes
  // back whole.
  EXPECT_EQ(invid->Nr(), 1234);
}

TEST(InvidTest, CounterThatIsNoNumberRaisesTheConversionError) {
  EXPECT_THROW(MakeInvid(u"ABC1230007BORx1y")->Nr(), EConvertError);
  // An empty counter is an error as well, not 0.
  EXPECT_THROW(MakeInvid(u"ABC1230007BOR")->Nr(), EConvertError);
}

TEST(InvidTest, ConditionDoublesQuotesOfTheProjectId) {
  // The quote is one of the six characters of the project id "AB'123". It is doubled only in the
  // condition, where a single one would end the SQL text early.
  auto invid = MakeInvid(u"AB'1230007BOR000");
  EXPECT_EQ(S(invid->GetClauselPrjIDLocId()), "PRJ_ID = 'AB''123' AND LOCID = 7");
}

// The settings store of one test, in a file of its own.
class MesEditListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = prjtest::TestFileBase("mesedit") + ".ini";
    // Removes what an earlier run may have left, because the first check in
    // PreselectsTheLastChoice needs a store without a last choice.
    std::filesystem::remove(file_);
    // The settings file name is shared by the process, so it is remembered before it is replaced
    // and put back in TearDown.
    previous_ = SettingsFileName();
    SetSettingsFileName(file_);
    types_ = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
    // All three entries share the type "PRB" and differ only in the sample type, so the type alone
    // does not tell them apart.
    Add(u"PRB", u"Samples", u"", 0);
    Add(u"PRB", u"Samples", u"Soil", 1);
    Add(u"PRB", u"Samples", u"Water", 2);
  }
  void TearDown() override {
    SetSettingsFileName(previous_);
    std::filesystem::remove(file_);
  }
  void Add(const char16_t* desc, const char16_t* name, const char16_t* sample, int32_t number) {
    TSClass_MESEditInvType* t = types_->Add();
    t->SetInvTypeDesc(desc);
    t->SetInvTypeName(name);
    t->SetSampleTypeName(sample);
    t->SetSampleTypeNumber(number);
  }
  // Writes the two values that BuildList reads back as the last choice. Each call overwrites the
  // previous one.
  void Store(const char16_t* invType, int32_t sampleType) {
    WriteRegString(u"ChildWindows\\", u"MesEdit\\", u"LastInvType", invType);
    WriteRegInteger(u"ChildWindows\\", u"MesEdit\\", u"LastSampleType", sampleType);
  }
  std::string file_, previous_;
  StavixPtr<TSClass_MESEditInvTypes> types_;
};

TEST_F(MesEditListTest, PreselectsTheLastChoice) {
  std::vector<std::pair<String, TSClass_MESEditInvType*>> list;
  EXPECT_EQ(types_->BuildList(list), 0);  // nothing stored
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(S(list[0].first), "Samples");
  // The sample type is appended after " : " only where there is one, so the first entry shows the
  // bare name.
  EXPECT_EQ(S(list[2].first), "Samples : Water");
  EXPECT_EQ(list[2].second, types_->Item(2));
  // Type and sample type number must both match an entry, and the type may differ in letter case.
  // ("PRB", 2) gives index 2; 9 matches no sample type and "BOR" no type, so both fall back to
  // index 0.
  struct Case {
    const char16_t* invType;
    int32_t sampleType;
    int expected;
  } cases[] = {{u"PRB", 2, 2}, {u"prb", 2, 2}, {u"PRB", 9, 0}, {u"PRB", 0, 0}, {u"BOR", 1, 0}};
  for (const Case& c : cases) {
    Store(c.invType, c.sampleType);
    EXPECT_EQ(types_->BuildList(list), c.expected) << S(c.invType) << " " << c.sampleType;
  }
  auto empty = TS_Stavix::CreateRoot<TSClass_MESEditInvTypes>();
  // An empty list has no index 0 to fall back to, hence -1. list still held three entries before
  // this call, so BuildList also empties it.
  EXPECT_EQ(empty->BuildList(list), -1);
  EXPECT_TRUE(list.empty());
}

TEST_F(MesEditListTest, FindsEntriesByTypeAndRegistration) {
  types_->Item(1)->SetInvTypeRegType(3);
  // The cast picks the overload that searches by registration type; the String overload searches
  // by description.
  EXPECT_EQ(types_->FindINVType(uint8_t(3)), types_->Item(1));
  EXPECT_EQ(types_->FindINVType(uint8_t(2)), nullptr);
  // With three entries of type "PRB", the first one is returned. Letter case matters here, unlike
  // in BuildList.
  EXPECT_EQ(types_->FindINVType(String(u"PRB")), types_->Item(0));
  EXPECT_EQ(types_->FindINVType(String(u"prb")), nullptr);
  String result = u"kept";
  // No entry is registered under 2, so the text passed in stays as it was. A caller has to set its
  // own default beforehand.
  types_->FindINVTypeDesc(2, result);
  EXPECT_EQ(S(result), "kept");
  types_->FindINVTypeDesc(3, result);
  EXPECT_EQ(S(result), "PRB");
}

TEST(DataEditNodeInfoTest, StartsWithoutConversionAndWithTheRegisterUnits) {
  auto info = TS_Stavix::CreateRoot<TSClass_DataEditNodeInfo>();
  ASSERT_NE(info->NodeInvTypes(), nullptr);
  EXPECT_EQ(info->NodeUnitConversionType(), TUnitConversionType::uvc_NoConversion);
  EXPECT_EQ(info->NodeUnitDestination(), TUnitType::tuc_locreg);
  EXPECT_EQ(info->RecordUnitConversionType(), TUnitConversionType::uvc_NoConversion);
  EXPECT_FALSE(info->NodeReadOnly());
}

TEST(PluginNodeDescTest, ReadsPositionalParameters) {
  TQ3_PluginNodeDesc desc;
  desc.ReadNodeParams(u"1\r\n2\r\nP001\r\nx\r\n");
  EXPECT_TRUE(desc.OnlyWhenSOMEmpty());
  EXPECT_FALSE(desc.GetMustBeOpen());
  EXPECT_TRUE(desc.GetMustBeClose());
  EXPECT_EQ(S(desc.GetPRJID()), "P001");
  EXPECT_EQ(desc.GetInsertIndex(), 0);
  EXPECT_EQ(S(desc.GetADCParam()), "");
  EXPECT_EQ(S(desc.GetINVTYPEParam()), "");
  EXPECT_EQ(S(desc.GetNodeParam(-1)), "");
  // Positions before the first and after the last line give empty text instead of an error.
  EXPECT_EQ(S(desc.GetNodeParam(4)), "");
  EXPECT_EQ(S(desc.GetNodeParam(3)), "x");

  desc.ReadNodeParams(u"0\n1\n\n3\nBOR");
  EXPECT_FALSE(desc.OnlyWhenSOMEmpty());
  EXPECT_TRUE(desc.GetMustBeOpen());
  EXPECT_EQ(S(desc.GetPRJID()), "");
  EXPECT_EQ(desc.GetInsertIndex(), 3);
  EXPECT_EQ(S(desc.GetINVTYPEParam()), "BOR");

  // the numbers are decimal: hexadecimal forms read as no number
  desc.ReadNodeParams(u"0\n$1\n\n0x2");
  EXPECT_FALSE(desc.GetMustBeOpen());
  EXPECT_EQ(desc.GetInsertIndex(), 0);
  // The sign counts: -2 does not pass for state 2.
  desc.ReadNodeParams(u"0\n-2\n\n12");
  EXPECT_FALSE(desc.GetMustBeClose());
  EXPECT_EQ(desc.GetInsertIndex(), 12);
}

TEST(PluginNodeDescTest, RefusesOverlongTextAndKeepsItsParameters) {
  TQ3_PluginNodeDesc desc;
  desc.ReadNodeParams(u"1");
  // One character above the limit is enough to raise the error, and the parameters read earlier
  // are still there afterwards.
  EXPECT_THROW(desc.ReadNodeParams(String(TQ3_PluginNodeDesc::kMaxNodeParamsText + 1, u'a')), EStavixError);
  EXPECT_EQ(S(desc.GetNodeParam(0)), "1");
}

TEST(ObjectTreeClassesTest, RegisteredUnderTheirIdentifiers) {
  prjtest::PrepareProjectStore();
  AddObjectTreeClasses();
  RegisterAllClassTables();
  struct Case {
    uint16_t id;
    const TS_ClassInfo* cls;
  } cases[] = {{1168, &TSOM_Elementar::StaticClassInfo()},
               {849, &TSClass_Invid::StaticClassInfo()},
               {1088, &TSClass_MESEditInvType::StaticClassInfo()},
               {1089, &TSClass_MESEditInvTypes::StaticClassInfo()}};
  // The class information is compared by address, so each number must lead to the very object that
  // StaticClassInfo returns.
  for (const Case& c : cases) EXPECT_EQ(GetStavixClass(c.id), c.cls) << c.id;
}

}  // namespace
}  // namespace stavix
