// Settings of the document archive: the accepted document types and what may
// be done with each, the object levels that offer documents, the default
// folder trees, the folder aliases of linked files, and the enumerations all
// document code shares.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "database/SDO_CORE.h"

namespace stavix {

class TMemIniFile;

// The kind of a node of a document tree, and the level a document list belongs to.
enum class TADC_TreeEntryType : uint8_t {
  AdcTet_Unknown = 0,
  AdcTet_Folder,
  AdcTet_Document,
  AdcTet_Database,
  AdcTet_Project,
  AdcTet_Location,
  AdcTet_InvId
};

// The object levels that may offer documents (one bit each in ObjectNodes).
enum class TADCObjectNode : uint8_t {
  adcn_Unknown = 0,
  adcn_DataBase = 1,
  adcn_Project = 2,
  adcn_Location = 3,
  adcn_Measurementpoint = 4
};
using TADCObjectNodes = uint8_t;  // bit n = TADCObjectNode n
constexpr TADCObjectNodes ADCNodeBit(TADCObjectNode n) { return TADCObjectNodes(1u << uint8_t(n)); }

// Options of preparing a document for display (bit n = option n).
enum class TADC_PrepareOption : uint8_t {
  AdcPo_RaiseException = 0,
  AdcPo_GraphicDisplay = 1,
  AdcPo_WithOutGraphicFirstCalc = 2,
  AdcPo_WithoutUnLoad = 3
};
using TADC_PrepareOptions = uint8_t;
constexpr TADC_PrepareOptions ADCPrepareBit(TADC_PrepareOption o) { return TADC_PrepareOptions(1u << uint8_t(o)); }

// Options of copying documents into another database (bit n = option n).
enum class TCopyDocumentOption : uint8_t { copydo_snchronize = 0, copydo_update = 1, copydo_copynew = 2 };
using TCopyDocumentOptions = uint8_t;
constexpr TCopyDocumentOptions CopyDocumentBit(TCopyDocumentOption o) {
  return TCopyDocumentOptions(1u << uint8_t(o));
}

// What kind of graphic is being stored as a document.
enum class TGRFADCAddType : uint8_t {
  grfad_unknown = 0,
  grfad_layout,
  grfad_grafik,
  grfad_layoutlist,
  grfad_dblayout,
  grfad_dbgrafik,
  grfad_dblayoutlist,
  grfad_AssistentRunning
};

// A graphic to be stored as a document: its kind, the graphic (owned), the
// time it was made (its creation) and the flags of storing it.
struct TADCAddGraphic {
  TADCAddGraphic();
  TGRFADCAddType AddType = TGRFADCAddType::grfad_unknown;
  StavixPtr<TS_Stavix> GraphicData;
  double ADCStoreDate = 0;
  bool MustSaveIfLink = false;
  bool WasNewGraphic = false;
};

// One document type of the settings.
struct TADCObjectTypeDef {
  String ADC_TYPE;          // extension without the point, "URL", "NULL", or "*" for every other type
  uint8_t ADC_ZIP = 0;      // 0 not set, 1 compress, 2 never compress
  String ADC_DESCR;         // describing object type handed on unchanged
  bool ADC_STOREDB = true;  // may be stored in the database
  bool ADC_STORELINK = true;  // may be stored as a link to a file
  bool ADC_EDITDOC = true;
  int32_t ADC_MAXDBSIZE = 2048;  // KiB
};

// What may be done with a document of a type.
struct TADCAddObjectInfo {
  bool CanAdd = false;
  bool CanStoreInDB = false;
  bool CanStoreLink = false;
  bool FavouredLink = false;
  uint8_t ZipOption = 0;
  String Descriptors;
  bool EditDocument = false;
  int32_t MaxDBSize = 0;  // KiB
};

// The document-archive settings of the main configuration or of one database.
class TADCObjectTypeDefs : public TSDO_ADCObjectTypeDefs {
 public:
  TADCObjectTypeDefs() { Init(); }

  // Every field to its default, no types and no default trees.
  void Init();
  // Init, then the sections "Documents", "DocumentLinks", "DocumentTypes"
  // (with one section per type) and the four default-tree sections.
  void ReadFromConfigFile(const TMemIniFile& ini) override;

  // The first type of that name (case ignored), else the last "*" type; null when none.
  const TADCObjectTypeDef* GetTypeDef(StringView type) const;
  // The file-dialog filter of the accepted types.
  String GetDocumentTypeIncludeFilter() const;
  // The configured default tree of a level; null when none.
  const std::vector<String>* GetDefTree(TADC_TreeEntryType linkType) const;
  // What may be done with documents of the type.
  TADCAddObjectInfo GetTypeInfo(StringView type) const;

  bool Enabled = true;
  int32_t MaxDBDocSize = 2048;
  int32_t SmallCompression = 5;
  bool RegisterDocDesc = true;
  bool EditAliasNames = true;
  bool EditDocument = true;
  bool AutoFolderStructure = true;
  bool FolderStructureReadOnly = false;
  String RootFolderName;
  TADCObjectNodes ObjectNodes = 0;
  std::vector<TADCObjectTypeDef> Types;
  std::optional<std::vector<String>> DefTreeDataBase, DefTreeProject, DefTreeLocation, DefTreeMPoint;
};

// The process-wide settings read from the main configuration file; a reload
// replaces them whole while readers keep the instance they hold.
std::shared_ptr<const TADCObjectTypeDefs> ADCMainObjectTypeDefs();
void SetADCMainObjectTypeDefs(std::shared_ptr<const TADCObjectTypeDefs> defs);

// One alias of a document folder.
struct TADCAliasName {
  String Alias;  // "$" + name + "$"
  String Param;  // the folder it stands for
  String RemoveFolders, RemoveFoldersD, RemoveFoldersP, RemoveFoldersO, RemoveFoldersM;
};

class TADCAliasNames {
 public:
  bool HasAlias(StringView alias) const { return GetAlias(alias) != nullptr; }
  const TADCAliasName* GetAlias(StringView alias) const;
  void Add(TADCAliasName alias) { items_.push_back(std::move(alias)); }
  void Clear() { items_.clear(); }
  int Count() const { return int(items_.size()); }
  const TADCAliasName& operator[](int i) const { return items_.at(size_t(i)); }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

 private:
  std::vector<TADCAliasName> items_;
};

// Every occurrence of 'what' in the text replaced by 'by', ASCII letters compared without case.
String ReplaceTextAll(StringView text, StringView what, StringView by);

// Registers the persistent document classes and the factories of the
// document-archive settings (the database's own and the main configuration's).
// Safe to call more than once.
void AddDocumentArchiveClasses();

}  // namespace stavix
