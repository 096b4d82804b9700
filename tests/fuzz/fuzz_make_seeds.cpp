// Writes the seed corpora of the fuzz targets from the demo's files: the
// system library and service root that stavix-sysdata generates, and what
// the demo's own readers and writers make of them (class XML, command texts
// of demo requests, archives, small pictures drawn by the raster and
// metafile back ends). Each seed starts with the selector byte of its
// target. Usage: fuzz_make_seeds DEMO_ROOT CORPUS_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gif_lib.h>
#include <tiffio.h>

#include "FuzzClasses.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"
#include "dictionaries/TS_Dictionary.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxRecording.h"
#include "graphics/Images.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_SystemPaperSizes.h"
#include "graphics/TS_UserPalette.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_MesValueExtensions.h"
#include "objects/TS_UGLGroundDescription.h"
#include "layouts/TS_EmbeddedLayouts.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISGeometry.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionTIN.h"
#include "graphics/TS_SitePlanFrame.h"
#include "maps/TS_SitePlanScenes.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_Updates.h"
#include "queries/TS_SQQuery.h"
#include "reports/TS_GrainConfiguration.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "service/TS_HTTP_RequestManager.h"
#include "service/TS_HTTP_RequestWorker.h"
#include "service/TS_HTTP_WebModule.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"
#include "FuzzBackend.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Set in main before the first seeder runs; Seed builds its target folders under it, so no seed
// can be written before then.
fs::path gCorpus;

// The stream's state is not checked: a file that cannot be opened yields an empty string, and a
// seed made from it then holds just the selector byte.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the target's folder on demand and truncates an existing file, so names must be unique
// within a target or the later seed replaces the earlier one. Selector 4 with the body "ab" gives
// the three bytes 04 61 62.
void Seed(const std::string& target, const std::string& name, uint8_t selector, std::string_view body) {
  const fs::path dir = gCorpus / target;
  fs::create_directories(dir);
  std::ofstream out(dir / name, std::ios::binary | std::ios::trunc);
  out.put(char(selector));
  out.write(body.data(), std::streamsize(body.size()));
}

// Copies by range, so zero bytes inside binary data survive; a conversion through a C string would
// cut the data at the first one.
std::string Str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Joins the parts with single zero bytes, n parts giving n-1 separators. An empty part keeps its
// place: "/Info" and "" become "/Info" followed by one zero byte.
std::string Parts(std::initializer_list<std::string_view> parts) {
  std::string r;
  bool first = true;
  for (auto p : parts) {
    // A flag rather than a test for an empty result, because an empty first part must still be
    // followed by its separator.
    if (!first) r.push_back('\0');
    first = false;
    r.append(p);
  }
  return r;
}

// Returns the object's stored form, which depends on its state at the time of the call;
// GrainConfigSeeds relies on this to get two forms from one object.
std::string StreamOf(TS_Stavix& o) {
  TStavixStream s;
  o.SaveStavixClassToStream(s);
  return Str(s.Data());
}

// The caller has to name the class that the file holds; LibrarySeeds picks it by file extension.
// An exception from the load is not caught here and ends the run in main.
template <class T>
StavixPtr<T> LoadFile(const fs::path& file) {
  auto o = TS_Stavix::CreateRoot<T>();
  const std::string bytes = ReadFile(file);
  TStavixStream s(Bytes(bytes.begin(), bytes.end()));
  o->LoadStavixClassFromStream(s);
  return o;
}


// Builds a demo site, stores its configuration as class XML, then puts sample requests through the
// real HTTP module. Each request is a seed itself, and the command texts that the handling sends
// to the runner are collected and written as further seeds at the end.
void HttpAndCommandSeeds(const fs::path& root) {
  const std::string link = ToUtf8(Ext_Str::EncodeLinkParam(u"PRJID=DEMO01&LOCID=1&Layout=Log"));
  // The second string is the form body; an empty one makes the request a GET with selector 0, a
  // filled one a POST with selector 1.
  const std::vector<std::pair<std::string, std::string>> requests = {
      {"/GetImage?WEBSITE=Demo&Layout=Log&PRJID=DEMO01&LOCID=1&ImageType=png&Resolution=96", ""},
      {"/GetImage?WEBSITE=Demo&Layout=Probe&ObjectID1=DEMO01:1&PageNumber=1&Scale=100", ""},
      {"/GetPortalPage?PORTAL=Demo&" + link, ""},
      {"/GetPortalData?WEBSITE=Demo&Dataformat=csv&Query1=x%3D1&QLConfig1=5", ""},
      {"/GetPortalImage?WEBSITE=Demo&Layout=Start", "Submit=476,5&Param1=12.24.2020&Param2=x"},
      {"/ShowDocument?WEBSITE=Demo&DOCUMENT=plan.pdf&ObjectID=DEMO01:1", ""},
      {"/GetPrintFile?WEBSITE=Demo&StartPageNumber=1&EndPageNumber=2", ""},
      {"/Info", ""},
  };
  // Must outlive the request handling below, since the worker context receives just a raw pointer
  // to it.
  auto sites = TS_Stavix::CreateRoot<TSClass_StavixConfigWebSites>();
  auto* site = static_cast<TSClass_StavixConfigWebSite*>(
      sites->AddClassToCollection(TSClass_StavixConfigWebSite::StaticClassInfo()));
  site->SetName(u"Demo");
  site->SetWebSiteRoot(FromUtf8((root / "web").string()));
  site->SetDBAlias(u"Demo");
  site->SetPVPathString(6, FromUtf8((root / "tmp").string()));
  // The names map to files such as web/Start.slo. The comparison goes through String because
  // comparing the char16_t pointers themselves would compare addresses, not text.
  for (const char16_t* l : {u"Start", u"Probe", u"Log"})
    site->GetLayouts()->AddLayout(l, FromUtf8((root / "web" / (ToUtf8(l) + ".slo")).string()))->SetIsStartLayout(
        String(l) == u"Start");
  Seed("fuzz_class_xml", "websites.xml", 0, ToUtf8(sites->SaveToClassXMLString()));

  // The object has to be destroyed the way StavixPtr does it, so the deleter wraps the released
  // pointer in a temporary StavixPtr, which destroys it at the end of the statement. A plain
  // shared_ptr would use delete instead.
  auto manager = std::shared_ptr<TSClass_HTTP_RequestManager>(
      TS_Stavix::CreateRoot<TSClass_HTTP_RequestManager>().release(),
      [](TSClass_HTTP_RequestManager* m) { StavixPtr<TSClass_HTTP_RequestManager>{m}; });
  auto backend = std::make_shared<FuzzQuietBackend>();
  std::vector<std::string> commands;
  TRequestWorkerContext ctx;
  ctx.WebSites = sites.get();
  ctx.Backend = backend;
  // Records the text before executing it, so a command is kept even if the backend throws. The
  // lambda holds references to commands and backend, so it may run just while this function's
  // locals exist.
  ctx.Runner = [&](const String& text, std::vector<String>& log) {
    commands.push_back(ToUtf8(text));
    TDataResult r;
    TInterface_DataRequest(backend).Execute(text, log, r);
    return r;
  };
  manager->SetContext(ctx, std::make_shared<TRecordingRequestObserver>());
  int n = 0;
  for (const auto& [target, form] : requests) {
    // Written before the request is handled, so the seed exists even when the handling raises.
    Seed("fuzz_http_request", "request" + std::to_string(++n), form.empty() ? 0 : 1, Parts({target, form}));
    TStavixHTTPRequest request;
    request.Method = form.empty() ? u"GET" : u"POST";
    request.SetTarget(target);
    request.ContentFields = TStavixHTTPRequest::DecodeFormText(form);
    request.Host = u"localhost";
    // The module is new for each request, but its callback hands out the same manager, so the
    // requests share one context and one command list.
    TStavixHTTPModule module([&] { return manager; });
    TStavixHTTPResponse response;
    module.HandleRequest(request, response);
  }
  // Restarts the numbering, since the commands go to another target than the requests and are
  // counted on their own.
  n = 0;
  for (const std::string& c : commands) Seed("fuzz_settings", "command" + std::to_string(++n), 4, c);
}

// Seeds the settings target with ini files as they lie in the demo root and with a settings store
// written through the WriteReg functions. The selector tells the target which reader to use.
void SettingsSeeds(const fs::path& root) {
  Seed("fuzz_settings", "stavix_ini", 2, ReadFile(root / "STAVIX.INI"));
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().extension() == ".ini" || e.path().extension() == ".INI") {
      // The same bytes go out under selectors 0 and 1. STAVIX.INI passes this test too, so it ends
      // up as stavix_ini, bytes_STAVIX.INI and text_STAVIX.INI.
      Seed("fuzz_settings", "bytes_" + e.path().filename().string(), 0, ReadFile(e.path()));
      Seed("fuzz_settings", "text_" + e.path().filename().string(), 1, ReadFile(e.path()));
    }
  // The process id keeps two runs at the same time from writing into one store.
  const fs::path store = fs::temp_directory_path() / ("stavix_seed_settings_" + std::to_string(::getpid()));
  // Has to come before the WriteReg calls, so that they fill the temporary store that is read back
  // below. The name is not set back afterwards.
  SetSettingsFileName(store.string());
  WriteRegString(u"Service", u"Main", u"Name", u"Demo");
  WriteRegInteger(u"Service", u"Main", u"Port", 8080);
  WriteRegBool(u"Service", u"Main", u"On", true);
  WriteRegBinary(u"Service", u"Main", u"Data", Bytes{1, 2, 3});
  WriteRegStringList(u"Service", u"Layouts", u"Item", {u"Start", u"Probe", u"Log"});
  // The store is read back after the last write and before its removal.
  Seed("fuzz_settings", "settings_store", 3, ReadFile(store));
  fs::remove(store);
}

// Sorts the demo's files to targets by extension, in two passes: the binary libraries directly in
// SYSLIB, then layouts and queries anywhere below the root. The comparisons are case-sensitive,
// and the two passes look for different extensions, so no file is handled twice.
void LibrarySeeds(const fs::path& root) {
  const fs::path syslib = root / "SYSLIB";
  for (const auto& e : fs::directory_iterator(syslib)) {
    const std::string ext = e.path().extension().string(), name = e.path().filename().string();
    // Keeps seeds small; a file of exactly 65536 bytes is still taken.
    if (fs::file_size(e.path()) > 64 * 1024) continue;
    if (ext == ".SSD") {
      Seed("fuzz_stream_reader", name, 0, ReadFile(e.path()));
      // The selector of fuzz_class_xml goes with the class that wrote the XML: here 0 is the web
      // sites, 1 a dictionary, 2 the unit system, 3 a graphic and 4 a query. A new XML seed needs
      // the selector of its class.
      Seed("fuzz_class_xml", name + ".xml", 1, ToUtf8(LoadFile<TSClass_Dictionary>(e.path())->SaveToClassXMLString()));
    } else if (ext == ".SYS") {
      // No else follows this block, so the mask registration also becomes a units seed like the
      // other .SYS files.
      if (name == "MSKREG.SYS") {
        Seed("fuzz_mask_registration", name, 0, ReadFile(e.path()));
        Seed("fuzz_mask_registration", name + "-file", 1, ReadFile(e.path()));
      }
      Seed("fuzz_units", name, 2, ReadFile(e.path()));
      // the unit system is the one system file of its class
      if (name == "STAVIXUNITCONVERSION.SYS")
        Seed("fuzz_class_xml", name + ".xml", 2,
             ToUtf8(LoadFile<TSClass_SUnitSystem>(e.path())->SaveToClassXMLString()));
    } else if (ext == ".SBM") {
      Seed("fuzz_mask_file", name, 0, ReadFile(e.path()));
      Seed("fuzz_mask_file", name + "-file", 1, ReadFile(e.path()));
    } else if (ext == ".SGN") {
      Seed("fuzz_sign_libs", name, 0, ReadFile(e.path()));
    } else if (ext == ".SYM") {
      Seed("fuzz_sign_libs", name, 1, ReadFile(e.path()));
    }
  }
  // Seeds are named by file name without the folder, so of two files with the same name in
  // different folders the one visited last remains.
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    const std::string ext = e.path().extension().string(), name = e.path().filename().string();
    // The type is tested first because file_size may throw for a directory, which a recursive walk
    // also returns.
    if (!e.is_regular_file() || fs::file_size(e.path()) > 64 * 1024) continue;
    if (ext == ".sll" || ext == ".slc") {
      Seed("fuzz_layout_lists", name, ext == ".sll" ? 0 : 1, ReadFile(e.path()));
    } else if (ext == ".slo") {
      Seed("fuzz_layout_files", name, 0, ReadFile(e.path()));
      Seed("fuzz_class_xml", name + ".xml", 3, ToUtf8(LoadFile<TSClass_Graphic>(e.path())->SaveToClassXMLString()));
    } else if (ext == ".SSQ") {
      Seed("fuzz_query_files", name, 0, ReadFile(e.path()));
      Seed("fuzz_class_xml", name + ".xml", 4, ToUtf8(LoadFile<TSClass_SQQuery>(e.path())->SaveToClassXMLString()));
    }
  }
  // Stored just as it is created, with no property set; selector 1 separates it from the .SSQ
  // queries, which use 0.
  auto layerQuery = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  Seed("fuzz_query_files", "layerquery", 1, StreamOf(*layerQuery));
  {
    // A ground description of two layers (one with a sub-layer, one
    // interbedded), whole and as the single borehole older data stored.
    AddUGLGroundDescriptionClasses();
    auto gd = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
    TSClass_UGL_Borehole* b = gd->UGL_Boreholes()->AddBorehole();
    TSClass_UGL_Layer* l = b->LayerData()->UGL_Layers()->AddLayer(1.5);
    l->UGL_Description()->MainGroundType()->SetPropertyValue(7, u"dry");
    l->UGL_SubLayers()->AddSubLayer()->SetTop(0.5);
    b->LayerData()->UGL_Layers()->AddLayer(3.0)->UGL_Description()->SetInterbeddedCode(u"wl");
    Seed("fuzz_ugl_ground_description", "two_layers.xml", 0, ToUtf8(gd->SaveToClassXMLString()));
    Seed("fuzz_ugl_ground_description", "single_borehole.xml", 1, ToUtf8(b->SaveToClassXMLString()));
  }
  {
    // The palette classes are registered before the object is created and saved.
    AddUserPaletteClasses();
    auto pal = TS_Stavix::CreateRoot<TSClass_UserPalette>();
    pal->SetPaletteName(u"Site");
    TStavixStream s;
    pal->SaveStavixClassToStream(s);
    // The size is passed along with the pointer, since the stream may contain zero bytes.
    Seed("fuzz_user_palettes", "default.pal", 0, std::string(reinterpret_cast<const char*>(s.Memory()), s.Size()));
  }
  // Belongs to no particular class; it covers an attribute, a text node, an empty element and
  // nesting in one small document.
  Seed("fuzz_class_xml", "tree.xml", 6, "<?xml version=\"1.0\"?><a x=\"1\"><b>t</b><c/></a>");
}

// A layout whose extended configuration embeds two layout snippets.
void SnippetLayoutSeeds() {
  // One layout is built and then stored twice, as a stream for the layout loader and as class XML
  // with the selector used for graphics.
  auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
  layout->SetIsLayout(true);
  auto* ext = layout->GetChild<TSClass_GraphicExtConfig>(11);
  ext->SetEnableEmbeddedLayouts(true);
  TSClass_EmbeddedLayouts* list = ext->EmbeddedLayoutsConfig()->EmbeddedLayouts();
  TSClass_EmbeddedLayout* head = list->AddLayout();
  // The two snippets differ on purpose in what they set: this path goes into a subfolder with a
  // backslash, the other goes to the parent folder with a forward slash, and the second snippet is
  // also inactive.
  head->SetLayoutFileName(u"parts\\head.slo");
  head->SetName(u"Head");
  head->SetForeGround(true);
  TSClass_EmbeddedLayout* foot = list->AddLayout();
  foot->SetLayoutFileName(u"../foot.slo");
  foot->SetIsActive(false);
  foot->LayoutLayer()->SetOptions(9);
  Seed("fuzz_layout_files", "snippets.slo", 0, StreamOf(*layout));
  Seed("fuzz_class_xml", "snippets.slo.xml", 3, ToUtf8(layout->SaveToClassXMLString()));
}

// Writes hand-made texts for the parsers that take text. Inputs of several strings go through
// Parts, so their number and order must fit what the chosen selector of the target expects.
void TextSeeds() {
  // Sign and symbol libraries in their text form.
  Seed("fuzz_sign_libs", "signs.txt", 2,
       "[Sand#10]\nBackColor=16776960\nHatch=1,45,10,0\n[Gravel#11]\nBackColor=255\nFullRectangle=0,0,100,100\n");
  // Continues the selectors of fuzz_sign_libs: 0 and 1 are the binary .SGN and .SYM files, 2 the
  // text form of signs and 3 that of symbols.
  Seed("fuzz_sign_libs", "symbols.txt", 3, "[Box#5]\nFullRectangle=0,0,100,100\n[Line#6]\nLine=0,0,100,100\n");
  // Unit expressions.
  Seed("fuzz_units", "km_m", 0, Parts({"km / h", "m / s"}));
  Seed("fuzz_units", "celsius", 0, Parts({"°C", "°F"}));
  // Resolving the rules gives u1 = m^2, u2 = m^4 and u3 = m^8, so the two units named first are
  // equal, but just after three levels of substitution.
  Seed("fuzz_units", "rules", 1, Parts({"u3", "m^8", "u1=m*m\nu2=u1*u1\nu3=u2*u2"}));
  // Formulas and conditions.
  const char* formulas[] = {"1+2*3", "( 1 + 2 ) * 3", "2^3^2", "max(2|2)", "1,5*2", "1E5"};
  int n = 0;
  // The samples include cases where precedence and grouping matter: 2^3^2 is 512 when grouped from
  // the right and 64 when grouped from the left.
  for (const char* f : formulas) Seed("fuzz_formula", "value" + std::to_string(++n), 0, f);
  Seed("fuzz_formula", "condition1", 1, "1=1 and not 2=3");
  Seed("fuzz_formula", "condition2", 1, "'abc'<'abd' or 3<>4");
  Seed("fuzz_formula", "macro", 2, "Top %CALC[1+2] m, %CALC[2*3]");
  Seed("fuzz_formula", "literals", 3, Parts({"2,5", "abc", "3"}));
  // Coded contents: the dictionary is the low bits, the reader the high bits.
  const std::vector<std::pair<std::string, std::string>> contents = {
      {"soil", "G,S''(U),T*"}, {"main", "A;B,A"}, {"conc", "fS,mS"}, {"sep", "x:q,G-S(br)"}, {"petro", "fS,mS-gS(u),t'"},
  };
  // Runs parallel to contents: entry i is the dictionary number for content i, so both lists must
  // keep the same length and order.
  const uint8_t dic[] = {0, 1, 2, 3, 7};
  // Crosses the five contents with six readers, giving 30 seeds. The reader sits in bits 5 to 7:
  // petro has dictionary 7, so with reader 3 its selector is 7 | 96 = 103. The highest reader, 5,
  // gives 160 and still fits the byte.
  for (size_t i = 0; i < contents.size(); ++i)
    for (uint8_t op = 0; op < 6; ++op)
      Seed("fuzz_coded_content", contents[i].first + std::to_string(op), uint8_t(dic[i] | (op << 5)),
           contents[i].second);
}

// Draws one small picture and stores it in several raster formats, then a similar drawing as
// metafiles. The selector follows the format, except that EMF and WMF share 7.
void PictureSeeds(const fs::path& corpus) {
  gfx::CairoRasterDC dc(24, 16);
  dc.SelectBrush(gfx::CreateSolidBrush(0x2080C0));
  dc.Rectangle(TRect{2, 2, 20, 12});
  dc.TextOut(3, 3, u"S");
  Seed("fuzz_pictures", "demo.png", 2, Str(dc.EncodePNG()));
  Seed("fuzz_pictures", "demo.jpg", 1, Str(dc.EncodeJPEG(75)));
  const Bytes bmp = dc.EncodeBMP();
  Seed("fuzz_pictures", "demo.bmp", 3, Str(bmp));
  // Drops the 14-byte BMP file header, so the data starts with the info header, as a DIB does.
  Seed("fuzz_pictures", "demo.dib", 6, Str(Bytes(bmp.begin() + 14, bmp.end())));
  // The recording area is 100 times the raster size in both directions, and the rectangle is
  // scaled alike: 2 to 20 becomes 200 to 2000.
  gfx::RecordingDC rec(TRect{0, 0, 2400, 1600});
  rec.SelectBrush(gfx::CreateSolidBrush(0x2080C0));
  rec.Rectangle(TRect{200, 200, 2000, 1200});
  rec.MoveTo(0, 0);
  rec.LineTo(2400, 1600);
  TSMetafile emf;
  emf.AssignFromRecording(rec.Recording());
  Seed("fuzz_pictures", "demo.emf", 7, Str(emf.Image()));
  Seed("fuzz_pictures", "demo.wmf", 7, Str(SaveMetafileAsWMF(emf)));
  // TIFF (RGB, LZW strips) and GIF (a palette of the picture's colours) of the same pixels.
  const gfx::TBitmap bitmap = dc.ToBitmap();
  // libtiff is given a file path here, so the picture takes a detour over a temporary file. The
  // corpus folder exists by now because the Seed calls above created it.
  const fs::path tif = corpus / ("seed_" + std::to_string(::getpid()) + ".tif");
  // If the file cannot be opened, this seed is left out without an error and the run goes on.
  if (TIFF* t = TIFFOpen(tif.string().c_str(), "w")) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(bitmap.Width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(bitmap.Height));
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // Eight rows per strip split the picture's 16 rows into two strips, so the reader has to move
    // from one strip to the next.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
    std::vector<uint8_t> row(size_t(bitmap.Width) * 3);
    for (int32_t y = 0; y < bitmap.Height; ++y) {
      for (int32_t x = 0; x < bitmap.Width; ++x) {
        const uint32_t p = bitmap.At(x, y);
        // Takes the pixel as 0xRRGGBB and writes red first: 0x112233 becomes the bytes 11 22 33.
        // The top byte of the pixel is dropped.
        row[size_t(x) * 3] = uint8_t(p >> 16);
        row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
        row[size_t(x) * 3 + 2] = uint8_t(p);
      }
      // The rows must be written in rising order, since libtiff cannot write compressed scanlines
      // at random.
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    // Closing writes out the remaining data and the directory, so it must come before the file is
    // read back.
    TIFFClose(t);
    Seed("fuzz_pictures", "demo.tif", 4, ReadFile(tif));
    fs::remove(tif);
  }
  const fs::path gif = corpus / ("seed_" + std::to_string(::getpid()) + ".gif");
  int error = 0;
  if (GifFileType* g = EGifOpenFileName(gif.string().c_str(), false, &error)) {
    std::vector<uint32_t> colours;
    std::vector<GifPixelType> indices;
    for (uint32_t p : bitmap.Pixels) {
      // Clears the top byte, so that pixels differing just there share one palette entry.
      p &= 0xFFFFFF;
      auto it = std::find(colours.begin(), colours.end(), p);
      // The iterator is taken from insert because growing the vector invalidates the old one. Once
      // 256 colours are collected, a new colour is not added and its pixel falls back to index 0.
      if (it == colours.end() && colours.size() < 256) it = colours.insert(colours.end(), p);
      indices.push_back(GifPixelType(it == colours.end() ? 0 : it - colours.begin()));
    }
    // Sized to 256 whatever the number of colours, because giflib wants a power of two; the unused
    // entries stay black.
    std::vector<GifColorType> table(256);
    for (size_t i = 0; i < colours.size(); ++i)
      table[i] = GifColorType{uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i])};
    // giflib copies the table into the map, and the map stays ours: it is freed after the file is
    // closed.
    ColorMapObject* map = GifMakeMapObject(256, table.data());
    EGifPutScreenDesc(g, bitmap.Width, bitmap.Height, 8, 0, map);
    // No local palette is given, so the image uses the global one from the screen descriptor.
    EGifPutImageDesc(g, 0, 0, bitmap.Width, bitmap.Height, false, nullptr);
    for (int32_t y = 0; y < bitmap.Height; ++y) EGifPutLine(g, indices.data() + size_t(y) * size_t(bitmap.Width), bitmap.Width);
    // Finishes the file and releases g, so g must not be used afterwards; only then is the file
    // complete enough to read.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    Seed("fuzz_pictures", "demo.gif", 5, ReadFile(gif));
    fs::remove(gif);
  }
}

// Makes stored data without a database: a small sounding table packed as an archive, and a line
// geometry in stream form.
void StoredSeeds() {
  TMemoryStream s;
  const std::string text = "DEPTH;QC;FS\r\n0.10;1.5;0.02\r\n0.20;1.7;0.03\r\n";
  s.Write(text.data(), text.size());
  // The stream that holds the text also delivers the archive, so both seeds take its data after
  // this call. They carry the same bytes under different selectors.
  ZipToStream(s, u"SND.TXT");
  Seed("fuzz_stored_data", "snddata", 1, Str(s.Data()));
  Seed("fuzz_stored_data", "archive", 0, Str(s.Data()));
  // a stored line of two points
  auto geometry = TS_Stavix::CreateRoot<TSClass_EGIS_Geometry>();
  geometry->SetGeometryType(gbt_line);
  geometry->WorldPoints3D()->AddPoint(3500000.5, 5800000.25, 12);
  geometry->WorldPoints3D()->AddPoint(3500100, 5800050, 13.5);
  TMemoryStream g;
  geometry->SaveStavixClassToStream(g);
  Seed("fuzz_stored_data", "geometry", 4, Str(g.Data()));
}

// A grain-size configuration with an entry of every kind, written with the
// stream header (current strings) and without it (8-bit strings), each read
// from memory (selector 0) and through the file loader (selector 1).
void GrainConfigSeeds() {
  auto c = TS_Stavix::CreateGlobal<TSClass_GrainConfiguration>();
  TSClass_GrainConfFilters* sieves = c->FilterSets()->AddFilterSet(u"DIN 18123")->Filters();
  // Empties the new set first, so that it holds exactly the eleven sizes added next, whatever it
  // was created with.
  sieves->FreeAll();
  for (double d : {63.0, 31.5, 16.0, 8.0, 4.0, 2.0, 1.0, 0.5, 0.25, 0.125, 0.063}) sieves->AddFilter(0, d);
  c->KoehnSets()->AddFilterSet(u"Koehn")->Filters()->AddFilter(1, 0.02);
  TSClass_GrainConfAreometer* h = c->Areometers()->AddAreometer(u"H1");
  h->SetHeightScale(15);
  h->SetVolume(60);
  h->SetCrossSectionSurface(28);
  h->SetHeightBody(16);
  h->SetFullKorr(0.5);
  // The umlaut in the name makes the string forms differ beyond plain ASCII, which matters because
  // the object is saved with current and with 8-bit strings.
  c->Dispersions()->AddDispersion(u"Natriumpyrophosphat \u00E4", u"0.00178/(1+0.0337*$T$)", u"1-0.0000065*$T$");
  TSClass_GrainConfIdent* ident = c->Idents()->AddIdent(u"DIN 4022");
  ident->GrainConfIdentRanges()->AddRange(0.002, 0.063, u"Schluff", u"U");
  ident->SetUpperValue(30);
  ident->SetUpperSign(u"*");
  c->CurvesAreas()->AddCurveAreas(u"Filter")->GrainConfAreas()->AddArea(2, 10, 40);
  TSClass_GrainConfAreometerDefaultTimesSet* times = c->AreometerDefaultTimesSets()->AddTimesSet(u"Standard");
  times->SetIsDefault(1);
  times->GrainConfAreometerDefaultTimes()->AddTime(0, 0, 1, 0);
  const std::string withHeader = StreamOf(*c);
  // Changes how the same object is saved from here on, so the form with the header has to be taken
  // before this line.
  c->WithOutStreamVersion = true;
  const std::string withoutHeader = StreamOf(*c);
  Seed("fuzz_grain_config", "header", 0, withHeader);
  Seed("fuzz_grain_config", "header-file", 1, withHeader);
  Seed("fuzz_grain_config", "no-header", 0, withoutHeader);
  Seed("fuzz_grain_config", "no-header-file", 1, withoutHeader);
}

// The measurement files of the system library: the demo's method list, value
// extensions with a method, matrix and laboratory, the built-in import
// filters and two installation paper formats.
void MesSystemFileSeeds(const fs::path& root) {
  Seed("fuzz_mes_system_files", "method_list", 2, ReadFile(root / "SYSLIB" / "Methoden_Import.txt"));
  // Registers the measurement classes before objects of them are created.
  AddMeasurementSystemLibraryClasses();
  auto ext = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
  // The second entry has no third field, so the list covers lines with and without it.
  ext->GetMethods()->ImportMethods({u"1;Electrode;DIN 38404", u"2;Titration"});
  // The collection returns a base pointer; the cast is valid because the class info passed in
  // names the same class. Keep the two in step.
  static_cast<TSClass_MesValueMatrix*>(
      ext->GetMatrixes()->AddClassToCollection(TSClass_MesValueMatrix::StaticClassInfo()))
      ->SetName(u"Groundwater");
  static_cast<TSClass_MesValueLaboratory*>(
      ext->GetLaboratories()->AddClassToCollection(TSClass_MesValueLaboratory::StaticClassInfo()))
      ->SetName(u"Lab North");
  Seed("fuzz_mes_system_files", "extensions", 0, StreamOf(*ext));
  auto filters = TS_Stavix::CreateRoot<TSClass_DataSeqImportFiltersDefs>();
  // Fills the list from code, so this seed does not depend on a file in the demo.
  filters->InitDefaultFilters();
  Seed("fuzz_mes_system_files", "filters", 3, StreamOf(*filters));
  AddSystemPaperSizesClasses();
  auto papers = TS_Stavix::CreateRoot<TSClass_SystemPaperSizes>();
  for (const char16_t* name : {u"Site sheet", u"Strip"})
    static_cast<TSClass_PaperSize*>(
        papers->PaperSizes()->AddClassToCollection(TSClass_PaperSize::StaticClassInfo()))
        ->SetName(name);
  Seed("fuzz_mes_system_files", "paper_sizes", 4, StreamOf(*papers));
}

// A section's scene list: the default scenes and one scene of every other
// kind, in the current form (read from memory and through the file loader),
// and a one-scene list of version 16 with 8-bit texts.
void SectionSceneSeeds() {
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->CheckDefaultScenes();
  // Adds the other kinds from the list that the class itself offers, so a kind added there reaches
  // the seed without a change here.
  for (const TSectionSceneKind& kind : TSClass_SectionScenes::NewSceneKinds())
    list->AddScene(GetMessage(kind.NameMsg), kind.Type);
  const std::string current = StreamOf(*list);
  Seed("fuzz_section_scenes", "current", 0, current);
  Seed("fuzz_section_scenes", "current-file", 1, current);
  // Header (old stream class id 3101, identifier, version 0.16), then the
  // list (class 222) with one scene (class 221): id 7 and an 8-bit name.
  std::string v16 = std::string("\x1D\x0C\x0F\x00", 4) + "Stavix20-SSCENE" + std::string("\x00\x10", 2);
  // The length is given because the literals contain zero bytes; without it the string would end
  // at the first one. The class number is stored low byte first: DE 00 is 222, and DD 00 in the
  // next line is 221.
  v16 += std::string("\x01\x00\xDE\x00\x01\x00\x00\x00", 8);
  v16 += std::string("\x01\x00\xDD\x00\x02\x00\x00\x00", 8);
  v16 += std::string("\x03\x01\x07", 3);
  // The count 05 00 matches the five bytes of the name, the last of which lies outside ASCII. If
  // the name changes, the count must change with it.
  v16 += std::string("\x02\x03\x05\x00", 4) + "Name\xE9";
  Seed("fuzz_section_scenes", "version16", 0, v16);
}

// A site plan's scene list: the four default scenes with a grid by step
// count and a symbol read from data, read with its own text mode (selector
// 0) and after a caller asked for 8-bit texts (selector 1); and the same
// bytes marked as version 0.16 (8-bit texts).
void SitePlanSceneSeeds() {
  auto scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  // The scenes are addressed straight after creation, without adding any, since a new list already
  // has its four defaults.
  scenes->Scene(0)->SetGraphicLayerID(3);
  scenes->Scene(0)->FrameObject()->Grid()->SetUseStepCount(true);
  scenes->Scene(1)->SymbolObject()->SizeType()->SetReadFromData(true);
  scenes->Scene(1)->SymbolObject()->SizeType()->SetDataSource(u"SYMSIZE");
  scenes->Scene(3)->SetOffsetY(-20);
  const std::string list = StreamOf(*scenes);
  Seed("fuzz_siteplan_scenes", "list", 0, list);
  Seed("fuzz_siteplan_scenes", "list-8bit-caller", 1, list);
  std::string v16 = list;
  // The identifier has 15 characters, so behind the class id (2 bytes) and the length (2) the
  // major version is byte 19 and the minor byte 20. Just this mark changes; the rest stays as
  // currently written.
  v16[20] = char(16);
  Seed("fuzz_siteplan_scenes", "list-v16", 0, v16);
}

// A map of a query layer and a shape document layer with settings, current
// and as version 2 and 3 (the version byte behind the identifier).
void GISMapSeeds() {
  auto map = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  map->GetMapSettings()->SetEPSGCode(31467);
  map->GetMapSettings()->SetHierarchy(u"All Layer");
  auto* query = static_cast<TSClass_EGIS_LayerQuery*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerQuery::StaticClassInfo()));
  query->SetDisplayName(u"Boreholes");
  query->SetTemplateObjID(u"DEMO01");
  auto* shp = static_cast<TSClass_EGIS_LayerADC*>(
      map->EGIS_Layers()->AddClassToCollection(TSClass_EGIS_LayerADC::StaticClassInfo()));
  shp->SetDisplayName(u"Site");
  shp->LayerBasic()->SetLayerType(lt_SHP);
  shp->SetADC_ID(7);
  shp->SpecialParams()->SetParamString(u"XMIN=0\r\nYMIN=0\r\nXMAX=10\r\nYMAX=10");
  const std::string current = StreamOf(*map);
  Seed("fuzz_gis_map_stream", "map", 0, current);
  Seed("fuzz_gis_map_stream", "map-resave", 1, current);
  // old class id (2), identifier length (2), identifier, major version
  const size_t version = 4 + std::char_traits<char>::length("Stavix20-StavixEmbeddedGISMap");
  // The values are raw bytes, not digits. The identifier has 29 characters, so the byte replaced
  // is number 33, and adding '0' gives the seed names map-v2 and map-v3.
  for (char v : {char(2), char(3)}) {
    // Starts from the unchanged bytes each time, so the variants differ from the current form in
    // that one byte.
    std::string old = current;
    old[version] = v;
    Seed("fuzz_gis_map_stream", std::string("map-v") + char('0' + v), 0, old);
  }
}

}  // namespace

// The users configuration and the map page's configuration of the demo, an
// update list with one build, and a marker image.
void ConfigFileSeeds(const fs::path& root) {
  Seed("fuzz_config_files", "users", 0, ReadFile(root / "CONFIG" / "StavixUsers.set"));
  Seed("fuzz_config_files", "google", 1, ReadFile(root / "CONFIG" / "GoogleConfig.set"));
  Seed("fuzz_publications", "demo_spc", 0, ReadFile(root / "CONFIG" / "Demo.SPC"));
  Seed("fuzz_publications", "demo_spc_file", 1, ReadFile(root / "CONFIG" / "Demo.SPC"));
  AddUpdateClasses();
  auto build = TS_Stavix::CreateRoot<TSClass_BuildUpdate>();
  build->SetVersion(u"8.0");
  build->SetBuildNr(u"S8000101");
  build->SetBuildTime(46357.5);
  build->UpdateActions()->FillUpdateActionsFiles({u"stavix.exe", u"CONFIG\\GoogleConfig.set"});
  auto updates = TS_Stavix::CreateRoot<TSClass_Updates>();
  // The list gets a raw pointer while build keeps its owner, which lives until the end of the
  // function and so outlasts the save below.
  updates->AddBuildUpdate(build.get());
  Seed("fuzz_config_files", "updates", 2, StreamOf(*updates));
  // The explicit length of 33 is needed because the data contains zero bytes; a plain literal
  // would end after the eighth byte.
  const std::string png(
      "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x03\x00\x00\x00\x02\x08\x02\x00"
      "\x00\x00\x12\x16\xf1\x4d",
      33);
  Seed("fuzz_config_files", "marker", 3, png);
}

// Returns 2 for a wrong number of arguments, 1 when a seeder raises and 0 otherwise. The first
// exception stops the run, and the seeds written until then stay in the corpus.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_make_seeds DEMO_ROOT CORPUS_DIR\n");
    return 2;
  }
  try {
    // Comes first because the seeders create and load objects of these classes; some of them
    // register further classes themselves.
    fuzz::RegisterClassesOnce();
    // Made absolute because this path also goes into the demo site's configuration, where it
    // should not depend on the current directory.
    const fs::path root = fs::absolute(argv[1]);
    gCorpus = fs::absolute(argv[2]);
    HttpAndCommandSeeds(root);
    SettingsSeeds(root);
    LibrarySeeds(root);
    TextSeeds();
    SnippetLayoutSeeds();
    PictureSeeds(gCorpus);
    StoredSeeds();
    GrainConfigSeeds();
    MesSystemFileSeeds(root);
    SectionSceneSeeds();
    SitePlanSceneSeeds();
    GISMapSeeds();
    ConfigFileSeeds(root);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
