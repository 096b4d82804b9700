// Report runs of layout lists and layout reference lists: the layouts of a
// report, bound to the request's objects, printed into one PDF file.
#include <exception>
#include <memory>

#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/StavixIOUtils.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"
#include "layouts/TS_StavixPrinter.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PortalReportPrinter, TS_Stavix)

namespace {

// The alias under which the configuration names the device of report runs.
constexpr const char16_t* kReportDeviceAlias = u"PDF";
constexpr const char16_t* kReportTitle = u"Stavix-System";

}  // namespace

TPortalReportJobServices& PortalReportJobServices() {
  static TPortalReportJobServices services;
  return services;
}

namespace {

// A report run's job on the printer wrapper: a page size that differs from
// the current one changes the paper of the page started next. The printer
// itself ends the page and starts one of the new size when its paper
// changes, so a new page of another size is that change alone.
class TPrinterReportJob final : public IPortalReportJob {
 public:
  TPrinterReportJob(std::unique_ptr<TStavixPrinter> printer, int32_t x, int32_t y)
      : printer_(std::move(printer)), x_(x), y_(y), nextX_(x), nextY_(y) {}
  IOutputPrinter& Printer() override { return *printer_; }
  void SetPageSize(int32_t PageSizeX, int32_t PageSizeY) override {
    nextX_ = PageSizeX;
    nextY_ = PageSizeY;
  }
  void NewPage() override {
    if (!printer_->CheckPageParamsChange(x_, y_, nextX_, nextY_)) printer_->NewPage();
  }
  void EndDoc() override { printer_->EndDoc(); }
  void AbortDoc() override { printer_->AbortDoc(); }

 private:
  std::unique_ptr<TStavixPrinter> printer_;
  int32_t x_, y_;          // the paper of the current page
  int32_t nextX_, nextY_;  // the paper of the page started next
};

}  // namespace

void RegisterPortalReportPrinter() {
  PortalReportJobServices().OpenJob = [](const String& DeviceAlias, const String& OutputFileName, const String& Title,
                                         int32_t PageSizeX, int32_t PageSizeY) -> std::unique_ptr<IPortalReportJob> {
    TPrintJobOptions options;
    options.DeviceAlias = DeviceAlias;
    options.FileName = OutputFileName;
    options.Title = Title;
    options.PageWidth = PageSizeX;
    options.PageHeight = PageSizeY;
    options.Copies = 1;
    return std::make_unique<TPrinterReportJob>(OpenPrintJob(options), PageSizeX, PageSizeY);
  };
}

// ----------------------------------------------------------------------------- the report's print job

void TSClass_PortalReportPrinter::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt32>(3);
  InitProperty<TS_PropertyInt32>(4);
}

void TSClass_PortalReportPrinter::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FJob.reset();
  TempFileNames.clear();
}

void TSClass_PortalReportPrinter::FreeRuntimeFields() {
  // A job still open is dropped; no file is deleted here.
  if (FJob) {
    try {
      FJob->AbortDoc();
    } catch (const std::exception&) {
    }
  }
  FJob.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_PortalReportPrinter::BeginDoc(const String& DeviceAlias, const String& Title) {
  const auto& open = PortalReportJobServices().OpenJob;
  if (!open) throw EStavixError::CreateResFmt(2815, {DeviceAlias});
  FJob = open(DeviceAlias, TempFileNames.empty() ? String() : TempFileNames.front(), Title, ActPageSizeX(),
              ActPageSizeY());
  if (!FJob) throw EStavixError::CreateResFmt(2815, {DeviceAlias});
}

void TSClass_PortalReportPrinter::EndDoc() {
  if (!FJob) return;
  std::unique_ptr<IPortalReportJob> job = std::move(FJob);
  job->EndDoc();
}

void TSClass_PortalReportPrinter::NewPage() {
  if (FJob) FJob->NewPage();
}

void TSClass_PortalReportPrinter::AbortDoc() {
  if (!FJob) return;
  std::unique_ptr<IPortalReportJob> job = std::move(FJob);
  job->AbortDoc();
}

void TSClass_PortalReportPrinter::SetPagesSize(int32_t APageSizeX, int32_t APageSizeY) {
  SetPVInt32(3, APageSizeX);
  SetPVInt32(4, APageSizeY);
  if (FJob) FJob->SetPageSize(APageSizeX, APageSizeY);
}

void TSClass_PortalReportPrinter::DeleteTempFiles(bool KeepLast) {
  const size_t n = TempFileNames.size();
  for (size_t i = 0; i < n; ++i)
    if (!(KeepLast && i + 1 == n)) TryDeleteFile(TempFileNames[i]);
}

// ----------------------------------------------------------------------------- the report walk

bool TPortalReportPrintSteps::BindLayout(TSClass_Graphic& Layout, const TSO_PortalData& PortalData) {
  return TGraphicPortal(Layout).PORTAL_DataToLayout(PortalData);
}

bool TPortalReportPrintSteps::HasMFrames(const TSClass_Graphic& Layout) { return Layout.HasMFrames(); }

void TPortalReportPrintSteps::MFrameObjectIDs(TSClass_Graphic& Layout, std::vector<String>& ObjectIDs) {
  TGraphicPortal(Layout).PORTAL_GetMFrameObjectIDs(ObjectIDs);
}

void TPortalReportPrintSteps::PrintLayout(TSClass_Graphic& Layout) {
  IPortalReportJob* job = printer_.Job();
  if (!job) throw EStavixError::CreateResFmt(2815, {String(kReportDeviceAlias)});
  if (printer_.TotalPrintedLayouts() > 0) {
    const int32_t x = Layout.GetPageSizeX(), y = Layout.GetPageSizeY();
    if (x != printer_.ActPageSizeX() || y != printer_.ActPageSizeY()) printer_.SetPagesSize(x, y);
    printer_.NewPage();
  }
  TGraphicDocumentOutput doc(Layout);
  TSClass_GraphicOutput out(doc);
  printer_.SetActPrintPageNumber(out.PrintLayoutPrintPageNumber(job->Printer(), printer_.ActPrintPageNumber()));
  printer_.IncrementTotalPrintedLayouts();
}

void PortalPrintReportEntries(const std::vector<uint32_t>& EntryIDs, IPortalReportSource& Source,
                              IPortalReportSteps& Steps, const TSO_PortalData& PortalData) {
  const size_t n = EntryIDs.size();
  size_t p = 0;
  while (p < n) {
    TSClass_Graphic* layout = Source.ReportEntryLayout(EntryIDs[p]);
    if (!layout) {
      ++p;
      continue;
    }
    const bool multi = Steps.BindLayout(*layout, PortalData);
    Steps.PrintLayout(*layout);
    if (!multi || p + 1 >= n) {
      ++p;
      continue;
    }
    // The run of dependent layouts ends before the next layout that has
    // multi-object frames itself.
    size_t e = p + 1;
    for (size_t q = p + 1; q < n; ++q) {
      TSClass_Graphic* next = Source.ReportRepeatLayout(EntryIDs[q]);
      if (!next) continue;
      if (Steps.HasMFrames(*next)) {
        e = q - 1;
        break;
      }
      e = q;
    }
    if (e == p) {
      ++p;
      continue;
    }
    std::vector<String> objectIDs;
    Steps.MFrameObjectIDs(*layout, objectIDs);
    TSO_PortalData single;
    single.AssignPortalData(PortalData);
    for (const String& id : objectIDs) {
      single.ObjectIDs = {id};
      for (size_t q = p + 1; q <= e; ++q) {
        TSClass_Graphic* dependent = Source.ReportRepeatLayout(EntryIDs[q]);
        if (!dependent) continue;
        Steps.BindLayout(*dependent, single);
        Steps.PrintLayout(*dependent);
      }
    }
    p = e + 1;
  }
}

TPortalReportResult PortalProduceReport(
    const String& RequestParams, const std::function<TPoint(const String& ReportName)>& InitialPageSize,
    const std::function<void(const String& ReportName, TSClass_PortalReportPrinter& Printer,
                             const TSO_PortalData& PortalData)>& PrintReport,
    const std::function<void()>& BeforeStart) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  const String tempFile = GetTempFileName();
  auto printer = TS_Stavix::CreateRoot<TSClass_PortalReportPrinter>();
  printer->TempFileNames.push_back(tempFile);
  // The report's pages are numbered from 1 on, as a layout printed alone.
  printer->SetActPrintPageNumber(1);
  try {
    PrepareFileCreate(tempFile);
    if (BeforeStart) BeforeStart();
    const String reportName = ini.ReadString(u"Params", u"REPORTNAME", String());
    const TPoint size = InitialPageSize(reportName);
    printer->SetPagesSize(size.X, size.Y);
    printer->BeginDoc(kReportDeviceAlias, kReportTitle);
    TSO_PortalData data;
    data.InitFromParams(ini);
    PrintReport(reportName, *printer, data);
    // The job writes its PDF file itself and has finished it when EndDoc
    // returns: there is no spooler to wait for (no SpoolTimeOut wait).
    printer->EndDoc();
  } catch (...) {
    // The job is dropped and nothing of the run stays behind.
    try {
      printer->AbortDoc();
    } catch (const std::exception&) {
    }
    printer->DeleteTempFiles(false);
    throw;
  }
  const String resultType = ini.ReadString(u"Params", u"RESULTTYPE", String());
  if (SameText(resultType, u"FileName")) {
    printer->DeleteTempFiles(true);
    const String file = printer->LastTempFileName();
    // The file stays for the caller; the service's temporary files go at stop.
    AddTempFile(file);
    return file;
  }
  Bytes data;
  try {
    data = FileToVariantBytes(printer->LastTempFileName());
  } catch (...) {
    printer->DeleteTempFiles(false);
    throw;
  }
  printer->DeleteTempFiles(false);
  return data;
}

// ----------------------------------------------------------------------------- layout lists

namespace {

class TLayoutListReportSource final : public IPortalReportSource {
 public:
  explicit TLayoutListReportSource(const TSClass_LayoutList& list) : list_(list) {}
  TSClass_Graphic* ReportEntryLayout(uint32_t EntryID) override { return list_.GetLayoutByLListID(int32_t(EntryID), false); }
  TSClass_Graphic* ReportRepeatLayout(uint32_t EntryID) override { return ReportEntryLayout(EntryID); }

 private:
  const TSClass_LayoutList& list_;
};

// The entries of a report: a reference list's report names references by their ID.
class TReferenceListReportSource final : public IPortalReportSource {
 public:
  explicit TReferenceListReportSource(const TSClass_LayoutReferenceList& list) : list_(list) {}
  TSClass_Graphic* ReportEntryLayout(uint32_t EntryID) override {
    TSClass_LayoutReference* r = list_.LayoutReferences()->FindByID(EntryID);
    return r ? r->ReferencedLayout() : nullptr;
  }
  // The working copy of the reference, when the reference has a layout.
  TSClass_Graphic* ReportRepeatLayout(uint32_t EntryID) override {
    const int32_t index = list_.LayoutReferences()->IndexOfID(EntryID);
    if (index < 0 || !list_.GetIsValidLayout(index)) return nullptr;
    TSClass_LayoutCollection* copies = list_.RuntimeLayouts();
    return copies && index < copies->Count() ? copies->Layout(index) : nullptr;
  }

 private:
  const TSClass_LayoutReferenceList& list_;
};

std::vector<uint32_t> ReportEntries(const TSClass_LayoutReport& report) {
  std::vector<uint32_t> ids;
  for (int32_t i = 0; i < report.IDCount(); ++i) ids.push_back(report.IDAt(i));
  return ids;
}

// A report none of whose entries gave a layout to print fails with the
// reason instead of answering the empty first page of its job.
void CheckReportPrinted(const TSClass_PortalReportPrinter& Printer, const String& ListName) {
  if (Printer.TotalPrintedLayouts() == 0)
    throw EStavixError::CreateResFmt(1590, TStavixErrorCategorie::EC_LayoutEngine_Error, {ListName});
}

}  // namespace

void TSClass_LayoutList::PORTAL_PrintReport(const String& ReportName, TSClass_PortalReportPrinter& PortalReportPrinter,
                                            const TSO_PortalData& PortalData) {
  TSClass_LayoutReport* report = Reports() ? Reports()->GetReportByName(ReportName) : nullptr;
  if (!report) throw EStavixError::CreateResFmt(3304, TStavixErrorCategorie::EC_LayoutEngine_Error, {ReportName});
  TLayoutListReportSource source(*this);
  TPortalReportPrintSteps steps(PortalReportPrinter);
  PortalPrintReportEntries(ReportEntries(*report), source, steps, PortalData);
  CheckReportPrinted(PortalReportPrinter, GetUserClassName());
}

TPortalReportResult TSClass_LayoutList::PORTAL_ProduceReport(const String& RequestParams) {
  return PortalProduceReport(
      RequestParams, [this](const String& name) { return PORTAL_GetInitialPageSize(name); },
      [this](const String& name, TSClass_PortalReportPrinter& printer, const TSO_PortalData& data) {
        PORTAL_PrintReport(name, printer, data);
      });
}

// ----------------------------------------------------------------------------- reference lists

void TSClass_LayoutReferenceList::PORTAL_PrintReport(const String& ReportName,
                                                     TSClass_PortalReportPrinter& PortalReportPrinter,
                                                     const TSO_PortalData& PortalData) {
  TSClass_LayoutReport* report = LayoutReports() ? LayoutReports()->GetReportByName(ReportName) : nullptr;
  if (!report) throw EStavixError::CreateResFmt(3304, TStavixErrorCategorie::EC_LayoutEngine_Error, {ReportName});
  TReferenceListReportSource source(*this);
  TPortalReportPrintSteps steps(PortalReportPrinter);
  PortalPrintReportEntries(ReportEntries(*report), source, steps, PortalData);
  CheckReportPrinted(PortalReportPrinter, Displayname());
}

TPortalReportResult TSClass_LayoutReferenceList::PORTAL_ProduceReport(const String& ARequestParams) {
  return PortalProduceReport(
      ARequestParams,
      [this](const String& name) {
        if (!FRuntimeLayouts || FRuntimeLayouts->Count() == 0)
          throw EStavixError::CreateResFmt(1590, TStavixErrorCategorie::EC_LayoutEngine_Error, {Displayname()});
        if (!LayoutReports() || !LayoutReports()->GetReportByName(name))
          throw EStavixError::CreateResFmt(3304, TStavixErrorCategorie::EC_LayoutEngine_Error, {name});
        // The job begins with the size of the first layout the report prints:
        // the paper only changes from the second layout on, so beginning with
        // the first reference's size would print a report that starts with
        // another reference on paper of the wrong size.
        TSClass_Graphic* first = FRuntimeLayouts->Layout(0);
        const TSClass_LayoutReport* report = LayoutReports()->GetReportByName(name);
        for (int32_t i = 0; i < report->IDCount(); ++i)
          if (const TSClass_LayoutReference* r = LayoutReferences()->FindByID(report->IDAt(i));
              r && r->ReferencedLayout()) {
            first = r->ReferencedLayout();
            break;
          }
        return TPoint{first->GetPageSizeX(), first->GetPageSizeY()};
      },
      [this](const String& name, TSClass_PortalReportPrinter& printer, const TSO_PortalData& data) {
        PORTAL_PrintReport(name, printer, data);
      },
      [this] { PrepareRuntimeLayouts(); });
}

}  // namespace stavix
