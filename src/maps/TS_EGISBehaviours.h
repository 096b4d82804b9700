#pragma once
// How a user works with a GIS map: the view preferences kept per user, the
// quick search of a layer by one attribute field, and the rules that turn
// digitized shapes into objects of the project database.
#include <cstdint>
#include <utility>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

namespace gk {
class GkShape;
}

class TSClass_EGIS_LayerElementarVector;
class IEGISMapHost;

// ----------------------------------------------------------------------------- preferences

// Which layers a click or a rectangle selects in.
enum TTargetModeEnum : uint8_t { tm_AllLayers = 0, tm_ActiveOnly = 1, tm_TopMost = 2 };

// Properties: 1 InsertMode, 2 TargetMode, 3 Geometry, 4 Color, 5
// ShowOnlySelectionOutline (all but TargetMode are kept, never used).
class TSClass_EGIS_BehaviorSelection : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BehaviorSelection, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 179; }
  void InitHelpClassID() override { SetHelpClassID(7484); }

  uint8_t InsertMode() const { return GetPVByte(1); }
  void SetInsertMode(uint8_t v) { SetPVByte(1, v); }
  TTargetModeEnum TargetMode() const { return TTargetModeEnum(GetPVByte(2)); }
  void SetTargetMode(TTargetModeEnum v) { SetPVByte(2, uint8_t(v)); }
  uint8_t Geometry() const { return GetPVByte(3); }
  void SetGeometry(uint8_t v) { SetPVByte(3, v); }
  int32_t Color() const { return GetPVInt32(4); }
  void SetColor(int32_t v) { SetPVInt32(4, v); }
  bool ShowOnlySelectionOutline() const { return GetPVBoolean(5); }
  void SetShowOnlySelectionOutline(bool v) { SetPVBoolean(5, v); }

  // The texts of the three modes, in mode order.
  static void FillSelectionTargets(std::vector<String>& list);
  // The mode whose text equals the text (ASCII case ignored), else tm_AllLayers.
  static TTargetModeEnum GetTargetModeEnumByName(StringView text);
  // The list position of TargetMode, or -1.
  int GetCurrentTargetModeIndex() const;
};

// Property 1 CrossColor (kept, never used).
class TSClass_EGIS_BehaviorSearchMarker : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BehaviorSearchMarker, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 313; }

  int32_t CrossColor() const { return GetPVInt32(1); }
  void SetCrossColor(int32_t v) { SetPVInt32(1, v); }
};

// Properties: 1 UseFlash, 2 UseSelect, 3 UseZoom, 4 ZoomPercent.
class TSClass_EGIS_BehaviorQuickSearch : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BehaviorQuickSearch, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }
  void InitHelpClassID() override { SetHelpClassID(7485); }

  bool UseFlash() const { return GetPVBoolean(1); }
  void SetUseFlash(bool v) { SetPVBoolean(1, v); }
  bool UseSelect() const { return GetPVBoolean(2); }
  void SetUseSelect(bool v) { SetPVBoolean(2, v); }
  bool UseZoom() const { return GetPVBoolean(3); }
  void SetUseZoom(bool v) { SetPVBoolean(3, v); }
  uint8_t ZoomPercent() const { return GetPVByte(4); }
  void SetZoomPercent(uint8_t v) { SetPVByte(4, v); }
};

// Properties: 1 SourceFolder, 2 MappingShape, 3 MappingField.
class TSClass_EGIS_BehaviorOrvSubMap : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BehaviorOrvSubMap, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 10; }

  String SourceFolder() const { return GetPVString(1); }
  void SetSourceFolder(const String& v) { SetPVString(1, v); }
  String MappingShape() const { return GetPVString(2); }
  void SetMappingShape(const String& v) { SetPVString(2, v); }
  String MappingField() const { return GetPVString(3); }
  void SetMappingField(const String& v) { SetPVString(3, v); }

  // Valid unless the object-maps switch is on; then the folder and the
  // shape file must exist and the field must be named.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

// The preferences of the GIS view. Properties: 1 ShowScalebar, 2
// EGIS_BehaviorSelection, 3 EGIS_BehaviorSeachMarker, 4
// EGIS_BehaviorQuickSearch, 5 AntiAliasing, 6 FlashOnSOMHit, 7
// EGIS_BehaviorOrvSubMap.
class TSClass_EGIS_Behavior : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_Behavior, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  void InitHelpClassID() override { SetHelpClassID(7479); }

  bool ShowScalebar() const { return GetPVBoolean(1); }
  void SetShowScalebar(bool v) { SetPVBoolean(1, v); }
  TSClass_EGIS_BehaviorSelection* EGIS_BehaviorSelection() const;
  TSClass_EGIS_BehaviorSearchMarker* EGIS_BehaviorSeachMarker() const;
  TSClass_EGIS_BehaviorQuickSearch* EGIS_BehaviorQuickSearch() const;
  bool AntiAliasing() const { return GetPVBoolean(5); }
  void SetAntiAliasing(bool v) { SetPVBoolean(5, v); }
  bool FlashOnSOMHit() const { return GetPVBoolean(6); }
  void SetFlashOnSOMHit(bool v) { SetPVBoolean(6, v); }
  TSClass_EGIS_BehaviorOrvSubMap* EGIS_BehaviorOrvSubMap() const;

  // The children a settings tree shows: selection, quick search, search
  // marker, and the object maps when the object-maps switch is on.
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;

  // The object as class XML in the user's settings ("UserSettings" of
  // "ChildWindows\EGIS").
  void SaveToUserRegistry();
  // Loads the stored value when there is one; a value that does not parse
  // leaves what was read so far and raises nothing.
  void LoadFromUserRegistry();
};

// ----------------------------------------------------------------------------- quick search

// Child 12 of a layer's settings. Properties: 1 SearchField, 2 UseQuickSearch.
class TSClass_EGIS_QuickSearchParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_QuickSearchParams, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }

  String SearchField() const { return GetPVString(1); }
  void SetSearchField(const String& v) { SetPVString(1, v); }
  bool UseQuickSearch() const { return GetPVBoolean(2); }
  void SetUseQuickSearch(bool v) { SetPVBoolean(2, v); }

  // The nearest vector layer above, or nil.
  TSClass_EGIS_LayerElementarVector* OwningLayer() const;
  // The owning layer's field names with the kit's field descriptions
  // attached (the field's position in the layer); empty without a layer.
  void GetFieldNames(std::vector<std::pair<String, int32_t>>& list) const;
  bool CanQuickSearch() const;
  // Every value of SearchField with its shape (duplicates kept).
  void UpdatePrefetchedFieldValues(std::vector<std::pair<String, gk::GkShape*>>& list) const;
  // Selects, zooms to and flashes the shape by the map's preferences.
  void DoQuickSearch(gk::GkShape* shape) const;
};

// ----------------------------------------------------------------------------- digitizing

enum TFldTyp : uint8_t { fld_num = 0, fld_char = 1 };

// One field assignment. Properties: 1 GISLayerName, 2 GISFieldName, 3
// StavixFieldName, 4 StavixFieldMacro, 5 StavixFieldType, 6 PrjIDGenerator.
class TSClass_EGIS_DigitizeField : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_DigitizeField, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 63; }
  void AfterAddCollectionItem() override;

  String GISLayerName() const { return GetPVString(1); }
  void SetGISLayerName(const String& v) { SetPVString(1, v); }
  String GISFieldName() const { return GetPVString(2); }
  void SetGISFieldName(const String& v) { SetPVString(2, v); }
  String StavixFieldName() const { return GetPVString(3); }
  void SetStavixFieldName(const String& v) { SetPVString(3, v); }
  String StavixFieldMacro() const { return GetPVString(4); }
  void SetStavixFieldMacro(const String& v) { SetPVString(4, v); }
  TFldTyp StavixFieldType() const { return TFldTyp(GetPVByte(5)); }
  void SetStavixFieldType(TFldTyp v) { SetPVByte(5, uint8_t(v)); }
  bool PrjIDGenerator() const { return GetPVBoolean(6); }
  void SetPrjIDGenerator(bool v) { SetPVBoolean(6, v); }

  // The item names of the owning map's layer collection, with the items.
  void GetLayerNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // Invalid (5054) when more than one item of the owning collection is a
  // project-id source.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

// A collection of TSClass_EGIS_DigitizeField (no minimum count).
class TSClass_EGIS_DigitizeFields : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_DigitizeFields, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 211; }
  void InitHelpClassID() override { SetHelpClassID(10554); }

  TSClass_EGIS_DigitizeField* Field(int index) const;
  // The first invalid item's check (5054), true when all are valid.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

// Child 9 of a layer's settings. Properties: 1 CreateStavixDBObject, 2
// ObjectTypeDescriptor, 3 EGIS_DigitizeFields.
class TSClass_EGIS_DigitizeObject : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_DigitizeObject, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 150; }
  void InitHelpClassID() override { SetHelpClassID(10551); }

  bool CreateStavixDBObject() const { return GetPVBoolean(1); }
  void SetCreateStavixDBObject(bool v) { SetPVBoolean(1, v); }
  String ObjectTypeDescriptor() const { return GetPVString(2); }
  void SetObjectTypeDescriptor(const String& v) { SetPVString(2, v); }
  TSClass_EGIS_DigitizeFields* EGIS_DigitizeFields() const;
  // The field assignments when CreateStavixDBObject is set, else nothing.
  std::vector<TS_Stavix*> TreeChildren() const;
  void TreeViewUI_CreateChildNodes() override;
};

void AddGISBehaviourClasses();

// Whether the object-maps special function is switched on in the main
// configuration.
bool EGISObjectMapsSwitchOn();

}  // namespace stavix
