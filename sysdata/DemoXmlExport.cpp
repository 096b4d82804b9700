/*
 * Writes an XML template configuration that maps a borehole to nodes and attributes, and an
 * OpenDocument report packed with libzip. The first is built as a tree of template objects under
 * one root and saved in one call. The second gathers its entries in an open archive, which is
 * written out when it is closed. Both append the file name directly to the folder, so the folder
 * must end with a delimiter.
 */
#include "DemoXmlExport.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "exchange/XML_Templates.h"

namespace stavix {

void WriteDemoXmlTemplates(const String& configFolder) {
  AddXMLTemplateClasses();
  auto config = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  TSClass_XML_Document* doc = config->XML_Documents()->AddDocument(u"Demo boreholes");
  doc->SetOTDescriptor(u"BOREHOLE");
  doc->SetDescription(u"The demo boreholes with their position and layers");
  TSClass_XML_Node* root = doc->RootNode();
  root->SetTagName(u"borehole");
  // Adds an attribute whose value comes from a macro. The transform type and the part holding its
  // settings are set as a pair, as for the other items below.
  auto macroAttribute = [](TSClass_XML_Node* node, const String& name, const String& macro) {
    TSClass_XML_Attribute* a = node->Attributes()->AddAttribute(name);
    a->TransformItem()->SetTransformType(TTransformItemType::Transform_Macro);
    a->TransformItem()->Macro()->SetMacroText(macro);
    return a;
  };
  macroAttribute(root, u"name", u"$SHORTNAME$");

  TSClass_XML_Node* position = root->XML_Nodes()->AddNode(u"position");
  // The coordinates are converted from the system named in the borehole's own record to EPSG 4326,
  // which is WGS 84 in degrees. The result is two-dimensional, so no macro for a height is set.
  position->TransformItem()->SetTransformType(TTransformItemType::Transform_Coord);
  TSClass_XML_TransformItem_Coord* coord = position->TransformItem()->Coord();
  coord->SetMacro_SourceEPSG(u"$EPSG$");
  coord->SetMacro_DestEPSG(u"4326");
  coord->SetMacro_SourceCoordX(u"$XCOORD$");
  coord->SetMacro_SourceCoordY(u"$YCOORD$");
  coord->SetZCoordOption(TZCOORDOption::zco_use2D);

  TSClass_XML_Node* layer = root->XML_Nodes()->AddNode(u"layer");
  layer->TransformItem()->SetTransformType(TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  // The layer node itself is repeated for the rows of the source table, not just its content, so
  // its attributes are filled from a layer's fields.
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  macroAttribute(layer, u"depth", u"$DEPTH$");
  TSClass_XML_Attribute* soil = layer->Attributes()->AddAttribute(u"soil");
  soil->TransformItem()->SetTransformType(TTransformItemType::Transform_Simple);
  // The macro's result is looked up in the item's own list: a layer with the code S gets the
  // attribute value "sand".
  TSClass_XML_TransformItem_Simple* simple = soil->TransformItem()->Simple();
  // "@C": the coded field as its code, not its translation.
  simple->SetMacroText(u"$SOIL@C$");
  // The internal list is searched by binary search: stored in code order.
  for (auto [code, word] : {std::pair{u"G", u"gravel"}, {u"S", u"sand"}, {u"T", u"clay"}, {u"U", u"silt"}})
    simple->InternalTransformNodes()->AddTransformNode(code, word);
  config->SaveToFile(configFolder + u"XMLTemplates.sxk");
}

namespace {

// A picture of one transparent pixel, replaced by the rendered log.
const unsigned char kPixelPng[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
                                   0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                                   0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
                                   0x9C, 0x63, 0x00, 0x01, 0x00, 0x00, 0x05, 0x00, 0x01, 0x0D, 0x0A, 0x2D, 0xB4, 0x00,
                                   0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};

// Goes inside the start tag of the root element of both content.xml and styles.xml. It ends after
// the version attribute without closing the tag, so the caller has to add the bracket.
const char* kOfficeNamespaces =
    "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
    "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
    "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
    "xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.2\"";

}  // namespace

void WriteDemoReportTemplate(const String& webFolder) {
  const std::string file = ToUtf8(webFolder + u"DemoReport.odt");
  int error = 0;
  // An existing report is emptied first, so no entries of an earlier run remain.
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw std::runtime_error("cannot write " + file);
  auto add = [&](const char* name, const void* data, size_t size, bool store) {
    // libzip reads the data only in zip_close, when the strings passed in are long gone, so each
    // entry needs its own copy. The last argument of zip_source_buffer hands that copy to libzip,
    // which releases it with free(); it must therefore come from malloc. An empty entry still asks
    // for one byte, because malloc(0) may return null.
    void* copy = std::malloc(size ? size : 1);
    std::memcpy(copy, data, size);
    zip_source_t* source = zip_source_buffer(z, copy, size, 1);
    const zip_int64_t index = zip_file_add(z, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) throw std::runtime_error(std::string("cannot add ") + name);
    zip_set_file_compression(z, zip_uint64_t(index), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  };
  auto addText = [&](const char* name, const std::string& text, bool store = false) {
    add(name, text.data(), text.size(), store);
  };
  // OpenDocument wants this entry first and uncompressed, so that a reader can tell the file type
  // from the leading bytes. Keep it ahead of the other entries.
  addText("mimetype", "application/vnd.oasis.opendocument.text", true);
  // Lists the parts by their archive names; a part added below needs an entry here too.
  addText("META-INF/manifest.xml",
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
          "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
          "manifest:version=\"1.2\">"
          "<manifest:file-entry manifest:full-path=\"/\" "
          "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
          "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
          "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
          "<manifest:file-entry manifest:full-path=\"Pictures/log.png\" manifest:media-type=\"image/png\"/>"
          "</manifest:manifest>");
  // The picture's link must match the archive name of the pixel added below. In the image request
  // the ampersand is escaped for XML and reads as a plain one once parsed.
  addText("content.xml",
          std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content ") + kOfficeNamespaces +
              "><office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/>"
              "</office:automatic-styles><office:body><office:text>"
              "<text:h text:outline-level=\"1\">TextParam?Report title|</text:h>"
              "<text:p text:style-name=\"P1\">The log of borehole 1:</text:p>"
              "<text:p text:style-name=\"P1\">#Stavix:getimage?LAYOUT=Log.slo&amp;ObjectID1=DEMO010001???000#"
              "<draw:frame draw:name=\"log\" text:anchor-type=\"as-char\" svg:width=\"16cm\" svg:height=\"22cm\">"
              "<draw:image xlink:href=\"Pictures/log.png\" xlink:type=\"simple\" xlink:show=\"embed\" "
              "xlink:actuate=\"onLoad\"/></draw:frame></text:p>"
              "</office:text></office:body></office:document-content>");
  addText("styles.xml", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles ") +
                            kOfficeNamespaces + "><office:styles/></office:document-styles>");
  // Stored as it is, since PNG data is already deflated.
  add("Pictures/log.png", kPixelPng, sizeof kPixelPng, true);
  // A failed close leaves the archive open, so it has to be discarded to release it; after a
  // successful close the handle is gone and must not be touched.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw std::runtime_error("cannot write " + file);
  }
}

}  // namespace stavix
