#pragma once
// The group element: a layout element that holds other elements (its
// members) in an element collection of its own. A plain group bundles,
// moves, scales and draws its members; the object frames derive from it and
// add the data binding. The group supplies what the frames share: the
// master element that aligns the depth-scaled columns, the stretching of
// full-height members, the multi-page depth extent, scale and angle taken
// from data fields of the frame object, the cache of loaded location
// objects and the master frame query of a portal request.
#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicPortal.h"

namespace stavix {

class TFlexPages;
class TPJO_Database;
class TSClass_DatabaseProject;
class TSClass_LoadedStavixObject;
class TSClass_LoadedStavixObjects;
class TSClass_SQResult;
class TSClass_SQSingleQueries;
class TSClass_SQSingleQuery;
class TSClass_StavixObject;
struct TSO_PortalData;

// Element kinds the group treats alike.
bool GroupKindMasterCapable(uint16_t kind);     // 14, 15, 18, 35
bool GroupKindFullHeight(uint16_t kind);        // 16, 17, 39
bool GroupKindCalcAfterMaster(uint16_t kind);   // 14..19, 35, 39, 41, 45
bool GroupKindWithPictures(uint16_t kind);      // 14, 15, 17, 18, 35, 39, 45

// A scale read from a data field: the number of the text (a comma counts as
// decimal point) rounded half to even when it lies in 1..30000; false
// otherwise (the scale stays as it is).
bool GroupScaleFromFieldText(const String& text, int32_t& scale);
// The angle factor of an angle read from a data field: cos of the angle
// (90 minus it when 0 lies horizontal) for angles of 0..90 whose value used
// is below 90; 1 otherwise.
double GroupAngleFactorFromFieldText(const String& text, bool AngleNullHorizontal);

class TSClass_GraphicGroup : public TSClass_GraphicElementar,
                             public IGraphicElementGroup,
                             public IPortalGroupDatabase,
                             public IPortalFrameQueryNames {
  STAVIX_CLASS(TSClass_GraphicGroup, TSClass_GraphicElementar)
 public:
  // Child 1 the placement block, child 2 the members; the frames add child 3.
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  // The element name, else message 1063 "Group".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 62; }
  String GetObjName() const override;
  // A group has no settings object: child 2 holds its members.
  TS_Stavix* GraphicProperties() const override { return nullptr; }

  TSClass_GraphicObjects* GroupObjects() const { return GetChild<TSClass_GraphicObjects>(2); }
  // The member list is the node opened first.
  TS_Stavix* TreeViewUI_DefaultClass() const override { return GroupObjects(); }
  // The member at the index; nullptr for an entry that is not an element.
  TSClass_GraphicElementar* Member(int index) const;
  int MemberCount() const;

  // --- the group seen by its members ---
  TRect GroupExtent() const override { return ExtR; }
  bool InParentUpdate() const override { return FInParentUpdate; }
  void ParentUpdate(TSClass_GraphicElementar& AChild, TSL_PUType UpdateType) override;
  TSClass_GraphicElementar* SetMasterElementInGroup() override { return SetGroupMasterElement(); }
  TSClass_GraphicElementar* GroupMasterElement() const override { return GetGroupMasterElement(); }
  TFlexPages* GroupFlexPages() override { return GetGroupFlexPages(); }
  int32_t GroupMaxBasePY() const override { return MaxBasePY; }
  double GroupMaxTeufe() const override { return MaxTeufe; }
  void CreateAllPictures() override;
  void CheckScaleField() override;
  // The page count of the group's page table, 1 without one.
  int32_t GroupPageCount() const override;
  int32_t GroupMemberCount() const override { return MemberCount(); }
  TSClass_GraphicElementar* GroupMember(int32_t Index) const override { return Member(Index); }
  // The empty location object with the basic text macros (made on first use).
  TSClass_StavixObject* GetDatabaseSV() override;
  // The cached location object; loaded into the cache through the
  // database of the group's data source when it is not there yet. Without
  // a database none. A failed load is a problem of the document during the
  // primary calculation (answer none) and passes on otherwise.
  TSClass_StavixObject* DATA_TryLoadLocation(const String& PrjID, int32_t LocationID) override;

  // --- member access and queries ---
  bool HasVisibleElements() const;
  int32_t CountElementsByType(uint16_t WhatType) const;
  void RemoveElementsByType(const TSL_OTypes& WhatTypes);
  TSClass_GraphicElementar* FIND_ElementByIdent(uint16_t AIdent, const String& LayerName) const;
  TSClass_GraphicElementar* GetFirstUnSelected(uint8_t ActLayer, bool UseAllLayer) const;
  TSClass_GraphicElementar* GetLastUnSelected(uint8_t ActLayer, bool UseAllLayer) const;
  TSClass_GraphicElementar* GetGroupMasterElement() const;
  TSClass_GraphicElementar* SetGroupMasterElement();
  String GetGroupDataBaseName() const;
  bool HasVerticalScaleElements() const;
  int32_t CalcMaxBasePY();
  bool RedrawAllMFrameDataSequences();
  bool ADCDataChanged(TPJO_Database* DataBase);
  void LEGEND_CalcAfterElementDelete();
  void SetGroupElementParams();
  void ResetStartOnDataSequence();
  void SetScale(int32_t NewScale);
  bool Explose(int32_t Zugabe) override;
  bool CalcMinLimits();
  void StretchElements();
  void UpdateChildsByMaster(gfx::DeviceContext* ACalcDC, TSClass_GraphicElementar* MasterEl);
  // The depth range of page ThePage (1 = first) and the smallest vertical
  // offset at which it starts; untouched without scale parameters.
  void GetMaxPageBegEndT(int32_t ThePage, double& BegT, double& EndT, int32_t& MinYPos) const;
  void EMDLAYOUTS_SaveToBuffer();
  void EMDLAYOUTS_RestoreFromBuffer();

  // --- quick view: a frame with vertical-scale elements handles the
  // vertical-scale control (its Scale; a user break follows the scale) ---
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;

  // --- virtual data operations (the frames override them) ---
  // The group's own scale parameters: what the frames answer as the group
  // of their members; a plain group has none.
  TSClass_ScaleParams* GetGroupScaleProperties() const override { return GroupScaleParams(); }
  virtual TSClass_SQSingleQueries* FrameQueries() const { return nullptr; }
  // The data sources of the frame queries; a plain group has none.
  void GetFrameQueryDataSources(std::vector<TSQDataSourceEntry>& List) override;
  // Loads the measurement values into the frame's measurement data (a plain
  // group has none and loads nothing).
  void LoadGroupMessData(const std::vector<String>& AInvidList, const std::vector<String>& ADatTypList) override;
  virtual bool HasData() const { return true; }
  virtual TFlexPages* GetGroupFlexPages() const { return nullptr; }
  virtual bool CheckFrameElevationChange() { return false; }
  // Called after an element was added to the group.
  virtual void SetUpNewElementar(TSClass_GraphicElementar* NewElementar) { (void)NewElementar; }
  virtual int32_t GetIconImageIndex() const { return -1; }
  virtual void SetElementParams() {}
  virtual void ClearData(gfx::DeviceContext* CalcDC, bool ClearFrameQueryParams) {
    (void)CalcDC;
    (void)ClearFrameQueryParams;
  }
  // Binds to an object-manager node.
  virtual void DATA_DataFromSOM(gfx::DeviceContext* CalcDC, TS_Stavix* SOMClass, int32_t AppendData) {
    (void)CalcDC;
    (void)SOMClass;
    (void)AppendData;
  }
  // The same on a context of its own for the display.
  void DATA_DataFromSOM(TS_Stavix* SOMClass, int32_t AppendData);
  virtual void DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult, TSClass_SQSingleQuery* SourceQuery,
                                     TS_Stavix* SourceNode, int32_t AppendData, bool ClearFrameQueryParams) {
    (void)SourceSQResult;
    (void)SourceQuery;
    (void)SourceNode;
    (void)AppendData;
    (void)ClearFrameQueryParams;
  }
  virtual void DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult) { (void)SourceSQResult; }
  virtual void DATA_SetDatabaseConnection(TPJO_Database* DataBase) { (void)DataBase; }
  virtual void DATA_AllowAllLinkTypes() {}
  // Binds a frame to the objects a portal request names or to the result of
  // its master frame query; a plain group does nothing.
  virtual void DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData);
  // The request's query parameters into the frame queries, with the group's database.
  virtual void DATA_PortalParamsToFrameQueries(const TSO_PortalData* PortalData);

  // --- operations that pass on to the members ---
  void CalcWorldCoord() override;
  void MoveBy(int32_t ByX, int32_t ByY) override;
  void PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY) override;
  bool PageSizeCanChange(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX, int32_t NewPageY) override;
  void SetSelectionFlag(bool SetIt) override;
  void SetSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer, bool UseAllLayer,
                    bool SetIt) override;
  void DrawSelection(gfx::DeviceContext* DrawDC, const TWO_System* World, uint8_t ActLayer,
                     bool UseAllLayer) override;
  int32_t CountSelected(uint8_t ActLayer, bool UseAllLayer,
                        std::vector<TSClass_GraphicElementar*>& AHolder) override;
  void AddStyleIncludeChilds(uint16_t AStyle) override;
  void RemoveStyleIncludeChilds(uint16_t AStyle) override;
  void ChangeLayer(uint8_t NewLayer, bool OnlyIfSelected) override;
  void LoadSgnSymTabs(const String& ChangeSTAVDEF) override;
  void ATTRIBUTES_Clear() override;
  void CreateOutPutCollection(const TSL_DrawOptions& DrawOpt,
                              std::vector<TSClass_GraphicElementar*>& OutPutCollection) override;
  void FindElementsByName(StringView AName, std::vector<TSClass_GraphicElementar*>& Collection) override;
  void ResetMoveStatus() override;
  void DoCopyToClipBoard(bool CopyAll, TS_Stavix& GObjects) override;
  String PORTAL_RenderDiv(const TWO_System& World) override;
  // The group's clickable areas, then those of the members.
  void PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) override;
  void DATA_HandleFrameQueryNames(const String& OldName, const String& NewName, std::vector<String>* List) override;
  // The check of a portal layout: frame queries (other than the first, the
  // master query) that no member uses, and data sources of members that no
  // frame query provides, as lines of the protocol; then the checks of the
  // group and its members.
  void PORTAL_CheckGraphic(String& Protocol) override;
  // The login of the group's database (GetGroupDataBase); false without one.
  bool PORTAL_GetGroupDatabase(TPortalDatabaseLogin& Login) const override;
  // The names of the frame queries (none for a plain group).
  void PORTAL_FrameQueryNames(std::vector<String>& QueryNames) const override;
  double GetMaxTiefeParams() const override;
  int32_t GetPageC() const override;
  bool DisableMFrameObjektListWork() const override;
  void CornerMove(gfx::DeviceContext* CalcDC, uint8_t ActCorner, bool CtrlPressed, int32_t ByX, int32_t ByY,
                  int32_t World2) override;

  // --- calculation and drawing ---
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  // Whether a calculation on CalcDC would give what the group holds: its last
  // complete calculation was on a plain measuring context, at the same scale
  // and page, and no calculation or change took an epoch since.
  bool MeasuredAsIs(const gfx::DeviceContext* CalcDC) const;
  bool CheckDraw(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                 TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  // The group marks: short grey lines at the corners of the extent.
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;

  // --- run-time fields ---
  double MaxTeufe = 0;
  int32_t MaxBasePY = 0;
  // The location objects loaded for this group; owned.
  TSClass_LoadedStavixObjects* LoadedSVs() const { return FLoadedSVs.get(); }
  // The members in the order their parameters are set (not owning).
  const std::vector<TSClass_GraphicElementar*>& LinkSorter() const { return FLinkSorter; }

 protected:
  // Plain calculation: every member in order, a member's failure added to
  // the document's problems during the primary calculation.
  void CalcMembersPlain(gfx::DeviceContext* CalcDC);
  // Master calculation of the frames.
  void CalcMembersByMaster(gfx::DeviceContext* CalcDC);

  bool FInParentUpdate = false;

 private:
  StavixPtr<TSClass_LoadedStavixObjects> FLoadedSVs;
  StavixPtr<TSClass_LoadedStavixObject> FDatabaseSV;
  std::vector<TSClass_GraphicElementar*> FLinkSorter;
  // The member and frame-query lists parked while a layout is saved
  // without the elements of its embedded layouts.
  std::unique_ptr<std::vector<TS_Object*>> FObjectsBuffer;
  std::unique_ptr<std::vector<TS_Object*>> FQueriesBuffer;
  // The calculation epoch and scale of the group's last complete
  // calculation on a plain measuring context; epoch 0 while none is known.
  uint64_t FMeasuredEpoch = 0;
  uint32_t FMeasuredScale = 0;
  int32_t FMeasuredPage = 0;
};

// Adds the group element and the loaded-object cache to the class registry (once).
void AddGraphicGroupClasses();

}  // namespace stavix
