// Checks of a coded layer description: separators, brackets, the codes one
// by one, transitions, attributes, enumerations and the layer-type field for
// the SEP3 dictionaries, and the rules of the KA soil dictionaries. The first
// failing step decides; the marks a step puts on the tree are turned back
// before it returns.
#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"

namespace stavix {

namespace {

// Walks the tree from root through GetNext. CheckUebergang and CheckAttribut end with this call to
// give back the node names they swapped for work marks. A new early return placed before that call
// would leave work marks in the tree for the next step.
void RenameNodes(TSClass_StavixTreeNode* root, char16_t from, char16_t to) {
  for (TSClass_StavixTreeNode* n = root; n; n = n->GetNext())
    if (TStavixTreeSEP3::NodeNameIs(n, from)) n->SetText(String(1, to));
}

// Records the fault and hands the node back, so a step can return or store it in one expression. A
// zero number2 and a null related leave the values already in info, which is why StartCheck clears
// those fields first.
TSClass_StavixTreeNode* CheckFails(TTS_ValidInfo& info, TSClass_StavixTreeNode* node, int32_t number,
                                   int32_t number2 = 0, TSClass_StavixTreeNode* related = nullptr) {
  info.ErrorNumber = number;
  if (number2 != 0) info.ErrorNumber2 = number2;
  if (related) info.ErrorRelNode = related;
  return node;
}

// Joins ids with commas, so 3 and 7 give "3,7". CheckUebergang stores this in ErrorExtInfo and
// FillErrorShowList splits it again at the comma, so both must keep the same separator.
String JoinTypeIds(const std::vector<uint32_t>& ids) {
  String r;
  for (uint32_t id : ids) {
    if (!r.empty()) r += u',';
    r += IntToStr(int64_t(id));
  }
  return r;
}

// Counts the characters after the first point: "1.25" gives 4 - 1 - 1 = 2, while "3" and "3." give
// 0.
int DecimalsOf(StringView number) {
  const size_t point = number.find(u'.');
  return point == StringView::npos ? 0 : int(number.size() - point - 1);
}

// Text that does not parse as a number counts as 0, so callers compare it like a real zero.
double NumberValueOf(StringView number) {
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(number, ok);
  return ok ? v : 0;
}

}  // namespace

// The dictionary, the layer bounds and the sublayer flag keep their values. FRefusedAt and
// FTooDeep must be reset, because StartCheck would otherwise report the previous text's refusal
// for a new one.
void TStavixTreeSEP3::ClearTree() {
  SetExpression(String());
  StavixType = StavixFormulaType::Empty;
  OriExpression.clear();
  FRefusedAt = String::npos;
  FTooDeep = false;
}

// Builds the tree from text and runs the SEP3 or KA steps on it, taking layer bounds and sublayer
// flag from info. For KABHYDRO and KABHYDRR the first semicolon separates two parts with a tree
// each: "a;b" checks "a" as part 0, then "b" as part 1. A further semicolon stays in the second
// part.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckSyntax(const String& dictionaryDesc, bool isKA, const String& text,
                                                     TTS_ValidInfo& info) {
  const double top = info.InLayerTop, bottom = info.InLayerBottom;
  const bool sub = info.InLayerSubLayer;
  ClearTree();
  if (!isKA) {
    CreateTree(dictionaryDesc, false, text, top, bottom, sub, 0);
    return CheckSyntaxSEP3(info, 0);
  }
  const size_t semicolon = text.find(u';');
  if (semicolon != String::npos && (SameText(dictionaryDesc, u"KABHYDRO") || SameText(dictionaryDesc, u"KABHYDRR"))) {
    CreateTree(dictionaryDesc, true, text.substr(0, semicolon), top, bottom, sub, 0);
    // A fault in the first part must return before ClearTree, since the returned node belongs to
    // the tree that is about to be dropped. After a clean first part the object holds the tree of
    // the second part only.
    if (TSClass_StavixTreeNode* n = CheckSyntaxKA(info, 0)) return n;
    ClearTree();
    CreateTree(dictionaryDesc, true, text.substr(semicolon + 1), top, bottom, sub, 1);
    return CheckSyntaxKA(info, 1);
  }
  CreateTree(dictionaryDesc, true, text, top, bottom, sub, 0);
  return CheckSyntaxKA(info, 0);
}

namespace {

// Clears the result fields; a description holding a marker character or
// nesting too deep fails at the root. Sets `done` when nothing is left to check.
TSClass_StavixTreeNode* StartCheck(const TStavixTreeSEP3& tree, TTS_ValidInfo& info, bool& done) {
  info.ErrorNumber = info.ErrorNumber2 = 0;
  info.ErrorExtInfo.clear();
  info.ErrorRelNode = nullptr;
  TSClass_StavixTreeNode* root = tree.Root();
  // Set ahead of the early returns so that they all end the check. Callers must test done and not
  // the node: an empty description, or one without a root, returns null with done true and so
  // passes.
  done = true;
  if (tree.OriExpression.empty() || !root) return nullptr;
  if (tree.RefusedPosition() != String::npos) {
    // The position and length let the caller point at the single refused character; the node alone
    // would only name the root.
    info.ErrorStart = int32_t(tree.RefusedPosition());
    info.ErrorLength = 1;
    return CheckFails(info, root, 1857);
  }
  if (tree.TooDeep()) return CheckFails(info, root, 1853);
  done = false;
  return nullptr;
}

}  // namespace

// Runs the steps in a fixed order and stops at the first node returned. Only the separator step
// can be switched off by an option. The last two steps return at once unless the dictionary is
// S3PETRO or S3SART respectively.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckSyntaxSEP3(TTS_ValidInfo& info, TSEP3_CheckOptions options) {
  bool done = false;
  // The initializer declares the node but the condition is done, so a null result here is a passed
  // check and not a reason to go on.
  if (TSClass_StavixTreeNode* n = StartCheck(*this, info, done); done) return n;
  if (!(options & cop_NoTrennzeichen))
    if (auto* n = CheckTrennzeichen(info)) return n;
  for (auto step : {&TStavixTreeSEP3::CheckKlammer, &TStavixTreeSEP3::CheckFormalCodes,
                    &TStavixTreeSEP3::CheckUebergang, &TStavixTreeSEP3::CheckAttribut, &TStavixTreeSEP3::CheckAufzahl,
                    &TStavixTreeSEP3::CheckSARTFld})
    if (auto* n = (this->*step)(info)) return n;
  return nullptr;
}

// Unlike the SEP3 run, the separator step cannot be switched off here, and the bracket step is
// left out for KABBOTYP. The KA rules come last, so they see only descriptions that passed the
// common steps; partIndex is used by them alone.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckSyntaxKA(TTS_ValidInfo& info, int partIndex) {
  bool done = false;
  if (TSClass_StavixTreeNode* n = StartCheck(*this, info, done); done) return n;
  if (auto* n = CheckTrennzeichen(info)) return n;
  if (!SameText(DefDict, u"KABBOTYP"))
    if (auto* n = CheckKlammer(info)) return n;
  for (auto step : {&TStavixTreeSEP3::CheckFormalCodes, &TStavixTreeSEP3::CheckUebergang,
                    &TStavixTreeSEP3::CheckAttribut})
    if (auto* n = (this->*step)(info)) return n;
  return CheckKARules(info, partIndex);
}

// ---------------------------------------------------------------- messages

String TStavixTreeSEP3::GetErrorMsg(const TTS_ValidInfo& info) {
  // With no error number set, the message already stored in info is passed through.
  if (info.ErrorNumber == 0) return info.ErrorMessage;
  // ErrorRelNode points into the tree, so the message has to be fetched before the tree is cleared
  // or rebuilt. Its text is inserted only for 4018, 4025 and 4029; without a related node these
  // fall back to the unformatted message.
  const auto* related = static_cast<const TSClass_StavixTreeNode*>(info.ErrorRelNode);
  const int32_t n = info.ErrorNumber;
  String first = (n == 4018 || n == 4025 || n == 4029) && related ? GetMessageFmt(uint16_t(n), {related->Text()})
                                                                   : GetMessage(uint16_t(n));
  // Without an explaining second text the message ends with the first one,
  // not with two empty line breaks.
  if (info.ErrorNumber2 != 0) first += u"\r\r" + GetMessage(uint16_t(info.ErrorNumber2));
  return first;
}

// Drops the second, explaining text for the three messages that name a related node. A 4025 with
// 4026 thus yields both texts in GetErrorMsg but only the first here.
String TStavixTreeSEP3::GetErrorMsgKAB(const TTS_ValidInfo& info) {
  const int32_t n = info.ErrorNumber;
  const auto* related = static_cast<const TSClass_StavixTreeNode*>(info.ErrorRelNode);
  if ((n == 4018 || n == 4025 || n == 4029) && related) return GetMessageFmt(uint16_t(n), {related->Text()});
  return GetErrorMsg(info);
}

// The result says whether this error number offers a list of codes at all, not whether the list
// was filled: a related node that cannot be resolved still returns true and leaves the list
// untouched.
bool TStavixTreeSEP3::FillErrorShowList(const TTS_ValidInfo& info, std::vector<String>& list) {
  const int32_t n = info.ErrorNumber;
  if (n != 4018 && n != 4025 && n != 4027 && n != 4031 && n != 4033 && n != 4453) return false;
  auto* related = static_cast<TSClass_StavixTreeNode*>(info.ErrorRelNode);
  TSEP3_NodeCodeInfo code;
  if (!related || !GetNodeCodeInfo(related, code) || !code.TypOK) return true;
  // The alternative dictionary, where the lookup noted one, takes precedence over the node's own,
  // so that the proposed codes come from there.
  TSClass_Dictionary* d = DictionaryOf(code.AlterDict.empty() ? code.DicDesc : code.AlterDict);
  if (!d) return true;
  std::vector<String> types;
  int compareList = 0;
  // The type ids depend on the fault: for 4018 the transition types shared up to the failing code,
  // for 4025 the attribute types the described code accepts, for 4033 and 4453 the layer type. The
  // remaining 4027 and 4031 use the main component type.
  if (n == 4018) {
    Ext_Str::SplitByChar(info.ErrorExtInfo, u',', types, true, true);
    compareList = 1;
  } else if (n == 4025) {
    for (uint32_t id : code.AttributeIDs()) types.push_back(IntToStr(int64_t(id)));
  } else if (n == 4033 || n == 4453) {
    types.push_back(IntToStr(int64_t(sep3::kTypeLayerType)));
  } else {
    types.push_back(IntToStr(int64_t(d->TYPES_GetTypeIDByTypeOption(sep3::kOptionMainComponent))));
  }
  d->TYPES_GetCodesByTypeList(compareList, types, list, false);
  return true;
}

// ---------------------------------------------------------------- steps

TSClass_StavixTreeNode* TStavixTreeSEP3::CheckTrennzeichen(TTS_ValidInfo& info) {
  // Works on the text rather than on the tree, so each fault is reported at the root.
  TSClass_StavixTreeNode* root = Root();
  String s = OriExpression;
  // a "+" that the building read as a transition is checked as one
  if (TSClass_Dictionary* d = DictionaryOf(DefDict)) {
    // Only the local copy is changed. With "+" among the cut characters, "a+-b" is tested as
    // "a--b" and fails with 4010.
    const auto& cut = d->GetDescription()->Dic_CutChar;
    if (std::find(cut.begin(), cut.end(), u'+') != cut.end()) s = Ext_Str::ReplaceChar(s, u'+', u'-');
  }
  info.ErrorNumber = 1853;
  if (s.empty()) return CheckFails(info, root, 0);
  // Comes before the tests of the ends, so "a(" is reported as unequal brackets (2650) and not as
  // a wrong last character (4008).
  if (Ext_Str::CountChar(s, u'(') != Ext_Str::CountChar(s, u')')) return CheckFails(info, root, 2650);
  // front and back need a non-empty string, which the test above guarantees.
  const char16_t first = s.front(), last = s.back();
  if (last == u'-' || last == u'(' || last == u',') return CheckFails(info, root, 1853, 4008);
  if (first == u'-' || first == u')' || first == u',') return CheckFails(info, root, 1853, 4009);
  if (s.find(u",,") != String::npos || s.find(u"--") != String::npos || s.find(u' ') != String::npos)
    return CheckFails(info, root, 1853, 4010);
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    const char16_t c = s[i], next = s[i + 1];
    // After a closing bracket only another bracket, a comma or a minus may follow: "a(b),c"
    // passes, "a(b)c" fails with 4011. Doubled commas and minus signs were already rejected before
    // the loop.
    if (c == u')' && next != u')' && next != u'(' && next != u',' && next != u'-') return CheckFails(info, root, 4011);
    if (c == u',' && (next == u')' || next == u'-')) return CheckFails(info, root, 1853, 4012);
    if (c == u'-' && (next == u')' || next == u',')) return CheckFails(info, root, 1853, 4013);
  }
  // Takes back the number set at the start of the tests; left in place, GetErrorMsg would report
  // an error for a description that passed.
  info.ErrorNumber = 0;
  return nullptr;
}

// With equal bracket counts it looks for a node without text, otherwise for a node whose text
// still holds a bracket. The second case is reached only when the separator step was switched off,
// because that step already rejects unequal counts.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckKlammer(TTS_ValidInfo& info) {
  TSClass_StavixTreeNode* root = Root();
  const bool equal = Ext_Str::CountChar(OriExpression, u'(') == Ext_Str::CountChar(OriExpression, u')');
  for (TSClass_StavixTreeNode* n = root; n; n = n->GetNext()) {
    const String t = n->Text();
    if (equal && t.empty()) return CheckFails(info, n, 4002);
    if (!equal && (t.find(u'(') != String::npos || t.find(u')') != String::npos)) return CheckFails(info, n, 2650);
  }
  return nullptr;
}

TSClass_StavixTreeNode* TStavixTreeSEP3::CheckFormalCodes(TTS_ValidInfo& info) {
  for (TSClass_StavixTreeNode* n = Root(); n; n = n->GetNext()) {
    TSEP3_NodeCodeInfo code;
    // The field's restriction is copied in before the lookup, so that the code is judged against
    // it. The other steps look codes up without it, which makes this the step that reports
    // restricted codes.
    code.Restriction.Assign(info.InFieldDictionaryRestriction);
    if (GetNodeCodeInfo(n, 0, TWB_WhatText::Klartext, code) && code.Err != 0) return CheckFails(info, n, code.Err);
  }
  return nullptr;
}

// Requires the codes joined by a transition to have at least one transition type in common. Codes
// inside attribute groups are skipped, and nested transitions are folded into the outermost one,
// so a chain is compared as a whole.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckUebergang(TTS_ValidInfo& info) {
  TSClass_StavixTreeNode* root = Root();
  TSClass_StavixTreeNode* result = nullptr;
  for (TSClass_StavixTreeNode* t = root; t && !result; t = t->GetNext()) {
    if (!TStavixTreeSEP3::NodeNameIs(t, kSep3Transition)) continue;
    t->SetText(String(1, kSep3TransitionWork));
    TSEP3_NodeCodeInfos codes;
    for (TSClass_StavixTreeNode* m = DoNextSkipAtt(t); m && m->HasAsParent(t); m = DoNextSkipAtt(m)) {
      if (TStavixTreeSEP3::NodeNameIs(m, kSep3Transition)) {
        // Marking the inner transition keeps the outer loop from checking it again on its own; its
        // codes are still collected for the current chain.
        m->SetText(String(1, kSep3TransitionWork));
        continue;
      }
      auto code = std::make_unique<TSEP3_NodeCodeInfo>();
      if (GetNodeCodeInfo(m, *code)) codes.push_back(std::move(code));
    }
    if (codes.size() < 2) continue;
    // A chain that repeats one code passes even if that code has no transition types. This test
    // must therefore stay ahead of the one for missing types.
    if (std::all_of(codes.begin(), codes.end(), [&](const auto& c) { return c->TheCode == codes[0]->TheCode; }))
      continue;
    for (const auto& c : codes)
      if (c->TransitionIDs().empty()) {
        result = CheckFails(info, c->Node, 4036);
        break;
      }
    if (result) break;
    // the transition types the codes so far all have
    std::vector<uint32_t> shared = codes[0]->TransitionIDs();
    // Narrows the shared types code by code. With types {1,2}, {2,3} and {3,4} the shared set goes
    // from {1,2} to {2} to empty, so the third code fails although it shares 3 with its neighbour.
    // ErrorExtInfo then holds "2" and the second code is the related node.
    for (size_t i = 1; i < codes.size() && !result; ++i) {
      const std::vector<uint32_t> own = codes[i]->TransitionIDs();
      std::vector<uint32_t> next;
      for (uint32_t id : shared)
        if (std::find(own.begin(), own.end(), id) != own.end()) next.push_back(id);
      if (next.empty()) {
        info.ErrorExtInfo = JoinTypeIds(shared);
        result = CheckFails(info, codes[i]->Node, 4018, 4019, codes[i - 1]->Node);
      }
      shared = std::move(next);
    }
  }
  // Faults leave the loop by break instead of return so that this line is reached. CheckAttribut
  // finds depth intervals by the plain transition name and would miss them under the work name.
  RenameNodes(root, kSep3TransitionWork, kSep3Transition);
  return result;
}

// For each attribute group, gathers its codes and the codes it describes, then tests permitted
// types, depth values and, for S3PETRO only, layer types used as attributes. Faults break out of
// the loops so that the group names are restored at the end.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckAttribut(TTS_ValidInfo& info) {
  const bool petroField = SameText(DefDict, u"S3PETRO");
  TSClass_Dictionary* sart = DictionaryOf(u"S3SART");
  // For S3PETRO the whole step passes when either dictionary is unavailable. This also guarantees
  // that sart is not null in the layer-type test, which other fields never reach.
  if (petroField && (!DictionaryOf(u"S3PETRO") || !sart)) return nullptr;
  TSClass_StavixTreeNode* root = Root();
  TSClass_StavixTreeNode* result = nullptr;
  for (TSClass_StavixTreeNode* g = root; g && !result; g = g->GetNext()) {
    if (!TStavixTreeSEP3::NodeNameIs(g, kSep3Attribute)) continue;
    g->SetText(String(1, kSep3AttributeWork));
    TSEP3_NodeCodeInfos attributes, described;
    GetSubCodeList(g, nullptr, attributes);
    TSClass_StavixTreeNode* parent = g->ParentNode();
    // A group below a code describes that code alone; a group below a marker node, such as an
    // enumeration or transition, describes the codes gathered under that marker.
    if (parent && !IsMarkerNode(parent)) {
      auto code = std::make_unique<TSEP3_NodeCodeInfo>();
      if (GetNodeCodeInfo(parent, *code)) described.push_back(std::move(code));
    } else {
      GetSubCodeList(parent, nullptr, described);
    }
    // 1. what may describe what
    for (const auto& a : attributes) {
      for (const auto& d : described) {
        // The code "nf" is exempt from the type test but may describe one code only. For other
        // attributes, a described code whose types were not resolved is not held against them.
        if (a->TheCode == u"nf") {
          if (described.size() > 1) result = CheckFails(info, a->Node, 4047);
        } else if (d->TypOK && !a->TypeInList(d->AttributeIDs())) {
          result = CheckFails(info, a->Node, 4025, 4026, d->Node);
        }
        if (result) break;
      }
      if (result) break;
    }
    if (result) break;
    // 2. depth values and intervals
    std::vector<const TSEP3_NodeCodeInfo*> depths;
    for (const auto& a : attributes)
      if (TStavixTreeSEP3::IsNumberType(a->TheType) && a->HasType(sep3::kTypeDepthValue)) depths.push_back(a.get());
    for (const auto& d : described) {
      if (d->AllowsAttribute(sep3::kTypeDepthValue)) {
        for (const TSEP3_NodeCodeInfo* v : depths) {
          // At most two decimals are accepted, so "1.255" fails with 4039. The bounds are
          // inclusive and are tested only if one of them is not 0: with 0.3 to 0.8, a depth of 0.8
          // passes and 0.9 fails with 4038.
          if (DecimalsOf(v->TheCode) > 2) result = CheckFails(info, v->Node, 4039);
          else if ((OK != 0 || UK != 0) && !IsDepthInLayerBounds(NumberValueOf(v->TheCode)))
            result = CheckFails(info, v->Node, 4038);
          if (result) break;
        }
      } else {
        const bool inEnumeration = std::any_of(depths.begin(), depths.end(), [](const TSEP3_NodeCodeInfo* v) {
          return TStavixTreeSEP3::NodeNameIs(v->Node->ParentNode(), kSep3Enumeration);
        });
        // Where the described code does not accept depth values, one number or a pair outside an
        // enumeration is tolerated. Three numbers, or two with one of them listed, fail with 4053.
        if (depths.size() > 2 || (depths.size() > 1 && inEnumeration)) result = CheckFails(info, d->Node, 4053);
      }
      if (result) break;
    }
    if (result) break;
    for (size_t i = 0; i < depths.size() && !result; ++i) {
      TSClass_StavixTreeNode* t = depths[i]->Node->ParentNode();
      // The second condition skips numbers whose interval was already handled from its first
      // number, so each run under one transition is tested once.
      if (!TStavixTreeSEP3::NodeNameIs(t, kSep3Transition) || (i > 0 && depths[i - 1]->Node->ParentNode() == t))
        continue;
      std::vector<const TSEP3_NodeCodeInfo*> interval;
      for (size_t j = i; j < depths.size() && depths[j]->Node->ParentNode() == t; ++j) interval.push_back(depths[j]);
      // An interval has exactly two ends, which must rise strictly: 0.3 to 0.5 passes, while 0.5
      // to 0.5 fails with 4052 at the second number. A third number fails with 4050.
      if (interval.size() > 2) result = CheckFails(info, interval[2]->Node, 4050);
      else if (interval.size() == 2 && NumberValueOf(interval[0]->TheCode) >= NumberValueOf(interval[1]->TheCode))
        result = CheckFails(info, interval[1]->Node, 4052);
    }
    if (result || !petroField) continue;
    // 3. layer types as attributes of main components
    const int above = CountParentAtt(g);
    // The layer-type test covers only the outer groups: a count of 0 in a sublayer, 0 or 1
    // otherwise. More deeply nested groups are left alone.
    if (!((IsSubLayer && above == 0) || (!IsSubLayer && above <= 1))) continue;
    for (const auto& a : attributes) {
      // The attribute is looked up in S3SART, not in the field's own dictionary. Codes unknown
      // there, or without the layer type, are no concern of this test.
      TSClass_IDList* sartTypes = a->TheCode.empty() ? nullptr : sart->TYPES_GetCodeTypes(a->TheCode);
      if (!sartTypes || !sartTypes->HasID(sep3::kTypeLayerType)) continue;
      for (const auto& d : described)
        if (d->NormTypeInCodeTypeList(sep3::kOptionMainComponent) ||
            d->NormTypeInCodeTypeList(sep3::kOptionLayerType)) {
          // A sublayer gets 4051 without an explanation; a full layer gets 4029 with 4030, whose
          // message names the described code.
          result =
              IsSubLayer ? CheckFails(info, a->Node, 4051, 0, d->Node) : CheckFails(info, a->Node, 4029, 4030, d->Node);
          break;
        }
      if (result) break;
    }
  }
  RenameNodes(root, kSep3AttributeWork, kSep3Attribute);
  return result;
}

namespace {

// Every code outside attribute groups must have the type; the first one
// without fails with firstError when it is the first code, else otherError.
template <class HasType>
TSClass_StavixTreeNode* CheckOutsideAttributes(TStavixTreeSEP3& tree, TTS_ValidInfo& info, HasType&& hasType,
                                               int32_t firstError, int32_t otherError, int32_t explanation) {
  // Nodes that yield no code information do not use up the first position. If the first code lacks
  // the type the result is firstError; if only a later one does, it is otherError.
  bool first = true;
  for (TSClass_StavixTreeNode* n = TStavixTreeSEP3::DoNextSkipAtt(tree.Root()); n;
       n = TStavixTreeSEP3::DoNextSkipAtt(n)) {
    TSEP3_NodeCodeInfo code;
    if (!tree.GetNodeCodeInfo(n, code)) continue;
    // The node is passed as its own related node because FillErrorShowList needs one to find the
    // dictionary for its proposals.
    if (!hasType(code)) return CheckFails(info, n, first ? firstError : otherError, explanation, n);
    first = false;
  }
  return nullptr;
}

}  // namespace

// Applies to S3PETRO only: codes outside brackets must be main components, with 4031 for the first
// code and 4027 for a later one.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckAufzahl(TTS_ValidInfo& info) {
  if (!SameText(DefDict, u"S3PETRO")) return nullptr;
  return CheckOutsideAttributes(
      *this, info, [](const TSEP3_NodeCodeInfo& c) { return c.NormTypeInCodeTypeList(sep3::kOptionMainComponent); },
      4031, 4027, 4032);
}

// The counterpart for S3SART. It tests the layer type by its fixed id, where CheckAufzahl resolves
// its type through a type option of the dictionary.
TSClass_StavixTreeNode* TStavixTreeSEP3::CheckSARTFld(TTS_ValidInfo& info) {
  if (!SameText(DefDict, u"S3SART")) return nullptr;
  return CheckOutsideAttributes(
      *this, info, [](const TSEP3_NodeCodeInfo& c) { return c.HasType(sep3::kTypeLayerType); }, 4033, 4453, 4452);
}

}  // namespace stavix
