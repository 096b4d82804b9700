// Records of the previous generation's measurement definitions: the inventory
// definition ("INVDEF.SYS"), the data-type options ("DTOPTION.SDO"), the
// comparison lists ("COMPLIST.SYS"), the measurement methods, the import
// filters of soundings and of SEP layer records ("IMEXFLTR.SYS") and the data
// selections nested in layouts, charts and queries.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/LEG_RecordsObjectTypes.h"
#include "objects/TS_SEPRecords.h"
#include "legacy/LEG_Stream.h"

namespace stavix {

// ---------------------------------------------------------------- inventory definition

// Descriptor, display name and options (2100).
class TIVO_GenericDes : public TSObject {
 public:
  String IV_Desc;  // desc4
  String IV_Name;
  int32_t IV_Options = 0;
  void Load(TSReader& r) override;
};

// A keyboard short cut (2150).
class TBAO_ShortCut : public TSObject {
 public:
  bool Shift = false, Ctrl = false, Alt = false;
  String Letter;
  void Load(TSReader& r) override;
  static std::unique_ptr<TBAO_ShortCut> Create(bool shift, const String& letter, bool alt, bool ctrl);
};

// A parameter field with its source (2118).
class TIVO_ExtField : public TSObject {
 public:
  String OrgName;  // source name
  String OrgUnit;  // source unit
  String ExtTabName, ExtTabUnit;
  std::vector<String> Properties;
  int32_t Param_ID = 0;
  std::unique_ptr<TLTO_TblFldEntry> FieldObj;
  String ExtTabField;  // not in the stream
  void Load(TSReader& r) override;
  static std::unique_ptr<TIVO_ExtField> Create();
};

// A parameter group (2101).
class TIVO_STFGRP : public TIVO_GenericDes {
 public:
  String STF_Tab;  // table
  int16_t STF_CNT = 0;
  std::unique_ptr<TColl> STF_Fields;  // of TIVO_ExtField
  void Load(TSReader& r) override;
};

// A data type (2102).
class TIVO_DATTYP : public TIVO_GenericDes {
 public:
  std::unique_ptr<TColl> STF_GRPS;  // of TIVO_STFGRP
  std::unique_ptr<TBAO_ShortCut> ShortCut;
  void Load(TSReader& r) override;
};

// An inventory type (2103).
class TIVO_INVTYP : public TIVO_GenericDes {
 public:
  std::vector<String> DatTypes;  // its data types' descriptors
  void Load(TSReader& r) override;
};

// The inventory definition (2104; identity "Stavix20-INVDEF").
class TIVO_INV : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> INV_InvTypes;  // of TIVO_INVTYP
  std::unique_ptr<TColl> INV_DatTypes;  // of TIVO_DATTYP
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- data-type options

class TDTO_Filter : public TSObject {  // 2120
 public:
  String FL_Name;
  std::vector<String> FL_Expressions;
  int32_t FL_Options = 0;
  void Load(TSReader& r) override;
};

class TDTO_ColorSheme : public TSObject {  // 2121
 public:
  String CS_Name;
  std::vector<String> CS_Colors;
  int32_t CS_Options = 0;
  void Load(TSReader& r) override;
};

class TDTO_CalcFormula : public TSObject {  // 2122
 public:
  String CF_Name, CF_Formula;
  int32_t CF_Options = 0;
  void Load(TSReader& r) override;
};

class TDTO_Plausibility : public TSObject {  // 2134
 public:
  String PL_Name, PL_Expression, PL_Message;
  int32_t PL_Options = 0;
  void Load(TSReader& r) override;
  bool GetEnabled() const { return (PL_Options & 1) != 0; }
  bool GetIsErrorType() const { return (PL_Options & 8) != 0; }
  bool GetIsMessageType() const { return (PL_Options & 8) == 0; }
};

// A measurement program (2126).
class TDTO_FieldList : public TSObject {
 public:
  String FD_Name;
  std::vector<String> FD_Fields;
  int32_t FD_Options = 0;
  bool FD_Standard = false;
  void Load(TSReader& r) override;
};

// The options of one data type (2123).
class TDTO_DatType : public TSObject {
 public:
  String IV_Desc;
  std::unique_ptr<TColl> Fields;    // of TDTO_FieldList
  std::unique_ptr<TColl> Filters;   // of TDTO_Filter
  std::unique_ptr<TColl> Colors;    // of TDTO_ColorSheme
  std::unique_ptr<TColl> Plausibs;  // of TDTO_Plausibility
  std::unique_ptr<TColl> Formeln;   // of TDTO_CalcFormula
  void Load(TSReader& r) override;
};

class TDTO_SetOfOptions : public TSObject {  // 2124
 public:
  String SO_Name;
  std::unique_ptr<TColl> SO_DTOptions;  // of TDTO_DatType
  int32_t SO_Options = 0;
  void Load(TSReader& r) override;
};

// The data-type options (2125; identity "Stavix20-DTOPTIONS").
class TDTO_DTOptions : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> SetsOfOptions;  // of TDTO_SetOfOptions
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- comparison lists

class TBWO_CompListEntry : public TSObject {  // 2105
 public:
  std::unique_ptr<TLTO_TblFldEntry> Field;  // the parameter
  double Value = 0;                         // limit value
  std::vector<String> Faktoren;
  int32_t Options = 0;
  String Formula;
  void Load(TSReader& r) override;
};

class TBWO_CompList : public TSObject {  // 2106
 public:
  String ListName, Short, Stand;
  std::unique_ptr<TColl> CompListEntry;  // of TBWO_CompListEntry
  std::vector<String> Formeln;
  int32_t Options = 0;
  void Load(TSReader& r) override;
};

class TBWO_CompListGroup : public TSObject {  // 2107
 public:
  String GroupName, Short;
  std::unique_ptr<TColl> Group;  // of TBWO_CompList
  std::vector<String> Formeln;
  int32_t Options = 0;
  void Load(TSReader& r) override;
};

class TBWO_DatTypListen : public TSObject {  // 2108
 public:
  String DatTyp;
  std::unique_ptr<TColl> Listen;  // of TBWO_CompListGroup
  int32_t Options = 0;
  void Load(TSReader& r) override;
};

// The comparison lists (2109; identity "Stavix20-CompListObj").
class TBWO_CompListObj : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> CompObj;  // of TBWO_DatTypListen
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- methods

class TIVO_Methode : public TSObject {  // 2127
 public:
  int32_t MethodId = 0;
  String Name, Comment, DIN, EU_Norm, ISO_Norm;
  void Load(TSReader& r) override;
};

class TIVO_DatTypMethoden : public TSObject {  // 2128
 public:
  String DatTypDesc;
  std::unique_ptr<TColl> DTMethoden;  // of TIVO_Methode
  void Load(TSReader& r) override;
};

// The measurement methods (2129; identity "Stavix20-Methoden").
class TIVO_Methoden : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> Methoden;  // of TIVO_DatTypMethoden
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- selections

class TIVO_Selector : public TIVO_GenericDes {  // 2130
 public:
  std::vector<String> Filter, Fields;
  String StartDate, EndDate, StartTime, EndTime;
  String SmpName;  // sample name
  void Load(TSReader& r) override;
  String GetFilterString() const;
};

class TIVO_DatSelection : public TIVO_GenericDes {  // 2131
 public:
  std::unique_ptr<TColl> Selectors;  // of TIVO_Selector
  void Load(TSReader& r) override;
  bool IsForAllDatTypes() const { return (IV_Options & 1) != 0; }
};

// The data selections (2132; identity "Stavix30-Selection"), a collection of
// TIVO_DatSelection.
class TIVO_Selections : public TColl {
 public:
  TSTMVersion Version;
  void Load(TSReader& r) override;
};

// An inventory id (2133).
class TSVO_InvID : public TSObject {
 public:
  String FInvID;
  void Load(TSReader& r) override;
  static std::unique_ptr<TSVO_InvID> Create(const String& invId);
  const String& GetInvIDAsString() const { return FInvID; }
};

// ---------------------------------------------------------------- import filters

// A sounding import filter (2007).
class TSVO_SONFltr : public TSObject {
 public:
  String Descriptor;
  String DisplayName;
  int32_t Options = 0;
  bool IsUniPlot = false;
  int16_t ColOffset = 0;  // first data column
  int16_t ColNumb = 0;    // number of series
  int16_t DepthNumb = 0;  // depth column
  char DecChar = 0;       // decimal separator
  int16_t DefRedukF = 0;  // reduction factor (0 read as 1)
  std::array<int16_t, 16> DecV{};
  std::array<String, 16> SeriesName;
  void Load(TSReader& r) override;
};

// The sounding import filters (2008; identity "Stavix-SONFLT").
class TSVO_SONFltrs : public TColl {
 public:
  TSTMVersion Version;
  void Load(TSReader& r) override;
};

// A SEP import filter as stored (2005), read into the location objects'
// filter (TSVO_SEPFltr; its entries, 2004, are TSVO_SEPEntry).
class TLegacySEPFltr : public TSVO_SEPFltr {
 public:
  void Load(TSReader& r) override;
};

// The SEP import filters (2006; identity "Stavix20-IXFLTS", read as a text).
class TSVO_SEPFltrs : public TColl {
 public:
  TSTMVersion Version;
  void Load(TSReader& r) override;
  // The first filter whose head descriptor equals the descriptor, ASCII
  // letters compared without case; nullptr when none.
  const TSVO_SEPFltr* GetFltr(const String& descriptor) const;
};

}  // namespace stavix
