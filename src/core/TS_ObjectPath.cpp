// Object paths, their resolution on persistent objects, the object-interface
// entry points through the application root, and the navigation helpers of
// persistent objects over their own object tree.
#include "core/TS_ObjectPath.h"

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"

namespace stavix {

// Finds objects in a tree of persistent objects, either by class or by following a path of named
// steps. A path starts at the application root. API_ReadObject checks that first step and lets
// ObjectPathResolve walk the others, each found object looking up the next step among its
// children. API_InsertObject resolves all but the last step and asks the object found to insert
// what the last one names. Failures are mostly not thrown to the caller but written as state and
// message into the step concerned, where HasStateMessage finds them.
STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectPathItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectPathItems, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixObjectPath, TS_Stavix)

// ---------------------------------------------------------------- navigation helpers

bool TS_Stavix::IsClassType(uint16_t classId) const {
  // An unknown class id counts as no match. Derived classes match as well, since inheritance is
  // tested.
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls && InheritsFrom(*cls);
}

namespace {

// Depth-first over the child objects; a match's subtree is not entered; the last match wins.
void FindLastMatch(const TS_Stavix& o, const TS_ClassInfo& cls, TS_Stavix*& last) {
  for (TS_Object* item : o.Items()) {
    if (!item->IsObject()) continue;
    auto* c = static_cast<TS_Stavix*>(item);
    if (c->InheritsFrom(cls))
      last = c;
    else
      FindLastMatch(*c, cls, last);
  }
}

// A direct match ends the loop and beats anything found deeper in earlier children. If there are
// only deeper matches, the last one wins, because each later result replaces the one before.
TS_Stavix* FindByUserClassName(const TS_Stavix& o, const TS_ClassInfo& cls, StringView name, bool recursive) {
  TS_Stavix* result = nullptr;
  for (TS_Object* item : o.Items()) {
    if (!item->IsObject()) continue;
    auto* c = static_cast<TS_Stavix*>(item);
    if (c->InheritsFrom(cls) && SameText(c->GetUserClassName(), name)) {
      result = c;
      break;
    }
    if (recursive)
      if (TS_Stavix* r = FindByUserClassName(*c, cls, name, true)) result = r;
  }
  return result;
}

}  // namespace

TS_Stavix* TS_Stavix::FindClass(const TS_ClassInfo& cls) {
  // The object itself comes first. Only if it does not match is its subtree searched, where the
  // last match counts, not the first.
  if (InheritsFrom(cls)) return this;
  TS_Stavix* last = nullptr;
  FindLastMatch(*this, cls, last);
  return last;
}

TS_Stavix* TS_Stavix::FindClass(uint16_t classId) {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? FindClass(*cls) : nullptr;
}

// Looks at direct children only and returns the first match, while FindClass goes deeper and
// returns the last.
TS_Stavix* TS_Stavix::FindChildClass(const TS_ClassInfo& cls) const {
  for (TS_Object* item : items_)
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->InheritsFrom(cls)) return static_cast<TS_Stavix*>(item);
  return nullptr;
}

TS_Stavix* TS_Stavix::FindChildClass(uint16_t classId) const {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? FindChildClass(*cls) : nullptr;
}

TS_Stavix* TS_Stavix::FindChildClassByUserClassName(const TS_ClassInfo& cls, StringView name, bool recursive) const {
  return FindByUserClassName(*this, cls, name, recursive);
}

// Follows idents from child to child up to and including lastIndex: {3, 1} with lastIndex 1 gives
// item 1 of item 3. A negative lastIndex returns this object.
TS_Object* TS_Stavix::FindChildClassPath(const std::vector<uint8_t>& idents, int lastIndex) const {
  const TS_Stavix* current = this;
  TS_Object* found = const_cast<TS_Stavix*>(this);
  for (int i = 0; i <= lastIndex; ++i) {
    // Reached with no current object when the previous step found a property. A property can
    // therefore only be the end of a path, never a step in between.
    if (!current || size_t(i) >= idents.size()) return nullptr;
    found = current->GetObject(idents[size_t(i)]);
    if (!found) return nullptr;
    current = found->IsObject() ? static_cast<TS_Stavix*>(found) : nullptr;
  }
  return found;
}

// Calls the procedure for the object before its children. The procedure must not add or remove
// siblings of the object it is given, because the parent is still looping over its items.
void TS_Stavix::ProcessClass(const TS_ClassInfo& cls, const std::function<void(TS_Stavix*, void*)>& procedure,
                             void* data) {
  if (InheritsFrom(cls)) procedure(this, data);
  for (TS_Object* item : items_)
    if (item->IsObject()) static_cast<TS_Stavix*>(item)->ProcessClass(cls, procedure, data);
}

TS_Stavix* TS_Stavix::GetParentClass(const TS_ClassInfo& cls) const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p->InheritsFrom(cls)) return p;
  return nullptr;
}

TS_Stavix* TS_Stavix::GetParentClass(uint16_t classId) const {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? GetParentClass(*cls) : nullptr;
}

TS_Stavix* TS_Stavix::GetParentGraphicElementar() const {
  constexpr uint16_t kClassIdGraphicElementar = 110;
  constexpr uint16_t kClassIdSectionScene = 221;
  // A graphic element above this object at any distance is preferred. The section scene is only
  // asked for its frame info handler if there is none.
  if (TS_Stavix* element = GetParentClass(kClassIdGraphicElementar)) return element;
  if (const TS_Stavix* scene = GetParentClass(kClassIdSectionScene)) return scene->GetFrameInfoHandler();
  return nullptr;
}

TS_Stavix* TS_Stavix::GetParentClassSelf(const TS_ClassInfo& cls) {
  return InheritsFrom(cls) ? this : GetParentClass(cls);
}

bool TS_Stavix::HasClassAsParent(const TS_Stavix* object) const {
  // Compares identity, not class, and starts at the parent, so an object is not its own parent.
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (p == object) return true;
  return false;
}

TS_Stavix* TS_Stavix::FindParentClassChild(const TS_ClassInfo& cls) const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix)
    if (TS_Stavix* r = p->FindClass(cls)) return r;
  return nullptr;
}

TS_Stavix* TS_Stavix::FindParentClassChild(uint16_t classId) const {
  const TS_ClassInfo* cls = GetStavixClass(classId);
  return cls ? FindParentClassChild(*cls) : nullptr;
}

// Hands all items over to the destination. It must be a different object, as inserting into the
// list being looped over would break the loop.
void TS_Stavix::MoveStructureTo(TS_Stavix& destination) {
  for (TS_Object* item : items_) {
    destination.Insert(item);
    // Objects need their new parent set, or searches up the tree would still lead to the old one.
    if (item->IsObject()) static_cast<TS_Stavix*>(item)->ParentStavix = &destination;
  }
  // The items now belong to the destination, so the list is emptied without freeing them.
  items_.clear();
}

// ---------------------------------------------------------------- path resolution

TS_Stavix* TS_Stavix::ObjectPathResolve(TSClass_StavixObjectPath& path, int index) {
  // Step by step; each found object resolves the next step.
  TS_Stavix* current = this;
  for (;; ++index) {
    TSClass_StavixObjectPathItem* step = path.Step(index);
    if (!step) return nullptr;
    uint16_t classId;
    try {
      // Steps name classes without the prefix, so "Foo" is looked up as "TSClass_Foo".
      classId = GetStavixClassGUID(u"TSClass_" + step->StavixClassName());
    } catch (const std::exception&) {
      step->SetStateInvalidClassName();
      return nullptr;
    }
    TS_Stavix* found;
    try {
      found = current->ObjectPathFindItem(classId, *step);
    } catch (const std::exception& e) {
      step->SetState(cpts_Exception, ExceptionMessage(e));
      return nullptr;
    }
    if (!found) return nullptr;
    // The object found for the last step decides itself what to return, through
    // ObjectPathLastItem. With 3 steps this happens at index 2.
    if (index + 1 == path.StepCount()) return found->ObjectPathLastItem(*step);
    current = found;
  }
}

// Works in two ways. A collection demands its own item class and picks the item by identifier,
// while any other object returns its first child of the wanted class and ignores the identifier.
TS_Stavix* TS_Stavix::ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step) {
  if (const TS_ClassInfo* itemClass = CollectionClassType()) {
    uint16_t itemClassId = 0;
    try {
      itemClassId = GetStavixClassGUID(itemClass->Name);
    } catch (const EStavixError&) {
      itemClassId = 0;  // an item class without identifier matches no step
    }
    // The ids must be equal here, so naming a base or derived class of the item class fails. The
    // search outside collections accepts derived classes.
    if (itemClassId == 0 || itemClassId != classId) {
      step.SetStateInvalidChildClassName(ClassName());
      return nullptr;
    }
    const String id = step.StavixObjectIdentifier();
    // An empty identifier matches no item, not even one whose own identifier is empty, and ends in
    // the invalid identifier state.
    if (!id.empty()) {
      const bool exact = step.CaseSensitiveIdentifier();
      for (TS_Object* item : items_) {
        if (!item->IsObject()) continue;
        auto* c = static_cast<TS_Stavix*>(item);
        const String itemId = c->GetObjectPathCollectionItemIdentifier();
        if (exact ? itemId == id : SameText(itemId, id)) {
          step.SetState(cpts_Successful, String());
          return c;
        }
      }
    }
    step.SetStateInvalidObjectIdentifier();
    return nullptr;
  }
  for (TS_Object* item : items_)
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->IsClassType(classId)) {
      step.SetState(cpts_Successful, String());
      return static_cast<TS_Stavix*>(item);
    }
  step.SetStateInvalidChildClassName(ClassName());
  return nullptr;
}

TS_Stavix* TS_Stavix::ObjectPathLastItem(TSClass_StavixObjectPathItem& step) {
  (void)step;
  // By default the end of a path is the object itself.
  return this;
}

void TS_Stavix::ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step, const Variant& data) {
  (void)classId;
  (void)data;
  // The default refuses every insertion and reports it in the step, if one is given.
  if (step) step->SetStateInvalidInsertObject(ClassName());
}

// ---------------------------------------------------------------- path classes

void TSClass_StavixObjectPathItem::InitProperties() {
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  InitVariantStavixClass(4);
  // The state starts as unknown until a resolution sets it. SetState writes property 5 together
  // with the message in property 6.
  if (InitProperty<TS_PropertyByte>(5)) SetPVByte(5, cpts_Unknown);
  InitProperty<TS_PropertyString>(6);
}

void TSClass_StavixObjectPathItem::InitRuntimeFields() { StavixClassInstance.reset(); }

void TSClass_StavixObjectPathItem::FreeRuntimeFields() {
  // The instance is moved out first, so the member is already empty while the object is being
  // destroyed and nothing can reach it through this step.
  StavixPtr<TS_Stavix> instance = std::move(StavixClassInstance);
  StavixClassInstance = nullptr;
  instance.reset();
}

void TSClass_StavixObjectPathItem::SetState(TStavixObjectPathItemState state, const String& message) {
  SetPVByte(5, uint8_t(state));
  // Success passes an empty message, which wipes the text of an earlier failure.
  SetPVString(6, message);
}

void TSClass_StavixObjectPathItem::SetStateInvalidClassName() {
  SetState(cpts_InvalidClassName, GetMessageFmt(4697, {StavixClassName()}));
}

void TSClass_StavixObjectPathItem::SetStateInvalidObjectIdentifier() {
  SetState(cpts_InvalidObjectIdentifier, GetMessageFmt(4699, {StavixObjectIdentifier()}));
}

static String BehindFirstUnderscore(const String& className) {
  size_t p = className.find(u'_');
  // Turns "TSClass_Foo" into "Foo", the form used in steps. Only the first underscore counts, and
  // a name without one gives an empty string.
  return p == String::npos ? String() : className.substr(p + 1);
}

void TSClass_StavixObjectPathItem::SetStateInvalidChildClassName(const String& parentClassName) {
  // Shares its state value with SetStateInvalidClassName, so only the message tells an unknown
  // class from one that does not fit below the parent.
  SetState(cpts_InvalidClassName,
           GetMessageFmt(4698, {StavixClassName(), BehindFirstUnderscore(parentClassName)}));
}

void TSClass_StavixObjectPathItem::SetStateInvalidInsertObject(const String& parentClassName) {
  SetState(cpts_InvalidInsertObject,
           GetMessageFmt(4700, {StavixClassName(), BehindFirstUnderscore(parentClassName)}));
}

void TSClass_StavixObjectPathItems::InitProperties() { LoadClassCollection<TSClass_StavixObjectPathItem>(); }

void TSClass_StavixObjectPathItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The base fills the options first, then the item class is set, so the base cannot overwrite it.
  TS_Stavix::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_StavixObjectPathItem::StaticClassInfo();
}

TSClass_StavixObjectPathItem* TSClass_StavixObjectPathItems::Step(int index) const {
  TS_Object* o = CollectionItemClass(index);
  // Gives null for a bad position as well as for an item that is not an object, so callers have to
  // test the result.
  if (!o || !o->IsObject()) return nullptr;
  return static_cast<TS_Stavix*>(o)->As<TSClass_StavixObjectPathItem>();
}

void TSClass_StavixObjectPath::InitProperties() { InitStavixClass<TSClass_StavixObjectPathItems>(1); }

TSClass_StavixObjectPathItem* TSClass_StavixObjectPath::AddPathItem(const String& className,
                                                                    const String& objectIdentifier,
                                                                    bool caseSensitive) {
  // The cast holds because the collection is asked for exactly this class. The step stays in the
  // collection and the caller only borrows it.
  auto* step = static_cast<TSClass_StavixObjectPathItem*>(
      ObjectPathItems()->AddClassToCollection(TSClass_StavixObjectPathItem::StaticClassInfo()));
  step->SetStavixClassName(className);
  step->SetStavixObjectIdentifier(objectIdentifier);
  step->SetCaseSensitiveIdentifier(caseSensitive);
  return step;
}

bool TSClass_StavixObjectPath::HasStateMessage(String& message) const {
  // Reports the first step with a message. If there is none, the caller's string is left
  // unchanged.
  for (int i = 0; i < StepCount(); ++i)
    if (TSClass_StavixObjectPathItem* s = Step(i); s && !s->PathItemStateMessage().empty()) {
      message = s->PathItemStateMessage();
      return true;
    }
  return false;
}

// ---------------------------------------------------------------- object interface through the application root

TS_ObjectPathHooks& ObjectPathHooks() {
  // Created on the first call and then shared by all callers, so whatever is installed in it
  // applies everywhere.
  static TS_ObjectPathHooks hooks;
  return hooks;
}

// True means that step 0 exists and names the application root, which API_ReadObject relies on
// when it uses that step without a test.
bool API_CheckApplicationPath(TSClass_StavixObjectPath& path) {
  if (path.StepCount() == 0) {
    // An empty path has no step to carry the error, so one without a name is added for it.
    path.AddPathItem(String())->SetStateInvalidClassName();
    return false;
  }
  TSClass_StavixObjectPathItem* first = path.Step(0);
  if (!first) return false;
  if (SameText(first->StavixClassName(), kApplicationRootStepName)) {
    first->SetState(cpts_Successful, String());
    return true;
  }
  first->SetStateInvalidClassName();
  return false;
}

TS_Stavix* API_ReadObject(TSClass_StavixObjectPath& path) {
  if (!API_CheckApplicationPath(path)) return nullptr;
  auto& root = ObjectPathHooks().ApplicationRoot;
  TS_Stavix* app = root ? root() : nullptr;
  if (!app) return nullptr;
  // Step 0 stands for the root itself. A path of one step therefore ends there, and longer ones
  // are resolved from index 1.
  if (path.StepCount() == 1) return app->ObjectPathLastItem(*path.Step(0));
  return app->ObjectPathResolve(path, 1);
}

// For the path root, A, B the step B is taken off, root and A are resolved, B is put back, and A
// is asked to insert a B.
void API_InsertObject(TSClass_StavixObjectPath& path, const Variant& data) {
  if (!API_CheckApplicationPath(path)) return;
  TSClass_StavixObjectPathItems* steps = path.ObjectPathItems();
  if (steps->Count() < 2) {
    // Nothing above the root to insert into: a step without class name says so.
    path.AddPathItem(String())->SetStateInvalidClassName();
    return;
  }
  // Takes the step out of the collection without freeing it, so that API_ReadObject sees only the
  // path to the target.
  TS_Object* lastItem = steps->AtDelete(steps->Count() - 1);
  auto* last = lastItem->IsObject() ? static_cast<TS_Stavix*>(lastItem)->As<TSClass_StavixObjectPathItem>() : nullptr;
  TS_Stavix* target = nullptr;
  uint16_t classId = 0;
  {
    // The last step goes back to the end of the path in every case.
    struct PutBack {
      TSClass_StavixObjectPathItems* steps;
      TS_Object* item;
      // Runs at the end of the block and also on the early return. The path is thus complete again
      // before ObjectPathInsertObject is called.
      ~PutBack() { steps->Insert(item); }
    } putBack{steps, lastItem};
    if (!last) return;
    try {
      // The class name is checked before the target is searched, so an unknown one is reported in
      // the last step and no lookup takes place.
      classId = GetStavixClassGUID(u"TSClass_" + last->StavixClassName());
      target = API_ReadObject(path);
    } catch (const std::exception&) {
      last->SetStateInvalidClassName();
      target = nullptr;
    }
  }
  // No message is added here, since the failed lookup has left its state in the step concerned.
  if (!target) return;
  try {
    target->ObjectPathInsertObject(classId, last, data);
  } catch (const std::exception& e) {
    // An exception during the insertion ends here too, and its text goes into the last step.
    last->SetState(cpts_Exception, ExceptionMessage(e));
  }
}

// Hands the path classes defined here to the class registry, along with the three classes of the
// object tree.
void AddCoreTreeAndPathClasses() {
  AddImplementedClass(TSClass_StavixTree::StaticClassInfo());
  AddImplementedClass(TSClass_StavixTreeNodes::StaticClassInfo());
  AddImplementedClass(TSClass_StavixTreeNode::StaticClassInfo());
  AddImplementedClass(TSClass_StavixObjectPath::StaticClassInfo());
  AddImplementedClass(TSClass_StavixObjectPathItems::StaticClassInfo());
  AddImplementedClass(TSClass_StavixObjectPathItem::StaticClassInfo());
}

}  // namespace stavix
