#pragma once
// The layer-description code transformer: per layer-description field
// (dictionary) and kind, the code translations the conversion of flat SEP
// layer texts into SEP3 code trees applies: code to code with alternatives,
// phrases on whole texts (plain or by regular expression) and the pairs of
// main-rock and secondary-rock codes.
#include <cstdint>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

using Ext_Str::StringList;

// 1 InputCode ("RE:" starts a regular expression), 2 OutputCode ("->"
// deletes a phrase), 3 AlternativField, 4 AlternativTranslation (derived),
// 5 Remarks.
class TSClass_SvzCodeTransformItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_SvzCodeTransformItem, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }

  String InputCode() const { return GetPVString(1); }
  void SetInputCode(const String& v) { SetPVString(1, v); }
  String OutputCode() const { return GetPVString(2); }
  void SetOutputCode(const String& v) { SetPVString(2, v); }
  String AlternativField() const { return GetPVString(3); }
  void SetAlternativField(const String& v) { SetPVString(3, v); }
  String AlternativTranslation() const { return GetPVString(4); }
  void SetAlternativTranslation(const String& v) { SetPVString(4, v); }
  String Remarks() const { return GetPVString(5); }
  void SetRemarks(const String& v) { SetPVString(5, v); }
};

class TSClass_SvzCodeTransformItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_SvzCodeTransformItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }

  TSClass_SvzCodeTransformItem* Item(int index) const;
  TSClass_SvzCodeTransformItem* AddItem(const String& inputCode, const String& outputCode);
  // Lines "input§output§remarks"; lines without "§", without output or
  // mapping a code onto itself are skipped. With firstItemQuota the input is
  // put in apostrophes unless it begins with one.
  void AddFromCsv(const StringList& csvList, bool firstItemQuota);
  void SetToCsv(StringList& csvList) const;
  void GetListForDestinationClass(const String& destClass, StringList& list) const;
  TSClass_SvzCodeTransformItem* FindTransformItem(const String& code) const;
  bool HasTransformation(const String& code) const { return FindTransformItem(code) != nullptr; }
  // The output of the first item whose input is the code (exact), its
  // alternatives in alternative; empty (alternative untouched) when none.
  String ConvertCode(const String& code, String& alternative) const;
};

// 1 InputFieldName (CODE, EXACT, PHRASE, KLAR, UPPER), 2 OutputFieldName
// (CODE, LOWER), 3 SvzCodeTransformItems, 4 DictionaryName, 5 Remarks.
class TSClass_SvzCodeTransformDictionary : public TS_Stavix {
  STAVIX_CLASS(TSClass_SvzCodeTransformDictionary, TS_Stavix)
 public:
  void InitProperties() override;
  // Rebuilds the alternatives of every item.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 64; }

  String InputFieldName() const { return GetPVString(1); }
  void SetInputFieldName(const String& v) { SetPVString(1, v); }
  String OutputFieldName() const { return GetPVString(2); }
  void SetOutputFieldName(const String& v) { SetPVString(2, v); }
  TSClass_SvzCodeTransformItems* SvzCodeTransformItems() const { return GetChild<TSClass_SvzCodeTransformItems>(3); }
  String DictionaryName() const { return GetPVString(4); }
  void SetDictionaryName(const String& v) { SetPVString(4, v); }
  String Remarks() const { return GetPVString(5); }
  void SetRemarks(const String& v) { SetPVString(5, v); }

  String ConvertCode(const String& code, String& alternative) const;
  TSClass_SvzCodeTransformItem* FindTransformItem(const String& code) const;
  void GetListForDestinationClass(const String& destClass, StringList& list) const;
  // The code with every occurrence of the first item's input found in it
  // replaced by its output (case-sensitive); empty when no item's input occurs.
  String ConvertCodeParts(const String& code) const;
  void GetLists(StringList& srcList, StringList& dstList) const;
  // Applies every item in order to the text (regular expressions, plain
  // phrases, then their quoted forms), appending one line per replacement
  // to the action list. An invalid or runaway expression raises
  // ERegularExpressionError naming the item.
  String ReplacePhrase(const String& inpString, StringList& actionList) const;
};

class TSClass_SvzCodeTransformDictionaries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SvzCodeTransformDictionaries, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }

  TSClass_SvzCodeTransformDictionary* Item(int index) const;
  TSClass_SvzCodeTransformDictionary* AddDictionary(const String& dictName, const String& typeIn,
                                                    const String& typeOut);
};

// 1 SvzCodeTransformDictionaries.
class TSClass_SvzCodeTransformer : public TS_Stavix {
  STAVIX_CLASS(TSClass_SvzCodeTransformer, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 168; }

  TSClass_SvzCodeTransformDictionaries* SvzCodeTransformDictionaries() const {
    return GetChild<TSClass_SvzCodeTransformDictionaries>(1);
  }
  // By dictionary name, input kind and output kind, each ignoring case; none when missing.
  TSClass_SvzCodeTransformDictionary* GetDictionary(const String& typeIn, const String& typeOut,
                                                    const String& tabName) const;
  // Appends the dictionaries and items of a stored dictionary code transformer file.
  void ImportDictCodeTransformer(const String& fileName);
};

void AddSvzCodeTransformerClasses();

}  // namespace stavix
