// stavix-dev ROOT wells [LOCATION]
// The well and layer pictures of a borehole of the demo project DEMO01
// (location 1 unless given), one a line: backfill ranges, pipe elements and
// their texts (a filter pipe names its filter), groundwater levels in depth
// order, samples and the layer texts of the default macro.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoSession.h"
#include "DevCommands.h"
#include "core/Ext_Str.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

String Depth(double d) { return Ext_Str::FloatToDotStrFixed(2, d); }

void Print(const String& line) { std::printf("%s\n", ToUtf8(line).c_str()); }

}  // namespace

// Returns 2 for a wrong call, 1 when the demo session does not open and 0 once the lines are
// printed. There is no try block here, so a std::exception from loading or calculating goes up to
// main, which prints it and returns 1.
int RunWellsCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT wells [LOCATION]\n");
    return 2;
  }
  int32_t location = 1;
  // Without an argument the parse is skipped and location stays 1. A parsed number must also be
  // positive, so "0" and "-3" are refused like "abc", before the session is opened.
  if (!args.empty() && (!Ext_Str::TryTextToInt(FromUtf8(args[0]), location) || location <= 0)) {
    std::fprintf(stderr, "stavix-dev wells: '%s' is no location id\n", args[0].c_str());
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("wells", root)) return 1;
  TSClass_DatabaseProject* project = session.DemoProject();
  // Every picture list below is calculated from this one object, so it is loaded and prepared
  // first. The trc read from it then goes into the well, sample and layer calculations alike.
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  project->OBJECT_LoadByID(*o, location, TTableTypeSet(), TTableTypeSet());
  o->RUNTIME_PrepareForGraphic();
  const uint8_t trc = o->TRC_GetMainDrvNumb();

  // the well column with the default texts; a filter text names the filter
  TWellTextSettings texts;
  for (TWellTableTextSetting& s : texts.Items) o->WELL_CreateDefaultTranslations(trc, s);
  // Has to follow the loop, which runs the default setup over every item, index 4 included, and
  // could overwrite a template set earlier.
  texts.Items[4].Template = u"$INVNAME$";
  TSVO_BackFillPics backfill;
  TSVO_WellPics pipes, specials;
  TSVO_WellDepthPics depths;
  TSVO_WellTextPics wellTexts;
  double minT = 0, maxT = 0;
  int32_t maxDum = 0, rohrAbst = 0, rohrBeg = 0;
  bool needKorr = false, hasVFDum = false;
  // Of the lists handed in here, backfill, pipes and wellTexts are printed below.
  o->WELL_CalcPictures(trc, trc, 0, texts, false, false, TSV_ASBHideRT{}, 1, backfill, pipes, specials, depths,
                       wellTexts, minT, maxT, maxDum, rohrAbst, rohrBeg, needKorr, hasVFDum);
  for (int i = 0; i < backfill.Count(); ++i)
    Print(u"backfill " + Depth(backfill[i].HG) + u" " + Depth(backfill[i].LG) + u" " + IntToStr(backfill[i].Dum));
  for (int i = 0; i < pipes.Count(); ++i)
    Print(u"pipe " + IntToStr(pipes[i].Folge) + u" " + Depth(pipes[i].HG) + u" " + Depth(pipes[i].LG) + u" " +
          IntToStr(pipes[i].Dum));
  // A line break inside a text would split its entry over several output lines. Each break
  // character becomes one blank, so a CR LF pair leaves two.
  for (int i = 0; i < wellTexts.Count(); ++i) {
    String text = wellTexts[i].Beschrift;
    for (char16_t& c : text)
      if (c == u'\r' || c == u'\n') c = u' ';
    Print(u"text " + Depth(wellTexts[i].Teufe) + u" " + text);
  }

  TSVO_GWaterPics water;
  o->GWATER_CalculatePictures(String(), water, CWB_GWSet());
  for (int i = 0; i < water.Count(); ++i)
    Print(u"groundwater " + Depth(water[i].LG) + u" kind " + IntToStr(water[i].GWType));

  TSVO_SamplePics samples;
  o->SAMPLES_CalculatePictures(trc, trc, 0, 0, 1, true, String(), u"$INVID$", String(), String(), false, String(),
                               samples, u"INVZBEG", u"INVZEND");
  for (int i = 0; i < samples.Count(); ++i)
    Print(u"sample " + Depth(samples[i].HG) + u" " + Depth(samples[i].LG) + u" " + samples[i].TheText);

  // WLLAYERS is the fallback name and is not checked here. The lookup below is null when the
  // object has neither table; then no layer line is printed and the command still returns 0.
  const String layerTable = o->TABLES_FindTable(u"BHLAYERS") ? u"BHLAYERS" : u"WLLAYERS";
  if (TSClass_Table* layers = o->TABLES_FindTable(layerTable)) {
    const String macro = o->LAYERS_GetDefaultMacro(layerTable, trc, TWB_WhatText::Klartext);
    TSVO_LayerTexts layerTexts;
    o->LAYERS_CalculateMacro(layers, layerTable, trc, 0, 0, true, TransOpt(to_UseChar13), macro, 1, layerTexts,
                             nullptr);
    for (int i = 0; i < layerTexts.Count(); ++i) {
      String text = layerTexts[i].TheText;
      for (char16_t& c : text)
        if (c == u'\r' || c == u'\n') c = u' ';
      Print(u"layer " + Depth(layerTexts[i].LG) + u" " + text);
    }
  }
  return 0;
}

}  // namespace stavix
