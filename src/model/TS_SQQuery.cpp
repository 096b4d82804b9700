/*
 * Keeps the stored part of an object query: declares its properties, reads it from a stream and
 * decides what a store writes. Loading reads the header first and then branches on the major
 * version, either to a converter for old streams or to a rebuild from a loaded tree. BeforeTSStore
 * and AfterTSStore work as a pair and share the detached result and its position. CreateSQQuery
 * makes the object from whichever class the registry holds under the query's name.
 */
#include "model/TS_SQQuery.h"

#include <algorithm>
#include <vector>

#include "core/LegacyHooks.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "core/TS_StavixLoaded.h"

namespace stavix {

const TS_ClassInfo& TSClass_SQQueryHeader::StaticClassInfo() {
  static const TS_ClassInfo info{u"TSClass_SQQuery", &TS_Stavix::StaticClassInfo(),
                                 []() -> TS_Stavix* { return new TSClass_SQQueryHeader(); }, 0};
  return info;
}

void TSClass_SQQueryHeader::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyString>(1)) SetPVString(1, GetMessage(1955));
  if (InitProperty<TS_PropertyByte>(2)) SetPVByte(2, uint8_t(TSQ_QueryType::sqsqt_User));
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  for (uint8_t ident : {5, 6, 7, 8, 9}) InitQueryChild(ident);
  InitProperty<TS_PropertyByte>(10);
  for (uint8_t ident : {11, 12}) InitQueryChild(ident);
  InitProperty<TS_PropertyByte>(13);
  InitProperty<TS_PropertyString>(14);
}

void TSClass_SQQueryHeader::InitQueryChild(uint8_t ident) {
  // A child the loader does not hold is left undeclared, so code using these idents must expect
  // them to be absent.
  if (LoaderHasClass(ident)) InitVariantStavixClass(ident);
}

void TSClass_SQQueryHeader::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  Executed = false;
  RecCnt = 0;
  GetNewParams = false;
  ObjectDescriptor.clear();
  TemplateObjID.clear();
}

void TSClass_SQQueryHeader::FreeRuntimeFields() {
  SavedResults.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_SQQueryHeader::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // Only the descriptors are copied; Executed, RecCnt and GetNewParams of the target stay as they
  // are.
  if (auto* q = dynamic_cast<const TSClass_SQQueryHeader*>(source)) {
    ObjectDescriptor = q->ObjectDescriptor;
    TemplateObjID = q->TemplateObjID;
  }
}

TSTMIdf TSClass_SQQueryHeader::GetStmIdf(int16_t& oldStreamClassId) const {
  TSTMIdf idf = inherited::GetStmIdf(oldStreamClassId);
  // Set after the inherited call so that 3606 replaces whatever that call put there.
  oldStreamClassId = 3606;
  return idf;
}

String TSClass_SQQueryHeader::GetUserClassName() const { return GetMessage(2384); }

void TSClass_SQQueryHeader::BeforeTSStore() {
  inherited::BeforeTSStore();
  // A result still held from an earlier call must not be replaced, as reset would free it and its
  // position would be lost.
  if (GetQueryExecuteType() == TSQ_QueryExecuteType::sqqet_group || SavedResults) return;
  for (int i = 0; i < Count(); ++i) {
    TS_Object* item = At(i);
    if (item->FIdent == 7 && item->IsObject()) {
      SavedResults.reset(static_cast<TS_Stavix*>(AtDelete(i)));
      SavedResultsIndex = i;
      return;
    }
  }
}

void TSClass_SQQueryHeader::AfterTSStore() {
  if (SavedResults) {
    // The position is limited to the present count. A result taken from position 6 returns to 6
    // while at least six items remain; with only four left it is appended at 4. release hands
    // ownership back to the collection.
    const int at = std::min(SavedResultsIndex, Count());
    AtInsert(at, SavedResults.release());
    SavedResultsIndex = -1;
  }
  inherited::AfterTSStore();
}

void TSClass_SQQueryHeader::LoadStavixClassFromStream(TStream& s) {
  // Taken before the version is known, so the legacy and error paths take it as well.
  const uint8_t pendingMode = TakePendingTextMode();
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  if (v.VHi < 3) {
    // The previous generation's query is read as a legacy object tree and
    // converted by the legacy area; without its converter such a stream is
    // refused, the line naming the version it was written with.
    const auto& convert = LegacyConversionHooks().ConvertObjectQuery;
    if (!convert) {
      EStavixError error = EStavixError::CreateRes(1631);
      std::vector<String> lines = error.Errors();
      lines.push_back(idf.STM_ID + u" " + IntToStr(v.VHi) + u"." + IntToStr(v.VLo));
      error.SetErrors(lines);
      throw error;
    }
    // The converter reads the record from its beginning, header included, hence the step back to
    // start.
    s.SetPosition(start);
    ConvertLegacyRecord(s, *this, convert);
    return;
  }
  // A major-3 stream holds 8-bit texts; the mode applies to this reading only.
  const uint8_t mode = v.VHi == 3 ? uint8_t(0) : pendingMode;
  TS_StavixLoaded::ReadFromStreamScoped(s, mode, [this](TS_StavixLoaded& stored) { RebuildFromLoaded(stored); });
}

StavixPtr<TSClass_SQQueryHeader> CreateSQQuery() {
  const TS_ClassInfo* cls = FindImplementedClass(TSClass_SQQueryHeader::StaticClassInfo().Name);
  // A registered class that does not derive from the header class is passed over, which keeps the
  // static_cast below valid.
  if (!cls || !cls->InheritsFrom(TSClass_SQQueryHeader::StaticClassInfo())) cls = &TSClass_SQQueryHeader::StaticClassInfo();
  StavixPtr<TS_Stavix> made = TS_Stavix::CreateRoot(*cls);
  return StavixPtr<TSClass_SQQueryHeader>(static_cast<TSClass_SQQueryHeader*>(made.release()));
}

}  // namespace stavix
