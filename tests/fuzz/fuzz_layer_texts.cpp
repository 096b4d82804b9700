// Feeds arbitrary texts to the layer texts of a location object: the first
// part is written back as full-text lines into a depth-numbered layer table
// (one line a record, fields split at "/"), the second is a text macro with
// "§" blocks applied to every layer and every sub-layer, the third a
// chronostratigraphy value. The first byte chooses the window and whether
// sub-layer texts are collected. Records never outnumber the lines, and
// every text stays within the macro's size times the records.
#include <vector>

#include "FuzzInput.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

using namespace stavix;

namespace {

TSClass_ObjectTypeDefinitions& Definitions() {
  static StavixPtr<TSClass_ObjectTypeDefinitions> otd = [] {
    AddObjectsClasses();
    if (!SystemStructures()) CreateSystemStructures();
    auto d = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = d->ObjectTypes()->AddObjectType(u"TXTFUZZ", u"Layer text fuzz", 0);
    auto add = [&](const char16_t* desc, const char16_t* system, int kind, bool depthNumb) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          d->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
      if (kind == 1) {
        ts->FieldDefs()->AddField(u"ZCOORDE", u"N", 10, 2);
      } else {
        ts->FieldDefs()->AddField(u"SOIL", u"C", 60, 0);
        ts->FieldDefs()->AddField(u"SHARE", u"N", 10, 2);
        ts->FieldDefs()->AddField(u"NOTE", u"C", 60, 0);
      }
      ts->FieldDefs()->RenumberFieldCnt();
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(uint16_t(kind));
      if (kind == 1) ts->Description()->SetFlag(0, true);
      if (depthNumb) ts->Description()->SetFlag(8, true);
      type->TableNames()->AddString(desc);
    };
    add(u"TXTHEAD", u"LOCHEAD", 1, false);
    add(u"TXTLAYER", u"LOCDEPTN", 2, true);
    d->CheckObjectTypeStructures();
    return d;
  }();
  return *otd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(3);
  std::vector<String> lines;
  const String text = FromUtf8(parts[0]);
  for (size_t start = 0; start <= text.size() && lines.size() < 4096;) {
    const size_t nl = text.find(u'\n', start);
    lines.push_back(text.substr(start, nl == String::npos ? String::npos : nl - start));
    if (nl == String::npos) break;
    start = nl + 1;
  }
  const String macro = FromUtf8(parts[1]);
  try {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object->RUNTIME_InitialisationLoadFromProject(u"DB", u"FUZZ01", 1, Definitions(), u"TXTFUZZ", u"20240101", 0);
    object->TABLES_TableNeeded(u"TXTLAYER");
    object->LAYERS_UpdateFullText(u"TXTLAYER", lines);
    const TSClass_Table* table = object->TABLES_FindTable(u"TXTLAYER");
    STAVIX_FUZZ_CHECK(table && size_t(table->RecordCount()) == lines.size());
    TSVO_LayerTexts texts;
    TSVO_SubLayerTexts subs;
    const bool autoRange = in.Selector & 1;
    object->LAYERS_CalculateMacro(nullptr, u"TXTLAYER", 0, 0, double(in.Selector >> 1), autoRange, 0, macro, 1,
                                  texts, (in.Selector & 2) ? &subs : nullptr);
    STAVIX_FUZZ_CHECK(size_t(texts.Count()) <= lines.size());
    TSClass_StavixObject::TFullTextLines back;
    bool components = false;
    object->LAYERS_CreateFullText(u"TXTLAYER", back, -1, false, u',', components, nullptr, nullptr);
    STAVIX_FUZZ_CHECK(back.size() <= lines.size());
    int32_t count = 0;
    bool older = true;
    const String chrono = FromUtf8(parts[2]);
    (void)object->LAYERS_GetDABORegStratClassData(chrono, nullptr, count, older);
    STAVIX_FUZZ_CHECK(size_t(count) <= chrono.size() + 1);
    std::vector<String> log;
    (void)object->LAYERS_CheckSyntax(u"TXTLAYER", &log);
    STAVIX_FUZZ_CHECK(log.size() <= lines.size() * 8);
  } catch (const std::exception&) {
  }
  return 0;
}
