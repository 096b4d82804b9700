// Data-sequence import: the ROST record of an optical probe (four files that
// belong together), UNIPLOT data with a column description, and free ASCII or
// CSV files with one depth and one or more values per line.
//
// Every reader here takes a file named by a user or a filter: the name must
// resolve inside the data-sequence import folders (DataSeqImportRoots), the
// file is at most kMaxDataSeqImportBytes long, and its text is decoded by its
// byte-order mark, else by the ANSI code page. The work is linear in the
// file's size; the tables grow by at most one record per value read.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_DataSeqImportFilterIntf.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDSImport.h"
#include "service/DataFolderRoots.h"

namespace stavix {

namespace fs = std::filesystem;
using Ext_Str::StringList;

namespace {

// Shared by the whole process: SetDataSeqImportRoots replaces the folders, and
// ResolveDataSeqImportFile asks this object about each name before a file is opened. Code that
// opens an import file by another way would bypass the folder rule.
TDataFolderRoots gDataSeqImportRoots;

constexpr int kMaxUniplotSeries = 128;
constexpr int kMaxLineNumbers = 160;
// The start values of a reduction block lie far outside measured data, so the first value of a
// block replaces both the minimum and the maximum. Flush puts them back after each block.
constexpr double kBlockMinStart = 1.7e38;
constexpr double kBlockMaxStart = -1.7e38;

// Returns the extension with its dot. A dot in a folder name does not count: "run.1/probe" has no
// extension, "run.1/probe.txt" gives ".txt".
String FileExtension(const String& fileName) {
  const size_t slash = fileName.find_last_of(u"/\\");
  const size_t dot = fileName.rfind(u'.');
  if (dot == String::npos || (slash != String::npos && dot < slash)) return String();
  return fileName.substr(dot);
}

// Swaps the extension, or appends one when the name has none: "probe.dat" with ".PST" gives
// "probe.PST", and "probe" gives the same. The ROST import finds its sister files this way.
String ChangeExtension(const String& fileName, StringView ext) {
  const String old = FileExtension(fileName);
  return fileName.substr(0, fileName.size() - old.size()) + String(ext);
}

// The lines of an import file, read one after the other from its text
// (held once; every line end is CR LF after loading).
class TImportLines {
 public:
  explicit TImportLines(String text) : text_(std::move(text)) {}
  // The view given back points into text_, so it dies when this object is assigned anew or
  // destroyed; copy the line to keep it longer. Empty lines are delivered too and count in Number.
  bool Next(StringView& line) {
    if (pos_ >= text_.size()) return false;
    size_t at = text_.find(u"\r\n", pos_);
    if (at == String::npos) at = text_.size();
    line = StringView(text_).substr(pos_, at - pos_);
    // This may step past the end when the last line has no line end; the test at the top covers
    // that. A final CR LF produces no extra empty line.
    pos_ = at + 2;
    ++number_;
    return true;
  }
  // The number of the line Next gave last, counted from 1.
  int Number() const { return number_; }

 private:
  String text_;
  size_t pos_ = 0;
  int number_ = 0;
};

// The lines of an import file; raises 1686 when it cannot be read.
TImportLines ReadImportLines(const String& fileName) {
  const String path = ResolveDataSeqImportFile(fileName);
  std::error_code ec;
  // An unresolved name skips the disk access and is refused by the next test, together with
  // folders and files whose size cannot be read.
  const auto size = path.empty() ? 0 : fs::file_size(fs::path(ToUtf8(path)), ec);
  if (path.empty() || ec || !fs::is_regular_file(fs::path(ToUtf8(path)), ec))
    throw EStavixError::CreateResFmt(1686, {fileName});
  // Tested before loading, so an oversized file takes no memory.
  if (size > kMaxDataSeqImportBytes)
    throw EStavixError::CreateStr(u"The file " + fileName + u" is larger than " +
                                  IntToStr(int64_t(kMaxDataSeqImportBytes >> 20)) + u" MiB; it was not read.");
  return TImportLines(Ext_Str::LoadTextFile(path));
}

// Counts the records an import stores; more than kMaxDataSeqImportRecords
// end the import.
class TRecordBudget {
 public:
  void Take() {
    // Counts first and compares then: record 500000 still passes, the next one throws before it is
    // appended.
    if (++count_ > kMaxDataSeqImportRecords)
      throw EStavixError::CreateStr(u"The import file holds more than " +
                                    IntToStr(int64_t(kMaxDataSeqImportRecords)) + u" values; it was not imported.");
  }

 private:
  size_t count_ = 0;
};

// A number of an import cell: a plain decimal number with a point, optionally
// an exponent; finite.
bool ReadNumber(StringView text, double& value) {
  try {
    // Only the right side is trimmed here; callers hand over text without leading blanks. A text
    // that is no number raises an exception, which becomes a plain false.
    value = Ext_Str::StrToFloatStrict(Ext_Str::TrimRight(text));
  } catch (const std::exception&) {
    return false;
  }
  // The value may already be set when this returns false, so callers must go by the result and not
  // by the value.
  return std::isfinite(value);
}

// One cell as the imports read it.
struct TImportCell {
  bool Valid = false;
  double Value = 0;
  String KeptText;  // the text stored as is (numbers written with an exponent)
  String Raw;       // the cell's left-trimmed text
};

// The fields of one data line: CSV columns or the numbers of a free line.
class TLineColumns {
 public:
  // Replaces the fields of the previous line, which lets one object serve a whole import loop.
  void SetCSV(StringView line, char16_t separator) {
    fields_.clear();
    Ext_Str::SplitByChar(line, separator, fields_, false, false);
  }
  // The numbers of a free ASCII line: none at all when a character before the
  // first number is other than "-", "+", a digit, ";", a blank, a tab or the
  // decimal delimiter; a number starts at "-", a digit or the delimiter and
  // runs over "-", "+", "D", "E", digits and the delimiter.
  void SetNumbers(StringView line, char16_t decimal) {
    fields_.clear();
    auto isDigit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
    auto starts = [&](char16_t c) { return c == u'-' || isDigit(c) || (decimal != 0 && c == decimal); };
    size_t pos = 0;
    while (pos < line.size() && !starts(line[pos])) {
      const char16_t c = line[pos];
      // A heading such as "Depth 1.5" ends here with no fields, so ProcessLine finds no depth and
      // rejects the line. A leading "+" is stepped over: "+5" yields "5".
      if (!(c == u'+' || c == u';' || c == u' ' || c == u'\t')) return;
      ++pos;
    }
    // Past the first number any other character just separates. With a decimal point, "1.5
    // -2.3E+01;7" gives the three fields "1.5", "-2.3E+01" and "7". Numbers beyond kMaxLineNumbers
    // are dropped.
    while (pos < line.size() && int(fields_.size()) < kMaxLineNumbers) {
      if (!starts(line[pos])) {
        ++pos;
        continue;
      }
      size_t e = pos;
      while (e < line.size()) {
        const char16_t d = line[e];
        // The run is cut by its characters alone, not by number syntax; "12-5" stays one field,
        // and whether it is a number is decided later by ReadNumber.
        if (d == u'-' || d == u'+' || d == u'D' || d == u'E' || isDigit(d) || (decimal != 0 && d == decimal))
          ++e;
        else
          break;
      }
      fields_.emplace_back(line.substr(pos, e - pos));
      pos = e;
    }
  }
  void SetFields(StringList fields) { fields_ = std::move(fields); }
  // Column c counted from 1; empty when missing.
  String Column(int c) const { return c >= 1 && size_t(c) <= fields_.size() ? fields_[size_t(c - 1)] : String(); }

 private:
  StringList fields_;
};

// Turns the columns of a line into table records. What belongs to one series (its table, last
// stored value and open reduction block) lives in the series object, while the number format and
// the record budget are held here and shared by the series of one import. The order is ProcessLine
// for each line, then FinishReduction once.
class TDSImporter {
 public:
  TDSImporter(TSClass_StavixObject& object, const IDataSeqImportFilter& filter) {
    const String d = filter.GetDecimalDelimiter();
    // Without a configured delimiter the decimal point applies. A blank as the alternate character
    // means that there is none.
    decimal_ = d.empty() ? u'.' : d[0];
    alternate_ = filter.AlternatDecChar;
    reduction_ = filter.UsedReduction;
    // The decimals of stored depths come from field 3 of structure 11, the index the depth is
    // written to; if the structure or field is missing, the default of 2 stays.
    if (TSClass_TableStructure* s = object.TABLES_FindStructure(11)) {
      if (TSClass_FieldDef* f = s->FieldDefs()->Count() > 3 ? s->FieldDefs()->Field(3) : nullptr)
        depthDecimals_ = f->GetDisplayDecimals();
    }
  }

  TImportCell ReadCell(const TLineColumns& cols, int column) const {
    TImportCell cell;
    cell.Raw = Ext_Str::TrimLeft(cols.Column(column));
    String t = cell.Raw;
    // Both delimiters become a point before parsing: with a decimal comma "3,5" is read as 3.5.
    // Raw keeps the text as it was, because a test name may contain these characters.
    for (char16_t& c : t)
      if (c == decimal_ || (alternate_ != u' ' && c == alternate_)) c = u'.';
    if (t.empty() || !ReadNumber(t, cell.Value)) return cell;
    cell.Valid = true;
    // Numbers with an exponent keep their text, since a fixed number of decimals could wipe them
    // out: 1.2E-7 with 4 decimals would be stored as 0.0000.
    if (t.find(u'E') != String::npos || t.find(u'e') != String::npos) cell.KeptText = t;
    return cell;
  }

  // Stores one value of a series at a depth.
  void StoreValue(IDataSeqImportSerie& s, double depth, double value, const String& keptText) {
    // Drops an exact repeat of the record stored last. The reduction relies on this: the first
    // value, the block extremes and the last value may be the same point and are still stored
    // once. FirstWert guards the comparison until there is something to compare with.
    if (!s.FirstWert && depth == s.PrevTiefe && value == s.PrevWert) return;
    String text = keptText.empty() ? Ext_Str::FloatToDotStrFixed(s.GetDecimals(), value) : keptText;
    // The text holds a point at this stage, from the formatter or from ReadCell; value texts are
    // stored with the configured decimal comma, depths with a point.
    if (decimal_ == u',') std::replace(text.begin(), text.end(), u'.', u',');
    AppendRecord(s, depth, text);
    s.PrevWert = value;
    s.PrevTiefe = depth;
  }

  // Expects a depth as read from the file and subtracts the series offset: depth 12.5 with offset
  // 2 is stored as 10.50 at two decimals. An empty value text makes a gap record. Returns null,
  // and takes nothing from the budget, when the series has no table.
  TSClass_Record* AppendRecord(IDataSeqImportSerie& s, double depth, const String& valueText) {
    if (!s.DataTable) return nullptr;
    budget_.Take();
    TSClass_Record* r = s.DataTable->AppendRecord();
    // The series counter must have been set to 1 by DATASEQ_PrepareImport, so the IDs run from 1
    // within each table.
    r->RecordID = s.RecordCount++;
    r->SetRecordState(TRecordState::trst_update);
    r->SetValue(3, Ext_Str::FloatToDotStrFixed(depthDecimals_, depth - s.DepthOffset));
    if (!valueText.empty()) r->SetValue(4, valueText);
    return r;
  }

  // Closes the open reduction block by storing its smallest and largest value, in order of depth
  // so that the table keeps running downwards. With no value in the block it just resets.
  void Flush(IDataSeqImportSerie& s) {
    if (s.CurrentReduction == 1) {
      // A block of one value has the same point as minimum and maximum, so it is stored once.
      StoreValue(s, s.MinST, s.MinS, String());
    } else if (s.CurrentReduction > 1) {
      if (s.MinST <= s.MaxST) {
        StoreValue(s, s.MinST, s.MinS, String());
        StoreValue(s, s.MaxST, s.MaxS, String());
      } else {
        StoreValue(s, s.MaxST, s.MaxS, String());
        StoreValue(s, s.MinST, s.MinS, String());
      }
    }
    s.CurrentReduction = 0;
    s.MinS = kBlockMinStart;
    s.MaxS = kBlockMaxStart;
  }

  // A gap: a record without value 0.01 below the table's last record when
  // that one has a value.
  void Gap(IDataSeqImportSerie& s, double step) {
    TSClass_Table* t = s.DataTable;
    if (!t || t->RecordCount() == 0) return;
    const TSClass_Record* last = t->GetRecord(t->RecordCount() - 1);
    // A run of missing cells therefore leaves a single gap record, not one per line.
    if (last->GetValueEmpty(4)) return;
    bool ok = false;
    const double d = last->GetValueReal(3, ok);
    if (!ok) return;
    budget_.Take();
    TSClass_Record* r = t->AppendRecord();
    r->RecordID = s.RecordCount++;
    r->SetRecordState(TRecordState::trst_update);
    // The depth comes from the table and has lost its offset already. Going through AppendRecord
    // would subtract the offset a second time.
    r->SetValue(3, Ext_Str::FloatToDotStrFixed(depthDecimals_, d + step));
  }

  // One data line; false when it is rejected.
  bool ProcessLine(IDataSeqImportFilter& f, const TLineColumns& cols) {
    const TImportCell depthCell = ReadCell(cols, f.GetDepthColumn());
    if (!depthCell.Valid) return false;
    const double depth = depthCell.Value;
    const int first = f.GetDataStart();
    for (int i = 0; i < f.GetSeriesCount(); ++i) {
      IDataSeqImportSerie* s = f.GetSerie(i);
      if (!s) continue;
      // Series i reads the column i places after the data start, so a null series still uses up
      // its column.
      const TImportCell cell = ReadCell(cols, first + i);
      if (!cell.Valid) {
        if (s->GetSeriesName() == u"TestName") {
          // The test name is text and is stored once per depth; a second line at the same depth
          // adds no record.
          if (!s->FirstWert && depth == s->PrevTiefe) continue;
          AppendRecord(*s, depth, cell.Raw);
          s->PrevTiefe = depth;
          s->FirstWert = false;
        } else {
          Gap(*s, 0.01);
        }
        continue;
      }
      if (reduction_ <= 1) {
        // Without reduction each value goes straight to the table, apart from exact repeats.
        StoreValue(*s, depth, cell.Value, cell.KeptText);
        s->FirstWert = false;
        continue;
      }
      // The value joins the block before the first-value rule below, so the first point also takes
      // part in the search for the extremes.
      ++s->CurrentReduction;
      if (cell.Value < s->MinS) {
        s->MinS = cell.Value;
        s->MinST = depth;
      }
      if (cell.Value > s->MaxS) {
        s->MaxS = cell.Value;
        s->MaxST = depth;
      }
      // The first value of a series is stored at once, so that the reduced curve starts at the
      // true first depth even when that point is no extreme.
      if (s->FirstWert) {
        StoreValue(*s, depth, cell.Value, cell.KeptText);
        s->FirstWert = false;
      }
      // Remembered for FinishReduction, which ends the curve at the last point read.
      s->LastWert = cell.Value;
      s->LastTiefe = depth;
      s->LastIstDa = true;
      // A block spans twice the reduction because it leaves up to two records: with a reduction of
      // 5, ten values become a minimum and a maximum. Values 5, 3, 8, 6 at depths 1 to 4 with a
      // reduction of 2 leave 3 at depth 2 and 8 at depth 3, after the 5 already stored at depth 1.
      if (s->CurrentReduction >= 2 * reduction_) Flush(*s);
    }
    return true;
  }

  // Must run after the last line, or the values of an unfinished block are lost. The block is
  // flushed before the last value is stored, which keeps the depths in order; if the last value
  // was the extreme just stored, StoreValue drops the repeat.
  void FinishReduction(IDataSeqImportFilter& f) {
    if (reduction_ <= 1) return;
    for (int i = 0; i < f.GetSeriesCount(); ++i)
      if (IDataSeqImportSerie* s = f.GetSerie(i)) {
        Flush(*s);
        if (s->LastIstDa) StoreValue(*s, s->LastTiefe, s->LastWert, String());
      }
  }

  void SetDecimal(char16_t decimal, char16_t alternate, int reduction) {
    decimal_ = decimal;
    alternate_ = alternate;
    reduction_ = reduction;
  }
  char16_t Decimal() const { return decimal_; }

 private:
  char16_t decimal_ = u'.';
  char16_t alternate_ = u' ';
  int reduction_ = 1;
  int depthDecimals_ = 2;
  TRecordBudget budget_;
};

// The base line is part of the table name with one decimal, so 2.5 gives "+ (2.5)" after the
// message text. Import and DATASEQ_ChangeRostBasis share these two functions to name their tables
// alike.
String RostPlusName(double baseLine) {
  return GetMessage(9096) + u"+ (" + Ext_Str::FloatToDotStrFixed(1, baseLine) + u")";
}
String RostMinusName(double baseLine) {
  return GetMessage(9096) + u"- (" + Ext_Str::FloatToDotStrFixed(1, baseLine) + u")";
}

// A new sequence table; the object type may have no data-sequence tables.
TSClass_Table* RostTableOrFail(TSClass_Table* t) {
  if (!t) throw EStavixError::CreateStr(u"The object type has no data-sequence tables.");
  return t;
}

// The ROST counterpart of AppendRecord: it takes the depth as text, applies no offset and counts
// no budget. The ID is read after appending, so the first record gets 1.
void AppendDSRecord(TSClass_Table& t, const String& depth, const String& value) {
  TSClass_Record* r = t.AppendRecord();
  r->RecordID = t.RecordCount();
  r->SetRecordState(TRecordState::trst_update);
  r->SetValue(3, depth);
  if (!value.empty()) r->SetValue(4, value);
}

// The sum of a band of the numbers of a line (counted from 1), each read as
// a number with a comma accepted, unreadable ones as 0.
double BandSum(const TLineColumns& cols, int64_t from, int64_t to) {
  double sum = 0;
  // a line holds at most kMaxLineNumbers numbers: the other columns are empty
  for (int64_t c = std::max<int64_t>(from, 1); c <= std::min<int64_t>(to, kMaxLineNumbers); ++c) {
    // An empty range, with the upper limit below the lower one, skips the loop and gives 0.
    bool ok = false;
    const double v = Ext_Str::TextToFloatCheck(cols.Column(int(c)), ok);
    if (ok && std::isfinite(v)) sum += v;
  }
  return sum;
}

}  // namespace

void SetDataSeqImportRoots(std::vector<String> roots) { gDataSeqImportRoots.Set(std::move(roots)); }

std::vector<String> DataSeqImportRoots() { return gDataSeqImportRoots.Get(); }

String ResolveDataSeqImportFile(const String& fileName) {
  return gDataSeqImportRoots.Resolve(fileName);
}

// ---------------------------------------------------------------- preparing

void TSClass_StavixObject::DATASEQ_PrepareImport(IDataSeqImportFilter& importFilter) {
  // Import into one existing table: it is emptied and refilled, and no new table is registered.
  if (importFilter.ImportOneMR) {
    if (importFilter.GetSeriesCount() == 0) importFilter.SetSeriesCount(1);
    IDataSeqImportSerie* s = importFilter.GetSerie(0);
    TSClass_Table* t = DATASEQ_GetTable(importFilter.ImportOneDesc);
    if (!s || !t) throw EStavixError::CreateStr(u"internal Error: 514B/191109");
    while (t->RecordCount() > 0) t->DeleteRecord(t->RecordCount() - 1);
    s->DataTable = t;
    s->RecordCount = 1;
    return;
  }
  // All names are checked before the first table is created, so a name already in use is refused
  // without leaving some of the new tables behind. The error lists the names found.
  StringList registered;
  for (int i = 0; i < importFilter.GetSeriesCount(); ++i) {
    IDataSeqImportSerie* s = importFilter.GetSerie(i);
    if (!s) continue;
    // An unnamed series gets the message text and its position, counted from 1.
    if (s->GetSeriesName().empty()) s->SetSeriesName(GetMessage(1746) + u" " + IntToStr(i + 1));
    const String name = importFilter.SeriesNamePrefix + s->GetSeriesName();
    if (DATASEQ_IsRegistered(name)) registered.push_back(name);
  }
  if (!registered.empty()) {
    String names;
    for (size_t i = 0; i < registered.size(); ++i) names += (i ? u"," : u"") + registered[i];
    throw EStavixError::CreateResFmt(5601, {names});
  }
  TSClass_Table* reg = TABLES_FindTableByType(10);
  for (int i = 0; i < importFilter.GetSeriesCount(); ++i) {
    IDataSeqImportSerie* s = importFilter.GetSerie(i);
    if (!s) continue;
    const String desc = DATASEQ_ReturnFreeSndDesc();
    s->DataTable = DATASEQ_CreateDataTable(desc, importFilter.SeriesNamePrefix + s->GetSeriesName());
    s->RecordCount = 1;
    // Looked up again because the register may not have existed until the first data table was
    // created.
    if (!reg) reg = TABLES_FindTableByType(10);
    // The parameter description is written only when the register has a field for it.
    if (importFilter.GetIsUniPlot() && reg && reg->FieldDefs()->FindFieldIndex(u"PARDESC") >= 0)
      if (TSClass_Record* r = DATASEQ_ReturnSndRegRecord(desc)) {
        r->SetValueByFieldName(u"PARDESC", s->UniplotParamDescription);
        r->SetRecordState(TRecordState::trst_update);
      }
  }
}

// ---------------------------------------------------------------- entry

void TSClass_StavixObject::DATASEQ_Import(IDataSeqImportFilter& importFilter) {
  if (SameText(importFilter.GetDescriptor(), u"ROSTSOND"))
    DATASEQ_ImportROST(importFilter);
  else
    DATASEQ_ImportASCII(importFilter);
}

namespace {

// Empty tables are deleted before the temporary tables and calculations are updated, so that
// neither step runs on tables about to vanish.
void FinishImport(TSClass_StavixObject& o, bool deleteEmpty) {
  if (deleteEmpty) o.DATASEQ_DeleteEmptySndTables();
  o.DATASEQ_UpdatedTempTables();
  o.TABLES_CalculateUpdated();
}

// The free ASCII or CSV import with the caller's filter.
void ImportFree(TSClass_StavixObject& o, IDataSeqImportFilter& f) {
  // Read before the tables are prepared: a file that cannot be read must not cost the user the old
  // contents of the target table.
  TImportLines lines = ReadImportLines(f.ImportFileName);
  o.DATASEQ_PrepareImport(f);
  f.ResetReduction();
  TDSImporter imp(o, f);
  // The extension alone decides between separated columns and free numbers, in upper or lower
  // case. The CSV separator is the list separator of the default locale settings.
  const bool csv = SameText(FileExtension(f.ImportFileName), u".CSV");
  const char16_t separator = Ext_Str::DefaultLocaleSettings().ListSeparator;
  TLineColumns cols;
  StringView line;
  while (lines.Next(line)) {
    if (line.empty()) continue;
    if (csv)
      cols.SetCSV(line, separator);
    else
      cols.SetNumbers(line, imp.Decimal());
    // The result is ignored on purpose of the format: headings and remarks have no readable depth
    // and are passed over.
    imp.ProcessLine(f, cols);
  }
  imp.FinishReduction(f);
  // With ImportOneMR the target table is the caller's and stays, even if no value was found.
  FinishImport(o, !f.ImportOneMR);
}

// The fixed columns of a UNIPLOT record line.
void CutUniplotLine(StringView line, int seriesCount, const String& testName, TLineColumns& cols) {
  // A line shorter than the layout gives empty fields instead of an out-of-range error.
  auto part = [&](size_t from, size_t len) {
    return from < line.size() ? String(line.substr(from, len)) : String();
  };
  StringList f;
  f.push_back(part(0, 5));
  f.push_back(part(5, 9));
  // The depth takes characters 5 to 13. If it is blank the line ends with two fields, and the
  // caller sees no valid depth.
  if (!Ext_Str::Trim(f[1]).empty()) {
    f.push_back(part(14, 10));
    for (int i = 0; i < seriesCount; ++i) {
      // The test name series was added last, so its field is filled with the current name rather
      // than cut from the line. The others are 11 wide from character 24: series 0 takes 24 to 34,
      // series 1 takes 35 to 45.
      if (i == seriesCount - 1 && !testName.empty())
        f.push_back(testName);
      else
        f.push_back(part(24 + size_t(i) * 11, 11));
    }
  }
  cols.SetFields(std::move(f));
}

// Tells record lines from headings by the first five characters; a comma counts as decimal point.
bool FirstFiveNumber(StringView line) {
  double v;
  String t = Ext_Str::Trim(line.substr(0, std::min<size_t>(5, line.size())));
  std::replace(t.begin(), t.end(), u',', u'.');
  return !t.empty() && ReadNumber(t, v);
}

void ImportUniplot(TSClass_StavixObject& o, IDataSeqImportFilter& caller) {
  TImportLines lines = ReadImportLines(caller.ImportFileName);
  // The series found in the file go into a filter of its own, so the caller's series and settings
  // stay as they were.
  std::unique_ptr<IDataSeqImportFilter> local = caller.NewLocalFilter();
  IDataSeqImportFilter& f = *local;
  f.SetDescriptor(u"DUNIPLOT");
  f.SetDisplayName(GetMessage(9140));
  f.PrepareBasicUniplot();
  f.AlternatDecChar = u',';
  f.UsedReduction = 1;
  f.ImportFileName = caller.ImportFileName;
  f.SetSeriesCount(0);

  bool isUniplot = false, inDescription = false, dataTable = false;
  String testName;
  StringView l;
  // Reads the head up to the data table line and stops there; the second loop goes on with the
  // line after it from the same reader.
  while (!dataTable && lines.Next(l)) {
    if (l.empty()) continue;
    const String upper = UpperCaseAscii(l);
    if (upper.find(u"UNIPLOT") != String::npos) isUniplot = true;
    if (upper.find(u"TEST NAME") != String::npos) {
      const size_t c = l.find(u':');
      testName = c == StringView::npos ? String() : String(l.substr(c + 1));
    }
    if (upper.find(u"DATA TABLE") != String::npos) {
      dataTable = true;
      if (!testName.empty()) {
        // Added after the described columns, which makes it the last series, as CutUniplotLine
        // expects.
        f.SetSeriesCount(f.GetSeriesCount() + 1);
        IDataSeqImportSerie* s = f.GetSerie(f.GetSeriesCount() - 1);
        s->SetSeriesName(u"TestName");
        s->SetDecimals(4);
      }
      continue;
    }
    if (upper.find(u"TABLE DESCRIPTION") != String::npos) {
      inDescription = true;
      continue;
    }
    if (!isUniplot || !inDescription) continue;
    const size_t c = l.find(u':');
    if (c == String::npos) continue;
    const String key = Ext_Str::Trim(l.substr(0, c));
    // These columns are not measured values and get no table.
    if (SameText(key, u"COLUMN ID") || SameText(key, u"REC") || SameText(key, u"DEPTH") || SameText(key, u"TIME"))
      continue;
    // Tested before the series is added, so 128 series are accepted and the next one raises the
    // error.
    if (f.GetSeriesCount() >= kMaxUniplotSeries)
      throw EStavixError::CreateResFmt(1787, {caller.ImportFileName, int64_t(kMaxUniplotSeries)});
    f.SetSeriesCount(f.GetSeriesCount() + 1);
    IDataSeqImportSerie* s = f.GetSerie(f.GetSeriesCount() - 1);
    // the blanks around the name are the column layout, not the name
    s->SetSeriesName(Ext_Str::Trim(StringView(l).substr(c + 1)));
    s->SetDecimals(4);
  }
  f.CheckUniplotParamDescription();
  f.SeriesNamePrefix = caller.SeriesNamePrefix;
  f.ImportOneMR = caller.ImportOneMR;
  f.ImportOneDesc = caller.ImportOneDesc;

  // Without a data table line no table is created or emptied.
  if (dataTable) {
    o.DATASEQ_PrepareImport(f);
    f.ResetReduction();
    TDSImporter imp(o, f);
    // Overrides the filter's number format: UNIPLOT values are read with a point or a comma and
    // are not reduced.
    imp.SetDecimal(u'.', u',', 1);
    bool blockBreak = false;
    double lastDepth = -2147483647.0;
    TLineColumns cols;
    while (lines.Next(l)) {
      // Empty lines, test name lines and headings just set the flag; the gap is written when a
      // further record line really follows.
      if (l.empty()) {
        blockBreak = true;
        continue;
      }
      if (UpperCaseAscii(l).find(u"TEST NAME") != String::npos) {
        const size_t c = l.find(u':');
        // The new name applies to the record lines that follow.
        testName = c == StringView::npos ? String() : String(l.substr(c + 1));
        blockBreak = true;
        continue;
      }
      if (!FirstFiveNumber(l)) {
        blockBreak = true;
        continue;
      }
      // Ends the curve of each series with a record without value, 0.001 below its last one, so
      // that separate blocks are not joined. Series without records, or ending in a gap already,
      // are left alone.
      if (blockBreak) {
        for (int i = 0; i < f.GetSeriesCount(); ++i) {
          IDataSeqImportSerie* s = f.GetSerie(i);
          TSClass_Table* t = s ? s->DataTable : nullptr;
          if (!t || t->RecordCount() == 0) continue;
          const TSClass_Record* last = t->GetRecord(t->RecordCount() - 1);
          if (last->GetValueEmpty(4)) continue;
          bool ok = false;
          const double d = last->GetValueReal(3, ok) + 0.001;
          if (!ok) continue;
          // The offset is added back because AppendRecord subtracts it and the depth was read from
          // the table.
          imp.AppendRecord(*s, d + s->DepthOffset, String());
          lastDepth = std::max(lastDepth, d);
        }
        blockBreak = false;
      }
      CutUniplotLine(Ext_Str::TrimRight(l), f.GetSeriesCount(), testName, cols);
      const TImportCell depth = imp.ReadCell(cols, 2);
      // A numbered line without a readable depth ends the data.
      if (!depth.Valid) break;
      // Rows must go deeper than the last one taken; a repeated or shallower depth, as when blocks
      // overlap, is skipped.
      if (depth.Value <= lastDepth) continue;
      lastDepth = depth.Value;
      imp.ProcessLine(f, cols);
    }
    for (int i = 0; i < f.GetSeriesCount(); ++i) {
      IDataSeqImportSerie* s = f.GetSerie(i);
      TSClass_Table* t = s ? s->DataTable : nullptr;
      // A gap at the very end separates nothing, so it is removed.
      if (t && t->RecordCount() > 0 && t->GetRecord(t->RecordCount() - 1)->GetValueEmpty(4))
        t->DeleteRecord(t->RecordCount() - 1);
    }
    FinishImport(o, true);
  }
  if (!isUniplot) throw EStavixError::CreateResFmt(1938, {String(u"UNIPLOT")});
}

// Adds a message to an error on its way out.
[[noreturn]] void Rethrow(uint16_t message, const String& fileName) {
  try {
    // Throws the current exception again to find its type, so this function may be called only
    // from inside a catch block. Exceptions of foreign types pass through without the added
    // message.
    throw;
  } catch (const EStavixError& e) {
    throw EStavixError::CreateEResFmt(e, message, {fileName});
  } catch (const std::exception& e) {
    EStavixError wrapped = EStavixError::CreateStr(FromUtf8(e.what()));
    throw EStavixError::CreateEResFmt(wrapped, message, {fileName});
  }
}

}  // namespace

void TSClass_StavixObject::DATASEQ_ImportASCII(IDataSeqImportFilter& impFilter) {
  SDAction().Start(uint16_t(2080), 1000, {});
  try {
    if (impFilter.GetIsUniPlot()) {
      // UNIPLOT errors get two messages on their way out, this inner one and the general import
      // message below.
      try {
        ImportUniplot(*this, impFilter);
      } catch (...) {
        Rethrow(1686, impFilter.ImportFileName);
      }
    } else {
      ImportFree(*this, impFilter);
    }
  } catch (...) {
    // Must come before Rethrow, which does not return; otherwise the action would stay started.
    SDAction().Stop();
    Rethrow(2082, impFilter.ImportFileName);
  }
  SDAction().Stop();
}

// ---------------------------------------------------------------- ROST

void TSClass_StavixObject::DATASEQ_ImportROST(IDataSeqImportFilter& impFilter) {
  // The filter's file name is changed for each of the four files so that the error at the end
  // names the one being read. The base name is kept to derive the others.
  const String base = impFilter.ImportFileName;
  try {
    // 1. the import file: the stored standard area and the channel limits
    TRecordBudget budget;
    TImportLines lines = ReadImportLines(impFilter.ImportFileName);
    String line10, line15;
    StringView l;
    while (lines.Number() < 15 && lines.Next(l)) {
      if (lines.Number() == 10) line10 = String(l);
      if (lines.Number() == 15) line15 = Ext_Str::Trim(l);
    }
    const size_t comma = line10.find(u',');
    const double storedArea = Ext_Str::StrToFloatStrict(
        Ext_Str::Trim(comma == String::npos ? String() : line10.substr(0, comma)));
    int32_t limits[3] = {0, 0, 0};
    {
      StringList parts;
      // an empty line names no limits: they are 0
      if (!line15.empty()) Ext_Str::SplitByChar(line15, u',', parts, true, false);
      for (size_t i = 0; i < 3 && i < parts.size(); ++i)
        if (!Ext_Str::TryTextToInt(parts[i], limits[i]))
          throw EStavixError::CreateStr(u"'" + parts[i] + u"' is not a valid integer value");
    }
    const int32_t f1 = limits[0], f2 = limits[1], f3 = limits[2];

    // 2. the reference spectrum
    impFilter.ImportFileName = ChangeExtension(base, u".PST");
    // A new reader replaces the old one: line numbers start at 1 again, and views into the
    // previous text are no longer valid.
    lines = ReadImportLines(impFilter.ImportFileName);
    double sum[4] = {0, 0, 0, 0};
    while (lines.Next(l)) {
      const String line = Ext_Str::Trim(l);
      const size_t blank = line.find(u' ');
      const String channelText = blank == String::npos ? line : line.substr(0, blank);
      int32_t channel = 0;
      if (!Ext_Str::TryTextToInt(channelText, channel))
        throw EStavixError::CreateStr(u"'" + channelText + u"' is not a valid integer value");
      const String valueText = blank == String::npos ? String() : Ext_Str::Trim(StringView(line).substr(blank + 1));
      double v = 0;
      if (valueText.empty() || !ReadNumber(valueText, v)) continue;
      // The sums are cumulative: a channel up to the first limit also counts towards the later
      // ones. The next step takes the differences.
      if (channel <= f1) sum[0] += v;
      if (channel <= f2) sum[1] += v;
      if (channel <= f3) sum[2] += v;
      sum[3] += v;
    }
    // With cumulative sums 10, 25, 45 and 50 the bands are 10, 15, 20 and 5, the total is 50 and
    // the area 100000.
    const double b1 = sum[0], b2 = sum[1] - b1, b3 = sum[2] - (b1 + b2), b4 = sum[3] - (b1 + b2 + b3);
    const double total = b1 + b2 + b3 + b4;
    const double area = 2000 * b1 + 2000 * b2 + 2000 * b3 + 2000 * b4;
    // The stored area must match the one computed from the spectrum to within 0.1; otherwise the
    // files do not belong together and no table has been created yet.
    if (std::fabs(storedArea - area) > 0.1)
      throw EStavixError::CreateResFmt(2644, {Ext_Str::FloatToDotStrGeneral(area),
                                              Ext_Str::FloatToDotStrGeneral(storedArea)});
    // a zero total or area would divide by zero below
    if (total == 0 || area == 0 || !std::isfinite(total) || !std::isfinite(area))
      throw EStavixError::CreateStr(u"The reference spectrum has no intensity.");

    // 3. the total signal over depth
    impFilter.ImportFileName = ChangeExtension(base, u".AVD");
    lines = ReadImportLines(impFilter.ImportFileName);
    TSClass_Table* totalTable = RostTableOrFail(DATASEQ_CreateNew(GetMessage(9097)));
    while (lines.Next(l)) {
      // The first line is a heading.
      if (lines.Number() < 2) continue;
      const String head = Ext_Str::Trim(l.substr(0, std::min<size_t>(20, l.size())));
      const size_t blank = head.find(u' ');
      const String depth = blank == String::npos ? head : head.substr(0, blank);
      const String signalText = blank == String::npos ? String() : Ext_Str::TrimLeft(head.substr(blank + 1));
      double signal = 0;
      // a signal that is no number gives a record without value
      const String value =
          ReadNumber(signalText, signal) ? Ext_Str::FloatToDotStrFixed(5, signal / area * 100) : String();
      budget.Take();
      AppendDSRecord(*totalTable, depth, value);
    }

    // 4. the spectra over depth
    impFilter.ImportFileName = ChangeExtension(base, u".FVD");
    lines = ReadImportLines(impFilter.ImportFileName);
    const double baseLine = impFilter.RostBaseLine;
    TSClass_Table* bands[4];
    // The tables get the texts of messages 9092 to 9095 as names, by which DATASEQ_ChangeRostBasis
    // finds them again.
    for (int j = 0; j < 4; ++j) bands[j] = RostTableOrFail(DATASEQ_CreateNew(GetMessage(uint16_t(9092 + j))));
    TSClass_Table* plus = RostTableOrFail(DATASEQ_CreateNew(RostPlusName(baseLine)));
    TSClass_Table* minus = RostTableOrFail(DATASEQ_CreateNew(RostMinusName(baseLine)));
    // the band limits in 64 bits: channel limits of any size cannot overflow
    const int64_t s1 = 2, e1 = int64_t(f1) / 2 + 2;
    const int64_t s2 = e1 + 1, e2 = (int64_t(f2) - f1) / 2 + s2 - 1;
    const int64_t s3 = e2 + 1, e3 = (int64_t(f3) - f2) / 2 + s3 - 1;
    const int64_t s4 = e3 + 1, e4 = (300 - int64_t(f3)) / 2 + s4 - 1;
    const int64_t from[4] = {s1, s2, s3, s4}, to[4] = {e1, e2, e3, e4};
    TLineColumns cols;
    int k = 0;
    while (lines.Next(l)) {
      const String line = Ext_Str::Trim(l);
      if (lines.Number() < 2 || line.empty()) continue;
      cols.SetNumbers(line, u'.');
      const String depth = cols.Column(1);
      double band[4];
      for (int j = 0; j < 4; ++j) {
        band[j] = BandSum(cols, from[j], to[j]) / total * 100;
        AppendDSRecord(*bands[j], depth, Ext_Str::FloatToDotStrFixed(5, band[j]));
      }
      // Row k here belongs to record k of the total signal. More rows than that table has are an
      // error, which also keeps these tables within the budget counted there.
      if (k >= totalTable->RecordCount()) throw EStavixError::CreateStr(GetMessage(2649));
      const double t = totalTable->GetRecord(k)->GetValueReal(4);
      // The difference of the upper and lower two bands relative to the total signal: bands 10,
      // 20, 30 and 40 with a signal of 50 give (70 - 30) / 50 = 0.8. Below the base line the
      // result is 0; the test for zero is needed when the base line is zero or negative.
      const double w = t >= baseLine && t != 0 ? (band[2] + band[3] - band[1] - band[0]) / t : 0;
      AppendDSRecord(*plus, depth, Ext_Str::FloatToDotStrFixed(5, w));
      // The mirrored curve; zero is written as a plain 0 to avoid the text "-0.00000".
      AppendDSRecord(*minus, depth, Ext_Str::FloatToDotStrFixed(5, w == 0 ? 0.0 : -w));
      ++k;
    }
  } catch (...) {
    Rethrow(1629, impFilter.ImportFileName);
  }
  // Outside the try block, so an error while updating is not blamed on an import file.
  FinishImport(*this, true);
}

bool TSClass_StavixObject::DATASEQ_CanChangeRostBasis() const {
  // A quick test for the first band table; DATASEQ_ChangeRostBasis itself checks the rest.
  return DATASEQ_FindTableByName(GetMessage(9092)) != nullptr;
}

void TSClass_StavixObject::DATASEQ_ChangeRostBasis(double newBasis) {
  TSClass_Table* bands[4];
  // The source tables are looked up before the new ones are created, so a missing one raises the
  // error without leaving empty tables.
  for (int j = 0; j < 4; ++j) {
    bands[j] = DATASEQ_FindTableByName(GetMessage(uint16_t(9092 + j)));
    if (!bands[j]) throw EStavixError::CreateResFmt(2648, {GetMessage(uint16_t(9092 + j))});
  }
  TSClass_Table* total = DATASEQ_FindTableByName(GetMessage(9097));
  if (!total) throw EStavixError::CreateResFmt(2648, {GetMessage(9097)});
  TSClass_Table* plus = RostTableOrFail(DATASEQ_CreateNew(RostPlusName(newBasis)));
  TSClass_Table* minus = RostTableOrFail(DATASEQ_CreateNew(RostMinusName(newBasis)));
  for (int k = 0; k < total->RecordCount(); ++k) {
    const TSClass_Record* tr = total->GetRecord(k);
    const double t = tr->GetValueReal(4);
    double v[4];
    for (int j = 0; j < 4; ++j) {
      if (k >= bands[j]->RecordCount()) throw EStavixError::CreateStr(GetMessage(2649));
      v[j] = bands[j]->GetRecord(k)->GetValueReal(4);
    }
    // Same rule as in DATASEQ_ImportROST, but worked out from the stored values, which have five
    // decimals. Keep the two formulas alike, or a changed base line gives other curves than a
    // fresh import.
    const double w = newBasis <= t && t != 0 ? (v[2] + v[3] - v[1] - v[0]) / t : 0;
    AppendDSRecord(*plus, tr->GetValue(3), Ext_Str::FloatToDotStrFixed(5, w));
    AppendDSRecord(*minus, tr->GetValue(3), Ext_Str::FloatToDotStrFixed(5, w == 0 ? 0.0 : -w));
  }
  DATASEQ_UpdatedTempTables();
}

}  // namespace stavix
