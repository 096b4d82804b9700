// Feeds arbitrary SEP texts to the SEP record reader of a location object
// (head lines through a filter, well lines, layers and samples) and writes
// the object back as SEP lines. The first byte chooses the object type
// (sample fields read only for some types) and the meridian; the filter's
// entries come from the bytes before the first NUL, five bytes each.
#include <vector>

#include "FuzzInput.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"

using namespace stavix;

namespace {

void AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type, const char16_t* desc,
                  const char16_t* system, int kind, std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
  for (const auto& [name, t] : fields) ts->FieldDefs()->AddField(name, t, 40, String(t) == u"N" ? 2 : 0);
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(desc);
  ts->Description()->SetTab_Type(uint16_t(kind));
  if (kind == 1) ts->Description()->SetFlag(0, true);
  if (kind == 2) ts->Description()->SetFlag(1, true);
  type.TableNames()->AddString(desc);
}

TSClass_ObjectTypeDefinitions& Definitions() {
  static StavixPtr<TSClass_ObjectTypeDefinitions> otd = [] {
    AddObjectsClasses();
    if (!SystemStructures()) CreateSystemStructures();
    auto d = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    for (const char16_t* name : {u"SEPFUZZ", u"LGRBSTV1", u"LGRBSTV2"}) {
      TSClass_ObjectType* type = d->ObjectTypes()->AddObjectType(name, name, 0);
      const String n(name);
      AddStructure(*d, *type, (n + u"H").c_str(), u"LOCHEAD", 1,
                   {{u"KOMMENTAR", u"C"}, {u"TK25", u"C"}, {u"ARFACH", u"C"}, {u"ARNUM", u"C"}, {u"BDATE", u"D"},
                    {u"ZCOORDE", u"N"}, {u"XCOORD", u"N"}, {u"YCOORD", u"N"}, {u"LONGNAME", u"C"}});
      AddStructure(*d, *type, (n + u"L").c_str(), u"LOCDEPTH", 2,
                   {{u"F1", u"C"}, {u"F2", u"C"}, {u"F3", u"C"}, {u"F4", u"C"}, {u"F5", u"C"}, {u"F6", u"C"},
                    {u"F7", u"C"}, {u"F8", u"C"}, {u"F9", u"C"}, {u"F10", u"C"}, {u"F11", u"C"}});
      AddStructure(*d, *type, (n + u"S").c_str(), u"LOCPRBS", 9,
                   {{u"S6", u"C"}, {u"S7", u"C"}, {u"S8", u"C"}, {u"S9", u"C"}, {u"S10", u"C"}, {u"S11", u"C"}});
    }
    d->CheckObjectTypeStructures();
    return d;
  }();
  return *otd;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  fuzz::Input in(data, size);
  const std::vector<std::string_view> parts = in.Parts(2);
  TSVO_SEPFltr filter;
  for (size_t i = 0; i + 5 <= parts[0].size() && filter.Entrys.size() < 64; i += 5) {
    const auto* b = reinterpret_cast<const uint8_t*>(parts[0].data() + i);
    filter.Entrys.emplace_back(b[0], b[1], b[2], b[3], b[4]);
  }
  std::vector<String> lines;
  const String text = FromUtf8(parts[1]);
  size_t start = 0;
  while (start <= text.size() && lines.size() < 4096) {
    const size_t nl = text.find(u'\n', start);
    lines.push_back(text.substr(start, nl == String::npos ? String::npos : nl - start));
    if (nl == String::npos) break;
    start = nl + 1;
  }
  static const char16_t* kTypes[3] = {u"SEPFUZZ", u"LGRBSTV1", u"LGRBSTV2"};
  try {
    auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object->RUNTIME_InitialisationLoadFromProject(u"DB", u"FUZZ01", 1, Definitions(), kTypes[in.Selector % 3],
                                                  u"20240101", 0);
    (void)object->IMPORT_ReadSEP1(lines, filter, int32_t((in.Selector >> 2) % 6), u"KOMMENTAR", u"LONGNAME");
    std::vector<String> out;
    (void)object->EXPORT_WriteSEPToStrings(out, filter);
    // Every written line: the head lines keep at most 250 characters after
    // a field; layer lines hold a key, a number and 63 characters.
    for (const String& l : out) STAVIX_FUZZ_CHECK(l.size() <= size_t(16 * 1024) + text.size());
  } catch (const std::exception&) {
  }
  return 0;
}
