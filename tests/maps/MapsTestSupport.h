// What the map tests share: the class and message tables once, and the
// bytes of hand-made object records (the stored form of older files).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Maps.h"

namespace stavix::mapstest {

inline void EnsureMapClasses() {
  static const bool ready = [] {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddLayoutClasses();
    AddMapClasses();
    return true;
  }();
  (void)ready;
}

inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
inline Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// An object record: tag, ident, class id, item count, items.
inline Bytes ObjRec(uint8_t ident, uint16_t classId, const std::vector<Bytes>& items) {
  Bytes r{1, ident};
  Append(r, U16(classId));
  Append(r, U32(uint32_t(items.size())));
  for (const Bytes& i : items) Append(r, i);
  return r;
}
inline Bytes PByte(uint8_t ident, uint8_t v) { return {3, ident, v}; }
inline Bytes PInt16(uint8_t ident, int16_t v) {
  Bytes r{4, ident};
  Append(r, U16(uint16_t(v)));
  return r;
}
inline Bytes PReal(uint8_t ident, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Bytes r{8, ident};
  for (int i = 0; i < 8; ++i) r.push_back(uint8_t(u >> (8 * i)));
  return r;
}
// A text as the current streams store it (UTF-16LE with its byte count).
inline Bytes PStr(uint8_t ident, const String& s) {
  Bytes r{2, ident};
  Append(r, U32(uint32_t(s.size() * 2)));
  for (char16_t c : s) Append(r, U16(uint16_t(c)));
  return r;
}
// A text as version 16 stored it (8-bit with a 16-bit length).
inline Bytes PAnsiStr(uint8_t ident, const std::string& s) {
  Bytes r{2, ident};
  Append(r, U16(uint16_t(s.size())));
  r.insert(r.end(), s.begin(), s.end());
  return r;
}
inline Bytes Header(uint16_t oldId, const std::string& id, uint8_t hi, uint8_t lo) {
  Bytes r = U16(oldId);
  Append(r, U16(uint16_t(id.size())));
  r.insert(r.end(), id.begin(), id.end());
  r.push_back(hi);
  r.push_back(lo);
  return r;
}

}  // namespace stavix::mapstest
