// The printer wrapper over a fake printer list: selection by alias and name,
// the paper of a page and its errors, jobs into files (PDF read back with
// poppler) and jobs handed to a CUPS printer; printing a document into a
// file on the built-in PDF printer.
#include <gtest/gtest.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/World.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_StavixPrinter.h"
#include "platform/CupsPrinters.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

TPrinterInfo Cups(const char16_t* name, int32_t maxW, int32_t maxH, int32_t margin) {
  TPrinterInfo p;
  p.Name = name;
  p.Kind = TPrinterInfo::TKind::Cups;
  p.PaperWidth = 2100;
  p.PaperHeight = 2970;
  p.MaxPaperWidth = maxW;
  p.MaxPaperHeight = maxH;
  p.MarginLeft = p.MarginTop = p.MarginRight = p.MarginBottom = margin;
  return p;
}

// The fake list: what it lists, and what was handed to its CUPS printers.
class FakePrinterList final : public IPrinterList {
 public:
  FakePrinterList() {
    TPrinterInfo pdf;
    pdf.Name = kStavixPDFPrinterName;
    pdf.Kind = TPrinterInfo::TKind::File;
    pdf.MaxPaperWidth = pdf.MaxPaperHeight = 100000;
    List = {pdf,
            Cups(u"Office Color", 2100, 2970, 40),
            Cups(u"Office", 2100, 2970, 40),
            Cups(u"Laser Jet 4", 2100, 2970, 40),
            Cups(u"Plotter A0", 8410, 11890, 0)};
  }
  std::vector<TPrinterInfo> Printers() override {
    ++Listed;
    return List;
  }
  uint32_t Submit(const TPrinterInfo& printer, const String& pdfFileName, const String& title,
                  int32_t copies) override {
    Job job{printer.Name, pdfFileName, title, copies, 0, 0};
    if (std::unique_ptr<poppler::document> doc{poppler::document::load_from_file(ToUtf8(pdfFileName))}) {
      job.Pages = doc->pages();
      job.Bytes = int64_t(fs::file_size(ToUtf8(pdfFileName)));
    }
    Jobs.push_back(job);
    if (Refuse) throw EStavixError::CreateResFmt(61011, {printer.Name, String(u"stopped")});
    return 40 + uint32_t(Jobs.size());
  }

  struct Job {
    String Printer, File, Title;
    int32_t Copies;
    int Pages;
    int64_t Bytes;
  };
  std::vector<TPrinterInfo> List;
  std::vector<Job> Jobs;
  int Listed = 0;
  bool Refuse = false;
};

// The number of the error the call raises, 0 when it raises none.
template <class F>
int ErrorOf(F&& f, String* text = nullptr) {
  try {
    f();
  } catch (const EStavixError& e) {
    if (text) *text = e.Message();
    return e.SDError();
  }
  return 0;
}

class TempFolder {
 public:
  TempFolder() : path_(fs::temp_directory_path() / ("stavix_printer_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  String File(const char* name) const { return FromUtf8((path_ / name).string()); }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(path_)) out.push_back(e.path().filename().string());
    return out;
  }

 private:
  fs::path path_;
};

// The page sizes (0.1 mm, rounded) of a PDF file read with poppler.
std::vector<std::pair<int, int>> PdfPageSizes(const String& file) {
  std::unique_ptr<poppler::document> doc{poppler::document::load_from_file(ToUtf8(file))};
  if (!doc) throw std::runtime_error("not a PDF: " + ToUtf8(file));
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < doc->pages(); ++i) {
    std::unique_ptr<poppler::page> page{doc->create_page(i)};
    const poppler::rectf r = page->page_rect(poppler::media_box);
    out.emplace_back(int(std::lround(r.width() * 254 / 72)), int(std::lround(r.height() * 254 / 72)));
  }
  return out;
}

// ---------------------------------------------------------------- selection

TEST(StavixPrinter, SelectionByAliasAndName) {
  EnsureMessageTablesLoaded();
  auto list = std::make_shared<FakePrinterList>();
  const std::vector<String> devices = {u"PDF=Stavix PDF", u"Empty=", u"Laser=laser jet", u"Half=Laser J"};
  struct Case {
    const char16_t* Alias;  // an alias of devices, else nullptr
    const char16_t* Name;   // the name selected when there is no alias
    const char16_t* Selected;
    int Error;
  };
  const Case cases[] = {
      {nullptr, u"Laser Jet 4", u"Laser Jet 4", 0},  // the whole name
      {nullptr, u"laser", u"Laser Jet 4", 0},        // a first word, any case
      {nullptr, u"LASER JET", u"Laser Jet 4", 0},
      {nullptr, u"Laser J", nullptr, 2798},          // ends inside a word
      {nullptr, u"Plot", nullptr, 2798},
      {nullptr, u"Plotter", u"Plotter A0", 0},
      {nullptr, u"Office", u"Office Color", 0},      // the first that matches
      {nullptr, u"stavix pdf", u"Stavix PDF", 0},
      {nullptr, u"Stavix PDF writer", nullptr, 2798},  // longer than every name
      {nullptr, u"", nullptr, 2798},
      {u"pdf", nullptr, u"Stavix PDF", 0},  // aliases ignore case
      {u"Laser", nullptr, u"Laser Jet 4", 0},
      {u"Half", nullptr, nullptr, 2798},
      {u"Empty", nullptr, nullptr, 2815},   // an alias without value
      {u"Missing", nullptr, nullptr, 2815},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Alias ? c.Alias : c.Name)));
    TStavixPrinter printer(list);
    String selected, text;
    const int error = ErrorOf(
        [&] {
          if (c.Alias)
            selected = printer.CheckDeviceName(c.Alias, devices);
          else {
            printer.SetDeviceName(c.Name);
            selected = printer.DeviceName();
          }
        },
        &text);
    EXPECT_EQ(error, c.Error) << ToUtf8(text);
    EXPECT_EQ(ToUtf8(selected), ToUtf8(String(c.Selected ? c.Selected : u"")));
    if (c.Error == 2798) EXPECT_NE(text.find(u"could not be found"), String::npos);
  }
  // an alias without value fails before the printer list is asked
  const int listed = list->Listed;
  TStavixPrinter printer(list);
  EXPECT_EQ(ErrorOf([&] { printer.CheckDeviceName(u"Empty", devices); }), 2815);
  EXPECT_EQ(list->Listed, listed);
}

// ---------------------------------------------------------------- paper

TEST(StavixPrinter, ThePaperOfAPage) {
  EnsureMessageTablesLoaded();
  auto list = std::make_shared<FakePrinterList>();
  struct Case {
    const char16_t* Printer;
    int32_t X, Y;
    int Error;
    bool Changed;
    int32_t PaperW, PaperH;
    TEPR_PrinterParams Params;  // HS VS HF VF HR VR VX VY index orientation
    const char16_t* Text;       // the error's text
  };
  const Case cases[] = {
      // an A4 page on a printer set to A4 changes nothing
      {u"Laser", 2100, 2970, 0, false, 2100, 2970, {2020, 2890, 2100, 2970, 4772, 6827, 40, 40, 1, 1}, nullptr},
      // A4 landscape and A5 are standard formats the printer takes
      {u"Laser", 2970, 2100, 0, true, 2970, 2100, {2890, 2020, 2970, 2100, 6827, 4772, 40, 40, 1, 2}, nullptr},
      {u"Laser", 1480, 2100, 0, true, 1480, 2100, {1400, 2020, 1480, 2100, 3307, 4772, 40, 40, 0, 1}, nullptr},
      // larger than its paper: the printable area is named
      {u"Laser", 2500, 3000, 2799, true, 2100, 2970, {2020, 2890, 2100, 2970, 4772, 6827, 40, 40, 1, 1},
       u"The paper dimensions 250mm x 300mm are not supported by this printer: 'Laser Jet 4'.\r\n\r\n"
       u"(Printer page size: 202mm x 289mm )"},
      {u"Laser", 2970, 4200, 2799, true, 2100, 2970, {2020, 2890, 2100, 2970, 4772, 6827, 40, 40, 1, 1},
       u"The paper dimensions 297mm x 420mm are not supported by this printer: 'Laser Jet 4'.\r\n\r\n"
       u"(Printer page size: 202mm x 289mm )"},
      // a user size within the printable area of a printer without margins
      {u"Plotter", 2500, 3000, 0, true, 2500, 3000, {2500, 3000, 2970, 4200, 5906, 7087, 235, 600, 2, 1}, nullptr},
      // the file printer takes any size up to 10 m, beyond A0 in a row of the job's own
      {u"Stavix", 20000, 3000, 0, true, 20000, 3000, {20000, 3000, 20000, 3000, 47244, 7087, 0, 0, 6, 2}, nullptr},
      {u"Stavix", 150000, 2000, 2799, true, 100000, 2000, {100000, 2000, 100000, 2000, 236220, 4724, 0, 0, 6, 2},
       u"The paper dimensions 15000mm x 200mm are not supported by this printer: 'Stavix PDF'.\r\n\r\n"
       u"(Printer page size: 10000mm x 200mm )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(String(c.Printer)) + " " + std::to_string(c.X) + " x " + std::to_string(c.Y));
    TStavixPrinter printer(list);
    printer.SetDeviceName(c.Printer);
    String text;
    EXPECT_EQ(ErrorOf([&] { printer.SetPageParams(c.X, c.Y); }, &text), c.Error);
    if (c.Text) EXPECT_EQ(ToUtf8(text), ToUtf8(String(c.Text)));
    EXPECT_EQ(printer.PaperChanged(), c.Changed);
    EXPECT_EQ(printer.PaperWidth(), c.PaperW);
    EXPECT_EQ(printer.PaperHeight(), c.PaperH);
    const TEPR_PrinterParams& p = printer.Params();
    EXPECT_EQ((std::vector<int32_t>{p.PrinterHS, p.PrinterVS, p.PrinterHF, p.PrinterVF, p.PrinterHR, p.PrinterVR,
                                    p.PrinterVX, p.PrinterVY, p.PageFIndex, p.PageFOrient}),
              (std::vector<int32_t>{c.Params.PrinterHS, c.Params.PrinterVS, c.Params.PrinterHF, c.Params.PrinterVF,
                                    c.Params.PrinterHR, c.Params.PrinterVR, c.Params.PrinterVX, c.Params.PrinterVY,
                                    c.Params.PageFIndex, c.Params.PageFOrient}));
    if (p.PageFIndex == kUserPageFormat) {
      EXPECT_EQ(printer.UserPageFormat().Width, p.PrinterHS);
      EXPECT_EQ(printer.UserPageFormat().Height, p.PrinterVS);
    }
  }
  // the user row is the job's own: another job's size never shows in it
  TStavixPrinter wide(list), plain(list);
  wide.SetDeviceName(u"Stavix PDF");
  plain.SetDeviceName(u"Stavix PDF");
  wide.SetPageParams(20000, 3000);
  plain.SetPageParams(2100, 2970);
  EXPECT_EQ(plain.UserPageFormat().Width, kDefaultUserPageFormat.Width);
  EXPECT_EQ(wide.UserPageFormat().Width, 20000);
}

// ---------------------------------------------------------------- jobs

// Pages of the sizes S1, S1, S2, S1 in one job give one PDF of four pages
// of those sizes; each page is drawn at its own corner.
TEST(StavixPrinter, PagesOfChangingSizesGoIntoOneFile) {
  TempFolder folder;
  auto list = std::make_shared<FakePrinterList>();
  const String file = folder.File("report.pdf");
  const std::pair<int32_t, int32_t> sizes[] = {{2100, 2970}, {2100, 2970}, {4200, 2970}, {2100, 2970}};
  TPrintJobOptions options;
  options.DeviceAlias = String();
  options.DeviceName = u"Stavix PDF";
  options.FileName = file;
  options.PageWidth = sizes[0].first;
  options.PageHeight = sizes[0].second;
  std::unique_ptr<TStavixPrinter> printer = OpenPrintJob(options, list);
  int32_t cx = sizes[0].first, cy = sizes[0].second;
  std::vector<bool> changed;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    if (i > 0) {
      const bool c = printer->CheckPageParamsChange(cx, cy, sizes[i].first, sizes[i].second);
      if (!c) printer->NewPage();
      changed.push_back(c);
    }
    const TOutputPrinterParams p = printer->PageParams();
    EXPECT_EQ(p.HorzSize, sizes[i].first);
    printer->Canvas().FillRect(TRect{0, 0, p.HorzRes / 4, p.VertRes / 4}, gfx::CreateSolidBrush(gfx::clBlue));
  }
  EXPECT_EQ(changed, (std::vector<bool>{false, true, true}));
  EXPECT_EQ(cx, 2100);
  EXPECT_EQ(printer->PageCount(), 4);
  EXPECT_FALSE(fs::exists(ToUtf8(file)));  // written at the end of the job
  printer->EndDoc();
  EXPECT_EQ(printer->JobID(), 0u);
  EXPECT_TRUE(list->Jobs.empty());
  EXPECT_EQ(PdfPageSizes(file), (std::vector<std::pair<int, int>>{{2100, 2970}, {2100, 2970}, {4200, 2970}, {2100, 2970}}));
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"report.pdf"});
}

// A job on a CUPS printer without a file hands its PDF over and leaves no
// file; an aborted or refused job hands nothing over or leaves nothing.
TEST(StavixPrinter, JobsOnACupsPrinter) {
  auto list = std::make_shared<FakePrinterList>();
  TPrintJobOptions options;
  options.DeviceName = u"Laser";
  options.Title = u"Logs";
  options.PageWidth = 2100;
  options.PageHeight = 2970;
  options.Copies = 3;
  {
    auto printer = OpenPrintJob(options, list);
    EXPECT_EQ(printer->Copies(), 3);
    EXPECT_EQ(printer->DriverCopies(), 3);  // the printer makes the copies
    printer->NewPage();
    printer->EndDoc();
    EXPECT_EQ(printer->JobID(), 41u);
  }
  ASSERT_EQ(list->Jobs.size(), 1u);
  EXPECT_EQ(ToUtf8(list->Jobs[0].Printer), "Laser Jet 4");
  EXPECT_EQ(ToUtf8(list->Jobs[0].Title), "Logs");
  EXPECT_EQ(list->Jobs[0].Copies, 3);
  EXPECT_EQ(list->Jobs[0].Pages, 2);
  EXPECT_FALSE(FileExists(list->Jobs[0].File));
  // aborted, or dropped with the wrapper: nothing is handed over
  OpenPrintJob(options, list)->AbortDoc();
  { auto dropped = OpenPrintJob(options, list); }
  EXPECT_EQ(list->Jobs.size(), 1u);
  // refused: the error, and no file left
  list->Refuse = true;
  auto refused = OpenPrintJob(options, list);
  EXPECT_EQ(ErrorOf([&] { refused->EndDoc(); }), 61011);
  EXPECT_FALSE(refused->Printing());
  ASSERT_EQ(list->Jobs.size(), 2u);
  EXPECT_EQ(list->Jobs[1].Pages, 1);
  EXPECT_FALSE(FileExists(list->Jobs[1].File));
  // into a file the copies are in the file
  TempFolder folder;
  options.FileName = folder.File("copies.pdf");
  auto toFile = OpenPrintJob(options, list);
  EXPECT_EQ(toFile->DriverCopies(), 1);
  toFile->EndDoc();
  EXPECT_EQ(list->Jobs.size(), 2u);
  EXPECT_EQ(PdfPageSizes(options.FileName).size(), 1u);
}

TEST(StavixPrinter, AJobNeedsAPlaceToWriteTo) {
  auto list = std::make_shared<FakePrinterList>();
  TempFolder folder;
  struct Case {
    const char16_t* Printer;
    String File;
    int Error;
  };
  const Case cases[] = {
      {u"Stavix PDF", String(), 61012},
      {u"Stavix PDF", folder.File("missing/out.pdf"), 2800},
      {u"Laser Jet 4", folder.File("missing/out.pdf"), 2800},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.File));
    TStavixPrinter printer(list);
    printer.SetDeviceName(c.Printer);
    printer.SetFileName(c.File);
    printer.SetPageParams(2100, 2970);
    EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), c.Error);
    EXPECT_FALSE(printer.Printing());
  }
  EXPECT_TRUE(folder.Names().empty());
}

// ---------------------------------------------------------------- documents

// Three A4 pages, each filling its left half with its own colour.
class ColourPages final : public IPageOutputDocument {
 public:
  int32_t PageCount() const override { return 3; }
  int32_t ActivePage() const override { return active_; }
  void SetActivePage(int32_t page) override { active_ = page; }
  int32_t PageWidth() const override { return 2100; }
  int32_t PageHeight() const override { return 2970; }
  uint8_t ActLayer() const override { return 1; }
  bool IsQuickViewLayout() const override { return false; }
  void CalcAllDraw() override { Calculated = true; }
  void DrawAll(gfx::DeviceContext& dc, const TWO_System& world, const TSL_DrawOptions& options) override {
    static const gfx::TColor colours[] = {gfx::clRed, gfx::clLime, gfx::clBlue};
    // like the elements: nothing outside the clip rectangle, nothing before
    // the document is calculated
    const TRect& c = options.ClipRect;
    if (!Calculated || c.Left > 0 || c.Top > 0 || c.Right < 1050 || c.Bottom < 2970) return;
    dc.FillRect(TRect{world.ConWX(0), world.ConWY(0), world.ConWX(1050), world.ConWY(2970)},
                gfx::CreateSolidBrush(colours[active_ - 1]));
  }
  int32_t& ActPrnPage() override { return prnPage_; }

  bool Calculated = false;

 private:
  int32_t active_ = 1;
  int32_t prnPage_ = 1;
};

// The colour at (x, y) of a rendered PDF page, as 0xRRGGBB.
uint32_t PixelAt(const poppler::image& img, int x, int y) {
  const auto* p = reinterpret_cast<const uint8_t*>(img.const_data()) + size_t(y) * size_t(img.bytes_per_row()) +
                  size_t(x) * 4;
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];  // BGRA in memory
}

TEST(StavixPrinter, PrintGraphFileWritesTheRangeAndCopiesIntoAFile) {
  TempFolder folder;
  const String file = folder.File("print.pdf");
  ColourPages doc;
  TSClass_GraphicOutput(doc).PrintGraphFile(kStavixPDFPrinterName, file, 2, 2, 3);
  EXPECT_EQ(doc.ActivePage(), 1);
  EXPECT_EQ(PdfPageSizes(file), (std::vector<std::pair<int, int>>(4, {2100, 2970})));
  std::unique_ptr<poppler::document> pdf{poppler::document::load_from_file(ToUtf8(file))};
  ASSERT_TRUE(pdf);
  const uint32_t expected[] = {0x00FF00, 0x0000FF, 0x00FF00, 0x0000FF};  // pages 2, 3 twice
  poppler::page_renderer renderer;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    std::unique_ptr<poppler::page> page{pdf->create_page(i)};
    const poppler::image img = renderer.render_page(page.get(), 36, 36);
    ASSERT_TRUE(img.is_valid());
    // the left half is filled to its edges, the right half is blank
    EXPECT_EQ(PixelAt(img, 1, 1), expected[i]);
    EXPECT_EQ(PixelAt(img, img.width() / 2 - 2, img.height() - 2), expected[i]);
    EXPECT_EQ(PixelAt(img, img.width() / 2 + 2, img.height() / 2), 0xFFFFFFu);
  }
  // on a printer with margins the page still lies on the paper where it
  // belongs: the drawing starts at the corner of the printable area
  auto list = std::make_shared<FakePrinterList>();
  TPrintJobOptions options;
  options.DeviceName = u"Laser Jet 4";
  options.FileName = folder.File("margins.pdf");
  options.PageWidth = 2100;
  options.PageHeight = 2970;
  options.BegPage = options.EndPage = 3;
  auto laser = OpenPrintJob(options, list);
  TSClass_GraphicOutput(doc).PrintGraph(*laser);
  laser->EndDoc();
  std::unique_ptr<poppler::document> margins{poppler::document::load_from_file(ToUtf8(options.FileName))};
  ASSERT_TRUE(margins);
  ASSERT_EQ(margins->pages(), 1);
  std::unique_ptr<poppler::page> page{margins->create_page(0)};
  const poppler::image img = renderer.render_page(page.get(), 72, 72);
  const int half = int(std::lround(1050 * 72 / 254.0));
  EXPECT_EQ(PixelAt(img, half - 3, 400), 0x0000FFu);
  EXPECT_EQ(PixelAt(img, half + 3, 400), 0xFFFFFFu);

  // without a file, on the CUPS printer of the list in use: one copy of
  // the pages handed over, the printer making the copies
  {
    SetPrinterList(list);
    struct Restore {
      ~Restore() { SetPrinterList(nullptr); }
    } restore;
    TSClass_GraphicOutput(doc).PrintGraphFile(u"Laser", String(), 2, 0, 0);
  }
  ASSERT_EQ(list->Jobs.size(), 1u);
  EXPECT_EQ(ToUtf8(list->Jobs[0].Title), "Stavix-System");
  EXPECT_EQ(list->Jobs[0].Copies, 2);
  EXPECT_EQ(list->Jobs[0].Pages, 3);
  EXPECT_EQ(ToUtf8(PrinterList()->Printers().at(0).Name), "Stavix PDF");

  // an unknown printer: an error and no file
  const String other = folder.File("other.pdf");
  EXPECT_EQ(ErrorOf([&] { TSClass_GraphicOutput(doc).PrintGraphFile(u"No Such Printer", other, 1, 0, 0); }), 2798);
  EXPECT_FALSE(FileExists(other));
}

// The machine's list: the file printer first, then the CUPS destinations
// (only when a CUPS server runs).
TEST(StavixPrinter, TheSystemListStartsWithTheFilePrinter) {
  const std::vector<TPrinterInfo> printers = SystemPrinterList()->Printers();
  ASSERT_FALSE(printers.empty());
  EXPECT_EQ(ToUtf8(printers[0].Name), "Stavix PDF");
  EXPECT_EQ(printers[0].Kind, TPrinterInfo::TKind::File);
  if (!platform::CupsServerRuns()) GTEST_SKIP() << "no CUPS server runs";
  EXPECT_EQ(printers.size(), platform::CupsDestinations().size() + 1);
  for (size_t i = 1; i < printers.size(); ++i) {
    EXPECT_EQ(printers[i].Kind, TPrinterInfo::TKind::Cups);
    EXPECT_GT(printers[i].PaperWidth, 0);
  }
}

}  // namespace
}  // namespace stavix
