/*
 * Runs command texts through TInterface_DataRequest and checks which backend call they lead to. A
 * text is made of INI-like sections, and EXECUTE under [Params] picks the command. FakeBackend
 * stands in for the real output: it notes each call and the text handed over, and returns small
 * fixed results. Run turns line ends into CR LF, executes the text and returns the result, while
 * the SQL log stays in the fixture. SQL trace hooks and the default backend are shared beyond one
 * test, so whoever changes them has to put them back.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "service/ServiceClasses.h"
#include "service/TS_StavixService.h"
#include "service/TS_TextCommand.h"

using namespace stavix;

namespace {

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". Text that already has CR LF would get a
// second CR, so pass plain line feeds.
String Crlf(const char* text) {
  String out;
  for (char16_t c : FromUtf8(text)) {
    if (c == u'\n') out += u'\r';
    out += c;
  }
  return out;
}

struct FakePrintDocument : IPrintDocument {
  int pages;
  // Points into the FakeBackend that made the document, so the backend has to outlive it.
  std::vector<std::pair<int, int>>* printed;
  FakePrintDocument(int n, std::vector<std::pair<int, int>>* p) : pages(n), printed(p) {}
  int PageCount() override { return pages; }
  void PrintToFile(int first, int last, const String& out, const String&) override {
    printed->emplace_back(first, last);
    // These nine bytes are what the print test expects back as the command's result.
    std::ofstream(ToUtf8(out), std::ios::binary) << "%PDF-fake";
  }
};

// Test double for the output side. Tests set pageCount and databases beforehand and read the
// recorded members afterwards.
struct FakeBackend : IDataRequestBackend {
  std::vector<String> calls;
  String lastText;
  String lastDocumentArgs;
  int pageCount = 3;
  std::vector<std::pair<int, int>> printed;
  std::vector<std::pair<String, String>> databases;
  TDataResult PortalPage(const String& t) override { return Record(u"page", t, TDataResult::FromText(u"<p>page</p>")); }
  TDataResult PortalReport(const String& file, bool ref, const String& t) override {
    // The prefix makes the ref flag visible in the recorded call: "slc:" when it is set, "sll:"
    // when not.
    return Record((ref ? u"slc:" : u"sll:") + file, t, TDataResult::FromBytes(Bytes{'%', 'P'}));
  }
  TDataResult PortalData(const String& t) override { return Record(u"data", t, TDataResult::FromText(u"a;b")); }
  TDataResult PortalImage(const String& t) override { return Record(u"image", t, TDataResult::FromBytes(Bytes{1, 2})); }
  TDataResult PortalDocument(const String& db, const String& user, const String& pw, const String& id,
                             const String& doc) override {
    // One string for all five arguments, so a swapped pair shows up in a single comparison.
    lastDocumentArgs = db + u"|" + user + u"|" + pw + u"|" + id + u"|" + doc;
    return Record(u"document", String(), TDataResult::FromText(u"FileName=x"));
  }
  TDataResult PortalMap(const String&, const String&, const String&, const String& map, const String&, const String&,
                        const String&) override {
    return Record(u"map:" + map, String(), TDataResult::FromText(String()));
  }
  String ResolvePrinter(const String& device) override { return u"printer-" + device; }
  std::unique_ptr<IPrintDocument> PreparePrintDocument(const String& t) override {
    Record(u"print", t, TDataResult());
    return std::make_unique<FakePrintDocument>(pageCount, &printed);
  }
  std::vector<std::pair<String, String>> DatabaseList() override { return databases; }

  // Adds to calls but overwrites lastText, so after several commands lastText belongs to the
  // latest. It passes the result through, which lets each override record and answer in one
  // expression.
  TDataResult Record(const String& call, const String& text, TDataResult r) {
    calls.push_back(call);
    lastText = text;
    return r;
  }
};

struct TextCommand : ::testing::Test {
  std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
  // Built from backend, which must therefore be declared above it. Both share the object, so a
  // test can still change the backend between runs.
  TInterface_DataRequest interpreter{backend};
  // Kept across runs, so a test can put old lines in and see whether a command replaces them.
  std::vector<String> log;
  TDataResult Run(const char* text) {
    TDataResult r;
    interpreter.Execute(Crlf(text), log, r);
    return r;
  }
  // Tests here compare parts of the message texts, which come from these tables.
  void SetUp() override { EnsureMessageTablesLoaded(); }
  // The hooks capture locals of a test by reference; left in place, they would point at dead
  // variables in the next test.
  void TearDown() override { SQLTraceHooks() = TSQLTraceHooks(); }
};

TEST_F(TextCommand, CommandsAreDispatchedIgnoringCase) {
  struct Case {
    const char* text;
    const char16_t* call;
  } cases[] = {{"[Params]\nEXECUTE=producePORTALpage\n", u"page"},
               {"[Params]\nEXECUTE=PRODUCEPORTALDATA\n", u"data"},
               {"[params]\nexecute=produceportalimage\n", u"image"},
               {"[Params]\nEXECUTE=ProducePortalReport\nLAYOUTLIST=/s/a.sll\n", u"sll:/s/a.sll"},
               {"[Params]\nEXECUTE=ProducePortalReport\nLAYOUTLIST=/s/a.SLC\n", u"slc:/s/a.SLC"},
               {"[Params]\nEXECUTE=getmap\nMapName=M1\n", u"map:M1"}};
  for (const Case& c : cases) {
    // The list grows with each command, so it is emptied to make the count below refer to this
    // case alone.
    backend->calls.clear();
    Run(c.text);
    ASSERT_EQ(backend->calls.size(), 1u) << c.text;
    EXPECT_EQ(backend->calls[0], c.call) << c.text;
  }
  // The graphic document receives the whole text.
  Run("[Params]\nEXECUTE=ProducePortalPage\nLAYOUT=/x.slo\n[Objects]\nObjectID1=A\n");
  EXPECT_NE(backend->lastText.find(u"ObjectID1=A"), String::npos);
}

TEST_F(TextCommand, OtherLayoutListExtensionsAreNoListAndFailWith8511) {
  // Covers a layout, a foreign extension, an empty name and a name without an extension; .sll and
  // .slc are the ones accepted above.
  for (const char* list : {"/s/Log.slo", "X.pdf", "", "/s/Demo"}) {
    try {
      // The joined string lives until the end of the full expression, so the pointer stays valid
      // while Run uses it.
      Run((std::string("[Params]\nEXECUTE=ProducePortalReport\nLAYOUTLIST=") + list + "\n").c_str());
      ADD_FAILURE() << list;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), 8511) << list;
      // The message names the file without its folder.
      EXPECT_EQ(e.Message().find(u"/s/"), String::npos) << list;
    }
  }
  // The error comes before the backend is asked for anything.
  EXPECT_TRUE(backend->calls.empty());
}

TEST_F(TextCommand, UnknownCommandNamesTheCommandButNotTheText) {
  try {
    Run("[Params]\nEXECUTE=DropEverything\n[Database]\nName=DB\nPassword=TopSecret\n");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 5163);
    EXPECT_NE(e.Message().find(u"'DropEverything'"), String::npos);
    // The message also offers known commands, of which ProduceData is one.
    EXPECT_NE(e.Message().find(u"ProduceData"), String::npos);
    // The password stands in the same text as the bad command, so quoting the whole text in the
    // message would give it away.
    EXPECT_EQ(e.Message().find(u"TopSecret"), String::npos);
  }
}

TEST_F(TextCommand, DocumentCommandUsesDatabaseFirstObjectAndDocumentName) {
  // Two objects are given, but the backend gets ObjectID1 and never sees Z.
  Run("[Params]\nEXECUTE=ProducePortalDocument\n[Database]\nName=DB\nUsername=u\nPassword=p\n"
      "[Objects]\nObjectID1=P000010012???000\nObjectID2=Z\n[DOCUMENT]\nName=Plan\n");
  EXPECT_EQ(backend->lastDocumentArgs, u"DB|u|p|P000010012???000|Plan");
}

TEST_F(TextCommand, PrintPageRange) {
  struct Case {
    int pages, start, end, first, last;
  } cases[] = {{3, 5, 3, 3, 3}, {3, 0, 0, 1, 3}, {3, 2, 0, 2, 2}, {5, 2, 4, 2, 4}, {5, 2, 9, 2, 5}, {3, -1, 2, 1, 3}};
  for (const Case& c : cases) {
    int first = 0, last = 0;
    TInterface_DataRequest::PrintPageRange(c.pages, c.start, c.end, first, last);
    EXPECT_EQ(first, c.first) << c.start << ".." << c.end;
    EXPECT_EQ(last, c.last) << c.start << ".." << c.end;
  }
}

TEST_F(TextCommand, PrintFileTakesProjectAndLocationFromTheObjectId) {
  // The object id wins over the separate keys: P00001 is its project and 0012 its location, so
  // OTHER1 and 7 go unused.
  TDataResult r = Run(
      "[Params]\nEXECUTE=ProducePrintFile\nLAYOUT=/l/a.slo\nPROJECTID=OTHER1\nLOCID=7\nScale=250\n"
      "StartPageNumber=5\nEndPageNumber=3\nPrintDevice=PDF\nVersionName=V1\n"
      "[Database]\nName=DB\nUsername=u\nPassword=p\n[Objects]\nObjectID1=P000010012???000\n");
  // The print command reaches the backend rewritten as an image command. The page range, the
  // device and the project and location keys are gone from it, while layout, scale, version,
  // database and object stay.
  EXPECT_EQ(backend->lastText, Crlf("[Params]\nEXECUTE=ProducePortalImage\nLAYOUT=/l/a.slo\nScale=250\nVersionName=V1\n\n"
                                    "[Database]\nName=DB\nUsername=u\nPassword=p\n\n"
                                    "[Objects]\nObjectID1=P000010012???000\n\n"));
  ASSERT_EQ(backend->printed.size(), 1u);
  // Pages 5 to 3 of a document with three pages end up as page 3 alone.
  EXPECT_EQ(backend->printed[0], std::make_pair(3, 3));
  EXPECT_EQ(r.AsBytes(), (Bytes{'%', 'P', 'D', 'F', '-', 'f', 'a', 'k', 'e'}));

  // Without object id the project and location keys are used, zero-padded.
  Run("[Params]\nEXECUTE=ProducePrintFile\nPROJECTID=OTHER1\nLOCID=7\n");
  EXPECT_NE(backend->lastText.find(u"ObjectID1=OTHER10007???000"), String::npos);
  // A location part that is no number is a conversion error.
  EXPECT_THROW(Run("[Params]\nEXECUTE=ProducePrintFile\n[Objects]\nObjectID1=P00001XXXX\n"), EConvertError);
}

TEST_F(TextCommand, DatabaseListOfApplicationInfo) {
  // No databases give an empty text, not an error.
  EXPECT_EQ(Run("[Params]\nEXECUTE=ApplicationInfo\nMethod=GetDatabaseList\n").AsText(), u"");
  backend->databases = {{u"A", u"Driver=SQLite"}, {u"B", u"Host=h"}};
  // Each database gives a header line and a line with its settings. The blank after the closing
  // bracket is part of the format.
  EXPECT_EQ(Run("[Params]\nEXECUTE=ApplicationInfo\nMethod=getdatabaselist\n").AsText(),
            u"[A] \r\nDriver=SQLite\r\n[B] \r\nHost=h\r\n");
  // An unknown method is answered with empty text, unlike an unknown command, which raises an
  // error.
  EXPECT_EQ(Run("[Params]\nEXECUTE=ApplicationInfo\nMethod=Other\n").AsText(), u"");
}

// The service root names the registered databases in one comma-separated text.
TEST_F(TextCommand, TheServiceRootListsTheDatabaseNames) {
  InitServiceClasses();
  auto service = TS_Stavix::CreateRoot<TSClass_StavixService>();
  // The default backend is global, so it is kept here and put back by the guard below, also when
  // an exception leaves the test.
  const std::shared_ptr<IDataRequestBackend> saved = DefaultDataRequestBackend();
  SetDefaultDataRequestBackend(backend);
  struct Restore {
    std::shared_ptr<IDataRequestBackend> saved;
    ~Restore() { SetDefaultDataRequestBackend(saved); }
  } restore{saved};
  EXPECT_EQ(service->GetDatabaseList(), u"");
  backend->databases = {{u"Demo", u"x"}, {u"My DB", u""}, {u"A,B", u""}, {u"Say \"hi\"", u""}, {u"Last", u""}};
  // Names with a blank, a comma or a quote are put in quotes, and an inner quote is doubled: Say
  // "hi" becomes "Say ""hi""". Demo and Last need no quotes.
  EXPECT_EQ(service->GetDatabaseList(), u"Demo,\"My DB\",\"A,B\",\"Say \"\"hi\"\"\",Last");
}

TEST_F(TextCommand, SqlTraceIsHandedBackAlsoAfterAnError) {
  int starts = 0, stops = 0;
  SQLTraceHooks().Start = [&] { ++starts; };
  // One text with a line break, which has to arrive in the log as two entries.
  SQLTraceHooks().Text = [] { return std::optional<String>(u"SELECT 1\r\nOK"); };
  SQLTraceHooks().Stop = [&] { ++stops; };
  log = {u"old"};
  Run("[Params]\nEXECUTE=ProducePortalData\nSQLLog=True\n");
  EXPECT_EQ(log, (std::vector<String>{u"SELECT 1", u"OK"}));
  log = {u"old"};
  // The command fails, yet the trace must still be stopped and its lines must replace "old".
  // SQLLog=1 switches it on just as True does.
  EXPECT_THROW(Run("[Params]\nEXECUTE=Nothing\nSQLLog=1\n"), EStavixError);
  EXPECT_EQ(log, (std::vector<String>{u"SELECT 1", u"OK"}));
  EXPECT_EQ(starts, 2);
  // As many stops as starts: the failed command did not leave a trace running.
  EXPECT_EQ(stops, 2);
  log = {u"old"};
  Run("[Params]\nEXECUTE=ProducePortalData\nSQLLog=0\n");
  // With the trace off the log keeps its old line, and the start count below stays at 2.
  EXPECT_EQ(log, (std::vector<String>{u"old"}));
  EXPECT_EQ(starts, 2);
}

TEST_F(TextCommand, GraphicOutputNotBuiltYetRaisesAClearError) {
  // An interpreter without a backend must report an error that names the command instead of using
  // the null pointer.
  TInterface_DataRequest pending{nullptr};
  TDataResult r;
  try {
    // Calls Execute directly, past the conversion in Run, so the text carries its own CR LF.
    pending.Execute(u"[Params]\r\nEXECUTE=ProducePortalImage\r\n", log, r);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_LayoutEngine_Error);
    EXPECT_NE(e.Message().find(u"ProducePortalImage"), String::npos);
  }
}

}  // namespace
