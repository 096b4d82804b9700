// Structural edits of the graphic document: groups, merged groups and
// converted frames, duplicates, deletions, the clipboard, moves by offsets,
// typed-in coordinates, the page size and the active page.
#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "graphics/GfxMetafile.h"
#include "graphics/MetafilePlay.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_DrawLine.h"
#include "graphics/TS_DrawPolyLine.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicPage.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditHelpers.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"
#include "layouts/TS_MObjectFrame.h"
#include "layouts/TS_MultiSelectedObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "objecttree/TSOM_Elementar.h"
#include "platform/Clipboard.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQueries.h"

namespace stavix {

using edit::KindOf;
using edit::Selected;

namespace {

// CreateGroup sets this style bit on the members and DestroyGroup removes it;
// EnableDisableGroupElements switches it for members of an existing group.
constexpr uint16_t kStyleNotSelectable = 64;
// The clipboard formats of pictures.
constexpr char16_t kMetafilePictFormat[] = u"CF_METAFILEPICT";
constexpr char16_t kEnhMetafileFormat[] = u"CF_ENHMETAFILE";
// A pasted element stream or picture larger than this is refused.
constexpr size_t kMaxPasteBytes = 64u << 20;

// Guards gLayoutElementFormat; the accessors below copy the string under it, so no reference
// escapes the lock.
std::mutex gClipboardFormatMutex;
String gLayoutElementFormat;


// Null for a null element as well as for one that is not a group.
TSClass_GraphicGroup* AsGroup(TSClass_GraphicElementar* e) { return dynamic_cast<TSClass_GraphicGroup*>(e); }

// A device length of the editor's screen in page units, rounded.
int32_t ScreenPixels(const TWO_System& World, int32_t Pixels) {
  // The sign is dropped, so callers get a plain distance whichever way the axis runs.
  return int32_t(std::lround(std::fabs(World.ConToW(Pixels))));
}

// Writes a caught error to the document's exception lines. The clipboard copy uses it so that one
// failing format does not stop the other.
void LogSwallowed(TSClass_Graphic& g, const std::exception& e) {
  std::vector<String> lines;
  GetErrorList(e, lines);
  g.AddExceptionLines(lines);
}

// Finishes a new group or frame: its extent and world coordinates, the undo
// step under that text, and the element selected alone.
void PlaceNewGroup(TSClass_Graphic& g, TSClass_GraphicGroup& group, uint16_t undoText) {
  group.SetExtention();
  group.CalcWorldCoord();
  g.IsBadGraph = true;
  g.StoreToBackStream(undoText);
  // The element is set before the notification that reports it as the single selection.
  g.Q4_SelectedElement = &group;
  g.Q4_SelectionChangedToOne();
}

}  // namespace

// ----------------------------------------------------------------------------- groups

bool TSClass_Graphic::CanCreateGroup() const {
  int32_t c = 0;
  // The count c is filled by the call and not needed here; the multiple selection decides whether
  // its elements fit into a group.
  return CanEdit() && Q4_CountSelected > 1 && Q4_MultiSelected()->CanCreateGroup(c);
}

// Moves the selected elements, not copies of them, into a new group on the active layer. The group
// takes the joint extent of the selection, which is also returned in AInvRect for the redraw.
void TSClass_Graphic::CreateGroup(TRect& AInvRect) {
  TSClass_MultiSelectedObjects* multi = Q4_MultiSelected();
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects || multi->SelectedObjects.empty()) return;
  multi->GetExtRSumme(AInvRect);
  auto* group =
      static_cast<TSClass_GraphicGroup*>(objects->AddClassToCollection(TSClass_GraphicGroup::StaticClassInfo()));
  group->Basic()->SetIdent(SLOT_EGroup);
  group->SetElementPosition(AInvRect.Left, AInvRect.Top, AInvRect.Right - AInvRect.Left,
                            AInvRect.Bottom - AInvRect.Top);
  group->Basic()->SetLayer(ActLayer());
  TSClass_GraphicObjects* members = group->GroupObjects();
  // A copy of the list, so that the test in the loop does not depend on what happens to the
  // selection while elements are moved and deselected.
  const std::vector<TSClass_GraphicElementar*> chosen = multi->SelectedObjects;
  // The index stays put after a move because the next element slides into the gap: once A is taken
  // from A, B, C, B stands at index 0.
  for (int i = 0; i < objects->Count();) {
    TSClass_GraphicElementar* e = objects->Element(i);
    if (e && std::find(chosen.begin(), chosen.end(), e) != chosen.end()) {
      members->MoveCollectionItemFrom(*objects, i);
      e->Basic()->SetSelected(false);
      // Members are deselected and made unselectable, so that the group is picked in their place.
      e->Basic()->AddStyle(kStyleNotSelectable);
    } else {
      ++i;
    }
  }
  // Both lists have changed, so the sort numbers are renewed in both.
  objects->SetSortIDsByOrder();
  members->SetSortIDsByOrder();
  group->Basic()->SetSelected(true);
  PlaceNewGroup(*this, *group, 1529);
}

bool TSClass_Graphic::CanDestroyGroup() const {
  return CanEdit() && Q4_CountSelectedGroupsByType(SLOT_EGroup) > 0;
}

// Returns the members of each selected plain group to the document and frees the group. Frames are
// left alone, as their kind is not SLOT_EGroup.
void TSClass_Graphic::DestroyGroup(TRect& AInvRect) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  // Tells Widen whether AInvRect already holds an area to be extended or is still empty.
  bool any = AInvRect.Right > AInvRect.Left || AInvRect.Bottom > AInvRect.Top;
  // The groups are gathered first because the loop below adds to and removes from the list being
  // searched.
  std::vector<TSClass_GraphicGroup*> groups;
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i); Selected(*this, e) && KindOf(e) == SLOT_EGroup)
      if (TSClass_GraphicGroup* g = AsGroup(e)) groups.push_back(g);
  for (TSClass_GraphicGroup* g : groups) {
    edit::Widen(AInvRect, g->ExtR, any);
    TSClass_GraphicObjects* members = g->GroupObjects();
    // Index 0 is taken repeatedly; the list shrinks with each move until it is empty.
    while (members && members->Count() > 0) {
      TSClass_GraphicElementar* m = members->Element(0);
      objects->MoveCollectionItemFrom(*members, 0);
      if (m && m->Basic()) {
        m->Basic()->RemoveStyle(kStyleNotSelectable);
        // The released members become the new selection, which is counted again at the end.
        m->Basic()->SetSelected(true);
      }
    }
    // Freed once its members are out, since those still in its list would be lost with it.
    objects->FreeCollectionItem(g);
  }
  objects->SetSortIDsByOrder();
  IsBadGraph = true;
  StoreToBackStream(1530);
  Q4_SelectionChangedSelectUnknown();
}

bool TSClass_Graphic::CanJoinGroups() const {
  int32_t c = 0;
  return CanEdit() && Q4_CountSelected > 1 && Q4_MultiSelected()->CanJoinGroups(c);
}

// Merges the selected groups and frames into one of them. The target takes over the members of the
// others, which are then freed, and it ends up selected alone.
void TSClass_Graphic::JoinGroups(TRect& AInvRect) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  // A frame is preferred as the target; a plain group is looked for when no frame is found.
  TSClass_GraphicElementar* target = GetMinLeftGroup({SLOT_SObjectFrame, SLOT_MObjectFrame}, true);
  if (!target) target = GetMinLeftGroup({SLOT_EGroup}, true);
  TSClass_GraphicGroup* t = AsGroup(target);
  if (!t) return;
  // The redraw area starts with the target's old extent and is widened by its new one and by those
  // of the groups that vanish.
  AInvRect = t->ExtR;
  bool any = true;
  // The joint extent of the selected groups, the target included. Horizontal extents of 100 to 300
  // and 500 to 800 make a target from 100 to 800.
  TRect r;
  bool anyR = false;
  for (TSClass_GraphicElementar* e : objects->AllElements()) {
    const uint16_t k = KindOf(e);
    if (Selected(*this, e) && (k == SLOT_EGroup || k == SLOT_SObjectFrame || k == SLOT_MObjectFrame))
      edit::Widen(r, e->ExtR, anyR);
  }
  if (anyR) t->SetElementPosition(r);
  t->SetExtention();
  edit::Widen(AInvRect, t->ExtR, any);
  // Collected beforehand, because freeing a group shifts the indices of the list.
  std::vector<TSClass_GraphicGroup*> others;
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    const uint16_t k = KindOf(e);
    if (e != t && Selected(*this, e) && (k == SLOT_EGroup || k == SLOT_SObjectFrame || k == SLOT_MObjectFrame))
      if (TSClass_GraphicGroup* g = AsGroup(e)) others.push_back(g);
  }
  TSClass_GraphicObjects* tMembers = t->GroupObjects();
  for (TSClass_GraphicGroup* g : others) {
    edit::Widen(AInvRect, g->ExtR, any);
    TSClass_GraphicObjects* members = g->GroupObjects();
    while (members && members->Count() > 0) {
      TSClass_GraphicElementar* m = members->Element(0);
      tMembers->MoveCollectionItemFrom(*members, 0);
      // The member is set up for its new owner after the move, when it already stands in the
      // target's list.
      t->SetUpNewElementar(m);
    }
    objects->FreeCollectionItem(g);
  }
  // Calculated once, after the last member has arrived; there is no device context here.
  t->ElementarCalcDraw(nullptr);
  tMembers->SetSortIDsByOrder();
  objects->SetSortIDsByOrder();
  IsBadGraph = true;
  StoreToBackStream(1574);
  SetFullSelection(nullptr, nullptr, false);
  t->Basic()->SetSelected(true);
  Q4_SelectedElement = t;
  Q4_SelectionChangedToOne();
}

// Replaces a single-object frame by a multi-object frame or the reverse. The new frame takes over
// the basic data, the members and, where both frames have them, the queries; the old one is then
// freed.
void TSClass_Graphic::ChangeFrame(TSClass_GraphicElementar* SourceFrame, TRect& AInvRect) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  const uint16_t kind = KindOf(SourceFrame);
  if (!objects || (kind != SLOT_SObjectFrame && kind != SLOT_MObjectFrame)) return;
  auto* source = AsGroup(SourceFrame);
  // An index below 0 means the frame is not in the document's own list, and then nothing is
  // changed.
  const int index = objects->IndexOf(SourceFrame);
  if (!source || index < 0) return;
  auto* frame = dynamic_cast<TSClass_GraphicGroup*>(
      objects->AddClassToCollection(kind == SLOT_MObjectFrame ? TSClass_SObjectFrame::StaticClassInfo()
                                                              : TSClass_MObjectFrame::StaticClassInfo()));
  if (!frame) return;
  frame->Basic()->AssignClass(source->Basic());
  // Must follow AssignClass, which brings along the source's data, so that the frame carries the
  // ident of its new kind.
  frame->Basic()->SetIdent(kind == SLOT_MObjectFrame ? SLOT_SObjectFrame : SLOT_MObjectFrame);
  TSClass_GraphicObjects* from = source->GroupObjects();
  TSClass_GraphicObjects* to = frame->GroupObjects();
  while (from && to && from->Count() > 0) to->MoveCollectionItemFrom(*from, 0);
  if (TSClass_SQSingleQueries* fromQueries = source->FrameQueries())
    if (TSClass_SQSingleQueries* toQueries = frame->FrameQueries()) toQueries->AssignClass(fromQueries);
  AInvRect = source->ExtR;
  // Extent and sort number are read before the source is freed; the new frame continues under the
  // old sort number.
  const int32_t sortId = source->SortID;
  objects->FreeI(source);
  frame->SortID = sortId;
  PlaceNewGroup(*this, *frame, 4003);
}

// ----------------------------------------------------------------------------- duplicates and deletions

void TSClass_Graphic::Clone(const TWO_System& World, TRect& InvRect) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  const int32_t raw = ScreenPixels(World, 4);
  // The shift is the first step greater than four screen pixels: 7 page units give 10, exactly 10
  // give 50, and 1000 or more give 5000.
  int32_t d = 5000;
  for (int32_t step : {10, 50, 100, 500, 1000})
    if (raw < step) {
      d = step;
      break;
    }
  bool any = false;
  InvRect = TRect{};
  const bool primary = FQ4_PrimaryCalc;
  // The count is taken before copies are added, so the loop does not reach them and copy them
  // again.
  const int existing = objects->Count();
  for (int i = 0; i < existing; ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    if (Selected(*this, e)) {
      edit::Widen(InvRect, e->ExtR, any);
      auto* copy = static_cast<TSClass_GraphicElementar*>(objects->AddClassCopyToCollection(*e));
      copy->MoveBy(d, 0);
      // The flag is on just while the copy is calculated and then gets back its earlier value.
      FQ4_PrimaryCalc = true;
      copy->ElementarCalcDraw(nullptr);
      FQ4_PrimaryCalc = primary;
      e->Basic()->SetSelected(false);
    } else if (TSClass_GraphicGroup* g = AsGroup(e)) {
      TSClass_GraphicObjects* members = g->GroupObjects();
      if (!members) continue;
      // The move status is reset before and after the members are shifted, so that one operation
      // does not carry over into the next.
      g->ResetMoveStatus();
      bool copied = false;
      const int n = members->Count();
      for (int k = 0; k < n; ++k) {
        TSClass_GraphicElementar* m = members->Element(k);
        if (!Selected(*this, m)) continue;
        edit::Widen(InvRect, m->ExtR, any);
        auto* copy = static_cast<TSClass_GraphicElementar*>(members->AddClassCopyToCollection(*m));
        copy->MoveBy(d, 0);
        copy->SetParams();
        m->Basic()->SetSelected(false);
        copied = true;
      }
      g->ResetMoveStatus();
      // Sorting and recalculating happen once per group, after its last copy, and not at all for a
      // group without copies.
      if (copied) {
        members->SetSortIDsByOrder();
        g->ElementarCalcDraw(nullptr);
      }
    }
  }
  objects->SetSortIDsByOrder();
  IsBadGraph = true;
  SetGRLPagesC();
  StoreToBackStream(1523);
  Q4_SelectionChangedSelectUnknown();
}

// With LayerID -1 the selected elements are deleted, otherwise those on that layer. The result
// tells whether something was deleted. The undo step and the clearing of the selection belong to
// the first case alone.
bool TSClass_Graphic::DeleteGraphicElements(int32_t LayerID, bool FromCut) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  auto matches = [&](const TSClass_GraphicElementar* e) {
    if (!e) return false;
    if (LayerID != -1) return e->Basic() && int32_t(e->Basic()->Layer()) == LayerID;
    return Selected(*this, e);
  };
  bool deleted = false;
  for (int i = 0; i < objects->Count();) {
    TSClass_GraphicElementar* e = objects->Element(i);
    if (matches(e)) {
      // The extent is recorded before the element is freed; afterwards it could no longer be read.
      AddRectToUpdOld(e->ExtR);
      objects->AtFree(i);
      deleted = true;
      // The index is not advanced, as the next element now stands at i.
      continue;
    }
    if (TSClass_GraphicGroup* g = AsGroup(e)) {
      TSClass_GraphicObjects* members = g->GroupObjects();
      bool inGroup = false;
      for (int k = 0; members && k < members->Count();) {
        TSClass_GraphicElementar* m = members->Element(k);
        // A matching member that refuses deletion inside a group stays, and the search goes on
        // behind it.
        if (matches(m) && m->CanDeleteInGroup()) {
          AddRectToUpdOld(m->ExtR);
          members->AtFree(k);
          inGroup = true;
        } else {
          ++k;
        }
      }
      // The group is brought up to date once, after its last deletion. The parent update is left
      // out when CheckFrameElevationChange returns true.
      if (inGroup) {
        deleted = true;
        if (!g->CheckFrameElevationChange()) g->ParentUpdate(*g, SLPU_Delete);
        g->LEGEND_CalcAfterElementDelete();
      }
    }
    ++i;
  }
  if (!deleted) return false;
  IsBadGraph = true;
  SetGRLPagesC();
  if (LayerID == -1) {
    Q4_SelectionChangedUnselectAll();
    // The undo text depends on whether the deletion is part of a cut.
    StoreToBackStream(FromCut ? 1522 : 1519);
  }
  return true;
}

// Works on the selected element if it is a polyline; the polyline itself decides whether its
// active point can go. No undo step is stored here.
void TSClass_Graphic::DeleteActKnoten(TRect& InvRect) {
  auto* poly = dynamic_cast<TSClass_DrawPolyLine*>(Q4_SelectedElement);
  if (!poly) return;
  if (poly->DeleteActKnoten(InvRect)) {
    Q4_RefreshSelectedObjName();
    IsBadGraph = true;
  }
}

// ----------------------------------------------------------------------------- clipboard

String TSClass_Graphic::LayoutElementClipboardFormat() {
  std::lock_guard<std::mutex> lock(gClipboardFormatMutex);
  return gLayoutElementFormat;
}

// While the format is empty, copying leaves out the element stream and pasting does not look for
// it.
void TSClass_Graphic::SetLayoutElementClipboardFormat(const String& Format) {
  std::lock_guard<std::mutex> lock(gClipboardFormatMutex);
  gLayoutElementFormat = Format;
}

// Puts up to two forms of the selection, or of the whole document with CopyAll, on the clipboard:
// the element stream for pasting back and a metafile picture. Both are written in one open
// session.
void TSClass_Graphic::IntCopyToClipboard(bool StavixObj, bool MetaObj, bool CopyAll) {
  platform::Clipboard& clipboard = platform::Clipboard::Instance();
  clipboard.Open();
  // The destructor closes the clipboard on every way out, exceptions included.
  struct CloseAtEnd {
    platform::Clipboard& c;
    ~CloseAtEnd() { c.Close(); }
  } closer{clipboard};
  // Emptied once before both forms; doing it later would remove the first form again.
  clipboard.Empty();
  const String format = LayoutElementClipboardFormat();
  if (StavixObj && !format.empty()) {
    // The two forms have separate try blocks, so if the stream fails, the picture is still
    // attempted.
    try {
      // A temporary list that the elements write themselves into; it is streamed as a whole and
      // released at the end of the block.
      auto holder = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
      if (TSClass_GraphicObjects* objects = GraphicObjects())
        for (int i = 0; i < objects->Count(); ++i)
          if (TSClass_GraphicElementar* e = objects->Element(i); e && (CopyAll || Selected(*this, e)))
            e->DoCopyToClipBoard(CopyAll, *holder);
      TStavixStream stream;
      holder->SaveStavixClassToStream(stream);
      clipboard.SetData(format, std::vector<uint8_t>(stream.Data().begin(), stream.Data().end()));
    } catch (const std::exception& e) {
      LogSwallowed(*this, e);
    }
  }
  if (MetaObj) {
    try {
      TGraphicDocumentOutput page(*this);
      TSClass_GraphicOutput out(page);
      TCreateMetaFileOptions options = CopyAll ? CrMO_DrawAll : 0;
      // The option decides between the two picture formats; one call offers just one of them.
      if (TGraphicEditorOptions::MetafilePictureClipboard) {
        options = TCreateMetaFileOptions(options | CrMO_CreateWMF);
        const auto rec = out.GetMetaFile(options, 0);
        if (rec) {
          const Bytes wmf = gfx::WriteMetafile(*rec, gfx::MetafileKind::WMF);
          clipboard.SetData(kMetafilePictFormat, std::vector<uint8_t>(wmf.begin(), wmf.end()));
        }
      } else {
        const auto rec = out.GetMetaFile(options, 0);
        if (rec) {
          const Bytes emf = gfx::WriteMetafile(*rec, gfx::MetafileKind::EMF);
          clipboard.SetData(kEnhMetafileFormat, std::vector<uint8_t>(emf.begin(), emf.end()));
        }
      }
    } catch (const std::exception& e) {
      LogSwallowed(*this, e);
    }
  }
}

namespace {

std::mutex gPictureFactoryMutex;
TPastedPictureFactory gPictureFactory;

}  // namespace

// The factory turns pasted picture bytes into an element. While it is empty, UI_PasteFromClipboard
// creates no picture.
void SetPastedPictureFactory(TPastedPictureFactory Factory) {
  std::lock_guard<std::mutex> lock(gPictureFactoryMutex);
  gPictureFactory = std::move(Factory);
}

// Tries the element stream first and looks for a picture when the clipboard has none. Pasted
// elements go to the active layer.
bool TSClass_Graphic::UI_PasteFromClipboard() {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return false;
  platform::Clipboard& clipboard = platform::Clipboard::Instance();
  clipboard.Open();
  struct CloseAtEnd {
    platform::Clipboard& c;
    ~CloseAtEnd() { c.Close(); }
  } closer{clipboard};
  const String format = LayoutElementClipboardFormat();
  std::vector<uint8_t> data;
  if (!format.empty() && clipboard.GetData(format, data)) {
    // Checked before the data is parsed. The limit is 67108864 bytes, and exactly that size is
    // still accepted. The exception leaves through closer, which closes the clipboard.
    if (data.size() > kMaxPasteBytes) throw EStavixError::CreateRes(1631);
    auto holder = TS_Stavix::CreateRoot<TSClass_GraphicObjects>();
    TStavixStream stream;
    stream.Data().assign(data.begin(), data.end());
    // Reading has to start at the first byte of the data just filled in.
    stream.SetPosition(0);
    holder->LoadStavixClassFromStream(stream);
    UI_UnselectAll();
    // Pasted elements are shifted by seven screen pixels both ways, so that they do not hide their
    // originals; fixed ones keep their place.
    const int32_t o = ScreenPixels(UIScreenWorld, 7);
    const bool primary = FQ4_PrimaryCalc;
    while (holder->Count() > 0) {
      auto* e = dynamic_cast<TSClass_GraphicElementar*>(holder->ObjectAt(0));
      // The item passes from the temporary list to the document; e was fetched before and still
      // points to it.
      objects->MoveCollectionItemFrom(*holder, 0);
      if (!e) continue;
      e->ChangeLayer(ActLayer(), false);
      if (!e->IsFixed()) e->MoveBy(o, o);
      FQ4_PrimaryCalc = true;
      // The flag gets back its earlier value even when the calculation throws; otherwise it would
      // stay on for later work.
      try {
        e->ElementarCalcDraw(nullptr);
      } catch (...) {
        FQ4_PrimaryCalc = primary;
        throw;
      }
      FQ4_PrimaryCalc = primary;
      e->CalcWorldCoord();
    }
    objects->SetSortIDsByOrder();
    IsBadGraph = true;
    SetGRLPagesC();
    Q4_SelectionChangedSelectUnknown();
    StoreToBackStream(1527);
    return true;
  }
  if (clipboard.GetData(kMetafilePictFormat, data)) {
    bool inserted = false;
    if (data.size() > kMaxPasteBytes) throw EStavixError::CreateRes(1631);
    gfx::TPlaceableHeader header;
    TPastedPictureFactory factory;
    {
      // The factory is copied under the lock and called outside it, so that creating a picture
      // does not hold up or deadlock SetPastedPictureFactory.
      std::lock_guard<std::mutex> lock(gPictureFactoryMutex);
      factory = gPictureFactory;
    }
    // Only a well-formed placeable metafile becomes a picture.
    if (gfx::ReadPlaceableHeader(std::span<const uint8_t>(data.data(), data.size()), header) && factory) {
      TSClass_GraphicElementar* picture = factory(*objects, Bytes(data.begin(), data.end()));
      if (picture) {
        picture->AfterInsert(1000, 1000, 0, ActLayer());
        picture->SetElementPosition(0, 0, 1000, 1000);
        picture->SetExtention();
        picture->CalcWorldCoord();
        picture->Basic()->SetSelected(true);
        TSClass_GraphicElementar* added = picture;
        objects->SetSortIDsByOrder();
        UI_UnselectAll();
        // UI_UnselectAll has just cleared the selection, the new picture's mark included, so the
        // mark is set again.
        added->Basic()->SetSelected(true);
        IsBadGraph = true;
        Q4_SelectedElement = added;
        Q4_CountSelected = 1;
        Q4_OneObjectMessage();
        inserted = true;
      }
    }
    StoreToBackStream(1527);
    return inserted;
  }
  return false;
}

// ----------------------------------------------------------------------------- moves and coordinates

void TSClass_Graphic::IntMoveSelectedObjects(gfx::DeviceContext* IC, int32_t ByX, int32_t ByY) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    // Reset before and after the move, so that the status of an earlier move has no effect and
    // none is left behind.
    e->ResetMoveStatus();
    if (Selected(*this, e)) {
      e->MoveBy(ByX, ByY);
      if (IC) e->ElementarCalcDraw(IC);
    } else if (TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(e)) {
      for (int k = 0; k < members->Count(); ++k)
        if (TSClass_GraphicElementar* m = members->Element(k); Selected(*this, m)) {
          m->MoveBy(ByX, ByY);
          if (IC) m->ElementarCalcDraw(IC);
        }
    }
    e->ResetMoveStatus();
  }
}

bool TSClass_Graphic::UI_KeyboardMoveSelectedObjects(int32_t X, int32_t Y, TRect& InvRgn) {
  // CheckByXByY may change the wished step in X and Y. If nothing is left of it, the method ends
  // without a move or an undo step.
  CheckByXByY(0, false, false, ScreenPixels(UIScreenWorld, 2), X, Y);
  if (X == 0 && Y == 0) return false;
  IntMoveSelectedObjects(UIScreenDC, X, Y);
  const TRect r = CalcInvRgn(UIScreenWorld);
  bool any = InvRgn.Right > InvRgn.Left || InvRgn.Bottom > InvRgn.Top;
  edit::Widen(InvRgn, r, any);
  IsBadGraph = true;
  Q4_CoordChangedUnknown();
  StoreToBackStream(1524);
  return true;
}

// Corrects the wished position in the page's ObjPosPoint in place. The ObjPoint fields hold the
// present values and the NewPoint fields the wished ones; their difference is passed through the
// element's own check.
void TSClass_Graphic::CorrectPosChanging(TSClass_GraphicElementar* TheObj) {
  IGraphicElementPage* page = GraphicPage();
  if (!TheObj || !page) return;
  TSL_ObjPKoord& p = page->ObjPosPoint();
  const uint16_t kind = KindOf(TheObj);
  if (kind == SLOT_Line) {
    if (IGraphicElementGroup* g = TheObj->GetGroup()) {
      const TRect ext = g->GroupExtent();
      // The upper bound is raised to at least the lower one because std::clamp is undefined for a
      // reversed range. An extent from 100 to 50 thus allows just 100.
      p.NewPointX1 = std::clamp(p.NewPointX1, ext.Left, std::max(ext.Left, ext.Right));
      p.NewPointX2 = std::clamp(p.NewPointX2, ext.Left, std::max(ext.Left, ext.Right));
      p.NewPointY1 = std::clamp(p.NewPointY1, ext.Top, std::max(ext.Top, ext.Bottom));
      p.NewPointY2 = std::clamp(p.NewPointY2, ext.Top, std::max(ext.Top, ext.Bottom));
    }
    return;
  }
  // The check works on distances: from 100 to 130 is 30, and if 20 of that is allowed, the new
  // position becomes 120.
  int32_t bx = p.NewPointX1 - p.ObjPointX1, by = p.NewPointY1 - p.ObjPointY1;
  if (bx != 0 || by != 0) {
    TheObj->CheckByXByY(0, false, false, 1, bx, by);
    p.NewPointX1 = p.ObjPointX1 + bx;
    p.NewPointY1 = p.ObjPointY1 + by;
  }
  int32_t cx = p.NewPointX2 - p.ObjPointX2, cy = p.NewPointY2 - p.ObjPointY2;
  if (cx == 0 && cy == 0) return;
  if (kind == SLOT_Circle) {
    int32_t y0 = 0;
    TheObj->CheckByXByY(2, false, false, 1, cx, y0);
    p.NewPointX2 = cx;
  } else if (kind == SLOT_Ellipse || kind == SLOT_Symbol) {
    cx /= 2;
    cy /= 2;
    TheObj->CheckByXByY(4, false, false, 1, cx, cy);
    p.NewPointX2 = cx;
    p.NewPointY2 = cy;
  } else {
    TheObj->CheckByXByY(4, false, false, 1, cx, cy);
    p.NewPointX2 = p.ObjPointX2 + cx;
    p.NewPointY2 = p.ObjPointY2 + cy;
  }
}

// Applies typed-in coordinates, which are taken from the ObjPoint fields of NewPosition, not from
// its NewPoint fields. Lines are placed directly; other elements are moved and then resized by a
// corner. The result tells whether something changed; no undo step is stored here.
bool TSClass_Graphic::ChangeObjKoord(const TWO_System& World, TSClass_GraphicElementar* TheObj,
                                     const TSL_ObjPKoord& NewPosition, TRect& InvRgn) {
  IGraphicElementPage* page = GraphicPage();
  if (!TheObj || !page) return false;
  IGraphicElementGroup* group = TheObj->GetGroup();
  auto* groupElement = dynamic_cast<TSClass_GraphicElementar*>(group);
  if (groupElement) groupElement->ResetMoveStatus();
  TheObj->SetPosPoint(0, 0, 0, 0);
  // SetPosPoint has just refreshed the page's position record. A copy is kept, so that moving the
  // element does not alter the values that the size change is worked out from.
  const TSL_ObjPKoord cur = page->ObjPosPoint();
  bool changed = false;
  const uint16_t kind = KindOf(TheObj);
  if (kind == SLOT_Line) {
    AddRectToUpdOld(TheObj->ExtR);
    int32_t x1 = NewPosition.ObjPointX1, y1 = NewPosition.ObjPointY1, x2 = NewPosition.ObjPointX2,
            y2 = NewPosition.ObjPointY2;
    if (group) {
      const TRect ext = group->GroupExtent();
      x1 = std::clamp(x1, ext.Left, std::max(ext.Left, ext.Right));
      x2 = std::clamp(x2, ext.Left, std::max(ext.Left, ext.Right));
      y1 = std::clamp(y1, ext.Top, std::max(ext.Top, ext.Bottom));
      y2 = std::clamp(y2, ext.Top, std::max(ext.Top, ext.Bottom));
    }
    // Takes a start and an extent: ends at 100 and 250 give an extent of 150, and a reversed line
    // gives a negative one.
    TheObj->SetElementPosition(x1, y1, x2 - x1, y2 - y1);
    if (auto* line = dynamic_cast<TSClass_DrawLine*>(TheObj)) line->RotateWell();
    TheObj->ElementarCalcDraw(nullptr);
    changed = true;
  } else {
    int32_t bx = NewPosition.ObjPointX1 - cur.ObjPointX1, by = NewPosition.ObjPointY1 - cur.ObjPointY1;
    TheObj->CheckByXByY(0, false, false, 1, bx, by);
    if (bx != 0 || by != 0) {
      TheObj->MoveBy(bx, by);
      changed = true;
    }
    int32_t cx = NewPosition.ObjPointX2 - cur.ObjPointX2, cy = NewPosition.ObjPointY2 - cur.ObjPointY2;
    if (kind == SLOT_Circle) {
      // A circle has one size, so a dummy takes the vertical part of the check.
      int32_t y0 = 0;
      TheObj->CheckByXByY(2, false, false, 1, cx, y0);
      if (cx != 0) {
        TheObj->CornerMove(nullptr, 2, false, cx, 0, 1);
        changed = true;
      }
    } else {
      // Ellipses and symbols get half the size change as the corner's movement: 40 becomes 20, and
      // a change of 1 becomes 0.
      if (kind == SLOT_Ellipse || kind == SLOT_Symbol) {
        cx /= 2;
        cy /= 2;
      }
      TheObj->CheckByXByY(4, false, false, 1, cx, cy);
      if (cx != 0 || cy != 0) {
        TheObj->CornerMove(nullptr, 4, false, cx, cy, 1);
        changed = true;
      }
    }
  }
  if (groupElement) groupElement->ResetMoveStatus();
  if (changed) {
    bool any = InvRgn.Right > InvRgn.Left || InvRgn.Bottom > InvRgn.Top;
    edit::Widen(InvRgn, CalcInvRgn(World), any);
    IsBadGraph = true;
    Q4_OneObjectKoordMessage();
  }
  return changed;
}

// ----------------------------------------------------------------------------- page

int32_t TSClass_Graphic::GetPageSizeX() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  // Without page parameters the size is A4 upright in tenths of a millimetre; GetPageSizeY has the
  // matching height.
  return page && page->PageParams() ? page->PageParams()->PageSizeX() : 2100;
}

int32_t TSClass_Graphic::GetPageSizeY() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  return page && page->PageParams() ? page->PageParams()->PageSizeY() : 2970;
}

// Asks the elements whether they can follow the change from the old page size to the present one;
// a single refusal is enough to forbid it.
bool TSClass_Graphic::CanSetNewPage() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  if (!params) return true;
  if (const TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i);
          e && !e->PageSizeCanChange(params->OldPageSizeX, params->OldPageSizeY, params->PageSizeX(),
                                     params->PageSizeY()))
        return false;
  return true;
}

// Expects the new size in the page parameters and the former one in their OldPageSize fields.
// Elements and web configuration are told of both, then the drawing is recalculated.
void TSClass_Graphic::SetNewPage() {
  TSClass_GraphicPage* page = GetGraphicPageClass();
  TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  if (!params) return;
  const int32_t ox = params->OldPageSizeX, oy = params->OldPageSizeY;
  const int32_t nx = params->PageSizeX(), ny = params->PageSizeY();
  if (TSClass_GraphicObjects* objects = GraphicObjects())
    for (int i = 0; i < objects->Count(); ++i)
      if (TSClass_GraphicElementar* e = objects->Element(i)) e->PageSizeChanged(ox, oy, nx, ny);
  if (auto* config = GetChild<TSClass_GraphicExtConfig>(11))
    if (TSClass_SLGraphicWebConfig* web = config->WebConfig()) web->PageSizeChanged(ox, oy, nx, ny);
  // Old and new size are equal from here on, so a repeated call reports no change.
  params->OldPageSizeX = nx;
  params->OldPageSizeY = ny;
  CalcAllDraw();
  IsBadGraph = true;
  Q4_CoordChangedUnknown();
}

void TSClass_Graphic::SetNewPage(int32_t NewPageSizeX, int32_t NewPageSizeY) {
  TSClass_GraphicPage* page = GetGraphicPageClass();
  TSClass_PageParams* params = page ? page->PageParams() : nullptr;
  if (!params) return;
  // The present size is saved before it is overwritten. Turning 2100 by 2970 into 2970 by 2100
  // thus reports both pairs to the elements. CanSetNewPage is not asked here.
  params->OldPageSizeX = params->PageSizeX();
  params->OldPageSizeY = params->PageSizeY();
  params->SetPageSizeX(NewPageSizeX);
  params->SetPageSizeY(NewPageSizeY);
  SetNewPage();
}

int32_t TSClass_Graphic::GetActiveGraphPage() const {
  const TSClass_GraphicPage* page = GetGraphicPageClass();
  return page ? page->ActiveGraphPage : 1;
}

void TSClass_Graphic::SetActiveGraphPage(int32_t Value) {
  ClearScreenBuffers();
  TSClass_GraphicPage* page = GetGraphicPageClass();
  if (!page) return;
  const int32_t count = PageCount();
  // Pages count from 1, and a number out of range leads to the first page: with three pages, 0 and
  // 4 both give 1.
  page->ActiveGraphPage = Value <= 0 || Value > count ? 1 : Value;
  // The page number is set before the portal collects the link map for the full page.
  LinkMapItems().PageNumber = page->ActiveGraphPage;
  TGraphicPortal(*this).PORTAL_GetLinkMapFullPage();
}

// ----------------------------------------------------------------------------- editor helpers

bool TSClass_Graphic::HasJoinedLoc(const String& APrjID, int32_t ALocID) const {
  const TSClass_GraphicObjects* objects = GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (const auto* frame = dynamic_cast<const TSClass_SObjectFrame*>(objects->Element(i));
        frame && frame->HasJoinedLoc(APrjID, ALocID))
      return true;
  return false;
}

// Passes an object of the tree on to the frames joined to its location. A location is identified
// by project and location number together, so a node without a project is ignored.
void TSClass_Graphic::UpdateJoinedObjectFromSOM(TS_Stavix* SOMObject) {
  const TSOM_Elementar* node =
      SOMObject && SOMObject->Is<TSOM_Elementar>() ? static_cast<const TSOM_Elementar*>(SOMObject) : nullptr;
  if (!node) return;
  const TSClass_ProjectParams* project = node->GetProjectParams();
  if (!project) return;
  const String prjID = project->PrjID();
  const int32_t locID = node->LOC_ID();
  TSClass_GraphicObjects* objects = GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (auto* frame = dynamic_cast<TSClass_SObjectFrame*>(objects->Element(i)); frame && frame->HasJoinedLoc(prjID, locID))
      frame->JoinedObjectFromSOM(SOMObject);
}

bool TSClass_Graphic::ADCDataChanged(TPJO_Database* DataBase) {
  bool changed = false;
  TSClass_GraphicObjects* objects = GraphicObjects();
  // The call stands before the "or", so each group is told of the new data even after an earlier
  // one has reported a change.
  for (int i = 0; objects && i < objects->Count(); ++i)
    if (auto* group = dynamic_cast<TSClass_GraphicGroup*>(objects->Element(i)))
      changed = group->ADCDataChanged(DataBase) || changed;
  if (changed) {
    CalcAllDraw();
    PostEditorMessage(gec_SignPreview, 1);
  }
  return changed;
}

bool TSClass_Graphic::EGIS_RefreshMap(TS_Stavix& Map, int32_t MapADCID, bool UseMapInstance) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  return objects && objects->EGIS_RefreshMapADC(Map, MapADCID, UseMapInstance);
}

bool TSClass_Graphic::EGIS_AssignMap(TS_Stavix* MapOwner, const TADCObject& MapADC, TADC_TreeEntryType MapLinkType) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  return objects && objects->EGIS_AssignMapADC(MapOwner, MapADC, MapLinkType);
}

// Makes the element the sole selection. If it is already selected, nothing happens, even when
// others are selected with it.
bool TSClass_Graphic::SetSelectionToThis(TSClass_GraphicElementar* AnElement) {
  if (!AnElement || Selected(*this, AnElement)) return false;
  // Without a screen device context the world is passed as null too, so the selection changes
  // without drawing.
  const TWO_System* world = UIScreenDC ? &UIScreenWorld : nullptr;
  SetFullSelection(UIScreenDC, world, false);
  AnElement->SetSelection(UIScreenDC, world, ActLayer(), UseAllLayers(), true);
  AnElement->Basic()->SetSelected(true);
  Q4_SelectedElement = AnElement;
  Q4_SelectionChangedToOne();
  return true;
}

// Enabling makes the members of selected groups selectable again. Disabling locks and deselects
// members that are selected themselves or belong to a selected group.
void TSClass_Graphic::EnableDisableGroupElements(bool EnableIt) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  if (!objects) return;
  TRect changed;
  bool any = false;
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_GraphicElementar* g = objects->Element(i);
    TSClass_GraphicObjects* members = TSClass_GraphicObjects::GroupMembers(g);
    if (!members) continue;
    const bool groupSelected = Selected(*this, g);
    if (EnableIt && !groupSelected) continue;
    for (int k = 0; k < members->Count(); ++k) {
      TSClass_GraphicElementar* m = members->Element(k);
      if (!m || !m->Basic()) continue;
      if (EnableIt) {
        if (m->CanSelect()) continue;
        m->Basic()->RemoveStyle(kStyleNotSelectable);
      } else {
        if (!groupSelected && !Selected(*this, m)) continue;
        m->Basic()->AddStyle(kStyleNotSelectable);
        m->Basic()->SetSelected(false);
      }
      edit::Widen(changed, m->ExtR, any);
    }
  }
  // Nothing is added to the update area when no member was changed.
  if (any) AddRectToUpdOld(changed);
  IsBadGraph = true;
  StoreToBackStream(EnableIt ? 1532 : 1531);
  Q4_SelectionChangedSelectUnknown();
}

// Deletes the selected element from the list that owns it. The element is held in a local because
// UI_UnselectAll may reset Q4_SelectedElement, and its extent is recorded before it is freed.
void TSClass_Graphic::Q4_RemoveInsertedElement() {
  TSClass_GraphicElementar* e = Q4_SelectedElement;
  if (!e || !e->ParentStavix) return;
  TS_Stavix* list = e->ParentStavix;
  const int index = list->IndexOf(e);
  if (index < 0) return;
  e->Basic()->SetLayer(0);
  UI_UnselectAll();
  AddRectToUpdOld(e->ExtR);
  list->AtFree(index);
}

// Finds the snap point nearest to SnapPos and writes it there; without a hit SnapPos stays as it
// was. The excluded element keeps a moved object from snapping to itself.
bool TSClass_Graphic::Q4_FindASnap(const TSClass_GraphicElementar* NotThisElement, TPoint& SnapPos) {
  TSClass_GraphicObjects* objects = GraphicObjects();
  IGraphicElementPage* page = GraphicPage();
  if (!objects) return false;
  int64_t best = -1;
  TPoint found = SnapPos;
  for (TSClass_GraphicElementar* e : objects->AllElements()) {
    if (e == NotThisElement) continue;
    TPoint s;
    if (!e->SnapPoint(page, SnapPos, s)) continue;
    const int64_t dx = s.X - SnapPos.X, dy = s.Y - SnapPos.Y;
    // Squared distances in 64 bits are enough for comparing: offsets of 3, 4 and 6, 0 give 25 and
    // 36, so the first point wins. At equal distance the earlier element is kept.
    const int64_t dist = dx * dx + dy * dy;
    if (best < 0 || dist < best) {
      best = dist;
      found = s;
    }
  }
  if (best < 0) return false;
  SnapPos = found;
  return true;
}

}  // namespace stavix
