/*
 * Walks the boreholes of a ground description, their layers and each layer's sub-layers in stored
 * order, and gathers the listing in one string owned by the caller. The outer walk picks the rows
 * and counts them, while a helper renders one row with the style sheets and translation setting of
 * the row's borehole. A row whose text fails does not stop the walk.
 */
#include "GroundDescPrint.h"

#include <exception>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// The same trc goes into the layer XML and into the text generation, so the XML shown is built
// with the setting the text uses. It is 0 when the borehole has no style sheet pair.
void AppendOne(const TSClass_UGL_Borehole& borehole, const TS_Stavix& layer, bool mainLayer, const String& heading,
               std::string& out) {
  const TSClass_UGL_Conf_TransStyleSheets* pair = borehole.TranslationStylePair();
  const uint8_t trc = pair ? pair->TranslateTRC() : 0;
  out += ToUtf8(heading) + "\n" + TSClass_UGL_Borehole::LayerXML(layer, trc);
  if (out.empty() || out.back() != '\n') out += "\n";
  const TSClass_UGL_Conf_TransStyleSheet* sheet = pair ? (mainLayer ? pair->MainLayerXSL() : pair->SubLayerXSL()) : nullptr;
  if (!sheet) {
    out += "text: (no style sheet)\n";
    return;
  }
  // Only the text generation is guarded. The heading and XML are already in out by then and stay
  // there, while an exception from LayerXML above leaves the function.
  try {
    out += "text: " + ToUtf8(TSClass_UGL_Borehole::XSLGenerateDescription(layer, *sheet, trc)) + "\n";
  } catch (const std::exception& e) {
    out += "error: " + ToUtf8(GetErrorTextOneLine(e)) + "\n";
  }
}

}  // namespace

// Zero layers still leave the borehole headings in out, so callers must judge by the count and not
// by an empty string.
int WriteGroundDescriptionListing(const TSClass_UGL_ObjectGroundDescription& description, std::string& out) {
  int count = 0;
  TSClass_UGL_Boreholes* boreholes = description.UGL_Boreholes();
  for (int b = 0; b < boreholes->Count(); ++b) {
    const TSClass_UGL_Borehole* borehole = boreholes->Item(b);
    out += "borehole " + std::to_string(b + 1) + ": " + ToUtf8(borehole->GetUserClassName()) + "\n";
    TSClass_UGL_Layers* layers = borehole->LayerData() ? borehole->LayerData()->UGL_Layers() : nullptr;
    // A borehole without layer data gives a null layers, which ends this loop before Count is
    // called.
    for (int i = 0; layers && i < layers->Count(); ++i) {
      const TSClass_UGL_Layer* layer = layers->Item(i);
      AppendOne(*borehole, *layer, true,
                u"layer " + Ext_Str::FloatToDotStrFixed(2, layer->Top()) + u"-" +
                    Ext_Str::FloatToDotStrFixed(2, layer->Bottom()),
                out);
      ++count;
      TSClass_UGL_SubLayers* subs = layer->UGL_SubLayers();
      // Numbering restarts at 1 under each layer, but count runs on: two layers, the first with
      // three sub-layers, give 5.
      for (int k = 0; subs && k < subs->Count(); ++k) {
        AppendOne(*borehole, *subs->Item(k), false, u"sub-layer " + IntToStr(k + 1), out);
        ++count;
      }
    }
  }
  return count;
}

}  // namespace stavix
