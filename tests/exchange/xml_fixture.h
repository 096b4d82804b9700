// The XML export tests: SEP3 dictionaries of their own (petrography with
// main and secondary types and a code tree, colour and genesis), location
// objects built in code with a head table, a layer table and category
// tables, templates built in code and the produced XML read back by libxml2.
#pragma once

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/StavixIOUtils.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "exchange/TS_Exchange.h"
#include "exchange/XML_Templates.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "sep3_fixture.h"

namespace stavix::test {

struct XmlFieldSpec {
  const char16_t* Name;
  const char16_t* Type;
  int Len;
  int Dec;
};

// The produced XML read back: the elements and attributes in a compact text.
inline void DumpElement(const xmlNode* n, std::string& out) {
  out += reinterpret_cast<const char*>(n->name);
  for (const xmlAttr* a = n->properties; a; a = a->next) {
    xmlChar* v = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(a));
    out += std::string(" ") + reinterpret_cast<const char*>(a->name) + "=" + reinterpret_cast<const char*>(v);
    xmlFree(v);
  }
  std::string text;
  bool hasElements = false;
  for (const xmlNode* c = n->children; c; c = c->next) {
    if (c->type == XML_TEXT_NODE && c->content) text += reinterpret_cast<const char*>(c->content);
    if (c->type == XML_ELEMENT_NODE) hasElements = true;
  }
  if (!hasElements && !text.empty()) out += " '" + text + "'";
  if (hasElements) {
    out += "[";
    bool first = true;
    for (const xmlNode* c = n->children; c; c = c->next)
      if (c->type == XML_ELEMENT_NODE) {
        if (!first) out += ",";
        first = false;
        DumpElement(c, out);
      }
    out += "]";
  }
}

// Parses the XML (no network, no entities) and dumps its root; "!" for a malformed text.
inline std::string DumpXml(const std::string& xml) {
  xmlDoc* doc = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
  if (!doc) return "!";
  std::string out;
  if (const xmlNode* root = xmlDocGetRootElement(doc)) DumpElement(root, out);
  xmlFreeDoc(doc);
  return out;
}

class XmlFixture : public Sep3Fixture {
 protected:
  void SetUp() override {
    CodeFixture::SetUp();
    AddExchangeClasses();
    AddObjectsClasses();
    // generator conditions select records through the record conditions
    RegisterDictionaryFormulaServices();
    // main components of type 1 (option 2), secondary of type 2 (option 7)
    petro_ = AddSep3(u"S3PETRO", u",-()", {{1, u"PetH_", 2}, {2, u"PetN_", 7}, {3, u"PetN_dif", 0}},
                     {{u"S", u"Sand", u"S", {1}, {}, {}},
                      {u"G", u"Kies", u"G", {1}, {}, {}},
                      {u"fS", u"Feinsand", u"fS", {1}, {}, {}},
                      {u"mS", u"Mittelsand", u"mS", {1}, {}, {}},
                      {u"u", u"schluffig", u"u", {2}, {}, {}},
                      {u"t", u"tonig", u"t", {2}, {}, {}},
                      {u"x", u"different", u"x", {2, 3}, {}, {}}});
    auto* root = petro_->GetDictionaryTree()->RootNode();
    root->SetNodeName(u"S3PETRO");
    auto* sand = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Sand", u"SA");
    auto* s = sand->AddChildNode(TDictTreeNodeType::dicttn_code, u"S");
    for (const char16_t* c : {u"fS", u"mS"}) s->AddChildNode(TDictTreeNodeType::dicttn_code, c);
    root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Kies", u"KI")
        ->AddChildNode(TDictTreeNodeType::dicttn_code, u"G");
    AddSep3(u"S3FARBE", u",-()", {{30, u"Farbe_G", 0}, {31, u"Farbe_rein", 0}},
            {{u"gr", u"grau", u"gr", {30}, {}, {}}, {u"br", u"braun", u"br", {30}, {}, {}},
             {u"dk", u"dunkel", u"dk", {31}, {}, {}}});
    AddSep3(u"S3GENES", u",-()", {{60, u"Genese_", 0}},
            {{u"fl", u"fluviatil", u"fl", {60}, {}, {}}, {u"ma", u"marin", u"ma", {60}, {}, {}}});
  }

  // A location object of the type: head table BHHEAD (type 1), layer table
  // BHLAYERS (type 2) whose fields 2 to 11 are COLOUR, DEPTH, SOIL, F5 to F8,
  // PETRO (9), GENESE (10) and FARBE (11).
  StavixPtr<TSClass_StavixObject> MakeObject(const String& typeDescriptor) {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->Params()->SetProjectID(u"PRJ001");
    o->Params()->SetLocationID(7);
    TSClass_ObjectTypeDefinitions& d = *o->ObjectTypeDefinitions();
    TSClass_ObjectType* type = d.ObjectTypes()->AddObjectType(typeDescriptor, u"Test", 0);
    auto add = [&](const char16_t* desc, int tableType, std::initializer_list<XmlFieldSpec> fields) {
      auto* st = static_cast<TSClass_TableStructure*>(
          d.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      st->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
      st->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
      for (const XmlFieldSpec& f : fields) st->FieldDefs()->AddField(f.Name, f.Type, f.Len, f.Dec);
      st->FieldDefs()->RenumberFieldCnt();
      st->Description()->SetTab_Desc(desc);
      st->Description()->SetTab_Type(uint16_t(tableType));
      st->ObjectTypeStructureChecked = true;
      type->TableNames()->AddString(desc);
    };
    add(u"BHHEAD", 1,
        {{u"SHORTNAME", u"C", 20, 0}, {u"XCOORD", u"N", 12, 2}, {u"YCOORD", u"N", 12, 2}, {u"ZCOORDB", u"N", 10, 2},
         {u"EPSG", u"N", 6, 0}, {u"PET1B4", u"C", 10, 0}, {u"WKT", u"C", 60, 0}});
    add(u"BHLAYERS", 2,
        {{u"COLOUR", u"C", 20, 0}, {u"DEPTH", u"N", 10, 2}, {u"SOIL", u"C", 20, 0}, {u"F5", u"C", 5, 0},
         {u"F6", u"C", 5, 0}, {u"F7", u"C", 5, 0}, {u"F8", u"C", 5, 0}, {u"PETRO", u"C", 60, 0},
         {u"GENESE", u"C", 30, 0}, {u"FARBE", u"C", 30, 0}});
    d.TableStructures()->TableStructureByDescriptor(u"BHLAYERS")->FieldDefs()->FindFieldDef(u"PETRO")->SetField_Dic(
        u"S3PETRO");
    add(u"SNLAYERS", 2,
        {{u"PET1B4", u"C", 10, 0}, {u"PET5", u"C", 10, 0}, {u"PET6", u"C", 10, 0}, {u"PET7", u"C", 10, 0},
         {u"PET16", u"C", 10, 0}, {u"PET17", u"C", 10, 0}, {u"PET8", u"C", 10, 0}, {u"PET18", u"C", 10, 0},
         {u"PET19", u"C", 10, 0}, {u"PET9", u"C", 10, 0}, {u"PET20", u"C", 10, 0}, {u"PET21", u"C", 10, 0}});
    return o;
  }

  static TSClass_Record* AddRecord(TSClass_StavixObject& o, const char16_t* table,
                                   std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    TSClass_Table* t = o.TABLES_TableNeeded(table);
    TSClass_Record* r = t->AppendRecord();
    r->RecordID = t->RecordCount();
    for (const auto& [field, value] : values) r->SetValueByFieldName(field, value);
    return r;
  }

  // A template configuration with one document "T" whose root node is named root.
  void NewTemplate(const String& root = u"root") {
    config_ = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
    doc_ = config_->XML_Documents()->AddDocument(u"T");
    doc_->RootNode()->SetTagName(root);
  }
  TSClass_XML_Node* Root() const { return doc_->RootNode(); }

  static TSClass_XML_Node* AddNode(TSClass_XML_Node* parent, const String& tag,
                                   TTransformItemType type = TTransformItemType::Transform_Nothing) {
    TSClass_XML_Node* n = parent->XML_Nodes()->AddNode(tag);
    n->TransformItem()->SetTransformType(type);
    return n;
  }
  static TSClass_XML_Attribute* AddMacroAttribute(TSClass_XML_Node* node, const String& name, const String& macro) {
    TSClass_XML_Attribute* a = node->Attributes()->AddAttribute(name);
    a->TransformItem()->SetTransformType(TTransformItemType::Transform_Macro);
    a->TransformItem()->Macro()->SetMacroText(macro);
    return a;
  }

  // Runs a copy of the template over the object (prepared without a
  // database) and answers the produced XML dumped.
  std::string Run(StavixPtr<TSClass_StavixObject> object, StavixPtr<TSClass_XML_Document>* keep = nullptr) {
    StavixPtr<TS_Stavix> c = doc_->CreateCopy();
    StavixPtr<TSClass_XML_Document> copy(static_cast<TSClass_XML_Document*>(c.release()));
    copy->LocObj = std::move(object);
    copy->PrepareWithDefinitions(false);
    copy->RunTransformation();
    std::string xml = copy->WriteXML();
    if (keep) *keep = std::move(copy);
    return DumpXml(xml);
  }

  TSClass_Dictionary* petro_ = nullptr;
  StavixPtr<TSClass_XML_TemplateConfig> config_;
  TSClass_XML_Document* doc_ = nullptr;
};

}  // namespace stavix::test
