// Text macros of the location object: the grammar and the translation
// steps against the records, the head data and the value list of a small
// object built in code.
#include <gtest/gtest.h>

#include <cmath>

#include "core/Ext_Str.h"
#include "core/RichTextServices.h"

#include "MacroObjectFixture.h"

namespace stavix {
namespace {

using namespace mactest;

constexpr TSVO_TransOpts Opt(TSVO_TransOpt o) { return TransOpt(o); }
constexpr TSVO_TransOpts kIgnore = TransOpt(to_IgnoreUnknownFields);
constexpr TSVO_TransOpts kKeep = TransOpt(to_KeepEmptyFieldMacro);
// All low sixteen option bits but the two that switch off alternatives and calculations, for text
// that must stay the same under nearly every option.
constexpr TSVO_TransOpts kAll = 0xFFFF & ~TransOpt(to_WithOutOr) & ~TransOpt(to_WithOutCalc);

class TextMacros : public MacroObject {
 protected:
  // GEOLDESC is set in neither layer and serves as the empty field in the cases. The records must
  // exist before the version set is made from them.
  void SetUp() override {
    MacroObject::SetUp();
    layer1 = Record(u"MLAYER", {{2, u"1"},
                                {3, u"1.5"},
                                {4, u"sand"},
                                {5, u"brown"},
                                {6, u"D"},
                                {7, u"ABCDEFG"},
                                {8, u"at 1.234 m and 5.678 ft in 12 m"}});
    // The values hold a macro, a closing brace and a backslash, characters that mean something to
    // the translation, to show what happens once they are inserted as data.
    layer2 = Record(u"MLAYER", {{2, u"2"}, {3, u"4"}, {4, u"x$PETRO$y"}, {5, u"a}b"}, {7, u"p\\q"}});
    Record(u"MLVTIT", {{2, u"1"}, {3, u"First"}});
    Record(u"MLVTIT", {{2, u"2"}, {3, u"Second"}});
    Record(u"MLVDET", {{2, u"1"}, {3, u"1"}, {4, u"clay"}});
    Record(u"MLVDET", {{2, u"2"}, {3, u"2"}, {4, u"silt"}});
    o->TTABS_CreateTempTableSet(18, 19, 2, o->CategorieTables[2]);
    // The last argument is text. For LTOP and VDATE it is the ID under which the value list holds
    // the value, here 15 and 11; BIG is given an ID that yields nothing.
    TSClass_ObjectTypeVars* vars = type->ObjectTypeVars();
    vars->AddVar(u"ObjectType", u"Object type", 1, u"75");
    vars->AddVar(u"INVID", u"Inventory id", 1, u"54");
    vars->AddVar(u"PRJ_ID", u"Project", 1, u"62");
    vars->AddVar(u"LOCID", u"Location", 1, u"63");
    vars->AddVar(u"LTOP", u"Layer top", 1, u"15");
    vars->AddVar(u"VDATE", u"Date", 1, u"11");
    vars->AddVar(u"BIG", u"Out of range", 1, u"78");
    // An entry with ID 15 is already in the list and gets its value here; the date has to be
    // added.
    for (auto& item : values.Items)
      if (item.ID == 15) item.Value = u"2.5";
    values.Items.push_back({11, u"45000"});
  }

  // Each call starts with an unknown field type and drops the one reported. Without a value list,
  // variables such as LTOP come out empty.
  String Translate(const String& macro, TSVO_TransOpts opts, TSClass_Record* record,
                   const TLTO_CalculatedLocTypeVars* list = nullptr) {
    TStavixFieldType type = TStavixFieldType::stavft_Unknown;
    return o->TRANSLATE_Core(macro, record, Structure(u"MLAYER"), 0, list, opts, type, String());
  }

  TSClass_Record* layer1 = nullptr;
  TSClass_Record* layer2 = nullptr;
  TLTO_CalculatedLocTypeVars values;
};

// Unknown fields stay as written unless kIgnore is set. The text between two dollars is taken as
// one macro: in "Price $5 and $6" the span "$5 and $" is dropped under kIgnore, which leaves
// "Price 6".
TEST_F(TextMacros, TranslatesTheCasesOfTheGrammar) {
  // kNone passes a null record. A condition is then not tested, so the literal behind it appears
  // even where layer1 would fail it.
  enum Rec { kNone, kLayer1, kLayer2 };
  // Some results are easy to misread. Copy(2,5) on ABCDEFG gives BCD, since 5 is the position to
  // stop before and not a length; Copy(5,2) leaves the text whole. In %CALC a comma is a decimal
  // sign, so 1,5*2 is 3. An unclosed %CALC turns into %CERR.
  struct Case {
    const char16_t* Macro;
    TSVO_TransOpts Opts;
    Rec Record;
    // A brace inside a value closes the alternative around it: with a}b the text becomes
    // {a}b|none} and then ab|none}. The option pair to_GKtoSymbol and to_SymboltoGK shields such
    // braces, so a}b survives.
    const char16_t* Expected;
  } cases[] = {
      // adjacent dollars and bracket-only macros stay whatever the options
      {u"a $$ b", 0, kLayer1, u"a $$ b"},
      {u"a $$ b", kAll, kLayer1, u"a $$ b"},
      {u"a $[x]$ b", kIgnore, kLayer1, u"a $[x]$ b"},
      // the span between two dollars is tried and skipped as a whole
      {u"Price $5 and $6", 0, kLayer1, u"Price $5 and $6"},
      {u"Price $5 and $6", kIgnore, kLayer1, u"Price 6"},
      {u"$NOFIELD$!", 0, kLayer1, u"$NOFIELD$!"},
      {u"$NOFIELD$!", kIgnore, kLayer1, u"!"},
      {u"$NOTABLE.PETRO$", 0, kLayer1, u"$NOTABLE.PETRO$"},
      {u"<$NOTABLE.PETRO$>", kIgnore, kLayer1, u"<>"},
      {u"<$MLVTIT.NOTABLE.PETRO$>", kIgnore, kLayer1, u"<>"},
      {u"open $DEPTH", 0, kLayer1, u"open $DEPTH"},
      // an empty value takes prefix and suffix with it
      {u"<$[(]GEOLDESC[)]$>", 0, kLayer1, u"<>"},
      {u"<$[(]GEOLDESC[)]$>", kKeep, kLayer1, u"<$[(]GEOLDESC[)]$>"},
      {u"<$[(]PETRO[)]$>", 0, kLayer1, u"<(sand)>"},
      // literals with a condition
      {u"$%COND[#HFIND#='D']'found'$", 0, kLayer1, u"found"},
      {u"[$%COND[#HFIND#='X']'found'$]", 0, kLayer1, u"[]"},
      {u"$%COND[#HFIND#='X']'found'$", kKeep, kLayer1, u"$%COND[#HFIND#='X']'found'$"},
      {u"$%COND[#HFIND#='X']'found'$", 0, kNone, u"found"},
      {u"$'found'$", 0, kLayer1, u"$'found'$"},
      // the comma after DEPTH goes once
      {u"$DEPTH$$[, ]PETRO$$[, ]COLOUR$", 0, kLayer1, u"1.50 sand, brown"},
      {u"$DEPTH$$[, ]GEOLDESC$$[, ]PETRO$$[, ]COLOUR$", 0, kLayer1, u"1.50 sand, brown"},
      {u"$PETRO$$[, ]COLOUR$", 0, kLayer1, u"sand, brown"},
      // inserted values are not scanned again
      {u"$PETRO$", 0, kLayer2, u"x$PETRO$y"},
      {u"{$COLOUR$|none}", 0, kLayer2, u"ab|none}"},
      {u"{$COLOUR$|none}", Opt(to_GKtoSymbol) | Opt(to_SymboltoGK), kLayer2, u"a}b"},
      // alternatives
      {u"{|$HFIND$|none}", 0, kLayer1, u"D"},
      {u"{|$GEOLDESC$|none}", 0, kLayer1, u"none"},
      {u"{ |none}", 0, kLayer1, u" "},
      {u"{a|b", 0, kLayer1, u"{a|b"},
      {u"{|a}", Opt(to_WithOutOr), kLayer1, u"{|a}"},
      // calculations
      {u"%CALC[1,5*2]", 0, kLayer1, u"3"},
      {u"%calc[1,5*3]", 0, kLayer1, u"4.5"},
      {u"%CALC[$DEPTH$*2]", 0, kLayer1, u"3"},
      {u"%CALC[2] x %CALC[3", 0, kLayer1, u"2 x %CERR[3"},
      {u"%CALC[1+1]", Opt(to_WithOutCalc), kLayer1, u"%CALC[1+1]"},
      {u"[%CALC[ExecuteProgram(1)]]", 0, kLayer1, u"[]"},
      {u"%CALC[10/4@0.1]", 0, kLayer1, u"2.5"},
      // special formats
      {u"$NAME@Copy(2,5)$", 0, kLayer1, u"BCD"},
      {u"$NAME@Copy(5,2)$", 0, kLayer1, u"ABCDEFG"},
      {u"$NOTE@DepthDec(1)$", 0, kLayer1, u"at 1.2 m and 5.7 ft in 12 m"},
      // backslashes, line breaks and pilcrows
      {u"a\\b\nc", Opt(to_UseChar13), kLayer1, u"a\rbc"},
      {u"a\\b", 0, kLayer1, u"a\\b"},
      {u"$NAME$", Opt(to_DBFieldCharSpace) | Opt(to_DBFieldChar182), kLayer2, u"p q"},
      {u"$NAME$", Opt(to_DBFieldChar182), kLayer2, u"p\u00B6q"},
      {u"$NAME$\\", Opt(to_DBFieldChar182) | Opt(to_UseChar13), kLayer2, u"p\\q\r"},
      // variables
      {u"$%ObjectType$", 0, kLayer1, u"TESTMAC"},
      {u"$[: ]%ObjectType$", Opt(to_StringInApostroph), kLayer1, u": 'TESTMAC'"},
      {u"$%INVID$ $%PRJ_ID$ $%LOCID$", 0, kLayer1, u"PRJ0010017LOC000 PRJ001 17"},
      {u"<$%LTOP$>", 0, kLayer1, u"<>"},
      {u"<$%BIG$>", 0, kLayer1, u"<>"},
      {u"$%NOVAR$", 0, kLayer1, u"$%NOVAR$"},
      // other tables
      {u"$MLAYER(2).NAME$", 0, kLayer1, u"p\\q"},
      {u"$MLAYER(~).NAME$", 0, kLayer1, u"p\\q"},
      {u"<$MLAYER(x).NAME$>", 0, kLayer1, u"<>"},
      {u"$MLAYER(%Find:NAME=ABCDEFG).PETRO$", 0, kLayer2, u"sand"},
      {u"$MHEAD.SHORTNAME$ $LOCREGHD.SHORTNAME$", 0, kLayer1, u"BH 17 BH 17"},
      {u"$MLVTIT.TITLE$", 0, kLayer1, u"First"},
      {u"$MLVTIT.TITLE$", 0, kLayer2, u"Second"},
      {u"$MLVTIT(2).MLVDET(1).PETRO$", 0, kLayer1, u"silt"},
  };
  for (const Case& c : cases) {
    TSClass_Record* r = c.Record == kLayer1 ? layer1 : c.Record == kLayer2 ? layer2 : nullptr;
    // The macro and its options are printed with a mismatch, as many cases share a macro and
    // differ only in the options.
    EXPECT_EQ(ToUtf8(Translate(c.Macro, c.Opts, r)), ToUtf8(c.Expected)) << ToUtf8(c.Macro) << " / " << c.Opts;
  }
}

// The field type is an output of the translation; the tests read it after the call to see how the
// value was classed.
TEST_F(TextMacros, ValueListVariablesAndFieldTypes) {
  TStavixFieldType type = TStavixFieldType::stavft_Unknown;
  // The stored 2.5 is shown with two decimals and typed as a number; to_WithOutReformat below
  // returns it as stored.
  EXPECT_EQ(o->TRANSLATE_Core(u"$%LTOP$", layer1, Structure(u"MLAYER"), 0, &values, 0, type, String()), u"2.50");
  EXPECT_EQ(type, TStavixFieldType::stavft_Double);
  EXPECT_EQ(o->TRANSLATE_Core(u"$%LTOP$", layer1, Structure(u"MLAYER"), 0, &values, TransOpt(to_WithOutReformat),
                              type, String()),
            u"2.5");
  EXPECT_EQ(o->TRANSLATE_Core(u"$%VDATE$", layer1, Structure(u"MLAYER"), 0, &values, 0, type, String()),
            u"15.03.2023");
  EXPECT_EQ(type, TStavixFieldType::stavft_Date);
  // 45000 counts days from 30 December 1899 and is 15.03.2023. With to_DateToFloat the plain
  // number is returned.
  EXPECT_EQ(o->TRANSLATE_Core(u"$%VDATE$", layer1, Structure(u"MLAYER"), 0, &values, TransOpt(to_DateToFloat), type,
                              String()),
            u"45000");
  EXPECT_EQ(o->TRANSLATE_Core(u"$PETRO$", layer1, Structure(u"MLAYER"), 0, nullptr, 0, type, String()), u"sand");
  EXPECT_EQ(type, TStavixFieldType::stavft_Text);
  // the version of a value list in a %Find selector
  values.Items.push_back({76, u"2"});
  // %BoreholeVersion takes the value 2 from the entry with ID 76, so the selector finds layer2.
  // Without a list, as in the next call, it finds no row and the macro comes out empty.
  EXPECT_EQ(o->TRANSLATE_Core(u"$MLAYER(%Find:VERS=%BoreholeVersion).NAME$", layer1, Structure(u"MLAYER"), 0,
                              &values, 0, type, String()),
            u"p\\q");
  EXPECT_EQ(o->TRANSLATE_Core(u"<$MLAYER(%Find:VERS=%BoreholeVersion).NAME$>", layer1, Structure(u"MLAYER"), 0,
                              nullptr, 0, type, String()),
            u"<>");
  // the inventory id given to the translation wins over the location's
  EXPECT_EQ(o->TRANSLATE_Core(u"$%LOCID$", nullptr, nullptr, 0, nullptr, 0, type, u"PRJ0020042LOC000"), u"42");
  // The location number is taken from the digits after the six characters of the project: 0042
  // gives 42 above, while ABCD is no number and gives nothing.
  EXPECT_EQ(o->TRANSLATE_Core(u"[$%LOCID$]", nullptr, nullptr, 0, nullptr, 0, type, u"PRJ002ABCDLOC000"), u"[]");

  // without a structure a field names nothing
  EXPECT_EQ(o->TRANSLATE_Core(u"<$PETRO$>", nullptr, nullptr, 0, nullptr, 0, type, String()), u"<$PETRO$>");
  EXPECT_EQ(o->TRANSLATE_Core(u"<$PETRO$>", nullptr, nullptr, 0, nullptr, TransOpt(to_IgnoreUnknownFields), type,
                              String()),
            u"<>");

  // an empty macro leaves the field type alone
  type = TStavixFieldType::stavft_Memo;
  // The type was set to memo just before, so a reset inside the call would show.
  EXPECT_EQ(o->TRANSLATE_RecordDataExtendedSpezVar(String(), layer1, Structure(u"MLAYER"), &values, type, String(),
                                                   0, 0),
            u"");
  EXPECT_EQ(type, TStavixFieldType::stavft_Memo);
}

// Head data needs no record argument. A field of the layer table is unknown here and its macro
// stays as written.
TEST_F(TextMacros, HeadDataTranslation) {
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"$SHORTNAME$ at $ZCOORDB$ m", 0, 0), u"BH 17 at 101.50 m");
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"$%COND[#SHORTNAME#='BH 17']'yes'$", 0, 0), u"yes");
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"$PETRO$", 0, 0), u"$PETRO$");
}

// A rich text whose markup is a fixed frame around its visible text.
class FramedText final : public IRichTextDocument {
 public:
  // The frame has seven characters in front and one closing brace behind, so eight are cut from
  // the length. The input must have at least the seven in front, or substr throws.
  explicit FramedText(StringView rtf) : text_(rtf.substr(7, rtf.size() - 8)) {}
  const String& Text() const override { return text_; }
  void Replace(size_t position, size_t length, StringView replacement) override {
    ++replacements;
    text_.replace(position, length, replacement);
  }
  String RTFString() const override { return u"{\\rtf1 " + text_ + u"}"; }
  // Shared by all instances because the documents are created inside the hook, where the test
  // cannot reach them. It has to be set to zero before counting.
  static inline int replacements = 0;

 private:
  String text_;
};

// A rich text is translated in its visible characters: the markup around a
// macro stays (braces of the markup are no alternatives), and the result is
// the document's rich text.
TEST_F(TextMacros, RichTextIsTranslatedInItsVisibleText) {
  auto& open = RichTextServices().Open;
  // A copy of the hook, since open is a reference to the service's own member and is overwritten
  // next.
  const auto saved = open;
  open = [](StringView rtf) -> std::unique_ptr<IRichTextDocument> { return std::make_unique<FramedText>(rtf); };
  FramedText::replacements = 0;
  const TSVO_TransOpts rtf = Opt(to_AsRTF);
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"{\\rtf1 $SHORTNAME$ at {x|y} $ZCOORDB$ m}", rtf, 0),
            u"{\\rtf1 BH 17 at x 101.50 m}");
  // One replacement each for the two macros and the alternative {x|y}; the text between them is
  // not rewritten.
  EXPECT_EQ(FramedText::replacements, 3);
  // a backslash of the visible text is a line break of carriage return and line feed
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"{\\rtf1 a\\b}", rtf | Opt(to_UseChar13), 0), u"{\\rtf1 a\r\nb}");
  // without the option the text is plain
  EXPECT_EQ(o->TRANSLATE_GeneralData(u"$SHORTNAME$ {x|y}", 0, 0), u"BH 17 x");
  open = saved;
}

// The system macros work on an object of no project, however often asked.
TEST(SystemMacros, DateTimeAndPagesWithoutProject) {
  // There is no fixture here, so the classes have to be registered before an object can be
  // created.
  AddObjectsClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The date is taken before and after the call, so the test also holds when midnight falls
  // between the two.
  const String before = Ext_Str::DateToDMYStr(std::floor(Ext_Str::NowDateTime()));
  const String date = o->RUNTIME_CalcSimpleMacros(u"$%SYSDATE$");
  const String after = Ext_Str::DateToDMYStr(std::floor(Ext_Str::NowDateTime()));
  EXPECT_TRUE(date == before || date == after) << ToUtf8(date);
  // The first system macro has given the object a descriptor and project number of its own.
  EXPECT_EQ(o->ObjectDescriptor(), u"%SYSLTPG");
  EXPECT_EQ(o->ProjectID(), u"030164");
  EXPECT_FALSE(o->RUNTIME_CalcSimpleMacros(u"$%SYSTIME$").empty());
  // The page variables are known but have no value here, so they vanish, whereas the unknown field
  // below keeps its macro.
  EXPECT_EQ(o->RUNTIME_CalcSimpleMacros(u"page $%CURRENTPAGE$ of $%MAXIMUMPAGE$"), u"page  of ");  // no page here
  EXPECT_EQ(o->RUNTIME_CalcSimpleMacros(u"$UNKNOWN$"), u"$UNKNOWN$");
  int systemVars = 0;
  TSClass_ObjectTypeVars* vars = o->ObjectTypeDefinitions()->FindObjectTypeVars(u"%SYSLTPG");
  ASSERT_NE(vars, nullptr);
  // Adds one for each matching variable. The macros were asked several times, and SYSDATE must
  // still be defined only once.
  for (int i = 0; i < vars->Count(); ++i) systemVars += vars->Var(i)->VarType() == 3 && vars->Var(i)->Descriptor() == u"SYSDATE";
  EXPECT_EQ(systemVars, 1);
}

TEST_F(TextMacros, GeneratesTheLayerDescription) {
  String name;
  // Answers the index of the description field and its name; for a table without one it answers -1
  // and clears the name.
  const int idx = o->TRANSLATE_GenerateDescriptionGetInfo(*Structure(u"MLAYER"), name);
  EXPECT_EQ(name, u"GEOLDESC");
  EXPECT_EQ(o->TRANSLATE_GenerateDescriptionGetInfo(*Structure(u"MHEAD"), name), -1);
  EXPECT_EQ(name, u"");
  type->ObjectTypeVars()->AddVar(u"LAYDESC", u"Layer description", 13, u"$[, ]PETRO$$[, ]COLOUR$$[ - ]NOTE$");
  // The macro gives a text that starts with a comma and blank. These go before the cut: the
  // result, from sand up to the 5 of 5.678, fills the 30 characters exactly, and cutting first
  // would leave 28.
  o->TRANSLATE_GenerateDescription(*layer1, *Structure(u"MLAYER"), idx, -1);
  // cut to the field's 30 characters, leading comma and blank removed
  EXPECT_EQ(layer1->GetValue(idx), u"sand, brown - at 1.234 m and 5");
  EXPECT_EQ(layer1->RecordState(), TRecordState::trst_update);
  // Set to read first, so that the call with index -1 would be noticed if it touched the record.
  layer2->SetRecordState(TRecordState::trst_read);
  o->TRANSLATE_GenerateDescription(*layer2, *Structure(u"MLAYER"), -1, -1);
  EXPECT_EQ(layer2->RecordState(), TRecordState::trst_read);
}

}  // namespace
}  // namespace stavix
