/*
 * Holds symbol libraries in memory and hands their symbols out by number, name or position. A
 * library fills its symbol list from a stream, from the text form or from a range of numbers, and
 * numb2Idx_ maps symbol numbers to positions in that list, so it has to be rebuilt once the
 * symbols change. The registry keeps libraries behind shared pointers and answers lookups by
 * descriptor, then by symbol. At start-up the registry is created, lists the library files, loads
 * the standard library and only then becomes the registry of the process, after which the table
 * sets can load libraries through it.
 */
#include "graphics/TS_SymbolLib.h"

#include <algorithm>
#include <filesystem>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SymbolLib, TS_Stavix)

void AddSymbolLibClasses() {
  // Later calls do nothing, so any entry point may call this first. If registration throws, the
  // flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddBasicVectorClasses();
    AddImplementedClass(TSClass_SymbolLib::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- the library

void TSClass_SymbolLib::InitProperties() {
  inherited::InitProperties();
  // The property numbers must match the accessors in the header: 1 the descriptor, 2 the display
  // name, 3 the symbol list.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_BasicSymbols>(3);
}

// The number index is no property, so the inherited code does not maintain it; it is derived
// afresh once the inherited call is done.
void TSClass_SymbolLib::SetDefaults() {
  inherited::SetDefaults();
  CreateNumberIdxTab(false);
}

// The copied positions would be meaningless for a different symbol list, so the index is built
// from this library's own symbols instead of being taken from the source.
void TSClass_SymbolLib::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  CreateNumberIdxTab(false);
}

TSTMIdf TSClass_SymbolLib::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kSymbolLibOldStreamClassId;
  return StreamIdentifierOfClass(u"TSClass_SymbolLib");
}

void TSClass_SymbolLib::LoadStavixClassFromStream(TStream& s) {
  // Only receives the out parameter of GetStmIdf; the value is not used here.
  int16_t oldId;
  LoadLibraryFromStream(*this, s, GetStmIdf(oldId), 61420);
}

int TSClass_SymbolLib::SymbolCount() const {
  const TSClass_BasicSymbols* symbols = Symbols();
  // A missing list counts as empty, so loops up to SymbolCount simply do not run.
  return symbols ? symbols->Count() : 0;
}

TSClass_BasicSymbol* TSClass_SymbolLib::Symbol(int index) const {
  const TSClass_BasicSymbols* symbols = Symbols();
  return symbols ? symbols->Symbol(index) : nullptr;
}

namespace {

using SymNumberIndex = std::vector<std::pair<uint16_t, int>>;

// Binary search, which relies on the index being sorted by number. lower_bound stops at the first
// entry not below the number, so equality must still be tested: with entries for 3 and 7, a search
// for 5 stops at 7 and gives end().
SymNumberIndex::const_iterator SymFindNumber(const SymNumberIndex& index, uint16_t number) {
  auto it = std::lower_bound(index.begin(), index.end(), number,
                             [](const std::pair<uint16_t, int>& e, uint16_t n) { return e.first < n; });
  return it != index.end() && it->first == number ? it : index.end();
}

}  // namespace

TSClass_BasicSymbol* TSClass_SymbolLib::GetSymbolByNumber(uint16_t Number) const {
  // The lookup sees the symbols as they were at the last CreateNumberIdxTab; after adding or
  // renumbering symbols, rebuild the index first.
  const auto it = SymFindNumber(numb2Idx_, Number);
  return it == numb2Idx_.end() ? nullptr : Symbol(it->second);
}

int TSClass_SymbolLib::GetSymbolIndexByNumber(uint16_t Number) const {
  const auto it = SymFindNumber(numb2Idx_, Number);
  // 0 is also the position of the first symbol; a caller that must tell the two apart uses
  // GetSymbolByNumber, which gives nullptr.
  return it == numb2Idx_.end() ? 0 : it->second;
}

int32_t TSClass_SymbolLib::GetSymbolNumberByIndex(int Index) const {
  const TSClass_BasicSymbol* symbol = Symbol(Index);
  // The result is wider than the 16-bit symbol number, so -1 cannot collide with a real number.
  return symbol ? int32_t(symbol->SymbolNumber()) : -1;
}

String TSClass_SymbolLib::GetSymbolNameByIndex(int Index) const {
  const TSClass_BasicSymbol* symbol = Symbol(Index);
  return symbol ? symbol->SymbolName() : String();
}

int TSClass_SymbolLib::GetSymbolIndexByName(StringView AName) const {
  for (int i = 0; i < SymbolCount(); ++i) {
    const TSClass_BasicSymbol* symbol = Symbol(i);
    if (symbol && SameText(symbol->SymbolName(), AName)) return i;
  }
  return -1;
}

// Collects pairs of number and position, sorts them by number and drops repeats. Numbers 7, 3, 7
// at positions 0, 1, 2 sort to (3,1), (7,0), (7,2) and leave (3,1), (7,0); with WithExc the second
// 7 raises instead.
void TSClass_SymbolLib::CreateNumberIdxTab(bool WithExc) {
  SymNumberIndex index;
  index.reserve(size_t(SymbolCount()));
  for (int i = 0; i < SymbolCount(); ++i) {
    if (const TSClass_BasicSymbol* symbol = Symbol(i)) index.emplace_back(symbol->SymbolNumber(), i);
  }
  // A stable sort keeps the first symbol of a number in front.
  std::stable_sort(index.begin(), index.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  SymNumberIndex unique;
  unique.reserve(index.size());
  for (const auto& e : index) {
    if (!unique.empty() && unique.back().first == e.first) {
      if (WithExc) throw EStavixError::CreateResFmt(1615, {int(e.first)});
      continue;
    }
    unique.push_back(e);
  }
  // The member is replaced last, so a raise above leaves the former index in place.
  numb2Idx_ = std::move(unique);
}

// ----------------------------------------------------------------------------- text form

namespace {

// The symbol being read.
struct SymTextSymbol {
  // Null until the first header line has been read.
  TSClass_BasicSymbol* Symbol = nullptr;
  String HeaderLine;
  int32_t HeaderLineNumber = 0;
};

// Both edges of the design square belong to it.
bool SymInSquare(int32_t v) { return v >= 0 && v <= 100; }

void SymCloseSymbol(const SymTextSymbol& current, int32_t& ActZeile) {
  const TSClass_BasicSymbol* symbol = current.Symbol;
  if (!symbol) return;
  if (symbol->FillDrawCommands()->Count() > 0 || symbol->EmptyDrawCommands()->Count() > 0) return;
  ActZeile = current.HeaderLineNumber + 1;
  LibraryTextError(1618, current.HeaderLine, ActZeile);
}

// "[Well#12]" gives the name Well and the number 12. Without "#" the number is the running count
// of headers, which also counts those with their own number: "[A#5]" followed by "[B]" gives B the
// number 2.
void SymReadHeader(TSClass_BasicSymbol& symbol, const String& line, int32_t runningCount) {
  // The text between the first "[" and the first "]"; empty without "]".
  String field;
  const size_t close = line.find(u']');
  if (close != String::npos) {
    const size_t open = StringView(line).substr(0, close).find(u'[');
    if (open != String::npos) field = line.substr(open + 1, close - open - 1);
  }
  const size_t hash = field.find(u'#');
  // Without "#" hash is npos, and substr then takes the whole field as the name.
  const String name = Ext_Str::Trim(StringView(field).substr(0, hash));
  const int32_t number = hash == String::npos ? runningCount : LibraryTextInt(StringView(field).substr(hash + 1));
  // The number is cut to 16 bits, so 65546 becomes 10. The substitute name is made from the same
  // cut value, so name and number agree: "[#12]" is named "12".
  symbol.SetSymbolNumber(uint16_t(number));
  symbol.SetSymbolName(name.empty() ? IntToStr(int64_t(uint16_t(number))) : name);
}

void SymReadCommand(TSClass_BasicSymbol& symbol, const String& line, int32_t lineNumber) {
  const TLibraryTextCommand command = ReadLibraryTextCommand(line, lineNumber);
  // The command word itself decides whether the command joins the filled or the empty drawing.
  TSClass_BasicDrawCommands* list = command.Word->Fill ? symbol.FillDrawCommands() : symbol.EmptyDrawCommands();
  const std::vector<int32_t>& a = command.Values;
  // Values that each lie within 0 to 100 can still describe a circle that leaves the square.
  // Centre 50, 50 with radius 30 spans 20 to 80 and passes; centre 80, 50 with the same radius
  // reaches 110 and raises.
  if (command.Word->CommandType == SymCircle && a.size() >= 3) {
    // The whole circle lies in the design square.
    if (a[0] - a[2] < 0 || a[0] + a[2] > 100 || a[1] - a[2] < 0 || a[1] + a[2] > 100)
      LibraryTextError(1618, line, lineNumber);
  }
  AddLibraryTextCommand(*list, command, SymInSquare, line, lineNumber);
}

}  // namespace

void TSClass_SymbolLib::CreateFromASCII(const std::vector<String>& Lines, int32_t& ActZeile) {
  SetDisplayName(u"STAVIX-SYMTAB");
  Symbols()->Clear();
  // The old positions refer to symbols just removed, so the index is emptied with them.
  numb2Idx_.clear();
  ActZeile = 0;
  try {
    ReadASCIILines(Lines, ActZeile);
  } catch (...) {
    // The symbols read so far stay; the index matches them.
    CreateNumberIdxTab(false);
    // The index above is rebuilt without raising on repeats, so the original error, which may
    // itself be a repeated number, reaches the caller.
    throw;
  }
}

void TSClass_SymbolLib::ReadASCIILines(const std::vector<String>& Lines, int32_t& ActZeile) {
  TSClass_BasicSymbols* symbols = Symbols();
  SymTextSymbol current;
  int32_t runningCount = 0;
  for (const String& line : Lines) {
    // Counts blank and comment lines too, so the number matches the position in the text.
    ++ActZeile;
    if (line.empty() || line[0] == u';') continue;
    // Tested before "=", so a line with "[" anywhere starts a new symbol even if it also holds
    // "=".
    if (line.find(u'[') != String::npos) {
      // The previous symbol is checked before current is overwritten, as its header line is needed
      // for the error.
      SymCloseSymbol(current, ActZeile);
      current = SymTextSymbol();
      current.Symbol = symbols->AddSymbol();
      current.HeaderLine = line;
      current.HeaderLineNumber = ActZeile;
      SymReadHeader(*current.Symbol, line, ++runningCount);
      continue;
    }
    // Command lines ahead of the first header are ignored, as are lines without "=".
    if (current.Symbol && line.find(u'=') != String::npos) SymReadCommand(*current.Symbol, line, ActZeile);
  }
  // No header follows the last symbol, so it is checked here.
  SymCloseSymbol(current, ActZeile);
  // A repeated number in the text is an error, unlike in the other rebuilds of the index.
  if (SymbolCount() > 0) CreateNumberIdxTab(true);
}

// ----------------------------------------------------------------------------- CGM export

void TSClass_SymbolLib::CreateCGM(const String& RootFolder) const {
  std::error_code ec;
  // A folder that already exists is no error here; ec is set only when creation fails.
  std::filesystem::create_directories(ToUtf8(RootFolder), ec);
  if (ec) throw EStavixError::CreateStr(FromUtf8(ec.message()) + u": " + RootFolder);
  // The export has its own progress display: requests run in parallel.
  TSAction progress;
  progress.Start(4182, SymbolCount() + 1, {});
  // Stops the progress display on every way out, including a raise while a file is written. It is
  // declared after progress and therefore destroyed before it.
  struct StopProgress {
    TSAction& Action;
    ~StopProgress() { Action.Stop(); }
  } stop{progress};
  for (int i = 0; i < SymbolCount(); ++i) {
    const TSClass_BasicSymbol* symbol = Symbol(i);
    if (!symbol) continue;
    progress.ActionTxtInc = symbol->SymbolName();
    progress.IncProgressPosition();
    std::vector<String> lines;
    symbol->CreateCGM(lines);
    String text;
    for (const String& l : lines) text += l + u"\r\n";
    // Symbol 12 of the library STAVDEF goes to STAVDEF_00012.cgm.
    Ext_Str::SaveTextFile(RootFolder + Descriptor() + u"_" + Ext_Str::IntToStrZeroPad(symbol->SymbolNumber(), 5) + u".cgm", text);
  }
}

// ----------------------------------------------------------------------------- the registry

namespace {

// Takes over sole ownership and makes it shared, so a library dropped by the registry lives on
// while someone holds it.
std::shared_ptr<TSClass_SymbolLib> SymShared(StavixPtr<TSClass_SymbolLib> lib) {
  return std::shared_ptr<TSClass_SymbolLib>(std::move(lib));
}

// A built-in library: symbols with numbers and names only.
std::shared_ptr<TSClass_SymbolLib> SymBuiltInLibrary(const char16_t* descriptor, int first, int last, int skipped) {
  AddSymbolLibClasses();
  auto lib = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  lib->SetDescriptor(descriptor);
  lib->SetDisplayName(descriptor);
  for (int n = first; n <= last; ++n) {
    if (n == skipped) continue;
    TSClass_BasicSymbol* symbol = lib->Symbols()->AddSymbol();
    symbol->SetSymbolNumber(uint16_t(n));
    symbol->SetSymbolName(IntToStr(n));
  }
  lib->CreateNumberIdxTab(false);
  return SymShared(std::move(lib));
}

}  // namespace

TSGN_SymReg::TSGN_SymReg(String systemLibraryFolder) : folder_(std::move(systemLibraryFolder)) {
  // The empty library, then the sets drawn by code: consistency marks
  // (there is no mark 42), sample marks and groundwater marks.
  std::shared_ptr<TSClass_SymbolLib> empty = SymBuiltInLibrary(kBuiltInSymbolLib, 0, 0, -1);
  // Replaces the name "0" given by the loop; it must happen before the library is moved into the
  // registry.
  empty->Symbol(0)->SetSymbolName(GetMessage(1617));
  loaded_.Put(std::move(empty));
  loaded_.Put(SymBuiltInLibrary(kSymbolSetConsistency, 1, 44, 42));
  loaded_.Put(SymBuiltInLibrary(kSymbolSetSampletypes, 0, 21, -1));
  loaded_.Put(SymBuiltInLibrary(kSymbolSetGroundwater, 0, 20, -1));
}

void TSGN_SymReg::ReadSymbList() {
  std::vector<String> names = ListLibraryFiles(folder_, u".SYM");
  // The sets drawn by code follow the files, in this order.
  names.push_back(kSymbolSetConsistency);
  names.push_back(kSymbolSetSampletypes);
  names.push_back(kSymbolSetGroundwater);
  // The folder is read before the lock is taken, so readers of the list wait only for the swap and
  // see either the old list or the complete new one.
  std::unique_lock lock(mutex_);
  symList_ = std::move(names);
}

std::vector<String> TSGN_SymReg::SYM_List() const {
  // Returns a copy made under the lock, so the caller can go through it while the list is
  // replaced.
  std::shared_lock lock(mutex_);
  return symList_;
}

void TSGN_SymReg::LoadSymbolLib(const String& Descriptor, bool IgnoreException) {
  AddSymbolLibClasses();
  LoadLibraryFile(loaded_, folder_, u".SYM", Descriptor, IgnoreException);
}

void TSGN_SymReg::UnLoadSymbolLib(const String& Descriptor) { loaded_.Remove(Descriptor); }

void TSGN_SymReg::StoreSymbolLib(const String& Descriptor, const String& FileName) const {
  // The local pointer keeps the library alive while it is saved, even if it is unloaded meanwhile.
  if (const LibPtr lib = FindSymbolLib(Descriptor)) StoreLibraryCopy(*lib, FileName);
}

void TSGN_SymReg::RefreshSymbolLib(const String& Descriptor, StavixPtr<TSClass_SymbolLib> SymbolLib) {
  if (!SymbolLib) return;
  // Descriptor and index are settled before Put, which gets no separate key and makes the library
  // visible to other threads, where it is handed out as const.
  SymbolLib->SetDescriptor(Descriptor);
  SymbolLib->CreateNumberIdxTab(false);
  loaded_.Put(SymShared(std::move(SymbolLib)));
}

TSGN_SymReg::LibPtr TSGN_SymReg::FindSymbolLib(StringView Descriptor) const { return loaded_.Find(Descriptor); }

std::vector<String> TSGN_SymReg::LoadedDescriptors() const { return loaded_.Descriptors(); }

int TSGN_SymReg::GetSymbolCount(StringView Descriptor) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  return lib ? lib->SymbolCount() : 0;
}

String TSGN_SymReg::GetSymbolName(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  return lib ? lib->GetSymbolNameByIndex(Index) : String();
}

int TSGN_SymReg::GetSymbolIndexByName(StringView Descriptor, StringView AName) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  return lib ? lib->GetSymbolIndexByName(AName) : -1;
}

int TSGN_SymReg::GetSymbolIndexByNumber(StringView Descriptor, uint16_t Number) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  return lib ? lib->GetSymbolIndexByNumber(Number) : -1;
}

int32_t TSGN_SymReg::GetSymbolNumberByIndex(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  return lib ? lib->GetSymbolNumberByIndex(Index) : -1;
}

TSGN_SymReg::SymbolPtr TSGN_SymReg::GetSymbolByNumber(StringView Descriptor, uint16_t Number) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  const TSClass_BasicSymbol* symbol = lib ? lib->GetSymbolByNumber(Number) : nullptr;
  if (!symbol) return nullptr;
  // The pointer addresses the symbol but shares ownership of the library, so the holder keeps the
  // whole library alive. The null case returns earlier, since a null symbol paired with lib would
  // still hold the library.
  return {lib, symbol};
}

TSGN_SymReg::SymbolPtr TSGN_SymReg::GetSymbolByIndex(StringView Descriptor, int Index) const {
  const LibPtr lib = FindSymbolLib(Descriptor);
  const TSClass_BasicSymbol* symbol = lib ? lib->Symbol(Index) : nullptr;
  if (!symbol) return nullptr;
  // Shares ownership of the library, as in GetSymbolByNumber.
  return {lib, symbol};
}

// ----------------------------------------------------------------------------- the registry of the process

namespace {
std::unique_ptr<TSGN_SymReg> gSymbolRegistry;
}  // namespace

TSGN_SymReg* SymbolRegistry() { return gSymbolRegistry.get(); }

void CreateSymbolRegistry(const String& syslibFolder) {
  AddSymbolLibClasses();
  // Built in a local pointer: if the standard library cannot be loaded, the raise leaves the
  // process registry as it was and the services unregistered.
  auto reg = std::make_unique<TSGN_SymReg>(syslibFolder);
  reg->ReadSymbList();
  reg->LoadSymbolLib(kStandardSymbolLib, false);
  gSymbolRegistry = std::move(reg);
  RegisterSymbolRegistryServices();
}

void FreeSymbolRegistry() {
  // The service is withdrawn before the registry goes, so the table sets no longer reach for it.
  TableSetLibraryServices().LoadSymbolLib = nullptr;
  gSymbolRegistry.reset();
}

void RegisterSymbolRegistryServices() {
  // The answer asks the registry of the moment, so a registry replaced or
  // freed later is never reached through an old pointer.
  TableSetLibraryServices().LoadSymbolLib = [](const String& descriptor) {
    // IgnoreException is false below, so a failed load reaches the table set as error 1614, the
    // same error as with no registry.
    TSGN_SymReg* r = SymbolRegistry();
    if (!r) throw EStavixError::CreateResFmt(1614, {descriptor});
    r->LoadSymbolLib(descriptor, false);
  };
}

}  // namespace stavix
