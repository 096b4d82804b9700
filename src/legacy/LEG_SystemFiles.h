// The conversion of the previous generation's system files into the current
// definition objects: object types, the measurement description with its
// data-type options, comparison lists and methods, the dictionary
// registration and dictionaries, the input-mask registration and masks, the
// sounding import filters and the layer queries; and the exchange-format
// filters ("IMEXFLTR.SYS") read at start-up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/StavixStream.h"
#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
class TSClass_ObjectTypeDefinitions;
class TSClass_MeasurementDescription;
class TSClass_CompListCollection;
class TSClass_DictionaryRegistration;
class TSClass_Dictionary;
class TSClass_DictionaryCode;
class TSClass_DictionaryCodeDef;
class TSClass_SVQ_LayerQuery;
class TSClass_FieldDef;
class TLTO_LTP;
class TLTO_TblFldEntry;
class TIVO_INV;
class TDTO_DTOptions;
class TBWO_CompListObj;
class TIVO_Methoden;
class TWBO_DicReg;
class TWBO_DIC;
class TWBO_SignDef;
class TLTO_MaskReg;
class TMasken;
class TSVO_SONFltrs;
class TSVO_SEPFltrs;
class TSVQ_Classification;

// Registers the converters with the loaders of the lower areas.
void AddLegacySystemFileConverters();

// --- conversion routines (the record tree stays the caller's) ---
void ConvertFieldEntry(const TLTO_TblFldEntry& entry, TSClass_FieldDef& field);
// Frees all object types and table structures first; a later duplicate of a
// descriptor is skipped (the first one wins).
void ConvertObjectTypeDefinitions(const TLTO_LTP& legacy, TSClass_ObjectTypeDefinitions& definitions);
void ConvertMeasurementDescription(const TIVO_INV& legacy, TSClass_MeasurementDescription& description);
// The first option set only, for the data types the description has.
void ConvertDataTypeOptions(const TDTO_DTOptions& legacy, TSClass_MeasurementDescription& description);
void ConvertCompListCollection(const TBWO_CompListObj& legacy, TSClass_CompListCollection& collection);
// Into the "Methods" collection (ident 1) of a measurement-value extensions object.
void ConvertMesValueMethods(const TIVO_Methoden& legacy, TS_Stavix& extensions);
void ConvertDictionaryRegistration(const TWBO_DicReg& legacy, TSClass_DictionaryRegistration& registration);
void ConvertDictionary(const TWBO_DIC& legacy, TSClass_Dictionary& dictionary);
void ConvertSignDefToCodeDef(const TWBO_SignDef& sign, TSClass_DictionaryCodeDef& codeDef);
void ConvertSignDefToCode(const TWBO_SignDef& sign, TSClass_DictionaryCode& code);
// The packing in the other direction; the caller owns the result.
std::unique_ptr<TWBO_SignDef> ConvertCodeDefToSignDef(const TSClass_DictionaryCode& code,
                                                     const TSClass_DictionaryCodeDef& codeDef, bool isDefault);
void ConvertInputMaskRegistration(const TLTO_MaskReg& legacy, TS_Stavix& registration);
void ConvertMask(const TMasken& legacy, TS_Stavix& mask);
void ConvertDataSeqImportFilters(const TSVO_SONFltrs& legacy, TS_Stavix& filters);
void ConvertLayerQuery(const TSVQ_Classification& legacy, TSClass_SVQ_LayerQuery& query);

// --- files of the previous generation's layout ---
// Each reads the file; a stream of the previous generation (registration
// major below 2, mask below 5, sounding filters 0) is converted into the
// object, a current one is read as stored. A mask or a mask registration of
// its own class loads itself (with the loader's messages); any other target
// is filled as a generic tree, failures carrying 1686 with the file.
void LoadInputMaskRegistrationFile(TS_Stavix& registration, const std::string& fileName);
void LoadMaskFile(TS_Stavix& mask, const std::string& fileName);
void LoadDataSeqImportFiltersFile(TS_Stavix& filters, const std::string& fileName);
// "METHODEN.SYS" of the folder converted into the extensions, which are then
// saved as "MESVALEXT.SYS"; the methods file is deleted only after that save
// succeeded (a failed save or delete is ignored and the file stays for the
// next start). False when there is no methods file.
bool ConvertLegacyMethodsFile(const String& folder, TS_Stavix& extensions);

// --- the exchange-format filters of the system library ---
// Reads "IMEXFLTR.SYS" of the folder (identity "Stavix20-IXFLTS", read
// error 1630) and keeps it for the whole run; a failure ends the start.
void LoadLegacyImportFilters(const String& syslibFolder);
void FreeLegacyImportFilters();
// The filters read at start-up; null before.
const TSVO_SEPFltrs* LegacyImportFilters();

}  // namespace stavix
