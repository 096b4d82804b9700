// The dictionaries of an object type copied from one system library folder
// and registration into another.
#include "dictionaries/ObjectTypeInstallationServices.h"
#include "core/TS_StringList.h"
#include "dictionary_fixture.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix::test {
namespace {

class ObjectTypeDictionaries : public DictionaryFixture {};

// The files go from the source folder into the destination folder, and the
// destination registration, holding the source's items, is saved there.
TEST_F(ObjectTypeDictionaries, CopyingGoesFromTheSourceFolderIntoTheDestination) {
  WriteDictionaryFile(u"SOIL", {{u"S", u"Sand"}});
  auto source = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  source->AddRegistrationItem(u"SOIL", u"Soil", u",", 0, 1, String());
  auto destination = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
  auto schema = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  schema->ObjectTypes()->AddObjectType(u"OT", u"Type OT", 0)->TableNames()->AddString(u"LAYERS");
  auto* ts = static_cast<TSClass_TableStructure*>(
      schema->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->Description()->SetTab_Desc(u"LAYERS");
  ts->FieldDefs()->AddFieldDef(u"KIND", TStavixFieldType::stavft_Text, 10)->SetField_Dic(u"SOIL");
  RegisterObjectTypeInstallationServices();

  namespace fs = std::filesystem;
  const String target = FromUtf8((dir_ / "TARGET").string() + "/");
  fs::create_directories(dir_ / "TARGET");
  schema->CopyObjectTypeDictionaries(u"OT", source.get(), destination.get(), syslib_, target);
  EXPECT_TRUE(fs::exists(dir_ / "TARGET" / "SOIL.SSD"));
  EXPECT_TRUE(fs::exists(dir_ / "TARGET" / "DICREG.SYS"));
  EXPECT_FALSE(fs::exists(fs::path(ToUtf8(syslib_)) / "DICREG.SYS"));
  EXPECT_EQ(destination->GetDictionaryName(u"SOIL"), u"Soil");
}

}  // namespace
}  // namespace stavix::test
