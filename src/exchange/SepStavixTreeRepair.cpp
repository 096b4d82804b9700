// The syntax check and repair of converted layer texts, and the sub-layers:
// their extraction at former codes, their conversion and the petrography
// taken from the genesis.
#include <algorithm>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "core/TSE_ViewHandlers.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/SepStavixTreeRules.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_SvzCodeTransformer.h"

namespace stavix {

using namespace Ext_Str;

namespace {

using R = TSep3Rules;

TSClass_Dictionary* FieldDictionary(StringView descriptor) {
  return descriptor.empty() ? nullptr : UsableDictionary(GlobalDictionaryRegistration(), descriptor);
}


// The code node that speaks for a node: itself, or the first entry of a list.
Sep3Node* CodeOf(Sep3Node* n) {
  while (n && R::IsList(n)) n = n->GetFirstChild();
  return R::IsCodeNode(n) ? n : nullptr;
}

// Whether the code of target admits one of the types of c as attribute.
bool Admits(TSEP3TreeConverter& c, TStavixTreeSEP3& tree, Sep3Node* target, Sep3Node* node) {
  (void)c;
  Sep3Node* code = CodeOf(target);
  if (!code || code == node) return false;
  TSEP3_NodeCodeInfo of, at;
  if (!tree.GetNodeCodeInfo(node, of) || !of.CodeFound || !tree.GetNodeCodeInfo(code, at) || !at.CodeFound) return false;
  TSClass_DictionaryCodeTypes* types = of.DictCode->CodeTypes();
  TSClass_IDList* ids = types ? types->Types() : nullptr;
  for (int i = 0; ids && i < ids->Count(); ++i)
    if (at.AllowsAttribute(ids->GetID(i))) return true;
  return false;
}

// The nearest sibling whose code admits the node as attribute; searched
// after the node for attribute kinds, before it otherwise; without a
// sibling on that side the enclosing list is examined.
Sep3Node* AttachmentTarget(TSEP3TreeConverter& c, TStavixTreeSEP3& tree, Sep3Node* n, const String& field,
                           Sep3Node* asCode = nullptr) {
  Sep3Node* of = asCode ? asCode : n;
  const String code = R::PlainCode(c, of);
  const bool after = R::HasTypeName(c, field, code, u"Attri_") || R::HasTypeName(c, field, code, u"Art_B");
  for (Sep3Node* at = n; at && !R::Is(at, kSep3Root); at = at->ParentNode()) {
    Sep3Node* s = after ? at->GetNextSibling() : at->GetPrevSibling();
    if (!s && !R::IsList(at->ParentNode())) return nullptr;
    for (; s; s = after ? s->GetNextSibling() : s->GetPrevSibling())
      if (!R::Is(s, kSep3Attribute) && Admits(c, tree, s, of)) return s;
    if (!R::IsList(at->ParentNode())) return nullptr;
  }
  return nullptr;
}

// Whether a sub-layer former stands among the attributes of the node.
bool CarriesFormer(TSEP3TreeConverter& c, const Sep3Node* n) {
  const Sep3Node* group = R::AttributeGroup(n);
  if (!group) return false;
  for (Sep3Node* e = group->GetFirstChild(); e; e = e->GetNext()) {
    if (!e->HasAsParent(group)) break;
    if (R::IsCodeNode(e) && R::TreeOf(c).IsSubLayerNode(e)) return true;
  }
  return false;
}

// Attaches the node to the target's attribute group. The code in front of
// the node in the original text decides its place: behind that code when it
// is an entry of the group, first when it is a main rock.
void Attach(TSEP3TreeConverter& c, Sep3Node* n, Sep3Node* target) {
  Sep3Node* oldParent = n->ParentNode();
  Sep3Node* group = R::AttributeGroup(target);
  if (group && !group->HasChildren()) return;  // an empty group leaves the code where it is
  R::ActMsg(c, 9276, {R::IsStructural(n) ? TSEP3TreeConverter::TreeText(n) : n->Text(), R::MarkName(target->Text())});
  if (!group) {
    group = R::NewNode(c, target, String(1, kSep3Attribute), snaAddChild);
    n->MoveTo(group, snaAddChild);
  } else if (Sep3Node* first = group->GetFirstChild(); CarriesFormer(c, first)) {
    Sep3Node* enumeration = R::NewNode(c, first, String(1, kSep3Enumeration), snaInsert);
    first->MoveTo(enumeration, snaAddChild);
    n->MoveTo(enumeration, snaAddChild);
  } else {
    if (!R::Is(first, kSep3Enumeration)) {
      Sep3Node* enumeration = R::NewNode(c, first, String(1, kSep3Enumeration), snaInsert);
      for (Sep3Node* e = enumeration->GetNextSibling(); e;) {
        Sep3Node* next = e->GetNextSibling();
        e->MoveTo(enumeration, snaAddChild);
        e = next;
      }
      first = enumeration;
    }
    const String previous = R::IsCodeNode(n) ? c.Splitter().FindPreviousInAufz(n->Text()) : String();
    Sep3Node* behind = nullptr;
    for (Sep3Node* e = first->GetFirstChild(); e && !previous.empty(); e = e->GetNextSibling())
      if (e != n && e->Text() == previous) behind = e;
    if (behind && behind->GetNextSibling()) {
      n->MoveTo(behind->GetNextSibling(), snaInsert);
    } else if (!behind && !previous.empty() && R::HasTypeName(c, R::FieldOf(c), previous, u"PetH_")) {
      n->MoveTo(first, snaAddChildFirst);
    } else {
      n->MoveTo(first, snaAddChild);
    }
  }
  if (oldParent && R::IsList(oldParent) && !oldParent->HasChildren() && !R::Is(oldParent->ParentNode(), kSep3Root))
    R::DeleteNode(oldParent);
}

// Puts the node as the last entry into the attribute group of the target:
// directly into an empty group, into the enumeration the group holds, or
// with the group's single entry into a new enumeration.
void AppendAttribute(TSEP3TreeConverter& c, Sep3Node* target, Sep3Node* node) {
  Sep3Node* group = R::AttributeGroup(target);
  if (!group) group = R::NewNode(c, target, String(1, kSep3Attribute), snaAddChild);
  Sep3Node* first = group->GetFirstChild();
  if (!first) {
    node->MoveTo(group, snaAddChild);
  } else if (R::Is(first, kSep3Enumeration) && !first->GetNextSibling()) {
    node->MoveTo(first, snaAddChild);
  } else {
    Sep3Node* enumeration = R::NewNode(c, first, String(1, kSep3Enumeration), snaInsert);
    while (Sep3Node* e = enumeration->GetNextSibling()) e->MoveTo(enumeration, snaAddChild);
    node->MoveTo(enumeration, snaAddChild);
  }
}

// The first entry of a node's attribute group (inside an enumeration the group holds).
Sep3Node* FirstAttribute(const Sep3Node* x) {
  Sep3Node* group = R::AttributeGroup(x);
  Sep3Node* first = group ? group->GetFirstChild() : nullptr;
  if (R::Is(first, kSep3Enumeration)) first = first->GetFirstChild();
  return first;
}

// y, an entry of x's attribute group, takes the place of x (or of the
// transition x stands in): x's other attributes become y's, and x (or the
// transition) becomes y's last attribute.
void GivePlaceTo(TSEP3TreeConverter& c, Sep3Node* x, Sep3Node* group, Sep3Node* y) {
  Sep3Node* place = R::Is(x->ParentNode(), kSep3Transition) ? x->ParentNode() : x;
  y->MoveTo(place, snaInsert);
  while (Sep3Node* rest = group->GetFirstChild()) {
    if (R::Is(rest, kSep3Enumeration) && !rest->GetNextSibling()) {
      while (Sep3Node* e = rest->GetFirstChild()) AppendAttribute(c, y, e);
      R::DeleteNode(rest);
    } else {
      AppendAttribute(c, y, rest);
    }
  }
  R::DeleteNode(group);
  AppendAttribute(c, y, place);
}

// The code whose attribute group begins with y gives its place to y.
void SwapWithDescribed(TSEP3TreeConverter& c, Sep3Node* x) {
  Sep3Node* y = FirstAttribute(x);
  if (!y || R::IsStructural(y)) return;
  R::ActMsg(c, 9272, {x->Text(), y->Text()});
  GivePlaceTo(c, x, R::AttributeGroup(x), y);
}

// The first code in the sub-trees of the siblings before the node, deepest
// first, that admits attributes of the named type.
Sep3Node* PrecedingHolder(TSEP3TreeConverter& c, Sep3Node* n, StringView field, StringView typeName) {
  for (Sep3Node* s = n->GetPrevSibling(); s; s = s->GetPrevSibling()) {
    // post order over the sub-tree of s: children before their parents
    std::vector<std::pair<Sep3Node*, bool>> stack{{s, false}};
    while (!stack.empty()) {
      auto [e, expanded] = stack.back();
      stack.pop_back();
      if (expanded) {
        if (R::IsCodeNode(e) && R::HasTypeName(c, field, R::PlainCode(c, e), typeName, 2)) return e;
        continue;
      }
      stack.push_back({e, true});
      std::vector<Sep3Node*> children;
      for (Sep3Node* k = e->GetFirstChild(); k; k = k->GetNextSibling()) children.push_back(k);
      // the last child is visited first: the deepest and latest entries come first
      for (Sep3Node* k : children) stack.push_back({k, false});
    }
  }
  return nullptr;
}

// The code whose attribute group holds y as entry gives its place to y
// (y being a code or a list): x's other attributes become y's and x, or the
// transition x stands in, becomes y's last attribute.
void SwapWithEntry(TSEP3TreeConverter& c, Sep3Node* x, Sep3Node* y) {
  Sep3Node* group = R::AttributeGroup(x);
  if (!group || !y) return;
  R::ActMsg(c, 9272, {x->Text(), R::MarkName(y->Text())});
  GivePlaceTo(c, x, group, y);
}

// y takes the place of x and x's attribute group; x goes to the end of y's
// former level, or first into y's former parent when y stood deeper.
void SwapSiblings(TSEP3TreeConverter& c, Sep3Node* x, Sep3Node* y) {
  R::ActMsg(c, 9272, {y->Text(), x->Text()});
  Sep3Node* level = y->ParentNode();
  const bool deeper = level != x->ParentNode();
  y->MoveTo(x, snaInsert);
  if (Sep3Node* group = R::AttributeGroup(x)) {
    if (!R::AttributeGroup(y)) {
      group->MoveTo(y, snaAddChild);
    } else {
      while (Sep3Node* e = group->GetFirstChild()) AppendAttribute(c, y, e);
      R::DeleteNode(group);
    }
  }
  if (deeper) {
    x->MoveTo(level, snaAddChildFirst);
  } else {
    x->MoveTo(level, snaAddChild);
  }
}

// The next code after a node on its level, attribute groups skipped.
Sep3Node* NextEntry(Sep3Node* n) {
  Sep3Node* s = n ? n->GetNextSibling() : nullptr;
  while (s && R::Is(s, kSep3Attribute)) s = s->GetNextSibling();
  return s;
}

// A list holding one entry gives its place to that entry.
void SettleSingleEntry(Sep3Node* list) {
  if (!list || !R::IsList(list) || R::Is(list->ParentNode(), kSep3Root)) return;
  Sep3Node* only = list->GetFirstChild();
  if (!only) {
    R::DeleteNode(list);
  } else if (!only->GetNextSibling() && !R::AttributeGroup(list)) {
    only->MoveTo(list, snaInsert);
    R::DeleteNode(list);
  }
}

// Deletes the node and every structure mark above it left empty (the root excepted).
void DeleteWithEmptyParents(Sep3Node* n) {
  Sep3Node* parent = n->ParentNode();
  R::DeleteNode(n);
  while (parent && !R::Is(parent, kSep3Root) && R::IsStructural(parent) && !parent->HasChildren()) {
    Sep3Node* up = parent->ParentNode();
    R::DeleteNode(parent);
    parent = up;
  }
}

// The former followed by the code in round brackets; a former that has
// brackets already takes the code inside them.
String SubLayerKey(const String& former, const String& code) {
  const size_t close = former.rfind(u')');
  if (former.find(u'(') != String::npos && close != String::npos)
    return former.substr(0, close) + u"," + code + former.substr(close);
  return former + u"(" + code + u")";
}

String Trimmed(const String& text) {
  String t = text;
  while (!t.empty() && (t.back() == u'!' || t.back() == u'%' || t.back() == u'?')) t.pop_back();
  return t;
}

}  // namespace

// Repairs a code that can only be an attribute; true when the node was deleted.
bool TSep3Rules::RepairAttributeOnly(TSEP3TreeConverter& c, TSchicht& layer, Sep3Node* n) {
  TStavixTreeSEP3& tree = c.m_Tree;
  const String field = c.FDefDict;
  const bool sub = layer.FLayerType == TLayerType::ltSubLayer;
  const String text = n->Text();
  const String code = R::PlainCode(c, n);
  Sep3Node* parent = n->ParentNode();
  Sep3Node* group = R::AttributeGroup(n);
  Sep3Node* first = group ? group->GetFirstChild() : nullptr;
  const bool colourOrAddition = SameText(field, u"S3FARBE") || SameText(field, u"S3ZUSAT");
  auto fitsIn = [&](Sep3Node* holder, Sep3Node* node) { return CodeOf(node) && Admits(c, tree, holder, CodeOf(node)); };

  // The code describes what should describe it: it changes places with it.
  if (first && !colourOrAddition && !fitsIn(n, first) &&
      (R::HasTypeName(c, field, code, u"Attri_") || R::HasTypeName(c, u"S3SART", code, u"Sart_M"))) {
    if (R::IsCodeNode(first)) {
      if (Admits(c, tree, first, n)) {
        SwapWithEntry(c, n, first);
      } else {
        R::ErrorLine(c, 9103, text + u"|" + first->Text());
      }
      return false;
    }
    if (R::Is(first, kSep3Enumeration)) {
      for (Sep3Node* g = first->GetFirstChild(); g; g = g->GetNextSibling()) {
        if (!R::IsCodeNode(g) || !Admits(c, tree, g, n)) continue;
        if (tree.CheckTyp(g, u"29") || tree.CheckTyp(g, u"1014")) {
          SwapSiblings(c, n, g);
        } else {
          SwapWithEntry(c, n, g);
        }
        return false;
      }
    } else if (R::Is(first, kSep3Transition) && Admits(c, tree, first, n)) {
      SwapWithEntry(c, n, first);
      return false;
    }
  }

  auto* subLayer = dynamic_cast<TSubSchicht*>(&layer);
  if (sub && subLayer && !colourOrAddition) {
    const bool kindOfLayer = R::HasTypeName(c, field, code, u"Art_M");
    if (R::Is(parent, kSep3Root) || (R::Is(parent, kSep3Enumeration) && !kindOfLayer)) {
      if (Sep3Node* target = AttachmentTarget(c, tree, n, field)) {
        Attach(c, n, target);
      } else {
        R::SublayerMainRock(c, layer, n);
      }
      return false;
    }
    if (R::Is(parent, kSep3Transition)) {
      // A former in front of a main rock goes into the sub-layer's key.
      Sep3Node* next = NextEntry(n);
      const bool former = tree.IsSubLayerNode(n) || R::InDictionary(c, u"S3SART", code);
      if (former && next && R::NodeHasTypeName(c, next, field, u"PetH_")) {
        String key = subLayer->FSARTKey;
        String keyCode = key.substr(0, key.find_first_of(u"(?"));
        if (R::HasTypeName(c, u"S3SART", code, u"Sart_A") && !R::HasTypeName(c, u"S3SART", keyCode, u"Sart_A")) {
          subLayer->FSARTKey = SubLayerKey(text, key);
        } else {
          subLayer->FSARTKey = SubLayerKey(key, text);
        }
        const bool settle = NextEntry(parent->GetFirstChild()) != nullptr;
        DeleteWithEmptyParents(n);
        if (settle) SettleSingleEntry(parent);
        return true;
      }
      // A former without main rock behind it, or a kind code, describes the
      // code behind it, which leaves the transition and goes to its own holder.
      if ((former || R::HasTypeName(c, field, code, u"Art_A") || R::HasTypeName(c, field, code, u"Art_B")) &&
          R::IsCodeNode(next)) {
        AppendAttribute(c, next, n);
        next->MoveTo(parent, snaInsert);
        SettleSingleEntry(parent);
        if (Sep3Node* target = AttachmentTarget(c, tree, next, field)) Attach(c, next, target);
        return false;
      }
    }
    // A code of the layer's kind goes into the sub-layer's key.
    if (kindOfLayer) {
      subLayer->FSARTKey = SubLayerKey(subLayer->FSARTKey, text);
      DeleteWithEmptyParents(n);
      return true;
    }
  }

  if (!colourOrAddition) {
    Sep3Node* target = AttachmentTarget(c, tree, n, field);
    for (const char16_t* kind : {u"Spetro_Oz", u"Spetro_Oh", u"Art_M"})
      if (!target && R::HasTypeName(c, field, code, kind)) target = PrecedingHolder(c, n, field, kind);
    // A differentiating term goes past the term it would describe.
    if (target && R::HasTypeName(c, field, code, u"PetN_dif") && R::NodeHasTypeName(c, CodeOf(target), field, u"PetN_")) {
      Sep3Node* further = AttachmentTarget(c, tree, target, field, CodeOf(target));
      if (further && Admits(c, tree, further, n)) target = further;
    }
    if (!target) {
      R::ErrorLine(c, 4055, text);
      return false;
    }
    Sep3Node* moved = R::Is(parent, kSep3Transition) ? parent : n;
    Attach(c, moved, target);
    // An intensity joins the main rocks behind its main rock with it.
    if (R::HasTypeName(c, field, code, u"Attri_int") && R::NodeHasTypeName(c, target, field, u"PetH_")) {
      std::vector<Sep3Node*> rocks;
      for (Sep3Node* s = NextEntry(target); s && R::NodeHasTypeName(c, s, field, u"PetH_"); s = NextEntry(s))
        rocks.push_back(s);
      Sep3Node* holder = target->ParentNode();
      if (!rocks.empty() && R::Is(holder, kSep3Enumeration) && !R::Is(holder->ParentNode(), kSep3Root)) {
        // Inside a nested enumeration the rocks stay entries of that
        // enumeration, behind the target and its attributes: no enumeration
        // is nested into it. (Put below the target itself, a rock would be
        // written joined to the target's code, "TU", which no dictionary
        // reads back.)
      } else if (!rocks.empty()) {
        Sep3Node* enumeration = R::NewNode(c, target, String(1, kSep3Enumeration), snaInsert);
        Sep3Node* targetGroup = R::AttributeGroup(target);
        target->MoveTo(enumeration, snaAddChild);
        for (Sep3Node* r : rocks) r->MoveTo(enumeration, snaAddChild);
        if (targetGroup) targetGroup->MoveTo(enumeration, snaAddChild);
      }
    }
    return false;
  }

  // colour and additional information
  if (first) {
    if (R::IsCodeNode(first) && Admits(c, tree, first, n)) {
      SwapWithEntry(c, n, first);
    } else {
      R::ErrorLine(c, 9103, text + u"|" + R::MarkName(first->Text()));
    }
    return false;
  }
  if (R::HasTypeName(c, field, code, u"Art_")) {
    if (Sep3Node* next = NextEntry(n)) {
      if (R::IsCodeNode(next) && R::HasTypeName(c, u"S3FARBE", R::PlainCode(c, next), u"Farbe_")) {
        Attach(c, n, next);
      } else {
        R::ErrorLine(c, 9103, text + u"|" + R::MarkName(next->Text()));
      }
      return false;
    }
  }
  if (Sep3Node* target = AttachmentTarget(c, tree, n, field)) {
    Attach(c, n, target);
    return false;
  }
  if (text.size() >= 3 && text.starts_with(u"sm")) {
    n->SetText(text.substr(2));
    Sep3Node* attributes = R::NewNode(c, n, String(1, kSep3Attribute), snaAddChild);
    R::NewNode(c, attributes, u"sm", snaAddChild);
    return false;
  }
  R::ErrorLine(c, 4055, text);
  return false;
}

// ============================================================== repair

int32_t TSep3Rules::CheckAndRepair(TSEP3TreeConverter& c, TSchicht& layer, bool preliminary) {
  TStavixTreeSEP3& tree = c.m_Tree;
  const String field = c.FDefDict;
  const bool sub = layer.FLayerType == TLayerType::ltSubLayer;
  if (preliminary) {
    if (SameText(field, u"S3PETRO")) TopsoilRule(c);
    ConvertCodes(c);
    ExtractErrata(c, layer);
  }
  const bool handleIncomplete = c.FObjectConvertOptions && c.FObjectConvertOptions->HandleIncompleteTexts();
  const Sep3Node* lastNode = nullptr;
  int32_t lastNumber = 0;
  String lastText;
  for (int repairs = 0;; ++repairs) {
    TTS_ValidInfo info;
    info.InLayerSubLayer = sub;
    Sep3Node* n = tree.CheckSyntaxSEP3(info, cop_NoTrennzeichen);
    const int32_t number = info.ErrorNumber;
    if (number == 0) return 0;
    if (!n) {
      ErrorLine(c, uint16_t(number), String(1, kSep3Root));
      return number;
    }
    if (repairs == kSep3MaxRepairs) {
      // The limit ends the loop: it is reported, and so is the error that
      // remains after the last repair, which becomes the result.
      c.FErrList.push_back(Prefix(c) + GetMessageFmt(61920, {Variant(int32_t(kSep3MaxRepairs))}));
      String arg = n->Text();
      const auto* related = static_cast<const Sep3Node*>(info.ErrorRelNode);
      if (related && GetMessage(uint16_t(number)).find(u'%') != String::npos) arg += u"|" + related->Text();
      ErrorLine(c, uint16_t(number), arg);
      return number;
    }
    if (n == lastNode && number == lastNumber && n->Text() == lastText) {
      // No progress: give up, or with incomplete texts allowed drop the node.
      const bool droppable = number == 1857 || number == 4018 || number == 4025 || number == 4055;
      if (!handleIncomplete || !droppable || Is(n, kSep3Root)) return number;
      if (number == 4018 && n->ParentNode() && !Is(n->ParentNode(), kSep3Root)) {
        Sep3Node* parent = n->ParentNode();
        ActMsg(c, 9126, {TSEP3TreeConverter::TreeText(parent)});
        DeleteWithEmptyParents(parent);
      } else {
        ActMsg(c, 9126, {n->Text()});
        DeleteWithEmptyParents(n);
      }
      lastNode = nullptr;
      lastNumber = 0;
      continue;
    }
    lastNode = n;
    lastNumber = number;
    lastText = n->Text();
    const String text = n->Text();
    switch (number) {
      case 1857: {
        const String code = PlainCode(c, n);
        if (SameText(field, u"S3GENES")) {
          const auto& pet = c.m_stat.FPetCodes;
          if (std::find(pet.begin(), pet.end(), text) != pet.end()) {
            ActMsg(c, 9306, {text});
            DeleteWithEmptyParents(n);
            lastNode = nullptr;
            break;
          }
          if (text == u"Eo" || text == u"Eoe" || text == u"H") break;
        }
        String alternative;
        if (TSClass_SvzCodeTransformDictionary* table = Table(c, u"CODE", u"CODE", field))
          if (const String hit = table->ConvertCode(text, alternative); !hit.empty() && hit != text) {
            n->SetText(hit);
            break;
          }
        if (const size_t colon = text.find(u':'); colon != String::npos && colon > 0 && colon + 1 < text.size()) {
          const String x = text.substr(0, colon), y = text.substr(colon + 1);
          if (HasTypeName(c, field, x, u"Attri_W") || HasTypeName(c, field, x, u"Attri_M")) {
            Sep3Node* transition = n->ParentNode();
            if (Is(transition, kSep3Transition)) {
              // x takes the transition's place; the range from y to the
              // transition's other end becomes its attribute.
              Sep3Node* code = NewNode(c, transition, x, snaInsert);
              Sep3Node* group = NewNode(c, code, String(1, kSep3Attribute), snaAddChild);
              n->SetText(y);
              n->MoveTo(transition, snaAddChildFirst);
              // the splitter repeats "x:" at the other end
              for (Sep3Node* e = n->GetNextSibling(); e; e = e->GetNextSibling())
                if (e->Text().starts_with(x + u":") && e->Text().size() > x.size() + 1) e->SetText(e->Text().substr(x.size() + 1));
              transition->MoveTo(group, snaAddChild);
              lastNode = nullptr;
              break;
            }
            n->SetText(x);
            Sep3Node* group = NewNode(c, n, String(1, kSep3Attribute), snaAddChild);
            NewNode(c, group, y, snaAddChild);
            break;
          }
        }
        if (text.size() == 3 && text.starts_with(u"qn")) {
          // The neighbour: the next code, or the code behind the transition
          // the qn code stands in.
          Sep3Node* transition = Is(n->ParentNode(), kSep3Transition) ? n->ParentNode() : nullptr;
          Sep3Node* next = NextEntry(n);
          if (transition && !next) next = NextEntry(transition);
          TSEP3_NodeCodeInfo info2;
          if (IsCodeNode(next) && tree.GetNodeCodeInfo(next, info2) && info2.FoundCode &&
              info2.FoundCode->TranslateNumberType() != TDictCodeTranslateNumberType::dctnu_Empty) {
            next->SetText(next->Text() + text.substr(2));
            const bool settle = transition && NextEntry(transition->GetFirstChild()) != nullptr;
            DeleteWithEmptyParents(n);
            if (settle) SettleSingleEntry(transition);
            lastNode = nullptr;
            break;
          }
        }
        if (text.size() > 1 && text.back() >= u'1' && text.back() <= u'5' &&
            InDictionary(c, field, text.substr(0, text.size() - 1))) {
          ActMsg(c, 9291, {text, text.substr(0, text.size() - 1)});
          n->SetText(text.substr(0, text.size() - 1));
          break;
        }
        if (IsBlank(n)) {
          DeleteWithEmptyParents(n);
          lastNode = nullptr;
          break;
        }
        ErrorLine(c, 1857, text);
        (void)code;
        break;
      }
      case 4018: {
        if (SameText(field, u"S3STRAT") && Is(n->ParentNode(), kSep3Transition)) {
          n->ParentNode()->SetText(String(1, kSep3Enumeration));
          break;
        }
        Sep3Node* prev = n->GetPrevSibling();
        // A previous list or group is named as it is written: the tree's
        // marks never leave the converter.
        const String previous = !prev                ? String(u"???")
                                : IsStructural(prev) ? TSEP3TreeConverter::TreeText(prev)
                                                     : prev->Text();
        ErrorLine(c, 4018, text + u"|" + previous);
        break;
      }
      case 4022:
        if (text.size() > 1) {
          ActMsg(c, 9291, {text, text.substr(0, text.size() - 1)});
          n->SetText(text.substr(0, text.size() - 1));
        }
        break;
      case 4025: {
        Sep3Node* a = n->ParentNode();
        while (a && IsStructural(a)) a = a->ParentNode();
        // The described code fits as attribute of its attribute: they change places.
        // (In a sub-layer the main rock standing first keeps its place.)
        Sep3Node* firstCode = tree.Root();
        while (firstCode && !IsCodeNode(firstCode)) firstCode = firstCode->GetNext();
        const bool mainRockFirst = sub && a == firstCode && NodeHasTypeName(c, a, field, u"PetH_");
        if (a && !mainRockFirst && FirstAttribute(a) == n && Admits(c, tree, n, a)) {
          SwapWithDescribed(c, a);
          break;
        }
        // A code of the layer's kind goes to a code that admits it.
        if (HasTypeName(c, field, PlainCode(c, n), u"Art_M")) {
          Sep3Node* moved = Is(n->ParentNode(), kSep3Transition) ? n->ParentNode() : n;
          Sep3Node* target = AttachmentTarget(c, tree, moved, field, n);
          if (!target) target = PrecedingHolder(c, moved, field, u"Art_M");
          if (target && target != moved) Attach(c, moved, target);
          break;  // without a target it stays as it is
        }
        ErrorLine(c, 9103, text + u"|" + (a ? a->Text() : String()));
        break;
      }
      case 4027: {
        // The code, or the list it opens below the top level, goes to a code that admits it.
        Sep3Node* moved = n;
        while (IsList(moved->ParentNode()) && moved->ParentNode()->GetFirstChild() == moved &&
               !Is(moved->ParentNode()->ParentNode(), kSep3Root))
          moved = moved->ParentNode();
        if (Sep3Node* target = AttachmentTarget(c, tree, moved, field, n)) {
          Attach(c, moved, target);
          break;
        }
        ErrorLine(c, 9101, text);
        break;
      }
      case 4055:
        if (TSep3Rules::RepairAttributeOnly(c, layer, n)) lastNode = nullptr;
        break;
      case 4031:
        if (sub) {
          Sep3Node* first = tree.Root() ? tree.Root()->GetFirstChild() : nullptr;
          SublayerMainRock(c, layer, first ? first : n);
        } else {
          ErrorLine(c, 9102, text);
        }
        break;
      case 4080: {
        if (text.ends_with(u"%")) {
          ErrorLine(c, 4080, text);
          break;
        }
        Sep3Node* parent = n->ParentNode();
        if (sub) {
          if (Is(parent, kSep3Transition)) {
            Sep3Node* next = n->GetNextSibling();
            layer.FErrata.push_back(u"DF:" + Trimmed(text));
            layer.FErrata.push_back(u"DT:" + Trimmed(next ? next->Text() : text));
            DeleteWithEmptyParents(parent);
          } else {
            layer.FErrata.push_back(u"DT:" + Trimmed(text));
            layer.FErrata.push_back(u"DF:" + Trimmed(text));
            DeleteWithEmptyParents(n);
          }
          lastNode = nullptr;
          break;
        }
        if (SameText(field, u"S3BSBG")) {
          Sep3Node* removed = Is(parent, kSep3Transition) ? parent : n;
          ActMsg(c, 9125, {TSEP3TreeConverter::TreeText(removed)});
          DeleteWithEmptyParents(removed);
          lastNode = nullptr;
          break;
        }
        ErrorLine(c, 4080, text);
        break;
      }
      default: ErrorLine(c, uint16_t(number), text); break;
    }
  }
}

// ============================================================== sub-layers

namespace {

const std::pair<const char16_t*, const char16_t*> kFormerRenames[] = {
    {u"zwi", u"izw"}, {u"smi", u"smz"}, {u"slt", u"slo"},  {u"slrv", u"slrn"}, {u"shp", u"shu"},
    {u"shl", u"sho"}, {u"sfv", u"str"}, {u"nst", u"nes"},  {u"ls", u"lse"},     {u"lg", u"lw"},
    {u"lag", u"lw"},  {u"ktv", u"ktn"}, {u"knv", u"kni"},  {u"flas", u"fls"},   {u"en", u"enl"},
    {u"con", u"coc"}, {u"ban", u"bnk"}, {u"ag", u"agg"},   {u"ad", u"adi"}};

String ErrorKindOf(StringView field) {
  if (SameText(field, u"S3PETRO")) return u"P-Fehler (SART)";
  if (SameText(field, u"S3GENES")) return u"G-Fehler (SART)";
  if (SameText(field, u"S3STRAT")) return u"S-Fehler (SART)";
  if (SameText(field, u"S3ZUSAT")) return u"Z-Fehler (SART)";
  return String();
}

bool IsDepthRange(TSEP3TreeConverter& c, TStavixTreeSEP3& tree, Sep3Node* n) {
  if (!R::Is(n, kSep3Transition)) return false;
  Sep3Node* a = n->GetFirstChild();
  Sep3Node* b = a ? a->GetNextSibling() : nullptr;
  if (!a || !b || b->GetNextSibling()) return false;
  bool okA = false, okB = false;
  const double da = R::NumberOf(a->Text(), okA), db = R::NumberOf(b->Text(), okB);
  return okA && okB && R::IsNumberNode(c, a, true) && R::IsNumberNode(c, b, true) && tree.IsDepthInLayerBounds(da) &&
         tree.IsDepthInLayerBounds(db);
}

bool StopsSubLayer(TSEP3TreeConverter& c, TStavixTreeSEP3& tree, Sep3Node* n) {
  if (IsDepthRange(c, tree, n)) return true;
  Sep3Node* code = CodeOf(n);
  if (!code) return false;
  if (code == n && tree.IsSubLayerNode(n)) return true;
  // a "qn" or intensity code right in front of a former
  if (code == n && (n->Text().starts_with(u"qn") || R::HasTypeName(c, u"S3PETRO", R::PlainCode(c, n), u"Attri_int"))) {
    Sep3Node* next = n->GetNextSibling();
    if (R::IsCodeNode(next) && tree.IsSubLayerNode(next)) return true;
  }
  if (code->Text() == u"enl") return true;
  // the first lime-content grade (or a transition it opens)
  auto isLime = [&](Sep3Node* e) { return R::IsCodeNode(e) && R::HasTypeName(c, u"S3KALK", e->Text(), u"Grad_Kalk"); };
  if ((code == n || R::Is(n, kSep3Transition)) && isLime(code)) {
    for (Sep3Node* e = tree.Root(); e && e != n; e = e->GetNext())
      if (isLime(e)) return false;
    return true;
  }
  return false;
}

// Whether the layer-kind code admits the other one's kind as attribute.
bool FormerAdmits(const String& former, const String& other) {
  TSClass_Dictionary* sart = UsableDictionary(GlobalDictionaryRegistration(), u"S3SART");
  if (!sart) return false;
  const TSClass_DictionaryCode* a = sart->GetCodes()->SEARCH_SearchCode(former, false);
  const TSClass_DictionaryCode* b = sart->GetCodes()->SEARCH_SearchCode(other, false);
  if (!a || !b || !a->CodeTypes() || !b->CodeTypes()) return false;
  const TSClass_IDList* admitted = a->CodeTypes()->Attributes();
  const TSClass_IDList* types = b->CodeTypes()->Types();
  for (int i = 0; admitted && types && i < types->Count(); ++i)
    if (admitted->HasID(types->GetID(i))) return true;
  return false;
}

String JoinSiblings(const std::vector<Sep3Node*>& nodes) {
  String text;
  for (Sep3Node* n : nodes) {
    if (!text.empty()) text += u",";
    text += TSEP3TreeConverter::TreeText(n);
  }
  return text;
}

}  // namespace

void TSep3Rules::ExtractSublayers(TSEP3TreeConverter& c) {
  TStavixTreeSEP3& tree = c.m_Tree;
  Sep3Node* root = tree.Root();
  if (!root) return;
  const String field = c.FDefDict;
  const bool petro = SameText(field, u"S3PETRO");
  std::vector<const Sep3Node*> done;    // formers left in place
  std::vector<const Sep3Node*> merged;  // formers joined with the one behind them
  std::vector<const Sep3Node*> depthFormers;  // the "lg" made here for depths, never renamed
  // Depth ranges at the top level become the former "lg" in front of them.
  std::vector<Sep3Node*> ranges, singles, nestedRanges, nestedSingles;
  // The code a node describes, through the lists and groups above it.
  auto holderOf = [](Sep3Node* n) {
    Sep3Node* a = n->ParentNode();
    while (a && IsStructural(a) && !Is(a, kSep3Root)) a = a->ParentNode();
    return IsCodeNode(a) ? a : nullptr;
  };
  // A code with a class sign or taking counts keeps a range as its attribute.
  auto keepsRange = [&](Sep3Node* holder) {
    if (!holder) return true;
    if (!SignOf(holder->Text()).empty()) return true;
    const String code = PlainCode(c, holder);
    return HasTypeName(c, field, code, u"grad", 2) || HasTypeName(c, field, code, u"tiefe", 2) ||
           HasTypeName(c, field, code, u"zahl", 2);
  };
  for (Sep3Node* n = root->GetNext(); n; n = n->GetNext()) {
    if (IsDepthRange(c, tree, n)) {
      if (IsTopLevel(n->GetFirstChild())) ranges.push_back(n);
      else if (!keepsRange(holderOf(n))) nestedRanges.push_back(n);
    }
    // A single depth outside a transition is the range from it to itself;
    // at the top level it may carry the description of the sub-layer.
    const Sep3Node* described = AttributeGroup(n);
    const bool onlyDescribed = described && n->GetFirstChild() == described && !described->GetNextSibling();
    bool number = false;
    const double depth =
        IsCodeNode(n) && (!n->HasChildren() || (onlyDescribed && IsTopLevel(n))) ? NumberOf(n->Text(), number) : 0;
    if (!number || !IsNumberNode(c, n, true) || !tree.IsDepthInLayerBounds(depth) ||
        Is(n->ParentNode(), kSep3Transition))
      continue;
    if (IsTopLevel(n)) {
      singles.push_back(n);
    } else if (Sep3Node* holder = holderOf(n); holder && !HasTypeName(c, field, PlainCode(c, holder), u"tiefe", 2) &&
                                                !Admits(c, tree, holder, n) && !keepsRange(holder)) {
      nestedSingles.push_back(n);
    }
  }
  auto toRange = [&](Sep3Node* n) {
    Sep3Node* range = NewNode(c, n, String(1, kSep3Transition), snaInsert);
    n->MoveTo(range, snaAddChild);
    NewNode(c, range, n->Text(), snaAddChild);
    return range;
  };
  for (Sep3Node* n : singles) ranges.push_back(toRange(n));
  for (Sep3Node* n : nestedSingles) nestedRanges.push_back(toRange(n));
  // Below the top level the former "lg" takes the range, with the code or
  // the enumeration it stood in, as its attribute.
  for (Sep3Node* r : nestedRanges) {
    Sep3Node* p = r->ParentNode();
    if (Is(p, kSep3Attribute)) {
      Sep3Node* x = p->ParentNode();
      if (!IsCodeNode(x) || IsTopLevel(x)) continue;
      Sep3Node* former = NewNode(c, x, u"lg", snaInsert);
      depthFormers.push_back(former);
      p->MoveTo(former, snaAddChild);
      Sep3Node* enumeration = NewNode(c, r, String(1, kSep3Enumeration), snaInsert);
      r->MoveTo(enumeration, snaAddChild);
      x->MoveTo(enumeration, snaAddChild);
    } else if (Is(p, kSep3Enumeration) && Is(p->ParentNode(), kSep3Attribute) && IsCodeNode(p->ParentNode()->ParentNode())) {
      Sep3Node* group = p->ParentNode();
      Sep3Node* x = group->ParentNode();
      Sep3Node* former = IsTopLevel(x) ? NewNode(c, group, u"lg", snaAddChild) : NewNode(c, x, u"lg", snaInsert);
      depthFormers.push_back(former);
      Sep3Node* own = NewNode(c, former, String(1, kSep3Attribute), snaAddChild);
      r->MoveTo(p, snaAddChildFirst);
      p->MoveTo(own, snaAddChild);
    }
  }
  for (Sep3Node* n : ranges) {
    Sep3Node* former = NewNode(c, n, u"lg", snaInsert);
    depthFormers.push_back(former);
    if (Is(former->ParentNode(), kSep3Root)) {
      Sep3Node* enumeration = NewNode(c, former, String(1, kSep3Enumeration), snaInsert);
      former->MoveTo(enumeration, snaAddChild);
      n->MoveTo(enumeration, snaAddChild);
    }
    // The attributes of the range's end (of a single depth) describe the
    // sub-layer: they go below "lg", the range first.
    Sep3Node* described = nullptr;
    for (Sep3Node* e = n->GetFirstChild(); e && !described; e = e->GetNextSibling()) described = AttributeGroup(e);
    if (!described) continue;
    Sep3Node* own = NewNode(c, former, String(1, kSep3Attribute), snaAddChild);
    n->MoveTo(own, snaAddChild);
    Sep3Node* entries = described->GetFirstChild();
    Sep3Node* from = Is(entries, kSep3Enumeration) && !entries->GetNextSibling() ? entries : described;
    while (Sep3Node* e = from->GetFirstChild()) e->MoveTo(own, snaAddChild);
    DeleteNode(described);
  }
  Sep3Node* lastFront = nullptr;  // the mark in front of the last extracted part
  for (bool again = true; again;) {
    again = false;
    for (Sep3Node* f = root->GetNext(); f; f = f->GetNext()) {
      if (!IsCodeNode(f) || std::find(done.begin(), done.end(), f) != done.end()) continue;
      const bool joined = std::find(merged.begin(), merged.end(), f) != merged.end();
      if (!joined && !tree.IsSubLayerNode(f)) continue;
      String key = f->Text();
      if (petro && (key == u"c" || (key.size() == 2 && key[0] == u'c' && key[1] >= u'1' && key[1] <= u'5'))) {
        done.push_back(f);
        continue;
      }
      if (petro && (key == u"C" || key == u"B")) {
        Sep3Node* first = root;
        while (first && !IsCodeNode(first)) first = first->GetNext();
        if (first == f) {
          done.push_back(f);
          continue;
        }
      }
      if (!IsTopLevel(f) && std::find(depthFormers.begin(), depthFormers.end(), f) == depthFormers.end()) {
        bool renamed = false;
        for (const auto& [from, to] : kFormerRenames)
          if (key == from) {
            f->SetText(to);
            renamed = true;
          }
        if (renamed) {
          done.push_back(f);
          continue;
        }
      }
      // A former without attributes in an enumeration below the top level
      // takes the enumeration's place (or that of a "qn" code holding it)
      // and the enumeration becomes its content; "qn" codes give it their digit.
      if (!joined && !AttributeGroup(f) && Is(f->ParentNode(), kSep3Enumeration) && !IsTopLevel(f)) {
        Sep3Node* enumeration = f->ParentNode();
        auto isQn = [](const Sep3Node* n) { return IsCodeNode(n) && n->Text().size() == 3 && n->Text().starts_with(u"qn"); };
        if (Sep3Node* prev = f->GetPrevSibling(); isQn(prev)) {
          f->SetText(f->Text() + prev->Text()[2]);
          DeleteNode(prev);
        }
        Sep3Node* place = enumeration;
        if (Is(enumeration->ParentNode(), kSep3Attribute) && isQn(enumeration->ParentNode()->ParentNode())) {
          place = enumeration->ParentNode()->ParentNode();
          f->SetText(f->Text() + place->Text()[2]);
        }
        f->MoveTo(place, snaInsert);
        Sep3Node* content = NewNode(c, f, String(1, kSep3Attribute), snaAddChild);
        if (enumeration->HasChildren()) {
          enumeration->MoveTo(content, snaAddChild);
        } else {
          DeleteNode(enumeration);
        }
        if (place != enumeration) DeleteNode(place);
        key = f->Text();
      }
      // A former right behind it (or behind a "qn" or intensity code) that
      // one of the two admits as attribute in the layer kinds joins it:
      // "admitting(admitted)".
      Sep3Node* next = f->GetNextSibling();
      Sep3Node* between = nullptr;
      if (IsCodeNode(next) && !tree.IsSubLayerNode(next) &&
          (next->Text().starts_with(u"qn") || HasTypeName(c, u"S3PETRO", PlainCode(c, next), u"Attri_int"))) {
        if (Sep3Node* after = next->GetNextSibling(); IsCodeNode(after) && tree.IsSubLayerNode(after)) {
          between = next;
          next = after;
        }
      }
      if (!joined && IsCodeNode(next) && tree.IsSubLayerNode(next)) {
        const bool fAdmits = FormerAdmits(key, next->Text()), nextAdmits = FormerAdmits(next->Text(), key);
        if (fAdmits || nextAdmits) {
          f->SetText(fAdmits ? key + u"(" + next->Text() + u")" : next->Text() + u"(" + key + u")");
          if (Sep3Node* group = AttributeGroup(next)) {
            while (Sep3Node* e = group->GetFirstChild()) AppendAttribute(c, f, e);
          }
          DeleteNode(next);
          if (between) DeleteNode(between);
          merged.push_back(f);
          again = true;
          break;
        }
      }
      // A kind or intensity code in front of the former that combines with
      // it the same way is folded into it (also across a supplement code).
      {
        auto foldable = [&](Sep3Node* n) {
          if (!IsCodeNode(n) || tree.IsSubLayerNode(n)) return false;
          const String code = PlainCode(c, n);
          return (HasTypeName(c, u"S3PETRO", code, u"Art_B") || HasTypeName(c, u"S3PETRO", code, u"Attri_int")) &&
                 (FormerAdmits(key, code) || FormerAdmits(code, key));
        };
        Sep3Node* prev = f->GetPrevSibling();
        Sep3Node* supplement = nullptr;
        if (IsCodeNode(prev) && !foldable(prev) && HasTypeName(c, u"S3PETRO", PlainCode(c, prev), u"Ergaenz_Allg")) {
          supplement = prev;
          prev = prev->GetPrevSibling();
        }
        if (foldable(prev)) {
          const String code = PlainCode(c, prev);
          f->SetText(FormerAdmits(key, code) ? key + u"(" + code + u")" : code + u"(" + key + u")");
          key = f->Text();
          DeleteNode(prev);
          if (supplement) DeleteNode(supplement);
        }
      }
      // The sub-layer text: the former's attributes, the code it describes,
      // the codes behind it or the code in front of it.
      TDirections direction = TDirections::Direction_ChildDown;
      String text;
      Sep3Node* group = AttributeGroup(f);
      Sep3Node* removed = Is(f->ParentNode(), kSep3Transition) ? f->ParentNode() : f;
      TSubSchicht* layer = nullptr;
      if (group && group->HasChildren()) {
        text = TSEP3TreeConverter::TreeText(group);
        layer = c.FSubschichtList.AddSchicht(key, text, direction, field);
        layer->SetTreeAndNode(f);
      } else if (Is(f->ParentNode(), kSep3Attribute) && IsCodeNode(f->ParentNode()->ParentNode())) {
        direction = TDirections::Direction_ChildUp;
        Sep3Node* described = f->ParentNode()->ParentNode();
        text = described->Text();
        layer = c.FSubschichtList.AddSchicht(key, text, direction, field);
        removed = Is(described->ParentNode(), kSep3Transition) ? described->ParentNode() : described;
      } else {
        Sep3Node* anchor = removed;
        std::vector<Sep3Node*> taken;
        // The sibling behind the former, then the nodes after it up to the next stopping node.
        for (Sep3Node* s = anchor->GetNextSibling(); s; s = s->GetNextSibling()) {
          if (Is(s, kSep3Attribute)) continue;
          const bool former = IsCodeNode(s) && tree.IsSubLayerNode(s);
          if (former || (!taken.empty() && StopsSubLayer(c, tree, s))) break;
          taken.push_back(s);
        }
        direction = TDirections::Direction_Forward;
        if (taken.empty() && !HasTypeName(c, field, key, u"PetH_")) {
          Sep3Node* before = anchor->GetPrevSibling();
          const bool opensTop = before && Is(before, kSep3Transition) && Is(before->ParentNode(), kSep3Enumeration) &&
                                Is(before->ParentNode()->ParentNode(), kSep3Root) &&
                                before->ParentNode()->GetFirstChild() == before;
          if (before && !Is(before, kSep3Attribute) && !opensTop) {
            taken.push_back(before);
            direction = TDirections::Direction_Backward;
          }
        }
        if (taken.empty()) {
          done.push_back(f);
          continue;
        }
        text = JoinSiblings(taken);
        Sep3Node* holder = NewNode(c, f, String(1, kSep3Attribute), snaAddChild);
        for (Sep3Node* s : taken) s->MoveTo(holder, snaAddChild);
        layer = c.FSubschichtList.AddSchicht(key, text, direction, field);
        layer->SetTreeAndNode(f);
      }
      if (!c.FWithInterpretation) ++c.m_stat.FSubLayerCnt;
      ActMsg(c, 9287, {key});
      Sep3Node* parent = removed->ParentNode();
      // The node in front of the extracted part, when it is an empty
      // transition or attribute mark, goes when the walk ends.
      Sep3Node* front = removed->GetPrev();
      lastFront = front && !front->HasChildren() && (Is(front, kSep3Transition) || Is(front, kSep3Attribute)) ? front : nullptr;
      DeleteNode(removed);
      // A list left empty goes, and so does the attribute group it leaves empty.
      if (parent && R::IsList(parent) && !Is(parent->ParentNode(), kSep3Root) && !parent->HasChildren()) {
        Sep3Node* above = parent->ParentNode();
        if (parent == lastFront) lastFront = nullptr;
        DeleteNode(parent);
        parent = above;
      }
      if (parent && Is(parent, kSep3Attribute) && !parent->HasChildren()) {
        if (parent == lastFront) lastFront = nullptr;
        DeleteNode(parent);
      }
      again = true;
      break;
    }
  }
  // Later steps may have freed or filled the mark: it is looked up in the
  // tree, never read through the kept pointer.
  if (lastFront) {
    for (Sep3Node* n = root->GetNext(); n; n = n->GetNext()) {
      if (n != lastFront) continue;
      if (!n->HasChildren() && (Is(n, kSep3Transition) || Is(n, kSep3Attribute))) DeleteNode(n);
      break;
    }
  }
}

void TSep3Rules::SublayerMainRock(TSEP3TreeConverter& c, TSchicht& layer, Sep3Node* first) {
  if (!first) return;
  auto* sub = dynamic_cast<TSubSchicht*>(&layer);
  String key = sub ? sub->FSARTKey : String();
  if (const size_t p = key.find_first_of(u"(?"); p != String::npos) key.resize(p);
  while (!key.empty() && key.back() >= u'0' && key.back() <= u'9') key.pop_back();
  Sep3Node* n = first;
  const bool isCode = IsCodeNode(n);
  const String code = isCode ? PlainCode(c, n) : String();
  const bool kindAB = HasTypeName(c, u"S3SART", key, u"Sart_A") || HasTypeName(c, u"S3SART", key, u"Sart_B");
  if (!kindAB && isCode && !HasTypeName(c, u"S3FARBE", code, u"Farbe_")) {
    String generic = u"UE";
    if (HasTypeName(c, c.FDefDict, code, u"PetN_S")) generic = u"Kla";
    else if (HasTypeName(c, c.FDefDict, code, u"PetN_O")) generic = u"Bio";
    else if (HasTypeName(c, c.FDefDict, code, u"Min_")) generic = u"Min";
    else if (HasTypeName(c, c.FDefDict, code, u"Fossil_")) generic = u"Fo";
    Sep3Node* main = NewNode(c, n, generic, snaInsert);
    Sep3Node* group = NewNode(c, main, String(1, kSep3Attribute), snaAddChild);
    n->MoveTo(group, snaAddChild);
    return;
  }
  String rock = HasTypeName(c, c.FDefDict, key, u"PetH_") ? key : c.m_stat.FMainRock;
  if (rock.empty()) return;
  auto addRock = [&](Sep3Node* destination, uint8_t mode) {
    if (rock.find(u'-') == String::npos) return NewNode(c, destination, rock, mode);
    Sep3Node* transition = NewNode(c, destination, String(1, kSep3Transition), mode);
    StringList parts;
    SplitByChar(rock, u'-', parts, true, true);
    for (const String& p : parts) NewNode(c, transition, p, snaAddChild);
    return transition;
  };
  if (isCode) {
    Sep3Node* main = addRock(n, snaInsert);
    Sep3Node* group = AttributeGroup(main) ? AttributeGroup(main) : NewNode(c, main, String(1, kSep3Attribute), snaAddChild);
    n->MoveTo(group, snaAddChild);
  } else if (Is(n, kSep3Enumeration)) {
    addRock(n, snaAddChildFirst);
  }
}

void TSEP3TreeConverter::MakeSublayers(double ok, double uk) {
  using Rules = TSep3Rules;
  const String mainField = FDefDict;
  for (int i = 0; i < FSubschichtList.Count(); ++i) {
    TSubSchicht* layer = FSubschichtList.Item(i);
    FErrList.clear();
    FActList.clear();
    FKlarList.clear();
    layer->FOriginal = layer->FSchicht;
    FDefDict = layer->FSrcFieldDc;
    FDictionary = FieldDictionary(FDefDict);
    if (!FDictionary) continue;
    if (layer->HasTree()) {
      TSClass_StavixTreeNode* former = nullptr;
      m_Tree.DefDict = FDefDict;
      m_Tree.OK = ok;
      m_Tree.UK = uk;
      layer->GetTreeAndNode(m_Tree, former);
      // The former's attribute group becomes the top node, as an enumeration.
      if (former) {
        TSClass_StavixTreeNode* group = Rules::AttributeGroup(former);
        if (group) {
          group->MoveTo(former, snaInsert);
          Rules::DeleteNode(former);
          group->SetText(String(1, kSep3Enumeration));
          TSClass_StavixTreeNode* inner = group->GetFirstChild();
          if (inner && Rules::Is(inner, kSep3Enumeration) && !inner->GetNextSibling()) {
            while (TSClass_StavixTreeNode* e = inner->GetFirstChild()) e->MoveTo(group, snaAddChild);
            Rules::DeleteNode(inner);
          }
        } else {
          Rules::DeleteNode(former);
        }
      }
      layer->FOriginal = TreeText(m_Tree.Root());
      m_Tree.ChangeToSublayer();
    } else {
      const int32_t mainError = m_stat.FHSErrCode;
      const bool built = Rules::BuildTree(*this, Rules::Protect(layer->FSchicht), ok, uk, true);
      if (!built && m_stat.FHSErrCode != mainError) {
        // The error belongs to the sub-layer, not to the main layer.
        layer->FFehler = m_stat.FHSErrCode;
        m_stat.FHSErrCode = mainError;
        continue;
      }
    }
    if (layer->FOriginal.size() == 1 &&
        (layer->FOriginal[0] == kSep3Attribute || layer->FOriginal[0] == kSep3Blank))
      layer->FOriginal.clear();
    if (!m_Tree.Root()) continue;
    Rules::RestoreQuotes(*this);
    Rules::ConvertFreeTexts(*this);
    // Depths at the start of the sub-layer become its depth lines.
    auto firstCode = [&]() {
      TSClass_StavixTreeNode* n = m_Tree.Root();
      while (n && !Rules::IsCodeNode(n)) n = n->GetNext();
      return n;
    };
    if (TSClass_StavixTreeNode* first = firstCode(); first && Rules::Is(first->ParentNode(), kSep3Transition)) {
      TSClass_StavixTreeNode* range = first->ParentNode();
      TSClass_StavixTreeNode* second = first->GetNextSibling();
      bool okA = false, okB = false;
      Rules::NumberOf(first->Text(), okA);
      if (second) Rules::NumberOf(second->Text(), okB);
      if (okA && okB) {
        layer->FErrata.push_back(u"DF:" + Trimmed(first->Text()));
        layer->FErrata.push_back(u"DT:" + Trimmed(second->Text()));
        Rules::DeleteNode(range);
      }
    }
    if (TSClass_StavixTreeNode* first = firstCode()) {
      bool okA = false;
      Rules::NumberOf(first->Text(), okA);
      if (okA && !first->HasChildren()) {
        layer->FErrata.push_back(u"DF:" + Trimmed(first->Text()));
        layer->FErrata.push_back(u"DT:" + Trimmed(first->Text()));
        Rules::DeleteNode(first);
      }
    }
    if (SameText(FDefDict, u"S3PETRO")) {
      bool hasMain = false;
      for (TSClass_StavixTreeNode* n = m_Tree.Root(); n && !hasMain; n = n->GetNext())
        hasMain = Rules::IsCodeNode(n) && m_Tree.CheckTyp(n, u"29");
      TSClass_StavixTreeNode* top = m_Tree.Root()->GetFirstChild();
      if (!hasMain && top) Rules::SublayerMainRock(*this, *layer, top);
    }
    m_Tree.ChangeInhalt(layer->FSchicht);
    layer->FFehler = Rules::CheckAndRepair(*this, *layer, true);
    if (!FErrList.empty()) {
      String lines;
      for (const String& l : FErrList) lines += (lines.empty() ? u"" : u"\r\n") + l;
      layer->FFehlerText = lines;
      layer->FFehlerTyp = ErrorKindOf(FDefDict);
      m_stat.FSubSchichtError.insert(m_stat.FSubSchichtError.end(), FErrList.begin(), FErrList.end());
      if (!FWithInterpretation) ++m_stat.FErrSubLayerCnt;
    }
    if (layer->FFehler == 0) {
      layer->FSchicht = TreeText(m_Tree.Root());
      if (!FWithInterpretation) ++m_stat.FsuccSubLayerCnt;
    }
    auto joined = [](const StringList& list) {
      String out;
      for (const String& l : list) out += (out.empty() ? u"" : u"\r\n") + l;
      return out;
    };
    layer->FActText = joined(FActList);
    layer->FKlarText = joined(FKlarList);
  }
  FDefDict = mainField;
  FDictionary = FieldDictionary(FDefDict);
}

// ============================================================== petrography from genesis

// Cuts every quoted part out of the text, with the characters joined to it
// up to the separators around it (",", ";", an opening bracket before it,
// a closing bracket behind it outside brackets of its own); an unclosed quote
// is closed at the end. Empty brackets and separators left behind go too.
static String CutQuotedParts(const String& text, StringList& removed) {
  auto separatorBefore = [](char16_t ch) { return ch == u',' || ch == u';' || ch == u'('; };
  String rest;
  size_t i = 0;
  while (i < text.size()) {
    const size_t open = text.find(u'\'', i);
    if (open == String::npos) {
      rest.append(text, i, String::npos);
      break;
    }
    rest.append(text, i, open - i);
    // the characters joined in front of it go with it
    size_t start = rest.size();
    while (start > 0 && !separatorBefore(rest[start - 1])) --start;
    String part = rest.substr(start) + u"'";
    rest.resize(start);
    size_t j = open + 1;
    const size_t close = text.find(u'\'', j);
    if (close == String::npos) {
      part += text.substr(j) + u"'";
      j = text.size();
    } else {
      part += text.substr(j, close + 1 - j);
      j = close + 1;
      int depth = 0;
      for (; j < text.size(); ++j) {
        const char16_t ch = text[j];
        if (depth == 0 && (ch == u',' || ch == u';' || ch == u')')) break;
        if (ch == u'\'') {
          // a further quoted stretch joined to this part
          const size_t again = text.find(u'\'', j + 1);
          const size_t end = again == String::npos ? text.size() : again + 1;
          part += text.substr(j, end - j);
          if (again == String::npos) part += u"'";
          j = end - 1;
          continue;
        }
        if (ch == u'(') ++depth;
        if (ch == u')') --depth;
        part += ch;
      }
    }
    removed.push_back(part);
    i = j;
  }
  // empty brackets and separators left behind
  String out;
  for (const char16_t ch : rest) {
    const bool separator = ch == u',' || ch == u';';
    if (separator) {
      if (out.empty() || out.back() == u'(' || out.back() == u',' || out.back() == u';') continue;
    } else if (ch == u')') {
      while (!out.empty() && (out.back() == u',' || out.back() == u';')) out.pop_back();
      if (!out.empty() && out.back() == u'(') {
        out.pop_back();
        continue;
      }
    }
    out += ch;
  }
  while (!out.empty() && (out.back() == u',' || out.back() == u';')) out.pop_back();
  return out;
}


bool TSEP3TreeConverter::ExtractPetroFromGenese(String& petro, String& genese) {
  using Rules = TSep3Rules;
  if (petro.find(u';') != String::npos) return false;
  const String field = FDefDict;
  struct Restore {
    TSEP3TreeConverter& c;
    String field;
    ~Restore() {
      c.FDefDict = field;
      c.FDictionary = FieldDictionary(field);
      if (c.m_Tree.GetItems()) c.m_Tree.GetItems()->FreeAll();
    }
  } restore{*this, field};
  FDefDict = u"S3PETRO";
  FDictionary = FieldDictionary(FDefDict);
  String oldPetro = petro;
  bool hasH = false;
  if (!oldPetro.empty()) {
    Rules::BuildTree(*this, Rules::Protect(oldPetro), 0, 0, false);
    for (TSClass_StavixTreeNode* n = m_Tree.Root(); n; n = n->GetNext()) {
      if (!Rules::IsCodeNode(n)) continue;
      if (n->Text() == u"h") hasH = true;
      if (oldPetro != u"KA" && Rules::SignOf(n->Text()).empty() && m_Tree.CheckTyp(n, u"29")) return false;
    }
    // A petrography written as free text: its quoted parts are listed and left out.
    if (oldPetro.size() >= 2 && oldPetro.front() == u'\'' && oldPetro.back() == u'\'') {
      StringList removed;
      oldPetro = CutQuotedParts(oldPetro, removed);
      for (const String& part : removed) FKlarList.push_back(Rules::Prefix(*this) + part);
    }
  }
  static const char16_t* const kTopsoil[] = {u"bo", u"Abo", u"Wbo", u"'Mutterboden'"};
  FDefDict = u"S3GENES";
  FDictionary = FieldDictionary(FDefDict);
  const String g = Rules::Normalise(Rules::Protect(Trim(genese)));
  if (!FDictionary || g.empty()) return false;
  Rules::BuildTree(*this, g, 0, 0, false);
  Rules::RestoreQuotes(*this);
  String term;
  std::vector<TSClass_StavixTreeNode*> terms;
  for (TSClass_StavixTreeNode* n = m_Tree.Root(); n; n = n->GetNext())
    if (Rules::IsCodeNode(n) && Rules::HasTypeName(*this, u"S3GENES", n->Text(), u"Genese_PG")) terms.push_back(n);
  for (TSClass_StavixTreeNode* n : terms) {
    if (term.empty()) term = n->Text();
    else if (Rules::Is(n->ParentNode(), kSep3Enumeration)) term += u"," + n->Text();
    else if (Rules::Is(n->ParentNode(), kSep3Transition)) term += u"-" + n->Text();
    Rules::DeleteNode(n);
  }
  bool topsoil = false;
  if (term.empty()) {
    const String whole = Trim(genese);
    for (const char16_t* t : kTopsoil)
      if (whole == t) term = whole, topsoil = true;
  }
  if (term.empty()) return false;
  String inserted;
  if (oldPetro.empty() || oldPetro == u"KA") {
    inserted = u"G:" + term;
    petro = inserted;
  } else if (topsoil) {
    inserted = hasH ? u"Lc" : u"Lc,h";
    petro = inserted + u";" + oldPetro;
  } else {
    inserted = u"G:" + term;
    petro = inserted + u";" + oldPetro;
  }
  FDefDict = u"S3PETRO";
  Rules::ActMsg(*this, 9273, {inserted});
  genese = TreeText(m_Tree.Root());
  return true;
}

}  // namespace stavix
