// Records of the previous generation's object queries, layer-description
// queries, project parameters and project document trees.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_Stream.h"

namespace stavix {

// ---------------------------------------------------------------- object queries

enum TSQ_ObjQuerySubType : uint8_t { lqst_LOC, lqst_MES };
enum TSQ_ObjQueryType : uint8_t { lqt_SinglePrjSQL, lqt_MultiPrjSQL, lqt_Group };
enum TSQ_ObjQueryArt : uint8_t { lqa_AllLocs, lqa_LocTypes, lqa_User, lqa_InvTypes, lqa_SysConfig, lqa_ExtObj };
enum TSQ_ObjectType : uint8_t { lqot_Unknown, lqot_Location, lqot_Mespoint, lqot_Project, lqot_DataBase };

class TSQ_AndClausel : public TSObject {  // 3602
 public:
  String TabField, Clausel;
  void Load(TSReader& r) override;
};

class TSQ_OrClausel : public TSObject {  // 3603
 public:
  std::unique_ptr<TColl> AndClausels;  // of TSQ_AndClausel
  void Load(TSReader& r) override;
};

class TSQ_VisualField : public TSObject {  // 3604
 public:
  String VisField, ExtText;
  uint8_t SortOrder = 0;  // above 2 read as 2
  void Load(TSReader& r) override;
};

// A partial query (3605).
class TSQ_Abfrage : public TSObject {
 public:
  String QName, QType;
  std::unique_ptr<TColl> Where;      // of TSQ_OrClausel
  std::unique_ptr<TColl> VisFields;  // of TSQ_VisualField
  bool UseAlternateSQL = false;
  String AlternateSQL;
  void Load(TSReader& r) override;
};

// Common base of the objects of a group query (no stream type id).
class TSQ_BasicObj : public TSObject {};

class TSQ_Location : public TSQ_BasicObj {  // 3600
 public:
  int16_t QuIdx = 0, FPrjIdx = 0;
  String FPrjID;
  int16_t FLocID = 0;
  String LocName;
  void Load(TSReader& r) override;
};

class TSQ_InvID : public TSQ_BasicObj {  // 3601
 public:
  int16_t QuIdx = 0, FPrjIdx = 0;
  std::unique_ptr<TSVO_InvID> InvIDObj;
  String MesName;
  void Load(TSReader& r) override;
  String InvIDAsString() const { return InvIDObj ? InvIDObj->FInvID : String(); }
};

class TSQ_Object : public TSQ_BasicObj {  // 3614
 public:
  uint8_t ObjType = 0;  // TSQ_ObjectType
  int16_t FPrjIdx = 0;
  std::unique_ptr<TSVO_InvID> InvIDObj;
  String VisName;
  void Load(TSReader& r) override;
};

// An object query (3606; identity "Stavix30-LOCMESQUERY").
class TSQ_ObjQuery : public TSObject {
 public:
  TSTMVersion Version;
  String LocQueryName;
  uint8_t ObjQuerySubType = 0;  // TSQ_ObjQuerySubType
  uint8_t ObjQueryType = 0;     // TSQ_ObjQueryType
  uint8_t ObjQueryArt = 0;      // TSQ_ObjQueryArt
  bool ShowValues = false;
  std::unique_ptr<TColl> TeilAbfragen;  // of TSQ_Abfrage
  std::unique_ptr<TColl> QueryPrjList;  // the projects of a group
  std::unique_ptr<TColl> QueryObjList;  // of TSQ_Location and TSQ_InvID
  uint8_t TeilQuerySortO = 0;           // 0 none, 1 ascending, 2 descending
  std::unique_ptr<TIVO_Selections> Selections;
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- layer queries

// Object id and name (no stream type id).
class TSVO_IDNameObj : public TSObject {
 public:
  uint16_t ObjID = 0;
  String ObjName;
 protected:
  void LoadIDName(TSReader& r);
};

// Id and name with a list of ids (no stream type id).
class TSVQ_IDSammlung : public TSVO_IDNameObj {
 public:
  String IDList;  // comma-separated ids
  void Load(TSReader& r) override;
};

// A record holding one collection (no stream type id).
class TSVQ_ObjColl : public TSObject {
 public:
  std::unique_ptr<TColl> Objekte;
  void Load(TSReader& r) override;
  static void CreateEmpty(TSVQ_ObjColl& c) { c.Objekte = std::make_unique<TColl>(); }
};

class TSVQ_Clausels : public TSVQ_ObjColl {};      // 3609
class TSVQ_Layers : public TSVQ_ObjColl {};        // 3611
class TSVQ_Pakete : public TSVQ_ObjColl {};        // 3616
class TSVQ_Folgen : public TSVQ_ObjColl {};        // 3619
class TSVQ_Klassen : public TSVQ_ObjColl {};       // 3620
class TSVQ_Generals : public TSVQ_ObjColl {};      // 3621
class TSVQ_Abfolgen : public TSVQ_ObjColl {};      // 3622
class TSVQ_Calculations : public TSVQ_ObjColl {};  // 3627

class TSVQ_SearchDef : public TSObject {  // 3607
 public:
  String SingleDef, SingleQuant, SingleFZ;
  void Load(TSReader& r) override;
};

class TSVQ_Clausel : public TSVO_IDNameObj {  // 3608
 public:
  int32_t ClauselOpt = 0;
  String ClauselField;
  std::unique_ptr<TSVQ_SearchDef> ClauselDef;
  uint8_t ClauselTree = 0;
  uint8_t ClauselMain = 0;
  bool ClauselMainUeb = false;  // transition allowed
  bool ClauselMainAuf = false;  // sequence allowed
  std::unique_ptr<TSVQ_SearchDef> ClauselMainMust;
  uint8_t ClauselMainOE = 0;
  std::unique_ptr<TSVQ_SearchDef> ClauselMainOEDef;
  uint8_t ClauselAttr = 0;
  std::unique_ptr<TSVQ_SearchDef> ClauselAttrMust;
  uint8_t ClauselAttrOE = 0;
  std::unique_ptr<TSVQ_SearchDef> ClauselAttrOEDef;
  void Load(TSReader& r) override;
};

class TSVQ_Layer : public TSVO_IDNameObj {  // 3610
 public:
  int32_t LayerOpt = 0;
  String LayerDef;
  uint8_t LayerSearch = 0, LayerSub = 0;
  String LayerSubMust;  // comma-separated ids
  uint8_t LayerSubOE = 0;
  String LayerSubOEDef;  // comma-separated ids
  uint8_t LayerWasser = 0;
  int16_t LayerSignIdx = 0;
  uint32_t LayerSignCol = 0, LayerSignBCol = 0;
  uint32_t LayerGUID = 0;
  String LayerExpr;
  void Load(TSReader& r) override;
};

class TSVQ_Paket : public TSVO_IDNameObj {  // 3615
 public:
  String LayerList;  // comma-separated layer ids
  bool Dummy1 = false;
  bool UseMaechtEinzel = false;
  double MaechtEinzel = 0;
  bool UseMaechtSumme = false;
  double MaechtSumme = 0;
  bool UseAnzahlEinzel = false;
  int16_t AnzahlEinzel = 0;
  bool LegeMaechtFest = false;
  bool MaechtIncZw = false;
  double MinMaecht = 0, MaxMaecht = 0;
  bool MinGEDummy = false, MaxGEDummy = false;
  int16_t PaketSignIdx = 0;
  uint32_t PaketSignCol = 0, PaketSignBCol = 0;
  String StockNrList;  // comma-separated storey numbers
  String PaketExpr;
  uint32_t PaketGUID = 0;
  void Load(TSReader& r) override;
};

class TSVQ_Folge : public TSVO_IDNameObj {  // 3618
 public:
  String FolgeDef;  // comma-separated packet ids
  int16_t FolgeSignIdx = 0;
  uint32_t FolgeSignCol = 0, FolgeSignBCol = 0;
  uint32_t FolgeGUID = 0;
  bool TiefenCheck = false;
  double TiefeMin = 0, TiefeMax = 0;
  uint8_t TiefenBereich = 0;
  uint8_t FolgeWasser = 0;
  String StockNrList;
  void Load(TSReader& r) override;
};

class TSVQ_Calculation : public TSVO_IDNameObj {  // 3626
 public:
  uint8_t CalcBasis = 0;
  uint16_t BasisID = 0;
  String Formel;
  uint16_t GeneralID = 0;
  void Load(TSReader& r) override;
};

class TSVQ_Klass : public TSVQ_IDSammlung {};    // 3612
class TSVQ_General : public TSVQ_IDSammlung {};  // 3617
class TSVQ_Abfolge : public TSVQ_IDSammlung {};  // 3623

// A layer query (3613; identity "Stavix-SLQOBJECT"; versions by major).
class TSVQ_Classification : public TSObject {
 public:
  TSTMVersion Version;
  String Descriptor;  // object type
  String SignDesc;    // sign library
  std::unique_ptr<TSVQ_Clausels> CLClausels;
  std::unique_ptr<TSVQ_Layers> CLLayers;
  std::unique_ptr<TSVQ_Klassen> CLKlassen;
  String GUDicDesc;
  double ModiTimeStamp = 0;
  std::unique_ptr<TSVQ_Pakete> CLPakete;
  std::unique_ptr<TSVQ_Generals> CLGenerals;
  std::unique_ptr<TSVQ_Folgen> CLFolgen;
  std::unique_ptr<TSVQ_Abfolgen> CLAbfolgen;
  std::unique_ptr<TSVQ_Calculations> CLCalculations;
  void Load(TSReader& r) override;
};

// ---------------------------------------------------------------- project parameters

class TPJO_BasicPrjParam : public TSObject {  // 2085
 public:
  String DBIdent;  // chosen from the texts A and C
  String PrjId, PrjName, PrjAlias;
  char PrjType = 0;
  int32_t PrjOpt = 0;
  String PrjAutor;
  double PrjDate = 0;
  void Load(TSReader& r) override;
  static String ChooseDBIdent(const String& a, const String& c);
};

class TPJO_PrjID : public TPJO_BasicPrjParam {  // 2086
 public:
  std::vector<String> ExtPrjInfo;  // not in the stream
  void FillFromV2PrjParams(const TPJO_BasicPrjParam& p);
};

// ---------------------------------------------------------------- document trees

// The entry type is the ordinal of the project store's TADC_TreeEntryType
// (AdcTet_Unknown, _Folder, _Document, _Database, _Project, _Location, _InvId).

class TADCTreeEntry : public TSObject {  // 2092
 public:
  uint32_t EntryID = 0, ParentID = 0, SortID = 0;
  uint8_t EntryType = 0;  // TADC_TreeEntryType ordinal
  String EntryName;
  void Load(TSReader& r) override;
};

// Entries keyed by EntryID, unsigned (2093).
class TADCSortedTreeEntries : public TSortedColl {
 public:
  int Compare(int64_t a, int64_t b) const override { return a < b ? -1 : a > b ? 1 : 0; }
  int64_t KeyOf(const TSObject* item) const override;
  uint32_t GetNextID() const;
};

// A working list of entries ordered by SortID; the tree keeps owning them.
using TADCSortIDTreeEntries = TLegSortIDEntries<TADCTreeEntry>;

// A project's document structure (2094; identity "Stavix-ADCSTRUC").
class TADCDocumentTree : public TSObject {
 public:
  TSTMVersion Version;
  std::unique_ptr<TADCSortedTreeEntries> TreeEntries;
  void Load(TSReader& r) override;
  static std::unique_ptr<TADCDocumentTree> Create();
  TADCTreeEntry* GetByEntryID(uint32_t id) const;
  TADCTreeEntry* GetRootEntry() const { return GetByEntryID(1); }
  void GetSortedChildEntries(uint32_t parentId, TADCSortIDTreeEntries& list) const;
};

}  // namespace stavix
