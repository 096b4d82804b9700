#pragma once
// The printer wrapper: a print job on one printer of the printer list.
//
// The printer list is the CUPS destinations of the machine plus the built-in
// file printer "Stavix PDF". Every job draws its pages into a PDF document
// (one page size per page); a job given a file name writes that PDF into the
// file, a job on the file printer always needs one, and a job on a CUPS
// destination without a file name hands the finished PDF to CUPS.
//
// A job owns everything it changes: the selected printer, its page geometry
// and the user row of the standard page formats (no process-wide printer
// object or table row is touched), so prints at the same time never meet.
// One wrapper is used by one thread at a time.
//
// Lengths are in 0.1 mm ("page units") unless said otherwise.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "graphics/GfxCairo.h"
#include "graphics/TS_PaperSizes.h"
#include "layouts/TS_GraphicOutput.h"

namespace stavix {

// The name of the built-in file printer.
inline constexpr const char16_t* kStavixPDFPrinterName = u"Stavix PDF";

// The page geometry of the selected printer.
struct TEPR_PrinterParams {
  int32_t PrinterHS = 0, PrinterVS = 0;  // printable width and height
  int32_t PrinterHF = 0, PrinterVF = 0;  // width and height of the paper format
  int32_t PrinterHR = 0, PrinterVR = 0;  // printable width and height in device pixels
  int32_t PrinterVX = 0, PrinterVY = 0;  // offset of the printable area on the paper
  int32_t PageFIndex = 0;                // standard format index (0-6)
  uint8_t PageFOrient = kPageOrientPortrait;
  bool operator==(const TEPR_PrinterParams&) const = default;
};

// One printer of the printer list.
struct TPrinterInfo {
  enum class TKind : uint8_t {
    File,  // the built-in file printer: PDF into the job's file
    Cups   // a CUPS destination
  };
  String Name;
  TKind Kind = TKind::Cups;
  // Device pixels per inch of the job's pages.
  int32_t Dpi = 600;
  // The paper the printer has when it is selected (portrait).
  int32_t PaperWidth = 2100, PaperHeight = 2970;
  // The largest paper it takes (portrait; either way round for a page wider
  // than high). Standard formats and user sizes beyond it are cut to it.
  int32_t MaxPaperWidth = 2100, MaxPaperHeight = 2970;
  // The unprintable margins of every paper.
  int32_t MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0;
};

// Where the printer list comes from and where finished jobs go: the machine
// (SystemPrinterList) or a fake list in tests.
class IPrinterList {
 public:
  virtual ~IPrinterList() = default;
  // The printers in list order.
  virtual std::vector<TPrinterInfo> Printers() = 0;
  // Hands the finished PDF file of a job to a CUPS printer, which makes the
  // copies itself; answers the job id. Raises an EStavixError when the
  // printer refuses the job.
  virtual uint32_t Submit(const TPrinterInfo& printer, const String& pdfFileName, const String& title,
                          int32_t copies) = 0;
};

// The CUPS destinations of the machine (none when no CUPS server answers)
// followed by the file printer "Stavix PDF".
std::shared_ptr<IPrinterList> SystemPrinterList();
// The list new printer wrappers use: SystemPrinterList unless a test has
// set another one (nullptr brings the system list back).
std::shared_ptr<IPrinterList> PrinterList();
void SetPrinterList(std::shared_ptr<IPrinterList> list);

// A print job on one printer of the list.
//
// Calling order: CheckDeviceName (an alias of the configuration) or
// SetDeviceName; optional SetTitle and SetFileName; SetPageParams for the
// first page; BeginDoc; draw on Canvas; for each further page
// CheckPageParamsChange with the page's size, then NewPage when it answers
// false (a changed size has begun the page already); EndDoc, or
// AbortDoc on failure. A wrapper destroyed with an open job aborts it.
class TStavixPrinter final : public IOutputPrinter {
 public:
  explicit TStavixPrinter(std::shared_ptr<IPrinterList> printers = PrinterList());
  ~TStavixPrinter() override;
  TStavixPrinter(const TStavixPrinter&) = delete;
  TStavixPrinter& operator=(const TStavixPrinter&) = delete;

  // ---- selecting a printer
  // The device of an alias of the configuration's print-device list (lines
  // alias=device), selected and answered. An alias without value raises
  // 2815, before anything is printed.
  String CheckDeviceName(const String& DeviceAlias);
  String CheckDeviceName(const String& DeviceAlias, const std::vector<String>& printDevices);
  // The device of an alias in the lines alias=device; empty when the alias
  // has no value.
  static String PrintDeviceOfAlias(const String& DeviceAlias, const std::vector<String>& printDevices);
  // The selected printer's name; empty before a selection.
  String DeviceName() const;
  // Selects the first printer of the list whose name starts with Name
  // (ignoring case) and ends there or goes on with a blank; raises 2798
  // when there is none. Resets the paper to the printer's own and reads the
  // page geometry.
  void SetDeviceName(const String& Name);
  // The first printer of the list that the name selects; nullptr for none.
  static const TPrinterInfo* MatchPrinter(const std::vector<TPrinterInfo>& printers, const String& Name);
  const TPrinterInfo& Printer() const;

  // ---- page geometry
  // Reads the geometry of the current paper into Params.
  void GetExtentedPrnParams();
  const TEPR_PrinterParams& Params() const { return params_; }
  // The job's own user row of the standard formats (the printable area when
  // no standard format holds it).
  const TStandardPageFormat& UserPageFormat() const { return userRow_; }
  // The paper currently set (portrait or landscape as set).
  int32_t PaperWidth() const { return paperWidth_; }
  int32_t PaperHeight() const { return paperHeight_; }
  // Whether the last SetPageParams changed the paper.
  bool PaperChanged() const { return paperChanged_; }

  // ---- paper size
  // Sets the paper for pages of X x Y: an exact standard format A5 to A2
  // the printer takes, else a user size; raises 2799 (with the printer's
  // printable size appended) when the printable area is smaller than X x Y.
  void SetPageParams(int32_t PaperSizeX, int32_t PaperSizeY);
  // Changes the paper. During a job the current page is ended and a page
  // of the new size begun in the same document (no NewPage after it);
  // outside a job only the paper is set.
  void TrySetNewPageParams(int32_t PaperSizeX, int32_t PaperSizeY);
  // Nothing and false when the new size equals the current one (the caller
  // begins the next page with NewPage); otherwise the new size becomes the
  // current one, TrySetNewPageParams runs and the answer is true.
  bool CheckPageParamsChange(int32_t& CurrentPaperSizeX, int32_t& CurrentPaperSizeY, int32_t NewPaperSizeX,
                             int32_t NewPaperSizeY);

  // ---- job settings
  const String& Title() const { return title_; }
  void SetTitle(const String& v) { title_ = v; }
  // The output file: when set, the job writes its PDF into it.
  const String& FileName() const { return fileName_; }
  void SetFileName(const String& v) { fileName_ = v; }
  // Copies and page range asked for (0 or less: from the first page; 0: to
  // the last).
  int32_t DlgPageCopies = 1;
  int32_t DlgBegPageValue = 0;
  int32_t DlgEndPageValue = 0;

  // ---- the job
  // Begins the job (JobID 0) and its first page. Raises 61012 on the file
  // printer without a file name and 2800 when the file's folder is missing.
  void BeginDoc();
  void BeginDCDoc();
  // Ends the document: writes the file, or hands it to the CUPS printer.
  void EndDoc();
  // Drops the job; nothing is written or printed.
  void AbortDoc();
  bool Printing() const { return dc_ != nullptr; }
  // The CUPS job id of the last job handed over, 0 otherwise.
  uint32_t JobID() const { return jobID_; }
  // Pages started in the current or last job.
  int32_t PageCount() const;
  // Stops the job between pages and tiles; EndDoc then aborts.
  void Abort() { aborted_ = true; }

  // ---- IOutputPrinter
  TOutputPrinterParams PageParams() const override;
  // The page being drawn; raises when no job is open.
  gfx::DeviceContext& Canvas() override;
  int32_t Copies() const override { return DlgPageCopies; }
  // A CUPS printer makes the copies itself, the file printer none.
  int32_t DriverCopies() const override;
  int32_t DlgBegPage() const override { return DlgBegPageValue; }
  int32_t DlgEndPage() const override { return DlgEndPageValue; }
  void NewPage() override;
  bool Aborted() const override { return aborted_; }

 private:
  void SetPaper(int32_t width, int32_t height);
  void StartDocument();
  void StartPage();
  void RaisePaperSize(int32_t X, int32_t Y) const;
  void Discard() noexcept;

  std::shared_ptr<IPrinterList> printers_;
  TPrinterInfo printer_;
  bool selected_ = false;
  TEPR_PrinterParams params_;
  TStandardPageFormat userRow_ = kDefaultUserPageFormat;
  int32_t paperWidth_ = 0, paperHeight_ = 0;
  bool paperChanged_ = false;
  String title_, fileName_;
  // the PDF of the open job and the file it goes to
  std::unique_ptr<gfx::CairoVectorDC> dc_;
  String outFile_;
  bool tempOut_ = false;
  uint32_t jobID_ = 0;
  bool aborted_ = false;
};

// What a job is opened with.
struct TPrintJobOptions {
  // An alias of the configuration's print devices; when empty, DeviceName
  // names the printer itself.
  String DeviceAlias;
  String DeviceName;
  // When set, the job's PDF goes into this file.
  String FileName;
  String Title;
  // The size of the first page.
  int32_t PageWidth = 0, PageHeight = 0;
  int32_t Copies = 1;
  int32_t BegPage = 0, EndPage = 0;
};
// A printer wrapper with its job begun on the first page: alias or device
// selected, title, file, copies and page range set, the paper set to the
// first page's size. Raises 2815, 2798, 2799 or 2800 before anything is
// printed.
std::unique_ptr<TStavixPrinter> OpenPrintJob(const TPrintJobOptions& options,
                                             std::shared_ptr<IPrinterList> printers = PrinterList());

}  // namespace stavix
