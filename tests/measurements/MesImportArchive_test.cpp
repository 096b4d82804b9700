// The measurement import's archive copy: the samples of a location object
// in one project database copied into a second database under another
// object's ids.
#include <gtest/gtest.h>

#include "MesSeriesFixture.h"
#include "measurements/MesImportClasses.h"
#include "measurements/TS_SMesImport.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {
namespace {

// Fills two SQLite projects through the series fixture, runs the archive copy from the first into
// the second and reads the destination back by spelled-out ids. An expected id is put together
// from project ARC001, location 7 as four digits, inventory type PRB and a running number of three
// digits, which gives ARC0010007PRB001 for the first sample. The source is counted at the end, so
// a move instead of a copy would fail.
TEST(MesImportArchive, TheObjectsSamplesAreCopiedUnderTheDestinationIds) {
  AddMesImportClasses();
  test::MesSeries source, archive;
  std::string skip;
  ASSERT_TRUE(source.Open("SQLite", "mes_archive_source", skip)) << skip;
  ASSERT_TRUE(archive.Open("SQLite", "mes_archive_destination", skip)) << skip;
  source.AddSample(u"CHE", test::kSample1, u"S1", u"01.02.2020", {{u"PH", u"7.1"}, {u"NOTE", u"clear"}});
  // No NOTE here, so the NOTE column of the copy must hold an empty text for the second sample.
  source.AddSample(u"CHE", test::kSample2, u"S2", u"02.02.2020", {{u"PH", u"6.4"}});
  // The second sample again, now in another data type: its PHY row must arrive under the same new
  // id as its CHE row, ARC0010007PRB002, and not under a third number.
  source.AddSample(u"PHY", test::kSample2, u"S2", u"02.02.2020", {{u"TEMP", u"9.5"}});
  // the destination: another project and location whose sample table is of inventory type PRB
  TSClass_StavixObject& destination = *archive.object;
  destination.Params()->SetProjectID(u"ARC001");
  destination.Params()->SetLocationID(7);
  TSClass_TableStructures& structures = *destination.ObjectTypeDefinitions()->TableStructures();
  // The inventory type goes into the new ids, so it is set before the copy runs.
  for (int i = 0; i < structures.Count(); ++i)
    if (structures.Structure(i)->Description()->Tab_Type() == 9)
      structures.Structure(i)->Description()->SetTab_InvestigationType(u"PRB");

  auto import = TS_Stavix::CreateRoot<TSClass_SMesImport>();
  ASSERT_TRUE(import->AddDataToArchive(*source.db, *archive.db, *source.object, destination));

  auto che = TS_Stavix::CreateRoot<TSClass_Table>();
  ASSERT_TRUE(MEASUREMENTS_LoadDataType(*archive.db, {u"ARC0010007PRB001", u"ARC0010007PRB002"},
                                        archive.Type(u"CHE"), nullptr, nullptr, 0, 0, *che));
  EXPECT_EQ(test::MesSeries::Column(*che, u"INVID"), (std::vector<std::string>{"ARC0010007PRB001", "ARC0010007PRB002"}));
  EXPECT_EQ(test::MesSeries::Column(*che, u"SMPDATE"), (std::vector<std::string>{"01.02.2020", "02.02.2020"}));
  EXPECT_EQ(test::MesSeries::Column(*che, u"PH"), (std::vector<std::string>{"7.1", "6.4"}));
  EXPECT_EQ(test::MesSeries::Column(*che, u"NOTE"), (std::vector<std::string>{"clear", ""}));
  auto phy = TS_Stavix::CreateRoot<TSClass_Table>();
  ASSERT_TRUE(MEASUREMENTS_LoadDataType(*archive.db, {u"ARC0010007PRB002"}, archive.Type(u"PHY"), nullptr, nullptr, 0,
                                        0, *phy));
  EXPECT_EQ(test::MesSeries::Column(*phy, u"TEMP"), (std::vector<std::string>{"9.5"}));
  // the source keeps its samples
  EXPECT_EQ(MEASUREMENTS_CountRecords(*source.db, source.Type(u"CHE")), 2);
  source.Close();
  archive.Close();
}

}  // namespace
}  // namespace stavix
