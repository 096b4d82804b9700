/*
 * Checks how polylines are imported from an ungenerate line file and written back out, and how a
 * dBase table beside that file supplies signs and outlines. Tests write a small text file into a
 * folder of their own, load it into the element collection of a fresh document, and compare the
 * polylines found there with the counts and extents in the result record. Table tests first write
 * a .dbf with the same stem as the line file, since the import finds it by name. Snapshots of sign
 * and outline values let one comparison cover a whole polyline. Failure tests check the error
 * number, its message and that the collection stayed empty.
 */
#include <gtest/gtest.h>

#include <shapefil.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <iterator>
#include <string>
#include <vector>

#include "LayoutTestElements.h"
#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_SignOutLine.h"
#include "graphics/SL_TC.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Collects the elements of one class in collection order, so polys[0] in the tests is the first
// polyline the file gave. Empty slots are skipped, and so are elements for which As<T> gives null.
template <class T>
std::vector<T*> ElementsOf(const TSClass_GraphicObjects& objects) {
  std::vector<T*> r;
  for (int i = 0; i < objects.Count(); ++i)
    if (TS_Stavix* o = objects.ObjectAt(i))
      if (T* e = o->As<T>()) r.push_back(e);
  return r;
}

// Tests a single bit of the style set, so other style flags on the element do not disturb the
// answer.
bool IsFixed(const TSClass_GraphicElementar* e) { return (e->Basic()->Style() & gsb_Fixed) != 0; }

// Gives each test a fresh document and a folder of its own. objects_ is a plain pointer taken from
// doc_, so it must not be used after doc_ is replaced or released.
class UngenerateImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    doc_ = TS_Stavix::CreateRoot<TSClass_Graphic>();
    objects_ = doc_->GraphicObjects();
    // Process number and test name together keep test processes that run at the same time out of
    // each other's files.
    dir_ = fs::temp_directory_path() / ("stavix-ungenerate-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process number can come round again, so a folder left by an earlier run is emptied first;
    // an old lines.dbf in it would be picked up as the attribute table.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The cancel callback is global and may hold a reference to a local variable of the finished
    // test, so it is dropped before the next test can poll it.
    SDAction().CancelRequested = nullptr;
    fs::remove_all(dir_);
  }
  // Writes the text under the fixed name lines.lin, replacing an earlier one; the table tests rely
  // on this stem. Binary mode keeps \n and \r\n as given. The unnamed stream closes at the end of
  // its statement, so the file is complete when its path is returned.
  String Write(const std::string& text) {
    const fs::path p = dir_ / "lines.lin";
    std::ofstream(p, std::ios::binary) << text;
    return FromUtf8(p.string());
  }
  std::vector<TSClass_DrawPolyLine*> Polylines() const { return ElementsOf<TSClass_DrawPolyLine>(*objects_); }
  StavixPtr<TSClass_Graphic> doc_;
  TSClass_GraphicObjects* objects_ = nullptr;
  fs::path dir_;
};

using XY = std::pair<int32_t, int32_t>;
std::vector<XY> PointsOf(const TSClass_DrawPolyLine* p) {
  std::vector<XY> r;
  for (const TPoint& pt : p->PolyPoints()->Points()) r.emplace_back(pt.X, pt.Y);
  return r;
}

// The second block starts with a header, an identifier followed by two coordinates. Its 500.5 and
// 600.5 are not a point, or MaxX would be 500.5 instead of 300. In the lines after it D and d mark
// an exponent as E does, so -1.5D+02 is -150 and 2.5d1 is 25, and a comma may separate the
// numbers.
TEST_F(UngenerateImportTest, PolylinesArePointBlocksClosedByEnd) {
  TSL_ELM_UngResult r;
  r.PolyC = 99;  // reset by the import
  objects_->LoadUngenerateLin(Write("1\n"
                                    "10.00000 20.00000\n"
                                    "30.00000 40.00000\n"
                                    "END\n"
                                    "end\n"  // no polyline open: ignored
                                    "7 500.5 600.5\r\n"
                                    "-1.5D+02 2.5d1\r\n"
                                    "+3E2,   -4\r\n"
                                    "x y z\r\n"
                                    "1.2.3 5\r\n"  // not a number: ignored
                                    "End\r\n"
                                    "END\n"),
                              nullptr, 5, r);
  std::vector<TSClass_DrawPolyLine*> polys = Polylines();
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(PointsOf(polys[0]), (std::vector<XY>{{10, 20}, {30, 40}}));
  EXPECT_EQ(PointsOf(polys[1]), (std::vector<XY>{{-150, 25}, {300, -4}}));
  EXPECT_EQ(r.PolyC, 2);
  EXPECT_EQ(r.PntC, 4);
  // The extremes run over both polylines: -150, 300 and -4 come from the second one, while the
  // largest Y, 40, comes from the first.
  EXPECT_DOUBLE_EQ(r.MinX, -150);
  EXPECT_DOUBLE_EQ(r.MaxX, 300);
  EXPECT_DOUBLE_EQ(r.MinY, -4);
  EXPECT_DOUBLE_EQ(r.MaxY, 40);
  EXPECT_FALSE(r.OverMaxPP);
  EXPECT_FALSE(r.HasSignDefs);
  for (TSClass_DrawPolyLine* p : polys) {
    EXPECT_EQ(p->Layer(), 0);  // no parent given
    EXPECT_EQ(p->ParentStavix, nullptr);
    EXPECT_TRUE(IsFixed(p));
    EXPECT_EQ(p->GetOutLine()->Color(), 255);
  }
}

// The export writes each polyline and line of the page as a numbered
// feature in page units and skips other elements; the import reads the
// polylines back. Without a master section the three-dimensional export
// refuses and writes nothing.
TEST_F(UngenerateImportTest, TheExportWritesLinesAndPolylinesThatTheImportReadsBack) {
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(Write("1\n10 20\n30 40\n50 45\nEND\nEND\n"), doc_.get(), 1, r);
  ASSERT_EQ(Polylines().size(), 1u);
  AddTestElement(*objects_, SLOT_ESCText, u"a text", 1);  // skipped
  auto pen = TS_Stavix::CreateRoot<TSClass_Line>();
  // The last two coordinates are extents, not an end point: the expected text ends the line at 100
  // + 300 = 400 and 200 - 50 = 150.
  objects_->AddLine(100, 200, 300, -50, 1, *pen);
  TSL_DrawOptions opt;
  SL_TC::InitDrawOptions(1, opt);
  opt.UsePrj = false;
  const String file = FromUtf8((dir_ / "out.lin").string());
  EXPECT_EQ(Ungenerate(*doc_, opt, nullptr, false, false, file), String());
  // Opened in binary so that the \r\n line ends reach the comparison unchanged.
  std::ifstream in(ToUtf8(file), std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The text element takes no number, so the line directly follows the polyline as feature 2. Each
  // feature has its own END, and one more END closes the file.
  EXPECT_EQ(text,
            "1\r\n10.00000 20.00000\r\n30.00000 40.00000\r\n50.00000 45.00000\r\nEND\r\n"
            "2\r\n100.00000 200.00000\r\n400.00000 150.00000\r\nEND\r\n"
            "END\r\n");

  // Reads into a second document, so the elements of the first cannot be counted again. The
  // exported line comes back as a polyline of two points, hence 2 polylines and 3 + 2 = 5 points.
  auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TSL_ELM_UngResult again;
  back->GraphicObjects()->LoadUngenerateLin(file, nullptr, 0, again);
  EXPECT_EQ(again.PolyC, 2);
  EXPECT_EQ(again.PntC, 5);

  const String refused = FromUtf8((dir_ / "3d.lin").string());
  // The first pass asks for the three-dimensional export, the second for attributes only; both
  // must raise 61051. The file is looked for after both passes, so neither may leave one behind.
  for (const bool attributesOnly : {false, true}) {
    try {
      Ungenerate(*doc_, opt, nullptr, !attributesOnly, attributesOnly, refused);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 61051);
    }
  }
  EXPECT_FALSE(fs::exists(ToUtf8(refused)));
}

// PolyC counts polylines closed by END, so the second one is made but not counted, while its three
// points do enter PntC: 2 + 3 = 5. The last line has no line end and is read all the same.
TEST_F(UngenerateImportTest, AnOpenLastPolylineIsKeptUncounted) {
  auto parent = TS_Stavix::CreateRoot<TS_Stavix>();
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(Write("1\n1 2\n3 4\nEND\n2\n5 6\n7 8\n9 10"), parent.get(), 4, r);
  std::vector<TSClass_DrawPolyLine*> polys = Polylines();
  ASSERT_EQ(polys.size(), 2u);
  EXPECT_EQ(PointsOf(polys[1]), (std::vector<XY>{{5, 6}, {7, 8}, {9, 10}}));
  EXPECT_EQ(r.PolyC, 1);
  EXPECT_EQ(r.PntC, 5);
  EXPECT_EQ(polys[1]->Layer(), 4);
  EXPECT_EQ(polys[1]->ParentStavix, parent.get());
}

// A polyline holds at most 8193 points. Of the 10000 given, numbers 0 to 8192 stay and the rest
// are dropped without counting: PntC is 8193 + 2 = 8195 and MaxX stays 8192. The next polyline
// starts afresh with its own two points, and OverMaxPP reports the cut.
TEST_F(UngenerateImportTest, ALongPolylineKeepsItsFirstPoints) {
  std::string text = "1\n";
  for (int i = 0; i < 10000; ++i) text += std::to_string(i) + " " + std::to_string(-i) + "\n";
  text += "END\n2\n1 1\n2 2\nEND\n";
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(Write(text), nullptr, 0, r);
  std::vector<TSClass_DrawPolyLine*> polys = Polylines();
  ASSERT_EQ(polys.size(), 2u);
  std::vector<XY> points = PointsOf(polys[0]);
  ASSERT_EQ(points.size(), 8193u);
  EXPECT_EQ(points.back(), (XY{8192, -8192}));
  EXPECT_EQ(PointsOf(polys[1]).size(), 2u);
  EXPECT_TRUE(r.OverMaxPP);
  EXPECT_EQ(r.PntC, 8195);
  EXPECT_EQ(r.PolyC, 2);
  EXPECT_DOUBLE_EQ(r.MaxX, 8192);
}

TEST_F(UngenerateImportTest, ACancelledImportFreesOnlyWhatItAdded) {
  TestLayoutElement* before = AddTestElement(*objects_, SLOT_ESCText, u"before", 1);
  int polls = 0;
  // Answers yes from the seventh poll on, so that the import starts and is then stopped. The
  // lambda refers to the local counter, which is why TearDown clears the callback.
  SDAction().CancelRequested = [&polls] { return ++polls > 6; };
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(Write("1\n1 2\n3 4\nEND\n2\n5 6\n7 8\nEND\n"), nullptr, 0, r);
  ASSERT_EQ(objects_->Count(), 1);
  // Compares the pointer, not only the count: the element that was there before must be the very
  // one that remains. The cancelled import returns without raising an error.
  EXPECT_EQ(objects_->Element(0), before);
}

// One record of an attribute table.
struct SignRow {
  int PolyID;
  const char* SignTab;
  int SignID, SignCol, BkCol, Transp, SignPenW, OutlPenID, OutlPenCol, OutlPenW;
};

// Writes the attribute table with shapelib's dBase writer: the columns the
// import checks, or only the first `columns` of them.
void WriteSignTable(const fs::path& file, const std::vector<SignRow>& rows, int columns = 10) {
  DBFHandle h = DBFCreate(file.string().c_str());
  // A failed ASSERT leaves only this helper, not the calling test, which would go on without a
  // table.
  ASSERT_NE(h, nullptr);
  const struct {
    const char* Name;
    DBFFieldType Type;
    int Width;
  } fields[] = {{"POLYID", FTInteger, 10},  {"SIGNTAB", FTString, 8},  {"SIGNID", FTDouble, 10},
                {"SIGNCOL", FTDouble, 10},  {"BKCOL", FTInteger, 10},  {"TRANSP", FTInteger, 1},
                {"SIGNPENW", FTInteger, 3}, {"OUTLPENID", FTInteger, 3}, {"OUTLPENCOL", FTDouble, 10},
                {"OUTLPENW", FTInteger, 3}};
  // With columns = 9 the last one, OUTLPENW, is left out; the test of a missing column relies on
  // that.
  for (int i = 0; i < columns; ++i) DBFAddField(h, fields[i].Name, fields[i].Type, fields[i].Width, 0);
  for (int r = 0; r < int(rows.size()); ++r) {
    const SignRow& row = rows[size_t(r)];
    // The values stand in column order. The 0 in second place only holds the position of SIGNTAB,
    // which is text and is written from the row by the branch for i == 1.
    const int values[] = {row.PolyID, 0, row.SignID, row.SignCol, row.BkCol, row.Transp, row.SignPenW,
                          row.OutlPenID, row.OutlPenCol, row.OutlPenW};
    for (int i = 0; i < columns; ++i) {
      if (i == 1) DBFWriteStringAttribute(h, r, i, row.SignTab);
      else if (fields[i].Type == FTDouble) DBFWriteDoubleAttribute(h, r, i, values[i]);
      else DBFWriteIntegerAttribute(h, r, i, values[i]);
    }
  }
  // Closing writes out the header and the pending record, so the table can be read only after this
  // call. Without rows it still holds the column definitions.
  DBFClose(h);
}

// A flat copy of a polyline's sign and outline values. The defaulted comparison covers every
// member, so a new member is compared as soon as it is added and must then be filled in
// SignOfPolyline too.
struct SignOf {
  TSLBT_FillType Type;
  String Tab;
  uint16_t Main1, Intensity1, Main2, Intensity2;
  uint32_t Back, Color;
  bool Transparent;
  uint8_t PenWidth;
  uint8_t OutlineStyle;
  int32_t OutlineColor;
  uint8_t OutlineWidth;
  bool ExtendedPen;
  bool operator==(const SignOf&) const = default;
};
SignOf SignOfPolyline(const TSClass_DrawPolyLine& p) {
  const TSClass_GraphicSign* sign = p.SignOutLinePair()->Sign();
  const TSClass_MergedSign* defs = sign->SignDefs();
  const TSClass_Line* line = p.GetOutLine();
  // The values are assigned by position and must keep the order in which SignOf declares its
  // members; two neighbours of the same type could be swapped without a compile error.
  return {defs->SignType(),          defs->SignTab(),
          defs->MainSign(1)->Index(), defs->MainSign(1)->Intensity(),
          defs->MainSign(2)->Index(), defs->MainSign(2)->Intensity(),
          sign->Colors()->BackColor(), sign->Colors()->SignColor(),
          sign->Colors()->Transparent(), sign->Colors()->PenWidth(),
          line->Style(),             line->Color(),
          line->Width(),             line->ExtendedPen()};
}
// GoogleTest finds this function through the namespace of SignOf and uses it in failure messages.
// The one-byte members are cast to int because a stream would print them as characters.
void PrintTo(const SignOf& s, std::ostream* os) {
  *os << "type " << int(s.Type) << " tab " << ToUtf8(s.Tab) << " signs " << s.Main1 << "x" << s.Intensity1 << "+"
      << s.Main2 << "x" << s.Intensity2 << " back " << s.Back << " color " << s.Color << " transparent "
      << s.Transparent << " pen " << int(s.PenWidth) << " outline " << int(s.OutlineStyle) << "/" << s.OutlineColor
      << "/" << int(s.OutlineWidth) << " extended " << s.ExtendedPen;
}

// The table beside the line file gives each polyline the sign and outline of
// the record of its identifier (from an identifier line or a polygon header);
// a polyline without a record, or whose record names no sign table, keeps
// the class defaults (not the red outline of an import without a table).
TEST_F(UngenerateImportTest, TheAttributeTableGivesEachPolylineTheSignOfItsIdentifier) {
  // The records stand in another order than the polylines, so a match by position would fail. In
  // SIGNID the low word is the first sign and the high word the second: (9 << 16) | 4 gives signs
  // 4 and 9. Pen widths are one less than in the table but not below zero, so 3 becomes 2 and 0
  // stays 0. The upper case suffix must be found as well.
  WriteSignTable(dir_ / "lines.DBF", {{40, "", 1, 1, 1, 1, 5, 1, 1, 5},
                                      {30, "STAVDEF", 12, 0, -1, 0, 0, 1, 0, 1},
                                      {10, "bitmap", 5, 0x00FF00, -1, 1, 3, 2, 0x0000FF, 4},
                                      {20, "STAVDEF", (9 << 16) | 4, 1, 0x123456, 0, 1, 0, 7, 0}});
  auto saved = SignRegistryServices().SignBackColor;
  // Stands in for the sign registry, which is asked when a record's background is -1: sign 12 of
  // STAVDEF then gets 0xABCDEF. For the bitmap record, also -1, white is expected instead.
  SignRegistryServices().SignBackColor = [](const String& tab, uint16_t number) {
    return tab == u"STAVDEF" && number == 12 ? 0xABCDEFu : 0u;
  };
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(Write("10\n1 1\n2 2\nEND\n"
                                    "20 5.5 6.5\n3 3\n4 4\nEND\n"
                                    "30\n5 5\n6 6\nEND\n"
                                    "40\n7 7\n8 8\nEND\n"
                                    "99\n9 9\nEND\nEND\n"),
                              nullptr, 0, r);
  // Put back before the first ASSERT, which could leave the test early and pass the replacement on
  // to later tests.
  SignRegistryServices().SignBackColor = saved;
  EXPECT_TRUE(r.HasSignDefs);
  EXPECT_EQ(r.PolyC, 5);
  std::vector<TSClass_DrawPolyLine*> polys = Polylines();
  ASSERT_EQ(polys.size(), 5u);
  auto plain = TS_Stavix::CreateRoot<TSClass_DrawPolyLine>();
  const SignOf defaults = SignOfPolyline(*plain);
  // Makes sure the class default differs from 255, the outline of an import without a table;
  // otherwise the last two expectations could not tell the two apart.
  EXPECT_NE(defaults.OutlineColor, 255);
  const SignOf expected[] = {
      {FTSL_Brush, defaults.Tab, 5, 1, defaults.Main2, defaults.Intensity2, 0xFFFFFF, 0x00FF00, true, 2, 2, 0xFF, 3, false},
      {FTSL_Vector, u"STAVDEF", 4, 3, 9, 3, 0x123456, 1, false, 0, 0, 7, 0, false},
      {FTSL_Vector, u"STAVDEF", 12, 1, defaults.Main2, defaults.Intensity2, 0xABCDEF, 0, false, 0, 1, 0, 0, false},
      defaults,
      defaults,
  };
  for (size_t i = 0; i < polys.size(); ++i) EXPECT_EQ(SignOfPolyline(*polys[i]), expected[i]) << "polyline " << i;
}

// A table that cannot be opened, is damaged or lacks a column stops the
// import before any polyline is made, naming the table; an empty table is
// no table.
TEST_F(UngenerateImportTest, AnAttributeTableThatCannotBeReadStopsTheImport) {
  const String lines = Write("1\n1 2\n3 4\nEND\n");
  const fs::path table = dir_ / "lines.dbf";
  // Each case writes its own table to the same path, replacing the one before, while the line file
  // stays the same.
  struct Case {
    const char* Name;
    std::function<void()> Make;
  } cases[] = {
      {"damaged", [&] { std::ofstream(table, std::ios::binary) << "no dBase table at all, only text"; }},
      {"a column missing", [&] { WriteSignTable(table, {{1, "BITMAP", 1, 1, 1, 1, 1, 1, 1, 1}}, 9); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make();
    TSL_ELM_UngResult r;
    try {
      objects_->LoadUngenerateLin(lines, nullptr, 0, r);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 1044);
      EXPECT_NE(e.Message().find(FromUtf8(table.string())), String::npos) << ToUtf8(e.Message());
      // the cause comes before the message
      ASSERT_GE(e.Errors().size(), 2u);
      // The list of errors ends with the message itself, so its cause is an earlier entry, which
      // is why at least two are required.
      EXPECT_EQ(e.Errors().back(), e.Message());
      if (std::string(c.Name) == "damaged") {
        EXPECT_NE(GetErrorText(e, false).find(GetMessageFmt(60992, {FromUtf8(table.string())})), String::npos)
            << ToUtf8(GetErrorText(e, false));
      }
    }
    EXPECT_EQ(objects_->Count(), 0);
  }

  // This table has all ten columns but no records. The import then goes through as if there were
  // no table, with the outline colour 255.
  WriteSignTable(table, {});
  TSL_ELM_UngResult r;
  objects_->LoadUngenerateLin(lines, nullptr, 0, r);
  EXPECT_FALSE(r.HasSignDefs);
  ASSERT_EQ(Polylines().size(), 1u);
  EXPECT_EQ(Polylines()[0]->GetOutLine()->Color(), 255);
}

// A file whose name is no SQL name, or a reserved word of SQL, is the table
// all the same: its name is quoted in the statements, and nothing of it is
// run as SQL.
TEST_F(UngenerateImportTest, AnAttributeTableWhoseNameIsNoSQLNameIsRead) {
  // Writes a line file and a table of the same stem and imports them into the given collection.
  // The single record is the one for identifier 10 in the sign test, so its colours are known.
  auto import = [&](const std::string& stem, TSClass_GraphicObjects& objects) {
    const fs::path lin = dir_ / (stem + ".lin");
    std::ofstream(lin, std::ios::binary) << "10\n1 1\n2 2\nEND\nEND\n";
    WriteSignTable(dir_ / (stem + ".dbf"), {{10, "bitmap", 5, 0x00FF00, -1, 1, 3, 2, 0x0000FF, 4}});
    TSL_ELM_UngResult r;
    objects.LoadUngenerateLin(FromUtf8(lin.string()), nullptr, 0, r);
    return r;
  };
  for (const char* stem :
       {"my-lines 2", "1 select", "lines; DROP TABLE x", "order", "group", "select", "table", "index", "Where"}) {
    SCOPED_TRACE(stem);
    // A new document for each name keeps the polyline count at one and leaves objects_ empty for
    // the check at the end.
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    const TSL_ELM_UngResult r = import(stem, *doc->GraphicObjects());
    EXPECT_TRUE(r.HasSignDefs);
    const auto polys = ElementsOf<TSClass_DrawPolyLine>(*doc->GraphicObjects());
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_EQ(SignOfPolyline(*polys[0]).Color, 0x00FF00u);
    EXPECT_EQ(SignOfPolyline(*polys[0]).OutlineColor, 0xFF);
  }
  // a name that cannot be quoted is refused, with the cause
  try {
    import("it's", *objects_);
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
    EXPECT_GE(e.Errors().size(), 2u);
  }
  EXPECT_EQ(objects_->Count(), 0);
}

// The error must carry the full path that was asked for, and the collection must stay empty.
TEST_F(UngenerateImportTest, AMissingFileRaisesItsMessage) {
  const String missing = FromUtf8((dir_ / "none.lin").string());
  TSL_ELM_UngResult r;
  try {
    objects_->LoadUngenerateLin(missing, nullptr, 0, r);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1686);
    EXPECT_NE(e.Message().find(missing), String::npos);
  }
  EXPECT_EQ(objects_->Count(), 0);
}

}  // namespace
}  // namespace stavix
