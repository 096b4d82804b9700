/*
 * Builds, owns, copies, compares and sorts trees of persistent objects whose items are typed
 * properties or child objects. A factory constructs a bare object, binds its class reference and
 * lets InitializeClass run the virtual InitProperties, which declares the items through
 * InitProperty and InitStavixClass. While loaded_ points at a stored tree, those declarations take
 * matching stored entries instead of fresh ones, so one declaration serves both new and loaded
 * objects. Later access goes by ident to the first matching item, while copying, comparing and
 * sorting work on the list order. The list owns its items, so whoever unlinks one without freeing
 * it becomes its owner.
 */
#include "core/TS_OBJ.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/CodePages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "core/TS_Collections.h"

namespace stavix {

// The address of this one static object is the identity of the class: InheritsFrom and the
// comparison below compare pointers, not names.
const TS_ClassInfo& TS_Stavix::StaticClassInfo() {
  static const TS_ClassInfo info{u"TS_Stavix", nullptr, []() -> TS_Stavix* { return new TS_Stavix(); }, 0};
  return info;
}

// The function-local static is built on first use, so a hook can be registered even while other
// static objects are still being initialized.
TS_ObjectModelHooks& ObjectModelHooks() {
  static TS_ObjectModelHooks hooks;
  return hooks;
}

// DestroyContents has to run before delete: it calls the virtual FreeRuntimeFields, which reaches
// the derived override only while the derived part of the object still exists.
void StavixDeleter::operator()(TS_Stavix* p) const {
  if (!p) return;
  p->DestroyContents();
  delete p;
}

// Child objects go through the deleter so that their own run-time fields are released as well; a
// property needs only a plain delete.
static void FreeItem(TS_Object* item) {
  if (!item) return;
  if (item->IsObject())
    StavixDeleter()(static_cast<TS_Stavix*>(item));
  else
    delete item;
}

// Setting destroyed_ first turns a second call, and the later destructor, into a no-op. The items
// are gone before FreeRuntimeFields runs, so an override must not expect to find them.
void TS_Stavix::DestroyContents() {
  if (destroyed_) return;
  destroyed_ = true;
  for (TS_Object* item : items_) FreeItem(item);
  items_.clear();
  FStavixCompare.reset();
  FreeRuntimeFields();
}

// On the path without the deleter FreeRuntimeFields is left out, because a virtual call from here
// would reach only the base version.
TS_Stavix::~TS_Stavix() {
  // Objects freed without the deleter (a derived destructor already ran) still free their items.
  if (!destroyed_) {
    destroyed_ = true;
    for (TS_Object* item : items_) FreeItem(item);
    items_.clear();
  }
}

// ---------------------------------------------------------------- creation

TS_Stavix* TS_Stavix::NewBare(const TS_ClassInfo& cls) {
  // The constructor does not know which class reference it was made from, so classInfo_ is bound
  // here. Until then ClassInfo and ClassName would dereference a null pointer.
  TS_Stavix* p = cls.Construct();
  p->classInfo_ = &cls;
  return p;
}

// The order matters to overrides: the items exist when InitRuntimeFields runs, and both items and
// run-time fields exist when SetDefaults runs. DeclaredItems is only a capacity hint, so relaxed
// access is enough: a stale 0 costs some reallocation and nothing else. If the first object of a
// class ends with 12 items, 12 is stored and the next one reserves 12 places at once; counts above
// 65535 are stored as 65535.
void TS_Stavix::InitializeClass(bool withRuntimeFields) {
  const uint16_t declared = classInfo_ ? classInfo_->DeclaredItems.load(std::memory_order_relaxed) : 0;
  if (declared > items_.capacity()) items_.reserve(declared);
  InitProperties();
  if (declared == 0 && classInfo_ && !items_.empty())
    classInfo_->DeclaredItems.store(uint16_t(std::min<size_t>(items_.size(), 0xFFFF)), std::memory_order_relaxed);
  if (withRuntimeFields) InitRuntimeFields();
  SetDefaults();
}

// The smart pointer takes the object before it is initialized, so an exception from an override
// frees the half-built object.
StavixPtr<TS_Stavix> TS_Stavix::Create(const TS_ClassInfo& cls) {
  StavixPtr<TS_Stavix> p(NewBare(cls));
  p->InitializeClass(true);
  return p;
}

StavixPtr<TS_Stavix> TS_Stavix::CreateRoot(const TS_ClassInfo& cls) {
  auto p = Create(cls);
  p->InitHelpClassID();
  return p;
}

// The parent is set only after initialization, so InitProperties, SetDefaults and InitHelpClassID
// see no parent here. Use CreateWithParent when they need to look upwards.
StavixPtr<TS_Stavix> TS_Stavix::CreateRuntime(const TS_ClassInfo& cls, TS_Stavix* parent) {
  auto p = CreateRoot(cls);
  p->ParentStavix = parent;
  return p;
}

StavixPtr<TS_Stavix> TS_Stavix::CreateWithParent(const TS_ClassInfo& cls, TS_Stavix* parent) {
  StavixPtr<TS_Stavix> p(NewBare(cls));
  p->ParentStavix = parent;
  p->InitializeClass(true);
  p->InitHelpClassID();
  return p;
}

// Leaves the object without items, run-time fields and defaults; the caller has to complete it, as
// CopyItems does.
StavixPtr<TS_Stavix> TS_Stavix::CreateBare(const TS_ClassInfo& cls, TS_Stavix* parent) {
  StavixPtr<TS_Stavix> p(NewBare(cls));
  p->ParentStavix = parent;
  return p;
}

// The stored tree is only borrowed while the items are declared. loaded_ is cleared on success and
// on failure alike, so neither the finished object nor the cleanup of a failed one can reach a
// tree that may be gone.
StavixPtr<TS_Stavix> TS_Stavix::CreateFromLoaded(const TS_ClassInfo& cls, TS_StavixLoaded* stored, TS_Stavix* parent) {
  StavixPtr<TS_Stavix> p(NewBare(cls));
  p->loaded_ = stored;
  p->ParentStavix = parent;
  try {
    p->InitializeClass(true);
    p->InitHelpClassID();
  } catch (...) {
    p->loaded_ = nullptr;
    throw;
  }
  p->loaded_ = nullptr;
  return p;
}

StavixPtr<TS_Stavix> TS_Stavix::CreateStavixClassByID(uint16_t classId) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls) throw EStavixError::CreateResFmt(3208, {IntToStr(classId)});
  return CreateRoot(*cls);
}

uint16_t TS_Stavix::StavixClassRegGUID() const { return GetStavixClassGUID(ClassName()); }

// ---------------------------------------------------------------- item list

TS_Stavix* TS_Stavix::ObjectAt(int index) const {
  // At raises for an index outside the list, so the nullptr result means only that the item is a
  // property.
  TS_Object* o = At(index);
  return o->IsObject() ? static_cast<TS_Stavix*>(o) : nullptr;
}

int TS_Stavix::IndexOf(const TS_Object* item) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i] == item) return int(i);
  return -1;
}

void TS_Stavix::AtInsert(int index, TS_Object* item) {
  // An index equal to the count is allowed and appends. On an exception the item has not been
  // taken over and still belongs to the caller.
  if (index < 0 || size_t(index) > items_.size()) throw std::out_of_range("List index out of bounds");
  items_.insert(items_.begin() + index, item);
}

TS_Object* TS_Stavix::AtDelete(int index) {
  // A negative index becomes a huge unsigned one, so at() raises before anything is erased.
  TS_Object* o = items_.at(size_t(index));
  items_.erase(items_.begin() + index);
  return o;
}

// Unlinks without freeing, unlike FreeI; an item that is not in the list is ignored.
void TS_Stavix::Delete(TS_Object* item) {
  int i = IndexOf(item);
  if (i >= 0) items_.erase(items_.begin() + i);
}

void TS_Stavix::AtFree(int index) { FreeItem(AtDelete(index)); }

void TS_Stavix::FreeI(TS_Object* item) {
  int i = IndexOf(item);
  if (i >= 0) AtFree(i);
}

// The list is emptied before the items are destroyed, so code that runs during their destruction
// finds an empty list here and not pointers to freed items.
void TS_Stavix::FreeAll() {
  std::vector<TS_Object*> old;
  old.swap(items_);
  for (TS_Object* item : old) FreeItem(item);
}

// The object is gone when this returns, so the caller must not touch it again. Without a parent,
// or when the parent's list does not hold it, nothing is freed.
void TS_Stavix::FreeMySelf() {
  if (ParentStavix) ParentStavix->FreeI(this);
}

void TS_Stavix::Exchange(int i1, int i2) { std::swap(items_.at(size_t(i1)), items_.at(size_t(i2))); }

void TS_Stavix::MoveItem(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  // Both indexes are checked before the item is unlinked: a target beyond the
  // last item raises and leaves the list as it was (the item is not lost).
  const int n = Count();
  if (curIndex < 0 || curIndex >= n || newIndex < 0 || newIndex >= n)
    throw std::out_of_range("List index out of bounds");
  // The new index counts in the list after the removal, so it is the item's final position: moving
  // 0 to 2 in A B C gives B C at first and then B C A.
  TS_Object* o = AtDelete(curIndex);
  AtInsert(newIndex, o);
}

// Moves the listed items, in the order of moveList, in front of the item at destIndex; an index
// past the end puts them last. With A B C D E, destination 1 and the list 3, 4, the order becomes
// 0, 3, 4, 1, 2, that is A D E B C, and movedIdx is 1. A destination that is itself being moved is
// refused, and on false both the list and movedIdx are unchanged.
bool TS_Stavix::ExchangeList(int destIndex, const std::vector<int>& moveList, int& movedIdx) {
  if (moveList.empty() || items_.empty() || destIndex < 0) return false;
  const int last = Count() - 1;
  const int target = std::min(last, destIndex);
  auto inMove = [&](int i) { return std::find(moveList.begin(), moveList.end(), i) != moveList.end(); };
  if (inMove(target)) return false;
  // An index outside the list moves nothing, and an index given twice moves
  // its item once: the new order holds every item exactly once.
  for (int i : moveList)
    if (i < 0 || i > last) return false;
  std::vector<int> order;
  std::vector<bool> taken(items_.size(), false);
  for (int i = 0; i < target; ++i)
    if (!inMove(i)) { order.push_back(i); taken[size_t(i)] = true; }
  // target is capped at the last item, which the loop above leaves out. For a destination past the
  // end that item has to come before the moved ones: moving 0 to 5 in A B C D E gives B C D E A
  // with movedIdx 4.
  if (destIndex > last && !taken[size_t(last)]) { order.push_back(last); taken[size_t(last)] = true; }
  movedIdx = int(order.size());
  for (int i : moveList)
    if (!taken[size_t(i)]) { order.push_back(i); taken[size_t(i)] = true; }
  for (int i = 0; i <= last; ++i)
    if (!taken[size_t(i)]) order.push_back(i);
  std::vector<TS_Object*> n;
  n.reserve(items_.size());
  for (int i : order) n.push_back(items_[size_t(i)]);
  items_.swap(n);
  return true;
}

// ---------------------------------------------------------------- declaration

bool TS_Stavix::InitProperty(TS_PropertyClass cls, uint8_t ident) {
  // A stored entry is used only when its tag equals the declared class. A stored value of another
  // kind is not converted; the property then starts fresh. The result true means new and false
  // means read, so a caller can tell whether a starting value is still wanted.
  if (loaded_) {
    int k = loaded_->FindFirst(ident);
    if (k >= 0) {
      const auto& e = loaded_->EntryAt(size_t(k));
      if (e.Tag == cls) {
        auto p = loaded_->MakeProperty(e);
        AppendItem(p.release());
        return false;
      }
    }
  }
  auto p = NewProperty(cls, ident);
  if (!p) throw std::invalid_argument("InitProperty: no property class");
  AppendItem(p.release());
  return true;
}

// Takes the stored child if the ident holds an object, otherwise makes a new one; the stored class
// id is not consulted, since cls decides. A sortId of -1 leaves the number the child got during
// its own creation.
bool TS_Stavix::InitStavixClass(const TS_ClassInfo& cls, uint8_t ident, int32_t sortId) {
  bool isNew = true;
  StavixPtr<TS_Stavix> child;
  if (loaded_) {
    int k = loaded_->FindFirst(ident);
    if (k >= 0 && loaded_->EntryAt(size_t(k)).Tag == kTagObject) {
      child = CreateFromLoaded(cls, loaded_->ChildOf(loaded_->EntryAt(size_t(k))), this);
      isNew = false;
    }
  }
  if (!child) child = CreateWithParent(cls, this);
  child->FIdent = ident;
  if (sortId != -1) child->SortID = sortId;
  TS_Stavix* c = child.release();
  AppendItem(c);
  // CreateWithParent has already run InitHelpClassID, but before the ident and sort number were
  // set and the child was in the list. This second run sees all three.
  if (isNew) c->InitHelpClassID();
  return isNew;
}

TS_Stavix* TS_Stavix::InitVariantStavixClass(uint8_t ident) {
  StavixPtr<TS_Stavix> child;
  if (loaded_) {
    int k = loaded_->FindFirst(ident);
    if (k >= 0 && loaded_->EntryAt(size_t(k)).Tag == kTagObject) {
      // Here the stored tree names the class, not the caller. If the ident is absent, is no object
      // or has an unregistered class id, the child becomes a plain TS_Stavix, which declares no
      // items.
      TS_StavixLoaded* stored = loaded_->ChildOf(loaded_->EntryAt(size_t(k)));
      if (const TS_ClassInfo* cls = GetStavixClass(stored->LoadedStavixClassID))
        child = CreateFromLoaded(*cls, stored, this);
    }
  }
  if (!child) child = CreateWithParent(TS_Stavix::StaticClassInfo(), this);
  child->FIdent = ident;
  TS_Stavix* c = child.release();
  AppendItem(c);
  return c;
}

bool TS_Stavix::LoaderHasClass(uint8_t ident) const { return loaded_ && loaded_->FindFirst(ident) >= 0; }

// ---------------------------------------------------------------- access by ident

TS_Object* TS_Stavix::GetObject(uint8_t ident) const {
  // The first match wins. In a collection whose items share one ident this finds only the first of
  // them, so such items have to be reached by index.
  for (TS_Object* o : items_)
    if (o->FIdent == ident) return o;
  return nullptr;
}

TS_Stavix* TS_Stavix::GetChild(uint8_t ident) const {
  TS_Object* o = GetObject(ident);
  return o && o->IsObject() ? static_cast<TS_Stavix*>(o) : nullptr;
}

// Only the first item with the ident is looked at: if that is a child object the result is
// nullptr, even when a property with the same ident follows.
TS_Property* TS_Stavix::GetProperty(uint8_t ident) const {
  TS_Object* o = GetObject(ident);
  return o && o->IsProperty() ? static_cast<TS_Property*>(o) : nullptr;
}

void TS_Stavix::FreeObject(uint8_t ident) {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->FIdent == ident) {
      AtFree(int(i));
      return;
    }
}

// Takes the new object over and appends it, so a replacement moves to the end of the list; this
// matters to AssignProperties and IsIdenticalOneWay, which pair items by position. The old item is
// freed first, so the new object must not be that item or lie below it.
void TS_Stavix::SetObject(uint8_t ident, TS_Object* newObject) {
  FreeObject(ident);
  newObject->FIdent = ident;
  AppendItem(newObject);
  if (newObject->IsObject()) {
    auto* o = static_cast<TS_Stavix*>(newObject);
    o->ParentStavix = this;
    o->InitHelpClassID();
  }
}

TS_Stavix* TS_Stavix::ResetStavixClass(const TS_ClassInfo& cls, uint8_t ident) {
  // Create is enough here, because SetObject sets the parent and then runs InitHelpClassID with
  // the parent known.
  TS_Stavix* o = Create(cls).release();
  SetObject(ident, o);
  return o;
}

// Throws away the items, including those added after creation, and declares them again. Run-time
// fields are not rebuilt, so pointers they hold into the old items would dangle.
void TS_Stavix::ResetProperties() {
  FreeAll();
  InitProperties();
  SetDefaults();
  InitHelpClassID();
}

Variant TS_Stavix::GetPropertyValueVariant(uint8_t ident) const {
  TS_Property* p = GetProperty(ident);
  return p ? p->GetVariantValue() : Variant::Null();
}

void TS_Stavix::SetPropertyValue(uint8_t ident, const Variant& value) {
  TS_Property* p = GetProperty(ident);
  if (!p) return;
  // A boolean is stored as the byte 0 or 1, whatever raw integer stands for true in the value.
  if (value.Type() == VarType::Boolean)
    p->SetVariantValue(Variant::FromByte(value.RawInt() ? 1 : 0));
  else
    p->SetVariantValue(value);
}

// An absent ident reads as the byte 0.
Variant TS_Stavix::GetPropertyValueOrZero(uint8_t ident) const {
  TS_Property* p = GetProperty(ident);
  return p ? p->GetVariantValue() : Variant::FromByte(0);
}
static Variant ValueOrZero(const TS_Stavix& o, uint8_t ident) { return o.GetPropertyValueOrZero(ident); }

String TS_Stavix::GetPVString(uint8_t ident) const {
  // a text property hands out its text directly (what its value would give,
  // without the copy into a value first)
  if (const TS_Property* p = GetProperty(ident); p && p->Tag() == kTagString)
    return static_cast<const TS_PropertyString*>(p)->Value;
  return ValueOrZero(*this, ident).AsString();
}
bool TS_Stavix::SameTextPV(uint8_t ident, StringView text) const {
  if (const TS_Property* p = GetProperty(ident); p && p->Tag() == kTagString)
    return SameText(static_cast<const TS_PropertyString*>(p)->Value, text);
  return SameText(GetPVString(ident), text);
}
// The value of an integer property (byte, word or integer) as its value
// would give it, without making the value; false for any other item.
static bool IntegerPV(const TS_Property* p, int64_t& v) {
  if (!p) return false;
  switch (p->Tag()) {
    case kTagByte: v = static_cast<const TS_PropertyByte*>(p)->Value; return true;
    case kTagInt16: v = static_cast<const TS_PropertyInt16*>(p)->Value; return true;
    case kTagInt32: v = static_cast<const TS_PropertyInt32*>(p)->Value; return true;
    case kTagWord16: v = static_cast<const TS_PropertyWord16*>(p)->Value; return true;
    case kTagWord32: v = static_cast<const TS_PropertyWord32*>(p)->Value; return true;
    default: return false;
  }
}
static int64_t IntegerPVOrZero(const TS_Stavix& o, uint8_t ident) {
  const TS_Property* p = o.GetProperty(ident);
  int64_t v;
  return !p ? 0 : IntegerPV(p, v) ? v : p->GetVariantValue().AsInt64();
}

// The integer getters narrow by a plain cast and do not check the range: a stored 300 reads as the
// byte 44, and a word of 4294967295 reads as the signed integer -1.
uint8_t TS_Stavix::GetPVByte(uint8_t ident) const { return uint8_t(IntegerPVOrZero(*this, ident)); }
bool TS_Stavix::GetPVBoolean(uint8_t ident) const {
  const TS_Property* p = GetProperty(ident);
  int64_t v;
  return !p ? false : IntegerPV(p, v) ? v != 0 : p->GetVariantValue().AsBool();
}
uint16_t TS_Stavix::GetPVWord16(uint8_t ident) const { return uint16_t(IntegerPVOrZero(*this, ident)); }
uint32_t TS_Stavix::GetPVWord32(uint8_t ident) const { return uint32_t(IntegerPVOrZero(*this, ident)); }
int16_t TS_Stavix::GetPVInt16(uint8_t ident) const { return int16_t(IntegerPVOrZero(*this, ident)); }
int32_t TS_Stavix::GetPVInt32(uint8_t ident) const { return int32_t(IntegerPVOrZero(*this, ident)); }
double TS_Stavix::GetPVReal(uint8_t ident) const {
  const TS_Property* p = GetProperty(ident);
  if (p && p->Tag() == kTagReal) return static_cast<const TS_PropertyReal*>(p)->Value;
  int64_t v;
  return !p ? 0.0 : IntegerPV(p, v) ? double(v) : p->GetVariantValue().AsDouble();
}
double TS_Stavix::GetPVTDateTime(uint8_t ident) const { return ValueOrZero(*this, ident).AsDouble(); }
double TS_Stavix::GetPVTTime(uint8_t ident) const { return ValueOrZero(*this, ident).AsDouble(); }
Variant TS_Stavix::GetPropertyValueEnum(uint8_t ident) const { return ValueOrZero(*this, ident); }

void TS_Stavix::SetPVString(uint8_t ident, const String& v) { SetPropertyValue(ident, Variant::FromString(v)); }
// A setter of a property of the value's own class stores the value directly
// (what setting it as a value would store); any other goes through the value.
template <class P, class T>
static bool SetOwnClassPV(TS_Stavix& o, uint8_t ident, T v, uint8_t tag) {
  TS_Property* p = o.GetProperty(ident);
  if (!p || p->Tag() != tag) return false;
  static_cast<P*>(p)->Value = v;
  return true;
}

void TS_Stavix::SetPVByte(uint8_t ident, uint8_t v) {
  if (!SetOwnClassPV<TS_PropertyByte>(*this, ident, v, kTagByte)) SetPropertyValue(ident, Variant::FromByte(v));
}
void TS_Stavix::SetPVBoolean(uint8_t ident, bool v) { SetPropertyValue(ident, Variant::FromBool(v)); }
void TS_Stavix::SetPVWord16(uint8_t ident, uint16_t v) {
  if (!SetOwnClassPV<TS_PropertyWord16>(*this, ident, v, kTagWord16)) SetPropertyValue(ident, Variant::FromWord16(v));
}
void TS_Stavix::SetPVWord32(uint8_t ident, uint32_t v) {
  if (!SetOwnClassPV<TS_PropertyWord32>(*this, ident, v, kTagWord32)) SetPropertyValue(ident, Variant::FromWord32(v));
}
void TS_Stavix::SetPVInt16(uint8_t ident, int16_t v) {
  if (!SetOwnClassPV<TS_PropertyInt16>(*this, ident, v, kTagInt16)) SetPropertyValue(ident, Variant::FromInt16(v));
}
void TS_Stavix::SetPVInt32(uint8_t ident, int32_t v) {
  if (!SetOwnClassPV<TS_PropertyInt32>(*this, ident, v, kTagInt32)) SetPropertyValue(ident, Variant::FromInt32(v));
}
void TS_Stavix::SetPVReal(uint8_t ident, double v) {
  if (!SetOwnClassPV<TS_PropertyReal>(*this, ident, v, kTagReal)) SetPropertyValue(ident, Variant::FromDouble(v));
}
void TS_Stavix::SetPVTDateTime(uint8_t ident, double v) { SetPropertyValue(ident, Variant::FromDate(v)); }
void TS_Stavix::SetPVTTime(uint8_t ident, double v) { SetPropertyValue(ident, Variant::FromDouble(v)); }
void TS_Stavix::SetPropertyValueEnum(uint8_t ident, uint8_t v) { SetPropertyValue(ident, Variant::FromByte(v)); }

String TS_Stavix::GetPVPathString(uint8_t ident) const {
  String s = GetPVString(ident);
  auto& f = ObjectModelHooks().ExpandPath;
  return f ? f(s) : s;
}

void TS_Stavix::SetPVPathString(uint8_t ident, const String& v) {
  auto& f = ObjectModelHooks().CollapsePath;
  SetPVString(ident, f ? f(v) : v);
}

// The pointer is borrowed: the property still owns the stream, and a later SetStreamProperty moves
// that ownership to its caller.
TStavixStream* TS_Stavix::GetStreamProperty(uint8_t ident) const {
  TS_Property* p = GetProperty(ident);
  return p && p->Tag() == kTagStream ? static_cast<TS_PropertyStream*>(p)->FData.get() : nullptr;
}

std::unique_ptr<TStavixStream> TS_Stavix::SetStreamProperty(uint8_t ident, std::unique_ptr<TStavixStream> value) {
  TS_Property* p = GetProperty(ident);
  // Without a stream property under the ident the caller gets its own stream back, so nothing is
  // lost, but the result alone does not show whether the stream was stored.
  if (!p || p->Tag() != kTagStream) return value;
  auto* sp = static_cast<TS_PropertyStream*>(p);
  std::unique_ptr<TStavixStream> old = std::move(sp->FData);
  sp->FData = std::move(value);
  return old;
}

// Ensures an empty stream: an existing one is cleared in place, so pointers to it stay valid, and
// a missing one is created.
void TS_Stavix::PrepareStreamProperty(uint8_t ident) {
  TS_Property* p = GetProperty(ident);
  if (!p || p->Tag() != kTagStream) return;
  auto* sp = static_cast<TS_PropertyStream*>(p);
  if (sp->FData)
    sp->FData->Clear();
  else
    sp->FData = std::make_unique<TStavixStream>();
}

void TS_Stavix::PropertyValue2Cyrillic(uint8_t ident) {
  TS_Property* p = GetProperty(ident);
  if (!p || p->Tag() != kTagString) return;
  auto* sp = static_cast<TS_PropertyString*>(p);
  // The text is taken back to its bytes and these are decoded again as Cyrillic, for texts that
  // were first decoded with another code page.
  sp->Value = DecodeCodePage(sp->AnsiValue(), TCodePage::Cyrillic);
}

// ---------------------------------------------------------------- assignment

void TS_Stavix::CopyItems(TS_Stavix& dest, const TS_Stavix& source) {
  // Copies depth-first. The old items go first, so the source must not lie below dest. Children
  // are made bare because a normal factory would declare items that the copy had to throw away
  // again. AssignRuntime, SetDefaults and InitHelpClassID run last on every level, when the copied
  // items are in place, so SetDefaults may still change copied values.
  dest.FreeAll();
  dest.items_.reserve(source.items_.size());
  for (TS_Object* item : source.items_) {
    if (item->IsProperty()) {
      dest.AppendItem(static_cast<TS_Property*>(item)->Clone().release());
    } else {
      auto* src = static_cast<TS_Stavix*>(item);
      TS_Stavix* c = CreateBare(src->ClassInfo(), &dest).release();
      dest.AppendItem(c);
      c->InitRuntimeFields();
      c->FIdent = src->FIdent;
      c->SortID = src->SortID;
      c->SetClassFileName(src->GetClassFileName());
      CopyItems(*c, *src);
    }
  }
  dest.AssignRuntime(&source);
  dest.SetDefaults();
  dest.InitHelpClassID();
}

void TS_Stavix::AssignClass(const TS_Stavix* source) {
  // An object assigned to itself keeps its items: copying would free the
  // source's items first and leave the object empty.
  if (!source || source == this) return;
  CopyItems(*this, *source);
  // This object keeps its own ident, sort number and parent; only for children does CopyItems take
  // over ident and sort number.
  SetClassFileName(source->GetClassFileName());
}

void TS_Stavix::AssignProperties(const TS_Stavix* source) {
  if (!source) return;
  // Items are paired by position, not by ident, and the shorter list ends the loop. Pairs of
  // different kinds are skipped and surplus items stay as they are, so both objects should have
  // the same layout.
  for (size_t i = 0; i < source->items_.size() && i < items_.size(); ++i) {
    TS_Object* s = source->items_[i];
    TS_Object* d = items_[i];
    if (s->IsProperty()) {
      if (d->IsProperty()) static_cast<TS_Property*>(d)->AssignValue(*static_cast<TS_Property*>(s));
    } else if (d->IsObject()) {
      static_cast<TS_Stavix*>(d)->AssignProperties(static_cast<TS_Stavix*>(s));
    }
  }
}

void TS_Stavix::CheckAssignRuntimeClass(const TS_Stavix* sourceClass, StavixPtr<TS_Stavix>& destinationClass) {
  if (!sourceClass) {
    destinationClass.reset();
    return;
  }
  if (destinationClass) {
    // An existing destination is refilled in place, so pointers to it stay valid, though pointers
    // to its items do not.
    destinationClass->AssignClass(sourceClass);
  } else {
    destinationClass = sourceClass->CreateCopy();
    destinationClass->ParentStavix = this;
  }
}

// ---------------------------------------------------------------- comparison

bool TS_Stavix::IsIdenticalOneWay(TS_Stavix* a, TS_Stavix* b) {
  a->BeforeCompare();
  b->BeforeCompare();
  // The guard runs AfterCompare on both objects at every exit, including the early returns and
  // exceptions below, so each BeforeCompare is matched once the guard exists.
  struct After {
    TS_Stavix *a, *b;
    ~After() {
      a->AfterCompare();
      b->AfterCompare();
    }
  } after{a, b};
  if (a->Count() != b->Count()) return false;
  for (int i = 0; i < a->Count(); ++i) {
    TS_Object* x = a->At(i);
    TS_Object* y = b->At(i);
    if (x->IsProperty() && y->IsProperty()) {
      if (!(static_cast<TS_Property*>(x)->GetVariantValue() == static_cast<TS_Property*>(y)->GetVariantValue()))
        return false;
    } else if (x->IsObject() && y->IsObject()) {
      auto* ox = static_cast<TS_Stavix*>(x);
      auto* oy = static_cast<TS_Stavix*>(y);
      // Child classes must be exactly the same, a derived class does not count. The classes of the
      // two outermost objects are not compared here.
      if (&ox->ClassInfo() != &oy->ClassInfo() || !IsIdenticalOneWay(ox, oy)) return false;
    } else {
      return false;
    }
  }
  return true;
}

bool TS_Stavix::Compare_ClassIdenticalWith(TS_Stavix* checkClass) {
  if (!checkClass) return false;
  // The second run calls BeforeCompare and AfterCompare on both objects again, so overrides have
  // to bear being repeated.
  return IsIdenticalOneWay(this, checkClass) && IsIdenticalOneWay(checkClass, this);
}

static void AddDifferentIdents(const TS_Stavix& a, const TS_Stavix& b, std::vector<String>& out) {
  for (TS_Object* item : a.Items()) {
    if (!item->IsProperty()) continue;
    auto* p = static_cast<TS_Property*>(item);
    TS_Object* o = b.GetObject(p->FIdent);
    bool same = o && o->Tag() == p->Tag() && static_cast<TS_Property*>(o)->GetVariantValue() == p->GetVariantValue();
    if (!same) out.push_back(IntToStr(p->FIdent));
  }
}

// Child objects are ignored. An ident whose value differs is found from both sides and listed
// twice, while one present on only one side is listed once. The list is not cleared first, so
// entries already in it make the result true.
bool TS_Stavix::Compare_ClassPropertiesDifferent(const TS_Stavix* checkClass, std::vector<String>& properties) const {
  if (checkClass) {
    AddDifferentIdents(*this, *checkClass, properties);
    AddDifferentIdents(*checkClass, *this, properties);
  }
  return !properties.empty();
}

bool TS_Stavix::PropertiesEqualOneWay(const TS_Stavix* a, const TS_Stavix* b) {
  // Looks up each property of a in b by ident, so order does not matter and additional items in b
  // do not count. Child objects are skipped.
  for (TS_Object* item : a->items_) {
    if (!item->IsProperty()) continue;
    auto* p = static_cast<TS_Property*>(item);
    TS_Object* o = b->GetObject(p->FIdent);
    if (!o || o->Tag() != p->Tag() || !(static_cast<TS_Property*>(o)->GetVariantValue() == p->GetVariantValue()))
      return false;
  }
  return true;
}

// ---------------------------------------------------------------- sorting

int TS_Stavix::CompareSortValues(const Variant& key1, const Variant& key2, bool ignoreCase) {
  // The type of key1 decides how both are compared, so the order of the arguments can matter.
  // Whole numbers are compared as 64-bit integers, which keeps the word 4294967295 above -1;
  // against a fraction both become doubles, so 2 sorts before 2.5.
  switch (key1.Type()) {
    case VarType::Int32: case VarType::Byte: case VarType::Word16: case VarType::Word32: {
      if (key2.IsOrdinal()) {
        int64_t a = key1.RawInt(), b = key2.AsInt64();
        return a < b ? -1 : (a > b ? 1 : 0);
      }
      double a = double(key1.RawInt()), b = key2.AsDouble();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case VarType::Double: {
      double a = key1.RawDouble(), b = key2.AsDouble();
      return a < b ? -1 : (a > b ? 1 : 0);
    }
    case VarType::String: {
      String b = key2.AsString();
      return ignoreCase ? CompareText(key1.RawString(), b) : CompareStr(key1.RawString(), b);
    }
    default:
      throw std::runtime_error("TS_OBJ: Variant Sort VarType undefined");
  }
}

// Has to accept exactly the types that CompareSortValues handles as key1. A type missing here is
// refused, and one added only here raises in the middle of the sort.
static bool SortableKeyType(VarType t) {
  return t == VarType::Int32 || t == VarType::Double || t == VarType::Byte || t == VarType::Word16 ||
         t == VarType::Word32 || t == VarType::String;
}

// Equal keys end up in reverse of their previous order ascending, and in their
// previous order descending: the order of inserting each item before the
// items with an equal key.
void TS_Stavix::SortByKeys(std::vector<Variant>& keys, bool ignoreCase, bool descending) {
  // keys[i] must belong to items_[i]. For A, B, C with the keys 1, 1, 0 the index list starts as
  // 2, 1, 0 and the stable sort keeps B before A: ascending gives C B A, and reversing that for
  // descending gives A B C.
  const size_t n = items_.size();
  if (n == 0) return;
  // Every key is checked before anything is compared: a key type the
  // comparison does not take raises whatever its item's place, and the items
  // stay in their previous order.
  if (n > 1)
    for (const auto& k : keys)
      if (!SortableKeyType(k.Type())) throw std::runtime_error("TS_OBJ: Variant Sort VarType undefined");
  std::vector<size_t> idx(n);
  for (size_t i = 0; i < n; ++i) idx[i] = n - 1 - i;  // reversed, then stable
  std::stable_sort(idx.begin(), idx.end(),
                   [&](size_t a, size_t b) { return CompareSortValues(keys[a], keys[b], ignoreCase) < 0; });
  std::vector<TS_Object*> sorted(n);
  for (size_t i = 0; i < n; ++i) sorted[i] = items_[idx[i]];
  // The numbers follow the ascending order and are given before the reversal, so after a
  // descending sort they fall from the count to 1 down the list.
  for (size_t i = 0; i < n; ++i)
    if (sorted[i]->IsObject()) static_cast<TS_Stavix*>(sorted[i])->SortID = int32_t(i + 1);
  if (descending) std::reverse(sorted.begin(), sorted.end());
  items_.swap(sorted);
}

// A property has no sort value and gives Null, which SortByKeys refuses as soon as the list has
// more than one item.
static Variant SortValueOf(TS_Object* o) {
  return o->IsObject() ? static_cast<TS_Stavix*>(o)->GetSortValue() : Variant::Null();
}

void TS_Stavix::SortUp(bool ignoreCase) {
  std::vector<Variant> keys;
  keys.reserve(items_.size());
  for (TS_Object* o : items_) keys.push_back(SortValueOf(o));
  SortByKeys(keys, ignoreCase, false);
}

void TS_Stavix::SortDown(bool ignoreCase) {
  std::vector<Variant> keys;
  for (TS_Object* o : items_) keys.push_back(SortValueOf(o));
  SortByKeys(keys, ignoreCase, true);
}

// An object without the property sorts as the byte 0; a property item gives Null and is refused in
// the same way as above.
static Variant ValueKeyOf(TS_Object* o, uint8_t propertyId) {
  return o->IsObject() ? ValueOrZero(*static_cast<TS_Stavix*>(o), propertyId) : Variant::Null();
}

void TS_Stavix::SortUpByValue(uint8_t propertyId, bool ignoreCase) {
  std::vector<Variant> keys;
  for (TS_Object* o : items_) keys.push_back(ValueKeyOf(o, propertyId));
  SortByKeys(keys, ignoreCase, false);
}

void TS_Stavix::SortDownByValue(uint8_t propertyId, bool ignoreCase) {
  std::vector<Variant> keys;
  for (TS_Object* o : items_) keys.push_back(ValueKeyOf(o, propertyId));
  SortByKeys(keys, ignoreCase, true);
}

// Numbers count positions in the whole list, so a property leaves a gap: object, property, object
// gives 1 and 3.
void TS_Stavix::SetSortIDsByOrder() {
  for (size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->IsObject()) static_cast<TS_Stavix*>(items_[i])->SortID = int32_t(i + 1);
}

// Binary search that needs the items ascending by GetSortValue under the same ignoreCase. When
// nothing matches, index is the place to insert: 25 among 10, 20, 30 gives 2, and an empty list
// gives 0.
bool TS_Stavix::Search(const Variant& key, int& index, bool ignoreCase) const {
  int lo = 0, hi = Count() - 1;
  bool found = false;
  while (hi >= lo) {
    int mid = (lo + hi) / 2;
    int c = CompareSortValues(SortValueOf(items_[size_t(mid)]), key, ignoreCase);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        // Setting lo to mid with hi already below it ends the loop at the first hit. Among equal
        // keys this need not be the first one: 20 in 10, 20, 20, 20, 30 gives index 2.
        lo = mid;
        found = true;
      }
    }
  }
  index = lo;
  return found;
}

// ---------------------------------------------------------------- generic classes

STAVIX_IMPLEMENT_CLASS(TS_StavixGeneric, TS_Stavix)

void TS_StavixGeneric::InitProperties() {
  // Has no declaration of its own: the stored entries are taken over one by one in stored order,
  // duplicates of an ident included. Without a stored tree the object stays empty.
  TS_StavixLoaded* stored = LoadedStavix();
  if (!stored) return;
  ReserveItems(stored->EntryCount());
  for (size_t i = 0; i < stored->EntryCount(); ++i) {
    const auto& e = stored->EntryAt(i);
    if (e.Tag != kTagObject) {
      Insert(stored->MakeProperty(e).release());
      continue;
    }
    TS_StavixLoaded* child = stored->ChildOf(e);
    const TS_ClassInfo* cls = GetStavixClass(child->LoadedStavixClassID);
    // A child with an unregistered id still gets a class reference, with the id in its name, for
    // example TS_StavixUnregistered500 for 500, so that its subtree is not dropped.
    if (!cls) cls = &GenericClassInfo(u"TS_StavixUnregistered" + IntToStr(child->LoadedStavixClassID), child->LoadedStavixClassID);
    TS_Stavix* c = CreateFromLoaded(*cls, child, this).release();
    c->FIdent = e.Ident;
    Insert(c);
  }
}

}  // namespace stavix
