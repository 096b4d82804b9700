/*
 * Keeps a layer's look settings as an ordered name/value list and turns it to and from text.
 * Lookups scan from the front, and loading goes through the same setter as single changes.
 */
#include "maps/GK_Layer.h"

#include <utility>

#include "core/StavixTypes.h"

namespace stavix::gk {

String GkLayer::Param(const String& name) const {
  for (const auto& [n, v] : params_)
    if (SameText(n, name)) return v;
  return {};
}

void GkLayer::SetParam(const String& name, const String& value) {
  for (auto& [n, v] : params_)
    if (SameText(n, name)) {
      v = value;
      return;
    }
  params_.emplace_back(name, value);
}

String GkLayer::SaveParamsToText() const {
  String out;
  for (const auto& [n, v] : params_) {
    if (!out.empty()) out += u"\r\n";
    out += n;
    out += u'=';
    out += v;
  }
  return out;
}

void GkLayer::LoadParamsFromText(const String& text) {
  params_.clear();
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t end = text.find_first_of(u"\r\n", pos);
    if (end == String::npos) end = text.size();
    String line = text.substr(pos, end - pos);
    size_t eq = line.find(u'=');
    // Splits at the first '=', so a value may hold '=' itself; through SetParam a repeated name
    // keeps its first place and takes the last value.
    if (eq != String::npos && eq > 0) SetParam(line.substr(0, eq), line.substr(eq + 1));
    if (end >= text.size()) break;
    pos = end + 1;
  }
}

}  // namespace stavix::gk
