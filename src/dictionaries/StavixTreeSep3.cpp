// The code tree of a coded layer description: building it with the formula
// evaluator's operator splitter, the KA forms, the code information of one
// node and the navigation over the tree.
#include "dictionaries/StavixTreeSep3.h"

#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

// Turns the code text of a layer into a tree whose node texts are either codes or one-character
// names for lists and attribute groups, and interprets single nodes against a dictionary.
// CreateTree rewrites the text by dictionary name where needed; both it and CreateTreeSEP3 then
// set the shared members that BuildFromText and the later lookups read, above all DefDict and
// FRefusedAt. BuildFromText disguises the characters that must not split, lets the inherited
// expression splitter work, hangs the result below one root and calls Restructure. Navigation and
// code lookup work on node texts, so a tree must have been built before they give useful answers.
STAVIX_IMPLEMENT_CLASS(TStavixTreeSEP3, TStavix_FormelTree)

namespace {

// Substitutes of "(", ")", "-", "," that are part of a code, and of the KA forms.
constexpr char16_t kSubOpen = u'\u00C5', kSubClose = u'\u00C6', kSubMinus = u'\u00C7', kSubComma = u'\u00C8';
// BuildFromText turns only the kSub characters back at its end. These three outlive it, and
// CreateTree renames them after the build.
constexpr char16_t kKaMinus = u'\u00C9', kKaOpen = u'\u00CB', kKaClose = u'\u00CC';

String Replaced(StringView text, char16_t from, char16_t to) { return Ext_Str::ReplaceChar(text, from, to); }

bool IsKADictionary(StringView d, std::initializer_list<const char16_t*> names) {
  for (const char16_t* n : names)
    if (SameText(d, n)) return true;
  return false;
}

// Removes, for each prefix, the piece from its colon up to the next "(".
String RemoveKAPrefixPieces(String text) {
  // For "dsm:ab(c)" the colon is at 3 and the bracket at 6, so the piece is ":ab" and "dsm(c)"
  // remains. Only the first occurrence of a prefix is looked at, and without a "(" behind it the
  // text stays as it is.
  for (const char16_t* prefix : {u"dsm:", u"lag:", u"bae:", u"sf:"}) {
    const size_t at = text.find(prefix);
    if (at == String::npos) continue;
    const size_t colon = at + std::char_traits<char16_t>::length(prefix) - 1;
    const size_t open = text.find(u'(', colon);
    if (open == String::npos) continue;
    const String piece = text.substr(colon, open - colon);
    text = Ext_Str::ReplaceAll(text, piece, u"");
  }
  return text;
}

// Each of the characters becomes "(" and as many ")" are appended.
String SlashesToBrackets(String text, char16_t slash) {
  // The closing brackets all go to the end, so each slash encloses everything behind it: "a/b/c"
  // becomes "a(b(c))".
  size_t count = 0;
  for (char16_t& c : text)
    if (c == slash) {
      c = u'(';
      ++count;
    }
  return text + String(count, u')');
}

void RenameAll(TSClass_StavixTreeNode* root, const std::vector<std::pair<char16_t, char16_t>>& pairs) {
  for (TSClass_StavixTreeNode* n = root; n; n = n->GetNext()) {
    String t = n->Text();
    bool changed = false;
    for (char16_t& c : t)
      for (const auto& [from, to] : pairs)
        if (c == from) {
          // c is a reference to the character in t, so the break below is needed: without it a
          // later pair could rename the character just written.
          c = to;
          changed = true;
          break;
        }
    if (changed) n->SetText(t);
  }
}

// Moves the children of from into its place, in their order, and frees it.
void ReplaceByChildren(TSClass_StavixTreeNode* from) {
  while (TSClass_StavixTreeNode* c = from->GetFirstChild()) c->MoveTo(from, snaInsert);
  // Each first child was inserted directly before the node, which keeps their order, and the loop
  // has left the node without children.
  from->Delete();
}

// Whether the text reads as a number; its decimals are counted.
bool ReadSep3Number(StringView text, double& value, int& decimals) {
  // Accepts an optional sign at the start, digits and one point: "+1.25" has 2 decimals, "1.50"
  // also 2, since trailing zeros count. Exponents and commas are rejected.
  if (text.empty()) return false;
  bool digit = false;
  decimals = 0;
  bool point = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c >= u'0' && c <= u'9') {
      digit = true;
      if (point) ++decimals;
    } else if (c == u'.' && !point) {
      point = true;
    } else if (!(i == 0 && (c == u'+' || c == u'-'))) {
      return false;
    }
  }
  // A sign or a point alone passes the loop, so at least one digit is required here.
  if (!digit) return false;
  bool ok = false;
  value = Ext_Str::TextToFloatCheck(text, ok);
  // A very long row of digits can exceed the range of a double; such a value is not taken as a
  // number.
  return ok && std::isfinite(value);
}

// In the languages 1, 25 and 34 every small a and o gets its umlaut before the ending, so "rot"
// gives "rötlich". In other languages the "=" of the code notation is kept behind the text.
String AdjectiveForm(const String& text, uint16_t language) {
  if (language != 1 && language != 25 && language != 34) return text + u"=";
  String r = Replaced(Replaced(text, u'a', u'\u00E4'), u'o', u'\u00F6');
  return r + u"lich";
}

// Only the DIN text takes up zahl, as a suffix. For the other texts GetNodeCodeInfo puts the
// number word in front later.
String CodeTranslation(const TSClass_DictionaryCode& code, const TSClass_Dictionary& d, uint16_t language,
                       TWB_WhatText what, int32_t zahl) {
  if (what == TWB_WhatText::DIN)
    return Ext_Str::AppendSuffixOrMacron(code.TranslationNorm(language), d.PARAMS_GetNormExtension(zahl, language));
  return code.TranslationLong(language);
}

}  // namespace

// Characters with a structural meaning in the tree or used as substitutes. If the input could
// contain them, a code would be mistaken for an operator or changed by the renaming at the end, so
// both entry points look for them in the entered text.
bool IsSep3MarkerCharacter(char16_t c) {
  return c == kSep3Attribute || c == kSep3Blank || c == kSep3Root || c == kSep3Enumeration ||
         c == kSep3AttributeMark || c == u'~' || (c >= u'\u00C3' && c <= u'\u00CC');
}

// ---------------------------------------------------------------- code information

TSEP3_NodeCodeInfo::TSEP3_NodeCodeInfo() : DictCode(TS_Stavix::CreateRoot<TSClass_DictionaryCode>()) {}
TSEP3_NodeCodeInfo::~TSEP3_NodeCodeInfo() = default;

// A code without types counts as found but leaves TypOK false. The type, attribute and transition
// queries below then answer false or an empty list.
void TSEP3_NodeCodeInfo::SetDictCode(const TSClass_DictionaryCode& code) {
  DictCode->AssignClass(&code);
  CodeFound = true;
  auto* t = DictCode->CodeTypes();
  TypOK = t && t->Types() && t->Types()->Count() > 0;
}

bool TSEP3_NodeCodeInfo::HasType(uint32_t id) const {
  auto* t = DictCode ? DictCode->CodeTypes() : nullptr;
  return TypOK && t && t->Types() && t->Types()->HasID(id);
}

bool TSEP3_NodeCodeInfo::AllowsAttribute(uint32_t id) const {
  auto* t = DictCode ? DictCode->CodeTypes() : nullptr;
  return TypOK && t && t->Attributes() && t->Attributes()->HasID(id);
}

namespace {
// A null list gives an empty result, so callers need not test for it.
std::vector<uint32_t> IdsOfList(const TSClass_IDList* l) {
  std::vector<uint32_t> r;
  for (int i = 0; l && i < l->Count(); ++i) r.push_back(l->GetID(i));
  return r;
}
}  // namespace

std::vector<uint32_t> TSEP3_NodeCodeInfo::TransitionIDs() const {
  auto* t = DictCode ? DictCode->CodeTypes() : nullptr;
  return TypOK && t ? IdsOfList(t->Transitions()) : std::vector<uint32_t>();
}

std::vector<uint32_t> TSEP3_NodeCodeInfo::AttributeIDs() const {
  auto* t = DictCode ? DictCode->CodeTypes() : nullptr;
  return TypOK && t ? IdsOfList(t->Attributes()) : std::vector<uint32_t>();
}

bool TSEP3_NodeCodeInfo::TypeInList(const std::vector<uint32_t>& ids) const {
  for (uint32_t id : ids)
    if (HasType(id)) return true;
  return false;
}

// AlterDict goes before DicDesc, the same choice as in GetNodeCodeInfo, so the types are judged by
// the dictionary the code was looked up in.
bool TSEP3_NodeCodeInfo::NormTypeInCodeTypeList(uint32_t typeOption) const {
  if (!TypOK) return false;
  TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), AlterDict.empty() ? DicDesc : AlterDict);
  if (!d) return false;
  auto* t = DictCode->CodeTypes();
  return d->TYPES_HasTypeWithTypeOption(t ? t->Types() : nullptr, typeOption);
}

// ---------------------------------------------------------------- set-up

void TStavixTreeSEP3::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ClearFunctions();  // a code tree knows no functions
  SetExpression(String());
  // While the type is Empty, Root() returns null whatever the item list holds.
  StavixType = StavixFormulaType::Empty;
  // GetNodeCodeInfo reads this unit when it formats a plain number; with this default "3" is shown
  // as "3m".
  CurrentNumberUnit = TCurrentNumberUnit::NumberUnitMeter;
}

void TStavixTreeSEP3::SetOpNames() {
  // All operators first get "~" so that the splitter's usual ones cannot cut a code; then three
  // places get their meaning. The loop must run first, or it would overwrite them. "~" itself is
  // among the refused input characters.
  for (int i = 1; i <= kOpCount; ++i) OpName[size_t(i)] = u"~";
  OpName[2] = String(1, kSep3Transition);
  OpName[3] = String(1, kSep3AttributeMark);
  OpName[12] = String(1, kSep3Enumeration);
}

TSClass_Dictionary* TStavixTreeSEP3::DictionaryOf(StringView descriptor) const {
  return UsableDictionary(GlobalDictionaryRegistration(), descriptor);
}

TSClass_StavixTreeNode* TStavixTreeSEP3::Root() const {
  // after building the root is the only top-level node (its name may be a display text)
  if (StavixType == StavixFormulaType::Empty) return nullptr;
  auto* items = GetItems();
  return items ? items->GetFirstNode() : nullptr;
}

// ---------------------------------------------------------------- building

void TStavixTreeSEP3::CreateTreeSEP3(const String& dictionaryDesc, const String& text, double top, double bottom,
                                     bool isSubLayer) {
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  const String cut = text.substr(0, end);
  TSClass_Dictionary* d = DictionaryOf(dictionaryDesc);
  // Leaves before any member is changed, so after an empty text or an unknown dictionary an
  // earlier tree is still there.
  if (cut.empty() || !d) return;
  DefDict = dictionaryDesc;
  StavixType = StavixFormulaType::SEP3Syntax;
  OriExpression = cut;
  OK = top;
  UK = bottom;
  IsSubLayer = isSubLayer;
  // Holds the position of the first marker character, or npos if there is none. It must be set
  // before BuildFromText, which decides by it whether to split at all.
  FRefusedAt = String::npos;
  for (size_t i = 0; i < cut.size() && FRefusedAt == String::npos; ++i)
    if (IsSep3MarkerCharacter(cut[i])) FRefusedAt = i;
  BuildFromText(cut, *d);
}

void TStavixTreeSEP3::BuildFromText(const String& text, const TSClass_Dictionary& d) {
  SetExpression(String());
  if (GetItems()) GetItems()->FreeAll();
  FTooDeep = false;
  // A refused text yields a bare root: Root() is not null, but there are no codes below it.
  if (FRefusedAt != String::npos) {
    GetItems()->AddChild(nullptr, String(1, kSep3Root));
    return;
  }
  // The dictionary decides which characters separate. Brackets, commas and minus signs that do not
  // separate are part of a code and get a substitute, so that the splitter passes over them.
  const auto& cutChars = d.GetDescription()->Dic_CutChar;
  auto isDelimiter = [&](char16_t c) { return std::find(cutChars.begin(), cutChars.end(), c) != cutChars.end(); };
  String source = text;
  // A separating plus is turned into a minus up front and from here on takes the same path as one.
  if (isDelimiter(u'+')) source = Replaced(source, u'+', u'-');
  String e;
  e.reserve(source.size() + 8);
  for (size_t i = 0; i < source.size(); ++i) {
    const char16_t c = source[i];
    switch (c) {
      case u' ': e += kSep3Blank; break;
      case u'(':
        if (isDelimiter(c)) {
          // The mark becomes a binary operator between the code and its bracket: "a(b)" is handed
          // on as "a", mark, "(b)". A bracket with no code before it leaves the first operand
          // empty, which rule 3 of Restructure clears up.
          e += kSep3AttributeMark;
          e += u'(';
          // For "()" a blank character is put in, so the bracket is not empty for the splitter.
          if (i + 1 < source.size() && source[i + 1] == u')') e += kSep3Blank;
        } else {
          e += kSubOpen;
        }
        break;
      case u')': e += isDelimiter(c) ? c : kSubClose; break;
      case u',': e += isDelimiter(c) ? kSep3Enumeration : kSubComma; break;
      case u'-': e += isDelimiter(c) ? c : kSubMinus; break;
      default: e += c;
    }
  }
  SetExpression(Ext_Str::TrimRight(e));
  if (BuildCapExceeded()) {
    // Deeper than the splitter allows: nothing of it is taken.
    FTooDeep = true;
    GetItems()->FreeAll();
  }
  // Fetched before the root is added: with an empty list the root itself would be the first node
  // and would be moved below itself.
  TSClass_StavixTreeNode* top = GetItems()->GetFirstNode();
  TSClass_StavixTreeNode* root = GetItems()->AddChild(nullptr, String(1, kSep3Root));
  if (top) top->MoveTo(root, snaAddChild);
  Restructure(root);
  // The real characters return only after splitting and restructuring, since both take characters
  // or one-character names as structure.
  RenameAll(root, {{kSubOpen, u'('}, {kSubClose, u')'}, {kSubMinus, u'-'}, {kSubComma, u','}});
}

// The restructuring rules, one pass each in this order: nested enumerations
// and nested transitions become one list; an attribute operator loses an
// empty first operand (a bracket without a code before it); one with a
// single operand is replaced by it; one with more is replaced by its first
// operand, the described code, which gets an attribute group holding the
// others. A rule at a node depends on the node and its children only, so
// after a change the pass goes on at the node or, when it was replaced, at
// its parent. Replacing an attribute operator by its operand can put a
// bracketed list straight into a list of its kind ("a,(b,c)"), so the two
// merging rules run once more at the end. A bracketed list that carries an
// attribute group of its own ("a,(b,c)(u)") stays a list of its own: merged,
// its attributes would describe every entry of the list around it.
void TStavixTreeSEP3::Restructure(TSClass_StavixTreeNode* root) {
  // Looks at direct children only; a group deeper down belongs to a single entry and does not stop
  // the list from being merged.
  auto hasAttributeGroup = [](TSClass_StavixTreeNode* list) {
    for (TSClass_StavixTreeNode* c = list->GetFirstChild(); c; c = c->GetNextSibling())
      if (NodeNameIs(c, kSep3Attribute)) return true;
    return false;
  };
  for (int rule : {1, 2, 3, 4, 5, 1, 2}) {
    TSClass_StavixTreeNode* node = root;
    while (node) {
      // Read before a rule changes anything, because rules 4 and 5 free the node and go on from
      // its parent. Operator nodes hang below the root, so the parent is not null there. Each
      // change removes an operator, a nested list or an empty operand, so the repeated visits come
      // to an end.
      TSClass_StavixTreeNode* parent = node->ParentNode();
      if (rule <= 2) {
        const char16_t kind = rule == 1 ? kSep3Enumeration : kSep3Transition;
        TSClass_StavixTreeNode* nested = nullptr;
        if (NodeNameIs(node, kind))
          for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c && !nested; c = c->GetNextSibling())
            if (NodeNameIs(c, kind) && !hasAttributeGroup(c)) nested = c;
        if (nested) {
          ReplaceByChildren(nested);
          continue;  // the same node again
        }
      } else if (NodeNameIs(node, kSep3AttributeMark)) {
        TSClass_StavixTreeNodes* items = node->GetItems();
        const int count = items ? items->Count() : 0;
        TSClass_StavixTreeNode* first = node->GetFirstChild();
        // For "(b)" the operands are an empty text and b. This rule drops the empty one, and rule
        // 4 then replaces the operator by b.
        if (rule == 3 && count >= 2 && first->Text().empty()) {
          first->Delete();
          continue;
        }
        if (rule == 4 && count == 1) {
          ReplaceByChildren(node);
          node = parent;
          continue;
        }
        if (rule == 5 && count >= 2) {
          // With the operands a, b and c, a moves out in front of the operator, gets a new group
          // as its child, and b and c move into that group. Taking a out first keeps it from
          // landing in its own group.
          first->MoveTo(node, snaInsert);
          TSClass_StavixTreeNode* group = GetItems()->AddChild(first, String(1, kSep3Attribute));
          while (TSClass_StavixTreeNode* c = node->GetFirstChild()) c->MoveTo(group, snaAddChild);
          node->Delete();
          node = parent;
          continue;
        }
      }
      node = node->GetNext();
    }
  }
}

// Texts that are not KA go straight to CreateTreeSEP3, where partIndex has no effect. For the
// others the separators are rewritten per dictionary into those BuildFromText knows, and "after"
// collects what must be renamed back once the tree stands.
void TStavixTreeSEP3::CreateTree(const String& dictionaryDesc, bool isKA, const String& text, double top,
                                 double bottom, bool isSubLayer, int partIndex) {
  if (!isKA) {
    CreateTreeSEP3(dictionaryDesc, text, top, bottom, isSubLayer);
    return;
  }
  TSClass_Dictionary* d = DictionaryOf(dictionaryDesc);
  size_t end = text.size();
  while (end > 0 && text[end - 1] <= u' ') --end;
  String t = text.substr(0, end);
  if (t.empty() || !d) return;
  // The marker characters are refused in the text as entered, before the
  // KA forms put their own substitutes in.
  size_t refused = String::npos;
  for (size_t i = 0; i < t.size() && refused == String::npos; ++i)
    if (IsSep3MarkerCharacter(t[i])) refused = i;
  const String& D = dictionaryDesc;
  std::vector<std::pair<char16_t, char16_t>> after;
  if (refused == String::npos) {
    if (IsKADictionary(D, {u"KABBODSO", u"KABHYDRR", u"KABHYDRO", u"KABKALK", u"KABHUMUS", u"KABFEUCH", u"KABWURZL"}))
      t = RemoveKAPrefixPieces(t);
    if (SameText(D, u"KABVEGET")) {
      // The minus must be hidden before the plus becomes one, or both would be hidden or both
      // would cut. "a+b-c" is thus offered as "a" and "b-c".
      t = Replaced(Replaced(t, u'-', kKaMinus), u'+', u'-');
      after = {{kKaMinus, u'-'}};
    } else if (SameText(D, u"KABBOTYP")) {
      // The entered commas are hidden first because "//" turns into the separating comma. "//" has
      // to be replaced before the single slash, which would otherwise open two brackets. "a//b/c"
      // becomes "a,b(c)".
      t = Replaced(t, u',', kSubComma);
      t = Ext_Str::ReplaceAll(t, u"//", u",");
      t = SlashesToBrackets(SlashesToBrackets(t, u'/'), u'\\');
      after = {{kSubComma, u','}};
    } else if (SameText(D, u"KABBOSUB")) {
      // Here comma, minus and brackets are all part of the codes and only slashes separate:
      // "a//b/c" becomes "a,b,c". Replacing "//" first gives one comma for it instead of two.
      t = Replaced(Replaced(Replaced(Replaced(t, u'-', kKaMinus), u',', kSubComma), u'(', kKaOpen), u')', kKaClose);
      t = Ext_Str::ReplaceAll(t, u"//", u",");
      t = Replaced(Replaced(t, u'/', u','), u'\\', u',');
      after = {{kSubComma, u','}, {kKaMinus, u'-'}, {kKaOpen, u'('}, {kKaClose, u')'}};
    } else if (SameText(D, u"KABHORIZ")) {
      // Only the plus separates entries; an entered comma stays inside its code, so "a+b,c" gives
      // "a" and "b,c".
      t = Replaced(Replaced(t, u',', kSubComma), u'+', u',');
      after = {{kSubComma, u','}};
    } else if (SameText(D, u"KABSFEUC")) {
      // The entered minus is hidden before the slash takes over its role, as otherwise the two
      // could no longer be told apart.
      t = Replaced(Replaced(Replaced(t, u',', kSubComma), u'-', kKaMinus), u'/', u'-');
      after = {{kSubComma, u','}, {kKaMinus, u'-'}};
    }
    if (IsKADictionary(D, {u"KABHYDRR", u"KABHYDRO"})) t = Replaced(t, u';', u',');
  }
  DefDict = dictionaryDesc;
  StavixType = StavixFormulaType::SEP3Syntax;
  // This is the rewritten text with its substitutes, not the text as entered; only a refused text
  // is kept unchanged apart from the trimming.
  OriExpression = t;
  OK = top;
  UK = bottom;
  IsSubLayer = isSubLayer;
  FRefusedAt = refused;
  BuildFromText(t, *d);
  TSClass_StavixTreeNode* root = Root();
  if (!root || refused != String::npos) return;
  // Not before the build, since the restored characters would have been cut as separators there.
  if (!after.empty()) RenameAll(root, after);
  // Five dictionaries are always turned round. The two others are turned only if the entered text
  // has a bracket or the part index is 1.
  const bool invert =
      IsKADictionary(D, {u"KABBODSO", u"KABHUMUS", u"KABKALK", u"KABFEUCH", u"KABWURZL"}) ||
      (IsKADictionary(D, {u"KABHYDRO", u"KABHYDRR"}) && (text.find(u'(') != String::npos || partIndex == 1));
  if (invert) InvertAttributes();
}

// Turns every attribute relation round: the first code of a group takes the
// place of the code it described, which moves into the group below it.
void TStavixTreeSEP3::InvertAttributes() {
  TSClass_StavixTreeNode* root = Root();
  for (;;) {
    TSClass_StavixTreeNode* group = nullptr;
    for (TSClass_StavixTreeNode* n = root; n && !group; n = n->GetNext())
      if (NodeNameIs(n, kSep3Attribute)) group = n;
    if (!group) break;
    // The working name marks the group as handled. Without it the search, which starts at the root
    // again after each move, would find the same group for ever. Groups that are skipped below
    // keep the mark too, so the loop ends.
    group->SetText(String(1, kSep3AttributeWork));
    TSClass_StavixTreeNode* described = group->ParentNode();
    TSClass_StavixTreeNode* code = group->GetFirstChild();
    // A group that starts with a list, or that describes one, keeps its direction.
    if (!described || IsMarkerNode(described) || !code || IsMarkerNode(code)) continue;
    // The order matters: the code leaves the group first, then the group goes below it, and only
    // then can the described node enter the group; earlier it would be moved below its own
    // descendant. "a(b)" becomes "b(a)", and "a(b(c))" becomes "c(b(a))" after two rounds.
    code->MoveTo(described, snaInsert);
    group->MoveTo(code, snaAddChild);
    described->MoveTo(group, snaAddChildFirst);
  }
  RenameAll(root, {{kSep3AttributeWork, kSep3Attribute}});
}

// ---------------------------------------------------------------- navigation

bool TStavixTreeSEP3::NodeNameIs(const TSClass_StavixTreeNode* node, char16_t c) {
  if (!node) return false;
  const String t = node->Text();
  return t.size() == 1 && t[0] == c;
}

bool TStavixTreeSEP3::NodeIsAttributChar(const TSClass_StavixTreeNode* node) {
  if (!node) return false;
  const String t = node->Text();
  if (t.size() == 1 && (t[0] == kSep3Attribute || t[0] == kSep3AttributeWork)) return true;
  // A group may also carry the text of message 4044. NodeNameIs with the marker would miss it, so
  // the navigation asks this method.
  return t == GetMessage(4044);
}

// True for the nodes that give structure and are no codes. GetNodeCodeInfo returns false for them,
// which keeps them out of code lists.
bool TStavixTreeSEP3::IsMarkerNode(const TSClass_StavixTreeNode* node) {
  if (!node) return false;
  const String t = node->Text();
  if (t.size() == 1 && (t[0] == kSep3Root || t[0] == kSep3Enumeration || t[0] == kSep3Transition ||
                        t[0] == kSep3TransitionWork || t[0] == kSep3AttributeMark))
    return true;
  return NodeIsAttributChar(node);
}

// Looks at the ancestors only: a group directly below a top code is not itself an attribute, but
// everything inside it is.
bool TStavixTreeSEP3::IsAttribut(const TSClass_StavixTreeNode* node) {
  for (auto* p = node ? node->ParentNode() : nullptr; p; p = p->ParentNode())
    if (NodeIsAttributChar(p)) return true;
  return false;
}

// Gives the attribute depth: in "a(b(c))" a has 0, b has 1 and c has 2.
int TStavixTreeSEP3::CountParentAtt(const TSClass_StavixTreeNode* node) {
  int n = 0;
  for (auto* p = node ? node->ParentNode() : nullptr; p; p = p->ParentNode())
    if (NodeIsAttributChar(p)) ++n;
  return n;
}

bool TStavixTreeSEP3::HasDirectAttribut(const TSClass_StavixTreeNode* node, TSClass_StavixTreeNode*& group) {
  group = nullptr;
  for (auto* c = node ? node->GetFirstChild() : nullptr; c; c = c->GetNextSibling())
    if (NodeIsAttributChar(c)) {
      group = c;
      return true;
    }
  return false;
}

// A node's own group goes first. Failing that, the group of the list directly around it counts, so
// in "(a,b)(u)" both a and b have the attribute u. Lists further out are not asked.
bool TStavixTreeSEP3::HasAttribut(const TSClass_StavixTreeNode* node, TSClass_StavixTreeNode*& group) {
  if (HasDirectAttribut(node, group)) return true;
  auto* p = node ? node->ParentNode() : nullptr;
  if (p && (NodeNameIs(p, kSep3Enumeration) || NodeNameIs(p, kSep3Transition) || NodeNameIs(p, kSep3TransitionWork)))
    return HasDirectAttribut(p, group);
  return false;
}

TSClass_StavixTreeNode* TStavixTreeSEP3::DoNextSkipAtt(const TSClass_StavixTreeNode* node) {
  if (!node) return nullptr;
  // Only groups that are reached get skipped. A start on a group enters its children, which is how
  // GetSubCodeList can list the codes of a group.
  TSClass_StavixTreeNode* n = node->GetNext();
  // an attribute group's subtree is jumped over: its next sibling or an ancestor's
  while (n && NodeIsAttributChar(n)) {
    const TSClass_StavixTreeNode* cur = n;
    n = nullptr;
    // Climbs until some ancestor has a next sibling. That one may be a group again, hence the
    // outer loop; null means the tree is finished.
    for (; cur && !n; cur = cur->ParentNode()) n = cur->GetNextSibling();
  }
  return n;
}

void TStavixTreeSEP3::GetSubCodeList(TSClass_StavixTreeNode* parent, const TSClass_StavixTreeNode* excluded,
                                     TSEP3_NodeCodeInfos& list) {
  if (!parent) return;
  for (TSClass_StavixTreeNode* n = DoNextSkipAtt(parent); n && n->HasAsParent(parent); n = DoNextSkipAtt(n)) {
    // Only the excluded node itself is left out; the walk still goes on into its children. Codes
    // with an error are listed as well, because GetNodeCodeInfo returns true for them.
    if (n == excluded) continue;
    auto info = std::make_unique<TSEP3_NodeCodeInfo>();
    if (GetNodeCodeInfo(n, *info)) list.push_back(std::move(info));
  }
}

// The kind is either one marker character, compared with the node's name, or a type ID written as
// text, compared with the types of its code. The marker test comes first, and a text that is
// neither gives false.
bool TStavixTreeSEP3::CheckTyp(TSClass_StavixTreeNode* node, const String& kind) {
  if (!node) return false;
  if (kind.size() == 1 && (kind[0] == kSep3Enumeration || kind[0] == kSep3Transition || kind[0] == kSep3Attribute ||
                           kind[0] == kSep3Root))
    return NodeNameIs(node, kind[0]);
  uint32_t id = 0;
  if (!TryStrToID(kind, id)) return false;
  TSEP3_NodeCodeInfo info;
  return GetNodeCodeInfo(node, info) && info.HasType(id);
}

bool TStavixTreeSEP3::IsSubLayerNode(TSClass_StavixTreeNode* node) {
  TSClass_Dictionary* sart = DictionaryOf(u"S3SART");
  if (!sart) return false;
  TSEP3_NodeCodeInfo info;
  if (!GetNodeCodeInfo(node, info) || info.TheCode.empty()) return false;
  // Of the prefixed codes only those with "P:" can be a sub-layer; codes without a prefix are all
  // let through.
  if (info.HasSZ && !StringView(node->Text()).starts_with(u"P:")) return false;
  String code;
  int digit = 0;
  // The digit from 1 to 5 at the end is a quantity and not part of the code, so the type lookup is
  // done without it.
  Ext_Str::SplitTrailingDigit(info.TheCode, 1, 5, code, digit);
  TSClass_IDList* types = sart->TYPES_GetCodeTypes(code);
  if (!types || !types->HasID(sep3::kTypeLayerType)) return false;
  // A text that its own dictionary does not know as a code needs only the layer type. A known code
  // must also have one of the two attribute types there.
  if (!info.CodeFound || info.TheType != TSEP3_CodeType::sct_Code) return true;
  TSClass_Dictionary* own = DictionaryOf(info.DicDesc);
  return own && (own->TYPES_CodeHasTypeNameInList(info.DictCode->Code(), u"Attri_A", 0) ||
                 own->TYPES_CodeHasTypeNameInList(info.DictCode->Code(), u"Attri_B", 0));
}

// ---------------------------------------------------------------- code information

String TStavixTreeSEP3::GetDicDesc(const String& code, bool& hasPrefix) const {
  // The prefixes must match exactly, in capitals. Each has two characters, and GetNodeCodeInfo
  // relies on that when it erases the prefix.
  static const std::pair<const char16_t*, const char16_t*> kPrefixes[] = {
      {u"S:", u"S3STRAT"}, {u"P:", u"S3PETRO"}, {u"G:", u"S3GENES"},
      {u"F:", u"S3FARBE"}, {u"Z:", u"S3ZUSAT"}, {u"R:", u"S3BOGRP"}};
  hasPrefix = false;
  for (const auto& [prefix, desc] : kPrefixes)
    if (StringView(code).starts_with(prefix)) {
      hasPrefix = true;
      return desc;
    }
  return DefDict;
}

// Returns false only for a missing, empty or marker node. Whatever is wrong with a code is
// reported in info.Err with a result of true, so callers must look at both. The stages run in a
// fixed order: complete Munsell colour, split-off mark and digit, dictionary code, number, not
// found. The info should be fresh, since Err is tested but not reset here.
bool TStavixTreeSEP3::GetNodeCodeInfo(TSClass_StavixTreeNode* node, uint16_t language, TWB_WhatText what,
                                      TSEP3_NodeCodeInfo& info) {
  if (!node || IsMarkerNode(node) || node->Text().empty()) return false;
  info.Node = node;
  info.TheCode = node->Text();
  info.DicDesc = GetDicDesc(info.TheCode, info.HasSZ);
  if (info.HasSZ) {
    info.TheCode.erase(0, 2);
    // A prefix with nothing behind it.
    if (info.TheCode.empty()) {
      info.Err = 4016;
      return true;
    }
  }
  TSClass_Dictionary* d = DictionaryOf(info.AlterDict.empty() ? info.DicDesc : info.AlterDict);
  if (!d) {
    info.Err = 1861;
    return true;
  }
  const bool inAttribute = IsAttribut(node);
  const bool colourDictionary = SameText(d->GetDescription()->Descriptor(), u"S3FARBE");
  bool munsellComplete = false;
  const bool looksMunsell = colourDictionary && Ext_Str::ParseMunsellColorCode(info.TheCode, munsellComplete);
  // Takes the types of the dictionary's type parameter of that type option.
  auto takeTypesOf = [&](uint32_t typeOption) {
    auto* types = info.DictCode->CodeTypes();
    const uint32_t id = d->TYPES_GetTypeIDByTypeOption(typeOption);
    if (id != 0) types->Types()->AddNotExistingID(id);
    auto* params = d->GetTypeParams();
    for (int i = 0; params && i < params->Count(); ++i) {
      TS_Stavix* o = params->ObjectAt(i);
      if (!o || !o->Is<TSClass_DictionaryTypeParam>()) continue;
      auto* p = static_cast<TSClass_DictionaryTypeParam*>(o);
      if (p->TypeID() != id || !p->TypeTypes()) continue;
      const TSClass_DictionaryCodeTypes& own = *p->TypeTypes();
      const std::pair<TSClass_IDList*, TSClass_IDList*> lists[] = {{types->Types(), own.Types()},
                                                                  {types->Transitions(), own.Transitions()},
                                                                  {types->Attributes(), own.Attributes()}};
      // The IDs are copied out of each source list before they are added to the target, and an ID
      // already present is not added twice.
      for (const auto& [to, from] : lists)
        for (uint32_t x : IdsOfList(from)) to->AddNotExistingID(x);
    }
    info.CodeFound = true;
    info.TypOK = types->Types()->Count() > 0;
  };

  // Must come before the mark and the digit are split off, because the characters at the end
  // belong to the colour notation.
  if (looksMunsell && munsellComplete) {
    if (!inAttribute) {
      info.Err = 4040;
      return true;
    }
    takeTypesOf(sep3::kOptionColour);
    info.Klar = info.TheCode;
    info.CodeLong = info.TheCode;
    info.TheType = TSEP3_CodeType::sct_Munsell;
    return true;
  }

  // At least one character must remain, so a lone "?" is looked up as a code. The mark goes before
  // the digit: "a3?" gives the mark "?", then 3, then the code "a".
  if (info.TheCode.size() > 1) {
    const char16_t last = info.TheCode.back();
    if (last == u'?' || last == u'!' || last == u'%') {
      info.FZ = last;
      info.TheCode.pop_back();
    }
  }
  // A code the dictionary lists in this form keeps its last digit.
  const bool listed =
      d->GetDescription()->UseExtIntCodes() && d->SEARCH_CodeInExtIntCodes(info.TheCode);
  if (!listed && info.TheCode.size() > 1) {
    const char16_t last = info.TheCode.back(), before = info.TheCode[info.TheCode.size() - 2];
    // "ab3" is split into "ab" and 3. "a12" stays whole because a digit stands before the last
    // one, and "a6" because 6 is out of range.
    if (last >= u'1' && last <= u'5' && !(before >= u'0' && before <= u'9')) {
      info.Zahl = last - u'0';
      info.TheCode.pop_back();
    }
  }

  // Lookup: single, or concatenated codes cut into their parts.
  String fz = info.FZ == u' ' ? String() : String(1, info.FZ);
  const TSClass_DictionaryCode* found = nullptr;
  if (d->GetDescription()->AllowConcatCode()) {
    String code = info.TheCode;
    const bool adjective = !code.empty() && code.back() == u'=';
    if (adjective) code.pop_back();
    // The whole text goes first. Only if it is no code itself is it cut into parts, so a listed
    // long code is not taken apart.
    if ((found = d->SEARCH_CODEExt(code, fz, &info.Restriction))) {
      const String t = CodeTranslation(*found, *d, language, what, info.Zahl);
      info.CodeLong = adjective ? AdjectiveForm(t, language) : t;
    } else {
      StringView rest(info.TheCode);
      String joined;
      const TSClass_DictionaryCode* first = nullptr;
      bool complete = true;
      const size_t longest = LongestCodeLength(*d);
      while (!rest.empty()) {
        const size_t n = ShortestCodePrefix(*d, rest, &info.Restriction, longest);
        // Without this exit the loop would not end, as nothing would be taken from the rest.
        if (n == 0) {
          complete = false;
          break;
        }
        String partFz;
        const TSClass_DictionaryCode* part = d->SEARCH_CODEExt(rest.substr(0, n), partFz, &info.Restriction);
        if (!first) first = part;
        rest.remove_prefix(n);
        String t = part ? CodeTranslation(*part, *d, language, what, info.Zahl) : String();
        // The "=" belongs to the part before it and is consumed with it: with the codes "ab" and
        // "cd", "ab=cd" gives the adjective form of ab followed by the text of cd.
        if (!rest.empty() && rest.front() == u'=') {
          t = AdjectiveForm(t, language);
          rest.remove_prefix(1);
        }
        if (language == 5 && !joined.empty()) joined += u'-';
        joined += t;
      }
      if (complete && first) {
        // The first part stands for the whole: types and number type come from it, while the long
        // text is made of all parts.
        found = first;
        info.CodeLong = joined;
      } else if (first) {
        // a rest without a code prefix: the node is not found
        info.SetDictCode(*first);
        // SetDictCode may have raised both flags, so they are lowered after it. found stays null,
        // and the text goes on to the number test and the not-found result.
        info.TypOK = false;
        info.CodeFound = false;
      }
    }
  } else if ((found = d->SEARCH_CODEExt(info.TheCode, fz, &info.Restriction))) {
    info.CodeLong = CodeTranslation(*found, *d, language, what, info.Zahl);
  }
  // FZ is taken from fz again, so that a change made to it by the search counts from here on.
  info.FZ = fz.empty() ? u' ' : fz[0];
  const String mark = info.FZ == u' ' ? String() : String(1, info.FZ);

  if (found) {
    info.TheType = TSEP3_CodeType::sct_Code;
    info.FoundCode = found;
    info.SetDictCode(*found);
    if (info.CodeLong.empty()) info.CodeLong = info.TheCode;
    // The code takes no number, so the digit goes back to it and Zahl becomes 0; otherwise a
    // number word would be put before the text below.
    if (info.Zahl != 0 && found->TranslateNumberType() == TDictCodeTranslateNumberType::dctnu_Empty) {
      info.Err = 4022;
      info.TheCode += char16_t(u'0' + info.Zahl);
      info.Zahl = 0;
    }
    info.Klar = info.CodeLong;
    // The DIN text already has the number in its suffix from CodeTranslation.
    if (what != TWB_WhatText::DIN) {
      const String word = d->PARAMS_GetNumberTranslation(info.Zahl, language, found->TranslateNumberType());
      if (!word.empty()) info.Klar = word + u" " + info.Klar;
    }
    info.Klar += mark;
    // The first error stays: 4022 goes before 4017, and that before 4055.
    if (info.Err == 0 && !info.TypOK) info.Err = 4017;
    if (info.Err == 0 && info.HasType(sep3::kTypeAttributeOnly) && !inAttribute) info.Err = 4055;
    return true;
  }

  // A number: the quantity digit split off belongs to it.
  String number = info.TheCode;
  // For "<5" the digit was split off as a quantity and only "<" was left. Put together again, "<"
  // goes to GGZ and "5" is read as the number.
  if (info.Zahl != 0) number += char16_t(u'0' + info.Zahl);
  char16_t ggz = u' ';
  if (!number.empty() && (number[0] == u'<' || number[0] == u'>')) {
    ggz = number[0];
    number.erase(0, 1);
  }
  double value = 0;
  int decimals = 0;
  if (ReadSep3Number(number, value, decimals)) {
    info.Zahl = 0;
    info.TheCode = number;
    info.GGZ = ggz;
    info.CodeLong = number;
    // A number means something only as an attribute of a code; outside a group it is reported but
    // still returned.
    if (!inAttribute) {
      info.Err = 4080;
      return true;
    }
    const String prefix = ggz == u' ' ? String() : String(1, ggz);
    if (info.FZ == u'%') {
      // Percentages must be whole: "12%" passes, while "12.5%" and "12.0%" give 4014.
      if (decimals > 0) {
        info.Err = 4014;
        return true;
      }
      takeTypesOf(sep3::kOptionPercent);
      info.Klar = prefix + number + u"%";
      info.TheType = TSEP3_CodeType::sct_ProzentZahl;
      return true;
    }
    if (decimals > 5) {
      info.Err = 4015;
      return true;
    }
    info.Klar = prefix + number;
    // The caller's setting of CurrentNumberUnit decides the sign and the kind. Only degrees have a
    // kind of their own; with any unit other than metres or degrees the bare number is shown.
    if (CurrentNumberUnit == TCurrentNumberUnit::NumberUnitGrad) {
      info.Klar += u"\u00B0";
      info.TheType = TSEP3_CodeType::sct_GradZahl;
    } else {
      if (CurrentNumberUnit == TCurrentNumberUnit::NumberUnitMeter) info.Klar += u"m";
      info.TheType = TSEP3_CodeType::sct_Zahl;
    }
    d->TYPES_DefineNumberType(*info.DictCode->CodeTypes());
    info.CodeFound = true;
    info.TypOK = true;
    return true;
  }

  // Not found.
  info.CodeLong = info.TheCode;
  // The shown text is put together again from code, digit and mark, so "xy3?" appears as entered,
  // while TheCode and CodeLong hold only "xy".
  info.Klar = info.TheCode;
  if (info.Zahl != 0) info.Klar += char16_t(u'0' + info.Zahl);
  info.Klar += mark;
  // 4037 is for a text in the colour dictionary that starts out as a Munsell colour but is not
  // complete.
  info.Err = looksMunsell ? 4037 : 1857;
  return true;
}

}  // namespace stavix
