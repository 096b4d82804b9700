// The AGS rows of the ground-description layers of a location object and
// the AGS legend that a layer query's classification gives the layers.
#include "objects/TS_StavixObjectAGS.h"

#include <cstdio>
#include <exception>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint16_t kClassIdUGLBorehole = 539;
constexpr uint16_t kMsgFileDoesNotExist = 3692;  // "The file %s does not exist."
constexpr uint16_t kMsgLayerQueryFile = 4402;   // the message of classification code 1
constexpr size_t kAGS31LineBase = 237;          // 240 less the quotes and comma of one field
constexpr size_t kAGS31DetlPiece = 190;

// The text as it stands between the quotes of a field.
String Quoted(StringView text) {
  String out;
  out.reserve(text.size() + 2);
  out.push_back(u'"');
  // A quote inside the text is written twice, so a"b becomes "a""b" and a reader of the row can
  // tell it from the closing quote.
  for (char16_t c : text) {
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

void AppendQuoted(String& line, StringView text) {
  if (!line.empty()) line.push_back(u',');
  line += Quoted(text);
}

// The longest front of the text whose quoted form takes at most room characters.
size_t FittingLength(StringView text, size_t room) {
  // Quotes count as two characters, since Quoted doubles them. With room 3 the text a"bc gives 2:
  // the letter takes 1, the quote 2, and b no longer fits. A doubled quote is therefore never
  // split between two lines.
  size_t used = 0, n = 0;
  while (n < text.size()) {
    const size_t width = text[n] == u'"' ? 2 : 1;
    if (used + width > room) break;
    used += width;
    ++n;
  }
  return n;
}

// The geology value translated through the dictionary BRSTBGSC as plain
// text, with a blank after each separator; the value itself when the
// dictionary is missing.
String GeologyText(const String& code) {
  if (code.empty()) return code;
  const TSClass_Dictionary* dictionary = UsableDictionary(GlobalDictionaryRegistration(), u"BRSTBGSC");
  if (!dictionary) return code;
  return dictionary->TRANSLATE_Content(code, 0, TWB_WhatText::Klartext, TransOpt(to_AppendBlanks), false, 0);
}

// The values of the borehole's layers as the rows read them.
bool ReadBoreholeLayers(TS_Stavix& layerData, std::vector<TAGSLayerValues>& out) {
  // False means there is no layer collection to read, while a borehole with no layers answers true
  // and adds nothing. The layers are appended to out, so a caller that reads twice has to clear it
  // in between.
  auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(&layerData);
  TSClass_UGL_LayerData* data = borehole ? borehole->LayerData() : nullptr;
  TSClass_UGL_Layers* layers = data ? data->UGL_Layers() : nullptr;
  if (!layers) return false;
  for (int i = 0; i < layers->Count(); ++i) {
    TSClass_UGL_Layer* layer = layers->Item(i);
    if (!layer) continue;
    TAGSLayerValues v;
    v.Top = layer->Top();
    v.Bottom = layer->Bottom();
    v.Description = layer->DescriptionWithoutLF();
    v.GroundUnit = layer->GroundUnit();
    // Without a description the legend and geology fields stay empty, and AGS_LayerRows then
    // writes no abbreviation rows for the layer.
    if (TSClass_UGL_Description* d = layer->UGL_Description()) {
      v.LegendNumber = d->AGSLegendNumber();
      v.LegendText = d->AGSRuntime2;
      if (TSClass_UGL_GroundType* main = d->MainGroundType()) v.GeologyCode = main->PropertyValue(26);
    }
    v.GeologyText = GeologyText(v.GeologyCode);
    TSClass_UGL_SubLayers* subs = layer->UGL_SubLayers();
    for (int k = 0; subs && k < subs->Count(); ++k) {
      TSClass_UGL_SubLayer* sub = subs->Item(k);
      if (!sub) continue;
      // The braces fill TAGSSubLayerValues by position, so their order has to follow the order of
      // its fields.
      v.SubLayers.push_back(
          {sub->TopDefined(), sub->Top(), sub->BottomDefined(), sub->Bottom(), sub->DescriptionWithoutLF()});
    }
    out.push_back(std::move(v));
  }
  return true;
}

}  // namespace

TAGSServices& AGSServices() {
  // The one instance is built on first use and shared by the whole process. Whoever registers a
  // hook assigns it through the returned reference, and the methods below look the hooks up on
  // each call.
  static TAGSServices services;
  return services;
}

// The value is rounded, not cut: 3.456 gives "3.46". Text longer than the buffer would be
// shortened by snprintf instead of running past its end.
String AGS_Depth(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return FromUtf8(buffer);
}

String AGS_Row(const std::vector<String>& fields) {
  String line;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line.push_back(u',');
    line += Quoted(fields[i]);
  }
  return line;
}

// The fields of a row have to be appended from left to right, because each call goes on with the
// last line of the list, which may be a continuation line begun by the field before.
void AGS31_AppendField(std::vector<String>& list, const String& text, int leadingEmpty, int trailingEmpty) {
  if (list.empty()) list.emplace_back();
  if (text.empty()) {
    AppendQuoted(list.back(), String());
    return;
  }
  // Each empty field takes a comma and two quotes. This width is set aside before the text is
  // measured, so the line can still be completed if the text has to continue.
  const size_t trailingWidth = 3 * size_t(trailingEmpty);
  StringView rest = text;
  while (true) {
    String& line = list.back();
    const size_t used = line.size() + trailingWidth;
    // With 10 characters in the line and 4 trailing fields, used is 22 and room is 215; the
    // finished line has 10 + 3 + 215 + 12 = 240. A full line gives room 0, gets an empty field,
    // and the text moves on to the next line.
    const size_t room = used < kAGS31LineBase ? kAGS31LineBase - used : 0;
    const size_t take = FittingLength(rest, room);
    // Blanks trimmed off here are not counted as consumed, so they remain in rest and open the
    // next part.
    const String part = Ext_Str::TrimRight(rest.substr(0, take));
    AppendQuoted(line, part);
    // A part empty after trimming is consumed whole, so the text always ends.
    rest.remove_prefix(part.empty() ? take : part.size());
    // The line that takes the end of the text gets no trailing fields, because the caller's next
    // fields belong there.
    if (rest.empty()) return;
    for (int i = 0; i < trailingEmpty; ++i) AppendQuoted(line, String());
    String next = Quoted(u"<CONT>");
    for (int i = 0; i < leadingEmpty; ++i) AppendQuoted(next, String());
    list.push_back(std::move(next));
  }
}

void AGS_LayerRows(const String& locationID, const std::vector<TAGSLayerValues>& layers, bool ags31,
                   std::vector<String>& geolList, std::vector<String>& detlList, std::vector<String>& abbrList) {
  // Rows are added to the three lists without clearing them. Abbreviation rows follow the layers,
  // not the distinct codes, so two layers with the same legend number add that row twice.
  for (const TAGSLayerValues& layer : layers) {
    const String code = UpperCaseAscii(layer.GeologyCode);
    const String top = AGS_Depth(layer.Top), base = AGS_Depth(layer.Bottom);
    if (ags31) {
      // This opens the row that the five calls below complete. A row has 8 fields, so in each call
      // the line's first field, the leading fields, the text and the trailing fields make 8: 1 + 2
      // + 1 + 4 for the description.
      geolList.push_back(AGS_Row({locationID, top, base}));
      AGS31_AppendField(geolList, layer.Description, 2, 4);
      AGS31_AppendField(geolList, layer.LegendNumber, 3, 3);
      AGS31_AppendField(geolList, code, 4, 2);
      AGS31_AppendField(geolList, String(), 5, 1);
      AGS31_AppendField(geolList, layer.GroundUnit, 6, 0);
      if (!layer.LegendNumber.empty()) {
        abbrList.push_back(AGS_Row({u"GEOL_LEG", layer.LegendNumber, layer.LegendText}));
        // An abbreviation names its code: a layer without a geology code has none to define.
        if (!code.empty())
          abbrList.push_back(AGS_Row({u"GEOL_GEOL", code, Ext_Str::UpperCaseLocale(layer.GeologyText)}));
      }
      for (const TAGSSubLayerValues& sub : layer.SubLayers) {
        const String subTop = sub.TopDefined ? AGS_Depth(sub.Top) : String();
        const String subBase = sub.BottomDefined ? AGS_Depth(sub.Bottom) : String();
        const StringView d = sub.Description;
        // A description of 400 characters gives three rows, with 190, 190 and 20 characters. An
        // empty one still gives its first row, so the depths of the sub-layer are kept.
        detlList.push_back(AGS_Row({locationID, subTop, subBase, String(d.substr(0, kAGS31DetlPiece))}));
        for (size_t at = kAGS31DetlPiece; at < d.size(); at += kAGS31DetlPiece)
          detlList.push_back(AGS_Row({u"<CONT>", String(), String(), String(d.substr(at, kAGS31DetlPiece))}));
      }
      continue;
    }
    // Here a row is one line of any length, and the geology text stands in the row itself as well
    // as in the abbreviation.
    geolList.push_back(AGS_Row({u"DATA", locationID, top, base, layer.Description, layer.LegendNumber, String(),
                                String(), layer.GroundUnit, code, layer.GeologyText}));
    if (!layer.LegendNumber.empty()) {
      abbrList.push_back(AGS_Row({u"DATA", u"GEOL_LEG", layer.LegendNumber, layer.LegendText}));
      if (!code.empty())
        abbrList.push_back(AGS_Row({u"DATA", u"GEOL_BGS", code, Ext_Str::UpperCaseLocale(layer.GeologyText)}));
    }
    for (const TAGSSubLayerValues& sub : layer.SubLayers)
      detlList.push_back(AGS_Row({u"DATA", locationID, sub.TopDefined ? AGS_Depth(sub.Top) : String(),
                                  sub.BottomDefined ? AGS_Depth(sub.Bottom) : String(), sub.Description}));
  }
}

// ---------------------------------------------------------------- location object

void TSClass_StavixObject::SVQ_GroundDescriptionPrepareTable(const String& dataSource, TSClass_Table& layerTable) {
  // If the data source is not a class 539 borehole the table is left as it came in. A registered
  // hook replaces the borehole's own filling and is not combined with it.
  TS_Stavix* layerData = TABLES_FindLayerDataClass(dataSource);
  if (!layerData || !layerData->IsClassType(kClassIdUGLBorehole)) return;
  if (const auto& prepare = AGSServices().PrepareLayerTable) {
    prepare(*layerData, layerTable);
    return;
  }
  if (auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(layerData))
    if (TSClass_UGL_LayerData* data = borehole->LayerData()) data->CreateStavixLayerTable(layerTable);
}

String TSClass_StavixObject::SVQ_GroundDescriptionCreateAGSLegend(const String& descriptionTypeDesc) {
  TSClass_StavixConfig* config = StavixConfig();
  const String folder = config ? config->GetConfigSystem()->SyslibFolder : String();
  const String fileName = IncludeTrailingPathDelimiter(folder) + u"AGSLEGEND" + u".SLQ";
  // An empty folder is answered like a missing file, without asking the disk.
  if (folder.empty() || !FileExists(fileName)) return GetMessageFmt(kMsgFileDoesNotExist, {fileName});
  // The table lives only for this call, so a result of the classification that is to last has to
  // reach the object itself.
  StavixPtr<TSClass_Table> layerTable = TS_Stavix::CreateRoot<TSClass_Table>();
  SVQ_GroundDescriptionPrepareTable(descriptionTypeDesc, *layerTable);
  const auto& classify = AGSServices().ClassifyLayers;
  // The layer-query manager registers the classification; without it the
  // legend answers as a query file that cannot be used.
  if (!classify) return GetMessage(kMsgLayerQueryFile);
  String errorText;
  int code = 1;
  try {
    // The error text counts only with a code other than 0. An exception is answered with the same
    // message as a missing classification, so the caller gets a text and not a throw.
    code = classify(*this, fileName, *layerTable, errorText);
  } catch (const std::exception&) {
    return GetMessage(kMsgLayerQueryFile);
  }
  return code == 0 ? String() : errorText;
}

String TSClass_StavixObject::LAYERS_ToAGS(std::vector<String>& geolList, std::vector<String>& detlList,
                                          std::vector<String>& abbrList, bool ags31,
                                          const String& descriptionTypeDesc) {
  TS_Stavix* layerData = TABLES_FindLayerDataClass(descriptionTypeDesc);
  if (!layerData || !layerData->IsClassType(kClassIdUGLBorehole)) return String();
  const auto& hook = AGSServices().BoreholeLayers;
  auto readLayers = [&](std::vector<TAGSLayerValues>& layers) {
    return hook ? hook(*this, *layerData, layers) : ReadBoreholeLayers(*layerData, layers);
  };
  std::vector<TAGSLayerValues> layers;
  // This first read only decides whether there is anything to write, so the legend query is not
  // run for an object without layers.
  if (!readLayers(layers) || layers.empty()) return String();
  // the legend step runs first: it gives the layers their legend numbers
  const String result = SVQ_GroundDescriptionCreateAGSLegend(descriptionTypeDesc);
  layers.clear();
  // The layers are copies of the values, so they have to be read again to pick up what the legend
  // step changed.
  readLayers(layers);
  // The rows are written even when the legend step failed; its message is handed back beside them.
  AGS_LayerRows(GENDATA_GetLongName(), layers, ags31, geolList, detlList, abbrList);
  return result;
}

}  // namespace stavix
