// The grain-size macros that texts of grain-size charts and of grain-size
// reports may use, with the messages that caption them in the editors.
#pragma once

#include <cstdint>
#include <vector>

namespace stavix {

// A grain macro as the editors offer it: its name (without the "$" signs)
// and the message that captions it.
struct TGrainMacro {
  const char16_t* Macro;
  uint16_t CaptionMsg;
};

// The values calculated from an analysis' curve and its entries.
inline const std::vector<TGrainMacro>& GrainCalculatedMacros() {
  static const std::vector<TGrainMacro> macros{
      {u"%GRAININDICATORS", 5404}, {u"%GRAINKeyName", 5412},     {u"%GRAIN_U", 5405},
      {u"%GRAIN_C", 5411},         {u"%GRAINKf_Beyer", 5406},    {u"%GRAINKf_BeyerLagerung", 8378},
      {u"%GRAINKf_Hazen", 5407},   {u"%GRAINKf_Seelheim", 5409}, {u"%GRAINKf_USBR", 5408},
      {u"%GRAINExNr", 5319},       {u"%GRAINExType", 5321},      {u"%GRAINExPerson", 5322},
      {u"%GRAINAccDate", 5323},    {u"%GRAINExDate", 5324},      {u"%GRAINComment", 1825},
      {u"%GRAINSoilType", 1822},   {u"%GRAINd10", 5391},         {u"%GRAINd30", 5392},
      {u"%GRAINd50", 5602},        {u"%GRAINd60", 5393},         {u"%GRAINd90", 5603}};
  return macros;
}

// The values of an analysis' additional information.
inline const std::vector<TGrainMacro>& GrainAddonMacros() {
  static const std::vector<TGrainMacro> macros{{u"%GRAINDg", 5678},
                                               {u"%GRAINFg", 5679},
                                               {u"%GRAINDs", 5680},
                                               {u"%GRAINKorngrp", 5681},
                                               {u"%GRAINDIN18196", 9245}};
  return macros;
}

// The grain-size macros offered for the legends of grain-size charts, in
// order: the calculated values, then the additional information.
inline const std::vector<TGrainMacro>& GrainChartLegendMacros() {
  static const std::vector<TGrainMacro> macros = [] {
    std::vector<TGrainMacro> all = GrainCalculatedMacros();
    const std::vector<TGrainMacro>& addon = GrainAddonMacros();
    all.insert(all.end(), addon.begin(), addon.end());
    return all;
  }();
  return macros;
}

}  // namespace stavix
