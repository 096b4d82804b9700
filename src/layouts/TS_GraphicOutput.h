#pragma once
// Page output of a graphic document: the pages drawn as metafiles (EMF, WMF),
// bitmaps (BMP, JPEG, PNG) and PDF documents. Page sizes and world
// coordinates are in units of 0.1 mm. Multi-page file outputs write page 1
// under the given name and page n (n >= 2) under the name with " (n)" before
// its extension; they restore the active page they found, also after a
// failure, and count each written page.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/SL_TC.h"
#include "graphics/World.h"

namespace stavix {

class IOutputPrinter;
class IGrfExpGroup;
class TSClass_GraphicLayers;
class TSClass_GraphicElementar;
class TMemIniFile;

// What the page output needs of a graphic document (the graphic document
// through TGraphicDocumentOutput, the tests through doubles).
class IPageOutputDocument {
 public:
  virtual ~IPageOutputDocument() = default;
  virtual int32_t PageCount() const = 0;
  // The active page, from 1.
  virtual int32_t ActivePage() const = 0;
  virtual void SetActivePage(int32_t page) = 0;
  // The size of the active page in 0.1 mm.
  virtual int32_t PageWidth() const = 0;
  virtual int32_t PageHeight() const = 0;
  virtual uint8_t ActLayer() const = 0;
  virtual bool IsQuickViewLayout() const = 0;
  // Calculates the document for drawing (without a device).
  virtual void CalcAllDraw() = 0;
  // The same before a page image is drawn: what the document knows to be
  // calculated as it is may be kept.
  virtual void CalcChangedDraw() { CalcAllDraw(); }
  // Draws every element of the active page through the world system.
  virtual void DrawAll(gfx::DeviceContext& dc, const TWO_System& world, const TSL_DrawOptions& options) = 0;
  // Draws every element of the active page into the export group (the DXF
  // export); the device only measures. Nothing without an export drawing.
  virtual void DrawAllToExport(gfx::DeviceContext& dc, IGrfExpGroup& root, const TWO_System& world,
                               const TSL_DrawOptions& options) {
    (void)dc, (void)root, (void)world, (void)options;
  }
  // The drawing layers whose names the DXF layers take; none by default.
  virtual const TSClass_GraphicLayers* ExportLayers() const { return nullptr; }
  // The name of the layout in messages (its file name).
  virtual String DocumentName() const { return String(); }
  // The running number of the printed (written) page, Q4_ActPrnPage.
  virtual int32_t& ActPrnPage() = 0;
  // A DIN 4022 placeholder document prints the layer sheet of its location
  // instead of its pages: true when it did (or had nothing to print).
  virtual bool PrintDIN4022Sheet(IOutputPrinter& printer) {
    (void)printer;
    return false;
  }
};

class TSClass_Graphic;
class TSClass_StavixObject;

// A graphic document seen by the page output: its graphic page's active page,
// page count and size, and the drawing of its element collection.
class TGraphicDocumentOutput final : public IPageOutputDocument {
 public:
  explicit TGraphicDocumentOutput(TSClass_Graphic& doc) : doc_(doc) {}
  int32_t PageCount() const override;
  int32_t ActivePage() const override;
  void SetActivePage(int32_t page) override;
  int32_t PageWidth() const override;
  int32_t PageHeight() const override;
  uint8_t ActLayer() const override;
  bool IsQuickViewLayout() const override;
  void CalcAllDraw() override;
  void CalcChangedDraw() override;
  void DrawAll(gfx::DeviceContext& dc, const TWO_System& world, const TSL_DrawOptions& options) override;
  void DrawAllToExport(gfx::DeviceContext& dc, IGrfExpGroup& root, const TWO_System& world,
                       const TSL_DrawOptions& options) override;
  const TSClass_GraphicLayers* ExportLayers() const override;
  String DocumentName() const override;
  int32_t& ActPrnPage() override;
  // For a DIN 4022 placeholder: the sheet of the first single-object frame's
  // object, its form table the placeholder's text after ":", else the
  // object type's DIN form; nothing when the frame holds no object. Without
  // a registered sheet printer the pages are printed.
  bool PrintDIN4022Sheet(IOutputPrinter& printer) override;

 private:
  TSClass_Graphic& doc_;
};

// The writer of one page of a DXF export: the page is drawn into its root
// export group, then written to the file.
class IDXFPageWriter {
 public:
  virtual ~IDXFPageWriter() = default;
  virtual IGrfExpGroup& RootGroup() = 0;
  virtual void ExportToDXF(const String& fileName) = 0;
};
// Makes the writer of a page from the graphic's drawing layers (copied) and
// the page's world system; the export area registers it at start-up (unset:
// the DXF export raises 61050).
using TDXFWriterFactory =
    std::function<std::unique_ptr<IDXFPageWriter>(const TSClass_GraphicLayers* layers, const TWO_System& world)>;
TDXFWriterFactory& DXFWriterFactory();

// The page parameters of a print device.
struct TOutputPrinterParams {
  int32_t HorzRes = 0, VertRes = 0;        // printable area in pixels
  int32_t HorzSize = 0, VertSize = 0;      // its size in 0.1 mm
  int32_t PaperWidth = 0, PaperHeight = 0; // the matched paper format, 0.1 mm
  int32_t OffsetX = 0, OffsetY = 0;        // the unprintable margins, 0.1 mm
};

// An open print job (the printer wrapper TStavixPrinter, or a test double).
class IOutputPrinter {
 public:
  virtual ~IOutputPrinter() = default;
  virtual TOutputPrinterParams PageParams() const = 0;
  virtual gfx::DeviceContext& Canvas() = 0;
  // The copies asked for, and the count the device makes by itself.
  virtual int32_t Copies() const = 0;
  virtual int32_t DriverCopies() const = 0;
  // The page range asked for (0 or less: from the first, 0: to the last).
  virtual int32_t DlgBegPage() const = 0;
  virtual int32_t DlgEndPage() const = 0;
  virtual void NewPage() = 0;
  // Whether the job was aborted; printing stops between pages and tiles.
  virtual bool Aborted() const = 0;
};

// The printer of the DIN 4022 layer-description sheet of a location; the
// borehole log services register it (without it a placeholder document
// prints its own pages).
struct TDIN4022PrintServices {
  std::function<void(TSClass_StavixObject& location, const String& formDescriptor, IOutputPrinter& printer)> Print;
};
TDIN4022PrintServices& DIN4022PrintServices();

// The pages printed of a document of PageCount pages for the asked range.
void PrintPageRange(int32_t DlgBegPage, int32_t DlgEndPage, int32_t PageCount, int32_t& First, int32_t& Last);

// One printed tile of a page: the world range (0.1 mm) drawn onto the device
// range (pixels); Clip when the page is tiled in either direction.
struct TPrintTile {
  int32_t WX1 = 0, WY1 = 0, WX2 = 0, WY2 = 0;
  int32_t DX1 = 0, DY1 = 0, DX2 = 0, DY2 = 0;
  bool Clip = false;
};
constexpr int32_t kPrintTileOverlap = 100;
// The tiles of a PX x PY page, column by column; raises 61010 for a device
// without printable area.
std::vector<TPrintTile> PrintPageTiles(const TOutputPrinterParams& P, int32_t PX, int32_t PY);

// Options of GetMetaFile (bits of a set).
enum TCreateMetaFileOption : uint8_t {
  CrMO_DrawAll = 1,               // all elements, else only the selected ones
  CrMO_CreateWMF = 2,             // screen reference, size in device pixels
  CrMO_UsePageExtend = 4,         // the metafile frame is the page
  CrMo_WithOutNewCalsDraw = 8     // draw without calculating first
};
using TCreateMetaFileOptions = uint8_t;

// Fixed output settings.
constexpr int32_t kOutputMaxBitmapExtent = 1000;
constexpr int32_t kOutputFilePixFormat = 4;
constexpr int32_t kOutputJPEGQuality = 75;
constexpr int32_t kOutputPNGQuality = 70;
// The reference devices of metafiles: the screen and the printer.
constexpr int32_t kScreenReferenceDpi = 96;
constexpr int32_t kPrinterReferenceDpi = 600;

// The output formats of GetImageData's image kind codes.
enum class TPageImageKind : uint8_t { PNG, EMF, WMF, PDF, JPEG };
TPageImageKind PageImageKindOf(int32_t imageType);
// Whether the image kind code draws the placeholders of elements without data.
bool PageImageDrawsNoData(int32_t imageType);

// Pixel size of a PX x PY page for a longest side of MaxExtend pixels, and
// the pixels per metre of that image. Zero sizes for an empty page or extent.
void GetMaxExtendSize(int32_t PX, int32_t PY, int32_t MaxExtend, int32_t& W, int32_t& DPM, int32_t& H);
// The file name of page n of a multi-page output.
String PageFileName(const String& fileName, int32_t page);
// The zlib level of a PNG quality: (100 - quality) div 10, 3 outside 0..100.
int32_t PNGQualityLevel(int32_t quality);
// A JPEG quality: the given one within 0..100, else 75.
int32_t JPEGQualityOf(int32_t quality);

// Whether the file lies inside the service's temporary folder or a web site's
// temporary-file folder (the only places request-named output files may be
// written to).
bool IsInServiceTempFolder(const String& fileName);
// Raises 3692 for a file outside the service's temporary folder, as for a
// missing file.
void CheckServiceTempFile(const String& fileName);

// The output operations over one document.
class TSClass_GraphicOutput {
 public:
  explicit TSClass_GraphicOutput(IPageOutputDocument& doc) : doc_(doc) {}

  // The active page as a metafile recording; XResolution > 0 sets its width
  // in device pixels.
  std::shared_ptr<const gfx::TRecording> GetMetaFile(TCreateMetaFileOptions options, int32_t XResolution);
  // All pages as EMF files, or as placeable WMF files.
  void WriteToEMF_WMF(const String& fileName, bool asWMF);
  // All pages as one PDF document, one page per page at its size; an
  // existing file is replaced.
  void WriteToPDF(const String& fileName);
  Bytes WriteToPDFStream();
  // All pages as DXF drawings, one file per page: each page drawn into the
  // root export group of its writer over the vertically mirrored page world
  // (world and page units 1:1). Raises 61050 when no writer is registered,
  // and 61052 (writing no file) when a page exports nothing into its group:
  // its drawing would be empty.
  void WriteToDXF(const String& fileName);
  // The world rectangle VisRect of page PageNumber as a W x H bitmap of the
  // pixel format PixFormat (0 monochrome, 1 16 colours, 2 8 bits, 3 16 bits,
  // otherwise 24 bits).
  std::unique_ptr<gfx::CairoRasterDC> CreateBitmap(const TRect& VisRect, int32_t W, int32_t H, int32_t PixFormat,
                                                   int32_t PageNumber, bool DrawNoData, TSL_DestType Destination);
  // Page 1, full page, longest side MaxResolution, printer destination.
  std::unique_ptr<gfx::CairoRasterDC> CreateBitmap(int32_t MaxResolution);
  // One page as JPEG or PNG; W and H answer the pixel size.
  Bytes GetJPGStream(int32_t PageNumber, int32_t MaxResolution, int32_t Compression, TSL_DestType Destination,
                     int32_t& W, int32_t& H);
  // Any failure raises 4201.
  Bytes GetPNGStream(int32_t PageNumber, int32_t MaxResolution, int32_t Compression, TSL_DestType Destination,
                     int32_t& W, int32_t& H);
  // All pages with a longest side of 1000 pixels.
  void WriteToBMP(const String& fileName);
  void WriteToJPG(const String& fileName);
  void WriteToPNG(const String& fileName);
  // One page in the format of the image kind code; also written to
  // OutFileName (inside the service's temporary folder) when it is not empty.
  // The page count is not changed.
  Bytes GetImageData(const String& OutFileName, int32_t ImageType, int32_t MaxResolution, int32_t Compression,
                     int32_t PageNumber);

  // Prints the pages BegPage to EndPage (as PrintPageRange takes them) in
  // PageCopies copies as one job titled "Stavix-System" on the printer of
  // the list that DeviceName selects, at the size of the active page; into
  // FileName as PDF when it is not empty. Raises 2798, 2799 or 2800 before
  // anything is printed; a failure while printing drops the job.
  void PrintGraphFile(const String& DeviceName, const String& FileName, int32_t PageCopies, int32_t BegPage,
                      int32_t EndPage);
  // Prints the page range and copies of the job, each page in tiles.
  void PrintGraph(IOutputPrinter& printer);
  // PrintGraph with the running page number set first; answers the number
  // after printing and resets it to 1.
  void PrintGraphPrintPage(IOutputPrinter& printer, int32_t& PrintPage);
  int32_t PrintLayoutPrintPageNumber(IOutputPrinter& printer, int32_t APrintPageNumber);

 private:
  enum class RasterFile : uint8_t { BMP, JPEG, PNG };
  void WriteRasterPages(const String& fileName, RasterFile kind);
  int32_t ClampPage(int32_t page) const;
  void PrintPage(IOutputPrinter& printer, const TSL_DrawOptions& options, bool lastPage);
  IPageOutputDocument& doc_;
};

// The print frame of a section layout as a bitmap of the world rectangle
// VisRect of the active page: the frame's own elements (the rectangle
// "system print frame" and the lines "system print frame Top" and "system
// print frame Bottom") are on layer 0 while it is drawn, so they are not in
// the picture, and back on their layers afterwards, also on failure. The
// longer side is at most the document's PrintFrameResolution pixels.
// The bitmap is handed to the caller as it is drawn: no depth scales are
// added beside the frame, and it is put on no clipboard.
std::unique_ptr<gfx::CairoRasterDC> CreateSystemPrintFrameBitmap(TSClass_Graphic& doc, const TRect& VisRect);

// The automation method of a graphic document: only "ZoomCrossSection" (the
// key Name of the section Method, any case) does anything, else the answer
// is nullptr. It places the print frame over the range of the master
// section between the world points (X1, Y1) and (X2, Y2) of the section
// Method (from the page's left edge, or to its right edge, for a point the
// section cannot place), from the line "system print frame Top" down to the
// line "system print frame Bottom" (the page's top and bottom without
// them); PrintFrameResolution becomes its Resolution (1000). The layer
// "system print frame" is shown. The rectangle "system print frame" takes
// the range, or a red one of 1 mm is inserted on the active layer; it is
// answered, selected and the selected element.
TSClass_GraphicElementar* COM_OpenGraphicFile(TSClass_Graphic& doc, const TMemIniFile& Params);

// The ArcInfo ungenerate export of the page's lines and polylines: the
// output objects of all top-level elements for DrawOpt over the full page,
// written into the text file FileName (replaced whole): per feature a
// running number from 1, a polyline's points (closed as it is) or a line
// from its position to its position plus extent, in world coordinates when
// DrawOpt.UsePrj is set, else in page units; other elements are skipped; the
// file ends with "END". Answers an empty text.
// With AttributeInfoOnly or World3D the lines and polylines become 3D
// objects over the master section's line, and the answer is the count of
// those with attributes (message 2775). World3D writes them as well:
// FileName with ".LIC" (lines) and ".PLC" (polylines), with the document's
// attribute structures ".LIA" and ".PLA", the line of section ".PNT" and
// the protocol ".LOG" (also appended to Protokoll); an error of a write goes
// into the protocol. Without a master section both raise 61051.
String Ungenerate(TSClass_Graphic& doc, const TSL_DrawOptions& DrawOpt, std::vector<String>* Protokoll, bool World3D,
                  bool AttributeInfoOnly, const String& FileName);

}  // namespace stavix
