#pragma once
// Sections for the tests: the classes registered, a loose section, a graphic
// with its master section, and objects of the project DEMO01 at world points.
#include <mutex>

#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_Charts.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Maps.h"
#include "maps/TS_Section.h"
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

}  // namespace stavix::sectiontest
