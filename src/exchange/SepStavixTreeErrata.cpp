// The extraction of entries that belong to other fields: by class sign and
// by code type, into the errata of the layer.
#include <algorithm>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TSE_ViewHandlers.h"
#include "core/Variant.h"
#include "core/TS_IDList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/SepStavixTreeRules.h"
#include "exchange/TS_ObjectConvertConfig.h"

namespace stavix {

using namespace Ext_Str;

namespace {

using R = TSep3Rules;

// A code matches a target when the dictionary of Field gives it at least one of the type names in
// Names.
struct TTypeTarget {
  const char16_t* Field;
  std::vector<const char16_t*> Names;
};

// Each field stands here once, so a lookup by field finds one row. The order of the rows has no
// effect: ExtractErrata decides by its calls which target comes first.
const std::vector<TTypeTarget>& TypeTargets() {
  static const std::vector<TTypeTarget> targets = {
      {u"S3PETRO", {u"Spetro_Ca", u"Spetro_Cv", u"Spetro_Oh", u"Spetro_Oz", u"Ergaenz_"}},
      {u"S3KALK", {u"Grad_Kalk"}},
      {u"S3BSBG", {u"Kons_", u"Korn_"}},
      {u"S3BSBV", {u"Bohr_"}},
      {u"S3BOGRP", {u"Gruppe_"}},
      {u"S3ZUSAT", {u"Spezu_", u"Form_"}},
      {u"S3GENES", {u"Genese_"}},
  };
  return targets;
}

String FieldNameOfSign(const String& sign) {
  for (const TSep3FieldSign& s : Sep3FieldSigns())
    if (sign == s.Sign) return s.Name;
  return String();
}

// Cuts at the first colon: "G:f" gives "f", "a:b:c" gives "b:c", and a text without a colon comes
// back whole.
String AfterColon(const String& text) {
  const size_t colon = text.find(u':');
  return colon == String::npos ? text : text.substr(colon + 1);
}

// The entry must come without its class sign, which is passed separately and selects the erratum
// line. The layer gets the entry as R::Shown returns it, while the log message takes it as it is.
void Extracted(TSEP3TreeConverter& c, TSchicht& layer, const String& sign, const String& linker, const String& entry) {
  layer.AddErratum(sign, linker, R::Shown(entry));
  R::ActMsg(c, 9280, {entry, FieldNameOfSign(sign)});
}

// The first node after the node's sub-tree in tree order.
Sep3Node* NextAfter(Sep3Node* n) {
  // Climbs until a node has a following sibling, so the children of the start node are skipped.
  // Null means that nothing follows.
  for (Sep3Node* p = n; p; p = p->ParentNode())
    if (Sep3Node* s = p->GetNextSibling()) return s;
  return nullptr;
}


// An attribute group is a child of the list like the entries, so zero here does not mean that the
// list has no children.
int EntryCount(const Sep3Node* list) {
  int count = 0;
  for (auto* e = list->GetFirstChild(); e; e = e->GetNextSibling())
    if (!R::Is(e, kSep3Attribute)) ++count;
  return count;
}

// An emptied list goes; an enumeration left with one entry is replaced by
// it; neither for the node directly below the root.
void SettleList(Sep3Node* list) {
  // The list directly below the root stays even when it is empty. A transition left with one entry
  // also stays; just an enumeration is dissolved, and not while it has attributes of its own,
  // which would go with it.
  if (!list || !R::IsList(list) || R::Is(list->ParentNode(), kSep3Root)) return;
  const int count = EntryCount(list);
  if (count == 0 && !list->HasChildren()) {
    R::DeleteNode(list);
  } else if (count == 0) {
    R::DeleteNode(list);
  } else if (count == 1 && R::Is(list, kSep3Enumeration) && !R::AttributeGroup(list)) {
    Sep3Node* entry = list->GetFirstChild();
    // The entry has to leave the list first, because deleting the list takes its children along.
    entry->MoveTo(list, snaInsert);
    R::DeleteNode(list);
  }
}

// The code with its attributes rendered: an enumeration joined by ",", a
// transition by "-", a blank as empty brackets.
String Rendered(const Sep3Node* n) {
  String text = AfterColon(n->Text());
  if (const Sep3Node* group = R::AttributeGroup(n); group && group->HasChildren())
    text += u"(" + TSEP3TreeConverter::TreeText(group) + u")";
  return text;
}


// A genesis entry of the petrography takes the code in front of it into its
// brackets when the genesis dictionary admits that code as its attribute.
void FoldGenesisAttribute(Sep3Node* n) {
  // The attribute is written into the text of n, not added as a child: "x" in front of "G:f" gives
  // the single node "G:f(x)". A preceding code with children is left alone, since just its text
  // would be carried over.
  Sep3Node* prev = n->GetPrevSibling();
  if (!R::IsCodeNode(prev) || prev->HasChildren()) return;
  TSClass_Dictionary* genesis = UsableDictionary(GlobalDictionaryRegistration(), u"S3GENES");
  if (!genesis) return;
  const TSClass_DictionaryCode* code = genesis->GetCodes()->SEARCH_SearchCode(AfterColon(n->Text()), false);
  const TSClass_DictionaryCode* attribute = genesis->GetCodes()->SEARCH_SearchCode(prev->Text(), false);
  if (!code || !attribute || !code->CodeTypes() || !attribute->CodeTypes()) return;
  const TSClass_IDList* admitted = code->CodeTypes()->Attributes();
  const TSClass_IDList* types = attribute->CodeTypes()->Types();
  bool fits = false;
  // One type shared by both lists is enough; a missing list admits nothing.
  for (int i = 0; admitted && types && i < types->Count() && !fits; ++i) fits = admitted->HasID(types->GetID(i));
  if (!fits) return;
  n->SetText(n->Text() + u"(" + prev->Text() + u")");
  R::DeleteNode(prev);
}

// One extraction of an entry by its class sign; false when none is left.
bool ExtractOneBySign(TSEP3TreeConverter& c, Sep3Node* root, TSchicht& layer, const String& sign, bool topLevel,
                      const String& field) {
  // Handles one find and returns, because the deletions invalidate the walk; the caller starts
  // again from the root. True also covers a code that merely loses its sign and stays, which
  // cannot match again.
  const bool petro = SameText(field, u"S3PETRO");
  for (Sep3Node* n = root; n; n = n->GetNext()) {
    if (!R::IsCodeNode(n) || !n->Text().starts_with(sign)) continue;
    if (topLevel && !R::IsTopLevel(n)) continue;
    const String code = n->Text().substr(sign.size());
    // A code the petrography dictionary knows itself stays in the petrography without its sign,
    // and no erratum is written.
    if (petro && sign == u"G:" && R::InDictionary(c, u"S3PETRO", code)) {
      n->SetText(code);
      return true;
    }
    if (const size_t gt = n->Text().find(u'>'); gt != String::npos) n->SetText(n->Text().erase(gt, 1));
    if (petro && sign == u"G:") FoldGenesisAttribute(n);
    Sep3Node* parent = n->ParentNode();
    if (petro && sign == u"F:" && !R::Is(parent, kSep3Transition) &&
        R::HasTypeName(c, u"S3FARBE", AfterColon(n->Text()), u"Farbe_")) {
      n->SetText(AfterColon(n->Text()));
      return true;
    }
    // Entries of an enumeration and the first end of a transition are taken as a run further
    // below. What remains is a code standing alone, an attribute, or a later end of a transition.
    const bool item = R::Is(parent, kSep3Enumeration) || (R::Is(parent, kSep3Transition) && parent->GetFirstChild() == n);
    if (!item) {
      Sep3Node* removed = n;
      String entry;
      if (!R::Is(parent, kSep3Transition)) {
        entry = AfterColon(n->Text());
      } else {
        // A later end takes the whole transition with it: "a-F:b" is extracted for "F:" as "a-b".
        entry = ReplaceAll(TSEP3TreeConverter::TreeText(parent), sign, u"");
        removed = parent;
      }
      Extracted(c, layer, sign, u",", entry);
      Sep3Node* group = removed == n ? R::AttributeGroup(n) : nullptr;
      if (group && group->GetFirstChild()) {
        // Deleting n would take its attributes along, so the first child of the group, which may
        // be a whole list, moves up to n's parent beforehand.
        group->GetFirstChild()->MoveTo(n->ParentNode(), snaAddChild);
        R::DeleteNode(n);
      } else if (R::IsFirstAttributeOfCode(removed)) {
        // The parent here is the attribute group, so the brackets go together with the node.
        R::DeleteNode(removed->ParentNode());
      } else {
        R::DeleteNode(removed);
      }
      return true;
    }
    const String linker = R::Is(parent, kSep3Enumeration) ? u"," : u"-";
    // The run is collected before anything is deleted, since a deleted node can no longer lead to
    // its sibling. In "F:a,F:b,c" it takes the first two and leaves "c".
    std::vector<Sep3Node*> taken;
    for (Sep3Node* s = n; s && R::IsCodeNode(s) && s->Text().starts_with(sign); s = s->GetNextSibling())
      taken.push_back(s);
    for (Sep3Node* s : taken) {
      String text = s->Text();
      // The signs inside the text are removed and one is put back in front, so that AfterColon
      // cuts exactly this sign and not a colon within the text: "F:a(F:b)" becomes "F:a(b)" and is
      // passed on as "a(b)".
      if (s->HasChildren()) text = sign + ReplaceAll(TSEP3TreeConverter::TreeText(s), sign, u"");
      Extracted(c, layer, sign, linker, AfterColon(text));
      R::DeleteNode(s);
    }
    SettleList(parent);
    return true;
  }
  return false;
}

// Finds entries that carry no class sign, by their type in the target's dictionary. As with the
// signs, one find is handled per call.
bool ExtractOneByType(TSEP3TreeConverter& c, Sep3Node* root, TSchicht& layer, const TTypeTarget& target,
                      const String& field) {
  const String sign = Sep3SignOfField(target.Field);
  auto typed = [&](Sep3Node* n) {
    if (!R::IsCodeNode(n)) return false;
    for (const char16_t* name : target.Names)
      if (R::HasTypeName(c, target.Field, AfterColon(n->Text()), name)) return true;
    return false;
  };
  const bool lime = SameText(target.Field, u"S3KALK");
  for (Sep3Node* n = root; n; n = n->GetNext()) {
    if (!R::IsCodeNode(n)) continue;
    // A code known to the field being converted belongs there and stays. Lime grades are exempt
    // and leave even when the field knows them.
    if (!lime && R::InDictionary(c, field, R::PlainCode(c, n))) continue;
    if (!typed(n)) continue;
    Sep3Node* parent = n->ParentNode();
    const bool first = R::IsList(parent) && parent->GetFirstChild() == n;
    if (!first) {
      String entry;
      // When the code in front of the brackets is known to the target field too, both go as one
      // entry: "x(y)" is extracted whole instead of "y" alone.
      Sep3Node* owner = R::IsFirstAttributeOfCode(n) ? n->ParentNode()->ParentNode() : nullptr;
      if (owner && R::InDictionary(c, target.Field, AfterColon(owner->Text()))) {
        entry = owner->Text() + u"(" + n->Text() + u")";
        R::DeleteNode(owner);
      } else {
        entry = Rendered(n);
        R::DeleteNode(n);
      }
      Extracted(c, layer, sign, u",", AfterColon(entry));
      return true;
    }
    const String joiner = R::Is(parent, kSep3Enumeration) ? u"," : u"-";
    String joined;
    std::vector<Sep3Node*> taken;
    // A run of typed siblings becomes one joined entry, such as "a-b" from a transition, whereas
    // the extraction by sign passes on each node separately. The run ends at an attribute group,
    // which is not a code.
    for (Sep3Node* s = n; s && typed(s); s = s->GetNextSibling()) taken.push_back(s);
    for (Sep3Node* s : taken) {
      if (!joined.empty()) joined += joiner;
      joined += Rendered(s);
      R::DeleteNode(s);
    }
    String entry;
    if (R::IsFirstAttributeOfCode(parent)) {
      Sep3Node* group = parent->ParentNode();
      Sep3Node* owner = group->ParentNode();
      // The described code is repeated in the entry and leaves the tree just when its group is
      // empty: from "x(a,b,c)" with "a" and "b" typed, "x(a,b)" is extracted and "x(c)" remains.
      entry = owner->Text() + u"(" + joined + u")";
      // The emptied list must go first, otherwise the group would still count as filled and its
      // code would stay.
      if (EntryCount(parent) == 0) R::DeleteNode(parent);
      if (!group->HasChildren()) R::DeleteNode(owner);
    } else {
      entry = ReplaceAll(joined, sign, u"");
      if (EntryCount(parent) == 0 && !R::Is(parent->ParentNode(), kSep3Root)) R::DeleteNode(parent);
    }
    Extracted(c, layer, sign, u",", entry);
    return true;
  }
  return false;
}

}  // namespace

// The order of the calls decides where a code goes that fits several targets, because the first
// match removes it from the tree. Fields without a branch here leave tree and errata unchanged.
void TSep3Rules::ExtractErrata(TSEP3TreeConverter& c, TSchicht& layer) {
  Sep3Node* root = c.m_Tree.Root();
  if (!root) return;
  const String field = c.FDefDict;
  // Without options the extraction is on. The switch governs the sign loops marked with it; the
  // remaining signs and the types are extracted regardless.
  const bool star = !c.FObjectConvertOptions || c.FObjectConvertOptions->ExtractErrata();
  auto bySign = [&](const char16_t* sign, bool top) {
    // Every extraction removes or rewrites the node it takes: the walk ends.
    while (ExtractOneBySign(c, root, layer, sign, top, field)) {
    }
  };
  auto byType = [&](const char16_t* target) {
    for (const TTypeTarget& t : TypeTargets())
      if (SameText(t.Field, target))
        while (ExtractOneByType(c, root, layer, t, field)) {
        }
  };
  auto common = [&]() {
    // "Z:" is taken at the top level alone, so inside brackets it stays with the code it
    // describes; the other three are taken at any depth.
    bySign(u"E:", false);
    bySign(u"I:", false);
    bySign(u"Z:", true);
    bySign(u"B:", false);
  };
  if (SameText(field, u"S3PETRO")) {
    // Lime grades go before the signs and the other types are looked at.
    byType(u"S3KALK");
    if (star) for (const char16_t* s : {u"F:", u"G:", u"S:"}) bySign(s, true);
    common();
    for (const char16_t* t : {u"S3BSBG", u"S3BSBV", u"S3ZUSAT"}) byType(t);
  } else if (SameText(field, u"S3GENES")) {
    if (star) for (const char16_t* s : {u"P:", u"F:", u"S:"}) bySign(s, true);
    common();
    for (const char16_t* t : {u"S3BSBG", u"S3BSBV", u"S3ZUSAT"}) byType(t);
  } else if (SameText(field, u"S3STRAT")) {
    if (star) for (const char16_t* s : {u"P:", u"F:", u"G:"}) bySign(s, true);
    common();
    for (const char16_t* t : {u"S3KALK", u"S3BSBG", u"S3BSBV", u"S3ZUSAT"}) byType(t);
  } else if (SameText(field, u"S3FARBE")) {
    bySign(u"E:", false);
    // Genesis comes before petrography, so a code typed for both goes to the genesis.
    for (const char16_t* t : {u"S3GENES", u"S3PETRO"}) byType(t);
  } else if (SameText(field, u"S3ZUSAT")) {
    for (Sep3Node* n = root; n;) {
      // The successor is fetched before the deletion and lies behind the sub-tree, because the
      // children of the deleted node vanish with it.
      Sep3Node* next = n->Text() == u"et" ? NextAfter(n) : n->GetNext();
      if (n->Text() == u"et") DeleteNode(n);
      n = next;
    }
    bySign(u"P:", true);
    bySign(u"S:", true);
    for (const char16_t* s : {u"E:", u"B:", u"V:"}) bySign(s, false);
    for (const char16_t* t : {u"S3BSBG", u"S3BSBV", u"S3BOGRP", u"S3GENES", u"S3PETRO"}) byType(t);
  } else if (SameText(field, u"S3BSBG")) {
    bySign(u"Z:", true);
    bySign(u"E:", false);
    byType(u"S3ZUSAT");
  }
}

}  // namespace stavix
