// The layout-file cache: a document loaded from a kept parse is the document
// a reading of the file gives, and the load's own; a changed file is read
// again; failures keep nothing; the cache stays within its bounds; threads
// loading one file at once get documents of their own.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "layouts/LayoutFileCache.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "LayoutTestElements.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

Bytes SavedBytes(TSClass_Graphic& doc) {
  TStavixStream s;
  doc.SaveStavixClassToStream(s);
  return s.Data();
}

std::vector<String> Lines(const std::exception& e) {
  std::vector<String> lines;
  GetErrorList(e, lines);
  return lines;
}

class LayoutFileCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterLayoutTestClasses();
    dir_ = fs::temp_directory_path() / ("stavix-layoutcache-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    // The files are written by the test a moment before they are loaded.
    TLayoutFileCacheLimits limits;
    limits.RecentChangeNs = 0;
    Cache().SetLimits(limits);
    Cache().Clear();
  }
  void TearDown() override {
    Cache().SetLimits(TLayoutFileCacheLimits());
    Cache().Clear();
    fs::remove_all(dir_);
  }

  static TLayoutFileCache& Cache() { return LayoutFileCache(); }
  String PathOf(const std::string& name) const { return FromUtf8((dir_ / name).string()); }

  // A layout with a described page, a layer, two named texts and a polyline.
  static StavixPtr<TSClass_Graphic> SampleLayout(const String& description) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->SetIsLayout(true);
    doc->SetDescription(description);
    doc->GraphicLayers()->LayerNeeded(u"Frame", true, false);
    for (int i = 0; i < 2; ++i) {
      auto* e = AddTestElement(*doc->GraphicObjects(), SLOT_ESCText, i == 0 ? u"Title" : u"Footer", 1);
      e->SetElementPosition(100 * i, 200, 500, 80);
    }
    auto* poly = AddTestElement<TSClass_DrawPolyLine>(*doc->GraphicObjects(), SLOT_PolyLine, u"Pond", 1);
    for (const TPoint& p : {TPoint{100, 100}, TPoint{400, 120}, TPoint{250, 500}}) poly->PolyPoints()->AddSimplePoint(p);
    poly->SetExtention();
    return doc;
  }

  // What load gives with nothing kept or taken from the cache.
  template <class Load>
  static auto WithoutKeeping(Load load) {
    const TLayoutFileCacheLimits limits = Cache().Limits();
    TLayoutFileCacheLimits none = limits;
    none.MaxEntries = 0;
    Cache().SetLimits(none);
    struct Restore {
      TLayoutFileCacheLimits limits;
      ~Restore() { Cache().SetLimits(limits); }
    } restore{limits};
    return load();
  }

  // The document of the file read and parsed, with nothing kept or taken from the cache.
  StavixPtr<TSClass_Graphic> ParsedFromFile(const String& file) {
    return WithoutKeeping([&] {
      auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
      doc->LoadFromFileExt(file);
      return doc;
    });
  }

  // The sample layout with the description written to a file of its own; its name.
  String SampleLayoutFile(const String& description, const std::string& name) {
    const String file = PathOf(name + ".side.SLO");
    SampleLayout(description)->SaveToFile(file);
    return file;
  }

  static StavixPtr<TSClass_Graphic> Loaded(const String& file) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    doc->LoadFromFileExt(file);
    return doc;
  }

  // Sets the file's modification time (its change time becomes now).
  static void SetModified(const String& file, fs::file_time_type t) { fs::last_write_time(ToUtf8(file), t); }

  fs::path dir_;
};

TEST_F(LayoutFileCacheTest, ADocumentFromTheKeptParseIsTheDocumentOfTheFile) {
  // A layout, a graphic, a file of version 16 (8-bit texts) and a layout with
  // an element of a class this program does not build (kept as stored).
  struct Case {
    const char* file;
    bool layout;
  } const cases[] = {{"a.SLO", true}, {"a.SGF", false}, {"v16.SLO", true}, {"unknown.SLO", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const String file = PathOf(c.file);
    const std::string name = c.file;
    if (name == "v16.SLO") {
      const std::string text = "Gr\xFC\xDF" "e";
      Bytes b{0xB8, 0x0B, 15, 0};
      for (char ch : std::string("Stavix20-CADSHB")) b.push_back(uint8_t(ch));
      b.push_back(0);
      b.push_back(16);
      const Bytes record{kTagObject, 0, 135, 0, 1, 0, 0, 0, kTagString, 3, uint8_t(text.size()), 0};
      b.insert(b.end(), record.begin(), record.end());
      b.insert(b.end(), text.begin(), text.end());
      WriteFileAtomic(ToUtf8(file), b);
    } else {
      auto doc = SampleLayout(u"Probe \u00e4\u00f6\u00fc");
      doc->SetIsLayout(c.layout);
      doc->SaveToFile(file);
      if (name == "unknown.SLO") {
        Bytes b = ReadWholeFile(ToUtf8(file));
        const uint16_t legend = GetStavixClassGUID(u"TSClass_GraphicLegend");
        ASSERT_FALSE(FindImplementedClass(u"TSClass_GraphicLegend"));
        const Bytes pattern{kTagObject, 0, uint8_t(62601 & 0xFF), uint8_t(62601 >> 8)};
        auto at = std::search(b.begin(), b.end(), pattern.begin(), pattern.end());
        ASSERT_NE(at, b.end());
        at[2] = uint8_t(legend);
        at[3] = uint8_t(legend >> 8);
        WriteFileAtomic(ToUtf8(file), b);
      }
    }
    auto parsed = ParsedFromFile(file);
    // a new document made by the load itself, from the file when nothing may be kept
    auto createdUnkept = WithoutKeeping([&] { return TSClass_Graphic::CreateLoaded(file); });
    const uint64_t parses = Cache().Parses(), hits = Cache().Hits();
    auto first = Loaded(file);   // parsed and kept
    auto second = Loaded(file);  // copied from the kept parse
    auto created = TSClass_Graphic::CreateLoaded(file);  // copied into a document without defaults
    EXPECT_EQ(Cache().Parses(), parses + 1);
    EXPECT_EQ(Cache().Hits(), hits + 2);
    for (TSClass_Graphic* doc : {first.get(), second.get(), created.get(), createdUnkept.get()}) {
      EXPECT_EQ(SavedBytes(*doc), SavedBytes(*parsed));
      EXPECT_EQ(doc->GetClassFileName(), file);
      EXPECT_EQ(doc->IsLayout(), c.layout);
      EXPECT_EQ(doc->Description(), parsed->Description());
      EXPECT_EQ(doc->TheSize, int64_t(fs::file_size(ToUtf8(file))));
      EXPECT_FALSE(doc->IsNewGraph);
      EXPECT_EQ(doc->GraphicObjects()->Count(), parsed->GraphicObjects()->Count());
    }
    // Every loaded document has a session of its own.
    EXPECT_NE(first->SessionID, second->SessionID);
    EXPECT_NE(created->SessionID, second->SessionID);
    EXPECT_NE(second->SessionID, parsed->SessionID);
    // A document changed by its load's owner leaves the next load as the file is.
    second->SetDescription(u"changed");
    second->GraphicObjects()->FreeAll();
    auto third = Loaded(file);
    EXPECT_EQ(SavedBytes(*third), SavedBytes(*parsed));
  }
  // The next reading after one of 8-bit texts reads UTF-16 again.
  auto next = Loaded(PathOf("a.SLO"));
  EXPECT_EQ(next->Description(), u"Probe \u00e4\u00f6\u00fc");
}

TEST_F(LayoutFileCacheTest, AChangedFileIsReadAgainByTheNextLoad) {
  const String file = PathOf("Log.SLO");
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* what;
    std::function<void(const String&)> change;
  } const cases[] = {
      // another content of another size, written in place with the old time
      {"size", [&](const String& f) {
         Bytes b = ReadWholeFile(ToUtf8(SampleLayoutFile(u"sized up description", "size")));
         WriteFileAtomic(ToUtf8(f), b);
         SetModified(f, old);
       }},
      // the same size, a new modification time
      {"time", [&](const String& f) {
         Bytes b = ReadWholeFile(ToUtf8(SampleLayoutFile(u"TIME", "time")));
         WriteFileAtomic(ToUtf8(f), b);
         SetModified(f, old + std::chrono::seconds(5));
       }},
      // the same size and time, a new file renamed into place
      {"replaced", [&](const String& f) {
         auto doc = SampleLayout(u"REPL");
         doc->SaveToFile(f);
         SetModified(f, old + std::chrono::seconds(5));
       }},
  };
  auto first = SampleLayout(u"TEST");
  first->SaveToFile(file);
  SetModified(file, old);
  EXPECT_EQ(Loaded(file)->Description(), u"TEST");
  EXPECT_EQ(Loaded(file)->Description(), u"TEST");
  String expected = u"TEST";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint64_t parses = Cache().Parses();
    c.change(file);
    expected = ParsedFromFile(file)->Description();
    ASSERT_NE(expected, u"TEST");
    EXPECT_EQ(Loaded(file)->Description(), expected);
    EXPECT_EQ(Cache().Parses(), parses + 1);
    EXPECT_EQ(Cache().Count(), 1u);
    EXPECT_EQ(Cache().FileBytes(), fs::file_size(ToUtf8(file)));
  }
}

TEST_F(LayoutFileCacheTest, AFileChangedAMomentAgoIsNotKept) {
  Cache().SetLimits(TLayoutFileCacheLimits());
  const String file = PathOf("new.SLO");
  SampleLayout(u"NEW")->SaveToFile(file);
  EXPECT_EQ(Loaded(file)->Description(), u"NEW");
  EXPECT_EQ(Cache().Count(), 0u);
  // once the file is older than the clock step it is kept
  SetModified(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_EQ(Loaded(file)->Description(), u"NEW");
  EXPECT_EQ(Cache().Count(), 1u);
}

TEST_F(LayoutFileCacheTest, AFailedLoadReportsAsAReadingDoesAndKeepsNothing) {
  SampleLayout(u"GOOD")->SaveToFile(PathOf("good.SLO"));
  const Bytes good = ReadWholeFile(ToUtf8(PathOf("good.SLO")));
  Bytes newer = good;
  newer[20] = 18;  // the minor version of the header (0.18)
  const struct Case {
    const char* file;
    Bytes content;  // none: no file
  } cases[] = {{"missing.SLO", {}},
               {"truncated.SLO", Bytes(good.begin(), good.begin() + good.size() / 2)},
               {"short.SLO", Bytes{0xB8, 0x0B}},
               {"newer.SLO", newer},
               {"", {}}};
  // The error lines of a load into a document and of a load that makes its
  // document (both the same); none when it loaded.
  const auto errorLines = [](const String& file) {
    auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
    std::vector<String> lines, created;
    try {
      doc->LoadFromFileExt(file);
    } catch (const EStavixError& e) {
      lines = Lines(e);
    }
    try {
      TSClass_Graphic::CreateLoaded(file);
    } catch (const EStavixError& e) {
      created = Lines(e);
    }
    EXPECT_EQ(created, lines);
    return lines;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const String file = *c.file ? PathOf(c.file) : String();
    if (!c.content.empty()) WriteFileAtomic(ToUtf8(file), c.content);
    const TLayoutFileCacheLimits limits = Cache().Limits();
    TLayoutFileCacheLimits none = limits;
    none.MaxEntries = 0;
    Cache().SetLimits(none);
    const std::vector<String> read = errorLines(file);
    Cache().SetLimits(limits);
    ASSERT_FALSE(read.empty());
    EXPECT_EQ(read.back(), GetMessageFmt(1632, {file}));
    if (c.content.empty()) EXPECT_EQ(read.front(), GetMessageFmt(3692, {file}));
    EXPECT_EQ(errorLines(file), read);
    EXPECT_EQ(errorLines(file), read);
    EXPECT_EQ(Cache().Count(), 0u);
  }
  EXPECT_EQ(Loaded(PathOf("good.SLO"))->Description(), u"GOOD");
  EXPECT_EQ(Cache().Count(), 1u);
}

TEST_F(LayoutFileCacheTest, TheCacheKeepsWithinItsBoundsTheRecentlyUsedFiles) {
  for (const char* name : {"a.SLO", "b.SLO", "c.SLO"}) SampleLayout(FromUtf8(name))->SaveToFile(PathOf(name));
  TLayoutFileCacheLimits limits = Cache().Limits();
  limits.MaxEntries = 2;
  Cache().SetLimits(limits);
  Loaded(PathOf("a.SLO"));
  Loaded(PathOf("b.SLO"));
  Loaded(PathOf("a.SLO"));  // a is used again: b is the oldest
  Loaded(PathOf("c.SLO"));
  EXPECT_EQ(Cache().Count(), 2u);
  uint64_t parses = Cache().Parses();
  Loaded(PathOf("a.SLO"));
  Loaded(PathOf("c.SLO"));
  EXPECT_EQ(Cache().Parses(), parses);
  Loaded(PathOf("b.SLO"));
  EXPECT_EQ(Cache().Parses(), parses + 1);
  EXPECT_EQ(Cache().Count(), 2u);

  // the sum of the files' sizes: a file larger than it is read every time
  const uint64_t size = fs::file_size(ToUtf8(PathOf("a.SLO")));
  limits.MaxEntries = 10;
  limits.MaxFileBytes = size + size / 2;
  Cache().SetLimits(limits);
  EXPECT_EQ(Cache().Count(), 1u);
  EXPECT_LE(Cache().FileBytes(), limits.MaxFileBytes);
  SampleLayout(String(3000, u'x'))->SaveToFile(PathOf("large.SLO"));
  parses = Cache().Parses();
  EXPECT_EQ(Loaded(PathOf("large.SLO"))->Description(), String(3000, u'x'));
  EXPECT_EQ(Loaded(PathOf("large.SLO"))->Description(), String(3000, u'x'));
  EXPECT_EQ(Cache().Parses(), parses);
  EXPECT_LE(Cache().FileBytes(), limits.MaxFileBytes);
}

TEST_F(LayoutFileCacheTest, ClearingTheCacheDropsTheKeptParses) {
  const String file = PathOf("a.SLO");
  SampleLayout(u"A")->SaveToFile(file);
  Loaded(file);
  ASSERT_EQ(Cache().Count(), 1u);
  Cache().Clear();
  EXPECT_EQ(Cache().Count(), 0u);
  EXPECT_EQ(Cache().FileBytes(), 0u);
  const uint64_t parses = Cache().Parses();
  EXPECT_EQ(Loaded(file)->Description(), u"A");
  EXPECT_EQ(Cache().Parses(), parses + 1);
}

TEST_F(LayoutFileCacheTest, ThreadsLoadingOneFileAtOnceGetDocumentsOfTheirOwn) {
  const String file = PathOf("shared.SLO");
  SampleLayout(u"SHARED")->SaveToFile(file);
  const Bytes expected = SavedBytes(*ParsedFromFile(file));
  constexpr int kThreads = 4, kEach = 25;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        auto doc = Loaded(file);
        if (SavedBytes(*doc) != expected) ++wrong[t];
        // each thread changes its own document at once
        const String mine = u"thread " + IntToStr(t) + u" " + IntToStr(i);
        doc->SetDescription(mine);
        doc->GraphicObjects()->Element(0)->SetElementPosition(t, i, 10, 10);
        doc->CalcAllDraw();
        if (doc->Description() != mine) ++wrong[t];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << t;
  EXPECT_EQ(Cache().Count(), 1u);
  EXPECT_EQ(SavedBytes(*Loaded(file)), expected);
}

}  // namespace
}  // namespace stavix
