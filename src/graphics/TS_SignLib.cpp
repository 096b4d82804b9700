/*
 * Keeps collections of fill signs, reads them from a text form and answers questions about them
 * through one registry. A library derives a number index and two colour palettes from its sign
 * list, and code that changes the signs has to rebuild them before lookups are right again. The
 * registry finds libraries by descriptor and hands out shared pointers, so a holder keeps its
 * library alive. At start-up the folder is listed, the standard library loaded and the default
 * chosen, and only then do other modules get their callbacks into the registry.
 */
#include "graphics/TS_SignLib.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "dictionaries/DictionaryCutServices.h"
#include "graphics/TS_GraphicSign.h"
#include "objects/TS_LayerPictures.h"
#include "graphics/TS_TranslationTypes.h"
#include "graphics/TS_SignHatch.h"
#include "graphics/TS_LayerFill.h"  // the mark drawings of the built-in symbol sets

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SignLib, TS_Stavix)

void AddSignLibClasses() {
  // Several entry points call this before they create or load a library; the once flag makes the
  // later calls do nothing, on whatever thread they come. The vector and palette classes go in
  // before the library class, whose objects contain both.
  static std::once_flag once;
  std::call_once(once, [] {
    AddBasicVectorClasses();
    AddColorPaletteClasses();
    AddImplementedClass(TSClass_SignLib::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- the library

void TSClass_SignLib::InitProperties() {
  inherited::InitProperties();
  // The numbers are the slots that the accessors in the header read: 1 for the descriptor, 2 for
  // the display name, 3 for the sign list. Renumbering here alone would make those accessors read
  // the wrong property.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_BasicSigns>(3);
}

void TSClass_SignLib::SetDefaults() {
  inherited::SetDefaults();
  // Colors() and UniqueColors() dereference their pointers without a test, so even a library
  // without signs needs its tables built here.
  RebuildRuntimeTables();
}

void TSClass_SignLib::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The tables are not among the properties set up in InitProperties, so the copy derives its own
  // from the signs it now holds.
  RebuildRuntimeTables();
}

TSTMIdf TSClass_SignLib::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kSignLibOldStreamClassId;
  return StreamIdentifierOfClass(u"TSClass_SignLib");
}

void TSClass_SignLib::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  // GetStmIdf must be given a variable for the old class identifier; only its return value is used
  // here.
  LoadLibraryFromStream(*this, s, GetStmIdf(oldId), 61320);
}

int TSClass_SignLib::SignCount() const {
  const TSClass_BasicSigns* signs = Signs();
  return signs ? signs->Count() : 0;
}

TSClass_BasicSign* TSClass_SignLib::Sign(int index) const {
  const TSClass_BasicSigns* signs = Signs();
  return signs ? signs->Sign(index) : nullptr;
}

TSClass_BasicSign* TSClass_SignLib::GetSignByNumber(uint16_t Number) const {
  // A binary search, so numb2Idx_ must be sorted by number. lower_bound stops at the first entry
  // not below Number, and the second test tells a hit from the next larger number: with entries 3
  // and 7, asking for 5 lands on 7 and gives nullptr.
  auto it = std::lower_bound(numb2Idx_.begin(), numb2Idx_.end(), Number,
                             [](const std::pair<uint16_t, int>& e, uint16_t n) { return e.first < n; });
  if (it == numb2Idx_.end() || it->first != Number) return nullptr;
  return Sign(it->second);
}

int TSClass_SignLib::GetSignIndexByNumber(uint16_t Number) const {
  auto it = std::lower_bound(numb2Idx_.begin(), numb2Idx_.end(), Number,
                             [](const std::pair<uint16_t, int>& e, uint16_t n) { return e.first < n; });
  // A missing number answers 0, just like a real hit on the first sign. A caller that must tell
  // the two apart needs GetSignByNumber.
  return it == numb2Idx_.end() || it->first != Number ? 0 : it->second;
}

int32_t TSClass_SignLib::GetSignNumberByIndex(int Index) const {
  const TSClass_BasicSign* sign = Sign(Index);
  return sign ? int32_t(sign->SignNumber()) : -1;
}

String TSClass_SignLib::GetSignNameByIndex(int Index) const {
  const TSClass_BasicSign* sign = Sign(Index);
  return sign ? sign->SignName() : String();
}

int TSClass_SignLib::GetSignIndexByName(StringView AName) const {
  for (int i = 0; i < SignCount(); ++i) {
    const TSClass_BasicSign* sign = Sign(i);
    if (sign && SameText(sign->SignName(), AName)) return i;
  }
  return -1;
}

// Collects pairs of number and position, sorts them by number and drops repeats. Signs numbered 5,
// 3, 5 at positions 0, 1, 2 sort to (3,1), (5,0), (5,2) and leave (3,1), (5,0). The work is done
// in local vectors and moved in at the end, so raising 1616 leaves the previous index as it was.
void TSClass_SignLib::CreateNumberIdxTab(bool WithExc) {
  std::vector<std::pair<uint16_t, int>> index;
  index.reserve(size_t(SignCount()));
  for (int i = 0; i < SignCount(); ++i) {
    if (const TSClass_BasicSign* sign = Sign(i)) index.emplace_back(sign->SignNumber(), i);
  }
  // A stable sort keeps the first sign of a number in front.
  std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::pair<uint16_t, int>> unique;
  unique.reserve(index.size());
  for (const auto& e : index) {
    // Sorting has put equal numbers side by side, so a look at the last kept entry is enough to
    // find a repeat.
    if (!unique.empty() && unique.back().first == e.first) {
      if (WithExc) throw EStavixError::CreateResFmt(1616, {int(e.first)});
      continue;
    }
    unique.push_back(e);
  }
  numb2Idx_ = std::move(unique);
}

void TSClass_SignLib::CreateColorTab() {
  auto palette = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  // SignBackColor uses a sign's position as its index into this palette; an extra entry in front
  // would shift the colours by one.
  palette->FreeAll();  // a new palette holds its "untitled" default colour
  for (int i = 0; i < SignCount(); ++i) {
    if (const TSClass_BasicSign* sign = Sign(i)) palette->AddColor(sign->SignName(), uint32_t(sign->BKColor()));
  }
  colors_ = std::move(palette);
}

void TSClass_SignLib::CreateUniqueColorTab() {
  auto palette = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
  palette->FreeAll();  // a new palette holds its "untitled" default colour
  for (int i = 0; i < SignCount(); ++i) {
    const TSClass_BasicSign* sign = Sign(i);
    // The palette being built also records which colours have been seen; a negative index means
    // not yet. Signs coloured red, blue, red give two entries, so positions in this palette do not
    // match sign positions.
    if (sign && palette->GetColorIndexByColor(uint32_t(sign->BKColor())) < 0)
      palette->AddColor(sign->SignName(), uint32_t(sign->BKColor()));
  }
  uniqueColors_ = std::move(palette);
}

void TSClass_SignLib::RebuildRuntimeTables() {
  // False, because this also runs while an import error is being handled, where a repeated number
  // must not raise again.
  CreateNumberIdxTab(false);
  CreateColorTab();
  CreateUniqueColorTab();
}

// ----------------------------------------------------------------------------- text form

namespace {

// The text between a field's last "]" and the "[" that opens it; empty
// when the field has no "]".
String SgnBracketText(const String& field) {
  // Scans backwards and counts brackets, so that an inner pair does not end the search early:
  // "a[b[c]]" gives "b[c]".
  const size_t close = field.rfind(u']');
  if (close == String::npos) return String();
  int depth = 1;
  size_t start = close;
  while (start > 0) {
    --start;
    if (field[start] == u']') {
      ++depth;
    } else if (field[start] == u'[' && --depth == 0) {
      return field.substr(start + 1, close - start - 1);
    }
  }
  // No "[" matches, so the text in front of the last "]" is the value: "TYP2]" gives "TYP2".
  return field.substr(0, close);
}

// Puts a tab after each "]" and cuts at the tabs, so fields may be separated by tabs, blanks or
// nothing. "Name[Sand #5] Type[TYP3A]" gives "Sand #5" and "TYP3A". Blank pieces are dropped, but
// an empty pair "[]" stays as an empty entry and so keeps the later fields in their places.
std::vector<String> SgnHeaderFields(const String& line) {
  String spread;
  for (char16_t c : line) {
    spread += c;
    if (c == u']') spread += u'\t';
  }
  std::vector<String> fields;
  size_t pos = 0;
  while (pos <= spread.size()) {
    size_t tab = spread.find(u'\t', pos);
    if (tab == String::npos) tab = spread.size();
    String field = Ext_Str::Trim(StringView(spread).substr(pos, tab - pos));
    if (!field.empty()) fields.push_back(SgnBracketText(field));
    pos = tab + 1;
  }
  return fields;
}

// The words of the text form and the enumerators are numbered differently (TYP2 is Sgn4, TYP3A is
// Sgn1A), so go by this table and not by the digits. Case does not matter; an unlisted or empty
// word gives SgnInvalid, which SgnReadHeader reports as 1619.
TSgnDrawType SgnTypeOfWord(StringView word) {
  static const struct {
    const char16_t* Word;
    TSgnDrawType Type;
  } kWords[] = {
      {u"TYPNULL", SgnNull}, {u"TYP1A", Sgn12a}, {u"TYP1B", Sgn12b},   {u"TYP1C", Sgn12c},
      {u"TYP2", Sgn4},       {u"TYP3A", Sgn1A},  {u"TYP3B", Sgn1B},    {u"TYP4A", SgnWA},
      {u"TYP4B", SgnWB},     {u"TYP5A", SgnAddA}, {u"TYP5B", SgnAddB},
  };
  for (const auto& w : kWords)
    if (SameText(word, w.Word)) return w.Type;
  return SgnInvalid;
}

bool SgnIsTileType(TSgnDrawType t) { return t == Sgn1A || t == Sgn1B || t == SgnWA || t == SgnWB; }

// The number of drawings a sign of this type may have. SgnNull and SgnInvalid get 0, and since the
// current variant starts at 1, SgnReadCommand refuses a command line under such a sign.
int SgnMaxVariant(TSgnDrawType t) {
  switch (t) {
    case Sgn12a: case Sgn4: case Sgn1A: case Sgn1B: case SgnWA: case SgnWB: case SgnAddA: return 1;
    case Sgn12b: case SgnAddB: return 2;
    case Sgn12c: return 3;
    default: return 0;
  }
}

// Checks one value without knowing whether it is an x or a y, so for tile types the larger side is
// the limit. In a tile 20 wide and 40 high an x of 35 passes here and is caught later by
// ExtentInTile.
bool SgnValueAllowed(const TSClass_BasicSign& sign, int32_t v) {
  switch (sign.SignType()) {
    case Sgn12a: case Sgn12b: case Sgn12c: case SgnAddA: case SgnAddB: return v >= -11 && v <= 11;
    case Sgn4: return v >= -25 && v <= 25;
    case Sgn1A: case Sgn1B: case SgnWA: case SgnWB:
      return v >= 0 && v <= int32_t(std::max(sign.SignHWide(), sign.SignVWide()));
    default: return false;
  }
}

// The sign being read with its running extent.
struct SgnTextSign {
  // Points into the sign list of the library, which owns the sign; nullptr until the first header
  // line.
  TSClass_BasicSign* Sign = nullptr;
  String HeaderLine;
  // A sign can be judged only after its last command, so errors found then are reported against
  // this line.
  int32_t HeaderLineNumber = 0;
  int Variant = 1;
  // Extent means nothing until this is true. The first Widen replaces it instead of merging, which
  // keeps the initial value out of the result.
  bool HasExtent = false;
  TRect Extent;

  void Widen(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!HasExtent) {
      Extent = TRect{left, top, right, bottom};
      HasExtent = true;
      return;
    }
    Extent.Left = std::min(Extent.Left, left);
    Extent.Top = std::min(Extent.Top, top);
    Extent.Right = std::max(Extent.Right, right);
    Extent.Bottom = std::max(Extent.Bottom, bottom);
  }
  void WidenPoint(int32_t x, int32_t y) { Widen(x, y, x, y); }
  bool ExtentInTile() const {
    return Extent.Left >= 0 && Extent.Top >= 0 && Extent.Right <= int32_t(Sign->SignHWide()) &&
           Extent.Bottom <= int32_t(Sign->SignVWide());
  }
};

// Nothing in the text marks the end of a sign, so this runs at the next header and once more after
// the last line. A sign other than SgnNull must have commands and an extent, and a tile sign must
// also stay inside its tile.
void SgnCloseSign(SgnTextSign& current, int32_t& ActZeile) {
  TSClass_BasicSign* sign = current.Sign;
  if (!sign || sign->SignType() == SgnNull) return;
  bool ok = current.HasExtent && sign->HasCommands();
  if (ok) {
    // A purely horizontal or vertical drawing would have a rectangle without area, so it gets one
    // unit: a line from (0,5) to (10,5) ends up with Bottom 6.
    if (current.Extent.Right == current.Extent.Left) current.Extent.Right = current.Extent.Left + 1;
    if (current.Extent.Bottom == current.Extent.Top) current.Extent.Bottom = current.Extent.Top + 1;
    if (SgnIsTileType(sign->SignType())) ok = current.ExtentInTile();
  }
  if (!ok) {
    // By now ActZeile stands at the next header or the end of the text; it is set back so that the
    // caller is shown the sign that failed.
    ActZeile = current.HeaderLineNumber;
    LibraryTextError(1618, current.HeaderLine, ActZeile);
  }
  sign->DrawExt()->SetRect(current.Extent);
}

// Takes the fields by position. The type is required, while missing later fields leave the sign's
// values alone. The number is stored last because Off is added only when the type is not SgnNull:
// with Off 100, "Sand #7" becomes 107 and a third header without a number becomes 103.
void SgnReadHeader(TSClass_BasicSign& sign, const String& line, int32_t lineNumber, int32_t runningCount, int32_t Off) {
  const std::vector<String> fields = SgnHeaderFields(line);
  auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : String(); };
  // 1: name and number
  const String first = field(0);
  const size_t hash = first.find(u'#');
  // Without a "#" hash is npos, and substr then takes the whole field as the name.
  String name = Ext_Str::Trim(StringView(first).substr(0, hash));
  int32_t number = runningCount;
  if (hash != String::npos) number = LibraryTextInt(StringView(first).substr(hash + 1));
  if (name.empty()) name = IntToStr(runningCount);
  sign.SetSignName(name);
  // 2: type
  sign.SetSignType(SgnTypeOfWord(Ext_Str::Trim(field(1))));
  if (sign.SignType() == SgnInvalid) LibraryTextError(1619, line, lineNumber);
  // 3: background colour
  if (fields.size() > 2) sign.SetBKColor(Ext_Str::HexToInt(Ext_Str::Trim(field(2))));
  // 4: width and height
  const String size = field(3);
  const size_t comma = size.find(u',');
  if (comma != String::npos) {
    const String h = Ext_Str::Trim(StringView(size).substr(0, comma));
    const String v = Ext_Str::Trim(StringView(size).substr(comma + 1));
    // The range test comes before the cast, so a value outside 10 to 500 is refused and not cut to
    // 16 bits. Either side of the comma may be blank and then keeps its present value.
    const auto checked = [&](const String& text) {
      const int32_t value = LibraryTextInt(text);
      if (value < 10 || value > 500) LibraryTextError(1619, line, lineNumber);
      return uint16_t(value);
    };
    if (!h.empty()) sign.SetSignHWide(checked(h));
    if (!v.empty()) sign.SetSignVWide(checked(v));
  }
  // 5: sign colour
  if (fields.size() > 4) sign.SetSYColor(Ext_Str::HexToInt(Ext_Str::Trim(field(4))));
  if (sign.SignType() != SgnNull) number += Off;
  sign.SetSignNumber(uint16_t(number));
}

void SgnReadCommand(SgnTextSign& current, const String& line, int32_t lineNumber) {
  TSClass_BasicSign* sign = current.Sign;
  const String trimmed = Ext_Str::Trim(line);
  // A heading such as "Symbol2:" sends the commands after it to the second drawing. The choice
  // lasts until another heading, or until a new header starts again at 1.
  for (int v = 1; v <= 3; ++v) {
    if (SameText(trimmed, u"Symbol" + IntToStr(v) + u":")) current.Variant = v;
  }
  // This also refuses commands that stand before the first header. The code below uses sign and
  // list without a further test, so it relies on LibraryTextError raising.
  if (!sign || current.Variant > SgnMaxVariant(sign->SignType())) LibraryTextError(1619, line, lineNumber);
  if (line.find(u'=') == String::npos) return;
  const TLibraryTextCommand command = ReadLibraryTextCommand(line, lineNumber);
  // Variants count from 1 in the text and from 0 in GetCommands; the Fill value of the command
  // word selects the list within the variant.
  TSClass_BasicDrawCommands* list = sign->GetCommands(current.Variant - 1, command.Word->Fill);
  if (!list) LibraryTextError(1619, line, lineNumber);
  const auto allowed = [sign](int32_t v) { return SgnValueAllowed(*sign, v); };
  AddLibraryTextCommand(*list, command, allowed, line, lineNumber);
  const std::vector<int32_t>& a = command.Values;
  switch (command.Word->CommandType) {
    case SymEllipse:
    case SymRectangle:
      current.Widen(a[0], a[1], a[2], a[3]);
      break;
    case SymLine:
    case SymArc:
    case SymChord:
    case SymPie:
      // Only the first two points widen the extent; further values of an arc, chord or pie do not
      // count.
      current.WidenPoint(a[0], a[1]);
      current.WidenPoint(a[2], a[3]);
      break;
    case SymPoly:
      for (size_t i = 0; i + 1 < a.size(); i += 2) current.WidenPoint(a[i], a[i + 1]);
      break;
    case SymCircle:
      // Centre and radius become a bounding square: centre (10,10) with radius 5 gives (5,5) to
      // (15,15). The radius can carry it over the tile edge although each value passed the range
      // check, so tile signs are tested at once and the error names this line.
      current.Widen(a[0] - a[2], a[1] - a[2], a[0] + a[2], a[1] + a[2]);
      if (SgnIsTileType(sign->SignType()) && !current.ExtentInTile()) LibraryTextError(1621, line, lineNumber);
      break;
    default:
      break;
  }
}

}  // namespace

void TSClass_SignLib::CreateFromASCII(const std::vector<String>& Lines, int32_t Off, int32_t& ActZeile) {
  SetDisplayName(u"STAVIX-SGNTAB");
  Signs()->Clear();
  // The old index refers to positions in the list that has just been cleared.
  numb2Idx_.clear();
  ActZeile = 0;
  try {
    ReadASCIILines(Lines, Off, ActZeile);
  } catch (...) {
    // The signs read so far stay; their tables match them.
    RebuildRuntimeTables();
    throw;
  }
}

// A "[" anywhere makes a line a header, and this is tested before "=" and ":". Lines with none of
// the three are ignored, as are empty lines and those starting with ";". ActZeile counts the
// skipped lines too, so it is the line's position in the text, starting at 1.
void TSClass_SignLib::ReadASCIILines(const std::vector<String>& Lines, int32_t Off, int32_t& ActZeile) {
  TSClass_BasicSigns* signs = Signs();
  SgnTextSign current;
  int32_t runningCount = 0;
  for (const String& line : Lines) {
    ++ActZeile;
    if (line.empty() || line[0] == u';') continue;
    if (line.find(u'[') != String::npos) {
      SgnCloseSign(current, ActZeile);
      current = SgnTextSign();
      current.Sign = signs->AddSign();
      current.Sign->PrepareCommandSets();
      current.HeaderLine = line;
      current.HeaderLineNumber = ActZeile;
      SgnReadHeader(*current.Sign, line, ActZeile, ++runningCount, Off);
      continue;
    }
    if (line.find(u'=') != String::npos || line.find(u':') != String::npos) SgnReadCommand(current, line, ActZeile);
  }
  SgnCloseSign(current, ActZeile);
  if (SignCount() > 0) {
    // Unlike a plain rebuild, the import reports a repeated number. That shows only after the
    // whole text is read, so ActZeile is then the last line and not the line of the repeat.
    CreateNumberIdxTab(true);
    CreateColorTab();
    CreateUniqueColorTab();
  }
}

// ----------------------------------------------------------------------------- the registry

namespace {

std::shared_ptr<TSClass_SignLib> SgnShared(StavixPtr<TSClass_SignLib> lib) {
  return std::shared_ptr<TSClass_SignLib>(std::move(lib));
}

std::shared_ptr<TSClass_SignLib> SgnBuiltInLibrary() {
  AddSignLibClasses();
  auto lib = TS_Stavix::CreateRoot<TSClass_SignLib>();
  lib->SetDescriptor(kBuiltInSignLib);
  lib->SetDisplayName(kBuiltInSignLib);
  TSClass_BasicSign* sign = lib->Signs()->AddSign();
  sign->SetSignNumber(0);
  sign->SetSignName(GetMessage(1617));
  sign->SetSignType(SgnNull);
  sign->SetBKColor(0xFFFFFF);
  // The sign was added by hand after the library was created; the index and palettes learn of it
  // only here.
  lib->RebuildRuntimeTables();
  return SgnShared(std::move(lib));
}

}  // namespace

TSGN_SgnReg::TSGN_SgnReg(String systemLibraryFolder) : folder_(std::move(systemLibraryFolder)) {
  loaded_.Put(SgnBuiltInLibrary());
}

void TSGN_SgnReg::ReadSignList() {
  // The folder is read before the lock is taken, so readers of the list wait only for the move.
  std::vector<String> names = ListLibraryFiles(folder_, u".SGN");
  std::unique_lock lock(mutex_);
  sgnList_ = std::move(names);
}

std::vector<String> TSGN_SgnReg::SGN_List() const {
  std::shared_lock lock(mutex_);
  return sgnList_;
}

String TSGN_SgnReg::DefaultSignTable() const {
  std::shared_lock lock(mutex_);
  return defaultSignTable_;
}

// Tries the stored user setting, then the table of the interface language. The name must be in the
// list and must load, otherwise the standard library takes its place; ReadSignList therefore has
// to run first, since an empty list accepts no name. The outcome is written back and so becomes
// the stored setting for the next start, also when it came from the language or the fallback.
void TSGN_SgnReg::InitializeDefaultSignTable() {
  static const String kKey = u"ChildWindows\\GRFMAIN";
  static const String kSection = u"UserPalOpt";
  static const String kIdent = u"DefaultSignLIB";
  String name = ReadRegString(kKey, kSection, kIdent, String());
  if (name.empty()) {
    const TSClass_TranslationTypes* sets = TranslationTypes();
    name = sets ? sets->GetCurrentUILanguageSignTable() : String(kStandardSignLib);
  }
  // SGN_List locks mutex_ itself, and one thread must not lock a std::shared_mutex twice, so the
  // exclusive lock is taken only later, around the assignment.
  const std::vector<String> list = SGN_List();
  const bool listed =
      std::any_of(list.begin(), list.end(), [&name](const String& n) { return SameText(n, name); });
  if (!listed) {
    name = kStandardSignLib;
  } else {
    try {
      LoadSignLib(name, false);
    } catch (const std::exception&) {
      name = kStandardSignLib;
    }
  }
  {
    std::unique_lock lock(mutex_);
    defaultSignTable_ = name;
  }
  WriteRegString(kKey, kSection, kIdent, name);
}

void TSGN_SgnReg::LoadSignLib(const String& Descriptor, bool IgnoreException) {
  AddSignLibClasses();
  LoadLibraryFile(loaded_, folder_, u".SGN", Descriptor, IgnoreException);
}

void TSGN_SgnReg::UnLoadSignLib(const String& Descriptor) { loaded_.Remove(Descriptor); }

void TSGN_SgnReg::StoreSignLib(const String& Descriptor, const String& FileName) const {
  if (const LibPtr lib = FindSignLib(Descriptor)) StoreLibraryCopy(*lib, FileName);
}

void TSGN_SgnReg::RefreshSignLib(const String& Descriptor, StavixPtr<TSClass_SignLib> SignLib) {
  if (!SignLib) return;
  // Put gets no separate key, so the descriptor has to be in the library beforehand. The tables
  // are also rebuilt before Put, because other threads may read the library afterwards.
  SignLib->SetDescriptor(Descriptor);
  SignLib->RebuildRuntimeTables();
  loaded_.Put(SgnShared(std::move(SignLib)));
}

TSGN_SgnReg::LibPtr TSGN_SgnReg::FindSignLib(StringView Descriptor) const { return loaded_.Find(Descriptor); }

std::vector<String> TSGN_SgnReg::LoadedDescriptors() const { return loaded_.Descriptors(); }

int TSGN_SgnReg::GetSignCount(StringView Descriptor) const {
  const LibPtr lib = FindSignLib(Descriptor);
  return lib ? lib->SignCount() : 0;
}

std::shared_ptr<const TSClass_ColorPalette> TSGN_SgnReg::GetColorTable(StringView Descriptor) const {
  // The result points at the palette but shares ownership of the library, so the palette stays
  // valid after an unload for as long as the caller holds it.
  if (LibPtr lib = FindSignLib(Descriptor)) return {lib, &lib->Colors()};
  // A pointer without an owner: it is not null, so callers can use it without a test, and
  // releasing it frees nothing.
  return {std::shared_ptr<const TSClass_ColorPalette>(), &StandardColorPalette()};
}

std::shared_ptr<const TSClass_ColorPalette> TSGN_SgnReg::GetUniqueColorTable(StringView Descriptor) const {
  if (LibPtr lib = FindSignLib(Descriptor)) return {lib, &lib->UniqueColors()};
  return {std::shared_ptr<const TSClass_ColorPalette>(), &StandardColorPalette()};
}

// The temporary shared pointer lives until the end of the full expression and so holds the library
// during the call; the one-line lookups below depend on this too.
int TSGN_SgnReg::GetColorCount(StringView Descriptor) const { return GetColorTable(Descriptor)->Count(); }
int TSGN_SgnReg::GetUniqueColorCount(StringView Descriptor) const {
  return GetUniqueColorTable(Descriptor)->Count();
}
String TSGN_SgnReg::GetColorName(StringView Descriptor, int Index) const {
  return GetColorTable(Descriptor)->GetColorName(Index);
}
uint32_t TSGN_SgnReg::GetColorByIndex(StringView Descriptor, int Index) const {
  return GetColorTable(Descriptor)->GetColor(Index);
}
int TSGN_SgnReg::GetColorIndexByName(StringView Descriptor, StringView ColorName) const {
  return GetColorTable(Descriptor)->GetColorIndexByName(ColorName);
}
int TSGN_SgnReg::GetColorIndexByColor(StringView Descriptor, uint32_t AColor) const {
  return GetColorTable(Descriptor)->GetColorIndexByColor(AColor);
}
uint32_t TSGN_SgnReg::GetUniqueColorByIndex(StringView Descriptor, int Index) const {
  return GetUniqueColorTable(Descriptor)->GetColor(Index);
}
int TSGN_SgnReg::GetUniqueColorIndexByColor(StringView Descriptor, uint32_t AColor) const {
  return GetUniqueColorTable(Descriptor)->GetColorIndexByColor(AColor);
}

String TSGN_SgnReg::GetSignName(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSignLib(Descriptor);
  return lib ? lib->GetSignNameByIndex(Index) : String();
}

int TSGN_SgnReg::GetSignIndexByName(StringView Descriptor, StringView SignName) const {
  const LibPtr lib = FindSignLib(Descriptor);
  return lib ? lib->GetSignIndexByName(SignName) : -1;
}

int TSGN_SgnReg::GetSignIndexByNumber(StringView Descriptor, uint16_t Number) const {
  const LibPtr lib = FindSignLib(Descriptor);
  return lib ? lib->GetSignIndexByNumber(Number) : 0;
}

std::shared_ptr<const TSClass_BasicSign> TSGN_SgnReg::GetSignByNumber(StringView Descriptor, uint16_t Number) const {
  const LibPtr lib = FindSignLib(Descriptor);
  const TSClass_BasicSign* sign = lib ? lib->GetSignByNumber(Number) : nullptr;
  if (!sign) return nullptr;
  return {lib, sign};
}

int32_t TSGN_SgnReg::GetSignNumberByIndex(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSignLib(Descriptor);
  return lib ? lib->GetSignNumberByIndex(Index) : -1;
}

TSgnDrawType TSGN_SgnReg::GetSignType(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSignLib(Descriptor);
  const TSClass_BasicSign* sign = lib ? lib->Sign(Index) : nullptr;
  return sign ? sign->SignType() : SgnNull;
}

TSgnDrawType TSGN_SgnReg::GetSignTypeByNumber(StringView Descriptor, uint16_t Number) const {
  // A number that no sign has maps to position 0 and gives the type of the first sign; a library
  // that is not loaded gives SgnNull.
  return GetSignType(Descriptor, GetSignIndexByNumber(Descriptor, Number));
}

// ----------------------------------------------------------------------------- the registry of the process

namespace {
std::unique_ptr<TSGN_SgnReg> gSignRegistry;
}  // namespace

TSGN_SgnReg* SignRegistry() { return gSignRegistry.get(); }

void CreateSignRegistry(const String& syslibFolder) {
  AddSignLibClasses();
  // The registry stays local until the steps that can raise are done, so a failure leaves
  // gSignRegistry as it was. The list is needed to check the default, and the standard library is
  // loaded first because InitializeDefaultSignTable falls back to its name without loading it.
  auto reg = std::make_unique<TSGN_SgnReg>(syslibFolder);
  reg->ReadSignList();
  reg->LoadSignLib(kStandardSignLib, false);
  reg->InitializeDefaultSignTable();
  gSignRegistry = std::move(reg);
  RegisterSignRegistryServices();
}

void FreeSignRegistry() {
  // The callbacks are withdrawn before the registry is destroyed, so other modules stop asking
  // first.
  TableSetLibraryServices().LoadSignLib = nullptr;
  DictionarySignServices().LoadSignLib = nullptr;
  LayerSignServices().SignTypeByNumber = nullptr;
  SignRegistryServices().DefaultSignTable = nullptr;
  SignRegistryServices().SignBackColor = nullptr;
  UnregisterSignHatchServices();  // the hatch fill
  gSignRegistry.reset();
}

void RegisterSignRegistryServices() {
  // Each answer asks the registry of the moment, so a registry replaced or
  // freed later is never reached through an old pointer.
  const auto load = [](const String& descriptor) {
    TSGN_SgnReg* r = SignRegistry();
    if (!r) throw EStavixError::CreateResFmt(1614, {descriptor});
    r->LoadSignLib(descriptor, false);
  };
  TableSetLibraryServices().LoadSignLib = load;
  DictionarySignServices().LoadSignLib = load;
  LayerSignServices().SignTypeByNumber = [](uint8_t trcDrv, int32_t signNumber) {
    const TSGN_SgnReg* r = SignRegistry();
    const TSClass_TranslationTypes* sets = TranslationTypes();
    // The range is tested before the cast: 65536 would otherwise turn into 0 and find sign 0.
    if (!r || !sets || signNumber < 0 || signNumber > std::numeric_limits<uint16_t>::max()) return 0;
    return int(r->GetSignTypeByNumber(sets->GetSignTable(trcDrv), uint16_t(signNumber)));
  };
  SignRegistryServices().DefaultSignTable = [] {
    const TSGN_SgnReg* r = SignRegistry();
    const String name = r ? r->DefaultSignTable() : String();
    return name.empty() ? String(kStandardSignLib) : name;
  };
  SignRegistryServices().SignBackColor = [](const String& signTab, uint16_t signNumber) {
    TSGN_SgnReg* r = SignRegistry();
    if (!r) return uint32_t(0xFFFFFF);
    // The library is loaded on demand; one that cannot be loaded answers
    // from the standard palette.
    r->LoadSignLib(signTab, true);
    // The position of a sign is also its index in the colour table, as CreateColorTab adds the
    // colours in sign order. An unknown number therefore gives the first sign's colour, and a
    // library that did not load gives entry 0 of the standard palette.
    return r->GetColorByIndex(signTab, r->GetSignIndexByNumber(signTab, signNumber));
  };
  RegisterSignHatchServices();  // the hatch fill: element fills and sign previews
  RegisterLayerFillServices();  // sample and consistency marks of "$Sampletypes" and "$Consistency"
}

}  // namespace stavix
