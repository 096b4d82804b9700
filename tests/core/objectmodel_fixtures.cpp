/*
 * Supplies what the object model tests share: small persistent classes, their registration,
 * builders for stream bytes and a temporary directory. The classes have to be registered through
 * EnsureTestClasses before a test relies on their ids. The byte builders nest: property helpers
 * make single items, ObjRec puts a counted header in front of them, and the result can be loaded
 * or compared with what Save returns. TTestProbe records into static members, so what one test
 * leaves there is still visible to the next in the same process.
 */
#include "objectmodel_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include "core/TS_Collections.h"

namespace stavix::testing {

STAVIX_IMPLEMENT_CLASS(TTestItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestItemB, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestWord4, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestParent, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestProbe, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TTestMaskFile, TS_Stavix)

int TTestItem::Instances = 0;
std::vector<std::string> TTestProbe::Log;
bool TTestProbe::FailInit = false;
TS_StavixLoaded* TTestProbe::LoadedAtInit = nullptr;
TS_StavixLoaded* TTestProbe::LoadedAtFree = nullptr;
bool TTestProbe::FreedLoadedChecked = false;

void TTestItem::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyInt32>(2);
  InitProperty<TS_PropertyInt16>(3);
}

void TTestItemB::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

void TTestWord4::InitProperties() {
  inherited::InitProperties();
  // The default 100 is written only if InitProperty reports success.
  if (InitProperty<TS_PropertyWord16>(4)) SetPVWord16(4, 100);
}

void TTestParent::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Child 5 has a fixed class, while child 6 is set up without naming one.
  InitStavixClass<TTestWord4>(5);
  InitVariantStavixClass(6);
}

void TTestItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TTestItem>();
}

void TTestItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // Set after the inherited call, which could otherwise overwrite it.
  options.CollectionClass = &TTestItem::StaticClassInfo();
}

void TTestProbe::InitProperties() {
  inherited::InitProperties();
  Log.push_back("InitProperties");
  LoadedAtInit = LoadedStavix();
  InitProperty<TS_PropertyByte>(1);
  // Thrown last, so the log entry, the loaded object and property 1 are already in place when the
  // failure is raised.
  if (FailInit) throw std::runtime_error("probe failure");
}

void TTestMaskFile::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

void EnsureTestClasses() {
  // Each test may call this, but the registration runs once per process, even with several
  // threads.
  static std::once_flag once;
  std::call_once(once, [] {
    EnsureMessageTablesLoaded();
    RegisterStavixClass(TTestItem::StaticClassInfo(), kIdItem);
    RegisterStavixClass(TTestItemB::StaticClassInfo(), kIdItemB);
    RegisterStavixClass(TTestWord4::StaticClassInfo(), kIdWord4);
    RegisterStavixClass(TTestParent::StaticClassInfo(), kIdParent);
    RegisterStavixClass(TTestItems::StaticClassInfo(), kIdItems);
    RegisterStavixClass(TTestProbe::StaticClassInfo(), kIdProbe);
    RegisterStavixClass(TTestMaskFile::StaticClassInfo(), kIdMask);
  });
  // Outside the once block, so every call sets the language again after a test that changed it.
  SetUserLanguage(9);
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes r;
  for (const auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}
// The low byte comes first whatever the host's byte order: 0x1234 becomes 34 12.
Bytes U16(uint16_t v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes U32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes F64(double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  Bytes b(8);
  for (int i = 0; i < 8; ++i) b[size_t(i)] = uint8_t(u >> (8 * i));
  return b;
}
Bytes Utf16(StringView s) {
  Bytes b;
  for (char16_t c : s) {
    b.push_back(uint8_t(c));
    b.push_back(uint8_t(c >> 8));
  }
  return b;
}
// The header holds the number of items, not their size in bytes. ObjRec(0, 5, {PByte(1, 7)}) gives
// 01 00 05 00 01 00 00 00 03 01 07.
Bytes ObjRec(uint8_t ident, uint16_t classId, std::vector<Bytes> items) {
  Bytes r = Cat({{1, ident}, U16(classId), U32(uint32_t(items.size()))});
  for (const auto& i : items) r.insert(r.end(), i.begin(), i.end());
  return r;
}
// The length counts bytes, not characters: "ab" is written with length 4.
Bytes PStr(uint8_t ident, StringView s) { return Cat({{2, ident}, U32(uint32_t(s.size() * 2)), Utf16(s)}); }
Bytes PByte(uint8_t ident, uint8_t v) { return {3, ident, v}; }
Bytes PInt16(uint8_t ident, int16_t v) { return Cat({{4, ident}, U16(uint16_t(v))}); }
Bytes PInt32(uint8_t ident, int32_t v) { return Cat({{5, ident}, U32(uint32_t(v))}); }
Bytes PWord16(uint8_t ident, uint16_t v) { return Cat({{6, ident}, U16(v)}); }
Bytes PWord32(uint8_t ident, uint32_t v) { return Cat({{7, ident}, U32(v)}); }
Bytes Header(uint16_t oldId, const std::string& id, uint8_t hi, uint8_t lo) {
  Bytes r = Cat({U16(oldId), U16(uint16_t(id.size()))});
  r.insert(r.end(), id.begin(), id.end());
  r.push_back(hi);
  r.push_back(lo);
  return r;
}

Bytes Save(TS_Stavix& o) {
  TStavixStream s;
  o.SaveStavixClassToStream(s);
  return s.Data();
}

std::string Hex(const Bytes& b) {
  std::string r;
  char buf[4];
  for (size_t i = 0; i < b.size(); ++i) {
    // The buffer just fits a space, two digits and the closing zero.
    std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", b[i]);
    r += buf;
  }
  return r;
}

TempDir::TempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "stavix-objtest-XXXXXX").string();
  // mkdtemp writes the final name over the six X characters, so it needs the string's own writable
  // buffer.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  dir_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form reports a failure without throwing, which a destructor must not do.
  std::filesystem::remove_all(dir_, ec);
}

}  // namespace stavix::testing
