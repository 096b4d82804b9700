/*
 * Models sections cut along a line on a map, places objects on that line and answers a graphic's
 * questions about its sections. Stored coordinates are first transformed into calculated ones,
 * these are projected onto a segment of the line, and the foot becomes a distance along the line
 * that sets the order of the objects. Each step reads what the one before left in the objects and
 * nodes, so after a change of nodes or coordinates the later steps must run again. An adapter at
 * the end gives graphic code access to the sections through an interface.
 */
#include "maps/TS_Section.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_SectionSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>
#include <mutex>

#include "boreholelogs/TS_LegendItems.h"
#include "core/EStavixError.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_Property.h"
#include "core/Variant.h"
#include "objects/TS_StavixObject.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicSections.h"
#include "model/TS_GaussKrueger.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_PolyPoints.h"
#include "maps/TS_SectionTIN.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/TS_ProjectParams.h"
#include "projectstore/PJO_LocRegInfo.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_Section, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_Sections, TS_Stavix)

using namespace section_detail;

namespace {

// The vertex tolerance that binds an object to a node of the line.
constexpr double kNodeTolerance = 0.009;



}  // namespace

// ----------------------------------------------------------------------------- declaration

void TSClass_Section::InitProperties() {
  inherited::InitProperties();
  // The accessors below fetch the children by these same idents; ident 6 is the one plain property
  // among them.
  InitStavixClass<TSClass_SectionObjects>(1);
  InitStavixClass<TSClass_ProjectList>(2);
  InitStavixClass<TSClass_SectionParams>(3);
  InitStavixClass<TSClass_SectionPoints>(4);
  InitStavixClass<TSClass_SectionScenes>(5);
  InitProperty<TS_PropertyString>(6);
  InitStavixClass<TSClass_LegendItems>(7);
}

void TSClass_Section::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FMaxExtend = 0;
  MinRO = MaxRO = MinHO = MaxHO = 0;
  MaxNN = MinNN = LowNN = 0;
  SchnittLen = SchnittHigh = 0;
  SchnittLCMM = SchnittHCMM = 0;
  MinElementX = MaxElementX = MinElementY = MaxElementY = 0;
  XLKorr = XRKorr = YOKorr = YUKorr = 0;
  // The scales start at 1, the neutral value of a factor, while extents, sizes and scroll offsets
  // start at 0.
  MapScreenScale = 1.0;
  MapScaleFactor = 1;
  MapScrollX = MapScrollY = 0;
  WorkStarted = false;
  ToolScreenRect = TRect{};
  CoordinatesChanged = false;
  FProblemText.clear();
}

void TSClass_Section::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_SectionScenes* scenes = SectionScenes()) scenes->CheckDefaultScenes();
}

String TSClass_Section::GetUserClassName() const {
  const String name = SectionName();
  return name.empty() ? GetMessage(2382) : name;
}

TSClass_SectionObjects* TSClass_Section::SectionObjects() const { return GetChild<TSClass_SectionObjects>(1); }
TSClass_ProjectList* TSClass_Section::ProjectList() const { return GetChild<TSClass_ProjectList>(2); }
TSClass_SectionParams* TSClass_Section::SectionParams() const { return GetChild<TSClass_SectionParams>(3); }
TSClass_SectionPoints* TSClass_Section::SectionPoints() const { return GetChild<TSClass_SectionPoints>(4); }
TSClass_SectionScenes* TSClass_Section::SectionScenes() const { return GetChild<TSClass_SectionScenes>(5); }
TSClass_LegendItems* TSClass_Section::LegendItems() const { return GetChild<TSClass_LegendItems>(7); }

TSClass_Graphic* TSClass_Section::GetParentGraphic() const {
  // The cast relies on the lookup having searched for exactly this class; a section outside a
  // graphic gives null.
  TS_Stavix* g = GetParentClass(TSClass_Graphic::StaticClassInfo());
  return g ? static_cast<TSClass_Graphic*>(g) : nullptr;
}

void TSClass_Section::TreeViewUI_CreateChildNodes() {
  // The tree stays empty until work on the section has started, even when the children already
  // hold data.
  if (!TreeViewUI_HasConnection() || !WorkStarted) return;
  TreeViewUI_AddChildClass(SectionObjects());
  TreeViewUI_AddChildClass(SectionPoints());
  TreeViewUI_AddChildClass(SectionParams());
  TreeViewUI_AddChildClass(SectionScenes());
}

bool TSClass_Section::IsMasterSection() const {
  // Decided by the place in the tree alone: a section with no collection above it counts as the
  // master, and so does one that has no parent at all.
  return !HasAsParent(TSClass_Sections::StaticClassInfo());
}

bool TSClass_Section::AllowPreparePage() const {
  // Only the master may prepare the page, and only while no further section of the graphic (child
  // 13) has objects counted by SchnittBrgC.
  if (!IsMasterSection()) return false;
  const TSClass_Graphic* g = GetParentGraphic();
  const auto* subs = g ? g->GetChild<TSClass_Sections>(13) : nullptr;
  for (int i = 0; i < CountOf(subs); ++i)
    if (const TSClass_Section* s = subs->Section(i))
      if (const TSClass_SectionObjects* objects = s->SectionObjects(); objects && objects->SchnittBrgC() > 0)
        return false;
  return true;
}

// ----------------------------------------------------------------------------- line of section

void TSClass_Section::ClearSchnittLine() {
  // Nodes and position types are cleared together, because a direct or projected position has no
  // meaning once its line is gone.
  if (TSClass_SectionPoints* points = SectionPoints()) points->FreeAll();
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i)
    if (auto* o = ItemAt<TSClass_SectionObject>(objects, i)) o->SetPositionType(spt_none);
}

void TSClass_Section::LoadSLine(const std::vector<std::vector<TDoublePoint>>& Polylines) {
  ClearSchnittLine();
  // An empty input has already removed the old line at this point, so the section is left without
  // one.
  if (Polylines.empty()) return;
  TSClass_SectionPoints* points = SectionPoints();
  TSClass_SectionObjects* objects = SectionObjects();
  // Only the first polyline becomes the line of section; further ones are ignored.
  for (const TDoublePoint& v : Polylines.front()) {
    TSClass_SectionObject* o = objects ? objects->FirstOnPnt(v.X, v.Y) : nullptr;
    if (o) {
      o->SetPositionType(spt_direct);
      // The node keeps the drawn coordinates next to the object's ids; GetKnotenKoord later
      // prefers the object's calculated ones.
      points->AddPoint(0, 0, o->LocationID(), o->ProjectID(), v.X, v.Y);
    } else {
      // Location -1 marks a free node that belongs to no object.
      points->AddPoint(0, 0, -1, String(), v.X, v.Y);
    }
  }
}

void TSClass_Section::GetKnotenKoord(const TSClass_SectionPoint& Node, double& X, double& Y) const {
  // The node's own coordinates are set first, so they remain the answer for a free node and for
  // one whose object is no longer in the collection.
  X = Node.XCoord();
  Y = Node.YCoord();
  if (Node.LocationID() == -1) return;
  if (const TSClass_SectionObjects* objects = SectionObjects())
    if (const TSClass_SectionObject* o = objects->ReturnBrg(Node.ProjectID(), Node.LocationID())) {
      X = o->XCalcCoord();
      Y = o->YCalcCoord();
    }
}

void TSClass_Section::CalcLenDistanz() {
  // Reset before the early return, so a line with fewer than two nodes has length 0 and not its
  // former one.
  SchnittLen = 0;
  TSClass_SectionPoints* points = SectionPoints();
  const int n = CountOf(points);
  if (n < 2) return;
  const double factor = SectionParams() ? SectionParams()->CoordFactor() : 1.0;
  double px = 0, py = 0;
  GetKnotenKoord(*ItemAt<TSClass_SectionPoint>(points, 0), px, py);
  for (int i = 1; i < n; ++i) {
    TSClass_SectionPoint* node = ItemAt<TSClass_SectionPoint>(points, i);
    double x = 0, y = 0;
    GetKnotenKoord(*node, x, y);
    // Distanz is the length from the previous node and stays unscaled, while SchnittLen takes the
    // factor. Nodes (0,0), (3,4) and (3,10) get 5 and 6 for the second and third; with a factor of
    // 2 the section is 22 long.
    node->Distanz = std::hypot(x - px, y - py);
    SchnittLen += factor * node->Distanz;
    px = x;
    py = y;
  }
}

void TSClass_Section::TransformSingleCoordinate(TSClass_SectionObject& Obj) const {
  double x = Obj.XCoord(), y = Obj.YCoord();
  const TSClass_SectionParams* params = SectionParams();
  // Without params the mode is chm_None, which is why the cases below can use params without
  // testing it.
  switch (params ? params->CoordinateHandlingMode() : chm_None) {
    case chm_Meridian6:
    case chm_Meridian9:
    case chm_Meridian12:
    case chm_Meridian15: {
      // The call takes y before x but returns the pair as e and n, which go back to x and y in
      // that order.
      double e = x, n = y;
      TGaussKrueger().TransformGKToStrip(params->Meridian(), y, x, e, n);
      x = e;
      y = n;
      break;
    }
    case chm_UseEPSG: {
      const uint32_t from = Obj.EPSG(), to = params->EPSG();
      // Converts only when both codes are known and differ; code 0 stands for unknown and leaves
      // the coordinates as they are.
      if (from != 0 && to != 0 && from != to) CoordConvert2DByEPSG(int32_t(from), int32_t(to), x, y, x, y);
      break;
    }
    default:
      break;
  }
  // Written in every mode, so without a conversion the calculated coordinates equal the stored
  // ones and later steps can rely on them.
  Obj.SetXCalcCoord(x);
  Obj.SetYCalcCoord(y);
}

void TSClass_Section::TransformCoordinates() {
  TSClass_SectionObjects* objects = SectionObjects();
  // Only the calculated coordinates are renewed. Foot points, segment numbers and distances keep
  // their former values until CheckBrgVertical and CalcHorizontalOrder have run.
  for (int i = 0; i < CountOf(objects); ++i)
    if (auto* o = ItemAt<TSClass_SectionObject>(objects, i)) TransformSingleCoordinate(*o);
}

bool TSClass_Section::CheckBrgVertical(TSClass_SectionObject& Obj) const {
  const TSClass_SectionPoints* points = SectionPoints();
  const int n = CountOf(points);
  if (n < 2) return false;
  const TDoublePoint p{Obj.XCalcCoord(), Obj.YCalcCoord()};
  // Starts above any distance on a map, so the first segment with a foot point is taken.
  double best = 1e27, bestX = 0, bestY = 0;
  int bestSegment = -1;
  for (int i = 0; i + 1 < n; ++i) {
    const TSClass_SectionPoint* a = ItemAt<TSClass_SectionPoint>(points, i);
    const TSClass_SectionPoint* b = ItemAt<TSClass_SectionPoint>(points, i + 1);
    double fx = 0, fy = 0;
    // Segments are built from the nodes' own coordinates, which is why CheckObjectsCoordinates
    // copies a moved object's position into its node. For the line (0,0), (10,0), (10,10) and the
    // point (8,3) the feet are (8,0) at distance 3 and (10,3) at distance 2, so segment 1 wins.
    if (!Ext_math::PerpendicularFoot(fx, fy, p, TDoublePoint{a->XCoord(), a->YCoord()},
                           TDoublePoint{b->XCoord(), b->YCoord()}))
      continue;
    const double d = std::hypot(p.X - fx, p.Y - fy);
    if (d < best) {  // strictly smaller: on a tie the earlier segment stays
      best = d;
      bestX = fx;
      bestY = fy;
      bestSegment = i;
    }
  }
  // With no foot on any segment the object keeps its former foot point and segment number.
  if (bestSegment < 0) return false;
  Obj.SetXICoord(bestX);
  Obj.SetYICoord(bestY);
  Obj.SetLineSection(int16_t(bestSegment));
  return true;
}

bool TSClass_Section::RecalcPrjBrg() {
  bool changed = false;
  TSClass_SectionObjects* objects = SectionObjects();
  for (int i = 0; i < CountOf(objects); ++i) {
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    // Directly placed objects are bound to a node and need no foot point.
    if (!o || o->PositionType() != spt_projection) continue;
    // The result tells only whether an object lost its place; a foot that merely moved is stored
    // in the object but does not count as a change.
    if (!CheckBrgVertical(*o)) {
      o->SetPositionType(spt_none);
      changed = true;
    }
  }
  return changed;
}

double TSClass_Section::CalcAbstand(TSectionPositionType PositionType, int32_t LineSection, double X, double Y,
                                    const String& ProjectID, int32_t LocationID) const {
  // Sums the Distanz values of the nodes, so CalcLenDistanz must have run since the last change of
  // the line. The result is in the units of the coordinates, without the factor.
  const TSClass_SectionPoints* points = SectionPoints();
  const int n = CountOf(points);
  double sum = 0;
  if (PositionType == spt_direct) {
    for (int i = 0; i < n; ++i) {
      const TSClass_SectionPoint* node = ItemAt<TSClass_SectionPoint>(points, i);
      sum += node->Distanz;
      // The first matching node ends the sum, so an object bound to two nodes is placed at the
      // earlier one. Without a match the sum covers the whole line.
      if (node->ProjectID() == ProjectID && node->LocationID() == LocationID) break;
    }
    return sum;
  }
  if (PositionType == spt_projection) {
    if (LineSection < 0 || LineSection >= n) return 0;
    // Adds up the length to the node where the segment starts, then the way from there to the
    // foot. With Distanz 0, 5 and 6, segment 1 and a foot 2 beyond its start, the result is 5 + 2
    // = 7.
    for (int i = 1; i <= LineSection; ++i) sum += ItemAt<TSClass_SectionPoint>(points, i)->Distanz;
    double nx = 0, ny = 0;
    // Uses the same node position as CalcLenDistanz, so that both parts of the sum refer to one
    // point.
    GetKnotenKoord(*ItemAt<TSClass_SectionPoint>(points, LineSection), nx, ny);
    return sum + std::hypot(X - nx, Y - ny);
  }
  return 0;
}

void TSClass_Section::CalcHorizontalOrder() {
  // Must come first, since the distances below are sums of the Distanz values it sets. It also
  // renews the section length when there are no objects.
  CalcLenDistanz();
  TSClass_SectionObjects* objects = SectionObjects();
  if (!objects) return;
  const double factor = SectionParams() ? SectionParams()->CoordFactor() : 1.0;
  std::vector<TSClass_SectionObject*> list;
  for (int i = 0; i < objects->Count(); ++i) {
    TSClass_SectionObject* o = ItemAt<TSClass_SectionObject>(objects, i);
    if (!o) continue;
    // The value -1 sorts objects without a position ahead of the placed ones, whose distances
    // start at 0.
    o->Abstand = o->PositionType() != spt_none
                     ? factor * CalcAbstand(o->PositionType(), o->LineSection(), o->XICoord(), o->YICoord(),
                                            o->ProjectID(), o->LocationID())
                     : -1.0;
    list.push_back(o);
  }
  // a stable order: objects at the same distance keep their order
  std::vector<TSClass_SectionObject*> sorted = list;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TSClass_SectionObject* a, const TSClass_SectionObject* b) { return a->Abstand < b->Abstand; });
  // Brings the collection itself into the sorted order, one slot at a time. From C, A, B with the
  // target A, B, C, the first step gives A, C, B and the second A, B, C; the third finds C already
  // in place.
  for (int i = 0; i < int(sorted.size()); ++i) {
    const int at = objects->IndexOf(sorted[size_t(i)]);
    if (at != i) objects->MoveItem(at, i);
  }
  // The ends are sought among placed objects only, since those without a position stand at the
  // front of the list.
  int last = -1, first = -1;
  for (int i = 0; i < int(sorted.size()); ++i)
    if (sorted[size_t(i)]->PositionType() != spt_none) {
      if (first < 0) first = i;
      last = i;
    }
  // The first is tested before the last, so a single placed object, which is both, becomes
  // sohp_left.
  for (int i = 0; i < int(sorted.size()); ++i) {
    TSClass_SectionObject* o = sorted[size_t(i)];
    if (o->PositionType() == spt_none)
      o->ObjectHorPosition = sohp_none;
    else if (i == first)
      o->ObjectHorPosition = sohp_left;
    else if (i == last)
      o->ObjectHorPosition = sohp_right;
    else
      o->ObjectHorPosition = sohp_middle;
  }
}

bool TSClass_Section::SetSectionObjectParams(TSClass_SectionObject& Obj, double X, double Y, double ZB, double ZE,
                                             uint32_t EPSG) {
  // Compared before the old values are overwritten. Only X and Y count: new elevations or a new
  // EPSG code are stored, yet the result stays false.
  const bool changed = !Ext_math::SameValueTol(X, Obj.XCoord()) || !Ext_math::SameValueTol(Y, Obj.YCoord());
  Obj.SetXCoord(X);
  Obj.SetYCoord(Y);
  Obj.SetZCoordB(ZB);
  Obj.SetZCoordE(ZE);
  Obj.SetEPSG(EPSG);
  // Keeps the calculated coordinates in step with the ones just stored.
  TransformSingleCoordinate(Obj);
  return changed;
}

TSClass_SectionObject* TSClass_Section::AddSectionObject(const TSClass_ProjectParams& Project, int32_t LocationID,
                                                         const TSectionLocationInfo& Info, const String& AltName) {
  // Checked before the project is added, so a refused location leaves no project entry behind.
  if (!Info.HasCoords) return nullptr;
  ProjectList()->CheckAddProjectParams(Project);
  TSClass_SectionObjects* objects = SectionObjects();
  auto* o = static_cast<TSClass_SectionObject*>(objects->AddClassToCollection(TSClass_SectionObject::StaticClassInfo()));
  o->SetProjectID(Project.PrjID());
  o->SetLocationID(int16_t(LocationID));
  SetSectionObjectParams(*o, Info.X, Info.Y, Info.ZBegin, Info.ZEnd, Info.EPSG);
  o->SetShortName(Info.ShortName);
  // The alternative name replaces the long name only; the short name always comes from the
  // location.
  o->SetLongName(AltName.empty() ? Info.LongName : AltName);
  // The new object is entered in each scene that exists at this moment.
  if (TSClass_SectionScenes* scenes = SectionScenes())
    for (int i = 0; i < scenes->Count(); ++i)
      if (const auto* s = ItemAt<TSClass_SectionScene>(scenes, i)) o->SceneIDs()->AddID(s->ID());
  return o;
}

TSClass_SectionObject* TSClass_Section::AddQueryResult(TSClass_SQQuery& Query, const TSClass_SQResultObject& Result) {
  const String projectID = Result.PRJID();
  const int32_t locationID = Result.LocationID();
  // An object already in the section is not added twice. Null is also the answer when the register
  // entry, the project or the coordinates are missing, so callers cannot tell these cases apart.
  if (SectionObjects()->ReturnBrg(projectID, int16_t(locationID))) return nullptr;
  const TPJO_LOCRegInfo* reg =
      Query.ReadLOCREGInfo(Result, TPJ_LocRegLoadSet{TPJ_LocRegLoad::lrlLOC}, TUnitType::tuc_metric);
  if (!reg) return nullptr;
  const TSClass_ProjectList* projects = Query.QueryResult() ? Query.QueryResult()->GetProjects() : nullptr;
  const TSClass_ProjectParams* project = projects ? projects->FindProject(projectID) : nullptr;
  if (!project) return nullptr;
  TSectionLocationInfo info;
  info.HasCoords = reg->HasCoordinates();
  info.X = reg->XCoord();
  info.Y = reg->YCoord();
  info.ZBegin = reg->ZCoordB();
  info.ZEnd = reg->ZCoordE();
  // Zero and negative codes become 0, which TransformSingleCoordinate treats as unknown and does
  // not convert.
  info.EPSG = reg->EPSG() > 0 ? uint32_t(reg->EPSG()) : 0;
  info.ShortName = reg->ShortName();
  info.LongName = reg->LongName();
  return AddSectionObject(*project, locationID, info, Result.VisName());
}

void TSClass_Section::CheckObjectsCoordinates(TSClass_SectionObject& Obj, TSClass_StavixObject& Loaded) {
  TSClass_SectionPoints* points = SectionPoints();
  // The node must be looked up with the old coordinates, before SetSectionObjectParams replaces
  // them; afterwards the moved object would no longer lie on its node.
  TSClass_SectionPoint* node = points ? points->FindSectionPoint(Obj.XCalcCoord(), Obj.YCalcCoord()) : nullptr;
  // A location without an elevation keeps the mark of a missing one (9999).
  double z = 0;
  if (!TryStrToFloat(Loaded.GENDATA_GetFieldContent(u"ZCOORDB"), z)) z = 9999;
  // The end depth is stored as the register holds it (ZCOORDE), as when the
  // object was added.
  const int32_t epsg = Loaded.GENDATA_GetEPSG();
  // Elevation, end depth and EPSG code are stored even when this returns early; only a change in X
  // or Y goes on to the node.
  if (!SetSectionObjectParams(Obj, Loaded.GENDATA_GetX(), Loaded.GENDATA_GetY(), z, Loaded.GENDATA_GetEndDepth(),
                              epsg > 0 ? uint32_t(epsg) : 0))
    return;
  CoordinatesChanged = true;
  // Only a directly placed object takes its node along. A projected one that happens to lie on a
  // node must not bend the line.
  if (Obj.PositionType() == spt_direct && node) {
    node->SetXCoord(Obj.XCalcCoord());
    node->SetYCoord(Obj.YCalcCoord());
  }
}

int32_t TSClass_Section::CalculatePaperX(double X, double Y, bool& OK) {
  OK = false;
  TSClass_Graphic* g = GetParentGraphic();
  if (!g) return 0;
  const double scale = SectionParams()->HorizontalScale();
  // Written as a negation so that a scale that is not a number is refused along with zero and
  // negative ones.
  if (!(scale > 0)) return 0;
  // The distance further down is read from the nodes, so their values are brought up to date
  // first.
  CalcLenDistanz();
  // A temporary object outside the section carries the point, because CheckBrgVertical works on an
  // object and writes its result there. It needs just the calculated coordinates.
  auto probe = TS_Stavix::CreateRoot<TSClass_SectionObject>();
  probe->SetXCalcCoord(X);
  probe->SetYCalcCoord(Y);
  // A point with no foot on the line has no paper position, and OK stays false.
  if (!CheckBrgVertical(*probe)) return 0;
  // The projection branch does not look at the ids, so an empty project and -1 are enough.
  const double d = CalcAbstand(spt_projection, probe->LineSection(), probe->XICoord(), probe->YICoord(), String(), -1);
  int32_t paperPosX = 0;
  if (const TSClass_GraphicPage* page = g->GetGraphicPageClass())
    if (const TSClass_ProjectionParams* projection = page->ProjectionParams()) paperPosX = projection->PaperPosX();
  // The result counts as valid from here on, even when it is clamped below. A distance of 250 at
  // scale 1000 gives 250 / (1000 / 10000) = 2500, and the page's paper position is added to that.
  OK = true;
  // kept within 32 bits for a long line at a large scale
  const double x = std::nearbyint(d / (scale / 10000.0)) + paperPosX;
  // Tested before the cast, since converting a double outside the range of int32_t is undefined.
  // The negated form also sends a value that is not a number to the minimum.
  if (!(x > -2147483648.0)) return std::numeric_limits<int32_t>::min();
  if (!(x < 2147483647.0)) return std::numeric_limits<int32_t>::max();
  return int32_t(x);
}

bool TSClass_Section::RequiresObjectLink() const {
  // Either source is enough: a scene that needs the link, or an object with table class data.
  if (const TSClass_SectionScenes* scenes = SectionScenes(); scenes && scenes->RequiresObjectLink()) return true;
  const TSClass_SectionObjects* objects = SectionObjects();
  return objects && objects->HasObjectsWithTableClassData();
}

void TSClass_Section::GetGenDataFieldNames(std::vector<String>& List) const {
  if (const TSClass_ProjectList* projects = ProjectList()) projects->GetGenDataFieldNames(List, LBOpt(lbtvo_FieldNames) | LBOpt(lbtvo_FieldNamesDollar));
}

void TSClass_Section::ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& ChangeInfo) {
  TSClass_ProjectList* projects = ProjectList();
  // With both project ids given, a single project is renamed throughout the section. Otherwise
  // only the database changes, for all projects at once, and the ids stay.
  if (!ChangeInfo.SourceProjectID.empty() && !ChangeInfo.DestinationProjectID.empty()) {
    const String& oldID = ChangeInfo.SourceProjectID;
    for (int i = 0; i < CountOf(projects); ++i)
      if (TSClass_ProjectParams* p = projects->Project(i); p && p->PrjID() == oldID) {
        // the change names the new project by its id and database only
        p->SetPrjID(ChangeInfo.DestinationProjectID);
        // An empty destination database means that the project keeps its present one.
        if (!ChangeInfo.DestinationDatabase().empty()) p->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
      }
    TSClass_SectionObjects* objects = SectionObjects();
    for (int i = 0; i < CountOf(objects); ++i)
      if (auto* o = ItemAt<TSClass_SectionObject>(objects, i); o && o->ProjectID() == oldID)
        o->SetProjectID(ChangeInfo.DestinationProjectID);
    // The nodes bound to those objects follow them: a node that kept the old
    // id would lose its object, and the object its distance along the line.
    TSClass_SectionPoints* points = SectionPoints();
    for (int i = 0; i < CountOf(points); ++i)
      if (TSClass_SectionPoint* node = points->Point(i); node && node->LocationID() != -1 && node->ProjectID() == oldID)
        node->SetProjectID(ChangeInfo.DestinationProjectID);
    return;
  }
  for (int i = 0; i < CountOf(projects); ++i)
    if (TSClass_ProjectParams* p = projects->Project(i)) p->SetPrjDatabaseName(ChangeInfo.DestinationDatabase());
}

// ----------------------------------------------------------------------------- collection

void TSClass_Sections::InitProperties() { inherited::InitProperties(); }

String TSClass_Sections::GetUserClassName() const { return GetMessage(4310); }

void TSClass_Sections::GetCollectionClassInfo(TCollectionOptions& options) const {
  // The inherited options come first, so that the settings below replace them.
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_Section::StaticClassInfo();
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_SpecialButtonSet,
                                   TCollectionFrameOption::tcfb_DisableMultiSelect,
                                   TCollectionFrameOption::tcfb_DisableDeleteFirstItem};
  options.CollectionFrameButton = {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Duplicate,
                                   TCollectionFrameButton::tcfbtn_Delete};
  options.PropsMsg = 293;
  options.HintRes = 3256;
}

// ----------------------------------------------------------------------------- the graphic's questions

namespace {

// The sections of a graphic: the master section, then the further ones.
std::vector<TSClass_Section*> GraphicSections(const TSClass_Graphic& Graphic) {
  // The master stands first, so searches that stop at the first hit prefer it. The pointers are
  // borrowed from the graphic, and an empty slot is left out rather than listed as null.
  std::vector<TSClass_Section*> list;
  if (TS_Stavix* master = Graphic.GetChild(8))
    if (auto* s = master->As<TSClass_Section>()) list.push_back(s);
  if (TS_Stavix* subs = Graphic.GetChild(13))
    if (auto* collection = subs->As<TSClass_Sections>())
      for (int i = 0; i < collection->Count(); ++i)
        if (TSClass_Section* s = collection->Section(i)) list.push_back(s);
  return list;
}

TSClass_Section* MasterOf(const TSClass_Graphic& Graphic) {
  TS_Stavix* master = Graphic.GetChild(8);
  return master ? master->As<TSClass_Section>() : nullptr;
}

// Answers each question by looking the sections up anew and holds no data of its own, which lets
// one shared instance serve any number of graphics.
class TGraphicSectionModels final : public IGraphicSectionModels {
 public:
  bool MasterSectionPageDrawing(const TSClass_Graphic& Graphic, int32_t& L, int32_t& H) const override {
    // Zeroed first, so a caller who ignores the result still gets defined values. The sizes are
    // run-time fields of the section and are 0 until they have been calculated.
    L = H = 0;
    const TSClass_Section* s = MasterOf(Graphic);
    const TSClass_SectionParams* p = s ? s->SectionParams() : nullptr;
    if (!p || !p->KonfigurePage()) return false;
    L = s->SchnittLCMM;
    H = s->SchnittHCMM;
    return true;
  }

  bool MasterSectionHasPoints(const TSClass_Graphic& Graphic) const override {
    const TSClass_Section* s = MasterOf(Graphic);
    return s && s->SectionPoints() && s->SectionPoints()->Count() > 0;
  }

  bool ProjectSectionLayer(const TSClass_Graphic& Graphic, const std::vector<String>& Lines,
                           TSClass_PolyPoints& Points) const override {
    TSClass_Section* s = MasterOf(Graphic);
    const TSClass_GraphicPage* page = Graphic.GetGraphicPageClass();
    const TSClass_ProjectionParams* projection = page ? page->ProjectionParams() : nullptr;
    if (!s || !projection) return false;
    auto points = TS_Stavix::CreateRoot<TSClass_WorldPoints3D>();
    points->AddFromASCII(Lines);
    // Lines that yield no point end here, before a terrain model is attempted.
    if (points->Count() == 0) return false;
    return s->LoadTin(*projection, *points, Points);
  }

  bool HasUseFullSubSections(const TSClass_Graphic& Graphic) const override {
    const TSClass_Section* master = MasterOf(Graphic);
    // The master is skipped by comparing pointers, so its own objects do not affect the answer.
    for (const TSClass_Section* s : GraphicSections(Graphic))
      if (s != master)
        if (const TSClass_SectionObjects* objects = s->SectionObjects(); objects && objects->SchnittBrgC() > 0)
          return true;
    return false;
  }

  bool MustShowFinishSectionDialog(const TSClass_Graphic& Graphic) const override {
    for (const TSClass_Section* s : GraphicSections(Graphic))
      if (s->MustShowFinishSectionDialog()) return true;
    return false;
  }

  bool FinishSections(TSClass_Graphic& Graphic) override {
    // Stops at the first section that cannot be finished; those finished before it stay so.
    // Sections that need no finishing are passed over.
    for (TSClass_Section* s : GraphicSections(Graphic))
      if (s->MustShowFinishSectionDialog() && !s->FinishSection(false)) return false;
    return true;
  }

  bool SectionRunning(const TSClass_Graphic& Graphic) const override {
    for (const TSClass_Section* s : GraphicSections(Graphic))
      if (s->WorkStarted) return true;
    return false;
  }

  TS_Stavix* FindSectionByLayer(const TSClass_Graphic& Graphic, int32_t LayerID) const override {
    // Checked before narrowing to 16 bits: layer 65537 would otherwise turn into 1 and find the
    // section of layer 1.
    if (LayerID < INT16_MIN || LayerID > INT16_MAX) return nullptr;
    for (TSClass_Section* s : GraphicSections(Graphic))
      if (const TSClass_SectionObjects* objects = s->SectionObjects();
          objects && objects->IsLayerOfSection(int16_t(LayerID)))
        return s;
    return nullptr;
  }

  bool FindSectionSceneName(const TSClass_Graphic& Graphic, int32_t Layer, int32_t SceneID,
                            String& Name) const override {
    // The search works on a local string, so Name changes only on a hit.
    String found;
    for (const TSClass_Section* s : GraphicSections(Graphic))
      if (s->FindSectionSceneName(Layer, SceneID, found)) {
        Name = found;
        return true;
      }
    return false;
  }

  bool SectionSceneName(const TSClass_Graphic& Graphic, const TSClass_GraphicElementar& Element,
                        String& AName) const override {
    for (TSClass_Section* s : GraphicSections(Graphic))
      if (const TSClass_SectionScene* scene = s->SceneOfElement(Element)) {
        AName = scene->SceneName();
        return true;
      }
    return false;
  }

  bool MasterSectionScales(const TSClass_Graphic& Graphic, double& HorizontalScale, String& Scale) const override {
    TS_Stavix* master = Graphic.GetChild(8);
    const TSClass_Section* s = master ? master->As<TSClass_Section>() : nullptr;
    const TSClass_SectionParams* p = s ? s->SectionParams() : nullptr;
    if (!p) return false;
    HorizontalScale = p->HorizontalScale();
    // Missing scale parameters give an empty text but no failure; the horizontal scale is valid
    // all the same.
    Scale = p->ScaleParams() ? IntToStr(int64_t(p->ScaleParams()->Scale())) : String();
    return true;
  }

  bool HasSectionObjects(const TSClass_Graphic& Graphic) const override {
    for (const TSClass_Section* s : GraphicSections(Graphic))
      if (const TSClass_SectionObjects* objects = s->SectionObjects(); objects && objects->SchnittBrgC() > 0)
        return true;
    return false;
  }

  bool MasterSection3DObjects(const TSClass_Graphic& Graphic, const std::vector<TSClass_GraphicElementar*>& Elements,
                              TSection3DObjects& Out) const override {
    TSClass_Section* s = MasterOf(Graphic);
    if (!s) return false;
    // A temporary collection that ends with this method, so whatever the caller needs has to be
    // copied or written into Out.
    auto objects = TS_Stavix::CreateRoot<TSClass_World3DObjects>();
    s->Create3DObjects(Elements, *objects);
    // Cleared only once a master is known; without one the caller's data stays untouched.
    Out = TSection3DObjects{};
    Out.Lines = objects->LineObjectCount;
    Out.Polylines = objects->PolyLineObjectCount;
    Out.AttrLines = objects->AttrLineObjectCount;
    Out.AttrPolylines = objects->AttrPolyLineObjectCount;
    for (int i = 0; i < objects->Count(); ++i) {
      const TSClass_World3DObject* o = objects->Object(i);
      if (!o) continue;
      TSection3DObject item;
      item.Polyline = o->ObjectType() == SLOT_EPolyLine;
      if (const TSClass_WorldPoints3D* points = o->WorldPoints3D()) points->SaveToUngenerateTin(item.PointLines, false);
      // Attributes stays unset for a missing or empty record, so callers have to test it. The
      // values are copied because the source record goes with the temporary collection.
      if (const TSClass_Record* r = o->AttributeRecord(); r && !r->IsEmpty()) {
        item.Attributes = TS_Stavix::CreateRoot<TSClass_Record>();
        item.Attributes->AssignValues(*r);
      }
      Out.Objects.push_back(std::move(item));
    }
    return true;
  }

  bool MasterSectionPaperX(TSClass_Graphic& Graphic, double X, double Y, int32_t& PaperX) const override {
    PaperX = 0;
    TSClass_Section* s = MasterOf(Graphic);
    if (!s) return false;
    bool ok = false;
    const int32_t x = s->CalculatePaperX(X, Y, ok);
    // PaperX remains 0 unless a position was found, so the result has to be tested to tell a real
    // 0 from a failure.
    if (ok) PaperX = x;
    return ok;
  }

  bool SaveMasterSectionLine(const TSClass_Graphic& Graphic, const String& FileName) const override {
    TSClass_Section* s = MasterOf(Graphic);
    // The result tells only whether there is a master section to save.
    if (!s) return false;
    s->SaveSectionLineAsUngenerateTin(FileName);
    return true;
  }

  void RefreshSections(TSClass_Graphic& Graphic) override {
    for (TSClass_Section* s : GraphicSections(Graphic)) {
      // The handler sits inside the loop, so a section that fails does not keep the following ones
      // from being refreshed. Exceptions of other types still leave the method.
      try {
        s->RefreshSectionData();
        if (!s->ProblemText().empty()) Graphic.ExceptionStack.push_back(s->ProblemText());
      } catch (const EStavixError& e) {
        // The general message is used only when there are no detail lines, so the same error is
        // not listed twice.
        if (e.Errors().empty()) Graphic.ExceptionStack.push_back(e.Message());
        for (const String& line : e.Errors()) Graphic.ExceptionStack.push_back(line);
      }
    }
  }
};

}  // namespace

void AddSectionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_Section::StaticClassInfo());
    AddImplementedClass(TSClass_Sections::StaticClassInfo());
    // Static, because the registry is handed a pointer and the object must outlive this call.
    static TGraphicSectionModels models;
    RegisterGraphicSectionModels(&models);
  });
}

}  // namespace stavix
