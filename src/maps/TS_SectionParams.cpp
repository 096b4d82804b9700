/*
 * Gives a cross-section's settings their defaults, turns a stored meridian into a coordinate mode,
 * and keeps, searches and exports the nodes of the line of section. InitProperties creates the
 * items and notes whether the meridian was stored; SetDefaults depends on that note and so has to
 * run after it. The elevation node is a run-time object that exists between InitRuntimeFields and
 * FreeRuntimeFields. The nodes form a typed collection in line order, and the extent, the search
 * and the text export all read it through Point.
 */
#include "maps/TS_SectionParams.h"

#include <charconv>
#include <mutex>
#include <string>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/TS_ScaleParams.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SectionParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionElevationOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionPoint, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SectionPoints, TS_Stavix)

void AddSectionParamsClasses() {
  static std::once_flag once;
  // Repeated or concurrent calls register the classes once. The scale classes are brought in too,
  // since property 1 of the parameters is a TSClass_ScaleParams.
  std::call_once(once, [] {
    AddScaleParamsClasses();
    for (const TS_ClassInfo* cls :
         {&TSClass_SectionParams::StaticClassInfo(), &TSClass_SectionElevationOptions::StaticClassInfo(),
          &TSClass_SectionPoint::StaticClassInfo(), &TSClass_SectionPoints::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

// ----------------------------------------------------------------------------- parameters

void TSClass_SectionParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ScaleParams>(1);
  // InitProperty returns true when the item was not in the stored object, so a default reaches new
  // items alone: a stored scale of 500 stays 500, and a stored false for KonfigurePage is not
  // turned back into true.
  if (InitProperty<TS_PropertyReal>(2)) SetHorizontalScale(1000.0);
  // Whether the meridian was stored decides how an older section's
  // coordinate mode is derived (SetDefaults).
  FWasLoaded = !InitProperty<TS_PropertyReal>(3);
  if (InitProperty<TS_PropertyInt32>(4)) SetXPosition(500);
  if (InitProperty<TS_PropertyInt32>(5)) SetYPosition(500);
  InitProperty<TS_PropertyByte>(6);
  InitProperty<TS_PropertyReal>(7);
  InitProperty<TS_PropertyString>(8);
  InitProperty<TS_PropertyByte>(9);
  if (InitProperty<TS_PropertyByte>(10)) SetKonfigurePage(true);
  if (InitProperty<TS_PropertyByte>(11)) SetKonfigureProjection(true);
  InitProperty<TS_PropertyByte>(12);
  if (InitProperty<TS_PropertyReal>(13)) SetCoordFactor(1.0);
  InitProperty<TS_PropertyByte>(14);
  InitProperty<TS_PropertyByte>(15);
  if (InitProperty<TS_PropertyWord32>(16)) SetGroundLevelScale(100);
  InitProperty<TS_PropertyByte>(17);
  InitProperty<TS_PropertyReal>(18);
  InitProperty<TS_PropertyByte>(19);
  InitProperty<TS_PropertyWord32>(20);
}

void TSClass_SectionParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  elevationOptions_ = TS_Stavix::CreateRuntime<TSClass_SectionElevationOptions>(this);
}

void TSClass_SectionParams::FreeRuntimeFields() {
  // Released before the inherited part, in reverse order of InitRuntimeFields. Pointers handed out
  // by EditorChildNodes are not owned by their receiver and end here.
  elevationOptions_.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_SectionParams::SetDefaults() {
  inherited::SetDefaults();
  // Leaves new objects and those with a mode of their own alone. A stored meridian of 9.0 with
  // chm_None becomes chm_Meridian9 and a meridian of 0, so a second run stops at this line. The
  // comparisons below can be exact because these small whole numbers have exact double values.
  if (!FWasLoaded || CoordinateHandlingMode() != chm_None || Meridian() == 0.0) return;
  const double m = Meridian();
  if (m == 6.0)
    SetCoordinateHandlingMode(chm_Meridian6);
  else if (m == 9.0)
    SetCoordinateHandlingMode(chm_Meridian9);
  else if (m == 12.0)
    SetCoordinateHandlingMode(chm_Meridian12);
  else if (m == 15.0)
    SetCoordinateHandlingMode(chm_Meridian15);
  SetMeridian(0.0);
}

String TSClass_SectionParams::GetUserClassName() const { return GetMessage(3862) + u" / " + GetMessage(1256); }

void TSClass_SectionParams::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_SectionParams::EditorChildNodes() const { return {SectionElevationOptions()}; }

TSClass_ScaleParams* TSClass_SectionParams::ScaleParams() const { return GetChild<TSClass_ScaleParams>(1); }

String TSClass_SectionElevationOptions::GetUserClassName() const {
  return GetMessage(4297) + u" / " + GetMessage(5821);
}

// ----------------------------------------------------------------------------- line of section

void TSClass_SectionPoint::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyReal>(1);
  InitProperty<TS_PropertyReal>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyInt16>(4)) SetLocationID(-1);
}

void TSClass_SectionPoint::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  PapX = PapY = 0;
  Distanz = 0;
}

void TSClass_SectionPoints::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SectionPoint>();
}

void TSClass_SectionPoints::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SectionPoint::StaticClassInfo();
}

String TSClass_SectionPoints::GetUserClassName() const { return GetMessage(2776); }

TSClass_SectionPoint* TSClass_SectionPoints::Point(int index) const {
  // An index outside the list gives null instead of an error, and the loops below skip null
  // entries.
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_SectionPoint>() : nullptr;
}

TSClass_SectionPoint* TSClass_SectionPoints::AddPoint(int32_t papX, int32_t papY, int16_t locationId,
                                                      const String& projectId, double x, double y) {
  auto* p =
      static_cast<TSClass_SectionPoint*>(AddClassToCollection(TSClass_SectionPoint::StaticClassInfo()));
  // The pixel position is a run-time field and is not stored with the node; the location, project
  // and coordinates go into properties. Distanz is not set here.
  p->PapX = papX;
  p->PapY = papY;
  p->SetLocationID(locationId);
  p->SetProjectID(projectId);
  p->SetXCoord(x);
  p->SetYCoord(y);
  return p;
}

void TSClass_SectionPoints::GetMaxLineKoord(double& minX, double& minY, double& maxY, double& maxX) const {
  // The outputs come as minX, minY, maxY, maxX, with maxY before maxX. Minimum and maximum are
  // tested independently, so a single node sets both.
  minX = minY = 1e27;
  maxX = maxY = -1e27;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SectionPoint* p = Point(i);
    if (!p) continue;
    if (p->XCoord() < minX) minX = p->XCoord();
    if (p->XCoord() > maxX) maxX = p->XCoord();
    if (p->YCoord() < minY) minY = p->YCoord();
    if (p->YCoord() > maxY) maxY = p->YCoord();
  }
}

TSClass_SectionPoint* TSClass_SectionPoints::FindSectionPoint(double x, double y) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SectionPoint* p = Point(i);
    // Coordinates are compared with a tolerance, as calculated doubles rarely match bit for bit.
    // Of several nodes at one place the first in line order is returned.
    if (p && Ext_math::SameValueTol(p->XCoord(), x) && Ext_math::SameValueTol(p->YCoord(), y)) return p;
  }
  return nullptr;
}

namespace {

// A coordinate with five decimals and a point, whatever the locale.
std::string FixedText5(double v) {
  // The largest double has 309 digits before the point; with sign, point and five decimals that is
  // 316 characters, so 400 are enough. to_chars writes no terminating zero, hence the length taken
  // from res.ptr.
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 5);
  if (res.ec != std::errc()) return "0";
  return std::string(buf, size_t(res.ptr - buf));
}

}  // namespace

// Nodes (1, 2) and (3, 4.5) give the lines "1", "1.00000 2.00000", "3.00000 4.50000", "END",
// "END". An empty list still yields the id and both END lines.
std::string TSClass_SectionPoints::UngenerateLinText() const {
  // The line id, one line per node, the END of the line and the END of the file.
  std::string text = "1\r\n";
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SectionPoint* p = Point(i)) text += FixedText5(p->XCoord()) + " " + FixedText5(p->YCoord()) + "\r\n";
  text += "END\r\nEND\r\n";
  return text;
}

void TSClass_SectionPoints::SaveAsUngenerateLin(const String& fileName) const {
  Ext_Str::SaveTextFile(fileName, FromUtf8(UngenerateLinText()));
}

}  // namespace stavix
