/*
 * Provides the common base of the export methods and the list that holds them. Run wraps the
 * virtual Execute in the before and after events, while the progress and cancel helpers are there
 * for Execute to call. Automation parameters live on the owning list, and a method reaches them
 * through its parent, so a method outside a list behaves as interactive. The list finds methods by
 * index, class or name and creates them from class ids.
 */
#include "exchange/PUB_PublicationMethod.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "objecttree/TSOM_Elementar.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

using namespace Ext_Str;

// ------------------------------------------------------------------ method

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethod, TS_Stavix)

void TSClass_PublicationMethod::InitProperties() {
  inherited::InitProperties();
  // Property numbers are shared along the class chain: 1 to 3 are taken here, so a derived class
  // must not reuse them.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyInt32>(3);
}

bool TSClass_PublicationMethod::Cancelled() const {
  // Either flag is enough: the method's own, or an external one that the caller may attach through
  // CancelFlag.
  return Cancel.load() || (CancelFlag && CancelFlag->load());
}

TSClass_PublicationMethods* TSClass_PublicationMethod::OwnerList() const {
  // Null when the method is in no list. The cast relies on the lookup being made for exactly this
  // class.
  TS_Stavix* owner = GetParentClass(TSClass_PublicationMethods::StaticClassInfo());
  return owner ? static_cast<TSClass_PublicationMethods*>(owner) : nullptr;
}

String TSClass_PublicationMethod::COMParams() const {
  const TSClass_PublicationMethods* list = OwnerList();
  return list ? list->COMParams : String();
}

// Automation mode means nothing more than non-empty parameters; a list with empty COMParams counts
// as interactive.
bool TSClass_PublicationMethod::InCOMMode() const { return !COMParams().empty(); }

String TSClass_PublicationMethod::COMParamValue(const String& name) const {
  StringList lines;
  SplitLines(COMParams(), &lines);
  for (const String& line : lines) {
    const size_t eq = line.find(u'=');
    if (eq == String::npos) continue;
    // The first matching line wins, and names are compared trimmed and without regard to case. The
    // value is all that follows the first "=", blanks included, so "Filter=a=b" gives "a=b". A
    // missing name and an empty value both return an empty string.
    if (SameText(Trim(line.substr(0, eq)), Trim(name))) return line.substr(eq + 1);
  }
  return String();
}

String TSClass_PublicationMethod::GetExecuteCaption() const { return GetMessage(3526); }

void TSClass_PublicationMethod::Run() {
  bool canExecute = true;
  if (OnBeforeExecute) OnBeforeExecute(this, canExecute);
  // A veto skips OnAfterExecute too, as does an exception from Execute. Calling Execute directly
  // bypasses both events.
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
  // Null without an element, so callers must test the result before using it.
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
  // An index out of range gives null, as does an item of another class, which is why the searches
  // below test each result.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_PublicationMethod>() : nullptr;
}

// Returns the first match in list order; an instance of a class derived from cls matches too.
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
  // The class tables are registered first so that the id can be looked up. The inheritance test
  // then rejects ids of other classes and justifies the cast below.
  RegisterAllClassTables();
  const TS_ClassInfo* cls = GetStavixClass(classId);
  if (!cls || !cls->InheritsFrom(TSClass_PublicationMethod::StaticClassInfo())) return nullptr;
  return static_cast<TSClass_PublicationMethod*>(AddClassToCollection(*cls));
}

void TSClass_PublicationMethods::SetupMethods(TPJO_Database* database, TSOM_Elementar* element) {
  MethodImages.clear();
  (void)database;
  (void)element;
}

void AddPublicationMethodClasses() {
  static std::once_flag once;
  // Repeated calls, also from several threads, register the two classes once.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_PublicationMethod::StaticClassInfo());
    AddImplementedClass(TSClass_PublicationMethods::StaticClassInfo());
  });
}

}  // namespace stavix
