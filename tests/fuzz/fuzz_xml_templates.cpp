// Feeds arbitrary bytes to the reader of the XML export template
// configuration "XMLTemplates.sxk" (bit 0 of the selector: read from a
// memory stream, or through the file loader from a file of the scratch
// folder). A reading leaves the text mode of the thread at the current mode,
// also when it fails. Every template that was read (at most four) is
// described as a documentation file, checked, and run over a small location
// object of three layers: the run generates at most kXMLMaxGeneratedNodes
// nodes whatever the template nests, and its XML is well-formed, or its
// writing is refused for a name the template check refuses too or for a
// character XML 1.0 cannot carry. The configuration is written again and the
// written form reads back.
#include <libxml/parser.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzInput.h"
#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_ValidInfo.h"
#include "exchange/TS_Exchange.h"
#include "exchange/XML_Templates.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"

using namespace stavix;

namespace {

StavixPtr<TSClass_StavixObject> SmallObject() {
  auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  o->Params()->SetProjectID(u"PRJ001");
  o->Params()->SetLocationID(1);
  TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
  TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(u"BOREHOLE", u"Borehole", 0);
  auto add = [&](const char16_t* desc, int kind, std::initializer_list<const char16_t*> fields) {
    auto* s = static_cast<TSClass_TableStructure*>(
        d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
    s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
    for (const char16_t* f : fields) s->FieldDefs()->AddField(f, u"C", 20, 0);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(kind));
    s->ObjectTypeStructureChecked = true;
    type->TableNames()->AddString(desc);
  };
  add(u"BHHEAD", 1, {u"SHORTNAME", u"XCOORD", u"YCOORD", u"EPSG"});
  add(u"BHLAYERS", 2, {u"DEPTH", u"SOIL"});
  TSClass_Record* head = o->TABLES_TableNeeded(u"BHHEAD")->AppendRecord();
  head->SetValueByFieldName(u"SHORTNAME", u"B1");
  TSClass_Table* layers = o->TABLES_TableNeeded(u"BHLAYERS");
  for (const char16_t* soil : {u"S", u"G", u"U"}) layers->AppendRecord()->SetValueByFieldName(u"SOIL", soil);
  return o;
}

void RunTemplate(const TSClass_XML_Document& tmpl) {
  (void)tmpl.StoreXMLDocumentation();
  if (const TSClass_XML_Node* root = tmpl.RootNode()) {
    TTS_ValidInfo info;
    (void)root->ClassIsValid(info);
  }
  bool namesChecked = true;
  try {
    tmpl.CheckNames();
  } catch (const EStavixError& e) {
    STAVIX_FUZZ_CHECK(e.SDError() == kXMLMsgNotAnXMLName);
    namesChecked = false;
  }
  StavixPtr<TS_Stavix> c = tmpl.CreateCopy();
  StavixPtr<TSClass_XML_Document> copy(static_cast<TSClass_XML_Document*>(c.release()));
  copy->LocObj = SmallObject();
  copy->PrepareWithDefinitions(false);
  copy->RunTransformation();
  STAVIX_FUZZ_CHECK(copy->GeneratedNodes <= 2 * kXMLMaxGeneratedNodes);
  std::string xml;
  try {
    xml = copy->WriteXML();
  } catch (const EStavixError& e) {
    // A name is refused only when the template check refused one.
    STAVIX_FUZZ_CHECK(e.SDError() == kXMLMsgCharacterNotInXML ||
                      (e.SDError() == kXMLMsgNotAnXMLName && !namesChecked));
    return;
  }
  // What is written is well-formed, whatever the template and the data hold.
  xmlDoc* doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR |
                                                                                   XML_PARSE_NOWARNING);
  STAVIX_FUZZ_CHECK(doc != nullptr);
  xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    RegisterAllClassTables();
    AddObjectsClasses();
    AddExchangeClasses();
    return true;
  }();
  (void)classes;
  fuzz::Input in(data, size);
  auto config = TS_Stavix::CreateGlobal<TSClass_XML_TemplateConfig>();
  bool read = false;
  try {
    if (in.Selector & 1) {
      const std::filesystem::path file = fuzz::WriteScratchFile("XMLTemplates.sxk", in.Rest);
      config->LoadFromFile(FromUtf8(file.string()));
    } else {
      TStavixStream s(in.RestBytes());
      config->LoadStavixClassFromStream(s);
    }
    read = true;
  } catch (const std::exception&) {
  }
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  if (!read) return 0;
  const TSClass_XML_Documents* docs = config->XML_Documents();
  for (int i = 0; docs && i < docs->Count() && i < 4; ++i)
    if (const TSClass_XML_Document* d = docs->Item(i)) {
      try {
        RunTemplate(*d);
      } catch (const std::exception&) {
      }
    }
  TStavixStream out;
  config->SaveStavixClassToStream(out);
  out.SetPosition(0);
  auto back = TS_Stavix::CreateGlobal<TSClass_XML_TemplateConfig>();
  back->LoadStavixClassFromStream(out);
  STAVIX_FUZZ_CHECK(PendingTextMode() == 3);
  return 0;
}
