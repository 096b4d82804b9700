/*
 * Builds a thermal conductivity log for one point from the boreholes around it.
 * VOZE_CalculateGeothermic reads the borehole rows in a square, narrows them by distance and
 * geological position and sorts them nearest first. It then loads them one by one, and
 * VOZE_FillIntervals adds their layers, shifted to the height of the point, to depth intervals
 * that keep running sums. The destination object receives the list of boreholes used and a table
 * with the weighted mean of each filled interval. RegisterVOZECalculation installs the calculation
 * as a hook of TPJO_Database; GIS files are looked up in the folders given to SetVOZEDataFolders.
 */
#include "maps/TS_VOZECalculation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/Variant.h"
#include "database/SDO_CORE_Defs.h"
#include "layouts/TS_VOZEGeothermic.h"
#include "maps/TS_EGISConverter.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/SDO_BAS.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_RangeLegendItems.h"
#include "queries/TS_SVQ_Execute.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "service/DataFolderRoots.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgFileMissing = 3692;          // "The file %s does not exist."
constexpr uint16_t kMsgThermalConductivity = 4714;  // "Thermal conductivity"
constexpr const char16_t* kSearchResult = u"%SEARCHRESULT";
constexpr const char16_t* kGeothermicLog = u"%GEOTHERMICLOG";
// These names are both the column names of the result table and the keys by which the column
// indexes are looked up again after the table is made.
constexpr const char16_t* kDistanceField = u"Abstand";
constexpr const char16_t* kRangeFromField = u"Bereich von";
constexpr const char16_t* kRangeToField = u"Bereich bis";
constexpr const char16_t* kUsedField = u"Verwendet";
constexpr const char16_t* kBoreholeLayers = u"SV_V0001";

TDataFolderRoots gVOZEFolders;

// Backslashes are turned into slashes first, so that a path stored in Windows form splits into its
// parts on every platform. Dot parts are resolved on the text alone, without touching the disk:
// "a\b\..\c" becomes "a/c".
std::filesystem::path VOZE_NormalPath(const String& text) {
  String s = text;
  std::replace(s.begin(), s.end(), u'\\', u'/');
  return std::filesystem::path(ToUtf8(s)).lexically_normal();
}

// Where the current request scope has no cancel flag, the calculation runs to its end.
bool VOZE_Cancelled() {
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// The value of a GIS file at the point; a file outside the data folders is
// refused like a missing one.
Variant VOZE_GISValue(double x, double y, const String& stored, const String& field) {
  const String file = VOZE_ResolveDataFile(stored);
  if (file.empty()) throw EStavixError::CreateResFmt(kMsgFileMissing, {stored});
  TEGISFormatConverter converter;
  return converter.GetFieldValueFromGISFile(x, y, file, {field}, 0);
}

// Held over both the search and the adding in VOZE_Structure. Without it two runs could both miss
// the structure and add it twice.
std::mutex gVOZEStructuresLock;

// Order counts, because records are filled by field index. Only the names are compared, not types
// or lengths.
bool VOZE_SameFields(const TSClass_FieldDefs& a, const TSClass_FieldDefs& b) {
  if (a.Count() != b.Count()) return false;
  for (int i = 0; i < a.Count(); ++i)
    if (!SameText(a.Field(i)->Field_Name(), b.Field(i)->Field_Name())) return false;
  return true;
}

// The run-time structure of the destination's object type with these
// fields: one an earlier run added is used again, else it is added (made
// complete under this unit's lock before any run of it can see it).
TSClass_TableStructure& VOZE_Structure(TSClass_StavixObject& d, const String& descriptor, const String& displayName,
                                       uint16_t type, const TSClass_FieldDefs& fields) {
  TSClass_ObjectTypeDefinitions& otd = *d.ObjectTypeDefinitions();
  std::lock_guard guard(gVOZEStructuresLock);
  TSClass_TableStructures& all = *otd.TableStructures();
  for (int i = 0; i < all.Count(); ++i) {
    TSClass_TableStructure* s = all.Structure(i);
    // The descriptor alone does not decide: the names of the coordinate fields come from the
    // parameters, so search results can need several structures under one descriptor.
    if (s && SameText(s->Description()->Tab_Desc(), descriptor) && VOZE_SameFields(*s->FieldDefs(), fields)) return *s;
  }
  TSClass_TableStructure* added = otd.AddRuntimeStructure(d.ObjectDescriptor(), descriptor, displayName, 0, type, 0);
  added->FieldDefs()->AssignClass(&fields);
  added->FieldDefs()->RenumberFieldCnt();
  return *added;
}

// The sort id of the legend item holding the value, empty without one.
String VOZE_LegendCode(const std::shared_ptr<const TSClass_SVQ_Geothermic>& legend, double value) {
  // The legend is null when there is no layer query manager; the log then gets an empty code and
  // the calculation goes on.
  if (!legend || !legend->Legend()) return String();
  const TSClass_RangeLegendItem* item = legend->Legend()->FindLegendItem(value);
  return item ? IntToStr(item->SortID) : String();
}

}  // namespace

// The class is 1 plus the number of limits below the distance, so the limits must ascend and a
// distance equal to a limit stays in the nearer class. With limits 100 and 500, a distance of 100
// gives 1, 100.5 gives 2 and 800 gives 3. An empty list gives 1.
int32_t VOZE_DistanceClass(const std::vector<int32_t>& distances, double distance) {
  int32_t result = 1;
  for (int32_t d : distances) {
    if (!(d < distance)) break;
    ++result;
  }
  return result;
}

// Adds one borehole's layers to the intervals and tells which of them gained something. HG and LG
// are the top and bottom of an interval, MinDepth and MaxDepth the bounds of what is covered so
// far. Each layer's Depth is its lower edge, so the layers must run downward. Example: HG 0, LG
// 10, MinDepth 10, MaxDepth 0, shift 0, and layers to 4 with 2.0 and to 8 with 3.0 add 2.0*4 +
// 3.0*4 = 20 to SummeEntzug and 8 to SummeMaecht.
std::vector<bool> VOZE_FillIntervals(std::vector<std::unique_ptr<TGeothermicIntervall>>& intervals,
                                     const std::vector<TVOZELayer>& layers, double shift) {
  std::vector<bool> used(intervals.size(), false);
  for (size_t k = 0; k < intervals.size(); ++k) {
    TGeothermicIntervall& in = *intervals[k];
    // What a nearer borehole has filled is kept; later ones only add to what is still open.
    if (in.Complete()) continue;
    double previous = 0;
    bool first = true;
    for (const TVOZELayer& layer : layers) {
      // A layer without a positive conductivity (NaN included) is skipped before previous moves
      // on, so the next valid layer reaches up to the last valid one: depths 5, 8 (no value) and
      // 12 give the ranges 0 to 5 and 5 to 12.
      if (!(layer.Conductivity > 0)) continue;
      const double top = shift + (first ? 0 : previous), bottom = shift + layer.Depth;
      first = false;
      previous = layer.Depth;
      // the uncovered upper part, then the uncovered lower part (what the
      // upper overlap covered is no longer uncovered)
      for (int part = 0; part < 2; ++part) {
        // The bounds are read anew for each part. The second pass therefore sees the MaxDepth the
        // first one has just raised, and no stretch is summed twice.
        const double partTop = part == 0 ? in.HG : in.MaxDepth, partBottom = part == 0 ? in.MinDepth : in.LG;
        const double from = std::max(top, partTop), to = std::min(bottom, partBottom);
        if (!(to > from)) continue;
        in.SummeEntzug += layer.Conductivity * (to - from);
        in.SummeMaecht += to - from;
        in.MinDepth = std::min(in.MinDepth, from);
        in.MaxDepth = std::max(in.MaxDepth, to);
        used[k] = true;
      }
      // Deeper layers start lower still, so none of them can reach this interval.
      if (top > in.LG) break;
    }
  }
  return used;
}

void SetVOZEDataFolders(std::vector<String> folders) { gVOZEFolders.Set(std::move(folders)); }

// Gives the path below the first folder that contains it, or an empty text. Whether the file
// exists is not tested, so a relative name goes to the first folder that takes it, even if the
// file lies in a later one.
String VOZE_ResolveDataFile(const String& stored) {
  // An embedded null character would end the name early in C file functions, which would then open
  // another path than the one tested here.
  if (stored.empty() || stored.find(u'\0') != String::npos) return String();
  const TSClass_StavixConfig* config = StavixConfig();
  const String expanded = config ? config->ExpandRootPath(stored) : stored;
  const std::filesystem::path name = VOZE_NormalPath(expanded);
  for (const String& folder : gVOZEFolders.Get()) {
    if (folder.empty()) continue;
    const std::filesystem::path root = VOZE_NormalPath(folder);
    // Normalized again after joining, since a relative name may itself begin with "..": "../x"
    // below "/data" becomes "/x" and is then refused.
    const std::filesystem::path candidate = (name.is_absolute() ? name : root / name).lexically_normal();
    const std::filesystem::path rel = candidate.lexically_relative(root);
    // Refused are a path with no relation to the folder (empty), the folder itself (".") and a
    // path that leaves it (first part "..").
    if (rel.empty() || rel == "." || *rel.begin() == "..") continue;
    return FromUtf8(candidate.string());
  }
  return String();
}

// The point and the names are checked before the destination is touched. An exception after that,
// for instance from the geological position or the search, leaves the destination partly filled.
void VOZE_CalculateGeothermic(TPJO_Database& db, const TSClass_VOZEGeothermic& p, TSClass_StavixObject& d) {
  const double x = p.SearchX(), y = p.SearchY();
  if (!std::isfinite(x) || !std::isfinite(y)) throw EConvertError(u"The point of the calculation is no number.");
  const String xField = p.SearchXField(), yField = p.SearchYField(), searchTable = p.SearchTable();
  // These names go into the SQL text itself, where they cannot be bound as values, so they must
  // pass the identifier check first.
  SDO_CheckIdentifier(xField);
  SDO_CheckIdentifier(yField);
  SDO_CheckIdentifier(searchTable);
  std::vector<int32_t> distances;
  if (const TSClass_IDList* list = p.CalculationDistances())
    for (int i = 0; i < list->Count(); ++i) distances.push_back(int32_t(list->GetID(i)));
  const double maxDistance = p.MaxDistance();

  // 1. head data
  d.GENDATA_SetFieldContent(u"LONGNAME", u"VOZE Geothermieportal", true, false);
  d.GENDATA_SetFieldContent(xField, Ext_Str::FloatToDotStrGeneral(x), true, false);
  d.GENDATA_SetFieldContent(yField, Ext_Str::FloatToDotStrGeneral(y), true, false);

  // 2. legends
  std::shared_ptr<const TSClass_SVQ_Geothermic> wlfLegend, distanceLegend;
  if (TSVQ_LayerQueries* manager = LayerQueries()) {
    const TSClass_StavixConfig* config = StavixConfig();
    const String legendFile = config ? config->ExpandRootPath(p.LegendFile()) : p.LegendFile();
    wlfLegend = manager->GeothermicLegendToDictionary(legendFile, u"%IMDBWLF", p.WLFLegendID());
    distanceLegend = manager->GeothermicLegendToDictionary(legendFile, u"%IMDBDIS", p.DISLegendID());
  }

  // 3. geological position
  int32_t geolPos = 0;
  // A position of 0, whether not configured or read as 0, switches the filter of step 6 off.
  // Unlike the height in step 7, a failed read here ends the calculation.
  if (!p.GeolPosShape().empty() && !p.GeolPosField().empty())
    geolPos = VOZE_GISValue(x, y, p.GeolPosShape(), p.GeolPosField()).AsInt32();

  // 4. search: a square around the point, the bounds bound as values
  auto bound = [](double v) { return Ext_Str::FloatToDotStrGeneral(v); };
  TSDO_SQLCondition condition;
  // The square only preselects, and step 6 applies the true distance. With x 1000 and a distance
  // of 500 the range is 500 to 1500, but a corner of the square is about 707 away and drops out
  // later.
  condition.Text(u"(" + xField + u">=").Value(bound(x - maxDistance), TStavixFieldType::stavft_Double)
      .Text(u") AND (" + xField + u"<=").Value(bound(x + maxDistance), TStavixFieldType::stavft_Double)
      .Text(u") AND (" + yField + u">=").Value(bound(y - maxDistance), TStavixFieldType::stavft_Double)
      .Text(u") AND (" + yField + u"<=").Value(bound(y + maxDistance), TStavixFieldType::stavft_Double)
      .Text(u")");
  // the extra condition is the layout's or the configuration's, never a request's
  if (!Ext_Str::Trim(p.SearchCondition()).empty()) condition.Text(u" AND (" + p.SearchCondition() + u")");
  StavixPtr<TSClass_Table> found = TS_Stavix::CreateRoot<TSClass_Table>();
  db.ReadUnstructuredTableData(db.SDO_GetPrefixTabName(u"LOC_" + searchTable),
                               u"PRJ_ID,LOCID," + xField + u"," + yField +
                                   u",ZCOORDB,LONGNAME,S1MAXDEPTH,GISGW,GEOLPOS",
                               condition, String(), false, *found, TReadTableContentOptions{});

  // 5. the result table of the destination
  StavixPtr<TSClass_FieldDefs> resultFields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  resultFields->AssignClass(found->FieldDefs());
  // The additional columns must follow those of the search, because step 6 copies the source
  // values by the same index.
  resultFields->AddField(kDistanceField, u"N", 20, 2);
  resultFields->AddField(kRangeFromField, u"N", 20, 2);
  resultFields->AddField(kRangeToField, u"N", 20, 2);
  resultFields->AddField(kUsedField, u"N", 1, 0);
  resultFields->RenumberFieldCnt();
  // made as a table of the destination, keeping its PRJ_ID column (the
  // search result names the project of each borehole)
  auto& result = *static_cast<TSClass_Table*>(d.DataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  result.TableStructure()->AssignClass(&VOZE_Structure(d, kSearchResult, u"Suchergebnisse", 16, *resultFields));
  const TSClass_FieldDefs& rf = *result.FieldDefs();
  // The indexes of the source columns are also used on the rows of found, which works because
  // those columns stand first and in the same order in both tables.
  const int fPrj = rf.FindFieldIndex(u"PRJ_ID"), fLoc = rf.FindFieldIndex(u"LOCID"),
            fX = rf.FindFieldIndex(xField), fY = rf.FindFieldIndex(yField), fZ = rf.FindFieldIndex(u"ZCOORDB"),
            fName = rf.FindFieldIndex(u"LONGNAME"), fMax = rf.FindFieldIndex(u"S1MAXDEPTH"),
            fGeol = rf.FindFieldIndex(u"GEOLPOS"), fDist = rf.FindFieldIndex(kDistanceField),
            fFrom = rf.FindFieldIndex(kRangeFromField), fTo = rf.FindFieldIndex(kRangeToField),
            fUsed = rf.FindFieldIndex(kUsedField);
  const int sourceFields = found->FieldDefs()->Count();

  // 6. the boreholes near enough (and of the point's geological position)
  for (int r = 0; r < found->RecordCount(); ++r) {
    const TSClass_Record& row = *found->GetRecord(r);
    const double distance = std::hypot(row.GetValueReal(fX) - x, row.GetValueReal(fY) - y);
    if (distance > maxDistance) continue;
    if (geolPos != 0 && Ext_Str::TextToInt(Ext_Str::Trim(row.GetValue(fGeol))) != geolPos) continue;
    TSClass_Record& copy = *result.AppendRecord();
    for (int f = 0; f < sourceFields; ++f) copy.SetValue(f, row.GetValue(f));
    copy.SetValueReal(fDist, distance);
  }
  // Step 9 depends on this order: whichever borehole comes first fills an interval. The first row
  // also supplies the substitute height in step 7.
  result.SortByField(fDist, u'N');

  // 7. the height of the point
  double z = -1;
  // A height of -1 means unknown. The file value is read as a whole number, and 0 counts as no
  // height; a failed read is not an error, since the nearest borehole can stand in.
  if (!p.DGMFile().empty()) {
    try {
      const int32_t read = VOZE_GISValue(x, y, p.DGMFile(), u"0").AsInt32();
      z = read == 0 ? -1 : read;
    } catch (const std::exception&) {
      z = -1;
    }
  }
  // Without any borehole the height stays -1 and is written to the head data that way.
  if (z == -1 && result.RecordCount() > 0) z = result.GetRecord(0)->GetValueReal(fZ);
  d.GENDATA_SetFieldContent(u"ZCOORDB", Ext_Str::FloatToDotStrGeneral(z), true, false);
  if (TSClass_Table* head = d.GENDATA_Table()) {
    if (!head->FieldDefs()->FindFieldDef(u"GEOTHCALC")) {
      head->FieldDefs()->AddField(u"GEOTHCALC", u"N", 1, 0, u"GEOTHCALC");
      head->FieldDefs()->RenumberFieldCnt();
    }
    // The mark depends on the boreholes found within the distance, not on those that step 10
    // keeps.
    if (head->RecordCount() > 0 && result.RecordCount() > 0)
      head->GetRecord(0)->SetValueByFieldName(u"GEOTHCALC", u"1");
  }

  // 8. the intervals
  StavixPtr<TSClass_LogLayerQueryGeothermic> g = TS_Stavix::CreateRoot<TSClass_LogLayerQueryGeothermic>();
  g->SetGeothermicDisplay(TLayerQueryGeothermicDisplay::lqgtd_Intervalls);
  g->SetIntervalls(p.DepthIntervals());
  g->PrepareIntervalls();

  // 9. nearest first, while an interval still has room the borehole can fill
  const auto& virtualProject = PJO_InventoryServices().VirtualProjectNeeded;
  for (int r = 0; r < result.RecordCount(); ++r) {
    // Cancelling only ends the filling; the steps below still run and write what has been gathered
    // so far.
    if (VOZE_Cancelled()) break;
    TSClass_Record& row = *result.GetRecord(r);
    const double zb = row.GetValueReal(fZ);
    // The borehole's range as depth below the point. With z 100, a borehole at 90 and 50 deep
    // covers 10 to 60; one at 120 covers 0 to 30, because its upper 20 lie above the point.
    const double from = std::max(0.0, z - zb), to = z - zb + row.GetValueReal(fMax);
    row.SetValueReal(fFrom, from);
    row.SetValueReal(fTo, to);
    // Tested before loading, so a borehole that cannot contribute costs no further database read.
    // Its row keeps the computed range but stays unmarked.
    if (!g->IsHelpFullObject(from, to) || !virtualProject) continue;
    // The project of the borehole stays in the database registry: the
    // registry is the service's shared project cache (the destination's own
    // project is usually one of them), and a project closed there is only
    // retired until the registry is freed, so closing it after each borehole
    // would open it again for the next one and let retired projects pile up.
    TSClass_DatabaseProject* project = virtualProject(db, Ext_Str::Trim(row.GetValue(fPrj)));
    if (!project) continue;
    StavixPtr<TSClass_StavixObject> borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    try {
      project->OBJECT_LoadByID(*borehole, Ext_Str::TextToInt(Ext_Str::Trim(row.GetValue(fLoc))), 0, TTableTypeSet(),
                               TableTypes({1, 2, 18, 19}), TUnitType::tuc_original);
    } catch (const std::exception&) {
      continue;  // a borehole that cannot be loaded is left out
    }
    const TSClass_Table* layerTable = borehole->TABLES_FindTable(kBoreholeLayers);
    const int fDepth = layerTable ? layerTable->FieldDefs()->FindFieldIndex(u"DEPTH") : -1;
    const int fWLF = layerTable ? layerTable->FieldDefs()->FindFieldIndex(u"SLQWLF") : -1;
    // Both columns are needed; a borehole without the layer table or one of them is left out and
    // its row goes in step 10.
    if (fDepth < 0 || fWLF < 0) continue;
    std::vector<TVOZELayer> layers;
    for (int l = 0; l < layerTable->RecordCount(); ++l)
      layers.push_back({layerTable->GetRecord(l)->GetValueReal(fDepth), layerTable->GetRecord(l)->GetValueReal(fWLF)});
    // The shift turns depths in the borehole into depths below the point. With the point at 100
    // and the borehole at 90 it is 10, so a layer ending at 5 in the borehole ends at 15 here.
    const std::vector<bool> used = VOZE_FillIntervals(g->CalcIntervalls, layers, z - borehole->GENDATA_GetElevation());
    const int32_t distanceClass = VOZE_DistanceClass(distances, row.GetValueReal(fDist));
    for (size_t k = 0; k < used.size(); ++k) {
      if (!used[k]) continue;
      TGeothermicIntervall& in = *g->CalcIntervalls[k];
      // Counts boreholes, not layers: several layers of one borehole in the same interval count
      // once.
      ++in.ObjectCount;
      row.SetValue(fUsed, u"1");
      // MaxDistance holds the distance class from VOZE_DistanceClass, not a length: the farthest
      // class that contributed to the interval.
      in.MaxDistance = std::max(in.MaxDistance, distanceClass);
    }
  }

  // 10. only the boreholes used stay
  for (int r = result.RecordCount() - 1; r >= 0; --r)
    if (Ext_Str::Trim(result.GetRecord(r)->GetValue(fUsed)) != u"1") result.DeleteRecord(r);
  (void)fName;

  // 11. the log of the intervals
  const TSClass_TableStructure* system = SystemStructures()->GetSystemStructure(u"LBGRGT");
  if (!system) throw EStavixError::CreateStr(u"The system table LBGRGT has no built-in structure.");
  // Created before the test for remaining boreholes, so the destination gets the table, though
  // empty, even when none was used.
  TSClass_Table& log = *d.TABLES_CreateObjectTable(
      VOZE_Structure(d, kGeothermicLog, GetMessage(kMsgThermalConductivity), 2, *system->FieldDefs()));
  if (result.RecordCount() == 0) return;
  int recID = 0;
  for (const auto& interval : g->CalcIntervalls) {
    const TGeothermicIntervall& in = *interval;
    // Keeps the division below from a zero thickness. Intervals left out take no number, so RECID
    // runs without gaps.
    if (!(in.SummeMaecht > 0)) continue;
    // The mean weighted by thickness: 4 at 2.0 and 4 at 3.0 give 20 / 8 = 2.5.
    const double wlf = in.SummeEntzug / in.SummeMaecht;
    TSClass_Record& rec = *log.AppendRecord();
    rec.RecordID = ++recID;
    rec.SetValueByFieldName(u"LOCID", IntToStr(d.ObjectID()));
    rec.SetValueByFieldName(u"RECID", IntToStr(recID));
    // The depth reached by the layers found, not the lower limit of the interval, which may be
    // deeper.
    rec.SetValueByFieldName(u"DEPTH", Ext_Str::FloatToDotStrGeneral(in.MaxDepth));
    rec.SetValueByFieldName(u"WLF", Ext_Str::FloatToDotStrGeneral(wlf));
    rec.SetValueByFieldName(u"WLFLEGEND", VOZE_LegendCode(wlfLegend, wlf));
    rec.SetValueByFieldName(u"DISTLEGEND", VOZE_LegendCode(distanceLegend, in.MaxDistance));
    rec.SetValueByFieldName(u"OBJCOUNT", IntToStr(in.ObjectCount));
    rec.SetValueByFieldName(u"MINDEPTH", Ext_Str::FloatToDotStrGeneral(in.MinDepth));
    rec.SetValueByFieldName(u"MAXDEPTH", Ext_Str::FloatToDotStrGeneral(in.MaxDepth));
    rec.SetValueByFieldName(u"DISTANCE", IntToStr(in.MaxDistance));
  }
}

// Must run before the calculation is first requested through TPJO_Database. The hook passes base
// types, so the casts check that the parameters and the destination are of the classes needed
// here.
void RegisterVOZECalculation() {
  TPJO_Database::VOZE_Calculation() = [](TPJO_Database& db, const TS_Stavix& parameters,
                                         TPJO_LocationObject& destination) {
    const auto* p = dynamic_cast<const TSClass_VOZEGeothermic*>(&parameters);
    auto* d = dynamic_cast<TSClass_StavixObject*>(&destination);
    if (!p || !d) throw EStavixError::CreateStr(u"The geothermal calculation needs its parameters and a location.");
    VOZE_CalculateGeothermic(db, *p, *d);
  };
}

}  // namespace stavix
