// The settings of the layout catalogue: the layout lists and folders the
// user configured, the last layout shown and when the editor opens in full
// screen. They live in the per-user settings store below
// "ChildWindows\GRFMAIN" (sections QVLayoutLists, QVLayoutFolders and
// QVLayoutOptions, or LayoutList for a single list's catalogue); the
// system layout lists and folders of the main configuration are added at
// every read and never written.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringList;
class TSClass_QVLayout;

// What a folder of the catalogue was built from.
enum TQVLayoutFolderType : uint8_t { qvlft_LayoutList, qvlft_folder, qvlft_report, qvlft_group, qvlft_allLayouts };
// Where an entry was printed last.
enum TQVLayoutPrintDesc : uint8_t { qvlprd_printer, qvlprd_dxf, qvlprd_emf, qvlprd_excel, qvlprd_png, qvlprd_pdf };
// What REGSave and REGRestore cover: everything, or the options of the
// catalogue of a single layout list.
enum QVLConfigRegOption : uint8_t { CRG_FullSave, CRG_SingleLL };
// When the editor opens a layout in full screen.
enum QVLConfigAutoFullScreenType : uint8_t { qvft_never, qvft_ever, qvft_startlayout, qvft_startportallayout };

// The settings key of the catalogue below the program's key.
inline constexpr const char16_t* kQVLayoutsRegKey = u"ChildWindows\\GRFMAIN";

// The base of the catalogue's objects: none of them is copied to the
// clipboard. Their class information names TS_Stavix as their base.
class TQVCatalogueObject : public TS_Stavix {
 public:
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
};

// Children: 1 LayoutLists, 2 LayoutFolders (file and folder names).
class TSClass_QVLayoutsConfig : public TQVCatalogueObject {
  STAVIX_CLASS(TSClass_QVLayoutsConfig, TQVCatalogueObject)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // The user's default layout list (value "Default" of section
  // "LayoutList"), when there is one, and the main configuration's layout
  // folder.
  void SetDefaults() override;
  String GetUserClassName() const override { return u"QVLayoutsConfig"; }

  TSClass_StringList* LayoutLists() const;
  TSClass_StringList* LayoutFolders() const;

  // Removes the main configuration's system lists and folders from the two
  // lists (case ignored), then writes the settings of the option.
  void REGSave(QVLConfigRegOption Option);
  // Forgets LastLayoutObject; with CRG_FullSave replaces each list whose
  // section exists by its values; reads the last layout and the full-screen
  // mode (default 3; only 0 to 3 are taken); then appends the system lists
  // whose files exist and the system folders that exist, when missing.
  void REGRestore(QVLConfigRegOption Option);
  // Remembers the entry as the last layout shown.
  void MerkeLastLayout(TSClass_QVLayout* ALayout);
  // The name is one of the main configuration's system layout lists or
  // folders (exact text).
  static bool IsListFromIniFile(const String& AList);
  static bool IsFolderFromIniFile(const String& AFolder);

  // --- run-time ---
  String LastLayoutList;    // list file of the last layout (empty: a file entry)
  String LastLayoutParent;  // "REPORT:"/"GROUP:" + name, empty in the all-layouts folder
  String LastLayout;        // shown name in a list, else the file name
  TSClass_QVLayout* LastLayoutObject = nullptr;  // not owned
  int32_t LastObjectStartIndex = 0;
  QVLConfigAutoFullScreenType AutoFullScreenType = qvft_never;
};

void AddQVLayoutsConfigClasses();

}  // namespace stavix
