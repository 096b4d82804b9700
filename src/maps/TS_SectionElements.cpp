// The drawn side of a cross-section: one layer and one object frame per
// positioned object, holding one element per scene, bound to the object's
// database object.
#include <algorithm>
#include <cstddef>
#include <exception>
#include <vector>

#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawWell.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "charts/TS_DrawDataSequence.h"
#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/TS_IDList.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_SignOutLine.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicEditor.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_LoadedStavixObjects.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_ObjectFrameParams.h"
#include "layouts/TS_SObjectFrame.h"
#include "maps/TS_DistanceRuler.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SectionSupport.h"
#include "objectmanager/TS_Databases.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"

namespace stavix {

using namespace section_detail;

namespace {

// The style bit of elements that a section or site plan generates.
constexpr uint16_t kSectionElementStyle = 32;

// "A referenced object in the cross-section could not be loaded. ..."
constexpr uint16_t kMsgSectionObjectNotLoaded = 4300;




// The element class that draws a scene of that type; nullptr for a type
// whose element this program does not build.
const TS_ClassInfo* SceneElementClass(uint16_t SceneType) {
  const char16_t* name = nullptr;
  switch (SceneType) {
    case SLOT_EDinCol: name = u"TSClass_DrawLog"; break;
    case SLOT_EAusbau: name = u"TSClass_DrawWell"; break;
    case SLOT_EMSkala: name = u"TSClass_DrawDepthScale"; break;
    case SLOT_EGrundW: name = u"TSClass_DrawGWater"; break;
    case SLOT_EProben: name = u"TSClass_DrawSamples"; break;
    case SLOT_ESCText: name = u"TSClass_DrawVarText"; break;
    case SLOT_PolyLine: name = u"TSClass_DrawPolyLine"; break;
    case SLOT_ESondi: name = u"TSClass_DrawDataSequence"; break;
    case SLOT_Symbol: name = u"TSClass_DrawSymbol"; break;
    case SLOT_ESonder: name = u"TSClass_DrawSymbolLog"; break;
    case SLOT_ESSL: name = u"TSClass_DrawSDChart"; break;
    case SLOT_ELTable: name = u"TSClass_DrawReport"; break;
    case SLOT_Legend: name = u"TSClass_DrawGraphicLegend"; break;
    case SLOT_SectionObjectInfo: name = u"TSClass_DrawSectionObjectInfo"; break;
    // A null result makes CheckSceneGraphicObjects skip the scene, so an unsupported type leaves
    // no half-built element behind.
    default: return nullptr;
  }
  // The class is looked up by its registered name. A name that finds nothing, or a class outside
  // the TSClass_GraphicElementar family, gives null; this check is what makes the later
  // static_cast to TSClass_GraphicElementar valid.
  const TS_ClassInfo* cls = FindImplementedClass(name);
  return cls && cls->InheritsFrom(TSClass_GraphicElementar::StaticClassInfo()) ? cls : nullptr;
}

// The element's child of the template's class, looked for in the element
// and in its settings; nullptr when there is none.
TS_Stavix* ChildOfClass(TSClass_GraphicElementar& Element, const TS_ClassInfo& Class) {
  // The element is searched before its settings, so a direct child wins over one in
  // GraphicProperties(). The class has to match exactly: a child of a derived class is passed
  // over. Null settings simply end the inner loop at once.
  for (TS_Stavix* holder : {static_cast<TS_Stavix*>(&Element), Element.GraphicProperties()})
    for (int i = 0; holder && i < holder->Count(); ++i)
      if (TS_Stavix* child = holder->ObjectAt(i); child && &child->ClassInfo() == &Class) return child;
  return nullptr;
}

// Copies the scene's template into the element: into the element's child of
// the template's class, or (for the section's own templates that wrap the
// element's settings: symbol, ground level) from the template's children
// into the element's children of their classes.
void CopySceneObject(const TS_Stavix& SceneObject, TSClass_GraphicElementar& Element) {
  if (TS_Stavix* child = ChildOfClass(Element, SceneObject.ClassInfo())) {
    child->AssignClass(&SceneObject);
    return;
  }
  // The template has no counterpart of its own class, so its parts are matched one by one and a
  // part without a counterpart is ignored. Two parts of the same class would both be assigned to
  // the same first child.
  for (int i = 0; i < SceneObject.Count(); ++i)
    if (const TS_Stavix* part = SceneObject.ObjectAt(i))
      if (TS_Stavix* child = ChildOfClass(Element, part->ClassInfo())) child->AssignClass(part);
}

// Only the property values of the template reach the element's settings;
// their objects (the series of a chart or data sequence with their data)
// stay the element's.
void CopySceneProperties(const TS_Stavix& SceneObject, TSClass_GraphicElementar& Element) {
  // Unlike CopySceneObject there is no fallback to the template's children: if the element has no
  // child of this class, nothing is copied.
  if (TS_Stavix* child = ChildOfClass(Element, SceneObject.ClassInfo())) child->AssignProperties(&SceneObject);
}

// A ruler takes the options, frame style and font of its scene; its texts
// are the section's.
void CopyRulerSettings(const TS_Stavix& SceneObject, TSClass_GraphicElementar& Element) {
  const auto* from = SceneObject.Is<TSClass_SectionObjectInfo>()
                         ? static_cast<const TSClass_SectionObjectInfo*>(&SceneObject)
                         : nullptr;
  auto* ruler = Element.As<TSClass_DrawSectionObjectInfo>();
  TSClass_SectionObjectInfo* to = ruler ? ruler->SectionObjectInfo() : nullptr;
  // A template or element of another class leaves the element untouched.
  if (!from || !to) return;
  if (to->SectionObjectInfoOptions()) to->SectionObjectInfoOptions()->AssignClass(from->SectionObjectInfoOptions());
  if (to->FrameStyle()) to->FrameStyle()->AssignClass(from->FrameStyle());
  if (to->ObjectsFont()) to->ObjectsFont()->AssignClass(from->ObjectsFont());
}

// Decides whether a scene gets an element in this object's frame. Left and right scenes go by the
// object's place in the section, other scenes by the ids in the object's own SceneIDs list. A
// hidden scene takes part nowhere, which also makes step 5 of CheckSceneGraphicObjects free its
// existing elements.
bool SceneTakesPart(const TSClass_SectionScene& Scene, const TSClass_SectionObject& Obj, int PositionedCount) {
  if (!Scene.Visible()) return false;
  switch (Scene.SceneObjectsType()) {
    case ssot_left: return Obj.ObjectHorPosition == sohp_left;
    // A lone object with sohp_left gets the left scene and the right one too. As soon as two
    // objects are positioned, the same object gets just the left one.
    case ssot_right: return Obj.ObjectHorPosition == sohp_right || PositionedCount <= 1;
    default: return Obj.SceneIDs() && Obj.SceneIDs()->HasID(Scene.ID());
  }
}

}  // namespace

// ----------------------------------------------------------------------------- rebuilding

void TSClass_Section::SectionObjectsChanged(TSectionObjectsChangeFlag Flag) {
  // Without a parent graphic there are no layers or elements to work on. The elements are brought
  // up to date before the dimensions, so the second call sees the frames as they now stand.
  if (!GetParentGraphic()) return;
  CheckSectionObjects(Flag);
  SectionDimensionChanged(uint8_t(Flag));
}

// Makes the drawing match the position type of the section's objects: a positioned object gets a
// layer, a frame and its scene elements, one with spt_none loses them. The layer has to come
// before the elements, because CheckSceneGraphicObjects returns at once when the object's number
// finds no layer. A load error thrown there leaves this loop, so the objects after it are not
// handled in that run.
void TSClass_Section::CheckSectionObjects(TSectionObjectsChangeFlag Flag) {
  TSClass_Graphic* g = GetParentGraphic();
  if (!g) return;
  // The scenes take a new FrameInfoHandler during the loop, and CheckSceneGraphicObjects fills it
  // just when it is null. An old pointer would block that and could refer to an element freed
  // below.
  if (TSClass_SectionScenes* scenes = SectionScenes()) scenes->ResetFrameInfoHandler();
  // The order is settled before the loop because SceneTakesPart chooses left and right scenes by
  // ObjectHorPosition.
  CalcHorizontalOrder();
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    // Cancelling stops between two objects, not in the middle of one. The objects already handled
    // keep their new state, and the sort ids and legend items below are still updated.
    if (RequestCancelled()) break;
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o) continue;
    if (o->PositionType() != spt_none) {
      // Newly loaded scenes start from an empty place. Without this, FindByName could take over an
      // old element that happens to have the same type and ident as a new scene.
      if (Flag == socfl_ScenesLoaded) CheckRemoveGraphicObjects(*o);
      CheckAddGraphicObjectsLayer(*o);
      CheckSceneGraphicObjects(*o, Flag);
    } else {
      CheckRemoveGraphicObjects(*o);
    }
  }
  if (TSClass_GraphicObjects* elements = g->GraphicObjects()) elements->SetSortIDsByOrder();
  CollectLegendItems();
}

// Gives the object a live layer with a current name. A stored number that finds no layer is
// treated like 0: a new layer is added and its number replaces the old one.
void TSClass_Section::CheckAddGraphicObjectsLayer(TSClass_SectionObject& Obj) {
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_Layers* layers = g && g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (!layers) return;
  const String name = GetUserClassName() + u": " + Obj.LongName();
  if (Obj.GraphicLayerID() != 0)
    if (TSClass_Layer* layer = layers->ByNumber(Obj.GraphicLayerID())) {
      layer->SetName(name);
      return;
    }
  TSClass_Layer* layer = layers->AddNewLayer(name);
  // This mark ties the layer to the section; BreakOfGraphicObjectsLayer takes it away again.
  layer->SetSectionObjectLayer(true);
  Obj.SetGraphicLayerID(int16_t(layer->Number()));
}

// Takes the object out of the drawing: first the elements on its layer, then the layer itself,
// then the number, which goes back to 0. If the stored number finds no layer, the elements and the
// number stay as they are.
void TSClass_Section::CheckRemoveGraphicObjects(TSClass_SectionObject& Obj) {
  // Cleared ahead of the early returns and of the loop that frees the frame, so the object is not
  // left pointing at a freed element.
  Obj.ObjectFrame = nullptr;
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_Layers* layers = g && g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (!layers || Obj.GraphicLayerID() == 0) return;
  const int at = layers->IdxByNumber(Obj.GraphicLayerID());
  if (at < 0) return;
  // The loop runs backwards because freeing an element shifts the later ones down; going forwards
  // would skip the neighbour of each freed element.
  if (TSClass_GraphicObjects* elements = g->GraphicObjects())
    for (int i = elements->Count() - 1; i >= 0; --i)
      if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Layer() == Obj.GraphicLayerID()) elements->AtFree(i);
  layers->AtFree(at);
  // The visibility table has to be built anew once the set of layers has changed, just as
  // ChangeVisible does after switching a layer.
  layers->CreateVisTab();
  Obj.SetGraphicLayerID(0);
}

// Turns the object's layer into an ordinary one. The layer, its elements and the number stored in
// the object all stay.
void TSClass_Section::BreakOfGraphicObjectsLayer(TSClass_SectionObject& Obj) {
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_Layers* layers = g && g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (TSClass_Layer* layer = layers ? layers->ByNumber(Obj.GraphicLayerID()) : nullptr)
    layer->SetSectionObjectLayer(false);
}

// CheckAddGraphicObjectsLayer renames a layer that exists, so this pass refreshes the names after
// the section or an object was renamed. A positioned object without a layer gets an empty one
// here.
void TSClass_Section::CheckSectionLayerNames() {
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i)
    if (auto* o = ItemAt<TSClass_SectionObject>(objects, i); o && o->PositionType() != spt_none)
      CheckAddGraphicObjectsLayer(*o);
}

// Brings one object's layer into line with the scenes, in the numbered steps below. Existing
// frames and elements are reused where they fit, so their own state survives. The variable changed
// records whether the group's elements need their parameters set again at the end. In a break-off
// nothing is loaded and no scene element is built; what exists is renamed, detached or freed.
void TSClass_Section::CheckSceneGraphicObjects(TSClass_SectionObject& Obj, TSectionObjectsChangeFlag Flag) {
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  TSClass_Layers* layers = g && g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (!elements || !layers || Obj.GraphicLayerID() == 0 || !layers->ByNumber(Obj.GraphicLayerID())) return;
  // The number is narrowed to a byte here, so layer numbers have to stay within 0 to 255; 256
  // would become 0 and match other elements.
  const uint8_t layer = uint8_t(Obj.GraphicLayerID());
  const TSClass_SectionParams* params = SectionParams();
  bool changed = false;

  // 1. the frame: the one object frame on the layer, else a new one
  std::vector<TSClass_SObjectFrame*> frames;
  for (int i = 0; i < elements->Count(); ++i)
    if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Layer() == layer)
      if (auto* f = e->As<TSClass_SObjectFrame>()) frames.push_back(f);
  // The layer must hold exactly one frame. With none, or with two or more, everything on the layer
  // is freed and one new frame is built, so no stray element is left beside it.
  TSClass_SObjectFrame* frame = frames.size() == 1 ? frames.front() : nullptr;
  if (!frame) {
    for (int i = elements->Count() - 1; i >= 0; --i)
      if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Layer() == layer) elements->AtFree(i);
    frame = static_cast<TSClass_SObjectFrame*>(elements->AddClassToCollection(TSClass_SObjectFrame::StaticClassInfo()));
    const TRect page = g->GetFullPageRect();
    frame->Basic()->SetIdent(SLOT_SObjectFrame);
    frame->Basic()->SetLayer(layer);
    frame->Basic()->AddStyle(kSectionElementStyle);
    // The starting size is one page wide and two pages high: a page 2100 wide and 2970 high gives
    // 0, 0, 2100, 5940.
    frame->Basic()->SetElementRectangle(TElementRectangle{0, 0, page.Right - page.Left, 2 * (page.Bottom - page.Top)});
    frame->SetExtention();
    changed = true;
  }
  Obj.ObjectFrame = frame;

  // 2. the data
  if (Flag != socfl_BreakOff) {
    TSClass_SObjectFrameParams* fp = frame->FrameParams();
    const bool link = params->LinkToObjects();
    // A frame with its own copy of the data is emptied when the section now links to its objects,
    // so that it is bound afresh below. The other way round the loaded object can stay and just
    // the connection type is switched.
    if (fp && fp->ConnectionType() == SLSCon_Data && link) frame->ClearData(nullptr, false);
    if (fp && fp->ConnectionType() != SLSCon_Data && !link) fp->SetConnectionType(SLSCon_Data);
    TSClass_ProjectParams* project = ProjectList() ? ProjectList()->FindProject(Obj.ProjectID()) : nullptr;
    // without its project the object gets nothing: the frame keeps what it had
    if (!project) return;
    // Emptying the frame makes the check below find no object, which forces a new load.
    if (Flag == socfl_RefreshObjectData) frame->ClearData(nullptr, false);
    // a frame holding anything but its one object is bound afresh
    const TSClass_LoadedStavixObjects* held = frame->LoadedSVs();
    if (!held || held->Count() != 1 || !frame->GetFirstFrameObject()) {
      TSClass_Databases* registry = FrameDatabaseRegistry();
      try {
        // Thrown inside the try so that a missing registry takes the same way out as a failed
        // load: the frame is emptied and the caller gets the section's message.
        if (!registry) throw EStavixError::CreateRes(kMsgSectionObjectNotLoaded);
        bool databaseChanged = false;
        TSClass_DatabaseProject* prj = registry->ProjectNeededAllowChooseDB(*project, databaseChanged);
        if (databaseChanged) g->IsBadGraph = true;
        frame->SetNewSV(link ? SLSCon_Link : SLSCon_Data, prj, Obj.LocationID(), nullptr, nullptr, String(), false,
                        true);
        TSClass_StavixObject* loaded = frame->GetFirstFrameObject();
        if (!loaded) throw EStavixError::CreateRes(kMsgSectionObjectNotLoaded);
        if (Flag == socfl_RefreshObjectData) CheckObjectsCoordinates(Obj, *loaded);
      } catch (const EStavixError& e) {
        // The half-bound frame is emptied, so the next run finds no object in it and tries to load
        // again.
        frame->ClearData(nullptr, false);
        // the cause stays with the error, below the section's own line
        throw EStavixError::CreateERes(e, kMsgSectionObjectNotLoaded);
      }
      changed = true;
    } else if (TSClass_Databases* registry = FrameDatabaseRegistry()) {
      // only to learn whether the project's database had to be changed
      try {
        // A failure here is ignored because the frame already holds its one object; the databases
        // are not needed to go on with the scenes.
        bool databaseChanged = false;
        registry->ProjectNeededAllowChooseDB(*project, databaseChanged);
        if (databaseChanged) g->IsBadGraph = true;
      } catch (const std::exception&) {
      }
    }
  }
  // 3.
  if (Flag == socfl_RecalcAllObjects || Flag == socfl_ScenesChanged || Flag == socfl_ScenesLoaded) changed = true;

  // 4. the elements of the scenes
  if (TSClass_ScaleParams* scale = frame->GroupScaleParams()) {
    // Auto scale is switched off after the copy, since the copied settings could turn it on again.
    if (const auto* own = params->ScaleParams()) scale->AssignClass(own);
    scale->SetAutoScale(false);
  }
  TSClass_GraphicObjects* members = frame->GroupObjects();
  const int positioned = SectionObjects()->SchnittBrgC();
  // Collects, in scene order, the elements that stay. Step 5 uses it both as the list of what to
  // keep and as the order to establish.
  std::vector<TSClass_GraphicElementar*> work;
  TSClass_SectionScenes* scenes = SectionScenes();
  for (int s = 0; s < CountOf(scenes); ++s) {
    TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
    if (!scene || !SceneTakesPart(*scene, Obj, positioned)) continue;
    const uint16_t type = uint16_t(scene->SceneObjectType());
    const String ident = scene->SceneElementNameIdent();
    // Type and ident together identify the scene's element. One that is found is reused without
    // copying the template again; edits of a template reach it through
    // ScenePropertiesToGraphicObjects.
    TSClass_GraphicElementar* e = members->FindByName(type, ident);
    if (e) {
      // The ident, by which the section finds its element, gives way to the scene's name, as the
      // element is about to leave the section's control.
      if (Flag == socfl_BreakOff) e->Basic()->SetElementName(scene->SceneName());
    } else if (Flag != socfl_BreakOff) {
      const TS_ClassInfo* cls = SceneElementClass(type);
      // A scene whose type has no element class, or which has no template, is skipped for this
      // object and adds nothing to work.
      if (!cls || !scene->SceneObject()) continue;
      e = static_cast<TSClass_GraphicElementar*>(members->AddClassToCollection(*cls));
      e->Basic()->SetIdent(type);
      // The template is copied before the name and rectangle are set, so nothing it brings along
      // can replace them.
      CopySceneObject(*scene->SceneObject(), *e);
      e->Basic()->SetElementName(ident);
      e->Basic()->SetElementRectangle(TElementRectangle{0, 0, 100, 100});
      if (auto* log = e->As<TSClass_DrawLog>()) {
        // For draw types other than dlogdt_Borhole the base point is 50, half of the width just
        // set. For dlogdt_Borhole it is half of TRCBSWide, so 300 gives 150.
        log->Basic()->SetBasePX(log->LogParams()->LogGraphic()->DrawType() != TLogDrawType::dlogdt_Borhole
                                    ? 50
                                    : log->TRCBSWide / 2);
        log->BoreholeWidth = FMaxExtend / 100;
      }
      changed = true;
    } else {
      continue;
    }
    // The first object that shows the scene supplies its handler; the objects after it leave the
    // pointer alone.
    if (!scene->FrameInfoHandler) scene->FrameInfoHandler = e;
    work.push_back(e);
  }
  // 5. what no scene took goes (in a break-off also what does not stay);
  // the rest takes the scenes' order
  for (int i = members->Count() - 1; i >= 0; --i) {
    TSClass_GraphicElementar* e = members->Element(i);
    const bool keep = e && std::find(work.begin(), work.end(), e) != work.end() &&
                      (Flag != socfl_BreakOff || e->KeepInSectionBreakOff());
    if (!keep) {
      // A break-off can reject an element that is still in work. It has to leave the vector before
      // it is freed, or the loops below would use a dead pointer.
      if (e) work.erase(std::remove(work.begin(), work.end(), e), work.end());
      members->AtFree(i);
    }
  }
  if (Flag == socfl_BreakOff) {
    // rulers and legends leave the frame as plain elements of the graphic
    for (size_t i = work.size(); i-- > 0;) {
      // The index runs from the end so that erasing an entry does not move those still to be
      // visited: with three entries the order is 2, 1, 0.
      TSClass_GraphicElementar* e = work[i];
      const uint16_t kind = e->Basic()->Ident();
      if (kind != SLOT_SectionObjectInfo && kind != SLOT_Legend) continue;
      // The frame's own element is freed and dropped from work when BreakOff reports success.
      // Otherwise it stays in the frame and is ordered with the rest.
      if (e->BreakOff(elements, g->ActLayer())) {
        members->FreeI(e);
        work.erase(work.begin() + std::ptrdiff_t(i));
      }
    }
  }
  for (int i = 0; i < int(work.size()); ++i) {
    TSClass_GraphicElementar* e = work[size_t(i)];
    const int at = members->IndexOf(e);
    // Places 0 to i-1 are already right, so one pass is enough. With work A, B, C and members C,
    // A, B, moving A to 0 gives A, C, B, and moving B to 1 gives A, B, C.
    if (at != i) members->MoveItem(at, i);
    e->Basic()->SetLayer(layer);
    e->Basic()->AddStyle(kSectionElementStyle);
    // a depth scale left behind no longer follows the section's height
    if (Flag == socfl_BreakOff)
      if (auto* scale = dynamic_cast<TSClass_DrawDepthScale*>(e); scale && scale->DrawParam())
        scale->DrawParam()->Axis()->SetCrossSectionHeight(false);
  }
  members->SetSortIDsByOrder();

  // 6. the depth range
  if (TSClass_ScaleParams* scale = frame->GroupScaleParams()) {
    // With neither an absolute cut nor a positive GOK cut the range is left to auto range. When a
    // cut is set but the frame holds no object, there is no level to reckon from and the range
    // keeps its values.
    if (!params->CutAbsolute() && (!params->CutGOK() || params->CutGOKValue() <= 0)) {
      scale->SetRangeTo(0);
      scale->SetAutoRange(true);
    } else if (TSClass_StavixObject* loaded = frame->GetFirstFrameObject()) {
      // Zero stands for no GOK cut here, which works because just positive values are taken over.
      double to = params->CutGOK() && params->CutGOKValue() > 0 ? params->CutGOKValue() : 0;
      if (params->CutAbsolute()) {
        // Turns an absolute level into a depth below the object's own level: 105 at the object and
        // a cut at 90 give 15. If a GOK cut of 12 is set as well, the smaller depth, 12, is used.
        const double d = CalcNN(*loaded) - params->CutAbsoluteValue();
        to = to == 0 ? d : std::min(to, d);
      }
      // Keeps the range from becoming empty or reversed. An object level of 90 with a cut at 95
      // gives -5; with a start of 0 the end becomes 0.01.
      if (scale->RangeFrom() >= to) to = scale->RangeFrom() + 0.01;
      scale->SetRangeTo(to);
      scale->SetAutoRange(false);
    }
  }
  // 7.
  frame->CheckScaleField();
  if (changed) frame->SetGroupElementParams();
  if (Flag == socfl_BreakOff) frame->Basic()->SetElementName(layers->NameByNumber(layer));
}

// Carries an edit in a scene's template over to the elements drawn from it. The sender may be a
// nested settings object: the scene is found by climbing its parents. An edit that does not lie
// inside a scene is ignored, apart from action 293.
void TSClass_Section::SectionPropChange(TS_Stavix* Sender, int32_t Action) {
  TSClass_Graphic* g = GetParentGraphic();
  if (!Sender || !g) return;
  // This action copies nothing to the elements; it marks the graphic and ends, whoever sent it.
  if (Action == 293) {
    g->IsBadGraph = g->IsChangedGraph = true;
    return;
  }
  const bool passed = (Action >= 201 && Action <= 204) || (Action >= 209 && Action <= 213) || Action == 233;
  TS_Stavix* holder = Sender->GetParentClassSelf(TSClass_SectionScene::StaticClassInfo());
  auto* scene = holder ? holder->As<TSClass_SectionScene>() : nullptr;
  if (!passed || !scene) return;
  g->ClearRectUpdNew();
  {
    // The measuring context lives in its own block, so it is released before the pages are dealt
    // with.
    gfx::MeasureDC screen;
    ScenePropertiesToGraphicObjects(*scene, Sender, &screen, Action);
  }
  g->SetGRLPagesC();
  g->IsBadGraph = g->IsChangedGraph = true;
}

// Copies the template into the matching element of each usable object in turn, then lets the
// element redraw or recalculate as far as the action demands. Objects without such an element are
// passed over.
void TSClass_Section::ScenePropertiesToGraphicObjects(TSClass_SectionScene& Scene, TS_Stavix* Sender,
                                                       gfx::DeviceContext* DC, int32_t Action) {
  const TS_Stavix* sceneObject = Scene.SceneObject();
  if (!sceneObject) return;
  const uint16_t type = uint16_t(Scene.SceneObjectType());
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    // Stopping here leaves the remaining objects with their former settings and skips the legend
    // update at the end.
    if (RequestCancelled()) return;
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    // CanUsedForConstruction also guarantees a frame with a loaded object, which is why
    // ObjectFrame is used below without a null check.
    if (!o || !o->CanUsedForConstruction()) continue;
    TSClass_GraphicElementar* e = o->ObjectFrame->GroupObjects()->FindByName(type, Scene.SceneElementNameIdent());
    if (!e) continue;
    switch (type) {
      case SLOT_SectionObjectInfo:
        // the texts are the section's: the ruler is built again along the objects
        CopyRulerSettings(*sceneObject, *e);
        PlaceDistanceRulers();
        // The placing call takes no object and is made once for the section, so the loop ends at
        // the first object that has a ruler. The same holds for the legend case.
        return;
      case SLOT_Legend:
        CopySceneObject(*sceneObject, *e);
        PlaceLegends();
        return;
      case SLOT_ESSL:
      case SLOT_ESondi:
        // only a change of the structure replaces the element's settings (and
        // with them its series); any other edit keeps them and takes the values
        if (Action == 203 || Action == 204)
          CopySceneObject(*sceneObject, *e);
        else
          CopySceneProperties(*sceneObject, *e);
        // a data sequence hands its master value axis to its series again
        if (auto* sequence = e->As<TSClass_DrawDataSequence>()) sequence->ParamAxisChange();
        break;
      default:
        CopySceneObject(*sceneObject, *e);
        // These calls follow the copy, so they work with the new settings.
        if (auto* log = e->As<TSClass_DrawLog>()) {
          if (Action == 210) log->SetNewBSWide();
          if (Action == 211) log->SwitchDrawType();
        }
        if (auto* well = e->As<TSClass_DrawWell>(); well && Action == 212) well->SetNewHorScale();
        break;
    }
    // The action decides how much is done again, from a plain redraw up to a calculation that
    // includes the picture. Actions 210 and 233 have no case: for them the copy, the special calls
    // above and the position check below are all that happens.
    switch (Action) {
      case 201: case 209: e->PropertyChangeRedraw(Sender); break;
      case 202: case 211: case 213: e->PropertyChangeCalcDraw(DC, Sender); break;
      case 203: case 204: case 212: e->PropertyChangeCalcDrawPict(DC); break;
      default: break;
    }
    // New settings may alter the space an element takes, so the object's elements are checked for
    // position after the recalculation.
    CheckSceneGraphicObjectsPositions(*o);
  }
  // These four types are the ones named in the passes of CollectLegendItems, so an edit to them
  // may change the legend's content. The items are collected before the legends are placed from
  // them.
  if (type == SLOT_EDinCol || type == SLOT_EGrundW || type == SLOT_EProben || type == SLOT_ESonder) {
    CollectLegendItems();
    PlaceLegends();
  }
}

// Gives a copied section a drawing of its own, built in the same order as in CheckSectionObjects:
// horizontal order, then layer, then elements.
void TSClass_Section::AfterUserDuplicateCollectionItem() {
  if (!GetParentGraphic()) return;
  TSClass_SectionParams* p = SectionParams();
  // The shift of 100 in both directions keeps the copy from lying exactly on top of its source.
  p->SetXPosition(p->XPosition() + 100);
  p->SetYPosition(p->YPosition() + 100);
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i)
    if (auto* o = ItemAt<TSClass_SectionObject>(objects, i)) {
      // The copied number still names the source's layer. If it stayed,
      // CheckAddGraphicObjectsLayer would find and rename that layer, and both sections would draw
      // on it.
      o->SetGraphicLayerID(0);
      o->ObjectFrame = nullptr;
    }
  CalcHorizontalOrder();
  for (int i = 0; i < CountOf(objects); ++i)
    if (auto* o = ItemAt<TSClass_SectionObject>(objects, i); o && o->PositionType() != spt_none) {
      CheckAddGraphicObjectsLayer(*o);
      CheckSceneGraphicObjects(*o, socfl_RecalcAllObjects);
    }
  if (TSClass_GraphicObjects* elements = GetParentGraphic()->GraphicObjects()) elements->SetSortIDsByOrder();
  SectionDimensionChanged(1);
  SectionStartStop();
}

// Before a scene goes, its id and stored positions are taken out of the objects, so none keeps a
// reference to it. Items other than scenes pass through unchanged, and the result is true for them
// too.
bool TSClass_Section::BeforeUserDeleteCollectionItem(TS_Stavix* Item) {
  if (auto* scene = Item ? Item->As<TSClass_SectionScene>() : nullptr)
    if (TSClass_SectionObjects* objects = SectionObjects()) objects->DeleteSceneID(scene->ID());
  return true;
}

// Finds the object's frame again through its layer number and sets the connection type to suit the
// section. The first frame on the layer is taken; no data is loaded or cleared. If there is none,
// ObjectFrame stays as it was.
void TSClass_Section::SetObjectLinkType(TSClass_SectionObject& Obj) {
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_GraphicObjects* elements = g ? g->GraphicObjects() : nullptr;
  for (int i = 0; elements && i < elements->Count(); ++i)
    if (TSClass_GraphicElementar* e = elements->Element(i); e && e->Layer() == Obj.GraphicLayerID())
      if (auto* frame = e->As<TSClass_SObjectFrame>()) {
        Obj.ObjectFrame = frame;
        if (TSClass_SObjectFrameParams* fp = frame->FrameParams())
          fp->SetConnectionType(SectionParams()->LinkToObjects() ? SLSCon_Link : SLSCon_Data);
        return;
      }
}

void TSClass_Section::ChangeVisible(bool Visible) {
  TSClass_Graphic* g = GetParentGraphic();
  TSClass_Layers* layers = g && g->GraphicLayers() ? g->GraphicLayers()->Layers() : nullptr;
  if (!layers) return;
  bool changed = false;
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    const TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o || o->PositionType() == spt_none) continue;
    TSClass_Layer* layer = layers->ByNumber(o->GraphicLayerID());
    if (layer && layer->Visible() != Visible) {
      layer->SetVisible(Visible);
      changed = true;
    }
  }
  // If the layers already had the wanted state, the table is not rebuilt and the graphic is not
  // marked for redrawing.
  if (!changed) return;
  layers->CreateVisTab();
  g->IsBadGraph = true;
  g->PostEditorMessage(gec_SignPreview, 1);
}

// Rebuilds the legend items from the elements now drawn, so it has to run after the scene elements
// are in place. The result is grouped by item kind in the order of kPasses, not by object or
// scene.
void TSClass_Section::CollectLegendItems() {
  TSClass_LegendItems* items = LegendItems();
  if (!items) return;
  items->FreeAll();
  // One pass per item kind, each over the scenes of the element kinds that show it.
  struct TLegendPass {
    TLegendItemType Kind;
    uint16_t SceneTypes[2];
  };
  // A kind that comes from a single scene type names it twice, so the type test below needs no
  // special case.
  static constexpr TLegendPass kPasses[] = {
      {TLegendItemType::legit_LayerMainSign, {SLOT_EDinCol, SLOT_EDinCol}},
      {TLegendItemType::legit_LayerSubSign, {SLOT_EDinCol, SLOT_EDinCol}},
      {TLegendItemType::legit_LayerComponent, {SLOT_EDinCol, SLOT_EDinCol}},
      {TLegendItemType::legit_Consistency, {SLOT_EDinCol, SLOT_ESonder}},
      {TLegendItemType::legit_MeasurementPoint, {SLOT_EDinCol, SLOT_EDinCol}},
      {TLegendItemType::legit_Samples, {SLOT_EProben, SLOT_EProben}},
      {TLegendItemType::legit_Groundwater, {SLOT_EGrundW, SLOT_EGrundW}},
  };
  TSClass_SectionScenes* scenes = SectionScenes();
  TSClass_SectionObjects* objects = SectionObjects();
  for (const TLegendPass& pass : kPasses) {
    // One bit per item kind, so a kind with the value 3 gives the mask 8. Kind values have to stay
    // below 32 for the shift to be valid.
    const uint32_t mask = 1u << uint32_t(pass.Kind);
    // Each pass has a list of its own, so Compact works on the items of one kind before they join
    // the section's list.
    StavixPtr<TSClass_LegendItems> passItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
    for (int s = 0; s < CountOf(scenes); ++s) {
      const TSClass_SectionScene* scene = ItemAt<TSClass_SectionScene>(scenes, s);
      if (!scene || !scene->Visible()) continue;
      const uint16_t type = uint16_t(scene->SceneObjectType());
      if (type != pass.SceneTypes[0] && type != pass.SceneTypes[1]) continue;
      for (int i = 0; i < CountOf(objects); ++i) {
        TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
        if (!o || !o->CanUsedForConstruction() || !o->ObjectFrame) continue;
        TSClass_GraphicElementar* e = o->ObjectFrame->GroupObjects()->FindByName(type, scene->SceneElementNameIdent());
        if (!e) continue;
        // An element with a ready list has the items of this kind copied, and its own list stays
        // intact. An element without one is asked to add its entries for the mask.
        TS_Stavix* own = e->LEGEND_GetItems();
        const TSClass_LegendItems* ownItems = own ? own->As<TSClass_LegendItems>() : nullptr;
        if (!ownItems) {
          e->LEGEND_AddItems(mask, passItems.get());
          continue;
        }
        for (int k = 0; k < ownItems->Count(); ++k)
          if (const TSClass_LegendItem* item = ownItems->Item(k))
            if (mask & (1u << uint32_t(item->ItemType()))) passItems->AddClassCopyToCollection(*item);
      }
    }
    passItems->Compact(u"\r\n");
    items->AddCollectionClassItems(*passItems);
  }
}

// The way back from an element to its scene. It relies on the element name holding the scene id as
// text, and gives null for elements that do not belong to this section.
TSClass_SectionScene* TSClass_Section::SceneOfElement(const TSClass_GraphicElementar& Element) const {
  const TSClass_SectionObjects* objects = SectionObjects();
  bool onLayer = false;
  // The layer is checked first: an ordinary element that happens to be named 7 would otherwise be
  // taken for the element of scene 7.
  for (int i = 0; i < CountOf(objects) && !onLayer; ++i)
    if (const auto* o = ItemAt<TSClass_SectionObject>(objects, i))
      onLayer = o->PositionType() != spt_none && o->GraphicLayerID() != 0 && o->GraphicLayerID() == Element.Layer();
  if (!onLayer || !Element.Basic()) return nullptr;
  int64_t id = 0;
  // Ids from 1 to 50 are accepted; 0, 51 and names that are not numbers give null.
  if (!TryStrToInt64(Element.Basic()->ElementName(), id) || id < 1 || id > 50) return nullptr;
  return SectionScenes() ? SectionScenes()->FindSceneByID(int32_t(id)) : nullptr;
}

}  // namespace stavix
