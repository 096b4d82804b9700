// Feeds arbitrary text to the reader of a ground description's class XML
// (with its fallback to data stored as a single borehole). Every layer and
// sub-layer read writes its layer XML, which must be well-formed, and runs
// through a small translation style sheet.
#include <libxml/parser.h>

#include "FuzzInput.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

using namespace stavix;

namespace {

// The output is the From attribute of the document element, then a comma and the Value of each
// CONTENT element: a root with From="1" and one CONTENT with Value="S" gives "1, S".
const char* kSheet =
    "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
    "<xsl:output method=\"text\"/><xsl:template match=\"/\"><xsl:value-of select=\"*/@From\"/>"
    "<xsl:for-each select=\"//CONTENT\">, <xsl:value-of select=\"@Value\"/></xsl:for-each></xsl:template>"
    "</xsl:stylesheet>";

void CheckLayerXML(const TS_Stavix& layer, const TSClass_UGL_Conf_TransStyleSheet& sheet, uint8_t trc) {
  const std::string xml = TSClass_UGL_Borehole::LayerXML(layer, trc);
  // Parsing is the test for well-formedness: a null document means the layer text was broken.
  // XML_PARSE_NONET keeps the parser off the network. The tree is freed at once, because the
  // transformation takes the text itself.
  xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "layer.xml", nullptr, XML_PARSE_NONET);
  STAVIX_FUZZ_CHECK(doc != nullptr);
  xmlFreeDoc(doc);
  (void)sheet.Transform(xml);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddUGLConfigClasses();
    AddUGLGroundDescriptionClasses();
    return true;
  }();
  (void)classes;
  // Built on the first input and kept for the process, so later inputs reuse this sheet. It holds
  // nothing taken from an input.
  static const StavixPtr<TSClass_UGL_Conf_TransStyleSheets> pair = [] {
    auto p = TS_Stavix::CreateRoot<TSClass_UGL_Conf_TransStyleSheets>();
    p->MainLayerXSL()->SetContent(FromUtf8(kSheet));
    return p;
  }();
  fuzz::Input in(data, size);
  try {
    const Bytes bytes = in.RestBytes();
    TStavixStream s(bytes);
    auto gd = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
    gd->LoadFromClassXMLStream(s);
    // Both passes below get the same value, so layers and sub-layers of one input are written
    // alike.
    const uint8_t trc = (in.Selector & 1) ? 22 : 8;
    gd->ProcessClass(TSClass_UGL_Layer::StaticClassInfo(),
                     [&](TS_Stavix* o, void*) { CheckLayerXML(*o, *pair->MainLayerXSL(), trc); }, nullptr);
    gd->ProcessClass(TSClass_UGL_SubLayer::StaticClassInfo(),
                     [&](TS_Stavix* o, void*) { CheckLayerXML(*o, *pair->MainLayerXSL(), trc); }, nullptr);
    double top = 0, bottom = 0;
    (void)gd->GetMinMaxDepth(top, bottom);
    // Replacing comes last, so the XML checks above see the descriptions as they were read.
    for (int i = 0; i < gd->UGL_Boreholes()->Count(); ++i)
      (void)gd->UGL_Boreholes()->Item(i)->SearchAndReplace(u"GEOLDESC", u"a", u"b");
  } catch (const std::exception&) {
  }
  return 0;
}
