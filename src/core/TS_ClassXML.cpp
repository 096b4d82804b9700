// Writing and reading persistent objects in the class XML form, the own XML
// layouts of subclasses, and the XML helpers of the core.
//
// Reading turns the element of the object into the bytes of the equivalent
// binary object record and reads them with the binary stream reader, so that
// both forms share one stored tree and one schema-on-read rebuild.
#include "core/TS_ClassXML.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "core/AtomicFile.h"
#include "core/ByteCappedLru.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "core/TS_XMLDocument.h"

namespace stavix {

// ---------------------------------------------------------------- XML helpers

namespace {

const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }
const char* C(const xmlChar* s) { return reinterpret_cast<const char*>(s); }

struct ParserCtxtDeleter {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

}  // namespace

XmlDocPtr ParseUntrustedXML(const uint8_t* data, size_t size, const char* encoding) {
  if (size > size_t(INT_MAX)) throw EXMLParseError("XML document too large");
  // The library's global state is set up once before the first parse: two
  // threads parsing first at once would both set it up, racing in the library.
  static std::once_flag initialised;
  std::call_once(initialised, [] { xmlInitParser(); });
  std::unique_ptr<xmlParserCtxt, ParserCtxtDeleter> ctxt(xmlNewParserCtxt());
  if (!ctxt) throw std::bad_alloc();
  // Errors are taken from the context, never printed.
  ctxt->sax->serror = [](void*, auto) {};
  ctxt->sax->warning = nullptr;
  ctxt->sax->error = nullptr;
  // No XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR or XML_PARSE_HUGE:
  // entities stay references, nothing outside the text is loaded, limits stay on.
  const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NOCDATA;
  XmlDocPtr doc(xmlCtxtReadMemory(ctxt.get(), reinterpret_cast<const char*>(data), int(size), nullptr, encoding,
                                  options));
  if (!doc || !ctxt->wellFormed) {
    std::string msg = "XML parse error";
    if (const xmlError* e = xmlCtxtGetLastError(ctxt.get()); e && e->message) {
      msg = e->message;
      while (!msg.empty() && (msg.back() == '\n' || msg.back() == '\r')) msg.pop_back();
      msg += " (line " + std::to_string(e->line) + ")";
    }
    throw EXMLParseError(msg);
  }
  return doc;
}

String XmlNodeName(const xmlNode* n) { return n && n->name ? FromUtf8(C(n->name)) : String(); }

String XmlAttrText(const xmlAttr* a) {
  std::string v;
  for (const xmlNode* c = a->children; c; c = c->next)
    if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) v += C(c->content);
  return FromUtf8(v);
}

bool XmlAttributeValue(const xmlNode* n, const char* name, String& value) {
  if (!n || n->type != XML_ELEMENT_NODE) return false;
  for (const xmlAttr* a = n->properties; a; a = a->next)
    if (a->name && std::strcmp(C(a->name), name) == 0 && !a->ns) {
      value = XmlAttrText(a);
      return true;
    }
  return false;
}

bool XmlIsTextElement(const xmlNode* n, String& text) {
  if (!n->children) return false;
  std::string v;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type != XML_TEXT_NODE && c->type != XML_CDATA_SECTION_NODE) return false;
    if (c->content) v += C(c->content);
  }
  text = FromUtf8(v);
  return true;
}

std::string XmlDocumentText(xmlDoc* doc, const char* encoding) {
  xmlChar* mem = nullptr;
  int len = 0;
  if (encoding)
    xmlDocDumpFormatMemoryEnc(doc, &mem, &len, encoding, 1);
  else
    xmlDocDumpFormatMemory(doc, &mem, &len, 1);
  if (!mem) throw std::bad_alloc();
  std::string out(C(mem), size_t(len));
  xmlFree(mem);
  return out;
}

xmlNode* XmlAddElement(xmlNode* parent, const String& name) {
  xmlNode* n = xmlNewDocNode(parent->doc, nullptr, X(ToUtf8(name)), nullptr);
  if (!n) throw std::bad_alloc();
  xmlAddChild(parent, n);
  return n;
}

void XmlSetAttribute(xmlNode* n, const String& name, const String& value) {
  // Setting an attribute again replaces its value.
  xmlSetProp(n, X(ToUtf8(name)), X(ToUtf8(value)));
}

// ---------------------------------------------------------------- value texts

namespace {


bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

double EncodeDate(int y, int m, int d) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0))
    throw EClassXMLValueError("Invalid argument to date encode");
  return double(DayNumberFromDate(y, m, d));
}

double EncodeTime(int h, int n, int s, int ms) {
  if (h < 0 || h > 23 || n < 0 || n > 59 || s < 0 || s > 59 || ms < 0 || ms > 999)
    throw EClassXMLValueError("Invalid argument to time encode");
  return (double(h) * 3600000.0 + double(n) * 60000.0 + double(s) * 1000.0 + double(ms)) / 86400000.0;
}

// The first and last moment a date-time text can hold (01.01.0001 and
// 31.12.9999 23:59:59.999).
constexpr double kFirstDateTime = -693593.0;
constexpr double kLastDateTime = 2958465.99999999;

// Milliseconds of the day part of a date-time (the fraction counted away
// from zero). A value of a damaged stream outside the years 1 to 9999 stops
// at their ends; one that is no number counts as 0.
void SplitDateTime(double dt, int64_t& days, int64_t& ms) {
  if (!std::isfinite(dt)) dt = 0;
  dt = std::clamp(dt, kFirstDateTime, kLastDateTime);
  double whole = std::trunc(dt);
  ms = std::llround(std::fabs(dt - whole) * 86400000.0);
  days = int64_t(whole);
  if (ms >= 86400000) {
    // Rounds up to the next midnight: the next calendar day. Before
    // 30.12.1899 the day number counts up towards it as well (the time of day
    // is the fraction counted away from zero), so it is one more there too.
    ms -= 86400000;
    days += 1;
  }
}

std::string Sub(const std::string& s, size_t from1, size_t len) {
  return from1 - 1 < s.size() ? s.substr(from1 - 1, len) : std::string();
}

bool ParseDigits(const std::string& part, int& out) {
  int64_t v;
  if (!TryStrToInt64(FromUtf8(part), v) || v < INT_MIN || v > INT_MAX) return false;
  out = int(v);
  return true;
}

int StrictPart(const std::string& part) {
  int v;
  if (!ParseDigits(part, v)) throw EClassXMLValueError("'" + part + "' is not a valid integer value");
  return v;
}

int EmptyZeroPart(const std::string& part) {
  if (part.empty()) return 0;
  return StrictPart(part);
}

int LenientPart(const std::string& part) {
  int v;
  return ParseDigits(part, v) ? v : 0;
}

}  // namespace

String ClassXMLFloatToStr(double v) {
  const String g = FloatToStrGeneral(v, 12);
  if (g.find(u'E') == String::npos) return g;
  // The text is read back and written in fixed notation; a value too large
  // for the fixed form (18 digits before the point) keeps the exponent.
  double x;
  if (!TryStrToFloat(g, x) || std::fabs(x) >= 1e18) return g;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.18f", x);
  std::string f(buf);
  while (!f.empty() && f.back() == '0') f.pop_back();
  if (!f.empty() && f.back() == '.') f.pop_back();
  if (f == "-0") f = "0";
  return FromUtf8(f);
}

double ClassXMLStrToFloat(StringView text) {
  double d;
  return TryStrToFloat(text, d) ? d : 0.0;
}

String ClassXMLDateTimeToStr(double dt) {
  int64_t days, ms;
  SplitDateTime(dt, days, ms);
  int y, m, d;
  DateFromDayNumber(days, y, m, d);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d:%03d", d, m, y, int(ms / 3600000),
                int(ms / 60000 % 60), int(ms / 1000 % 60), int(ms % 1000));
  return FromUtf8(buf);
}

double ClassXMLStrToDateTime(StringView text) {
  if (text.empty()) return 0;
  const std::string s = ToUtf8(text);
  double date = EncodeDate(StrictPart(Sub(s, 7, 4)), StrictPart(Sub(s, 4, 2)), StrictPart(Sub(s, 1, 2)));
  if (text.size() <= 10) return date;
  double time = EncodeTime(EmptyZeroPart(Sub(s, 12, 2)), EmptyZeroPart(Sub(s, 15, 2)), EmptyZeroPart(Sub(s, 18, 2)),
                           EmptyZeroPart(Sub(s, 21, 3)));
  return date < 0 ? date - time : date + time;
}

String ClassXMLTimeToStr(double t) {
  int64_t days, ms;
  SplitDateTime(t, days, ms);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d:%03d", int(ms / 3600000), int(ms / 60000 % 60),
                int(ms / 1000 % 60), int(ms % 1000));
  return FromUtf8(buf);
}

double ClassXMLStrToTime(StringView text) {
  const std::string s = ToUtf8(text);
  return EncodeTime(LenientPart(Sub(s, 1, 2)), LenientPart(Sub(s, 4, 2)), LenientPart(Sub(s, 7, 2)),
                    LenientPart(Sub(s, 10, 3)));
}

// A CR LF pair counts as one line end. Replacing every LF by CR and then every
// CR by CR LF would turn each CR LF into two line ends, so a text would gain
// an empty line per line end on every save and load.
String ClassXMLNormaliseLineEnds(StringView text) {
  String out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      out += u"\r\n";
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// ---------------------------------------------------------------- writing

namespace {

String PropertyValueText(const TS_Property& p) {
  switch (p.Tag()) {
    case kTagByte: return IntToStr(static_cast<const TS_PropertyByte&>(p).Value);
    case kTagInt16: return IntToStr(static_cast<const TS_PropertyInt16&>(p).Value);
    case kTagInt32: return IntToStr(static_cast<const TS_PropertyInt32&>(p).Value);
    case kTagWord16: return IntToStr(static_cast<const TS_PropertyWord16&>(p).Value);
    case kTagWord32: return IntToStr(static_cast<const TS_PropertyWord32&>(p).Value);
    case kTagReal: return ClassXMLFloatToStr(static_cast<const TS_PropertyReal&>(p).Value);
    case kTagDateTime: return ClassXMLDateTimeToStr(static_cast<const TS_PropertyDateTime&>(p).Value);
    case kTagTime: return ClassXMLTimeToStr(static_cast<const TS_PropertyTime&>(p).Value);
    case kTagString: return static_cast<const TS_PropertyString&>(p).Value;
    case kTagMemo: return static_cast<const TS_PropertyMemo&>(p).Value;
    default: return u"0";  // stream contents are not carried
  }
}

String TwoDigits(int v) {
  String s = IntToStr(v);
  return s.size() < 2 ? u"0" + s : s;
}

// The items in writing order: ascending idents when the first item has an
// ident (equal idents in reverse list order), else list order.
std::vector<TS_Object*> ItemsInWritingOrder(const TS_Stavix& o) {
  std::vector<TS_Object*> items = o.Items();
  if (!items.empty() && items.front()->FIdent != 0) {
    std::vector<std::pair<size_t, TS_Object*>> indexed;
    indexed.reserve(items.size());
    for (size_t i = 0; i < items.size(); ++i) indexed.emplace_back(i, items[i]);
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) {
      if (a.second->FIdent != b.second->FIdent) return a.second->FIdent < b.second->FIdent;
      return a.first > b.first;
    });
    for (size_t i = 0; i < items.size(); ++i) items[i] = indexed[i].second;
  }
  return items;
}

bool IsBareBaseObject(const TS_Stavix& o) { return &o.ClassInfo() == &TS_Stavix::StaticClassInfo(); }

void WriteObjectElement(TS_Stavix& o, xmlNode* parent, TTS_ClassXMLOptions options) {
  if (IsBareBaseObject(o)) return;
  String xmlName = o.ClassXMLName();
  String elementName = xmlName.size() > 8 ? xmlName.substr(8) : String();
  if (elementName.empty()) return;  // no name to write it under
  o.BeforeTSStore();
  struct After {
    TS_Stavix& o;
    ~After() { o.AfterTSStore(); }
  } after{o};
  xmlNode* n = XmlAddElement(parent, elementName);
  if (o.FIdent != 0) XmlSetAttribute(n, u"ID", IntToStr(o.FIdent));
  if (options & ClassXMLOptions(tsxmlco_AddObjectPathInfo)) {
    String id = o.GetObjectPathCollectionItemIdentifier();
    if (!id.empty()) XmlSetAttribute(n, u"StavixObjectIdentifier", id);
    if (o.GetObjectPathCaseSensitiveIdentifier()) XmlSetAttribute(n, u"CaseSensitiveIdentifier", u"1");
  }
  const TS_PropertyClass propertyClass = o.CollectionPropertyClass();
  const std::vector<TS_Object*> items = ItemsInWritingOrder(o);
  if (propertyClass != 0) {
    XmlSetAttribute(n, u"PropertyClass", FromUtf8(PropertyClassXMLIdent(propertyClass)));
    for (TS_Object* item : items) {
      if (!item->IsProperty()) continue;
      xmlNode* it = XmlAddElement(n, u"Item");
      XmlSetAttribute(it, u"Value", PropertyValueText(*static_cast<TS_Property*>(item)));
    }
    return;
  }
  for (TS_Object* item : items) {
    if (!item->IsProperty()) continue;
    auto* p = static_cast<TS_Property*>(item);
    XmlSetAttribute(n, u"P" + TwoDigits(p->FIdent) + FromUtf8(p->ClassXMLIdent()), PropertyValueText(*p));
  }
  for (TS_Object* item : items)
    if (item->IsObject()) WriteObjectElement(*static_cast<TS_Stavix*>(item), n, options);
}

std::string ClassXMLDocumentText(TS_Stavix& o, TTS_ClassXMLOptions options) {
  XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!doc) throw std::bad_alloc();
  xmlNode* root = xmlNewDocNode(doc.get(), nullptr, reinterpret_cast<const xmlChar*>("StavixClass"), nullptr);
  xmlDocSetRootElement(doc.get(), root);
  XmlSetAttribute(root, u"Version", u"1.0");
  WriteObjectElement(o, root, options);
  return XmlDocumentText(doc.get(), "UTF-8");
}

}  // namespace

String TS_Stavix::ClassXMLName() const { return ClassXMLNameOf(ClassName()); }

void TS_Stavix::SaveToClassXMLStream(TStream& s, TTS_ClassXMLOptions options) {
  std::string text = ClassXMLDocumentText(*this, options);
  s.Write(text.data(), text.size());
}

void TS_Stavix::SaveToClassXMLFile(const std::string& fileName, TTS_ClassXMLOptions options) {
  WriteFileAtomic(fileName, ClassXMLDocumentText(*this, options));
}

String TS_Stavix::SaveToClassXMLString(TTS_ClassXMLOptions options) {
  return FromUtf8(ClassXMLDocumentText(*this, options));
}

void TS_Stavix::DebugXML() {
  // The debugging copy goes to the temporary folder of the system.
  std::filesystem::path p = std::filesystem::temp_directory_path() / (ToUtf8(ClassName()) + ".XML");
  SaveToClassXMLFile(p.string(), 0);
}

// ---------------------------------------------------------------- reading

namespace {

// Builds the bytes of the binary object record of an element.
class RecordBuilder {
 public:
  Bytes Out;

  void Element(const xmlNode* n, uint8_t ident, uint16_t classId, int depth) {
    if (depth > kMaxStoredDepth) throw EStavixError::CreateRes(1631);
    Out.push_back(kTagObject);
    Out.push_back(ident);
    Out.push_back(uint8_t(classId));
    Out.push_back(uint8_t(classId >> 8));
    const size_t countPos = Out.size();
    Out.insert(Out.end(), 4, 0);
    uint32_t count = 0;
    String propertyClass;
    if (XmlAttributeValue(n, "PropertyClass", propertyClass)) {
      const uint8_t tag = TagOfCode(propertyClass);
      for (const xmlNode* c = n->children; c; c = c->next) {
        String value;
        if (tag == 0 || !XmlAttributeValue(c, "Value", value)) continue;
        Property(tag, 0, value);
        ++count;
      }
    } else {
      for (const xmlAttr* a = n->properties; a; a = a->next) {
        const String name = FromUtf8(C(a->name));
        if (name.size() < 4 || name[0] != u'P') continue;
        int ident;
        if (!IdentOf(name.substr(1, 2), ident)) continue;
        const uint8_t tag = TagOfCode(name.substr(3, 2));
        if (tag == 0) continue;
        Property(tag, uint8_t(ident), XmlAttrText(a));
        ++count;
      }
      for (const xmlNode* c = n->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        uint16_t childId;
        try {
          childId = GetStavixClassGUID(u"TSClass_" + XmlNodeName(c));
        } catch (const EStavixError&) {
          continue;  // not a registered class
        }
        Element(c, ChildIdent(c), childId, depth + 1);
        ++count;
      }
    }
    for (int i = 0; i < 4; ++i) Out[countPos + size_t(i)] = uint8_t(count >> (8 * i));
  }

  static uint8_t ChildIdent(const xmlNode* c) {
    String id;
    if (!XmlAttributeValue(c, "ID", id)) return 0;
    int64_t v;
    return TryStrToInt64(id, v) ? uint8_t(v) : 0;
  }

 private:
  static uint8_t TagOfCode(StringView code) {
    for (uint8_t tag = kTagString; tag <= kTagTime; ++tag)
      if (code == FromUtf8(PropertyClassXMLIdent(tag))) return tag;
    return 0;
  }

  // Exactly two decimal digits; idents in use stay below 100.
  static bool IdentOf(StringView digits, int& ident) {
    if (digits.size() != 2 || digits[0] < u'0' || digits[0] > u'9' || digits[1] < u'0' || digits[1] > u'9')
      return false;
    ident = (digits[0] - u'0') * 10 + (digits[1] - u'0');
    return true;
  }

  void Property(uint8_t tag, uint8_t ident, const String& text) {
    auto p = NewProperty(tag, ident);
    switch (tag) {
      case kTagReal: static_cast<TS_PropertyReal&>(*p).Value = ClassXMLStrToFloat(text); break;
      case kTagDateTime: static_cast<TS_PropertyDateTime&>(*p).Value = ClassXMLStrToDateTime(text); break;
      case kTagTime: static_cast<TS_PropertyTime&>(*p).Value = ClassXMLStrToTime(text); break;
      case kTagString: static_cast<TS_PropertyString&>(*p).Value = ClassXMLNormaliseLineEnds(text); break;
      case kTagMemo: static_cast<TS_PropertyMemo&>(*p).Value = text; break;
      case kTagStream: break;  // stays empty
      default: p->SetVariantValue(Variant::FromString(text));
    }
    TMemoryStream s;
    {
      TSWriter w(s);
      p->WriteItem(w);
    }
    Out.insert(Out.end(), s.Data().begin(), s.Data().end());
  }
};

// The first element, depth-first in document order, whose name is the wanted one (ASCII case ignored).
const xmlNode* FindElement(const xmlNode* n, StringView name) {
  for (; n; n = n->next) {
    // Only elements are entered: the children of entity references and
    // document-type nodes are entity contents (never expanded, and cyclic).
    if (n->type != XML_ELEMENT_NODE) continue;
    if (SameText(XmlNodeName(n), name)) return n;
    if (const xmlNode* f = FindElement(n->children, name)) return f;
  }
  return nullptr;
}

// The records built from class XML documents, by the class, the encoding
// asked for and the document's bytes. One document always builds the same
// record for one class while the registry of classes stays as it is (it is
// complete once the program has started; its size is part of the key), and
// numbers, dates and times are read without locale. So the
// object data stored as class XML in a project (read again for every request
// that loads its location) is parsed once. Shared by all threads under one
// lock, the least recently used out first; keys, records and bookkeeping stay
// under kClassXMLRecordBytes, and a document over a sixteenth of that is
// parsed every time.
constexpr size_t kClassXMLRecordBytes = size_t(4) << 20;
constexpr size_t kClassXMLRecordOverhead = 128;

class TClassXMLRecords {
 public:
  std::shared_ptr<const Bytes> Find(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::shared_ptr<const Bytes>* kept = table_.Find(key);
    return kept ? *kept : nullptr;
  }
  void Add(std::string key, std::shared_ptr<const Bytes> record) {
    const size_t bytes = record->size();
    std::lock_guard<std::mutex> lock(mutex_);
    // another thread may have added it first: the table keeps its own
    table_.Add(std::move(key), std::move(record), bytes, kClassXMLRecordBytes / 16);
  }

 private:
  std::mutex mutex_;
  TByteCappedLru<std::shared_ptr<const Bytes>> table_{kClassXMLRecordBytes, kClassXMLRecordOverhead};
};

TClassXMLRecords& ClassXMLRecords() {
  static TClassXMLRecords records;
  return records;
}

// The binary record of the object's element in the document.
Bytes BuildClassXMLRecord(const TS_Stavix& o, const uint8_t* data, size_t size, const char* encoding) {
  XmlDocPtr doc = ParseUntrustedXML(data, size, encoding);
  const String xmlName = o.ClassXMLName();
  const String elementName = xmlName.size() > 8 ? xmlName.substr(8) : String();
  const xmlNode* element = elementName.empty() ? nullptr : FindElement(doc->children, elementName);
  if (!element) throw EStavixError::CreateRes(1631);
  RecordBuilder b;
  b.Element(element, RecordBuilder::ChildIdent(element), o.ClassInfo().RegisteredId, 0);
  return std::move(b.Out);
}

void LoadClassXMLDocument(TS_Stavix& o, const uint8_t* data, size_t size, const char* encoding) {
  const uint16_t classId = o.ClassInfo().RegisteredId;
  const std::string className = ToUtf8(o.ClassName());
  std::string key;
  key.reserve(8 + className.size() + (encoding ? std::strlen(encoding) : 0) + size);
  key.push_back(char(classId & 0xFF));
  key.push_back(char(classId >> 8));
  // classes registered later (tests register their own) name other children
  const uint32_t registered = uint32_t(ClassRegistry().Count());
  key.append(reinterpret_cast<const char*>(&registered), sizeof registered);
  key.append(className);
  key.push_back('\0');
  if (encoding) key.append(encoding);
  key.push_back('\0');
  if (size) key.append(reinterpret_cast<const char*>(data), size);
  Bytes record;
  if (std::shared_ptr<const Bytes> kept = ClassXMLRecords().Find(key)) {
    record = *kept;
  } else {
    record = BuildClassXMLRecord(o, data, size, encoding);
    ClassXMLRecords().Add(std::move(key), std::make_shared<const Bytes>(record));
  }
  auto stored = TS_StavixLoaded::ReadFromBytes(std::move(record), 3);
  o.RebuildFromLoaded(*stored);
}

}  // namespace

void TS_Stavix::LoadFromClassXMLStream(TStream& s) {
  Bytes data(size_t(s.Remaining()));
  data.resize(s.Read(data.data(), data.size()));
  LoadClassXMLDocument(*this, data.data(), data.size(), nullptr);
}

void TS_Stavix::LoadFromClassXMLFile(const std::string& fileName) {
  Bytes data = ReadWholeFile(fileName);
  LoadClassXMLDocument(*this, data.data(), data.size(), nullptr);
}

void TS_Stavix::LoadFromClassXMLString(const String& text) {
  // The text is handed over as UTF-8 whatever its declaration names.
  std::string utf8 = ToUtf8(text);
  LoadClassXMLDocument(*this, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), "UTF-8");
}

void TS_Stavix::LoadFromClassXMLVariant(const Bytes& data) {
  TStavixStream s;
  if (!data.empty()) s.Write(data.data(), data.size());
  s.SetPosition(0);
  LoadFromClassXMLStream(s);
}

// ---------------------------------------------------------------- own XML layouts

void TS_Stavix::TSStoreXML(_xmlNode* parentNode, _xmlNode*& newNode) {
  (void)parentNode;
  newNode = nullptr;
}

void TS_Stavix::TSStoreXMLCollection(_xmlNode* parentNode) {
  for (TS_Object* item : Items())
    if (item->IsObject()) {
      xmlNode* created = nullptr;
      static_cast<TS_Stavix*>(item)->TSStoreXML(parentNode, created);
    }
}

namespace {

XmlDocPtr OwnLayoutDocument(TS_Stavix& o) {
  XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  if (!doc) throw std::bad_alloc();
  xmlNode* created = nullptr;
  o.TSStoreXML(reinterpret_cast<xmlNode*>(doc.get()), created);
  return doc;
}

}  // namespace

void TS_Stavix::SaveToXMLFile(const std::string& fileName) {
  XmlDocPtr doc = OwnLayoutDocument(*this);
  WriteFileAtomic(fileName, XmlDocumentText(doc.get(), "UTF-8"));
}

void TS_Stavix::SaveToXMLStream(TStream& s) {
  XmlDocPtr doc = OwnLayoutDocument(*this);
  std::string text = XmlDocumentText(doc.get(), "UTF-8");
  s.Write(text.data(), text.size());
}

String TS_Stavix::SaveToXMLString() {
  XmlDocPtr doc = OwnLayoutDocument(*this);
  return FromUtf8(XmlDocumentText(doc.get(), nullptr));
}

String TS_Stavix::SaveToXMLString(const String& encoding) {
  XmlDocPtr doc = OwnLayoutDocument(*this);
  String text = FromUtf8(XmlDocumentText(doc.get(), nullptr));
  const String plain = u"<?xml version=\"1.0\"?>";
  const String withEncoding = u"<?xml version=\"1.0\" encoding=\"" + encoding + u"\"?>";
  String upper = UpperCaseAscii(text);
  const String plainUpper = UpperCaseAscii(plain);
  String out;
  size_t from = 0;
  for (size_t at; (at = upper.find(plainUpper, from)) != String::npos; from = at + plain.size())
    out += text.substr(from, at - from) + withEncoding;
  out += text.substr(from);
  return out;
}

}  // namespace stavix
