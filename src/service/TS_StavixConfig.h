// The process-wide configuration root: the application and program-data
// folders, the main configuration file STAVIX.INI with its five parts and
// lists, and the path macro "$%STAVIXROOT$".
#pragma once

#include <memory>
#include <vector>

#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"

namespace stavix {

// Command-line start information.
struct TStavixStartInfo {
  // Plain value record: the switches start false and the strings empty, so a record nobody has
  // filled means a normal start with no options given.
  bool StartAsService = false;
  bool StartAsTray = false;
  String AF_Folder;
  String LoadGraphicFile;
  String ExecuteMethod;
  String ApplicationEXE;
};

// The values are plain public fields, while the folder and file getters below compute their result
// on call. A changed data folder therefore shows at once in the derived paths, and no cached path
// has to be refreshed.
class TSClass_StavixConfigSystem : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigSystem, TS_Stavix)
 public:
  void InitProperties() override;
  String ProgramDataFolder;  // as read; see GetProgramDataFolder
  String ApplicationFolder;
  String SyslibFolder;
  // Editing starts out allowed while SystemPasswordOK starts false, so the two flags differ on a
  // fresh object. Code that needs both must test both.
  bool SystemEdit = true;
  String SystemPassword;
  bool SystemPasswordOK = false;
  String ExecuteFolder;
  String SystemLayoutList;
  bool ComServerPlugins = false, EditUGLConfig = false, ChangeUGLGUID = false, EditTolvanConfig = false;
  int32_t LongHelpShortCut = 112;
  int32_t SpoolTimeOut = 0;
  bool UseOnlineUpdate = false;
  String InstallSource;
  bool UserInterfaceEffects = true;
  String GoogleAPIKey;

  // An empty ProgramDataFolder means there is no separate data folder, and the application folder
  // takes its place. With data folder empty and application folder "C:/App/", ConfigFolder gives
  // "C:/App/CONFIG/". If both are empty, the derived paths become relative, such as "CONFIG/".
  String GetProgramDataFolder() const { return ProgramDataFolder.empty() ? ApplicationFolder : ProgramDataFolder; }
  void SetProgramDataFolder(const String& f);
  String GetApplicationFolder() const { return ApplicationFolder; }
  // Setting the application folder also moves the derived paths as long as ProgramDataFolder is
  // empty, because GetProgramDataFolder falls back to it.
  void SetApplicationFolder(const String& f);
  String LayoutFolder() const { return Sub(u"LAYOUTS/"); }
  String QueryDefFolder() const { return Sub(u"QUERYDEF/"); }
  String SourceFolder() const { return Sub(u"SOURCE/"); }
  String CGMLibFolder() const { return Sub(u"CGMLIB/"); }
  String ConfigFolder() const { return Sub(u"CONFIG/"); }
  String MxDatabasesFolder() const { return Sub(u"Databases/"); }
  String UpdateFolder() const { return Sub(u"UPDATE/"); }
  String UpdatePelkarFolder() const { return Sub(u"UPDATEPELKAR/"); }
  String PelkarFolder() const { return Sub(u"PELKAR/"); }
  String EGISLayoutFolder() const { return Sub(u"EGIS/LAYOUTS/"); }
  String ObjectsLstFile() const { return Sub(u"OBJECTS.LST"); }
  String SysUpdateLstFile() const { return Sub(u"SYSUPDATE.LST"); }
  // Built in two steps: ConfigFolder already ends with a slash, so the file name is appended
  // directly. Data folder "D:/Data/" gives "D:/Data/CONFIG/XMLTemplates.sxk". The other
  // configuration file getters follow the same pattern.
  String XMLTemplateFile() const { return ConfigFolder() + u"XMLTemplates.sxk"; }
  String GrainConfFile() const { return ConfigFolder() + u"GrainConf.sxk"; }
  // A second name for the same path as GrainConfFile, so both callers work on one file and a
  // change to that path reaches both.
  String StavixGrainConfFile() const { return GrainConfFile(); }
  String GoogleConfFile() const { return ConfigFolder() + u"GoogleConfig.set"; }
  String TolvanConfFile() const { return ConfigFolder() + u"TolvanConfig.set"; }
  String StavixUsersConfFile() const { return ConfigFolder() + u"StavixUsers.set"; }
  String SEP3ConvConf() const { return ConfigFolder() + u"ABDBSEP3.CNV"; }
  String SurferTemplateFile() const { return ConfigFolder() + u"InterpolationTemplates.set"; }
  bool FileIsSystemLayoutList(const String& fileName) const;
  // Raises both flags together and leaves SystemPassword untouched. On a fresh object only
  // SystemPasswordOK really changes, since SystemEdit is already true.
  void FreeLookSysObjects() { SystemEdit = SystemPasswordOK = true; }

 private:
  // Plain concatenation that adds no separator: the folder must end with one and rel must not
  // begin with one. "D:/Data/" and "LAYOUTS/" give "D:/Data/LAYOUTS/", whereas "D:/Data" would
  // give "D:/DataLAYOUTS/".
  String Sub(const char16_t* rel) const { return GetProgramDataFolder() + rel; }
};

// The initialisers are the settings in force until something assigns other values. AutoSave and
// UserADODatabases are the two switches that start on, so code that fills this object has to write
// false explicitly to turn them off.
class TSClass_StavixConfigDatabase : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigDatabase, TS_Stavix)
 public:
  String DefaultDatabase;
  bool IgnoreDefaultDatabase = false;
  bool AutoSave = true;
  bool AutoCalcTK25 = false;
  bool AutoCalcTK25SetFalse = false;
  bool CheckLastLayerDepth = false;
  bool UserADODatabases = true;
  bool GeotechnicalProjectDialog = false;
  bool GroundDescriptionUnitSymbol = false;
  int32_t QueryMesEditCount = 0;
  bool CalculateTK25(const String& objectTypeCode) const;
};

// Held by value inside the special functions part, so its strings exist, though empty, even while
// the matching network switch is off.
struct TVuvarSettings {
  String URL_FISBrokerStreetList, URL_FISBrokerAdressList, XTR_XML2DS_Streets, XTR_DS2XML_Streets, XTR_XML2DS_Adress,
      XTR_DS2XML_Adress;
};
struct TZAZISettings {
  String GISTK25, GISTK25Field, GISDGK5, GISDGK5Field, GISTK2, GISTK2Field;
};

class TSClass_StavixConfigSpecialFunctions : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigSpecialFunctions, TS_Stavix)
 public:
  // These switches all start false, so a special function stays off until it is enabled
  // explicitly. A new switch should keep that default, or existing installations would gain the
  // function unasked.
  bool NetworkRAZ = false, NetworkVuvar = false, NetworkTLUG = false, NetworkZEZU = false, NetworkZORUV = false,
       NetworkZAZI = false, NetworkLUNG = false, NetworkREZAV = false, NetworkZODI = false, NetworkDIVOVU = false,
       NetworkDORA = false, NetworkDremla = false, ExceptionLog = false, NetworkQuelt = false, NetworkGLAHH = false,
       GoogleScriptEdit = false, ImportMobileSDF = false, ConvertSep2Dabo = false, SaveXMLTemplateDocu = false,
       Dromsel = false, QualityCalculation = false, DBSep3Convert = false, NetworkOrvel = false,
       NetworkQuelmar = false;
  String ZURUVGetHoehe, ZURUVGetGemarkung, FIBV_WFM_ADOConnection, FIBV_WFM_Procedure;
  TVuvarSettings VuvarSettings;
  TZAZISettings ZAZISettings;
  // One of these four networks is enough to show the method; the other network switches have no
  // influence. The result is computed on call, so it follows later changes of the flags.
  bool ShowMethod_TLUGLAGBImportExtData() const { return NetworkTLUG || NetworkZEZU || NetworkZAZI || NetworkZORUV; }
};

class TSClass_StavixConfigDictionaryEdit : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigDictionaryEdit, TS_Stavix)
 public:
  std::vector<String> Dictionaries;
};

class TSClass_StavixConfigInputCategories : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigInputCategories, TS_Stavix)
 public:
  std::vector<String> Categories;  // Name=Value lines
  String ObjectTypeInputCategory(const String& objectTypeDesc) const;
};

// The numbers are fixed because the kind is kept as a byte in property 2 and cast back by
// CalculationType. Renumbering would change the meaning of values already stored.
enum class TDataseqCalculationType : uint8_t { tdsct_layout = 0, tdsct_formula = 1 };

// Name and kind live in numbered property slots rather than in fields. The slot numbers and types
// used by the accessors must agree with those set up in InitProperties.
class TSClass_DataseqCalculation : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataseqCalculation, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  String Name() const { return GetPVString(1); }
  // The stored byte is cast without a range check, so whoever writes property 2 must keep to the
  // enumerator values 0 and 1.
  TDataseqCalculationType CalculationType() const { return TDataseqCalculationType(GetPVByte(2)); }
};

class TSClass_DataseqCalculations : public TS_Stavix {
  STAVIX_CLASS(TSClass_DataseqCalculations, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // One item per value: a value holding ".SLO" is a layout (path macro
  // replaced by programDataFolder), any other a formula.
  void LoadConfig(const std::vector<String>& values, const String& programDataFolder);
};

// The document-archive settings read from the main configuration file; the
// reader is registered by the document archive (AddDocumentArchiveClasses).
extern void (*ReadADCObjectTypeDefsFromConfig)(const TMemIniFile& ini);

// The five parts are child objects in property slots 1 to 5, while the lists further down are
// ordinary public vectors. The unique_ptr member makes the object non-copyable, so it is passed
// around by pointer.
class TSClass_StavixConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfig, TS_Stavix)
 public:
  void InitProperties() override;

  // The slot number and the class given to GetChild belong together. Each must match the child
  // placed in that slot, so a new part needs a number of its own and the existing numbers stay as
  // they are.
  TSClass_StavixConfigSystem* GetConfigSystem() const { return GetChild<TSClass_StavixConfigSystem>(1); }
  TSClass_StavixConfigDatabase* GetConfigDatabase() const { return GetChild<TSClass_StavixConfigDatabase>(2); }
  TSClass_StavixConfigSpecialFunctions* GetConfigSpecialFunctions() const {
    return GetChild<TSClass_StavixConfigSpecialFunctions>(3);
  }
  TSClass_StavixConfigDictionaryEdit* GetConfigDictionaryEdit() const {
    return GetChild<TSClass_StavixConfigDictionaryEdit>(4);
  }
  TSClass_StavixConfigInputCategories* GetConfigInputCategories() const {
    return GetChild<TSClass_StavixConfigInputCategories>(5);
  }
  // Hands out a plain pointer while this object keeps the ownership. Callers must not delete it or
  // hold it longer than the configuration.
  TSClass_DataseqCalculations* DataseqCalculations() const { return dataseqCalculations_.get(); }

  // Locates STAVIX.INI (given folder, else "-af" of the command line, else
  // the application folder) and reads it.
  void Locate(const String& programDataFolder, const std::vector<String>& args, const String& applicationExe);
  void ReadStavixIni();
  void RefreshSystemDatabases();
  bool AllowProjectCreateInDatabase(const String& dbName) const;
  bool CanEditDictionary(const String& desc) const;
  void SaveStavixIniFile();
  void WriteString(const String& section, const String& ident, const String& value);
  String ExpandRootPath(const String& text) const;
  String CollapseRootPath(const String& text) const;
  // Returns a reference to the member, not a copy. It follows later changes of the file name and
  // ends with the configuration, so take a copy to keep the old value.
  const String& GetStavixIniFileName() const { return iniFileName_; }
  // Reads the member of this class, not the ExecuteFolder field of the system part. Writing that
  // field does not alter this result.
  const String& GetExecuteFolder() const { return executeFolder_; }
  const TStavixStartInfo& StartInfo() const { return startInfo_; }

  std::vector<String> SystemDatabasesGroups, SystemDataBases, DBCreateList, DBHiddenList;
  std::vector<String> PrintDevices, DatTypesOrder, TextMacros;
  std::vector<String> SystemLayoutLists, SystemLayoutFolders;
  std::vector<String> ProjectHistoryList, GraphicHistoryList, LayoutTypesList;
  String LocalRTFFolder;
  String TolvanDefaultUnitSystem;
  // The login whose dictionary-editing rights are read (the process user by default).
  String LoginName;
  // The user's number and date forms of this process: the short date format is
  // the date order's pattern ("DD", "MM", "YYYY" joined by the date separator).
  Ext_Str::TLocaleSettings LocaleSettings;

 private:
  // The readers receive the file as a const reference: they take settings from it and store them
  // in this object, but cannot change the file's contents through it.
  void ReadSystem(const TMemIniFile& ini);
  void ReadDatabase(const TMemIniFile& ini);
  void ReadSpecialFunctions(const TMemIniFile& ini);
  void ReadDictionaryEdit(const TMemIniFile& ini);
  String ReplaceRootMacro(const String& text) const;
  // Empty until a file object has been created, so code that uses it must make sure that has
  // happened. It is owned here and released with the configuration.
  std::unique_ptr<TExtIniFile> ini_;
  String iniFileName_;
  String executeFolder_;
  TStavixStartInfo startInfo_;
  // Kept outside the property slots, so the calculations are reached through DataseqCalculations
  // and not through GetChild.
  StavixPtr<TSClass_DataseqCalculations> dataseqCalculations_;
};

// The process-wide configuration (created at core start, freed at stop).
TSClass_StavixConfig* StavixConfig();
TSClass_StavixConfig* CreateStavixConfig(const String& programDataFolder, const std::vector<String>& args = {},
                                         const String& applicationExe = String());
// Pointers obtained earlier from StavixConfig, or from its part getters, must not be used after
// this call.
void FreeStavixConfig();

// Adds the configuration classes to the implemented classes.
void AddServiceConfigClasses();

}  // namespace stavix
