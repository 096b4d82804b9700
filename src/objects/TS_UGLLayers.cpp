// Ground-description layers: depths, ground types and their properties,
// validation, the layer XML and the conversion into a layer table.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "core/TS_ValidInfo.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLSamples.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Pads with zeros to four digits, so 42 becomes "0042". The layer table builds its field names
// from this form, while StructureFieldName uses the plain number; the two must not be mixed.
String LayerGuid4(uint16_t guid) { return IntToStrZeroPad(guid, 4); }

// A registered dictionary by descriptor; nullptr when it cannot be used.
TSClass_Dictionary* RegisteredDictionary(const String& descriptor) {
  // A lookup that throws is turned into nullptr, so callers need just one test. They then fall
  // back to the raw value, leave out the translation or skip the check.
  try {
    return UsableDictionary(GlobalDictionaryRegistration(), descriptor);
  } catch (const std::exception&) {
    return nullptr;
  }
}

TSClass_DictionaryCode* FindDicCode(const TSClass_Dictionary& dic, StringView code, bool ignoreCase) {
  TSClass_DictionaryCodes* codes = dic.GetCodes();
  return codes ? codes->SEARCH_SearchCode(code, ignoreCase) : nullptr;
}

// The unit abbreviation ("m", "cm", "ft") for the translation id.
String LocalizedUnit(StringView unit, uint8_t translationId) { return LocalizeLengthUnit(unit, translationId); }

// Everything except imperial counts as metric, so the answer is metres unless feet are asked for.
String DepthUnit(TUnitType unitType) { return unitType == TUnitType::tuc_imperial ? u"ft" : u"m"; }

// Two decimals with a dot, whatever the locale. It serves the XML, the layer table and several
// display names; BottomDisplayText uses the local format for borehole layers instead.
String Dot2(double v) { return FloatToDotStrFixed(2, v); }

// Lets the same writers start at a document or at an element. The type can be read before the cast
// because libxml2 documents and nodes begin with the same fields. Under a document the new element
// becomes the root and would take the place of one already set, so a document should be passed for
// a single element only.
xmlNodePtr AddElement(_xmlNode* parent, const char* name) {
  if (parent->type == XML_DOCUMENT_NODE) {
    xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(parent);
    xmlNodePtr n = xmlNewDocNode(doc, nullptr, BAD_CAST name, nullptr);
    xmlDocSetRootElement(doc, n);
    return n;
  }
  return xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
}

// xmlNewProp adds an attribute without looking for one of the same name, so each name may be set
// just once per element. The text is handed over as UTF-8, which libxml2 expects.
void SetAttr(xmlNodePtr node, const char* name, StringView value) {
  xmlNewProp(node, BAD_CAST name, BAD_CAST ToUtf8(value).c_str());
}

// The pair is replaced before the single carriage return, so CR LF turns into one blank. In the
// other order the line feed of the pair would be left behind.
String NoLineBreaks(StringView text) { return ReplaceAll(ReplaceAll(text, u"\r\n", u" "), u"\r", u" "); }

String MustCalcMessage() {
  return GetMessageFmt(5889, {GetMessage(5844)}) + u"\r\n\r\n" + GetMessageFmt(5894, {GetMessage(5893)});
}

// Fills the result and returns false, so a check can end with "return Fail(...)". The const_cast
// is needed because the checks are const while the info holds a plain pointer to the failing
// object.
bool Fail(TTS_ValidInfo& info, const TS_Stavix* cls, const String& message) {
  info.IsValid = false;
  info.InvalidClass = const_cast<TS_Stavix*>(cls);
  info.ErrorMessage = message;
  return false;
}

}  // namespace

// ----------------------------------------------------------------------------- properties

String TSClass_UGL_Property::GetUserClassName() const { return PropertyName(); }

// Climbs to the ground type above, takes its configured type and searches the links there for this
// property's GUID. The link belongs to one ground type and holds the required flags; the
// definition shared by the standard comes from UGL_Conf_Property. Gives nullptr when a step of the
// chain is missing.
TSClass_UGL_Conf_PropertyLink* TSClass_UGL_Property::UGL_Conf_PropertyLink() const {
  auto* gt = static_cast<TSClass_UGL_GroundType*>(GetParentClass(TSClass_UGL_GroundType::StaticClassInfo()));
  TSClass_UGL_Conf_GroundType* conf = gt ? gt->UGL_Conf_GroundType() : nullptr;
  if (!conf || !conf->UGL_Conf_PropertyLinks()) return nullptr;
  TSClass_UGL_Conf_PropertyLinks* links = conf->UGL_Conf_PropertyLinks();
  for (int i = 0; i < links->Count(); ++i)
    if (auto* l = links->Item(i); l && l->GUID() == PropertyGUID()) return l;
  return nullptr;
}

// Looks in the property list of the whole standard, so a property is found here even if its ground
// type does not link it.
TSClass_UGL_Conf_Property* TSClass_UGL_Property::UGL_Conf_Property() const {
  auto* gt = static_cast<TSClass_UGL_GroundType*>(GetParentClass(TSClass_UGL_GroundType::StaticClassInfo()));
  TSClass_UGL_Conf_Standard* st = gt ? gt->UGL_Conf_Standard() : nullptr;
  return st && st->UGL_Conf_Properties() ? st->UGL_Conf_Properties()->FindProperty(PropertyGUID()) : nullptr;
}

// The decimal GUID is the field name in a ground type's own table structure, so GUID 42 is field
// "42". Record reading, record writing and validation all find the field through it.
String TSClass_UGL_Property::StructureFieldName() const { return IntToStr(PropertyGUID()); }
// A property that its ground type does not link is not required. The same holds for SubRequired.
bool TSClass_UGL_Property::MainRequired() const {
  auto* l = UGL_Conf_PropertyLink();
  return l && l->MainRequired();
}
bool TSClass_UGL_Property::SubRequired() const {
  auto* l = UGL_Conf_PropertyLink();
  return l && l->SubRequired();
}
// Falls back to the GUID as text, so messages and lists still show something when the
// configuration lacks the property.
String TSClass_UGL_Property::PropertyName() const {
  auto* p = UGL_Conf_Property();
  return p ? p->Name() : IntToStr(PropertyGUID());
}

namespace {

// The ending of an adaptable text for a grammar type (0 to 4).
String GrammarEnding(uint8_t translationId, int type) {
  // Indexed by the grammar type; types 0 and 1 share an ending. These endings have two letters,
  // which is why UGLXML cuts two letters for translation id 22 and one otherwise.
  static const char16_t* const russian[] = {u"\u044B\u0439", u"\u044B\u0439", u"\u0430\u044F", u"\u043E\u0435",
                                            u"\u044B\u0435"};
  static const char16_t* const eight[] = {u"o", u"o", u"a", u"\u043E", u"o"};
  // Guards the array index. A type outside 0 to 4 adds no ending.
  if (type < 0 || type > 4) return String();
  return translationId == 22 ? String(russian[type]) : String(eight[type]);
}

}  // namespace

// Writes one PROPERTY element and returns the first grammar type other than 0 met in its codes, or
// 0. The ground type passes that number as currentGrammar to the properties that follow, so their
// adjectives can agree with the first one. A property without a definition in the standard writes
// nothing.
int TSClass_UGL_Property::UGLXML(_xmlNode* parent, uint8_t translationId, int currentGrammar) const {
  TSClass_UGL_Conf_Property* conf = UGL_Conf_Property();
  if (!conf) return 0;
  xmlNodePtr e = AddElement(parent, "PROPERTY");
  SetAttr(e, "ID", IntToStr(conf->GUID()));
  SetAttr(e, "Name", conf->Name());
  const String value = PropValue();
  // An empty value still leaves the element with its ID and name, but without content below it.
  if (value.empty()) return 0;
  TSClass_Dictionary* dic = RegisteredDictionary(conf->Dictionary());
  // Without a usable dictionary the value cannot be split into codes, so it is written whole as
  // one CONTENT with an empty code.
  if (!dic) {
    xmlNodePtr c = AddElement(e, "CONTENT");
    SetAttr(c, "Type", u"Property");
    SetAttr(c, "Code", u"");
    SetAttr(c, "Value", value);
    return 0;
  }
  // The value is parsed into the code tree of the dictionary's syntax and
  // the tree is written depth first below the element.
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTree(conf->Dictionary(), dic->GetDescription()->IsKA4(), value, 0, 0, false, 0);
  tree->GenerateDelimiterInfo();
  const bool agreement = translationId == 8 || translationId == 22;
  int found = 0;
  // A std::function, because the lambda must be able to call itself. It captures by reference, so
  // found and currentGrammar are shared by all nodes of the value, and a code changes what later
  // codes see.
  std::function<void(TSClass_StavixTreeNode*, xmlNodePtr)> write = [&](TSClass_StavixTreeNode* node,
                                                                       xmlNodePtr into) {
    // Writes the children of the current node below the element given. Every branch goes on
    // through it, so no subtree is lost, whatever kind of node stands above it.
    auto children = [&](xmlNodePtr below) {
      for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c; c = node->GetNextChild(c)) write(c, below);
    };
    // Root and enumeration nodes only group others. They get no element, and their children move
    // up into the current one.
    if (TStavixTreeSEP3::NodeNameIs(node, kSep3Root) || TStavixTreeSEP3::NodeNameIs(node, kSep3Enumeration))
      return children(into);
    // Two results are kept apart so that the lookup in the dictionary's own language does not
    // overwrite the first one; used points at the one that counts.
    TSEP3_NodeCodeInfo asked, ownLanguage;
    bool isCode = tree->GetNodeCodeInfo(node, translationId, TWB_WhatText::Klartext, asked) && asked.CodeFound;
    TSEP3_NodeCodeInfo* used = &asked;
    // A code without a definition for the translation id reads in the dictionary's own language.
    if (isCode && translationId != 0 && asked.FoundCode && asked.FoundCode->CodeDefs() &&
        !asked.FoundCode->CodeDefs()->FindCodeDef(translationId)) {
      // When this lookup fails too, the node no longer counts as a code and goes on to the
      // branches for transitions, attributes and unknown nodes.
      isCode = tree->GetNodeCodeInfo(node, 0, TWB_WhatText::Klartext, ownLanguage) && ownLanguage.CodeFound;
      used = &ownLanguage;
    }
    const TSEP3_NodeCodeInfo& info = *used;
    if (isCode) {
      xmlNodePtr n = AddElement(into, "CONTENT");
      // The type comes from the dictionary the code was found in, which can differ from the
      // property's own; an empty descriptor means the property's dictionary. Only the first type
      // is written, "UNKNOWN" stands for an empty list, and an sct_Unknown code gets no Type
      // attribute.
      if (info.TheType != TSEP3_CodeType::sct_Unknown) {
        TSClass_Dictionary* own = info.DicDesc.empty() ? dic : RegisteredDictionary(info.DicDesc);
        std::vector<String> types;
        if (own && info.DictCode && info.DictCode->CodeTypes())
          own->TYPES_GetTypeList(info.DictCode->CodeTypes()->Types(), types, false);
        SetAttr(n, "Type", types.empty() ? String(u"UNKNOWN") : types.front());
      }
      String text = info.Klar;
      const TSClass_DictionaryCodeDef* def = nullptr;
      // Word agreement applies to translation ids 8 and 22 only. For others def stays null, the
      // grammar block is skipped and the text is written unchanged.
      if (agreement && info.FoundCode && info.FoundCode->CodeDefs()) {
        def = info.FoundCode->CodeDefs()->FindCodeDef(translationId);
        if (!def) def = info.FoundCode->CodeDefs()->DefaultCodeDef();
      }
      if (def && def->Grammar()) {
        const int ownType = int(def->Grammar()->GrammarType());
        // Only the first type other than 0 is kept for the caller, so later codes do not change
        // the result.
        if (found == 0) found = ownType;
        // When the caller passed 0, the first code with a grammar type sets the form for the rest
        // of the value and so keeps its own ending.
        if (currentGrammar == 0) currentGrammar = ownType;
        // The ending is swapped only if the definition allows it, the types differ and the text is
        // long enough to cut. With id 22, currentGrammar 2 and an own type of 1, the last two
        // letters go and the ending for type 2 is added; with equal types the text stays as it is.
        const size_t cut = translationId == 22 ? 2 : 1;
        if (def->Grammar()->UseGrammar() && currentGrammar != 0 && currentGrammar != ownType && text.size() >= cut)
          text = text.substr(0, text.size() - cut) + GrammarEnding(translationId, currentGrammar);
      }
      SetAttr(n, "Code", info.TheCode);
      SetAttr(n, "Value", text);
      return children(n);
    }
    // A transition is a plus if at least one child has StateIndex 3, and a minus otherwise. The
    // wording comes from the property's dictionary.
    if (TStavixTreeSEP3::NodeNameIs(node, kSep3Transition)) {
      bool plus = false;
      for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c && !plus; c = node->GetNextChild(c))
        plus = c->StateIndex == 3;
      xmlNodePtr n = AddElement(into, "TRANSITION");
      String text = plus ? dic->PARAMS_GetPlusTranslation(translationId, TWB_WhatText::Klartext)
                         : dic->PARAMS_GetMinusTranslation(translationId, TWB_WhatText::Klartext);
      // The plus word is an adjective in this language, so its ending has to follow the current
      // grammar type as well. Types 0 and 1 keep the dictionary's wording.
      if (plus && translationId == 22 && currentGrammar >= 2 && currentGrammar <= 4)
        text = ReplaceAll(text, u"\u0438\u0439", GrammarEnding(22, currentGrammar));
      SetAttr(n, "Code", plus ? u"+" : u"-");
      SetAttr(n, "Value", text);
      return children(n);
    }
    // Nodes that are neither codes nor transitions still get an element, so that the codes below
    // them keep their place in the tree.
    children(AddElement(into, TStavixTreeSEP3::NodeNameIs(node, kSep3Attribute) ? "ATTRIBUTES" : "UNKNOWN"));
  };
  if (TSClass_StavixTreeNode* root = tree->Root()) write(root, e);
  return found;
}

// ----------------------------------------------------------------------------- ground types

String TSClass_UGL_GroundType::GetUserClassName() const { return ClassNameDescription(); }

// The standard is not stored here but reached through the layer data and its borehole. A ground
// type outside such a tree has none, and everything that depends on the configuration then gives
// nullptr or an empty result.
TSClass_UGL_Conf_Standard* TSClass_UGL_GroundType::UGL_Conf_Standard() const {
  auto* ld = static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
  return ld ? ld->UGL_Conf_Standard() : nullptr;
}

TSClass_UGL_Conf_GroundType* TSClass_UGL_GroundType::UGL_Conf_GroundType() const {
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  return st && st->UGL_Conf_GroundTypes() ? st->UGL_Conf_GroundTypes()->FindGroundType(GroundTypeGUID()) : nullptr;
}

// Brings the property list in line with the ground type newGuid: links without a property get one,
// and with deleteOthers the properties that are not linked go, values included. The ground type's
// own GUID is left alone. An unknown newGuid changes nothing, even with deleteOthers.
void TSClass_UGL_GroundType::PrepareNeededProperties(uint16_t newGuid, bool deleteOthers) {
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  TSClass_UGL_Conf_GroundType* conf =
      st && st->UGL_Conf_GroundTypes() ? st->UGL_Conf_GroundTypes()->FindGroundType(newGuid) : nullptr;
  TSClass_UGL_Properties* props = UGL_Properties();
  if (!conf || !props) return;
  TSClass_UGL_Conf_PropertyLinks* links = conf->UGL_Conf_PropertyLinks();
  // Without a link list this is false for every GUID, so deleteOthers then empties the whole
  // collection.
  auto linked = [&](uint16_t guid) {
    for (int i = 0; links && i < links->Count(); ++i)
      if (links->Item(i)->GUID() == guid) return true;
    return false;
  };
  // Runs from the end because AtFree shortens the collection; going forward would skip the entry
  // after each one removed.
  if (deleteOthers)
    for (int i = props->Count() - 1; i >= 0; --i)
      if (auto* p = props->Item(i); p && !linked(p->PropertyGUID())) props->AtFree(i);
  for (int i = 0; links && i < links->Count(); ++i) {
    const uint16_t g = links->Item(i)->GUID();
    // An existing property is kept with its value, so properties shared by the old and new ground
    // type survive the change.
    if (props->FindProperty(g)) continue;
    auto* p = static_cast<TSClass_UGL_Property*>(props->AddClassToCollection(TSClass_UGL_Property::StaticClassInfo()));
    p->SetPropertyGUID(g);
  }
}

// Lists the filled properties that the current ground type links and newGuid does not, one name
// per line, and returns true if there are any. It changes nothing, so it can be asked before
// PrepareNeededProperties drops the values. A filled property that the current type does not link
// either is not reported.
bool TSClass_UGL_GroundType::CheckLooseProperties(uint16_t newGuid, String& names) const {
  names.clear();
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  if (!st || !st->UGL_Conf_GroundTypes()) return false;
  TSClass_UGL_Conf_GroundType* cur = st->UGL_Conf_GroundTypes()->FindGroundType(GroundTypeGUID());
  TSClass_UGL_Conf_GroundType* next = st->UGL_Conf_GroundTypes()->FindGroundType(newGuid);
  if (!cur) return false;
  // An unknown ground type links nothing. If newGuid is unknown, every filled property linked by
  // the current type is therefore reported.
  auto links = [](TSClass_UGL_Conf_GroundType* g, uint16_t guid) {
    if (!g || !g->UGL_Conf_PropertyLinks()) return false;
    for (int i = 0; i < g->UGL_Conf_PropertyLinks()->Count(); ++i)
      if (g->UGL_Conf_PropertyLinks()->Item(i)->GUID() == guid) return true;
    return false;
  };
  TSClass_UGL_Properties* props = UGL_Properties();
  for (int i = 0; props && i < props->Count(); ++i) {
    auto* p = props->Item(i);
    if (p && !p->PropValue().empty() && links(cur, p->PropertyGUID()) && !links(next, p->PropertyGUID()))
      names += p->PropertyName() + u"\r\n";
  }
  return !names.empty();
}

// Adds the property when it is missing, without asking whether the configured ground type links
// it.
void TSClass_UGL_GroundType::SetPropertyValue(uint16_t propertyGuid, const String& value) {
  TSClass_UGL_Properties* props = UGL_Properties();
  TSClass_UGL_Property* p = props->FindProperty(propertyGuid);
  if (!p) {
    p = static_cast<TSClass_UGL_Property*>(props->AddClassToCollection(TSClass_UGL_Property::StaticClassInfo()));
    p->SetPropertyGUID(propertyGuid);
  }
  p->SetPropValue(value);
}

// A missing property and one with an empty value give the same answer, an empty text.
String TSClass_UGL_GroundType::PropertyValue(uint16_t propertyGuid) const {
  TSClass_UGL_Property* p = UGL_Properties()->FindProperty(propertyGuid);
  return p ? p->PropValue() : String();
}

// Builds a new record owned by the caller, with the depths and property values in the fields of
// the given structure. Fields the structure lacks are left out, as shown by a negative field
// number.
StavixPtr<TSClass_Record> TSClass_UGL_GroundType::CreateRuntimeStructureRecord(
    const TSClass_TableStructure& structure) const {
  StavixPtr<TSClass_Record> r = TS_Stavix::CreateRoot<TSClass_Record>();
  const int fFrom = structure.GetDepthFromFldNr(), fTo = structure.GetDepthToFldNr();
  // The sub-layer must be asked for first: it lies inside a main layer, so the search for a main
  // layer would succeed for its ground types too.
  if (auto* sub = static_cast<TSClass_UGL_SubLayer*>(GetParentClass(TSClass_UGL_SubLayer::StaticClassInfo()))) {
    if (fFrom >= 0) r->SetValue(fFrom, FloatToDotStr(sub->Top()));
    if (fTo >= 0) r->SetValue(fTo, FloatToDotStr(sub->Bottom()));
  } else if (auto* l = static_cast<TSClass_UGL_Layer*>(GetParentClass(TSClass_UGL_Layer::StaticClassInfo()))) {
    // Only the bottom is written for a main layer; its top is derived from the layer before.
    if (fTo >= 0) r->SetValue(fTo, Dot2(l->Bottom()));
  }
  TSClass_UGL_Properties* props = UGL_Properties();
  for (int i = 0; props && i < props->Count(); ++i) {
    const int f = structure.FieldDefs()->FindFieldIndex(props->Item(i)->StructureFieldName());
    if (f >= 0) r->SetValue(f, props->Item(i)->PropValue());
  }
  return r;
}

// The way back from CreateRuntimeStructureRecord, for property values only. Depths are not read,
// and no property is created for a field without one, so the needed properties must exist before
// the call.
void TSClass_UGL_GroundType::FromRuntimeStructureRecord(const TSClass_TableStructure& structure,
                                                        const TSClass_Record& record) {
  TSClass_UGL_Properties* props = UGL_Properties();
  for (int i = 0; props && i < props->Count(); ++i) {
    const int f = structure.FieldDefs()->FindFieldIndex(props->Item(i)->StructureFieldName());
    if (f >= 0) props->Item(i)->SetPropValue(record.GetValue(f));
  }
}

// Both pointers are cleared first. On false they are therefore empty, and on true both are set, so
// a caller never sees results left from an earlier call.
bool TSClass_UGL_GroundType::CreateStructureAndRuntimeRecord(StavixPtr<TSClass_TableStructure>& structure,
                                                             StavixPtr<TSClass_Record>& record) const {
  structure.reset();
  record.reset();
  TSClass_UGL_Conf_GroundType* conf = UGL_Conf_GroundType();
  if (!conf) return false;
  structure = conf->GroundTypeTableStructureNeeded();
  if (!structure) return false;
  record = CreateRuntimeStructureRecord(*structure);
  return true;
}

// The value used to restrict codes to one ground type: the letter U, a tab and the GUID, so GUID
// 12 gives U, tab, 12.
String TSClass_UGL_GroundType::UGLClassData() const { return u"U\t" + IntToStr(GroundTypeGUID()); }

// Builds the text once and then returns the stored one. Changes to properties or ground type do
// not show until CheckCalcDescription clears the flag.
String TSClass_UGL_GroundType::ClassNameDescription() const {
  if (!FRuntimeClassNameDone) {
    FRuntimeClassNameDescription = CreateClassNameDescriptionRecord(nullptr);
    FRuntimeClassNameDone = true;
  }
  return FRuntimeClassNameDescription;
}

// Translates the configured macro with the values of a record. A caller may pass its own record to
// get the text for values that are not stored in the properties; with nullptr the current values
// are used.
String TSClass_UGL_GroundType::CreateClassNameDescriptionRecord(TSClass_Record* record) const {
  TSClass_UGL_Conf_GroundType* conf = UGL_Conf_GroundType();
  if (!conf) return String();
  TSClass_LocalizeStrings* names = conf->Name_LocalizeStrings();
  const String name = names ? names->BuildUIString(TResourceLanguage::sstr_english, conf->Name()) : conf->Name();
  auto* object = static_cast<TSClass_StavixObject*>(GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  // The configured name is the fallback throughout: for a missing object, macro or structure, and
  // for a macro that yields an empty text.
  if (!object || conf->ClassNameDescriptionMacro().empty()) return name;
  StavixPtr<TSClass_TableStructure> structure = conf->GroundTypeTableStructureNeeded();
  if (!structure) return name;
  // Declared outside the block because record points into it and is still needed for the
  // translation below.
  StavixPtr<TSClass_Record> own;
  if (!record) {
    own = CreateRuntimeStructureRecord(*structure);
    record = own.get();
  }
  const String text = object->TRANSLATE_RecordData(conf->ClassNameDescriptionMacro(), record, structure.get(),
                                                   TSVO_TransOpts{}, uint8_t(DataPreviewLanguage()));
  return text.empty() ? name : text;
}

TSClass_UGL_Conf_GroundTypes* TSClass_UGL_GroundType::UGL_Conf_GroundTypes() const {
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  return st ? st->UGL_Conf_GroundTypes() : nullptr;
}

// Finds the configured types for the current and the new GUID, with the property GUIDs each one
// links. Either list may be nullptr when it is not wanted. A list that is passed is cleared first,
// so an unknown type gives an empty one.
void TSClass_UGL_GroundType::GetActAndNewConfGroundType(uint16_t newGuid, TSClass_UGL_Conf_GroundType*& current,
                                                        std::vector<uint16_t>* newGuids,
                                                        std::vector<uint16_t>* currentGuids,
                                                        TSClass_UGL_Conf_GroundType*& next) const {
  TSClass_UGL_Conf_GroundTypes* types = UGL_Conf_GroundTypes();
  current = types ? types->FindGroundType(GroundTypeGUID()) : nullptr;
  next = types ? types->FindGroundType(newGuid) : nullptr;
  auto linkGuids = [](const TSClass_UGL_Conf_GroundType* g, std::vector<uint16_t>* list) {
    if (!list) return;
    list->clear();
    TSClass_UGL_Conf_PropertyLinks* links = g ? g->UGL_Conf_PropertyLinks() : nullptr;
    for (int i = 0; links && i < links->Count(); ++i) list->push_back(links->Item(i)->GUID());
  };
  linkGuids(next, newGuids);
  linkGuids(current, currentGuids);
}

// To be called after a change to the ground type or its properties. The stored name is dropped
// first, so a description generated afterwards cannot pick up the old one. The sub-layer is tried
// before the main layer, because its ground types have both above them.
void TSClass_UGL_GroundType::CheckCalcDescription() {
  FRuntimeClassNameDone = false;
  if (auto* sub = static_cast<TSClass_UGL_SubLayer*>(GetParentClass(TSClass_UGL_SubLayer::StaticClassInfo())))
    sub->CheckAutoCalcDescription();
  else if (auto* l = static_cast<TSClass_UGL_Layer*>(GetParentClass(TSClass_UGL_Layer::StaticClassInfo())))
    l->CheckAutoCalcDescription();
}

// Checks each property value against the dictionary of its field and stops at the first failure.
// Without a structure there is nothing to check and the result is true; ClassIsValid therefore
// reports an unknown ground type itself.
bool TSClass_UGL_GroundType::CheckProperties(TTS_ValidInfo& info) const {
  TSClass_UGL_Conf_GroundType* conf = UGL_Conf_GroundType();
  StavixPtr<TSClass_TableStructure> structure = conf ? conf->GroundTypeTableStructureNeeded() : nullptr;
  TSClass_UGL_Properties* props = UGL_Properties();
  if (!structure || !props) return true;
  // the depths the layer syntax checks a value against
  auto* sub = static_cast<TSClass_UGL_SubLayer*>(GetParentClass(TSClass_UGL_SubLayer::StaticClassInfo()));
  auto* layer = static_cast<TSClass_UGL_Layer*>(GetParentClass(TSClass_UGL_Layer::StaticClassInfo()));
  double top = 0, bottom = 0;
  if (sub) {
    // The calculated depths fill an end the sub-layer leaves open with that of its main layer, so
    // the check has a full range.
    top = sub->TopCalculated();
    bottom = sub->BottomCalculated();
  } else if (layer) {
    top = layer->Top();
    bottom = layer->Bottom();
  }
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_FieldDefs* fields = structure->FieldDefs();
  for (int i = 0; i < props->Count(); ++i) {
    TSClass_UGL_Property* p = props->Item(i);
    const int f = p ? fields->FindFieldIndex(p->StructureFieldName()) : -1;
    // Fields without a dictionary are passed over completely, including the test for a required
    // value below.
    if (f < 0 || fields->Field(f)->Field_Dic().empty()) continue;
    // Set before the check and left in place when the value is valid, so the return value, not
    // this pointer, tells whether something failed.
    info.InvalidClass = const_cast<TSClass_UGL_GroundType*>(this);
    // Must run before the lines below, which add the layer's depths and look up the dictionary by
    // the name held in info.
    structure->PrepareValidationInfo(f, info);
    info.InLayerValidType = TTS_ValidLayerType::rt_sep3;
    info.InLayerTop = top;
    info.InLayerBottom = bottom;
    info.InLayerSubLayer = sub != nullptr;
    // codes are restricted to the ground type's branch of the code tree
    TSClass_Dictionary* dic = RegisteredDictionary(info.InFieldDictionary);
    // Set anew for every property because info is reused; a dictionary without a tree must not
    // inherit the restriction of the property before it.
    info.InFieldDictionaryRestriction.ClassNodes = dic && dic->TREE_HasTree() ? UGLClassData() : String();
    const String value = p->PropValue();
    if (!value.empty()) {
      if (registration && !registration->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, value, info))
        return Fail(info, this, info.ErrorMessage.empty() ? info.ValidMessageByErrorNumber() : info.ErrorMessage);
    } else if (sub ? p->SubRequired() : p->MainRequired()) {
      return Fail(info, this, GetMessageFmt(5878, {p->PropertyName()}));
    }
  }
  return true;
}

bool TSClass_UGL_GroundType::ClassIsValid(TTS_ValidInfo& info) const {
  // Has to come first, since CheckProperties accepts a ground type without configuration.
  if (!UGL_Conf_GroundType()) return Fail(info, this, GetMessage(5865));
  return CheckProperties(info);
}

// Writes the properties in the order of the configured links, not in that of the collection.
// Properties the ground type does not link do not appear.
void TSClass_UGL_GroundType::UGLXML(_xmlNode* parent, uint8_t translationId) const {
  TSClass_UGL_Conf_GroundType* conf = UGL_Conf_GroundType();
  if (!conf) return;
  xmlNodePtr e = AddElement(parent, "GROUNDTYPE");
  SetAttr(e, "ID", IntToStr(conf->GUID()));
  SetAttr(e, "Code", conf->Code());
  SetAttr(e, "Name", conf->Name());
  auto* mainLayer = static_cast<TSClass_UGL_Layer*>(GetParentClass(TSClass_UGL_Layer::StaticClassInfo()));
  const bool inSub = GetParentClass(TSClass_UGL_SubLayer::StaticClassInfo()) != nullptr;
  int grammar = 0;
  TSClass_UGL_Conf_PropertyLinks* links = conf->UGL_Conf_PropertyLinks();
  for (int i = 0; links && i < links->Count(); ++i) {
    TSClass_UGL_Property* p = UGL_Properties()->FindProperty(links->Item(i)->GUID());
    if (!p) continue;
    const int found = p->UGLXML(e, translationId, grammar);
    // Only the first link decides the grammar for the properties after it; it is itself written
    // with 0 and so follows its own codes. If it has no property, grammar stays 0 and the layer's
    // stored type is not touched.
    if (i == 0) {
      if (!inSub && mainLayer) {
        // Kept on the main layer for its sub-layers. With several ground types in the main layer,
        // a later one overwrites it.
        mainLayer->LastFoundedGrammatik = found;
        grammar = found;
      } else {
        // A sub-layer without a grammar type of its own takes over that of the main layer. If the
        // main layer found 2 and the sub-layer's first property gives 0, its other properties are
        // written with 2; had it given 3, they would use 3.
        grammar = found != 0 ? found : (mainLayer ? mainLayer->LastFoundedGrammatik : 0);
      }
    }
  }
}

void TSClass_UGL_GroundType::RefreshGUIDS() {
  if (auto* p = UGL_Properties()) p->RefreshGUIDS();
}

// Joins the names in collection order with " / " between them; an empty collection gives an empty
// text.
String TSClass_UGL_GroundTypes::GetClassNameDescriptions() const {
  String s;
  for (int i = 0; i < Count(); ++i) {
    if (i > 0) s += u" / ";
    s += Item(i)->ClassNameDescription();
  }
  return s;
}

void TSClass_UGL_GroundTypes::RefreshGUIDS() {
  for (int i = 0; i < Count(); ++i) Item(i)->RefreshGUIDS();
}

// ----------------------------------------------------------------------------- descriptions

String TSClass_UGL_Description::GetUserClassName() const {
  auto* ld = static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
  // Only the layer data can put the interbedding text in front, as it knows the dictionary.
  // Without it the names of the ground types stand alone.
  return ld ? ld->LayerUserClassName(*this) : UGL_GroundTypes()->GetClassNameDescriptions();
}

// More than a plain setter: it adds or deletes ground types to suit the new code. Pointers to
// ground types of this description may be invalid afterwards.
void TSClass_UGL_Description::SetInterbeddedCode(const String& v) {
  SetPVString(1, v);
  CheckGroundTypeCount();
}

// Only the exact code "no" means not interbedded. An empty code counts as interbedded here, though
// HasValidInterbeddedCode rejects it.
bool TSClass_UGL_Description::IsInterbedded() const { return InterbeddedCode() != u"no"; }

// Keeps at least two ground types when interbedded and exactly one otherwise. Surplus ones are
// removed from the end, so the main ground type at index 0 survives, while the others are lost
// with their properties. Going back to an interbedded code adds new entries and does not bring the
// old ones back.
void TSClass_UGL_Description::CheckGroundTypeCount() {
  TSClass_UGL_GroundTypes* g = UGL_GroundTypes();
  if (!g) return;
  if (IsInterbedded()) {
    while (g->Count() < 2) g->AddGroundType();
  } else {
    while (g->Count() > 1) g->AtFree(g->Count() - 1);
    if (g->Count() == 0) g->AddGroundType();
  }
}

TSClass_UGL_GroundType* TSClass_UGL_Description::MainGroundType() const {
  TSClass_UGL_GroundTypes* g = UGL_GroundTypes();
  return g && g->Count() > 0 ? g->Item(0) : nullptr;
}

TSClass_UGL_Conf_Standard* TSClass_UGL_Description::UGL_Conf_Standard() const {
  auto* ld = static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
  return ld ? ld->UGL_Conf_Standard() : nullptr;
}

// An empty code is invalid. Without a usable dictionary the code cannot be checked and is
// accepted, so a missing dictionary does not block the layer.
bool TSClass_UGL_Description::HasValidInterbeddedCode() const {
  const String code = InterbeddedCode();
  if (code.empty()) return false;
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  TSClass_Dictionary* dic = st ? RegisteredDictionary(st->InterbeddedDictionary()) : nullptr;
  if (!dic) return true;
  String message;
  // Reached only with a dictionary, which is looked up only when st is set, so st needs no test of
  // its own.
  return GlobalDictionaryRegistration()->ValidateMultiCode(code, st->InterbeddedDictionary(), message);
}

// Writes the code even when no dictionary is available; just the translated Value is then left
// out. The ground types follow inside the same element.
void TSClass_UGL_Description::UGLXML(_xmlNode* parent, uint8_t translationId) const {
  xmlNodePtr e = AddElement(parent, "INTERBEDDING");
  SetAttr(e, "Code", InterbeddedCode());
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  // The code may be composite: it is translated as a coded text, in the
  // language of the translation id.
  if (TSClass_Dictionary* dic = st ? RegisteredDictionary(st->InterbeddedDictionary()) : nullptr)
    SetAttr(e, "Value", dic->TRANSLATE_Content(InterbeddedCode(), translationId, TWB_WhatText::Klartext,
                                               TSVO_TransOpts{}, false, 0));
  for (int i = 0; i < UGL_GroundTypes()->Count(); ++i) UGL_GroundTypes()->Item(i)->UGLXML(e, translationId);
}

String TSClass_UGL_Description::AGSLegendNumber() const {
  // Takes the part before the first dot, so "12.3" gives "12"; a number without a dot is returned
  // whole.
  const size_t dot = AGSRuntime3.find(u'.');
  return dot == String::npos ? AGSRuntime3 : AGSRuntime3.substr(0, dot);
}

// ----------------------------------------------------------------------------- sub-layers

TSClass_UGL_Layer* TSClass_UGL_SubLayer::MainLayer() const {
  return static_cast<TSClass_UGL_Layer*>(GetParentClass(TSClass_UGL_Layer::StaticClassInfo()));
}

// An undefined top means that the sub-layer starts with its main layer. Without a main layer the
// result is 0. BottomCalculated does the same for the lower end.
double TSClass_UGL_SubLayer::TopCalculated() const {
  if (TopDefined()) return Top();
  TSClass_UGL_Layer* l = MainLayer();
  return l ? l->Top() : 0;
}

double TSClass_UGL_SubLayer::BottomCalculated() const {
  if (BottomDefined()) return Bottom();
  TSClass_UGL_Layer* l = MainLayer();
  return l ? l->Bottom() : 0;
}

double TSClass_UGL_SubLayer::RemarkDepth() const {
  if (TopDefined() && BottomDefined()) return (TopCalculated() + BottomCalculated()) / 2;
  if (!TopDefined() && !BottomDefined()) return TopCalculated();
  const double d = TopDefined() ? Top() : Bottom();
  TSClass_UGL_Layer* l = MainLayer();
  // A single depth on the lower boundary of the main layer is moved up a little, 3.00 to 2.999, so
  // that it lies inside this layer and not on the border with the next.
  return l && UGLSameDepth(d, l->Bottom()) ? d - 0.001 : d;
}

String TSClass_UGL_SubLayer::DescriptionWithoutLF() const { return NoLineBreaks(Description()); }

String TSClass_UGL_SubLayer::GetUserClassName() const {
  String s;
  // An "at" sub-layer keeps its depth in Top() and shows no bottom, even if one is set.
  if (AtDefined()) {
    s = LowerCaseLocale(GetMessage(1584)) + u" " + Dot2(Top()) + u" ";
  } else {
    if (TopDefined()) s += GetMessage(1149) + u" " + Dot2(Top()) + u" ";
    if (BottomDefined()) s += GetMessage(1150) + u" " + Dot2(Bottom()) + u" ";
  }
  // The unit is added only after a depth; a sub-layer without depths shows just its description.
  if (!s.empty()) {
    auto* ld = static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
    s += DepthUnit(ld ? ld->UnitType() : TUnitType::tuc_metric) + u" ";
  }
  return s + UGL_Description()->GetUserClassName();
}

// Has the borehole build the text, then marks it as up to date and automatic. Text written by the
// user is given up here, so code reacting to a change must call CheckAutoCalcDescription instead.
void TSClass_UGL_SubLayer::GenerateDescription() {
  if (auto* b = static_cast<TSClass_UGL_Borehole*>(GetParentClass(TSClass_UGL_Borehole::StaticClassInfo())))
    b->GenerateDescription(*this);
  MustCalcDescription = false;
  SetUserDefinedDescription(false);
}

// Text written by the user is not overwritten but marked as outdated. ClassIsValid then fails
// until GenerateDescription clears the mark. Automatic text is built again at once.
void TSClass_UGL_SubLayer::CheckAutoCalcDescription() {
  if (UserDefinedDescription()) MustCalcDescription = true;
  else GenerateDescription();
}

bool TSClass_UGL_SubLayer::ClassIsValid(TTS_ValidInfo& info) const {
  if (AtDefined() && !TopDefined()) return Fail(info, this, GetMessage(5890));
  // A bottom given beside the depth of an "at" sub-layer is checked too: the
  // layer table and the remark depth use it.
  if (TopDefined() && BottomDefined() && Top() >= Bottom()) return Fail(info, this, GetMessage(1862));
  if (TSClass_UGL_Layer* l = MainLayer()) {
    const double top = l->Top(), bottom = l->Bottom();
    // Both borders belong to the layer, so a sub-layer may start at its top and end at its bottom.
    // Ends left undefined are not tested, as they follow the main layer.
    auto inside = [&](double d) { return d >= top && d <= bottom; };
    if ((TopDefined() && !inside(Top())) || (BottomDefined() && !inside(Bottom())))
      return Fail(info, this, GetMessage(1876));
  }
  if (!UGL_Description()->HasValidInterbeddedCode()) return Fail(info, this, GetMessage(5864));
  if (UserDefinedDescription() && MustCalcDescription) return Fail(info, this, MustCalcMessage());
  return true;
}

void TSClass_UGL_SubLayer::UGLXML(_xmlNode* parent, uint8_t translationId) const {
  xmlNodePtr e = AddElement(parent, "SUBLAYER");
  // Without layer data above, the depths have no unit: the element stays empty.
  auto* ld = static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
  if (!ld) return;
  const String unit = LocalizedUnit(DepthUnit(ld->UnitType()), translationId);
  if (AtDefined()) {
    SetAttr(e, "At", Dot2(Top()));
    SetAttr(e, "Unit", unit);
  } else {
    if (TopDefined()) SetAttr(e, "From", Dot2(Top()));
    if (BottomDefined()) SetAttr(e, "To", Dot2(Bottom()));
    if (TopDefined() || BottomDefined()) SetAttr(e, "Unit", unit);
  }
  UGL_Description()->UGLXML(e, translationId);
}

// Renews the sub-layer's own id and passes the call on to its ground types, which hand it to their
// properties.
void TSClass_UGL_SubLayer::RefreshGUIDS() {
  SetPVString(11, NewGUIDString());
  UGL_Description()->UGL_GroundTypes()->RefreshGUIDS();
}

// ----------------------------------------------------------------------------- main layers

double TSClass_UGL_Layer::Top() const {
  // The top is not stored: it is the bottom of the layer before, and 0 for the first. Layers
  // therefore join without gaps, and setting one bottom also moves the top of the next layer.
  // Order in the collection must follow depth.
  TSClass_UGL_Layer* p = GetPreviousLayer();
  return p ? p->Bottom() : 0;
}

TSClass_UGL_Layer* TSClass_UGL_Layer::GetPreviousLayer() const {
  if (!ParentStavix) return nullptr;
  const int i = ParentStavix->IndexOf(this);
  // Covers both the first layer, index 0, and a layer not found in its parent, with a negative
  // index.
  if (i <= 0) return nullptr;
  TS_Stavix* o = ParentStavix->ObjectAt(i - 1);
  return o ? o->As<TSClass_UGL_Layer>() : nullptr;
}

TSClass_UGL_Layer* TSClass_UGL_Layer::GetNextLayer() const {
  if (!ParentStavix) return nullptr;
  const int i = ParentStavix->IndexOf(this);
  // The index must be tested for "not found" first; -1 plus 1 would otherwise lead to the first
  // layer.
  if (i < 0 || i + 1 >= ParentStavix->Count()) return nullptr;
  TS_Stavix* o = ParentStavix->ObjectAt(i + 1);
  return o ? o->As<TSClass_UGL_Layer>() : nullptr;
}

TSClass_UGL_LayerData* TSClass_UGL_Layer::LayerData() const {
  return static_cast<TSClass_UGL_LayerData*>(GetParentClass(TSClass_UGL_LayerData::StaticClassInfo()));
}

// Gives nullptr for a layer that is not part of a sample. The XML and the validation use this to
// tell the two cases apart.
TS_Stavix* TSClass_UGL_Layer::ParentSample() const { return GetParentClass(kClassIdUGLSample); }

namespace {
// The sample's top and bottom depth (run-time fields from its sample record).
double SampleTopDepth(const TS_Stavix* sample) {
  // The cast of a null pointer gives null, so a layer without a sample gets the offset 0 and its
  // depths stay as they are.
  const auto* s = dynamic_cast<const TSClass_UGL_Sample*>(sample);
  return s ? s->SampleTop : 0;
}
double SampleBottomDepth(const TS_Stavix* sample) {
  const auto* s = dynamic_cast<const TSClass_UGL_Sample*>(sample);
  return s ? s->SampleBottom : 0;
}
}  // namespace

// Depths inside a sample are counted from the sample's top. With a sample starting at 5.00, a
// layer from 0.10 to 0.30 lies at 5.10 to 5.30.
double TSClass_UGL_Layer::TopSampleLayer() const { return Top() + SampleTopDepth(ParentSample()); }
// Adds the sample's top as well, since Bottom() is measured from there and not from the sample's
// lower end.
double TSClass_UGL_Layer::BottomSampleLayer() const { return Bottom() + SampleTopDepth(ParentSample()); }

// Sample depths are shown in centimetres or feet: 0.30 m gives 30, while a value in feet is
// returned unchanged.
double TSClass_UGL_Layer::GetBottomSampleDUnits(TUnitType unitType) const {
  return unitType == TUnitType::tuc_imperial ? Bottom() : Bottom() * 100;
}

String TSClass_UGL_Layer::GetBottomSampleDUnitsString(TUnitType unitType) const {
  return unitType == TUnitType::tuc_imperial ? Dot2(Bottom()) : FloatToDotStrFixed(0, Bottom() * 100);
}

String TSClass_UGL_Layer::BottomDisplayText() const {
  TSClass_UGL_LayerData* ld = LayerData();
  const TUnitType unit = ld ? ld->UnitType() : TUnitType::tuc_metric;
  // A sample layer shows whole centimetres or feet with a decimal dot; other layers show two
  // decimals in the local number format with m or ft.
  if (IsSampleLayer())
    return GetBottomSampleDUnitsString(unit) + u" " + (unit == TUnitType::tuc_imperial ? u"ft" : u"cm");
  return FloatToLocalStrFixed(2, Bottom()) + u" " + DepthUnit(unit);
}

String TSClass_UGL_Layer::GetUserClassName() const {
  return GetMessage(1150) + u" " + BottomDisplayText() + u" " + UGL_Description()->GetUserClassName();
}

String TSClass_UGL_Layer::DescriptionWithoutLF() const { return NoLineBreaks(Description()); }

// The main layer's text comes first, then that of each sub-layer in collection order, on a new
// line each.
String TSClass_UGL_Layer::FullLayerDescription() const {
  String s = DescriptionWithoutLF();
  TSClass_UGL_SubLayers* subs = UGL_SubLayers();
  for (int i = 0; subs && i < subs->Count(); ++i) s += u"\r\n" + subs->Item(i)->DescriptionWithoutLF();
  return s;
}

void TSClass_UGL_Layer::GenerateDescription() {
  if (auto* b = static_cast<TSClass_UGL_Borehole*>(GetParentClass(TSClass_UGL_Borehole::StaticClassInfo())))
    b->GenerateDescription(*this);
  MustCalcDescription = false;
  SetUserDefinedDescription(false);
}

void TSClass_UGL_Layer::CheckAutoCalcDescription() {
  if (UserDefinedDescription()) MustCalcDescription = true;
  else GenerateDescription();
}

void TSClass_UGL_Layer::CheckAutoCalcDescriptionNextLayer() {
  // The next layer's top is this layer's bottom, so its text may depend on that depth. To be
  // called after the bottom has changed; the last layer has nothing to update.
  if (TSClass_UGL_Layer* n = GetNextLayer()) n->CheckAutoCalcDescription();
}

// With automaticRange the whole layer is returned and the range is ignored. Otherwise the result
// tells whether layer and range overlap, and the out values take the shared part. Note the
// parameter order: rangeBottom comes before rangeTop here, but top goes first in the call below.
bool TSClass_UGL_Layer::CheckInsertToGraphic(bool automaticRange, double& outTop, double& outBottom,
                                             double rangeBottom, double rangeTop) const {
  const double top = Top(), bottom = Bottom();
  if (automaticRange) {
    outTop = top;
    outBottom = bottom;
    return true;
  }
  return Ext_math::RangeOverlap(outTop, outBottom, top, bottom, rangeTop, rangeBottom);
}

bool TSClass_UGL_Layer::ClassIsValid(TTS_ValidInfo& info) const {
  // Tested before the order of the depths, because a first layer with bottom 0 would otherwise
  // fail there with the less fitting message.
  if (Bottom() == 0) return Fail(info, this, GetMessage(5983));
  // As the top is the previous bottom, this asks for bottoms that grow strictly from layer to
  // layer.
  if (Top() >= Bottom()) return Fail(info, this, GetMessage(1845));
  if (TS_Stavix* sample = ParentSample())
    if (Bottom() > SampleBottomDepth(sample) - SampleTopDepth(sample)) return Fail(info, this, GetMessage(5982));
  if (!UGL_Description()->HasValidInterbeddedCode()) return Fail(info, this, GetMessage(5864));
  if (!UnitSymbol().empty())
    if (TSClass_Dictionary* dic = GetUnitSymbolDictionary(); dic && !FindDicCode(*dic, UnitSymbol(), false))
      return Fail(info, this, GetMessageColonBlank(2073) + u"\r\n" + GetMessage(1857));
  if (UserDefinedDescription() && MustCalcDescription) return Fail(info, this, MustCalcMessage());
  return true;
}

// Gives nullptr unless the configuration database switches unit symbols on, which also turns off
// the check in ClassIsValid.
TSClass_Dictionary* TSClass_UGL_Layer::GetUnitSymbolDictionary() const {
  const TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigDatabase* db = config ? config->GetConfigDatabase() : nullptr;
  if (!db || !db->GroundDescriptionUnitSymbol) return nullptr;
  TSClass_UGL_LayerData* ld = LayerData();
  return ld ? RegisteredDictionary(ld->UnitSymbolDictionaryName()) : nullptr;
}

void TSClass_UGL_Layer::UGLXML(_xmlNode* parent, uint8_t translationId) const {
  xmlNodePtr e = AddElement(parent, "MAINLAYER");
  TSClass_UGL_LayerData* ld = LayerData();
  // Without layer data a main layer is written as metric, unlike a sub-layer, which leaves its
  // depths out.
  const TUnitType unit = ld ? ld->UnitType() : TUnitType::tuc_metric;
  const String unitText = LocalizedUnit(DepthUnit(unit), translationId);
  // A sample layer gets two sets of depths: From and To as real depths, and offsets counted from
  // the sample's top. With a sample at 5.00 and a layer from 0.10 to 0.30 this gives From 5.10, To
  // 5.30 and, in metric units, offsets 10 and 30 in cm.
  if (TS_Stavix* sample = ParentSample()) {
    const double offset = SampleTopDepth(sample);
    SetAttr(e, "From", Dot2(Top() + offset));
    SetAttr(e, "To", Dot2(Bottom() + offset));
    SetAttr(e, "Unit", unitText);
    if (unit == TUnitType::tuc_imperial) {
      SetAttr(e, "Offset_From", Dot2(Top()));
      SetAttr(e, "Offset_To", Dot2(Bottom()));
      SetAttr(e, "Offset_Unit", LocalizedUnit(u"ft", translationId));
    } else {
      SetAttr(e, "Offset_From", FloatToDotStrFixed(0, Top() * 100));
      SetAttr(e, "Offset_To", FloatToDotStrFixed(0, Bottom() * 100));
      SetAttr(e, "Offset_Unit", LocalizedUnit(u"cm", translationId));
    }
  } else {
    SetAttr(e, "From", Dot2(Top()));
    SetAttr(e, "To", Dot2(Bottom()));
    SetAttr(e, "Unit", unitText);
  }
  // The main description must be written before the sub-layers, since it stores the grammar type
  // they fall back on.
  UGL_Description()->UGLXML(e, translationId);
  TSClass_UGL_SubLayers* subs = UGL_SubLayers();
  for (int i = 0; subs && i < subs->Count(); ++i) subs->Item(i)->UGLXML(e, translationId);
}

// Goes through the whole layer: its own id, the ground types and each sub-layer. A new kind of
// child with an id has to be added here, or it would keep the old one.
void TSClass_UGL_Layer::RefreshGUIDS() {
  SetPVString(8, NewGUIDString());
  UGL_Description()->UGL_GroundTypes()->RefreshGUIDS();
  TSClass_UGL_SubLayers* subs = UGL_SubLayers();
  for (int i = 0; subs && i < subs->Count(); ++i) subs->Item(i)->RefreshGUIDS();
}

// ----------------------------------------------------------------------------- layer data

TSClass_UGL_Borehole* TSClass_UGL_LayerData::Borehole() const {
  return static_cast<TSClass_UGL_Borehole*>(GetParentClass(TSClass_UGL_Borehole::StaticClassInfo()));
}

TSClass_UGL_Conf_Standard* TSClass_UGL_LayerData::UGL_Conf_Standard() const {
  TSClass_UGL_Borehole* b = Borehole();
  return b ? b->UGL_Config_Standard() : nullptr;
}

TUnitType TSClass_UGL_LayerData::UnitType() const {
  // Imperial when the location object above shows imperial units.
  auto* o = static_cast<TSClass_StavixObject*>(GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  // Depths are plain numbers in the unit this flag names. UnitConversion changes the numbers but
  // not the flag, so its caller has to keep the two in step.
  return o && o->ShowImperialUnit ? TUnitType::tuc_imperial : TUnitType::tuc_metric;
}

String TSClass_UGL_LayerData::InterbeddedDictionaryName() const {
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  return st ? st->InterbeddedDictionary() : String();
}

String TSClass_UGL_LayerData::UnitSymbolDictionaryName() const {
  TSClass_UGL_Conf_Standard* st = UGL_Conf_Standard();
  return st ? st->UnitSymbolDictionary() : String();
}

// Puts the translated interbedding code in front of the joined names. Without interbedding the
// names alone are returned.
String TSClass_UGL_LayerData::LayerUserClassName(const TSClass_UGL_Description& description) const {
  String s;
  if (description.IsInterbedded()) {
    if (TSClass_Dictionary* dic = RegisteredDictionary(InterbeddedDictionaryName()))
      s = dic->TRANSLATE_Content(description.InterbeddedCode(), TWB_WhatText::Klartext, TransOpt(to_AppendBlanks));
    s += u" ";
  }
  return s + description.UGL_GroundTypes()->GetClassNameDescriptions();
}

String TSClass_UGL_LayerData::GetDefaultMacro() { return u"$GEOLDESC$\\\u00A7\\$GEOLDESC$\u00A7"; }

TSClass_UGL_Layer* TSClass_UGL_LayerData::FindMainLayerByDepth(double depth) const {
  TSClass_UGL_Layers* layers = UGL_Layers();
  for (int i = 0; layers && i < layers->Count(); ++i) {
    TSClass_UGL_Layer* l = layers->Item(i);
    const double top = l->Top(), bottom = l->Bottom();
    // Depth 0 lies on the top of the first layer, which the rule below excludes, so it needs its
    // own case.
    if (UGLSameDepth(depth, 0)) {
      if (UGLSameDepth(top, 0)) return l;
      continue;
    }
    // UGLSameDepth settles depths on a boundary, so small rounding differences do not move a depth
    // into the wrong layer.
    const bool aboveTop = depth > top && !UGLSameDepth(depth, top);
    const bool atOrAboveBottom = depth < bottom || UGLSameDepth(depth, bottom);
    if (aboveTop && atOrAboveBottom) return l;
  }
  return nullptr;
}

// Adds a pair of top and bottom for every layer whose ground unit matches exactly. The list is not
// cleared, so a caller can gather the results of several calls.
bool TSClass_UGL_LayerData::FindAllLayerByGroundUnitName(StringView groundUnit,
                                                         std::vector<std::vector<double>>& depths) const {
  bool found = false;
  TSClass_UGL_Layers* layers = UGL_Layers();
  for (int i = 0; layers && i < layers->Count(); ++i) {
    TSClass_UGL_Layer* l = layers->Item(i);
    if (l->GroundUnit() != groundUnit) continue;
    depths.push_back({l->Top(), l->Bottom()});
    found = true;
  }
  return found;
}

// Takes the bottom of the last layer without searching for the largest, so it relies on the layers
// being in order of depth.
double TSClass_UGL_LayerData::MaxDepth() const {
  TSClass_UGL_Layers* layers = UGL_Layers();
  return layers && layers->Count() > 0 ? layers->Item(layers->Count() - 1)->Bottom() : 0;
}

// Appends one record per main layer, each followed directly by its sub-layers. Without a borehole,
// its configuration or a table structure the table is left unchanged.
void TSClass_UGL_LayerData::CreateStavixLayerTable(TSClass_Table& table) const {
  TSClass_UGL_Borehole* b = Borehole();
  TSClass_UGL_Conf* conf = b ? b->UGL_Config() : nullptr;
  if (!conf) return;
  StavixPtr<TSClass_TableStructure> structure = conf->CreateLayerTableStructure(true);
  if (!structure) return;
  // The structure goes into the table first. Field numbers are then read from the table's own
  // copy, which outlives the temporary one.
  table.TableStructure()->AssignClass(structure.get());
  const TSClass_TableStructure& s = *table.TableStructure();
  const int fFrom = s.GetDepthFromFldNr(), fTo = s.GetDepthToFldNr(), fId = s.GetDepthLayerIDFld(),
            fCnt = s.GetDepthLayerCntFld();
  TSClass_UGL_Conf_Standard* st = b->UGL_Config_Standard();
  // Property fields carry the GUID of the standard and of the property: standard 3 and property 42
  // give "UGL_0003_0042".
  const String prefix = u"UGL_" + LayerGuid4(st ? st->GUID() : 0) + u"_";
  auto writeProps = [&](TSClass_Record& r, const TSClass_UGL_GroundType* g) {
    if (!g) return;
    TSClass_UGL_Properties* props = g->UGL_Properties();
    for (int i = 0; i < props->Count(); ++i) {
      TSClass_UGL_Property* p = props->Item(i);
      // Empty values and properties without a field leave the record as it is.
      if (p->PropValue().empty()) continue;
      const int f = s.FieldDefs()->FindFieldIndex(prefix + LayerGuid4(p->PropertyGUID()));
      if (f >= 0) r.SetValue(f, p->PropValue());
    }
  };
  TSClass_UGL_Layers* layers = UGL_Layers();
  for (int n = 0; layers && n < layers->Count(); ++n) {
    TSClass_UGL_Layer* l = layers->Item(n);
    TSClass_Record* r = table.AppendRecord();
    // The layer index ties a main layer to its sub-layers, and the count tells them apart: 0 for
    // the main layer, then from 1. Layer index 2 with two sub-layers gives 2/0, 2/1 and 2/2.
    if (fId >= 0) r->SetValue(fId, IntToStr(n));
    if (fCnt >= 0) r->SetValue(fCnt, u"0");
    if (fTo >= 0) r->SetValue(fTo, Dot2(l->Bottom()));
    // Points back from the record to the description it was made from, so later steps can reach
    // the layer itself.
    r->StavixTag = l->UGL_Description();
    // An interbedded main layer has several ground types but only one record, so its property
    // fields stay empty. Sub-layers below write their first ground type in either case.
    if (!l->UGL_Description()->IsInterbedded()) writeProps(*r, l->UGL_Description()->MainGroundType());
    TSClass_UGL_SubLayers* subs = l->UGL_SubLayers();
    for (int i = 0; subs && i < subs->Count(); ++i) {
      TSClass_UGL_SubLayer* sub = subs->Item(i);
      TSClass_Record* sr = table.AppendRecord();
      if (fId >= 0) sr->SetValue(fId, IntToStr(n));
      if (fCnt >= 0) sr->SetValue(fCnt, IntToStr(i + 1));
      // An open end stays empty in the table and is not filled with the main layer's depth.
      if (fFrom >= 0 && sub->TopDefined()) sr->SetValue(fFrom, Dot2(sub->Top()));
      if (fTo >= 0 && sub->BottomDefined()) sr->SetValue(fTo, Dot2(sub->Bottom()));
      sr->StavixTag = sub->UGL_Description();
      writeProps(*sr, sub->UGL_Description()->MainGroundType());
    }
  }
}

// Converts the stored depths in place. Nothing records that it was done, so a second call would
// convert the numbers again. Conversions other than the two between metric and imperial leave
// everything as it is.
void TSClass_UGL_LayerData::UnitConversion(TUnitConversionType conversion) {
  const int mode = conversion == TUnitConversionType::ucv_Metric2Imperial   ? 1
                   : conversion == TUnitConversionType::ucv_Imperial2Metric ? 2
                                                                            : 0;
  if (mode == 0) return;
  // ConvertUnitValue changes its argument, so the lambda works on a copy and returns it for the
  // setters.
  auto conv = [&](double v) {
    ConvertUnitValue(v, u"m_ft.@8.2", mode, 2, 2);
    return v;
  };
  TSClass_UGL_Layers* layers = UGL_Layers();
  for (int i = 0; layers && i < layers->Count(); ++i) {
    TSClass_UGL_Layer* l = layers->Item(i);
    // Setting the bottom is enough for a main layer, because its top is read from the layer
    // before, already converted in this loop.
    l->SetBottom(conv(l->Bottom()));
    TSClass_UGL_SubLayers* subs = l->UGL_SubLayers();
    for (int k = 0; subs && k < subs->Count(); ++k) {
      subs->Item(k)->SetTop(conv(subs->Item(k)->Top()));
      subs->Item(k)->SetBottom(conv(subs->Item(k)->Bottom()));
    }
  }
}

}  // namespace stavix
