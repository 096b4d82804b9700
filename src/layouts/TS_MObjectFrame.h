#pragma once
// The multi-object frame: a group bound to a list of database objects (a
// query result, the objects of an object-manager node, or the objects a
// portal request names). Each member shows one object of the list (by its
// 1-based object number, 0 for all) and asks the frame for it. The frame can
// place the objects against one common elevation.
#include <cstdint>
#include <memory>

#include "graphics/SL_OBJ.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "queries/TS_SQResult.h"

namespace stavix {

class TSClass_DocumentLinksChangeInfo;

class TSClass_MesdataInvidList;

class TSClass_MObjectFrame : public TSClass_GraphicGroup, public ILayoutObjectFrame {
  STAVIX_CLASS(TSClass_MObjectFrame, TSClass_GraphicGroup)
 public:
  // Child 3 the frame properties (sort id 2).
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(2479); }
  // A layout is stored without objects or binding; memory keeps them.
  void BeforeTSStore() override;
  void AfterTSStore() override;
  // The element name, else message 2998 "Multi object frame".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 113; }
  String GetObjName() const override;
  TS_Stavix* GraphicProperties() const override { return FrameProperties(); }

  TSClass_MObjectFrameProperties* FrameProperties() const { return GetChild<TSClass_MObjectFrameProperties>(3); }
  TSClass_MObjectFrameParams* FrameParams() const;
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  TSClass_SQResult* FrameElements() const;
  TSL_MFrameConType ConnectionType() const;

  // --- object access of the members (object indexes are 0-based) ---
  int32_t GetMFrameObjectCount() const override;
  int32_t GetGroupObjectCount() const override { return GetMFrameObjectCount(); }
  // The cached location of the result object, loaded on first use; none for
  // an index outside the list or an object whose project is not listed.
  TSClass_LoadedStavixObject* CheckLoadFrameObject(int32_t ObjectIndex);
  TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, int32_t INVIDType, TGroupINVIDList& INVIDList,
                                            StringView INVArten, StringView INVArtenField, bool INVArtenExcl,
                                            TSQResultObjectType& ActFrameObjectType,
                                            String& ActFrameObjectID) override;
  TSClass_StavixObject* GetObjectFromMFrame(int32_t ObjectIndex, String& MPointINVID,
                                            TSQResultObjectType& ActFrameObjectType,
                                            String& ActFrameObjectID) override;
  // The cached location of the first result object (not loaded here).
  TSClass_StavixObject* GetFirstFrameObject() override;
  String GetGroupObjectINVID() const override;
  void GetGroupObjectIDs(std::vector<String>& Items) override;
  // 0: "All objects"; 1..count the object's display name; else "no object".
  String GetMFrameObjectName(int32_t ObjectIndex) override;
  String GetMFrameObjectNameHint(int32_t ObjectIndex) override;
  String GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex, int32_t ObjectIndex) override;
  String MFrameCurrentSelectedObjectINVID() const override { return CurrentSelectedObjectINVID; }
  // The common elevation: false when the frame does not align by elevation.
  bool MFrameElevation(double& AMaxElevation) const override;
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String& SourceName) override;
  TSClass_DatabaseProject* GetGroupProject() override;
  TPJO_Database* GetGroupDataBase() override;
  bool HasData() const override { return GetMFrameObjectCount() > 0; }
  TSClass_SQSingleQueries* FrameQueries() const override;
  TSClass_MesdataInvidList* GetGroupMessData() override { return FMessData.get(); }
  TFlexPages* GetGroupFlexPages() const override { return FFlexPages.get(); }
  void SetUpNewElementar(TSClass_GraphicElementar* NewElementar) override;
  int32_t GetIconImageIndex() const override;
  TSClass_ScaleParams* GroupScaleParams() const override;

  // --- quick view: as the group, and the start-elevation control while the
  // frame aligns to a user start elevation ---
  bool CanSetStartElevation() const;
  TS_Stavix* QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) override;
  bool QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) override;
  void QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) override;

  // --- binding ---
  void ClearObjects(bool ClearFrameQueryParams);
  void ClearData(gfx::DeviceContext* CalcDC, bool ClearFrameQueryParams) override;
  void RefreshData(bool ClearFrameQueryParams) override;
  void ObjectsChanged();
  bool CheckAssignSOMDB(TS_Stavix* SOMClass) override;
  bool HandleDataFromNode(TS_Stavix* SOMClass, int32_t AppendData);
  void DATA_DataFromSOM(gfx::DeviceContext* CalcDC, TS_Stavix* SOMClass, int32_t AppendData) override;
  void CheckExecuteMasterFrameQuery() override;
  // The list becomes a copy of the result (also when appending).
  void DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult, TSClass_SQSingleQuery* SourceQuery,
                             TS_Stavix* SourceNode, int32_t AppendData, bool ClearFrameQueryParams) override;
  void DATA_SetDatabaseConnection(TPJO_Database* DataBase) override;
  void DATA_AllowAllLinkTypes() override;
  // All requested objects, else the master query's result, else the
  // request's database.
  void DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData) override;
  // Moves the objects of a copied project.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) override;

  // --- elevation and calculation ---
  // The highest elevation of the objects the members use; false when there
  // are no objects or the frame does not align by elevation.
  bool CalcFrameElevation(double& Elevation);
  bool CheckFrameElevationChange() override;
  void SetElementParams() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;

  // --- the document's view of the frame ---
  void ClearData(bool Refresh) override { ClearData(nullptr, Refresh); }
  void DataFromSOM(TS_Stavix* SOMClass) override { TSClass_GraphicGroup::DATA_DataFromSOM(SOMClass, 0); }
  void DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix* SOMQuery, bool FirstPage,
                        TS_Stavix* SourceNode) override;
  void SetFlexPageCount(int32_t Count) override;
  void ConnectToObject(ILayoutObjectResult& Result, int32_t Index, TS_Stavix* SOMQuery) override;
  void SetEmpty() override { ClearData(nullptr, false); }

  // --- run-time fields ---
  String CurrentSelectedObjectINVID;
  bool ElevationFound = false;
  double MaxElevation = 0;

 private:
  void FreeFrameObjects();

  StavixPtr<TS_Stavix> FSQuery;
  std::unique_ptr<TFlexPages> FFlexPages;
  StavixPtr<TSClass_MesdataInvidList> FMessData;
  // The object list and project parked while a layout is stored.
  StavixPtr<TS_Stavix> FStoredElements;
  StavixPtr<TS_Stavix> FStoredProject;
  TSL_MFrameConType FStoredConnectionType = SLMCon_ResultObjects;
  bool FInStore = false;
};

}  // namespace stavix
