// Reading and writing SEP records of a location object.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_SEPRecords.h"
#include "projectstore/TS_DatabaseProject.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

// Reads fixed-column SEP lines into a location object and writes such an object back as lines.
// Filter entries, loaded here byte by byte, tie a line and column range to a head field and steer
// both directions. Import takes the head lines first, then converts coordinates, then joins the
// layer lines into texts that end in '$', splits them at slashes and sorts their codes into
// fields. Export writes the head, then the layer texts with their samples, numbered from 100.
// AddSEPRecordHooks must run beforehand: it fills the function tables through which the project
// code reaches the import and this code reaches wells, samples and layer texts.
void TSVO_SEPEntry::Load(TSReader& r) {
  // The read order is the stored byte order and must not change. One byte each limits lines,
  // columns and lengths to 255.
  LineNr = r.ReadByte();
  FBeg = r.ReadByte();
  FLen = r.ReadByte();
  FDec = r.ReadByte();
  FPos = r.ReadByte();
}

// The table is built on the first call, so hooks can be registered early without depending on the
// order of static initialisation. Callers share the one instance.
TSEPRecordServices& SEPRecordServices() {
  static TSEPRecordServices services;
  return services;
}

// Code 2 and unknown codes both end at 9 degrees. Code 0 never gets this far in the import, which
// then skips the conversion.
double SEPMeridianDegrees(int32_t meridian) {
  switch (meridian) {
    case 0: return 0;
    case 1: return 6;
    case 3: return 12;
    case 4: return 15;
    default: return 9;
  }
}

namespace {

// Characters from 1-based column beg, at most len of them; never past the
// end of the line.
String Cols(const String& line, size_t beg, size_t len) {
  // Guards substr, which throws when it starts beyond the end. Columns count from 1: beg 3 and len
  // 2 of "ABCDEF" give "CD".
  if (beg == 0 || beg > line.size()) return String();
  return line.substr(beg - 1, len);
}

// Both columns are inclusive, so 62 to 66 reads five characters.
String TrimCols(const String& line, size_t beg, size_t last) {
  return last < beg ? String() : Ext_Str::Trim(Cols(line, beg, last - beg + 1));
}

bool IsAllDigits(StringView s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

bool TryNumber(const String& text, double& value) {
  // Empty text is no number and leaves value unchanged; callers must look at the result before
  // using it.
  if (text.empty()) return false;
  bool ok = false;
  value = Ext_Str::TextToFloatCheck(text, ok);
  return ok;
}

// For places where missing or unreadable text may count as 0. Where the difference matters, use
// TryNumber.
double NumberOrZero(const String& text) {
  double v = 0;
  return TryNumber(text, v) ? v : 0;
}

// Two-digit years: up to this year's two digits they lie in this century,
// above them in the last one. A fixed turn at 20 would read a survey of 2021
// written as "21" as 1921; a survey date never lies in the future.
int CenturyOfTwoDigitYear(int yy) {
  // The current year is taken in UTC, and gmtime_r fills a local structure and not a shared one.
  std::time_t now = std::time(nullptr);
  std::tm tmv{};
  gmtime_r(&now, &tmv);
  const int current = (tmv.tm_year + 1900) % 100;
  // In 2031, 31 gives 2000 and 32 gives 1900.
  return yy <= current ? 2000 : 1900;
}

// Six or eight digits (day, month, two- or four-digit year) as dd.mm.yyyy;
// any other text unchanged.
String SEPDateToText(const String& digits) {
  if (!IsAllDigits(digits) || (digits.size() != 6 && digits.size() != 8)) return digits;
  // "15032004" already has its full year; "150398" yields "98", which becomes 1998, so the result
  // is "15.03.1998". Day and month are not checked against the calendar.
  String year = digits.substr(4);
  if (year.size() == 2) year = IntToStr(CenturyOfTwoDigitYear(Ext_Str::TextToInt(year)) + Ext_Str::TextToInt(year));
  return digits.substr(0, 2) + u"." + digits.substr(2, 2) + u"." + year;
}

// "dd.mm.yyyy" as eight digits, or six with a two-digit year.
String TextToSEPDate(const String& text, int width) {
  String digits;
  for (char16_t c : text)
    if (c != u'.') digits += c;
  // "15.03.1998" becomes "15031998" and, for width 6, "150398" by leaving out the century. Other
  // lengths pass unchanged, and the caller pads or cuts them.
  if (width == 6 && digits.size() == 8) digits = digits.substr(0, 4) + digits.substr(6, 2);
  return digits;
}

// Keeps a value within its columns, so that it cannot run into the next field.
String PadOrCut(const String& s, size_t width) {
  if (s.size() >= width) return s.substr(0, width);
  return s + String(width - s.size(), u' ');
}

// Puts value (already of its width) into the line at 1-based column beg;
// the text before stays (filled with blanks) and up to 250 characters after.
void PutAt(String& line, size_t beg, const String& value) {
  if (beg == 0) beg = 1;
  String before = line.substr(0, std::min(line.size(), beg - 1));
  if (before.size() < beg - 1) before.append(beg - 1 - before.size(), u' ');
  // The value replaces characters and does not push them on: "xy" at column 3 of "ABCDEF" gives
  // "ABxyEF".
  const size_t afterStart = beg - 1 + value.size();
  String after = afterStart < line.size() ? line.substr(afterStart, 250) : String();
  line = before + value + after;
}

// With dropEmpty false the position of a part is kept, which the layer fields rely on: "a//b"
// gives three parts, the middle one empty.
std::vector<String> SplitTrimmed(const String& text, char16_t sep, bool dropEmpty) {
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t p = text.find(sep, start);
    String part = Ext_Str::Trim(StringView(text).substr(start, p == String::npos ? String::npos : p - start));
    if (!dropEmpty || !part.empty()) parts.push_back(std::move(part));
    // The test follows the push, so the text after the last separator is not lost. Empty text
    // gives one empty part unless empty parts are dropped.
    if (p == String::npos) break;
    start = p + 1;
  }
  return parts;
}

String TrimTrailing(String s, StringView chars) {
  while (!s.empty() && chars.find(s.back()) != StringView::npos) s.pop_back();
  return s;
}

// Unreadable or empty text comes out as zero with two decimals.
String TwoDecimals(const String& text) { return Ext_Str::FloatToDotStrFixed(2, NumberOrZero(text)); }

bool IsLGRBSTV(const String& descriptor) { return SameText(descriptor, u"LGRBSTV1") || SameText(descriptor, u"LGRBSTV2"); }

}  // namespace

// Connects the project code, which knows objects as TS_Stavix, with the methods of
// TSClass_StavixObject. Each hook has to cast first.
void AddSEPRecordHooks() {
  TDatabaseProjectServices& services = DatabaseProjectServices();
  services.ReadSEPRecord = [](TS_Stavix& object, const std::vector<String>& lines, const TSVO_SEPFltr* filter,
                              int32_t meridian, const String& saveX, const String& saveY) -> uint8_t {
    auto* o = dynamic_cast<TSClass_StavixObject*>(&object);
    // The import raises an error for an object of the wrong class, while the head data hooks below
    // do nothing for one.
    if (!o) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"SEP import")});
    // A missing filter is replaced by an empty one: no head field is read, and the lines are
    // searched for layers from the first one on.
    static const TSVO_SEPFltr kNoFilter;
    return o->IMPORT_ReadSEP1(lines, filter ? *filter : kNoFilter, meridian, saveX, saveY);
  };
  services.SetGeneralDataField = [](TS_Stavix& object, const String& fieldName, const String& value) {
    if (auto* o = dynamic_cast<TSClass_StavixObject*>(&object)) o->GENDATA_SetFieldContent(fieldName, value, true, false);
  };
  services.ImportGeneralData = [](TS_Stavix& object, const TSClass_Record& record,
                                  const std::vector<std::pair<int, String>>& importColumns, const String& dateFormat,
                                  std::vector<String>* log) {
    auto* o = dynamic_cast<TSClass_StavixObject*>(&object);
    if (!o) return;
    std::vector<TSClass_StavixObject::TImportCol> cols;
    for (const auto& [index, name] : importColumns) cols.push_back({index, name});
    o->GENDATA_ImportData(record, cols, dateFormat, log);
  };
  services.ApplyGeneralDataDefaults = [](TS_Stavix& object, const TSClass_ObjectTypeDefinitions& definitions) {
    if (auto* o = dynamic_cast<TSClass_StavixObject*>(&object)) o->GENDATA_SetDefaults(definitions);
  };
  SEPRecordServices().LayerFullTextSEPExport = [](TSClass_StavixObject& object, const String& tableDesc) {
    TSClass_StavixObject::TFullTextLines lines;
    object.LAYERS_CreateFullTextSEPExport(tableDesc, lines);
    std::vector<String> texts;
    texts.reserve(lines.size());
    // Only the text of each pair is passed on; the second part is dropped.
    for (auto& line : lines) texts.push_back(std::move(line.first));
    return texts;
  };
  // samples of a layer and the well sections of SEP lines
  TSEPRecordServices& sep = SEPRecordServices();
  sep.SampleList = [](TSClass_StavixObject& o, const String& tableDesc, int layerRecord) {
    std::vector<const TSClass_Record*> result;
    // The list is a temporary that ends with this hook, so it serves just for matching. The
    // returned pointers lead to records of the object's own table and hold as long as that table
    // keeps them.
    StavixPtr<TSClass_Table> list = o.SAMPLES_CreateSampleList(tableDesc, layerRecord, -1);
    TSClass_Table* samples = o.TABLES_FindTableByType(9);
    // the records of the object's own table, in its order, that the list holds
    for (int i = 0; list && samples && i < samples->RecordCount(); ++i) {
      const TSClass_Record* r = samples->GetRecord(i);
      // Records match when fields 2 and 4 agree, which the import fills with the sample key and
      // the lower depth. The break enters a sample once even if the list holds it twice.
      for (int k = 0; k < list->RecordCount(); ++k)
        if (list->GetRecord(k)->GetValue(2) == r->GetValue(2) && list->GetRecord(k)->GetValue(4) == r->GetValue(4)) {
          result.push_back(r);
          break;
        }
    }
    return result;
  };
  sep.AddBohrloch = [](TSClass_StavixObject& o, double from, double to, int32_t diameter) {
    o.WELL_AddBohrloch(from, to, diameter);
  };
  sep.AddFilter = [](TSClass_StavixObject& o, int32_t kind, double from, double to, double diameter,
                     const String& material) { o.WELL_AddFilter(kind, from, to, diameter, material); };
  sep.AddVerfullung = [](TSClass_StavixObject& o, int32_t kind, double from, double to) {
    o.WELL_AddVerfullung(uint8_t(kind), from, to);
  };
}

// ---------------------------------------------------------------- import

uint8_t TSClass_StavixObject::IMPORT_ReadSEP1(const std::vector<String>& sep1, const TSVO_SEPFltr& impFltr,
                                              int32_t meridian, const String& saveX, const String& saveY) {
  // Results: 0 done, 1 no head structure, 2 the filter names more lines than there are, 3 a needed
  // table is missing. Results 2 and 3 come after head fields may have been written, and nothing is
  // rolled back.
  TSClass_TableStructure* head = TABLES_FindGenDataStructure();
  if (!head) return 1;
  const String objType = ObjectDescriptor();
  const bool lgr1 = SameText(objType, u"LGRBSTV1"), lgr2 = SameText(objType, u"LGRBSTV2");
  const int headFields = head->FieldDefs()->Count();
  TSEPRecordServices& services = SEPRecordServices();

  auto wellLine = [&](size_t lineNr, const String& line) {
    if (lineNr == 14) {
      const String dia = TrimCols(line, 62, 66);
      if (dia.empty() || !services.AddBohrloch) return;
      int32_t d = 0;
      // An unreadable diameter still adds the borehole, with diameter 0; an empty one adds
      // nothing.
      if (!Ext_Str::TryTextToInt(dia, d)) d = 0;
      // The borehole reaches the end depth of the location.
      services.AddBohrloch(*this, 0, GENDATA_GetEndDepth(), d);
    } else if (lineNr >= 15 && lineNr <= 17) {
      String from, to, dia, mat;
      if (lineNr == 15) {
        from = TrimCols(line, 52, 56), to = TrimCols(line, 57, 61), dia = TrimCols(line, 62, 65);
        mat = TrimCols(line, 66, 79);
      } else {
        from = TrimCols(line, 15, 19), to = TrimCols(line, 21, 25), dia = TrimCols(line, 27, 30);
        mat = TrimCols(line, 32, 45);
      }
      double f = 0, t = 0;
      // Both depths must be numbers. The diameter must only be present, and unreadable text there
      // counts as 0.
      if (from.empty() || to.empty() || dia.empty() || !TryNumber(from, f) || !TryNumber(to, t)) return;
      if (services.AddFilter) services.AddFilter(*this, int32_t(lineNr - 14), f, t, NumberOrZero(dia), mat);
    } else if (lineNr == 18) {
      // Each row holds the first column of the upper depth, that of the lower depth and the kind.
      // Depths are five characters wide, so the first row reads columns 15 to 19 and 20 to 24.
      static constexpr int kBackfill[6][3] = {{15, 20, 1}, {25, 30, 2}, {36, 41, 1},
                                              {46, 51, 2}, {57, 62, 1}, {67, 72, 2}};
      for (const auto& b : kBackfill) {
        const String from = TrimCols(line, size_t(b[0]), size_t(b[0] + 4));
        const String to = TrimCols(line, size_t(b[1]), size_t(b[1] + 4));
        double f = 0, t = 0;
        // Blank or incomplete pairs are skipped, and the remaining pairs are still read.
        if (!TryNumber(from, f) || !TryNumber(to, t)) continue;
        if (services.AddVerfullung) services.AddVerfullung(*this, b[2], f, t);
      }
    }
  };

  // Counts the lines taken so far, which makes it the 1-based number of the current line. The
  // layer search later goes on from here.
  size_t counter = 0;
  String line;
  for (const TSVO_SEPEntry& e : impFltr.Entrys) {
    if (e.LineNr > counter) {
      // One line on at most: entries name the lines in order.
      if (counter >= 14 && counter <= 18) wellLine(counter, line);
      if (counter >= sep1.size()) return 2;
      line = sep1[counter++];
    }
    String value;
    bool counts;
    // Length 0 means the rest of the line, up to 255 characters.
    if (e.FLen == 0) {
      value = Ext_Str::Trim(Cols(line, e.FBeg, 255));
      counts = true;
    } else {
      // A field counts only if the line covers it fully: column 10 with length 5 needs at least 14
      // characters. Fields beyond a short line are left as they are and get no default either.
      counts = e.FBeg > 0 && line.size() >= size_t(e.FBeg) + e.FLen - 1;
      if (counts) value = Ext_Str::Trim(Cols(line, e.FBeg, e.FLen));
    }
    if (!counts) continue;
    if (value.empty()) {
      // Defaults for fields that are present but blank. Two of them also depend on line and
      // column, so another filter entry for the same head field does not get them.
      if (e.FPos == 6) value = u"0";
      else if (e.FPos == 13 && counter == 2 && e.FBeg == 14) value = u"1";
      else if (e.FPos == 14 && counter == 2 && e.FBeg == 15) value = u"U";
    }
    if (value.empty()) continue;
    // In LGRBSTV2, position 200 stands for a date split over three fields: "15032004" gives 15, 03
    // and 2004. The continue keeps it from the position check below.
    if (lgr2 && e.FPos == 200) {
      if (value.size() == 8 && IsAllDigits(value)) {
        GENDATA_SetFieldContent(u"BZEITA_T", value.substr(0, 2), true, false);
        GENDATA_SetFieldContent(u"BZEITA_M", value.substr(2, 2), true, false);
        GENDATA_SetFieldContent(u"BZEITA_J", value.substr(4, 4), true, false);
      }
      continue;
    }
    // FPos counts from 1 and the field list from 0. Positions outside the head structure are
    // ignored.
    if (e.FPos < 1 || e.FPos > headFields) continue;
    const TSClass_FieldDef* fd = head->FieldDefs()->Field(e.FPos - 1);
    // Field 28 of LGRBSTV1 is converted as a date whatever its field type says.
    if (fd->IsDateField() || (lgr1 && e.FPos == 28)) value = SEPDateToText(value);
    GENDATA_SetFieldContent(fd->Field_Name(), value, true, false);
  }

  // Follows the entry loop because it copies head values which that loop has just stored.
  if (lgr2) {
    GENDATA_SetFieldContent(u"ORIGNAME", GENDATA_GetLongName(), true, false);
    GENDATA_SetFieldContent(u"VERTR", u"2", true, false);
    GENDATA_SetFieldContent(u"UEBERVON", u"FR", true, false);
    TSClass_Table* sv = TABLES_TableNeeded(String(u"LGR2SVST"));
    if (!sv) return 3;
    TSClass_Record* r = sv->AppendObjectRecord(false);
    // The "0" matches the one completeLayer writes into field 2 of LGR2SVDA rows.
    r->SetValue(2, u"0");
    r->SetValue(3, GENDATA_GetFieldContent(u"AUTOR"));
    r->SetValue(4, GENDATA_GetFieldContent(u"AUFDAT"));
    r->SetValue(5, u"FR");
    r->SetValue(7, GENDATA_GetFieldContent(u"ERFNAME"));
    r->SetValue(8, GENDATA_GetFieldContent(u"ERFDAT"));
  }

  if (meridian != 0) {
    const String xs = GENDATA_GetFieldContent(u"XCOORD"), ys = GENDATA_GetFieldContent(u"YCOORD");
    // Conversion needs both coordinates; with one missing, the head stays as imported and nothing
    // goes to the save fields.
    if (!xs.empty() && !ys.empty()) {
      // The original values are saved before the converted ones overwrite them. An empty field
      // name means that the value is not kept.
      if (!saveX.empty()) GENDATA_SetFieldContent(saveX, xs, true, false);
      if (!saveY.empty()) GENDATA_SetFieldContent(saveY, ys, true, false);
      double e = 0, n = 0;
      TGaussKrueger().TransformGKToStrip(SEPMeridianDegrees(meridian), NumberOrZero(ys), NumberOrZero(xs), e, n);
      GENDATA_SetFieldContent(u"XCOORD", Ext_Str::FloatToDotStrFixed(3, e), true, false);
      GENDATA_SetFieldContent(u"YCOORD", Ext_Str::FloatToDotStrFixed(3, n), true, false);
    }
  }

  // The layers.
  const String layerDesc = LAYERS_GetSEPTabDesc();
  TSClass_Table* layers = layerDesc.empty() ? nullptr : TABLES_TableNeeded(layerDesc);
  // From here on the head is already stored; without a layer table the import ends with 3 and
  // reads no layers.
  if (!layers) return 3;
  const TSClass_TableStructure* ts = layers->TableStructure();
  TSClass_Table* samples = TABLES_TableNeeded(9);
  const int depthFld = ts->GetDepthToFldNr();
  const bool isLGR2SVDA = SameText(layerDesc, u"LGR2SVDA");
  // LGRBSTV1 and LGRBSTV2 keep just key, depths and kind of a sample.
  const bool fullSamples = !IsLGRBSTV(objType);

  // Samples are parted by semicolons and their details by commas. "2.5-3(GP=1),A(B),C(D:E),F"
  // gives depths 2.50 and 3.00, kind GP, A in field 7, B in 6, C in 8, D in 9, E in 10 and F in
  // 11.
  auto readSamples = [&](const String& list) {
    for (const String& sampleText : SplitTrimmed(list, u';', true)) {
      const std::vector<String> parts = SplitTrimmed(sampleText, u',', true);
      if (parts.empty()) continue;
      const String& p1 = parts[0];
      const size_t open = p1.find(u'(');
      const String depths = p1.substr(0, open);
      String kind;
      if (open != String::npos) {
        // A missing closing bracket is tolerated: the kind then runs to the end of the part.
        const size_t close = p1.find(u')', open);
        kind = p1.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
        kind = kind.substr(0, kind.find(u'='));
      }
      // The search starts at the second character, so a leading minus is read as a sign: "-0.5-1"
      // runs from -0.5 to 1.
      const size_t dash = depths.find(u'-', depths.empty() ? 0 : 1);
      const double from = NumberOrZero(Ext_Str::Trim(StringView(depths).substr(0, dash)));
      double to = dash == String::npos ? 0 : NumberOrZero(Ext_Str::Trim(StringView(depths).substr(dash + 1)));
      // A single depth such as "3.20" becomes a sample from 3.20 to 3.20.
      if (to == 0) to = from;
      // The record is appended before its key is built, because the key contains its RecordID.
      TSClass_Record* r = samples->AppendObjectRecord(false);
      r->SetValue(2, Ext_Str::BuildPaddedKey(ProjectID(), ObjectID(), u"PRB", r->RecordID));
      r->SetValue(3, Ext_Str::FloatToDotStrFixed(2, from));
      r->SetValue(4, Ext_Str::FloatToDotStrFixed(2, to));
      r->SetValue(5, Ext_Str::Trim(kind));
      if (!fullSamples) continue;
      if (parts.size() > 1) {
        const size_t o = parts[1].find(u'(');
        r->SetValue(7, Ext_Str::Trim(StringView(parts[1]).substr(0, o)));
        if (o != String::npos) {
          const size_t c = parts[1].find(u')', o);
          r->SetValue(6, Ext_Str::Trim(StringView(parts[1]).substr(o + 1, c == String::npos ? String::npos : c - o - 1)));
        }
      }
      if (parts.size() > 2) {
        const String& p3 = parts[2];
        const size_t o = p3.find(u'(');
        r->SetValue(8, Ext_Str::Trim(StringView(p3).substr(0, o)));
        if (o != String::npos) {
          const size_t c = p3.find(u')', o);
          const String inner = p3.substr(o + 1, c == String::npos ? String::npos : c - o - 1);
          const size_t colon = inner.find(u':');
          r->SetValue(9, Ext_Str::Trim(StringView(inner).substr(0, colon)));
          if (colon != String::npos) r->SetValue(10, Ext_Str::Trim(StringView(inner).substr(colon + 1)));
        }
      }
      if (parts.size() > 3) r->SetValue(11, parts[3]);
    }
  };

  // Stores one complete layer text. Its parts are, in order, the depth, five layer fields and the
  // sample list, parted by slashes.
  auto completeLayer = [&](String text) {
    text = Ext_Str::TrimRight(text);
    while (!text.empty() && text.back() == u'$') text.pop_back();
    // Empty parts are kept, because the position alone tells which field a text belongs to.
    const std::vector<String> parts = SplitTrimmed(text, u'/', false);
    TSClass_Record* r = layers->AppendObjectRecord(false);
    if (depthFld >= 0 && !parts.empty()) r->SetValue(depthFld, parts[0]);
    if (isLGR2SVDA) r->SetValue(2, u"0");
    for (size_t p = 1; p <= 4 && p < parts.size(); ++p)
      if (!parts[p].empty()) r->SetValue(depthFld + int(p), parts[p]);
    if (parts.size() > 5) {
      // Texts in single quotes, each with the character after its closing
      // quote, go to field 13; the rest stays in the fifth field.
      const String& p6 = parts[5];
      String quoted, rest;
      for (size_t i = 0; i < p6.size();) {
        if (p6[i] == u'\'') {
          size_t close = p6.find(u'\'', i + 1);
          // An unclosed quote takes the rest of the text. The end always lies behind i, so the
          // loop moves on.
          if (close == String::npos) close = p6.size() - 1;
          // For "abc'foo';def" the quoted part becomes "'foo';" and the rest "abcdef"; the
          // trimming below then removes the last semicolon.
          const size_t end = std::min(p6.size(), close + 2);
          quoted += p6.substr(i, end - i);
          i = end;
        } else {
          rest += p6[i++];
        }
      }
      quoted = TrimTrailing(Ext_Str::Trim(quoted), u",;");
      rest = TrimTrailing(Ext_Str::Trim(rest), u",;");
      if (!quoted.empty()) r->SetValue(13, quoted);
      if (!rest.empty()) r->SetValue(depthFld + 5, rest);
    }
    // Without a sample table the sample text is passed over and the layer is still stored.
    if (parts.size() > 6 && samples) readSamples(parts[6]);
    // Recoding comes last, since it reads the raw texts back out of the record and writes over
    // them.
    IMPORT_RecodeSEPRecord(*r, *ts);
  };

  String layerText;
  for (size_t i = counter; i < sep1.size(); ++i) {
    const String& l = sep1[i];
    // Text starts in column 14, after the ten-character key and three-digit number that the export
    // writes; shorter lines hold no text.
    if (l.size() < 14) continue;
    int32_t nr = 100;
    // Numbers below 100 belong to the head and are skipped. An unreadable number counts as 100, so
    // the line is taken as layer text.
    if (!Ext_Str::TryTextToInt(Ext_Str::Trim(Cols(l, 11, 3)), nr)) nr = 100;
    if (nr < 100) continue;
    layerText += l.substr(13);
    // A layer may run over several lines, so text is collected until a '$' arrives, and only then
    // is a record made.
    if (layerText.find(u'$') != String::npos) {
      completeLayer(layerText);
      layerText.clear();
    }
  }
  // Called once after the last record, when the values that calculations draw on are complete.
  TABLES_CalculateUpdated();
  return 0;
}

// Sorts the codes of the five layer fields by code group. Results 0 to 4 go back to the fields
// they came from, and 6 to 9 collect codes of group options 0 to 3. Result k is written to field
// depthFld + 1 + k.
void TSClass_StavixObject::IMPORT_RecodeSEPRecord(TSClass_Record& aRecord, const TSClass_TableStructure& tabDef) const {
  if (!tabDef.IsSEPCompatible(-1)) return;
  const int depthFld = tabDef.GetDepthToFldNr();
  if (depthFld < 0) return;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  static constexpr const char16_t* kPrefix[5] = {u"S:", u"P:", u"G:", u"F:", u"Z:"};
  std::vector<String> results(10);
  std::vector<bool> hasDic(10, false);
  std::vector<const TSClass_Dictionary*> fieldDic(10, nullptr);
  const int fieldCount = tabDef.FieldDefs()->Count();
  for (int k = 0; k < 5; ++k) {
    const int f = depthFld + 1 + k;
    if (f >= fieldCount) break;
    const String value = aRecord.GetValue(f);
    const String dicDesc = tabDef.FieldDefs()->Field(f)->Field_Dic();
    // A field without a dictionary is copied as it stands and, as hasDic stays false, keeps its
    // last character too.
    if (dicDesc.empty()) {
      results[size_t(k)] = value;
      continue;
    }
    hasDic[size_t(k)] = true;
    if (value.empty()) continue;
    TDictionaryParseHelper cutter(value, registration);
    for (;;) {
      cutter.NextCut(dicDesc, true, tabDef.GetSEPDefWB(f));
      if (cutter.CutCode == dck_End) break;
      // An opening quote without its partner makes the rest of the field plain text, so cutting
      // ends here.
      if (cutter.CutCode == dck_OpenText) {
        results[size_t(k)] += u"'" + cutter.CutTeil;
        break;
      }
      TSClass_Dictionary* dic = cutter.PartDictionary();
      if (!dic) continue;
      // The first dictionary met supplies the separators for the final trimming.
      if (!fieldDic[size_t(k)]) fieldDic[size_t(k)] = dic;
      if (cutter.CutCode == dck_Text) {
        results[size_t(k)] += u"'" + cutter.CutTeil + u"'" + (cutter.CutChar ? String(1, cutter.CutChar) : String());
        continue;
      }
      String fz;
      const TSClass_DictionaryCode* code = dic->SEARCH_CODEExt(cutter.CutTeil, fz, nullptr);
      const String cutChars(dic->GetDescription()->Dic_CutChar.begin(), dic->GetDescription()->Dic_CutChar.end());
      int target = -1;
      if (code) {
        // The order decides when a code has several options: 3 is tried before 2, and the first
        // hit wins.
        for (int option : {0, 1, 3, 2})
          if (code->HasCodeGroupOption(option)) {
            target = option;
            break;
          }
      }
      if (target >= 0) {
        String alternate;
        if (target == 2 && code->CodeDefs()->DefaultCodeDef()) alternate = code->CodeDefs()->DefaultCodeDef()->Norm();
        // Option 0 lands in result 6, which is field depthFld + 7. Codes from different source
        // fields can meet in the same result.
        String& dest = results[size_t(6 + target)];
        hasDic[size_t(6 + target)] = true;
        if (!fieldDic[size_t(6 + target)]) fieldDic[size_t(6 + target)] = dic;
        dest = cutter.AppendCode(dest, cutChars, alternate);
      } else {
        String& own = results[size_t(k)];
        // The prefix table starts at dck_FirstSEPField, so the range test also guards the array
        // index.
        if (cutter.CutCode >= dck_FirstSEPField && cutter.CutCode <= dck_LastPrefixField)
          own += kPrefix[cutter.CutCode - dck_FirstSEPField];
        own += cutter.CutTeil;
        cutter.AppendCodeExtensionsTo(own);
      }
    }
  }
  for (size_t k = 0; k < results.size(); ++k) {
    String& r = results[k];
    // A closing bracket belongs to the last code, so such a text stays untouched.
    if (!hasDic[k] || r.empty() || r.back() == u')') continue;
    const TSClass_Dictionary* dic = fieldDic[k];
    const bool isCut =
        r.back() == u';' || (dic && std::find(dic->GetDescription()->Dic_CutChar.begin(),
                                               dic->GetDescription()->Dic_CutChar.end(),
                                               r.back()) != dic->GetDescription()->Dic_CutChar.end());
    // Removes a single trailing separator, a semicolon or one of the dictionary's own cut
    // characters.
    if (isCut) r.pop_back();
  }
  // The field at depthFld + 6 is therefore written as empty.
  results[5].clear();
  // The source fields were read completely above, so overwriting them is possible now. Empty
  // results are written too and clear what the field held.
  for (int k = 0; k < 10; ++k) {
    const int f = depthFld + 1 + k;
    if (f >= fieldCount) break;
    aRecord.SetValue(f, results[size_t(k)]);
  }
}

// ---------------------------------------------------------------- export

uint8_t TSClass_StavixObject::EXPORT_WriteSEPToStrings(std::vector<String>& resultStrings) {
  // Results: 1 no head structure, 2 no filter for this object type or no FindFilter hook.
  // Otherwise the result is that of the overload below.
  if (!TABLES_FindGenDataStructure()) return 1;
  const TSVO_SEPFltr* filter =
      SEPRecordServices().FindFilter ? SEPRecordServices().FindFilter(ObjectDescriptor()) : nullptr;
  if (!filter) return 2;
  return EXPORT_WriteSEPToStrings(resultStrings, *filter);
}

uint8_t TSClass_StavixObject::EXPORT_WriteSEPToStrings(std::vector<String>& resultStrings,
                                                       const TSVO_SEPFltr& filter) {
  TSClass_TableStructure* head = TABLES_FindGenDataStructure();
  if (!head) return 1;
  const String objType = ObjectDescriptor();
  const String tk25 = GENDATA_GetFieldContent(u"TK25");
  const String arfach = GENDATA_GetFieldContent(u"ARFACH");
  // The key has four, two and four characters: TK25 7521, ARFACH HY and ARNUM 12 give
  // "7521HY0012". A sheet or ARFACH value of another length is replaced by "0000" or "HY".
  const String key = (tk25.size() == 4 ? tk25 : String(u"0000")) + (arfach.size() == 2 ? arfach : String(u"HY")) +
                     Ext_Str::PadLeft(GENDATA_GetFieldContent(u"ARNUM"), u'0', 4);
  const int headFields = head->FieldDefs()->Count();

  // The first line is the comment text and carries no key. Since the loop starts at index 4, the
  // first four filter entries are not used for writing.
  String line = GENDATA_GetFieldContent(u"KOMMENTAR");
  int lineNr = 1;
  for (size_t i = 4; i < filter.Entrys.size(); ++i) {
    const TSVO_SEPEntry& e = filter.Entrys[i];
    if (e.LineNr > lineNr) {
      // Set just before the line is stored, so it replaces whatever an entry wrote in column 31.
      if (lineNr == 2) PutAt(line, 31, u"U");
      resultStrings.push_back(line);
      ++lineNr;
      // numbered by the entry's filter line, which names the record line
      line = key + Ext_Str::IntToStrZeroPad(e.LineNr - 1, 3) + String(67, u' ');
    }
    if (e.FPos < 1 || e.FPos > headFields) continue;
    const TSClass_FieldDef* fd = head->FieldDefs()->Field(e.FPos - 1);
    String value = GENDATA_GetFieldContent(fd->Field_Name());
    if (fd->IsDateField()) {
      value = TextToSEPDate(value, e.FLen);
    } else if (fd->IsNumeric()) {
      double v = 0;
      // Numbers are right-aligned with the entry's fixed decimals; unreadable ones leave the
      // columns blank.
      value = TryNumber(value, v) ? Ext_Str::PadLeft(Ext_Str::FloatToDotStrFixed(e.FDec, v), u' ', e.FLen)
                                  : String(e.FLen, u' ');
    }
    PutAt(line, e.FBeg, PadOrCut(value, e.FLen));
  }
  // No further entry follows to trigger the storing of the last line.
  resultStrings.push_back(line);

  // LGRBSTV2 objects write their best layer version, the others the SEP table.
  const String layerDesc = SameText(objType, u"LGRBSTV2") ? LAYERS_GetBestDOZA2() : LAYERS_GetSEPTabDesc();
  // The head lines are already in resultStrings when 3 is returned.
  if (layerDesc.empty() || !TABLES_FindTable(layerDesc)) return 3;
  TSEPRecordServices& services = SEPRecordServices();
  // Without the hook the export still counts as done and consists of the head alone.
  if (!services.LayerFullTextSEPExport) return 0;
  const bool fullSamples = !IsLGRBSTV(objType);
  const std::vector<String> texts = services.LayerFullTextSEPExport(*this, layerDesc);
  int nr = 100;
  for (size_t i = 0; i < texts.size(); ++i) {
    String text = texts[i];
    if (text.empty()) continue;
    std::vector<const TSClass_Record*> sampleRecords;
    // The index of the text is used as the layer's record number, so empty texts are skipped in
    // the loop and must not be removed from the list.
    if (services.SampleList) sampleRecords = services.SampleList(*this, layerDesc, int(i));
    // Samples have to be the seventh part, where the import looks for them. "1.50/S$" loses its
    // '$' and is filled to six slashes, then the list and a new '$' follow.
    if (!sampleRecords.empty()) {
      while (!text.empty() && text.back() == u'$') text.pop_back();
      while (std::count(text.begin(), text.end(), u'/') < 6) text += u'/';
      String list;
      for (const TSClass_Record* s : sampleRecords) {
        // Builds the notation that readSamples takes apart: depths with the kind in brackets, then
        // field 7 with field 6 in brackets.
        String one = TwoDecimals(s->GetValue(3)) + u"-" + TwoDecimals(s->GetValue(4));
        if (!s->GetValue(5).empty()) one += u"(" + s->GetValue(5) + u")";
        if (!s->GetValue(7).empty()) one += u"," + s->GetValue(7);
        if (!s->GetValue(6).empty()) one += u"(" + s->GetValue(6) + u")";
        if (fullSamples) {
          if (!s->GetValue(8).empty()) one += u"," + s->GetValue(8);
          const String f9 = s->GetValue(9), f10 = s->GetValue(10);
          // The colon tells the two values apart: both give "(a:b)", field 9 alone "(a)" and field
          // 10 alone "(:b)".
          if (!f9.empty() && !f10.empty()) one += u"(" + f9 + u":" + f10 + u")";
          else if (!f9.empty()) one += u"(" + f9 + u")";
          else if (!f10.empty()) one += u"(:" + f10 + u")";
          if (!s->GetValue(11).empty()) one += u"," + s->GetValue(11);
        }
        if (!list.empty()) list += u";";
        list += one;
      }
      text += list + u"$";
    }
    // Cuts the text into pieces of 63 characters, so 130 characters take three lines. The number
    // runs on over all layers, and the '$' shows the import where a layer ends.
    for (size_t p = 0; p < text.size(); p += 63)
      resultStrings.push_back(key + Ext_Str::IntToStrZeroPad(nr++, 3) + text.substr(p, 63));
  }
  return 0;
}

}  // namespace stavix
