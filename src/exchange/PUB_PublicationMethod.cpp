#include "exchange/PUB_PublicationMethod.h"

#include <memory>
#include <mutex>
#include <utility>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "exchange/PUB_Publications.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "objecttree/TSOM_Elementar.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

using namespace Ext_Str;

// ------------------------------------------------------------------ method

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethod, TS_Stavix)

void TSClass_PublicationMethod::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyInt32>(3);
}

bool TSClass_PublicationMethod::Cancelled() const {
  return Cancel.load() || (CancelFlag && CancelFlag->load());
}

TSClass_PublicationMethods* TSClass_PublicationMethod::OwnerList() const {
  TS_Stavix* owner = GetParentClass(TSClass_PublicationMethods::StaticClassInfo());
  return owner ? static_cast<TSClass_PublicationMethods*>(owner) : nullptr;
}

String TSClass_PublicationMethod::COMParams() const {
  const TSClass_PublicationMethods* list = OwnerList();
  return list ? list->COMParams : String();
}

bool TSClass_PublicationMethod::InCOMMode() const { return !COMParams().empty(); }

String TSClass_PublicationMethod::COMParamValue(const String& name) const {
  StringList lines;
  SplitLines(COMParams(), &lines);
  for (const String& line : lines) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    if (SameText(Trim(line.substr(0, eq)), Trim(name))) return line.substr(eq + 1);
  }
  return String();
}

String TSClass_PublicationMethod::GetExecuteCaption() const { return GetMessage(3526); }

void TSClass_PublicationMethod::Run() {
  bool canExecute = true;
  if (OnBeforeExecute) OnBeforeExecute(this, canExecute);
  if (!canExecute) return;
  Execute();
  if (OnAfterExecute) OnAfterExecute(this);
}

void TSClass_PublicationMethod::DoExportProgressBegin(int32_t maxCount) {
  if (OnExportProgressBegin) OnExportProgressBegin(maxCount);
}

void TSClass_PublicationMethod::DoExportProgress(int32_t doneCount, int32_t count, const String& text) {
  if (OnExportProgress) OnExportProgress(doneCount, count, text);
}

void TSClass_PublicationMethod::DoExportProgressEnd() {
  if (OnExportProgressEnd) OnExportProgressEnd(this);
}

TSClass_SQQuery* TSClass_PublicationMethod::ExecutedObjectQuery() const {
  return SOMClass ? SOMClass->ExecutedObjectQueryNeeded() : nullptr;
}

// ------------------------------------------------------------------ method list

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethods, TS_Stavix)

void TSClass_PublicationMethods::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_PublicationMethod>();
}

void TSClass_PublicationMethods::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  COMParams.clear();
  MethodImages.clear();
}

String TSClass_PublicationMethods::GetUserClassName() const { return GetMessage(2277); }

void TSClass_PublicationMethods::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  SetTransformCollectionOptions(options, TSClass_PublicationMethod::StaticClassInfo());
}

TSClass_PublicationMethod* TSClass_PublicationMethods::Method(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_PublicationMethod>() : nullptr;
}

TSClass_PublicationMethod* TSClass_PublicationMethods::FindMethod(const TS_ClassInfo& cls) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_PublicationMethod* m = Method(i); m && m->InheritsFrom(cls)) return m;
  return nullptr;
}

TSClass_PublicationMethod* TSClass_PublicationMethods::FindMethodByName(const String& name) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_PublicationMethod* m = Method(i); m && SameText(m->SOMName(), name)) return m;
  return nullptr;
}

TSClass_PublicationMethod* TSClass_PublicationMethods::AddMethodByClassID(uint16_t classId) {
  RegisterAllClassTables();
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls || !cls->InheritsFrom(TSClass_PublicationMethod::StaticClassInfo())) return nullptr;
  return static_cast<TSClass_PublicationMethod*>(AddClassToCollection(*cls));
}

namespace {

// The built-in kinds in the order the list offers them: the question to the
// element, the class id, the name and hint messages, the icon and, for the
// shape export, its produce mode.
struct TBuiltInMethod {
  bool (*Applies)(const TSOM_Elementar& element);
  uint16_t ClassId;
  uint16_t NameMsg, HintMsg;
  int32_t Icon;
  int ProduceMode;  // -1: none, else a TSHPProduceMode
};

bool IsQueryNode(const TSOM_Elementar& e) {
  return e.NodeKind() == TSOMNodeKind::ObjectQuery || e.NodeKind() == TSOMNodeKind::MesQuery;
}
bool IsDocumentsNode(const TSOM_Elementar& e) {
  return e.NodeKind() == TSOMNodeKind::DocumentElement || e.NodeKind() == TSOMNodeKind::Documents;
}

const TBuiltInMethod kBuiltInMethods[] = {
    {[](const TSOM_Elementar& e) { return e.Publication_CanSendData(); }, 1272, 5359, 8305, 56, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanMesExport(); }, 1249, 7206, 7207, 51, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanSEPExport(); }, 1188, 2374, 2376, 17, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanSHPExport() && IsQueryNode(e); }, 1243, 5754, 5755, 80,
     int(TSHPProduceMode::prod_Points)},
    {[](const TSOM_Elementar& e) { return e.Publication_CanSHPExport() && IsDocumentsNode(e); }, 1243, 5754, 8457,
     103, int(TSHPProduceMode::prod_Lines)},
    {[](const TSOM_Elementar& e) { return e.Publication_CanKABExport(); }, 1244, 7716, 7718, 101, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanCreateDatabaseReport(); }, 1271, 8386, 8303, 138, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanXMLExport(); }, 1248, 5703, 5717, 102, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanAGSExport(); }, 1273, 5416, 5418, 42, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanUnzipDataSequences(); }, 1312, 2796, 2796, 152, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanGroundDescriptionsExport(); }, 1275, 4294, 4294, 152, -1},
    {[](const TSOM_Elementar& e) { return e.Publication_CanGMSExport(); }, 1274, 8381, 8381, 152, -1},
};

}  // namespace

void TSClass_PublicationMethods::SetupMethods(TPJO_Database* database, TSOM_Elementar* element) {
  MethodImages.clear();
  if (!element) return;
  for (const TBuiltInMethod& kind : kBuiltInMethods) {
    if (!kind.Applies(*element)) continue;
    // A kind whose class is not part of this program is not offered.
    TSClass_PublicationMethod* method = AddMethodByClassID(kind.ClassId);
    if (!method) continue;
    method->SetSOMName(GetMessage(kind.NameMsg));
    method->SetMethodHint(GetMessage(kind.HintMsg));
    method->Database = database;
    method->SOMClass = element;
    method->InitMethod();
    if (kind.ProduceMode >= 0) method->SetProduceMode(TSHPProduceMode(kind.ProduceMode));
    MethodImages.push_back({kind.Icon, {}});
  }
  std::shared_ptr<const TSClass_Publications> publications = GlobalPublications();
  if (!publications) return;
  for (int i = 0; i < publications->Count(); ++i) {
    const TSClass_Publication* publication = publications->Publication(i);
    if (!publication || !publication->CheckPublicationConditions(database, element)) continue;
    auto* method = static_cast<TSClass_PublicationMethodUserConfig*>(
        AddClassToCollection(TSClass_PublicationMethodUserConfig::StaticClassInfo()));
    method->SetSOMName(publication->GetUserClassName());
    method->SetMethodHint(publication->MethodHint());
    if (TSClass_Publication* copy = method->PublicationConfig()) {
      copy->AssignClass(publication);
      copy->FileName = publication->FileName;
    }
    method->Database = database;
    method->SOMClass = element;
    TPublicationMethodImage image;
    publication->GetMethodIconImage(image);
    MethodImages.push_back(std::move(image));
  }
}

// ------------------------------------------------------------------ query methods

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportGroundDescriptions, TSClass_PublicationMethod)

String TSClass_PublicationMethodExportGroundDescriptions::GetUserClassName() const { return GetMessage(4294); }

void TSClass_PublicationMethodExportGroundDescriptions::Execute() {
  TSClass_SQQuery* query = ExecutedObjectQuery();
  if (!query) return;
  query->CALCULATION_ExportGroundDescriptions(Database, DescriptionTypeDesc, CancelFlag ? CancelFlag : &Cancel);
}

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodUnzipDataSequences, TSClass_PublicationMethod)

String TSClass_PublicationMethodUnzipDataSequences::GetUserClassName() const { return GetMessage(2796); }

void TSClass_PublicationMethodUnzipDataSequences::Execute() {
  TSClass_SQQuery* query = ExecutedObjectQuery();
  if (!query) return;
  query->CALCULATION_DSBlobConvert(CancelFlag ? CancelFlag : &Cancel);
}

void AddPublicationMethodClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_PublicationMethod::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethods::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethodExportGroundDescriptions::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethodUnzipDataSequences::StaticClassInfo());
  });
}

}  // namespace stavix
