#pragma once

#include <functional>
// The scenes of a site plan (the templates of what it draws: the map frame,
// and for every placed location a symbol, a tick line and text blocks), the
// scene list with its stream form, and the site-plan parameters: scale,
// requested and final map frame, map position and size on paper, and the
// options of the label placement. The parameters compute the final frame
// (rounded outward or fitted to whole grid steps) and the automatic scale.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {

class TSClass_Line;
class TSClass_SitePlanFrame;
class TSClass_SitePlanSymbol;
class TSClass_TextOut;
class TSClass_SitePlanScene;
class TSClass_SitePlanScenes;
class TSClass_SitePlanParams;
class TSClass_SitePlanObjects;

// What the scenes and parameters ask of the site plan that owns them. The
// site-plan model implements it; scenes and parameters find it among their
// parents (or through the parameters' Owner field).
class ISitePlanModel {
 public:
  virtual ~ISitePlanModel() = default;
  virtual TSClass_SitePlanScenes* SitePlanScenes() const = 0;
  // The site plan holds at least one object.
  virtual bool SitePlanHasObjects() const = 0;
  // The layer of the scene (nullptr: of every scene) is created or renamed.
  virtual void CheckSitePlanLayers(TSClass_SitePlanScene* scene) = 0;
  // The scene is about to be deleted by the user: hide it and delete its layer.
  virtual void SitePlanSceneBeforeDelete(TSClass_SitePlanScene* scene) = 0;
  // The parameters were fitted to the grid: pass scale, start and step on.
  virtual void QView_ParametersChanged() = 0;
};

// The owning site plan of an object of the site plan's tree; nullptr when none.
ISitePlanModel* FindSitePlanModel(const TS_Stavix* item);

// A list of Name=Value lines (names compared ignoring ASCII case).
struct TSitePlanNameValues {
  std::vector<std::pair<String, String>> Lines;
  // Replaces the value of an existing name or appends the line.
  void SetValue(const String& name, const String& value);
  // The value of the name; empty when absent.
  String Value(const String& name) const;
  bool Has(const String& name) const;
  void Clear() { Lines.clear(); }
};

// ----------------------------------------------------------------------------- scene

// Properties: 1 SceneObject (a child of any class; its class gives the scene
// type), 2 SceneName, 3 UserWide (-1, stored only), 4 OffsetX, 5 OffsetY,
// 6 Visible (true), 7 GraphicLayerID (0 = no layer yet).
class TSClass_SitePlanScene : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanScene, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override { return SceneName(); }
  int32_t GetClassImageIndex() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  // A new scene has no layer yet; the owning site plan gives it one.
  void AfterAddCollectionItem() override;

  TS_Stavix* SceneObject() const { return GetChild(1); }
  String SceneName() const { return GetPVString(2); }
  void SetSceneName(const String& v) { SetPVString(2, v); }
  int16_t UserWide() const { return GetPVInt16(3); }
  void SetUserWide(int16_t v) { SetPVInt16(3, v); }
  int16_t OffsetX() const { return GetPVInt16(4); }
  void SetOffsetX(int16_t v) { SetPVInt16(4, v); }
  int16_t OffsetY() const { return GetPVInt16(5); }
  void SetOffsetY(int16_t v) { SetPVInt16(5, v); }
  bool Visible() const { return GetPVBoolean(6); }
  void SetVisible(bool v) { SetPVBoolean(6, v); }
  int16_t GraphicLayerID() const { return GetPVInt16(7); }
  void SetGraphicLayerID(int16_t v) { SetPVInt16(7, v); }

  // The scene type, from the class of the scene object: SLOT_Line,
  // SLOT_Symbol, SLOT_Text, SLOT_Rectangle, else SLOT_Null.
  TSL_OType SceneType() const;
  // Replaces the scene object by a new one of the type (SLOT_Null: none).
  void PrepareScene(TSL_OType sceneType);
  // The owning site plan creates or renames the scene's layer.
  void CheckSceneLayer();
  // The scene object as its class; nullptr for another scene type.
  TSClass_Line* LineObject() const;
  TSClass_SitePlanSymbol* SymbolObject() const;
  TSClass_TextOut* TextObject() const;
  TSClass_SitePlanFrame* FrameObject() const;
  // The tree below the scene: text parameters and font of a text; symbol
  // type, colour type, size type and symbol parameters of a symbol; borders,
  // grid and grid text of a frame; the line of a line scene.
  std::vector<TS_Stavix*> TreeViewChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // Pasting: an object of exactly the scene object's class replaces its values.
  bool CanPasteSceneObject(const TS_Stavix& source) const;
  bool PasteSceneObject(const TS_Stavix& source);

  // --- run-time fields: symbol index (decimal text) = legend description / order ---
  TSitePlanNameValues SymbolLegendDescriptions;
  TSitePlanNameValues SymbolLegendOrders;
};

// ----------------------------------------------------------------------------- scene list

// The collection of scenes; written with the stream header "Stavix20-PSCENE" 0.17.
class TSClass_SitePlanScenes : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanScenes, TS_Stavix)
 public:
  // The largest scene list read from a stream (bytes).
  static constexpr uint64_t kMaxStreamSize = uint64_t(16) << 20;

  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // An empty list gets the four default scenes.
  void SetDefaults() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 180; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Version 17: as stored; 16: with 8-bit texts; 15 and below: the previous
  // generation's form (refused until its converter exists).
  void LoadStavixClassFromStream(TStream& s) override;
  // The owning site plan hides the scene and deletes its layer; always allowed.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  int SceneCount() const { return Count(); }
  TSClass_SitePlanScene* Scene(int index) const;
  // Appends a prepared scene of the type and returns it.
  TSClass_SitePlanScene* AddScene(const String& name, TSL_OType sceneType);
  // A scene of type SLOT_Line exists.
  bool HasAnstrichScene() const;
  // The smallest StepCount of the frame scenes whose grid uses a step count; 0 when none.
  int32_t MinGridStepCount() const;
  // The layer numbers of the scenes in order, joined by ","; empty for no scenes.
  String GetLayersIDs() const;
  void ResetLayerIDs();
  // The scenes offered as new (the line scene only while there is none), each
  // with its scene object's sort id 1. The caller owns them.
  std::vector<StavixPtr<TSClass_SitePlanScene>> ListViewUI_NewScenes() const;
};

// ----------------------------------------------------------------------------- parameters

// A run-time child of the site-plan parameters, made and freed with them: the
// entry "Processing options" of their class tree that groups the label
// options. It holds no properties, so nothing of it is stored or drawn.
class TSClass_SiteplanCalculationOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SiteplanCalculationOptions, TS_Stavix)
 public:
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 117; }
};

// Properties 1-26 (see the accessors); run-time fields below.
class TSClass_SitePlanParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SitePlanParams, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override;
  // "Scale / Position".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 185; }

  double MapScale() const { return GetPVReal(1); }
  void SetMapScale(double v) { SetPVReal(1, v); }
  double Meridian() const { return GetPVReal(2); }
  void SetMeridian(double v) { SetPVReal(2, v); }
  bool RoundMapLimits() const { return GetPVBoolean(3); }
  void SetRoundMapLimits(bool v) { SetPVBoolean(3, v); }
  double RoundStep() const { return GetPVReal(4); }
  void SetRoundStep(double v) { SetPVReal(4, v); }
  bool SouthernHemisphere() const { return GetPVBoolean(5); }
  void SetSouthernHemisphere(bool v) { SetPVBoolean(5, v); }
  bool CTPIgnoreLimits() const { return GetPVBoolean(6); }
  void SetCTPIgnoreLimits(bool v) { SetPVBoolean(6, v); }
  bool CTPIgnoreOverlapping() const { return GetPVBoolean(7); }
  void SetCTPIgnoreOverlapping(bool v) { SetPVBoolean(7, v); }
  uint16_t CTPMaxTickLen() const { return GetPVWord16(8); }
  void SetCTPMaxTickLen(uint16_t v) { SetPVWord16(8, v); }
  bool CTPTickToSymbolCenter() const { return GetPVBoolean(9); }
  void SetCTPTickToSymbolCenter(bool v) { SetPVBoolean(9, v); }
  int32_t XPosition() const { return GetPVInt32(10); }
  void SetXPosition(int32_t v) { SetPVInt32(10, v); }
  int32_t YPosition() const { return GetPVInt32(11); }
  void SetYPosition(int32_t v) { SetPVInt32(11, v); }
  bool KonfigurePage() const { return GetPVBoolean(12); }
  void SetKonfigurePage(bool v) { SetPVBoolean(12, v); }
  bool KonfigureProjection() const { return GetPVBoolean(13); }
  void SetKonfigureProjection(bool v) { SetPVBoolean(13, v); }
  bool CTPTextAlignToTick() const { return GetPVBoolean(14); }
  void SetCTPTextAlignToTick(bool v) { SetPVBoolean(14, v); }
  double MinRP() const { return GetPVReal(15); }
  void SetMinRP(double v) { SetPVReal(15, v); }
  double MaxRP() const { return GetPVReal(16); }
  void SetMaxRP(double v) { SetPVReal(16, v); }
  double MinHP() const { return GetPVReal(17); }
  void SetMinHP(double v) { SetPVReal(17, v); }
  double MaxHP() const { return GetPVReal(18); }
  void SetMaxHP(double v) { SetPVReal(18, v); }
  double CoordFactor() const { return GetPVReal(19); }
  void SetCoordFactor(double v) { SetPVReal(19, v); }
  bool DefineMapSize() const { return GetPVBoolean(20); }
  void SetDefineMapSize(bool v) { SetPVBoolean(20, v); }
  int32_t MapSizeX() const { return GetPVInt32(21); }
  void SetMapSizeX(int32_t v) { SetPVInt32(21, v); }
  int32_t MapSizeY() const { return GetPVInt32(22); }
  void SetMapSizeY(int32_t v) { SetPVInt32(22, v); }
  bool AutoFrame() const { return GetPVBoolean(23); }
  void SetAutoFrame(bool v) { SetPVBoolean(23, v); }
  String MapScaleConstrains() const { return GetPVString(24); }
  void SetMapScaleConstrains(const String& v) { SetPVString(24, v); }
  String XCoordFieldName() const { return GetPVString(25); }
  void SetXCoordFieldName(const String& v) { SetPVString(25, v); }
  String YCoordFieldName() const { return GetPVString(26); }
  void SetYCoordFieldName(const String& v) { SetPVString(26, v); }
  // Sets the requested frame.
  void SetRequestedFrame(double minR, double maxR, double minH, double maxH);

  // --- operations ---
  // The final frame from the requested one: a grid fit, or rounded outward.
  void CalculateFinalValues();
  // CalculateFinalValues, then widened to the aspect of the map size.
  void CalculateFinalFrame();
  // CalculateFinalValues, then with a fixed map size the scale of the final frame.
  void CalculateAutoScale();
  void FrameChanged();
  // The automatic scale of a frame on the map size, raised to an allowed value.
  double ScaleForFrame(double minR, double maxR, double minH, double maxH) const;
  // The allowed leading values of a constraint text, ascending (non-integers skipped).
  static std::vector<int64_t> ParseScaleConstrains(const String& text);
  // The scale raised to the first allowed value times a power of ten; unchanged
  // for an empty list or when none up to 1e20 is large enough.
  static double ApplyScaleConstrains(double scale, const std::vector<int64_t>& allowed);
  // Steps across the map for n steps on its shorter side.
  static void GridStepCounts(int32_t mapSizeX, int32_t mapSizeY, int32_t n, int32_t& nx, int32_t& ny);
  // False (nothing changed) for a scale that is not positive.
  bool SetQVCMapScale(double scale);
  void SetQVCMapStart(double minX, double minY);
  // The site plan the parameters belong to: Owner, else found among the parents.
  ISitePlanModel* SitePlan() const;

  // --- run-time fields ---
  StavixPtr<TSClass_SiteplanCalculationOptions> SiteplanCalculationOptions;
  ISitePlanModel* Owner = nullptr;
  double FinalMinR = 0, FinalMaxR = 0, FinalMinH = 0, FinalMaxH = 0;
  double FitFinalMinR = 0, FitFinalMaxR = 0, FitFinalMinH = 0, FitFinalMaxH = 0;
  double FitStepWide = 0;
  bool FinalValuesFited = false;
  bool QVScaleSetting = false;
  bool QVStartSetting = false;
  // Why the last calculation could not fit the frame (a scale or map size of
  // 0); empty when it could. The site plan shows it as its problem text.
  String ProblemText;

 private:
  // The most widening tries of one grid fit; a frame that never fits (a
  // requested frame of no extent at negative coordinates) keeps the last try.
  static constexpr int kMaxFitTries = 1000;
  bool FitFrameToGrid(double s, int32_t nx, int32_t ny);
  void CenterFrameInGrid(int32_t nx, int32_t ny);
  double fitStep_ = 0;  // world length of one grid step of the last fit try
};

// Reads a scene list of the previous generation from the stream (its stored
// record begins at start) into the list; set by the legacy area at start-up.
// Without it such a list is refused with 1631 and a line naming its version.
struct TSitePlanSceneServices {
  std::function<void(TStream& s, uint64_t start, TSClass_SitePlanScenes& scenes)> ConvertSitePlanScenes;
};
TSitePlanSceneServices& SitePlanSceneServices();

// Registers the scene, scene list, parameter and option classes (with the
// site-plan frame and symbol classes and the text and line classes the
// scenes hold), once.
void AddSitePlanSceneClasses();

}  // namespace stavix
