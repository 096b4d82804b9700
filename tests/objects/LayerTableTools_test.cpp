// Table utilities: the field copy with a change list, sample records, code
// replacement, the summary tables, the layer preview and the Dutch layer
// classification.
#include "LayerDataFixture.h"

namespace stavix::laytest {
namespace {

// Adds nothing to the base fixture; the tests share its object_, otd_ and registration_. Those
// that need a second object move object_ and otd_ into locals and call MakeObject again, so the
// locals are the source and object_ is the target.
class LayerTableTools : public LayerDataFixture {};

TEST_F(LayerTableTools, FieldCopyFollowsTheChangeList) {
  MakeObject();
  TSClass_Table& from = PlainLayers({{u"2", u"S"}, {u"4", u"G"}});
  from.GetRecord(0)->SetValueByFieldName(u"DOMFRACT", u"text");
  // An ID set by hand lets the test see that the copy takes over the record's identity as well as
  // its fields.
  from.GetRecord(0)->RecordID = 17;
  StavixPtr<TSClass_StavixObject> source = std::move(object_);
  // The definitions are kept along with the source object, because MakeObject below sets up the
  // fixture for a new one.
  auto otd = std::move(otd_);
  MakeObject();
  struct Case {
    std::vector<String> ChangeList;
    const char16_t* Field;
    const char16_t* Value;
  };
  // An entry names the source field and, after the bar, the target field. The soil S therefore
  // lands in BACKSOIL and leaves SOIL empty. With nothing after the bar, or with an empty list,
  // the field keeps its name.
  const Case cases[] = {
      {{u"SOIL|BACKSOIL"}, u"BACKSOIL", u"S"},
      {{u"SOIL|BACKSOIL"}, u"SOIL", u""},
      {{u"SOIL|"}, u"SOIL", u"S"},
      {{}, u"SOIL", u"S"},
      {{u"DOMFRACT|GRBMIN"}, u"GRBMIN", u""},  // a numeric field refuses text
  };
  for (const Case& c : cases) {
    // All cases copy into the same target object. The count of 2 after every copy shows that the
    // rows are replaced and not added.
    object_->TABLES_AssignDataByFieldName(*source, u"LTLAYER", u"LTLAYER", &c.ChangeList);
    TSClass_Table* to = object_->TABLES_FindTable(u"LTLAYER");
    ASSERT_NE(to, nullptr);
    ASSERT_EQ(to->RecordCount(), 2);
    EXPECT_EQ(to->GetRecord(0)->GetValue(StringView(c.Field)), c.Value) << ToUtf8(c.Field);
    EXPECT_EQ(to->GetRecord(0)->RecordID, 17);
  }
  // Locals are destroyed in reverse order, so otd would go before source. Releasing the object by
  // hand lets it go while its definitions still exist.
  source.reset();
}

// Head data taken from another object are changes of this object's head
// record, so that a save writes them.
TEST_F(LayerTableTools, HeadDataTakenFromAnotherObjectAreMarkedForWriting) {
  MakeObject();
  object_->GENDATA_SetFieldContent(u"ZCOORDE", u"12.5", true, false);
  StavixPtr<TSClass_StavixObject> source = std::move(object_);
  auto otd = std::move(otd_);
  MakeObject();
  // The target starts with another value, so the 12.5 found later must have come from the source.
  object_->GENDATA_SetFieldContent(u"ZCOORDE", u"3", true, false);
  TSClass_Record* head = object_->TABLES_FindTable(u"LTHEAD")->GetRecord(0);
  // Writing the 3 may itself have marked the record, so the state is put back to read. The update
  // state must then come from the takeover.
  head->SetRecordState(TRecordState::trst_read);
  object_->TABLES_AssignGENDATA(*source);
  EXPECT_EQ(object_->GENDATA_GetFieldContent(u"ZCOORDE"), u"12.5");
  EXPECT_EQ(head->RecordState(), TRecordState::trst_update);
  EXPECT_TRUE(object_->TABLES_CalculateUpdated());
  // As in the field copy, the object has to go before its definitions.
  source.reset();
}

TEST_F(LayerTableTools, DummyRecordsHaveSampleValuesByType) {
  // One field for each kind: text, memo, date and logical. DEPTH comes from the LOCDEPTH system
  // structure.
  MakeTyped(u"DUMMY", {{u"DLAYER", u"LOCDEPTH", 2, {{u"NAME"}, {u"NOTE", u"M"}, {u"WHEN", u"D"}, {u"FLAG", u"L"}}}});
  object_->TABLES_TableNeeded(u"DLAYER")->AppendObjectRecord(false);
  object_->TABLES_CreateDummyRecordWithData();
  TSClass_Table* t = object_->TABLES_FindTable(u"DLAYER");
  ASSERT_NE(t, nullptr);
  // One record was appended before the call and there is still just one, so the sample record does
  // not come on top of existing ones.
  ASSERT_EQ(t->RecordCount(), 1);
  const TSClass_Record& r = *t->GetRecord(0);
  EXPECT_EQ(r.GetValue(u"NAME"), u"A");
  EXPECT_EQ(r.GetValue(u"NOTE"), u"B");
  EXPECT_EQ(r.GetValue(u"DEPTH"), u"1");
  EXPECT_EQ(r.GetValue(u"WHEN"), u"03.01.1964");
  // A logical field gets no sample value and stays empty.
  EXPECT_EQ(r.GetValue(u"FLAG"), u"");
  // The test itself never asks for the head table; it is there because the call created it.
  EXPECT_NE(object_->TABLES_FindTable(u"LDHEAD"), nullptr);
}

TEST_F(LayerTableTools, CodeReplacement) {
  // The registration item gives the delimiters by which a soil text is split into codes, and it is
  // made before the object.
  registration_->AddRegistrationItem(u"LSOIL", u"Soil", u",;()-+=", 0, 1, u"");
  MakeObject();
  const TSClass_TableStructure& s = *object_->TABLES_FindStructure(u"LTLAYER");
  const int soil = s.FieldDefs()->FindFieldIndex(u"SOIL");
  // The second field has no dictionary, so its text is searched as plain characters and not as
  // codes.
  const int plain = s.FieldDefs()->FindFieldIndex(u"DOMFRACT");
  struct Case {
    int Field;
    const char16_t *Old, *Search, *Replace, *New;
    bool Found;
  };
  // In a coded field G goes together with one separator, so S,G,C becomes S,C. A code in quotes is
  // found only when the search has the quotes too, and removing it leaves the comma. When nothing
  // is found, the result is the old text.
  const Case cases[] = {
      {plain, u"ab ab", u"ab", u"x", u"x ab", true},  // no dictionary: the first occurrence only
      {plain, u"ab", u"zz", u"x", u"ab", false},
      {soil, u"S,G,C", u"G", u"", u"S,C", true},  // removed with its separator
      {soil, u"S,G,C", u"G", u"u", u"S,u,C", true},
      {soil, u"S,'G'", u"'G'", u"", u"S,", true},
      {soil, u"S,'G'", u"G", u"x", u"S,'G'", false},
      {soil, u"", u"G", u"x", u"", false},
  };
  for (const Case& c : cases) {
    // The mark shows that the method writes the result even when it finds nothing; otherwise the
    // question mark would remain.
    String result = u"?";
    EXPECT_EQ(object_->TABLES_ReplaceCodes(s, c.Field, c.Old, c.Search, c.Replace, result), c.Found) << ToUtf8(c.Old);
    EXPECT_EQ(result, c.New) << ToUtf8(c.Old) << " / " << ToUtf8(c.Search);
  }

  // over a whole field, and not at all in a read-only one
  TSClass_Table& t = PlainLayers({{u"2", u"S,G"}, {u"4", u"G"}, {u"5", u"C"}});
  // Starting with true proves that the call resets the flag for a field that can be written.
  bool readOnly = true;
  // The return value counts changed records: S,G and G change, C does not.
  EXPECT_EQ(object_->TABLES_SearchAndReplace(u"LTLAYER", u"SOIL", u"G", u"u", readOnly, false), 2);
  EXPECT_FALSE(readOnly);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"SOIL"), u"S,u");
  EXPECT_EQ(t.GetRecord(1)->RecordState(), TRecordState::trst_update);
  EXPECT_EQ(object_->TABLES_SearchAndReplace(u"LTLAYER", u"NOFIELD", u"G", u"u", readOnly, false), 0);
  t.FieldDefs()->Field(soil)->SetIsReadOnly(true);
  // Two records contain u by now, so the 0 comes from the read-only field and not from a search
  // without a match.
  EXPECT_EQ(object_->TABLES_SearchAndReplace(u"LTLAYER", u"SOIL", u"u", u"G", readOnly, false), 0);
  EXPECT_TRUE(readOnly);
}

// With wildcards a value that matches the pattern is replaced whole; any
// other value still has the searched code replaced inside it.
TEST_F(LayerTableTools, WildcardSearchReplacesMatchesWholeAndCodesInside) {
  registration_->AddRegistrationItem(u"LSOIL", u"Soil", u",;()-+=", 0, 1, u"");
  MakeObject();
  TSClass_Table& t = PlainLayers({{u"2", u"S,G"}, {u"4", u"G"}, {u"5", u""}});
  bool readOnly = true;
  // The last argument switches the wildcards on. The second value equals the pattern and is
  // replaced whole, the first has G replaced inside it, and the empty one is not counted.
  EXPECT_EQ(object_->TABLES_SearchAndReplace(u"LTLAYER", u"SOIL", u"G", u"u", readOnly, true), 2);
  EXPECT_EQ(t.GetRecord(0)->GetValue(u"SOIL"), u"S,u");
  EXPECT_EQ(t.GetRecord(1)->GetValue(u"SOIL"), u"u");
  EXPECT_EQ(t.GetRecord(2)->GetValue(u"SOIL"), u"");
}

TEST_F(LayerTableTools, LinkRecordsNameBothInventoryIds) {
  // The table has type 12, the number by which the two calls below find it.
  MakeTyped(u"LINKS", {{u"LNKTAB", u"LNKREG", 12, {}}});
  object_->TABLES_InsertLink(12, u"OTHER0000000001", u"BH");
  object_->TABLES_InsertLink(12, u"OTHER0000000002", u"WL");
  const TSClass_Table* t = object_->TABLES_FindTable(u"LNKTAB");
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RecordCount(), 2);
  const String own = object_->INVID_GetLocationINVID();
  // An empty ID would make the two comparisons below pass against empty fields, so it is ruled out
  // first.
  EXPECT_FALSE(own.empty());
  const TSClass_Record& r = *t->GetRecord(1);
  // Fields 2 and 4 both hold this object's own ID, field 3 the linked one and field 5 the kind
  // given in the call.
  EXPECT_EQ(r.GetValue(2), own);
  EXPECT_EQ(r.GetValue(4), own);
  EXPECT_EQ(r.GetValue(3), u"OTHER0000000002");
  EXPECT_EQ(r.GetValue(5), u"WL");
}

TEST_F(LayerTableTools, SummaryTableMergesLayerBases) {
  // SOIL is found only in L1 and COLOR only in L2, so every summary row has to be put together
  // from two tables. The last argument marks SUMT as the calculated one.
  MakeTyped(u"SUMS", {
                         {u"L1", u"LOCDEPTH", 2, {{u"SOIL"}}},
                         {u"L2", u"LOCDEPTH", 2, {{u"COLOR"}}},
                         {u"SUMT", u"LOCDEPTH", 2, {{u"THICKNESS", u"N"}, {u"THPERCENT", u"N"}, {u"SOIL"}, {u"COLOR"}},
                          true},
                     });
  EXPECT_TRUE(object_->LAYERS_CalculateSummaryTables());  // empty sources: an empty table
  ASSERT_NE(object_->TABLES_FindTable(u"SUMT"), nullptr);
  EXPECT_EQ(object_->TABLES_FindTable(u"SUMT")->RecordCount(), 0);

  TSClass_Table& l1 = *object_->TABLES_TableNeeded(u"L1");
  Row(l1, {{u"DEPTH", u"2"}, {u"SOIL", u"A"}});
  Row(l1, {{u"DEPTH", u"5"}, {u"SOIL", u"B"}});
  TSClass_Table& l2 = *object_->TABLES_TableNeeded(u"L2");
  Row(l2, {{u"DEPTH", u"3"}, {u"COLOR", u"X"}});
  Row(l2, {{u"DEPTH", u"5"}, {u"COLOR", u"Y"}});
  EXPECT_TRUE(object_->LAYERS_CalculateSummaryTable(u"SUMT"));
  const TSClass_Table& sum = *object_->TABLES_FindTable(u"SUMT");
  ASSERT_EQ(sum.RecordCount(), 3);
  // The bases 2 and 5 of one table and 3 and 5 of the other merge into 2, 3 and 5. The thicknesses
  // are the differences 2, 1 and 2, and of the total of 5 they are 40, 20 and 40 percent.
  const double bases[] = {2, 3, 5}, thick[] = {2, 1, 2}, share[] = {40, 20, 40};
  // A row takes the values of the layer that covers it. From 2 to 3 this is B, which reaches from
  // 2 to 5, together with X, which reaches down to 3.
  const char16_t* soils[] = {u"A", u"B", u"B"};
  const char16_t* colors[] = {u"X", u"X", u"Y"};
  for (int i = 0; i < 3; ++i) {
    const TSClass_Record& r = *sum.GetRecord(i);
    EXPECT_EQ(r.GetValueReal(2), bases[i]) << i;
    EXPECT_EQ(r.GetValueReal(3), thick[i]) << i;
    EXPECT_EQ(r.GetValueReal(4), share[i]) << i;
    EXPECT_EQ(r.GetValue(u"SOIL"), soils[i]) << i;
    EXPECT_EQ(r.GetValue(u"COLOR"), colors[i]) << i;
  }
  // An unknown table is reported by the return value.
  EXPECT_FALSE(object_->LAYERS_CalculateSummaryTable(u"NOTABLE"));
}

// The definitions also hold the structures of other object types: a layer
// table of another type with a field of the same name is no source.
TEST_F(LayerTableTools, SummaryTableTakesItsSourcesFromItsOwnObjectType) {
  MakeTyped(u"SUMS", {
                         {u"L1", u"LOCDEPTH", 2, {{u"SOIL"}}},
                         {u"SUMT", u"LOCDEPTH", 2, {{u"SOIL"}}, true},
                     });
  // This collection holds the structures of all object types together, so the object must pick out
  // its own.
  TSClass_TableStructures& all = *object_->ObjectTypeDefinitions()->TableStructures();
  // checked like every structure of the definitions, put in front
  auto foreign = [&](const char16_t* desc, bool calculated) {
    auto* s =
        static_cast<TSClass_TableStructure*>(all.AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // The system structure supplies the depth fields and SOIL is added behind them. The fields are
    // numbered anew once the list is complete.
    s->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCDEPTH")->FieldDefs());
    s->FieldDefs()->AddField(u"SOIL", u"C", 60, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(2);
    // Flag 11 marks a calculated table, so OTHERS looks like a summary table and OTHERL like an
    // ordinary layer table.
    if (calculated) s->Description()->SetFlag(11, true);
    s->ObjectTypeStructureChecked = true;
    // New items are appended at the end. Moving them to the front means that a search which
    // ignores the object type would meet them before L1 and SUMT.
    all.MoveItem(all.Count() - 1, 0);
  };
  foreign(u"OTHERL", false);
  foreign(u"OTHERS", true);
  TSClass_Table& l1 = *object_->TABLES_TableNeeded(u"L1");
  Row(l1, {{u"DEPTH", u"2"}, {u"SOIL", u"A"}});
  Row(l1, {{u"DEPTH", u"5"}, {u"SOIL", u"B"}});
  EXPECT_TRUE(object_->LAYERS_CalculateSummaryTable(u"SUMT"));
  const TSClass_Table& sum = *object_->TABLES_FindTable(u"SUMT");
  // Both rows must come from L1; an empty foreign source would leave SOIL without its A and B.
  ASSERT_EQ(sum.RecordCount(), 2);
  EXPECT_EQ(sum.GetRecord(0)->GetValue(u"SOIL"), u"A");
  EXPECT_EQ(sum.GetRecord(1)->GetValue(u"SOIL"), u"B");
  // nor is a summary table of another type calculated into this object
  EXPECT_TRUE(object_->LAYERS_CalculateSummaryTables());
  EXPECT_EQ(object_->TABLES_FindTable(u"OTHERS"), nullptr);
}

TEST_F(LayerTableTools, PreviewScalesTheLayerToTwo) {
  MakeObject();
  // Layer 2 reaches from 4, the base of layer 1, down to 6. It has one component with depths of
  // its own and one without.
  Components({{1, 0, u"", u"4", u"S"}, {2, 0, u"", u"6", u"G"}, {2, 1, u"4.5", u"5.0", u"C"}, {2, 2, u"", u"", u"u"}});
  StavixPtr<TSClass_StavixObject> source = std::move(object_);
  auto otd = std::move(otd_);
  MakeObject();
  // The 1 is the index of the source record, so the preview shows G and the two components of its
  // layer, three records without S.
  object_->LAYERS_LayerPreview_Change(*source, u"LTCOMP", u"LTCOMP", nullptr, 1);
  const TSClass_Table* draw = object_->TABLES_FindTable(u"LTCOMP");
  ASSERT_NE(draw, nullptr);
  ASSERT_EQ(draw->RecordCount(), 3);
  EXPECT_EQ(draw->GetRecord(0)->GetValueReal(5), 2);
  EXPECT_EQ(draw->GetRecord(0)->GetValue(u"SOIL"), u"G");
  // The layer is 2 thick already, so its depths are only shifted by its top of 4: 4.5 becomes 0.5,
  // 5.0 becomes 1.0 and the base 6 becomes 2.
  EXPECT_EQ(draw->GetRecord(1)->GetValueReal(4), 0.5);
  EXPECT_EQ(draw->GetRecord(1)->GetValueReal(5), 1.0);
  // A component without depths keeps them empty and does not take those of the layer.
  EXPECT_EQ(draw->GetRecord(2)->GetValue(u"DEPTHFROM"), u"");
  source.reset();
}

TEST_F(LayerTableTools, DutchClassification) {
  struct Case {
    std::vector<std::pair<const char16_t*, String>> In;
    const char16_t *Groep, *Kode, *GrSoort, *Toevoeg;
    // Further result fields to compare; empty unless a case needs them.
    std::vector<std::pair<const char16_t*, String>> More = {};
  };
  // KODE joins the letter of the soil and its first addition: Z and s2 give Zs2. Later additions
  // change other fields only: with D50 GRSOORT becomes Zmf, and humus and gravel extend TOEVOEG to
  // s2,h2,g2, while KODE stays Zs2. A K_WAARDE of 0.3 gives K1 but 0.495 gives nothing, and the
  // blank behind s in PBHSY does no harm.
  const Case cases[] = {
      {{{u"P002", u"4"}, {u"P063", u"12"}}, u"40", u"Zs2", u"Z", u"s2"},
      {{{u"P002", u"4"}, {u"P063", u"12"}, {u"D50", u"180"}}, u"40", u"Zs2", u"Zmf", u"s2", {{u"TOEVMEDIAA", u"mf"}}},
      {{{u"P002", u"30"}, {u"PERCZAND", u"80"}}, u"60", u"Ks3", u"K", u"s3"},
      {{{u"P200", u"95"}}, u"80", u"R", u"R", u""},
      {{{u"VVERWERING", u"V3"}, {u"VZK", u"k"}, {u"VPZK", u"1"}}, u"70", u"Vk1", u"V", u"k1",
       {{u"TOEVVERWER", u"III"}}},
      {{{u"P002", u"4"}, {u"P063", u"12"}, {u"PORGSTOF", u"5"}, {u"PERCGRIND", u"10"}}, u"40", u"Zs2", u"Z",
       u"s2,h2,g2", {{u"TOEVHUMUS", u"h2"}, {u"TOEVGRIND", u"g2"}}},
      {{{u"P063", u"90"}, {u"K_WAARDE", u"0.495"}}, u"50", u"Lz1", u"L", u"z1", {{u"TOEVKWAAR", u""}}},
      {{{u"P063", u"90"}, {u"K_WAARDE", u"0.3"}, {u"PBHSY", u"s "}}, u"50", u"Lz1", u"L", u"z1",
       {{u"TOEVKWAAR", u"K1"}, {u"TOEVVERH", u"S"}, {u"BIJMENG", u"sch"}}},
      {{{u"P2", u"30"}, {u"PERCZAND", u"20"}, {u"COMPACTHEI", u"20"}, {u"GRADATIE", u"PU"}}, u"30", u"Gz2", u"G",
       u"z2", {{u"TOEVCOMPAC", u"MD"}, {u"TOEVGRADAT", u"Pu"}}},
      // no group: GROEP keeps its value, KODE is cleared
      {{{u"GROEP", u"99"}, {u"KODE", u"old"}}, u"99", u"", u"", u""},
      // a rule heading without a matching row keeps its group and letter
      {{{u"P002", u"7"}, {u"P063", u"60"}}, u"40", u"", u"Z", u""},
  };
  // The table gets all input and result fields at once, so a case names only the inputs it sets
  // and the others stay empty.
  std::vector<FieldSpec> fields;
  for (const char16_t* n : {u"P002", u"P063", u"P2", u"P63", u"P200", u"PORGSTOF", u"D50", u"VPZK", u"KLEI_LEEML",
                            u"PERCZAND", u"PERCGRIND", u"COMPACTHEI", u"VERWGRAAD", u"K_WAARDE", u"GROEP"})
    fields.push_back({n, u"N"});
  for (const char16_t* n : {u"VVASTHEID", u"VVERWERING", u"VZK", u"GRADATIE", u"LMPK", u"PBHSY", u"KODE", u"GRSOORT",
                            u"TOEVOEG", u"BIJMENG", u"TOEVMEDIAA", u"TOEVGRADAT", u"TOEVCOMPAC", u"TOEVHUMUS",
                            u"TOEVVERWER", u"TOEVKLEILA", u"TOEVVERH", u"TOEVKWAAR", u"TOEVLMPK", u"TOEVGRIND"})
    fields.push_back({n});
  for (const Case& c : cases) {
    // A new object for each case keeps the results of one classification out of the next.
    MakeTyped(u"NLTYPE", {{u"NLGCLAAG", u"LOCDEPTH", 2, fields}});
    TSClass_Table& t = *object_->TABLES_TableNeeded(u"NLGCLAAG");
    // The depth goes in first, because every layer row needs a base whatever the case sets.
    std::vector<std::pair<const char16_t*, String>> values{{u"DEPTH", u"1"}};
    values.insert(values.end(), c.In.begin(), c.In.end());
    Row(t, values);
    object_->LAYERS_CalcDHV();
    const TSClass_Record& r = *t.GetRecord(0);
    // The label is made from the first input, so a case must have at least one.
    const std::string label = ToUtf8(c.In.front().first) + "=" + ToUtf8(c.In.front().second);
    EXPECT_EQ(r.GetValue(u"GROEP"), c.Groep) << label;
    EXPECT_EQ(r.GetValue(u"KODE"), c.Kode) << label;
    EXPECT_EQ(r.GetValue(u"GRSOORT"), c.GrSoort) << label;
    EXPECT_EQ(r.GetValue(u"TOEVOEG"), c.Toevoeg) << label;
    for (const auto& [name, value] : c.More) EXPECT_EQ(r.GetValue(StringView(name)), value) << label << " " << ToUtf8(name);
    // The record counts as changed in every case, even where no group is found, since KODE is
    // cleared there.
    EXPECT_EQ(r.RecordState(), TRecordState::trst_update);
  }
}

}  // namespace
}  // namespace stavix::laytest
