#pragma once
// The execution of the calculation module: a set of selected analyses with
// their model and norm choices and parameters, applied to selected ground
// masses and foundations. It is the class data of a location object of type
// G1GRANLY (basic analyses) or G1GRPANL (post-processing analyses); the
// object's general-data field OBJECTOPT tells a generator the user runs (1)
// from the copy an engine result is stored under (2).
//
// Running a generator writes one engine input document per master analysis
// into a private run folder, starts the engine on it, waits (with cancel and
// time-out) and imports the numbered result documents into the project.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_DatabaseProject;
class TSClass_StavixObject;
class TTolvanXmlNode;
class TTolvanXmlOut;

// Class ids of the execution family and of the classes it holds.
inline constexpr uint16_t kClassIdTolvanO_AnalyseExecute = 811;
inline constexpr uint16_t kClassIdTolvanO_Analyse_ExeResult = 1093;
inline constexpr uint16_t kClassIdTolvanO_Analyse_ExeResults = 1094;
inline constexpr uint16_t kClassIdInputPropertiesValues = 867;
inline constexpr uint16_t kClassIdTolvanO_ModelNorms = 809;
inline constexpr uint16_t kClassIdTolvanO_Analyses = 807;

// The unit system an execution uses unless the configuration names another.
inline constexpr char16_t kTolvanDefaultUnitSystemGUID[] = u"{023F5472-502D-4222-B303-084E59527B23}";


// The location object whose class data the object is (or lies inside), or
// nullptr.
TSClass_StavixObject* TolvanEnclosingObject(const TS_Stavix& classData);

// One analysis result chosen as input of a post-processing execution:
// 1 ResultAnalysisGUID, 2 ResultAnalysisTypeGUID, 3 ResultAnalysisName (also
// its user class name).
class TSClass_TolvanO_Analyse_ExeResult : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Analyse_ExeResult, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return ResultAnalysisName(); }
  int32_t GetClassImageIndex() const override { return 97; }

  String ResultAnalysisGUID() const { return GetPVString(1); }
  void SetResultAnalysisGUID(const String& v) { SetPVString(1, v); }
  String ResultAnalysisTypeGUID() const { return GetPVString(2); }
  void SetResultAnalysisTypeGUID(const String& v) { SetPVString(2, v); }
  String ResultAnalysisName() const { return GetPVString(3); }
  void SetResultAnalysisName(const String& v) { SetPVString(3, v); }
};

// The analysis results chosen as input of a post-processing execution
// (its child 20).
class TSClass_TolvanO_Analyse_ExeResults : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Analyse_ExeResults, TS_Stavix)
 public:
  void InitProperties() override;
  // Message 3773 "Results".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 264; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // The enclosing execution refreshes its post-processing table.
  void AfterUserDeleteCollectionItem() override;
  // Asks the enclosing execution for a selection of results (which adds
  // nothing in this edition); when its analyses need no result types,
  // message 5283 with caption 5277. Answers whether items were added.
  bool DoUserDlgNewCollectionItems() override;

  TSClass_TolvanO_Analyse_ExeResult* Result(int index) const;
  TSClass_TolvanO_Analyse_ExeResult* AddResult(const String& analysisGUID, const String& typeGUID,
                                               const String& name);
  // Items ticked in a list (list state 1).
  int CountSelected() const;
  // The number of entries whose ResultAnalysisTypeGUID is the GUID (ignoring case).
  int CountResultType(const String& typeGUID) const;
  // Removes the item with that ResultAnalysisGUID.
  void DeleteResult(StringView resultGUID);
  // Whether the selection satisfies the result types the analysis
  // definition (a TSClass_Tolvan_Analyse of the configuration) needs;
  // outText gets the explanation; no definition gives message 4356 and false.
  bool HasNeededResultObjects(const TS_Stavix* definition, String& outText) const;
};

// How one run of the engine is made (not stored): the time-out after which
// the engine's process group is killed, and a cancel test polled while it
// runs (besides the process-wide user-abort flag).
struct TTolvanRunOptions {
  std::chrono::milliseconds TimeOut{std::chrono::minutes(30)};
  std::function<bool()> Cancelled;
  // The folder under which the private run folder is made; empty: the
  // system's temporary folder.
  std::string TemporaryFolder;
};

// A private folder (mode 0700) for the files of one engine run, removed with
// everything in it when the object ends, also after an error or a cancel.
class TTolvanRunFolder {
 public:
  // Made under the folder (empty: the system's temporary folder); raises
  // EStavixError when it cannot be made.
  explicit TTolvanRunFolder(const std::string& parent = std::string());
  ~TTolvanRunFolder();
  TTolvanRunFolder(const TTolvanRunFolder&) = delete;
  TTolvanRunFolder& operator=(const TTolvanRunFolder&) = delete;
  const std::string& Path() const { return path_; }
  // A file of the folder.
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

enum class TTolvanEngineEnd : uint8_t { Finished, NotStarted, Cancelled, TimedOut };

struct TTolvanEngineRun {
  TTolvanEngineEnd End = TTolvanEngineEnd::NotStarted;
  int ExitCode = -1;
  std::string Description;  // how the engine ended, for the log
};

// Starts the engine with the argument vector [engine, input path] (no
// shell), standard input on the null device, no inherited descriptors, in
// a process group of its own with the run folder as working folder, and
// waits for its end. The options' cancel test and the request's cancel flag
// are polled; a cancel or the time-out kills the group. The engine is always
// reaped before the call returns.
TTolvanEngineRun RunTolvanEngine(const std::string& engine, const std::string& inputFile,
                                 const std::string& runFolder, const TTolvanRunOptions& options);

class TTolvanXmlOut;

// What one engine run gave.
struct TTolvanRunOutcome {
  TTolvanEngineRun Run;
  int ErrorCount = 0;
  int WarningCount = 0;
  // The output document's engine messages (G1GRWAER records): type,
  // category, message, ID, analysisGUID each.
  std::vector<std::vector<String>> MessageRecords;
  bool HasExecuteMessage = false;
  String ExecuteMessage;
  // The numbered result documents handed to the reader, in order.
  int ResultsRead = 0;
};

// One run of the engine on one input document, inside a private run folder:
// the document (its document element gets output-filename last) is written
// to "input.xml", an empty "output.xml" is made, the engine runs; unless it
// was cancelled, the output document's messages are read and every numbered
// result document output_1.xml, output_2.xml ... up to the first missing one
// is handed to readResult. The run folder is removed in every case.
// Errors: 3692 when the engine does not exist or the output document is
// gone after the run, a plain error when it cannot
// be started or does not end within the time-out, 1632 for an unreadable
// output document; an error of readResult passes on.
TTolvanRunOutcome RunTolvanEngineDocument(const String& engine, TTolvanXmlOut& inputDocument,
                                          const std::function<void(const String& resultFile)>& readResult,
                                          const TTolvanRunOptions& options);

// The stored results of the execution with that GUID in the project: every
// object whose PARENTGUID is the GUID is deleted (with measurements), and
// before it every object produced for it (PARENTGUID = its OBJECTGUID). The
// GUIDs and ids are bound values; only objects of the project are touched.
void TolvanDeleteAnalysisResults(TSClass_DatabaseProject& project, const String& executionGUID);
// True when an object of the project has the GUID as its PARENTGUID.
bool TolvanHasAnalysisResults(TSClass_DatabaseProject& project, const String& executionGUID);

// The execution (class id 811). It owns the analysis selection of its
// child 16, which asks it whether it is a generator and lets it prepare its
// properties again after a change.
class TSClass_TolvanO_AnalyseExecute : public TS_Stavix, public ITolvanAnalysisOwner {
  STAVIX_CLASS(TSClass_TolvanO_AnalyseExecute, TS_Stavix)
 public:
  TOwnerKind AnalysisOwnerKind() const override { return TOwnerKind::Execution; }
  void PrepareObjectProperties() override { PrepareProperties(); }
  bool AnalysisOwnerIsPostProcessing() const override { return AnalysisProcessType() == tanltp_postprocessing; }
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 265; }
  void SObjectClassData_AfterLoad() override;
  void SObjectClassData_AfterCreate(bool createCopy) override;
  void SObjectClassData_SetName(const String& newName) override;
  String SObjectClassData_GetVersion() const override;
  void SObjectClassData_SetVersion() override;
  void SObjectClassData_PrepareForGraphic() override;
  void AfterAddCollectionItem() override;
  // The tree shows the analyses.
  void TreeViewUI_CreateChildNodes() override;

  // --- stored properties ---
  String GUID() const { return GetPVString(1); }
  void SetGUID(const String& v) { SetPVString(1, v); }
  // child 2: TSClass_InputPropertiesValues (the analysis parameter values)
  TS_Stavix* InputPropertiesValues() const { return GetChild(2); }
  String Name() const { return GetPVString(3); }
  void SetName(const String& v) { SetPVString(3, v); }
  // child 4: TSClass_TolvanO_ModelNorms (model choices of an earlier data version)
  TS_Stavix* SingleModelNorms() const { return GetChild(4); }
  String ActionGUIDs() const { return GetPVString(5); }
  void SetActionGUIDs(const String& v) { SetPVString(5, v); }
  String GroundMassGUIDs() const { return GetPVString(6); }
  void SetGroundMassGUIDs(const String& v) { SetPVString(6, v); }
  String SingleAnalyseConfGUID() const { return GetPVString(7); }
  String ExecuteMessage() const { return GetPVString(8); }
  void SetExecuteMessage(const String& v) { SetPVString(8, v); }
  String Comment() const { return GetPVString(9); }
  void SetComment(const String& v) { SetPVString(9, v); }
  String TreeName() const { return GetPVString(10); }
  void SetTreeName(const String& v) { SetPVString(10, v); }
  bool UseActionInAnalysisName() const { return GetPVBoolean(11); }
  void SetUseActionInAnalysisName(bool v) { SetPVBoolean(11, v); }
  bool UseGroundMassInAnalysisName() const { return GetPVBoolean(12); }
  void SetUseGroundMassInAnalysisName(bool v) { SetPVBoolean(12, v); }
  String KernelName() const { return GetPVString(13); }
  void SetKernelName(const String& v) { SetPVString(13, v); }
  String KernelVersion() const { return GetPVString(14); }
  void SetKernelVersion(const String& v) { SetPVString(14, v); }
  String UnitSystemGUID() const { return GetPVString(15); }
  void SetUnitSystemGUID(const String& v) { SetPVString(15, v); }
  // child 16: TSClass_TolvanO_Analyses (the selected analyses)
  TS_Stavix* TolvanO_Analyses() const { return GetChild(16); }
  double KernelRun() const { return GetPVTDateTime(17); }
  void SetKernelRun(double v) { SetPVTDateTime(17, v); }
  String VariationName() const { return GetPVString(18); }
  void SetVariationName(const String& v) { SetPVString(18, v); }
  String FullName() const { return GetPVString(19); }
  void SetFullName(const String& v) { SetPVString(19, v); }
  TSClass_TolvanO_Analyse_ExeResults* PostProcExeResults() const {
    return GetChild<TSClass_TolvanO_Analyse_ExeResults>(20);
  }
  String ConfigVersion() const { return GetPVString(21); }
  void SetConfigVersion(const String& v) { SetPVString(21, v); }

  // --- computed properties ---
  String FirstActionGUID() const;
  String FirstGroundMassGUID() const;
  TSClass_StavixObject* EnclosingObject() const { return TolvanEnclosingObject(*this); }
  TSClass_DatabaseProject* ParentProject() const;
  TTolvanAnalysisProcessType AnalysisProcessType() const;

  // The variation counts of the selected analyses' model choices joined by
  // " + ", and " = " with their sum when there is more than one analysis.
  // The totals of the selected ground masses and foundations are read once
  // and kept until VariationCountRefreshed.
  String VariationCount();
  // VariationCount with the kept totals read again.
  String VariationCountRefreshed();
  // The count of one analysis's model choices: the values' variations x
  // the model choices' variations x the ground-mass total x the foundation total.
  int64_t AnalyseVariationCount(const TSClass_TolvanO_Analyse& analyse);
  // The sum of those counts over the analysis series of the master.
  int64_t AnalyseSerieVariationCount(TSClass_TolvanO_Analyse& master);

  // --- operations ---
  // True when the enclosing object's OBJECTOPT is 1, or without one.
  bool IsGenerator() const override;
  // With a project: true when LOC_G1GROOPT has a row whose PARENTGUID is
  // the execution's GUID (the GUID is a bound value).
  bool HasAnalysisResults() const;
  // With a project: deletes every stored result of the execution, and with
  // each result the objects produced for it (GUIDs bound).
  void DeleteAnalysisResults();
  // Asks the user to choose stored results; this edition chooses nothing
  // and answers false.
  bool SelectAnalysisResults();
  // Whether the execution can run; a message dialog says why not
  // (post-processing: no analysis, or result selections that do not satisfy
  // the first analysis's result types; basic: no foundation or no ground mass).
  bool CanExecute();
  // Runs the engine for every master analysis and imports its results;
  // 0 without errors and warnings, else the message dialog (at the position
  // mode) asks whether to view them: 1 for No, else 2. A missing engine
  // shows 3692 and gives 0. With a debug file name only the input document
  // and an empty output file are written.
  int ExecuteAnalyse(const String& debugFileName, int messagePosition = -1);
  int ExecuteAnalyse(const String& debugFileName, const TTolvanRunOptions& options, int messagePosition = -1);

  // Message counts of the last engine run.
  int ErrorCount() const { return ErrorCount_; }
  int WarningCount() const { return WarningCount_; }
  void SetMessageCounts(int errors, int warnings) {
    ErrorCount_ = errors;
    WarningCount_ = warnings;
  }
  int ExpectedResultCount() const { return ExpectedResults_; }
  void SetExpectedResultCount(int n) { ExpectedResults_ = n; }

  // A generator's values from the references of its analyses' definitions
  // and of their chosen norms' analysis parameters; a result's values as
  // the configuration shows results.
  void PrepareProperties();
  // Switches the values to UnitSystemGUID.
  void SetupUnitSystem();
  // User class name into LONGNAME and SHORTNAME, TreeName into RESOBJNAME.
  void RefreshFieldContentOnSVObject();
  // The enclosing object's table G1PCAREL (when it has the fields CONSANGUID
  // and ANTYPEGUID) gets one record per chosen result.
  void RefreshPostProcsOnSVObject();
  // With a project: drops the chosen results whose result object is gone,
  // and refreshes G1PCAREL when any was dropped.
  void CheckExistingPostProcExeResults();

  // --- foundation and ground-mass choices ---
  // The pick-list values of the two choices (run-time).
  TSClass_InputPropertyValue* InputAction() const { return inputAction_.get(); }
  TSClass_InputPropertyValue* InputGroundMass() const { return inputGroundMass_.get(); }
  // Copies of the choosable objects; for a generator only those whose
  // selected analyses satisfy the execution's, and the stored list then
  // loses every GUID that is not among them.
  void GetPossibleFoundationGUIDs(TInputPickupItems& items, TInputPropertyVariationType variationType);
  void GetPossibleGroundMassGUIDs(TInputPickupItems& items, TInputPropertyVariationType variationType);
  // A copy of the choosable object of each stored GUID, in order (a
  // result's copy named by its tree name).
  void GetCurrentFoundationGUIDs(TInputPickupItems& items);
  void GetCurrentGroundMassGUIDs(TInputPickupItems& items);
  // The stored list becomes the items' GUIDs.
  void SetCurrentFoundationGUIDs(TInputPickupItems& items);
  void SetCurrentGroundMassGUIDs(TInputPickupItems& items);
  // Drops from the stored list every GUID that is not among the items.
  void RemoveUselessActionGUIDs(const TInputPickupItems& possibleItems);
  void RemoveUselessGMGUIDs(const TInputPickupItems& possibleItems);
  // Set up the pick-list values from the stored lists.
  void PrepareInputAction();
  void PrepareInputGroundMass();
  // The pick-list value changed: a varied value restores the saved list,
  // else the picked object's GUID (or nothing) is stored; the use-in-name
  // flag follows the value.
  void ActionGUIDsValueChange(TS_Stavix* sender, TS_Stavix* selectedObject);
  void GroundMassGUIDsValueChange(TS_Stavix* sender, TS_Stavix* selectedObject);

  // The input document of the master analysis (its series first to last),
  // without output-filename.
  std::unique_ptr<TTolvanXmlOut> BuildInputDocument(TS_Stavix& masterAnalyse) const;
  // The result form of a stored result chosen for a post-processing run
  // (nothing when it has no execution); raises when the result's execution
  // has no analysis of its analysis type.
  void AddResultForm(TSClass_DatabaseProject& project, const TSClass_TolvanO_Analyse_ExeResult& chosen,
                     TTolvanXmlOut& results) const;
  // The DataSet of a result: its object's data sequences as parameter series
  // over shared depth columns.
  static void AddResultDataSet(TSClass_StavixObject& object, TTolvanXmlOut& dataSet);
  // Reads the output of one engine run: 3692 when the output file is
  // missing; unless cancelled its engine messages and execution message;
  // then every numbered result document up to the first missing one is
  // imported (unless cancelled) and deleted. Only with a project and an
  // enclosing object.
  void ReadExecuteResults(const String& outputFile, bool cancelled);
  // Imports one numbered result document (nothing without a project).
  void ReadResult(const String& fileName);
  // Appends the document's Error, Warning and Message entries to G1GRWAER;
  // the error and warning counts are those of the document.
  void ReadEngineMessages(const TTolvanXmlNode& document);
  // The document's execution message into ExecuteMessage, when it has one.
  void ReadExecuteMessage(const TTolvanXmlNode& document);
  // The engine messages of the last run as records of the enclosing
  // object's table G1GRWAER (cleared first when asked).
  void WriteEngineMessages(const std::vector<std::vector<String>>& records, bool clearFirst);

 private:
  // The choosable objects of the type (class data copies), read once.
  TS_Stavix& ChoosableObjects(bool foundations);
  int64_t GroundMassTotal();
  int64_t FoundationTotal();
  void BindInputValues();
  // Selects the analysis of older data (SingleAnalyseConfGUID, with the
  // model choices of SingleModelNorms) when the configuration knows it and
  // it is not selected yet.
  void TakeOverSingleAnalysis();

  int ErrorCount_ = 0;
  int WarningCount_ = 0;
  int ExpectedResults_ = 0;
  StavixPtr<TS_Stavix> foundations_;   // read on first use
  StavixPtr<TS_Stavix> groundMasses_;  // read on first use
  StavixPtr<TSClass_InputPropertyValue> inputAction_;
  StavixPtr<TSClass_InputPropertyValue> inputGroundMass_;
  String saveActionGUIDs_;
  String saveGroundMassGUIDs_;
  int64_t groundMassTotal_ = -1;  // -1: not computed
  int64_t foundationTotal_ = -1;
};

// Registers the execution family.
void AddTolvanExecuteClasses();

}  // namespace stavix
