// Property records as written and read back, and the value behaviours of
// the property classes.
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_StringResources.h"
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

// Checks the byte records that properties and objects write, and then how the property classes
// convert, empty and copy their values. The write tests make a property from a WriteCase, compare
// its bytes as hex, put it in an object and read that back through TS_StavixLoaded, calling
// Materialize before they look at the items. The value tests use bare properties or TTestAllProps,
// which EnsureAllProps registers before an object of it is created. The last test frees properties
// on one thread that another thread made.
struct WriteCase {
  const char* name;
  std::function<std::unique_ptr<TS_Property>()> make;
  Bytes expected;
};

template <class P, class V>
std::function<std::unique_ptr<TS_Property>()> Make(uint8_t ident, V value) {
  // Ident and value are captured by copy, so the factory gives a fresh, equal property on each
  // call. The write test needs two: one to keep for comparison and one that the holder takes over.
  return [ident, value] {
    auto p = std::make_unique<P>();
    p->FIdent = ident;
    p->Value = value;
    return std::unique_ptr<TS_Property>(std::move(p));
  };
}

std::function<std::unique_ptr<TS_Property>()> MakeStream(uint8_t ident, const Bytes* data) {
  // The pointer is captured, not the bytes, so the data has to outlive the factory, as the
  // namespace constant kStreamData does. A null pointer leaves FData unset, which is written as
  // length 0.
  return [ident, data] {
    auto p = std::make_unique<TS_PropertyStream>();
    p->FIdent = ident;
    if (data) p->FData = std::make_unique<TStavixStream>(*data);
    return std::unique_ptr<TS_Property>(std::move(p));
  };
}

Bytes WriteProperty(TS_Property& p) {
  TStavixStream s;
  {
    // The inner block ends the writer's life before the stream's data is returned, so the result
    // does not depend on when the writer passes its bytes on.
    TSWriter w(s);
    p.WriteItem(w);
  }
  return s.Data();
}

const Bytes kStreamData = {1, 2, 3};

TEST(ObjectModelPropertyWrite, EveryClassWritesItsRecordAndReadsBack) {
  EnsureTestClasses();
  // A record is a tag byte, the ident and the value in little-endian order. Strings, memos and
  // streams put a 32-bit length in front, counted in bytes: "ab" is two UTF-16 units and has
  // length 4. The tags and lengths are the stored format, so changing an expected record means
  // existing data reads differently.
  const std::vector<WriteCase> cases = {
      {"string ab", Make<TS_PropertyString>(3, String(u"ab")), {0x02, 0x03, 0x04, 0, 0, 0, 0x61, 0, 0x62, 0}},
      {"string non-ASCII", Make<TS_PropertyString>(1, String(u"\u00E9\u0416")),
       {0x02, 0x01, 0x04, 0, 0, 0, 0xE9, 0x00, 0x16, 0x04}},
      {"string empty", Make<TS_PropertyString>(2, String()), {0x02, 0x02, 0, 0, 0, 0}},
      {"byte", Make<TS_PropertyByte>(2, uint8_t(0xAB)), {0x03, 0x02, 0xAB}},
      {"int16 negative", Make<TS_PropertyInt16>(3, int16_t(-2)), {0x04, 0x03, 0xFE, 0xFF}},
      {"int32 negative", Make<TS_PropertyInt32>(4, int32_t(-2)), {0x05, 0x04, 0xFE, 0xFF, 0xFF, 0xFF}},
      {"word16 100", Make<TS_PropertyWord16>(1, uint16_t(100)), {0x06, 0x01, 0x64, 0x00}},
      {"word32", Make<TS_PropertyWord32>(5, uint32_t(0xF1020304)), {0x07, 0x05, 0x04, 0x03, 0x02, 0xF1}},
      {"real", Make<TS_PropertyReal>(6, 1.0), {0x08, 0x06, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
      {"date-time", Make<TS_PropertyDateTime>(7, 2.5), {0x09, 0x07, 0, 0, 0, 0, 0, 0, 0x04, 0x40}},
      {"stream with data", MakeStream(8, &kStreamData), {0x0A, 0x08, 3, 0, 0, 0, 1, 2, 3}},
      {"stream without stream", MakeStream(9, nullptr), {0x0A, 0x09, 0, 0, 0, 0}},
      {"memo", Make<TS_PropertyMemo>(10, String(u"x\r\ny")),
       {0x0B, 0x0A, 8, 0, 0, 0, 0x78, 0, 0x0D, 0, 0x0A, 0, 0x79, 0}},
      {"time", Make<TS_PropertyTime>(11, 0.5), {0x0C, 0x0B, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = c.make();
    EXPECT_EQ(Hex(WriteProperty(*p)), Hex(c.expected));

    // Inside an object record of the base class, then read back as a stored tree.
    auto holder = TS_Stavix::CreateRoot<TS_Stavix>();
    const uint8_t ident = p->FIdent;
    holder->SetObject(ident, c.make().release());
    Bytes rec = Save(*holder);
    // The eight leading bytes are tag 1, ident 0, class id 1 in two bytes and item count 1 in
    // four. The property's own record follows unchanged.
    EXPECT_EQ(Hex(rec), Hex(Cat({{1, 0, 1, 0, 1, 0, 0, 0}, c.expected})));
    TStavixStream s(rec);
    auto stored = TS_StavixLoaded::ReadFromStream(s, 3);
    // An object record carries an item count but no total length, so the reader must stop exactly
    // behind the last item or whatever follows would be read from the wrong place.
    EXPECT_EQ(s.Position(), rec.size());
    stored->Materialize();
    ASSERT_EQ(stored->Count(), 1);
    ASSERT_TRUE(stored->At(0)->IsProperty());
    auto* back = static_cast<TS_Property*>(stored->At(0));
    EXPECT_EQ(back->Tag(), p->Tag());
    EXPECT_EQ(back->FIdent, ident);
    EXPECT_TRUE(back->GetVariantValue() == p->GetVariantValue());
    // The type is checked apart from the value, so that a property coming back with the right
    // number in another variant type is noticed.
    EXPECT_EQ(back->GetVariantValue().Type(), p->GetVariantValue().Type());
    EXPECT_EQ(back->IsEmptyValue(), p->IsEmptyValue());
    EXPECT_EQ(Hex(WriteProperty(*back)), Hex(c.expected));
  }
}

TEST(ObjectModelPropertyWrite, StreamWithoutStreamReadsBackEmpty) {
  EnsureTestClasses();
  TStavixStream s(ObjRec(0, 1, {{0x0A, 0x04, 0, 0, 0, 0}}));
  auto stored = TS_StavixLoaded::ReadFromStream(s, 3);
  stored->Materialize();
  auto* p = static_cast<TS_PropertyStream*>(stored->At(0));
  // A stored length of 0 gives no stream object at all, not an empty one. Code that reads a stream
  // property has to allow for null.
  EXPECT_EQ(p->FData, nullptr);
  EXPECT_TRUE(p->IsEmptyValue());
  EXPECT_EQ(stored->GetStreamProperty(4), nullptr);
}

TEST(ObjectModelPropertyWrite, StringResourcesAndEntryRecords) {
  EnsureTestClasses();
  auto res = TS_Stavix::CreateRoot<TSClass_StringResources>();
  // B9 01 is 0x01B9, class id 441 with the low byte first, and the four zero bytes are the item
  // count of an empty collection.
  EXPECT_EQ(Hex(Save(*res)), "01 00 B9 01 00 00 00 00");

  auto entry = TS_Stavix::CreateRoot<TSClass_StringResourceEntry>();
  // Removes the items that came with creation, so that the record holds just the two set below and
  // its count is 2.
  entry->FreeAll();
  auto id = std::make_unique<TS_PropertyWord32>();
  id->Value = 1001;
  entry->SetObject(1, id.release());
  auto text = std::make_unique<TS_PropertyString>();
  text->Value = u"Automatic";
  entry->SetObject(3, text.release());
  // 1001 is 0x03E9 and is stored as E9 03 00 00. "Automatic" has 9 characters, so its length is 18
  // bytes, 0x12.
  Bytes expected = Cat({{0x01, 0x00, 0xB8, 0x01, 0x02, 0x00, 0x00, 0x00},
                        {0x07, 0x01, 0xE9, 0x03, 0x00, 0x00},
                        {0x02, 0x03, 0x12, 0x00, 0x00, 0x00},
                        Utf16(u"Automatic")});
  EXPECT_EQ(Hex(Save(*entry)), Hex(expected));

  // An entry inside the collection is written as 440 under the 441 record.
  res->AddClassCopyToCollection(*entry);
  EXPECT_EQ(Hex(Save(*res)), Hex(Cat({{0x01, 0x00, 0xB9, 0x01, 0x01, 0x00, 0x00, 0x00}, expected})));
}

TEST(ObjectModelPropertyWrite, HeaderOnlyAtTheRoot) {
  EnsureTestClasses();
  auto root = TS_Stavix::CreateStavixClassByID(951);  // TSClass_ObjectTypeDefinitions: "Stavix20-LTPDEF" 2.0
  auto child = TS_Stavix::CreateStavixClassByID(951);
  root->SetObject(5, child.release());
  // Both objects are of class 951, yet only the outer one gets a header. The child is written as a
  // plain object record that carries its ident 5.
  Bytes expected = Cat({Header(0, "Stavix20-LTPDEF", 2, 0), ObjRec(0, 951, {ObjRec(5, 951, {})})});
  EXPECT_EQ(Hex(Save(*root)), Hex(expected));

  // A class without stream identifier as root writes no header, also over a child that has one.
  auto plain = TS_Stavix::CreateRoot<TS_Stavix>();
  plain->SetObject(2, TS_Stavix::CreateStavixClassByID(951).release());
  EXPECT_EQ(Hex(Save(*plain)), Hex(ObjRec(0, 1, {ObjRec(2, 951, {})})));
}

TEST(ObjectModelPropertyWrite, UnregisteredClassRaises3208) {
  EnsureTestClasses();
  // A class whose info is not registered.
  static const TS_ClassInfo info{u"TTestNotRegistered", &TS_Stavix::StaticClassInfo(),
                                 TS_Stavix::StaticClassInfo().Construct, 0};
  // Creating an object does not need a registered class. Saving does, because the record stores
  // the class id, so the error appears only there.
  auto o = TS_Stavix::CreateRoot(info);
  try {
    Save(*o);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3208);
    EXPECT_EQ(e.Message(), u"Class TTestNotRegistered not found.");
  }
}

// ---------------------------------------------------------------- value behaviours

class TTestAllProps : public TS_Stavix {
  STAVIX_CLASS(TTestAllProps, TS_Stavix)
 public:
  // Declares one property of each value class. The tests below pick a type by its number, such as
  // 2 for the byte and 9 for the stream, so the idents cannot be renumbered alone.
  void InitProperties() override {
    InitProperty<TS_PropertyString>(1);
    InitProperty<TS_PropertyByte>(2);
    InitProperty<TS_PropertyInt16>(3);
    InitProperty<TS_PropertyInt32>(4);
    InitProperty<TS_PropertyWord16>(5);
    InitProperty<TS_PropertyWord32>(6);
    InitProperty<TS_PropertyReal>(7);
    InitProperty<TS_PropertyDateTime>(8);
    InitProperty<TS_PropertyStream>(9);
    InitProperty<TS_PropertyMemo>(10);
    InitProperty<TS_PropertyTime>(11);
  }
};
STAVIX_IMPLEMENT_CLASS(TTestAllProps, TS_Stavix)

void EnsureAllProps() {
  EnsureTestClasses();
  static std::once_flag once;
  // Several tests call this function, and call_once keeps the registration to a single run. The id
  // 60010 lies outside the fixture ids, which are registered first.
  std::call_once(once, [] { RegisterStavixClass(TTestAllProps::StaticClassInfo(), 60010); });
}

TEST(ObjectModelPropertyValues, VariantConversionsKeepTheLowBits) {
  EnsureAllProps();
  auto o = TS_Stavix::CreateRoot<TTestAllProps>();
  // Values that do not fit are cut without an error: 300 is 0x12C, and its low byte 0x2C is 44. A
  // caller that needs a range check has to make it before the write.
  o->SetPropertyValue(2, Variant::FromInt32(300));
  EXPECT_EQ(o->GetPVByte(2), 44);
  EXPECT_EQ(o->GetPropertyValueVariant(2).Type(), VarType::Byte);
  o->SetPropertyValue(3, Variant::FromInt32(70000));
  // 70000 - 65536 leaves 4464, the low 16 bits.
  EXPECT_EQ(o->GetPVInt16(3), int16_t(70000 - 65536));
  o->SetPropertyValue(5, Variant::FromInt32(65537));
  EXPECT_EQ(o->GetPVWord16(5), 1);
  o->SetPropertyValue(6, Variant::FromInt64(0x1FFFFFFFFLL));
  EXPECT_EQ(o->GetPVWord32(6), 0xFFFFFFFFu);
  // This value is above the largest signed 32-bit number, so it would come back negative if the
  // setter or getter went through Int32.
  o->SetPVWord32(6, 4000000000u);
  EXPECT_EQ(o->GetPVWord32(6), 4000000000u);
  o->SetPropertyValue(1, Variant::FromInt32(12));
  EXPECT_EQ(o->GetPVString(1), u"12");
  o->SetPVString(4, u"-17");  // a text that is a number reaches a numeric property
  EXPECT_EQ(o->GetPVInt32(4), -17);
}

TEST(ObjectModelPropertyValues, EmptyValues) {
  struct Case {
    const char* name;
    double value;
    bool empty;
  };
  // The limit of 1E-12 is itself still empty, and the sign does not matter. A time or date-time of
  // 0 therefore counts as having no value.
  const std::vector<Case> cases = {
      {"zero", 0, true}, {"5E-13", 5e-13, true}, {"-5E-13", -5e-13, true},
      {"1E-12", 1e-12, true}, {"2E-12", 2e-12, false}, {"-2E-12", -2e-12, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TS_PropertyReal r;
    r.Value = c.value;
    TS_PropertyDateTime d;
    d.Value = c.value;
    TS_PropertyTime t;
    t.Value = c.value;
    EXPECT_EQ(r.IsEmptyValue(), c.empty);
    EXPECT_EQ(d.IsEmptyValue(), c.empty);
    EXPECT_EQ(t.IsEmptyValue(), c.empty);
  }
  TS_PropertyStream s;
  EXPECT_TRUE(s.IsEmptyValue());
  s.FData = std::make_unique<TStavixStream>();
  // Empty means no bytes, whether the stream is missing or present with size 0.
  EXPECT_TRUE(s.IsEmptyValue());
  s.FData->Write("x", 1);
  EXPECT_FALSE(s.IsEmptyValue());
}

TEST(ObjectModelPropertyValues, ParamNameAndValue) {
  struct Case {
    String text, name, value;
  };
  // The text is split at the first equals sign, so a value may contain more of them. Without one
  // both parts are empty: "ABC" counts as neither a name nor a value.
  const std::vector<Case> cases = {
      {u"A=B=C", u"A", u"B=C"}, {u"ABC", u"", u""}, {u"=x", u"", u"x"}, {u"k=", u"k", u""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    TS_PropertyString p;
    p.Value = c.text;
    EXPECT_EQ(p.ParamName(), c.name);
    EXPECT_EQ(p.ParamValue(), c.value);
  }
}

TEST(ObjectModelPropertyValues, TimeIsAPlainDoubleDateTimeADate) {
  TS_PropertyTime t;
  t.Value = 0.5;
  // Both classes hold the same double, but only the date-time reports it as a Date. The difference
  // matters for sorting, since CompareSortValues accepts a Double and raises on a Date.
  EXPECT_EQ(t.GetVariantValue().Type(), VarType::Double);
  EXPECT_EQ(t.GetVariantValue().RawDouble(), 0.5);
  TS_PropertyDateTime d;
  d.Value = 0.5;
  EXPECT_EQ(d.GetVariantValue().Type(), VarType::Date);
  EXPECT_EQ(d.GetVariantValue().RawDouble(), 0.5);
  EnsureAllProps();
  auto o = TS_Stavix::CreateRoot<TTestAllProps>();
  o->SetPVTTime(11, 0.25);
  EXPECT_EQ(o->GetPVTTime(11), 0.25);
  o->SetPVTDateTime(8, 45000.75);
  EXPECT_EQ(o->GetPVTDateTime(8), 45000.75);
}

TEST(ObjectModelPropertyValues, BooleanOnAByteStoresOne) {
  EnsureAllProps();
  auto o = TS_Stavix::CreateRoot<TTestAllProps>();
  o->SetPVBoolean(2, true);
  EXPECT_EQ(o->GetPVByte(2), 1);
  EXPECT_TRUE(o->GetPVBoolean(2));
  // A Bool variant takes another way in than SetPVBoolean but must store the same 1, since the
  // byte goes into the saved record as it stands.
  o->SetPropertyValue(2, Variant::FromBool(true));
  EXPECT_EQ(o->GetPVByte(2), 1);
  o->SetPVBoolean(2, false);
  EXPECT_EQ(o->GetPVByte(2), 0);
  EXPECT_FALSE(o->GetPVBoolean(2));
  TS_PropertyByte b;
  b.SetAsBoolean(true);
  EXPECT_EQ(b.Value, 1);
  EXPECT_TRUE(b.AsBoolean());
}

TEST(ObjectModelPropertyValues, UndeclaredIdentReadsZeroAndIgnoresWrites) {
  EnsureAllProps();
  auto o = TS_Stavix::CreateRoot<TTestAllProps>();
  Bytes before = Save(*o);
  // A missing property reads as "0" and not as an empty text, so testing the text for empty does
  // not detect it. GetPropertyValueVariant below returns null and does tell it from a stored zero.
  EXPECT_EQ(o->GetPVString(50), u"0");
  EXPECT_EQ(o->GetPVInt32(50), 0);
  EXPECT_EQ(o->GetPVReal(50), 0.0);
  EXPECT_FALSE(o->GetPVBoolean(50));
  EXPECT_EQ(o->GetPropertyValueEnum(50).Type(), VarType::Byte);
  EXPECT_TRUE(o->GetPropertyValueVariant(50).IsNull());
  // Writes to an undeclared ident are dropped without an error. The byte comparison at the end
  // shows that no property was created on the way.
  o->SetPVString(50, u"x");
  o->SetPVInt32(50, 5);
  o->SetPVBoolean(50, true);
  EXPECT_EQ(o->GetObject(50), nullptr);
  EXPECT_EQ(Hex(Save(*o)), Hex(before));
}

TEST(ObjectModelPropertyValues, StreamPropertyAccess) {
  EnsureAllProps();
  auto o = TS_Stavix::CreateRoot<TTestAllProps>();
  EXPECT_EQ(o->GetStreamProperty(9), nullptr);
  // A new stream property has no stream, so this call is needed before a caller can write into
  // one.
  o->PrepareStreamProperty(9);
  ASSERT_NE(o->GetStreamProperty(9), nullptr);
  EXPECT_EQ(o->GetStreamProperty(9)->Size(), 0u);
  auto held = std::make_unique<TStavixStream>(Bytes{7, 8});
  TStavixStream* raw = held.get();
  auto old = o->SetStreamProperty(9, std::move(held));
  EXPECT_NE(old, nullptr);  // the previous stream is handed back, not freed
  EXPECT_EQ(o->GetStreamProperty(9), raw);
  // On a property that already has a stream, the call keeps the object and empties it. Pointers to
  // the stream stay valid, but the bytes 7 and 8 are gone.
  o->PrepareStreamProperty(9);
  EXPECT_EQ(o->GetStreamProperty(9), raw);
  EXPECT_EQ(raw->Size(), 0u);
  // Undeclared ident: the stream stays with the caller.
  auto back = o->SetStreamProperty(60, std::make_unique<TStavixStream>());
  EXPECT_NE(back, nullptr);
}

TEST(ObjectModelPropertyValues, StreamAssignCopiesContent) {
  TS_PropertyStream a, b;
  a.FData = std::make_unique<TStavixStream>(Bytes{1, 2});
  b.AssignValue(a);
  ASSERT_NE(b.FData, nullptr);
  EXPECT_NE(b.FData.get(), a.FData.get());
  EXPECT_EQ(b.FData->Data(), (Bytes{1, 2}));
  a.FData = std::make_unique<TStavixStream>();
  // The copy still holds 1 and 2 from the first assignment; they must not survive, and the stream
  // itself goes too, although the source has one of size 0.
  b.AssignValue(a);  // an empty source leaves no stream
  EXPECT_EQ(b.FData, nullptr);
}

// Properties freed on one thread are made again on that thread from the
// memory it kept: every live property has a block of its own, whichever
// thread freed the blocks before and however many it frees.
TEST(ObjectModelPropertyMemory, BlocksFreedOnAnotherThreadServeEachPropertyOnce) {
  constexpr int kCount = 10000;  // more than a thread keeps of one size
  std::vector<std::unique_ptr<TS_Property>> made;
  std::thread maker([&] {
    for (int i = 0; i < kCount; ++i) {
      auto s = std::make_unique<TS_PropertyString>();
      // A text of this length needs memory of its own beside the property's block, so destroying
      // the property on the other thread releases both.
      s->Value = u"a text longer than the short-string buffer " + IntToStr(i);
      made.push_back(std::move(s));
      auto w = std::make_unique<TS_PropertyWord32>();
      w->Value = uint32_t(i);
      made.push_back(std::move(w));
    }
  });
  // Joining before the next thread starts orders the two: other touches made only when maker has
  // finished, so the vector needs no lock.
  maker.join();
  std::thread other([&] {
    made.clear();  // freed here, kept up to the limit
    std::vector<std::unique_ptr<TS_PropertyWord32>> again;
    std::vector<std::unique_ptr<TS_PropertyString>> texts;
    // Both kinds of property share this set, and the two vectors keep every one alive until the
    // thread ends. An address that turns up twice therefore means that one block was handed out
    // while still in use.
    std::set<const void*> blocks;
    for (int i = 0; i < kCount; ++i) {
      again.push_back(std::make_unique<TS_PropertyWord32>());
      again.back()->Value = uint32_t(3 * i + 1);
      texts.push_back(std::make_unique<TS_PropertyString>());
      texts.back()->Value = IntToStr(i);
      EXPECT_TRUE(blocks.insert(again.back().get()).second);
      EXPECT_TRUE(blocks.insert(texts.back().get()).second);
    }
    // The values are read only after all of them are written, so blocks that overlap without
    // starting at the same address would show up as a changed value.
    for (int i = 0; i < kCount; ++i) {
      ASSERT_EQ(again[size_t(i)]->Value, uint32_t(3 * i + 1));
      ASSERT_EQ(texts[size_t(i)]->Value, IntToStr(i));
    }
  });
  other.join();
}

}  // namespace
}  // namespace stavix::testing
