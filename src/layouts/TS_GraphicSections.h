#pragma once
// What the graphic document asks of its cross-sections. The sections live in
// the map area above this one; it registers the answers at start-up. Until
// then (and in programs without the map area) every question answers "none".
#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "model/TS_Record.h"

namespace stavix {

class TS_Stavix;
class TSClass_Graphic;
class TSClass_GraphicElementar;
class TSClass_PolyPoints;

// One drawn line or polyline of a page turned into a 3D object over the
// master section's line: its points as ungenerate lines ("x y z", then
// "END") and a copy of its attribute record.
struct TSection3DObject {
  bool Polyline = false;  // a closed polyline; else a line
  std::vector<String> PointLines;
  StavixPtr<TSClass_Record> Attributes;  // none when the element's attributes are empty
};
struct TSection3DObjects {
  std::vector<TSection3DObject> Objects;
  int32_t Lines = 0, Polylines = 0, AttrLines = 0, AttrPolylines = 0;
};

class IGraphicSectionModels {
 public:
  virtual ~IGraphicSectionModels() = default;
  // The name of the section scene that the element (named by the scene's id,
  // on a layer of a section's object) draws; false when there is none.
  virtual bool SectionSceneName(const TSClass_Graphic& Graphic, const TSClass_GraphicElementar& Element,
                                String& AName) const = 0;
  // The master section's horizontal scale and its vertical scale as text;
  // false without a master section.
  virtual bool MasterSectionScales(const TSClass_Graphic& Graphic, double& HorizontalScale,
                                   String& Scale) const = 0;
  // True when a section of the graphic has positioned objects (whose frames
  // are bound to the request's database).
  virtual bool HasSectionObjects(const TSClass_Graphic& Graphic) const = 0;
  // A layout keeps no binding of its frames: every section binds the frames
  // of its positioned objects to their database objects again and places
  // them. Problems go to the graphic's exception stack.
  virtual void RefreshSections(TSClass_Graphic& Graphic) = 0;
  // The drawing length and height of the master section in page units when
  // its parameters ask to configure the page; false otherwise.
  virtual bool MasterSectionPageDrawing(const TSClass_Graphic& Graphic, int32_t& L, int32_t& H) const = 0;
  // Whether the master section has section points.
  virtual bool MasterSectionHasPoints(const TSClass_Graphic& Graphic) const = 0;
  // Reads the lines as 3D points and projects them onto the master section's
  // line into Points (page positions); false when no point projects.
  virtual bool ProjectSectionLayer(const TSClass_Graphic& Graphic, const std::vector<String>& Lines,
                                   TSClass_PolyPoints& Points) const = 0;
  // True when a further section (not the master) has positioned objects.
  virtual bool HasUseFullSubSections(const TSClass_Graphic& Graphic) const = 0;
  // True when the master section or a further one needs finishing.
  virtual bool MustShowFinishSectionDialog(const TSClass_Graphic& Graphic) const = 0;
  // Finishes the master section, then the further ones, each only when it
  // needs it; the first that fails stops with false.
  virtual bool FinishSections(TSClass_Graphic& Graphic) = 0;
  // True when a section of the graphic is in work mode.
  virtual bool SectionRunning(const TSClass_Graphic& Graphic) const = 0;
  // The section (master first) whose objects own the layer; nullptr when none.
  virtual TS_Stavix* FindSectionByLayer(const TSClass_Graphic& Graphic, int32_t LayerID) const = 0;
  // The name the master section, or else the first further section that
  // knows it, gives the scene of an object on that layer; Name is left
  // unchanged and the answer is false when none does.
  virtual bool FindSectionSceneName(const TSClass_Graphic& Graphic, int32_t Layer, int32_t SceneID,
                                    String& Name) const = 0;
  // The drawn lines and polylines of the elements as 3D objects over the
  // master section's line, in order; false without a master section.
  virtual bool MasterSection3DObjects(const TSClass_Graphic& Graphic,
                                      const std::vector<TSClass_GraphicElementar*>& Elements,
                                      TSection3DObjects& Objects) const {
    (void)Graphic, (void)Elements, (void)Objects;
    return false;
  }
  // The paper x of the world point (X, Y) on the master section: its
  // distance along the section's line at the horizontal scale, from the
  // page's projection origin. False without a master section, without a
  // horizontal scale or when the point does not lie beside the line.
  virtual bool MasterSectionPaperX(TSClass_Graphic& Graphic, double X, double Y, int32_t& PaperX) const {
    (void)Graphic, (void)X, (void)Y;
    PaperX = 0;
    return false;
  }
  // Writes the master section's line as numbered TIN points (z: the
  // distance along the line in cm) into the file; false without a master
  // section. A failed write raises.
  virtual bool SaveMasterSectionLine(const TSClass_Graphic& Graphic, const String& FileName) const {
    (void)Graphic, (void)FileName;
    return false;
  }
};

// Set once at start-up, before the first request; read afterwards.
void RegisterGraphicSectionModels(IGraphicSectionModels* Models);
IGraphicSectionModels* GraphicSectionModels();

}  // namespace stavix
