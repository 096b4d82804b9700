// The ground-description configuration, its registry and the translation
// style sheets (applied through libxslt).
#include "objects/TS_UGLConfig.h"

#include <iconv.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxslt/imports.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <strings.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/XsltErrors.h"

namespace stavix {

// Loads the ground-description configurations of a program into one process-wide registry and
// answers questions about them: dictionaries, layer table fields, description types.
// LoadGroundDescriptionConfigs creates the registry and fills it from the library folder; the
// callbacks set by RegisterUGLConfigServices then look it up at call time. Finders hand out plain
// pointers into the registry, so they end with the entry they came from. Separately, a style sheet
// node compiles its XSLT text on first use, keeps the result under a mutex and applies it to layer
// XML, raising the collected libxml2 or libxslt report on failure.
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf_TransStyleSheet, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Conf, TS_Stavix)

// ----------------------------------------------------------------------------- compiled style sheets

class TUGLCompiledStyleSheet {
 public:
  // Takes ownership of the sheet. libxslt hangs the parsed XML document on the sheet, so the one
  // free in the destructor releases both.
  explicit TUGLCompiledStyleSheet(xsltStylesheetPtr s) : sheet(s) {}
  ~TUGLCompiledStyleSheet() {
    if (sheet) xsltFreeStylesheet(sheet);
  }
  // A copy would free the same libxslt sheet twice; sharing goes through shared_ptr instead.
  TUGLCompiledStyleSheet(const TUGLCompiledStyleSheet&) = delete;
  TUGLCompiledStyleSheet& operator=(const TUGLCompiledStyleSheet&) = delete;
  xsltStylesheetPtr sheet;
};

namespace {

// Entities are not expanded, no network, no DTD loading; huge documents are refused by libxml2's limits.
constexpr int kXmlParseOptions = XML_PARSE_NONET | XML_PARSE_NOWARNING | XML_PARSE_NOERROR;

// Raises the processor's own report (as the platform's XML library would);
// `what` only when the processor said nothing. A caller adds its context.
[[noreturn]] void RaiseXslt(const std::string& what, const std::string& detail) {
  // Trailing line breaks are cut before the emptiness test, so a report made of nothing but line
  // breaks also falls back to `what`. "bad tag\n" is raised as "bad tag".
  std::string text = detail;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  throw EStavixError::CreateStr(FromUtf8(text.empty() ? what : text));
}

// The output bytes of a transformation in the style sheet's output encoding, as text.
String DecodeOutput(const std::string& bytes, const char* encoding) {
  // A style sheet that names no output encoding yields UTF-8, so null and empty need no
  // conversion.
  if (!encoding || !*encoding || !strcasecmp(encoding, "UTF-8") || !strcasecmp(encoding, "UTF8"))
    return FromUtf8(bytes);
  // An encoding name unknown to iconv is no error here: the bytes are then read as UTF-8.
  iconv_t cd = iconv_open("UTF-8", encoding);
  if (cd == iconv_t(-1)) return FromUtf8(bytes);
  // Reserves four output bytes for each input byte plus 16, so 10 input bytes get a buffer of 56.
  // The single iconv call below relies on this room, as there is no loop to enlarge the buffer.
  std::string out(bytes.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = bytes.size();
  char* o = out.data();
  size_t outLeft = out.size();
  // iconv moves both pointers and counts both lengths down; what remains in outLeft is the unused
  // tail of the buffer.
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  // One invalid or incomplete sequence rejects the whole conversion, and the original bytes are
  // used rather than a half-converted text.
  if (r == size_t(-1)) return FromUtf8(bytes);
  // Cuts the unused tail: with a buffer of 56 and 44 bytes left over, 12 bytes of text remain.
  out.resize(out.size() - outLeft);
  return FromUtf8(out);
}

}  // namespace

void TSClass_UGL_Conf_TransStyleSheet::InitProperties() {
  inherited::InitProperties();
  // Slot 1 holds the XSLT text. Content and SetContent address it by this number, so the three
  // must stay in step.
  InitProperty<TS_PropertyMemo>(1);
}

void TSClass_UGL_Conf_TransStyleSheet::FreeRuntimeFields() {
  // Drops this node's reference only. A Transform running on another thread holds its own
  // shared_ptr, so the compiled sheet lives until that run ends.
  std::lock_guard lock(compileMutex_);
  compiled_.reset();
}

void TSClass_UGL_Conf_TransStyleSheet::SetContent(const String& v) {
  // The text is stored before the cached form is dropped. In the opposite order, a Compiled call
  // in between could cache the old text again.
  SetPVString(1, v);
  std::lock_guard lock(compileMutex_);
  compiled_.reset();
}

// Main-layer and sub-layer sheets share this class. FIdent 1 selects the first message and, below,
// the first image; any other value selects the second.
String TSClass_UGL_Conf_TransStyleSheet::GetUserClassName() const {
  return GetMessage(IsMainLayerXSL() ? 2659 : 2660);
}

int32_t TSClass_UGL_Conf_TransStyleSheet::GetClassImageIndex() const { return IsMainLayerXSL() ? 43 : 44; }

String TSClass_UGL_Conf_TransStyleSheet::GetErrorDescription() const {
  // Each context line is added only when the matching parent is found, so a sheet outside a
  // standard and a style pair yields just these two line breaks.
  String s = u"\r\n\r\n";
  if (auto* standard =
          static_cast<TSClass_UGL_Conf_Standard*>(GetParentClass(TSClass_UGL_Conf_Standard::StaticClassInfo()))) {
    String caption = GetMessage(3946);
    // The message text may or may not end in a colon; testing first gives exactly one between
    // caption and name. An empty caption becomes a lone colon, since back() must not be called on
    // it.
    if (caption.empty() || caption.back() != u':') caption += u':';
    s += caption + u" " + standard->Name() + u"\r\n";
  }
  if (auto* pair = static_cast<TSClass_UGL_Conf_TransStyleSheets*>(
          GetParentClass(TSClass_UGL_Conf_TransStyleSheets::StaticClassInfo())))
    s += u"Stylesheet: " + pair->Name() + u" (" + pair->MacroName() + u")\r\n";
  return s;
}

std::shared_ptr<const TUGLCompiledStyleSheet> TSClass_UGL_Conf_TransStyleSheet::Compiled() const {
  // The lock is held during the whole compilation, so threads that ask at the same time wait and
  // share one result. If compiling raises, compiled_ stays empty and the next call tries again.
  std::lock_guard lock(compileMutex_);
  if (compiled_) return compiled_;
  const std::string text = ToUtf8(Content());
  TXsltErrors errors;
  TXsltErrorScope scope(errors, true);
  // xmlReadMemory takes the length as an int, hence the clamp to INT32_MAX before the cast;
  // without it a larger size could turn negative.
  xmlDocPtr doc = xmlReadMemory(text.data(), int(std::min<size_t>(text.size(), INT32_MAX)), "stylesheet.xsl",
                                nullptr, kXmlParseOptions);
  if (!doc) RaiseXslt("The style sheet is no well-formed XML document.", errors.Text);
  xsltStylesheetPtr sheet = xsltParseStylesheetDoc(doc);  // owns doc from here on
  if (!sheet) {
    // When libxslt returns null it has not taken the document over, so it must be freed here.
    xmlFreeDoc(doc);
    RaiseXslt("The style sheet cannot be compiled.", errors.Text);
  }
  // A sheet can come back non-null and still count errors. It owns the document by now, so freeing
  // the sheet is enough and a separate xmlFreeDoc would free it twice.
  if (sheet->errors) {
    xsltFreeStylesheet(sheet);
    RaiseXslt("The style sheet cannot be compiled.", errors.Text);
  }
  // The cache is filled only after both checks, so a sheet found in compiled_ has compiled without
  // counted errors.
  compiled_ = std::make_shared<const TUGLCompiledStyleSheet>(sheet);
  return compiled_;
}

String TSClass_UGL_Conf_TransStyleSheet::Transform(const std::string& xmlUtf8) const {
  // The local reference keeps the sheet alive to the end of the transformation, even if SetContent
  // drops the cached one meanwhile. Compile errors are raised from here, before the layer XML is
  // parsed.
  std::shared_ptr<const TUGLCompiledStyleSheet> compiled = Compiled();
  TXsltErrors errors;
  TXsltErrorScope scope(errors, false);
  xmlDocPtr doc = xmlReadMemory(xmlUtf8.data(), int(std::min<size_t>(xmlUtf8.size(), INT32_MAX)), "layer.xml",
                                nullptr, kXmlParseOptions);
  if (!doc) RaiseXslt("The layer XML is no well-formed XML document.", errors.Text);
  xsltTransformContextPtr ctxt = xsltNewTransformContext(compiled->sheet, doc);
  if (!ctxt) {
    xmlFreeDoc(doc);
    RaiseXslt("The style sheet cannot be applied.", errors.Text);
  }
  // The restrictions belong to this context and must be set before the sheet is applied, because
  // libxslt consults them while the templates run.
  xsltSetCtxtSecurityPrefs(XsltSecurityPrefs(false), ctxt);
  // Sends the processor's messages for this run into the local `errors`, which supplies the text
  // of the exceptions below.
  xsltSetTransformErrorFunc(ctxt, &errors, &TXsltErrors::Generic);
  xmlDocPtr result = xsltApplyStylesheetUser(compiled->sheet, doc, nullptr, nullptr, nullptr, ctxt);
  // A result document alone does not prove success: xsl:message with terminate="yes" stops the run
  // and may leave a partial result. The state has to be read before the context is freed on the
  // next line.
  const bool failed = !result || ctxt->state == XSLT_STATE_ERROR || ctxt->state == XSLT_STATE_STOPPED;
  xsltFreeTransformContext(ctxt);
  xmlFreeDoc(doc);
  if (failed) {
    // A partial result of a failed run is owned here and must be released before raising.
    if (result) xmlFreeDoc(result);
    RaiseXslt("The style sheet cannot be applied.", errors.Text);
  }
  xmlChar* out = nullptr;
  int len = 0;
  // Serialises by the rules of xsl:output, which is why the compiled sheet is needed again and the
  // bytes may be in an encoding other than UTF-8.
  const int rc = xsltSaveResultToString(&out, &len, result, compiled->sheet);
  xmlFreeDoc(result);
  std::string bytes;
  // An empty result leaves `out` null with length 0; `bytes` then stays empty and the method
  // returns an empty text.
  if (out) {
    bytes.assign(reinterpret_cast<const char*>(out), size_t(std::max(len, 0)));
    xmlFree(out);
  }
  // Checked only after the result and the output buffer are freed, so raising leaks neither.
  if (rc < 0) RaiseXslt("The style sheet cannot be applied.", errors.Text);
  const xmlChar* encoding = nullptr;
  // Looks for the output encoding in the sheet and then in its imports, so an encoding declared in
  // an imported sheet counts too. It stays null when none declares one.
  XSLT_GET_IMPORT_PTR(encoding, compiled->sheet, encoding);
  return DecodeOutput(bytes, reinterpret_cast<const char*>(encoding));
}

// ----------------------------------------------------------------------------- the configuration

void TSClass_UGL_Conf::InitProperties() {
  inherited::InitProperties();
  // Slot 1 is the child that UGL_Conf_Standards() fetches; the number must match there.
  InitStavixClass<TSClass_UGL_Conf_Standards>(1);
}

void TSClass_UGL_Conf::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  WithOutStreamVersion = false;
  UserTranslationStyles.clear();
}

void TSClass_UGL_Conf::FreeRuntimeFields() {
  UserTranslationStyles.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_UGL_Conf::GetUserClassName() const { return GetMessage(3954); }

// Despite being const, this call changes state: it clears WithOutStreamVersion. A set flag
// therefore suppresses the identifier for one call, which gets a default-constructed TSTMIdf, and
// the next call returns the identifier with version 1.0 again.
TSTMIdf TSClass_UGL_Conf::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 0;
  TSTMIdf idf;
  if (!WithOutStreamVersion) {
    idf.STM_ID = u"STAVIX-UGLCONFIG";
    idf.STM_SVHi = idf.STM_LVHi = 1;
    idf.STM_SVLo = idf.STM_LVLo = 0;
  }
  WithOutStreamVersion = false;
  return idf;
}

void TSClass_UGL_Conf::LoadStavixClassFromStream(TStream& s) {
  // Does the stream begin with the header of the configuration files?
  const String id = u"STAVIX-UGLCONFIG";
  const uint64_t start = s.Position();
  bool hasHeader = false;
  // The identifier has 16 characters, so 22 bytes must be left. A shorter stream cannot carry the
  // header and is read as the previous format.
  if (s.Remaining() >= id.size() + 6) {
    // Reads 20 bytes and compares bytes 4 to 19 with the identifier, one byte per character; the
    // first four are not looked at in this test.
    std::string head(id.size() + 4, '\0');
    s.ReadBuffer(head.data(), head.size());
    hasHeader = true;
    for (size_t i = 0; i < id.size(); ++i)
      if (char16_t(uint8_t(head[4 + i])) != id[i]) hasHeader = false;
  }
  // Rewinds so that whichever branch follows starts at the same byte.
  s.SetPosition(start);
  if (hasHeader) {
    // Strict check of identifier and version before the standard reader skips the header.
    TStavixStream check;
    // The strict check works on a copy of the 22 header bytes. The real stream is put back to its
    // start, since the inherited reader expects to meet the header itself.
    std::string bytes(id.size() + 6, '\0');
    s.ReadBuffer(bytes.data(), bytes.size());
    s.SetPosition(start);
    check.Write(bytes.data(), bytes.size());
    int16_t oldId;
    check.CheckStream(GetStmIdf(oldId));
    inherited::LoadStavixClassFromStream(s);
    return;
  }
  // A file of the previous format: no header, texts as 8-bit strings. The
  // text mode belongs to this reading only (the next reading on this thread
  // takes the pending mode over).
  WithOutStreamVersion = true;
  TextModeScope mode(0);
  inherited::LoadStavixClassFromStream(s);
}

// Offers the dictionaries of the standards to the registration. A descriptor already registered is
// skipped, so when two standards or properties name the same dictionary, the first one met
// supplies its title, delimiters and language.
void TSClass_UGL_Conf::AddUGLDictionaries(TSClass_DictionaryRegistration& registration) const {
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i) {
    TSClass_UGL_Conf_Standard* s = standards->Item(i);
    if (!s) continue;
    const uint16_t lang = uint16_t(s->LanguageID());
    const String d1 = s->InterbeddedDictionary();
    if (!d1.empty() && !registration.HasRegistrationItem(d1))
      registration.AddRegistrationItem(d1, u"(" + s->Name() + u") " + GetMessage(5833), u"-", 0, lang, ConfDescriptor);
    const String d2 = s->UnitSymbolDictionary();
    if (!d2.empty() && !registration.HasRegistrationItem(d2))
      registration.AddRegistrationItem(d2, u"(G1) " + GetMessage(2073), String(), 0, lang, ConfDescriptor);
    TSClass_UGL_Conf_Properties* properties = s->UGL_Conf_Properties();
    for (int k = 0; properties && k < properties->Count(); ++k) {
      TSClass_UGL_Conf_Property* p = properties->Item(k);
      if (!p || p->Dictionary().empty() || registration.HasRegistrationItem(p->Dictionary())) continue;
      // Property dictionaries carry their own delimiters and the options 0x230, the same value
      // CreateUGLDictionary writes into a new dictionary of this sort; the two places belong
      // together.
      registration.AddRegistrationItem(p->Dictionary(), u"(" + s->Name() + u") " + p->Name(), p->Delimiters(), 0x230,
                                       lang, ConfDescriptor);
    }
  }
}

// Appends without clearing or removing duplicates. RemoveDictionariesNeededByUGLConfigs depends on
// this to gather the names of several tables in one list.
void TSClass_UGL_Conf::GetDictionaryList(std::vector<String>& list) const {
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i) {
    TSClass_UGL_Conf_Standard* s = standards->Item(i);
    if (!s) continue;
    if (!s->InterbeddedDictionary().empty()) list.push_back(s->InterbeddedDictionary());
    if (!s->UnitSymbolDictionary().empty()) list.push_back(s->UnitSymbolDictionary());
    TSClass_UGL_Conf_Properties* properties = s->UGL_Conf_Properties();
    for (int k = 0; properties && k < properties->Count(); ++k)
      if (auto* p = properties->Item(k); p && !p->Dictionary().empty()) list.push_back(p->Dictionary());
  }
}

StavixPtr<TSClass_TableStructure> TSClass_UGL_Conf::CreateLayerTableStructure(bool addStandardProperties) const {
  TSClass_SystemStructures* system = SystemStructures();
  const TSClass_TableStructure* base = system ? system->GetSystemStructure(u"LOCDEPTN") : nullptr;
  if (!base) return nullptr;
  // Works on a copy, so the fields and settings added below do not reach the shared system
  // structure. release() hands the copy to the StavixPtr under its concrete type.
  StavixPtr<TSClass_TableStructure> s(static_cast<TSClass_TableStructure*>(base->CreateCopy().release()));
  s->ParentStavix = nullptr;
  TSClass_TableDescription* d = s->Description();
  d->SetTab_Desc(ConfDescriptor);
  d->SetDisplayNameCLDefault(ConfDescriptor);
  d->SetTab_Opt(0x500);
  d->SetTab_Type(2);
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  TSClass_UGL_Conf_Standard* first = standards && standards->Count() ? standards->Item(0) : nullptr;
  // One table has one language, so the first standard decides it; without a first standard the
  // value is 9.
  d->SetTab_LanguageID(uint16_t(first ? first->LanguageID() : 9));
  s->FieldDefs()->AddField(u"GEOLDESC", u"C", 254, 0, u"GEOLDESC");
  s->FieldDefs()->AddField(u"GROUNDUNIT", u"C", 254, 0, u"GROUNDUNIT");
  // The fields of the standards follow the two fixed text fields. Callers that look up
  // dictionaries pass true, as those fields come from the properties.
  if (addStandardProperties)
    for (int i = 0; standards && i < standards->Count(); ++i)
      if (auto* st = standards->Item(i)) st->AddPropertiesToFieldDefs(*s->FieldDefs());
  return s;
}

String TSClass_UGL_Conf::GetDictionaryDescriptor(StringView fieldName) const {
  // Builds a complete temporary structure for each lookup and frees it on return, so the cost
  // grows with the configuration. The result is empty for an unknown field, for a field without a
  // dictionary and when no structure can be built.
  StavixPtr<TSClass_TableStructure> s = CreateLayerTableStructure(true);
  const TSClass_FieldDef* f = s ? s->FieldDefs()->FindFieldDef(fieldName) : nullptr;
  return f ? f->Field_Dic() : String();
}

void TSClass_UGL_Conf::GetSLQVarNames(std::vector<String>& list) const {
  StavixPtr<TSClass_TableStructure> s = CreateLayerTableStructure(true);
  // Without the base structure the list is left as the caller passed it; otherwise names are
  // appended.
  if (!s) return;
  std::vector<TFieldNameEntry> entries;
  s->FieldDefs()->GetFieldNamesExt(entries, LBOpt(lbtvo_DictionaryFieldsOnly), 2);
  for (const TFieldNameEntry& e : entries) list.push_back(e.Text);
}

void TSClass_UGL_Conf::AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const {
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i)
    if (auto* s = standards->Item(i)) s->AddSpecialTranslationStyleFields(fields);
}

void TSClass_UGL_Conf::AddSpecialTranslationStyleFieldNames(std::vector<String>& list) const {
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i)
    if (auto* s = standards->Item(i)) s->AddSpecialTranslationStyleFieldNames(list);
}

bool TSClass_UGL_Conf::HasDescriptionTypes() const { return CountDescriptionTypes() > 0; }

// Adds up the types over all standards: two standards with 2 and 3 types give 5. A missing
// standard or type collection adds nothing.
int TSClass_UGL_Conf::CountDescriptionTypes() const {
  int n = 0;
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i)
    if (auto* s = standards->Item(i); s && s->UGL_Conf_DescriptionTypes()) n += s->UGL_Conf_DescriptionTypes()->Count();
  return n;
}

// Searches the standards in order and returns the first type whose macro equals the text as
// stored, so a macro repeated in a later standard is not reached.
TSClass_UGL_Conf_DescriptionType* TSClass_UGL_Conf::FindDescriptionType(StringView macro) const {
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i) {
    TSClass_UGL_Conf_Standard* s = standards->Item(i);
    TSClass_UGL_Conf_DescriptionTypes* types = s ? s->UGL_Conf_DescriptionTypes() : nullptr;
    for (int k = 0; types && k < types->Count(); ++k)
      if (auto* t = types->Item(k); t && t->DescriptionTypeMacro() == macro) return t;
  }
  return nullptr;
}

void TSClass_UGL_Conf::GetDescriptionTypeList(std::vector<String>& list) const {
  // Replaces the caller's list, unlike GetDictionaryList. Macros go in as stored, so empty and
  // repeated ones are kept.
  list.clear();
  TSClass_UGL_Conf_Standards* standards = UGL_Conf_Standards();
  for (int i = 0; standards && i < standards->Count(); ++i) {
    TSClass_UGL_Conf_Standard* s = standards->Item(i);
    TSClass_UGL_Conf_DescriptionTypes* types = s ? s->UGL_Conf_DescriptionTypes() : nullptr;
    for (int k = 0; types && k < types->Count(); ++k)
      if (auto* t = types->Item(k)) list.push_back(t->DescriptionTypeMacro());
  }
}

void TSClass_UGL_Conf::CreateUGLDictionary(uint8_t kind, const String& descriptor, uint16_t languageId,
                                           const String& delimiters, const String& displayName) {
  const String folder = DictionarySystemLibraryFolder();
  const String fileName = folder + descriptor + u".SSD";
  // The descriptor names a file of the library folder; an existing
  // dictionary file (other tables may use it) is never replaced.
  if (folder.empty() || !IsPlainDictionaryDescriptor(descriptor))
    throw EStavixError::CreateResFmt(3692, {fileName});
  // Compares directory entries one by one because a plain existence test would miss a different
  // spelling on a case-sensitive file system: "Soil.ssd" blocks a new "SOIL.SSD".
  const String wanted = descriptor + u".SSD";
  std::error_code ec;
  for (std::filesystem::directory_iterator it(std::filesystem::path(ToUtf8(folder)), ec), end; !ec && it != end;
       it.increment(ec))
    if (SameText(FromUtf8(it->path().filename().string()), wanted))
      throw EStavixError::CreateResFmt(10105, {fileName});
  auto dictionary = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  // Kind 1 creates a dictionary without delimiters and with options 0; any other kind gets the
  // given delimiters and 0x230.
  if (kind == 1)
    dictionary->PrepareEmptyDictionary(descriptor, displayName, String(), 0, languageId);
  else
    dictionary->PrepareEmptyDictionary(descriptor, displayName, delimiters, 0x230, languageId);
  dictionary->SaveStavixClassToFile(ToUtf8(fileName));
  // The unload request follows the save, so it comes when the new file is already on disk. There
  // may be no registration at all, hence the test.
  if (TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration())
    registration->UnLoadDictionary(descriptor);
  // Frees the dictionary object before the message is shown rather than at the end of the
  // function.
  dictionary.reset();
  MessageDlgResFmt(5854, {fileName}, 5855, TMsgDlgType::mtInformation);
}

// ----------------------------------------------------------------------------- the registry

TSClass_UGL_Conf* TUGLConfigs::FindUGL(StringView descriptor) const {
  // Descriptors are compared ignoring case and the first entry wins. The returned pointer stays
  // owned by the registry and ends with DeleteUGL, FreeAll, a reload or the replacement of the
  // registry.
  for (const auto& e : entries_)
    if (SameText(e->UGL_Descriptor, descriptor)) return e->UGL_Conf.get();
  return nullptr;
}

TSClass_UGL_Conf* TUGLConfigs::FindUGLErrorMessage(StringView descriptor) const {
  if (TSClass_UGL_Conf* c = FindUGL(descriptor)) return c;
  MessageDlgResFmt(5811, {GetUGLFileName(DictionarySystemLibraryFolder(), String(descriptor))}, 2787,
                   TMsgDlgType::mtError);
  return nullptr;
}

void TUGLConfigs::DeleteUGL(StringView descriptor) {
  auto it = std::find_if(entries_.begin(), entries_.end(),
                         [&](const std::unique_ptr<TUGLFile>& e) { return SameText(e->UGL_Descriptor, descriptor); });
  // An unknown descriptor changes nothing. Erasing destroys the configuration, so pointers from
  // FindUGL for it become invalid.
  if (it != entries_.end()) entries_.erase(it);
}

String TUGLConfigs::GetUGLFileName(const String& folder, const String& descriptor) {
  // Plain concatenation, so the folder must end with its separator: "lib/" and "SOIL" give
  // "lib/SOIL.UGL".
  return folder + descriptor + u".UGL";
}

void TUGLConfigs::CheckLoadUGL(const String& folder, const String& descriptor) {
  // A descriptor already in the registry is not read again, which also makes repeated descriptors
  // harmless. Refreshing a changed file needs DeleteUGL or FreeAll first.
  if (FindUGL(descriptor)) return;
  const String fileName = GetUGLFileName(folder, descriptor);
  std::error_code ec;
  // A missing file is a normal case and returns silently; the error_code form keeps file system
  // errors from raising.
  if (!std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(fileName)), ec)) return;
  try {
    auto entry = std::make_unique<TUGLFile>();
    entry->UGL_Conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    // The descriptor is set on the object before reading, as it is taken from the caller and not
    // from the file.
    entry->UGL_Conf->ConfDescriptor = descriptor;
    // The configuration checks its own header (a previous-format file has none).
    entry->UGL_Conf->LoadStavixClassFromFile(ToUtf8(fileName), false);
    entry->UGL_Descriptor = descriptor;
    // The entry joins the registry only once it is fully read, so a failed load destroys the
    // half-filled object and leaves the registry as it was.
    entries_.push_back(std::move(entry));
  } catch (const std::exception&) {
    // A configuration that cannot be read counts as missing.
  }
}

void TUGLConfigs::GetDictionaryList(StringView descriptor, std::vector<String>& list) const {
  if (const TSClass_UGL_Conf* c = FindUGL(descriptor)) c->GetDictionaryList(list);
}

void TUGLConfigs::AddSpecialTranslationStyleFields(StringView descriptor, TSClass_FieldDefs& fields) const {
  if (const TSClass_UGL_Conf* c = FindUGL(descriptor)) c->AddSpecialTranslationStyleFields(fields);
}

void TUGLConfigs::AddSpecialTranslationStyleFieldNames(StringView descriptor, std::vector<String>& list) const {
  if (const TSClass_UGL_Conf* c = FindUGL(descriptor)) c->AddSpecialTranslationStyleFieldNames(list);
}

// Brings the ".UGL" files of the destination up to date on disk only; configurations already in
// memory are not touched.
void TUGLConfigs::UpdateConfigs(const String& sourceFolder, const String& destinationFolder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path source(ToUtf8(sourceFolder)), destination(ToUtf8(destinationFolder));
  for (fs::directory_iterator it(source, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const String name = FromUtf8(it->path().filename().string());
    // The length test protects substr from a start before the beginning of the name. The suffix is
    // matched ignoring case, so "soil.ugl" is copied too.
    if (name.size() < 4 || !SameText(StringView(name).substr(name.size() - 4), u".UGL")) continue;
    const fs::path target = destination / it->path().filename();
    // File operations report into their own error code, so one file that cannot be copied does not
    // end the loop, which stops on `ec`.
    std::error_code e2;
    // Copies when the target is missing or older than the source. With equal times the target is
    // kept.
    if (fs::exists(target, e2) && fs::last_write_time(target, e2) >= fs::last_write_time(it->path(), e2)) continue;
    fs::create_directories(destination, e2);
    fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, e2);
  }
}

void TUGLConfigs::RestoreUserSettings() {
  for (const auto& e : entries_) RestoreUserSettings(e->UGL_Descriptor);
}

void TUGLConfigs::LoadUGLConfigs(const String& folder) {
  // Destroys all loaded configurations first, so pointers obtained earlier must not be used after
  // this call.
  FreeAll();
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  TSClass_TableStructures* structures = definitions ? definitions->TableStructures() : nullptr;
  // The descriptors are collected in the order of the table structures, and that becomes the order
  // of the registry. Tables without a ground description are passed over.
  std::vector<String> descriptors;
  for (int i = 0; structures && i < structures->Count(); ++i) {
    TS_Stavix* o = structures->ObjectAt(i);
    auto* s = o ? o->As<TSClass_TableStructure>() : nullptr;
    if (s && s->Description() && s->Description()->IsObjectGroundDescription())
      descriptors.push_back(s->Description()->Tab_Desc());
  }
  for (const String& d : descriptors) {
    try {
      CheckLoadUGL(folder, d);
    } catch (const std::exception&) {
      // The next descriptor is tried.
    }
  }
}

namespace {
std::unique_ptr<TUGLConfigs> gUGLConfigs;
}

TUGLConfigs* UGLConfigs() { return gUGLConfigs.get(); }

TUGLConfigs* CreateUGLConfigs() {
  // Replaces an existing registry, which destroys it together with its configurations.
  gUGLConfigs = std::make_unique<TUGLConfigs>();
  return gUGLConfigs.get();
}

void FreeUGLConfigs() { gUGLConfigs.reset(); }

void LoadGroundDescriptionConfigs(const String& syslibFolder, TSClass_DictionaryRegistration* registration) {
  // The order matters: the dictionaries can be registered only from loaded configurations, and the
  // sort must follow once the new items are in. Without a registration the configurations are
  // still loaded.
  TUGLConfigs* configs = CreateUGLConfigs();
  configs->LoadUGLConfigs(syslibFolder);
  configs->RestoreUserSettings();
  if (registration) {
    registration->UGL_AddDictionaries();
    registration->SortRegistrationItems();
  }
}

void RegisterUGLConfigServices() {
  AddUGLConfigClasses();
  TDictionaryNeighbourServices& d = DictionaryNeighbourServices();
  // The callbacks fetch the registry on each call instead of capturing it. They can be set before
  // it exists, keep working after it is replaced, and find nothing once it is freed.
  d.AddUGLDictionaries = [](TSClass_DictionaryRegistration& registration) {
    TUGLConfigs* configs = UGLConfigs();
    for (int i = 0; configs && i < configs->Count(); ++i)
      if (const TSClass_UGL_Conf* c = configs->Entry(i).UGL_Conf.get()) c->AddUGLDictionaries(registration);
  };
  // False means that no configuration is loaded for the descriptor, which is also reported to the
  // user if the registry exists. True with an empty dictionary means that the field is unknown or
  // has none.
  d.UGLDictionary = [](const String& uglDescriptor, const String& fieldName, String& dictionary) {
    TUGLConfigs* configs = UGLConfigs();
    const TSClass_UGL_Conf* c = configs ? configs->FindUGLErrorMessage(uglDescriptor) : nullptr;
    if (!c) return false;
    dictionary = c->GetDictionaryDescriptor(fieldName);
    return true;
  };
  // Uses the silent lookup, so a table without a configuration just gives an empty list.
  ModelServices().GroundDescriptionTypes = [](const String& descriptor) {
    std::vector<String> texts;
    TUGLConfigs* configs = UGLConfigs();
    const TSClass_UGL_Conf* c = configs ? configs->FindUGL(descriptor) : nullptr;
    if (!c || !c->UGL_Conf_Standards()) return texts;
    std::vector<std::pair<String, TS_Stavix*>> list;
    c->UGL_Conf_Standards()->AddItemDescriptionTypes(list, true);
    // Only the texts leave this function; the object pointers paired with them are dropped, so
    // callers hold nothing that ends with the registry.
    for (auto& [text, object] : list) texts.push_back(std::move(text));
    return texts;
  };
}

void RemoveDictionariesNeededByUGLConfigs(std::vector<String>& dictionaries) {
  TUGLConfigs* configs = UGLConfigs();
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  TSClass_TableStructures* structures = definitions ? definitions->TableStructures() : nullptr;
  // Without the registry or the table structures the needs cannot be determined, and the list is
  // returned unchanged.
  if (!configs || !structures) return;
  std::vector<String> needed;
  for (int i = 0; i < structures->Count(); ++i) {
    TS_Stavix* o = structures->ObjectAt(i);
    auto* s = o ? o->As<TSClass_TableStructure>() : nullptr;
    if (s && s->Description() && s->Description()->IsObjectGroundDescription())
      configs->GetDictionaryList(s->Description()->Tab_Desc(), needed);
  }
  // Names are matched ignoring case, so a needed "SOIL" removes "soil" as well. The remaining
  // names keep their order.
  std::erase_if(dictionaries, [&](const String& d) {
    return std::any_of(needed.begin(), needed.end(), [&](const String& n) { return SameText(n, d); });
  });
}

void AddUGLConfigClasses() {
  static std::once_flag once;
  // call_once makes repeated calls return without registering again, and threads arriving during
  // the first call wait until it is complete. A new configuration class has to be added to this
  // list.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_UGL_Conf_Property::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_Properties::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_PropertyLink::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_PropertyLinks::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_TransStyleSheet::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_TransStyleSheets::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_ExtendedTransStyleSheets::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_MaskHeader::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_MaskHeaders::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_GroundType::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_GroundTypes::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_Samples::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_DescriptionType::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_DescriptionTypes::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_Standard::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf_Standards::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Conf::StaticClassInfo());
  });
}

}  // namespace stavix
