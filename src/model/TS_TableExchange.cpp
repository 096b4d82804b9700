// Tables read from delimited text, shape files and instrument exports, and
// written as delimited text, simple CSV and Maxima matrices; the pivot of a
// long measurement table into one record per sample.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "service/DataFolderRoots.h"

namespace stavix {

using Ext_Str::StringList;

namespace {

namespace fs = std::filesystem;

// Shared by the whole program: SetTableFileRoots replaces the folders, and file names are resolved
// against whatever is set at that moment.
TDataFolderRoots gTableFileRoots;

// The parts of one delimited line: split at every delimiter, each trimmed;
// an empty line has none.
void SplitDelimited(StringView line, char16_t delimiter, StringList& parts) {
  parts.clear();
  if (line.empty()) return;
  String prepared;
  if (delimiter == u' ') {
    // Each pair of blanks becomes one, in a single pass from the left.
    prepared.reserve(line.size());
    // Three or four blanks in a row both become two, so the split below still finds an empty part
    // between them; two blanks act as one delimiter.
    for (size_t i = 0; i < line.size(); ++i) {
      prepared.push_back(line[i]);
      if (line[i] == u' ' && i + 1 < line.size() && line[i + 1] == u' ') ++i;
    }
    // The view now points into prepared, which is declared outside this block so that it outlives
    // the loop below.
    line = prepared;
  }
  // The part after the last delimiter is added before the loop ends, so "a;" gives two parts, the
  // second one empty.
  size_t from = 0;
  for (;;) {
    const size_t at = line.find(delimiter, from);
    parts.push_back(Ext_Str::Trim(line.substr(from, at == StringView::npos ? StringView::npos : at - from)));
    if (at == StringView::npos) break;
    from = at + 1;
  }
}

// A value as written to a ';'-delimited line: a number other than 0 of two
// or more characters takes the comma as decimal separator.
String ExportValue(const String& value, char16_t delimiter) {
  // With ';' as delimiter "1.5" becomes "1,5", while "0.0" stays as it is because its value is 0.
  // Other delimiters leave the text alone, which keeps a decimal comma from colliding with a comma
  // delimiter.
  if (delimiter != u';' || value.size() < 2) return value;
  bool ok = false;
  const double v = Ext_Str::TextToFloatCheck(value, ok);
  if (!ok || v == 0) return value;
  String r = value;
  for (char16_t& c : r)
    if (c == u'.') c = u',';
  return r;
}

// A CSV field: quoted (inner quotes doubled) when it holds the delimiter, a
// quote or a line break.
String QuoteCSV(const String& value, char16_t delimiter) {
  // Text without any of these characters goes out bare; a"b becomes "a""b" with the outer quotes
  // added.
  if (value.find_first_of(String{delimiter, u'"', u'\r', u'\n'}) == String::npos) return value;
  String r = u"\"";
  for (char16_t c : value) {
    if (c == u'"') r.push_back(u'"');
    r.push_back(c);
  }
  r.push_back(u'"');
  return r;
}

// Appends to destination without clearing it: at most one header line, then one line per record.
// The decimal separator is changed before quoting, so QuoteCSV judges the text that is really
// written.
void WriteLines(const TSClass_Table& table, StringList& destination, char16_t delimiter,
                TMESExportHeaderType headerType, bool quote) {
  const TSClass_FieldDefs& fields = *table.FieldDefs();
  auto field = [&](const String& v) { return quote ? QuoteCSV(v, delimiter) : v; };
  if (headerType != meh_None) {
    String header;
    for (int f = 0; f < fields.Count(); ++f) {
      const TSClass_FieldDef& def = *fields.Field(f);
      String caption =
          headerType == meh_Shortname || headerType == meh_ShortWithUnit ? def.Field_Name() : def.Field_Long();
      if (headerType == meh_ShortWithUnit || headerType == meh_LongWithUnit)
        caption = def.CheckAddFieldUnit(caption, TUnitType::tuc_original);
      if (f > 0) header.push_back(delimiter);
      header += field(caption);
    }
    while (!header.empty() && header.back() == delimiter) header.pop_back();
    // Delimiters at the end were stripped above, so captions "A", "B" and two empty ones give
    // "A;B", and a header of empty captions is left out. Record lines keep their trailing
    // delimiters, so their column count stays fixed.
    if (!header.empty()) destination.push_back(header);
  }
  for (int i = 0; i < table.RecordCount(); ++i) {
    const TSClass_Record* record = table.GetRecord(i);
    String line;
    for (int f = 0; f < fields.Count(); ++f) {
      if (f > 0) line.push_back(delimiter);
      line += field(ExportValue(record->GetValue(f), delimiter));
    }
    destination.push_back(std::move(line));
  }
}

String JoinLines(const StringList& lines) {
  String text;
  for (const String& l : lines) text += l + u"\r\n";
  return text;
}

// The lines of a text (ended by CR LF, LF or CR); empty lines are kept.
StringList TextLines(StringView text) {
  // A final line break ends the last line and does not open another: "a" plus CR LF gives one
  // line, while two breaks in a row give an empty line between them.
  StringList lines;
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find_first_of(u"\r\n", from);
    if (end == StringView::npos) end = text.size();
    lines.emplace_back(text.substr(from, end - from));
    // Steps over the LF of a CR LF pair, which would otherwise count as a second, empty line.
    if (end < text.size() && text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n') ++end;
    from = end + 1;
  }
  return lines;
}

// The lines of a table file that lies inside a table-file folder; 1044
// for a file that is missing, outside them, unreadable or too large.
StringList LoadTableTextFile(const String& fileName) {
  // An empty result means the name was not accepted. Existence and size are tested through error
  // codes instead of exceptions, and the size before loading, so an oversized file is not read
  // into memory.
  const String resolved = ResolveTableFileName(fileName);
  std::error_code ec;
  const fs::path path(ToUtf8(resolved));
  if (resolved.empty() || !fs::is_regular_file(path, ec)) throw EStavixError::CreateResFmt(1044, {fileName});
  const auto size = fs::file_size(path, ec);
  if (ec || int64_t(size) > kMaxTableTextFileBytes) throw EStavixError::CreateResFmt(1044, {fileName});
  String text;
  try {
    text = Ext_Str::LoadTextFile(resolved);
  } catch (const std::exception&) {
    // Replaces whatever the loader threw, so callers see the same error 1044 for each kind of
    // failure.
    throw EStavixError::CreateResFmt(1044, {fileName});
  }
  return TextLines(text);
}

// The names sorted ignoring case, each once (the first spelling kept), and
// their column per upper-case name.
struct TNameColumns {
  // Use it in order: Add all names, then Number, then Find. Number follows the sorted order of
  // ByUpper, and callers must add their fields in that same order for column and field index to
  // agree. With first = 2, the names "pb", "As" and "PB" give As column 2 and pb column 3.
  std::map<String, String> ByUpper;
  std::map<String, int> Column;
  // emplace does nothing when the key exists, which is what keeps the first spelling.
  void Add(const String& name) { ByUpper.emplace(UpperCaseAscii(name), name); }
  void Number(int first) {
    int i = first;
    for (const auto& [upper, name] : ByUpper) Column[upper] = i++;
  }
  // Gives -1 for an unknown name and also for a name added after the last Number.
  int Find(const String& name) const {
    auto it = Column.find(UpperCaseAscii(name));
    return it == Column.end() ? -1 : it->second;
  }
};

// "PPA>Lead" gives "Lead"; a text without '>' gives an empty string.
String AfterFirstGreater(const String& text) {
  const size_t at = text.find(u'>');
  return at == String::npos ? String() : text.substr(at + 1);
}

// substr clamps to the length of the text, so a text shorter than the tag compares unequal without
// an error.
bool StartsWith(const String& text, StringView tag) { return StringView(text).substr(0, tag.size()) == tag; }

}  // namespace

// --- table-file folders ---

void SetTableFileRoots(std::vector<String> roots) { gTableFileRoots.Set(std::move(roots)); }

std::vector<String> TableFileRoots() { return gTableFileRoots.Get(); }

// LoadTableTextFile takes an empty result as a refusal.
String ResolveTableFileName(const String& fileName) {
  return gTableFileRoots.Resolve(fileName);
}

// --- delimited text ---

void TSClass_Table::ReadFromASCII(const StringList& ASCIIData, char16_t Delimiter, bool HasHeader) {
  // Checked before anything is appended, so this error leaves the table as it was.
  if (ASCIIData.size() > kMaxTableTextLines)
    throw EStavixError::CreateStr(u"The text has more than " + IntToStr(int64_t(kMaxTableTextLines)) +
                                  u" lines; it was not read.");
  // Marks where the new records begin; when a limit is exceeded, the records from here on are
  // deleted and earlier ones stay.
  const int firstNew = RecordCount();
  StringList header, parts;
  size_t columns = 0, values = 0;
  bool first = true;
  for (const String& line : ASCIIData) {
    SplitDelimited(line, Delimiter, parts);
    columns = std::max(columns, parts.size());
    for (const String& p : parts) values += p.empty() ? 0 : 1;
    // Tested before the current line becomes a record. The fields are added after the loop, so a
    // throw here leaves no new fields behind. Header parts count towards both limits, but empty
    // parts do not count as values.
    if (columns > size_t(kMaxTableTextColumns) || values > kMaxTableTextValues) {
      while (RecordCount() > firstNew) DeleteRecord(RecordCount() - 1);
      throw EStavixError::CreateStr(u"The text has more than " + IntToStr(kMaxTableTextColumns) + u" columns or " +
                                    IntToStr(int64_t(kMaxTableTextValues)) + u" values; it was not read.");
    }
    if (first && HasHeader) {
      header = parts;
    } else {
      // An empty line has no parts but still gives a record, so records and lines after the header
      // stay in step.
      TSClass_Record* record = AppendRecord();
      for (size_t i = 0; i < parts.size(); ++i) record->SetValue(int(i), parts[i]);
    }
    first = false;
  }
  // The width is that of the longest line, known once all lines are split, which is why the fields
  // come last. A column beyond the header gets a name counted from 1: index 2 becomes "Col 3".
  for (size_t c = 0; c < columns; ++c) {
    // An empty header part names no column either.
    const String name = c < header.size() && !header[c].empty() ? header[c] : u"Col " + IntToStr(int64_t(c) + 1);
    FieldDefs()->AddField(name, u"C", 255, 0);
  }
}

void TSClass_Table::ReadFromASCII(const String& FileName, char16_t Delimiter, bool HasHeader) {
  ReadFromASCII(LoadTableTextFile(FileName), Delimiter, HasHeader);
}

void TSClass_Table::CreateASCII(StringList& ADestination, char16_t ADelimiter,
                                TMESExportHeaderType AHeaderType) const {
  WriteLines(*this, ADestination, ADelimiter, AHeaderType, false);
}

// The list separator of the locale is the delimiter, so a locale with ';' also gets decimal commas
// through ExportValue.
void TSClass_Table::SaveToSimpleCSV(const String& AFileName, TMESExportHeaderType AHeaderType,
                                    const Ext_Str::TLocaleSettings& ls) const {
  StringList lines;
  WriteLines(*this, lines, ls.ListSeparator, AHeaderType, true);
  Ext_Str::SaveTextFile(AFileName, JoinLines(lines));
}

void TSClass_Table::SaveMaximaMatrix(const String& AFileName) const {
  StringList rows;
  // The comma delimiter makes ExportValue leave decimal points alone, and without a header each
  // line is one matrix row.
  CreateASCII(rows, u',', meh_None);
  StringList lines{u"M : matrix("};
  // Each row but the last ends in a comma: "1,2" and "3,4" become "[1,2]," and "[3,4]".
  for (size_t i = 0; i < rows.size(); ++i) lines.push_back(u"[" + rows[i] + (i + 1 < rows.size() ? u"]," : u"]"));
  lines.push_back(u");");
  Ext_Str::SaveTextFile(AFileName, JoinLines(lines));
}

String TSClass_Table::FieldValuesToString(int AFieldIndex, char16_t Delimiter) const {
  String r;
  for (int i = 0; i < RecordCount(); ++i) {
    // The delimiter depends on the record index, not on the text so far, so "a", an empty value
    // and "b" joined with ';' give "a;;b".
    if (i > 0) r.push_back(Delimiter);
    r += GetRecord(i)->GetValue(AFieldIndex);
  }
  return r;
}

String TSClass_Table::FieldValuesToString(int AFieldIndex, int Decimals, char16_t Delimiter,
                                          const Ext_Str::TLocaleSettings& ls) const {
  String r;
  for (int i = 0; i < RecordCount(); ++i) {
    if (i > 0) r.push_back(Delimiter);
    const String v = GetRecord(i)->GetValue(AFieldIndex);
    // The delimiter is already written, so an empty value keeps its place in the list.
    if (v.empty()) continue;
    // A leading '<' or '>' is set aside while the rest is formatted, then put back in front. A
    // value that is the sign alone stays as it is.
    const bool qualified = v[0] == u'<' || v[0] == u'>';
    const String number = qualified ? v.substr(1) : v;
    r += (qualified ? String(1, v[0]) : String()) + (number.empty() ? number : Ext_Str::FormatDecimals(number, Decimals, ls));
  }
  return r;
}

// --- measurement-source transformations ---

bool TSClass_Table::TransformLDMTable(const TSClass_Table& SourceTable, const StringList& GroupFields,
                                      const String& ParameterField, const String& ValueField) {
  // The target is emptied before any check, so a false result can leave it empty or with some of
  // the group fields. For the same reason SourceTable must not be this table.
  FieldDefs()->FreeAll();
  TableData()->ClearRecords();
  if (GroupFields.empty()) return false;
  const TSClass_FieldDefs& source = *SourceTable.FieldDefs();
  std::vector<int> groupIndex;
  for (const String& name : GroupFields) {
    const int f = source.FindFieldIndex(name);
    if (f < 0) return false;
    // Keeps the source positions in the order of GroupFields; the same order gives the target
    // columns 0 to n - 1.
    groupIndex.push_back(f);
    FieldDefs()->AppendFields(source, f, f, 0, String());
  }
  const int parameterIndex = source.FindFieldIndex(ParameterField);
  const int valueIndex = source.FindFieldIndex(ValueField);
  if (parameterIndex < 0 || valueIndex < 0) return false;

  const int n = int(GroupFields.size());
  TNameColumns names;
  // A first pass collects the parameter names, because each one becomes a column and the columns
  // must be known before values are placed.
  for (int i = 0; i < SourceTable.RecordCount(); ++i) {
    const String name = Ext_Str::Trim(SourceTable.GetRecord(i)->GetValue(parameterIndex));
    if (!name.empty()) names.Add(name);
  }
  // Parameter columns follow the group columns: with two group fields the first sorted name gets
  // column 2. The loop below adds the fields in the same order.
  names.Number(n);
  for (const auto& [upper, name] : names.ByUpper) FieldDefs()->AddField(name, u"C", 255, 0);

  // Source fields that are neither group, parameter nor value become the class data of this table;
  // otherIndex remembers where to read them in the source.
  auto others = TS_Stavix::Create<TSClass_FieldDefs>();
  std::vector<int> otherIndex;
  for (int f = 0; f < source.Count(); ++f) {
    const String& fieldName = source.Field(f)->Field_Name();
    bool group = false;
    for (const String& g : GroupFields) group = group || SameText(g, fieldName);
    if (group || f == parameterIndex || f == valueIndex) continue;
    others->AppendFields(source, f, f, 0, String());
    otherIndex.push_back(f);
  }
  SetTableClassData(std::move(others));

  // Samples are keyed by the tuple of their group values (ignoring case): a
  // plain concatenation would merge (1, 23) with (12, 3).
  std::map<std::vector<String>, TSClass_Record*> samples;
  for (int i = 0; i < SourceTable.RecordCount(); ++i) {
    const TSClass_Record* row = SourceTable.GetRecord(i);
    const int column = names.Find(Ext_Str::Trim(row->GetValue(parameterIndex)));
    const String value = Ext_Str::Trim(row->GetValue(valueIndex));
    // Rows without a name or value are skipped before the sample lookup, so a sample whose rows
    // all lack values gets no record.
    if (column < 0 || value.empty()) continue;
    std::vector<String> key;
    for (int g : groupIndex) key.push_back(UpperCaseAscii(row->GetValue(g)));
    // A new key starts as a null pointer, and the reference lets the assignment below fill the map
    // slot directly. Later rows reuse that pointer, so records must stay where they are while more
    // are appended.
    TSClass_Record*& sample = samples[key];
    if (!sample) {
      sample = AppendRecord();
      // Case is folded in the key alone; the record shows the group values as spelled in the row
      // that opened the sample.
      for (int g = 0; g < n; ++g) sample->SetValue(g, row->GetValue(groupIndex[size_t(g)]));
    }
    // When a sample has the same parameter twice, the later row replaces the value.
    sample->SetValue(column, value);
    // The remaining source fields travel with the value as its comment, one "name:value" per line,
    // empty values included.
    if (!otherIndex.empty()) {
      String comment;
      for (int f : otherIndex) {
        if (!comment.empty()) comment += u"\r\n";
        comment += source.Field(f)->Field_Name() + u":" + row->GetValue(f);
      }
      sample->GetValueExtWrite(column)->SetMesComment(comment);
    }
  }
  return RecordCount() > 0;
}

bool TSClass_Table::TransformOctowareTable(const String& FileName) {
  // Runs before the file is loaded, so a load error leaves this table empty.
  // TransformOctowareLines clears again because it can also be called by itself.
  FieldDefs()->FreeAll();
  TableData()->ClearRecords();
  return TransformOctowareLines(LoadTableTextFile(FileName));
}

bool TSClass_Table::TransformOctowareLines(const StringList& Lines) {
  FieldDefs()->FreeAll();
  TableData()->ClearRecords();
  auto text = TS_Stavix::CreateRoot<TSClass_Table>();
  // A scratch table does the splitting at backslashes, so the line limits of ReadFromASCII apply
  // here too and its error passes through to the caller.
  text->ReadFromASCII(Lines, u'\\', false);

  TNameColumns names;
  for (int i = 0; i < text->RecordCount(); ++i) {
    const String tag = text->GetRecord(i)->GetValue(0);
    if (!StartsWith(tag, u"PPA>")) continue;
    // A parameter line without a name names no column.
    const String name = Ext_Str::Trim(AfterFirstGreater(tag));
    if (!name.empty()) names.Add(name);
  }
  // Must equal the number of fields added below before the parameter fields, since Number starts
  // the parameter columns at this index.
  constexpr int kFixedFields = 5;
  TSClass_FieldDefs& fields = *FieldDefs();
  fields.AddField(u"ID", u"C", 0, 0);
  fields.AddField(GetMessage(6211), u"C", 100, 0);
  fields.AddField(u"SMPNAME", u"C", 50, 0);
  fields.AddField(u"SMPDATE", u"D", 10, 0);
  fields.AddField(u"SMPTIME", u"C", 5, 0);
  names.Number(kFixedFields);
  for (const auto& [upper, name] : names.ByUpper) fields.AddField(name, u"C", 255, 0);

  // The sample that following lines belong to: an OCT> line opens a new one, and EST> or PPA>
  // lines before the first OCT> are ignored.
  TSClass_Record* current = nullptr;
  for (int i = 0; i < text->RecordCount(); ++i) {
    const TSClass_Record* line = text->GetRecord(i);
    const String tag = line->GetValue(0);
    if (StartsWith(tag, u"OCT>")) {
      current = AppendRecord();
      current->SetValue(0, AfterFirstGreater(tag));
      const String when = line->GetValue(1);
      // Splits at the first blank: "D T" gives D for SMPDATE and T for SMPTIME. Without a blank
      // the whole text is the date and the time stays empty.
      const size_t blank = when.find(u' ');
      current->SetValue(3, when.substr(0, blank));
      current->SetValue(4, blank == String::npos ? String() : when.substr(blank + 1));
      current->SetValue(2, line->GetValue(6));
    } else if (current && StartsWith(tag, u"EST>")) {
      current->SetValue(1, AfterFirstGreater(tag));
    } else if (current && StartsWith(tag, u"PPA>")) {
      // The first pass collected all named parameters with the same trimming, so -1 means a line
      // without a name. Parts 2 and 3 are joined without a gap, so "<" and "0.5" give "<0.5".
      const int column = names.Find(Ext_Str::Trim(AfterFirstGreater(tag)));
      if (column >= 0)
        current->SetValue(column, Ext_Str::Trim(line->GetValue(2)) + Ext_Str::Trim(line->GetValue(3)));
    }
  }
  // False when no OCT> line was found, although the fields have been set up by then.
  return RecordCount() > 0;
}

}  // namespace stavix
