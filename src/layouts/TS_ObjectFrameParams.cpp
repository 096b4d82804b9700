// The stored settings of the object frames. The store hooks of the frame
// properties live with the frames (TS_SObjectFrame.cpp, TS_MObjectFrame.cpp),
// since they ask the frame whether it lies in a layout.
#include "layouts/TS_ObjectFrameParams.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQResult.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ObjectFrameLinkOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQFrameQueries, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SObjectFrameParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SObjectFrameProperties, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MObjectFrameParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MObjectFrameProperties, TS_Stavix)

namespace {

// Class ids of the children whose classes the scale settings provide.
constexpr uint16_t kFrameScaleParamsClassId = 108;
// Spelled as a bare class number because the class is only ever reached through the registry here;
// FrameElevation() returns the child untyped for the same reason.
constexpr uint16_t kFrameElevationClassId = 931;

// A child of a registered class by id; a class not in this program is kept
// as stored by its generic form.
bool FrameParamsInitById(TS_Stavix& owner, uint16_t classId, uint8_t ident, int32_t sortId = -1) {
  // A registry miss answers false, the same answer as an initialisation that reported false, so a
  // caller cannot tell the two apart by the result.
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? owner.InitStavixClass(*cls, ident, sortId) : false;
}

}  // namespace

// The once flag lets several callers, even on different threads, ask for the registration while
// the six classes are added a single time.
void AddObjectFrameParamClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ObjectFrameLinkOptions::StaticClassInfo());
    AddImplementedClass(TSClass_SQFrameQueries::StaticClassInfo());
    AddImplementedClass(TSClass_SObjectFrameParams::StaticClassInfo());
    AddImplementedClass(TSClass_SObjectFrameProperties::StaticClassInfo());
    AddImplementedClass(TSClass_MObjectFrameParams::StaticClassInfo());
    AddImplementedClass(TSClass_MObjectFrameProperties::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- link options

void TSClass_ObjectFrameLinkOptions::InitProperties() {
  inherited::InitProperties();
  // The setter runs only when InitProperty answers true, so both link kinds start switched off and
  // an already present value is not overwritten.
  if (InitProperty<TS_PropertyByte>(1)) SetLinkDatabase(false);
  if (InitProperty<TS_PropertyByte>(2)) SetLinkProject(false);
}

String TSClass_ObjectFrameLinkOptions::GetUserClassName() const { return GetMessage(8877); }

// ----------------------------------------------------------------------------- frame queries

void TSClass_SQFrameQueries::InitProperties() {
  inherited::InitProperties();
  // Number 1 is the key under which Queries() looks the child up; the two must stay equal.
  InitStavixClass<TSClass_SQSingleQueries>(1);
}

String TSClass_SQFrameQueries::GetUserClassName() const { return GetMessage(2991); }

TSClass_SQSingleQueries* TSClass_SQFrameQueries::Queries() const { return GetChild<TSClass_SQSingleQueries>(1); }

// ----------------------------------------------------------------------------- single-object frame

void TSClass_SObjectFrameParams::InitProperties() {
  inherited::InitProperties();
  // The numbers 1 to 6 are the keys the header's accessors use, for example 3 for LocationID() and
  // 4 for INVID(). Renumbering one here without its accessor would make the accessor read a
  // different entry.
  if (InitProperty<TS_PropertyByte>(1)) SetConnectionType(SLSCon_Empty);
  InitStavixClass<TSClass_ProjectParams>(2);
  if (InitProperty<TS_PropertyInt16>(3)) SetLocationID(0);
  InitProperty<TS_PropertyString>(4);
  // The result is ignored: a registry without class 108 is no error, so users of ScaleParams()
  // have to allow for a missing child.
  FrameParamsInitById(*this, kFrameScaleParamsClassId, 5);
  InitStavixClass<TSClass_ObjectFrameLinkOptions>(6, 1);
}

String TSClass_SObjectFrameParams::GetUserClassName() const { return GetMessage(3141); }

TSClass_ProjectParams* TSClass_SObjectFrameParams::ProjectParams() const {
  return GetChild<TSClass_ProjectParams>(2);
}

void TSClass_SObjectFrameProperties::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SObjectFrameParams>(1, 1);
  // The stream gets no default content here; children 1 and 3 around it are the ones
  // SObjectFrameParams() and FrameQueries() read.
  InitProperty<TS_PropertyStream>(2);
  InitStavixClass<TSClass_SQFrameQueries>(3, 2);
}

String TSClass_SObjectFrameProperties::GetUserClassName() const { return GetMessage(2494); }

// ----------------------------------------------------------------------------- multi-object frame

void TSClass_MObjectFrameParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SQResult>(1);
  // A new frame starts with the object list alone, so child 1 is its source until a project or
  // database is connected.
  if (InitProperty<TS_PropertyByte>(2)) SetConnectionType(SLMCon_ResultObjects);
  InitStavixClass<TSClass_ProjectParams>(3);
  InitStavixClass<TSClass_ObjectFrameLinkOptions>(4, 1);
}

String TSClass_MObjectFrameParams::GetUserClassName() const { return GetMessage(3141); }

TSClass_SQResult* TSClass_MObjectFrameParams::FrameElements() const { return GetChild<TSClass_SQResult>(1); }

TSClass_ProjectParams* TSClass_MObjectFrameParams::ProjectParams() const {
  return GetChild<TSClass_ProjectParams>(3);
}

// The result of the elevation child decides CheckGetOldElevation. True needs both a child that had
// to be created and a loaded object behind this one; a brand-new frame also creates the child, but
// has no loaded object, so its flag stays false.
void TSClass_MObjectFrameProperties::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MObjectFrameParams>(1, 1);
  FrameParamsInitById(*this, kFrameScaleParamsClassId, 2);
  InitStavixClass<TSClass_SQFrameQueries>(3, 2);
  // a frame written before the elevation settings existed
  CheckGetOldElevation = FrameParamsInitById(*this, kFrameElevationClassId, 4, 3) && LoadedStavix() != nullptr;
}

String TSClass_MObjectFrameProperties::GetUserClassName() const { return GetMessage(2494); }

// A frame without the elevation child answers false, which reads the same as alignment switched
// off.
bool TSClass_MObjectFrameProperties::AlignElevation() const {
  const TS_Stavix* e = FrameElevation();
  return e && e->GetPVBoolean(1);
}

bool TSClass_MObjectFrameProperties::UserStartElevation() const {
  const TS_Stavix* e = FrameElevation();
  return e && e->GetPVBoolean(2);
}

// Answers 0 without an elevation child, so 0 alone does not prove that a start elevation was
// stored; UserStartElevation() is the separate switch.
double TSClass_MObjectFrameProperties::StartElevation() const {
  const TS_Stavix* e = FrameElevation();
  return e ? e->GetPVReal(3) : 0;
}

// Without the elevation child the value is dropped silently and StartElevation() goes on answering
// 0.
void TSClass_MObjectFrameProperties::SetStartElevation(double v) {
  if (TS_Stavix* e = FrameElevation()) e->SetPVReal(3, v);
}

}  // namespace stavix
