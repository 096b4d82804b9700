/*
 * Forwards each map page request to the process's map helper, looked up afresh on each call, and
 * gives a neutral answer when there is none.
 */
#include "queries/SQGoogleMapPage.h"

#include <vector>

#include "service/GoogleHelper.h"
#include "service/TS_GoogleConfiguration.h"

namespace stavix {

namespace {

class TGoogleMapPageBuilder : public TSQ_MapPageBuilder {
 public:
  int32_t GetEPSGCode() const override {
    const TGoogleHelper* helper = GoogleHelper();
    // Without a helper the code is 0, so callers must be ready for that value.
    return helper ? helper->GetEPSGCode() : 0;
  }
  String PrepareGoogleMapHTML(bool& showMessageOnly, std::vector<String>& tempFiles) const override {
    showMessageOnly = false;
    const TGoogleHelper* helper = GoogleHelper();
    if (!helper) return String();
    bool prepareError = true;
    return helper->PrepareGoogleMapHTML(prepareError, tempFiles);
  }
  uint8_t GetMaxConfiguredCount() const override {
    const TGoogleHelper* helper = GoogleHelper();
    return helper ? helper->MaxConfiguredCount() : 0;
  }
  bool CoordToGeoCS(int32_t epsgCode, double& y, double& x) const override {
    const TGoogleHelper* helper = GoogleHelper();
    // Without a helper && stops before the conversion: the result is false and y and x keep their
    // values.
    return helper && helper->CoordToGeoCS(epsgCode, y, x, x, y);
  }
  String GetLocationHtmlFragment(const String& xText, const String& yText, bool last, const String& name,
                                 const String& id) const override {
    const TGoogleHelper* helper = GoogleHelper();
    // Unlike the page itself, which stays empty without a helper, a location then gets the base
    // class's fragment.
    return helper ? helper->GetLocationHtmlFragment(xText, yText, last, name, id)
                  : TSQ_MapPageBuilder::GetLocationHtmlFragment(xText, yText, last, name, id);
  }
};

}  // namespace

std::shared_ptr<const TSQ_MapPageBuilder> SQ_CreateGoogleMapPageBuilder() {
  // The builder holds no state, so it may be created before the helper exists.
  return std::make_shared<TGoogleMapPageBuilder>();
}

}  // namespace stavix
