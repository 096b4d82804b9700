// The commands that object-manager nodes offer (method descriptors), the
// plug-in descriptors that add plug-in methods to nodes, the methods queued
// to run after start-up, and the method host the nodes build their method
// lists in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "core/TS_Property.h"

namespace stavix {

class TSOM_Elementar;
class TPJO_Database;
class TADCObject;

// The methods a node can offer (one byte; values not listed are unused).
enum TMethodIdent : uint8_t {
  CWT_Unknown = 0,
  CWT_ExecutePIFunc = 1,
  CWT_Refresh = 2,
  CWT_OpenDatabase = 3,
  CWT_CloseDatabase = 4,
  CWT_DBPropertys = 5,
  CWT_DatabaseConfig = 6,
  CWT_ProjectCopyAll = 7,
  CWT_WebPortalDisplay = 8,
  CWT_GoogleMapDisplay = 9,
  CWT_RebuildGoogleMapDisplay = 10,
  CWT_DBRuhr = 11,
  CWT_DBLFWB = 12,
  CWT_DOZAAdd = 13,
  CWT_LGRBIMPEXT = 14,
  CWT_EGIS = 15,
  CWT_DatabaseAddObjects = 16,
  CWT_ProjectOpen = 17,
  CWT_ProjectClose = 18,
  CWT_ProjectCreate = 19,
  CWT_ProjectCreateZODI = 20,
  CWT_ProjectBuildZODI = 21,
  CWT_ProjectDeleteZODI = 22,
  CWT_ProjectDelete = 23,
  CWT_ProjectCopy = 24,
  CWT_ProjectAddObj = 25,
  CWT_ProjectAddObjF = 26,
  CWT_ShowABVNLfB = 27,
  CWT_PrjViewProp = 28,
  CWT_AddLocQuery = 29,
  CWT_FuncAddObjectGroup = 30,
  CWT_DelLocQuery = 31,
  CWT_DelLocGroup = 32,
  CWT_BuildLocQuery = 33,
  CWT_BuildLocGroup = 34,
  CWT_AddToLocGroup = 35,
  CWT_NewQParams = 36,
  CWT_DuplQG = 37,
  CWT_DuplQGProjekt = 38,
  CWT_RefreshGONames = 39,
  CWT_CalcSyn = 40,
  CWT_Func_CloseQueryNode = 41,
  CWT_DORA_ImportExtData = 42,
  CWT_DORA_MoveToArchiv = 43,
  CWT_CreateLoc = 44,
  CWT_CreateLocFunc = 45,
  CWT_DeleteLoc = 46,
  CWT_DeleteAllLocs = 47,
  CWT_DuplicateLocDlg = 48,
  CWT_BASEditor = 49,
  CWT_BASEditorQuery = 50,
  CWT_EditData = 51,
  CWT_LocViewProp = 52,
  CWT_GPSLocation = 53,
  CWT_GrfMain = 54,
  CWT_SwitchToSll = 55,
  CWT_Schnitt = 56,
  CWT_StartSchnitt = 57,
  CWT_Lageplan = 58,
  CWT_StartLageplan = 59,
  CWT_PrnSVZ = 60,
  CWT_FuncADCImportSectionLayers = 61,
  CWT_ExportSEP = 62,
  CWT_ImportSEP = 63,
  CWT_ImportSondis = 64,
  CWT_ImportGeneralData = 65,
  CWT_SendData = 66,
  CWT_DocumentImport = 67,
  CWT_ImportMobileSDF = 68,
  CWT_CreateDatabaseReport = 69,
  CWT_ExportAGS = 70,
  CWT_ExportDT = 71,
  CWT_ImportDT = 72,
  CWT_SelectLanguage = 73,
  CWT_SysPass = 74,
  CWT_Shutdown = 79,
  CWT_EditStavixClass = 80,
  CWT_EditUGLConfig = 81,
  CWT_EditDic = 82,
  CWT_ExportDic = 83,
  CWT_ExportAllDictionaries = 84,
  CWT_ExtDicProp = 85,
  CWT_DORADict = 86,
  CWT_DORAMitarb = 87,
  CWT_DORAAdressen = 88,
  CWT_DeleteDictionary = 89,
  CWT_ManagLT = 90,
  CWT_LTProp = 91,
  CWT_DeleteLT = 92,
  CWT_ExportLT = 93,
  CWT_ObjectTypeUnits = 94,
  CWT_EditSgn = 95,
  CWT_SaveSiSy = 96,
  CWT_ImportSig = 97,
  CWT_ExportCGMSymbols = 98,
  CWT_NewSystemQuery = 99,
  CWT_EditSystemQuery = 100,
  CWT_CompareSystemQueries = 101,
  CWT_NewPublication = 102,
  CWT_EditPublication = 103,
  CWT_DeletePublication = 104,
  CWT_Publication = 105,
  CWT_SLQEdit = 106,
  CWT_SLQManager = 107,
  CWT_SLQPath = 108,
  CWT_SLQNew = 109,
  CWT_SLQDelete = 110,
  CWT_ADCManager = 111,
  CWT_ADCPreview = 112,
  CWT_ADCStartMethod = 113,
  CWT_ADCRTF = 114,
  CWT_FuncADCShowPDF = 115,
  CWT_FuncADCShowADCL = 116,
  CWT_StartADCManager = 117,
  CWT_ADCPrintGraphics = 118,
  CWT_ADCCamera = 119,
  CWT_StavixHelpMaker = 120,
  CWT_SysSync = 121,
  CWT_OnlineUpdate = 122,
  CWT_MESEditor = 123,
  CWT_MesDB_DTM = 124,
  CWT_MesLcpMn = 125,
  CWT_MesStrMn = 126,
  CWT_MesMultiAdd = 127,
  CWT_MesImport = 128,
  CWT_MesExport = 129,
  CWT_GrainMain = 130,
  CWT_EditSelection = 131,
  CWT_AddSelection = 132,
  CWT_DelSelection = 133,
  CWT_DuplSelection = 134,
  CWT_SurferIso = 135,
  CWT_MesFormula = 136,
  CWT_MesProgs = 137,
  CWT_MesPlausi = 138,
  CWT_MesExcel = 139,
  CWT_MesDatTyp = 140,
  CWT_MoveMP = 141,
  CWT_DBConnectionCreate = 142,
  CWT_DBConnectionEdit = 143,
  CWT_DBConnectionDelete = 144,
  CWT_ImportPDA = 145,
  CWT_TLUImportFisGew = 146,
  CWT_KABExport = 147,
  CWT_SEP3Dict = 148,
  CWT_ImportQueries = 149,
  CWT_Import_141 = 150,
  CWT_TasisConnect = 151,
  CWT_SEP3Import = 152,
  CWT_ProjectConvert = 153,
  CWT_MesDatTypDelete = 154,
  CWT_MeasurementDataType = 155,
  CWT_ImportMst = 156,
  CWT_MesAutoImport = 157,
  CWT_MesvalExtension = 158,
  CWT_XMLExport = 159,
  CWT_XMLConfig = 160,
  CWT_SHP_Export = 161,
  CWT_GrainConfiguration = 162,
  CWT_GrainConfigurationImport = 163,
  CWT_SampleMixer = 164,
  CWT_LabSampleConfig = 165,
  CWT_GoogleConfig = 166,
  CWT_ZIZOV_ImportExtData = 167,
  CWT_VW_ImportToArchive = 168,
  CWT_RebuildEGIS = 169,
  CWT_PublishDBForVistreler = 170,
  CWT_EGIS_ChooseMap = 171,
  CWT_TinManager = 172,
  CWT_User_Config = 173,
  CWT_StavixUsersConfig = 174,
  CWT_SendSysData = 175,
  CWT_ZIZOV_Sep3Convert = 176,
  CWT_TolvanConfig = 177,
  CWT_Sep3ConvertConfig = 178,
  CWT_ImportHPLC = 179,
  CWT_ImportICP = 180,
  CWT_SurferISOLine = 181,
  CWT_Auskunft = 182,
  CWT_VuvarImportWst = 183,
  CWT_ObjConvertConfig = 184,
  CWT_SurferExport = 185,
  CWT_GTEditor = 186,
  CWT_VOZE_Geothermie = 187,
  CWT_DatabaseTestSDO = 188,
  CWT_XMLExportAutomation = 189,
  CWT_StavixMethodTemplate = 190,
  CWT_StavixMethodTemplateNoModal = 191,
  CWT_CheckImportValues = 192,
  CWT_ImportMeasurementData = 193,
  CWT_PaperSizes = 194,
  CWT_ModelViever = 195,
  CWT_RebuildModelViewer = 196,
  CWT_ObjectCompare = 197,
  CWT_CompareDataTypesSys = 198,
  CWT_UnitSystemsConfig = 199,
  CWT_WebMap = 200,};

enum TMethodCallType : uint8_t { MCT_Icon = 0, MCT_Popup = 1 };

// One command offered on a node.
class TQ3_Method {
 public:
  TQ3_Method(TMethodIdent methodIdent, TMethodCallType callType, int32_t methodImage, int32_t popupImage,
             int32_t globalMethodIndex, bool somVisible, const String& name, const String& shortName)
      : MethodIdent(methodIdent), MethodCallType(callType), MethodImage(methodImage), PopupImage(popupImage),
        MethodName(name), MethodShortName(shortName), MethodSOMVisible(somVisible),
        GlobalMethodIndex(globalMethodIndex) {}

  TMethodIdent MethodIdent;
  TMethodCallType MethodCallType;
  int32_t MethodImage;  // 0 for pop-up methods
  int32_t PopupImage;   // -1: none
  String MethodName;
  String MethodShortName;
  bool MethodSOMVisible;
  int32_t GlobalMethodIndex;  // a plug-in method's definition position; -1 otherwise
  // Extra data, owned: a web-portal method's URL as a string property; none otherwise.
  std::unique_ptr<TS_Property> MethodParams;
  // The URL text of a web-portal method; empty for other methods.
  String MethodURL() const {
    return MethodParams && MethodParams->Tag() == kTagString ? static_cast<TS_PropertyString*>(MethodParams.get())->Value
                                                              : String();
  }
};

// The kind of node on which a plug-in offers a method, with positional parameters.
class TQ3_PluginNodeDesc {
 public:
  int32_t NodeID = -1;
  std::vector<String> NodeParams;

  // Line i; a missing line or a negative index reads as an empty text.
  String GetNodeParam(int i) const;
  String GetDBParam() const { return GetNodeParam(0); }
  bool OnlyWhenSOMEmpty() const;
  bool GetMustBeOpen() const;
  bool GetMustBeClose() const;
  String GetPRJID() const { return GetNodeParam(2); }
  // 1-based position in the method list; 0 (also for a text that is no number) appends.
  int32_t GetInsertIndex() const;
  String GetADCParam() const { return GetNodeParam(4); }
  String GetINVTYPEParam() const { return GetNodeParam(4); }

  // Reads the parameter lines of a stored descriptor: one parameter per
  // line (CR LF, LF or CR; a final line break ends the last line). A text
  // longer than kMaxNodeParamsText characters raises 8894 and changes nothing.
  static constexpr size_t kMaxNodeParamsText = 65536;
  void ReadNodeParams(StringView text);
};

// One configured plug-in.
class TQ3_PluginReferenz {
 public:
  String SectionName;
  String VisibleName = u"Plugin";
  String EXEFileName, COMServerName, ModuleName;
  std::vector<std::unique_ptr<TQ3_PluginNodeDesc>> DBNodes, SYNodes;
  int32_t ImIndex = -1;  // -1: its methods are pop-up methods
  bool Waiting = false;
  bool AllowOpenMethods = true;
  bool SOMHide = false;
  bool ExecuteAfterExpanding = false;
  bool CallAPI = false;
  bool CallMesEdit = false;
  TS_Stavix* ExpandingNode = nullptr;  // not owned
};

// A method queued to run once start-up has finished.
class TQ3_StartupMethod {
 public:
  TQ3_StartupMethod(int32_t methodIdent, int32_t methodParam) : MethodIdent(methodIdent), MethodParam(methodParam) {}
  int32_t MethodIdent;
  int32_t MethodParam;
};

// The process-wide start-up queue (guarded): producers append, the
// consumer takes the whole queue. Nothing consumes it in this edition.
void QueueStartupMethod(int32_t methodIdent, int32_t methodParam);
std::vector<TQ3_StartupMethod> TakeStartupMethods();

// A request to the main window: a code and an argument (2: start the
// method, 48: close its module window). This service has no main window:
// requests are logged and dropped unless a receiver is set for the thread.
struct TMainWindowRequest {
  int32_t Code = 0;
  int32_t Argument = 0;
};
using TMainWindowRequestReceiver = std::function<void(const TMainWindowRequest&)>;
void PostMainWindowRequest(int32_t code, int32_t argument);
// Sets the receiver of this thread's requests (none: log and drop); answers the previous one.
TMainWindowRequestReceiver SetMainWindowRequestReceiver(TMainWindowRequestReceiver receiver);

// One method definition of the host: its identifier, its number in the
// hidden-method and user-method lists, and an optional plug-in.
struct TQ3_MethodDefinition {
  TMethodIdent Ident = CWT_Unknown;
  int32_t Number = 0;
  std::unique_ptr<TQ3_PluginReferenz> Plugin;
};

// The method host: the method definitions, the method list being built and
// the open module windows. This edition has no module windows: the window
// operations answer as with none open; a host with windows overrides them.
class TSOM_MethodHost {
 public:
  virtual ~TSOM_MethodHost() = default;

  std::vector<TQ3_MethodDefinition> Definitions;
  std::vector<std::unique_ptr<TQ3_Method>> MethodList;
  bool Busy = false;

  // The first definition of the identifier, or none; its position in index.
  const TQ3_MethodDefinition* FindMethodDefinition(TMethodIdent ident, int* index = nullptr) const;
  TQ3_MethodDefinition& AddDefinition(TMethodIdent ident, int32_t number);
  TQ3_Method* FindMethod(TMethodIdent ident) const;
  bool HasMethod(TMethodIdent ident) const { return FindMethod(ident) != nullptr; }
  TQ3_Method* AppendMethod(std::unique_ptr<TQ3_Method> method);
  // Position 0 is first; a position outside the list appends.
  TQ3_Method* InsertMethod(int position, std::unique_ptr<TQ3_Method> method);
  void ClearMethodList() { MethodList.clear(); }

  // --- module windows (none in this edition) ---
  virtual bool ModuleIsOpen(TMethodIdent ident) const { (void)ident; return false; }
  virtual bool ModuleIsOpenForNode(TMethodIdent ident, const TSOM_Elementar* node) const {
    (void)ident; (void)node;
    return false;
  }
  virtual void RefreshModule(TMethodIdent ident) { (void)ident; }
  // A node goes away: close requests (48) for the add-objects and
  // group-building windows that work on it.
  virtual void NodeFreed(TSOM_Elementar* node) { (void)node; }
  // Every open window may refuse a refresh; the first refusal names itself.
  virtual bool MayRefresh(TMethodIdent* refusing) { (void)refusing; return true; }
  // The handshake after a query node refreshed; false at once while busy.
  virtual bool RefreshHandshake(TSOM_Elementar* node, bool third, bool report);
  virtual void NodeExpands(TSOM_Elementar* node) { (void)node; }
  virtual bool GraphicsAllowsSection() const { return true; }
  virtual bool BuildLocGroupAccepts(const TSOM_Elementar* node) const { (void)node; return false; }
  virtual bool ProjectAddObjAccepts(const TSOM_Elementar* node) const { (void)node; return false; }
  virtual bool GISClaimsMap(const TADCObject* document) const { (void)document; return false; }
  virtual bool DocumentIsOpen(const TPJO_Database* database, int32_t adcId) const {
    (void)database; (void)adcId;
    return false;
  }
  virtual bool AllAgreeCloseDocuments(const TPJO_Database* database) const { (void)database; return true; }
  virtual void ProjectDeleted(const TPJO_Database* database, const String& projectId) {
    (void)database; (void)projectId;
  }
};

// The method host of this thread's tree, or none (then no method list is
// built and every window question answers as with no window open).
TSOM_MethodHost* SOMMethodHost();
// Sets it for this thread; answers the previous one.
TSOM_MethodHost* SetSOMMethodHost(TSOM_MethodHost* host);
class TSOM_MethodHostScope {
 public:
  explicit TSOM_MethodHostScope(TSOM_MethodHost* host) : previous_(SetSOMMethodHost(host)) {}
  ~TSOM_MethodHostScope() { SetSOMMethodHost(previous_); }
  TSOM_MethodHostScope(const TSOM_MethodHostScope&) = delete;
  TSOM_MethodHostScope& operator=(const TSOM_MethodHostScope&) = delete;

 private:
  TSOM_MethodHost* previous_;
};

}  // namespace stavix
