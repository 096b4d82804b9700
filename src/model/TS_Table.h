// The in-memory form of one table of object data: its structure, its
// records with the change tracking, and optional class data; with record
// creation, layer records of depth-numbered tables, searches, structure
// changes, sorting, field-value lists, free identifiers and change states.
#pragma once

#include <functional>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "model/MESExportHeaderType.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"

namespace stavix {

class TSClass_Table;

// Bounds of the delimited-text reader: file size, lines (records) and
// columns; the work and memory of a read grow linearly within them.
inline constexpr int64_t kMaxTableTextFileBytes = int64_t(16) << 20;
inline constexpr size_t kMaxTableTextLines = 1000000;
inline constexpr size_t kMaxTableTextValues = 2000000;  // non-empty values, about 150 bytes each
inline constexpr int kMaxTableTextColumns = 4096;

// The folders that table files named by callers (text, shape and instrument
// files) must lie in; set at start-up, read afterwards. None set: the
// program-data folder of the configuration.
void SetTableFileRoots(std::vector<String> roots);
std::vector<String> TableFileRoots();
// The normalised full name when the file lies inside one of those folders,
// else empty.
String ResolveTableFileName(const String& fileName);

// The world coordinate system of a chart: world positions to device
// positions. The graphics area's world system implements it
// (TWO_CurveWorld); this base is the identity.
class TCurveWorld {
 public:
  virtual ~TCurveWorld() = default;
  virtual double ConWX(double x) const { return x; }
  virtual double ConWY(double y) const { return y; }
};

using TTable_GetExtendedValidationInfo =
    std::function<void(TSClass_Table& table, TSClass_Record& gRecord, TTS_ValidInfo& validInfo)>;

enum TFieldContentListOption : int { fclop_Trim, fclop_IgnoreEmpty };
using TFieldContentListOptions = uint32_t;
constexpr TFieldContentListOptions FCLOpt(TFieldContentListOption o) { return 1u << o; }

// Sorts records by one field (type letter C, M, D or N; others compare equal).
class TSortTableData : public TStavixSortedObjectCollection<TSClass_Record, const TSClass_Record*> {
 public:
  TSortTableData() : TStavixSortedObjectCollection(true) {}
  ~TSortTableData() override { DeleteAll(); }
  const TSClass_Record* KeyOf(const TSClass_Record* item) const override { return item; }
  int Compare(const TSClass_Record* const& a, const TSClass_Record* const& b) const override;
  int32_t SortFieldNr = 0;
  char16_t SortFieldType = u'C';
};

// Sorts records by one or two fields, comparing the value texts.
class TSortTableData2 : public TStavixSortedObjectCollection<TSClass_Record, const TSClass_Record*> {
 public:
  TSortTableData2() : TStavixSortedObjectCollection(true) {}
  ~TSortTableData2() override { DeleteAll(); }
  const TSClass_Record* KeyOf(const TSClass_Record* item) const override { return item; }
  int Compare(const TSClass_Record* const& a, const TSClass_Record* const& b) const override;
  int32_t SortFieldNr1 = 0;
  char16_t SortFieldType1 = u'C';
  int32_t SortFieldNr2 = -1;
  char16_t SortFieldType2 = u'C';
};

class TSClass_Table : public TS_Stavix {
  STAVIX_CLASS(TSClass_Table, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return DisplayName(); }
  int32_t GetClassImageIndex() const override;
  // One node per record; none for tables of kind 1, 11 and 36; for kinds 10
  // and 18 one node per record class data, in record order.
  void TreeViewUI_CreateChildNodes() override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  bool GetDisplayCompareFrame() const override { return true; }
  bool CollectionCompareItemID(String& id) const override {
    id = Descriptor();
    return true;
  }

  // A table (root object) with a copy of the system structure of that
  // descriptor; an empty structure when there is none.
  static StavixPtr<TSClass_Table> CreateFromSystemStructure(StringView descriptor);

  TSClass_TableStructure* TableStructure() const { return GetChild<TSClass_TableStructure>(1); }
  TSClass_TableData* TableData() const { return GetChild<TSClass_TableData>(2); }
  TS_Stavix* TableClassData() const { return GetChild(3); }
  void SetTableClassData(StavixPtr<TS_Stavix> data);
  int RecordCount() const { return TableData()->Count(); }
  String Descriptor() const;
  String DisplayName() const;
  bool EmptyTableClassData() const;
  TSClass_FieldDefs* FieldDefs() const { return TableStructure()->FieldDefs(); }
  int Tab_Type() const { return TableStructure()->Description()->Tab_Type(); }

  TTable_GetExtendedValidationInfo OnGetExtendedValidationInfo;

  // --- records ---
  TSClass_Record* AppendRecord() { return TableData()->AppendRecord(); }
  TSClass_Record* AppendObjectRecord(bool useDefaults);
  TSClass_Record* InsertObjectRecord(int insertIndex, bool useDefaults);
  TSClass_Record* CreateLayerRecord(int position, bool useDefaults, int32_t layerID);
  bool ObjectRecordNeeded(int recordIndex, bool doInsert, bool useDefaults);
  TSClass_Record* AddRecord(const TSClass_Record& sourceRecord);
  void DeleteRecord(int aIndex) { TableData()->DeleteRecord(aIndex); }
  void DeleteLastEmptyRecords();
  TSClass_Record* GetRecord(int aIndex) const { return TableData()->Record(aIndex); }
  TSClass_Record* FindRecord(int aIndex) const;
  bool RecordEmpty(const TSClass_Record* aRecord) const;
  bool RecordEmpty(int aIndex) const { return RecordEmpty(FindRecord(aIndex)); }

  // --- layer records ---
  int GetTypeDependedRecordCount(int32_t layerID) const;
  TSClass_Record* FindRecord(int aIndex, int32_t layerID, int layerIDFld, int layerCntFld) const;
  TSClass_Record* FindTypeDependedRecord(int aIndex) const;
  TSClass_Record* FindMainRecord(int32_t layerID, int layerIDFld, int layerCntFld, int& aIndex) const;
  TSClass_Record* FindMainRecord(TSClass_Record* gRecord, int& mainIndex) const;
  bool FindLayerRecord(int recordIndex, int layerIDFld, int layerCntFld, int32_t& layerID, int& mainDS,
                       int& subDS) const;
  TSClass_Record* FindPreviousMainRecord(int32_t layerID, int layerIDFld, int layerCntFld, int& aIndex) const;

  // --- searches ---
  TSClass_Record* FindRecordByINVID(StringView searchINVID, int& aIndex) const;
  TSClass_Record* FindRecordByINVID(StringView searchINVID) const {
    int i;
    return FindRecordByINVID(searchINVID, i);
  }
  TSClass_Record* FindRecordByString(StringView aSearchValue, StringView aFieldName) const;
  TSClass_Record* FindRecordByRecordID(int32_t recordID) const;
  String GetRecordFieldData(int recordIndex, int fieldIndex) const;
  void ChangeRecordFieldData(int recordIndex, int fieldIndex, const String& newValue);
  String GetFieldContentByFieldContent(int aResult, int aField, double aContent) const;
  int GetMaxFieldContentLen(StringView fieldName) const;

  // --- inventory ids ---
  void ChangeINVID(const String& newProjectID, int32_t newObjectID);
  void RemoveRecordsNotInINVIDList(const std::vector<String>* invIDList, StringView locationINVID);

  // --- structure changes ---
  bool AppendTable(TSClass_Table& aTable, bool doStructureCheck);
  void AppendTableByStructure(const TSClass_Table& sourceTable);
  void MapToStructure(const TSClass_FieldDefs& destinationFieldDefs);
  // Collections as rows: field j holds the property of ident properties[j]
  // of each item; the record's StavixTag is the item. Back: a new item per
  // record (copied from its tag when that is an item), the fields set into
  // the properties, then the collection replaced by the new items. Property
  // kinds without a field form raise "TS_Table: PropertyType undefined".
  void CollectionClassToTable(const TS_Stavix& collection, const std::vector<uint8_t>& properties);
  void CollectionTableToClass(TS_Stavix* collection, const std::vector<uint8_t>& properties) const;
  void RemoveFields(const std::vector<int>& fields);
  // Appends the records of a data-sequence text: one record per non-empty
  // line (CR LF or LF), its record id the 1-based line number, field 2 the
  // sequence id, fields 3 and 4 the first two tab-separated parts as they
  // stand (a third part is dropped).
  void AddDataSequenceBlobString(int32_t sequenceID, const String& blobString);
  // Reads a shape file (or another vector GIS file) into this table: the
  // fields XCOORD and YCOORD (reals) and one field per attribute column, one
  // record per shape. A missing file, or one outside the table-file folders,
  // raises 3692.
  void ReadFromSHP(const String& AFileName);

  // --- delimited text, CSV and Maxima (TS_TableExchange.cpp) ---
  // Reads delimited lines into this (empty) table: each line is split at
  // every delimiter (no quoting), parts trimmed; with the delimiter ' ' each
  // pair of blanks first becomes one. The first line names the columns when
  // hasHeader is set; columns without a name are "Col <n>". Every field is
  // text of length 255. More than kMaxTableTextLines lines,
  // kMaxTableTextColumns columns or kMaxTableTextValues values raise an error
  // and leave the table as it was.
  void ReadFromASCII(const std::vector<String>& ASCIIData, char16_t Delimiter, bool HasHeader);
  // The same for a text file (byte-order mark, else the ANSI code page); the
  // file must lie inside a table-file folder and hold at most
  // kMaxTableTextFileBytes, else 1044 is raised.
  void ReadFromASCII(const String& FileName, char16_t Delimiter, bool HasHeader);
  // Appends the table as delimited lines (header as asked). With ';' a value
  // of two or more characters that reads as a non-zero number gets ',' for '.'.
  void CreateASCII(std::vector<String>& ADestination, char16_t ADelimiter, TMESExportHeaderType AHeaderType) const;
  // Writes the lines of CreateASCII with the locale's list separator; a field
  // holding the separator, a quote or a line break is written in quotes
  // (inner quotes doubled) so that it keeps its column.
  void SaveToSimpleCSV(const String& AFileName, TMESExportHeaderType AHeaderType,
                       const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  // Writes the table as the Maxima assignment "M : matrix([..],..);".
  void SaveMaximaMatrix(const String& AFileName) const;
  // The values of a field in record order joined with the delimiter.
  String FieldValuesToString(int AFieldIndex, char16_t Delimiter) const;
  // The same with every number value (a leading '<' or '>' kept) written
  // with the given decimals and the locale's decimal separator.
  String FieldValuesToString(int AFieldIndex, int Decimals, char16_t Delimiter,
                             const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;

  // --- measurement-source transformations (TS_TableExchange.cpp) ---
  // Rebuilds this table as one record per sample (keyed by the tuple of the
  // group values, ignoring case) and one text column per parameter name of
  // the source; other source fields go to the table class data and into the
  // comment of each stored value. True when a record results.
  bool TransformLDMTable(const TSClass_Table& SourceTable, const std::vector<String>& GroupFields,
                         const String& ParameterField, const String& ValueField);
  // Rebuilds this table from an instrument export text (fields separated by
  // '\', tags OCT>, EST>, PPA>). True when a record results. The file rules
  // of ReadFromASCII apply.
  bool TransformOctowareTable(const String& FileName);
  // The same for the lines of such a text.
  bool TransformOctowareLines(const std::vector<String>& Lines);

  // --- sorting ---
  void SortByField(int fieldIndex, char16_t fldType);
  void SortByField(int fieldNr1, int fieldNr2, bool downSort);

  // --- field-value lists ---
  void FieldValuesToStrings(int fieldIndex, std::vector<String>& list, TFieldContentListOptions listOptions) const;
  int GetFieldContentList(StringView fieldName, std::vector<String>& list,
                          TSVO_TableFieldContentListOptions listOptions, int startRow, int endRow) const;
  int GetFieldValueCount(int aFieldNr) const;
  bool HasFieldValue(int aFieldNr, StringView aValue) const;
  void GetFieldsWithContent(std::vector<String>& fieldList, int parameterStart) const;
  void GetUsedFieldsValue(std::vector<String>& fieldList, StringView aValue, int parameterStart) const;

  // --- detail records ---
  int DetailRecordCount(int detailKeyIndex, StringView masterKey) const;
  TSClass_Record* FindDetailRecord(int recordIndex, int detailKeyIndex, StringView masterKey) const;
  int GetDetailRecordIndex(const TSClass_Record* detailARecord, int detailKeyIndex, StringView masterKey) const;

  // --- free identifiers ---
  int32_t GetFreeID(StringView groupField, StringView groupValue, StringView idField,
                    const TSClass_Record* excludeRecord, bool useGap) const;

  // --- change state ---
  void STATE_ResetUpdateFlags(bool hasASBVersions, bool dataSeqHasBlobs);
  void STATE_SetFullUpdateFlags();
  bool STATE_CalculateUpdated();

 public:
  // --- defaults and editing (TS_TableDefaults.cpp) ---
  // True when a default went into a field that the location register has too.
  bool SetDefaultValues(TSClass_Record& destinationRecord);
  String Edit_ContentToControl(const TSClass_Record& editRecord, int fieldIndex, bool toEditControl,
                               const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  bool Edit_ContentFromControl(TSClass_Record& aEditRecord, int aFieldIndex, const String& aEditContent,
                               double aEditDateTime, TSClass_IDList* aUpdateFields,
                               const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings());
  void EDIT_PrepareGridFields(TSClass_IDList& gridFields, int& fixedCols) const;
  bool EDIT_CanEditField(int fieldIndex) const;
  void Edit_FieldContentChanged(TSClass_Record& editRecord, int fieldIndex, TSClass_IDList& calculatedFields,
                                String& calculationMessage);
  void Edit_AfterRecordDuplicate(TSClass_Record& editRecord);
  void Edit_BeforeInsertRecord(const TSClass_Record* currentRecord);
  String Edit_GetNewG1TestID(const TSClass_Record& editRecord) const;
  bool Edit_FieldIsG1PENETR(const TSClass_FieldDef& fieldDef) const;
  bool Edit_FieldIsG1INVPEN(const TSClass_FieldDef& fieldDef) const;
  bool Edit_FieldIsG1TestType(const TSClass_FieldDef& fieldDef) const;
  bool Edit_FieldIsG1TestID(const TSClass_FieldDef& fieldDef) const;

  // --- validation of contents (TS_TableValidation.cpp) ---
  void Edit_ValidateFieldContent(TSClass_Record& validateRecord, TTS_ValidInfo& validInfo, String& editContent);
  void Edit_ValidateStaticFieldContent(TSClass_Record& validateRecord, TTS_ValidInfo& validInfo);
  void EDIT_ValidateRecordContent(TSClass_Record& validateRecord, const TSClass_IDList& fields,
                                  TTS_ValidInfo& validInfo);
  void Edit_SpellFieldContent(TStavixEditSpellChecker& editSpellChecker, TTS_ValidInfo& validInfo);
  // Records the invalid fields of every import record that is to be imported.
  void EDIT_ValidateImportData(const TSClass_IDList& ignoreFields);
  bool Edit_ValidG1TestID(const TSClass_Record& validateRecord, TTS_ValidInfo& validInfo, const String& testID) const;
  bool Edit_ValidDuplicateDepths(const TSClass_Record& validateRecord, TTS_ValidInfo& validInfo,
                                 const String& currentDepth) const;

  // --- statistics (TS_TableStatistics.cpp) ---
  void CalculateFieldStatistic(int fieldIndex, bool allowNegativeValue, TSummaryStatisticResults& statisticResults,
                               const TSClass_Record* excludeRecord) const;
  double CalculatePercentil(int fieldIndex, double percent) const;
  String CalculateStatisticMacro(const TSClass_FieldDef& fieldDef, int fieldIndex, const String& statisticName,
                                 const String& optionalFormat, const TSClass_Record* excludeRecord,
                                 const Ext_Str::TLocaleSettings& ls = Ext_Str::DefaultLocaleSettings()) const;
  void CalculateTimeStatistic(TStatisticMethods statisticMethods, int timeRange, bool timeRangePos, int startMonth,
                              TSClass_Table& resultTable, int dateField, int valueField, int resultFieldMean,
                              int resultFieldSum, int resultFieldMin, int resultFieldMinDate, int resultFieldMax,
                              int resultFieldMaxDate) const;
  void CalculateParameterStatistic(int timeXFieldIndex, int statisticFieldIndex,
                                   TSummaryStatisticResults& statisticResults, double& globalTimeXMin,
                                   double& globalTimeXMax) const;
  int CalculateRangeStatistic(int timeXFieldIndex, int statisticFieldIndex, TSummaryStatisticResults& statisticResults,
                              bool useNormValues) const;
  void Normiere(int aColumnIndex, double& aUsedScale, double& aMinVal);
  void Normiere(int aColumnIndex);
  void SelectByMesFrequency(int dateField, bool greaterEqual, double startValue, bool lessEqual, double stopValue);
  // Device points (field 0 y, 1 x, 4 flag) of the normalised curve of this
  // table (field 0 position 0..1, 1 value, 4 flag), appended to curvePoints.
  void CalculateCurvePoints(const TCurveWorld& world, TSClass_Table& curvePoints, bool drawStair,
                            bool drawToChartEnd) const;
  // The layers of the source tables (field 1 from, 2 to, 3 value) joined
  // into this table: from, to and the value of source i in field 3 + i.
  // The source tables are consumed.
  void CalculateSummaryLayerTable(const std::vector<TSClass_Table*>& source, bool checkHoles);

  // --- selections and value passes (TS_TableSelections.cpp) ---
  void MakeSelection(const String& aSelection, const String& multiJoker, const String& singleJoker);
  void TryMakeSelection(const String& aSelection, const String& multiJoker, const String& singleJoker);
  // The destination receives non-owning views of the selected records.
  void GetSelection(const String& aSelection, std::vector<TSClass_Record*>& aDstTable, const String& multiJoker,
                    const String& singleJoker) const;
  // This table becomes a copy of the source with negative values allowed,
  // restricted to the inventory ids (when a list is given) and with the
  // selectors applied ('%' any run, '_' one character).
  void PrepareDataForCalulation(const TSClass_Table& sourceTable, const std::vector<String>* invIDList,
                                StringView locationINVID, const std::vector<String>& selectors);
  void PrepareDataForCalulation(const TSClass_Table& sourceTable, const std::vector<String>& selectors);
  void CalculateSimpleParamFormel(const String& formel, int paramField);
  void MakeInterpretationAndUnitConvert(TSVO_InterpretationTypes whatToDo, TUnitConversionType conversionType);
  void MakeMesLoadInterpretationAndUnitConvert(TMESLoadOptions whatToDo, TUnitConversionType conversionType);
  // Converts the non-zero numbers of the fields with unit conversion.
  void UnitConvert(TUnitType unitType, TUnitConversionType conversionType);
  // Field definitions convert nothing into a unit system: the table stays unchanged.
  void UnitConvert(const TSClass_FieldDefs& aSysFieldDefs, const String& aUnitSystemGUID);
  void AddValuesToAllRecords(const TSClass_Record& source, int sourceCount, int startIndex, bool copyExtMesData);
  void ReCalculateOffsets(int zBegField, bool doSort, bool imperialUnit);
  // The records in the state trst_update recode their input codes.
  void RecodeInputCodes();
  // The records whose SMPID is one of the "|"-separated ids of the line
  // (non-owning, in the order of the ids).
  void GetMultipleMesRecords(const String& listEntry, std::vector<TSClass_Record*>& records) const;
  void BuildSMPDATTIM();
  void ConvertXLSDates();
  void FindMultipleMesRecords(std::vector<String>& aList, std::vector<String>& aNameList, bool useSmpName) const;
  void FindBoundRecords(double searchDateTime, StringView invID, TSClass_Record*& beforeRecord,
                        TSClass_Record*& exactRecord, TSClass_Record*& afterRecord) const;

 private:
  bool IsDepthNumb() const { return TableStructure()->Description()->IsDepthNumb(); }
  bool IsMain(const TSClass_Record* r, int layerCntFld) const { return r->GetValueInt(layerCntFld) == 0; }
  void RebuildOrder(const std::vector<TSClass_Record*>& order);
};

}  // namespace stavix
