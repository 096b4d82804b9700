// The registry of the dictionaries of a system library (file DICREG.SYS)
// and the dictionaries loaded from it: loading by descriptor from the
// dictionary files "<descriptor>.SSD", once per descriptor and safe from any
// thread, background loading by up to five loader threads, saving, copying
// and in-memory dictionaries.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_String.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {

class TSDODatabase;
class TSDOBASDatabase;
enum class TVAL_InpFldType : uint8_t;

class TSClass_DictionaryRegistrationItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryRegistrationItem, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override { return DisplayNameCLDefault(); }
  Variant GetSortValue() const override { return Variant::FromString(DisplayNameCLDefault()); }
  int32_t GetClassImageIndex() const override { return 169; }
  int32_t GetLanguageID() const override { return LanguageID(); }
  int32_t GetHiddenResourceLanguage() const override;
  String GetObjectPathCollectionItemIdentifier() const override { return Descriptor(); }
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayNameCLDefault() const { return GetPVString(2); }
  void SetDisplayNameCLDefault(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
  uint16_t LanguageID() const { return GetPVWord16(4); }
  void SetLanguageID(uint16_t v) { SetPVWord16(4, v); }
  String Delimiters() const { return GetPVString(5); }
  void SetDelimiters(const String& v) { SetPVString(5, v); }
  bool IsDatabaseDictionary() const { return GetPVBoolean(6); }
  void SetIsDatabaseDictionary(bool v) { SetPVBoolean(6, v); }
  String DatabaseSource() const { return GetPVString(7); }
  String DatabaseFieldCode() const { return GetPVString(8); }
  String DatabaseFieldLong() const { return GetPVString(9); }
  String DatabaseFieldNorm() const { return GetPVString(10); }
  TSClass_LocalizeStrings* DisplayName_LocalizeStrings() const { return GetChild<TSClass_LocalizeStrings>(11); }

  int DictionaryType() const { return int(Options() & 7u); }
  bool AllowCodeChange() const { return !GetItemOption(3, dicopt_NoCodeChange); }
  bool IsSEP3() const { return GetItemOption(3, dicopt_IsSEP3); }
  bool IsKA4() const { return GetItemOption(3, dicopt_IsKA4); }
  bool Dic_UGLDict() const { return !Dic_UGLConfigDescriptor.empty(); }
  String DisplayNameIPLocalized() const;
  String DisplayNameUILocalized() const;

  // Run-time fields.
  bool Dic_DatabaseSuccLoad = false;
  String Dic_DatabaseLoadError;
  String Dic_DatabaseName;
  String Dic_UGLConfigDescriptor;
  // A background load failed; the item is not queued again.
  std::atomic<bool> ThreadLoaderException{false};
};

class TSClass_DictionaryRegistrationItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryRegistrationItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 168; }
  TSClass_DictionaryRegistrationItem* ItemAt(int index) const;
};

// The registration items are changed while no other thread uses the
// registration (start-up, editing); the loaded dictionaries may be looked up
// and loaded from any thread. A dictionary handed out stays valid until it is
// unloaded or replaced.
class TSClass_DictionaryRegistration : public TS_Stavix {
  STAVIX_CLASS(TSClass_DictionaryRegistration, TS_Stavix)
 public:
  static constexpr int kMaxDictionaryLoaders = 5;

  ~TSClass_DictionaryRegistration() override;
  void InitProperties() override;
  void FreeRuntimeFields() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true) override;
  TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) override;

  TSClass_DictionaryRegistrationItems* RegistrationItems() const {
    return GetChild<TSClass_DictionaryRegistrationItems>(1);
  }

  // ---- registration items
  TSClass_DictionaryRegistrationItem* GetRegistrationItemByDescriptor(StringView descriptor) const;
  bool HasRegistrationItem(StringView descriptor) const { return GetRegistrationItemByDescriptor(descriptor); }
  TSClass_DictionaryRegistrationItem* GetRegistrationItemByDisplayName(StringView displayName) const;
  TSClass_DictionaryRegistrationItem* AddRegistrationItem(const String& descriptor, const String& displayName,
                                                          const String& delimiters, uint32_t options,
                                                          uint16_t languageId, const String& uglConfigDescriptor);
  void RemoveRegistrationItemByDescriptor(StringView descriptor);
  void UpdateObjectRegistrationItem(const TSClass_DictionaryRegistrationItem& item);
  String GetDictionaryName(StringView descriptor) const;
  String GetDictionaryNameIPLocalized(StringView descriptor) const;
  bool IsSEP3Dictionary(StringView descriptor) const;
  String DatabaseLoadError(StringView descriptor) const;
  void GetDictionaryNameDescList(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  bool CanUseDictionary(StringView descriptor);
  // Sorts the items by display name ignoring case.
  void SortRegistrationItems();

  // ---- loaded dictionaries
  TSClass_Dictionary* GetDictionaryByDescriptor(StringView descriptor) const;
  TSClass_Dictionary* LoadDictionary(const String& descriptor, TSDODatabase* database);
  void LoadDictionaryList(const std::vector<String>& descriptors, TSDODatabase* database);
  TSClass_Dictionary* NeedStreamDictionary(const String& descriptor);
  TSClass_Dictionary* LoadStreamDictionary(const String& descriptor);
  void UnLoadDictionary(StringView descriptor);
  int LoadedDictionaryCount() const;
  // Appends a dictionary built elsewhere (in-memory and database dictionaries).
  TSClass_Dictionary* AddLoadedDictionary(StavixPtr<TSClass_Dictionary> dictionary);

  void SaveDictionary(const String& descriptor, const String& folder);
  void SaveDictionaryRegistration(bool holdUGLDictionaries, bool refreshUGLDictionariesOnly,
                                  const String& destinationFolder);
  void CopyDictionariesByList(const std::vector<String>& descriptors, const TSClass_DictionaryRegistration* sourceDICREG,
                              const String& sourceFolder, const String& destinationFolder);
  void CreateEmptyFiles(const String& folderName, const String& singleDicDescriptor);
  TSClass_Dictionary* CreateInMemDic(const String& dicDesc, const String& dicName, uint16_t trc,
                                     const std::vector<String>* dicItems);
  void TOLVAN_PrepareDictionaries();
  void UGL_AddDictionaries();
  TSClass_Dictionary* UGL_GetDictionary(const String& uglDescriptor, const String& fieldName);

  // ---- lookups by descriptor (nothing when the dictionary is not loaded)
  String GetDefaultNormText(StringView code, StringView dictionaryDesc) const;
  bool CODEIsMeasurementPointCode(StringView code, StringView dictionaryDesc) const;
  bool CODEIsWellDesignPoint(StringView code, StringView dictionaryDesc) const;
  void GetDefaultLongs(StringView dictionaryDesc, TDictionaryLongList& list, bool addEmptyEntry) const;

  // ---- database-bound and run-time dictionaries (TS_DictionaryDatabase.cpp)
  TSClass_Dictionary* LoadDatabaseDictionary(const String& descriptor, TSDODatabase* database);
  // Reloads a registered database dictionary from the database. A request
  // may still read the dictionary it replaces: that one is kept until the
  // registration ends, and only when the content changed is it replaced.
  void CheckReLoadDBLocTypeDictionary(const String& descriptor, TSDODatabase* database);
  void CheckNewDBLocTypeDictionary(TSDODatabase* database, const std::vector<String>& dbDictionariesList);
  void CheckLoadFDBBDictionaries(TSDODatabase* database);
  TSClass_Dictionary* CreateInMemDBDic(const String& dicDesc, const String& dicName, uint16_t trc,
                                       const String& dicExtTab, const String& dicExtTabCode,
                                       const String& dicExtTabLong, const String& dicExtTabNorm,
                                       TSDODatabase* database);
  void AddRuntimeDictionaries();
  void RemoveRuntimeDictionaries();
  // Writes the dictionary into its code table and sign table; database errors pass.
  static void SaveDictionaryToDB(TSClass_Dictionary& dictionary, TSDOBASDatabase& database);
  // Writes every file dictionary; only on a database of the SQL base layer.
  void SaveDictionariesToDB(TSDODatabase& database);
  void SEP3_PrepareDicsForConv();
  // The database state of an item (load success, error text, database),
  // read and written under one lock.
  bool DatabaseLoadSucceeded(StringView descriptor) const;
  // ---- signs, translation and entry checks of codes
  TSClass_DictionaryCodeDef* SIGN_CalculateSingleSign(StringView code, StringView dictionaryDesc, uint16_t languageId,
                                                      TDrawSign& createdSign, bool& topDepthOnly) const;
  static void PrepareRussianGrammatik();
  String TRANSLATE_Content(StringView dicDesc, StringView content, TWB_WhatText what, TSVO_TransOpts options) const;
  bool ValidateDictionary(TVAL_InpFldType inpFldType, StringView fieldData, TTS_ValidInfo& info);
  bool ValidateMultiCode(StringView fieldData, const String& dictionary, String& errorMsg);
  String ValidateMessage_EmptyClass(const TTS_ValidInfo& info) const;

  // ---- background loading
  void PreLoadDictionaries(const std::vector<String>& descriptors);
  // Waits until no loader thread runs.
  void WaitForDictionaryLoaders();
  int DictionaryLoaders() const;
  // Called by a loader thread before it loads a descriptor (observation).
  std::function<void(const String& descriptor)> OnBackgroundLoad;

 private:
  // Empties the load list and joins every loader thread.
  void StopDictionaryLoaders();
  void StartDictionaryLoaders(std::unique_lock<std::mutex>& lock);
  void DictionaryLoaderMain();
  // With loaderMutex_ held: joins the loader threads that have ended.
  void JoinEndedLoaders();

  // The items' database load state (Dic_DatabaseSuccLoad, Dic_DatabaseLoadError,
  // Dic_DatabaseName) and the serialisation of database loads.
  mutable std::mutex databaseStateMutex_;
  std::mutex databaseLoadMutex_;
  // LoadedDictionaries and its guard.
  mutable std::shared_mutex loadedMutex_;
  std::vector<StavixPtr<TSClass_Dictionary>> loadedDictionaries_;
  // Dictionaries a reload replaced while requests may still read them
  // (under loadedMutex_); they end with the registration.
  std::vector<StavixPtr<TSClass_Dictionary>> replacedDictionaries_;
  // With databaseLoadMutex_ held: the dictionary of the item read from the
  // database (recording the load state in the item); nullptr without a database.
  StavixPtr<TSClass_Dictionary> ReadDatabaseDictionary(TSClass_DictionaryRegistrationItem& item,
                                                       TSDODatabase* database);
  // Descriptors (upper case) being loaded from their files, and the wait for them.
  std::mutex loadingMutex_;
  std::condition_variable loadingDone_;
  std::set<String> loading_;
  // Background loading.
  std::mutex FDictionaryLoaderLock;
  mutable std::mutex loaderMutex_;
  std::condition_variable loadersIdle_;
  std::deque<String> FDictionaryLoadList;
  int FDictionaryLoaders = 0;
  std::vector<std::thread> loaderThreads_;
  std::vector<std::thread::id> endedLoaders_;
};

}  // namespace stavix
