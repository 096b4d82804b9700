// Feeds arbitrary bytes to the depth scale as a layout stores it: its
// settings read from a stream, then the page parameters, tick labels and
// label places over a page whose depths, output scale and frame elevation
// come from the input too. The ticks of a page stay within their bound
// whatever step, factor or range the settings hold.
#include <cstring>

#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "boreholelogs/TS_DrawDepthScale.h"
#include "core/StavixStream.h"

using namespace stavix;

namespace {

double TakeReal(std::string_view& rest) {
  double v = 0;
  if (rest.size() >= sizeof v) {
    std::memcpy(&v, rest.data(), sizeof v);
    rest.remove_prefix(sizeof v);
  }
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    std::string_view rest = in.Rest;
    const double tBeg = TakeReal(rest), tEnd = TakeReal(rest), outScale = TakeReal(rest), elevation = TakeReal(rest);
    auto ds = TS_Stavix::CreateRoot<TSClass_DepthScale>();
    TStavixStream s(Bytes(rest.begin(), rest.end()));
    ds->LoadStavixClassFromStream(s);
    const TSClass_DepthScaleAxis* axis = ds->Axis();
    TDepthScaleInput input;
    input.Direction = axis->Direction();
    input.UserRange = axis->UserRange();
    input.RangeFrom = axis->RangeFrom();
    input.RangeTo = axis->RangeTo();
    input.Step = axis->Step();
    input.UseAnzahlHaupt = axis->UseAnzahlHaupt();
    input.AnzahlHaupt = axis->AnzahlHaupt();
    input.StartByNull = axis->StartByNull();
    input.AnzKomma = ds->Text()->AnzKomma();
    input.Factor = axis->Factor();
    input.OutScale = outScale;
    input.Elevation = elevation;
    input.PageMeter = tEnd - tBeg;
    input.YWide = 2970;
    const TDepthScalePage page = DepthScalePageParameters(input, tBeg, tEnd, int32_t(in.Selector));
    STAVIX_FUZZ_CHECK(double(page.EndM) - double(page.BegM) <= 100000);
    STAVIX_FUZZ_CHECK(page.UsedStep > 0 && page.UsedFactor > 0);
    // the first and last ticks of the page, labelled and placed
    for (int32_t m = page.BegM; m <= page.EndM; ++m) {
      if (m - page.BegM > 50 && page.EndM - m > 50) m = page.EndM - 50;
      (void)DepthScaleLabelText(input, page, m);
      (void)DepthScaleValueY(input, page, 0, DepthScaleLabelValue(input, page, m));
    }
  } catch (const std::exception&) {
  }
  return 0;
}
