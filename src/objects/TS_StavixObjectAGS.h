// The AGS rows of a ground-description borehole: one GEOL row a layer, one
// DETL row a sub-layer and the legend rows of the codes used, in the AGS 3.1
// layout (continuation lines, at most 240 characters a line) or the AGS 4
// layout ("DATA" rows). Every field is written between double quotes (a
// quote inside doubled) and fields are separated by commas.
#pragma once

#include <functional>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StavixObject;
class TSClass_Table;

// One sub-layer as the AGS rows read it.
struct TAGSSubLayerValues {
  bool TopDefined = false;
  double Top = 0;
  bool BottomDefined = false;
  double Bottom = 0;
  String Description;  // without line feeds
};

// One layer as the AGS rows read it.
struct TAGSLayerValues {
  double Top = 0;
  double Bottom = 0;
  String Description;   // without line feeds
  String LegendNumber;  // the third run-time text of the description up to its first "."
  String LegendText;    // the second run-time text of the description
  String GroundUnit;
  String GeologyCode;   // key 26 of the main ground type, as stored
  String GeologyText;   // that code translated as plain text (BRSTBGSC)
  std::vector<TAGSSubLayerValues> SubLayers;
};

// What the AGS rows use of the layer queries, which lie above this area
// (registered at start-up), and replacements of the borehole model's own
// answers (unset: the ground-description model answers).
struct TAGSServices {
  // The layers of a ground-description borehole (class data of class 539);
  // false when it is none.
  std::function<bool(TSClass_StavixObject& object, TS_Stavix& borehole, std::vector<TAGSLayerValues>& layers)>
      BoreholeLayers;
  // Fills the layer table with the layers of the borehole.
  std::function<void(TS_Stavix& borehole, TSClass_Table& layerTable)> PrepareLayerTable;
  // Loads the layer query of the file and runs its classification over the
  // prepared layer table of the object (whole depth, automatic range); the
  // query's error code (0: none). The queries area registers it; unset, the
  // classification cannot run and answers code 1.
  std::function<int(TSClass_StavixObject& object, const String& queryFile, TSClass_Table& layerTable,
                    String& errorText)>
      ClassifyLayers;
};
TAGSServices& AGSServices();

// The AGS 3.1 continuation rule: appends text as one field to the last line
// of the list; a text that does not fit continues on "<CONT>" lines with
// leadingEmpty empty fields before it, the line before completed with
// trailingEmpty empty fields. Always ends; no line exceeds 240 characters.
void AGS31_AppendField(std::vector<String>& list, const String& text, int leadingEmpty, int trailingEmpty);

// A row of quoted fields.
String AGS_Row(const std::vector<String>& fields);

// The rows of the layers (location id: the head-data LONGNAME).
void AGS_LayerRows(const String& locationID, const std::vector<TAGSLayerValues>& layers, bool ags31,
                   std::vector<String>& geolList, std::vector<String>& detlList, std::vector<String>& abbrList);

// A depth with two decimals and "." as decimal separator.
String AGS_Depth(double value);

}  // namespace stavix
