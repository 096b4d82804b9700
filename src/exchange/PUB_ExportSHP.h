#pragma once
// The shape export method: a GIS layer built from an element's object query
// (points) or from the cross-section graphics of a documents folder (lines
// of section), written as a shape file or, for an automation caller, to
// the file its parameters name (".shp" a shape file, ".json" GeoJSON).
#include <cstdint>
#include <vector>

#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

namespace gk {
class GkVectorLayer;
}

class TSClass_EGIS_Map;
class TSClass_EGIS_LayerElementar;

// Renames every field of the layer that is not deleted to a valid field
// name (the part after the last "." of a qualified name, letters, digits
// and "_" only, not starting with a digit, at most 10 characters, unique),
// keeping its width and decimals.
void NormalizeLayerFieldNames(gk::GkVectorLayer& ALayer);

class TSClass_PublicationMethodExportSHP : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportSHP, TSClass_PublicationMethod)
 public:
  ~TSClass_PublicationMethodExportSHP() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(7849); }
  String GetUserClassName() const override;

  // Stores the mode; lines mode collects ADCIDs from the element at once.
  void SetProduceMode(TSHPProduceMode mode) override;
  bool ProduceModeSet() const { return modeSet_; }
  TSHPProduceMode ProduceMode() const { return mode_; }
  // The ids of the documents of the element's folder (lines mode).
  std::vector<String> ADCIDs;

  // Builds ResultLayer: points from the element's query layer, lines from
  // the cross-sections ("SGF" documents) among ADCIDs; 8559 when there is
  // none. Nothing while the mode is not set or there is no element.
  void CreateLayer();
  TSClass_EGIS_LayerElementar* ResultLayer() const { return resultLayer_; }
  TSClass_EGIS_Map* StavixMap() const { return map_.get(); }
  // Writes ResultLayer (built first when the mode is set and no layer was
  // built; nothing without one): in automation mode to the
  // COMParams' FileName, otherwise to the name the save dialog gives
  // (none: ExportOK false).
  void Execute() override;
  bool ExportOK = false;
  bool CloseMethodAfterExecute() const override { return true; }

  // The export format of a file name by its extension: ".shp" 1152,
  // ".json" and ".geojson" 1156; 0 for any other.
  static int32_t FormatCodeOfFile(const String& fileName);

 private:
  bool modeSet_ = false;
  TSHPProduceMode mode_ = TSHPProduceMode::prod_Points;
  StavixPtr<TSClass_EGIS_Map> map_;
  TSClass_EGIS_LayerElementar* resultLayer_ = nullptr;
};

void AddPublicationExportSHPClasses();

}  // namespace stavix
