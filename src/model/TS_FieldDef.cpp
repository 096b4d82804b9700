#include "model/TS_FieldDef.h"

#include <algorithm>
#include <array>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "model/ModelServices.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_FieldDef, TS_Stavix)

const char16_t* const kUSCustomaryUnitSystemGUID = u"{F412F2A9-8189-475C-A65E-4F7525829927}";

namespace {

constexpr uint16_t kClassIdMeasurementParameterGroup = 576;
constexpr uint16_t kClassIdMeasurementDataType = 578;

const std::array<TStavixFieldTypeDef, kStavixFieldTypeCount> kFieldTypeDefs{{
    {u'C', 50, 254, 0},
    {u'N', 4, 4, 0},
    {u'N', 10, 10, 0},
    {u'N', 20, 20, 4},
    {u'D', 8, 8, 0},
    {u'S', 20, 20, 10},
    {u'B', 0, 0, 0},
    {u'M', 0, 0, 0},
    {u'U', 0, 0, 0},
}};

const char16_t* const kReservedSQLWords[] = {
    u"ACCESS", u"ADD", u"ALL", u"ALTER", u"ANALYSE", u"ANALYZE", u"AND", u"ANY", u"ARRAYLEN", u"AS", u"ASC",
    u"AUDIT", u"AUTHORIZATION", u"BETWEEN", u"BIGINT", u"BINARY", u"BIT", u"BOOLEAN", u"BOTH", u"BY", u"CASE",
    u"CAST", u"CHAR", u"CHARACTER", u"CHECK", u"CLUSTER", u"COALESCE", u"COLLATE", u"COLUMN", u"COMMENT",
    u"COMPRESS", u"CONNECT", u"CONSTRAINT", u"CONVERT", u"CREATE", u"CROSS", u"CURRENT", u"CURRENT_DATE",
    u"CURRENT_TIME", u"CURRENT_TIMESTAMP", u"CURRENT_USER", u"DATE", u"DEC", u"DECIMAL", u"DEFAULT",
    u"DEFERRABLE", u"DELETE", u"DESC", u"DISTINCT", u"DO", u"DROP", u"ELSE", u"END", u"EXCEPT", u"EXCLUSIVE",
    u"EXISTS", u"EXTRACT", u"FALSE", u"FILE", u"FLOAT", u"FOR", u"FOREIGN", u"FREEZE", u"FROM", u"FULL",
    u"GRANT", u"GROUP", u"HAVING", u"IDENTIFIED", u"ILIKE", u"IMMEDIATE", u"IN", u"INCREMENT", u"INDEX",
    u"INITIAL", u"INITIALLY", u"INNER", u"INSERT", u"INT", u"INTEGER", u"INTERSECT", u"INTERVAL", u"INTO", u"IS",
    u"ISNULL", u"JOIN", u"LANGUAGE", u"LEADING", u"LEFT", u"LEVEL", u"LIKE", u"LIMIT", u"LOCALTIME",
    u"LOCALTIMESTAMP", u"LOCK", u"LONG", u"MAXEXTENTS", u"MINUS", u"MODE", u"MODIFY", u"NATURAL", u"NCHAR",
    u"NEW", u"NOAUDIT", u"NOCOMPRESS", u"NONE", u"NOT", u"NOTFOUND", u"NOTNULL", u"NOWAIT", u"NULL", u"NULLIF",
    u"NUMBER", u"NUMERIC", u"OF", u"OFF", u"OFFLINE", u"OLD", u"ON", u"ONLINE", u"ONLY", u"OPTION", u"OR",
    u"ORDER", u"OUTER", u"OVERLAPS", u"OVERLAY", u"PCTFREE", u"PLACING", u"POSITION", u"PRIMARY", u"PRIOR",
    u"PRIVILEGES", u"PUBLIC", u"RAW", u"REAL", u"REFERENCES", u"RENAME", u"RESOURCE", u"REVOKE", u"RIGHT", u"ROW",
    u"ROWID", u"ROWLABEL", u"ROWNUM", u"ROWS", u"SELECT", u"SESSION", u"SESSION_USER", u"SETOF", u"SHARE",
    u"SIMILAR", u"SIZE", u"SMALLINT", u"SOME", u"SQLBUF", u"START", u"SUBSTRING", u"SUCCESSFUL", u"SYNONYM",
    u"SYSDATE", u"TABLE", u"THEN", u"TIME", u"TIMESTAMP", u"TO", u"TRAILING", u"TREAT", u"TRIGGER", u"TRIM",
    u"TRUE", u"UID", u"UNION", u"UNIQUE", u"UPDATE", u"USER", u"USING", u"VALIDATE", u"VALUES", u"VARCHAR",
    u"VARCHAR2", u"VERBOSE", u"VIEW", u"WHEN", u"WHENEVER", u"WHERE", u"WITH"};
static_assert(std::size(kReservedSQLWords) == 187);

const char16_t* const kSystemFieldNames[] = {u"LOCID",   u"RECID",    u"INVID",    u"SMPID",
                                             u"SMPNAME", u"SMPDATE",  u"SMPTIME",  u"INV_TYPE",
                                             u"DAT_TYPE", u"PARSMPID", u"STAVIXGUID", u"INVTYPE"};

String TextBeforeBracket(const String& s) {
  size_t p = s.find(u'[');
  return p == String::npos ? s : Ext_Str::TrimRight(StringView(s).substr(0, p));
}

}  // namespace

const TStavixFieldTypeDef& StavixFieldTypeDef(TStavixFieldType t) {
  size_t i = size_t(t);
  return kFieldTypeDefs[i < kFieldTypeDefs.size() ? i : size_t(TStavixFieldType::stavft_Unknown)];
}

String StavixFieldTypeName(TStavixFieldType t) {
  switch (t) {
    case TStavixFieldType::stavft_Text: return GetMessage(5182);
    case TStavixFieldType::stavft_Small: return GetMessage(5183) + u" (Small)";
    case TStavixFieldType::stavft_Long: return GetMessage(5183) + u" (Long)";
    case TStavixFieldType::stavft_Double: return GetMessage(5184);
    case TStavixFieldType::stavft_Date: return GetMessage(5185);
    case TStavixFieldType::stavft_TimeStamp: return GetMessage(5186);
    case TStavixFieldType::stavft_Blob: return GetMessage(5188);
    case TStavixFieldType::stavft_Memo: return GetMessage(5187);
    default: return u"?";
  }
}

bool IsReservedFieldName(StringView name, bool withSystemNames) {
  for (const char16_t* w : kReservedSQLWords)
    if (SameText(name, w)) return true;
  if (withSystemNames)
    for (const char16_t* w : kSystemFieldNames)
      if (SameText(name, w)) return true;
  return false;
}

// ---------------------------------------------------------------- object

void TSClass_FieldDef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyWord16>(5);
  InitProperty<TS_PropertyWord32>(6);
  for (uint8_t i = 7; i <= 12; ++i) InitProperty<TS_PropertyString>(i);
  InitProperty<TS_PropertyWord32>(13);
  for (uint8_t i = 14; i <= 18; ++i) InitProperty<TS_PropertyString>(i);
  InitStavixClass<TSClass_LocalizeStrings>(19);
}

void TSClass_FieldDef::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FUnitUserDefined.clear();
  PhysicalDataType = ftUnknown;
  PhysicalIndex = -1;
  validateOptions_.reset();
  CurrentInputUnitSystem = TUnitType::tuc_metric;
  ValueCount = -1;
  ValueS.clear();
}

void TSClass_FieldDef::FreeRuntimeFields() {
  validateOptions_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_FieldDef::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  auto* s = dynamic_cast<const TSClass_FieldDef*>(source);
  if (!s) return;
  PhysicalDataType = s->PhysicalDataType;
  PhysicalIndex = s->PhysicalIndex;
  CheckAssignRuntimeClass(s->validateOptions_.get(), validateOptions_);
  CurrentInputUnitSystem = s->CurrentInputUnitSystem;
  ValueCount = s->ValueCount;
  StateIndex = s->StateIndex;
}

void TSClass_FieldDef::SetDefaults() {
  inherited::SetDefaults();
  SetField_Fmt();
  FUnitUserDefined.clear();
}

String TSClass_FieldDef::GetUserClassName() const {
  if (HasAsParent(kClassIdMeasurementParameterGroup)) return Field_Long() + u" [" + Field_Name() + u"]";
  return Field_Long();
}

int32_t TSClass_FieldDef::GetLanguageID() const {
  if (TSClass_TableDescription* d = ParentTableDescription()) return d->GetLanguageID();
  if (TS_Stavix* dt = GetParentClass(kClassIdMeasurementDataType)) return dt->GetLanguageID();
  return -1;
}

void TSClass_FieldDef::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection() || !Compare_HasCompareInfo()) return;
  TreeViewUI_AddChildClass(Field_LongLocalizeStrings());
}

bool TSClass_FieldDef::CollectionCompareItemID(String& id) const {
  id = UpperCaseAscii(Field_Name());
  return true;
}

TSClass_LocalizeStrings* TSClass_FieldDef::Field_LongLocalizeStrings() const {
  return GetChild<TSClass_LocalizeStrings>(19);
}

TSClass_FieldValidate* TSClass_FieldDef::ValidateOptions() const {
  return static_cast<TSClass_FieldValidate*>(validateOptions_.get());
}

bool TSClass_FieldDef::WithoutChangeProtocol() const {
  const String n = Field_Name();
  if (SameText(n, u"INVID") || SameText(n, u"SMPNAME") || SameText(n, u"SMPDATE") || SameText(n, u"SMPTIME"))
    return true;
  return GetOption(fob_WithoutChangeProtocol);
}

bool TSClass_FieldDef::IsUGLStyleSheetField() const { return SameText(Field_Grp(), u"%UGLStyleSheet"); }

bool TSClass_FieldDef::SupportSpellChecker() const {
  switch (GetDictionaryInputType()) {
    case TVAL_InpFldType::TVQC_Single:
    case TVAL_InpFldType::TVQC_Multi:
    case TVAL_InpFldType::TVKK_NoEditC:
    case TVAL_InpFldType::TVKK_NoEditK: return true;
    default: break;
  }
  if (TSClass_FieldValidate* v = ValidateOptions())
    return v->ValidateType() == TVAL_VType::VRangeV || v->ValidateType() == TVAL_VType::VRealV;
  return false;
}

// ---------------------------------------------------------------- type

String TSClass_FieldDef::Field_TypeC() const {
  String t = Field_Type();
  return t.empty() ? String(u"C") : t;
}

TStavixFieldType TSClass_FieldDef::FieldTypeType() const {
  const String t = Field_TypeC();
  switch (t[0]) {
    case u'C': return TStavixFieldType::stavft_Text;
    case u'D': return TStavixFieldType::stavft_Date;
    case u'S': return TStavixFieldType::stavft_TimeStamp;
    case u'B': return TStavixFieldType::stavft_Blob;
    case u'M': return TStavixFieldType::stavft_Memo;
    case u'N':
      if (Field_Dec() != 0) return TStavixFieldType::stavft_Double;
      if (Field_Len() < 5) return TStavixFieldType::stavft_Small;
      if (Field_Len() <= 10) return TStavixFieldType::stavft_Long;
      return TStavixFieldType::stavft_Double;
    default: return TStavixFieldType::stavft_Unknown;
  }
}

void TSClass_FieldDef::InitializeFieldType(const TStavixFieldTypeDef& def) {
  SetField_Type(String(1, def.TypeChar));
  SetField_Len(def.DefaultLength);
  SetField_Dec(def.DefaultDecimals);
  if (!Field_Dic().empty() && def.TypeChar != u'C') SetField_Dic(String());
}

void TSClass_FieldDef::SetFieldTypeType(TStavixFieldType t) {
  InitializeFieldType(StavixFieldTypeDef(t));
  SetField_Fmt();
}

void TSClass_FieldDef::SetFieldTypeName(const String& name) {
  for (int i = 0; i < kStavixFieldTypeCount; ++i)
    if (SameText(StavixFieldTypeName(TStavixFieldType(i)), name)) {
      SetFieldTypeType(TStavixFieldType(i));
      return;
    }
}

bool TSClass_FieldDef::FieldTypeNumeric() const {
  TStavixFieldType t = FieldTypeType();
  return t == TStavixFieldType::stavft_Small || t == TStavixFieldType::stavft_Long ||
         t == TStavixFieldType::stavft_Double;
}

void TSClass_FieldDef::BuildFieldTypesList(std::vector<String>& list) {
  for (TStavixFieldType t : {TStavixFieldType::stavft_Text, TStavixFieldType::stavft_Small,
                             TStavixFieldType::stavft_Long, TStavixFieldType::stavft_Double,
                             TStavixFieldType::stavft_Date, TStavixFieldType::stavft_TimeStamp,
                             TStavixFieldType::stavft_Memo})
    list.push_back(StavixFieldTypeName(t));
}

String TSClass_FieldDef::FieldTypeDescription() const {
  return Field_TypeC() + u" (" + IntToStr(Field_Len()) + u":" + IntToStr(Field_Dec()) + u")";
}

String TSClass_FieldDef::GetFieldNameAfterDoppelpunkt() const {
  return Ext_Str::TextAfterChar(Field_Name(), u':', true);
}

TSClass_TableStructure* TSClass_FieldDef::ParentTableStructure() const {
  return static_cast<TSClass_TableStructure*>(GetParentClass(TSClass_TableStructure::StaticClassInfo()));
}

TSClass_TableDescription* TSClass_FieldDef::ParentTableDescription() const {
  TSClass_TableStructure* s = ParentTableStructure();
  return s ? s->Description() : nullptr;
}

int32_t TSClass_FieldDef::ParentTableType() const {
  TSClass_TableDescription* d = ParentTableDescription();
  return d ? d->Tab_Type() : 0;
}

bool TSClass_FieldDef::Field_Unit_Used() const {
  const String t = Field_TypeC();
  return t == u"C" || t == u"N";
}

bool TSClass_FieldDef::Field_Fmt_Used() const {
  const String t = Field_TypeC();
  return t == u"N" || t == u"C" || t == u"M";
}

// ---------------------------------------------------------------- checks

void TSClass_FieldDef::CheckBasicProperties() const {
  try {
    if (Field_Name().empty() || Field_Long().empty()) throw EStavixError::CreateRes(1896);
    const String t = Field_TypeC();
    if (!(t == u"C" || t == u"N" || t == u"D" || t == u"S" || t == u"B" || t == u"M"))
      throw EStavixError::CreateResFmt(1897, {Field_Name()});
    if (t == u"C" && (Field_Len() == 0 || Field_Len() == 255))
      throw EStavixError::CreateResFmt(1899, {Field_Name(), int(Field_Len())});
    if (t == u"N" && (Field_Len() == 0 || Field_Len() > 20 || Field_Dec() > 10))
      throw EStavixError::CreateResFmt(1898, {Field_Name(), int(Field_Len()), int(Field_Dec())});
  } catch (const std::exception& e) {
    ReRaiseAddMessage(e, 1900);
  }
}

bool TSClass_FieldDef::CheckBasicPropertiesSilent() const {
  if (Field_Name().empty() || Field_Long().empty()) return false;
  const String t = Field_TypeC();
  if (!(t == u"C" || t == u"N" || t == u"D" || t == u"S" || t == u"B" || t == u"M")) return false;
  if (t == u"C" && (Field_Len() == 0 || Field_Len() == 255)) return false;
  if (t == u"N" && (Field_Len() == 0 || Field_Len() > 20 || Field_Dec() > 10)) return false;
  return true;
}

bool TSClass_FieldDef::IsValidFieldNameText(StringView name) {
  if (name.empty() || name.size() > 10) return false;
  if (!(name[0] >= u'A' && name[0] <= u'Z')) return false;
  for (char16_t c : name.substr(1))
    if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_')) return false;
  return true;
}

bool TSClass_FieldDef::IsValidFieldName() const { return IsValidFieldNameText(Field_Name()); }

bool TSClass_FieldDef::IsValidFieldLen(int aLength, int aDecimal) const {
  switch (FieldTypeType()) {
    case TStavixFieldType::stavft_Small:
      return aDecimal == 0 && aLength >= 1 && aLength <= StavixFieldTypeDef(TStavixFieldType::stavft_Small).MaxLength;
    case TStavixFieldType::stavft_Long:
      return aDecimal == 0 && aLength >= 5 && aLength <= StavixFieldTypeDef(TStavixFieldType::stavft_Long).MaxLength;
    case TStavixFieldType::stavft_Double: {
      const int maxLen = StavixFieldTypeDef(TStavixFieldType::stavft_Double).MaxLength;
      if (aLength > maxLen) return false;
      return aDecimal != 0 ? aDecimal + 1 < aLength : aLength > 10;
    }
    default: return true;
  }
}

void TSClass_FieldDef::SetValidFieldLen(int aLength) {
  if (FieldTypeType() == TStavixFieldType::stavft_Text) SetField_Len(uint8_t(std::clamp(aLength, 0, 254)));
}

bool TSClass_FieldDef::HasReservedName() const { return IsReservedFieldName(Field_Name(), true); }

bool TSClass_FieldDef::CanAssignData(const TSClass_FieldDef& source) const {
  const String t = Field_TypeC();
  if (t != source.Field_TypeC()) return false;
  if (t == u"C" && source.Field_Len() > Field_Len()) return false;
  if (t == u"N") {
    if (Field_Dec() == 0 && source.Field_Dec() != 0) return false;
    if (Field_Len() < 5 && source.Field_Len() > 5) return false;
  }
  return true;
}

bool TSClass_FieldDef::CheckFieldInHeader() const {
  const String n = Field_Name();
  return n == u"INVID" || n == u"SMPID" || n == u"SMPNAME" || n == u"SMPDATE" || n == u"SMPTIME" || n == u"INVTYPE";
}

bool TSClass_FieldDef::MES_DiffSysConfig(const TSClass_FieldDef& sys) const {
  if (Field_TypeC() != sys.Field_TypeC()) return true;
  if (Field_Len_Used() && Field_Len() != sys.Field_Len()) return true;
  const bool isDouble = FieldTypeType() == TStavixFieldType::stavft_Double;
  if (isDouble && (Field_Dec() != sys.Field_Dec() || MesParamNegativeAllowed() != sys.MesParamNegativeAllowed()))
    return true;
  if (Field_Unit_Used()) {
    if (Field_Unit() != sys.Field_Unit()) return true;
    if (Field_TypeC() == u"N" && UnitConversion() != sys.UnitConversion()) return true;
  }
  if (Field_Long() != sys.Field_Long()) return true;
  if (Field_Fmt_Used() && Field_Fmt() != sys.Field_Fmt()) return true;
  if (Field_Def() != sys.Field_Def()) return true;
  if (IsRequired() != sys.IsRequired()) return true;
  if (IsReadOnly() != sys.IsReadOnly()) return true;
  if (isDouble && EditExponent() != sys.EditExponent()) return true;
  if (MesParamLastValueDefault() != sys.MesParamLastValueDefault()) return true;
  if (IsLastFixedCol() != sys.IsLastFixedCol()) return true;
  if (Field_Dic_Used()) {
    if (Field_Dic() != sys.Field_Dic()) return true;
    if (GetDictionaryInputType() != sys.GetDictionaryInputType()) return true;
  }
  if (isDouble && (IsMesParamOffset() != sys.IsMesParamOffset() || MesParamInorganic() != sys.MesParamInorganic()))
    return true;
  if (WithoutChangeProtocol() != sys.WithoutChangeProtocol()) return true;
  if (ModelLaborSolution()) {
    if (Field_Lab() != sys.Field_Lab() || Field_Met() != sys.Field_Met() || Field_Dtl() != sys.Field_Dtl() ||
        Field_Prp() != sys.Field_Prp() || Field_Com() != sys.Field_Com())
      return true;
  }
  return false;
}

bool TSClass_FieldDef::CanEditField() const {
  if (TSClass_TableDescription* d = ParentTableDescription())
    if (!d->AllowEdit()) return false;
  return !IsReadOnly();
}

// ---------------------------------------------------------------- long names

String TSClass_FieldDef::Field_LongDisplay() const {
  String s;
  if (TSClass_LocalizeStrings* l = Field_LongLocalizeStrings()) s = l->GetUIString(UserLanguage());
  if (s.empty()) s = Field_Long();
  if (UnitConversion()) s = TextBeforeBracket(s);
  return s;
}

String TSClass_FieldDef::Field_LocalizedLong() const {
  String s;
  if (TSClass_LocalizeStrings* l = Field_LongLocalizeStrings()) s = l->GetUIString(DataInputLanguage());
  if (UnitConversion() && s.find(u"$%du$") != String::npos) s = TextBeforeBracket(s);
  return s;
}

String TSClass_FieldDef::Field_LocalizedLong(TUnitType unitType) const {
  String s;
  if (TSClass_LocalizeStrings* l = Field_LongLocalizeStrings()) s = l->GetUIString(DataInputLanguage());
  if (UnitConversion() && s.find(u"$%du$") != String::npos) {
    s = TextBeforeBracket(s);
    String sym = Ext_Str::UnitName(GetDynamicUnit(unitType));
    if (!sym.empty()) s += u" [" + sym + u"]";
  }
  return s;
}

void TSClass_FieldDef::PrepareLocalizeStrings(const TSClass_FieldDef* source, TResourceLanguage language) {
  TSClass_LocalizeStrings* l = Field_LongLocalizeStrings();
  if (!l) return;
  if (source && source->Field_LongLocalizeStrings()) l->AssignClass(source->Field_LongLocalizeStrings());
  l->SetString(language, Field_Long());
}

void TSClass_FieldDef::SetupFieldLongFromResource(uint16_t resourceId) {
  SetField_Long(GetMessage(resourceId));
  if (TSClass_LocalizeStrings* l = Field_LongLocalizeStrings()) l->SetupFromResource(resourceId);
}

void TSClass_FieldDef::MES_SMPDateToTimeStamp() {
  SetFieldTypeType(TStavixFieldType::stavft_TimeStamp);
  SetupFieldLongFromResource(5186);
}

// ---------------------------------------------------------------- dictionary

bool TSClass_FieldDef::DICT_GetDictDesc(String& dictionaryDesc) const {
  dictionaryDesc = Field_Dic();
  return !dictionaryDesc.empty();
}

TS_Stavix* TSClass_FieldDef::DICT_GetDictionary() const {
  String d;
  return DICT_GetDictDesc(d) ? ModelGetDictionary(d) : nullptr;
}

bool TSClass_FieldDef::DICT_HasLoadedDictionary(String& dictionaryDesc) const {
  return DICT_GetDictDesc(dictionaryDesc) && ModelGetDictionary(dictionaryDesc) != nullptr;
}

TVAL_InpFldType TSClass_FieldDef::GetDictionaryInputType() const {
  if (Field_Dic().empty()) return TVAL_InpFldType::TV_NoDict;
  const bool b6 = GetOption(6), b7 = GetOption(7), b17 = GetOption(17), b18 = GetOption(18);
  if (!b6) {
    if (!b17) return b7 ? TVAL_InpFldType::TVQC_Single : TVAL_InpFldType::TVQC_Multi;
    if (!b7) return TVAL_InpFldType::TVQK_Multi;
    return b18 ? TVAL_InpFldType::TVQK_SingleNorm : TVAL_InpFldType::TVQK_Single;
  }
  if (b17) return TVAL_InpFldType::TVKK_NoEditC;
  return b7 ? TVAL_InpFldType::TVKK_EditK : TVAL_InpFldType::TVKK_NoEditK;
}

void TSClass_FieldDef::SetDictionaryInputType(TVAL_InpFldType t) {
  if (t == TVAL_InpFldType::TV_NoDict) return;
  SetOption(18, false);
  bool b6 = false, b17 = false, b7 = false;
  switch (t) {
    case TVAL_InpFldType::TVQC_Single: b7 = true; break;
    case TVAL_InpFldType::TVQC_Multi: break;
    case TVAL_InpFldType::TVQK_Single:
    case TVAL_InpFldType::TVQK_SingleNorm: b17 = b7 = true; break;
    case TVAL_InpFldType::TVQK_Multi: b17 = true; break;
    case TVAL_InpFldType::TVKK_NoEditC: b6 = b17 = true; break;
    case TVAL_InpFldType::TVKK_NoEditK: b6 = true; break;
    case TVAL_InpFldType::TVKK_EditK: b6 = b7 = true; break;
    default: break;
  }
  SetOption(6, b6);
  SetOption(17, b17);
  SetOption(7, b7);
  if (t == TVAL_InpFldType::TVQK_SingleNorm) SetOption(18, true);
}

String TSClass_FieldDef::DictionaryInputTypeText(TVAL_InpFldType t) {
  auto join = [](const String& a, uint16_t b) { return a + u", " + GetMessage(b); };
  switch (t) {
    case TVAL_InpFldType::TVQC_Single: return join(GetMessage(5237), 5238);
    case TVAL_InpFldType::TVQC_Multi: return join(GetMessage(5239), 5240);
    case TVAL_InpFldType::TVQK_Single: return join(GetMessage(5237), 5241);
    case TVAL_InpFldType::TVQK_SingleNorm: return join(GetMessage(5237) + u"/" + GetMessage(1833), 5241);
    case TVAL_InpFldType::TVQK_Multi: return join(GetMessage(5239), 5242);
    case TVAL_InpFldType::TVKK_NoEditC: return join(GetMessage(5244), 7837);
    case TVAL_InpFldType::TVKK_NoEditK: return join(GetMessage(5244), 5245);
    case TVAL_InpFldType::TVKK_EditK: return join(GetMessage(5246), 5245);
    default: return u"-";
  }
}

void TSClass_FieldDef::BuildDictionaryInputTypeList(std::vector<String>& list) {
  for (int i = int(TVAL_InpFldType::TVQC_Single); i <= int(TVAL_InpFldType::TVKK_EditK); ++i)
    list.push_back(DictionaryInputTypeText(TVAL_InpFldType(i)));
}

void TSClass_FieldDef::SetDictionaryInputTypeFromDescription(const String& description) {
  for (int i = int(TVAL_InpFldType::TVQC_Single); i <= int(TVAL_InpFldType::TVKK_EditK); ++i)
    if (SameText(DictionaryInputTypeText(TVAL_InpFldType(i)), description)) {
      SetDictionaryInputType(TVAL_InpFldType(i));
      return;
    }
}

// ---------------------------------------------------------------- free properties, laboratory

String TSClass_FieldDef::GetProperty(const String& aProperty) const {
  String name = aProperty;
  if (!name.empty() && name[0] == u'%') name.erase(0, 1);
  Ext_Str::StringList lines;
  Ext_Str::SplitLines(Field_Prp(), &lines);
  return Ext_Str::GetValue(lines, name);
}

void TSClass_FieldDef::GetPropertyNames(std::vector<String>& aPropNames) const {
  Ext_Str::StringList lines;
  Ext_Str::SplitLines(Field_Prp(), &lines);
  for (const String& l : lines) {
    size_t eq = l.find(u'=');
    if (eq == String::npos) continue;
    String n = l.substr(0, eq);
    if (std::find(aPropNames.begin(), aPropNames.end(), n) == aPropNames.end()) aPropNames.push_back(n);
  }
}

bool TSClass_FieldDef::HasLabDefaults() const {
  return !Field_Dtl().empty() || !Field_Met().empty() || !Field_Lab().empty() || !Field_Com().empty();
}

bool TSClass_FieldDef::IsAssigned2Lab(const String& aLab) const {
  const String lab = Field_Lab();
  if (lab.find(u',') != String::npos) {
    Ext_Str::StringList parts;
    Ext_Str::SplitByChar(lab, u',', parts, false, false);
    for (const String& p : parts)
      if (SameText(p, aLab)) return true;
    return false;
  }
  return SameText(lab, aLab);
}

String TSClass_FieldDef::GetParamDesc(const String& aDatTypDesc) const {
  return aDatTypDesc + Ext_Str::IntToStrZeroPad(Param_ID(), 5);
}

// ---------------------------------------------------------------- display and dynamic units

void TSClass_FieldDef::GetDisplayUnits(int& len, int& decimals, int& formatNumberOptions) const {
  len = Field_Len();
  decimals = Field_Dec();
  formatNumberOptions = 0;
  if (Field_TypeC() == u"N" && !Field_Fmt().empty()) {
    double factor;
    Ext_Str::ParseDisplayUnit(Field_Fmt(), len, decimals, factor, formatNumberOptions);
  }
}

void TSClass_FieldDef::GetDisplayUnits(int& len, int& decimals) const {
  int o;
  GetDisplayUnits(len, decimals, o);
}

int TSClass_FieldDef::GetDisplayDecimals() const {
  int l, d;
  GetDisplayUnits(l, d);
  return d;
}

String TSClass_FieldDef::GetRealFormatEString(double value, const Ext_Str::TLocaleSettings& ls) const {
  int l, d;
  GetDisplayUnits(l, d);
  return Ext_Str::FloatToLocalStrFixed(d, value, ls);
}

String TSClass_FieldDef::GetRealFormatIString(double value) const {
  int l, d;
  GetDisplayUnits(l, d);
  return Ext_Str::FloatToDotStrFixed(d, value);
}

void TSClass_FieldDef::SetField_Fmt() {
  if (FieldTypeType() == TStavixFieldType::stavft_Double && Field_Fmt().empty())
    SetField_FmtText(IntToStr(Field_Len()) + u"." + IntToStr(Field_Dec()));
}

int TSClass_FieldDef::GetDynamicUnit(TUnitType unitType, int& metricLen, int& metricDecimals, int& imperialLen,
                                     int& imperialDecimals) const {
  GetDisplayUnits(metricLen, metricDecimals);
  imperialLen = metricLen;
  imperialDecimals = metricDecimals;
  int metric = 0, imperial = 1;
  if (UnitConversion())
    Ext_Str::ParseUnitPair(Field_Unit(), metric, imperial, metricLen, metricDecimals, imperialLen, imperialDecimals);
  return unitType == TUnitType::tuc_metric ? metric : imperial;
}

int TSClass_FieldDef::GetDynamicUnit(TUnitType unitType) const {
  int a, b, c, d;
  return GetDynamicUnit(unitType, a, b, c, d);
}

void TSClass_FieldDef::GetDynamicDisplayUnits(TUnitType unitType, int& maxVor, int& maxNach) const {
  int ml, md, il, id;
  GetDynamicUnit(unitType, ml, md, il, id);
  if (unitType == TUnitType::tuc_metric) {
    maxVor = ml;
    maxNach = md;
  } else {
    maxVor = il;
    maxNach = id;
  }
}

void TSClass_FieldDef::SetDynamicUnitFldFmt(TUnitType unitType) {
  if (!UnitConversion()) return;
  int l, d;
  GetDynamicDisplayUnits(unitType, l, d);
  SetField_FmtText(IntToStr(l) + u"." + IntToStr(d));
}

String TSClass_FieldDef::GetUnitName(TUnitType unitType) const {
  return UnitConversion() ? Ext_Str::UnitName(GetDynamicUnit(unitType)) : Field_Unit();
}

String TSClass_FieldDef::CheckAddFieldUnit(const String& s, TUnitType unitType) const {
  String unit = GetUnitName(unitType);
  if (s.find(u'[') != String::npos || unit.empty()) return s;
  return s + u" [" + unit + u"]";
}

bool TSClass_FieldDef::HasUnit() const {
  return FieldTypeType() == TStavixFieldType::stavft_Double && !Field_Unit().empty();
}

void TSClass_FieldDef::ConvertDynamicUnitToUCSSystem() {
  const String pair = Field_Unit();
  size_t us = pair.find(u'_');
  if (us == String::npos || us + 1 >= pair.size()) return;
  String metric = pair.substr(0, us);
  size_t at = metric.find(u'@');
  if (at != String::npos) {
    SetField_FmtText(metric.substr(at + 1));
    metric.resize(at);
  }
  SetField_Unit(metric);
  SetField_Dec(4);
  SetField_Len(20);
  // Field definitions keep no parameter views: the imperial view of the
  // pair is not recorded.
}

bool TSClass_FieldDef::ConvertDynamicUnitToUCSRecord(const String& aSourceUnit, const TSClass_FieldDef& aSysFieldDef,
                                                     double& aFactor) const {
  if (aSourceUnit == aSysFieldDef.Field_Unit()) return false;
  return ModelUnitConversionFactor(aSourceUnit, aSysFieldDef.Field_Unit(), aFactor);
}

String TSClass_FieldDef::GetDateTimeAsString(double aDateTime) const {
  switch (FieldTypeType()) {
    case TStavixFieldType::stavft_Text:
    case TStavixFieldType::stavft_TimeStamp:
    case TStavixFieldType::stavft_Memo: return Ext_Str::DateTimeToDMYStr(aDateTime);
    case TStavixFieldType::stavft_Date: return Ext_Str::DateToDMYStr(aDateTime);
    default: return String();
  }
}

// ---------------------------------------------------------------- validation

void TSClass_FieldDef::PrepareValidationOptions(TUnitType inputUnitSystem) {
  CurrentInputUnitSystem = inputUnitSystem;
  if (validateOptions_) {
    ValidateOptions()->ResetSettings();
  } else {
    validateOptions_ = TS_Stavix::CreateRuntime(TSClass_FieldValidate::StaticClassInfo(), this);
  }
  TSClass_FieldValidate& v = *ValidateOptions();
  const String t = Field_TypeC();
  const String dic = Field_Dic();
  const String name = Field_Name();
  if (t == u"C") {
    if (dic.empty()) {
      if (SameText(name, u"SMPTIME")) v.SetValidateType(TVAL_VType::VPxTime);
      v.SetValidateMaxLength(Field_Len());
    } else if (dic[0] == u'@') {
      v.SetValidateType(TVAL_VType::VUserBtn);
      v.SetValidateMaxLength(Field_Len());
    } else if (!ModelDictionaryUsable(dic)) {
      v.SetValidateFieldIsReadOnly(true);
      v.SetValidateDictionaryMissing(true);
    } else {
      TVAL_InpFldType it = GetDictionaryInputType();
      if (it < TVAL_InpFldType::TVKK_NoEditC) {
        v.SetValidateType(TVAL_VType::VDictV);
        if (it == TVAL_InpFldType::TVQK_Multi) v.SetValidateFieldIsReadOnly(true);
        if (it == TVAL_InpFldType::TVQC_Single || it == TVAL_InpFldType::TVQC_Multi)
          v.SetValidateMaxLength(Field_Len());
      } else {
        v.SetValidateType(TVAL_VType::VDictComboV);
        if (SameText(name, u"INVID")) v.SetDisableMouseWheel(true);
        if (it == TVAL_InpFldType::TVKK_EditK) {
          v.SetValidateAllowLookupEdit(true);
          v.SetValidateMaxLength(Field_Len());
        }
        v.DictionaryLongItems.Add(String());
        for (const String& s : ModelDictionaryLongTexts(dic)) v.DictionaryLongItems.Add(s);
      }
    }
  } else if (t == u"D") {
    v.SetValidateType(TVAL_VType::VPxDate);
  } else if (t == u"S") {
    v.SetValidateType(TVAL_VType::VPxDateTime);
  } else if (t == u"M") {
    v.SetValidateType(TVAL_VType::VMemoV);
    v.SetValidateMaxLength(Field_Len());
  } else if (t == u"N") {
    if (Field_Dec() != 0) {
      int l, d;
      GetDisplayUnits(l, d);
      v.SetValidateType(TVAL_VType::VRealV);
      v.SetValidateFloatMinPre(0);
      v.SetValidateFloatMaxPre(uint8_t(std::max(0, l - d - 1)));
      v.SetValidateFloatMinDec(0);
      v.SetValidateFloatMaxDec(uint8_t(std::max(0, d)));
      v.SetValidateFloatSigned(true);
      v.SetValidateFloatExponent(EditExponent());
    } else {
      v.SetValidateType(TVAL_VType::VRangeV);
      v.SetValidateRangeMin(0);
      v.SetValidateRangeMax(0);
      v.SetValidateFloatMaxDec(0);
      v.SetValidateMaxLength(Field_Len());
    }
  }
  if (IsReadOnly()) v.SetValidateFieldIsReadOnly(true);
  TSClass_TableStructure* ts = ParentTableStructure();
  if (!ts) return;
  TSClass_TableDescription* d = ts->Description();
  if (!d) return;
  if (!d->AllowEdit()) v.SetValidateFieldIsReadOnly(true);
  const int kind = d->Tab_Type();
  if (kind == 5 && SameText(name, u"VFCODE")) v.SetValidateImmediateChangeEvent(true);
  if ((kind == 6 || kind == 7) && SameText(name, u"ELCODE")) v.SetValidateImmediateChangeEvent(true);
  if ((kind == 12 || kind == 14) && (SameText(name, u"INVIDT") || SameText(name, u"LNKINVIDT"))) {
    SetIsRequired(true);
    v.SetValidateType(TVAL_VType::VLinkV);
    v.SetValidateFieldIsReadOnly(true);
  }
  const String desc = d->Tab_Desc();
  if (Ext_Str::IsDaboObjectType(desc) && (SameText(name, u"HBS1") || SameText(name, u"ABFOLGE")))
    v.SetValidateImmediateChangeEvent(true);
  if (SameText(desc, u"ABDBSEP3") && (SameText(name, u"GEMEINDESL") || SameText(name, u"PROJEKTSL") ||
                                      SameText(name, u"AUFGEBSL") || SameText(name, u"BFIRMASL")))
    v.SetValidateImmediateChangeEvent(true);
  if (SameText(desc, u"G1BORLOG")) {
    const String up = UpperCaseAscii(name);
    if (up == u"WDMETHOD" || up.rfind(u"WLM", 0) == 0 || up.rfind(u"WLR", 0) == 0)
      v.SetValidateImmediateChangeEvent(true);
  }
}

bool TSClass_FieldDef::ValidateFloat(const String& content, TTS_ValidInfo& validInfo,
                                     const Ext_Str::TLocaleSettings& ls) const {
  TSClass_FieldValidate* v = ValidateOptions();
  validInfo.IsValid = true;
  const String text = Ext_Str::DecimalSeparatorToDot(content, ls);
  int minPre = v ? v->ValidateFloatMinPre() : 0, maxPre = v ? v->ValidateFloatMaxPre() : 0;
  int minDec = v ? v->ValidateFloatMinDec() : 0, maxDec = v ? v->ValidateFloatMaxDec() : 0;
  bool valid = Ext_Str::IsNumericText(text);
  if (valid && !(v && v->ValidateFloatExponent())) {
    Ext_Str::TLocaleSettings dot = ls;
    dot.DecimalSeparator = u'.';
    const String plain = Ext_Str::ExpandExponent(Ext_Str::Trim(text), dot);
    int before = 0, after = 0;
    Ext_Str::CountDigits(plain, before, after);
    if (before < minPre || before > maxPre || after < minDec || after > maxDec) valid = false;
  }
  if (!valid) {
    validInfo.IsValid = false;
    if (minPre != 0 || minDec != 0)
      validInfo.ErrorMessage += GetMessageFmt(1640, {minPre, maxPre, minDec, maxDec});
    else
      validInfo.ErrorMessage += GetMessageFmt(8895, {maxPre, maxDec});
  }
  return validInfo.IsValid;
}

bool TSClass_FieldDef::ValidateRange(const String& content, TTS_ValidInfo& validInfo) const {
  int32_t value = 0;
  if (!Ext_Str::TryTextToInt(Ext_Str::Trim(content), value)) {
    validInfo.IsValid = false;
    validInfo.ErrorMessage += GetMessage(8897);
    return validInfo.IsValid;
  }
  TSClass_FieldValidate* v = ValidateOptions();
  const int32_t lo = v ? v->ValidateRangeMin() : 0, hi = v ? v->ValidateRangeMax() : 0;
  if (lo != hi && (value < lo || value > hi)) {
    validInfo.IsValid = false;
    validInfo.ErrorMessage += GetMessageFmt(1639, {lo, hi});
  }
  return validInfo.IsValid;
}

bool TSClass_FieldDef::CheckValue(const String& aValue, String& errText, const Ext_Str::TLocaleSettings& ls) const {
  const String t = Field_TypeC();
  const int len = Field_Len(), dec = Field_Dec();
  if (t == u"C") {
    if (int(aValue.size()) > len) {
      errText = GetMessageFmt(7771, {len});
      return false;
    }
  } else if (t == u"N") {
    if (!Ext_Str::IsFloatText(aValue, ls)) {
      errText = GetMessageFmt(7773, {len, dec});
      return false;
    }
    const size_t sep = aValue.find(ls.DecimalSeparator);
    if (dec == 0) {
      if (sep != String::npos) {
        errText = GetMessage(7774);
        return false;
      }
      if (int(aValue.size()) > len) {
        errText = GetMessageFmt(7772, {len});
        return false;
      }
    } else {
      bool bad = int(aValue.size()) > len;
      if (!bad && sep != String::npos)
        bad = int(sep) > len - dec - 1 || int(aValue.size() - sep - 1) > dec;
      if (bad) {
        errText = GetMessageFmt(7773, {len, dec});
        return false;
      }
    }
  } else if (t == u"D") {
    // Read as the user types it (day and month without leading zeros too);
    // success, not the day number, tells a date: 30.12.1899 is day 0.
    double date = 0;
    if (!Ext_Str::TryStrToDate(Ext_Str::Trim(aValue), date, ls)) {
      errText = GetMessage(6045);
      return false;
    }
  }
  return true;
}

}  // namespace stavix

namespace stavix {

void TSClass_FieldDef::GetDFRecordLocStrs(const String& tableDesc, TSDO_DF_DataRecord& r) const {
  r.Data.clear();
  r.SetStringValue(0, tableDesc);
  r.SetStringValue(1, Field_Name());
  r.SetStringValue(2, Field_Type());
  r.SetStringValue(3, SDO_IntText(Field_Len()));
  r.SetStringValue(4, SDO_IntText(Field_Dec()));
  r.SetStringValue(5, SDO_IntText(Field_Cnt()));
  r.SetStringValue(6, SDO_IntText(Field_Opt()));
  r.SetStringValue(7, Field_Long());
  r.SetStringValue(8, Field_Dic());
  r.SetStringValue(9, Field_Grp());
  r.SetStringValue(10, Field_Unit());
  r.SetStringValue(11, Field_Fmt());
  r.SetStringValue(12, Field_Def());
}

void TSClass_FieldDef::GetDFRecord(const String& dataTypeDesc, TSDO_DF_DataRecord& r) const {
  GetDFRecordLocStrs(GetParamDesc(dataTypeDesc), r);
  r.SetStringValue(13, Field_Dtl());
  r.SetStringValue(14, Field_Met());
  r.SetStringValue(15, Field_Lab());
  r.SetStringValue(16, Field_Com());
  r.SetStringValue(17, Field_Prp());
}

void TSClass_FieldDef::SetFromDFRecord(const TSDO_DF_DataRecord& r) {
  auto text = [&](int i) { return r.GetStringValue(i); };
  auto trimmed = [&](int i) { return Ext_Str::Trim(r.GetStringValue(i)); };
  SetField_Name(text(1).substr(0, 10));
  String letter = text(2);
  SetField_Type(String(1, letter.empty() ? u' ' : letter[0]));
  SetField_Len(uint8_t(r.GetIntValue(3)));
  SetField_Dec(uint8_t(r.GetIntValue(4)));
  SetField_Cnt(uint16_t(r.GetIntValue(5)));
  int64_t opt = 0;
  SDO_TextToInt64(text(6), opt);
  SetField_Opt(uint32_t(opt));
  SetField_Long(text(7));
  SetField_Dic(Ext_Str::Trim(text(8).substr(0, 8)));
  SetField_Grp(Ext_Str::Trim(text(9).substr(0, 3)));
  SetField_Unit(trimmed(10));
  SetField_FmtText(trimmed(11));
  SetField_Def(trimmed(12));
  SetField_Dtl(trimmed(13));
  SetField_Met(trimmed(14));
  SetField_Lab(trimmed(15));
  SetField_Com(trimmed(16));
  SetField_Prp(trimmed(17));
  CheckBasicProperties();
  SetField_Fmt();
}

}  // namespace stavix
