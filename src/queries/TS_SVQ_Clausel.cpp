/*
 * Decides whether a clause holds for the content of a dictionary-coded field, and serves the
 * clause editor with its fields, dictionary and validity check. ClauselTrue parses the content
 * into a code tree owned by the caller and walks its nodes until one passes the search codes, the
 * tree position, the transition rule and the attribute rule. Prepare has to follow a change of the
 * search definitions. As the tree is reused between clauses, the caller must ask for a rebuild
 * whenever the content changes.
 */
#include "queries/TS_SVQ_Clausel.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"
#include "queries/SVQ_DefinitionOwner.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_Clausel, TS_Stavix)

namespace {

// "%" any run, "_" one character, letters compared with regard to case
// (petrography tells "fS" and "fs" apart).
bool ClauselLikeMatch(StringView code, StringView pattern) {
  // On a mismatch the scan goes back to the last "%" and lets it swallow one more character.
  // Matching "abcb" against "%b", the "b" first fits at the second character, fails at "c", and
  // fits again at the end. Remembering only the last "%" is enough, so no recursion is needed.
  size_t ci = 0, pi = 0, starP = StringView::npos, starC = 0;
  while (ci < code.size()) {
    if (pi < pattern.size() && pattern[pi] == u'%') {
      starP = pi++;
      starC = ci;
    } else if (pi < pattern.size() && (pattern[pi] == u'_' || pattern[pi] == code[ci])) {
      ++pi;
      ++ci;
    } else if (starP != StringView::npos) {
      pi = starP + 1;
      ci = ++starC;
    } else {
      return false;
    }
  }
  while (pi < pattern.size() && pattern[pi] == u'%') ++pi;
  // A pattern with characters left over fails, and an empty pattern matches only an empty code.
  return pi == pattern.size();
}

// The code-tree matching of one search entry, with the pattern of a plain
// entry compared with regard to case.
bool ClauselCodeMatches(const TSEP3_NodeCodeInfo& info, const TSClass_Dictionary& dictionary, const String& search,
                        const TSClass_SVQ_SearchDef& def) {
  // An entry beginning with INTREE is no pattern and goes straight to the tree matching; any other
  // entry has to pass both tests.
  if (!StartsWithText(search, u"INTREE") && !ClauselLikeMatch(info.TheCode, search)) return false;
  return TStavixTreeSEP3::CodeMatching(info, dictionary, search, def.ListQuant(), def.ListFZ());
}

// One evaluation of a clause: the field's dictionary and the caller's tree.
class ClauselMatcher {
 public:
  // Holds references only, so it must not outlive the evaluation that creates it.
  ClauselMatcher(const TSClass_SVQ_Clausel& clausel, TStavixTreeSEP3& tree, const TSClass_Dictionary& dictionary)
      : clausel_(clausel), tree_(tree), dictionary_(dictionary) {}

  bool NodeMatches(const TSEP3_NodeCodeInfo& info) const {
    const TSClass_SVQ_SearchDef& def = *clausel_.ClauselDef();
    for (const String& search : def.ListDef())
      if (ClauselCodeMatches(info, dictionary_, search, def))
        return TreeLevelHolds(info.Node) && TransitionHolds(info.Node) && AttributesHold(info.Node);
    return false;
  }

 private:
  bool TreeLevelHolds(const TSClass_StavixTreeNode* node) const {
    switch (clausel_.ClauselTreePos()->ClauselTreePosition()) {
      // A main code has no attribute level above it and an attribute exactly one. A code two
      // levels deep fits neither setting.
      case TSVQ_CodePosTree::qcpt_main: return TStavixTreeSEP3::CountParentAtt(node) <= 0;
      case TSVQ_CodePosTree::qcpt_attr: return TStavixTreeSEP3::CountParentAtt(node) == 1;
      default: return true;
    }
  }

  // Checks how the code is combined with others. The parent node tells whether it stands in a
  // transition, in an enumeration or alone.
  bool TransitionHolds(TSClass_StavixTreeNode* node) const {
    const TSClass_SVQ_ClauselTransition& rule = *clausel_.ClauselTransition();
    const TSVQ_CodePosMain kind = rule.ClauselTransition();
    TSClass_StavixTreeNode* parent = node->ParentNode();
    // A node without a parent passes whatever the rule says, as there is no combination to look
    // at.
    if (kind == TSVQ_CodePosMain::qcpm_egal || !parent) return true;
    const bool inTransition = TStavixTreeSEP3::NodeNameIs(parent, kSep3Transition);
    const bool inSequence = TStavixTreeSEP3::NodeNameIs(parent, kSep3Enumeration);
    const bool alone = !inTransition && !inSequence;
    const bool allowT = rule.AllowTransition(), allowS = rule.AllowSequence();
    switch (kind) {
      case TSVQ_CodePosMain::qcpm_allein: return alone;
      case TSVQ_CodePosMain::qcpm_must:
        // With both kinds allowed either will do; with only one allowed the parent has to be of
        // that kind, and with none allowed the rule cannot be met.
        if (alone || (!allowT && !allowS)) return false;
        if (allowT && !allowS && !inTransition) return false;
        if (allowS && !allowT && !inSequence) return false;
        return PartnersHold(rule, parent, node, inTransition, inSequence);
      case TSVQ_CodePosMain::qcpm_can:
        // Allowing neither kind leaves only the code standing alone, the same result as
        // qcpm_allein.
        if (!allowT && !allowS) return alone;
        return alone || PartnersHold(rule, parent, node, inTransition, inSequence);
      default: return true;
    }
  }

  bool PartnersHold(const TSClass_SVQ_ClauselTransition& rule, TSClass_StavixTreeNode* parent,
                    const TSClass_StavixTreeNode* node, bool inTransition, bool inSequence) const {
    // Needed for qcpm_can, which comes here without having compared the parent with the allowed
    // kinds.
    if ((inTransition && !rule.AllowTransition()) || (inSequence && !rule.AllowSequence())) return false;
    const TSClass_SVQ_SearchDef& must = *rule.ClauselMainMust();
    const TSClass_SVQ_SearchDef& oe = *rule.ClauselMainOEDef();
    // Without partner codes to look for, the combination itself is enough and the partners need
    // not be collected.
    if (must.ListDef().empty() && oe.ListDef().empty()) return true;
    TSEP3_NodeCodeInfos partners;
    tree_.GetSubCodeList(parent, node, partners);
    return MustHold(must, partners) && OnlyExclHolds(oe, rule.ClauselMainOE(), partners);
  }

  bool AttributesHold(const TSClass_StavixTreeNode* node) const {
    const TSClass_SVQ_ClauselAttributes& rule = *clausel_.ClauselAttributes();
    const TSVQ_CodePosAttr kind = rule.ClauselAttributes();
    if (kind == TSVQ_CodePosAttr::qcpa_egal) return true;
    TSClass_StavixTreeNode* group = nullptr;
    const bool hasAttribute = TStavixTreeSEP3::HasAttribut(node, group);
    if (kind == TSVQ_CodePosAttr::qcpa_ohne) return !hasAttribute;
    // Without attributes only the optional rule holds; a required attribute fails here.
    if (!hasAttribute) return kind == TSVQ_CodePosAttr::qcpa_can;
    const TSClass_SVQ_SearchDef& must = *rule.ClauselAttrMust();
    const TSClass_SVQ_SearchDef& oe = *rule.ClauselAttrOEDef();
    if (must.ListDef().empty() && oe.ListDef().empty()) return true;
    TSEP3_NodeCodeInfos codes;
    // HasAttribut has set the group to the node holding the attributes, and their codes are read
    // from there.
    tree_.GetSubCodeList(group, nullptr, codes);
    return MustHold(must, codes) && OnlyExclHolds(oe, rule.ClauselAttrOE(), codes);
  }

  // Some of the codes matches the search entry.
  bool AnyMatches(const TSEP3_NodeCodeInfos& codes, const String& search, const TSClass_SVQ_SearchDef& def) const {
    return std::any_of(codes.begin(), codes.end(),
                       [&](const auto& code) { return ClauselCodeMatches(*code, dictionary_, search, def); });
  }

  // Every search code matches at least one of the codes.
  bool MustHold(const TSClass_SVQ_SearchDef& def, const TSEP3_NodeCodeInfos& codes) const {
    // The order of these two tests matters: nothing required holds even without codes, but a
    // requirement fails when there are none.
    if (def.ListDef().empty()) return true;
    if (codes.empty()) return false;
    return std::all_of(def.ListDef().begin(), def.ListDef().end(),
                       [&](const String& search) { return AnyMatches(codes, search, def); });
  }

  // Only: every code matches a search code. Excl: no search code matches any code.
  bool OnlyExclHolds(const TSClass_SVQ_SearchDef& def, TSVQ_CodePosOnlyExcl mode,
                     const TSEP3_NodeCodeInfos& codes) const {
    // With no codes present there is nothing that could break the rule, so both modes hold.
    if (def.ListDef().empty() || codes.empty()) return true;
    const std::vector<String>& searches = def.ListDef();
    if (mode == TSVQ_CodePosOnlyExcl::qcp_excl)
      return std::none_of(searches.begin(), searches.end(),
                          [&](const String& search) { return AnyMatches(codes, search, def); });
    // The loops are nested the other way round than for the exclusion, because here each code
    // found needs a search entry. Codes A and B with the search A fail in both modes; B alone
    // passes the exclusion but not this test.
    return std::all_of(codes.begin(), codes.end(), [&](const auto& code) {
      return std::any_of(searches.begin(), searches.end(),
                         [&](const String& search) { return ClauselCodeMatches(*code, dictionary_, search, def); });
    });
  }

  const TSClass_SVQ_Clausel& clausel_;
  TStavixTreeSEP3& tree_;
  const TSClass_Dictionary& dictionary_;
};

}  // namespace

// The numbers identify the properties, so they have to agree with the accessors. Number 1 is the
// clause id, which AfterAddCollectionItem names again when it asks for a free one.
void TSClass_SVQ_Clausel::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord16>(1)) SetClauselID(0);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_SVQ_SearchDef>(4);
  InitStavixClass<TSClass_SVQ_ClauselTreePos>(5);
  InitStavixClass<TSClass_SVQ_ClauselTransition>(6);
  InitStavixClass<TSClass_SVQ_ClauselAttributes>(7);
}

// A clause without a name is shown with a standard text from the message table.
String TSClass_SVQ_Clausel::GetUserClassName() const {
  const String name = ClauselName();
  return name.empty() ? GetMessage(3469) : name;
}

void TSClass_SVQ_Clausel::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // The parent collection hands out the id. A clause without a parent keeps the one it has.
  if (ParentStavix) SetClauselID(uint16_t(ParentStavix->NeedUniqueCollectionItemID(1)));
}

// Covers all five search definitions of the clause. One left out would go on being matched in its
// earlier state after its text has changed.
void TSClass_SVQ_Clausel::Prepare() {
  ClauselDef()->Prepare();
  ClauselTransition()->ClauselMainMust()->Prepare();
  ClauselTransition()->ClauselMainOEDef()->Prepare();
  ClauselAttributes()->ClauselAttrMust()->Prepare();
  ClauselAttributes()->ClauselAttrOEDef()->Prepare();
}

// With rebuildTree off, the tree must still hold this same content from an earlier call; the
// method cannot notice a mismatch.
bool TSClass_SVQ_Clausel::ClauselTrue(TStavixTreeSEP3& tree, const String& fieldDict, const String& fieldInh,
                                      bool rebuildTree) const {
  // A content of blanks only counts as empty: building a tree from it would
  // leave the tree of an earlier content in place.
  const String content = Ext_Str::TrimRight(fieldInh);
  // Empty content satisfies only an empty definition. The tree is not touched, which does no harm
  // to later clauses on the same field, as they end here too.
  if (content.empty()) return DefIsEmpty();
  const TSClass_Dictionary* dictionary = UsableDictionary(GlobalDictionaryRegistration(), fieldDict);
  if (!dictionary) return false;
  if (rebuildTree)
    tree.CreateTree(dictionary->GetDescription()->Descriptor(), dictionary->GetDescription()->IsKA4(), content, 0, 0,
                    false, 0);
  // Stands after the tree is built on purpose of order: the next clause on this field comes with
  // rebuildTree off and needs the tree even if this clause searches for nothing.
  if (ClauselDef()->ListDef().empty()) return false;
  const ClauselMatcher matcher(*this, tree, *dictionary);
  for (TSClass_StavixTreeNode* node = tree.Root(); node; node = node->GetNext()) {
    TSEP3_NodeCodeInfo info;
    if (!tree.GetNodeCodeInfo(node, 0, TWB_WhatText::SEP, info)) continue;
    // Only code and Munsell nodes can match; the walk goes on past structural nodes to reach the
    // codes below them.
    if (info.TheType != TSEP3_CodeType::sct_Code && info.TheType != TSEP3_CodeType::sct_Munsell) continue;
    if (matcher.NodeMatches(info)) return true;
  }
  return false;
}

// Tries the definitions in turn on one record and returns the index of the first that holds, or
// -1. The clause serves as work space: its field and search definition stay changed after the
// call, so it must not be in use elsewhere meanwhile.
int TSClass_SVQ_Clausel::ExecuteSingleClausel(const TSClass_Record& record, const TSClass_TableStructure& tabStruct,
                                              const String& clauselField, const std::vector<String>& clauselDefs) {
  const TSClass_FieldDefs* fields = tabStruct.FieldDefs();
  const int fieldNr = fields ? fields->FindFieldIndex(clauselField) : -1;
  const String fieldDict = SameText(ClauselField(), u"ROCKNAME") ? String(u"S3PETRO")
                           : fieldNr >= 0                       ? fields->GetFieldDictionaryDesc(fieldNr)
                                                                : String();
  const String content = record.GetValue(fieldNr);
  SetClauselField(clauselField);
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  for (size_t i = 0; i < clauselDefs.size(); ++i) {
    ClauselDef()->SetSingleDef(clauselDefs[i]);
    // The new definition text takes effect only once it has been prepared.
    Prepare();
    // The content is the same for all definitions, so the tree is built for the first one and
    // reused by the others.
    if (ClauselTrue(*tree, fieldDict, content, i == 0)) return int(i);
  }
  return -1;
}

void TSClass_SVQ_Clausel::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  std::vector<TS_Stavix*> nodes;
  EditorChildNodes(nodes);
  for (TS_Stavix* node : nodes) TreeViewUI_AddChildClass(node);
}

void TSClass_SVQ_Clausel::EditorChildNodes(std::vector<TS_Stavix*>& nodes) const {
  nodes.clear();
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  // These query kinds offer no sub-settings in the editor. A clause without an owning query still
  // shows all three.
  if (query && (query->QueryUIS() || query->QueryDORA() || query->QueryVOZE())) return;
  nodes = {ClauselTreePos(), ClauselTransition(), ClauselAttributes()};
}

void TSClass_SVQ_Clausel::SetupClauselFieldNames(std::vector<String>& list) const {
  list.clear();
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  // A clause outside a query has no layer table to take names from, so the list stays empty.
  if (!query) return;
  // A ground-description query offers the variables of its configuration
  // (reported as missing when the configuration is not loaded).
  if (query->QueryObjectGroundDescription()) {
    TUGLConfigs* configs = UGLConfigs();
    if (const TSClass_UGL_Conf* conf = configs ? configs->FindUGLErrorMessage(query->LayerTableDescriptor()) : nullptr)
      conf->GetSLQVarNames(list);
    return;
  }
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  if (!definitions) return;
  std::vector<TFieldNameEntry> entries;
  // Restricted to fields with a dictionary, because ClauselTrue cannot hold for non-empty content
  // without one.
  definitions->GetFieldNamesExt(query->LayerTableDescriptor(), entries, LBOpt(lbtvo_DictionaryFieldsOnly));
  for (const TFieldNameEntry& e : entries) list.push_back(e.Text);
}

TSClass_Dictionary* TSClass_SVQ_Clausel::GetFldDictionary(uint16_t& tabTRC) const {
  // Set before the first return, so the caller gets a defined value even when no dictionary is
  // found.
  tabTRC = 1;
  const TSVQ_DefinitionOwner* query = OwningLayerQuery(*this);
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  if (!query) return nullptr;
  // A ground-description query reads the layer structure of its configuration.
  StavixPtr<TSClass_TableStructure> own;
  const TSClass_TableStructure* structure = nullptr;
  if (query->QueryObjectGroundDescription()) {
    TUGLConfigs* configs = UGLConfigs();
    TSClass_UGL_Conf* conf = configs ? configs->FindUGL(query->LayerTableDescriptor()) : nullptr;
    if (conf) own = conf->CreateLayerTableStructure(true);
    // Only borrowed: the structure created here is owned by the smart pointer and goes away at the
    // end of the method. The result does not depend on it, since the dictionary comes from the
    // global registration.
    structure = own.get();
  } else if (definitions) {
    structure = definitions->TableStructureByDescriptor(query->LayerTableDescriptor());
  }
  const TSClass_FieldDef* field = structure ? structure->FieldDefs()->FindFieldDef(ClauselField()) : nullptr;
  if (!field || field->Field_Dic().empty()) return nullptr;
  // The table's language replaces the default only once a field with a dictionary has been found.
  tabTRC = structure->Description()->Tab_LanguageID();
  return UsableDictionary(GlobalDictionaryRegistration(), field->Field_Dic());
}

// Reports the first problem only, in the order name, field, definition. A colon in the search
// definition is refused.
bool TSClass_SVQ_Clausel::ClassIsValid(TTS_ValidInfo& info) const {
  if (ClauselName().empty()) return SVQ_InvalidWith(info, *this, GetMessage(1643));
  if (ClauselField().empty()) return SVQ_InvalidWith(info, *this, GetMessage(4090));
  if (ClauselDef()->SingleDef().find(u':') != String::npos) return SVQ_InvalidWith(info, *this, GetMessage(4449));
  return true;
}

}  // namespace stavix
