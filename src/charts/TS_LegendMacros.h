#pragma once
// Legend macros: the macro texts of the legend lines of a series (data
// sequences, charts and time-line charts) with the texts they expand to.
#include "core/TS_OBJ.h"
#include "measurements/MesChartParams.h"

namespace stavix {

class TSClass_LegendMacro : public TS_Stavix, public IMesLegendMacro {
  STAVIX_CLASS(TSClass_LegendMacro, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Its position, ": " and the macro cut to 15 characters ("..." when longer).
  String GetUserClassName() const override;

  String Macro() const override { return GetPVString(1); }
  void SetMacro(const String& v) { SetPVString(1, v); }
  // Run-time: the expanded text, filled by the element that evaluates the macros.
  String LegendText() const override { return FLegendText; }
  void SetLegendText(const String& text) override { FLegendText = text; }

 private:
  String FLegendText;
};

class TSClass_LegendMacros : public TS_Stavix, public IMesLegendMacros {
  STAVIX_CLASS(TSClass_LegendMacros, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  int Count() const override { return TS_Stavix::Count(); }
  // The macro at the position (std::out_of_range outside the list).
  IMesLegendMacro& Item(int index) override;
  TSClass_LegendMacro* Macro(int index) const;
  TSClass_LegendMacro* AddMacro(const String& AMacro);

  // The expanded text at the position, "?" outside the list.
  String GetLegendText(int MacroIndex) const;
  String GetMasterLegendText() const { return GetLegendText(0); }
  // The macro of the first entry, empty when there is none.
  String GetMasterLegendMacro() const;
  void ResetLegendTexts();
};

void AddLegendMacroClasses();

}  // namespace stavix
