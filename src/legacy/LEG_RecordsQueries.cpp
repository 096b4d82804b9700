/*
 * Rebuilds queries, project parameters and document trees from legacy streams. Every Load takes
 * its fields strictly in stream order, because a read that is moved, dropped or added shifts all
 * that follow it. Top-level records read an identity first, and its major version decides which
 * later fields exist; fields an older stream lacks keep their defaults or get empty objects.
 * Nested records come through ReadRecord, and a plain collection says nothing about its item
 * types, so the type ids bound by the registration functions at the end belong in place before the
 * first read.
 */
#include "legacy/LEG_RecordsQueries.h"

#include "legacy/SL3_SClasses.h"

namespace stavix {

// ---------------------------------------------------------------- object queries

void TSQ_AndClausel::Load(TSReader& r) {
  TabField = r.ReadString();
  Clausel = r.ReadString();
}

void TSQ_OrClausel::Load(TSReader& r) { AndClausels = ReadRecord<TColl>(r); }

void TSQ_VisualField::Load(TSReader& r) {
  VisField = r.ReadString();
  ExtText = r.ReadString();
  SortOrder = r.ReadByte();
  if (SortOrder > 2) SortOrder = 2;
}

void TSQ_Abfrage::Load(TSReader& r) {
  QName = r.ReadString();
  QType = r.ReadString();
  Where = ReadRecord<TColl>(r);
  VisFields = ReadRecord<TColl>(r);
  UseAlternateSQL = r.ReadByte() != 0;
  AlternateSQL = r.ReadString();
}

void TSQ_Location::Load(TSReader& r) {
  QuIdx = r.ReadI16();
  FPrjIdx = r.ReadI16();
  FPrjID = r.ReadString6();
  FLocID = r.ReadI16();
  LocName = r.ReadString();
}

void TSQ_InvID::Load(TSReader& r) {
  QuIdx = r.ReadI16();
  FPrjIdx = r.ReadI16();
  // The stream holds just the id text; the object is built from it here. InvIDAsString gives an
  // empty string if no object results.
  InvIDObj = TSVO_InvID::Create(r.ReadString16());
  MesName = r.ReadString();
}

void TSQ_Object::Load(TSReader& r) {
  ObjType = r.ReadByte();
  FPrjIdx = r.ReadI16();
  InvIDObj = TSVO_InvID::Create(r.ReadString16());
  VisName = r.ReadString();
}

void TSQ_ObjQuery::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegObjQuery);
  LocQueryName = r.ReadString();
  ObjQuerySubType = r.ReadByte();
  ObjQueryType = r.ReadByte();
  ObjQueryArt = r.ReadByte();
  ShowValues = r.ReadByte() != 0;
  TeilAbfragen = ReadRecord<TColl>(r);
  // Only group queries carry the two lists in the stream. Reading them for another type would eat
  // the bytes of the sort order and selections that follow, so those types get empty collections
  // instead.
  if (ObjQueryType == lqt_Group) {
    QueryPrjList = ReadRecord<TColl>(r);
    QueryObjList = ReadRecord<TColl>(r);
  } else {
    QueryPrjList = std::make_unique<TColl>();
    QueryObjList = std::make_unique<TColl>();
  }
  // Major version 1 ends before these two fields. Sort order 0 means none, and an empty selections
  // object stands in so that the pointer is set.
  if (Version.VHi >= 2) {
    TeilQuerySortO = r.ReadByte();
    Selections = ReadRecord<TIVO_Selections>(r);
  } else {
    TeilQuerySortO = 0;
    Selections = std::make_unique<TIVO_Selections>();
  }
}

// ---------------------------------------------------------------- layer queries

void TSVO_IDNameObj::LoadIDName(TSReader& r) {
  // Derived records call this before reading their own fields, since the id and name lead each of
  // them in the stream.
  ObjID = r.ReadU16();
  ObjName = r.ReadString();
}

void TSVQ_IDSammlung::Load(TSReader& r) {
  LoadIDName(r);
  IDList = r.ReadString();
}

void TSVQ_ObjColl::Load(TSReader& r) { Objekte = ReadRecord<TColl>(r); }

void TSVQ_SearchDef::Load(TSReader& r) {
  SingleDef = r.ReadString();
  SingleQuant = r.ReadString();
  SingleFZ = r.ReadString();
}

void TSVQ_Clausel::Load(TSReader& r) {
  LoadIDName(r);
  ClauselOpt = r.ReadI32();
  ClauselField = r.ReadString();
  // The five search definitions are separate nested records mixed in with the plain bytes, so each
  // one must be read at exactly its place.
  ClauselDef = ReadRecord<TSVQ_SearchDef>(r);
  ClauselTree = r.ReadByte();
  ClauselMain = r.ReadByte();
  ClauselMainUeb = r.ReadByte() != 0;
  ClauselMainAuf = r.ReadByte() != 0;
  ClauselMainMust = ReadRecord<TSVQ_SearchDef>(r);
  ClauselMainOE = r.ReadByte();
  ClauselMainOEDef = ReadRecord<TSVQ_SearchDef>(r);
  ClauselAttr = r.ReadByte();
  ClauselAttrMust = ReadRecord<TSVQ_SearchDef>(r);
  ClauselAttrOE = r.ReadByte();
  ClauselAttrOEDef = ReadRecord<TSVQ_SearchDef>(r);
}

void TSVQ_Layer::Load(TSReader& r) {
  // A layer has no version field of its own. It asks the reader for the version under the same
  // identity that TSVQ_Classification::Load reads at its start, so it depends on being loaded
  // within such a query.
  const uint8_t major = LegacyVersion(r, kLegLayerQuery).VHi;
  LoadIDName(r);
  LayerOpt = r.ReadI32();
  LayerDef = r.ReadString();
  LayerSearch = r.ReadByte();
  LayerSub = r.ReadByte();
  LayerSubMust = r.ReadString();
  LayerSubOE = r.ReadByte();
  LayerSubOEDef = r.ReadString();
  LayerWasser = r.ReadByte();
  LayerSignIdx = r.ReadI16();
  LayerSignCol = r.ReadU32();
  LayerSignBCol = r.ReadU32();
  // With major 1 these two are absent: the GUID stays 0 and the expression stays empty.
  if (major >= 2) {
    LayerGUID = r.ReadU32();
    LayerExpr = r.ReadString();
  }
}

void TSVQ_Paket::Load(TSReader& r) {
  LoadIDName(r);
  LayerList = r.ReadString();
  Dummy1 = r.ReadByte() != 0;
  // Each Use flag is followed by its value whether or not the flag is set, so the value must be
  // read even when the flag is false.
  UseMaechtEinzel = r.ReadByte() != 0;
  MaechtEinzel = r.ReadReal();
  UseMaechtSumme = r.ReadByte() != 0;
  MaechtSumme = r.ReadReal();
  UseAnzahlEinzel = r.ReadByte() != 0;
  AnzahlEinzel = r.ReadI16();
  LegeMaechtFest = r.ReadByte() != 0;
  MaechtIncZw = r.ReadByte() != 0;
  MinMaecht = r.ReadReal();
  MaxMaecht = r.ReadReal();
  MinGEDummy = r.ReadByte() != 0;
  MaxGEDummy = r.ReadByte() != 0;
  PaketSignIdx = r.ReadI16();
  PaketSignCol = r.ReadU32();
  PaketSignBCol = r.ReadU32();
  StockNrList = r.ReadString();
  PaketExpr = r.ReadString();
  PaketGUID = r.ReadU32();
}

void TSVQ_Folge::Load(TSReader& r) {
  const uint8_t major = LegacyVersion(r, kLegLayerQuery).VHi;
  LoadIDName(r);
  FolgeDef = r.ReadString();
  FolgeSignIdx = r.ReadI16();
  FolgeSignCol = r.ReadU32();
  FolgeSignBCol = r.ReadU32();
  FolgeGUID = r.ReadU32();
  TiefenCheck = r.ReadByte() != 0;
  TiefeMin = r.ReadReal();
  TiefeMax = r.ReadReal();
  TiefenBereich = r.ReadByte();
  FolgeWasser = r.ReadByte();
  // The storey list was appended at the end of the record from major 6 on; for major 5 it stays
  // empty, and reading it would run into the next record.
  if (major >= 6) StockNrList = r.ReadString();
}

void TSVQ_Calculation::Load(TSReader& r) {
  const uint8_t major = LegacyVersion(r, kLegLayerQuery).VHi;
  LoadIDName(r);
  CalcBasis = r.ReadByte();
  BasisID = r.ReadU16();
  Formel = r.ReadString();
  // Below major 7 the record ends after the formula and GeneralID stays 0.
  if (major >= 7) GeneralID = r.ReadU16();
}

namespace {
template <class T>
std::unique_ptr<T> EmptyObjColl() {
  // A fresh T has a null Objekte. CreateEmpty gives it a collection, so code walking the items
  // needs no case for older versions. T must derive from TSVQ_ObjColl.
  auto c = std::make_unique<T>();
  TSVQ_ObjColl::CreateEmpty(*c);
  return c;
}

// Older files hold a plain collection where a typed one stands now: its
// items move into a new typed record.
template <class T>
std::unique_ptr<T> FromPlainCollection(TSReader& r) {
  auto c = std::make_unique<T>();
  std::unique_ptr<TColl> plain = ReadRecord<TColl>(r);
  // The collection is created even when the stream yields no plain one, so Objekte is set in
  // either case.
  c->Objekte = std::make_unique<TColl>();
  if (plain) c->Objekte->AssignColl(*plain);
  return c;
}
}  // namespace

void TSVQ_Classification::Load(TSReader& r) {
  // This must come first: the major version steers the branches below and is what the nested
  // layers, sequences and calculations ask the reader for.
  Version = ReadLegacyIdentity(r, kLegLayerQuery);
  const uint8_t major = Version.VHi;
  Descriptor = r.ReadDescriptor();
  SignDesc = r.ReadDescriptor();
  CLClausels = ReadRecord<TSVQ_Clausels>(r);
  CLLayers = ReadRecord<TSVQ_Layers>(r);
  // The typed form starts at major 4. A major 3 stream has a plain collection here, then the
  // dictionary descriptor and time stamp, typed packets, and again a plain collection for the
  // generals.
  CLKlassen = major >= 4 ? ReadRecord<TSVQ_Klassen>(r) : FromPlainCollection<TSVQ_Klassen>(r);
  if (major >= 2) {
    GUDicDesc = r.ReadDescriptor();
    ModiTimeStamp = r.ReadDouble();
  }
  if (major >= 3) {
    CLPakete = ReadRecord<TSVQ_Pakete>(r);
    CLGenerals = major >= 4 ? ReadRecord<TSVQ_Generals>(r) : FromPlainCollection<TSVQ_Generals>(r);
  } else {
    CLPakete = EmptyObjColl<TSVQ_Pakete>();
    CLGenerals = EmptyObjColl<TSVQ_Generals>();
  }
  // A major 4 stream ends after the generals, so these three get empty collections rather than
  // staying null.
  if (major >= 5) {
    CLFolgen = ReadRecord<TSVQ_Folgen>(r);
    CLAbfolgen = ReadRecord<TSVQ_Abfolgen>(r);
    CLCalculations = ReadRecord<TSVQ_Calculations>(r);
  } else {
    CLFolgen = EmptyObjColl<TSVQ_Folgen>();
    CLAbfolgen = EmptyObjColl<TSVQ_Abfolgen>();
    CLCalculations = EmptyObjColl<TSVQ_Calculations>();
  }
}

// ---------------------------------------------------------------- project parameters

String TPJO_BasicPrjParam::ChooseDBIdent(const String& a, const String& c) {
  // Prefers A, with two exceptions: A is empty, or A contains one of the two markers while C
  // contains a backslash. With A "X_PDB_1" and C "D:\Data" the result is C; with A "Main" and the
  // same C it is A. If both are empty, the result is empty.
  if (c.empty()) return a;
  if (a.empty()) return c;
  const bool aNamesProjectData = a.find(u"LocDataBase") != String::npos || a.find(u"_PDB_") != String::npos;
  if (c.find(u'\\') != String::npos && aNamesProjectData) return c;
  return a;
}

void TPJO_BasicPrjParam::Load(TSReader& r) {
  (void)r.ReadByte();
  // A and C are kept in locals because DBIdent can be chosen only once both are known. The reads
  // around them whose results are dropped still have to happen to move the reader on.
  const String a = r.ReadString();
  (void)r.ReadString();
  const String c = r.ReadString();
  (void)r.ReadByte();
  (void)r.ReadByte();
  PrjId = r.ReadString6();
  PrjName = r.ReadString40();
  PrjAlias = r.ReadString40();
  PrjType = r.ReadAnsiChar();
  PrjOpt = r.ReadI32();
  PrjAutor = r.ReadString20();
  PrjDate = r.ReadDouble();
  DBIdent = ChooseDBIdent(a, c);
}

// Copies the shared fields one by one, so a field added to the base must be added here too.
// ExtPrjInfo is left as it was.
void TPJO_PrjID::FillFromV2PrjParams(const TPJO_BasicPrjParam& p) {
  PrjId = p.PrjId;
  PrjName = p.PrjName;
  PrjAlias = p.PrjAlias;
  PrjType = p.PrjType;
  PrjOpt = p.PrjOpt;
  PrjAutor = p.PrjAutor;
  PrjDate = p.PrjDate;
  DBIdent = p.DBIdent;
}

// ---------------------------------------------------------------- document trees

void TADCTreeEntry::Load(TSReader& r) {
  EntryID = r.ReadU32();
  ParentID = r.ReadU32();
  SortID = r.ReadU32();
  EntryType = r.ReadByte();
  EntryName = r.ReadString();
}

int64_t TADCSortedTreeEntries::KeyOf(const TSObject* item) const {
  const auto* e = dynamic_cast<const TADCTreeEntry*>(item);
  // Widening the unsigned id to 64 bits keeps large ids positive: 0x80000000 becomes 2147483648
  // and sorts after 1. An item of another type, or null, gets key 0.
  return e ? int64_t(e->EntryID) : 0;
}

// Relies on the ascending EntryID order: the last item has the highest id. Ids 1, 2 and 7 give 8,
// so gaps are not filled. An empty collection gives 1, the id GetRootEntry looks up.
uint32_t TADCSortedTreeEntries::GetNextID() const {
  if (FItems.empty()) return 1;
  const auto* last = dynamic_cast<const TADCTreeEntry*>(FItems.back().get());
  return last ? last->EntryID + 1 : 1;
}


void TADCDocumentTree::Load(TSReader& r) {
  Version = ReadLegacyIdentity(r, kLegAdcStruc);
  TreeEntries = ReadRecord<TADCSortedTreeEntries>(r);
}

std::unique_ptr<TADCDocumentTree> TADCDocumentTree::Create() {
  auto t = std::make_unique<TADCDocumentTree>();
  t->TreeEntries = std::make_unique<TADCSortedTreeEntries>();
  // Set before the first insert, so that an EntryID can identify a single entry.
  t->TreeEntries->FDuplicates = false;
  return t;
}

TADCTreeEntry* TADCDocumentTree::GetByEntryID(uint32_t id) const {
  int i = 0;
  // Search goes by the sorted key and puts the position into i, which is meaningful only when it
  // returns true. A missing collection or unknown id gives nullptr.
  if (!TreeEntries || !TreeEntries->Search(int64_t(id), i)) return nullptr;
  return dynamic_cast<TADCTreeEntry*>(TreeEntries->At(size_t(i)));
}

// Scans all entries, as they are sorted by EntryID and not by parent. It adds direct children only
// and does not clear the list first. The list holds bare pointers, so it must not be used after
// the tree is gone.
void TADCDocumentTree::GetSortedChildEntries(uint32_t parentId, TADCSortIDTreeEntries& list) const {
  if (!TreeEntries) return;
  for (TADCTreeEntry* e : TreeEntries->ItemsOf<TADCTreeEntry>())
    if (e->ParentID == parentId) list.Insert(e);
}

// ---------------------------------------------------------------- registration

namespace SL3_SClasses {

// The numbers are the type ids found in stored streams, so changing one makes existing data
// unreadable. Ids 3600 to 3627 are shared with the layer queries: 3614 belongs here although its
// neighbours are registered below.
void RegisterObjectQueryStreamClasses() {
  RegisterLegacyRecord<TSQ_Location>(u"TSQ_Location", 3600);
  RegisterLegacyRecord<TSQ_InvID>(u"TSQ_InvID", 3601);
  RegisterLegacyRecord<TSQ_AndClausel>(u"TSQ_AndClausel", 3602);
  RegisterLegacyRecord<TSQ_OrClausel>(u"TSQ_OrClausel", 3603);
  RegisterLegacyRecord<TSQ_VisualField>(u"TSQ_VisualField", 3604);
  RegisterLegacyRecord<TSQ_Abfrage>(u"TSQ_Abfrage", 3605);
  RegisterLegacyRecord<TSQ_ObjQuery>(u"TSQ_ObjQuery", 3606);
  RegisterLegacyRecord<TSQ_Object>(u"TSQ_Object", 3614);
}

// Classes that merely inherit their Load, such as TSVQ_Klass and TSVQ_General, still need their
// own entry, because the id alone tells them apart in the stream.
void RegisterLayerQueryStreamClasses() {
  RegisterLegacyRecord<TSVQ_SearchDef>(u"TSVQ_SearchDef", 3607);
  RegisterLegacyRecord<TSVQ_Clausel>(u"TSVQ_Clausel", 3608);
  RegisterLegacyRecord<TSVQ_Clausels>(u"TSVQ_Clausels", 3609);
  RegisterLegacyRecord<TSVQ_Layer>(u"TSVQ_Layer", 3610);
  RegisterLegacyRecord<TSVQ_Layers>(u"TSVQ_Layers", 3611);
  RegisterLegacyRecord<TSVQ_Klass>(u"TSVQ_Klass", 3612);
  RegisterLegacyRecord<TSVQ_Classification>(u"TSVQ_Classification", 3613);
  RegisterLegacyRecord<TSVQ_Paket>(u"TSVQ_Paket", 3615);
  RegisterLegacyRecord<TSVQ_Pakete>(u"TSVQ_Pakete", 3616);
  RegisterLegacyRecord<TSVQ_General>(u"TSVQ_General", 3617);
  RegisterLegacyRecord<TSVQ_Folge>(u"TSVQ_Folge", 3618);
  RegisterLegacyRecord<TSVQ_Folgen>(u"TSVQ_Folgen", 3619);
  RegisterLegacyRecord<TSVQ_Klassen>(u"TSVQ_Klassen", 3620);
  RegisterLegacyRecord<TSVQ_Generals>(u"TSVQ_Generals", 3621);
  RegisterLegacyRecord<TSVQ_Abfolgen>(u"TSVQ_Abfolgen", 3622);
  RegisterLegacyRecord<TSVQ_Abfolge>(u"TSVQ_Abfolge", 3623);
  RegisterLegacyRecord<TSVQ_Calculation>(u"TSVQ_Calculation", 3626);
  RegisterLegacyRecord<TSVQ_Calculations>(u"TSVQ_Calculations", 3627);
}

void RegisterDocumentTreeStreamClasses() {
  RegisterLegacyRecord<TADCTreeEntry>(u"TADCTreeEntry", 2092);
  RegisterLegacyRecord<TADCSortedTreeEntries>(u"TADCSortedTreeEntries", 2093);
  RegisterLegacyRecord<TADCDocumentTree>(u"TADCDocumentTree", 2094);
}

}  // namespace SL3_SClasses

}  // namespace stavix
