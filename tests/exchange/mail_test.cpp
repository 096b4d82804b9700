// Sending data by mail: the SMTP transport against a loopback sink the test
// starts (accepted, refused recipient, closed port, no server, no
// recipient), and the send-data method over a database node: its archive,
// the support subject, the attachments it builds and deletes, and a failed
// fill that sends nothing. Over the demo: what the project, query and
// single-object modes pack (a query's objects from their own projects), the
// layout attachment, each read back from the mail the sink received, and a
// cancelled or empty query copy that sends nothing.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <regex>
#include <string>
#include <thread>

#include "ExportSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_StringResources.h"
#include "exchange/MAIL_SendData.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "publication_fixture.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A loopback SMTP server that keeps every message it receives; a recipient
// starting "unknown" is refused with 550.
class SmtpSink {
 public:
  SmtpSink() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    ::listen(fd_, 4);
    thread_ = std::thread([this] { Serve(); });
  }
  ~SmtpSink() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  String Url() const { return u"smtp://127.0.0.1:" + IntToStr(port_); }
  std::vector<std::string> Messages() {
    std::lock_guard lock(m_);
    return messages_;
  }
  // Every command line received (outside the messages' data).
  std::vector<std::string> Commands() {
    std::lock_guard lock(m_);
    return commands_;
  }
  uint16_t Port() const { return port_; }

 private:
  void Serve() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string buffer;
      auto line = [&]() -> std::string {
        for (;;) {
          const size_t nl = buffer.find('\n');
          if (nl != std::string::npos) {
            std::string l = buffer.substr(0, nl + 1);
            buffer.erase(0, nl + 1);
            return l;
          }
          char b[4096];
          const ssize_t n = ::recv(c, b, sizeof b, 0);
          if (n <= 0) return std::string();
          buffer.append(b, size_t(n));
        }
      };
      auto send = [&](const std::string& s) { ::send(c, (s + "\r\n").data(), s.size() + 2, MSG_NOSIGNAL); };
      send("220 sink");
      for (std::string l = line(); !l.empty(); l = line()) {
        {
          std::lock_guard lock(m_);
          commands_.push_back(l);
        }
        if (l.rfind("EHLO", 0) == 0 || l.rfind("HELO", 0) == 0) {
          send("250 sink");
        } else if (l.rfind("RCPT", 0) == 0) {
          send(l.find("<unknown") != std::string::npos ? "550 no such user" : "250 ok");
        } else if (l.rfind("DATA", 0) == 0) {
          send("354 go on");
          std::string data;
          for (std::string d = line(); !d.empty() && d != ".\r\n"; d = line()) data += d;
          {
            std::lock_guard lock(m_);
            messages_.push_back(data);
          }
          send("250 stored");
        } else if (l.rfind("QUIT", 0) == 0) {
          send("221 bye");
          break;
        } else {
          send("250 ok");
        }
      }
      ::close(c);
    }
  }
  int fd_ = -1;
  uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex m_;
  std::vector<std::string> messages_;
  std::vector<std::string> commands_;
};

class Mail : public test::XmlFixture {
 protected:
  TMailSettings Settings() const {
    TMailSettings s;
    s.SMTPServer = sink_.Url();
    s.Sender = u"stavix@example.org";
    s.Recipient = u"office@example.org";
    s.SupportAddress = u"support@example.org";
    return s;
  }
  SmtpSink sink_;
};

TEST_F(Mail, TransportAnswersTheResultTexts) {
  const String file = FromUtf8((dir_ / "a.ZIP").string());
  std::ofstream(ToUtf8(file)) << "PK";
  TMailResult r = SendMailSMTP(Settings(), u"Stavix: a", String(), {file}, String(), String());
  EXPECT_TRUE(r.Sent);
  EXPECT_EQ(r.Text, GetMessage(5356));
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_NE(sink_.Messages()[0].find("Subject: Stavix: a"), std::string::npos);
  EXPECT_NE(sink_.Messages()[0].find("filename=\"a.ZIP\""), std::string::npos);
  // The headers internet mail requires, and a message id in the sender's domain.
  EXPECT_NE(sink_.Messages()[0].find("From: <stavix@example.org>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(sink_.Messages()[0],
                                std::regex("\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d\\d "
                                           "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) \\d{4} "
                                           "\\d\\d:\\d\\d:\\d\\d \\+0000\r\n")))
      << sink_.Messages()[0].substr(0, 400);
  EXPECT_TRUE(std::regex_search(sink_.Messages()[0],
                                std::regex("\r\nMessage-ID: <[0-9a-f]{32}\\.\\d+@example\\.org>\r\n")));
  EXPECT_NE(sink_.Commands()[1].find("MAIL FROM:<stavix@example.org>"), std::string::npos) << sink_.Commands()[1];

  struct Case {
    String Server, Recipient;
    const char16_t* Expected;
  };
  const uint16_t closed = [] {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
  }();
  for (const Case& c : {Case{sink_.Url(), u"unknown@example.org", u"MAPI_E_UNKNOWN_RECIPIENT: "},
                        Case{u"smtp://127.0.0.1:" + IntToStr(closed), u"x@example.org", u"MAPI_E_NETWORK_FAILURE: "},
                        Case{sink_.Url(), u"no address", u"MAPI_E_INVALID_RECIPS"},
                        Case{String(), u"x@example.org", u""}}) {
    TMailSettings s = Settings();
    s.SMTPServer = c.Server;
    s.Recipient = String();
    r = SendMailSMTP(s, u"s", String(), {}, String(), c.Recipient);
    EXPECT_FALSE(r.Sent) << ToUtf8(c.Expected);
    if (c.Server.empty())
      EXPECT_EQ(r.Text, GetMessage(5463));
    else
      EXPECT_TRUE(StartsWithText(r.Text, c.Expected)) << ToUtf8(r.Text);
  }
  EXPECT_EQ(sink_.Messages().size(), 1u);

  // A send interrupted by its abort check is reported as such and delivers nothing.
  r = SendMailSMTP(Settings(), u"Stavix: a", String(), {file}, String(), String(), [] { return true; });
  EXPECT_FALSE(r.Sent);
  EXPECT_EQ(r.Text, GetMessage(5361));
  EXPECT_EQ(sink_.Messages().size(), 1u);
}

// The configuration backup is named by its message, made a valid file name.
TEST_F(Mail, TheConfigurationArchiveIsNamedByItsMessage) {
  const fs::path data = dir_ / "programdata";
  fs::create_directories(data / "CONFIG");
  std::ofstream((data / "STAVIX.INI").string()) << "[Stavix]\n";
  std::ofstream((data / "CONFIG" / "a.cfg").string()) << "a";
  auto design = TS_Stavix::CreateRoot<TSClass_SolutionDesign>();
  auto* entry = static_cast<TSClass_StringResourceEntry*>(
      design->StringResources()->AddClassToCollection(TSClass_StringResourceEntry::StaticClassInfo()));
  entry->SetPVWord32(1, 2712);
  entry->SetPVString(TSClass_StringResourceEntry::LanguageIdent(TResourceLanguage::sstr_english), u"Geo/setup");
  CurrentSolutionDesign() = design.get();
  String archive;
  try {
    archive = BackupConfiguration(FromUtf8(data.string() + "/"), FromUtf8(dir_.string() + "/"), String());
  } catch (...) {
    CurrentSolutionDesign() = nullptr;
    throw;
  }
  CurrentSolutionDesign() = nullptr;
  EXPECT_EQ(ExtractFileName(archive), u"Geo_setup.ZIP");
  std::vector<std::string> names;
  int error = 0;
  zip_t* z = zip_open(ToUtf8(archive).c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(z, nullptr);
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) names.push_back(zip_get_name(z, zip_uint64_t(i), 0));
  zip_discard(z);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"CONFIG/a.cfg", "STAVIX.INI"}));
}

// Only a server on this machine gets the mail and the login without TLS; the
// host is the one libcurl connects to, not a prefix of the URL's text.
TEST_F(Mail, OnlyLiteralLoopbackHostsGoWithoutTLS) {
  struct Case {
    const char16_t* Url;
    bool Loopback;
  };
  for (const Case& c : {Case{u"smtp://127.0.0.1:25", true}, Case{u"smtp://127.4.5.6", true},
                        Case{u"smtp://localhost", true}, Case{u"SMTP://LocalHost:2525", true},
                        Case{u"smtp://[::1]:25", true}, Case{u"smtp://user:pw@127.0.0.1:25", true},
                        Case{u"smtp://127.0.0.1@otherhost:25", false}, Case{u"smtp://127.evil.example", false},
                        Case{u"smtp://[::1]@otherhost", false}, Case{u"smtp://localhost.example.org", false},
                        Case{u"smtp://mail.localhost", false}, Case{u"smtp://otherhost/127.0.0.1", false},
                        Case{u"smtp://128.0.0.1", false}, Case{u"smtp://[::2]", false}, Case{u"127.0.0.1", false}})
    EXPECT_EQ(SmtpServerIsLoopback(c.Url), c.Loopback) << ToUtf8(c.Url);

  // "127.0.0.1@mail.localhost": the user part looks like a loopback address,
  // the host (which libcurl resolves to this machine without asking DNS) is
  // not one, so TLS is demanded; the sink offers none and gets no login.
  TMailSettings s = Settings();
  s.SMTPServer = u"smtp://127.0.0.1@mail.localhost:" + IntToStr(sink_.Port());
  s.SMTPUser = u"user";
  s.SMTPPassword = u"secret";
  const TMailResult r = SendMailSMTP(s, u"s", u"body", {}, String(), String());
  EXPECT_FALSE(r.Sent) << ToUtf8(r.Text);
  EXPECT_TRUE(StartsWithText(r.Text, u"MAPI_E_NETWORK_FAILURE: ")) << ToUtf8(r.Text);
  for (const std::string& command : sink_.Commands()) EXPECT_EQ(command.rfind("AUTH", 0), std::string::npos);
  EXPECT_TRUE(sink_.Messages().empty());
}

// No result text carries a password of the URL; a mail without a sender
// address is refused before anything is sent.
TEST_F(Mail, RefusedMailsNameNoCredentialsAndNeedASender) {
  TMailSettings s = Settings();
  s.SMTPServer = u"http://user:secret@mail.example.org:25/";
  TMailResult r = SendMailSMTP(s, u"s", String(), {}, String(), String());
  EXPECT_FALSE(r.Sent);
  EXPECT_TRUE(StartsWithText(r.Text, u"MAPI_E_FAILURE: ")) << ToUtf8(r.Text);
  EXPECT_EQ(r.Text.find(u"secret"), String::npos) << ToUtf8(r.Text);
  EXPECT_EQ(r.Text.find(u"user"), String::npos) << ToUtf8(r.Text);
  EXPECT_NE(r.Text.find(u"mail.example.org"), String::npos) << ToUtf8(r.Text);

  for (const String& user : {String(), String(u"user")}) {
    s = Settings();
    s.Sender = String();
    s.SMTPUser = user;
    r = SendMailSMTP(s, u"s", String(), {}, String(), String());
    EXPECT_FALSE(r.Sent);
    EXPECT_NE(r.Text.find(u"no sender address"), String::npos) << ToUtf8(r.Text);
  }
  // SMTPUser stands in for a missing Sender when it is an address.
  s.SMTPUser = u"login@example.org";
  r = SendMailSMTP(s, u"s", String(), {}, String(), String());
  EXPECT_TRUE(r.Sent) << ToUtf8(r.Text);
  ASSERT_EQ(sink_.Messages().size(), 1u);
  EXPECT_NE(sink_.Messages()[0].find("From: <login@example.org>"), std::string::npos);
}

TEST_F(Mail, DatabaseNodePacksTheDatabaseFileAndSupportMailsNameTheBuild) {
  const String dbFile = FromUtf8((dir_ / "Field data.db").string());
  std::ofstream(ToUtf8(dbFile)) << "SQLite format 3";
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Field data");
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + dbFile, String(), true);
  auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodSendData>();
  method->Database = &db;
  method->MailSettings = Settings();
  method->DataSendMode = TSendDataMode::tsdm_Database;
  method->Support = true;
  method->IncludeLayout = true;  // but no graphic: no layout archive
  method->IncludeConfig = true;
  method->Run();
  EXPECT_TRUE(method->Result.Sent) << ToUtf8(method->Result.Text);
  EXPECT_EQ(method->AttachmentNames, (std::vector<String>{u"Field data.ZIP", u"Stavix configuration.ZIP"}));
  ASSERT_EQ(sink_.Messages().size(), 1u);
  const std::string mail = sink_.Messages()[0];
  EXPECT_NE(mail.find("Subject: Stavix: Field data; Stavix-Build: " + ToUtf8(StavixBuildIdentifier())),
            std::string::npos);
  EXPECT_NE(mail.find("StavixSupport <support@example.org>"), std::string::npos);
  db.SDO_CloseDataBase();
}

TEST_F(Mail, FailedFillRaises6030AndSendsNothing) {
  // The project database cannot be filled: no template in the system library.
  std::ofstream(ToUtf8(syslib_ + u"dbtemplate04.sys")) << "not a database";
  auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodSendData>();
  method->MailSettings = Settings();
  method->DataSendMode = TSendDataMode::tsdm_Project;
  try {
    method->Run();
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_NE(GetErrorText(e, false).find(GetMessage(6030)), String::npos) << ToUtf8(GetErrorText(e, false));
  }
  EXPECT_TRUE(sink_.Messages().empty());
}

// ------------------------------------------------------------------ over the demo

// One attachment of a received mail: its file name and its decoded bytes.
struct MailAttachment {
  std::string Name;
  std::string Data;
};

std::string DecodeBase64(const std::string& text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    else if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    else if (c >= '0' && c <= '9') v = c - '0' + 52;
    else if (c == '+') v = 62;
    else if (c == '/') v = 63;
    else continue;
    value = value << 6 | unsigned(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += char((value >> bits) & 0xFF);
    }
  }
  return out;
}

// The attachments of a MIME message in their order: each part with a file
// name, its base64 body up to the next boundary line.
std::vector<MailAttachment> Attachments(const std::string& mail) {
  std::vector<MailAttachment> result;
  for (size_t at = mail.find("filename=\""); at != std::string::npos; at = mail.find("filename=\"", at + 1)) {
    const size_t begin = at + 10;
    MailAttachment a;
    a.Name = mail.substr(begin, mail.find('"', begin) - begin);
    const size_t body = mail.find("\r\n\r\n", begin);
    if (body == std::string::npos) break;
    const size_t end = mail.find("\r\n--", body);
    a.Data = DecodeBase64(mail.substr(body + 4, end == std::string::npos ? std::string::npos : end - body - 4));
    result.push_back(std::move(a));
  }
  return result;
}

// The entries of a zip archive (in their order) with their bytes.
std::vector<std::pair<std::string, std::string>> ZipEntries(const std::filesystem::path& file) {
  std::vector<std::pair<std::string, std::string>> entries;
  int error = 0;
  zip_t* z = zip_open(file.string().c_str(), ZIP_RDONLY, &error);
  if (!z) {
    ADD_FAILURE() << "no zip archive: " << file;
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(z, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(z, zip_uint64_t(i), 0, &st);
    std::string data(size_t(st.size), '\0');
    if (zip_file_t* f = zip_fopen_index(z, zip_uint64_t(i), 0)) {
      zip_fread(f, data.data(), st.size);
      zip_fclose(f);
    }
    entries.emplace_back(st.name, std::move(data));
  }
  zip_discard(z);
  return entries;
}

// Runs 7z with the arguments (its output discarded); answers its exit status.
int Run7z(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string program = "7z";
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "7z", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// TMPDIR set to a folder for the scope of a test step.
class TempFolderScope {
 public:
  explicit TempFolderScope(const std::filesystem::path& folder) {
    if (const char* t = std::getenv("TMPDIR")) saved_ = t, had_ = true;
    std::filesystem::create_directories(folder);
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TempFolderScope() {
    if (had_)
      ::setenv("TMPDIR", saved_.c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::string saved_;
  bool had_ = false;
};

class SendDataDemo : public pubtest::PublicationFixture {
 protected:
  static void SetUpTestSuite() { StartDemoCore("senddata"); }

  // A method for the element mailing to the sink, run; answers the sent
  // mail's attachments (none when nothing was sent).
  std::vector<MailAttachment> Send(TSOM_Elementar* element, TSClass_Graphic* layout = nullptr,
                                   const std::function<void(TSClass_PublicationMethodSendData&)>& prepare = nullptr) {
    method_ = TS_Stavix::CreateRoot<TSClass_PublicationMethodSendData>();
    method_->Database = Db();
    method_->SOMClass = element;
    method_->InitMethod();
    method_->MailSettings.SMTPServer = sink_.Url();
    method_->MailSettings.Sender = u"stavix@example.org";
    method_->MailSettings.Recipient = u"office@example.org";
    method_->IncludeLayout = layout != nullptr;
    method_->SGrafik = layout;
    if (prepare) prepare(*method_);
    const size_t before = sink_.Messages().size();
    // The method's files live in a folder of its own in the temporary
    // folder, removed in every case.
    const fs::path temp = folder_ / "tmp";
    {
      TempFolderScope scope(temp);
      method_->Run();
    }
    EXPECT_TRUE(fs::is_empty(temp)) << "the method's files are left behind";
    const std::vector<std::string> mails = sink_.Messages();
    EXPECT_EQ(method_->Result.Sent, mails.size() == before + 1) << ToUtf8(method_->Result.Text);
    return mails.size() == before ? std::vector<MailAttachment>() : Attachments(mails.back());
  }

  // The SQLite project database that the archive holds as its only entry,
  // named entry, written out; empty when the archive is otherwise.
  fs::path Unpack(const MailAttachment& archive, const std::string& entry) {
    const fs::path zipFile = folder_ / archive.Name;
    pubtest::WriteBytes(zipFile, archive.Data);
    const auto entries = ZipEntries(zipFile);
    if (entries.size() != 1 || entries[0].first != entry) {
      ADD_FAILURE() << archive.Name << " holds " << entries.size() << " entries, the first "
                    << (entries.empty() ? std::string() : entries[0].first);
      return fs::path();
    }
    const fs::path db = folder_ / entries[0].first;
    pubtest::WriteBytes(db, entries[0].second);
    return db;
  }

  // The database of the only attachment, the archive "<name>.ZIP" holding
  // "<name>.db" (empty after a reported failure).
  fs::path PackedDatabase(const std::vector<MailAttachment>& attachments, const std::string& name) {
    if (attachments.size() != 1) {
      ADD_FAILURE() << attachments.size() << " attachments instead of one";
      return fs::path();
    }
    EXPECT_EQ(attachments[0].Name, name + ".ZIP");
    return Unpack(attachments[0], name + ".db");
  }

  using Rows = std::vector<std::vector<std::string>>;
  static Rows Read(const fs::path& db, const std::string& sql) { return exporttest::ReadRows(db.string(), sql); }

  // The identifier of the only project of the packed database: one of its
  // own, not the source project's.
  static std::string PackedProjectID(const fs::path& db) {
    const Rows rows = Read(db, "SELECT PRJ_ID FROM LOCPRMGR");
    if (rows.size() != 1 || rows[0].size() != 1) {
      ADD_FAILURE() << rows.size() << " projects instead of one";
      return std::string();
    }
    EXPECT_FALSE(rows[0][0].empty());
    EXPECT_NE(rows[0][0], "DEMO01");
    return rows[0][0];
  }

  // The rows with the source project's identifier, where it opens a value,
  // replaced by the packed project's.
  static Rows WithProject(Rows rows, const std::string& project) {
    for (auto& row : rows)
      for (std::string& value : row)
        if (value.rfind("DEMO01", 0) == 0) value = project + value.substr(6);
    return rows;
  }

  SmtpSink sink_;
  StavixPtr<TSClass_PublicationMethodSendData> method_;
};

// A query element packs the query's objects, with their layers, samples and
// measurements, into a new project of a new database named after the element.
TEST_F(SendDataDemo, QueryModePacksTheQuerysObjectsIntoANewProject) {
  TSOM_Elementar* all = AllObjects();
  const std::vector<MailAttachment> attachments = Send(all);
  EXPECT_EQ(method_->DataSendMode, TSendDataMode::tsdm_Query);
  const std::string name = ToUtf8(ValidFileName(all->GetUserClassName()));
  EXPECT_NE(sink_.Messages().back().find("Subject: Stavix: " + name + "\r\n"), std::string::npos);
  const fs::path db = PackedDatabase(attachments, name);
  ASSERT_FALSE(db.empty());
  // The project: a new one named after the element, by the source project's
  // author; nothing else of the source project's parameters.
  const std::string project = PackedProjectID(db);
  EXPECT_EQ(Read(db, "SELECT PRJ_NAME, PRJ_USER FROM LOCPRMGR"), (Rows{{name, "STAVIX"}}));
  EXPECT_EQ(Read(db, "SELECT PRJ_ID, LOCID, LOCTYPE, LONGNAME FROM STAVIX_LOC_LOCREG ORDER BY LOCID"),
            (Rows{{project, "1", "BOREHOLE", "Borehole 1"},
                  {project, "2", "BOREHOLE", "Borehole 2"},
                  {project, "3", "BOREHOLE", "Borehole 3"}}));
  // The objects' tables and measurements as the source has them.
  for (const char* sql : {"SELECT LOCID, COUNT(*) FROM STAVIX_LOC_BHLAYERS GROUP BY LOCID ORDER BY LOCID",
                          "SELECT INVID, SMPNAME, DAT_TYPE FROM STAVIX_MES_MESREG ORDER BY INVID, SMPNAME",
                          "SELECT COUNT(*) FROM STAVIX_MES_W01TAB01", "SELECT DAT_TYPE FROM STAVIX_SYS_DATTYPES"})
    EXPECT_EQ(Read(db, sql), WithProject(Read(DemoDb(), sql), project)) << sql;
}

// A project element packs a duplicate of the project: its objects with
// their measurements and its documents.
TEST_F(SendDataDemo, ProjectModePacksTheProjectWithItsDocuments) {
  AllObjects();
  const std::vector<MailAttachment> attachments = Send(project_);
  EXPECT_EQ(method_->DataSendMode, TSendDataMode::tsdm_Project);
  const std::string name = ToUtf8(ValidFileName(project_->GetUserClassName()));
  const fs::path db = PackedDatabase(attachments, name);
  ASSERT_FALSE(db.empty());
  for (const char* sql : {"SELECT PRJ_ID, LOCID, LOCTYPE, LONGNAME FROM STAVIX_LOC_LOCREG WHERE PRJ_ID = 'DEMO01' "
                          "ORDER BY LOCID",
                          "SELECT PRJ_ID, PRJ_NAME FROM LOCPRMGR WHERE PRJ_ID = 'DEMO01'",
                          "SELECT INVID, SMPNAME, DAT_TYPE FROM STAVIX_MES_MESREG ORDER BY INVID, SMPNAME",
                          "SELECT COUNT(*) FROM STAVIX_MES_W01TAB01",
                          "SELECT d.ADC_NAME FROM STAVIX_ADC_ADCDATA d JOIN STAVIX_ADC_ADCLINK l ON l.ADC_ID = d.ADC_ID "
                          "WHERE l.PRJ_ID = 'DEMO01'"})
    EXPECT_EQ(Read(db, sql), Read(DemoDb(), sql)) << sql;
}

// An object element packs that object only, with its measurements.
TEST_F(SendDataDemo, SingleObjectModePacksTheObjectOnly) {
  TSOM_Elementar* all = AllObjects();
  all->ExpandNode();
  TSOM_Elementar* node = nullptr;
  for (int i = 0; i < all->Count() && !node; ++i)
    if (auto* n = dynamic_cast<TSOM_Elementar*>(all->ObjectAt(i)); n && n->NodeKind() == TSOMNodeKind::Object &&
                                                                   n->LOC_ID() == 1)
      node = n;
  ASSERT_NE(node, nullptr);
  const std::vector<MailAttachment> attachments = Send(node);
  EXPECT_EQ(method_->DataSendMode, TSendDataMode::tsdm_Location);
  const std::string name = ToUtf8(ValidFileName(node->GetUserClassName()));
  const fs::path db = PackedDatabase(attachments, name);
  ASSERT_FALSE(db.empty());
  const std::string project = PackedProjectID(db);
  EXPECT_EQ(Read(db, "SELECT PRJ_ID, LOCID, LONGNAME FROM STAVIX_LOC_LOCREG"), (Rows{{project, "1", "Borehole 1"}}));
  EXPECT_EQ(Read(db, "SELECT COUNT(*) FROM STAVIX_LOC_BHLAYERS"), (Rows{{"4"}}));
  for (const char* sql : {"SELECT INVID, SMPNAME, DAT_TYPE FROM STAVIX_MES_MESREG ORDER BY INVID, SMPNAME",
                          "SELECT COUNT(*) FROM STAVIX_MES_W01TAB01"})
    EXPECT_EQ(Read(db, sql), WithProject(Read(DemoDb(), sql), project)) << sql;
}

// The layout travels as "<print file name>.ZIP" holding the layout written
// as "<print file name>.SLO", after the data archive; it reads back. With a
// password both archives are AES-256 encrypted: 7z opens them with it only.
TEST_F(SendDataDemo, TheLayoutAttachmentIsNamedByThePrintFileName) {
  struct Case {
    const char* label;
    String description;  // empty: the layout's file name names it
    std::string name;
    std::string password;
  };
  const Case cases[] = {
      {"description", u"Site/plan: A", "Site_plan_ A", ""},
      {"file name", String(), "Log", ""},
      {"encrypted", u"Site plan", "Site plan", "s3cret pass"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto layout = TS_Stavix::CreateRoot<TSClass_Graphic>();
    layout->LoadStavixClassFromFile((Demo() / "web" / "Log.slo").string());
    layout->SetDescription(c.description);
    const std::vector<MailAttachment> attachments =
        Send(AllObjects(), layout.get(),
             [&c](TSClass_PublicationMethodSendData& m) { m.Password = FromUtf8(c.password); });
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[1].Name, c.name + ".ZIP");
    const fs::path out = folder_ / c.label;
    fs::create_directories(out);
    for (const MailAttachment& a : attachments) {
      const fs::path file = out / a.Name;
      pubtest::WriteBytes(file, a.Data);
      if (!c.password.empty()) {
        EXPECT_NE(Run7z({"t", "-pwrong", file.string()}), 0) << a.Name;
        EXPECT_EQ(a.Data.find("SQLite format 3"), std::string::npos) << a.Name;
      }
      ASSERT_EQ(Run7z({"x", "-y", "-p" + (c.password.empty() ? std::string("none") : c.password),
                       "-o" + out.string(), file.string()}),
                0)
          << a.Name;
    }
    EXPECT_EQ(Read(out / "All objects.db", "SELECT COUNT(*) FROM STAVIX_LOC_LOCREG"), (Rows{{"3"}}));
    const auto entries = ZipEntries(out / attachments[1].Name);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, c.name + ".SLO");
    auto back = TS_Stavix::CreateRoot<TSClass_Graphic>();
    back->LoadStavixClassFromFile((out / (c.name + ".SLO")).string());
    EXPECT_EQ(back->Description(), c.description);
    EXPECT_EQ(back->GraphicObjects()->Count(), layout->GraphicObjects()->Count());
  }
}

// Cancelled while the query's objects are copied: nothing is sent, nothing left.
TEST_F(SendDataDemo, ACancelledQueryCopySendsNothing) {
  const std::vector<MailAttachment> attachments =
      Send(AllObjects(), nullptr, [](TSClass_PublicationMethodSendData& m) {
        // the copy announces its objects after the first step of three
        m.OnExportProgress = [&m](int32_t done, int32_t count, const String&) {
          if (count == 4 && done == 1) m.Cancel = true;
        };
      });
  EXPECT_TRUE(attachments.empty());
  EXPECT_FALSE(method_->Result.Sent);
  EXPECT_TRUE(sink_.Messages().empty());
}

// A query without results has nothing to send: the fill fails with 6030
// and the query's message, no mail goes out and no file is left.
TEST_F(SendDataDemo, AnEmptyQueryFailsTheFillAndSendsNothing) {
  exporttest::QueryNode query(Db(), u"DEMO01", {}, u"Demo");
  auto method = TS_Stavix::CreateRoot<TSClass_PublicationMethodSendData>();
  method->Database = Db();
  method->SOMClass = query.Node;
  method->InitMethod();
  method->MailSettings.SMTPServer = sink_.Url();
  method->MailSettings.Recipient = u"office@example.org";
  const fs::path temp = folder_ / "tmp";
  try {
    TempFolderScope scope(temp);
    method->Run();
    ADD_FAILURE() << "no error";
  } catch (const EStavixError& e) {
    const String text = GetErrorText(e, false);
    EXPECT_NE(text.find(GetMessage(6030)), String::npos) << ToUtf8(text);
    EXPECT_NE(text.find(GetMessageFmt(8297, {String(u"query")}).substr(0, 20)), String::npos) << ToUtf8(text);
  }
  EXPECT_TRUE(sink_.Messages().empty());
  EXPECT_TRUE(fs::is_empty(temp)) << "the new database is left behind";
}

// Each object of a query is read from its own project. (This test adds the
// project DEMO02 to the demo database; the tests above look at DEMO01 only.)
TEST_F(SendDataDemo, QueryObjectsComeFromTheirOwnProjects) {
  AllObjects();
  TSClass_Databases* registry = StavixApplication()->GetDatabases();
  auto params = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  params->SetPrjID(u"DEMO02");
  params->SetPrjName(u"Second project");
  params->SetPrjDatabaseName(u"Demo");
  registry->DataBaseItemNeed(u"Demo")->PROJECT_Create(*params);
  TSClass_DatabaseProject* second = registry->ProjectNeeded(*params);
  params->SetPrjID(u"DEMO01");
  TSClass_DatabaseProject* first = registry->ProjectNeeded(*params);
  auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  first->OBJECT_LoadByID(*borehole, 3, TTableTypeSet(), TTableTypeSet());
  first->OBJECT_CopyObject(*second, *borehole);

  exporttest::QueryNode query(Db(), u"DEMO01", {{u"DEMO01", 1}, {u"DEMO02", 1}}, u"Demo");
  query.Node->Caption = u"Two projects";
  const std::vector<MailAttachment> attachments = Send(query.Node);
  const fs::path db = PackedDatabase(attachments, "Two projects");
  ASSERT_FALSE(db.empty());
  EXPECT_EQ(Read(db, "SELECT r.LONGNAME, COUNT(*) FROM STAVIX_LOC_LOCREG r JOIN STAVIX_LOC_BHLAYERS l "
                     "ON l.PRJ_ID = r.PRJ_ID AND l.LOCID = r.LOCID GROUP BY r.LONGNAME ORDER BY r.LONGNAME"),
            (Rows{{"Borehole 1", "4"}, {"Borehole 3", "6"}}));
  // The project is a new one, named after the element, by the author of the
  // first object's project.
  PackedProjectID(db);
  EXPECT_EQ(Read(db, "SELECT PRJ_NAME, PRJ_USER FROM LOCPRMGR"), (Rows{{"Two projects", "STAVIX"}}));
}

}  // namespace
}  // namespace stavix
