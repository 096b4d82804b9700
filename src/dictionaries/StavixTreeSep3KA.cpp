// The rules of the KA soil dictionaries, checked on the code tree after the
// steps common to both syntaxes: which code types may stand where, how many
// codes a field takes, and which codes must or must not carry a quantity digit.
#include <initializer_list>
#include <vector>

#include "core/Ext_Str.h"
#include "dictionaries/StavixTreeSep3.h"

namespace stavix {

namespace {

using Node = TSClass_StavixTreeNode;

bool IsKAOneOf(StringView d, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (SameText(d, n)) return true;
  return false;
}

bool IsEnumeration(const Node* n) { return TStavixTreeSEP3::NodeNameIs(n, kSep3Enumeration); }
bool IsTransition(const Node* n) { return TStavixTreeSEP3::NodeNameIs(n, kSep3Transition); }

// The rule checks of one tree.
struct TKARules {
  TStavixTreeSEP3& Tree;
  TTS_ValidInfo& Info;
  Node* Root;
  Node* Top;  // the top element (the root's only child)

  // Records the error number and returns the node to blame. A null node is replaced by the root,
  // because CheckKARules reads a null result as no objection and the failure would otherwise be
  // lost.
  Node* Fail(Node* n, int32_t error) {
    Info.ErrorNumber = error;
    return n ? n : Root;
  }
  bool Code(Node* n, TSEP3_NodeCodeInfo& info) { return n && Tree.GetNodeCodeInfo(n, info); }
  bool IsCode(Node* n) {
    TSEP3_NodeCodeInfo info;
    return Code(n, info);
  }
  // True when the code has at least one of the types. Null and nodes that are no code give false,
  // so a negated test rejects them too.
  bool Typed(Node* n, std::initializer_list<uint32_t> ids) {
    TSEP3_NodeCodeInfo info;
    if (!Code(n, info)) return false;
    for (uint32_t id : ids)
      if (info.HasType(id)) return true;
    return false;
  }
  bool HasDigit(Node* n) {
    TSEP3_NodeCodeInfo info;
    return Code(n, info) && info.Zahl != 0;
  }
  // The elements of the top: the children of a top enumeration, else the top itself.
  std::vector<Node*> TopElements() {
    std::vector<Node*> r;
    if (IsEnumeration(Top)) {
      for (Node* c = Top->GetFirstChild(); c; c = c->GetNextSibling())
        if (!TStavixTreeSEP3::NodeIsAttributChar(c)) r.push_back(c);
    } else if (Top) {
      // A transition is not unpacked: it counts as one element, and AllTyped looks at its codes
      // where a rule allows one.
      r.push_back(Top);
    }
    return r;
  }
  // Code nodes in depth-first order.
  std::vector<Node*> Codes() {
    std::vector<Node*> r;
    for (Node* n = Root; n; n = n->GetNext())
      if (IsCode(n)) r.push_back(n);
    return r;
  }
  // The codes of a transition, or the element itself.
  bool AllTyped(Node* element, std::initializer_list<uint32_t> ids) {
    if (!IsTransition(element)) return Typed(element, ids);
    for (Node* c = element->GetFirstChild(); c; c = c->GetNextSibling())
      if (IsCode(c) && !Typed(c, ids)) return false;
    return true;
  }
  int CountNamed(bool (*is)(const Node*)) {
    int count = 0;
    for (Node* n = Root; n; n = n->GetNext())
      if (is(n)) ++count;
    return count;
  }

  // No grandparent, or the root as grandparent, means the code is the top element or stands
  // directly below it. Deeper codes fail only when their parent lies in an enumeration.
  Node* AppearanceCodes(const String& d, int part) {
    for (Node* n : Codes()) {
      if (!Typed(n, {6, 7, 58})) continue;
      Node* parent = n->ParentNode();
      Node* grand = parent ? parent->ParentNode() : nullptr;
      if ((!grand || grand == Root) && part == 1 && IsKAOneOf(d, {u"KABHYDRO", u"KABHYDRR"})) return Fail(n, 9253);
      if (IsEnumeration(grand) &&
          IsKAOneOf(d, {u"KABHUMUS", u"KABKALK", u"KABFEUCH", u"KABHORIZ", u"KABGEFOR", u"KABWURZL"}))
        return Fail(n, 9258);
    }
    return nullptr;
  }

  // The next sibling of an element with an attribute group must have one too, unless it is itself
  // such a group. So elements without a group can only stand before those with one: a, b(c)
  // passes, while in a(c), b the node b is reported.
  Node* NoCodeAfterAttributes() {
    for (Node* n = Root; n; n = n->GetNext()) {
      Node* group = nullptr;
      if (!TStavixTreeSEP3::HasDirectAttribut(n, group)) continue;
      Node* s = n->GetNextSibling();
      if (s && !TStavixTreeSEP3::NodeIsAttributChar(s) && !TStavixTreeSEP3::HasDirectAttribut(s, group))
        return Fail(s, 9259);
    }
    return nullptr;
  }

  Node* DistributionForms() {
    std::vector<Node*> formCodes;
    for (Node* n : Codes()) {
      if (!Typed(n, {6, 7})) continue;
      Node* parent = n->ParentNode();
      Node* grand = parent ? parent->ParentNode() : nullptr;
      if (!grand || IsEnumeration(grand)) continue;
      int kind = 0;
      for (Node* c = grand->GetFirstChild(); c; c = c->GetNextSibling()) {
        if (!IsCode(c)) continue;
        const int own = Typed(c, {3}) ? 3 : Typed(c, {4}) ? 4 : 0;
        if (c == grand->GetFirstChild()) {
          // The first child fixes the kind for its siblings: after a first code of type 3, one of
          // type 4 fails. If the first child has neither type, the kind stays 0 and a later 3 or 4
          // fails.
          kind = own;
          continue;
        }
        if (own != 0 && own != kind) return Fail(c, 9246);
      }
    }
    for (Node* n : Codes()) {
      Node* group = nullptr;
      // One code of type 3 or 4 with an attribute group is enough. Without one the error goes to
      // the root, since no single code is to blame.
      if (Typed(n, {3, 4}) && TStavixTreeSEP3::HasAttribut(n, group)) return nullptr;
    }
    return Fail(Root, 9255);
  }

  Node* ForestCodes() {
    if (IsTransition(Top)) {
      std::vector<Node*> codes;
      for (Node* c = Top->GetFirstChild(); c; c = c->GetNextSibling())
        if (IsCode(c)) codes.push_back(c);
      if (codes.empty()) return nullptr;
      // A leading 59 is optional. Then comes a run of types 44 and 43, and codes of type 45 may
      // follow if the run held a 44: 59, 44, 45 passes, while 59, 43, 45 fails at the last code.
      size_t i = Typed(codes[0], {59}) ? 1 : 0;
      if (i == 0 && !Typed(codes[0], {44, 43})) return Fail(codes[0], 9247);
      bool held44 = false;
      for (; i < codes.size() && Typed(codes[i], {44, 43}); ++i) held44 = held44 || Typed(codes[i], {44});
      // The last code of the run, or the leading 59 when no run follows. A code can have several
      // types, so one in the run may also be of type 45, which is refused below.
      const size_t runEnd = i == 0 ? 0 : i - 1;
      for (; i < codes.size(); ++i)
        if (!held44 || !Typed(codes[i], {45})) return Fail(codes[i], 9247);
      if (Typed(codes[runEnd], {45})) return Fail(codes[runEnd], 9252);
      return nullptr;
    }
    if (IsEnumeration(Top)) {
      const std::vector<Node*> e = TopElements();
      if (e.empty() || !Typed(e[0], {59})) return nullptr;
      // The second element may be a transition, since AllTyped looks inside it. Both failures are
      // reported at the first element, whose type 59 brought these rules into force.
      if (e.size() > 1 && !AllTyped(e[1], {44})) return Fail(e[0], 9247);
      if (e.size() > 2 && !Typed(e[2], {45})) return Fail(e[0], 9247);
      if (e.size() > 3) return Fail(e[3], 9263);
      return nullptr;
    }
    if (Typed(Top, {45})) return Fail(Top, 9252);
    return nullptr;
  }

  Node* Horizons() {
    if (IsEnumeration(Top)) {
      Node* first = Top->GetFirstChild();
      if (!Typed(first, {61, 60})) return Fail(first, 9248);
      return nullptr;
    }
    if (IsTransition(Top)) {
      Node* first = Top->GetFirstChild();
      if (Typed(first, {61, 60})) return Fail(first, 9250);
      return nullptr;
    }
    int count = 0;
    for (Node* n = Top; n; n = n->GetNext())
      if (Typed(n, {2}) && ++count == 3) return Fail(n, 9249);
    return nullptr;
  }

  Node* SoilTypes() {
    // These limits hold for the whole tree, nested markers included. They are tested first, so
    // such an error hides any digit error.
    if (CountNamed(&TStavixTreeSEP3::NodeIsAttributChar) > 1) return Fail(Top, 9265);
    if (CountNamed(&IsEnumeration) > 1) return Fail(Top, 9266);
    if (CountNamed(&IsTransition) > 2) return Fail(Top, 9267);
    auto lastCode = [](Node* n) { return IsTransition(n) ? n->GetLastChild() : n; };
    Node* remembered = nullptr;
    Node* enumeration = nullptr;
    // One walk: whichever of a long transition and the enumeration comes
    // first decides.
    for (Node* n = Top; n; n = n->GetNext()) {
      if (IsTransition(n)) {
        int codes = 0;
        for (Node* c = n->GetFirstChild(); c; c = c->GetNextSibling())
          if (IsCode(c)) ++codes;
        if (codes > 3) return Fail(n->GetFirstChild(), 9254);
      }
      if (IsEnumeration(n) && !enumeration) {
        enumeration = n;
        std::vector<Node*> elements;
        for (Node* c = enumeration->GetFirstChild(); c; c = c->GetNextSibling()) elements.push_back(c);
        if (elements.size() > 2) return Fail(elements[2], 9266);
        // The code that must carry the digit: the first element, or its last code if it is a
        // transition, so for A-B, C it is B.
        remembered = lastCode(elements.front());
        if (!HasDigit(remembered)) return Fail(remembered, 9260);
      }
    }
    if (!enumeration) {
      // Without an enumeration, the last code of each attribute group needs a digit, and so does
      // the last code of the top, reached through nested transitions.
      for (Node* g = Root; g; g = g->GetNext()) {
        if (!TStavixTreeSEP3::NodeIsAttributChar(g)) continue;
        Node* last = lastCode(g->GetLastChild());
        if (last && !HasDigit(last)) return Fail(last, 9260);
      }
      Node* element = Top;
      while (IsTransition(element)) element = element->GetLastChild();
      remembered = element;
      if (!HasDigit(remembered)) {
        Node* lastNode = Root;
        while (Node* c = lastNode->GetLastChild()) lastNode = c;
        return Fail(remembered ? remembered : lastNode, 9260);
      }
    }
    for (Node* n : Codes()) {
      // Digits elsewhere are refused, except on attributes and on a code whose first child is a
      // transition: in A2-B3, B is the remembered code and A fails.
      if (n == remembered || !HasDigit(n) || TStavixTreeSEP3::IsAttribut(n)) continue;
      if (!IsTransition(n->GetFirstChild())) return Fail(n, 9261);
    }
    return nullptr;
  }

  // The elements of the top must follow the sequence of type sets (a missing
  // element ends it); more elements than sets fail at the first extra one
  // when extraError is set.
  Node* Sequence(std::initializer_list<std::initializer_list<uint32_t>> sets, int32_t error, bool atRoot,
                 int32_t extraError) {
    const std::vector<Node*> e = TopElements();
    size_t i = 0;
    for (const auto& ids : sets) {
      if (i >= e.size()) return nullptr;
      // With atRoot set, the root is blamed instead of the element. For the sets {30}, {20} a lone
      // 30 passes, and 30, 20, 20 fails at the third element if extraError is given.
      if (!Typed(e[i], ids)) return Fail(atRoot ? Root : e[i], error);
      ++i;
    }
    if (extraError != 0 && i < e.size()) return Fail(e[i], extraError);
    return nullptr;
  }

  Node* MoistureCodes() {
    int count = 0;
    for (Node* n : Codes())
      if (Typed(n, {56}) && ++count == 3) return Fail(n, 9262);
    return nullptr;
  }

  Node* HumusLevels() {
    if (!IsEnumeration(Top)) return nullptr;
    const std::vector<Node*> e = TopElements();
    if (e.size() < 2 || !Typed(e[0], {16})) return nullptr;
    Node* group = nullptr;
    // HasDirectAttribut fills in the group, so the test of the group's first child has to come
    // last.
    if (!Typed(e[1], {16}) || !TStavixTreeSEP3::HasDirectAttribut(e[1], group) || !Typed(group->GetFirstChild(), {6}))
      return Fail(e[1], 9269);
    return nullptr;
  }

  Node* WaterCodes(uint32_t type, int part) {
    Node* group = nullptr;
    if (Top) TStavixTreeSEP3::HasDirectAttribut(Top, group);
    if (group) {
      // Codes in front of the group must be of the wanted type. A top that is no enumeration gives
      // a single round, because the step then yields null.
      for (Node* c = IsEnumeration(Top) ? Top->GetFirstChild() : Top; c && c != group;
           c = IsEnumeration(Top) ? c->GetNextSibling() : nullptr)
        if (!Typed(c, {type})) return Fail(c, 9268);
      if (!Typed(group->GetFirstChild(), {6, 7})) return Fail(group->GetFirstChild(), 9268);
      return nullptr;
    }
    if (part == 1) return Fail(Top, 9268);
    const std::vector<Node*> e = TopElements();
    if (e.empty()) return nullptr;
    if (!Typed(e[0], {type})) return Fail(e[0], 9268);
    if (!HasDigit(e[0])) return Fail(e[0], 9260);
    size_t i = 1;
    // Types 7 and 20 are optional but keep this order: 17, 20 passes, while 17, 20, 7 leaves the 7
    // over and fails there.
    if (i < e.size() && Typed(e[i], {7})) ++i;
    if (i < e.size() && Typed(e[i], {20})) ++i;
    if (i < e.size()) return Fail(e[i], 9268);
    return nullptr;
  }
};

}  // namespace

// Returns the node to blame, with the number in info, or null if no rule objects or the tree is
// empty. Only the first broken rule is reported, so the order of the calls decides which error
// appears: checks shared by several dictionaries run before those for a single one.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckKARules(TTS_ValidInfo& info, int partIndex) {
  TSClass_StavixTreeNode* root = Root();
  if (!root || !root->GetFirstChild()) return nullptr;
  TKARules r{*this, info, root, root->GetFirstChild()};
  const String& d = DefDict;
  if (IsKAOneOf(d, {u"KABBODSO", u"KABHUMUS", u"KABHYDRO", u"KABHYDRR", u"KABKALK", u"KABFEUCH", u"KABHORIZ",
                    u"KABGEFOR", u"KABWURZL"}))
    if (auto* n = r.AppearanceCodes(d, partIndex)) return n;
  if (IsKAOneOf(d, {u"KABHUMUS", u"KABKALK", u"KABFEUCH", u"KABWURZL", u"KABBMENG"}))
    if (auto* n = r.NoCodeAfterAttributes()) return n;
  if (SameText(d, u"KABBODSO")) return r.DistributionForms();
  if (SameText(d, u"KABVEGET")) return r.ForestCodes();
  if (SameText(d, u"KABHORIZ")) return r.Horizons();
  if (SameText(d, u"KABBOTYP")) return r.SoilTypes();
  if (SameText(d, u"KABGEFOR")) return r.Sequence({{27}, {28, 20}, {20}}, 9256, true, 0);
  if (SameText(d, u"KABGAENG")) return r.Sequence({{30}, {20}}, 9257, true, 9264);
  if (SameText(d, u"KABSFEUC")) return r.MoistureCodes();
  if (SameText(d, u"KABHUMUS")) return r.HumusLevels();
  if (SameText(d, u"KABHYDRO")) return r.WaterCodes(17, partIndex);
  if (SameText(d, u"KABHYDRR")) return r.WaterCodes(18, partIndex);
  return nullptr;
}

}  // namespace stavix
