// What the code tree of a layer description gives besides its checks: the
// plain-language text, the separator before each code, the soil proportions
// with their signs and consistency marks, and the matching of codes against
// search patterns; and the registration of its check and translation.
#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixSelections.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {

// A digit may follow in a range but not begin one of its parts, so (2a-b) is not taken as a range.
bool IsRangeStart(char16_t c) {
  c = LowCaseAscii(c);
  return (c >= u'a' && c <= u'z') || c == u'*' || c == u'+' || c == u'^' || c == u'"';
}
bool IsRangeChar(char16_t c) { return IsRangeStart(c) || (c >= u'0' && c <= u'9'); }

// The end (after ")") of a bracketed range of letter codes such as "(fS-mS)"
// starting at the position; npos when none starts there.
size_t MatchBracketedRange(StringView s, size_t at) {
  if (at >= s.size() || s[at] != u'(') return StringView::npos;
  size_t i = at + 1;
  // The first round must end at the hyphen, the second at the closing bracket. For "(fS-mS)" at 0
  // the index stops at 3 and 6, and 7 is returned; "(fS)" and "(fS-mS-gS)" give npos.
  for (int part = 0; part < 2; ++part) {
    if (i >= s.size() || !IsRangeStart(s[i])) return StringView::npos;
    while (i < s.size() && IsRangeChar(s[i])) ++i;
    const char16_t expected = part == 0 ? u'-' : u')';
    if (i >= s.size() || s[i] != expected) return StringView::npos;
    ++i;
  }
  return i;
}

// The range must include its two brackets, since its first and last characters are cut off.
String WithoutRangeBrackets(const String& text, const String& range) {
  return Ext_Str::ReplaceAll(text, range, StringView(range).substr(1, range.size() - 2));
}

// A leading bracketed range, and every one with a "(" before its first
// occurrence, loses its brackets wherever it occurs.
String PrepareWorkText(String work) {
  if (size_t end = MatchBracketedRange(work, 0); end != StringView::npos)
    work = WithoutRangeBrackets(work, work.substr(0, end));
  // Each removal shifts the positions, so the scan starts over. It comes to an end because a round
  // that changes the text uses up brackets.
  for (bool changed = true; changed;) {
    changed = false;
    for (size_t i = work.find(u'('); i != String::npos; i = work.find(u'(', i + 1)) {
      const size_t end = MatchBracketedRange(work, i);
      if (end == StringView::npos) continue;
      const String range = work.substr(i, end - i);
      const size_t first = work.find(range);
      // In a(b,(fS-mS)) the first "(" is at 1 and the range at 4, so the inner brackets go and
      // a(b,fS-mS) remains. In a(fS-mS) both are at 1 and the brackets stay.
      if (work.find(u'(') < first) {
        work = WithoutRangeBrackets(work, range);
        changed = true;
        break;
      }
    }
  }
  return work;
}

// The KA forms keep a "-", ",", "(" or ")" that belongs to a code as a
// substitute in the prepared text, while the node names hold the character
// again: the text as written, to find the names in. (Those substitutes are
// refused in an entered text, so each one here stands for its character.)
String WithCodeCharacters(String text) {
  for (char16_t& c : text) {
    switch (c) {
      case u'\u00C9': c = u'-'; break;
      case u'\u00C8': c = u','; break;
      case u'\u00CB': c = u'('; break;
      case u'\u00CC': c = u')'; break;
      default: break;
    }
  }
  return text;
}

// The KA fields whose trees turn the attribute relation round: the code in
// brackets describes the one before them.
bool TurnsAttributesRound(StringView dictionary) {
  for (const char16_t* d : {u"KABBODSO", u"KABHUMUS", u"KABKALK", u"KABFEUCH", u"KABWURZL", u"KABHYDRO", u"KABHYDRR"})
    if (SameText(dictionary, d)) return true;
  return false;
}

// Undoes the substitute for a blank in the node text, so that the name can be found in the written
// text.
String NodeNameAsWritten(const TSClass_StavixTreeNode& node) {
  return Ext_Str::ReplaceChar(node.Text(), kSep3Blank, u' ');
}

bool ListHolds(const std::vector<String>& list, StringView value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

// ---------------------------------------------------------------- translation

String TStavixTreeSEP3::TranslateSeparators(StringView text, const TSClass_Dictionary* dictionary, uint16_t language,
                                            TWB_WhatText what, bool appendBlanks, bool& afterNumber) const {
  if (!dictionary) return String();
  String r;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    switch (c) {
      case u'-':
      case u'+': {
        const String word = c == u'-' ? dictionary->PARAMS_GetMinusTranslation(language, what)
                                      : dictionary->PARAMS_GetPlusTranslation(language, what);
        r += word.empty() ? String(1, c) : word;
        break;
      }
      case u'(':
        // A run of opening brackets gets a single blank in front. While afterNumber is set, the
        // bracket itself is left out, and the closing one is swallowed and clears the flag for the
        // caller too: the brackets of "(5)" leave just a blank before the number.
        if (i == 0 || text[i - 1] != u'(') r += u' ';
        if (!afterNumber) r += u'(';
        break;
      case u')':
        if (afterNumber)
          afterNumber = false;
        else
          r += u')';
        break;
      case u',':
        r += u',';
        if (appendBlanks) r += u' ';
        break;
      default: r += c;
    }
  }
  return r;
}

// Moves a cursor through the text while walking the codes: what lies between two names is
// translated as separators, then the plain text of the code is added. A text that gives no tree
// comes back trimmed at the right; one with a refused position or too deep a nesting comes back as
// OriExpression.
String TStavixTreeSEP3::Translate(const String& dictionaryDesc, bool isKA, const String& text, uint16_t language,
                                  TWB_WhatText what, bool replaceNodeChars, bool appendBlanks) {
  ClearTree();
  CreateTree(dictionaryDesc, isKA, text, 0, 0, false, 0);
  TSClass_StavixTreeNode* root = Root();
  if (!root) return Ext_Str::TrimRight(text);
  if (RefusedPosition() != String::npos || TooDeep()) return OriExpression;
  // The text follows the codes in the order written. Where the tree turned
  // the attribute relation round, the codes are read from a tree of the text
  // as written; this tree stays as built.
  StavixPtr<TStavixTreeSEP3> asWritten;
  TStavixTreeSEP3* walked = this;
  if (isKA && TurnsAttributesRound(DefDict)) {
    // The pointer owns the second tree and has to outlive the walk, since walked points to it. If
    // that tree has no root, this one is walked instead.
    asWritten = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    asWritten->CreateTreeSEP3(DefDict, OriExpression, 0, 0, false);
    if (asWritten->Root()) walked = asWritten.get();
  }
  walked->CurrentNumberUnit = TCurrentNumberUnit::NumberUnitMeter;
  const String work = WithCodeCharacters(PrepareWorkText(OriExpression));
  String result;
  size_t cursor = 0;
  bool afterNumber = false;
  size_t layerTypeLength = String::npos;
  for (TSClass_StavixTreeNode* n = walked->Root(); n; n = n->GetNext()) {
    TSEP3_NodeCodeInfo info;
    if (!walked->GetNodeCodeInfo(n, language, what, info)) {
      afterNumber = false;
      continue;
    }
    const TSClass_Dictionary* d = DictionaryOf(info.AlterDict.empty() ? info.DicDesc : info.AlterDict);
    if (layerTypeLength == String::npos && SameText(info.DicDesc, u"S3SART")) layerTypeLength = info.Klar.size();
    // The unit is state of the walked tree, set by each code for the nodes after it: kgr clears
    // it, a code that allows an angle attribute selects NumberUnitGrad, and other codes go back to
    // NumberUnitMeter.
    if (info.TheType == TSEP3_CodeType::sct_Code) {
      if (info.TheCode == u"kgr")
        walked->CurrentNumberUnit = TCurrentNumberUnit::NumberUnitEmpty;
      else if (info.AllowsAttribute(sep3::kTypeAngleAttribute))
        walked->CurrentNumberUnit = TCurrentNumberUnit::NumberUnitGrad;
      else
        walked->CurrentNumberUnit = TCurrentNumberUnit::NumberUnitMeter;
    }
    const bool isNumber = IsNumberType(info.TheType);
    // Set before the separators are translated, so that the bracket in front of the number is
    // already left out.
    if (isNumber) afterNumber = true;
    const String name = NodeNameAsWritten(*n);
    // A name that is not found leaves the cursor in place. Its plain text is still added, and the
    // text passed over is handled with the next name found.
    if (const size_t pos = work.find(name, cursor); pos != String::npos) {
      result += TranslateSeparators(StringView(work).substr(cursor, pos - cursor), d, language, what, appendBlanks,
                                    afterNumber);
      cursor = pos + name.size();
    }
    String klar = info.Klar;
    if (isNumber) {
      // A leading comparison sign is stepped over, so .5 becomes 0.5 and <.5 becomes <0.5 before
      // the decimal separator is exchanged.
      const size_t digits = (!klar.empty() && (klar[0] == u'<' || klar[0] == u'>')) ? 1 : 0;
      if (digits < klar.size() && klar[digits] == u'.') klar.insert(digits, u"0");
      klar = Ext_Str::DotToDecimalSeparator(klar);
    }
    result += klar;
    if (!isNumber) afterNumber = false;
  }
  String rest = work.substr(std::min(cursor, work.size()));
  // If a number came last, its closing bracket is still in the rest. The opening one was left out,
  // so this one goes too.
  if (afterNumber && !rest.empty() && rest.front() == u')') rest.erase(0, 1);
  result += rest;
  if (layerTypeLength != String::npos && layerTypeLength <= result.size()) {
    // The layer type is taken to be the first layerTypeLength characters and moves to the end:
    // with length 4, "Bank (Sand)" becomes "Sand Bank" once the brackets are erased.
    result = Ext_Str::Trim(StringView(result).substr(layerTypeLength)) + u" " + result.substr(0, layerTypeLength);
    std::erase(result, u'(');
    std::erase(result, u')');
  }
  // Both trees get the default unit back, so that the last code's unit does not carry over into
  // later use.
  walked->CurrentNumberUnit = CurrentNumberUnit = TCurrentNumberUnit::NumberUnitMeter;
  if (replaceNodeChars) ReplaceNodeChars(isKA);
  return result;
}

// Makes the node texts fit for display. Afterwards the markers no longer hold their characters, so
// whatever recognises them by text has to run before this, as the walk in Translate does.
void TStavixTreeSEP3::ReplaceNodeChars(bool isKA) {
  (void)isKA;  // the same display texts for both syntaxes
  static const std::pair<char16_t, uint16_t> kTexts[] = {{kSep3Root, 4041},
                                                        {kSep3Enumeration, 4042},
                                                        {kSep3Transition, 4043},
                                                        {kSep3Attribute, 4044}};
  for (TSClass_StavixTreeNode* n = Root(); n; n = n->GetNext()) {
    const String t = n->Text();
    bool marker = false;
    for (const auto& [c, id] : kTexts)
      if (t.size() == 1 && t[0] == c) {
        n->SetText(GetMessage(id));
        marker = true;
      }
    if (!marker && t.find(kSep3Blank) != String::npos)
      n->SetText(Ext_Str::ReplaceAll(t, String(1, kSep3Blank), GetMessage(2651)));
  }
}

// Stores in StateIndex what stands directly before each code: 1 for a comma, 2 for a minus, 3 for
// a plus, 4 for anything else, including nothing or several characters. In fS,mS-gS the three
// codes get 4, 1 and 2. Marker nodes and nodes without text keep their value.
void TStavixTreeSEP3::GenerateDelimiterInfo() {
  const String written = WithCodeCharacters(OriExpression);
  size_t cursor = 0;
  for (TSClass_StavixTreeNode* n = Root(); n; n = n->GetNext()) {
    if (IsMarkerNode(n) || n->Text().empty()) continue;
    const String name = NodeNameAsWritten(*n);
    const size_t pos = written.find(name, cursor);
    if (pos == String::npos) {
      n->StateIndex = 4;
      continue;
    }
    const StringView before = StringView(written).substr(cursor, pos - cursor);
    n->StateIndex = before == u"," ? 1 : before == u"-" ? 2 : before == u"+" ? 3 : 4;
    cursor = pos + name.size();
  }
}

// ---------------------------------------------------------------- proportions

void TStavixTreeSEP3::GAnteile(const String& dictionaryDesc, bool isKA, const String& text, uint16_t language,
                               TWBO_GAnteile& anteile, TConsistencyRefs& konsistenz) {
  // Three steps follow: collect the codes outside attribute groups, add those inside the groups,
  // then turn them into proportions or consistency marks. If the tree has no root, was refused or
  // is too deep, both outputs stay as the caller passed them.
  ClearTree();
  CreateTree(dictionaryDesc, isKA, text, 0, 0, false, 0);
  TSClass_StavixTreeNode* root = Root();
  if (!root || RefusedPosition() != String::npos || TooDeep()) return;
  // A code whose attribute group holds a code that is no proportion of its own is left out.
  auto leftOut = [&](TSClass_StavixTreeNode* node) {
    TSClass_StavixTreeNode* group = nullptr;
    if (!HasAttribut(node, group)) return false;
    TSEP3_NodeCodeInfos codes;
    GetSubCodeList(group, nullptr, codes);
    return std::any_of(codes.begin(), codes.end(),
                       [](const auto& c) { return c->NormTypeInCodeTypeList(sep3::kOptionNoOwnProportion); });
  };
  TSEP3_NodeCodeInfos collected;
  auto collect = [&](TSClass_StavixTreeNode* node) {
    // A node is taken once. Several codes of one enumeration lead to the same attribute group,
    // whose codes would otherwise be added for each of them.
    for (const auto& c : collected)
      if (c->Node == node) return;
    auto info = std::make_unique<TSEP3_NodeCodeInfo>();
    if (GetNodeCodeInfo(node, language, TWB_WhatText::Klartext, *info) && !leftOut(node))
      collected.push_back(std::move(info));
  };
  for (TSClass_StavixTreeNode* n = DoNextSkipAtt(root); n; n = DoNextSkipAtt(n)) collect(n);
  // The count is fixed first because collect appends to the same vector. Codes added from groups
  // therefore do not have their own groups searched, and access by index stays valid when the
  // vector reallocates.
  const size_t mainCount = collected.size();
  for (size_t i = 0; i < mainCount; ++i) {
    TSClass_StavixTreeNode* node = collected[i]->Node;
    std::vector<TSClass_StavixTreeNode*> groups;
    TSClass_StavixTreeNode* group = nullptr;
    if (HasDirectAttribut(node, group)) groups.push_back(group);
    // A group attached to an enumeration or transition applies to the codes directly in it, so the
    // parent is searched as well.
    TSClass_StavixTreeNode* parent = node->ParentNode();
    if (parent && (parent->Text() == String(1, kSep3Enumeration) || parent->Text() == String(1, kSep3Transition)) &&
        HasDirectAttribut(parent, group))
      groups.push_back(group);
    for (TSClass_StavixTreeNode* g : groups)
      for (TSClass_StavixTreeNode* m = DoNextSkipAtt(g); m && m->HasAsParent(g); m = DoNextSkipAtt(m)) collect(m);
  }
  for (const auto& info : collected) {
    const TSClass_DictionaryCode* code = info->FoundCode;
    const TSClass_Dictionary* d = DictionaryOf(info->AlterDict.empty() ? info->DicDesc : info->AlterDict);
    if (!code || !d || info->TheType != TSEP3_CodeType::sct_Code) continue;
    const uint16_t lang = language != 0 ? language : d->GetDescription()->LanguageID();
    const TSClass_DictionaryCodeDef* def = code->CodeDefs()->FindCodeDef(lang);
    if (!def) continue;
    const TSClass_DictionaryCodeSign* sign = def->Sign();
    if (code->IsKonsistenz()) {
      // There is room for two marks, and a DrType of 0 denotes a free place. Once both are taken,
      // further consistency codes are dropped.
      TConsistencyRef* ref = konsistenz[0].DrType == 0 ? &konsistenz[0]
                             : konsistenz[1].DrType == 0 ? &konsistenz[1]
                                                         : nullptr;
      if (!ref) continue;
      const TSClass_DictionaryCodeGraphic* graphic = def->Graphic();
      ref->DrType = graphic ? uint8_t(graphic->GetPVWord16(1)) : 0;      // graphic type
      ref->SymbolNr = graphic ? int32_t(graphic->GetPVWord16(2)) : 0;    // symbol number
      ref->FillSign = sign ? sign->GetDrawSign() : TDrawSign();
      ref->LegendText = info->CodeLong;
    } else if (code->SymbolLogGroup() == 0 && sign) {
      const int32_t quantity = info->Zahl != 0 ? info->Zahl : sign->Intensity();
      int32_t percent;
      String extension;
      // Quantities from 10 to 25 are multiplied by ten and get no extension: 12 gives 120, and 25
      // gives 250, which still fits the uint8_t passed below. Others are looked up in the
      // dictionary.
      if (quantity >= 10 && quantity <= 25) {
        percent = 10 * quantity;
      } else {
        percent = d->PARAMS_GetProzent(quantity);
        extension = d->PARAMS_GetNormExtension(quantity, lang);
      }
      anteile.AddAnteil(info->TheCode, def->Norm(), extension, info->CodeLong, sign->Intensity(),
                        code->TranslateOptionUseCommaSeparator(), uint8_t(quantity), uint8_t(percent), sign->BarWide(),
                        0, sign->Sign1(), sign->Sign2(), sign->SignColor(), sign->BackColor());
    }
  }
}

// ---------------------------------------------------------------- matching

bool TStavixTreeSEP3::CodeQuantOK(const TSEP3_NodeCodeInfo& info, const std::vector<String>& quantities) {
  if (quantities.empty() || info.TheType != TSEP3_CodeType::sct_Code) return true;
  // A code without a digit counts as quantity 3, so a search for 3 finds it.
  return ListHolds(quantities, IntToStr(info.Zahl != 0 ? info.Zahl : 3));
}

bool TStavixTreeSEP3::CodeFZOK(const TSEP3_NodeCodeInfo& info, const std::vector<String>& marks) {
  return marks.empty() || ListHolds(marks, String(1, info.FZ));
}

bool TStavixTreeSEP3::CodeMatching(const TSEP3_NodeCodeInfo& info, const TSClass_Dictionary& dictionary,
                                   const String& searchText, const std::vector<String>& quantities,
                                   const std::vector<String>& marks) {
  bool matches;
  // After the prefix INTREE the rest of the search text names a tree node: INTREEfS asks whether
  // the code is among the codes of node fS, compared exactly. Other texts are patterns with _ and
  // % as wildcards.
  if (searchText.size() >= 6 && SameText(StringView(searchText).substr(0, 6), u"INTREE")) {
    const StringView below = StringView(searchText).substr(6);
    const TSClass_DictionaryTreeNode* node =
        dictionary.TREE_HasTree() ? dictionary.TREE_GetTreeNodeByCode(below) : nullptr;
    std::vector<TSClass_DictionaryCode*> codes;
    dictionary.TREE_GetTreeNodeCodes(node, codes);
    matches = std::any_of(codes.begin(), codes.end(), [&](const TSClass_DictionaryCode* c) {
      return c->Code() == info.TheCode;
    });
  } else {
    matches = MatchesLikePattern(info.TheCode, searchText, u'_', u'%');
  }
  return matches && CodeQuantOK(info, quantities) && CodeFZOK(info, marks);
}

// One and the same code has to satisfy the search text, the quantities and the marks; matches
// spread over several codes do not add up.
bool TStavixTreeSEP3::CodeMatchingInList(const TSEP3_NodeCodeInfos& list, const TSClass_Dictionary& dictionary,
                                         const String& searchText, const std::vector<String>& quantities,
                                         const std::vector<String>& marks) {
  return std::any_of(list.begin(), list.end(),
                     [&](const auto& c) { return CodeMatching(*c, dictionary, searchText, quantities, marks); });
}

// An empty list of search texts matches nothing, unlike empty quantities or marks, which set no
// limit.
bool TStavixTreeSEP3::NodeCodeMatchingInList(const TSEP3_NodeCodeInfo& info, const TSClass_Dictionary& dictionary,
                                             const std::vector<String>& searchTexts,
                                             const std::vector<String>& quantities, const std::vector<String>& marks) {
  return std::any_of(searchTexts.begin(), searchTexts.end(),
                     [&](const String& s) { return CodeMatching(info, dictionary, s, quantities, marks); });
}

// ---------------------------------------------------------------- unit routines

String TranslateCodeText(const String& text, const String& dictionaryDesc, bool isKA, uint16_t language,
                         TWB_WhatText what, bool replaceNodeChars, bool appendBlanks) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  return tree->Translate(dictionaryDesc, isKA, text, language, what, replaceNodeChars, appendBlanks);
}

void GetCodeTextGAnteile(const String& text, const String& dictionaryDesc, bool isKA, uint16_t language,
                         TWBO_GAnteile& anteile, TConsistencyRefs& konsistenz) {
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->GAnteile(dictionaryDesc, isKA, text, language, anteile, konsistenz);
}

// Writes into the shared service table, so this has to run before those entries are used.
void RegisterDictionaryCodeTreeServices() {
  auto& s = DictionaryCodeTreeServices();
  s.CheckSyntax = [](const String& dictionaryDesc, bool isKA4, const String& content, TTS_ValidInfo& info) {
    auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    // The results run opposite ways: the tree's check gives false or null when nothing is wrong,
    // while the service returns true.
    if (!tree->CheckSyntax(dictionaryDesc, isKA4, content, info)) return true;
    // the message is built while the tree the related node belongs to exists
    info.ErrorMessage = isKA4 ? TStavixTreeSEP3::GetErrorMsgKAB(info) : TStavixTreeSEP3::GetErrorMsg(info);
    // The tree is freed when the lambda returns, so the pointer to its node is cleared rather than
    // left dangling in info.
    info.ErrorRelNode = nullptr;
    return false;
  };
  s.TranslateCodeText = TranslateCodeText;
}

}  // namespace stavix
