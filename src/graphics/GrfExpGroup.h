#pragma once
// The export group into which elements draw for a DXF export: one block of
// the drawing, with its elements in world coordinates of the drawing's world
// system. Every added element keeps a copy of the given line style, font or
// fill sign and the export layer number. The DXF export model implements it
// with its export groups (values rounded to 32-bit integers); the recording
// group below serves the tests.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"

namespace stavix {

class TSClass_Line;
class TSClass_Font;
class TSClass_GraphicSign;

class IGrfExpGroup {
 public:
  virtual ~IGrfExpGroup() = default;
  // The block's corners in page units, its layer and block name.
  virtual void SetBaseInfo(double x1, double y1, double x2, double y2, uint8_t layer, const String& name) = 0;
  // A nested group appended to this group's elements.
  virtual IGrfExpGroup* AddGroup() = 0;
  virtual void AddLine(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) = 0;
  virtual void AddRectangle(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) = 0;
  virtual void AddRectangleHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                                 double y2) = 0;
  // Triangles: apex, half width, height and orientation as drawn on a device.
  virtual void AddDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                          int32_t orient) = 0;
  virtual void AddDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                               double y2, int32_t orient) = 0;
  virtual void AddHalfDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) = 0;
  virtual void AddHalfDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                                   double y2) = 0;
  virtual void AddPolyline(const TSClass_Line& line, uint8_t layer, std::span<const TDoublePoint> points,
                           bool closed) = 0;
  virtual void AddPolylineHatch(const TSClass_GraphicSign& sign, uint8_t layer,
                                std::span<const TDoublePoint> points) = 0;
  virtual void AddEllipse(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) = 0;
  virtual void AddCircle(const TSClass_Line& line, uint8_t layer, double x, double y, double r) = 0;
  // Bounding box, start point, end point.
  virtual void AddArc(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2, double x3,
                      double y3, double x4, double y4) = 0;
  virtual void AddText(const TSClass_Font& font, uint8_t layer, const String& text, double x, double y) = 0;
  // The layer of the base information (0 until SetBaseInfo gives one); the
  // hatch fill exports its shapes on it.
  virtual uint8_t BaseInfoLayer() const { return 0; }
};

// An export group that writes one line of text per added element (kind,
// layer, coordinates; for lines and arcs the line's style, colour and
// width), for tests of what a drawing exports.
class TGrfExpRecorder final : public IGrfExpGroup {
 public:
  std::vector<std::string> Items;
  std::vector<std::unique_ptr<TGrfExpRecorder>> Groups;

  void SetBaseInfo(double x1, double y1, double x2, double y2, uint8_t layer, const String& name) override;
  IGrfExpGroup* AddGroup() override;
  void AddLine(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override;
  void AddRectangle(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override;
  void AddRectangleHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                         double y2) override;
  void AddDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2,
                  int32_t orient) override;
  void AddDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2, double y2,
                       int32_t orient) override;
  void AddHalfDreieck(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override;
  void AddHalfDreieckHatch(const TSClass_GraphicSign& sign, uint8_t layer, double x1, double y1, double x2,
                           double y2) override;
  void AddPolyline(const TSClass_Line& line, uint8_t layer, std::span<const TDoublePoint> points,
                   bool closed) override;
  void AddPolylineHatch(const TSClass_GraphicSign& sign, uint8_t layer, std::span<const TDoublePoint> points) override;
  void AddEllipse(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2) override;
  void AddCircle(const TSClass_Line& line, uint8_t layer, double x, double y, double r) override;
  void AddArc(const TSClass_Line& line, uint8_t layer, double x1, double y1, double x2, double y2, double x3,
              double y3, double x4, double y4) override;
  void AddText(const TSClass_Font& font, uint8_t layer, const String& text, double x, double y) override;
  // The layer of the base information.
  uint8_t BaseInfoLayer() const override { return baseLayer_; }

 private:
  uint8_t baseLayer_ = 0;
};

}  // namespace stavix
