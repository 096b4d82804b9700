/*
 * Exercises the helpers for window placement, message boxes, files, file names, file dialogs and
 * long operations. Tests that touch the disk share a fixture that makes a new folder, points the
 * settings store into it and removes it afterwards. Message and file dialogs are observed through
 * process-wide hook objects: a Log callback collects what would be shown, and an Answer or Run
 * callback plays the user. Those hooks, like the progress object, outlive a test, so a test that
 * sets them has to put them back before its captured locals disappear.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/Ext_Win.h"
#include "core/SDAction.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    // mkdtemp overwrites the six X characters in place, so the template must be a writable,
    // null-terminated buffer and not a temporary or a literal.
    std::string t = (fs::temp_directory_path() / "stavix-files-XXXXXX").string();
    dir_ = ::mkdtemp(t.data());
    ::setenv("STAVIX_SETTINGS_FILE", (dir_ + "/settings.ini").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("STAVIX_SETTINGS_FILE");
    // gtest calls TearDown even after an ASSERT has left the test body early. Hooks that captured
    // locals of that body are therefore dropped here, before another test can call them.
    FileDialogHooks().Run = nullptr;
    MessageDialogHooks() = TMessageDialogHooks();
    // With an error code argument remove_all reports failure instead of throwing, so a leftover
    // file does not turn a passed test into a failed one.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // An empty argument gives the folder itself with a trailing slash, which the tests use where a
  // folder is expected.
  String Path(const std::string& rel) const { return FromUtf8(dir_ + "/" + rel); }
  // An ofstream does not create folders, so the parents are made first. The stream is a temporary
  // and closes at the end of its statement, which puts the content on disk before the caller goes
  // on.
  void Write(const std::string& rel, const std::string& content) {
    fs::create_directories(fs::path(dir_ + "/" + rel).parent_path());
    std::ofstream(dir_ + "/" + rel, std::ios::binary) << content;
  }
  std::string dir_;
};

// A file that cannot be opened reads as an empty string, so compare the result with non-empty text
// when the file must exist.
std::string Slurp(const String& f) {
  std::ifstream in(ToUtf8(f), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// folder + "/STAVIX_" + 32 upper-case hex digits + suffix
bool UniqueNameForm(const std::string& name, const std::string& folder, const std::string& suffix) {
  std::string head = folder + "/STAVIX_";
  // The length is checked first so that the loop and the suffix comparison below stay inside the
  // name.
  if (name.size() != head.size() + 32 + suffix.size() || name.compare(0, head.size(), head) != 0) return false;
  // Lower-case hex digits are refused. The cast is needed because isdigit is undefined for
  // negative char values.
  for (size_t i = head.size(); i < head.size() + 32; ++i)
    if (!std::isdigit(static_cast<unsigned char>(name[i])) && !(name[i] >= 'A' && name[i] <= 'F')) return false;
  return name.compare(head.size() + 32, std::string::npos, suffix) == 0;
}

}  // namespace

// The expected numbers follow from a desktop of 1920 by 1080. Mode 2 centres the window on the
// point: 100 - 300/2 = -50, raised to 0. Mode 1 takes the point as the top left corner: 1800 + 300
// passes the right edge, so left becomes 1920 - 300 = 1620, and 1000 + 200 passes the bottom, so
// top becomes 1080 - 200 - 5 = 875.
TEST(ExtWin, FitWindowPosition) {
  struct Case {
    int x, y, mode, w, h;
    bool ok;
    int left, top;
  } cases[] = {
      {100, 100, 2, 300, 200, true, 0, 0},        // -50 and 0 kept on the desktop
      {400, 300, 1, 300, 200, true, 400, 300},
      {1800, 300, 1, 300, 200, true, 1620, 300},  // moved left to end at the right edge
      {400, 1000, 1, 300, 200, true, 400, 875},   // bottom limit minus 5
      {100, 100, 0, 300, 200, false, 0, 0},
      {-1, 100, 1, 300, 200, false, 0, 0},
  };
  for (const auto& c : cases) {
    int32_t l = 0, t = 0;
    EXPECT_EQ(FitWindowPosition(c.x, c.y, c.mode, c.w, c.h, l, t), c.ok) << c.x << "," << c.y;
    // After a refusal the two output values are not checked, so callers should look at the result
    // first.
    if (c.ok) {
      EXPECT_EQ(l, c.left) << c.x << "," << c.y;
      EXPECT_EQ(t, c.top) << c.x << "," << c.y;
    }
  }
}

namespace {
std::atomic<int> g_messageRounds{0};
}

TEST(ExtWin, WaitSecondsKeepsProcessingMessages) {
  g_messageRounds = 0;
  Ext_Str::SetProcessMessagesHook([] { ++g_messageRounds; });
  WaitSeconds(0);
  EXPECT_EQ(g_messageRounds, 0);  // returns at once
  WaitSeconds(1);
  Ext_Str::SetProcessMessagesHook(nullptr);
  // More than one round shows that the hook runs repeatedly during the second, not just once
  // before or after a single long sleep.
  EXPECT_GT(g_messageRounds, 1);
  EXPECT_TRUE(WaitFinished());
}

TEST(StavixMsgTest, DialogsAreBuiltLoggedAndAnswerTheirDefault) {
  EnsureMessageTablesLoaded();
  std::vector<TStavixMessageDialog> shown;
  std::vector<int> answers;
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int a) {
    shown.push_back(d);
    answers.push_back(a);
  };
  // No Answer hook is set yet, so the call returns the result of the default button, here mrNo.
  int r = MessageDlgButtons(u"Save?", u"Question", TMsgDlgType::mtConfirmation,
                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbNo);
  EXPECT_EQ(r, mrNo);
  ASSERT_EQ(shown.size(), 1u);
  // The default button is counted from 1: mbNo is the second of the three buttons, hence 2.
  EXPECT_EQ(shown[0].DefaultButton, 2);
  EXPECT_EQ(shown[0].ButtonCaptions, (std::vector<String>{GetMessage(1729), GetMessage(1730), GetMessage(1652)}));
  // A default outside the set makes the first button the default.
  EXPECT_EQ(MessageDlgButtons(u"t", u"c", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
                              TMsgDlgBtn::mbYes),
            mrOk);
  // OK-only dialogs have no default button and answer 0.
  EXPECT_EQ(MessageDlgRes(2786, 2787, TMsgDlgType::mtError), mrNone);

  MessageDlgButtonsPos(u"t", u"c", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK, 400, 300, 1);
  EXPECT_EQ(shown.back().Left, 400);
  EXPECT_EQ(shown.back().Top, 300);
  // Negative coordinates put the dialog in the middle of the desktop, whose centre is 960, 540. A
  // dialog 300 wide would get Left = 960 - 150 = 810.
  MessageDlgButtonsPos(u"t", u"c", TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK, -1, -1, 2);
  EXPECT_EQ(shown.back().Left, 960 - shown.back().Width / 2);
  EXPECT_EQ(shown.back().Top, 540 - shown.back().Height / 2);

  // An Answer hook overrides the built-in reply, so even an error box that would return mrNone now
  // returns mrYes.
  MessageDialogHooks().Answer = [](const TStavixMessageDialog&) { return mrYes; };
  EXPECT_EQ(MessageDlgResFmt(10105, {String(u"f")}, 2787, TMsgDlgType::mtError), mrYes);
  EXPECT_EQ(shown.back().Text, GetMessageFmt(10105, {String(u"f")}));
  // There is no fixture to clean up here, and the Log hook refers to the local vectors, so it must
  // go before they do.
  MessageDialogHooks() = TMessageDialogHooks();
}

TEST(StavixMsgTest, TextIsWrappedAtSixtyCharactersByTheSharedLineWrap) {
  std::vector<TStavixMessageDialog> shown;
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { shown.push_back(d); };
  // The path has 15 + 60 + 8 = 83 characters and no blank, so it cannot fit in a line of 60 and
  // offers no place to break.
  const String longPath = u"/data/projects/" + String(60, u'x') + u"/log.txt";
  const String texts[] = {
      u"alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu nu xi omicron\r\nshort",
      u"The file " + longPath + u" could not be opened.",                      // no blank in the path
      u"The layout 'North section of the site, boreholes 1 to 12, with wells' is missing.",  // quoted
  };
  for (const String& text : texts) {
    MessageDlg(text, u"c", TMsgDlgType::mtError);
    // The expected text comes from WrapLines itself. This pins that dialogs use the shared wrap,
    // not where its breaks fall.
    EXPECT_EQ(shown.back().Text, Ext_Str::WrapLines(text, 60)) << ToUtf8(text);
  }
  EXPECT_NE(shown[1].Text.find(longPath), String::npos);  // a path is never cut
  MessageDialogHooks() = TMessageDialogHooks();
}

TEST_F(FilesTest, FileListsAreSortedWithoutDuplicates) {
  Write("a/x.txt", "1");
  Write("a/sub/y.TXT", "2");
  Write("a/sub/ay.dat", "3");
  Write("a/z.dat", "4");
  std::vector<String> list{u"untouched"};
  // An empty folder argument returns without touching the list, while the later calls replace its
  // content.
  GetFileList(String(), u"*", list, true);
  EXPECT_EQ(list, (std::vector<String>{u"untouched"}));
  // Folders and masks are both lists separated by semicolons. The search of a with subfolders
  // reaches a/sub, which is also named directly, yet its files appear once. y.TXT matches *.txt
  // because case is ignored.
  GetFileList(Path("a") + u";" + Path("a/sub/"), u"*.txt;a*", list, true);
  EXPECT_EQ(list, (std::vector<String>{Path("a/sub/ay.dat"), Path("a/sub/y.TXT"), Path("a/x.txt")}));
  GetFileList(Path("a"), u"*.*", list, false);
  EXPECT_EQ(list, (std::vector<String>{Path("a/x.txt"), Path("a/z.dat")}));
  std::vector<String> folders;
  GetSubFolders(Path("a"), folders, true);
  EXPECT_EQ(folders, (std::vector<String>{Path("a/sub")}));
  EXPECT_EQ(GetFileSize(Path("a/x.txt")), 1);
  // A mask is accepted in place of a name. A missing file gives -1, which keeps it apart from an
  // empty file of size 0.
  EXPECT_EQ(GetFileSize(Path("a/*.dat")), 1);
  EXPECT_EQ(GetFileSize(Path("a/none")), -1);
}

TEST_F(FilesTest, CopyRulesFollowTheModeAndKeepTheDate) {
  Write("src.txt", "new");
  Write("dst.txt", "old");
  double date = 45000.5;  // a fixed local date-time
  SetFileDate(Path("src.txt"), date);
  SetFileDate(Path("dst.txt"), date);
  EXPECT_NEAR(GetFileDate(Path("src.txt")), date, 1e-6);
  // Mode 1 copies only a newer source, and equal dates do not count as newer. Mode 0 below copies
  // regardless of the dates.
  EXPECT_FALSE(CopyFileIfNewer(Path("src.txt"), Path("dst.txt"), 1));
  EXPECT_EQ(Slurp(Path("dst.txt")), "old");
  EXPECT_TRUE(CopyFileIfNewer(Path("src.txt"), Path("dst.txt"), 0));
  EXPECT_EQ(Slurp(Path("dst.txt")), "new");
  // A missing target is copied in mode 1 as well, and its folders are created on the way.
  EXPECT_TRUE(CopyFileIfNewer(Path("src.txt"), Path("deep/er/dst.txt"), 1));
  EXPECT_NEAR(GetFileDate(Path("deep/er/dst.txt")), date, 1e-6);  // the copy keeps the date
  EXPECT_FALSE(CopyFileIfNewer(Path("missing"), Path("dst.txt"), 2));
  SetFileDate(Path("src.txt"), date + 1);
  EXPECT_TRUE(FileIsNewer(Path("src.txt"), Path("dst.txt")));
  EXPECT_FALSE(FileIsNewer(Path("dst.txt"), Path("src.txt")));
  // A missing first file gives true although its date reads as 0, so a true result does not prove
  // that the file exists.
  EXPECT_TRUE(FileIsNewer(Path("missing"), Path("src.txt")));
  EXPECT_EQ(GetFileDate(Path("missing")), 0);

  try {
    CopyFileNormal(Path("missing"), Path("dst.txt"));
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
  }
  // A regular file stands where a folder is needed. Creating something below it fails even for
  // root, which a test based on permissions could not promise.
  Write("blocker", "x");
  try {
    CopyFileNormal(Path("src.txt"), Path("blocker/dst.txt"));
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_NE(e.Message().find(GetMessageFmt(1709, {Path("blocker/dst.txt")})), String::npos);
  }
  try {
    ForceFileDirectory(Path("blocker/sub/f.txt"));
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 2759);
  }
  EXPECT_THROW(PrepareFileCreate(Path("blocker/f")), EStavixError);
  // On success the check leaves no file behind.
  PrepareFileCreate(Path("ok.txt"));
  EXPECT_FALSE(FileExists(Path("ok.txt")));
}

TEST_F(FilesTest, TemporaryFilesAndTheirList) {
  String t = GetTempFileName();
  EXPECT_TRUE(FileExists(t));
  EXPECT_EQ(ExtractFileName(t).substr(0, 3), u"STV");
  EXPECT_EQ(ExtractFilePath(t), GetTempPath());

  String a = GetUniqueFileName(Path(""), u"txt"), b = GetUniqueFileName(Path(""), u".txt");
  EXPECT_TRUE(UniqueNameForm(ToUtf8(a), dir_, ".txt")) << ToUtf8(a);
  EXPECT_TRUE(UniqueNameForm(ToUtf8(b), dir_, ".txt")) << ToUtf8(b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(UniqueNameForm(ToUtf8(GetUniqueFileName(Path(""), u"")), dir_, ""));

  CreateTempFileList();
  AddTempFile(t);
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      // The threads add to the list at the same time, each with a file of its own, so a lost entry
      // would show in the count below.
      String f = Path("tmp" + std::to_string(i));
      CreateEmptyFile(f);
      AddTempFile(f);
    });
  for (auto& th : threads) th.join();
  AddTempFile(Path("never-created"));
  // One file from GetTempFileName, four from the threads and one name that was never created make
  // six. Deleting must cope with the missing one and still empty the list.
  EXPECT_EQ(TempFileListSnapshot().size(), 6u);
  DeleteTempFiles();
  EXPECT_FALSE(FileExists(t));
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(FileExists(Path("tmp" + std::to_string(i))));
  EXPECT_TRUE(TempFileListSnapshot().empty());

  AppendLineUTF8(Path("log.txt"), u"\u00e4a");
  AppendLineUTF8(Path("log.txt"), u"b");
  // The literal is split because a hex escape takes as many hex digits as follow: "\xA4a" would
  // read the letter a as part of the number.
  EXPECT_EQ(Slurp(Path("log.txt")), "\xC3\xA4" "a\r\nb\r\n");
  Bytes bytes{1, 2, 0, 255};
  VariantBytesToFile(bytes, Path("bytes.bin"));
  EXPECT_EQ(FileToVariantBytes(Path("bytes.bin")), bytes);
  EXPECT_EQ(RenameFileExt(Path("bytes.bin"), u"dat"), Path("bytes.dat"));
  EXPECT_TRUE(FileExists(Path("bytes.dat")));
  EXPECT_TRUE(TryDeleteFile(Path("bytes.dat")));
  EXPECT_FALSE(TryDeleteFile(Path("bytes.dat")));
}

TEST(FileNames, Manipulation) {
  EXPECT_EQ(FileBaseName(u"/a/b/name.tar.gz"), u"name.tar");
  EXPECT_EQ(RemoveFileExt(u"/a/b/name.txt"), u"/a/b/name");
  // Only the last dot of the file name counts; the dot in the folder b.c is ignored.
  EXPECT_EQ(FileExtNoDot(u"/a/b.c/name..txt"), u"txt");
  EXPECT_EQ(FileExtNoDot(u"/a/b.c/name"), u"");
  EXPECT_EQ(ChangeExt(u"/a/name.txt", u"pdf"), u"/a/name.pdf");
  EXPECT_EQ(ChangeExt(u"/a/name.txt", u".pdf"), u"/a/name.pdf");
  EXPECT_EQ(LastFolderName(u"/a/b/c/"), u"c");
  EXPECT_EQ(LastFolderName(u"C:\\a\\b"), u"b");
  EXPECT_EQ(NumberedFileName(u"/a/n.txt", 3), u"/a/n_3.txt");
  // The thirteen characters between a and b become one underscore each, and so does the dot before
  // txt. The result therefore has no extension left.
  EXPECT_EQ(ValidFileName(u"a?<>|\"'*.,/\\:;b.txt"), u"a_____________b_txt");
  EXPECT_EQ(RelativeFileName(u"/a/b/c/f.txt", u"/a/b/base.ini"), u"c/f.txt");
  EXPECT_EQ(RelativeFileName(u"/a/x/f.txt", u"/a/b/base.ini"), u"../x/f.txt");
  EXPECT_EQ(RelativeFileName(u"/a/b/f.txt", u"/a/b/base.ini"), u"f.txt");
  EXPECT_EQ(AbsoluteFileName(u"../x/f.txt", u"/a/b/base.ini"), u"/a/x/f.txt");
  EXPECT_EQ(AbsoluteFileName(u"/abs/./f.txt", u"/a/b/base.ini"), u"/abs/f.txt");

  EXPECT_EQ(ShortenPath(u"/short.txt", 40), u"/short.txt");
  // The limit is a goal, not a hard maximum: the result has 19 characters for a limit of 10,
  // because the root, the last folder and the file name are kept.
  EXPECT_EQ(ShortenPath(u"/one/two/three/file.txt", 10), u"/.../three/file.txt");
  EXPECT_EQ(ShortenPath(u"C:\\one\\two\\three\\file.txt", 10), u"C:\\...\\three\\file.txt");
  EXPECT_EQ(ShortenPath(u"one/file.txt", 5), u"one/file.txt");
}

TEST_F(FilesTest, PathChecks) {
  Write("f.txt", "x");
  struct Case {
    void (*check)(const String&, int&, String&);
    String path;
    int state;
    uint16_t hintId;
  } cases[] = {
      {CheckFileNotExists, u"", kCheckEmpty, 0},          {CheckFileNotExists, Path("f.txt"), kCheckInvalid, 10105},
      {CheckFileNotExists, Path("g.txt"), kCheckValid, 0}, {CheckFileExists, Path("g.txt"), kCheckInvalid, 3692},
      {CheckFileExists, Path("f.txt"), kCheckValid, 0},    {CheckFolderExists, Path(""), kCheckValid, 0},
      {CheckFolderExists, Path("nope"), kCheckInvalid, 8212}, {CheckFolderExists, u"", kCheckEmpty, 0},
  };
  for (const auto& c : cases) {
    int state = 0;
    // The stale text proves that a check also clears the hint when it has nothing to report;
    // hintId 0 in the table stands for that case.
    String hint = u"stale";
    c.check(c.path, state, hint);
    EXPECT_EQ(state, c.state) << ToUtf8(c.path);
    EXPECT_EQ(hint, c.hintId ? GetMessageFmt(c.hintId, {c.path}) : String()) << ToUtf8(c.path);
  }
}

TEST_F(FilesTest, SaveDialogRejectsAnotherExtensionAndRemembersTheFolder) {
  std::vector<TFileDialogRequest> runs;
  std::vector<String> answers{Path("sub/x.csv"), Path("sub/y.TXT")};
  FileDialogHooks().Run = [&](TFileDialogRequest& r) {
    runs.push_back(r);
    // Once the answers are used up the hook acts as a cancelled dialog, which ends the retry loop
    // if a name is rejected too often.
    if (runs.size() > answers.size()) return false;
    r.FileName = answers[runs.size() - 1];
    return true;
  };
  std::vector<TStavixMessageDialog> dialogs;
  MessageDialogHooks().Log = [&](const TStavixMessageDialog& d, int) { dialogs.push_back(d); };

  String name;
  ASSERT_TRUE(SelectSaveFileNameFilters({u"Text files|*.txt", u"All|*.*"}, name, u"ExportDlg", false));
  // x.csv was refused because its extension differs from txt, which cost one message and a second
  // run. y.TXT passes, as case is ignored.
  EXPECT_EQ(name, Path("sub/y.TXT"));
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].Filter, u"Text files|*.txt|All|*.*");
  EXPECT_EQ(runs[0].DefaultExt, u"txt");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].Text, WrapDialogText(GetMessageFmt(2786, {String(u"txt")}), 60));
  EXPECT_EQ(dialogs[0].Caption, GetMessage(2787));
  EXPECT_EQ(ReadRegString(u"Folders", u"Recent", u"ExportDlg", u""), Path("sub/"));

  // The next dialog starts in the remembered folder; a different extension is accepted when asked.
  runs.clear();
  // Clearing runs also restarts the answers at x.csv, which is now accepted because the last
  // argument is true.
  name.clear();
  ASSERT_TRUE(SelectSaveFileName(u"Text files|*.txt", name, u"ExportDlg", true));
  EXPECT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].InitialDir, Path("sub/"));
  EXPECT_EQ(name, Path("sub/x.csv"));

  FileDialogHooks().Run = nullptr;
  String folder;
  EXPECT_FALSE(SelectFolder(u"Folder", folder, u"ExportDlg", true));  // no user: cancelled
  EXPECT_EQ(folder, Path("sub/"));                                    // preset from the remembered value
}

// A long operation stops only when cancelling is allowed and a front end
// asks for it; without a front end (the service) it always runs to its end.
TEST(SDActionTest, CancelsOnlyWhenAllowedAndRequested) {
  // The object is shared by the whole process, so the callback set below has to be cleared at the
  // end.
  TSAction& a = SDAction();
  ASSERT_EQ(&a, &SDAction());
  struct Case {
    bool frontEnd, requested, withCancel, cancels;
  } cases[] = {
      {false, false, true, false}, {false, false, false, false}, {true, false, true, false},
      {true, true, false, false},  {true, true, true, true},
  };
  for (const Case& c : cases) {
    a.CancelRequested = c.frontEnd ? std::function<bool()>([&c] { return c.requested; }) : nullptr;
    a.Start(uint16_t(5468), 10, {TSDActionOption::sdaOpt_AllowCancel});
    int steps = 0;
    // Cancelling is asked before each step, so an allowed and requested cancel ends the loop with
    // 0 steps; otherwise all 10 are taken.
    for (int i = 0; i < 10 && !a.CheckShowHandCancel(c.withCancel); ++i, ++steps) a.IncProgressPosition();
    a.Stop();
    EXPECT_EQ(steps, c.cancels ? 0 : 10) << c.frontEnd << c.requested << c.withCancel;
  }
  a.CancelRequested = nullptr;
}
