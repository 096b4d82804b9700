#pragma once
// Publications: user-configured sequences of steps (run an SQL command,
// export the ground descriptions of a query's objects, unpack their data
// sequences, close the database) that the method list offers as a
// publication method for the elements whose conditions they meet. Each
// publication is one ".SPC" file of the configuration folder; all of them
// are read at start-up into the process-wide publication list, which a
// refresh of the publications node reads again and swaps whole.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

class TPJO_Database;
class TSOM_Elementar;
class TSClass_LocalizeStrings;
class TSClass_IDList;
class TSClass_SQLExecute;
class TSClass_Publication;

// A publication file larger than this is not read (its LoadException says so).
inline constexpr int64_t kMaxPublicationFileBytes = int64_t(16) << 20;

// What a step works with while its publication runs.
struct TPublicationRunContext {
  TPJO_Database* Database = nullptr;
  TS_Stavix* Element = nullptr;  // the object-manager element (or another object)
  // The method's cancel flags (polled by the steps that loop).
  const std::atomic<bool>* Cancel = nullptr;
  const std::atomic<bool>* CallerCancel = nullptr;
  // Set by a close-database step: the host is to close the database after the run.
  bool CloseDatabaseRequested = false;
  bool Cancelled() const { return (Cancel && Cancel->load()) || (CallerCancel && CallerCancel->load()); }
};

// 1 Name (may hold $PRJID$, $LOCID$, $INVID$), 2 Active (true).
class TSClass_PublicationElement : public TS_Stavix {
  STAVIX_CLASS(TSClass_PublicationElement, TS_Stavix)
 public:
  void InitProperties() override;
  // Name, or the step's own name when it is empty.
  String GetUserClassName() const override;
  void SetUserClassName(const String& name) override { SetName(name); }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  bool Active() const { return GetPVBoolean(2); }
  void SetActive(bool v) { SetPVBoolean(2, v); }

  // True lets the publication go on, false stops it. The base goes on.
  virtual bool Execute(TPublicationRunContext& context);
  // The display name with the placeholders of the element replaced.
  String ParsedName(const TS_Stavix* element) const;
  // Replaces $PRJID$, $LOCID$ and $INVID$ (any letter case, in that order)
  // by the element's project id, location number and inventory id when the
  // element is an object-manager element; other texts come back unchanged.
  // With checkIds (SQL text) an id that is put in must be valid (project id
  // of six letters or digits, inventory id of 16 characters); 60791 otherwise.
  static String ParseIDs(const TS_Stavix* element, const String& text, bool checkIds = false);

 protected:
  // The name a step shows when Name is empty.
  virtual String DefaultName() const { return String(); }
};

// 6 SQLExecute: the SQL command per database system and its table names.
class TSClass_PublicationElementSQLExecute : public TSClass_PublicationElement {
  STAVIX_CLASS(TSClass_PublicationElementSQLExecute, TSClass_PublicationElement)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10614); }
  int32_t GetClassImageIndex() const override { return 163; }
  void TreeViewUI_CreateChildNodes() override;
  TSClass_SQLExecute* SQLExecute() const;
  // The command of the database's system (else of every database) with the
  // owner put in front of its tables and the placeholders replaced; a
  // failure passes unless IgnoreSQLError is set. Goes on in any case.
  bool Execute(TPublicationRunContext& context) override;
  // The SQL text the step would run (empty without a command); for tests and traces.
  String PreparedSQL(const TPublicationRunContext& context) const;

 protected:
  String DefaultName() const override;
};

// 6 DescriptionTypeMacro: the ground-description type (empty: the database's structure).
class TSClass_PublicationElementExportGroundDesc : public TSClass_PublicationElement {
  STAVIX_CLASS(TSClass_PublicationElementExportGroundDesc, TSClass_PublicationElement)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10615); }
  int32_t GetClassImageIndex() const override { return 28; }
  String DescriptionTypeMacro() const { return GetPVString(6); }
  void SetDescriptionTypeMacro(const String& v) { SetPVString(6, v); }
  bool Execute(TPublicationRunContext& context) override;

 protected:
  String DefaultName() const override;
};

class TSClass_PublicationElementUnzipDataSequences : public TSClass_PublicationElement {
  STAVIX_CLASS(TSClass_PublicationElementUnzipDataSequences, TSClass_PublicationElement)
 public:
  void InitHelpClassID() override { SetHelpClassID(10616); }
  int32_t GetClassImageIndex() const override { return 9; }
  bool Execute(TPublicationRunContext& context) override;

 protected:
  String DefaultName() const override;
};

// Asks the host to close the database after the publication. The service's
// tree has no consumer of the deferred start-up methods: the request is only
// recorded (TPublicationRunContext::CloseDatabaseRequested and the method's
// CloseMethodAfterExecute).
class TSClass_PublicationElementCloseDatabase : public TSClass_PublicationElement {
  STAVIX_CLASS(TSClass_PublicationElementCloseDatabase, TSClass_PublicationElement)
 public:
  void InitHelpClassID() override { SetHelpClassID(10642); }
  int32_t GetClassImageIndex() const override { return 25; }
  String GetUserClassName() const override;  // always 2326 "Close database"
  bool Execute(TPublicationRunContext& context) override;
};

// The steps of a publication, in execution order.
class TSClass_PublicationElements : public TS_Stavix {
  STAVIX_CLASS(TSClass_PublicationElements, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10612); }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;  // 2211
  int32_t GetClassImageIndex() const override { return 58; }

  TSClass_PublicationElement* Element(int index) const;
  TSClass_PublicationElement* AddElement(const TS_ClassInfo& cls);
  template <class T> T* AddElement() { return static_cast<T*>(AddElement(T::StaticClassInfo())); }
};

// 1 DatabaseConditions (name=value lines), 2 SOMClassIDs.
class TSClass_PublicationConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_PublicationConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10613); }
  String GetUserClassName() const override;  // 3477
  int32_t GetClassImageIndex() const override { return 25; }

  String DatabaseConditions() const { return GetPVString(1); }
  void SetDatabaseConditions(const String& v) { SetPVString(1, v); }
  TSClass_IDList* SOMClassIDs() const;
};

// One publication: 1 SOMNameLocalizeStrings, 2 MethodIconData (PNG),
// 3 MethodHintLocalizeStrings, 4 Config, 5 Elements. Stream identity
// "Stavix-Publication" 1.1 (files of 1.0 and 1.1 are read; newer: 1627).
class TSClass_Publication : public TS_Stavix {
  STAVIX_CLASS(TSClass_Publication, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10612); }
  void AssignRuntime(const TS_Stavix* source) override;
  // The name in the user-interface language, or 1042 "untitled".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 492; }
  int32_t GetHiddenResourceLanguage() const override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  static TSTMIdf PublicationIdentifier();

  TSClass_LocalizeStrings* SOMNameLocalizeStrings() const;
  TSClass_LocalizeStrings* MethodHintLocalizeStrings() const;
  TSClass_PublicationConfig* Config() const;
  TSClass_PublicationElements* Elements() const;
  // The hint in the user-interface language.
  String MethodHint() const;

  // --- run-time fields ---
  String FileName;
  String LoadException;  // empty when the file was read

  // Never for a publication that failed to load; the element's registered
  // class id must be in SOMClassIDs; the database conditions must hold.
  bool CheckPublicationConditions(TPJO_Database* database, const TS_Stavix* element) const;
  // True when the steps hold a close-database step (active or not).
  bool CloseDatabaseAfterExecute() const;
  // The icon: index 150 of the main image list when the stream is empty or
  // not a readable PNG image, else the PNG.
  void GetMethodIconImage(TPublicationMethodImage& image) const;
  // The icon stream rewound (created when missing); emptied.
  TStavixStream* MethodIconDataNeeded();
  void MethodIconImageClear();
};

// The collection of publications.
class TSClass_Publications : public TS_Stavix {
  STAVIX_CLASS(TSClass_Publications, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;  // 2135
  int32_t GetClassImageIndex() const override { return 492; }

  TSClass_Publication* Publication(int index) const;
  TSClass_Publication* AddPublication();
  // Appends one publication per "*.SPC" file of the folder (no sub-folders),
  // in the sorted order of the full paths. A file that cannot be read stays
  // in the list with its LoadException. A folder that cannot be listed adds nothing.
  void ReadFromConfig(const String& configFolder);
  // The same for the configuration folder of the process.
  void ReadFromConfig();
};

// A method that runs a copy of one publication: 6 PublicationConfig.
class TSClass_PublicationMethodUserConfig : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodUserConfig, TSClass_PublicationMethod)
 public:
  void InitProperties() override;
  TSClass_Publication* PublicationConfig() const;
  // Announces and runs the active steps in order until one answers false or
  // the method is cancelled; OnExportProgressEnd also after a failure.
  void Execute() override;
  bool CloseMethodAfterExecute() const override;
  // A close-database step ran in the last Execute.
  bool CloseDatabaseRequested = false;
};

// --- the process-wide publication list ---
// The list in use (none before start-up). Whoever holds it keeps it alive:
// a refresh swaps in a new list and never changes one in use.
std::shared_ptr<const TSClass_Publications> GlobalPublications();
// Reads the publications of the folder into a new list and swaps it in.
void ReadGlobalPublications(const String& configFolder);
// Reads them again from the configuration folder of the process.
void RefreshGlobalPublications();
void FreeGlobalPublications();

// The start-up step (after the layer queries) and the object-manager tree's
// view of the list (its publications node and their refresh).
void RegisterPublicationsStep();

void AddPublicationClasses();

}  // namespace stavix
