// The geothermal profile of a point: the mean thermal conductivity of the
// ground in depth intervals, estimated from the layers of the nearest
// boreholes of a project database, nearest first, until every interval is
// covered. The project store calls it through its hook.
#pragma once

#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TGeothermicIntervall;
class TPJO_Database;
class TSClass_StavixObject;
class TSClass_VOZEGeothermic;

// One layer of a borehole as the profile reads it: its depth (base) and its
// thermal conductivity.
struct TVOZELayer {
  double Depth = 0;
  double Conductivity = 0;
};

// The distance class of a distance: 1 plus the number of leading distances
// smaller than it.
int32_t VOZE_DistanceClass(const std::vector<int32_t>& distances, double distance);

// Fills every interval that is not complete from the layers shifted down by
// shift: a layer counts when its conductivity is above 0 and runs from the
// depth of the previous counted layer (0 for the first); its overlaps with
// the interval's uncovered upper and lower parts add to the sums and widen
// the covered part. An interval's scan stops after the first counted layer
// starting below it. True per interval that received an overlap.
std::vector<bool> VOZE_FillIntervals(std::vector<std::unique_ptr<TGeothermicIntervall>>& intervals,
                                     const std::vector<TVOZELayer>& layers, double shift);

// A file name of the parameters ("$%STAVIXROOT$" expanded) inside one of the
// data folders of the geothermal calculation; empty when it lies outside
// them. The folders are set at start-up (none set: the program-data folder).
String VOZE_ResolveDataFile(const String& stored);
void SetVOZEDataFolders(std::vector<String> folders);

// Fills the destination with the profile at the point of the parameters:
// head values (name, point, height, GEOTHCALC), the run-time tables
// "%SEARCHRESULT" (boreholes used, by distance) and "%GEOTHERMICLOG" (one
// record per interval with data). Table names, fields and the coordinates
// are checked or bound; the search condition comes from the parameters.
void VOZE_CalculateGeothermic(TPJO_Database& db, const TSClass_VOZEGeothermic& parameters,
                              TSClass_StavixObject& destination);

// Registers the calculation as the project store's hook (one call at start-up).
void RegisterVOZECalculation();

}  // namespace stavix
