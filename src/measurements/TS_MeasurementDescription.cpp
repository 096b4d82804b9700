/*
 * Loads, saves and searches a measurement description and keeps the one process-wide instance of
 * the system library. The built-in data type G78 is treated as run-time content: loading adds it
 * after the stored data is in place, and saving takes it out, writes the file and puts it back. At
 * start-up the system description is read, repaired and localized, and then published through
 * hooks that other areas call. Those hooks look at the global pointer at call time, so freeing
 * must empty them as well as the pointer.
 */
#include "measurements/TS_MeasurementDescription.h"

#include <filesystem>
#include <mutex>

#include "core/LegacyHooks.h"
#include "core/StavixMsg.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixLoaded.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/TS_MeasurementDataTypeDiffs.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/ModelServices.h"
#include "objectmanager/TS_StavixApplication.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDescription, TS_Stavix)

namespace {

constexpr int16_t kINVDEFOldStreamClassId = 2104;
constexpr uint16_t kMsgGrainSizeAnalysis = 5434;

// Owns the system description; the hooks and GetSystemMeasurementDescription hand out plain
// pointers into it, which end with a reload or a free.
StavixPtr<TSClass_MeasurementDescription> gSystemDescription;

}  // namespace

void TSClass_MeasurementDescription::InitProperties() {
  inherited::InitProperties();
  // The numbers 1 and 2 are the child slots that GetInvTypes and GetDataTypes read, so both places
  // must change together.
  InitStavixClass<TSClass_MeasurementInvTypes>(1);
  InitStavixClass<TSClass_MeasurementDataTypes>(2);
}

void TSClass_MeasurementDescription::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DescriptionType = TMESDescriptionType::mesdest_NotDefined;
  ParentDatabase = nullptr;
}

TSTMIdf TSClass_MeasurementDescription::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kINVDEFOldStreamClassId;
  return StreamIdentifierOfClass(u"TSClass_MeasurementDescription");
}

void TSClass_MeasurementDescription::LoadStavixClassFromStream(TStream& s) {
  int16_t oldId;
  const TSTMIdf idf = GetStmIdf(oldId);
  // Kept because reading the header moves the stream on, and the legacy path has to go back.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, idf);
  if (v.VHi < 2) {
    // The previous generation's description (with DTOPTION.SDO and
    // COMPLIST.SYS beside its file) is converted by the legacy area; without
    // its converter such a file is refused and the refusal logged.
    const auto& convert = LegacyConversionHooks().ConvertMeasurementDescription;
    if (!convert) {
      MessageDlgResFmt(1627, {int(idf.STM_SVHi), int(idf.STM_SVLo)}, 0, TMsgDlgType::mtError);
      throw EStavixError::CreateResFmt(1627, {int(idf.STM_SVHi), int(idf.STM_SVLo)});
    }
    (void)TakePendingTextMode();
    // The converter gets the stream from the start of the header, not from behind it.
    s.SetPosition(start);
    convert(s, *this);
    DESCRIPTION_AddSystemDataTypes();
    return;
  }
  const uint8_t mode = TakePendingTextMode();
  auto stored = TS_StavixLoaded::ReadFromStream(s, mode);
  // The stored form is read completely before this object is rebuilt from it, so a read that
  // throws leaves the current content alone.
  RebuildFromLoaded(*stored);
  DESCRIPTION_AddSystemDataTypes();
}

void TSClass_MeasurementDescription::DESCRIPTION_LoadFromFolder(const String& folder, const String& fileName) {
  // The legacy side files DTOPTION.SDO and COMPLIST.SYS belong to legacy
  // descriptions; their converter reads them beside the file (ClassFileName).
  LoadFolder = folder;
  // Folder and name are joined as they stand: "lib/" with an empty name gives "lib/INVDEF.SYS",
  // whereas "lib" would give "libINVDEF.SYS".
  LoadStavixClassFromFile(ToUtf8(folder + (fileName.empty() ? String(kMeasurementDescriptionFileName) : fileName)));
}

void TSClass_MeasurementDescription::DESCRIPTION_SaveToFolder(const String& folder) {
  // G78 is missing from memory until the write ends, so nobody else may read the description
  // meanwhile. It comes back as a new object, and pointers to the old one do not survive a save.
  // The catch block restores it after a failed write too, before the error passes on.
  DESCRIPTION_DeleteSystemDataTypes();
  try {
    SaveStavixClassToFile(ToUtf8(folder + kMeasurementDescriptionFileName));
  } catch (...) {
    DESCRIPTION_AddSystemDataTypes();
    throw;
  }
  DESCRIPTION_AddSystemDataTypes();
}

void TSClass_MeasurementDescription::DESCRIPTION_AddSystemDataTypes() {
  TSClass_MeasurementDataTypes* dataTypes = GetDataTypes();
  TSClass_MeasurementInvTypes* invTypes = GetInvTypes();
  // A second run must not add a second G78: the look-ups answer the first one only.
  if (!DATATYPE_ROOT_FindDataType(kSystemDataTypeGrainSize)) {
    TSClass_MeasurementDataType* dt = dataTypes->AddDataType();
    dt->SetDescriptor(kSystemDataTypeGrainSize);
    // The default name and the translations come from the same message, so they agree; an object
    // without a translation list keeps just the default name.
    dt->SetDisplayNameCLDefault(GetMessage(kMsgGrainSizeAnalysis));
    if (TSClass_LocalizeStrings* l = dt->DisplayName_LocalizeStrings()) l->SetupFromResource(kMsgGrainSizeAnalysis);
    // The option constants are bit positions, so each is shifted into its place in the mask.
    dt->SetOptions((1u << TSClass_MeasurementDataType::kWithoutDateTime) |
                   (1u << TSClass_MeasurementDataType::kWithoutName) |
                   (1u << TSClass_MeasurementDataType::kSystem) |
                   (1u << TSClass_MeasurementDataType::kStavixClass));
    TSClass_MeasurementParameterGroup* g = dt->MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(kSystemDataTypeGrainSize);
    g->SetDisplayNameCLDefault(GetMessage(kMsgGrainSizeAnalysis));
    if (TSClass_LocalizeStrings* l = g->DisplayName_LocalizeStrings()) l->SetupFromResource(kMsgGrainSizeAnalysis);
    g->SetMeasurementGroupOptions(3);
    g->ParamDefs()->AddField(u"GRZRESULT", u"M", 0, 0, 1, 0x300, u"GRZRESULT", u"", kSystemDataTypeGrainSize, u"",
                             u"", u"");
    g->ParamDefs()->AddField(u"GRZSOIL", u"C", 60, 0, 2, 0x300, u"GRZSOIL", u"", kSystemDataTypeGrainSize, u"", u"",
                             u"");
  }
  // This runs even when G78 already existed, so sample-register inventory types that came in later
  // are covered too; the HasDataType test keeps a repeated run from listing it twice.
  for (int i = 0; i < invTypes->Count(); ++i) {
    TSClass_MeasurementInvType* t = invTypes->InvType(i);
    if (t->GetRegTyp() == TMesPointRegType::mprt_PrbReg && !t->HasDataType(kSystemDataTypeGrainSize))
      t->DataTypes()->AddString(kSystemDataTypeGrainSize);
  }
}

void TSClass_MeasurementDescription::DESCRIPTION_DeleteSystemDataTypes() {
  TSClass_MeasurementDataTypes* dataTypes = GetDataTypes();
  // Counting down keeps the remaining indexes valid while items are removed, and the loop goes on
  // after a hit, so every root G78 goes.
  for (int i = dataTypes->Count() - 1; i >= 0; --i) {
    TSClass_MeasurementDataType* dt = dataTypes->DataType(i);
    if (dt->Descriptor() != kSystemDataTypeGrainSize) continue;
    // The descriptors are collected first because AtFree destroys the data type, and the inventory
    // types still need them afterwards.
    std::vector<String> descriptors;
    dt->INFO_COMPLEX_GetDescriptors(descriptors);
    dataTypes->AtFree(i);
    GetInvTypes()->DataTypeDeleted(descriptors);
  }
}

TSClass_MeasurementDataType* TSClass_MeasurementDescription::DATATYPE_ROOT_FindDataType(StringView descriptor) const {
  TSClass_MeasurementDataTypes* dataTypes = GetDataTypes();
  // Searches the root list alone and returns the first match; FindDataType also reaches nested
  // data types.
  for (int i = 0; i < dataTypes->Count(); ++i)
    if (dataTypes->DataType(i)->Descriptor() == descriptor) return dataTypes->DataType(i);
  return nullptr;
}

TSClass_MeasurementDataType* TSClass_MeasurementDescription::FindDataType(StringView descriptor) const {
  TSClass_MeasurementDataTypes* dataTypes = GetDataTypes();
  for (int i = 0; i < dataTypes->Count(); ++i) {
    std::vector<TSClass_MeasurementDataType*> tree;
    // Trees are gathered one root at a time, so with the same descriptor in two trees the one
    // under the earlier root wins.
    dataTypes->DataType(i)->COMPLEX_GetPointer(tree);
    for (TSClass_MeasurementDataType* dt : tree)
      if (dt->Descriptor() == descriptor) return dt;
  }
  return nullptr;
}

bool TSClass_MeasurementDescription::DESCRIPTION_CheckDataTypeConditions(const TSClass_StringList& conditions) const {
  std::vector<String> values;
  conditions.GetConditionList(u"DatType", values);
  // One unknown name fails the whole check: with "G78" and "XYZ" listed, the result is false
  // unless both exist. Names of sub data types count as well.
  for (const String& v : values)
    if (!FindDataType(v)) return false;
  return true;
}

void AddMeasurementDescriptionClasses() {
  AddMeasurementDataTypeClasses();
  AddMeasurementDataTypeDiffClasses();
  static std::once_flag once;
  // The flag limits this registration to one run per process, even with calls from several
  // threads; the two calls above run each time.
  std::call_once(once, [] { AddImplementedClass(TSClass_MeasurementDescription::StaticClassInfo()); });
}

void LoadSystemMeasurementDescription(const String& syslibFolder) {
  auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
  d->DescriptionType = TMESDescriptionType::mesdest_System;
  // The description is part of every system library: a missing file stops
  // the start-up (3692 under 1686), as any other unreadable one does.
  d->DESCRIPTION_LoadFromFolder(syslibFolder);
  // Repair and localization work on the local object, and it becomes the global one only after
  // both succeed. An exception before that leaves any earlier system description and its hooks in
  // place.
  d->GetDataTypes()->FIXInvalidFieldDefGroup();
  d->DESCRIPTION_PrepareSystemLocalizeStrings();
  gSystemDescription = std::move(d);
  MeasurementDescriptionHooks().SystemDescription = []() -> IMeasurementDescription* {
    return gSystemDescription.get();
  };
  // The "MeasurementDescription" step of an object path.
  ObjectManagerServices().MeasurementDescription = []() -> TS_Stavix* { return gSystemDescription.get(); };
  // A unit system duplicated or deleted in the system library carries its
  // settings into, or out of, the parameters of the system's data types.
  ModelServices().CopyMeasurementUnitSystem = [](const String& sourceGUID, const String& destGUID) {
    // The lambda captures no description, so it acts on whichever one is current and does nothing
    // when there is none.
    if (gSystemDescription) gSystemDescription->GetDataTypes()->CopyUnitSystem(sourceGUID, destGUID);
  };
  ModelServices().RemoveMeasurementUnitSystem = [](const String& guid) {
    if (gSystemDescription) gSystemDescription->GetDataTypes()->RemoveUnitSystem(guid);
  };
}

void FreeSystemMeasurementDescription() {
  // The hooks are emptied before the object is destroyed, so none of them can lead to it while it
  // is being torn down.
  MeasurementDescriptionHooks().SystemDescription = nullptr;
  ObjectManagerServices().MeasurementDescription = nullptr;
  ModelServices().CopyMeasurementUnitSystem = nullptr;
  ModelServices().RemoveMeasurementUnitSystem = nullptr;
  gSystemDescription.reset();
}

// Null before the first successful load and after FreeSystemMeasurementDescription; the caller
// does not own the result.
TSClass_MeasurementDescription* GetSystemMeasurementDescription() { return gSystemDescription.get(); }

void TSClass_MeasurementDescription::TreeViewUI_CreateChildNodes() {
  // Without both a tree connection and comparison data, no child node is added.
  if (TreeViewUI_HasConnection() && Compare_HasCompareInfo()) TreeViewUI_AddChildClass(GetDataTypes());
}

}  // namespace stavix
