/*
 * Holds the function tables through which other areas serve the dictionaries, with small wrappers
 * that call a hook or fall back when it is unset. Each table is a static inside its accessor, so
 * it exists from the first call on, whichever area registers first.
 */
#include "dictionaries/DictionaryServices.h"

#include "service/TS_StavixConfig.h"

namespace stavix {

TDictionaryTableSetServices& DictionaryTableSetServices() {
  static TDictionaryTableSetServices s;
  return s;
}

TResourceLanguage TableSetResourceLanguage(uint16_t tableSetId) {
  auto& s = DictionaryTableSetServices();
  return s.ResourceLanguage ? s.ResourceLanguage(tableSetId) : TResourceLanguage::sstr_german;
}

String TableSetTypeName(uint16_t tableSetId) {
  auto& s = DictionaryTableSetServices();
  return s.TypeName ? s.TypeName(tableSetId) : String();
}

void TableSetSearchIDs(TResourceLanguage language, std::vector<uint16_t>& ids) {
  // Cleared before the hook is tested, so a caller never keeps ids from an earlier language.
  ids.clear();
  auto& s = DictionaryTableSetServices();
  if (s.PrepareSearchIDs) s.PrepareSearchIDs(language, ids);
}

TDictionaryLegacyConverters& DictionaryLegacyConverters() {
  static TDictionaryLegacyConverters s;
  return s;
}

TDictionaryNeighbourServices& DictionaryNeighbourServices() {
  static TDictionaryNeighbourServices s;
  return s;
}

String DictionarySystemLibraryFolder() {
  TSClass_StavixConfig* c = StavixConfig();
  return c ? c->GetConfigSystem()->SyslibFolder : String();
}

bool IsPlainDictionaryDescriptor(StringView d) {
  // Two dots are refused anywhere, so "a..b" fails while "a.b" passes.
  if (d.empty() || d == u"." || d.find(u"..") != StringView::npos) return false;
  for (char16_t c : d)
    if (c < 0x20 || c == u'/' || c == u'\\') return false;
  return true;
}

}  // namespace stavix
