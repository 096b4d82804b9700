#include "model/TS_SQQuery.h"

#include "core/StavixMessages.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQQuery, TS_Stavix)

void TSClass_SQQuery::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetPVString(1, GetMessage(1955));
  if (InitProperty<TS_PropertyByte>(2)) SetPVByte(2, uint8_t(TSQ_QueryType::sqsqt_User));
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  // Stored children of the query area are carried over as they were read.
  for (uint8_t ident : {5, 6, 7, 8, 9})
    if (LoaderHasClass(ident)) InitVariantStavixClass(ident);
  InitProperty<TS_PropertyByte>(10);
  for (uint8_t ident : {11, 12})
    if (LoaderHasClass(ident)) InitVariantStavixClass(ident);
  InitProperty<TS_PropertyByte>(13);
  InitProperty<TS_PropertyString>(14);
}

void TSClass_SQQuery::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  if (auto* q = dynamic_cast<const TSClass_SQQuery*>(source)) {
    ObjectDescriptor = q->ObjectDescriptor;
    TemplateObjID = q->TemplateObjID;
  }
}

TSTMIdf TSClass_SQQuery::GetStmIdf(int16_t& oldStreamClassId) const {
  TSTMIdf idf = inherited::GetStmIdf(oldStreamClassId);
  oldStreamClassId = 3606;
  return idf;
}

String TSClass_SQQuery::GetUserClassName() const { return GetMessage(2384); }

}  // namespace stavix
