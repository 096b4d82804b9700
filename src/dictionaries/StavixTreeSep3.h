// The code tree of a coded layer description (SEP3 and KA soil fields):
// dictionary codes joined by separators, attributes in brackets, transitions
// and enumerations, turned into a tree of named nodes; the information of one
// code node; the checks of a description against the SEP3 and KA rules; and
// its plain-language translation, the separators before its codes, its soil
// proportions and the matching of its codes against search patterns.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_ValidInfo.h"
#include "dictionaries/SignParts.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelServices.h"

namespace stavix {

class TSClass_Dictionary;
class TSClass_DictionaryCode;

// Node names of the tree.
constexpr char16_t kSep3Root = u'\u00A5';            // the whole description
constexpr char16_t kSep3Enumeration = u'\u00B6';     // listed codes (",")
constexpr char16_t kSep3Transition = u'-';           // transition or interval ("-")
constexpr char16_t kSep3Attribute = u'\u009C';       // attribute group (brackets)
constexpr char16_t kSep3Blank = u'\u009F';           // a blank inside a code
constexpr char16_t kSep3AttributeWork = u'\u00C4';   // attribute group while a check works on it
constexpr char16_t kSep3TransitionWork = u'\u00C3';  // transition while the transition check works on it
constexpr char16_t kSep3AttributeMark = u'\u00AE';   // the splitter's attribute operator

// Characters that mark nodes or operators of the tree and their substitutes
// while building: never accepted in a description.
bool IsSep3MarkerCharacter(char16_t c);

// Type ids and type options of the SEP3 dictionaries that the tree relies on.
namespace sep3 {
constexpr uint32_t kTypeAngleAttribute = 24;  // attribute kind after which numbers are angles
constexpr uint32_t kTypeDepthValue = 72;
constexpr uint32_t kTypeLayerType = 86;       // in S3SART
constexpr uint32_t kTypeAttributeOnly = 89;
constexpr uint32_t kOptionMainComponent = 2, kOptionNumber = 4, kOptionPercent = 5, kOptionColour = 6,
                   kOptionLayerType = 7, kOptionNoOwnProportion = 8;
}  // namespace sep3

enum class StavixFormulaType : uint8_t { Empty, SEP3Syntax };
enum class TCurrentNumberUnit : uint8_t { NumberUnitMeter, NumberUnitGrad, NumberUnitEmpty };
enum class TSEP3_CodeType : uint8_t { sct_Unknown, sct_Code, sct_Zahl, sct_GradZahl, sct_ProzentZahl, sct_Munsell };

// Check options (a bit set).
enum TSEP3_CheckOption : uint8_t { cop_NoTrennzeichen = 1 };
using TSEP3_CheckOptions = uint8_t;


// What one code node of the tree is.
class TSEP3_NodeCodeInfo {
 public:
  TSEP3_NodeCodeInfo();
  ~TSEP3_NodeCodeInfo();  // where the code's class is complete
  // Copies the code and notes whether it has code types.
  void SetDictCode(const TSClass_DictionaryCode& code);
  // The code has types and one of them is in the list.
  bool TypeInList(const std::vector<uint32_t>& ids) const;
  // The code has types and one of them is the dictionary's type of that type option.
  bool NormTypeInCodeTypeList(uint32_t typeOption) const;
  // The code's types (none while no code was assigned).
  bool HasType(uint32_t id) const;
  bool AllowsAttribute(uint32_t id) const;
  std::vector<uint32_t> TransitionIDs() const;
  std::vector<uint32_t> AttributeIDs() const;

  String TheCode;
  TSEP3_CodeType TheType = TSEP3_CodeType::sct_Unknown;
  bool HasSZ = false;
  String DicDesc;
  TDictionaryQueryRestriction Restriction;
  int32_t Err = 0;
  char16_t FZ = u' ';
  int32_t Zahl = 0;
  char16_t GGZ = u' ';
  StavixPtr<TSClass_DictionaryCode> DictCode;
  bool CodeFound = false;
  bool TypOK = false;
  TSClass_StavixTreeNode* Node = nullptr;
  String CodeLong;
  String Klar;
  String AlterDict;
  // The dictionary's own code found (translations, signs); not owned.
  const TSClass_DictionaryCode* FoundCode = nullptr;
};
using TSEP3_NodeCodeInfos = std::vector<std::unique_ptr<TSEP3_NodeCodeInfo>>;

class TStavixTreeSEP3 : public TStavix_FormelTree {
  STAVIX_CLASS(TStavixTreeSEP3, TStavix_FormelTree)
 public:
  void InitRuntimeFields() override;
  void SetOpNames() override;

  const String& Dictionary() const { return DefDict; }
  void SetDictionary(const String& v) { DefDict = v; }

  // ---- building
  void CreateTree(const String& dictionaryDesc, bool isKA, const String& text, double top, double bottom,
                  bool isSubLayer, int partIndex);
  void CreateTreeSEP3(const String& dictionaryDesc, const String& text, double top, double bottom, bool isSubLayer);
  void ChangeToSublayer() { IsSubLayer = true; }
  void ChangeInhalt(const String& text) { OriExpression = text; }
  bool IsDepthInLayerBounds(double depth) const { return OK <= depth && depth <= UK; }
  // The root node (kSep3Root); null while no tree was built.
  TSClass_StavixTreeNode* Root() const;
  // Where the description holds a marker character (npos: nowhere); such a
  // description builds only the root.
  size_t RefusedPosition() const { return FRefusedAt; }
  // The description nests deeper than the splitter allows; only the root is built.
  bool TooDeep() const { return FTooDeep; }

  // ---- code information and navigation
  String GetDicDesc(const String& code, bool& hasPrefix) const;
  bool GetNodeCodeInfo(TSClass_StavixTreeNode* node, uint16_t language, TWB_WhatText what,
                       TSEP3_NodeCodeInfo& info);
  bool GetNodeCodeInfo(TSClass_StavixTreeNode* node, TSEP3_NodeCodeInfo& info) {
    return GetNodeCodeInfo(node, 0, TWB_WhatText::Klartext, info);
  }
  // The node is named by the single character.
  static bool NodeNameIs(const TSClass_StavixTreeNode* node, char16_t c);
  static bool IsNumberType(TSEP3_CodeType t) {
    return t == TSEP3_CodeType::sct_Zahl || t == TSEP3_CodeType::sct_GradZahl || t == TSEP3_CodeType::sct_ProzentZahl;
  }
  static bool NodeIsAttributChar(const TSClass_StavixTreeNode* node);
  static bool IsMarkerNode(const TSClass_StavixTreeNode* node);
  static bool IsAttribut(const TSClass_StavixTreeNode* node);
  static int CountParentAtt(const TSClass_StavixTreeNode* node);
  static bool HasDirectAttribut(const TSClass_StavixTreeNode* node, TSClass_StavixTreeNode*& group);
  static bool HasAttribut(const TSClass_StavixTreeNode* node, TSClass_StavixTreeNode*& group);
  static TSClass_StavixTreeNode* DoNextSkipAtt(const TSClass_StavixTreeNode* node);
  void GetSubCodeList(TSClass_StavixTreeNode* parent, const TSClass_StavixTreeNode* excluded,
                      TSEP3_NodeCodeInfos& list);
  bool CheckTyp(TSClass_StavixTreeNode* node, const String& kind);
  bool IsSubLayerNode(TSClass_StavixTreeNode* node);

  // ---- checks (each returns the node at fault, or none)
  TSClass_StavixTreeNode* CheckSyntax(const String& dictionaryDesc, bool isKA, const String& text,
                                      TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckSyntaxSEP3(TTS_ValidInfo& info, TSEP3_CheckOptions options);
  TSClass_StavixTreeNode* CheckSyntaxKA(TTS_ValidInfo& info, int partIndex);
  static String GetErrorMsg(const TTS_ValidInfo& info);
  static String GetErrorMsgKAB(const TTS_ValidInfo& info);
  bool FillErrorShowList(const TTS_ValidInfo& info, std::vector<String>& list);
  TSClass_StavixTreeNode* CheckTrennzeichen(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckKlammer(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckFormalCodes(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckUebergang(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckAttribut(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckAufzahl(TTS_ValidInfo& info);
  TSClass_StavixTreeNode* CheckSARTFld(TTS_ValidInfo& info);

  // ---- translation, separators, proportions, matching
  String Translate(const String& dictionaryDesc, bool isKA, const String& text, uint16_t language, TWB_WhatText what,
                   bool replaceNodeChars, bool appendBlanks);
  void ReplaceNodeChars(bool isKA);
  void GenerateDelimiterInfo();
  void GAnteile(const String& dictionaryDesc, bool isKA, const String& text, uint16_t language,
                TWBO_GAnteile& anteile, TConsistencyRefs& konsistenz);
  static bool CodeMatching(const TSEP3_NodeCodeInfo& info, const TSClass_Dictionary& dictionary,
                           const String& searchText, const std::vector<String>& quantities,
                           const std::vector<String>& marks);
  static bool CodeQuantOK(const TSEP3_NodeCodeInfo& info, const std::vector<String>& quantities);
  static bool CodeFZOK(const TSEP3_NodeCodeInfo& info, const std::vector<String>& marks);
  static bool CodeMatchingInList(const TSEP3_NodeCodeInfos& list, const TSClass_Dictionary& dictionary,
                                 const String& searchText, const std::vector<String>& quantities,
                                 const std::vector<String>& marks);
  static bool NodeCodeMatchingInList(const TSEP3_NodeCodeInfo& info, const TSClass_Dictionary& dictionary,
                                     const std::vector<String>& searchTexts, const std::vector<String>& quantities,
                                     const std::vector<String>& marks);

  StavixFormulaType StavixType = StavixFormulaType::Empty;
  String OriExpression;
  String DefDict;
  double OK = 0;
  double UK = 0;
  bool IsSubLayer = false;
  TCurrentNumberUnit CurrentNumberUnit = TCurrentNumberUnit::NumberUnitMeter;

 private:
  size_t FRefusedAt = String::npos;
  bool FTooDeep = false;
  // Forgets the tree and the description, so a text that builds nothing leaves no earlier tree.
  void ClearTree();
  void BuildFromText(const String& text, const TSClass_Dictionary& dictionary);
  void Restructure(TSClass_StavixTreeNode* root);
  void InvertAttributes();
  TSClass_Dictionary* DictionaryOf(StringView descriptor) const;
  // Checks of the KA soil dictionaries after the common steps.
  TSClass_StavixTreeNode* CheckKARules(TTS_ValidInfo& info, int partIndex);
  // Translation of the separator text between two codes.
  String TranslateSeparators(StringView text, const TSClass_Dictionary* dictionary, uint16_t language,
                             TWB_WhatText what, bool appendBlanks, bool& afterNumber) const;
};

// Translation and proportions of a coded description, each on a tree of its own.
String TranslateCodeText(const String& text, const String& dictionaryDesc, bool isKA, uint16_t language,
                         TWB_WhatText what, bool replaceNodeChars, bool appendBlanks);
void GetCodeTextGAnteile(const String& text, const String& dictionaryDesc, bool isKA, uint16_t language,
                         TWBO_GAnteile& anteile, TConsistencyRefs& konsistenz);

// Registers the code tree's syntax check and translation of layer
// descriptions for the field checks and translations of the dictionaries.
void RegisterDictionaryCodeTreeServices();

}  // namespace stavix
