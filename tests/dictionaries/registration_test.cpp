// The dictionary registration: its file, loading by descriptor, saving,
// empty files, in-memory dictionaries and background loading.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionary_fixture.h"

namespace stavix::test {
namespace {

// Works on a dictionary registration together with a library folder of files. Register adds an
// item, WriteDictionaryFile supplies the matching .SSD file, and a load call turns the two into a
// dictionary that the registration keeps and hands out by pointer. Saving is checked by reading
// the written file into a second registration. For background loading, a callback holds the loader
// threads under one mutex and condition variable until the test lets them go, so their number can
// be observed while they are busy.
class Registration : public DictionaryFixture {
 protected:
  void SetUp() override {
    DictionaryFixture::SetUp();
    reg_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  }
  void TearDown() override {
    // The registration goes first, before the base fixture takes down what it set up.
    reg_.reset();
    DictionaryFixture::TearDown();
  }
  // The shown name is derived from the descriptor, so later checks can expect texts such as
  // "COLOUR shown".
  void Register(const String& desc) { reg_->AddRegistrationItem(desc, desc + u" shown", u",;", 0, 1, String()); }
  bool Contains(const std::vector<String>& lines, const String& text) {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  StavixPtr<TSClass_DictionaryRegistration> reg_;
};

TEST_F(Registration, FileNameWinsAndRegistrationSetsTheDescription) {
  // The file carries the descriptor STORED inside, which must not survive the load.
  WriteDictionaryFile(u"SOIL", {{u"S", u"Sand"}}, u"STORED");
  reg_->AddRegistrationItem(u"SOIL", u"Soil kinds", u"+", 1u << dicopt_IsSEP3, 1, String());
  TSClass_Dictionary* d = reg_->LoadDictionary(u"soil", nullptr);
  ASSERT_NE(d, nullptr);
  // The spelling of the load call wins over both the registered SOIL and the stored descriptor.
  EXPECT_EQ(d->GetDescription()->Descriptor(), u"soil");
  EXPECT_EQ(d->GetDescription()->DisplayName(), u"Soil kinds");
  EXPECT_TRUE(d->GetDescription()->IsSEP3());
  // Another letter case finds the same dictionary and item.
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"SOIL"), d);
  EXPECT_EQ(reg_->LoadDictionary(u"Soil", nullptr), d);
  EXPECT_EQ(reg_->GetRegistrationItemByDescriptor(u"sOiL"), reg_->GetRegistrationItemByDescriptor(u"SOIL"));
  // Three spellings have been asked for, and they share one loaded dictionary.
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 1);
  EXPECT_EQ(reg_->GetDefaultNormText(u"S", u"soil"), u"");
  EXPECT_TRUE(reg_->CanUseDictionary(u"SOIL"));
  reg_->UnLoadDictionary(u"SOIL");
  EXPECT_EQ(reg_->GetDictionaryByDescriptor(u"SOIL"), nullptr);
}

TEST_F(Registration, RegistrationFileRoundTrip) {
  Register(u"SOIL");
  Register(u"COLOUR");
  reg_->SaveDictionaryRegistration(true, false, syslib_);
  auto bytes = ReadBytes(syslib_ + u"DICREG.SYS");
  const std::string id = "Stavix20-DICREG";
  // The checks below read up to the byte at 5 + 15 = 20, so the file must be longer than those 21
  // bytes.
  ASSERT_GT(bytes.size(), 6 + id.size());
  // Stored with the low byte first: 3 + 8 * 256 = 2051.
  EXPECT_EQ(bytes[0] | (bytes[1] << 8), 2051);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + long(id.size())), id);
  EXPECT_EQ(bytes[4 + id.size()], 2);
  EXPECT_EQ(bytes[5 + id.size()], 2);
  auto back = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  back->LoadStavixClassFromFile(ToUtf8(syslib_ + u"DICREG.SYS"));
  ASSERT_EQ(back->RegistrationItems()->Count(), 2);
  EXPECT_EQ(back->GetDictionaryName(u"colour"), u"COLOUR shown");
  back->SortRegistrationItems();
  EXPECT_EQ(back->RegistrationItems()->ItemAt(0)->Descriptor(), u"COLOUR");
}

TEST_F(Registration, LoadFailures) {
  Register(u"GONE");
  // "$" descriptors exist only in memory.
  EXPECT_EQ(reg_->LoadDictionary(u"$GEGTYPE", nullptr), nullptr);
  auto lines = ErrorLines([&] { reg_->LoadDictionary(u"GONE", nullptr); });
  ASSERT_FALSE(lines.empty());
  // The lines run from the cause to the outermost message, so the failed load of the dictionary is
  // the last one and the missing file comes before it.
  EXPECT_EQ(lines.back(), GetMessageFmt(1745, {u"GONE"}));
  EXPECT_TRUE(Contains(lines, GetMessageFmt(3692, {syslib_ + u"GONE.SSD"})));
  EXPECT_FALSE(reg_->CanUseDictionary(u"GONE"));

  // A missing registration file raises the file loader's chain.
  auto other = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  lines = ErrorLines([&] { other->LoadStavixClassFromFile(ToUtf8(syslib_ + u"DICREG.SYS")); });
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], GetMessageFmt(3692, {syslib_ + u"DICREG.SYS"}));
  EXPECT_EQ(lines[1], GetMessageFmt(1686, {syslib_ + u"DICREG.SYS"}));
}

TEST_F(Registration, DescriptorsThatAreNoPlainFileNamesAreRefused) {
  // A dictionary file outside the system library must not be reachable.
  WriteDictionaryFile(u"OUTSIDE", {{u"A", u"a"}});
  // A real file is moved out of the library, so that the refusal is not put down to a file that
  // exists nowhere.
  std::filesystem::rename(ToUtf8(syslib_ + u"OUTSIDE.SSD"), dir_ / "OUTSIDE.SSD");
  for (const char16_t* desc : {u"../OUTSIDE", u"sub/X", u"sub\\X", u"..", u""}) {
    auto lines = ErrorLines([&] { reg_->LoadStreamDictionary(desc); });
    ASSERT_FALSE(lines.empty()) << ToUtf8(desc);
    EXPECT_EQ(lines.back(), GetMessageFmt(1745, {String(desc)}));
    // A refused descriptor reports the same chain as a missing file: first the path, then the
    // dictionary. This holds for the empty descriptor too.
    EXPECT_EQ(lines.front(), GetMessageFmt(3692, {syslib_ + desc + u".SSD"}));
  }
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 0);
}

TEST_F(Registration, OldLayoutFileRaisesTheLoaderChain) {
  // The length is given because the second byte is zero and would otherwise end the string after
  // one character. The temporary stream closes at the end of the statement, so the bytes are in
  // the file before it is loaded.
  std::ofstream(ToUtf8(syslib_ + u"OLD.SSD"), std::ios::binary) << std::string("\x07\x00\x01\x02\x03\x04\x05\x06", 8);
  auto lines = ErrorLines([&] { reg_->LoadStreamDictionary(u"OLD"); });
  ASSERT_GE(lines.size(), 3u);
  // The cause comes first and names the identification the loader expected to find.
  EXPECT_EQ(lines[0], GetMessageFmt(1633, {u"Stavix20-DICSTM"}));
  EXPECT_EQ(lines.back(), GetMessageFmt(1745, {u"OLD"}));
}

TEST_F(Registration, SavingLeavesOutGroundDescriptionItemsButKeepsThem) {
  Register(u"SOIL");
  // The last argument ties the item to a ground-description configuration, and this is what keeps
  // it out of the file.
  reg_->AddRegistrationItem(u"UGLDIC", u"From a configuration", u",", 0, 1, u"UGL1");
  Register(u"ROCK");
  reg_->SaveDictionaryRegistration(true, false, syslib_);
  ASSERT_EQ(reg_->RegistrationItems()->Count(), 3);
  // Registered second, the item is now last. Saving keeps it but changes its position, so an index
  // taken before a save may no longer fit.
  EXPECT_EQ(reg_->RegistrationItems()->ItemAt(2)->Descriptor(), u"UGLDIC");
  EXPECT_EQ(reg_->RegistrationItems()->ItemAt(2)->Dic_UGLConfigDescriptor, u"UGL1");
  auto back = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  back->LoadStavixClassFromFile(ToUtf8(syslib_ + u"DICREG.SYS"));
  EXPECT_EQ(back->RegistrationItems()->Count(), 2);
  EXPECT_FALSE(back->HasRegistrationItem(u"UGLDIC"));

  // A failed write keeps them too.
  EXPECT_ANY_THROW(reg_->SaveDictionaryRegistration(true, false, syslib_ + u"missing/"));
  EXPECT_EQ(reg_->RegistrationItems()->Count(), 3);
}

TEST_F(Registration, CreateEmptyFilesNeverOverwrites) {
  WriteDictionaryFile(u"SOIL", {{u"S", u"Sand"}});
  Register(u"SOIL");
  Register(u"NEW");
  const auto before = ReadBytes(syslib_ + u"SOIL.SSD");
  reg_->CreateEmptyFiles(syslib_, String());
  EXPECT_EQ(ReadBytes(syslib_ + u"SOIL.SSD"), before);
  // Loaded in the ordinary way, so the new file must be a complete dictionary. It holds the code
  // D, and its tree root carries the shown name.
  TSClass_Dictionary* d = reg_->LoadDictionary(u"NEW", nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->SEARCH_DefaultLong(u"D", false), u"Dummy");
  EXPECT_EQ(d->GetDictionaryTree()->RootNode()->NodeName(), u"NEW shown");
}

TEST_F(Registration, SaveDictionaryWritesTheLoadedOne) {
  WriteDictionaryFile(u"SOIL", {{u"S", u"Sand"}});
  TSClass_Dictionary* d = reg_->LoadDictionary(u"SOIL", nullptr);
  // The change is made in memory only, so finding Clay in the copy proves that the loaded state
  // was saved and not the old file.
  d->GetCodes()->AddCode(u"C")->SetDefaultLong(u"Clay");
  d->REFRESH_CodesRuntimes();
  std::filesystem::create_directories(dir_ / "OUT");
  reg_->SaveDictionary(u"SOIL", FromUtf8((dir_ / "OUT").string() + "/"));
  auto back = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  back->LoadStavixClassFromFile((dir_ / "OUT" / "SOIL.SSD").string());
  EXPECT_EQ(back->SEARCH_DefaultLong(u"C", false), u"Clay");
  // The folder is not created on the way; the failure ends with a message that uses the display
  // name, not the descriptor.
  auto lines = ErrorLines([&] { reg_->SaveDictionary(u"SOIL", syslib_ + u"nofolder/"); });
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), GetMessageFmt(1868, {d->GetDescription()->DisplayName()}));
}

TEST_F(Registration, InMemoryDictionaryFromLines) {
  // A line is code, long text and norm text with tabs between them. The second A, C without a
  // text, D without a tab and the line without a code are dropped, which leaves A, B and E. The
  // text of B is trimmed to "Sand", which A already has, so it becomes "Sand [B]" with 8
  // characters, the longest of the three.
  const std::vector<String> lines = {u"A\tSand\tS", u"B\t Sand ", u"A\tOther", u"C\t", u"D", u"\tX", u"E\tGravel"};
  TSClass_Dictionary* d = reg_->CreateInMemDic(u"%IMD1", u"Test", 3, &lines);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetCodes()->Count(), 3);
  EXPECT_EQ(d->SEARCH_DefaultLong(u"A", false), u"Sand");
  EXPECT_EQ(d->SEARCH_CODEGetDefaultNormText(u"A"), u"S");
  EXPECT_EQ(d->SEARCH_DefaultLong(u"B", false), u"Sand [B]");
  EXPECT_EQ(d->MaxLongLen, 8);
  EXPECT_TRUE(d->GetDescription()->IsInMem());
  EXPECT_TRUE(reg_->CanUseDictionary(u"%imd1"));
  // Building it again replaces the old one.
  EXPECT_NE(reg_->CreateInMemDic(u"%IMD1", u"Test", 3, nullptr), nullptr);
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 1);
}

TEST_F(Registration, CopyDictionariesByList) {
  WriteDictionaryFile(u"SOIL", {{u"S", u"Sand"}});
  auto source = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  source->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  // The test does not create this folder, so the copying has to do it.
  const String dest = FromUtf8((dir_ / "DEST").string() + "/");
  reg_->CopyDictionariesByList({u"SOIL", u"../SOIL"}, source.get(), syslib_, dest);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "DEST" / "SOIL.SSD"));
  EXPECT_EQ(reg_->GetDictionaryName(u"SOIL"), u"Soil");
  // The entry "../SOIL" is no plain file name and brings in neither a file nor an item.
  EXPECT_EQ(reg_->RegistrationItems()->Count(), 1);
}

// Background loading: a loader reports here before it loads, and waits
// until the test lets it go on.
class BackgroundLoading : public Registration {
 protected:
  void SetUp() override {
    Registration::SetUp();
    for (int i = 0; i < 8; ++i) {
      const String desc = u"D" + IntToStr(i);
      Register(desc);
      descriptors_.push_back(desc);
      // D5 is registered without a file, so its load fails while the other seven succeed.
      if (i != 5) WriteDictionaryFile(desc, {{u"A", u"a" + IntToStr(i)}});
    }
    // Runs in the loader threads, so all counters are changed under m_. A loader counts itself in
    // before it waits and out after it, which makes inside_ the number held at this moment.
    reg_->OnBackgroundLoad = [this](const String& desc) {
      std::unique_lock<std::mutex> lk(m_);
      started_.push_back(desc);
      ++inside_;
      maxInside_ = std::max(maxInside_, inside_);
      maxLoaders_ = std::max(maxLoaders_, reg_->DictionaryLoaders());
      cv_.notify_all();
      // Waiting releases m_, so the next loader can come in and report. Once open_ is true it
      // stays so, and loaders that start later pass straight through.
      cv_.wait(lk, [&] { return open_; });
      --inside_;
    };
  }
  // The flag is set under the mutex, so a loader about to wait cannot miss the wake-up.
  void Open() {
    std::lock_guard<std::mutex> lk(m_);
    open_ = true;
    cv_.notify_all();
  }
  std::vector<String> descriptors_;
  std::mutex m_;
  std::condition_variable cv_;
  std::vector<String> started_;
  int inside_ = 0, maxInside_ = 0, maxLoaders_ = 0;
  bool open_ = false;
};

TEST_F(BackgroundLoading, AtMostFiveLoadersAndAFailureIsNotQueuedAgain) {
  reg_->PreLoadDictionaries(descriptors_);
  {
    // Five loaders reach their load; no sixth starts while they are busy.
    std::unique_lock<std::mutex> lk(m_);
    // The time is only an upper limit; the wait ends as soon as the fifth loader has reported.
    ASSERT_TRUE(cv_.wait_for(lk, std::chrono::seconds(20), [&] { return inside_ == 5; }));
  }
  EXPECT_EQ(reg_->DictionaryLoaders(), 5);
  // Open locks m_ itself, which is why the lock above had to end with its block.
  Open();
  reg_->WaitForDictionaryLoaders();
  // With the loaders gone, the counters can be read without the mutex.
  EXPECT_EQ(maxInside_, 5);
  EXPECT_LE(maxLoaders_, 5);
  EXPECT_EQ(started_.size(), 8u);
  // Eight were queued and D5 failed, so seven are loaded.
  EXPECT_EQ(reg_->LoadedDictionaryCount(), 7);
  EXPECT_TRUE(reg_->GetRegistrationItemByDescriptor(u"D5")->ThreadLoaderException);
  EXPECT_FALSE(reg_->GetRegistrationItemByDescriptor(u"D4")->ThreadLoaderException);

  // Cleared so that only the second round is counted. Seven dictionaries are loaded and D5 is
  // marked as failed, so nothing may start.
  started_.clear();
  reg_->PreLoadDictionaries(descriptors_);
  reg_->WaitForDictionaryLoaders();
  EXPECT_TRUE(started_.empty());
  EXPECT_EQ(reg_->DictionaryLoaders(), 0);
}

TEST_F(BackgroundLoading, ANeedingCallerStopsTheQueueAndWaits) {
  reg_->PreLoadDictionaries(descriptors_);
  {
    std::unique_lock<std::mutex> lk(m_);
    ASSERT_TRUE(cv_.wait_for(lk, std::chrono::seconds(20), [&] { return inside_ == 5; }));
  }
  // The call below blocks until the loaders are done, so another thread has to release them. The
  // short sleep gives the call time to begin waiting first.
  std::thread opener([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Open();
  });
  TSClass_Dictionary* d = reg_->NeedStreamDictionary(u"D7");
  opener.join();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(reg_->DictionaryLoaders(), 0);
  EXPECT_EQ(started_.size(), 5u);  // the rest were taken off the queue
}

TEST_F(Registration, ParallelLookupsAndLoadsLoadEachDictionaryOnce) {
  std::vector<String> descs;
  for (int i = 0; i < 12; ++i) {
    descs.push_back(u"P" + IntToStr(i));
    Register(descs.back());
    WriteDictionaryFile(descs.back(), {{u"A", u"a"}, {u"B", u"b" + IntToStr(i)}});
  }
  // The first four may still be loading in the background when the threads ask for them.
  reg_->PreLoadDictionaries({descs.begin(), descs.begin() + 4});
  // Each thread writes only to its own row, so the pointers need no lock.
  std::vector<std::vector<TSClass_Dictionary*>> seen(8, std::vector<TSClass_Dictionary*>(descs.size()));
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (size_t k = 0; k < descs.size(); ++k) {
        // Threads start three places apart: thread 1 begins at 3, thread 2 at 6, and thread 4 at 0
        // again (12 % 12). Some therefore ask for the same dictionary at once and others for
        // different ones.
        const size_t i = (k + size_t(t) * 3) % descs.size();
        // The result does not matter; the lookup is there to run alongside the loads of other
        // threads.
        reg_->GetDictionaryByDescriptor(descs[i]);
        TSClass_Dictionary* d = t % 2 ? reg_->LoadDictionary(descs[i], nullptr) : reg_->LoadStreamDictionary(descs[i]);
        seen[size_t(t)][i] = d;
        if (!d || d->SEARCH_DefaultLong(u"B", false) != u"b" + IntToStr(int64_t(i))) ++failures;
        reg_->GetDefaultNormText(u"A", descs[(i + 1) % descs.size()]);
      }
    });
  for (auto& th : threads) th.join();
  reg_->WaitForDictionaryLoaders();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(reg_->LoadedDictionaryCount(), int(descs.size()));
  // A dictionary loaded twice would show as two different addresses, even with equal contents.
  for (size_t i = 0; i < descs.size(); ++i)
    for (int t = 1; t < 8; ++t) EXPECT_EQ(seen[size_t(t)][i], seen[0][i]);
}

// The dictionary a ground-description configuration names for a field comes
// from the global registration, also when a definition folder's registration asks.
TEST_F(Registration, GroundDescriptionDictionaryComesFromTheGlobalRegistration) {
  // Static, so that the lambda passed on below can use it without a capture.
  static TSClass_DictionaryRegistration* global = nullptr;
  auto globalReg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  global = globalReg.get();
  TSClass_Dictionary* inMem = global->CreateInMemDic(u"%IMDSOIL", u"Soil", 1, nullptr);
  SetGlobalDictionaryRegistration([] { return global; });
  auto& n = DictionaryNeighbourServices();
  // Answers with the same descriptor for whatever it is asked; the dictionary itself exists only
  // in the global registration.
  n.UGLDictionary = [](const String&, const String&, String& dictionary) {
    dictionary = u"%IMDSOIL";
    return true;
  };
  TSClass_Dictionary* found = nullptr;
  EXPECT_NO_THROW(found = reg_->UGL_GetDictionary(u"UGL1", u"PETRO"));
  // The same address, so the dictionary was found and not loaded or copied into the asking
  // registration.
  EXPECT_EQ(found, inMem);
  // The hooks outlive the test while globalReg does not, so they are reset before it is released.
  n.UGLDictionary = nullptr;
  SetGlobalDictionaryRegistration(nullptr);
  global = nullptr;
}

}  // namespace
}  // namespace stavix::test
