#include "core/TS_Compare.h"

#include "core/TS_Collections.h"

namespace stavix {

using CS = TClassCompareState;

void TS_StavixCompareDeleter::operator()(TS_StavixCompare* p) const { delete p; }

void TS_StavixCompare::Assign(const TS_StavixCompare& source) {
  FCompareClass = source.FCompareClass;
  FCompareResultClass = source.FCompareResultClass;
  FMyCompareResultClass = source.FMyCompareResultClass;
  FCompareState = source.FCompareState;
}

STAVIX_IMPLEMENT_CLASS(TSClass_StavixCompareResult, TS_Stavix)

TS_Stavix* TSClass_StavixCompareResult::ResultNode() const {
  for (int i = 0; i < Count(); ++i)
    if (TS_Stavix* o = ObjectAt(i)) return o;
  return nullptr;
}

// ---------------------------------------------------------------- small helpers

namespace {

TS_StavixCompare& CmpInfo(TS_Stavix* o) { return *o->Compare_StavixCompareNeeded(); }

CS CmpStateOf(const TS_Stavix* o) { return o ? o->Compare_GetCompareState() : CS::ccmpst_Unknown; }

void CmpSetState(TS_Stavix* o, CS state) { CmpInfo(o).FCompareState = state; }

bool CmpIsCollection(const TS_Stavix* o) { return o->CollectionClassType() != nullptr; }

bool CmpAllChildObjectsSame(const TS_Stavix* o) {
  for (TS_Object* item : o->Items())
    if (item->IsObject() && CmpStateOf(static_cast<TS_Stavix*>(item)) != CS::ccmpst_SameClass) return false;
  return true;
}

// The object item at the position, nil when there is none or it is a property.
TS_Stavix* CmpObjectAtOrNull(const TS_Stavix* o, int index) {
  return o && index < o->Count() ? o->ObjectAt(index) : nullptr;
}

// A result node for the compared object, appended to the result parent: an
// empty object of the same class with the compared object's ident and run-time part.
TS_Stavix* NewResultNode(TS_Stavix* compared, TS_Stavix* resultParent) {
  TS_Stavix* node = TS_Stavix::CreateBare(compared->ClassInfo(), resultParent).release();
  resultParent->Insert(node);
  node->FIdent = compared->FIdent;
  node->InitRuntimeFields();
  node->AssignRuntime(compared);
  node->SortID = compared->SortID != 0 ? resultParent->Count() : 0;
  return node;
}

// Two equal result subtrees: every node pair becomes the same and each
// other's counterpart; compared objects are linked where the trees align.
void PairSameTrees(TS_Stavix* n, TS_Stavix* m, TS_Stavix* otherOfN, TS_Stavix* otherOfM) {
  TS_StavixCompare& in = CmpInfo(n);
  TS_StavixCompare& im = CmpInfo(m);
  in.FCompareState = im.FCompareState = CS::ccmpst_SameClass;
  in.FCompareResultClass = m;
  im.FCompareResultClass = n;
  in.FCompareClass = otherOfN;
  im.FCompareClass = otherOfM;
  for (int i = 0; i < n->Count() && i < m->Count(); ++i) {
    TS_Stavix* cn = n->ObjectAt(i);
    TS_Stavix* cm = m->ObjectAt(i);
    if (cn && cm) PairSameTrees(cn, cm, CmpObjectAtOrNull(otherOfN, i), CmpObjectAtOrNull(otherOfM, i));
  }
}

// A node that exists on one side only (state for the descendants given) and
// its placeholder, paired by position as each other's counterparts.
void PairOneSidedTrees(TS_Stavix* n, TS_Stavix* p) {
  TS_StavixCompare& in = CmpInfo(n);
  TS_StavixCompare& ip = CmpInfo(p);
  in.FCompareState = CS::ccmpst_NewChildClass;
  ip.FCompareState = CS::ccmpst_MissingChildClass;
  in.FCompareResultClass = p;
  ip.FCompareResultClass = n;
  in.FCompareClass = nullptr;
  ip.FCompareClass = nullptr;
  for (int i = 0; i < n->Count() && i < p->Count(); ++i) {
    TS_Stavix* cn = n->ObjectAt(i);
    TS_Stavix* cp = p->ObjectAt(i);
    if (cn && cp) PairOneSidedTrees(cn, cp);
  }
}

// Upward propagation after a node became the same: ancestors whose only
// difference was in their children become the same too.
void PropagateSameUpwards(TS_Stavix* node) {
  for (TS_Stavix* a = node ? node->ParentStavix : nullptr; a; a = a->ParentStavix) {
    if (!a->Compare_HasCompareInfo() || CmpStateOf(a) != CS::ccmpst_SameClassChildsDifferent) return;
    if (!CmpAllChildObjectsSame(a)) return;
    CmpSetState(a, CS::ccmpst_SameClass);
  }
}

// Order check of two counterparts: their parent collections hold the same
// items, but the compared objects behind them differ in order.
void CheckItemsOrder(TS_Stavix* n, TS_Stavix* m) {
  TS_Stavix* pn = n ? n->ParentStavix : nullptr;
  TS_Stavix* pm = m ? m->ParentStavix : nullptr;
  if (!pn || !pm || !pn->Compare_HasCompareInfo() || !pm->Compare_HasCompareInfo()) return;
  if (!CmpIsCollection(pn) || !CmpIsCollection(pm) || !CmpAllChildObjectsSame(pn) || !CmpAllChildObjectsSame(pm)) return;
  TS_Stavix* on = pn->Compare_CompareInfo()->FCompareClass;
  TS_Stavix* om = pm->Compare_CompareInfo()->FCompareClass;
  if (!on || !om || TS_Stavix::IsIdenticalOneWay(on, om)) return;
  // Only a collection whose order carries meaning differs by order alone.
  if (!on->CollectionOrderImportant()) return;
  CmpSetState(pn, CS::ccmpst_DifferentItemsOrder);
  CmpSetState(pm, CS::ccmpst_DifferentItemsOrder);
}

// The matching object of a child that is not a collection item: the first
// child object of the other side with the same ident and exactly the same
// class that is not matched yet.
TS_Stavix* FindIdentMatch(TS_Stavix* x, TS_Stavix* other) {
  for (TS_Object* item : other->Items()) {
    if (!item->IsObject() || item->FIdent != x->FIdent) continue;
    auto* y = static_cast<TS_Stavix*>(item);
    if (&y->ClassInfo() == &x->ClassInfo() && !y->Compare_HasCompareInfo()) return y;
  }
  return nullptr;
}

void CmpWalk(TS_Stavix* l, TS_Stavix* r, TS_Stavix* a, int pass, TS_Stavix* b) {
  const bool bothCollections = CmpIsCollection(l) && CmpIsCollection(r);
  // The loop reads the item list by index: a walk never changes the compared objects.
  for (int i = 0; i < l->Count(); ++i) {
    TS_Object* item = l->At(i);
    if (item->IsProperty()) {
      a->Insert(static_cast<TS_Property*>(item)->Clone().release());
      continue;
    }
    auto* x = static_cast<TS_Stavix*>(item);
    if (x->Compare_HasCompareInfo()) {
      // Matched in the first pass: walk on where the pair differs.
      TS_StavixCompare& ix = *x->Compare_CompareInfo();
      if (ix.FCompareState != CS::ccmpst_SameClass && ix.FCompareClass && ix.FMyCompareResultClass &&
          ix.FCompareResultClass)
        CmpWalk(x, ix.FCompareClass, ix.FMyCompareResultClass, pass, ix.FCompareResultClass);
      continue;
    }
    TS_Stavix* n = NewResultNode(x, a);
    bool itemsEqual = false;
    TS_Stavix* y = nullptr;
    if (bothCollections) {
      y = x->FindCollectionCompareItem(r, itemsEqual);
    } else {
      y = FindIdentMatch(x, r);
      if (y) itemsEqual = TS_Stavix::IsIdenticalOneWay(x, y);
    }
    if (y) {
      TS_Stavix* m = NewResultNode(y, b);
      TS_StavixCompare& ix = CmpInfo(x);
      TS_StavixCompare& iy = CmpInfo(y);
      ix.FCompareClass = y;
      ix.FCompareResultClass = m;
      ix.FMyCompareResultClass = n;
      iy.FCompareClass = x;
      iy.FCompareResultClass = n;
      iy.FMyCompareResultClass = m;
      if (itemsEqual) {
        n->AssignClass(x);
        m->AssignClass(y);
        ix.FCompareState = iy.FCompareState = CS::ccmpst_SameClass;
        PairSameTrees(n, m, y, x);
      } else {
        const CS state = TS_Stavix::PropertiesEqualOneWay(x, y) && TS_Stavix::PropertiesEqualOneWay(y, x)
                             ? CS::ccmpst_SameClassChildsDifferent
                             : CS::ccmpst_SameClassPropsDifferent;
        ix.FCompareState = iy.FCompareState = state;
        TS_StavixCompare& in = CmpInfo(n);
        TS_StavixCompare& im = CmpInfo(m);
        in.FCompareState = im.FCompareState = state;
        in.FCompareClass = y;
        im.FCompareClass = x;
        in.FCompareResultClass = m;
        im.FCompareResultClass = n;
        CmpWalk(x, y, n, pass, m);
      }
    } else {
      n->AssignClass(x);
      TS_Stavix* p = NewResultNode(x, b);
      p->AssignClass(x);
      PairOneSidedTrees(n, p);
      CmpSetState(n, CS::ccmpst_NewClass);
      CmpSetState(p, CS::ccmpst_MissingClass);
      p->Compare_CompareInfo()->FCompareClass = x;
      // Mark the object as handled so that the other pass does not match it again.
      TS_StavixCompare& ix = CmpInfo(x);
      ix.FCompareState = CS::ccmpst_NewClass;
      ix.FMyCompareResultClass = n;
      ix.FCompareResultClass = p;
    }
  }
  // Same items at other positions: a difference of order only where the order
  // matters. A collection whose own properties differ keeps that state.
  if (pass == 2 && bothCollections && CmpStateOf(a) == CS::ccmpst_SameClassChildsDifferent && CmpAllChildObjectsSame(a)) {
    if (l->CollectionOrderImportant()) {
      CmpSetState(a, CS::ccmpst_DifferentItemsOrder);
      CmpSetState(b, CS::ccmpst_DifferentItemsOrder);
    } else {
      CmpSetState(a, CS::ccmpst_SameClass);
      CmpSetState(b, CS::ccmpst_SameClass);
      PropagateSameUpwards(a);
      PropagateSameUpwards(b);
    }
  }
  a->SetDefaults();
  b->SetDefaults();
}

// Clears the counterpart link of the node and of its descendants.
void ClearCounterparts(TS_Stavix* node) {
  if (node->Compare_HasCompareInfo()) node->Compare_CompareInfo()->FCompareResultClass = nullptr;
  for (TS_Object* item : node->Items())
    if (item->IsObject()) ClearCounterparts(static_cast<TS_Stavix*>(item));
}

// A container that lists an object without owning it.
struct BorrowingContainer {
  StavixPtr<TS_Stavix> box = TS_Stavix::CreateBare(TS_Stavix::StaticClassInfo(), nullptr);
  explicit BorrowingContainer(TS_Stavix* o) { box->Insert(o); }
  ~BorrowingContainer() { box->DeleteAll(); }
};

// Replaces the items and comparison information of a result node by those
// of another node (whose items move over).
void TakeOverNode(TS_Stavix* node, TS_Stavix* from) {
  node->FreeAll();
  while (from->Count() > 0) node->MoveCollectionItemFrom(*from, 0);
  if (from->Compare_HasCompareInfo())
    node->Compare_StavixCompareNeeded()->Assign(*from->Compare_CompareInfo());
  else
    node->FStavixCompare.reset();
}

}  // namespace

// ---------------------------------------------------------------- TS_Stavix operations

TClassCompareState TS_Stavix::Compare_GetCompareState() const {
  return FStavixCompare ? FStavixCompare->FCompareState : CS::ccmpst_Unknown;
}

TS_StavixCompare* TS_Stavix::Compare_StavixCompareNeeded() {
  if (!FStavixCompare) FStavixCompare.reset(new TS_StavixCompare());
  return FStavixCompare.get();
}

void TS_Stavix::Compare_StavixCompareClear() {
  FStavixCompare.reset();
  for (TS_Object* item : items_)
    if (item->IsObject()) static_cast<TS_Stavix*>(item)->Compare_StavixCompareClear();
}

TS_Stavix* TS_Stavix::Compare_FindParentClass(TClassCompareState state) const {
  for (TS_Stavix* p = ParentStavix; p; p = p->ParentStavix) {
    if (!p->Compare_HasCompareInfo()) return nullptr;
    if (p->Compare_GetCompareState() == state) return p;
  }
  return nullptr;
}

bool TS_Stavix::Compare_CanShowDifferenceDetails() const {
  if (GetDisplayCompareFrame()) return true;
  const bool collection = CollectionClassType() != nullptr || CollectionPropertyClass() != 0;
  if (!collection) return !FStavixCompare || FStavixCompare->FCompareState != CS::ccmpst_SameClassChildsDifferent;
  return Compare_GetCompareState() == CS::ccmpst_DifferentItemsOrder;
}

TS_Stavix* TS_Stavix::FindCollectionCompareItem(TS_Stavix* otherCollection, bool& itemsEqual) {
  itemsEqual = false;
  if (!otherCollection) return nullptr;
  String id;
  const bool byKey = CollectionCompareItemID(id);
  for (TS_Object* item : otherCollection->Items()) {
    if (!item->IsObject()) continue;
    auto* y = static_cast<TS_Stavix*>(item);
    // Items of another class never match.
    if (y == this || y->Compare_HasCompareInfo() || &y->ClassInfo() != classInfo_) continue;
    if (byKey) {
      String otherId;
      if (!y->CollectionCompareItemID(otherId) || otherId != id) continue;
      itemsEqual = IsIdenticalOneWay(this, y);
      return y;
    }
    if (IsIdenticalOneWay(this, y)) {
      itemsEqual = true;
      return y;
    }
  }
  return nullptr;
}

bool TS_Stavix::IsDuplicateCollectionItem() {
  if (!ParentStavix) return false;
  for (TS_Object* item : ParentStavix->Items()) {
    if (item == this || !item->IsObject()) continue;
    auto* other = static_cast<TS_Stavix*>(item);
    if (&other->ClassInfo() == classInfo_ && Compare_ClassIdenticalWith(other)) return true;
  }
  return false;
}

void TS_Stavix::Compare_CompareClasses(TS_Stavix* other, TS_Stavix* leftRoot, TS_Stavix* rightRoot) {
  if (!other || !leftRoot || !rightRoot) return;
  {
    BorrowingContainer left(this);
    BorrowingContainer right(other);
    // The compared objects carry comparison information only during the run.
    struct ClearInfo {
      TS_Stavix *a, *b;
      ~ClearInfo() {
        a->Compare_StavixCompareClear();
        b->Compare_StavixCompareClear();
      }
    } clear{this, other};
    CmpWalk(left.box.get(), right.box.get(), leftRoot, 1, rightRoot);
    CmpWalk(right.box.get(), left.box.get(), rightRoot, 2, leftRoot);
  }
  leftRoot->ParentStavix = ParentStavix;
  rightRoot->ParentStavix = other->ParentStavix;
}

void TS_Stavix::Compare_AssignCompareRightClass(TS_Stavix* counterpart) {
  TS_Stavix* m = counterpart;
  if (!m || !FStavixCompare || !m->FStavixCompare) return;
  TS_Stavix* objOther = FStavixCompare->FCompareClass;  // on the counterpart's side
  TS_Stavix* objOwn = m->FStavixCompare->FCompareClass;  // on this node's side
  if (!objOther || !objOwn) return;
  objOwn->AssignClass(objOther);
  // This side's object is compared with the other side's (not the reverse),
  // so that the nodes this node takes over point to the compared objects on
  // the other side, as every result node does, and the counterpart's to this side's.
  auto rootOwn = TS_Stavix::CreateRoot<TSClass_StavixCompareResult>();
  auto rootOther = TS_Stavix::CreateRoot<TSClass_StavixCompareResult>();
  objOwn->Compare_CompareClasses(objOther, rootOwn.get(), rootOther.get());
  TS_Stavix* nodeOwn = rootOwn->ResultNode();
  TS_Stavix* nodeOther = rootOther->ResultNode();
  if (nodeOwn) TakeOverNode(this, nodeOwn);
  if (nodeOther) TakeOverNode(m, nodeOther);
  Compare_StavixCompareNeeded()->FCompareResultClass = m;
  m->Compare_StavixCompareNeeded()->FCompareResultClass = this;
  CheckItemsOrder(this, m);
  PropagateSameUpwards(this);
  PropagateSameUpwards(m);
}

void TS_Stavix::Compare_SynchronizeRightClass(TS_Stavix* counterpart) {
  TS_Stavix* m = counterpart;
  if (!m) return;
  switch (Compare_GetCompareState()) {
    case CS::ccmpst_SameClassChildsDifferent:
    case CS::ccmpst_SameClassPropsDifferent:
    case CS::ccmpst_MissingClass:
    case CS::ccmpst_DifferentItemsOrder: {
      TS_Stavix* objOther = FStavixCompare->FCompareClass;
      if (!objOther) return;
      if (Compare_GetCompareState() == CS::ccmpst_MissingClass &&
          !(m->FStavixCompare && m->FStavixCompare->FCompareClass)) {
        // The object exists only on the counterpart's side: add a copy of it on this side.
        TS_Stavix* mParent = m->ParentStavix;
        if (!mParent || !mParent->FStavixCompare || !mParent->FStavixCompare->FCompareClass) return;
        TS_Stavix* copy = mParent->FStavixCompare->FCompareClass->AddClassCopyToCollection(*objOther);
        copy->FIdent = objOther->FIdent;  // so that the copy and its original match by ident
        m->Compare_StavixCompareNeeded()->FCompareClass = copy;
      }
      Compare_AssignCompareRightClass(m);
      return;
    }
    case CS::ccmpst_NewClass: {
      // The object exists only on this side: remove it there.
      if (!m->FStavixCompare) return;
      TS_Stavix* obj = m->FStavixCompare->FCompareClass;
      if (!obj || !obj->ParentStavix) return;
      // Freed out of its parent alone: the siblings keep their sort ids, so
      // children not shown as nodes (sort id 0) stay hidden.
      obj->ParentStavix->FreeI(obj);
      m->FStavixCompare->FCompareClass = nullptr;
      CmpSetState(this, CS::ccmpst_SameClass);
      CmpSetState(m, CS::ccmpst_SameClass);
      CheckItemsOrder(this, m);
      PropagateSameUpwards(this);
      PropagateSameUpwards(m);
      // The node and its descendants were paired with the placeholder's
      // subtree: once that is freed, they have no counterpart any more.
      ClearCounterparts(this);
      if (m->ParentStavix) m->ParentStavix->FreeI(m);
      return;
    }
    default:
      return;
  }
}

}  // namespace stavix
