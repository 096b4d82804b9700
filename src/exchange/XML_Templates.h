#pragma once
// XML export templates: a template is a tree of XML node definitions, each
// with its tag, static text, attributes and child nodes and one transform
// item deciding where its content comes from. The templates of a system are
// kept together in "XMLTemplates.sxk" of the configuration folder. Code
// lists mapping source codes to target codes live inside a template or in a
// separate code-list database.
#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

using Ext_Str::StringList;

class TPJO_Database;
class TSClass_StavixObject;
class TSClass_Record;
class TSClass_Table;
class TLTO_CalculatedLocTypeVars;
class TSClass_XML_Document;
class TSClass_XML_Node;
class TSClass_XML_TransformItem;
class TSClass_XML_KeyListConfig;

// The message ids the templates use.
inline constexpr uint16_t kXMLMsgNoTagName = 5726;
// "The XML template %s uses "%s" as the name of an element or attribute; it is not an XML name."
inline constexpr uint16_t kXMLMsgNotAnXMLName = 61730;
// "The XML node %s holds the character U+%s, which XML 1.0 cannot carry."
inline constexpr uint16_t kXMLMsgCharacterNotInXML = 61731;

// Code lists and documentation files read from outside hold at most this
// many rows and nodes.
inline constexpr size_t kXMLMaxCodeListRows = 1000000;
inline constexpr int kXMLMaxTemplateDepth = 200;
// A run creates at most this many nodes by generating (a template of nested
// generating nodes would otherwise grow with the product of the record counts).
inline constexpr size_t kXMLMaxGeneratedNodes = 50000;

// Whether the text is an XML 1.0 name, usable as the name of an element or
// an attribute (a prefix with its colon is part of a name).
bool IsXMLName(const String& name);

enum class TTransformItemType : uint8_t {
  Transform_Simple = 0,
  Transform_SingleLayerQuery = 1,
  Transform_Nothing = 2,
  Transform_Table = 3,
  Transform_Macro = 4,
  Transform_LithoSEP3 = 5,
  Transform_LayerGenerator = 6,
  Transform_Coord = 7,
  Transform_LithoSachsen = 8,
  Transform_SubLayer = 9,
  Transform_ColorSEP3 = 10,
  Transform_GeneseSEP3 = 11,
  Transform_PiezoGenerator = 12,
  Transform_Piezo = 13,
  Transform_WKTCoords = 14,
  Transform_TreeMatch = 15
};
inline constexpr uint8_t kTransformItemTypeCount = 16;

enum class TItemListType : uint8_t { ilt_Internal = 0, ilt_LinkedDBTable = 1 };
enum class TGeneratorType : uint8_t { gt_multiplyMyself = 0, gt_multiplySubnodes = 1 };
enum class TSourceTableType : uint8_t { stt_StavixTable = 0, stt_ExternalTable = 1 };
enum class TZCOORDOption : uint8_t { zco_Use3D = 0, zco_use2D = 1 };
enum class TSEP3ColorTarget : uint8_t { s3ct_Color = 0, s3ct_Mixture = 1 };
enum class TRelationType : uint8_t { OneToOne, OneToMany };
enum class TExportErrorType : uint8_t {
  eet_unknown,
  eet_Sep3Litho,
  eet_XMLTransform,
  eet_MemoryFail,
  eet_APIError,
  eet_DBObjAlreadyExists,
  eet_Sep3Genese,
  eet_Sep3Farbe
};

// The parameter handed from node to node during a run.
struct TCallParam {
  TSClass_Record* Rec = nullptr;
  TLTO_CalculatedLocTypeVars* CalcVars = nullptr;
  TSClass_Table* MasterTab = nullptr;
};

// ------------------------------------------------------------------ code lists

// 1 SourceKey, 2 DestKey.
class TSClass_XML_TransformNode : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformNode, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  Variant GetSortValue() const override { return Variant::FromString(SourceKey()); }
  String SourceKey() const { return GetPVString(1); }
  void SetSourceKey(const String& v) { SetPVString(1, v); }
  String DestKey() const { return GetPVString(2); }
  void SetDestKey(const String& v) { SetPVString(2, v); }
};

class TSClass_XML_TransformNodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformNodes, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_XML_TransformNode* Item(int index) const;
  TSClass_XML_TransformNode* AddTransformNode(const String& sourceKey, const String& destKey);
  // Only inside a document and while the list is empty: filled from the
  // document's code-list database.
  void InitNodesFromDB(const String& listDescriptor, bool raise);
  // The DestKey of the first pair whose SourceKey is the key (case-sensitive); empty when none.
  String TryTransform(const String& key) const;
  // The same by binary search over pairs ordered by SourceKey.
  String BinaryTransform(const String& key) const;
  void SortBySourceKey();
};

// 1 DBFileName, 2 KeyTableName, 3 Fld_SourceKey, 4 Fld_DestKey, 5 Fld_ListDescriptor.
class TSClass_XML_KeyListConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_KeyListConfig, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  String DBFileName() const { return GetPVPathString(1); }
  void SetDBFileName(const String& v) { SetPVPathString(1, v); }
  String KeyTableName() const { return GetPVString(2); }
  void SetKeyTableName(const String& v) { SetPVString(2, v); }
  String Fld_SourceKey() const { return GetPVString(3); }
  void SetFld_SourceKey(const String& v) { SetPVString(3, v); }
  String Fld_DestKey() const { return GetPVString(4); }
  void SetFld_DestKey(const String& v) { SetPVString(4, v); }
  String Fld_ListDescriptor() const { return GetPVString(5); }
  void SetFld_ListDescriptor(const String& v) { SetPVString(5, v); }

  // With reload: the database's table names are read again (when the file exists).
  void GetTableNames(StringList& list, bool reload);
  // Fills the code list with the pairs of the list descriptor, sorted by
  // source key. The database is a SQLite file opened read-only; the table
  // and field names are used only when the database has them, the
  // descriptor is bound.
  void PrepareRuntimeNodes(TSClass_XML_TransformNodes& list, const String& listDescriptor, bool raise);

 private:
  StringList tableNames_;
};

// ------------------------------------------------------------------ transform settings

// 1 SourceTable, 2 MacroText, 3 InternalTransformNodes, 4 ItemListType, 5 KeyListDescriptor, 6 MacroCondition.
class TSClass_XML_TransformItem_Simple : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_Simple, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String SourceTable() const { return GetPVString(1); }
  void SetSourceTable(const String& v) { SetPVString(1, v); }
  String MacroText() const { return GetPVString(2); }
  void SetMacroText(const String& v) { SetPVString(2, v); }
  TSClass_XML_TransformNodes* InternalTransformNodes() const { return GetChild<TSClass_XML_TransformNodes>(3); }
  TItemListType ItemListType() const { return TItemListType(GetPVByte(4)); }
  void SetItemListType(TItemListType v) { SetPVByte(4, uint8_t(v)); }
  String KeyListDescriptor() const { return GetPVString(5); }
  void SetKeyListDescriptor(const String& v) { SetPVString(5, v); }
  String MacroCondition() const { return GetPVString(6); }
  void SetMacroCondition(const String& v) { SetPVString(6, v); }

  StavixPtr<TSClass_XML_TransformNodes> RuntimeNodes;
  bool UseLinkedDBTable() const { return ItemListType() == TItemListType::ilt_LinkedDBTable; }
  TSClass_XML_TransformNodes* TransformNodesForUse() const;
  bool RuntimeNodesPrepared() const { return RuntimeNodes && RuntimeNodes->Count() > 0; }
  void InitRuntimeTransformNodes(bool raise);
  // The DestKey of the key in the list in use; the list is emptied afterwards.
  String TransformKeys(const String& key);
  void ClearMemory();
};

// 1 SourceTable, 2 GeneratorType, 3 GeneratorCondition, 4 SourceTableType.
class TSClass_XML_TransformItem_Table : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_Table, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String SourceTable() const { return GetPVString(1); }
  void SetSourceTable(const String& v) { SetPVString(1, v); }
  TGeneratorType GeneratorType() const { return TGeneratorType(GetPVByte(2)); }
  void SetGeneratorType(TGeneratorType v) { SetPVByte(2, uint8_t(v)); }
  String GeneratorCondition() const { return GetPVString(3); }
  void SetGeneratorCondition(const String& v) { SetPVString(3, v); }
  TSourceTableType SourceTableType() const { return TSourceTableType(GetPVByte(4)); }
  void SetSourceTableType(TSourceTableType v) { SetPVByte(4, uint8_t(v)); }
};

// 1 SingleCondition, 2 DestKey.
class TSClass_XML_TransformItem_SingleLayerQuery : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_SingleLayerQuery, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  String SingleCondition() const { return GetPVString(1); }
  void SetSingleCondition(const String& v) { SetPVString(1, v); }
  String DestKey() const { return GetPVString(2); }
  void SetDestKey(const String& v) { SetPVString(2, v); }
};

class TSClass_XML_TransformItem_SingleLayerQuerys : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_SingleLayerQuerys, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 260; }
  TSClass_XML_TransformItem_SingleLayerQuery* Item(int index) const;
  TSClass_XML_TransformItem_SingleLayerQuery* AddCondition(const String& condition, const String& destKey);
};

// 1 SourceField, 2 XML_TransformItem_SingleLayerQuerys.
class TSClass_XML_TransformItem_SLQ : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_SLQ, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String SourceField() const { return GetPVString(1); }
  void SetSourceField(const String& v) { SetPVString(1, v); }
  TSClass_XML_TransformItem_SingleLayerQuerys* Conditions() const {
    return GetChild<TSClass_XML_TransformItem_SingleLayerQuerys>(2);
  }
};

// 1 MacroText, 2 MacroCondition.
class TSClass_XML_TransformItem_Macro : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_Macro, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String MacroText() const { return GetPVString(1); }
  void SetMacroText(const String& v) { SetPVString(1, v); }
  String MacroCondition() const { return GetPVString(2); }
  void SetMacroCondition(const String& v) { SetPVString(2, v); }
};

// A settings class with a key-list descriptor and a run-time code list.
class TSClass_XML_TransformItem_KeyListBase : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_KeyListBase, TS_Stavix)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  virtual String KeyListDescriptor() const { return String(); }
  // Fills the run-time list from the code-list database when a descriptor is set.
  void InitRuntimeTransformNodes(bool raise);
  StavixPtr<TSClass_XML_TransformNodes> RuntimeNodes;
};

// 1 Macro_SourceEPSG, 2 Macro_SourceCoordX, 3 Macro_SourceCoordY,
// 4 Macro_SourceCoordZ, 5 Macro_DestEPSG, 6 KeyListDescriptor, 7 ZCoordOption.
class TSClass_XML_TransformItem_Coord : public TSClass_XML_TransformItem_KeyListBase {
  STAVIX_CLASS(TSClass_XML_TransformItem_Coord, TSClass_XML_TransformItem_KeyListBase)
 public:
  void InitProperties() override;
  String Macro_SourceEPSG() const { return GetPVString(1); }
  void SetMacro_SourceEPSG(const String& v) { SetPVString(1, v); }
  String Macro_SourceCoordX() const { return GetPVString(2); }
  void SetMacro_SourceCoordX(const String& v) { SetPVString(2, v); }
  String Macro_SourceCoordY() const { return GetPVString(3); }
  void SetMacro_SourceCoordY(const String& v) { SetPVString(3, v); }
  String Macro_SourceCoordZ() const { return GetPVString(4); }
  void SetMacro_SourceCoordZ(const String& v) { SetPVString(4, v); }
  String Macro_DestEPSG() const { return GetPVString(5); }
  void SetMacro_DestEPSG(const String& v) { SetPVString(5, v); }
  String KeyListDescriptor() const override { return GetPVString(6); }
  void SetKeyListDescriptor(const String& v) { SetPVString(6, v); }
  TZCOORDOption ZCoordOption() const { return TZCOORDOption(GetPVByte(7)); }
  void SetZCoordOption(TZCOORDOption v) { SetPVByte(7, uint8_t(v)); }
  String DoTransform_Coord(const TCallParam& param);
};

// 1 Target, 2 KeyListDescriptor.
class TSClass_XML_TransformItem_ColorSEP3 : public TSClass_XML_TransformItem_KeyListBase {
  STAVIX_CLASS(TSClass_XML_TransformItem_ColorSEP3, TSClass_XML_TransformItem_KeyListBase)
 public:
  void InitProperties() override;
  TSEP3ColorTarget Target() const { return TSEP3ColorTarget(GetPVByte(1)); }
  void SetTarget(TSEP3ColorTarget v) { SetPVByte(1, uint8_t(v)); }
  String KeyListDescriptor() const override { return GetPVString(2); }
  void SetKeyListDescriptor(const String& v) { SetPVString(2, v); }
};

// 1 KeyListDescriptor.
class TSClass_XML_TransformItem_GeneseSEP3 : public TSClass_XML_TransformItem_KeyListBase {
  STAVIX_CLASS(TSClass_XML_TransformItem_GeneseSEP3, TSClass_XML_TransformItem_KeyListBase)
 public:
  void InitProperties() override;
  String KeyListDescriptor() const override { return GetPVString(1); }
  void SetKeyListDescriptor(const String& v) { SetPVString(1, v); }
};

// 1 MacroText.
class TSClass_XML_TransformItem_WKTCoords : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem_WKTCoords, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  String MacroText() const { return GetPVString(1); }
  void SetMacroText(const String& v) { SetPVString(1, v); }
};

// 1 MacroText, 2 Separator, 3 DicDescriptor, 4 KeyListDescriptor.
class TSClass_XML_TransformItem_TreeMatch : public TSClass_XML_TransformItem_KeyListBase {
  STAVIX_CLASS(TSClass_XML_TransformItem_TreeMatch, TSClass_XML_TransformItem_KeyListBase)
 public:
  void InitProperties() override;
  String MacroText() const { return GetPVString(1); }
  void SetMacroText(const String& v) { SetPVString(1, v); }
  String Separator() const { return GetPVString(2); }
  void SetSeparator(const String& v) { SetPVString(2, v); }
  String DicDescriptor() const { return GetPVString(3); }
  void SetDicDescriptor(const String& v) { SetPVString(3, v); }
  String KeyListDescriptor() const override { return GetPVString(4); }
  void SetKeyListDescriptor(const String& v) { SetPVString(4, v); }

  void PrepareTransformItem(bool raise);
  String DoTreeMatch(const TCallParam& param);
  // The nearest common parent of the first two codes in the dictionary's
  // code tree; with fewer than two codes the result is unchanged.
  static void GetSameParent(const TS_Stavix& dictionary, const StringList& codes, String& result);
  static void LoadPossibleDictionaries(StringList& list);

 private:
  // The dictionary named DicDescriptor with its code tree; raises 8506 or 8507.
  TS_Stavix* CheckDictionary();
};

// ------------------------------------------------------------------ transform item

// 1 TransformType, 2 Table, 3 UseForExport, 4 SLQ, 5 Simple, 6 Macro,
// 7 Coord, 8 ColorSEP3, 9 GeneseSEP3, 10 WKTCoords, 11 TreeMatch.
class TSClass_XML_TransformItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TransformItem, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;

  TTransformItemType TransformType() const { return TTransformItemType(GetPVByte(1)); }
  void SetTransformType(TTransformItemType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_XML_TransformItem_Table* Table() const { return GetChild<TSClass_XML_TransformItem_Table>(2); }
  bool UseForExport() const { return GetPVBoolean(3); }
  TSClass_XML_TransformItem_SLQ* SLQ() const { return GetChild<TSClass_XML_TransformItem_SLQ>(4); }
  TSClass_XML_TransformItem_Simple* Simple() const { return GetChild<TSClass_XML_TransformItem_Simple>(5); }
  TSClass_XML_TransformItem_Macro* Macro() const { return GetChild<TSClass_XML_TransformItem_Macro>(6); }
  TSClass_XML_TransformItem_Coord* Coord() const { return GetChild<TSClass_XML_TransformItem_Coord>(7); }
  TSClass_XML_TransformItem_ColorSEP3* ColorSEP3() const { return GetChild<TSClass_XML_TransformItem_ColorSEP3>(8); }
  TSClass_XML_TransformItem_GeneseSEP3* GeneseSEP3() const {
    return GetChild<TSClass_XML_TransformItem_GeneseSEP3>(9);
  }
  TSClass_XML_TransformItem_WKTCoords* WKTCoords() const { return GetChild<TSClass_XML_TransformItem_WKTCoords>(10); }
  TSClass_XML_TransformItem_TreeMatch* TreeMatch() const { return GetChild<TSClass_XML_TransformItem_TreeMatch>(11); }

  // The document the item lies in and its location object (none outside one).
  TSClass_XML_Document* Document() const;
  TSClass_StavixObject* LocObj() const;

  String InternalTransform_Macro(const String& macroText, const String& condition, const TCallParam& param);
  String DoTransform_Simple(const TCallParam& param);
  String DoTransform_Macro(const TCallParam& param);
  String DoTransform_SingleLayerQuery(const TCallParam& param);
  String DoTransform_WKTCoords(const TCallParam& param);
  // The value of the value-producing kinds (simple, layer query, macro,
  // coordinates, WKT, tree match); empty for the others.
  String ValueTransform(const TCallParam& param);
  void GetPossibleFieldNames(StringList& list) const;
  void OptimizeMemory();
  // Preparing a template: code lists filled, needed tables registered.
  void PrepareItem(TSClass_XML_Document& document, bool raise);
};

// ------------------------------------------------------------------ attributes and nodes

// 1 Name, 2 Content, 3 TransformItem.
class TSClass_XML_Attribute : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Attribute, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return Name(); }
  int32_t GetClassImageIndex() const override { return 265; }
  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String Content() const { return GetPVString(2); }
  void SetContent(const String& v) { SetPVString(2, v); }
  TSClass_XML_TransformItem* TransformItem() const { return GetChild<TSClass_XML_TransformItem>(3); }
};

class TSClass_XML_Attributes : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Attributes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 264; }
  TSClass_XML_Attribute* Item(int index) const;
  TSClass_XML_Attribute* AddAttribute(const String& name, const String& content = String());
};

class TSClass_XML_Nodes : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Nodes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  int32_t GetClassImageIndex() const override { return 275; }
  TSClass_XML_Node* Item(int index) const;
  TSClass_XML_Node* AddNode(const String& tagName);
};

// 1 TagName, 2 NodeText, 3 Attributes, 4 XML_Nodes, 5 TransformItem.
class TSClass_XML_Node : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Node, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  String TagName() const { return GetPVString(1); }
  void SetTagName(const String& v) { SetPVString(1, v); }
  String NodeText() const { return GetPVString(2); }
  void SetNodeText(const String& v) { SetPVString(2, v); }
  TSClass_XML_Attributes* Attributes() const { return GetChild<TSClass_XML_Attributes>(3); }
  TSClass_XML_Nodes* XML_Nodes() const { return GetChild<TSClass_XML_Nodes>(4); }
  TSClass_XML_TransformItem* TransformItem() const { return GetChild<TSClass_XML_TransformItem>(5); }
  TTransformItemType TransformType() const { return TransformItem()->TransformType(); }

  TRelationType RelationType() const;
  // The parent node (none for the root) and the document.
  TSClass_XML_Node* ParentNode() const;
  TSClass_XML_Document* Document() const;

  void SetAttributContent(const String& name, const String& content);
  void OptimizeMemory();
  void PrepareTransformItems(TSClass_XML_Document& document, bool raise);

  // --- a run ---
  bool TransformStructure(const TCallParam& param);
  void TransformSubStructures(const TCallParam& param);
  void TransformSelf(const TCallParam& param);
  void TransformSubNodes(const TCallParam& param);
  void TransformAttributes(const TCallParam& param);
  // Takes the node out of its parent's list into the document's list of
  // nodes no longer needed; marks it deleted in every case.
  void RemoveNode();
  // Copies of the node (type none) over the table's records, at the node's place in record order.
  void MultiplyNode(TSClass_Table& table, const TCallParam& param, bool withRemoval);

  bool FAttributesFinished = false;
  bool FWasTransformed = false;
  bool FWasDeleted = false;
  bool Deleted() const { return FWasDeleted; }

 private:
  bool FGenerated = false;
  bool GenerateTable(const TCallParam& param);
  void MultiplySubNodes(TSClass_Table& table, const TCallParam& param);
  // The node routines of the generating kinds.
  void DoNodeRoutine(const TCallParam& param);
  void Gen_Layers(const TCallParam& param);
  void Gen_SubLayers(const TCallParam& param);
  void Gen_Piezometers(const TCallParam& param);
  void Gen_Casing(const TCallParam& param);
  void Gen_LithoSEP3(const TCallParam& param);
  void Gen_LithoSachsen(const TCallParam& param);
  void Gen_ColorSEP3(const TCallParam& param);
  void Gen_GeneseSEP3(const TCallParam& param);
  void GenerateOverLayerTable(TSClass_Table& table, const TCallParam& param);
};

// ------------------------------------------------------------------ errors

// 1 ErrorType, 2 NodeName, 3 Description.
class TSClass_XML_ExportError : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportError, TS_Stavix)
 public:
  void InitProperties() override;
  TExportErrorType ErrorType() const { return TExportErrorType(GetPVByte(1)); }
  void SetErrorType(TExportErrorType v) { SetPVByte(1, uint8_t(v)); }
  String NodeName() const { return GetPVString(2); }
  void SetNodeName(const String& v) { SetPVString(2, v); }
  String Description() const { return GetPVString(3); }
  void SetDescription(const String& v) { SetPVString(3, v); }
};

class TSClass_XML_ExportErrorList : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_ExportErrorList, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_XML_ExportError* Item(int index) const;
};

// ------------------------------------------------------------------ document

// 1 RootNode, 2 DisplayName, 3 OTDescriptor, 4 Description, 5 KeyListConfig, 6 ImportXSLT.
class TSClass_XML_Document : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Document, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  String GetUserClassName() const override { return DisplayName(); }
  int32_t GetClassImageIndex() const override { return 263; }
  Variant GetSortValue() const override { return Variant::FromString(DisplayName()); }

  TSClass_XML_Node* RootNode() const { return GetChild<TSClass_XML_Node>(1); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
  String OTDescriptor() const { return GetPVString(3); }
  void SetOTDescriptor(const String& v) { SetPVString(3, v); }
  String Description() const { return GetPVString(4); }
  void SetDescription(const String& v) { SetPVString(4, v); }
  TSClass_XML_KeyListConfig* KeyListConfig() const { return GetChild<TSClass_XML_KeyListConfig>(5); }
  String ImportXSLT() const { return GetPVPathString(6); }
  void SetImportXSLT(const String& v) { SetPVPathString(6, v); }

  // --- run-time state ---
  StavixPtr<TSClass_StavixObject> LocObj;
  TS_Stavix* QueryResultSource = nullptr;  // not owned
  StavixPtr<TSClass_XML_ExportErrorList> ExportErrorList;
  std::bitset<256> TabsetToLoad;
  std::unique_ptr<TLTO_CalculatedLocTypeVars> CalcVars;
  std::function<void(TSClass_XML_Document&)> OnTransformationFinished;
  String OutFileName;
  int32_t RowNumber = -1;
  std::vector<StavixPtr<TS_Stavix>> NotNeededNodes;
  StringList ExternalTableNames;
  TPJO_Database* Database = nullptr;  // not owned
  size_t GeneratedNodes = 0;

  // Counts the nodes of a copy about to be added; 8436 beyond kXMLMaxGeneratedNodes.
  void ChargeGeneratedNodes(const TSClass_XML_Node& copy);

  bool HasError() const { return ExportErrorList && ExportErrorList->Count() > 0; }
  bool CanUseForDBExport() const;

  // With the raise flag the names are checked first (CheckNames).
  void PrepareDocument(bool raise, TPJO_Database* database);
  // Prepares every transform item of the tree, the table types known by the
  // location object's definitions when no database is set.
  void PrepareWithDefinitions(bool raise);
  // Raises 61730 for the first tag or attribute name of the tree (down to
  // the depth that is written) that is not an XML name: such a template
  // cannot give a well-formed document.
  void CheckNames() const;
  void RunTransformation();
  void AddExportError(TExportErrorType type, const String& nodeName, const String& description);
  StringList CreateSummaryErrorReport() const;
  void RegisterNeededTableType(int tableType);
  void RegisterNeededExternalTable(const String& name);
  void InitCalcVars();
  void FreeCalcVarsAndFireFinishEvent();
  void AddNodeToFreeList(StavixPtr<TS_Stavix> node);
  // The table type of a table the object-type definitions of the prepared
  // database (or of the location object) know, -1 when none does.
  int TableTypeOf(const String& descriptor) const;

  // The produced XML, UTF-8 with its declaration (file and zip targets), or
  // as text without declaration encoding (database target). Always
  // well-formed: a tag or attribute name that is not an XML name raises
  // 61730, a text or attribute value holding a character XML 1.0 cannot
  // carry (a control character other than tab, line feed and carriage
  // return, U+FFFE, U+FFFF) raises 61731. An unpaired surrogate becomes
  // U+FFFD on the way to UTF-8. The root element is written also when it
  // has no content.
  std::string WriteXML() const;
  String WriteXMLText() const;
  // The documentation of the template as an XML file (UTF-8).
  std::string StoreXMLDocumentation() const;
  void SaveXMLDocumentation(const String& fileName) const;

 private:
  void LoadExternalTables();
};

class TSClass_XML_Documents : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_Documents, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 270; }
  TSClass_XML_Document* Item(int index) const;
  TSClass_XML_Document* AddDocument(const String& displayName);
  TSClass_XML_Document* FindByName(const String& displayName) const;
};

// 1 XML_Documents. The content of "XMLTemplates.sxk".
class TSClass_XML_TemplateConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_XML_TemplateConfig, TS_Stavix)
 public:
  void InitProperties() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  TSClass_XML_Documents* XML_Documents() const { return GetChild<TSClass_XML_Documents>(1); }
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);
};

void AddXMLTemplateClasses();

}  // namespace stavix
