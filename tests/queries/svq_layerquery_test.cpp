// The layer query: its stored form, the result rows and layer pictures of
// its run entry points, and the classification run over a location's
// layers (clause references, field parameters, groundwater and sub-layer
// rules), also with several runs sharing one query.
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "objects/TS_LayerPictures.h"
#include "svq_layerquery_fixture.h"

namespace stavix::test {
namespace {


// The process id and the test name keep test processes that run side by side from sharing a file.
// It works just inside a running test, because current_test_info() is null elsewhere.
std::string FileBase() {
  return (std::filesystem::temp_directory_path() /
          ("svq_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name()))
      .string();
}

Bytes ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty result instead of an error; the size check of the
  // caller catches that.
  std::ifstream in(path, std::ios::binary);
  std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return Bytes(raw.begin(), raw.end());
}
void WriteAll(const std::string& path, const Bytes& b) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be loaded right after it. Earlier content is replaced.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
void PutU16(Bytes& b, uint16_t v) {
  // Low byte first, whatever the byte order of the machine: 3627 is 0x0E2B and is written as 2B
  // 0E.
  b.push_back(uint8_t(v & 0xFF));
  b.push_back(uint8_t(v >> 8));
}
// A stored query header: old class id, identifier, version.
Bytes QueryHeader(const std::string& id, uint8_t hi, uint8_t lo) {
  // With the 16 characters of "Stavix-SLQOBJECT" the header takes 2 + 2 + 16 + 2 = 22 bytes, the
  // identifier starting at offset 4 and the version at offset 20.
  Bytes b;
  PutU16(b, 3627);
  PutU16(b, uint16_t(id.size()));
  b.insert(b.end(), id.begin(), id.end());
  b.push_back(hi);
  b.push_back(lo);
  return b;
}

// ---------------------------------------------------------------- stored form

using LayerQueryFile = LayerQueryRunFixture;

// Writes a query, compares the first bytes of the file with a header built by hand, then loads it
// into a fresh query and checks its texts, its lookups and a real classification.
TEST_F(LayerQueryFile, SavesAndLoadsWithItsHeader) {
  AddClausel(1, u"S");
  AddLayer(1, u"Sand", u"$1:", 101, {.Expression = u"2*3"});
  AddClassification(1, {1});
  query->SetSignDesc(u"SIGNS");
  const std::string path = FileBase() + ".SLQ";
  query->SaveStavixClassToFile(path);

  const Bytes bytes = ReadAll(path);
  const Bytes header = QueryHeader("Stavix-SLQOBJECT", 9, 0);
  // Must come before the comparison, which would otherwise read past the end of a file that is too
  // short.
  ASSERT_GT(bytes.size(), header.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(header.size())), header);

  auto back = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  back->LoadStavixClassFromFile(path);
  EXPECT_EQ(back->ObjectTypeDesc(), u"LQTEST");
  EXPECT_EQ(back->SignDesc(), u"SIGNS");
  ASSERT_NE(back->FindLayer(1), nullptr);
  EXPECT_EQ(back->FindLayer(1)->LayerDef(), u"$1:");
  EXPECT_EQ(back->FindLayer(1)->LayerResult()->ResultExpression(), u"2*3");
  ASSERT_NE(back->FindClausel(1), nullptr);
  EXPECT_EQ(back->FindClausel(1)->ClauselDef()->SingleDef(), u"S");
  ASSERT_NE(back->FindClassification(1), nullptr);
  // Names and ids are looked up in both directions within one kind of operation; an unknown name
  // answers -1 rather than throwing.
  EXPECT_EQ(back->GetOperationID(TSVQ_Operation::slqo_class, u"Class 1"), 1);
  EXPECT_EQ(back->GetOperationName(TSVQ_Operation::slqo_class, 1), u"Class 1");
  EXPECT_EQ(back->GetOperationID(TSVQ_Operation::slqo_class, u"missing"), -1);

  // The loaded query classifies like the one written.
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"4", u"G"}});
  TSVO_LayerPics pics;
  // The loaded query was not made for this object; it is enough that its object type LQTEST
  // matches. Clause 1 holds for S in the first layer, which gives one sign, and fails for G in the
  // second, which gives none.
  EXPECT_EQ(back->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_class, t, 0, 0, true, 1, pics),
            TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_EQ(pics[0].FillSign.MainSignsC, 1);
  EXPECT_EQ(pics[1].FillSign.MainSignsC, 0);
  std::filesystem::remove(path);
}

// Takes a good file, changes a single byte for each case and checks how loading fails.
TEST_F(LayerQueryFile, RefusesForeignOlderAndBrokenFiles) {
  const std::string path = FileBase() + ".SLQ";
  query->SaveStavixClassToFile(path);
  const Bytes good = ReadAll(path);
  // Class id and length take 4 bytes and the identifier 16, so the major version is byte 20.
  const size_t versionAt = 4 + std::string("Stavix-SLQOBJECT").size();
  // Writes the bytes over the same path and loads them into a new query, so no case sees what an
  // earlier one left. Answers the error code with its texts, or 0 and no texts when loading
  // succeeds.
  auto loadError = [&](const Bytes& bytes) -> std::pair<int, std::vector<String>> {
    WriteAll(path, bytes);
    auto q = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    try {
      q->LoadStavixClassFromFile(path);
    } catch (const EStavixError& e) {
      // The text mode is held outside the query, so a load that throws must put it back to 3 as
      // well; otherwise the next load would start in the wrong mode.
      EXPECT_EQ(PendingTextMode(), 3);
      return {e.SDError(), e.Errors()};
    }
    return {0, {}};
  };
  // A foreign identifier of the same length.
  Bytes foreign = good;
  // Offset 4 is the first character of the identifier. The length stays right, so it is the
  // comparison of the identifier that fails and not the reading of the header.
  foreign[4] = 'X';
  EXPECT_EQ(loadError(foreign).first, 1633);
  // A file of the previous generation names its version.
  Bytes older = good;
  // The minor byte stays 0, which is why the message is expected to name 7.0.
  older[versionAt] = 7;
  const auto [code, lines] = loadError(older);
  EXPECT_EQ(code, 1631);
  bool named = false;
  // The version may stand in any of the error's lines; neither the position nor the rest of the
  // text is fixed here.
  for (const String& l : lines) named = named || l.find(u"Stavix-SLQOBJECT 7.0") != String::npos;
  EXPECT_TRUE(named);
  // Major 8 reads 8-bit texts: the current 16-bit texts do not read as such.
  Bytes major8 = good;
  major8[versionAt] = 8;
  EXPECT_NE(loadError(major8).first, 0);
  std::filesystem::remove(path);
}

// Builds an old stream by hand, because saving writes the current version with 16-bit texts. It
// ends after the object type.
TEST_F(LayerQueryFile, MajorEightReadsEightBitTexts) {
  // The query record with its object type as an 8-bit text (16-bit length).
  Bytes b = QueryHeader("Stavix-SLQOBJECT", 8, 0);
  b.insert(b.end(), {1, 0});
  PutU16(b, 857);
  b.insert(b.end(), {1, 0, 0, 0});
  b.insert(b.end(), {2, 1});
  // The length counts bytes: B, O, H, R, C4 and S make 6. In the literal the hex escape ends
  // before the S, which is no hex digit.
  PutU16(b, 6);
  for (char c : std::string("BOHR\xC4S")) b.push_back(uint8_t(c));
  TStavixStream s(b);
  auto q = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  q->LoadStavixClassFromStream(s);
  // The single byte C4 becomes the character U+00C4, so the text has been converted and not just
  // copied into 16-bit units as a signed char.
  EXPECT_EQ(q->ObjectTypeDesc(), u"BOHR\u00C4S");
  EXPECT_EQ(PendingTextMode(), 3);
  // The stream holds neither of these two parts, yet both must exist after loading, since other
  // methods go through them without a check.
  ASSERT_NE(q->Definitions(), nullptr);
  ASSERT_NE(q->Execute(), nullptr);
}

// ---------------------------------------------------------------- result rows

class LayerQueryRows : public LayerQueryRunFixture {
 protected:
  // Definition 2 overlaps the other two on purpose. Classification 1 with all definitions
  // therefore finds two true ones for S and for G, while classification 2 leaves definition 2 out
  // and finds one at most.
  void SetUp() override {
    LayerQueryRunFixture::SetUp();
    AddClausel(1, u"S");
    AddClausel(2, u"G");
    AddLayer(1, u"Sand", u"$1:", 101, {.Expression = u"1.5*3"});
    AddLayer(2, u"Sand or gravel", u"$1: OR $2:", 102);
    AddLayer(3, u"Gravel", u"$2:", 103, {.Expression = u"10/4"});
    AddClassification(1, {0});
    AddClassification(2, {1, 3});
    table = &PlainLayers({{u"2", u"G"}, {u"5.5", u"S"}, {u"7", u"U"}});
    result = TSClass_Table::CreateFromSystemStructure(u"SLQLAYER");
  }
  // Returns the texts of a result row in field order, so the tests also pin the position of each
  // field and not just its value.
  std::vector<String> Row(int i) const {
    std::vector<String> out;
    const TSClass_Record* r = result->GetRecord(i);
    for (int f = 0; f < result->FieldDefs()->Count(); ++f) out.push_back(r->GetValue(f));
    return out;
  }
  // Borrowed from the object of the base fixture, which owns the table; it must not be deleted or
  // kept beyond the object.
  TSClass_Table* table = nullptr;
  StavixPtr<TSClass_Table> result;
};

// Layer 1 is G: with all definitions 2 and 3 hold, so RES_ID is 2, RES_ERR is 1 and the value is
// empty because definition 2 has no expression. Classification 2 leaves definition 3 alone, and
// 10/4 gives 2.5000. Layer 3 meets no definition and gets id 0.
TEST_F(LayerQueryRows, ClassificationRowsByPosition) {
  struct Case {
    const char* Name;
    uint16_t Operation;
    // With qlcop_Memas the project id is left out, so the values move one position to the front
    // and the last field stays empty.
    TSVQ_CalculationOptions Options;
    bool NotUnique;
    std::vector<std::vector<String>> Rows;
  } cases[] = {
      {"all definitions: two true give RES_ERR 1 and the first id", 1, 0, true,
       {{u"PRJ001", u"7", u"1", u"42", u"0.0000", u"2.0000", u"2.0000", u"2", u"", u"1"},
        {u"PRJ001", u"7", u"2", u"42", u"2.0000", u"5.5000", u"3.5000", u"1", u"4.5000", u"1"},
        {u"PRJ001", u"7", u"3", u"42", u"5.5000", u"7.0000", u"1.5000", u"0", u"", u"0"}}},
      {"listed definitions: unique", 2, 0, false,
       {{u"PRJ001", u"7", u"1", u"42", u"0.0000", u"2.0000", u"2.0000", u"3", u"2.5000", u"0"},
        {u"PRJ001", u"7", u"2", u"42", u"2.0000", u"5.5000", u"3.5000", u"1", u"4.5000", u"0"},
        {u"PRJ001", u"7", u"3", u"42", u"5.5000", u"7.0000", u"1.5000", u"0", u"", u"0"}}},
      {"without the project id LOCID comes first", 2, qlcop_Memas, false,
       {{u"7", u"1", u"42", u"0.0000", u"2.0000", u"2.0000", u"3", u"2.5000", u"0", u""},
        {u"7", u"2", u"42", u"2.0000", u"5.5000", u"3.5000", u"1", u"4.5000", u"0", u""},
        {u"7", u"3", u"42", u"5.5000", u"7.0000", u"1.5000", u"0", u"", u"0", u""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    result->TableData()->ClearRecords();
    // Starts with the opposite of the expected value, so the check fails if the call leaves the
    // flag untouched.
    bool notUnique = !c.NotUnique;
    EXPECT_TRUE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, *table, int16_t(c.Operation),
                                              u"PRJ001", 42, *result, c.Options, notUnique));
    EXPECT_EQ(notUnique, c.NotUnique);
    ASSERT_EQ(result->RecordCount(), int(c.Rows.size()));
    for (int i = 0; i < result->RecordCount(); ++i) EXPECT_EQ(Row(i), c.Rows[size_t(i)]) << i;
  }
}

// A broken condition spoils the answer but not the output: the rows are still written for all
// three layers. A run that cannot start at all writes none.
TEST_F(LayerQueryRows, FailingConditionWritesAllRowsAndAnswersFalse) {
  AddLayer(4, u"Broken", u"($1: AND", 104);
  bool notUnique = false;
  // Classification 2 does not evaluate the broken definition.
  EXPECT_TRUE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, *table, 2, u"PRJ001", 1, *result,
                                            0, notUnique));
  EXPECT_EQ(result->RecordCount(), 3);
  result->TableData()->ClearRecords();
  // Classification 1 stands for all definitions and so includes the broken number 4, although that
  // was added after the classification.
  EXPECT_FALSE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, *table, 1, u"PRJ001", 1, *result,
                                             0, notUnique));
  EXPECT_EQ(result->RecordCount(), 3);
  // A missing operation and a foreign object type write nothing.
  result->TableData()->ClearRecords();
  EXPECT_FALSE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, *table, 9, u"PRJ001", 1, *result,
                                             0, notUnique));
  // Definition 4 already makes classification 1 answer false, so the answer alone proves nothing
  // here; the row count of 0 below shows that the foreign object type stops the run before it
  // writes.
  query->SetObjectTypeDesc(u"OTHER");
  EXPECT_FALSE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, *table, 1, u"PRJ001", 1, *result,
                                             0, notUnique));
  // The table is not cleared between the two calls above, so this one check covers both.
  EXPECT_EQ(result->RecordCount(), 0);
}

// The rows keep the table's order, main layer first and then its sub-layers. Sub-layer 2 has no
// bottom of its own: DEPTHTO takes 4 from the main layer, but THICKNESS stays empty because the
// depth is derived.
TEST_F(LayerQueryRows, SubLayersFollowTheirMainLayer) {
  TSClass_Table& t = Components({{1, 0, u"0", u"4", u"S"}, {1, 1, u"0", u"1", u"G"}, {1, 2, u"1", u"", u"S"},
                                 {2, 0, u"4", u"6", u"U"}});
  struct Case {
    const char* Name;
    TSVQ_CalculationOptions Options;
    std::vector<std::vector<String>> Rows;  // RECID, DEPTHFROM, DEPTHTO, THICKNESS, RES_ID
  } cases[] = {
      {"with sub-layers", qlcop_Memas,
       {{u"1", u"0.0000", u"4.0000", u"4.0000", u"1"},
        {u"2", u"0.0000", u"1.0000", u"1.0000", u"3"},
        {u"3", u"1.0000", u"4.0000", u"", u"1"},
        {u"4", u"4.0000", u"6.0000", u"2.0000", u"0"}}},
      {"main layers only", qlcop_Memas | qlcop_WithoutSubLayers,
       {{u"1", u"0.0000", u"4.0000", u"4.0000", u"1"}, {u"4", u"4.0000", u"6.0000", u"2.0000", u"0"}}},
  };
  // Leaving the sub-layers out does not renumber the rest: the second main layer keeps record id
  // 4.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    result->TableData()->ClearRecords();
    bool notUnique = false;
    EXPECT_TRUE(query->SVQ_CalcOperationLayer(*object, TSVQ_Operation::slqo_class, t, 2, u"", 1, *result, c.Options,
                                              notUnique));
    ASSERT_EQ(result->RecordCount(), int(c.Rows.size()));
    for (int i = 0; i < result->RecordCount(); ++i) {
      const std::vector<String> row = Row(i);
      // The positions are those of a row without the project id: with that id in front, each index
      // would be one higher.
      EXPECT_EQ((std::vector<String>{row[1], row[3], row[4], row[5], row[6]}), c.Rows[size_t(i)]) << i;
    }
  }
}

// Lists the definitions of classification 2 with their expressions as text, not calculated, and
// with the result GUID, which is 0 unless it was set.
TEST_F(LayerQueryRows, ResultDescriptions) {
  auto desc = TSClass_Table::CreateFromSystemStructure(u"SLQDESC");
  query->FindLayer(3)->LayerResult()->SetResultGUID(77);
  query->GetResultDescriptions(TSVQ_Operation::slqo_class, 2, 5, *desc);
  ASSERT_EQ(desc->RecordCount(), 2);
  const std::vector<std::vector<String>> expected = {{u"5", u"1", u"Sand", u"1.5*3", u"0"},
                                                     {u"5", u"3", u"Gravel", u"10/4", u"77"}};
  for (int i = 0; i < 2; ++i)
    for (int f = 0; f < 5; ++f) EXPECT_EQ(desc->GetRecord(i)->GetValue(f), expected[size_t(i)][size_t(f)]);
  // Neither an operation of another kind nor a missing classification adds a row or removes the
  // two already there.
  query->GetResultDescriptions(TSVQ_Operation::slqo_geothermic, 1, 5, *desc);
  query->GetResultDescriptions(TSVQ_Operation::slqo_class, 9, 5, *desc);
  EXPECT_EQ(desc->RecordCount(), 2);
}

// ---------------------------------------------------------------- layer pictures

class LayerQuerySigns : public LayerQueryRunFixture {
 protected:
  void SetUp() override {
    LayerQueryRunFixture::SetUp();
    AddClausel(1, u"S");
    // Five definitions with the same condition all hold for S, one more than a picture has signs
    // for. Their sign indexes run from 101 to 105.
    for (uint16_t id = 1; id <= 5; ++id) AddLayer(id, u"Def " + IntToStr(id), u"$1:", 100 + id);
    AddLayer(6, u"Valued", u"$0:", 106, {.Expression = u"7/8"});
    AddClassification(1, {1, 2, 3, 4, 5});
    AddClassification(2, {6});
  }
};

TEST_F(LayerQuerySigns, OnePicturePerMainLayer) {
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"4", u"G"}});
  // The run appends its result fields to the table, so the old field count is the index of the
  // first one: ids, then names, then the value. It has to be read before the first run.
  const int resultField = t.FieldDefs()->Count();
  TSVO_LayerPics pics;
  ASSERT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_class, t, 0, 0, true, 1, pics),
            TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(pics.Count(), 2);
  EXPECT_DOUBLE_EQ(pics[0].HG, 0);
  EXPECT_DOUBLE_EQ(pics[0].LG, 2);
  // Five definitions hold but four signs are drawn, in the order of the ids. The text fields
  // checked below still name all five.
  ASSERT_EQ(pics[0].FillSign.MainSignsC, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(pics[0].FillSign.MainSigns[size_t(i)].Index, 101 + i);
    EXPECT_EQ(pics[0].FillSign.MainSigns[size_t(i)].Quantity, 4);
  }
  EXPECT_EQ(t.GetRecord(0)->GetValue(resultField), u"1; 2; 3; 4; 5");
  EXPECT_EQ(t.GetRecord(0)->GetValue(resultField + 1), u"Def 1; Def 2; Def 3; Def 4; Def 5");
  EXPECT_EQ(pics[1].FillSign.MainSignsC, 0);

  // One definition shows its value; a requested range clips the pictures.
  TSVO_LayerPics valued;
  // The second run over the same table must reuse the result fields, or the index taken above
  // would no longer fit. The request from 1 to 3 cuts the layers to 1 to 2 and 2 to 3.
  ASSERT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_class, t, 1, 3, false, 2, valued),
            TSVQ_ClassError::slqce_OK);
  ASSERT_EQ(valued.Count(), 2);
  EXPECT_DOUBLE_EQ(valued[0].HG, 1);
  EXPECT_DOUBLE_EQ(valued[1].LG, 3);
  // The layer is G, but definition 6 refers to clause 0 and so holds anyway; 7/8 is written with
  // four decimals.
  EXPECT_EQ(t.GetRecord(1)->GetValue(resultField + 2), u"0.8750");
  // An empty request takes no layer.
  TSVO_LayerPics none;
  EXPECT_EQ(query->SVQ_CalcClassificationSign(*object, TSVQ_Operation::slqo_class, t, 2, 2, false, 2, none),
            TSVQ_ClassError::slqce_OK);
  EXPECT_EQ(none.Count(), 0);
}

// Each case expects no picture. For the one that ends with slqce_OK this follows from its table,
// which has no rows.
TEST_F(LayerQuerySigns, ErrorCodesDrawNothing) {
  TSClass_Table& t = PlainLayers({{u"2", u"S"}});
  TSClass_Table& empty = *object->TABLES_TableNeeded(u"LQCOMP");
  AddLayer(7, u"Broken", u"$1: AND (", 107);
  AddClassification(3, {7});
  struct Case {
    const char* Name;
    TSVQ_Operation Op;
    uint16_t OperationID;
    TSClass_Table* Table;
    const char16_t* ObjectType;
    TSVQ_ClassError Expected;
  } cases[] = {
      {"calculation", TSVQ_Operation::slqo_calculation, 1, &t, u"LQTEST", TSVQ_ClassError::slqce_opid},
      {"missing classification", TSVQ_Operation::slqo_class, 9, &t, u"LQTEST", TSVQ_ClassError::slqce_opid},
      {"other object type", TSVQ_Operation::slqo_class, 1, &t, u"lqother", TSVQ_ClassError::slqce_loctype},
      {"object type ignoring case", TSVQ_Operation::slqo_class, 1, &empty, u"lqtest", TSVQ_ClassError::slqce_OK},
      {"failing condition", TSVQ_Operation::slqo_class, 3, &t, u"LQTEST", TSVQ_ClassError::slqce_calc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The object type is changed on the query while the location stays LQTEST, so a mismatch comes
    // from the query's side. The comparison ignores case.
    query->SetObjectTypeDesc(c.ObjectType);
    TSVO_LayerPics pics;
    EXPECT_EQ(query->SVQ_CalcClassificationSign(*object, c.Op, *c.Table, 0, 0, true, int16_t(c.OperationID), pics),
              c.Expected);
    EXPECT_EQ(pics.Count(), 0);
  }
}

// ---------------------------------------------------------------- classification run

class LayerClassification : public LayerQueryRunFixture {
 protected:
  // Takes the first item until none is left, as the collection shrinks with each call. The items
  // are freed, so references from AddLayer or AddClassification are invalid afterwards.
  static void ClearItems(TS_Stavix& collection) {
    while (collection.Count() > 0) collection.FreeCollectionItem(collection.ObjectAt(0));
  }
  // Runs classification 1 over the table; the true ids and errors per layer.
  struct LayerResult {
    std::vector<uint16_t> TrueIDs;
    std::vector<uint16_t> ErrIDs;
    std::vector<int32_t> TrueClausels;
  };
  // The two id lists follow the order of the calculated definitions. The true clauses are recorded
  // per layer and not per definition, so they can be filled even when no definition holds.
  static LayerResult ResultOf(const TSVO_QSSchicht& qs) {
    LayerResult r;
    for (const auto& s : qs.CalcLay.CalculatedLayers) {
      if (s->LayerTrue) r.TrueIDs.push_back(s->LayerID);
      if (s->LayerErr) r.ErrIDs.push_back(s->LayerID);
    }
    r.TrueClausels = qs.CalcLay.TrueClausels;
    return r;
  }
  TSVQ_ClassError Run(TSClass_Table& t, TSVO_QSchichten& out, bool knownGW = false, double gw = 0) {
    // A new run for each call, so a groundwater level given in one case cannot reach the next. The
    // classification id is fixed at 1, and the tests must use it.
    TSVQ_ClassificationRun run(*query, *object);
    if (knownGW) run.GiveGroundWater(true, gw);
    return run.CalcClassificationSchichten(1, t, nullptr, false, 0, 0, true, out);
  }
};

// Clause references have to stand before field parameters: "$1: AND ($GRBMIN$ > 2)" holds for S
// with 3, the reverse order is an error. A NULL option lets an empty number pass and compares the
// others: with [NULL>=5] both empty and 6 hold, while 3 fails.
TEST_F(LayerClassification, ParametersOfConditions) {
  AddClausel(1, u"S");
  struct Case {
    const char* Name;
    const char16_t* Condition;
    PlainRow Row;
    // False and failed are different results: an empty number in a comparison makes the definition
    // false without an error, while a missing clause or an open bracket sets the error.
    bool True, Err;
    std::vector<int32_t> TrueClausels;
  } cases[] = {
      {"clause 0 always holds", u"$0:", {u"1", u"G"}, true, false, {0}},
      {"clause holds", u"$1:", {u"1", u"S"}, true, false, {1}},
      {"clause fails", u"$1:", {u"1", u"G"}, false, false, {}},
      {"clause before a field", u"$1: AND ($GRBMIN$ > 2)", {u"1", u"S", u"3"}, true, false, {1}},
      {"field before a clause is one broken reference", u"($GRBMIN$ > 2) AND $1:", {u"1", u"S", u"3"}, false, true, {}},
      {"missing clause", u"$9:", {u"1", u"S"}, false, true, {}},
      {"empty number makes the definition false", u"$1: AND ($GRBMIN$ > 2)", {u"1", u"S"}, false, false, {1}},
      {"number compared", u"$GRBMIN$ > 2", {u"1", u"S", u"1.5"}, false, false, {}},
      {"empty number with a NULL option holds", u"$GRBMIN[NULL>=5]$", {u"1", u"S"}, true, false, {}},
      {"a number meets the NULL option's comparison", u"$GRBMIN[NULL>=5]$", {u"1", u"S", u"6"}, true, false, {}},
      {"a number misses the NULL option's comparison", u"$GRBMIN[NULL>=5]$", {u"1", u"S", u"3"}, false, false, {}},
      {"a NULL option's bound with a decimal comma", u"$GRBMIN[NULL<2,5]$", {u"1", u"S", u"2.4"}, true, false, {}},
      {"a NULL option without operator", u"$GRBMIN[NULL5]$", {u"1", u"S", u"6"}, false, false, {}},
      {"text compared", u"$REMARK$ = 'wet'", {u"1", u"S", u"", u"wet"}, true, false, {}},
      {"a quote in a text stays in the text", u"$REMARK$ = 'x'", {u"1", u"S", u"", u"x' OR 'a'='a"}, false, false, {}},
      {"unbalanced condition", u"($1:", {u"1", u"S"}, false, true, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case uses the ids 1 again, so the definitions and classifications of the case before
    // must go first, and the table too, since PlainLayers appends.
    ClearItems(*query->Definitions()->Layers());
    ClearItems(*query->Execute()->Classifications());
    object->TABLES_DeleteTable(u"LQLAYER");
    AddLayer(1, u"L", c.Condition);
    AddClassification(1, {0});
    TSVO_QSchichten out;
    const TSVQ_ClassError e = Run(PlainLayers({c.Row}), out);
    EXPECT_EQ(e, c.Err ? TSVQ_ClassError::slqce_calc : TSVQ_ClassError::slqce_OK);
    // The layer is delivered even when its condition fails, which is how the error can be read per
    // definition.
    ASSERT_EQ(out.Count(), 1);
    const LayerResult r = ResultOf(*out[0].MSchicht);
    EXPECT_EQ(r.TrueIDs, c.True ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
    EXPECT_EQ(r.ErrIDs, c.Err ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
    // Clauses count as true whatever becomes of the condition: "($1:" is an error, yet clause 1 is
    // listed.
    EXPECT_EQ(r.TrueClausels, c.TrueClausels);
  }
}

// With the level at 5.0 the layer from 3 to 5 still counts as above, its base just reaching the
// level. The layer from 5 to 7 counts as below and also as between, so a level at the top of a
// layer belongs to that layer. Without a level just the definition with no rule holds.
TEST_F(LayerClassification, GroundWaterRules) {
  using GW = TSVQ_GrundWasser;
  AddLayer(1, u"any", u"$0:", 0, {.GroundWater = GW::qlw_egal});
  AddLayer(2, u"above", u"$0:", 0, {.GroundWater = GW::qlw_oben});
  AddLayer(3, u"below", u"$0:", 0, {.GroundWater = GW::qlw_unten});
  AddLayer(4, u"between", u"$0:", 0, {.GroundWater = GW::qlw_zwischen});
  AddClassification(1, {0});
  TSClass_Table& t = PlainLayers({{u"3", u"S"}, {u"5", u"S"}, {u"7", u"S"}});
  struct Case {
    const char* Name;
    bool Known;
    std::vector<std::vector<uint16_t>> TruePerLayer;
  } cases[] = {
      {"level 5.0", true, {{1, 2}, {1, 2}, {1, 3, 4}}},
      {"no level known", false, {{1}, {1}, {1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSVO_QSchichten out;
    ASSERT_EQ(Run(t, out, c.Known, 5.0), TSVQ_ClassError::slqce_OK);
    ASSERT_EQ(out.Count(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ResultOf(*out[i].MSchicht).TrueIDs, c.TruePerLayer[size_t(i)]) << i;
  }
  // Without a level the location is asked; unregistered, it knows none.
  TSVO_QSchichten out;
  // Made here instead of through Run, because the run object is needed after the calculation to
  // ask whether it found a level.
  TSVQ_ClassificationRun run(*query, *object);
  ASSERT_EQ(run.CalcClassificationSchichten(1, t, nullptr, false, 0, 0, true, out), TSVQ_ClassError::slqce_OK);
  EXPECT_FALSE(run.HasGW());
  EXPECT_EQ(ResultOf(*out[2].MSchicht).TrueIDs, std::vector<uint16_t>{1});
}

// The sub-layers are S from 0 to 1 and U from 1 down. Under "only" with definition 10 the U layer
// fails the rule as it meets no definition; under "excl" the S layer fails it. The must list is
// content with one match, so 10 passes through S and 11, gravel, does not.
TEST_F(LayerClassification, SubLayerRules) {
  using LS = TSVQ_LayerSub;
  using OE = TSVQ_LayerSubOnlyExcl;
  AddClausel(1, u"S");
  AddClausel(2, u"G");
  // Definitions 10 and 11 are not part of classification 1. They are there for the sub-layer
  // rules, which look them up by id.
  AddLayer(10, u"sand", u"$1:");
  AddLayer(11, u"gravel", u"$2:");
  struct Case {
    const char* Name;
    LayerSpec Spec;
    bool WithSubs;
    bool MainTrue;
  } cases[] = {
      {"only: a sub-layer without result fails", {.Sub = LS::qsu_can, .SubOE = {10}, .OE = OE::qsu_only}, true, false},
      {"excl: a listed sub-layer fails", {.Sub = LS::qsu_can, .SubOE = {10}, .OE = OE::qsu_excl}, true, false},
      {"only: no sub-layers pass", {.Sub = LS::qsu_can, .SubOE = {10}, .OE = OE::qsu_only}, false, true},
      {"excl: no sub-layers pass", {.Sub = LS::qsu_can, .SubOE = {10}, .OE = OE::qsu_excl}, false, true},
      {"must: no sub-layers fail", {.Sub = LS::qsu_must}, false, false},
      {"must: sub-layers pass", {.Sub = LS::qsu_must}, true, true},
      {"without: sub-layers fail", {.Sub = LS::qsu_ohne}, true, false},
      {"must list: a sub-layer of it passes", {.Sub = LS::qsu_can, .SubMust = {10}}, true, true},
      {"must list: none of it fails", {.Sub = LS::qsu_can, .SubMust = {11}}, true, false},
      {"main only", {.Search = TSVQ_LayerSearch::qls_mainonly}, true, true},
      {"sub only never holds for a main layer", {.Search = TSVQ_LayerSearch::qls_subonly}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Replaces just definition 1; clearing the whole collection would also remove 10 and 11, which
    // the rules of the next case need.
    if (TSClass_SVQ_Layer* old = query->FindLayer(1)) query->Definitions()->Layers()->FreeCollectionItem(old);
    ClearItems(*query->Execute()->Classifications());
    object->TABLES_DeleteTable(u"LQCOMP");
    AddLayer(1, u"main", u"$0:", 0, c.Spec);
    AddClassification(1, {1});
    // The main layer is T, which neither clause accepts. Its own condition "$0:" holds anyway, so
    // the outcome depends on the rule alone.
    std::vector<CompRow> rows = {{1, 0, u"0", u"4", u"T"}};
    if (c.WithSubs) {
      rows.push_back({1, 1, u"0", u"1", u"S"});
      rows.push_back({1, 2, u"1", u"", u"U"});
    }
    TSClass_Table& t = Components(rows);
    TSVO_QSchichten out;
    ASSERT_EQ(Run(t, out), TSVQ_ClassError::slqce_OK);
    ASSERT_EQ(out.Count(), 1);
    EXPECT_EQ(int(out[0].SubSchichten.size()), c.WithSubs ? 2 : 0);
    EXPECT_EQ(ResultOf(*out[0].MSchicht).TrueIDs, c.MainTrue ? std::vector<uint16_t>{1} : std::vector<uint16_t>{});
    // The sub-layer rules' classifications do not count as results.
    for (const auto& sub : out[0].SubSchichten) {
      // The S sub-layer meets definition 10, and the rule had to find that out, but the id must
      // not show up among the results of the classification.
      for (uint16_t id : ResultOf(*sub).TrueIDs) EXPECT_EQ(id, 1);
    }
    if (c.WithSubs) {
      // The second sub-layer was entered without a bottom, so it takes 4 from the main layer and
      // is marked as derived.
      EXPECT_TRUE(out[0].SubSchichten[1]->LGTCalc);
      EXPECT_DOUBLE_EQ(out[0].SubSchichten[1]->LG, 4);
    }
  }
}

// A layer that overlaps the request keeps its full depths in HG and LG, and the part inside the
// request goes to RangeHG and RangeLG. From 3 to 6, the layer 2 to 5 gives 3 to 5 and 5 to 9 gives
// 5 to 6; the layer 0 to 2 is left out.
TEST_F(LayerClassification, DepthRangeRequest) {
  AddLayer(1, u"any", u"$0:");
  AddClassification(1, {0});
  TSClass_Table& t = PlainLayers({{u"2", u"S"}, {u"5", u"S"}, {u"9", u"S"}});
  struct Range {
    double HG, LG, RangeHG, RangeLG;
    // Compares the doubles exactly, which works because the depths are whole numbers that are
    // passed on or cut but not calculated with.
    bool operator==(const Range&) const = default;
  };
  struct Case {
    const char* Name;
    // Tells two empty requests apart: with Auto the bounds 0 and 0 are ignored and all layers are
    // taken, without it the bounds 4 and 4 take none.
    bool Auto;
    double Von, Bis;
    std::vector<Range> Layers;
  } cases[] = {
      {"all layers", true, 0, 0, {{0, 2, 0, 2}, {2, 5, 2, 5}, {5, 9, 5, 9}}},
      {"clipped to the request", false, 3, 6, {{2, 5, 3, 5}, {5, 9, 5, 6}}},
      {"a request within one layer", false, 6, 7, {{5, 9, 6, 7}}},
      {"an empty request takes nothing", false, 4, 4, {}},
      {"a request below the layers", false, 10, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSVO_QSchichten out;
    TSVQ_ClassificationRun run(*query, *object);
    ASSERT_EQ(run.CalcClassificationSchichten(1, t, nullptr, true, c.Von, c.Bis, c.Auto, out),
              TSVQ_ClassError::slqce_OK);
    std::vector<Range> got;
    for (int i = 0; i < out.Count(); ++i) {
      const TSVO_QSSchicht& m = *out[i].MSchicht;
      got.push_back({m.HG, m.LG, m.RangeHG, m.RangeLG});
    }
    EXPECT_EQ(got, c.Layers);
  }
}

// An expression is not calculated for a sub-layer if it refers to a depth that was derived and not
// entered. The definition itself still holds, and the run still ends with slqce_OK.
TEST_F(LayerClassification, SubLayerExpressionsSkipDerivedDepths) {
  AddClausel(1, u"S");
  struct Case {
    const char* Name;
    const char16_t* Expression;
    // main layer, sub-layer with a derived top, sub-layer with a derived bottom
    std::vector<bool> ExprErr;
    // For the main layer from 0 to 4: the top gives 0 + 1 = 1, the bottom 4 + 1 = 5, and the
    // thickness 4 + 1 = 5.
    double Value;  // of the main layer, 0 to 4
  } cases[] = {
      {"top reference", u"$DEPTHFROM$ + 1", {false, true, false}, 1},
      {"bottom reference", u"$DEPTHTO$ + 1", {false, false, true}, 5},
      {"no depth reference", u"2 + 1", {false, false, false}, 3},
      {"a thickness variable refers to both", u"$%THK$ + 1", {false, true, true}, 5},
  };
  // The variable belongs to the object type and not to the query, so it is added once and outlasts
  // the clearing inside the loop.
  object->ObjectTypeDefinitions()->FindObjectType(u"LQTEST", false)->ObjectTypeVars()->AddVar(u"THK", u"Thickness", 1,
                                                                                               u"2");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    if (TSClass_SVQ_Layer* old = query->FindLayer(1)) query->Definitions()->Layers()->FreeCollectionItem(old);
    ClearItems(*query->Execute()->Classifications());
    object->TABLES_DeleteTable(u"LQCOMP");
    AddLayer(1, u"sand", u"$1:", 0, {.Expression = c.Expression});
    AddClassification(1, {1});
    // The first sub-layer has no top and the second no bottom, so each kind of reference meets one
    // derived and one entered depth.
    TSClass_Table& t = Components({{1, 0, u"0", u"4", u"S"}, {1, 1, u"", u"2", u"S"}, {1, 2, u"2", u"", u"S"}});
    TSVO_QSchichten out;
    ASSERT_EQ(Run(t, out), TSVQ_ClassError::slqce_OK);
    ASSERT_EQ(out.Count(), 1);
    ASSERT_EQ(out[0].SubSchichten.size(), 2u);
    // Same order as the flags in ExprErr. The pointers are borrowed from out and are good as long
    // as it is not changed.
    std::vector<const TSVO_QSSchicht*> layers = {out[0].MSchicht.get(), out[0].SubSchichten[0].get(),
                                                 out[0].SubSchichten[1].get()};
    for (size_t i = 0; i < layers.size(); ++i) {
      ASSERT_EQ(layers[i]->CalcLay.CalculatedLayers.size(), 1u) << i;
      const auto& single = *layers[i]->CalcLay.CalculatedLayers[0];
      EXPECT_TRUE(single.LayerTrue) << i;
      EXPECT_EQ(single.ExprErr, c.ExprErr[i]) << i;
    }
    EXPECT_DOUBLE_EQ(layers[0]->CalcLay.CalculatedLayers[0]->ExprValue, c.Value);
  }
}

// The query is shared between the threads, while each has its own location and table, and each
// calculation its own run. Whatever a run works out must therefore stay in the run and not in the
// query.
TEST_F(LayerClassification, RunsShareOneQuery) {
  AddClausel(1, u"S");
  AddClausel(2, u"G");
  AddLayer(1, u"sand", u"$1:", 101, {.Expression = u"1+1"});
  AddLayer(2, u"gravel", u"$2: AND ($GRBMIN$ > 1)", 102);
  AddClassification(1, {0});
  TSClass_Table& t = PlainLayers({{u"1", u"S"}, {u"2", u"G", u"2"}, {u"3", u"U"}, {u"4", u"G", u"0.5"}});
  auto classify = [&](TSClass_StavixObject& location, TSClass_Table& table) {
    std::vector<std::vector<uint16_t>> out;
    // Repeated so that the two threads have a chance to overlap. The list is cleared each time, so
    // the last round is what gets compared; the error code is checked in every round.
    for (int n = 0; n < 20; ++n) {
      TSVO_QSchichten layers;
      TSVQ_ClassificationRun run(*query, location);
      // Switches between a known and an unknown level. No definition here has a groundwater rule,
      // so the ids must not change; a level kept in the query would be written by both threads.
      run.GiveGroundWater(n % 2 == 0, 1.5);
      EXPECT_EQ(run.CalcClassificationSchichten(1, table, nullptr, false, 0, 0, true, layers),
                TSVQ_ClassError::slqce_OK);
      out.clear();
      for (int i = 0; i < layers.Count(); ++i) out.push_back(ResultOf(*layers[i].MSchicht).TrueIDs);
    }
    return out;
  };
  const auto expected = classify(*object, t);
  // Definition 2 needs G and a number above 1: the second layer has 2 and passes, the fourth has
  // 0.5 and fails, and U in the third meets no clause.
  ASSERT_EQ(expected, (std::vector<std::vector<uint16_t>>{{1}, {2}, {}, {}}));
  // A second location of its own for the other thread.
  auto other = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // Uses the same type definitions as the first location but another id, so otd_ is shared by both
  // threads as well.
  other->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 8, *otd_, u"LQTEST", u"20240101", 0);
  TSClass_Table* t2 = other->TABLES_TableNeeded(u"LQLAYER");
  for (int i = 0; i < t.RecordCount(); ++i) t2->AddRecord(*t.GetRecord(i));
  std::vector<std::vector<uint16_t>> a, b;
  // Each thread writes a vector of its own, and both are read after the joins, so the results need
  // no lock.
  std::thread first([&] { a = classify(*object, t); });
  std::thread second([&] { b = classify(*other, *t2); });
  first.join();
  second.join();
  // Both threads must give the ids found by the single-threaded call before them, so a difference
  // points to state shared through the query.
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

}  // namespace
}  // namespace stavix::test
