// The data model's look-ups of codes, long texts, code types and map sheets,
// answered through its hooks from the global registration.
#include <functional>

#include "code_fixture.h"
#include "dictionaries/DictionaryModelLookups.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"

namespace stavix::test {
namespace {

// Runs the data model's dictionary hooks against small dictionaries and compares their answers as
// text. SetUp saves the global hook table, registers the dictionary look-ups in it and adds the
// dictionaries TESTS, PIPES and SHDGK5R; TearDown puts the saved table back. The main test is one
// table of named questions, each a closure that calls a hook and turns its answer into a String.
// The last test keeps the hooks but takes the registration away, which shows what they answer when
// they have nothing to search.
class DictionaryModelLookups : public CodeFixture {
 protected:
  void SetUp() override {
    CodeFixture::SetUp();
    // A copy of the whole table, taken before the next line changes it. Saving after the
    // registration would make TearDown restore the dictionary hooks instead of the previous ones.
    saved_ = ModelServices();
    RegisterDictionaryModelLookups();
    // Test types with their sample type numbers (ids 1..20 count) and
    // normalised texts; pipe elements with their point options; DGK 5 sheets.
    AddDictionary(u"TESTS", u",", {{u"P1", u"Proctor test", u"PR"}, {u"C1", u"Compression", u"CO"}}, {},
                  [](TSClass_Dictionary& d) {
                    // The ids go in unsorted and on both sides of the limit of 20. The expected
                    // answer 3 therefore shows that 25 is skipped and that the smallest remaining
                    // id wins over 7, which was added before it.
                    for (uint32_t id : {25u, 7u, 3u}) Code(d, u"P1")->CodeTypes()->Types()->AddID(id);
                    // The only id lies above 20, so this code has no usable sample type and the
                    // hook answers -1.
                    Code(d, u"C1")->CodeTypes()->Types()->AddID(30);
                  });
    AddDictionary(u"PIPES", u",", {{u"FI", u"Filter"}, {u"SU", u"Sump"}, {u"BL", u"Blank pipe"}}, {},
                  [](TSClass_Dictionary& d) {
                    // FI and SU each get one of the two point options and BL gets none, so a hook
                    // that mixed up the options or answered true for each known code would be
                    // noticed.
                    Code(d, u"FI")->SetSyntaxOptionMeasurementPoint(true);
                    Code(d, u"SU")->SetSyntaxOptionWellDesignPoint(true);
                  });
    // A sheet is named by its lower-left corner in kilometres and spans two in each direction. The
    // point 3561500, 5951999 falls into 3560-5950, while 3562000 is already the first value of the
    // next sheet. 3564000 would need a sheet 3564-5950, which is not added, so the answer is
    // empty.
    AddDictionary(u"SHDGK5R", u",", {{u"3560-5950", u"Sheet A"}, {u"3562-5950", u"Sheet B"}});
  }
  void TearDown() override {
    // The hook table is global, so without this the tests that follow in the same process would
    // still call the dictionary look-ups.
    ModelServices() = saved_;
    CodeFixture::TearDown();
  }

  static String Bool(bool b) { return b ? u"true" : u"false"; }

  // The answer of DictionaryValidate: "valid" or the message.
  static String Validate(const String& descriptor, const String& content, TVAL_InpFldType type,
                         const TTS_ValidInfo& field) {
    // Filled by the hook through a reference and returned only on a refusal. Joining both results
    // in one String lets the table compare an acceptance and an exact message in the same column.
    String message;
    return ModelServices().DictionaryValidate(descriptor, content, int(type), field, message) ? String(u"valid")
                                                                                              : message;
  }

  TModelServices saved_;
};

// Builds the field information a validation hook receives. The length limits the whole entry,
// delimiters included: "G,S,T" has 5 characters and fails a limit of 4, although each code in it
// is looked up in the same dictionary as the accepted "G,S".
TTS_ValidInfo Field(int32_t maxLen, bool sepLayer = false, const String& startsWith = String()) {
  TTS_ValidInfo info;
  info.InFieldDictionary = u"stale";  // the hook names the dictionary
  info.InFieldMaxLen = maxLen;
  info.InFieldLayerSEP1 = sepLayer;
  info.InFieldDictionaryRestriction.CodeStartsWith = startsWith;
  return info;
}

TEST_F(DictionaryModelLookups, AnswerFromTheGlobalRegistration) {
  TModelServices& m = ModelServices();
  TDictionaryQueryRestriction none, startsWithX;
  // Only codes beginning with X pass, so G is reported as absent although SOIL has it, and X1 is
  // found.
  startsWithX.CodeStartsWith = u"X";
  using Q = TVAL_InpFldType;
  // One row per question. The answers are Strings throughout, so numbers and truth values are
  // converted first. An unknown dictionary gives an empty text, -1 or false for look-ups, but
  // "valid" and true for validation and existence: an entry is refused only when there is a
  // dictionary to check it against.
  struct Case {
    const char* Name;
    std::function<String()> Ask;
    String Expected;
  } cases[] = {
      {"default long", [&] { return m.DictionaryDefaultLong(u"SOIL", u"G", true); }, u"Gravel"},
      {"default long, descriptor in any case", [&] { return m.DictionaryDefaultLong(u"soil", u"G", true); }, u"Gravel"},
      {"default long, code case differs", [&] { return m.DictionaryDefaultLong(u"SOIL", u"g", true); }, u""},
      {"default long, case ignored", [&] { return m.DictionaryDefaultLong(u"SOIL", u"g", false); }, u"Gravel"},
      {"default long, unknown code", [&] { return m.DictionaryDefaultLong(u"SOIL", u"Q", false); }, u""},
      {"default long, unknown dictionary", [&] { return m.DictionaryDefaultLong(u"NONE", u"G", false); }, u""},
      {"input long without an input-language text, case ignored",
       [&] { return m.DictionaryInputLong(u"SOIL", u"g"); }, u"Gravel"},
      {"input long, unknown code", [&] { return m.DictionaryInputLong(u"SOIL", u"Q"); }, u""},
      {"input long, unknown dictionary", [&] { return m.DictionaryInputLong(u"NONE", u"G"); }, u""},
      {"code of a long text", [&] { return m.DictionaryCodeByDefaultLong(u"SOIL", u"Sand"); }, u"S"},
      {"code of a long text, exact case", [&] { return m.DictionaryCodeByDefaultLong(u"SOIL", u"sand"); }, u""},
      {"code of a long text, unknown dictionary", [&] { return m.DictionaryCodeByDefaultLong(u"NONE", u"Sand"); }, u""},
      {"code of a normalised text", [&] { return m.DictionaryCodeByNormText(u"TESTS", u"PR"); }, u"P1"},
      {"code of a normalised text, none", [&] { return m.DictionaryCodeByNormText(u"TESTS", u"Proctor test"); }, u""},
      {"code of an empty normalised text", [&] { return m.DictionaryCodeByNormText(u"TESTS", u""); }, u""},
      {"sample type: smallest id up to 20", [&] { return IntToStr(m.DictionarySampleTypeNumber(u"TESTS", u"P1")); }, u"3"},
      {"sample type: ids above 20 ignored", [&] { return IntToStr(m.DictionarySampleTypeNumber(u"TESTS", u"C1")); }, u"-1"},
      {"sample type: unknown code", [&] { return IntToStr(m.DictionarySampleTypeNumber(u"TESTS", u"Q")); }, u"-1"},
      {"sample type: unknown dictionary", [&] { return IntToStr(m.DictionarySampleTypeNumber(u"NONE", u"P1")); }, u"-1"},
      {"validate codes", [&] { return Validate(u"SOIL", u"G,S", Q::TVQC_Multi, Field(20)); }, u"valid"},
      {"validate codes, unknown code", [&] { return Validate(u"SOIL", u"G,Q", Q::TVQC_Multi, Field(20)); },
       GetMessage(1857)},
      {"validate codes, field length", [&] { return Validate(u"SOIL", u"G,S,T", Q::TVQC_Multi, Field(4)); },
       GetMessageFmt(8894, {4})},
      {"validate codes of a SEP layer field", [&] { return Validate(u"SGBESCH", u"P:G", Q::TVQC_Multi, Field(20, true)); },
       u"valid"},
      {"validate the same codes outside a SEP layer field",
       [&] { return Validate(u"SGBESCH", u"P:G", Q::TVQC_Multi, Field(20)); }, GetMessage(1857)},
      {"validate one code", [&] { return Validate(u"SOIL", u"Q", Q::TVQC_Single, Field(20)); },
       u"The entry cannot be found in the dictionary SOIL!"},
      {"validate one code under the field's restriction",
       [&] { return Validate(u"SOIL", u"G", Q::TVQC_Single, Field(20, false, u"X")); },
       u"The entry cannot be found in the dictionary SOIL!"},
      {"validate a long text", [&] { return Validate(u"SOIL", u"Gravel", Q::TVQK_Single, Field(20)); }, u"valid"},
      {"validate a long text, unknown", [&] { return Validate(u"SOIL", u"Grav", Q::TVQK_Single, Field(20)); },
       Ext_Str::GetNotInListMessage(true)},
      {"validate codes of an unknown dictionary", [&] { return Validate(u"NONE", u"G,Q", Q::TVQC_Multi, Field(20)); },
       u"valid"},
      {"validate with an input type out of range",
       [&] {
         // Calls the hook directly because Validate takes only the enumeration, and 200 has to
         // arrive as a plain number. Q is unknown in SOIL, so the answer true shows that no check
         // ran for this type.
         String message;
         return Bool(m.DictionaryValidate(u"SOIL", u"Q", 200, Field(20), message));
       },
       u"true"},
      {"code exists", [&] { return Bool(m.DictionaryCodeExists(u"SOIL", u"G", none)); }, u"true"},
      {"code exists, unknown code", [&] { return Bool(m.DictionaryCodeExists(u"SOIL", u"Q", none)); }, u"false"},
      {"code exists, outside the restriction", [&] { return Bool(m.DictionaryCodeExists(u"SOIL", u"G", startsWithX)); },
       u"false"},
      {"code exists, inside the restriction", [&] { return Bool(m.DictionaryCodeExists(u"SOIL", u"X1", startsWithX)); },
       u"true"},
      {"code exists, unknown dictionary", [&] { return Bool(m.DictionaryCodeExists(u"NONE", u"Q", none)); }, u"true"},
      {"well-design point", [&] { return Bool(m.DictionaryCodeIsWellDesignPoint(u"PIPES", u"SU")); }, u"true"},
      {"well-design point, other code", [&] { return Bool(m.DictionaryCodeIsWellDesignPoint(u"PIPES", u"FI")); }, u"false"},
      {"well-design point, unknown dictionary", [&] { return Bool(m.DictionaryCodeIsWellDesignPoint(u"NONE", u"SU")); },
       u"false"},
      {"measurement point", [&] { return Bool(m.DictionaryCodeIsMeasurementPoint(u"PIPES", u"FI")); }, u"true"},
      {"measurement point, other code", [&] { return Bool(m.DictionaryCodeIsMeasurementPoint(u"PIPES", u"BL")); }, u"false"},
      {"measurement point, unknown code", [&] { return Bool(m.DictionaryCodeIsMeasurementPoint(u"PIPES", u"Q")); }, u"false"},
      {"spell marks of unknown codes",
       [&] {
         TStavixEditSpellChecker spell;
         spell.FContent = u"G,QQ,S";
         TTS_ValidInfo info;
         m.DictionaryCodeSpell(u"SOIL", spell, info);
         String marks;
         // Joins each mark's text and position, so the one comparison covers number, order and
         // content. In "G,QQ,S" the unknown code starts after 'G' and ',', which is position 2
         // counted from 0.
         for (const auto& e : spell.FSpellElements) marks += e->ErrorString + u"@" + IntToStr(e->ErrorPosition) + u";";
         return marks;
       },
       u"QQ@2;"},
      {"spell marks, unknown dictionary",
       [&] {
         TStavixEditSpellChecker spell;
         spell.FContent = u"QQ";
         TTS_ValidInfo info;
         m.DictionaryCodeSpell(u"NONE", spell, info);
         // QQ gets no mark here, since without a dictionary no code can be called unknown.
         return IntToStr(int(spell.FSpellElements.size()));
       },
       u"0"},
      {"recode, no recoding defined", [&] { return m.DictionaryRecodeCodes(u"SOIL", u"G,S", false, 2); }, u"G,S"},
      {"recode, unknown dictionary", [&] { return m.DictionaryRecodeCodes(u"NONE", u"G,'x'", false, 2); }, u"G,'x'"},
      {"DGK 5 sheet", [&] { return m.MapSheetDGK5(3561500, 5951999); }, u"3560-5950"},
      {"DGK 5 sheet, second one", [&] { return m.MapSheetDGK5(3562000, 5950000); }, u"3562-5950"},
      {"DGK 5 sheet, outside every sheet", [&] { return m.MapSheetDGK5(3564000, 5950000); }, u""},
  };
  // Both sides are converted to UTF-8 to keep a failure readable, and the row's name tells which
  // question failed.
  for (const Case& c : cases) EXPECT_EQ(ToUtf8(c.Ask()), ToUtf8(c.Expected)) << c.Name;
}

// Without a loaded registration the hooks give their unset answers.
TEST_F(DictionaryModelLookups, WithoutRegistrationTheUnsetAnswersHold) {
  // Only the registration goes; the hooks set in SetUp stay in place, so the calls below still
  // reach the dictionary look-ups.
  current_ = nullptr;
  TModelServices& m = ModelServices();
  String message;
  EXPECT_EQ(m.DictionaryDefaultLong(u"SOIL", u"G", false), u"");
  EXPECT_EQ(m.DictionarySampleTypeNumber(u"TESTS", u"P1"), -1);
  // Q was refused for SOIL while the registration was there. The answer is now true because there
  // is nothing to check against, and the next line holds the same for the existence of a code.
  EXPECT_TRUE(m.DictionaryValidate(u"SOIL", u"Q", int(TVAL_InpFldType::TVQC_Single), Field(20), message));
  EXPECT_TRUE(m.DictionaryCodeExists(u"SOIL", u"Q", TDictionaryQueryRestriction()));
  // FI carries the measurement point option, so false shows that the option cannot be reached, not
  // that it is unset.
  EXPECT_FALSE(m.DictionaryCodeIsMeasurementPoint(u"PIPES", u"FI"));
  EXPECT_EQ(m.MapSheetDGK5(3561500, 5951999), u"");
}

}  // namespace
}  // namespace stavix::test
