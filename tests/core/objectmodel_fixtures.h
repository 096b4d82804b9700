// Small persistent classes and byte builders shared by the object-model tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixLoaded.h"

namespace stavix::testing {

// Class ids of the test classes (no table assigns them).
enum : uint16_t {
  kIdItem = 60001,
  kIdItemB = 60002,
  kIdWord4 = 60003,
  kIdParent = 60004,
  kIdItems = 60005,
  kIdProbe = 60006,
  kIdMask = 60007,
  kIdUnregistered = 60999,  // never registered
};

// A collection item: 1 name (string), 2 id (Int32), 3 small number (Int16).
// Its name is the user and unique name.
class TTestItem : public TS_Stavix {
  STAVIX_CLASS(TTestItem, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return GetPVString(1); }
  void SetUserClassName(const String& n) override { SetPVString(1, n); }
  String GetUniqueCollectionItemName() const override { return GetPVString(1); }
  void SetUniqueCollectionItemName(const String& n) override { SetPVString(1, n); }
  static int Instances;
  TTestItem() { ++Instances; }
  ~TTestItem() override { --Instances; }
};

// A second item class: 1 name only.
class TTestItemB : public TS_Stavix {
  STAVIX_CLASS(TTestItemB, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return GetPVString(1); }
};

// Declares ident 4 as a 16-bit word and sets 100 when it is new.
class TTestWord4 : public TS_Stavix {
  STAVIX_CLASS(TTestWord4, TS_Stavix)
 public:
  void InitProperties() override;
};

// 1 name (string), child 5 (TTestWord4), child 6 of the stored class.
class TTestParent : public TS_Stavix {
  STAVIX_CLASS(TTestParent, TS_Stavix)
 public:
  void InitProperties() override;
};

// A collection of TTestItem.
class TTestItems : public TS_Stavix {
  STAVIX_CLASS(TTestItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

// Logs its virtual operations; can be told to fail in InitProperties.
class TTestProbe : public TS_Stavix {
  STAVIX_CLASS(TTestProbe, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override { Log.push_back("InitRuntimeFields"); }
  void FreeRuntimeFields() override { LoadedAtFree = LoadedStavix(); FreedLoadedChecked = true; }
  void SetDefaults() override { Log.push_back("SetDefaults"); }
  void InitHelpClassID() override {
    Log.push_back("InitHelpClassID");
    SetHelpClassID(77);
  }
  static std::vector<std::string> Log;
  static bool FailInit;
  static TS_StavixLoaded* LoadedAtInit;
  static TS_StavixLoaded* LoadedAtFree;
  static bool FreedLoadedChecked;
  static void Reset() {
    Log.clear();
    FailInit = false;
    LoadedAtInit = LoadedAtFree = nullptr;
    FreedLoadedChecked = false;
  }
};

// A class with the stream identifier "Stavix20-MASK" 6.0: 1 name (string).
class TTestMaskFile : public TS_Stavix {
  STAVIX_CLASS(TTestMaskFile, TS_Stavix)
 public:
  void InitProperties() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override {
    oldStreamClassId = 0;
    return StreamIdentifier(6);
  }
};

// Loads the message tables and registers the test classes once.
void EnsureTestClasses();

// ---- byte builders of stored records (little-endian)
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes U16(uint16_t v);
Bytes U32(uint32_t v);
Bytes F64(double v);
Bytes Utf16(StringView s);
Bytes ObjRec(uint8_t ident, uint16_t classId, std::vector<Bytes> items);
Bytes PStr(uint8_t ident, StringView s);
Bytes PByte(uint8_t ident, uint8_t v);
Bytes PInt16(uint8_t ident, int16_t v);
Bytes PInt32(uint8_t ident, int32_t v);
Bytes PWord16(uint8_t ident, uint16_t v);
Bytes PWord32(uint8_t ident, uint32_t v);
Bytes Header(uint16_t oldId, const std::string& id, uint8_t hi, uint8_t lo);

// The bytes an object writes.
Bytes Save(TS_Stavix& o);
// Loads an object of the class from the bytes.
template <class T>
StavixPtr<T> LoadAs(const Bytes& b) {
  auto o = TS_Stavix::CreateRoot<T>();
  TStavixStream s(b);
  o->LoadStavixClassFromStream(s);
  return o;
}
std::string Hex(const Bytes& b);

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace stavix::testing
