/*
 * Resolves a dictionary descriptor to a loaded dictionary, and keeps the registration items that
 * tell how each one is named and read. LoadDictionary looks in the loaded list first, then sends
 * database dictionaries to LoadDatabaseDictionary and the rest through NeedStreamDictionary to
 * LoadStreamDictionary, which reads the file and appends the result. PreLoadDictionaries feeds the
 * same file loader from background threads. The loaded list, the descriptors being loaded and the
 * loader bookkeeping each have their own mutex. Where two are held, loaderMutex_ or loadingMutex_
 * is taken before loadedMutex_, and new code has to keep that order.
 */
#include "dictionaries/TS_DictionaryRegistration.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_ObjectPath.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/DictionaryServices.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryRegistrationItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryRegistrationItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DictionaryRegistration, TS_Stavix)

namespace {

// Raises the error chain of the file loader for a file that does not exist.
[[noreturn]] void RaiseMissingFile(const String& fileName) {
  // The error is thrown and caught on the spot so that ReRaiseWithMessage has a caught exception
  // to extend. When LoadStreamDictionary calls this, its own handler catches the result again and
  // adds message 1745 with the descriptor.
  try {
    throw EStavixError::CreateResFmt(3692, {fileName});
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1686, -1, {fileName});
  }
}

// The parts are joined without a separator, so the folder must already end with one: "lib/" and
// "ABC" give "lib/ABC.SSD". The descriptor is not checked here; callers test it with
// IsPlainDictionaryDescriptor before they touch the file.
String DictionaryFileName(const String& folder, const String& descriptor) { return folder + descriptor + u".SSD"; }

}  // namespace

// ---------------------------------------------------------------- items

void TSClass_DictionaryRegistrationItem::InitProperties() {
  // The numbers are the property identifiers that the accessors in the header pass to GetPVString,
  // GetPVWord32 and the like, so number and type must agree on both sides. Property 6 is a byte
  // read as a boolean, and 7 to 10 are also written by number in CopyDictionariesByList.
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyWord16>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyString>(7);
  InitProperty<TS_PropertyString>(8);
  InitProperty<TS_PropertyString>(9);
  InitProperty<TS_PropertyString>(10);
  InitStavixClass<TSClass_LocalizeStrings>(11);
}

void TSClass_DictionaryRegistrationItem::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Dic_DatabaseSuccLoad = false;
  Dic_DatabaseLoadError.clear();
  Dic_DatabaseName.clear();
  Dic_UGLConfigDescriptor.clear();
  // Clearing the flag lets the background loaders try this item again after an earlier failure.
  ThreadLoaderException = false;
}

void TSClass_DictionaryRegistrationItem::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // The type test has to come before the static_cast, because the source arrives as the base
  // class. With a null or foreign source only the inherited part is assigned.
  // ThreadLoaderException is not taken over, so the target keeps its own record of failed
  // background loads.
  if (!source || !source->Is<TSClass_DictionaryRegistrationItem>()) return;
  auto* s = static_cast<const TSClass_DictionaryRegistrationItem*>(source);
  Dic_DatabaseSuccLoad = s->Dic_DatabaseSuccLoad;
  Dic_DatabaseLoadError = s->Dic_DatabaseLoadError;
  Dic_DatabaseName = s->Dic_DatabaseName;
  Dic_UGLConfigDescriptor = s->Dic_UGLConfigDescriptor;
}

int32_t TSClass_DictionaryRegistrationItem::GetHiddenResourceLanguage() const {
  return int32_t(TableSetResourceLanguage(LanguageID()));
}

TS_Stavix* TSClass_DictionaryRegistrationItem::ObjectPathFindItem(uint16_t, TSClass_StavixObjectPathItem&) {
  return nullptr;
}

String TSClass_DictionaryRegistrationItem::DisplayNameIPLocalized() const {
  // Without localized strings the default display name is returned as it is; otherwise it is
  // passed along as the fallback text for the item's language. DisplayNameUILocalized works the
  // same way with the UI string.
  auto* l = DisplayName_LocalizeStrings();
  return l ? l->BuildIPString(TableSetResourceLanguage(LanguageID()), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

String TSClass_DictionaryRegistrationItem::DisplayNameUILocalized() const {
  auto* l = DisplayName_LocalizeStrings();
  return l ? l->BuildUIString(TableSetResourceLanguage(LanguageID()), DisplayNameCLDefault()) : DisplayNameCLDefault();
}

void TSClass_DictionaryRegistrationItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DictionaryRegistrationItem>();
}

void TSClass_DictionaryRegistrationItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DictionaryRegistrationItem::StaticClassInfo();
}

String TSClass_DictionaryRegistrationItems::GetUserClassName() const { return GetMessage(5531); }

TSClass_DictionaryRegistrationItem* TSClass_DictionaryRegistrationItems::ItemAt(int index) const {
  // An index out of range and an element of another type both give nullptr, which is why the loops
  // over the items test each pointer before using it.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_DictionaryRegistrationItem>() ? static_cast<TSClass_DictionaryRegistrationItem*>(o)
                                                          : nullptr;
}

// ---------------------------------------------------------------- registration: persistence

void TSClass_DictionaryRegistration::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_DictionaryRegistrationItems>(1);
}

// The loader threads run a member function on this object, so they must have ended before its
// members go. Destroying a std::thread that is still joinable would also terminate the program.
TSClass_DictionaryRegistration::~TSClass_DictionaryRegistration() { StopDictionaryLoaders(); }

void TSClass_DictionaryRegistration::StopDictionaryLoaders() {
  std::unique_lock<std::mutex> lk(loaderMutex_);
  // Emptying the list first limits the wait to the loads already under way, since a loader that
  // finds no further descriptor ends. The wait releases loaderMutex_, which the loaders need in
  // order to sign off.
  FDictionaryLoadList.clear();
  loadersIdle_.wait(lk, [&] { return FDictionaryLoaders == 0; });
  JoinEndedLoaders();
}

void TSClass_DictionaryRegistration::FreeRuntimeFields() {
  // The loaders are stopped before the list is cleared; a load still running could otherwise
  // append a dictionary after the clear.
  StopDictionaryLoaders();
  {
    std::unique_lock<std::shared_mutex> lk(loadedMutex_);
    loadedDictionaries_.clear();
  }
  inherited::FreeRuntimeFields();
}

TSTMIdf TSClass_DictionaryRegistration::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 2051;
  return StreamIdentifierOfClass(u"TSClass_DictionaryRegistration");
}

void TSClass_DictionaryRegistration::LoadStavixClassFromStream(TStream& s) {
  auto& conv = DictionaryLegacyConverters().ConvertLegacyDictionaryRegistration;
  // With no converter set, an empty std::function is passed instead of a lambda that would call an
  // empty one. The lambda holds references to the local parameters and is therefore only valid
  // during this call.
  LoadStreamOrConvert(*this, s, conv ? std::function<void(TStream&)>([&](TStream& in) { conv(in, *this); }) : nullptr);
}

void TSClass_DictionaryRegistration::LoadStavixClassFromFile(const std::string& fileName, bool checkHeader) {
  bool have = bool(DictionaryLegacyConverters().ConvertLegacyDictionaryRegistration);
  inherited::LoadStavixClassFromFile(fileName, FileHeaderCheckNeeded(*this, fileName, checkHeader, have));
}

TS_Stavix* TSClass_DictionaryRegistration::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  // Only class id 878 is resolved to a dictionary here; other ids go to the base class. The
  // registration is checked before loading, so an unknown identifier marks the step invalid
  // without any file access, while a registered one is loaded on first use.
  if (classId != 878) return inherited::ObjectPathFindItem(classId, step);
  const String id = step.StavixObjectIdentifier();
  if (HasRegistrationItem(id)) {
    TSClass_Dictionary* d = LoadDictionary(id, nullptr);
    step.SetState(cpts_Successful, String());
    return d;
  }
  step.SetStateInvalidObjectIdentifier();
  return nullptr;
}

// ---------------------------------------------------------------- registration items

TSClass_DictionaryRegistrationItem* TSClass_DictionaryRegistration::GetRegistrationItemByDescriptor(
    StringView descriptor) const {
  // A linear search that ignores case and returns the first match. AddRegistrationItem does not
  // look for duplicates, so a second item with the same descriptor stays hidden behind the first.
  auto* items = RegistrationItems();
  for (int i = 0; i < items->Count(); ++i)
    if (auto* it = items->ItemAt(i); it && SameText(it->Descriptor(), descriptor)) return it;
  return nullptr;
}

TSClass_DictionaryRegistrationItem* TSClass_DictionaryRegistration::GetRegistrationItemByDisplayName(
    StringView displayName) const {
  auto* items = RegistrationItems();
  for (int i = 0; i < items->Count(); ++i)
    if (auto* it = items->ItemAt(i); it && SameText(it->DisplayNameCLDefault(), displayName)) return it;
  return nullptr;
}

TSClass_DictionaryRegistrationItem* TSClass_DictionaryRegistration::AddRegistrationItem(
    const String& descriptor, const String& displayName, const String& delimiters, uint32_t options,
    uint16_t languageId, const String& uglConfigDescriptor) {
  auto* it = static_cast<TSClass_DictionaryRegistrationItem*>(
      RegistrationItems()->AddClassToCollection(TSClass_DictionaryRegistrationItem::StaticClassInfo()));
  it->SetDescriptor(descriptor);
  it->SetDisplayNameCLDefault(displayName);
  it->SetDelimiters(delimiters);
  it->SetOptions(options);
  it->SetLanguageID(languageId);
  // A descriptor that is not empty makes Dic_UGLDict() true. Such an item is taken out before
  // DICREG.SYS is written, and its delimiters replace those of the dictionary file on loading.
  it->Dic_UGLConfigDescriptor = uglConfigDescriptor;
  return it;
}

void TSClass_DictionaryRegistration::RemoveRegistrationItemByDescriptor(StringView descriptor) {
  if (auto* it = GetRegistrationItemByDescriptor(descriptor)) RegistrationItems()->FreeI(it);
}

void TSClass_DictionaryRegistration::UpdateObjectRegistrationItem(const TSClass_DictionaryRegistrationItem& item) {
  auto* it = GetRegistrationItemByDescriptor(item.Descriptor());
  // An unknown descriptor is ignored, and the pointer comparison keeps an item that already
  // belongs to this registration from being assigned to itself.
  if (it && it != &item) it->AssignProperties(&item);
}

String TSClass_DictionaryRegistration::GetDictionaryName(StringView descriptor) const {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  return it ? it->DisplayNameCLDefault() : String();
}

String TSClass_DictionaryRegistration::GetDictionaryNameIPLocalized(StringView descriptor) const {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  return it ? it->DisplayNameIPLocalized() : String();
}

bool TSClass_DictionaryRegistration::IsSEP3Dictionary(StringView descriptor) const {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  return it && it->IsSEP3();
}

String TSClass_DictionaryRegistration::DatabaseLoadError(StringView descriptor) const {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  // A database load may write the error text from another thread. The returned string is copied
  // before the lock is released, so the caller gets a complete text.
  std::lock_guard<std::mutex> lk(databaseStateMutex_);
  return it ? it->Dic_DatabaseLoadError : String();
}

void TSClass_DictionaryRegistration::GetDictionaryNameDescList(std::vector<std::pair<String, TS_Stavix*>>& list) const {
  RegistrationItems()->GetCollectionItemNames(list);
}

bool TSClass_DictionaryRegistration::CanUseDictionary(StringView descriptor) {
  // A registered dictionary is usable when it can be loaded: it is loaded here
  // on first use, so a dictionary that no one has asked for yet is not
  // reported as unusable.
  if (auto* it = GetRegistrationItemByDescriptor(descriptor)) {
    // The load below is given no database, so a database dictionary counts as usable only when its
    // load from the database has already succeeded.
    if (it->IsDatabaseDictionary() && !DatabaseLoadSucceeded(descriptor)) return false;
    try {
      return LoadDictionary(String(descriptor), nullptr) != nullptr;
    } catch (const std::exception&) {
      return false;
    }
  }
  // Without a registration item there is nothing to load from; only a dictionary that is already
  // in the list and marked as in-memory counts.
  auto* d = GetDictionaryByDescriptor(descriptor);
  return d && d->GetDescription()->IsInMem();
}

void TSClass_DictionaryRegistration::SortRegistrationItems() { RegistrationItems()->SortUp(true); }

// ---------------------------------------------------------------- loaded dictionaries

TSClass_Dictionary* TSClass_DictionaryRegistration::GetDictionaryByDescriptor(StringView descriptor) const {
  // The shared lock lets lookups run side by side and covers the search only. The returned pointer
  // is not protected after that, so it must not be used past an unload of the same descriptor.
  // Adding other dictionaries does not disturb it, because the vector holds pointers and not the
  // objects.
  std::shared_lock<std::shared_mutex> lk(loadedMutex_);
  for (const auto& d : loadedDictionaries_)
    if (SameText(d->GetDescription()->Descriptor(), descriptor)) return d.get();
  return nullptr;
}

int TSClass_DictionaryRegistration::LoadedDictionaryCount() const {
  std::shared_lock<std::shared_mutex> lk(loadedMutex_);
  return int(loadedDictionaries_.size());
}

TSClass_Dictionary* TSClass_DictionaryRegistration::AddLoadedDictionary(StavixPtr<TSClass_Dictionary> dictionary) {
  // The pointer is read back under the same lock, as another thread could append right after it is
  // released. Descriptors are not compared here: lookups return the first match, so a caller that
  // replaces a dictionary has to unload the old one first.
  std::unique_lock<std::shared_mutex> lk(loadedMutex_);
  loadedDictionaries_.push_back(std::move(dictionary));
  return loadedDictionaries_.back().get();
}

TSClass_Dictionary* TSClass_DictionaryRegistration::LoadDictionary(const String& descriptor, TSDODatabase* database) {
  // Descriptors beginning with $ are not backed by a file. TOLVAN_PrepareDictionaries puts two of
  // them straight into the loaded list, where GetDictionaryByDescriptor finds them.
  if (!descriptor.empty() && descriptor[0] == u'$') return nullptr;
  if (auto* d = GetDictionaryByDescriptor(descriptor)) return d;
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  if (it && it->IsDatabaseDictionary()) return LoadDatabaseDictionary(descriptor, database);
  return NeedStreamDictionary(descriptor);
}

void TSClass_DictionaryRegistration::LoadDictionaryList(const std::vector<String>& descriptors,
                                                        TSDODatabase* database) {
  // The loads run one after another, and an exception from one of them leaves the remaining
  // descriptors unloaded.
  for (const String& d : descriptors) LoadDictionary(d, database);
}

TSClass_Dictionary* TSClass_DictionaryRegistration::NeedStreamDictionary(const String& descriptor) {
  {
    std::unique_lock<std::mutex> lk(loaderMutex_);
    // A caller waiting for a dictionary goes before the preloads: descriptors still queued are
    // dropped, and only loads already started are waited for. The dropped ones are read when
    // someone asks for them or preloads them again.
    FDictionaryLoadList.clear();
    loadersIdle_.wait(lk, [&] { return FDictionaryLoaders == 0; });
  }
  // One of the loaders just waited for may have read this very dictionary, so the list is searched
  // again before the file is opened.
  if (auto* d = GetDictionaryByDescriptor(descriptor)) return d;
  return LoadStreamDictionary(descriptor);
}

TSClass_Dictionary* TSClass_DictionaryRegistration::LoadStreamDictionary(const String& descriptor) {
  // The lookup ignores case, so the key must as well: requests for "abc" and "ABC" both use "ABC",
  // and the second waits instead of loading the file twice.
  const String key = UpperCaseAscii(descriptor);
  {
    // One load per descriptor: a second caller waits for the first.
    std::unique_lock<std::mutex> lk(loadingMutex_);
    for (;;) {
      // Both tests are repeated after each wake-up. If the other load succeeded, its dictionary is
      // found here; if it failed, the key is gone and this caller leaves the loop to try the load
      // itself.
      if (auto* d = GetDictionaryByDescriptor(descriptor)) return d;
      if (!loading_.count(key)) break;
      loadingDone_.wait(lk);
    }
    // The key is inserted under the same lock as the tests above, so two callers cannot both
    // decide to load.
    loading_.insert(key);
  }
  auto finish = [&] {
    std::lock_guard<std::mutex> lk(loadingMutex_);
    loading_.erase(key);
    loadingDone_.notify_all();
  };
  TSClass_Dictionary* result = nullptr;
  try {
    // File names are case-sensitive here: a registered dictionary's file is
    // spelled as its registration item names it.
    auto* registered = GetRegistrationItemByDescriptor(descriptor);
    // With an item registered as "Abc" and a request for "ABC", the file opened is "Abc.SSD",
    // while the loaded dictionary is given the descriptor "ABC".
    const String fileDescriptor = registered ? registered->Descriptor() : descriptor;
    const String fileName = DictionaryFileName(DictionarySystemLibraryFolder(), fileDescriptor);
    // A descriptor that is no plain file name is refused like a missing file.
    if (!IsPlainDictionaryDescriptor(fileDescriptor)) RaiseMissingFile(fileName);
    auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    dic->LoadStavixClassFromFile(ToUtf8(fileName), true);
    auto* desc = dic->GetDescription();
    // Later lookups and waiting callers compare this descriptor. Had the file carried a different
    // one, they would miss the dictionary and load it again.
    desc->SetDescriptor(descriptor);
    if (auto* it = registered) {
      desc->SetDisplayName(it->DisplayNameCLDefault());
      desc->SetAllowCodeChange(it->AllowCodeChange());
      desc->SetIsSEP3(it->IsSEP3());
      desc->SetIsKA4(it->IsKA4());
      // Only items with a configuration descriptor impose their delimiters; other dictionaries
      // keep those read from their file. PrepareDelimiters has to follow the change.
      if (it->Dic_UGLDict()) {
        desc->SetDelimiters(it->Delimiters());
        desc->PrepareDelimiters();
      }
    }
    // The dictionary joins the list before finish() wakes the waiting callers, so they find it at
    // once.
    result = AddLoadedDictionary(std::move(dic));
  } catch (const std::exception& e) {
    // The key must be released before the error is passed on, since ReRaiseWithMessage leaves the
    // function. Otherwise later requests for this descriptor would wait for a load that has
    // already ended.
    finish();
    ReRaiseWithMessage(e, 2, 1745, -1, {descriptor});
  }
  finish();
  return result;
}

void TSClass_DictionaryRegistration::UnLoadDictionary(StringView descriptor) {
  // Declared before the lock, so it is destroyed after it: the dictionary is freed when
  // loadedMutex_ is already released, and lookups are not held up by the clean-up.
  StavixPtr<TSClass_Dictionary> gone;
  std::unique_lock<std::shared_mutex> lk(loadedMutex_);
  for (auto i = loadedDictionaries_.begin(); i != loadedDictionaries_.end(); ++i)
    if (SameText((*i)->GetDescription()->Descriptor(), descriptor)) {
      gone = std::move(*i);
      loadedDictionaries_.erase(i);
      break;
    }
}

void TSClass_DictionaryRegistration::SaveDictionary(const String& descriptor, const String& folder) {
  TSClass_Dictionary* d = GetDictionaryByDescriptor(descriptor);
  if (!d) return;
  try {
    const String fileName = DictionaryFileName(folder, descriptor);
    if (!IsPlainDictionaryDescriptor(descriptor)) throw EStavixError::CreateResFmt(1709, {fileName});
    d->SaveStavixClassToFile(ToUtf8(fileName));
    // Saving such a dictionary also brings SHDGK5R up to date: it is loaded if necessary, takes
    // over the entries from the saved one and is written to the same folder. Both saves share the
    // handler below, so a failure of the second is reported under the first dictionary's name.
    if (d->GetDescription()->ZAZI_IsDGK5()) {
      TSClass_Dictionary* r = NeedStreamDictionary(u"SHDGK5R");
      r->ZAZI_ReplaceDGK5R(*d);
      r->SaveStavixClassToFile(ToUtf8(folder + u"SHDGK5R.SSD"));
    }
  } catch (const std::exception& e) {
    ReRaiseWithMessage(e, 2, 1868, -1, {d->GetDescription()->DisplayName()});
  }
}

void TSClass_DictionaryRegistration::SaveDictionaryRegistration(bool holdUGLDictionaries, bool refreshUGLDictionariesOnly,
                                                                const String& destinationFolder) {
  auto* items = RegistrationItems();
  std::vector<TSClass_DictionaryRegistrationItem*> kept;
  // Counting down keeps the remaining indexes right while items are deleted. Inserting at the
  // front of kept undoes the reversal, so the items come back in their former order. Those not
  // held are freed here and built anew by UGL_AddDictionaries.
  for (int i = items->Count() - 1; i >= 0; --i)
    if (auto* it = items->ItemAt(i); it && it->Dic_UGLDict()) {
      items->AtDelete(i);
      if (holdUGLDictionaries)
        kept.insert(kept.begin(), it);
      else
        StavixDeleter()(it);
    }
  RemoveRuntimeDictionaries();
  // The registration gets its ground-description and run-time items back
  // also when the write fails.
  auto restore = [&] {
    if (holdUGLDictionaries) {
      for (auto* it : kept) {
        it->ParentStavix = items;
        items->Insert(it);
      }
      kept.clear();
    } else {
      UGL_AddDictionaries();
    }
    AddRuntimeDictionaries();
  };
  try {
    // With refreshUGLDictionariesOnly nothing is written; the call then only removes and rebuilds
    // the items that are not stored in the file.
    if (!refreshUGLDictionariesOnly) SaveStavixClassToFile(ToUtf8(destinationFolder + u"DICREG.SYS"));
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void TSClass_DictionaryRegistration::CopyDictionariesByList(const std::vector<String>& descriptors,
                                                            const TSClass_DictionaryRegistration* sourceDICREG,
                                                            const String& sourceFolder, const String& destinationFolder) {
  if (!sourceDICREG) return;
  for (const String& desc : descriptors) {
    if (!IsPlainDictionaryDescriptor(desc)) continue;
    const String source = DictionaryFileName(sourceFolder, desc);
    // The file copy and the item copy are independent: a missing source file still lets the
    // registration item be taken over, and a file is copied even when the source registration has
    // no item for it.
    if (FileExists(source)) CopyFileIfNewer(source, DictionaryFileName(destinationFolder, desc), 0);
    auto* src = sourceDICREG->GetRegistrationItemByDescriptor(desc);
    if (!src) continue;
    auto* it = GetRegistrationItemByDescriptor(desc);
    if (!it) it = static_cast<TSClass_DictionaryRegistrationItem*>(RegistrationItems()->AddClassCopyToCollection(*src));
    // These four values are read before AssignClass overwrites them. For a database dictionary
    // whose source names a database source, they are put back, so an item that already existed
    // here keeps its own binding to table and fields.
    const String source7 = it->DatabaseSource(), code8 = it->DatabaseFieldCode(), long9 = it->DatabaseFieldLong(),
                 norm10 = it->DatabaseFieldNorm();
    it->AssignClass(src);
    if (it->IsDatabaseDictionary() && !src->DatabaseSource().empty()) {
      it->SetPVString(7, source7);
      it->SetPVString(8, code8);
      it->SetPVString(9, long9);
      it->SetPVString(10, norm10);
    }
  }
}

void TSClass_DictionaryRegistration::CreateEmptyFiles(const String& folderName, const String& singleDicDescriptor) {
  auto* items = RegistrationItems();
  for (int i = 0; i < items->Count(); ++i) {
    auto* it = items->ItemAt(i);
    // An empty singleDicDescriptor selects the whole registration; otherwise only the items with
    // that descriptor are handled.
    if (!it || (!singleDicDescriptor.empty() && !SameText(it->Descriptor(), singleDicDescriptor))) continue;
    if (!IsPlainDictionaryDescriptor(it->Descriptor())) continue;
    const String fileName = DictionaryFileName(folderName, it->Descriptor());
    // Files that exist are left alone, so the call can be repeated without overwriting dictionary
    // contents.
    if (FileExists(fileName)) continue;
    auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    dic->PrepareEmptyDictionary(it->Descriptor(), it->DisplayNameCLDefault(), it->Delimiters(), it->Options(),
                                it->LanguageID());
    dic->SaveStavixClassToFile(ToUtf8(fileName));
  }
}

TSClass_Dictionary* TSClass_DictionaryRegistration::CreateInMemDic(const String& dicDesc, const String& dicName,
                                                                   uint16_t trc, const std::vector<String>* dicItems) {
  // Lookups return the first match, so an older dictionary left in the list would hide the new
  // one.
  UnLoadDictionary(dicDesc);
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  auto* desc = dic->GetDescription();
  desc->SetDescriptor(dicDesc);
  desc->SetDisplayName(dicName);
  desc->SetLanguageID(trc);
  dic->MaxLongLen = 0;
  auto* codes = dic->GetCodes();
  if (dicItems) {
    std::set<String> taken, longs;
    for (const String& line : *dicItems) {
      Ext_Str::StringList parts;
      Ext_Str::SplitByChar(line, u'\t', parts, true, false);
      // A line needs a code and a long text, separated by a tab; a third part is the norm text.
      // Lines lacking either of the first two are skipped, as are those repeating a code, so the
      // first line for a code wins.
      if (parts.size() < 2 || parts[0].empty() || parts[1].empty() || taken.count(parts[0])) continue;
      taken.insert(parts[0]);
      String text = parts[1];
      // Long texts are kept distinct by adding the code. The lines A1/Fever and B2/Fever give
      // "Fever" and "Fever [B2]", and MaxLongLen becomes 10 because it is measured after the
      // addition.
      if (longs.count(text)) text += u" [" + parts[0] + u"]";
      longs.insert(text);
      auto* c = codes->AddCode(parts[0]);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(text);
      dic->MaxLongLen = std::max(dic->MaxLongLen, int32_t(text.size()));
      if (parts.size() > 2) c->SetDefaultNormText(parts[2]);
    }
  }
  // Called once the codes are complete and before the dictionary is published to other threads by
  // AddLoadedDictionary.
  codes->PrepareRuntimes();
  return AddLoadedDictionary(std::move(dic));
}

void TSClass_DictionaryRegistration::TOLVAN_PrepareDictionaries() {
  auto& n = DictionaryNeighbourServices();
  const std::pair<const char16_t*, const std::function<const TSClass_Dictionary*()>*> sources[] = {
      {u"$GEGTYPE", &n.TolvanGroundType}, {u"$GEGBEHA", &n.TolvanGroundBehaviour}};
  for (const auto& [descriptor, get] : sources) {
    // The old copy goes first, even when no source is available. Without a source function, or
    // when it returns nullptr, the descriptor therefore ends up not loaded instead of showing
    // outdated contents.
    UnLoadDictionary(descriptor);
    const TSClass_Dictionary* source = *get ? (*get)() : nullptr;
    if (!source) continue;
    auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    dic->AssignClass(source);
    AddLoadedDictionary(std::move(dic));
  }
}

void TSClass_DictionaryRegistration::UGL_AddDictionaries() {
  if (auto& add = DictionaryNeighbourServices().AddUGLDictionaries) add(*this);
}

TSClass_Dictionary* TSClass_DictionaryRegistration::UGL_GetDictionary(const String& uglDescriptor,
                                                                      const String& fieldName) {
  auto& get = DictionaryNeighbourServices().UGLDictionary;
  String dictionary;
  // The service fills in the dictionary descriptor; when it is not set or reports no match,
  // nothing is loaded.
  if (!get || !get(uglDescriptor, fieldName, dictionary)) return nullptr;
  // The configurations' dictionaries belong to the global registration, also
  // when a definition folder's registration asks.
  TSClass_DictionaryRegistration* global = GlobalDictionaryRegistration();
  return (global ? global : this)->LoadDictionary(dictionary, nullptr);
}

// ---------------------------------------------------------------- lookups by descriptor

String TSClass_DictionaryRegistration::GetDefaultNormText(StringView code, StringView dictionaryDesc) const {
  if (code.empty()) return String();
  auto* d = GetDictionaryByDescriptor(dictionaryDesc);
  return d ? d->SEARCH_CODEGetDefaultNormText(code) : String();
}

bool TSClass_DictionaryRegistration::CODEIsMeasurementPointCode(StringView code, StringView dictionaryDesc) const {
  auto* d = GetDictionaryByDescriptor(dictionaryDesc);
  return d && d->SEARCH_CODEIsMeasurementPointCode(code);
}

bool TSClass_DictionaryRegistration::CODEIsWellDesignPoint(StringView code, StringView dictionaryDesc) const {
  auto* d = GetDictionaryByDescriptor(dictionaryDesc);
  return d && d->SEARCH_CODEIsWellDesignPoint(code);
}

void TSClass_DictionaryRegistration::GetDefaultLongs(StringView dictionaryDesc, TDictionaryLongList& list,
                                                     bool addEmptyEntry) const {
  if (auto* d = GetDictionaryByDescriptor(dictionaryDesc)) {
    d->GetDefaultLongs(list, addEmptyEntry ? dicblo_AddEmptyEntry : 0, nullptr, TResourceLanguage::sstr_automatic);
    return;
  }
  // The caller's list is emptied here too, so entries from an earlier call do not survive when the
  // dictionary is not loaded. At most the single empty entry remains.
  list.clear();
  if (addEmptyEntry) list.emplace_back(String(), nullptr);
}

// ---------------------------------------------------------------- background loading

void TSClass_DictionaryRegistration::PreLoadDictionaries(const std::vector<String>& descriptors) {
  std::unique_lock<std::mutex> lk(loaderMutex_);
  // A new request replaces what is still queued from the previous one. Loaders already running
  // carry on with the new list. Descriptors that are loaded, unregistered or bound to a database
  // are not queued.
  FDictionaryLoadList.clear();
  for (const String& d : descriptors) {
    if (GetDictionaryByDescriptor(d)) continue;
    auto* it = GetRegistrationItemByDescriptor(d);
    if (it && !it->IsDatabaseDictionary()) FDictionaryLoadList.push_back(d);
  }
  if (!FDictionaryLoadList.empty()) StartDictionaryLoaders(lk);
}

void TSClass_DictionaryRegistration::StartDictionaryLoaders(std::unique_lock<std::mutex>&) {
  JoinEndedLoaders();
  // Each loader takes descriptors from the list until it is empty, so a
  // descriptor left waiting is taken as soon as a loader is free.
  int waiting = int(FDictionaryLoadList.size());
  // Threads are started up to the limit and no more than there are descriptors. With 8 queued and
  // none running, 5 start; with 3 queued and 4 running, only one does. The caller holds
  // loaderMutex_, so the new threads wait for it before taking work.
  while (FDictionaryLoaders < kMaxDictionaryLoaders && waiting-- > 0) {
    // Counted before the thread starts, so that nobody waiting for zero loaders can miss one that
    // has not run yet.
    ++FDictionaryLoaders;
    loaderThreads_.emplace_back([this] { DictionaryLoaderMain(); });
  }
}

void TSClass_DictionaryRegistration::DictionaryLoaderMain() {
  for (;;) {
    String descriptor;
    TSClass_DictionaryRegistrationItem* item = nullptr;
    {
      std::lock_guard<std::mutex> lk(loaderMutex_);
      // Entries may be outdated by now, so the loop passes over descriptors that have lost their
      // item, failed earlier or been loaded in the meantime. It ends with an item to load or an
      // empty list.
      while (!item && !FDictionaryLoadList.empty()) {
        descriptor = FDictionaryLoadList.front();
        FDictionaryLoadList.pop_front();
        auto* it = GetRegistrationItemByDescriptor(descriptor);
        if (it && !it->ThreadLoaderException && !GetDictionaryByDescriptor(descriptor)) item = it;
      }
      if (!item) {
        // Count and thread id change in one step under loaderMutex_. Whoever sees the count at
        // zero thus also finds the ids to join, and this thread does not need the mutex again
        // after returning.
        --FDictionaryLoaders;
        endedLoaders_.push_back(std::this_thread::get_id());
        loadersIdle_.notify_all();
        return;
      }
    }
    // Called without a lock held, so several loader threads may be in the callback at the same
    // time.
    if (OnBackgroundLoad) OnBackgroundLoad(descriptor);
    // Loaders take turns at reading files. A direct call of LoadStreamDictionary does not take
    // this lock and is kept apart per descriptor only.
    std::lock_guard<std::mutex> loaderLock(FDictionaryLoaderLock);
    try {
      LoadStreamDictionary(descriptor);
    } catch (const std::exception&) {
      // An exception leaving a thread function would terminate the program, so it stops here and
      // only the flag remains. Background loaders then skip the item, while LoadDictionary does
      // not look at the flag and still reports the error to its caller.
      item->ThreadLoaderException = true;
    }
  }
}

void TSClass_DictionaryRegistration::JoinEndedLoaders() {
  for (auto id : endedLoaders_)
    for (auto i = loaderThreads_.begin(); i != loaderThreads_.end(); ++i)
      if (i->get_id() == id) {
        // Joining with loaderMutex_ held cannot deadlock: an id is listed only in the loader's
        // last locked section, after which that thread no longer asks for the mutex.
        i->join();
        loaderThreads_.erase(i);
        break;
      }
  endedLoaders_.clear();
}

void TSClass_DictionaryRegistration::WaitForDictionaryLoaders() {
  std::unique_lock<std::mutex> lk(loaderMutex_);
  // Unlike StopDictionaryLoaders, this leaves the queue in place, so the loaders work through it
  // before the count reaches zero.
  loadersIdle_.wait(lk, [&] { return FDictionaryLoaders == 0; });
  JoinEndedLoaders();
}

int TSClass_DictionaryRegistration::DictionaryLoaders() const {
  std::lock_guard<std::mutex> lk(loaderMutex_);
  return FDictionaryLoaders;
}

}  // namespace stavix
