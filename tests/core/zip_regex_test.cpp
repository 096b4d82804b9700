/*
 * Checks zip packing and unpacking in streams, files and folders, then regular expression search
 * and replace. The zip tests work in a temporary directory made before the test body and removed
 * after it, and their helpers build paths inside that directory. Archives packed by the library
 * are also opened with libzip directly, so a mistake shared by its own packer and unpacker still
 * shows. In the other direction, archives built or patched by hand feed the extraction with names
 * and sizes meant to be refused. The regular expression tests need no fixture and compare results
 * with tables of expected values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/EStavixError.h"
#include "core/EXT_RegExSearch.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// dir_ is kept as UTF-8 for the standard library and libzip calls; Path converts a name below it
// to the String the tested functions take.
class ZipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    std::string t = (fs::temp_directory_path() / "stavix-zip-XXXXXX").string();
    // mkdtemp replaces the X characters inside the buffer it is given, so it needs the writable
    // t.data() rather than a temporary or constant string.
    dir_ = ::mkdtemp(t.data());
  }
  void TearDown() override {
    // The cancelling test installs a callback here. Clearing it after the test body, even when an
    // assertion ended that body early, keeps it from cancelling packing in tests that follow in
    // the same process.
    SDAction().CancelRequested = nullptr;
    std::error_code ec;
    // The overload with an error code is used so that a failed removal does not throw out of the
    // teardown.
    fs::remove_all(dir_, ec);
  }
  String Path(const std::string& rel) const { return FromUtf8(dir_ + "/" + rel); }
  void Write(const std::string& rel, const std::string& content) {
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // the caller goes on to pack the file.
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << content;
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(dir_ + "/" + rel, std::ios::binary);
    // A file that cannot be opened yields an empty string, so comparing with non-empty content
    // also proves that the file exists.
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The entry names of an archive's central directory.
  std::vector<std::string> CentralNames(const std::string& rel) {
    int err = 0;
    zip_t* z = zip_open((dir_ + "/" + rel).c_str(), ZIP_RDONLY, &err);
    // The fatal ASSERT macros need a function returning void, hence an EXPECT followed by an
    // explicit return on null.
    EXPECT_NE(z, nullptr);
    std::vector<std::string> names;
    if (!z) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.emplace_back(zip_get_name(z, zip_uint64_t(i), 0));
    zip_discard(z);
    return names;
  }
  // An archive holding one entry with the given name, written directly.
  Bytes RawArchive(const char* entryName) {
    std::string file = dir_ + "/raw.zip";
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // libzip reads this buffer when zip_close writes the archive, not when the source is created,
    // so the data must live until then. The length 7 leaves out the terminating zero.
    static const char data[] = "payload";
    zip_file_add(z, entryName, zip_source_buffer(z, data, 7, 0), 0);
    zip_close(z);
    return ReadWholeFileBytes(file);
  }
  static Bytes ReadWholeFileBytes(const std::string& f) {
    std::ifstream in(f, std::ios::binary);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    return Bytes(s.begin(), s.end());
  }
  std::string dir_;
};

}  // namespace

TEST_F(ZipTest, StreamRoundTrip) {
  // The fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  Bytes random(200000);
  for (auto& b : random) b = uint8_t(rng());
  Bytes text(100000, 'a');
  for (const Bytes& original : {Bytes{}, Bytes{'x'}, random, text}) {
    TMemoryStream s(original);
    s.SetPosition(s.Size());  // the whole content is packed, wherever the position stands
    ZipToStream(s, u"data.bin");
    EXPECT_EQ(s.Position(), 0u);
    // 22 bytes is the size of the end record that closes a zip archive, the least an archive can
    // have. Stopping here on failure also keeps the access to the first byte in range.
    ASSERT_GE(s.Size(), 22u);
    EXPECT_EQ(s.Data()[0], 'P');
    UnzipFirstEntry(s);
    EXPECT_EQ(s.Data(), original) << original.size();
  }
}

// Every entry is written with the deflate method, also data that deflate
// cannot make smaller (nothing, a byte, random bytes), in streams and files.
TEST_F(ZipTest, EntriesAreWrittenWithDeflate) {
  std::mt19937 rng(11);
  std::string random(5000, '\0');
  for (char& c : random) c = char(rng());
  const std::string contents[] = {std::string(), std::string("x"), random, std::string(20000, 'a')};
  std::vector<String> files;
  for (size_t i = 0; i < std::size(contents); ++i) {
    Write("src/f" + std::to_string(i) + ".bin", contents[i]);
    files.push_back(Path("src/f" + std::to_string(i) + ".bin"));
  }
  ZipFiles(files, Path("src"), Path("files.zip"), 0);
  for (const std::string& content : contents) {
    TMemoryStream s(Bytes(content.begin(), content.end()));
    ZipToStream(s, u"data.bin");
    // Writes the stream to disk so that libzip can open it by name like files.zip. The temporary
    // closes with the statement, before zip_open runs, and each round overwrites the previous
    // archive.
    std::ofstream(dir_ + "/stream.zip", std::ios::binary)
        .write(reinterpret_cast<const char*>(s.Data().data()), std::streamsize(s.Size()));
    for (const char* archive : {"stream.zip", "files.zip"}) {
      int err = 0;
      zip_t* z = zip_open((dir_ + "/" + archive).c_str(), ZIP_RDONLY, &err);
      ASSERT_NE(z, nullptr) << archive;
      // Without this check an archive with no entries would pass, since the loop below would test
      // nothing.
      ASSERT_GT(zip_get_num_entries(z, 0), 0) << archive;
      for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        ASSERT_EQ(zip_stat_index(z, zip_uint64_t(i), 0, &st), 0);
        EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE) << archive << " " << st.name << " of " << st.size << " bytes";
      }
      zip_discard(z);
    }
  }
}

// Unpacking stops as soon as the entry outgrows the bound, whatever size the
// archive states; the stream then keeps the archive.
TEST_F(ZipTest, UnpackingStopsAtTheBound) {
  const Bytes zeros(1 << 20, 0);
  TMemoryStream packed(zeros);
  ZipToStream(packed, u"data.bin");
  const Bytes archive = packed.Data();
  // The entry unpacks to 1048576 bytes: a bound of exactly that succeeds and 1048575 fails. A
  // bound of 0 is a real bound, not a way to switch the check off.
  struct Case {
    size_t Bound;
    bool Unpacked;
  } cases[] = {{size_t(1) << 20, true}, {(size_t(1) << 20) + 1, true}, {(size_t(1) << 20) - 1, false}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Bound);
    TMemoryStream s(archive);
    EXPECT_EQ(UnzipFirstEntry(s, c.Bound), c.Unpacked);
    EXPECT_EQ(s.Data(), c.Unpacked ? zeros : archive);
  }
  // An archive that states a smaller size than its entry unpacks to is
  // damaged: reading stops behind the stated size.
  Bytes lying = archive;
  // Finds the first record with the given signature, compared byte by byte in little-endian order,
  // and overwrites the four bytes sizeAt behind its start. The loop condition keeps that write
  // inside the archive.
  auto patch = [&lying](uint32_t signature, size_t sizeAt) {
    for (size_t i = 0; i + sizeAt + 4 <= lying.size(); ++i)
      if (lying[i] == uint8_t(signature) && lying[i + 1] == uint8_t(signature >> 8) &&
          lying[i + 2] == uint8_t(signature >> 16) && lying[i + 3] == uint8_t(signature >> 24)) {
        // E8 03 00 00 is 1000 in little-endian order, far below the 1048576 bytes the entry really
        // holds.
        lying[i + sizeAt] = 0xE8, lying[i + sizeAt + 1] = 0x03, lying[i + sizeAt + 2] = 0, lying[i + sizeAt + 3] = 0;
        return;
      }
  };
  patch(0x04034b50, 22);  // local header: uncompressed size
  patch(0x02014b50, 24);  // central directory: uncompressed size
  TMemoryStream s(lying);
  // The bound would admit the full content, so the exception comes from the false size. Exceeding
  // the bound returns false instead, as the cases above show.
  EXPECT_THROW(UnzipFirstEntry(s, size_t(1) << 20), EZipException);
  EXPECT_EQ(s.Data(), lying);
}

TEST_F(ZipTest, UnpackingErrors) {
  // Just the end record with every count zero: a well-formed archive without entries, so the error
  // is about the absent first entry and not about the format.
  TMemoryStream empty(Bytes{0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  try {
    UnzipFirstEntry(empty);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2916);
  }
  TMemoryStream damaged(Bytes{'n', 'o', 't', ' ', 'z', 'i', 'p'});
  EXPECT_THROW(UnzipFirstEntry(damaged), EZipException);
  EXPECT_EQ(damaged.Size(), 7u);  // unchanged
}

TEST_F(ZipTest, FolderArchiveHoldsRelativeNamesAndExtractsBack) {
  Write("src/a.txt", "alpha");
  Write("src/sub/b.txt", "beta");
  // The explicit length is needed because the literal begins with a zero byte, which would
  // otherwise end the string at once.
  Write("src/sub/deeper/c.bin", std::string("\0\1\2", 3));
  ZipFolder(Path("src"), Path("src"), Path("out.zip"), zipOpt_Progress);
  std::vector<std::string> names = CentralNames("out.zip");
  EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "sub/b.txt", "sub/deeper/c.bin"}));
  for (const auto& n : names) {
    EXPECT_NE(n[0], '/') << n;
    EXPECT_EQ(n.find(".."), std::string::npos) << n;
  }

  SetFileDate(Path("src/a.txt"), 45000.25);
  // Packs again over the existing archive, now with the new file date and a trailing slash on the
  // base folder. The paths checked after extraction show that the slash does not change the
  // relative names.
  ZipFolder(Path("src"), Path("src/"), Path("out.zip"), 0);
  TStavixZipArchive a = TStavixZipArchive::OpenFile(Path("out.zip"));
  ExtractAll(a, Path("dest"), zipOpt_Progress | zipOpt_AllowCancel);
  EXPECT_EQ(Read("dest/a.txt"), "alpha");
  EXPECT_EQ(Read("dest/sub/b.txt"), "beta");
  EXPECT_EQ(Read("dest/sub/deeper/c.bin"), std::string("\0\1\2", 3));
  // Dates count in days, so .25 is six in the morning and 2.0 / 86400 is two seconds.
  EXPECT_NEAR(GetFileDate(Path("dest/a.txt")), 45000.25, 2.0 / 86400);  // zip times have 2-second steps

  TMemoryStream s(FileToVariantBytes(Path("out.zip")));
  // Without folders just the last part of a name is kept: sub/deeper/c.bin becomes flat/c.bin.
  ExtractZipStream(s, Path("flat"), zipOpt_NoFolders);
  EXPECT_EQ(Read("flat/b.txt"), "beta");
  EXPECT_EQ(Read("flat/c.bin"), std::string("\0\1\2", 3));
  EXPECT_FALSE(fs::exists(dir_ + "/flat/sub"));

  // Nothing happens for no folders; a folder without files gives an empty archive.
  ZipFolders({}, nullptr, Path("src"), 0, Path("none.zip"));
  EXPECT_FALSE(fs::exists(dir_ + "/none.zip"));
  fs::create_directories(dir_ + "/emptydir");
  ZipFolder(Path("emptydir"), Path("emptydir"), Path("empty.zip"), 0);
  EXPECT_TRUE(CentralNames("empty.zip").empty());
}

TEST_F(ZipTest, NamesOutsideTheBaseFolderAreRelativeToIt) {
  Write("base/rel/f.txt", "f");
  // One file given twice, first relative to the base folder and then by its full path. Both
  // resolve to the same name, and the archive holds a single entry.
  ZipFiles({u"rel/f.txt", Path("base/rel/f.txt")}, Path("base"), Path("r.zip"), 0);
  EXPECT_EQ(CentralNames("r.zip"), (std::vector<std::string>{"rel/f.txt"}));
  EXPECT_THROW(ZipFile(u"rel/missing.txt", Path("base"), Path("m.zip"), 0), EStavixError);
  EXPECT_FALSE(fs::exists(dir_ + "/m.zip"));
}

TEST_F(ZipTest, CancelledPackingLeavesNoArchive) {
  Write("src/a.txt", "a");
  // Plain text stands in for an earlier archive, to show that cancelling removes the file at the
  // target path even if it was there before.
  Write("old.zip", "previous archive");
  SDAction().CancelRequested = [] { return true; };
  ZipFolder(Path("src"), Path("src"), Path("old.zip"), zipOpt_Progress | zipOpt_AllowCancel);
  EXPECT_FALSE(fs::exists(dir_ + "/old.zip"));
  // Without the option to cancel the request is not asked.
  ZipFolder(Path("src"), Path("src"), Path("new.zip"), zipOpt_Progress);
  // The callback is still installed and still answers true, so the finished archive proves that
  // the option decides whether it counts.
  EXPECT_EQ(CentralNames("new.zip").size(), 1u);
}

TEST_F(ZipTest, ExtractionRefusesNamesLeavingTheTargetFolder) {
  // Covers a leading parent step, one that climbs out after entering a folder, an absolute path,
  // and backslashes used as separators.
  for (const char* bad : {"../evil.txt", "a/../../evil.txt", "/abs/evil.txt", "a\\..\\..\\evil.txt"}) {
    TMemoryStream s(RawArchive(bad));
    EXPECT_THROW(ExtractZipStream(s, Path("target"), 0), EZipException) << bad;
  }
  // From the folder target, one step up leads to dir_, which is where an escaped file would land.
  EXPECT_FALSE(fs::exists(dir_ + "/evil.txt"));
  EXPECT_FALSE(fs::exists("/abs/evil.txt"));
  // Two dots that merely begin a longer name are no parent step, so this entry must be extracted.
  TMemoryStream good(RawArchive("ok/..name.txt"));
  ExtractZipStream(good, Path("target"), 0);
  EXPECT_EQ(Read("target/ok/..name.txt"), "payload");
}

// The limits of an extraction, each shown by an archive just beyond it: the
// stated sizes refuse the archive before anything is written.
TEST_F(ZipTest, ExtractionKeepsToTheLimits) {
  // Entries of repeated bytes (deflated) and of random bytes (stored as they are).
  auto archive = [&](const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string file = dir_ + "/limits.zip";
    int err = 0;
    zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    for (const auto& [name, content] : entries) {
      // The source refers to the caller's string without copying it; the entries must stay alive
      // until zip_close below has read them.
      zip_source_t* src = zip_source_buffer(z, content.data(), content.size(), 0);
      zip_file_add(z, name.c_str(), src, 0);
    }
    zip_close(z);
    return ReadWholeFileBytes(file);
  };
  std::mt19937 rng(3);
  std::string random(4000, ' ');
  for (char& c : random) c = char(rng());
  const std::string zeros(4000, '\0');
  // The cases go just past one limit at a time. One entry of 4000 + 1001 = 5001 bytes exceeds
  // 5000; three of 4000 + 4000 + 1001 = 9001 exceed 9000 in total. 4000 zero bytes deflate to far
  // less than a tenth of their size, beyond the ratio of 10, while 1000 of them still fall under
  // RatioFreeBytes and pass.
  TZipLimits small;
  small.MaxEntryBytes = 5000;
  small.MaxTotalBytes = 9000;
  small.MaxRatio = 10;
  small.RatioFreeBytes = 1000;
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    bool refused;
  };
  const std::vector<Case> cases = {
      {"within every limit", {{"a.bin", random}, {"b.bin", random.substr(0, 4000)}}, false},
      {"one entry beyond its size", {{"a.bin", random + random.substr(0, 1001)}}, true},
      {"the entries beyond the total", {{"a.bin", random}, {"b.bin", random}, {"c.bin", random.substr(0, 1001)}}, true},
      {"packed tighter than the ratio", {{"a.bin", random.substr(0, 10)}, {"zeros.bin", zeros}}, true},
      {"tight but small", {{"z.bin", zeros.substr(0, 1000)}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The position of the case in the vector gives it a folder of its own; with a shared one,
    // files from an accepted case would spoil the check that nothing was written.
    const std::string folder = "limits-" + std::to_string(&c - cases.data());
    TMemoryStream s(archive(c.entries));
    if (c.refused) {
      EXPECT_THROW(ExtractZipStream(s, Path(folder), 0, small), EZipException);
      EXPECT_FALSE(fs::exists(dir_ + "/" + folder));  // nothing written, not even the first entry
    } else {
      ExtractZipStream(s, Path(folder), 0, small);
      for (const auto& [name, content] : c.entries) EXPECT_EQ(Read(folder + "/" + name), content) << name;
    }
  }
  // The default limits take a 4 MiB entry of one repeated byte for a bomb.
  TMemoryStream bomb(archive({{"bomb.bin", std::string(size_t(4) << 20, 'x')}}));
  EXPECT_THROW(ExtractZipStream(bomb, Path("bomb"), 0), EZipException);
  EXPECT_FALSE(fs::exists(dir_ + "/bomb"));
}

// An entry that unpacks to more than its header states fails while it is
// read, whatever the limits, and writes no file of its own.
TEST_F(ZipTest, AnEntryLargerThanItStatesFails) {
  std::string file = dir_ + "/liar.zip";
  int err = 0;
  zip_t* z = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  const std::string content(3000, 'q');
  zip_file_add(z, "liar.txt", zip_source_buffer(z, content.data(), content.size(), 0), 0);
  zip_close(z);
  Bytes bytes = ReadWholeFileBytes(file);
  // The uncompressed size of the local header (offset 22) and of the central
  // directory entry (offset 24 after its signature) become 100.
  auto patch = [&](size_t at) {
    bytes[at] = 100;
    bytes[at + 1] = bytes[at + 2] = bytes[at + 3] = 0;
  };
  // The archive has a single entry, so its local header starts at byte 0 and the offset within the
  // header is also the offset in the file.
  patch(22);
  for (size_t i = 0; i + 4 < bytes.size(); ++i)
    if (bytes[i] == 0x50 && bytes[i + 1] == 0x4B && bytes[i + 2] == 1 && bytes[i + 3] == 2) patch(i + 24);
  TMemoryStream s(bytes);
  EXPECT_THROW(ExtractZipStream(s, Path("liar"), 0), EZipException);
  EXPECT_FALSE(fs::exists(dir_ + "/liar/liar.txt"));
}

TEST(RegExSearch, FirstAndAllMatches) {
  std::vector<String> list{u"keep"};
  // With true as the last argument the list is emptied first, so "keep" disappears; with false, as
  // below, matches are appended and a search without a match leaves the list as it was.
  EXPECT_TRUE(AllMatches(u"a1b22c333", u"\\d+", list, true));
  EXPECT_EQ(list, (std::vector<String>{u"1", u"22", u"333"}));
  EXPECT_FALSE(AllMatches(u"abc", u"\\d+", list, false));
  EXPECT_EQ(list, (std::vector<String>{u"1", u"22", u"333"}));
  EXPECT_TRUE(AllMatches(u"x9", u"\\d", list, false));
  EXPECT_EQ(list.back(), u"9");
  EXPECT_EQ(list.size(), 4u);

  struct Case {
    String text, pattern, first;
  } cases[] = {
      {u"Depth 12.5 m", u"[0-9]+\\.[0-9]+", u"12.5"},
      {u"abc", u"B", u""},                      // case-sensitive
      {u"line1\nline2", u"line.\\d", u""},      // "." does not match a line end... nor digits here
      {u"a\nb", u"a.b", u""},
      {u"ab\nab", u"^ab$", u""},                // ^ and $ at the text's ends only
      {u"\u00e4\u00f6\u00fc x", u"\\w+", u"x"},  // ASCII word characters
      {u"\u00e4\u00f6\u00fc", u"\u00f6.", u"\u00f6\u00fc"},
  };
  // FirstMatch returns an empty string when nothing matches, which is what the empty entries in
  // the table expect.
  for (const auto& c : cases) EXPECT_EQ(FirstMatch(c.text, c.pattern), c.first) << ToUtf8(c.pattern);

  // Empty matches move on instead of repeating.
  EXPECT_TRUE(AllMatches(u"ab", u"x*", list, true));
  // The pattern matches nothing at positions 0, 1 and 2, the end of the text included, which makes
  // three empty matches.
  EXPECT_EQ(list.size(), 3u);
  EXPECT_TRUE(AllMatches(u"aXbX", u"X|", list, true));
  // Empty before a, X, empty before b, X, and empty at the end: after an empty match the search
  // moves on one character, after a real one it continues right behind it.
  EXPECT_EQ(list, (std::vector<String>{u"", u"X", u"", u"X", u""}));

  list = {u"keep"};
  EXPECT_THROW(AllMatches(u"abc", u"(unclosed", list, true), ERegularExpressionError);
  // A pattern that does not compile throws before the list is emptied, although emptying was
  // requested.
  EXPECT_EQ(list, (std::vector<String>{u"keep"}));
  EXPECT_THROW(FirstMatch(u"abc", u"[z-a]"), ERegularExpressionError);
}

TEST(RegExSearch, RunawayMatchesFailInsteadOfSpinning) {
  // The nested repetition can divide 40 letters into groups in 2^39 ways, and the final b makes
  // each of them fail at the end anchor. A backtracking matcher would try them in turn, so the
  // functions must give up with an exception.
  const String text = String(40, u'a') + u"b";
  std::vector<String> list;
  EXPECT_THROW(AllMatches(text, u"(a+)+$", list, true), ERegularExpressionError);
  EXPECT_THROW(FirstMatch(text, u"(a+)+$"), ERegularExpressionError);
  EXPECT_THROW(ReplaceAllMatches(text, u"(a+)+$", u"x", nullptr), ERegularExpressionError);
}

TEST(RegExSearch, ReplaceAllMatchesFillsGroupReferences) {
  struct Case {
    const char16_t *Text, *Pattern, *Template, *Result;
    size_t Count;
  };
  // In the templates $1, ${1} and \1 insert a group and $& the whole match; the braces separate
  // the group number from a digit that follows, so ${1}0 gives 10 and 20. $$ and a doubled
  // backslash stand for the single character.
  const Case cases[] = {
      {u"1m 2m", u"(\\d)m", u"$1 m", u"1 m 2 m", 2},
      {u"1m 2m", u"(\\d)m", u"${1}0", u"10 20", 2},
      {u"ab", u"(a)(b)", u"\\2\\1", u"ba", 1},
      {u"ab", u"a", u"[$&]", u"[a]b", 1},
      {u"ab", u"a", u"$$1\\\\", u"$1\\b", 1},
      {u"ab", u"a(x)?", u"<$1>", u"<>b", 1},   // an unset group is empty
      {u"ab", u"a", u"$9", u"b", 1},          // so is a missing one
      {u"abc", u"z", u"y", u"abc", 0},
      {u"Ab", u"a", u"y", u"Ab", 0},          // case-sensitive
  };
  for (const Case& c : cases) {
    // A fresh list for each case, so its size is the number of replacements made by that call
    // alone.
    std::vector<TRegExReplacement> done;
    EXPECT_EQ(ReplaceAllMatches(c.Text, c.Pattern, c.Template, &done), c.Result) << ToUtf8(c.Template);
    EXPECT_EQ(done.size(), c.Count) << ToUtf8(c.Template);
  }
  std::vector<TRegExReplacement> done;
  ReplaceAllMatches(u"1m,2m", u"(\\d)m", u"$1 m", &done);
  ASSERT_EQ(done.size(), 2u);
  // A record holds the whole match, not just its group, and the template already filled in: "2 m"
  // rather than "$1 m". The comma between the matches belongs to neither record.
  EXPECT_EQ(done[1].Matched, u"2m");
  EXPECT_EQ(done[1].Replacement, u"2 m");
}
