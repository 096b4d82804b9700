// The samples of a ground-description borehole: each sample of the location
// object gets its own short layer list, with depths measured from the
// sample's top. The list follows the object's samples and is sorted by top.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_UGL_Samples;

// Registers the sample classes (one call; idempotent).
void AddUGLSampleClasses();

class TSClass_UGL_Sample : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_Sample, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override { return SampleText(false); }
  int32_t GetClassImageIndex() const override { return 110; }
  Variant GetSortValue() const override;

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

  int Count() const;
  TSClass_UGL_Sample* Item(int index) const;
  TSClass_UGL_Sample* AddSample(const String& invID);
  // The layer data of the sample whose INVID equals the text; nullptr when none.
  TS_Stavix* GetLayerDataFromSample(const String& invID) const;
  // Each INVID := project id + location id in four digits + its characters 11 to 16.
  void ChangeINVID(const String& projectID, int32_t locationID);
  // Sorts the samples ascending by top.
  void SortByTop();
};

class TSClass_UGL_SampleData : public TS_Stavix {
  STAVIX_CLASS(TSClass_UGL_SampleData, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_UGL_Samples* UGL_Samples() const { return GetChild<TSClass_UGL_Samples>(1); }
};

// The INVID of a sample moved to another project or location.
String UGL_ChangedSampleINVID(const String& invID, const String& projectID, int32_t locationID);

// Changes the INVIDs of every sample list below the object (any depth).
void UGL_ChangeSamplesINVID(TS_Stavix& root, const String& projectID, int32_t locationID);

}  // namespace stavix
