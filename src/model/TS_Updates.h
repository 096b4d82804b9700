// Software update lists: per major version the builds, each with the files
// it brings; per file the action that places it from the update folder into
// the installation with a backup of the file it replaces. The local history
// of applied builds is "builds.sol" in the program-data folder. Nothing here
// starts an update.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Update;

// The program's own build: a letter, the version (3 digits) and two
// two-digit parts; and its build time.
String OwnBuildNr();
double OwnBuildTime();
// The running program's file names, which an update never replaces here.
inline constexpr const char16_t* kUpdateProgramFile = u"stavix.exe";
inline constexpr const char16_t* kUpdatePelkarFile = u"spelkar.exe";

class TSClass_UpdateAction : public TS_Stavix {
  STAVIX_CLASS(TSClass_UpdateAction, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return NameGerman(); }

  String FileName() const { return GetPVString(1); }
  void SetFileName(const String& v) { SetPVString(1, v); }
  String Status() const { return GetPVString(2); }
  String ErrorMsg() const { return GetPVString(3); }
  void SetErrorMsg(const String& v) { SetPVString(3, v); }
  double FileDate() const { return GetPVTDateTime(4); }
  void SetFileDate(double v);
  uint8_t Updatemode() const { return GetPVByte(5); }
  void SetUpdatemode(uint8_t v) { SetPVByte(5, v); }
  bool Done() const { return GetPVByte(6) != 0; }
  void SetDone(bool v) { SetPVByte(6, v ? 1 : 0); }
  String NameGerman() const { return GetPVString(7); }
  String NameEnglish() const { return GetPVString(8); }

  // Where the file goes in the installation.
  String GetDestFile() const;
  // The source in the update folder.
  String GetSourceFile() const;
  // Places the file (see the copy rules of Updatemode); refusals are
  // recorded in ErrorMsg.
  void DoAction(const String& backupFolder);
};

class TSClass_UpdateActions : public TS_Stavix {
  STAVIX_CLASS(TSClass_UpdateActions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_UpdateAction* Action(int index) const;
  void FillUpdateActionsFiles(const std::vector<String>& fileList);
  void GetFileList(std::vector<String>& fileList) const;
};

class TSClass_BuildUpdate : public TS_Stavix {
  STAVIX_CLASS(TSClass_BuildUpdate, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return BuildNr(); }

  String Version() const { return GetPVString(1); }
  void SetVersion(const String& v) { SetPVString(1, v); }
  String BuildNr() const { return GetPVString(2); }
  void SetBuildNr(const String& v) { SetPVString(2, v); }
  double BuildTime() const { return GetPVTDateTime(3); }
  void SetBuildTime(double v);
  TSClass_UpdateActions* UpdateActions() const { return GetChild<TSClass_UpdateActions>(4); }
  String BackupFolder() const { return GetPVString(5); }

  bool HasUpdateFile(const String& targetFile) const;
  bool IsEqual(const TSClass_BuildUpdate* other) const;
  bool CompareWith(const TSClass_BuildUpdate* other) const { return IsEqual(other); }
  void AddToLocalCollection() const;
  bool IsDone(bool deleteFilesIfDone, bool& shouldSave);
  void SetClassFileDates(const String& rootPath);
  // -1, 0 or 1: the given number against this build's (version, then the
  // parts 7-8 and 5-6); EConvertError for a part that is no integer.
  int CompareBuildNr(const String& buildNr) const;
};

class TSClass_BuildUpdates : public TS_Stavix {
  STAVIX_CLASS(TSClass_BuildUpdates, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_BuildUpdate* Build(int index) const;
  TSClass_BuildUpdate* AddCopy(const TSClass_BuildUpdate& build);

  bool GetLocalBuildUpdates();
  TSClass_BuildUpdate* GetLastBuildUpdateFromLocal() const;
  // From the last build back: of those that bring the file, skips countMinus.
  TSClass_BuildUpdate* GetLastUpdateByUpdateFile(const String& updateFile, int countMinus) const;
};

class TSClass_Updates : public TS_Stavix {
  STAVIX_CLASS(TSClass_Updates, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Version 1 files hold 8-bit texts.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_Update* Entry(int index) const;
  TSClass_Update* FindMajorVersion(int majorVersion) const;
  TSClass_BuildUpdate* GetLastUpdateFromFileByUpdateFile(const String& fileName, const String& updateFile,
                                                          int countMinus, int majorVersion);
  TSClass_BuildUpdate* GetLastBuildUpdate() const;
  void AddBuildUpdate(const TSClass_BuildUpdate* build);
};

// "builds.sol" of the program-data folder.
String LocalBuildsFile();

void AddUpdateClasses();

}  // namespace stavix
