#pragma once
// The scenes of a cross-section: one template element per kind (log column,
// text, depth scale, well, data sequence, chart, report, symbol, ground
// level, distance ruler, legend) with its id, size, offsets and the rule on
// which objects it is drawn; the scene list with its stream header; and the
// small template classes that exist only for sections.
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"

namespace stavix {

class TSClass_SectionSceneObjects;
class TSClass_SectionScenes;
class TSClass_GraphicSymbol;
class TSClass_Line;
class TSClass_PolyCurve;
class TSClass_Font;
class TSClass_SignOutLine;

// On which objects a scene is drawn.
enum TSectionSceneObjectsType : uint8_t { ssot_user = 0, ssot_left = 1, ssot_right = 2 };
// A ruler or legend below (bottom) or above (top) the elements.
enum TSectionSceneYPosition : uint8_t { ssyp_top = 0, ssyp_bottom = 1 };
enum TSectionGroundLevelType : uint8_t { secglt_objectpoints = 0 };
enum TSectionObjectInfoTextPosition : uint8_t { spoitp_BelowObject = 0, spoitp_BetweenObjects = 1 };

// The highest scene id of a section.
constexpr int32_t kMaxSectionSceneID = 50;

// Properties: 1 ID, 2 SceneObject (any class), 3 SceneName, 4 UserWide (-1),
// 5 OffsetX, 6 OffsetY, 7 Visible (true), 8 SceneObjectsType (ssot_user),
// 9 UserHeight (400), 10 SectionSceneYPosition (ssyp_bottom).
class TSClass_SectionScene : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionScene, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // Loads the libraries the template needs.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(7406); }
  String GetUserClassName() const override { return SceneName(); }
  void SetUserClassName(const String& name) override { SetSceneName(name); }
  int32_t GetClassImageIndex() const override;
  // A scene on the clipboard is a "Cross section scene"; pasting changes the template.
  String GetClipboardName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  // A scene appended to the list of a section takes the first free id and
  // is added to every object of the section.
  void AfterAddCollectionItem() override;

  uint8_t ID() const { return GetPVByte(1); }
  void SetID(uint8_t v) { SetPVByte(1, v); }
  TS_Stavix* SceneObject() const { return GetChild(2); }
  // Replaces the template object by a new object of the class (nil: none).
  TS_Stavix* SetSceneObjectClass(const TS_ClassInfo* cls);
  String SceneName() const { return GetPVString(3); }
  void SetSceneName(const String& v) { SetPVString(3, v); }
  int16_t UserWide() const { return GetPVInt16(4); }
  void SetUserWide(int16_t v) { SetPVInt16(4, v); }
  int16_t OffsetX() const { return GetPVInt16(5); }
  void SetOffsetX(int16_t v) { SetPVInt16(5, v); }
  int16_t OffsetY() const { return GetPVInt16(6); }
  void SetOffsetY(int16_t v) { SetPVInt16(6, v); }
  bool Visible() const { return GetPVBoolean(7); }
  void SetVisible(bool v) { SetPVBoolean(7, v); }
  TSectionSceneObjectsType SceneObjectsType() const { return TSectionSceneObjectsType(GetPVByte(8)); }
  void SetSceneObjectsType(TSectionSceneObjectsType v) { SetPVByte(8, uint8_t(v)); }
  int16_t UserHeight() const { return GetPVInt16(9); }
  void SetUserHeight(int16_t v) { SetPVInt16(9, v); }
  TSectionSceneYPosition SectionSceneYPosition() const { return TSectionSceneYPosition(GetPVByte(10)); }
  void SetSectionSceneYPosition(TSectionSceneYPosition v) { SetPVByte(10, uint8_t(v)); }

  // The scene type by the class of the template object.
  TSL_OType SceneObjectType() const;
  // Creates the template object of the type with the type's defaults;
  // nothing for a type without a template class.
  void PrepareScene(TSL_OType type);
  // The scene id as decimal text (the name of the scene's elements).
  String SceneElementNameIdent() const;
  // A data sequence with a measurement series, a report or a chart.
  bool RequiresObjectLink() const;
  void LoadSgnSymTabs() const;
  // The drawn element of the scene when it is a graphic element, else nil.
  TS_Stavix* GetFrameInfoHandler() const override;
  // The editing frame of the scene: the ruler's and the legend's own frames,
  // else empty (the editor's general frame).
  String GetFrameClassName() const;
  // The editor's child nodes: the parts of the template by its type, then
  // the objects node when the scene is drawn on the objects the user chose.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  // A copied object can be pasted into the scene when it is of the class of
  // the template; pasting copies it into the template.
  bool CanPasteFromClipboard(const TS_Stavix& clipClass) const;
  // Other insert options go to the base.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  TSClass_SectionSceneObjects* SectionSceneObjects() const { return sceneObjects_.get(); }
  // The section list that holds the scene, or nil.
  TSClass_SectionScenes* SceneList() const;

  // A drawn element of the scene (not owned).
  TS_Stavix* FrameInfoHandler = nullptr;
  // The element's own width.
  int32_t DefaultUserWide = 400;

 private:
  StavixPtr<TSClass_SectionSceneObjects> sceneObjects_;
};

// One kind of new scene the list offers.
struct TSectionSceneKind {
  uint16_t NameMsg;
  TSL_OType Type;
};

// The scene list of a section, also stored on its own with the header
// "Stavix20-SSCENE" 0.17.
class TSClass_SectionScenes : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionScenes, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void InitHelpClassID() override { SetHelpClassID(7404); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 180; }
  // Removes the scene's id from the objects of the section; always allowed.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Minor version 17 reads as usual, 16 in the legacy text mode, 15 and
  // below through the legacy converter.
  void LoadStavixClassFromStream(TStream& s) override;

  int SceneCount() const { return Count(); }
  TSClass_SectionScene* Scene(int index) const;

  // Adds the four default scenes to an empty list.
  void CheckDefaultScenes();
  // Only the log and the name scene.
  void CheckDefaultScenesView3D();
  TSClass_SectionScene* AddScene(const String& name, TSL_OType type);
  TSClass_SectionScene* FindSceneByID(int32_t id) const;
  // The smallest id 1..50 no scene has; -1 when all are used.
  int32_t GetFreeSceneID() const;
  bool RequiresObjectLink() const;
  void ResetFrameInfoHandler();
  // The kinds of new scenes in the order offered, and one prepared
  // stand-alone scene of a kind (id 0 until it is added to a list).
  static const std::vector<TSectionSceneKind>& NewSceneKinds();
  static StavixPtr<TSClass_SectionScene> CreateNewScene(const TSectionSceneKind& kind);
  // The list's choice of new items: one prepared scene of every kind, in the
  // order of NewSceneKinds; answers the title (message 1084 "New").
  using TS_Stavix::ListViewUI_SelectNewClass;
  String ListViewUI_SelectNewClass(std::vector<StavixPtr<TSClass_SectionScene>>& newItems) const;
};

// The editor's node "Objects to display" of a scene; no items.
class TSClass_SectionSceneObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionSceneObjects, TS_Stavix)
 public:
  void InitHelpClassID() override { SetHelpClassID(7410); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 222; }
};

// Properties: 1 GraphicSymbol.
class TSClass_SectionSymbol : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionSymbol, TS_Stavix)
 public:
  void InitProperties() override;
  // The parts with editors of their own get the scene's help.
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 19; }
  TSClass_GraphicSymbol* GraphicSymbol() const;
};

// Properties: 1 GroundLevelType, 2 LineStyle, 3 PolyCurve.
class TSClass_SectionGroundLevel : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionGroundLevel, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 421; }
  TSectionGroundLevelType GroundLevelType() const { return TSectionGroundLevelType(GetPVByte(1)); }
  void SetGroundLevelType(TSectionGroundLevelType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_Line* LineStyle() const;
  TSClass_PolyCurve* PolyCurve() const;
};

// Properties: 1 ObjectPosition (page x of the object), 2 ObjectText.
class TSClass_SectionObjectText : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectText, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t ObjectPosition() const { return GetPVInt32(1); }
  void SetObjectPosition(int32_t v) { SetPVInt32(1, v); }
  String ObjectText() const { return GetPVString(2); }
  void SetObjectText(const String& v) { SetPVString(2, v); }
};

class TSClass_SectionObjectTexts : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectTexts, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SectionObjectText* Text(int index) const;
  TSClass_SectionObjectText* AddText(int32_t objectPosition, const String& text);
};

// Properties: 1 TextCaption ("Distance:"), 2 TextLineStartOffsetX (-200),
// 3 TextLineEndOffsetX (200), 4 TextMacro ("$%Distance@.2$"),
// 5 TranslateTRC, 6 TextPositionType (spoitp_BetweenObjects).
class TSClass_SectionObjectInfoOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectInfoOptions, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7406); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 50; }
  String TextCaption() const { return GetPVString(1); }
  void SetTextCaption(const String& v) { SetPVString(1, v); }
  int16_t TextLineStartOffsetX() const { return GetPVInt16(2); }
  void SetTextLineStartOffsetX(int16_t v) { SetPVInt16(2, v); }
  int16_t TextLineEndOffsetX() const { return GetPVInt16(3); }
  void SetTextLineEndOffsetX(int16_t v) { SetPVInt16(3, v); }
  String TextMacro() const { return GetPVString(4); }
  void SetTextMacro(const String& v) { SetPVString(4, v); }
  uint8_t TranslateTRC() const { return GetPVByte(5); }
  void SetTranslateTRC(uint8_t v) { SetPVByte(5, v); }
  TSectionObjectInfoTextPosition TextPositionType() const { return TSectionObjectInfoTextPosition(GetPVByte(6)); }
  void SetTextPositionType(TSectionObjectInfoTextPosition v) { SetPVByte(6, uint8_t(v)); }
};

// The distance ruler's data. Properties: 1 SectionObjectTexts,
// 2 SectionObjectInfoOptions, 3 ObjectsFont, 4 FrameStyle.
class TSClass_SectionObjectInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_SectionObjectInfo, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 407; }
  TSClass_SectionObjectTexts* SectionObjectTexts() const;
  TSClass_SectionObjectInfoOptions* SectionObjectInfoOptions() const;
  TSClass_Font* ObjectsFont() const;
  TSClass_SignOutLine* FrameStyle() const;
};

// What the scene list uses of the legacy area, which lies above it; set at
// start-up, only read afterwards.
struct TSectionSceneServices {
  // Reads a scene list of the previous generation from the stream (its
  // stored record begins at start) and converts it into the list: clears it
  // and adds one scene per legacy scene of a known kind. Set by the legacy
  // area at start-up; without it such a list is refused with 1631 and a line
  // naming its version.
  std::function<void(TStream& s, uint64_t start, TSClass_SectionScenes& scenes)> ConvertSectionScenes;
};
TSectionSceneServices& SectionSceneServices();

void AddSectionSceneClasses();

}  // namespace stavix
