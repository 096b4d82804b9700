// Translation-code drivers of the object's tables and the well-construction
// pictures of a well column: borehole sections, backfill, pipe strings with
// their filters, special elements, their texts and the depth marks.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

TSClass_TableStructure* WellStructureOfType(const TSClass_StavixObject& o, int type) {
  return o.ObjectTypeDefinitions()->TableStructureByType(type, false);
}

TSClass_Table* WellTableOfType(const TSClass_StavixObject& o, int type) {
  TSClass_TableStructure* s = WellStructureOfType(o, type);
  return s ? o.TABLES_FindTable(s->Description()->Tab_Desc()) : nullptr;
}

bool HasRecords(const TSClass_Table* t) { return t && t->RecordCount() > 0; }

// Top and bottom of a record; a bottom above the top becomes the top.
void ReadTopBottom(const TSClass_Record& r, int topFld, int bottomFld, double& top, double& bottom) {
  // A top of 12 with a bottom of 10 is read as 12 to 12, a section without height, so later code
  // can rely on top <= bottom.
  top = r.GetValueReal(topFld);
  bottom = r.GetValueReal(bottomFld);
  if (bottom < top) bottom = top;
}

// Only ever extends the range, so the caller must set the start values; WELL_CalcPictures does
// this once for all three picture methods.
void Widen(double& minT, double& maxT, double top, double bottom) {
  minT = std::min(minT, std::min(top, bottom));
  maxT = std::max(maxT, std::max(top, bottom));
}

uint8_t Decimals(const TSClass_TableStructure& s, int field) {
  // The lower limit of 0 comes before the cast, since -1 would turn into 255 in a byte.
  return uint8_t(std::max(0, s.FieldDefs()->GetDisplayDecimals(field)));
}

// The graphic values of a code definition and the sign byte 1.
struct TWellCodeGraphic {
  uint16_t DrawType = 0, SymbolNr = 0;
  uint8_t LineType = 0, DrawOrder = 0, TextSide = 0, SignByte1 = 0;
};

// Without a definition, a graphic or a sign the values concerned stay 0, so callers need no test
// for null.
TWellCodeGraphic GraphicOf(const TSClass_DictionaryCodeDef* def) {
  TWellCodeGraphic g;
  if (!def) return g;
  if (const TSClass_DictionaryCodeGraphic* gr = def->Graphic()) {
    g.DrawType = gr->GetPVWord16(1);
    g.SymbolNr = gr->GetPVWord16(2);
    g.LineType = gr->GetPVByte(3);
    g.DrawOrder = gr->GetPVByte(4);
    g.TextSide = gr->GetPVByte(5);
  }
  if (def->Sign()) g.SignByte1 = def->Sign()->GetPVByte(1);
  return g;
}

// The dictionary descriptor of a field, the dictionary loaded when it can be.
String FieldDic(const TSClass_TableStructure& s, int field) {
  const String d = s.FieldDefs()->GetFieldDictionaryDesc(field);
  UsableDictionary(GlobalDictionaryRegistration(), d);
  return d;
}

// Halves to even.
int64_t RoundEven(double v) { return int64_t(std::nearbyint(v)); }

}  // namespace

// ---------------------------------------------------------------- drivers

uint8_t TSClass_StavixObject::TRC_GetMainDrvNumb() const {
  TSClass_TableStructure* s = WellStructureOfType(*this, 1);
  return s ? uint8_t(s->Description()->Tab_LanguageID()) : 0;
}

uint8_t TSClass_StavixObject::TRC_GetASBDrvNumb() const {
  // An empty descriptor and a descriptor without a structure both end in the main driver.
  const String desc = ObjectTypeDefinitions()->FindWellDesignTableDesc(false);
  if (!desc.empty())
    if (TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByDescriptor(desc))
      return uint8_t(s->Description()->Tab_LanguageID());
  return TRC_GetMainDrvNumb();
}

uint8_t TSClass_StavixObject::TRC_GetPRBDrvNumb() const {
  if (TSClass_TableStructure* s = WellStructureOfType(*this, 9)) return uint8_t(s->Description()->Tab_LanguageID());
  return TRC_GetMainDrvNumb();
}

uint8_t TSClass_StavixObject::TRC_GetDrvNumb(const String& tabDesc) const {
  if (TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByDescriptor(tabDesc))
    return uint8_t(s->Description()->Tab_LanguageID());
  return TRC_GetMainDrvNumb();
}

// ---------------------------------------------------------------- look-ups

bool TSClass_StavixObject::WELL_HasVersions() const {
  return ObjectTypeDefinitions()->TableStructureByType(26, false) != nullptr;
}

// Looks at borehole, backfill, pipes, special elements and two further tables; filter records
// (type 8) alone do not count as data. hasLockedINV can become true only together with the answer.
bool TSClass_StavixObject::WELL_HasData(bool& hasLockedINV) const {
  hasLockedINV = false;
  bool any = false;
  for (int type : {4, 15, 5, 6, 7, 3})
    if (HasRecords(WellTableOfType(*this, type))) any = true;
  if (any)
    if (TSClass_Table* pipes = WellTableOfType(*this, 6)) hasLockedINV = pipes->TableData()->HasUsedMesINV();
  return any;
}

// Both ends of a section belong to it, so at a shared depth the earlier record wins: with 0 to 10
// at 600 followed by 10 to 30 at 400, depth 10 gives 600. Without a match the diameter is 0.
bool TSClass_StavixObject::WELL_FindBoreholeDiameter(double byDepth, int32_t& diameter) const {
  diameter = 0;
  TSClass_Table* t = WellTableOfType(*this, 4);
  for (int i = 0; t && i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    if (r->GetValueEmpty(2) || r->GetValueEmpty(3)) continue;
    double top, bottom;
    ReadTopBottom(*r, 2, 3, top, bottom);
    if (top <= byDepth && byDepth <= bottom) {
      diameter = r->GetValueInt(4);
      return true;
    }
  }
  return false;
}

// The version table (31, id in field 3) is asked only when the plain filter table is absent, not
// when the id is missing from it. The record handed out still belongs to the table and must not
// outlive it.
bool TSClass_StavixObject::WELL_FindFilterByInvID(const String& searchInvID, TSClass_Record*& anFilDS,
                                                  TSClass_TableStructure*& filTabDef) const {
  anFilDS = nullptr;
  filTabDef = nullptr;
  TSClass_Table* t = WellTableOfType(*this, 8);
  int invFld = 2;
  if (!t) {
    t = WellTableOfType(*this, 31);
    invFld = 3;
  }
  if (!t) return false;
  for (int i = 0; i < t->RecordCount(); ++i)
    if (t->GetRecord(i)->GetValue(invFld) == searchInvID) {
      anFilDS = t->GetRecord(i);
      filTabDef = t->TableStructure();
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- texts

void TSClass_StavixObject::WELL_CreateDefaultTranslations(uint8_t atrcDrv,
                                                          TWellTableTextSetting& wellTableText) const {
  // Each further driver has its own block of 256 variable numbers: backfill (type 5) is variable 8
  // for the main driver and 8 + 2 * 256 = 520 for driver 2.
  const int offset = (atrcDrv == 0 || atrcDrv == TRC_GetMainDrvNumb()) ? 0 : atrcDrv * 256;
  const int varType = wellTableText.TabType + 3;  // 4..8 give 7..11
  String value;
  // The range is tested before the offset is added, so the test is the same for every driver.
  if (varType >= 7 && varType <= 11 &&
      ObjectTypeDefinitions()->GetObjectTypeVarValueByType(ObjectDescriptor(), varType + offset, value)) {
    wellTableText.Template = value;
    return;
  }
  auto has = [](const TSClass_TableStructure* s, const char16_t* name) {
    return s && s->FieldDefs()->HasField(name);
  };
  String t;
  switch (wellTableText.TabType) {
    case 4:
      t = GetMessage(2289) + u" $" + u"BLWIDE" + u"$mm";
      break;
    case 5: {
      const TSClass_TableStructure* s = WellStructureOfType(*this, 5);
      if (!s) {
        t = u"$VFCODE$";
        break;
      }
      t = has(s, u"VFTYP") ? u"$VFTYP$" : u"$VFCODE$";
      // The range of two values is added only when both fields exist.
      if (has(s, u"VFKGVON") && has(s, u"VFKGBIS")) t += u"$[ ]VFKGVON$$[ - ]VFKGBIS[mm]$";
      break;
    }
    case 6: {
      const TSClass_TableStructure* s = WellStructureOfType(*this, 6);
      if (!s) {
        t = u"$ELCODE$";
        break;
      }
      t = has(s, u"ELTYP") ? u"$ELTYP$" : u"$ELCODE$";
      if (has(s, u"ELMAT")) t += u"$[ ]ELMAT$";
      break;
    }
    case 7: {
      const TSClass_TableStructure* s = WellStructureOfType(*this, 7);
      // A missing structure needs no branch here, because has answers false for null and the code
      // field is used.
      t = has(s, u"ELTYP") ? u"$ELTYP$" : u"$ELCODE$";
      break;
    }
    // Type 8 has no built-in template, so without a variable its text is empty.
    default:
      break;
  }
  wellTableText.Template = t;
}

// Adds a text at the middle of its section, or lower down when another text is already there.
// Answers the text unchanged.
String TSClass_StavixObject::WELL_InsertWellText(TSVO_WellTextPics& resASBElemente, double von, double bis,
                                                 uint8_t aAlign, int32_t aFolgDum, int32_t aHalfDum,
                                                 const String& mat, bool murmel) const {
  const double middle = (von + bis) / 2;
  double depth = middle;
  for (int i = 0; i < resASBElemente.Count(); ++i) {
    const double d = resASBElemente[i].Teufe;
    // For depths of 0 and below ground this is the distance between the two. A section from 10 to
    // 20 has its middle at 15; with a text at 15.2 the new one moves to (20 + 15) / 2 = 17.5. It
    // moves once, and the new place is not tested again.
    if (std::max(d, middle) - std::fabs(std::min(d, middle)) < 0.5) {
      depth = (bis + middle) / 2;
      break;
    }
  }
  // Only side 0 without a given diameter needs one, and it is looked up at the depth chosen above,
  // after any move. It stays -1 when no section covers that depth.
  if (aAlign == 0 && aFolgDum == -1) {
    aFolgDum = -1;
    TSClass_Table* t = WellTableOfType(*this, 4);
    for (int i = 0; t && i < t->RecordCount(); ++i) {
      const TSClass_Record* r = t->GetRecord(i);
      if (r->GetValueEmpty(2) || r->GetValueEmpty(3)) continue;
      double top, bottom;
      ReadTopBottom(*r, 2, 3, top, bottom);
      // The bottom is left out here, so a text exactly on a boundary takes the diameter of the
      // section below it.
      if (top <= depth && depth < bottom) {
        aFolgDum = r->GetValueInt(4);
        break;
      }
    }
  }
  TSVO_WellTextPic p;
  p.Teufe = depth;
  p.Align = aAlign;
  p.FolgDum = aFolgDum;
  p.HalfDum = aHalfDum;
  p.Beschrift = mat;
  p.DrawMurmel = murmel;
  resASBElemente.Add(p);
  return mat;
}

// ---------------------------------------------------------------- backfill

void TSClass_StavixObject::WELL_CalcBackFillPics(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText,
                                                 bool hideBL, double angleFactor, TSVO_BackFillPics& resASBPic,
                                                 TSVO_WellDepthPics& resASBTeufen, TSVO_WellTextPics& resASBElemente,
                                                 int32_t& maxBlDum, double& minASBTiefe, double& maxASBTiefe,
                                                 bool& hasVFDum) {
  maxBlDum = 0;
  hasVFDum = false;
  const double nn = GENDATA_GetElevation();
  TLTO_CalculatedLocTypeVars values;
  const TSVO_TransOpts opts = TransOpt(to_UseChar13);

  // 1. borehole sections
  TSClass_Table* bl = WellTableOfType(*this, 4);
  for (int i = 0; bl && i < bl->RecordCount(); ++i) {
    TSClass_Record* r = bl->GetRecord(i);
    if (r->GetValueEmpty(2) || r->GetValueEmpty(3)) continue;
    double top, bottom;
    ReadTopBottom(*r, 2, 3, top, bottom);
    Widen(minASBTiefe, maxASBTiefe, top, bottom);
    maxBlDum = std::max(maxBlDum, r->GetValueInt(4));
    // Hidden sections have already counted for the depth range and the largest diameter, so hiding
    // them does not change the measurements taken from here.
    if (hideBL) continue;
    resASBTeufen.Add(top);
    resASBTeufen.Add(bottom);
    const TWellTableTextSetting& set = wellText.Borehole();
    if (!set.UseText()) continue;
    values.SetFILInfo(top, bottom, nn, angleFactor, Decimals(*bl->TableStructure(), 2));
    const String text = TRANSLATE_RecordDataExtended(set.Template, r, bl->TableStructure(), &values, opts, trcTx);
    // The diameter is passed as -1, so on side 0 WELL_InsertWellText finds it from the borehole
    // table.
    if (!text.empty())
      WELL_InsertWellText(resASBElemente, top, bottom, set.Align == 1 ? 1 : 0, -1, -1, text, true);
  }

  // 2. backfill, on a copy of the table
  TSClass_Table* vf = WellTableOfType(*this, 5);
  if (!HasRecords(vf)) return;
  // The loop below cuts records into pieces and overwrites their depths; working on a copy keeps
  // that out of the object's own table.
  StavixPtr<TSClass_Table> copy = TS_Stavix::CreateRoot<TSClass_Table>();
  copy->AssignClass(vf);
  TSClass_TableStructure* s = copy->TableStructure();
  const int wideFld = s->FieldDefs()->FindFieldIndex(u"VFWIDE");
  const String dic = FieldDic(*s, 2);
  const TWellTableTextSetting& set = wellText.Backfill();
  String lastText;
  bool hasLast = false;
  // RecordCount is read anew in each round, so pieces inserted behind record i get their own turn.
  for (int i = 0; i < copy->RecordCount(); ++i) {
    TSClass_Record* r = copy->GetRecord(i);
    double t, b;
    ReadTopBottom(*r, 3, 4, t, b);
    // Fields 4711 and 4712 keep the depths of the whole record, and "1" in 4713 marks a piece. A
    // piece receives the whole depths through AssignValues and must not overwrite them with its
    // own.
    if (r->GetValue(4713) != u"1") {
      r->SetValue(4711, r->GetValue(3));
      r->SetValue(4712, r->GetValue(4));
    }
    int32_t w = 0;
    if (wideFld >= 0) {
      w = r->GetValueInt(wideFld);
      maxBlDum = std::max(maxBlDum, w);
      // Set as soon as the table has the VFWIDE field and a record, even when the width is 0.
      hasVFDum = true;
    }
    if (hideBL) continue;
    TDrawSign sign;
    bool topOnly = false;
    if (TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration())
      reg->SIGN_CalculateSingleSign(r->GetValue(2), dic, atrcDrv, sign, topOnly);
    int32_t textFolgDum = -1;
    TSVO_BackFillPic pic;
    pic.FillSign = sign;
    // A record with a width of its own is drawn in one go. Without one it takes the borehole
    // diameter, which may change with depth, so it is cut at the section boundaries.
    if (bl && w < 1) {
      bool found = false;
      for (int k = 0; k < bl->RecordCount() && !found; ++k) {
        const TSClass_Record* sec = bl->GetRecord(k);
        if (sec->GetValueEmpty(2) || sec->GetValueEmpty(3)) continue;
        double s1, s2;
        ReadTopBottom(*sec, 2, 3, s1, s2);
        // A section without height would never let the cutting end: one at 5 splits 0 to 10 into 0
        // to 5 and 5 to 10, and the piece from 5 to 10 would match it again and again.
        if (s1 == s2) continue;
        // True when the top lies in the section, the bottom lies in it, or the backfill spans it.
        // Sections that merely touch a backfill of some height do not match.
        if (!((s1 <= t && t < s2) || (s1 < b && b <= s2) || (t <= s1 && b >= s2))) continue;
        found = true;
        // Only the part inside this section is drawn now; the rest goes back into the copy.
        // Backfill 0 to 30 against a first matching section 5 to 10 draws 5 to 10 and leaves 0 to
        // 5 and 10 to 30.
        const double ot = std::max(t, s1), ob = std::min(b, s2);
        if (ob < b) {
          TSClass_Record* c = copy->TableData()->InsertRecord(i + 1);
          c->AssignValues(*r);
          c->SetValueReal(3, ob, 4);
          c->SetValue(4713, u"1");
        }
        // Inserted at the same place after the lower rest, so the upper rest comes to stand before
        // it and is handled next.
        if (ot > t) {
          TSClass_Record* c = copy->TableData()->InsertRecord(i + 1);
          c->AssignValues(*r);
          c->SetValueReal(4, ot, 4);
          c->SetValue(4713, u"1");
        }
        pic.HG = ot;
        pic.LG = ob;
        pic.Dum = sec->GetValueInt(4);
        pic.LineType = -1;
      }
      // A part outside all sections is still drawn, with diameter 0. It is not cut further, as no
      // section overlaps it.
      if (!found) {
        pic.HG = t;
        pic.LG = b;
        pic.Dum = 0;
      }
    } else {
      pic.HG = t;
      pic.LG = b;
      pic.Dum = w;
      if (w >= 1) textFolgDum = w;
    }
    resASBPic.Add(pic);
    // t and b are the depths before this cut; the depth of the cut itself is added when the rest
    // has its turn.
    Widen(minASBTiefe, maxASBTiefe, t, b);
    resASBTeufen.Add(t);
    resASBTeufen.Add(b);
    // 3. the text of the whole unsplit record
    if (!set.UseText()) continue;
    // The template shall see the depths of the whole record, not those of a piece. This must
    // follow the cutting, which copies the values of r into the pieces.
    r->SetValue(3, r->GetValue(4711));
    r->SetValue(4, r->GetValue(4712));
    values.SetFILInfo(Ext_Str::TextToFloat(r->GetValue(4711)), Ext_Str::TextToFloat(r->GetValue(4712)), nn,
                      angleFactor, Decimals(*s, 3));
    const String text = TRANSLATE_RecordDataExtended(set.Template, r, s, &values, opts, trcTx);
    // A text equal to the last one is not repeated, so a record cut into pieces is labelled once.
    // That happens on its first turn, when t and b still span the whole record, which puts the
    // text at its middle.
    if (!text.empty() && (!hasLast || text != lastText))
      WELL_InsertWellText(resASBElemente, t, b, (set.Align == 0 || set.Align == 2) ? 0 : 1, textFolgDum, -1, text,
                          true);
    if (!text.empty()) {
      lastText = text;
      hasLast = true;
    }
  }
}

// ---------------------------------------------------------------- pipes

namespace {

// The width of a pipe or special element after its graphic rules.
struct TWellElement {
  // Ws starts as the wall thickness, but ApplyElementRules may put a negative sign value or a
  // diameter into it.
  double Top = 0, Bottom = 0, Ws = 0;
  int32_t D = 0;
  TDrawSign Sign;
  TWellCodeGraphic G;
  // TopOnly suppresses the depth mark at the bottom.
  bool Murmel = true, TopOnly = false;
  TSClass_DictionaryCodeDef* Def = nullptr;
};

// The diameter of the first element of the table whose top equals bottom
// and whose diameter is not 0 (0 when none; negative gives 0).
double FollowingDiameter(const TSClass_Table& t, int topFld, int dumFld, double bottom) {
  for (int i = 0; i < t.RecordCount(); ++i) {
    const TSClass_Record* r = t.GetRecord(i);
    // The depths must be exactly equal; an element that starts after a gap is not taken as the
    // following one.
    if (r->GetValueReal(topFld) == bottom && r->GetValueInt(dumFld) != 0) return std::max(0, r->GetValueInt(dumFld));
  }
  return 0;
}

// Adjusts the measurements to the drawing type of the code; without a definition they stay as
// read. The depth range and the largest diameter were taken earlier, in ReadWellElement, and keep
// the unadjusted values.
void ApplyElementRules(TWellElement& e, double w0, const TSClass_Table& t, int topFld, int dumFld) {
  if (!e.Def) return;
  // A thickness of 0 is replaced by the sign's own value as a negative number, so a sign byte of 3
  // gives -3 and can be told from a thickness out of the record.
  if (e.Ws == 0) e.Ws = -double(e.G.SignByte1);
  switch (e.G.DrawType) {
    // Drawn as a point at the top: no height, no diameter and no marker at its text.
    case 4:
      e.Bottom = e.Top;
      e.Murmel = false;
      e.D = 0;
      break;
    case 5:
      // For this type Ws carries the diameter of the element that follows below, not a thickness.
      e.Ws = FollowingDiameter(t, topFld, dumFld, e.Bottom);
      break;
    case 18:
    case 19:
      // These types take the thickness of the record even where CompleteWellElement had set it to
      // 0 as too large for the diameter.
      e.Ws = w0;
      break;
    default:
      break;
  }
}

// Reads a well element from a record that holds its code at codeFld and
// then top, bottom, diameter and wall thickness; widens the depth range and
// the largest diameter. Answers the code.
String ReadWellElement(const TSClass_Record& r, int codeFld, TWellElement& e, double& minT, double& maxT,
                       int32_t& maxDum) {
  const String code = r.GetValue(codeFld);
  ReadTopBottom(r, codeFld + 1, codeFld + 2, e.Top, e.Bottom);
  e.D = r.GetValueInt(codeFld + 3);
  Widen(minT, maxT, e.Top, e.Bottom);
  maxDum = std::max(maxDum, e.D);
  return code;
}

// The wall thickness, sign and drawing rules of a shown element (read by
// ReadWellElement). Answers the text side: that of the sign, signSide when
// the sign names none, noSignSide without a sign.
uint8_t CompleteWellElement(const TSClass_Record& r, const TSClass_Table& t, int codeFld, const String& code,
                            const String& dic, TSClass_DictionaryRegistration* reg, uint8_t atrcDrv, TWellElement& e,
                            uint8_t noSignSide, uint8_t signSide) {
  e.Ws = std::max(0.0, r.GetValueReal(codeFld + 4));
  const double w0 = e.Ws;
  // Two walls must leave an opening: at diameter 100 a thickness of 49 stays, while 50 becomes 0.
  // w0 keeps the value for the drawing types that need it.
  if (e.D <= 2 * e.Ws) e.Ws = 0;
  if (reg) e.Def = reg->SIGN_CalculateSingleSign(code, dic, atrcDrv, e.Sign, e.TopOnly);
  uint8_t side = noSignSide;
  if (e.Def) {
    e.G = GraphicOf(e.Def);
    side = e.G.TextSide == 0 ? signSide : e.G.TextSide;
  }
  ApplyElementRules(e, w0, t, codeFld + 1, codeFld + 3);
  return side;
}

// The element's picture (in the drawing sequence) and its depths.
void AddWellElementPicture(const TSClass_StavixObject& o, const TWellElement& e, uint8_t sequence, TSVO_WellPics& pics,
                           TSVO_WellDepthPics& depths) {
  int32_t blDum = 0;
  o.WELL_FindBoreholeDiameter(e.Top, blDum);
  pics.Add(TSVO_WellPic(sequence, e.Top, e.Bottom, e.D, blDum, e.Ws, e.Sign, uint8_t(e.G.DrawType), e.G.DrawOrder,
                        e.G.LineType, uint8_t(e.G.SymbolNr)));
  depths.Add(e.Top);
  if (!e.TopOnly) depths.Add(e.Bottom);
}

}  // namespace

// Draws each non-empty table of CategorieTables[0] as one pipe string and answers their number,
// hidden ones included, because WELL_CalcPictures shares out the width by it. The answer is 0 when
// the pipe table has no records or the category tables are not set.
int32_t TSClass_StavixObject::WELL_CalcWellPictures(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText,
                                                    const TSV_ASBHideRT& hideRT, double angleFactor,
                                                    TSVO_WellPics& resARTPic, TSVO_WellDepthPics& resASBTeufen,
                                                    TSVO_WellTextPics& resASBElemente, int32_t& maxRTDum,
                                                    double& minASBTiefe, double& maxASBTiefe) {
  maxRTDum = 0;
  TSClass_Table* pipes = WellTableOfType(*this, 6);
  if (!HasRecords(pipes) || !CategorieTables[0]) return 0;
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  const double nn = GENDATA_GetElevation();
  TLTO_CalculatedLocTypeVars values;
  const TSVO_TransOpts opts = TransOpt(to_UseChar13);
  const TWellTableTextSetting& set = wellText.WellDesign();
  const TWellTableTextSetting& filSet = wellText.Filter();
  int32_t folge = 1;
  int32_t strings = 0;
  TSClass_Tables* cats = CategorieTables[0].get();
  for (int c = 0; c < cats->Count(); ++c) {
    TSClass_Table* t = cats->Table(c);
    // Empty tables take no number, so folge counts 1, 2, 3 over the strings that have elements.
    if (t->RecordCount() == 0) continue;
    ++strings;
    TSClass_TableStructure* s = t->TableStructure();
    const String dic = FieldDic(*s, 4);
    // hideRT is read for the strings 1 to 9, at index 0 to 8; a string from 10 on is always shown.
    const bool hidden = folge >= 1 && folge <= 9 && hideRT[size_t(folge - 1)];
    for (int i = 0; i < t->RecordCount(); ++i) {
      TSClass_Record* r = t->GetRecord(i);
      TWellElement e;
      const String code = ReadWellElement(*r, 4, e, minASBTiefe, maxASBTiefe, maxRTDum);
      // By now the element has counted for the depth range and maxRTDum, so a hidden string keeps
      // its influence on the layout.
      if (hidden) continue;
      uint8_t side = CompleteWellElement(*r, *t, 4, code, dic, reg, atrcDrv, e, 1, 1);
      AddWellElementPicture(*this, e, uint8_t(folge), resARTPic, resASBTeufen);
      values.SetFILInfo(e.Top, e.Bottom, nn, angleFactor, Decimals(*s, 5));
      String text = set.UseText() ? TRANSLATE_RecordDataExtended(set.Template, r, s, &values, opts, trcTx) : String();
      TSClass_Record* fil = nullptr;
      TSClass_TableStructure* filDef = nullptr;
      // The filter record is reached through the id in field 2, the link that WELL_CheckINVIDs and
      // WELL_AddFilter maintain. A filter pipe without a match is drawn like any other pipe.
      if (reg && reg->CODEIsMeasurementPointCode(code, dic) && WELL_FindFilterByInvID(r->GetValue(2), fil, filDef)) {
        if (filSet.UseText()) {
          const String ft = TRANSLATE_RecordDataExtended(filSet.Template, fil, filDef, &values, opts, trcTx);
          // Pipe and filter share one label, as in "pipe, filter"; the comma is left out when the
          // pipe has no text.
          if (!ft.empty()) text += (text.empty() ? String() : String(u", ")) + ft;
        }
        const int gwFld = filDef->FieldDefs()->FindFieldIndex(u"SPDSTGW");
        // The depth in SPDSTGW gets a picture of its own in the same string, with the borehole
        // diameter at that depth. It does not depend on the text settings, but is read only from
        // the table IBSPDATA.
        if (SameText(filDef->Description()->Tab_Desc(), u"IBSPDATA") && gwFld >= 0 && !fil->GetValueEmpty(gwFld)) {
          const double gw = fil->GetValueReal(gwFld);
          int32_t gwDum = 0;
          WELL_FindBoreholeDiameter(gw, gwDum);
          resARTPic.Add(TSVO_WellPic::CreateGW(uint8_t(folge), gw, gwDum));
        }
      }
      if (text.empty()) continue;
      // An alignment of 1 or 2 in the settings overrules the side of the sign, and a side other
      // than 1 or 2 becomes 1. Side 0 therefore does not occur for pipes, and no borehole diameter
      // is looked up for their texts.
      if (set.Align == 1)
        side = 1;
      else if (set.Align == 2)
        side = 2;
      else if (side != 1 && side != 2)
        side = 1;
      WELL_InsertWellText(resASBElemente, e.Top, e.Bottom, side, folge, e.D / 2, text, e.Murmel);
    }
    ++folge;
  }
  return strings;
}

// ---------------------------------------------------------------- special elements

void TSClass_StavixObject::WELL_CalcSpecialPictures(uint8_t atrcDrv, uint8_t trcTx, const TWellTextSettings& wellText,
                                                    bool hideSE, double angleFactor, TSVO_WellPics& resASEPic,
                                                    TSVO_WellDepthPics& resASBTeufen,
                                                    TSVO_WellTextPics& resASBElemente, int32_t& maxSEDum,
                                                    double& minASBTiefe, double& maxASBTiefe) {
  maxSEDum = 0;
  TSClass_Table* t = WellTableOfType(*this, 7);
  if (!HasRecords(t)) return;
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  const double nn = GENDATA_GetElevation();
  TLTO_CalculatedLocTypeVars values;
  const TSVO_TransOpts opts = TransOpt(to_UseChar13);
  const TWellTableTextSetting& set = wellText.Special();
  TSClass_TableStructure* s = t->TableStructure();
  const String dic = FieldDic(*s, 2);
  for (int i = 0; i < t->RecordCount(); ++i) {
    TSClass_Record* r = t->GetRecord(i);
    TWellElement e;
    const String code = ReadWellElement(*r, 2, e, minASBTiefe, maxASBTiefe, maxSEDum);
    // As with pipes, a hidden element has already counted for the depth range and maxSEDum.
    if (hideSE) continue;
    uint8_t side = CompleteWellElement(*r, *t, 2, code, dic, reg, atrcDrv, e, 0, 2);
    AddWellElementPicture(*this, e, 1, resASEPic, resASBTeufen);
    if (!set.UseText()) continue;
    values.SetFILInfo(e.Top, e.Bottom, nn, angleFactor, Decimals(*s, 3));
    const String text = TRANSLATE_RecordDataExtended(set.Template, r, s, &values, opts, trcTx);
    if (text.empty()) continue;
    // The sides 2 and above, among them the default for a sign that names none, become 0. The
    // settings come afterwards and so have the last word: 1 stays 1, and 2 means side 0.
    if (side >= 2) side = 0;
    if (set.Align == 1) side = 1;
    if (set.Align == 2) side = 0;
    if (side == 1)
      WELL_InsertWellText(resASBElemente, e.Top, e.Bottom, 1, -1, -1, text, e.Murmel);
    else
      WELL_InsertWellText(resASBElemente, e.Top, e.Bottom, 0, e.D, -1, text, e.Murmel);
  }
}

// ---------------------------------------------------------------- filters for the legend

bool TSClass_StavixObject::WELL_CalcFILPics(uint8_t atrcDrv, TSVO_WellPics& resFILPics) const {
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  if (!reg || !CategorieTables[0]) return false;
  bool made = false;
  TSClass_Tables* cats = CategorieTables[0].get();
  for (int c = 0; c < cats->Count(); ++c) {
    TSClass_Table* t = cats->Table(c);
    const String dic = FieldDic(*t->TableStructure(), 4);
    for (int i = 0; i < t->RecordCount(); ++i) {
      const TSClass_Record* r = t->GetRecord(i);
      const String code = r->GetValue(4);
      if (!reg->CODEIsMeasurementPointCode(code, dic)) continue;
      double top, bottom;
      ReadTopBottom(*r, 5, 6, top, bottom);
      TDrawSign sign;
      bool topOnly = false;
      TSClass_DictionaryCodeDef* def = reg->SIGN_CalculateSingleSign(code, dic, atrcDrv, sign, topOnly);
      const TWellCodeGraphic g = GraphicOf(def);
      // The reference leads into the list, so the legend text is set at once, before the next Add.
      TSVO_WellPic& p = resFILPics.Add(TSVO_WellPic(0, top, bottom, r->GetValueInt(7), 0, 0, sign,
                                                    uint8_t(g.DrawType), g.DrawOrder, g.LineType,
                                                    uint8_t(g.SymbolNr)));
      p.LegendText = def ? def->LongWithoutComment() : String();
      made = true;
    }
  }
  return made;
}

// ---------------------------------------------------------------- the whole column

bool TSClass_StavixObject::WELL_CalcPictures(uint8_t atrcDrv, uint8_t trcTx, int32_t horBlKorr,
                                             const TWellTextSettings& wellText, bool hideBL, bool hideSE,
                                             const TSV_ASBHideRT& hideRT, double angleFactor,
                                             TSVO_BackFillPics& resASBAPics, TSVO_WellPics& resASBRPics,
                                             TSVO_WellPics& resASBEPics, TSVO_WellDepthPics& resASBTeufen,
                                             TSVO_WellTextPics& resASBElemente, double& asbMinT, double& asbMaxT,
                                             int32_t& asbMaxDum, int32_t& asbRohrAbst, int32_t& asbRohrBeg,
                                             bool& needKorr, bool& hasVFDum) {
  // Start values beyond any real depth, the lower limit high and the upper one low, so that the
  // first Widen replaces both.
  asbMinT = 1.7e38;
  asbMaxT = -1.7e38;
  asbMaxDum = 0;
  int32_t b = 0, r = 0, se = 0;
  WELL_CalcBackFillPics(atrcDrv, trcTx, wellText, hideBL, angleFactor, resASBAPics, resASBTeufen, resASBElemente, b,
                        asbMinT, asbMaxT, hasVFDum);
  asbMaxDum = std::max(asbMaxDum, b);
  const int32_t n = WELL_CalcWellPictures(atrcDrv, trcTx, wellText, hideRT, angleFactor, resASBRPics, resASBTeufen,
                                          resASBElemente, r, asbMinT, asbMaxT);
  WELL_CalcSpecialPictures(atrcDrv, trcTx, wellText, hideSE, angleFactor, resASBEPics, resASBTeufen, resASBElemente,
                           se, asbMinT, asbMaxT);
  // The pipe diameter r is left out of the maximum; it counts only when neither borehole, backfill
  // nor special elements give a diameter.
  asbMaxDum = std::max(asbMaxDum, se);
  if (asbMaxDum == 0) {
    // Each string gets one and a half times the largest pipe diameter: two strings of 100 give 2 *
    // (100 + 50) = 300, which then also stands in for the borehole.
    asbMaxDum = n * (r + r / 2);
    b = asbMaxDum;
  }
  // a column without any well element keeps its start value and gets no
  // blank picture reaching down to 1.7e38
  if (asbMinT > 0 && asbMinT < 1.7e38) {
    // Fills the space from 0 down to the first element, so that the column starts at 0.
    resASBRPics.Add(TSVO_WellPic(1, 0, asbMinT, 0, 0, 0, TDrawSign(), 0, 0, 0, 0));
    asbMinT = 0;
  }
  // horBlKorr is a surcharge in percent: 20 gives the factor 1.2.
  const double k = double(horBlKorr) / 100 + 1;
  // The width left beside n strings is shared among n + 1 gaps, which also avoids a division by 0
  // without strings. With b 400, factor 1.2, n 2 and r 100 the gap is (480 - 200) / 3 = 93. It
  // turns negative when the strings do not fit.
  const int64_t gap = (RoundEven(b * k) - int64_t(n) * r) / (int64_t(n) + 1);
  // Distance from one string to the next, gap plus diameter: 93 + 100 = 193 in that example.
  asbRohrAbst = int32_t(gap + r);
  // Position of the first string's axis: 93 + 50 = 143 when b is the largest diameter. If special
  // elements reach 500, half of the extra width, 1.2 * 100 / 2 = 60, comes on top and gives 203.
  asbRohrBeg = int32_t(RoundEven(k * (asbMaxDum - b)) / 2 + gap + r / 2);
  // True when the strings side by side are wider than the corrected borehole: two of 100 in a
  // borehole of 100 need it, in one of 200 they just fit.
  needKorr = RoundEven(k * b) < int64_t(n) * r;
  // Depth marks come only from shown parts, so a column with everything hidden answers false
  // although its range and diameters are set.
  return resASBTeufen.Count() > 0;
}

}  // namespace stavix
