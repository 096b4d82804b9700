// Sending data by mail: the SMTP transport against a loopback sink the test
// starts (accepted, refused recipient, closed port, no server, no
// recipient), and the send-data method over a database node: its archive,
// the support subject, the attachments it builds and deletes, and a failed
// fill that sends nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "exchange/MAIL_SendData.h"
#include "projectstore/PJO_Database.h"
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

}  // namespace
}  // namespace stavix
