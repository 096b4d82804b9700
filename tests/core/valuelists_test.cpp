// Identifier lists, string lists, localised strings and the collection of any class.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/EXT_REG.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_String.h"
#include "core/TS_StringList.h"

namespace stavix {
namespace {

// An owner holding one of each value class: ids (1), lines (2), names (3), collection (4).
class TValueOwner : public TS_Stavix {
  STAVIX_CLASS(TValueOwner, TS_Stavix)
 public:
  // Each child is created under a fixed ident, and GetChild finds it again by that number. The
  // stream test depends on the writing and the reading owner having the same layout.
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_IDList>(1);
    InitStavixClass<TSClass_StringList>(2);
    InitStavixClass<TSClass_LocalizeStrings>(3);
    InitStavixClass<TSClass_StavixCollection>(4);
  }
};
STAVIX_IMPLEMENT_CLASS(TValueOwner, TS_Stavix)

void PrepareValueLists() {
  // The initialiser of a static local runs once per process, so the class is registered under
  // 62010 a single time, however many tests call this.
  static bool done = [] {
    EnsureMessageTablesLoaded();
    RegisterStavixClass(TValueOwner::StaticClassInfo(), 62010);
    return true;
  }();
  (void)done;
}

// Keeps the process-wide languages as they were.
struct LanguageScope {
  // The members read the current languages when the scope is built, so it has to be declared
  // before a test changes them.
  TResourceLanguage user = UserLanguage();
  TResourceLanguage input = DataInputLanguage();
  ~LanguageScope() {
    SetUserLanguageValue(user);
    SetDataInputLanguage(input);
    // The hook is cleared, not put back to an earlier value, so a hook that a test installs cannot
    // reach the tests after it.
    LocalizeLanguageHooks().ActiveLanguage = nullptr;
  }
};

// Keeps the list order, so comparing the result with a vector checks the positions as well as the
// values.
std::vector<uint32_t> IdsOf(const TSClass_IDList& l) {
  std::vector<uint32_t> v;
  for (int i = 0; i < l.Count(); ++i) v.push_back(l.GetID(i));
  return v;
}

std::vector<String> Lines(std::initializer_list<const char*> l) {
  std::vector<String> v;
  for (const char* s : l) v.push_back(S(s));
  return v;
}

TEST(ValueLists, ClassesAreRegisteredUnderTheirIds) {
  // The lookups below compare addresses: each id has to give the class info object of the class
  // itself, not merely one with the same content.
  PrepareValueLists();
  EXPECT_EQ(GetStavixClass(207), &TSClass_IDList::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(236), &TSClass_StringList::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(883), &TSClass_StavixCollection::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(927), &TSClass_String::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(1171), &TSClass_LocalizeString::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(1172), &TSClass_LocalizeStrings::StaticClassInfo());
}

// ---------------------------------------------------------------- id lists

TEST(IDList, SetSeparatedIDs) {
  PrepareValueLists();
  // Pieces that are no integers are skipped here, such as x, 1.5, 2e3 and blanks between
  // separators. Ids are unsigned but sort as signed: 4294967294 counts as -2 and 4294967295 as -1,
  // so both come before 5.
  struct Case {
    const char16_t* text;
    char16_t sep;
    bool sorted;
    std::vector<uint32_t> ids;
  } const cases[] = {
      {u"3;1;x;2", u';', true, {1, 2, 3}},
      {u"3;1;x;2", u';', false, {3, 1, 2}},
      {u" 7 ,, 8 ,", u',', false, {7, 8}},
      {u"", u',', true, {}},
      {u"5;-1;4294967294", u';', true, {4294967294u, 4294967295u, 5}},  // sorted as signed integers
      {u"1.5;2e3;4", u';', false, {4}},
  };
  for (const auto& c : cases) {
    auto l = TS_Stavix::CreateRoot<TSClass_IDList>();
    // The 99 is there to be replaced. It must be gone in each case, also for the empty text, which
    // leaves an empty list.
    l->AddID(99);
    l->SetSeparatedIDs(c.text, c.sep, c.sorted, true);
    EXPECT_EQ(IdsOf(*l), c.ids) << ToUtf8(c.text);
  }
}

TEST(IDList, SetSeparatedIDsNotTolerantRaisesAndKeepsTheList) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_IDList>();
  l->AddID(5);
  try {
    // The last argument switches off tolerance, so x raises an error although 3 and 1 before it
    // are valid. The list must still hold its 5 afterwards, so no id may reach it before the whole
    // text has been accepted.
    l->SetSeparatedIDs(u"3;1;x;2", u';', true, false);
    FAIL() << "no error";
  } catch (const EVariantError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
  EXPECT_EQ(IdsOf(*l), std::vector<uint32_t>{5});
  // 4294967296 is one above the largest 32-bit unsigned value and has to be refused; wrapped
  // around it would become id 0.
  EXPECT_THROW(l->SetSeparatedIDs(u"4294967296", u';', false, false), EVariantError);
}

TEST(IDList, SeparatedIDsRoundTripUnsigned) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_IDList>();
  l->AddID(1);
  // The largest id has all 32 bits set. Written through a signed type it would come out as -1, so
  // the text must show the unsigned value.
  l->AddID(4294967295u);
  EXPECT_EQ(l->GetSeparatedIDs(u','), u"1,4294967295");
  auto back = TS_Stavix::CreateRoot<TSClass_IDList>();
  back->SetSeparatedIDs(l->GetSeparatedIDs(u','), u',', false, false);
  EXPECT_EQ(IdsOf(*back), IdsOf(*l));
  // The old line shows that GetIDsToList replaces the content of the target and does not append to
  // it.
  std::vector<String> lines{u"old"};
  l->GetIDsToList(lines);
  EXPECT_EQ(lines, Lines({"1", "4294967295"}));
}

TEST(IDList, EditingOperations) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_IDList>();
  l->AddID(10);
  l->AddID(20);
  // Index 0 puts the id in front and -1 appends it: 10, 20 becomes 5, 10, 20 and then 5, 10, 20,
  // 30.
  l->AtInsertID(0, 5);
  l->AtInsertID(-1, 30);
  EXPECT_EQ(IdsOf(*l), (std::vector<uint32_t>{5, 10, 20, 30}));
  // An id that is present already is reported with false and not added again; 40 is new and goes
  // to the end.
  EXPECT_FALSE(l->AddNotExistingID(10));
  EXPECT_TRUE(l->AddNotExistingID(40));
  EXPECT_EQ(l->IndexOfID(20), 2);
  EXPECT_EQ(l->IndexOfID(21), -1);
  EXPECT_TRUE(l->DeleteID(20));
  EXPECT_FALSE(l->DeleteID(20));
  EXPECT_FALSE(l->HasID(20));
  EXPECT_TRUE(l->SetIDValueAt(0, 6));
  // Count() is one past the last index. SetIDValueAt answers an index outside the list with false,
  // whereas AtInsertID below raises out_of_range for position 9 and leaves the four ids alone.
  EXPECT_FALSE(l->SetIDValueAt(l->Count(), 7));
  EXPECT_FALSE(l->SetIDValueAt(-1, 7));
  EXPECT_EQ(IdsOf(*l), (std::vector<uint32_t>{6, 10, 30, 40}));
  EXPECT_THROW(l->AtInsertID(9, 1), std::out_of_range);
  EXPECT_EQ(l->Count(), 4);
  // Lines that are no integers, the empty one included, are dropped, and blanks around a number
  // are ignored. The -2 is kept as its unsigned 32-bit value, 4294967296 - 2 = 4294967294.
  l->SetIDsFromList(Lines({"3", "abc", " 4 ", "", "-2"}));
  EXPECT_EQ(IdsOf(*l), (std::vector<uint32_t>{3, 4, 4294967294u}));
  // The ids are found by position; the ident of the items stays 0, unlike that of the children of
  // an owner.
  for (int i = 0; i < l->Count(); ++i) EXPECT_EQ(l->At(i)->FIdent, 0);
}

// ---------------------------------------------------------------- persistence

TEST(ValueLists, StoredAndReadWithTheirOwner) {
  PrepareValueLists();
  auto owner = TS_Stavix::CreateRoot<TValueOwner>();
  owner->GetChild<TSClass_IDList>(1)->SetSeparatedIDs(u"4,2,4294967295", u',', false, false);
  owner->GetChild<TSClass_StringList>(2)->SetText(u"a=1\r\nb=2\r\n");
  owner->GetChild<TSClass_LocalizeStrings>(3)->SetString(TResourceLanguage::sstr_german, u"Tiefe");
  owner->GetChild<TSClass_LocalizeStrings>(3)->SetString(TResourceLanguage::sstr_english, u"Depth");
  auto* coll = owner->GetChild<TSClass_StavixCollection>(4);
  // Makes one item for each line, so with the id list added next the collection holds three items
  // of mixed classes. Reading has to restore the class of each.
  coll->BuildStringCollection(Lines({"one", "two"}));
  coll->AddClassToCollection(TSClass_IDList::StaticClassInfo());
  TStavixStream s;
  owner->SaveStavixClassToStream(s);
  // Writing leaves the position behind the stored data, so it must go back to the start before the
  // same stream is read.
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TValueOwner>();
  back->LoadStavixClassFromStream(s);
  EXPECT_EQ(back->GetChild<TSClass_IDList>(1)->GetSeparatedIDs(u','), u"4,2,4294967295");
  EXPECT_EQ(back->GetChild<TSClass_StringList>(2)->GetText(), u"a=1\r\nb=2\r\n");
  auto* names = back->GetChild<TSClass_LocalizeStrings>(3);
  EXPECT_EQ(names->GetString(TResourceLanguage::sstr_german), u"Tiefe");
  EXPECT_EQ(names->GetString(TResourceLanguage::sstr_english), u"Depth");
  auto* c = back->GetChild<TSClass_StavixCollection>(4);
  ASSERT_EQ(c->Count(), 3);
  EXPECT_EQ(c->ObjectAt(1)->GetUserClassName(), u"two");
  // Index 1 goes with SortID 2: indexes count from 0, sort numbers from 1.
  EXPECT_EQ(c->ObjectAt(1)->SortID, 2);
  EXPECT_TRUE(c->ObjectAt(2)->Is<TSClass_IDList>());
  // Compares the two owners as wholes, beyond the single values checked above.
  EXPECT_TRUE(back->Compare_ClassIdenticalWith(owner.get()));
}

TEST(ValueLists, CollectionOptions) {
  PrepareValueLists();
  auto c = TS_Stavix::CreateRoot<TSClass_StavixCollection>();
  TCollectionOptions o;
  c->GetCollectionClassInfo(o);
  // The item class is the common base of the classes here, which is what lets one collection hold
  // strings and an id list side by side.
  EXPECT_EQ(o.CollectionClass, &TS_Stavix::StaticClassInfo());
  EXPECT_EQ(o.HintRes, 3256);
  EXPECT_EQ(o.CollectionFrameOption.size(), 2u);
  EXPECT_EQ(c->GetClassImageIndex(), 58);
  auto names = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  EXPECT_FALSE(names->CollectionOrderImportant());
  EXPECT_EQ(names->CollectionClassType(), &TSClass_LocalizeString::StaticClassInfo());
  // The two plain lists describe their items by the tag of a simple value, a 32-bit word or a
  // string, where the translations name an item class.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_IDList>()->CollectionPropertyClass(), kTagWord32);
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_StringList>()->CollectionPropertyClass(), kTagString);
}

// ---------------------------------------------------------------- string lists

// A string list shows its lines as list items; translations show as tree
// nodes only while they carry comparison information.
TEST(ValueLists, ListAndTreePresentation) {
  PrepareValueLists();
  auto lines = TS_Stavix::CreateRoot<TSClass_StringList>();
  lines->AddString(u"first");
  lines->AddString(u"second");
  TSE_MemoryListViewHandler list;
  // This item must not survive: the build has to empty the view before it adds the lines, or the
  // captions would start with the left-over one.
  list.AddDescItem(u"left over", u"OLD", nullptr);
  lines->ListViewUI_Build(&list);
  std::vector<String> captions;
  for (int i = 0; i < list.Count(); ++i) captions.push_back(list.Item(i)->Caption);
  EXPECT_EQ(captions, (std::vector<String>{u"first", u"second"}));

  auto texts = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  texts->SetString(TResourceLanguage::sstr_english, u"Sand");
  texts->SetString(TResourceLanguage::sstr_german, u"Sand (de)");
  TSE_MemoryTreeViewHandler tree;
  texts->TreeViewUI_AddRootClassTree(&tree);
  // The list itself has its node at once, but its two translations get none as long as no
  // comparison was asked for.
  ASSERT_EQ(tree.Root.Children.size(), 1u);
  EXPECT_EQ(tree.Root.Children[0]->Children.size(), 0u);
  texts->Compare_StavixCompareNeeded();
  // The tree was built before the comparison was requested, so the child nodes appear only with
  // this refresh, one for each language.
  texts->TreeViewUI_RefreshChildNodes(false);
  EXPECT_EQ(tree.Root.Children[0]->Children.size(), 2u);
}

TEST(StringList, SetTextSplitsAtEveryLineBreak) {
  PrepareValueLists();
  // CR LF, a lone CR and a lone LF each end one line, and CR LF counts once. A break at the end of
  // the text adds no further line, so a single break gives one empty line while empty text gives
  // none.
  struct Case {
    const char16_t* text;
    std::vector<String> lines;
  } const cases[] = {
      {u"a\r\nb\r\n", Lines({"a", "b"})},
      {u"a\rb\nc", Lines({"a", "b", "c"})},
      {u"a\n\nb", Lines({"a", "", "b"})},
      {u"\r\n", Lines({""})},
      {u"", {}},
  };
  for (const auto& c : cases) {
    auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
    l->AddString(u"old");
    l->SetText(c.text);
    EXPECT_EQ(l->GetItems(), c.lines) << ToUtf8(c.text);
  }
  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  l->SetItems(Lines({"x", "y"}));
  // Each line, the last one too, is written with CR LF. SetText reads this back to the same lines
  // because a final break starts no new one.
  EXPECT_EQ(l->GetText(), u"x\r\ny\r\n");
}

TEST(StringList, LinesByText) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  l->SetItems(Lines({"Alpha", "beta", "alpha"}));
  // With true the case is ignored and the first match wins, index 0, though index 2 matches as
  // well. With false just the exact spelling at index 2 counts.
  EXPECT_EQ(l->IndexOfString(u"ALPHA", true), 0);
  EXPECT_EQ(l->IndexOfString(u"alpha", false), 2);
  EXPECT_FALSE(l->HasString(u"BETA", false));
  // Step by step: beta becomes gamma, the exact alpha at index 2 goes while Alpha stays, mid moves
  // in at index 1, and -1 appends end.
  l->ReplaceString(u"BETA", u"gamma", true);
  l->DeleteString(u"alpha", false);
  l->AtInsertString(1, u"mid");
  l->AtInsertString(-1, u"end");
  EXPECT_EQ(l->GetItems(), Lines({"Alpha", "mid", "gamma", "end"}));
  l->SetString(3, u"last");
  EXPECT_EQ(l->GetString(3), u"last");
  EXPECT_THROW(l->GetString(4), std::out_of_range);
  std::vector<String> got = Lines({"ALPHA"});
  // This form adds to the lines already in the target. With true it skips a line that is there in
  // another case, so Alpha is left out because of ALPHA.
  l->GetItems(got, true);
  EXPECT_EQ(got, Lines({"ALPHA", "mid", "gamma", "last"}));
  l->AddItems(Lines({"z"}));
  EXPECT_EQ(l->Count(), 5);
}

TEST(StringList, NamedValues) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  // The name ends at the first equals sign, so Top has the value 1=2. The line plain has no name,
  // and =orphan has an empty one.
  l->SetItems(Lines({"Depth=5", "plain", "Top=1=2", "=orphan"}));
  EXPECT_EQ(l->IndexOfName(u"DEPTH"), 0);
  EXPECT_EQ(l->IndexOfName(u"plain"), -1);  // no "="
  EXPECT_EQ(l->GetValue(u"top"), u"1=2");
  EXPECT_EQ(l->GetValue(u"Missing"), u"");
  l->SetValue(u"Top", u"3");
  EXPECT_EQ(l->GetString(2), u"Top=3");
  l->SetValue(u"New", u"x");
  EXPECT_EQ(l->GetString(4), u"New=x");
  // An empty value removes the line instead of storing an empty one, and for an unknown name it
  // adds nothing. The count goes from 4 to 5 with New and back to 4 without Depth.
  l->SetValue(u"Depth", u"");
  EXPECT_EQ(l->IndexOfName(u"Depth"), -1);
  l->SetValue(u"Nothing", u"");
  EXPECT_EQ(l->Count(), 4);
  std::vector<String> names;
  // Lists names, not lines: plain and =orphan are still in the list but have no name to give.
  l->GetParamList(names);
  EXPECT_EQ(names, Lines({"Top", "New"}));
}

TEST(StringList, Conditions) {
  PrepareValueLists();
  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  // A list without lines sets no condition, so both tests are met by whatever value is given.
  EXPECT_TRUE(l->ConditionOR(u"A", u"zz"));
  EXPECT_TRUE(l->ConditionContains(u"A", u"zz"));
  l->SetItems(Lines({"A=ab", "B=q", "a=cd", "AX=ef"}));
  std::vector<String> values = Lines({"pre"});
  // The result is the size of the target list after the call, with the earlier pre counted in, and
  // not the number of matches, which is 3.
  EXPECT_EQ(l->GetConditionList(u"a", values), 4);  // prefix test: AX counts too
  EXPECT_EQ(values, Lines({"pre", "ab", "cd", "ef"}));
  auto l2 = TS_Stavix::CreateRoot<TSClass_StringList>();
  l2->SetItems(Lines({"A=ab", "A=cd", "Username=Smith"}));
  l2->AddString(u"P=\u0142");  // a letter beyond Latin-1, upper-cased with the user locale
  // ConditionOR needs one line of the type whose value equals the given one. ConditionContains
  // needs the values of all lines of the type to occur in it: xxABxxCD holds both ab and cd, while
  // xxab lacks cd. Both ignore case.
  struct Case {
    const char16_t* type;
    const char16_t* value;
    bool orResult, containsResult;
  } const cases[] = {
      {u"A", u"xxABxxCD", false, true},
      {u"A", u"xxab", false, false},
      {u"A", u"AB", true, false},
      {u"a", u"cdab", false, true},
      {u"C", u"anything", true, true},  // no line of the type
      {u"USERNAME", u"smith", true, true},
      {u"P", u"xx\u0141xx", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(l2->ConditionOR(c.type, c.value), c.orResult) << ToUtf8(c.type) << " " << ToUtf8(c.value);
    EXPECT_EQ(l2->ConditionContains(c.type, c.value), c.containsResult) << ToUtf8(c.type) << " " << ToUtf8(c.value);
  }
}

TEST(StringList, KeptInTheSettingsStore) {
  PrepareValueLists();
  // mkdtemp overwrites the six X characters in place, which is why the path is kept in a string
  // that can be changed.
  std::string dir = (std::filesystem::temp_directory_path() / "stavix-valuelists-XXXXXX").string();
  ASSERT_NE(::mkdtemp(dir.data()), nullptr);
  ::setenv("STAVIX_SETTINGS_FILE", (dir + "/settings.ini").c_str(), 1);
  // The destructor runs however the test is left. It drops the variable too, so that later tests
  // do not look for their settings in the removed directory.
  struct Cleanup {
    std::string dir;
    ~Cleanup() {
      ::unsetenv("STAVIX_SETTINGS_FILE");
      std::filesystem::remove_all(dir);
    }
  } cleanup{dir};

  auto l = TS_Stavix::CreateRoot<TSClass_StringList>();
  l->SetItems(Lines({"one", "two", "three"}));
  l->REGWriteStrings(u"ChildWindows\\Test", u"Recent");
  // The value name is E followed by the index of the line counted from 0, so the third line is
  // found under E2.
  EXPECT_EQ(ReadRegString(u"ChildWindows\\Test", u"Recent", u"E2", u""), u"three");
  l->SetItems(Lines({"only"}));
  l->REGWriteStrings(u"ChildWindows\\Test", u"Recent");  // erases the older E1, E2
  EXPECT_EQ(ReadRegString(u"ChildWindows\\Test", u"Recent", u"E1", u"none"), u"none");
  auto back = TS_Stavix::CreateRoot<TSClass_StringList>();
  back->AddString(u"old");
  back->REGReadStrings(u"ChildWindows\\Test", u"Recent");
  EXPECT_EQ(back->GetItems(), Lines({"only"}));

  // Reading stops at the first empty value.
  l->SetItems(Lines({"a", "", "c"}));
  l->REGWriteStrings(u"P", u"S");
  back->REGReadStrings(u"P", u"S");
  EXPECT_EQ(back->GetItems(), Lines({"a"}));
  // A section that does not exist empties the list; the a from the read before must not stay.
  back->REGReadStrings(u"P", u"Missing");
  EXPECT_EQ(back->Count(), 0);
}

TEST(StringList, NameBelowAnObjectType) {
  PrepareValueLists();
  const TS_ClassInfo* objectType = GetStavixClass(818);
  ASSERT_NE(objectType, nullptr);
  auto ot = TS_Stavix::CreateRoot(*objectType);
  // Name and picture depend on the place of the list: as child 4 of class 818 it has both, while
  // the loose list below has an empty name and picture 0.
  ot->InitStavixClass<TSClass_StringList>(4);
  auto* tables = ot->GetChild<TSClass_StringList>(4);
  ASSERT_NE(tables, nullptr);
  EXPECT_EQ(tables->GetUserClassName(), GetMessage(1946));
  EXPECT_EQ(tables->GetClassImageIndex(), 476);
  auto loose = TS_Stavix::CreateRoot<TSClass_StringList>();
  EXPECT_EQ(loose->GetUserClassName(), u"");
  EXPECT_EQ(loose->GetClassImageIndex(), 0);
}

// ---------------------------------------------------------------- localised strings

TEST(LocalizeStrings, SetStringKeepsOneItemPerLanguage) {
  PrepareValueLists();
  auto s = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  s->SetString(TResourceLanguage::sstr_german, u"");  // nothing to free, nothing added
  EXPECT_EQ(s->Count(), 0);
  s->SetString(TResourceLanguage::sstr_german, u"Bohrung");
  // A second text for the same language replaces the first, so with English the list holds two
  // items and not three.
  s->SetString(TResourceLanguage::sstr_german, u"Brunnen");
  s->SetString(TResourceLanguage::sstr_english, u"Well");
  EXPECT_EQ(s->Count(), 2);
  EXPECT_EQ(s->GetString(TResourceLanguage::sstr_german), u"Brunnen");
  EXPECT_EQ(s->GetString(TResourceLanguage::sstr_france), u"");
  s->SetString(TResourceLanguage::sstr_german, u"");
  EXPECT_EQ(s->Count(), 1);
  // German came first, so English had been second. Removing an item renumbers the rest, and
  // English now has SortID 1.
  EXPECT_EQ(s->ObjectAt(0)->SortID, 1);
  s->AddString(TResourceLanguage::sstr_english, u"Second");  // AddString always appends
  EXPECT_EQ(s->Count(), 2);
}

TEST(LocalizeStrings, UIStringFallbacks) {
  PrepareValueLists();
  LanguageScope keep;
  auto s = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  EXPECT_EQ(s->GetUIString(TResourceLanguage::sstr_automatic), u"");
  s->SetString(TResourceLanguage::sstr_german, u"Tiefe");
  // German is the only text stored, so the automatic choice ends there whatever the user language
  // is.
  for (auto user : {TResourceLanguage::sstr_english, TResourceLanguage::sstr_russian, TResourceLanguage::sstr_german}) {
    SetUserLanguageValue(user);
    EXPECT_EQ(s->GetUIString(TResourceLanguage::sstr_automatic), u"Tiefe");
  }
  s->SetString(TResourceLanguage::sstr_english, u"Depth");
  // French is not stored yet. English is preferred as the substitute, although German was added
  // earlier.
  EXPECT_EQ(s->GetUIString(TResourceLanguage::sstr_france), u"Depth");
  s->SetString(TResourceLanguage::sstr_france, u"Profondeur");
  SetUserLanguageValue(TResourceLanguage::sstr_france);
  EXPECT_EQ(s->GetUIString(TResourceLanguage::sstr_automatic), u"Profondeur");
  auto only = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  only->SetString(TResourceLanguage::sstr_italian, u"Profondità");
  // Neither Russian nor English is stored, so the one text there is gets used rather than an empty
  // string.
  EXPECT_EQ(only->GetUIString(TResourceLanguage::sstr_russian), u"Profondità");

  // Built names: the user's text unless the user language is the default one.
  EXPECT_EQ(s->BuildUIString(TResourceLanguage::sstr_german, u"Default"), u"Profondeur");
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  // The user language now equals the default language, so the text passed in is returned and not
  // the stored Tiefe.
  EXPECT_EQ(s->BuildUIString(TResourceLanguage::sstr_german, u"Default"), u"Default");
  // With no translations at all the passed text is the last resort.
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_LocalizeStrings>()->BuildUIString(TResourceLanguage::sstr_english, u"D"),
            u"D");
}

TEST(LocalizeStrings, IPStringUsesTheDataInputLanguage) {
  PrepareValueLists();
  LanguageScope keep;
  auto s = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  s->SetString(TResourceLanguage::sstr_english, u"Depth");
  s->SetString(TResourceLanguage::sstr_france, u"Profondeur");
  SetUserLanguageValue(TResourceLanguage::sstr_german);
  // The automatic setting falls back to the user language. That is German, the default language of
  // the call, so the passed text comes back.
  SetDataInputLanguage(TResourceLanguage::sstr_automatic);
  EXPECT_EQ(s->BuildIPString(TResourceLanguage::sstr_german, u"Tiefe"), u"Tiefe");  // user language
  // A data input language that is set explicitly goes before the user language, which is still
  // German.
  SetDataInputLanguage(TResourceLanguage::sstr_france);
  EXPECT_EQ(s->BuildIPString(TResourceLanguage::sstr_german, u"Tiefe"), u"Profondeur");
  // The hook goes before the data input language, which is still French. The scope object clears
  // it when the test ends.
  LocalizeLanguageHooks().ActiveLanguage = [] { return TResourceLanguage::sstr_english; };
  EXPECT_EQ(s->BuildIPString(TResourceLanguage::sstr_german, u"Tiefe"), u"Depth");
}

TEST(LocalizeStrings, SetupFromResourceTakesEveryLanguageOfTheMessage) {
  PrepareValueLists();
  auto s = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  s->SetupFromResource(1880);
  EXPECT_EQ(s->GetString(TResourceLanguage::sstr_english), u"Translations");
  // The expected texts come from the message table itself, so translations can change without
  // breaking the test; just the English text is fixed above.
  for (int l = 1; l <= 11; ++l) {
    String text = GetMessageInLanguage(1880, TResourceLanguage(l));
    EXPECT_EQ(s->GetString(TResourceLanguage(l)), text) << l;
  }
}

TEST(LocalizeStrings, PresentationDependsOnTheOwner) {
  PrepareValueLists();
  const TS_ClassInfo* maskEdit = GetStavixClass(637);
  const TS_ClassInfo* publication = GetStavixClass(1184);
  const TS_ClassInfo* objectType = GetStavixClass(818);
  // The loop takes a null class as the case of a plain owner, so a failed lookup has to end the
  // test here or it would pass for that case.
  ASSERT_TRUE(maskEdit && publication && objectType);
  // The owner class and the ident together decide the outcome: ident 3 is a memo named 1880 below
  // class 1184, but no memo and named 5519 below class 818. Other places get the default, no memo
  // and name 1880.
  struct Case {
    const TS_ClassInfo* owner;
    uint8_t ident;
    bool memo;
    uint16_t name;
  } const cases[] = {
      {maskEdit, 15, true, 3005}, {maskEdit, 14, false, 2237}, {publication, 3, true, 1880},
      {publication, 4, false, 1880}, {objectType, 3, false, 5519}, {nullptr, 3, false, 1880},
  };
  for (const auto& c : cases) {
    auto owner = c.owner ? TS_Stavix::CreateRoot(*c.owner) : TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    // A level in between: the mask and publication rules look at any ancestor.
    TS_Stavix* holder = owner.get();
    // Below class 818 and the plain owner the strings hang directly. In the other cases a
    // collection lies in between, so those rules have to look further up than the parent.
    if (c.owner != objectType && c.owner) {
      holder->InitStavixClass<TSClass_StavixCollection>(1);
      holder = holder->GetChild(1);
    }
    holder->InitStavixClass<TSClass_LocalizeStrings>(c.ident);
    auto* s = holder->GetChild<TSClass_LocalizeStrings>(c.ident);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->MemoContent(), c.memo) << c.ident;
    EXPECT_EQ(s->GetUserClassName(), GetMessage(c.name)) << c.ident;
    EXPECT_EQ(s->GetClassImageIndex(), 369);
    EXPECT_EQ(s->GetClassChangeMsg(), 201);
    EXPECT_EQ(s->GetHiddenResourceLanguage(), 0);
  }
}

TEST(LocalizeStrings, ItemNamesAndCompareKeys) {
  PrepareValueLists();
  auto s = TS_Stavix::CreateRoot<TSClass_LocalizeStrings>();
  s->SetString(TResourceLanguage::sstr_english, u"x");
  auto* item = static_cast<TSClass_LocalizeString*>(s->ObjectAt(0));
  // A translation is named after its language and not after its text, which is x here.
  EXPECT_EQ(item->GetUserClassName(), GetMessage(GetLanguageNameResourceID(TResourceLanguage::sstr_english)));
  String id;
  ASSERT_TRUE(item->CollectionCompareItemID(id));
  // The compare key is the number of the language, 2 for English, so items are matched by language
  // even when their texts differ.
  EXPECT_EQ(id, u"2");
  // The byte becomes 0x85, or 133, yet the key must be 5: the top bit is no part of the language
  // number and has to be masked out.
  item->SetPVByte(1, 0x80 | 5);
  ASSERT_TRUE(item->CollectionCompareItemID(id));
  EXPECT_EQ(id, u"5");
  auto str = TS_Stavix::CreateRoot<TSClass_String>();
  str->SetStringValue(u"value");
  // A plain string, unlike a translation, uses its own text as its name.
  EXPECT_EQ(str->GetUserClassName(), u"value");
}

}  // namespace
}  // namespace stavix
