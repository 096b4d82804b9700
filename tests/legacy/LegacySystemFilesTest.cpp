// The previous generation's system files loaded through the loaders of the
// current classes, which hand them to the legacy area's converters.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "LegacyConversionEnvironment.h"
#include "LegacyConversionFixtures.h"
#include "core/EStavixError.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "core/TS_String.h"
#include "core/TS_OBJ.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"
#include "legacy/LEG_ConvertHelpers.h"
#include "legacy/LEG_SystemFiles.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "measurements/TS_ShortCut.h"
#include "model/TS_MesPrograms.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvType.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {
namespace {

using legacytest::CheckedClassXml;
using legacytest::TRecordBytes;
using legacytest::TTempFolder;

// Checks that system files in the older binary format turn into correct objects of the current
// classes. Functions such as DictionaryRecord build a byte stream field by field, so the order of
// the calls on TRecordBytes is itself the file layout and must not be rearranged. A test writes
// such a stream into dir_, has a loader or conversion function read it by path or folder, and
// compares the values of the resulting object. One test uses no file and instead packs code
// definitions into the old sign record and unpacks them. Damaged input must surface as
// EStavixError, and where a test reads the message, it must name the file.
class LegacySystemFiles : public ::testing::Test {
 protected:
  // Runs before each test body, so the conversion environment is prepared before the first root
  // object is created or the first file is loaded.
  void SetUp() override { legacytest::PrepareLegacyConversion(); }
  // Each test runs on its own fixture object and so has its own TTempFolder member.
  TTempFolder dir_;
};

// A field entry of a table structure (record 2070).
TRecordBytes FieldEntry(const std::string& name, char type, uint8_t len, uint8_t dec) {
  // Name, type, length and decimals vary; the other values are fixed. The same entry is embedded
  // in table structures, measurement parameters and comparison lists, so a change here alters all
  // three kinds of file.
  TRecordBytes b;
  b.Id(2070).Text(name).U8(uint8_t(type)).U8(len).U8(dec).U8(1).I32(4).Text(name + " long").Text("").Text("GRP");
  // The first text here is the unit: "m" is what the object-type test reads back through
  // Field_Unit().
  return b.Text("m").Text("").Text("");
}

// An object-type definition record (2081, major 1): the object types and
// table structures given, a second "BOHR" type and a second "LAYERS"
// structure after the first ones.
TRecordBytes ObjectTypesRecord() {
  TRecordBytes b;
  b.Id(2081).Identity("Stavix20-LTPDEF", 1, 0);
  // Coll writes the number of elements that follow, so it has to match the passes of the loop
  // below it. A count of 2 with one element would make the reader take the next field for an
  // element.
  b.Coll(2);
  for (const char* name : {"Borehole", "Duplicate"}) {
    // The names are deliberately not in alphabetical order: the test expects LOCREG before LAYERS,
    // so the converted list has to keep the order of the file.
    b.Id(2076).Desc9("BOHR").Text(name).I32(5).SortedList({"LOCREG", "LAYERS"});
    b.Coll(1).Id(2084).Desc9("DEPTH").Text("Final depth").I32(2).Text("10");
  }
  b.Coll(2);
  for (const char* name : {"Layers", "Other layers"}) {
    // The table type 0x10002 has a bit set above the low 16. Only the low part is expected back,
    // 0x10002 & 0xFFFF = 2, so a conversion that kept the whole number would show up.
    b.Id(2080).Desc9("LAYERS").IdText(name).I32(1).I32(0x10002).U8(1).Desc4("BOH");
    b.Id(2071).U32(2).Append(FieldEntry("DEPTH", 'N', 8, 2)).Append(FieldEntry("SOIL", 'C', 40, 0));
  }
  return b;
}

// The record holds two object types and two structures under equal descriptors. A count of 1
// together with the first display name shows that the later duplicate is dropped and neither added
// nor laid over the first.
TEST_F(LegacySystemFiles, ObjectTypeDefinitionsConvertAndTheFirstOfADescriptorWins) {
  const auto file = dir_.Path() / "LTPDEF.SYS";
  ObjectTypesRecord().WriteTo(file);
  auto defs = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  defs->LoadStavixClassFromFile(file.string());
  // The count is asserted, not just expected, because the lines below dereference what they look
  // up.
  ASSERT_EQ(defs->ObjectTypes()->Count(), 1);
  TSClass_ObjectType* type = defs->ObjectTypes()->ObjectTypeByDescriptor(u"BOHR");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(type->DisplayNameCLDefault(), u"Borehole");
  EXPECT_EQ(type->Options(), 5u);
  EXPECT_EQ(type->TableNames()->GetItems(), (std::vector<String>{u"LOCREG", u"LAYERS"}));
  ASSERT_GE(type->ObjectTypeVars()->Count(), 1);
  ASSERT_EQ(defs->TableStructures()->Count(), 1);
  TSClass_TableStructure* s = defs->TableStructures()->TableStructureByDescriptor(u"LAYERS");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->Description()->DisplayNameCLDefault(), u"Layers");
  EXPECT_EQ(s->Description()->Tab_Type(), 2);  // the low 16 bits of the table type
  EXPECT_EQ(s->Description()->Tab_InvestigationType(), u"BOH");
  ASSERT_EQ(s->FieldDefs()->Count(), 2);
  auto* depth = static_cast<TSClass_FieldDef*>(s->FieldDefs()->At(0));
  EXPECT_EQ(depth->Field_Name(), u"DEPTH");
  EXPECT_EQ(depth->Field_Type(), u"N");
  EXPECT_EQ(depth->Field_Len(), 8);
  EXPECT_EQ(depth->Field_Dec(), 2);
  EXPECT_EQ(depth->Field_Unit(), u"m");
  // The converted object also has to go through XML: the descriptor must appear in the text that
  // CheckedClassXml returns.
  const std::string xml = CheckedClassXml(*defs, dir_.Path(), "ltpdef");
  EXPECT_NE(xml.find("BOHR"), std::string::npos);
}

TEST_F(LegacySystemFiles, ATruncatedObjectTypeFileIsRefusedWithTheFileName) {
  auto bytes = ObjectTypesRecord().Data();
  // The bytes come off the end, so the identity at the start is still intact. The file is
  // recognised and the failure arises while its contents are being read.
  bytes.resize(bytes.size() - 20);
  const auto file = dir_.Path() / "LTPDEF.SYS";
  // The stream is a temporary that is destroyed at the end of this statement, which flushes and
  // closes the file before the loader opens it.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  auto defs = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  try {
    defs->LoadStavixClassFromFile(file.string());
    // FAIL records the failure and returns from the test. An exception of another type is not
    // caught below and fails the test as well.
    FAIL() << "a cut file loaded";
  } catch (const EStavixError& e) {
    const std::string text = legacytest::ErrorText(e);
    // The message has to name the file, so that a user with several system files can tell which
    // one is damaged.
    EXPECT_NE(text.find("LTPDEF.SYS"), std::string::npos) << text;
  }
}

TEST_F(LegacySystemFiles, TheDictionaryRegistrationConverts) {
  TRecordBytes b;
  b.Id(2051).Identity("Stavix20-DICREG", 1, 2).Coll(1);
  // The separator text is written with a field length of 16, but the item must give back just the
  // two characters ",;", without filler.
  b.Id(2050).Desc9("SOIL").IdText("Soils").I32(3).U8(1).ShortString(",;", 16);
  b.Bool(true).Text("DICTAB").Text("CODE").Text("LONGTEXT").Text("NORM");
  const auto file = dir_.Path() / "DICREG.SYS";
  b.WriteTo(file);
  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  reg->LoadStavixClassFromFile(file.string());
  TSClass_DictionaryRegistrationItem* item = reg->GetRegistrationItemByDescriptor(u"SOIL");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetPVString(2), u"Soils");
  EXPECT_EQ(item->GetPVWord32(3), 3u);
  // The file stores this value in one byte, while the item holds it as a 16-bit word.
  EXPECT_EQ(item->GetPVWord16(4), 1);
  EXPECT_EQ(item->GetPVString(5), u",;");
  EXPECT_TRUE(item->GetPVBoolean(6));
  // Four texts follow the flag in the file. Checking the first at slot 7 and the last at slot 10
  // also shows that none between them was skipped or read twice.
  EXPECT_EQ(item->GetPVString(7), u"DICTAB");
  EXPECT_EQ(item->GetPVString(10), u"NORM");
  CheckedClassXml(*reg, dir_.Path(), "dicreg");
}

// A sign definition (record 2046, minor 2).
TRecordBytes SignDef(uint8_t language, uint32_t opt1, uint32_t opt2, uint32_t opt3, const std::string& norm) {
  // The language comes first, then three packed option words and the norm text. Sign number,
  // colours and the remaining fields are the same for each sign, so tests tell signs apart by
  // language, options and norm.
  TRecordBytes b;
  b.Id(2046).U8(language).U32(opt1).U32(opt2).U32(opt3).Text(norm).I16(101).I16(0).U32(0x0000FF).U32(0xFFFFFF);
  return b.U32(0).U8(80).Text("");
}

// A dictionary of language 1 with the codes "G" and "S", their long texts in
// language 1 and, for "S" only, language 2; sign data of "G" in languages 1
// and 2 with its type lists; a parameter, a type parameter and a code tree.
TRecordBytes DictionaryRecord() {
  TRecordBytes b;
  // The I16(1) is the dictionary's default language. It decides which sign definition and which
  // texts end up in the default code definition, and it is read back as LanguageID().
  b.Id(2049).Identity("Stavix20-DICSTM", 1, 2).Desc9("SOIL").IdText("Soils").I32(0).I16(1).ShortString(",", 16);
  // CodeTab: sorted by code
  b.Id(2042).U32(2);
  // The last number of a code entry is an index into the long texts, not a text: 0 leads to
  // "Gravel" here, and the 1 of the next entry leads to "Sand".
  b.Id(2040).Text("G").Text("G").I32(0).I16(0);
  b.Id(2040).Text("S").Text("S").I32(0).I16(1);
  b.U8(0);
  // LongTab
  b.Id(2043).U32(2).Id(2041).Text("Gravel").I16(0).Id(2041).Text("Sand").I16(1).U8(0);
  // 32 language tables: language 2 holds the text of code 1
  for (int language = 1; language <= 32; ++language) {
    // The language number is not stored; it follows from the position among the 32 tables. A
    // language without texts therefore still needs its Id(0), or the tables after it would move to
    // the wrong language.
    if (language == 2) b.Id(2044).U32(1).Id(2041).Text("Sable").I16(1).U8(0);
    else b.Id(0);
  }
  // Dic_Params: a parameter and a type parameter
  b.Coll(2);
  // Both entries have the same layout. The name alone separates them: MAXLEN stays a parameter,
  // while "$TYP7" becomes the type parameter with ID 7, and its content becomes the type name.
  b.Id(2045).Text("MAXLEN").U8(0).Text("12").Id(2047).Text("MAXLEN").Coll(0).U16(0);
  b.Id(2045).Text("$TYP7").U8(0).Text("Main component").Id(2047).Text("$TYP7").Coll(0).U16(0);
  // Dic_DinTab: the sign data of "G"; of "S" only another language's
  b.Id(2048).U32(2);
  // The signs of a code are counted and carry their own language, unlike the long texts, whose
  // language comes from the position of their table.
  b.Id(2047).Text("G").Coll(2);
  // Several values share one word. In the first, 20 is the intensity byte, bit 8 the measurement
  // point option, the 2 from bit 16 the grammar type and bit 20 the use of grammar. The second is
  // 0x09150403: graphic type 3, line style 4, draw order 5 in bits 16 to 18, text alignment 2 in
  // bits 19 to 21, symbol 9 in the top byte.
  b.Append(SignDef(1, 20u | (1u << 8) | (2u << 16) | (1u << 20), 3u | (4u << 8) | (5u << 16) | (2u << 19) | (9u << 24),
                   77, "Gr"));
  b.Append(SignDef(2, 7, 0, 0, "Gv"));
  // The U32 gives the number of string lists that follow. The first list holds the types and the
  // third the attributes, so 29 is later looked up in Types() and 1014 in Attributes().
  b.U16(50).U32(3).StrList({"29"}).StrList({"5"}).StrList({"1014"});
  // "S" has a sign in language 3 only, none in the default language 1, and a single list. This
  // covers the path where no default sign is there to start from.
  b.Id(2047).Text("S").Coll(1).Append(SignDef(3, 2, 0, 0, "Sa")).U16(50).U32(1).StrList({"30"});
  b.U8(0);
  // Din_Params (none), ExtIntCode
  b.Coll(0).SortedList({});
  // the code tree: a root class with the code "S" below it
  b.Id(2057).Id(2056).U32(2);
  // The root entry has number 1 and no parent (0). Its kind 1 with index 0 points to the first
  // entry of the class list, "Soils".
  b.Id(2055).U32(1).U32(0).U32(1).U8(1).U16(0).U32(0);
  // The second number is the parent, entry 1. Kind 2 makes the index refer to the code table,
  // where 1 is "S", so the node takes its name from that code.
  b.Id(2055).U32(2).U32(1).U32(1).U8(2).U16(1).U32(0);
  b.U8(0);
  // The class list comes after the tree entries that point into it, so the root's index can be
  // resolved only once this part has been read.
  b.Id(2054).Coll(1).Id(2053).Text("Soils").U16(0).Text("ROOT");
  return b;
}

TEST_F(LegacySystemFiles, ADictionaryConvertsWithItsLanguageTablesSignsParametersAndTree) {
  const auto file = dir_.Path() / "SOIL.SSD";
  DictionaryRecord().WriteTo(file);
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dic->LoadStavixClassFromFile(file.string());
  EXPECT_EQ(dic->GetDescription()->Descriptor(), u"SOIL");
  EXPECT_EQ(dic->GetDescription()->LanguageID(), 1);
  TSClass_DictionaryCodes* codes = dic->GetCodes();
  ASSERT_EQ(codes->Count(), 2);
  TSClass_DictionaryCode* g = codes->SEARCH_SearchCode(u"G", false);
  TSClass_DictionaryCode* s = codes->SEARCH_SearchCode(u"S", false);
  // Both pointers are checked before they are used; a missing code ends the test here and not in a
  // crash.
  ASSERT_TRUE(g && s);
  EXPECT_EQ(g->DefaultLong(), u"Gravel");
  EXPECT_EQ(s->DefaultLong(), u"Sand");
  ASSERT_NE(s->CodeDefs()->FindCodeDef(2), nullptr);
  // Language 2 has one text, stored for index 1. It must land on "S", whose long text index is 1,
  // and not on the first code.
  EXPECT_EQ(s->CodeDefs()->FindCodeDef(2)->Long(), u"Sable");
  // "G" has no long text in language 2, so this definition can only come from its sign: converting
  // a sign has to create the language entry when the text tables did not.
  EXPECT_EQ(g->CodeDefs()->FindCodeDef(2)->Norm(), u"Gv");
  // the default language's sign: intensity byte 20 is symbol log group 5
  TSClass_DictionaryCodeDef* def = g->CodeDefs()->DefaultCodeDef();
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->Norm(), u"Gr");
  EXPECT_EQ(def->Sign()->Intensity(), 0);
  EXPECT_EQ(g->SymbolLogGroup(), 5);
  EXPECT_TRUE(g->SyntaxOptionMeasurementPoint());
  EXPECT_EQ(g->CodeGroupOptions(), 77u);
  // Type 2 and the separate use flag come from the same option word, so these two checks would
  // fail if the bit ranges overlapped or were shifted.
  EXPECT_EQ(def->Grammar()->GrammarType(), TCWB_GrammatikType::gcgrat_frau);
  EXPECT_TRUE(def->Grammar()->UseGrammar());
  EXPECT_EQ(def->Graphic()->GetPVWord16(1), 3);
  EXPECT_EQ(def->Graphic()->GetPVByte(3), 4);
  EXPECT_EQ(def->Graphic()->GetPVByte(4), 5);
  EXPECT_EQ(def->Graphic()->GetPVByte(5), 2);
  EXPECT_EQ(def->Graphic()->GetPVWord16(2), 9);
  // another language's sign keeps its intensity
  EXPECT_EQ(g->CodeDefs()->FindCodeDef(2)->Sign()->Intensity(), 7);
  // The lists hold their numbers as text in the file ("29") and as IDs in the converted code.
  EXPECT_TRUE(g->CodeTypes()->Types()->HasID(29));
  EXPECT_TRUE(g->CodeTypes()->Attributes()->HasID(1014));
  // without a sign of the default language the others and the type lists still convert
  ASSERT_NE(s->CodeDefs()->FindCodeDef(3), nullptr);
  EXPECT_EQ(s->CodeDefs()->FindCodeDef(3)->Norm(), u"Sa");
  EXPECT_EQ(s->CodeDefs()->FindCodeDef(3)->Sign()->Intensity(), 2);
  EXPECT_TRUE(s->CodeTypes()->Types()->HasID(30));
  // parameters and type parameters
  ASSERT_NE(dic->GetParams()->FindParam(u"MAXLEN"), nullptr);
  EXPECT_EQ(dic->GetParams()->GetParamContent(u"MAXLEN", 1), u"12");
  // A count of 1 shows that the ordinary parameter MAXLEN was not taken over as a type parameter
  // too.
  ASSERT_EQ(dic->GetTypeParams()->Count(), 1);
  auto* typeParam = static_cast<TSClass_DictionaryTypeParam*>(dic->GetTypeParams()->At(0));
  EXPECT_EQ(typeParam->TypeID(), 7u);
  EXPECT_EQ(typeParam->TypeName(), u"Main component");
  // the tree
  TSClass_DictionaryTreeNode* root = dic->GetDictionaryTree()->RootNode();
  EXPECT_EQ(root->NodeName(), u"Soils");
  EXPECT_EQ(root->NodeData(), u"ROOT");
  ASSERT_EQ(root->ChildNodes()->Count(), 1);
  EXPECT_EQ(root->ChildNodes()->NodeAt(0)->NodeName(), u"S");
  EXPECT_EQ(root->ChildNodes()->NodeAt(0)->NodeType(), TDictTreeNodeType::dicttn_code);
  CheckedClassXml(*dic, dir_.Path(), "dictionary");
}

TEST_F(LegacySystemFiles, ALongTextIndexOutsideTheLongTableEndsTheConversion) {
  TRecordBytes b;
  b.Id(2049).Identity("Stavix20-DICSTM", 1, 0).Desc9("BAD").IdText("Bad").I32(0).I16(1).ShortString(",", 16);
  // The code asks for long text 5, while the table written next has no entries at all, so no index
  // could be valid. The load has to end with the system's error and must not read past the table.
  b.Id(2042).U32(1).Id(2040).Text("X").Text("X").I32(0).I16(5).U8(0);
  b.Id(2043).U32(0).U8(0);
  for (int language = 1; language <= 32; ++language) b.Id(0);
  b.Coll(0).Id(2048).U32(0).U8(0).Coll(0).SortedList({});
  const auto file = dir_.Path() / "BAD.SSD";
  b.WriteTo(file);
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  EXPECT_THROW(dic->LoadStavixClassFromFile(file.string()), EStavixError);
}

// Packs a code definition into the old sign record and reads it into a second code. Values that
// share an option word would spoil each other if packing and unpacking disagreed on a bit
// position.
TEST_F(LegacySystemFiles, PackingACodeDefinitionAndUnpackingItGivesTheSameValues) {
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dic->PrepareEmptyDictionary(u"T", u"T", u",", 0, 1);
  // One set of values for the packed fields. The four cases cover all zeros, high values (15 for
  // intensity, 255 for whole bytes, 7 for the three-bit fields), a mixture, and a code with a
  // symbol log group.
  struct Case {
    uint8_t intensity, grammar;
    bool useGrammar;
    uint16_t graphicType, symbol;
    uint8_t lineStyle, drawOrder, textAlign, symbolLogGroup;
  } cases[] = {
      {0, 0, false, 0, 0, 0, 0, 0, 0},   {15, 4, true, 255, 255, 255, 7, 7, 0},
      {3, 1, true, 12, 200, 3, 1, 6, 0}, {0, 2, false, 1, 1, 1, 0, 0, 5},
  };
  for (const Case& c : cases) {
    // The name is built from intensity and group, which gives four different codes: C00, C150, C30
    // and C05.
    TSClass_DictionaryCode* code = dic->GetCodes()->AddCode(u"C" + IntToStr(c.intensity) + IntToStr(c.symbolLogGroup));
    // This comes before DefaultCodeDef(), because the code below uses the default definition
    // without a null check.
    code->CodeDefs()->CheckDefaultItem();
    code->SetSymbolLogGroup(c.symbolLogGroup);
    // The pattern differs in each of its bytes, so a swapped or cut byte in the third option word
    // would be noticed.
    code->SetCodeGroupOptions(0x12345678);
    code->SetSyntaxOptionWellDesignPoint(true);
    TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
    def->SetNorm(u"N");
    def->Sign()->SetPVByte(1, c.intensity);
    def->Sign()->SetPVWord16(2, 42);
    def->Sign()->SetPVWord32(4, 0x00AABBCC);
    def->Sign()->SetPVString(7, u"$X$*2");
    def->Grammar()->SetPVBoolean(1, c.useGrammar);
    def->Grammar()->SetPVByte(2, c.grammar);
    def->Graphic()->SetPVWord16(1, c.graphicType);
    def->Graphic()->SetPVWord16(2, c.symbol);
    def->Graphic()->SetPVByte(3, c.lineStyle);
    def->Graphic()->SetPVByte(4, c.drawOrder);
    def->Graphic()->SetPVByte(5, c.textAlign);
    // With true as the last argument, the options that belong to the code as a whole are packed
    // along with the definition. The returned record is owned by the test.
    std::unique_ptr<TWBO_SignDef> packed = ConvertCodeDefToSignDef(*code, *def, true);
    // Compared as unsigned, so that the result depends on the 32 bits alone and not on the sign of
    // the field's type.
    EXPECT_EQ(uint32_t(packed->Opt3), 0x12345678u);
    // Bit 9 is the well design point option, directly above the measurement point option in bit 8.
    EXPECT_TRUE(uint32_t(packed->Opt1) & (1u << 9));
    TSClass_DictionaryCode* back = dic->GetCodes()->AddCode(u"B");
    back->CodeDefs()->CheckDefaultItem();
    // The receiving code already has its default definition at this point, and the values of the
    // record are written into that one.
    ConvertSignDefToCode(*packed, *back);
    TSClass_DictionaryCodeDef* d = back->CodeDefs()->DefaultCodeDef();
    // Adds the intensity to the messages of the checks below. The first and the last case both
    // show 0, so there the values have to tell them apart.
    SCOPED_TRACE(int(c.intensity));
    EXPECT_EQ(d->Norm(), u"N");
    // Intensity and symbol log group share one byte of the record. When a group is set, the byte
    // stands for the group and the intensity reads as 0; otherwise it is the intensity itself, for
    // example 15.
    EXPECT_EQ(d->Sign()->Intensity(), c.symbolLogGroup ? 0 : c.intensity);
    EXPECT_EQ(back->SymbolLogGroup(), c.symbolLogGroup);
    EXPECT_EQ(d->Sign()->Sign1(), 42);
    EXPECT_EQ(d->Sign()->SignColor(), 0x00AABBCCu);
    EXPECT_EQ(d->Sign()->PercentFormula(), u"$X$*2");
    EXPECT_EQ(d->Grammar()->UseGrammar(), c.useGrammar);
    EXPECT_EQ(uint8_t(d->Grammar()->GrammarType()), c.grammar);
    EXPECT_EQ(d->Graphic()->GetPVWord16(1), c.graphicType);
    EXPECT_EQ(d->Graphic()->GetPVWord16(2), c.symbol);
    EXPECT_EQ(d->Graphic()->GetPVByte(3), c.lineStyle);
    EXPECT_EQ(d->Graphic()->GetPVByte(4), c.drawOrder);
    EXPECT_EQ(d->Graphic()->GetPVByte(5), c.textAlign);
    EXPECT_TRUE(back->SyntaxOptionWellDesignPoint());
    EXPECT_EQ(back->CodeGroupOptions(), 0x12345678u);
    // a definition of another language keeps the code's own options out
    std::unique_ptr<TWBO_SignDef> other = ConvertCodeDefToSignDef(*code, *def, false);
    EXPECT_EQ(other->Opt3, 0);
    EXPECT_FALSE(uint32_t(other->Opt1) & (1u << 9));
  }
}

// A layer query of major 7 (record 3613).
TRecordBytes LayerQueryRecord() {
  TRecordBytes b;
  // The two descriptors are the object type of the query and the name that is read back from slot
  // 2.
  b.Id(3613).Identity("Stavix-SLQOBJECT", 7, 0).Desc9("BOHR").Desc9("STAVDEF");
  // clauses
  b.Id(3609).Coll(1);
  // The clause starts with its number 4 and ends its own fields with "PETRO". The conditions
  // follow as nested records, so their order decides which child they become.
  b.Id(3608).U16(4).Text("Sand clause").I32(0).Text("PETRO");
  b.Id(3607).Text("S").Text("").Text("");
  // The 2 and the two flags begin the linked part that the test finds as child 6. The condition
  // "G" after them belongs to that part and not to the clause itself.
  b.U8(1).U8(2).Bool(true).Bool(false);
  // Each Id(0) marks an object that is absent. It still has to be written, since the reader
  // expects a record number at these places.
  b.Id(3607).Text("G").Text("").Text("").U8(1).Id(0).U8(2).Id(0).U8(0).Id(0);
  // layers
  b.Id(3611).Coll(1);
  // The sets of numbers are stored as comma-separated text. "1,2" has to become an ID list holding
  // 1 and 2, and the "3" after it belongs to a separate set.
  b.Id(3610).U16(9).Text("Sand").I32(0).Text("S").U8(1).U8(0).Text("1,2").U8(0).Text("3").U8(2).I16(101);
  // The 77 and the formula "$DEPTH$" are read back from child 7 of the layer, apart from the sign
  // values before them.
  b.U32(0x0000FF).U32(0xFFFFFF).U32(77).Text("$DEPTH$");
  // classes
  b.Id(3620).Coll(1).Id(3612).U16(1).Text("Soil group").Text("9,8");
  // The number is the query's date, read back from slot 3. Its fraction .5 shows that the time of
  // day is kept along with the day.
  b.Desc9("SOIL").Double(45000.5);
  // packets and generalisations
  b.Id(3616).Coll(0).Id(3621).Coll(0);
  // sequences, profile sequences and calculations
  b.Id(3619).Coll(0).Id(3622).Coll(0);
  // The formula is written before the final 4, while the converted calculation holds the 4 in slot
  // 5 and the formula in slot 6. The order in the file is not the order of the slots.
  b.Id(3627).Coll(1).Id(3626).U16(3).Text("Thickness").U8(1).U16(9).Text("$THICK$").U16(4);
  return b;
}

TEST_F(LegacySystemFiles, ALayerQueryOfMajorSevenConvertsWhenRead) {
  const auto file = dir_.Path() / "QUERY.SLQ";
  LayerQueryRecord().WriteTo(file);
  auto q = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  q->LoadStavixClassFromFile(file.string());
  EXPECT_EQ(q->ObjectTypeDesc(), u"BOHR");
  EXPECT_EQ(q->GetPVString(2), u"STAVDEF");
  EXPECT_DOUBLE_EQ(q->GetPVTDateTime(3), 45000.5);
  // Clauses and layers go to the definitions as children 1 and 2, while classes and calculations
  // from the same record go to the execution part, so both halves have to be checked.
  TS_Stavix* clausels = q->Definitions()->GetChild(1);
  ASSERT_EQ(clausels->Count(), 1);
  auto* clausel = static_cast<TS_Stavix*>(clausels->At(0));
  EXPECT_EQ(clausel->GetPVWord16(1), 4);
  EXPECT_EQ(clausel->GetPVString(3), u"PETRO");
  EXPECT_EQ(clausel->GetChild(4)->GetPVString(1), u"S");
  EXPECT_EQ(clausel->GetChild(6)->GetPVByte(1), 2);
  EXPECT_TRUE(clausel->GetChild(6)->GetPVBoolean(2));
  // The second condition has to hang below the linked part. If it were read as part of the clause,
  // "S" and "G" could not be told apart.
  EXPECT_EQ(clausel->GetChild(6)->GetChild(4)->GetPVString(1), u"G");
  TS_Stavix* layers = q->Definitions()->GetChild(2);
  ASSERT_EQ(layers->Count(), 1);
  auto* layer = static_cast<TS_Stavix*>(layers->At(0));
  EXPECT_EQ(layer->GetPVString(3), u"S");
  // The typed GetChild gives access to the ID list, and the null check guards the lookups in the
  // next line.
  auto* must = layer->GetChild(4)->GetChild<TSClass_IDList>(3);
  ASSERT_NE(must, nullptr);
  EXPECT_TRUE(must->HasID(1) && must->HasID(2));
  EXPECT_EQ(layer->GetChild(5)->GetPVByte(1), 2);
  EXPECT_EQ(layer->GetChild(7)->GetPVWord32(1), 77u);
  EXPECT_EQ(layer->GetChild(7)->GetPVString(2), u"$DEPTH$");
  TS_Stavix* classes = q->Execute()->Classifications();
  ASSERT_EQ(classes->Count(), 1);
  EXPECT_EQ(static_cast<TS_Stavix*>(classes->At(0))->GetPVString(2), u"Soil group");
  TS_Stavix* calcs = q->Execute()->Calculations();
  ASSERT_EQ(calcs->Count(), 1);
  auto* calc = static_cast<TS_Stavix*>(calcs->At(0));
  EXPECT_EQ(calc->GetPVWord16(5), 4);
  EXPECT_EQ(calc->GetPVString(6), u"$THICK$");
  CheckedClassXml(*q, dir_.Path(), "layerquery");
}

// An inventory definition (major 1, minor 3) with an inventory type and a
// data type; its data-type options and comparison lists beside it.
void WriteMeasurementFiles(const std::filesystem::path& folder) {
  // Writes three files that belong together through the data type W01: the definition creates it,
  // and the options and comparison lists refer to it by descriptor. The loader gets only the
  // folder, so the file names have to stay as they are.
  TRecordBytes inv;
  inv.Id(2104).Identity("Stavix20-INVDEF", 1, 3);
  // The list names the data types of this inventory type. W01 is described by the record after it,
  // so the reference points forward.
  inv.Coll(1).Id(2103).Desc4("PRB").Text("Samples").I32(3).SortedList({"W01"});
  inv.Coll(1).Id(2102).Desc4("W01").Text("Water").I32(0);
  // The records are nested: this group lies within the data type W01, and the field PH within the
  // group. The group's own fields must be complete before its parameters start.
  inv.Coll(1).Id(2101).Desc4("W01").Text("Values").I32(2).Desc9("W01TAB").I16(1);
  inv.Coll(1).Id(2118).Text("PH").Text("").Text("").Text("").StrList({"Color=1"}).I32(33).Append(FieldEntry("PH", 'N', 5, 2));
  // The short cut comes after the groups and belongs to the data type again. Its second flag is
  // false between two true ones, which would expose flags read in the wrong order.
  inv.Id(2150).Bool(true).Bool(false).Bool(true).Text("P");
  inv.WriteTo(folder / "INVDEF.SYS");

  TRecordBytes options;
  options.Id(2125).Identity("Stavix20-DTOPTIONS", 1, 3);
  options.Coll(2);
  // Two sets with equal content except for the program name. The name shows which set was used,
  // since only the first may reach the data type.
  for (const char* set : {"first", "second"}) {
    options.Id(2124).Text(set).Coll(2);
    // XXX does not occur in the inventory definition. Its options have to be read past without
    // ending the load or reaching W01.
    for (const char* dt : {"W01", "XXX"}) {
      options.Id(2123).Desc4(dt);
      options.Coll(1).Id(2126).Text(std::string("Program ") + set).StrList({"PH"}).I32(1).Bool(true);
      options.Coll(0).Coll(0);
      options.Coll(1).Id(2122).Text("Double").Text("$PH$*2").I32(1);
      // The last number holds the severity as bits: 8 has bit 3 set and makes the rule an error,
      // while the 1 of the next rule leaves it a message.
      options.Coll(2).Id(2134).Text("Range").Text("$PH$>14").Text("too high").I32(8);
      options.Id(2134).Text("Note").Text("$PH$<1").Text("low").I32(1);
    }
    options.I32(0);
  }
  options.WriteTo(folder / "DTOPTION.SDO");

  TRecordBytes lists;
  lists.Id(2109).Identity("Stavix20-CompListObj", 1, 2);
  lists.Coll(1).Id(2108).Desc4("W01").Coll(1);
  lists.Id(2107).Text("Drinking water").Text("DW").Coll(1);
  lists.Id(2106).Text("Limits").Text("L").Text("2001").Coll(1);
  // The limit is a six-byte real: exponent byte 0x81, four zero bytes and the top byte 0x40. The
  // exponent gives a factor of 1, and 0x40 adds 0.5 to the implied 1, so Value() is 1.5.
  lists.Id(2105).Append(FieldEntry("PH", 'N', 5, 2)).U8(0x81).U32(0).U8(0x40).StrList({"1"}).I32(2).Text("");
  // The closing fields run from the inside out: first those of the list "Limits", then those of
  // its group, then the number of the data type's entry. A missing pair would shift all that
  // follows.
  lists.StrList({}).I32(0);
  lists.StrList({}).I32(0);
  lists.I32(5);
  lists.WriteTo(folder / "COMPLIST.SYS");
}

TEST_F(LegacySystemFiles, ALegacyInventoryDefinitionLoadsWithItsOptionsAndComparisonLists) {
  WriteMeasurementFiles(dir_.Path());
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  // One call reads the definition and brings in the two files beside it, so the checks below cover
  // all three.
  d->DESCRIPTION_LoadFromFolder(dir_.Folder());
  TSClass_MeasurementInvType* prb = nullptr;
  // Searched by descriptor, so the test does not depend on the position of the type or on how many
  // others there are.
  for (int i = 0; i < d->GetInvTypes()->Count(); ++i)
    if (d->GetInvTypes()->InvType(i)->Descriptor() == u"PRB") prb = d->GetInvTypes()->InvType(i);
  ASSERT_NE(prb, nullptr);
  EXPECT_EQ(prb->DisplayNameCLDefault(), u"Samples");
  EXPECT_TRUE(prb->DataTypes()->HasString(u"W01", false));
  TSClass_MeasurementDataType* w01 = d->DATATYPE_ROOT_FindDataType(u"W01");
  ASSERT_NE(w01, nullptr);
  EXPECT_EQ(w01->DisplayNameCLDefault(), u"Water");
  ASSERT_EQ(w01->MeasurementParameterGroups()->Count(), 1);
  TSClass_FieldDef* ph = w01->MESPARAM_DATTYPE_FindFieldDef(u"PH");
  ASSERT_NE(ph, nullptr);
  EXPECT_EQ(ph->GetPVWord32(13), 33u);
  // The list of strings becomes a single text in which each line, the last one included, ends with
  // a carriage return and line feed.
  EXPECT_EQ(ph->GetPVString(18), u"Color=1\r\n");
  EXPECT_TRUE(w01->ShortCut()->GetPVBoolean(1));
  EXPECT_TRUE(w01->ShortCut()->GetPVBoolean(3));
  EXPECT_EQ(w01->ShortCut()->GetPVString(4), u"P");
  // the first option set only
  ASSERT_EQ(w01->MesPrograms()->Count(), 1);
  EXPECT_EQ(static_cast<TS_Stavix*>(w01->MesPrograms()->At(0))->GetPVString(1), u"Program first");
  ASSERT_EQ(w01->CalcFormulas()->Count(), 1);
  EXPECT_EQ(static_cast<TS_Stavix*>(w01->CalcFormulas()->At(0))->GetPVString(2), u"$PH$*2");
  // The rules keep the order of the file, which the two index-based checks below rely on.
  ASSERT_EQ(w01->Plausibilities()->Count(), 2);
  EXPECT_EQ(w01->Plausibilities()->Rule(0)->GetPlausiType(), TPlausiType::pt_Error);  // bit 3 set
  EXPECT_EQ(w01->Plausibilities()->Rule(1)->GetPlausiType(), TPlausiType::pt_Message);
  // the comparison lists of COMPLIST.SYS
  TSClass_CompListGroup* group = d->COMPLIST_FindGroup(u"W01", u"Drinking water");
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(group->Short(), u"DW");
  TSClass_CompList* list = d->COMPLIST_FindList(u"W01", u"Drinking water", u"Limits");
  ASSERT_NE(list, nullptr);
  ASSERT_NE(list->FIELD_Get(u"PH"), nullptr);
  EXPECT_DOUBLE_EQ(list->FIELD_Get(u"PH")->Value(), 1.5);
  CheckedClassXml(*d, dir_.Path(), "invdef");
}

// A later entry of the same data type in COMPLIST.SYS replaces the lists an
// earlier one gave it.
TEST_F(LegacySystemFiles, ALaterComparisonListEntryReplacesTheDataTypesLists) {
  // Writes the complete set first; only the comparison lists are then overwritten, so the
  // definition with W01 is still there to receive them.
  WriteMeasurementFiles(dir_.Path());
  TRecordBytes lists;
  lists.Id(2109).Identity("Stavix20-CompListObj", 1, 2);
  // Both entries name W01 and differ only in their group. If entries were merged, both groups
  // would be found afterwards.
  lists.Coll(2);
  for (const char* group : {"Drinking water", "Irrigation"}) {
    lists.Id(2108).Desc4("W01").Coll(1);
    lists.Id(2107).Text(group).Text("G").Coll(1);
    lists.Id(2106).Text("Limits").Text("L").Text("2001").Coll(1);
    lists.Id(2105).Append(FieldEntry("PH", 'N', 5, 2)).U8(0x81).U32(0).U8(0x40).StrList({"1"}).I32(2).Text("");
    lists.StrList({}).I32(0);
    lists.StrList({}).I32(0);
    lists.I32(5);
  }
  lists.WriteTo(dir_.Path() / "COMPLIST.SYS");
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DESCRIPTION_LoadFromFolder(dir_.Folder());
  EXPECT_EQ(d->COMPLIST_FindGroup(u"W01", u"Drinking water"), nullptr);
  EXPECT_NE(d->COMPLIST_FindGroup(u"W01", u"Irrigation"), nullptr);
  // The count rules out that the first group is still there under another name.
  EXPECT_EQ(d->DATATYPE_ROOT_FindDataType(u"W01")->CompareLists()->Count(), 1);
}

// The data-type options are merged when their file exists: without it only
// the comparison lists come in. A damaged options file fails the load.
TEST_F(LegacySystemFiles, ALegacyInventoryDefinitionWithoutItsOptionsFileTakesOnlyTheLists) {
  WriteMeasurementFiles(dir_.Path());
  // Removed after the full set was written, so the missing options are the only difference from
  // the complete folder.
  std::filesystem::remove(dir_.Path() / "DTOPTION.SDO");
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DESCRIPTION_LoadFromFolder(dir_.Folder());
  TSClass_MeasurementDataType* w01 = d->DATATYPE_ROOT_FindDataType(u"W01");
  ASSERT_NE(w01, nullptr);
  EXPECT_EQ(w01->MesPrograms()->Count(), 0);
  EXPECT_EQ(w01->CalcFormulas()->Count(), 0);
  EXPECT_EQ(w01->Plausibilities()->Count(), 0);
  EXPECT_NE(d->COMPLIST_FindGroup(u"W01", u"Drinking water"), nullptr);

  // The file exists again but holds no valid record. A missing options file is accepted, a broken
  // one is not.
  std::ofstream(dir_.Path() / "DTOPTION.SDO", std::ios::binary) << "not a stream";
  // A fresh object is used, since the first one already holds the data of the successful load.
  auto damaged = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  try {
    damaged->DESCRIPTION_LoadFromFolder(dir_.Folder());
    FAIL() << "loaded with a damaged DTOPTION.SDO";
  } catch (const EStavixError& e) {
    EXPECT_NE(legacytest::ErrorText(e).find("DTOPTION.SDO"), std::string::npos) << legacytest::ErrorText(e);
  }
}

TEST_F(LegacySystemFiles, AnOldMaskRegistrationIsConvertedThroughTheModelHook) {
  TRecordBytes b;
  b.Id(2083).Identity("Stavix20-MSKREG", 1, 0);
  b.Coll(3);
  // The old option number is split into a mask type and a flag: 2 + 256 gives type 6 and false, 4
  // + 256 gives type 1 and true, and 0 gives type 0. Since two entries carry the 256 and differ in
  // the flag, that bit alone does not decide it.
  b.Id(2073).Desc9("SUBL").Text("Sub-layers").I32(2 + 256);
  b.Id(2073).Desc9("WELL").Text("Well").I32(4 + 256);
  b.Id(2073).Desc9("HEAD").Text("Head").I32(0);
  b.Coll(1).Id(2082).Desc9("LAYERS").SortedList({"SUBL", "HEAD"});
  const auto file = dir_.Path() / "MSKREG.SYS";
  b.WriteTo(file);
  // The class is requested by number and handled through its base type, so the values are read by
  // slot and not by named methods.
  auto reg = TS_Stavix::CreateRoot(RequireStavixClass(936));
  // The hook is a replaceable function and is checked before the call, so an unset one fails the
  // test here.
  ASSERT_TRUE(bool(ModelServices().LoadInputMaskRegistration));
  ModelServices().LoadInputMaskRegistration(*reg, file.string());
  TS_Stavix* items = reg->GetChild(1);
  ASSERT_NE(items, nullptr);
  ASSERT_EQ(items->Count(), 3);
  auto item = [&](int i) { return static_cast<TS_Stavix*>(items->At(i)); };
  EXPECT_EQ(item(0)->GetPVByte(3), 6);  // smaskt_SubLayerData
  EXPECT_FALSE(item(0)->GetPVBoolean(4));
  EXPECT_EQ(item(1)->GetPVByte(3), 1);  // smaskt_GeneralDataWellDesign
  EXPECT_TRUE(item(1)->GetPVBoolean(4));
  EXPECT_EQ(item(2)->GetPVByte(3), 0);
  TS_Stavix* lists = reg->GetChild(2);
  ASSERT_EQ(lists->Count(), 1);
  EXPECT_EQ(static_cast<TS_Stavix*>(lists->At(0))->GetPVString(1), u"LAYERS");
  CheckedClassXml(*reg, dir_.Path(), "mskreg");
}

TEST_F(LegacySystemFiles, AnOldMaskTurnsTextEntriesIntoLabelsAndScalesItsEntries) {
  TRecordBytes b;
  b.Id(2022).Identity("Stavix20-MASK", 1, 0).Desc9("HEAD").Text("Head data").I32(0).Text("Caption");
  // One page with two entries, each written as a record 2020. The byte after the four coordinates
  // selects the kind of entry: 0 is the text that becomes a label, 3 the edit.
  b.Coll(1).Id(2021).Text("Page 1").I16(0).Coll(2);
  // a text entry (major 1: no case, memo, alignment, border or colour)
  b.Id(2020).I16(100).I16(50).I16(81).I16(20).U8(0).Text("Depth").Text("").U8(0).Text("").Text("").Bool(false).Bool(false);
  // an edit with a range validator
  b.Id(2020).I16(10).I16(11).I16(200).I16(21).U8(3).Text("").Text("DEPTH").U8(2).Id(1556).I32(0).I32(100);
  // These fields finish the edit after its embedded validator. The first flag is the one read back
  // as true from slot 3.
  b.Text("short").Text("long").Bool(true).Bool(false);
  const auto file = dir_.Path() / "HEAD.SBM";
  b.WriteTo(file);
  auto mask = TS_Stavix::CreateRoot(RequireStavixClass(645));
  LoadMaskFile(*mask, file.string());
  EXPECT_EQ(mask->GetPVString(1), u"HEAD");
  // The record contains neither 506 nor 281: an old mask brings no such values, and the conversion
  // supplies them.
  EXPECT_EQ(mask->GetPVInt16(4), 506);
  EXPECT_EQ(mask->GetPVInt16(5), 281);
  TS_Stavix* page = static_cast<TS_Stavix*>(mask->GetChild(6)->At(0));
  TS_Stavix* items = page->GetChild(2);
  ASSERT_EQ(items->Count(), 2);
  auto* label = static_cast<TS_Stavix*>(items->At(0));
  // The entry was stored like any other mask item; its class has to change and not just its text.
  EXPECT_EQ(label->ClassName(), u"TSClass_MaskItem_Label");
  // scaled by 0.8, halves to even: 100 -> 80, 50 -> 40, 81 -> 65 (64.8)
  EXPECT_EQ(label->GetChild(1)->GetPVInt16(1), 80);
  EXPECT_EQ(label->GetChild(1)->GetPVInt16(2), 40);
  EXPECT_EQ(label->GetChild(1)->GetPVInt16(3), 65);
  EXPECT_EQ(label->GetPVByte(4), 0);  // border 0 of the replaced entry
  auto* edit = static_cast<TS_Stavix*>(items->At(1));
  EXPECT_EQ(edit->GetPVString(2), u"DEPTH");
  EXPECT_TRUE(edit->GetPVBoolean(3));
  // Child 9 is the validator that was embedded in the entry, and slot 2 its upper limit of 100.
  EXPECT_EQ(edit->GetChild(9)->GetPVInt32(2), 100);
  // 10 * 0.8 = 8; 11 * 0.8 = 8.8 -> 9; 200 -> 160; the height stays
  EXPECT_EQ(edit->GetChild(1)->GetPVInt16(1), 8);
  EXPECT_EQ(edit->GetChild(1)->GetPVInt16(2), 9);
  EXPECT_EQ(edit->GetChild(1)->GetPVInt16(3), 160);
  EXPECT_EQ(edit->GetChild(1)->GetPVInt16(4), 21);
  CheckedClassXml(*mask, dir_.Path(), "mask");
}

// The texts of an old mask go in the mask's own resource language, the one
// the table sets give for it.
TEST_F(LegacySystemFiles, AnOldMasksTextsGoInTheMasksResourceLanguage) {
  TRecordBytes b;
  b.Id(2022).Identity("Stavix20-MASK", 1, 0).Desc9("HEAD").Text("Head data").I32(0).Text("Caption");
  b.Coll(1).Id(2021).Text("Page 1").I16(0).Coll(0);
  const auto file = dir_.Path() / "HEAD.SBM";
  b.WriteTo(file);
  // A reference to the shared hook, so the assignment below changes what the conversion calls. The
  // copy on the next line is needed to put the old function back.
  auto& hook = ObjectModelHooks().TableSetResourceLanguage;
  const auto saved = hook;
  hook = [](int32_t) { return TResourceLanguage::sstr_english; };
  auto mask = TS_Stavix::CreateRoot(RequireStavixClass(645));
  // The hook outlives this test. It is restored on the error path too, before the exception goes
  // on, or later tests in the same process would get English texts.
  try {
    LoadMaskFile(*mask, file.string());
  } catch (...) {
    hook = saved;
    throw;
  }
  // Restored before the first assertion, because a failing ASSERT returns from the test at once.
  hook = saved;
  auto* caption = dynamic_cast<TSClass_LocalizeStrings*>(mask->GetChild(3));
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->GetString(TResourceLanguage::sstr_english), u"Caption");
  // The text must be stored in English only, not copied to German as well.
  EXPECT_EQ(caption->GetString(TResourceLanguage::sstr_german), u"");
  auto* page = static_cast<TS_Stavix*>(mask->GetChild(6)->At(0));
  auto* pageName = dynamic_cast<TSClass_LocalizeStrings*>(page->GetChild(1));
  ASSERT_NE(pageName, nullptr);
  EXPECT_EQ(pageName->GetString(TResourceLanguage::sstr_english), u"Page 1");
}

// Two data types with their measuring methods. Number 1 occurs in both, with different texts, so
// the test can see how methods from separate data types are brought together.
TRecordBytes MethodsRecord() {
  TRecordBytes b;
  b.Id(2129).Identity("Stavix20-Methoden", 1, 0).Coll(2);
  b.Id(2128).Desc4("W01").Coll(2);
  b.Id(2127).I32(1).Text("Electrode").Text("").Text("DIN 38404").Text("EN 1").Text("ISO 10523");
  b.Id(2127).I32(2).Text("Strip").Text("c").Text("").Text("").Text("");
  b.Id(2128).Desc4("W02").Coll(1);
  b.Id(2127).I32(1).Text("Again").Text("").Text("").Text("").Text("");
  return b;
}

TEST_F(LegacySystemFiles, TheMethodsFileGoesOnlyAfterTheExtensionsWereSaved) {
  MethodsRecord().WriteTo(dir_.Path() / "METHODEN.SYS");
  auto ext = TS_Stavix::CreateRoot(LegacyTargetClass(u"TSClass_MesValueExtensions"));
  // Takes the folder, not a file path: the function looks for METHODEN.SYS there, fills the object
  // and saves it.
  ASSERT_TRUE(ConvertLegacyMethodsFile(dir_.Folder(), *ext));
  TS_Stavix* methods = ext->GetChild(1);
  ASSERT_EQ(methods->Count(), 2);  // method 1 once
  // The norm belongs to the "Electrode" entry, so for an equal number the first one is kept and
  // "Again" is left out.
  EXPECT_EQ(static_cast<TS_Stavix*>(methods->At(0))->GetPVString(3), u"DIN 38404");
  EXPECT_TRUE(std::filesystem::exists(dir_.Path() / "MESVALEXT.SYS"));
  // The old file may disappear only once the new one is in place, otherwise the methods could be
  // lost.
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() / "METHODEN.SYS"));
  CheckedClassXml(*ext, dir_.Path(), "methods");

  // A save that fails keeps the methods file for the next start.
  TTempFolder other;
  MethodsRecord().WriteTo(other.Path() / "METHODEN.SYS");
  // A directory with the name of the target file makes it impossible to write the file, which
  // forces the save to fail.
  std::filesystem::create_directories(other.Path() / "MESVALEXT.SYS");
  auto ext2 = TS_Stavix::CreateRoot(LegacyTargetClass(u"TSClass_MesValueExtensions"));
  // The result is still true: it tells that the methods were converted into the object, not that
  // they were saved.
  EXPECT_TRUE(ConvertLegacyMethodsFile(other.Folder(), *ext2));
  EXPECT_TRUE(std::filesystem::exists(other.Path() / "METHODEN.SYS"));
  // The first folder no longer has a methods file, so there is nothing to convert and the result
  // is false.
  EXPECT_FALSE(ConvertLegacyMethodsFile(dir_.Folder(), *ext2));
}

TEST_F(LegacySystemFiles, ASoundingFilterWithTwentySeriesConvertsTheFirstSixteen) {
  TRecordBytes b;
  b.Id(2008).Identity("Stavix-SONFLT", 0, 1).U32(1);
  // The 20 is the stated number of series, and the 0 at the end the reduction factor. Both lie
  // outside what the converted filter may hold and have to be corrected.
  b.Id(2007).Desc9("CPT").Text("Cone").I32(3).Bool(true).I16(2).I16(20).I16(1).U8(',').I16(0);
  // The file has room for exactly 16 numbers followed by 16 names, whatever count was stated.
  // Reading 20 of them would run into the names and beyond the record.
  for (int i = 0; i < 16; ++i) b.I16(int16_t(i));
  for (int i = 0; i < 16; ++i) b.Text("S" + std::to_string(i + 1));
  const auto file = dir_.Path() / "SONIFLTR.SYS";
  b.WriteTo(file);
  auto filters = TS_Stavix::CreateRoot(LegacyTargetClass(u"TSClass_DataSeqImportFiltersDefs"));
  LoadDataSeqImportFiltersFile(*filters, file.string());
  TS_Stavix* list = filters->GetChild(1);
  ASSERT_EQ(list->Count(), 1);
  auto* f = static_cast<TS_Stavix*>(list->At(0));
  EXPECT_EQ(f->GetPVString(1), u"CPT");
  // The separator is a single byte in the file and a one-character string in the filter.
  EXPECT_EQ(f->GetPVString(7), u",");
  EXPECT_EQ(f->GetPVInt16(8), 1);  // a reduction factor of 0 reads as 1
  TS_Stavix* series = f->GetChild(9);
  ASSERT_EQ(series->Count(), 16);
  // The last slot proves that the names were read as a block after the numbers: index 15 pairs
  // "S16" with the number 15.
  EXPECT_EQ(static_cast<TS_Stavix*>(series->At(15))->GetPVString(1), u"S16");
  EXPECT_EQ(static_cast<TS_Stavix*>(series->At(15))->GetPVByte(2), 15);
  CheckedClassXml(*filters, dir_.Path(), "sonflt");
}

TEST_F(LegacySystemFiles, CutAndOvercountedFilesRaiseTheSystemsErrorOnly) {
  using legacytest::LoadCutAndOvercountedVariants;
  const auto& folder = dir_.Path();
  // The loader function creates a new root object for each call, so a partly filled object from
  // one failed load cannot affect the next.
  LoadCutAndOvercountedVariants(ObjectTypesRecord(), folder, "LTPDEF.SYS", [](const std::string& f) {
    TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>()->LoadStavixClassFromFile(f);
  });
  LoadCutAndOvercountedVariants(DictionaryRecord(), folder, "SOIL.SSD", [](const std::string& f) {
    TS_Stavix::CreateRoot<TSClass_Dictionary>()->LoadStavixClassFromFile(f);
  });
  LoadCutAndOvercountedVariants(LayerQueryRecord(), folder, "Q.SLQ", [](const std::string& f) {
    TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>()->LoadStavixClassFromFile(f);
  });
  // The path is ignored because the conversion takes a folder and finds the file by itself. The
  // name given here therefore has to be METHODEN.SYS, while the other loaders open whatever path
  // they are handed.
  LoadCutAndOvercountedVariants(MethodsRecord(), folder, "METHODEN.SYS", [&](const std::string&) {
    auto ext = TS_Stavix::CreateRoot(LegacyTargetClass(u"TSClass_MesValueExtensions"));
    ConvertLegacyMethodsFile(dir_.Folder(), *ext);
  });
}

}  // namespace
}  // namespace stavix
