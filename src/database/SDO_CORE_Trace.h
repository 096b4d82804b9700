// The SQL trace: a text, built line by line, of every command set,
// statement, parameter record, result and error the database layer handles.
// The trace belongs to the thread that started it: each request worker
// collects its own, so concurrent requests never mix or free each other's
// trace. It holds statements and values, never connection strings or
// passwords.
#pragma once

#include <exception>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

// At most this many parameter records are written per command.
inline constexpr int kSDOTraceMaxRecords = 20;

void StartSQLTrace();
// Saves the text to fileName when it is not empty, then ends the trace.
void StopSQLTrace(const String& fileName = String());
bool SQLTraceActive();
// The trace text: the entries joined with CR LF.
String SQLTraceText();
const std::vector<String>* SQLTraceLines();

// Writers used by the database object; each does nothing while the trace is off.
namespace SDOTrace {
void BlockBegin(const String& keyword, const String& kindTag, const String& dbName);
void BlockEnd(const String& keyword);
void Command(const String& word, const String& detail = String());
void Statement(const String& sql);
void RecordCount(int64_t count);
// Record i counted from 1; written only up to the limit. paramText is the
// bound values, "NULL" for an empty one, joined with CR LF: every value is
// bound, also where the setting UseParamSQL is off, so there is never a
// statement with the values written into it to show instead.
void Record(int64_t i, const String& paramText);
void FurtherRecords(int64_t total);
// result: -1 none, 0 RESULT:FALSE, 1 RESULT:TRUE.
void OK(int result = -1);
void Exception(const std::exception& e);
void Time();
void Memory();
}  // namespace SDOTrace

}  // namespace stavix
