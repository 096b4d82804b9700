#pragma once
// Sections for the tests: the classes registered, a loose section, a graphic
// with its master section, and objects of the project DEMO01 at world points.
#include <mutex>

#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_Charts.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_ScaleParams.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Maps.h"
#include "maps/TS_Section.h"
#include "maps/TS_SectionParams.h"
#include "projectstore/TS_ProjectParams.h"
#include "reports/TS_Reports.h"

namespace stavix::sectiontest {

inline void RegisterSectionClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterAllClassTables();
    AddLayoutClasses();
    AddBoreholeLogClasses();
    AddChartClasses();
    AddReportClasses();
    AddMapClasses();
  });
}

inline StavixPtr<TSClass_Section> NewSection() {
  RegisterSectionClasses();
  return TS_Stavix::CreateRoot<TSClass_Section>();
}

inline StavixPtr<TSClass_Graphic> NewGraphicWithSection() {
  RegisterSectionClasses();
  auto graphic = TS_Stavix::CreateRoot<TSClass_Graphic>();
  graphic->SetIsLayout(true);
  return graphic;
}

inline TSClass_Section* MasterSection(const TSClass_Graphic& Graphic) {
  TS_Stavix* s = Graphic.GetChild(8);
  return s ? s->As<TSClass_Section>() : nullptr;
}

// An object of DEMO01 whose stored and calculated coordinates are the point.
inline TSClass_SectionObject* AddObjectAt(TSClass_Section& Section, int16_t LocationID, double X, double Y) {
  TSClass_SectionObject* o = Section.SectionObjects()->AddObject();
  o->SetProjectID(u"DEMO01");
  o->SetLocationID(LocationID);
  o->SetLongName(u"Location " + IntToStr(LocationID));
  o->SetXCoord(X);
  o->SetYCoord(Y);
  o->SetXCalcCoord(X);
  o->SetYCalcCoord(Y);
  return o;
}

// Locations 1 and 2 of DEMO01 at x 0 and 200 on a straight line of section
// from (0, 0) to (200, 0), at scale 1:100 and horizontal scale 1:1000.
inline void AddTwoLocationsOnALine(TSClass_Section& Section) {
  auto project = TS_Stavix::CreateRoot<TSClass_ProjectParams>();
  project->SetPrjID(u"DEMO01");
  project->SetPrjDatabaseName(u"Demo");
  for (int16_t id : {1, 2}) {
    TSectionLocationInfo info;
    info.HasCoords = true;
    info.X = id == 1 ? 0 : 200;
    info.Y = 0;
    info.LongName = u"Location " + IntToStr(id);
    Section.AddSectionObject(*project, id, info, String());
  }
  Section.SectionParams()->ScaleParams()->SetScale(100);
  Section.SectionParams()->SetHorizontalScale(1000);
  Section.LoadSLine({{{0, 0}, {200, 0}}});
}

}  // namespace stavix::sectiontest
