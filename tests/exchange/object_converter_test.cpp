// The object converter: the configured table transformation, the generic
// conversion and the SEP to SEP3 conversion with its side steps.
#include <gtest/gtest.h>

#include "core/EXT_RegExSearch.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "object_converter_fixture.h"
#include "objects/TS_LayerPictures.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

using namespace Ext_Str;
using test::ConvTable;

// The SEP fixture object's head table and the SEP3 target's tables.
const std::vector<const char16_t*> kSepHead = {u"SHORTNAME", u"LONGNAME", u"KOORDFIN", u"BOHRVERF", u"HOEHENSYS",
                                               u"KOORDSYS",  u"BOHRZ_VON", u"STRAT"};
// SHORTNAME and LONGNAME have the same names as in the SEP head, so a copy by field name fills
// them without a rule. KOORDFIN and KFIND, or BOHRVERF and BVER, differ and need one. The order
// here is also the order in which Records prints the fields.
const std::vector<const char16_t*> kSep3Head = {u"SHORTNAME", u"LONGNAME", u"KFIND", u"BVER",  u"HSYS",
                                                u"BZEITA",    u"AKBEZ",    u"ANAME", u"NOTE", u"KIND"};

// A test builds a source with SepObject or Object plus Row, builds a target with Sep3Target or
// Converter, runs one conversion step and compares the tables through Records, Value or
// LayerLines. The fixture's Options and conversion_ are shared by everything inside one test, so a
// changed option stays changed for later loop passes of that test.
class ObjectConverterTest : public test::ObjectConverterFixture {
 protected:
  // Tables of source and target that belong together carry the same number even where their names
  // differ, such as ASBROHRE and S3ASBRO with 6 or SONDREG and S3SNDREG with 10. Apart from the
  // head record added below, the tables start empty, and a test adds the rows it needs.
  TSClass_StavixObject& SepObject(const char16_t* type = u"SSGSTDV1") {
    TSClass_StavixObject& o = Object(type, {{u"SSGSTDT1", 1, kSepHead},
                                            {u"SSGSVGEO", 2, test::SepLayerFields()},
                                            {u"SSGPROBE", 9, {u"PNAME"}},
                                            {u"ASBROHRE", 6, {u"ELMAT"}},
                                            {u"SONDREG", 10, {u"SNAME"}}});
    // The values of KOORDFIN and BOHRVERF are the codes that the head rules of several tests
    // translate, A to M and BT to TB. The two names reappear in the report title and in
    // FSep3LocName.
    Row(o, u"SSGSTDT1", {{u"SHORTNAME", u"S1"}, {u"LONGNAME", u"SEP 1"}, {u"KOORDFIN", u"A"}, {u"BOHRVERF", u"BT"}});
    return o;
  }
  // The title flag leaves out S3SCHTIT, for the case where the layers are written back into the
  // source. memoRemark picks the form of the remark field, which decides whether the message of a
  // layer goes to BEMERK or to the supplements in ERGBEM.
  TSClass_StavixObjectConverter& Sep3Target(bool title = true, bool memoRemark = true) {
    std::vector<ConvTable> tables = {{u"S3STAMM", 1, kSep3Head},
                                     {u"S3SCHDAT", 19, test::Sep3LayerFields(memoRemark), true},
                                     {u"S3GRUNDW", 16, {u"GWR"}},
                                     {u"S3PROBEN", 9, {u"PNAME"}},
                                     {u"S3ASBRO", 6, {u"ELMAT"}},
                                     {u"S3SNDREG", 10, {u"SNAME"}}};
    // Added last, so the tables before it are the same in both variants.
    if (title)
      tables.push_back({u"S3SCHTIT", 18,
                        {u"INTV:N", u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12", u"F13",
                         u"F14", u"F15"}});
    return Converter(u"ABDBSEP3", tables);
  }
  // Builds one rule and hands it back so that the caller can go on with a default, translation
  // items or flags. A rule without items passes the value through. The pointer is used while the
  // transformer lives and is not freed here.
  static TSClass_DictCodeTransformDictionary* Rule(TSClass_DictCodeTransformer& t, const char16_t* input,
                                                   const char16_t* output, const char16_t* table = u"S3STAMM") {
    TSClass_DictCodeTransformDictionary* d = t.DictCodeTransformDictionaries()->AddDictionary();
    d->SetInputFieldName(input);
    d->SetOutputFieldName(output);
    // The callers pass the name of the table that receives the value, S3STAMM unless stated. A
    // source table is named instead in front of the input field, as in SSGSVGEO.STRAT. The name
    // may be empty when the transformer is itself bound to a destination table.
    d->SetInputTableName(table);
    return d;
  }
  // The record lines of S3SCHDAT without the message fields.
  static std::vector<String> LayerLines(const TSClass_StavixObject& o, const char16_t* table = u"S3SCHDAT") {
    std::vector<String> out;
    // A missing table gives an empty list, because the loop condition tests the pointer first. A
    // test that expects no lines therefore can't tell a missing table from an empty one.
    const TSClass_Table* t = o.TABLES_FindTable(table);
    for (int i = 0; t && i < t->RecordCount(); ++i) {
      String line;
      const TSClass_Record& r = *t->GetRecord(i);
      // The first two fields are left out, so the lines begin with INTV, or with LAYERID in a
      // table that has no INTV.
      for (int f = 2; f < t->FieldDefs()->Count(); ++f) {
        const String name = t->FieldDefs()->Field(f)->Field_Name();
        // BEMERK and ERGBEM hold long message texts which the tests check on their own with Value.
        // Empty fields are dropped, so a field absent from an expected line is asserted to be
        // empty.
        if (name == u"BEMERK" || name == u"ERGBEM" || r.GetValue(f).empty()) continue;
        line += (line.empty() ? u"" : u" ") + name + u"=" + r.GetValue(f);
      }
      // A record without printable values still adds an empty line, which keeps the line index
      // equal to the record index.
      out.push_back(line);
    }
    return out;
  }
};

// ------------------------------------------------------------------ table transformation

TEST_F(ObjectConverterTest, TransformTableRules) {
  // All rules are set up once and run together for each case, so the expectations also cover how
  // several rules on one target field work together, in the order in which they were added.
  TSClass_StavixObject& source = SepObject();
  TSClass_StavixObjectConverter& target = Sep3Target();
  auto transformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  TSClass_DictCodeTransformDictionary* kfind = Rule(*transformer, u"KOORDFIN", u"KFIND");
  // The default stands in for an empty or missing input, not for an unknown code: X has no item
  // and stays X, while an empty KOORDFIN becomes UN.
  kfind->SetDefaultValue(u"UN");
  kfind->AddSimpleTransformItem(u"A", u"M");
  kfind->AddSimpleTransformItem(u"L", u"D");
  // A second rule for KFIND, allowed to write only while the field is empty. The first rule has
  // filled it in every case, with UN at the least, so BT must not show up there.
  Rule(*transformer, u"BOHRVERF", u"KFIND")->SetNeedDestEmpty(true);
  // The two append rules share NOTE, and their order gives the order of the text: S1 first, then
  // SEP 1, joined by a comma and a blank.
  Rule(*transformer, u"SHORTNAME", u"NOTE")->SetAppendContent(true);
  Rule(*transformer, u"LONGNAME", u"NOTE")->SetAppendContent(true);
  // The head table has a STRAT field too, so the table name in front decides which of the two may
  // feed ANAME.
  Rule(*transformer, u"SSGSVGEO.STRAT", u"ANAME");
  TSClass_DictCodeTransformDictionary* alt = Rule(*transformer, u"BOHRVERF", u"BVER");
  // A linked action is written as field=value and sets a field that the rule itself does not name
  // as its output, here KIND.
  alt->SetLinkedAction(u"KIND=linked");
  TSClass_DictCodeTransformItem* item = alt->AddSimpleTransformItem(u"BT", u"TB");
  // The item diverts its result from BVER to AKBEZ, so BVER stays empty. With the description tag
  // the input field's name goes in front, which turns BT into BOHRVERF: TB.
  item->SetAlternativField(u"AKBEZ");
  item->SetUseDescriptionTag(true);
  // The order matters: whatever is added to the transformer after this call has no effect on the
  // target.
  target.CONVERT_InitTransformer(transformer.get());
  // the working transformer is a copy: later edits do not reach it
  kfind->SetDefaultValue(u"changed");

  // The four inputs cover a code with an item, a code without one, an empty field and a second
  // item.
  struct Case {
    const char16_t* KoordFin;
    const char16_t* KFind;
  } cases[] = {{u"A", u"M"}, {u"X", u"X"}, {u"", u"UN"}, {u"L", u"D"}};
  TSClass_Table* head = source.TABLES_FindTable(u"SSGSTDT1");
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.KoordFin));
    head->GetRecord(0)->SetValueByFieldName(u"KOORDFIN", c.KoordFin);
    // The copy by name comes first and supplies the record that TransformTable then works on. It
    // runs again for each case, and NOTE must still read S1, SEP 1 afterwards, so neither the
    // repeated copy nor the append rules may pile up texts.
    target.TABLES_AssignDataByFieldName(source, u"SSGSTDT1", u"S3STAMM");
    target.TransformTable(head, target.TABLES_FindTable(u"S3STAMM"), false);
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"KFIND"), c.KFind);
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"NOTE"), u"S1, SEP 1");
    // the qualified rule reads only from its own table
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"ANAME"), u"");
    // an alternative field with the description tag, and the linked action
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"BVER"), u"");
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"AKBEZ"), u"BOHRVERF: TB");
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"KIND"), u"linked");
  }

  // a source structure without the field gives the default
  TSClass_StavixObject& bare = Object(u"SSGKRZV1", {{u"SSGKRZT1", 1, {u"SHORTNAME"}}});
  Row(bare, u"SSGKRZT1", {{u"SHORTNAME", u"B1"}});
  target.TABLES_AssignDataByFieldName(bare, u"SSGKRZT1", u"S3STAMM");
  target.TransformTable(bare.TABLES_FindTable(u"SSGKRZT1"), target.TABLES_FindTable(u"S3STAMM"), false);
  EXPECT_EQ(Value(target, u"S3STAMM", 0, u"KFIND"), u"UN");

  // a qualified rule reads its field while its table is the source
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"STRAT", u"qh"}});
  // The layer table is now the source, and its row is applied to the head record that already
  // exists in S3STAMM. This is the one call here with true as its last argument.
  target.TransformTable(source.TABLES_FindTable(u"SSGSVGEO"), target.TABLES_FindTable(u"S3STAMM"), true);
  EXPECT_EQ(Value(target, u"S3STAMM", 0, u"ANAME"), u"qh");
}

// TransformTable has to find, for each target record, the source record it was copied from. Plain
// index pairing would go wrong as soon as the copy leaves out a record.
TEST_F(ObjectConverterTest, TransformTablePairsCopiedRecords) {
  TSClass_StavixObject& source = SepObject();
  TSClass_StavixObjectConverter& target = Sep3Target();
  auto transformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  Rule(*transformer, u"PNAME", u"PNAME", u"S3PROBEN")->AddSimpleTransformItem(u"a", u"A");
  // A rule without items: it hands the name through unchanged, but it is enough to make the table
  // subject to transformation.
  Rule(*transformer, u"SNAME", u"SNAME", u"S3SNDREG");
  target.CONVERT_InitTransformer(transformer.get());
  // an empty source record is not copied: the records after it pair with
  // the records copied from them
  TSClass_Table* samples = source.TABLES_TableNeeded(u"SSGPROBE");
  // The empty record takes source index 0, so the a and b rows have the indexes 1 and 2 while
  // their copies have 0 and 1. Pairing by equal index would match target 1 with the a row and turn
  // b into A.
  samples->AppendObjectRecord(false);
  Row(source, u"SSGPROBE", {{u"PNAME", u"a"}});
  Row(source, u"SSGPROBE", {{u"PNAME", u"b"}});
  target.TABLES_AssignDataByFieldName(source, u"SSGPROBE", u"S3PROBEN");
  target.TransformTable(samples, target.TABLES_FindTable(u"S3PROBEN"), false);
  EXPECT_EQ(Records(target, u"S3PROBEN"), (std::vector<String>{u"PNAME=A", u"PNAME=b"}));

  // surplus source records are ignored; sounding registers get mode 1 and "Messung"
  Row(source, u"SONDREG", {{u"SNAME", u"S-1"}});
  Row(source, u"SONDREG", {{u"SNAME", u"S-2"}});
  TSClass_Table* soundings = target.TABLES_TableNeeded(u"S3SNDREG");
  // One target record faces two source records: S-1 goes into it, S-2 has no partner, and no
  // record is added for it. SNDID and SNDNAME come from the transformation itself, since no rule
  // names them.
  soundings->AppendObjectRecord(false);
  target.TransformTable(source.TABLES_FindTable(u"SONDREG"), soundings, false);
  EXPECT_EQ(Records(target, u"S3SNDREG"), (std::vector<String>{u"SNDID=1 SNDNAME=Messung SNAME=S-1"}));

  // without a working transformer nothing happens
  target.CONVERT_InitTransformer(nullptr);
  // The marker would be replaced by S-1 if the earlier rule for SNAME were still at work.
  soundings->GetRecord(0)->SetValueByFieldName(u"SNAME", u"kept");
  target.TransformTable(source.TABLES_FindTable(u"SONDREG"), soundings, false);
  EXPECT_EQ(Value(target, u"S3SNDREG", 0, u"SNAME"), u"kept");
}

// The generic conversion pairs tables by name or, where the names differ, by their number, and
// then copies the fields that exist under the same name on both sides.
TEST_F(ObjectConverterTest, GenericConversionCopiesMatchingTables) {
  TSClass_StavixObject& source = SepObject();
  Row(source, u"SSGPROBE", {{u"PNAME", u"P1"}});
  Row(source, u"ASBROHRE", {{u"ELMAT", u"PVC"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"T"}});
  // Only SSGPROBE keeps its name. SSGSTDT9, S3ASBRO and T2LAYER find their sources through the
  // numbers 1, 6 and 2. LONGNAME and BOHRVERF have no field in SSGSTDT9 and are dropped.
  TSClass_StavixObjectConverter& target =
      Converter(u"TARGET", {{u"SSGSTDT9", 1, {u"SHORTNAME", u"KOORDFIN"}},
                            {u"SSGPROBE", 9, {u"PNAME"}},
                            {u"S3ASBRO", 6, {u"ELMAT"}},
                            {u"T2LAYER", 2, test::SepLayerFields()}});
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  // The conversion starts without transformers, so the first run is a plain copy.
  TSClass_ObjectConversion* conversion = config->ObjectConversions()->AddConversion();
  target.CONVERT_ObjectConvert(source, *conversion);
  EXPECT_EQ(Records(target, u"SSGSTDT9"), (std::vector<String>{u"SHORTNAME=S1 KOORDFIN=A"}));
  EXPECT_EQ(Records(target, u"SSGPROBE"), (std::vector<String>{u"PNAME=P1"}));
  EXPECT_EQ(Records(target, u"S3ASBRO"), (std::vector<String>{u"ELMAT=PVC"}));
  EXPECT_EQ(Value(target, u"T2LAYER", 0, u"PETRO"), u"T");

  // a transformer for a destination table applies to it
  TSClass_DictCodeTransformer* pipes = conversion->DictTransformers()->AddTransformer();
  pipes->SetDstTabName(u"S3ASBRO");
  // The rule needs no table name, because the transformer around it is already bound to S3ASBRO.
  Rule(*pipes, u"ELMAT", u"ELMAT", u"")->AddSimpleTransformItem(u"PVC", u"pvc");
  // The same target is used again. A single ELMAT record is expected afterwards, so the second run
  // replaces the records of the first and does not add to them.
  target.CONVERT_ObjectConvert(source, *conversion);
  EXPECT_EQ(Records(target, u"S3ASBRO"), (std::vector<String>{u"ELMAT=pvc"}));
}

// ------------------------------------------------------------------ SEP to SEP3

TEST_F(ObjectConverterTest, SepToSep3LayersReportAndVersions) {
  // Gives the stratigraphy text 'vermutet' an interpretation code, marked by the prefix I:. This
  // code is what brings the second version, HSM_, into being. The other codes used below, such as
  // Ton to T, are not added here.
  auto* strat = conversion_->SvzCodeTransformer()->SvzCodeTransformDictionaries()->AddDictionary(u"S3STRAT", u"KLAR",
                                                                                              u"CODE");
  strat->SvzCodeTransformItems()->AddItem(u"'vermutet'", u"I:qh");
  TSClass_StavixObject& source = SepObject();
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}, {u"KALK", u"k2"}, {u"BEMERK", u"alt"}});
  // One text with several results: T stays as the main petrography, K:ka1 moves to the lime
  // content as k1, and lag opens a sub-layer that holds U. KALK already has k2, so the merged
  // value is k2,k1.
  Row(source, u"SSGSVGEO",
      {{u"DEPTH", u"5"}, {u"PETRO", u"T,K:ka1,lag,U"}, {u"STRAT", u"q,'vermutet'"}, {u"KALK", u"k2"}});
  // Schl becomes U, and the lower-case u after it is attached to that code in brackets, which
  // gives U(u) in the sub-layer.
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"7.5"}, {u"PETRO", u"Ton,lag,Schl,u"}});
  // The head rules must be in place before CONVERT_InitTransformer below, since it takes a copy.
  TSClass_DictCodeTransformer& head = *conversion_->GenCodeTransformer();
  Rule(head, u"KOORDFIN", u"KFIND")->AddSimpleTransformItem(u"A", u"M");
  Rule(head, u"BOHRVERF", u"BVER")->AddSimpleTransformItem(u"BT", u"TB");
  TSClass_StavixObjectConverter& target = Sep3Target();
  target.CONVERT_InitTransformer(conversion_->GenCodeTransformer());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());

  // Each version has five records: three layers with LAYERCNTR 0 and two sub-layers with LAYERCNTR
  // 1, which repeat the LAYERID but carry no depth. INTV tells the versions apart, and the second
  // follows complete after the first.
  const std::vector<String> expected = {
      u"INTV=0 LAYERID=1 LAYERCNTR=0 DEPTHTO=2.0000 PETRO=T KALK=k2 VERSCODE=ERST",
      // the lime entry of the petrography merges into the lime content; the
      // interpretation is a supplement outside interpretation mode
      u"INTV=0 LAYERID=2 LAYERCNTR=0 DEPTHTO=5.0000 STRAT=q PETRO=T KALK=k2,k1 VERSCODE=ERST",
      u"INTV=0 LAYERID=2 LAYERCNTR=1 SART=lag PETRO=U VERSCODE=ERST",
      u"INTV=0 LAYERID=3 LAYERCNTR=0 DEPTHTO=7.5000 PETRO=T VERSCODE=ERST",
      u"INTV=0 LAYERID=3 LAYERCNTR=1 SART=lag PETRO=U(u) VERSCODE=ERST",
      // the interpretation code gives a second version
      u"INTV=1 LAYERID=1 LAYERCNTR=0 DEPTHTO=2.0000 PETRO=T KALK=k2 VERSCODE=HSM_",
      // in interpretation mode the interpretation leaves the stratigraphy for
      // the interpretation field, which its sub-layers take over
      u"INTV=1 LAYERID=2 LAYERCNTR=0 DEPTHTO=5.0000 STRAT=q PETRO=T KALK=k2,k1 VERSCODE=HSM_ INTERPRET=qh",
      u"INTV=1 LAYERID=2 LAYERCNTR=1 SART=lag PETRO=U VERSCODE=HSM_ INTERPRET=qh",
      u"INTV=1 LAYERID=3 LAYERCNTR=0 DEPTHTO=7.5000 PETRO=T VERSCODE=HSM_",
      u"INTV=1 LAYERID=3 LAYERCNTR=1 SART=lag PETRO=U(u) VERSCODE=HSM_",
  };
  // All records are compared at once, so their order and number are checked along with the fields.
  EXPECT_EQ(LayerLines(target), expected);
  // the layers are counted once
  EXPECT_EQ(statistic.FLayerCnt, 3);
  // Every counted layer ends up either as converted or as failed; how the three are split is left
  // open here.
  EXPECT_EQ(statistic.FsuccLayerCnt + statistic.FErrLayerCnt, 3);
  // two title records: ERST and HSM_
  EXPECT_EQ(Value(target, u"S3SCHTIT", 0, u"F11"), u"ERST");
  // The second title record belongs to the layer records with INTV 1. Its F13 counts from one,
  // hence 2.
  EXPECT_EQ(Value(target, u"S3SCHTIT", 1, u"INTV"), u"1");
  EXPECT_EQ(Value(target, u"S3SCHTIT", 1, u"F11"), u"HSM_");
  EXPECT_EQ(Value(target, u"S3SCHTIT", 1, u"F13"), u"2");
  // the memo remark holds the remark and the layer's message
  const String remark = Value(target, u"S3SCHDAT", 0, u"BEMERK");
  // Only the start is compared: the source remark, a line break and the opening message. The
  // details of the layer follow after that.
  EXPECT_TRUE(remark.starts_with(u"alt\r\n" + GetMessage(9108))) << ToUtf8(remark);
  // Record 1 is the main record of the second layer in the first version. There the quoted text
  // has no code to go to and is kept in plain form as a supplement.
  EXPECT_EQ(Value(target, u"S3SCHDAT", 1, u"ERGBEM"), u"vermutet");
  // the stratigraphy of the interpretation converts without error
  EXPECT_EQ(Value(target, u"S3SCHDAT", 6, u"BEMERK").find(u"-Fehler"), String::npos);
  // the source keeps its texts
  EXPECT_EQ(Value(source, u"SSGSVGEO", 1, u"PETRO"), u"T,K:ka1,lag,U");
  EXPECT_EQ(Value(source, u"SSGSVGEO", 1, u"KALK"), u"k2");

  // the report: a head with the names, then per layer its changes
  ASSERT_GE(report.size(), 8u);
  // The underline is as long as the title line, ten characters for SEP 1/S1: with its trailing
  // blank. The layer line lists the original texts separated by slashes, and empty fields keep
  // their slot, so k2 and alt stay at their places.
  EXPECT_EQ(std::vector<String>(report.begin(), report.begin() + 8),
            (std::vector<String>{u"", u"SEP 1/S1: ", u"==========", u"", u"",
                                 u"Schicht mit Unterkante 2.00 (/Ton////////k2/alt)", u"",
                                 u"Petrografie => Der Code 'Ton' wurde durch den Code 'T' ersetzt."}));
  // head data through the conversion's head rules
  EXPECT_EQ(Value(target, u"S3STAMM", 0, u"KFIND"), u"M");
  EXPECT_EQ(Value(target, u"S3STAMM", 0, u"BVER"), u"TB");
  // The location name is taken from LONGNAME, not from SHORTNAME.
  EXPECT_EQ(target.FSep3LocName, u"SEP 1");
}

// A field that keeps an error, or whose conversion fails, is named in the
// message of its layer, and the layer is counted as failed.
TEST_F(ObjectConverterTest, FieldErrorsAreNamedInTheLayerMessage) {
  // The two cases differ in where the error arises. An unknown stratigraphy code is reported with
  // the prefix S, while a conversion that fails outright is caught and gives a line with the
  // prefix P.
  const struct {
    const char* Name;
    const char16_t *Petro, *Strat;
    bool TextSwitch;  // the incomplete-texts switch of the options holds a text
    const char16_t* Line;
  } cases[] = {
      {"unknown code", u"Ton", u"xq9", false, u"\r\nS-Fehler: 1857 \r\n"},
      // a stored configuration whose switch reads as no Boolean fails the
      // check of the field: the line names layer, prepared text and depth
      {"failing conversion", u"Ton", u"", true, u"\r\nP-Fehler!!! Schicht: 1 Inhalt: T Unterkante: 2.00\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSClass_ObjectConvertOptions* options = Options();
    if (c.TextSwitch) {
      // The slot has to give up its present property before one of another type can take its
      // place. The changed options are not put back, so this case must stay the last in the list.
      options->FreeObject(1);
      options->InitProperty<TS_PropertyString>(1);
      options->SetPVString(1, u"ja");
    }
    TSClass_StavixObject& source = SepObject();
    Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", c.Petro}, {u"STRAT", c.Strat}});
    TSClass_StavixObjectConverter& target = Sep3Target();
    TLayerStatistic statistic;
    StringList report;
    target.CONVERT_SEPToSEP3(source, report, statistic, options, conversion_->SvzCodeTransformer());
    const String message = Value(target, u"S3SCHDAT", 0, u"BEMERK");
    // The message holds further lines, so the expected line is searched for instead of comparing
    // the whole text. The line breaks in the pattern make sure it stands on a line of its own.
    EXPECT_NE(message.find(c.Line), String::npos) << ToUtf8(message);
    // One bad field is enough to count the whole layer as failed, even though the petrography of
    // the first case can be converted.
    EXPECT_EQ(statistic.FErrLayerCnt, 1);
    EXPECT_EQ(statistic.FsuccLayerCnt, 0);
    // The source text must be intact after the failure as well, although the message already shows
    // the prepared form T.
    EXPECT_EQ(Value(source, u"SSGSVGEO", 0, u"PETRO"), c.Petro);
  }
}

// An unclosed quote of a layer text is closed: the codes in front of it are
// converted and the free text behind it becomes a supplement.
TEST_F(ObjectConverterTest, SepToSep3ClosesAnUnclosedQuote) {
  TSClass_StavixObject& source = SepObject();
  // T is a known code and must survive, while the quote has no partner up to the end of the text.
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"T,'abc"}});
  TSClass_StavixObjectConverter& target = Sep3Target();
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  EXPECT_EQ(LayerLines(target), std::vector<String>{u"INTV=0 LAYERID=1 LAYERCNTR=0 DEPTHTO=2.0000 PETRO=T VERSCODE=ERST"});
  EXPECT_EQ(Value(target, u"S3SCHDAT", 0, u"ERGBEM"), u"abc");
  // Closing the quote is not an error: the layer counts as converted.
  EXPECT_EQ(statistic.FsuccLayerCnt, 1);
}

// The layer pass looks at the request's cancel flag after each layer: a
// cancelled request converts the layer in hand and no further one.
TEST_F(ObjectConverterTest, ACancelledRequestEndsTheLayerPass) {
  TSClass_StavixObject& source = SepObject();
  // Three layers, so that a pass which stops after the first can be told apart from a complete
  // one.
  for (const char16_t* depth : {u"2", u"4", u"6"}) Row(source, u"SSGSVGEO", {{u"DEPTH", depth}, {u"PETRO", u"Ton"}});
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled);
    TRequestScope scope;
    // The flag is set before the conversion starts. Because it is looked at after a layer and not
    // before, the first layer is still written.
    if (cancelled) scope.Cancel();
    TSClass_StavixObjectConverter& target = Sep3Target();
    TLayerStatistic statistic;
    StringList report;
    target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
    // The target is built anew in each pass, so the numbers 3 and 1 belong to one conversion and
    // do not add up.
    EXPECT_EQ(Records(target, u"S3SCHDAT").size(), cancelled ? 1u : 3u);
    EXPECT_EQ(statistic.FLayerCnt, cancelled ? 1 : 3);
    // The early end must also leave the source texts as they were.
    EXPECT_EQ(Value(source, u"SSGSVGEO", 0, u"PETRO"), u"Ton");
  }
}

// With the extraction of sub-layers switched off, the petrography with lag in it is kept word for
// word: Ton is not replaced by T, and the part after lag does not become a record of its own.
TEST_F(ObjectConverterTest, SepToSep3KeepsAnUnconvertedPetrography) {
  Options()->SetExtractSublayers(false);
  TSClass_StavixObject& source = SepObject();
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton,lag,Schl,u"}});
  // The second false gives the remark field its other form, which sends the layer message to
  // ERGBEM.
  TSClass_StavixObjectConverter& target = Sep3Target(true, false);
  target.CONVERT_InitTransformer(conversion_->GenCodeTransformer());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  EXPECT_EQ(Value(target, u"S3SCHDAT", 0, u"PETRO"), u"Ton,lag,Schl,u");
  // without a memo remark the message goes into the supplements
  EXPECT_TRUE(Value(target, u"S3SCHDAT", 0, u"ERGBEM").starts_with(GetMessage(9108)));
  // With extraction switched on, the same text gives two records, as the third layer of the large
  // SEP to SEP3 test shows.
  EXPECT_EQ(Records(target, u"S3SCHDAT").size(), 1u);
}

// The regional fields of a layer record: with the GLAHH network the
// converter's lists, the original petrography, the original texts and the
// remark; with the ZAZI network the original texts and the lists. Each
// switch writes its fields, the ZAZI one after the GLAHH one.
TEST_F(ObjectConverterTest, RegionalSwitchesWriteTheirLayerFields) {
  // the fixture's configuration, freed with the test
  TSClass_StavixConfigSpecialFunctions& functions = *StavixConfig()->GetConfigSpecialFunctions();
  std::vector<const char16_t*> layer = test::Sep3LayerFields(true);
  const std::vector<const char16_t*> regional = {u"X21", u"X22", u"X23", u"X24", u"X25",
                                                 u"X26", u"X27", u"X28", u"X29"};
  // The regional fields must directly follow the standard ones, because the converter addresses
  // them by position. The digits in their names are these positions, so X24 is found at index 3 of
  // the results below.
  layer.insert(layer.end(), regional.begin(), regional.end());
  auto fields = [&](bool glahh, bool zazi) {
    // Both switches are written on every call, so no run inherits the setting of the one before.
    functions.NetworkGLAHH = glahh;
    functions.NetworkZAZI = zazi;
    TSClass_StavixObject& source = SepObject();
    Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"STRAT", u"q"}, {u"PETRO", u"Ton"}, {u"BEMERK", u"alt"}});
    TSClass_StavixObjectConverter& target =
        Converter(u"ABDBSEP3", {{u"S3STAMM", 1, kSep3Head}, {u"S3SCHDAT", 19, layer, true}});
    TLayerStatistic statistic;
    StringList report;
    target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
    std::vector<String> out;
    for (const char16_t* f : regional) out.push_back(Value(target, u"S3SCHDAT", 0, f));
    return out;
  };
  const std::vector<String> none = fields(false, false), glahh = fields(true, false), zazi = fields(false, true),
                            both = fields(true, true);
  // With both switches off, all nine fields stay empty, although the table has room for them.
  EXPECT_EQ(none, std::vector<String>(9));
  // GLAHH: the original petrography at 24, the original texts at 26, the remark at 27
  EXPECT_EQ(glahh[3], u"Ton");
  // The exact text is left open here. It is pinned down indirectly, since the ZAZI run has to give
  // the same text in its first field.
  EXPECT_FALSE(glahh[5].empty());
  EXPECT_EQ(glahh[6], u"alt");
  // ZAZI: the original texts at 21, then stratigraphy, petrography, genesis, colour, additions
  EXPECT_EQ(zazi[0], glahh[5]);
  // The range covers X22 to X26. The empty genesis, colour and additions still keep their own
  // fields, so the values do not move up.
  EXPECT_EQ(std::vector<String>(zazi.begin() + 1, zazi.begin() + 6),
            (std::vector<String>{u"q", u"Ton", u"", u"", u""}));
  EXPECT_EQ(zazi[7], glahh[1]) << "the action list";
  // with both switches the ZAZI fields, written last, stand
  EXPECT_EQ(both, zazi);
}

// The length limit holds for a single field: the long petrography is kept as it is and reported,
// while the stratigraphy of the same layer is still converted.
TEST_F(ObjectConverterTest, TextsBeyondTheLimitStayUnconverted) {
  TSClass_StavixObject& source = SepObject();
  // The text consists of valid codes throughout, so its length is the only reason for the error.
  // The loop adds four characters at a time and ends between one and four characters above the
  // limit.
  String longText = u"Ton";
  while (longText.size() <= kSep3MaxFieldText) longText += u",Ton";
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", longText}, {u"STRAT", u"qh"}});
  TSClass_StavixObjectConverter& target = Sep3Target();
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  EXPECT_EQ(Value(target, u"S3SCHDAT", 0, u"PETRO"), longText);
  EXPECT_EQ(Value(target, u"S3SCHDAT", 0, u"STRAT"), u"qh");
  const String message = Value(target, u"S3SCHDAT", 0, u"BEMERK");
  // The message contains the limit itself, so the expected text is built from the constant and
  // follows when it changes. The output on failure is cut to 400 characters, as the message may
  // repeat the long text.
  EXPECT_NE(message.find(u"P-Fehler: " + GetMessageFmt(7771, {Variant(int32_t(kSep3MaxFieldText))})), String::npos)
      << ToUtf8(message.substr(0, 400));
  EXPECT_EQ(statistic.FErrLayerCnt, 1);
  EXPECT_EQ(Value(source, u"SSGSVGEO", 0, u"PETRO"), longText);
}

// In contrast to the field errors that end up in the layer message, this one leaves
// CONVERT_SEPToSEP3 as an exception. The source has to be restored on that way out too.
TEST_F(ObjectConverterTest, AnErrorThatPassesOnLeavesTheSourceTexts) {
  // an invalid phrase expression of the stratigraphy fails after the
  // petrography was prepared
  auto* strat = conversion_->SvzCodeTransformer()->SvzCodeTransformDictionaries()->AddDictionary(u"S3STRAT", u"PHRASE",
                                                                                              u"CODE");
  // The prefix RE: makes the item a regular expression, and the open bracket without a partner
  // makes it invalid. The error shows when the stratigraphy is converted, not when the item is
  // added.
  strat->SvzCodeTransformItems()->AddItem(u"RE:(", u"x");
  TSClass_StavixObject& source = SepObject();
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}, {u"STRAT", u"qh"}});
  TSClass_StavixObjectConverter& target = Sep3Target();
  TLayerStatistic statistic;
  StringList report;
  EXPECT_THROW(
      target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer()),
      ERegularExpressionError);
  // At the time of the throw the petrography has been worked on already, so this value proves that
  // the original text was put back.
  EXPECT_EQ(Value(source, u"SSGSVGEO", 0, u"PETRO"), u"Ton");
  EXPECT_EQ(Value(source, u"SSGSVGEO", 0, u"STRAT"), u"qh");
}

// The converter writes some fields by a fixed position. In a table with fewer fields, such a write
// has to be left out, or the record would hold a value for a field that does not exist.
TEST_F(ObjectConverterTest, FixedPositionsStayWithinTheTable) {
  TSClass_StavixObject& source = SepObject();
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton,lag,Schl,u"}, {u"BEMERK", u"alt"}});
  // a layer table that ends with the lime content, a title table with the version only
  std::vector<const char16_t*> layer = test::Sep3LayerFields(false);
  // Cuts off the last three fields, the version code among them, which is why the expected lines
  // below end without VERSCODE.
  layer.resize(layer.size() - 3);
  TSClass_StavixObjectConverter& target =
      Converter(u"ABDBSEP3", {{u"S3STAMM", 1, kSep3Head}, {u"S3SCHDAT", 19, layer, true}, {u"S3SCHTIT", 18, {}}});
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  for (const char16_t* table : {u"S3SCHDAT", u"S3SCHTIT"}) {
    const TSClass_Table* t = target.TABLES_FindTable(table);
    ASSERT_NE(t, nullptr);
    // Without records the loops below would check nothing and pass.
    EXPECT_GT(t->RecordCount(), 0);
    for (int i = 0; i < t->RecordCount(); ++i)
      for (int v = 0; v < t->GetRecord(i)->ValueCount(); ++v)
        EXPECT_LT(int(t->GetRecord(i)->GetRecordValueAt(v)->FieldIndex), t->FieldDefs()->Count()) << ToUtf8(table);
  }
  // The shorter table costs only the missing fields: the codes are still converted and the
  // sub-layer is still split off.
  EXPECT_EQ(LayerLines(target), (std::vector<String>{u"INTV=0 LAYERID=1 LAYERCNTR=0 DEPTHTO=2.0000 PETRO=T",
                                                     u"INTV=0 LAYERID=1 LAYERCNTR=1 SART=lag PETRO=U(u)"}));
}

// Here the source has a SEP3 layer table of its own, GSASCHS3, and the target has no title table.
// The converted layers then go into the source object, and S3SCHDAT of the target stays empty.
TEST_F(ObjectConverterTest, GsanhaWithoutTitleTableConvertsInPlace) {
  const std::vector<const char16_t*> sep3 = test::Sep3LayerFields(true);
  // GSASCHS3 takes the SEP3 layer fields without the first one, INTV, so the expected line starts
  // with LAYERID.
  TSClass_StavixObject& source =
      Object(u"GSANHA", {{u"GSAHEAD", 1, {u"SHORTNAME", u"LONGNAME"}},
                         {u"GSASCHGE", 2, test::SepLayerFields()},
                         {u"GSASCHS3", 2,
                          std::vector<const char16_t*>(sep3.begin() + 1, sep3.end()),
                          true}});
  Row(source, u"GSAHEAD", {{u"SHORTNAME", u"G1"}, {u"LONGNAME", u"Gsa"}});
  Row(source, u"GSASCHGE", {{u"DEPTH", u"3"}, {u"PETRO", u"Ton"}});
  TSClass_StavixObjectConverter& target = Sep3Target(false);
  target.CONVERT_InitTransformer(conversion_->GenCodeTransformer());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  EXPECT_EQ(LayerLines(source, u"GSASCHS3"),
            (std::vector<String>{u"LAYERID=1 LAYERCNTR=0 DEPTHTO=3.0000 PETRO=T VERSCODE=ERST"}));
  EXPECT_TRUE(Records(target, u"S3SCHDAT").empty());
  const TSClass_Table* inPlace = source.TABLES_FindTable(u"GSASCHS3");
  EXPECT_EQ(inPlace->GetRecord(0)->RecordID, 1);
  // The new record must be marked as inserted, so that it can be told apart from a record that was
  // there before.
  EXPECT_TRUE(inPlace->TableData()->RecordIDs_RecordWasInserted(*inPlace->GetRecord(0)));
}

// The casing option governs three steps together: samples, pipes and soundings. No layers are
// added, so the outcome depends on these steps and the head alone.
TEST_F(ObjectConverterTest, SideStepsFollowTheOption) {
  for (const bool on : {true, false}) {
    SCOPED_TRACE(on);
    Options()->SetCasing(on);
    TSClass_StavixObject& source = SepObject();
    Row(source, u"SSGPROBE", {{u"PNAME", u"P1"}});
    Row(source, u"ASBROHRE", {{u"ELMAT", u"Stahl verzinkt"}});
    Row(source, u"SONDREG", {{u"SNAME", u"DPH 1"}});
    TSClass_StavixObjectConverter& target = Sep3Target();
    // a qualified rule: the pass after the side steps runs either way
    auto transformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
    // The rule names its source table and fills the head. NOTE must be P1 in both passes, so the
    // option may switch off the copies but not this rule.
    Rule(*transformer, u"SSGPROBE.PNAME", u"NOTE");
    target.CONVERT_InitTransformer(transformer.get());
    TLayerStatistic statistic;
    StringList report;
    target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
    EXPECT_EQ(Value(target, u"S3STAMM", 0, u"NOTE"), u"P1");
    EXPECT_EQ(Records(target, u"S3PROBEN"), on ? std::vector<String>{u"PNAME=P1"} : std::vector<String>{});
    // The pipe material is not merely copied: Stahl verzinkt is shortened to the code zn on the
    // way.
    EXPECT_EQ(Records(target, u"S3ASBRO"), on ? std::vector<String>{u"ELMAT=zn"} : std::vector<String>{});
    EXPECT_EQ(Records(target, u"S3SNDREG"), on ? std::vector<String>{u"SNAME=DPH 1"} : std::vector<String>{});
    // A source without layers produces no report, not even the title with the names.
    EXPECT_TRUE(report.empty());
  }
}

// This source has its own field names, which the converter maps by itself. The single rule added
// here concerns the type of the layer list.
TEST_F(ObjectConverterTest, SepToSep3FromTheSHStandard) {
  std::vector<const char16_t*> layers = test::SepLayerFields();
  TSClass_StavixObject& source = Object(
      u"SHSTDAGD",
      {{u"SHSTMLOC", 1, {u"AUFART_KRZ", u"GS_VON", u"BEMERK", u"ZWECK", u"GUTACHTNR", u"SPEZ_KRZ", u"VERTRAU",
                         u"LONGNAME", u"SHORTNAME", u"XCOORD", u"RUHEWASSER"}},
       {u"SHSVZV01", 2, layers},
       {u"SHSTMSVZ", 16, {u"BEARB1", u"BEARB_INS1", u"BEDAT1", u"VERZ_ART1", u"BEARB_PLZ1", u"BEARB_ORT1"}}});
  // The values are chosen so that mapping shows: BK,SO is cut to BK, GS_VON goes to LOGMESS, and
  // VERTRAU 2 becomes N in VERTR. GUTACHTNR is left empty and must leave no line in the notes.
  Row(source, u"SHSTMLOC", {{u"AUFART_KRZ", u"BK,SO"}, {u"GS_VON", u"1"}, {u"BEMERK", u"Bem"}, {u"ZWECK", u"Z"},
                            {u"SPEZ_KRZ", u"X1"}, {u"VERTRAU", u"2"}, {u"LONGNAME", u"Brunnen 12B"},
                            {u"SHORTNAME", u"B12"}, {u"XCOORD", u"4512345"}, {u"RUHEWASSER", u"3.5"}});
  Row(source, u"SHSVZV01", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}});
  // The fields end in 1 because they describe the first layer list. They go to the title record,
  // not to the head.
  Row(source, u"SHSTMSVZ", {{u"BEARB1", u"Bea"}, {u"BEARB_INS1", u"Ins"}, {u"BEDAT1", u"01.02.2003"},
                            {u"VERZ_ART1", u"A"}, {u"BEARB_PLZ1", u"12345"}, {u"BEARB_ORT1", u"Ort"}});
  TSClass_StavixObjectConverter& target = Converter(
      u"ABDBSEP3",
      {{u"S3STAMM", 1, {u"AUFART_KRZ", u"LOGMESS", u"NOTIZSTM:M", u"VERTR", u"LONGNAME", u"ANAME", u"SHORTNAME",
                        u"AKBEZ", u"BART", u"BZW", u"KSYS", u"HSYS"}},
       {u"S3SCHDAT", 19, test::Sep3LayerFields(true), true},
       {u"S3GRUNDW", 16, {u"GWR"}},
       {u"S3SCHTIT", 18, {u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12", u"F13", u"F14",
                          u"F15"}}});
  auto transformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  // The rule uses VERZ_ART without the number at its end and SVART, a name the target table does
  // not list. The translated value BV nevertheless arrives, in F15.
  Rule(*transformer, u"VERZ_ART", u"SVART", u"S3SCHTIT")->AddSimpleTransformItem(u"A", u"BV");
  target.CONVERT_InitTransformer(transformer.get());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  // The notes join three source fields with line breaks, and the last two get a label in front.
  // Both names are written twice, LONGNAME also to ANAME and SHORTNAME also to AKBEZ.
  EXPECT_EQ(Records(target, u"S3STAMM"),
            std::vector<String>{u"AUFART_KRZ=BK LOGMESS=1 NOTIZSTM=Bem\r\nSPEZIALUNTERSUCHUNG: X1\r\nZWECK: Z "
                                u"VERTR=N LONGNAME=Brunnen 12B ANAME=Brunnen 12B SHORTNAME=B12 AKBEZ=B12 BART=BA "
                                u"BZW=IG KSYS=GK3 HSYS=NN"});
  EXPECT_EQ(Records(target, u"S3GRUNDW"), std::vector<String>{u"GWR=3.5"});
  // INTV is not in the field list given for this table but is filled all the same. F4 joins
  // institution and editor with a semicolon, F14 joins postcode and town with a comma.
  EXPECT_EQ(Records(target, u"S3SCHTIT"),
            std::vector<String>{u"INTV=0 F4=Ins;Bea F5=01.02.2003 F11=ERST F12=0 F13=1 F14=12345,Ort F15=BV"});
  // Guards the range of seven lines below. The report has a numbered heading for the layer list
  // here, in addition to the title.
  ASSERT_GE(report.size(), 7u);
  EXPECT_EQ(std::vector<String>(report.begin(), report.begin() + 7),
            (std::vector<String>{u"", u"Brunnen 12B/B12: ", u"=================", u"", u"1. Schichtenverzeichnis", u"",
                                 u""}));
}

// The source can hold several layer lists, told apart by INTV. Their numbers are taken over into
// the target and do not start again at 0.
TEST_F(ObjectConverterTest, SepToSep3FromTheLgrbScheme) {
  std::vector<const char16_t*> layers = {u"INTV:N", u"DEPTH:N"};
  // INTV and DEPTH have to lead the table, so DEPTH is skipped when the remaining SEP fields are
  // added; otherwise it would be listed twice.
  for (const char16_t* f : test::SepLayerFields())
    if (String(f) != u"DEPTH:N") layers.push_back(f);
  TSClass_StavixObject& source = Object(u"LGRBSTV2", {{u"LGR2STAM", 1, {u"LONGNAME", u"SHORTNAME", u"BOHRZ_VON"}},
                                                      {u"LGR2SVDA", 19, layers},
                                                      {u"LGR2SVST", 18, {u"F3"}}});
  Row(source, u"LGR2STAM", {{u"LONGNAME", u"L"}, {u"SHORTNAME", u"L1"}, {u"BOHRZ_VON", u"19980300"}});
  Row(source, u"LGR2SVDA", {{u"INTV", u"3"}, {u"DEPTH", u"2"}, {u"PETRO", u"Ton"}, {u"KALK", u"k1"}});
  Row(source, u"LGR2SVST", {{u"INTV", u"3"}});
  // The list with INTV 4 has a title but no layers, and it must still appear among the titles of
  // the target.
  Row(source, u"LGR2SVST", {{u"INTV", u"4"}});
  TSClass_StavixObjectConverter& target = Sep3Target();
  target.CONVERT_InitTransformer(conversion_->GenCodeTransformer());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  // The day 00 is replaced by the middle of the month, so 19980300 becomes 15.03.1998. No rule for
  // this date is added here.
  EXPECT_EQ(Value(target, u"S3STAMM", 0, u"BZEITA"), u"15.03.1998");
  EXPECT_EQ(LayerLines(target),
            std::vector<String>{u"INTV=3 LAYERID=1 LAYERCNTR=0 DEPTHTO=2.0000 PETRO=T KALK=k1 VERSCODE=ERST"});
  EXPECT_EQ(Value(target, u"S3SCHTIT", 0, u"INTV"), u"3");
  EXPECT_EQ(Value(target, u"S3SCHTIT", 1, u"INTV"), u"4");
  // The first list keeps the code ERST in its layer, and the second gets SV02, formed from its
  // place in the sequence.
  EXPECT_EQ(Value(target, u"S3SCHTIT", 1, u"F11"), u"SV02");
}

// The D4022 tables have no counterpart in the target. Their values are worked into the note of the
// head and into the filter records, without a transformer being set.
TEST_F(ObjectConverterTest, SepToSep3FromD4022NotesAndFilters) {
  TSClass_StavixObject& source =
      Object(u"SSGD4022", {{u"SSGSTDT1", 1, kSepHead},
                           {u"D4022_01", 16, {u"D_FACHAUFS", u"D_TAGESBER", u"D_PRJNUM"}},
                           {u"D4022_02", 16, {u"D_ABOKPR1", u"D_ABFIVON1", u"D_ABFIBIS1"}},
                           {u"ASBFILTR", 8, {u"MESART", u"SCHLITZW"}}});
  Row(source, u"SSGSTDT1", {{u"SHORTNAME", u"D1"}});
  Row(source, u"D4022_01", {{u"D_FACHAUFS", u"F"}, {u"D_PRJNUM", u"7"}});
  // The borders 2 and 4 link the value 101.5 to the filter that has the same borders.
  Row(source, u"D4022_02", {{u"D_ABOKPR1", u"101.5"}, {u"D_ABFIVON1", u"2"}, {u"D_ABFIBIS1", u"4"}});
  Row(source, u"ASBFILTR", {{u"INVZBEG", u"2"}, {u"INVZEND", u"4"}, {u"MESART", u"P"}, {u"SCHLITZW", u"0.5"}});
  // No D4022 entry has the borders 5 and 6, so this filter is copied without INVMBEG. INVZBEG and
  // INVZEND are in neither field list and still available, as the table brings them along.
  Row(source, u"ASBFILTR", {{u"INVZBEG", u"5"}, {u"INVZEND", u"6"}});
  TSClass_StavixObjectConverter& target =
      Converter(u"ABDBSEP3", {{u"S3STAMM", 1, {u"SHORTNAME", u"NOTIZSTM"}},
                              {u"S3ASBFI", 8, {u"INVMSART", u"INVSCHLITZ", u"INVMBEG"}}});
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  // Filled entries are joined by commas, with a label each. D_TAGESBER is empty and leaves neither
  // a label nor a stray comma.
  EXPECT_EQ(Records(target, u"S3STAMM"),
            std::vector<String>{u"SHORTNAME=D1 NOTIZSTM=Fachaufsicht: F, Projektnummer: 7"});
  EXPECT_EQ(Records(target, u"S3ASBFI"), (std::vector<String>{u"INVZBEG=2 INVZEND=4 INVMSART=P INVSCHLITZ=0.5 "
                                                              u"INVMBEG=101.5",
                                                              u"INVZBEG=5 INVZEND=6"}));
}

// Head values reach tables of their own through rules: a rule for S3ARCHIV creates a record there
// if its source field holds something.
TEST_F(ObjectConverterTest, SepToSep3FromTheMVPScheme) {
  TSClass_StavixObject& source = Object(u"SSGMVPST", {{u"SSGMVPST", 1, {u"LONGNAME", u"SHORTNAME", u"ARCH", u"SND"}},
                                                      {u"MVPSVGEO", 2, test::SepLayerFields()}});
  // SND stays empty on purpose, as the counterpart to ARCH with its value a7.
  Row(source, u"SSGMVPST", {{u"LONGNAME", u"Mvp"}, {u"SHORTNAME", u"M1"}, {u"ARCH", u"a7"}});
  Row(source, u"MVPSVGEO", {{u"DEPTH", u"1"}, {u"PETRO", u"Ton"}});
  TSClass_StavixObjectConverter& target =
      Converter(u"ABDBSEP3", {{u"S3STAMM", 1, kSep3Head},
                              {u"S3SCHDAT", 19, test::Sep3LayerFields(true), true},
                              {u"S3ARCHIV", 16, {u"ARCHNR"}},
                              {u"S3SNDREG", 10, {u"SNAME"}}});
  auto transformer = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
  Rule(*transformer, u"ARCH", u"ARCHNR", u"S3ARCHIV")->AddSimpleTransformItem(u"a7", u"A-7");
  // a rule for the sounding register whose source field is empty: no copy
  Rule(*transformer, u"SND", u"SNAME", u"S3SNDREG");
  target.CONVERT_InitTransformer(transformer.get());
  TLayerStatistic statistic;
  StringList report;
  target.CONVERT_SEPToSEP3(source, report, statistic, Options(), conversion_->SvzCodeTransformer());
  // AKBEZ and ANAME are filled with the short and the long name, although no rule asks for it.
  EXPECT_EQ(Records(target, u"S3STAMM"), std::vector<String>{u"SHORTNAME=M1 LONGNAME=Mvp AKBEZ=M1 ANAME=Mvp"});
  EXPECT_EQ(Records(target, u"S3ARCHIV"), std::vector<String>{u"ARCHNR=A-7"});
  EXPECT_TRUE(Records(target, u"S3SNDREG").empty());
  EXPECT_EQ(LayerLines(target), std::vector<String>{u"INTV=0 LAYERID=1 LAYERCNTR=0 DEPTHTO=1.0000 PETRO=T VERSCODE=ERST"});
  ASSERT_GE(report.size(), 3u);
  EXPECT_EQ(report[1], u"Mvp/M1: ");
}

// A plain copy into tables with other names. The codes are not translated and the depth is not
// reformatted: Ton stays Ton and 2 stays 2, unlike in the SEP3 conversion.
TEST_F(ObjectConverterTest, SepToNurembergCopiesTables) {
  TSClass_StavixObject& source = Object(u"SSGKRZV1", {{u"SSGKRZT1", 1, {u"SHORTNAME"}},
                                                      {u"SSGSVGEO", 2, test::SepLayerFields()},
                                                      {u"SSGPROBE", 9, {u"PNAME"}},
                                                      {u"ASBROHRE", 6, {u"ELMAT"}}});
  Row(source, u"SSGKRZT1", {{u"SHORTNAME", u"K1"}});
  Row(source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}});
  Row(source, u"SSGPROBE", {{u"PNAME", u"P1"}});
  Row(source, u"ASBROHRE", {{u"ELMAT", u"PVC"}});
  TSClass_StavixObjectConverter& target = Converter(u"NUED4022", {{u"NUEKRZT1", 1, {u"SHORTNAME"}},
                                                                  {u"NUESVGEO", 2, test::SepLayerFields()},
                                                                  {u"NUEPROBE", 9, {u"PNAME"}},
                                                                  {u"NUEROHRE", 6, {u"ELMAT"}},
                                                                  {u"NUEGW", 16, {u"KIND"}}});
  target.CONVERT_SEPToNuernberg(source);
  EXPECT_EQ(Records(target, u"NUEKRZT1"), std::vector<String>{u"SHORTNAME=K1"});
  EXPECT_EQ(Records(target, u"NUESVGEO"), std::vector<String>{u"DEPTH=2 PETRO=Ton"});
  EXPECT_EQ(Records(target, u"NUEPROBE"), std::vector<String>{u"PNAME=P1"});
  EXPECT_EQ(Records(target, u"NUEROHRE"), std::vector<String>{u"ELMAT=PVC"});
  // no groundwater in the layer texts: no groundwater table
  EXPECT_TRUE(Records(target, u"NUEGW").empty());
}

// The helper functions are called directly, without an object or the fixture.
TEST(ObjectConverterTexts, StartDatesAndPipeMaterials) {
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } dates[] = {{u"19980000", u"30.06.1998"}, {u"1998", u"30.06.1998"}, {u"19980300", u"15.03.1998"},
               {u"19980331", u"15.03.1998"}, {u"19981512", u"30.06.1998"}, {u"19980312", u"12.03.1998"},
               {u"20160101", u""},            {u"17991231", u""},           {u"00000000", u""},
               {u"1998-03", u""},             {u"", u""}};
  // A missing or impossible month gives the middle of the year: 1998 alone and 19981512 with month
  // 15 both become 30.06.1998. A day of 00 gives the 15th of the month. Text in another form, such
  // as 1998-03, gives an empty result.
  for (const auto& d : dates) EXPECT_EQ(SepStartDateText(d.In), d.Out) << ToUtf8(d.In);
  const struct {
    const char16_t* In;
    const char16_t* Out;
  } materials[] = {{u"Stahl verzinkt", u"zn"}, {u"Stahl", u"st"}, {u"stahl", u"stahl"}, {u"V4a", u"4V"},
                   {u"Holz", u"Holz"}};
  // The comparison respects case: Stahl becomes st, but stahl comes back as it is. An unknown
  // material like Holz is passed through and not emptied.
  for (const auto& m : materials) EXPECT_EQ(Sep3PipeMaterialCode(m.In), m.Out) << ToUtf8(m.In);
  EXPECT_EQ(MergeIntoField(u"", u"k1"), u"k1");
  // Entries already present are not added again, and the order of the existing ones is kept. The
  // lime content of the layer conversion is merged in the same manner, k2 and k1 to k2,k1.
  EXPECT_EQ(MergeIntoField(u"k1,k2", u"k2,k3"), u"k1,k2,k3");
}

// ------------------------------------------------------------------ groundwater from the layer texts

class GroundwaterStepTest : public test::ObjectConverterFixture {
 protected:
  // The layer is the index of the record in the layer table, counted from 0. The text holds the
  // date as it was found, so it may be incomplete or start with a carriage return.
  static TSVO_GWaterPic Pic(double depth, uint8_t kind, int layer, const char16_t* date = u"") {
    TSVO_GWaterPic p;
    p.LG = depth;
    p.GWType = kind;
    p.SNumb = layer;
    p.Txt = date;
    return p;
  }
};

// Three layers give three records, one for each case. The layer table and the groundwater table
// sit in the same object, which is enough because the function under test gets the two tables
// directly.
TEST_F(GroundwaterStepTest, LevelsDatesAndNotes) {
  TSClass_StavixObject& o = Object(u"SSGSTDV1", {{u"SSGSVGEO", 2, test::SepLayerFields()},
                                                 {u"S3GRUNDW", 16,
                                                  {u"F2:N", u"F3:N", u"F4:N", u"F5:N", u"F6:N", u"F7:D", u"F8",
                                                   u"F9", u"F10", u"F11", u"F12", u"F13", u"F14", u"F15", u"F16",
                                                   u"F17", u"F18"}}});
  // The second gw piece names two depths at once. Of these, 3.1 becomes the level in F2 and 2.5
  // goes to F4, with the date of the 3.1 reading in F7; 1998 alone is not a full date.
  Row(o, u"SSGSVGEO", {{u"DEPTH", u"1.5"}, {u"ZUSATZ", u"fest,gw(1.2),gw(2.5;3.1)"}});
  Row(o, u"SSGSVGEO", {{u"DEPTH", u"4"}, {u"ZUSATZ", u"ow(3.6),sik(3.9)"}});
  Row(o, u"SSGSVGEO", {{u"DEPTH", u"6"}, {u"ZUSATZ", u""}});
  TSVO_GWaterPics pictures;
  // layer 0: two levels of kind 1 whose depths stand in the second "gw" piece
  pictures.Add(Pic(2.5, 1, 0, u"1998"));
  pictures.Add(Pic(3.1, 1, 0, u"12.05.2001"));
  // layer 1: two kinds 13; the second is not used and its piece becomes a note
  pictures.Add(Pic(3.6, 13, 1, u"no date"));
  // F5 is taken by the reading at 3.6, so the one at 3.9 finds no place. Its piece sik(3.9) is
  // kept as text in F18 instead of being lost.
  pictures.Add(Pic(3.9, 13, 1));
  // layer 2: risen water only: the level is the bottom of the layer before
  pictures.Add(Pic(5.2, 2, 2, u"\r01.02.2003"));
  TSClass_Table* gw = o.TABLES_TableNeeded(u"S3GRUNDW");
  TSClass_StavixObjectConverter::SEP3_FillGroundwater(pictures, *o.TABLES_FindTable(u"SSGSVGEO"), *gw);
  EXPECT_EQ(Records(o, u"S3GRUNDW"),
            (std::vector<String>{u"F2=3.10 F4=2.50 F7=12.05.2001", u"F5=3.60 F18=sik(3.9)",
                                 u"F2=4.00 F3=5.20 F7=01.02.2003 F9=ts"}));
  // The layer table is changed as well: the groundwater pieces are taken out of the additions, and
  // other entries such as fest remain.
  EXPECT_EQ(Value(o, u"SSGSVGEO", 0, u"ZUSATZ"), u"fest");
  EXPECT_EQ(Value(o, u"SSGSVGEO", 1, u"ZUSATZ"), u"");
}

// A date before 1900 has to count as a date and not as a missing one, both for a single reading
// and where two dates of one layer compete.
TEST_F(GroundwaterStepTest, ReadingsBefore1900KeepTheirDate) {
  TSClass_StavixObject& o =
      Object(u"SSGSTDV1", {{u"SSGSVGEO", 2, test::SepLayerFields()},
                           {u"S3GRUNDW", 16, {u"F2:N", u"F3:N", u"F4:N", u"F5:N", u"F6:N", u"F7:D", u"F8", u"F9"}}});
  // The additions are empty, so the depths come from the pictures alone.
  Row(o, u"SSGSVGEO", {{u"DEPTH", u"3"}, {u"ZUSATZ", u""}});
  Row(o, u"SSGSVGEO", {{u"DEPTH", u"5"}, {u"ZUSATZ", u""}});
  TSVO_GWaterPics pictures;
  pictures.Add(Pic(1.2, 1, 0, u"\r15.06.1895"));
  pictures.Add(Pic(4.1, 1, 1, u"\r12.03.1890"));
  pictures.Add(Pic(4.3, 1, 1, u"\r02.01.1891"));
  TSClass_Table* gw = o.TABLES_TableNeeded(u"S3GRUNDW");
  TSClass_StavixObjectConverter::SEP3_FillGroundwater(pictures, *o.TABLES_FindTable(u"SSGSVGEO"), *gw);
  // In the second layer F2 keeps the first depth, 4.10, while F7 takes the later of the two dates,
  // 1891 and not 1890.
  EXPECT_EQ(Records(o, u"S3GRUNDW"),
            (std::vector<String>{u"F2=1.20 F7=15.06.1895", u"F2=4.10 F7=02.01.1891"}));
}

}  // namespace
}  // namespace stavix
