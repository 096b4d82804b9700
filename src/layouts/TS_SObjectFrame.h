#pragma once
// The single-object frame: a group bound to one database object (a location
// of a project, or one measuring point of it). Its members draw that object
// and ask the frame for it, its inventory ids, project, database,
// measurement data and frame-query results. In a layout the frame keeps no
// binding of its own: the service binds it per request.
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

class TSClass_SObjectFrame : public TSClass_GraphicGroup, public ILayoutObjectFrame {
  STAVIX_CLASS(TSClass_SObjectFrame, TSClass_GraphicGroup)
 public:
  // Child 3 the frame properties (sort id 2).
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  // The frame kind; a stored "data" object goes back into the cache.
  void SetDefaults() override;
  void InitHelpClassID() override { SetHelpClassID(2472); }
  // The element name, else message 1032 "Object frame".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 36; }
  // Message 1032, followed by the project id when the frame is bound.
  String GetObjName() const override;
  TS_Stavix* GraphicProperties() const override { return FrameProperties(); }

  TSClass_SObjectFrameProperties* FrameProperties() const { return GetChild<TSClass_SObjectFrameProperties>(3); }
  TSClass_SObjectFrameParams* FrameParams() const;
  TS_Stavix* TreeViewUI_DefaultClass() const override;
  TSL_SFrameConType ConnectionType() const;

  // --- what the members ask ---
  TSClass_SQSingleQueries* FrameQueries() const override;
  TSClass_StavixObject* GetFirstFrameObject() override;
  bool HasData() const override;
  // "->UTQREP" (letter case ignored) the query the object came from, else
  // the frame query of that data-source name.
  TSClass_SQSingleQuery* GetGroupSourceQuery(const String& SourceName) override;
  int32_t GetGroupObjectCount() const override;
  String GetGroupINVID() const override;
  String GetGroupObjectINVID() const override;
  void GetGroupObjectIDs(std::vector<String>& Items) override;
  void GetGroupINVIDList(int32_t INVIDType, TGroupINVIDList& INVIDList, StringView INVArten, StringView INVArtenField,
                         bool INVArtenExcl, TSQResultObjectType& ActFrameObjectType,
                         String& ActFrameObjectID) override;
  void SFrameGetFrameInfo(TSQResultObjectType& ActFrameObjectType, String& ActFrameObjectID) const override;
  TSClass_DatabaseProject* GetGroupProject() override;
  TPJO_Database* GetGroupDataBase() override;
  TSClass_MesdataInvidList* GetGroupMessData() override { return FMessData.get(); }
  TFlexPages* GetGroupFlexPages() const override { return FFlexPages.get(); }
  String GetInvObjectNameHint(int32_t DataSourceType, int32_t MFrameObjectIndex, int32_t ObjectIndex) override;
  void SetUpNewElementar(TSClass_GraphicElementar* NewElementar) override;
  int32_t GetIconImageIndex() const override;
  TSClass_ScaleParams* GroupScaleParams() const override;

  // --- binding ---
  // A frame bound to a database runs the document's special geothermal
  // evaluation (SFrame_VOZEGeothermic) while it sets up its members.
  void SetElementParams() override;
  // The document's geothermal evaluation on the frame's database, when the
  // document's free parameters switch it on and the frame has a database.
  void SFrame_VOZEGeothermic();
  // Empties the binding (the location number stays), the cache, the
  // measurement data, the source query and the frame-query results.
  void ClearData(gfx::DeviceContext* CalcDC, bool ClearFrameQueryParams) override;
  void RefreshData(bool ClearFrameQueryParams) override;
  // Binds to the location of the project (PreLoadedLocation, taken over,
  // instead of loading it); a type other than data or link, or no project,
  // leaves the frame cleared.
  void SetNewSV(TSL_SFrameConType NewJoinTyp, TSClass_DatabaseProject* PrjObj, int32_t LocationID,
                StavixPtr<TSClass_StavixObject> PreLoadedLocation, const TS_Stavix* SourceQuery,
                const String& NewINVID, bool ClearFrameQueryParams, bool PrepareObjectForGraphic);
  // The first object of the result, or empty for an empty result.
  void DATA_DataFromSQResult(TSClass_SQResult* SourceSQResult) override;
  bool CheckAssignSOMDB(TS_Stavix* SOMObject) override;
  void DATA_DataFromSOM(gfx::DeviceContext* CalcDC, TS_Stavix* SOMClass, int32_t AppendData) override;
  void JoinedObjectFromSOM(TS_Stavix* SOMObject);
  void DATA_SetDatabaseConnection(TPJO_Database* DataBase) override;
  void DATA_AllowAllLinkTypes() override;
  // The first requested object, else the master query's first object, else
  // the request's database.
  void DATA_ExecuteMasterFrameQuery(TPJO_Database* DataBase, const TSO_PortalData* PortalData) override;
  void ReadANewLoc(gfx::DeviceContext* CalcDC);
  bool HasJoinedLoc(const String& APrjID, int32_t ALocID) const;
  // The master's elevation of the frame object and its first y.
  virtual bool GetNNGOK(double& NN, int32_t& GOK);
  // Moves the link of a copied or renumbered location.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) override;

  void CalcDraw(gfx::DeviceContext* CalcDC) override;

  // --- the document's view of the frame ---
  void ClearData(bool Refresh) override { ClearData(nullptr, Refresh); }
  void DataFromSOM(TS_Stavix* SOMClass) override { TSClass_GraphicGroup::DATA_DataFromSOM(SOMClass, 0); }
  void DataFromSQResult(ILayoutObjectResult& Result, TS_Stavix* SOMQuery, bool FirstPage,
                        TS_Stavix* SourceNode) override;
  void CheckExecuteMasterFrameQuery() override {}
  void SetFlexPageCount(int32_t Count) override;
  void ConnectToObject(ILayoutObjectResult& Result, int32_t Index, TS_Stavix* SOMQuery) override;
  void SetEmpty() override;

 private:
  void FreeFrameObjects();

  StavixPtr<TS_Stavix> FSQuery;
  std::unique_ptr<TFlexPages> FFlexPages;
  StavixPtr<TSClass_MesdataInvidList> FMessData;
};

}  // namespace stavix
