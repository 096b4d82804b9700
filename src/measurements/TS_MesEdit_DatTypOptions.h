// The measurement editor's settings for one data type: measurement program,
// parameter group, graphic page, fast input with its time step, the default
// record and the colour rules of values, read from the user's settings.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"
#include "core/TS_StringList.h"
#include "model/TS_Record.h"

namespace stavix {

class TSClass_MeasurementDataType;

// Font style bits of a coloured value.
enum TMesValueFontStyle : uint8_t {
  mvfs_Bold = 1,
  mvfs_Italic = 2,
  mvfs_Underline = 4,
  mvfs_StrikeOut = 8,
};
using TMesValueFontStyles = uint8_t;

class TSClass_MesEdit_DatTypOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesEdit_DatTypOptions, TS_Stavix)
 public:
  // The measurement program of options that are not read from the settings.
  static constexpr const char16_t* kAdHoc = u"ad hoc";

  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;

  String MesProgram() const { return GetPVString(1); }
  void SetMesProgram(const String& v) { SetPVString(1, v); }
  String ParameterGroup() const { return GetPVString(2); }
  void SetParameterGroup(const String& v) { SetPVString(2, v); }
  bool ShowParameterGroups() const { return GetPVBoolean(3); }
  void SetShowParameterGroups(bool v) { SetPVBoolean(3, v); }
  bool ShowGraphics() const { return GetPVBoolean(5); }
  void SetShowGraphics(bool v) { SetPVBoolean(5, v); }
  String GraphicsPage() const { return GetPVString(6); }
  void SetGraphicsPage(const String& v) { SetPVString(6, v); }
  bool ShowExtMesValues() const { return GetPVBoolean(7); }
  void SetShowExtMesValues(bool v) { SetPVBoolean(7, v); }
  bool BelowLimitColor() const { return GetPVBoolean(8); }
  void SetBelowLimitColor(bool v) { SetPVBoolean(8, v); }
  String CompListName() const { return GetPVString(9); }
  void SetCompListName(const String& v) { SetPVString(9, v); }
  bool FastInput() const { return GetPVBoolean(10); }
  void SetFastInput(bool v) { SetPVBoolean(10, v); }
  int16_t RecordDefault() const { return GetPVInt16(11); }
  void SetRecordDefault(int16_t v) { SetPVInt16(11, v); }
  TSClass_StringList* GetColorList() const { return GetChild<TSClass_StringList>(12); }

  // The graphic page: 0 ColumnChart, 1 RowChart, 2 Plausibilities,
  // 3 Formulas, 4 ListCompare, 5 IonBalance (any other text 0); an unknown
  // index writes ColumnChart.
  int GetGraphicPageIndex() const;
  void SetGraphicPageIndex(int value);

  // Reads the options of the data type from the user's settings
  // ("ChildWindows\MesEdit", section = descriptor); nothing for "ad hoc".
  void ReadFromRegistry(const TSClass_MeasurementDataType& dataType);
  // Colour and style of a value by the colour rules; false when no
  // condition holds (the style bits are cleared either way).
  bool GetColorByExpr(StringView AFieldName, double AValue, uint32_t& AFontColor, TMesValueFontStyles& AStyle) const;
  // The date-time advanced by the time step of fast input.
  double AddTimeSpan(double D) const;

  // --- run-time fields ---
  int32_t TimeSpanYear = 0, TimeSpanMonth = 0, TimeSpanDay = 0, TimeSpanHour = 0, TimeSpanMinute = 0;
  StavixPtr<TSClass_Record> DataDefaults;
};

}  // namespace stavix
