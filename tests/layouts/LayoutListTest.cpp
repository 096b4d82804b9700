// Layout lists (.SLL) and layout reference lists (.SLC): their files, the
// rules applied while reading, the conversion of a list into a reference
// list, and report runs (order of the layouts, one PDF read back with poppler).
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-page.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "../StavixErrorOf.h"
#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementarData.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_StavixPrinter.h"
#include "service/TS_StavixConfig.h"
#include "LayoutTestElements.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Page sizes in tenths of a millimetre: 2100 x 2970 is 210 x 297 mm, 4200 x 2970 is 420 x 297 mm.
// The two share their height, so the tests tell the pages apart by width.
constexpr int32_t kA4X = 2100, kA4Y = 2970, kA3X = 4200, kA3Y = 2970;

// A print job writing the report's pages into a PDF, as the file printer
// does: one page size per page.
class PdfTestJob final : public IPortalReportJob, public IOutputPrinter {
 public:
  // The first page is open as soon as the job exists, in the size the run asked for. NewPage is
  // therefore for the second page onwards; calling it before the first layout would put a blank
  // page in front.
  PdfTestJob(const String& file, int32_t x, int32_t y) : dc_(ToUtf8(file)), file_(file), x_(x), y_(y) {
    dc_.StartPage(Pixels(x), Pixels(y));
  }
  IOutputPrinter& Printer() override { return *this; }
  // Stores the size without touching the open page. It shows in PageParams at once, but on paper
  // only from the next NewPage, so a size change has to come before the page it is meant for.
  void SetPageSize(int32_t x, int32_t y) override {
    x_ = x;
    y_ = y;
  }
  void NewPage() override { dc_.StartPage(Pixels(x_), Pixels(y_)); }
  void EndDoc() override {
    dc_.Finish();
    ++Ended;
  }
  // Counts the abort and leaves the PDF unfinished, so a test can tell an aborted job from one
  // that ran to EndDoc.
  void AbortDoc() override { ++Aborted_; }

  // Resolutions are in pixels, sizes in tenths of a millimetre. Paper and printable area are
  // equal, so there are no margins: for 2100 x 2970 this gives 4960 x 7015 pixels.
  TOutputPrinterParams PageParams() const override {
    TOutputPrinterParams p;
    p.HorzRes = Pixels(x_);
    p.VertRes = Pixels(y_);
    p.HorzSize = x_;
    p.VertSize = y_;
    p.PaperWidth = x_;
    p.PaperHeight = y_;
    return p;
  }
  gfx::DeviceContext& Canvas() override { return dc_; }
  int32_t Copies() const override { return 1; }
  int32_t DriverCopies() const override { return 1; }
  int32_t DlgBegPage() const override { return 0; }
  int32_t DlgEndPage() const override { return 0; }
  bool Aborted() const override { return false; }

  // Static because the run owns the job through a unique_ptr and the tests never hold it; the
  // counts have to outlive the job. SetUp sets them back to zero for each test.
  static int Ended, Aborted_;

 private:
  // Converts tenths of a millimetre to pixels at 600 per inch, an inch being 254 tenths. 4200
  // gives 2520000 / 254 = 9921, the fraction cut off. The product is formed in 64 bits because 32
  // would overflow for lengths above about 3.5 million.
  static int32_t Pixels(int32_t tenthMm) { return int32_t(int64_t(tenthMm) * 600 / 254); }
  gfx::CairoVectorDC dc_;
  String file_;
  int32_t x_, y_;
};
int PdfTestJob::Ended = 0;
int PdfTestJob::Aborted_ = 0;

// An element that writes its name at the top left of its page.
class NamedPageElement : public TestLayoutElement {
  STAVIX_CLASS(NamedPageElement, TestLayoutElement)
 public:
  // Writes the name as real text, which PdfPageTexts can later read back to tell which layout a
  // page came from. The base class runs first in either case; a call without a device context ends
  // after that, as there is nothing to draw on.
  bool CheckDraw(gfx::DeviceContext* dc, IGrfExpGroup* group, const TWO_System& world, TSL_DrawOptions& opt,
                 const TSL_RenderSettings& render) override {
    TestLayoutElement::CheckDraw(dc, group, world, opt, render);
    if (!dc) return true;
    gfx::TFontDesc font;
    font.Height = -100;
    dc->SelectFont(gfx::CreateFont(font));
    dc->TextOut(100, 100, Basic()->ElementName());
    return true;
  }
};
STAVIX_IMPLEMENT_CLASS(NamedPageElement, TestLayoutElement)

// The machine's printers as a report run sees them: the file printer alone.
class FilePrinterOnly final : public IPrinterList {
 public:
  // The name and kind have to fit what the configuration assigns to the alias PDF, since this is
  // the one printer a run can find here.
  std::vector<TPrinterInfo> Printers() override {
    TPrinterInfo pdf;
    pdf.Name = kStavixPDFPrinterName;
    pdf.Kind = TPrinterInfo::TKind::File;
    pdf.MaxPaperWidth = pdf.MaxPaperHeight = 100000;
    return {pdf};
  }
  // Throwing makes a test fail if a run takes the path of a physical printer instead of writing
  // the file itself.
  uint32_t Submit(const TPrinterInfo&, const String&, const String&, int32_t) override {
    throw std::logic_error("a report run hands no job to a printer");
  }
};

// Gives each test a folder of its own and swaps two process-wide settings, the TMPDIR variable and
// the hook that opens print jobs. TearDown undoes both, so tests in one process do not see each
// other's state. The static helpers build layouts and take PDFs apart.
class LayoutListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    // The class registry belongs to the process while SetUp runs once per test, so the
    // registration is guarded to happen a single time.
    static std::once_flag once;
    std::call_once(once, [] { RegisterStavixClass(NamedPageElement::StaticClassInfo(), 62661); });
    // Process id and test name keep test processes running side by side out of each other's
    // folders. A folder left by an earlier process with the same id is removed before use.
    dir_ = fs::temp_directory_path() / ("stavix-lists-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "tmp");
    // The run's temporary files go to a folder of this test alone.
    const char* old = std::getenv("TMPDIR");
    // The value is copied before setenv runs, because setenv may invalidate the pointer getenv
    // returned. hadTmp_ keeps an unset variable apart from one set to an empty text.
    oldTmp_ = old ? old : "";
    hadTmp_ = old != nullptr;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    // Stands in for the real printer: a job for the alias PDF writes straight to the file the run
    // names, and another alias gets no job. The run owns the job it receives.
    PortalReportJobServices().OpenJob = [](const String& alias, const String& file, const String&, int32_t x,
                                           int32_t y) -> std::unique_ptr<IPortalReportJob> {
      if (alias != u"PDF") return nullptr;
      return std::make_unique<PdfTestJob>(file, x, y);
    };
    PdfTestJob::Ended = PdfTestJob::Aborted_ = 0;
  }
  void TearDown() override {
    PortalReportJobServices().OpenJob = nullptr;
    // Unsetting is a case of its own: writing back an empty TMPDIR would not restore a variable
    // that was never set.
    if (hadTmp_)
      ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
    fs::remove_all(dir_);
  }

  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }
  // Counts the entries directly in the test's temporary folder. Zero after a run means that
  // whatever the run put there has been removed again.
  size_t TempFileCount() const {
    return size_t(std::distance(fs::directory_iterator(dir_ / "tmp"), fs::directory_iterator()));
  }

  // The name goes into the description, which is what look-ups by layout name and the file names
  // of a conversion work from. Pages are 210 x 297 mm unless the caller gives a size.
  static StavixPtr<TSClass_Graphic> NewLayout(const String& name, int32_t x = kA4X, int32_t y = kA4Y) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->SetDescription(name);
    doc->SetNewPage(x, y);
    auto* e = AddTestElement(*doc->GraphicObjects(), SLOT_ESCText, name, 1);
    e->SetElementPosition(100, 100, 500, 80);
    return doc;
  }
  // Adds a group or report with the ids exactly as given. They are not checked against the list's
  // layouts, so tests can pass ids without a layout, zeros and duplicates.
  static void AddNamed(TS_Stavix& to, const TS_ClassInfo& cls, const String& name, std::vector<uint32_t> ids) {
    auto* entry = to.AddClassToCollection(cls)->As<TSClass_LayoutIDGroup>();
    entry->SetName(name);
    for (uint32_t id : ids) entry->AddID(id);
  }
  // Keeps order and duplicates, since both matter in a report: {1, 2, 1} prints the first layout
  // twice.
  static std::vector<uint32_t> IDs(const TSClass_LayoutIDGroup& g) {
    std::vector<uint32_t> ids;
    for (int32_t i = 0; i < g.IDCount(); ++i) ids.push_back(g.IDAt(i));
    return ids;
  }
  // Converts PDF points, 72 to an inch, to millimetres: a width of 595 points is 595 * 25.4 / 72 =
  // 209.9 mm, which is why the tests compare with a tolerance of 0.5. Data that is no PDF gives an
  // empty list, so callers check the count before they index.
  static std::vector<std::pair<double, double>> PdfPageSizesMm(const Bytes& data) {
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data.data()), int(data.size())));
    std::vector<std::pair<double, double>> sizes;
    if (!pdf) return sizes;
    for (int p = 0; p < pdf->pages(); ++p) {
      std::unique_ptr<poppler::page> page(pdf->create_page(p));
      sizes.push_back({page->page_rect().width() * 25.4 / 72.0, page->page_rect().height() * 25.4 / 72.0});
    }
    return sizes;
  }
  // The text of each page.
  static std::vector<std::string> PdfPageTexts(const Bytes& data) {
    // As in PdfPageSizesMm, data that does not load gives no entries, here through the loop
    // condition.
    std::unique_ptr<poppler::document> pdf(
        poppler::document::load_from_raw_data(reinterpret_cast<const char*>(data.data()), int(data.size())));
    std::vector<std::string> texts;
    for (int p = 0; pdf && p < pdf->pages(); ++p) {
      std::unique_ptr<poppler::page> page(pdf->create_page(p));
      const poppler::byte_array text = page->text().to_utf8();
      // Text extraction can end a page with line or page breaks. The trailing white space is cut
      // so that a page compares equal to the bare layout name.
      std::string line(text.begin(), text.end());
      while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
      texts.push_back(line);
    }
    return texts;
  }
  // A layout of that size whose page shows its name.
  static StavixPtr<TSClass_Graphic> NamedLayout(const String& name, int32_t x, int32_t y) {
    // Differs from NewLayout in the element: NamedPageElement draws the name, so the printed page
    // can be identified by its text and not just by its size.
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->SetDescription(name);
    doc->SetNewPage(x, y);
    AddTestElement<NamedPageElement>(*doc->GraphicObjects(), SLOT_ESCText, name, 1)
        ->SetElementPosition(100, 100, 500, 80);
    return doc;
  }

  fs::path dir_;
  std::string oldTmp_;
  bool hadTmp_ = false;
};

// ----------------------------------------------------------------------------- files

// The id list of a group or report lists the layouts its owner names.
TEST_F(LayoutListTest, AnIdListShowsTheLayoutsOfItsGroupOrReport) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->AddLayout(NewLayout(u"Log"));
  list->AddLayout(NewLayout(u"Profile", kA3X, kA3Y));
  AddNamed(*list->LayoutGroups(), TSClass_LayoutGroup::StaticClassInfo(), u"Both", {2, 1});
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1});
  // Groups and reports are both TSClass_LayoutIDGroup, so one loop covers them. The lists are
  // compared as pointers: the id list has to offer the very same layout objects in the same order,
  // not equal copies.
  for (TS_Stavix* owner : {list->LayoutGroups()->ObjectAt(0), list->Reports()->ObjectAt(0)}) {
    auto* group = dynamic_cast<TSClass_LayoutIDGroup*>(owner);
    ASSERT_NE(group, nullptr);
    std::vector<TS_Object*> expected, shown;
    group->ListViewUI_AddClasses(expected);
    group->LayoutIDs()->ListViewUI_AddClasses(shown);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
  }
  // an id list of no group or report lists nothing
  auto loose = TS_Stavix::CreateRoot<TSClass_IDList>();
  // The list does hold an id, so the empty result below comes from the missing owner and not from
  // an empty list.
  loose->AddID(1);
  std::vector<TS_Object*> none;
  loose->ListViewUI_AddClasses(none);
  EXPECT_TRUE(none.empty());
}

TEST_F(LayoutListTest, AListFileRoundTripsWithItsHeaderGroupsReportsAndPictures) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  // AddLayout answers the id it gave the layout, counting from 1. The groups and reports below
  // refer to these ids, not to positions.
  EXPECT_EQ(list->AddLayout(NewLayout(u"Log")), 1);
  EXPECT_EQ(list->AddLayout(NewLayout(u"Profile", kA3X, kA3Y)), 2);
  // The flag is set once layouts have been added and cleared by SaveToFileExt; reading the file
  // back leaves it clear as well.
  EXPECT_TRUE(list->BadLayoutList);
  AddNamed(*list->LayoutGroups(), TSClass_LayoutGroup::StaticClassInfo(), u"Both", {2, 1});
  // Id 1 stands twice on purpose: a report may repeat a layout, and the repetition has to survive
  // saving and reading.
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1, 2, 1});
  auto* pic = list->LayoutListPictures()->AddClassToCollection(TSClass_LayoutListPicture::StaticClassInfo())
                  ->As<TSClass_LayoutListPicture>();
  pic->SetPictureName(u"Stamp");
  const String file = PathOf("Demo.SLL");
  list->SaveToFileExt(file);
  EXPECT_FALSE(list->BadLayoutList);
  EXPECT_EQ(list->GetUserClassName(), u"Demo");

  // Old stream class 3006, "Stavix20-LAYLST", version 0.17.
  const Bytes bytes = ReadWholeFile(ToUtf8(file));
  const std::string id = "Stavix20-LAYLST";
  // Two bytes of class number, low byte first (0x0BBE is 3006), two bytes of text length (15), the
  // text, then the two version bytes 0 and 17: 21 bytes in all.
  Bytes header{0xBE, 0x0B, uint8_t(id.size()), 0};
  header.insert(header.end(), id.begin(), id.end());
  header.push_back(0);
  header.push_back(17);
  ASSERT_GE(bytes.size(), header.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size())), header);

  auto read = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  read->LoadFromFile(file);
  ASSERT_EQ(read->LayoutCount(), 2);
  EXPECT_EQ(read->Layout(0)->Description(), u"Log");
  EXPECT_EQ(read->Layout(1)->LListID(), 2);
  EXPECT_EQ(read->Layout(1)->GetPageSizeX(), kA3X);
  EXPECT_TRUE(read->Layout(0)->IsLayout());
  EXPECT_EQ(IDs(*read->LayoutGroups()->Group(0)), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(read->Reports()->Report(0)->Name(), u"Logs");
  EXPECT_EQ(IDs(*read->Reports()->Report(0)), (std::vector<uint32_t>{1, 2, 1}));
  // Picture names ignore case, so "stamp" finds "Stamp". The layout names checked below have to
  // match exactly.
  ASSERT_NE(read->GetLayoutListPictureByName(u"stamp"), nullptr);
  EXPECT_FALSE(read->BadLayoutList);
  EXPECT_EQ(read->GetClassFileName(), file);
  // A layout of the list takes its side files from the list's folder and
  // knows the other layouts of its list.
  EXPECT_EQ(read->Layout(0)->GetGraphSourceFolder(), ExtractFilePath(file));
  EXPECT_TRUE(read->Layout(0)->HasLayoutInLayoutList(u"Profile"));
  EXPECT_FALSE(read->Layout(0)->HasLayoutInLayoutList(u"profile"));
  EXPECT_FALSE(NewLayout(u"Alone")->HasLayoutInLayoutList(u"Profile"));
  // A link to a report of the list offers the list's reports.
  std::vector<String> reportNames;
  // Asserted because the next line calls through the pointer; a null one would crash the test
  // program instead of failing this test.
  ASSERT_NE(GraphicLayoutLoader(), nullptr);
  GraphicLayoutLoader()->LayoutListReportNames(file, reportNames);
  EXPECT_EQ(reportNames, std::vector<String>{u"Logs"});
  // Written again, the file is the same.
  read->SaveToFileExt(PathOf("Again.SLL"));
  // Byte equality covers what the single checks above leave out. It holds although the file has
  // another name, so the name is not part of the content.
  EXPECT_EQ(ReadWholeFile(ToUtf8(PathOf("Again.SLL"))), bytes);
}

TEST_F(LayoutListTest, ReadingGivesDuplicateAndZeroIdsFreeOnesAndDropsIdsWithoutLayout) {
  // For stored ids {3, 3, 0} the first 3 stays, the second becomes 1 and the 0 becomes 2. Group
  // {3, 9, 1} then reads as {3, 1}: 9 has no layout, while 1 is kept because the second layout has
  // just received it. Ids are thus repaired before the groups are filtered.
  struct Case {
    std::vector<uint16_t> stored;
    std::vector<uint16_t> read;
    std::vector<uint32_t> group, groupRead;
  } const cases[] = {
      {{3, 3, 0}, {3, 1, 2}, {3, 9, 1}, {3, 1}},
      {{1, 2}, {1, 2}, {9}, {}},
      {{0, 0, 5}, {1, 2, 5}, {5, 0, 2}, {5, 2}},
  };
  for (const Case& c : cases) {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    for (uint16_t id : c.stored) {
      // The copy goes directly into the collection and gets its id by hand. AddLayout would hand
      // out an id of its own, and the duplicates and zeros this test needs would not arise.
      auto* g = list->Layouts()->AddClassCopyToCollection(*NewLayout(u"L" + IntToStr(id)))->As<TSClass_Graphic>();
      g->SetLListID(id);
    }
    AddNamed(*list->LayoutGroups(), TSClass_LayoutGroup::StaticClassInfo(), u"G", c.group);
    AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"R", c.group);
    const String file = PathOf("ids.SLL");
    list->SaveToFileExt(file);
    auto read = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    read->LoadFromFile(file);
    std::vector<uint16_t> ids;
    for (int32_t i = 0; i < read->LayoutCount(); ++i) ids.push_back(read->Layout(i)->LListID());
    EXPECT_EQ(ids, c.read);
    EXPECT_EQ(IDs(*read->LayoutGroups()->Group(0)), c.groupRead);
    EXPECT_EQ(IDs(*read->Reports()->Report(0)), c.groupRead);
  }
}

TEST_F(LayoutListTest, AFileOfVersion16ReadsItsTextsAsEightBit) {
  // Five bytes, one per character. The literal is split before the "e" because a hex escape takes
  // in all hex digits that follow, and "\xDFe" would be read as one number.
  const std::string text = "Gr\xFC\xDF" "e";
  const std::string id = "Stavix20-LAYLST";
  Bytes b{0xBE, 0x0B, uint8_t(id.size()), 0};
  b.insert(b.end(), id.begin(), id.end());
  b.push_back(0);
  // The minor version is what makes the reader take texts as 8-bit; apart from it the header
  // equals that of a version 17 file.
  b.push_back(16);
  const uint16_t graphic = GetStavixClassGUID(u"TSClass_Graphic");
  // Object records nest: tag, one byte, class number and item count, the last two low byte first.
  // Each of the three claims one item, which is the record after it. The text record gives its
  // length in bytes, here 5.
  const Bytes record{kTagObject, 0, 202, 0, 1, 0, 0, 0,                                        // the list
                     kTagObject, 1, 201, 0, 1, 0, 0, 0,                                        // its layouts
                     kTagObject, 0, uint8_t(graphic), uint8_t(graphic >> 8), 1, 0, 0, 0,       // one layout
                     kTagString, 3, uint8_t(text.size()), 0};
  b.insert(b.end(), record.begin(), record.end());
  b.insert(b.end(), text.begin(), text.end());
  const String file = PathOf("v16.SLL");
  WriteFileAtomic(ToUtf8(file), b);
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->LoadFromFile(file);
  ASSERT_EQ(list->LayoutCount(), 1);
  EXPECT_EQ(list->Layout(0)->Description(), u"Gr\u00fc\u00dfe");
  // The file stores no id for the layout, so reading gives it the first free one.
  EXPECT_EQ(list->Layout(0)->LListID(), 1);
  // The text mode is back to UTF-16 for the next reading.
  EXPECT_EQ(PendingTextMode(), 3);
}

TEST_F(LayoutListTest, BrokenFilesFailWithTheFileMessages) {
  // The header up to its text, without the version. Each case adds its own version bytes and
  // records, so it differs from a valid file in one place.
  const Bytes head{0xBE, 0x0B, 15, 0, 'S', 't', 'a', 'v', 'i', 'x', '2', '0', '-', 'L', 'A', 'Y', 'L', 'S', 'T'};
  auto with = [&head](Bytes tail) {
    Bytes b = head;
    b.insert(b.end(), tail.begin(), tail.end());
    return b;
  };
  // An empty content means that no file is written. The last two cases pass the header and fail on
  // their records: "cut" claims 9 items with none following, "deep" claims 0x7FFFFFFF in a nested
  // record, a count that must be refused against the file's size and not allocated.
  struct Case {
    const char* name;
    Bytes content;
    uint16_t first;      // the error's number
    uint16_t contains;   // a message among its lines (0: none asked)
  } const cases[] = {
      {"missing.SLL", {}, 3692, 0},
      {"other.SLL", {0xBE, 0x0B, 3, 0, 'A', 'B', 'C', 0, 17}, 1633, 1629},
      {"newer.SLL", with({0, 18}), 1627, 1629},
      // A record that claims more items than the file holds.
      {"cut.SLL", with({0, 17, kTagObject, 0, 202, 0, 9, 0, 0, 0}), 2000, 1631},
      {"deep.SLL", with({0, 17, kTagObject, 0, 202, 0, 1, 0, 0, 0, kTagObject, 1, 201, 0, 0xFF, 0xFF, 0xFF, 0x7F}), 2000,
       1631},
  };
  for (const Case& c : cases) {
    const String file = PathOf(c.name);
    if (!c.content.empty()) WriteFileAtomic(ToUtf8(file), c.content);
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    try {
      list->LoadFromFile(file);
      // Reached when the load did not throw; without it a broken file that loads would pass
      // unnoticed.
      ADD_FAILURE() << c.name;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.first) << c.name;
      const String text = GetErrorText(e, false);
      // Whatever the cause, the error text has to name the file; the number checked above tells
      // the cause.
      EXPECT_NE(text.find(GetMessageFmt(1686, {file})), String::npos) << c.name;
      // Looks for the first 20 characters of the message alone, so that anything later in the
      // line, such as a filled-in value, does not matter.
      if (c.contains) EXPECT_NE(text.find(GetMessage(c.contains).substr(0, 20)), String::npos) << c.name;
    }
  }
}

// ----------------------------------------------------------------------------- look-ups

TEST_F(LayoutListTest, LayoutNamesCompareExactlyReportAndPictureNamesIgnoreCase) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->AddLayout(NewLayout(u"Log"));
  list->AddLayout(NewLayout(u""));
  list->AddLayout(NewLayout(u"log"));
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {3});
  list->LayoutListPictures()->AddClassToCollection(TSClass_LayoutListPicture::StaticClassInfo())
      ->As<TSClass_LayoutListPicture>()
      ->SetPictureName(u"Stamp");
  // layoutId is an id counted from 1, report a position counted from 0, and -1 means not found in
  // both. The empty name finds nothing although the second layout has an empty name.
  struct Case {
    const char16_t* name;
    int32_t layoutId;
    int32_t report;
    bool picture;
  } const cases[] = {
      {u"Log", 1, -1, false}, {u"log", 3, -1, false}, {u"LOG", -1, -1, false}, {u"", -1, -1, false},
      {u"LOGS", -1, 0, false}, {u"logs", -1, 0, false}, {u"STAMP", -1, -1, true}, {u"Stamp", -1, -1, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(list->GetLListIDByName(c.name), c.layoutId) << ToUtf8(c.name);
    EXPECT_EQ(list->Reports()->GetReportIdxByName(c.name), c.report) << ToUtf8(c.name);
    EXPECT_EQ(list->GetLayoutListPictureByName(c.name) != nullptr, c.picture) << ToUtf8(c.name);
  }
  // The report holds id 3, which is the layout "log" and not the first one in the list. A report
  // index out of range answers -1 on the next line instead of failing.
  EXPECT_EQ(list->GetFirstLayoutOfReport(*list->Reports()->Report(0))->Description(), u"log");
  EXPECT_EQ(list->GetFirstLayoutIdxOfReport(5), -1);
  // Deleting a layout takes its id out of the reports.
  list->DeleteLayout(3);
  EXPECT_EQ(list->LayoutCount(), 2);
  // The report itself stays, now without entries. The deleted id is free again, so the next layout
  // would get 3.
  EXPECT_EQ(list->Reports()->Report(0)->IDCount(), 0);
  EXPECT_EQ(list->GetFreeLListID(), 3);
}

// ----------------------------------------------------------------------------- conversion into a reference list

TEST_F(LayoutListTest, SaveTOSLRWritesEachLayoutAndAReferenceListOverThem) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  // Fourteen letters with 13 different special characters between them. Each has to become an
  // underscore, the dot included, so that the file name is valid and ".SLO" stays its one
  // extension.
  const String odd = u"a?b<c>d|e\"f'g*h.i,j/k\\l:m;n";
  list->AddLayout(NewLayout(u"Log"));
  list->AddLayout(NewLayout(odd, kA3X, kA3Y));
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {2, 1});
  // The folder name ends at the first dot, not the last: "Refs.v1.SLC" gives the folder "Refs",
  // and the list shows itself under that name too.
  const String target = PathOf("Refs.v1.SLC");
  list->SaveTOSLR(target);
  const String folder = PathOf("Refs/");
  EXPECT_TRUE(FileExists(folder + u"Log.SLO"));
  EXPECT_TRUE(FileExists(folder + u"a_b_c_d_e_f_g_h_i_j_k_l_m_n.SLO"));

  auto refs = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  refs->LoadFromFile(target);
  ASSERT_EQ(refs->LayoutReferences()->Count(), 2);
  EXPECT_EQ(refs->LayoutReferences()->Reference(0)->RelativeFileName(), u"Refs/Log.SLO");
  // References take over the ids of the layouts they replace. That is why the report {2, 1} can be
  // copied unchanged and still mean the same layouts.
  EXPECT_EQ(refs->LayoutReferences()->Reference(1)->ID(), 2);
  ASSERT_NE(refs->LayoutReferences()->Reference(1)->ReferencedLayout(), nullptr);
  EXPECT_EQ(refs->LayoutReferences()->Reference(1)->ReferencedLayout()->GetPageSizeX(), kA3X);
  EXPECT_EQ(IDs(*refs->LayoutReports()->Report(0)), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(refs->Displayname(), u"Refs");

  // The folder exists now: a second conversion is refused.
  EXPECT_EQ(StavixErrorOf([&] { list->SaveTOSLR(target); }), 10059);

  // Layouts without names all show "Layout".
  auto unnamed = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  unnamed->AddLayout(NewLayout(u""));
  unnamed->AddLayout(NewLayout(u""));
  EXPECT_EQ(StavixErrorOf([&] { unnamed->SaveTOSLR(PathOf("Unnamed.SLC")); }), 5646);
  // The refusal has to come before anything is written: two layouts of one name would need the
  // same file, and a half-made folder would block the next attempt, as an existing folder is
  // refused.
  EXPECT_FALSE(FileExists(PathOf("Unnamed.SLC")));
  EXPECT_FALSE(DirectoryExists(PathOf("Unnamed")));
}

// ----------------------------------------------------------------------------- reference lists

TEST_F(LayoutListTest, ReferencesResolveAgainstTheListFolderAndWriteBackUnchanged) {
  fs::create_directories(dir_ / "Lists");
  fs::create_directories(dir_ / "Logs");
  NewLayout(u"A", kA3X, kA3Y)->SaveToFile(PathOf("Logs/A.SLO"));
  struct Case {
    const char16_t* stored;
    bool found;
  } const cases[] = {{u"..\\Logs\\A.SLO", true}, {u"../Logs/A.SLO", true}, {u"..\\Logs/A.SLO", true},
                     {u"..\\Logs\\B.SLO", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.stored));
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
    // Set before the reference is added, since stored names are relative to the folder of the
    // list's file.
    list->SetClassFileName(PathOf("Lists/L.SLC"));
    auto* ref = list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/A.SLO"), 1);
    // Replaces the name made by the call above with the spelling under test: backslashes, slashes
    // or a mix of both.
    ref->SetRelativeFileName(c.stored);
    list->SaveToFile(PathOf("Lists/L.SLC"));
    auto read = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
    read->LoadFromFile(PathOf("Lists/L.SLC"));
    TSClass_LayoutReference* r = read->LayoutReferences()->Reference(0);
    const String real = r->GetRealFileName();
    EXPECT_EQ(fs::path(ToUtf8(real)).filename().string(), c.found ? "A.SLO" : "B.SLO");
    // The expected folder is made canonical too. The resolved name has no ".." left, and the
    // temporary folder may itself be reached through a symbolic link.
    EXPECT_EQ(fs::path(ToUtf8(real)).parent_path(), fs::weakly_canonical(dir_ / "Logs"));
    EXPECT_EQ(r->ReferencedLayout() != nullptr, c.found);
    if (c.found) {
      EXPECT_EQ(r->GetUserClassName(), u"A");
      EXPECT_EQ(r->GetClassImageIndex(), 489);
      // Assigning the file a reference already points to must leave the stored spelling alone;
      // otherwise reading and saving a list would rewrite names that nobody changed.
      r->SetRealFileName(real);
      EXPECT_EQ(r->RelativeFileName(), c.stored);
    } else {
      EXPECT_EQ(r->GetUserClassName(), GetMessage(8953) + u": " + real);
      EXPECT_EQ(r->GetClassImageIndex(), 490);
    }
  }
}

TEST_F(LayoutListTest, AReferencedFileThatCannotBeReadFailsTheList) {
  fs::create_directories(dir_ / "Logs");
  WriteFileAtomic((dir_ / "Logs" / "Bad.SLO").string(), std::string("not a layout"));
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  list->SetClassFileName(PathOf("L.SLC"));
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Bad.SLO"), 1);
  list->SaveToFile(PathOf("L.SLC"));
  auto read = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  // A file that exists but cannot be parsed fails the whole list, unlike a missing one, which
  // merely leaves its reference without a layout. The error number is left open here.
  EXPECT_NE(StavixErrorOf([&] { read->LoadFromFile(PathOf("L.SLC")); }), 0);

  // A folder of a layout's name is no layout; it is shown as invalid.
  fs::create_directories(dir_ / "Logs" / "Dir.SLO");
  auto folder = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  folder->SetClassFileName(PathOf("F.SLC"));
  folder->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Dir.SLO"), 1);
  folder->SaveToFile(PathOf("F.SLC"));
  auto readFolder = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  readFolder->LoadFromFile(PathOf("F.SLC"));
  // The list loads and just this reference stays empty: a folder counts as a missing layout, not
  // as an unreadable file.
  EXPECT_EQ(readFolder->LayoutReferences()->Reference(0)->ReferencedLayout(), nullptr);

  // Reading loads a layout per reference: more than 1000 references are refused.
  auto many = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  many->SetClassFileName(PathOf("M.SLC"));
  // One more than the limit. The file named does not exist, which alone would not stop the load,
  // so the refusal can come from nothing but the count. Saving has no such limit.
  for (int i = 1; i <= 1001; ++i) many->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/None.SLO"), i);
  many->SaveToFile(PathOf("M.SLC"));
  auto readMany = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  try {
    readMany->LoadFromFile(PathOf("M.SLC"));
    ADD_FAILURE() << "read";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(GetMessage(1631)), String::npos);
  }
}

// ----------------------------------------------------------------------------- report runs

// Steps that only record what a run does: layouts whose name begins with "M"
// have multi-object frames, and binding gives them the objects o1 and o2.
class RecordingSteps final : public IPortalReportSteps {
 public:
  // A pass for a single object brings exactly one id, which is kept as a suffix for PrintLayout.
  // The test starts with two ids, so layouts of the normal walk get none. The result tells the run
  // whether this layout's objects are to repeat the layouts after it.
  bool BindLayout(TSClass_Graphic& Layout, const TSO_PortalData& Data) override {
    bound_ = Data.ObjectIDs.size() == 1 ? u"(" + Data.ObjectIDs[0] + u")" : String();
    return HasMFrames(Layout) && WithObjects;
  }
  // Searching backwards from position 0 can match at the start only, so this tests for a prefix.
  bool HasMFrames(const TSClass_Graphic& Layout) override { return Layout.Description().rfind(u"M", 0) == 0; }
  // The ids carry the rest of the layout's name, so the record shows which frame caused a
  // repetition: "MA" gives o1A and o2A, "MD" gives o1D and o2D.
  void MFrameObjectIDs(TSClass_Graphic& Layout, std::vector<String>& ids) override {
    ids.push_back(u"o1" + Layout.Description().substr(1));
    ids.push_back(u"o2" + Layout.Description().substr(1));
  }
  // Uses the suffix left by the latest BindLayout, so the record comes out right only if each
  // layout is bound before it is printed.
  void PrintLayout(TSClass_Graphic& Layout) override {
    if (!Printed.empty()) Printed += u" ";
    Printed += Layout.Description() + bound_;
  }
  bool WithObjects = true;
  String Printed;

 private:
  String bound_;
};

class ListSource final : public IPortalReportSource {
 public:
  // Keeps a reference, so the list has to outlive the source. Entries and repetitions are looked
  // up in the same way.
  explicit ListSource(TSClass_LayoutList& list) : list_(list) {}
  TSClass_Graphic* ReportEntryLayout(uint32_t id) override { return list_.GetLayoutByLListID(int32_t(id), false); }
  TSClass_Graphic* ReportRepeatLayout(uint32_t id) override { return ReportEntryLayout(id); }

 private:
  TSClass_LayoutList& list_;
};

TEST_F(LayoutListTest, LayoutsAfterAMultiObjectFrameRepeatOncePerObject) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  // ids 1 to 6: MA, B, C, MD, E, MF
  for (const char16_t* name : {u"MA", u"B", u"C", u"MD", u"E", u"MF"}) list->AddLayout(NewLayout(name));
  // In the first case MA prints once, then B and C as a block for o1A and again for o2A. The block
  // ends at MD, the next layout with frames, which prints once and starts its own block with E.
  struct Case {
    std::vector<uint32_t> report;
    bool withObjects;
    const char16_t* printed;
  } const cases[] = {
      {{1, 2, 3, 4, 5}, true, u"MA B(o1A) C(o1A) B(o2A) C(o2A) MD E(o1D) E(o2D)"},
      // Entries without layout are skipped, in the walk and in the repetition.
      {{1, 9, 2, 9, 3, 4}, true, u"MA B(o1A) C(o1A) B(o2A) C(o2A) MD"},
      // A frame without objects repeats nothing.
      {{1, 2, 3}, false, u"MA B C"},
      // Last in the report, or followed by another layout with frames.
      {{2, 1}, true, u"B MA"},
      {{1, 4, 2}, true, u"MA MD B(o1D) B(o2D)"},
      {{1, 6, 4}, true, u"MA MF MD"},
      {{}, true, u""},
  };
  for (const Case& c : cases) {
    ListSource source(*list);
    RecordingSteps steps;
    steps.WithObjects = c.withObjects;
    TSO_PortalData data;
    // Two ids and not one, so that RecordingSteps can tell the normal walk from a pass for a
    // single object.
    data.ObjectIDs = {u"r1", u"r2"};
    PortalPrintReportEntries(c.report, source, steps, data);
    EXPECT_EQ(ToUtf8(steps.Printed), ToUtf8(c.printed));
  }
}

TEST_F(LayoutListTest, AReportPrintsIntoOnePdfWithEachLayoutsPageSize) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->AddLayout(NewLayout(u"S1"));
  list->AddLayout(NewLayout(u"S2", kA3X, kA3Y));
  // The first change of size comes after two equal pages and the size changes back at the end, so
  // a size that sticks or arrives a page late shows up.
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Sizes", {1, 1, 2, 1});
  // The report is called "Sizes"; asking for "sizes" also checks that the request ignores case.
  const String request = u"[Params]\r\nREPORTNAME=sizes\r\n";
  const TPortalReportResult bytes = list->PORTAL_ProduceReport(request);
  ASSERT_TRUE(std::holds_alternative<Bytes>(bytes));
  const auto sizes = PdfPageSizesMm(std::get<Bytes>(bytes));
  ASSERT_EQ(sizes.size(), 4u);
  const std::pair<double, double> expected[] = {{210, 297}, {210, 297}, {420, 297}, {210, 297}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(sizes[i].first, expected[i].first, 0.5) << i;
    EXPECT_NEAR(sizes[i].second, expected[i].second, 0.5) << i;
  }
  // The result came back as bytes, so the file behind it has to be gone by now.
  EXPECT_EQ(TempFileCount(), 0u);

  // RESULTTYPE FileName answers the file, which stays.
  const TPortalReportResult name = list->PORTAL_ProduceReport(request + u"RESULTTYPE=filename\r\n");
  ASSERT_TRUE(std::holds_alternative<String>(name));
  const String file = std::get<String>(name);
  EXPECT_EQ(PdfPageSizesMm(ReadWholeFile(ToUtf8(file))).size(), 4u);
  EXPECT_EQ(ExtractFileName(file).substr(0, 3), u"STV");
  TryDeleteFile(file);
}

// Through the registered job on the file printer: a layout of another
// size starts one page of that size, no blank page before it.
TEST_F(LayoutListTest, LayoutsOfChangingSizesPrintOnePageEachOnTheFilePrinter) {
  // The stream is a temporary and closes at the end of this statement, so the configuration
  // created next reads a complete file. The entry ties the alias PDF to the name FilePrinterOnly
  // reports.
  std::ofstream(dir_ / "STAVIX.INI") << "[PrintDevices]\nPDF=Stavix PDF\n";
  CreateStavixConfig(FromUtf8(dir_.string() + "/"));
  SetPrinterList(std::make_shared<FilePrinterOnly>());
  RegisterPortalReportPrinter();
  // A failed ASSERT returns from the test at once. The destructor still removes the process-wide
  // printer list and configuration, which later tests would otherwise inherit.
  struct Restore {
    ~Restore() {
      SetPrinterList(nullptr);
      FreeStavixConfig();
    }
  } restore;
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->AddLayout(NamedLayout(u"Small", kA4X, kA4Y));
  list->AddLayout(NamedLayout(u"Wide", kA3X, kA3Y));
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1, 2});
  // Starts with the second layout and repeats both, so it covers a first page that is not the
  // list's first layout, a new page without a change of size, and changes in both directions.
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Mixed", {2, 2, 1, 1, 2});
  struct Case {
    const char16_t* report;
    std::vector<std::string> texts;
    std::vector<double> widths;
  } const cases[] = {
      // the first page takes the first layout's size
      {u"Logs", {"Small", "Wide"}, {210, 420}},
      {u"Mixed", {"Wide", "Wide", "Small", "Small", "Wide"}, {420, 420, 210, 210, 420}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.report));
    const TPortalReportResult result = list->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=" + String(c.report));
    ASSERT_TRUE(std::holds_alternative<Bytes>(result));
    const Bytes& pdf = std::get<Bytes>(result);
    EXPECT_EQ(PdfPageTexts(pdf), c.texts);
    const auto sizes = PdfPageSizesMm(pdf);
    // Stops the test on a wrong page count, since the loop below indexes both lists.
    ASSERT_EQ(sizes.size(), c.widths.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
      EXPECT_NEAR(sizes[i].first, c.widths[i], 0.5) << i;
      EXPECT_NEAR(sizes[i].second, 297, 0.5) << i;
    }
  }
  EXPECT_EQ(TempFileCount(), 0u);
}

// A report none of whose layouts can be printed answers why, not a blank page.
TEST_F(LayoutListTest, AReportWithNothingToPrintFails) {
  fs::create_directories(dir_ / "Logs");
  NewLayout(u"Small")->SaveToFile(PathOf("Logs/Small.SLO"));
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  list->SetClassFileName(PathOf("Refs.SLC"));
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Small.SLO"), 1);
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Profile.SLO"), 2);
  AddNamed(*list->LayoutReports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1, 2});
  // The list is saved while Small.SLO still exists and loaded after its removal. Profile.SLO never
  // existed, so neither reference has a layout when the report runs.
  list->SaveToFile(PathOf("Refs.SLC"));
  // the layouts moved away after the list was written
  fs::remove(dir_ / "Logs/Small.SLO");
  auto read = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  read->LoadFromFile(PathOf("Refs.SLC"));
  try {
    read->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Logs\r\n");
    ADD_FAILURE() << "answered";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1590);
    // The message has to name the list, so that a user can tell which file points to the lost
    // layouts.
    EXPECT_NE(e.Message().find(u"Refs"), String::npos) << ToUtf8(e.Message());
  }
  EXPECT_EQ(TempFileCount(), 0u);
  EXPECT_EQ(PdfTestJob::Ended, 0);
  // Here the job had been opened before the run found nothing to print, so it must be aborted once
  // and never ended.
  EXPECT_EQ(PdfTestJob::Aborted_, 1);
}

TEST_F(LayoutListTest, AFailedRunLeavesNoTemporaryFile) {
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
  list->AddLayout(NewLayout(u"S1"));
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1});
  // Id 7 has no layout, so this report exists but has nothing to print; it fails with another
  // number than an unknown report name.
  AddNamed(*list->Reports(), TSClass_LayoutReport::StaticClassInfo(), u"Empty", {7});
  auto refs = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  refs->SetClassFileName(PathOf("Refs.SLC"));
  // The last case clears the job hook and nothing in the test sets it again, so it has to stay
  // last. A list of references without any reports answers 1590, not the 3304 of an unknown name.
  struct Case {
    std::function<void()> run;
    uint16_t message;
    bool jobOpened;
  } const cases[] = {
      {[&] { list->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Nope\r\n"); }, 3304, false},
      {[&] { list->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Empty\r\n"); }, 1590, false},
      {[&] { refs->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Logs\r\n"); }, 1590, false},
      // No device for the alias: nothing is printed.
      {[&] {
         PortalReportJobServices().OpenJob = nullptr;
         list->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Logs\r\n");
       },
       2815, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StavixErrorOf(c.run), c.message);
    EXPECT_EQ(TempFileCount(), 0u);
  }
  EXPECT_EQ(PdfTestJob::Ended, 0);
}

TEST_F(LayoutListTest, AReferenceListPrintsTheReferenceNamedByItsID) {
  fs::create_directories(dir_ / "Logs");
  NewLayout(u"Small")->SaveToFile(PathOf("Logs/Small.SLO"));
  NewLayout(u"Wide", kA3X, kA3Y)->SaveToFile(PathOf("Logs/Wide.SLO"));
  auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  list->SetClassFileName(PathOf("Refs.SLC"));
  // The references stand in the order Wide, missing, Small with IDs 3, 2, 1.
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Wide.SLO"), 3);
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Missing.SLO"), 2);
  list->LayoutReferences()->AddLayoutReferenceFromSLL(PathOf("Logs/Small.SLO"), 1);
  // By id this asks for Small, the missing one, Wide, Small and an unknown one, which leaves three
  // pages of 210, 420 and 210 mm. Taking ids for positions would give another sequence.
  AddNamed(*list->LayoutReports(), TSClass_LayoutReport::StaticClassInfo(), u"Logs", {1, 2, 3, 1, 4});
  list->SaveToFile(PathOf("Refs.SLC"));
  auto read = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
  read->LoadFromFile(PathOf("Refs.SLC"));
  // Ids 1 to 3 are taken, including that of the missing file: a reference keeps its id even when
  // its layout cannot be found.
  EXPECT_EQ(read->LayoutReferences()->GetFreeID(), 4);
  const TPortalReportResult result = read->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=LOGS\r\n");
  ASSERT_TRUE(std::holds_alternative<Bytes>(result));
  // The missing reference and the unknown id 4 print nothing; the job
  // begins with the size of the first layout it prints (Small), not with
  // that of the first reference (Wide), so every page has its layout's size.
  const auto sizes = PdfPageSizesMm(std::get<Bytes>(result));
  ASSERT_EQ(sizes.size(), 3u);
  EXPECT_NEAR(sizes[0].first, 210, 0.5);
  EXPECT_NEAR(sizes[1].first, 420, 0.5);
  EXPECT_NEAR(sizes[2].first, 210, 0.5);
  EXPECT_EQ(StavixErrorOf([&] { read->PORTAL_ProduceReport(u"[Params]\r\nREPORTNAME=Nope\r\n"); }), 3304);
  EXPECT_EQ(TempFileCount(), 0u);

  // Deleting a reference takes its ID out of the reports.
  TSClass_LayoutReferences* refs = read->LayoutReferences();
  // Position 2 is the third reference, Small, whose id is 1. The report goes from {1, 2, 3, 1, 4}
  // to {2, 3, 1, 4}: the first 1 is taken out, and the later one and the unknown 4 stay.
  EXPECT_TRUE(refs->BeforeUserDeleteCollectionItem(refs->Reference(2)));
  EXPECT_EQ(IDs(*read->LayoutReports()->Report(0)), (std::vector<uint32_t>{2, 3, 1, 4}));
}

}  // namespace
}  // namespace stavix
