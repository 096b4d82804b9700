#pragma once
// The object converter: a location object of a target object type that is
// filled from a location object of another scheme. Head data go through
// the configured field and code mappings, layers through the layer-text
// conversion, groundwater levels are read from the layer texts, and the
// side tables (samples, well construction, soundings) are copied by field
// names. The conversions are published operations; no request calls them.
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "exchange/SV_LayerStatistics.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

using Ext_Str::StringList;

class TSClass_ObjectConversion;
class TSClass_ObjectConvertOptions;
class TSClass_SvzCodeTransformer;
class TSVO_GWaterPics;
class TSClass_Record;
class TSClass_Table;

// The source schemes the fixed conversions tell apart.
enum class TSepSourceGroup : uint8_t { Standard, SHSTDAGD, SSGMVPST, SSGSENBL, GSANHA, LGRBSTV2, Other };
TSepSourceGroup SepSourceGroupOf(StringView objectDescriptor);

// Lines of the code list "SEPTOLGRB2.INI" (code=mapped code) are read at
// most this long; longer files are refused.
inline constexpr size_t kSepToLgrbMaxBytes = 1u << 20;
inline constexpr const char16_t* kSepToLgrbFile = u"SEPTOLGRB2.INI";

// The code list "SEPTOLGRB2.INI": code = mapped code, names ignoring case.
class TSepToLgrbCodeList {
 public:
  // Raises the file error (1044) with the path when the file is missing,
  // and 1038 when it is larger than kSepToLgrbMaxBytes.
  void LoadFromFile(const String& fileName);
  void LoadFromText(StringView text);
  // Whether the code has a line; its mapped code in value.
  bool Find(StringView code, String& value) const;
  int Count() const { return int(names_.size()); }

 private:
  std::vector<String> names_, values_;
};

// Writes a value at a field position only when the record's table has that
// position: the fixed positions of a scheme never add a field to a table
// of another layout.
void PutValue(TSClass_Record& record, int position, const String& value);
void PutInt(TSClass_Record& record, int position, int64_t value);
void PutReal(TSClass_Record& record, int position, double value, int decimals);
void PutDate(TSClass_Record& record, int position, double date);

// Merges a comma list into a field text: the text's items that the field
// does not hold yet are appended after ",".
String MergeIntoField(const String& field, const String& text);

// "yyyymmdd" (or "yyyy") of a drilling start as "dd.mm.yyyy": a missing or
// zero month gives 30 June, a missing or zero day the 15th; empty when the
// text is no such number or its year lies outside 1800 to 2015.
String SepStartDateText(StringView yyyymmdd);

// The pipe material code of a name ("Stahl verzinkt" gives "zn"); other
// values unchanged.
String Sep3PipeMaterialCode(const String& name);

// Places a DABO code-list line into a layer record: tried on a copy, taken
// over only when every non-empty field of the line fits. True when taken.
bool PlaceDABOLine(TSClass_Record& record, const String& line);

// The DABO code tables: the output of the first entry whose input occurs in
// the value (ignoring case); false when none does.
bool DABODrillingMethodCode(const String& value, String& code);
bool DABODrillingToolCode(const String& value, String& code);
bool DABOPipeMaterialCode(const String& value, String& code);
// Equal text, case-sensitive; the output may be empty (the field is cleared).
bool DABOPipeElementCode(const String& value, String& code);
bool DABOLayerCode(const String& value, String& code);

class TSClass_StavixObjectConverter : public TSClass_StavixObject {
  STAVIX_CLASS(TSClass_StavixObjectConverter, TSClass_StavixObject)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  // --- run-time fields ---
  String FSep3ShortName;
  String FSep3LocName;
  StavixPtr<TSClass_DictCodeTransformer> FDictTransformer;

  // A private copy of the transformer becomes the working transformer; none
  // without one.
  void CONVERT_InitTransformer(const TSClass_DictCodeTransformer* transformer);
  // The working transformer's rules from the source table into the
  // destination table, record by record; with qualifiedOnly only the rules
  // whose input field names its table.
  void TransformTable(const TSClass_Table* source, TSClass_Table* destination, bool qualifiedOnly);
  // The generic conversion driven by the object conversion alone.
  void CONVERT_ObjectConvert(TSClass_StavixObject& source, TSClass_ObjectConversion& conversion);

  // SEP into SEP3: head data, groundwater, layers (with the report written
  // into errList), samples, well construction and soundings. The working
  // transformer is set beforehand.
  void CONVERT_SEPToSEP3(TSClass_StavixObject& source, StringList& errList, TLayerStatistic& statistic,
                         TSClass_ObjectConvertOptions* options, TSClass_SvzCodeTransformer* svzTransformer);
  // The groundwater levels of the layer pictures into the records of the
  // groundwater table (one a layer): the step of the SEP3 conversion once
  // the pictures are computed. layerTable is the source's layer table.
  static void SEP3_FillGroundwater(const TSVO_GWaterPics& pictures, TSClass_Table& layerTable,
                                   TSClass_Table& destination);

  void CONVERT_DOZA1ToDOZA2(TSClass_StavixObject& source);
  // Reads kSepToLgrbFile from the system library folder first.
  void CONVERT_SEPToDOZA2(TSClass_StavixObject& source, TSClass_ObjectConversion& conversion);
  // The same with the code list given (tests, tools).
  void CONVERT_SEPToDOZA2(TSClass_StavixObject& source, TSClass_ObjectConversion& conversion,
                          const TSepToLgrbCodeList& codeList);

  void CONVERT_SEPToNuernberg(TSClass_StavixObject& source);
  // The groundwater levels of the pictures into the Nuremberg groundwater
  // table: falling and rising water with their second level, then the
  // levels of the kinds 1, 4 and 7.
  static void SEPNuernbergGroundwater(const TSVO_GWaterPics& pictures, TSClass_Table& table);
  void CONVERT_SEPToDABO(TSClass_StavixObject& source, const StringList& petroConvList,
                         const StringList& geneseConvList, const StringList& stratConvList, StringList& errList,
                         TLayerStatistic& statistic);

 private:
  struct TSep3Run;
  void Sep3GeneralHead(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3SHSTDAGDHead(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3SSGMVPSTHead(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3Groundwater(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3Layers(TSClass_StavixObject& source, TSep3Run& run);
  TSClass_Record* Sep3TitleRecord(TSClass_StavixObject& source, TSep3Run& run, int shNumber);
  void Sep3LayerPass(TSClass_StavixObject& source, TSep3Run& run, TSClass_Table& sourceTable,
                     TSClass_Table& destination, int f, int d, bool interpretation);
  void Sep3Samples(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3Wells(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3Soundings(TSClass_StavixObject& source, TSep3Run& run);
  void Sep3QualifiedPass(TSClass_StavixObject& source);
  // Copies by field names and runs the working transformer between the two tables.
  void CopyAndTransform(TSClass_StavixObject& source, const String& from, const String& to,
                        const std::vector<String>* renames = nullptr);
  TSClass_Record* CopyLayerVersion(TSClass_StavixObject& source, const String& descriptor,
                                   TSClass_ObjectConversion* conversion, int32_t& counter, const String& suffix);
};

void AddStavixObjectConverterClasses();

}  // namespace stavix
