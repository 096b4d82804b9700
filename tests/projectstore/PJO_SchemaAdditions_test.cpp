// Object types taken up by a project database's schema while requests look
// it up: each type and each structure is added once, and a look-up sees a
// type whole or not at all. Meant to run under ThreadSanitizer as well.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "ProjectTestSupport.h"
#include "core/TS_StringList.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {
namespace {

constexpr int kTypes = 8;

String TypeName(int i) { return u"TYPE" + IntToStr(i); }
String OwnTable(int i) { return u"OWN" + IntToStr(i); }

void AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type, const String& desc) {
  type.TableNames()->AddString(desc);
  if (otd.TableStructures()->TableStructureByDescriptor(desc)) return;
  auto* s = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  s->FieldDefs()->AddField(u"LOCID", u"N", 4, 0);
  s->FieldDefs()->AddField(u"RECID", u"N", 4, 0);
  s->Description()->SetTab_Desc(desc);
  s->Description()->SetTab_Type(1);
}

// Every type has a table of its own and shares one with all others.
StavixPtr<TSClass_ObjectTypeDefinitions> Source() {
  auto otd = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  for (int i = 0; i < kTypes; ++i) {
    TSClass_ObjectType* t = otd->ObjectTypes()->AddObjectType(TypeName(i), u"Type", 0);
    AddStructure(*otd, *t, u"SHARED");
    AddStructure(*otd, *t, OwnTable(i));
  }
  return otd;
}

int CountTypes(const TSClass_ObjectTypeDefinitions& otd, const String& name) {
  int n = 0;
  for (int i = 0; i < otd.ObjectTypes()->Count(); ++i) n += SameText(otd.ObjectTypes()->ObjectType(i)->Descriptor(), name);
  return n;
}

int CountStructures(const TSClass_ObjectTypeDefinitions& otd, const String& desc) {
  int n = 0;
  for (int i = 0; i < otd.TableStructures()->Count(); ++i)
    n += SameText(otd.TableStructures()->Structure(i)->Description()->Tab_Desc(), desc);
  return n;
}

TEST(PJOSchemaAdditions, ParallelRequestsAddEachTypeAndStructureOnce) {
  prjtest::PrepareProjectStore();
  const auto source = Source();
  auto schema = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
  std::atomic<bool> go{false};
  std::atomic<int> halfSeen{0};
  std::vector<std::thread> threads;
  // writers: every thread adds every type, each starting at another one
  for (int w = 0; w < 4; ++w)
    threads.emplace_back([&, w] {
      while (!go) std::this_thread::yield();
      for (int k = 0; k < kTypes; ++k) PJO_AddObjectTypeToSchema(*schema, *source, TypeName((w * 3 + k) % kTypes));
    });
  // readers: a type found has its structures
  for (int r = 0; r < 4; ++r)
    threads.emplace_back([&, r] {
      while (!go) std::this_thread::yield();
      for (int round = 0; round < 200; ++round) {
        const int i = (r + round) % kTypes;
        if (schema->FindObjectType(TypeName(i), false) && !schema->TableStructureByDescriptor(OwnTable(i)))
          ++halfSeen;
        schema->TableStructureByDescriptor(u"SHARED");
      }
    });
  go = true;
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(halfSeen, 0);
  EXPECT_EQ(schema->ObjectTypes()->Count(), kTypes);
  EXPECT_EQ(CountStructures(*schema, u"SHARED"), 1);
  for (int i = 0; i < kTypes; ++i) {
    EXPECT_EQ(CountTypes(*schema, TypeName(i)), 1) << i;
    EXPECT_EQ(CountStructures(*schema, OwnTable(i)), 1) << i;
  }
  // a type the source lacks adds nothing
  PJO_AddObjectTypeToSchema(*schema, *source, u"UNKNOWN");
  EXPECT_EQ(schema->ObjectTypes()->Count(), kTypes);
}

}  // namespace
}  // namespace stavix
