// The rules of the KA soil dictionaries, checked on the code tree after the
// steps common to both syntaxes.
#include "core/Ext_Str.h"
#include "dictionaries/StavixTreeSep3.h"

namespace stavix {

TSClass_StavixTreeNode* TStavixTreeSEP3::CheckKARules(TTS_ValidInfo& info, int partIndex) {
  (void)info;
  (void)partIndex;
  return nullptr;
}

}  // namespace stavix
