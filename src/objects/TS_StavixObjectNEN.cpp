// Classification of Dutch layer records: the soil group, main soil type,
// additions and code fields of every record of the table "NLGCLAAG",
// derived from its grain-size shares and observations.
#include <cmath>

#include "core/Ext_Str.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// Values of one layer record as ReadInput delivers them. Zero and empty text also stand for a
// field the table lacks, so Classify and Additions cannot tell a missing share from a share of
// zero.
struct TNENInput {
  int32_t P002 = 0, P063 = 0, P2 = 0, P63 = 0, P200 = 0, PORGSTOF = 0, D50 = 0;
  String VVASTHEID, VVERWERING;
  char16_t VZK = u' ';
  int32_t VPZK = 0, KLEI_LEEML = 0, PERCZAND = 0, PERCGRIND = 0, COMPACTHEI = 0, VERWGRAAD = 0;
  String GRADATIE, LMPK, PBHSY;
  double K_WAARDE = 0;
};

// Built anew for each record, because GrSoort, Toevoeg and Bijmeng are put together by appending.
// Group 0 means that no branch of Classify applied; Additions then adds nothing.
struct TNENResult {
  int32_t Group = 0;
  String Kode, GrSoort, Toevoeg, Bijmeng;
  String Mediaan, Gradatie, Compactheid, Humus, Verwering, KleiLaag, Verh, KWaarde, LMPK, Grind;
};

bool In(int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; }

// Empty text adds no comma, which lets Classify pass empty strings for parts that stay as they
// are. A field holding s1 that gets h2 becomes s1,h2.
void AddText(String& field, const String& text) {
  if (text.empty()) return;
  if (!field.empty()) field += u',';
  field += text;
}

// Makes codes comparable with the upper-case literals used below; leading blanks stay.
String UpperTrimmed(const String& s) { return UpperCaseAscii(Ext_Str::TrimRight(s)); }

TNENInput ReadInput(const TSClass_Record& r, const TSClass_FieldDefs& f) {
  auto text = [&](const char16_t* name) {
    const int i = f.FindFieldIndex(name);
    return i < 0 ? String() : r.GetValue(i);
  };
  auto integer = [&](const char16_t* name) {
    const int i = f.FindFieldIndex(name);
    return i < 0 ? 0 : r.GetValueInt(i);
  };
  TNENInput in;
  in.P002 = integer(u"P002");
  in.P063 = integer(u"P063");
  in.P2 = integer(u"P2");
  in.P63 = integer(u"P63");
  in.P200 = integer(u"P200");
  in.PORGSTOF = integer(u"PORGSTOF");
  in.D50 = integer(u"D50");
  in.VVASTHEID = UpperTrimmed(text(u"VVASTHEID"));
  in.VVERWERING = UpperTrimmed(text(u"VVERWERING"));
  const String vzk = UpperCaseAscii(text(u"VZK"));
  in.VZK = vzk.empty() ? u' ' : vzk[0];
  in.VPZK = integer(u"VPZK");
  in.KLEI_LEEML = integer(u"KLEI_LEEML");
  in.PERCZAND = integer(u"PERCZAND");
  in.PERCGRIND = integer(u"PERCGRIND");
  in.COMPACTHEI = integer(u"COMPACTHEI");
  in.GRADATIE = text(u"GRADATIE");
  const int k = f.FindFieldIndex(u"K_WAARDE");
  in.K_WAARDE = k < 0 ? 0.0 : r.GetValueReal(k);
  in.LMPK = UpperTrimmed(text(u"LMPK"));
  in.PBHSY = UpperTrimmed(text(u"PBHSY"));
  in.VERWGRAAD = integer(u"VERWGRAAD");
  return in;
}

// Group, code, main soil type letter and the first addition.
void Classify(const TNENInput& in, TNENResult& r) {
  // Group and Kode are replaced, whereas GrSoort and Toevoeg are appended to. Branches that have
  // already put a letter in GrSoort pass an empty grSoort, or the field would read Z,Z.
  auto set = [&](int32_t group, const char16_t* code, const char16_t* grSoort, const char16_t* toevoeg) {
    r.Group = group;
    r.Kode = code;
    AddText(r.GrSoort, grSoort);
    AddText(r.Toevoeg, toevoeg);
  };
  // The tests run through P002, P063, P2, then P63 with P200, and the first that applies decides:
  // a record with P002 = 5 does not reach the later branches, whatever its other shares are.
  if (In(in.P002, 1, 8)) {
    r.GrSoort = u"Z";
    // Group and letter are set before the subclass is sought, so they survive when none fits: P002
    // = 7 with P063 = 3 gives Z and 40 with an empty Kode.
    r.Group = 40;
    if (In(in.P002, 1, 5) && In(in.P063, 1, 10)) set(40, u"Zs1", u"", u"s1");
    else if (In(in.P002, 1, 5) && In(in.P063, 11, 17)) set(40, u"Zs2", u"", u"s2");
    else if (In(in.P063, 18, 32)) set(40, u"Zs3", u"", u"s3");
    else if (In(in.P063, 33, 50)) set(40, u"Zs4", u"", u"s4");
    else if (In(in.P002, 6, 8) && In(in.P063, 6, 17)) set(40, u"Zk", u"", u"k");
  } else if (in.P002 > 8) {
    r.GrSoort = u"K";
    r.Group = 60;
    // Below 25, PERCZAND decides between the s and z codes: P002 = 20 gives Ks4 with PERCZAND 40
    // and Kz1 with 60.
    if (in.P002 > 50) set(60, u"Ks1", u"", u"s1");
    else if (In(in.P002, 35, 50)) set(60, u"Ks2", u"", u"s2");
    else if (In(in.P002, 25, 34)) set(60, u"Ks3", u"", u"s3");
    else if (In(in.P002, 8, 24) && In(in.PERCZAND, 0, 50)) set(60, u"Ks4", u"", u"s4");
    else if (In(in.P002, 18, 25) && In(in.PERCZAND, 51, 100)) set(60, u"Kz1", u"", u"z1");
    else if (In(in.P002, 12, 17) && In(in.PERCZAND, 51, 100)) set(60, u"Kz2", u"", u"z2");
    else if (In(in.P002, 8, 11) && In(in.PERCZAND, 51, 100)) set(60, u"Kz3", u"", u"z3");
  } else if (in.P063 > 0) {
    // GrSoort starts empty here, since the branch can end in two groups. P063 = 60 with P2 = 10
    // and PERCZAND = 20 becomes Gs in group 30; with P2 = 0 it becomes Lz3 in group 50. Both tests
    // accept this P063, so Gs must come first.
    r.Group = 50;
    if (In(in.P063, 20, 70) && In(in.P2, 1, 69) && In(in.PERCZAND, 0, 50)) set(30, u"Gs", u"G", u"s");
    else if (In(in.P063, 86, 100)) set(50, u"Lz1", u"L", u"z1");
    else if (In(in.P063, 50, 85)) set(50, u"Lz3", u"L", u"z3");
  } else if (in.P2 > 0) {
    r.GrSoort = u"G";
    r.Group = 30;
    if (In(in.P2, 1, 69)) {
      if (In(in.PERCZAND, 0, 10)) set(30, u"Gz1", u"", u"z1");
      else if (In(in.PERCZAND, 11, 30)) set(30, u"Gz2", u"", u"z2");
      else if (In(in.PERCZAND, 31, 50)) set(30, u"Gz3", u"", u"z3");
      else if (In(in.PERCZAND, 51, 70)) set(30, u"Gz4", u"", u"z4");
    }
  } else if (In(in.P63, 1, 49) && In(in.P200, 1, 100)) {
    set(20, u"C", u"St", u"");
  } else if (in.P63 <= 0 && in.P200 > 0) {
    // Group 10 is provisional: P200 from 91 to 99 moves the record to group 80, while 50 to 90
    // leaves it in group 10 without letter or code.
    r.Group = 10;
    if (In(in.P200, 1, 49)) set(10, u"B", u"B", u"");
    else if (In(in.P200, 91, 99)) set(80, u"R", u"R", u"");
  } else if (in.P63 <= 0 && in.P200 <= 0 && !in.VVERWERING.empty()) {
    r.GrSoort = u"V";
    r.Group = 70;
    if (in.VZK == u'K' && in.VPZK == 1) set(70, u"Vk1", u"", u"k1");
    else if (in.VZK == u'K' && in.VPZK == 3) set(70, u"Vk3", u"", u"k3");
    else if (in.VZK == u'Z' && in.VPZK == 1) set(70, u"Vz1", u"", u"z1");
    else if (in.VZK == u'Z' && in.VPZK == 3) set(70, u"Vz3", u"", u"z3");
    else set(70, u"Vm", u"", u"m");
  }
}

void Additions(const TNENInput& in, TNENResult& r) {
  const int32_t g = r.Group;
  // median
  if (g == 30) {
    if (In(in.D50, 16000, 63000)) r.Mediaan = u"zg";
    else if (In(in.D50, 5600, 15999)) r.Mediaan = u"mg";
    else if (In(in.D50, 2000, 5599)) r.Mediaan = u"f";
  } else if (g == 40) {
    if (In(in.D50, 420, 2000)) r.Mediaan = u"ug";
    else if (In(in.D50, 300, 419)) r.Mediaan = u"zg";
    else if (In(in.D50, 210, 299)) r.Mediaan = u"mg";
    else if (In(in.D50, 150, 209)) r.Mediaan = u"mf";
    else if (In(in.D50, 106, 149)) r.Mediaan = u"zf";
    else if (In(in.D50, 63, 105)) r.Mediaan = u"uf";
  }
  // Joined straight to the letter without a comma: Z with D50 = 250 becomes Zmg. Groups other than
  // 30 and 40 have no median and keep GrSoort as it is.
  r.GrSoort += r.Mediaan;
  // gradation
  if (g == 30 || g == 40) {
    if (in.GRADATIE == u"W") r.Gradatie = u"W";
    else if (in.GRADATIE == u"P") r.Gradatie = u"P";
    else if (in.GRADATIE == u"PU") r.Gradatie = u"Pu";
    else if (in.GRADATIE == u"PG") r.Gradatie = u"Pg";
  }
  // compactness
  if (g == 30 || g == 40) {
    const int32_t c = in.COMPACTHEI;
    if (In(c, 1, 4)) r.Compactheid = u"VL";
    else if (In(c, 5, 10)) r.Compactheid = u"L";
    else if (In(c, 11, 30)) r.Compactheid = u"MD";
    else if (In(c, 31, 50)) r.Compactheid = u"D";
    else if (In(c, 51, 99)) r.Compactheid = u"ZD";
  } else if (g == 50 || g == 60 || g == 70) {
    for (const char16_t* v : {u"SL", u"MSL", u"MV", u"V", u"H"})
      if (in.VVASTHEID == v) r.Compactheid = v;
  }
  // humus
  const int32_t h = in.PORGSTOF;
  // The bounds differ per group: PORGSTOF = 5 is h2 in groups 40 and 50 but h1 in group 60.
  if (g == 40) {
    if (In(h, 1, 2)) r.Humus = u"h1";
    else if (In(h, 3, 8)) r.Humus = u"h2";
    else if (In(h, 9, 16)) r.Humus = u"h3";
  } else if (g == 50) {
    if (In(h, 1, 3)) r.Humus = u"h1";
    else if (In(h, 4, 10)) r.Humus = u"h2";
    else if (In(h, 11, 22)) r.Humus = u"h3";
  } else if (g == 60) {
    if (In(h, 1, 5)) r.Humus = u"h1";
    else if (In(h, 6, 16)) r.Humus = u"h2";
    else if (In(h, 17, 30)) r.Humus = u"h3";
  }
  AddText(r.Toevoeg, r.Humus);
  // weathering
  static const char16_t* const kRoman[] = {u"I", u"II", u"III", u"IV", u"V"};
  if (In(g, 10, 60)) {
    if (In(in.VERWGRAAD, 1, 5)) r.Verwering = kRoman[in.VERWGRAAD - 1];
  } else if (g == 70) {
    // This group takes the degree from text, and anything but V2 to V5 counts as I. VVERWERING is
    // not empty here, since Classify demands it for group 70.
    const String& v = in.VVERWERING;
    r.Verwering = v == u"V2" ? u"II" : v == u"V3" ? u"III" : v == u"V4" ? u"IV" : v == u"V5" ? u"V" : u"I";
  }
  // lamination
  if ((g == 30 || g == 40 || g == 50) && (in.KLEI_LEEML == 1 || in.KLEI_LEEML == 2))
    r.KleiLaag = IntToStr(in.KLEI_LEEML);
  if (In(g, 10, 90)) {
    // admixture
    struct Mix {
      const char16_t *Code, *Admixture;
    };
    static const Mix kMixes[] = {{u"B", u"bs"}, {u"H", u"ho"}, {u"P", u"pu"}, {u"S", u"sch"}, {u"Y", u"ij"}};
    for (const Mix& m : kMixes)
      if (in.PBHSY == m.Code) {
        r.Verh = m.Code;
        AddText(r.Bijmeng, m.Admixture);
      }
    // permeability class; values between the bounds get none
    const double x = in.K_WAARDE * 100;
    // A K_WAARDE of 0.75 gives 75 and so K2; above 1000 the scaled value passes 100000 and no
    // class is given.
    if (x >= 1 && x <= 49) r.KWaarde = u"K1";
    else if (x >= 50 && x <= 149) r.KWaarde = u"K2";
    else if (x >= 150 && x <= 499) r.KWaarde = u"K3";
    else if (x >= 500 && x <= 2499) r.KWaarde = u"K4";
    else if (x >= 2500 && x <= 100000) r.KWaarde = u"K5";
  }
  if (g == 40 || g == 50 || g == 60) {
    if (in.LMPK == u"L") r.LMPK = u"B";
    else if (in.LMPK == u"M") r.LMPK = u"M";
    else if (in.LMPK == u"PK") r.LMPK = u"Pk";
    const int32_t p = in.PERCGRIND;
    if (In(p, 1, 5)) r.Grind = u"g1";
    else if (In(p, 6, 15)) r.Grind = u"g2";
    else if (In(p, 16, 30)) r.Grind = u"g3";
    AddText(r.Toevoeg, r.Grind);
  }
}

}  // namespace

// Takes each record through ReadInput, Classify and Additions, in that order, and writes the
// outcome back into the same record. Without the table or its records it returns at once and flags
// no change.
void TSClass_StavixObject::LAYERS_CalcDHV() {
  TSClass_Table* table = TABLES_FindTable(u"NLGCLAAG");
  if (!table || table->RecordCount() == 0) return;
  const TSClass_FieldDefs& fields = *table->FieldDefs();
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record& record = *table->GetRecord(i);
    const TNENInput in = ReadInput(record, fields);
    TNENResult r;
    Classify(in, r);
    Additions(in, r);
    // Result columns are optional: a name the table lacks is skipped. Empty results are passed on
    // as well.
    auto store = [&](const char16_t* name, const String& value) {
      if (fields.FindFieldIndex(name) >= 0) record.SetValueByFieldName(name, value);
    };
    store(u"GRSOORT", r.GrSoort);
    store(u"TOEVOEG", r.Toevoeg);
    store(u"BIJMENG", r.Bijmeng);
    // An unclassified record keeps whatever GROEP held, unlike the text fields.
    if (r.Group != 0) store(u"GROEP", IntToStr(r.Group));
    store(u"KODE", r.Kode);
    store(u"TOEVMEDIAA", r.Mediaan);
    store(u"TOEVGRADAT", r.Gradatie);
    store(u"TOEVCOMPAC", r.Compactheid);
    store(u"TOEVHUMUS", r.Humus);
    store(u"TOEVVERWER", r.Verwering);
    store(u"TOEVKLEILA", r.KleiLaag);
    store(u"TOEVVERH", r.Verh);
    store(u"TOEVKWAAR", r.KWaarde);
    store(u"TOEVLMPK", r.LMPK);
    store(u"TOEVGRIND", r.Grind);
    record.SetRecordState(TRecordState::trst_update);
  }
  table->TableData()->WasUpdateC = true;
}

}  // namespace stavix
