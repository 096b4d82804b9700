// A small petrography dictionary with a code tree:
//   root "PETRO name"
//     class "Gravel" (data GR): code G (children fG, mG), code X (missing, child gG)
//     class "Sand" (data SA): code S (child fS), code G (data "second G")
//     class "Empty" (data EM)
// Codes fG and mG have the input category "coarse"; G, gG, S and fS "fine".
#pragma once

#include "dictionary_fixture.h"

namespace stavix::test {

class PetrographyFixture : public DictionaryFixture {
 protected:
  static StavixPtr<TSClass_Dictionary> MakePetrography() {
    auto d = MakeDictionary(u"PETRO", {{u"G", u"Gravel"},
                                       {u"fG", u"fine gravel"},
                                       {u"mG", u"medium gravel"},
                                       {u"gG", u""},
                                       {u"S", u"Sand"},
                                       {u"fS", u"fine sand"},
                                       {u"U", u"Silt"}});
    for (const char16_t* c : {u"fG", u"mG"}) d->GetCodes()->SEARCH_SearchCode(c, false)->SetCodeCategories(u"coarse");
    for (const char16_t* c : {u"G", u"gG", u"S", u"fS"})
      d->GetCodes()->SEARCH_SearchCode(c, false)->SetCodeCategories(u"fine");
    auto* root = d->GetDictionaryTree()->RootNode();
    root->SetNodeName(u"PETRO name");
    auto* gravel = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Gravel", u"GR");
    auto* g = gravel->AddChildNode(TDictTreeNodeType::dicttn_code, u"G");
    g->AddChildNode(TDictTreeNodeType::dicttn_code, u"fG");
    g->AddChildNode(TDictTreeNodeType::dicttn_code, u"mG");
    gravel->AddChildNode(TDictTreeNodeType::dicttn_code, u"X")->AddChildNode(TDictTreeNodeType::dicttn_code, u"gG");
    auto* sand = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Sand", u"SA");
    sand->AddChildNode(TDictTreeNodeType::dicttn_code, u"S")->AddChildNode(TDictTreeNodeType::dicttn_code, u"fS");
    sand->AddChildNode(TDictTreeNodeType::dicttn_code, u"G", u"second G");
    root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Empty", u"EM");
    return d;
  }
};

}  // namespace stavix::test
