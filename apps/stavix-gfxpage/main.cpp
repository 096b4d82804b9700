// stavix-gfxpage OUTDIR: writes the gfx test page as gfxpage.png,
// gfxpage.pdf and gfxpage.emf into OUTDIR.
#include <cstdio>
#include <exception>
#include <string>

#include "GfxTestPage.h"
#include "graphics/GfxCairo.h"
#include "graphics/GfxMetafile.h"
#include "graphics/GfxRecording.h"

int main(int argc, char** argv) {
  using namespace stavix;
  using namespace stavix::gfx;
  if (argc != 2) {
    std::fprintf(stderr, "usage: stavix-gfxpage OUTDIR\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  try {
    RecordingDC rec(TRect{0, 0, kTestPageWidth, kTestPageHeight});
    DrawTestPage(rec);
    const auto page = rec.TakeRecording();

    CairoRasterDC png(kTestPageWidth, kTestPageHeight);
    page->PlayTo(png);
    png.SaveToFile(dir + "gfxpage.png");

    // the PDF at 96 dpi: one device pixel is 0.75 points
    CairoVectorDC pdf(dir + "gfxpage.pdf", 96);
    pdf.StartPage(kTestPageWidth, kTestPageHeight);
    page->PlayTo(pdf);
    pdf.Finish();

    SaveMetafile(*page, MetafileKind::EMF, dir + "gfxpage.emf");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "stavix-gfxpage: %s\n", e.what());
    return 1;
  }
  return 0;
}
