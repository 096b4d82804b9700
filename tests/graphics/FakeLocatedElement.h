#pragma once
// An element for tests that reads a prepared location instead of its
// frame's: FrameLocation answers a Fake over the shared State the test fills,
// and none while Location is unset. A test class derives from it and
// registers itself with the element class as its base.
#include <memory>
#include <utility>

namespace stavix {

template <class Element, class Fake, class State>
class FakeLocatedElement : public Element {
 public:
  using LocationPtr = decltype(std::declval<const Element&>().FrameLocation());
  LocationPtr FrameLocation() const override { return Location ? std::make_unique<Fake>(Location) : nullptr; }
  std::shared_ptr<State> Location;
};

}  // namespace stavix
