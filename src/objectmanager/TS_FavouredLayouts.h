// The favourites a query carries for itself and its results: favoured
// layouts (one of them the start layout) and favoured portal links, whose
// placeholders the object-manager nodes fill in.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringResourceEntry;

// The root macro of layout file names: the program-data folder.
inline constexpr const char16_t* kStavixRootMacro = u"$%STAVIXROOT$";

class TSClass_FavouredLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredLayout, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7816); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;

  String FavLayoutFile() const { return GetPVString(1); }
  void SetFavLayoutFile(const String& v) { SetPVString(1, v); }
  String FavLayoutName() const { return GetPVString(2); }
  void SetFavLayoutName(const String& v) { SetPVString(2, v); }
  bool IsStartLayout() const { return GetPVBoolean(3); }
  void SetIsStartLayout(bool v) { SetPVBoolean(3, v); }
  // The file name with every root macro (case ignored) expanded.
  String FavLayoutFileName() const;
  // The file name, or "<name>|<file name>" for an entry of the file.
  String GetCOMParameter() const;
};

class TSClass_FavouredLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_FavouredLayout* Layout(int index) const;
  TSClass_FavouredLayout* AddLayout(const String& file, const String& name, bool isStart);
  // File and name of every entry in upper case, concatenated.
  String GetFullIdent() const;
  // The first marked entry, else the first entry; none for an empty list.
  TSClass_FavouredLayout* FindStartLayout() const;
  // The first entry whose COM parameter equals the text (case ignored).
  TSClass_FavouredLayout* HasLayout(const String& comParameter) const;
};

class TSClass_FavouredURL : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredURL, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7818); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  // The placeholders of the URL editor below the node "CALCPARS".
  bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                          TSClass_StavixTree& tree) const override;

  String URLMacro() const { return GetPVString(1); }
  void SetURLMacro(const String& v) { SetPVString(1, v); }
  TSClass_StringResourceEntry* WebPortalMethodName() const;
};

class TSClass_FavouredURLs : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredURLs, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7818); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_FavouredURL* URL(int index) const;
  TSClass_FavouredURL* AddURL(const String& urlMacro);
};

class TSClass_FavouredQueryLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredQueryLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  TSClass_FavouredLayouts* QueryLayouts() const { return GetChild<TSClass_FavouredLayouts>(1); }
  TSClass_FavouredLayouts* ResultLayouts() const { return GetChild<TSClass_FavouredLayouts>(2); }
};

class TSClass_FavouredQueryURLs : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredQueryURLs, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  TSClass_FavouredURLs* QueryURLs() const { return GetChild<TSClass_FavouredURLs>(1); }
  TSClass_FavouredURLs* ResultURLs() const { return GetChild<TSClass_FavouredURLs>(2); }
};

void AddFavouredClasses();

}  // namespace stavix
