/*
 * Fills the placeholders of an OpenDocument text template: the package is unpacked into a folder,
 * content.xml and styles.xml are held as strings, and the result is zipped again. OpenDocument has
 * to come first; it reads both texts and creates one input value per parameter placeholder. The
 * Produce methods then search and edit the two strings, write pictures into the unpacked folder
 * and log each outcome in ODTChangeProtocols. Nothing reaches a document file until SaveToFile
 * packs the folder, and CloseDocument drops the state. The publication method at the end runs the
 * filling steps in their required order, without opening or saving.
 */
#include "exchange/ODT_OpenDocumentText.h"

#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/EXT_RegExSearch.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicPortal.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

using namespace Ext_Str;
namespace fs = std::filesystem;

namespace {

// The lazy ".*?" ends a match at the nearest closing character, so two parameters in one paragraph
// give two matches instead of one long one.
const String kNumParam = u"(?im)NumParam\\?.*?\\|";
const String kDateParam = u"(?im)DateParam\\?.*?\\|";
const String kTextParam = u"(?im)TextParam\\?.*?\\|";
const String kGetText = u"(?im)#Stavix:gettext.*?#";
// This match runs on past the closing "#" up to "xlink:type", so that it also covers the
// xlink:href of the picture that follows. ProducePictures reads the path of the file to overwrite
// from it.
const String kGetImage = u"(?im)#Stavix:getimage.*?xlink:type";
const String kGetMakro = u"(?im)#Stavix:getmakro.*?#";

// The style name has to stay equal to the one Mark writes into its spans and the one
// PrepareDocument looks for; the same holds for the success style.
const String kErrorStyle =
    u"<style:style style:name=\"StavixErrorMessage\" style:family=\"text\"><style:text-properties "
    u"fo:color=\"#ff3333\" fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" "
    u"style:font-weight-complex=\"bold\" /></style:style>";
const String kSuccessStyle =
    u"<style:style style:name=\"StavixReplaceSuccess\" style:family=\"text\"><style:text-properties "
    u"fo:color=\"#00ff00\" /></style:style>";

// "The layout %s lies outside the folder of the report template %s."
constexpr uint16_t kODTMsgLayoutOutside = 61732;
// "No layout is named: LAYOUT= is empty."
constexpr uint16_t kODTMsgNoLayout = 61734;
// "%s is a folder, not a file."
constexpr uint16_t kMsgFolderNotFile = 61735;
// "The picture %s lies outside the package of the report template %s."
constexpr uint16_t kODTMsgPictureOutside = 61733;

// The most bytes a package's content.xml or styles.xml may hold.
constexpr uintmax_t kMaxPackageText = uintmax_t(64) << 20;

// Changes A to Z only and so keeps the length of the text. ReplaceText depends on this: a position
// found in the lowered copy is used in the original.
String LowerAscii(StringView s) {
  String r(s);
  for (char16_t& c : r)
    if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
  return r;
}

// Every occurrence (letter case ignored), or the first only.
String ReplaceText(const String& text, const String& pattern, const String& replacement, bool firstOnly) {
  // An empty pattern would be found at every position without moving on, so the loop below would
  // never end.
  if (pattern.empty()) return text;
  const String lower = LowerAscii(text), lowerPattern = LowerAscii(pattern);
  String out;
  size_t pos = 0;
  for (;;) {
    const size_t at = lower.find(lowerPattern, pos);
    if (at == String::npos) break;
    out.append(text, pos, at - pos);
    out += replacement;
    // The search goes on behind the match in the source text, so the replacement itself is not
    // searched. Mark needs this, because its replacement contains the placeholder again.
    pos = at + pattern.size();
    if (firstOnly) break;
  }
  out.append(text, pos, String::npos);
  return out;
}

// Escapes in one pass over the source, so the "&" of an entity just written is not escaped a
// second time.
String XmlEscape(StringView s) {
  String r;
  r.reserve(s.size());
  for (char16_t c : s) {
    switch (c) {
      case u'&': r += u"&amp;"; break;
      case u'<': r += u"&lt;"; break;
      case u'>': r += u"&gt;"; break;
      case u'"': r += u"&quot;"; break;
      case u'\'': r += u"&apos;"; break;
      default: r += c;
    }
  }
  return r;
}

// "&amp;" is decoded last. Decoded first, "&amp;lt;" would become "&lt;" and then "<", whereas the
// text it stands for is "&lt;".
String XmlUnescape(const String& s) {
  String r = ReplaceAll(s, u"&lt;", u"<");
  r = ReplaceAll(r, u"&gt;", u">");
  r = ReplaceAll(r, u"&quot;", u"\"");
  r = ReplaceAll(r, u"&apos;", u"'");
  return ReplaceAll(r, u"&amp;", u"&");
}

// The matches of the expression in both texts, sorted without duplicates (letter case ignored).
StringList SortedMatches(const String& document, const String& styles, const String& pattern) {
  StringList all;
  AllMatches(document, pattern, all, true);
  AllMatches(styles, pattern, all, false);
  // Sorting brings equal matches together, which the loop below needs because it compares with the
  // last kept entry only. One entry per spelling is enough for callers that replace all
  // occurrences at once.
  std::stable_sort(all.begin(), all.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  StringList unique;
  for (const String& m : all)
    if (unique.empty() || !SameText(unique.back(), m)) unique.push_back(m);
  return unique;
}

// The parameters of a layout placeholder: the text between "?" and the next
// "#", unescaped, split at "&" into name=value lines.
StringList PlaceholderParams(const String& match) {
  // Unescaping has to precede the split, since the document writes the separator as "&amp;".
  // "#Stavix:gettext?LAYOUT=a&amp;ObjectID=5#" gives "LAYOUT=a" and "ObjectID=5". Without a "?"
  // the list is empty; without a closing "#" the rest of the match is taken.
  const size_t q = match.find(u'?');
  if (q == String::npos) return {};
  const size_t h = match.find(u'#', q + 1);
  const String inner = XmlUnescape(match.substr(q + 1, h == String::npos ? String::npos : h - q - 1));
  StringList params;
  SplitByChar(inner, u'&', params, true, true);
  return params;
}

// The first line with the name wins, letter case ignored. The name is trimmed but the value is
// returned as written; a missing parameter and an empty value both give an empty string.
String ParamValue(const StringList& params, const String& name) {
  for (const String& p : params) {
    const size_t eq = p.find(u'=');
    if (eq != String::npos && SameText(Trim(p.substr(0, eq)), name)) return p.substr(eq + 1);
  }
  return String();
}

// A relative path that stays below its folder: no root, no "..".
bool InsideFolder(const String& relative) {
  // Judges the path part by part without touching the disk: "Pictures/a.png" passes, "/a.png" and
  // "../a.png" do not. "x/../y" is refused too, although it would end inside; a name such as
  // "a..b" is accepted.
  const fs::path p(ToUtf8(relative));
  if (p.empty() || p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const fs::path& part : p)
    if (part == "..") return false;
  return true;
}

// The size is checked before the buffer is allocated, so a file above the 64 MiB limit costs no
// memory. A missing file, one that is too large and a short read all raise message 1044 with the
// path.
std::string ReadText(const fs::path& file) {
  std::error_code ec;
  const uintmax_t size = fs::file_size(file, ec);
  if (ec) throw EStavixError::CreateResFmt(1044, {FromUtf8(file.string())});
  if (size > kMaxPackageText) throw EStavixError::CreateResFmt(1044, {FromUtf8(file.string())});
  std::ifstream in(file, std::ios::binary);
  std::string s(size_t(size), '\0');
  if (!in.read(s.data(), std::streamsize(size))) throw EStavixError::CreateResFmt(1044, {FromUtf8(file.string())});
  return s;
}

// Each request gets a graphic of its own, so no layout is carried over to the next placeholder.
// The portal refers to the graphic and is therefore declared after it, which destroys it first.
// The layout has to be prepared before anything is produced from it.
class TPortalLayoutRenderer final : public TODTLayoutRenderer {
 public:
  Bytes ProduceImage(const String& request) override {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(request, true, false, nullptr);
    auto result = portal.PORTAL_ProduceImage(request);
    // A result that holds no bytes is answered as an empty image, which ProducePictures reports as
    // an error.
    if (Bytes* b = std::get_if<Bytes>(&result)) return std::move(*b);
    return Bytes();
  }
  bool ProduceText(const String& request, String& text) override {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    TGraphicPortal portal(*doc);
    portal.PORTAL_PrepareLayout(request, true, false, nullptr);
    return portal.PORTAL_ProduceText(request, text);
  }
};

}  // namespace

// One shared instance, built at the first call and kept until the program ends; callers must not
// delete it.
TODTLayoutRenderer& DefaultODTLayoutRenderer() {
  static TPortalLayoutRenderer renderer;
  return renderer;
}

// ------------------------------------------------------------------ protocol

STAVIX_IMPLEMENT_CLASS(TSClass_ODTChangeProtocol, TS_Stavix)

void TSClass_ODTChangeProtocol::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
}

STAVIX_IMPLEMENT_CLASS(TSClass_ODTChangeProtocols, TS_Stavix)

void TSClass_ODTChangeProtocols::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ODTChangeProtocol>();
}

void TSClass_ODTChangeProtocols::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ODTChangeProtocol::StaticClassInfo();
  options.HintRes = 6634;
}

// An index out of range gives null, so callers have to test the result.
TSClass_ODTChangeProtocol* TSClass_ODTChangeProtocols::Item(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ODTChangeProtocol>() : nullptr;
}

void TSClass_ODTChangeProtocols::Add(TODTMakroType type, TODTMessageType message, const String& makroText,
                                     const String& protocolText) {
  // The cast relies on the collection creating an object of exactly the class passed in.
  auto* p = static_cast<TSClass_ODTChangeProtocol*>(AddClassToCollection(TSClass_ODTChangeProtocol::StaticClassInfo()));
  p->SetMakroType(type);
  p->SetMessageType(message);
  p->SetMakroText(makroText);
  p->SetProtocolText(protocolText);
}

// ------------------------------------------------------------------ fill-in

STAVIX_IMPLEMENT_CLASS(TSCLASS_StavixOpenDocumentText, TS_Stavix)

void TSCLASS_StavixOpenDocumentText::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  InputPropertiesValues = TS_Stavix::CreateRoot<TSClass_InputPropertiesValues>();
  ODTChangeProtocols = TS_Stavix::CreateRoot<TSClass_ODTChangeProtocols>();
}

// The document is closed while both collections still exist, because CloseDocument empties them
// and removes the temporary folder. An exception from it is swallowed so that the fields and the
// base class are still released.
void TSCLASS_StavixOpenDocumentText::FreeRuntimeFields() {
  try {
    CloseDocument();
  } catch (const std::exception&) {
  }
  ODTChangeProtocols.reset();
  InputPropertiesValues.reset();
  inherited::FreeRuntimeFields();
}

// A renderer set by the host takes precedence; without one the shared default draws the layouts.
TODTLayoutRenderer& TSCLASS_StavixOpenDocumentText::Render() {
  return Renderer ? *Renderer : DefaultODTLayoutRenderer();
}

void TSCLASS_StavixOpenDocumentText::OpenDocument(const String& fileName, const String& extractFolder) {
  // Testing the folder as well as the name also catches an earlier open that failed halfway: the
  // folder is set before unpacking, the file name only after both texts were read.
  if (!FFileName.empty() || !FExtractFolder.empty()) CloseDocument();
  if (!FileExists(fileName)) throw EStavixError::CreateResFmt(3692, {fileName});
  TStavixZipArchive archive = TStavixZipArchive::OpenBytes(FileToVariantBytes(fileName));
  if (extractFolder.empty()) {
    // A folder of its own in the temporary folder, removed by CloseDocument.
    std::string pattern = (fs::path(ToUtf8(GetTempPath())) / "STVXXXXXX").string();
    // mkdtemp creates the folder and writes its final name over the six X characters of the
    // pattern, which is why the string is passed as a writable buffer.
    if (!::mkdtemp(pattern.data())) throw EStavixError::CreateResFmt(1044, {FromUtf8(pattern)});
    FExtractFolder = IncludeTrailingPathDelimiter(FromUtf8(pattern));
    FIsTempFolder = true;
  } else {
    FExtractFolder = IncludeTrailingPathDelimiter(extractFolder);
    // A folder chosen by the caller is left on disk by CloseDocument.
    FIsTempFolder = false;
  }
  ExtractAll(archive, FExtractFolder, 0);
  const fs::path folder(ToUtf8(FExtractFolder));
  // The second copy stays untouched, so that ResetDocument can go back to the unfilled template
  // without unpacking it again.
  FDocument = FDocumentSave = FromUtf8(ReadText(folder / "content.xml"));
  FStyles = FStylesSave = FromUtf8(ReadText(folder / "styles.xml"));
  FFileName = fileName;
  // One input value per parameter placeholder: numbers, then dates, then texts.
  const std::pair<const String*, TInputPropertyType> kinds[] = {{&kNumParam, TInputPropertyType::iptp_numeric},
                                                                {&kDateParam, TInputPropertyType::iptp_date},
                                                                {&kTextParam, TInputPropertyType::iptp_text}};
  for (const auto& [pattern, type] : kinds)
    for (const String& m : SortedMatches(FDocument, FStyles, *pattern)) {
      auto property = TS_Stavix::CreateRoot<TSClass_InputProperty>();
      property->SetPropertyType(type);
      if (type == TInputPropertyType::iptp_text) property->StringDefinitions()->SetPropertyType(TInpPropTp::tipt_Simple);
      // The placeholder is kept exactly as it stands in the XML, entities included, because
      // ProducePropertiesValues searches the texts for this name.
      property->SetMacroName(m);
      const size_t q = m.find(u'?'), bar = m.rfind(u'|');
      // The description is the text between the first "?" and the last "|". In "NumParam?Length|"
      // these stand at 8 and 15, so six characters from position 9 give "Length".
      property->SetDescription(XmlUnescape(m.substr(q + 1, bar == String::npos ? String::npos : bar - q - 1)));
      TSClass_InputPropertyValue* value = InputPropertiesValues->AddProperty(*property, String(), false);
      if (value) {
        value->ShowVariations = false;
        value->ShowUseInAnalysisName = false;
      }
    }
}

// Puts the two marking styles in front of the first style definition of content.xml. A style that
// is already defined is skipped, so a repeated call adds nothing; a document without any such
// definition stays unchanged.
void TSCLASS_StavixOpenDocumentText::PrepareDocument() {
  const String anchor = u"<style:style style";
  for (const String* style : {&kErrorStyle, &kSuccessStyle}) {
    const String name = style == &kErrorStyle ? u"StavixErrorMessage" : u"StavixReplaceSuccess";
    const size_t at = FDocument.find(anchor);
    if (at == String::npos || FDocument.find(u"style:name=\"" + name + u"\"") != String::npos) continue;
    FDocument.insert(at, *style);
  }
}

// Replaces every occurrence in both texts, letter case ignored. The value goes in as raw XML, so
// callers have to escape it first.
void TSCLASS_StavixOpenDocumentText::ReplacePlain(const String& match, const String& value) {
  FDocument = ReplaceText(FDocument, match, value, false);
  FStyles = ReplaceText(FStyles, match, value, false);
}

void TSCLASS_StavixOpenDocumentText::ProducePropertiesValues() {
  for (int i = 0; i < InputPropertiesValues->Count(); ++i)
    if (const TSClass_InputPropertyValue* v = InputPropertiesValues->Value(i))
      if (const TSClass_InputProperty* d = v->PropertyDefinitions())
        ReplacePlain(d->MacroName(), XmlEscape(v->ResultValue()));
}

// Null entries are passed over, and a template without parameters counts as filled.
bool TSCLASS_StavixOpenDocumentText::PropertiesValuesFilled() const {
  for (int i = 0; i < InputPropertiesValues->Count(); ++i)
    if (const TSClass_InputPropertyValue* v = InputPropertiesValues->Value(i); v && v->InputValue().empty())
      return false;
  return true;
}

// Keeps the placeholder visible and colours it: "#x#" with the error "E" becomes a span holding
// "#x#E". The value is escaped here, while the suffix follows the span as it is and must arrive
// escaped. A match without two "#" is left alone. Whatever follows the second "#", such as the
// picture part of an image match, is kept.
void TSCLASS_StavixOpenDocumentText::Mark(const String& match, const String& value, bool success,
                                          const String& suffix, bool firstOnly) {
  const size_t first = match.find(u'#');
  if (first == String::npos) return;
  const size_t second = match.find(u'#', first + 1);
  if (second == String::npos) return;
  const String inner = match.substr(first + 1, second - first - 1);
  const String span = String(u"<text:span text:style-name=\"") +
                      (success ? u"StavixReplaceSuccess" : u"StavixErrorMessage") + u"\">#" + inner + u"#" +
                      XmlEscape(value) + u"</text:span>";
  const String marked = ReplaceText(match, u"#" + inner + u"#", span, true) + suffix;
  FDocument = ReplaceText(FDocument, match, marked, firstOnly);
  FStyles = ReplaceText(FStyles, match, marked, firstOnly);
}

String TSCLASS_StavixOpenDocumentText::LayoutRequest(const StringList& params, const String& databaseName,
                                                     const String& userName, const String& password,
                                                     const String& layout) const {
  // Values of the command text are checked for line breaks and section brackets.
  auto clean = [](const String& s) {
    String r;
    for (char16_t c : s)
      if (c != u'\r' && c != u'\n') r += c;
    return r;
  };
  // Removing line breaks keeps each value on its own line, so it cannot start another entry of the
  // command text.
  String r = u"[Database]\r\nName=" + clean(databaseName) + u"\r\nUsername=" + clean(userName) + u"\r\nPassword=" +
             clean(password) + u"\r\n\r\n";
  const std::pair<const char16_t*, const char16_t*> sections[] = {
      {u"Objects", u"ObjectID"}, {u"QueryParams", u"Query"}, {u"QLConfigs", u"QLConfig"}};
  for (const auto& [section, prefix] : sections) {
    String lines;
    // A parameter goes to the section whose prefix it starts with, for instance "ObjectID=5" to
    // [Objects]. One containing "[" is dropped, as are those matching no prefix, and a section
    // without lines is not written.
    for (const String& p : params)
      if (StartsWithText(p, prefix) && p.find(u'[') == String::npos) lines += clean(p) + u"\r\n";
    if (!lines.empty()) r += u"[" + String(section) + u"]\r\n" + lines + u"\r\n";
  }
  // [Params] has to remain the last section: ProduceTexts appends its ElementName lines directly
  // to the returned text, and ProducePictures opens [Image] after it.
  r += u"[Params]\r\nEXECUTE=ProducePortalImage\r\nLAYOUT=" + clean(layout) + u"\r\n";
  return r;
}

// Needs an open document, since relative layouts are resolved against the template's folder. With
// a template in /r, "sub/a" resolves to /r/sub/a and passes, while "../a" gives a relative path
// starting with ".." and is refused, as is the folder itself. A file that does not exist passes
// this check. The answer is the resolved full path, which goes into the request.
String TSCLASS_StavixOpenDocumentText::CheckLayoutInside(const String& layout) const {
  if (layout.empty()) throw EStavixError::CreateRes(kODTMsgNoLayout);
  // Both paths resolved, so that an absolute path into the folder is inside
  // and a link or ".." out of it is not.
  std::error_code ec;
  const fs::path folder = fs::weakly_canonical(fs::absolute(fs::path(ToUtf8(ExtractFilePath(FFileName)))), ec);
  const fs::path given(ToUtf8(layout));
  const fs::path file = ec ? fs::path() : fs::weakly_canonical(given.is_absolute() ? given : folder / given, ec);
  const fs::path relative = ec ? fs::path() : file.lexically_relative(folder);
  if (ec || relative.empty() || *relative.begin() == ".." || relative == ".")
    throw EStavixError::CreateResFmt(kODTMsgLayoutOutside, {layout, ExtractFileName(FFileName)});
  // a folder inside is named as the template names it
  if (fs::is_directory(file, ec)) throw EStavixError::CreateResFmt(kMsgFolderNotFile, {layout});
  return FromUtf8(file.string());
}

// Removes the template's folder from a message before it is written into the document or the
// protocol.
String TSCLASS_StavixOpenDocumentText::ReportMessage(const String& message) const {
  // The template's folder as it was given and as it resolves, longest first.
  const String given = IncludeTrailingPathDelimiter(ExtractFilePath(FFileName));
  std::error_code ec;
  const fs::path resolved = fs::weakly_canonical(fs::absolute(fs::path(ToUtf8(given))), ec);
  String folders[2] = {given, ec ? String() : IncludeTrailingPathDelimiter(FromUtf8(resolved.string()))};
  // One form can be the beginning of the other. With "/r/" and "/r/x/", removing the shorter one
  // first would leave "x/" behind in the message.
  if (folders[1].size() > folders[0].size()) std::swap(folders[0], folders[1]);
  String r = message;
  for (const String& f : folders)
    if (f.size() > 1) r = ReplaceAll(r, f, String());
  return r;
}

// Without a callback the run counts as not aborted.
bool TSCLASS_StavixOpenDocumentText::IsAborted() const { return Aborted && Aborted(); }

void TSCLASS_StavixOpenDocumentText::CheckAborted() const {
  // The producing loops catch this like any other failure, so the current placeholder is marked
  // and logged before they ask IsAborted and return.
  if (IsAborted()) throw EStavixError::CreateRes(7812);
}

// The replace choice concerns texts only; a picture's placeholder is always kept and marked.
void TSCLASS_StavixOpenDocumentText::ProduceLayouts(const String& databaseName, const String& userName,
                                                    const String& password, bool replace) {
  ProducePictures(databaseName, userName, password);
  ProduceTexts(databaseName, userName, password, replace);
}

void TSCLASS_StavixOpenDocumentText::ProducePictures(const String& databaseName, const String& userName,
                                                     const String& password) {
  StringList matches;
  AllMatches(FDocument, kGetImage, matches, true);
  AllMatches(FStyles, kGetImage, matches, false);
  // Duplicates are kept here, unlike for texts, because every occurrence belongs to a picture of
  // its own. Marking puts a span inside the match, so the same match text is no longer found there
  // and the next identical one reaches the following occurrence.
  for (const String& match : matches) {
    const StringList params = PlaceholderParams(match);
    const String layout = ParamValue(params, u"LAYOUT");
    try {
      String request = LayoutRequest(params, databaseName, userName, password, CheckLayoutInside(layout));
      // The picture's path in the package: the first xlink:href of the match.
      const size_t href = match.find(u"xlink:href=\"");
      String path;
      if (href != String::npos) {
        // 12 is the length of the searched text including its opening quote, so the path starts
        // right behind it.
        const size_t start = href + 12, end = match.find(u'"', start);
        path = XmlUnescape(match.substr(start, end == String::npos ? String::npos : end - start));
      }
      if (path.empty()) throw EStavixError::CreateResFmt(3692, {path});
      if (!InsideFolder(path))
        throw EStavixError::CreateResFmt(kODTMsgPictureOutside, {path, ExtractFileName(FFileName)});
      const String ext = UpperCaseAscii(ExtractFileExt(path));
      // "Pictures/1.png" gives type 11. An extension outside the four known ones keeps 31 and logs
      // a warning, but the picture is still produced.
      int32_t type = 31;
      if (ext == u".JPG") type = 1;
      else if (ext == u".PNG") type = 11;
      else if (ext == u".EMF") type = 21;
      else if (ext == u".WMF") type = 31;
      else
        ODTChangeProtocols->Add(TODTMakroType::odtmt_ImageFormat, TODTMessageType::odtmet_warning, path,
                                GetMessageFmt(8391, {ext}));
      request += u"\r\n[Image]\r\nImageType=" + IntToStr(type) + u"\r\nCompression=70\r\n\r\n";
      CheckAborted();
      const Bytes image = Render().ProduceImage(request);
      // Asked again after rendering, so that an abort during a long layout does not overwrite the
      // picture.
      CheckAborted();
      if (image.empty()) throw EStavixError::CreateResFmt(1044, {layout});
      // The new image takes the place of the extracted file under the same path. The reference in
      // the XML therefore stays valid, and SaveToFile packs the new content.
      VariantBytesToFile(image, FExtractFolder + path);
      Mark(match, String(), true, String(), true);
      ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceImage, TODTMessageType::odtmet_success,
                              ParamValue(params, u"LAYOUT"), GetMessage(1043));
    } catch (const std::bad_alloc&) {
      // Running out of memory ends the whole run; other standard exceptions are recorded at their
      // placeholder and the loop goes on.
      throw;
    } catch (const std::exception& e) {
      const String message = ReportMessage(ExceptionMessage(e));
      ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceImage, TODTMessageType::odtmet_error, layout, message);
      Mark(match, message, false, String(), true);
      if (IsAborted()) return;
    }
  }
}

void TSCLASS_StavixOpenDocumentText::ProduceTexts(const String& databaseName, const String& userName,
                                                  const String& password, bool replace) {
  // The matches are collected before the loop, so editing the texts inside it does not disturb the
  // iteration. Each distinct placeholder is rendered once and its result is put at all its
  // occurrences.
  for (const String& match : SortedMatches(FDocument, FStyles, kGetText)) {
    const StringList params = PlaceholderParams(match);
    const String layout = ParamValue(params, u"LAYOUT");
    String elementName;
    try {
      String request = LayoutRequest(params, databaseName, userName, password, CheckLayoutInside(layout));
      for (const String& p : params)
        if (StartsWithText(p, u"ElementName")) {
          request += p + u"\r\n";
          // "ElementName=Width" has its "=" at 11, so the name starts at 12. Without "=" the text
          // behind the 11 letters of the keyword is taken. The name is used only for the message
          // when nothing is found.
          elementName = p.substr(std::min(p.size(), p.find(u'=') == String::npos ? size_t(11) : p.find(u'=') + 1));
        }
      String text;
      CheckAborted();
      const bool found = Render().ProduceText(request, text);
      CheckAborted();
      if (found) {
        // A list of values ends at the first list separator.
        const size_t sep = text.find(u';');
        // "12;13" is cut to "12".
        if (sep != String::npos) text.erase(sep);
        if (replace)
          ReplacePlain(match, XmlEscape(text));
        else
          Mark(match, String(), true, XmlEscape(text), false);
        ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceText, TODTMessageType::odtmet_success, match,
                                GetMessage(1043));
      } else {
        const String message = ReportMessage(GetMessageFmt(8602, {elementName, layout}));
        ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceText, TODTMessageType::odtmet_error, match, message);
        Mark(match, message, false, String(), false);
      }
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception& e) {
      const String message = ReportMessage(ExceptionMessage(e));
      ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceText, TODTMessageType::odtmet_error, match, message);
      Mark(match, message, false, String(), false);
      if (IsAborted()) return;
    }
  }
}

void TSCLASS_StavixOpenDocumentText::ProduceMakros(bool replace) {
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  for (const String& match : SortedMatches(FDocument, FStyles, kGetMakro)) {
    const size_t a = match.find(u'$');
    const size_t b = a == String::npos ? String::npos : match.find(u'$', a + 1);
    // Both "$" belong to the macro: "#Stavix:getmakro?$A$#" gives "$A$". Without a pair the macro
    // stays empty and counts as failed.
    const String macro = b == String::npos ? String() : match.substr(a, b - a + 1);
    String result;
    bool failed = macro.empty();
    if (!failed) {
      try {
        result = location->RUNTIME_CalcSimpleMacros(XmlUnescape(macro));
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception&) {
        failed = true;
      }
    }
    // A calculation can fail without an exception: the result then carries "%CERR" behind its
    // first character, or comes back equal to the macro, which means nothing was resolved.
    if (!failed) failed = result.find(u"%CERR") == 1 || result == XmlUnescape(macro);
    if (failed) {
      // The macro as the document means it: the mark escapes the message once.
      const String message = GetMessageFmt(8601, {XmlUnescape(macro)});
      ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceMakro, TODTMessageType::odtmet_error, match, message);
      Mark(match, message, false, String(), false);
      continue;
    }
    ODTChangeProtocols->Add(TODTMakroType::odtmt_ProduceMakro, TODTMessageType::odtmet_success, match,
                            GetMessage(1043));
    if (replace)
      ReplacePlain(match, XmlEscape(result));
    else
      Mark(match, String(), true, XmlEscape(result), false);
  }
}

// An empty name writes over the opened template. Both texts are first put back into the unpacked
// folder, then all regular files in it are packed, including the pictures ProducePictures
// replaced. The document stays open, so it can be saved again.
void TSCLASS_StavixOpenDocumentText::SaveToFile(const String& fileName) {
  const String target = fileName.empty() ? FFileName : fileName;
  const fs::path folder(ToUtf8(FExtractFolder));
  WriteFileAtomic((folder / "content.xml").string(), ToUtf8(FDocument));
  WriteFileAtomic((folder / "styles.xml").string(), ToUtf8(FStyles));
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).generic_string());
  std::sort(files.begin(), files.end());
  // The package's "mimetype" comes first and stored, so that readers know the
  // package by its first bytes; everything else follows deflated in path order.
  auto it = std::find(files.begin(), files.end(), "mimetype");
  // Moves the entry to the front and keeps the order of the others: a, mimetype, z becomes
  // mimetype, a, z.
  if (it != files.end()) std::rotate(files.begin(), it, it + 1);
  // The archive is built next to the target, so the rename stays within one folder and an existing
  // target is not touched until the new package is complete.
  const std::string temp = ToUtf8(target) + ".tmp";
  int error = 0;
  zip_t* z = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw EStavixError::CreateResFmt(1044, {target});
  for (const std::string& name : files) {
    zip_source_t* source = zip_source_file(z, (folder / name).string().c_str(), 0, -1);
    const zip_int64_t index = source ? zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
    if (index < 0) {
      // libzip takes over the source only when the entry was added; after a failed add it still
      // belongs to the caller.
      if (source) zip_source_free(source);
      zip_discard(z);
      throw EStavixError::CreateResFmt(1044, {FromUtf8(name)});
    }
    zip_set_file_compression(z, zip_uint64_t(index), name == "mimetype" ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
  }
  // libzip reads the files and writes the archive here, so they must stay in place until this
  // call. When it fails the handle is still open and has to be discarded.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw EStavixError::CreateResFmt(1044, {target});
  }
  std::error_code ec;
  fs::rename(temp, ToUtf8(target), ec);
  if (ec) throw EStavixError::CreateResFmt(1044, {target});
}

// Goes back to the texts as read and empties the protocol. The input values are kept, so the
// template can be filled again with the same entries.
void TSCLASS_StavixOpenDocumentText::ResetDocument() {
  FDocument = FDocumentSave;
  FStyles = FStylesSave;
  if (ODTChangeProtocols) ODTChangeProtocols->FreeAll();
}

void TSCLASS_StavixOpenDocumentText::CloseDocument() {
  if (FIsTempFolder && !FExtractFolder.empty()) {
    // With an error code a folder that cannot be removed does not throw, and the fields below are
    // still cleared.
    std::error_code ec;
    fs::remove_all(ToUtf8(FExtractFolder), ec);
  }
  FIsTempFolder = false;
  FExtractFolder.clear();
  FFileName.clear();
  FDocument.clear();
  FDocumentSave.clear();
  FStyles.clear();
  FStylesSave.clear();
  if (ODTChangeProtocols) ODTChangeProtocols->FreeAll();
  if (InputPropertiesValues) InputPropertiesValues->FreeAll();
}

// ------------------------------------------------------------------ database report

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodCreateDatabaseReport, TSClass_PublicationMethod)

void TSClass_PublicationMethodCreateDatabaseReport::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  StavixODT = TS_Stavix::CreateRoot<TSCLASS_StavixOpenDocumentText>();
}

void TSClass_PublicationMethodCreateDatabaseReport::FreeRuntimeFields() {
  StavixODT.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_PublicationMethodCreateDatabaseReport::GetUserClassName() const { return GetMessage(8386); }

void TSClass_PublicationMethodCreateDatabaseReport::Execute() {
  // With a parameter still empty the method returns without changing the document or logging
  // anything.
  if (!StavixODT->PropertiesValuesFilled()) return;
  StavixODT->Aborted = [this] { return Cancelled(); };
  StavixODT->PrepareDocument();
  // Parameters come before layouts and macros, so that a parameter written inside such a
  // placeholder already has its value when the placeholder is read.
  StavixODT->ProducePropertiesValues();
  // The password stays in the in-memory command text of each layout.
  StavixODT->ProduceLayouts(Database ? Database->DatabaseName() : String(), Database ? Database->UserName() : String(),
                            Database ? Database->Password() : String(), DoReplace);
  StavixODT->ProduceMakros(DoReplace);
}

void AddOpenDocumentClasses() {
  // Further calls do nothing, even from several threads, so each class is registered once.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ODTChangeProtocol::StaticClassInfo());
    AddImplementedClass(TSClass_ODTChangeProtocols::StaticClassInfo());
    AddImplementedClass(TSCLASS_StavixOpenDocumentText::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethodCreateDatabaseReport::StaticClassInfo());
  });
}

}  // namespace stavix
