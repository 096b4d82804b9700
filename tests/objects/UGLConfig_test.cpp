// Ground-description configurations: reading the configuration files, the
// registry, the dictionaries they register, the layer fields of a standard,
// description types and the translation style sheets.
#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/StavixMessages.h"
#include "UGLTestFolder.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
#include "dictionaries/DictionaryServices.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// Checks ground-description configurations from their stored bytes up to the services that use
// them. Most tests take the small configuration of SampleConf, change it and, where loading
// matters, write it into the library folder of a temporary directory with Save and read it through
// a TUGLConfigs registry. From the loaded standards, properties and ground types the code derives
// dictionary registrations, layer table structures and lists of names. Messages are collected in
// dialogs_ through a global hook that is set and cleared around each test. The last tests run the
// style sheets that turn a layer document into text.
std::vector<uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An existing file is replaced. The stream is a temporary and closes at the end of the statement,
// so the bytes are on disk before the next line reads them.
void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Gives each test its own folder with a library directory, and collects the text of message
// dialogs so that a test can check whether one was reported.
class UGLConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<ugltest::TUGLTestFolder>("ugl");
    dir_ = folder_->Dir;
    syslib_ = folder_->SysLib;
    // The hook holds a pointer to this fixture, so TearDown must clear it before the fixture is
    // gone.
    MessageDialogHooks().Log = [this](const TStavixMessageDialog& d, int) { dialogs_.push_back(d.Text); };
  }
  void TearDown() override {
    MessageDialogHooks().Log = nullptr;
    folder_.reset();
  }

  // A configuration with one standard (GUID 1): properties 3 (SOIL) and 12
  // (COLOUR, own delimiters), a ground type linking both, a description type.
  static StavixPtr<TSClass_UGL_Conf> SampleConf() {
    auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
    auto* st = conf->UGL_Conf_Standards()->AddStandard(1, u"Std");
    st->SetInterbeddedDictionary(u"INTERB");
    st->SetUnitSymbolDictionary(u"UNITS");
    st->UGL_Conf_Properties()->AddProperty(3, u"Soil", u"SOIL");
    st->UGL_Conf_Properties()->AddProperty(12, u"Colour", u"COLOUR")->SetDelimiters(u",");
    // Has no dictionary: it becomes a plain field and is left out of the dictionary lists.
    st->UGL_Conf_Properties()->AddProperty(7, u"Remark");
    auto* gt = st->UGL_Conf_GroundTypes()->AddGroundType(5, u"Clay", u"CL");
    gt->UGL_Conf_PropertyLinks()->AddLink(3);
    gt->UGL_Conf_PropertyLinks()->AddLink(12)->SetSubVisible(false);
    // A link may name a property that does not exist; the ground type tests rely on it being
    // skipped.
    gt->UGL_Conf_PropertyLinks()->AddLink(99);  // names no property
    st->UGL_Conf_DescriptionTypes()->AddDescriptionType(u"Field", u"FIELD", u"FLD");
    return conf;
  }

  // An error while saving is recorded as a test failure with its text, and the path is returned
  // all the same.
  String Save(TSClass_UGL_Conf& conf, const char* name) {
    const String file = syslib_ + FromUtf8(name) + u".UGL";
    try { conf.SaveStavixClassToFile(ToUtf8(file)); } catch (const EStavixError& e) { ADD_FAILURE() << e.SDError() << " " << ToUtf8(e.Message()); }
    return file;
  }

  std::unique_ptr<ugltest::TUGLTestFolder> folder_;
  fs::path dir_;
  String syslib_;
  std::vector<String> dialogs_;
};

TEST_F(UGLConfigTest, AConfigurationIsWrittenWithItsHeaderAndReadBack) {
  auto conf = SampleConf();
  const String file = Save(*conf, "LAYGD");
  const std::vector<uint8_t> bytes = ReadBytes(ToUtf8(file));
  const std::string id = "STAVIX-UGLCONFIG";
  // Four bytes come before the identifier, which has 16 characters, and two version bytes follow
  // it, so the header takes 22 bytes.
  ASSERT_GT(bytes.size(), id.size() + 6);
  EXPECT_EQ(std::string(bytes.begin() + 4, bytes.begin() + 4 + long(id.size())), id);
  // The version stands at bytes 20 and 21, high part first: 1 and 0 for version 1.0.
  EXPECT_EQ(bytes[4 + id.size()], 1);
  EXPECT_EQ(bytes[5 + id.size()], 0);

  TUGLConfigs configs;
  configs.CheckLoadUGL(syslib_, u"LAYGD");
  TSClass_UGL_Conf* loaded = configs.FindUGL(u"laygd");
  ASSERT_NE(loaded, nullptr);
  // The entry keeps the descriptor as it was given to CheckLoadUGL, not as a lookup spells it.
  EXPECT_EQ(loaded->ConfDescriptor, u"LAYGD");
  auto* st = loaded->UGL_Conf_Standards()->Item(0);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->Name(), u"Std");
  EXPECT_EQ(st->LanguageID(), 9);
  EXPECT_EQ(st->UGL_Conf_Properties()->FindProperty(12)->Delimiters(), u",");
  // Property 3 was given no delimiters and reads the default set, while property 12 keeps its own
  // comma.
  EXPECT_EQ(st->UGL_Conf_Properties()->FindProperty(3)->Delimiters(), u",-()");
  // Descriptors differing in case share the entry; nothing more is loaded.
  configs.CheckLoadUGL(syslib_, u"LayGD");
  EXPECT_EQ(configs.Count(), 1);
  configs.DeleteUGL(u"LAYgd");
  EXPECT_EQ(configs.Count(), 0);
}

TEST_F(UGLConfigTest, OnlyVersionsUpToOnePointZeroAreLoaded) {
  auto conf = SampleConf();
  const String file = Save(*conf, "V");
  const std::vector<uint8_t> original = ReadBytes(ToUtf8(file));
  // The offset of the high version byte: 4 + 16 = 20. The low byte follows at 21.
  const size_t at = 4 + std::string("STAVIX-UGLCONFIG").size();
  struct Case {
    uint8_t hi, lo;
    bool loads;
  };
  // The two bytes are compared as one version: 0.9 loads although its low byte is above 0, and 1.1
  // does not although its high byte fits.
  for (const Case& c : {Case{1, 0, true}, Case{0, 9, true}, Case{1, 1, false}, Case{2, 0, false}}) {
    std::vector<uint8_t> b = original;
    b[at] = c.hi;
    b[at + 1] = c.lo;
    WriteBytes(ToUtf8(file), b);
    // A new registry for each case, because an entry loaded earlier would answer for the next one.
    TUGLConfigs configs;
    configs.CheckLoadUGL(syslib_, u"V");
    EXPECT_EQ(configs.FindUGL(u"V") != nullptr, c.loads) << int(c.hi) << "." << int(c.lo);
  }
  // A wrong identifier is dropped as well.
  std::vector<uint8_t> b = original;
  // Byte 4 is the first letter of the identifier. The version is the original 1.0 again, so only
  // the identifier can be the cause.
  b[4] = 'X';
  WriteBytes(ToUtf8(file), b);
  TUGLConfigs configs;
  configs.CheckLoadUGL(syslib_, u"V");
  EXPECT_EQ(configs.Count(), 0);
}

// Class numbers are stored low byte first: 0x33, 0x02 is 0x0233, or 563. The name has the length 6
// with one byte for each letter, so its last byte 0xFC has to be read as a single character.
TEST_F(UGLConfigTest, AHeaderlessFileIsReadWithEightBitTexts) {
  // Built byte by byte: the configuration (563) with its standards (562)
  // holding one standard (551): GUID 7 and the name "Lehm ü" in the ANSI code page.
  const std::vector<uint8_t> bytes = {
      1, 0, 0x33, 0x02, 1, 0, 0, 0,                  // TSClass_UGL_Conf, one item
      1, 1, 0x32, 0x02, 1, 0, 0, 0,                  // ident 1: the standards, one item
      1, 0, 0x27, 0x02, 2, 0, 0, 0,                  // a standard, two items
      6, 1, 7, 0,                                    // GUID 7
      2, 2, 6, 0, 'L', 'e', 'h', 'm', ' ', 0xFC};    // name, 8-bit
  WriteBytes((dir_ / "SYSLIB" / "OLD.UGL"), bytes);
  TUGLConfigs configs;
  configs.CheckLoadUGL(syslib_, u"OLD");
  TSClass_UGL_Conf* conf = configs.FindUGL(u"OLD");
  ASSERT_NE(conf, nullptr);
  auto* st = conf->UGL_Conf_Standards()->Item(0);
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->GUID(), 7);
  EXPECT_EQ(st->Name(), u"Lehm \u00FC");
  EXPECT_EQ(st->LanguageID(), 9);  // not stored
  // The text mode was this reading's only: the next reading is in the current mode.
  EXPECT_EQ(PendingTextMode(), 3);
  // Saving writes the header from now on.
  conf->SaveStavixClassToFile(ToUtf8(syslib_ + u"NEW.UGL"));
  configs.CheckLoadUGL(syslib_, u"NEW");
  ASSERT_NE(configs.FindUGL(u"NEW"), nullptr);
  // The new file was written with wide texts, so the umlaut has to survive without the 8-bit
  // reading.
  EXPECT_EQ(configs.FindUGL(u"NEW")->UGL_Conf_Standards()->Item(0)->Name(), u"Lehm \u00FC");
}

TEST_F(UGLConfigTest, AMissingOrDamagedFileGivesNoEntryAndTheLookupReportsTheFullPath) {
  // Three bytes are too short for any item, so reading must stop without leaving a half-filled
  // entry.
  WriteBytes(dir_ / "SYSLIB" / "BAD.UGL", {1, 2, 3});
  TUGLConfigs configs;
  configs.CheckLoadUGL(syslib_, u"NONE");
  configs.CheckLoadUGL(syslib_, u"BAD");
  EXPECT_EQ(configs.Count(), 0);
  EXPECT_EQ(configs.FindUGL(u"NONE"), nullptr);
  // Loading and the plain lookup are silent. Only FindUGLErrorMessage reports a missing
  // configuration, and it still answers null.
  EXPECT_TRUE(dialogs_.empty());
  EXPECT_EQ(configs.FindUGLErrorMessage(u"NONE"), nullptr);
  ASSERT_EQ(dialogs_.size(), 1u);
  // The dialog wraps its text: compared without the line breaks and blanks.
  auto squeeze = [](String t) {
    std::erase_if(t, [](char16_t c) { return c == u'\n' || c == u'\r' || c == u' '; });
    return t;
  };
  EXPECT_EQ(ToUtf8(squeeze(dialogs_[0])),
            ToUtf8(squeeze(u"The configuration file " + syslib_ + u"NONE.UGL does not exist or is corrupt.")));
}

TEST_F(UGLConfigTest, DictionariesAreRegisteredOnceUnderTheirFirstUse) {
  auto conf = SampleConf();
  // Each registered dictionary is marked with this descriptor, so it has to be set before the
  // registration.
  conf->ConfDescriptor = u"LAYGD";
  auto* second = conf->UGL_Conf_Standards()->AddStandard(2, u"Other");
  second->SetInterbeddedDictionary(u"INTERB");                        // shared: registered once
  second->UGL_Conf_Properties()->AddProperty(1, u"Soil again", u"soil");  // same, other case
  // Differs from the first standard's 9. The shared dictionaries must still show 9, since the
  // first use decides name and language.
  second->SetLanguageID(7);

  auto reg = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  conf->AddUGLDictionaries(*reg);
  struct Expect {
    const char16_t* descriptor;
    String name;
    uint32_t options;
    const char16_t* delimiters;
  };
  // The names show the origin: the standard in brackets, or (G1) for the unit symbols. Property
  // dictionaries carry options and delimiters, the interbedded one a single hyphen, the unit
  // symbols none.
  const std::vector<Expect> table = {
      {u"INTERB", u"(Std) " + GetMessage(5833), 0, u"-"},
      {u"UNITS", u"(G1) " + GetMessage(2073), 0, u""},
      {u"SOIL", u"(Std) Soil", 0x230, u",-()"},
      {u"COLOUR", u"(Std) Colour", 0x230, u","},
  };
  // Six uses make four registrations, because INTERB and SOIL each occur twice.
  ASSERT_EQ(reg->RegistrationItems()->Count(), int(table.size()));
  for (const Expect& e : table) {
    auto* it = reg->GetRegistrationItemByDescriptor(e.descriptor);
    ASSERT_NE(it, nullptr) << ToUtf8(e.descriptor);
    EXPECT_EQ(it->DisplayNameCLDefault(), e.name);
    EXPECT_EQ(it->Options(), e.options);
    EXPECT_EQ(it->Delimiters(), e.delimiters);
    EXPECT_EQ(it->LanguageID(), 9);
    EXPECT_EQ(it->Dic_UGLConfigDescriptor, u"LAYGD");
  }
  // The plain list keeps every use.
  std::vector<String> list;
  conf->GetDictionaryList(list);
  // Repeats and spelling are kept, in the order of the standards. Property 7 adds nothing, as it
  // has no dictionary.
  EXPECT_EQ(list, (std::vector<String>{u"INTERB", u"UNITS", u"SOIL", u"COLOUR", u"INTERB", u"soil"}));
}

TEST_F(UGLConfigTest, TheLayerStructureHasTheBaseFieldsAndOneFieldPerProperty) {
  auto empty = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
  empty->ConfDescriptor = u"GD";
  // The argument asks for the fields of the standards' properties. With no standard in the
  // configuration only the eight base fields remain.
  auto base = empty->CreateLayerTableStructure(true);
  ASSERT_NE(base, nullptr);
  std::vector<String> names;
  for (int i = 0; i < base->FieldDefs()->Count(); ++i)
    names.push_back(static_cast<TSClass_FieldDef*>(base->FieldDefs()->ObjectAt(i))->Field_Name());
  EXPECT_EQ(names, (std::vector<String>{u"LOCID", u"RECID", u"LAYERID", u"LAYERCNTR", u"DEPTHFROM", u"DEPTHTO",
                                        u"GEOLDESC", u"GROUNDUNIT"}));
  EXPECT_EQ(base->Description()->Tab_LanguageID(), 9);
  EXPECT_EQ(base->Description()->Tab_Opt(), 0x500u);
  EXPECT_EQ(base->Description()->Tab_Type(), 2);
  EXPECT_TRUE(base->Description()->IsObjectGroundDescription());

  auto conf = SampleConf();
  conf->ConfDescriptor = u"GD";
  // A standard number of five digits, to show that the padding to four digits does not cut longer
  // numbers.
  conf->UGL_Conf_Standards()->AddStandard(12345, u"Big")->UGL_Conf_Properties()->AddProperty(3, u"P");
  auto s = conf->CreateLayerTableStructure(true);
  struct Field {
    const char16_t* name;
    const char16_t* longName;
    const char16_t* dictionary;
    uint32_t flags;
  };
  // A field name joins the numbers of standard and property: 1 and 12 give UGL_0001_0012, and
  // 12345 and 3 give UGL_12345_0003. The option value 4 is set where the property has a
  // dictionary.
  for (const Field& f : {Field{u"UGL_0001_0003", u"Std - Soil", u"SOIL", 4}, Field{u"UGL_0001_0012", u"Std - Colour", u"COLOUR", 4},
                         Field{u"UGL_0001_0007", u"Std - Remark", u"", 0}, Field{u"UGL_12345_0003", u"Big - P", u"", 0}}) {
    const TSClass_FieldDef* d = s->FieldDefs()->FindFieldDef(f.name);
    ASSERT_NE(d, nullptr) << ToUtf8(f.name);
    EXPECT_EQ(d->Field_Type(), u"C");
    EXPECT_EQ(d->Field_Len(), 254);
    EXPECT_EQ(d->Field_Long(), f.longName);
    EXPECT_EQ(d->Field_Dic(), f.dictionary);
    EXPECT_EQ(d->Field_Opt(), f.flags);
  }
  EXPECT_EQ(conf->GetDictionaryDescriptor(u"UGL_0001_0012"), u"COLOUR");
  // An unknown field gives an empty descriptor and no error.
  EXPECT_EQ(conf->GetDictionaryDescriptor(u"NOFIELD"), u"");
  std::vector<String> vars;
  conf->GetSLQVarNames(vars);
  // Only fields with a dictionary are listed, so Remark and the property of Big are absent.
  EXPECT_EQ(vars, (std::vector<String>{u"Std - Soil [UGL_0001_0003]", u"Std - Colour [UGL_0001_0012]"}));
  // Without standard properties only the base fields.
  EXPECT_EQ(conf->CreateLayerTableStructure(false)->FieldDefs()->Count(), 8);
}

TEST_F(UGLConfigTest, SpecialStyleFieldsAreAddedOnceAndNamedForLists) {
  auto conf = SampleConf();
  auto* styles = conf->UGL_Conf_Standards()->Item(0)->UGL_Conf_ExtendedTransStyleSheets();
  styles->AddStyle(u"Short", u"SHORTDESC");
  styles->AddStyle(u"Long", u"longdesc");
  auto s = conf->CreateLayerTableStructure(false);
  conf->AddSpecialTranslationStyleFields(*s->FieldDefs());
  // The second call must change nothing: eight base fields and two style fields make ten.
  conf->AddSpecialTranslationStyleFields(*s->FieldDefs());
  EXPECT_EQ(s->FieldDefs()->Count(), 10);
  const TSClass_FieldDef* f = s->FieldDefs()->FindFieldDef(u"SHORTDESC");
  ASSERT_NE(f, nullptr);
  // Style fields are marked, which sets them apart from the fields made from properties.
  EXPECT_TRUE(f->IsUGLStyleSheetField());
  EXPECT_EQ(f->Field_Long(), u"Short");
  std::vector<String> names;
  conf->AddSpecialTranslationStyleFieldNames(names);
  EXPECT_EQ(names, (std::vector<String>{u"-}   Short [SHORTDESC]", u"-}   Long [longdesc]"}));
  // The lookup by name upper-cases the name: a lower-case macro is never found.
  EXPECT_EQ(styles->FindStyleByName(u"shortdesc"), styles->Item(0));
  EXPECT_EQ(styles->FindStyleByName(u"longdesc"), nullptr);
}

TEST_F(UGLConfigTest, GroundTypeStructureAndLinksSkipMissingProperties) {
  auto conf = SampleConf();
  conf->ConfDescriptor = u"GD";
  auto* gt = conf->UGL_Conf_Standards()->Item(0)->UGL_Conf_GroundTypes()->FindGroundType(5);
  auto s = gt->GroundTypeTableStructureNeeded();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->FieldDefs()->Count(), 8);  // six base fields and the two existing properties
  // In this structure a field is named by the bare property number, not by the UGL_ form of the
  // layer table.
  EXPECT_EQ(s->FieldDefs()->FindFieldDef(u"12")->Field_Dic(), u"COLOUR");
  EXPECT_EQ(s->FieldDefs()->FindFieldDef(u"99"), nullptr);
  auto* links = gt->UGL_Conf_PropertyLinks();
  EXPECT_EQ(links->Item(0)->GetUserClassName(), u"[3] Soil");
  // A link without its property still shows its number, so that it can be recognised in a list.
  EXPECT_EQ(links->Item(2)->GetUserClassName(), u"[99]");
  EXPECT_EQ(links->Item(2)->UGL_Conf_Property(), nullptr);
  // A new link is offered in main and sub-layers and required in neither.
  EXPECT_TRUE(links->Item(0)->MainVisible() && links->Item(0)->SubVisible());
  EXPECT_FALSE(links->Item(0)->MainRequired() || links->Item(0)->SubRequired());
  // Outside a configuration there is no structure.
  auto lone = TS_Stavix::CreateRoot<TSClass_UGL_Conf_GroundType>();
  // The structure depends on the properties of the standard above, which a ground type standing
  // alone does not have.
  EXPECT_EQ(lone->GroundTypeTableStructureNeeded(), nullptr);
}

// A name stored for the user's language wins, and a missing one falls back to the type's own name.
// English takes the own name even where an English text is stored, so Old clay never appears.
TEST_F(UGLConfigTest, GroundTypeNamesFallBackToTheirOwnNameAsEnglishText) {
  auto conf = SampleConf();
  auto* types = conf->UGL_Conf_Standards()->Item(0)->UGL_Conf_GroundTypes();
  auto* clay = types->Item(0);
  clay->Name_LocalizeStrings()->SetString(TResourceLanguage::sstr_german, u"Ton");
  clay->Name_LocalizeStrings()->SetString(TResourceLanguage::sstr_english, u"Old clay");
  types->AddGroundType(6, u"Sand")->Name_LocalizeStrings()->SetString(TResourceLanguage::sstr_france, u"Sable");
  // The user language is global, so it is kept here and set back after the loop.
  const TResourceLanguage before = UserLanguage();
  struct Case {
    TResourceLanguage language;
    std::vector<String> names;
  } cases[] = {{TResourceLanguage::sstr_german, {u"Ton", u"Sand"}},
               {TResourceLanguage::sstr_france, {u"Clay", u"Sable"}},
               {TResourceLanguage::sstr_italian, {u"Clay", u"Sand"}},
               {TResourceLanguage::sstr_english, {u"Clay", u"Sand"}}};
  for (const Case& c : cases) {
    SetUserLanguageValue(c.language);
    // The old entry shows that the list is cleared before it is filled; two items are expected,
    // not three.
    std::vector<std::pair<String, TS_Stavix*>> list{{u"stale", nullptr}};
    types->AddIPItemNames(list);
    std::vector<String> names;
    for (const auto& [text, object] : list) names.push_back(text);
    EXPECT_EQ(names, c.names) << int(c.language);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].second, clay);
  }
  SetUserLanguageValue(before);
}

TEST_F(UGLConfigTest, DescriptionTypesAreValidatedInOrder) {
  auto conf = SampleConf();
  auto* types1 = conf->UGL_Conf_Standards()->Item(0)->UGL_Conf_DescriptionTypes();
  auto* types2 = conf->UGL_Conf_Standards()->AddStandard(2, u"Two")->UGL_Conf_DescriptionTypes();
  auto* other = types2->AddDescriptionType(u"Lab", u"S", u"LAB");
  struct Case {
    const char16_t *name, *style, *macro;
    int message;
  };
  // Each case breaks one rule. Empty name, style and macro come first, then a name already used in
  // the same standard and a macro already used in another one. Both comparisons ignore case: FIELD
  // meets Field and lab meets LAB.
  for (const Case& c : {Case{u"", u"S", u"M", 5604}, Case{u"N", u"", u"M", 5605}, Case{u"N", u"S", u"", 5606},
                        Case{u"FIELD", u"S", u"M2", 5619}, Case{u"N", u"S", u"lab", 5628}, Case{u"N", u"S", u"M3", 0}}) {
    auto* t = types1->AddDescriptionType(c.name, c.style, c.macro);
    TTS_ValidInfo info;
    EXPECT_EQ(t->ClassIsValid(info), c.message == 0) << ToUtf8(c.name) << "/" << ToUtf8(c.macro);
    EXPECT_EQ(info.ErrorNumber, c.message);
    // Removed again, so that its name and macro do not count as taken in the next case.
    types1->FreeI(t);
  }
  EXPECT_EQ(other->DescriptionTypeFullName(), u"Two Lab");
  EXPECT_EQ(conf->CountDescriptionTypes(), 2);
  // Adding does not validate, so two types may share the macro FLD; the search then has to choose
  // between them.
  types2->AddDescriptionType(u"Again", u"S", u"FLD");
  EXPECT_EQ(conf->FindDescriptionType(u"FLD"), types1->Item(0));  // the earlier standard wins
  EXPECT_EQ(conf->FindDescriptionType(u"fld"), nullptr);           // exact comparison
  std::vector<String> macros;
  conf->GetDescriptionTypeList(macros);
  EXPECT_EQ(macros, (std::vector<String>{u"FLD", u"LAB", u"FLD"}));
  conf->ConfDescriptor = u"GD";
  std::vector<std::pair<String, TS_Stavix*>> items;
  conf->UGL_Conf_Standards()->AddItemDescriptionTypes(items, true);
  ASSERT_EQ(items.size(), 3u);
  // The text is made of the standard's name, the type's name and, in brackets, the configuration
  // with the macro.
  EXPECT_EQ(items[0].first, u"Std Field [GD:FLD]");
}

TEST_F(UGLConfigTest, AStandardStoredWithoutLanguageIdReadsNine) {
  auto conf = SampleConf();
  auto* st = conf->UGL_Conf_Standards()->Item(0);
  st->SetLanguageID(25);
  // Removes the stored language item, so that the file is written without it. The value 25 set
  // before must not come back.
  st->FreeObject(11);
  conf->UGL_Conf_Standards()->AddStandard(2, u"Kept")->SetLanguageID(25);
  Save(*conf, "LANG");
  TUGLConfigs configs;
  configs.CheckLoadUGL(syslib_, u"LANG");
  ASSERT_NE(configs.FindUGL(u"LANG"), nullptr);
  EXPECT_EQ(configs.FindUGL(u"LANG")->UGL_Conf_Standards()->Item(0)->LanguageID(), 9);
  // The second standard has its item stored and keeps 25, which shows that the 9 is only a
  // default.
  EXPECT_EQ(configs.FindUGL(u"LANG")->UGL_Conf_Standards()->Item(1)->LanguageID(), 25);
}

TEST_F(UGLConfigTest, CreatingADictionaryRefusesPathsAndExistingFiles) {
  // The descriptor becomes a file name in the library folder, so separators, parent steps and the
  // empty text must be refused before anything is written.
  for (const char16_t* bad : {u"../OUT", u"A/B", u"..", u""})
    EXPECT_THROW(TSClass_UGL_Conf::CreateUGLDictionary(2, bad, 9, u",", u"X"), EStavixError) << ToUtf8(bad);
  EXPECT_FALSE(fs::exists(dir_ / "OUT.SSD"));
  TSClass_UGL_Conf::CreateUGLDictionary(2, u"NEWDIC", 9, u",-", u"New");
  const fs::path file = dir_ / "SYSLIB" / "NEWDIC.SSD";
  ASSERT_TRUE(fs::exists(file));
  // Success is reported in a dialog as well.
  ASSERT_FALSE(dialogs_.empty());
  const auto before = ReadBytes(file);
  // Differs from the existing NEWDIC only in case and counts as the same dictionary. The byte
  // comparison below shows that the refused call did not touch the file.
  EXPECT_THROW(TSClass_UGL_Conf::CreateUGLDictionary(1, u"newdic", 9, u"", u"Other"), EStavixError);
  EXPECT_EQ(ReadBytes(file), before);
}

TEST_F(UGLConfigTest, TheStartUpLoadsTheConfigurationsOfTheGroundDescriptionTables) {
  auto conf = SampleConf();
  Save(*conf, "GDX");
  TSClass_ObjectTypeDefinitions* defs = CreateGlobalObjectTypeDefinitions();
  // "GDX" and "gdx" share a configuration; "PLAIN" (no class data) and
  // "NOFILE" (no file) have none.
  for (auto [desc, type, classData] : {std::tuple<const char16_t*, int, bool>{u"GDX", 2, true},
                                       {u"gdx", 2, true}, {u"PLAIN", 2, false}, {u"NOFILE", 2, true}}) {
    auto* s = static_cast<TSClass_TableStructure*>(
        defs->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(type));
    // Marks the table as having class data. PLAIN lacks the flag and is passed over even though
    // its type fits.
    s->Description()->SetFlag(10, classData);
  }
  auto registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  // An item that is already registered shows that sorting covers the whole list, not just the new
  // entries.
  registration->AddRegistrationItem(u"ZZZ", u"A first", u"", 0, 9, u"");
  // Fills the service hooks called further down, which have to be cleared at the end of the test.
  RegisterUGLConfigServices();
  LoadGroundDescriptionConfigs(syslib_, registration.get());
  ASSERT_NE(UGLConfigs(), nullptr);
  EXPECT_EQ(UGLConfigs()->Count(), 1);
  // The first of the two spellings names the shared entry.
  EXPECT_EQ(UGLConfigs()->Entry(0).UGL_Descriptor, u"GDX");
  // The dictionaries are registered and the registration sorted by display name.
  auto* items = registration->RegistrationItems();
  // One item was there before and the sample configuration adds four.
  ASSERT_EQ(items->Count(), 5);
  std::vector<String> shown;
  for (int i = 0; i < items->Count(); ++i) shown.push_back(items->ItemAt(i)->DisplayNameCLDefault());
  // The opening bracket sorts before letters, so the item registered first now comes last.
  EXPECT_EQ(shown, (std::vector<String>{u"(G1) " + GetMessage(2073), u"(Std) Colour", u"(Std) Soil",
                                        u"(Std) " + GetMessage(5833), u"A first"}));
  EXPECT_EQ(registration->GetRegistrationItemByDescriptor(u"SOIL")->Dic_UGLConfigDescriptor, u"GDX");

  // What the other areas reach through their hooks.
  EXPECT_EQ(ModelServices().GroundDescriptionTypes(u"gdx"), (std::vector<String>{u"Std Field [GDX:FLD]"}));
  String dictionary;
  EXPECT_TRUE(DictionaryNeighbourServices().UGLDictionary(u"GDX", u"UGL_0001_0012", dictionary));
  EXPECT_EQ(dictionary, u"COLOUR");
  EXPECT_FALSE(DictionaryNeighbourServices().UGLDictionary(u"NOFILE", u"UGL_0001_0012", dictionary));
  // NOFILE was met at start-up and in the lookup just above, yet only one dialog has appeared in
  // all.
  EXPECT_EQ(dialogs_.size(), 1u);
  std::vector<String> unused = {u"soil", u"OTHER", u"Interb"};
  RemoveDictionariesNeededByUGLConfigs(unused);
  // Dictionaries that a configuration uses are taken off the list without regard to case: soil and
  // Interb go, OTHER stays.
  EXPECT_EQ(unused, (std::vector<String>{u"OTHER"}));

  // The configurations, the type definitions and the hooks are global and outlive the fixture, so
  // they are released here by hand.
  FreeUGLConfigs();
  FreeGlobalObjectTypeDefinitions();
  DictionaryNeighbourServices().AddUGLDictionaries = nullptr;
  DictionaryNeighbourServices().UGLDictionary = nullptr;
  ModelServices().GroundDescriptionTypes = nullptr;
}

TEST_F(UGLConfigTest, NewerConfigurationFilesAreCopied) {
  const fs::path source = dir_ / "SRC", target = dir_ / "DST" / "SUB";
  fs::create_directories(source);
  std::ofstream(source / "A.UGL") << "new";
  std::ofstream(source / "B.UGL") << "same";
  std::ofstream(source / "C.TXT") << "other";
  fs::create_directories(target);
  std::ofstream(target / "B.UGL") << "kept";
  // Sets both times equal, so that the copying has no newer source for B.UGL. Otherwise the
  // target, written later, would have its own time.
  fs::last_write_time(target / "B.UGL", fs::last_write_time(source / "B.UGL"));
  // Both folders are passed with a slash at the end. A.UGL is missing in the target and is copied,
  // while C.TXT is passed over for its extension.
  TUGLConfigs::UpdateConfigs(FromUtf8(source.string() + "/"), FromUtf8(target.string() + "/"));
  EXPECT_TRUE(fs::exists(target / "A.UGL"));
  EXPECT_FALSE(fs::exists(target / "C.TXT"));
  std::ifstream in(target / "B.UGL");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "kept");  // equal times: not copied
}

// ----------------------------------------------------------------------------- style sheets

std::string RunXsltproc(const fs::path& xsl, const fs::path& xml) {
  // Runs the processor without network access and without writing files. The paths are quoted for
  // the shell, and its error output is dropped.
  const std::string cmd = "xsltproc --nonet --nowrite --nomkdir '" + xsl.string() + "' '" + xml.string() + "' 2>/dev/null";
  std::string out;
  // If the pipe cannot be opened the result stays empty, as it does when the program is missing;
  // the caller checks for that first.
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// The same sheet and document go through both processors, so the expected text is not written down
// here but computed.
TEST_F(UGLConfigTest, StyleSheetTextsMatchAnOutsideProcessor) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Layer><GroundType Code=\"CL\">Clay</GroundType>"
      "<Property GUID=\"3\">sandig, \xC3\xBC</Property><Property GUID=\"12\">braun</Property></Layer>";
  const std::vector<std::string> sheets = {
      // plain text with a loop and a separator
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\"/><xsl:template match=\"/Layer\"><xsl:value-of select=\"GroundType\"/>"
      "<xsl:for-each select=\"Property\">, <xsl:value-of select=\"normalize-space(.)\"/></xsl:for-each>"
      "</xsl:template></xsl:stylesheet>",
      // an 8-bit output encoding
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:output method=\"text\" encoding=\"ISO-8859-1\"/><xsl:template match=\"/\">"
      "<xsl:value-of select=\"translate(//Property[@GUID=3], 'abc', 'ABC')\"/> [<xsl:value-of "
      "select=\"//GroundType/@Code\"/>]</xsl:template></xsl:stylesheet>",
  };
  const fs::path xmlFile = dir_ / "layer.xml", xslFile = dir_ / "sheet.xsl";
  std::ofstream(xmlFile, std::ios::binary) << xml;
  for (const std::string& sheet : sheets) {
    std::ofstream(xslFile, std::ios::binary | std::ios::trunc) << sheet;
    auto pair = TS_Stavix::CreateRoot<TSClass_UGL_Conf_TransStyleSheets>();
    pair->MainLayerXSL()->SetContent(FromUtf8(sheet));
    const String ours = pair->MainLayerXSL()->Transform(xml);
    const std::string theirs = RunXsltproc(xslFile, xmlFile);
    // An empty text means that xsltproc is missing or failed, so comparing would tell nothing.
    ASSERT_FALSE(theirs.empty());
    // Compared as text: the outside processor writes the sheet's own encoding.
    const bool latin1 = sheet.find("ISO-8859-1") != std::string::npos;
    String expected;
    // In ISO-8859-1 every byte is its own code point, so 0xFC becomes U+00FC directly. For the
    // other sheet the result is replaced by the UTF-8 reading in the next line.
    for (unsigned char c : theirs) expected.push_back(char16_t(c));
    if (!latin1) expected = FromUtf8(theirs);
    EXPECT_EQ(ToUtf8(ours), ToUtf8(expected));
    // Applied again through the same compiled sheet.
    EXPECT_EQ(pair->MainLayerXSL()->Transform(xml), ours);
  }
}

// Four threads share one sheet object, each running fifty documents, to show that a compiled sheet
// keeps no state between transformations.
TEST_F(UGLConfigTest, OneCompiledStyleSheetServesParallelTransformations) {
  auto sheet = TS_Stavix::CreateRoot<TSClass_UGL_Conf_TransStyleSheet>();
  sheet->SetContent(
      u"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      u"<xsl:output method=\"text\"/><xsl:template match=\"/L\">[<xsl:value-of select=\"@n\"/>]</xsl:template>"
      u"</xsl:stylesheet>");
  std::vector<std::thread> threads;
  // One counter for each thread, so that no two threads write the same element and no lock is
  // needed.
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // The numbers do not overlap between threads: thread 3 uses 300 to 349. A result mixed up
        // with another thread's document would therefore not match.
        const std::string n = std::to_string(t * 100 + i);
        try {
          if (sheet->Transform("<L n=\"" + n + "\"/>") != FromUtf8("[" + n + "]")) ++wrong[size_t(t)];
          // Every tenth round also feeds a broken document, so that faults are raised while other
          // threads are transforming.
          if (i % 10 == 0) EXPECT_THROW(sheet->Transform("<L"), EStavixError);
        } catch (...) {
          // An exception leaving a thread function would end the whole program, so it is counted
          // as a wrong result instead.
          ++wrong[size_t(t)];
        }
      }
    });
  // The counters may be read only after all threads have ended.
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

TEST_F(UGLConfigTest, StyleSheetsMayNotWriteFilesAndFaultsRaise) {
  const fs::path target = dir_ / "written.txt";
  const std::string writing =
      "<xsl:stylesheet version=\"1.1\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      "<xsl:template match=\"/\"><xsl:document href=\"" + target.string() + "\" method=\"text\">x</xsl:document>"
      "</xsl:template></xsl:stylesheet>";
  auto sheet = TS_Stavix::CreateRoot<TSClass_UGL_Conf_TransStyleSheet>();
  sheet->SetContent(FromUtf8(writing));
  // Caught by hand, because the message is examined as well: it must name the file that was to be
  // written.
  try {
    sheet->Transform("<a/>");
    ADD_FAILURE() << "a file write was allowed";
  } catch (const EStavixError& e) {
    EXPECT_NE(ToUtf8(e.Message()).find("written.txt"), std::string::npos) << ToUtf8(e.Message());
  }
  // The exception alone does not prove it, so the folder is checked for the file too.
  EXPECT_FALSE(fs::exists(target));

  sheet->SetContent(u"<xsl:stylesheet");
  EXPECT_THROW(sheet->Transform("<a/>"), EStavixError);
  // New content must replace the broken sheet completely; the same object transforms again
  // afterwards.
  sheet->SetContent(
      u"<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
      u"<xsl:output method=\"text\"/><xsl:template match=\"/\">ok</xsl:template></xsl:stylesheet>");
  EXPECT_EQ(sheet->Transform("<a/>"), u"ok");
  // The sheet is now valid and the fault lies in the document, which must raise the same kind of
  // error.
  EXPECT_THROW(sheet->Transform("<a>"), EStavixError);
  // Entities of the layer document are not expanded.
  EXPECT_EQ(sheet->Transform("<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>"), u"ok");

  // The error context names the standard and the style.
  auto conf = SampleConf();
  auto* style = conf->UGL_Conf_Standards()->Item(0)->UGL_Conf_ExtendedTransStyleSheets()->AddStyle(u"Short", u"SD");
  String caption = GetMessage(3946);
  // The message text may or may not end in a colon; the expected text has exactly one.
  if (caption.back() != u':') caption += u':';
  EXPECT_EQ(style->SubLayerXSL()->GetErrorDescription(),
            u"\r\n\r\n" + caption + u" Std\r\nStylesheet: Short (SD)\r\n");
  auto lone = TS_Stavix::CreateRoot<TSClass_UGL_Conf_TransStyleSheets>();
  // Without a standard above it the line with the caption is left out, and the name and macro stay
  // empty.
  EXPECT_EQ(lone->MainLayerXSL()->GetErrorDescription(), u"\r\n\r\nStylesheet:  ()\r\n");
}

}  // namespace
}  // namespace stavix
