// Records of the previous generation's dictionary registration ("DICREG.SYS")
// and code dictionaries: codes, long texts in up to 32 languages, sign
// definitions, parameters, the code tree and the syntax type lists.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/LEG_Stream.h"

namespace stavix {

// ---------------------------------------------------------------- registration

// A dictionary of the registration (2050).
class TWBO_DicType : public TSObject {
 public:
  String Descriptor;
  String DisplayName;  // from the idtext by Dic_DefLng
  int32_t DicOptions = 0;
  uint8_t Dic_DefLng = 0;  // default language code
  String Dic_Char;         // code delimiters
  bool Dic_ExtWB = false;  // kept in a database
  String Dic_ExtTab, Dic_ExtTabCode, Dic_ExtTabLong, Dic_ExtTabNorm;
  void Load(TSReader& r) override;
};

// The registration (2051; identity "Stavix20-DICREG").
class TWBO_DicReg : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TColl> WBO_DicTypes;  // of TWBO_DicType
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- codes and texts

// A code (2040).
class TWBO_CItem : public TSObject {
 public:
  String Code_Inp;  // the code
  String Code_Db;   // as stored in the database
  int32_t Code_Opt = 0;
  int16_t LongIdx = 0;  // default long text in LongTab
  void Load(TSReader& r) override;
};

// A long text (2041).
class TWBO_LItem : public TSObject {
 public:
  String Code_Txt;
  int16_t KurzIdx = 0;  // its code in CodeTab
  void Load(TSReader& r) override;
};

// Codes keyed by Code_Inp (2042).
class TWBO_CodeC : public TSortedByStringColl {
 public:
  String KeyOf(const TSObject* item) const override;
};

// Long texts keyed by Code_Txt (2043).
class TWBO_LongC : public TSortedByStringColl {
 public:
  String KeyOf(const TSObject* item) const override;
};

// Long texts of one language keyed by KurzIdx (2044; signed 16-bit keys).
class TWBO_LongIdx : public TSortedColl {
 public:
  int Compare(int64_t a, int64_t b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  int64_t KeyOf(const TSObject* item) const override;
};

// ---------------------------------------------------------------- sign definitions

// The sign definition of a code in one language (2046).
class TWBO_SignDef : public TSObject {
 public:
  uint8_t TrcDrv = 0;  // language code
  int32_t Opt1 = 0, Opt2 = 0, Opt3 = 0;
  String DinKurz;  // norm short text
  int16_t SignNr1 = 0, SignNr2 = 0;
  uint32_t SignC = 0;  // sign colour
  uint32_t BackC = 0;  // background colour
  uint32_t LineC = 0;
  uint8_t RelWide = 0;  // bar width in percent
  String RelFormel;     // percentage formula
  double RelStart = 0;  // not in the stream
  int32_t Quanti = 0;   // not in the stream

  void Load(TSReader& r) override;
  bool IsEmpty() const;
  static std::unique_ptr<TWBO_SignDef> Create(uint8_t languageCode, double relStart, uint8_t relWide, uint32_t backC,
                                              uint32_t signC, int16_t signNr1, int16_t signNr2, const String& dinKurz,
                                              int32_t opt1, int32_t opt2, int32_t opt3);
};

// The sign definitions and syntax type lists of a code (2047).
class TWBO_CodeDIN : public TSObject {
 public:
  String SignCode;
  std::unique_ptr<TColl> SignDefs;  // of TWBO_SignDef
  std::vector<String> S3Types, S3Transitions, S3Attributes;

  void Load(TSReader& r) override;
  // The first sign definition of the language code; nullptr when none.
  TWBO_SignDef* ReturnSignDef(uint8_t languageCode) const;
  static std::unique_ptr<TWBO_CodeDIN> Create(const String& signCode, std::unique_ptr<TColl> signDefs);
};

// Sign data keyed by SignCode (2048).
class TWBO_DINTAB : public TSortedByStringColl {
 public:
  String KeyOf(const TSObject* item) const override;
  // An empty code is not found; with a number other than 0 the code followed
  // by the number is searched first.
  bool SearchCode(const String& code, int& index, uint8_t number) const;
};

// A dictionary parameter (2045).
class TWBO_DicPar : public TSObject {
 public:
  String ParamName;
  uint8_t ParamTrc = 0;  // language code
  String ParamTxt;
  std::unique_ptr<TWBO_CodeDIN> ParamDIN;

  void Load(TSReader& r) override;
  bool IsTYP() const;
  int32_t GetTypeNumber() const;
};

// ---------------------------------------------------------------- code tree

enum TWBO_TreeEntryType : uint8_t { DicTet_Unknown, DicTet_Class, DicTet_Code };

// A node of the code tree (2055).
class TWBO_TreeEntry : public TSObject {
 public:
  uint32_t EntryID = 0, ParentID = 0, SortID = 0;
  uint8_t EntryType = 0;   // TWBO_TreeEntryType
  uint16_t EntryIdx = 0;   // position in the class list or the code table
  uint32_t AbsoluteIdx = 0;
  void Load(TSReader& r) override;
};

// Tree entries keyed by EntryID, unsigned (2056).
class TWBO_SortedTreeEntries : public TSortedColl {
 public:
  int Compare(int64_t a, int64_t b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  int64_t KeyOf(const TSObject* item) const override;
};

// A working list of tree entries ordered by SortID (unsigned); the entries
// stay owned by their tree. With duplicates not allowed an entry of an equal
// key is left out (never freed: the tree owns it).
using TWBO_SortIDTreeEntries = TLegSortIDEntries<TWBO_TreeEntry>;

// The code tree (2057).
class TWBO_TreeEntries : public TSObject {
 public:
  std::unique_ptr<TWBO_SortedTreeEntries> TreeEntries;
  void Load(TSReader& r) override;
  static std::unique_ptr<TWBO_TreeEntries> Create();
  TWBO_TreeEntry* GetByEntryID(uint32_t id) const;
  void GetSortedChildEntries(uint32_t parentId, TWBO_SortIDTreeEntries& list) const;
};

// A class of the code tree (2053).
class TWBO_TreeClassEntry : public TSObject {
 public:
  String TreeClassName;
  uint16_t TreeClassOpt = 0;
  String TreeClassData;
  void Load(TSReader& r) override;
};

// The classes of the code tree (2054).
class TWBO_TreeClassEntries : public TSObject {
 public:
  std::unique_ptr<TColl> TreeClassEntries;  // of TWBO_TreeClassEntry
  void Load(TSReader& r) override;
  static std::unique_ptr<TWBO_TreeClassEntries> Create();
};

// ---------------------------------------------------------------- dictionary

// A code dictionary (2049; identity "Stavix20-DICSTM").
class TWBO_DIC : public TSObject {
 public:
  TSTMVersion Version;
  String Descriptor;
  String DisplayName;  // from the idtext by Dic_DefTrc
  int32_t DicOptions = 0;
  int16_t Dic_DefTrc = 0;  // default language code
  String Dic_Char;
  std::unique_ptr<TWBO_CodeC> CodeTab;
  std::unique_ptr<TWBO_LongC> LongTab;                   // default language
  std::array<std::unique_ptr<TWBO_LongIdx>, 32> LngTabs;  // language codes 1 to 32
  std::unique_ptr<TColl> Dic_Params;  // of TWBO_DicPar
  std::unique_ptr<TWBO_DINTAB> Dic_DinTab;
  std::unique_ptr<TColl> Din_Params;  // of TWBO_DicPar
  std::vector<String> ExtIntCode;
  std::unique_ptr<TWBO_TreeEntries> Dic_Tree;
  std::unique_ptr<TWBO_TreeClassEntries> Dic_TCE;

  void Load(TSReader& r) override;
  TWBO_CodeDIN* CODE_GetSignDefs(const String& code) const;
  // Table 0: Dic_Params, 1: Din_Params; nullptr otherwise or when not found.
  TWBO_DicPar* FindSysVar(int table, const String& name, uint8_t languageCode) const;
  String FindSysVarText(int table, const String& name, uint8_t languageCode) const;
  int32_t GetNormTypeOfType(const String& type) const;
};

}  // namespace stavix
