// The quick-view (layout interface) settings a portal link applies to its
// target layout: a quick-view class and the values of its parameters.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_SLQLSettingParam.h"

namespace stavix {

class TSClass_SLQLSettingParams;

// What the quick-view configuration knows of a quick-view parameter class.
struct TSLQuickViewClassInfo {
  String UserName;
  // The number of portal parameters the class answers: -1 for a class
  // without portal parameters, which describes none.
  int32_t ParamCount = 0;
  std::vector<String> ParamDescriptions;
};

// The quick-view configuration describes its parameter classes by class
// identifier; false for an identifier it does not know.
class ISLQuickViewClassCatalogue {
 public:
  virtual ~ISLQuickViewClassCatalogue() = default;
  virtual bool FindQuickViewClass(uint16_t ClassID, TSLQuickViewClassInfo& Info) const = 0;
};
// Set once at start-up by the layouts' quick-view controls (nullptr: no
// quick-view class is known, every class identifier is "not defined").
void SetSLQuickViewClassCatalogue(const ISLQuickViewClassCatalogue* Catalogue);
const ISLQuickViewClassCatalogue* SLQuickViewClassCatalogue();

// 1 QVClassID, 2 QVCParams.
class TSClass_SLQLSetting : public TS_Stavix, public ISLQLSettingParamDescriptions {
  STAVIX_CLASS(TSClass_SLQLSetting, TS_Stavix)
 public:
  void InitProperties() override;
  // The class's user name and "(<n> Parameters required)"; "not defined"
  // for an unknown class.
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }
  String QVParamDescription(int index) const override;

  uint16_t QVClassID() const { return GetPVWord16(1); }
  void SetQVClassID(uint16_t v) { SetPVWord16(1, v); }
  TSClass_SLQLSettingParams* QVCParams() const;

  // Appends "&QLConfig<n>=<class>" and "~Param<j>=<value>" per parameter.
  void AppendRequestText(int n, const TLinkValueTranslate& translate, String& request) const;
};

class TSClass_SLQLSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLQLSettings, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  TSClass_SLQLSetting* Item(int index) const;
  TSClass_SLQLSetting* AddSetting(uint16_t ClassID);
  void AppendRequestText(const TLinkValueTranslate& translate, String& request) const;
};

}  // namespace stavix
