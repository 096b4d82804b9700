// Helpers over the XML library for the units that read and write XML
// documents. Include only from .cpp files: it pulls in the library headers.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "core/StavixTypes.h"

namespace stavix {

struct XmlDocDeleter {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// Parses an untrusted XML text: no network access, no external document
// type or entity loading, no entity substitution, the library's nesting
// limit. Encoding names the encoding to assume (nullptr: as declared).
// A text that does not parse raises EXMLParseError with the library's message.
XmlDocPtr ParseUntrustedXML(const uint8_t* data, size_t size, const char* encoding = nullptr);

// The name of a node as text.
String XmlNodeName(const xmlNode* n);
// The value of an attribute: its text and character data only (references to
// entities of a document type are not expanded). False when absent.
bool XmlAttributeValue(const xmlNode* n, const char* name, String& value);
String XmlAttrText(const xmlAttr* a);
// True when the element's only content is text (at least one text node);
// the text is then joined into text.
bool XmlIsTextElement(const xmlNode* n, String& text);
// The document as UTF-8 text, formatted; encoding nullptr writes no encoding
// in the declaration.
std::string XmlDocumentText(xmlDoc* doc, const char* encoding);
// A new element below a parent (element or document node).
xmlNode* XmlAddElement(xmlNode* parent, const String& name);
void XmlSetAttribute(xmlNode* n, const String& name, const String& value);

}  // namespace stavix
