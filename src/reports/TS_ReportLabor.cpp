/*
 * Turns the records of a measurement table into a report grid in which each parameter fills a row
 * instead of a column. The definition is a list of rows, and CreateSReportFromData runs it once
 * per record or group of records. It appends report fields to the table's structure, works out
 * each parameter's defaults, writes name, value and metadata into those fields of the group's
 * first record, and lets the columns resolve their macros against it. PrepareListCompareReferences
 * has to run before that, because the field layout depends on its list.
 */
#include "reports/TS_ReportLabor.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "core/TS_StavixTree.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MesUnits.h"
#include "measurements/TS_MesValueExtensions.h"
#include "measurements/TS_MesValueMethod.h"
#include "measurements/TS_MesValueMethods.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineMesProg, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborDynamicCaptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLabor, TS_Stavix)

void AddReportLaborClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddFontClasses();
    AddLineClasses();
    AddGraphicSignClasses();
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_ReportLaborLineParam::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLineText::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLineMesProg::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborDynamicCaptions::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLine::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLines::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLabor::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- row parts

void TSClass_ReportLaborLineParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_ReportLaborLineParam::GetUserClassName() const { return GetMessage(6157); }

String TSClass_ReportLaborLineParam::GetDatType() const {
  // The part before the first colon, so "PW:CL" gives "PW". A name without a colon has no data
  // type and gives an empty text, which AddOnce later drops.
  const String name = ParameterName();
  const size_t colon = name.find(u':');
  return colon == String::npos ? String() : name.substr(0, colon);
}

void TSClass_ReportLaborLineText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TextParams>(1);
  InitStavixClass<TSClass_Font>(2);
  if (InitStavixClass<TSClass_SignOutLine>(3))
    if (TSClass_Line* outline = BackGround()->OutLine()) outline->SetPVByte(1, 0);
}

void TSClass_ReportLaborLineText::SetDefaults() {
  inherited::SetDefaults();
  if (const TSClass_Font* f = Font())
    if (TSClass_TextParams* t = TextParams()) f->CheckCyrillicProperty(*t, 1, PendingTextMode());
}

TSClass_TextParams* TSClass_ReportLaborLineText::TextParams() const { return GetChild<TSClass_TextParams>(1); }
TSClass_Font* TSClass_ReportLaborLineText::Font() const { return GetChild<TSClass_Font>(2); }
TSClass_SignOutLine* TSClass_ReportLaborLineText::BackGround() const { return GetChild<TSClass_SignOutLine>(3); }
String TSClass_ReportLaborLineText::Text() const { return TextParams() ? TextParams()->Text() : String(); }

String TSClass_ReportLaborLineText::DisplayName() const {
  // Each backslash, line break character and tab becomes one blank, so a carriage return with a
  // line feed leaves two. The length is checked after that: 40 characters become the first 30 and
  // three dots.
  String s = Text();
  for (char16_t& c : s)
    if (c == u'\\' || c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  if (s.size() > 30) s = s.substr(0, 30) + u"...";
  return s;
}

void TSClass_ReportLaborLineMesProg::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetSignifikantAnzahl(2);
}

String TSClass_ReportLaborLineMesProg::DisplayName() const {
  if (DatType().empty()) return GetMessage(3331);
  if (MesProgName().empty()) return DatType() + u":" + GetMessage(6367);
  return DatType() + u":" + MesProgName();
}

void TSClass_ReportLaborDynamicCaptions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportLaborLineText>();
}

String TSClass_ReportLaborDynamicCaptions::GetUserClassName() const { return GetMessage(4067); }

void TSClass_ReportLaborDynamicCaptions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ReportLaborLineText::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_ReportLaborLineText* TSClass_ReportLaborDynamicCaptions::Caption(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ReportLaborLineText>() : nullptr;
}

TSClass_ReportLaborLineText* TSClass_ReportLaborDynamicCaptions::AddCaption(const String& text) {
  auto* caption = static_cast<TSClass_ReportLaborLineText*>(
      AddClassToCollection(TSClass_ReportLaborLineText::StaticClassInfo()));
  if (TSClass_TextParams* t = caption->TextParams()) t->SetText(text);
  return caption;
}

// ----------------------------------------------------------------------------- rows

void TSClass_ReportLaborLine::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A row starts as a parameter row. The children for all row types are set up whatever the type
  // is, and LineType alone decides which of them GetUserClassName and EmitGroup read.
  if (InitProperty<TS_PropertyByte>(2)) SetLineType(rplb_MesParam);
  InitStavixClass<TSClass_ReportLaborLineParam>(3);
  InitStavixClass<TSClass_ReportLaborLineText>(4);
  InitStavixClass<TSClass_ReportLaborLineMesProg>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_ReportLaborDynamicCaptions>(7);
  InitProperty<TS_PropertyByte>(8);
}

String TSClass_ReportLaborLine::GetUserClassName() const {
  // A stored line name wins; only an empty one is replaced by a text that depends on the row type.
  // A missing child gives an empty name, so the result can be just the sort id and the colon.
  String name = LineName();
  if (name.empty()) {
    switch (LineType()) {
      case rplb_MesParam: name = LineParam() ? LineParam()->ParameterName() : String(); break;
      case rplb_Text: name = LineText() ? LineText()->DisplayName() : String(); break;
      case rplb_NewPage: name = GetMessage(3685); break;
      case rplb_MesProg: name = LineMesProg() ? LineMesProg()->DisplayName() : String(); break;
      case rplb_DynamicCaptions: name = GetMessage(4067); break;
    }
  }
  return IntToStr(SortID) + u": " + name;
}

TSClass_ReportLaborLineParam* TSClass_ReportLaborLine::LineParam() const {
  return GetChild<TSClass_ReportLaborLineParam>(3);
}
TSClass_ReportLaborLineText* TSClass_ReportLaborLine::LineText() const {
  return GetChild<TSClass_ReportLaborLineText>(4);
}
TSClass_ReportLaborLineMesProg* TSClass_ReportLaborLine::LineMesProg() const {
  return GetChild<TSClass_ReportLaborLineMesProg>(5);
}
TSClass_ReportLaborDynamicCaptions* TSClass_ReportLaborLine::DynamicCaptions() const {
  return GetChild<TSClass_ReportLaborDynamicCaptions>(7);
}

void TSClass_ReportLaborLines::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportLaborLine>();
}

String TSClass_ReportLaborLines::GetUserClassName() const { return GetMessage(3684); }

void TSClass_ReportLaborLines::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ReportLaborLine::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_ReportLaborLine* TSClass_ReportLaborLines::Line(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ReportLaborLine>() : nullptr;
}

TSClass_ReportLaborLine* TSClass_ReportLaborLines::AddLine(TSReportLaborLine type) {
  auto* line = static_cast<TSClass_ReportLaborLine*>(AddClassToCollection(TSClass_ReportLaborLine::StaticClassInfo()));
  line->SetLineType(type);
  return line;
}

void TSClass_ReportLaborLines::LoadSgnSymTabs(const String& changeSTAVDEF) {
  for (int i = 0; i < LineCount(); ++i) {
    const TSClass_ReportLaborLine* line = Line(i);
    const TSClass_ReportLaborLineText* text = line ? line->LineText() : nullptr;
    const TSClass_SignOutLine* background = text ? text->BackGround() : nullptr;
    TSClass_GraphicSign* sign = background ? background->Sign() : nullptr;
    if (!sign || !sign->SignDefs()) continue;
    // A non-empty argument replaces the row's sign table before the name is read back, so the
    // library loaded below is the new one. With an empty argument each row keeps its own table,
    // and a row whose table name is empty loads nothing.
    if (!changeSTAVDEF.empty()) sign->SignDefs()->SetSignTab(changeSTAVDEF);
    const String descriptor = sign->SignDefs()->SignTab();
    if (descriptor.empty()) continue;
    if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(descriptor, false);
  }
}

// ----------------------------------------------------------------------------- settings

void TSClass_ReportLabor::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ReportLaborLines>(1, 1);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyWord16>(3)) SetMultiAnalysesCount(1);
}

void TSClass_ReportLabor::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // -1 marks the two start positions as not laid out yet. AddLaborParams sets both, and
  // PrepareLaborParameters tests LCValuesStartFld before it writes list values.
  FObjectData.reset();
  FObjectDataObjects.clear();
  LaborParameters.clear();
  ListCompareReferences.clear();
  MultiAnalysesStartFld = -1;
  LCValuesStartFld = -1;
}

void TSClass_ReportLabor::FreeRuntimeFields() {
  DoneObjectData();
  LaborParameters.clear();
  ListCompareReferences.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_ReportLabor::GetUserClassName() const { return GetMessage(3681); }

TSClass_ReportLaborLines* TSClass_ReportLabor::LaborLines() const { return GetChild<TSClass_ReportLaborLines>(1); }

bool TSClass_ReportLabor::UseMultiAnalyses() const { return ShowMultiAnalyses() && MultiAnalysesCount() > 1; }

void TSClass_ReportLabor::DoneObjectData() {
  // Table and object list are dropped together because entry i of one belongs to record i of the
  // other. Once a grid was calculated on this table, this has to run before new data are
  // collected: the calculation appends fields, so AppendToObjectData would refuse a source that
  // has only the original ones.
  FObjectData.reset();
  FObjectDataObjects.clear();
}


namespace {

bool ContainsText(const std::vector<String>& list, const String& s) {
  return std::any_of(list.begin(), list.end(), [&](const String& x) { return SameText(x, s); });
}
void AddOnce(std::vector<String>& list, const String& s) {
  if (!s.empty() && !ContainsText(list, s)) list.push_back(s);
}

// The $-delimited macros of a text (the parts between a "$" and the next one).
std::vector<String> DollarMacros(const String& text) {
  // Dollars are taken in pairs, and a closing one does not open the next macro: "$A$B$C$" gives A
  // and C. An opening dollar without a partner ends the search.
  std::vector<String> macros;
  size_t at = text.find(u'$');
  while (at != String::npos) {
    const size_t end = text.find(u'$', at + 1);
    if (end == String::npos) break;
    macros.push_back(text.substr(at + 1, end - at - 1));
    at = text.find(u'$', end + 1);
  }
  return macros;
}

// The report fields: name, type, caption message (and a second message for
// the method captions "Method <norm>").
struct TLaborField {
  const char16_t* Name;
  char16_t Type;
  uint16_t Msg;
  uint16_t Msg2;
};
// The order is fixed, because Metadata, kLaborDefaults and PrepareLaborParameters address these
// fields by position: 9 is %MESPARAMMETHODNAME, 51 is %MESPARAMLONGENG. An entry put in the middle
// would shift all the numbers after it, so a new one belongs at the end, together with a higher
// laborfld::Count.
constexpr TLaborField kLaborFields[laborfld::Count] = {
    {u"%MESPARAMLONG", u'C', 3712, 0},
    {u"%MESPARAMSHORT", u'C', 3713, 0},
    {u"%MESPARAMVALUE", u'C', 6151, 0},
    {u"%MESPARAMDEFAULTUNIT", u'C', 5876, 0},
    {u"%MESPARAMDEFAULTMETHOD", u'C', 3687, 0},
    {u"%MESPARAMDEFAULTQUANTIFLIMIT", u'C', 3688, 0},
    {u"%MESPARAMADDCHAR", u'C', 7403, 0},
    {u"%MESPARAMUNIT", u'C', 6317, 0},
    {u"%MESPARAMQUANTIFLIMIT", u'C', 7441, 0},
    {u"%MESPARAMMETHODNAME", u'C', 7457, 0},
    {u"%MESPARAMMETHODDIN", u'C', 6575, 7452},
    {u"%MESPARAMMETHODEU", u'C', 6575, 7454},
    {u"%MESPARAMMETHODISO", u'C', 6575, 7455},
    {u"%MESPARAMMETHODCOMMENT", u'C', 6575, 2778},
    {u"%MESPARAMCOMMENT", u'C', 6802, 0},
    {u"%MESPARAMLABORATORY", u'C', 7891, 0},
    {u"%MESPARAMSAMPLENR", u'C', 7892, 0},
    {u"%MESPARAMDETECTIONLIMIT", u'C', 6607, 0},
    {u"%MESPARAMCONFIDENCE", u'C', 7893, 0},
    {u"%MESPARAMMATRIX", u'C', 7888, 0},
    {u"%MESPARAMEXTRACTION", u'C', 7894, 0},
    {u"%MESPARAMLABDATE", u'D', 6161, 0},
    {u"%MESPARAMLABTIME", u'C', 6167, 0},
    {u"%MESPARAMPLAUSIBILITY", u'C', 7895, 0},
    {u"%MESPARAMSAMPLEPREPARATION", u'C', 7896, 0},
    {u"%MESPARAMRESULTREFERENCE", u'C', 7897, 0},
    {u"%MESPARAMINTERPRETATION", u'C', 7898, 0},
    {u"%MESPARAMDEFAULTMETHDIN", u'C', 7912, 0},
    {u"%MESPARAMDEFAULTMETHEU", u'C', 7913, 0},
    {u"%MESPARAMDEFAULTMETHISO", u'C', 7914, 0},
    {u"%MESPARAMDEFAULTMETHCOMMENT", u'C', 7915, 0},
    {u"%MESPARAMDEFAULTCOMMENT", u'C', 7916, 0},
    {u"%MESPARAMDEFAULTLABORATORY", u'C', 7917, 0},
    {u"%MESPARAMDEFAULTSAMPLENR", u'C', 7918, 0},
    {u"%MESPARAMDEFAULTDETECTIONLIMIT", u'C', 7919, 0},
    {u"%MESPARAMDEFAULTCONFIDENCE", u'C', 7920, 0},
    {u"%MESPARAMDEFAULTMATRIX", u'C', 7921, 0},
    {u"%MESPARAMDEFAULTEXTRACTION", u'C', 7922, 0},
    {u"%MESPARAMDEFAULTLABDATE", u'C', 7923, 0},
    {u"%MESPARAMDEFAULTLABTIME", u'C', 7924, 0},
    {u"%MESPARAMDEFAULTPLAUSIBILITY", u'C', 7925, 0},
    {u"%MESPARAMDEFAULTSAMPLEPREPARATION", u'C', 7926, 0},
    {u"%MESPARAMDEFAULTRESULTREFERENCE", u'C', 7927, 0},
    {u"%MESPARAMDEFAULTINTERPRETATION", u'C', 7928, 0},
    {u"%MESPARAMLABCONDITION", u'C', 6044, 0},
    {u"%MESPARAMLABDEPARTMENT", u'C', 6047, 0},
    {u"%MESPARAMMATURITY", u'D', 6043, 0},
    {u"%MESPARAMCREATEDATE", u'D', 6048, 0},
    {u"%MESPARAMCREATEUSER", u'C', 6050, 0},
    {u"%MESPARAMMODIFYDATE", u'D', 6054, 0},
    {u"%MESPARAMMODIFYUSER", u'C', 6055, 0},
    {u"%MESPARAMLONGENG", u'C', 6072, 0},
    {u"%MESPARAMLONGFRA", u'C', 6073, 0},
    {u"%MESPARAMLONGPRT", u'C', 6074, 0},
    {u"%MESPARAMQUALITYFLAG", u'C', 6160, 0},
    {u"%MESPARAMQUALITYTEXT", u'C', 6162, 0},
    {u"%MESPARAMQUALITYDATE", u'C', 6165, 0},
    {u"%MESPARAMQUALITYUSER", u'C', 6166, 0},
    {u"%MESPARAMAGS", u'C', 8688, 0},
};

// The default properties of a parameter and the two fields each goes to.
struct TLaborDefault {
  // Both fields get the same text. One belongs to the value and can be overwritten from its
  // extension, the other is the default shown beside it: 14 is %MESPARAMCOMMENT, 31 is
  // %MESPARAMDEFAULTCOMMENT. The two may stand in either order, as the first two entries show.
  const char16_t* Property;
  int Field1;
  int Field2;
};
// The property names are those the measurement descriptions store (with
// their historic spellings).
constexpr TLaborDefault kLaborDefaults[] = {
    {u"DEFAULTMETHOD", 4, 9},
    {u"DEFAULTQUANTIFLIMIT", 5, 8},
    {u"DEFAULTCOMMENT", 14, 31},
    {u"DEFAULTLABORATY", 15, 32},
    {u"DEFAULTSAMPLENR", 16, 33},
    {u"DEFAULTDETECTIONLIMIT", 17, 34},
    {u"DEFAULTCONFIDENCE", 18, 35},
    {u"DEFAULTMATRIX", 19, 36},
    {u"DEFAULTEXTRACTION", 20, 37},
    {u"DFEAULTLABDATE", 21, 38},
    {u"DFEAULTLABTIME", 22, 39},
    {u"DEFAULTPLAUSIBILITY", 23, 40},
    {u"DEFAULTSAMPLEPREPARATION", 24, 41},
    {u"DEFAULTRESULTREFERENCE", 25, 42},
    {u"DEFAULTINTERPRETATION", 26, 43},
};

// A number in the general format with at most that many significant
// digits, rounded decimally (the digits of the scientific form).
String GeneralWithDigits(double value, int digits) {
  char buffer[64];
  // The scientific form has one digit before the point, so a precision of digits - 1 gives the
  // wanted number of significant digits: 0.012345 with 3 digits becomes 1.23e-02 and is read back
  // as 0.0123. A count below 1 is treated as 1.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, std::max(digits, 1) - 1);
  double rounded = value;
  std::from_chars(buffer, result.ptr, rounded);
  return Ext_Str::FloatToDotStrGeneral(rounded);
}

// Declares fields numeric for the time of a cell's design choice and puts
// them back to text afterwards, also when the choice fails.
class TNumericFieldsScope {
 public:
  // Both arguments are kept as references and used again in the destructor, so they have to
  // outlive the scope.
  TNumericFieldsScope(TSClass_FieldDefs& fields, const std::vector<int>& indexes) : fields_(fields), indexes_(indexes) {
    for (int i : indexes_) Set(i, u"N", 20, 4);
  }
  ~TNumericFieldsScope() {
    // The old definition is not remembered; the fields get text of length 254, which is the form
    // AddLaborParams gave them. A date field or a field of the source table in the list would come
    // out changed.
    for (int i : indexes_) Set(i, u"C", 254, 0);
  }
  TNumericFieldsScope(const TNumericFieldsScope&) = delete;
  TNumericFieldsScope& operator=(const TNumericFieldsScope&) = delete;

 private:
  void Set(int i, const char16_t* type, uint8_t len, uint8_t dec) {
    if (i < 0 || i >= fields_.Count()) return;
    TSClass_FieldDef* f = fields_.Field(i);
    f->SetField_Type(type);
    f->SetField_Len(len);
    f->SetField_Dec(dec);
  }
  TSClass_FieldDefs& fields_;
  const std::vector<int>& indexes_;
};

}  // namespace

String LaborRoundSignificant(const String& value, int digits) {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(value), ok);
  // An empty value or one that is no number passes through unchanged, so a remark in place of a
  // result keeps its wording.
  if (!ok || value.empty()) return value;
  return GeneralWithDigits(v, digits);
}

String LaborFixedNotation(const String& value) {
  // Values without an e or E are returned as they are, so "0.50" keeps its last zero. A text that
  // merely contains the letter, such as "none", fails the number check and is returned unchanged
  // too.
  if (value.find_first_of(u"eE") == String::npos) return value;
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(value), ok);
  if (!ok) return value;
  String s = Ext_Str::FloatToDotStrFixed(18, v);
  // Zeros are cut only behind a decimal point, else 1000 would lose its own. 1.5e-3 is written
  // with 18 decimals and shrinks to 0.0015; for 1e3 the zeros behind the point go first and then
  // the point itself.
  if (s.find(u'.') != String::npos) {
    while (!s.empty() && s.back() == u'0') s.pop_back();
    if (!s.empty() && s.back() == u'.') s.pop_back();
  }
  return s;
}

// ----------------------------------------------------------------------------- settings operations

void TSClass_ReportLabor::GetUsedDatTypes(std::vector<String>& list) const {
  // Parameter rows name a type before the colon, program rows directly and text rows through the
  // codes in their text. The list is added to, not cleared, and a type already in it is not
  // repeated.
  const TSClass_ReportLaborLines* lines = LaborLines();
  if (!lines) return;
  for (int i = 0; i < lines->LineCount(); ++i) {
    const TSClass_ReportLaborLine* line = lines->Line(i);
    if (!line) continue;
    switch (line->LineType()) {
      case rplb_MesParam:
        if (line->LineParam()) AddOnce(list, line->LineParam()->GetDatType());
        break;
      case rplb_MesProg:
        if (line->LineMesProg()) AddOnce(list, line->LineMesProg()->DatType());
        break;
      case rplb_Text:
        if (line->LineText()) {
          Ext_Str::StringList codes;
          Ext_Str::ExtractDataTypeCodes(line->LineText()->Text(), codes);
          for (const String& code : codes) AddOnce(list, code);
        }
        break;
      default:
        break;
    }
  }
}

void TSClass_ReportLabor::AddQueryFieldNames(std::vector<String>& list) const { (void)list; }

bool TSClass_ReportLabor::GetMesProgram(String& dataType, String& programName) const {
  const TSClass_ReportLaborLines* lines = LaborLines();
  // Only the first program row counts, here and in SetMesProgram. Without one, both arguments stay
  // as the caller set them.
  for (int i = 0; lines && i < lines->LineCount(); ++i) {
    const TSClass_ReportLaborLine* line = lines->Line(i);
    if (line && line->LineType() == rplb_MesProg && line->LineMesProg()) {
      dataType = line->LineMesProg()->DatType();
      programName = line->LineMesProg()->MesProgName();
      return true;
    }
  }
  return false;
}

bool TSClass_ReportLabor::SetMesProgram(const String& dataType, const String& programName) {
  const TSClass_ReportLaborLines* lines = LaborLines();
  for (int i = 0; lines && i < lines->LineCount(); ++i) {
    TSClass_ReportLaborLine* line = lines->Line(i);
    if (line && line->LineType() == rplb_MesProg && line->LineMesProg()) {
      line->LineMesProg()->SetDatType(dataType);
      line->LineMesProg()->SetMesProgName(programName);
      return true;
    }
  }
  return false;
}

void TSClass_ReportLabor::AddLaborParams(TSClass_TableStructure& destStructure, bool addLCValues) {
  TSClass_FieldDefs& fields = *destStructure.FieldDefs();
  // For a structure of 10 fields, two list references and three analyses, the report fields take
  // 10 to 68, the list values 69 and 70, and %MESPARAMVALUE2 and %MESPARAMVALUE3 take 71 and 72.
  // The start positions are kept because the later steps write by index and not by name.
  FLaborStart = fields.Count();
  for (const TLaborField& f : kLaborFields) {
    String caption = GetMessage(f.Msg);
    if (f.Msg2) caption += u" " + GetMessage(f.Msg2);
    if (f.Type == u'D')
      fields.AddField(f.Name, u"D", 10, 0, caption);
    else
      fields.AddField(f.Name, u"C", 254, 0, caption);
  }
  LCValuesStartFld = -1;
  if (addLCValues) {
    // Reference k gets the field LCValuesStartFld + k, so ListCompareReferences has to be filled
    // before this runs and must not be reordered afterwards.
    LCValuesStartFld = fields.Count();
    for (const TLaborListCompareReference& ref : ListCompareReferences)
      fields.AddField(ref.FieldName, u"C", 254, 0, ref.FieldName);
  }
  // The extra fields begin with number 2 because the first analysis goes into %MESPARAMVALUE
  // itself. With a count of 1 the loop adds none, and the start position equals the end of the
  // structure.
  MultiAnalysesStartFld = fields.Count();
  for (int k = 2; k <= int(MultiAnalysesCount()); ++k)
    fields.AddField(u"%MESPARAMVALUE" + IntToStr(k), u"C", 254, 0, GetMessage(6151) + u" " + IntToStr(k));
}

void TSClass_ReportLabor::AddLaborParameters(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(nullptr, uint16_t(3681), nullptr, 132, u"CALCPARS");
  for (const TLaborField& f : kLaborFields) tree.AddNameNode(group, f.Name, nullptr, 46);
}

void TSClass_ReportLabor::PrepareListCompareReferences() {
  // The list is emptied before the first return, so without a report above, without columns or
  // without data types no list fields are added later.
  ListCompareReferences.clear();
  const auto* report = static_cast<const TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
  if (!report || !report->ReportCols()) return;
  std::vector<String> texts;
  report->ReportCols()->GetColTextMacros(texts);
  std::vector<String> keys;
  for (const String& text : texts)
    for (const String& macro : DollarMacros(text))
      if (StartsWithText(macro, u"%LCVALUE:")) {
        // From "%LCVALUE:Limits#Water" the key is "Limits#Water". A key that several columns use
        // is kept once, so they share one field.
        const String key = macro.substr(macro.find(u':') + 1);
        if (!ContainsText(keys, key)) keys.push_back(key);
      }
  // Sorting makes the order of the list fields independent of the order in which the columns name
  // them.
  std::sort(keys.begin(), keys.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  const TSClass_MeasurementDescription* description = GetSystemMeasurementDescription();
  const TSClass_MeasurementDataTypes* types = description ? description->GetDataTypes() : nullptr;
  if (!types) return;
  for (const String& key : keys) {
    // The part before the # is the group and the part after it the list name; "Limits#Water" gives
    // "Limits" and "Water". Without a # the whole key is the group and the list name is passed on
    // empty.
    const size_t hash = key.find(u'#');
    const String group = hash == String::npos ? key : key.substr(0, hash);
    const String listName = hash == String::npos ? String() : key.substr(hash + 1);
    for (int i = 0; i < types->Count(); ++i) {
      // Each data type is asked for the list, so one key can give several references.
      // PrepareLaborParameters tells them apart by DatType.
      const TSClass_MeasurementDataType* type = types->DataType(i);
      if (!type) continue;
      if (const TSClass_CompList* list = description->COMPLIST_FindList(type->Descriptor(), group, listName))
        ListCompareReferences.push_back({u"%LCVALUE:" + key, type->Descriptor(), list});
    }
  }
}

namespace {

// One parameter row of the definition, in emission order.
struct TLaborParamRow {
  String DatType;
  String Param;
  // Ties the entry to its definition row, since one program row can give several entries;
  // EmitGroup stops at the first entry that belongs to another row.
  const TSClass_ReportLaborLine* Line = nullptr;
};

}  // namespace

// The parameter rows of the definition and the report's calculation of one grid.
class TLaborReportBuilder {
 public:
  explicit TLaborReportBuilder(TSClass_ReportLabor& labor) : labor_(labor) {}

  // The parameters of a program row: the hook, else the layout element above.
  std::vector<String> ProgramParams(const TSClass_ReportLaborLineMesProg& prog) const {
    std::vector<String> params;
    // A program without a data type gives no parameters. When the hook is set it answers alone:
    // the layout element is not asked even if the hook adds nothing.
    if (prog.DatType().empty()) return params;
    if (labor_.ProgramParams) {
      labor_.ProgramParams(prog.DatType(), prog.MesProgName(), params);
    } else if (const TSClass_GraphicElementar* element = ParentGraphicElementar(labor_)) {
      element->GetParamsFromMesProg(prog.DatType(), prog.MesProgName(), params, false);
    }
    return params;
  }

  // The parameters each row emits, in order; program rows expanded.
  std::vector<TLaborParamRow> ParamRows() const {
    // The position in this list joins three things: entry i here, LaborParameters[i] and the value
    // i of ParamCounter. The list is built once for the defaults and once for the run, so both
    // calls have to give the same rows in the same order, and the conditions below have to match
    // those in EmitGroup.
    std::vector<TLaborParamRow> rows;
    const TSClass_ReportLaborLines* lines = labor_.LaborLines();
    for (int i = 0; lines && i < lines->LineCount(); ++i) {
      const TSClass_ReportLaborLine* line = lines->Line(i);
      if (!line) continue;
      if (line->LineType() == rplb_MesParam && line->LineParam()) {
        const String name = line->LineParam()->ParameterName();
        const size_t colon = name.find(u':');
        rows.push_back({line->LineParam()->GetDatType(), colon == String::npos ? name : name.substr(colon + 1), line});
      } else if (line->LineType() == rplb_MesProg && line->LineMesProg()) {
        for (const String& p : ProgramParams(*line->LineMesProg()))
          rows.push_back({line->LineMesProg()->DatType(), p, line});
      }
    }
    return rows;
  }

  // The measurement methods: those handed in, else the catalogue of the
  // process's value extensions (the report element hands in none).
  const TSClass_MesValueMethods* Methods() const {
    if (labor_.Methods) return labor_.Methods;
    const TSClass_MesValueExtensions* extensions = MesValueExtensions();
    return extensions ? extensions->GetMethods() : nullptr;
  }

  const TSClass_MesValueMethod* FindMethod(const String& idText) const {
    int32_t id = 0;
    const TSClass_MesValueMethods* methods = Methods();
    if (!methods || !Ext_Str::TryTextToInt(Ext_Str::Trim(idText), id)) return nullptr;
    return methods->FindMethod(id);
  }

  // The cancel handed in, else that of the request the thread works for.
  bool Cancelled() const {
    // A check that was handed in answers alone, even when it says no; the thread's flag is read
    // only without one. No flag means not cancelled.
    if (labor_.Cancel) return labor_.Cancel();
    const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
    return flag && flag->load();
  }

  TSClass_ReportLabor& labor_;
};

void TSClass_ReportLabor::PrepareLaborParameters(int laborStart, const TSClass_MeasurementDescription* prjInv) {
  // Has to follow AddLaborParams, which sets LCValuesStartFld: the contents collected here hold
  // absolute field indexes made from laborStart and that position.
  LaborParameters.clear();
  FLaborStart = laborStart;
  TLaborReportBuilder builder(*this);
  const TSClass_MeasurementDescription* glob = GetSystemMeasurementDescription();
  for (const TLaborParamRow& row : builder.ParamRows()) {
    // The entry is added before the lookups so that a parameter neither description knows still
    // takes its place, empty. Leaving it out would give each later row the defaults of its
    // neighbour.
    TLaborParameter& parameter = LaborParameters.emplace_back();
    const String fullName = row.DatType + u":" + row.Param;
    const TSClass_FieldDef* fGlob = glob ? glob->COMPLEX_FindGraphicParam(fullName) : nullptr;
    const TSClass_FieldDef* fPrj = prjInv ? prjInv->COMPLEX_FindGraphicParam(fullName) : nullptr;
    if (!fGlob && !fPrj) continue;
    auto add = [&](int rel, const String& value) {
      // Empty values are left out. ParamRow clears the report fields before it writes these
      // contents, so nothing of the previous row shows through.
      if (!value.empty()) parameter.Contents.push_back({laborStart + rel, value});
    };
    auto defaultValue = [&](const String& property) {
      String v;
      // The project's description goes first, and the system one fills in only what is still
      // empty. For the method and the quantification limit the project's field definition is asked
      // before its property of the same name; the method is held there as an id and has to be
      // turned into its name.
      if (fPrj) {
        if (property == u"DEFAULTMETHOD") {
          if (const TSClass_MesValueMethod* m = builder.FindMethod(fPrj->Field_Met())) v = m->Name();
        } else if (property == u"DEFAULTQUANTIFLIMIT") {
          v = fPrj->Field_Dtl();
        }
        if (v.empty()) v = fPrj->GetProperty(property);
      }
      if (v.empty() && fGlob) v = fGlob->GetProperty(property);
      return v;
    };
    for (const TLaborDefault& d : kLaborDefaults) {
      const String v = defaultValue(d.Property);
      add(d.Field1, v);
      add(d.Field2, v);
    }
    if (prjInv) {
      add(51, defaultValue(u"%MESPARAMLONGENG"));
      add(52, defaultValue(u"%MESPARAMLONGFRA"));
      add(53, defaultValue(u"%MESPARAMLONGPRT"));
      add(58, defaultValue(u"%MESPARAMAGS"));
      if (fPrj && LCValuesStartFld >= 0) {
        for (size_t k = 0; k < ListCompareReferences.size(); ++k) {
          const TLaborListCompareReference& ref = ListCompareReferences[k];
          // References of another data type are passed over but still count in k, so each
          // remaining value lands in its own field and the others stay empty in this row.
          if (!SameText(ref.DatType, row.DatType) || !ref.CompList) continue;
          const TSClass_CompListField* field = ref.CompList->FIELD_Get(row.Param);
          if (!field) continue;
          // The factor brings the list value to the unit of the project's field: with a factor of
          // 1000, 0.05 becomes 50. Rounding to 12 significant digits takes out the binary
          // remainder of the product, so 0.1 times 3 gives 0.3 and not 0.30000000000000004.
          double factor = 1;
          MesUnitsTryGetFactor(field->FieldUnit(), fPrj->Field_Unit(), factor);
          parameter.Contents.push_back({LCValuesStartFld + int32_t(k), GeneralWithDigits(field->Value() * factor, 12)});
        }
      }
    }
    add(54, defaultValue(u"%MESPARAMQUALITYFLAG"));
    add(55, defaultValue(u"%MESPARAMQUALITYTEXT"));
    add(56, defaultValue(u"%MESPARAMQUALITYDATE"));
    add(57, defaultValue(u"%MESPARAMQUALITYUSER"));
  }
}

void TSClass_ReportLabor::AppendToObjectData(const TSClass_Table& source, TSClass_StavixObject* currentObject) {
  // The first source gives the table its structure. A later source needs the same field names in
  // the same order; one that differs is left out as a whole, without a message.
  if (!FObjectData) {
    FObjectData = TS_Stavix::CreateRoot<TSClass_Table>();
    FObjectData->TableStructure()->AssignClass(source.TableStructure());
  } else {
    const TSClass_FieldDefs& mine = *FObjectData->FieldDefs();
    const TSClass_FieldDefs& theirs = *source.FieldDefs();
    if (mine.Count() != theirs.Count()) return;
    for (int i = 0; i < mine.Count(); ++i)
      if (!SameText(mine.Field(i)->Field_Name(), theirs.Field(i)->Field_Name())) return;
  }
  for (int i = 0; i < source.RecordCount(); ++i) {
    // Record and object are added in step, since ObjectOf finds the object by the record's index.
    FObjectData->AddRecord(*source.GetRecord(i));
    FObjectDataObjects.push_back(currentObject);
  }
}

namespace {

// The record number n of a column text holding "$%MESPARAMVALUEn" (ASCII
// case ignored); 0 without.
int CaptionRecordNumber(const String& text) {
  static const String kKey = u"$%MESPARAMVALUE";
  // "$%MESPARAMVALUE3$" gives 3. In "$%MESPARAMVALUE$" no digit follows, so the search goes on to
  // the next place and ends with 0.
  const String upper = UpperCaseAscii(text);
  size_t at = upper.find(kKey);
  while (at != String::npos) {
    size_t i = at + kKey.size();
    int n = 0;
    bool digits = false;
    while (i < upper.size() && upper[i] >= u'0' && upper[i] <= u'9') {
      digits = true;
      // The number stops growing above 100000, so a long run of digits cannot overflow the int. It
      // is then still larger than a group, whose size comes from a 16-bit count.
      n = n > 100000 ? n : n * 10 + int(upper[i] - u'0');
      ++i;
    }
    if (digits) return n;
    at = upper.find(kKey, at + 1);
  }
  return 0;
}

int CountDollars(const String& text) { return int(std::count(text.begin(), text.end(), u'$')); }

}  // namespace

struct TLaborRun {
  // The state of one grid calculation. CreateSReportFromData fills it by position, so the member
  // order here has to match the list there. The table, the columns, the grid and the builder are
  // held by reference and have to outlive the run.
  TSClass_ReportLabor& Labor;
  TSClass_StavixObject* Object;
  TSClass_Table& Table;
  TSClass_TableStructure& Structure;
  TSClass_FieldDefs& Fields;
  int32_t DefaultTrc;
  TSClass_ReportCols& Cols;
  bool RemoveEmptyMeasurementLines;
  const TSClass_MeasurementDescription* PrjInv;
  TSClass_SReport& Grid;
  TLaborReportBuilder& Builder;
  std::vector<int> NumericFields;
  // The records of the current group; the first one also carries the report fields of the row
  // being written.
  std::vector<TSClass_Record*> Group;
  // The position of the current parameter row in LaborParameters, -1 before the first row of a
  // group.
  int ParamCounter = -1;

  TSClass_StavixObject* ObjectOf(const TSClass_Record* record) const {
    // Only the collected table has an object for each record. For another table, an index outside
    // the list or an entry without an object, the object of the run is used.
    if (record && Labor.FObjectData && &Table == Labor.FObjectData.get()) {
      const int index = record->RecordIndex();
      if (index >= 0 && size_t(index) < Labor.FObjectDataObjects.size() && Labor.FObjectDataObjects[size_t(index)])
        return Labor.FObjectDataObjects[size_t(index)];
    }
    return Object;
  }

  String Translate(TSClass_StavixObject* object, const String& text, TSClass_Record* record, uint8_t trc,
                   TSVO_TransOpts options) const {
    if (!object) return String();
    if (record) return object->TRANSLATE_RecordDataExtended(text, record, &Structure, nullptr, options, trc);
    return object->TRANSLATE_GeneralData(text, options, trc);
  }

  TSClass_SReportCell* AddCell(int column) { return Grid.Column(column)->Cells()->AddCell(); }

  void AddNullCells(int from) {
    // A grid row is the same cell position in all columns, so each emitted row has to add one cell
    // to every column. A column left short would have its later cells one line too high.
    for (int c = from; c < Cols.ColCount(); ++c) AddCell(c)->SetCellType(rpct_Null);
  }

  void TextRow(const TSClass_ReportLaborLine& line) {
    const TSClass_ReportLaborLineText* text = line.LineText();
    TSClass_SReportCell* cell = AddCell(0);
    // The text stands in column 0 and the other columns get null cells. Macros are resolved
    // against the first record of the group; with an empty table there is no record, and only
    // general data can be filled in.
    cell->SetCellType(rpct_SimpleBottomWide);
    cell->LaborCellFlag = line.RemoveHeaders() ? grcf_ReportLaborTextLineRemove : grcf_ReportLaborTextLineFixed;
    if (text) {
      uint8_t trc = 0;
      uint32_t options = 0;
      if (text->TextParams()) text->TextParams()->PrepareTranslationParams(DefaultTrc, trc, options);
      TSClass_Record* record = Group.empty() ? nullptr : Group.front();
      cell->SetCellText(Translate(ObjectOf(record), text->Text(), record, trc, options));
      TSClass_GraphicCellDesign* design = cell->CellDesignNeeded();
      if (design->Font() && text->Font()) design->Font()->AssignClass(text->Font());
      if (design->BackGround() && text->BackGround()) design->BackGround()->AssignClass(text->BackGround());
    }
    AddNullCells(1);
  }

  void NewPageRow(const TSClass_ReportLaborLine& line) {
    TSClass_SReportCell* cell = AddCell(0);
    cell->SetCellType(rpct_NewPage);
    cell->LaborCellFlag = line.RemoveHeaders() ? grcf_ReportLaborNewPageRemove : grcf_ReportLaborNewPageFixed;
    AddNullCells(1);
  }

  void CaptionRow(const TSClass_ReportLaborLine& line) {
    const TSClass_ReportLaborDynamicCaptions* captions = line.DynamicCaptions();
    const int captionCount = captions ? captions->CaptionCount() : 0;
    std::vector<TSClass_SReportCell*> cells;
    std::vector<bool> captionText;  // the cell has a caption with a text
    for (int c = 0; c < Cols.ColCount(); ++c) {
      TSClass_ReportCol* col = Cols.Col(c);
      TSClass_SReportCell* cell = AddCell(c);
      TSClass_GraphicCellDesign* design = cell->CellDesignNeeded();
      design->SetCellWide(col && col->ColParams() ? col->ColParams()->ColWide() : 0);
      cells.push_back(cell);
      const TSClass_ReportLaborLineText* caption = c < captionCount ? captions->Caption(c) : nullptr;
      // The stored text counts, not the translated one: a caption whose macro comes out empty
      // still keeps its own cell in the merge below.
      captionText.push_back(caption && !caption->Text().empty());
      // Only the cell in column 0 is marked, because the clean-up at the end of
      // CreateSReportFromData reads a row's flag there.
      if (c == 0 && captionCount > 0) {
        cell->LaborCellFlag = line.RemoveHeaders() ? grcf_ReportLaborDynCaptionRemove : grcf_ReportLaborDynCaptionFixed;
        cell->RepeatDynCaption = line.RepeatDynamicCaptions();
      }
      if (!caption) continue;
      TSClass_Record* record = Group.empty() ? nullptr : Group.front();
      // The column's text, not the caption's, says which analysis is meant. In a group of three, a
      // column with $%MESPARAMVALUE3$ takes Group[2]; a number above the group size leaves no
      // record.
      if (const int n = col ? CaptionRecordNumber(col->CellTextMacro()) : 0; n > 0)
        record = n <= 1 || size_t(n) > Group.size() ? nullptr : Group[size_t(n - 1)];
      const String text = caption->Text();
      uint8_t trc = 0;
      uint32_t options = 0;
      if (caption->TextParams()) caption->TextParams()->PrepareTranslationParams(DefaultTrc, trc, options);
      // Without a record, a text with two or more dollars may hold a macro that needs one, so the
      // cell gets no text; other texts are still shown.
      if (record)
        cell->SetCellText(Translate(ObjectOf(record), text, record, trc, options));
      else if (CountDollars(text) <= 1)
        cell->SetCellText(Translate(Object, text, nullptr, trc, options));
      if (design->Font() && caption->Font()) design->Font()->AssignClass(caption->Font());
      if (design->BackGround() && caption->BackGround()) design->BackGround()->AssignClass(caption->BackGround());
    }
    // A caption spans the following columns that have none.
    for (size_t i = 0; i < cells.size(); ++i) {
      // With widths 30, 20 and 25 and captions in the first and third column, the first cell grows
      // to 50, the second becomes a null cell of width 0 and the third keeps 25, so the total
      // stays the same. A first column without a caption also takes in the uncaptioned columns
      // after it.
      if (cells[i]->CellType() == rpct_Null) continue;
      size_t j = i + 1;
      for (; j < cells.size() && cells[j]->CellType() != rpct_Null && !captionText[j]; ++j) {
        TSClass_GraphicCellDesign* mine = cells[i]->CellDesignNeeded();
        TSClass_GraphicCellDesign* theirs = cells[j]->CellDesignNeeded();
        mine->SetCellWide(uint16_t(mine->CellWide() + theirs->CellWide()));
        theirs->SetCellWide(0);
        cells[j]->SetCellType(rpct_Null);
      }
      // j is the first cell that was not taken in; the loop's own step brings i there.
      i = j - 1;
    }
  }

  // The metadata of a value's extension into R; the extension is read, never written.
  void Metadata(TSClass_Record& r, const TSClass_Record& source, int fieldIndex, const TSClass_FieldDef* descField) {
    const int L = Labor.FLaborStart;
    // An empty text is written too, so an empty field of the extension wipes the default ParamRow
    // put there. Only the method names in 4 and 9 and the limit in 8 are tested first and leave
    // the default in place.
    auto set = [&](int rel, const String& v) { r.SetValue(L + rel, v); };
    if (descField)
      if (const TSClass_MesValueMethod* m = Builder.FindMethod(descField->GetProperty(u"DEFAULTMETHODID"))) {
        if (!m->Name().empty()) set(4, m->Name());
        set(27, m->DIN());
        set(28, m->EU());
        set(29, m->ISO());
        set(30, m->Comment());
      }
    const TMEMClass_MesValueExtension* ext = source.GetValueExtRead(fieldIndex);
    if (!ext) return;
    if (ext->MesMethod() > 0)
      if (const TSClass_MesValueMethod* m = Builder.Methods() ? Builder.Methods()->FindMethod(ext->MesMethod()) : nullptr) {
        if (!m->Name().empty()) set(9, m->Name());
        set(10, m->DIN());
        set(11, m->EU());
        set(12, m->ISO());
        set(13, m->Comment());
      }
    set(6, ext->MesChar());
    // Exponent notation is shown in fixed notation; the extension keeps its text.
    if (const String sensib = LaborFixedNotation(ext->MesSensib()); !sensib.empty()) {
      // A limit of zero is not copied, so the default limit stays in field 8. A limit that is no
      // number is copied as text.
      bool ok = false;
      const double v = Ext_Str::TextToFloatCheck(Ext_Str::Trim(sensib), ok);
      if (!ok || v != 0) set(8, sensib);
    }
    set(14, ext->MesComment());
    set(15, ext->MesLaboratory());
    set(16, ext->MesLabNr());
    set(17, LaborFixedNotation(ext->MesEvidence()));
    set(18, LaborFixedNotation(ext->MesConfidence()));
    set(19, ext->MesMatrix());
    set(20, ext->MesExtraction());
    r.SetValueDate(L + 21, ext->MesDate());
    set(22, ext->MesTime());
    set(23, ext->MesPlausibility());
    set(24, ext->MesPreparation());
    set(25, ext->MesResultRelation());
    set(26, ext->MesInterpretation());
    set(44, ext->MesCond());
    set(45, ext->FieldLab());
    r.SetValueDate(L + 46, ext->MesMature());
    r.SetValueDate(L + 47, ext->CreateDate());
    set(48, ext->CreateUser());
    r.SetValueDate(L + 49, ext->EditDate());
    set(50, ext->EditUser());
    set(54, ext->QualiFlag() == 0 ? String() : IntToStr(ext->QualiFlag()));
    set(55, ext->QualiText());
    r.SetValueDate(L + 56, ext->QualiDate());
    set(57, ext->QualiUser());
  }

  String RoundedValue(const TSClass_Record& record, int fieldIndex, int digits) const {
    const String v = record.GetValue(fieldIndex);
    return digits > 0 ? LaborRoundSignificant(v, digits) : v;
  }

  void ParamRow(const TLaborParamRow& row, int digits) {
    // Counted before any return, so that the position stays in step with ParamRows even for a row
    // that is left out.
    ++ParamCounter;
    if (Group.empty()) return;
    const String fullName = row.DatType + u":" + row.Param;
    const int fieldIndex = Fields.FindFieldIndex(fullName);
    if (RemoveEmptyMeasurementLines) {
      // A parameter the table has no field for is treated like one without a value in the whole
      // group. One value in any record of the group is enough to keep the row.
      if (fieldIndex < 0) return;
      if (std::none_of(Group.begin(), Group.end(),
                       [&](const TSClass_Record* g) { return !g->GetValue(fieldIndex).empty(); }))
        return;
    }
    TSClass_Record& r = *Group.front();
    const int L = Labor.FLaborStart;
    // The same record serves all parameter rows of the group, so what the previous row wrote has
    // to go. Only the fields from L on are cleared; the source table's fields lie before them and
    // are still needed.
    r.ClearValues(L);
    if (fieldIndex >= 0) {
      // The defaults go in first and the value's own data after them, so that the latter win.
      if (ParamCounter < int(Labor.LaborParameters.size()))
        for (const TLaborCellContent& c : Labor.LaborParameters[size_t(ParamCounter)].Contents)
          r.SetValue(c.FldIndex, c.CellContent);
      const TSClass_FieldDef& def = *Fields.Field(fieldIndex);
      r.SetValue(L + 0, def.Field_Long());
      const String name = def.Field_Name();
      const size_t colon = name.find(u':');
      r.SetValue(L + 1, colon == String::npos ? name : name.substr(colon + 1));
      r.SetValue(L + laborfld::Value, RoundedValue(r, fieldIndex, digits));
      r.SetValue(L + 3, def.Field_Unit());
      r.SetValue(L + 7, def.Field_Unit());
      const TSClass_MeasurementDescription* glob = GetSystemMeasurementDescription();
      const TSClass_FieldDef* descField = PrjInv ? PrjInv->COMPLEX_FindGraphicParam(fullName) : nullptr;
      if (!descField && glob) descField = glob->COMPLEX_FindGraphicParam(fullName);
      Metadata(r, r, fieldIndex, descField);
      for (size_t j = 1; j < Group.size(); ++j) {
        const String v = RoundedValue(*Group[j], fieldIndex, digits);
        // j = 1, the second record, lands on MultiAnalysesStartFld, which is %MESPARAMVALUE2. A
        // group holds at most MultiAnalysesCount records, so the index stays inside the added
        // fields.
        r.SetValue(Labor.MultiAnalysesStartFld + int(j) - 1, v);
        // All analyses share one set of metadata fields, so a later one that has a value and an
        // extension writes over the earlier ones.
        if (!v.empty()) Metadata(r, *Group[j], fieldIndex, descField);
      }
    }
    // Also reached for a parameter without a field when empty rows are kept; the columns then see
    // cleared report fields.
    GridRow(r);
  }

  void GridRow(TSClass_Record& r) {
    TSClass_StavixObject* object = ObjectOf(&r);
    for (int c = 0; c < Cols.ColCount(); ++c) {
      TSClass_ReportCol* col = Cols.Col(c);
      TSClass_SReportCell* cell = AddCell(c);
      uint8_t trc = 0;
      TSVO_TransOpts options = 0;
      col->PrepareTranslationParams(DefaultTrc, trc, options);
      cell->SetCellText(Translate(object, col->CellTextMacro(), &r, trc, options));
      // Declared only after the text was made, and undone at the end of each column, so the next
      // column's text again finds text fields.
      TNumericFieldsScope numeric(Fields, NumericFields);
      col->CalculateCellDesignAndURL(*cell, object, &r, &Structure, true);
    }
  }

  void EmitGroup(const std::vector<TLaborParamRow>& paramRows) {
    // ParamCounter and next start over for each group. With a parameter row, a program of two
    // parameters and another parameter row, these take entry 0, entries 1 and 2, and entry 3 of
    // paramRows.
    ParamCounter = -1;
    size_t next = 0;  // the next parameter row of paramRows
    const TSClass_ReportLaborLines* lines = Labor.LaborLines();
    for (int i = 0; lines && i < lines->LineCount(); ++i) {
      const TSClass_ReportLaborLine* line = lines->Line(i);
      if (!line) continue;
      switch (line->LineType()) {
        case rplb_MesParam:
          if (line->LineParam() && next < paramRows.size()) ParamRow(paramRows[next++], 0);
          break;
        case rplb_MesProg: {
          const TSClass_ReportLaborLineMesProg* prog = line->LineMesProg();
          const int digits = prog && prog->UseSignifikant() ? prog->SignifikantAnzahl() : 0;
          while (next < paramRows.size() && paramRows[next].Line == line) ParamRow(paramRows[next++], digits);
          break;
        }
        case rplb_Text: TextRow(*line); break;
        case rplb_NewPage: NewPageRow(*line); break;
        case rplb_DynamicCaptions: CaptionRow(*line); break;
      }
    }
  }
};

StavixPtr<TSClass_SReport> TSClass_ReportLabor::CreateSReportFromData(
    TSClass_StavixObject* stavixObject, TSClass_Table* dataTable, int32_t defaultTrc, TSClass_ReportCols* reportCols,
    bool removeDuplicateLines, bool removeEmptyMeasurementLines, bool removeEmptyLines, uint8_t emptyCheckCol,
    const TSClass_MeasurementDescription* prjInv) {
  if (!dataTable || !reportCols || reportCols->ColCount() == 0) return nullptr;
  TSClass_TableStructure& structure = *dataTable->TableStructure();
  // The field count before the report fields are appended is the index of the first of them.
  // AddLaborParams changes the structure of the table handed in, and the steps after it depend on
  // the positions it sets.
  const int L = dataTable->FieldDefs()->Count();
  AddLaborParams(structure, true);
  PrepareLaborParameters(L, prjInv);
  auto grid = TS_Stavix::CreateRoot<TSClass_SReport>();
  for (int c = 0; c < reportCols->ColCount(); ++c) grid->AddColumn();

  TLaborReportBuilder builder(*this);
  const std::vector<TLaborParamRow> paramRows = builder.ParamRows();
  TLaborRun run{*this, stavixObject, *dataTable, structure, *dataTable->FieldDefs(), defaultTrc, *reportCols,
                removeEmptyMeasurementLines, prjInv, *grid, builder, {}, {}, -1};
  // The fields the design choice is to see as numbers. They can be listed only after
  // AddLaborParams has fixed the positions; the numbered analyses are the last fields of the
  // structure, so their loop runs to its end.
  run.NumericFields = {L + laborfld::Value, L + laborfld::DefaultQuantifLimit, L + laborfld::DetectionLimit,
                       L + laborfld::DefaultDetectionLimit};
  for (int i = MultiAnalysesStartFld; i < run.Fields.Count(); ++i) run.NumericFields.push_back(i);
  for (size_t k = 0; LCValuesStartFld >= 0 && k < ListCompareReferences.size(); ++k)
    run.NumericFields.push_back(LCValuesStartFld + int(k));

  const TSClass_ReportLaborLines* lines = LaborLines();
  if (dataTable->RecordCount() == 0) {
    for (int i = 0; lines && i < lines->LineCount(); ++i) {
      const TSClass_ReportLaborLine* line = lines->Line(i);
      if (line && line->LineType() == rplb_Text) run.TextRow(*line);
      if (line && line->LineType() == rplb_NewPage) run.NewPageRow(*line);
    }
  } else {
    const size_t groupSize = UseMultiAnalyses() ? MultiAnalysesCount() : 1;
    const int count = dataTable->RecordCount();
    for (int i = 0; i < count; ++i) {
      // The request's own cancel: a cancelled calculation keeps the rows built so far.
      if (builder.Cancelled()) break;
      run.Group.push_back(dataTable->GetRecord(i));
      // A group goes out when it is full or the records end: five records in groups of two give
      // groups of 2, 2 and 1.
      if (run.Group.size() < groupSize && i + 1 < count) continue;
      run.EmitGroup(paramRows);
      run.Group.clear();
    }
  }

  // Runs before the layout rows are looked at, because removing empty or duplicate lines can leave
  // a heading without a parameter line below it.
  grid->CheckRemoveLines(*reportCols, removeDuplicateLines, removeEmptyLines, emptyCheckCol);
  // Layout rows to be removed go when nothing but layout rows follows them.
  auto flagOf = [&](int line) {
    // A line without a cell in column 0 counts as a parameter line, so the loop below does not
    // remove it.
    const TSClass_SReportCell* cell = grid->GetCell(0, line);
    return cell ? cell->LaborCellFlag : grcf_ReportLaborParameterLine;
  };
  for (int line = 0; line < grid->LineCount();) {
    const TSReportLaborCellFlag flag = flagOf(line);
    const bool removable = flag == grcf_ReportLaborTextLineRemove || flag == grcf_ReportLaborNewPageRemove ||
                           flag == grcf_ReportLaborDynCaptionRemove;
    // Only the line directly below decides. For heading, parameter, heading, heading, all headings
    // removable, the first stays and the third line goes; the fourth moves up into its place, is
    // now the last and goes too. That is why the index does not advance after a deletion.
    const bool last = line + 1 >= grid->LineCount();
    if (removable && (last || flagOf(line + 1) != grcf_ReportLaborParameterLine))
      grid->Columns()->DeleteLine(line);
    else
      ++line;
  }
  return grid;
}

}  // namespace stavix
