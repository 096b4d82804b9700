// Document-import patterns: file names cut into object name and depth
// range by named groups, and the import formats users keep.
#include <gtest/gtest.h>

#include "core/EStavixError.h"
#include "core/EXT_RegExSearch.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "objectmanager/TS_DocImportDepths.h"
#include "objectmanager/TS_StavixApplication.h"
#include "ProjectTestSupport.h"

namespace stavix {
namespace {

// Cuts file names into an object name and a depth range with regular expressions whose named
// groups are OBJECTNAME, DEPTHFROM and DEPTHTO. ProcessExpression fills a sorted list from the
// names that match, and the list can then be filtered by object name. The tests also drive the
// caseless matcher directly, including its limit on backtracking. The last test covers the list of
// named import formats, where an expression lacking one of the three groups is invalid.
constexpr const char16_t* kStandard = u"(?<OBJECTNAME>[A-Z0-9]+)_(?<DEPTHFROM>[0-9.]+)-(?<DEPTHTO>[0-9.]+)";

class DocImportPatternsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prjtest::PrepareProjectStore();
    AddObjectManagerClasses();
  }
};

TEST_F(DocImportPatternsTest, FileNamesAreCutIntoNameAndDepthsAndSorted) {
  auto depths = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
  depths->ProcessExpression({u"C:\\Scans\\BH12_3.5-4.0.jpg", u"/scans/BH12_10.0-11.0.tif", u"notes.txt",
                             u"bh7_1.0-2.0.JPG"},
                            String(u"  ") + kStandard + u" ");
  // Four names go in and notes.txt drops out because it does not match. The blanks around the
  // expression must be trimmed for the others to match. Depths are sorted as text, which puts 10.0
  // before 3.5.
  ASSERT_EQ(depths->Count(), 3);
  // Sort texts BH1210.0 < BH123.5 < bh71.0 (ignoring case).
  EXPECT_EQ(ToUtf8(depths->Item(0)->FileName), "/scans/BH12_10.0-11.0.tif");
  const TSClass_DocImportDepth* e = depths->Item(1);
  EXPECT_EQ(ToUtf8(e->FileName), "C:\\Scans\\BH12_3.5-4.0.jpg");
  EXPECT_EQ(ToUtf8(e->ObjectName), "BH12");
  EXPECT_EQ(ToUtf8(e->DepthFrom), "3.5");
  // The extension has to be cut off before matching: [0-9.]+ would otherwise take "4.0." from
  // 3.5-4.0.jpg.
  EXPECT_EQ(ToUtf8(e->DepthTo), "4.0");
  EXPECT_EQ(ToUtf8(depths->Item(2)->ObjectName), "bh7");  // captured texts keep their case
  EXPECT_EQ(ToUtf8(e->GetDocumentName(u"Core")), "Core_3.5_4.0");
  // An empty name falls back to the object name cut from the file.
  EXPECT_EQ(ToUtf8(e->GetDocumentName(u"")), "BH12_3.5_4.0");

  auto one = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
  one->AddClassToCollection(TSClass_DocImportDepth::StaticClassInfo());  // emptied first
  // The lookup ignores case, and the entry already in the target is discarded, which leaves two
  // entries and not three.
  depths->GetCollectionByObjectName(u"bh12", *one);
  ASSERT_EQ(one->Count(), 2);
  EXPECT_EQ(ToUtf8(one->Item(0)->DepthFrom), "10.0");
  EXPECT_EQ(ToUtf8(one->Item(1)->DepthTo), "4.0");
}

TEST_F(DocImportPatternsTest, ExpressionsKeepTheirMeaningUnderCaselessMatching) {
  struct Case {
    const char16_t* expression;
    const char16_t* file;
    const char* object;
    const char* from;
    const char* to;
  };
  const Case cases[] = {
      // (?P< and (?'...') named groups both work.
      {u"(?P<OBJECTNAME>\\w+)_(?P<DEPTHFROM>[\\d.]+)-(?P<DEPTHTO>[\\d.]+)", u"B1_1-2.png", "B1", "1", "2"},
      {u"(?'objectname'[a-z]+\\d+)_(?'DepthFrom'\\d+)-(?'depthto'\\d+)", u"BH3_7-9.png", "BH3", "7", "9"},
      // \D and \S keep their meaning (lower-casing would turn them into \d and \s).
      {u"(?<OBJECTNAME>\\D+)(?<DEPTHFROM>\\d+)\\S(?<DEPTHTO>\\d+)", u"Well12x14.png", "Well", "12", "14"},
      // A missing group gives an empty text.
      {u"(?<OBJECTNAME>[A-Z]+)(?<DEPTHFROM>\\d+)", u"ABC5.png", "ABC", "5", ""},
  };
  for (const Case& c : cases) {
    auto depths = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
    depths->ProcessExpression({c.file}, c.expression);
    ASSERT_EQ(depths->Count(), 1) << ToUtf8(c.expression);
    EXPECT_EQ(ToUtf8(depths->Item(0)->ObjectName), c.object);
    EXPECT_EQ(ToUtf8(depths->Item(0)->DepthFrom), c.from);
    EXPECT_EQ(ToUtf8(depths->Item(0)->DepthTo), c.to);
  }
  auto depths = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
  try {
    // The unclosed bracket cannot be compiled. The error must arrive as EStavixError with message
    // 5567, the same text an invalid import format reports.
    depths->ProcessExpression({u"a"}, u"(?<OBJECTNAME>[A-Z+");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessage(5567));
  }
}

TEST_F(DocImportPatternsTest, CaselessMatcherIsBoundedAndLooksUpGroupsIgnoringCase) {
  TCaselessRegEx re(u"(?<Name>ab)c");
  TCaselessRegEx::TMatch m;
  // The match may start anywhere in the text, and the captured "AB" keeps the case of the input.
  ASSERT_TRUE(re.Match(u"xxABC", m));
  EXPECT_EQ(ToUtf8(m.Group(u"NAME")), "AB");
  EXPECT_EQ(m.Group(u"other"), u"");
  EXPECT_FALSE(re.Match(u"abd", m));
  // Catastrophic backtracking ends at the match limit with an error.
  TCaselessRegEx slow(u"(a+)+$");
  // The final "!" makes each attempt fail, and 40 letters can be split among the nested repeats in
  // 2^39 ways. Without the limit this call would practically never return.
  EXPECT_THROW(slow.Match(String(40, u'a') + u"!", m), ERegularExpressionError);
}

TEST_F(DocImportPatternsTest, ImportFormatsAreValidatedSortedAndLoseTheDefaultMark) {
  auto formats = TS_Stavix::CreateRoot<TSClass_DocumentImportRegExStandards>();
  struct Row {
    const char16_t *name, *regex;
    uint8_t def;
    bool valid;
  };
  // The second row is invalid because it has no DEPTHTO group. The third shows that group names in
  // lower case are accepted.
  const Row rows[] = {{u"Zeta", kStandard, 0, true},
                      {u"", u"(?<OBJECTNAME>.+)_(?<DEPTHFROM>.+)", 1, false},
                      {u"alpha", u"(?<objectname>.+)_(?<depthfrom>.+)-(?<depthto>.+)", 1, true}};
  for (const Row& r : rows) {
    auto* f = static_cast<TSClass_DocumentImportRegExStandard*>(
        formats->AddClassToCollection(TSClass_DocumentImportRegExStandard::StaticClassInfo()));
    f->SetName(r.name);
    f->SetRegEx(r.regex);
    f->SetIsDefault(r.def);
    TTS_ValidInfo info;
    EXPECT_EQ(f->ClassIsValid(info), r.valid) << ToUtf8(r.regex);
    if (!r.valid) {
      EXPECT_EQ(info.ErrorMessage, GetMessage(5567));
    }
  }
  // A format without a name shows message 8960 in its place.
  EXPECT_EQ(formats->Item(1)->GetUserClassName(), GetMessage(8960));
  // Two rows carry the default mark, and only the first of them loses it; the later one stays the
  // default.
  formats->RemoveDefault();
  EXPECT_EQ(formats->Item(1)->IsDefault(), 0);
  EXPECT_EQ(formats->Item(2)->IsDefault(), 1);
  TTS_ValidInfo info;
  EXPECT_TRUE(formats->CheckClassValid(info, false));  // the base's check sorts too
  // The nameless format lands between alpha and Zeta. By its empty name it would come first, so
  // the sort goes by the text shown to the user.
  EXPECT_EQ(ToUtf8(formats->Item(0)->Name()), "alpha");
  EXPECT_EQ(ToUtf8(formats->Item(1)->GetUserClassName()), ToUtf8(GetMessage(8960)));
  EXPECT_EQ(ToUtf8(formats->Item(2)->Name()), "Zeta");

  // Stored under its stream identity and read back.
  int16_t old = -1;
  // The call also writes its argument, which starts at -1 so that the 0 checked below cannot be
  // left over.
  const TSTMIdf id = formats->GetStmIdf(old);
  EXPECT_EQ(ToUtf8(id.STM_ID), "Stavix-DocumentImportRegExStandards");
  EXPECT_EQ(id.STM_SVHi, 1);
  EXPECT_EQ(old, 0);
}

}  // namespace
}  // namespace stavix
