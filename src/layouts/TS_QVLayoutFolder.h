// The folders of the layout catalogue: a root folder per configured layout
// folder or layout list, its sub-folders (directories, or a list's reports,
// groups and all-layouts folder) and entries in display order.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/TS_OBJ.h"
#include "layouts/TS_QVLayoutsConfig.h"

namespace stavix {

class TSClass_QVLayout;
class TSClass_QVLayoutFolder;
class TSClass_LayoutList;
struct TEGISExtent;

// Sub-folders and entries of a folder, in display order.
class TSClass_QVLayoutFolderObjects : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayoutFolderObjects, TQVCatalogueObject)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return u"QVLayoutFolderObjects"; }

  TSClass_QVLayoutFolder* AddFolder(TQVLayoutFolderType Type, const String& Source, const String& Name);
  TSClass_QVLayout* AddLayout();
  // The first entry whose shown name equals the name (case ignored).
  TSClass_QVLayout* FindChildLayout(const String& LayoutName) const;
  // Appends every entry; reports whether one has a multi-object frame and
  // whether one has none.
  void AddLayoutsToList(std::vector<TSClass_QVLayout*>& AList, bool& ReportHasMFrame, bool& ReportHasSFrame) const;
};

// Items: 1 FolderName, 2 FolderObjects.
class TSClass_QVLayoutFolder : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayoutFolder, TQVCatalogueObject)
 public:
  void InitProperties() override;
  // The last component of FolderName.
  String GetUserClassName() const override;
  // SpecialImageIndex when set, else 144 for a list, 266 for a report, 129 otherwise.
  int32_t GetClassImageIndex() const override;

  String FolderName() const { return GetPVString(1); }
  void SetFolderName(const String& v) { SetPVString(1, v); }
  TSClass_QVLayoutFolderObjects* FolderObjects() const;

  // Prepares every entry below, depth first, each name shown as progress text.
  void PrepareLayouts();
  TSClass_QVLayout* FindLayoutFile(const String& AFileName) const;
  // This folder or the first below (depth first) whose name with a trailing
  // separator equals the given one with one (case ignored).
  TSClass_QVLayoutFolder* FindFolder(const String& AFolderName);
  // "REPORT:" + name: the first entry of the report folder of that name
  // (case ignored), the folder in ParentReport; "LAYOUT:" + name: the first
  // entry of that shown name in the all-layouts folder.
  TSClass_QVLayout* FindLayoutListLayout(const String& AName, TSClass_QVLayoutFolder*& ParentReport) const;
  TSClass_QVLayout* FindLayoutListLayout(const String& AName) const;
  // Sub-folders first, then entries, each by shown name (case ignored).
  void ResortFolderObjects();
  bool HasLayouts() const;
  // Removes, depth first, every sub-folder below which no entry exists.
  void RemoveEmptyFolders();
  // Appends a portrait and a landscape map print entry for A4 to A0.
  void AddEGISFormatLayouts(const TEGISExtent* CurrentMapView);
  // Every prepared working copy below embeds again the snippets that depend on the file.
  void CheckLayoutSnippets(const String& AbsoluteName);
  // Stored per folder source in the settings (QVLayoutOptions\FolderOptions\...); default true.
  bool ImmediateCalculate() const;
  void SetImmediateCalculate(bool Value);
  // One line per object of the catalogue: " - " and its name (40 characters, "..." when longer).
  String GetThumbPreviewText() const;
  void CreateRealTimeThumbs() {}

  // The folder above (nullptr for a root folder).
  TSClass_QVLayoutFolder* ParentFolder() const;
  // The root folder this one belongs to.
  TSClass_QVLayoutFolder* RootFolder();

  // --- run-time ---
  TQVLayoutFolderType LayoutFolderType = qvlft_folder;
  String SourceName;  // the folder path or list file
  TSClass_LayoutList* PLayoutList = nullptr;  // not owned
  // For a list root: its all-layouts folder.
  TSClass_QVLayoutFolder* PAllQVLayoutsFolder = nullptr;
  int32_t SpecialImageIndex = -1;
};

// The root folders.
class TSClass_QVLayoutFolders : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayoutFolders, TQVCatalogueObject)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return u"QVLayoutFolders"; }
  TSClass_QVLayoutFolder* Folder(int Index) const;
  TSClass_QVLayoutFolder* AddFolder(TQVLayoutFolderType Type, const String& Source, const String& Name);
};

// The paper formats of the map print entries (0.1 mm).
struct TQVPrintFormat {
  const char16_t* Name;
  int32_t Width, Height;
};
inline constexpr TQVPrintFormat kQVPrintFormats[] = {
    {u"A4", 2100, 2970}, {u"A3", 2970, 4200}, {u"A2", 4200, 5940}, {u"A1", 5940, 8410}, {u"A0", 8410, 11890}};

class TSClass_Graphic;

// What the catalogue takes from the map area: turning an empty layout into a
// map print layout of a paper format (width and height in 0.1 mm). Set at
// start-up; unset, a map print entry keeps an empty layout.
struct TQVLayoutServices {
  std::function<void(TSClass_Graphic& Graphic, int32_t Width, int32_t Height, bool Landscape, const String& Name,
                     const TEGISExtent* CurrentMapView)>
      PrepareFormatLayout;
};
TQVLayoutServices& QVLayoutServices();

void AddQVLayoutFolderClasses();

}  // namespace stavix
