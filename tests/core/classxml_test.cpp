#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ClassXML.h"
#include "core/TS_Collections.h"
#include "core/TS_ObjectPath.h"

using namespace stavix;

namespace {

class TSClass_XTItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_XTItem, TS_Stavix)
 public:
  void InitProperties() override { InitProperty<TS_PropertyString>(1); }
  String GetObjectPathCollectionItemIdentifier() const override { return GetPVString(1); }
  bool GetObjectPathCaseSensitiveIdentifier() const override { return true; }
};
STAVIX_IMPLEMENT_CLASS(TSClass_XTItem, TS_Stavix)

class TSClass_XTItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_XTItems, TS_Stavix)
 public:
  void InitProperties() override { LoadClassCollection<TSClass_XTItem>(); }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    TS_Stavix::GetCollectionClassInfo(o);
    o.CollectionClass = &TSClass_XTItem::StaticClassInfo();
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_XTItems, TS_Stavix)

class TSClass_XTWords : public TS_Stavix {
  STAVIX_CLASS(TSClass_XTWords, TS_Stavix)
 public:
  void InitProperties() override { InitPropertyCollection(kTagWord32); }
  void GetCollectionClassInfo(TCollectionOptions& o) const override {
    TS_Stavix::GetCollectionClassInfo(o);
    o.PropertyClass = kTagWord32;
  }
};
STAVIX_IMPLEMENT_CLASS(TSClass_XTWords, TS_Stavix)

// One property of every property class (idents 1 to 11), a property
// collection (12) and an object collection (13). Declared out of ident order
// on purpose: the written order is ascending by ident.
class TSClass_XTAll : public TS_Stavix {
  STAVIX_CLASS(TSClass_XTAll, TS_Stavix)
 public:
  int Stores = 0, AfterStores = 0;
  void InitProperties() override {
    InitStavixClass<TSClass_XTItems>(13);
    InitProperty<TS_PropertyString>(9);
    InitProperty<TS_PropertyByte>(1);
    InitProperty<TS_PropertyInt16>(2);
    InitProperty<TS_PropertyInt32>(3);
    InitProperty<TS_PropertyWord16>(4);
    InitProperty<TS_PropertyWord32>(5);
    InitProperty<TS_PropertyReal>(6);
    InitProperty<TS_PropertyDateTime>(7);
    InitProperty<TS_PropertyTime>(8);
    InitProperty<TS_PropertyMemo>(10);
    InitProperty<TS_PropertyStream>(11);
    InitStavixClass<TSClass_XTWords>(12);
  }
  void BeforeTSStore() override { ++Stores; }
  void AfterTSStore() override { ++AfterStores; }
};
STAVIX_IMPLEMENT_CLASS(TSClass_XTAll, TS_Stavix)

void RegisterXTClasses() {
  EnsureMessageTablesLoaded();
  static bool done = false;
  if (done) return;
  done = true;
  RegisterStavixClass(TSClass_XTAll::StaticClassInfo(), 61000);
  RegisterStavixClass(TSClass_XTItem::StaticClassInfo(), 61001);
  RegisterStavixClass(TSClass_XTItems::StaticClassInfo(), 61002);
  RegisterStavixClass(TSClass_XTWords::StaticClassInfo(), 61003);
}

double Date(int y, int m, int d) {
  // days since 1899-12-30
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = 12;
  std::tm base{};
  base.tm_year = -1;
  base.tm_mon = 11;
  base.tm_mday = 30;
  base.tm_hour = 12;
  return std::round(std::difftime(timegm(&t), timegm(&base)) / 86400.0);
}

String Xml(TS_Stavix& o, TTS_ClassXMLOptions opt = 0) { return o.SaveToClassXMLString(opt); }
bool Has(const String& text, const char* part) { return text.find(FromUtf8(part)) != String::npos; }

}  // namespace

// Property class, value, written text.
TEST(ClassXML, WrittenValueOfEachPropertyClass) {
  RegisterXTClasses();
  struct Row {
    const char* attr;
    std::function<void(TS_Stavix&)> set;
    const char* text;
  };
  const double d2000 = Date(2000, 1, 1);
  const Row rows[] = {
      {"P01BY", [](TS_Stavix& o) { o.SetPVByte(1, 200); }, "200"},
      {"P02IS", [](TS_Stavix& o) { o.SetPVInt16(2, -5); }, "-5"},
      {"P03IL", [](TS_Stavix& o) { o.SetPVInt32(3, -70000); }, "-70000"},
      {"P04WS", [](TS_Stavix& o) { o.SetPVWord16(4, 65535); }, "65535"},
      {"P05WL", [](TS_Stavix& o) { o.SetPVWord32(5, 4000000000u); }, "4000000000"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, 0.1); }, "0.1"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, 0.00001); }, "0.00001"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, -2.5e15); }, "-2500000000000000"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, 1.23456789012345); }, "1.23456789012"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, 1e-20); }, "0"},
      {"P06FL", [](TS_Stavix& o) { o.SetPVReal(6, 1e20); }, "1E20"},
      {"P07DT", [&](TS_Stavix& o) { o.SetPVTDateTime(7, d2000); }, "01.01.2000 00:00:00:000"},
      {"P07DT", [&](TS_Stavix& o) { o.SetPVTDateTime(7, d2000 + (((13 * 60 + 4) * 60 + 5) * 1000 + 6) / 86400000.0); },
       "01.01.2000 13:04:05:006"},
      {"P08TI", [](TS_Stavix& o) { o.SetPVTTime(8, 0.75); }, "18:00:00:000"},
      {"P09ST", [](TS_Stavix& o) { o.SetPVString(9, u"abc"); }, "abc"},
      {"P09ST", [](TS_Stavix& o) { o.SetPVString(9, u"a<&\"b"); }, "a&lt;&amp;&quot;b"},
      {"P10ME", [](TS_Stavix& o) { o.SetPVString(10, u"memo"); }, "memo"},
      {"P11BS", [](TS_Stavix& o) { o.SetStreamProperty(11, std::make_unique<TStavixStream>(Bytes{1, 2})); }, "0"},
  };
  for (const Row& r : rows) {
    auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
    r.set(*o);
    String xml = Xml(*o);
    EXPECT_TRUE(Has(xml, (std::string(r.attr) + "=\"" + r.text + "\"").c_str())) << r.attr << " " << ToUtf8(xml);
  }
}

TEST(ClassXML, DocumentLayout) {
  RegisterXTClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->GetChild<TSClass_XTWords>(12)->SetObject(0, NewProperty(kTagWord32, 0).release());
  static_cast<TS_PropertyWord32*>(o->GetChild(12)->At(0))->Value = 7;
  auto nine = NewProperty(kTagWord32, 0);
  static_cast<TS_PropertyWord32*>(nine.get())->Value = 9;
  o->GetChild(12)->Insert(nine.release());
  o->GetChild(13)->AddClassToCollection(TSClass_XTItem::StaticClassInfo())->SetPVString(1, u"Abc");
  const String xml = Xml(*o);
  EXPECT_TRUE(Has(xml, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  EXPECT_TRUE(Has(xml, "<StavixClass Version=\"1.0\">"));
  // The root object has ident 0 and so no ID; attributes in ascending ident order.
  EXPECT_TRUE(Has(xml, "<XTAll P01BY=\"0\" P02IS=\"0\" P03IL=\"0\" P04WS=\"0\" P05WL=\"0\" P06FL=\"0\" "
                       "P07DT=\"30.12.1899 00:00:00:000\" P08TI=\"00:00:00:000\" P09ST=\"\" P10ME=\"\" P11BS=\"0\">"))
      << ToUtf8(xml);
  // Children follow the ident order too (12 before 13 although declared later).
  EXPECT_LT(xml.find(u"<XTWords"), xml.find(u"<XTItems"));
  EXPECT_TRUE(Has(xml, "<XTWords ID=\"12\" PropertyClass=\"WL\">"));
  EXPECT_TRUE(Has(xml, "<Item Value=\"7\"/>"));
  EXPECT_LT(xml.find(u"Value=\"7\""), xml.find(u"Value=\"9\""));
  EXPECT_TRUE(Has(xml, "<XTItems ID=\"13\">"));
  EXPECT_TRUE(Has(xml, "<XTItem P01ST=\"Abc\"/>"));
  EXPECT_FALSE(Has(xml, "StavixObjectIdentifier"));
  EXPECT_EQ(o->Stores, 1);
  EXPECT_EQ(o->AfterStores, 1);

  // With the object-path option the items carry their identifier and case flag.
  const String withPath = Xml(*o, ClassXMLOptions(tsxmlco_AddObjectPathInfo));
  EXPECT_TRUE(Has(withPath, "<XTItem StavixObjectIdentifier=\"Abc\" CaseSensitiveIdentifier=\"1\" P01ST=\"Abc\"/>"))
      << ToUtf8(withPath);
}

// Items are written in ascending ident order, items of equal ident in
// reverse list order; an object whose first item has ident 0 keeps its list order.
TEST(ClassXML, ItemsOfEqualIdentComeOutInReverseListOrder) {
  RegisterXTClasses();
  auto item = [](uint8_t ident, const char16_t* name) {
    auto i = TS_Stavix::CreateRoot<TSClass_XTItem>();
    i->FIdent = ident;
    i->SetPVString(1, name);
    return i.release();
  };
  auto holder = TS_Stavix::CreateRoot<TSClass_XTItems>();
  holder->FreeAll();
  for (auto* i : {item(3, u"first3"), item(2, u"only2"), item(3, u"second3"), item(3, u"third3")}) holder->Insert(i);
  String xml = Xml(*holder);
  const size_t only2 = xml.find(u"only2"), first3 = xml.find(u"first3"), second3 = xml.find(u"second3"),
               third3 = xml.find(u"third3");
  ASSERT_NE(first3, String::npos);
  EXPECT_LT(only2, third3);
  EXPECT_LT(third3, second3);
  EXPECT_LT(second3, first3);

  holder->FreeAll();
  for (auto* i : {item(0, u"zero"), item(3, u"first3"), item(2, u"only2"), item(3, u"second3")}) holder->Insert(i);
  xml = Xml(*holder);
  EXPECT_LT(xml.find(u"zero"), xml.find(u"first3"));
  EXPECT_LT(xml.find(u"first3"), xml.find(u"only2"));
  EXPECT_LT(xml.find(u"only2"), xml.find(u"second3"));
}

TEST(ClassXML, OutputPassesXmllint) {
  RegisterXTClasses();
  if (!std::filesystem::exists("/usr/bin/xmllint")) GTEST_SKIP() << "xmllint not installed";
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->SetPVString(9, u"line1\r\nline2 <&> \"q\" 'a' \u00e4\u4e2d");
  o->SetPVString(10, u"memo\ttab");
  o->GetChild(13)->AddClassToCollection(TSClass_XTItem::StaticClassInfo())->SetPVString(1, u"x&y");
  auto path = std::filesystem::temp_directory_path() / ("classxml_lint_" + std::to_string(::getpid()) + ".xml");
  o->SaveToClassXMLFile(path.string(), ClassXMLOptions(tsxmlco_AddObjectPathInfo));
  const std::string cmd = "/usr/bin/xmllint --noout '" + path.string() + "' 2>/dev/null";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  auto back = TS_Stavix::CreateRoot<TSClass_XTAll>();
  back->LoadFromClassXMLFile(path.string());
  EXPECT_EQ(back->GetPVString(9), o->GetPVString(9));
  std::filesystem::remove(path);
}

// What a round trip keeps and what the class XML form changes.
TEST(ClassXML, RoundTripKeepsWhatTheFormCarries) {
  RegisterXTClasses();
  const double dt = Date(2021, 7, 15) + (((8 * 60 + 9) * 60 + 10) * 1000 + 11.4) / 86400000.0;
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->SetPVByte(1, 255);
  o->SetPVInt16(2, -32768);
  o->SetPVInt32(3, -2147483647 - 1);
  o->SetPVWord16(4, 65535);
  o->SetPVWord32(5, 4294967295u);
  o->SetPVReal(6, 1.23456789012345);
  o->SetPVTDateTime(7, dt);
  o->SetPVTTime(8, (((23 * 60 + 59) * 60 + 58) * 1000 + 999) / 86400000.0);
  o->SetPVString(9, u"a\nb\rc\r\nd");
  o->SetPVString(10, u"m\nm");
  o->SetStreamProperty(11, std::make_unique<TStavixStream>(Bytes{1, 2, 3}));
  auto* words = o->GetChild(12);
  for (uint32_t v : {7u, 9u}) {
    auto p = NewProperty(kTagWord32, 0);
    static_cast<TS_PropertyWord32*>(p.get())->Value = v;
    words->Insert(p.release());
  }
  o->GetChild(13)->AddClassToCollection(TSClass_XTItem::StaticClassInfo())->SetPVString(1, u"one");
  o->GetChild(13)->AddClassToCollection(TSClass_XTItem::StaticClassInfo())->SetPVString(1, u"two");

  auto back = TS_Stavix::CreateRoot<TSClass_XTAll>();
  back->LoadFromClassXMLString(Xml(*o));
  EXPECT_EQ(back->GetPVByte(1), 255);
  EXPECT_EQ(back->GetPVInt16(2), -32768);
  EXPECT_EQ(back->GetPVInt32(3), -2147483647 - 1);
  EXPECT_EQ(back->GetPVWord16(4), 65535);
  EXPECT_EQ(back->GetPVWord32(5), 4294967295u);
  // Reals keep 12 significant digits.
  EXPECT_EQ(back->GetPVReal(6), 1.23456789012);
  // Date-times keep the millisecond (the fraction of a millisecond is rounded).
  EXPECT_NEAR(back->GetPVTDateTime(7), dt, 0.5 / 86400000.0);
  EXPECT_EQ(ClassXMLDateTimeToStr(back->GetPVTDateTime(7)), u"15.07.2021 08:09:10:011");
  EXPECT_EQ(ClassXMLTimeToStr(back->GetPVTTime(8)), u"23:59:58:999");
  // String line ends become CR LF; memos are kept as they are.
  EXPECT_EQ(back->GetPVString(9), u"a\r\nb\r\nc\r\nd");
  EXPECT_EQ(back->GetPVString(10), u"m\nm");
  // Stream contents are not carried.
  ASSERT_NE(back->GetProperty(11), nullptr);
  EXPECT_TRUE(back->GetProperty(11)->IsEmptyValue());
  // The property collection keeps its order, the object collection its items.
  ASSERT_EQ(back->GetChild(12)->Count(), 2);
  EXPECT_EQ(static_cast<TS_PropertyWord32*>(back->GetChild(12)->At(0))->Value, 7u);
  EXPECT_EQ(static_cast<TS_PropertyWord32*>(back->GetChild(12)->At(1))->Value, 9u);
  ASSERT_EQ(back->GetChild(13)->Count(), 2);
  EXPECT_EQ(back->GetChild(13)->ObjectAt(1)->GetPVString(1), u"two");
  EXPECT_EQ(back->GetChild(13)->ObjectAt(1)->ParentStavix, back->GetChild(13));
  // Through a stream and through bytes the same.
  TStavixStream s;
  o->SaveToClassXMLStream(s, 0);
  auto viaBytes = TS_Stavix::CreateRoot<TSClass_XTAll>();
  viaBytes->LoadFromClassXMLVariant(s.Data());
  EXPECT_EQ(viaBytes->GetPVWord32(5), 4294967295u);
}

TEST(ClassXML, ValueTexts) {
  const double d2000 = Date(2000, 1, 1);
  EXPECT_EQ(ClassXMLStrToDateTime(u"01.01.2000"), d2000);
  EXPECT_EQ(ClassXMLStrToDateTime(u""), 0.0);
  EXPECT_EQ(ClassXMLStrToDateTime(u"01.01.2000 12"), d2000 + 0.5);  // missing time parts count 0
  EXPECT_EQ(ClassXMLDateTimeToStr(Date(1850, 3, 4) - 0.25), u"04.03.1850 06:00:00:000");
  EXPECT_EQ(ClassXMLStrToDateTime(u"04.03.1850 06:00:00:000"), Date(1850, 3, 4) - 0.25);
  // A time that rounds up to midnight goes on to the next day, also before 30.12.1899.
  const double lastMoment = (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(ClassXMLDateTimeToStr(Date(2000, 1, 1) + lastMoment), u"02.01.2000 00:00:00:000");
  EXPECT_EQ(ClassXMLDateTimeToStr(Date(1850, 3, 4) - lastMoment), u"05.03.1850 00:00:00:000");
  EXPECT_EQ(ClassXMLDateTimeToStr(-lastMoment), u"31.12.1899 00:00:00:000");
  // values of a damaged stream stop at the ends of the years 1 to 9999
  EXPECT_EQ(ClassXMLDateTimeToStr(4.5e279), u"31.12.9999 23:59:59:999");
  EXPECT_EQ(ClassXMLDateTimeToStr(-4.5e279), u"01.01.0001 00:00:00:000");
  EXPECT_EQ(ClassXMLDateTimeToStr(std::nan("")), u"30.12.1899 00:00:00:000");
  EXPECT_THROW(ClassXMLStrToDateTime(u"31.02.2000"), EClassXMLValueError);
  EXPECT_THROW(ClassXMLStrToDateTime(u"xx.01.2000"), EClassXMLValueError);
  EXPECT_THROW(ClassXMLStrToDateTime(u"01.01.2000 25:00:00:000"), EClassXMLValueError);
  EXPECT_EQ(ClassXMLStrToTime(u"06:xx:00:000"), 0.25);
  EXPECT_EQ(ClassXMLStrToTime(u""), 0.0);
  EXPECT_THROW(ClassXMLStrToTime(u"24:00:00:000"), EClassXMLValueError);
  EXPECT_EQ(ClassXMLStrToFloat(u" 1,5 "), 1.5);
  EXPECT_EQ(ClassXMLStrToFloat(u"abc"), 0.0);
  EXPECT_EQ(ClassXMLStrToFloat(u""), 0.0);
  EXPECT_EQ(ClassXMLFloatToStr(123456789012345.0), u"123456789012000");
  EXPECT_EQ(ClassXMLFloatToStr(1.5e-3), u"0.0015");
  EXPECT_EQ(ClassXMLFloatToStr(-1e-7), u"-0.0000001");
  EXPECT_EQ(ClassXMLNormaliseLineEnds(u"a\r\n\r\nb\n"), u"a\r\n\r\nb\r\n");
}

TEST(ClassXML, ReaderFindsElementAnywhereIgnoringCase) {
  RegisterXTClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->LoadFromClassXMLString(
      u"<Other><Wrapper><!-- c --><xtall P09ST=\"found\" p03IL=\"5\" P3IL=\"6\" PxxIL=\"7\" P04ZZ=\"8\" "
      u"P07DT=\"01.01.2000\" ID=\"44\"><Unknown P01ST=\"x\"/>text</xtall></Wrapper></Other>");
  EXPECT_EQ(o->GetPVString(9), u"found");
  EXPECT_EQ(o->GetPVInt32(3), 0);  // lower-case p, short or non-numeric idents and unknown codes are skipped
  EXPECT_EQ(o->GetPVWord16(4), 0);
  EXPECT_EQ(o->GetPVTDateTime(7), Date(2000, 1, 1));
  EXPECT_EQ(o->FIdent, 0);  // the object's own ident is kept
  // Missing items get their defaults.
  EXPECT_NE(o->GetChild<TSClass_XTItems>(13), nullptr);
}

TEST(ClassXML, ReadingErrors) {
  RegisterXTClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->SetPVString(9, u"keep");
  try {
    o->LoadFromClassXMLString(u"<StavixClass Version=\"1.0\"><XTItem P01ST=\"x\"/></StavixClass>");
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1631);
    EXPECT_EQ(e.Message(), GetMessage(1631));
  }
  EXPECT_EQ(o->GetPVString(9), u"keep");
  // Conversion errors pass and leave the object as it was.
  EXPECT_THROW(o->LoadFromClassXMLString(u"<XTAll P01BY=\"abc\" P09ST=\"new\"/>"), EVariantError);
  EXPECT_THROW(o->LoadFromClassXMLString(u"<XTAll P07DT=\"32.01.2000\" P09ST=\"new\"/>"), EClassXMLValueError);
  EXPECT_EQ(o->GetPVString(9), u"keep");
  // XML that does not parse raises the library's error.
  EXPECT_THROW(o->LoadFromClassXMLString(u"<XTAll P09ST=\"x\">"), EXMLParseError);
  EXPECT_THROW(o->LoadFromClassXMLString(u""), EXMLParseError);
  EXPECT_EQ(o->GetPVString(9), u"keep");
}

TEST(ClassXML, UntrustedDocuments) {
  RegisterXTClasses();
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  // Entities of a document type are not expanded, external ones never loaded.
  o->LoadFromClassXMLString(
      u"<!DOCTYPE x [<!ENTITY a \"AAAAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
      u"<!ENTITY ext SYSTEM \"file:///etc/passwd\">]><XTAll P09ST=\"[&b;]\" P10ME=\"&amp;&#65;\"/>");
  EXPECT_EQ(o->GetPVString(9), u"[]");
  EXPECT_EQ(o->GetPVString(10), u"&A");
  // Deep nesting is refused, not followed to the end of the stack.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += "<XTItems>";
  EXPECT_ANY_THROW(o->LoadFromClassXMLString(FromUtf8("<XTAll>" + deep)));
  std::string nested = "<XTAll>";
  for (int i = 0; i < 300; ++i) nested += "<XTAll>";
  for (int i = 0; i < 300; ++i) nested += "</XTAll>";
  nested += "</XTAll>";
  EXPECT_ANY_THROW(o->LoadFromClassXMLString(FromUtf8(nested)));
}

TEST(ClassXML, TranslatedClassNames) {
  RegisterXTClasses();
  auto foundation = TS_Stavix::CreateStavixClassByID(810);
  EXPECT_EQ(foundation->ClassName(), u"TSClass_TolvanO_Foundation");
  EXPECT_EQ(foundation->ClassXMLName(), u"TSClass_TolvanO_Action");
  foundation->LoadFromClassXMLString(u"<StavixClass><TolvanO_Foundation P01ST=\"no\"/><TolvanO_Action P01ST=\"yes\"/></StavixClass>");
  EXPECT_EQ(foundation->GetPVString(1), u"yes");
  EXPECT_TRUE(Has(foundation->SaveToClassXMLString(), "<TolvanO_Action P01ST=\"yes\"/>"));
  // The collection's child elements map back through the alias too.
  auto list = TS_Stavix::CreateStavixClassByID(813);
  list->LoadFromClassXMLString(u"<TolvanO_Actions><TolvanO_Action P01ST=\"a\"/></TolvanO_Actions>");
  ASSERT_EQ(list->Count(), 1);
  EXPECT_EQ(list->ObjectAt(0)->ClassName(), u"TSClass_TolvanO_Foundation");
}

TEST(ClassXML, BareBaseObjectsWriteNothing) {
  RegisterXTClasses();
  auto bare = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
  bare->InitStavixClass<TSClass_XTItem>(1);
  String xml = bare->SaveToClassXMLString();
  EXPECT_FALSE(Has(xml, "XTItem"));
  EXPECT_TRUE(Has(xml, "<StavixClass Version=\"1.0\"/>"));
  // The own-layout hook of the base writes an empty document.
  EXPECT_EQ(bare->SaveToXMLString(u"ISO-8859-1").substr(0, 40), u"<?xml version=\"1.0\" encoding=\"ISO-8859-1");
}

// A document read again (as the object data of a location is, request after
// request) is built from the record kept of its first reading: every reading
// must answer what the document says for the class that reads it, whatever
// was read before, also from several threads at once.
TEST(ClassXML, DocumentsReadAgainAnswerWhatTheySay) {
  RegisterXTClasses();
  auto value = [](const String& xml) {
    auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
    o->LoadFromClassXMLString(xml);
    return o->GetPVString(9) + u"|" + FromUtf8(std::to_string(o->GetChild(13)->Count()));
  };
  const String doc =
      u"<StavixClass><XTItem P01ST=\"item\"/>"
      u"<XTAll P09ST=\"all\"><XTItems ID=\"13\"><XTItem P01ST=\"x\"/></XTItems></XTAll></StavixClass>";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(value(doc), u"all|1") << i;
  // the same bytes read by another class: its own element
  auto item = TS_Stavix::CreateRoot<TSClass_XTItem>();
  item->LoadFromClassXMLString(doc);
  EXPECT_EQ(item->GetPVString(1), u"item");
  EXPECT_EQ(value(doc), u"all|1");
  // one character changed is another document
  String changed = doc;
  changed[changed.find(u"all")] = u'b';
  EXPECT_EQ(value(changed), u"bll|1");
  EXPECT_EQ(value(doc), u"all|1");
  // a document that fails fails every time and leaves the object as it was
  auto o = TS_Stavix::CreateRoot<TSClass_XTAll>();
  o->SetPVString(9, u"keep");
  for (int i = 0; i < 2; ++i) {
    EXPECT_THROW(o->LoadFromClassXMLString(u"<XTAll P01BY=\"abc\" P09ST=\"new\"/>"), EVariantError) << i;
    EXPECT_EQ(o->GetPVString(9), u"keep");
  }
  // the same bytes as a stream (its declared encoding holds) and as a text
  // (read as UTF-8): two readings of one set of bytes
  const std::string bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><XTAll P09ST=\"\xC3\xA9\"/>";
  for (int i = 0; i < 2; ++i) {
    auto viaStream = TS_Stavix::CreateRoot<TSClass_XTAll>();
    viaStream->LoadFromClassXMLVariant(Bytes(bytes.begin(), bytes.end()));
    EXPECT_EQ(viaStream->GetPVString(9), u"\u00C3\u00A9");
    auto viaText = TS_Stavix::CreateRoot<TSClass_XTAll>();
    viaText->LoadFromClassXMLString(FromUtf8(bytes));
    EXPECT_EQ(viaText->GetPVString(9), u"\u00E9");
  }
  // threads reading a few documents at once, each more than once
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const String n = FromUtf8(std::to_string((t + i) % 5));
        if (value(u"<XTAll P09ST=\"" + n + u"\"/>") != n + u"|0") ++wrong[size_t(t)];
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}
