// Packets, packet sequences, geothermal values and calculations of a layer
// query over hand-built layer tables of the run fixture. Soil codes: S and
// G belong to packets 1 and 2, T to packet 3, U to no packet.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_LayerPictures.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_FolgeDepth.h"
#include "queries/TS_SVQ_Paket.h"
#include "queries/TS_SVQ_PaketRuns.h"
#include "svq_layerquery_fixture.h"

namespace stavix::test {
namespace {

// One result entry as the tests compare it.
struct Entry {
  // HG is the upper and LG the lower bound of the entry, as depths that grow downwards.
  double HG, LG;
  uint16_t ID;  // packet or sequence id
  // Occurrence number of the packet or sequence, counted per id. Packets() and Sequences() set it
  // to 0 where the id is 0.
  int32_t StockNr;
  // Depths come from sums and splits of doubles, so they may differ by less than 1e-9; ids and
  // occurrence numbers must match exactly.
  bool operator==(const Entry& o) const {
    return std::fabs(HG - o.HG) < 1e-9 && std::fabs(LG - o.LG) < 1e-9 && ID == o.ID && StockNr == o.StockNr;
  }
};
// Must stay in the namespace of Entry: GoogleTest finds it by argument-dependent lookup and uses
// it to print the lists when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.HG << "-" << e.LG << " id " << e.ID << " #" << e.StockNr << "}";
}

// One geothermal result. Value holds the specific value or the mean of an interval, Text the
// number meant for display. They differ in sum mode: 200 over 4 units of thickness gives Value 200
// and Text 800.
struct Piece {
  double HG, LG;
  bool Error;
  double Value, Text;
  bool operator==(const Piece& o) const {
    return std::fabs(HG - o.HG) < 1e-9 && std::fabs(LG - o.LG) < 1e-9 && Error == o.Error &&
           std::fabs(Value - o.Value) < 1e-9 && std::fabs(Text - o.Text) < 1e-9;
  }
};
std::ostream& operator<<(std::ostream& os, const Piece& p) {
  return os << "{" << p.HG << "-" << p.LG << (p.Error ? " error" : " ok") << " " << p.Value << " / " << p.Text << "}";
}

// Settings of a packet, with defaults that switch thickness limits, bridging of intercalations and
// the level filter off. The tests fill it with designated initialisers, which must follow the
// order of declaration, so moving a field here can break their calls.
struct PaketSpec {
  std::vector<uint32_t> Layers;
  bool Limits = false;
  double Min = 0, Max = 0;
  // Whether the thickness checked against Min and Max includes the bridged foreign layers. For S
  // 0-2, U 2-2.5, S 2.5-5.5 that is 5.5 with them and 5.0 without.
  bool IncZw = true;
  // Thickest single foreign layer that a packet may bridge. AddPaket derives the on/off switch
  // from the sign, so 0 means on with a limit of zero, not off.
  double Einzel = -1;  // < 0: off
  // Occurrence numbers to keep; with an empty list every occurrence stays.
  std::vector<uint32_t> Levels = {};
  const char16_t* Expression = u"";
};

// Builds definitions in the query of the base fixture and turns result lists into plain values
// that can be compared. The definitions are interlinked by id: a generalisation lists packets, a
// profile type lists sequences, a sequence lists packets, and a packet lists layers.
class PacketRuns : public LayerQueryRunFixture {
 protected:
  void SetUp() override {
    LayerQueryRunFixture::SetUp();
    AddClausel(1, u"S");
    AddClausel(2, u"G");
    AddClausel(3, u"U");
    AddClausel(4, u"T");
    // W is the number that the geothermal expressions read as $W$. Sand has 2 and gravel 4, so
    // results of the two layers can be told apart.
    AddLayer(1, u"Sand", u"$1:").LayerResult()->SetResultParams(u"W=2");
    AddLayer(2, u"Gravel", u"$2:").LayerResult()->SetResultParams(u"W=4");
    AddLayer(3, u"Silt", u"$3:");
    AddLayer(4, u"Clay", u"$4:");
    // Layer 3 is left out on purpose: a row with U then has no classification, which gives a
    // geothermal piece with an error and no value.
    AddClassification(1, {1, 2, 4});
  }

  // The collection holds the new packet, and the reference is good only until ResetDefinitions
  // frees it.
  TSClass_SVQ_Paket& AddPaket(uint16_t id, const PaketSpec& spec) {
    // The cast is unchecked. It holds because the class info passed to the collection is that of
    // the same class; the two must be changed together.
    auto* p = static_cast<TSClass_SVQ_Paket*>(
        query->Definitions()->Pakete()->AddClassToCollection(TSClass_SVQ_Paket::StaticClassInfo()));
    p->SetPaketID(id);
    p->SetPaketName(u"Packet " + IntToStr(id));
    for (uint32_t l : spec.Layers) p->LayerList()->AddID(l);
    p->PaketThickness()->SetLegeMaechtFest(spec.Limits);
    p->PaketThickness()->SetMinMaecht(spec.Min);
    p->PaketThickness()->SetMaxMaecht(spec.Max);
    p->PaketThickness()->SetMaechtIncZw(spec.IncZw);
    p->PaketGeneral()->SetUseMaechtEinzel(spec.Einzel >= 0);
    p->PaketGeneral()->SetMaechtEinzel(spec.Einzel);
    for (uint32_t v : spec.Levels) p->PaketStockwerk()->StockwerkList()->AddID(v);
    p->PaketResult()->SetResultExpression(spec.Expression);
    return *p;
  }
  // The ids are packet ids; the generalisation's own id is what CalcGeneralSchichten gets as its
  // first argument.
  void AddGeneralisation(uint16_t id, std::initializer_list<uint32_t> ids) {
    TSClass_SVQ_Operation* op = query->Execute()->Generalisations()->AddOperation(u"General " + IntToStr(id));
    op->SetOperationID(id);
    for (uint32_t v : ids) op->IDs()->AddID(v);
  }
  // The order of pakete is the order in which the packets must follow each other, and 0 stands for
  // a gap. The reference lets a test add levels, ground water or a depth window afterwards.
  TSClass_SVQ_Folge& AddFolge(uint16_t id, std::initializer_list<uint32_t> pakete) {
    auto* f = static_cast<TSClass_SVQ_Folge*>(
        query->Definitions()->Folgen()->AddClassToCollection(TSClass_SVQ_Folge::StaticClassInfo()));
    f->SetFolgeID(id);
    f->SetFolgeName(u"Sequence " + IntToStr(id));
    for (uint32_t v : pakete) f->PaketList()->AddID(v);
    return *f;
  }
  // Here the ids are sequence ids, not packet ids as in AddGeneralisation. CalcAbfolgeSchichten
  // takes the id of the profile type.
  void AddProfileType(uint16_t id, std::initializer_list<uint32_t> ids) {
    TSClass_SVQ_Operation* op = query->Execute()->ProfileTypes()->AddOperation(u"Profile " + IntToStr(id));
    op->SetOperationID(id);
    for (uint32_t v : ids) op->IDs()->AddID(v);
  }
  // Lets each case of a table reuse ids 1, 2 and 3. Classifications, layers and object type
  // variables are not touched, so what SetUp made stays valid.
  void ResetDefinitions() {
    // A braced list in a range-for needs one element type, hence the casts to the common base. The
    // inner loop frees element 0 until the count is zero, so no index has to follow the shrinking
    // collection.
    for (TS_Stavix* c : {query->Definitions()->Pakete(), query->Definitions()->Folgen(),
                         static_cast<TS_Stavix*>(query->Execute()->Generalisations()),
                         static_cast<TS_Stavix*>(query->Execute()->ProfileTypes())})
      while (c->Count() > 0) c->FreeCollectionItem(c->ObjectAt(0));
  }
  // Fills the object's own LQLAYER table and returns it. A second call empties that table first,
  // so a reference from an earlier call then shows the new rows.
  TSClass_Table& Layers(const std::vector<PlainRow>& rows) {
    TSClass_Table* t = object->TABLES_TableNeeded(u"LQLAYER");
    t->TableData()->ClearRecords();
    return PlainLayers(rows);
  }
  // Entries without a packet get StockNr 0, so the expected lists do not depend on the number such
  // an entry carries.
  static std::vector<Entry> Packets(const TSVO_QSchichten& list) {
    std::vector<Entry> out;
    for (int i = 0; i < list.Count(); ++i) {
      const TSVO_QSSchicht& m = *list[i].MSchicht;
      out.push_back({m.HG, m.LG, m.PaketID, m.PaketID ? m.StockNr : 0});
    }
    return out;
  }
  // Same reduction as Packets(), but by FolgeID; the two read different ids from the same kind of
  // list.
  static std::vector<Entry> Sequences(const TSVO_QSchichten& list) {
    std::vector<Entry> out;
    for (int i = 0; i < list.Count(); ++i) {
      const TSVO_QSSchicht& m = *list[i].MSchicht;
      out.push_back({m.HG, m.LG, m.FolgeID, m.FolgeID ? m.StockNr : 0});
    }
    return out;
  }
  static std::vector<Piece> Pieces(const TSVO_QSchichten& list) {
    std::vector<Piece> out;
    for (int i = 0; i < list.Count(); ++i) {
      const TSVO_QSSchicht& m = *list[i].MSchicht;
      out.push_back({m.HG, m.LG, m.GeothermicValueError, m.GeothermicValue, m.GeothermicValueText});
    }
    return out;
  }
};

TEST_F(PacketRuns, PacketsByLimitsIntercalationsAndLevels) {
  // S 0-2, U 2-2.5, S 2.5-5.5: two packet layers around a thin foreign one.
  const std::vector<PlainRow> aXa = {{u"2", u"S"}, {u"2.5", u"U"}, {u"5.5", u"S"}};
  // The intercalation U is 0.5 thick, so a single limit of 1.0 bridges it and 0.4 does not. With a
  // maximum of 5.2 the merged 5.5 is refused, while 2 + 3 = 5.0 without the intercalation fits.
  // Neighbouring entries without a packet come out as one, such as 0-4 when the sand of thickness
  // 2 exceeds the maximum 1.5.
  struct Case {
    const char* Name;
    std::vector<PlainRow> Rows;
    PaketSpec Spec;
    // Numbering depends on why an occurrence is dropped. Sand 0-1, too thin for the minimum 2, is
    // not counted, so 3-6 gets number 1. An occurrence dropped by the level filter is counted, so
    // the one kept for level 2 still has number 2.
    std::vector<Entry> Expected;
  } cases[] = {
      {"three layers of one packet", {{u"1", u"S"}, {u"2", u"S"}, {u"3", u"S"}}, {.Layers = {1}}, {{0, 3, 1, 1}}},
      {"intercalation within the single limit", aXa, {.Layers = {1}, .Einzel = 1.0}, {{0, 5.5, 1, 1}}},
      {"intercalation over the single limit", aXa, {.Layers = {1}, .Einzel = 0.4},
       {{0, 2, 1, 1}, {2, 2.5, 0, 0}, {2.5, 5.5, 1, 2}}},
      {"thickness with intercalations over the maximum", aXa,
       {.Layers = {1}, .Limits = true, .Max = 5.2, .Einzel = 1.0}, {{0, 2, 1, 1}, {2, 2.5, 0, 0}, {2.5, 5.5, 1, 2}}},
      {"thickness without intercalations within the maximum", aXa,
       {.Layers = {1}, .Limits = true, .Max = 5.2, .IncZw = false, .Einzel = 1.0}, {{0, 5.5, 1, 1}}},
      {"a layer over the maximum merges with its neighbours", {{u"1", u"G"}, {u"3", u"S"}, {u"4", u"U"}},
       {.Layers = {1}, .Limits = true, .Max = 1.5}, {{0, 4, 0, 0}}},
      {"too thin at the head only; the later layer starts a packet",
       {{u"1", u"S"}, {u"3", u"U"}, {u"6", u"S"}}, {.Layers = {1}, .Limits = true, .Min = 2, .Max = 100, .Einzel = 1.0},
       {{0, 3, 0, 0}, {3, 6, 1, 1}}},
      {"level 2 keeps the second occurrence only", {{u"1", u"S"}, {u"2", u"U"}, {u"3", u"S"}},
       {.Layers = {1}, .Levels = {2}}, {{0, 2, 0, 0}, {2, 3, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetDefinitions();
    AddPaket(1, c.Spec);
    AddGeneralisation(1, {1});
    TSClass_Table& t = Layers(c.Rows);
    // A new run per case, built after the definitions and rows are in place.
    TSVQ_PaketRun run(*query, *object);
    TSVO_QSchichten out;
    ASSERT_EQ(run.CalcGeneralSchichten(1, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
    EXPECT_EQ(Packets(out), c.Expected);
  }
}

// The two sand members carry 2 and 4 and are 2 and 3 thick. Hence the mean is 3, the sum 6, the
// sum of thicknesses 5 and not 5.5, and the highest top 2.5.
TEST_F(PacketRuns, PacketExpressionsAggregateTheMembers) {
  struct Case {
    const char16_t* Expression;
    double Value;
    bool Error;
  } cases[] = {
      {u"$%COUNT$", 2, false},     {u"$GRBMIN@MEAN$", 3, false}, {u"$GRBMIN@MIN$", 2, false},
      {u"$GRBMIN@MAX$", 4, false}, {u"$GRBMIN@SUM$", 6, false},  {u"$GRBMIN$", 2, false},
      {u"$GRBMIN@SUM$ * 10", 60, false},
      {u"$%THICK@SUM$", 5, false},   // a location variable of kind 2: the members' thicknesses
      {u"$%TOP@MAX$", 2.5, false},   // kind 15: their tops
      {u"$%OTHER$", 0, true},        // a variable of another type gathers nothing
      {u"$REMARK$ + 1", 0, true},  // a text field gathers nothing: the macro stays and fails
  };
  // The variables belong to the object type and not to the query, so adding them once before the
  // loop is enough: ResetDefinitions leaves them alone.
  TSClass_ObjectTypeVars& vars = *object->ObjectTypeDefinitions()->FindObjectType(u"LQTEST", false)->ObjectTypeVars();
  vars.AddVar(u"THICK", u"Thickness", 1, u"2");
  vars.AddVar(u"TOP", u"Top", 1, u"15");
  // Same kind "2" as THICK and a different type, so the type alone makes this case fail.
  vars.AddVar(u"OTHER", u"Other", 2, u"2");
  for (const Case& c : cases) {
    // The index of the case serves as trace. It needs c to be a reference into the array; with a
    // copy the pointer difference would be meaningless.
    SCOPED_TRACE(&c - cases);
    ResetDefinitions();
    // The single limit 1.0 bridges the 0.5 of U, so both sand layers end up in one packet and the
    // aggregates have two members to work on.
    AddPaket(1, {.Layers = {1}, .Einzel = 1.0, .Expression = c.Expression});
    AddGeneralisation(1, {1});
    // The intercalation's value (100) is no member's.
    TSClass_Table& t = Layers({{u"2", u"S", u"2"}, {u"2.5", u"U", u"100"}, {u"5.5", u"S", u"4"}});
    TSVQ_PaketRun run(*query, *object);
    TSVO_QSchichten out;
    ASSERT_EQ(run.CalcGeneralSchichten(1, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
    // Must stop the test here, since the lines below read out[0].
    ASSERT_EQ(out.Count(), 1);
    // The intercalation is no packet member and brings no summary.
    EXPECT_EQ(out[0].MSchicht->GenDetails.size(), 2u);
    // A failed expression is expected to report the error and leave the value at 0.
    EXPECT_EQ(out[0].MSchicht->PaketExprError, c.Error);
    EXPECT_DOUBLE_EQ(out[0].MSchicht->PaketExprValue, c.Value);
  }
}

// Two rounds over the same query must give the same lists. Numbers carried over from the first
// round would show up as occurrences 3 and 4 in the second.
TEST_F(PacketRuns, RunsLeaveTheSharedQueryUnchanged) {
  AddPaket(1, {.Layers = {1}, .Expression = u"$%COUNT$"});
  AddGeneralisation(1, {1});
  AddFolge(1, {1});
  AddProfileType(1, {1});
  TSClass_Table& t = Layers({{u"1", u"S"}, {u"2", u"U"}, {u"3", u"S"}});
  // Counts taken before the runs; a helper definition left behind in the query by a run would make
  // the comparison at the end fail.
  const int classifications = query->Execute()->Classifications()->Count();
  const int generalisations = query->Execute()->Generalisations()->Count();
  for (int n = 0; n < 2; ++n) {
    TSVQ_PaketRun run(*query, *object);
    TSVO_QSchichten a, b;
    // Both calculations use one run. The sequences still start at number 1, although the packets
    // were numbered before them.
    EXPECT_EQ(run.CalcGeneralSchichten(1, t, false, 0, 0, true, a), TSVQ_ClassError::slqce_OK);
    EXPECT_EQ(run.CalcAbfolgeSchichten(1, t, false, 0, 0, true, b), TSVQ_ClassError::slqce_OK);
    // Each run counts its occurrences from 1.
    EXPECT_EQ(Packets(a), (std::vector<Entry>{{0, 1, 1, 1}, {1, 2, 0, 0}, {2, 3, 1, 2}}));
    EXPECT_EQ(Sequences(b), (std::vector<Entry>{{0, 1, 1, 1}, {1, 2, 0, 0}, {2, 3, 1, 2}}));
  }
  EXPECT_EQ(query->Execute()->Classifications()->Count(), classifications);
  EXPECT_EQ(query->Execute()->Generalisations()->Count(), generalisations);
  TSVQ_PaketRun run(*query, *object);
  TSVO_QSchichten out;
  // No generalisation or profile type has id 9, and both calls must answer with the id error.
  EXPECT_EQ(run.CalcGeneralSchichten(9, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_opid);
  EXPECT_EQ(run.CalcAbfolgeSchichten(9, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_opid);
}

// Two threads share the query, while each has its own object, table and runs. The results must
// equal those expected of a single thread, so a run may not keep working state in the shared
// definitions.
TEST_F(PacketRuns, ParallelRunsOnTwoLocations) {
  AddPaket(1, {.Layers = {1}, .Expression = u"$%COUNT$"});
  AddPaket(2, {.Layers = {2}});
  AddGeneralisation(1, {1, 2});
  AddFolge(1, {1, 2});
  AddProfileType(1, {1});
  TSClass_Table& t = Layers({{u"1", u"S"}, {u"2", u"G"}, {u"3", u"U"}, {u"4", u"S"}, {u"5", u"G"}});
  auto other = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  other->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 8, *otd_, u"LQTEST", u"20240101", 0);
  TSClass_Table* t2 = other->TABLES_TableNeeded(u"LQLAYER");
  // Both locations get the same rows, so one expected list serves for both threads.
  for (int i = 0; i < t.RecordCount(); ++i) t2->AddRecord(*t.GetRecord(i));
  auto runs = [&](TSClass_StavixObject& location, TSClass_Table& table) {
    std::vector<Entry> out;
    // Repeating the work makes it likelier that the threads overlap in time. The result codes are
    // checked in each round, the entries only for the last one, because out is overwritten.
    for (int n = 0; n < 20; ++n) {
      TSVQ_PaketRun run(*query, location);
      TSVO_QSchichten a, b;
      EXPECT_EQ(run.CalcGeneralSchichten(1, table, false, 0, 0, true, a), TSVQ_ClassError::slqce_OK);
      EXPECT_EQ(run.CalcAbfolgeSchichten(1, table, false, 0, 0, true, b), TSVQ_ClassError::slqce_OK);
      out = Packets(a);
      for (const Entry& e : Sequences(b)) out.push_back(e);
    }
    return out;
  };
  // Five packet entries, then three sequence entries. Occurrences count per packet id: the gravel
  // 1-2 is number 1 of packet 2, not number 2. Each pair of sand and gravel forms sequence 1,
  // giving 0-2 and 3-5 around U.
  const std::vector<Entry> expected = {{0, 1, 1, 1}, {1, 2, 2, 1}, {2, 3, 0, 0}, {3, 4, 1, 2}, {4, 5, 2, 2},
                                       {0, 2, 1, 1}, {2, 3, 0, 0}, {3, 5, 1, 2}};
  std::vector<Entry> a, b;
  // Each thread writes its own vector, and the main thread reads them after both joins, so no lock
  // is needed.
  std::thread first([&] { a = runs(*object, t); });
  std::thread second([&] { b = runs(*other, *t2); });
  first.join();
  second.join();
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

// A sequence matches consecutive packets in its given order. A 0 passes over packets that the
// sequence does not name, or over nothing at all, but a layer outside any packet ends the attempt.
// Sand at the very end cannot start (1, 2), because no row is left for packet 2.
TEST_F(PacketRuns, SequencesOfPackets) {
  struct Case {
    const char* Name;
    std::vector<PlainRow> Rows;
    std::vector<uint32_t> Sequence;
    std::vector<uint32_t> Levels;
    // With level 1 the second match 2-4 is dropped and joins U 4-5, which gives one entry 2-5
    // without a sequence.
    std::vector<Entry> Expected;
  } cases[] = {
      {"(1, 2) twice", {{u"1", u"S"}, {u"2", u"G"}, {u"3", u"S"}, {u"4", u"G"}}, {1, 2}, {},
       {{0, 2, 1, 1}, {2, 4, 1, 2}}},
      {"(1, 2) with level 1: the second merges", {{u"1", u"S"}, {u"2", u"G"}, {u"3", u"S"}, {u"4", u"G"}, {u"5", u"U"}},
       {1, 2}, {1}, {{0, 2, 1, 1}, {2, 5, 0, 0}}},
      {"(1, 0, 3) skips a packet outside the sequence", {{u"1", u"S"}, {u"2", u"G"}, {u"3", u"T"}}, {1, 0, 3}, {},
       {{0, 3, 1, 1}}},
      {"(1, 0, 3) with an empty gap", {{u"1", u"S"}, {u"2", u"T"}}, {1, 0, 3}, {}, {{0, 2, 1, 1}}},
      {"(1, 0, 3) stops at a layer outside any packet", {{u"1", u"S"}, {u"2", u"U"}, {u"3", u"T"}}, {1, 0, 3}, {},
       {{0, 3, 0, 0}}},
      {"running past the end does not match", {{u"1", u"G"}, {u"2", u"S"}}, {1, 2}, {}, {{0, 2, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetDefinitions();
    AddPaket(1, {.Layers = {1}});
    AddPaket(2, {.Layers = {2}});
    // Packet 3 takes layer 4, the clay with code T; layer 3 is the silt that belongs to no packet.
    AddPaket(3, {.Layers = {4}});
    // Created empty and filled afterwards, because a vector cannot be passed as an
    // initializer_list.
    TSClass_SVQ_Folge& f = AddFolge(1, {});
    for (uint32_t v : c.Sequence) f.PaketList()->AddID(v);
    for (uint32_t v : c.Levels) f.FolgeStockwerk()->StockwerkList()->AddID(v);
    // A second sequence that never matches brings packet 2 into the run.
    AddFolge(2, {2, 2, 2});
    AddProfileType(1, {1, 2});
    TSClass_Table& t = Layers(c.Rows);
    TSVQ_PaketRun run(*query, *object);
    TSVO_QSchichten out;
    ASSERT_EQ(run.CalcAbfolgeSchichten(1, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
    EXPECT_EQ(Sequences(out), c.Expected);
  }
}

// The sequence must hold the ground water level between its top and bottom. Sand 2-6 holds 4.0;
// sand 5-8 starts below it, loses its sequence and merges with U to 0-8.
TEST_F(PacketRuns, SequenceAroundTheGroundWater) {
  struct Case {
    const char* Name;
    std::vector<PlainRow> Rows;
    std::vector<Entry> Expected;
  } cases[] = {
      {"2.0 to 6.0 holds the level 4.0", {{u"2", u"U"}, {u"6", u"S"}}, {{0, 2, 0, 0}, {2, 6, 1, 1}}},
      {"5.0 to 8.0 lies below it: all merges", {{u"5", u"U"}, {u"8", u"S"}}, {{0, 8, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetDefinitions();
    AddPaket(1, {.Layers = {1}});
    AddFolge(1, {1}).FolgeGroundWater()->SetGroundWater(TSVQ_GrundWasser::qlw_zwischen);
    AddProfileType(1, {1});
    TSClass_Table& t = Layers(c.Rows);
    TSVQ_PaketRun run(*query, *object);
    // The level has to be given to the run before the calculation, which takes no level as an
    // argument.
    run.GiveGroundWater(true, 4.0);
    TSVO_QSchichten out;
    ASSERT_EQ(run.CalcAbfolgeSchichten(1, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
    EXPECT_EQ(Sequences(out), c.Expected);
  }
}

// The sand layers are 0-2 and 4-6, the window is 1 to 5. By the top only 4 fits, by the bottom
// only 2, and neither layer has both inside. A sequence outside the window is not counted, so 4-6
// gets number 1 when 0-2 is dropped.
TEST_F(PacketRuns, SequenceWithinADepthWindow) {
  using FT = TSVQ_FolgenTiefe;
  struct Case {
    const char* Name;
    bool Check;
    FT Range;
    std::vector<Entry> Expected;
  } cases[] = {
      {"no window", false, FT::qlf_full, {{0, 2, 1, 1}, {2, 4, 0, 0}, {4, 6, 1, 2}}},
      {"the top within 1 to 5", true, FT::qlf_begin, {{0, 4, 0, 0}, {4, 6, 1, 1}}},
      {"the bottom within 1 to 5", true, FT::qlf_end, {{0, 2, 1, 1}, {2, 6, 0, 0}}},
      {"top and bottom within 1 to 5", true, FT::qlf_full, {{0, 6, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ResetDefinitions();
    AddPaket(1, {.Layers = {1}});
    TSClass_SVQ_FolgeDepth& depth = *AddFolge(1, {1}).FolgeDepth();
    // The window is set in every case, so the first one shows that minimum, maximum and range have
    // no effect while the check is off.
    depth.SetTiefenCheck(c.Check);
    depth.SetTiefeMin(1);
    depth.SetTiefeMax(5);
    depth.SetTiefenBereich(c.Range);
    AddProfileType(1, {1});
    TSClass_Table& t = Layers({{u"2", u"S"}, {u"4", u"U"}, {u"6", u"S"}});
    TSVQ_PaketRun run(*query, *object);
    TSVO_QSchichten out;
    ASSERT_EQ(run.CalcAbfolgeSchichten(1, t, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
    EXPECT_EQ(Sequences(out), c.Expected);
  }
}

// The same packets go out in two ways, as pictures and as table rows. S 0-1 and S 1-2 form packet
// 1 with a count of 2, and U 2-4 stays without a packet.
TEST_F(PacketRuns, PacketsDrawAndWriteRows) {
  AddPaket(1, {.Layers = {1}, .Expression = u"$%COUNT$"});
  AddGeneralisation(1, {1});
  TSClass_Table& t = Layers({{u"1", u"S"}, {u"2", u"S"}, {u"4", u"U"}});

  TSVO_LayerPics pics;
  ASSERT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_general, t, 0, 4, true, 1, pics),
            TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_EQ(pics[0].HG, 0);
  EXPECT_EQ(pics[0].LG, 2);
  // Guards the dereferences that follow; a null pointer would end the whole test program.
  ASSERT_TRUE(pics[0].SLQParams);
  EXPECT_EQ(pics[0].SLQParams->GetValue(0), u"1");
  EXPECT_EQ(pics[0].SLQParams->GetValue(1), u"Packet 1");
  // The count 2 from the expression, written with four decimals.
  EXPECT_EQ(pics[0].SLQParams->GetValue(2), u"2.0000");
  ASSERT_TRUE(pics[1].SLQParams);
  // A picture without a packet has an empty id, while the table row for the same layer holds "0"
  // in column 7.
  EXPECT_EQ(pics[1].SLQParams->GetValue(0), u"");

  auto rows = TSClass_Table::CreateFromSystemStructure(u"SLQLAYER");
  // Starts as true so that the expected false proves that the call has set it.
  bool notUnique = true;
  EXPECT_TRUE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_general, t, 1, u"PRJ001", 5, *rows, 0,
                                            notUnique));
  EXPECT_FALSE(notUnique);
  ASSERT_EQ(rows->RecordCount(), 2);
  EXPECT_EQ(rows->GetRecord(0)->GetValue(7), u"1");
  EXPECT_EQ(rows->GetRecord(0)->GetValue(8), u"2.0000");
  EXPECT_EQ(rows->GetRecord(1)->GetValue(7), u"0");
}

// ---------------------------------------------------------------- geothermal values

class GeothermicRuns : public PacketRuns {
 protected:
  // The three factors reveal which expression was used. Sand gives 20 above the water, 40 below
  // and 200 with unknown water; gravel gives 40, 80 and 400.
  void SetUp() override {
    PacketRuns::SetUp();
    TSClass_SVQ_Geothermic* g = query->Execute()->Geothermics()->AddGeothermic(u"Heat");
    g->SetGeothermicID(1);
    g->SetBasisID(1);
    g->SetExpressionWithoutWater(u"$W$*10");
    g->SetExpressionWithWater(u"$W$*20");
    g->SetExpressionUnknownWater(u"$W$*100");
    options = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
  }
  // Gives the ground water to a new run, calculates and returns the pieces even if an error code
  // is expected, so callers can check what is left. It uses EXPECT because the ASSERT macros
  // cannot be used in a function that returns a value.
  std::vector<Piece> Run(TSClass_Table& t, bool knownGW, double gw, TSVQ_ClassError expected = TSVQ_ClassError::slqce_OK) {
    TSVQ_PaketRun run(*query, *object);
    run.GiveGroundWater(knownGW, gw);
    TSVO_QSchichten out;
    EXPECT_EQ(run.CalcGeothermicSchichten(1, nullptr, options.get(), t, nullptr, false, 0, 0, true, out), expected);
    return Pieces(out);
  }
  // Shared by all runs of a test: a setting changed between two calls of Run() stays in force
  // until it is changed again.
  StavixPtr<TSClass_LogLayerQueryGeothermic> options;
};

// A layer is cut where the water level lies inside it: sand 1-5 with level 3.0 gives 1-3 with 20
// and 3-5 with 40. A level on a layer boundary cuts nothing, and with a level of -1.0 the gravel
// counts as wet from 0 down, giving 80.
TEST_F(GeothermicRuns, PiecesAboveAndBelowTheGroundWater) {
  struct Case {
    const char* Name;
    std::vector<PlainRow> Rows;
    bool KnownGW;
    double GW;
    std::vector<Piece> Expected;
  } cases[] = {
      {"level 3.0 splits 1.0-5.0", {{u"1", u"G"}, {u"5", u"S"}}, true, 3.0,
       {{0, 1, false, 40, 40}, {1, 3, false, 20, 20}, {3, 5, false, 40, 40}}},
      {"a layer ending at the level gives no empty piece", {{u"2", u"S"}, {u"5", u"G"}}, true, 2.0,
       {{0, 2, false, 20, 20}, {2, 5, false, 80, 80}}},
      {"no level known", {{u"1", u"G"}, {u"5", u"S"}}, false, 0, {{0, 1, false, 400, 400}, {1, 5, false, 200, 200}}},
      {"a layer without classification has no value", {{u"1", u"U"}}, false, 0, {{0, 1, true, 0, 0}}},
      {"a level above the surface leaves nothing above the water", {{u"5", u"G"}}, true, -1.0,
       {{0, 5, false, 80, 80}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Run(Layers(c.Rows), c.KnownGW, c.GW), c.Expected);
  }
  // Only the text changes to value times thickness: 400 x 1 = 400 and 200 x 4 = 800. This comes
  // after the loop because the cases expect the specific value as text.
  options->SetGeothermicText(TLayerQueryGeothermicText::lqgtv_sum);
  EXPECT_EQ(Run(Layers({{u"1", u"G"}, {u"5", u"S"}}), false, 0),
            (std::vector<Piece>{{0, 1, false, 400, 400}, {1, 5, false, 200, 800}}));
}

// Means are weighted by thickness: 0-40 has (200 x 30 + 400 x 10) / 40 = 250, or 10000 as a sum.
// The second interval ends with the data at 45, so its sum is 400 x 5 = 2000.
TEST_F(GeothermicRuns, MeansOverIntervals) {
  options->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Intervalls);
  options->SetIntervalls(u"40,50");
  // S 0-30 (200), G 30-45 (400); with U 10-20 a layer without value.
  const std::vector<PlainRow> plain = {{u"30", u"S"}, {u"45", u"G"}};
  const std::vector<PlainRow> gap = {{u"10", u"S"}, {u"20", u"U"}, {u"30", u"S"}, {u"45", u"G"}};
  struct Case {
    const char* Name;
    const std::vector<PlainRow>* Rows;
    // With U ignored, its thickness 10 still counts in the divisor: (200 x 20 + 400 x 10) / 40 =
    // 200. Not ignored, it turns the whole interval into an error.
    bool Ignore;
    TLayerQueryGeothermicText Text;
    std::vector<Piece> Expected;
  } cases[] = {
      {"weighted mean and a clipped second interval", &plain, false, TLayerQueryGeothermicText::lqgtv_specific,
       {{0, 40, false, 250, 250}, {40, 45, false, 400, 400}}},
      {"sums as text", &plain, false, TLayerQueryGeothermicText::lqgtv_sum,
       {{0, 40, false, 250, 10000}, {40, 45, false, 400, 2000}}},
      {"a layer without value spoils its interval", &gap, false, TLayerQueryGeothermicText::lqgtv_specific,
       {{0, 40, true, 0, 0}, {40, 45, false, 400, 400}}},
      {"ignored, it still counts its thickness", &gap, true, TLayerQueryGeothermicText::lqgtv_specific,
       {{0, 40, false, 200, 200}, {40, 45, false, 400, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    options->SetIgnoreUnknownLayers(c.Ignore);
    options->SetGeothermicText(c.Text);
    EXPECT_EQ(Run(Layers(*c.Rows), false, 0), c.Expected);
  }
  // The options are only read by the run.
  EXPECT_TRUE(options->CalcIntervalls.empty());
  // No usable bound is left in this list, so the run reports a parameter error, yet it still
  // returns two entries for the two layers.
  options->SetIntervalls(u"x");
  EXPECT_EQ(Run(Layers(plain), false, 0, TSVQ_ClassError::slqce_params).size(), 2u);
}

TEST_F(GeothermicRuns, IntervalsDrawWithTheGivenOptions) {
  options->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Intervalls);
  options->SetIntervalls(u"40,50");
  TSClass_Table& t = Layers({{u"30", u"S"}, {u"45", u"G"}});
  TSVO_LayerPics pics;
  ASSERT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_geothermic, t, 0, 45, true, 1, pics,
                                              nullptr, options.get()),
            TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_EQ(pics[1].HG, 40);
  EXPECT_EQ(pics[1].LG, 45);
  EXPECT_EQ(pics[0].SLQParams->GetValue(2), u"250.0000");
  // Without options one picture per layer.
  TSVO_LayerPics layers;
  // The number of pictures is 2 in both modes, so the bottom of the first one decides: 30 is the
  // end of the sand, where an interval would end at 40.
  ASSERT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_geothermic, t, 0, 45, true, 1, layers),
            TSVQ_ClassError::slqce_OK);
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(layers[0].LG, 30);
}

// One calculation per kind of basis over the same rows. Each successful one gives a single entry
// whose value is in PaketExprValue, for the geothermal basis too.
TEST_F(GeothermicRuns, Calculations) {
  auto add = [&](uint16_t id, TSVQ_CalcBasis basis, uint16_t basisID, const char16_t* expression) {
    TSClass_SVQ_Calculation* c = query->Execute()->Calculations()->AddCalculation(u"Calc " + IntToStr(id));
    c->SetCalculationID(id);
    c->SetCalculationBasis(basis);
    c->SetBasisID(basisID);
    c->SetGeneralID(1);
    c->SetExpression(expression);
  };
  AddPaket(1, {.Layers = {1}});
  AddGeneralisation(1, {1});
  // Count and sum are kept apart by the factor: 2 x 100 + (2 + 3) = 205. The 7 of the gravel does
  // not enter, since the basis is layer 1.
  add(1, TSVQ_CalcBasis::qlc_layer, 1, u"$%COUNT$ * 100 + $GRBMIN@SUM$");
  // Counts packets, not layers. The gravel 10-20 separates the two sand layers and the packet
  // bridges nothing, so there are two.
  add(2, TSVQ_CalcBasis::qlc_paket, 1, u"$%COUNT$");
  add(3, TSVQ_CalcBasis::qlc_geothermic, 1, u"");
  // This calculation exists, but its basis is expected to give the same id error as the undefined
  // id 9.
  add(4, TSVQ_CalcBasis::qlc_MultiClassification, 1, u"");
  TSClass_Table& t = Layers({{u"10", u"S", u"2"}, {u"20", u"G", u"7"}, {u"30", u"S", u"3"}, {u"45", u"G"}});
  struct Case {
    uint16_t ID;
    TSVQ_ClassError Result;
    int Entries;
    double Value;
  } cases[] = {
      {1, TSVQ_ClassError::slqce_OK, 1, 205},  // two sand layers, 2 + 3
      {2, TSVQ_ClassError::slqce_OK, 1, 2},    // two sand packets
      // 0-45 of the single log to 100: (200 x 20 + 400 x 25) / 45
      {3, TSVQ_ClassError::slqce_OK, 1, (200.0 * 20 + 400.0 * 25) / 45},
      {4, TSVQ_ClassError::slqce_opid, 0, 0},
      {9, TSVQ_ClassError::slqce_opid, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ID);
    TSVQ_PaketRun run(*query, *object);
    // Unknown water selects the factor 100, hence 200 for sand and 400 for gravel in the expected
    // mean. It is divided by the 45 that the data cover, not by the depth 100.
    run.GiveGroundWater(false, 0);
    TSVO_QSchichten out;
    EXPECT_EQ(run.CalcCalculationSchichten(c.ID, t, out), c.Result);
    ASSERT_EQ(out.Count(), c.Entries);
    // Cases with an error have no entry, so out[0] must not be read.
    if (c.Entries == 0) continue;
    EXPECT_FALSE(out[0].MSchicht->PaketExprError);
    EXPECT_NEAR(out[0].MSchicht->PaketExprValue, c.Value, 1e-9);
  }
}

TEST(GeothermicIntervals, FromTheOptions) {
  // There is no fixture here, so the test itself makes this call before it creates the options
  // object.
  AddLayerQueryClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
  auto bounds = [&] {
    std::vector<std::pair<double, double>> out;
    for (const auto& i : o->CalcIntervalls) out.push_back({i->HG, i->LG});
    return out;
  };
  using B = std::vector<std::pair<double, double>>;
  // False means that there are no intervals to work with, which is the regular answer in this
  // display mode and not an error.
  EXPECT_FALSE(o->PrepareIntervalls());  // one value per layer
  o->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Intervalls);
  EXPECT_TRUE(o->PrepareIntervalls());
  // The bounds used when none were set. Each interval starts at the end of the one before, the
  // first at 0.
  EXPECT_EQ(bounds(), (B{{0, 40}, {40, 50}, {50, 60}, {60, 70}, {70, 80}, {80, 90}, {90, 100}, {100, 130}}));
  // Entries that are empty, not a number or not deeper than the last accepted bound are skipped:
  // 40 comes after 50 and drops out. The new list replaces the earlier intervals.
  o->SetIntervalls(u"50, 40,,x,60");
  EXPECT_TRUE(o->PrepareIntervalls());
  EXPECT_EQ(bounds(), (B{{0, 50}, {50, 60}}));
  o->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_SingleLog);
  // A single log needs an end depth above 0 to form its one interval; 25 then gives 0-25.
  o->SetEndDepth(0);
  EXPECT_FALSE(o->PrepareIntervalls());
  o->SetEndDepth(25);
  EXPECT_TRUE(o->PrepareIntervalls());
  EXPECT_EQ(bounds(), (B{{0, 25}}));

  TGeothermicIntervall fresh(40, 50);
  // An interval is complete once its covered range, MinDepth to MaxDepth, reaches both bounds; a
  // new one has covered nothing yet.
  EXPECT_FALSE(fresh.Complete());
  fresh.MinDepth = 40;
  fresh.MaxDepth = 50;
  EXPECT_TRUE(fresh.Complete());

  // Removes the interval 0-25 left by the last preparation, so the answers below depend on the one
  // added by hand.
  o->CalcIntervalls.clear();
  auto i = std::make_unique<TGeothermicIntervall>(40, 50);
  // Covered are 42-50 of 40-50, which leaves the gap 40-42. Another object helps if its depth
  // range overlaps that gap by more than a common boundary.
  i->MinDepth = 42;
  i->MaxDepth = 50;
  o->CalcIntervalls.push_back(std::move(i));
  EXPECT_TRUE(o->IsHelpFullObject(30, 45));   // covers the gap 40-42
  EXPECT_FALSE(o->IsHelpFullObject(38, 40));  // only touches
  EXPECT_FALSE(o->IsHelpFullObject(43, 48));  // inside the covered part
}

// A gap narrower than the default resolution of reals is no gap: the data
// cover the interval, so no neighbouring object can help.
TEST(GeothermicIntervals, AGapWithinTheResolutionIsEmpty) {
  AddLayerQueryClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
  auto i = std::make_unique<TGeothermicIntervall>(40, 50);
  // The next double above 40, which leaves a gap of about 7e-15. The range 30-45 would help with a
  // real gap at this place, as the test before shows for 40-42.
  i->MinDepth = std::nextafter(40.0, 50.0);
  i->MaxDepth = 50;
  o->CalcIntervalls.push_back(std::move(i));
  EXPECT_FALSE(o->IsHelpFullObject(30, 45));
  // The same limit checked directly on the overlap function: the tiny range does not count, while
  // one of 0.001 does.
  EXPECT_FALSE(SVQ_DepthRangesOverlap(30, 45, 40, std::nextafter(40.0, 50.0)));
  EXPECT_TRUE(SVQ_DepthRangesOverlap(30, 45, 40, 40.001));
}

}  // namespace
}  // namespace stavix::test
