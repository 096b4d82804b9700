/*
 * Supports the commands offered on tree nodes: it parses plug-in node parameters, queues start-up
 * methods, passes on main-window requests and manages a host's definitions and method list. The
 * start-up queue is shared by the whole process under a mutex, while the request receiver and the
 * current host belong to one thread. Both setters return the previous value so that a caller can
 * restore it. A refused refresh links the host to the request path, because the refusal is posted
 * as a main-window request.
 */
#include "objecttree/TQ3_Methods.h"

#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "service/StavixServiceMainForm.h"

namespace stavix {

// ---------------------------------------------------------------- node descriptors

String TQ3_PluginNodeDesc::GetNodeParam(int i) const {
  if (i < 0 || size_t(i) >= NodeParams.size()) return String();
  return NodeParams[size_t(i)];
}

namespace {
// A parameter read as a decimal integer; 0 for any other text. The
// hexadecimal forms the general reader takes ("$10", "0x10") are no decimal
// numbers, so they read as 0 too.
int32_t ParamNumber(const String& text) {
  for (char16_t c : text)
    if (c == u'$' || c == u'x' || c == u'X') return 0;
  int32_t value = 0;
  return Ext_Str::TryTextToInt(text, value) ? value : 0;
}
}  // namespace

bool TQ3_PluginNodeDesc::OnlyWhenSOMEmpty() const { return SameText(GetNodeParam(0), u"1"); }
bool TQ3_PluginNodeDesc::GetMustBeOpen() const { return ParamNumber(GetNodeParam(1)) == 1; }
bool TQ3_PluginNodeDesc::GetMustBeClose() const { return ParamNumber(GetNodeParam(1)) == 2; }
int32_t TQ3_PluginNodeDesc::GetInsertIndex() const { return ParamNumber(GetNodeParam(3)); }

void TQ3_PluginNodeDesc::ReadNodeParams(StringView text) {
  if (text.size() > kMaxNodeParamsText)
    throw EStavixError::CreateResFmt(8894, {Variant::FromInt32(int32_t(kMaxNodeParamsText))});
  // Lines are collected locally and moved in at the end, so the old parameters stay until parsing
  // is complete.
  std::vector<String> lines;
  size_t start = 0;
  // Running to i == size lets the end of the text close the last line. "1", CR LF, CR LF, "5"
  // gives "1", "" and "5", so blank lines keep later parameters at their positions. An empty text
  // gives one empty line.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // a final line break ends the last line rather than starting an empty one
  if (!lines.empty() && lines.back().empty() && !text.empty()) lines.pop_back();
  NodeParams = std::move(lines);
}

// ---------------------------------------------------------------- start-up queue

namespace {
std::mutex gStartupMutex;
// Callers hold gStartupMutex while using the returned reference.
std::vector<TQ3_StartupMethod>& StartupQueue() {
  static std::vector<TQ3_StartupMethod> queue;
  return queue;
}
thread_local TMainWindowRequestReceiver tMainWindowReceiver;
thread_local TSOM_MethodHost* tMethodHost = nullptr;
}  // namespace

void QueueStartupMethod(int32_t methodIdent, int32_t methodParam) {
  std::lock_guard<std::mutex> lock(gStartupMutex);
  StartupQueue().emplace_back(methodIdent, methodParam);
}

std::vector<TQ3_StartupMethod> TakeStartupMethods() {
  std::lock_guard<std::mutex> lock(gStartupMutex);
  std::vector<TQ3_StartupMethod> taken;
  // Swapping under the lock empties the queue in one step, so a method is handed out once and
  // later arrivals wait for the next take.
  taken.swap(StartupQueue());
  return taken;
}

// ---------------------------------------------------------------- main-window requests

void PostMainWindowRequest(int32_t code, int32_t argument) {
  if (tMainWindowReceiver) {
    tMainWindowReceiver(TMainWindowRequest{code, argument});
    return;
  }
  // no main window in this service: the request is noted and dropped
  ServiceEventLog_Information(u"Main-window request " + IntToStr(code) + u" (" + IntToStr(argument) +
                              u") dropped: no main window");
}

TMainWindowRequestReceiver SetMainWindowRequestReceiver(TMainWindowRequestReceiver receiver) {
  // After the swap the parameter holds the old receiver, which is then returned.
  std::swap(tMainWindowReceiver, receiver);
  return receiver;
}

// ---------------------------------------------------------------- method host

TSOM_MethodHost* SOMMethodHost() { return tMethodHost; }

TSOM_MethodHost* SetSOMMethodHost(TSOM_MethodHost* host) {
  std::swap(tMethodHost, host);
  return host;
}

// The pointer refers into the vector, so adding a definition can invalidate it. Without a match,
// index is left unchanged.
const TQ3_MethodDefinition* TSOM_MethodHost::FindMethodDefinition(TMethodIdent ident, int* index) const {
  for (size_t i = 0; i < Definitions.size(); ++i)
    if (Definitions[i].Ident == ident) {
      if (index) *index = int(i);
      return &Definitions[i];
    }
  return nullptr;
}

// Use the returned reference before the next call, which may move the definitions. Duplicate
// identifiers are accepted, but a search finds the first.
TQ3_MethodDefinition& TSOM_MethodHost::AddDefinition(TMethodIdent ident, int32_t number) {
  Definitions.emplace_back();
  Definitions.back().Ident = ident;
  Definitions.back().Number = number;
  return Definitions.back();
}

TQ3_Method* TSOM_MethodHost::FindMethod(TMethodIdent ident) const {
  for (const auto& m : MethodList)
    if (m->MethodIdent == ident) return m.get();
  return nullptr;
}

// The list owns the method. The returned pointer survives later insertions because the vector
// moves the owning pointers, not the methods; it ends with ClearMethodList.
TQ3_Method* TSOM_MethodHost::AppendMethod(std::unique_ptr<TQ3_Method> method) {
  MethodList.push_back(std::move(method));
  return MethodList.back().get();
}

TQ3_Method* TSOM_MethodHost::InsertMethod(int position, std::unique_ptr<TQ3_Method> method) {
  // With three methods, position 2 inserts before the last, while 3 and -1 append.
  if (position < 0 || size_t(position) >= MethodList.size()) return AppendMethod(std::move(method));
  // Taken before the move, which leaves the parameter empty.
  TQ3_Method* m = method.get();
  MethodList.insert(MethodList.begin() + position, std::move(method));
  return m;
}

bool TSOM_MethodHost::RefreshHandshake(TSOM_Elementar* node, bool third, bool report) {
  (void)node; (void)third; (void)report;
  if (Busy) return false;
  // The argument stays CWT_Unknown if an override refuses without naming a method.
  TMethodIdent refusing = CWT_Unknown;
  if (!MayRefresh(&refusing)) {
    PostMainWindowRequest(2, refusing);
    return false;
  }
  // no module window to notify in this edition
  return true;
}

}  // namespace stavix
