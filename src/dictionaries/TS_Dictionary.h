// One dictionary: its description, its codes with their definitions per
// language (long text, norm text, fill sign, graphic and grammar settings),
// its translation and code-type parameters and its optional code tree; the
// run-time indexes its lookups use, the lookups themselves, the restriction
// of a lookup to a part of the code tree and the lists of an input field.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "model/TS_FieldDef.h"
#include "dictionaries/SignParts.h"
#include "model/ModelServices.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryCode;
class TSClass_StavixTree;
class TSDODatabase;
class TDictionaryParseHelper;

// Whether the stream, from its position, begins with the header of the
// identifier (any old stream class id); the position is kept.
bool StreamHasHeaderOf(TStream& s, const TSTMIdf& idf);
// Files of the older layout have no header: a stream with the class's header
// is read as stored, one without goes to the converter (1633 without one).
void LoadStreamOrConvert(TS_Stavix& object, TStream& s, const std::function<void(TStream&)>& convert);
// The header check of a file, turned off for a file without header when a
// converter will read it.
bool FileHeaderCheckNeeded(const TS_Stavix& object, const std::string& fileName, bool checkHeader, bool haveConverter);

// ---------------------------------------------------------------- description

// Option bits of a dictionary (description and registration item).
enum TDictionaryOptionBit : int {
  dicopt_Type0 = 0,
  dicopt_Type1 = 1,
  dicopt_Type2 = 2,
  dicopt_NoCodeChange = 3,
  dicopt_IsSEP3 = 4,
  dicopt_UseExtIntCodes = 5,
  dicopt_AllowConcatCode = 6,
  dicopt_UseRecode = 7,
  dicopt_MainAndDefDelimiter = 8,
  dicopt_NoKlartext = 9,
  dicopt_IsKA4 = 10
};

class TSClass_DictionaryDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryDescription, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  uint16_t LanguageID() const { return GetPVWord16(4); }
  void SetLanguageID(uint16_t v) { SetPVWord16(4, v); }
  String Delimiters() const { return GetPVString(5); }
  void SetDelimiters(const String& v) { SetPVString(5, v); }

  // Set bit 3 means codes may not be changed; the accessor is its inverse.
  bool AllowCodeChange() const { return !GetItemOption(3, dicopt_NoCodeChange); }
  void SetAllowCodeChange(bool v) { SetItemOption(3, dicopt_NoCodeChange, !v); }
  bool IsSEP3() const { return GetItemOption(3, dicopt_IsSEP3); }
  void SetIsSEP3(bool v) { SetItemOption(3, dicopt_IsSEP3, v); }
  bool UseExtIntCodes() const { return GetItemOption(3, dicopt_UseExtIntCodes); }
  void SetUseExtIntCodes(bool v) { SetItemOption(3, dicopt_UseExtIntCodes, v); }
  bool AllowConcatCode() const { return GetItemOption(3, dicopt_AllowConcatCode); }
  void SetAllowConcatCode(bool v) { SetItemOption(3, dicopt_AllowConcatCode, v); }
  bool UseRecode() const { return GetItemOption(3, dicopt_UseRecode); }
  void SetUseRecode(bool v) { SetItemOption(3, dicopt_UseRecode, v); }
  bool UseMainAndDefDelimiter() const { return GetItemOption(3, dicopt_MainAndDefDelimiter); }
  void SetUseMainAndDefDelimiter(bool v) { SetItemOption(3, dicopt_MainAndDefDelimiter, v); }
  // Set bit 9 means plain texts in apostrophes are not allowed.
  bool AllowKlartext() const { return !GetItemOption(3, dicopt_NoKlartext); }
  void SetAllowKlartext(bool v) { SetItemOption(3, dicopt_NoKlartext, !v); }
  bool IsKA4() const { return GetItemOption(3, dicopt_IsKA4); }
  void SetIsKA4(bool v) { SetItemOption(3, dicopt_IsKA4, v); }

  // Computes the delimiter characters from Delimiters and the option bit 8.
  void PrepareDelimiters();
  std::vector<char16_t> Dic_CutChar;
  char16_t Dic_CutMain = 0;
  char16_t Dic_CutDef = 0;

  bool ZAZI_IsDGK5() const;
  bool IsInMem() const;
  bool CheckSpaces(StringView s) const;
};

// ---------------------------------------------------------------- code parts

class TSClass_DictionaryCodeSign : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeSign, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 30; }
  uint8_t Intensity() const { return GetPVByte(1); }
  uint16_t Sign1() const { return GetPVWord16(2); }
  uint16_t Sign2() const { return GetPVWord16(3); }
  uint32_t SignColor() const { return GetPVWord32(4); }
  uint32_t BackColor() const { return GetPVWord32(5); }
  uint8_t BarWide() const { return GetPVByte(6); }
  String PercentFormula() const { return GetPVString(7); }
  bool Transparent() const { return GetPVBoolean(8); }

  // Fill sign and sign library (code types and signs).
  TDrawSign GetDrawSign() const;
  String SignTableNeeded() const;
};

class TSClass_DictionaryCodeGraphic : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeGraphic, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t GetClassImageIndex() const override { return 30; }
};

enum class TCWB_GrammatikType : uint8_t { gcgrat_unknown, gcgrat_man, gcgrat_frau, gcgrat_es, gcgrat_mehrzahl };

class TSClass_DictionaryCodeGrammar : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeGrammar, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t GetClassImageIndex() const override { return 30; }
  bool UseGrammar() const { return GetPVBoolean(1); }
  TCWB_GrammatikType GrammarType() const { return TCWB_GrammatikType(GetPVByte(2)); }
};

class TSClass_DictionaryCodeTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeTypes, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 190; }
  TSClass_IDList* Types() const { return GetChild<TSClass_IDList>(1); }
  TSClass_IDList* Transitions() const { return GetChild<TSClass_IDList>(2); }
  TSClass_IDList* Attributes() const { return GetChild<TSClass_IDList>(3); }
  bool HasTypeInfo() const;
};

class TSClass_DictionaryCodeDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeDef, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 190; }
  // The sign as tree child, unless inside a dictionary registration list.
  void TreeViewUI_CreateChildNodes() override;
  uint16_t LanguageID() const { return GetPVWord16(1); }
  void SetLanguageID(uint16_t v) { SetPVWord16(1, v); }
  String Long() const { return GetPVString(2); }
  void SetLong(const String& v) { SetPVString(2, v); }
  String Norm() const { return GetPVString(3); }
  void SetNorm(const String& v) { SetPVString(3, v); }
  TSClass_DictionaryCodeSign* Sign() const { return GetChild<TSClass_DictionaryCodeSign>(4); }
  TSClass_DictionaryCodeGraphic* Graphic() const { return GetChild<TSClass_DictionaryCodeGraphic>(5); }
  TSClass_DictionaryCodeGrammar* Grammar() const { return GetChild<TSClass_DictionaryCodeGrammar>(6); }
  // The long text without a trailing " [comment]".
  String LongWithoutComment() const;
};

// The language of the dictionary that contains an object (0 outside one).
uint16_t DictionaryDefaultLanguageOf(const TS_Stavix* object);

class TSClass_DictionaryCodeDefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodeDefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 190; }
  uint16_t DefaultLanguageID() const { return DictionaryDefaultLanguageOf(this); }
  TSClass_DictionaryCodeDef* DefaultCodeDef() const { return FindCodeDef(DefaultLanguageID()); }
  void CheckDefaultItem();
  TSClass_DictionaryCodeDef* FindCodeDef(uint16_t languageId) const;
  TSClass_DictionaryCodeDef* LanguageCodeDefNeeded(uint16_t languageId);
  void RemoveCodeDef(uint16_t languageId);
};

enum class TDictCodeTranslateNumberType : uint8_t {
  dctnu_Empty,
  dctnu_Anteil1,
  dctnu_Anteil2,
  dctnu_Menge1,
  dctnu_Menge2,
  dctnu_Qualitaet,
  dctnu_Menge3
};

class TSClass_DictionaryCode : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCode, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override { return Code(); }
  int32_t GetClassImageIndex() const override { return 110; }
  // Ensures the default definition; its sign is the tree child, unless
  // inside a dictionary registration list.
  void TreeViewUI_CreateChildNodes() override;
  String GetCollectionItemListBoxText() const override { return DefaultLong(); }
  String GetObjectPathCollectionItemIdentifier() const override { return Code(); }
  Variant GetSortValue() const override;

  String Code() const { return GetPVString(1); }
  void SetCode(const String& v) { SetPVString(1, v); }
  String CodeDB() const { return GetPVString(2); }
  void SetCodeDB(const String& v) { SetPVString(2, v); }
  uint32_t CodeBaseOptions() const { return GetPVWord32(3); }
  void SetCodeBaseOptions(uint32_t v) { SetPVWord32(3, v); }
  TSClass_DictionaryCodeDefs* CodeDefs() const { return GetChild<TSClass_DictionaryCodeDefs>(4); }
  TDictCodeTranslateNumberType TranslateNumberType() const { return TDictCodeTranslateNumberType(GetPVByte(5)); }
  void SetTranslateNumberType(TDictCodeTranslateNumberType v) { SetPVByte(5, uint8_t(v)); }
  uint32_t CodeGroupOptions() const { return GetPVWord32(6); }
  void SetCodeGroupOptions(uint32_t v) { SetPVWord32(6, v); }
  uint8_t SymbolLogGroup() const { return GetPVByte(7); }
  void SetSymbolLogGroup(uint8_t v) { SetPVByte(7, v); }
  TSClass_DictionaryCodeTypes* CodeTypes() const { return GetChild<TSClass_DictionaryCodeTypes>(8); }
  String CodeCategories() const { return GetPVString(9); }
  void SetCodeCategories(const String& v) { SetPVString(9, v); }

#define STAVIX_DIC_CODE_OPTION(Name, Bit)                      \
  bool Name() const { return GetItemOption(3, Bit); }          \
  void Set##Name(bool v) { SetItemOption(3, Bit, v); }
  STAVIX_DIC_CODE_OPTION(SyntaxOptionColon, 0)
  STAVIX_DIC_CODE_OPTION(SyntaxOptionParenthesis, 1)
  STAVIX_DIC_CODE_OPTION(TranslateOptionRemoveSeparator, 2)
  STAVIX_DIC_CODE_OPTION(GraphicOptionRemoveSign, 3)
  STAVIX_DIC_CODE_OPTION(SyntaxOptionMeasurementPoint, 4)
  STAVIX_DIC_CODE_OPTION(SyntaxOptionWellDesignPoint, 5)
  STAVIX_DIC_CODE_OPTION(TranslateOptionUseCommaSeparator, 6)
  STAVIX_DIC_CODE_OPTION(TranslateOptionTopDepthOnly, 7)
#undef STAVIX_DIC_CODE_OPTION

  String DefaultLong() const;
  void SetDefaultLong(const String& v);
  String DefaultNormText() const;
  void SetDefaultNormText(const String& v);
  int CodeGroupOptionType() const;
  void SetCodeGroupOptionType(int t);
  bool IsKonsistenz() const { return SymbolLogGroup() == 1 || SymbolLogGroup() == 3; }
  bool HasCodeGroupOption(int bit) const { return bit >= 0 && bit < 32 && (CodeGroupOptions() >> bit) & 1u; }
  bool HasInputCategory(StringView category) const;
  uint32_t GetObjectCodeOpt() const;
  void SetObjectCodeOpt(uint32_t value);

  // Adds the code's long text to an input list: the default long text, or
  // the first translated one in the order of the search languages; a
  // translated text already in the list becomes "text [code]".
  void AddLongToList(bool useDefaultLong, const std::vector<uint16_t>& longSearchIDs,
                     std::vector<std::pair<String, TSClass_DictionaryCode*>>& list) const;

  // Translated texts (code translation). Language 0: the default definition.
  String TranslationLong(uint16_t languageId) const;
  String TranslationLong(uint16_t languageId, bool useInputLanguage) const;
  String FindTranslationLong(const std::vector<uint16_t>& languageIds) const;
  String FindTranslationLongForInputLanguage() const;
  String TranslationInputLong() const;
  String TranslationNorm(uint16_t languageId) const;
};

// Default long text and index of the code that owns it.
struct TDictionaryLongReference {
  String DefaultLong;
  int32_t CodeItemIndex = 0;
};

class TSClass_DictionaryCodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryCodes, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }

  TSClass_DictionaryCode* CodeAt(int index) const;
  TSClass_DictionaryCode* AddCode(const String& code);

  // Sorts the codes by code and rebuilds the long references, the case-folded
  // code index and the language list.
  void PrepareRuntimes();
  void SortCodes();
  void PrepareLongReferences();
  void PrepareExtIntCodes();
  void PrepareLanguageList();
  void PrepareFoldedIndex();
  void CODE_DeleteCode(const String& code);

  // Lookups (codes sorted by PrepareRuntimes).
  TSClass_DictionaryCode* SEARCH_SearchCode(StringView code, bool ignoreCase) const;
  String SEARCH_DefaultLong(StringView code, bool ignoreCase) const;
  int SEARCH_CodeIndexByDefaultLong(StringView defaultLong) const;
  TSClass_DictionaryCode* SEARCH_CodeByDefaultLong(StringView defaultLong) const;
  bool SEARCH_CodeStringByDefaultLong(StringView defaultLong, String& resultCode) const;
  TSClass_DictionaryCode* SEARCH_SearchCodeByDefaultNormText(StringView normText) const;
  int GetNearestIndex(StringView key, bool searchLong) const;

  const std::vector<TDictionaryLongReference>& LongReferences() const { return longReferences_; }
  const std::vector<String>& ExtIntCodes() const { return extIntCodes_; }
  TSClass_IDList* Languages() const { return languages_.get(); }

 private:
  // Position of the code (exact) or its insertion position.
  bool SearchExact(StringView code, int& index) const;
  bool SearchLong(StringView longText, int& index) const;
  std::vector<TDictionaryLongReference> longReferences_;
  std::vector<String> extIntCodes_;
  // Case-folded codes with their indexes, sorted by folded code then index.
  std::vector<std::pair<String, int32_t>> foldedIndex_;
  StavixPtr<TSClass_IDList> languages_;
};

// ---------------------------------------------------------------- parameters

class TSClass_DictionaryParamDef : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryParamDef, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 190; }
  uint16_t LanguageID() const { return GetPVWord16(1); }
  void SetLanguageID(uint16_t v) { SetPVWord16(1, v); }
  String Content() const { return GetPVString(2); }
  void SetContent(const String& v) { SetPVString(2, v); }
  String Norm() const { return GetPVString(3); }
  void SetNorm(const String& v) { SetPVString(3, v); }
};

class TSClass_DictionaryParamDefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryParamDefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 190; }
  uint16_t DefaultLanguageID() const { return DictionaryDefaultLanguageOf(this); }
  TSClass_DictionaryParamDef* DefaultParamDef() const { return FindParamDef(DefaultLanguageID()); }
  void CheckDefaultItem();
  TSClass_DictionaryParamDef* FindParamDef(uint16_t languageId) const;
  TSClass_DictionaryParamDef* LanguageParamDefNeeded(uint16_t languageId);
  void RemoveParamDef(uint16_t languageId);
  // Content or norm of the language's definition (0: the default one).
  String ParamContent(uint16_t languageId) const;
  String ParamNorm(uint16_t languageId) const;
};

class TSClass_DictionaryParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryParam, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override { return ParamName(); }
  int32_t GetClassImageIndex() const override { return 110; }
  String ParamName() const { return GetPVString(1); }
  void SetParamName(const String& v) { SetPVString(1, v); }
  TSClass_DictionaryParamDefs* ParamDefs() const { return GetChild<TSClass_DictionaryParamDefs>(2); }
  String DefaultContent() const;
  void SetDefaultContent(const String& v);
  bool IsTRNUMBVar() const;
};

class TSClass_DictionaryParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_DictionaryParam* ParamAt(int index) const;
  TSClass_DictionaryParam* FindParam(StringView paramName) const;
  String GetParamContent(StringView paramName, uint16_t languageId) const;
  String GetParamNorm(StringView paramName, uint16_t languageId) const;
};

class TSClass_DictionaryTypeParam : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryTypeParam, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint32_t TypeID() const { return GetPVWord32(1); }
  String TypeName() const { return GetPVString(2); }
  uint32_t TypeOption() const { return GetPVWord32(3); }
  TSClass_DictionaryCodeTypes* TypeTypes() const { return GetChild<TSClass_DictionaryCodeTypes>(4); }
};

class TSClass_DictionaryTypeParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryTypeParams, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_DictionaryTypeParam* FindParamByTypeOption(uint32_t option) const;
};

// ---------------------------------------------------------------- code tree

enum class TDictTreeNodeType : uint8_t { dicttn_class, dicttn_code };

class TSClass_DictionaryTreeNode;

class TSClass_DictionaryTreeNodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryTreeNodes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_DictionaryTreeNode* NodeAt(int index) const;
};

class TSClass_DictionaryTreeNode : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryTreeNode, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  // The child nodes are the tree children.
  void TreeViewUI_CreateChildNodes() override;
  TDictTreeNodeType NodeType() const { return TDictTreeNodeType(GetPVByte(1)); }
  void SetNodeType(TDictTreeNodeType v) { SetPVByte(1, uint8_t(v)); }
  String NodeName() const { return GetPVString(2); }
  void SetNodeName(const String& v) { SetPVString(2, v); }
  String NodeData() const { return GetPVString(3); }
  void SetNodeData(const String& v) { SetPVString(3, v); }
  TSClass_DictionaryTreeNodes* ChildNodes() const { return GetChild<TSClass_DictionaryTreeNodes>(4); }
  TSClass_DictionaryTreeNode* AddChildNode(TDictTreeNodeType type, const String& name, const String& data = String());
  // A code node naming a code must name one of its dictionary (1857 otherwise).
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  void GetParentNodeNameList(std::vector<String>& list) const;
};

class TSClass_DictionaryTree : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryTree, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_DictionaryTreeNode* RootNode() const { return GetChild<TSClass_DictionaryTreeNode>(1); }
  // ---- code tree lookups (TS_DictionaryTree.cpp)
  TSClass_DictionaryTreeNode* GetRootNode() const { return RootNode(); }
  // The class node with that node data; the last one in depth-first pre-order.
  TSClass_DictionaryTreeNode* GetTreeClassEntryByClassData(StringView classData) const;
  // The first node in depth-first pre-order with that node name (exact).
  TSClass_DictionaryTreeNode* FindNodeByName(StringView nodeName) const;
};

// ---------------------------------------------------------------- lookups

// Options of the long-text lists.
enum TDictionaryBuildListOption : uint8_t {
  dicblo_AddEmptyEntry = 1,
  dicblo_OrderByTreeStructure = 2,
  dicblo_DefineListLanguage = 4
};
using TDictionaryBuildListOptions = uint8_t;

using TDictionaryLongList = std::vector<std::pair<String, TSClass_DictionaryCode*>>;

enum TSIDOption : uint8_t { sido_GetLong = 1, sido_EditMultiLong = 2, sido_DisableTreeSearch = 4 };

// The three lists of an input field being edited.
class TDictionaryQueryHelper {
 public:
  TDictionaryQueryHelper();
  void Clear();
  void GetVisibleList(StringView searchText, TDictionaryLongList& destList) const;

  String FieldData;
  String EditText;
  int32_t EditSelStart = 0, EditSelLength = 0;
  TVAL_InpFldType InpFldType = TVAL_InpFldType::TVQC_Multi;
  bool IsSEPCompatible = false;
  int32_t SEPDefWB = 0;
  uint8_t SIDOptions = 0;
  TDictionaryQueryRestriction Restriction;
  TDictionaryLongList LongCodes, ShortCodes, DINCodes;
  bool DuplDinCodes = false;
  TResourceLanguage ListLanguage;
  bool DefineListLanguage = true;
  String SingleResult;
  bool QK_MultiChanged = false;
};

// ---------------------------------------------------------------- dictionary

class TSClass_Dictionary : public TS_Stavix {
  STAVIX_CLASS(TSClass_Dictionary, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 169; }
  // The codes and the code tree's root node are the tree children.
  void TreeViewUI_CreateChildNodes() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true) override;

  TSClass_DictionaryDescription* GetDescription() const { return GetChild<TSClass_DictionaryDescription>(1); }
  TSClass_DictionaryCodes* GetCodes() const { return GetChild<TSClass_DictionaryCodes>(2); }
  TSClass_DictionaryParams* GetParams() const { return GetChild<TSClass_DictionaryParams>(3); }
  TSClass_DictionaryTypeParams* GetTypeParams() const { return GetChild<TSClass_DictionaryTypeParams>(4); }
  TSClass_DictionaryTree* GetDictionaryTree() const { return GetChild<TSClass_DictionaryTree>(5); }

  int32_t FMaxCodeLen = 0;
  int32_t FDic_MinZahl = 0, FDic_MaxZahl = 0;
  int32_t MaxLongLen = 0;

  void PrepareEmptyDictionary(const String& descriptor, const String& displayName, const String& delimiters,
                              uint32_t options, uint16_t languageId);
  void RemoveLanguage(uint16_t languageId);
  void REFRESH_CodesRuntimes();
  void PrepareZahlRange();

  // Lookups.
  bool SEARCH_CODEExists(StringView code) const;
  TSClass_DictionaryCode* SEARCH_CODEExt(StringView code, String& fz, TDictionaryQueryRestriction* restriction) const;
  bool SEARCH_CODEExistExt(StringView code, String& fz, TDictionaryQueryRestriction* restriction) const;
  TSClass_DictionaryCodeDef* SEARCH_CodeDef(StringView code, uint16_t languageId, String& fz) const;
  TSClass_DictionaryCodeDef* SEARCH_CodeDef(StringView code, uint16_t languageId) const;
  bool SEARCH_CodeStringByDefaultLong(StringView defaultLong, StringView classData, String& resultCode,
                                      bool& emptyClass) const;
  String SEARCH_CodeStringByDefaultLong(StringView defaultLong, bool ignoreCase) const;
  bool SEARCH_CodeStringByDefaultLong(StringView defaultLong, String& resultCode) const;
  String SEARCH_DefaultLong(StringView code, bool ignoreCase) const;
  bool SEARCH_DefaultLong(StringView code, String& resultLong, bool ignoreCase) const;
  bool SEARCH_CodeInExtIntCodes(StringView code) const;
  String SEARCH_GetRecodeDB(StringView code, StringView fz) const;
  bool SEARCH_CODEIsMeasurementPointCode(StringView code) const;
  bool SEARCH_CODEIsWellDesignPoint(StringView code) const;
  String SEARCH_CODEGetDefaultNormText(StringView code) const;
  bool SEARCH_UniqueDinCodes(bool& dinCodesEmpty) const;
  void TREE_GetTreeNodeCodes(const TSClass_DictionaryTreeNode* startNode,
                             std::vector<TSClass_DictionaryCode*>& nodeCodes) const;
  void TREE_GetCodesForClassData(StringView classData, std::vector<TSClass_DictionaryCode*>& codes) const;
  void GetDefaultLongs(TDictionaryLongList& list, TDictionaryBuildListOptions buildOptions,
                       const TDictionaryQueryRestriction* restriction, TResourceLanguage listLanguage) const;
  void SEARCH_FillQueryHelper(TDictionaryQueryHelper& helper) const;

  // ---- code tree (TS_DictionaryTree.cpp)
  bool TREE_HasTree() const;
  // Display text of a node; anCode is the code of a code node, none otherwise.
  String TREE_GetTreeNodeName(const TSClass_DictionaryTreeNode* treeNode, TSClass_DictionaryCode*& anCode);
  // Fills a generic tree with the code tree; each node's Data is the dictionary node it shows.
  void TREE_GenTree(TSClass_StavixTree& tree, const TDictionaryQueryRestriction& restriction);
  void TREE_RemoveEmptyClassNodes(TSClass_StavixTree& tree) const;
  TSClass_DictionaryCode* TREE_GetTreeNodeCode(const TSClass_DictionaryTreeNode* node) const;
  TSClass_DictionaryTreeNode* TREE_GetTreeNodeByCode(StringView code) const;
  TSClass_DictionaryTreeNode* TREE_GetTreeNodeByNodeData(StringView nodeData) const;
  void TREE_ClearNodeData();
  void TREE_Reset();
  // A flat tree of the valid keys; the message for the last key that is no code.
  String TREE_BuildValidKeysTree(const std::vector<String>& list);
  // Database-bound dictionaries and the map-sheet dictionary
  // (TS_DictionaryDatabase.cpp).
  // Reads the codes from the table's code, long-text and (optional) norm
  // columns; false with the load error text when the read fails.
  bool LoadFromDataBase(TSDODatabase* database, const String& tabName, const String& fldCode, const String& fldLong,
                        const String& fldNorm, String& databaseLoadError);
  // The code of the map sheet that contains the point, empty when none.
  String ZAZI_GetDGK5(double rw, double hw) const;
  // Refills the codes from the codes of the source whose database form is the code.
  void ZAZI_ReplaceDGK5R(const TSClass_Dictionary& sourceDictionary);
  // ---- code cutting, types, translation and syntax checks
  // Translation and recoding raise error 8894 for a content longer than
  // kMaxCodedContentLength.
  String EDIT_RecodeCodes(StringView fieldData, bool useTheSEP, int32_t sepDefWB) const;
  uint32_t TYPES_GetTypeIDByTypeOption(uint32_t typeOption) const;
  uint32_t TYPES_GetTypeOptionOfType(uint32_t typeId) const;
  String TYPES_GetCodeTypeName(uint32_t typeId) const;
  String TYPES_GetTypeNames(const TSClass_IDList* types) const;
  uint32_t TYPES_GetTypeID(StringView typeName) const;
  TSClass_IDList* TYPES_GetCodeTypes(StringView code) const;
  bool TYPES_CodeHasTypeNameInList(StringView code, StringView typeName, int typeListNr) const;
  int32_t TYPES_GetSampleTypeNumber(StringView testType) const;
  bool TYPES_HasTypeWithTypeOption(const TSClass_IDList* typeList, uint32_t typeOption) const;
  void TYPES_GetCodesByTypeList(int compareList, const std::vector<String>& types, std::vector<String>& list,
                                bool onlyCodes) const;
  void TYPES_GetTypeList(const TSClass_IDList* types, std::vector<String>& list, bool withDescNumb) const;
  void TYPES_DefineNumberType(TSClass_DictionaryCodeTypes& types) const;
  String PARAMS_GetNumberTranslation(int32_t number, uint16_t languageId, TDictCodeTranslateNumberType numberType) const;
  String PARAMS_GetNormExtension(int32_t number, uint16_t languageId) const;
  int32_t PARAMS_GetProzent(int32_t number) const;
  int32_t PARAMS_GetBreakProzent() const;
  String PARAMS_GetPlusTranslation(uint16_t languageId, TWB_WhatText what) const;
  String PARAMS_GetMinusTranslation(uint16_t languageId, TWB_WhatText what) const;
  void PARAMS_PrepareAllowedNumbers() { PrepareZahlRange(); }
  String TRANSLATE_Content(StringView content, uint16_t languageId, TWB_WhatText what, TSVO_TransOpts options,
                           bool useTheSEP, int32_t sepDefWB) const;
  String TRANSLATE_Content(StringView content, TWB_WhatText what, TSVO_TransOpts options) const;
  bool TRANSLATE_GroundWater(uint16_t trcDrv, TDictionaryParseHelper& cutter, double& alg, int32_t& drawType,
                             int32_t& drawColor, String& klarText, String& zusText, String& gesamtangabe) const;
  bool SYNTAX_CheckField(StringView fieldContent, TTS_ValidInfo& info) const;
  bool SYNTAX_CheckCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const;
  bool SYNTAX_CheckSingleCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const;
  bool SYNTAX_CheckConcatCode(TDictionaryParseHelper& cutter, TTS_ValidInfo& info) const;
  bool SYNTAX_CheckSimpleNumber(StringView s) const;
  bool SYNTAX_CheckLong(StringView longText, bool longEdit, TTS_ValidInfo& info) const;
  void SYNTAX_CodeSpell(TStavixEditSpellChecker& spell, TTS_ValidInfo& info) const;
  bool SYNTAX_CheckSEP3KA4(StringView inp, TTS_ValidInfo& info) const;
  bool VALID_IsValidCode(const TSClass_DictionaryCode& code, TTS_ValidInfo& info) const;
  bool VALID_IsValidDefaultLong(const TSClass_DictionaryCode& code, TTS_ValidInfo& info) const;
  bool VALID_IsValidTypeParam(const TSClass_DictionaryTypeParam& param, TTS_ValidInfo& info) const;
  bool VALID_IsValidParam(const TSClass_DictionaryParam& param, TTS_ValidInfo& info) const;

 private:
  // Whether default long texts serve for the list language, else the search ids.
  bool UseDefaultLongs(bool defineListLanguage, TResourceLanguage listLanguage, std::vector<uint16_t>& ids) const;
  TSClass_DictionaryTreeNode* FindClassNode(StringView nodeData) const;
};

}  // namespace stavix
