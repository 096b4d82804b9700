#pragma once
// The design a user draws into a chart: areas (closed user polylines), free
// texts and free symbols. In an XY chart fed by data sequences the areas
// also classify the chart's points: a point inside an area takes the area's
// colour in the depth pictures of the data-sequence element, and the area's
// formula turns the point's X and Y values into a value of a new data
// sequence.
//
// Positions of points and areas are compared as integers: chart
// coordinates times 1000, rounded half to even. The regions exist only
// while one of the two classifications runs.
#include <cstdint>
#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Font;
class TSClass_SDChartSerie;
class TSClass_Table;
class TSClass_UserPolyLine;
class TSClass_UserSymbol;
class TSVO_DataSeqPics;

// The ordered areas of a design (may be empty).
class TSClass_UserPolyLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserPolyLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 149; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_UserPolyLine* PolyLine(int index) const;
  TSClass_UserPolyLine* AddPolyLine();

  // The regions of every area (points times 1000); the first area without
  // points becomes the catch-all area.
  void PrepareRegions1000();
  void DeleteRegions1000();
  // The first area whose region holds the point, else the catch-all area,
  // else none. Only between PrepareRegions1000 and DeleteRegions1000.
  TSClass_UserPolyLine* AreaOfPoint(int32_t X1000, int32_t Y1000) const;

  // The catch-all area of the last PrepareRegions1000 (not owned).
  TSClass_UserPolyLine* NullPoly = nullptr;
};

// 1 Name, 2 RXPos, 3 RYPos, 4 Text, 5 Font (sort id 1), 6 AbsoluteCoords,
// 7 ClipText.
class TSClass_UserText : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserText, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  // The name, or "Text" when it is empty.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 21; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  double RXPos() const { return GetPVReal(2); }
  void SetRXPos(double v) { SetPVReal(2, v); }
  double RYPos() const { return GetPVReal(3); }
  void SetRYPos(double v) { SetPVReal(3, v); }
  String Text() const { return GetPVString(4); }
  void SetText(const String& v) { SetPVString(4, v); }
  TSClass_Font* Font() const;
  bool AbsoluteCoords() const { return GetPVBoolean(6); }
  void SetAbsoluteCoords(bool v) { SetPVBoolean(6, v); }
  bool ClipText() const { return GetPVBoolean(7); }
  void SetClipText(bool v) { SetPVBoolean(7, v); }
  // The name asks for a legend text ("%LEG:" in any case).
  bool IsLegendText() const;
};

// The ordered texts of a design (may be empty).
class TSClass_UserTexts : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserTexts, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 88; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_UserText* UserText(int index) const;
  TSClass_UserText* AddUserText();
};

// The ordered symbols of a design (may be empty).
class TSClass_UserSymbols : public TS_Stavix {
  STAVIX_CLASS(TSClass_UserSymbols, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 32; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_UserSymbol* UserSymbol(int index) const;
  TSClass_UserSymbol* AddUserSymbol();
};

// 1 DrawPolys (true), 2 UserPolyLines, 3 DrawTexts (true), 4 UserTexts,
// 5 DrawSymbols (true), 6 UserSymbols.
class TSClass_SDChartDesign : public TS_Stavix {
  STAVIX_CLASS(TSClass_SDChartDesign, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 148; }
  uint16_t GetClassChangeMsg() const override { return 202; }

  bool DrawPolys() const { return GetPVBoolean(1); }
  void SetDrawPolys(bool v) { SetPVBoolean(1, v); }
  TSClass_UserPolyLines* UserPolyLines() const { return GetChild<TSClass_UserPolyLines>(2); }
  bool DrawTexts() const { return GetPVBoolean(3); }
  void SetDrawTexts(bool v) { SetPVBoolean(3, v); }
  TSClass_UserTexts* UserTexts() const { return GetChild<TSClass_UserTexts>(4); }
  bool DrawSymbols() const { return GetPVBoolean(5); }
  void SetDrawSymbols(bool v) { SetPVBoolean(5, v); }
  TSClass_UserSymbols* UserSymbols() const { return GetChild<TSClass_UserSymbols>(6); }

  // Colours the data-sequence pictures SONPics by the areas holding the
  // series' points of the same depth (column 3 of its point table). Stops
  // with the pictures coloured so far when Cancel answers true.
  void CalculateLegend(const TSClass_SDChartSerie& Serie, TSVO_DataSeqPics& SONPics,
                       const std::function<bool()>& Cancel = {});
  // Appends to DataS one record per point of the series: field 3 the depth,
  // field 4 the value of the formula of the point's area (empty without an
  // area, formula or result); then sorts DataS by field 3.
  void CalculateDataSequence(const TSClass_SDChartSerie& Serie, TSClass_Table& DataS);
};

// The integer test position of a chart coordinate: times 1000, rounded half
// to even.
int32_t ChartDesignScale1000(double v);

// The area formula of a point: the text after the first "=" (trimmed) with
// "$XVALUE$", "$YVALUE$" and "$RGBCOLOR$" (any case) replaced by number
// texts; false when there is nothing to evaluate (no "=", an empty formula,
// or an X or Y value that is not a number while the formula names it).
bool ChartDesignAreaFormula(const String& Formula, const String& XValue, const String& YValue, uint32_t Color,
                            String& Expression);

// Adds the design classes to the class registry (once).
void AddSDChartDesignClasses();

}  // namespace stavix
