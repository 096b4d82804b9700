#pragma once
// What the element services reach outside the graphics area: layouts loaded
// from their files for the link editors, and the layer tables and versions
// of a location object; plus the drop-down list the table choosers fill.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixObject;

// Loads a layout file into a temporary document and answers what the link
// editors list of it. The layouts area registers it at start-up; without it
// no layout can be loaded and the editors list nothing of a target layout.
// A file that cannot be read raises the document's load error.
class IGraphicLayoutLoader {
 public:
  virtual ~IGraphicLayoutLoader() = default;
  // The frame-query names of the layout's object frames.
  virtual void LayoutFrameQueryNames(const String& FileName, std::vector<String>& Names) = 0;
  // The class identifiers of the quick-view classes of the layout's configuration.
  virtual void LayoutQuickViewClassIDs(const String& FileName, std::vector<uint16_t>& ClassIDs) = 0;
  // The report names of a layout list file (.SLL), in list order; none by default.
  virtual void LayoutListReportNames(const String& FileName, std::vector<String>& Names) {
    (void)FileName;
    (void)Names;
  }
};
// Set before requests run (nullptr: none).
IGraphicLayoutLoader* GraphicLayoutLoader();
void SetGraphicLayoutLoader(IGraphicLayoutLoader* Loader);

// The layer tables and versions of a location object. The location
// objects' own look-ups answer it once RegisterElementLayerTables has run
// (start-up); unset (nullptr) no version name, interpretation-group version
// or automatic table is found, and a location lists no layer tables or well versions.
class IElementLayerTables {
 public:
  virtual ~IElementLayerTables() = default;
  // The version table descriptor of a version name (empty: none).
  virtual String GetSVDescByVersionName(TSClass_StavixObject& Object, const String& SVVersionName) = 0;
  // The version of an interpretation group (AutoTab: the automatic one); false when none.
  virtual bool GetVersionByIntGruppe(TSClass_StavixObject& Object, const String& GrpDesc, bool AutoTab,
                                     String& VersDesc) = 0;
  // The layer table to use (empty: none).
  virtual String AutoFindTable(TSClass_StavixObject& Object) = 0;
  // The list lines of the layer tables ("name [descriptor]") and of the well versions.
  virtual void LayerTableNames(TSClass_StavixObject& Object, std::vector<String>& Names) = 0;
  virtual void WellVersionNames(TSClass_StavixObject& Object, std::vector<String>& Names) = 0;
};
// Set before requests run (nullptr: none).
IElementLayerTables* ElementLayerTables();
void SetElementLayerTables(IElementLayerTables* Tables);
// Sets the answers of the location objects' layer-table and version look-ups.
void RegisterElementLayerTables();

// A drop-down list of names with its selected line (-1: none).
struct TElementDropDown {
  std::vector<String> Items;
  int32_t ItemIndex = -1;
  String Text() const {
    return ItemIndex >= 0 && size_t(ItemIndex) < Items.size() ? Items[size_t(ItemIndex)] : String();
  }
};

}  // namespace stavix
