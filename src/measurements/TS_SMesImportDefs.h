// The stored definition of a measurement import: the data source, the links
// of source values to measurement points, the links of source columns to
// data-type fields (with a factor), the validation and record options, and
// a small sorted string index the import finds existing samples with.
#pragma once

#include <set>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_FieldDef;
class TSClass_MeasurementDataType;
class TSClass_Record;
class TSClass_StringList;
class TSClass_Table;
class TSClass_TableStructure;

// Kept as a byte through the casts in ImportFormat and SetImportFormat. Reordering the names or
// inserting one before the end would change the meaning of values already stored; the same goes
// for the two enums below.
enum class TSMesImportFormat : uint8_t { smipfo_sdm, smipfo_ldm, smipfo_octoware };
enum class TSMesImportRecordSearchBy : uint8_t { smirsb_SmpDate, smirsb_SmpName, smirsb_SmpID };
enum class TSMesImportRecordUpdateType : uint8_t { smirup_Replace, smirup_Extend, smirup_Ignore };

// The settings of a source with one value per row.
class TSClass_SMesImportDataSourceLDM : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportDataSourceLDM, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_StringList* GroupFields() const;
  // Gives the group fields as a plain vector copy, so changing the result does not change the
  // stored list.
  std::vector<String> GroupFieldList() const;
  String ParameterField() const { return GetPVString(2); }
  void SetParameterField(const String& v) { SetPVString(2, v); }
  String ValueField() const { return GetPVString(3); }
  void SetValueField(const String& v) { SetPVString(3, v); }
};

// Says where the source data lies and how to read it. The LDM child hangs below it as property 5
// whatever the import format is, so OptionsLDM does not depend on ImportFormat.
class TSClass_SMesImportDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  String TableName() const { return GetPVString(1); }
  void SetTableName(const String& v) { SetPVString(1, v); }
  bool FirstLineHeader() const { return GetPVBoolean(2); }
  void SetFirstLineHeader(bool v) { SetPVBoolean(2, v); }
  String DateFormat() const { return GetPVString(3); }
  void SetDateFormat(const String& v) { SetPVString(3, v); }
  // The byte is cast without a range check, so a stored value beyond the last name comes back as
  // it is and a switch over it needs a default.
  TSMesImportFormat ImportFormat() const { return TSMesImportFormat(GetPVByte(4)); }
  void SetImportFormat(TSMesImportFormat v) { SetPVByte(4, uint8_t(v)); }
  TSClass_SMesImportDataSourceLDM* OptionsLDM() const { return GetChild<TSClass_SMesImportDataSourceLDM>(5); }
};

// Links of source values to measurement points. The offered measurement
// points play the part of the in-memory dictionary of codes and long texts.
class TSClass_SMesImportMesPointLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportMesPointLink, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 250; }

  String LinkField() const { return GetPVString(1); }
  void SetLinkField(const String& v) { SetPVString(1, v); }
  // Column 0 holds the measurement point and column 1 the source value. The columns exist only
  // after SetDefaults has run.
  TSClass_Table* LinkItems() const;

  // Run-time: the source values and measurement points offered.
  std::vector<String> DataSourceItems;
  // The codes alone, in the order of MesPointDictionary. SetupMesPoints fills the two together, so
  // anything that changes one has to keep the other in step.
  std::vector<String> INVIDs;
  // The measurement-point dictionary: code and long text per line offered.
  std::vector<std::pair<String, String>> MesPointDictionary;
  // IsValidLink and GetINVID ask this first: without a dictionary no link counts as valid and no
  // point is found.
  bool HasMesPointDictionary() const { return !MesPointDictionary.empty(); }
  bool DictionaryHasCode(StringView code) const;

  // Parameters are in the order of the table's columns, point first and source value second.
  void AddLink(const String& mesPointStavix, const String& mesPointDataSource);
  // Replaces the links by the lines "left=right"; the left side of the first line.
  String ImportLinks(const std::vector<String>& links, bool stavixLeft);
  // Call it after the links are in the table, since it derives the offered points and source
  // values from them.
  void PrepareAddedLinks(const String& linkField);
  void SetupMesPoints(const std::vector<String>& mesPointNames);
  void SetupColumnWidths();
  void SetupDataSourceItems(const TSClass_Table* importData);
  bool IsValidLink(const TSClass_Record& record) const;
  // True if at least one link was removed. Both offered lists have to be filled before, as a link
  // is judged by them.
  bool DeleteInvalid();
  bool HasMesPointStavix(StringView mesPointStavix) const;
  bool HasMesPointDataSource(StringView mesPointDataSource) const;
  String GetINVID(StringView mesPointDataSource) const;
  // True if at least one link was added; existing links are never changed or replaced.
  bool AutoLink();
};

// Links of source columns to data-type fields: long name, field name,
// source column, unit, factor per record.
class TSClass_SMesImportParameterLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportParameterLink, TS_Stavix)
 public:
  // Column positions in the link table. They have to agree with the field order of the system
  // structure that SetDefaults assigns, because records are read and written by index.
  static constexpr int kLinkLong = 0, kLinkField = 1, kLinkSource = 2, kLinkUnit = 3, kLinkFactor = 4;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }

  String DataTypeDesc() const { return GetPVString(1); }
  void SetDataTypeDesc(const String& v) { SetPVString(1, v); }
  TSClass_Table* LinkItems() const;

  // Run-time: the source columns and data-type fields offered.
  std::vector<String> DataSourceItems;
  // The object stays owned by this class. Its content is replaced by the next SetupDataTypeFields,
  // so don't hold on to single fields across that call.
  TSClass_FieldDefs* DataTypeFields() const { return dataTypeFields_.get(); }

  // A null data type leaves the list empty. With addExtMesParamFields the data type's value-table
  // fields are offered too, except for a fixed set of names.
  void SetupDataTypeFields(const TSClass_MeasurementDataType* dataType, bool addExtMesParamFields);
  void AddSampleTableFields(const TSClass_TableStructure& sampleTableStructure);
  // Use this overload when the field definition is known: long name, unit and the rule for the
  // factor are taken from it.
  void AddLink(const TSClass_FieldDef& dataTypeField, const String& parameterDataSource, const String& factor);
  // Use this one when only the destination's name is known. It stores no unit and checks neither
  // the name nor the factor.
  void AddLink(const String& parameterDestination, const String& parameterDataSource, const String& factor);
  // The data type may be null; the links are then stored by field name only and CheckLinks can
  // complete them later.
  void ImportLinks(const TSClass_MeasurementDataType* dataType, const std::vector<String>& links);
  void CheckLinks(const TSClass_MeasurementDataType& dataType);
  bool IsValidLink(const TSClass_Record& record) const;
  bool DeleteInvalid();
  bool HasDataTypeParameter(StringView dataTypeParameter) const;
  bool HasParameterDataSource(StringView parameterDataSource) const;
  // The linked field name and its factor; empty (factor unchanged) without a link.
  String GetDataTypeFieldName(StringView parameterDataSource, double& factor) const;
  String GetDataSourceFieldName(StringView dataTypeParameter) const;
  bool AutoLink();
  void PrepareDataTypeLinks(const TSClass_MeasurementDataType& dataType);

 private:
  // Created in InitRuntimeFields and released in FreeRuntimeFields, so it is valid only between
  // the two.
  StavixPtr<TSClass_FieldDefs> dataTypeFields_;
};

// Switches for how values are treated on import. A date or name to fill in is held apart from the
// switch that turns it on, so AutoDate and AutoName may hold a value while UseAutoDate or
// UseAutoName is off.
class TSClass_SMesImportOptionsValidation : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportOptionsValidation, TS_Stavix)
 public:
  void InitProperties() override;
  bool RoundNumbers() const { return GetPVByte(1) != 0; }
  void SetRoundNumbers(bool v) { SetPVByte(1, v); }
  bool CutText() const { return GetPVByte(2) != 0; }
  void SetCutText(bool v) { SetPVByte(2, v); }
  bool IgnorePlausibilityErrors() const { return GetPVByte(3) != 0; }
  void SetIgnorePlausibilityErrors(bool v) { SetPVByte(3, v); }
  bool UseAutoDate() const { return GetPVByte(4) != 0; }
  void SetUseAutoDate(bool v) { SetPVByte(4, v); }
  // A date-time carried as a double; the parameter import stores 0 when the date is given but
  // empty.
  double AutoDate() const { return GetPVTDateTime(5); }
  void SetAutoDate(double v) { SetPVTDateTime(5, v); }
  bool UseAutoName() const { return GetPVByte(6) != 0; }
  void SetUseAutoName(bool v) { SetPVByte(6, v); }
  String AutoName() const { return GetPVString(7); }
  void SetAutoName(const String& v) { SetPVString(7, v); }
  bool DetailProtocol() const { return GetPVByte(8) != 0; }
  void SetDetailProtocol(bool v) { SetPVByte(8, v); }
  bool CalcRecordChanges() const { return GetPVByte(9) != 0; }
  void SetCalcRecordChanges(bool v) { SetPVByte(9, v); }
};

// Says whether new records are added and existing ones updated, by what an existing sample is
// found and how it is updated. Adding and updating are separate switches, so both can be on
// together.
class TSClass_SMesImportOptionsRecords : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportOptionsRecords, TS_Stavix)
 public:
  void InitProperties() override;
  bool AddRecords() const { return GetPVByte(1) != 0; }
  void SetAddRecords(bool v) { SetPVByte(1, v); }
  bool UpdateRecords() const { return GetPVByte(2) != 0; }
  void SetUpdateRecords(bool v) { SetPVByte(2, v); }
  TSMesImportRecordSearchBy SearchBy() const { return TSMesImportRecordSearchBy(GetPVByte(3)); }
  void SetSearchBy(TSMesImportRecordSearchBy v) { SetPVByte(3, uint8_t(v)); }
  TSMesImportRecordUpdateType UpdateType() const { return TSMesImportRecordUpdateType(GetPVByte(4)); }
  void SetUpdateType(TSMesImportRecordUpdateType v) { SetPVByte(4, uint8_t(v)); }
};

// Joins the two option groups as child objects. They are created with the properties in
// InitProperties, so settings are changed through the returned pointers and not by replacing a
// group.
class TSClass_SMesImportOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SMesImportOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 374; }
  TSClass_SMesImportOptionsValidation* Validation() const { return GetChild<TSClass_SMesImportOptionsValidation>(1); }
  TSClass_SMesImportOptionsRecords* Records() const { return GetChild<TSClass_SMesImportOptionsRecords>(2); }
};

// One entry of the index below: a search text and the ID it leads to.
class TSClass_StringSearchID : public TS_Stavix {
  STAVIX_CLASS(TSClass_StringSearchID, TS_Stavix)
 public:
  void InitProperties() override;
  // Sorting by this value is the same idea as in SetDefaults of the collection, which compares
  // SearchString directly.
  Variant GetSortValue() const override { return Variant::FromString(SearchString()); }
  String SearchString() const { return GetPVString(1); }
  void SetSearchString(const String& v) { SetPVString(1, v); }
  int32_t StringID() const { return GetPVInt32(2); }
  void SetStringID(int32_t v) { SetPVInt32(2, v); }
};

// Sorted by SetDefaults; the search compares texts exactly (code units).
class TSClass_StringSearchIDs : public TS_Stavix {
  STAVIX_CLASS(TSClass_StringSearchIDs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void SetDefaults() override;
  // The cast relies on GetCollectionClassInfo naming TSClass_StringSearchID as the collection's
  // class. It has no range check of its own; the search methods test the index before they call
  // it.
  TSClass_StringSearchID* Item(int i) const { return static_cast<TSClass_StringSearchID*>(At(i)); }
  void AddStringID(const String& searchString, int32_t stringID);
  int32_t FindStringID(StringView searchString) const;
  int32_t FindPrevID(StringView searchString) const;
  int32_t FindNextID(StringView searchString) const;

 private:
  // Position of an exact match or -1; the three public searches build on it and so share its need
  // for sorted entries.
  int FindIndex(StringView searchString) const;
};

}  // namespace stavix
