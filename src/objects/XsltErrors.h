#pragma once
// What the style-sheet users share: the reports of libxml2 and libxslt
// during one parse, compilation or transformation, collected instead of
// printed, and the security settings of a transformation.

#include <libxml/xmlerror.h>
#include <libxslt/security.h>

#include <string>

namespace stavix {

// The reports of one call on this thread, at most about 4 KB.
struct TXsltErrors {
  std::string Text;
  // For the parser's and the style-sheet compiler's generic handlers and a
  // transformation context's (xsltSetTransformErrorFunc).
  static void Generic(void* ctx, const char* msg, ...);
  // For the parser's structured handler: "line N: " and the message.
  static void Structured(void* ctx, const xmlError* e);
};

// Points the calling thread's parser handlers at the collector while it
// lives. The style-sheet compiler's handler is process-wide: with compiling,
// it is set too, under a lock held as long as the scope (a transformation
// reports through its own context instead).
class TXsltErrorScope {
 public:
  TXsltErrorScope(TXsltErrors& errors, bool compiling);
  ~TXsltErrorScope();
  TXsltErrorScope(const TXsltErrorScope&) = delete;
  TXsltErrorScope& operator=(const TXsltErrorScope&) = delete;

 private:
  bool compiling_;
};

// A transformation's security settings: no file writes, no directory
// creation, no network, and with NoFileReads no file reads either. Made
// once each and never changed (shared by every thread).
xsltSecurityPrefsPtr XsltSecurityPrefs(bool NoFileReads);

}  // namespace stavix
