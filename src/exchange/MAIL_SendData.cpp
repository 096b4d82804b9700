/*
 * Packs a database, a project, an object or the objects of a query into a ZIP archive and mails it
 * through libcurl. Execute drives the run: it creates a temporary folder, lets GetFile build the
 * main archive there, adds layout and configuration archives on request and hands them to
 * SendMailSMTP. DataSendMode, which InitMethod derives from the chosen element, decides whether
 * GetFile packs the existing database file or has FillNewDatabase copy the data into a fresh
 * SQLite file. Errors while the archives are built are thrown, whereas a mail that cannot be sent
 * is reported in the TMailResult. Cancellation is polled between steps and, during the transfer,
 * by curl's progress hook.
 */
#include "exchange/MAIL_SendData.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/random.h>
#include <zip.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>

#include "core/EStavixError.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_Graphic.h"
#include "measurements/MEASUREMENTS_Structure.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_Databases.h"
#include "objectmanager/TS_StavixApplication.h"
#include "objects/TS_StavixObject.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;
namespace fs = std::filesystem;

// ------------------------------------------------------------------ settings

TMailSettings TMailSettings::FromIniFile(const String& iniFile) {
  TMailSettings s;
  // An empty path or a missing file is no error; the settings keep their defaults.
  if (iniFile.empty() || !FileExists(iniFile)) return s;
  TMemIniFile ini(iniFile);
  s.SMTPServer = Trim(ini.ReadString(u"Mail", u"SMTPServer", String()));
  // User and password are not trimmed, unlike the server and the addresses, since a blank can be
  // part of a login.
  s.SMTPUser = ini.ReadString(u"Mail", u"SMTPUser", String());
  s.SMTPPassword = ini.ReadString(u"Mail", u"SMTPPassword", String());
  s.Sender = Trim(ini.ReadString(u"Mail", u"Sender", String()));
  s.Recipient = Trim(ini.ReadString(u"Mail", u"Recipient", String()));
  s.SupportAddress = Trim(ini.ReadString(u"Mail", u"SupportAddress", String()));
  return s;
}

String StavixBuildIdentifier() {
#ifdef STAVIX_BUILD_ID
  // The macro has to be a string literal in UTF-8, set by the build.
  return FromUtf8(STAVIX_BUILD_ID);
#else
  return u"stavix-service (development build)";
#endif
}

// ------------------------------------------------------------------ SMTP

namespace {

// No line breaks in a header value.
std::string HeaderText(const String& s) {
  // A line break would end the header and turn the rest into a header of its own: "A", CR, LF,
  // "Bcc: x" becomes the single line "ABcc: x".
  std::string r;
  for (char c : ToUtf8(s))
    if (c != '\r' && c != '\n') r += c;
  return r;
}

// A header value, RFC 2047-encoded when it holds more than printable ASCII.
std::string EncodedHeader(const String& s) {
  // Line breaks go first, so they neither force the encoding nor end up inside it. Text that needs
  // encoding becomes one Base64 word over its UTF-8 bytes: "ü" is C3 BC and gives
  // "=?UTF-8?B?w7w=?=".
  const std::string text = HeaderText(s);
  bool plain = true;
  for (unsigned char c : text)
    if (c < 0x20 || c > 0x7E) plain = false;
  if (plain) return text;
  static const char* b64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out = "=?UTF-8?B?";
  size_t i = 0;
  // Three bytes form 24 bits, written as four groups of 6. The test is i + 2 < size rather than i
  // < size - 2, because the unsigned subtraction would wrap for texts shorter than two bytes.
  for (; i + 2 < text.size(); i += 3) {
    const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8 | (unsigned char)text[i + 2];
    out += {b64[v >> 18], b64[(v >> 12) & 63], b64[(v >> 6) & 63], b64[v & 63]};
  }
  // One or two bytes may remain. They are filled up with zero bits, and "=" signs bring the group
  // to four characters; a length divisible by three needs neither branch.
  if (i + 1 == text.size()) {
    const unsigned v = (unsigned char)text[i] << 16;
    out += {b64[v >> 18], b64[(v >> 12) & 63], '=', '='};
  } else if (i + 2 == text.size()) {
    const unsigned v = (unsigned char)text[i] << 16 | (unsigned char)text[i + 1] << 8;
    out += {b64[v >> 18], b64[(v >> 12) & 63], b64[(v >> 6) & 63], '='};
  }
  return out + "?=";
}

// An address is one word with one "@" and no characters that end it.
bool PlainAddress(const String& a) {
  if (a.empty() || a.size() > 254 || a.find(u'@') == String::npos) return false;
  for (char16_t c : a)
    if (c <= u' ' || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"' || c > 0x7E) return false;
  return true;
}

// The server's host as libcurl reads the URL (so that a user part such as
// "127.0.0.1@host" names no host), lower case; empty when the URL is not one.
std::string UrlHost(const String& url) {
  std::string host;
  CURLU* u = curl_url();
  if (!u) return host;
  char* h = nullptr;
  // The flag lets the parser accept schemes this libcurl build doesn't support, so the host can be
  // read regardless of the scheme.
  if (curl_url_set(u, CURLUPART_URL, ToUtf8(url).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_HOST, &h, 0) == CURLUE_OK && h) {
    host = h;
    // SmtpServerIsLoopback compares with "localhost" in lower case, so the spelling in the
    // settings must not matter.
    for (char& c : host) c = char(std::tolower((unsigned char)c));
  }
  // The string belongs to libcurl and has to be released with curl_free, which accepts null; host
  // holds a copy by then.
  curl_free(h);
  curl_url_cleanup(u);
  return host;
}

// The URL without its user and password, for result texts.
String UrlWithoutCredentials(const String& url) {
  // Stays the result when any step of the chain fails, so a URL that cannot be taken apart is
  // never shown raw with its password. Setting a part to null removes it from the URL.
  String result = u"(unreadable server address)";
  CURLU* u = curl_url();
  if (!u) return result;
  char* text = nullptr;
  if (curl_url_set(u, CURLUPART_URL, ToUtf8(url).c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_USER, nullptr, 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_PASSWORD, nullptr, 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_OPTIONS, nullptr, 0) == CURLUE_OK &&
      curl_url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK && text)
    result = FromUtf8(text);
  curl_free(text);
  curl_url_cleanup(u);
  return result;
}

// RFC 5322 date of now, in UTC.
std::string MailDate() {
  // Fixed English names, as the mail format demands them whatever the process locale is; strftime
  // would follow the locale.
  static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  ::gmtime_r(&now, &t);
  char buffer[64];
  // tm_year counts from 1900 and tm_mon from 0. Time 0 gives "Thu, 01 Jan 1970 00:00:00 +0000".
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[t.tm_wday % 7], t.tm_mday,
                months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

// A message id unique to this mail, in the sender's domain.
std::string MessageID(const String& sender) {
  unsigned char bytes[16] = {};
  size_t got = 0;
  // getrandom may deliver fewer bytes than asked for, hence the loop. If it fails, the remaining
  // bytes stay zero and the id keeps its form of 32 hex digits, a dot and the time in seconds.
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n <= 0) break;
    got += size_t(n);
  }
  std::string id;
  char hex[3];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    id += hex;
  }
  const std::string address = ToUtf8(sender);
  // Needs an "@" in the sender: without one rfind gives npos and substr throws. SendMailSMTP
  // therefore checks the address with PlainAddress before it builds the headers.
  return "<" + id + "." + std::to_string(std::time(nullptr)) + address.substr(address.rfind('@')) + ">";
}

}  // namespace

// Decides whether SendMailSMTP may go without TLS. Apart from "localhost" only literal addresses
// count; other names are not resolved, so a name that points to this machine still gets the strict
// rules.
bool SmtpServerIsLoopback(const String& url) {
  const std::string host = UrlHost(url);
  if (host == "localhost") return true;
  in_addr v4{};
  if (::inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  // libcurl returns an IPv6 host in its brackets, which inet_pton doesn't accept, so "[::1]" is
  // cut to "::1".
  if (host.size() > 2 && host.front() == '[' && host.back() == ']' &&
      ::inet_pton(AF_INET6, host.substr(1, host.size() - 2).c_str(), &v6) == 1)
    return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

namespace {

// The server's reply is looked at before curl's code: a 550 gives the unknown recipient even if
// curl reports a receive error, but a refused login keeps its own name.
String MailErrorName(CURLcode code, long response) {
  // A server that refuses the recipient answers RCPT with 550 to 553.
  if (response >= 550 && response <= 553 && code != CURLE_LOGIN_DENIED) return u"MAPI_E_UNKNOWN_RECIPIENT";
  switch (code) {
    case CURLE_LOGIN_DENIED:
      return u"MAPI_E_LOGON_FAILURE";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_USE_SSL_FAILED:
      return u"MAPI_E_NETWORK_FAILURE";
    default:
      return u"MAPI_E_FAILURE";
  }
}

// curl_global_init must have finished before the first handle is made. Through this flag it runs
// once per process, and a second thread waits for it.
std::once_flag curlInit;

// The transfer's progress hook: a raised abort check stops the transfer.
int AbortCheck(void* check, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Runs inside curl_easy_perform. A non-zero return makes curl stop with
  // CURLE_ABORTED_BY_CALLBACK. The function pointed to must not be empty, which is why
  // SendMailSMTP installs the hook only when one is set.
  const auto* aborted = static_cast<const std::function<bool()>*>(check);
  return (*aborted)() ? 1 : 0;
}

}  // namespace

// Reports failures through the result instead of throwing its own errors. The settings and
// addresses are checked before a curl handle exists, so those early returns have nothing to
// release, and Sent is set only on CURLE_OK.
TMailResult SendMailSMTP(const TMailSettings& settings, const String& subject, const String& body,
                         const std::vector<String>& attachments, const String& recipientName,
                         const String& recipientAddress, const std::function<bool()>& aborted) {
  TMailResult result;
  if (settings.SMTPServer.empty()) {
    result.Text = GetMessage(5463);
    return result;
  }
  if (!StartsWithText(settings.SMTPServer, u"smtp://") && !StartsWithText(settings.SMTPServer, u"smtps://")) {
    // The address goes into a text the user sees, so login data embedded in it is taken out.
    result.Text = u"MAPI_E_FAILURE: " + UrlWithoutCredentials(settings.SMTPServer);
    return result;
  }
  // A given address goes before the configured one. The configured recipient also steps in when
  // Execute passes an empty support address.
  const String to = recipientAddress.empty() ? settings.Recipient : recipientAddress;
  if (!PlainAddress(to)) {
    result.Text = u"MAPI_E_INVALID_RECIPS";
    return result;
  }
  const String from = settings.Sender.empty() ? settings.SMTPUser : settings.Sender;
  if (!PlainAddress(from)) {
    // Internet mail needs its sender: a mail without one would go out with an
    // empty envelope sender and no From header.
    result.Text = u"MAPI_E_FAILURE: no sender address (Sender, or SMTPUser as an address, in section [Mail])";
    return result;
  }
  std::call_once(curlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  CURL* curl = curl_easy_init();
  if (!curl) {
    result.Text = u"MAPI_E_INSUFFICIENT_MEMORY";
    return result;
  }
  // curl_slist_append copies its string, so the temporary may end with the statement. The angle
  // brackets are the form the SMTP envelope expects.
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + ToUtf8(to) + ">").c_str());
  curl_slist* headers = nullptr;
  headers = curl_slist_append(headers, ("Subject: " + EncodedHeader(subject)).c_str());
  // With a name the line reads "To: Name <address>", without one "To: <address>". Only the name is
  // encoded; the address has already passed PlainAddress.
  headers = curl_slist_append(
      headers, ("To: " + (recipientName.empty() ? std::string() : EncodedHeader(recipientName) + " ") + "<" +
                ToUtf8(to) + ">")
                   .c_str());
  headers = curl_slist_append(headers, ("From: <" + ToUtf8(from) + ">").c_str());
  headers = curl_slist_append(headers, ("Date: " + MailDate()).c_str());
  headers = curl_slist_append(headers, ("Message-ID: " + MessageID(from)).c_str());
  curl_mime* mime = curl_mime_init(curl);
  curl_mimepart* text = curl_mime_addpart(mime);
  const std::string bodyText = ToUtf8(body);
  curl_mime_data(text, bodyText.c_str(), bodyText.size());
  curl_mime_type(text, "text/plain; charset=UTF-8");
  for (const String& file : attachments) {
    curl_mimepart* part = curl_mime_addpart(mime);
    // curl opens and reads the file during the transfer, not here, so the attachments must stay on
    // disk until curl_easy_perform has returned.
    curl_mime_filedata(part, ToUtf8(file).c_str());
    curl_mime_filename(part, ToUtf8(ExtractFileName(file)).c_str());
    curl_mime_type(part, "application/zip");
    // SMTP carries lines of text, so the binary archive has to be encoded to arrive unchanged.
    curl_mime_encoder(part, "base64");
  }
  const std::string url = ToUtf8(settings.SMTPServer);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Limits curl itself to the two mail protocols, in addition to the prefix check above.
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + ToUtf8(from) + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  // For SMTP, curl writes this list as the header of the message and the MIME tree as its body;
  // the envelope addresses are set separately by the two options before it.
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, mime);
  // At most 15 seconds to connect and 300 for the whole transfer, attachments included. Running
  // over either ends as MAPI_E_NETWORK_FAILURE.
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 300L);
  // Keeps curl from using signals for its timeouts, which would disturb a process with several
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (aborted) {
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &AbortCheck);
    // Only a pointer to the caller's function is stored. That is enough because the transfer ends
    // within this call.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::function<bool()>*>(&aborted));
    // curl leaves the progress hook uncalled unless this option is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  }
  const std::string user = ToUtf8(settings.SMTPUser), password = ToUtf8(settings.SMTPPassword);
  // No user means no login; a password alone is ignored.
  if (!user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
  }
  if (SmtpServerIsLoopback(settings.SMTPServer)) {
    // A relay on this machine: no TLS demanded, no certificate to check.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
  } else {
    // Elsewhere the mail and the login travel encrypted only, to a checked server.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // VERIFYPEER checks the certificate's chain only; the value 2 here also demands that the
    // certificate is issued for the host being contacted.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  }
  const CURLcode code = curl_easy_perform(curl);
  if (code == CURLE_OK) {
    result.Sent = true;
    result.Text = GetMessage(5356);
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    result.Text = GetMessage(5361);
  } else {
    long response = 0;
    // Holds the server's last reply code and stays 0 when there was none; MailErrorName then goes
    // by curl's code alone.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    result.Text = MailErrorName(code, response) + u": " + FromUtf8(curl_easy_strerror(code));
  }
  // The handle only refers to the MIME tree and the two lists, so they had to live through the
  // transfer and are released here, on success and failure alike.
  curl_mime_free(mime);
  curl_slist_free_all(headers);
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return result;
}

// ------------------------------------------------------------------ archives

void ZipFilesWithPassword(const std::vector<String>& files, const String& baseFolder, const String& archive,
                          const String& password) {
  // Replaces an existing archive. Each failure path gives up z before throwing, and an empty
  // password leaves the entries unencrypted.
  int error = 0;
  zip_t* z = zip_open(ToUtf8(archive).c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) throw EStavixError::CreateResFmt(1044, {archive});
  const std::string secret = ToUtf8(password);
  const fs::path base(ToUtf8(baseFolder));
  for (const String& file : files) {
    const fs::path path(ToUtf8(file));
    // Entries are named relative to the base folder: "/data/CONFIG/a.ini" under "/data" is stored
    // as "CONFIG/a.ini".
    std::string name = path.lexically_relative(base).generic_string();
    // A file outside the base folder would get a name starting with "..", and one with no relative
    // path an empty name; both are stored under the bare file name.
    if (name.empty() || name.rfind("..", 0) == 0) name = path.filename().string();
    zip_source_t* source = zip_source_file(z, path.string().c_str(), 0, -1);
    const zip_int64_t index = source ? zip_file_add(z, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) : -1;
    if (index < 0) {
      // The archive owns the source only once zip_file_add has succeeded. Up to then it must be
      // freed here; later, as in the encryption branch, zip_discard takes care of it.
      if (source) zip_source_free(source);
      zip_discard(z);
      throw EStavixError::CreateResFmt(1044, {file});
    }
    if (!secret.empty() && zip_file_set_encryption(z, zip_uint64_t(index), ZIP_EM_AES_256, secret.c_str()) != 0) {
      zip_discard(z);
      throw EStavixError::CreateStr(u"The archive cannot be encrypted.");
    }
  }
  // libzip reads the source files and writes the archive only now, so the files must still exist
  // at this point. After a failed close z is still open and has to be discarded.
  if (zip_close(z) != 0) {
    zip_discard(z);
    throw EStavixError::CreateResFmt(1044, {archive});
  }
}

// Collects the files of four subfolders with everything below them, plus STAVIX.INI, into one
// archive in the given folder and returns its path.
String BackupConfiguration(const String& programDataFolder, const String& folder, const String& password) {
  const fs::path root(ToUtf8(programDataFolder));
  std::vector<String> files;
  for (const char* sub : {"SYSLIB", "CONFIG", "QUERYDEF", "SOURCE"}) {
    std::error_code ec;
    // A missing subfolder is skipped, not reported as an error.
    if (!fs::is_directory(root / sub, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root / sub, ec))
      if (e.is_regular_file()) files.push_back(FromUtf8(e.path().string()));
  }
  if (fs::is_regular_file(root / "STAVIX.INI")) files.push_back(FromUtf8((root / "STAVIX.INI").string()));
  // The name comes from a message text, which may hold characters a file name cannot have; if
  // nothing usable is left, the fixed name is taken.
  String name = ValidFileName(GetMessage(2712));
  if (name.empty()) name = u"Stavix configuration";
  const String archive = IncludeTrailingPathDelimiter(folder) + name + u".ZIP";
  // With the program data folder as base, the archive keeps the subfolder names, so equal file
  // names in different subfolders do not clash.
  ZipFilesWithPassword(files, programDataFolder, archive, password);
  return archive;
}

// ------------------------------------------------------------------ method

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodSendData, TSClass_PublicationMethod)

void TSClass_PublicationMethodSendData::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Without a configuration object the mail settings keep their defaults.
  if (TSClass_StavixConfig* config = StavixConfig())
    MailSettings = TMailSettings::FromIniFile(config->GetConfigSystem()->GetProgramDataFolder() + u"StavixService.ini");
}

void TSClass_PublicationMethodSendData::FreeRuntimeFields() { inherited::FreeRuntimeFields(); }

String TSClass_PublicationMethodSendData::GetUserClassName() const { return GetMessage(5359); }

// Without an element, or with one of another kind, DataSendMode keeps the value it had.
void TSClass_PublicationMethodSendData::InitMethod() {
  CanUseLayout = false;
  if (!SOMClass) return;
  switch (SOMClass->NodeKind()) {
    case TSOMNodeKind::Database: DataSendMode = TSendDataMode::tsdm_Database; break;
    case TSOMNodeKind::Object: DataSendMode = TSendDataMode::tsdm_Location; break;
    case TSOMNodeKind::Project: DataSendMode = TSendDataMode::tsdm_Project; break;
    case TSOMNodeKind::ObjectQuery: DataSendMode = TSendDataMode::tsdm_Query; break;
    default: break;
  }
}

// Tries the element's name, then the database's, then "Stavix". GetFile uses the result for both
// the archive and the new database file.
String TSClass_PublicationMethodSendData::BaseName() const {
  String name = SOMClass ? SOMClass->GetUserClassName() : String();
  if (name.empty() && Database) name = Database->DatabaseName();
  // The element's name made a valid file name; a name of dots only is no file name.
  name = ValidFileName(name);
  return name.empty() ? String(u"Stavix") : name;
}

// Expects databaseFile to be the copy of the template that GetFile has made. The order counts:
// system tables, measurement description, object types with their tables and document tables come
// first, then the project and its objects.
void TSClass_PublicationMethodSendData::FillNewDatabase(const String& databaseFile) {
  if (!Database) throw EStavixError::CreateResFmt(1044, {String(u"STAVIX_SENDDATA")});
  TSClass_StavixApplication* app = StavixApplication();
  if (!app) throw EStavixError::CreateResFmt(1044, {Database->DatabaseName()});
  TSClass_Database* source = app->GetDatabases()->DataBaseItemNeed(Database->DatabaseName());
  auto destination = TS_Stavix::CreateRoot<TSClass_Database>();
  destination->INIT_CreatePhysicalLink(TSDO_DataBaseType::FDC_DataBase, u"STAVIX_SENDDATA");
  TPJO_Database& db = *destination->SDODatabase;
  db.SDO_OpenConnection(u"DriverID=SQLite;Database=" + databaseFile, String(), true);
  // Closes the database on every exit, so that the file is closed before GetFile packs it. Errors
  // are swallowed because an exception leaving a destructor while another is in flight ends the
  // process.
  struct Closer {
    TPJO_Database& db;
    ~Closer() {
      try {
        db.SDO_CloseDataBase();
      } catch (...) {
      }
    }
  } closer{db};
  // The object types of the source become known to the new database.
  db.TABLES_CheckSystemTables(true);
  // The (empty) measurement description of the new system tables, which the
  // data types of the copied objects are added to.
  MEASUREMENTS_LoadSystemData(db);
  db.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  TSClass_ObjectTypeDefinitions* definitions = Database->DatabaseOTD();
  if (definitions && definitions->ObjectTypes())
    for (int i = 0; i < definitions->ObjectTypes()->Count(); ++i) {
      const String type = definitions->ObjectTypes()->ObjectType(i)->Descriptor();
      // The type is registered first, and then its tables are checked by the same descriptor.
      db.LOCTYPE_Register(type, definitions,
                          TObjectTypeRegisterOptions(TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries));
      db.TABLES_CheckObjectTypeLOCTables(type);
      db.TABLES_CheckObjectTypeADCTables(type);
    }
  // The document-type tables of the source (picture descriptions and the
  // like) are made in the new database with the source's columns.
  {
    std::vector<String> names;
    Database->GetTableNames(names, false);
    const String prefix = Database->OneTableSetPrefix() + u"_ADC_";
    for (const String& name : names) {
      // Takes over only the source's tables with this prefix, and leaves out those the steps above
      // have already made in the new database.
      if (!StartsWithText(name, prefix) || db.TableInDBExists(name)) continue;
      auto structure = TS_Stavix::CreateRoot<TSClass_TableStructure>();
      Database->CreateTabStructureFromTable(name, *structure);
      db.CreateTableInDB(*structure->FieldDefs(), name);
    }
  }
  db.PRJMAN_Prepare();
  if (DataSendMode == TSendDataMode::tsdm_Project) {
    TSClass_ProjectParams* params = SOMClass ? SOMClass->GetProjectParams() : nullptr;
    if (!params) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {BaseName()});
    TSClass_DatabaseProject* project = source->ProjectNeeded(*params);
    // The two values differ in the lowest bit alone, which is set when INFO_ProjektHasADC says yes
    // for the project.
    source->PROJECT_Duplicate(*project, *destination, Database->INFO_ProjektHasADC(project->ProjectID()) ? 15u : 14u);
    return;
  }
  // In any other mode the new database is left with its tables but without a project.
  if (DataSendMode != TSendDataMode::tsdm_Location && DataSendMode != TSendDataMode::tsdm_Query) return;
  // The source project: the element's for an object, the first result
  // object's for a query (whose objects each come from their own project).
  TSClass_SQQuery* query = nullptr;
  TSClass_DatabaseProject* project = nullptr;
  if (DataSendMode == TSendDataMode::tsdm_Location) {
    TSClass_ProjectParams* params = SOMClass ? SOMClass->GetProjectParams() : nullptr;
    if (!params) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {BaseName()});
    project = source->ProjectNeeded(*params);
  } else {
    query = ExecutedObjectQuery();
    // Must come before ObjectAt(0) below; a query that was not run or found nothing ends here with
    // a message.
    if (!query || query->ObjectCount() == 0)
      throw EStavixError::CreateResFmt(8297, {query ? query->GetUserClassName() : BaseName()});
    project = query->ProjektNeeded(*query->ObjectAt(0));
    if (!project) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {query->ObjectAt(0)->PRJID()});
  }
  // A project of its own: named after the element, by the source project's
  // author, created now; its identifier is the new database's.
  TSClass_DatabaseProject* copy = destination->PROJECT_Add();
  const String displayName = SOMClass ? SOMClass->GetUserClassName() : String();
  // Name, author and date are filled in before PROJECT_Create receives the parameters.
  copy->ProjectParams()->SetPrjName(displayName.empty() ? BaseName() : displayName);
  copy->ProjectParams()->SetPrjAuthor(project->ProjectParams()->PrjAuthor());
  copy->ProjectParams()->SetPrjCreateDate(NowDateTime());
  destination->PROJECT_Create(*copy->ProjectParams());
  destination->PROJECT_Open(*copy);
  // Declared after closer and so destroyed before it: the project is closed while its database is
  // still open.
  struct CloseCopy {
    TSClass_Database& destination;
    TSClass_DatabaseProject* copy;
    ~CloseCopy() {
      try {
        destination.PROJECT_Close(copy);
      } catch (...) {
      }
    }
  } closeCopy{*destination, copy};
  // The measurement data types the copied objects' values need.
  const uint8_t addTypes =
      uint8_t(TCopyObjectOption::cpop_addDataTypes) | uint8_t(TCopyObjectOption::cpop_addParameters);
  if (DataSendMode == TSendDataMode::tsdm_Location) {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*object, SOMClass->LOC_ID(), TTableTypeSet(), TTableTypeSet());
    // Done before the copy, so that the data types are there when the object's values arrive.
    MEASUREMENTS_ExtendObjectsDataTypes(db, object->ObjectDescriptor(), project->NeedDatabase(), addTypes);
    project->OBJECT_CopyObject(*copy, *object);
    return;
  }
  MEASUREMENTS_AddDataTypes(db, project->NeedDatabase(), TSDO_SQLCondition());
  const int32_t count = query->ObjectCount();
  // The total is one more than the number of objects, so three objects show 1 of 4 to 3 of 4 and
  // the display isn't full before the end call.
  DoExportProgressBegin(count + 1);
  for (int32_t k = 0; k < count; ++k) {
    // Leaves a partly filled database behind; GetFile checks Cancelled() again afterwards and
    // doesn't pack it.
    if (Cancelled()) break;
    TSClass_SQResultObject& result = *query->ObjectAt(k);
    DoExportProgress(k + 1, count + 1, result.VisName());
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // Each object is loaded through the project it belongs to, which need not be the one that gave
    // the copy its author, and all of them land in the one new project.
    TSClass_DatabaseProject* own =
        query->QLoadStavixObject(result, *object, TUnitType::tuc_original, TTableTypeSet(), TTableTypeSet(), 0);
    if (!own) throw EStavixError::CreateResFmt(kOMMsgProjectNotFound, {result.PRJID()});
    own->OBJECT_CopyObject(*copy, *object);
  }
  DoExportProgressEnd();
}

// Returns the path of the finished archive, or an empty string after a cancellation. Other
// failures are thrown.
String TSClass_PublicationMethodSendData::GetFile(const String& folder) {
  DoExportProgressBegin(3);
  DoExportProgress(1, 3, GetMessage(2482));
  // Ends the progress display on each way out, exceptions included.
  struct End {
    TSClass_PublicationMethodSendData* m;
    ~End() { m->DoExportProgressEnd(); }
  } end{this};
  const String archive = IncludeTrailingPathDelimiter(folder) + BaseName() + u".ZIP";
  if (DataSendMode == TSendDataMode::tsdm_Database) {
    const String file = Database ? Database->DesktopDBFileName() : String();
    if (file.empty() || !FileExists(file)) throw EStavixError::CreateResFmt(1044, {file});
    // The database file is packed as it stands; with its own folder as base the entry has the bare
    // file name.
    ZipFilesWithPassword({file}, ExtractFilePath(file), archive, Password);
    return archive;
  }
  // A SQLite project database (as ".MDB" the file would be taken for Access).
  const String databaseFile = IncludeTrailingPathDelimiter(folder) + BaseName() + u".db";
  TSClass_StavixConfig* config = StavixConfig();
  const String templateFile =
      config ? IncludeTrailingPathDelimiter(config->GetConfigSystem()->SyslibFolder) + u"dbtemplate04.sys" : String();
  if (templateFile.empty() || !FileExists(templateFile)) throw EStavixError::CreateResFmt(1044, {templateFile});
  std::error_code ec;
  // The error code form keeps the copy from throwing a filesystem error, so the failure is
  // reported with the program's own message.
  fs::copy_file(ToUtf8(templateFile), ToUtf8(databaseFile), fs::copy_options::overwrite_existing, ec);
  if (ec) throw EStavixError::CreateResFmt(1044, {templateFile});
  // The unpacked database is deleted on success and on failure. ZipFilesWithPassword has closed
  // the archive by then and no longer needs it.
  struct Remove {
    String file;
    ~Remove() {
      std::error_code e;
      fs::remove(ToUtf8(file), e);
    }
  } remove{databaseFile};
  try {
    FillNewDatabase(databaseFile);
  } catch (const EStavixError& e) {
    throw EStavixError::CreateERes(e, 6030);
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so this handler has to stand before the next one
    // to let it through unwrapped.
    throw;
  } catch (const std::exception& e) {
    throw EStavixError::CreateEResFmt(EStavixError::CreateStr(FromUtf8(e.what())), 6030, {});
  }
  if (Cancelled()) return String();
  DoExportProgress(2, 3, GetMessage(2913));
  ZipFilesWithPassword({databaseFile}, folder, archive, Password);
  return archive;
}

void TSClass_PublicationMethodSendData::Execute() {
  // Cleared first, so a cancelled or failed run does not show the outcome of an earlier one.
  Result = TMailResult();
  AttachmentNames.clear();
  if (Cancelled()) return;
  // A private folder for the database and the archives, removed in every case.
  std::string pattern = (fs::path(ToUtf8(GetTempPath())) / "STVMAILXXXXXX").string();
  // mkdtemp replaces the six X in place, hence the writable buffer, and creates the folder with
  // access for its owner only.
  if (!::mkdtemp(pattern.data())) throw EStavixError::CreateResFmt(1044, {FromUtf8(pattern)});
  // Runs when Execute is left, which is after SendMailSMTP has read the attachments. The error
  // code form keeps the destructor from throwing.
  struct Cleanup {
    std::string folder;
    ~Cleanup() {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  } cleanup{pattern};
  const String folder = IncludeTrailingPathDelimiter(FromUtf8(pattern));
  const String data = GetFile(folder);
  // An empty path is GetFile's sign for a cancelled run; nothing is sent and Result stays blank.
  if (Cancelled() || data.empty()) return;
  // The subject names the archive without its extension, so "Site.ZIP" appears as "Site".
  String subject = GetMessageFmt(5360, {RemoveFileExt(ExtractFileName(data))});
  std::vector<String> attachments{data};
  if (IncludeLayout && SGrafik) {
    // The layout's print file name (its description, else its file name);
    // one without either is called after the class.
    String print = SGrafik->GetPrintFileName();
    if (print.empty()) print = ValidFileName(SGrafik->GetUserClassName());
    const String slo = folder + print + u".SLO";
    SGrafik->SaveStavixClassToFile(ToUtf8(slo));
    const String layoutArchive = folder + print + u".ZIP";
    ZipFilesWithPassword({slo}, folder, layoutArchive, Password);
    attachments.push_back(layoutArchive);
  }
  if (IncludeConfig) {
    TSClass_StavixConfig* config = StavixConfig();
    if (config) {
      // A subfolder of its own keeps the configuration archive from replacing one of the same name
      // in the main folder.
      const String configFolder = folder + u"config/";
      fs::create_directories(ToUtf8(configFolder));
      attachments.push_back(BackupConfiguration(config->GetConfigSystem()->GetProgramDataFolder(), configFolder,
                                                Password));
    }
  }
  if (Cancelled()) return;
  String recipientName, recipientAddress = Recipient;
  // Support mail ignores the chosen recipient and adds the build to the subject.
  if (Support) {
    recipientName = u"StavixSupport";
    recipientAddress = MailSettings.SupportAddress;
    subject += u"; Stavix-Build: " + StavixBuildIdentifier();
  }
  // Only the names are kept, since the files are gone once Execute returns.
  for (const String& a : attachments) AttachmentNames.push_back(ExtractFileName(a));
  // The body is empty; the content is in the attachments. The lambda may hold this because the
  // call returns only when the transfer is over.
  Result = SendMailSMTP(MailSettings, subject, String(), attachments, recipientName, recipientAddress,
                        [this] { return Cancelled(); });
}

// May be called repeatedly and from several threads; the class is registered once.
void AddSendDataClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodSendData::StaticClassInfo()); });
}

}  // namespace stavix
