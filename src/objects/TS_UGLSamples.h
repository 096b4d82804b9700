// The samples of a ground-description borehole: each sample of the location
// object gets its own short layer list, with depths measured from the
// sample's top. The list follows the object's samples and is sorted by top.
#pragma once

#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "model/TS_Record.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

class TSClass_UGL_Borehole;
class TSClass_UGL_Layer;
class TSClass_UGL_Samples;

// Registers the sample classes (one call; idempotent).
void AddUGLSampleClasses();

class TSClass_UGL_Sample : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Sample, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  // In the units of the location object above.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 110; }
  Variant GetSortValue() const override;
  // The samples follow the location object: nothing is pasted into one.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;

  String INVID() const { return GetPVString(1); }
  void SetINVID(const String& v) { SetPVString(1, v); }
  // The sample's layers (class 561); depths relative to the sample's top.
  TS_Stavix* LayerData() const { return GetChild(2); }

  // The display text: type-name (top unit - length unit); imperial units
  // give the length in feet with two decimals, metric ones in centimetres.
  String SampleText(bool imperial) const;

  // Run-time fields from the location object's sample record.
  String SampleType, SampleName;
  double SampleTop = 0, SampleBottom = 0;
};

class TSClass_UGL_Samples : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Samples, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 77; }
  // Nothing is pasted into the list: it follows the location object's samples.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;

  int Count() const;
  TSClass_UGL_Sample* Item(int index) const;
  TSClass_UGL_Sample* AddSample(const String& invID);
  // The layer data of the sample whose INVID equals the text; nullptr when none.
  TS_Stavix* GetLayerDataFromSample(const String& invID) const;
  // Each INVID := project id + location id in four digits + its characters 11 to 16.
  void ChangeINVID(const String& projectID, int32_t locationID);
  // New GUIDs for the layers of every sample.
  void RefreshLayerGUIDS();
  // Sorts the samples ascending by top.
  void SortByTop();
  // Follows the location object's samples (INVID with its sample record):
  // frees every sample whose INVID is not listed (exact comparison), appends
  // a sample for each new INVID, fills the run-time fields from the record
  // (type: value 7, name: 5, top: 3, bottom: 4) and sorts by top. True when a
  // sample was freed or added.
  bool PrepareFromINVIDs(const TSClass_StavixObject::TINVIDList& list);
};

class TSClass_UGL_SampleData : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_SampleData, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_UGL_Samples* UGL_Samples() const { return GetChild<TSClass_UGL_Samples>(1); }
  // In the first sample whose INVID equals the text (ignoring case): its
  // first layer whose top is the depth (atTopOnly) or whose range
  // top <= depth < bottom holds it (depths relative to the sample); nullptr when none.
  TSClass_UGL_Layer* FindLayerByFromDepth(const String& invID, bool atTopOnly, double depth) const;
  void ResetWasAddedToReportFlag();
  void UnitConversion(TUnitConversionType conversion);
};

// Synchronises the sample list with the samples of the location object of
// the given sample kinds (inventory type 9, kind field "TESTTYPE"); a change
// marks the object's table of the configuration descriptor as updated.
void UGL_PrepareSamples(TSClass_StavixObject& object, TSClass_UGL_Samples& samples, const String& sampleKinds,
                        const String& configDescriptor);

// One layer of the run-time sample borelog: a layer of a sample (indexes into
// the samples and their layers) or an empty layer filling a depth range no
// sample covers (Sample = Layer = -1); depths in the borehole.
struct TUGLSampleBorelogLayer {
  int Sample = -1;
  int Layer = -1;
  double Top = 0;
  double Bottom = 0;
  bool RuntimeEmptySampleLayer() const { return Sample < 0; }
};
// The layers of each sample (tops and bottoms relative to its top).
struct TUGLSampleLayers {
  double SampleTop = 0;
  std::vector<std::pair<double, double>> Layers;
};
// The sample borelog: the samples in order, each layer moved down by its
// sample's top; a layer that ends above the depth already covered is left
// out, and every gap (from the surface to the first sample, between two
// samples) is filled by an empty layer, since a layer stores only its bottom.
std::vector<TUGLSampleBorelogLayer> UGL_SampleBorelogPlan(const std::vector<TUGLSampleLayers>& samples);

// Builds the run-time sample borelog tables of the location object above
// the borehole ("%G1SMPGD" for the first borehole, "%G1SMPGD:" + the
// description-type macro for each): a run-time structure copying the fields
// of the ground-description table, and a borehole whose layers are the
// sample layers moved down by their sample's top, the gaps above and
// between samples filled with empty layers. Nothing without a location object above or
// without the structure of the table descriptor.
void UGL_PrepareRuntimeSampleBorelog(TSClass_UGL_Borehole& borehole, const String& tableDescriptor, bool first);

// Adds the run-time memo field "%SMPDESC" ("Ground description") to the
// sample structure "G1SAMPLE" and to the run-time sample borelog tables, and
// stores in it, in the sample record of each sample of the borehole, the
// descriptions of the sample's layers (each without line feeds and followed
// by ".", joined by a blank). Nothing without a location object above or
// without the structure "G1SAMPLE".
void UGL_PrepareRuntimeSampleDescriptions(TSClass_UGL_Borehole& borehole, bool first);

// The INVID of a sample moved to another project or location.
String UGL_ChangedSampleINVID(const String& invID, const String& projectID, int32_t locationID);

// Changes the INVIDs of every sample list below the object (any depth).
void UGL_ChangeSamplesINVID(TS_Stavix& root, const String& projectID, int32_t locationID);

}  // namespace stavix
