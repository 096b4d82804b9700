#pragma once
// The documents exchanged with the calculation engine: the input document
// the system writes (attributes in a fixed order, parameter elements by
// property and variation type) and the output and numbered result documents
// the engine writes back, read into a small node tree whose element and
// attribute names are looked up ignoring case.
//
// The reader takes untrusted files: no network access, no entity expansion,
// no document type loading; a document is at most kTolvanMaxDocumentBytes
// long, holds at most kTolvanMaxNodes elements and nests at most
// kTolvanMaxDepth deep (beyond that the document is refused like an
// unreadable one).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

inline constexpr size_t kTolvanMaxDocumentBytes = size_t(64) << 20;
inline constexpr size_t kTolvanMaxNodes = 2000000;
inline constexpr int kTolvanMaxDepth = 200;
// Most values kept of one data series.
inline constexpr size_t kTolvanMaxSeriesValues = 1000000;

using TTolvanXmlAttributes = std::vector<std::pair<String, String>>;

// One element of a read document.
class TTolvanXmlNode {
 public:
  String Name;
  TTolvanXmlAttributes Attributes;
  // The element's own character data (its text children joined).
  String Text;
  std::vector<std::unique_ptr<TTolvanXmlNode>> Children;

  bool HasAttributes() const { return !Attributes.empty(); }
  // The attribute's value looked up ignoring case; empty when absent.
  String Attr(StringView name) const;
  bool HasAttr(StringView name) const;
  // The first element of that name (ignoring case) in document order,
  // this one included, or nullptr.
  const TTolvanXmlNode* Find(StringView name) const;
  // The first direct child of that name (ignoring case), or nullptr.
  const TTolvanXmlNode* Child(StringView name) const;
};

// Reads a document from memory; raises 1632 "Unable to open file %s." with
// the given name when it is not well-formed XML or breaks a cap.
std::unique_ptr<TTolvanXmlNode> ParseTolvanXml(const uint8_t* data, size_t size, const String& fileName);
// Reads a document from a file the same way (also a missing or empty file).
std::unique_ptr<TTolvanXmlNode> LoadTolvanXmlFile(const String& fileName);

// ---------------------------------------------------------------- messages

enum class TTolvanMessageKind : uint8_t { Error, Warning, Message };

struct TTolvanEngineMessage {
  TTolvanMessageKind Kind = TTolvanMessageKind::Message;
  String Type, Category, Message, ID, AnalysisGUID;
};

struct TTolvanEngineMessages {
  std::vector<TTolvanEngineMessage> Records;  // errors, then warnings, then messages
  int ErrorCount = 0;
  int WarningCount = 0;
};

// The Error children of the first Errors element, the Warning children of
// the first Warnings element and the Message children of the first Message
// element.
TTolvanEngineMessages ReadTolvanEngineMessages(const TTolvanXmlNode& document);
// The text of the first Message child of the first Messages element; false
// when there is none.
bool ReadTolvanExecuteMessage(const TTolvanXmlNode& document, String& message);

// ---------------------------------------------------------------- data series

struct TTolvanSeries {
  String Name, Unit, Independent;
  std::vector<String> Values;
};

// A data sequence built from a dependent series: its name ("name [unit]"),
// the name of its independent series with that series' unit, and one line
// per position ("depth with 3 decimals<tab>value").
struct TTolvanDataSequence {
  String Name;
  String IndependentName;
  String IndependentUnit;
  std::vector<String> Lines;
};

// The parameterSeries of the first DataSet, when it has more than one child;
// a series with an empty text is left out.
std::vector<TTolvanSeries> ReadTolvanDataSeries(const TTolvanXmlNode& document);
// One sequence per series whose independent series is another read series.
std::vector<TTolvanDataSequence> BuildTolvanDataSequences(const std::vector<TTolvanSeries>& series);

// ---------------------------------------------------------------- data points

struct TTolvanDataPointHeader {
  String Type, Name, FullName, Unit;
  bool IsFloat() const;
};
struct TTolvanDataPointContainer {
  bool HasAttributes = false;
  String Name, FullName;
  std::vector<TTolvanDataPointHeader> Headers;
  // Per point: (header name, text) pairs.
  std::vector<std::vector<std::pair<String, String>>> Points;
};
// The DataPointContainer children of the first DataPointContainers element
// that have a DataPointHeaders child.
std::vector<TTolvanDataPointContainer> ReadTolvanDataPointContainers(const TTolvanXmlNode& document);

// ---------------------------------------------------------------- result documents

// The path of the n-th numbered result document beside the output file:
// its folder, its base name, "_", n and ".xml".
String TolvanResultFileName(const String& outputFile, int n);
// The date-time of a result's run-date (yyyy-mm-dd) and run-time (hh:nn:ss);
// false when the date is empty or unreadable.
bool TolvanReadRunDate(const String& runDate, const String& runTime, double& dateTime);

// ---------------------------------------------------------------- writing

// What a parameter element is made of: filled from an input-property value.
enum class TTolvanParamPropertyType : uint8_t { Numeric, Text, FileName, Date };
enum class TTolvanParamVariation : uint8_t { Constant, List, Increment, Statistic, NoValue, Auto };

struct TTolvanParameterSpec {
  String GUID;
  String Name;  // the XMLName
  bool UseInObjectIds = false;
  bool Automatic = false;
  TTolvanParamPropertyType PropertyType = TTolvanParamPropertyType::Numeric;
  TTolvanParamVariation Variation = TTolvanParamVariation::Constant;
  // Text: an enumeration or dictionary property ("enum") or a simple one ("string").
  bool IsEnum = false;
  String Value;      // InputValue (dictionary properties: the code already)
  String ValueList;  // InputValueList, comma-separated (dictionary: the codes)
  double IncrementStart = 0, IncrementEnd = 0, Increment = 0;
  int Decimals = 2;
  String UnitShortName;
};

// The attributes of a parameter element in their written order.
TTolvanXmlAttributes TolvanParameterAttributes(const TTolvanParameterSpec& spec);
// A number with that many decimals and a point.
String TolvanFormatNumber(double value, int decimals);

// An element to write: attributes in the order given.
class TTolvanXmlOut {
 public:
  explicit TTolvanXmlOut(String name) : Name(std::move(name)) {}
  String Name;
  TTolvanXmlAttributes Attributes;
  String Text;
  std::vector<std::unique_ptr<TTolvanXmlOut>> Children;

  TTolvanXmlOut& Add(const String& name);
  TTolvanXmlOut& Set(const String& name, const String& value);
  TTolvanXmlOut& AddParameter(const TTolvanParameterSpec& spec);
};

// The document as UTF-8 XML 1.0 text.
std::string TolvanXmlText(const TTolvanXmlOut& root);

// Adds the element of an object the engine generates from: as a result the
// element resultName with the object's variation, tree and full names,
// otherwise generatorName (with use-in-object-ids "yes" when asked); both
// then carry the object's name and GUID.
template <class TObject>
TTolvanXmlOut& TolvanAddObjectElement(TTolvanXmlOut& parent, const TObject& object, const String& resultName,
                                      const String& generatorName, bool asResult, bool useInObjectIds) {
  TTolvanXmlOut& e = parent.Add(asResult ? resultName : generatorName);
  if (asResult)
    e.Set(u"variation", object.VariationName())
        .Set(u"tree-name", object.TreeName())
        .Set(u"full-name", object.FullName());
  else if (useInObjectIds)
    e.Set(u"use-in-object-ids", u"yes");
  e.Set(u"name", object.Name()).Set(u"guid", object.GUID());
  return e;
}

}  // namespace stavix
