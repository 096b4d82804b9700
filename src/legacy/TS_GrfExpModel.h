#pragma once
// The graphic export model: the tree of groups, outlines, fills and texts a
// page is drawn into for a DXF export, in integer world coordinates (x to the
// right, y downwards). Built afresh per exported page and freed with the
// writer that owns it; nothing of it is stored.
#include <cstdint>
#include <span>
#include <string>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "graphics/GrfExpGroup.h"

namespace stavix {

class TSClass_Line;
class TSClass_Font;
class TSClass_GraphicSign;
class TSClass_PolyPoints;
class TWO_System;

// The text of one DXF file being written: group code and value lines ending
// with CR LF, numbers with "." by its own formatting (never through a
// process-wide setting), texts in the ANSI code page with characters outside
// it as \U+XXXX escapes, and the running entity handle.
class TDXFText {
 public:
  int32_t Handle = 100;
  std::string Out;

  void Str(int32_t code, StringView value);
  void Ascii(int32_t code, std::string_view value);
  void Int(int32_t code, int64_t value);
  void Real(int32_t code, double value);
  // Group 5 (or 350) with the next handle.
  void SoftHandle(int32_t code = 5);
};

// A real as the writer puts it: rounded to 7 significant digits, three
// decimals, "." as separator; more than 7 digits before the point in
// scientific notation.
std::string DXFReal(double value);
// A text in the ANSI code page; characters it lacks become \U+XXXX, a line
// break the MTEXT break \P.
std::string DXFText(StringView value);

enum TGrfExpOutLineType : uint8_t { exolt_linepoly = 0, exolt_ellipse = 1, exolt_circle = 2, exolt_arc = 3 };

// Property 1 Value (signed 32-bit).
class TSClass_GrfExpPoint : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrfExpPoint, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t Value() const { return GetPVInt32(1); }
  void SetValue(int32_t v) { SetPVInt32(1, v); }
};

// The flat list x1, y1, x2, y2 ...
class TSClass_GrfExpPoints : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrfExpPoints, TS_Stavix)
 public:
  void InitProperties() override;
  void AddPoint(int32_t Value);
  // 0 for an index outside the list.
  int32_t GetPointValue(int Idx) const;
};

// 1 Points, 2 Layer (byte), 3 Name.
class TSClass_GrfExpBaseInfo : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrfExpBaseInfo, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_GrfExpPoints* Points() const { return GetChild<TSClass_GrfExpPoints>(1); }
  uint8_t Layer() const { return GetPVByte(2); }
  void SetLayer(uint8_t v) { SetPVByte(2, v); }
  String Name() const { return GetPVString(3); }
  void SetName(const String& v) { SetPVString(3, v); }
};

// Groups and elements mixed, in drawing order.
class TSClass_GrfExpElements : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrfExpElements, TS_Stavix)
 public:
  void InitProperties() override;
};

// The base of outlines, fills and texts; each declares its base information
// as child 1.
class TSClass_GrfExpElement : public TS_Stavix {
  STAVIX_CLASS(TSClass_GrfExpElement, TS_Stavix)
 public:
  virtual TSClass_GrfExpBaseInfo* GrfExpBaseInfo() const { return GetChild<TSClass_GrfExpBaseInfo>(1); }
  // The DXF entity type and subclass marker.
  virtual std::string DXF_PropName() const { return std::string(); }
  virtual std::string DXF_EntityName() const { return std::string(); }
  // The colour to map to a colour index.
  virtual int32_t DXF_GetColor() const { return 0; }
  // Writes the entity on the DXF layer; the common head, then the rest.
  virtual void DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const;

  int32_t PointValue(int Idx) const;
  // Value Idx1 plus half the difference to value Idx2, halves to even.
  int32_t MiddlePointValue(int Idx1, int Idx2) const;
  int32_t XYPointsCount() const;
  void AddPoint(int32_t v) const;

  static void DXF_WritePoint3D(TDXFText& out, int32_t code, double X, double Y, double Z);
  static void DXF_WritePoint2D(TDXFText& out, int32_t code, double X, double Y);
  static void DXF_WritePoint1D(TDXFText& out, int32_t code, double V);
  // The same with each value divided by the drawing-unit divisor (fixed at 1).
  static void DXF_WritePoint2DScaled(TDXFText& out, int32_t code, double X, double Y);
  static void DXF_WritePoint1DScaled(TDXFText& out, int32_t code, double V);

 protected:
  void WriteHead(const String& layerName, TDXFText& out) const;
};

// 1 base information, 2 OutLineType, 3 Line; Closed at run time.
class TSClass_GrfExpOutLine : public TSClass_GrfExpElement {
  STAVIX_CLASS(TSClass_GrfExpOutLine, TSClass_GrfExpElement)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override {
    inherited::InitRuntimeFields();
    Closed = false;
  }
  TGrfExpOutLineType OutLineType() const { return TGrfExpOutLineType(GetPVByte(2)); }
  void SetOutLineType(TGrfExpOutLineType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_Line* Line() const;
  std::string DXF_PropName() const override;
  std::string DXF_EntityName() const override;
  int32_t DXF_GetColor() const override;
  void DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const override;
  // The standard lineweight of the line; 0 without an extended pen.
  int32_t DXF_PenWidth() const;
  bool Closed = false;
};

// 1 base information, 2 GraphicSign.
class TSClass_GrfExpHatch : public TSClass_GrfExpElement {
  STAVIX_CLASS(TSClass_GrfExpHatch, TSClass_GrfExpElement)
 public:
  void InitProperties() override;
  TSClass_GraphicSign* GraphicSign() const;
  std::string DXF_PropName() const override { return "HATCH"; }
  std::string DXF_EntityName() const override { return "AcDbHatch"; }
  int32_t DXF_GetColor() const override;
  void DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const override;
};

// 1 base information, 2 Font, 3 Text.
class TSClass_GrfExpText : public TSClass_GrfExpElement {
  STAVIX_CLASS(TSClass_GrfExpText, TSClass_GrfExpElement)
 public:
  void InitProperties() override;
  TSClass_Font* Font() const;
  String Text() const { return GetPVString(3); }
  void SetText(const String& v) { SetPVString(3, v); }
  std::string DXF_PropName() const override { return "MTEXT"; }
  std::string DXF_EntityName() const override { return "AcDbMText"; }
  int32_t DXF_GetColor() const override;
  void DXF_Write(const String& layerName, const TWO_System& world, TDXFText& out) const override;
};

// One export group: 1 base information, 2 Elements; the block name at run
// time. Values given as reals are rounded to 32-bit integers.
class TSClass_GrfExpGroup : public TS_Stavix, public IGrfExpGroup {
  STAVIX_CLASS(TSClass_GrfExpGroup, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_GrfExpBaseInfo* GrfExpBaseInfo() const { return GetChild<TSClass_GrfExpBaseInfo>(1); }
  TSClass_GrfExpElements* Elements() const { return GetChild<TSClass_GrfExpElements>(2); }
  String DXFBlockName;

  // The integer forms of the building operations.
  void SetBaseInfoI(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t Layer, const String& Name);
  TSClass_GrfExpOutLine* AddOutLine(const TSClass_Line& LineDefs, uint8_t Layer, TGrfExpOutLineType type);
  TSClass_GrfExpHatch* AddHatch(const TSClass_GraphicSign& SignDefs, uint8_t Layer);
  void AddPolylineI(const TSClass_Line& LineDefs, uint8_t Layer, const TSClass_PolyPoints& PolyPoints, bool Closed);
  void AddPolylineHatchI(const TSClass_GraphicSign& SignDefs, uint8_t Layer, const TSClass_PolyPoints& PolyPoints);
  TSClass_GrfExpText* AddTextI(const TSClass_Font& FontDefs, uint8_t Layer, int32_t X1, int32_t Y1,
                               const String& TheText);

  static void AddRectangleConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);
  static void AddDreieckConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2,
                                int32_t Orient);
  static void AddHalfDreieckConture(const TSClass_GrfExpElement& e, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

  // IGrfExpGroup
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
  uint8_t BaseInfoLayer() const override;
  // Writes the INSERT entity that places this group's block at the origin
  // on the given layer; the handle comes from the output's counter.
  void DXF_Write(const String& layerName, TDXFText& out) const;
};

// Adds the export model classes to the class registry (once).
void AddGrfExpModelClasses();

}  // namespace stavix
