// Layer sign parts, layer signs and norm texts: the coded fields of one
// layer record read through their dictionaries into sign parts (code, norm
// text, share, width and sign numbers), and those into the fill sign of the
// layer with its consistency marks and into its short norm text.
#include <algorithm>
#include <cmath>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Language 0 takes the code's default definition; any other language is looked up exactly, and
// this function does not fall back to the default. The result can be null, so callers test it
// before reading a sign from it.
const TSClass_DictionaryCodeDef* SignCodeDef(const TSClass_DictionaryCode& code, uint8_t language) {
  return language == 0 ? code.CodeDefs()->DefaultCodeDef() : code.CodeDefs()->FindCodeDef(language);
}

// Word 1 of the definition's graphic, or 0 when it has none. Together with word 2 it fills a
// consistency mark, where 0 in both counts as unset.
uint16_t CodeGraphicType(const TSClass_DictionaryCodeDef& def) {
  return def.Graphic() ? def.Graphic()->GetPVWord16(1) : 0;
}
uint16_t CodeSymbolNumber(const TSClass_DictionaryCodeDef& def) {
  return def.Graphic() ? def.Graphic()->GetPVWord16(2) : 0;
}

// FillSign is not tested here, so a mark holding only a fill sign still counts as free and the
// next consistency code overwrites it.
bool ConsistencyMarkFree(const TConsistencyRef& k) {
  return k.DrType == 0 && k.SymbolNr == 0 && k.LegendText.empty();
}

// A number of a percentage formula: the value when it reads, else nothing.
bool FormulaNumber(StringView text, double& value) {
  bool ok = false;
  // The value is written even when the text does not read, so callers must test the result before
  // using it and keep their own default elsewhere.
  value = Ext_Str::TextToFloatCheck(Ext_Str::Trim(text), ok);
  return ok;
}

// The separator characters of a dictionary: its delimiter text without "-".
bool IsDictionarySeparator(const TSClass_Dictionary& d, char16_t c) {
  // A "-" never ends a code that is being left out, even if the delimiters list it. With "," as a
  // delimiter and A a code without sign, "A-B,C" drops both A and B, and C is the next code read.
  if (c == 0 || c == u'-') return false;
  const String delimiters = d.GetDescription()->Delimiters();
  return delimiters.find(c) != String::npos;
}

// The state of the walk through the cuts of one field.
struct TSignPartReader {
  // The reader only holds references, so the record, dictionary and both result lists must outlive
  // it.
  const TSClass_Record& Record;
  const TSClass_Dictionary& Field;  // the field's dictionary
  uint8_t Language;
  TWBO_GAnteile& Parts;
  TConsistencyRefs& Konsistenz;
  // Field indexes of the two coarse soil limits; below 0 means the table has no such field.
  int GrbMin = -1, GrbMax = -1;
  // Set once the dictionary's main cut has been passed; from then on AddPart accepts only
  // subordinate parts.
  bool MainOver = false;

  void Consistency(const TSClass_DictionaryCode& code) {
    // There is room for two marks and the first codes win: once the second is filled, later
    // consistency codes of the record are ignored.
    if (!ConsistencyMarkFree(Konsistenz[1]) || !code.IsKonsistenz()) return;
    const TSClass_DictionaryCodeDef* def = SignCodeDef(code, Language);
    if (!def) return;
    TConsistencyRef& mark = ConsistencyMarkFree(Konsistenz[0]) ? Konsistenz[0] : Konsistenz[1];
    mark.DrType = uint8_t(CodeGraphicType(*def));
    mark.SymbolNr = CodeSymbolNumber(*def);
    // A definition without a sign leaves FillSign as it was, which is why the marks are cleared
    // before a record is read.
    if (def->Sign()) mark.FillSign = def->Sign()->GetDrawSign();
    mark.LegendText = def->LongWithoutComment();
  }

  void AddPart(const TSClass_Dictionary& d, const TSClass_DictionaryCode& code, const TSClass_DictionaryCodeDef& def,
               const TSClass_DictionaryCodeSign& sign, const String& written, int32_t zahl, int width, int start) {
    // A number written with the code in the layer text beats the intensity stored in the
    // dictionary; 0 means none was written.
    int32_t number = zahl != 0 ? zahl : sign.Intensity();
    int32_t share = 0;
    String extension;
    // Numbers from 10 to 25 turn directly into a share, so 10 gives 100 and 14 gives 140, with no
    // norm extension. Other numbers take share and extension from the dictionary's parameters.
    if (number >= 10 && number <= 25) {
      share = number * 10;
    } else {
      share = d.PARAMS_GetProzent(number);
      extension = d.PARAMS_GetNormExtension(number, Language);
    }
    // After the main cut a part must have a number of at most 9 and a share of at most 99,
    // otherwise it is dropped.
    if (MainOver && (number > 9 || share > 99)) return;
    // The values are clamped before they are narrowed to a byte; without that, 256 would wrap
    // round to 0. The sign's own intensity is passed next to the number actually used, so both
    // remain available.
    Parts.AddAnteil(written, def.Norm(), extension, def.LongWithoutComment(), sign.Intensity(),
                    code.TranslateOptionUseCommaSeparator(), uint8_t(std::clamp(number, 0, 255)),
                    uint8_t(std::clamp(share, 0, 255)), uint8_t(std::clamp(width, 0, 255)),
                    uint8_t(std::clamp(start, 0, 255)), sign.Sign1(), sign.Sign2(), sign.SignColor(),
                    sign.BackColor());
  }

  // Turns one code into sign parts. The sign's percentage formula decides the way: none, the
  // coarse soil keyword, a start and width pair, or a list of other codes. Codes with a symbol log
  // group, without a definition in the language or without a sign add nothing.
  void Part(const TSClass_Dictionary& d, const TSClass_DictionaryCode& code, const String& written, int32_t zahl) {
    if (code.SymbolLogGroup() != 0) return;
    const TSClass_DictionaryCodeDef* def = SignCodeDef(code, Language);
    if (!def || !def->Sign()) return;
    const TSClass_DictionaryCodeSign& sign = *def->Sign();
    const String formula = sign.PercentFormula();
    if (formula.empty()) {
      AddPart(d, code, *def, sign, written, zahl, sign.BarWide(), 0);
      return;
    }
    if (SameText(formula, u"BBAY_GROBBODEN")) {
      // The width is the middle of the record's two limits: 20 and 40 give 30. A missing field
      // counts as 0, so a lone upper limit of 40 gives 20. Halves follow the current rounding
      // mode, by default to the even number, so 12.5 becomes 12.
      const double lo = GrbMin >= 0 ? Ext_Str::TextToFloat(Record.GetValue(GrbMin)) : 0;
      const double hi = GrbMax >= 0 ? Ext_Str::TextToFloat(Record.GetValue(GrbMax)) : 0;
      const double mid = std::nearbyint(lo + (hi - lo) / 2);
      // A middle outside 0 to 100 adds no part at all, instead of being clamped.
      if (mid >= 0 && mid <= 100) AddPart(d, code, *def, sign, written, zahl, int(mid), 0);
      return;
    }
    const auto percents = std::count(formula.begin(), formula.end(), u'%');
    const auto dashes = std::count(formula.begin(), formula.end(), u'-');
    const size_t first = formula.find(u'%');
    const size_t dash = formula.find(u'-');
    // Exactly two "%" and one "-", with the first "%" before the dash, mark this form; anything
    // else is read as a code list below.
    if (percents == 2 && dashes == 1 && first < dash) {
      // "from% - to%": start and width in percent of the column.
      double v = 0;
      int start = 0;
      // A start that does not read or lies outside 0 to 100 stays 0. Fractions are cut off, so
      // 33.7 becomes 33.
      if (FormulaNumber(StringView(formula).substr(0, first), v) && v >= 0 && v <= 100) start = int(v);
      const size_t second = formula.find(u'%', dash);
      // The second number is used as the width itself, not as an end position: "20% - 60%" gives
      // start 20 and width 60. If it does not read, the width is 100; if it reads but is out of
      // range, the sign's own bar width applies.
      int width = 100;
      if (FormulaNumber(StringView(formula).substr(dash + 1, second - dash - 1), v))
        width = v < 0 || v > 100 ? sign.BarWide() : int(v);
      AddPart(d, code, *def, sign, written, zahl, width, start);
      return;
    }
    // A list of codes, each optionally with "=" and its width.
    Ext_Str::StringList items;
    Ext_Str::SplitByChar(formula, u',', items, true, true);
    for (const String& item : items) {
      // Without "=" the position is npos, and the substring then covers the whole item. "A=30,B"
      // therefore gives A's sign with width 30 and B's sign with its own bar width.
      const size_t eq = item.find(u'=');
      const String other = Ext_Str::Trim(StringView(item).substr(0, eq));
      String fz;
      const TSClass_DictionaryCode* found = d.SEARCH_CODEExt(other, fz, nullptr);
      // Codes that the dictionary does not know, or that have no sign in this language, are passed
      // over; the rest of the list still counts.
      if (!found) continue;
      const TSClass_DictionaryCodeDef* otherDef = SignCodeDef(*found, Language);
      if (!otherDef || !otherDef->Sign()) continue;
      const TSClass_DictionaryCodeSign& otherSign = *otherDef->Sign();
      double v = -1;
      int width = otherSign.BarWide();
      if (eq != String::npos && FormulaNumber(StringView(item).substr(eq + 1), v) && v >= 0 && v <= 100) width = int(v);
      // The part keeps the written code and its norm text, and borrows only the sign data from the
      // listed code. The listed code's own formula is not followed, so lists cannot recurse.
      AddPart(d, code, *def, otherSign, written, zahl, width, 0);
    }
  }
};

// The walk over the codes of a layer text: the next cut outside parentheses
// that is not part of a code being left out (a code without sign is left out
// up to its next separator); false at the end of the text.
struct TLayerCodeWalk {
  // Both flags carry over from one call of Next to the next, so a walk belongs to one text and one
  // cutter. The caller sets Removing after it has looked up a code without sign.
  bool InParenthesis = false;
  bool Removing = false;
  bool Next(TDictionaryParseHelper& cutter, StringView dictionaryDesc, bool useTheSEP, int32_t sepDefWB,
            const TSClass_Dictionary& dictionary) {
    for (;;) {
      cutter.NextCut(dictionaryDesc, useTheSEP, sepDefWB);
      // Every cut kind up to dck_OpenText ends the walk, so callers never see those kinds.
      if (cutter.CutCode <= dck_OpenText) return false;
      const char16_t cut = cutter.CutChar;
      // The code ended by ")" still lies inside the parentheses and is skipped. Depth is not
      // counted: the first ")" closes.
      if (cut == u')') {
        InParenthesis = false;
        continue;
      }
      // This comes before the test of Removing, so a separator inside parentheses does not end the
      // leaving out.
      if (InParenthesis) continue;
      // The code in front of "(" is itself outside and is still returned: in "S(fG)" S is
      // delivered and fG is not.
      if (cut == u'(') InParenthesis = true;
      if (Removing) {
        // The cut that carries the separator is dropped too, because its text still belongs to the
        // code being left out; reading resumes with the following cut.
        if (IsDictionarySeparator(dictionary, cut)) Removing = false;
        continue;
      }
      return true;
    }
  }
};

}  // namespace

// Reads one coded field and appends to gAnteile and konsistenz without clearing them, so that
// several fields of a record can add up. An empty value or a dictionary that is not usable leaves
// both unchanged.
void TSClass_StavixObject::LAYERS_CalulateFieldSignParts(const TSClass_Record& layerRecord,
                                                         const TSClass_TableStructure& layerStructure, int fieldNr,
                                                         TWBO_GAnteile& gAnteile, TConsistencyRefs& konsistenz,
                                                         const String& dictionaryDesc, uint8_t anLangDrv) const {
  const String value = layerRecord.GetValue(fieldNr);
  if (value.empty()) return;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_Dictionary* dictionary = UsableDictionary(registration, dictionaryDesc);
  if (!dictionary) return;
  TSignPartReader reader{layerRecord, *dictionary, anLangDrv, gAnteile, konsistenz};
  reader.GrbMin = layerStructure.FieldDefs()->FindFieldIndex(u"GRBMIN");
  reader.GrbMax = layerStructure.FieldDefs()->FindFieldIndex(u"GRBMAX");
  const TSClass_DictionaryDescription* description = dictionary->GetDescription();
  // SEP3 texts have their own parser, which gets the whole text with trailing blanks removed.
  // Nothing of the cut walk below, including the main cut rule, is applied here to them.
  if (description->IsSEP3()) {
    GetCodeTextGAnteile(Ext_Str::TrimRight(value), description->Descriptor(), description->IsKA4(), anLangDrv,
                        gAnteile, konsistenz);
    return;
  }
  const bool useTheSEP = layerStructure.IsSEPCompatible(fieldNr);
  const int32_t sepDefWB = layerStructure.GetSEPDefWB(fieldNr);
  TDictionaryParseHelper cutter(value, registration);
  TLayerCodeWalk walk;
  while (walk.Next(cutter, dictionaryDesc, useTheSEP, sepDefWB, *dictionary)) {
    const char16_t cut = cutter.CutChar;
    // In a SEP compatible field the cutter tells which dictionary the current cut belongs to, and
    // it may have none; otherwise the field's dictionary serves throughout.
    const TSClass_Dictionary* part = useTheSEP ? cutter.PartDictionary() : dictionary;
    const int kind = cutter.CutCode;
    if (part && kind > dck_Text && !cutter.CutTeil.empty()) {
      String fz(1, cutter.FZ);
      const TSClass_DictionaryCode* code = part->SEARCH_CODEExt(cutter.CutTeil, fz, nullptr);
      const bool isCode = useTheSEP ? kind >= dck_FirstSEPField && kind <= dck_LastSEPField : kind == dck_Code;
      if (code) {
        // Consistency is read from any code found, even if its cut kind is not one that yields
        // sign parts.
        reader.Consistency(*code);
        if (isCode) {
          if (code->GraphicOptionRemoveSign()) {
            // If the code without sign already ends at a separator, nothing follows that belongs
            // to it and the walk goes on normally.
            walk.Removing = !IsDictionarySeparator(*dictionary, cut);
          } else {
            reader.Part(*part, *code, cutter.CutTeil, cutter.Zahl);
          }
        }
      }
    }
    // Checked after the code was read, so the code in front of the main cut still counts as a main
    // part and only those behind it are restricted. It also takes effect when that code was not
    // found.
    const char16_t mainCut = description->Dic_CutMain;
    if (mainCut != 0 && cut == mainCut) reader.MainOver = true;
  }
}

// Chooses the fields of a record that supply its sign parts. Table types 2 and 19 of a BMLLOCAT
// object use only one rock name field and ignore whatSignUse; otherwise the fields marked for a
// sign level are read in field order.
void TSClass_StavixObject::LAYERS_CalulateRecordSignParts(const TSClass_Record& layerRecord,
                                                          const TSClass_TableStructure& layerStructure,
                                                          uint8_t atrcDrv, uint8_t whatSignUse,
                                                          TWBO_GAnteile& gAnteile,
                                                          TConsistencyRefs& konsistenz) const {
  const TSClass_FieldDefs* fields = layerStructure.FieldDefs();
  const int type = layerStructure.Description()->Tab_Type();
  if (SameText(ObjectDescriptor(), u"BMLLOCAT") && (type == 2 || type == 19)) {
    // The rock name of the largest percentage.
    int best = 0;
    double bestValue = 0;
    for (int k = 1; k <= 9; ++k) {
      const int f = fields->FindFieldIndex(u"PERCENT" + IntToStr(k));
      if (f < 0) continue;
      const double v = Ext_Str::TextToFloat(layerRecord.GetValue(f));
      // The strict comparison keeps the lower number on a tie, so 40, 60, 60 picks field 2. Since
      // the start value is 0, a record without a positive percentage yields no parts.
      if (v > bestValue) {
        bestValue = v;
        best = k;
      }
    }
    if (best == 0) return;
    const int rock = fields->FindFieldIndex(u"ROCKNAME" + IntToStr(best));
    if (rock >= 0)
      LAYERS_CalulateFieldSignParts(layerRecord, layerStructure, rock, gAnteile, konsistenz,
                                    fields->Field(rock)->Field_Dic(), atrcDrv);
    return;
  }
  // Only fields behind the depth field are considered.
  const int start = layerStructure.GetDepthToFldNr() + 1;
  auto readLevel = [&](int level) {
    for (int i = std::max(start, 0); i < fields->Count(); ++i) {
      const TSClass_FieldDef* fd = fields->Field(i);
      if (fd->Field_Dic().empty() || !fd->UseForSign(level)) continue;
      LAYERS_CalulateFieldSignParts(layerRecord, layerStructure, i, gAnteile, konsistenz, fd->Field_Dic(), atrcDrv);
    }
  };
  if (whatSignUse >= 1 && whatSignUse <= 3) {
    readLevel(whatSignUse);
    return;
  }
  // Without a fixed level, the first level that yields parts wins. The list must come in empty or
  // no level is read. Consistency marks from a level without parts are kept.
  for (int level = 1; level <= 3 && gAnteile.Count() == 0; ++level) readLevel(level);
}

// Builds the fill sign in passes over the same parts: main signs first, then their split, then sub
// signs, then symbols. The order matters because the later passes use the slot count and the flags
// left by the first one.
void TSClass_StavixObject::LAYERS_CalculateRecordPicture(const TSClass_Record& layerRecord,
                                                         const TSClass_TableStructure& layerStructure,
                                                         uint8_t atrcDrv, uint8_t whatSignUse,
                                                         TLayerSignType layerSignType, TLayerSign& createdSign,
                                                         TConsistencyRefs& konsistenz) const {
  // Cleared first so that an early return leaves an empty sign. Consistency marks can still be
  // filled in that case, since they are gathered along with the parts.
  ClearConsistencyRefs(konsistenz);
  ClearLayerSign(createdSign);
  const bool mainCols =
      layerSignType == TLayerSignType::dlogst_maincols || layerSignType == TLayerSignType::dlogst_mainprozent;
  TWBO_GAnteile parts;
  LAYERS_CalulateRecordSignParts(layerRecord, layerStructure, atrcDrv, whatSignUse, parts, konsistenz);
  if (parts.Count() == 0) return;
  const auto& signType = LayerSignServices().SignTypeByNumber;
  // Sign types 10 and 11 are kept out of the main columns and go to the additional signs at the
  // end. If no type service is set, the type is 0 and no part counts as a symbol.
  auto isSymbol = [&](const TWBO_GA& p) {
    const int t = signType ? signType(atrcDrv, p.SignNo1) : 0;
    return t == 10 || t == 11;
  };
  TLayerSign& s = createdSign;
  std::array<int, 4> slotNumber{};
  bool taken11or12 = false, taken12 = false;
  auto addMain = [&](int32_t index, const TWBO_GA& p) {
    s.MainSigns[size_t(s.MainSignsC)] = TCodeSignRef{index, 0, p.BackC, p.SignC, p.RelWide, p.RelStart};
    slotNumber[size_t(s.MainSignsC)] = p.OriZahl;
    ++s.MainSignsC;
  };
  for (const TWBO_GA& p : parts.Anteile()) {
    if (s.MainSignsC >= 4) break;
    if (isSymbol(p)) continue;
    const int in = p.Intensity;
    // In the main column modes, intensities 10 to 14 and full shares qualify. Otherwise an 11 or
    // 12 closes the way for later 10s and full shares, and a 12 closes it for 11 to 14: from 10,
    // 11, 12, 13 the first three are taken.
    const bool take = mainCols ? (in >= 10 && in <= 14) || p.SignProz == 100
                               : ((in == 10 || p.SignProz == 100) && !taken11or12) ||
                                     (in >= 11 && in <= 14 && !taken12);
    if (!take) continue;
    addMain(p.SignNo1, p);
    // A second sign takes a slot of its own and is lost when the four are full, while the legend
    // shows both in one entry.
    if (p.SignNo2 > 0 && s.MainSignsC < 4) addMain(p.SignNo2, p);
    if (s.MainLegendSignsC < 4)
      s.MainLegendSigns[size_t(s.MainLegendSignsC++)] = TLegendSign{p.SignNo1, p.SignNo2, p.BackC, p.SignC, p.SignLong};
    if (in == 11 || in == 12) taken11or12 = true;
    if (in == 12) taken12 = true;
  }
  // How the column is split among the main signs.
  auto& m = s.MainSigns;
  switch (s.MainSignsC) {
    case 1:
      m[0].Quantity = 1;
      break;
    case 2:
      // The number of the second slot decides: below 10 the quantities are 2 and 4, otherwise 3
      // and 3.
      m[0].Quantity = slotNumber[1] < 10 ? 2 : 3;
      m[1].Quantity = slotNumber[1] < 10 ? 4 : 3;
      break;
    case 3:
      m[0].Quantity = 3;
      m[1].Quantity = 4;
      m[2].Quantity = 4;
      // The third sign moves to the middle. Both entries have quantity 4, so only the order
      // changes; the legend keeps the order of the parts.
      if (!mainCols) std::swap(m[1], m[2]);
      break;
    case 4:
      for (auto& x : m) x.Quantity = 4;
      if (!mainCols) std::swap(m[1], m[2]);
      break;
    default:
      break;
  }
  // Once a 12 was taken, no sub signs are added. Otherwise parts with an intensity below 10
  // qualify with a share of 1 to 99, or with a full 100 if an 11 or 12 is among the main signs.
  if (!taken12) {
    for (const TWBO_GA& p : parts.Anteile()) {
      if (p.Intensity >= 10) continue;
      if (!((p.SignProz > 0 && p.SignProz < 100) || (p.SignProz == 100 && taken11or12))) continue;
      if (s.SubSignsC < 6)
        s.SubSigns[size_t(s.SubSignsC++)] = TCodeSignRef{p.SignNo1, p.SignProz, p.BackC, p.SignC, p.RelWide, p.RelStart};
      if (s.SubLegendSignsC < 6)
        s.SubLegendSigns[size_t(s.SubLegendSignsC++)] = TLegendSign{p.SignNo1, p.SignNo2, p.BackC, p.SignC, p.SignLong};
    }
  }
  // Symbols are collected by sign number alone, up to four, and do not depend on which main signs
  // were chosen.
  for (const TWBO_GA& p : parts.Anteile())
    if (isSymbol(p) && (p.Intensity == 10 || p.SignProz == 100) && s.AddSignsC < 4)
      s.AddSigns[size_t(s.AddSignsC++)] = p.SignNo1;
}

String TSClass_StavixObject::LAYERS_CalculateRecordNormText(const TSClass_Record& layerRecord,
                                                            const TSClass_TableStructure& layerStructure,
                                                            uint8_t atrcDrv, uint8_t whatSignUse) const {
  TWBO_GAnteile parts;
  // Needed only for the call; the norm text does not use the marks.
  TConsistencyRefs kons;
  LAYERS_CalulateRecordSignParts(layerRecord, layerStructure, atrcDrv, whatSignUse, parts, kons);
  String result;
  std::vector<String> used;
  const TWBO_GA* before = nullptr;
  for (const TWBO_GA& p : parts.Anteile()) {
    if (p.Intensity > 14 || p.SignRepl.empty()) continue;
    const String text = Ext_Str::AppendSuffixOrMacron(p.SignRepl, p.SignDExt);
    // Duplicates are compared with their extension, so the same norm text with another extension
    // is written again.
    if (std::find(used.begin(), used.end(), text) != used.end()) continue;
    // "+" joins a part of intensity 10 or more, unless the part written before it asks for commas.
    // Texts A, B, C with intensities 10, 11, 5 and no comma option give "A+B,C" before spacing.
    if (before) result += p.Intensity < 10 || before->UseCommaSeparator ? u"," : u"+";
    result += text;
    used.push_back(text);
    before = &p;
  }
  return Ext_Str::SpaceAfterSeparators(result);
}

// Gathers the texts of codes that carry the group option sonderCode, over the coded fields from
// index 2 on. The walk is the same as for sign parts, so parentheses and codes without sign are
// left out here too.
String TSClass_StavixObject::LAYERS_CalculateRecordSpecialText(const TSClass_Record& layerRecord,
                                                               const TSClass_TableStructure& layerStructure,
                                                               uint8_t atrcDrv, uint8_t sonderCode,
                                                               TWB_WhatText whatText) const {
  String result;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_FieldDefs* fields = layerStructure.FieldDefs();
  for (int f = 2; f < fields->Count(); ++f) {
    const String dicDesc = fields->Field(f)->Field_Dic();
    const String value = layerRecord.GetValue(f);
    if (dicDesc.empty() || value.empty()) continue;
    const TSClass_Dictionary* dictionary = UsableDictionary(registration, dicDesc);
    if (!dictionary) continue;
    const bool useTheSEP = layerStructure.IsSEPCompatible(f);
    TDictionaryParseHelper cutter(value, registration);
    TLayerCodeWalk walk;
    // Starts anew for each field, so the first text of a further field is joined with a comma.
    char16_t lastCut = 0;  // the cut that ended the code before
    while (walk.Next(cutter, dicDesc, useTheSEP, layerStructure.GetSEPDefWB(f), *dictionary)) {
      const char16_t cut = cutter.CutChar;
      const TSClass_Dictionary* by = useTheSEP ? cutter.PartDictionary() : dictionary;
      if (!by || cutter.CutCode <= dck_Text || cutter.CutTeil.empty()) continue;
      String fz;
      const TSClass_DictionaryCode* code = by->SEARCH_CODEExt(cutter.CutTeil, fz, nullptr);
      if (!code) continue;
      if (code->GraphicOptionRemoveSign()) {
        walk.Removing = !IsDictionarySeparator(*dictionary, cut);
        continue;
      }
      const char16_t before = lastCut;
      // Moved on before the group test, so a code outside the group still sets the separator. In
      // "X,A-B" with only X and B in the group, the result joins them with "-".
      lastCut = cut;
      if (!code->HasCodeGroupOption(sonderCode)) continue;
      String text;
      switch (whatText) {
        case TWB_WhatText::DIN:
        case TWB_WhatText::SEP:
          text = whatText == TWB_WhatText::DIN
                     ? code->TranslationNorm(atrcDrv)
                     : cutter.CutTeil + (cutter.Zahl != 0 ? IntToStr(cutter.Zahl) : String());
          if (!result.empty()) result += before == u'-' ? u"-" : u",";
          break;
        case TWB_WhatText::Klartext: {
          const String longText = code->TranslationLong(atrcDrv);
          // Must come before the separator is added, or a code without long text would leave a
          // dangling one.
          if (longText.empty()) continue;
          if (!result.empty()) {
            if (before == u'-') {
              // The dictionary may supply a word for the joining sign; if it has none, the plain
              // character is used.
              const String minus = by->PARAMS_GetMinusTranslation(atrcDrv, TWB_WhatText::Klartext);
              result += minus.empty() ? String(u"-") : minus;
            } else if (before == u'+') {
              const String plus = by->PARAMS_GetPlusTranslation(atrcDrv, TWB_WhatText::Klartext);
              result += plus.empty() ? String(u"+") : plus;
            } else {
              result += u",";
            }
          }
          const String number = by->PARAMS_GetNumberTranslation(cutter.Zahl, atrcDrv, code->TranslateNumberType());
          text = number.empty() ? longText : number + u" " + longText;
          break;
        }
        case TWB_WhatText::UserDef:
          continue;
      }
      result += text;
      // The cutter's extra character follows the text directly; a blank means there is none.
      if (cutter.FZ != u' ') result.push_back(cutter.FZ);
    }
  }
  return result;
}

// Lists the long names of the fields that can supply signs, with the same start and filter as
// LAYERS_CalulateRecordSignParts. An unknown table gives an empty text.
String TSClass_StavixObject::LAYERS_GetSignLevelFieldNames(const String& tabDesc, uint8_t whatSignUse) const {
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return String();
  const TSClass_TableStructure* ts = t->TableStructure();
  const TSClass_FieldDefs* fields = ts->FieldDefs();
  String result;
  auto level = [&](int n) {
    for (int i = std::max(ts->GetDepthToFldNr() + 1, 0); i < fields->Count(); ++i) {
      const TSClass_FieldDef* fd = fields->Field(i);
      if (fd->Field_Dic().empty() || !fd->UseForSign(n)) continue;
      if (!result.empty()) result += u"\r";
      result += fd->Field_Long();
    }
  };
  if (whatSignUse >= 1 && whatSignUse <= 3)
    level(whatSignUse);
  else
    for (int n = 1; n <= 3; ++n) level(n);
  return result;
}

}  // namespace stavix
