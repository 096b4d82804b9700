// The previous generation's method catalogue and sounding filters taken in
// by the measurement files of the system library at start-up.
#include <gtest/gtest.h>

#include <filesystem>

#include "LegacyConversionEnvironment.h"
#include "LegacyConversionFixtures.h"
#include "core/StavixMessages.h"
#include "legacy/LEG_SystemFiles.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_MesValueExtensions.h"

namespace stavix {
namespace {

using legacytest::TRecordBytes;
using legacytest::TTempFolder;

// The tests write binary record files in the older layout into a temporary folder, run the loader
// for the method catalogue or the sounding filters on it, and check the objects that result. SetUp
// registers the library's classes and the converters before a loader runs. The loaders publish
// their result through accessors shared by the whole process, so TearDown frees both to keep one
// test's data out of the next.
class MesSystemLibraryLegacy : public ::testing::Test {
 protected:
  void SetUp() override {
    legacytest::PrepareLegacyConversion();
    AddMeasurementSystemLibraryClasses();
    AddLegacySystemFileConverters();
  }
  void TearDown() override {
    FreeMesValueExtensions();
    FreeDataSeqImportFiltersDefs();
  }
  TTempFolder dir_;
};

TEST_F(MesSystemLibraryLegacy, OldMethodsAddTheFirstOfEachNewNumber) {
  {
    // The block ends the life of this catalogue before the loader runs, so method 2 can reach the
    // result through the saved file alone.
    auto ext = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
    auto* kept = static_cast<TSClass_MesValueMethod*>(
        ext->GetMethods()->AddClassToCollection(TSClass_MesValueMethod::StaticClassInfo()));
    kept->SetIdent(2);
    kept->SetName(u"Kept");
    ext->SaveToFolder(dir_.Folder());
  }
  TRecordBytes b;
  // Coll gives the number of records nested below: two groups here, then three methods in W01 and
  // one in W02.
  b.Id(2129).Identity("Stavix20-Methoden", 1, 0).Coll(2);
  b.Id(2128).Desc4("W01").Coll(3);
  b.Id(2127).I32(1).Text("Electrode").Text("c").Text("DIN 38404").Text("EN 1").Text("ISO 10523");
  // Number 2 is already in the saved catalogue, so this entry must give way to "Kept".
  b.Id(2127).I32(2).Text("Strip").Text("").Text("").Text("").Text("");
  // Number 1 came with "Electrode" two records earlier, so the repeat is dropped.
  b.Id(2127).I32(1).Text("Repeated").Text("").Text("").Text("").Text("");
  b.Id(2128).Desc4("W02").Coll(1);
  b.Id(2127).I32(3).Text("Sieve").Text("").Text("").Text("").Text("");
  b.WriteTo(dir_.Path() / "METHODEN.SYS");

  LoadMesValueExtensions(dir_.Folder());
  // A successful conversion removes the old file; the merged catalogue is then read back from
  // MESVALEXT.SYS.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "METHODEN.SYS"));
  auto read = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
  read->LoadStavixClassFromFile((dir_.Path() / "MESVALEXT.SYS").string());
  const TSClass_MesValueMethods* methods = read->GetMethods();
  // One saved method and four old ones make five; without the second 2 and the second 1, three
  // remain.
  ASSERT_EQ(methods->Count(), 3);
  EXPECT_EQ(methods->FindMethod(2)->Name(), u"Kept");
  const TSClass_MesValueMethod* electrode = methods->FindMethod(1);
  ASSERT_NE(electrode, nullptr);
  EXPECT_EQ(electrode->Name(), u"Electrode");
  EXPECT_EQ(electrode->Comment(), u"c");
  EXPECT_EQ(electrode->DIN(), u"DIN 38404");
  EXPECT_EQ(electrode->EU(), u"EN 1");
  EXPECT_EQ(electrode->ISO(), u"ISO 10523");
  EXPECT_EQ(methods->FindMethod(3)->Name(), u"Sieve");
  // The lookup by text goes to the loaded catalogue in memory, not to the copy read back above.
  EXPECT_EQ(TSClass_MesValueExtensions::GetMethodNameByID(u"3"), u"Sieve");
}

TEST_F(MesSystemLibraryLegacy, ADamagedOldMethodsFileStopsTheExtensions) {
  TRecordBytes b;
  // Five groups are announced but none follows, so the reader runs out of data.
  b.Id(2129).Identity("Stavix20-Methoden", 1, 0).Coll(5);
  b.WriteTo(dir_.Path() / "METHODEN.SYS");
  EXPECT_ANY_THROW(LoadMesValueExtensions(dir_.Folder()));
  // A failed load publishes no catalogue and leaves the old file where it was.
  EXPECT_EQ(MesValueExtensions(), nullptr);
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "METHODEN.SYS"));
}

TEST_F(MesSystemLibraryLegacy, AnOldFilterFileConvertsAndGetsTheSpecialFilters) {
  TRecordBytes b;
  b.Id(2008).Identity("Stavix-SONFLT", 0, 1).U32(2);
  b.Id(2007).Desc9("CPT").Text("Cone").I32(3).Bool(false).I16(2).I16(2).I16(1).U8(',').I16(0);
  // The record has sixteen slots for decimals and sixteen for names whether used or not. Here the
  // first two hold 3 decimals and the names S1 and S2.
  for (int i = 0; i < 16; ++i) b.I16(int16_t(i < 2 ? 3 : 0));
  for (int i = 0; i < 16; ++i) b.Text(i < 2 ? "S" + std::to_string(i + 1) : std::string());
  b.Id(2007).Desc9("DUNIPLOT").Text("Old uniplot").I32(0).Bool(true).I16(2).I16(1).I16(4).U8('.').I16(1);
  for (int i = 0; i < 16; ++i) b.I16(0);
  for (int i = 0; i < 16; ++i) b.Text(std::string());
  b.WriteTo(dir_.Path() / "SONIFLTR.SYS");

  LoadDataSeqImportFiltersDefs(dir_.Folder());
  const TSClass_DataSeqImportFiltersDefs* defs = DataSeqImportFiltersDefs();
  ASSERT_NE(defs, nullptr);
  // Two filters come from the file and ROSTSOND is added; DUNIPLOT is present already and is not
  // added twice.
  ASSERT_EQ(defs->Filters()->Count(), 3);
  const TSClass_DataSeqImportFilter* cpt = defs->Filters()->Filter(0);
  EXPECT_EQ(cpt->GetDescriptor(), u"CPT");
  EXPECT_EQ(cpt->DisplayName(), u"Cone");
  EXPECT_EQ(cpt->GetDecimalDelimiter(), u",");
  ASSERT_EQ(cpt->GetSeriesCount(), 2);
  EXPECT_EQ(cpt->GetSeriesName(1), u"S2");
  EXPECT_EQ(cpt->GetSeriesDecimals(1), 3);
  EXPECT_EQ(defs->Filters()->Filter(1)->GetDescriptor(), u"DUNIPLOT");
  // The built-in DUNIPLOT replaces the one from the file: its name is the message text, no longer
  // "Old uniplot".
  EXPECT_EQ(defs->Filters()->Filter(1)->DisplayName(), GetMessage(9140));
  EXPECT_EQ(defs->Filters()->Filter(2)->GetDescriptor(), u"ROSTSOND");
}

}  // namespace
}  // namespace stavix
