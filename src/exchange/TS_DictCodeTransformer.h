#pragma once
// Dictionary code transformers: stored rule sets mapping the field values of
// one data scheme onto another (per destination field: the source field, its
// code pairs and how the result is written), with the plain dictionary
// entries that share their persistence.
#include <cstdint>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

using Ext_Str::StringList;

// 1 InputCode, 2 OutputCode, 3 AlternativField, 4 UseDescriptionTag.
class TSClass_DictCodeTransformItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformItem, TS_Stavix)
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
  bool UseDescriptionTag() const { return GetPVBoolean(4); }
  void SetUseDescriptionTag(bool v) { SetPVBoolean(4, v); }
};

class TSClass_DictCodeTransformItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }

  TSClass_DictCodeTransformItem* Item(int index) const;
  TSClass_DictCodeTransformItem* AddItem();
  // One item per line: "input;output;alternative field;1 or 0" (the input
  // code trimmed; the tag read only where an alternative field is set).
  void AddFromCsv(const StringList& csvList);
  // Clears the list and writes one line of four fields per item.
  void SetToCsv(StringList& csvList) const;
};

// 1 InputFieldName, 2 OutputFieldName, 3 DictCodeTransformItems,
// 4 InputTableName, 5 NeedDestEmpty, 6 DefaultValue, 7 Remarks,
// 8 AppendContent, 9 LinkedAction.
class TSClass_DictCodeTransformDictionary : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformDictionary, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 64; }

  String InputFieldName() const { return GetPVString(1); }
  void SetInputFieldName(const String& v) { SetPVString(1, v); }
  String OutputFieldName() const { return GetPVString(2); }
  void SetOutputFieldName(const String& v) { SetPVString(2, v); }
  TSClass_DictCodeTransformItems* DictCodeTransformItems() const {
    return GetChild<TSClass_DictCodeTransformItems>(3);
  }
  String InputTableName() const { return GetPVString(4); }
  void SetInputTableName(const String& v) { SetPVString(4, v); }
  bool NeedDestEmpty() const { return GetPVBoolean(5); }
  void SetNeedDestEmpty(bool v) { SetPVBoolean(5, v); }
  String DefaultValue() const { return GetPVString(6); }
  void SetDefaultValue(const String& v) { SetPVString(6, v); }
  String Remarks() const { return GetPVString(7); }
  void SetRemarks(const String& v) { SetPVString(7, v); }
  bool AppendContent() const { return GetPVBoolean(8); }
  void SetAppendContent(bool v) { SetPVBoolean(8, v); }
  String LinkedAction() const { return GetPVString(9); }
  void SetLinkedAction(const String& v) { SetPVString(9, v); }

  // The output of the first item whose input equals the code (case-sensitive); empty when none.
  String ConvertCode(const String& code) const;
  // The text with every occurrence of the first item's input code found in
  // it replaced by its output (case-sensitive); empty when no item's code occurs.
  String ConvertCodeParts(const String& text) const;
  void GetLists(StringList& sourceList, StringList& destList) const;
  TSClass_DictCodeTransformItem* AddSimpleTransformItem(const String& inputCode, const String& outputCode);
};

class TSClass_DictCodeTransformDictionaries : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformDictionaries, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 71; }

  TSClass_DictCodeTransformDictionary* Item(int index) const;
  TSClass_DictCodeTransformDictionary* AddDictionary();
  // Whether some dictionary's input table name is the name (ignoring case).
  bool HasDestination(const String& name) const;
  void DestinationSrcFieldList(const String& name, StringList& list) const;
  // "TABLE|input table name" for every dictionary whose input field is qualified, once each.
  void GetSourceTabList(StringList& list) const;
};

// 1 DictCodeTransformDictionaries, 2 DstTabName, 3 SrcTabName, 4 Name.
class TSClass_DictCodeTransformer : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformer, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 168; }

  TSClass_DictCodeTransformDictionaries* DictCodeTransformDictionaries() const {
    return GetChild<TSClass_DictCodeTransformDictionaries>(1);
  }
  String DstTabName() const { return GetPVString(2); }
  void SetDstTabName(const String& v) { SetPVString(2, v); }
  String SrcTabName() const { return GetPVString(3); }
  void SetSrcTabName(const String& v) { SetPVString(3, v); }
  String Name() const { return GetPVString(4); }
  void SetName(const String& v) { SetPVString(4, v); }

  // The first item of a dictionary whose input field is the name (exact)
  // and whose input code is the code (exact) gives the output; without one
  // the output is the input. An empty code answers at once, leaving the tag
  // flag and the alternative field as they were.
  void TranformCode(const String& dictName, const String& inputCode, bool& useTag, String& alternativField,
                    String& outputCode) const;
  String TranformCode(const String& dictName, const String& inputCode) const;
  // By input table, input field and output field, each ignoring case; none when missing.
  TSClass_DictCodeTransformDictionary* GetDictionary(const String& inputField, const String& outputField,
                                                     const String& tableName) const;
};

class TSClass_DictCodeTransformers : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictCodeTransformers, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 131; }

  TSClass_DictCodeTransformer* Item(int index) const;
  TSClass_DictCodeTransformer* AddTransformer();
  // By destination table ignoring case; none when missing.
  TSClass_DictCodeTransformer* GetDictTransformer(const String& destTable) const;
};

// 1 Code, 2 Long, 3 Recode.
class TSClass_DictSimpleEntry : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictSimpleEntry, TS_Stavix)
 public:
  void InitProperties() override;
  String Code() const { return GetPVString(1); }
  void SetCode(const String& v) { SetPVString(1, v); }
  String Long() const { return GetPVString(2); }
  void SetLong(const String& v) { SetPVString(2, v); }
  String Recode() const { return GetPVString(3); }
  void SetRecode(const String& v) { SetPVString(3, v); }
};

class TSClass_DictSimpleEntrys : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictSimpleEntrys, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return u"Entries"; }
};

// The editing view of a transformer inside a transformer collection; this
// edition shows no user interface, the class answers the frame query.
class TSFrame_DictCodeTransformerTabs {};

void AddDictCodeTransformerClasses();

// The collection options every transformer list shares: all list buttons,
// hint 3256, no minimum count.
void SetTransformCollectionOptions(TCollectionOptions& options, const TS_ClassInfo& itemClass);

}  // namespace stavix
