/*
 * Runs calculations through an external engine and keeps their input choices, messages and results
 * in project objects. An execution holds selected analyses, input values and comma-separated GUID
 * lists of foundations and ground masses; these lists feed the pick lists, the variation counts
 * and the XML input document. ExecuteAnalyse builds one document for each independent analysis,
 * and RunTolvanEngineDocument writes it to a temporary folder, starts the engine and hands
 * numbered result files back for import. Post-processing executions send stored results instead of
 * foundations and ground masses. Stored results hang on their execution through PARENTGUID, which
 * the functions at the end use to find and delete them.
 */
#include "calculation/TS_TolvanExecute.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanAnalyses.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "calculation/TS_TolvanFoundation.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "calculation/TS_TolvanResultImport.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "calculation/TS_TolvanLayoutData.h"
#include "core/RequestScope.h"
#include "core/SDAction.h"
#include "core/StavixMsg.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"
#include "platform/ChildProcess.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

// The implemented classes are also registered at run time by AddTolvanExecuteClasses at the end,
// so a class added here needs its entry there as well.
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyse_ExeResult, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Analyse_ExeResults, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_AnalyseExecute, TS_Stavix)

TSClass_StavixObject* TolvanEnclosingObject(const TS_Stavix& classData) {
  // The search goes up through the parents for the object that carries this class data. Callers
  // test the result for null, because an execution can exist without an enclosing object, for
  // example as a root of its own.
  return static_cast<TSClass_StavixObject*>(classData.GetParentClass(TSClass_StavixObject::StaticClassInfo()));
}

// ---------------------------------------------------------------- engine run

TTolvanRunFolder::TTolvanRunFolder(const std::string& parent) {
  // An empty parent falls back to TMPDIR, and an unset or empty TMPDIR falls back to /tmp. The
  // loop below strips trailing slashes but keeps a lone one, so "/data//" becomes "/data" while
  // "/" stays as it is.
  std::string base = parent;
  if (base.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    base = tmp && *tmp ? tmp : "/tmp";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  // mkdtemp replaces the six X characters in place with a unique suffix, so the pattern must be a
  // writable string ending in exactly these characters. After the call the same string holds the
  // real folder name, which is why it is stored as the path.
  std::string pattern = base + "/stavix-engine-XXXXXX";
  // mkdtemp makes the folder with mode 0700
  if (!::mkdtemp(pattern.data()))
    throw EStavixError::CreateStr(FromUtf8("The run folder of the calculation engine cannot be made in " + base + ": " +
                                std::strerror(errno)));
  path_ = pattern;
}

// The folder goes with everything the engine left in it, on normal return as well as when an
// exception unwinds the caller. The error code overload is used because a file system error thrown
// from a destructor would end the program.
TTolvanRunFolder::~TTolvanRunFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

// Runs the engine with the input file as its single argument and waits for its end. No end of the
// process is thrown as an error here: the caller receives the kind of end, the exit code and a
// description, and decides what each means.
TTolvanEngineRun RunTolvanEngine(const std::string& engine, const std::string& inputFile,
                                 const std::string& runFolder, const TTolvanRunOptions& options) {
  platform::TChildProcessRequest request;
  request.Program = engine;
  request.Arguments = {inputFile};
  request.NullInput = true;
  request.WorkingFolder = runFolder;
  request.TimeOut = options.TimeOut;
  // the engine's own output on its standard streams is kept short; its
  // results come as files
  request.OutputCap = size_t(1) << 20;
  // The scope's flag is looked up once and the option is copied, so the polling function below
  // holds both by value. Either source alone can stop the run; a null flag or an empty function is
  // passed over.
  const std::atomic<bool>* requestCancel = TRequestScope::CurrentCancelFlag();
  const std::function<bool()> cancelled = options.Cancelled;
  request.Cancelled = [requestCancel, cancelled] {
    return (requestCancel && requestCancel->load()) || (cancelled && cancelled());
  };
  const platform::TChildProcessResult r = platform::RunChildProcess(request);
  TTolvanEngineRun run;
  run.Description = platform::DescribeChildProcessEnd(request, r);
  run.ExitCode = r.ExitCode;
  // Several ends of the child count as Finished. An engine that was ended by a signal or wrote too
  // much to its streams may still have left an output file, so the caller goes on to look for it;
  // the description and the exit code keep the details of the real end.
  switch (r.End) {
    case platform::TChildProcessEnd::Exited:
    case platform::TChildProcessEnd::Signalled:
    case platform::TChildProcessEnd::OutputTooLong:
      run.End = TTolvanEngineEnd::Finished;
      break;
    case platform::TChildProcessEnd::StartFailed:
      run.End = TTolvanEngineEnd::NotStarted;
      break;
    case platform::TChildProcessEnd::Cancelled:
      run.End = TTolvanEngineEnd::Cancelled;
      break;
    case platform::TChildProcessEnd::TimedOut:
      run.End = TTolvanEngineEnd::TimedOut;
      break;
  }
  return run;
}

TTolvanRunOutcome RunTolvanEngineDocument(const String& engine, TTolvanXmlOut& inputDocument,
                                          const std::function<void(const String& resultFile)>& readResult,
                                          const TTolvanRunOptions& options) {
  const std::string enginePath = ToUtf8(engine);
  struct stat st {};
  // stat follows symbolic links, so a link to a regular file is accepted while a folder or a
  // dangling link is refused. Checking first gives the message with the engine's name before a run
  // folder is made.
  if (enginePath.empty() || ::stat(enginePath.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    throw EStavixError::CreateResFmt(3692, {engine});
  // This local owns the folder for the rest of the function, so the input, the output and result
  // files not yet deleted disappear on every return and every throw below. The callback must
  // therefore take what it needs from a result file while it runs.
  TTolvanRunFolder folder(options.TemporaryFolder);
  const std::string inputFile = folder.File("input.xml");
  const std::string outputFile = folder.File("output.xml");
  // The output path is known only after the folder exists, so it is set here on the caller's
  // document, which stays changed after the call. It has to be set before the document is turned
  // into text.
  inputDocument.Set(u"output-filename", FromUtf8(outputFile));
  {
    // The inner block closes both streams before the engine starts, so that the whole input is
    // flushed to disk when the engine opens it.
    const std::string text = TolvanXmlText(inputDocument);
    std::ofstream out(inputFile, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    // The output file exists and is empty before the run. The later existence check therefore
    // fails only when the file was removed during the run, not when the engine simply wrote
    // nothing.
    std::ofstream empty(outputFile, std::ios::binary | std::ios::trunc);
    if (!out || !empty) throw EStavixError::CreateResFmt(1632, {FromUtf8(inputFile)});
  }
  TTolvanRunOutcome outcome;
  outcome.Run = RunTolvanEngine(enginePath, inputFile, folder.Path(), options);
  switch (outcome.Run.End) {
    case TTolvanEngineEnd::NotStarted:
      throw EStavixError::CreateStr(u"The calculation engine " + engine +
                                    u" could not be started: " + FromUtf8(outcome.Run.Description));
    case TTolvanEngineEnd::TimedOut:
      throw EStavixError::CreateStr(u"The calculation engine " + engine + u" gave " +
                                    FromUtf8(outcome.Run.Description) + u" and was stopped.");
    case TTolvanEngineEnd::Cancelled:
      return outcome;  // nothing is read; the run folder goes with the engine's files
    case TTolvanEngineEnd::Finished:
      break;
  }
  const String output = FromUtf8(outputFile);
  // an engine that removed its output file leaves nothing to read
  if (!FileExists(output)) throw EStavixError::CreateResFmt(3692, {output});
  // The main output file holds the messages, while the results lie in numbered files beside it.
  // Messages are collected first, so the outcome already has them when the first result is handed
  // to the callback.
  const auto document = LoadTolvanXmlFile(output);
  const TTolvanEngineMessages messages = ReadTolvanEngineMessages(*document);
  outcome.ErrorCount = messages.ErrorCount;
  outcome.WarningCount = messages.WarningCount;
  for (const TTolvanEngineMessage& m : messages.Records)
    outcome.MessageRecords.push_back({m.Type, m.Category, m.Message, m.ID, m.AnalysisGUID});
  outcome.HasExecuteMessage = ReadTolvanExecuteMessage(*document, outcome.ExecuteMessage);
  // Result files are numbered from 1 without gaps, and the first missing number ends the reading.
  // With files 1, 2 and 3 present, ResultsRead ends at 3; a file 5 behind a missing 4 would not be
  // read.
  for (int n = 1; n <= 1000000; ++n) {
    const String file = TolvanResultFileName(output, n);
    if (!FileExists(file)) break;
    // Both cancel sources are asked again between files, because importing many results can take
    // long after the engine itself has ended. Results already handed over stay with the caller.
    if (options.Cancelled && options.Cancelled()) break;
    if (const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag(); flag && flag->load()) break;
    if (readResult) readResult(file);
    ++outcome.ResultsRead;
    // Each file is deleted as soon as it has been handed over, so a run with many variations does
    // not keep its whole output on disk until the folder is removed.
    TryDeleteFile(file);
  }
  return outcome;
}

// ---------------------------------------------------------------- result selections

void TSClass_TolvanO_Analyse_ExeResult::InitProperties() {
  inherited::InitProperties();
  for (uint8_t i = 1; i <= 3; ++i) InitProperty<TS_PropertyString>(i);
}

void TSClass_TolvanO_Analyse_ExeResults::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_Analyse_ExeResult>();
}

// Fixes the item class of the collection and allows it to be empty, since an execution without
// chosen results is a normal state. Whether enough results are chosen is judged later by
// HasNeededResultObjects.
void TSClass_TolvanO_Analyse_ExeResults::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo();
  options.MinItemCount = 0;
}

// Returns null for an index outside the collection, for an empty slot and for an item of another
// class. Loops over the collection rely on this and test each item instead of assuming that Count
// gives that many usable results.
TSClass_TolvanO_Analyse_ExeResult* TSClass_TolvanO_Analyse_ExeResults::Result(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_TolvanO_Analyse_ExeResult>() : nullptr;
}

// The static cast relies on the class info passed one line further down: the collection creates
// the item from it, so both must name the same class. The collection keeps the item, and the
// returned pointer is only for further use by the caller.
TSClass_TolvanO_Analyse_ExeResult* TSClass_TolvanO_Analyse_ExeResults::AddResult(const String& analysisGUID,
                                                                                  const String& typeGUID,
                                                                                  const String& name) {
  auto* r = static_cast<TSClass_TolvanO_Analyse_ExeResult*>(
      AddClassToCollection(TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo()));
  r->SetResultAnalysisGUID(analysisGUID);
  r->SetResultAnalysisTypeGUID(typeGUID);
  r->SetResultAnalysisName(name);
  return r;
}

// Type GUIDs are compared with SameText here, whereas DeleteResult compares the GUID of a result
// exactly.
int TSClass_TolvanO_Analyse_ExeResults::CountResultType(const String& typeGUID) const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (auto* r = Result(i); r && SameText(r->ResultAnalysisTypeGUID(), typeGUID)) ++n;
  return n;
}

String TSClass_TolvanO_Analyse_ExeResults::GetUserClassName() const { return GetMessage(3773); }

int TSClass_TolvanO_Analyse_ExeResults::CountSelected() const {
  int n = 0;
  for (int i = 0; i < Count(); ++i)
    if (TS_Stavix* o = ObjectAt(i); o && o->StateIndex == 1) ++n;
  return n;
}

// Removes the first result with this GUID and returns at once, because freeing an item changes the
// count and the positions the loop runs over. An unknown GUID changes nothing.
void TSClass_TolvanO_Analyse_ExeResults::DeleteResult(StringView resultGUID) {
  for (int i = 0; i < Count(); ++i)
    if (auto* r = Result(i); r && r->ResultAnalysisGUID() == resultGUID) {
      AtFree(i);
      return;
    }
}

namespace {

constexpr char16_t kExeLineBreak[] = u"\r\n";

// The message, a colon and two line breaks.
String ExeHeaded(uint16_t headMessage) { return GetMessage(headMessage) + u":" + kExeLineBreak + kExeLineBreak; }

// Climbs from a nested object, such as the collection of chosen results, to the execution that
// holds it. Null means that the object stands outside an execution, and callers then do nothing.
TSClass_TolvanO_AnalyseExecute* EnclosingExecution(const TS_Stavix& object) {
  TS_Stavix* p = object.GetParentClass(TSClass_TolvanO_AnalyseExecute::StaticClassInfo());
  return p ? static_cast<TSClass_TolvanO_AnalyseExecute*>(p) : nullptr;
}

}  // namespace

// Checks the chosen results against the minimum and maximum that the analysis definition sets for
// each result type. The text is filled on success too, so it is the return value that tells
// whether the choice is good. A definition without result types accepts any choice.
bool TSClass_TolvanO_Analyse_ExeResults::HasNeededResultObjects(const TS_Stavix* definition, String& outText) const {
  const auto* analyse = definition ? const_cast<TS_Stavix*>(definition)->As<TSClass_Tolvan_Analyse>() : nullptr;
  if (!analyse) {
    outText = GetMessage(4356);
    return false;
  }
  bool ok = true;
  outText = ExeHeaded(5284);
  const TSClass_Tolvan_Analyse_ExeResultTypes* types = analyse->ExeResultTypes();
  for (int i = 0; types && i < types->Count(); ++i) {
    const TSClass_Tolvan_Analyse_ExeResultType* t = types->Item(i);
    if (!t) continue;
    outText += t->GetUserClassName() + u": " + kExeLineBreak + GetMessage(5934) + u": " +
               IntToStr(t->MinSelectedResults()) + u"  -  " + GetMessage(4082) + u": " +
               IntToStr(t->MaxSelectedResults()) + kExeLineBreak + kExeLineBreak;
    // Both limits are inclusive. With a minimum of 1 and a maximum of 2, one or two chosen results
    // pass, while none or three fail. The loop goes on after a failure so that the text lists the
    // limits of every type, not only those up to the first bad one.
    const int n = CountResultType(t->ResultAnalysisTypeGUID());
    if (n < t->MinSelectedResults() || n > t->MaxSelectedResults()) ok = false;
  }
  return ok;
}

// The table G1PCAREL mirrors this collection, so it is rebuilt after the user removes an item;
// otherwise it would still list the removed result.
void TSClass_TolvanO_Analyse_ExeResults::AfterUserDeleteCollectionItem() {
  inherited::AfterUserDeleteCollectionItem();
  if (TSClass_TolvanO_AnalyseExecute* execution = EnclosingExecution(*this)) execution->RefreshPostProcsOnSVObject();
}

// Choosing results makes sense only when one of the selected analyses names the result types it
// works on. Without that the user gets a message and the collection stays unchanged.
bool TSClass_TolvanO_Analyse_ExeResults::DoUserDlgNewCollectionItems() {
  TSClass_TolvanO_AnalyseExecute* execution = EnclosingExecution(*this);
  if (!execution) return false;
  auto* analyses = execution->TolvanO_Analyses() ? execution->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  if (!analyses || !analyses->HasPostProcessingResultAnalysisTypesGuids()) {
    MessageDlgRes(5283, 5277, TMsgDlgType::mtInformation);
    return false;
  }
  return execution->SelectAnalysisResults();
}

// ---------------------------------------------------------------- execution

void TSClass_TolvanO_AnalyseExecute::InitProperties() {
  inherited::InitProperties();
  // InitProperty and InitStavixClass tell through their return value whether a default is wanted,
  // so the values set here do not replace ones already stored. The numbers identify the stored
  // properties: changing one would detach existing data from its property.
  if (InitProperty<TS_PropertyString>(1)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_ModelNorms), 4);
  for (uint8_t i = 5; i <= 10; ++i) InitProperty<TS_PropertyString>(i);
  if (InitProperty<TS_PropertyByte>(11)) SetUseActionInAnalysisName(true);
  if (InitProperty<TS_PropertyByte>(12)) SetUseGroundMassInAnalysisName(true);
  InitProperty<TS_PropertyString>(13);
  InitProperty<TS_PropertyString>(14);
  if (InitProperty<TS_PropertyString>(15)) SetUnitSystemGUID(kTolvanDefaultUnitSystemGUID);
  // Older data named one analysis and its model choices beside the selected
  // analyses: a stored selection takes that analysis over, unless it holds
  // it already (the older items stay stored, so reading the object again
  // must not select it twice).
  if (!InitStavixClass(RequireStavixClass(kClassIdTolvanO_Analyses), 16)) TakeOverSingleAnalysis();
  InitProperty<TS_PropertyDateTime>(17);
  InitProperty<TS_PropertyString>(18);
  InitProperty<TS_PropertyString>(19);
  InitStavixClass<TSClass_TolvanO_Analyse_ExeResults>(20);
  InitProperty<TS_PropertyString>(21);
}

// Brings a single analysis named by older data into the collection. It does nothing when the GUID
// is empty, when the configuration is absent or does not know the analysis, or when the collection
// already holds it, so repeated loading adds it once. The older model choices are assigned before
// SetDefaults, which then completes them.
void TSClass_TolvanO_AnalyseExecute::TakeOverSingleAnalysis() {
  const String guid = SingleAnalyseConfGUID();
  const TSClass_Tolvan_Config* config = TolvanConfig();
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  if (guid.empty() || !config || !config->FindAnalyse(guid) || !analyses || analyses->FindAnalyse(guid)) return;
  TSClass_TolvanO_Analyse* analyse = analyses->AddAnalyse(guid);
  if (TS_Stavix* older = SingleModelNorms()) analyse->ModelNorms()->AssignClass(older);
  // as a read analysis: its choices completed from its definition and prepared
  analyse->SetDefaults();
}

void TSClass_TolvanO_AnalyseExecute::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The counters start at 0, but the two totals start at -1, which means not yet counted. A total
  // of 0 is a valid answer for an empty list and must stay distinguishable from an unknown one.
  ErrorCount_ = WarningCount_ = ExpectedResults_ = 0;
  foundations_.reset();
  groundMasses_.reset();
  groundMassTotal_ = foundationTotal_ = -1;
  saveActionGUIDs_.clear();
  saveGroundMassGUIDs_.clear();
  BindInputValues();
}

// Builds the two input values through which a user picks foundations and ground masses. Their
// callbacks capture this execution by pointer, so the values must not be used after it;
// FreeRuntimeFields drops them for that reason.
void TSClass_TolvanO_AnalyseExecute::BindInputValues() {
  // each choice: a fresh value over a fresh private property, a text pick
  // list that allows lists, served by the execution's own operations
  const auto make = [this](bool foundations) {
    auto value = TS_Stavix::CreateRoot<TSClass_InputPropertyValue>();
    auto property = TS_Stavix::CreateRoot<TSClass_InputProperty>();
    property->PrepareStringEnumInput(true);
    value->AssignInputPropertyDefinitions(*property, String());
    if (foundations) {
      value->OnGetPossiblePickupItems = [this](TInputPickupItems& items, TInputPropertyVariationType v) {
        GetPossibleFoundationGUIDs(items, v);
      };
      value->OnGetCurrentPickupItems = [this](TInputPickupItems& items) { GetCurrentFoundationGUIDs(items); };
      value->OnSetCurrentPickupItems = [this](TInputPickupItems& items) { SetCurrentFoundationGUIDs(items); };
      // The callbacks for pick lists read and write whole selections, while this one reports a
      // change of the value itself. ActionGUIDsValueChange then translates the change back into
      // the stored GUID list.
      value->OnPropertyValueChange = [this](TS_Stavix* sender, TS_Stavix* selected) {
        ActionGUIDsValueChange(sender, selected);
      };
    } else {
      value->OnGetPossiblePickupItems = [this](TInputPickupItems& items, TInputPropertyVariationType v) {
        GetPossibleGroundMassGUIDs(items, v);
      };
      value->OnGetCurrentPickupItems = [this](TInputPickupItems& items) { GetCurrentGroundMassGUIDs(items); };
      value->OnSetCurrentPickupItems = [this](TInputPickupItems& items) { SetCurrentGroundMassGUIDs(items); };
      value->OnPropertyValueChange = [this](TS_Stavix* sender, TS_Stavix* selected) {
        GroundMassGUIDsValueChange(sender, selected);
      };
    }
    return value;
  };
  inputAction_ = make(true);
  inputGroundMass_ = make(false);
}

// The input values go first because their callbacks reach back into this object and its object
// lists. The inherited part is released last, after everything that depends on it.
void TSClass_TolvanO_AnalyseExecute::FreeRuntimeFields() {
  inputAction_.reset();
  inputGroundMass_.reset();
  foundations_.reset();
  groundMasses_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_TolvanO_AnalyseExecute::SetDefaults() {
  inherited::SetDefaults();
  SetUseActionInAnalysisName(true);
  SetUseGroundMassInAnalysisName(true);
}

// A generator is shown by the name the user gave it, a stored result by its tree name.
// RefreshFieldContentOnSVObject copies this choice into the name fields of the object.
String TSClass_TolvanO_AnalyseExecute::GetUserClassName() const { return IsGenerator() ? Name() : TreeName(); }

// Gives the part before the first comma: "a,b,c" yields "a", a single GUID yields itself and an
// empty list yields an empty text. Stored results use it to name their one ground mass and one
// foundation.
static String FirstOfList(const String& list) {
  const auto comma = list.find(u',');
  return comma == String::npos ? list : list.substr(0, comma);
}

String TSClass_TolvanO_AnalyseExecute::FirstActionGUID() const { return FirstOfList(ActionGUIDs()); }
String TSClass_TolvanO_AnalyseExecute::FirstGroundMassGUID() const { return FirstOfList(GroundMassGUIDs()); }

TSClass_DatabaseProject* TSClass_TolvanO_AnalyseExecute::ParentProject() const {
  TSClass_StavixObject* object = EnclosingObject();
  return object ? object->ParentProject() : nullptr;
}

// The descriptor of the enclosing object alone decides the type. An execution without an enclosing
// object counts as a basic analysis, and this choice selects both the checks in CanExecute and the
// form of the input document.
TTolvanAnalysisProcessType TSClass_TolvanO_AnalyseExecute::AnalysisProcessType() const {
  TSClass_StavixObject* object = EnclosingObject();
  if (object && SameText(object->ObjectDescriptor(), u"G1GRPANL")) return tanltp_postprocessing;
  return tanltp_basic;
}

// Tells an execution that can still be edited and run from a stored result. The field OBJECTOPT
// holds 1 for a generator, and an execution without an enclosing object is treated as one too.
bool TSClass_TolvanO_AnalyseExecute::IsGenerator() const {
  TSClass_StavixObject* object = EnclosingObject();
  return !object || object->GENDATA_GetFieldContentInteger(u"OBJECTOPT") == 1;
}

// An added item gets a fresh GUID even if it began as a copy. Stored results are found through the
// GUID of their execution, so two executions sharing one would also share their results.
void TSClass_TolvanO_AnalyseExecute::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
}

void TSClass_TolvanO_AnalyseExecute::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  TreeViewUI_AddChildClass(TolvanO_Analyses());
}

// Runs after the class data has been read: the name fields of the object are brought into step
// with the execution, then the input values are prepared for its present analyses.
void TSClass_TolvanO_AnalyseExecute::SObjectClassData_AfterLoad() {
  RefreshFieldContentOnSVObject();
  PrepareProperties();
}

// Matches the input values to the parameters that the selected analyses and their norms ask for. A
// stored result takes the other path, because its values belong to a finished calculation and are
// not derived again from the current selection.
void TSClass_TolvanO_AnalyseExecute::PrepareProperties() {
  auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(InputPropertiesValues());
  if (!values) return;
  if (!IsGenerator()) {
    TolvanPrepareResultValues(*values);
    return;
  }
  // The references of all analyses and norms are gathered into the same two collections before the
  // values are prepared once, so the values see the union of what is needed. Preparing them per
  // analysis would let each one work without the needs of the others.
  auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  auto summary = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  for (int i = 0; analyses && i < analyses->Count(); ++i)
    if (const TSClass_TolvanO_Analyse* a = analyses->Analyse(i))
      if (const TSClass_Tolvan_Analyse* def = a->AnalyseConfig()) TolvanCollectRefs(def->PropertyRefs(), *refs, *summary);
  std::vector<StavixPtr<TS_Stavix>> norms;
  if (analyses) analyses->GetNormConfigs(norms);
  for (const auto& n : norms)
    if (const auto* norm = n ? n->As<TSClass_Tolvan_Analyse_Norm>() : nullptr)
      TolvanCollectRefs(norm->AnalysisParameters(), *refs, *summary);
  TolvanPrepareValues(*values, *refs, *summary, UnitSystemGUID());
}

// Gives a new or copied execution its own identity and marks it as a generator. A copy keeps the
// unit system and the input values it was copied with; only a new execution takes the configured
// default and prepares its values.
void TSClass_TolvanO_AnalyseExecute::SObjectClassData_AfterCreate(bool createCopy) {
  SetGUID(Ext_Str::NewGUIDString());
  if (TSClass_StavixObject* object = EnclosingObject()) {
    // The object field carries the same GUID as the class data, so both must be written together.
    // OBJECTOPT is set before PrepareProperties, which asks IsGenerator and would otherwise
    // prepare the values of a stored result.
    object->GENDATA_SetFieldContent(u"OBJECTGUID", GUID(), true, false);
    object->GENDATA_SetFieldContentInteger(u"OBJECTOPT", 1, true);
  }
  if (!createCopy) {
    const TSClass_Tolvan_Config* config = TolvanConfig();
    SetUnitSystemGUID(config && !config->DefaultUnitSystemGUID().empty() ? config->DefaultUnitSystemGUID()
                                                                        : String(kTolvanDefaultUnitSystemGUID));
    PrepareProperties();
  }
}

void TSClass_TolvanO_AnalyseExecute::SObjectClassData_SetName(const String& newName) { SetName(newName); }

String TSClass_TolvanO_AnalyseExecute::SObjectClassData_GetVersion() const { return ConfigVersion(); }

void TSClass_TolvanO_AnalyseExecute::SObjectClassData_SetVersion() {
  // Without a configuration the stored version is left as it was rather than being cleared.
  if (const TSClass_Tolvan_Config* config = TolvanConfig()) SetConfigVersion(config->ConfigFileVersion());
}

void TSClass_TolvanO_AnalyseExecute::SObjectClassData_PrepareForGraphic() { TolvanPrepareExecutionForGraphic(*this); }

void TSClass_TolvanO_AnalyseExecute::RefreshFieldContentOnSVObject() {
  TSClass_StavixObject* object = EnclosingObject();
  if (!object) return;
  const String name = GetUserClassName();
  object->GENDATA_SetFieldContent(u"LONGNAME", name, true, false);
  object->GENDATA_SetFieldContent(u"SHORTNAME", name, true, false);
  object->GENDATA_SetFieldContent(u"RESOBJNAME", TreeName(), true, false);
}

bool TSClass_TolvanO_AnalyseExecute::HasAnalysisResults() const {
  TSClass_DatabaseProject* project = ParentProject();
  return project && TolvanHasAnalysisResults(*project, GUID());
}

void TSClass_TolvanO_AnalyseExecute::DeleteAnalysisResults() {
  if (TSClass_DatabaseProject* project = ParentProject()) TolvanDeleteAnalysisResults(*project, GUID());
}

void TSClass_TolvanO_AnalyseExecute::SetupUnitSystem() {
  if (auto* values = dynamic_cast<TSClass_InputPropertiesValues*>(InputPropertiesValues()))
    values->SetupUnitSystem(UnitSystemGUID());
}

// Rebuilds the table of chosen results from the collection. Both fields are checked before any
// record is deleted, so a table that lacks one of them keeps its content. Records are deleted from
// the end, which leaves the positions of the others unchanged.
void TSClass_TolvanO_AnalyseExecute::RefreshPostProcsOnSVObject() {
  TSClass_StavixObject* object = EnclosingObject();
  TSClass_Table* table = object ? object->TABLES_FindTable(u"G1PCAREL") : nullptr;
  if (!table || !table->FieldDefs()->FindFieldDef(u"CONSANGUID") || !table->FieldDefs()->FindFieldDef(u"ANTYPEGUID"))
    return;
  while (table->RecordCount() > 0) table->DeleteRecord(table->RecordCount() - 1);
  const TSClass_TolvanO_Analyse_ExeResults* chosen = PostProcExeResults();
  for (int i = 0; chosen && i < chosen->Count(); ++i) {
    const TSClass_TolvanO_Analyse_ExeResult* r = chosen->Result(i);
    if (!r) continue;
    TSClass_Record* record = table->AppendObjectRecord(false);
    // The number is taken after appending, so the records are numbered 1, 2, 3 in the order of the
    // collection, without gaps for skipped items.
    record->RecordID = table->RecordCount();
    record->SetValueByFieldName(u"CONSANGUID", r->ResultAnalysisGUID());
    record->SetValueByFieldName(u"ANTYPEGUID", r->ResultAnalysisTypeGUID());
  }
  // Set even when no result is chosen, because emptying the table is also a change that has to be
  // stored.
  table->TableData()->WasUpdateC = true;
}

// Drops chosen results whose objects no longer exist in the project, together with empty slots.
// Without a project nothing can be checked, so the choice is kept as it is.
void TSClass_TolvanO_AnalyseExecute::CheckExistingPostProcExeResults() {
  TSClass_DatabaseProject* project = ParentProject();
  TSClass_TolvanO_Analyse_ExeResults* chosen = PostProcExeResults();
  if (!project || !chosen) return;
  bool removed = false;
  // Counting down keeps the loop correct while items are freed: removing item 3 shifts only later
  // items, which have been visited already. The table is rebuilt once after the loop instead of
  // after each removal.
  for (int i = chosen->Count() - 1; i >= 0; --i) {
    const TSClass_TolvanO_Analyse_ExeResult* r = chosen->Result(i);
    if (r && project->TOLVAN_HasResultObject(r->ResultAnalysisGUID())) continue;
    chosen->AtFree(i);
    removed = true;
  }
  if (removed) RefreshPostProcsOnSVObject();
}

bool TSClass_TolvanO_AnalyseExecute::SelectAnalysisResults() { return false; }

// Tells the user why a run is not possible before anything is started. A post-processing execution
// needs an analysis and fitting chosen results; a basic one needs at least one foundation and one
// ground mass.
bool TSClass_TolvanO_AnalyseExecute::CanExecute() {
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  if (AnalysisProcessType() == tanltp_postprocessing) {
    if (!analyses || analyses->Count() == 0) {
      MessageDlgRes(5283, 5277, TMsgDlgType::mtInformation);
      return false;
    }
    String text;
    const TSClass_TolvanO_Analyse_ExeResults* chosen = PostProcExeResults();
    // The limits are taken from the first selected analysis. The text comes from
    // HasNeededResultObjects and stays empty if there was no collection to ask, in which case a
    // general message is shown.
    if (!chosen || !chosen->HasNeededResultObjects(analyses->Analyse(0)->AnalyseConfig(), text)) {
      MessageDlg(text.empty() ? GetMessage(4356) : text, GetMessage(2787), TMsgDlgType::mtError);
      return false;
    }
    return true;
  }
  // Each list is paired with the message that heads its error. The foundations come first, and the
  // first empty list ends the check, so the user sees one message at a time.
  for (const auto& [list, head] : {std::pair{ActionGUIDs(), uint16_t(4938)}, std::pair{GroundMassGUIDs(), uint16_t(5065)}})
    if (list.empty()) {
      MessageDlg(ExeHeaded(head) + GetMessage(5908), GetMessage(2787), TMsgDlgType::mtError);
      return false;
    }
  return true;
}

// ---------------------------------------------------------------- choices

TS_Stavix& TSClass_TolvanO_AnalyseExecute::ChoosableObjects(bool foundations) {
  StavixPtr<TS_Stavix>& list = foundations ? foundations_ : groundMasses_;
  if (!list) {
    list = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    if (TSClass_DatabaseProject* project = ParentProject()) {
      const char16_t* type = foundations ? u"G1GRACTN" : u"G1GRGRM";
      if (IsGenerator())
        project->TOLVAN_ReadObjects(type, *list, false, String(), 1);
      else
        project->TOLVAN_ReadObjects(type, *list, false, foundations ? ActionGUIDs() : GroundMassGUIDs(), 2);
    }
  }
  return *list;
}

namespace {

// The GUID, name, tree name and selected analyses of a choosable object.
struct TChoosable {
  String GUID, Name, TreeName;
  const TSClass_TolvanO_Analyses* Analyses = nullptr;
};

// Brings foundations and ground masses into one form so that the pick list functions below need no
// separate versions. The texts are taken over, but Analyses points into the object and is valid
// only while that object lives. A null or other object returns false and leaves the output
// untouched.
bool Describe(TS_Stavix* object, TChoosable& out) {
  if (auto* fd = object ? object->As<TSClass_TolvanO_Foundation>() : nullptr) {
    out = {fd->GUID(), fd->Name(), fd->TreeName(), fd->TolvanO_Analyses()};
    return true;
  }
  if (auto* gm = object ? object->As<TSClass_TolvanO_GroundMass>() : nullptr) {
    out = {gm->GUID(), gm->Name(), gm->TreeName(), gm->TolvanO_Analyses()};
    return true;
  }
  return false;
}

void PossibleItems(TS_Stavix& objects, const TSClass_TolvanO_Analyses* own, bool generator, TInputPickupItems& items) {
  for (int i = 0; i < objects.Count(); ++i) {
    TChoosable c;
    if (!Describe(objects.ObjectAt(i), c)) continue;
    // A generator offers only objects whose own analyses supply the parameters its selected
    // analyses need. Without selected analyses, or with an object that has none, nothing can be
    // matched and the object is not offered. A stored result applies no such filter.
    if (generator && !(own && c.Analyses && own->HasNeededParams(*c.Analyses))) continue;
    // The pick list receives a copy, so nothing done with an item can alter the cached list.
    items.push_back({c.Name, objects.ObjectAt(i)->CreateCopy()});
  }
}

// The outer loop follows the GUID list, so the items appear in the stored order and not in that of
// the project. A GUID without an object gives no item, and the break takes one object per GUID.
void CurrentItems(TS_Stavix& objects, const String& list, bool generator, TInputPickupItems& items) {
  for (const String& guid : SplitInputPropertyList(list))
    for (int i = 0; i < objects.Count(); ++i) {
      TChoosable c;
      if (!Describe(objects.ObjectAt(i), c) || c.GUID != guid) continue;
      StavixPtr<TS_Stavix> copy = objects.ObjectAt(i)->CreateCopy();
      // a result shows its object by the tree name, in the list and in the copy
      if (!generator) {
        if (auto* fd = copy->As<TSClass_TolvanO_Foundation>()) fd->SetName(c.TreeName);
        if (auto* gm = copy->As<TSClass_TolvanO_GroundMass>()) gm->SetName(c.TreeName);
      }
      items.push_back({generator ? c.Name : c.TreeName, std::move(copy)});
      break;
    }
}

// Turns picked items back into the stored form. Items of the other kind and items that are neither
// kind are skipped, so two foundations "a" and "b" give "a,b" and a stray ground mass between them
// changes nothing.
String ItemGUIDs(const TInputPickupItems& items, bool foundations) {
  std::vector<String> guids;
  for (const TInputPickupItem& item : items) {
    TChoosable c;
    if (!Describe(item.Object.get(), c)) continue;
    if (foundations != item.Object->Is<TSClass_TolvanO_Foundation>()) continue;
    guids.push_back(c.GUID);
  }
  String out;
  for (const String& g : guids) out += (out.empty() ? u"" : u",") + g;
  return out;
}

// Keeps those GUIDs of the list that occur among the items, in their old order: "a,b,c" with items
// for a and c gives "a,c". Items that are not in the list are not added.
String KeepListed(const String& list, const TInputPickupItems& items) {
  String out;
  for (const String& guid : SplitInputPropertyList(list)) {
    bool listed = false;
    for (const TInputPickupItem& item : items) {
      TChoosable c;
      if (Describe(item.Object.get(), c) && c.GUID == guid) listed = true;
    }
    if (listed) out += (out.empty() ? u"" : u",") + guid;
  }
  return out;
}

}  // namespace

// Asking for the possible foundations also changes the execution: for a generator, chosen GUIDs
// that are no longer possible are removed from the stored list. A stored result is left alone,
// since its list records what was calculated.
void TSClass_TolvanO_AnalyseExecute::GetPossibleFoundationGUIDs(TInputPickupItems& items, TInputPropertyVariationType) {
  const bool generator = IsGenerator();
  PossibleItems(ChoosableObjects(true), TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr,
                generator, items);
  if (generator) RemoveUselessActionGUIDs(items);
}

void TSClass_TolvanO_AnalyseExecute::GetPossibleGroundMassGUIDs(TInputPickupItems& items, TInputPropertyVariationType) {
  const bool generator = IsGenerator();
  PossibleItems(ChoosableObjects(false), TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr,
                generator, items);
  if (generator) RemoveUselessGMGUIDs(items);
}

void TSClass_TolvanO_AnalyseExecute::GetCurrentFoundationGUIDs(TInputPickupItems& items) {
  CurrentItems(ChoosableObjects(true), ActionGUIDs(), IsGenerator(), items);
}

void TSClass_TolvanO_AnalyseExecute::GetCurrentGroundMassGUIDs(TInputPickupItems& items) {
  CurrentItems(ChoosableObjects(false), GroundMassGUIDs(), IsGenerator(), items);
}

// The new list is also kept in saveActionGUIDs_, because a later change notice for a list can
// restore the GUIDs only from there. Setting the total to -1 makes the next count read the new
// objects.
void TSClass_TolvanO_AnalyseExecute::SetCurrentFoundationGUIDs(TInputPickupItems& items) {
  SetActionGUIDs(ItemGUIDs(items, true));
  saveActionGUIDs_ = ActionGUIDs();
  foundationTotal_ = -1;
}

void TSClass_TolvanO_AnalyseExecute::SetCurrentGroundMassGUIDs(TInputPickupItems& items) {
  SetGroundMassGUIDs(ItemGUIDs(items, false));
  saveGroundMassGUIDs_ = GroundMassGUIDs();
  groundMassTotal_ = -1;
}

void TSClass_TolvanO_AnalyseExecute::RemoveUselessActionGUIDs(const TInputPickupItems& possibleItems) {
  const String kept = KeepListed(ActionGUIDs(), possibleItems);
  // When nothing falls away the function leaves before the setter, so the counted total stays
  // valid and the objects need not be read again.
  if (kept == ActionGUIDs()) return;
  SetActionGUIDs(kept);
  foundationTotal_ = -1;
}

void TSClass_TolvanO_AnalyseExecute::RemoveUselessGMGUIDs(const TInputPickupItems& possibleItems) {
  const String kept = KeepListed(GroundMassGUIDs(), possibleItems);
  if (kept == GroundMassGUIDs()) return;
  SetGroundMassGUIDs(kept);
  groundMassTotal_ = -1;
}

namespace {

// Fills an input value for display. The names come from the objects found, whereas the number of
// GUIDs decides between a constant and a list: none or one gives a constant, two or more a list,
// even if some of their objects are missing. Editing and variations are offered for generators
// only.
void PrepareChoice(TSClass_InputPropertyValue& value, uint16_t caption, const String& list,
                   const TInputPickupItems& current, bool useInName, bool generator) {
  if (TSClass_InputProperty* property = value.PropertyDefinitions()) property->SetDescription(GetMessage(caption));
  String names;
  for (const TInputPickupItem& item : current) names += (names.empty() ? u"" : u",") + item.Name;
  value.SetInputValue(names);
  value.SetInputValueList(names);
  value.SetVariationType(SplitInputPropertyList(list).size() >= 2 ? TInputPropertyVariationType::ipnt_list
                                                                  : TInputPropertyVariationType::ipnt_constant);
  value.SetUseInAnalysisName(useInName);
  value.ShowUseInAnalysisName = false;
  value.ShowVariations = generator;
  value.AllowEdit = generator;
}

}  // namespace

// Brings the input value up to date with the stored list before it is shown. The saved GUIDs are
// refreshed before the value is filled, so that a change notice in list mode puts back the present
// list.
void TSClass_TolvanO_AnalyseExecute::PrepareInputAction() {
  if (!inputAction_) BindInputValues();
  TInputPickupItems current;
  GetCurrentFoundationGUIDs(current);
  saveActionGUIDs_ = ActionGUIDs();
  PrepareChoice(*inputAction_, 4938, ActionGUIDs(), current, UseActionInAnalysisName(), IsGenerator());
}

void TSClass_TolvanO_AnalyseExecute::PrepareInputGroundMass() {
  if (!inputGroundMass_) BindInputValues();
  TInputPickupItems current;
  GetCurrentGroundMassGUIDs(current);
  saveGroundMassGUIDs_ = GroundMassGUIDs();
  PrepareChoice(*inputGroundMass_, 5065, GroundMassGUIDs(), current, UseGroundMassInAnalysisName(), IsGenerator());
}

// Translates a change of the shown value into GUIDs. A list shows only names, which do not
// identify objects, so the saved GUIDs are restored. For a constant the selected foundation
// becomes the only entry, and a missing or different object clears the list.
void TSClass_TolvanO_AnalyseExecute::ActionGUIDsValueChange(TS_Stavix* sender, TS_Stavix* selectedObject) {
  auto* value = sender ? sender->As<TSClass_InputPropertyValue>() : nullptr;
  if (!value) return;
  if (value->VariationType() != TInputPropertyVariationType::ipnt_constant)
    SetActionGUIDs(saveActionGUIDs_);
  else if (auto* fd = selectedObject ? selectedObject->As<TSClass_TolvanO_Foundation>() : nullptr)
    SetActionGUIDs(fd->GUID());
  else
    SetActionGUIDs(String());
  SetUseActionInAnalysisName(value->UseInAnalysisName());
  // The total is marked as unknown in each of the three cases, since any of them may have written
  // another list.
  foundationTotal_ = -1;
}

void TSClass_TolvanO_AnalyseExecute::GroundMassGUIDsValueChange(TS_Stavix* sender, TS_Stavix* selectedObject) {
  auto* value = sender ? sender->As<TSClass_InputPropertyValue>() : nullptr;
  if (!value) return;
  if (value->VariationType() != TInputPropertyVariationType::ipnt_constant)
    SetGroundMassGUIDs(saveGroundMassGUIDs_);
  else if (auto* gm = selectedObject ? selectedObject->As<TSClass_TolvanO_GroundMass>() : nullptr)
    SetGroundMassGUIDs(gm->GUID());
  else
    SetGroundMassGUIDs(String());
  SetUseGroundMassInAnalysisName(value->UseInAnalysisName());
  groundMassTotal_ = -1;
}

// ---------------------------------------------------------------- variation counts

namespace {

// The sum of the variation counts of the listed objects of the type that
// exist in the project, each read with its properties prepared.
int64_t ObjectsTotal(TSClass_DatabaseProject* project, const char16_t* type, const String& list) {
  int64_t total = 0;
  // Each GUID is read into a fresh collection, and an object that is missing or holds other class
  // data adds nothing. Objects with 3 and 4 variations give 7, and an empty list gives 0.
  for (const String& guid : SplitInputPropertyList(list)) {
    if (!project) break;
    // the whole object, so that its class data prepares its properties
    // inside it when it loads
    auto found = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    project->TOLVAN_ReadObjects(type, *found, true, guid, 0);
    auto* object = found->Count() > 0 ? dynamic_cast<TSClass_StavixObject*>(found->ObjectAt(0)) : nullptr;
    TSClass_Table* classTable = object ? object->GENDATA_GetStavixClassTable() : nullptr;
    TS_Stavix* data = classTable ? classTable->TableClassData() : nullptr;
    if (auto* gm = data ? data->As<TSClass_TolvanO_GroundMass>() : nullptr)
      total += gm->VariationCount();
    else if (auto* fd = data ? data->As<TSClass_TolvanO_Foundation>() : nullptr)
      total += fd->VariationCount();
  }
  return total;
}

}  // namespace

int64_t TSClass_TolvanO_AnalyseExecute::GroundMassTotal() {
  // Counting loads every listed object completely, so the sum is kept until a change of the list
  // or VariationCountRefreshed sets it back to -1. A sum of 0 is kept too.
  if (groundMassTotal_ < 0) groundMassTotal_ = ObjectsTotal(ParentProject(), u"G1GRGRM", GroundMassGUIDs());
  return groundMassTotal_;
}

int64_t TSClass_TolvanO_AnalyseExecute::FoundationTotal() {
  if (foundationTotal_ < 0) foundationTotal_ = ObjectsTotal(ParentProject(), u"G1GRACTN", ActionGUIDs());
  return foundationTotal_;
}

// The choices are independent, so their counts multiply: 2 input value variations, 1 model
// variation, 7 from the ground masses and 3 from the foundations give 42. Missing values or norms
// count as 1 and do not affect the product, but an empty ground mass or foundation list makes it
// 0.
int64_t TSClass_TolvanO_AnalyseExecute::AnalyseVariationCount(const TSClass_TolvanO_Analyse& analyse) {
  const auto* values = dynamic_cast<const TSClass_InputPropertiesValues*>(InputPropertiesValues());
  const int64_t valueCount = values ? values->VariationCount() : 1;
  const int64_t modelCount = analyse.ModelNorms() ? analyse.ModelNorms()->VariationCount() : 1;
  return valueCount * modelCount * GroundMassTotal() * FoundationTotal();
}

// Adds up the analyses that run in one document with the master. ExecuteAnalyse uses the sum as
// the number of results to expect from that single engine run.
int64_t TSClass_TolvanO_AnalyseExecute::AnalyseSerieVariationCount(TSClass_TolvanO_Analyse& master) {
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  if (!analyses) return 0;
  std::vector<TSClass_TolvanO_Analyse*> serie;
  analyses->GetAnalysisSerie(&master, serie);
  int64_t total = 0;
  for (const TSClass_TolvanO_Analyse* a : serie) total += AnalyseVariationCount(*a);
  return total;
}

// Builds the text shown to the user. Two analyses with 6 and 4 variations give "6 + 4 = 10", one
// analysis gives just "6", and no analysis gives an empty text.
String TSClass_TolvanO_AnalyseExecute::VariationCount() {
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  String text;
  int64_t sum = 0;
  const int n = analyses ? analyses->Count() : 0;
  for (int i = 0; i < n; ++i) {
    const int64_t count = AnalyseVariationCount(*analyses->Analyse(i));
    sum += count;
    if (i > 0) text += u" + ";
    text += IntToStr(count);
  }
  if (n > 1) text += u" = " + IntToStr(sum);
  return text;
}

// Edits made inside a ground mass or foundation do not reach the totals kept here, so this variant
// forgets them and reads the objects again.
String TSClass_TolvanO_AnalyseExecute::VariationCountRefreshed() {
  groundMassTotal_ = foundationTotal_ = -1;
  return VariationCount();
}

// ---------------------------------------------------------------- engine input

namespace {

String JoinComma(const std::vector<String>& items) {
  String out;
  for (const String& s : items) out += (out.empty() ? u"" : u",") + s;
  return out;
}

void AddValueParameters(TTolvanXmlOut& element, const TS_Stavix* values) {
  if (const auto* set = dynamic_cast<const TSClass_InputPropertiesValues*>(values)) set->TolvanXML(element);
}

void AddModelParameters(TTolvanXmlOut& element, const TSClass_TolvanO_Analyse& analyse) {
  if (const TSClass_TolvanO_ModelNorms* norms = analyse.ModelNorms()) norms->TolvanXML(element);
}

}  // namespace

// Writes the whole series of the master into one document, with the shared input values once and
// the model parameters of each analysis. The basic and the post-processing form differ in their
// element names and in the part that follows the generator.
std::unique_ptr<TTolvanXmlOut> TSClass_TolvanO_AnalyseExecute::BuildInputDocument(TS_Stavix& masterAnalyse) const {
  auto* master = masterAnalyse.As<TSClass_TolvanO_Analyse>();
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  const bool post = AnalysisProcessType() == tanltp_postprocessing;
  auto doc = std::make_unique<TTolvanXmlOut>(post ? u"PostProcessingInputData" : u"AnalysisInputData");
  const TSClass_Tolvan_Analyse* masterDef = master ? master->AnalyseConfig() : nullptr;
  if (!post && masterDef) doc->Set(u"version", masterDef->ExecuteApplicationVersion());

  TTolvanXmlOut& generator = doc->Add(post ? u"PostProcessingGenerator" : u"AnalysisGenerator");
  generator.Set(u"name", Name());
  std::vector<TSClass_TolvanO_Analyse*> serie;
  if (analyses && master) analyses->GetAnalysisSerie(master, serie);
  // The two vectors run in parallel, so each branch must add one entry to both. An analysis
  // without a definition still gets a name and a placeholder GUID, which keeps the positions of
  // the others matched.
  std::vector<String> names, guids;
  for (const TSClass_TolvanO_Analyse* a : serie) {
    const TSClass_Tolvan_Analyse* def = a->AnalyseConfig();
    if (def) {
      names.push_back(def->XMLName().empty() ? def->Name() : def->XMLName());
      guids.push_back(def->GUID());
    } else {
      names.push_back(a->Name());
      guids.push_back(u"unknown GUID");
    }
  }
  TTolvanXmlOut& type = generator.Add(u"parameter");
  type.Set(u"name", post ? u"postProcessingType" : u"analysisType").Set(u"type", u"enum");
  // One analysis is written as a plain value. For a series the type becomes a variation: names A
  // and B appear as "A,B" in values, with their GUIDs in the same order in valuesGUID.
  if (names.size() == 1)
    type.Set(u"value", names[0]).Set(u"valueGUID", guids[0]);
  else
    type.Set(u"variation", u"values").Set(u"values", JoinComma(names)).Set(u"valuesGUID", JoinComma(guids));
  for (const TSClass_TolvanO_Analyse* a : serie) AddModelParameters(generator, *a);
  AddValueParameters(generator, InputPropertiesValues());

  TSClass_DatabaseProject* project = ParentProject();
  if (post) {
    // a post-processing analysis works on the stored results it was given,
    // never on ground masses and foundations of its own
    TTolvanXmlOut& results = doc->Add(u"AnalysisResults");
    const TSClass_TolvanO_Analyse_ExeResults* chosen = PostProcExeResults();
    for (int i = 0; project && chosen && i < chosen->Count(); ++i)
      if (const TSClass_TolvanO_Analyse_ExeResult* r = chosen->Result(i)) AddResultForm(*project, *r, results);
    return doc;
  }
  TTolvanXmlOut& masses = doc->Add(u"GroundmassModelGenerators");
  // The ground masses are read from the project at this moment, so the document carries their
  // present state and not the copies kept for the pick lists. A GUID whose object is gone writes
  // nothing, and the order of the list is kept.
  for (const String& guid : SplitInputPropertyList(GroundMassGUIDs())) {
    if (!project) break;
    auto found = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    project->TOLVAN_ReadObjects(u"G1GRGRM", *found, false, guid, 0);
    if (auto* gm = found->Count() > 0 && found->ObjectAt(0) ? found->ObjectAt(0)->As<TSClass_TolvanO_GroundMass>() : nullptr)
      gm->TolvanXML(masses, UseGroundMassInAnalysisName(), false);
  }
  TTolvanXmlOut& actions = doc->Add(u"ActionGenerators");
  for (const String& guid : SplitInputPropertyList(ActionGUIDs())) {
    if (!project) break;
    auto found = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    project->TOLVAN_ReadObjects(u"G1GRACTN", *found, false, guid, 0);
    // a foundation without a known type writes nothing
    if (auto* fd = found->Count() > 0 && found->ObjectAt(0) ? found->ObjectAt(0)->As<TSClass_TolvanO_Foundation>() : nullptr)
      fd->TolvanXML(actions, UseActionInAnalysisName(), false);
  }
  return doc;
}

// Writes one stored result as input for post-processing: when and by which kernel it was
// calculated, the input it was made from, and its data series. The input part is rebuilt from the
// execution stored inside the result object.
void TSClass_TolvanO_AnalyseExecute::AddResultForm(TSClass_DatabaseProject& project,
                                                   const TSClass_TolvanO_Analyse_ExeResult& chosen,
                                                   TTolvanXmlOut& results) const {
  auto found = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
  // The whole object is read, not just its class data, because its fields and data sequences are
  // needed below. The collection owns the object and must stay alive until the data set has been
  // written.
  project.TOLVAN_ReadObjects(u"G1GRANLY", *found, true, chosen.ResultAnalysisGUID(), 0);
  auto* object = found->Count() > 0 ? dynamic_cast<TSClass_StavixObject*>(found->ObjectAt(0)) : nullptr;
  TSClass_Table* classTable = object ? object->GENDATA_GetStavixClassTable() : nullptr;
  auto* result = classTable ? dynamic_cast<TSClass_TolvanO_AnalyseExecute*>(classTable->TableClassData()) : nullptr;
  if (!result) return;  // a stored result without an execution is left out
  const String typeGUID = object->GENDATA_GetFieldContent(u"ANTYPEGUID");
  auto* analyses = result->TolvanO_Analyses() ? result->TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  // The result names its analysis type in a field of its object, and the stored execution must
  // contain that analysis. If it does not, the document cannot describe the result, so building it
  // stops with an error instead of leaving a gap.
  TSClass_TolvanO_Analyse* analyse = analyses ? analyses->FindAnalyse(typeGUID) : nullptr;
  if (!analyse)
    throw EStavixError::CreateStr(u"Analysis type of considered result analysis object \"" + result->TreeName() +
                                  u"\" not found!");
  TTolvanXmlOut& item = results.Add(u"AnalysisResult");
  item.Set(u"run-date", Ext_Str::FormatDateTime(u"yyyy-mm-dd", result->KernelRun()))
      .Set(u"run-time", Ext_Str::FormatDateTime(u"hh:nn:ss", result->KernelRun()))
      .Set(u"kernel-version", result->KernelVersion())
      .Set(u"kernel-name", result->KernelName());
  TTolvanXmlOut& form = item.Add(u"AnalysisInputData");
  TTolvanXmlOut& a = form.Add(u"Analysis");
  a.Set(u"name", result->Name())
      .Set(u"variation", result->VariationName())
      .Set(u"tree-name", result->TreeName())
      .Set(u"full-name", result->FullName());
  const TSClass_Tolvan_Analyse* def = analyse->AnalyseConfig();
  TTolvanXmlOut& type = a.Add(u"parameter");
  type.Set(u"name", u"analysisType").Set(u"type", u"enum");
  if (def)
    type.Set(u"value", def->XMLName().empty() ? def->Name() : def->XMLName()).Set(u"valueGUID", def->GUID());
  else
    type.Set(u"value", analyse->Name()).Set(u"valueGUID", u"unknown GUID");
  AddModelParameters(a, *analyse);
  AddValueParameters(a, result->InputPropertiesValues());
  // the first ground mass and the first foundation of the result
  const auto addObject = [&](const char16_t* objectType, const String& guid) {
    if (guid.empty()) return;
    auto objects = TS_Stavix::CreateRoot(TS_Stavix::StaticClassInfo());
    project.TOLVAN_ReadObjects(objectType, *objects, false, guid, 0);
    TS_Stavix* data = objects->Count() > 0 ? objects->ObjectAt(0) : nullptr;
    if (auto* gm = data ? data->As<TSClass_TolvanO_GroundMass>() : nullptr)
      gm->TolvanXML(form, false, true);
    else if (auto* fd = data ? data->As<TSClass_TolvanO_Foundation>() : nullptr)
      fd->TolvanXML(form, false, true);
  };
  addObject(u"G1GRGRM", result->FirstGroundMassGUID());
  addObject(u"G1GRACTN", result->FirstActionGUID());
  AddResultDataSet(*object, item.Add(u"DataSet"));
}

void TSClass_TolvanO_AnalyseExecute::AddResultDataSet(TSClass_StavixObject& object, TTolvanXmlOut& dataSet) {
  // each sequence's depths (3 decimals) and values, both joined by commas;
  // equal depth columns are written once and shared
  struct TSeries {
    String Name, Unit, Values;
    size_t DepthColumn = 0;
  };
  std::vector<String> names;
  // The sequences are loaded before their names are asked for and their tables searched.
  object.DATASEQ_CheckLoadGraphicData(false, String());
  object.DATASEQ_AddNames(names, false, true, false, TSVO_SndListType::sdnlt_all);
  std::vector<String> depthColumns;
  std::vector<TSeries> series;
  for (const String& entry : names) {
    const TSClass_Table* table = object.DATASEQ_FindTableByName(entry);
    if (!table) continue;
    TSeries s;
    // The entry carries its unit in brackets: "Settlement [mm]" gives the name "Settlement" and
    // the unit "mm". Without an opening bracket the whole entry is the name and the unit stays
    // empty; without a closing one the unit runs to the end.
    const size_t open = entry.find(u'[');
    s.Name = Ext_Str::Trim(StringView(entry).substr(0, open));
    if (open != String::npos) {
      const size_t close = entry.find(u']', open);
      s.Unit = entry.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
    }
    String depths;
    for (int i = 0; i < table->RecordCount(); ++i) {
      const TSClass_Record* r = table->GetRecord(i);
      // The comma goes before every record except the first, in both texts at once, so depth and
      // value keep the same position even where a value is empty.
      if (i > 0) {
        depths += u',';
        s.Values += u',';
      }
      depths += TolvanFormatNumber(r->GetValueReal(3), 3);
      s.Values += r->GetValue(4);
    }
    // Columns are compared as formatted text, so depths that agree to three decimals count as
    // equal. The number is the position plus 1 and is taken before a new column is added: the
    // first column gets 1, an equal second one also 1, and a different one 2.
    const auto known = std::find(depthColumns.begin(), depthColumns.end(), depths);
    s.DepthColumn = size_t(known - depthColumns.begin()) + 1;
    if (known == depthColumns.end()) depthColumns.push_back(depths);
    series.push_back(std::move(s));
  }
  // The depth columns are written ahead of the values, named depth1, depth2 and so on. Each value
  // series then names its column, and both names must be built from the same number.
  for (size_t k = 0; k < depthColumns.size(); ++k) {
    TTolvanXmlOut& p = dataSet.Add(u"parameterSeries");
    p.Set(u"name", u"depth" + IntToStr(int64_t(k + 1))).Set(u"type", u"float").Set(u"separator", u",").Set(u"unit", u"m");
    p.Text = depthColumns[k];
  }
  for (const TSeries& s : series) {
    TTolvanXmlOut& p = dataSet.Add(u"parameterSeries");
    p.Set(u"name", s.Name).Set(u"type", u"float").Set(u"separator", u",").Set(u"unit", s.Unit);
    p.Text = s.Values;
    p.Set(u"independent-parameter-series", u"depth" + IntToStr(int64_t(s.DepthColumn)));
  }
}

// Appends the engine's messages to the table G1GRWAER of the enclosing object. Clearing is a
// separate choice because ExecuteAnalyse empties the table once at its start and then adds the
// messages of each run, so those of earlier runs stay.
void TSClass_TolvanO_AnalyseExecute::WriteEngineMessages(const std::vector<std::vector<String>>& records,
                                                         bool clearFirst) {
  TSClass_StavixObject* object = EnclosingObject();
  TSClass_Table* table = object ? object->TABLES_TableNeeded(u"G1GRWAER") : nullptr;
  if (!table) return;
  if (clearFirst)
    while (table->RecordCount() > 0) table->DeleteRecord(table->RecordCount() - 1);
  for (const std::vector<String>& r : records) {
    TSClass_Record* record = table->AppendObjectRecord(false);
    record->RecordID = table->RecordCount();
    // the third to seventh fields: type, category, message, ID, analysisGUID
    for (size_t k = 0; k < r.size() && k < 5; ++k) record->SetValue(int(k) + 2, r[k]);
  }
  // The mark is set for an empty set of records too, so that a table which was only cleared is
  // stored as well.
  table->TableData()->WasUpdateC = true;
}

// Takes messages from a document that has already been loaded, while ExecuteAnalyse gets them
// through the run outcome. The rows are added to the table, but the two counters are replaced by
// those of this document.
void TSClass_TolvanO_AnalyseExecute::ReadEngineMessages(const TTolvanXmlNode& document) {
  const TTolvanEngineMessages messages = ReadTolvanEngineMessages(document);
  std::vector<std::vector<String>> records;
  for (const TTolvanEngineMessage& m : messages.Records)
    records.push_back({m.Type, m.Category, m.Message, m.ID, m.AnalysisGUID});
  WriteEngineMessages(records, false);
  ErrorCount_ = messages.ErrorCount;
  WarningCount_ = messages.WarningCount;
}

void TSClass_TolvanO_AnalyseExecute::ReadExecuteMessage(const TTolvanXmlNode& document) {
  String message;
  if (ReadTolvanExecuteMessage(document, message)) SetExecuteMessage(message);
}

void TSClass_TolvanO_AnalyseExecute::ReadResult(const String& fileName) {
  TTolvanResultImport import(*this);
  import.ReadResult(fileName);
}

// Imports an output file that already exists, without starting the engine. A cancelled run still
// walks through the numbered files to delete them, but reads neither messages nor results. Without
// an enclosing object or a project nothing happens and the files stay.
void TSClass_TolvanO_AnalyseExecute::ReadExecuteResults(const String& outputFile, bool cancelled) {
  TSClass_StavixObject* object = EnclosingObject();
  if (!object || !ParentProject()) return;
  if (!FileExists(outputFile)) throw EStavixError::CreateResFmt(3692, {outputFile});
  if (!cancelled) {
    const auto document = LoadTolvanXmlFile(outputFile);
    ReadEngineMessages(*document);
    ReadExecuteMessage(*document);
    object->GENDATA_SetStavixClassTableUpdated();
  }
  for (int n = 1; n <= 1000000; ++n) {
    const String file = TolvanResultFileName(outputFile, n);
    if (!FileExists(file)) break;
    if (!cancelled) ReadResult(file);
    TryDeleteFile(file);
  }
}

int TSClass_TolvanO_AnalyseExecute::ExecuteAnalyse(const String& debugFileName, int messagePosition) {
  return ExecuteAnalyse(debugFileName, TTolvanRunOptions{}, messagePosition);
}

// Runs the selected analyses and reports the outcome as a number: 0 when there is nothing to show,
// 1 when the user declines to see the messages and 2 for any other answer. Failures of
// RunTolvanEngineDocument are not caught here and reach the caller as exceptions.
int TSClass_TolvanO_AnalyseExecute::ExecuteAnalyse(const String& debugFileName, const TTolvanRunOptions& options,
                                                   int messagePosition) {
  ErrorCount_ = WarningCount_ = 0;
  // The old messages go before the first run, so that they cannot be mistaken for those of the new
  // one even if it fails to start.
  WriteEngineMessages({}, true);
  auto* analyses = TolvanO_Analyses() ? TolvanO_Analyses()->As<TSClass_TolvanO_Analyses>() : nullptr;
  for (int i = 0; analyses && i < analyses->Count(); ++i) {
    TSClass_TolvanO_Analyse* analyse = analyses->Analyse(i);
    if (!analyse || analyses->IsDependedOnAnalysis(analyse->GUID())) continue;  // runs inside its dependent's series
    const TSClass_Tolvan_Analyse* def = analyse->AnalyseConfig();
    if (!def) continue;
    std::unique_ptr<TTolvanXmlOut> doc = BuildInputDocument(*analyse);
    // A debug file name turns the call into a dry run: the documents are written for inspection,
    // no engine starts and the counters stay 0. For "run.xml" and a definition called Slab the
    // input is "run_Slab.xml" and the output "run_Slab_TolvanOut.xml".
    if (!debugFileName.empty()) {
      // only the input document and an empty output file beside the debug file
      const String input = RemoveFileExt(debugFileName) + u"_" + ValidFileName(def->GetUserClassName()) + u".xml";
      const String output = RemoveFileExt(input) + u"_TolvanOut.xml";
      doc->Set(u"output-filename", output);
      const std::string text = TolvanXmlText(*doc);
      std::ofstream(ToUtf8(input), std::ios::binary | std::ios::trunc).write(text.data(), std::streamsize(text.size()));
      CreateEmptyFile(output);
      continue;
    }
    const String engine = def->FinalExecuteApplication();
    // A missing engine is shown in a dialog and ends the whole call with 0, so that value alone
    // does not prove that a calculation took place.
    if (!FileExists(engine)) {
      MessageDlg(GetMessageFmt(3692, {engine}), GetMessage(3526), TMsgDlgType::mtError);
      return 0;
    }
    // The run reads results until the first missing one; the expected
    // count is the variation count of the series.
    ExpectedResults_ = int(std::min<int64_t>(AnalyseSerieVariationCount(*analyse), INT32_MAX));
    // One importer serves all result files of this run. It lives outside the callback, which uses
    // it by reference, and must therefore outlive the call below.
    TTolvanResultImport import(*this);
    const TTolvanRunOutcome outcome =
        RunTolvanEngineDocument(engine, *doc, [&](const String& file) { import.ReadResult(file); }, options);
    ErrorCount_ = outcome.ErrorCount;
    WarningCount_ = outcome.WarningCount;
    WriteEngineMessages(outcome.MessageRecords, false);
    if (outcome.HasExecuteMessage) SetExecuteMessage(outcome.ExecuteMessage);
    // Messages, the execute message and imported results change the class data after it was
    // loaded, so the object is marked for storing after each run.
    if (TSClass_StavixObject* object = EnclosingObject()) object->GENDATA_SetStavixClassTableUpdated();
    // A cancel applies to the whole call, so the remaining analyses are not started. The outcome
    // has been taken over before this point.
    if (outcome.Run.End == TTolvanEngineEnd::Cancelled) break;
  }
  if (ErrorCount_ == 0 && WarningCount_ == 0) return 0;
  String text = ExeHeaded(4334);
  if (ErrorCount_ > 0) text += GetMessage(4336) + u":  " + IntToStr(ErrorCount_) + kExeLineBreak;
  if (WarningCount_ > 0) text += GetMessage(4335) + u":  " + IntToStr(WarningCount_) + kExeLineBreak;
  text += kExeLineBreak + GetMessage(4346);
  const int answer = MessageDlgButtonsPos(text, GetMessage(4974),
                                          ErrorCount_ > 0 ? TMsgDlgType::mtError : TMsgDlgType::mtWarning,
                                          {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, TMsgDlgBtn::mbYes, -1, -1,
                                          messagePosition);
  return answer == mrNo ? 1 : 2;
}

// ---------------------------------------------------------------- stored results

namespace {

// The values of one column of the result-object rows of the project that
// satisfy the condition.
std::vector<String> ResultRows(TSClass_DatabaseProject& project, const String& column,
                               const TSDO_SQLCondition& condition) {
  TPJO_Database& db = project.NeedDatabase();
  // Every query is bound to the project first, because the table holds rows of more than one
  // project and LOCID or PARENTGUID alone would not keep to this one.
  TSDO_SQLCondition where = TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", project.ProjectID());
  where.And(condition);
  std::vector<String> values;
  db.ReadFieldValues(db.SDO_GetPrefixTabName(kPJOResultObjectsTable), column, where, true, &values);
  return values;
}

// Lists the objects directly below a parent. An empty GUID returns nothing without a query,
// because it would otherwise match rows that have no parent.
std::vector<int32_t> ChildLocations(TSClass_DatabaseProject& project, const String& parentGUID) {
  std::vector<int32_t> ids;
  if (parentGUID.empty()) return ids;
  for (const String& id : ResultRows(project, u"LOCID", TSDO_SQLCondition::Compare(u"PARENTGUID", u"=", parentGUID)))
    ids.push_back(Ext_Str::TextToInt(id));
  return ids;
}

// Gives an empty text for a location without a row. TolvanDeleteAnalysisResults and ChildLocations
// both treat an empty GUID as nothing to do, so an unknown location ends harmlessly.
String ObjectGUIDOf(TSClass_DatabaseProject& project, int32_t locationID) {
  const auto values = ResultRows(project, u"OBJECTGUID", TSDO_SQLCondition::Compare(u"LOCID", u"=", locationID));
  return values.empty() ? String() : values.front();
}

// Deleting a result runs the hook of the project store again for it; the
// depth keeps a damaged chain of PARENTGUIDs (an object its own parent)
// from recursing without end.
thread_local int deleteDepth = 0;
// The outermost call raises the depth from 0 to 1, and the fourth nested call still runs. A fifth
// finds the depth at 4 and returns before it changes anything. The counter belongs to the thread,
// so deletions on other threads do not use up this allowance.
constexpr int kMaxDeleteDepth = 4;

}  // namespace

bool TolvanHasAnalysisResults(TSClass_DatabaseProject& project, const String& executionGUID) {
  return !ChildLocations(project, executionGUID).empty();
}

// Deletes the results of an execution together with the objects produced from each of them. The
// locations are collected before the first deletion, so the loop does not depend on rows that
// disappear while it runs.
void TolvanDeleteAnalysisResults(TSClass_DatabaseProject& project, const String& executionGUID) {
  if (executionGUID.empty() || deleteDepth >= kMaxDeleteDepth) return;
  ++deleteDepth;
  // The destructor lowers the depth and stops the progress display on every way out, including an
  // exception from a deletion. Without it a failed call would leave the depth raised, and after
  // four of them this thread would delete no more results.
  struct Leave {
    ~Leave() {
      --deleteDepth;
      SDAction().Stop();
    }
  } leave;
  const std::vector<int32_t> results = ChildLocations(project, executionGUID);
  SDAction().Start(uint16_t(4235), int32_t(results.size()), {});
  for (const int32_t result : results) {
    // The GUID has to be read while the result still has its row, since the objects produced from
    // it are found only through that GUID. They are deleted first and the result last.
    const String resultGUID = ObjectGUIDOf(project, result);
    for (const int32_t produced : ChildLocations(project, resultGUID))
      if (produced != result) project.OBJECT_DeleteObject(produced, 0);
    project.OBJECT_DeleteObject(result, 0);
  }
}

// Must run before stored executions are loaded through the class registry. The once flag allows
// several callers, also on different threads, while the classes and the hook are installed a
// single time.
void AddTolvanExecuteClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_Analyse_ExeResult::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Analyse_ExeResults::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_AnalyseExecute::StaticClassInfo());
    // Lets the project store remove dependent results without knowing this class. The store passes
    // a location, whereas results refer to their parent by GUID, so the location is translated
    // first.
    ObjectCopyServices().DeleteAnalysisResults = [](TSClass_DatabaseProject& project, int32_t locationID,
                                                    const String&) {
      TolvanDeleteAnalysisResults(project, ObjectGUIDOf(project, locationID));
    };
  });
}

}  // namespace stavix
