// Layer checks: the depth checks of an edited layer, the DABO input rules
// and texts, and the syntax check over a layer table.
#include "LayerDataFixture.h"
#include "core/StavixMessages.h"

namespace stavix::laytest {
namespace {

// The fixture builds a DABO table, runs one validation and turns the message text back into its
// number, so the rule tests compare plain numbers. The depth and syntax tests at the end use only
// the helpers of the base fixture.
class LayerChecks : public LayerDataFixture {
 protected:
  // The DABO dictionary: W and K are layer kinds (types 1, 2), S/T and P/Q
  // exclude each other (types 3/4 and 5/6); the characteristics dictionary
  // gives number texts.
  void AddDABODictionaries() {
    // The language ID and the descriptor are set before the codes go in. The fields below name
    // this dictionary by the same descriptor, DANBS.
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"DANBS");
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",");
    struct Code {
      const char16_t *Name, *Long;
      int Type;
    };
    // G and U carry type 0 and get no type ID, so they stand for ordinary codes that no kind or
    // exclusion rule touches. The tests use them as neutral components beside S or P.
    for (const Code& c : {Code{u"W", u"water", 1}, Code{u"K", u"no core", 2}, Code{u"S", u"sand", 3},
                          Code{u"T", u"clay", 4}, Code{u"P", u"peat", 5}, Code{u"Q", u"quartz", 6},
                          Code{u"G", u"gravel", 0}, Code{u"U", u"silt", 0}}) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Name);
      code->CodeDefs()->CheckDefaultItem();
      code->CodeDefs()->DefaultCodeDef()->SetLong(c.Long);
      if (c.Type) code->CodeTypes()->Types()->AddID(uint32_t(c.Type));
    }
    // Delimiters and the runtime data of the codes are prepared once the codes are complete and
    // before the dictionary is handed over, since d is moved from on the next step.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    registration_->AddLoadedDictionary(std::move(d));
  }

  // Registers the dictionary, builds an object with the one table and returns a reference to the
  // table inside object_. A later call builds the object anew, so a test should use the reference
  // from its latest call.
  TSClass_Table& DABO() {
    AddDABODictionaries();
    std::vector<FieldSpec> fields{{u"HBS1", u"C", u"DANBS"}, {u"HBS2", u"C", u"DANBS"}, {u"F1"}, {u"F2"}};
    static const char16_t* const kMinor[] = {u"NBS1", u"A1", u"NBS2", u"A2", u"NBS3", u"A3", u"NBS4", u"A4",
                                             u"NBS5", u"A5"};
    // Even positions are the NBS fields and are bound to DANBS; odd positions are the A fields and
    // get an empty dictionary name. So i = 0 gives NBS1 with the dictionary and i = 1 gives A1
    // without one.
    for (int i = 0; i < 10; ++i) fields.push_back({kMinor[i], u"C", i % 2 == 0 ? u"DANBS" : u""});
    fields.push_back({u"ABFOLGE"});
    fields.push_back({u"REG"});
    fields.push_back({u"CHRSTRAT"});
    static const char16_t* const kAttr[] = {u"MERKM1", u"MA1", u"MERKM2", u"MA2", u"MERKM3", u"MA3", u"MERKM4",
                                            u"MA4", u"MERKM5", u"MA5"};
    for (const char16_t* a : kAttr) fields.push_back({a});
    MakeTyped(u"DABOGEOA", {{u"DABOSCHV", u"LOCDEPTN", 2, fields}});
    return *object_->TABLES_TableNeeded(u"DABOSCHV");
  }

  // Validates the record on the named fields; the message number of the
  // failure (0 when valid).
  uint16_t Dabo(TSClass_Table& t, int index, const std::vector<const char16_t*>& fieldNames) {
    // The list holds the indexes of the fields treated as edited. The rules depend on it as well
    // as on the values: F1 and F2 both red fail when F2 is listed and pass when F1 is.
    auto fields = TS_Stavix::CreateRoot<TSClass_IDList>();
    for (const char16_t* n : fieldNames) fields->AddID(uint32_t(t.FieldDefs()->FindFieldIndex(n)));
    TTS_ValidInfo info;
    info.IsValid = true;
    const bool ok = object_->LAYERS_DABOValidation(*t.TableStructure(), *t.GetRecord(index), *fields, info);
    // The result is reported twice, as the return value and in info, and both must agree before
    // the return value alone decides below.
    EXPECT_EQ(ok, info.IsValid);
    // Stored before the early return, so it always belongs to the latest call. Callers compare it
    // only when a message was expected.
    lastField_ = info.InFieldIndex;
    if (ok) return 0;
    // The validation hands back text, not a number, so each candidate is looked up and compared.
    // The first match in this order wins.
    for (uint16_t id : {4436, 2819, 9002, 4438, 4439, 4440, 4442, 4443, 9003, 4437, 4441, 4444, 4445, 4446}) {
      const String text = GetMessage(id);
      // a formatted message matches up to its first argument
      const size_t arg = text.find(u'%');
      // A text without a percent sign must match completely. Otherwise only the part before the
      // sign is compared, because the arguments behind it are already filled in: for "abc %s" just
      // the four characters "abc " count.
      if (arg == String::npos ? info.ErrorMessage == text : info.ErrorMessage.compare(0, arg, text, 0, arg) == 0)
        return id;
    }
    ADD_FAILURE() << "unknown message " << ToUtf8(info.ErrorMessage);
    // No case expects 1, so an unknown message also fails the comparison in the caller.
    return 1;
  }
  int lastField_ = -1;
};

TEST_F(LayerChecks, DABORules) {
  // Values go into the record, Fields are passed as edited, and Message is the expected number,
  // with 0 for a valid record.
  struct Case {
    std::vector<std::pair<const char16_t*, String>> Values;
    std::vector<const char16_t*> Fields;
    uint16_t Message;
  };
  // The failing cases pair up between the HBS/NBS/A fields and the MERKM/MA fields. A gap fails
  // (NBS2 without NBS1, MERKM3 without MERKM2), so does an amount without its partner (A1 without
  // NBS1, MA2 without MERKM2), and so does a repeated value even in other letter case (S and s, a
  // and A). S with T and P with Q fail as excluding pairs.
  const Case cases[] = {
      // 40 + 30 + 30 + 30 > 100
      {{{u"HBS1", u"S"}, {u"NBS1", u"G"}, {u"A1", u"+"}, {u"NBS2", u"U"}, {u"A2", u"4"}, {u"NBS3", u"P"}, {u"A3", u"+"}},
       {u"HBS1"}, 4443},
      // 40 + 15 + 30 + 1 passes
      {{{u"HBS1", u"S"}, {u"NBS1", u"G"}, {u"NBS2", u"U"}, {u"A2", u"+"}, {u"NBS3", u"P"}, {u"A3", u"-"}}, {u"HBS1"}, 0},
      {{{u"HBS1", u"S"}, {u"NBS2", u"G"}}, {u"HBS1"}, 4439},
      {{{u"HBS1", u"S"}, {u"HBS2", u"s"}}, {u"HBS1"}, 4438},
      {{{u"HBS1", u"S"}, {u"A1", u"+"}}, {u"HBS1"}, 4440},
      {{{u"HBS1", u"S"}, {u"NBS1", u"T"}}, {u"HBS1"}, 4442},
      {{{u"HBS1", u"P"}, {u"NBS1", u"Q"}}, {u"HBS1"}, 4442},
      {{{u"MERKM1", u"a"}, {u"MA2", u"+"}}, {u"MERKM1"}, 4441},
      {{{u"MERKM1", u"a"}, {u"MERKM3", u"b"}}, {u"MERKM1"}, 4437},
      {{{u"MERKM1", u"a"}, {u"MERKM2", u"A"}}, {u"MERKM1"}, 9003},
      {{{u"F1", u"red"}, {u"F2", u"red"}}, {u"F2"}, 9002},
      {{{u"F1", u"red"}, {u"F2", u"red"}}, {u"F1"}, 0},  // only an edit of F2 compares
      {{{u"CHRSTRAT", u"a-b-c"}}, {u"CHRSTRAT"}, 4445},
      {{{u"CHRSTRAT", u"a-b"}}, {u"CHRSTRAT"}, 0},  // no tree: the order cannot be told and passes
      {{{u"HBS1", u"W"}}, {u"HBS1"}, 0},  // a W layer first
  };
  for (const Case& c : cases) {
    // Each case starts from a freshly built object, so values of the case before cannot leak into
    // the record.
    TSClass_Table& t = DABO();
    Row(t, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"0"}, {u"DEPTHTO", u"1"}});
    TSClass_Record& r = *t.GetRecord(0);
    for (const auto& [name, value] : c.Values) r.SetValueByFieldName(name, value);
    EXPECT_EQ(Dabo(t, 0, c.Fields), c.Message) << ToUtf8(c.Values.front().first) << "="
                                                << ToUtf8(c.Values.front().second);
    if (c.Message) {
      // The failure must be reported on the edited field, which is the first name in each case,
      // even where the value that causes the conflict sits in another field.
      EXPECT_EQ(lastField_, t.FieldDefs()->FindFieldIndex(c.Fields.front()));
    }
  }
}

TEST_F(LayerChecks, DABOLayerKindsAndSequences) {
  TSClass_Table& t = DABO();
  // Record 0 is layer 1. Records 1 to 3 are layer 2, with counter 0 for the main record and 1 and
  // 2 for its sub-records. The calls below address records by position, not by layer number.
  Row(t, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"0"}, {u"DEPTHTO", u"1"}, {u"HBS1", u"S"}});
  Row(t, {{u"LAYERID", u"2"}, {u"LAYERCNTR", u"0"}, {u"DEPTHTO", u"2"}, {u"HBS1", u"W"}});
  Row(t, {{u"LAYERID", u"2"}, {u"LAYERCNTR", u"1"}, {u"HBS1", u"K"}});
  Row(t, {{u"LAYERID", u"2"}, {u"LAYERCNTR", u"2"}, {u"ABFOLGE", u"x"}});
  EXPECT_EQ(Dabo(t, 1, {u"HBS1"}), 4436);  // W in second place
  EXPECT_EQ(Dabo(t, 2, {u"HBS1"}), 2819);  // a K sub-record
  EXPECT_EQ(Dabo(t, 3, {u"ABFOLGE"}), 0);  // the last sub-record may be a sequence
  // One more sub-record makes record 3 no longer the last of its layer. The same record with the
  // same ABFOLGE value therefore passes before this row and fails after it.
  Row(t, {{u"LAYERID", u"2"}, {u"LAYERCNTR", u"3"}});
  EXPECT_EQ(Dabo(t, 3, {u"ABFOLGE"}), 4444);

  // The kinds come back through four separate flags. Record 1 holds only W, so the other three
  // have to stay false.
  bool w = false, k = false, abf = false, reg = false;
  object_->LAYERS_GetDABOSchichtInfo(*t.GetRecord(1), *t.TableStructure(), w, k, abf, reg);
  EXPECT_TRUE(w);
  EXPECT_FALSE(k || abf || reg);
  object_->LAYERS_GetDABOSchichtInfo(*t.GetRecord(3), *t.TableStructure(), w, k, abf, reg);
  EXPECT_TRUE(abf);
}

TEST_F(LayerChecks, DABOComponentTexts) {
  TSClass_Table& t = DABO();
  // The row leaves a gap at NBS2 and puts an unknown code in NBS4. The expected text shows that
  // the gap does not end the list and that the unknown code is dropped.
  TSClass_Record& r = Row(t, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"0"}, {u"DEPTHTO", u"1"}, {u"NBS1", u"S"},
                              {u"A1", u"+"}, {u"NBS3", u"G"}, {u"NBS4", u"nocode"}});
  // without the characteristics dictionary there is no text
  EXPECT_EQ(object_->LAYERS_CalcDABOTextDS(r, u"DABOSCHV", 34, 1), u"");
  // The dictionary stays without codes on purpose: its presence is enough to get a text, and the +
  // in A1 adds nothing to "sand".
  auto numbers = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  numbers->GetDescription()->SetDescriptor(u"DANBSA");
  registration_->AddLoadedDictionary(std::move(numbers));
  // codes of the dictionary only, in field order; no number texts in it
  EXPECT_EQ(object_->LAYERS_CalcDABOTextDS(r, u"daboschv", 34, 1), u"sand, gravel");
  // The table name is matched without regard to case, as the lower-case call above shows, but
  // another name gives an empty text.
  EXPECT_EQ(object_->LAYERS_CalcDABOTextDS(r, u"OTHER", 34, 1), u"");
  // the text macros reach it through the numbered variable 34
  object_->ObjectTypeDefinitions()->FindObjectTypeVars(u"DABOGEOA")->AddVar(u"COMPTEXT", u"Components", 1, u"34");
  // The angle brackets are plain text around the macro and must survive; only the macro itself is
  // replaced.
  EXPECT_EQ(object_->LAYERS_CalculateRecordMacro(t, r, u"<$%COMPTEXT$>", 1, 0), u"<sand, gravel>");
}

// One call works through the whole table, and each of the four rows stands for another kind of
// layer. The checks cover both what is emptied and what must be kept.
TEST_F(LayerChecks, BeforeSaveEmptiesWhatALayerKindDoesNotHave) {
  TSClass_Table& t = DABO();
  Row(t, {{u"LAYERID", u"1"}, {u"DEPTHTO", u"1"}, {u"HBS1", u"W"}, {u"F1", u"red"}, {u"CHRSTRAT", u"q"}});
  Row(t, {{u"LAYERID", u"2"}, {u"DEPTHTO", u"2"}, {u"HBS1", u"K"}, {u"F1", u"red"}, {u"CHRSTRAT", u"q"}});
  Row(t, {{u"LAYERID", u"3"}, {u"DEPTHTO", u"3"}, {u"HBS1", u"S"}, {u"NBS1", u"G"}, {u"ABFOLGE", u"x"}});
  Row(t, {{u"LAYERID", u"4"}, {u"DEPTHTO", u"4"}, {u"HBS1", u"S"}, {u"NBS1", u"G"}, {u"F1", u"red"}});
  object_->TABLES_SpecialCalcLayersBeforeSave(0);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"HBS1"), u"W");
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"F1"), u"");
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"CHRSTRAT"), u"");
  // K loses F1 as W does but keeps CHRSTRAT, so the two kinds need separate treatment.
  EXPECT_EQ(t.GetRecord(1)->GetValue(u"F1"), u"");
  EXPECT_EQ(t.GetRecord(1)->GetValue(u"CHRSTRAT"), u"q");
  // a sequence keeps only its sequence marker
  EXPECT_EQ(t.GetRecord(2)->GetValue(u"HBS1"), u"");
  EXPECT_EQ(t.GetRecord(2)->GetValue(u"NBS1"), u"");
  EXPECT_EQ(t.GetRecord(2)->GetValue(u"ABFOLGE"), u"x");
  EXPECT_EQ(t.GetRecord(3)->GetValue(u"F1"), u"red");
  // The row sets NBS1 and no A1. The save step fills the missing amount with 3 and leaves the
  // record marked as updated.
  EXPECT_EQ(t.GetRecord(3)->GetValue(u"A1"), u"3");
  EXPECT_EQ(t.GetRecord(3)->RecordState(), TRecordState::trst_update);
}

TEST_F(LayerChecks, ChronostratigraphyRestrictionText) {
  MakeObject();
  int32_t count = 0;
  bool older = false;
  // An empty value is answered with an empty text and a count of 0, even with no dictionary.
  EXPECT_EQ(object_->LAYERS_GetDABORegStratClassData(u"", nullptr, count, older), u"");
  EXPECT_EQ(count, 0);
  EXPECT_EQ(object_->LAYERS_GetDABORegStratClassData(u"q-t-x", nullptr, count, older), u"S\tq,0\tt,0\t");
  // The count covers all three units of q-t-x although the text holds only the first two, so a
  // caller can tell that there are too many.
  EXPECT_EQ(count, 3);
  // Without a dictionary the order cannot be judged, and the flag comes back true, which counts as
  // correct order.
  EXPECT_TRUE(older);
}

// Two chronostratigraphic units must start with the older one; the tree of
// the dictionary lists the units youngest first. A unit missing from the
// tree passes. The restriction marks each unit with the location's quality.
TEST_F(LayerChecks, ChronostratigraphyStartsWithTheOlderUnit) {
  auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  d->GetDescription()->SetDescriptor(u"DACHRON");
  d->GetDescription()->SetLanguageID(1);
  d->GetDescription()->SetDelimiters(u",");
  // x becomes a code but gets no tree node below. That makes q-x the case of a valid code whose
  // age is unknown.
  for (const char16_t* code : {u"q", u"t", u"k", u"x"}) d->GetCodes()->AddCode(code)->CodeDefs()->CheckDefaultItem();
  TSClass_DictionaryTreeNode* root = d->GetDictionaryTree()->RootNode();
  TSClass_DictionaryTreeNode* cenozoic = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Cenozoic", u"kz");
  // The order of insertion sets the age: q comes before t, and the class with k follows, so the
  // sequence from young to old is q, t, k. It also holds across classes, which t-k and k-q test.
  cenozoic->AddChildNode(TDictTreeNodeType::dicttn_code, u"q");
  cenozoic->AddChildNode(TDictTreeNodeType::dicttn_code, u"t");
  root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Mesozoic", u"mz")
      ->AddChildNode(TDictTreeNodeType::dicttn_code, u"k");
  d->GetDescription()->PrepareDelimiters();
  d->REFRESH_CodesRuntimes();
  // The registration takes over the dictionary, and the returned pointer is kept for the direct
  // call at the end of the test.
  const TSClass_Dictionary* chrono = registration_->AddLoadedDictionary(std::move(d));

  TSClass_Table& t = DABO();
  // DABO() creates CHRSTRAT without a dictionary, and then any pair passes. Binding it to DACHRON
  // makes the order check take effect.
  t.FieldDefs()->Field(t.FieldDefs()->FindFieldIndex(u"CHRSTRAT"))->SetField_Dic(u"DACHRON");
  const std::pair<const char16_t*, uint16_t> cases[] = {
      {u"t-q", 0}, {u"k-q", 0}, {u"q-t", 4446}, {u"t-k", 4446}, {u"q", 0}, {u"q-x", 0}, {u"k-t-q", 4445}};
  for (const auto& [value, message] : cases) {
    // The table is built once, so the row is added only in the first round, and later rounds
    // overwrite its CHRSTRAT value.
    if (t.RecordCount() == 0) Row(t, {{u"LAYERID", u"1"}, {u"LAYERCNTR", u"0"}, {u"DEPTHTO", u"1"}});
    t.GetRecord(0)->SetValueByFieldName(u"CHRSTRAT", value);
    EXPECT_EQ(Dabo(t, 0, {u"CHRSTRAT"}), message) << ToUtf8(value);
  }
  int32_t count = 0;
  bool older = false;
  object_->GENDATA_SetFieldContent(u"QUALITAET", u"2", true, false);
  // With QUALITAET set to 2 both units are marked 1, where the test without a location quality
  // gets 0. The younger unit stands first, so older comes back false.
  EXPECT_EQ(object_->LAYERS_GetDABORegStratClassData(u"q-t", chrono, count, older), u"S\tq,1\tt,1\t");
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(older);
}

TEST_F(LayerChecks, LayerDepths) {
  // Bases are the lower depths of the layers from top to bottom, and Index picks the record that
  // is validated.
  struct Case {
    const char16_t* Type;
    std::vector<String> Bases;
    int Index;
    uint16_t Message;
  };
  const Case cases[] = {
      {u"LAYTEST", {u"0"}, 0, 1845},        // a first base of 0 without null base
      {u"LAYTEST", {u"2", u"2"}, 1, 1845},  // equal to the layer above
      {u"LAYTEST", {u"2", u"5", u"4"}, 1, 1863},
      {u"LAYTEST", {u"-1"}, 0, 1865},
      {u"LAYTEST", {u"2", u"5", u"6"}, 1, 0},
      {u"ABDBSEP3", {u"2", u"6"}, 1, 2597},  // below the end depth 5
      {u"ABDBSEP3", {u"2", u"5"}, 1, 0},
  };
  for (const Case& c : cases) {
    MakeObject(c.Type);
    // The end depth is set for both object types. Only the ABDBSEP3 cases expect it as a limit,
    // and a base equal to it, 5 against 5, is still allowed.
    object_->GENDATA_SetFieldContent(u"ZCOORDE", u"5", true, false);
    std::vector<std::pair<String, String>> rows;
    for (const String& b : c.Bases) rows.push_back({b, String()});
    TSClass_Table& t = PlainLayers(rows);
    const int depth = t.TableStructure()->GetDepthToFldNr();
    TTS_ValidInfo info;
    info.IsValid = true;
    object_->Edit_ValidateLayerDepths(*t.TableStructure(), *t.GetRecord(c.Index), *Ids({depth}), info);
    String expected;
    // 2597 is the one message here with an argument, the end depth 5 written with two decimals, so
    // its expected text has to be built the same way.
    if (c.Message == 2597) expected = GetMessageFmt(2597, {Ext_Str::FloatToLocalStrFixed(2, 5)});
    else if (c.Message) expected = GetMessage(c.Message);
    EXPECT_EQ(info.IsValid, c.Message == 0) << ToUtf8(c.Type) << " " << c.Index;
    EXPECT_EQ(info.ErrorMessage, expected) << ToUtf8(c.Type) << " " << c.Index;
    if (!info.IsValid) {
      EXPECT_EQ(info.InFieldIndex, depth);
    }
    // untouched depth fields are not checked
    TTS_ValidInfo other;
    // The same record is checked again with only the neighbouring field listed as edited. It must
    // pass even where its base was just rejected.
    object_->Edit_ValidateLayerDepths(*t.TableStructure(), *t.GetRecord(c.Index), *Ids({depth + 1}), other);
    EXPECT_TRUE(other.IsValid);
  }
}

TEST_F(LayerChecks, SubLayerDepthsStayInTheirLayer) {
  MakeObject();
  // The columns are layer, counter, upper depth, base and soil. Layer 1 ends at 3 and layer 2 at
  // 6, so sub-layers of layer 2 have to lie between 3 and 6.
  TSClass_Table& t = Components({
      {1, 0, u"", u"3", u"S"},
      {2, 0, u"", u"6", u"S"},
      {2, 1, u"3.5", u"4", u"G"},
      {2, 2, u"2", u"4", u"G"},
      {2, 3, u"", u"7", u"G"},
      {1, 1, u"", u"", u"G"},
  });
  const TSClass_TableStructure& s = *t.TableStructure();
  const int from = s.GetDepthFromFldNr(), to = s.GetDepthToFldNr();
  // Each pair is a record and the field that must fail, with -1 for none. Record 2 (3.5 to 4)
  // fits, record 3 starts at 2 and so above 3, record 4 ends at 7 and so below 6, and record 5 has
  // no depths to check.
  const std::pair<int, int> cases[] = {{2, -1}, {3, from}, {4, to}, {5, -1}};
  for (const auto& [index, field] : cases) {
    TTS_ValidInfo info;
    // Both depth fields are passed as edited, so the reported index shows which of the two broke
    // the limit.
    object_->Edit_ValidateLayerDepths(s, *t.GetRecord(index), *Ids({from, to}), info);
    EXPECT_EQ(info.IsValid, field < 0) << index;
    if (field >= 0) {
      EXPECT_EQ(info.InFieldIndex, field) << index;
      EXPECT_EQ(info.ErrorMessage, GetMessage(1876));
    }
  }
  // a main layer must reach down to its sub-layers
  t.GetRecord(4)->SetValueByFieldName(u"DEPTHTO", u"");
  // With the base of record 4 emptied, the deepest sub-layer ends at 4. A base of 3.8 is still
  // below layer 1 at 3, so only the rule about sub-layers can fail.
  t.GetRecord(1)->SetValueByFieldName(u"DEPTHTO", u"3.8");
  TTS_ValidInfo info;
  object_->Edit_ValidateLayerDepths(s, *t.GetRecord(1), *Ids({to}), info);
  EXPECT_FALSE(info.IsValid);
  EXPECT_EQ(info.ErrorMessage, GetMessageFmt(2605, {Ext_Str::FloatToLocalStrFixed(2, 4),
                                                   Ext_Str::FloatToLocalStrFixed(2, 4)}));
}

TEST_F(LayerChecks, SyntaxCheckStopsOrLogs) {
  MakeObject();
  // Each record breaks the depth order with a neighbour, so all four yield a line when a log is
  // passed.
  PlainLayers({{u"2", u""}, {u"2", u""}, {u"5", u""}, {u"4", u""}});
  // the first record already fails: the next layer is not deeper
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"LTLAYER", nullptr), 0);
  std::vector<String> log;
  // Without a log the check ends at the first faulty record and returns its position, 0. With a
  // log it goes on, and the result is the position of the last faulty record, 3, not the number of
  // lines.
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"LTLAYER", &log), 3);
  ASSERT_EQ(log.size(), 4u);  // 2 over 2, 2 under 2, 5 over 4, 4 under 5
  std::vector<String> columns;
  // A line has nine columns separated by tabs. Empty ones must be kept in the split, or the
  // positions tested below would shift.
  Ext_Str::SplitByChar(log[0], u'\t', columns, false, false);
  ASSERT_EQ(columns.size(), 9u);
  EXPECT_EQ(columns[0], u"PRJ001");
  EXPECT_EQ(columns[1], u"0001");
  EXPECT_EQ(columns[2], u"LTLAYER");
  EXPECT_EQ(columns[3], Ext_Str::FloatToLocalStrFixed(2, 2));
  // A depth fault has 0000 in this column, while a coded value carries its error number there.
  EXPECT_EQ(columns[5], u"0000");
  EXPECT_EQ(columns[6], u"2");
  EXPECT_EQ(columns[8], GetMessage(1863));
  EXPECT_EQ(log[1].substr(log[1].rfind(u'\t') + 1), GetMessage(1845));
  // -1 marks a table that does not exist, which keeps it apart from 0, the position of the first
  // record.
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"NOTABLE", &log), -1);

  // the layer syntax classes add their messages unchanged
  StavixObjectServices().LayerSyntaxOperationID = [](const String&, const String&) { return int32_t(3); };
  StavixObjectServices().CheckLayerSyntax = [](TSClass_StavixObject&, const String&, TSClass_Table&,
                                               TSClass_Record& r) {
    // An empty string means no fault. Only the middle record, with base 5, gets a message, so the
    // result must be position 1.
    return r.GetValue(2) == u"5" ? String(u"five") : String();
  };
  MakeObject();
  PlainLayers({{u"2", u""}, {u"5", u""}, {u"6", u""}});
  log.clear();
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"LTLAYER", &log), 1);
  // The log holds the bare text of the hook, without the nine columns of the built-in checks.
  EXPECT_EQ(log, std::vector<String>{u"five"});
  // The hooks are reached through a shared accessor and would stay active for later tests. The
  // checks since they were set are EXPECT ones, which do not leave the test early, so a failure
  // still gets here.
  StavixObjectServices().LayerSyntaxOperationID = nullptr;
  StavixObjectServices().CheckLayerSyntax = nullptr;
}

// Coded values are validated through the dictionary registration; a line
// gives the value, its faulty part, the error number and its message.
TEST_F(LayerChecks, SyntaxCheckValidatesCodedValues) {
  registration_->AddRegistrationItem(u"LSOIL", u"Soil", u",;()-+=", 0, 1, u"");
  MakeObject();
  // The bases 2, 4 and 5 grow downwards, so no depth fault mixes in and the only line comes from
  // the code QQ in record 1.
  PlainLayers({{u"2", u"S,u1"}, {u"4", u"S,QQ"}, {u"5", u"G"}});
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"LTLAYER", nullptr), 1);
  std::vector<String> log;
  EXPECT_EQ(object_->LAYERS_CheckSyntax(u"LTLAYER", &log), 1);
  ASSERT_EQ(log.size(), 1u);
  std::vector<String> columns;
  Ext_Str::SplitByChar(log[0], u'\t', columns, false, false);
  ASSERT_EQ(columns.size(), 9u);
  EXPECT_EQ(columns[3], Ext_Str::FloatToLocalStrFixed(2, 4));
  EXPECT_EQ(columns[6], u"S,QQ");
  // Only the faulty part is named here; S before the comma is a valid code, and the column before
  // it keeps the full value.
  EXPECT_EQ(columns[7], u"QQ");
  EXPECT_EQ(columns[5], u"1857");
  EXPECT_EQ(columns[8], GetMessage(1857));  // the code is not in the dictionary
}

}  // namespace
}  // namespace stavix::laytest
