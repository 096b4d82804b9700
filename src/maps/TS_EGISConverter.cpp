/*
 * Turns program tables into GIS kit layers and files, reads GIS files back into tables, and
 * converts points between EPSG systems. Record loops create their shapes under the layer's lock
 * and then hand them to OnShapeAdded, which DoConvertion uses to fill in attributes before it
 * writes a shape file. The methods that read a file check that it exists, open it through the kit
 * and then branch on whether it is a vector or raster layer. Coordinate methods resolve their
 * codes through GetCSByEPSG, which also passes the configuration folder to the kit. The free
 * functions and registered services create a converter for the length of one call, so no event
 * handler carries over between calls.
 */
#include "maps/TS_EGISConverter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "database/SDO_CORE_Records.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLLink.h"
#include "maps/GK_CoordSystem.h"
#include "maps/GK_Export.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_Layer.h"
#include "maps/GK_RasterLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_SectionTIN.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObjectServices.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgFileMissing = 3692;
constexpr uint16_t kMsgInvalidBlob = 3764;
constexpr uint16_t kMsgLayerLacksField = 8133;
// AddObjectsToLayer compares an item's class id with this value before it reads child 2 as a point
// list; an item of another class counts as having no geometry.
constexpr uint16_t kGeometryClassId = 1011;

// Without a configuration or its system section the result is an empty path, so GetCSByEPSG can
// still ask the kit for a system by code alone.
std::filesystem::path ConfigFolderPath() {
  TSClass_StavixConfig* config = StavixConfig();
  const TSClass_StavixConfigSystem* system = config ? config->GetConfigSystem() : nullptr;
  if (!system) return {};
  return std::filesystem::path(ToUtf8(system->ConfigFolder()));
}

// The error_code overload turns a failing file-system query into false instead of an exception. A
// folder is false too, because the test is for a regular file.
bool FileExists(const String& fileName) {
  std::error_code ec;
  return !fileName.empty() && std::filesystem::is_regular_file(std::filesystem::path(ToUtf8(fileName)), ec);
}

void CheckFileExists(const String& fileName) {
  if (!FileExists(fileName)) throw EStavixError::CreateResFmt(kMsgFileMissing, {fileName});
}

// The value of a record's field for a shape field of the given kind: the
// field's text converted as the kit converts a text it is given.
Variant ShapeValueFromText(const String& text, gk::GkFieldType type, const TSClass_Record& rec, int fieldIndex) {
  // A blank text stays an empty value, so an empty number field does not turn into 0 in the shape.
  if (text.empty()) return Variant();
  switch (type) {
    case gk::GkFieldType::Number:
    case gk::GkFieldType::Float: {
      // Text that does not read as a number is kept as text rather than lost. Whole-number fields
      // round half away from zero: 2.5 becomes 3 and -2.5 becomes -3.
      bool ok = false;
      const double v = rec.GetValueReal(fieldIndex, ok);
      if (!ok) return Variant::FromString(text);
      return type == gk::GkFieldType::Number ? Variant::FromInt64(int64_t(std::llround(v))) : Variant::FromDouble(v);
    }
    case gk::GkFieldType::Date:
      return Variant::FromDate(rec.GetValueDate(fieldIndex));
    case gk::GkFieldType::Boolean:
    case gk::GkFieldType::String:
      break;
  }
  return Variant::FromString(text);
}

// Every field value of the record into the shape field of the same name.
void CopyRecordFieldsToShape(const TSClass_Table& table, TSClass_Record& rec, gk::GkShape& shape) {
  // Matching goes by name because positions differ between table and layer:
  // CreateStructureFromTable skips BLOB fields. With table fields ID, a BLOB and NAME, record
  // index 2 lands in layer field 1.
  gk::GkVectorLayer* layer = shape.Layer();
  const TSClass_FieldDefs* defs = table.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    const String name = defs->Field(i)->Field_Name();
    const int32_t target = layer->FindField(name);
    if (target < 0) continue;
    shape.SetFieldByIndex(size_t(target),
                          ShapeValueFromText(rec.GetValue(i), layer->Fields()[size_t(target)].Type, rec, i));
  }
}

// A layer of the same fields and coordinate system as the source, no shapes.
std::unique_ptr<gk::GkVectorLayer> EmptyCopyOf(const gk::GkVectorLayer& source) {
  auto target = std::make_unique<gk::GkVectorLayer>();
  target->SetName(source.Name());
  target->SetCS(source.CS());
  // Leaving out deleted fields can shift the positions of the later ones, which is why CopyShape
  // carries attribute values over by name and not by index.
  for (const gk::GkFieldDef& f : source.Fields())
    if (!f.Deleted) target->AddField(f.Name, f.Type, f.Width, f.Decimals);
  return target;
}

// The kind comes from the caller and not from the source shape. That lets DXF2SHP write a polygon
// as an arc with the same parts and points.
void CopyShape(const gk::GkShape& source, gk::GkShapeKind kind, gk::GkVectorLayer& target) {
  gk::GkShape& shape = target.CreateShape(kind);
  for (const auto& part : source.Parts()) {
    shape.AddPart();
    for (const gk::GkPoint& p : part) shape.AddPoint(p);
  }
  for (const gk::GkFieldDef& f : target.Fields()) shape.SetField(f.Name, source.GetField(f.Name));
}

// How near a located point shape must lie: a millionth of the layer's
// larger side (points are given as the file holds them).
double LocateTolerance(const gk::GkLayer& layer) {
  // A layer whose larger side is 500000 units gets a tolerance of 0.5. An empty layer, or one
  // whose points all coincide, falls back to 1e-9, so the tolerance never becomes 0.
  const gk::GkExtent e = layer.Extent();
  if (e.IsEmpty()) return 1e-9;
  return std::max(1e-9, 1e-6 * std::max(e.XMax - e.XMin, e.YMax - e.YMin));
}

}  // namespace

// ---------------------------------------------------------------- systems

gk::GkCoordSystem TEGISFormatConverter::GetCSByEPSG(int32_t epsg) {
  // The configuration folder is looked up on each call, so a folder changed at run time applies
  // from the next conversion on.
  return gk::GkCSByEPSG(epsg, ConfigFolderPath());
}

void TEGISFormatConverter::Coord2SystemCoord(TDestSC ADestSystem, double AX, double AY, double& OutX, double& OutY,
                                             int32_t EPSGCode) const {
  double z = 0;
  Coord2SystemCoord(ADestSystem, AX, AY, 0, OutX, OutY, z, EPSGCode);
}

void TEGISFormatConverter::Coord2SystemCoord(TDestSC ADestSystem, double AX, double AY, double AZ, double& OutX,
                                             double& OutY, double& OutZ, int32_t EPSGCode) const {
  // This return comes before the outputs are assigned, so a caller that may pass code 0 has to
  // preset them.
  if (EPSGCode == 0) return;
  const gk::GkCoordSystem source = GetCSByEPSG(EPSGCode);
  // DCS_GeoCS keeps the source's own geographic system; every other value of ADestSystem means WGS
  // 84.
  const gk::GkCoordSystem dest = ADestSystem == DCS_GeoCS ? gk::GkGeographicOf(source) : gk::GkWGS84();
  // The kit converts in place, so the work is done on local copies and the outputs are assigned
  // together at the end.
  double x = AX, y = AY, z = AZ;
  gk::GkConvertPoint(source, dest, x, y, &z);
  OutX = x;
  OutY = y;
  OutZ = z;
}

void TEGISFormatConverter::CoordConvert2D(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY,
                                          double& OutX, double& OutY) const {
  double z = 0;
  CoordConvert(false, ASourceEPSG, ADestEPSG, AX, AY, 0, OutX, OutY, z);
}

void TEGISFormatConverter::CoordConvert3D(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double AZ,
                                          double& OutX, double& OutY, double& OutZ) const {
  CoordConvert(true, ASourceEPSG, ADestEPSG, AX, AY, AZ, OutX, OutY, OutZ);
}

void TEGISFormatConverter::CoordConvert(bool Use3D, int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY,
                                        double AZ, double& OutX, double& OutY, double& OutZ) const {
  // In 2D the kit gets a null height pointer and converts the plan position alone; AZ is ignored.
  double x = AX, y = AY, z = Use3D ? AZ : 0;
  // An unknown system on either side converts nothing (the kit leaves the
  // point as it is).
  gk::GkConvertPoint(GetCSByEPSG(ASourceEPSG), GetCSByEPSG(ADestEPSG), x, y, Use3D ? &z : nullptr);
  OutX = x;
  OutY = y;
  OutZ = Use3D ? z : 0;
}

void CoordConvert2DByEPSG(int32_t ASourceEPSG, int32_t ADestEPSG, double AX, double AY, double& OutX,
                          double& OutY) {
  TEGISFormatConverter converter;
  converter.CoordConvert2D(ASourceEPSG, ADestEPSG, AX, AY, OutX, OutY);
}

bool CoordToWGS84ByEPSG(int32_t ASourceEPSG, double AX, double AY, double& OutX, double& OutY) {
  // The conversion runs on local copies and the outputs are assigned after the last test, which is
  // how a false result leaves them untouched.
  const gk::GkCoordSystem source = TEGISFormatConverter::GetCSByEPSG(ASourceEPSG);
  if (source.IsUnknown()) return false;
  double x = AX, y = AY;
  // The finite test is needed beside the range test: a NaN compares false with 180 and 90 and
  // would otherwise pass as a valid position. A longitude of 200 or a latitude of 91 is refused.
  if (!gk::GkConvertPoint(source, gk::GkWGS84(), x, y) || !std::isfinite(x) || !std::isfinite(y) ||
      std::fabs(x) > 180 || std::fabs(y) > 90)
    return false;
  OutX = x;
  OutY = y;
  return true;
}

// ---------------------------------------------------------------- tables to layers

void TEGISFormatConverter::CreateStructureFromTable(const TSClass_Table& ATable,
                                                    gk::GkVectorLayer& AVectorLayer) const {
  // Fields are appended to whatever the layer already has. CopyRecordFieldsToShape later finds
  // them by these same names, so the names must be passed on unchanged.
  const TSClass_FieldDefs* defs = ATable.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    const TSClass_FieldDef* f = defs->Field(i);
    switch (f->FieldTypeType()) {
      case TStavixFieldType::stavft_Text:
        AVectorLayer.AddField(f->Field_Name(), gk::GkFieldType::String, f->Field_Len(), 0);
        break;
      case TStavixFieldType::stavft_Small:
      // Both integer sizes become a number field with 0 decimals; only the length differs, as the
      // table defines it.
      case TStavixFieldType::stavft_Long:
        AVectorLayer.AddField(f->Field_Name(), gk::GkFieldType::Number, f->Field_Len(), 0);
        break;
      case TStavixFieldType::stavft_Double:
        AVectorLayer.AddField(f->Field_Name(), gk::GkFieldType::Float, f->Field_Len(), f->Field_Dec());
        break;
      case TStavixFieldType::stavft_Date:
      // A time stamp shares the date type with a plain date, and neither takes a width from the
      // table.
      case TStavixFieldType::stavft_TimeStamp:
        AVectorLayer.AddField(f->Field_Name(), gk::GkFieldType::Date, 0, 0);
        break;
      default:
        break;  // BLOB, memo and unknown fields have no layer field
    }
  }
}

void TEGISFormatConverter::AddPointsToLayer(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer,
                                            const String& AXField, const String& AYField, const String& AEPSGField,
                                            const String& AINVIDField, const TS_Stavix* AMapObjectLink) {
  // Both coordinate fields are looked up before the layer is touched, so a misnamed one leaves the
  // layer without new fields or shapes. The object-id and EPSG fields are optional: when no name
  // is given the index is -1 and the steps that use it are skipped.
  const TSClass_FieldDefs* defs = ATable.FieldDefs();
  const int xField = defs->FindFieldIndex(AXField);
  if (xField < 0) throw EStavixError::CreateResFmt(kMsgLayerLacksField, {AVectorLayer.Name(), AXField});
  const int yField = defs->FindFieldIndex(AYField);
  if (yField < 0) throw EStavixError::CreateResFmt(kMsgLayerLacksField, {AVectorLayer.Name(), AYField});
  const int invField = AINVIDField.empty() ? -1 : defs->FindFieldIndex(AINVIDField);
  const int epsgField = AEPSGField.empty() ? -1 : defs->FindFieldIndex(AEPSGField);

  // The link fields are added before the loop so that they exist when SetPortalLinkValues writes
  // to them by name.
  if (AMapObjectLink) AddPortalLinkFields(AVectorLayer);

  for (int i = 0; i < ATable.RecordCount(); ++i) {
    TSClass_Record* rec = ATable.GetRecord(i);
    double x = rec->GetValueReal(xField), y = rec->GetValueReal(yField);
    if (epsgField >= 0 && OnShapeTransformCoordinate) {
      const int32_t epsg = rec->GetValueInt(epsgField);
      // Codes of 1 and below leave the point as the record holds it. A code such as 4326 goes to
      // the handler, which changes x and y in place before the shape is made.
      if (epsg > 1) OnShapeTransformCoordinate(x, y, epsg);
    }
    gk::GkShape* shape = nullptr;
    {
      // The lock covers just the creation of the shape and must be released before the calls
      // below: SetPortalLinkValues takes the same mutex again, and locking a std::mutex twice in
      // one thread is not allowed.
      std::lock_guard<std::mutex> lock(AVectorLayer.Lock());
      shape = &AVectorLayer.CreateShape(gk::GkShapeKind::Point);
      shape->AddPart();
      shape->AddPoint({x, y, 0});
    }
    // The handler runs without the layer's lock, after the shape has its point, so it can read the
    // geometry as well as set attributes.
    if (OnShapeAdded) OnShapeAdded(*rec, *shape, invField);
    if (AMapObjectLink) SetPortalLinkValues(ATable, *rec, *shape, *AMapObjectLink, invField);
  }
}

void TEGISFormatConverter::AddPortalLinkFields(gk::GkVectorLayer& AVectorLayer) {
  // The lock is taken here, so a caller must not already hold it. Fields the layer has are left
  // alone, which makes a second call on the same layer add nothing.
  std::lock_guard<std::mutex> lock(AVectorLayer.Lock());
  for (const auto& [name, width] : {std::pair<const char16_t*, int32_t>{u"%EGIS_URL", 255},
                                    {u"%EGIS_HREF", 255},
                                    {u"%EGIS_WebAction", 50}})
    if (!AVectorLayer.HasField(name)) AVectorLayer.AddField(name, gk::GkFieldType::String, width, 0);
}

void TEGISFormatConverter::SetPortalLinkValues(const TSClass_Table& ATable, TSClass_Record& ARec, gk::GkShape& AShape,
                                               const TS_Stavix& AMapObjectLink, int AINVIDFieldIndex) {
  // Child 2 of the link object holds the conditions. When there are none, none is true for the
  // record, or the link gives no parameters, the method returns and leaves the three portal fields
  // of the shape unwritten.
  const auto* links = AMapObjectLink.GetChild<TSClass_SLConditionLinks>(2);
  if (!links) return;
  TSClass_TableStructure* structure = ATable.TableStructure();
  TSClass_SLConditionLink* link = links->FindTrueCondition(String(), &ARec, structure, 0);
  TSClass_SLLink* slLink = link ? link->SLLink() : nullptr;
  if (!slLink) return;
  TSLLinkParams params;
  const String objectID = AINVIDFieldIndex >= 0 ? ARec.GetValue(AINVIDFieldIndex) : String();
  if (!slLink->GetLinkParams(params, objectID, structure, &ARec, nullptr)) return;
  gk::GkVectorLayer* layer = AShape.Layer();
  // The lock is taken after the link has been worked out, so evaluating conditions does not hold
  // up other users of the layer.
  std::lock_guard<std::mutex> lock(layer->Lock());
  AShape.SetField(u"%EGIS_WebAction", Variant::FromString(params.Action));
  AShape.SetField(u"%EGIS_URL", Variant::FromString(params.Params));
  AShape.SetField(u"%EGIS_HREF", Variant::FromString(params.HREFMacro));
}

void TEGISFormatConverter::AddObjectsToLayer(const TSClass_Table& ATable, gk::GkVectorLayer& AVectorLayer,
                                             const TS_Stavix* AResBlobColl, const String& AINVIDField) {
  const int invField = AINVIDField.empty() ? -1 : ATable.FieldDefs()->FindFieldIndex(AINVIDField);
  for (int i = 0; i < ATable.RecordCount(); ++i) {
    TSClass_Record* rec = ATable.GetRecord(i);
    // Records and geometries are paired by position, record 5 with item 5, so both must be in the
    // same order. A missing or shorter collection gives null here and ends in the error below.
    TS_Stavix* item = AResBlobColl && i < AResBlobColl->Count() ? AResBlobColl->ObjectAt(i) : nullptr;
    const TSClass_WorldPoints3D* points =
        item && item->StavixClassRegGUID() == kGeometryClassId ? item->GetChild<TSClass_WorldPoints3D>(2) : nullptr;
    // The test comes before CreateShape, so the record that fails leaves no empty polygon behind.
    // The message names the layer and, when the id field is known, the record's object id.
    if (!points || points->Count() < 1)
      throw EStavixError::CreateResFmt(kMsgInvalidBlob,
                                       {AVectorLayer.Name(), invField >= 0 ? rec->GetValue(invField) : String()});
    gk::GkShape* shape = nullptr;
    {
      std::lock_guard<std::mutex> lock(AVectorLayer.Lock());
      shape = &AVectorLayer.CreateShape(gk::GkShapeKind::Polygon);
      shape->AddPart();
      // The points all go into one part, so a stored geometry becomes a single ring. Null entries
      // are skipped, and the shape can then have fewer points than Count().
      for (int p = 0; p < points->Count(); ++p)
        if (const TSClass_WorldPoint3D* pt = points->Point(p)) shape->AddPoint({pt->X(), pt->Y(), pt->Z()});
    }
    if (OnShapeAdded) OnShapeAdded(*rec, *shape, invField);
  }
}

void TEGISFormatConverter::DoConvertion(const TSClass_Table& ASourceTable, TFormatDestination ADestType,
                                        const String& AXField, const String& AYField, const String& ADestFileName) {
  gk::GkVectorLayer memory;
  CreateStructureFromTable(ASourceTable, memory);
  // For fd_MemoryVector the work ends here, and the layer with its field structure goes away with
  // this local variable.
  if (ADestType != fd_PointShape) return;
  // The caller's handler is swapped out while the points are added and put back on both the normal
  // and the failing path. The replacement captures the table by reference, so it must not stay
  // installed after this method returns.
  const TShapeAddedEvent saved = OnShapeAdded;
  OnShapeAdded = [&ASourceTable](TSClass_Record& rec, gk::GkShape& shape, int) {
    CopyRecordFieldsToShape(ASourceTable, rec, shape);
  };
  try {
    // The EPSG field name is empty, so OnShapeTransformCoordinate is not called and the file gets
    // the coordinates as the table holds them.
    AddPointsToLayer(ASourceTable, memory, AXField, AYField, String());
  } catch (...) {
    OnShapeAdded = saved;
    throw;
  }
  OnShapeAdded = saved;
  // Writing comes after the handler is restored, so an exception from the writer cannot leave the
  // temporary one in place.
  gk::GkWriteVectorFile(memory, ADestFileName);
}

// ---------------------------------------------------------------- files

void TEGISFormatConverter::DXF2SHP(const String& ADXFFileName, const String& ASHPFileName,
                                   gk::GkShapeKind AShapeType, bool ConvertPolyToLine) {
  CheckFileExists(ADXFFileName);
  std::unique_ptr<gk::GkLayer> opened = gk::GkOpenFileLayer(ADXFFileName, u"DXF");
  // If the file opens as something other than a vector layer, nothing is written.
  if (!opened->IsVector()) return;
  const auto& dxf = static_cast<const gk::GkVectorLayer&>(*opened);
  std::unique_ptr<gk::GkVectorLayer> shp = EmptyCopyOf(dxf);
  for (const auto& shape : dxf.Shapes())
    if (shape->Kind() == AShapeType) CopyShape(*shape, AShapeType, *shp);
  // The second pass adds to what the first one copied. With AShapeType Arc, a drawing of 3 arcs
  // and 2 polygons gives 5 arcs, the former polygons last.
  if (ConvertPolyToLine)
    for (const auto& shape : dxf.Shapes())
      if (shape->Kind() == gk::GkShapeKind::Polygon) CopyShape(*shape, gk::GkShapeKind::Arc, *shp);
  gk::GkWriteVectorFile(*shp, ASHPFileName);
}

void TEGISFormatConverter::GISFileToTable(const String& AShapeFileName, TSClass_Table& ATable) {
  CheckFileExists(AShapeFileName);
  std::unique_ptr<gk::GkLayer> opened = gk::GkOpenFileLayer(AShapeFileName, u"GISFile");
  if (!opened->IsVector()) return;
  const auto& layer = static_cast<const gk::GkVectorLayer&>(*opened);
  TSClass_FieldDefs* defs = ATable.FieldDefs();
  // Widths are limited to 0 to 255 for the table: 300 becomes 255 and a negative width becomes 0.
  auto width = [](int32_t w) { return std::clamp(w, 0, 255); };
  // These two must be the table's first fields, because the record loop writes the centroid to
  // columns 0 and 1 and starts the file's fields at column 2. That is why the table has to come
  // without fields.
  defs->AddFieldDef(u"XCOORD", TStavixFieldType::stavft_Double, 0);
  defs->AddFieldDef(u"YCOORD", TStavixFieldType::stavft_Double, 0);
  // Maps table columns to kit fields, since deleted kit fields get no column. With kit field 1 of
  // 0 to 2 deleted the list is {0, 2}, so k = 1 reads kit field 2 and writes column 3.
  std::vector<size_t> kitFields;
  for (size_t i = 0; i < layer.Fields().size(); ++i) {
    const gk::GkFieldDef& f = layer.Fields()[i];
    if (f.Deleted) continue;
    kitFields.push_back(i);
    switch (f.Type) {
      case gk::GkFieldType::String:
        defs->AddFieldDef(f.Name, TStavixFieldType::stavft_Text, width(f.Width));
        break;
      case gk::GkFieldType::Number:
        defs->AddFieldDef(f.Name, TStavixFieldType::stavft_Long, width(f.Width));
        break;
      case gk::GkFieldType::Float:
        defs->AddFieldDef(f.Name, TStavixFieldType::stavft_Double, 0);
        break;
      case gk::GkFieldType::Boolean:
        // The table side has no logical type in use here, so a logical becomes a small integer of
        // 1 or 0.
        defs->AddFieldDef(f.Name, TStavixFieldType::stavft_Small, 1);
        break;
      case gk::GkFieldType::Date:
        defs->AddFieldDef(f.Name, TStavixFieldType::stavft_Date, width(f.Width));
        break;
    }
  }
  for (const auto& shape : layer.Shapes()) {
    TSClass_Record* rec = ATable.AppendRecord();
    const gk::GkPoint c = shape->Centroid();
    rec->SetValueReal(0, c.X);
    rec->SetValueReal(1, c.Y);
    for (size_t k = 0; k < kitFields.size(); ++k) {
      const int target = int(k) + 2;
      const Variant v = shape->GetFieldByIndex(kitFields[k]);
      const gk::GkFieldType type = layer.Fields()[kitFields[k]].Type;
      // A logical without a value is not true: it reads 0 like false.
      if (v.IsEmpty() || v.IsNull()) {
        if (type == gk::GkFieldType::Boolean) rec->SetValueInt(target, 0);
        continue;
      }
      switch (type) {
        case gk::GkFieldType::String:
          rec->SetValue(target, v.AsString());
          break;
        case gk::GkFieldType::Number:
          rec->SetValueInt(target, v.AsInt64());
          break;
        case gk::GkFieldType::Float:
          rec->SetValueReal(target, v.AsDouble());
          break;
        case gk::GkFieldType::Boolean:
          rec->SetValueInt(target, v.AsBool() ? 1 : 0);
          break;
        case gk::GkFieldType::Date:
          rec->SetValueDate(target, v.AsDouble());
          break;
      }
    }
  }
}

Variant TEGISFormatConverter::GetFieldValueFromGISFile(double X, double Y, const String& AGISFileName,
                                                       const std::vector<String>& Args, int32_t ASourceEPSG) const {
  // This integer 0 is what the caller gets when no shape is near, the attribute is empty, or the
  // raster has no value at the point.
  Variant result = Variant::FromInt32(0);
  CheckFileExists(AGISFileName);
  std::unique_ptr<gk::GkLayer> layer = gk::GkOpenFileLayer(AGISFileName, u"GISFile");
  const int32_t layerEPSG = layer->CS().EPSG();
  double x = X, y = Y;
  // The point is converted only when both codes are known and differ; otherwise X and Y are taken
  // as already being in the file's system.
  if (ASourceEPSG != 0 && layerEPSG != 0 && ASourceEPSG != layerEPSG) CoordConvert2D(ASourceEPSG, layerEPSG, X, Y, x, y);
  const String arg = Args.empty() ? String() : Ext_Str::Trim(Args[0]);
  if (layer->IsVector()) {
    const auto& vector = static_cast<const gk::GkVectorLayer&>(*layer);
    // A field the file lacks is an error wherever the point lies (the kit
    // would fail only where a shape is found), so a misnamed field never
    // passes silently as 0 for points outside every shape.
    if (vector.FindField(arg) < 0) throw EStavixError::CreateResFmt(kMsgLayerLacksField, {AGISFileName, arg});
    // The tolerance grows with the layer's extent, because an exact hit on a point shape can
    // hardly be expected.
    if (const gk::GkShape* shape = vector.LocateShape(x, y, LocateTolerance(vector))) {
      const Variant v = shape->GetField(arg);
      if (!v.IsEmpty() && !v.IsNull()) result = v;
    }
  } else if (layer->IsRaster()) {
    const auto& raster = static_cast<const gk::GkRasterLayer&>(*layer);
    int32_t band = -1;
    // Band numbers start at 0: a raster with 3 bands accepts "0" to "2", while "3" or a text that
    // is no integer raises the error.
    if (!Ext_Str::TryTextToInt(arg, band) || band < 0 || band >= raster.BandCount())
      throw EStavixError::CreateStr(u"The GIS file " + AGISFileName + u" has no band " + arg + u".");
    if (const std::optional<double> v = raster.BandValueAt(x, y, band)) result = Variant::FromDouble(*v);
  }
  return result;
}

// ---------------------------------------------------------------- export

int32_t EGISExportFilterMessage(int32_t AFormatCode) {
  // ExportMapLayer takes a result of 0 as "not an export format", so a new format needs a case
  // here as well as its constant.
  switch (AFormatCode) {
    case kEGISExportKML:
      return 8526;
    case kEGISExportTIFF:
      return 8527;
    case kEGISExportSHP:
      return 5756;
    case kEGISExportGML:
      return 8520;
    case kEGISExportMIF:
      return 8523;
    case kEGISExportGeoJSON:
      return 5003;
    default:
      return 0;
  }
}

bool TEGISFormatConverter::ExportMapLayer(const gk::GkLayer& ALayer, int32_t AFormatCode, String& AFileName) {
  if (EGISExportFilterMessage(AFormatCode) == 0) return false;
  // The service has no one to ask for a file name: an empty one is a
  // cancelled dialog.
  if (AFileName.empty()) return false;
  // A failing export is not caught here: its exception reaches the caller, and true means the
  // kit's export call returned.
  gk::GkExportLayer(ALayer, AFormatCode, AFileName);
  return true;
}

bool ExportLayerToFile(const gk::GkLayer& ALayer, int32_t AFormatCode, String& AFileName) {
  TEGISFormatConverter converter;
  return converter.ExportMapLayer(ALayer, AFormatCode, AFileName);
}

// The search runs from the end, so "A.B.DEPTH" becomes "DEPTH" and not "B.DEPTH". Fields are
// visited by index because the rename changes the entries while the loop runs.
void TEGISFormatConverter::ShortenFieldNames(gk::GkVectorLayer& ALayer) {
  for (size_t i = 0; i < ALayer.Fields().size(); ++i) {
    const gk::GkFieldDef& f = ALayer.Fields()[i];
    if (f.Deleted) continue;
    const size_t dot = f.Name.rfind(u'.');
    if (dot == String::npos) continue;
    ALayer.RenameField(i, f.Name.substr(dot + 1));
  }
}

// ---------------------------------------------------------------- services

void AddEGISConverterServices() {
  // The function makes its own converter on each call and captures nothing, so it can outlive this
  // registration and shares no event handlers between calls.
  ModelServices().ReadTableFromGISFile = [](const String& fileName, TSClass_Table& table) {
    TEGISFormatConverter converter;
    converter.GISFileToTable(fileName, table);
  };
  StavixObjectServices().GISPointValue = [](double x, double y, const String& fileName,
                                            const std::vector<String>& args, int32_t sourceEPSG) {
    TEGISFormatConverter converter;
    return converter.GetFieldValueFromGISFile(x, y, fileName, args, sourceEPSG);
  };
}

}  // namespace stavix
