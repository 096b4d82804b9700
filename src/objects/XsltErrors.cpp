/*
 * Gathers libxml2 and libxslt reports into a caller's collector and builds the permission sets for
 * transformations. A scope passes the collector to the library callbacks as their context, so the
 * collector must outlive it. The destructor restores the libraries' default handlers, not earlier
 * ones, so scopes on one thread must not overlap.
 */
#include "objects/XsltErrors.h"

#include <libxml/parser.h>
#include <libxslt/xsltutils.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace stavix {

namespace {
constexpr size_t kMaxErrorText = 4096;

std::mutex& CompilerLock() {
  static std::mutex m;
  return m;
}
}  // namespace

void TXsltErrors::Generic(void* ctx, const char* msg, ...) {
  auto* self = static_cast<TXsltErrors*>(ctx);
  char buf[1024];
  va_list ap;
  va_start(ap, msg);
  std::vsnprintf(buf, sizeof buf, msg, ap);
  va_end(ap);
  // The limit is tested before appending, so the text can exceed it by one message: at 4095 bytes
  // a message cut to 1023 still fits in, giving 5118.
  if (self->Text.size() < kMaxErrorText) self->Text += buf;
}

void TXsltErrors::Structured(void* ctx, const xmlError* e) {
  auto* self = static_cast<TXsltErrors*>(ctx);
  if (!e || !e->message || self->Text.size() >= kMaxErrorText) return;
  if (e->line > 0) self->Text += "line " + std::to_string(e->line) + ": ";
  self->Text += e->message;
}

TXsltErrorScope::TXsltErrorScope(TXsltErrors& errors, bool compiling) : compiling_(compiling) {
  xmlSetGenericErrorFunc(&errors, &TXsltErrors::Generic);
  xmlSetStructuredErrorFunc(&errors, reinterpret_cast<xmlStructuredErrorFunc>(&TXsltErrors::Structured));
  if (compiling_) {
    CompilerLock().lock();
    xsltSetGenericErrorFunc(&errors, &TXsltErrors::Generic);
  }
}

TXsltErrorScope::~TXsltErrorScope() {
  xmlSetGenericErrorFunc(nullptr, nullptr);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (compiling_) {
    // Reset before unlocking: otherwise this could wipe the handler that the next compiling scope
    // has just set.
    xsltSetGenericErrorFunc(nullptr, nullptr);
    CompilerLock().unlock();
  }
}

namespace {
xsltSecurityPrefsPtr NewSecurityPrefs(bool noFileReads) {
  xsltSecurityPrefsPtr p = xsltNewSecurityPrefs();
  xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
  xsltSetSecurityPrefs(p, XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
  xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_NETWORK, xsltSecurityForbid);
  xsltSetSecurityPrefs(p, XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
  // When left unset, libxslt allows file reads.
  if (noFileReads) xsltSetSecurityPrefs(p, XSLT_SECPREF_READ_FILE, xsltSecurityForbid);
  return p;
}
}  // namespace

xsltSecurityPrefsPtr XsltSecurityPrefs(bool NoFileReads) {
  static const xsltSecurityPrefsPtr withFiles = NewSecurityPrefs(false);
  static const xsltSecurityPrefsPtr withoutFiles = NewSecurityPrefs(true);
  return NoFileReads ? withoutFiles : withFiles;
}

}  // namespace stavix
