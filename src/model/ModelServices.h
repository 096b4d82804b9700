// What the data-model schema asks of areas above it (dictionaries, unit
// catalogue, object-type definitions, main configuration). Those areas
// register their answers at start-up; every hook that is unset gives the
// interim answer stated beside it.
#pragma once

#include <functional>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
class TSClass_TableStructures;

// Output kind of a dictionary translation of coded contents.
enum class TWB_WhatText : uint8_t { Klartext, DIN };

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
  // PENDING(dictionaries): the dictionary registration resolves descriptors.
  // Interim: no dictionary is registered (nullptr).
  std::function<TS_Stavix*(const String& descriptor)> GetDictionary;
  // PENDING(dictionaries): whether the registration can use (find and load)
  // the dictionary of a descriptor. Interim: every dictionary is usable.
  std::function<bool(const String& descriptor)> DictionaryUsable;
  // PENDING(dictionaries): the long texts of a dictionary in the data-input
  // language. Interim: none.
  std::function<std::vector<String>(const String& descriptor)> DictionaryLongTexts;
  // PENDING(dictionaries): whether the dictionary recodes its codes. Interim: false.
  std::function<bool(const String& descriptor)> DictionaryRecodes;
  // PENDING(dictionaries): whether the dictionary is registered as a SEP3
  // dictionary. Interim: false.
  std::function<bool(const String& descriptor)> IsSEP3Dictionary;
  // PENDING(dictionaries): the break percentage of a registered dictionary's
  // parameters; false when the dictionary is not registered. Interim: false.
  std::function<bool(const String& descriptor, int32_t& breakProz)> DictionaryBreakProz;
  // PENDING(dictionaries): translation of coded contents. Interim: the
  // content unchanged.
  std::function<String(const TFieldTranslateRequest& request)> TranslateContent;
  // PENDING(units): the unit catalogue's factor from one unit to another;
  // false when it knows no conversion. Interim: false.
  std::function<bool(const String& fromUnit, const String& toUnit, double& factor)> UnitConversionFactor;
  // PENDING(model object types): the table structures of the global
  // object-type definitions. Interim: none (nullptr).
  std::function<TSClass_TableStructures*()> GlobalObjectTypeStructures;
  // PENDING(service): the main configuration's laboratory-solution switch.
  // Interim: off.
  std::function<bool()> LaborSolution;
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
TSClass_TableStructures* ModelGlobalObjectTypeStructures();
bool ModelLaborSolution();

}  // namespace stavix

namespace stavix {

// Options of a value translation for display (bit n = option n).
enum TSVO_TransOpt : int {
  to_WithOutReformat,
  to_StringInApostroph,
  to_DateToFloat,
  to_AppendBlanks,
  to_OnlyKlarTexte
};
using TSVO_TransOpts = uint32_t;
constexpr TSVO_TransOpts TransOpt(TSVO_TransOpt o) { return 1u << o; }

}  // namespace stavix
