// What the data-model schema asks of areas above it (dictionaries, unit
// catalogue, object-type definitions, main configuration). Those areas
// register their answers at start-up; every hook that is unset gives the
// interim answer stated beside it.
#pragma once

#include <functional>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TS_Stavix;
class TSObject;
class TSClass_TableStructure;
class TSClass_TableStructures;
class TSClass_Table;
class TSClass_Record;
class TSClass_FieldDefs;
class TSClass_ObjectTypeDefinitions;
class TTS_ValidInfo;
class TDictionaryQueryRestriction;
class TStavixEditSpellChecker;

// Output kind of a dictionary translation of coded contents.
// SEP and UserDef name the kinds of layer special texts.
enum class TWB_WhatText : uint8_t { Klartext, DIN, SEP, UserDef };

// What a dictionary translation of a field's contents is given.
struct TFieldTranslateRequest {
  String Content;
  String DictionaryDesc;
  TWB_WhatText WhatText = TWB_WhatText::Klartext;
  uint32_t TransOpts = 0;   // TSVO_TransOpt bits
  int32_t Language = 0;     // language id of the output
  int32_t SEPColumn = 2;    // SEP column of the field
  bool SEPCompatible = false;
};

struct TModelServices {
  // The dictionary registration resolves descriptors (answered by the
  // dictionaries area). Unset: no dictionary is registered (nullptr).
  std::function<TS_Stavix*(const String& descriptor)> GetDictionary;
  // Whether the registration can use (find and load) the dictionary of a
  // descriptor (answered by the dictionaries area). Unset: every dictionary
  // is usable.
  std::function<bool(const String& descriptor)> DictionaryUsable;
  // The long texts of a dictionary in the data-input language (answered by
  // the dictionaries area). Unset: none.
  std::function<std::vector<String>(const String& descriptor)> DictionaryLongTexts;
  // Whether the dictionary recodes its codes (answered by the dictionaries
  // area). Unset: false.
  std::function<bool(const String& descriptor)> DictionaryRecodes;
  // Whether the dictionary is registered as a SEP3 dictionary (answered by
  // the dictionaries area). Unset: false.
  std::function<bool(const String& descriptor)> IsSEP3Dictionary;
  // The break percentage of a registered dictionary's parameters; false when
  // the dictionary is not registered (answered by the dictionaries area).
  // Unset: false.
  std::function<bool(const String& descriptor, int32_t& breakProz)> DictionaryBreakProz;
  // Translation of coded contents: answered by the dictionaries' code
  // translation (RegisterDictionaryCutServices). Unset: the content unchanged.
  std::function<String(const TFieldTranslateRequest& request)> TranslateContent;
  // The formula evaluator (answered by the dictionaries' formula services):
  // the numeric value of a formula text (a text or truth-valued formula
  // gives 0); false when it does not build or calculate. Unset: false.
  std::function<bool(const String& formula, double& value)> FormulaValue;
  // The factor from one unit to another; false when there is no plain
  // factor. Unset: the unit catalogue of the system library (false while
  // none is loaded).
  std::function<bool(const String& fromUnit, const String& toUnit, double& factor)> UnitConversionFactor;
  // The table structures of the global object-type definitions. Unset: the
  // structures of the global schema of this area (none before it is created).
  std::function<TSClass_TableStructures*()> GlobalObjectTypeStructures;
  // The laboratory-solution switch. The main configuration's special
  // functions hold no key for it, so it is off; unset means off.
  std::function<bool()> LaborSolution;
  // Whether the dictionary lists the code type among the code types of a
  // content: answered by the dictionaries' code types
  // (RegisterDictionaryCutServices). Unset: false.
  std::function<bool(const String& descriptor, const String& content, int32_t codeTypeNumber)> DictionaryHasCodeType;
  // The record condition of a selection text (answered by the dictionaries'
  // formula services): prepares it once for the field list and evaluates it
  // per record (wildcards given); formula receives the reduced formula text.
  // Unset: no condition is evaluable, a selection raises 3291.
  std::function<std::function<bool(const TSClass_Record& record, String& formula)>(
      const TSClass_FieldDefs& fieldDefs, const String& selection, const String& multiJoker, const String& singleJoker)>
      PrepareRecordCondition;
  // Fills a schema from a legacy object-type record (registered by the
  // legacy area). Unset: reading an older schema file raises 1631.
  std::function<void(TSObject& legacyRecord, TSClass_ObjectTypeDefinitions& schema)> ConvertObjectTypeDefinitions;
  // The dictionary registration of a definitions holder, served by the
  // dictionaries area (a higher area). Unset: a generic object; loading
  // DICREG.SYS raises 1631 (no reader).
  std::function<StavixPtr<TS_Stavix>(TS_Stavix* parent)> CreateDictionaryRegistration;
  std::function<void(TS_Stavix& registration, const std::string& fileName)> LoadDictionaryRegistration;
  std::function<void(TS_Stavix& registration)> ClearDictionaryRegistration;
  // The input-mask registration MSKREG.SYS of a definitions holder, served
  // by the measurements area (RegisterInputMaskServices). Unset: a generic
  // object; loading raises the file loader's error for a missing file and
  // 1631 otherwise.
  std::function<StavixPtr<TS_Stavix>(TS_Stavix* parent)> CreateInputMaskRegistration;
  std::function<void(TS_Stavix& registration, const std::string& fileName)> LoadInputMaskRegistration;
  // Keeps the layer table of a newly added object as the last one used by
  // the global input-mask registration. Unset: nothing is kept.
  std::function<void(const String& layerTableDescriptor)> SetInputMaskLastUsedLayerTable;
  // Copies or removes a unit system in the measurement data types of the
  // system library's description; set while that description is loaded.
  std::function<void(const String& sourceGUID, const String& destGUID)> CopyMeasurementUnitSystem;
  std::function<void(const String& GUID)> RemoveMeasurementUnitSystem;
  // The description types of a ground-description configuration, each as
  // full name + " [" + descriptor + ":" + macro + "]". Set by the
  // configurations at start-up; unset, none.
  std::function<std::vector<String>(const String& descriptor)> GroundDescriptionTypes;

  // --- editing and validation of table contents ---
  // Answered by the dictionaries' model look-ups (RegisterDictionaryModelLookups);
  // a dictionary that cannot be used gives the answer stated as unset.
  // The default long text of a code (case-sensitive code unless told).
  // Unset: empty (the code has no long text).
  std::function<String(const String& descriptor, const String& code, bool caseSensitive)> DictionaryDefaultLong;
  // The long text of a code in the data-input language, or its default long
  // text when it has none there (the code compared ignoring case). Unset:
  // empty (the code has no long text).
  std::function<String(const String& descriptor, const String& code)> DictionaryInputLong;
  // The code of a default long text. Unset: empty.
  std::function<String(const String& descriptor, const String& longText)> DictionaryCodeByDefaultLong;
  // The code whose normalised default text equals the content. Unset: empty.
  std::function<String(const String& descriptor, const String& content)> DictionaryCodeByNormText;
  // The sample type number of a test type. Unset: -1.
  std::function<int32_t(const String& descriptor, const String& code)> DictionarySampleTypeNumber;
  // The registration validates a field content for an input type
  // (TVAL_InpFldType as integer) with the field's prepared validation info
  // (maximum length, restriction, SEP layer field); false fills message.
  // Unset: valid.
  std::function<bool(const String& descriptor, const String& content, int inputType, const TTS_ValidInfo& field,
                     String& message)>
      DictionaryValidate;
  // The code exists under the field's dictionary restriction. Unset: true.
  std::function<bool(const String& descriptor, const String& code, const TDictionaryQueryRestriction& restriction)>
      DictionaryCodeExists;
  // A well-design point code / a measurement-point code of the dictionary.
  // Unset: false.
  std::function<bool(const String& descriptor, const String& code)> DictionaryCodeIsWellDesignPoint;
  std::function<bool(const String& descriptor, const String& code)> DictionaryCodeIsMeasurementPoint;
  // The map-sheet number DGK 5 of coordinates from the dictionary SHDGK5R.
  // Unset: empty (not found).
  std::function<String(double x, double y)> MapSheetDGK5;
  // The dictionary checks the spelling of a field content and adds its
  // spell marks (RegisterDictionaryModelLookups). Unset: no marks.
  std::function<void(const String& descriptor, TStavixEditSpellChecker& spell, TTS_ValidInfo& info)>
      DictionaryCodeSpell;
  // The recoding of a field value by its dictionary (given the SEP
  // compatibility and SEP column of the field; RegisterDictionaryModelLookups).
  // Unset: the value unchanged.
  std::function<String(const String& descriptor, const String& value, bool useTheSEP, int32_t sepDefWB)>
      DictionaryRecodeCodes;

  // --- table sets ---
  // The resource language of a language id (the id of a sign and symbol
  // table set), answered by the table-set list of the graphics. Unset: German.
  std::function<TResourceLanguage(uint16_t tableSetId)> TableSetResourceLanguage;

  // --- GIS files ---
  // Reads a vector GIS file into a table without fields (XCOORD, YCOORD and
  // the file's fields, one record per shape): answered by the maps area's
  // format converter. Unset: reading raises a plain error saying that no
  // GIS reader is registered.
  std::function<void(const String& fileName, TSClass_Table& table)> ReadTableFromGISFile;
};

// The process-wide hooks (set at start-up, only read afterwards).
TModelServices& ModelServices();

// The hooks with their interim answers.
TS_Stavix* ModelGetDictionary(const String& descriptor);
bool ModelDictionaryUsable(const String& descriptor);
std::vector<String> ModelDictionaryLongTexts(const String& descriptor);
bool ModelDictionaryRecodes(const String& descriptor);
bool ModelIsSEP3Dictionary(const String& descriptor);
bool ModelDictionaryBreakProz(const String& descriptor, int32_t& breakProz);
String ModelTranslateContent(const TFieldTranslateRequest& request);
bool ModelUnitConversionFactor(const String& fromUnit, const String& toUnit, double& factor);
// The structure of that descriptor in the global schema (looked up under
// the schema's lock), null when missing.
TSClass_TableStructure* ModelGlobalTableStructure(StringView descriptor);
bool ModelLaborSolution();
bool ModelFormulaValue(const String& formula, double& value);
void ModelCopyMeasurementUnitSystem(const String& sourceGUID, const String& destGUID);
void ModelRemoveMeasurementUnitSystem(const String& GUID);
bool ModelDictionaryHasCodeType(const String& descriptor, const String& content, int32_t codeTypeNumber);
String ModelDictionaryRecodeCodes(const String& descriptor, const String& value, bool useTheSEP, int32_t sepDefWB);
TResourceLanguage ModelTableSetResourceLanguage(uint16_t tableSetId);

}  // namespace stavix

namespace stavix {

// Options of a text translation (bit n = option n, held in 16 bits); the
// field formatting reads a few of them, the text macros of the location
// objects all.
enum TSVO_TransOpt : int {
  to_UseChar13,
  to_DBFieldChar182,
  to_DBFieldCharSpace,
  to_WithOutReformat,
  to_AsRTF,
  to_StringInApostroph,
  to_DateToFloat,
  to_WithOutCalc,
  to_IgnoreUnknownFields,
  to_WithOutOr,
  to_KeepEmptyFieldMacro,
  to_AppendBlanks,
  to_OnlyKlarTexte,
  to_UseInputLanguage,
  to_GKtoSymbol,
  to_SymboltoGK
};
using TSVO_TransOpts = uint32_t;
constexpr TSVO_TransOpts TransOpt(TSVO_TransOpt o) { return 1u << o; }

}  // namespace stavix
