// The object conversion configuration: options, object types, the default
// conversion from the code list file, and the stored file in both versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../EightBitTexts.h"
#include "../dictionaries/dictionary_fixture.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/StavixStreamTextMode.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"

namespace stavix {
namespace {

// Fixture for the conversion configuration, on top of the dictionary fixture that supplies the
// service configuration. It keeps the configuration folder in folder_, where WriteCodeList places
// the code list file; Initialize, LoadStandard and SaveStandard are then tried with and without
// files in place.
class ConversionConfigTest : public test::DictionaryFixture {
 protected:
  void SetUp() override {
    DictionaryFixture::SetUp();
    AddExchangeClasses();
    // Read after the base set-up, so that the folder is the one configured for this test.
    // create_directories accepts a folder that already exists.
    folder_ = StavixConfig()->GetConfigSystem()->ConfigFolder();
    std::filesystem::create_directories(ToUtf8(folder_));
  }
  String ConversionFile() const { return StavixConfig()->GetConfigSystem()->SEP3ConvConf(); }
  // A code list file: one CODE table of S3PETRO.
  void WriteCodeList() {
    auto t = TS_Stavix::CreateRoot<TSClass_DictCodeTransformer>();
    auto* d = t->DictCodeTransformDictionaries()->AddDictionary();
    d->SetInputFieldName(u"CODE");
    d->SetOutputFieldName(u"CODE");
    d->SetInputTableName(u"S3PETRO");
    d->AddSimpleTransformItem(u"Ton", u"T");
    // The name is appended directly to the folder, so folder_ has to end with a path separator.
    t->SaveStavixClassToFile(ToUtf8(folder_ + kSep3CodeListFile));
  }
  String folder_;
};

TEST_F(ConversionConfigTest, OptionsDefaultsAndTheSharedSwitch) {
  auto o = TS_Stavix::CreateRoot<TSClass_ObjectConvertOptions>();
  EXPECT_FALSE(o->HandleIncompleteTexts());
  EXPECT_FALSE(o->MainRockCorrection());
  EXPECT_TRUE(o->ExtractErrata());
  EXPECT_TRUE(o->ExtractSublayers());
  EXPECT_TRUE(o->Casing() && o->Sampling() && o->DataSequences());
  EXPECT_FALSE(o->GetPVBoolean(7) || o->GetPVBoolean(8));
  // Casing, Sampling and DataSequences share one switch: setting any one through Sampling turns
  // the other two off with it.
  o->SetSampling(false);
  EXPECT_FALSE(o->Casing() || o->DataSequences());
  // A stored false stays false when read back.
  o->SetExtractErrata(false);
  TStavixStream s;
  o->SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<TSClass_ObjectConvertOptions>();
  back->LoadStavixClassFromStream(s);
  // ExtractErrata and Sampling are true in a new object, so false can only have come from the
  // stream. ExtractSublayers was not changed and stays true.
  EXPECT_FALSE(back->ExtractErrata());
  EXPECT_FALSE(back->Sampling());
  EXPECT_TRUE(back->ExtractSublayers());
}

// Both conversions accept SEP, so the order in which they were added decides the look-up.
TEST_F(ConversionConfigTest, ObjectTypesAndTheFirstMatchingConversion) {
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  auto* a = config->ObjectConversions()->AddConversion();
  a->SetName(u"first");
  // The types form a text with one type per line. A type matches a whole line without regard to
  // case: "sep" is found, "SE" is not, although SEP begins with it.
  a->SetObjectTypes(u"DOZA\r\nSEP");
  auto* b = config->ObjectConversions()->AddConversion();
  b->SetName(u"second");
  b->SetObjectTypes(u"SEP");
  EXPECT_TRUE(a->HasObjectType(u"sep"));
  EXPECT_FALSE(a->HasObjectType(u"SE"));
  // The conversions are searched in the order of the list, so the earlier one is returned although
  // the second lists SEP too.
  EXPECT_EQ(config->GetObjectConversion(u"sep"), a);
  EXPECT_EQ(config->GetObjectConversion(u"KAB"), nullptr);
  EXPECT_EQ(a->GetUserClassName(), u"first");
}

// Without a stored file and without a code list Initialize still leaves one conversion to work
// with, whose transformers have no dictionaries.
TEST_F(ConversionConfigTest, InitializeWithoutFilesGivesOneEmptyConversion) {
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  config->Initialize();
  ASSERT_EQ(config->ObjectConversions()->Count(), 1);
  auto* c = config->ObjectConversions()->Item(0);
  EXPECT_EQ(c->GenCodeTransformer()->DictCodeTransformDictionaries()->Count(), 0);
  EXPECT_EQ(c->SvzCodeTransformer()->SvzCodeTransformDictionaries()->Count(), 0);
  // The new conversion does not act as a catch-all: a look-up with an empty type gives null, so
  // callers have to check the result.
  EXPECT_EQ(config->GetObjectConversion(u""), nullptr);
  try {
    // LoadStandard insists on the stored file, where Initialize falls back to a default. Its error
    // carries the number 1044 and names the file.
    config->LoadStandard();
    ADD_FAILURE() << "no error for a missing file";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1044);
    EXPECT_NE(String(FromUtf8(e.what())).find(u"ABDBSEP3.CNV"), String::npos);
  }
  // The failed load must not have cleared the conversion made by Initialize.
  EXPECT_EQ(config->ObjectConversions()->Count(), 1);
}

// With a code list in the folder the default conversion gets both parts: the dictionaries of the
// file go to the layer-description transformer, and the head data transformer is filled with rules
// for S3STAMM.
TEST_F(ConversionConfigTest, InitializeWithTheCodeListAddsTheHeadDataRules) {
  WriteCodeList();
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  config->Initialize();
  ASSERT_EQ(config->ObjectConversions()->Count(), 1);
  auto* c = config->ObjectConversions()->Item(0);
  auto* petro = c->SvzCodeTransformer()->GetDictionary(u"CODE", u"CODE", u"S3PETRO");
  ASSERT_NE(petro, nullptr);
  String alternative;
  EXPECT_EQ(petro->ConvertCode(u"Ton", alternative), u"T");
  auto* head = c->GenCodeTransformer();
  // The loop and the access to position 21 below rely on this count, so the test stops if it
  // differs.
  ASSERT_EQ(head->DictCodeTransformDictionaries()->Count(), 22);
  for (int i = 0; i < 22; ++i) EXPECT_EQ(head->DictCodeTransformDictionaries()->Item(i)->InputTableName(), u"S3STAMM");
  auto* koord = head->GetDictionary(u"koordfin", u"kfind", u"s3stamm");
  ASSERT_NE(koord, nullptr);
  // A dictionary has a default value beside its items: this one holds UN as default and turns the
  // code A into M.
  EXPECT_EQ(koord->DefaultValue(), u"UN");
  EXPECT_EQ(koord->ConvertCode(u"A"), u"M");
  EXPECT_EQ(head->TranformCode(u"BOHRVERF", u"BT"), u"TB");
  EXPECT_EQ(head->GetDictionary(u"DATENSICHERH", u"VERTR", u"S3STAMM")->DefaultValue(), u"V");
  // Position 21 is the last of the 22, which pins the order of the rules as well as their number.
  EXPECT_EQ(head->DictCodeTransformDictionaries()->Item(21)->InputFieldName(), u"TK25");
}

// The configuration is stored and read in the current form first. Its bytes are then rewritten to
// the form of version 1, which must load to the same texts, and at last a shortened copy must fail
// cleanly.
TEST_F(ConversionConfigTest, StoredFileReadsBackInBothVersions) {
  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  auto* c = config->ObjectConversions()->AddConversion();
  // The umlauts in the name and in the item below make the text form matter: plain ASCII would
  // hide a wrong conversion between 8-bit and wide texts.
  c->SetName(u"S\u00fcd");
  c->SetObjectTypes(u"SEP");
  c->ObjectConvertOptions()->SetHandleIncompleteTexts(true);
  c->SvzCodeTransformer()->SvzCodeTransformDictionaries()->AddDictionary(u"S3PETRO", u"CODE", u"CODE")
      ->SvzCodeTransformItems()->AddItem(u"Gr\u00f6", u"G");
  config->SaveStandard();
  auto read = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  read->Initialize();
  ASSERT_EQ(read->ObjectConversions()->Count(), 1);
  EXPECT_EQ(read->GetObjectConversion(u"SEP")->Name(), u"S\u00fcd");
  EXPECT_TRUE(read->GetObjectConversion(u"SEP")->ObjectConvertOptions()->HandleIncompleteTexts());

  // Version 1 held 8-bit texts.
  TStavixStream current;
  config->SaveStavixClassToStream(current);
  const Bytes& data = current.Data();
  // The header has 4 bytes, then a part whose length stands in bytes 2 and 3, low byte first, then
  // 2 bytes for the version. A length of 20 gives 4 + 20 + 2 = 26, with the version at offsets 24
  // and 25.
  const size_t headerSize = 4 + size_t(data[2] | (data[3] << 8)) + 2;
  Bytes legacy(data.begin(), data.begin() + headerSize);
  // The low byte of the version comes first. The header is otherwise copied as it is, so the
  // loader sees the same class with version 1.
  legacy[headerSize - 2] = 1;
  size_t pos = headerSize;
  testsupport::ToEightBitTexts(data, pos, legacy);
  // pos has moved on while the texts were converted. It must end exactly at the end of the data,
  // or part of the content would be missing from legacy.
  ASSERT_EQ(pos, data.size());
  TMemoryStream in;
  in.Data() = legacy;
  auto old = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  old->LoadStavixClassFromStream(in);
  ASSERT_EQ(old->ObjectConversions()->Count(), 1);
  EXPECT_EQ(old->ObjectConversions()->Item(0)->Name(), u"S\u00fcd");
  String alternative;
  EXPECT_EQ(old->ObjectConversions()->Item(0)->SvzCodeTransformer()->GetDictionary(u"CODE", u"CODE", u"S3PETRO")
                ->ConvertCode(u"Gr\u00f6", alternative),
            u"G");
  // The text mode is kept outside the object that is loaded, so reading 8-bit texts must not leave
  // it changed for the next stream.
  EXPECT_EQ(PendingTextMode(), 3);

  // A damaged file fails and leaves the text mode as it was.
  Bytes cut = legacy;
  // Seven bytes fewer make the data end in the middle of the content, after the header has been
  // accepted.
  cut.resize(cut.size() - 7);
  TMemoryStream bad;
  bad.Data() = cut;
  auto broken = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  EXPECT_ANY_THROW(broken->LoadStavixClassFromStream(bad));
  EXPECT_EQ(PendingTextMode(), 3);
}

}  // namespace
}  // namespace stavix
