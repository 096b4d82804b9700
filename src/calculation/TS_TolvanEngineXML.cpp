#include "calculation/TS_TolvanEngineXML.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/TS_ClassXML.h"
#include "core/TS_XMLDocument.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgUnableToOpenFile = 1632;

[[noreturn]] void RaiseUnreadable(const String& fileName) {
  throw EStavixError::CreateResFmt(kMsgUnableToOpenFile, {fileName});
}

// Builds the node tree below the element; false when a cap is broken.
bool Convert(const xmlNode* element, TTolvanXmlNode& out, int depth, size_t& nodes) {
  if (depth > kTolvanMaxDepth || ++nodes > kTolvanMaxNodes) return false;
  out.Name = XmlNodeName(element);
  for (const xmlAttr* a = element->properties; a; a = a->next)
    out.Attributes.emplace_back(a->name ? FromUtf8(reinterpret_cast<const char*>(a->name)) : String(),
                                XmlAttrText(a));
  std::string text;
  for (const xmlNode* c = element->children; c; c = c->next) {
    if (c->type == XML_ELEMENT_NODE) {
      auto child = std::make_unique<TTolvanXmlNode>();
      if (!Convert(c, *child, depth + 1, nodes)) return false;
      out.Children.push_back(std::move(child));
    } else if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
      text += reinterpret_cast<const char*>(c->content);
    }
  }
  out.Text = FromUtf8(text);
  return true;
}

String Trimmed(const String& s) { return Ext_Str::Trim(s); }

}  // namespace

// ---------------------------------------------------------------- node tree

String TTolvanXmlNode::Attr(StringView name) const {
  for (const auto& [n, v] : Attributes)
    if (SameText(n, name)) return v;
  return String();
}

bool TTolvanXmlNode::HasAttr(StringView name) const {
  for (const auto& a : Attributes)
    if (SameText(a.first, name)) return true;
  return false;
}

const TTolvanXmlNode* TTolvanXmlNode::Find(StringView name) const {
  // depth-first in document order, without recursion
  std::vector<const TTolvanXmlNode*> stack{this};
  while (!stack.empty()) {
    const TTolvanXmlNode* n = stack.back();
    stack.pop_back();
    if (SameText(n->Name, name)) return n;
    for (auto it = n->Children.rbegin(); it != n->Children.rend(); ++it) stack.push_back(it->get());
  }
  return nullptr;
}

const TTolvanXmlNode* TTolvanXmlNode::Child(StringView name) const {
  for (const auto& c : Children)
    if (SameText(c->Name, name)) return c.get();
  return nullptr;
}

std::unique_ptr<TTolvanXmlNode> ParseTolvanXml(const uint8_t* data, size_t size, const String& fileName) {
  if (size == 0 || size > kTolvanMaxDocumentBytes) RaiseUnreadable(fileName);
  XmlDocPtr doc;
  try {
    doc = ParseUntrustedXML(data, size);
  } catch (const EXMLParseError&) {
    RaiseUnreadable(fileName);
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  if (!root) RaiseUnreadable(fileName);
  auto result = std::make_unique<TTolvanXmlNode>();
  size_t nodes = 0;
  if (!Convert(root, *result, 0, nodes)) RaiseUnreadable(fileName);
  return result;
}

std::unique_ptr<TTolvanXmlNode> LoadTolvanXmlFile(const String& fileName) {
  std::ifstream in(ToUtf8(fileName), std::ios::binary);
  if (!in) RaiseUnreadable(fileName);
  std::string bytes;
  char buffer[65536];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, size_t(in.gcount()));
    if (bytes.size() > kTolvanMaxDocumentBytes) RaiseUnreadable(fileName);
  }
  return ParseTolvanXml(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), fileName);
}

// ---------------------------------------------------------------- messages

TTolvanEngineMessages ReadTolvanEngineMessages(const TTolvanXmlNode& document) {
  TTolvanEngineMessages result;
  struct Group {
    const char16_t* Parent;
    const char16_t* Item;
    TTolvanMessageKind Kind;
  };
  for (const Group& g : {Group{u"Errors", u"Error", TTolvanMessageKind::Error},
                         Group{u"Warnings", u"Warning", TTolvanMessageKind::Warning},
                         Group{u"Message", u"Message", TTolvanMessageKind::Message}}) {
    const TTolvanXmlNode* parent = document.Find(g.Parent);
    if (!parent) continue;
    for (const auto& child : parent->Children) {
      if (!SameText(child->Name, g.Item)) continue;
      TTolvanEngineMessage m;
      m.Kind = g.Kind;
      auto text = [&](const char16_t* name) {
        const TTolvanXmlNode* n = child->Child(name);
        return n ? n->Text : String();
      };
      m.Type = text(u"type");
      m.Category = text(u"category");
      m.Message = text(u"message");
      m.ID = text(u"ID");
      m.AnalysisGUID = text(u"analysisGUID");
      result.Records.push_back(std::move(m));
      if (g.Kind == TTolvanMessageKind::Error) ++result.ErrorCount;
      if (g.Kind == TTolvanMessageKind::Warning) ++result.WarningCount;
    }
  }
  return result;
}

bool ReadTolvanExecuteMessage(const TTolvanXmlNode& document, String& message) {
  const TTolvanXmlNode* messages = document.Find(u"Messages");
  const TTolvanXmlNode* first = messages ? messages->Child(u"Message") : nullptr;
  if (!first) return false;
  message = first->Text;
  return true;
}

// ---------------------------------------------------------------- data series

std::vector<TTolvanSeries> ReadTolvanDataSeries(const TTolvanXmlNode& document) {
  std::vector<TTolvanSeries> result;
  const TTolvanXmlNode* dataSet = document.Find(u"DataSet");
  if (!dataSet || dataSet->Children.size() <= 1) return result;
  for (const auto& child : dataSet->Children) {
    if (!SameText(child->Name, u"parameterSeries") || Trimmed(child->Text).empty()) continue;
    TTolvanSeries s;
    s.Name = child->Attr(u"name");
    s.Unit = child->Attr(u"unit");
    s.Independent = child->Attr(u"independent-parameter-series");
    const String sep = child->Attr(u"seperator");
    const char16_t separator = sep.empty() ? u',' : sep[0];
    const String& text = child->Text;
    size_t start = 0;
    while (start <= text.size() && s.Values.size() < kTolvanMaxSeriesValues) {
      size_t end = text.find(separator, start);
      if (end == String::npos) end = text.size();
      s.Values.push_back(Trimmed(text.substr(start, end - start)));
      start = end + 1;
    }
    result.push_back(std::move(s));
  }
  return result;
}

std::vector<TTolvanDataSequence> BuildTolvanDataSequences(const std::vector<TTolvanSeries>& series) {
  std::vector<TTolvanDataSequence> result;
  for (const TTolvanSeries& s : series) {
    if (s.Independent.empty()) continue;
    const TTolvanSeries* independent = nullptr;
    for (const TTolvanSeries& o : series)
      if (&o != &s && SameText(o.Name, s.Independent)) {
        independent = &o;
        break;
      }
    if (!independent) continue;
    TTolvanDataSequence d;
    d.Name = s.Unit.empty() ? s.Name : s.Name + u" [" + s.Unit + u"]";
    d.IndependentName = independent->Name;
    d.IndependentUnit = independent->Unit;
    const size_t n = std::min(s.Values.size(), independent->Values.size());
    d.Lines.reserve(n);
    for (size_t i = 0; i < n; ++i)
      d.Lines.push_back(TolvanFormatNumber(Ext_Str::TextToFloat(independent->Values[i]), 3) + u"\t" + s.Values[i]);
    result.push_back(std::move(d));
  }
  return result;
}

// ---------------------------------------------------------------- data points

bool TTolvanDataPointHeader::IsFloat() const { return SameText(Type, u"float"); }

std::vector<TTolvanDataPointContainer> ReadTolvanDataPointContainers(const TTolvanXmlNode& document) {
  std::vector<TTolvanDataPointContainer> result;
  const TTolvanXmlNode* containers = document.Find(u"DataPointContainers");
  if (!containers) return result;
  for (const auto& c : containers->Children) {
    if (!SameText(c->Name, u"DataPointContainer")) continue;
    const TTolvanXmlNode* headers = c->Child(u"DataPointHeaders");
    if (!headers) continue;
    TTolvanDataPointContainer out;
    out.HasAttributes = c->HasAttributes();
    out.Name = c->Attr(u"name");
    out.FullName = c->Attr(u"full-name");
    for (const auto& h : headers->Children) {
      if (!SameText(h->Name, u"DataPointHeader") || !h->HasAttributes()) continue;
      out.Headers.push_back({h->Attr(u"type"), h->Attr(u"name"), h->Attr(u"full-name"), h->Attr(u"unit")});
    }
    if (const TTolvanXmlNode* points = c->Child(u"DataPoints")) {
      for (const auto& p : points->Children) {
        if (!SameText(p->Name, u"DataPoint")) continue;
        std::vector<std::pair<String, String>> values;
        for (const auto& v : p->Children)
          if (v->HasAttributes()) values.emplace_back(v->Attr(u"name"), v->Text);
        out.Points.push_back(std::move(values));
      }
    }
    result.push_back(std::move(out));
  }
  return result;
}

// ---------------------------------------------------------------- result documents

String TolvanResultFileName(const String& outputFile, int n) {
  return ExtractFilePath(outputFile) + FileBaseName(outputFile) + u"_" + FromUtf8(std::to_string(n)) + u".xml";
}

bool TolvanReadRunDate(const String& runDate, const String& runTime, double& dateTime) {
  const std::string d = ToUtf8(Trimmed(runDate));
  int y = 0, m = 0, day = 0;
  char tail = 0;
  if (d.empty() || std::sscanf(d.c_str(), "%d-%d-%d%c", &y, &m, &day, &tail) != 3) return false;
  double date = 0;
  if (!Ext_Str::TryEncodeDate(y, m, day, date)) return false;
  const std::string t = ToUtf8(Trimmed(runTime));
  int h = 0, mi = 0, s = 0;
  double time = 0;
  if (!t.empty() && std::sscanf(t.c_str(), "%d:%d:%d", &h, &mi, &s) >= 2)
    if (!Ext_Str::TryEncodeTime(h, mi, s, 0, time)) time = 0;
  dateTime = date + time;
  return true;
}

// ---------------------------------------------------------------- writing

String TolvanFormatNumber(double value, int decimals) {
  if (!std::isfinite(value)) value = 0;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  char buffer[400];
  auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return u"0";
  String s = FromUtf8(std::string_view(buffer, size_t(r.ptr - buffer)));
  if (s.size() > 1 && s[0] == u'-' && s.find_first_not_of(u"-0.") == String::npos) s.erase(0, 1);  // no "-0.00"
  return s;
}

TTolvanXmlAttributes TolvanParameterAttributes(const TTolvanParameterSpec& p) {
  TTolvanXmlAttributes a;
  a.emplace_back(u"guid", p.GUID);
  a.emplace_back(u"name", p.Name);
  if (p.UseInObjectIds) a.emplace_back(u"use-in-object-ids", u"yes");
  a.emplace_back(u"auto", p.Automatic ? u"true" : u"false");
  // the entries of the list, blank ones not counted
  const auto listCount = [&] {
    int n = 0;
    size_t start = 0;
    while (start <= p.ValueList.size()) {
      size_t end = p.ValueList.find(u',', start);
      if (end == String::npos) end = p.ValueList.size();
      if (!Trimmed(p.ValueList.substr(start, end - start)).empty()) ++n;
      start = end + 1;
    }
    return n;
  };
  // The attributes of the value and its variation; only numbers vary over a range.
  auto addVariation = [&](bool numeric) {
    switch (p.Variation) {
      case TTolvanParamVariation::Constant:
        a.emplace_back(u"value", p.Value);
        break;
      case TTolvanParamVariation::List:
        if (listCount() < 2) {
          a.emplace_back(u"value", p.ValueList);
        } else {
          a.emplace_back(u"variation", u"values");
          a.emplace_back(u"values", p.ValueList);
        }
        break;
      case TTolvanParamVariation::Increment:
        if (!numeric) break;
        a.emplace_back(u"variation", u"range");
        a.emplace_back(u"min-value", TolvanFormatNumber(p.IncrementStart, p.Decimals));
        a.emplace_back(u"max-value", TolvanFormatNumber(p.IncrementEnd, p.Decimals));
        a.emplace_back(u"inc-value", TolvanFormatNumber(p.Increment, p.Decimals));
        break;
      case TTolvanParamVariation::Statistic:
        break;
      case TTolvanParamVariation::NoValue:
        a.emplace_back(u"variation", u"noValue");
        break;
      case TTolvanParamVariation::Auto:
        a.emplace_back(u"variation", u"auto");
        break;
    }
  };
  switch (p.PropertyType) {
    case TTolvanParamPropertyType::Numeric:
      addVariation(true);
      a.emplace_back(u"type", u"float");
      a.emplace_back(u"unit", p.UnitShortName);
      break;
    case TTolvanParamPropertyType::Text:
      a.emplace_back(u"type", p.IsEnum ? u"enum" : u"string");
      addVariation(false);
      break;
    case TTolvanParamPropertyType::FileName:
      if (p.Value.empty()) {
        a.emplace_back(u"variation", u"noValue");
      } else {
        a.emplace_back(u"type", u"string");
        a.emplace_back(u"value", p.Value);
      }
      break;
    case TTolvanParamPropertyType::Date:
      break;
  }
  return a;
}

TTolvanXmlOut& TTolvanXmlOut::Add(const String& name) {
  Children.push_back(std::make_unique<TTolvanXmlOut>(name));
  return *Children.back();
}

TTolvanXmlOut& TTolvanXmlOut::Set(const String& name, const String& value) {
  Attributes.emplace_back(name, value);
  return *this;
}

TTolvanXmlOut& TTolvanXmlOut::AddParameter(const TTolvanParameterSpec& spec) {
  TTolvanXmlOut& p = Add(u"parameter");
  p.Attributes = TolvanParameterAttributes(spec);
  return p;
}

namespace {

void Build(const TTolvanXmlOut& out, xmlNode* parent) {
  xmlNode* n = XmlAddElement(parent, out.Name);
  for (const auto& [name, value] : out.Attributes) XmlSetAttribute(n, name, value);
  if (!out.Text.empty()) {
    const std::string text = ToUtf8(out.Text);
    xmlNodeAddContentLen(n, reinterpret_cast<const xmlChar*>(text.data()), int(text.size()));
  }
  for (const auto& c : out.Children) Build(*c, n);
}

}  // namespace

std::string TolvanXmlText(const TTolvanXmlOut& root) {
  XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!doc) throw std::bad_alloc();
  Build(root, reinterpret_cast<xmlNode*>(doc.get()));
  return XmlDocumentText(doc.get(), "UTF-8");
}

}  // namespace stavix
