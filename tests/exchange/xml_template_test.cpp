// XML export templates: storage, code lists from the code-list database,
// the documentation file, the value transforms, a run over a location object
// and the node-generating kinds, the produced XML read back by libxml2.
#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "../EightBitTexts.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"
#include "database/SDO_Driver.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "xml_fixture.h"

namespace stavix {
namespace {

using test::DumpXml;
using test::XmlFixture;

// Adds to the shared fixture what the code-list tests need: a path into the fixture's directory, a
// small SQLite database of code lists and the settings that point a template at it. The tests
// mostly run in the same order: build an object with records, build the template in doc_, run it,
// and compare the XML with a short text form.
class XmlTemplates : public XmlFixture {
 protected:
  // Ends with a slash, so callers append a bare file name or a relative path directly.
  String Dir() const { return FromUtf8(dir_.string() + "/"); }

  // A code-list database with the table KEYS (LISTNAME, SRC, DST).
  String MakeKeyListDB(std::initializer_list<std::tuple<const char16_t*, const char16_t*, const char16_t*>> rows) {
    // The name is fixed and the code-list test builds the same path again later, so both places
    // must change together. The table is created unconditionally; a second call on the same file
    // would meet an existing KEYS.
    const String file = Dir() + u"keys.db";
    auto c = SDO_OpenSQLiteConnection(file, false);
    c->ExecuteDirect(u"CREATE TABLE KEYS (LISTNAME TEXT, SRC TEXT, DST TEXT)");
    for (const auto& [list, src, dst] : rows) {
      // Values are bound at positions counted from 0, so a list name with a quote in it, such as
      // o'quote, needs no escaping here.
      auto cur = c->Prepare(u"INSERT INTO KEYS VALUES (?, ?, ?)");
      cur->BindText(0, list);
      cur->BindText(1, src);
      cur->BindText(2, dst);
      cur->Execute();
    }
    return file;
  }
  // The column names must match those in the CREATE TABLE of MakeKeyListDB: SRC is looked up, DST
  // is the result, and LISTNAME selects the rows that belong to one list.
  void PointKeyList(TSClass_XML_Document* d, const String& file) {
    auto* k = d->KeyListConfig();
    k->SetDBFileName(file);
    k->SetKeyTableName(u"KEYS");
    k->SetFld_SourceKey(u"SRC");
    k->SetFld_DestKey(u"DST");
    k->SetFld_ListDescriptor(u"LISTNAME");
  }
};

// ------------------------------------------------------------------ storage

TEST_F(XmlTemplates, ConfigurationFileReadsBackAndFirstVersionReadsEightBitTexts) {
  NewTemplate(u"bml:borehole");
  doc_->SetOTDescriptor(u"BOREHOLE");
  doc_->SetImportXSLT(Dir() + u"xslt/import.xsl");
  auto* layer = AddNode(Root(), u"Schicht\u00e4", TTransformItemType::Transform_Simple);
  layer->TransformItem()->Simple()->InternalTransformNodes()->AddTransformNode(u"S", u"sand");
  AddMacroAttribute(layer, u"depth", u"$DEPTH$");
  const String file = Dir() + u"XMLTemplates.sxk";
  config_->SaveToFile(file);

  // Reads into a fresh root object, so nothing checked below can come from the configuration still
  // in memory.
  auto read = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  read->LoadFromFile(file);
  ASSERT_EQ(read->XML_Documents()->Count(), 1);
  auto* d = read->XML_Documents()->FindByName(u"T");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->RootNode()->TagName(), u"bml:borehole");
  EXPECT_EQ(d->OTDescriptor(), u"BOREHOLE");
  // The program-data folder is stored as its path macro and read expanded.
  EXPECT_EQ(d->GetPVString(6), u"$%STAVIXROOT$/xslt/import.xsl");
  // The getter expands the macro that the stored value above still holds. Both checks are needed:
  // the first shows the file does not depend on the folder, the second that the path is usable
  // after reading.
  EXPECT_EQ(d->ImportXSLT(), Dir() + u"xslt/import.xsl");
  auto* n = d->RootNode()->XML_Nodes()->Item(0);
  EXPECT_EQ(n->TagName(), u"Schicht\u00e4");
  EXPECT_EQ(n->TransformItem()->Simple()->InternalTransformNodes()->TryTransform(u"S"), u"sand");
  EXPECT_EQ(n->Attributes()->Item(0)->TransformItem()->Macro()->MacroText(), u"$DEPTH$");

  // A file below version 2 holds 8-bit texts.
  TStavixStream current;
  // The old file is made from a current one: the header is kept, its version byte is lowered and
  // the texts behind it are rewritten as 8-bit texts.
  config_->SaveStavixClassToStream(current);
  const Bytes& data = current.Data();
  // Bytes 2 and 3 are a length, low byte first, of the part that follows the first four bytes; two
  // version bytes close the header. With data[2] = 10 and data[3] = 0 the header is 4 + 10 + 2 =
  // 16 bytes long and the version starts at index 14.
  const size_t headerSize = 4 + size_t(data[2] | (data[3] << 8)) + 2;
  Bytes legacy(data.begin(), data.begin() + headerSize);
  legacy[headerSize - 2] = 1;
  size_t pos = headerSize;
  // Conversion starts behind the header and appends to legacy, which already holds the header with
  // version 1. Without the changed version the reader would take the 8-bit texts for current ones.
  testsupport::ToEightBitTexts(data, pos, legacy);
  TMemoryStream in;
  in.Data() = legacy;
  auto old = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  old->LoadStavixClassFromStream(in);
  EXPECT_EQ(old->XML_Documents()->Item(0)->RootNode()->XML_Nodes()->Item(0)->TagName(), u"Schicht\u00e4");
  // The text mode is asked for without any stream, so it outlives the load. If reading an old file
  // left it changed, later reads would decode their texts in the wrong mode.
  EXPECT_EQ(PendingTextMode(), 3);
  // A damaged file fails; the normal text mode is set again.
  legacy.resize(legacy.size() - 9);
  // Nine bytes are cut from the end only. The header still says version 1, so the failure comes
  // after the old format has been recognised, which is the case where resetting the mode could be
  // missed.
  TMemoryStream bad;
  bad.Data() = legacy;
  EXPECT_ANY_THROW(TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>()->LoadStavixClassFromStream(bad));
  EXPECT_EQ(PendingTextMode(), 3);
}

// The template lists describe themselves as collections to whoever holds
// only the object base: their item class and editing options.
TEST_F(XmlTemplates, TheTemplateListsAreCollectionsOfTheirItems) {
  // One row for each list class: the list itself, the item class it must report, the exact set of
  // frame options and the message number for the properties, 0 where there is none.
  struct Case {
    StavixPtr<TS_Stavix> list;
    const TS_ClassInfo* item;
    std::set<TCollectionFrameOption> frame;
    uint16_t propsMsg;
  };
  using O = TCollectionFrameOption;
  const Case cases[] = {
      {TS_Stavix::CreateRoot<TSClass_XML_Attributes>(), &TSClass_XML_Attribute::StaticClassInfo(),
       {O::tcfb_hideworkbutton}, 320},
      {TS_Stavix::CreateRoot<TSClass_XML_Nodes>(), &TSClass_XML_Node::StaticClassInfo(),
       {O::tcfb_hideworkbutton, O::tcfb_SearchPanel}, 320},
      {TS_Stavix::CreateRoot<TSClass_XML_Documents>(), &TSClass_XML_Document::StaticClassInfo(),
       {O::tcfb_SpecialButtonSet}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // The calls go through the base type on purpose, so the answers must come from the overrides
    // in the list classes.
    const TS_Stavix& base = *c.list;
    SCOPED_TRACE(i);
    // Fresh options for each list, so a value left by the one before cannot make a check pass.
    TCollectionOptions o;
    base.GetCollectionClassInfo(o);
    EXPECT_EQ(o.CollectionClass, c.item);
    EXPECT_EQ(base.CollectionClassType(), c.item);
    EXPECT_EQ(o.CollectionFrameOption, c.frame);
    EXPECT_EQ(o.PropsMsg, c.propsMsg);
  }
}

// A node created on its own starts with message 1042 as its tag name, while one added with an
// empty name keeps it empty and fails the check with message 5726.
TEST_F(XmlTemplates, NodeNeedsATagName) {
  NewTemplate();
  auto* n = Root()->XML_Nodes()->AddNode(String());
  EXPECT_EQ(TS_Stavix::CreateRoot<TSClass_XML_Node>()->TagName(), GetMessage(1042));
  TTS_ValidInfo info;
  EXPECT_FALSE(n->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(5726));
  // The root passes although its child n was just found invalid: ClassIsValid judges the node
  // itself and does not descend into its children.
  EXPECT_TRUE(Root()->ClassIsValid(info));
}

// Tag and attribute names must be XML names: the node's check and a
// template prepared for a run (raise flag) name the template and the first
// such name, and the writer refuses it as well.
TEST_F(XmlTemplates, NamesThatAreNoXMLNamesAreRefused) {
  // Each row gives one node and one attribute. At most one of the two names is bad, so the
  // expected message is unambiguous.
  struct Case {
    const char* label;
    const char16_t* tag;
    const char16_t* attribute;
    const char16_t* bad;  // the name refused, none when all are XML names
  };
  const Case cases[] = {
      {"prefixed names", u"bml:id", u"xmlns:bml", nullptr},
      {"letters, digits, dots, dashes", u"Stra\u00DFe_2.b-c", u"_x", nullptr},
      {"blank in the tag", u"bore hol", u"a", u"bore hol"},
      {"tag starting with a digit", u"1st", u"a", u"1st"},
      {"markup in the tag", u"a<b", u"a", u"a<b"},
      {"blank in the attribute", u"node", u"soil type", u"soil type"},
      {"attribute starting with a dash", u"node", u"-x", u"-x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewTemplate(u"borehole");
    TSClass_XML_Node* n = AddNode(Root(), c.tag);
    n->Attributes()->AddAttribute(c.attribute, u"v");
    TTS_ValidInfo info;
    EXPECT_EQ(n->ClassIsValid(info), c.bad == nullptr);
    // Both stay empty when nothing is thrown. An accepted name is therefore checked as an empty
    // text, and a refusal that never came shows up as a difference from the expected message.
    String prepared, written;
    try {
      doc_->PrepareWithDefinitions(true);
    } catch (const EStavixError& e) {
      prepared = ExceptionMessage(e);
    }
    // Writing is tried even after the preparation failed, because the writer has to refuse the
    // name by itself and not rely on an earlier check.
    std::string xml;
    try {
      xml = doc_->WriteXML();
    } catch (const EStavixError& e) {
      written = ExceptionMessage(e);
    }
    if (!c.bad) {
      EXPECT_EQ(prepared, String());
      EXPECT_NE(DumpXml(xml), "!");
      // The node has an attribute but no text or children, so it is written as a self-closing
      // element: tag bml:id with attribute xmlns:bml gives <bml:id xmlns:bml="v"/>.
      EXPECT_NE(xml.find("<" + ToUtf8(c.tag) + " " + ToUtf8(c.attribute) + "=\"v\"/>"), std::string::npos) << xml;
      continue;
    }
    // The message takes the template name first, here T, then the refused name. The node check,
    // the preparation and the writer must all give exactly this text.
    const String expected = GetMessageFmt(kXMLMsgNotAnXMLName, {String(u"T"), String(c.bad)});
    EXPECT_EQ(info.ErrorNumber, kXMLMsgNotAnXMLName);
    EXPECT_EQ(info.ErrorMessage, expected);
    EXPECT_EQ(prepared, expected);
    EXPECT_EQ(written, expected);
  }
}

// The relation is not set on a node but follows from the generators: a table node that multiplies
// its children makes them one-to-many, one that multiplies itself is one-to-many and leaves its
// children one-to-one.
TEST_F(XmlTemplates, RelationTypeFollowsTheTableGenerators) {
  NewTemplate();
  auto* table = AddNode(Root(), u"layers", TTransformItemType::Transform_Table);
  auto* child = AddNode(table, u"layer");
  EXPECT_EQ(child->RelationType(), TRelationType::OneToMany);  // parent multiplies its children
  // Only the table node is changed, yet the answer of the child changes too, since it is derived
  // from the parent's generator type.
  table->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  EXPECT_EQ(table->RelationType(), TRelationType::OneToMany);
  EXPECT_EQ(child->RelationType(), TRelationType::OneToOne);
}

// ------------------------------------------------------------------ code lists

TEST_F(XmlTemplates, CodeListsAreCaseSensitiveAndReadSortedFromTheDatabase) {
  NewTemplate();
  auto* list = Root()->TransformItem()->Simple()->InternalTransformNodes();
  list->AddTransformNode(u"SA", u"sand");
  EXPECT_EQ(list->TryTransform(u"SA"), u"sand");
  // TryTransform answers a missing key with an empty text and does not throw.
  EXPECT_EQ(list->TryTransform(u"sa"), u"");

  // The soil rows are inserted as U, G, S so that the sorted reading shows, and S also stands in
  // two other lists so that a missing filter on the list name would show.
  PointKeyList(doc_, MakeKeyListDB({{u"soil", u"U", u"silt"},
                                    {u"soil", u"G", u"gravel"},
                                    {u"soil", u"S", u"sand"},
                                    {u"other", u"S", u"stone"},
                                    {u"o'quote", u"S", u"q"}}));
  auto nodes = TS_Stavix::CreateRoot<TSClass_XML_TransformNodes>();
  doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, u"soil", true);
  ASSERT_EQ(nodes->Count(), 3);
  EXPECT_EQ(nodes->Item(0)->SourceKey(), u"G");
  EXPECT_EQ(nodes->Item(2)->SourceKey(), u"U");
  // In the sorted list G, S, U the key S stands at index 1. The result must be sand, not the stone
  // that the list named other holds for the same key.
  EXPECT_EQ(nodes->BinaryTransform(u"S"), u"sand");
  // The descriptor is bound: a quote in it is a value like any other.
  doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, u"o'quote", true);
  EXPECT_EQ(nodes->TryTransform(u"S"), u"q");

  // An empty descriptor: nothing without the raise flag, 8288 with the text of 3998 with it.
  doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, String(), false);
  // The list still held the row of o'quote, so a count of 0 shows that PrepareRuntimeNodes empties
  // the list even when there is nothing to read.
  EXPECT_EQ(nodes->Count(), 0);
  try {
    doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, String(), true);
    // FAIL records the failure and returns from the test without throwing, so the handler below
    // cannot swallow it.
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessageFmt(8288, {GetMessage(3998)}));
  }
  // A table the database lacks fails the read: 8289 with the raise flag, an empty list without.
  doc_->KeyListConfig()->SetKeyTableName(u"KEYS; DROP TABLE KEYS");
  doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, u"soil", false);
  EXPECT_EQ(nodes->Count(), 0);
  try {
    doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, u"soil", true);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.Message(), GetMessage(8289));
  }
  // A missing file raises 3692 with the raise flag.
  doc_->KeyListConfig()->SetDBFileName(Dir() + u"missing.db");
  EXPECT_THROW(doc_->KeyListConfig()->PrepareRuntimeNodes(*nodes, u"soil", true), EStavixError);
  StringList tables;
  doc_->KeyListConfig()->SetDBFileName(Dir() + u"keys.db");
  doc_->KeyListConfig()->GetTableNames(tables, true);
  // KEYS is still there, so the second statement placed in the table name above was not executed.
  EXPECT_EQ(tables, StringList{u"KEYS"});
}

// ------------------------------------------------------------------ documentation

TEST_F(XmlTemplates, DocumentationDescribesNodesAttributesAndTransforms) {
  NewTemplate(u"borehole");
  Root()->SetNodeText(u"static");
  // Added without a value: the documentation then lists the attribute by name only, with no text,
  // while kind below shows its static value.
  Root()->Attributes()->AddAttribute(u"empty");
  Root()->Attributes()->AddAttribute(u"kind", u"drilling");
  auto* soil = AddNode(Root(), u"soil", TTransformItemType::Transform_Simple);
  soil->TransformItem()->Simple()->SetMacroText(u"$SOIL$");
  soil->TransformItem()->Simple()->InternalTransformNodes()->AddTransformNode(u"S", u"sand");
  auto* pos = AddNode(Root(), u"position", TTransformItemType::Transform_Coord);
  // Only the X source is set. The other sources are still expected in the documentation, as empty
  // attributes.
  pos->TransformItem()->Coord()->SetMacro_SourceCoordX(u"$XCOORD$");
  AddNode(Root(), u"litho", TTransformItemType::Transform_LithoSachsen);
  // DumpXml gives each element as its name, its attributes as name=value, its text in quotes and
  // its children in brackets, separated by commas. The attributes of a node are numbered from 0,
  // and the litho node shows the method Richter although none was set.
  EXPECT_EQ(DumpXml(doc_->StoreXMLDocumentation()),
            "node name=borehole text=static[attributes[attribute_0 name=empty,"
            "attribute_1 name=kind text=drilling],"
            "node name=soil[transformation transformtype=simple transformation macro=$SOIL$[item sourcekey=S "
            "destkey=sand]],"
            "node name=position[transformation transformtype=coordinate transformation xsource=$XCOORD$ ysource= "
            "zsource= EPSGsource=],"
            "node name=litho[transformation transformtype=litho transformation method=Richter]]");
}

// ------------------------------------------------------------------ a run

TEST_F(XmlTemplates, RunWritesOnlyNodesWithContentAndDropsEmptyAttributes) {
  // Run takes the object over by move, so the records have to be complete before the call and each
  // run needs an object of its own.
  auto o = MakeObject(u"BOREHOLE");
  // PET1B4 exists but is empty, which lets the attributes below show the difference between a
  // macro that yields nothing and one that yields a value.
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}, {u"PET1B4", u""}});
  NewTemplate(u"borehole");
  AddMacroAttribute(Root(), u"name", u"$SHORTNAME$");
  AddMacroAttribute(Root(), u"gone", u"$PET1B4$");
  Root()->Attributes()->AddAttribute(u"static", u"kept");
  // Same empty macro as the attribute gone, but with content of its own. That content is written
  // when the macro yields nothing; without it the attribute is dropped.
  auto* a = AddMacroAttribute(Root(), u"fallback", u"$PET1B4$");
  a->SetContent(u"template");
  AddNode(Root(), u"nothing");              // no text, attributes or children: not written
  AddNode(AddNode(Root(), u"outer"), u"x");  // an empty child still makes its parent written
  auto* cond = AddNode(Root(), u"cond", TTransformItemType::Transform_Macro);
  cond->TransformItem()->Macro()->SetMacroText(u"constant");
  // The condition is false, so the constant text is not taken. The node is left without content
  // and is missing from the result.
  cond->TransformItem()->Macro()->SetMacroCondition(u"1=2");
  auto* wkt = AddNode(Root(), u"wkt", TTransformItemType::Transform_WKTCoords);
  // The keyword, brackets and padding are removed and the comma becomes a blank: "POINT( 3,4 )"
  // gives "3 4", the same as the bare "3,4" of the next node.
  wkt->TransformItem()->WKTCoords()->SetMacroText(u"POINT( 3,4 )");
  auto* plain = AddNode(Root(), u"plain", TTransformItemType::Transform_WKTCoords);
  plain->TransformItem()->WKTCoords()->SetMacroText(u"3,4");
  EXPECT_EQ(Run(std::move(o)),
            "borehole name=B1 static=kept fallback=template[outer,wkt '3 4',plain '3 4']");
}

// The written document is always well-formed: a text or attribute value
// holding a character XML 1.0 cannot carry fails the writing with the node
// and the character; the characters it can carry read back as they were
// (an unpaired surrogate as U+FFFD).
TEST_F(XmlTemplates, CharactersXMLCannotCarryFailTheWritingOthersReadBack) {
  const String surrogate(1, char16_t(0xD800));
  struct Case {
    const char* label;
    // Held as String with an explicit length, because one row contains U+0000, where a plain
    // literal would end.
    String text, value;
    const char* code;         // the character refused, none when written
    const char* textBack;     // the text read back, the text itself when none
  };
  const Case cases[] = {
      {"control character in the text", u"B1" + String(1, char16_t(1)), u"v", "0001", nullptr},
      {"control character in a value", u"t", String(1, char16_t(0x1F)), "001F", nullptr},
      {"NUL", String(1, char16_t(0)) + u"x", u"v", "0000", nullptr},
      {"U+FFFE", u"a" + String(1, char16_t(0xFFFE)), u"v", "FFFE", nullptr},
      {"tab, line feed, carriage return", u"a\tb\nc\rd", u"x\ty\rz", nullptr, nullptr},
      {"beyond the basic plane, accents", u"\U0001F600 \u00E9", u"\u00FC", nullptr, nullptr},
      {"unpaired surrogate", u"a" + surrogate, u"v", nullptr, "a\uFFFD"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    NewTemplate(u"borehole");
    TSClass_XML_Node* n = AddNode(Root(), u"id");
    n->SetNodeText(c.text);
    n->Attributes()->AddAttribute(u"a", c.value);
    std::string xml;
    try {
      xml = doc_->WriteXML();
      // Reached only when writing succeeded, which is wrong for a row that names a refused
      // character.
      EXPECT_EQ(c.code, nullptr) << "written";
    } catch (const EStavixError& e) {
      ASSERT_NE(c.code, nullptr) << ToUtf8(ExceptionMessage(e));
      // The message names the element, id, even when the character is in one of its attribute
      // values, and gives the character as four hexadecimal digits.
      EXPECT_EQ(ExceptionMessage(e), GetMessageFmt(kXMLMsgCharacterNotInXML, {String(u"id"), FromUtf8(c.code)}));
      continue;
    }
    // Reading back with a real parser also checks the escaping. XML parsers turn a bare carriage
    // return into a line feed and a bare tab in an attribute value into a blank, so these
    // characters survive only if written as character references.
    xmlDoc* d = xmlReadMemory(xml.data(), int(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    ASSERT_NE(d, nullptr) << xml;
    // The first child can be white space between elements, so the loop moves on to the first real
    // element.
    const xmlNode* id = xmlDocGetRootElement(d)->children;
    while (id && id->type != XML_ELEMENT_NODE) id = id->next;
    ASSERT_NE(id, nullptr);
    // libxml2 returns copies for both the content and the attribute value. They belong to the
    // caller and are released with xmlFree, separately from the document.
    xmlChar* text = xmlNodeGetContent(id);
    xmlChar* value = xmlGetProp(id, reinterpret_cast<const xmlChar*>("a"));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text)), c.textBack ? c.textBack : ToUtf8(c.text));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(value)), ToUtf8(c.value));
    xmlFree(text);
    xmlFree(value);
    xmlFreeDoc(d);
  }
}

// An object that gives the root nothing still gives a well-formed document:
// the empty root element.
TEST_F(XmlTemplates, AnEmptyRootIsWrittenAsAnEmptyElement) {
  // No record is added, so $SHORTNAME$ has nothing to read and the only attribute is dropped. Any
  // other node in this state would be left out, but a document needs a root element.
  auto o = MakeObject(u"BOREHOLE");
  NewTemplate(u"borehole");
  AddMacroAttribute(Root(), u"name", u"$SHORTNAME$");
  EXPECT_EQ(Run(std::move(o)), "borehole");
}

// Both generator types run over the same three records. A node multiplying itself gives three
// layer elements; one multiplying its children gives a single layers element with three l elements
// inside.
TEST_F(XmlTemplates, TableNodesMultiplyThemselvesOrTheirChildrenInRecordOrder) {
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  // The order U, S, G is not alphabetical, so sorting by mistake would change the result.
  for (const char16_t* soil : {u"U", u"S", u"G"}) AddRecord(*o, u"BHLAYERS", {{u"SOIL", soil}});
  NewTemplate(u"borehole");
  AddNode(Root(), u"first")->SetNodeText(u"begin");
  auto* self = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  self->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  self->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  AddMacroAttribute(self, u"soil", u"$SOIL$");
  // Stands behind the multiplied node to show that the copies take the place of their template
  // between first and last and are not appended at the end.
  AddNode(Root(), u"last")->SetNodeText(u"end");
  auto* sub = AddNode(Root(), u"layers", TTransformItemType::Transform_Table);
  sub->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  AddNode(sub, u"l", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"$SOIL$");
  // A condition matching no record leaves the node with its static content.
  auto* none = AddNode(Root(), u"none", TTransformItemType::Transform_Table);
  none->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  none->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  none->TransformItem()->Table()->SetGeneratorCondition(u"$SOIL$ LIKE 'X%'");
  none->SetNodeText(u"static");
  AddMacroAttribute(none, u"soil", u"$SOIL$")->SetContent(u"template");
  EXPECT_EQ(Run(std::move(o)),
            "borehole[first 'begin',layer soil=U,layer soil=S,layer soil=G,last 'end',layers[l 'U',l 'S',l 'G'],"
            "none soil=template 'static']");
}

// Both codes have a translation, so the failure comes from the unknown dictionary NODICT and not
// from the code list. The error message becomes the text of the node, and the node after it is
// still written.
TEST_F(XmlTemplates, FailingTransformBecomesTheNodesErrorTextAndTheRunGoesOn) {
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1,B2"}});
  NewTemplate(u"borehole");
  auto* match = AddNode(Root(), u"match", TTransformItemType::Transform_TreeMatch);
  auto* tm = match->TransformItem()->TreeMatch();
  tm->SetMacroText(u"$SHORTNAME$");
  tm->SetDicDescriptor(u"NODICT");
  tm->RuntimeNodes->AddTransformNode(u"B1", u"fS");
  tm->RuntimeNodes->AddTransformNode(u"B2", u"mS");
  AddNode(Root(), u"after", TTransformItemType::Transform_Macro)->TransformItem()->Macro()->SetMacroText(u"ok");
  EXPECT_EQ(Run(std::move(o)), "borehole[match 'invalid inputdata: (" +
                                   ToUtf8(GetMessageFmt(8506, {String(u"NODICT")})) + ") ',after 'ok']");
}

// Two translated codes give the entry they share in the dictionary: fS and mS give S, while fS and
// G give only the dictionary's own name. An unknown code is passed over, so a,zz gives fS, and zz
// alone gives no text.
TEST_F(XmlTemplates, TreeMatchAndLayerQueryPickTheirTargets) {
  struct Case {
    const char16_t* Codes;
    const char* Expected;
  };
  for (const Case& c : {Case{u"a,b", "S"}, Case{u"a,zz", "fS"}, Case{u"a,g", "S3PETRO"}, Case{u"zz", ""}}) {
    auto o = MakeObject(u"BOREHOLE");
    AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", c.Codes}});
    NewTemplate(u"m");
    Root()->TransformItem()->SetTransformType(TTransformItemType::Transform_TreeMatch);
    auto* tm = Root()->TransformItem()->TreeMatch();
    tm->SetMacroText(u"$SHORTNAME$");
    tm->SetDicDescriptor(u"S3PETRO");
    for (auto [s, d] : {std::pair{u"a", u"fS"}, {u"b", u"mS"}, {u"g", u"G"}}) tm->RuntimeNodes->AddTransformNode(s, d);
    Root()->Attributes()->AddAttribute(u"k", u"v");
    // The static attribute is expected in each case, and the quoted text only when a target is
    // expected: "m k=v 'S'" for a,b but just "m k=v" for zz.
    const std::string expected = std::string("m k=v") + (*c.Expected ? std::string(" '") + c.Expected + "'" : "");
    EXPECT_EQ(Run(std::move(o)), expected) << ToUtf8(c.Codes);
  }
}

// An X value that is not a number gives no text at all, not a partial coordinate. With a Z macro
// set, three numbers are written under both options.
TEST_F(XmlTemplates, CoordinatesWriteTwoOrThreeNumbersOrNothing) {
  struct Case {
    const char16_t* X;
    const char16_t* ZMacro;
    TZCOORDOption Option;
    const char* Expected;
  };
  for (const Case& c : {Case{u"3500000.5", u"", TZCOORDOption::zco_use2D, "p '3500000.5 5800000'"},
                        Case{u"3500000.5", u"$ZCOORDB$", TZCOORDOption::zco_use2D, "p '3500000.5 5800000 101.5'"},
                        Case{u"3500000.5", u"$ZCOORDB$", TZCOORDOption::zco_Use3D, "p '3500000.5 5800000 101.5'"},
                        Case{u"abc", u"", TZCOORDOption::zco_use2D, "p"}}) {
    auto o = MakeObject(u"BOREHOLE");
    AddRecord(*o, u"BHHEAD", {{u"XCOORD", c.X}, {u"YCOORD", u"5800000"}, {u"ZCOORDB", u"101.5"}, {u"EPSG", u"31467"}});
    NewTemplate(u"p");
    Root()->Attributes()->AddAttribute(u"k", u"v");
    Root()->TransformItem()->SetTransformType(TTransformItemType::Transform_Coord);
    auto* co = Root()->TransformItem()->Coord();
    co->SetMacro_SourceEPSG(u"$EPSG$");
    // Source and target system are the same, 31467, so the numbers are expected back unchanged.
    co->SetMacro_DestEPSG(u"31467");
    co->SetMacro_SourceCoordX(u"$XCOORD$");
    co->SetMacro_SourceCoordY(u"$YCOORD$");
    co->SetMacro_SourceCoordZ(c.ZMacro);
    co->SetZCoordOption(c.Option);
    std::string expected = c.Expected;
    // The tag has one letter, so position 1 is right behind it: "p '3500000.5 5800000'" becomes "p
    // k=v '3500000.5 5800000'".
    expected.insert(1, " k=v");
    EXPECT_EQ(Run(std::move(o)), expected) << ToUtf8(c.X);
  }
}

// The first node finds its key in the soil list. The second names a list with no rows, so its
// result is empty.
TEST_F(XmlTemplates, SimpleTransformThroughAnEmptyDatabaseListGivesEmptyTexts) {
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"S"}});
  NewTemplate(u"r");
  PointKeyList(doc_, MakeKeyListDB({{u"soil", u"S", u"sand"}}));
  Root()->Attributes()->AddAttribute(u"k", u"v");
  auto* hit = AddNode(Root(), u"hit", TTransformItemType::Transform_Simple);
  hit->TransformItem()->Simple()->SetMacroText(u"$SHORTNAME$");
  hit->TransformItem()->Simple()->SetItemListType(TItemListType::ilt_LinkedDBTable);
  hit->TransformItem()->Simple()->SetKeyListDescriptor(u"soil");
  auto* empty = AddNode(Root(), u"empty", TTransformItemType::Transform_Simple);
  // This text does not survive: the empty result of the transform replaces it, and the node, now
  // without content, is left out.
  empty->SetNodeText(u"static");
  empty->TransformItem()->Simple()->SetMacroText(u"$SHORTNAME$");
  empty->TransformItem()->Simple()->SetItemListType(TItemListType::ilt_LinkedDBTable);
  empty->TransformItem()->Simple()->SetKeyListDescriptor(u"nolist");
  EXPECT_EQ(Run(std::move(o)), "r k=v[hit 'sand']");
}

// Conditions are tried in the order they were added. For the record S,G the condition U fails and
// S holds, giving sand; G would hold too but comes later. For T none holds, so kind is left out
// while its parent layers is still written.
TEST_F(XmlTemplates, LayerQueryGivesTheDestKeyOfTheFirstConditionThatHolds) {
  AddLayerQueryDefinitionClasses();
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  AddRecord(*o, u"BHLAYERS", {{u"PETRO", u"S,G"}});
  AddRecord(*o, u"BHLAYERS", {{u"PETRO", u"T"}});
  NewTemplate(u"root");
  // Stands outside any table node, so there is no current record for its query and only its static
  // attribute appears.
  auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_SingleLayerQuery);
  layer->Attributes()->AddAttribute(u"k", u"v");
  auto* table = AddNode(Root(), u"layers", TTransformItemType::Transform_Table);
  table->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  table->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  auto* kind = AddNode(table, u"kind", TTransformItemType::Transform_SingleLayerQuery);
  // Names the field of the current BHLAYERS record whose codes the conditions are tested against.
  kind->TransformItem()->SLQ()->SetSourceField(u"PETRO");
  // of three conditions the second and third hold for the first layer, none for the second
  for (auto [condition, dest] : {std::pair{u"U", u"silt"}, {u"S", u"sand"}, {u"G", u"gravel"}})
    kind->TransformItem()->SLQ()->Conditions()->AddCondition(condition, dest);
  // Without a record the layer query gives nothing.
  EXPECT_EQ(Run(std::move(o)), "root[layer k=v,layers[kind 'sand'],layers]");
}

// ------------------------------------------------------------------ node-generating kinds

TEST_F(XmlTemplates, Sep3LithologySharesComponentsAndReportsUnknownCodes) {
  struct Case {
    const char16_t* Petro;
    const char* Expected;
  };
  // The shares of one layer add up to 100: 50 + 50 for S,G and 62.5 + 18.75 + 18.75 for S,u,t,
  // where the capital code gets the larger part.
  for (const Case& c :
       {Case{u"S,G", "layer[c name=S share=50 colour=gr,c name=G share=50 colour=gr]"},
        Case{u"S,u,t", "layer[c name=S share=62.5 colour=gr,c name=u share=18.75 colour=gr,c name=t share=18.75 colour=gr]"}}) {
    auto o = MakeObject(u"ABDBSEP3");
    AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
    AddRecord(*o, u"BHLAYERS", {{u"PETRO", c.Petro}, {u"FARBE", u"gr"}});
    NewTemplate(u"root");
    auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
    layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
    layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
    // A generator inside a generator: the layer node is copied for each record, and this node
    // within each copy for each component. The macros below are values of the component, not
    // fields of the record; the colour comes from FARBE and is the same for each component.
    auto* comp = AddNode(layer, u"c", TTransformItemType::Transform_LithoSEP3);
    AddMacroAttribute(comp, u"name", u"$ROCKNAME$");
    AddMacroAttribute(comp, u"share", u"$PERCENTAGE$");
    AddMacroAttribute(comp, u"colour", u"$ROCKCOLOR$");
    EXPECT_EQ(Run(std::move(o)), std::string("root[") + c.Expected + "]") << ToUtf8(c.Petro);
  }
}

// The field holding two dots gives no row and does not count towards the limit: a, c, d, e, f, g,
// h, i and j make nine, so k is dropped. The value of PET1B4 is not among the rows.
TEST_F(XmlTemplates, SaxonyLithologyWritesAtMostNineRowsSkippingDots) {
  auto o = MakeObject(u"SNUISAG");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  AddRecord(*o, u"SNLAYERS",
            {{u"PET1B4", u"SX"}, {u"PET5", u"a"}, {u"PET6", u".."}, {u"PET7", u"c"}, {u"PET16", u"d"},
             {u"PET17", u"e"}, {u"PET8", u"f"}, {u"PET18", u"g"}, {u"PET19", u"h"}, {u"PET9", u"i"},
             {u"PET20", u"j"}, {u"PET21", u"k"}});
  NewTemplate(u"root");
  auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"SNLAYERS");
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  auto* comp = AddNode(layer, u"c", TTransformItemType::Transform_LithoSachsen);
  AddMacroAttribute(comp, u"n", u"$ROCKNAME$");
  AddMacroAttribute(comp, u"p", u"$PERCENTAGE$");
  // A component has either a share or a lower bound here. The attribute whose macro is empty is
  // dropped, so a shows only f=30 and c only p=20.
  AddMacroAttribute(comp, u"f", u"$PERCENTAGEFROM$");
  EXPECT_EQ(Run(std::move(o)),
            "root[layer[c n=a f=30,c n=c p=20,c n=d p=20,c n=e p=20,c n=f p=10,c n=g p=10,c n=h p=10,c n=i f=1,"
            "c n=j f=1]]");
}

// The generator goes through the tables in category 0 and makes one node for each table that has
// records. The numbers follow the position of the table, so the empty second one leaves a gap: 1
// and 3.
TEST_F(XmlTemplates, PiezometersStandInCategoryOrderAtTheGeneratorsPlace) {
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  o->CategorieTables[0] = TS_Stavix::CreateRuntime<TSClass_Tables>(o.get());
  for (int i = 0; i < 3; ++i) {
    // The cast is valid because the class passed in is TSClass_Table; the collection only returns
    // the base type.
    auto* t = static_cast<TSClass_Table*>(o->CategorieTables[0]->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    t->FieldDefs()->AddField(u"X", u"C", 5, 0);
    // The middle table gets its field but no record.
    if (i != 1) t->AppendRecord()->SetValue(0, u"x");
  }
  NewTemplate(u"root");
  AddNode(Root(), u"a")->SetNodeText(u"1");
  AddMacroAttribute(AddNode(Root(), u"piezo", TTransformItemType::Transform_PiezoGenerator), u"tour", u"$TOURID$");
  AddNode(Root(), u"b")->SetNodeText(u"2");
  EXPECT_EQ(Run(std::move(o)), "root[a '1',piezo tour=1,piezo tour=3,b '2']");
}

// Both colour codes have a translation and brown is expected although dk stands first in the
// record, so the record's order alone does not decide. For the genesis, zz is unknown and the next
// code, ma, is used.
TEST_F(XmlTemplates, Sep3ColourAndGenesisTakeTheFirstTranslatedCode) {
  auto o = MakeObject(u"ABDBSEP3");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  AddRecord(*o, u"BHLAYERS", {{u"SOIL", u"S"}, {u"COLOUR", u"dk,br"}, {u"GENESE", u"zz,ma"}});
  NewTemplate(u"root");
  auto* layer = AddNode(Root(), u"layer", TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  auto* colour = AddNode(layer, u"colour", TTransformItemType::Transform_ColorSEP3);
  colour->TransformItem()->ColorSEP3()->RuntimeNodes->AddTransformNode(u"br", u"brown");
  colour->TransformItem()->ColorSEP3()->RuntimeNodes->AddTransformNode(u"dk", u"dark");
  auto* mixture = AddNode(layer, u"mixture", TTransformItemType::Transform_ColorSEP3);
  // Expected to stay, since the record gives no mixture colour. Here an empty result keeps the
  // static text, unlike the simple transform with an empty list.
  mixture->SetNodeText(u"template");
  mixture->TransformItem()->ColorSEP3()->SetTarget(TSEP3ColorTarget::s3ct_Mixture);
  auto* genese = AddNode(layer, u"genesis", TTransformItemType::Transform_GeneseSEP3);
  genese->TransformItem()->GeneseSEP3()->RuntimeNodes->AddTransformNode(u"ma", u"marine");
  // Receives the document that was run. The export errors are collected there, so they have to be
  // read from it.
  StavixPtr<TSClass_XML_Document> run;
  EXPECT_EQ(Run(std::move(o), &run), "root[layer[colour 'brown',mixture 'template',genesis 'marine']]");
  // The unknown genesis code is an export error of the document.
  ASSERT_EQ(run->ExportErrorList->Count(), 1);
  EXPECT_EQ(run->ExportErrorList->Item(0)->ErrorType(), TExportErrorType::eet_Sep3Genese);
  const StringList report = run->CreateSummaryErrorReport();
  ASSERT_EQ(report.size(), 4u);
  EXPECT_EQ(report[0], u"PRJ_ID=PRJ001");
  EXPECT_EQ(report[2], GetMessageFmt(8292, {String(u"genesis")}));
}

}  // namespace
}  // namespace stavix

namespace stavix {
namespace {

using XmlTemplatesBudget = test::XmlFixture;

// Eleven table nodes are nested, each copying itself for each of the three records. Without a
// limit that would be 3 + 9 + ... + 177147 = 265719 elements from only three records.
TEST_F(XmlTemplatesBudget, NestedGeneratorsStopAtTheNodeBudget) {
  auto o = MakeObject(u"BOREHOLE");
  AddRecord(*o, u"BHHEAD", {{u"SHORTNAME", u"B1"}});
  for (const char16_t* soil : {u"U", u"S", u"G"}) AddRecord(*o, u"BHLAYERS", {{u"SOIL", soil}});
  NewTemplate(u"root");
  // 3 to the 11th copies would be made: the run stops generating at the budget.
  TSClass_XML_Node* n = Root();
  for (int i = 0; i < 11; ++i) {
    // n moves down to the new node, so the next one becomes its child and the copies multiply from
    // level to level.
    n = AddNode(n, u"l", TTransformItemType::Transform_Table);
    n->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
    n->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
    n->SetNodeText(u"x");
  }
  StavixPtr<TSClass_XML_Document> run;
  // Reaching the budget must not spoil the output: the shortened document still has to read back
  // as XML.
  EXPECT_NE(Run(std::move(o), &run), "!");
  // The counter may go past the budget before generating stops; up to twice the budget is
  // accepted.
  EXPECT_LE(run->GeneratedNodes, 2 * kXMLMaxGeneratedNodes);
  ASSERT_GT(run->ExportErrorList->Count(), 0);
  // The stop is recorded as an export error of the run and is not thrown, so a caller learns of
  // the shortened result only from this list.
  EXPECT_EQ(run->ExportErrorList->Item(0)->ErrorType(), TExportErrorType::eet_MemoryFail);
}

}  // namespace
}  // namespace stavix
