/*
 * Keeps the HTTP server's configuration, error stack, request counters and listener together and
 * writes errors and counters to files of the log folder. An error goes through AddHTTPError onto
 * the stack, from there to the log file, and is later cut from memory when the stack grows too
 * long; LoadFromLog turns log lines back into stack entries. Requests raise counters through
 * CountRequest, and StatisticsTick, called from outside, saves them and rolls the usage slots. The
 * changing state sits in one TRuntime behind one mutex, which server copies share. StartListener
 * creates the listener through a hook if none was set.
 */
#include "service/TS_HTTP_Server.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <random>

#include "core/AtomicFile.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "service/TS_StavixConfigWebSite.h"
#include "service/TS_TextCommand.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_ServerConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTPServerError, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTPServerErrors, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_ServerErrorStack, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_ServerInfo, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_HTMLBuilder, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_HTTP_Server, TS_Stavix)

namespace {

constexpr uint16_t kRequestManagerClassId = 1229;

// Loading and saving share this section and the keys below; a renamed key makes a stored counter
// read as its default 0.
const char16_t* const kHTTPStatsSection = u"Request";
// The keys of the statistics file, in the order of the counters 3 to 10.
const char16_t* const kHTTPStatsKeys[] = {u"GetImage",        u"GetImageTools", u"GetPortalPage", u"GetPortalFile",
                                      u"GetPortalReport", u"GetPortalData", u"ShowDocument",  u"GetPrintFile"};

// Message and source of a log line: LF removed, CR made a blank (so a line
// stays one line), every other control character, "%" and the separator "|"
// written as %HH, and the text cut at kMaxLogFieldLength characters.
String HTTPLogField(const String& text) {
  // The digits are upper case because UnescapeLogField accepts no others.
  static const char16_t hex[] = u"0123456789ABCDEF";
  String r;
  r.reserve(std::min(text.size(), size_t(TSClass_HTTPServerError::kMaxLogFieldLength)) + 8);
  // Counts the source characters taken, not those written: an escaped one counts once but fills
  // three places, so the result can be longer than kMaxLogFieldLength.
  size_t taken = 0;
  for (char16_t c : text) {
    if (taken == size_t(TSClass_HTTPServerError::kMaxLogFieldLength)) break;
    // Skipped before counting, so CR LF ends up as one blank and uses one place of the limit.
    if (c == u'\n') continue;
    ++taken;
    if (c == u'\r') {
      r += u' ';
    } else if (c < 0x20 || c == 0x7F || c == u'%' || c == u'|') {
      r += u'%';
      // Two hex digits are enough, since the characters that come here are at most 0x7F: "|" is
      // 0x7C and becomes "%7C".
      r += hex[c >> 4];
      r += hex[c & 15];
    } else {
      r += c;
    }
  }
  return r;
}

// The field as it was before HTTPLogField escaped it.
String UnescapeLogField(StringView text) {
  // Answers -1 for a character that is no upper case hex digit; the "%" before it is then kept as
  // plain text.
  auto hexValue = [](char16_t c) -> int {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  };
  String r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both digits must still lie inside the text, so a "%" among the last two characters is copied
    // as it is.
    if (text[i] == u'%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      // "%7C" gives 7 * 16 + 12 = 124, which is "|" again. The result is not scanned a second
      // time, so "%257C" becomes "%7C" and stays so.
      r += char16_t(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      r += text[i];
    }
  }
  return r;
}

}  // namespace

// ----------------------------------------------------------------------------- configuration

void TSClass_HTTP_ServerConfig::InitProperties() {
  inherited::InitProperties();
  // The default port is written only when InitProperty answers true; the server name below follows
  // the same pattern.
  if (InitProperty<TS_PropertyWord32>(1)) SetPVWord32(1, 8080);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  InitStavixClass<TSClass_StavixConfigWebSites>(6);
  if (InitProperty<TS_PropertyString>(9)) SetPVString(9, u"Stavix Server");
}

String TSClass_HTTP_ServerConfig::GetUserClassName() const { return GetMessage(1545); }

// Answers a usable port whatever the property holds: 0 or 70000 gives 8080. StartListener relies
// on this range when it narrows the value to 16 bits.
int32_t TSClass_HTTP_ServerConfig::Port() const {
  uint32_t port = GetPVWord32(1);
  return port >= 1 && port <= 65535 ? int32_t(port) : 8080;
}

TSClass_StavixConfigWebSites* TSClass_HTTP_ServerConfig::ConfigWebSites() const {
  return GetChild<TSClass_StavixConfigWebSites>(6);
}

// ----------------------------------------------------------------------------- error stack

void TSClass_HTTPServerError::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyDateTime>(1)) SetPVTDateTime(1, Ext_Str::NowDateTime());
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
}

// Only message and source are escaped, as they hold free text. That leaves the three separators as
// the only "|" of those parts, which is what LoadFromLog splits at.
String TSClass_HTTPServerError::LogLine() const {
  return Ext_Str::DateTimeToDMYStr(TimeStamp()) + u"|" + IntToStr(int64_t(GetPVByte(2))) + u"|" +
         HTTPLogField(EMessage()) + u"|" + HTTPLogField(ESource());
}

void TSClass_HTTPServerErrors::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_HTTPServerError>();
}

void TSClass_HTTPServerErrors::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_HTTPServerError::StaticClassInfo();
}

void TSClass_HTTP_ServerErrorStack::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyDateTime>(1);
  InitStavixClass<TSClass_HTTPServerErrors>(2);
}

// Takes no lock and writes nothing; AddHTTPError calls it with the server lock held. LoadFromLog
// marks the returned error as saved, while AddHTTPError leaves it to SaveToLogFile.
TSClass_HTTPServerError* TSClass_HTTP_ServerErrorStack::AddError(TStavixErrorCategorie category,
                                                                 const String& message, const String& source,
                                                                 double timeStamp) {
  auto* e = static_cast<TSClass_HTTPServerError*>(
      HTTPServerErrors()->AddClassToCollection(TSClass_HTTPServerError::StaticClassInfo()));
  e->SetTimeStamp(timeStamp);
  e->SetErrorType(category);
  e->SetEMessage(message);
  e->SetESource(source);
  return e;
}

String HTTPServerLogFileName(const String& folder) { return IncludeTrailingPathDelimiter(folder) + u"HTTP-Server.log"; }
String HTTPServerStatsFileName(const String& folder) {
  return IncludeTrailingPathDelimiter(folder) + u"HTTP-Server.stats";
}

String HTTPServerOldLogFileName(const String& folder) {
  return IncludeTrailingPathDelimiter(folder) + u"HTTP-Server.1.log";
}

// Appends the errors not yet saved, in stack order. The size is tested before the append, so the
// log can pass maxSize by the lines of one call; a maxSize of 0 switches the change of files off.
// A failure throws and leaves the errors unsaved, so the next call tries them again.
void TSClass_HTTP_ServerErrorStack::SaveToLogFile(const String& folder, uint64_t maxSize) {
  const String fileName = HTTPServerLogFileName(folder);
  TSClass_HTTPServerErrors* errors = HTTPServerErrors();
  String text;
  std::vector<TSClass_HTTPServerError*> written;
  for (int i = 0; i < errors->Count(); ++i) {
    TSClass_HTTPServerError* e = errors->Error(i);
    if (e->WasSaved) continue;
    if (!written.empty()) text += u"\r\n";  // AppendLineUTF8 ends the last line
    text += e->LogLine();
    written.push_back(e);
  }
  if (written.empty()) {
    // With nothing to write the log still comes into being, but an existing one is not touched.
    if (!FileExists(fileName)) CreateEmptyFile(fileName);
    return;
  }
  // A log that has reached its size is kept as the one older file and starts anew.
  if (maxSize > 0 && FileExists(fileName) && uint64_t(std::max<int64_t>(0, GetFileSize(fileName))) >= maxSize) {
    // The error code overload keeps rename from throwing its own exception; the failure is raised
    // as message 1709 with the file name, before a line is appended.
    std::error_code ec;
    std::filesystem::rename(ToUtf8(fileName), ToUtf8(HTTPServerOldLogFileName(folder)), ec);
    if (ec) throw EStavixError::CreateResFmt(1709, {fileName});
  }
  // One append of all unsaved lines; the file is created when missing.
  AppendLineUTF8(fileName, text);
  // Set only after the append has returned. Marking earlier would lose the lines when the write
  // throws.
  for (auto* e : written) e->WasSaved = true;
}

// Removes from the front, where the oldest entries are, whether they were saved or not. With 105
// errors and keep 100 it frees five; with fewer than keep the excess is negative and the loop does
// not run.
void TSClass_HTTP_ServerErrorStack::DropOldest(int keep) {
  TSClass_HTTPServerErrors* errors = HTTPServerErrors();
  const int excess = errors->Count() - keep;
  for (int i = 0; i < excess; ++i) errors->AtFree(0);
}

bool TSClass_HTTP_ServerErrorStack::LoadFromLog(const String& folder) {
  const String fileName = HTTPServerLogFileName(folder);
  if (!FileExists(fileName)) return false;
  // Property 1 of the stack takes the date of the log file, not the time of loading.
  SetPVTDateTime(1, GetFileDate(fileName));
  Bytes data = ReadWholeFile(ToUtf8(fileName));
  Ext_Str::StringList lines;
  Ext_Str::SplitLines(FromUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size())), &lines);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  // Only the end of a long log is taken: of 10 lines with a limit of 4, reading starts at index 6.
  size_t first = lines.size() > size_t(kMaxLoadedLines) ? lines.size() - size_t(kMaxLoadedLines) : 0;
  for (size_t i = first; i < lines.size(); ++i) {
    const String& line = lines[i];
    // time stamp | category | message | source; a "|" inside a field is written escaped.
    size_t p1 = line.find(u'|');
    // A separator that is missing carries npos on to the next search, so testing p3 alone covers
    // all three.
    size_t p2 = p1 == String::npos ? String::npos : line.find(u'|', p1 + 1);
    size_t p3 = p2 == String::npos ? String::npos : line.find(u'|', p2 + 1);
    if (p3 == String::npos) continue;  // not a line of this log
    double stamp = 0;
    try {
      stamp = Ext_Str::DMYStrToDateTime(StringView(line).substr(0, p1));
    } catch (const EConvertError&) {
      stamp = 0;  // the line is kept with the zero time stamp
    }
    int64_t cat = 0;
    auto category = TStavixErrorCategorie::EC_Unknown;
    // The number is checked against the range of the enumeration before the cast; a text that is
    // no number or a value outside it leaves EC_Unknown.
    if (TryStrToInt64(StringView(line).substr(p1 + 1, p2 - p1 - 1), cat) && cat >= 0 &&
        cat <= int64_t(TStavixErrorCategorie::EC_AccessViolation))
      category = TStavixErrorCategorie(cat);
    // Unescaping comes after the split, as a restored "|" would otherwise be taken for a
    // separator. WasSaved keeps the next SaveToLogFile from appending these lines to the log
    // again.
    AddError(category, UnescapeLogField(StringView(line).substr(p2 + 1, p3 - p2 - 1)),
             UnescapeLogField(StringView(line).substr(p3 + 1)), stamp)
        ->WasSaved = true;
  }
  // The number of lines read and the number kept in memory have separate limits, so the stack is
  // cut once more here.
  DropOldest(kMaxErrorsInMemory);
  return false;
}

// ----------------------------------------------------------------------------- server information

void TSClass_HTTP_ServerInfo::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(2);
  // Properties 3 to 10 are the request counters; kHTTPStatsKeys[i] belongs to property 3 + i.
  for (uint8_t i = 3; i <= 10; ++i) InitProperty<TS_PropertyWord32>(i);
  InitProperty<TS_PropertyString>(11);
}

// Adds in 64 bits, so eight full 32-bit counters cannot overflow the sum. It takes no lock of its
// own.
uint64_t TSClass_HTTP_ServerInfo::RequestCount() const {
  uint64_t sum = 0;
  for (uint8_t i = 3; i <= 10; ++i) sum += GetPVWord32(i);
  return sum;
}

// ----------------------------------------------------------------------------- hooks

THTTPServerHooks& HTTPServerHooks() {
  // Created on the first call, so it is ready even for code that runs during static
  // initialisation. The language guards only its creation, not later changes to the hooks.
  static THTTPServerHooks hooks;
  return hooks;
}

// ----------------------------------------------------------------------------- server object

struct TSClass_HTTP_Server::TRuntime {
  // Guards the fields below and the error stack. It is not recursive: a method that holds it must
  // not call another that locks, such as RuntimeSettings or SaveServerStatistics.
  std::mutex Lock;  // HTTPServerLock
  StavixPtr<TSClass_HTTP_ServerInfo> Info = TS_Stavix::CreateRoot<TSClass_HTTP_ServerInfo>();
  // Must stay declared before SlotStart, whose initial value calls it; members are initialised in
  // the order of declaration.
  TClock Clock = [] { return std::chrono::steady_clock::now(); };
  std::chrono::steady_clock::time_point SlotStart = Clock();
  uint32_t RequestsInTimeSlot = 0;
  // Requests per finished time slot, oldest first; StatisticsTick cuts it to kUsageSlots entries.
  std::deque<uint32_t> LastActionCounts;
  // Set by CountRequest on demand and cleared by StatisticsTick, which then writes the statistics
  // file.
  bool StatisticNeedSave = false;
  THTTPRuntimeSettings Settings;
  // Counts the errors added through AddHTTPError and does not fall when the stack is cut, unlike
  // ErrorsInMemory.
  uint64_t ErrorsAdded = 0;
  bool LogFailureReported = false;
};

void TSClass_HTTP_Server::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_HTTP_ServerConfig>(1);
  InitStavixClass<TSClass_HTTP_ServerErrorStack>(2);
  // The request manager's class comes from the web module; the registry
  // gives its implementation, or a generic class that keeps stored data.
  if (const TS_ClassInfo* manager = GetStavixClass(kRequestManagerClassId)) InitStavixClass(*manager, 3);
  InitStavixClass<TSClass_HTTP_HTMLBuilder>(4);
}

void TSClass_HTTP_Server::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  runtime_ = std::make_shared<TRuntime>();
}

// The listener is stopped before the runtime is released, because methods such as CountRequest use
// runtime_ without a null test.
void TSClass_HTTP_Server::FreeRuntimeFields() {
  if (listener_) {
    listener_->Stop();
    listener_.reset();
  }
  runtime_.reset();
  inherited::FreeRuntimeFields();
}

// Shares the runtime instead of copying it: both objects then use the same lock, counters and
// settings. The listener stays with the source.
void TSClass_HTTP_Server::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (auto* s = dynamic_cast<const TSClass_HTTP_Server*>(source)) runtime_ = s->runtime_;
}

String TSClass_HTTP_Server::GetUserClassName() const { return GetMessage(10033); }

// Hands out the live object without locking; hold HTTPServerLock while using it, or take
// CopyServerInfo.
TSClass_HTTP_ServerInfo* TSClass_HTTP_Server::ServerInfo() const { return runtime_->Info.get(); }
std::mutex& TSClass_HTTP_Server::HTTPServerLock() const { return runtime_->Lock; }

// The copy is made under the lock, so its counters belong to one moment, and the caller owns it
// and can read it without locking.
StavixPtr<TSClass_HTTP_ServerInfo> TSClass_HTTP_Server::CopyServerInfo() const {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  StavixPtr<TS_Stavix> copy = runtime_->Info->CreateCopy();
  return StavixPtr<TSClass_HTTP_ServerInfo>(static_cast<TSClass_HTTP_ServerInfo*>(copy.release()));
}

bool TSClass_HTTP_Server::LogFileFolderOK() const {
  const String folder = GetServerConfig()->LogFileFolder();
  return !folder.empty() && DirectoryExists(folder);
}

// Stacks the error, saves it and cuts the stack in one locked step, then runs the hooks. An
// exception of the log write derived from std::exception is caught here and does not reach the
// request.
void TSClass_HTTP_Server::AddHTTPError(TStavixErrorCategorie category, const String& message,
                                       const String& sourceURL) {
  String failure;
  {
    std::lock_guard<std::mutex> lock(runtime_->Lock);
    TSClass_HTTP_ServerErrorStack* stack = GetServerErrorStack();
    stack->AddError(category, message, sourceURL, Ext_Str::NowDateTime());
    ++runtime_->ErrorsAdded;
    try {
      // Reads the settings field directly, as RuntimeSettings would lock the mutex this thread
      // already holds.
      stack->SaveToLogFile(GetServerConfig()->LogFileFolder(), runtime_->Settings.LogFileMaxSize);
      runtime_->LogFailureReported = false;
    } catch (const std::exception& e) {
      // The request keeps its own answer; the failure is told once until a write succeeds again.
      if (!runtime_->LogFailureReported) {
        runtime_->LogFailureReported = true;
        failure = u"HTTP-Server.log cannot be written: " + ExceptionMessage(e);
      }
    }
    // The stack stays bounded whether or not the log could take the errors.
    stack->DropOldest(TSClass_HTTP_ServerErrorStack::kMaxErrorsInMemory);
  }
  // Reported only after the lock is released, so the hook may call methods of the server that
  // lock. The same holds for the critical error hook below.
  if (!failure.empty()) {
    if (auto& report = HTTPServerHooks().ReportLogFailure)
      report(failure);
    else
      std::fprintf(stderr, "%s\n", ToUtf8(failure).c_str());
  }
  if (category == TStavixErrorCategorie::EC_AccessViolation) {
    if (auto& handle = HTTPServerHooks().HandleCriticalError) handle();
  }
}

uint64_t TSClass_HTTP_Server::ErrorsAdded() const {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  return runtime_->ErrorsAdded;
}

int TSClass_HTTP_Server::ErrorsInMemory() const {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  return GetServerErrorStack()->HTTPServerErrors()->Count();
}

THTTPRuntimeSettings TSClass_HTTP_Server::RuntimeSettings() const {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  return runtime_->Settings;
}

void TSClass_HTTP_Server::SetRuntimeSettings(const THTTPRuntimeSettings& settings) {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  runtime_->Settings = settings;
}

void TSClass_HTTP_Server::SetLastSQLLog(const String& text) {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  runtime_->Info->SetLastSQLLog(text);
}

void TSClass_HTTP_Server::LoadServerStatistics() {
  if (!LogFileFolderOK()) return;
  TMemIniFile ini(HTTPServerStatsFileName(GetServerConfig()->LogFileFolder()));
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  for (uint8_t i = 0; i < 8; ++i) {
    // Counters are unsigned 32-bit: a value that is no such number reads as 0.
    int64_t v = 0;
    const String text = ini.ReadString(kHTTPStatsSection, kHTTPStatsKeys[i], u"0");
    if (!TryStrToInt64(text, v) || v < 0 || v > int64_t(UINT32_MAX)) v = 0;
    // Index 0, "GetImage", goes to property 3 and index 7, "GetPrintFile", to property 10.
    runtime_->Info->SetPVWord32(uint8_t(3 + i), uint32_t(v));
  }
}

void TSClass_HTTP_Server::SaveServerStatistics() {
  if (!LogFileFolderOK()) return;
  const String fileName = HTTPServerStatsFileName(GetServerConfig()->LogFileFolder());
  // Held from reading the file to writing it, so two saves through this runtime cannot overwrite
  // each other's values with older ones.
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  TMemIniFile ini(fileName);  // other sections and keys of the file stay
  for (uint8_t i = 0; i < 8; ++i) {
    const uint32_t value = runtime_->Info->GetPVWord32(uint8_t(3 + i));
    ini.WriteString(kHTTPStatsSection, kHTTPStatsKeys[i], IntToStr(int64_t(value)));
  }
  ini.UpdateFile();
}

// Counts a request for both the current time slot and its counter. With markForSave the next
// StatisticsTick also writes the file.
void TSClass_HTTP_Server::CountRequest(THTTPStatisticCounter counter, bool markForSave) {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  if (markForSave) runtime_->StatisticNeedSave = true;
  ++runtime_->RequestsInTimeSlot;
  runtime_->Info->Inc(counter);
}

void TSClass_HTTP_Server::CountRequest(TStavixHTTPRequestType type) {
  using T = TStavixHTTPRequestType;
  THTTPStatisticCounter counter = THTTPStatisticCounter::None;
  switch (type) {
    case T::hrt_GetImage: counter = THTTPStatisticCounter::GetImage; break;
    case T::hrt_GetImageTools: counter = THTTPStatisticCounter::GetImageTools; break;
    case T::hrt_GetPortalPage: counter = THTTPStatisticCounter::GetPortalPage; break;
    case T::hrt_GetPortalFile: counter = THTTPStatisticCounter::GetPortalFile; break;
    case T::hrt_GetPortalReport: counter = THTTPStatisticCounter::GetPortalReport; break;
    case T::hrt_GetPortalData: counter = THTTPStatisticCounter::GetPortalData; break;
    case T::hrt_ShowDocument: counter = THTTPStatisticCounter::ShowDocument; break;
    case T::hrt_GetPrintFile: counter = THTTPStatisticCounter::GetPrintFile; break;
    // Info page, default page and map requests have no counter. Leaving here also means that None
    // is never passed to Inc.
    default: return;
  }
  // The request manager keeps the time slots; only the counter changes here.
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  runtime_->Info->Inc(counter);
}

void TSClass_HTTP_Server::SetLastUsage(const String& text) {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  runtime_->Info->SetSTATISTIC_LastUsage(text);
}

// Gives nullptr when the child is missing or is only the generic class, so callers must test the
// result.
TSClass_HTTP_RequestManager* TSClass_HTTP_Server::RequestManager() const {
  return dynamic_cast<TSClass_HTTP_RequestManager*>(GetRequestManager());
}

// Saves first, then closes the time slots that have passed. The lock is taken twice because
// SaveServerStatistics takes it itself.
void TSClass_HTTP_Server::StatisticsTick() {
  bool save;
  {
    std::lock_guard<std::mutex> lock(runtime_->Lock);
    save = runtime_->StatisticNeedSave;
    // Cleared before the save, not after it: a request counted while the file is written sets it
    // again and is saved by the next tick.
    runtime_->StatisticNeedSave = false;
  }
  if (save) {
    try {
      SaveServerStatistics();
    } catch (const std::exception&) {
      // The tick has no caller to report to; the next counted request writes again.
    }
  }
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  TRuntime& r = *runtime_;
  const auto now = r.Clock();
  if (now < r.SlotStart + kTimeSlot) return;
  // Whole slots only, the rest of the division is dropped: 3.5 slots give 3.
  const auto slots = (now - r.SlotStart) / kTimeSlot;
  // The requests counted since the last roll go to the first of the passed slots and the others
  // get 0: 5 requests and 3 slots append 5, 0, 0.
  r.LastActionCounts.push_back(r.RequestsInTimeSlot);
  r.RequestsInTimeSlot = 0;
  // The second limit keeps the loop short after a long pause, as kUsageSlots zeros already push
  // out the older entries.
  for (int64_t i = 1; i < slots && i <= TSClass_HTTP_ServerInfo::kUsageSlots; ++i) r.LastActionCounts.push_back(0);
  // Moves on by whole slots instead of to the present time, so the started part of the current
  // slot is not lost and the slots do not drift.
  r.SlotStart += slots * kTimeSlot;
  while (r.LastActionCounts.size() > size_t(TSClass_HTTP_ServerInfo::kUsageSlots)) r.LastActionCounts.pop_front();
  String text;
  for (uint32_t n : r.LastActionCounts) {
    if (!text.empty()) text += u',';
    text += IntToStr(int64_t(n));
  }
  r.Info->SetSTATISTIC_LastUsage(text);
}

// The slot starts anew because times of two clocks cannot be compared. The clock is called at
// once, so it must not be empty; slots already finished are kept.
void TSClass_HTTP_Server::SetStatisticsClock(TClock clock) {
  std::lock_guard<std::mutex> lock(runtime_->Lock);
  runtime_->Clock = std::move(clock);
  runtime_->SlotStart = runtime_->Clock();
  runtime_->RequestsInTimeSlot = 0;
}

// Stops the old listener before letting it go. The new one is not started here; that is left to
// StartListener.
void TSClass_HTTP_Server::SetListener(std::unique_ptr<IHTTPListener> listener) {
  if (listener_) listener_->Stop();
  listener_ = std::move(listener);
}

// Does nothing when no listener was set and the hook is absent or creates none. A running listener
// is left alone, so a changed port or temporary folder takes effect only after StopListener and a
// new start.
void TSClass_HTTP_Server::StartListener() {
  if (!listener_) {
    if (auto& create = HTTPServerHooks().CreateListener) listener_ = create(*this);
    if (!listener_) return;
  }
  if (!listener_->IsRunning()) {
    // the page images and output files of the sites' requests are written there
    std::vector<String> tempFolders;
    if (const TSClass_StavixConfigWebSites* sites = GetServerConfig()->ConfigWebSites())
      for (int i = 0; i < sites->Count(); ++i) tempFolders.push_back(sites->Site(i)->TmpFileFolder());
    // Set before Start, so the folders are known when the first request arrives.
    SetCommandTempFolders(std::move(tempFolders));
    listener_->Start(uint16_t(GetServerConfig()->Port()));
  }
}

// Keeps the listener object, so StartListener can start the same one again.
void TSClass_HTTP_Server::StopListener() {
  if (listener_) listener_->Stop();
}

// Names the same classes as the STAVIX_IMPLEMENT_CLASS lines at the top; keep the two lists in
// step.
void AddServiceServerClasses() {
  AddImplementedClass(TSClass_HTTP_ServerConfig::StaticClassInfo());
  AddImplementedClass(TSClass_HTTPServerError::StaticClassInfo());
  AddImplementedClass(TSClass_HTTPServerErrors::StaticClassInfo());
  AddImplementedClass(TSClass_HTTP_ServerErrorStack::StaticClassInfo());
  AddImplementedClass(TSClass_HTTP_ServerInfo::StaticClassInfo());
  AddImplementedClass(TSClass_HTTP_HTMLBuilder::StaticClassInfo());
  AddImplementedClass(TSClass_HTTP_Server::StaticClassInfo());
}

}  // namespace stavix
