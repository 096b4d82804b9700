// The class registry, the message tables with their language fallbacks, and
// the error type with its lines and re-raise helpers.
#include <cstdint>
#include <regex>
#include <set>
#include <string>

#include "core/EStavixError.h"
#include "core/StavixTypes.h"
#include "core/TS_StringResources.h"
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// ---------------------------------------------------------------- registry

TEST(ObjectModelRegistry, NamesAndAliases) {
  // The registry is shared by the whole process. The lookups below rely on this call having filled
  // it, the fixture class TTestItem included.
  EnsureTestClasses();
  struct Case {
    const char16_t* name;
    uint16_t id;
  };
  // Lookup by name ignores case, so all three spellings of TSClass_StavixConfig give 731. The
  // alias is matched as a whole name, not as a prefix: TSClass_TolvanO_Action gives 810, while the
  // longer tsclass_tolvano_actions is a class of its own with 813.
  const std::vector<Case> cases = {
      {u"TSClass_StavixConfig", 731},  {u"tsclass_stavixconfig", 731}, {u"TSCLASS_STAVIXCONFIG", 731},
      {u"TSClass_TolvanO_Action", 810}, {u"tsclass_tolvano_actions", 813}, {u"TSClass_TolvanO_Foundation", 810},
      {u"TS_Stavix", 1},               {u"TSClass_StringResources", 441}, {u"TSClass_StringResourceEntry", 440},
      {u"TTestItem", kIdItem},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.name));
    EXPECT_EQ(GetStavixClassGUID(c.name), c.id);
  }
  // The alias names no class of its own.
  EXPECT_EQ(ClassRegistry().FindClassByName(u"TSClass_TolvanO_Action"), nullptr);
  // An ASSERT, because the next check reads through the pointer. Identifier 810 leads back to
  // TSClass_TolvanO_Foundation, so turning the alias into an identifier and then into a class does
  // not return the name that was asked for.
  ASSERT_NE(GetStavixClass(810), nullptr);
  EXPECT_EQ(GetStavixClass(810)->Name, u"TSClass_TolvanO_Foundation");
  // Asking for an unused identifier, or for 0, gives a null pointer and no error. The lookup by
  // name further down raises instead, so callers of the two need different handling.
  EXPECT_EQ(GetStavixClass(543), nullptr);
  EXPECT_EQ(GetStavixClass(0), nullptr);
  try {
    GetStavixClassGUID(u"TSClass_NoSuchClass");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    EXPECT_EQ(e.Message(), u"Class TSClass_NoSuchClass not found.");
  }
}

TEST(ObjectModelRegistry, DuplicateIdentifierRaisesAndChangesNothing) {
  EnsureTestClasses();
  // Taken before the failing call, so that the checks after it can tell a rejected registration
  // from one that was partly carried out.
  const size_t before = ClassRegistry().Count();
  try {
    // Identifier 1 already belongs to TS_Stavix. The text of the error names the class that was
    // being added, not the holder of the identifier.
    RegisterStavixClass(TTestItemB::StaticClassInfo(), 1);
    FAIL() << "no error";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Duplicate Class Registration: TTestItemB");
  }
  EXPECT_EQ(ClassRegistry().Count(), before);
  // Both directions are checked: the identifier still leads to its first owner, and the rejected
  // class still has the identifier it held before.
  EXPECT_EQ(GetStavixClass(1), &TS_Stavix::StaticClassInfo());
  EXPECT_EQ(GetStavixClassGUID(u"TTestItemB"), kIdItemB);
  // A name registered once keeps its identifier; both indexes stay in step.
  EXPECT_NO_THROW(RegisterStavixClass(TTestItemB::StaticClassInfo(), 60030));
  EXPECT_EQ(GetStavixClass(60030), nullptr);
  EXPECT_EQ(GetStavixClassGUID(u"TTestItemB"), kIdItemB);
  EXPECT_EQ(ClassRegistry().Count(), before);
  // The list ordered by identifier must have as many entries as the registry counts. An extra
  // entry here would mean that the second registration reached one index but not the other.
  EXPECT_EQ(ClassRegistry().EntriesByGUID().size(), before);
}

TEST(ObjectModelRegistry, EveryTableRowIsRegistered) {
  EnsureTestClasses();
  size_t rows = 0;
  struct Table {
    TClassTable table;
    size_t count;
  };
  // The four sizes add up to the total checked after the loop: 246 + 15 + 828 + 52 = 1141. A row
  // added to a table needs its size here, that total and the entry count below changed together.
  for (const auto& t : {Table{TClassTable::Core, 246}, Table{TClassTable::Service, 15},
                        Table{TClassTable::Domain, 828}, Table{TClassTable::EGIS, 52}}) {
    const auto& table = ClassIdTable(t.table);
    EXPECT_EQ(table.size(), t.count);
    for (const auto& row : table) {
      ++rows;
      const TS_ClassInfo* cls = GetStavixClass(row.Id);
      // Stops the test at the first row without a class, since the following checks read through
      // the pointer. The identifier is printed because one loop covers all four tables.
      ASSERT_NE(cls, nullptr) << row.Id;
      EXPECT_EQ(cls->Name, row.Name) << row.Id;
      EXPECT_EQ(GetStavixClassGUID(row.Name), row.Id);
      // The class itself carries its identifier too, so three places have to agree: the table row,
      // the registry and the class information.
      EXPECT_EQ(cls->RegisteredId, row.Id);
    }
  }
  EXPECT_EQ(rows, 1141u);
  size_t tableEntries = 0;
  uint16_t last = 0;
  for (const auto* e : ClassRegistry().EntriesByGUID()) {
    // Starting from 0 with a strict comparison also rules out an entry with the identifier 0,
    // which the registry treats as no class.
    EXPECT_LT(last, e->StavixClassGUID);  // ascending, no identifier twice
    last = e->StavixClassGUID;
    // Identifiers from 60000 up are kept out of this count, so classes registered there by tests
    // do not change the expected total.
    if (e->StavixClassGUID < 60000) ++tableEntries;
  }
  // One registered entry below 60000 comes on top of the table rows, hence 1142.
  EXPECT_EQ(tableEntries, 1141u + 1u);
  // The message classes are implemented, not generic.
  EXPECT_EQ(GetStavixClass(441), &TSClass_StringResources::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(440), &TSClass_StringResourceEntry::StaticClassInfo());
  // Objects built straight from the C++ type must report the same identifiers as the registry,
  // without having been created through it.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_StringResources>()->StavixClassRegGUID(), 441);
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_StringResourceEntry>()->StavixClassRegGUID(), 440);
}

// ---------------------------------------------------------------- messages

// Sets the user language for one test and restores English.
struct LanguageScope {
  explicit LanguageScope(int primaryLanguage) { SetUserLanguage(primaryLanguage); }
  // The destructor sets English (9), not the language that was active before. Scopes therefore do
  // not nest: when an inner one ends, the rest of the outer one runs in English. It also runs when
  // a failed ASSERT leaves the test early.
  ~LanguageScope() { SetUserLanguage(9); }
};

TEST(ObjectModelMessages, UserLanguageAndFallbacks) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    int language;
    uint16_t id;
    const char16_t* text;
  };
  // The user's language is tried first, then English, then German. Message 1963 read in French
  // gives the English text, and 9000 read in English gives the German one. The search ends there:
  // 9234 has a Russian text alone, so an English user gets an empty string rather than the Russian
  // text.
  const std::vector<Case> cases = {
      {"German", 7, 3692, u"Die Datei %s existiert nicht."},
      {"French", 12, 3692, u"Le fichier %s n'existe pas."},
      {"Dutch has no table: English", 19, 3692, u"The file %s does not exist."},
      {"English", 9, 3692, u"The file %s does not exist."},
      {"no French text: English", 12, 1963, u"Query for table:"},
      {"no German text: English", 7, 1963, u"Query for table:"},
      {"no English text: German", 9, 9000, u"Der angetroffene Grundwasserstand mu\u00DF in dieser Zeile auch angegeben werden!"},
      {"only Russian, read in English", 9, 9234, u""},
      {"only Russian, read in Russian", 25, 9234, u"\u0438\u0439"},
      {"Spanish falls back to English", 10, 1038, u"Automatic"},
      {"French", 12, 1038, u"Automatique"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Declared inside the loop, so that English is restored after each row and no row inherits the
    // language of the one before it.
    LanguageScope scope(c.language);
    EXPECT_EQ(GetMessage(c.id), c.text);
  }
  // Shows that the last scope, which had set French, has put English back for the tests that
  // follow.
  EXPECT_EQ(UserLanguage(), TResourceLanguage::sstr_english);
}

TEST(ObjectModelMessages, LanguageMapping) {
  struct Case {
    int id;
    TResourceLanguage lang;
  };
  // The numbers are primary language identifiers. One without a mapping of its own, such as 19 or
  // 0, gives English, although the enumeration does have a value for Dutch.
  for (const auto& c : std::vector<Case>{{7, TResourceLanguage::sstr_german},
                                         {10, TResourceLanguage::sstr_spanish},
                                         {12, TResourceLanguage::sstr_france},
                                         {16, TResourceLanguage::sstr_italian},
                                         {22, TResourceLanguage::sstr_portugese},
                                         {25, TResourceLanguage::sstr_russian},
                                         {31, TResourceLanguage::sstr_turkish},
                                         {19, TResourceLanguage::sstr_english},
                                         {0, TResourceLanguage::sstr_english}}) {
    SCOPED_TRACE(c.id);
    LanguageScope scope(c.id);
    EXPECT_EQ(UserLanguage(), c.lang);
  }
  struct LocaleCase {
    const char* locale;
    int id;
  };
  // The language is taken from the start of the name, up to the country, encoding or modifier:
  // "nl_NL@euro" gives 19 and "pt_BR.UTF-8" gives 22. The two neutral locales and an empty name
  // give 9, English. Mapping 19 to English is left to the later step tested above.
  for (const auto& c : std::vector<LocaleCase>{{"de_DE.UTF-8", 7},
                                               {"fr_FR", 12},
                                               {"nl_NL@euro", 19},
                                               {"pt_BR.UTF-8", 22},
                                               {"ru", 25},
                                               {"C", 9},
                                               {"POSIX", 9},
                                               {"", 9}}) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(PrimaryLanguageFromLocaleName(c.locale), c.id);
  }
  EnsureTestClasses();
  // The language's name comes back in that language itself, so a German user sees "Deutsch".
  EXPECT_EQ(CurrentLanguage(), u"English");
  {
    // The braces around this scope end the German setting before the checks below.
    LanguageScope german(7);
    EXPECT_EQ(CurrentLanguage(), u"Deutsch");
  }
  // The name of the automatic setting is an ordinary message, 1038, the same one that the lookup
  // tests read as "Automatic".
  EXPECT_EQ(GetLanguageNameResourceID(TResourceLanguage::sstr_automatic), 1038);
  EXPECT_EQ(GetLanguageNameResourceID(TResourceLanguage::sstr_swedish), 2497);
  EXPECT_EQ(GetLanguageImageIndex(TResourceLanguage::sstr_automatic), 369);
  EXPECT_EQ(GetLanguageImageIndex(TResourceLanguage::sstr_dutch), 473);
}

TEST(ObjectModelMessages, LookupForms) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    String got, expected;
  };
  // The lookups run while this table is being built, in English, before the loop starts. An error
  // raised by one of them would end the test without the name of its row.
  const std::vector<Case> cases = {
      {"id 0", GetMessage(0), u""},
      {"missing id", GetMessage(65000), u""},
      {"missing id with arguments", GetMessageFmt(65000, {String(u"x"), 3}), u""},
      {"formatted", GetMessageFmt(3692, {String(u"a.txt")}), u"The file a.txt does not exist."},
      {"colon added", GetMessageColon(1038), u"Automatic:"},
      {"colon not doubled", GetMessageColon(1963), u"Query for table:"},
      {"colon blank", GetMessageColonBlank(1963), u"Query for table: "},
      {"formatted colon", GetMessageFmtColon(3692, {String(u"f")}), u"The file f does not exist.:"},
      {"ellipsis", GetMessageEllipsis(1038), u"Automatic..."},
      {"equals", GetMessageEquals(1038), u"Automatic="},
      {"parentheses", GetMessageInParentheses(1038), u"(Automatic)"},
      {"angles", GetMessageInAngles(1038), u"<Automatic>"},
      {"automatic text", GetAutomaticText(), u"(Automatic)"},
      {"in language without fallback", GetMessageInLanguage(1038, TResourceLanguage::sstr_dutch), u""},
      {"in German", GetMessageInLanguage(1038, TResourceLanguage::sstr_german), u"Automatisch"},
      {"in French, missing", GetMessageInLanguage(1963, TResourceLanguage::sstr_france), u""},
      {"in language, id 0", GetMessageInLanguage(0, TResourceLanguage::sstr_english), u""},
      {"in language, missing id", GetMessageInLanguage(65000, TResourceLanguage::sstr_english), u""},
  };
  // An identifier without a text gives an empty string even when arguments are passed, so no
  // format error arises there. A colon is added unless the text already ends in one: "Query for
  // table:" stays as it is, while a text ending in a full stop becomes "exist.:". Asking for a
  // given language has no fallback, so 1038 in Dutch is empty although English has a text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
  // Arguments that do not fit the directives raise the format error.
  EXPECT_THROW(GetMessageFmt(3692, {1}), EFormatError);
}

TEST(ObjectModelMessages, CollectionIsSortedByIdentifier) {
  EnsureTestClasses();
  TSClass_StringResources* all = MessageCollection();
  ASSERT_NE(all, nullptr);
  // A lower bound and not an exact count, so messages can be added freely. It also keeps the loop
  // below from passing on an empty or barely filled collection.
  ASSERT_GT(all->Count(), 2000);
  uint32_t last = 0;
  for (TS_Object* o : *all) {
    uint32_t id = static_cast<TSClass_StringResourceEntry*>(o)->ResourceID();
    // Strictly ascending, so the same comparison finds a wrong order, a repeated identifier and
    // the identifier 0.
    EXPECT_LT(last, id);
    last = id;
  }
  // Identifier 1000 has no entry. At this level that is a null pointer, where GetMessage would
  // give an empty text.
  EXPECT_EQ(all->FindResourceEntry(1001 - 1), nullptr);
  ASSERT_NE(all->FindResourceEntry(3692), nullptr);
  EXPECT_EQ(all->FindResourceEntry(3692)->ResourceID(), 3692u);
}

// The English texts keep their blanks: none doubled between words or beside
// a line break, none before the full stop, exclamation mark or colon that
// ends a sentence, one after a sentence's full stop before the next, and a
// directive is never glued to the word before it ("site%s"). The texts that
// align their examples or indent a line keep their blanks, and "Sheet%d" is
// the name of a sheet.
TEST(ObjectModelMessages, EnglishTextsKeepTheirBlanks) {
  EnsureTestClasses();
  // These texts are excused from the two checks on blanks inside and beside lines, and still have
  // to pass the others. The set below excuses its text from the check on glued directives alone.
  const std::set<uint32_t> aligned{4027, 4453, 7019, 8291};
  const std::set<uint32_t> glued{8368};
  // A doubled blank needs a visible character on both sides, so leading and trailing blanks are
  // not reported by that pattern. A blank before a mark counts when white space or the end
  // follows: "file ." is found, "a .txt" is not. A missing blank needs a small letter before the
  // stop and a capital plus a small letter after it: "done.Next" is found, "a.txt" is not.
  const std::regex doubled("\\S  +\\S"), besideBreak(" \r| \n|\n "), beforeMark("[A-Za-z0-9'\")\\]] [.!:](\\s|$)"),
      missingAfterStop("[a-z][.!?][A-Z][a-z]"), gluedDirective("[A-Za-z]%[sdu]");
  int checked = 0;
  for (TS_Object* o : *MessageCollection()) {
    const auto* entry = static_cast<TSClass_StringResourceEntry*>(o);
    // The entry is asked directly, without the fallback to German, so an entry lacking English
    // comes back empty and is skipped. Through GetMessage its German text would be tested against
    // English rules.
    const std::string text = ToUtf8(entry->GetResourceString(TResourceLanguage::sstr_english));
    if (text.empty()) continue;
    const uint32_t id = entry->ResourceID();
    SCOPED_TRACE(std::to_string(id) + ": " + text);
    // Counted after the skip, so the bound at the end speaks of English texts and not of entries.
    ++checked;
    if (!aligned.count(id)) {
      EXPECT_FALSE(std::regex_search(text, doubled));
      EXPECT_FALSE(std::regex_search(text, besideBreak));
    }
    EXPECT_FALSE(std::regex_search(text, beforeMark));
    EXPECT_FALSE(std::regex_search(text, missingAfterStop));
    if (!glued.count(id)) EXPECT_FALSE(std::regex_search(text, gluedDirective));
  }
  EXPECT_GT(checked, 2000);
}

TEST(ObjectModelMessages, StringResourcesReadSortedAndEntriesMissingLanguages) {
  EnsureTestClasses();
  // Two entries stored out of order, the second without English.
  Bytes rec = ObjRec(0, 441, {ObjRec(0, 440, {PWord32(1, 20), PStr(3, u"twenty")}),
                              ObjRec(0, 440, {PWord32(1, 10), PStr(2, u"zehn")})});
  auto res = LoadAs<TSClass_StringResources>(rec);
  ASSERT_EQ(res->Count(), 2);
  // The user language is English and entry 10 has no English text, so the collection falls back to
  // German.
  EXPECT_EQ(res->GetResource(10), u"zehn");
  EXPECT_EQ(res->GetResource(20), u"twenty");
  EXPECT_EQ(res->GetResource(15), u"");
  auto* e = res->FindResourceEntry(10);
  ASSERT_NE(e, nullptr);
  // The same entry asked directly gives an empty text: the fallback belongs to the collection's
  // lookup and not to the entry.
  EXPECT_EQ(e->GetResourceString(TResourceLanguage::sstr_english), u"");
  // Entry 10 was stored second and is now at index 0.
  EXPECT_EQ(static_cast<TSClass_StringResourceEntry*>(res->At(0))->ResourceID(), 10u);
}

TEST(ObjectModelMessages, SolutionPackageReadsOldVersionsAsEightBitTexts) {
  EnsureTestClasses();
  // A string record of the 8-bit form: unsigned 16-bit length, then the bytes.
  auto ansi = [](uint8_t ident, const std::string& bytes) {
    // For ident 3 and "File" this gives the bytes 2 and 3, the length 4 in two bytes, then the
    // four characters.
    return Cat({Bytes{2, ident}, U16(uint16_t(bytes.size())), Bytes(bytes.begin(), bytes.end())});
  };
  // One text sits in the child with ident 3 and another inside the string collection with ident 4.
  // Both have to follow the version in the header, so the text form must reach nested objects too.
  auto package = [](uint8_t hi, uint8_t lo, Bytes resourceText, Bytes entryText) {
    return Cat({Header(0, "Stavix-SolutionDesign", hi, lo),
                ObjRec(0, 377, {ObjRec(3, 378, {resourceText}),
                                ObjRec(4, 441, {ObjRec(0, 440, {PWord32(1, 3692), entryText})})})});
  };
  struct Case {
    const char* name;
    Bytes stream;
    int error;  // 0: reads
  };
  // Major version 1 selects 8-bit texts whatever the minor version is, and 2.0 selects UTF-16. The
  // literal is split before the "e" because a hexadecimal escape would otherwise take that letter
  // as one more digit.
  const std::vector<Case> cases = {
      {"version 1.0 in 8-bit texts", package(1, 0, ansi(1, "Gr\xFC\xDF" "e"), ansi(3, "File")), 0},
      {"version 1.9 in 8-bit texts", package(1, 9, ansi(1, "Gr\xFC\xDF" "e"), ansi(3, "File")), 0},
      {"version 2.0 in UTF-16", package(2, 0, PStr(1, u"Gr\u00FC\u00DFe"), PStr(3, u"File")), 0},
      {"version 2.1 is newer", package(2, 1, PStr(1, u"x"), PStr(3, u"x")), 1627},
      {"version 1.0 cut short", Cat({Header(0, "Stavix-SolutionDesign", 1, 0), Bytes{1, 0, 0x79, 1, 1, 0, 0, 0, 1}}),
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new object, so nothing that an earlier stream left behind can satisfy the
    // checks.
    auto o = TS_Stavix::CreateRoot<TSClass_SolutionDesign>();
    TStavixStream s(c.stream);
    if (c.error == 0) {
      o->LoadStavixClassFromStream(s);
      // The bytes FC and DF must arrive as the two letters U+00FC and U+00DF, the same result as
      // from the UTF-16 stream.
      EXPECT_EQ(o->GetChild(3)->GetPVString(1), u"Gr\u00FC\u00DFe");
      ASSERT_NE(o->StringResources(), nullptr);
      EXPECT_EQ(o->StringResources()->GetResource(3692), u"File");
    } else {
      EXPECT_ANY_THROW(o->LoadStavixClassFromStream(s));
    }
    // The next reading is in the current text form again.
    EXPECT_EQ(PendingTextMode(), 3);
    auto next = LoadAs<TSClass_StringResources>(
        ObjRec(0, 441, {ObjRec(0, 440, {PWord32(1, 5), PStr(3, u"\u00E4")})}));
    // A letter outside ASCII is used because its stored bytes differ between the two forms.
    EXPECT_EQ(next->GetResource(5), u"\u00E4");
  }
}

// ---------------------------------------------------------------- errors

TEST(ObjectModelErrors, Constructors) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    EStavixError e;
    uint16_t number;
    String message;
    TStavixErrorCategorie cat;
    int32_t help;
  };
  const auto unknown = TStavixErrorCategorie::EC_Unknown;
  const auto url = TStavixErrorCategorie::EC_WebService_URL_Error;
  const String k3692 = u"The file %s does not exist.";
  // The second argument decides the overload: a number is the help identifier, a category is the
  // category. What is not given becomes -1 or EC_Unknown. CreateRes leaves the %s of the message
  // in place, since formatting is done by the Fmt forms, and CreateStr has no number, which reads
  // as 0.
  const std::vector<Case> cases = {
      {"CreateRes", EStavixError::CreateRes(3692), 3692, k3692, unknown, -1},
      {"CreateRes help", EStavixError::CreateRes(3692, 55), 3692, k3692, unknown, 55},
      {"CreateRes category", EStavixError::CreateRes(3692, url), 3692, k3692, url, -1},
      {"CreateResFmt", EStavixError::CreateResFmt(3692, {String(u"x")}), 3692, u"The file x does not exist.", unknown, -1},
      {"CreateResFmt help", EStavixError::CreateResFmt(3692, 8, {String(u"x")}), 3692, u"The file x does not exist.",
       unknown, 8},
      {"CreateResFmt category", EStavixError::CreateResFmt(3692, url, {String(u"x")}), 3692,
       u"The file x does not exist.", url, -1},
      {"CreateStr", EStavixError::CreateStr(u"plain"), 0, u"plain", unknown, -1},
      {"CreateStrFmt", EStavixError::CreateStrFmt(12, u"n=%d", {4}), 12, u"n=4", unknown, -1},
      {"Create", EStavixError(17, u"m", url, 3), 17, u"m", url, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.e.SDError(), c.number);
    EXPECT_EQ(c.e.Message(), c.message);
    // A newly made error has its message as its one line, so code that walks the lines needs no
    // special case for it.
    EXPECT_EQ(c.e.Errors(), std::vector<String>{c.message});
    EXPECT_EQ(c.e.ErrorCategorie(), c.cat);
    EXPECT_EQ(c.e.ErrorHelpClassID(), c.help);
    // Handlers that know just std::exception get the message as UTF-8.
    EXPECT_EQ(std::string(c.e.what()), ToUtf8(c.message));
  }
}

TEST(ObjectModelErrors, ListsAndTexts) {
  EnsureTestClasses();
  // An error made from a list has lines but no message and no number. A handler that shows
  // Message() alone would show nothing, and has to use the text helpers.
  auto e = EStavixError::CreateList({u"a", u"b", u"c"});
  EXPECT_EQ(e.Message(), u"");
  EXPECT_EQ(e.SDError(), 0);
  EXPECT_EQ(e.Errors(), (std::vector<String>{u"a", u"b", u"c"}));
  // The flag asks for the newest line first. Every line is followed by a line break, the last one
  // included.
  EXPECT_EQ(GetErrorText(e, true), u"c\r\nb\r\na\r\n");
  EXPECT_EQ(GetErrorText(e, false), u"a\r\nb\r\nc\r\n");
  // Also newest first, with a blank after each line, so the result ends in a blank even for a
  // single line, as the check on "only " shows.
  EXPECT_EQ(GetErrorTextOneLine(e), u"c b a ");
  std::vector<String> list = {u"kept"};
  // The lines are appended, so what the caller's list already held stays in front.
  GetErrorsReversed(e, list);
  EXPECT_EQ(list, (std::vector<String>{u"kept", u"c", u"b", u"a"}));

  EXPECT_EQ(GetErrorTextOneLine(EStavixError::CreateStr(u"only")), u"only ");
  std::runtime_error foreign("foreign");
  list.clear();
  // An exception of another type is treated as an error with one line, its what() text, so
  // handlers can use the same helpers for both.
  GetErrorList(foreign, list);
  EXPECT_EQ(list, std::vector<String>{u"foreign"});
  EXPECT_EQ(GetErrorText(foreign, true), u"foreign\r\n");

  auto prev = EStavixError::CreateRes(1631, 9);
  // Each step copies the lines so far and adds one at the end: first the text of 1631 again, then
  // 1686 with "f" filled in. Number and message stay those of the first error, but its help
  // identifier 9 is not carried over and becomes -1.
  auto added = EStavixError::CreateEResFmt(EStavixError::CreateERes(prev, 1631), 1686, {String(u"f")});
  EXPECT_EQ(added.SDError(), 1631);
  EXPECT_EQ(added.Message(), prev.Message());
  EXPECT_EQ(added.ErrorHelpClassID(), -1);
  EXPECT_EQ(added.Errors(), (std::vector<String>{prev.Message(), prev.Message(), u"Unable to open file f."}));
}

TEST(ObjectModelErrors, ReRaise) {
  EnsureTestClasses();
  try {
    try {
      throw std::runtime_error("M");
    } catch (const std::exception& x) {
      // The helper throws from inside the handler, which is why a second try surrounds it.
      ReRaiseAddText(x, u"T");
    }
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2000);
    // The foreign text gets a full stop, "M" becoming "M.", and the new text follows. The message
    // is built from the same lines in reverse, so the latest text comes first. Number 2000 stands
    // in because a foreign exception has none.
    EXPECT_EQ(e.Errors(), (std::vector<String>{u"M.", u"T"}));
    EXPECT_EQ(e.Message(), u"T\r\nM.\r\n");
    EXPECT_EQ(e.ErrorHelpClassID(), -1);
  }

  struct Case {
    const char* name;
    int mode;
    String text;
    int32_t help;
    FormatArgs args;
    std::vector<String> lines;
    int32_t helpAfter;
  };
  // Mode 1 adds the text as it is, so "%s" stays in it even though it looks like a directive. Mode
  // 2 fills in the arguments, and "T %s" with "x" becomes "T x". Any other mode raises again with
  // the old lines alone.
  const std::vector<Case> cases = {
      {"mode 1 adds the text", 1, u"T %s", -1, {}, {u"first", u"T %s"}, -1},
      {"mode 2 formats it", 2, u"T %s", 4, {String(u"x")}, {u"first", u"T x"}, 4},
      {"other modes add nothing", 0, u"T", -1, {}, {u"first"}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      try {
        // Starts with a category and help identifier 12, so the checks below can show that neither
        // survives. The number 42 does.
        throw EStavixError(42, u"first", TStavixErrorCategorie::EC_LayoutEngine_Error, 12);
      } catch (const std::exception& x) {
        ReRaiseWithText(x, c.mode, c.text, c.help, c.args);
      }
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 42);
      EXPECT_EQ(e.Errors(), c.lines);
      EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_Unknown);
      EXPECT_EQ(e.ErrorHelpClassID(), c.helpAfter);
      // The message is rebuilt from the lines in every mode. With the single line "first" it
      // becomes "first" plus a line break, so it is no longer equal to the original message.
      EXPECT_EQ(e.Message(), GetErrorText(e, true));
    }
  }
  try {
    try {
      throw EStavixError::CreateRes(1631);
    } catch (const std::exception& x) {
      // Adds the text of a message by its identifier, at the end of the lines, where back() finds
      // it.
      ReRaiseAddMessage(x, 1038);
    }
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Errors().back(), u"Automatic");
  }
}

TEST(ObjectModelErrors, HasADOError) {
  // The three lines are tested one by one: a line counts when it begins with the number, in the
  // same case, and holds a colon. The beginning is enough, so "ORA" matches the first line as well
  // as "ORA-01017" does.
  auto e = EStavixError::CreateList({u"ORA-01017: invalid username", u"Error 42S02: no table", u"08001 without colon"});
  struct Case {
    const char16_t* number;
    bool has;
  };
  for (const auto& c : std::vector<Case>{{u"ORA-01017", true},
                                         {u"ORA", true},
                                         {u"42S02", false},   // holds the number and ":" but begins otherwise
                                         {u"08001", false},   // no ":"
                                         {u"ora-01017", false}}) {
    SCOPED_TRACE(ToUtf8(c.number));
    EXPECT_EQ(e.HasADOError(c.number), c.has);
  }
}

}  // namespace
}  // namespace stavix::testing

namespace {

// An area that adds its class after the registration tables ran still gets
// its implementation used for the class's identifier.
class TSClass_UserPalette : public stavix::TS_Stavix {
  STAVIX_CLASS(TSClass_UserPalette, stavix::TS_Stavix)
 public:
  // Declares a single string under ident 1, which the test writes to. The write goes through an
  // object made by identifier, so it also exercises the declaration of the implemented class.
  void InitProperties() override { InitProperty<stavix::TS_PropertyString>(1); }
};
STAVIX_IMPLEMENT_CLASS(TSClass_UserPalette, stavix::TS_Stavix)

TEST(ClassRegistryLate, ImplementationAddedAfterTheTablesReplacesTheGenericClass) {
  using namespace stavix;
  // The tables have to be in place first. The class must already be registered in its generic
  // form, or the call below would not be the late addition that this test is about.
  EnsureMessageTablesLoaded();
  const TS_ClassInfo* before = GetStavixClass(GetStavixClassGUID(u"TSClass_UserPalette"));
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->InheritsFrom(TS_StavixGeneric::StaticClassInfo()));
  AddImplementedClass(TSClass_UserPalette::StaticClassInfo());
  uint16_t id = GetStavixClassGUID(u"TSClass_UserPalette");
  // The name keeps an identifier, and that identifier now leads to the implementation, compared by
  // address.
  EXPECT_EQ(GetStavixClass(id), &TSClass_UserPalette::StaticClassInfo());
  auto o = TS_Stavix::CreateStavixClassByID(id);
  o->SetPVString(1, u"x");
  TStavixStream s;
  o->SaveStavixClassToStream(s);  // written with the class's identifier
  EXPECT_GT(s.Size(), 0u);
}

}  // namespace
