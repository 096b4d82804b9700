// Records of the previous generation's object-type definitions ("LTPDEF.SYS"),
// location objects, input-mask registration ("MSKREG.SYS"), input masks and
// the validators of mask entries.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/LEG_Stream.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldValidate.h"

namespace stavix {

// ---------------------------------------------------------------- object types

// A field of a table structure (2070).
class TLTO_TblFldEntry : public TSObject {
 public:
  String FldName;
  char FldType = 0;  // field type letter
  uint8_t FldUnits1 = 0;  // length
  uint8_t FldUnits2 = 0;  // decimals
  uint8_t FldCnt = 0;
  int32_t FldOpt = 0;
  String FldLong, FldDict, FldGroup, FldUnit, FldFormat, FldDefault;

  void Load(TSReader& r) override;
  void Assign(const TSObject& source);
};

// The fields of a table structure (2071).
class TLTO_StrEntrys : public TColl {};

// A variable of an object type (2084).
class TLTO_LocTypeVar : public TSObject {
 public:
  String Descriptor;
  String DisplayName;
  int32_t VarOptions = 0;
  String VarValue;
  void Load(TSReader& r) override;
};

// An object type (2076).
class TLTO_LocType : public TSObject {
 public:
  String Descriptor;
  String DisplayName;
  int32_t LTypeOptions = 0;
  std::vector<String> LocTables;     // descriptors of the type's tables
  std::unique_ptr<TColl> LocVars;    // of TLTO_LocTypeVar
  void Load(TSReader& r) override;
};

// A table structure (2080).
class TLTO_LocStrs : public TSObject {
 public:
  String Descriptor;
  String DisplayName;  // from the idtext by LocStrTrc
  int32_t LocStrOptions = 0;
  int32_t LocStrTyp = 0;   // table type
  uint8_t LocStrTrc = 0;   // language code
  String LocStrInv;        // inventory descriptor
  std::unique_ptr<TColl> LocStrDes;  // of TLTO_TblFldEntry
  void Load(TSReader& r) override;
  bool IsMainTab() const { return (LocStrOptions & 1) != 0; }
};

// The object-type definitions (2081; identity "Stavix20-LTPDEF").
class TLTO_LTP : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> LTP_LocTypes;  // of TLTO_LocType
  std::unique_ptr<TColl> LTP_LocTabTy;  // of TLTO_LocStrs
  void Load(TSReader& r) override;
  // The table structure of a table type (see the rule in the source); nullptr when none.
  TLTO_LocStrs* LTPTableStructureByType(int32_t tableType) const;
};

// ---------------------------------------------------------------- mask registration

// A generic description (2073).
class TLTO_GenericDes : public TSObject {
 public:
  String Descriptor;
  String DisplayName;
  int32_t LT_Options = 0;
  void Load(TSReader& r) override;
  static std::unique_ptr<TLTO_GenericDes> Create(const String& descriptor, int32_t options, const String& displayName);
};

// The masks of one generic description (2082).
class TLTO_MaskList : public TSObject {
 public:
  String Gen_Desc;
  std::vector<String> Masken;  // mask descriptors
  void Load(TSReader& r) override;
};

// The mask registration (2083; identity "Stavix20-MSKREG").
class TLTO_MaskReg : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> LTP_MaskTypes;  // of TLTO_GenericDes
  std::unique_ptr<TColl> LTP_MaskList;   // of TLTO_MaskList
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- location objects

// A cell of a row (2001).
class TSVO_ListEntry : public TSObject {
 public:
  int16_t Idx = 0;  // column index
  String HDat;      // cell value
  void Load(TSReader& r) override;
};

// A row (2002).
class TSVO_Liste : public TSObject {
 public:
  std::unique_ptr<TColl> Data;  // of TSVO_ListEntry
  void Load(TSReader& r) override;
};

// The data of one table (2003).
class TSVO_ListData : public TSObject {
 public:
  String Descriptor;
  String DisplayName;
  int32_t LocStrOptions = 0;
  int32_t LocStrTyp = 0;
  uint8_t LocStrTrc = 0;
  String LocStrInv;
  std::unique_ptr<TColl> TabData;  // of TSVO_Liste
  void Load(TSReader& r) override;
};

// A location object (2000; identity "Stavix20-LOCOBJ").
class TSVO_LOCOBJ : public TSObject {
 public:
  TSTMVersion Version;
  uint16_t LocOptions = 0;
  String PrjIDCreate;  // project of creation
  int16_t LOCID = 0;
  std::unique_ptr<TLTO_GenericDes> GenLTP;  // the object type
  std::unique_ptr<TLTO_LTP> SVLTP;          // its definition
  std::unique_ptr<TColl> AllTables;         // of TSVO_ListData
  // Computed after reading.
  String LoadedINVID;
  bool ImperialUnits = false;
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- validators

class TVAL_PictureValid : public TSObject {  // 1554
 public:
  String Picture;
  void Load(TSReader& r) override;
};

class TVAL_RealValid : public TSObject {  // 1555
 public:
  uint8_t VorMin = 0, VorMax = 0, NachMin = 0, NachMax = 0;
  bool Signed = false;
  void Load(TSReader& r) override;
};

class TVAL_RangeValid : public TSObject {  // 1556
 public:
  int32_t Min = 0, Max = 0;
  void Load(TSReader& r) override;
};

class TVAL_LookUpValid : public TSObject {  // 1557
 public:
  std::vector<String> LookUpStr;
  void Load(TSReader& r) override;
};

class TVAL_DictValid : public TSObject {  // 1558
 public:
  int32_t Options = 0;  // dictionary input options
  void Load(TSReader& r) override;
  TVAL_InpFldType GetDictionaryInputType() const;
};

// ---------------------------------------------------------------- masks

enum TMaskEType : uint8_t { METext, MEStatic, MEFrame, MEEdit, MEVarText, MERadio, MEButton };

struct TMEntryParams {
  uint8_t EType = 0;  // TMaskEType
  String EText;
  String DataFld;
  uint8_t VType = 0;  // TVAL_VType ordinal
  std::unique_ptr<TSObject> VObj;  // the validator, nullptr when none
  String ShortHlp, LongHlp;
  bool Pflicht = false;  // required
  bool Disabled = false;
  uint8_t CharCase = 0;
  bool AsMemo = false;
  bool JoinFields = false;
};

// An entry of a mask page (2020).
class TMEntry : public TSObject {
 public:
  TMEntryParams Params;
  int16_t Left = 0, Top = 0, Height = 0, Width = 0;
  uint8_t Align = 0, Border = 0;
  uint32_t Color = 0;
  int16_t MEdReiF = 0;  // not in the stream

  void Load(TSReader& r) override;
  static std::unique_ptr<TMEntry> Create(uint8_t kind, uint8_t validationKind, const String& dataField, int16_t height,
                                         int16_t width, int16_t top, int16_t left, const String& text);
};

// A mask page (2021).
class TMaske : public TSObject {
 public:
  String Name;  // page caption
  int16_t DummyIntB16 = 0;
  std::unique_ptr<TColl> MaskItems;  // of TMEntry
  void Load(TSReader& r) override;
  int CountEntryType(uint8_t kind) const;
};

// An input mask (2022; identity "Stavix20-MASK", read as a text).
class TMasken : public TSObject {
 public:
  TSTMVersion Version;
  String Descriptor;
  String DisplayName;
  int32_t MaskOptions = 0;
  int32_t Width = 0, Height = 0;
  bool IsScaled = false;
  String Caption;
  std::unique_ptr<TColl> MaskPages;  // of TMaske
  int32_t MaskLanguage = 0;          // not in the stream

  void Load(TSReader& r) override;
  // Multiplies the geometry of the entries by the factor, rounding ties to even.
  void ScaleEntries(double factor);
  static std::unique_ptr<TMasken> Create(const String& descriptor, const String& caption, int32_t options,
                                         const String& displayName);
};

}  // namespace stavix
