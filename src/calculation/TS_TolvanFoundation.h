// Foundations of the calculation link: a foundation of a configured type
// with its parameter values, optionally a stack of sections with values of
// their own, and the analyses selected for it. A foundation is the class
// data of a location object of type G1GRACTN (OBJECTOPT 1: a generator the
// user edits), or a pre-defined foundation of a foundation type of the
// configuration. Spudcan foundations draw a schematic edit preview.
#pragma once

#include <cstdint>
#include <vector>

#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanGroundMass.h"
#include "core/TS_OBJ.h"

namespace stavix {

namespace gfx {
class DeviceContext;
}
struct TRect;
class TSClass_InputPropertiesValuesCollection;
class TTolvanXmlOut;

// The foundation type that converts stored spudcans without analyses.
inline constexpr char16_t kTolvanSpudcanGUID[] = u"{80E96BE2-3C89-42E6-9501-B970EE9F043D}";


// The schematic of a spudcan in world coordinates (y up): the world
// rectangle, the lines, and at most one circle or rectangle for the shape.
struct TTolvanSpudcanPreview {
  struct Line {
    double X1, Y1, X2, Y2;
  };
  double WorldWidth = 0, WorldHeight = 0;
  std::vector<Line> Lines;
  bool HasCircle = false;  // centre (CX, CY), radius R
  double CX = 0, CY = 0, R = 0;
  bool HasRectangle = false;  // (RX1, RY1) to (RX2, RY2)
  double RX1 = 0, RY1 = 0, RX2 = 0, RY2 = 0;
};

class TSClass_TolvanO_Foundation : public TS_Stavix, public ITolvanAnalysisOwner {
  STAVIX_CLASS(TSClass_TolvanO_Foundation, TS_Stavix)
 public:
  TOwnerKind AnalysisOwnerKind() const override { return TOwnerKind::Foundation; }
  void PrepareObjectProperties() override { PrepareProperties(); }
  String AnalysisOwnerFoundationTypeGUID() const override;
  String AnalysisOwnerSectionsName() const override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 341; }
  void SObjectClassData_AfterLoad() override;
  void SObjectClassData_AfterCreate(bool createCopy) override;
  void SObjectClassData_SetName(const String& newName) override;
  String SObjectClassData_GetVersion() const override;
  void SObjectClassData_SetVersion() override;
  void AfterAddCollectionItem() override;
  // The tree shows, for a generator, the analyses, and the sections when
  // the type has sections.
  void TreeViewUI_CreateChildNodes() override;

  // --- stored ---
  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String GUID() const { return GetPVString(2); }
  void SetGUID(const String& v) { SetPVString(2, v); }
  // TSClass_InputPropertiesValues (867): the foundation's values.
  TSClass_InputPropertiesValues* InputPropertiesValues() const;
  // TSClass_InputPropertiesValuesCollection (812): one value set per section.
  TSClass_InputPropertiesValuesCollection* SubInputPropertyValues() const;
  String FoundationTypeGUID() const { return GetPVString(5); }
  void SetFoundationTypeGUID(const String& v) { SetPVString(5, v); }
  String Comment() const { return GetPVString(6); }
  String TreeName() const { return GetPVString(7); }
  void SetTreeName(const String& v) { SetPVString(7, v); }
  // TSClass_TolvanO_Analyses (807): the analyses selected for the foundation.
  TSClass_TolvanO_Analyses* TolvanO_Analyses() const { return GetChild<TSClass_TolvanO_Analyses>(8); }
  String UnitSystemGUID() const { return GetPVString(9); }
  void SetUnitSystemGUID(const String& v) { SetPVString(9, v); }
  bool IsConfigCustom() const { return GetPVBoolean(10); }
  String VariationName() const { return GetPVString(11); }
  void SetVariationName(const String& v) { SetPVString(11, v); }
  String FullName() const { return GetPVString(12); }
  void SetFullName(const String& v) { SetPVString(12, v); }
  String ConfigVersion() const { return GetPVString(13); }

  // The section value sets, first section first.
  std::vector<TSClass_InputPropertiesValues*> SectionSets() const;

  // --- run time ---
  bool AnalysesAdded = false;

  // --- computed ---
  bool IsGenerator() const override;
  // The configuration's foundation type (TSClass_Tolvan_FoundationType) of FoundationTypeGUID, none when unknown.
  TSClass_Tolvan_FoundationType* GetFoundationType() const;
  bool TypeHasSections() const;
  int64_t VariationCount() const;
  int64_t GetVariationCount() const { return VariationCount(); }
  bool HasClassEditPreview() const override { return true; }

  // --- operations ---
  void PrepareProperties();
  void PrepareOldSpudcans();
  void SetupUnitSystem();
  void RefreshFieldContentOnSVObject();
  // Writes the foundation into the engine input: an ActionGenerator element
  // (use-in-object-ids when asked), or as a result an Action element with
  // its engine names, each with the foundation-type parameter, the values
  // and one element per section; nothing without a known foundation type.
  void TolvanXML(TTolvanXmlOut& parentNode, bool useActionInAnalysisName, bool writeAnalysisResult) const;
  // The spudcan schematic for the options (Algorithms of the preview).
  TTolvanSpudcanPreview BuildSpudcanPreview(TStavixClassPreviewOptions options) const;
  // Draws the spudcan schematic fitted into the rectangle when the type's
  // draw type is a spudcan; nothing otherwise. Answers whether it drew.
  bool DrawClassEditPreview(gfx::DeviceContext& drawDC, const TRect& destination,
                            TStavixClassPreviewOptions options) const override;
};

// A collection of foundations whose GUID (property 2) is unique.
class TSClass_TolvanO_Foundations : public TS_Stavix {
  STAVIX_CLASS(TSClass_TolvanO_Foundations, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 374; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_TolvanO_Foundation* Foundation(int index) const;
};

// The configuration's template of new foundation objects; none without a configuration.
const TS_Stavix* TolvanFoundationTemplate();

void AddFoundationClasses();

}  // namespace stavix
