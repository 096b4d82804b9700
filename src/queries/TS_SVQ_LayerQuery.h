// The layer-description query: a stored rule set (".SLQ") that interprets
// the layer table of one location. It holds the definitions (clauses, layer
// classifications, packets, sequences) and the execute part, and runs an
// operation over a location's layers, giving result layers with signs for
// borehole logs or result rows for query result tables.
//
// A loaded query is shared by every request and only read after loading:
// each run keeps what it works on (the classifications it evaluates, the
// groundwater level, the clauses' fields and parameter positions, the
// depth references of result expressions) in a run context of its own
// (TSVQ_ClassificationRun), so any number of runs may use one query at once.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/TS_OBJ.h"
#include "queries/SVQ_DefinitionOwner.h"
#include "queries/SVQ_ExecuteTypes.h"
#include "queries/TS_SVQ_Clausels.h"
#include "queries/TS_SVQ_Execute.h"

namespace stavix {

class TSClass_LogLayerQueryGeothermic;
class TSClass_SVQ_Folge;
class TSClass_SVQ_Layer;
class TSClass_SVQ_Paket;
class TSClass_StavixObject;
class TSClass_Table;
class TSVO_LayerPics;
class TSVO_QSchichten;
class TSVQ_FormelParams;

// The stream header of query files.
inline constexpr int16_t kSVQ_LayerQueryOldStreamClassId = 3627;
const TSTMIdf& SVQ_LayerQueryIdentifier();

// Short names of the result tables of a query run in a project database
// (pool "SLQ_"), with the system structures SLQEXEC, SLQDESC and SLQLAYER.
inline constexpr const char16_t* kSLQ_EXECUTE = u"EXECUTE";
inline constexpr const char16_t* kSLQ_RESDESC = u"RESDESC";
inline constexpr const char16_t* kSLQ_LAYER = u"LAYER";

// The definitions of a query: clauses, layer classifications, packets and
// sequences, each a collection of items with a 16-bit id.
class TSClass_SVQ_Definitions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Definitions, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6361); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }

  TSClass_SVQ_Clausels* Clausels() const { return GetChild<TSClass_SVQ_Clausels>(1); }
  TS_Stavix* Layers() const { return GetChild(2); }
  TS_Stavix* Pakete() const { return GetChild(3); }
  TS_Stavix* Folgen() const { return GetChild(4); }
};

class TSClass_SVQ_LayerQuery : public TS_Stavix, public TSVQ_DefinitionOwner {
  STAVIX_CLASS(TSClass_SVQ_LayerQuery, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 22; }
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Checks the header (1633 foreign identifier, 1627 newer version); major
  // 8 is read with 8-bit texts; a file of the previous generation (major 7
  // or lower) raises 1631.
  void LoadStavixClassFromStream(TStream& s) override;

  String ObjectTypeDesc() const { return GetPVString(1); }
  void SetObjectTypeDesc(const String& v) { SetPVString(1, v); }
  String SignDesc() const { return GetPVString(2); }
  void SetSignDesc(const String& v) { SetPVString(2, v); }
  double ModifyTimeStamp() const { return GetPVTDateTime(3); }
  void SetModifyTimeStamp(double v) { SetPVTDateTime(3, v); }
  TSClass_SVQ_Definitions* Definitions() const { return GetChild<TSClass_SVQ_Definitions>(4); }
  TSClass_SVQ_Execute* Execute() const { return GetChild<TSClass_SVQ_Execute>(5); }

  // --- run-time fields (never stored) ---
  String SourceFile;      // the file the query was loaded from
  bool IsSyntax = false;  // loaded as the syntax class of an object type

  // --- derived ---
  // The table the query reads: the object type's layer table.
  String LayerTabDesc() const;
  bool QueryObjectGroundDescription() const override;
  bool QueryUIS() const override;
  bool QueryVOZE() const override;
  bool QueryDORA() const override;
  String LayerTableDescriptor() const override { return LayerTabDesc(); }

  // --- look-ups by id (none when absent) ---
  TSClass_SVQ_Clausel* FindClausel(int32_t id) const;
  TSClass_SVQ_Layer* FindLayer(int32_t id) const;
  TSClass_SVQ_Paket* FindPaket(int32_t id) const override;
  TSClass_SVQ_Folge* FindFolge(int32_t id) const;
  TSClass_SVQ_Operation* FindClassification(int32_t id) const;
  TSClass_SVQ_Operation* FindGeneralisation(int32_t id) const;
  TSClass_SVQ_Operation* FindProfileType(int32_t id) const;
  TSClass_SVQ_Calculation* FindCalculation(int32_t id) const;
  TSClass_SVQ_Geothermic* FindGeothermic(int32_t id) const;

  // --- checks the definitions ask of their query ---
  bool CheckLayerIDList(const String& ids) const override;
  bool HasLayerWithSearchMain(const String& ids, String& layerText) const override;
  bool IsThisLayerIDInSubLayerDef(int32_t id, String& layerText) const override;
  // Uses the check registered in SVQ_LayerQueryServices(); empty (no
  // complaint) while none is registered.
  String GetLayerDefSyntaxMsg(const String& condition) const override;
  bool ClassificationParamsHasThisID(int32_t id) const override;

  // The clauses prepare their search definitions once, before the first
  // run; after editing a clause call PrepareClausels again (never while
  // runs use the query).
  void PrepareClausels();
  void EnsureClauselsPrepared() const;

  // --- run entry points ---
  // Runs one operation over the depth range and appends one layer picture
  // per result main layer to the pictures (nothing unless the run gives 0);
  // packets, sequences and geothermal values keep their result parameters
  // in the picture. A geothermal run takes the operation parameters and
  // presentation options given (none: no parameters, one value per layer).
  // A calculation is never drawn (2).
  TSVQ_ClassError SVQ_CalcClassificationSign(TSClass_StavixObject& svObj, TSVQ_Operation opType,
                                             TSClass_Table& layerTable, double von, double bis, bool autoRange,
                                             int16_t aOperationID, TSVO_LayerPics& resDINPic,
                                             const TSVQ_FormelParams* operationParams = nullptr,
                                             const TSClass_LogLayerQueryGeothermic* geothermicOptions = nullptr) const;
  // Runs one operation over all layers and appends one row per result
  // layer to the result table (structure SLQLAYER, without PRJ_ID with
  // qlcop_Memas). True when the run gave 0; false when it gave 5 (rows
  // written) or anything else (no rows).
  bool SVQ_CalcOperationLayer(TSClass_StavixObject& svObj, TSVQ_Operation opType, TSClass_Table& layerTable,
                              int16_t aOperationID, const String& prjID, int32_t slqID, TSClass_Table& resTab,
                              TSVQ_CalculationOptions options, bool& hasNotUniqueIDS) const;
  // Appends the descriptions (SLQDESC rows) of the results the operation can yield.
  void GetResultDescriptions(TSVQ_Operation slqOp, int16_t aOperationID, uint16_t aSLQID,
                             TSClass_Table& descriptionTable) const;
  String GetOperationName(TSVQ_Operation slqOp, int32_t aOperationID) const;
  void GetOperations(TSVQ_Operation slqOp, std::vector<String>& list, TSVQ_CalculationBasis calculationBasis) const;
  int32_t GetOperationID(TSVQ_Operation slqOp, const String& operationName) const;

  // The clause references and field parameters of the layer classifications
  // of a classification (0: all classifications), each once.
  void AddClassificationParamsToList(uint16_t aClassID, std::vector<String>& paramList, bool idsOnly) const;
  // The same over the layer classifications of these ids.
  void AddLayerParamsToList(const std::vector<uint16_t>& layerIDs, std::vector<String>& paramList,
                            bool idsOnly) const;

 private:
  mutable std::mutex prepareMutex_;
  mutable bool clauselsPrepared_ = false;
};

// The ids a classification evaluates: its own ids (all classifications
// when it applies to all) and the sub-layer lists of these, each once,
// ascending. Empty when there is no such classification.
std::vector<uint16_t> SVQ_CreateClassLayerList(const TSClass_SVQ_LayerQuery& query, uint16_t aClassID);
// The same for a classification of these ids.
std::vector<uint16_t> SVQ_CreateClassLayerList(const TSClass_SVQ_LayerQuery& query, const std::vector<uint16_t>& own);

// Parameter scan of a condition or result expression: each parameter once
// (letters compared without case); with idsOnly only clause references.
void SVQ_AddLayerParamsToList(const String& inhalt, std::vector<String>& paramList, bool idsOnly);
// "$<id>:" is a clause reference.
bool SVQ_IsClauselID(const String& s);
// The id of a clause reference; -1 when it is no number.
int32_t SVQ_GetClauselID(const String& s);

// What the runs use of the definition editing, which lies above them; set at
// start-up, only read afterwards.
struct TSVQ_LayerQueryServices {
  // The syntax check of a layer condition of the definition editing;
  // unset: no complaint.
  std::function<String(const TSClass_SVQ_LayerQuery& query, const String& condition)> LayerDefSyntaxMsg;
};
TSVQ_LayerQueryServices& SVQ_LayerQueryServices();

// Adds the query and its definitions part to the class registry (once per
// process), with the definition and execute classes they hold.
void AddLayerQueryClasses();

}  // namespace stavix
