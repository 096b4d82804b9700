// Ground-description configurations: how the layers of a ground-description
// layer table are described. One configuration per table (a ".UGL" file of
// the system library) holds coding standards; a standard holds properties,
// ground types with their property links and mask headers, the translation
// style sheets (XSLT) that turn a described layer into text, the sample
// settings and the description types. All configurations live in one
// registry, filled at start-up and only read afterwards.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_DictionaryRegistration;
class TSClass_FieldDefs;
class TSClass_LocalizeStrings;
class TSClass_TableStructure;
class TTS_ValidInfo;
class TSClass_UGL_Conf;
class TSClass_UGL_Conf_Standard;
class TSClass_UGL_Conf_Property;

// Registers the configuration classes (one call; idempotent).
void AddUGLConfigClasses();

// --------------------------------------------------------------------- properties

class TSClass_UGL_Conf_Property : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_Property, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  int32_t GetHiddenResourceLanguage() const override;
  uint16_t GUID() const { return GetPVWord16(1); }
  void SetGUID(uint16_t v) { SetPVWord16(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String Dictionary() const { return GetPVString(3); }
  void SetDictionary(const String& v) { SetPVString(3, v); }
  String Delimiters() const { return GetPVString(4); }
  void SetDelimiters(const String& v) { SetPVString(4, v); }
  TSClass_LocalizeStrings* Name_LocalizeStrings() const;
};

class TSClass_UGL_Conf_Properties : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_Properties, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_UGL_Conf_Property* Item(int index) const;
  TSClass_UGL_Conf_Property* FindProperty(uint16_t guid) const;
  TSClass_UGL_Conf_Property* AddProperty(uint16_t guid, const String& name, const String& dictionary = String());
  void GetGUIDList(std::vector<String>& list) const;
};

class TSClass_UGL_Conf_PropertyLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_PropertyLink, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  uint16_t GUID() const { return GetPVWord16(1); }
  void SetGUID(uint16_t v) { SetPVWord16(1, v); }
  bool MainRequired() const { return GetPVByte(2) != 0; }
  void SetMainRequired(bool v) { SetPVByte(2, v ? 1 : 0); }
  bool SubRequired() const { return GetPVByte(3) != 0; }
  void SetSubRequired(bool v) { SetPVByte(3, v ? 1 : 0); }
  bool MainVisible() const { return GetPVByte(4) != 0; }
  void SetMainVisible(bool v) { SetPVByte(4, v ? 1 : 0); }
  bool SubVisible() const { return GetPVByte(5) != 0; }
  void SetSubVisible(bool v) { SetPVByte(5, v ? 1 : 0); }
  // The property of the enclosing standard with the link's GUID; nullptr when none.
  TSClass_UGL_Conf_Property* UGL_Conf_Property() const;
  // The GUID in decimal: the field name of the property in a ground type's structure.
  String StructureFieldName() const;
};

class TSClass_UGL_Conf_PropertyLinks : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_PropertyLinks, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  TSClass_UGL_Conf_PropertyLink* Item(int index) const;
  TSClass_UGL_Conf_PropertyLink* AddLink(uint16_t guid);
  void GetGUIDList(std::vector<String>& list) const;
};

// --------------------------------------------------------------------- style sheets

// A compiled style sheet; shared read-only by every transformation.
class TUGLCompiledStyleSheet;

class TSClass_UGL_Conf_TransStyleSheet : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_TransStyleSheet, TS_Stavix)
 public:
  void InitProperties() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  String Content() const { return GetPVString(1); }
  // Replaces the text; the compiled form is built again on the next use.
  void SetContent(const String& v);
  bool IsMainLayerXSL() const { return FIdent == 1; }
  // The context text put in front of a transformation error.
  String GetErrorDescription() const;
  // Applies the style sheet to an XML document (UTF-8) and returns the
  // output text. File writes, directory creation and network access are
  // forbidden to the style sheet; entities of the document are not
  // expanded. A sheet or document that cannot be parsed, or a failed
  // transformation, raises with the parser's or processor's report as its
  // text (callers add the context of GetErrorDescription).
  String Transform(const std::string& xmlUtf8) const;

 private:
  std::shared_ptr<const TUGLCompiledStyleSheet> Compiled() const;
  mutable std::mutex compileMutex_;
  mutable std::shared_ptr<const TUGLCompiledStyleSheet> compiled_;
};

class TSClass_UGL_Conf_TransStyleSheets : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_TransStyleSheets, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 50; }
  TSClass_UGL_Conf_TransStyleSheet* MainLayerXSL() const { return GetChild<TSClass_UGL_Conf_TransStyleSheet>(1); }
  TSClass_UGL_Conf_TransStyleSheet* SubLayerXSL() const { return GetChild<TSClass_UGL_Conf_TransStyleSheet>(2); }
  String Name() const { return GetPVString(3); }
  void SetName(const String& v) { SetPVString(3, v); }
  String MacroName() const { return GetPVString(4); }
  void SetMacroName(const String& v) { SetPVString(4, v); }
  uint8_t TranslateTRC() const { return GetPVByte(5); }
  void SetTranslateTRC(uint8_t v) { SetPVByte(5, v); }
};

class TSClass_UGL_Conf_ExtendedTransStyleSheets : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_ExtendedTransStyleSheets, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 88; }
  TSClass_UGL_Conf_TransStyleSheets* Item(int index) const;
  TSClass_UGL_Conf_TransStyleSheets* AddStyle(const String& name, const String& macroName);
  // The style whose macro equals the upper-cased name (the macro itself is
  // compared as stored); nullptr when none.
  TSClass_UGL_Conf_TransStyleSheets* FindStyleByName(StringView name) const;
};

// --------------------------------------------------------------------- mask headers

class TSClass_UGL_Conf_MaskHeader : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_MaskHeader, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GUID() const { return GetPVWord16(1); }
  void SetGUID(uint16_t v) { SetPVWord16(1, v); }
  // The heading label (an input-mask label item).
  TS_Stavix* MaskItem_Label() const { return GetChild(2); }
};

class TSClass_UGL_Conf_MaskHeaders : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_MaskHeaders, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  TSClass_UGL_Conf_MaskHeader* Item(int index) const;
  TSClass_UGL_Conf_MaskHeader* FindHeader(uint16_t guid) const;
  TSClass_UGL_Conf_MaskHeader* AddHeader(uint16_t guid);
};

// --------------------------------------------------------------------- ground types, samples, description types

// The input mask of a ground type's properties as laid out here; the input
// masks (a higher area) turn it into a mask object.
struct TUGLMaskItem {
  enum class TKind : uint8_t { Header, Label, Edit };
  TKind Kind = TKind::Label;
  int Left = 0, Top = 0, Width = 0, Height = 0;
  const TS_Stavix* HeaderLabel = nullptr;         // Header: the label to copy
  const TSClass_LocalizeStrings* Names = nullptr;  // Label: the property's names in other languages
  String EnglishName;                              // Label: the property's name (English text)
  String FieldName;                                // Edit: the bound field (the property GUID in decimal)
  String Dictionary;                               // Edit: empty = no validation
};

struct TUGLMaskLayout {
  String Descriptor = u"$_UGLRT";
  String Name;         // the ground type's name, also the English caption
  String PageCaption;  // English caption of the one page ("Properties")
  std::vector<TUGLMaskItem> Items;
  int Width = 0, Height = 0;
};

struct TUGLConfigHooks {
  // Builds the mask object of a layout; set by the input masks at start-up.
  std::function<StavixPtr<TS_Stavix>(const TUGLMaskLayout& layout)> BuildInputMask;
};
TUGLConfigHooks& UGLConfigHooks();

class TSClass_UGL_Conf_GroundType : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_GroundType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 63; }
  int32_t GetHiddenResourceLanguage() const override;
  uint16_t GUID() const { return GetPVWord16(1); }
  void SetGUID(uint16_t v) { SetPVWord16(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String Code() const { return GetPVString(3); }
  void SetCode(const String& v) { SetPVString(3, v); }
  TSClass_UGL_Conf_PropertyLinks* UGL_Conf_PropertyLinks() const {
    return GetChild<TSClass_UGL_Conf_PropertyLinks>(4);
  }
  String ClassNameDescriptionMacro() const { return GetPVString(5); }
  void SetClassNameDescriptionMacro(const String& v) { SetPVString(5, v); }
  TSClass_LocalizeStrings* Name_LocalizeStrings() const;
  TSClass_UGL_Conf_MaskHeaders* MaskHeaders() const { return GetChild<TSClass_UGL_Conf_MaskHeaders>(7); }
  TSClass_UGL_Conf_Standard* ParentStandard() const;
  // The layout of the input mask for the ground type's properties offered in
  // main layers or in sub-layers, labels `labelWidth` wide.
  TUGLMaskLayout MaskLayout(bool forSubLayer, int labelWidth) const;
  // The input mask ("$_UGLRT") of that layout; the caller owns it. nullptr
  // while no input-mask builder is registered.
  StavixPtr<TS_Stavix> MaskNeeded(bool forSubLayer, int labelWidth) const;
  // The run-time table structure of the ground type's properties, nullptr
  // without a parent configuration or the system structure "LOCDEPTN".
  StavixPtr<TSClass_TableStructure> GroundTypeTableStructureNeeded() const;
};

class TSClass_UGL_Conf_GroundTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_GroundTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 211; }
  TSClass_UGL_Conf_GroundType* Item(int index) const;
  TSClass_UGL_Conf_GroundType* FindGroundType(uint16_t guid) const;
  TSClass_UGL_Conf_GroundType* AddGroundType(uint16_t guid, const String& name, const String& code = String());
  // Clears the list; the localized names in the user's language with the ground types.
  void AddIPItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
};

class TSClass_UGL_Conf_Samples : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_Samples, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 77; }
  String SampleTypes() const { return GetPVString(1); }
  void SetSampleTypes(const String& v) { SetPVString(1, v); }
};

class TSClass_UGL_Conf_DescriptionType : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_DescriptionType, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 349; }
  String DescriptionTypeName() const { return GetPVString(1); }
  void SetDescriptionTypeName(const String& v) { SetPVString(1, v); }
  String DescriptionTypeStylesheetRef() const { return GetPVString(2); }
  void SetDescriptionTypeStylesheetRef(const String& v) { SetPVString(2, v); }
  String DescriptionTypeMacro() const { return GetPVString(3); }
  void SetDescriptionTypeMacro(const String& v) { SetPVString(3, v); }
  // Parent standard's name, a blank, the name; empty without a parent standard.
  String DescriptionTypeFullName() const;
  bool IsUniqueName() const;
  bool IsUniqueMacro() const;
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_UGL_Conf_DescriptionTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_DescriptionTypes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 169; }
  TSClass_UGL_Conf_DescriptionType* Item(int index) const;
  TSClass_UGL_Conf_DescriptionType* AddDescriptionType(const String& name, const String& styleRef,
                                                       const String& macro);
  void AddItemNames(std::vector<std::pair<String, TS_Stavix*>>& list, bool withDescriptor) const;
};

// --------------------------------------------------------------------- standards

class TSClass_UGL_Conf_Standard : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_Standard, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 169; }
  uint16_t GUID() const { return GetPVWord16(1); }
  void SetGUID(uint16_t v) { SetPVWord16(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  TSClass_UGL_Conf_Properties* UGL_Conf_Properties() const { return GetChild<TSClass_UGL_Conf_Properties>(3); }
  TSClass_UGL_Conf_GroundTypes* UGL_Conf_GroundTypes() const { return GetChild<TSClass_UGL_Conf_GroundTypes>(4); }
  String InterbeddedDictionary() const { return GetPVString(5); }
  void SetInterbeddedDictionary(const String& v) { SetPVString(5, v); }
  TSClass_UGL_Conf_TransStyleSheets* UGL_Conf_TransStyleSheets() const {
    return GetChild<TSClass_UGL_Conf_TransStyleSheets>(6);
  }
  TSClass_UGL_Conf_Samples* UGL_Conf_Samples() const { return GetChild<TSClass_UGL_Conf_Samples>(7); }
  TSClass_UGL_Conf_ExtendedTransStyleSheets* UGL_Conf_ExtendedTransStyleSheets() const {
    return GetChild<TSClass_UGL_Conf_ExtendedTransStyleSheets>(8);
  }
  String UnitSymbolDictionary() const { return GetPVString(9); }
  void SetUnitSymbolDictionary(const String& v) { SetPVString(9, v); }
  TSClass_UGL_Conf_DescriptionTypes* UGL_Conf_DescriptionTypes() const {
    return GetChild<TSClass_UGL_Conf_DescriptionTypes>(10);
  }
  int32_t LanguageID() const { return GetPVInt32(11); }
  void SetLanguageID(int32_t v) { SetPVInt32(11, v); }
  int32_t GetLanguageID() const override { return LanguageID(); }
  TSClass_UGL_Conf* ParentConf() const;

  // The field name of a property: "UGL_" + GUID (4 digits) + "_" + property GUID (4 digits).
  static String PropertyFieldName(uint16_t standardGuid, uint16_t propertyGuid);
  void AddPropertiesToFieldDefs(TSClass_FieldDefs& fields) const;
  void AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const;
  void AddSpecialTranslationStyleFieldNames(std::vector<String>& list) const;
  void GetTranslationStyleNames(std::vector<String>& list) const;
};

class TSClass_UGL_Conf_Standards : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf_Standards, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(5356); }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 168; }
  TSClass_UGL_Conf_Standard* Item(int index) const;
  TSClass_UGL_Conf_Standard* FindStandard(uint16_t guid) const;
  TSClass_UGL_Conf_Standard* AddStandard(uint16_t guid, const String& name);
  void AddItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  void AddItemDescriptionTypes(std::vector<std::pair<String, TS_Stavix*>>& list, bool withDescriptor) const;
};

// --------------------------------------------------------------------- the configuration

class TSClass_UGL_Conf : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Conf, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(5354); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_UGL_Conf_Standards* UGL_Conf_Standards() const { return GetChild<TSClass_UGL_Conf_Standards>(1); }

  // Set while a header-less file is read (cleared by GetStmIdf).
  mutable bool WithOutStreamVersion = false;
  String ConfDescriptor;
  std::vector<String> UserTranslationStyles;  // name=value lines; empty in this edition

  void AddUGLDictionaries(TSClass_DictionaryRegistration& registration) const;
  void GetDictionaryList(std::vector<String>& list) const;
  String GetDictionaryDescriptor(StringView fieldName) const;
  // Creates an empty dictionary file for a new coded property in the system
  // library folder and reports it (5854). Refuses a descriptor that is no
  // plain file name (3692) and an existing dictionary file of any letter
  // case (10105): other tables may use it.
  static void CreateUGLDictionary(uint8_t kind, const String& descriptor, uint16_t languageId,
                                  const String& delimiters, const String& displayName);
  // The layer table structure (see the configuration notes); nullptr without "LOCDEPTN".
  StavixPtr<TSClass_TableStructure> CreateLayerTableStructure(bool addStandardProperties) const;
  void GetSLQVarNames(std::vector<String>& list) const;
  void AddSpecialTranslationStyleFields(TSClass_FieldDefs& fields) const;
  void AddSpecialTranslationStyleFieldNames(std::vector<String>& list) const;
  bool HasDescriptionTypes() const;
  int CountDescriptionTypes() const;
  TSClass_UGL_Conf_DescriptionType* FindDescriptionType(StringView macro) const;
  void GetDescriptionTypeList(std::vector<String>& list) const;
};

// One loaded configuration of the registry.
struct TUGLFile {
  String UGL_Descriptor;
  StavixPtr<TSClass_UGL_Conf> UGL_Conf;
};

// The registry of loaded configurations, in load order. Filled on the main
// thread at start-up and only read while requests run.
class TUGLConfigs {
 public:
  TSClass_UGL_Conf* FindUGL(StringView descriptor) const;
  // As FindUGL; when none is loaded reports message 5811 with the expected file name.
  TSClass_UGL_Conf* FindUGLErrorMessage(StringView descriptor) const;
  void DeleteUGL(StringView descriptor);
  static String GetUGLFileName(const String& folder, const String& descriptor);
  void CheckLoadUGL(const String& folder, const String& descriptor);
  void GetDictionaryList(StringView descriptor, std::vector<String>& list) const;
  void AddSpecialTranslationStyleFields(StringView descriptor, TSClass_FieldDefs& fields) const;
  void AddSpecialTranslationStyleFieldNames(StringView descriptor, std::vector<String>& list) const;
  static void UpdateConfigs(const String& sourceFolder, const String& destinationFolder);
  void SaveUserSettings(StringView) {}
  void RestoreUserSettings(StringView) {}
  void RestoreUserSettings();
  void FreeAll() { entries_.clear(); }
  int Count() const { return int(entries_.size()); }
  const TUGLFile& Entry(int index) const { return *entries_.at(size_t(index)); }
  // Frees all entries, then loads the configuration of every ground-description
  // table of the object-type definitions from the folder (a failing one is dropped).
  void LoadUGLConfigs(const String& folder);

 private:
  std::vector<std::unique_ptr<TUGLFile>> entries_;
};

// The process-wide registry (nullptr before start-up and after stop).
TUGLConfigs* UGLConfigs();
TUGLConfigs* CreateUGLConfigs();
void FreeUGLConfigs();
// The start-up step: creates the registry, loads the configurations of the
// system library folder, restores the user settings, registers their
// dictionaries and sorts the registration. Also sets the services other
// areas reach the configurations through.
void LoadGroundDescriptionConfigs(const String& syslibFolder, TSClass_DictionaryRegistration* registration);
void RegisterUGLConfigServices();
// Removes from the list (ignoring case) every dictionary that a configuration
// of a ground-description table of the system object-type definitions uses.
void RemoveDictionariesNeededByUGLConfigs(std::vector<String>& dictionaries);

}  // namespace stavix
