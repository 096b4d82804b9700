#pragma once
// What the graphic document reads of a log's layer-boundary marker (the
// borehole-log area's element implements it): the bottom depth of its layer.
namespace stavix {

class ILayerBoundaryMarker {
 public:
  virtual ~ILayerBoundaryMarker() = default;
  virtual double MarkerPicLayerBottom() const = 0;
};

}  // namespace stavix
