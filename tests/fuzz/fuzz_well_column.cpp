// Feeds arbitrary bytes to the well column: the first part is read as a
// stored well column element (its settings as a layout holds them), the
// second gives its pictures (pipes, special installations, backfill, depth
// marks and texts with any graphic type, draw order, diameter, wall
// thickness and depth). The column is calculated as the master of a group
// and one page drawn onto the recording device and into an export group.
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>

#include "FuzzClasses.h"
#include "boreholelogs/TS_DrawWell.h"
#include "core/StavixStream.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/GrfExpGroup.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_ScaleParams.h"

using namespace stavix;

namespace {

// The bytes of the second part read as small numbers.
struct Reader {
  std::string_view Data;
  size_t At = 0;
  // Past the end every read gives 0, so a picture cut off by the end of the input is completed
  // with zeros and no caller has to check the length.
  uint8_t Byte() { return At < Data.size() ? uint8_t(Data[At++]) : 0; }
  // The bytes are widened to uint32_t before the shift, since a byte of 0x80 or more shifted by 24
  // would overflow a signed int.
  int32_t Int() { return int32_t(uint32_t(Byte()) | uint32_t(Byte()) << 8 | uint32_t(Byte()) << 16 | uint32_t(Byte()) << 24); }
  // A signed 16-bit count of hundredths, so depths run from -327.68 to 327.67 and are always
  // finite.
  double Depth() { return double(int16_t(uint16_t(Byte()) | uint16_t(Byte()) << 8)) / 100.0; }
  bool More() const { return At < Data.size(); }
};

// Stands in for the borehole behind the column. Elevation is 0 and the version calls do nothing,
// so what varies comes from CalcPictures.
class FuzzWellLocation final : public IWellLocation {
 public:
  explicit FuzzWellLocation(std::string_view data) : data_(data) {}
  double Elevation() const override { return 0; }
  uint8_t WellTranslation() const override { return 0; }
  String DefaultTextMacro(uint8_t, int) const override { return String(); }
  String VersionName(const String& v) const override { return v; }
  void SaveVersion() override {}
  void SelectVersion(const String&) override {}
  void RestoreVersion() override {}
  bool CalcPictures(const TWellPictureRequest&, TWellPictureResult& r) override {
    // A fresh reader starts at the first byte on every call, so repeated calls for one input
    // deliver the same pictures.
    Reader in{data_};
    r.MaxDum = in.Int();
    r.RohrAbst = in.Int();
    r.RohrBeg = in.Int();
    r.NeedKorr = in.Byte() & 1;
    r.HasVFDum = in.Byte() & 1;
    // Both limits start at 0, so the range always includes depth 0: a single picture from 2.00 to
    // 5.00 gives 0 to 5, not 2 to 5.
    r.MinT = 0;
    r.MaxT = 0;
    // at most 64 pictures
    for (int n = 0; n < 64 && in.More(); ++n) {
      // 0 is a pipe, 1 a special installation, 2 backfill, 3 a depth mark and 4 a text.
      const uint8_t kind = in.Byte() % 5;
      // Two depths are read for every kind. Marks and texts use only the first, yet the second
      // still widens the range. Nothing orders the pair, hence the min and max of both below.
      const double hg = in.Depth(), lg = in.Depth();
      r.MinT = std::min(r.MinT, std::min(hg, lg));
      r.MaxT = std::max(r.MaxT, std::max(hg, lg));
      if (kind <= 1) {
        TDrawSign sign;
        sign.BackColor = uint32_t(in.Int());
        sign.Transparent = in.Byte() & 1;
        TSVO_WellPic p(uint8_t(in.Byte() % 10), hg, lg, in.Int(), in.Int(), double(in.Int()) / 16.0, sign,
                       in.Byte(), in.Byte() % 9, in.Byte() % 6, in.Byte());
        (kind == 0 ? r.Pipes : r.Specials)->Add(p);
      } else if (kind == 2) {
        TSVO_BackFillPic b;
        b.HG = hg;
        b.LG = lg;
        b.Dum = in.Int();
        r.BackFill->Add(b);
      } else if (kind == 3) {
        r.Depths->Add(hg);
      } else {
        TSVO_WellTextPic t;
        t.Teufe = hg;
        t.Align = in.Byte() % 3;
        t.FolgDum = in.Int();
        t.HalfDum = in.Int();
        t.Beschrift = u"text of the well";
        t.DrawMurmel = in.Byte() & 1;
        r.Texts->Add(t);
      }
    }
    // Only depth marks or pipes count as a result; an input with nothing but backfill, special
    // installations or texts returns false although its lists are filled.
    return r.Depths->Count() > 0 || r.Pipes->Count() > 0;
  }

 private:
  std::string_view data_;
};

// The column under test, changed only in where its pictures come from: each FrameLocation call
// hands out a new location over the same bytes.
class FuzzWell : public TSClass_DrawWell {
  STAVIX_CLASS(FuzzWell, TSClass_DrawWell)
 public:
  std::unique_ptr<IWellLocation> FrameLocation() const override {
    return std::make_unique<FuzzWellLocation>(Pictures);
  }
  // A view, not a copy: the input's bytes must outlive the well.
  std::string_view Pictures;
};
STAVIX_IMPLEMENT_CLASS(FuzzWell, TSClass_DrawWell)

// A group with scale parameters and a page table whose master is the well.
class FuzzWellGroup : public TS_Stavix, public IGraphicElementGroup {
  STAVIX_CLASS(FuzzWellGroup, TS_Stavix)
 public:
  TRect GroupExtent() const override { return TRect{0, 0, 2100, 2970}; }
  bool InParentUpdate() const override { return false; }
  void ParentUpdate(TSClass_GraphicElementar&, TSL_PUType) override {}
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return Master; }
  void CreateAllPictures() override {}
  void CheckScaleField() override {}
  int32_t GroupPageCount() const override { return Pages.PageCount; }
  TSClass_ScaleParams* GroupScaleParams() const override { return Params.get(); }
  TSClass_GraphicElementar* GroupMasterElement() const override { return Master; }
  // Hands out the group's own table, so page changes made through the pointer stay visible to
  // GroupPageCount.
  TFlexPages* GroupFlexPages() override { return &Pages; }

  StavixPtr<TSClass_ScaleParams> Params = TS_Stavix::CreateRoot<TSClass_ScaleParams>();
  // Not owned, and null until the harness enters the loaded well.
  TSClass_GraphicElementar* Master = nullptr;
  TFlexPages Pages;
};
STAVIX_IMPLEMENT_CLASS(FuzzWellGroup, TS_Stavix)

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(2);
  try {
    auto group = TS_Stavix::CreateRoot<FuzzWellGroup>();
    // Bit 0 sets the automatic scale, bit 1 the user break, and the upper six bits its value, 0 to
    // 63. Bit 7 also picks the output below: 0x87 turns both on, breaks by 33 and draws for the
    // screen.
    group->Params->SetAutoScale(in.Selector & 1);
    group->Params->SetUserBreak(in.Selector & 2);
    group->Params->SetUserBreakBy(double(in.Selector >> 2));
    auto well = TS_Stavix::CreateRuntime<FuzzWell>(group.get());
    TStavixStream s(Bytes(parts[0].begin(), parts[0].end()));
    well->LoadStavixClassFromStream(s);
    well->Pictures = parts[1];
    // Set after the load, so the well is the master whatever the stream held.
    well->IsMaster = true;
    group->Master = well.get();
    gfx::MeasureDC measure;
    well->CreateElementPictures();
    // The layout is calculated against a measuring device before anything is drawn; both drawings
    // below follow from this one calculation.
    well->CalcDraw(&measure);
    int32_t w = 0;
    double from = 0, to = 0;
    well->GetMinElWide(-1, w, from, to);
    (void)well->SetNewHorScale();
    TSL_DrawOptions opt;
    opt.OutDest = (in.Selector & 0x80) ? SLDT_Screen : SLDT_Printer;
    TSL_RenderSettings render;
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970});
    // Each call has one target: here the device without an export group, below the export group
    // without a device.
    well->DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, render);
    TGrfExpRecorder exported;
    opt.OutDest = SLDT_DXF;
    well->DrawToDevice(nullptr, &exported, TWO_System::CreatePage(2100, 2970), opt, render);
  } catch (const std::exception&) {
  }
  return 0;
}
