// The groundwater levels of a location as drawing records, by the rule of
// the standard its object type follows: head-data fields, groundwater
// tables with named fields, or coded fields whose codes carry the level.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDef.h"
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

// A comma is accepted; an unreadable value gives 0.
double TolerantDepth(const String& text) {
  // Both "3,5" and "3.5" come out as 3.5. The 0 for unreadable text looks the same as a real depth
  // of 0, so callers test for an empty value first.
  String t = Ext_Str::Trim(text);
  std::replace(t.begin(), t.end(), u',', u'.');
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(t, ok);
  return ok ? v : 0;
}

// Text that is not a number raises EConvertError here instead of giving 0. The Zambia rule and the
// general head-data rule catch it; the "$FIELD$" and DABOGEOA branches let it pass to their
// caller.
double StrictDepth(const String& text) { return Ext_Str::StrToFloatStrict(text); }

// Fills the four members that the rules share. Txt2, GWTypeText and GWColor keep their defaults
// until a rule sets them on the returned picture. The record is the row index, or -1 where the
// picture is not tied to a table row.
TSVO_GWaterPic Pic(double depth, uint8_t kind, const String& text, int32_t record) {
  TSVO_GWaterPic p;
  p.LG = depth;
  p.GWType = kind;
  p.Txt = text;
  p.SNumb = record;
  return p;
}

// A table with records and its field indexes by name.
struct TGWTable {
  // Borrowed from the object and never freed here. Field needs it set, so call it only after
  // OpenTable has answered true.
  TSClass_Table* Table = nullptr;
  int Field(const char16_t* name) const { return Table->FieldDefs()->FindFieldIndex(name); }
  String Value(const TSClass_Record& r, int fld) const { return fld >= 0 ? r.GetValue(fld) : String(); }
  // A missing column (negative index) and an empty cell count the same, so rules can look up
  // optional columns without testing each index.
  bool Has(const TSClass_Record& r, int fld) const { return fld >= 0 && !r.GetValueEmpty(fld); }
};

// An existing table without records also answers false; t.Table is then set although there is
// nothing to read.
bool OpenTable(const TSClass_StavixObject& o, const String& desc, TGWTable& t) {
  t.Table = o.TABLES_FindTable(desc);
  return t.Table && t.Table->RecordCount() > 0;
}

// "\r" + date, then two blanks (or "\r" without a date) and the time with "h".
String DateTimeText(const TGWTable& t, const TSClass_Record& r, int dateFld, int timeFld, bool hourSuffix) {
  // With a date and the time 10:30 the text ends in two blanks and "10:30h"; with the time alone
  // it is "\r10:30h". With neither it stays empty, which the SEP3 and G3 rules use to see whether
  // a text was placed.
  String text;
  const bool hasDate = t.Has(r, dateFld);
  if (hasDate) text = u"\r" + r.GetValueDateDisplay(dateFld);
  if (t.Has(r, timeFld)) text += (hasDate ? u"  " : u"\r") + r.GetValue(timeFld) + (hourSuffix ? u"h" : u"");
  return text;
}

// Accepts null. A code without a definition or a graphic gives 0, which selects no case in the
// OENORM rule and is stored as kind 0 by the FIBV and R1 rules.
uint16_t GraphicWord1(const TSClass_DictionaryCodeDef* def) {
  return def && def->Graphic() ? def->Graphic()->GetPVWord16(1) : 0;
}

// Finds the definition of a code in the dictionary attached to its field. The table's language is
// used, and the dictionary's own when the table has 0. The field index must be valid, so the
// callers check FieldHasDictionary before they loop; null comes back for an empty code or an
// unusable dictionary.
const TSClass_DictionaryCodeDef* CodeDefOf(const TGWTable& t, int fld, const String& code) {
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  const String dicDesc = t.Table->FieldDefs()->GetFieldDictionaryDesc(fld);
  TSClass_Dictionary* dic = reg && !dicDesc.empty() ? UsableDictionary(reg, dicDesc) : nullptr;
  if (!dic || code.empty()) return nullptr;
  const uint16_t language = t.Table->TableStructure()->Description()->Tab_LanguageID();
  return dic->SEARCH_CodeDef(code, language != 0 ? language : dic->GetDescription()->LanguageID());
}

// Also false for a missing column, so one call covers both conditions that CodeDefOf needs.
bool FieldHasDictionary(const TGWTable& t, int fld) {
  return fld >= 0 && !t.Table->FieldDefs()->GetFieldDictionaryDesc(fld).empty();
}

// A value with two decimals in the user's separator, "<" or ">" kept.
String TwoDecimals(const String& value) {
  // With a comma as the user's separator "<3.456" becomes "<3,46": the sign is taken off before
  // the conversion, which could not read it, and put back afterwards. An empty value stays empty
  // rather than turning into a zero, and a lone "<" is returned as it is.
  String v = Ext_Str::Trim(value);
  String prefix;
  if (!v.empty() && (v[0] == u'<' || v[0] == u'>')) {
    prefix = v.substr(0, 1);
    v = v.substr(1);
  }
  if (v.empty()) return prefix;
  String out = Ext_Str::FloatToDotStrFixed(2, TolerantDepth(v));
  std::replace(out.begin(), out.end(), u'.', Ext_Str::DefaultLocaleSettings().DecimalSeparator);
  return prefix + out;
}

}  // namespace

// ---------------------------------------------------------------- head data pictures

void TSClass_StavixObject::GWATER_AddGWaterPic(TSVO_GWaterPics& gwPics, uint8_t gwType, const String& depthField,
                                               const String& dateField) {
  // Emptiness is tested on the text, because the number read below cannot tell an empty field from
  // a depth of 0. Without a depth no picture is made, even if a date is present.
  const String depth = GENDATA_GetFieldContent(depthField);
  if (depth.empty()) return;
  const String date = GENDATA_GetFieldContent(dateField);
  gwPics.Add(Pic(GENDATA_GetFieldContentReal(depthField), gwType, date.empty() ? String() : u"\r" + date, -1));
}

// The same for one table record. The structure has to be the one the record belongs to, since the
// field indexes found in it are used to read the record. A missing date field only leaves the text
// empty, while a missing depth field means no picture.
void TSClass_StavixObject::GWATER_AddGWaterPic(TSVO_GWaterPics& gwPics, uint8_t gwType, const TSClass_Record& aRecord,
                                               const TSClass_TableStructure& structure, const String& depthField,
                                               const String& dateField) {
  const int df = structure.FieldDefs()->FindFieldIndex(depthField);
  if (df < 0 || aRecord.GetValueEmpty(df)) return;
  const int tf = structure.FieldDefs()->FindFieldIndex(dateField);
  const String date = tf >= 0 ? aRecord.GetValue(tf) : String();
  gwPics.Add(Pic(aRecord.GetValueReal(df), gwType, date.empty() ? String() : u"\r" + date, aRecord.RecordIndex()));
}

// ---------------------------------------------------------------- rules

bool TSClass_StavixObject::GWATER_CalculateSEP3(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int gw = t.Field(u"GW"), gwf = t.Field(u"GWF"), gws = t.Field(u"GWS"), gwv = t.Field(u"GWV"),
            gwr = t.Field(u"GWR"), date = t.Field(u"GWDATUM"), time = t.Field(u"GWZEIT");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    const String text = DateTimeText(t, r, date, time, true);
    bool textPlaced = false;
    // Adds one picture if the field is filled and remembers whether the date text has been used.
    // Because textPlaced is set only here, the order of the calls below decides which level
    // carries the text.
    auto add = [&](int fld, uint8_t kind, bool withText) {
      if (!t.Has(r, fld)) return;
      const String tx = withText ? text : String();
      gwPics.Add(Pic(TolerantDepth(r.GetValue(fld)), kind, tx, i));
      if (!tx.empty()) textPlaced = true;
    };
    // GWF has first claim on the text, then GWS, then GW. With GWF and GW filled only GWF shows
    // the date; with GW alone GW shows it. GWV and GWR get the text regardless.
    add(gwf, 2, true);
    add(gws, 3, !textPlaced);
    add(gw, 1, !textPlaced);
    add(gwv, 7, true);
    add(gwr, 4, true);
  }
  // The count covers the whole list, so pictures that were in it before the call also make the
  // answer true. The other rules answer in the same way.
  return gwPics.Count() > 0;
}

// Works like the SEP3 rule but with its own kinds, 15 to 18, and with a remark from GWCOMS.
bool TSClass_StavixObject::GWATER_CalculateG3(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int gw = t.Field(u"GW"), gwf = t.Field(u"GWF"), gws = t.Field(u"GWS"), gwr = t.Field(u"GWR"),
            date = t.Field(u"GWDATUM"), time = t.Field(u"GWZEIT"), coms = t.Field(u"GWCOMS");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    const String text = DateTimeText(t, r, date, time, true);
    const String text2 = t.Has(r, coms) ? u"\r" + r.GetValue(coms) : String();
    bool textPlaced = false;
    auto add = [&](int fld, uint8_t kind, bool withText) {
      if (!t.Has(r, fld)) return;
      TSVO_GWaterPic p = Pic(r.GetValueReal(fld), kind, withText ? text : String(), i);
      // The remark goes with the date text: a picture made without the text gets no remark either.
      if (withText) p.Txt2 = text2;
      if (!p.Txt.empty()) textPlaced = true;
      gwPics.Add(p);
    };
    add(gwf, 18, true);
    add(gws, 17, !textPlaced);
    add(gw, 16, !textPlaced);
    add(gwr, 15, true);
  }
  return gwPics.Count() > 0;
}

// Each row holds a coded type and up to two depths, A and Z, each with its own date and time. The
// graphic word of the code decides which kinds the two depths are drawn with.
bool TSClass_StavixObject::GWATER_CalculateOENORM(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int art = t.Field(u"GWART"), a = t.Field(u"GWTIEFEA"), z = t.Field(u"GWTIEFEZ");
  // Without a dictionary on GWART no code can be resolved, and without GWTIEFEA there is no first
  // depth. The Z, date and time columns are optional.
  if (!FieldHasDictionary(t, art) || a < 0) return false;
  const int dateA = t.Field(u"GWDATUMA"), timeA = t.Field(u"GWUHRZEITA");
  const int dateZ = t.Field(u"GWDATUMZ"), timeZ = t.Field(u"GWUHRZEITZ");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    const TSClass_DictionaryCodeDef* def = CodeDefOf(t, art, r.GetValue(art));
    // An empty or unknown code drops the whole row; the FIBV rule, by contrast, keeps such rows
    // with kind 0.
    if (!def) continue;
    const double depthA = r.GetValueReal(a);
    const bool hasZ = t.Has(r, z);
    const double depthZ = hasZ ? r.GetValueReal(z) : 0;
    const String textA = DateTimeText(t, r, dateA, timeA, false);
    const String textZ = DateTimeText(t, r, dateZ, timeZ, false);
    int kindA = 0, kindZ = 0;
    // Compares the two depths: A at 5.0 and Z at 6.2 gives kind 2, Z at 3.8 gives kind 3. The 3
    // chosen when Z is missing has no effect, because the second picture also requires hasZ.
    const int zRise = hasZ && depthZ >= depthA ? 2 : 3;
    // Turns the graphic word into a pair of kinds. Word 11, for example, draws kind 1 at depth A
    // and kind 11 at depth Z. A word that is not listed leaves both at 0, so the row makes no
    // picture.
    switch (GraphicWord1(def)) {
      case 1: kindA = 1; break;
      case 2: kindA = 1; kindZ = 2; break;
      case 3: kindA = 1; kindZ = 3; break;
      case 4: kindA = 4; break;
      case 7: kindA = 7; kindZ = zRise; break;
      case 11: kindA = 1; kindZ = 11; break;
      case 12: kindA = 1; kindZ = 12; break;
      case 13: kindA = 13; kindZ = zRise; break;
      case 14: kindA = 14; kindZ = zRise; break;
      default: break;
    }
    if (kindA) gwPics.Add(Pic(depthA, uint8_t(kindA), textA, i));
    if (kindZ && hasZ) gwPics.Add(Pic(depthZ, uint8_t(kindZ), textZ, i));
  }
  return gwPics.Count() > 0;
}

// Pictures are placed at the borehole depth reached, not at the water level; the levels from
// WLSTART and WLEND are only shown as text in Txt2.
bool TSClass_StavixObject::GWATER_CalculateG1G2(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int drill = t.Field(u"DRILLDATE"), start = t.Field(u"WLSTART"), end = t.Field(u"WLEND"),
            depth = t.Field(u"BHDEPTH");
  // All four columns are required here, so the indexes can be used below without further checks.
  if (drill < 0 || start < 0 || end < 0 || depth < 0) return false;
  // The depth reached so far, carried from row to row. With BHDEPTH 5.0 and then 9.5, the first
  // row draws at 0 and 5.0 and the second at 5.0 and 9.5. This relies on the rows being in
  // drilling order.
  double running = 0;
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    // A row without a drilling date is skipped entirely and leaves the running depth as it was.
    if (!t.Has(r, drill)) continue;
    const double d = r.GetValueDate(drill);
    // day and month with a slash, whatever the user's date separator
    const String text = u"\r" + Ext_Str::FormatDateTime(u"dd", d) + u"/" + Ext_Str::FormatDateTime(u"mm", d);
    TSVO_GWaterPic p = Pic(running, 8, text, i);
    p.Txt2 = TwoDecimals(r.GetValue(start));
    gwPics.Add(p);
    // Without a borehole depth only the start picture remains, and the next row starts at the same
    // depth again.
    if (!t.Has(r, depth)) continue;
    running = TolerantDepth(r.GetValue(depth));
    TSVO_GWaterPic e = Pic(running, 8, text, i);
    e.Txt2 = TwoDecimals(r.GetValue(end));
    gwPics.Add(e);
    // A third picture without text, of kind 9, at the same depth as the end picture.
    gwPics.Add(Pic(running, 9, String(), i));
  }
  return gwPics.Count() > 0;
}

// Reads two tables: the levels in gwTab and then the register R1WATREG. The register is reached
// only if gwTab has records, because the first check returns otherwise.
bool TSClass_StavixObject::GWATER_CalculateR1(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int drill = t.Field(u"DRILLDATE");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    const String text = t.Has(r, drill) ? u"\r" + r.GetValue(drill) : String();
    // Pairs each column with its kind. The order is the order of the pictures in the list, and all
    // levels of a row share the same date text.
    const std::pair<const char16_t*, uint8_t> levels[] = {{u"WLSTART", 1}, {u"WLUP", 3}, {u"WLDOWN", 2}, {u"WLEND", 4}};
    for (const auto& [name, kind] : levels) {
      const int f = t.Field(name);
      if (t.Has(r, f)) gwPics.Add(Pic(TolerantDepth(r.GetValue(f)), kind, text, i));
    }
  }
  TGWTable reg;
  if (OpenTable(*this, u"R1WATREG", reg)) {
    const int level = reg.Field(u"WATLEVEL"), start = reg.Field(u"WLSTART"), date = reg.Field(u"WATDATE");
    // The pictures from the level table are already in the list when this answers false, so a
    // caller must look at the list and not only at the answer.
    if (!FieldHasDictionary(reg, level) || start < 0) return false;
    for (int i = 0; i < reg.Table->RecordCount(); ++i) {
      const TSClass_Record& r = *reg.Table->GetRecord(i);
      const String code = r.GetValue(level);
      const TSClass_DictionaryCodeDef* def = CodeDefOf(reg, level, code);
      // Each register row makes a picture, even if its code is unknown: then the kind is 0 and the
      // code itself stands in as the text.
      TSVO_GWaterPic p = Pic(r.GetValueReal(start), def ? uint8_t(GraphicWord1(def)) : 0, def ? def->Long() : code, i);
      if (def && def->Sign()) {
        const uint32_t colour = def->Sign()->BackColor();
        // White counts as no colour, so GWColor keeps its default.
        if (colour != 0xFFFFFF) p.GWColor = int32_t(colour);
      }
      // The line break is written even without a date, so Txt2 is then just "\r".
      p.Txt2 = u"\r" + reg.Value(r, date);
      gwPics.Add(p);
    }
  }
  return gwPics.Count() > 0;
}

bool TSClass_StavixObject::GWATER_CalculateZ1(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int drill = t.Field(u"DRILLDATE"), start = t.Field(u"WLSTART");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    // One picture of kind 1 per row with a start level; the drilling date is optional and is shown
    // as stored.
    if (t.Has(r, start))
      gwPics.Add(Pic(TolerantDepth(r.GetValue(start)), 1, t.Has(r, drill) ? u"\r" + r.GetValue(drill) : String(), i));
  }
  return gwPics.Count() > 0;
}

bool TSClass_StavixObject::GWATER_CalculateBotswana(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int struck = t.Field(u"WATSTRUCK"), level = t.Field(u"WATLEVEL"), yield = t.Field(u"EYIELD"),
            tds = t.Field(u"TDS");
  const char16_t sep = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  // Takes the value by copy, so only the displayed text gets the user's decimal separator.
  auto local = [sep](String v) {
    std::replace(v.begin(), v.end(), u'.', sep);
    return v;
  };
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    // TDS and yield are shown only as text of a water strike, each on its own line. A row that has
    // them but no WATSTRUCK shows neither.
    if (t.Has(r, struck)) {
      String text;
      if (t.Has(r, tds)) text = u"\rTDS: " + local(r.GetValue(tds)) + u" mg/l";
      if (t.Has(r, yield)) text += u"\rYield: " + local(r.GetValue(yield)) + u" m³/h";
      gwPics.Add(Pic(r.GetValueReal(struck), 10, text, i));
    }
    // Independent of the strike, so one row can make two pictures, of kinds 10 and 1.
    if (t.Has(r, level)) gwPics.Add(Pic(r.GetValueReal(level), 1, String(), i));
  }
  return gwPics.Count() > 0;
}

bool TSClass_StavixObject::GWATER_CalculateFIBV(const String& gwTab, TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, gwTab, t)) return false;
  const int type = t.Field(u"GWTYPE"), depth = t.Field(u"WDSTGW"), date = t.Field(u"WDTGW"), time = t.Field(u"WTMGW");
  // The type must be a dictionary field and the depth column must exist; date and time may be
  // missing.
  if (!FieldHasDictionary(t, type) || depth < 0) return false;
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    String text = t.Has(r, date) ? r.GetValueDateDisplay(date) : String();
    if (time >= 0 && !r.GetValueEmpty(time)) text += (text.empty() ? String() : String(u" ")) + r.GetValue(time);
    // The line break is added last, so it stands once in front whether the text is a date, a time
    // or both.
    if (!text.empty()) text = u"\r" + text;
    // An unknown type gives a null definition and so kind 0, but the row is still drawn.
    const TSClass_DictionaryCodeDef* def = CodeDefOf(t, type, r.GetValue(type));
    gwPics.Add(Pic(r.GetValueReal(depth), uint8_t(GraphicWord1(def)), text, i));
  }
  return gwPics.Count() > 0;
}

bool TSClass_StavixObject::GWATER_CalculateZambia(TSVO_GWaterPics& gwPics) {
  // One try block covers both values. An unreadable WASTATIC therefore also keeps WASUPMAIN from
  // being read, while an unreadable WASUPMAIN leaves the first picture in place.
  try {
    const String stat = GENDATA_GetFieldContent(u"WASTATIC");
    if (!stat.empty()) {
      const String date = GENDATA_GetFieldContent(u"TESTDATE");
      gwPics.Add(Pic(StrictDepth(stat), 4, date.empty() ? String() : u"\r" + date, -1));
    }
    const String main = GENDATA_GetFieldContent(u"WASUPMAIN");
    if (!main.empty()) gwPics.Add(Pic(StrictDepth(main), 10, String(), -1));
  } catch (const EConvertError&) {
    // what was made is kept
  }
  return gwPics.Count() > 0;
}

// Uses a fixed table and makes up to two pictures per row: kind 1 for the entry level and kind 6
// for the end level. Although the values come from rows, the pictures carry -1 as their record.
bool TSClass_StavixObject::GWATER_CalculateBML(TSVO_GWaterPics& gwPics) {
  TGWTable t;
  if (!OpenTable(*this, u"BMLWATLV", t)) return false;
  const int entry = t.Field(u"ENTRYDEPTH"), entryDate = t.Field(u"ENTRYDATE"), end = t.Field(u"WLEND"),
            endDate = t.Field(u"WLENDDATE");
  for (int i = 0; i < t.Table->RecordCount(); ++i) {
    const TSClass_Record& r = *t.Table->GetRecord(i);
    if (t.Has(r, entry))
      gwPics.Add(Pic(TolerantDepth(r.GetValue(entry)), 1,
                     t.Has(r, entryDate) ? u"\r" + r.GetValueDateDisplay(entryDate) : String(), -1));
    if (t.Has(r, end))
      gwPics.Add(Pic(TolerantDepth(r.GetValue(end)), 6,
                     t.Has(r, endDate) ? u"\r" + r.GetValueDateDisplay(endDate) : String(), -1));
  }
  return gwPics.Count() > 0;
}

// Both levels come from the head data, so no table is opened; an empty depth field adds nothing.
bool TSClass_StavixObject::GWATER_CalculateZORIDO(TSVO_GWaterPics& gwPics) {
  GWATER_AddGWaterPic(gwPics, 1, u"GWEIN", u"GWEINDAT");
  GWATER_AddGWaterPic(gwPics, 4, u"GWEND", u"GWENDDAT");
  return gwPics.Count() > 0;
}

// ---------------------------------------------------------------- the choice

bool TSClass_StavixObject::GWATER_CalculatePictures(const String& tabDesc, TSVO_GWaterPics& gwPics,
                                                    const CWB_GWSet& removeGWaterFromFieldContent) {
  // 1. a head-data field named "$FIELD$"
  if (tabDesc.size() >= 2 && tabDesc.front() == u'$' && tabDesc.back() == u'$' &&
      std::count(tabDesc.begin(), tabDesc.end(), u'$') == 2) {
    // "$ABC$" gives the field name "ABC". The length test keeps out a single "$", which would be
    // both first and last character.
    const String field = tabDesc.substr(1, tabDesc.size() - 2);
    const String v = GENDATA_GetFieldContent(field);
    // An empty field ends the search: neither the rule of the object type nor the general rule is
    // tried.
    if (v.empty()) return false;
    gwPics.Add(Pic(StrictDepth(v), 1, String(), -1));
    return true;
  }
  // 2. the rule of the object type
  const String type = ObjectDescriptor();
  auto is = [&](const char16_t* d) { return SameText(type, d); };
  if (is(u"DABOGEOA")) {
    // Unlike GWATER_AddGWaterPic, this reads the depth strictly and writes the line break even
    // when the date is empty.
    auto head = [&](const char16_t* depthField, const char16_t* dateField, uint8_t kind) {
      const String v = GENDATA_GetFieldContent(depthField);
      if (v.empty()) return;
      gwPics.Add(Pic(StrictDepth(v), kind, u"\r" + GENDATA_GetFieldContent(dateField), -1));
    };
    head(u"GW", u"GWDATUM", 1);
    head(u"OBGW", u"OBGWDATUM", 4);
    return gwPics.Count() > 0;
  }
  // The type rules name their own tables; tabDesc matters only for the "$FIELD$" form and for the
  // coded fields at the end. A branch that returns its rule's answer keeps the general rule from
  // running, even when that answer is false.
  if (is(u"SNUISAG")) return GWATER_CalculateSEP3(u"SNUISGW", gwPics);
  if (is(u"GSANHA")) {
    // The general rule is the fallback here: it runs only if the SEP3 rule left the list empty.
    if (GWATER_CalculateSEP3(u"GSAGRWS3", gwPics)) return true;
  } else if (is(u"ABDBSEP3")) {
    return GWATER_CalculateSEP3(u"S3GRUNDW", gwPics);
  } else if (is(u"BMLLOCAT")) {
    return GWATER_CalculateBML(gwPics);
  } else if (is(u"ENISOBOR") || is(u"WIELOC_")) {
    return GWATER_CalculateSEP3(u"E1GWATER", gwPics);
  } else if (is(u"YEMENOBJ")) {
    return GWATER_CalculateSEP3(u"YMGWATER", gwPics);
  } else if (is(u"LGRBSTV2")) {
    // The answer is dropped on purpose of the flow: the general rule always follows and adds its
    // pictures to those made here.
    GWATER_CalculateSEP3(u"LGR2GRDW", gwPics);
  } else if (is(u"OENBGLOC") || is(u"OESRMLOC")) {
    return GWATER_CalculateOENORM(u"ONGRUNDW", gwPics);
  } else if (is(u"NUED4022")) {
    return GWATER_CalculateOENORM(u"NUEGW", gwPics);
  } else if (is(u"BEWLOC_")) {
    return GWATER_CalculateOENORM(u"BWGRUNDW", gwPics);
  } else if (is(u"G1BORLOG")) {
    return GWATER_CalculateG1G2(u"G1WATLEV", gwPics);
  } else if (is(u"G2BORLOG")) {
    return GWATER_CalculateG1G2(u"G2WATLEV", gwPics);
  } else if (is(u"G3BORLOG")) {
    return GWATER_CalculateG3(u"G3WATLEV", gwPics);
  } else if (is(u"ARCOBJCT")) {
    return GWATER_CalculateG3(u"ARCGWATR", gwPics);
  } else if (is(u"R1BORLOG")) {
    return GWATER_CalculateR1(u"R1WATLEV", gwPics);
  } else if (is(u"Z1BORLOG")) {
    return GWATER_CalculateZ1(u"Z1WATLEV", gwPics);
  } else if (is(u"BABORLOG")) {
    return GWATER_CalculateBotswana(u"BAAQUDET", gwPics);
  } else if (is(u"ZMBORLOG")) {
    return GWATER_CalculateZambia(gwPics);
  } else if (is(u"BOZORIDO")) {
    return GWATER_CalculateZORIDO(gwPics);
  } else if (is(u"IBBORSND")) {
    return GWATER_CalculateFIBV(u"IBWATER", gwPics);
  }

  // general rule: 1. marked head-data fields
  TSClass_TableStructures* all = ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_TableStructure* s = all->Structure(i);
    // Only structures of table type 1 are searched for marked fields, and only if the object has a
    // head record for them.
    if (s->Description()->Tab_Type() != 1) continue;
    const TSClass_Record* head = GENDATA_FindRecord(s->Description()->Tab_Desc());
    if (!head) continue;
    // The first two fields are never looked at. A field marked for several of the kinds 1 to 3
    // makes one picture for each of them.
    for (int f = 2; f < s->FieldDefs()->Count(); ++f)
      for (int kind = 1; kind <= 3; ++kind) {
        if (!s->FieldDefs()->Field(f)->UseForSign(kind) || head->GetValueEmpty(f)) continue;
        // read as a stored number (with a point); a value that is none is left out
        double v = 0;
        // The try block encloses a single value, so one unreadable field does not cost the
        // pictures of the others.
        try {
          v = StrictDepth(Ext_Str::Trim(head->GetValue(f)));
        } catch (const EConvertError&) {
          continue;
        }
        gwPics.Add(Pic(v, uint8_t(kind), String(), -1));
      }
  }
  // 2. coded fields of the table
  TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (t && t->TableStructure()) {
    TSClass_TableStructure* s = t->TableStructure();
    TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
    const uint16_t trc = TRC_GetDrvNumb(tabDesc);
    const int toFld = s->GetDepthToFldNr();
    // Without a dictionary registration no row is visited, since no code could be resolved.
    for (int i = 0; reg && i < t->RecordCount(); ++i) {
      TSClass_Record* r = t->GetRecord(i);
      // Starts behind the depth-to field. If that index is negative, std::max makes the search
      // begin at field 0.
      for (int f = std::max(toFld + 1, 0); f < s->FieldDefs()->Count(); ++f) {
        String value = r->GetValue(f);
        const String dicDesc = s->FieldDefs()->Field(f)->Field_Dic();
        if (value.empty() || dicDesc.empty()) continue;
        const TSClass_Dictionary* dic = UsableDictionary(reg, dicDesc);
        if (!dic) continue;
        const bool useTheSEP = s->IsSEPCompatible(f);
        TDictionaryParseHelper cutter(value, reg);
        // Removals are collected first and applied after the parsing loop, so the parts are cut
        // from the unchanged text.
        std::vector<String> removals;
        for (;;) {
          // Each call moves on to the next part of the value. A cut code up to dck_OpenText ends
          // the loop; higher codes up to dck_Text, and empty parts, are passed over.
          cutter.NextCut(dicDesc, useTheSEP, s->GetSEPDefWB(f));
          if (cutter.CutCode <= dck_OpenText) break;
          if (cutter.CutCode <= dck_Text || cutter.CutTeil.empty()) continue;
          // In SEP mode a part can belong to a different dictionary than the field, so the cutter
          // names the one to translate with.
          const TSClass_Dictionary* by = useTheSEP ? cutter.PartDictionary() : dic;
          if (!by) continue;
          double depth = 0;
          int32_t kind = 0, colour = -1;
          String plain, extra, whole;
          // False means that the part carries no groundwater level; it then makes no picture and
          // stays in the field.
          if (!by->TRANSLATE_GroundWater(trc, cutter, depth, kind, colour, plain, extra, whole)) continue;
          TSVO_GWaterPic p = Pic(depth, uint8_t(kind), extra, i);
          p.GWTypeText = plain;
          p.GWColor = colour;
          gwPics.Add(p);
          // The range test comes before the set is asked, because a negative kind would turn into
          // a huge index when cast to size_t.
          if (kind >= 0 && kind <= 255 && removeGWaterFromFieldContent.test(size_t(kind)) && !whole.empty())
            removals.push_back(whole);
        }
        if (removals.empty()) continue;
        const std::vector<char16_t>& cuts = dic->GetDescription()->Dic_CutChar;
        auto isCut = [&](char16_t ch) { return std::find(cuts.begin(), cuts.end(), ch) != cuts.end(); };
        for (const String& whole : removals) {
          // Finds the first occurrence. If the same part was collected twice, each entry removes
          // one of them.
          const size_t at = value.find(whole);
          if (at == String::npos) continue;
          size_t from = at, len = whole.size();
          // One separator goes with the removed part. With "," as cut character, taking "X1" out
          // of "A,X1,B" removes ",X1" and leaves "A,B"; at the start, "X1,B" loses "X1," and
          // leaves "B". Without this a doubled or leading separator would remain.
          if (at == 0) {
            if (len < value.size() && isCut(value[len])) ++len;
          } else if (isCut(value[at - 1])) {
            --from;
            ++len;
          }
          value.erase(from, len);
        }
        // The calculation changes the table's data here, but only for kinds in
        // removeGWaterFromFieldContent. A later run no longer finds the removed parts in the
        // field, so the pictures made now have to be kept.
        r->SetValue(f, value);
        r->SetRecordState(TRecordState::trst_update);
      }
    }
  }
  return gwPics.Count() > 0;
}

bool TSClass_StavixObject::GWATER_GetHighestValue(const String& gwTab, double& gw) {
  // Set first, so gw is defined on each return. The calculation below gets a default-made removal
  // set, as a mere query should not alter field contents.
  gw = 0;
  TSVO_GWaterPics pics;
  // the pictures made count, not the rule's answer: a rule may answer false
  // after it made pictures (R1 without its register's coded field)
  GWATER_CalculatePictures(gwTab, pics, CWB_GWSet());
  if (pics.Count() == 0) return false;
  // Kind 1 takes precedence over kind 4, whatever their depths. The highest level is the smallest
  // depth: kind 1 at 4.2 and 3.1 with kind 4 at 2.0 gives 3.1.
  for (int kind : {1, 4}) {
    bool found = false;
    double best = 0;
    for (int i = 0; i < pics.Count(); ++i)
      if (pics[i].GWType == kind && (!found || pics[i].LG < best)) {
        best = pics[i].LG;
        found = true;
      }
    if (found) {
      gw = best;
      return true;
    }
  }
  // Pictures exist, but none of kind 1 or 4, so gw is still 0. True therefore means that
  // groundwater was found, not that gw holds a measured depth; the G3 rule, with kinds 15 to 18,
  // ends here.
  return true;
}

}  // namespace stavix
