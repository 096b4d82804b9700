/*
 * Turns one field text of a layer into a tree of codes, applies conversion rules to its nodes and
 * writes the tree back as text. PrepareText cleans the raw text, BuildTree parses it, the rules
 * rewrite nodes in place and TreeText produces the result. Prepare and Modify are two halves of
 * one conversion, the second taking the first one's text, while CreateTreeSEP1SEP3 works in a
 * single call. The rules share the converter's field name, tree, statistic and log lists, so the
 * field must be set before a rule runs. When parsing fails, FSchicht stays empty.
 */
#include "exchange/SepStavixTreeConverter.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <unordered_set>
#include <utility>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ValidInfo.h"
#include "core/TSE_ViewHandlers.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/SepStavixTreeRules.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_SvzCodeTransformer.h"
#include "model/TS_Record.h"

namespace stavix {

using namespace Ext_Str;

// ============================================================== layer model

void TSchicht::Clear() {
  FSchicht.clear();
  FErrata.clear();
}

// Matches by prefix, since an entry grows behind its link. A missing link is appended as a bare
// entry, so the returned index is valid in each case.
int TSchicht::GetWBLinkIndex(const String& wbLink) {
  for (size_t i = 0; i < FErrata.size(); ++i)
    if (FErrata[i].starts_with(wbLink)) return int(i);
  FErrata.push_back(wbLink);
  return int(FErrata.size()) - 1;
}

// The linker is left out while the entry is still the bare link. With link "X=" and linker ";",
// adding "a" and then "b" gives "X=a" and then "X=a;b".
void TSchicht::AddErratum(const String& wbLink, const String& linker, const String& text) {
  String& entry = FErrata[size_t(GetWBLinkIndex(wbLink))];
  if (entry != wbLink) entry += linker;
  entry += text;
}

// Copies text and structure recursively and keeps no pointer to the node, so the copy outlives
// changes to the tree or its deletion. A null node gives an empty copy.
TSep3NodeCopy CopySep3Node(const TSClass_StavixTreeNode* node) {
  TSep3NodeCopy copy;
  if (!node) return copy;
  copy.Text = node->Text();
  for (auto* c = node->GetFirstChild(); c; c = c->GetNextSibling()) copy.Children.push_back(CopySep3Node(c));
  return copy;
}

namespace {

// Adds the parent before its children and reports just the topmost new node, because the inner
// calls pass nullptr for added.
void AddCopy(TSClass_StavixTreeNodes& items, TSClass_StavixTreeNode* parent, const TSep3NodeCopy& copy,
             TSClass_StavixTreeNode** added) {
  TSClass_StavixTreeNode* n = items.AddChild(parent, copy.Text);
  if (added) *added = n;
  for (const TSep3NodeCopy& c : copy.Children) AddCopy(items, n, c, nullptr);
}

String ReportHeader(const String& original) {
  const String head = GetMessage(9108);
  return head + u":\r\n" + String(head.size(), u'=') + u"\r\n" + GetMessage(9109) + u":\r\n" + original;
}

}  // namespace

// Puts key and text back together in the arrangement they were found in. For key "a" and text "b"
// the four directions give "a,b", "b,a", "b(a)" and "ab".
String TSubSchicht::GetSubLayerString() const {
  switch (FFoundBy) {
    case TDirections::Direction_Forward: return FSARTKey + u"," + FSchicht;
    case TDirections::Direction_Backward: return FSchicht + u"," + FSARTKey;
    case TDirections::Direction_ChildUp: return FSchicht + u"(" + FSARTKey + u")";
    case TDirections::Direction_ChildDown: return FSARTKey + FSchicht;
  }
  return FSchicht;
}

void TSubSchicht::SetTreeAndNode(const TSClass_StavixTreeNode* node) {
  FTreeNode = std::make_unique<TSep3NodeCopy>(CopySep3Node(node));
}

// Empties the given tree, builds the stored copy under a fresh root and points node at its top.
// The copy is then released, so a second call changes neither tree nor node until SetTreeAndNode
// has run again.
void TSubSchicht::GetTreeAndNode(TStavixTreeSEP3& tree, TSClass_StavixTreeNode*& node) {
  if (!FTreeNode) return;
  TSClass_StavixTreeNodes* items = tree.GetItems();
  items->FreeAll();
  TSClass_StavixTreeNode* root = items->AddChild(nullptr, String(1, kSep3Root));
  AddCopy(*items, root, *FTreeNode, &node);
  FTreeNode.reset();
}

String TSubSchicht::GetMessageText() const {
  String text = ReportHeader(FOriginal);
  if (!FFehlerText.empty()) text += u"\r\n\r\n" + GetMessage(9110) + u":\r\n" + FFehlerText;
  if (!FKlarText.empty()) text += u"\r\n\r\n" + GetMessage(9107) + u":\r\n" + FKlarText;
  if (!FActText.empty()) text += u"\r\n\r\n" + GetMessage(9111) + u":\r\n" + FActText;
  return text;
}

// The list owns the new layer. The returned pointer stays valid while the list grows, because the
// list holds pointers and not the objects themselves.
TSubSchicht* TSchichtList::AddSchicht(const String& sartKey, const String& subschicht, TDirections direction,
                                      const String& dictionary) {
  auto layer = std::make_unique<TSubSchicht>();
  layer->FFoundBy = direction;
  layer->FSARTKey = sartKey;
  layer->FSchicht = subschicht;
  layer->FSrcFieldDc = dictionary;
  items_.push_back(std::move(layer));
  return items_.back().get();
}

// ============================================================== fields and signs

const std::vector<TSep3FieldSign>& Sep3FieldSigns() {
  // The order matters: SignOf reads the first nine entries, so "E:" and "I:" must stay behind
  // them. Their empty descriptors also keep them out of the two lookups by field name below.
  static const std::vector<TSep3FieldSign> signs = {
      {u"P:", u"S3PETRO", u"Petrografie", u"Petrografie => "},
      {u"S:", u"S3STRAT", u"Stratigrafie", u"Stratigrafie => "},
      {u"G:", u"S3GENES", u"Genese", u"Genese => "},
      {u"F:", u"S3FARBE", u"Farbe", u"Farbe => "},
      {u"K:", u"S3KALK", u"Kalkgehalt", u""},
      {u"B:", u"S3BSBG", u"Bohrgut", u"Bohrgut => "},
      {u"V:", u"S3BSBV", u"Bohrverfahren", u""},
      {u"R:", u"S3BOGRP", u"Bodengruppe", u"Bodengruppe => "},
      {u"Z:", u"S3ZUSAT", u"Zusatzangaben", u"Zusatzangaben => "},
      {u"E:", u"", u"Ergänzungen", u""},
      {u"I:", u"", u"Interpretation", u""},
  };
  return signs;
}

String Sep3SignOfField(StringView descriptor) {
  for (const TSep3FieldSign& s : Sep3FieldSigns())
    if (s.Descriptor[0] && SameText(descriptor, s.Descriptor)) return s.Sign;
  return String();
}

String Sep3LogPrefix(StringView descriptor) {
  for (const TSep3FieldSign& s : Sep3FieldSigns())
    if (s.Descriptor[0] && SameText(descriptor, s.Descriptor)) return s.LogPrefix;
  return String();
}

// ============================================================== rules: nodes

namespace {

// Marks that keep a quoted free text in one node while the tree is built:
// characters the tree builder neither refuses nor splits on. They never
// leave the converter.
constexpr std::pair<char16_t, char16_t> kQuoteMarks[] = {
    {u' ', u'\uE0CA'}, {u',', u'\uE0CB'}, {u'-', u'\uE0CC'}, {u'(', u'\uE0CD'}, {u')', u'\uE0CE'}};

TSClass_Dictionary* DictionaryOfField(StringView descriptor) {
  // Loaded on first use when the registration knows the descriptor.
  return descriptor.empty() ? nullptr : UsableDictionary(GlobalDictionaryRegistration(), descriptor);
}

bool IsSep3Field(StringView field, StringView descriptor) { return SameText(field, descriptor); }

}  // namespace

// A mark is a node whose whole text is that one character. A longer text containing the character
// does not count, and a null node gives false.
bool TSep3Rules::Is(const Sep3Node* n, char16_t mark) {
  if (!n) return false;
  const String t = n->Text();
  return t.size() == 1 && t[0] == mark;
}

bool TSep3Rules::IsStructural(const Sep3Node* n) {
  return Is(n, kSep3Root) || Is(n, kSep3Enumeration) || Is(n, kSep3Transition) || Is(n, kSep3Attribute);
}

bool TSep3Rules::IsList(const Sep3Node* n) { return Is(n, kSep3Enumeration) || Is(n, kSep3Transition); }

// True for the first entry inside the attribute group of a code, as "b" is in "a(b)".
// ChooseAlternative uses it to test its condition.
bool TSep3Rules::IsFirstAttributeOfCode(const Sep3Node* n) {
  const Sep3Node* group = n ? n->ParentNode() : nullptr;
  return Is(group, kSep3Attribute) && group->GetFirstChild() == n && IsCodeNode(group->ParentNode());
}

bool TSep3Rules::IsBlank(const Sep3Node* n) { return Is(n, kSep3Blank); }

Sep3Node* TSep3Rules::AttributeGroup(const Sep3Node* n) {
  if (!n) return nullptr;
  for (auto* c = n->GetFirstChild(); c; c = c->GetNextSibling())
    if (Is(c, kSep3Attribute)) return c;
  return nullptr;
}

Sep3Node* TSep3Rules::NewNode(TSEP3TreeConverter& c, Sep3Node* destination, const String& text, uint8_t mode) {
  return c.m_Tree.GetItems()->AddNodeMode(destination, text, TStavixNodeAttachMode(mode));
}

void TSep3Rules::DeleteNode(Sep3Node* n) {
  if (n) n->Delete();
}

// Returns the two-character field sign, or an empty text. "E:" and "I:" are not reported, so such
// nodes are treated as having no sign.
String TSep3Rules::SignOf(StringView text) {
  const auto& signs = Sep3FieldSigns();
  for (size_t i = 0; i < 9; ++i)
    if (text.starts_with(signs[i].Sign)) return signs[i].Sign;
  return String();
}

// Accepts children of the root, of an enumeration directly below the root, and of a transition in
// either of these places. Entries of an attribute group give false, as do lists nested deeper.
bool TSep3Rules::IsTopLevel(const Sep3Node* n) {
  const Sep3Node* p = n ? n->ParentNode() : nullptr;
  if (!p) return false;
  if (Is(p, kSep3Root)) return true;
  const Sep3Node* pp = p->ParentNode();
  if (Is(p, kSep3Enumeration) && Is(pp, kSep3Root)) return true;
  if (Is(p, kSep3Transition)) {
    // A transition that is the whole description stands at the top level
    // as much as one in the top enumeration: "G:fl-G:ma" alone leaves the
    // petrography like "T,G:fl-G:ma" does.
    if (Is(pp, kSep3Root)) return true;
    return Is(pp, kSep3Enumeration) && Is(pp->ParentNode(), kSep3Root);
  }
  return false;
}

// Gives false for an empty code and also when the field has no usable dictionary, so the caller
// cannot tell a missing dictionary from an unknown code.
bool TSep3Rules::InDictionary(TSEP3TreeConverter& c, StringView descriptor, const String& code) {
  (void)c;
  TSClass_Dictionary* d = DictionaryOfField(descriptor);
  return d && !code.empty() && d->SEARCH_CODEExists(code);
}

bool TSep3Rules::HasTypeName(TSEP3TreeConverter& c, StringView descriptor, const String& code, StringView typeName,
                             int list) {
  (void)c;
  TSClass_Dictionary* d = DictionaryOfField(descriptor);
  return d && !code.empty() && d->TYPES_CodeHasTypeNameInList(code, typeName, list);
}

// Prefers the code of the dictionary entry the tree has found. Otherwise the text is stripped by
// hand, field sign first and then trailing "?" and "!": "S:q?" becomes "q".
String TSep3Rules::PlainCode(TSEP3TreeConverter& c, Sep3Node* n) {
  if (!n) return String();
  TSEP3_NodeCodeInfo info;
  if (c.m_Tree.GetNodeCodeInfo(n, info) && info.CodeFound && info.DictCode) return info.DictCode->Code();
  String text = n->Text();
  if (const String sign = SignOf(text); !sign.empty()) text = text.substr(sign.size());
  while (!text.empty() && (text.back() == u'?' || text.back() == u'!')) text.pop_back();
  return text;
}

// The full code is tried first, so a code that really ends in a digit is not cut. If that fails,
// one final digit from 1 to 5 is dropped: "x3" is looked up as "x3" and then as "x".
bool TSep3Rules::NodeHasTypeName(TSEP3TreeConverter& c, Sep3Node* n, StringView descriptor, StringView typeName,
                                 int list) {
  if (!IsCodeNode(n)) return false;
  String code = PlainCode(c, n);
  if (HasTypeName(c, descriptor, code, typeName, list)) return true;
  // A quantity digit behind the code.
  if (!code.empty() && code.back() >= u'1' && code.back() <= u'5') {
    code.pop_back();
    return HasTypeName(c, descriptor, code, typeName, list);
  }
  return false;
}

// Reads "12,5%" as 12.5: trailing marks go and the comma becomes a point. Other characters, more
// than 32 of them, or a second point as in "1.2.3" set ok to false and return 0, so ok must be
// checked to tell a failure from a real zero.
double TSep3Rules::NumberOf(const String& text, bool& ok) {
  std::string s = ToUtf8(text);
  while (!s.empty() && (s.back() == '!' || s.back() == '%' || s.back() == '?')) s.pop_back();
  std::replace(s.begin(), s.end(), ',', '.');
  ok = false;
  if (s.empty() || s.size() > 32) return 0;
  for (char ch : s)
    if (!((ch >= '0' && ch <= '9') || ch == '.')) return 0;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  ok = end && *end == 0;
  return ok ? v : 0;
}

// The type found by the tree decides first, and the text is parsed when the tree names no number
// type. With depthOnly, percentages are refused on the text path and types other than sct_Zahl on
// the tree path.
bool TSep3Rules::IsNumberNode(TSEP3TreeConverter& c, Sep3Node* n, bool depthOnly) {
  if (!IsCodeNode(n)) return false;
  TSEP3_NodeCodeInfo info;
  if (c.m_Tree.GetNodeCodeInfo(n, info) && TStavixTreeSEP3::IsNumberType(info.TheType))
    return !depthOnly || info.TheType == TSEP3_CodeType::sct_Zahl;
  bool ok = false;
  const String t = n->Text();
  NumberOf(t, ok);
  return ok && (!depthOnly || (t.find(u'%') == String::npos));
}

// ============================================================== rules: logs

String TSep3Rules::Prefix(const TSEP3TreeConverter& c) { return Sep3LogPrefix(c.FDefDict); }

// Turns the tree's blank mark into a real space for logs and output text. The node itself is not
// changed.
String TSep3Rules::Shown(const String& text) {
  if (text.find(kSep3Blank) == String::npos) return text;
  String out = text;
  std::replace(out.begin(), out.end(), kSep3Blank, u' ');
  return out;
}

void TSep3Rules::Act(TSEP3TreeConverter& c, const String& line) { c.FActList.push_back(Prefix(c) + Shown(line)); }

void TSep3Rules::ActMsg(TSEP3TreeConverter& c, uint16_t id, const std::vector<String>& args) {
  FormatArgs v;
  for (const String& a : args) v.emplace_back(StringView(a));
  Act(c, Format(GetMessage(id), v));
}

String TSep3Rules::MarkName(const String& text) {
  if (text.size() == 1) switch (text[0]) {
      case kSep3Enumeration: return GetMessage(9274);
      case kSep3Transition: return GetMessage(9275);
      case kSep3Attribute: return GetMessage(9278);
      case kSep3Root: return GetMessage(9279);
      default: break;
    }
  return text;
}

// The argument may hold two parts divided by "|". For "a|b", a message with one "%" is filled with
// "b" and prefixed with "a: ", and one with more receives both parts, the second with tree marks
// replaced by their names. A message without "%" is put behind the whole argument, or stands alone
// when that is the root mark.
void TSep3Rules::ErrorLine(TSEP3TreeConverter& c, uint16_t id, const String& arg) {
  const String m = GetMessage(id);
  String line;
  if (m.find(u'%') != String::npos) {
    const size_t bar = arg.find(u'|');
    if (bar == String::npos)
      line = Format(m, {Variant(StringView(arg))});
    else if (CountChar(m, u'%') == 1)
      line = arg.substr(0, bar) + u": " + Format(m, {Variant(StringView(arg).substr(bar + 1))});
    else
      line = Format(m, {Variant(StringView(arg).substr(0, bar)), Variant(StringView(MarkName(arg.substr(bar + 1))))});
  } else {
    line = arg == String(1, kSep3Root) ? m : arg + u": " + m;
  }
  c.FErrList.push_back(Prefix(c) + Shown(line));
}

// A null result means that no transformer was given, the field is empty or there is no such table.
// Callers test for it and skip their conversion step.
TSClass_SvzCodeTransformDictionary* TSep3Rules::Table(const TSEP3TreeConverter& c, StringView typeIn,
                                                     StringView typeOut, StringView field) {
  if (!c.FSvzCodeTransformer || field.empty()) return nullptr;
  return c.FSvzCodeTransformer->GetDictionary(String(typeIn), String(typeOut), String(field));
}

// ============================================================== rules: preparation

String TSep3Rules::Protect(const String& text) {
  String out = text;
  // An unclosed quote is closed at the end of the text: left open, the tree
  // builder would take everything behind it, separators included, into one
  // node that no quote restoration reaches.
  if (CountChar(out, u'\'') % 2 != 0) {
    while (!out.empty() && out.back() <= u' ') out.pop_back();
    out += u'\'';
  }
  // Separators and spaces inside quotes are swapped for marks, because Normalise would delete the
  // spaces and the tree builder would split at the separators. Text outside quotes is left
  // untouched.
  bool inQuote = false;
  for (char16_t& ch : out) {
    if (ch == u'\'') {
      inQuote = !inQuote;
      continue;
    }
    if (!inQuote) continue;
    for (const auto& [plain, mark] : kQuoteMarks)
      if (ch == plain) ch = mark;
  }
  return out;
}

String TSep3Rules::Unprotect(const String& text) {
  String out = text;
  for (char16_t& ch : out)
    for (const auto& [plain, mark] : kQuoteMarks)
      if (ch == mark) ch = plain;
  return out;
}

// Expects a text that has been through Protect, since it deletes each plain space and tab it
// finds.
String TSep3Rules::Normalise(String t) {
  // ";" reads as ","; inside a quoted text as its protected form, so that
  // the free text stays one node.
  bool inQuote = false;
  // A semicolon has no mark of its own. Inside quotes it takes the one for the comma, so a quoted
  // "a;b" comes back from Unprotect as "a,b".
  for (char16_t& ch : t) {
    if (ch == u'\'') inQuote = !inQuote;
    if (ch == u';') ch = inQuote ? kQuoteMarks[1].second : u',';
  }
  // An outer pair is removed just when it is the sole pair. "(a)" becomes "a", while "(a)(b)" must
  // stay, as its first and last brackets do not belong together.
  if (t.size() >= 2 && t.front() == u'(' && t.back() == u')' && CountChar(t, u'(') == 1 && CountChar(t, u')') == 1)
    t = t.substr(1, t.size() - 2);
  t = ReplaceAll(t, u" ", u"");
  t = ReplaceAll(t, u"\t", u"");
  // Repeats until nothing changes, because one removal can expose the next. "-(,a" first loses the
  // dash and the unmatched bracket, and the comma at the new front goes in the second round.
  for (bool changed = true; changed;) {
    changed = false;
    while (!t.empty() && (t.back() == u'-' || t.back() == u'(' || t.back() == u',')) t.pop_back(), changed = true;
    while (!t.empty() && (t.front() == u'-' || t.front() == u',')) t.erase(0, 1), changed = true;
    while (!t.empty() && t.front() == u'(' && CountChar(t, u'(') > CountChar(t, u')')) t.erase(0, 1), changed = true;
    for (const char16_t* dup : {u",,", u"--"})
      if (t.find(dup) != String::npos) t = ReplaceAll(t, dup, String(1, dup[0])), changed = true;
  }
  return t;
}

// Runs in a fixed order: code corrections on the splitter, phrases, quote protection, the exact
// table, then normalising. Phrases are replaced while quoted texts still have their plain
// characters.
String TSep3Rules::PrepareText(TSEP3TreeConverter& c, const String& defDict, const String& text, bool firstPass,
                               bool mainRockCheck) {
  // FDefDict comes first because Act takes the log prefix from it. The parsing and conversion
  // rules later read the same member.
  c.FDefDict = defDict;
  c.FDictionary = DictionaryOfField(defDict);
  c.FInpString = text;
  String t = text;
  c.m_Splitter.m_UseBrackets = !SameText(defDict, u"S3STRAT");
  c.m_Splitter.SetText(t);
  // Both checks work on the one loaded splitter, so CheckUebergang sees the codes CheckMainRock
  // has corrected. The text is rebuilt when a check reports a change.
  if (SameText(defDict, u"S3PETRO")) {
    StringList lines;
    if (firstPass && mainRockCheck && c.FObjectConvertOptions && c.FObjectConvertOptions->MainRockCorrection() &&
        c.m_Splitter.CheckMainRock(lines))
      t = c.m_Splitter.GetText();
    if (c.m_Splitter.CheckUebergang(lines)) t = c.m_Splitter.GetText();
    for (const String& l : lines) Act(c, l);
  }
  if (TSClass_SvzCodeTransformDictionary* phrases = Table(c, u"PHRASE", u"CODE", defDict)) {
    StringList lines;
    t = phrases->ReplacePhrase(t, lines);
    for (const String& l : lines) {
      // A log line has the form phrase|code. Without a bar, substr takes the whole line as the
      // phrase and the code is empty.
      const size_t bar = l.find(u'|');
      const String phrase = l.substr(0, bar), code = bar == String::npos ? String() : l.substr(bar + 1);
      if (code == u"->")
        ActMsg(c, 9127, {phrase});
      else
        ActMsg(c, 9124, {phrase, code});
    }
  }
  t = Protect(t);
  if (TSClass_SvzCodeTransformDictionary* exact = Table(c, u"EXACT", u"CODE", defDict)) {
    String alternative;
    if (const String hit = exact->ConvertCode(t, alternative); !hit.empty()) {
      const String replaced = ReplaceAll(hit, u":>", u":");
      ActMsg(c, 9124, {Unprotect(t), replaced});
      // a quoted text of the table's result is protected like the field's own
      t = Protect(replaced);
    }
  }
  t = Normalise(t);
  // The splitter is loaded again so that its lists match the returned text and not the raw input.
  c.m_Splitter.SetText(t);
  return t;
}

namespace {

// The part of a prepared text that holds position `at`: the quoted text
// around it with its quotes, else the code between the dividers around it.
String PartAround(const String& text, size_t at) {
  size_t quote = String::npos;
  for (size_t i = 0; i < at; ++i)
    if (text[i] == u'\'') quote = quote == String::npos ? i : String::npos;
  if (quote != String::npos) {
    const size_t close = text.find(u'\'', at);
    return text.substr(quote, close == String::npos ? String::npos : close - quote + 1);
  }
  const StringView dividers = u",;-+()' ";
  size_t from = at, to = at + 1;
  while (from > 0 && dividers.find(text[from - 1]) == StringView::npos) --from;
  while (to < text.size() && dividers.find(text[to]) == StringView::npos) ++to;
  return text.substr(from, to - from);
}

}  // namespace

// Callers must set FHSErrCode to 0 before this call and not after it, because a refused text
// leaves its error number there. On false the tree must not be evaluated.
bool TSep3Rules::BuildTree(TSEP3TreeConverter& c, const String& text, double ok, double uk, bool subLayer) {
  c.m_Tree.CreateTreeSEP3(c.FDefDict, text, ok, uk, subLayer);
  if (!c.m_Tree.Root()) return false;
  // A text the tree cannot hold is an error of the layer, not an empty
  // result; its line names the reason: the character the tree keeps as one
  // of its own marks, with the part of the text that holds it, or the
  // builder's bounds.
  if (const size_t at = c.m_Tree.RefusedPosition(); at != String::npos) {
    // The refused position is used as an index into the tree's own OriExpression, so the character
    // is read from there and not from the text parameter.
    const String& built = c.m_Tree.OriExpression;
    const String character = u"'" + String(1, built[at]) + u"'";
    c.FErrList.push_back(Prefix(c) + GetMessageFmt(kSep3MarkCharacterMessage,
                                                   {Variant(Unprotect(PartAround(built, at))), Variant(character)}));
    c.m_stat.FHSErrCode = kSep3MarkCharacterMessage;
    return false;
  }
  if (c.m_Tree.TooDeep()) {
    c.FErrList.push_back(Prefix(c) + GetMessageFmt(kSep3TooLongMessage,
                                                   {Variant(kSep3MaxListCodes), Variant(kSep3MaxBracketNesting)}));
    c.m_stat.FHSErrCode = kSep3TooLongMessage;
    return false;
  }
  return true;
}

// May run once the tree stands, because the plain commas, dashes and brackets can no longer split
// a node. It has to come before the free-text step, which looks up the quoted text as written.
void TSep3Rules::RestoreQuotes(TSEP3TreeConverter& c) {
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    const String t = n->Text();
    if (t.find(u'\'') != String::npos) n->SetText(Unprotect(t));
  }
}

// Folds a short attribute into the text of its "S:" node: "S:q" with the single attribute "1a"
// becomes one node "S:q(1a)". This needs exactly one group with exactly one code that has no
// children and passes the test in folds.
void TSep3Rules::SimplifyStrat(TSEP3TreeConverter& c) {
  static const char16_t* const kWords[] = {u"abg", u"prg", u"FF", u"VH2"};
  auto folds = [](const String& x) {
    if (x.size() == 1) return String(u"123456789Fjmouy").find(x[0]) != String::npos;
    if (x.size() == 2 && x[0] >= u'1' && x[0] <= u'9' && String(u"0abc").find(x[1]) != String::npos) return true;
    return std::any_of(std::begin(kWords), std::end(kWords), [&](const char16_t* w) { return x == w; });
  };
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    if (n->Text().find(u"S:") == String::npos) continue;
    Sep3Node* group = n->GetFirstChild();
    if (!group || group->GetNextSibling() || !Is(group, kSep3Attribute)) continue;
    Sep3Node* code = group->GetFirstChild();
    if (!code || code->GetNextSibling() || !IsCodeNode(code) || code->HasChildren() || !folds(code->Text())) continue;
    // The attribute's text must be read before the group is deleted, since the deletion takes the
    // code node with it. The loop then goes on from n, which remains in the tree.
    n->SetText(n->Text() + u"(" + code->Text() + u")");
    DeleteNode(group);
  }
}

void TSep3Rules::Spelling(TSEP3TreeConverter& c) {
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    if (n->Text() == u"enl") n->SetText(u"en");
    else if (n->Text() == u"bst") n->SetText(u"bsv");
  }
}

void TSep3Rules::CountMainComponents(TSEP3TreeConverter& c) {
  int count = 0;
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext())
    if (IsCodeNode(n) && c.m_Tree.CheckTyp(n, u"29")) ++count;
  c.m_stat.FPethHCount = count;
}

namespace {

// Puts the node into an enumeration of its own level unless it stands in one.
Sep3Node* EnsureEnumeration(TSEP3TreeConverter& c, Sep3Node* n) {
  Sep3Node* parent = n->ParentNode();
  if (TSep3Rules::Is(parent, kSep3Enumeration)) return parent;
  Sep3Node* enumeration = TSep3Rules::NewNode(c, n, String(1, kSep3Enumeration), snaInsert);
  n->MoveTo(enumeration, snaAddChild);
  return enumeration;
}

}  // namespace

// Applies when the first code of the tree is exactly "G:bo". Alone it becomes "Lc,G:>bo". If an
// attribute passes the type test, all attributes move out behind it: "G:bo(S,u)" becomes
// "G:>bo,S,u". If none does, the group passes to the new code: "G:bo(u)" becomes "Lc(u),G:>bo".
void TSep3Rules::TopsoilRule(TSEP3TreeConverter& c) {
  Sep3Node* n = c.m_Tree.Root();
  while (n && !IsCodeNode(n)) n = n->GetNext();
  if (!n || n->Text() != u"G:bo") return;
  Sep3Node* group = AttributeGroup(n);
  EnsureEnumeration(c, n);
  if (!group) {
    NewNode(c, n, u"Lc", snaInsert);
  } else {
    // The attributes stand directly in the group or in one enumeration below it. The holder is
    // whichever node has them as its children.
    Sep3Node* holder = group->GetFirstChild();
    if (Is(holder, kSep3Enumeration) && !holder->GetNextSibling()) {
    } else {
      holder = group;
    }
    bool hasMain = false;
    for (auto* e = holder->GetFirstChild(); e && !hasMain; e = e->GetNextSibling())
      hasMain = IsCodeNode(e) && c.m_Tree.CheckTyp(e, u"29");
    if (hasMain) {
      // The entries are collected before the first move, because moving a node changes the sibling
      // links the loop would follow. Inserting each before the same next node keeps their order.
      std::vector<Sep3Node*> entries;
      for (auto* e = holder->GetFirstChild(); e; e = e->GetNextSibling()) entries.push_back(e);
      Sep3Node* next = n->GetNextSibling();
      for (Sep3Node* e : entries) {
        if (next)
          e->MoveTo(next, snaInsert);
        else
          e->MoveTo(n->ParentNode(), snaAddChild);
      }
      DeleteNode(group);
    } else {
      Sep3Node* lc = NewNode(c, n, u"Lc", snaInsert);
      group->MoveTo(lc, snaAddChild);
    }
  }
  n->SetText(u"G:>bo");
}

// ============================================================== rules: code tables

void TSep3Rules::ConvertCodes(TSEP3TreeConverter& c) {
  // A field without a CODE table of its own is not converted, its
  // class-sign entries included.
  TSClass_SvzCodeTransformDictionary* own = Table(c, u"CODE", u"CODE", c.FDefDict);
  if (!own) return;
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    if (!IsCodeNode(n)) continue;
    const String old = n->Text();
    // The mark ">!" shields a code from conversion. The mark is cut out and the rest stays as
    // written, so "ab>!c" becomes "abc" without a table lookup.
    if (const size_t keep = old.find(u">!"); keep != String::npos) {
      n->SetText(old.substr(0, keep) + old.substr(keep + 2));
      continue;
    }
    // A field sign sends the code to the table of that field. "G:x?" is looked up as "x" in the
    // S3GENES table, and sign and question mark are put back around the result.
    String code = old, sign = SignOf(old), mark;
    TSClass_SvzCodeTransformDictionary* table = own;
    String target = c.FDefDict;
    if (!sign.empty()) {
      for (const TSep3FieldSign& s : Sep3FieldSigns())
        if (sign == s.Sign) target = s.Descriptor;
      table = Table(c, u"CODE", u"CODE", target);
      code = old.substr(sign.size());
    }
    // Without a table for its field the entry keeps its sign and mark.
    if (!table) continue;
    if (!code.empty() && code.back() == u'?') {
      mark = u"?";
      code.pop_back();
    }
    String alternative;
    // The whole code is looked up first, and the part-wise conversion is a fallback. Colour codes
    // are excluded from the fallback.
    String result = table->ConvertCode(code, alternative);
    if (result.empty() && !SameText(target, u"S3FARBE") && code.find(u'\'') == String::npos) {
      // A free text is left to the free-text step: a part-wise rewrite would
      // change letters inside it.
      if (const String parts = table->ConvertCodeParts(code); !parts.empty() && parts != code) result = parts;
    }
    if (result.empty()) continue;
    const String now = sign + result + mark;
    if (now == old) continue;
    n->SetText(now);
    String line = Format(GetMessage(9277), {Variant(StringView(old)), Variant(StringView(now))});
    if (!alternative.empty()) line += Format(GetMessage(9281), {Variant(StringView(alternative))});
    Act(c, line);
  }
}

// ============================================================== rules: free texts

namespace {

String WithoutQuotes(const String& text) { return ReplaceAll(text, u"'", u""); }


// The alternative of a known free text that applies to the node.
String ChooseAlternative(const String& result, const Sep3Node* n) {
  StringList alternatives;
  SplitByChar(result, u'|', alternatives, false, false);
  for (const String& a : alternatives) {
    if (!a.starts_with(u"[")) return a;
    const size_t close = a.find(u']');
    if (close == String::npos) continue;
    const String condition = a.substr(1, close - 1);
    if (SameText(condition, u"TYP=T") && TSep3Rules::IsFirstAttributeOfCode(n)) return a.substr(close + 1);
  }
  return result;
}

}  // namespace

// Looks up each quoted text in the KLAR table and replaces it by the code found there. Without a
// hit the text becomes an "E:" note and is listed for the report. Without a transformer the quoted
// nodes stay as they are.
void TSep3Rules::ConvertFreeTexts(TSEP3TreeConverter& c) {
  if (!c.FSvzCodeTransformer) return;
  TSClass_SvzCodeTransformDictionary* klar = Table(c, u"KLAR", u"CODE", c.FDefDict);
  // The nodes are gathered first because the loop below inserts and deletes nodes, which would
  // upset a running walk through the tree.
  std::vector<Sep3Node*> nodes;
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext())
    if (IsCodeNode(n) && n->Text().find(u'\'') != String::npos) nodes.push_back(n);
  // A node replaced by its parsed text goes with its whole subtree: nodes
  // of that subtree still in the list are gone and are skipped.
  std::unordered_set<const Sep3Node*> gone;
  std::function<void(const Sep3Node*)> forget = [&](const Sep3Node* d) {
    gone.insert(d);
    for (const Sep3Node* ch = d->GetFirstChild(); ch; ch = ch->GetNextSibling()) forget(ch);
  };
  for (Sep3Node* n : nodes) {
    if (gone.count(n)) continue;
    const String text = n->Text();
    String alternative;
    String result = klar ? klar->ConvertCode(text, alternative) : String();
    if (result.empty()) {
      // An existing "E:" is cut off so that the sign put in front below does not appear twice.
      String free = text.starts_with(u"E:") ? text.substr(2) : text;
      n->SetText(u"E:" + WithoutQuotes(free));
      c.FKlarList.push_back(Prefix(c) + Shown(text));
      continue;
    }
    result = ChooseAlternative(result, n);
    // A result can carry a note beside its codes. "x&E:y&z" puts a new node "E:y" before this one
    // and leaves "x,z" as its text. A bare "E:" part takes the original wording without quotes.
    if (result.find(u'&') != String::npos) {
      StringList parts, rest;
      SplitByChar(result, u'&', parts, false, false);
      bool taken = false;
      for (const String& p : parts) {
        if (!taken && (p.starts_with(u"E:") || p.starts_with(u"I:"))) {
          NewNode(c, n, p == u"E:" ? u"E:" + WithoutQuotes(text) : p, snaInsert);
          taken = true;
        } else {
          rest.push_back(p);
        }
      }
      result = JoinNonEmpty(rest, u",");
    }
    if (result == u"E:") {
      n->SetText(u"E:" + WithoutQuotes(text));
    } else if (!result.starts_with(u"I:") || c.FWithInterpretation) {
      n->SetText(result);
    } else {
      c.FKlarList.push_back(Prefix(c) + Shown(text));
      n->SetText(u"E:" + WithoutQuotes(text));
    }
    const String now = n->Text();
    if (now.starts_with(u"E:") || now.starts_with(u"I:") ||
        (now.find(u'(') == String::npos && now.find(u'-') == String::npos && now.find(u',') == String::npos))
      continue;
    // A code text: parsed with the field's dictionary, its tree takes the node's place.
    auto parsed = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    parsed->CreateTreeSEP3(c.FDefDict, now, c.m_Tree.OK, c.m_Tree.UK, false);
    Sep3Node* top = parsed->Root() ? parsed->Root()->GetFirstChild() : nullptr;
    if (!top) continue;
    TSClass_StavixTreeNodes* items = c.m_Tree.GetItems();
    // The parsed nodes belong to another tree, so they are rebuilt from a copy. The copy is first
    // added without a parent and then moved before the target node.
    auto insertCopy = [&](const Sep3Node* from, Sep3Node* before) {
      Sep3Node* added = nullptr;
      const TSep3NodeCopy copy = CopySep3Node(from);
      std::function<void(const TSep3NodeCopy&, Sep3Node*)> add = [&](const TSep3NodeCopy& k, Sep3Node* parent) {
        Sep3Node* m = items->AddChild(parent, k.Text);
        if (!added) added = m;
        for (const TSep3NodeCopy& ch : k.Children) add(ch, m);
      };
      add(copy, nullptr);
      added->MoveTo(before, snaInsert);
      return added;
    };
    // The entries of an enumeration join the surrounding one singly. Inserted as a whole, it would
    // be written as a list in brackets inside the list.
    if (Is(top, kSep3Enumeration) && Is(n->ParentNode(), kSep3Enumeration)) {
      for (auto* e = top->GetFirstChild(); e; e = e->GetNextSibling()) insertCopy(e, n);
    } else {
      insertCopy(top, n);
    }
    // forget must run before the deletion, as it walks through the children that are about to
    // disappear.
    forget(n);
    DeleteNode(n);
  }
}

// ============================================================== writing back

namespace {

String WriteNode(const Sep3Node* n);

String WriteGroup(const Sep3Node* g) {
  const Sep3Node* first = g->GetFirstChild();
  if (!first) return String();
  String inner;
  for (auto* c = first; c; c = c->GetNextSibling()) inner += WriteNode(c);
  // A list as first child writes its own brackets in WriteList, so brackets are added here just
  // for a plain code. Otherwise "a((b,c))" would come out.
  const bool code = !TSep3Rules::IsStructural(first);
  return code ? u"(" + inner + u")" : inner;
}

// Joins the entries with "," or "-" and sets brackets where the list would otherwise run into its
// surroundings. A list with attributes of its own is bracketed as a whole, as in "(a,b)(c)", so
// that they apply to all entries.
String WriteList(const Sep3Node* n) {
  const bool enumeration = TSep3Rules::Is(n, kSep3Enumeration);
  const char16_t* separator = enumeration ? u"," : u"-";
  String inner;
  const Sep3Node* group = nullptr;
  int entries = 0;
  for (auto* c = n->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (TSep3Rules::Is(c, kSep3Attribute)) {
      group = c;
      continue;
    }
    if (entries++) inner += separator;
    inner += WriteNode(c);
  }
  const Sep3Node* parent = n->ParentNode();
  bool brackets = parent && !TSep3Rules::Is(parent, kSep3Root);
  // A transition beside other entries of an enumeration needs no brackets, since "a,b-c" is clear
  // without them. The attribute group is not counted as an entry.
  if (!enumeration && TSep3Rules::Is(parent, kSep3Enumeration)) {
    int siblings = 0;
    for (auto* s = parent->GetFirstChild(); s; s = s->GetNextSibling())
      if (!TSep3Rules::Is(s, kSep3Attribute)) ++siblings;
    if (siblings > 1) brackets = false;
  }
  const String groupText = group ? WriteGroup(group) : String();
  if (!groupText.empty()) return u"(" + inner + u")" + groupText;
  return brackets && entries > 0 ? u"(" + inner + u")" : inner;
}

String WriteNode(const Sep3Node* n) {
  if (!n) return String();
  if (TSep3Rules::Is(n, kSep3Root)) {
    String out;
    for (auto* c = n->GetFirstChild(); c; c = c->GetNextSibling()) out += WriteNode(c);
    return out;
  }
  if (TSep3Rules::Is(n, kSep3Attribute)) return WriteGroup(n);
  if (TSep3Rules::Is(n, kSep3Enumeration) || TSep3Rules::Is(n, kSep3Transition)) return WriteList(n);
  // A blank node adds nothing itself, but its children are still written. For other codes the
  // group follows the text directly, which gives "a(b)".
  String out = TSep3Rules::IsBlank(n) ? String() : TSep3Rules::Shown(n->Text());
  for (auto* c = n->GetFirstChild(); c; c = c->GetNextSibling()) out += WriteNode(c);
  return out;
}

}  // namespace

// Drops an outer pair of brackets if the first bracket closes at the last character. "(a,b)"
// becomes "a,b", while "(a)(b)" stays, because its first bracket closes at position 2.
String TSEP3TreeConverter::TreeText(const TSClass_StavixTreeNode* start) {
  String text = WriteNode(start);
  if (text.size() >= 2 && text.front() == u'(') {
    int depth = 0;
    size_t close = String::npos;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'(') ++depth;
      else if (text[i] == u')' && --depth == 0) {
        close = i;
        break;
      }
    }
    if (close == text.size() - 1) text = text.substr(1, text.size() - 2);
  }
  return text;
}

// ============================================================== the converter

TSEP3TreeConverter::TSEP3TreeConverter(TStavixTreeSEP3& tree, TLayerStatistic& statistic,
                                       TSClass_ObjectConvertOptions* options, TSClass_SvzCodeTransformer* transformer,
                                       bool withInterpretation)
    : FSvzCodeTransformer(transformer),
      FObjectConvertOptions(options),
      FWithInterpretation(withInterpretation),
      m_stat(statistic),
      m_Tree(tree) {
  // Without a transformer or this table the splitter's rock lists are not filled here, and
  // CheckMainRock finds no code to correct while they are empty.
  if (transformer)
    if (TSClass_SvzCodeTransformDictionary* rocks = transformer->GetDictionary(u"UPPER", u"LOWER", u"S3PETRO"))
      rocks->GetLists(m_Splitter.m_Uppers, m_Splitter.m_Lowers);
}

TSEP3TreeConverter::~TSEP3TreeConverter() = default;

// First half of a conversion: corrects and converts the codes, takes out sub-layers and errata and
// leaves the interim text in FSchicht. Checking and repairing are left to
// CreateTreeSEP1SEP3Modify.
void TSEP3TreeConverter::CreateTreeSEP1SEP3Prepare(const String& defDict, const String& inhalt, double ok, double uk) {
  using R = TSep3Rules;
  const String text = R::PrepareText(*this, defDict, inhalt, true, true);
  FHauptschicht.Clear();
  // The reset stands before BuildTree, which stores its own error number here. Moved behind it,
  // the reset would erase that error.
  m_stat.FHSErrCode = 0;
  m_stat.FSubSchichtError.clear();
  if (!FDictionary || text.empty() || !R::BuildTree(*this, text, ok, uk, false)) return;
  if (text.find(u"S:") != String::npos) R::SimplifyStrat(*this);
  R::Spelling(*this);
  R::RestoreQuotes(*this);
  const bool petro = IsSep3Field(defDict, u"S3PETRO");
  if (petro) {
    R::CountMainComponents(*this);
    R::TopsoilRule(*this);
  }
  R::ConvertCodes(*this);
  // Sub-layers of earlier fields may already be in the list. The count separates them from those
  // this field adds, so that a rollback removes just the new ones.
  const int before = SubLayerCount();
  if (!IsSep3Field(defDict, u"S3FARBE") && !IsSep3Field(defDict, u"S3BSBG")) R::ExtractSublayers(*this);
  // With extraction switched off, a field that holds sub-layers is not converted. The new entries
  // are dropped, a flag tells the caller to keep the original text, and FSchicht stays empty.
  if (FObjectConvertOptions && !FObjectConvertOptions->ExtractSublayers() && SubLayerCount() > before) {
    if (petro) FOriginal.KeepPetro = true;
    else if (IsSep3Field(defDict, u"S3GENES")) FOriginal.KeepGenes = true;
    else if (IsSep3Field(defDict, u"S3STRAT")) FOriginal.KeepStrat = true;
    FSubschichtList.TruncateTo(before);
    R::Act(*this, GetMessage(9299));
    return;
  }
  // The free texts come before the errata, so that the "E:" notes made from them are already in
  // the tree when it is searched.
  R::ConvertFreeTexts(*this);
  R::ExtractErrata(*this, FHauptschicht);
  FHauptschicht.FSchicht = TreeText(m_Tree.Root());
}

// Second half: parses the text of the first half again, then checks and repairs it without another
// table conversion. FSubSchichtError is not cleared, so entries from the first half stay.
void TSEP3TreeConverter::CreateTreeSEP1SEP3Modify(const String& defDict, const String& inhalt, double ok, double uk) {
  using R = TSep3Rules;
  FDefDict = defDict;
  FDictionary = DictionaryOfField(defDict);
  FInpString = inhalt;
  m_Splitter.m_UseBrackets = !SameText(defDict, u"S3STRAT");
  m_Splitter.SetText(inhalt);
  FHauptschicht.Clear();
  m_stat.FHSErrCode = 0;
  if (!FDictionary || inhalt.empty() || !R::BuildTree(*this, R::Protect(inhalt), ok, uk, false)) return;
  R::RestoreQuotes(*this);
  m_stat.FHSErrCode = R::CheckAndRepair(*this, FHauptschicht, false);
  if (IsSep3Field(defDict, u"S3PETRO")) {
    R::FillPetroCodes(*this);
    m_stat.FMainRock = R::MainRockList(*this);
  }
  // Text is written for a result without errors. Otherwise FSchicht keeps the empty value set by
  // Clear above.
  if (m_stat.FHSErrCode == 0) FHauptschicht.FSchicht = TreeText(m_Tree.Root());
}

// Does preparation and check in one pass, but without main-rock correction, TopsoilRule and
// ConvertCodes.
void TSEP3TreeConverter::CreateTreeSEP1SEP3(const String& defDict, const String& inhalt, double ok, double uk) {
  using R = TSep3Rules;
  const String text = R::PrepareText(*this, defDict, inhalt, false, false);
  FHauptschicht.Clear();
  m_stat.FHSErrCode = 0;
  m_stat.FSubSchichtError.clear();
  if (!FDictionary || text.empty() || !R::BuildTree(*this, text, ok, uk, false)) return;
  R::SimplifyStrat(*this);
  R::Spelling(*this);
  R::RestoreQuotes(*this);
  const bool petro = IsSep3Field(defDict, u"S3PETRO");
  if (petro) R::CountMainComponents(*this);
  if (!IsSep3Field(defDict, u"S3FARBE") && !IsSep3Field(defDict, u"S3ZUSAT") && !IsSep3Field(defDict, u"S3BSBG"))
    R::ExtractSublayers(*this);
  R::ConvertFreeTexts(*this);
  m_stat.FHSErrCode = R::CheckAndRepair(*this, FHauptschicht, true);
  if (petro) {
    R::FillPetroCodes(*this);
    m_stat.FMainRock = R::MainRockList(*this);
  }
  if (m_stat.FHSErrCode == 0) FHauptschicht.FSchicht = TreeText(m_Tree.Root());
}

// Applies just the code tables and hands back the resulting text. If the field has no dictionary
// or the text cannot be parsed, the input is returned unchanged.
String TSEP3TreeConverter::CreateTreeSEPModify(const String& defDict, const String& inhalt) {
  using R = TSep3Rules;
  FDefDict = defDict;
  FDictionary = DictionaryOfField(defDict);
  if (!FDictionary || inhalt.empty() || !R::BuildTree(*this, R::Protect(inhalt), 0, 0, false)) return inhalt;
  R::RestoreQuotes(*this);
  R::ConvertCodes(*this);
  return TreeText(m_Tree.Root());
}

String TSEP3TreeConverter::OrgSchichtText() const {
  const TOriginalLayer& o = FOriginal;
  return o.Strat + u"/" + o.Petro + u"/" + o.Genes + u"/" + o.Farb + u"/" + o.Zusatz + u"/" + o.Ergbem + u"/" +
         o.BeschBg + u"/" + o.BeschBv + u"/" + o.Gruppe + u"/" + o.Kalk + u"/" + o.Bemerk;
}

// Reads eleven consecutive record fields starting at layerOffset + 3, so Petro, the second, comes
// from layerOffset + 4. The order must match the list in GetOriginal, or values would be written
// back to the wrong fields.
void TSEP3TreeConverter::SetOriginal(const TSClass_Record& ds, int layerOffset) {
  TOriginalLayer& o = FOriginal;
  String* fields[] = {&o.Strat, &o.Petro, &o.Genes, &o.Farb, &o.Zusatz, &o.Ergbem,
                      &o.BeschBg, &o.BeschBv, &o.Gruppe, &o.Kalk, &o.Bemerk};
  for (int i = 0; i < 11; ++i) *fields[i] = ds.GetValue(layerOffset + 3 + i);
  o.KeepPetro = o.KeepGenes = o.KeepStrat = false;
}

void TSEP3TreeConverter::GetOriginal(TSClass_Record& ds, int layerOffset) const {
  const TOriginalLayer& o = FOriginal;
  const String* fields[] = {&o.Strat, &o.Petro, &o.Genes, &o.Farb, &o.Zusatz, &o.Ergbem,
                            &o.BeschBg, &o.BeschBv, &o.Gruppe, &o.Kalk, &o.Bemerk};
  for (int i = 0; i < 11; ++i) ds.SetValue(layerOffset + 3 + i, *fields[i]);
}

// Each section appears only when it has lines. The free-text and action lists are emptied once
// written, so a second call does not repeat them, while FErrList is kept.
String TSEP3TreeConverter::GetMessageText(const String& errorMessage) {
  auto lines = [](const StringList& list) {
    String out;
    for (size_t i = 0; i < list.size(); ++i) out += (i ? u"\r\n" : u"") + list[i];
    return out;
  };
  String text = ReportHeader(OrgSchichtText());
  if (!errorMessage.empty() || !FErrList.empty()) {
    text += u"\r\n\r\n" + GetMessage(9110) + u":";
    if (!errorMessage.empty()) text += u"\r\n" + errorMessage;
    if (!FErrList.empty()) text += u"\r\n" + lines(FErrList);
  }
  if (!FKlarList.empty()) {
    text += u"\r\n\r\n" + GetMessage(9107) + u":\r\n" + lines(FKlarList);
    FKlarList.clear();
  }
  if (!FActList.empty()) {
    text += u"\r\n\r\n" + GetMessage(9111) + u":\r\n" + lines(FActList);
    FActList.clear();
  }
  return text;
}

// Collects the text of each code node once, in tree order and with signs and digits as written.
// The old list is dropped first.
void TSep3Rules::FillPetroCodes(TSEP3TreeConverter& c) {
  c.m_stat.FPetCodes.clear();
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    if (!IsCodeNode(n)) continue;
    const String t = n->Text();
    if (std::find(c.m_stat.FPetCodes.begin(), c.m_stat.FPetCodes.end(), t) == c.m_stat.FPetCodes.end())
      c.m_stat.FPetCodes.push_back(t);
  }
}

// Returns the first unbroken run of main codes in tree order, joined by "," or "-" according to
// the list they stand in. Attributes count as codes too: if S and G are main codes and u is not,
// "S,G,u" gives "S,G" but "S(u),G" gives "S".
String TSep3Rules::MainRockList(TSEP3TreeConverter& c) {
  String list;
  bool found = false;
  for (Sep3Node* n = c.m_Tree.Root(); n; n = n->GetNext()) {
    if (!IsCodeNode(n)) continue;
    const bool main = NodeHasTypeName(c, n, c.FDefDict, u"PetH_");
    if (!main) {
      if (found) break;
      continue;
    }
    if (!found) {
      list = n->Text();
      found = true;
    } else if (Is(n->ParentNode(), kSep3Enumeration)) {
      list += u"," + n->Text();
    } else if (Is(n->ParentNode(), kSep3Transition)) {
      list += u"-" + n->Text();
    }
  }
  return list;
}

// Converts a single field with a tree, statistic and converter of its own, so nothing carries over
// between calls. Without a conversion object there are no options and no tables, and the steps
// that need them are skipped.
TSep3FieldConversion ConvertSep3FieldText(const String& field, const String& text, double top, double bottom,
                                          TSClass_ObjectConversion* conversion) {
  TSep3FieldConversion result;
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TLayerStatistic statistic;
  TSEP3TreeConverter converter(*tree, statistic, conversion ? conversion->ObjectConvertOptions() : nullptr,
                               conversion ? conversion->SvzCodeTransformer() : nullptr, false);
  TOriginalLayer& original = converter.Original();
  const std::pair<const char16_t*, String*> slots[] = {
      {u"S3PETRO", &original.Petro}, {u"S3GENES", &original.Genes}, {u"S3STRAT", &original.Strat},
      {u"S3FARBE", &original.Farb},  {u"S3ZUSAT", &original.Zusatz}, {u"S3BSBG", &original.BeschBg},
      {u"S3BSBV", &original.BeschBv}, {u"S3BOGRP", &original.Gruppe}, {u"S3KALK", &original.Kalk}};
  for (const auto& [name, slot] : slots)
    if (SameText(field, name)) *slot = text;
  converter.CreateTreeSEP1SEP3Prepare(field, text, top, bottom);
  // The errata must be copied now, because the second half clears FHauptschicht before it works.
  result.Errata = converter.Hauptschicht().FErrata;
  result.Text = converter.Hauptschicht().FSchicht;
  result.ErrorNumber = statistic.FHSErrCode;
  result.Kept = original.KeepPetro || original.KeepGenes || original.KeepStrat;
  // A kept field returns the input text and skips the second half. An empty interim text skips it
  // too, and the error number of the first half then stands.
  if (result.Kept) {
    result.Text = text;
  } else if (!result.Text.empty()) {
    converter.CreateTreeSEP1SEP3Modify(field, result.Text, top, bottom);
    result.Text = converter.Hauptschicht().FSchicht;
    result.ErrorNumber = statistic.FHSErrCode;
  }
  // The report is put together before MakeSublayers runs, from the lists as the field conversion
  // left them.
  result.Report = converter.GetMessageText(String());
  result.SubLayers = converter.SubLayerCount();
  if (result.SubLayers > 0) converter.MakeSublayers(top, bottom);
  for (int i = 0; i < converter.SubLayerCount(); ++i) {
    const TSubSchicht* sub = converter.GetSubLayer(i);
    // A failed sub-layer shows "! " and its error number in place of its text. Its errata follow
    // in both cases.
    String line = sub->FSARTKey + u": " + (sub->FFehler == 0 ? sub->FSchicht : u"! " + IntToStr(sub->FFehler));
    for (const String& e : sub->FErrata) line += u" " + e;
    result.SubLayerLines.push_back(line);
  }
  return result;
}

// ============================================================== DABO text

void TSEP3TreeConverter::GetDABOText(StringList& svList, std::vector<TDABOSubList>& subSVList,
                                     const StringList& convertList, uint8_t modus) const {
  svList.clear();
  subSVList.clear();
  // The nodes in tree order, parents before children, the root first.
  std::vector<const Sep3Node*> nodes;
  // Position in this list stands for place in the tree. Since parents precede children, the nodes
  // below an entry begin directly behind it, and walk can work on index ranges.
  for (const Sep3Node* n = m_Tree.Root(); n; n = n->GetNext()) nodes.push_back(n);
  auto numberOf = [&](const Sep3Node* n) -> size_t {
    for (size_t i = 0; i < nodes.size(); ++i)
      if (nodes[i] == n) return i;
    return nodes.size();
  };
  auto lineOf = [&](const String& code) -> const String* {
    for (const String& line : convertList)
      if (GetDelimitedField(line, u'|', 0) == code) return &line;
    return nullptr;
  };
  auto field = [](const String& line, int n) { return GetDelimitedField(line, u'|', n); };
  auto walk = [&](auto& self, size_t start, size_t end, StringList& out, bool plain) -> void {
    for (size_t i = start; i < end && i < nodes.size();) {
      const Sep3Node* n = nodes[i];
      if (TSep3Rules::IsStructural(n)) {
        ++i;
        continue;
      }
      const String t = n->Text();
      // Plain mode, chosen by modus 1, copies the matching line for each code and goes on, without
      // quantity digits and without sub-lists.
      if (plain) {
        if (const String* line = lineOf(t)) out.push_back(*line);
        ++i;
        continue;
      }
      const char16_t last = t.empty() ? u'\0' : t.back();
      // A final digit from 1 to 5 is a quantity: "x4" uses the line of "x" and writes "4" into
      // field 4 if field 3 is filled, otherwise into field 8 if field 7 is filled.
      if (last >= u'1' && last <= u'5') {
        if (const String* found = lineOf(t.substr(0, t.size() - 1))) {
          String line = *found;
          const String digit(1, last);
          if (!field(line, 3).empty())
            line = SetDelimitedField(line, digit, u'|', 4);
          else if (!field(line, 7).empty())
            line = SetDelimitedField(line, digit, u'|', 8);
          out.push_back(line);
        }
        ++i;
        continue;
      }
      const String* found = lineOf(t);
      // A filled field 1 names a sub-list. The entries up to the next sibling, or to the end of
      // the range if there is none, are collected there and not in the current list.
      if (found && !field(*found, 1).empty()) {
        const Sep3Node* sibling = n->GetNextSibling();
        const size_t next = sibling ? numberOf(sibling) : end;
        subSVList.push_back({field(*found, 1), StringList()});
        // The recursive call can add further sub-lists and so move the vector's storage. The entry
        // is therefore remembered by index and its lines are gathered in a local list.
        const size_t index = subSVList.size() - 1;
        StringList lines;
        self(self, i + 1, next, lines, false);
        subSVList[index].Lines = std::move(lines);
        // The larger value guarantees progress, so the loop cannot stay on the same node.
        i = std::max(next, i + 1);
        continue;
      }
      if (found) {
        String line = *found;
        // A code without a digit gets the default quantity "3". Unlike the digit case, both field
        // 4 and field 8 are set when field 3 and field 7 are filled. A filled field 2 leaves the
        // line as it is.
        if (field(line, 2).empty()) {
          if (!field(line, 3).empty()) line = SetDelimitedField(line, u"3", u'|', 4);
          if (!field(line, 7).empty()) line = SetDelimitedField(line, u"3", u'|', 8);
        }
        out.push_back(line);
      }
      ++i;
    }
  };
  walk(walk, 0, nodes.size(), svList, modus == 1);
}

}  // namespace stavix
