/*
 * Finds library files in a folder by descriptor, reads their stored form and turns text lines into
 * drawing commands. A descriptor must pass one check before it becomes part of a path, and listing
 * applies the same check, so a listed name can be handed back for loading. Stored libraries divide
 * on the major version after the header is read: older ones go to a registered converter, the rest
 * are rebuilt in place. Text lines take two steps: one splits a line into a word and integers, the
 * other checks the integers and appends the command. Failures leave as numbered EStavixError
 * messages.
 */
#include "graphics/TS_VectorLibrary.h"

#include <algorithm>
#include <filesystem>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixLoaded.h"

namespace stavix {

// ----------------------------------------------------------------------------- descriptors and files

bool IsValidLibraryDescriptor(StringView descriptor) {
  // These names are matched first because some break the length rule below: "$Consistency" has 12
  // characters.
  static const char16_t* const kBuiltIn[] = {u"$TSISYTB", u"$Consistency", u"$Sampletypes", u"$Groundwater"};
  for (const char16_t* name : kBuiltIn)
    if (SameText(descriptor, name)) return true;
  if (descriptor.empty() || descriptor.size() > 8) return false;
  // Dots, slashes and colons fail here, which is what keeps a descriptor from changing folder.
  return std::all_of(descriptor.begin(), descriptor.end(), [](char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
  });
}

namespace {

// The path's extension keeps its dot, so the caller must pass ".SGN", not "SGN".
bool VlIsLibraryFile(const std::filesystem::path& p, StringView extension) {
  return SameText(FromUtf8(p.extension().string()), extension);
}

}  // namespace

std::vector<String> ListLibraryFiles(const String& folder, StringView extension) {
  std::vector<String> names;
  // With an error code, a folder that cannot be opened yields an empty range, so the result is an
  // empty list.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(folder), ec)) {
    if (!entry.is_regular_file(ec) || !VlIsLibraryFile(entry.path(), extension)) continue;
    const String name = FromUtf8(entry.path().stem().string());
    // Longer names are not libraries; the descriptor rule keeps every
    // listed name loadable.
    if (name.empty() || name.size() > 8 || !IsValidLibraryDescriptor(name)) continue;
    names.push_back(name);
  }
  // unique drops only neighbours, so the sort must ignore case too: "Sand" and "SAND" become
  // adjacent and one stays.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  names.erase(std::unique(names.begin(), names.end(), [](const String& a, const String& b) { return SameText(a, b); }),
              names.end());
  return names;
}

std::string LibraryFilePath(const String& folder, const String& descriptor, StringView extension) {
  namespace fs = std::filesystem;
  if (!IsValidLibraryDescriptor(descriptor)) throw EStavixError::CreateResFmt(3692, {descriptor});
  // The parts are joined as they stand, so the folder must end with its separator.
  const std::string exact = ToUtf8(folder + descriptor + String(extension));
  std::error_code ec;
  if (fs::is_regular_file(exact, ec)) return exact;
  // Names ignore case: find the file whatever case its name has.
  for (const auto& entry : fs::directory_iterator(ToUtf8(folder), ec)) {
    if (!entry.is_regular_file(ec) || !VlIsLibraryFile(entry.path(), extension)) continue;
    if (SameText(FromUtf8(entry.path().stem().string()), descriptor)) return entry.path().string();
  }
  return exact;
}

// Keeps the case of the file on disk, which may differ from the case asked for.
String LibraryFileDescriptor(const std::string& path) { return FromUtf8(std::filesystem::path(path).stem().string()); }

void RaiseLibraryNotLoaded(const String& descriptor) {
  try {
    // Rethrows the exception being handled to sort it by type; with none active this would end the
    // process.
    throw;
  } catch (const EStavixError& e) {
    throw EStavixError::CreateEResFmt(e, 1614, {descriptor});
  } catch (const std::exception& e) {
    // A standard exception is first wrapped, so that its text stays as the underlying error of
    // 1614.
    throw EStavixError::CreateEResFmt(EStavixError::CreateStr(FromUtf8(e.what())), 1614, {descriptor});
  }
}

TLegacyLibraryServices& LegacyLibraryServices() {
  static TLegacyLibraryServices services;
  return services;
}

void LoadLibraryFromStream(TS_Stavix& lib, TStream& s, const TSTMIdf& idf, uint16_t legacyMessage) {
  // Taken before the header is read, because the converter needs the position where the whole
  // record begins.
  const uint64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  if (v.VHi < 2) {
    // The previous generation's libraries are converted by the legacy area;
    // without its converter such a file is refused as unreadable with a line
    // naming its version.
    if (const auto& convert = LegacyLibraryServices().ConvertLibrary) {
      convert(s, start, lib);
      return;
    }
    EStavixError e = EStavixError::CreateRes(1631);
    std::vector<String> lines = e.Errors();
    lines.push_back(GetMessageFmt(legacyMessage, {int(v.VHi), int(v.VLo)}));
    e.SetErrors(lines);
    throw e;
  }
  TS_StavixLoaded::ReadFromStreamScoped(s, TakePendingTextMode(),
                                        [&lib](TS_StavixLoaded& stored) { lib.RebuildFromLoaded(stored); });
}

// ----------------------------------------------------------------------------- text forms

void LibraryTextError(uint16_t message, const String& line, int32_t lineNumber) {
  throw EStavixError::CreateResFmt(message, {line, lineNumber});
}

int32_t LibraryTextInt(StringView text) {
  int32_t v = 0;
  return Ext_Str::TryTextToInt(Ext_Str::Trim(text), v) ? v : 0;
}

TLibraryTextCommand ReadLibraryTextCommand(const String& line, int32_t lineNumber) {
  TLibraryTextCommand c;
  const size_t eq = line.find(u'=');
  // A line without "=" gets code 0 as well, the same as an unknown word; valid codes start at 1,
  // hence the index code - 1.
  const int32_t code = eq == String::npos ? 0 : SymCommandCode(StringView(line).substr(0, eq));
  if (code == 0) LibraryTextError(1621, line, lineNumber);
  c.Word = &SymCommandNames()[size_t(code - 1)];
  const StringView rest = StringView(line).substr(eq + 1);
  size_t pos = 0;
  // "1,,3" gives 1, 0, 3 and an empty rest gives a single 0, so Values is never empty.
  while (true) {
    const size_t comma = rest.find(u',', pos);
    c.Values.push_back(LibraryTextInt(rest.substr(pos, comma == StringView::npos ? StringView::npos : comma - pos)));
    if (comma == StringView::npos) break;
    pos = comma + 1;
  }
  return c;
}

TSClass_BasicDrawCommand* AddLibraryTextCommand(TSClass_BasicDrawCommands& list, const TLibraryTextCommand& command,
                                                const std::function<bool(int32_t)>& valueAllowed,
                                                const String& line, int32_t lineNumber) {
  const std::vector<int32_t>& a = command.Values;
  // Runs before AddCommand in each case, so a refused line leaves no partly filled command in the
  // list.
  const auto need = [&](size_t count, size_t checked) {
    if (a.size() < count) LibraryTextError(1620, line, lineNumber);
    for (size_t i = 0; i < checked && i < a.size(); ++i)
      if (!valueAllowed(a[i])) LibraryTextError(1618, line, lineNumber);
  };
  const TSymDrawType type = command.Word ? command.Word->CommandType : SymNull;
  switch (type) {
    case SymEllipse:
    case SymRectangle:
    case SymLine: {
      need(4, 4);
      TSClass_BasicDrawCommand* c = list.AddCommand(type);
      c->Points()->AddPoint(a[0], a[1]);
      c->Points()->AddPoint(a[2], a[3]);
      // Needs both end points, so it comes after they are added.
      if (type == SymLine) c->RotateLine();
      return c;
    }
    case SymPoly: {
      need(4, a.size());
      TSClass_BasicDrawCommand* c = list.AddCommand(type);
      // Five values give two points; the fifth adds none, yet it has already been checked and can
      // raise 1618.
      for (size_t i = 0; i + 1 < a.size(); i += 2) c->Points()->AddPoint(a[i], a[i + 1]);
      return c;
    }
    case SymArc:
    case SymChord:
    case SymPie: {
      need(8, 8);
      TSClass_BasicDrawCommand* c = list.AddCommand(type);
      for (size_t i = 0; i < 8; i += 2) c->Points()->AddPoint(a[i], a[i + 1]);
      return c;
    }
    case SymCircle: {
      // The radius is a length, not a coordinate, so valueAllowed is not asked about it.
      need(3, 2);
      TSClass_BasicDrawCommand* c = list.AddCommand(type);
      c->Points()->AddPoint(a[0], a[1]);
      // Values 10, 20, 5 are stored as the points (10, 20) and (5, 5).
      c->Points()->AddPoint(a[2], a[2]);
      return c;
    }
    // Also reached when Word is null, since the type is then SymNull.
    default:
      LibraryTextError(1621, line, lineNumber);
  }
}

}  // namespace stavix
