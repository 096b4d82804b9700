/*
 * Builds and keeps the lists of software builds and carries out and checks the file placements
 * each build asks for. A stored file name yields a source in the update folder and a destination
 * in the installation; DoAction backs up and copies, and IsDone later compares the Done flags with
 * the files on disk. The histories nest as major version, build and file action, with each list
 * owning its items. Paths come from the shared configuration, which may be absent, so the folder
 * look-ups test for null. A history must be loaded from its file before its last build can be
 * asked for.
 */
#include "model/TS_Updates.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixStreamTextMode.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "model/TS_UnitSystems.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_UpdateAction, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UpdateActions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BuildUpdate, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_BuildUpdates, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Updates, TS_Stavix)

// The build of this edition: version 8.00, parts 01 and 01; built 2026-12-01 12:00.
String OwnBuildNr() { return u"S8000101"; }
// Days since 1899-12-30 with the time as a fraction: 46357 is 2026-12-01 and .5 is noon. Change it
// together with the build number, since IsDone uses the time to decide between builds of equal
// number.
double OwnBuildTime() { return 46357.5; }

namespace {

// Null while there is no configuration, so callers must test the result before asking for a
// folder.
TSClass_StavixConfigSystem* ConfigSystem() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->GetConfigSystem() : nullptr;
}

// Stored names use "\" between folders; this system uses "/".
String Normalized(const String& name) { return Ext_Str::ReplaceChar(name, u'\\', u'/'); }

// Normalizes first, so both separators work: "BIN\x.dll" gives "x.dll", and a name without a
// folder comes back whole.
String FileNamePart(const String& name) {
  const String n = Normalized(name);
  const size_t at = n.rfind(u'/');
  return at == String::npos ? n : n.substr(at + 1);
}

bool IsProgramFile(const String& name) {
  const String part = FileNamePart(name);
  return part == kUpdateProgramFile || part == kUpdatePelkarFile;
}

// A name that would leave the folders it is placed in.
bool LeavesItsFolder(const String& name) {
  // Normalizing first means "..\x" is caught as well as "../x". An empty name, a leading slash and
  // a drive prefix such as "C:" count as leaving.
  const String n = Normalized(name);
  if (n.empty() || n[0] == u'/' || (n.size() > 1 && n[1] == u':')) return true;
  size_t start = 0;
  // Compares whole path segments, so "a/../b" is caught while "a..b/c" passes. The bound is <= so
  // that the empty segment after a trailing slash ends the loop normally.
  while (start <= n.size()) {
    size_t end = n.find(u'/', start);
    if (end == String::npos) end = n.size();
    if (n.compare(start, end - start, u"..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// Resolves the link Linux keeps to the running executable, which doesn't depend on the working
// directory. If the link can't be read the result is empty, and names built on it become relative.
String RunningProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? String() : IncludeTrailingPathDelimiter(FromUtf8(exe.parent_path().string()));
}

// Cuts a date to steps of 0.01 day, or 14.4 minutes, so small differences in stored times don't
// matter: 46357.5 and 46357.504 both give 4635750.
int64_t Hundredths(double dateTime) { return int64_t(std::trunc(dateTime * 100)); }

// Parses as 64 bits first, so a number beyond the 32-bit range raises EConvertError instead of
// being truncated.
int32_t StrictInt(const String& text) {
  int64_t v = 0;
  if (!TryStrToInt64(text, v) || v < INT32_MIN || v > INT32_MAX)
    throw EConvertError(u"'" + text + u"' is not a valid integer value");
  return int32_t(v);
}

// Characters from..to (counted from 1) as an integer.
int32_t BuildPart(const String& buildNr, size_t from, size_t to) {
  // From "S8000101", positions 2 to 4 give 800. A number too short to reach the start position
  // passes an empty text on to StrictInt.
  return StrictInt(buildNr.size() >= from ? buildNr.substr(from - 1, to - from + 1) : String());
}

template <class T>
T* AppendListItem(TS_Stavix& list) {
  // The item is created under the list, and release() hands its ownership over at the insert. The
  // returned pointer is only borrowed and ends with the item in the list.
  StavixPtr<TS_Stavix> made = TS_Stavix::CreateWithParent(T::StaticClassInfo(), &list);
  auto* item = static_cast<T*>(made.get());
  item->ParentStavix = &list;
  list.Insert(made.release());
  list.SetSortIDsByOrder();
  return item;
}

void LoadWithHeaderCheck(TS_Stavix& list, const String& fileName) {
  list.LoadStavixClassFromFile(ToUtf8(fileName), true);
}

}  // namespace

// Without a configuration this is the bare file name, relative to the working directory.
String LocalBuildsFile() {
  TSClass_StavixConfigSystem* system = ConfigSystem();
  return (system ? system->GetProgramDataFolder() : String()) + u"builds.sol";
}

// ----------------------------------------------------------------------------- update action

void TSClass_UpdateAction::InitProperties() {
  inherited::InitProperties();
  // The idents here must match the numbers used by the accessors in the header: 1 file name, 2
  // status, 3 error message, 4 file date, 5 update mode, 6 done, 7 and 8 the names.
  for (uint8_t ident : {1, 2, 3}) InitProperty<TS_PropertyString>(ident);
  InitProperty<TS_PropertyDateTime>(4);
  // Mode 2, which DoAction treats as an unconditional copy, is the initial value when the property
  // is newly set up.
  if (InitProperty<TS_PropertyByte>(5)) SetPVByte(5, 2);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyString>(8);
}

void TSClass_UpdateAction::SetFileDate(double v) { SetPVTDateTime(4, v); }

String TSClass_UpdateAction::GetSourceFile() const {
  TSClass_StavixConfigSystem* system = ConfigSystem();
  return (system ? system->UpdateFolder() : String()) + Normalized(FileName());
}

// The first folder of the stored name selects the target. With a configuration folder ending in
// "Config", "Config\a.ini" becomes that folder plus "a.ini". The first match wins, and an
// unmatched first folder is dropped before the rest goes under the program-data folder.
String TSClass_UpdateAction::GetDestFile() const {
  const String name = Normalized(FileName());
  // Program files go beside the running executable whatever folder their stored name carries, so
  // this test must precede the folder matching.
  if (IsProgramFile(name)) return RunningProgramFolder() + FileNamePart(name);
  TSClass_StavixConfigSystem* system = ConfigSystem();
  if (!system) return name;
  const size_t slash = name.find(u'/');
  const String first = slash == String::npos ? String() : name.substr(0, slash + 1);
  const String rest = slash == String::npos ? name : name.substr(slash + 1);
  const String folders[] = {system->SyslibFolder, system->ConfigFolder(), system->SourceFolder(),
                            system->PelkarFolder()};
  for (const String& folder : folders)
    if (!first.empty() && SameText(first, LastFolderName(folder) + u"/")) return IncludeTrailingPathDelimiter(folder) + rest;
  if (SameText(first, u"BIN/")) return system->GetProgramDataFolder() + u"BIN/" + rest;
  return system->GetProgramDataFolder() + rest;
}

// Runs in a fixed order: skip if already placed, refuse, back up, decide by mode, copy. Outcomes
// are left in Done and ErrorMsg, not returned.
void TSClass_UpdateAction::DoAction(const String& backupFolder) {
  const String dest = GetDestFile();
  // The Done flag alone isn't enough: if the destination has since disappeared, the file is placed
  // again.
  if (Done() && FileExists(dest)) return;
  const String source = GetSourceFile();
  // Our rule: nothing outside the installation's folders, and never the
  // running program.
  if (LeavesItsFolder(FileName()) || IsProgramFile(FileName())) {
    SetErrorMsg(GetMessageFmt(5637, {Variant(source)}));
    return;
  }
  if (!FileExists(source)) {
    SetErrorMsg(GetMessageFmt(3692, {Variant(source)}));
    return;
  }
  // Taken before any copying, since afterwards the destination would exist and a first placement
  // would look like a replacement.
  const bool destExists = FileExists(dest);
  if (destExists) {
    // The backup keeps the stored subfolders, so equal file names from different folders don't
    // collide. It is made even if the mode then decides against copying.
    const String backup = IncludeTrailingPathDelimiter(backupFolder) + Normalized(FileName());
    ForceFileDirectory(backup);
    CopyFileNormal(dest, backup);
  }
  const double sourceDate = GetFileDate(source);
  const double destDate = destExists ? GetFileDate(dest) : 0;
  const uint8_t rule = Updatemode();
  // A missing destination is filled in any mode. Otherwise mode 0 copies a source of equal or
  // later date, mode 1 only a later one, mode 2 regardless of date, and mode 3 leaves the existing
  // file.
  bool copy = !destExists;
  if (!copy) {
    if (rule == 0) copy = sourceDate >= destDate;
    else if (rule == 1) copy = sourceDate > destDate;
    else if (rule == 2) copy = true;
  }
  if (copy) {
    ForceFileDirectory(dest);
    CopyFileNormal(source, dest);
    SetDone(true);
  } else if ((rule == 0 && sourceDate < destDate) || (rule == 1 && sourceDate <= destDate) || rule == 3) {
    // Keeping the existing file is a finished result too: in mode 1 with equal dates nothing is
    // copied, yet the action is done.
    SetDone(true);
  }
  // Reached undone only for a mode above 3 with an existing destination, as no branch handles
  // that.
  if (!Done()) SetErrorMsg(GetMessageFmt(5637, {Variant(source)}));
}

// ----------------------------------------------------------------------------- update actions

void TSClass_UpdateActions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UpdateAction>();
}

String TSClass_UpdateActions::GetUserClassName() const { return GetMessage(5655); }

void TSClass_UpdateActions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_UpdateAction::StaticClassInfo();
}

TSClass_UpdateAction* TSClass_UpdateActions::Action(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_UpdateAction>() : nullptr;
}

void TSClass_UpdateActions::FillUpdateActionsFiles(const std::vector<String>& fileList) {
  // Appends without clearing, so calling it twice lists the files twice.
  for (const String& line : fileList) AppendListItem<TSClass_UpdateAction>(*this)->SetFileName(line);
}

void TSClass_UpdateActions::GetFileList(std::vector<String>& fileList) const {
  fileList.clear();
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UpdateAction* a = Action(i)) fileList.push_back(a->FileName());
}

// ----------------------------------------------------------------------------- build

void TSClass_BuildUpdate::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyDateTime>(3);
  InitStavixClass<TSClass_UpdateActions>(4);
  InitProperty<TS_PropertyString>(5);
}

void TSClass_BuildUpdate::SetBuildTime(double v) { SetPVTDateTime(3, v); }

// Looks for the text anywhere in the stored name, so "BIN\stavix.exe" matches "stavix.exe". Upper
// and lower case must agree.
bool TSClass_BuildUpdate::HasUpdateFile(const String& targetFile) const {
  TSClass_UpdateActions* actions = UpdateActions();
  for (int i = 0; actions && i < actions->Count(); ++i)
    if (TSClass_UpdateAction* a = actions->Action(i); a && a->FileName().find(targetFile) != String::npos) return true;
  return false;
}

bool TSClass_BuildUpdate::IsEqual(const TSClass_BuildUpdate* other) const {
  if (!other) return false;
  if (Version() != other->Version() || BuildNr() != other->BuildNr() || BuildTime() != other->BuildTime())
    return false;
  // The comparison works one way only, so it has to hold in both directions before the action
  // lists count as equal.
  return TS_Stavix::IsIdenticalOneWay(UpdateActions(), other->UpdateActions()) &&
         TS_Stavix::IsIdenticalOneWay(other->UpdateActions(), UpdateActions());
}

// Reads the whole history, appends a copy and writes it all back; a missing file starts a new
// history. Nothing checks whether the build is already there.
void TSClass_BuildUpdate::AddToLocalCollection() const {
  auto list = TS_Stavix::CreateRoot<TSClass_BuildUpdates>();
  const String file = LocalBuildsFile();
  if (FileExists(file)) LoadWithHeaderCheck(*list, file);
  list->AddCopy(*this);
  list->SaveStavixClassToFile(ToUtf8(file));
}

// Brings the Done flags into line with the files and returns whether all are set; a build without
// actions counts as done. The caller must save the list when shouldSave comes back true.
bool TSClass_BuildUpdate::IsDone(bool deleteFilesIfDone, bool& shouldSave) {
  shouldSave = false;
  bool allDone = true;
  TSClass_UpdateActions* actions = UpdateActions();
  const String own = OwnBuildNr();
  const auto ownIsNotOlder = [&] {
    const String nr = BuildNr();
    // Build numbers are compared as text, left to right, which suits their fixed width: "S8000101"
    // comes before "S8000102". Times decide only between equal numbers.
    return nr < own || (SameText(nr, own) && Hundredths(BuildTime()) <= Hundredths(OwnBuildTime()));
  };
  const auto ownIsOlder = [&] {
    const String nr = BuildNr();
    return nr > own || (SameText(nr, own) && Hundredths(BuildTime()) > Hundredths(OwnBuildTime()));
  };
  for (int i = 0; actions && i < actions->Count(); ++i) {
    TSClass_UpdateAction* a = actions->Action(i);
    if (!a) continue;
    // The main program is judged by build number, since DoAction refuses to copy it and file dates
    // would say nothing about the running build.
    const bool program = SameText(FileNamePart(a->FileName()), kUpdateProgramFile);
    const String source = a->GetSourceFile(), dest = a->GetDestFile();
    // Without both files there is nothing to compare, and the flag stays as it was. This keeps
    // finished actions done after the update folder has been deleted.
    const bool stamps = FileExists(source) && FileExists(dest);
    const double sourceDate = stamps ? GetFileDate(source) : 0, destDate = stamps ? GetFileDate(dest) : 0;
    if (!a->Done()) {
      const bool done = program ? ownIsNotOlder() : (stamps && sourceDate > 0 && sourceDate == destDate);
      if (done) {
        a->SetDone(true);
        shouldSave = true;
      }
    } else {
      const bool undone = program ? ownIsOlder() : (stamps && sourceDate > 0 && sourceDate != destDate);
      if (undone) {
        a->SetDone(false);
        shouldSave = true;
      }
    }
    if (a->Done()) a->SetErrorMsg(String());
    allDone = allDone && a->Done();
  }
  if (allDone && deleteFilesIfDone)
    if (TSClass_StavixConfigSystem* system = ConfigSystem(); system && DirectoryExists(system->UpdateFolder()))
      DeleteFolder(system->UpdateFolder());
  return allDone;
}

void TSClass_BuildUpdate::SetClassFileDates(const String& rootPath) {
  TSClass_UpdateActions* actions = UpdateActions();
  for (int i = 0; actions && i < actions->Count(); ++i) {
    TSClass_UpdateAction* a = actions->Action(i);
    if (!a) continue;
    // Uses the full stored name below rootPath, without the folder mapping of GetDestFile; a file
    // not found there gets date 0.
    const String file = IncludeTrailingPathDelimiter(rootPath) + Normalized(a->FileName());
    a->SetFileDate(FileExists(file) ? GetFileDate(file) : 0);
  }
}

int TSClass_BuildUpdate::CompareBuildNr(const String& buildNr) const {
  const String own = BuildNr();
  if (SameText(own, buildNr)) return 0;
  // Positions 7-8 outrank 5-6. Against an own "S8000201", the given "S8000101" ties on 800 and on
  // 01, then has 01 against 02, and the result is 1.
  const std::pair<size_t, size_t> parts[] = {{2, 4}, {7, 8}, {5, 6}};
  for (const auto& [from, to] : parts) {
    const int32_t given = BuildPart(buildNr, from, to), mine = BuildPart(own, from, to);
    if (given < mine) return 1;
    if (given > mine) return -1;
  }
  return -1;
}

// ----------------------------------------------------------------------------- builds

void TSClass_BuildUpdates::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_BuildUpdate>();
}

String TSClass_BuildUpdates::GetUserClassName() const { return GetMessage(5654); }

void TSClass_BuildUpdates::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_BuildUpdate::StaticClassInfo();
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
                                   TCollectionFrameButton::tcfbtn_Up, TCollectionFrameButton::tcfbtn_Down};
}

TSClass_BuildUpdate* TSClass_BuildUpdates::Build(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_BuildUpdate>() : nullptr;
}

TSClass_BuildUpdate* TSClass_BuildUpdates::AddCopy(const TSClass_BuildUpdate& build) {
  // The list owns the copy and the caller keeps the original, so later changes to one don't reach
  // the other.
  StavixPtr<TS_Stavix> copy = build.CreateCopy();
  auto* item = static_cast<TSClass_BuildUpdate*>(copy.get());
  item->ParentStavix = this;
  item->FIdent = 0;
  Insert(copy.release());
  SetSortIDsByOrder();
  return item;
}

bool TSClass_BuildUpdates::GetLocalBuildUpdates() {
  const String file = LocalBuildsFile();
  if (!FileExists(file)) return false;
  LoadWithHeaderCheck(*this, file);
  // False means either no history file or an empty one; callers can't tell them apart.
  return Count() > 0;
}

// Looks only at builds already in memory, so GetLocalBuildUpdates must have run first.
TSClass_BuildUpdate* TSClass_BuildUpdates::GetLastBuildUpdateFromLocal() const {
  return Count() > 0 ? Build(Count() - 1) : nullptr;
}

TSClass_BuildUpdate* TSClass_BuildUpdates::GetLastUpdateByUpdateFile(const String& updateFile, int countMinus) const {
  int skip = countMinus;
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_BuildUpdate* b = Build(i);
    if (!b || !b->HasUpdateFile(updateFile)) continue;
    // Only matching builds use up the count. If the first and third of three builds bring the
    // file, a countMinus of 1 passes over the third and returns the first.
    if (skip-- > 0) continue;
    return b;
  }
  return nullptr;
}

// ----------------------------------------------------------------------------- update lists

void TSClass_Updates::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_Update>();
}

String TSClass_Updates::GetUserClassName() const { return GetMessage(5653); }

void TSClass_Updates::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Update::StaticClassInfo();
}

void TSClass_Updates::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  LoadWithFirstVersionTextMode(s, GetStmIdf(oldId), [&] { inherited::LoadStavixClassFromStream(s); });
}

TSClass_Update* TSClass_Updates::Entry(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_Update>() : nullptr;
}

TSClass_Update* TSClass_Updates::FindMajorVersion(int majorVersion) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_Update* u = Entry(i); u && u->MajorVersion() == majorVersion) return u;
  return nullptr;
}

TSClass_BuildUpdate* TSClass_Updates::GetLastUpdateFromFileByUpdateFile(const String& fileName,
                                                                         const String& updateFile, int countMinus,
                                                                         int majorVersion) {
  if (!FileExists(fileName)) return nullptr;
  // Loads into this very object, so the build returned belongs to this list and must not outlive
  // it.
  LoadWithHeaderCheck(*this, fileName);
  TSClass_Update* entry = FindMajorVersion(majorVersion);
  auto* builds = entry ? dynamic_cast<TSClass_BuildUpdates*>(entry->GetBuildUpdates()) : nullptr;
  return builds ? builds->GetLastUpdateByUpdateFile(updateFile, countMinus) : nullptr;
}

TSClass_BuildUpdate* TSClass_Updates::GetLastBuildUpdate() const {
  // Tied to major version 8, as in OwnBuildNr; both need changing for a new major version.
  TSClass_Update* entry = FindMajorVersion(8);
  return entry ? static_cast<TSClass_BuildUpdate*>(entry->GetLastBuildUpdate()) : nullptr;
}

void TSClass_Updates::AddBuildUpdate(const TSClass_BuildUpdate* build) {
  if (!build) return;
  const String version = build->Version();
  // "8.00" gives 8, and a version without a dot is read whole. Text that is no integer raises
  // EConvertError before the list is touched.
  const int major = StrictInt(version.substr(0, version.find(u'.')));
  TSClass_Update* entry = FindMajorVersion(major);
  if (!entry) {
    entry = AppendListItem<TSClass_Update>(*this);
    entry->SetMajorVersion(uint8_t(major));
  }
  auto* builds = dynamic_cast<TSClass_BuildUpdates*>(entry->GetBuildUpdates());
  if (!builds) return;
  // The new build is compared only with the latest one that brings the main program; an equal one
  // is not added again.
  TSClass_BuildUpdate* last = builds->GetLastUpdateByUpdateFile(kUpdateProgramFile, 0);
  if (!last || !last->IsEqual(build)) builds->AddCopy(*build);
}

void AddUpdateClasses() {
  static std::once_flag once;
  // Repeated or simultaneous calls register the classes just once.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_UpdateAction::StaticClassInfo());
    AddImplementedClass(TSClass_UpdateActions::StaticClassInfo());
    AddImplementedClass(TSClass_BuildUpdate::StaticClassInfo());
    AddImplementedClass(TSClass_BuildUpdates::StaticClassInfo());
    AddImplementedClass(TSClass_Updates::StaticClassInfo());
  });
}

}  // namespace stavix
