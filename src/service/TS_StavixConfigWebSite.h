// The web sites of the HTTP interface and the layouts each publishes.
#pragma once

#include <mutex>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixConfigWebLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigWebLayout, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  String URLName() const { return GetPVString(1); }
  void SetURLName(const String& s) { SetPVString(1, s); }
  String FileName() const { return GetPVPathString(2); }
  void SetFileName(const String& s) { SetPVPathString(2, s); }
  // The path items as stored, with the program-data folder as its macro.
  String FileNameHint() const { return GetPVString(2); }
  bool IsStartLayout() const { return GetPVBoolean(3); }
  // True makes this the only start layout of its list; false clears only this one.
  void SetIsStartLayout(bool value);
  String WrapperTemplate() const { return GetPVPathString(4); }
  void SetWrapperTemplate(const String& s) { SetPVPathString(4, s); }
  String WrapperTemplateHint() const { return GetPVString(4); }
};

class TSClass_StavixConfigWebLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigWebLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TS_Stavix* ImportCollectionClass() override;
  // Adds one layout per "*.SLO" file directly in the folder; false when none was chosen.
  bool ImportFolder(const String& folder);

  // Layouts are looked up and appended by request threads at once.
  TSClass_StavixConfigWebLayout* FindByURLName(const String& name, bool ignoreCase) const;
  TSClass_StavixConfigWebLayout* AddLayout(const String& urlName, const String& fileName);
  TSClass_StavixConfigWebLayout* StartLayout() const;
  // The layout of that name and file, added when there is none: one locked step.
  TSClass_StavixConfigWebLayout* FindOrAddLayout(const String& urlName, const String& fileName);
  // Makes the layout the only start layout (true) or clears it (false), in one locked step.
  void SetStartLayout(TSClass_StavixConfigWebLayout* layout, bool value);

 private:
  mutable std::mutex mutex_;
};

class TSClass_StavixConfigWebSite : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigWebSite, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return Name(); }
  String Name() const { return GetPVString(1); }
  void SetName(const String& s) { SetPVString(1, s); }
  String GetWebSiteRoot() const;
  void SetWebSiteRoot(const String& s) { SetPVPathString(2, s); }
  // The path items as stored, with the program-data folder as its macro.
  String WebSiteRootHint() const { return GetPVString(2); }
  String TmpFileFolderHint() const { return GetPVString(6); }
  String ImageToolsTemplateHint() const { return GetPVString(7); }
  String DBAlias() const { return GetPVString(3); }
  void SetDBAlias(const String& s) { SetPVString(3, s); }
  String DBUser() const { return GetPVString(4); }
  String DBPassWD() const { return GetPVString(5); }
  String TmpFileFolder() const { return GetPVPathString(6); }
  String ImageToolsTemplate() const { return GetPVPathString(7); }
  TSClass_StavixConfigWebLayouts* GetLayouts() const { return GetChild<TSClass_StavixConfigWebLayouts>(8); }
  bool EnableSQLLog() const { return GetPVBoolean(9); }
  bool EncodeURL() const { return GetPVBoolean(10); }
  TSClass_StavixConfigWebLayout* GetStartLayout() const { return GetLayouts()->StartLayout(); }
  bool DirectoryValid = false;
  bool TmpFileFolderExists = false;
};

class TSClass_StavixConfigWebSites : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixConfigWebSites, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  TSClass_StavixConfigWebSite* Site(int index) const { return static_cast<TSClass_StavixConfigWebSite*>(At(index)); }
};

// The web site a request names by its query fields "PORTAL" and "WEBSITE"
// (their values; empty when missing). nullptr when the request names none
// and zero or several sites exist; 8146 for a site that does not exist.
TSClass_StavixConfigWebSite* ChooseWebSite(const TSClass_StavixConfigWebSites& sites, const String* portal,
                                           const String* website);

void AddServiceWebSiteClasses();

}  // namespace stavix
