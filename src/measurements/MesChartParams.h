// What the measurement series read of a chart's parameters: the legend
// macros of a chart and the options of a time-line calculation. The chart
// parameter classes live in a higher area and implement these interfaces.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_String.h"

namespace stavix {

// One legend macro: the stored macro text and its run-time result. The
// chart's legend macro (TSClass_LegendMacro, charts) implements it; tests may
// pass their own (TMesLegendMacroList below).
class IMesLegendMacro {
 public:
  virtual ~IMesLegendMacro() = default;
  virtual String Macro() const = 0;
  virtual String LegendText() const = 0;
  virtual void SetLegendText(const String& text) = 0;
};

// The legend macros of a chart, in order (TSClass_LegendMacros, charts).
class IMesLegendMacros {
 public:
  virtual ~IMesLegendMacros() = default;
  virtual int Count() const = 0;
  virtual IMesLegendMacro& Item(int index) = 0;
};

// Plain legend macros held in a list, as tests fill them.
class TMesLegendMacroList final : public IMesLegendMacros {
 public:
  struct Entry final : IMesLegendMacro {
    explicit Entry(String macro) : MacroText(std::move(macro)) {}
    String Macro() const override { return MacroText; }
    String LegendText() const override { return Text; }
    void SetLegendText(const String& text) override { Text = text; }
    String MacroText;
    String Text;
  };
  void Add(const String& macro) { entries_.emplace_back(macro); }
  int Count() const override { return int(entries_.size()); }
  IMesLegendMacro& Item(int index) override { return entries_.at(size_t(index)); }

 private:
  std::vector<Entry> entries_;
};

// How a time line is calculated (bit n = option n).
enum TTimeLineCalculationOption : int {
  tlcop_NULLNumericToZero,    // an empty numeric parameter counts as 0 in the formula
  tlcop_SortResultByTime,     // the result is sorted by time at the end
  tlcop_AddSMPIDs,            // column 5 receives the sample id
  tlcop_AddNULLValuePoints    // a row without a value still yields a time-only point
};
using TTimeLineCalculationOptions = uint32_t;
constexpr TTimeLineCalculationOptions TimeLineOpt(TTimeLineCalculationOption o) { return 1u << o; }

}  // namespace stavix
