// The fixture of the layer-query run tests: an object type built in code
// with a plain layer table (LQLAYER, bases in DEPTH) and a depth-numbered
// layer table with sub-layers (LQCOMP), a soil dictionary (codes S, G, U,
// T), one location object, and a layer query over that object type whose
// clauses, layer classifications and classifications the tests add.
#pragma once

#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/TS_SVQ_Classification.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Layer.h"

namespace stavix::test {

// The rules of a layer classification the tests set.
struct LayerSpec {
  // With the three default rules a definition holds for main layers and sub-layers alike, and with
  // or without a known groundwater level, so a test names just the rule it is about.
  TSVQ_LayerSearch Search = TSVQ_LayerSearch::qls_egal;
  TSVQ_LayerSub Sub = TSVQ_LayerSub::qsu_egal;
  TSVQ_GrundWasser GroundWater = TSVQ_GrundWasser::qlw_egal;
  std::vector<uint32_t> SubMust = {};
  // These ids mean nothing by themselves: OE decides whether the sub-layers must all meet one of
  // them (qsu_only) or must not meet any (qsu_excl).
  std::vector<uint32_t> SubOE = {};
  TSVQ_LayerSubOnlyExcl OE = TSVQ_LayerSubOnlyExcl::qsu_only;
  const char16_t* Expression = u"";
};

class LayerQueryRunFixture : public ::testing::Test {
 protected:
  // The registration getter is a lambda without captures and so cannot reach a member of the
  // fixture object; it reads this static pointer, which SetUp and TearDown keep in step with
  // registration_.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;

  // The order matters: AddStructure takes its first fields from the system structures,
  // AddSoilDictionary hands its dictionary to registration_, and MakeObject names that dictionary
  // by its descriptor LSOIL.
  void SetUp() override {
    AddProjectStoreClasses();
    EnsureMessageTablesLoaded();
    CreateSystemStructures();
    AddObjectsClasses();
    AddLayerQueryClasses();
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    current_ = registration_.get();
    SetGlobalDictionaryRegistration([]() { return current_; });
    AddSoilDictionary();
    MakeObject();
    query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    query->SetObjectTypeDesc(u"LQTEST");
  }
  // Runs against the order of SetUp: the object goes before the type definitions it was loaded
  // with, and the global getter is taken away before the registration it answers is freed.
  void TearDown() override {
    query.reset();
    object.reset();
    otd_.reset();
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    registration_.reset();
  }

  void AddSoilDictionary() {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"LSOIL");
    d->GetDescription()->SetLanguageID(1);
    d->GetDescription()->SetDelimiters(u",;()-+=");
    for (const char16_t* c : {u"S", u"G", u"U", u"T"}) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c);
      code->CodeDefs()->CheckDefaultItem();
      code->SetDefaultLong(c);
    }
    // Comes after SetDelimiters and after the last AddCode, so that the prepared delimiters and
    // the refreshed runtimes cover the whole dictionary.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    // The registration takes ownership here; d is empty afterwards, so a further change to the
    // dictionary belongs above this line.
    registration_->AddLoadedDictionary(std::move(d));
  }

  // Adds a table to otd_ and to the type's table names. Kind 1 makes the head table with ZCOORDB;
  // another kind makes a layer table with the soil, number and text fields the conditions refer
  // to. The returned pointer is borrowed.
  TSClass_TableStructure* AddStructure(TSClass_ObjectType& type, const char16_t* desc, const char16_t* system,
                                       int kind, bool depthNumb) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd_->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // The system fields come first and the table's own fields follow; RenumberFieldCnt then has to
    // wait until the last field is in.
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    if (kind == 1) {
      ts->FieldDefs()->AddField(u"ZCOORDB", u"N", 10, 2);
    } else {
      ts->FieldDefs()->AddField(u"SOIL", u"C", 40, 0, u"Soil")->SetField_Dic(u"LSOIL");
      ts->FieldDefs()->AddField(u"GRBMIN", u"N", 6, 1);
      ts->FieldDefs()->AddField(u"REMARK", u"C", 40, 0);
    }
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) ts->Description()->SetFlag(0, true);
    if (depthNumb) ts->Description()->SetFlag(8, true);
    type.TableNames()->AddString(desc);
    return ts;
  }

  void MakeObject() {
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(u"LQTEST", u"Layer query test", 0);
    AddStructure(*type, u"LQHEAD", u"LOCHEAD", 1, false);
    AddStructure(*type, u"LQLAYER", u"LOCDEPTH", 2, false);
    AddStructure(*type, u"LQCOMP", u"LOCDEPTN", 2, true);
    otd_->CheckObjectTypeStructures();
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // Project PRJ001 and location id 7 come back in the result rows, so the expected rows of the
    // tests depend on these arguments. The object also relies on otd_ staying alive.
    object->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 7, *otd_, u"LQTEST", u"20240101", 0);
  }

  // A plain layer stores its base alone and its top is the base above it: bases 2 and 5.5 give the
  // layers 0 to 2 and 2 to 5.5. An empty text stands for no value.
  struct PlainRow {
    const char16_t* Depth;
    const char16_t* Soil;
    const char16_t* Grbmin = u"";
    const char16_t* Remark = u"";
  };
  // Plain layers with these bases; record ids 1, 2, ...
  TSClass_Table& PlainLayers(const std::vector<PlainRow>& rows) {
    TSClass_Table* t = object->TABLES_TableNeeded(u"LQLAYER");
    for (const PlainRow& row : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      // The count is read after the append, so the first row gets 1. Rows are added to what the
      // table already holds; a test that calls this repeatedly deletes the table first.
      r->RecordID = t->RecordCount();
      r->SetValueByFieldName(u"DEPTH", row.Depth);
      r->SetValueByFieldName(u"SOIL", row.Soil);
      r->SetValueByFieldName(u"GRBMIN", row.Grbmin);
      r->SetValueByFieldName(u"REMARK", row.Remark);
    }
    return *t;
  }

  struct CompRow {
    // Rows with the same Id form one layer: Counter 0 is the main layer, 1 and up are its
    // sub-layers. An empty depth of a sub-layer is derived from the main layer, as in 1 to ""
    // under a main layer of 0 to 4.
    int32_t Id, Counter;
    const char16_t *From, *To, *Soil;
  };
  TSClass_Table& Components(const std::vector<CompRow>& rows) {
    TSClass_Table* t = object->TABLES_TableNeeded(u"LQCOMP");
    for (const CompRow& row : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      r->RecordID = t->RecordCount();
      r->SetValueByFieldName(u"LAYERID", IntToStr(row.Id));
      r->SetValueByFieldName(u"LAYERCNTR", IntToStr(row.Counter));
      r->SetValueByFieldName(u"DEPTHFROM", row.From);
      r->SetValueByFieldName(u"DEPTHTO", row.To);
      r->SetValueByFieldName(u"SOIL", row.Soil);
    }
    return *t;
  }

  // A clause over the soil field with the search codes.
  TSClass_SVQ_Clausel& AddClausel(uint16_t id, const String& codes, const String& field = u"SOIL") {
    auto* c = static_cast<TSClass_SVQ_Clausel*>(
        query->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    // The id is what conditions refer to: clause 1 is written "$1:" in a layer definition.
    c->SetClauselID(id);
    c->SetClauselName(u"Clause " + IntToStr(id));
    c->SetClauselField(field);
    c->ClauselDef()->SetSingleDef(codes);
    return *c;
  }

  // Adds a definition to the query, not a layer of the location. It takes part in a run when a
  // classification lists its id or 0, or when a sub-layer rule names it.
  TSClass_SVQ_Layer& AddLayer(uint16_t id, const String& name, const String& condition, int32_t sign = 0,
                              const LayerSpec& spec = LayerSpec()) {
    auto* l = static_cast<TSClass_SVQ_Layer*>(
        query->Definitions()->Layers()->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    l->SetLayerID(id);
    l->SetLayerName(name);
    l->SetLayerDef(condition);
    l->LayerSearch()->SetLayerSearch(spec.Search);
    l->LayerSearch()->SetLayerSub(spec.Sub);
    l->LayerSearch()->SetLayerSubOE(spec.OE);
    for (uint32_t v : spec.SubMust) l->LayerSearch()->LayerSubMust()->AddID(v);
    for (uint32_t v : spec.SubOE) l->LayerSearch()->LayerSubOEDef()->AddID(v);
    l->LayerGroundWater()->SetGroundWater(spec.GroundWater);
    l->LayerResult()->SetResultExpression(spec.Expression);
    // The first value is the index that a layer picture later reports for this definition, for
    // example 101 for the sand definition.
    if (l->LayerSign()) SVQ_WriteGraphicSign(*l->LayerSign(), {sign, 0, 0xFFFFFF});
    return *l;
  }

  // A classification of the ids (the single 0 for all).
  TSClass_SVQ_Operation& AddClassification(uint16_t id, std::initializer_list<uint32_t> ids) {
    // The name is built from the id, so classification 1 can also be looked up as "Class 1".
    TSClass_SVQ_Operation* op = query->Execute()->Classifications()->AddOperation(u"Class " + IntToStr(id));
    op->SetOperationID(id);
    for (uint32_t v : ids) op->IDs()->AddID(v);
    return *op;
  }

  // Members are destroyed from the last to the first, so even without TearDown the query and the
  // object would go before otd_ and registration_.
  StavixPtr<TSClass_DictionaryRegistration> registration_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_SVQ_LayerQuery> query;
};

}  // namespace stavix::test
