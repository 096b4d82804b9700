#pragma once
// Sending data by mail: the data of a database, a project, an object or an
// object query packed into a zip archive (a project, object or query as a
// SQLite project database copied from "dbtemplate04.sys"), optionally with
// the current layout and a backup of the configuration, mailed over SMTP
// (section [Mail] of StavixService.ini) in place of the desktop mail client.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/Ext_Str.h"
#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

class TSClass_Graphic;

// The mail settings of section [Mail] of the service INI file.
struct TMailSettings {
  String SMTPServer;  // smtp://host[:port] or smtps://host[:port]
  String SMTPUser;
  String SMTPPassword;
  String Sender;
  String Recipient;       // used when the method's Recipient is empty
  String SupportAddress;  // the recipient of a support mail
  static TMailSettings FromIniFile(const String& iniFile);
};

struct TMailResult {
  bool Sent = false;
  String Text;  // message 5356, 5361, 5463 or the nearest mail-interface error name with the transport's text
};

// Sends a mail with the files attached (their names without folder), with
// the Date, From and Message-ID headers; a mail without a sender address is
// refused. The password is never logged nor part of a result text. TLS with
// certificate checks, except towards a loopback host. The abort check is
// asked while the mail travels; when it answers true the transfer stops and
// the result is message 5361.
TMailResult SendMailSMTP(const TMailSettings& settings, const String& subject, const String& body,
                         const std::vector<String>& attachments, const String& recipientName,
                         const String& recipientAddress, const std::function<bool()>& aborted = nullptr);

// Whether the URL's host is this machine: "localhost" or a literal loopback
// address (127.0.0.0/8, [::1]), the host as libcurl reads the URL. Only such
// a server may receive the mail and the login without TLS.
bool SmtpServerIsLoopback(const String& url);

// The build identifier a support mail names.
String StavixBuildIdentifier();

// Packs the files under their names relative to the base folder into a new
// archive; with a password every entry is AES-256 encrypted.
void ZipFilesWithPassword(const std::vector<String>& files, const String& baseFolder, const String& archive,
                          const String& password);

// The configuration backup: SYSLIB, CONFIG, QUERYDEF, SOURCE and STAVIX.INI
// of the program-data folder packed into "<folder>Stavix configuration.ZIP"
// (with the password, encrypted); answers the archive's path.
String BackupConfiguration(const String& programDataFolder, const String& folder, const String& password);

enum class TSendDataMode : uint8_t { tsdm_Database = 0, tsdm_Project = 1, tsdm_Query = 2, tsdm_Location = 3 };

class TSClass_PublicationMethodSendData : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodSendData, TSClass_PublicationMethod)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  void InitMethod() override;
  void Execute() override;

  TSendDataMode DataSendMode = TSendDataMode::tsdm_Database;
  bool IncludeLayout = false;
  bool IncludeConfig = false;
  bool IncludePassword = false;  // kept for the host
  bool Support = false;
  String Password;
  bool CanUseLayout = false;
  // The layout to attach (not owned); none: no layout attachment.
  TSClass_Graphic* SGrafik = nullptr;
  // The recipient a host sets in place of the mail client's dialog.
  String Recipient;
  TMailSettings MailSettings;
  // The result of the last Execute.
  TMailResult Result;
  // The attachments of the last Execute (deleted by then), by file name.
  std::vector<String> AttachmentNames;

  // Builds the data archive in the folder and answers its path; empty when
  // nothing was built (a cancelled copy). A failure while filling the new
  // database raises 6030 with its own message kept.
  String GetFile(const String& folder);

 private:
  String BaseName() const;
  void FillNewDatabase(const String& databaseFile);
};

void AddSendDataClasses();

}  // namespace stavix
