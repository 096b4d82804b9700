// The property classes: typed values held as items of persistent objects.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/StavixStream.h"
#include "core/Variant.h"

namespace stavix {

class TSWriter;

// Stream tags: 1 is an object record, 2 to 12 the property classes.
enum : uint8_t {
  kTagObject = 1,
  kTagString = 2,
  kTagByte = 3,
  kTagInt16 = 4,
  kTagInt32 = 5,
  kTagWord16 = 6,
  kTagWord32 = 7,
  kTagReal = 8,
  kTagDateTime = 9,
  kTagStream = 10,
  kTagMemo = 11,
  kTagTime = 12
};

// Base of every item of a persistent object. The tag tells objects (1) from
// the property classes (2 to 12) and is the class of a property.
class TS_Object {
 public:
  virtual ~TS_Object() = default;
  virtual void WriteItem(TSWriter& w) = 0;
  uint8_t Tag() const { return tag_; }
  bool IsProperty() const { return tag_ != kTagObject; }
  bool IsObject() const { return tag_ == kTagObject; }
  uint8_t FIdent = 0;

 protected:
  explicit TS_Object(uint8_t tag) : tag_(tag) {}

 private:
  uint8_t tag_;
};

// A property class is identified by its stream tag.
using TS_PropertyClass = uint8_t;

class TS_Property : public TS_Object {
 public:
  // A page makes and frees properties by the ten thousand: each thread keeps
  // the memory of the small ones it freed for the next ones it makes (at
  // most 4096 blocks of each size up to 64 bytes, freed when the thread
  // ends; none under the sanitizers).
  static void* operator new(size_t n);
  static void operator delete(void* p, size_t n) noexcept;
  virtual void AssignValue(const TS_Property& source) = 0;
  virtual Variant GetVariantValue() const = 0;
  virtual void SetVariantValue(const Variant& v) = 0;
  virtual bool IsEmptyValue() const = 0;
  const char* ClassXMLIdent() const;
  // A new property of the same class with this ident and value.
  std::unique_ptr<TS_Property> Clone() const;

 protected:
  using TS_Object::TS_Object;
};

// A new property of the class (tag) with its empty value; nullptr for a tag
// that is no property class.
std::unique_ptr<TS_Property> NewProperty(TS_PropertyClass cls, uint8_t ident);
const char* PropertyClassXMLIdent(TS_PropertyClass cls);
const char* PropertyClassName(TS_PropertyClass cls);

template <uint8_t TagV, class T>
class TS_PropertyFixed : public TS_Property {
 public:
  static constexpr uint8_t Tag = TagV;
  TS_PropertyFixed() : TS_Property(TagV) {}
  T Value = T();
  void WriteItem(TSWriter& w) override;
  void AssignValue(const TS_Property& source) override {
    if (source.Tag() == TagV) Value = static_cast<const TS_PropertyFixed&>(source).Value;
  }
};

class TS_PropertyByte : public TS_PropertyFixed<kTagByte, uint8_t> {
 public:
  Variant GetVariantValue() const override { return Variant::FromByte(Value); }
  void SetVariantValue(const Variant& v) override { Value = uint8_t(v.AsInt64()); }
  bool IsEmptyValue() const override { return Value == 0; }
  bool AsBoolean() const { return Value != 0; }
  void SetAsBoolean(bool b) { Value = b ? 1 : 0; }
};

class TS_PropertyInt16 : public TS_PropertyFixed<kTagInt16, int16_t> {
 public:
  Variant GetVariantValue() const override { return Variant::FromInt16(Value); }
  void SetVariantValue(const Variant& v) override { Value = int16_t(uint16_t(v.AsInt64())); }
  bool IsEmptyValue() const override { return Value == 0; }
};

class TS_PropertyInt32 : public TS_PropertyFixed<kTagInt32, int32_t> {
 public:
  Variant GetVariantValue() const override { return Variant::FromInt32(Value); }
  void SetVariantValue(const Variant& v) override { Value = int32_t(uint32_t(v.AsInt64())); }
  bool IsEmptyValue() const override { return Value == 0; }
};

class TS_PropertyWord16 : public TS_PropertyFixed<kTagWord16, uint16_t> {
 public:
  Variant GetVariantValue() const override { return Variant::FromWord16(Value); }
  void SetVariantValue(const Variant& v) override { Value = uint16_t(v.AsInt64()); }
  bool IsEmptyValue() const override { return Value == 0; }
};

class TS_PropertyWord32 : public TS_PropertyFixed<kTagWord32, uint32_t> {
 public:
  Variant GetVariantValue() const override { return Variant::FromWord32(Value); }
  void SetVariantValue(const Variant& v) override { Value = uint32_t(v.AsInt64()); }
  bool IsEmptyValue() const override { return Value == 0; }
};

// |value| <= 1E-12 counts as empty for the floating-point classes.
inline bool FloatIsEmpty(double v) { return std::fabs(v) <= 1e-12; }

class TS_PropertyReal : public TS_PropertyFixed<kTagReal, double> {
 public:
  Variant GetVariantValue() const override { return Variant::FromDouble(Value); }
  void SetVariantValue(const Variant& v) override { Value = v.AsDouble(); }
  bool IsEmptyValue() const override { return FloatIsEmpty(Value); }
};

class TS_PropertyDateTime : public TS_PropertyFixed<kTagDateTime, double> {
 public:
  Variant GetVariantValue() const override { return Variant::FromDate(Value); }
  void SetVariantValue(const Variant& v) override { Value = v.AsDouble(); }
  bool IsEmptyValue() const override { return FloatIsEmpty(Value); }
};

class TS_PropertyTime : public TS_PropertyFixed<kTagTime, double> {
 public:
  Variant GetVariantValue() const override { return Variant::FromDouble(Value); }
  void SetVariantValue(const Variant& v) override { Value = v.AsDouble(); }
  bool IsEmptyValue() const override { return FloatIsEmpty(Value); }
};

// Text value; FAnsiValue keeps the 8-bit text as read in a legacy text mode.
class TS_PropertyString : public TS_Property {
 public:
  static constexpr uint8_t Tag = kTagString;
  TS_PropertyString() : TS_Property(kTagString) {}
  String Value;
  std::unique_ptr<std::string> FAnsiValue;
  void WriteItem(TSWriter& w) override;
  void AssignValue(const TS_Property& source) override;
  Variant GetVariantValue() const override { return Variant::FromString(Value); }
  void SetVariantValue(const Variant& v) override { Value = v.AsString(); }
  bool IsEmptyValue() const override { return Value.empty(); }
  String ParamName() const;
  String ParamValue() const;
  std::string AnsiValue() const { return FAnsiValue ? *FAnsiValue : std::string(); }
};

class TS_PropertyMemo : public TS_Property {
 public:
  static constexpr uint8_t Tag = kTagMemo;
  TS_PropertyMemo() : TS_Property(kTagMemo) {}
  String Value;
  void WriteItem(TSWriter& w) override;
  void AssignValue(const TS_Property& source) override {
    if (source.Tag() == kTagMemo) Value = static_cast<const TS_PropertyMemo&>(source).Value;
  }
  Variant GetVariantValue() const override { return Variant::FromString(Value); }
  void SetVariantValue(const Variant& v) override { Value = v.AsString(); }
  bool IsEmptyValue() const override { return Value.empty(); }
};

// Owns its memory stream; none by default.
class TS_PropertyStream : public TS_Property {
 public:
  static constexpr uint8_t Tag = kTagStream;
  TS_PropertyStream() : TS_Property(kTagStream) {}
  std::unique_ptr<TStavixStream> FData;
  void WriteItem(TSWriter& w) override;
  void AssignValue(const TS_Property& source) override;
  Variant GetVariantValue() const override { return Variant::FromByte(0); }
  void SetVariantValue(const Variant&) override {}
  bool IsEmptyValue() const override { return !FData || FData->Size() == 0; }
};

}  // namespace stavix
