#include "core/TS_Property.h"

#include "core/StavixStream.h"

#include <cstring>
#include <type_traits>

namespace stavix {

template <uint8_t TagV, class T>
void TS_PropertyFixed<TagV, T>::WriteItem(TSWriter& w) {
  uint8_t b[2 + sizeof(T)];
  b[0] = TagV;
  b[1] = FIdent;
  uint64_t u = 0;
  if constexpr (std::is_floating_point_v<T>) {
    std::memcpy(&u, &Value, sizeof(T));
  } else {
    u = uint64_t(std::make_unsigned_t<T>(Value));
  }
  for (size_t i = 0; i < sizeof(T); ++i) b[2 + i] = uint8_t(u >> (8 * i));
  w.Write(b, sizeof b);
}

template class TS_PropertyFixed<kTagByte, uint8_t>;
template class TS_PropertyFixed<kTagInt16, int16_t>;
template class TS_PropertyFixed<kTagInt32, int32_t>;
template class TS_PropertyFixed<kTagWord16, uint16_t>;
template class TS_PropertyFixed<kTagWord32, uint32_t>;
template class TS_PropertyFixed<kTagReal, double>;
template class TS_PropertyFixed<kTagDateTime, double>;
template class TS_PropertyFixed<kTagTime, double>;

void TS_PropertyString::WriteItem(TSWriter& w) {
  w.WriteByte(kTagString);
  w.WriteByte(FIdent);
  w.WriteString(Value);
}

void TS_PropertyString::AssignValue(const TS_Property& source) {
  if (source.Tag() != kTagString) return;
  const auto& s = static_cast<const TS_PropertyString&>(source);
  Value = s.Value;
  if (s.FAnsiValue)
    FAnsiValue = std::make_unique<std::string>(*s.FAnsiValue);
  else
    FAnsiValue.reset();
}

String TS_PropertyString::ParamName() const {
  auto p = Value.find(u'=');
  return p == String::npos ? String() : Value.substr(0, p);
}

String TS_PropertyString::ParamValue() const {
  auto p = Value.find(u'=');
  return p == String::npos ? String() : Value.substr(p + 1);
}

void TS_PropertyMemo::WriteItem(TSWriter& w) {
  w.WriteByte(kTagMemo);
  w.WriteByte(FIdent);
  w.WriteMemo(Value);
}

void TS_PropertyStream::WriteItem(TSWriter& w) {
  w.WriteByte(kTagStream);
  w.WriteByte(FIdent);
  uint32_t n = FData ? uint32_t(FData->Size()) : 0;
  w.WriteU32(n);
  if (n) w.Write(FData->Memory(), n);
}

void TS_PropertyStream::AssignValue(const TS_Property& source) {
  if (source.Tag() != kTagStream) return;
  const auto& s = static_cast<const TS_PropertyStream&>(source);
  FData.reset();
  if (s.FData && s.FData->Size() > 0) FData = std::make_unique<TStavixStream>(s.FData->Data());
}

std::unique_ptr<TS_Property> NewProperty(TS_PropertyClass cls, uint8_t ident) {
  std::unique_ptr<TS_Property> p;
  switch (cls) {
    case kTagString: p = std::make_unique<TS_PropertyString>(); break;
    case kTagByte: p = std::make_unique<TS_PropertyByte>(); break;
    case kTagInt16: p = std::make_unique<TS_PropertyInt16>(); break;
    case kTagInt32: p = std::make_unique<TS_PropertyInt32>(); break;
    case kTagWord16: p = std::make_unique<TS_PropertyWord16>(); break;
    case kTagWord32: p = std::make_unique<TS_PropertyWord32>(); break;
    case kTagReal: p = std::make_unique<TS_PropertyReal>(); break;
    case kTagDateTime: p = std::make_unique<TS_PropertyDateTime>(); break;
    case kTagStream: p = std::make_unique<TS_PropertyStream>(); break;
    case kTagMemo: p = std::make_unique<TS_PropertyMemo>(); break;
    case kTagTime: p = std::make_unique<TS_PropertyTime>(); break;
    default: return nullptr;
  }
  p->FIdent = ident;
  return p;
}

std::unique_ptr<TS_Property> TS_Property::Clone() const {
  auto p = NewProperty(Tag(), FIdent);
  p->AssignValue(*this);
  return p;
}

const char* PropertyClassXMLIdent(TS_PropertyClass cls) {
  static const char* const codes[] = {"ST", "BY", "IS", "IL", "WS", "WL", "FL", "DT", "BS", "ME", "TI"};
  return cls >= kTagString && cls <= kTagTime ? codes[cls - kTagString] : "";
}

const char* PropertyClassName(TS_PropertyClass cls) {
  static const char* const names[] = {"TS_PropertyString",   "TS_PropertyByte",     "TS_PropertyInt16",
                                      "TS_PropertyInt32",    "TS_PropertyWord16",   "TS_PropertyWord32",
                                      "TS_PropertyReal",     "TS_PropertyDateTime", "TS_PropertyStream",
                                      "TS_PropertyMemo",     "TS_PropertyTime"};
  return cls >= kTagString && cls <= kTagTime ? names[cls - kTagString] : "";
}

const char* TS_Property::ClassXMLIdent() const { return PropertyClassXMLIdent(Tag()); }

}  // namespace stavix
