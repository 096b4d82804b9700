#pragma once

#include <functional>
// The graphic document: a layout (.SLO) or free graphic (.SGF) with its page,
// drawing layers, element collection and configurations; loading and saving
// its files, copies, names and the small selection helpers.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <deque>
#include <set>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/SL_OBJ.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicSectionTools.h"
#include "layouts/TS_MultiSelectedObjects.h"

namespace stavix {

class TSClass_BasicSign;
class TSClass_SignOutLine;
class TSClass_StavixObject;
class TSClass_DatabaseProject;
class TSClass_UGL_Layers;
enum TSL_SFrameConType : uint8_t;
class TSClass_GraphicSign;
class TSClass_GraphicLayers;
class TSClass_EmbeddedLayout;
class TSClass_EmbeddedLayouts;
class TSClass_Layer;
class TSClass_GraphicPage;
class TSClass_GraphicObjects;
class TSClass_GraphicAttributes;
class TSL_ExtendedOptions;
class ILayoutObjectResult;
class TSClass_SQResult;
class TSClass_GraphicQVConfig;
class TSClass_QVC_Elementar;
class TSClass_LayoutList;

// Run-time states of a document.
enum TGraphicState : uint8_t { gsta_InBackStepStore, gsta_InRemoveFromUI };

// Items: 1 LListID (word), 2 GraphicOptions (32-bit), 3 Description, 4
// GraphicLayers, 5 GraphicPage, 6 GraphicObjects, 7 ReferenzGraphicOptions
// (copy of 2), 8 MasterCross, 9 MasterSitePlan, 10 QVConfig, 11
// GraphicExtConfig, 12 GraphicAttributes, 13 SubSections, 14 SubSiteplans.
// Children whose classes are not part of this program are kept as stored.
class TSClass_Graphic : public TS_Stavix, public IGraphicElementDocument {
  STAVIX_CLASS(TSClass_Graphic, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(33); }
  String GetClassFileName() const override { return FClassFileName; }
  void SetClassFileName(const String& name) override { FClassFileName = name; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return IsLayout() ? 145 : 59; }
  String GetDocumentType() const override { return IsLayout() ? u"SLO" : u"SGF"; }
  // An editable document lists its page parameters, layers, quick-view
  // classes, sub-sections, sub-site-plans, extended configuration and
  // elements; the layer list is the node opened first.
  void TreeViewUI_CreateChildNodes() override;
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  // Old stream class 3000; "Stavix20-CADSHB" for a layout, else "Stavix20-CADGRF".
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header (graphic, then layout identity) and reads the object
  // in the reading its version needs; any failure carries message 1631.
  void LoadStavixClassFromStream(TStream& s) override;
  // Writes the document without what embedded layout snippets put into it
  // (their elements, layers and frame queries exist only in memory).
  void SaveStavixClassToStream(TStream& s) override;
  // As LoadFromFileExt.
  void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true) override;

  // --- items ---
  uint16_t LListID() const { return GetPVWord16(1); }
  void SetLListID(uint16_t v) { SetPVWord16(1, v); }
  uint32_t GraphicOptions() const { return GetPVWord32(2); }
  String Description() const { return GetPVString(3); }
  void SetDescription(const String& v) { SetPVString(3, v); }
  TSClass_GraphicLayers* GraphicLayers() const;
  TSClass_GraphicPage* GetGraphicPageClass() const;
  TSClass_GraphicObjects* GraphicObjects() const;
  TSClass_GraphicAttributes* GraphicAttributes() const;

  // --- option bits ---
  bool GetGraphicOption(int Bit) const { return (GraphicOptions() >> Bit) & 1u; }
  // Sets or clears the bit and writes the word to both option items.
  void SetGraphicOption(int Bit, bool Value);
  // Bit 0, or a layout collection (class 201) among the owners.
  bool IsLayout() const;
  void SetIsLayout(bool v) { SetGraphicOption(0, v); }
  bool IsPelkarPrint() const { return GetGraphicOption(1); }
  bool IsQuickLayout() const { return GetGraphicOption(2); }
  void SetIsQuickLayout(bool v) { SetGraphicOption(2, v); }
  // A quick layout whose page tiles more than one single-object frame.
  bool IsTiledQuickLayout() const;
  bool IsSampleDescriptionLayout() const { return GetGraphicOption(3); }
  void SetIsSampleDescriptionLayout(bool v) { SetGraphicOption(3, v); }
  bool IsInsertedPicture() const;
  bool IsInLayoutList() const;
  bool CanEdit() const { return !GetGraphicOption(1) && !GetGraphicOption(2); }
  bool CanPrint() const { return true; }
  bool CanPrintFromPortalDisplay() const { return true; }
  // The portal functions of the layout's extended configuration.
  bool PortalEnabled() const;

  // --- version names ---
  // The text before the first tab is the log version name, the text after it
  // (when there is a tab) the well version name.
  void SetCOM_VersionName(const String& v);
  const String& COM_SVVersionName() const { return FCOM_SVVersionName; }
  const String& COM_ASBVersionName() const { return FCOM_ASBVersionName; }
  // The version names set, else those of the log and well elements of the
  // first single-object frame.
  String BoreholeVersionName() const;
  String WellVersionName() const;

  // Description before the first ":" is "system print DIN4022" (case
  // ignored); TabDesc gets the text after it.
  bool INFO_IsDIN4022PlaceHolder(String& TabDesc) const;

  // --- names ---
  // "untitled" while new, else the file name without folder.
  String GetShortFileName() const;
  // Description (else the short name without extension) cleaned for a file name.
  String GetPrintFileName() const;
  // The layout list the document belongs to: its QVLayoutList, else the list
  // that owns it; nullptr when none.
  const TS_Stavix* SourceLayoutList() const;
  // The folder the layout's side files (page template) come from: that of
  // its layout list's file, else of its own file.
  String GetGraphSourceFolder() const;
  // A file named by the layout's configuration, resolved inside the source
  // folder; a name that leaves it (or no folder) raises 3692 like a missing file.
  std::string ResolveGraphSourceFile(const String& FileName) const;

  // --- states and session ---
  void CreateSessionID();
  bool HasGraphicState(int State) const { return State >= 0 && State <= 7 && (GraphicStates >> State) & 1u; }
  bool NotHasGraphicState(int State) const { return !HasGraphicState(State); }
  void SetMsgWinHandle(intptr_t AMsgWinHandle) { MsgWinHandle = AMsgWinHandle; }

  // --- files ---
  // Loads a layout or graphic file: a missing file raises 3692, any failure
  // carries 1632 with the file name. The file's parse is kept in the
  // process's layout-file cache (layouts/LayoutFileCache.h): a later load of
  // the unchanged file copies it instead of reading and parsing the file.
  void LoadFromFileExt(const String& AFileName, intptr_t AMsgWinHandle = 0);
  // A new document loaded from a layout or graphic file as LoadFromFileExt
  // loads a new document, without first making the default content that
  // the file's content (kept or read) replaces.
  static StavixPtr<TSClass_Graphic> CreateLoaded(const String& AFileName);
  // Takes the content of a parsed, not yet calculated document as a reading
  // of its file does (items, layout flag, a new session id, the file's size);
  // the parsed document is only read.
  void AssignParsedDocument(const TSClass_Graphic& Parsed);
  // Writes the document through a temporary file renamed into place; an
  // empty Description becomes the file name cut before its first ".".
  void SaveToFile(const String& FileName);
  // A new, independent document with the same content; the caller owns it.
  // With LayoutListLost a copy of a layout of a layout list shows the
  // list's pictures from copies of their data (BeforeLayoutListLost).
  StavixPtr<TSClass_Graphic> GetCopyOfGraphic(bool AsLayout, bool LayoutListLost);
  // Every picture element (group members included) that shows a picture of
  // the layout list takes a copy of its data; nothing without a list.
  void BeforeLayoutListLost(const TS_Stavix* LayoutList);
  // --- selection helpers of the editor (an element counts as selected for
  // the active layer and the all-layers switch; walks include group members) ---
  // The selection setter of every top-level element; without a device only the flags.
  void SetFullSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, bool SetIt);
  // Sets or clears every selection flag (group members included) without drawing.
  void SetAllSelectionFlag(bool SetIt);
  // Selected top-level elements, and the selected members of unselected top-level groups.
  int32_t CountSelectedOnlyDelAV() const;
  // Enabling: members of selected top-level groups become selectable again;
  // disabling: members of selected groups and selected members are locked
  // (style bit 64) and unselected. Undo step 1532 / 1531.
  void EnableDisableGroupElements(bool EnableIt);
  // Appends a rectangle element on the active layer with the rectangle
  // (left, top, width and height in page units); the document owns it.
  TSClass_GraphicElementar* Insert_DrawRectangle(const TElementRectangle& ARect);
  // Adds (Fix) or removes (UnFix, also the fixed directions) the fixed style
  // bit 32 of every selected element and its children; marks the document changed.
  void FixSelectedObjects(bool DoBackStreaming);
  void UnFixSelectedObjects(bool DoBackStreaming);


  // --- selection and element order (TS_GraphicSelection.cpp) ---
  // The editor attached to the document (nullptr: none, every notification is
  // dropped). Sent messages reach it at once, posted ones wait in
  // PostedEditorMessages until DispatchPostedEditorMessages.
  void AttachEditor(IGraphicEditorNotify* Editor) { EditorNotify = Editor; }
  void SendEditorMessage(int32_t Code, int32_t Param = 0);
  void PostEditorMessage(int32_t Code, int32_t Param = 0);
  void DispatchPostedEditorMessages();
  void ShowEditorMessage(uint16_t CaptionID, const String& Text);
  TSClass_MultiSelectedObjects* Q4_MultiSelected() const { return FMultiSelected.get(); }
  int32_t Q4_CountSelectedObjects();
  TSClass_GraphicElementar* Q4_GetSingleSelectedObject() const;
  TSClass_GraphicElementar* Q4_GetSingleSelectedGroup() const;
  bool Q4_SelectedElementHasType(uint16_t WhatType) const;
  int32_t Q4_CountSelectedGroupsByType(uint16_t WhatType) const;
  int32_t Q4_CountElementsByType(uint16_t WhatType) const;
  bool HasMFrames() const { return Q4_CountElementsByType(SLOT_MObjectFrame) > 0; }
  int32_t SingleFrameCount() const { return Q4_CountElementsByType(SLOT_SObjectFrame); }
  bool HasSFrames() const { return SingleFrameCount() > 0; }
  TSClass_GraphicElementar* Q4_GetFirstGroupByType(const std::set<uint16_t>& ElementTypes) const;
  TSClass_GraphicElementar* GetMinLeftGroup(const std::set<uint16_t>& ElTypes, bool OnlySelected) const;
  void GetSimpleLayerElements(uint8_t Layer, const std::set<uint16_t>& ElTypes,
                              std::vector<TSClass_GraphicElementar*>& Objects) const;
  // An empty set means every kind.
  void GetExtRForSelectedTypes(const std::set<uint16_t>& ElTypes, TRect& AInvRect) const;
  String GetMultiSelectedLayerName(int32_t& LayerNumber);
  TSClass_GraphicElementar* GetLastUnselectedObject() const;
  TSClass_GraphicElementar* GetFirstUnselectedObject() const;
  bool DisableMFrameObjektListWork() const;
  void Q4_SelectionChangedToOne();
  void Q4_SelectionChangedUnselectAll();
  void Q4_SelectionChangedSelectUnknown();
  void Q4_ResetAllSelection();
  void UI_UnselectAll();
  void Q4_SelectEqualObjects(gfx::DeviceContext* DC, const TWO_System* World, uint16_t WhatID);
  uint16_t Q4_GetEqualSelectedObjects() const;
  bool CanSelectEqual() const;
  void Q4_NoObjectMessage();
  void Q4_OneObjectMessage();
  void Q4_OneObjectKoordMessage();
  void Q4_CoordChangedUnknown();
  void Q4_MoreThenOneObjectMessage();
  void Q4_RefreshSelectedObjName();
  void RefreshStatusBarText();
  void Q4_ShowActLayer() { PostEditorMessage(gec_ShowActLayer); }
  String GetStatusPanelPosText();
  String GetStatusPanelSizeText();
  void DrawTheSelection(gfx::DeviceContext* DC, const TWO_System* World);
  void ShowPolyPoints(gfx::DeviceContext& DC, const TWO_System& World, bool DrawPoints);
  void ArangeForward(TRect& AInvRect);
  void ArangeBackward(TRect& AInvRect);
  // Objects is an element collection (the document's or a group's list).
  bool ArangeElementsForward(TS_Stavix& Objects, uint8_t LayerOption, int32_t SelectedLayer, TRect& AInvRect);
  bool ArangeElementsBackward(TS_Stavix& Objects, uint8_t LayerOption, int32_t SelectedLayer, TRect& AInvRect);
  void ArangeLayerElementsForward(uint8_t LayerOption, TRect& AInvRect);
  void ArangeLayerElementsBackward(uint8_t LayerOption, TRect& AInvRect);
  void ArangeLayerForward(TRect& AInvRect);
  void ArangeLayerBackward(TRect& AInvRect);
  void ArangeLayerBackward(int32_t LayerNumber);
  void SetNewLayerForSelectedObjects();
  bool DoArangeNN();

  // --- undo steps (TS_GraphicUndo.cpp) ---
  void InitialisizeBackSteps();
  void ResetBackStream();
  // Turns recording on: an empty history and one snapshot of the current state.
  void PrepareBackFunction();
  // Records the current state under the name ATPref + message AText; never
  // raises (a failed snapshot is logged and leaves the history as it was).
  // --- sections, site plans and document helpers ---
  // Fits the page to the master section's (site plan's) drawing when its
  // parameters ask for it: false when no standard format holds the drawing,
  // the page keeps its size or an element refuses the new size (then the old
  // size is restored).
  bool PrepareSectionPage();
  bool PrepareSitePlanPage();
  // The same for a drawing of length L and height H.
  bool FitPageToDrawing(int32_t L, int32_t H);
  void ResetSectionTool() { SectionTool.Reset(); }
  bool SectionToolStarted() const { return SectionTool.ToolStarted; }
  void SetSectionToolStarted(bool v) { SectionTool.ToolStarted = v; }
  // With two or more picked layers: a fixed polyline on the active layer over
  // them, with the sign and outline given, selected alone; undo step "draw".
  bool UI_AddSectionToolPoly(const TSClass_SignOutLine& ASignOutLine);
  // A fixed polyline on the active layer for every INI section "LAYER_..."
  // of LayerData (more than one line of 3D points) that the master section
  // projects onto its line; the info at the section's position among all
  // sections names it and gives its sign and outline. Answers the number
  // of polylines added (0 when the master section has no points).
  struct TSectionLayerInfo {
    String SectionLayername;
    const TSClass_SignOutLine* SignOutLine = nullptr;
  };
  int32_t LoadLayers(const String& LayerData, const std::vector<TSectionLayerInfo>* SectionLayerInfos);
  // The site plan of that name (master first; names ignore case, two empty
  // names match) and the non-empty names of all site plans: the answers of
  // the element services' GraphFindSitePlan and GraphAddSitePlanNames.
  TS_Stavix* FindSitePlan(const String& SitePlanName) { return GraphFindSitePlan(SitePlanName); }
  void AddSitePlanNames(std::vector<String>& Names) { GraphAddSitePlanNames(Names); }
  // True when a sub site plan has at least one site-plan object.
  bool HasUseFullSubSiteplans() const;
  // True when a further section has positioned objects.
  bool HasUseFullSubSections() const;
  // True when the master section or a further one needs finishing.
  bool MustShowFinishSectionDialog() const;
  // Finishes every section that needs it, master first; false when one fails.
  bool FinishSections();
  // True when a section is in work mode.
  bool SectionRunning() const;
  // The section (master first) whose objects own the layer; nullptr when none.
  TS_Stavix* FindSectionByLayer(int32_t LayerID) const;
  // On a section-object layer: ElementName becomes the name a section gives
  // the scene; unchanged otherwise.
  void CheckElementInSectionSceneName(int32_t ElementLayer, int32_t SectionSceneID, String& ElementName) const;
  // Every selected element takes the properties of the active user palette;
  // as no element changes by it, the answer is false and no undo step is stored.
  bool AssignPropsFromPalette();
  // Every top-level element computes its world coordinates.
  void CalcAllWorldCoord();
  // A new page coordinate system for the page size (the caller owns it).
  TWO_System CreateVertMirrorOriginalWorld() const;
  // The element of that kind (on the named layer when given) in the first
  // top-level single-object frame; nullptr without frame.
  TSClass_GraphicElementar* FIND_SFrameElementByIdent(uint16_t AIdent, const String& LayerName) const;
  // The location object loaded in the first single-object frame, else nullptr.
  TSClass_StavixObject* DATA_GetLocationFirstFrame() const;
  // The first single-object frame joins the location (PreLoadedLocation,
  // taken over, instead of loading it); false without frame.
  bool DATA_JoinLocationFirstFrame(TSL_SFrameConType NewJoinTyp, TSClass_DatabaseProject* ThePrj, int32_t LocationID,
                                   StavixPtr<TSClass_StavixObject> PreLoadedLocation, const String& TheINVId);
  // Clears UpdateRect and lets the column elements of every top-level group
  // pick (or with Shift extend) a layer at the page point for the section
  // tool; within a group the first element that handles the point ends the
  // search there. True when an element handled it.
  bool FindSectionToolLayer(TPoint WorldMousePos, bool ShiftPress, TRect& UpdateRect);
  // The handles of the picked layers' rectangles, red, inverting (a second
  // call erases them).
  void ShowSelectedSectionToolLayers(gfx::DeviceContext& DC, const TWO_System& World) const;
  // Whether the layout list the document belongs to names a layout AName.
  bool HasLayoutInLayoutList(const String& AName) const;
  // The settings value "Default" of section "LayoutList" (key "ChildWindows\GRFMAIN"), empty when missing.
  static String ReadDefaultLayoutListName();
  // The layers picked with the section tool (run-time, never saved).
  TSO_SectionTool SectionTool;

  // --- the layer preview (a document of one log column, never saved) ---
  // Frees every element; a 200 x 202 page with a 200 x 200 background
  // rectangle and a single-object frame holding one log column.
  void LayerPreview_Prepare();
  // Scale 100 for the frame, the column prepared for the draw table, and a
  // run-time location like StavixObject as the frame's object (none when
  // creating it fails). Nothing without a single-object frame.
  void LayerPreview_Init(TSClass_StavixObject& StavixObject, const String& DrawTableDescriptor, int32_t TranslationID);
  // The layer text macro of the column in that translation; empty without frame or column.
  String LayerPreview_GetMacro(int32_t TranslationID);
  // The frame's location takes the changed layer data and the frame
  // rebuilds its pictures, with LayerPreviewRunning set meanwhile; every
  // path recalculates the document and clears the flag.
  void LayerPreview_Change(TSClass_StavixObject& StavixObject, const String& DataTableDescriptor,
                           const String& DrawTableDescriptor, TSClass_UGL_Layers* UGL_Layers, int32_t RecordIndex,
                           int32_t TranslationID);
  // Set while this document's preview changes (a flag of the document, so
  // that two previews never see each other's).
  bool LayerPreviewRunning() const { return FLayerPreviewRunning; }
  bool FLayerPreviewRunning = false;

  // --- fill patterns drawn as layouts ---
  // True when the layers "fill pattern rectangle" and "fill pattern symbols" exist.
  bool IsSignGraphic() const;
  // The vector sign the document draws (nullptr without the two layers or a
  // tile rectangle); AsciiDef receives its text form.
  StavixPtr<TSClass_BasicSign> CreateSignFromGraphic(std::vector<String>& AsciiDef) const;
  // Builds the sign into the private library "$MS" + SessionID (at least 5
  // digits) and fills the sample shapes of "fill pattern preview" with it.
  void SIG_Change();
  bool AssignGraphicSignToObjects(const std::vector<TSClass_GraphicElementar*>& Objects,
                                  const TSClass_GraphicSign& ASign);
  String SignLibraryName() const;
  // Removes the private sign library from the sign registry (done when the document goes).
  void UnregisterSignLibrary();
  // Every top-level element loads the sign and symbol tables it uses;
  // ChangeSTAVDEF names a table that replaces the default table, or is empty.
  void LoadUsedSgnTabs(const String& ChangeSTAVDEF);
  // The settings value "ChangeSTAVDEF" of "UserPalOpt": that library replaces the default one.
  void ChangeSTAVDEFSign();
  void StoreToBackStream(const String& ATPref, uint16_t AText, bool DisableGauge = false);
  void StoreToBackStream(uint16_t AText) { StoreToBackStream(String(), AText, false); }
  void FreezeBackStream();
  int32_t GetActBackStep() const;
  int32_t GetBackStepCount() const;
  int64_t GetBackStepMemory() const;
  bool BackStepInProps() const;
  bool AllowBack() const;
  bool AllowRecall() const;
  String GetBackStepMenuName() const;
  const TSLO_BackSteps* BackSteps() const { return FBackSteps.get(); }
  // The history itself, for the operation that restores snapshots.
  TSLO_BackSteps* BackSteps() { return FBackSteps.get(); }

  // --- groups, structural edits and clipboard (TS_GraphicStructure.cpp) ---
  bool CanCreateGroup() const;
  void CreateGroup(TRect& AInvRect);
  bool CanDestroyGroup() const;
  void DestroyGroup(TRect& AInvRect);
  bool CanJoinGroups() const;
  void JoinGroups(TRect& AInvRect);
  void ChangeFrame(TSClass_GraphicElementar* SourceFrame, TRect& AInvRect);
  void Clone(const TWO_System& World, TRect& InvRect);
  bool DeleteGraphicElements(int32_t LayerID, bool FromCut);
  bool DeleteByLayer(uint8_t ALayer) { return DeleteGraphicElements(ALayer, false); }
  void DeleteActKnoten(TRect& InvRect);
  // The clipboard format of layout elements; empty: none registered (the
  // service registers none, only metafile pictures are exchanged).
  static String LayoutElementClipboardFormat();
  static void SetLayoutElementClipboardFormat(const String& Format);
  void IntCopyToClipboard(bool StavixObj, bool MetaObj, bool CopyAll);
  bool UI_PasteFromClipboard();
  void IntMoveSelectedObjects(gfx::DeviceContext* IC, int32_t ByX, int32_t ByY);
  bool UI_KeyboardMoveSelectedObjects(int32_t X, int32_t Y, TRect& InvRgn);
  void CorrectPosChanging(TSClass_GraphicElementar* TheObj);
  bool ChangeObjKoord(const TWO_System& World, TSClass_GraphicElementar* TheObj, const TSL_ObjPKoord& NewPosition,
                      TRect& InvRgn);
  void SetNewPage();
  void SetNewPage(int32_t NewPageSizeX, int32_t NewPageSizeY);
  bool CanSetNewPage() const;
  int32_t GetActiveGraphPage() const;
  void SetActiveGraphPage(int32_t Value);
  int32_t GetPageSizeX() const;
  int32_t GetPageSizeY() const;
  // True when a top-level single-object frame is joined to that location.
  bool HasJoinedLoc(const String& APrjID, int32_t ALocID) const;
  // For an object-manager location node: every top-level single-object frame
  // joined to the node's project and location reloads its object from it.
  void UpdateJoinedObjectFromSOM(TS_Stavix* SOMObject);
  // Every top-level group reacts to changed document data of the database;
  // when any did, everything is recalculated and notification 16 posted.
  bool ADCDataChanged(TPJO_Database* DataBase);
  // False when the element was selected already.
  bool SetSelectionToThis(TSClass_GraphicElementar* AnElement);
  void Q4_RemoveInsertedElement();
  bool Q4_FindASnap(const TSClass_GraphicElementar* NotThisElement, TPoint& SnapPos);

  // --- pointer interaction (TS_GraphicPointer.cpp); positions in screen
  // pixels of UIScreenWorld, outlines drawn on UIScreenDC ---
  void UI_LButtonDown(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress, bool AltPress);
  void UI_LButtonMouseMove(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress, bool AltPress);
  void UI_LButtonUp(uint16_t SLObjType, TPoint AMousePos, bool ShiftPress, bool CtrlPress, bool AltPress,
                    TRect& InvRgn);
  bool UI_LButtonDblClk(TPoint AMousePos, uint16_t SLObjType, TRect& InvRect);
  bool UI_CheckShowPositionAligns();
  bool UI_HasDrawPositionAligns() const {
    return PositionAlignEdges.EdgeLeft || PositionAlignEdges.EdgeTop || PositionAlignEdges.EdgeRight ||
           PositionAlignEdges.EdgeBottom;
  }
  void UI_DrawPositionAligns();
  void UI_UnDrawPositionAligns();
  TSClass_GraphicElementar* DragOver(const TWO_System& World, TPoint MPos, const std::set<uint16_t>& WantedTypes,
                                     bool& Accept);
  // The drag feedback of the current tool at the offset (erased by drawing it again).
  void DrawDragFigure(uint16_t SLObjType, int32_t ByX, int32_t ByY, TPoint At);

  // --- drawing, calculation and data binding (TS_GraphicDraw.cpp) ---
  // Calculates every top-level element on CalcDC (a calculation context when
  // null) with Q4_PrimaryCalc = CalcAfterLoad meanwhile; the page count is
  // recomputed afterwards, also when an element fails.
  void CalcAllDraw(gfx::DeviceContext* CalcDC, bool CalcAfterLoad);
  void CalcAllDraw() { CalcAllDraw(nullptr, false); }
  // The calculation before the page is drawn: as CalcAllDraw(), but a frame
  // that its data has calculated on a plain calculation context, with no
  // calculation or change since, keeps what it holds.
  void CalcChangedDraw();
  // The calculation after loading; selection flags are cleared also when it fails.
  virtual void CALC_Initialization();
  // The page count: the largest of the top-level elements, at least 1; an
  // active page beyond it becomes the last page.
  void SetGRLPagesC();
  int32_t PageCount() const;
  // Every top-level group (with its frames) refreshes its data.
  void FullReCalculation(bool ClearFrameQueryParams);
  // Every top-level object frame refreshes its data.
  void RefreshData();
  void DrawAll(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
               const TSL_DrawOptions& DrawOpt);
  void ClearScreenBuffers();
  void CreateOutPutCollection(const TSL_DrawOptions& DrawOpt, std::vector<TSClass_GraphicElementar*>& OutPut);
  void FindElementsByName(StringView AName, std::vector<TSClass_GraphicElementar*>& Collection);
  void CheckByXByY(uint8_t ActCorner, bool DrawNewPoly, bool ShiftPressed, int32_t World2, int32_t& ByX,
                   int32_t& ByY);
  // The device rectangle of Q4_UpdRectOld and Q4_UpdRectNew through the screen world.
  TRect CalcInvRgn(const TWO_System& ScreenWorld) const;
  TRect GetFullPageRect() const;
  // The device rectangle the page occupies when fitted (centred) into the given one.
  void GetFittedGraphicRect(int32_t& Left, int32_t& Top, int32_t& Right, int32_t& Bottom) const;
  int32_t GetMaxExtend() const;
  void GetMaxExtendSize(int32_t MaxExtend, int32_t& W, int32_t& DPM, int32_t& H) const;
  // The page shown in DestRect: centred with its proportion when Fit, else stretched.
  TWO_System InitStretchDraw(const TRect& DestRect, bool Fit) const;
  void StretchDraw(gfx::DeviceContext& DrawDC, const TSL_DrawOptions& DrawOpt, const TRect& DestRect, bool Fit);
  // Without options the document calculates itself; with any options nothing.
  void PrepareDrawStavixClass(TS_DrawClassOptions* ExtendedPrepareOptions) override;
  // Draws only for extended draw options; false for any other options object.
  bool DrawStavixClass(gfx::DeviceContext& DrawDC, int32_t PixelsPerInch, TRect& DestinationRectangle,
                       const TRect& ClipRectangle, TS_DrawClassOptions* ExtendedDrawOptions) override;
  // Counts the elements (group members included) per layer into the layers' ObjCount.
  void CountLayerElements(const TSClass_GraphicObjects* ObjectsList);
  // Data binding; none of these marks the document changed.
  void DATA_ClearObjects();
  void SetObjectToFirstFrame(TS_Stavix* SOMClass);
  void SetQueryResultToLayout(ILayoutObjectResult& SQResult);
  // Distributes a query result over the frames; answers "+name" per bound
  // object, or the Description when the layout has multi-object frames.
  String AssignSOMObjects(TS_Stavix* SourceNode, ILayoutObjectResult& SOMObjects, TS_Stavix* SOMQuery,
                          int32_t StartIndex, bool AllowAssignStartObjectOnly);
  // Whether the layout-overview condition accepts the result's object; an
  // evaluation error accepts it.
  bool LayoutOverviewAccepts(ILayoutObjectResult& SOMObjects, int32_t Index) const;
  // Hooks of other subsystems.
  void ATTRIBUTES_ChangeLTPDescriptor(const String& NewDescriptor);
  void EXCEPTION_ClearStack() { ExceptionStack.clear(); }
  void PEN_BuildGraphicSubElements();
  TSClass_GraphicElementar* LEGEND_FindLinkedTo(StringView SearchName) const;
  // Detaches a legend into its own collection and layer; true when the
  // legend element was removed (the document is then changed).
  bool LEGEND_BreakOff(TSClass_GraphicElementar* Legend);
  // Selects the top-level layer-boundary marker of that zero-based index, or
  // beyond their number the deepest one (the first of equal ones), and posts
  // notification 16 with 1; nothing without markers.
  void PEN_SelectUGLLayer(int32_t LayerIndex);
  bool AdHocSpecialFunctionVOZEGeothermic() const;
  // The map handed to, and the map document bound to, the picture elements
  // of the object frames (TSClass_GraphicObjects::EGIS_RefreshMapADC and
  // EGIS_AssignMapADC); MapOwner is the object-manager object the frames
  // take again once a map was bound.
  bool EGIS_RefreshMap(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance);
  bool EGIS_AssignMap(TS_Stavix* MapOwner, const TADCObject& MapADC, TADC_TreeEntryType MapLinkType);
  // The map print layout (EGIS_PrepareFormatLayout) is made by the maps
  // area, which owns the variable picture element and its map frames
  // (maps/TS_DrawVarPicture.h).
  // A report computed as text lines or a table (REPORT_CalculateResults) is
  // made by the reports area, which owns the report element
  // (reports/TS_DrawReport.h).
  // The special geothermal evaluation: the first single-object frame (none:
  // nothing happens) shows the profile the database computes at the point
  // of the document's free parameters, a run-time location "030164"/9999 of
  // type "LGRBSTV2"; when the parameters ask for it, the master site plan
  // shows the boreholes used around the point. IsBadGraph keeps its value.
  // A failure frees the computed object and passes on.
  void AdHocVOZEGeothermic(TPJO_Database& DataBase);
  // --- end of drawing, calculation and data binding ---

  // --- layout snippets (TS_EmbeddedLayouts.cpp) ---
  // The snippet list of the extended configuration; nullptr without one.
  TSClass_EmbeddedLayouts* LAYOUTSNIPPETS_List() const;
  // EnableEmbeddedLayouts is set and a snippet is active.
  bool LAYOUTSNIPPETS_HasActiveLayouts() const;
  // Embeds every active snippet in list order (nothing unless HasActiveLayouts).
  void LAYOUTSNIPPETS_PrepareLayouts();
  // Loads the snippet's file and moves its elements onto a new layer of this
  // document; a problem only goes into the snippet's message.
  void LAYOUTSNIPPETS_EmbedLayout(TSClass_EmbeddedLayout& EmbeddedLayout);
  // Deletes the snippet's layer with its elements and frame queries.
  void LAYOUTSNIPPETS_UnEmbedLayout(TSClass_EmbeddedLayout& EmbeddedLayout);
  void LAYOUTSNIPPETS_RemoveLayouts();
  void LAYOUTSNIPPETS_RefreshLayouts();
  // Writes the layer's settings back into the snippets embedded on it.
  void LAYOUTSNIPPETS_LayerOptionChanged(const TSClass_Layer& Layer);
  // Embeds again every active snippet that depends on the changed file;
  // with ReCalculation the document is then recalculated.
  void LAYOUTSNIPPETS_CheckChanges(const String& AbsoluteName, bool ReCalculation);
  // The snippet whose message collects the problems of the current
  // embedding; for a document loaded as a snippet, the snippet it is loaded for.
  TSClass_EmbeddedLayout* ParentEmbeddedLayout = nullptr;
  // For a document loaded as a snippet: the top document it is embedded in
  // and the snippet it is loaded for (kept while its own snippets load).
  TSClass_Graphic* EmbeddingTopDocument = nullptr;
  TSClass_EmbeddedLayout* EmbeddingSnippet = nullptr;
  // --- quick view: layout interfaces and thumbnail (TS_GraphicQVConfig.cpp) ---
  TSClass_GraphicQVConfig* QVConfig() const;
  // Makes a control for every offered class the registry knows and that some
  // part of the layout handles (the others are not kept).
  void QView_CreateClasses();
  // The handlers fill the control: the top-level elements in order, each
  // group's members after the group; the first that prepares it ends the
  // search; the master site plan when none did.
  void QView_PrepareClass(TSClass_QVC_Elementar* Config);
  void QView_PrepareClasses();
  void QView_PrepareInternalClasses() { QView_PrepareClasses(); }
  void QView_RefreshClasses();
  // The handler of the control: the layout for coordinates while its
  // geothermal function is on, the layer collection for layers when there
  // are quick-view layers, then the top-level elements (each group before its
  // members), then the master site plan; nullptr when none handles it.
  TS_Stavix* QView_GetQVClassHandler(TSClass_QVC_Elementar* Config);
  // Action 263 applies a changed page size; otherwise the control's values
  // reach every element that handles it. The page count is recomputed.
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction);
  void QView_AllParamsToGraphic();
  // The shown names of the top-level elements and group members of the kinds
  // that handle the control, sorted by name, with their elements.
  void QView_GetQVClassHandlerNames(TSClass_QVC_Elementar* Config, const std::set<uint16_t>& ElementTypes,
                                    std::vector<std::pair<String, TSClass_GraphicElementar*>>& List);
  // The selector names of the members of all top-level object frames (sorted,
  // no duplicates).
  void QView_GetQVSelectorNames(TSClass_QVC_Elementar* Config, std::vector<String>& List);
  void QView_PrepareGraphic();
  // --- thumbnail ---
  // The page fitted into (5, 5)-(230, 195), drawn on a white 24-bit bitmap.
  void QView_CreateThumb();
  // The thumbnail bitmap: the stored one when it is an image, else a new one.
  const gfx::TBitmap* QView_ThumbNeeded();
  void QView_CallThumbNeeded() { QView_ThumbNeeded(); }
  void QView_ClearThumb() { ThumbBitmap.reset(); }
  void QView_ClearThumbFull();
  bool QView_HasStoredThumbNeeded() const;
  // Stores the new thumbnail as PNG (level 3) in the configuration's Thumb.
  void QView_MakeStoredThumb();
  // --- other document operations of the quick view ---
  bool Q4_RightInfoOK(const TWO_System& World, TPoint AMousePos, TSL_RightInfo& ARightInfo);
  void QView_SetSelectedObjectIDsToMFrames(const String& ObjectIDs);
  void QView_RedrawAllMFrameDataSequences();
  // Binds the first single-object frame to the object (as a link) and lets
  // every chart element among its members calculate its data sequence for
  // it; true when any did. The frame's loaded objects are released after.
  // False without a single-object frame.
  bool DataSeq_CalculateSeries(TSClass_DatabaseProject* PrjObj, TSClass_StavixObject* StavixObject);
  // The element texts' quick-view selectors: only while the configuration
  // offers the selection parameter; by name (case ignored) among the
  // selectors the members of the top-level object frames offer.
  bool GraphHasSelectionSelectors() const override;
  IGraphicQVSelector* GraphFindSelector(const String& SelectorName) override;
  // Run-time: the thumbnail bitmap (nullptr: none yet).
  std::unique_ptr<gfx::TBitmap> ThumbBitmap;

  // --- document links (TS_GraphicADCs.cpp) ---
  // Passed on to every top-level single- and multi-object frame, the master
  // section and site plan and every sub-section and sub-site-plan.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) override;
  // The cache of document objects the picture elements load (made on first use).
  TADCObjectsCache* GraphADCObjectsCache() override;

  // --- the element base's view of the document ---
  const TSClass_Layers* GraphicLayerList() const override;
  uint8_t ActLayer() const override;
  bool UseAllLayers() const override;
  bool IsQuickViewLayout() const override { return IsQuickLayout(); }
  bool Q4_PrimaryCalc() const override { return FQ4_PrimaryCalc; }
  TSClass_LinkMapItems* GraphLinkMapItems() override { return &LinkMapItems(); }
  IGraphicElementPage* GraphicPage() override;
  void AddRectToUpdOld(const TRect& r) override;
  void AddRectToUpdNew(const TRect& r) override;
  void ClearRectUpdNew() override { Q4_UpdRectNew = TRect{}; }
  void AddExceptionLines(const std::vector<String>& lines) override;
  // The service has no editor screen: no off-screen buffer.
  bool FaksBufferSave(gfx::DeviceContext& FaksDC, const TRect& Area) override;
  void FaksBufferRestore(gfx::DeviceContext& FaksDC, TPoint At) override;
  // --- document information of the element services ---
  String GraphFullFileName() const override { return FClassFileName; }
  String GraphDescription() const override { return Description(); }
  int32_t GraphActPrnPage() const override { return Q4_ActPrnPage; }
  bool GraphIsLayout() const override { return IsLayout(); }
  bool GraphPortalEnabled() const override { return PortalEnabled(); }
  String GraphCOMSVVersionName() const override { return FCOM_SVVersionName; }
  String GraphCOMASBVersionName() const override { return FCOM_ASBVersionName; }
  void GraphSetBad() override { IsBadGraph = true; }
  String GraphBoreholeVersionName() const override { return BoreholeVersionName(); }
  String GraphWellVersionName() const override { return WellVersionName(); }
  // Answered by the sections (the map area), "none" without them.
  bool GraphSectionSceneName(const TSClass_GraphicElementar& Element, String& AName) override;
  bool GraphMasterSectionScales(double& HorizontalScale, String& Scale) const override;
  bool GraphPageInformation(TSL_PageInformation& Info) const override;
  bool GraphIsTiledQuickLayout() const override { return IsTiledQuickLayout(); }
  // The site plans (master first, then the sub-site-plans): by name (case
  // ignored), their names, the master's map scale (TS_GraphicSitePlans.cpp).
  TS_Stavix* GraphFindSitePlan(const String& AName) override;
  void GraphAddSitePlanNames(std::vector<String>& Names) override;
  bool GraphMasterSitePlanMapScale(double& MapScale) const override;
  // The master site plan and every sub-site-plan take the query result (nil:
  // none) as their layout-overview objects.
  void SitePlansFromLayoutOverview(TSClass_SQResult* SQResult);

  // The process-wide session counter's last value.
  static uint16_t LastSessionID();

  // --- run-time fields ---
  uint8_t GraphicStates = 0;  // bit n: TGraphicState n
  bool FQ4_PrimaryCalc = false;
  TRect Q4_UpdRectOld;
  TRect Q4_UpdRectNew;
  int32_t Q4_ActPrnPage = 1;
  int32_t Q4_CountSelected = 0;
  bool Q4_FirstMouseMove = true;
  String CurrentElementName;
  int64_t TheSize = 0;
  bool IsBadGraph = false;
  bool IsNewGraph = true;
  bool IsChangedGraph = false;
  bool IsBadQVCGraph = false;
  uint16_t SessionID = 0;
  // The name the private sign library of a fill pattern is registered under (empty: none).
  String FSignLibName;
  TS_Stavix* QVLayoutList = nullptr;  // not owned
  int32_t PrintFrameResolution = 1000;  // the longest side in pixels of the print frame's bitmap
  std::vector<String> ExceptionStack;
  intptr_t MsgWinHandle = 0;
  // --- editor state (not persistent) ---
  IGraphicEditorNotify* EditorNotify = nullptr;
  std::deque<TGraphicEditorMessage> PostedEditorMessages;
  TSClass_GraphicElementar* Q4_SelectedElement = nullptr;
  TSClass_GraphicElementar* Q4_SingleSelectedGroup = nullptr;
  gfx::DeviceContext* UIScreenDC = nullptr;  // the editor's screen (not owned)
  TWO_System UIScreenWorld = TWO_System::CreatePage(2100, 2970);
  TRect UIVisibleArea{0, 0, 2100, 2970};  // page area the editor view shows
  bool Q4_MouseLButtonOK = false;
  bool Q4_PolyStarted = false;
  bool Q4_LastPolyPointOK = false;
  TPoint Q4_OriMousePosLeftClick;
  TPoint Q4_OldMousePos;
  uint8_t Q4_ActCorner = 0;
  int32_t Q4_ActByX = 0;
  int32_t Q4_ActByY = 0;
  int32_t Q4_OldByX = 0;
  int32_t Q4_OldByY = 0;
  TSL_PositionAlignEdges PositionAlignEdges;
  // Portal state: the run-time link map of the current page (its page
  // number, image parameters and clickable areas).
  TSClass_LinkMapItems& LinkMapItems();

 private:
  // Calculates the top-level elements; KeepMeasured skips the frames that
  // CalcChangedDraw may keep.
  void CalcTopLevel(gfx::DeviceContext* CalcDC, bool CalcAfterLoad, bool KeepMeasured);
  StavixPtr<TSClass_MultiSelectedObjects> FMultiSelected;
  std::unique_ptr<TSLO_BackSteps> FBackSteps;
  String FCOM_SVVersionName;
  String FCOM_ASBVersionName;
  String FClassFileName;
  std::unique_ptr<TGraphicPageElementAccess> pageAccess_;
  const TSClass_GraphicPage* pageAccessOf_ = nullptr;
  StavixPtr<TSClass_LinkMapItems> linkMapItems_;
  std::shared_ptr<TADCObjectsCache> adcObjectsCache_;
};

// Converts a graphic or layout of the previous generation (before version
// 16; its stored record begins at start) into the graphic, in place; set by
// the legacy area at start-up.
struct TLegacyGraphicServices {
  std::function<void(TStream& s, uint64_t start, TSClass_Graphic& graphic)> ConvertGraphic;
  // The same for a layout list of the previous generation (its layouts,
  // pictures, groups and reports are added to the list in that order).
  std::function<void(TStream& s, uint64_t start, TSClass_LayoutList& list)> ConvertLayoutList;
};
TLegacyGraphicServices& LegacyGraphicServices();

// Builds the picture element a pasted placeable Windows metafile becomes:
// appended to Objects, its picture data the metafile (type gpt_wmf, format
// unknown); a failure frees the half-built element and passes the exception
// on. Set by the area that owns the picture element; without it a pasted
// metafile inserts nothing.
using TPastedPictureFactory = std::function<TSClass_GraphicElementar*(TS_Stavix& Objects, const Bytes& Wmf)>;
void SetPastedPictureFactory(TPastedPictureFactory Factory);

// Makes a picture element that shows a picture of the layout list
// self-contained: it takes a copy of the list picture's data, kind and
// sub-kind and no longer names the list's picture. Set by the area of the
// picture elements; unset, every element is left as it is.
struct TLayoutListPictureServices {
  std::function<void(TSClass_GraphicElementar& Element, const TS_Stavix& LayoutList)> MakeSelfContained;
};
TLayoutListPictureServices& LayoutListPictureServices();

// The graphic document a picture element holds: its stored picture is
// prepared and, when it is a graphic document, that document is answered
// (owned by the element); nullptr for any other element or picture. Set once
// at start-up by the area of the picture elements; unset, no element holds
// a document.
struct TPictureGraphicServices {
  std::function<TSClass_Graphic*(TSClass_GraphicElementar& Element)> HeldGraphic;
};
TPictureGraphicServices& PictureGraphicServices();

// Adds the document and its element collection to the class registry (once).
void AddLayoutClasses();

}  // namespace stavix
