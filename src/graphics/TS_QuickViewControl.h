#pragma once
// The base of the quick-view controls (layout interfaces): small persistent
// objects that carry one kind of setting of a layout (a scale, a time
// interval, the content of a text, ...). Elements see controls through this
// base; the layouts area defines the controls and the configuration that
// creates, prepares and applies them.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TLTO_CalculatedLocTypeVars;

class TSClass_QVC_Elementar : public TS_Stavix {
  STAVIX_CLASS(TSClass_QVC_Elementar, TS_Stavix)
 public:
  // Calculated location-type variables the control adds; none by default.
  virtual void AddCalculatedLocTypeVars(TLTO_CalculatedLocTypeVars& CalculatedLocTypeVars) {
    (void)CalculatedLocTypeVars;
  }
  // The number of portal parameters (-1: none); with a list, one description
  // per parameter is appended.
  virtual int32_t GetPortalParameterInfo(std::vector<String>* AList) const {
    (void)AList;
    return -1;
  }
  // The name by which a request line may select the control (empty: none).
  virtual String GetPortalName() const { return String(); }
  // Request values, by position.
  virtual void AssignPortalParams(const std::vector<String>& Params) { (void)Params; }
  // The values as Name=Value lines.
  virtual void GetPortalParams(std::vector<String>& Params) const { (void)Params; }
  virtual String GetPortalFrameHTML() const { return String(); }
  virtual void SetPortalFrameHTML(const String& AValue) { (void)AValue; }
};

}  // namespace stavix
