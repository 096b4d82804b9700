// A small set of SEP3-like layer-description dictionaries for the code-tree
// tests: petrography (S3PETRO) with main components, attribute codes,
// transition groups, number, depth and percentage types, consistency codes
// and a code tree; colour (S3FARBE) with colour notations; stratigraphy
// (S3STRAT) and layer types (S3SART). The genesis dictionary is not loaded.
//
// S3PETRO type ids: 1 main component (option 2), 2 attribute kind, 20 sand
// and gravel transitions, 21 clay transitions, 24 angle attributes, 72 depth
// value (option 4), 73 number (option 4), 74 percentage (option 5), 89 only
// an attribute, 90 no proportion of its own (option 8), 91 layer-type option
// (option 7), 92 Attri_A.
#pragma once

#include "code_fixture.h"
#include "dictionaries/StavixTreeSep3.h"

namespace stavix::test {

struct Sep3CodeRow {
  String Code, Long, Norm;
  std::vector<uint32_t> Types, Transitions, Attributes;
  uint8_t Intensity = 0;  // sign intensity (0: no sign)
  uint8_t LogGroup = 0;   // 1: consistency code
  TDictCodeTranslateNumberType NumberType = TDictCodeTranslateNumberType::dctnu_Empty;
};

struct Sep3TypeRow {
  uint32_t Id;
  String Name;
  uint32_t Option;
};

class Sep3Fixture : public CodeFixture {
 protected:
  void SetUp() override {
    CodeFixture::SetUp();
    using N = TDictCodeTranslateNumberType;
    const std::vector<Sep3TypeRow> petroTypes = {
        {1, u"Hauptanteil", 2}, {2, u"Nebenanteil", 0}, {20, u"Sandkies", 0}, {21, u"Tonschluff", 0},
        {24, u"Winkel", 0},     {72, u"Tiefe", 4},      {73, u"Zahl", 4},     {74, u"Prozent", 5},
        {89, u"NurAttribut", 0}, {90, u"KeinAnteil", 8}, {91, u"Schichttyp", 7}, {92, u"Attri_A", 0}};
    s3petro_ = AddSep3(u"S3PETRO", u",-+()", petroTypes,
                     {{u"G", u"Kies", u"G", {1}, {20}, {2, 73, 74}, 3},
                      {u"fS", u"Feinsand", u"fS", {1, 2}, {20}, {2, 72, 73, 89, 90}, 4, 0, N::dctnu_Menge1},
                      {u"mS", u"Mittelsand", u"mS", {1, 2}, {20}, {2, 72, 73}, 4},
                      {u"S", u"Sand", u"S", {1}, {20}, {2}, 4},
                      {u"gS", u"Grobsand", u"gS", {1, 2}, {20}, {2}, 4},
                      {u"fs", u"feinsandig", u"fs", {1, 2}, {20}, {2}, 2},
                      {u"ms", u"mittelsandig", u"ms", {1, 2}, {20}, {2}, 2},
                      {u"u", u"schluffig", u"u", {2}, {}, {73}, 2, 0, N::dctnu_Menge1},
                      {u"t", u"tonig", u"t'", {2}, {}, {}, 2},
                      {u"T", u"Ton", u"T", {1}, {21}, {2}, 5},
                      {u"U", u"Schluff", u"U", {1}, {}, {2}, 5},
                      {u"nf", u"Nachfall", u"nf", {2}, {}, {}},
                      {u"k", u"kalkhaltig", u"k", {89}, {}, {}},
                      {u"org", u"organisch", u"o", {2, 90}, {}, {}},
                      {u"Gr", u"ohne Typen", u"Gr", {}, {}, {}},
                      {u"ef", u"Einfallen", u"ef", {1}, {}, {24, 73}},
                      {u"kgr", u"Korngroesse", u"kgr", {1}, {}, {73}},
                      {u"Sch", u"Schicht", u"Sch", {2, 92}, {}, {}},
                      {u"wei", u"weich", u"wei", {2}, {}, {}, 0, 1},
                      {u"stf", u"steif", u"stf", {2}, {}, {}, 0, 1},
                      {u"hfe", u"halbfest", u"hfe", {2}, {}, {}, 0, 1}},
                     {{u"$TRNUMB1", u"5", u"'"}, {u"$TRNUMB2", u"15", u"''"}, {u"$TRNUMB3", u"30", u"'''"},
                      {u"$TRNUMB4", u"40", u"*"}, {u"$TRNUMB5", u"50", u"**"}, {u"$TRMINUS", u" bis ", u" - "},
                      {u"$TRCODE2A", u"wenig", u""}});
    for (const char16_t* c : {u"wei", u"stf", u"hfe"}) {
      auto* graphic = Code(*s3petro_, c)->CodeDefs()->DefaultCodeDef()->Graphic();
      graphic->SetPVWord16(1, 2);                   // graphic type
      graphic->SetPVWord16(2, c[0] == u'w' ? 7 : 8);  // symbol number
    }
    // code tree: class "Sand" > code S > fS, mS, gS; class "Kies" > code G
    auto* root = s3petro_->GetDictionaryTree()->RootNode();
    root->SetNodeName(u"S3PETRO");
    auto* s = root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Sand", u"SA")
                  ->AddChildNode(TDictTreeNodeType::dicttn_code, u"S");
    for (const char16_t* c : {u"fS", u"mS", u"gS"}) s->AddChildNode(TDictTreeNodeType::dicttn_code, c);
    root->AddChildNode(TDictTreeNodeType::dicttn_class, u"Kies", u"KI")
        ->AddChildNode(TDictTreeNodeType::dicttn_code, u"G");

    s3farbe_ = AddSep3(u"S3FARBE", u",-()", {{30, u"Farbe", 0}, {31, u"Munsell", 6}},
                     {{u"gr", u"grau", u"gr", {30}, {30}, {31}}, {u"br", u"braun", u"br", {30}, {30}, {31}}});
    s3strat_ = AddSep3(u"S3STRAT", u",-()", {{40, u"Stufe", 0}}, {{u"q", u"Quartaer", u"q", {40}, {40}, {}}});
    s3sart_ = AddSep3(u"S3SART", u",-()", {{86, u"Schichtart", 0}, {87, u"Anderes", 0}},
                    {{u"Sch", u"Schicht", u"Sch", {86}, {}, {}}, {u"Xx", u"anderes", u"Xx", {87}, {}, {}}});
  }

  TSClass_Dictionary* AddSep3(const String& descriptor, const String& delimiters,
                              const std::vector<Sep3TypeRow>& types, const std::vector<Sep3CodeRow>& rows,
                              const std::vector<ParamRow>& params = {}) {
    std::vector<CodeRow> codeRows;
    for (const auto& r : rows) codeRows.emplace_back(r.Code, r.Long, r.Norm);
    return AddDictionary(descriptor, delimiters, codeRows, params, [&](TSClass_Dictionary& d) {
      d.GetDescription()->SetIsSEP3(true);
      for (const auto& t : types) {
        auto* p = static_cast<TSClass_DictionaryTypeParam*>(
            d.GetTypeParams()->AddClassToCollection(TSClass_DictionaryTypeParam::StaticClassInfo()));
        p->SetPVWord32(1, t.Id);
        p->SetPVString(2, t.Name);
        p->SetPVWord32(3, t.Option);
      }
      for (const auto& r : rows) {
        auto* c = Code(d, r.Code);
        for (uint32_t id : r.Types) c->CodeTypes()->Types()->AddID(id);
        for (uint32_t id : r.Transitions) c->CodeTypes()->Transitions()->AddID(id);
        for (uint32_t id : r.Attributes) c->CodeTypes()->Attributes()->AddID(id);
        c->SetTranslateNumberType(r.NumberType);
        c->SetSymbolLogGroup(r.LogGroup);
        auto* sign = c->CodeDefs()->DefaultCodeDef()->Sign();
        sign->SetPVByte(1, r.Intensity);
        sign->SetPVWord16(2, uint16_t(r.Code.size() * 10 + r.Code[0] % 10));  // a sign number of its own
      }
    });
  }

  TSClass_Dictionary *s3petro_ = nullptr, *s3farbe_ = nullptr, *s3strat_ = nullptr, *s3sart_ = nullptr;
};

// The tree in a compact form: name[children], with the markers written
// @ (root), & (enumeration), ~ (transition), # (attribute group), _ (blank).
inline String DumpSep3Node(const TSClass_StavixTreeNode* node) {
  String name;
  for (char16_t c : node->Text()) {
    switch (c) {
      case kSep3Root: name += u'@'; break;
      case kSep3Enumeration: name += u'&'; break;
      case kSep3Attribute: name += u'#'; break;
      case kSep3Blank: name += u'_'; break;
      default: name += c;
    }
  }
  if (name == u"-") name.assign(1, u'~');
  if (!node->HasChildren()) return name;
  name += u'[';
  for (auto* c = node->GetFirstChild(); c; c = c->GetNextSibling()) {
    if (c != node->GetFirstChild()) name += u',';
    name += DumpSep3Node(c);
  }
  return name + u']';
}

// The first node with the name (the text as written, blanks as blanks).
inline TSClass_StavixTreeNode* FindSep3Node(const TStavixTreeSEP3& tree, StringView name) {
  for (auto* n = tree.Root(); n; n = n->GetNext())
    if (n->Text() == name) return n;
  return nullptr;
}

}  // namespace stavix::test
