/*
 * Keeps the registered input masks and the lists that assign them to table and object type
 * descriptors, loads mask files on demand and chooses the mask to edit with. A choice goes from a
 * search descriptor to its list, on to the registered items of the wanted type, and ends at a mask
 * in the cache, which owns it. Methods ending in "Locked" expect the caller to hold mutex_, which
 * is recursive because locking methods call one another. A second set of items and lists is the
 * base that user rights start from. RegisterInputMaskServices links the global registration to
 * other modules.
 */
#include "measurements/TS_InputMaskRegistration.h"

#include <algorithm>
#include <filesystem>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObjectServices.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_InputMaskRegistration, TS_Stavix)

namespace {

StavixPtr<TSClass_InputMaskRegistration> gGlobalRegistration;

using Lock = std::lock_guard<std::recursive_mutex>;

// Clamps the type to the last slot, so that an unexpected value still gives an index below
// kMaskTypeCount: with a count of 5, type value 7 would use slot 4.
size_t MaskTypeIndex(TStavixMaskType t) { return std::min<size_t>(size_t(t), kMaskTypeCount - 1); }

// A mask descriptor names a file of the mask folder: no folder parts.
bool IsPlainMaskName(StringView d) {
  // The descriptor is later joined to a folder and ".SBM", so a separator, a drive colon or a
  // parent step in it would address a file outside that folder.
  if (d.empty() || d == u"." || d == u"..") return false;
  for (char16_t c : d)
    if (c == u'/' || c == u'\\' || c == u':' || c == 0) return false;
  return true;
}

// Sub-layer masks get their own key for the same table, so "PROBE" and "PROBE_" remember two
// separate choices.
String IniName(StringView searchDesc, TStavixMaskType maskType) {
  String name(searchDesc);
  if (maskType == TStavixMaskType::smaskt_SubLayerData) name += u"_";
  return name;
}

// Sorted without duplicates (case ignored).
void SortUnique(std::vector<String>& list) {
  // std::unique drops only neighbouring equals, so the sort has to use the same case-blind order.
  // Being stable, it keeps the spelling that came first: "m1", "M1" becomes "m1".
  std::stable_sort(list.begin(), list.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  list.erase(std::unique(list.begin(), list.end(), [](const String& a, const String& b) { return SameText(a, b); }),
             list.end());
}

}  // namespace

// Takes the descriptor back out of an entry built by GetMaskNamesLocked. Searching for the last
// "[" lets the display name contain brackets: "Bend [old] [M1]" gives "M1". Without a complete
// pair of brackets the result is empty.
String MaskDescriptorOfEntry(StringView entry) {
  const size_t open = entry.rfind(u'[');
  if (open == StringView::npos) return String();
  const size_t close = entry.find(u']', open + 1);
  if (close == StringView::npos) return String();
  return String(entry.substr(open + 1, close - open - 1));
}

// Returns a reference to a function-local static, so the converter is assigned through this call
// and can be set before any registration exists. It stays empty until then.
std::function<void(TStream& s, TSClass_InputMaskRegistration& registration)>& LegacyInputMaskRegistrationConverter() {
  static std::function<void(TStream&, TSClass_InputMaskRegistration&)> converter;
  return converter;
}

// ---------------------------------------------------------------- object

void TSClass_InputMaskRegistration::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_InputMaskRegistrationItems>(1);
  InitStavixClass<TSClass_InputMaskLists>(2);
}

// Creates the two base copies empty; they are filled by SaveRegistration once a stream has been
// loaded. The cache and the remembered choices start from nothing as well.
void TSClass_InputMaskRegistration::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  savedItems_ = TS_Stavix::CreateRoot(TSClass_InputMaskRegistrationItems::StaticClassInfo());
  savedLists_ = TS_Stavix::CreateRoot(TSClass_InputMaskLists::StaticClassInfo());
  loadedMasks_.clear();
  maskInitRegistry_.clear();
  for (String& s : lastUsedMasks_) s.clear();
  lastUsedLayerTable_.clear();
  LastGeneralDataPage = 0;
}

// Every mask pointer handed out from the cache ends here. The inner block releases the mutex
// before the inherited clean-up runs, and with the base copies gone SaveRegistration and
// RestoreRegistration do nothing.
void TSClass_InputMaskRegistration::FreeRuntimeFields() {
  {
    Lock lock(mutex_);
    loadedMasks_.clear();
    savedItems_.reset();
    savedLists_.reset();
  }
  inherited::FreeRuntimeFields();
}

TSTMIdf TSClass_InputMaskRegistration::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = 2083;
  return StreamIdentifierOfClass(u"TSClass_InputMaskRegistration");
}

// Reads the header only to learn the version, then goes back to the start position, because both
// the regular loader and the converter are given the stream with its header still ahead.
void TSClass_InputMaskRegistration::LoadStavixClassFromStream(TStream& s) {
  Lock lock(mutex_);
  int16_t oldId = 0;
  const TSTMIdf idf = GetStmIdf(oldId);
  const uint64_t pos = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);  // raises 1633 or 1627
  s.SetPosition(pos);
  // A high version of 2 or more takes the regular path; 0 and 1 need the installed converter, and
  // without one the load ends with error 1633.
  if (v.VHi > 1) {
    TS_Stavix::LoadStavixClassFromStream(s);
  } else {
    auto& convert = LegacyInputMaskRegistrationConverter();
    if (!convert) throw EStavixError::CreateResFmt(1633, {idf.STM_ID});
    convert(s, *this);
  }
  // Makes the freshly loaded state the base for user rights. If loading throws, this line is not
  // reached and the earlier base stays.
  SaveRegistration();
}

// ---------------------------------------------------------------- lookups

TSClass_InputMaskRegistrationItem* TSClass_InputMaskRegistration::GetRegistrationItemByDescriptor(
    StringView descriptor) const {
  Lock lock(mutex_);
  const TSClass_InputMaskRegistrationItems* items = RegistrationItems();
  for (int i = 0; items && i < items->Count(); ++i)
    if (auto* it = items->Item(i); it && SameText(it->Descriptor(), descriptor)) return it;
  return nullptr;
}

// Ignores case, unlike InputMaskListHasItem, AddToMaskLists and DeleteFromMaskLists, which compare
// the list descriptor exactly.
TSClass_InputMaskList* TSClass_InputMaskRegistration::FindMaskList(StringView searchDesc) const {
  Lock lock(mutex_);
  const TSClass_InputMaskLists* lists = MaskLists();
  for (int i = 0; lists && i < lists->Count(); ++i)
    if (auto* l = lists->List(i); l && SameText(l->Descriptor(), searchDesc)) return l;
  return nullptr;
}

// Searches in the reverse direction, from a mask to the list that names it. A mask named in
// several lists yields the descriptor of the first one.
String TSClass_InputMaskRegistration::FindMaskLink(StringView maskDescriptor) const {
  Lock lock(mutex_);
  const TSClass_InputMaskLists* lists = MaskLists();
  for (int i = 0; lists && i < lists->Count(); ++i) {
    const TSClass_InputMaskList* l = lists->List(i);
    if (l && l->GetMaskDescriptors() && l->GetMaskDescriptors()->HasString(maskDescriptor, true))
      return l->Descriptor();
  }
  return String();
}

// Goes from the mask to its list's descriptor and looks that up in the global object type
// definitions; without definitions the result is -1.
int32_t TSClass_InputMaskRegistration::FindMaskTranslationID(StringView maskDescriptor) const {
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  if (!defs) return -1;
  return defs->FindMaskTranslationID(FindMaskLink(maskDescriptor));
}

bool TSClass_InputMaskRegistration::InputMaskListHasItem(StringView objectTypeDescriptor,
                                                         StringView itemDescriptor) const {
  Lock lock(mutex_);
  const TSClass_InputMaskLists* lists = MaskLists();
  for (int i = 0; lists && i < lists->Count(); ++i) {
    const TSClass_InputMaskList* l = lists->List(i);
    // The first list with exactly this descriptor decides the answer; later ones are not looked
    // at.
    if (l && l->Descriptor() == objectTypeDescriptor)
      return l->GetMaskDescriptors() && l->GetMaskDescriptors()->HasString(itemDescriptor, true);
  }
  return false;
}

// Only consults the cache, so the name is empty when the last used mask has been unloaded since or
// was never loaded here.
String TSClass_InputMaskRegistration::GetCurrentMaskDisplayName(TStavixMaskType maskType) const {
  Lock lock(mutex_);
  const TSClass_Mask* m = FindLoadedLocked(lastUsedMasks_[MaskTypeIndex(maskType)]);
  return m ? m->Name() : String();
}

// ---------------------------------------------------------------- loading masks

TSClass_Mask* TSClass_InputMaskRegistration::FindLoadedLocked(StringView descriptor) const {
  for (const auto& m : loadedMasks_)
    if (SameText(m->Descriptor(), descriptor)) return m.get();
  return nullptr;
}

TSClass_Mask* TSClass_InputMaskRegistration::FindLoadStavixMask(StringView descriptor) const {
  Lock lock(mutex_);
  return FindLoadedLocked(descriptor);
}

// Returns the cached mask when there is one, so a changed file is not read again until the mask is
// unloaded. A failing load throws before the cache is touched.
TSClass_Mask* TSClass_InputMaskRegistration::LoadMaskLocked(const String& descriptor) {
  if (TSClass_Mask* m = FindLoadedLocked(descriptor)) return m;
  const String file = MaskFolder + descriptor + u".SBM";
  // The check stands before any file access and reports the composed file name with error 3692.
  if (!IsPlainMaskName(descriptor)) throw EStavixError::CreateResFmt(3692, {file});
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  mask->SetDescriptor(descriptor);  // the older format's loader reads it
  mask->LoadStavixClassFromFile(ToUtf8(file));
  // Set again because loading may have replaced it with what the file holds; the cache finds masks
  // by this descriptor, so it has to be the requested one.
  mask->SetDescriptor(descriptor);
  // The type comes from the registration item. A mask without an item keeps the type it has after
  // loading.
  if (const TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(descriptor))
    mask->MaskType = item->GetMaskType();
  // Growing the vector moves the owning pointers, not the masks, so mask pointers returned earlier
  // stay valid.
  loadedMasks_.push_back(std::move(mask));
  return loadedMasks_.back().get();
}

TSClass_Mask* TSClass_InputMaskRegistration::LoadStavixMask(const String& descriptor) {
  Lock lock(mutex_);
  return LoadMaskLocked(descriptor);
}

// Destroys the cached mask, so pointers to it must no longer be in use. The last used slot keeps
// its descriptor, which then finds nothing in the cache.
void TSClass_InputMaskRegistration::UnloadStavixMask(StringView descriptor) {
  Lock lock(mutex_);
  auto it = std::find_if(loadedMasks_.begin(), loadedMasks_.end(),
                         [&](const StavixPtr<TSClass_Mask>& m) { return SameText(m->Descriptor(), descriptor); });
  if (it != loadedMasks_.end()) loadedMasks_.erase(it);
}

TSClass_Mask* TSClass_InputMaskRegistration::TryLoadLocked(TStavixMaskType maskType, const String& descriptor) {
  TSClass_Mask* m = LoadMaskLocked(descriptor);
  // Reached only when the load did not throw, so a failed attempt leaves the previous choice in
  // the slot.
  lastUsedMasks_[MaskTypeIndex(maskType)] = descriptor;
  return m;
}

TSClass_Mask* TSClass_InputMaskRegistration::TryLoadStavixMask(TStavixMaskType maskType, const String& descriptor) {
  Lock lock(mutex_);
  return TryLoadLocked(maskType, descriptor);
}

// Uses just the first mask named for the grid table. A missing list, an empty list and a failed
// load all give null, so callers need no exception handling for a bad mask file.
TSClass_Mask* TSClass_InputMaskRegistration::TryLoadGridMask(StringView gridTableDescriptor) {
  Lock lock(mutex_);
  const TSClass_InputMaskList* list = FindMaskList(gridTableDescriptor);
  const TSClass_StringList* names = list ? list->GetMaskDescriptors() : nullptr;
  if (!names || names->LineCount() == 0) return nullptr;
  try {
    return TryLoadLocked(TStavixMaskType::smaskt_GridData, names->GetString(0));
  } catch (const std::exception&) {
    return nullptr;
  }
}

// Fills the list with entries such as "Bend [M1]", in the order of the mask list. Names without a
// registration item, or whose item has another type, are left out.
void TSClass_InputMaskRegistration::GetMaskNamesLocked(StringView searchDesc, TStavixMaskType maskType,
                                                       const String& inputCategory, std::vector<String>& list) {
  list.clear();
  const TSClass_InputMaskList* ml = FindMaskList(searchDesc);
  const TSClass_StringList* names = ml ? ml->GetMaskDescriptors() : nullptr;
  for (int i = 0; names && i < names->LineCount(); ++i) {
    const TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(names->GetString(i));
    if (!item || item->GetMaskType() != maskType) continue;
    // Whether a mask has the category is known only from the mask itself, so filtering loads every
    // candidate into the cache. One that cannot be loaded is skipped and the others are still
    // offered.
    if (!inputCategory.empty()) {
      const TSClass_Mask* m = nullptr;
      try {
        m = LoadMaskLocked(item->Descriptor());
      } catch (const std::exception&) {
        continue;
      }
      if (!m->HasInputCategory(inputCategory)) continue;
    }
    list.push_back(item->DisplayNameIPLocalized() + u" [" + item->Descriptor() + u"]");
  }
}

void TSClass_InputMaskRegistration::GetMaskNames(StringView searchDesc, TStavixMaskType maskType,
                                                 const String& inputCategory, std::vector<String>& list) {
  Lock lock(mutex_);
  GetMaskNamesLocked(searchDesc, maskType, inputCategory, list);
}

// Tries the primary masks in list order and returns the first that loads; a failed one just passes
// the turn to the next. Success also makes the mask the last used one of its type.
TSClass_Mask* TSClass_InputMaskRegistration::PreparePrimaryLocked(StringView searchDesc, TStavixMaskType maskType,
                                                                  const String& inputCategory) {
  std::vector<String> names;
  GetMaskNamesLocked(searchDesc, maskType, inputCategory, names);
  for (const String& entry : names) {
    const String d = MaskDescriptorOfEntry(entry);
    const TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(d);
    if (!item || !item->IsPrimaryMask()) continue;
    try {
      return TryLoadLocked(maskType, d);
    } catch (const std::exception&) {
    }
  }
  return nullptr;
}

TSClass_Mask* TSClass_InputMaskRegistration::PreparePrimaryMask(StringView searchDesc, TStavixMaskType maskType,
                                                                const String& inputCategory) {
  Lock lock(mutex_);
  return PreparePrimaryLocked(searchDesc, maskType, inputCategory);
}

// Selects the primary general data mask the way PreparePrimaryMask does, so asking for decimals
// can load a file and change the last used mask. The result is 0 when there is no such mask, no
// such edit field or no real-number validation.
int32_t TSClass_InputMaskRegistration::PrimaryMaskFieldDecimals(StringView searchDesc, StringView fieldName) {
  Lock lock(mutex_);
  const TSClass_Mask* m = PreparePrimaryLocked(searchDesc, TStavixMaskType::smaskt_GeneralData, String());
  const TSClass_MaskItem_Edit* e = m ? m->FindItem_Edit(fieldName) : nullptr;
  if (e && e->ValidationType() == TVAL_VType::VRealV) return e->EditValidFloat()->MaxDecimals();
  return 0;
}

TSClass_Mask* TSClass_InputMaskRegistration::LoadStavixEditMask(StringView searchDesc, TStavixMaskType maskType,
                                                                const TMaskSelectionOptions& options,
                                                                bool& mskChanged) {
  Lock lock(mutex_);
  const size_t t = MaskTypeIndex(maskType);
  // Taken before anything is loaded, since TryLoadLocked overwrites the slot and the comparison in
  // afterChoice needs the old value.
  const String previous = lastUsedMasks_[t];
  mskChanged = false;
  const int32_t previousDimension = MaskEditDimension();
  String category, categoryName;
  // An empty category, which is also the case without a handler, means no filtering by category.
  if (OnGetInputCategory) OnGetInputCategory(*this, category, categoryName);
  auto afterChoice = [&](TSClass_Mask* m) {
    if (!m) return;
    // The mask counts as changed when its descriptor or the edit dimension differs from the state
    // at entry. With M1 before and M1 now, only another dimension sets the flag.
    if (!(SameText(m->Descriptor(), previous) && MaskEditDimension() == previousDimension)) mskChanged = true;
    // Stores what stands in the last used slot, not the descriptor of m. TryLoadLocked has set
    // that slot; a dialog handler has to have updated it for its choice to be remembered.
    PutIniMaskLocked(searchDesc, lastUsedMasks_[t], maskType);
  };
  // The handler runs while the mutex is held. It can call back into this registration from the
  // same thread, but other threads wait until it returns. Without a handler the choice is null.
  auto dialog = [&](const std::vector<String>& names) {
    return OnSelectInputMask ? OnSelectInputMask(*this, names, maskType, categoryName) : nullptr;
  };
  // 1. the primary mask, when asked for
  if (maskType == TStavixMaskType::smaskt_GeneralData &&
      options.count(TMaskSelectionOption::mslop_AutoSelectPrimaryMask)) {
    // If no primary mask loads, the selection simply goes on with the steps below.
    TSClass_Mask* m = PreparePrimaryLocked(searchDesc, maskType, category);
    afterChoice(m);
    if (m) return m;
  }
  std::vector<String> names;
  GetMaskNamesLocked(searchDesc, maskType, category, names);
  // Sorts by the whole entry, so the order follows the display names, and the fallback in step 5
  // takes the first in that order rather than in list order.
  SortUnique(names);
  // 2. the user's choice, when the dialog is forced
  if (options.count(TMaskSelectionOption::mslop_ShowDialog)) {
    TSClass_Mask* m = dialog(names);
    afterChoice(m);
    // Set even when the dialog returned null or the same mask, so after a forced dialog the caller
    // is told of a change each time.
    mskChanged = true;
    return m;
  }
  // 3. the last used mask, when it is loaded
  for (const String& entry : names) {
    const String d = MaskDescriptorOfEntry(entry);
    // The last used mask must also be among the allowed entries, so a choice made for another
    // table or category is not carried over.
    if (!SameText(d, lastUsedMasks_[t])) continue;
    TSClass_Mask* m = FindLoadedLocked(d);
    afterChoice(m);
    if (m) return m;
  }
  // 4. the remembered mask
  const String ini = GetIniMaskLocked(searchDesc, maskType);
  if (!ini.empty()) {
    // The remembered descriptor is used only when it is still among the entries. If its file
    // cannot be loaded, the exception ends the loop and the selection goes on below.
    try {
      for (const String& entry : names) {
        if (!SameText(MaskDescriptorOfEntry(entry), ini)) continue;
        TSClass_Mask* m = TryLoadLocked(maskType, ini);
        afterChoice(m);
        if (m) return m;
      }
    } catch (const std::exception&) {
    }
  }
  // 5. without a dialog: the primary mask, else the first one
  if (!options.count(TMaskSelectionOption::mslop_AllowDialog)) {
    if (names.empty()) return nullptr;
    TSClass_Mask* m = PreparePrimaryLocked(searchDesc, maskType, category);
    afterChoice(m);
    if (m) return m;
    // Only the first entry is tried; when it fails the result is null and the remembered mask
    // stays as it was.
    try {
      m = TryLoadLocked(maskType, MaskDescriptorOfEntry(names.front()));
    } catch (const std::exception&) {
      m = nullptr;
    }
    afterChoice(m);
    return m;
  }
  // 6. the user's choice
  TSClass_Mask* m = dialog(names);
  afterChoice(m);
  return m;
}

TSClass_Mask* TSClass_InputMaskRegistration::LoadStavixEditMask(StringView searchDesc, TStavixMaskType maskType,
                                                                const TMaskSelectionOptions& options) {
  bool changed = false;
  return LoadStavixEditMask(searchDesc, maskType, options, changed);
}

// Forcing the dialog leads to step 2 straight away; otherwise a last used or remembered mask can
// still be taken without asking. The result tells whether any mask was found, and mskChanged
// whether it is another one.
bool TSClass_InputMaskRegistration::SelectNewStavixEditMask(StringView searchDesc, TStavixMaskType maskType,
                                                           bool& mskChanged, bool forceDialog) {
  const TMaskSelectionOptions options{forceDialog ? TMaskSelectionOption::mslop_ShowDialog
                                                  : TMaskSelectionOption::mslop_AllowDialog};
  return LoadStavixEditMask(searchDesc, maskType, options, mskChanged) != nullptr;
}

String TSClass_InputMaskRegistration::GetIniMaskLocked(StringView searchDesc, TStavixMaskType maskType) const {
  const String name = IniName(searchDesc, maskType);
  for (const auto& [n, v] : maskInitRegistry_)
    if (SameText(n, name)) return v;
  return String();
}

void TSClass_InputMaskRegistration::PutIniMaskLocked(StringView searchDesc, const String& maskDesc,
                                                     TStavixMaskType maskType) {
  const String name = IniName(searchDesc, maskType);
  auto it = std::find_if(maskInitRegistry_.begin(), maskInitRegistry_.end(),
                         [&](const std::pair<String, String>& p) { return SameText(p.first, name); });
  // An empty descriptor forgets the entry, so GetIniMask returns an empty string for it
  // afterwards.
  if (maskDesc.empty()) {
    if (it != maskInitRegistry_.end()) maskInitRegistry_.erase(it);
  } else if (it != maskInitRegistry_.end()) {
    it->second = maskDesc;
  } else {
    maskInitRegistry_.emplace_back(name, maskDesc);
  }
}

String TSClass_InputMaskRegistration::GetIniMask(StringView searchDesc, TStavixMaskType maskType) const {
  Lock lock(mutex_);
  return GetIniMaskLocked(searchDesc, maskType);
}

void TSClass_InputMaskRegistration::PutIniMask(StringView searchDesc, const String& maskDesc,
                                               TStavixMaskType maskType) {
  Lock lock(mutex_);
  PutIniMaskLocked(searchDesc, maskDesc, maskType);
}

// Does not load anything: null means the mask is not in the cache. The caller owns the result,
// which therefore does not end when the cached mask is unloaded.
StavixPtr<TSClass_Mask> TSClass_InputMaskRegistration::CopyLoadedMask(StringView descriptor) const {
  Lock lock(mutex_);
  const TSClass_Mask* m = FindLoadedLocked(descriptor);
  return m ? m->CreateUseCopy() : nullptr;
}

String TSClass_InputMaskRegistration::LastUsedMask(TStavixMaskType maskType) const {
  Lock lock(mutex_);
  return lastUsedMasks_[MaskTypeIndex(maskType)];
}

void TSClass_InputMaskRegistration::SetLastUsedMask(TStavixMaskType maskType, const String& descriptor) {
  Lock lock(mutex_);
  lastUsedMasks_[MaskTypeIndex(maskType)] = descriptor;
}

String TSClass_InputMaskRegistration::LastUsedLayerTable() const {
  Lock lock(mutex_);
  return lastUsedLayerTable_;
}

void TSClass_InputMaskRegistration::SetLastUsedLayerTable(const String& descriptor) {
  Lock lock(mutex_);
  lastUsedLayerTable_ = descriptor;
}

// ---------------------------------------------------------------- editing the lists

void TSClass_InputMaskRegistration::AddToMaskLists(const String& objectTypeDescriptor,
                                                   const String& itemDescriptor) {
  Lock lock(mutex_);
  TSClass_InputMaskLists* lists = MaskLists();
  TSClass_InputMaskList* list = nullptr;
  // The descriptor must match exactly, case included; otherwise a new list is added at the end.
  for (int i = 0; i < lists->Count() && !list; ++i)
    if (lists->List(i)->Descriptor() == objectTypeDescriptor) list = lists->List(i);
  if (!list) {
    list = static_cast<TSClass_InputMaskList*>(lists->AddClassToCollection(TSClass_InputMaskList::StaticClassInfo()));
    list->SetDescriptor(objectTypeDescriptor);
  }
  TSClass_StringList* names = list->GetMaskDescriptors();
  // Keeps a mask from being named twice in the same list, so calling again with the same pair
  // changes nothing.
  if (!names->HasString(itemDescriptor, false)) names->AddString(itemDescriptor);
}

void TSClass_InputMaskRegistration::DeleteFromMaskLists(StringView objectTypeDescriptor,
                                                        StringView itemDescriptor) {
  Lock lock(mutex_);
  TSClass_InputMaskLists* lists = MaskLists();
  for (int i = 0; i < lists->Count(); ++i) {
    TSClass_InputMaskList* list = lists->List(i);
    if (list->Descriptor() != objectTypeDescriptor) continue;
    TSClass_StringList* names = list->GetMaskDescriptors();
    const int index = names->IndexOfString(itemDescriptor, false);
    if (index >= 0) names->FreeI(names->At(index));
    // A list left without masks is removed as a whole. Both list and names are invalid after that
    // and the indexes have shifted, which is why the method returns here.
    if (names->LineCount() == 0) lists->FreeI(list);
    return;
  }
}

// Collects the masks of the type's tables and then of the type itself. They are appended with
// repeats: tables A {M1, M2} and type {M1} give M1, M2, M1, so callers use SortUnique. With a
// destination, missing lists are created there and missing names added.
void TSClass_InputMaskRegistration::GetObjectTypeMaskList(const TSClass_ObjectTypes& objectTypes,
                                                          StringView objectTypeDescriptor, std::vector<String>& list,
                                                          TSClass_InputMaskRegistration* destination) {
  const TSClass_ObjectType* type = objectTypes.ObjectTypeByDescriptor(objectTypeDescriptor);
  if (!type) return;
  std::vector<String> names = type->GetTableNames();
  names.push_back(type->Descriptor());
  Lock lock(mutex_);
  for (const String& name : names) {
    const TSClass_InputMaskList* source = FindMaskList(name);
    if (!source) continue;
    TSClass_StringList* target = nullptr;
    if (destination) {
      TSClass_InputMaskList* dl = destination->FindMaskList(name);
      if (!dl) {
        dl = static_cast<TSClass_InputMaskList*>(
            destination->MaskLists()->AddClassToCollection(TSClass_InputMaskList::StaticClassInfo()));
        dl->SetDescriptor(source->Descriptor());
      }
      target = dl->GetMaskDescriptors();
    }
    const TSClass_StringList* masks = source->GetMaskDescriptors();
    for (int i = 0; masks && i < masks->LineCount(); ++i) {
      const String d = masks->GetString(i);
      list.push_back(d);
      if (target && !target->HasString(d, true)) target->AddString(d);
    }
  }
}

// Copies the files, registration items and lists of one object type to another registration. Both
// folder strings must end with a separator, because file names are joined to them directly. An
// unknown type changes nothing and saves nothing.
void TSClass_InputMaskRegistration::CopyObjectTypeMasks(const TSClass_ObjectTypes& objectTypes,
                                                        StringView objectTypeDescriptor,
                                                        TSClass_InputMaskRegistration& destination,
                                                        const String& sourceFolder, const String& destinationFolder) {
  if (!objectTypes.ObjectTypeByDescriptor(objectTypeDescriptor)) return;
  std::vector<String> names;
  GetObjectTypeMaskList(objectTypes, objectTypeDescriptor, names, &destination);
  // Without this a mask shared by several tables would be copied more than once and the progress
  // length would be too large.
  SortUnique(names);
  TSAction& progress = SDAction();
  progress.Start(uint16_t(1977), int32_t(names.size()) + 1, {});
  // Stops the progress on every way out, including an exception from copy_file or from the final
  // save.
  struct StopProgress {
    TSAction& a;
    ~StopProgress() { a.Stop(); }
  } stopProgress{progress};
  namespace fs = std::filesystem;
  for (const String& name : names) {
    progress.IncProgressPosition();
    if (IsPlainMaskName(name)) {
      const fs::path source = ToUtf8(sourceFolder + name + u".SBM");
      const fs::path target = ToUtf8(destinationFolder + name + u".SBM");
      std::error_code ec;
      if (fs::is_regular_file(source, ec)) {
        // A target is kept only when it is strictly newer; with equal times, or without a target,
        // the source is copied over.
        const bool targetNewer =
            fs::exists(target, ec) && fs::last_write_time(target, ec) > fs::last_write_time(source, ec);
        if (!targetNewer) fs::copy_file(source, target, fs::copy_options::overwrite_existing);
      }
    }
    // Taken for each mask after its file has been handled, so copying files does not hold up other
    // users of this registration.
    Lock lock(mutex_);
    if (const TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(name)) {
      // An item already in the destination is overwritten, otherwise one of the same class is
      // added. A mask without an item here has only its file and list entry copied.
      if (TSClass_InputMaskRegistrationItem* d = destination.GetRegistrationItemByDescriptor(name))
        d->AssignClass(item);
      else
        destination.RegistrationItems()->AddClassToCollection(item->ClassInfo())->AssignClass(item);
    }
  }
  destination.SaveInputMaskRegistration(destinationFolder);
}

// Builds plain strings, so the caller can go through them without the mutex and without holding
// pointers into the lists.
std::vector<std::pair<String, std::vector<String>>> TSClass_InputMaskRegistration::MaskListContents() const {
  Lock lock(mutex_);
  std::vector<std::pair<String, std::vector<String>>> contents;
  const TSClass_InputMaskLists* lists = MaskLists();
  for (int i = 0; lists && i < lists->Count(); ++i) {
    const TSClass_InputMaskList* l = lists->List(i);
    if (!l) continue;
    std::vector<String> masks;
    const TSClass_StringList* names = l->GetMaskDescriptors();
    for (int k = 0; names && k < names->LineCount(); ++k) masks.push_back(names->GetString(k));
    contents.emplace_back(l->Descriptor(), std::move(masks));
  }
  return contents;
}

bool TSClass_InputMaskRegistration::RegisteredMaskDisplayName(StringView maskDescriptor,
                                                              String& displayName) const {
  Lock lock(mutex_);
  const TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(maskDescriptor);
  // displayName is left untouched when the mask is not registered.
  if (!item) return false;
  displayName = item->DisplayNameUILocalized();
  return true;
}

void TSClass_InputMaskRegistration::UninstallMasks(const std::vector<String>& masks,
                                                   const std::function<bool(const String&)>& keepList) {
  Lock lock(mutex_);
  for (const String& m : masks) {
    if (TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(m)) RegistrationItems()->FreeI(item);
    // The cached mask has to go too, or FindLoadStavixMask would still return it after its item is
    // gone.
    UnloadStavixMask(m);
  }
  TSClass_InputMaskLists* lists = MaskLists();
  // Runs backwards because freeing a list shifts the ones behind it. keepList is called with the
  // mutex held and decides by the list descriptor.
  for (int i = lists->Count() - 1; i >= 0; --i) {
    TSClass_InputMaskList* l = lists->List(i);
    if (l && !keepList(l->Descriptor())) lists->FreeI(l);
  }
  // Saving also renews the base copies; otherwise the next RestoreRegistration would bring the
  // removed masks back.
  if (!MaskFolder.empty()) SaveInputMaskRegistration(MaskFolder);
}

// ---------------------------------------------------------------- saving and rights

void TSClass_InputMaskRegistration::SaveRegistration() {
  Lock lock(mutex_);
  if (!savedItems_ || !savedLists_) return;
  savedItems_->FreeAll();
  savedItems_->AddCollectionClassItems(*RegistrationItems());
  savedLists_->FreeAll();
  savedLists_->AddCollectionClassItems(*MaskLists());
}

// Goes back to the base state and thereby undoes what user rights have changed. Item and list
// pointers obtained before are invalid afterwards; the cached masks are not touched.
void TSClass_InputMaskRegistration::RestoreRegistration() {
  Lock lock(mutex_);
  if (!savedItems_ || !savedLists_) return;
  RegistrationItems()->FreeAll();
  RegistrationItems()->AddCollectionClassItems(*savedItems_);
  MaskLists()->FreeAll();
  MaskLists()->AddCollectionClassItems(*savedLists_);
}

// Writes the file first, so when writing throws the base copies keep their earlier state. The
// folder has to end with a separator.
void TSClass_InputMaskRegistration::SaveInputMaskRegistration(const String& destinationFolder) {
  Lock lock(mutex_);
  SaveStavixClassToFile(ToUtf8(destinationFolder + u"MSKREG.SYS"));
  SaveRegistration();
}

void TSClass_InputMaskRegistration::SetUserRights(const std::vector<TMaskUserRight>& userRights,
                                                  StringView selector) {
  Lock lock(mutex_);
  // The empty selector starts a new round from the full registration; calls with other selectors
  // then work on the result. If the first call has "M1=0" and a later one "M1=1", M1 is taken out
  // and put back.
  if (selector.empty()) RestoreRegistration();
  struct Value {
    String Name;
    int32_t Value;
  };
  std::vector<Value> values;
  for (const TMaskUserRight& r : userRights) {
    // Only rights of type 4 for this selector count. "m1=0" is read as name "M1" with value 0;
    // entries without "=", without a name or without an integer are skipped.
    if (r.Typ != 4 || !SameText(r.Sel, selector)) continue;
    const size_t eq = r.Val.find(u'=');
    if (eq == String::npos) continue;
    const String name = UpperCaseAscii(StringView(r.Val).substr(0, eq));
    int32_t v = 0;
    if (name.empty() || !Ext_Str::TryTextToInt(StringView(r.Val).substr(eq + 1), v)) continue;
    values.push_back({name, v});
  }
  TSClass_InputMaskLists* lists = MaskLists();
  // All zeros are handled before the ones, so within one call a mask given both values ends up
  // present, whatever the order of the rights.
  for (const Value& v : values) {
    if (v.Value != 0) continue;
    for (int i = 0; i < lists->Count(); ++i) {
      TSClass_StringList* names = lists->List(i)->GetMaskDescriptors();
      // Only the name is removed. A list that becomes empty stays, so that the second pass can
      // still find it and put masks back.
      const int index = names->IndexOfString(v.Name, false);
      if (index >= 0) names->FreeI(names->At(index));
    }
    if (TSClass_InputMaskRegistrationItem* item = GetRegistrationItemByDescriptor(v.Name))
      RegistrationItems()->FreeI(item);
  }
  auto* savedItems = static_cast<TSClass_InputMaskRegistrationItems*>(savedItems_.get());
  auto* savedLists = static_cast<TSClass_InputMaskLists*>(savedLists_.get());
  // The ones are served from the base copies, so only masks that were there at the last save can
  // return. Values other than 0 and 1 have no effect.
  for (const Value& v : values) {
    if (v.Value != 1) continue;
    for (int i = 0; savedItems && i < savedItems->Count(); ++i)
      if (SameText(savedItems->Item(i)->Descriptor(), v.Name)) {
        RegistrationItems()->AddClassToCollection(savedItems->Item(i)->ClassInfo())->AssignClass(savedItems->Item(i));
        break;
      }
    for (int i = 0; savedLists && i < savedLists->Count(); ++i) {
      const TSClass_InputMaskList* saved = savedLists->List(i);
      if (!saved->GetMaskDescriptors()->HasString(v.Name, false)) continue;
      // The mask returns only to lists that still exist in the current state; none is created
      // here.
      if (TSClass_InputMaskList* current = FindMaskList(saved->Descriptor()))
        current->GetMaskDescriptors()->AddString(v.Name);
    }
  }
}

// ---------------------------------------------------------------- the global registration

TSClass_InputMaskRegistration* GlobalInputMaskRegistration() { return gGlobalRegistration.get(); }

// The new registration is loaded completely before it replaces the global one, so a failed load
// leaves the old one in place. After the swap, pointers to the old registration and its masks are
// invalid. The folder must end with a separator.
void LoadGlobalInputMaskRegistration(const String& syslibFolder) {
  auto registration = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  registration->MaskFolder = syslibFolder;
  registration->LoadStavixClassFromFile(ToUtf8(syslibFolder + u"MSKREG.SYS"));
  ReadMaskEditDimension();
  gGlobalRegistration = std::move(registration);
}

void FreeGlobalInputMaskRegistration() { gGlobalRegistration.reset(); }

// Installs the hooks once per process; further calls do nothing. The hooks ask for the global
// registration each time they run, so it can be loaded, replaced or freed after this call.
void RegisterInputMaskServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    TModelServices& model = ModelServices();
    model.CreateInputMaskRegistration = [](TS_Stavix* parent) -> StavixPtr<TS_Stavix> {
      auto r = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
      r->ParentStavix = parent;
      return r;
    };
    model.LoadInputMaskRegistration = [](TS_Stavix& registration, const std::string& fileName) {
      auto* r = dynamic_cast<TSClass_InputMaskRegistration*>(&registration);
      if (!r) throw EStavixError::CreateRes(1631);
      // parent_path drops the separator that mask loading needs, so it is added again:
      // "lib/MSKREG.SYS" gives "lib" and then "lib/". A bare file name leaves the folder empty.
      r->MaskFolder = FromUtf8(std::filesystem::path(fileName).parent_path().string());
      if (!r->MaskFolder.empty()) r->MaskFolder += u"/";
      r->LoadStavixClassFromFile(fileName);
    };
    model.SetInputMaskLastUsedLayerTable = [](const String& table) {
      if (TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration()) r->SetLastUsedLayerTable(table);
    };
    // A registration object of another class gives -1, the same answer as missing object type
    // definitions.
    InputMaskRegistrationHooks().FindMaskTranslationID = [](const TS_Stavix& registration, const String& mask) {
      auto* r = dynamic_cast<const TSClass_InputMaskRegistration*>(&registration);
      return r ? r->FindMaskTranslationID(mask) : -1;
    };
    // The masks ask the system library's dictionary registration (none: every
    // dictionary counts as usable).
    TMaskServices& masks = MaskServices();
    masks.CanUseDictionary = [](const String& d) {
      TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
      return !r || r->CanUseDictionary(d);
    };
    masks.DatabaseLoadError = [](const String& d) {
      TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
      return r ? r->DatabaseLoadError(d) : String();
    };
    masks.IsSEP3Dictionary = [](const String& d) {
      TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
      return r && r->IsSEP3Dictionary(d);
    };
    TStavixObjectServices& objects = StavixObjectServices();
    objects.LastUsedMask = [] {
      TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
      return r ? r->LastUsedMask(TStavixMaskType::smaskt_GeneralData) : String();
    };
    objects.SetLastUsedMask = [](const String& mask) {
      if (TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration())
        r->SetLastUsedMask(TStavixMaskType::smaskt_GeneralData, mask);
    };
    // Turns a missing registration and any load error into false; the last used mask then stays as
    // it was.
    objects.TryLoadHeadDataMask = [](const String& mask) {
      TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
      if (!r) return false;
      try {
        return r->TryLoadStavixMask(TStavixMaskType::smaskt_GeneralData, mask) != nullptr;
      } catch (const std::exception&) {
        return false;
      }
    };
    // The returned mask is dropped on purpose of the call: what counts is that it is now cached
    // and stands in the last used slot, where LastUsedMask finds it.
    objects.PreparePrimaryMask = [](const String& objectDescriptor) {
      if (TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration())
        r->PreparePrimaryMask(objectDescriptor, TStavixMaskType::smaskt_GeneralData, String());
    };
    // Listing, keeping and removing an object type's masks when object
    // types are shown or uninstalled; no registration: no masks.
    TObjectTypeInstallServices& install = ObjectTypeInstallServices();
    install.ObjectTypeMaskList = [](const TSClass_ObjectTypeDefinitions& schema, const String& objectType) {
      std::vector<String> masks;
      if (TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration())
        r->GetObjectTypeMaskList(*schema.ObjectTypes(), objectType, masks, nullptr);
      // GetObjectTypeMaskList repeats masks shared by several tables, so they are reduced to one
      // each here.
      SortUnique(masks);
      return masks;
    };
    install.MaskLists = [] {
      TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
      return r ? r->MaskListContents() : std::vector<std::pair<String, std::vector<String>>>();
    };
    install.MaskDisplayName = [](const String& mask, String& displayName) {
      TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration();
      return r && r->RegisteredMaskDisplayName(mask, displayName);
    };
    // Without a global registration nothing is removed and keepList is not called.
    install.UninstallMasks = [](const std::vector<String>& masks, const std::function<bool(const String&)>& keepList) {
      if (TSClass_InputMaskRegistration* r = GlobalInputMaskRegistration()) r->UninstallMasks(masks, keepList);
    };
  });
}

}  // namespace stavix
