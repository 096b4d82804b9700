// The location register on a SQLite project database: the register entry a
// project caches (with the unit conversion of heights and depths), register
// writes and the location list, and the register operations of the project
// database (unique ids, coordinates, names, data-sequence text, archive and
// coordinate checks).
//
// Two projects, 000007 and 000070, and three locations: 7 and 70 of project
// 000007 and 7 of project 000070, so that the conditions of location 7 are
// seen not to reach location 70 or the other project's location 7.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <unistd.h>

#include "ProjectTestSupport.h"
#include "SDO_TestFixtures.h"
#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/RequestScope.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "database/SDO_CORE_Trace.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/PJO_LocReg.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

using TUT = TUnitType;

// An inventory id has 16 characters: six for the project, four digits for the location, three
// letters for the kind of entry and three digits for its number. "0000070070BRG000" splits into
// 000007, 0070, BRG and 000. The filters below use GWM and the samples PRB in place of BRG.
constexpr const char16_t* kInv7 = u"0000070007BRG000";
constexpr const char16_t* kInv70 = u"0000070070BRG000";
constexpr const char16_t* kInvB7 = u"0000700007BRG000";

using prjtest::ErrorText;

// Both projects work on the one database object, but each caches its register entry in its own
// LOCRegInfo. A test can therefore change rows through db, behind the back of a project, and see
// whether the project still answers from its entry or reads again.
class LocRegDB : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    const std::string base = prjtest::TestFileBase("locreg");
    file_ = base + ".db";
    settings_ = base + ".ini";
    // A settings file left behind by an aborted run would carry its unit settings into this one,
    // so it is removed before its name is set.
    fs::remove(settings_);
    SetSettingsFileName(settings_);
    db = prjtest::NewProjectDatabase(file_);
    Seed();
    prjA = OpenProject(u"000007");
    prjB = OpenProject(u"000070");
  }
  void TearDown() override {
    // The projects hold a plain pointer to the database, so they have to go before db is
    // destroyed.
    prjA.reset();
    prjB.reset();
    db.reset();
    // The settings file name outlives the fixture, so it is taken back before the file is deleted;
    // otherwise later tests would still point at this path.
    SetSettingsFileName(std::string());
    fs::remove(file_);
    fs::remove(settings_);
  }

  StavixPtr<TSClass_DatabaseProject> OpenProject(const String& id) {
    auto p = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    p->ProjectParams()->SetPrjID(id);
    // Only the pointer is handed over. The fixture keeps ownership, and db must live at least as
    // long as the project.
    p->ProjectDatabase = db.get();
    return p;
  }

  void Seed() {
    // The values follow the column list of the INSERT below. OPT_PARAM carries the unit flags: 0
    // is stored and shown in metres, 8 is stored in metres but shown in feet, and 12 (8 + 4) is
    // stored and shown in feet.
    const char16_t* rows[] = {
        // project 000007, location 7: metric, shown metric
        u"('000007', 7, 'G1BORLOG', '0000070007BRG000', 0, 3500000.5, 5800000.25, 3.048, 0, 'SHORT', "
        u"'Borehole 7', '20240105', 25832)",
        // project 000007, location 70: stored and shown imperial
        u"('000007', 70, 'G1BORLOG', '0000070070BRG000', 12, 3500100, 5800100, 10, 32.8084, 'S70', "
        u"'Borehole 70', '20240106', 25832)",
        // project 000070, location 7: stored metric, shown imperial, same coordinates as 000007/7
        u"('000070', 7, 'G2WELL', '0000700007BRG000', 8, 3500000.5, 5800000.25, 3.048, 6.096, 'W7', "
        u"'Well 7', '20240107', 25832)"};
    for (const char16_t* r : rows)
      db->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, LOCTYPE, INVID, OPT_PARAM, XCOORD, "
                            u"YCOORD, ZCOORDB, ZCOORDE, SHORTNAME, LONGNAME, PHYSFILE, EPSG) VALUES ") +
                     r);
    // The depths are in the stored unit of their location: 2 to 4 are feet for location 70, while
    // 1.5 to 3 are metres for location 7. RECID is 1 in all three rows, so only project and
    // location together tell them apart.
    const char16_t* filters[] = {u"('000007', 7, 1, '0000070007GWM001', 1.5, 3, 'F1')",
                                 u"('000007', 70, 1, '0000070070GWM001', 2, 4, 'F70')",
                                 u"('000070', 7, 1, '0000700007GWM001', 1, 2, 'FB')"};
    for (const char16_t* r : filters)
      db->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_FILREG (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, "
                            u"INVNAME) VALUES ") +
                     r);
    // Location 70 has no sample, which gives the tests a location whose sample read ends empty.
    // The names '7' and '3' are bare numbers, which the names list pads to three digits and the
    // other name functions leave as they are.
    const char16_t* samples[] = {u"('000007', 7, 1, '0000070007PRB001', 1.5, 2, '7')",
                                 u"('000007', 7, 2, '0000070007PRB002', 2, 2.5, 'P2')",
                                 u"('000070', 7, 1, '0000700007PRB001', 1.5, 3, '3')"};
    for (const char16_t* r : samples)
      db->ExecuteSQL(String(u"INSERT INTO STAVIX_LOC_PRBREG (PRJ_ID, LOCID, RECID, INVID, INVZBEG, INVZEND, "
                            u"INVNAME) VALUES ") +
                     r);
  }

  // Reads the cached entry of prjA, so the text is in the shown unit system. StoredValue below
  // goes to the table instead; comparing the two tells a cache effect from a write to the
  // database.
  String Reg(const char16_t* field) const { return prjA->LOCRegInfo->GetText(field); }
  String StoredValue(const String& table, const String& field, const String& invID) {
    String v;
    db->GetFieldValue(table, field, TSDO_SQLCondition(u"INVID = ").Value(invID), v);
    return v;
  }

 public:
  // Public, because the project selectors of the first test reach these members through a LocRegDB
  // reference, and a derived test class has no protected access through a reference to its base.
  // The projects are declared after db, so they are also destroyed before it.
  std::string file_, settings_;
  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_DatabaseProject> prjA, prjB;
};

// ================================================================ reading the register entry

TEST_F(LocRegDB, StoredMetricHeightsAreShownInTheWantedUnitSystem) {
  // zb and ze are the expected texts of ZCOORDB and ZCOORDE. src is the unit system the row is
  // stored in; dst is the one it is shown in, with tuc_locreg resolved through the flags of the
  // row.
  struct Case {
    TSClass_DatabaseProject* (*project)(LocRegDB&);
    int16_t loc;
    TUT wanted;
    const char* zb;
    const char* ze;
    TUT src, dst;
  };
  // Selectors instead of pointers, so that the table of cases stays constant. Without a capture
  // the lambdas convert to the plain function pointer of Case.
  auto A = [](LocRegDB& f) { return f.prjA.get(); };
  auto B = [](LocRegDB& f) { return f.prjB.get(); };
  // A converted height is rounded to two decimals: 10 ft are 3.048 m and appear as "3.05". A
  // height that needs no conversion keeps its stored digits, as "3.048" and "32.8084" do.
  const Case cases[] = {
      {A, 7, TUT::tuc_imperial, "10", "0", TUT::tuc_metric, TUT::tuc_imperial},     // 3.048 m = 10 ft, 0 stays 0
      {A, 7, TUT::tuc_metric, "3.048", "0", TUT::tuc_metric, TUT::tuc_metric},
      {A, 7, TUT::tuc_original, "3.048", "0", TUT::tuc_metric, TUT::tuc_metric},
      {A, 7, TUT::tuc_locreg, "3.048", "0", TUT::tuc_metric, TUT::tuc_metric},      // shown metric
      {A, 70, TUT::tuc_metric, "3.05", "10", TUT::tuc_imperial, TUT::tuc_metric},   // stored feet
      {A, 70, TUT::tuc_locreg, "10", "32.8084", TUT::tuc_imperial, TUT::tuc_imperial},
      {B, 7, TUT::tuc_locreg, "10", "20", TUT::tuc_metric, TUT::tuc_imperial},      // shown feet
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "location " << c.loc << " unit " << int(c.wanted));
    TSClass_DatabaseProject& p = *c.project(*this);
    // The entry is emptied before each case; a read for the same location and the same unit system
    // would otherwise be answered from the case before and test nothing.
    p.LOCRegInfo->Clear();
    p.LOCREG_ReadInfo(c.loc, {TPJ_LocRegLoad::lrlLOC}, c.wanted);
    const TPJO_LOCRegInfo& info = *p.LOCRegInfo;
    EXPECT_EQ(info.LocLocId(), c.loc);
    EXPECT_EQ(ToUtf8(info.GetText(u"ZCOORDB")), c.zb);
    EXPECT_EQ(ToUtf8(info.GetText(u"ZCOORDE")), c.ze);
    EXPECT_EQ(info.SrcUnitType(), c.src);
    EXPECT_EQ(info.DstUnitType(), c.dst);
  }
  // coordinates are never converted
  EXPECT_EQ(prjB->LOCRegInfo->XCoord(), 3500000.5);
  // Only the last case reads through prjB, so its entry still holds location 7 of project 000070,
  // stored in metres and shown in feet.
  EXPECT_EQ(ToUtf8(prjB->LOCRegInfo->LongName()), "Well 7");
  EXPECT_EQ(prjB->LOCRegInfo->UnitConversionType(), TUnitConversionType::ucv_Metric2Imperial);
}

TEST_F(LocRegDB, ALocationIsReadOncePerUnitSystem) {
  // Fills the entry in metres. The row is then changed directly in the table, so the height tells
  // from where the next answers come: 3.048 is the old entry, 6.096 or its 20 ft the new row.
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "3.048");
  // a changed row is not seen while the same unit system is asked for
  db->ExecuteSQL(u"UPDATE STAVIX_LOC_LOCREG SET ZCOORDB = 6.096 WHERE INVID = '0000070007BRG000'");
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "3.048");
  // another unit system reads again and converts from the stored value
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_imperial);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "20");
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_imperial);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "20");
  // The entry is now held in feet, so going back to metres is a change of unit system too and
  // reads the row again. That is why the new 6.096 appears here and not the 3.048 first read.
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "6.096");
}

TEST_F(LocRegDB, LocationOnlyReadsKeepTheSubRowsOfAnotherLocation) {
  // The entry consists of three parts, the location row, the filters and the samples, and each
  // part remembers the location it was read for. LocLocId may therefore differ from FilLocId and
  // PrbLocId.
  TPJO_LOCRegInfo& info = *prjA->LOCRegInfo;
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
  EXPECT_EQ(info.FilLocId, 7);
  EXPECT_EQ(info.PrbLocId, 7);
  EXPECT_EQ(info.FFILREG_Data().RecordCount(), 1);  // location 70's filter is not read
  EXPECT_EQ(info.FPRBREG_Data().RecordCount(), 2);
  // A read with lrlLOC replaces the location row alone. The filters and samples of location 7
  // stay, still marked with their own location, so a caller must compare FilLocId or PrbLocId
  // before using them.
  prjA->LOCREG_ReadInfo(70, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  EXPECT_EQ(info.LocLocId(), 70);
  EXPECT_EQ(info.FilLocId, 7);
  EXPECT_EQ(info.FFILREG_Data().RecordCount(), 1);
  prjA->LOCREG_ReadInfo(70, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
  EXPECT_EQ(info.FilLocId, 70);
  EXPECT_EQ(info.PrbLocId, 70);
  ASSERT_EQ(info.FFILREG_Data().RecordCount(), 1);
  EXPECT_EQ(ToUtf8(info.FFILREG_Data().GetRecord(0)->GetValue(u"INVID")), "0000070070GWM001");
  // depths stored in feet, shown in metres
  EXPECT_EQ(ToUtf8(info.FFILREG_Data().GetRecord(0)->GetValue(u"INVZBEG")), "0.61");
  // Location 70 has no samples, yet PrbLocId above is 70. The mark says that the samples were read
  // and none were found, which differs from the -1 of a part that was not read.
  EXPECT_EQ(info.FPRBREG_Data().RecordCount(), 0);
  EXPECT_EQ(prjA->LastLocRegLocID, 70);
}

TEST_F(LocRegDB, SubRowsOfALocationReadAgainInAnotherUnitSystemAreConvertedAgain) {
  TPJO_LOCRegInfo& info = *prjA->LOCRegInfo;
  // The four reads leave the filters and samples of location 7 in metres while the location row is
  // already 7 in feet. The last read finds matching location numbers in all three parts, so
  // comparing numbers alone would keep the old metre depths 1.5 and 2.
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
  prjA->LOCREG_ReadInfo(70, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_imperial);
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_imperial);
  ASSERT_EQ(info.FFILREG_Data().RecordCount(), 1);
  EXPECT_EQ(ToUtf8(info.FFILREG_Data().GetRecord(0)->GetValue(u"INVZBEG")), "4.92");  // 1.5 m
  EXPECT_EQ(ToUtf8(info.FPRBREG_Data().GetRecord(0)->GetValue(u"INVZEND")), "6.56");  // 2 m
}

TEST_F(LocRegDB, NamesOfTheCachedEntry) {
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
  const TPJO_LOCRegInfo& info = *prjA->LOCRegInfo;
  std::vector<String> out;
  // The list gives one line per id found, with id, display text and short text parted by tabs. The
  // second id is matched although its letters are in lower case, and the line carries the spelling
  // of the register. The third id is not among the cached samples and is left out.
  info.GetNamesListDic({u"0000070007PRB001", u"0000070007prb002", u"0000070070GWM001"},
                       TMesPointRegType::mprt_PrbReg, out);
  // The sample name '7' becomes "007" in the display text, while the last column keeps the stored
  // "7". 'P2' is no number and is not padded.
  EXPECT_EQ(out, (std::vector<String>{u"0000070007PRB001\tSHORT : 007 (1.5 - 2m)\t7",
                                      u"0000070007PRB002\tSHORT : P2 (2 - 2.5m)\tP2"}));
  // For the location itself the columns are id, long name and short name.
  info.GetNamesListDic({kInv7}, TMesPointRegType::mprt_LocReg, out);
  EXPECT_EQ(out, (std::vector<String>{u"0000070007BRG000\tBorehole 7\tSHORT"}));
  // The result vector still holds the line of the call before, so an empty result also proves that
  // the function clears it.
  info.GetNamesListDic({kInv70}, TMesPointRegType::mprt_LocReg, out);
  EXPECT_TRUE(out.empty());

  int kind = -1;
  String name;
  // Filters and samples are found without regard to case, unlike the id of the location below. A
  // numeric sample name stays "7" here, without the padding of the list above.
  info.GetVisualName(u"0000070007gwm001", kind, name);
  EXPECT_EQ(kind, kLocRegKindFilter);
  EXPECT_EQ(ToUtf8(name), "SHORT : F1 (1.5 - 3m)");
  info.GetVisualName(u"0000070007PRB001", kind, name);
  EXPECT_EQ(kind, kLocRegKindSample);
  EXPECT_EQ(ToUtf8(name), "SHORT : 7 (1.5 - 2m)");
  info.GetVisualName(u"0000070007brg000", kind, name);  // the location's own id counts case
  EXPECT_EQ(kind, kLocRegKindNone);
  // name held the sample text of the previous call, so a miss has to empty it and not merely leave
  // it untouched.
  EXPECT_TRUE(name.empty());

  std::vector<String> ids;
  info.GetRegTypInvidList(ids, TMesPointRegType::mprt_PrbReg);
  EXPECT_EQ(ids, (std::vector<String>{u"0000070007PRB001", u"0000070007PRB002"}));
  info.GetRegTypInvidList(ids, TMesPointRegType::mprt_LocReg);
  EXPECT_EQ(ids, (std::vector<String>{kInv7}));
  // An unknown kind is no error. It yields an empty list, and the id of the call before is
  // removed.
  info.GetRegTypInvidList(ids, TMesPointRegType::mprt_Unknown);
  EXPECT_TRUE(ids.empty());
}

// A request keeps the entry it read; the next request (on the same thread,
// as a worker serves its client's requests) reads the register again and so
// sees what another writer changed or deleted in between.
TEST_F(LocRegDB, TheEntryLivesForOneRequestAndTheNextRequestReadsTheRegisterAgain) {
  // Each request gets its own deadline, 30 seconds ahead, which is far longer than the reads take.
  const auto soon = [] { return TRequestScope::TClock::now() + std::chrono::seconds(30); };
  {
    TRequestScope request(soon());
    prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
    EXPECT_EQ(ToUtf8(Reg(u"SHORTNAME")), "SHORT");
    // Written straight to the table, so the project is not told. Until the outer scope ends, the
    // reads must go on giving "SHORT".
    db->ExecuteSQL(u"UPDATE STAVIX_LOC_LOCREG SET SHORTNAME = 'EDITED' WHERE INVID = '0000070007BRG000'");
    {
      // a scope inside the request belongs to it
      TRequestScope inner;
      prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
      EXPECT_EQ(ToUtf8(Reg(u"SHORTNAME")), "SHORT");
    }
    EXPECT_EQ(prjA->LOCRegInfo->LocLocId(), 7);
    EXPECT_EQ(prjA->LastLocRegLocID, 7);
  }
  // nothing of the request is left after it
  EXPECT_EQ(prjA->LOCRegInfo->LocLocId(), -1);
  EXPECT_EQ(prjA->LastLocRegLocID, 0);
  {
    TRequestScope request(soon());
    prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric);
    EXPECT_EQ(ToUtf8(Reg(u"SHORTNAME")), "EDITED");
    // The row disappears after this request has read it. The next request asks for the same
    // location and unit system and would still get "EDITED" if the entry survived the end of a
    // request.
    db->ExecuteSQL(u"DELETE FROM STAVIX_LOC_LOCREG WHERE INVID = '0000070007BRG000'");
  }
  {
    TRequestScope request(soon());
    EXPECT_EQ(ToUtf8(ErrorText([&] { prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric); })),
              "The object with the ID: 7 could not be found.");
  }
  // what the thread read outside a request does not reach into a request
  prjA->LOCREG_ReadInfo(70, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  // Opening the scope is enough to hide the entry of location 70 that was read just before; no
  // read is needed for it.
  TRequestScope request(soon());
  EXPECT_EQ(prjA->LOCRegInfo->LocLocId(), -1);
}

TEST_F(LocRegDB, AMissingLocationRaises2025AndEmptiesTheEntry) {
  // Filling the entry first gives the failed read below something to empty. That read asks for
  // feet, because a second read in metres would be answered from the entry and would not notice
  // the deleted row.
  prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric);
  // location 7 of the other project is not found through project 000007's condition
  db->ExecuteSQL(u"DELETE FROM STAVIX_LOC_LOCREG WHERE INVID = '0000070007BRG000'");
  EXPECT_EQ(ToUtf8(ErrorText([&] { prjA->LOCREG_ReadInfo(7, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_imperial); })),
            "The object with the ID: 7 could not be found.");
  EXPECT_EQ(prjA->LOCRegInfo->LocLocId(), -1);
  EXPECT_EQ(ToUtf8(ErrorText([&] { prjA->LOCREG_ReadInfo(99, {TPJ_LocRegLoad::lrlAll}, TUT::tuc_metric); })),
            "The object with the ID: 99 could not be found.");
  // a project id holding a quote is a value like any other
  auto odd = OpenProject(u"00'7 OR 1=1");
  EXPECT_EQ(ToUtf8(ErrorText([&] { odd->LOCREG_ReadInfo(70, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_metric); })),
            "The object with the ID: 70 could not be found.");
}

TEST_F(LocRegDB, TheUsersUnitSettingOfTheProjectDecidesTheRegisterUnitSystem) {
  EXPECT_EQ(prjA->GetLoadUnitType(TUT::tuc_locreg), TUT::tuc_locreg);
  EXPECT_EQ(prjA->GetLoadUnitType(TUT::tuc_original), TUT::tuc_original);
  // Two values work together in the section of the project. ObjectUnits alone changes nothing;
  // with ObjectUnitsType also at 1 the setting takes hold and the value 1 of ObjectUnits means
  // imperial.
  WriteRegInteger(u"Projects", u"000007", u"ObjectUnits", 1);
  EXPECT_EQ(prjA->GetLoadUnitType(TUT::tuc_locreg), TUT::tuc_locreg);  // not switched on
  WriteRegInteger(u"Projects", u"000007", u"ObjectUnitsType", 1);
  EXPECT_EQ(prjA->GetLoadUnitType(TUT::tuc_locreg), TUT::tuc_imperial);
  // The setting replaces only tuc_locreg. A caller that names a unit system outright still gets
  // the one it asked for.
  EXPECT_EQ(prjA->GetLoadUnitType(TUT::tuc_metric), TUT::tuc_metric);
  EXPECT_EQ(prjB->GetLoadUnitType(TUT::tuc_locreg), TUT::tuc_locreg);  // another section

  // LOCREG_ReadInfoDynamicUnits takes no unit system; it reads as tuc_locreg would after the
  // setting is applied. The 3.048 m of location 7 appear as 10 ft, although the flags of the row
  // ask for metres.
  prjA->LOCREG_ReadInfoDynamicUnits(7, {TPJ_LocRegLoad::lrlAll});
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "10");
  EXPECT_EQ(prjA->LOCRegInfo->SrcUnitType(), TUT::tuc_metric);
  EXPECT_EQ(prjA->LOCRegInfo->DstUnitType(), TUT::tuc_imperial);
  // ObjectUnitsType stays at 1. The entry is held in feet, so the change to metres makes the next
  // read go to the table again, even though the location is the same.
  WriteRegInteger(u"Projects", u"000007", u"ObjectUnits", 0);
  prjA->LOCREG_ReadInfoDynamicUnits(7, {TPJ_LocRegLoad::lrlLOC});
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "3.048");
  EXPECT_EQ(prjA->LOCRegInfo->DstUnitType(), TUT::tuc_metric);
  // without the setting the register's own flags decide
  prjB->LOCREG_ReadInfoDynamicUnits(7, {TPJ_LocRegLoad::lrlLOC});
  EXPECT_EQ(prjB->LOCRegInfo->DstUnitType(), TUT::tuc_imperial);
}

// ================================================================ writing the register row

TPJO_LocRegObjectData NewLocation() {
  // Coordinates, heights and EPSG are passed as text, and an empty text stands for no value, here
  // the YCOORD. RegOptions 0 makes the heights metres. The quotes in the long name must reach the
  // table unchanged.
  TPJO_LocRegObjectData v;
  v.ProjectID = u"000007";
  v.LocationID = 8;
  v.ObjectType = u"G1BORLOG";
  v.InvID = u"0000070008BRG000";
  v.RegOptions = 0;
  v.XCoord = u"3500200";
  v.YCoord = u"";
  v.ZCoordB = u"12.5";
  v.ZCoordE = u"30";
  v.ShortName = u"B8";
  v.LongName = u"Borehole 8 'north'";
  v.CreateDate = u"20240201";
  v.EPSG = u"31467";
  return v;
}

TEST_F(LocRegDB, InsertAndUpdateWriteTheRegisterRow) {
  TPJO_LocRegObjectData v = NewLocation();
  prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, v);
  // Read in feet on purpose of the update further down: the entry then has to convert the written
  // metres and cannot simply take over the text.
  prjA->LOCREG_ReadInfo(8, {TPJ_LocRegLoad::lrlLOC}, TUT::tuc_imperial);
  const TPJO_LOCRegInfo& info = *prjA->LOCRegInfo;
  EXPECT_EQ(ToUtf8(info.LongName()), "Borehole 8 'north'");
  // CreateDate is kept in the column PHYSFILE, so the date comes back through PhysFile.
  EXPECT_EQ(ToUtf8(info.PhysFile()), "20240201");
  EXPECT_EQ(info.EPSG(), 31467);
  // HasCoordinates needs both values. XCoord still returns the one that is there, and the missing
  // YCoord reads as 0, so a caller cannot tell a missing coordinate from a real 0 without asking
  // HasCoordinates.
  EXPECT_FALSE(info.HasCoordinates());
  EXPECT_EQ(info.XCoord(), 3500200);
  EXPECT_EQ(info.YCoord(), 0);
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "41.01");  // 12.5 m shown in feet

  // an update reaches the row and the cached entry of this location
  v.LongName = u"Borehole 8";
  v.YCoord = u"5800200";
  v.ZCoordB = u"3.048";
  // The table receives the metres as given, 3.048, while the cached entry takes the same height in
  // its own unit system, 10 ft. info is a reference to that entry and sees the change without
  // another read.
  prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, v);
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"LONGNAME", v.InvID)), "Borehole 8");
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"ZCOORDB", v.InvID)), "3.048");
  EXPECT_EQ(ToUtf8(info.LongName()), "Borehole 8");
  EXPECT_TRUE(info.HasCoordinates());
  EXPECT_EQ(ToUtf8(Reg(u"ZCOORDB")), "10");  // shown as the cache shows its heights
  EXPECT_EQ(info.LocLocId(), 8);

  // an update of another location leaves the cached entry alone
  TPJO_LocRegObjectData other = v;
  // Location and inventory id now both name location 7, while the entry holds location 8.
  other.LocationID = 7;
  other.InvID = kInv7;
  other.LongName = u"Renamed 7";
  prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, other);
  EXPECT_EQ(ToUtf8(info.LongName()), "Borehole 8");
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"LONGNAME", kInv7)), "Renamed 7");
  // Location 7 of project 000070 keeps its name, so the location number alone does not choose the
  // row that is updated.
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"LONGNAME", kInvB7)), "Well 7");

  // an insert empties the cached location part
  TPJO_LocRegObjectData nine = NewLocation();
  nine.LocationID = 9;
  nine.InvID = u"0000070009BRG000";
  // Location 8 was cached until here. Even an insert of a different location drops it, so after an
  // insert the caller has to read the location it needs.
  prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, nine);
  EXPECT_EQ(info.LocLocId(), -1);
}

TEST_F(LocRegDB, AFailedRegisterWriteRaises10132AndKeepsTheRow) {
  TPJO_LocRegObjectData dup = NewLocation();
  // The location number 8 is free, so it is the inventory id alone that makes the insert fail.
  dup.InvID = kInv7;  // the inventory id is unique
  std::vector<String> lines;
  try {
    prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, dup);
    ADD_FAILURE() << "duplicate written";
  } catch (const EStavixError& e) {
    lines = e.Errors();
    // rfind with position 0 tests whether the message begins with the text; more text may follow.
    // Errors holds at least two lines, so the register message does not stand alone.
    EXPECT_EQ(ToUtf8(e.Message()).rfind("An error occurred when writing to the table STAVIX_LOC_LOCREG.", 0), 0u);
  }
  EXPECT_GE(lines.size(), 2u);
  // a delete is no register write
  EXPECT_NE(ToUtf8(ErrorText([&] { prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_delete, dup); }))
                .find("writing to the table STAVIX_LOC_LOCREG"),
            std::string::npos);
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"LONGNAME", kInv7)), "Borehole 7");
  // a location object cannot give its values yet
  auto object = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  // This overload takes an object and asks the service LocationRegisterData for its register
  // values. While no service is set, the call fails before anything is written.
  EXPECT_EQ(ToUtf8(ErrorText([&] { prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_update, *object); })),
            "The operation Location object register values is not available.");
  DatabaseProjectServices().LocationRegisterData = [](const TS_Stavix&) {
    TPJO_LocRegObjectData v = NewLocation();
    v.LongName = u"From the object";
    return v;
  };
  prjA->LOCREG_InsertUpdate(TExeCmdAction::tecmd_insert, *object);
  // The services are shared beyond this test, so the function is taken out again before other
  // tests run.
  DatabaseProjectServices().LocationRegisterData = nullptr;
  EXPECT_EQ(ToUtf8(StoredValue(u"STAVIX_LOC_LOCREG", u"LONGNAME", u"0000070008BRG000")), "From the object");
}

// ================================================================ location list

TEST_F(LocRegDB, TheLocationListHoldsThisProjectsLocationsOnly) {
  StavixPtr<TSClass_Table> list;
  // With an empty condition and an empty order text the project alone limits the list. Column 0 is
  // the location number, column 2 the long name and column 4 the options.
  prjA->LOCREG_GetLocationList(list, TSDO_SQLCondition(), String());
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->RecordCount(), 2);
  EXPECT_EQ(ToUtf8(list->GetRecord(0)->GetValue(0)), "7");
  EXPECT_EQ(ToUtf8(list->GetRecord(1)->GetValue(0)), "70");
  EXPECT_EQ(ToUtf8(list->GetRecord(1)->GetValue(2)), "Borehole 70");
  EXPECT_EQ(ToUtf8(list->GetRecord(1)->GetValue(4)), "12");

  // an OR in the extra condition stays inside the project
  TSDO_SQLCondition either(u"LOCTYPE = ");
  either.Value(u"G2WELL").Text(u" OR LOCID = ").Value(int64_t(70));
  prjA->LOCREG_GetLocationList(list, either, u"LONGNAME");
  ASSERT_EQ(list->RecordCount(), 1);
  EXPECT_EQ(ToUtf8(list->GetRecord(0)->GetValue(2)), "Borehole 70");

  // The order text accepts field names only. list still held the table of the previous call; when
  // the text is refused it ends up null, so a caller has no old list to go on with.
  EXPECT_THROW(prjA->LOCREG_GetLocationList(list, TSDO_SQLCondition(), u"LOCID; DROP TABLE X"), EStavixError);
  EXPECT_EQ(list, nullptr);
  prjB->LOCREG_GetLocationList(list, TSDO_SQLCondition(), String());
  ASSERT_EQ(list->RecordCount(), 1);
  // Takes the caller's pointer by reference and leaves it null.
  TSClass_DatabaseProject::LOCREG_FreeLocationList(list);
  EXPECT_EQ(list, nullptr);
}

// ================================================================ inventory ids of a location

TEST_F(LocRegDB, TheInventoryPatternOfALocationMatchesItsOwnEntriesOnly) {
  struct Case {
    const char16_t* project;
    int32_t loc;
    std::vector<String> ids;
  };
  const Case cases[] = {
      {u"000007", 7, {u"0000070007GWM001", u"0000070007PRB001", u"0000070007PRB002"}},
      {u"000007", 70, {u"0000070070GWM001"}},
      {u"000070", 7, {u"0000700007GWM001", u"0000700007PRB001"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << ToUtf8(c.project) << "/" << c.loc);
    // Filters are read before samples and appended in that order, so the expected ids list GWM
    // before PRB.
    std::vector<String> found;
    for (const char16_t* table : {u"STAVIX_LOC_FILREG", u"STAVIX_LOC_PRBREG"}) {
      std::vector<String> values;
      // The pattern must keep project and location at their fixed widths. Location 7 is 0007 and
      // location 70 is 0070, and the digits 7 and 70 also occur the other way round in 000070/7,
      // so a looser pattern would mix the three locations.
      db->ReadFieldValues(table, u"INVID",
                          TSDO_SQLCondition(u"INVID LIKE ").Value(db->GetSQLINVIDJoker(c.project, c.loc)), false,
                          &values);
      found.insert(found.end(), values.begin(), values.end());
    }
    EXPECT_EQ(found, c.ids);
    // the location's own id shares the first ten characters
    std::vector<String> own;
    db->ReadFieldValues(u"STAVIX_LOC_LOCREG", u"INVID",
                        TSDO_SQLCondition(u"INVID LIKE ").Value(db->GetSQLINVIDJoker(c.project, c.loc)), false, &own);
    // The register holds three location rows, and the pattern must pick exactly one of them. Its
    // last three digits, from position 13, are 000, where the filters and samples count from 001.
    ASSERT_EQ(own.size(), 1u);
    EXPECT_EQ(ToUtf8(own[0].substr(0, 10)), ToUtf8(c.ids[0].substr(0, 10)));
    EXPECT_EQ(ToUtf8(own[0].substr(13)), "000");
  }
}

// ================================================================ register operations of the database

TEST_F(LocRegDB, FreeUniqueIDsFollowTheGreatestInventoryId) {
  struct Case {
    const char16_t* maxInvID;  // nullptr: empty register
    int64_t number;
    const char* projectID;
    int32_t locationID;
  };
  // The first ten characters of the greatest id are read as a number and raised by one; the last
  // four digits of the result are the location, the rest the project. 0000120034 gives 120035, so
  // project 000012 and location 35. A location of 0 is skipped as well: 129999 + 1 is 130000 and
  // becomes 130001. The shorter "12345" gives 12346, project 000001 and location 2346.
  const Case cases[] = {
      {nullptr, 1, "000000", 1},
      {u"0000120034BRG001", 120035, "000012", 35},
      {u"0000129998BRG000", 130001, "000013", 1},  // 9999 marks the defaults of an object type
      {u"0000129999BRG000", 130001, "000013", 1},
      {u"12345", 12346, "000001", 2346},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxInvID ? ToUtf8(c.maxInvID) : "empty");
    db->ExecuteSQL(u"DELETE FROM STAVIX_LOC_LOCREG");
    // PRJ_ID and LOCID are the same in each case, so the expected numbers can only come from
    // INVID.
    if (c.maxInvID)
      db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, INVID) VALUES ('000001', 1, '" +
                     String(c.maxInvID) + u"')");
    String projectID;
    int32_t locationID = 0;
    EXPECT_EQ(db->LOCATION_GetFreeUniqueID(projectID, locationID), c.number);
    EXPECT_EQ(ToUtf8(projectID), c.projectID);
    EXPECT_EQ(locationID, c.locationID);
  }
  // As text this id is greater than the "12345" left by the last case, so it is the one whose
  // first ten characters, PROJXY0007, are tested.
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_LOCREG (PRJ_ID, LOCID, INVID) VALUES ('PROJXY', 7, 'PROJXY0007BRG000')");
  String projectID;
  int32_t locationID = 0;
  EXPECT_EQ(ToUtf8(ErrorText([&] { db->LOCATION_GetFreeUniqueID(projectID, locationID); })),
            "The table STAVIX_LOC_LOCREG contains in the column INVID entries, whose first ten characters are no "
            "number.");
}

TEST_F(LocRegDB, ObjectTypeAndCoordinatesOfALocation) {
  EXPECT_EQ(ToUtf8(db->LOCATION_GetObjectTypeDesc(u"000007", 7)), "G1BORLOG");
  EXPECT_EQ(ToUtf8(db->LOCATION_GetObjectTypeDesc(u"000070", 7)), "G2WELL");
  // An unknown location gives an empty type and no error. The quoted project id below behaves the
  // same way, as it is compared as a plain value and matches no row.
  EXPECT_EQ(ToUtf8(db->LOCATION_GetObjectTypeDesc(u"000007", 8)), "");
  EXPECT_EQ(ToUtf8(db->LOCATION_GetObjectTypeDesc(u"000007' OR '1'='1", 7)), "");
  double x = -1, y = -1;
  db->LOCATION_GetCoords(kInv70, x, y);
  EXPECT_EQ(x, 3500100);
  EXPECT_EQ(y, 5800100);
  // x and y still hold the coordinates of location 70. An unknown id has to set them to 0, so the
  // result cannot be told from a location that really lies at 0/0.
  db->LOCATION_GetCoords(u"0000070099BRG000", x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
}

TEST_F(LocRegDB, RegisterRowsOfManyIdsAreReadInBatchesOfFifty) {
  std::vector<String> ids;
  // The filler ids run from 0000079000BRG000 to 0000079119BRG000 and are not in the register. The
  // three known ids sit at 10, 60 and 110, one in each batch, so the table fills up only if the
  // rows of later batches are added to those of earlier ones.
  for (int i = 0; i < 120; ++i) ids.push_back(u"0000079" + Ext_Str::IntToStrZeroPad(i, 3) + u"BRG000");
  ids[10] = kInv7;
  ids[60] = kInv70;
  ids[110] = kInvB7;
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  StartSQLTrace();
  db->LOCATION_ReadREGInfo(ids, u"STAVIX_LOC_LOCREG", u"INVID,LONGNAME", String(), *table);
  // SQLTraceLines hands out a pointer, so the lines are copied before the trace is stopped.
  const std::vector<String> lines = SQLTraceLines() ? *SQLTraceLines() : std::vector<String>();
  StopSQLTrace();
  ASSERT_EQ(table->RecordCount(), 3);
  EXPECT_EQ(ToUtf8(table->GetRecord(0)->GetValue(0)), "0000070007BRG000");
  EXPECT_EQ(ToUtf8(table->GetRecord(1)->GetValue(0)), "0000070070BRG000");
  EXPECT_EQ(ToUtf8(table->GetRecord(2)->GetValue(1)), "Well 7");
  std::vector<int> conditionsPerSelect;
  for (const String& l : lines) {
    // The trace holds other lines too; the field list marks the statements that matter here.
    // Parameter names begin with :P16, so each hit is one id, and 120 ids give 50, 50 and 20.
    const std::string s = ToUtf8(l);
    // the statement entries (wrapped at blanks): one parameter per id
    if (s.find("INVID,LONGNAME") == std::string::npos) continue;
    int n = 0;
    for (size_t p = s.find(":P16"); p != std::string::npos; p = s.find(":P16", p + 1)) ++n;
    conditionsPerSelect.push_back(n);
  }
  EXPECT_EQ(conditionsPerSelect, (std::vector<int>{50, 50, 20}));

  // The source text and the field list go into the statement as text and cannot be bound like
  // values, so they are checked first. A computed column such as 1 AS X is refused as well.
  EXPECT_EQ(ToUtf8(ErrorText([&] {
              db->LOCATION_ReadREGInfo(ids, u"STAVIX_LOC_LOCREG; DELETE FROM X", u"INVID", String(), *table);
            })),
            "The text 'STAVIX_LOC_LOCREG; DELETE FROM X' is no table name and no register join.");
  EXPECT_THROW(db->LOCATION_ReadREGInfo(ids, u"STAVIX_LOC_LOCREG", u"INVID, 1 AS X", String(), *table),
               EStavixError);
  // The refused calls leave the three rows read before in the table.
  EXPECT_EQ(table->RecordCount(), 3);
}

TEST_F(LocRegDB, DisplayNamesOfInventoryIds) {
  // The first argument chooses the register: 0 for locations, 1 for filters and samples. A name
  // already behind the equals sign is replaced, and an id without a register row stays in the list
  // without a name.
  std::vector<String> list{kInv7, u"0000070070BRG000=old", u"0000070099BRG000"};
  db->LOCATION_ReadREGNames(0, list);
  EXPECT_EQ(list, (std::vector<String>{u"0000070007BRG000=Borehole 7", u"0000070070BRG000=Borehole 70",
                                       u"0000070099BRG000"}));
  // sub-objects: filters and samples, with the unit of the location's stored data
  list = {u"0000070007GWM001", u"0000070070GWM001", u"0000700007PRB001"};
  db->LOCATION_ReadREGNames(1, list);
  // These names show two fixed decimals and the stored values unconverted. Location 7 of project
  // 000070 is shown in feet elsewhere, yet its sample reads 1.50 - 3.00m because it is stored in
  // metres.
  EXPECT_EQ(list, (std::vector<String>{u"0000070007GWM001=SHORT : F1 (1.50 - 3.00m)",
                                       u"0000070070GWM001=S70 : F70 (2.00 - 4.00ft.)",
                                       u"0000700007PRB001=W7 : 3 (1.50 - 3.00m)"}));
}

TEST_F(LocRegDB, TheDataSequenceTextIsTheFirstEntryOfTheStoredArchive) {
  db->ExecuteSQL(u"CREATE TABLE STAVIX_LOC_SNDDATA (PRJ_ID VARCHAR(6), LOCID INTEGER, SNDID INTEGER, SNDDATA BLOB)");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_SNDDATA VALUES ('000007', 7, 1, NULL)");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_SNDDATA VALUES ('000007', 70, 1, NULL)");
  // The stored text has one byte per character. The byte E4 must come back as the single character
  // U+00E4, which reading it as UTF-8 would not give.
  const std::string content = "1.5\t20\r\nGr\xE4ser\r\n";
  TMemoryStream packed(Bytes(content.begin(), content.end()));
  ZipToStream(packed, u"data.txt");
  // Only the row of location 70 receives an archive. Location 7 keeps its NULL, and sequence 2
  // does not exist; both read as an empty text, not as an error.
  db->SDO_PutBlobData(u"STAVIX_LOC_SNDDATA", u"SNDDATA", u"LOCID = 70 AND SNDID = 1", TSDO_FieldType::ftBlob, packed);

  EXPECT_EQ(db->LOCATION_ReadDataSequenceBlob(u"000007", 70, 1, u"SNDDATA"), u"1.5\t20\r\nGr\u00E4ser\r\n");
  EXPECT_EQ(ToUtf8(db->LOCATION_ReadDataSequenceBlob(u"000007", 7, 1, u"SNDDATA")), "");
  EXPECT_EQ(ToUtf8(db->LOCATION_ReadDataSequenceBlob(u"000007", 70, 2, u"SNDDATA")), "");
  EXPECT_EQ(ToUtf8(ErrorText([&] { db->LOCATION_ReadDataSequenceBlob(u"0007' OR", 70, 1, u"SNDDATA"); })),
            "The project ID is invalid! It must consist of 6 numbers and/or letters without any special "
            "characters.");
  // The column name becomes part of the statement text, so anything beyond a plain field name is
  // refused.
  EXPECT_THROW(db->LOCATION_ReadDataSequenceBlob(u"000007", 70, 1, u"SNDDATA WHERE 1=1 --"), EStavixError);

  // A small archive whose entry unpacks beyond the 64 MB bound is refused.
  TMemoryStream bomb(Bytes((size_t(64) << 20) + 1, 0));
  ZipToStream(bomb, u"data.txt");
  EXPECT_LT(bomb.Size(), 200000u);
  db->SDO_PutBlobData(u"STAVIX_LOC_SNDDATA", u"SNDDATA", u"LOCID = 7 AND SNDID = 1", TSDO_FieldType::ftBlob, bomb);
  EXPECT_EQ(ToUtf8(ErrorText([&] { db->LOCATION_ReadDataSequenceBlob(u"000007", 7, 1, u"SNDDATA"); })),
            "The stored values of the data sequence 1 exceed 67108864 bytes.");
}

TEST_F(LocRegDB, ArchiveAndRegistrationChecksNeverFindTheLocationItself) {
  // The table has an INVID column of its own, filled with x, y and z. Leaving out the location
  // itself must go by the INVID of the joined register row; with the column of this table the own
  // entry would not be recognised.
  db->ExecuteSQL(u"CREATE TABLE STAVIX_LOC_G1HEAD (PRJ_ID VARCHAR(6), LOCID INTEGER, TK25 VARCHAR(10), "
                 u"ARFACH VARCHAR(10), ARNUM INTEGER, EINWANDNR VARCHAR(20), LFDNR INTEGER, INVID VARCHAR(16))");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_G1HEAD VALUES ('000007', 7, '3548', 'B', 12, 'E-1', 3, 'x')");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_G1HEAD VALUES ('000007', 70, '3548', 'B', 5, 'E-1', 4, 'y')");
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_G1HEAD VALUES ('000070', 7, '35''48', 'B', 40, 'E-2', 3, 'z')");
  // The greatest number among the other locations plus one. For location 70 that is 12 + 1 = 13;
  // location 7 leaves out its own 12 and finds 5 + 1 = 6. The row of project 000070 answers for
  // 35'48, so the search crosses projects. Without a match the count starts at 1.
  EXPECT_EQ(db->LOCATION_GetNextARNUM(u"G1HEAD", kInv70, u"3548", u"B"), 13);
  EXPECT_EQ(db->LOCATION_GetNextARNUM(u"G1HEAD", kInv7, u"3548", u"B"), 6);
  EXPECT_EQ(db->LOCATION_GetNextARNUM(u"G1HEAD", kInv7, u"35'48", u"B"), 41);
  EXPECT_EQ(db->LOCATION_GetNextARNUM(u"G1HEAD", kInv7, u"9999", u"B"), 1);
  EXPECT_TRUE(db->LOCATION_HasARNUM(u"G1HEAD", kInv70, u"3548", u"B", 12));
  // The number 12 belongs to location 7 itself, so it does not count as taken for that location.
  EXPECT_FALSE(db->LOCATION_HasARNUM(u"G1HEAD", kInv7, u"3548", u"B", 12));
  EXPECT_FALSE(db->LOCATION_HasARNUM(u"G1HEAD", kInv70, u"3548", u"C", 12));
  // Number 4 of E-1 belongs to location 70. It is a conflict for location 7 but not for location
  // 70.
  EXPECT_TRUE(db->LOCATION_HasENWNR(u"G1HEAD", kInv7, u"E-1", 4));
  EXPECT_FALSE(db->LOCATION_HasENWNR(u"G1HEAD", kInv70, u"E-1", 4));
  EXPECT_FALSE(db->LOCATION_HasENWNR(u"G1HEAD", kInv7, u"E-1' OR '1'='1", 4));
  EXPECT_THROW(db->LOCATION_HasENWNR(u"G1HEAD X,", kInv7, u"E-1", 4), EStavixError);

  String longName = u"x";
  // Location 7 of project 000070 has the same coordinates, so the check looks beyond the own
  // project and returns the long name of the location it found.
  EXPECT_TRUE(db->LOCATION_HasDuplicateCoordinates(kInv7, 3500000.5, 5800000.25, longName));
  EXPECT_EQ(ToUtf8(longName), "Well 7");
  EXPECT_FALSE(db->LOCATION_HasDuplicateCoordinates(kInv70, 3500100, 5800100, longName));
  // Without a duplicate the name of the previous call is cleared.
  EXPECT_TRUE(longName.empty());
}

TEST_F(LocRegDB, ANonNumericArchiveMaximumPassesTheConversionError) {
  db->ExecuteSQL(u"CREATE TABLE STAVIX_LOC_G1HEAD (PRJ_ID VARCHAR(6), LOCID INTEGER, TK25 VARCHAR(10), "
                 u"ARFACH VARCHAR(10), ARNUM VARCHAR(10))");
  // The column is text in this table, so its maximum 'A12' cannot become a number. The row belongs
  // to location 70 because the check leaves out the entry of the asking location 7.
  db->ExecuteSQL(u"INSERT INTO STAVIX_LOC_G1HEAD VALUES ('000007', 70, '3548', 'B', 'A12')");
  EXPECT_THROW(db->LOCATION_GetNextARNUM(u"G1HEAD", kInv7, u"3548", u"B"), EConvertError);
}

// ================================================================ statement texts

TEST(LocRegSQL, ValuesAreBoundAndNamesChecked) {
  // No table is needed here: only the statement texts are built and compared, none is run.
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"DB1");
  const String join =
      u"STAVIX_LOC_G1HEAD INNER JOIN STAVIX_LOC_LOCREG ON (STAVIX_LOC_G1HEAD.LOCID = STAVIX_LOC_LOCREG.LOCID) AND "
      u"(STAVIX_LOC_G1HEAD.PRJ_ID = STAVIX_LOC_LOCREG.PRJ_ID)";
  struct Case {
    TPJO_ArchiveCheck kind;
    String expected;
  };
  // Parameters are numbered from P16000 in the order in which they appear. Values such as 35'48
  // must not show up in the text; only the table name is written into it.
  const Case cases[] = {
      {TPJO_ArchiveCheck::NextARNUM,
       u"SELECT MAX(ARNUM) FROM " + join +
           u" WHERE STAVIX_LOC_LOCREG.INVID <> :P16000 AND TK25 = :P16001 AND ARFACH = :P16002"},
      {TPJO_ArchiveCheck::HasARNUM,
       u"SELECT STAVIX_LOC_LOCREG.INVID FROM " + join +
           u" WHERE STAVIX_LOC_LOCREG.INVID <> :P16000 AND TK25 = :P16001 AND ARFACH = :P16002 AND ARNUM = "
           u":P16003"},
      {TPJO_ArchiveCheck::HasENWNR,
       u"SELECT STAVIX_LOC_LOCREG.INVID FROM " + join +
           u" WHERE STAVIX_LOC_LOCREG.INVID <> :P16000 AND EINWANDNR = :P16001 AND LFDNR = :P16002"},
  };
  for (const Case& c : cases) {
    const TPJO_BoundSelect s = PJO_SQLArchiveCheck(db, c.kind, u"G1HEAD", kInv7, u"35'48", u"B", 12);
    EXPECT_EQ(ToUtf8(s.Text()), ToUtf8(c.expected));
  }
  // The condition names no project, so a duplicate is searched for in the whole register.
  EXPECT_EQ(ToUtf8(PJO_SQLDuplicateCoordinates(db, kInv7, 1.5, -2).Text()),
            "SELECT INVID FROM STAVIX_LOC_LOCREG WHERE INVID <> :P16000 AND XCOORD = :P16001 AND YCOORD = :P16002");
  // Each id gets a comparison of its own in brackets, joined by OR, with the prefix before the
  // column. The quote in B' does not reach the text.
  EXPECT_EQ(ToUtf8(PJO_InvIDsCondition({u"A", u"B'"}, u"T.").Render()), "(T.INVID = :P16000) OR (T.INVID = :P16001)");

  String fields, from, prefix;
  PJO_SubRegisterNameRead(db, u"PRBREG", fields, from, prefix);
  // INVID carries its table name because both joined tables have such a column. The same prefix is
  // returned for use in the condition.
  EXPECT_EQ(ToUtf8(fields), "STAVIX_LOC_PRBREG.INVID,SHORTNAME,INVNAME,INVZBEG,INVZEND,OPT_PARAM");
  EXPECT_EQ(ToUtf8(prefix), "STAVIX_LOC_PRBREG.");
  struct FromCase {
    String text;
    bool ok;
  };
  // A plain table name, one with an owner and the joins the program builds itself are accepted. A
  // list of tables, a join condition that compares no columns, a condition with something added
  // and an empty text are refused.
  const FromCase froms[] = {
      {u"STAVIX_LOC_LOCREG", true},
      {u"OWNER.STAVIX_LOC_LOCREG", true},
      {from, true},
      {join, true},
      {join + u" OR 1=1", false},
      {u"STAVIX_LOC_LOCREG, STAVIX_SYS_RIGHTS", false},
      {u"A INNER JOIN B ON (1=1)", false},
      {u"", false},
  };
  for (const FromCase& f : froms) EXPECT_EQ(PJO_IsRegisterFromText(f.text), f.ok) << ToUtf8(f.text);
}

// ================================================================ the cached entry on its own

TEST(LocRegInfo, ReadsAndWritesOfTheLocationRow) {
  AddProjectStoreClasses();
  // Stands alone, without project or database, so the fields and rows below are added by hand.
  TPJO_LOCRegInfo info;
  // no structure and no row: the empty values, writes ignored
  EXPECT_EQ(info.LocLocId(), -1);
  EXPECT_EQ(info.OptParam(), -1);
  EXPECT_EQ(info.XCoord(), 0);
  EXPECT_TRUE(info.LongName().empty());
  EXPECT_EQ(info.FilLocId, -1);
  EXPECT_EQ(info.PrbLocId, -1);
  EXPECT_EQ(info.SrcUnitType(), TUT::tuc_locreg);
  EXPECT_EQ(info.DstUnitType(), TUT::tuc_locreg);
  EXPECT_FALSE(info.ImperialUnit());
  // Without a row there is nothing to write to. The setter does nothing and raises no error.
  info.SetLongName(u"x");
  EXPECT_TRUE(info.LongName().empty());

  TSClass_FieldDefs& f = *info.FLOCREG_Data().FieldDefs();
  // The order matters, as the record is addressed by index below: 0 is LOCID, 2 is XCOORD and 3 is
  // YCOORD.
  for (const char16_t* n : {u"LOCID", u"OPT_PARAM", u"XCOORD", u"YCOORD", u"LONGNAME"}) f.AddField(n, u"C", 20, 0);
  EXPECT_EQ(info.LocLocId(), -1);  // fields, but no row
  TSClass_Record& r = *info.FLOCREG_Data().AppendRecord();
  r.SetValue(0, u"7");
  r.SetValue(2, u"3500000.5");
  EXPECT_FALSE(info.HasCoordinates());  // YCOORD empty
  EXPECT_EQ(info.YCoord(), 0);
  info.SetYCoord(5800000.25);
  EXPECT_TRUE(info.HasCoordinates());
  EXPECT_EQ(ToUtf8(r.GetValue(3)), "5800000.25");
  EXPECT_EQ(ToUtf8(r.GetValue(2)), "3500000.5");
  EXPECT_EQ(info.EPSG(), -1);  // no such field
  // A write to a field the structure lacks is dropped silently, so EPSG still gives -1.
  info.SetEPSG(4326);
  EXPECT_EQ(info.EPSG(), -1);

  struct OptCase {
    int32_t opt;
    bool readOnly, noDelete, imperial, showImperial, canDelete;
  };
  // The options are single bits: 1 is read-only, 2 forbids deleting, and 12 sets both unit flags,
  // 4 and 8. Read-only also rules out deleting, so CanDeleteLoc is false for 1 as well as for 2.
  const OptCase opts[] = {{0, false, false, false, false, true},
                          {1, true, false, false, false, false},
                          {2, false, true, false, false, false},
                          {12, false, false, true, true, true}};
  for (const OptCase& c : opts) {
    info.SetOptParam(c.opt);
    EXPECT_EQ(info.LocIsReadOnly(), c.readOnly) << c.opt;
    EXPECT_EQ(info.ADCReadOnly(), c.readOnly) << c.opt;
    EXPECT_EQ(info.LocIsNoDelete(), c.noDelete) << c.opt;
    EXPECT_EQ(info.ImperialUnit(), c.imperial) << c.opt;
    EXPECT_EQ(info.ShowImperialUnit(), c.showImperial) << c.opt;
    EXPECT_EQ(info.CanDeleteLoc(), c.canDelete) << c.opt;
  }

  info.FFILREG_Data().FieldDefs()->AddField(u"INVID", u"C", 16, 0);
  info.FFILREG_Data().AppendRecord()->SetValue(0, u"X");
  info.FilLocId = 7;
  info.PrbLocId = 7;
  // Clear with a set empties only the parts named in it. The filters are not named, so their row
  // and FilLocId stay.
  info.Clear({TPJ_LocRegClear::lrcLOC, TPJ_LocRegClear::lrcPRB});
  EXPECT_EQ(info.LocLocId(), -1);
  // A cleared entry gives 0 for the options, not the -1 seen above before there were any fields.
  EXPECT_EQ(info.OptParam(), 0);
  EXPECT_TRUE(info.LongName().empty());
  EXPECT_EQ(info.FilLocId, 7);
  EXPECT_EQ(info.PrbLocId, -1);
  EXPECT_EQ(info.FFILREG_Data().RecordCount(), 1);
  info.Clear();
  EXPECT_EQ(info.FilLocId, -1);
  EXPECT_EQ(info.FFILREG_Data().RecordCount(), 0);
}

TEST(LocRegInfo, IntervalsAndConversionDirections) {
  struct Case {
    TUT unit;
    double from, to;
    const char* text;
  };
  // At most two decimals are shown, without trailing zeros: 2.0 gives "2", 0.125 gives "0.13" and
  // 12.3456 gives "12.35". Only metric and imperial add a unit, and the bounds keep their order
  // even if the first is the greater.
  const Case cases[] = {{TUT::tuc_metric, 1.5, 2.0, "1.5 - 2m"},
                        {TUT::tuc_imperial, 10, 3.25, "10 - 3.25ft"},
                        {TUT::tuc_original, 0, 0.125, "0 - 0.13"},
                        {TUT::tuc_locreg, 12.3456, 100, "12.35 - 100"}};
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(TPJO_LOCRegInfo::GetIntervall(c.unit, c.from, c.to)), c.text);

  struct Conv {
    TUT src, dst;
    TUnitConversionType type;
  };
  // A conversion needs two definite and different unit systems. tuc_locreg and tuc_original as
  // source name no unit of their own, so nothing is converted.
  const Conv convs[] = {{TUT::tuc_metric, TUT::tuc_imperial, TUnitConversionType::ucv_Metric2Imperial},
                        {TUT::tuc_imperial, TUT::tuc_metric, TUnitConversionType::ucv_Imperial2Metric},
                        {TUT::tuc_metric, TUT::tuc_metric, TUnitConversionType::uvc_NoConversion},
                        {TUT::tuc_locreg, TUT::tuc_imperial, TUnitConversionType::uvc_NoConversion},
                        {TUT::tuc_original, TUT::tuc_metric, TUnitConversionType::uvc_NoConversion}};
  TPJO_LOCRegInfo info;
  for (const Conv& c : convs) {
    info.SetSrcUnitType(c.src);
    info.SetDstUnitType(c.dst);
    EXPECT_EQ(info.UnitConversionType(), c.type);
  }
}

TEST(LocRegInfo, TheLocationsOwnIdGivesItsLongNameEvenWhenEmpty) {
  AddProjectStoreClasses();
  TPJO_LOCRegInfo info;
  for (const char16_t* n : {u"LOCID", u"INVID", u"LONGNAME"}) info.FLOCREG_Data().FieldDefs()->AddField(n, u"C", 20, 0);
  // Only INVID gets a value; LOCID and LONGNAME stay empty. The match therefore rests on the id
  // alone.
  info.FLOCREG_Data().AppendRecord()->SetValue(1, u"0000070007BRG000");
  int kind = -1;
  String name = u"x";
  info.GetVisualName(u"0000070007BRG000", kind, name);
  // The kind tells a location with an empty name from an id that was not found. Both return an
  // empty name, so a caller has to look at kind.
  EXPECT_EQ(kind, kLocRegKindLocation);
  EXPECT_TRUE(name.empty());
}

}  // namespace
}  // namespace stavix
