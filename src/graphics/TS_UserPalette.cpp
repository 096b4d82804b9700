/*
 * Models user palettes, each made of named signs, lines, fonts and symbols plus a colour list, and
 * keeps the loaded ones in a process-wide registry. CreateUserPalettes reads the folder and the
 * active name from the settings, loads the palette files into a new registry object and then puts
 * it in place. Drawing code asks a palette for entries by style and index or name, or takes the
 * entry at kUserPaletteSelectionIndex. The registry owns the palettes, so pointers to them end
 * when it is reloaded or freed.
 */
#include "graphics/TS_UserPalette.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>

#include "core/EXT_REG.h"
#include "core/LegacyHooks.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixLoaded.h"
#include "graphics/TS_ColorPalette.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_GraphicSymbol.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "service/StavixServiceMainForm.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_NamedPaletteEntry, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedGraphicSign, TSClass_NamedPaletteEntry)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedLine, TSClass_NamedPaletteEntry)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedFont, TSClass_NamedPaletteEntry)
STAVIX_IMPLEMENT_CLASS(TSClass_NamedSymbol, TSClass_NamedPaletteEntry)
STAVIX_IMPLEMENT_CLASS(TSClass_PaletteEntries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicSignPalette, TSClass_PaletteEntries)
STAVIX_IMPLEMENT_CLASS(TSClass_LinePalette, TSClass_PaletteEntries)
STAVIX_IMPLEMENT_CLASS(TSClass_FontPalette, TSClass_PaletteEntries)
STAVIX_IMPLEMENT_CLASS(TSClass_SymbolPalette, TSClass_PaletteEntries)
STAVIX_IMPLEMENT_CLASS(TSClass_UserPalette, TS_Stavix)

void AddUserPaletteClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The content classes come before the entries and palettes that create children of them.
    AddColorPaletteClasses();
    AddGraphicSignClasses();
    AddLineClasses();
    AddFontClasses();
    AddGraphicSymbolClasses();
    // The shared bases TSClass_NamedPaletteEntry and TSClass_PaletteEntries are left out, since
    // the code here creates objects of the concrete kinds.
    for (const TS_ClassInfo* c :
         {&TSClass_NamedGraphicSign::StaticClassInfo(), &TSClass_NamedLine::StaticClassInfo(),
          &TSClass_NamedFont::StaticClassInfo(), &TSClass_NamedSymbol::StaticClassInfo(),
          &TSClass_GraphicSignPalette::StaticClassInfo(), &TSClass_LinePalette::StaticClassInfo(),
          &TSClass_FontPalette::StaticClassInfo(), &TSClass_SymbolPalette::StaticClassInfo(),
          &TSClass_UserPalette::StaticClassInfo()})
      AddImplementedClass(*c);
  });
}

// ----------------------------------------------------------------------------- entries

void TSClass_NamedPaletteEntry::InitProperties() {
  inherited::InitProperties();
  // Slot 1 holds the name in all entry kinds, and the derived classes put their content into slot
  // 2. A new slot needs a number that neither level uses.
  InitProperty<TS_PropertyString>(1);
}

void TSClass_NamedPaletteEntry::SetUserClassName(const String& name) {
  // An empty name becomes message 1042, the same text that SetDefaults gives a new entry, so
  // renaming does not leave an entry nameless.
  SetEntryName(name.empty() ? GetMessage(1042) : name);
}

namespace {
// Lets each kind show its own fallback text: 1561 for a sign, 1025 for a line, 1022 for a font and
// 1042 for a palette.
String NameOr(const String& name, uint16_t message) { return name.empty() ? GetMessage(message) : name; }
}  // namespace

void TSClass_NamedGraphicSign::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicSign>(2);
}
String TSClass_NamedGraphicSign::GetUserClassName() const { return NameOr(EntryName(), 1561); }
TSClass_GraphicSign* TSClass_NamedGraphicSign::GraphicSign() const { return GetChild<TSClass_GraphicSign>(2); }

void TSClass_NamedGraphicSign::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // The sign's definition and colours are hung directly below the entry, with no node for the sign
  // itself. A part that is null is passed over.
  if (const TSClass_GraphicSign* sign = GraphicSign())
    for (TS_Stavix* node : {static_cast<TS_Stavix*>(sign->SignDefs()), static_cast<TS_Stavix*>(sign->Colors())})
      if (node) TreeViewUI_AddChildClass(node);
}

void TSClass_NamedLine::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Line>(2);
}
String TSClass_NamedLine::GetUserClassName() const { return NameOr(EntryName(), 1025); }
TSClass_Line* TSClass_NamedLine::Line() const { return GetChild<TSClass_Line>(2); }

void TSClass_NamedFont::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Font>(2);
}
String TSClass_NamedFont::GetUserClassName() const { return NameOr(EntryName(), 1022); }
TSClass_Font* TSClass_NamedFont::Font() const { return GetChild<TSClass_Font>(2); }

void TSClass_NamedSymbol::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicSymbol>(2);
}
TSClass_GraphicSymbol* TSClass_NamedSymbol::Symbol() const { return GetChild<TSClass_GraphicSymbol>(2); }

void TSClass_NamedSymbol::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  // Works as for signs, with the symbol's definition and its outline as the two nodes.
  if (const TSClass_GraphicSymbol* symbol = Symbol())
    for (TS_Stavix* node : {static_cast<TS_Stavix*>(symbol->SymbolDefs()), static_cast<TS_Stavix*>(symbol->SignOutLine())})
      if (node) TreeViewUI_AddChildClass(node);
}

// ----------------------------------------------------------------------------- palettes of one kind

void TSClass_PaletteEntries::SetDefaults() {
  inherited::SetDefaults();
  // A filled list keeps its entries. An empty one gets a single entry of the class EntryClass()
  // names, which lets this method serve the four palette kinds; the cast needs that class to
  // derive from TSClass_NamedPaletteEntry.
  if (Count() == 0) {
    auto* e = static_cast<TSClass_NamedPaletteEntry*>(AddClassToCollection(EntryClass()));
    e->SetEntryName(GetMessage(1042));
  }
  // Runs for filled lists too, so their sort ids are set anew from the current order.
  SetSortIDsByOrder();
}

void TSClass_PaletteEntries::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &EntryClass();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  // The same lower limit that SetDefaults and the CheckMinOne methods restore.
  options.MinItemCount = 1;
}

// The range check lets the Selected methods ask for a fixed index in a palette that may be
// shorter; they then get nullptr.
TSClass_NamedPaletteEntry* TSClass_PaletteEntries::Entry(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(Index);
  return o ? o->As<TSClass_NamedPaletteEntry>() : nullptr;
}

// Empty slots add no name, so a position in the result equals the entry index as long as each slot
// holds an entry.
std::vector<String> TSClass_PaletteEntries::EntryNames() const {
  std::vector<String> names;
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_NamedPaletteEntry* e = Entry(i)) names.push_back(e->EntryName());
  return names;
}

// Case is ignored, and among entries of the same name the lowest index wins.
int TSClass_PaletteEntries::IndexOfName(StringView AName) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_NamedPaletteEntry* e = Entry(i); e && SameText(e->EntryName(), AName)) return i;
  return -1;
}

void TSClass_GraphicSignPalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedGraphicSign>();
}
String TSClass_GraphicSignPalette::GetUserClassName() const { return GetMessage(1172); }

void TSClass_LinePalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedLine>();
}
String TSClass_LinePalette::GetUserClassName() const { return GetMessage(1164); }

void TSClass_FontPalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedFont>();
}
String TSClass_FontPalette::GetUserClassName() const { return GetMessage(3261); }

void TSClass_SymbolPalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedSymbol>();
}
String TSClass_SymbolPalette::GetUserClassName() const { return GetMessage(2557); }

// ----------------------------------------------------------------------------- the user palette

void TSClass_UserPalette::InitProperties() {
  inherited::InitProperties();
  // The numbers tie the slots to their accessors: ColorPalette() asks for child 3, the slot filled
  // below. Changing a number on one side alone would make the lookup miss its child.
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_GraphicSignPalette>(2);
  InitStavixClass<TSClass_ColorPalette>(3);
  InitStavixClass<TSClass_LinePalette>(4);
  InitStavixClass<TSClass_FontPalette>(5);
  InitStavixClass<TSClass_SymbolPalette>(6);
  // With these defaults, applying a sign passes on its sign colour and leaves the target's
  // background colour as it was. The values are written when the Init call returns true.
  if (InitProperty<TS_PropertyByte>(7)) SetAssignSignColor(true);
  if (InitProperty<TS_PropertyByte>(8)) SetAssignSymbolOutLine(true);
  if (InitProperty<TS_PropertyByte>(9)) SetAssignBackColor(false);
}

String TSClass_UserPalette::GetUserClassName() const { return NameOr(PaletteName(), 1042); }

TSClass_ColorPalette* TSClass_UserPalette::ColorPalette() const { return GetChild<TSClass_ColorPalette>(3); }

TSTMIdf TSClass_UserPalette::GetStmIdf(int16_t& oldStreamClassId) const {
  TSTMIdf idf = inherited::GetStmIdf(oldStreamClassId);
  // Replaces the id that the inherited method may have set, so it has to follow that call.
  oldStreamClassId = 1616;
  return idf;
}

void TSClass_UserPalette::LoadStavixClassFromStream(TStream& s) {
  // Fetched before the header shows which branch runs; the conversion branch and version 2 go on
  // without it.
  const uint8_t pendingMode = TakePendingTextMode();
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  // Remembered because reading the header moves the stream, while the converter has to start at
  // the header again.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  // Major versions 0 and 1 need the registered converter, and without one the load ends with
  // message 1631. Later versions are read directly.
  if (v.VHi <= 1) {
    const auto& convert = LegacyConversionHooks().ConvertUserPalette;
    if (!convert) throw EStavixError::CreateRes(1631);
    s.SetPosition(start);
    ConvertLegacyRecord(s, *this, convert);
  } else {
    // Version 2 holds 8-bit texts; the mode applies to this reading only.
    const uint8_t mode = v.VHi == 2 ? uint8_t(0) : pendingMode;
    // The stored data is read into a TS_StavixLoaded, from which the callback rebuilds this
    // palette. A version 2 file passes mode 0 whatever was pending, a version 3 file the pending
    // mode.
    TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
  }
  // Both branches meet here because the library names are known once the entries are in place.
  CheckLoadSgnSymTabs();
}

namespace {

// One default entry named "untitled" in an empty palette.
void EnsureOneEntry(TSClass_PaletteEntries* entries) {
  // Filled palettes are passed over, since SetDefaults would also renumber their sort ids. A null
  // palette is accepted.
  if (entries && entries->Count() == 0) entries->SetDefaults();
}

}  // namespace

void TSClass_UserPalette::CheckMinOneSign() { EnsureOneEntry(SignPalette()); }
void TSClass_UserPalette::CheckMinOneLine() { EnsureOneEntry(LinePalette()); }
void TSClass_UserPalette::CheckMinOneFont() { EnsureOneEntry(FontPalette()); }
void TSClass_UserPalette::CheckMinOneSymbol() { EnsureOneEntry(SymbolPalette()); }

// Requests the libraries that the sign and symbol entries refer to. A kind whose registry does not
// exist is skipped as a whole, and entries with an empty library name are skipped one by one.
void TSClass_UserPalette::CheckLoadSgnSymTabs() const {
  if (const TSClass_GraphicSignPalette* signs = SignPalette(); signs && SignRegistry())
    for (int i = 0; i < signs->Count(); ++i) {
      const auto* e = signs->ObjectAt(i)->As<TSClass_NamedGraphicSign>();
      const TSClass_GraphicSign* g = e ? e->GraphicSign() : nullptr;
      // The request is made per entry, so two signs from one library ask for it twice.
      if (g && g->SignDefs() && !g->SignDefs()->SignTab().empty())
        SignRegistry()->LoadSignLib(g->SignDefs()->SignTab(), true);
    }
  if (const TSClass_SymbolPalette* symbols = SymbolPalette(); symbols && SymbolRegistry())
    for (int i = 0; i < symbols->Count(); ++i) {
      const auto* e = symbols->ObjectAt(i)->As<TSClass_NamedSymbol>();
      const TSClass_GraphicSymbol* g = e ? e->Symbol() : nullptr;
      if (g && !g->SymbolTab().empty()) SymbolRegistry()->LoadSymbolLib(g->SymbolTab(), true);
    }
}

// Writes back to the path that LoadPalettes stored, which for the fallback palette is USER.PAL in
// the search folder.
void TSClass_UserPalette::SaveChanges() { SaveStavixClassToFile(ToUtf8(PaletteFileName)); }

// Returns the common base, so counting and name lookups share one path for four kinds. Colours
// have a palette type of their own: callers test sbsUsrColor first, because here it ends in
// nullptr like an unknown style.
const TSClass_PaletteEntries* TSClass_UserPalette::EntriesOf(TSignStyle ASgnStyle) const {
  switch (ASgnStyle) {
    case sbsUsrFill: return SignPalette();
    case sbsUsrLine: return LinePalette();
    case sbsUsrFont: return FontPalette();
    case sbsUsrSymb: return SymbolPalette();
    default: return nullptr;
  }
}

int TSClass_UserPalette::PaletteCount(TSignStyle ASgnStyle) const {
  if (ASgnStyle == sbsUsrColor) return ColorPalette() ? ColorPalette()->Count() : 0;
  const TSClass_PaletteEntries* p = EntriesOf(ASgnStyle);
  return p ? p->Count() : 0;
}

// Names are appended, and entries already in List stay in front.
void TSClass_UserPalette::GetPaletteEntryNames(TSignStyle ASgnStyle, std::vector<String>& List) const {
  if (ASgnStyle == sbsUsrColor) {
    if (const TSClass_ColorPalette* c = ColorPalette())
      for (int i = 0; i < c->Count(); ++i) List.push_back(c->GetColorName(i));
    return;
  }
  if (const TSClass_PaletteEntries* p = EntriesOf(ASgnStyle))
    for (const String& n : p->EntryNames()) List.push_back(n);
}

String TSClass_UserPalette::GetEntryNameByIdx(TSignStyle ASgnStyle, int Index) const {
  if (ASgnStyle == sbsUsrColor) return ColorPalette() ? ColorPalette()->GetColorName(Index) : String();
  const TSClass_PaletteEntries* p = EntriesOf(ASgnStyle);
  const TSClass_NamedPaletteEntry* e = p ? p->Entry(Index) : nullptr;
  return e ? e->EntryName() : String();
}

// The result -1 covers a name that is not found, a missing palette and a style without one.
int TSClass_UserPalette::GetEntryIndexByName(TSignStyle ASgnStyle, StringView AName) const {
  if (ASgnStyle == sbsUsrColor) return ColorPalette() ? ColorPalette()->GetColorIndexByName(AName) : -1;
  const TSClass_PaletteEntries* p = EntriesOf(ASgnStyle);
  return p ? p->IndexOfName(AName) : -1;
}

// Each link of the chain can be absent: the palette, the entry at the selection index, or an entry
// of the expected class. All of these give nullptr, so callers need one test; the three methods
// below work alike.
TSClass_GraphicSign* TSClass_UserPalette::SelectedGraphicSign() const {
  const TSClass_PaletteEntries* p = SignPalette();
  TSClass_NamedPaletteEntry* e = p ? p->Entry(kUserPaletteSelectionIndex) : nullptr;
  const auto* n = e ? e->As<TSClass_NamedGraphicSign>() : nullptr;
  return n ? n->GraphicSign() : nullptr;
}

TSClass_Line* TSClass_UserPalette::SelectedLine() const {
  const TSClass_PaletteEntries* p = LinePalette();
  TSClass_NamedPaletteEntry* e = p ? p->Entry(kUserPaletteSelectionIndex) : nullptr;
  const auto* n = e ? e->As<TSClass_NamedLine>() : nullptr;
  return n ? n->Line() : nullptr;
}

TSClass_Font* TSClass_UserPalette::SelectedFont() const {
  const TSClass_PaletteEntries* p = FontPalette();
  TSClass_NamedPaletteEntry* e = p ? p->Entry(kUserPaletteSelectionIndex) : nullptr;
  const auto* n = e ? e->As<TSClass_NamedFont>() : nullptr;
  return n ? n->Font() : nullptr;
}

TSClass_GraphicSymbol* TSClass_UserPalette::SelectedSymbol() const {
  const TSClass_PaletteEntries* p = SymbolPalette();
  TSClass_NamedPaletteEntry* e = p ? p->Entry(kUserPaletteSelectionIndex) : nullptr;
  const auto* n = e ? e->As<TSClass_NamedSymbol>() : nullptr;
  return n ? n->Symbol() : nullptr;
}

uint32_t TSClass_UserPalette::SelectedColor() const {
  const TSClass_ColorPalette* c = ColorPalette();
  const TSClass_NamedColor* e = c ? c->Entry(kUserPaletteSelectionIndex) : nullptr;
  // Without a selected colour the answer is white, which reads the same in either byte order.
  return e ? e->Color() : 0xFFFFFF;
}

// Applies the selected sign in two separate steps, first the pattern and then the colours, and
// returns true when at least one took effect. With the default options a brush sign on a symbol
// passes on its definition, pen width and sign colour, while the background colour stays.
bool TSClass_UserPalette::SelectedGraphicSignToSign(TSClass_GraphicSign& DestSign, TSL_OType ObjType) const {
  const TSClass_GraphicSign* src = SelectedGraphicSign();
  // Both parts are read further down, so an incomplete source is turned away before the target is
  // touched.
  if (!src || !src->SignDefs() || !src->Colors()) return false;
  bool result = false;
  // A symbol takes the pattern from brush signs alone, other object types from any sign. When the
  // pattern is refused, the colour step can still run and make the result true.
  const bool take = ObjType != SLOT_Symbol || src->SignDefs()->SignType() == FTSL_Brush;
  if (take && DestSign.SignDefs() && DestSign.Colors()) {
    DestSign.SignDefs()->AssignClass(src->SignDefs());
    DestSign.Colors()->SetPenWidth(src->Colors()->PenWidth());
    result = true;
  }
  // With both options off the target keeps its own colours and its user-defined flag.
  if ((AssignBackColor() || AssignSignColor()) && DestSign.Colors()) {
    DestSign.Colors()->SetUserDefined(true);
    // Colour and transparency go together, so the target does not combine the new background with
    // its old transparency.
    if (AssignBackColor()) {
      DestSign.Colors()->SetBackColor(src->Colors()->BackColor());
      DestSign.Colors()->SetTransparent(src->Colors()->Transparent());
    }
    if (AssignSignColor()) DestSign.Colors()->SetSignColor(src->Colors()->SignColor());
    result = true;
  }
  return result;
}

// ----------------------------------------------------------------------------- the registry

namespace {

// Guards the gRegistry pointer; the list inside a registry object has its own mutex_.
std::mutex gRegistryMutex;
std::unique_ptr<TSRF_UserPalettesREG> gRegistry;

// Setting bit 0x20 lowers an ASCII letter, as 'P' (0x50) becomes 'p' (0x70), without using the
// locale. The length of 4 counts the dot, so ".pal" and ".PAL" match and ".pals" does not.
bool IsPaletteFile(const std::filesystem::path& p) {
  const std::string ext = p.extension().string();
  return ext.size() == 4 && ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'a' &&
         (ext[3] | 0x20) == 'l';
}

}  // namespace

// Collects the palettes in local variables and takes the lock just for the final exchange, so
// readers see either the old list or the new one. The exchange frees the old palettes, and
// pointers to them must be dropped before a reload.
void TSRF_UserPalettesREG::LoadPalettes(const String& SearchPath, const String& ActivePal) {
  std::vector<StavixPtr<TSClass_UserPalette>> loaded;
  int active = 0;
  if (!SearchPath.empty()) {
    try {
      std::vector<std::filesystem::path> files;
      // With an error code a folder that cannot be opened does not throw; the loop ends without
      // files and the fallback below steps in.
      std::error_code ec;
      for (std::filesystem::directory_iterator it(ToUtf8(SearchPath), ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && IsPaletteFile(it->path())) files.push_back(it->path());
      // Directory iteration has no specified order. Sorting gives a palette the same index on each
      // run over the same files.
      std::sort(files.begin(), files.end());
      for (const std::filesystem::path& f : files) {
        auto pal = TS_Stavix::CreateRoot<TSClass_UserPalette>();
        // Set before loading because the log text needs the path when the load fails, and
        // SaveChanges needs it later.
        pal->PaletteFileName = FromUtf8(f.string());
        try {
          pal->LoadStavixClassFromFile(f.string());
        } catch (const std::exception& e) {
          ServiceEventLog_Information(u"User palette left out: " + pal->PaletteFileName);
          ServiceEventLog_Error(e);
          // A file that fails costs its own palette and leaves the rest of the search running.
          continue;
        }
        // Taken before the push, size() is the index this palette is about to get: after two
        // loaded palettes it is 2. Among equal names the last one wins, and without a match index
        // 0 stays active.
        if (SameText(pal->PaletteName(), ActivePal)) active = int(loaded.size());
        loaded.push_back(std::move(pal));
      }
    } catch (const std::exception& e) {
      // Any other failure ends the search with what was loaded.
      ServiceEventLog_Error(e);
    }
  }
  // Covers an empty path, a folder without palette files and files that all failed, so the list
  // holds at least one palette after this call. The path is joined as it stands and has to end in
  // a delimiter.
  if (loaded.empty()) {
    auto pal = TS_Stavix::CreateRoot<TSClass_UserPalette>();
    pal->PaletteFileName = SearchPath + u"USER.PAL";
    loaded.push_back(std::move(pal));
    active = 0;
  }
  std::lock_guard lock(mutex_);
  palettes_ = std::move(loaded);
  active_ = active;
}

int TSRF_UserPalettesREG::Count() const {
  std::lock_guard lock(mutex_);
  return int(palettes_.size());
}

// The lock covers the lookup and not the use of the result, which stays valid until the next
// LoadPalettes or the end of the registry.
TSClass_UserPalette* TSRF_UserPalettesREG::Palette(int Index) const {
  std::lock_guard lock(mutex_);
  return Index >= 0 && Index < int(palettes_.size()) ? palettes_[size_t(Index)].get() : nullptr;
}

// Gives nullptr while no palettes have been loaded, because the range test fails on an empty list.
TSClass_UserPalette* TSRF_UserPalettesREG::ActivePalette() const {
  std::lock_guard lock(mutex_);
  return active_ >= 0 && active_ < int(palettes_.size()) ? palettes_[size_t(active_)].get() : nullptr;
}

int TSRF_UserPalettesREG::ActiveIndex() const {
  std::lock_guard lock(mutex_);
  return active_;
}

// Null before CreateUserPalettes and after FreeUserPalettes, so callers have to test it.
TSRF_UserPalettesREG* UserPalettes() {
  std::lock_guard lock(gRegistryMutex);
  return gRegistry.get();
}

void CreateUserPalettes() {
  // Comes first because loading the files creates objects of these classes.
  AddUserPaletteClasses();
  static const String kKey = u"ChildWindows\\GRFMAIN";
  static const String kSection = u"UserPalOpt";
  // Settings that are absent read as empty strings; an empty folder skips the search and leads to
  // the fallback palette.
  const String folder = ReadRegString(kKey, kSection, u"Directory", String());
  const String active = ReadRegString(kKey, kSection, u"Active", String());
  auto reg = std::make_unique<TSRF_UserPalettesREG>();
  reg->LoadPalettes(folder, active);
  // Locked after the files are read, so callers of UserPalettes() do not wait for the disk.
  std::lock_guard lock(gRegistryMutex);
  gRegistry = std::move(reg);
}

void FreeUserPalettes() {
  std::unique_ptr<TSRF_UserPalettesREG> old;
  {
    // The registry is moved out under the lock and destroyed after this block, so the palettes are
    // freed without holding the mutex.
    std::lock_guard lock(gRegistryMutex);
    old = std::move(gRegistry);
  }
}

}  // namespace stavix
