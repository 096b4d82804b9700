#include "layouts/TS_StavixPrinter.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "platform/CupsPrinters.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The largest page the file printer takes either way: the size of the user
// row of the standard formats, the largest page a layout has.
constexpr int32_t kFilePrinterMaxPaper = 100000;

TPrinterInfo FilePrinterInfo() {
  TPrinterInfo p;
  p.Name = kStavixPDFPrinterName;
  p.Kind = TPrinterInfo::TKind::File;
  p.Dpi = kPrinterReferenceDpi;
  p.PaperWidth = 2100;
  p.PaperHeight = 2970;
  p.MaxPaperWidth = kFilePrinterMaxPaper;
  p.MaxPaperHeight = kFilePrinterMaxPaper;
  return p;
}

// CUPS gives hundredths of a millimetre.
int32_t FromCups(int32_t v) { return v / 10; }

TPrinterInfo CupsPrinterInfo(const platform::TCupsDestination& d) {
  TPrinterInfo p;
  p.Name = FromUtf8(d.Name);
  p.Kind = TPrinterInfo::TKind::Cups;
  p.Dpi = kPrinterReferenceDpi;
  if (d.DefaultMedia.Width > 0 && d.DefaultMedia.Length > 0) {
    p.PaperWidth = FromCups(d.DefaultMedia.Width);
    p.PaperHeight = FromCups(d.DefaultMedia.Length);
    p.MarginLeft = FromCups(d.DefaultMedia.Left);
    p.MarginTop = FromCups(d.DefaultMedia.Top);
    p.MarginRight = FromCups(d.DefaultMedia.Right);
    p.MarginBottom = FromCups(d.DefaultMedia.Bottom);
  }
  p.MaxPaperWidth = std::max(p.PaperWidth, FromCups(d.MaxWidth));
  p.MaxPaperHeight = std::max(p.PaperHeight, FromCups(d.MaxLength));
  return p;
}

class TSystemPrinterList final : public IPrinterList {
 public:
  std::vector<TPrinterInfo> Printers() override {
    // the file printer first, so that its name never depends on the queues
    // of the machine
    std::vector<TPrinterInfo> out{FilePrinterInfo()};
    for (const platform::TCupsDestination& d : platform::CupsDestinations()) out.push_back(CupsPrinterInfo(d));
    return out;
  }
  uint32_t Submit(const TPrinterInfo& printer, const String& pdfFileName, const String& title,
                  int32_t copies) override {
    const platform::TCupsJob job =
        platform::CupsPrintFile(ToUtf8(printer.Name), ToUtf8(pdfFileName), ToUtf8(title), copies);
    if (job.JobId == 0) throw EStavixError::CreateResFmt(61011, {printer.Name, FromUtf8(job.Error)});
    return job.JobId;
  }
};

std::mutex gPrinterListMutex;
std::shared_ptr<IPrinterList> gPrinterList;

int32_t ToPixels(int32_t pageUnits, int32_t dpi) {
  return int32_t(std::lround(double(pageUnits) * dpi / 254.0));
}

}  // namespace

std::shared_ptr<IPrinterList> SystemPrinterList() {
  static const std::shared_ptr<IPrinterList> list = std::make_shared<TSystemPrinterList>();
  return list;
}

std::shared_ptr<IPrinterList> PrinterList() {
  std::lock_guard<std::mutex> lock(gPrinterListMutex);
  return gPrinterList ? gPrinterList : SystemPrinterList();
}

void SetPrinterList(std::shared_ptr<IPrinterList> list) {
  std::lock_guard<std::mutex> lock(gPrinterListMutex);
  gPrinterList = std::move(list);
}

// ---------------------------------------------------------------- selection

TStavixPrinter::TStavixPrinter(std::shared_ptr<IPrinterList> printers)
    : printers_(printers ? std::move(printers) : SystemPrinterList()) {}

TStavixPrinter::~TStavixPrinter() { Discard(); }

String TStavixPrinter::PrintDeviceOfAlias(const String& DeviceAlias, const std::vector<String>& printDevices) {
  for (const String& line : printDevices) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    if (SameText(StringView(line).substr(0, eq), DeviceAlias)) return line.substr(eq + 1);
  }
  return String();
}

String TStavixPrinter::CheckDeviceName(const String& DeviceAlias) {
  std::vector<String> devices;
  if (TSClass_StavixConfig* config = StavixConfig()) devices = config->PrintDevices;
  return CheckDeviceName(DeviceAlias, devices);
}

String TStavixPrinter::CheckDeviceName(const String& DeviceAlias, const std::vector<String>& printDevices) {
  const String device = PrintDeviceOfAlias(DeviceAlias, printDevices);
  if (device.empty()) throw EStavixError::CreateResFmt(2815, {DeviceAlias});
  SetDeviceName(device);
  return DeviceName();
}

String TStavixPrinter::DeviceName() const { return selected_ ? printer_.Name : String(); }

const TPrinterInfo* TStavixPrinter::MatchPrinter(const std::vector<TPrinterInfo>& printers, const String& Name) {
  const String wanted = Ext_Str::UpperCaseLocale(Name);
  for (const TPrinterInfo& p : printers) {
    if (p.Name.size() < Name.size()) continue;
    if (Ext_Str::UpperCaseLocale(StringView(p.Name).substr(0, Name.size())) != wanted) continue;
    if (p.Name.size() == Name.size() || p.Name[Name.size()] == u' ') return &p;
  }
  return nullptr;
}

void TStavixPrinter::SetDeviceName(const String& Name) {
  const std::vector<TPrinterInfo> list = printers_->Printers();
  const TPrinterInfo* p = MatchPrinter(list, Name);
  if (!p) throw EStavixError::CreateResFmt(2798, {Name});
  Discard();
  printer_ = *p;
  selected_ = true;
  jobID_ = 0;
  userRow_ = kDefaultUserPageFormat;
  // the printer's own paper, as after a reset of its settings
  SetPaper(printer_.PaperWidth, printer_.PaperHeight);
  GetExtentedPrnParams();
}

const TPrinterInfo& TStavixPrinter::Printer() const {
  if (!selected_) throw EStavixError::CreateResFmt(2798, {String()});
  return printer_;
}

// ---------------------------------------------------------------- geometry

void TStavixPrinter::SetPaper(int32_t width, int32_t height) {
  // the printer turns its largest paper for a page wider than high
  const bool landscape = width > height;
  const int32_t maxW = landscape ? printer_.MaxPaperHeight : printer_.MaxPaperWidth;
  const int32_t maxH = landscape ? printer_.MaxPaperWidth : printer_.MaxPaperHeight;
  paperWidth_ = std::clamp(width, 1, std::max(1, maxW));
  paperHeight_ = std::clamp(height, 1, std::max(1, maxH));
}

void TStavixPrinter::GetExtentedPrnParams() {
  TEPR_PrinterParams& P = params_;
  P.PrinterHS = std::max(0, paperWidth_ - printer_.MarginLeft - printer_.MarginRight);
  P.PrinterVS = std::max(0, paperHeight_ - printer_.MarginTop - printer_.MarginBottom);
  P.PrinterHR = ToPixels(P.PrinterHS, printer_.Dpi);
  P.PrinterVR = ToPixels(P.PrinterVS, printer_.Dpi);
  int32_t index = 0;
  uint8_t orientation = kPageOrientPortrait;
  SmallestEnclosingPageFormat(P.PrinterHS, P.PrinterVS, index, orientation);
  P.PageFIndex = index;
  P.PageFOrient = orientation;
  if (index == kUserPageFormat) {
    userRow_ = TStandardPageFormat{kDefaultUserPageFormat.Name, P.PrinterHS, P.PrinterVS, -1};
    P.PrinterHF = P.PrinterHS;
    P.PrinterVF = P.PrinterVS;
  } else {
    StandardPageFormatSize(index, orientation == kPageOrientLandscape, P.PrinterHF, P.PrinterVF);
  }
  P.PrinterVX = (P.PrinterHF - P.PrinterHS) / 2;
  P.PrinterVY = (P.PrinterVF - P.PrinterVS) / 2;
}

void TStavixPrinter::RaisePaperSize(int32_t X, int32_t Y) const {
  const String text = Format(GetMessage(2799), FormatArgs{X / 10, Y / 10, DeviceName()}) + u"\r\n\r\n" +
                      Format(u"(Printer page size: %dmm x %dmm )",
                             FormatArgs{params_.PrinterHS / 10, params_.PrinterVS / 10});
  throw EStavixError(2799, text);
}

void TStavixPrinter::SetPageParams(int32_t PaperSizeX, int32_t PaperSizeY) {
  Printer();  // a printer must be selected
  paperChanged_ = false;
  // an exact standard format with a paper code
  int32_t index = 0;
  uint8_t orientation = kPageOrientPortrait;
  SmallestEnclosingPageFormat(PaperSizeX, PaperSizeY, index, orientation);
  int32_t w = 0, h = 0;
  if (index < 4 && StandardPageFormatSize(index, orientation == kPageOrientLandscape, w, h) && w == PaperSizeX &&
      h == PaperSizeY) {
    // the paper itself is compared (not only the format the printable area
    // falls into), so a user size near the format is never taken for it
    if (paperWidth_ != w || paperHeight_ != h) {
      SetPaper(w, h);
      paperChanged_ = true;
    }
    GetExtentedPrnParams();
    if (params_.PageFIndex == index && params_.PageFOrient == orientation && paperWidth_ == w && paperHeight_ == h)
      return;
  }
  // a user size
  SetPaper(PaperSizeX, PaperSizeY);
  paperChanged_ = true;
  GetExtentedPrnParams();
  if (params_.PrinterHS < PaperSizeX || params_.PrinterVS < PaperSizeY) RaisePaperSize(PaperSizeX, PaperSizeY);
}

void TStavixPrinter::TrySetNewPageParams(int32_t PaperSizeX, int32_t PaperSizeY) {
  if (!Printing()) {
    SetPageParams(PaperSizeX, PaperSizeY);
    return;
  }
  // one document takes pages of any size: the page ends, the next one has
  // the new size
  dc_->EndPage();
  SetPageParams(PaperSizeX, PaperSizeY);
  StartPage();
}

bool TStavixPrinter::CheckPageParamsChange(int32_t& CurrentPaperSizeX, int32_t& CurrentPaperSizeY,
                                           int32_t NewPaperSizeX, int32_t NewPaperSizeY) {
  if (CurrentPaperSizeX == NewPaperSizeX && CurrentPaperSizeY == NewPaperSizeY) return false;
  CurrentPaperSizeX = NewPaperSizeX;
  CurrentPaperSizeY = NewPaperSizeY;
  TrySetNewPageParams(NewPaperSizeX, NewPaperSizeY);
  return true;
}

// ---------------------------------------------------------------- the job

void TStavixPrinter::BeginDoc() {
  jobID_ = 0;
  StartDocument();
}

void TStavixPrinter::BeginDCDoc() {
  jobID_ = 0;
  StartDocument();
}

void TStavixPrinter::StartDocument() {
  const TPrinterInfo& printer = Printer();
  Discard();
  aborted_ = false;
  String out;
  bool temporary = false;
  if (!fileName_.empty()) {
    const String folder = ExtractFilePath(fileName_);
    if (!folder.empty() && !DirectoryExists(folder)) throw EStavixError::CreateResFmt(2800, {printer.Name});
    out = fileName_;
  } else if (printer.Kind == TPrinterInfo::TKind::File) {
    throw EStavixError::CreateResFmt(61012, {printer.Name});
  } else {
    out = GetTempFileName();
    temporary = true;
  }
  outFile_ = out;
  tempOut_ = temporary;
  dc_ = std::make_unique<gfx::CairoVectorDC>(ToUtf8(outFile_), printer.Dpi);
  StartPage();
}

void TStavixPrinter::StartPage() {
  const int32_t dpi = printer_.Dpi;
  dc_->StartPage(std::max(1, ToPixels(paperWidth_, dpi)), std::max(1, ToPixels(paperHeight_, dpi)));
  // the device's origin is the corner of the printable area
  gfx::TMapping base;
  base.OffsetX = ToPixels(printer_.MarginLeft, dpi);
  base.OffsetY = ToPixels(printer_.MarginTop, dpi);
  dc_->SetBaseMapping(base);
}

void TStavixPrinter::NewPage() {
  if (!Printing()) throw std::logic_error("NewPage outside a print job");
  dc_->EndPage();
  StartPage();
}

int32_t TStavixPrinter::PageCount() const { return dc_ ? dc_->PageCount() : 0; }

void TStavixPrinter::EndDoc() {
  if (!Printing()) return;
  struct Cleanup {
    TStavixPrinter& p;
    ~Cleanup() { p.Discard(); }
  } cleanup{*this};
  dc_->Finish();
  if (tempOut_) jobID_ = printers_->Submit(printer_, outFile_, title_.empty() ? String(u"Stavix") : title_,
                                           std::max(1, DlgPageCopies));
}

void TStavixPrinter::AbortDoc() { Discard(); }

void TStavixPrinter::Discard() noexcept {
  dc_.reset();
  if (tempOut_) TryDeleteFile(outFile_);
  tempOut_ = false;
  outFile_.clear();
}

// ---------------------------------------------------------------- output

TOutputPrinterParams TStavixPrinter::PageParams() const {
  TOutputPrinterParams p;
  p.HorzRes = params_.PrinterHR;
  p.VertRes = params_.PrinterVR;
  p.HorzSize = params_.PrinterHS;
  p.VertSize = params_.PrinterVS;
  p.PaperWidth = params_.PrinterHF;
  p.PaperHeight = params_.PrinterVF;
  p.OffsetX = params_.PrinterVX;
  p.OffsetY = params_.PrinterVY;
  return p;
}

gfx::DeviceContext& TStavixPrinter::Canvas() {
  if (!Printing()) throw std::logic_error("Canvas outside a print job");
  return *dc_;
}

int32_t TStavixPrinter::DriverCopies() const {
  // CUPS makes the copies of a job it prints; a file holds each copy
  return selected_ && printer_.Kind == TPrinterInfo::TKind::Cups && fileName_.empty() ? DlgPageCopies : 1;
}

std::unique_ptr<TStavixPrinter> OpenPrintJob(const TPrintJobOptions& options, std::shared_ptr<IPrinterList> printers) {
  auto printer = std::make_unique<TStavixPrinter>(std::move(printers));
  if (!options.DeviceAlias.empty())
    printer->CheckDeviceName(options.DeviceAlias);
  else
    printer->SetDeviceName(options.DeviceName);
  printer->SetTitle(options.Title);
  printer->SetFileName(options.FileName);
  printer->DlgPageCopies = std::max(1, options.Copies);
  printer->DlgBegPageValue = options.BegPage;
  printer->DlgEndPageValue = options.EndPage;
  printer->SetPageParams(options.PageWidth, options.PageHeight);
  printer->BeginDoc();
  return printer;
}

}  // namespace stavix
