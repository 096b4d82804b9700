// The execute part of a layer query: what the query can run over its
// definitions. Classifications, generalisations and profile types are
// operations that combine layer classifications, packet definitions or
// sequence definitions by id; calculations evaluate one expression over the
// layers or packets of one basis; geothermics compute geothermal values per
// layer from three formulas and draw them through a range legend.
#pragma once

#include <vector>

#include "core/TS_IDList.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/SVQ_ExecuteTypes.h"
#include "queries/TS_RangeLegendItems.h"

namespace stavix {

class TCollectionOptions;

// One classification, generalisation or profile type.
class TSClass_SVQ_Operation : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Operation, TS_Stavix)
 public:
  void InitProperties() override;
  // The name, or "Selector" when it is empty.
  String GetUserClassName() const override;
  // A new operation takes the smallest id its collection does not use.
  void AfterAddCollectionItem() override;
  // The rules in the order they are tested: a name, at least one id, and
  // inside a query (unless the ids are the single 0) ids that name
  // definitions of the query; a generalisation's packets must not share
  // layer classifications.
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  uint16_t OperationID() const { return GetPVWord16(1); }
  void SetOperationID(uint16_t v) { SetPVWord16(1, v); }
  String OperationName() const { return GetPVString(2); }
  void SetOperationName(const String& v) { SetPVString(2, v); }
  // The ids it combines; the single id 0 stands for all of them.
  TSClass_IDList* IDs() const { return GetChild<TSClass_IDList>(3); }

  // The kind by the collection the operation lies in (classification
  // outside the generalisations and profile types).
  TSVQ_Operation OperationType() const;
  // The ids are exactly the single id 0.
  bool OperationID0() const;
};

// One calculation over the layers of a classification or the packets of a
// generalisation, or one geothermal value.
class TSClass_SVQ_Calculation : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Calculation, TS_Stavix)
 public:
  void InitProperties() override;
  // The name, or "not defined" when it is empty.
  String GetUserClassName() const override;
  void AfterAddCollectionItem() override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  uint16_t CalculationID() const { return GetPVWord16(1); }
  void SetCalculationID(uint16_t v) { SetPVWord16(1, v); }
  String CalculationName() const { return GetPVString(2); }
  void SetCalculationName(const String& v) { SetPVString(2, v); }
  TSVQ_CalcBasis CalculationBasis() const { return TSVQ_CalcBasis(GetPVByte(3)); }
  void SetCalculationBasis(TSVQ_CalcBasis v) { SetPVByte(3, uint8_t(v)); }
  uint16_t BasisID() const { return GetPVWord16(4); }
  void SetBasisID(uint16_t v) { SetPVWord16(4, v); }
  uint16_t GeneralID() const { return GetPVWord16(5); }
  void SetGeneralID(uint16_t v) { SetPVWord16(5, v); }
  String Expression() const { return GetPVString(6); }
  void SetExpression(const String& v) { SetPVString(6, v); }
  TSClass_IDList* MultiClassification() const { return GetChild<TSClass_IDList>(7); }
};

// Geothermal values per layer of one classification, from a formula for
// the part above the groundwater level, one for the part below it and one
// for a location without a known level, with a legend that gives the sign.
class TSClass_SVQ_Geothermic : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Geothermic, TS_Stavix)
 public:
  void InitProperties() override;
  // "name [id]", or "not defined" when the name is empty.
  String GetUserClassName() const override;
  void AfterAddCollectionItem() override;
  bool ClassIsValid(TTS_ValidInfo& info) const override;

  uint16_t GeothermicID() const { return GetPVWord16(1); }
  void SetGeothermicID(uint16_t v) { SetPVWord16(1, v); }
  String GeothermicName() const { return GetPVString(2); }
  void SetGeothermicName(const String& v) { SetPVString(2, v); }
  TSVQ_CalcBasis GeothermicBasis() const { return TSVQ_CalcBasis(GetPVByte(3)); }
  void SetGeothermicBasis(TSVQ_CalcBasis v) { SetPVByte(3, uint8_t(v)); }
  // The classification whose layers are evaluated.
  uint16_t BasisID() const { return GetPVWord16(4); }
  void SetBasisID(uint16_t v) { SetPVWord16(4, v); }
  String ExpressionWithoutWater() const { return GetPVString(5); }
  void SetExpressionWithoutWater(const String& v) { SetPVString(5, v); }
  String ExpressionWithWater() const { return GetPVString(6); }
  void SetExpressionWithWater(const String& v) { SetPVString(6, v); }
  // The parameters of the formulas (the calculation link's input properties).
  TS_Stavix* InputProperties() const { return GetChild(7); }
  TSClass_RangeLegendItems* Legend() const { return GetChild<TSClass_RangeLegendItems>(8); }
  String ExpressionUnknownWater() const { return GetPVString(9); }
  void SetExpressionUnknownWater(const String& v) { SetPVString(9, v); }
};

// The operations of one kind.
class TSClass_SVQ_Classifications : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Classifications, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SVQ_Operation* Operation(int i) const { return static_cast<TSClass_SVQ_Operation*>(At(i)); }
  TSClass_SVQ_Operation* AddOperation(const String& name);
  TSClass_SVQ_Operation* FindOperation(uint16_t id) const;
  // Appends "name [id]" per operation.
  void GetOperationList(std::vector<String>& list) const;
};

class TSClass_SVQ_Generalisations : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Generalisations, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Refuses (4566) to delete a generalisation that a packet calculation uses.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;
  TSClass_SVQ_Operation* Operation(int i) const { return static_cast<TSClass_SVQ_Operation*>(At(i)); }
  TSClass_SVQ_Operation* AddOperation(const String& name);
  TSClass_SVQ_Operation* FindOperation(uint16_t id) const;
  void GetOperationList(std::vector<String>& list) const;
};

class TSClass_SVQ_ProfileTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_ProfileTypes, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SVQ_Operation* Operation(int i) const { return static_cast<TSClass_SVQ_Operation*>(At(i)); }
  TSClass_SVQ_Operation* AddOperation(const String& name);
  TSClass_SVQ_Operation* FindOperation(uint16_t id) const;
  void GetOperationList(std::vector<String>& list) const;
};

class TSClass_SVQ_Calculations : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Calculations, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SVQ_Calculation* Calculation(int i) const { return static_cast<TSClass_SVQ_Calculation*>(At(i)); }
  TSClass_SVQ_Calculation* AddCalculation(const String& name);
  TSClass_SVQ_Calculation* FindCalculation(uint16_t id) const;
  // Appends "name [id]" per calculation that passes the filter.
  void GetOperationList(std::vector<String>& list, TSVQ_CalculationBasis calculationBasis) const;
  // Some calculation over packets builds them with this generalisation.
  bool UsesGeneralID(uint16_t generalID) const;
};

class TSClass_SVQ_Geothermics : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Geothermics, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_SVQ_Geothermic* Geothermic(int i) const { return static_cast<TSClass_SVQ_Geothermic*>(At(i)); }
  TSClass_SVQ_Geothermic* AddGeothermic(const String& name);
  TSClass_SVQ_Geothermic* FindGeothermic(uint16_t id) const;
  void GetOperationList(std::vector<String>& list) const;
};

// The execute part of a layer query.
class TSClass_SVQ_Execute : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Execute, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_SVQ_Classifications* Classifications() const { return GetChild<TSClass_SVQ_Classifications>(1); }
  TSClass_SVQ_Generalisations* Generalisations() const { return GetChild<TSClass_SVQ_Generalisations>(2); }
  TSClass_SVQ_ProfileTypes* ProfileTypes() const { return GetChild<TSClass_SVQ_ProfileTypes>(3); }
  TSClass_SVQ_Calculations* Calculations() const { return GetChild<TSClass_SVQ_Calculations>(4); }
  TSClass_SVQ_Geothermics* Geothermics() const { return GetChild<TSClass_SVQ_Geothermics>(5); }
};

// Adds the classes of the execute part and its range legend to the class
// registry (once per process).
void AddLayerQueryExecuteClasses();

}  // namespace stavix
