#pragma once
// The DXF writer: one page of a graphic, drawn into the writer's root export
// group, written as an ASCII DXF file of release 14. Groups become blocks
// inserted at the origin, elements become entities, colours AutoCAD colour
// indexes. One writer per page, used on the caller's thread and freed with
// its export tree.
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "graphics/World.h"
#include "legacy/TS_GrfExpModel.h"

namespace stavix {

class TSClass_GraphicLayers;

// 1 GraphicLayers (a copy of the graphic's), 2 the root export group.
class TSClass_GraphicIO : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicIO, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_GraphicLayers* GraphicLayers() const;
  TSClass_GrfExpGroup* GrfExpGroup() const { return GetChild<TSClass_GrfExpGroup>(2); }

  // Writes the file: to a temporary name in the same folder, renamed into
  // place when complete (a failure leaves no partial file and raises the
  // file system's error).
  void ExportToDXF(const String& FileName);
  // The whole file's text.
  std::string DXFText();

  // The groups that become blocks, named, in the order found; sets HandSeed.
  void GetLinearExportGroups(std::vector<TSClass_GrfExpGroup*>& blocks);
  // The DXF layer name of the drawing layer, "0" when there is none.
  String DXF_LayerName(uint8_t ANumber) const;
  // Group 5, resp. 350, with the next entity handle of the file.
  static void DXF_Write_SoftHandle(TDXFText& out) { out.SoftHandle(5); }
  static void DXF_Write_SoftHandle350(TDXFText& out) { out.SoftHandle(350); }

  int32_t HandSeed = 100;
  // The world system of the export, set by the caller (not owned).
  const TWO_System* World = nullptr;

 private:
  void DXF_Write_Header(TDXFText& out) const;
  void DXF_Write_Tables(TDXFText& out, const std::vector<TSClass_GrfExpGroup*>& blocks) const;
  void DXF_Write_Table_LTYPE(TDXFText& out) const;
  void DXF_Write_Table_LAYER(TDXFText& out) const;
  void DXF_Write_Table_APPID(TDXFText& out) const;
  void DXF_Write_Table_BLOCK_RECORD(TDXFText& out, const std::vector<TSClass_GrfExpGroup*>& blocks) const;
  void DXF_Write_Blocks(TDXFText& out, const std::vector<TSClass_GrfExpGroup*>& blocks) const;
  void DXF_Write_Entities(TDXFText& out) const;
  void DXF_Write_OBJECTS(TDXFText& out) const;
  void WriteChild(TDXFText& out, TS_Stavix* child) const;
};

// Registers the export classes, the colour table's start-up step and the
// DXF writer of the page output.
void AddGraphicIOClasses();

}  // namespace stavix
