// Unit-system settings, geothermal parameters and protocol lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "layouts/PT_OBJ.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicUnitSystems.h"
#include "layouts/TS_VOZEGeothermic.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Saves an object into an in-memory stream and loads the bytes into a newly created object of the
// same class. What a test finds in the result therefore came through the stream or is a default of
// the new object.
template <class T>
StavixPtr<T> RecordRoundTrip(T& object) {
  TStavixStream s;
  object.SaveStavixClassToStream(s);
  // Writing leaves the position behind the last byte, so loading has to start again from 0.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<T>();
  back->LoadStavixClassFromStream(s);
  return back;
}

class LayoutRecordsTest : public ::testing::Test {
 protected:
  // Runs before each TEST_F, so the three calls are repeated within one process and have to
  // tolerate that. The tests below look up classes by number and texts by message number, which is
  // why this comes first.
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddLayoutClasses();
  }
};

TEST_F(LayoutRecordsTest, TheClassIdsNameTheImplementations) {
  // Compares addresses: the registry has to hand out the very class info object of the
  // implementation, not an equal copy.
  EXPECT_EQ(GetStavixClass(1280), &TSClass_GraphicUnitSystems::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(1079), &TSClass_VOZEGeothermic::StaticClassInfo());
  EXPECT_NE(GetStavixClass(727), nullptr);
}

TEST_F(LayoutRecordsTest, UnitSystemSettingsStartEmptyAndSurviveTheStream) {
  auto u = TS_Stavix::CreateRoot<TSClass_GraphicUnitSystems>();
  EXPECT_EQ(u->GetUserClassName(), GetMessage(8385));
  EXPECT_EQ(u->GetClassImageIndex(), 509);
  EXPECT_FALSE(u->UnitSystemFixed());
  EXPECT_FALSE(u->AllowQuickConfig());
  EXPECT_TRUE(u->DefaultUnitSystem().empty());
  EXPECT_EQ(u->UnitSystemGUIDs()->LineCount(), 0);
  EXPECT_FALSE(u->QVCDefaultUnitSystemChanged);

  u->SetUnitSystemFixed(true);
  u->SetAllowQuickConfig(true);
  // Two different entries, with the second one as default, so that lost order or a default taken
  // from the first entry would show up.
  u->UnitSystemGUIDs()->AddString(u"{A1}");
  u->UnitSystemGUIDs()->AddString(u"{B2}");
  u->SetDefaultUnitSystem(u"{B2}");
  // Set to true before saving, because only then does the false after loading show that the stream
  // does not carry the field.
  u->QVCDefaultUnitSystemChanged = true;
  auto back = RecordRoundTrip(*u);
  EXPECT_TRUE(back->UnitSystemFixed());
  EXPECT_TRUE(back->AllowQuickConfig());
  EXPECT_EQ(back->UnitSystemGUIDs()->GetItems(), (std::vector<String>{u"{A1}", u"{B2}"}));
  EXPECT_EQ(back->DefaultUnitSystem(), u"{B2}");
  EXPECT_FALSE(back->QVCDefaultUnitSystemChanged) << "a run-time field";
}

StavixPtr<TSClass_StringList> Params(std::initializer_list<const char16_t*> lines) {
  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  for (const char16_t* line : lines) l->AddString(line);
  return l;
}

// Copies the IDs in list order without sorting, so the comparisons also check the order the list
// itself keeps.
std::vector<uint32_t> Distances(const TSClass_VOZEGeothermic& g) {
  std::vector<uint32_t> r;
  for (int i = 0; i < g.CalculationDistances()->Count(); ++i) r.push_back(g.CalculationDistances()->GetID(i));
  return r;
}

TEST_F(LayoutRecordsTest, GeothermalParametersAreReadFromNameValueLines) {
  auto g = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
  EXPECT_EQ(g->MaxDistance(), 0);
  // The values cover the special forms: a decimal comma (3500,5 is read as 3500.5), a second
  // equals sign that stays in the value (TYP=1), a hexadecimal number with a dollar sign ($10 is
  // 16), and distances out of order.
  g->InitParameters(*Params({u"SearchTable=LOCATIONS", u"SearchXField=RW", u"SearchYField=HW", u"SearchX=3500,5",
                             u"SearchY=5800000", u"SearchCondition=TYP=1", u"CalculationDistances=500,100,2500",
                             u"DepthIntervals=0-40;40-100", u"LegendFile=GEO.LEG", u"WLFLegendID=12",
                             u"DISLegendID=$10", u"GeolPosShape=geol.shp", u"GeolPosField=UNIT", u"DGMFile=dgm.tif",
                             u"CreateSitePlan=1"}));
  EXPECT_EQ(g->SearchTable(), u"LOCATIONS");
  EXPECT_EQ(g->SearchXField(), u"RW");
  EXPECT_EQ(g->SearchYField(), u"HW");
  EXPECT_DOUBLE_EQ(g->SearchX(), 3500.5);
  EXPECT_DOUBLE_EQ(g->SearchY(), 5800000);
  EXPECT_EQ(g->SearchCondition(), u"TYP=1");
  // The input 500,100,2500 comes back ascending, and the largest entry, 2500, is the maximum
  // distance.
  EXPECT_EQ(Distances(*g), (std::vector<uint32_t>{100, 500, 2500}));
  EXPECT_EQ(g->MaxDistance(), 2500);
  EXPECT_EQ(g->DepthIntervals(), u"0-40;40-100");
  EXPECT_EQ(g->LegendFile(), u"GEO.LEG");
  EXPECT_EQ(g->WLFLegendID(), 12);
  EXPECT_EQ(g->DISLegendID(), 16);
  EXPECT_EQ(g->GeolPosShape(), u"geol.shp");
  EXPECT_EQ(g->GeolPosField(), u"UNIT");
  EXPECT_EQ(g->DGMFile(), u"dgm.tif");
  EXPECT_TRUE(g->CreateSitePlan());

  // the coordinate systems are not set by the parameters; all values survive the stream
  g->SetSourceEPSG(31467);
  // Differs from the source system, so that swapped fields in the stream would be noticed.
  g->SetDestEPSG(25832);
  auto back = RecordRoundTrip(*g);
  EXPECT_EQ(back->SearchTable(), u"LOCATIONS");
  EXPECT_DOUBLE_EQ(back->SearchX(), 3500.5);
  EXPECT_EQ(Distances(*back), (std::vector<uint32_t>{100, 500, 2500}));
  EXPECT_EQ(back->WLFLegendID(), 12);
  EXPECT_TRUE(back->CreateSitePlan());
  EXPECT_EQ(back->DGMFile(), u"dgm.tif");
  EXPECT_EQ(back->SourceEPSG(), 31467);
  EXPECT_EQ(back->DestEPSG(), 25832);
}

TEST_F(LayoutRecordsTest, GeothermalValuesThatAreNoIntegersKeepTheirProperty) {
  // One parameter line with the site plan flag set beforehand and the two values expected
  // afterwards. The preset is the opposite of the expected flag where the line must change it, and
  // equal where it must be left alone.
  struct Case {
    const char16_t* Line;
    bool PresetSitePlan;
    int32_t ExpectWLF;
    bool ExpectSitePlan;
  };
  const Case cases[] = {
      {u"WLFLegendID=abc", false, 7, false},   // letters: unchanged
      {u"WLFLegendID=", false, 7, false},      // missing: unchanged
      {u"CreateSitePlan=2", true, 7, false},   // an integer other than 1: false
      {u"CreateSitePlan=x", true, 7, true},    // no integer: unchanged
      {u"CreateSitePlan=1", false, 7, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(ToUtf8(k.Line));
    auto g = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
    // A preset other than 0 tells an untouched property from one that was reset to 0.
    g->SetWLFLegendID(7);
    g->SetCreateSitePlan(k.PresetSitePlan);
    g->InitParameters(*Params({k.Line}));
    EXPECT_EQ(g->WLFLegendID(), k.ExpectWLF);
    EXPECT_EQ(g->CreateSitePlan(), k.ExpectSitePlan);
    EXPECT_EQ(Distances(*g), (std::vector<uint32_t>{2000})) << "without distances the list is 2000 alone";
    EXPECT_EQ(g->MaxDistance(), 2000);
  }
}

TEST_F(LayoutRecordsTest, ADistanceThatIsNoIntegerFailsAfterTheSearchValues) {
  auto g = TS_Stavix::CreateRoot<TSClass_VOZEGeothermic>();
  // This entry has to disappear although the new list fails: the old distances are cleared first,
  // and the 100 read before abc is not kept either.
  g->CalculationDistances()->AddID(300);
  g->SetLegendFile(u"OLD.LEG");
  EXPECT_ANY_THROW(g->InitParameters(
      *Params({u"SearchTable=LOCATIONS", u"SearchCondition=A", u"CalculationDistances=100,abc", u"LegendFile=N"})));
  EXPECT_EQ(g->SearchTable(), u"LOCATIONS");
  EXPECT_EQ(g->SearchCondition(), u"A");
  EXPECT_EQ(g->CalculationDistances()->Count(), 0) << "the list is left cleared";
  // The legend file is assigned after the distances, so the exception leaves its old value in
  // place.
  EXPECT_EQ(g->LegendFile(), u"OLD.LEG");
}

// ----------------------------------------------------------------------------- protocol lists

std::vector<std::string> ProtokollLines(const TPTO_Protokoll& p) {
  std::vector<std::string> r;
  for (const String& l : p.Lines()) r.push_back(ToUtf8(l));
  return r;
}

// An underline is as long as the line above it, at most 50 characters: Export gets 6, the line of
// 80 gets 50. AddUnderEmptyLine appends one empty line after the underline, and counts of zero or
// less add nothing, so three empty lines end the list.
TEST(ProtokollTest, UnderlinesFollowTheLastLineUpToFifty) {
  TPTO_Protokoll p;
  EXPECT_THROW(p.AddUnderline(u'_'), std::out_of_range) << "nothing to underline";
  EXPECT_EQ(p.GetCount(), 0);
  p.Add(u"Export");
  p.AddUnderline(u'_');
  p.Add(String(80, u'x'));
  p.AddUnderEmptyLine(u'=');
  p.AddEmptyLines(0);
  p.AddEmptyLines(-3);
  p.AddEmptyLines(2);
  EXPECT_EQ(ProtokollLines(p), (std::vector<std::string>{"Export", "______", std::string(80, 'x'),
                                                          std::string(50, '='), "", "", ""}));
  p.Clear();
  // The cast selects the overload that takes a message number and adds its text.
  p.Add(uint16_t(4614));
  EXPECT_EQ(p.Lines().front(), GetMessage(4614));
}

TEST(ProtokollTest, ListsAreAddedAndInsertedInTheirOrder) {
  TPTO_Protokoll p;
  // AddListDown runs from the last entry to the first, AddList from first to last; both put the
  // prefix before each entry.
  p.AddListDown({u"a", u"b", u"c"}, u"x");
  p.AddList({u"d", u"e"}, u"- ");
  EXPECT_EQ(ProtokollLines(p), (std::vector<std::string>{"xc", "xb", "xa", "- d", "- e"}));

  TPTO_Protokoll q;
  q.Add(u"a");
  q.Add(u"b");
  // The block goes in front of the line at index 1 and keeps its own order.
  q.InserList(1, {u"x", u"y"});
  EXPECT_EQ(ProtokollLines(q), (std::vector<std::string>{"a", "x", "y", "b"}));
  // The last argument asks for an empty line after the underline, so this call adds three lines
  // and the next one two: 4 + 3 + 2 = 9.
  q.InsertWithUnderline(0, u'-', u"Title", true);
  // An index equal to the count is still valid and appends.
  q.InsertWithUnderline(q.GetCount(), u'*', String(60, u't'), false);
  EXPECT_EQ(ProtokollLines(q), (std::vector<std::string>{"Title", "-----", "", "a", "x", "y", "b",
                                                          std::string(60, 't'), std::string(50, '*')}));
  // a position outside the list is refused and changes nothing
  EXPECT_THROW(q.InserList(10, {u"z"}), std::out_of_range);
  EXPECT_THROW(q.InsertWithUnderline(-1, u'-', u"z", false), std::out_of_range);
  EXPECT_EQ(q.GetCount(), 9);
}

TEST(ProtokollTest, SavedLinesEndWithCrLfAndAreConvertedOnce) {
  // The process ID keeps test runs that execute at the same time out of each other's directory.
  const fs::path dir = fs::temp_directory_path() / ("stavix-protokoll-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const auto read = [](const fs::path& f) {
    // Binary mode, so that the line ends are compared byte for byte.
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  TPTO_Protokoll p;
  // A bare LF inside an entry must become CR LF, while the CR LF in the next entry must stay as it
  // is.
  p.Add(u"a\nb");
  p.Add(u"c\r\nd \u00FC");
  p.SetSaveName(FromUtf8((dir / "export.log").string()));
  p.SaveToFile();
  EXPECT_TRUE(p.ConvCRLF);
  EXPECT_EQ(read(dir / "export.log"), "a\r\nb\r\nc\r\nd \xFC\r\n") << "ANSI code page";
  // ConvCRLF is now set, and a second save has to produce the same bytes. Clear resets the flag,
  // so new lines are converted again.
  p.SaveToFile();
  EXPECT_EQ(read(dir / "export.log"), "a\r\nb\r\nc\r\nd \xFC\r\n") << "no CR CR LF";
  p.Clear();
  EXPECT_FALSE(p.ConvCRLF);
  EXPECT_EQ(p.GetCount(), 0);

  // a file that cannot be written raises the file error
  p.Add(u"new");
  // The subdirectory is never created, so the file cannot be opened for writing.
  p.SetSaveName(FromUtf8((dir / "missing" / "export.log").string()));
  EXPECT_THROW(p.SaveToFile(), std::exception);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace stavix
