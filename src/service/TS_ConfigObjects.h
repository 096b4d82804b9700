// Small configuration objects kept in settings and documents: the templates
// of new documents, the empty rich-text template, grid-interpolation
// command scripts, the parameter-change protocol of an import, the
// parameter list of a data sequence, the user's own settings and the load
// options of measurement data types.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "core/TimeRangeTypes.h"
#include "service/TS_DataTypeLoadMode.h"

namespace stavix {

class TSClass_HTTP_ProxyConfig;

class TSClass_ADC_NewDocument : public TS_Stavix {
  STAVIX_CLASS(TSClass_ADC_NewDocument, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 100; }
  String GetClipboardName() const override { return String(); }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // A GIS map, a layout graphic or a rich-text template.
  void ListViewUI_SelectNewClass(std::vector<const TS_ClassInfo*>& newClasses, String& name) const override;
};

// The rich-text text a new document starts from.
inline constexpr const char* kEmptyRTFTemplate =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031{\\fonttbl{\\f0\\fswiss\\fcharset0 Verdana;}}\\viewkind4\\uc1\\pard\\f0\\fs20\\par}";

class TSClass_ADC_NewRTFTemplate : public TS_Stavix {
  STAVIX_CLASS(TSClass_ADC_NewRTFTemplate, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 356; }
  String GetDocumentType() const override { return u"RTF"; }
  String GetClipboardName() const override { return String(); }
  TStavixStream* RTFTemplateData() const { return GetStreamProperty(1); }
  // Empties the stream, creating it when missing.
  void PrepareRTFTemplateData();
};

enum TSurferCSVTempFileFormat : uint8_t { sctf_US, sctf_LocalSettings };

class TSClass_CommandScript : public TS_Stavix {
  STAVIX_CLASS(TSClass_CommandScript, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7284); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 276; }
  String DisplayName() const { return GetPVString(1); }
  void SetDisplayName(const String& v) { SetPVString(1, v); }
  String DescriptionText() const { return GetPVString(2); }
  String Script() const { return GetPVString(3); }
  void SetScript(const String& v) { SetPVString(3, v); }
  TSurferCSVTempFileFormat CSVTempFileFormat() const { return TSurferCSVTempFileFormat(GetPVByte(4)); }
};

class TSClass_CommandScripts : public TS_Stavix {
  STAVIX_CLASS(TSClass_CommandScripts, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 277; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

enum dcpType : uint8_t { dcpAdd, dcpChange, dcpIgnore, dcpDelete, dcpError };

class TSClass_DataChangeProtocol : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataChangeProtocol, TS_Stavix)
 public:
  void InitProperties() override;
  // The kind's list joined with ";" and its count.
  String Parameters(dcpType type) const { return GetPVString(uint8_t(1 + 2 * type)); }
  int16_t ParameterCount(dcpType type) const { return GetPVInt16(uint8_t(2 + 2 * type)); }
  void AddParameter(dcpType type, const String& parameter);
  void Reset();
};

class TSClass_DataSeqParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataSeqParams, TS_Stavix)
 public:
  void InitProperties() override;
  // At least one parameter; sort ids follow the order.
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 132; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

class TSClass_User_Config : public TS_Stavix {
  STAVIX_CLASS(TSClass_User_Config, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6330); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 334; }
  TSClass_HTTP_ProxyConfig* HTTP_ProxyConfig() const;
};

class TSClass_MeasurementDataTypeLoadOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_MeasurementDataTypeLoadOptions, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  TDataTypeLoadMode DataTypeLoadMode() const { return TDataTypeLoadMode(GetPVByte(1)); }
  TTimeRange TimeRange() const { return TTimeRange(GetPVByte(2)); }
  int16_t RangeCount() const { return GetPVInt16(3); }
  void ResetValueInfo();
  // From 50 days before now, open at its end.
  bool GetCurrentLoadRange(double& rangeStart, bool& rangeStartDefined, bool& rangeEndDefined,
                           double& rangeEnd) const;

  int32_t RecordCount = 0;
  double MinDate = 0, MaxDate = 0;
};

void AddServiceConfigObjectClasses();

}  // namespace stavix
