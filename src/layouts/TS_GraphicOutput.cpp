/*
 * Renders the pages of a layout into metafiles, PDF, DXF, raster images, printer sheets and
 * ungenerate line files. The output class sees the layout through a small document interface,
 * makes one page active, builds a mapping from page units to device units and lets the document
 * draw itself into a recording, bitmap, export group or printer canvas. The active page is shared
 * state: it must be set before a page is measured or drawn, and the file, image and print outputs
 * put it back through a guard. The print page counter is shared too and advances as pages are put
 * out.
 */
#include "layouts/TS_GraphicOutput.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/Images.h"
#include "graphics/GfxRecording.h"
#include "graphics/GraphicRound.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_PolyPoints.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/PT_OBJ.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_StavixPrinter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_TextCommand.h"

namespace stavix {

namespace {

// Puts the active page back when the output leaves its scope.
class OutputPageGuard {
 public:
  // The page is read here, so the guard has to be declared before the first SetActivePage of an
  // output. Its destructor then restores the page on a normal return, a cancellation or an error
  // alike.
  explicit OutputPageGuard(IPageOutputDocument& doc) : doc_(doc), page_(doc.ActivePage()) {}
  ~OutputPageGuard() {
    try {
      doc_.SetActivePage(page_);
    } catch (...) {  // a destructor never throws; the page was valid before
    }
  }
  OutputPageGuard(const OutputPageGuard&) = delete;
  OutputPageGuard& operator=(const OutputPageGuard&) = delete;

 private:
  IPageOutputDocument& doc_;
  int32_t page_;
};

// Pixels of the reference device (an A4 sheet at the resolution) per
// HORZSIZE millimetres, as the device capabilities report them.
struct OutputReferenceDevice {
  int64_t HorzRes, HorzSize, VertRes, VertSize;
};
// At 600 dpi the width is 210 * 600 / 25.4 = 4960.6, rounded to 4961 pixels, and the height
// 7015.7, rounded to 7016.
OutputReferenceDevice OutputReferenceOf(int32_t dpi) {
  return {std::lround(210 * dpi / 25.4), 210, std::lround(297 * dpi / 25.4), 297};
}

// Reduces the colours of an opaque bitmap to those of the pixel format:
// 0 four bits, then black and white; 1 four bits; 2 eight and 3 sixteen bits.
void OutputConvertPixels(gfx::TBitmap& bmp, int32_t pixFormat) {
  switch (pixFormat) {
    case 0:
      SetBitmapPixelFormat(bmp, 4);
      SetBitmapPixelFormat(bmp, 1);
      break;
    case 1: SetBitmapPixelFormat(bmp, 4); break;
    case 2: SetBitmapPixelFormat(bmp, 8); break;
    case 3: SetBitmapPixelFormat(bmp, 16); break;
    default: break;
  }
}

// All elements, for a WMF with the screen as reference.
TCreateMetaFileOptions OutputDrawAllOptions(bool wmf) {
  return TCreateMetaFileOptions(wmf ? CrMO_DrawAll | CrMO_CreateWMF : int(CrMO_DrawAll));
}

// The divisor that keeps a page's metafile coordinates below 32000.
int32_t MetafileDivisor(int32_t PX, int32_t PY) {
  // The leading 1 keeps the divisor usable for an empty page. A page of 2100 by 2970 gives 1; one
  // 40000 wide gives 40000 / 32000 + 1 = 2, so its coordinates reach 20000. Exactly 32000 already
  // gives 2, which keeps the result strictly below the limit.
  return std::max({1, std::abs(PX) / 32000 + 1, std::abs(PY) / 32000 + 1});
}

// A page's metafile made for a WMF (one device unit is d tenths of a
// millimetre) written as a placeable WMF: the drawn part's bounds at 254
// units per inch (254 / d when the page was divided), read with the
// anisotropic mapping. An empty page is the page's box holding an invisible
// rectangle of that box (readers find a picture's extent from its records),
// so that its file is a valid blank picture of the page's size.
Bytes PageWindowsMetafile(const gfx::TRecording& rec, int32_t divisor) {
  // A divided page has coarser units, so the units per inch shrink with it and the picture keeps
  // its physical size: divisor 2 gives 127.
  const int32_t unitsPerInch = int32_t(std::lround(254.0 / divisor));
  if (!rec.HasBounds) {
    gfx::RecordingDC blank(rec.Frame, rec.Dpi);
    blank.SelectPen(gfx::CreatePen(gfx::PenStyle::Null, 0, gfx::clBlack));
    blank.SelectBrush(gfx::CreateBrush(gfx::TBrushDesc{gfx::BrushStyle::Hollow}));
    blank.Rectangle(rec.Frame);
    return gfx::WriteWindowsMetafile(blank.Recording(), rec.Frame, unitsPerInch);
  }
  const TRect box{rec.Bounds.Left, rec.Bounds.Top, rec.Bounds.Right - 1, rec.Bounds.Bottom - 1};
  return gfx::WriteWindowsMetafile(rec, box, unitsPerInch);
}

Bytes OutputReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EStavixError::CreateResFmt(1632, {FromUtf8(path)});
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::filesystem::path OutputCanonical(const String& name) {
  std::error_code ec;
  // Links and dot segments are resolved for the part of the path that exists and the rest is
  // normalised, so a file still to be written can be checked too. An error yields an empty path,
  // which the callers take as not below any folder.
  auto p = std::filesystem::weakly_canonical(std::filesystem::path(ToUtf8(name)), ec);
  if (ec) return {};
  return p;
}

}  // namespace

// ---------------------------------------------------------------- helpers

TPageImageKind PageImageKindOf(int32_t imageType) {
  // The pairs 11/12, 21/22 and 31/32 share a format each. Any number not listed, among them 1 and
  // 2, falls back to JPEG, so an unknown type still produces an image.
  switch (imageType) {
    case 11: case 12: return TPageImageKind::PNG;
    case 21: case 22: return TPageImageKind::EMF;
    case 31: case 32: return TPageImageKind::WMF;
    case 41: return TPageImageKind::PDF;
    default: return TPageImageKind::JPEG;
  }
}

bool PageImageDrawsNoData(int32_t imageType) { return imageType == 2 || imageType == 12; }

void GetMaxExtendSize(int32_t PX, int32_t PY, int32_t MaxExtend, int32_t& W, int32_t& DPM, int32_t& H) {
  W = H = DPM = 0;
  const int32_t m = std::max(PX, PY);
  if (PX <= 0 || PY <= 0 || MaxExtend <= 0) return;
  const double x = double(m) / MaxExtend;
  W = std::min(RoundHalfEven(PX / x), MaxExtend);
  H = std::min(RoundHalfEven(PY / x), MaxExtend);
  // The page width is in tenths of a millimetre, so dividing by 10000 gives metres.
  DPM = RoundHalfEven(W / (PX / 10000.0));
}

// Page 1 keeps the given name and later pages get their number before the extension: page 2 of
// plan.png becomes plan (2).png. The output loops rely on this to give each page a file of its
// own.
String PageFileName(const String& fileName, int32_t page) {
  if (page < 2) return fileName;
  const String ext = ExtractFileExt(fileName);
  return fileName.substr(0, fileName.size() - ext.size()) + u" (" + FromUtf8(std::to_string(page)) + u")" + ext;
}

// Turns a quality into a compression level, so a higher quality means less compression: 100 gives
// 0, 75 gives 2, and 0 gives 10, which is clamped to 9. A value outside 0 to 100 selects level 3.
int32_t PNGQualityLevel(int32_t quality) {
  if (quality < 0 || quality > 100) return 3;
  return std::clamp((100 - quality) / 10, 0, 9);
}

int32_t JPEGQualityOf(int32_t quality) { return quality >= 0 && quality <= 100 ? quality : kOutputJPEGQuality; }

namespace {
bool OutputFileBelow(const String& folderName, const std::filesystem::path& file) {
  const std::filesystem::path folder = OutputCanonical(folderName);
  // An empty folder path has no components to compare, so without this test the loop would accept
  // every file.
  if (folder.empty()) return false;
  // every component of the folder must begin the file's path, and the file
  // must lie below it
  auto f = file.begin();
  // Comparing whole components instead of text keeps a folder like /tmp/a from matching the file
  // /tmp/ab/x. The final test fails when the file's path is used up, so the folder itself does not
  // count as lying below itself.
  for (const auto& part : folder) {
    if (part.empty()) continue;  // the trailing delimiter
    if (f == file.end() || *f != part) return false;
    ++f;
  }
  return f != file.end();
}
}  // namespace

// The name is resolved first, so a path that climbs out of the folder by dot segments is judged by
// where it ends up. The temporary folder is tried first, then each non-empty command folder; one
// match is enough.
bool IsInServiceTempFolder(const String& fileName) {
  if (fileName.empty()) return false;
  const std::filesystem::path file = OutputCanonical(fileName);
  if (file.empty() || !file.has_filename()) return false;
  if (OutputFileBelow(GetTempPath(), file)) return true;
  // the web sites' temporary-file folders
  for (const String& folder : CommandTempFolders())
    if (!folder.empty() && OutputFileBelow(folder, file)) return true;
  return false;
}

// The throwing form of the test; GetImageData calls it before it draws, so a refused name costs no
// rendering and writes nothing.
void CheckServiceTempFile(const String& fileName) {
  if (!IsInServiceTempFolder(fileName)) throw EStavixError::CreateResFmt(3692, {fileName});
}

// ---------------------------------------------------------------- document

int32_t TGraphicDocumentOutput::PageCount() const {
  // Reports at least one page, even without a page object, so that loops from 1 to PageCount run
  // once and ClampPage has a valid upper limit.
  const TSClass_GraphicPage* page = doc_.GetGraphicPageClass();
  return page ? std::max(1, page->PageInformation.PageCount) : 1;
}

int32_t TGraphicDocumentOutput::ActivePage() const {
  const TSClass_GraphicPage* page = doc_.GetGraphicPageClass();
  return page ? std::max(1, page->ActiveGraphPage) : 1;
}

// Stores the number as given, without a range check; callers with a page number from outside pass
// it through ClampPage first.
void TGraphicDocumentOutput::SetActivePage(int32_t page) {
  if (TSClass_GraphicPage* p = doc_.GetGraphicPageClass()) p->ActiveGraphPage = page;
}

int32_t TGraphicDocumentOutput::PageWidth() const {
  const TSClass_GraphicPage* page = doc_.GetGraphicPageClass();
  // Without page parameters the size is 0. The raster outputs then get a zero pixel size and fail
  // in CreateBitmap instead of drawing an empty image.
  return page && page->PageParams() ? page->PageParams()->PageSizeX() : 0;
}

int32_t TGraphicDocumentOutput::PageHeight() const {
  const TSClass_GraphicPage* page = doc_.GetGraphicPageClass();
  return page && page->PageParams() ? page->PageParams()->PageSizeY() : 0;
}

uint8_t TGraphicDocumentOutput::ActLayer() const { return doc_.ActLayer(); }

bool TGraphicDocumentOutput::IsQuickViewLayout() const { return doc_.IsQuickViewLayout(); }

void TGraphicDocumentOutput::CalcAllDraw() { doc_.CalcAllDraw(); }

void TGraphicDocumentOutput::CalcChangedDraw() { doc_.CalcChangedDraw(); }

void TGraphicDocumentOutput::DrawAll(gfx::DeviceContext& dc, const TWO_System& world,
                                     const TSL_DrawOptions& options) {
  if (TSClass_GraphicObjects* objects = doc_.GraphicObjects())
    objects->DrawAll(&dc, nullptr, world, options, TSL_RenderSettings());
}

void TGraphicDocumentOutput::DrawAllToExport(gfx::DeviceContext& dc, IGrfExpGroup& root, const TWO_System& world,
                                             const TSL_DrawOptions& options) {
  if (TSClass_GraphicObjects* objects = doc_.GraphicObjects())
    objects->DrawAll(&dc, &root, world, options, TSL_RenderSettings());
}

const TSClass_GraphicLayers* TGraphicDocumentOutput::ExportLayers() const { return doc_.GraphicLayers(); }

String TGraphicDocumentOutput::DocumentName() const { return doc_.GetShortFileName(); }

// Returns a reference to the document's own counter, so the outputs advance it in place and
// PrintLayoutPrintPageNumber can preset and read it around a print.
int32_t& TGraphicDocumentOutput::ActPrnPage() { return doc_.Q4_ActPrnPage; }

TDIN4022PrintServices& DIN4022PrintServices() {
  // Created on first use and shared by the whole process. Until a Print function is set in it,
  // PrintDIN4022Sheet returns false and the layout prints its own pages.
  static TDIN4022PrintServices services;
  return services;
}

// Returns whether the sheet takes the place of the layout's pages, not whether something was
// printed. A placeholder without a matching frame or without an object in its frame also returns
// true, and PrintGraph then draws no pages for that copy.
bool TGraphicDocumentOutput::PrintDIN4022Sheet(IOutputPrinter& printer) {
  String form;
  if (!doc_.INFO_IsDIN4022PlaceHolder(form)) return false;
  const auto& print = DIN4022PrintServices().Print;
  if (!print) return false;
  const TSClass_GraphicObjects* objects = doc_.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    // The first element with this identifier decides: after it the function returns in every case,
    // so later frames are not looked at.
    if (!e || !e->Basic() || e->Basic()->Ident() != SLOT_SObjectFrame) continue;
    auto* group = dynamic_cast<IGraphicElementGroup*>(e);
    TSClass_StavixObject* location = group ? group->GetFirstFrameObject() : nullptr;
    if (!location) return true;
    // A form named by the placeholder takes precedence; the one of the object's type definitions
    // is asked for only when that name is empty.
    if (form.empty())
      if (const TSClass_ObjectTypeDefinitions* defs = location->ObjectTypeDefinitions())
        form = defs->GetDINFormularTabDesc();
    print(*location, form, printer);
    return true;
  }
  return true;
}

// ---------------------------------------------------------------- output

int32_t TSClass_GraphicOutput::ClampPage(int32_t page) const {
  return std::clamp(page, 1, std::max(1, doc_.PageCount()));
}

// Records the page that is active at the call, so the caller selects it first. A WMF is recorded
// in page units reduced by the divisor, any other metafile in pixels of the printer reference
// device; XResolution is ignored for a WMF.
std::shared_ptr<const gfx::TRecording> TSClass_GraphicOutput::GetMetaFile(TCreateMetaFileOptions options,
                                                                         int32_t XResolution) {
  const int32_t PX = doc_.PageWidth(), PY = doc_.PageHeight();
  // keep metafile coordinates below 32000
  const int32_t d = MetafileDivisor(PX, PY);
  const int32_t W = PX / d, H = PY / d;
  int32_t f = W, h = H, dpi = kScreenReferenceDpi;
  if (!(options & CrMO_CreateWMF)) {
    dpi = kPrinterReferenceDpi;
    const OutputReferenceDevice ref = OutputReferenceOf(dpi);
    // W is in tenths of a millimetre and HorzSize in millimetres, hence the factor 10. With 4961
    // pixels for 210 mm, a page 2100 wide gets f = 2100 * 4961 / 2100 = 4961. The product is
    // formed in 64 bits so that a wide page cannot overflow it.
    f = int32_t(int64_t(W) * ref.HorzRes / (ref.HorzSize * 10));
    h = int32_t(int64_t(H) * ref.VertRes / (ref.VertSize * 10));
    // XResolution sets the width in pixels and the height follows by the same factor: 4961 by 7016
    // with an XResolution of 1000 becomes 1000 by 1414. A zero width skips the step, since it
    // would be the divisor.
    if (XResolution > 0 && f != 0) {
      const double k = double(XResolution) / f;
      f = RoundHalfEven(f * k);
      h = RoundHalfEven(h * k);
    }
  }
  gfx::RecordingDC rec(TRect{0, 0, f, h}, dpi);
  // The world side uses the full page size even when the page was divided; the reduction takes
  // effect only through the device size f and h.
  const TWO_System world(0, PY, PX, 0, 0, h, f, 0, false, FitType::UnFit);
  TSL_DrawOptions opt;
  SL_TC::InitDrawOptions(doc_.ActLayer(), opt);
  opt.OutDest = SLDT_Printer;
  opt.DrawGroup = false;
  opt.ClipRect = TRect{0, 0, PX, PY};
  if (!(options & CrMo_WithOutNewCalsDraw)) doc_.CalcAllDraw();
  if (!(options & CrMO_DrawAll)) opt.DrawOnlySelected = true;
  doc_.DrawAll(rec, world, opt);
  return rec.TakeRecording();
}

// Writes one file per page. Each page is finished before the next is drawn, so a cancellation in
// between leaves the files of the earlier pages in place.
void TSClass_GraphicOutput::WriteToEMF_WMF(const String& fileName, bool asWMF) {
  OutputPageGuard guard(doc_);
  const TCreateMetaFileOptions options = OutputDrawAllOptions(asWMF);
  for (int32_t p = 1; p <= doc_.PageCount(); ++p) {
    TRequestScope::ThrowIfCancelled();
    doc_.SetActivePage(p);
    const auto rec = GetMetaFile(options, 0);
    const std::string path = ToUtf8(PageFileName(fileName, p));
    if (asWMF) WriteFileAtomic(path, PageWindowsMetafile(*rec, MetafileDivisor(doc_.PageWidth(), doc_.PageHeight())));
    else gfx::SaveMetafile(*rec, gfx::MetafileKind::EMF, path);
    ++doc_.ActPrnPage();
  }
}

void TSClass_GraphicOutput::WriteToPDF(const String& fileName) {
  OutputPageGuard guard(doc_);
  const std::string path = ToUtf8(fileName);
  std::error_code ec;
  std::filesystem::remove(path, ec);
  // one device unit is 0.1 mm, so the pages get their sizes exactly
  gfx::CairoVectorDC pdf(path, 254);
  for (int32_t p = 1; p <= doc_.PageCount(); ++p) {
    TRequestScope::ThrowIfCancelled();
    doc_.SetActivePage(p);
    // The page size is cut to whole millimetres: a width of 2105 becomes 210 mm, or 2100 device
    // units. The recording is played into exactly this box, so it fills the page whatever its own
    // pixel size is.
    const int32_t wmm = doc_.PageWidth() / 10, hmm = doc_.PageHeight() / 10;
    const auto rec = GetMetaFile(CrMO_DrawAll | CrMO_UsePageExtend, 0);
    pdf.StartPage(wmm * 10, hmm * 10);
    rec->PlayInto(pdf, TRect{0, 0, wmm * 10, hmm * 10});
    pdf.EndPage();
    ++doc_.ActPrnPage();
  }
  // The pages all go into one document, which is completed only after the last of them.
  pdf.Finish();
}

TDXFWriterFactory& DXFWriterFactory() {
  static TDXFWriterFactory factory;
  return factory;
}

namespace {

// An export group that passes everything on to its target and counts the
// elements added to it and to the groups nested in it (a group alone
// exports nothing).
class TCountingExpGroup final : public IGrfExpGroup {
 public:
  // Keeps references to the target and the counter, so both must outlive the group. Nested groups
  // get the same counter, which makes the total cover the whole tree.
  TCountingExpGroup(IGrfExpGroup& target, size_t& count) : target_(target), count_(count) {}
  void SetBaseInfo(double x1, double y1, double x2, double y2, uint8_t layer, const String& name) override {
    target_.SetBaseInfo(x1, y1, x2, y2, layer, name);
  }
  IGrfExpGroup* AddGroup() override {
    IGrfExpGroup* group = target_.AddGroup();
    if (!group) return nullptr;
    // The wrapper is owned by this group and handed out as a plain pointer. Holding it by
    // unique_ptr keeps that pointer valid when the vector grows.
    nested_.push_back(std::make_unique<TCountingExpGroup>(*group, count_));
    return nested_.back().get();
  }
  void AddLine(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override {
    ++count_;
    target_.AddLine(line, layer, x1, y1, x2, y2);
  }
  void AddRectangle(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override {
    ++count_;
    target_.AddRectangle(line, layer, x1, y1, x2, y2);
  }
  void AddRectangleHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                         double y2) override {
    ++count_;
    target_.AddRectangleHatch(sign, layer, x1, y1, x2, y2);
  }
  void AddDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                  int32_t orient) override {
    ++count_;
    target_.AddDreieck(line, layer, x1, y1, x2, y2, orient);
  }
  void AddDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2, double y2,
                       int32_t orient) override {
    ++count_;
    target_.AddDreieckHatch(sign, layer, x1, y1, x2, y2, orient);
  }
  void AddHalfDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override {
    ++count_;
    target_.AddHalfDreieck(line, layer, x1, y1, x2, y2);
  }
  void AddHalfDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                           double y2) override {
    ++count_;
    target_.AddHalfDreieckHatch(sign, layer, x1, y1, x2, y2);
  }
  void AddPolyline(const TSClass_Line& line, uint8_t layer, std::span<const TDoublePoint> points,
                   bool closed) override {
    ++count_;
    target_.AddPolyline(line, layer, points, closed);
  }
  void AddPolylineHatch(const TSClass_GraphicSign& sign, uint8_t layer, std::span<const TDoublePoint> points) override {
    ++count_;
    target_.AddPolylineHatch(sign, layer, points);
  }
  void AddEllipse(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override {
    ++count_;
    target_.AddEllipse(line, layer, x1, y1, x2, y2);
  }
  void AddCircle(const TSClass_Line& line, uint8_t layer, double x, double y, double r) override {
    ++count_;
    target_.AddCircle(line, layer, x, y, r);
  }
  void AddArc(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2, double x3,
              double y3, double x4, double y4) override {
    ++count_;
    target_.AddArc(line, layer, x1, y1, x2, y2, x3, y3, x4, y4);
  }
  void AddText(const TSClass_Font& font, uint8_t layer, const String& text, double x, double y) override {
    ++count_;
    target_.AddText(font, layer, text, x, y);
  }
  uint8_t BaseInfoLayer() const override { return target_.BaseInfoLayer(); }

 private:
  IGrfExpGroup& target_;
  size_t& count_;
  std::vector<std::unique_ptr<TCountingExpGroup>> nested_;
};

}  // namespace

// Works in two passes: every page is first drawn into a writer held in memory, then the writers
// are saved. The counting group around each writer's root tells whether a page produced anything,
// and a page with a count of 0 stops the export in the first pass.
void TSClass_GraphicOutput::WriteToDXF(const String& fileName) {
  const TDXFWriterFactory& factory = DXFWriterFactory();
  // "The DXF export of layouts is not available."
  if (!factory) throw EStavixError::CreateResFmt(61050, {fileName});
  OutputPageGuard guard(doc_);
  doc_.CalcAllDraw();
  // Every page is drawn before the first file is written: a page that
  // cannot be exported leaves no files behind.
  std::vector<std::unique_ptr<IDXFPageWriter>> writers;
  for (int32_t p = 1; p <= doc_.PageCount(); ++p) {
    TRequestScope::ThrowIfCancelled();
    doc_.SetActivePage(p);
    const TWO_System world = TWO_System::CreatePage(doc_.PageWidth(), doc_.PageHeight());
    std::unique_ptr<IDXFPageWriter> writer = factory(doc_.ExportLayers(), world);
    TSL_DrawOptions opt;
    SL_TC::InitDrawOptions(doc_.ActLayer(), opt);
    opt.OutDest = SLDT_DXF;
    opt.DrawGroup = false;
    opt.ClipRect = TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()};
    // The export goes through the group; the device is only there because drawing needs one to
    // measure with.
    gfx::MeasureDC dc;
    size_t exported = 0;
    TCountingExpGroup root(writer->RootGroup(), exported);
    doc_.DrawAllToExport(dc, root, world, opt);
    // A page without an exported entity would be an empty drawing: elements
    // that draw only on devices (map pictures, images) add nothing to an
    // export group, and a DIN 4022 placeholder prints its sheet instead of
    // drawing its pages.
    // "The layout %s exports nothing to DXF on page %d; no drawing was written."
    if (exported == 0) throw EStavixError::CreateResFmt(61052, {doc_.DocumentName(), p});
    writers.push_back(std::move(writer));
  }
  // The first pass adds one writer per page or throws, so index i always belongs to page i + 1. A
  // cancellation in this pass can leave the files already saved.
  for (size_t i = 0; i < writers.size(); ++i) {
    TRequestScope::ThrowIfCancelled();
    writers[i]->ExportToDXF(PageFileName(fileName, int32_t(i + 1)));
    ++doc_.ActPrnPage();
  }
}

Bytes TSClass_GraphicOutput::WriteToPDFStream() {
  const String tmp = GetTempFileName();
  // Removes the temporary file on every way out. On success the bytes are read for the return
  // value before this destructor runs; the error code overload keeps a failed removal from
  // throwing.
  struct RemoveTmp {
    std::string path;
    ~RemoveTmp() {
      std::error_code ec;
      std::filesystem::remove(path, ec);
    }
  } remove{ToUtf8(tmp)};
  WriteToPDF(tmp);
  return OutputReadFile(remove.path);
}

// Draws VisRect of one page into a new bitmap of W by H pixels. The page stays active afterwards,
// so callers that must keep the active page hold a guard around the call. The page number is
// clamped to the existing pages, while a pixel size of zero or less is an error.
std::unique_ptr<gfx::CairoRasterDC> TSClass_GraphicOutput::CreateBitmap(const TRect& VisRect, int32_t W, int32_t H,
                                                                        int32_t PixFormat, int32_t PageNumber,
                                                                        bool DrawNoData, TSL_DestType Destination) {
  if (W <= 0 || H <= 0) throw EStavixError::CreateResFmt(60962, {W, H});
  auto bmp = std::make_unique<gfx::CairoRasterDC>(W, H, kScreenReferenceDpi);
  doc_.CalcChangedDraw();
  doc_.SetActivePage(ClampPage(PageNumber));
  // Maps the top of VisRect to pixel row 0 and its bottom to row H.
  const TWO_System world(VisRect.Left, VisRect.Bottom, VisRect.Right, VisRect.Top, 0, H, W, 0, true,
                         FitType::Center);
  TSL_DrawOptions opt;
  SL_TC::InitDrawOptions(doc_.ActLayer(), opt);
  opt.OutDest = Destination;
  opt.NoDataOther = DrawNoData;
  opt.DrawGroup = false;
  opt.ClipRect = VisRect;
  doc_.DrawAll(*bmp, world, opt);
  // The reduced pixels are drawn back over the bitmap, so the caller gets the same kind of device
  // whatever the format; only the colours change. A format outside 0 to 3 skips the reduction.
  if (PixFormat >= 0 && PixFormat <= 3) {
    gfx::TBitmap pixels = bmp->ToBitmap();
    OutputConvertPixels(pixels, PixFormat);
    bmp->DrawBitmap(TRect{0, 0, W, H}, pixels, TRect{0, 0, W, H});
  }
  return bmp;
}

std::unique_ptr<gfx::CairoRasterDC> TSClass_GraphicOutput::CreateBitmap(int32_t MaxResolution) {
  doc_.SetActivePage(1);
  int32_t W = 0, H = 0, DPM = 0;
  GetMaxExtendSize(doc_.PageWidth(), doc_.PageHeight(), MaxResolution, W, DPM, H);
  return CreateBitmap(TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()}, W, H, kOutputFilePixFormat, 1, false,
                      SLDT_Printer);
}

Bytes TSClass_GraphicOutput::GetJPGStream(int32_t PageNumber, int32_t MaxResolution, int32_t Compression,
                                          TSL_DestType Destination, int32_t& W, int32_t& H) {
  // The page is selected before its size is read, so that W and H are worked out with the
  // requested page active. Both are handed back to the caller as the pixel size of the image.
  doc_.SetActivePage(ClampPage(PageNumber));
  int32_t DPM = 0;
  GetMaxExtendSize(doc_.PageWidth(), doc_.PageHeight(), MaxResolution, W, DPM, H);
  auto bmp = CreateBitmap(TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()}, W, H, kOutputFilePixFormat, PageNumber,
                          false, Destination);
  // The value is forced into 1 to 100 here, so 150 is encoded as 100, whereas GetImageData
  // replaces such a value by the default quality.
  return bmp->EncodeJPEG(std::clamp(Compression, 1, 100));
}

Bytes TSClass_GraphicOutput::GetPNGStream(int32_t PageNumber, int32_t MaxResolution, int32_t Compression,
                                          TSL_DestType Destination, int32_t& W, int32_t& H) {
  // Any standard exception on the way is reported as error 4201, with its own cause dropped. The
  // cancellation check comes first in the handler, because otherwise a stopped request would look
  // like a failed image.
  try {
    doc_.SetActivePage(ClampPage(PageNumber));
    int32_t DPM = 0;
    GetMaxExtendSize(doc_.PageWidth(), doc_.PageHeight(), MaxResolution, W, DPM, H);
    auto bmp = CreateBitmap(TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()}, W, H, kOutputFilePixFormat,
                            PageNumber, false, Destination);
    return bmp->EncodePNG(PNGQualityLevel(Compression), uint32_t(DPM));
  } catch (const std::exception&) {
    // a request stopped at its time-out says so
    TRequestScope::ThrowIfCancelled();
    throw EStavixError::CreateRes(4201);
  }
}

// JPEG and PNG pages come from the stream functions, which size and draw the page themselves; for
// BMP the same steps are done here. Each page is written as soon as it is encoded, and the guard
// puts back the page that the drawing changes.
void TSClass_GraphicOutput::WriteRasterPages(const String& fileName, RasterFile kind) {
  OutputPageGuard guard(doc_);
  for (int32_t p = 1; p <= doc_.PageCount(); ++p) {
    TRequestScope::ThrowIfCancelled();
    int32_t W = 0, H = 0;
    Bytes data;
    if (kind == RasterFile::JPEG) {
      data = GetJPGStream(p, kOutputMaxBitmapExtent, kOutputJPEGQuality, SLDT_Printer, W, H);
    } else if (kind == RasterFile::PNG) {
      data = GetPNGStream(p, kOutputMaxBitmapExtent, kOutputPNGQuality, SLDT_Printer, W, H);
    } else {
      doc_.SetActivePage(p);
      int32_t DPM = 0;
      GetMaxExtendSize(doc_.PageWidth(), doc_.PageHeight(), kOutputMaxBitmapExtent, W, DPM, H);
      data = CreateBitmap(TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()}, W, H, kOutputFilePixFormat, p, false,
                          SLDT_Printer)
                 ->EncodeBMP();
    }
    WriteFileAtomic(ToUtf8(PageFileName(fileName, p)), data);
    ++doc_.ActPrnPage();
  }
}

void TSClass_GraphicOutput::WriteToBMP(const String& fileName) { WriteRasterPages(fileName, RasterFile::BMP); }
void TSClass_GraphicOutput::WriteToJPG(const String& fileName) { WriteRasterPages(fileName, RasterFile::JPEG); }
void TSClass_GraphicOutput::WriteToPNG(const String& fileName) { WriteRasterPages(fileName, RasterFile::PNG); }

Bytes TSClass_GraphicOutput::GetImageData(const String& OutFileName, int32_t ImageType, int32_t MaxResolution,
                                          int32_t Compression, int32_t PageNumber) {
  // checked before anything is drawn
  if (!OutFileName.empty()) CheckServiceTempFile(OutFileName);
  Bytes data;
  const TPageImageKind kind = PageImageKindOf(ImageType);
  {
    // The guard lives in a block of its own, so the active page is already restored when the file
    // is written.
    OutputPageGuard guard(doc_);
    switch (kind) {
      case TPageImageKind::EMF:
      case TPageImageKind::WMF: {
        // the metafile formats show the requested page too
        doc_.SetActivePage(ClampPage(PageNumber));
        const bool wmf = kind == TPageImageKind::WMF;
        // For an EMF MaxResolution is the width in pixels, while for the raster formats below it
        // limits the longer side.
        const auto rec = GetMetaFile(OutputDrawAllOptions(wmf), MaxResolution);
        data = wmf ? PageWindowsMetafile(*rec, MetafileDivisor(doc_.PageWidth(), doc_.PageHeight()))
                   : gfx::WriteMetafile(*rec, gfx::MetafileKind::EMF);
        break;
      }
      // A PDF holds all pages of the layout; the page number, resolution and compression are not
      // used for it.
      case TPageImageKind::PDF: data = WriteToPDFStream(); break;
      case TPageImageKind::PNG:
      case TPageImageKind::JPEG: {
        doc_.SetActivePage(ClampPage(PageNumber));
        int32_t W = 0, H = 0, DPM = 0;
        GetMaxExtendSize(doc_.PageWidth(), doc_.PageHeight(), MaxResolution, W, DPM, H);
        auto bmp = CreateBitmap(TRect{0, 0, doc_.PageWidth(), doc_.PageHeight()}, W, H, kOutputFilePixFormat,
                                PageNumber, PageImageDrawsNoData(ImageType), SLDT_Printer);
        // A quality of 0 passes JPEGQualityOf unchanged and is raised to 1 here; values outside 0
        // to 100 have already been replaced by the default.
        data = kind == TPageImageKind::PNG ? bmp->EncodePNG(PNGQualityLevel(Compression), uint32_t(DPM))
                                           : bmp->EncodeJPEG(std::max(1, JPEGQualityOf(Compression)));
        break;
      }
    }
  }
  // The bytes are returned in either case; a file name only adds a copy on disk.
  if (!OutFileName.empty()) WriteFileAtomic(ToUtf8(OutFileName), data);
  return data;
}

// ---------------------------------------------------------------- printing

void PrintPageRange(int32_t DlgBegPage, int32_t DlgEndPage, int32_t PageCount, int32_t& First, int32_t& Last) {
  // With 5 pages, a range of 0 to 0 means all pages, 1 to 5. A reversed range of 3 to 2 prints
  // page 3 alone, and 7 to 9 is pulled back to page 5. The last page is raised to the first before
  // it is limited to the page count.
  First = DlgBegPage <= 0 ? 1 : std::min(DlgBegPage, PageCount);
  Last = DlgEndPage == 0 ? PageCount : DlgEndPage;
  if (Last < First) Last = First;
  if (Last > PageCount) Last = PageCount;
}

// Splits a page into the sheets needed to print it. Each tile pairs a part of the page in tenths
// of a millimetre with its rectangle in printer pixels. The two directions are treated separately,
// so a page can be split across and still be centred down the sheet. Printer sizes of zero or less
// raise an error, as they serve as divisors.
std::vector<TPrintTile> PrintPageTiles(const TOutputPrinterParams& P, int32_t PX, int32_t PY) {
  if (P.HorzRes <= 0 || P.VertRes <= 0 || P.HorzSize <= 0 || P.VertSize <= 0 || P.PaperWidth <= 0 ||
      P.PaperHeight <= 0)
    throw EStavixError::CreateRes(61010);
  // pixels per 0.1 mm
  const double a = double(P.HorzRes) / P.HorzSize, c = double(P.VertRes) / P.VertSize;
  // a page smaller than the paper is centred on it
  const int32_t b = PX < P.PaperWidth ? RoundHalfEven(a * (P.OffsetX - (P.PaperWidth - PX) / 2))
                                      : RoundHalfEven(a * P.OffsetX);
  // The printer's origin lies OffsetY inside the paper, so the offset is taken off the centring
  // margin. With c = 2, an offset of 30 and a page 100 shorter than the paper, d is 2 * (30 - 50)
  // = -40, and the page starts at pixel row 40.
  const int32_t d = PY < P.PaperHeight ? RoundHalfEven(c * (P.OffsetY - (P.PaperHeight - PY) / 2))
                                       : RoundHalfEven(c * P.OffsetY);
  // A page exactly as wide as the paper still counts as one tile. Beyond that the count is the
  // whole paper widths plus one, plus an allowance for the strips lost to overlap; all divisions
  // are integer ones.
  const int32_t g = PX > P.PaperWidth
                        ? (PX / P.PaperWidth) * kPrintTileOverlap / P.HorzSize + PX / P.PaperWidth + 1
                        : 1;
  const int32_t h = PY > P.PaperHeight
                        ? (PY / P.PaperHeight) * kPrintTileOverlap / P.VertSize + PY / P.PaperHeight + 1
                        : 1;
  std::vector<TPrintTile> tiles;
  tiles.reserve(size_t(g) * size_t(h));
  // Columns are the outer loop, so the sheets come out from top to bottom within a column and then
  // column by column from the left.
  for (int32_t l = 0; l < g; ++l) {
    for (int32_t o = 0; o < h; ++o) {
      TPrintTile t;
      if (g > 1) {
        // Each tile starts one overlap before the end of the previous one. With a printable width
        // of 2000 and an overlap of 50, say, the tiles cover 0 to 2000, 1950 to 3950 and 3900 to
        // 5900.
        t.WX1 = P.HorzSize * l - kPrintTileOverlap * l;
        t.WX2 = (l + 1) * P.HorzSize - kPrintTileOverlap * l;
        t.DX1 = 0;
        t.DX2 = P.HorzRes;
      } else {
        // An unsplit direction shows the whole page at its natural size, shifted by -b pixels; b
        // is negative when the centring margin exceeds the printer's offset.
        t.WX1 = 0;
        t.WX2 = PX;
        t.DX1 = -b;
        t.DX2 = RoundHalfEven(a * PX) - b;
      }
      if (h > 1) {
        t.WY1 = P.VertSize * o - kPrintTileOverlap * o;
        t.WY2 = (o + 1) * P.VertSize - kPrintTileOverlap * o;
        t.DY1 = 0;
        t.DY2 = P.VertRes;
      } else {
        t.WY1 = 0;
        t.WY2 = PY;
        t.DY1 = -d;
        t.DY2 = RoundHalfEven(c * PY) - d;
      }
      // A split in one direction is enough to clip, since drawing beyond the tile would repeat
      // parts that belong to a neighbouring sheet.
      t.Clip = g > 1 || h > 1;
      tiles.push_back(t);
    }
  }
  return tiles;
}

// Prints one layout page as one sheet per tile. An abort is noticed before each tile, not while
// one is being drawn.
void TSClass_GraphicOutput::PrintPage(IOutputPrinter& printer, const TSL_DrawOptions& options, bool lastPage) {
  const std::vector<TPrintTile> tiles = PrintPageTiles(printer.PageParams(), doc_.PageWidth(), doc_.PageHeight());
  gfx::DeviceContext& dc = printer.Canvas();
  for (size_t i = 0; i < tiles.size() && !printer.Aborted(); ++i) {
    const TPrintTile& t = tiles[i];
    const TWO_System world(t.WX1, t.WY2, t.WX2, t.WY1, t.DX1, t.DY2, t.DX2, t.DY1, false, FitType::UnFit);
    // the elements of the tile's part of the page are drawn
    TSL_DrawOptions tileOptions = options;
    // Two limits apply to a tile: ClipRect is in page units and is passed to the drawing, while
    // the clip set on the canvas below is in printer pixels.
    tileOptions.ClipRect = TRect{t.WX1, t.WY1, t.WX2, t.WY2};
    {
      // The clip of one tile must not reach the next, so the canvas state is put back at the end
      // of this block, before NewPage.
      gfx::StateGuard state(dc);
      if (t.Clip) dc.IntersectClipRect(TRect{t.DX1, t.DY1, t.DX2, t.DY2});
      doc_.DrawAll(dc, world, tileOptions);
    }
    // NewPage separates sheets, so it is left out after the very last tile of the job; otherwise
    // an empty sheet would follow.
    if (!(lastPage && i + 1 == tiles.size())) printer.NewPage();
  }
}

void TSClass_GraphicOutput::PrintGraph(IOutputPrinter& printer) {
  TSL_DrawOptions opt;
  SL_TC::InitDrawOptions(doc_.ActLayer(), opt);
  opt.OutDest = SLDT_Printer;
  opt.DrawGroup = false;
  opt.DrawEmptyFrames = !doc_.IsQuickViewLayout();
  // the device makes the copies itself when it was asked for them
  const int32_t copies = std::max(1, printer.Copies());
  // With 3 copies asked for and a driver that reports 3, the pages are sent once; with a driver
  // that reports 1, the loop below sends them three times.
  const int32_t printedCopies = printer.DriverCopies() == printer.Copies() ? 1 : copies;
  // The progress display is left alone: it is process-wide and the service
  // shows no progress.
  OutputPageGuard guard(doc_);
  // calculated for drawing first, as for every other output
  doc_.CalcAllDraw();
  for (int32_t copy = 1; copy <= printedCopies && !printer.Aborted(); ++copy) {
    int32_t first = 1, last = 1;
    PrintPageRange(printer.DlgBegPage(), printer.DlgEndPage(), doc_.PageCount(), first, last);
    // A DIN 4022 sheet replaces all pages of this copy, so the page loop is skipped and the print
    // page counter does not move.
    if (doc_.PrintDIN4022Sheet(printer)) continue;
    for (int32_t p = first; p <= last && !printer.Aborted(); ++p) {
      TRequestScope::ThrowIfCancelled();
      doc_.SetActivePage(p);
      PrintPage(printer, opt, p == last && copy == printedCopies);
      // Only the first copy counts, so the page numbering does not depend on how many copies are
      // printed.
      if (copy == 1) ++doc_.ActPrnPage();
    }
  }
}

void TSClass_GraphicOutput::PrintGraphFile(const String& DeviceName, const String& FileName, int32_t PageCopies,
                                           int32_t BegPage, int32_t EndPage) {
  TPrintJobOptions options;
  options.DeviceName = DeviceName;
  options.FileName = FileName;
  options.Title = u"Stavix-System";
  options.PageWidth = doc_.PageWidth();
  options.PageHeight = doc_.PageHeight();
  options.Copies = PageCopies;
  options.BegPage = BegPage;
  options.EndPage = EndPage;
  // a failure below leaves the job to the wrapper, which drops it
  std::unique_ptr<TStavixPrinter> printer = OpenPrintJob(options);
  // A job of its own starts counting at 1, whatever an earlier output left in the counter.
  doc_.ActPrnPage() = 1;
  PrintGraph(*printer);
  if (printer->Aborted())
    printer->AbortDoc();
  else
    printer->EndDoc();
}

void TSClass_GraphicOutput::PrintGraphPrintPage(IOutputPrinter& printer, int32_t& PrintPage) {
  PrintPage = PrintLayoutPrintPageNumber(printer, PrintPage);
}

// Prints the layout as part of a longer numbered sequence: the counter starts at the given number
// and the next free one is returned. Starting at 4, a layout of three pages returns 7. The result
// is copied before the reset to 1, which also happens when printing throws.
int32_t TSClass_GraphicOutput::PrintLayoutPrintPageNumber(IOutputPrinter& printer, int32_t APrintPageNumber) {
  doc_.ActPrnPage() = APrintPageNumber;
  struct ResetNumber {
    IPageOutputDocument& doc;
    ~ResetNumber() { doc.ActPrnPage() = 1; }
  } reset{doc_};
  PrintGraph(printer);
  return doc_.ActPrnPage();
}

namespace {

// A coordinate of an ungenerate file: fixed notation, five decimals, a point.
String UngenerateNumber(double v) {
  // The longest finite double in this notation has 309 digits before the point, so with a sign,
  // the point and five decimals it fits the buffer. The conversion ignores the locale, which keeps
  // the decimal separator a point.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  if (res.ec != std::errc()) return u"0";
  return FromUtf8(std::string_view(buf, size_t(res.ptr - buf)));
}

// The file name with another extension (".LIC"): the text after the last
// point of the file's own name is replaced, or the extension appended.
String WithExtension(const String& fileName, StringView extension) {
  const size_t slash = fileName.find_last_of(u"/\\");
  const size_t point = fileName.rfind(u'.');
  // A point inside a folder name is no extension: a.b/plan becomes a.b/plan.LIC, while
  // a.b/plan.ung also becomes a.b/plan.LIC.
  const bool hasExtension = point != String::npos && (slash == String::npos || point > slash);
  return (hasExtension ? fileName.substr(0, point) : fileName) + String(extension);
}

void SaveLines(const String& fileName, const std::vector<String>& lines) {
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  Ext_Str::SaveTextFile(fileName, text);
}

// The 3D objects of one kind: each its number among all objects (from 1) and
// its points; "END" closes the file.
std::vector<String> ObjectLines(const TSection3DObjects& objects, bool polylines) {
  std::vector<String> lines;
  for (size_t i = 0; i < objects.Objects.size(); ++i) {
    const TSection3DObject& o = objects.Objects[i];
    if (o.Polyline != polylines) continue;
    // The number counts all objects, not only those of this kind. For a line, a polyline and a
    // line, the line file gets 1 and 3 and the polyline file 2, and the attribute files use the
    // same numbers, which ties the records together.
    lines.push_back(IntToStr(int32_t(i + 1)));
    lines.insert(lines.end(), o.PointLines.begin(), o.PointLines.end());
  }
  lines.push_back(u"END");
  return lines;
}

// The attributes of the 3D objects of one kind: each its number and, when
// it has attributes, the values of the structure's fields from the third on,
// then "END"; "END" closes the file.
std::vector<String> AttributeLines(const TSection3DObjects& objects, bool polylines,
                                   const TSClass_TableStructure* structure) {
  std::vector<String> lines;
  // Without a structure there are no fields, so each object still gets its number and END but no
  // values between them.
  const int fields = structure ? structure->FieldDefs()->Count() : 0;
  for (size_t i = 0; i < objects.Objects.size(); ++i) {
    const TSection3DObject& o = objects.Objects[i];
    if (o.Polyline != polylines) continue;
    lines.push_back(IntToStr(int32_t(i + 1)));
    if (o.Attributes)
      for (int f = 2; f < fields; ++f) lines.push_back(o.Attributes->GetValue(f));
    lines.push_back(u"END");
  }
  lines.push_back(u"END");
  return lines;
}

// The ungenerate export over the master section in three dimensions: the
// counts of the lines and polylines (with attributes); unless only they are
// asked for, the objects' coordinate and attribute files, the line of
// section and the protocol of what was written.
String Ungenerate3D(TSClass_Graphic& doc, const std::vector<TSClass_GraphicElementar*>& output,
                    std::vector<String>* Protokoll, bool AttributeInfoOnly, const String& FileName) {
  IGraphicSectionModels* models = GraphicSectionModels();
  TSection3DObjects objects;
  // Needs both a registered section model service and a successful collection of the objects; if
  // either is missing, the error comes before any file is written.
  if (!models || !models->MasterSection3DObjects(doc, output, objects))
    throw EStavixError::CreateResFmt(61051, {FileName});
  const String counts =
      GetMessageFmt(2775, {objects.AttrLines, objects.Lines, objects.AttrPolylines, objects.Polylines});
  if (AttributeInfoOnly) return counts;
  TPTO_Protokoll protocol;
  protocol.Add(counts);
  protocol.AddUnderline(u'_');
  protocol.AddEmptyLine();
  // A failure while writing is not passed on: its message goes into the protocol, the remaining
  // files are skipped and the counts are still returned. Saving the protocol itself lies outside
  // the block, so an error there does reach the caller.
  try {
    protocol.Add(GetMessage(2753) + u"...");
    for (const auto& [extension, polylines] : {std::pair<StringView, bool>{u".LIC", false}, {u".PLC", true}}) {
      const String name = WithExtension(FileName, extension);
      SaveLines(name, ObjectLines(objects, polylines));
      protocol.Add(name);
    }
    protocol.AddUnderline(u'_');
    protocol.AddEmptyLine();
    const TSClass_GraphicAttributes* attributes = doc.GraphicAttributes();
    if (attributes && attributes->Defined()) {
      protocol.Add(GetMessage(2751) + u"...");
      const String lines = WithExtension(FileName, u".LIA"), polylines = WithExtension(FileName, u".PLA");
      SaveLines(lines, AttributeLines(objects, false, attributes->LineAttributes()));
      protocol.Add(lines);
      SaveLines(polylines, AttributeLines(objects, true, attributes->PolylineAttributes()));
      protocol.Add(polylines);
      protocol.AddUnderline(u'_');
      protocol.AddEmptyLine();
    }
    const String section = WithExtension(FileName, u".PNT");
    models->SaveMasterSectionLine(doc, section);
    protocol.Add(GetMessage(2776) + u"...");
    protocol.Add(section);
  } catch (const EStavixError& e) {
    protocol.Add(e.Message());
  } catch (const std::exception& e) {
    protocol.Add(FromUtf8(e.what()));
  }
  protocol.SetSaveName(WithExtension(FileName, u".LOG"));
  protocol.SaveToFile();
  // Appends to the caller's list without clearing it; a null pointer means that the lines are
  // wanted only in the saved protocol.
  if (Protokoll) Protokoll->insert(Protokoll->end(), protocol.Lines().begin(), protocol.Lines().end());
  return counts;
}

}  // namespace

// Collects the elements to export and writes either the three-dimensional files or one flat line
// file. Asking for the attribute information alone also takes the three-dimensional path, even
// without World3D. The flat export returns an empty string.
String Ungenerate(TSClass_Graphic& doc, const TSL_DrawOptions& DrawOpt, std::vector<String>* Protokoll, bool World3D,
                  bool AttributeInfoOnly, const String& FileName) {
  TSL_DrawOptions options = DrawOpt;
  // The caller's clip rectangle is replaced by the full page, so the export does not depend on the
  // part of the layout currently in view.
  options.ClipRect = doc.GetFullPageRect();
  std::vector<TSClass_GraphicElementar*> output;
  doc.CreateOutPutCollection(options, output);
  if (World3D || AttributeInfoOnly) return Ungenerate3D(doc, output, Protokoll, AttributeInfoOnly, FileName);
  std::vector<String> lines;
  int32_t number = 1;
  for (TSClass_GraphicElementar* e : output) {
    const TSClass_GraphicBasic* b = e->Basic();
    if (!b) continue;
    if (const auto* poly = e->As<TSClass_DrawPolyLine>()) {
      // The number advances only for elements that are written, so skipped ones leave no gaps.
      if (const TSClass_PolyPoints* points = poly->PolyPoints())
        points->AddToUngenerate(lines, number++, options.UsePrj, poly->IsClosed());
    } else if (b->Ident() == SLOT_Line) {
      lines.push_back(IntToStr(number++));
      const auto point = [&lines](double x, double y) {
        lines.push_back(UngenerateNumber(x) + u" " + UngenerateNumber(y));
      };
      if (options.UsePrj) {
        point(b->RXPos(), b->RYPos());
        point(b->RXPos() + b->RXWide(), b->RYPos() + b->RYWide());
      } else {
        point(b->XPos(), b->YPos());
        // The position is widened to double before the addition, so a large position plus width
        // cannot overflow an int32_t.
        point(double(b->XPos()) + b->XWide(), double(b->YPos()) + b->YWide());
      }
      lines.push_back(u"END");
    }
  }
  // A closing END follows the END of the last block. LoadUngenerateLin accepts it, as an END
  // without an open polyline is passed over there.
  lines.push_back(u"END");
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  Ext_Str::SaveTextFile(FileName, text);
  return String();
}

std::unique_ptr<gfx::CairoRasterDC> CreateSystemPrintFrameBitmap(TSClass_Graphic& doc, const TRect& VisRect) {
  // the frame's elements and the layers they are on
  std::vector<std::pair<TSClass_GraphicElementar*, uint8_t>> moved;
  // Only elements with a Basic are recorded, which is why the later loops use it unchecked. All
  // layers are read before any is changed; an element found under two names is thus recorded with
  // its true layer both times.
  for (const char16_t* name : {u"system print frame Top", u"system print frame Bottom", u"system print frame"}) {
    std::vector<TSClass_GraphicElementar*> found;
    doc.FindElementsByName(name, found);
    for (TSClass_GraphicElementar* e : found)
      if (e->Basic()) moved.emplace_back(e, e->Basic()->Layer());
  }
  // Puts the layers back when the function ends, also when creating the bitmap throws. It is
  // declared before the elements are moved, so that the change is covered from its first step.
  struct Restore {
    std::vector<std::pair<TSClass_GraphicElementar*, uint8_t>>& moved;
    ~Restore() {
      for (auto& [e, layer] : moved) e->Basic()->SetLayer(layer);
    }
  } restore{moved};
  for (auto& [e, layer] : moved) e->Basic()->SetLayer(0);
  const int32_t w = std::abs(VisRect.Right - VisRect.Left), h = std::abs(VisRect.Bottom - VisRect.Top);
  const int32_t longer = std::max(w, h), resolution = std::max(1, doc.PrintFrameResolution);
  // Only reduces, never enlarges: a rectangle of 4000 by 2000 with a resolution of 1000 gives k =
  // 0.25 and a bitmap of 1000 by 500. The lower limit of 1 pixel below keeps a very thin rectangle
  // from being rejected by CreateBitmap.
  const double k = longer > resolution ? double(resolution) / longer : 1.0;
  TGraphicDocumentOutput page(doc);
  TSClass_GraphicOutput out(page);
  // Format 4 lies outside the range that CreateBitmap reduces, so the colours stay as drawn. The
  // page passed is the active one, so the call does not switch pages.
  return out.CreateBitmap(VisRect, std::max(1, int32_t(std::lround(w * k))), std::max(1, int32_t(std::lround(h * k))),
                          4, page.ActivePage(), false, SLDT_Printer);
}

}  // namespace stavix
