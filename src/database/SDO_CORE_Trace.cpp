/*
 * Collects trace entries in a list held per thread and joins them into one text. StartSQLTrace
 * creates or empties the state, the SDOTrace writers append to it, and StopSQLTrace takes the text
 * and drops the state. Each writer tests the thread's pointer first, because Add uses it
 * unchecked. Command stores the start time that OK and Exception subtract from the current time,
 * so it has to run before them.
 */
#include "database/SDO_CORE_Trace.h"

#include <memory>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/Ext_Win.h"
#include "core/StavixMessages.h"

namespace stavix {

namespace {

struct TraceState {
  std::vector<String> lines;
  int blockCounter = 0;
  double commandStart = 0;
  // Moved forward by each Time call, so a TIME entry shows the span since the previous one, or
  // since the start for the first.
  double timeBase = 0;
  int64_t memBase = 0;
};

// Null means that no trace is running on this thread; there is no separate flag.
thread_local std::unique_ptr<TraceState> tTrace;

String Underscores(int n) { return String(size_t(n), u'_'); }
String Wrap(const String& s) { return Ext_Str::WrapLines(s, 80); }
void Add(String s) { tTrace->lines.push_back(std::move(s)); }

}  // namespace

void StartSQLTrace() {
  if (!tTrace) tTrace = std::make_unique<TraceState>();
  tTrace->lines.clear();
  tTrace->blockCounter = 0;
  tTrace->memBase = GetUsedMemory();
  tTrace->timeBase = Ext_Str::NowDateTime();
}

String SQLTraceText() {
  if (!tTrace) return String();
  String out;
  for (size_t i = 0; i < tTrace->lines.size(); ++i) {
    if (i) out += u"\r\n";
    out += tTrace->lines[i];
  }
  return out;
}

// The pointer leads into the live state: StopSQLTrace makes it dangle, and StartSQLTrace empties
// the list behind it.
const std::vector<String>* SQLTraceLines() { return tTrace ? &tTrace->lines : nullptr; }

void StopSQLTrace(const String& fileName) {
  if (!tTrace) return;
  // The text has to be built before the reset, which frees the lines. The file is written last, so
  // the trace is already off if writing fails.
  String text = SQLTraceText();
  tTrace.reset();
  if (!fileName.empty()) {
    std::string utf8 = ToUtf8(text);
    WriteFileAtomic(ToUtf8(fileName), Bytes(utf8.begin(), utf8.end()));
  }
}

bool SQLTraceActive() { return tTrace != nullptr; }

namespace SDOTrace {

void BlockBegin(const String& keyword, const String& kindTag, const String& dbName) {
  if (!tTrace) return;
  ++tTrace->blockCounter;
  // The fifth block of a trace opens with ten underscores, then 00005__BEGIN: and the keyword.
  Add(Underscores(10) + Ext_Str::IntToStrZeroPad(tTrace->blockCounter, 5) + u"__" + u"BEGIN:" + keyword + kindTag +
      u"____" + dbName);
  Add(String());
}

void BlockEnd(const String& keyword) {
  if (!tTrace) return;
  Add(String());
  Add(Underscores(19) + u"END:" + keyword);
  Add(String());
}

void Command(const String& word, const String& detail) {
  if (!tTrace) return;
  double now = Ext_Str::NowDateTime();
  tTrace->commandStart = now;
  Add(Ext_Str::DateTimeToISOStr(now) + u"    " + word + u":");
  Add(String());
  if (!detail.empty()) Add(Wrap(detail));
}

void Statement(const String& sql) {
  if (!tTrace) return;
  Add(Wrap(sql));
  Add(String());
}

void RecordCount(int64_t count) {
  if (!tTrace) return;
  Add(String());
  Add(Wrap(GetMessage(5210) + u": " + IntToStr(count)));
  Add(String());
}

void Record(int64_t i, const String& paramText) {
  if (!tTrace || i > kSDOTraceMaxRecords) return;
  Add(Wrap(u"REC" + Ext_Str::IntToStrZeroPad(i, 2) + u":-----" + u"\r\n\r\n" + paramText));
  Add(String());
}

void FurtherRecords(int64_t total) {
  // With 25 records and the limit of 20, Record writes 1 to 20 and this entry reports the
  // remaining 5.
  if (!tTrace || total <= kSDOTraceMaxRecords) return;
  Add(GetMessageFmt(2061, {int64_t(total - kSDOTraceMaxRecords)}));
  Add(String());
}

void OK(int result) {
  if (!tTrace) return;
  String line = u"OK:  " + Ext_Str::TimeToLogStr(Ext_Str::NowDateTime() - tTrace->commandStart);
  // A negative result adds no suffix; any positive one counts as true.
  if (result >= 0) line += String(u"    -> ") + (result ? u"RESULT:TRUE" : u"RESULT:FALSE");
  Add(String());
  Add(line);
  Add(Underscores(35));
  Add(String());
}

void Exception(const std::exception& e) {
  if (!tTrace) return;
  try {
    Add(String());
    Add(u"EXCEPTION:  " + Ext_Str::TimeToLogStr(Ext_Str::NowDateTime() - tTrace->commandStart));
    Add(String());
    std::vector<String> lines;
    GetErrorsReversed(e, lines);
    for (auto& l : lines) Add(std::move(l));
    Add(String());
  } catch (...) {
    // writing to the trace never raises
  }
}

void Time() {
  if (!tTrace) return;
  double now = Ext_Str::NowDateTime();
  Add(u"TIME: " + Ext_Str::TimeToLogStr(now - tTrace->timeBase));
  tTrace->timeBase = now;
}

void Memory() {
  if (!tTrace) return;
  int64_t used = GetUsedMemory();
  Add(u"MEM: " + Ext_Str::TimeToLogStr(Ext_Str::NowDateTime()) + u"  -  " + IntToStr(used) + u"  -  " +
      IntToStr(used - tTrace->memBase));
  Add(String());
  // The next MEM entry then shows the change since this one, not since the start.
  tTrace->memBase = used;
}

}  // namespace SDOTrace
}  // namespace stavix
