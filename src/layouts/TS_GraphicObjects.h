#pragma once
// The ordered element collection of a graphic document and, one level down,
// of every group element: the drawing order (index 0 lowest), lookups by
// kind, name and layer, pointer hits, drawing all elements and the walks
// over all elements including the members of groups.
#include <cstdint>
#include <set>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"

namespace stavix {

class IGrfExpGroup;
class TSClass_GraphicObjects;

// A set of element kinds.
using TSL_OTypes = std::set<uint16_t>;

// Walk over every element: each top-level element in list order, directly
// followed by the members of a group (one level: a member that is itself a
// group is yielded, its members are not). Entries that are not elements
// (stored objects of classes this program does not build) are skipped.
class TAllElementsEnumerator {
 public:
  explicit TAllElementsEnumerator(const TSClass_GraphicObjects* objects) : FGraphicObjects(objects) {}
  bool MoveNext();
  TSClass_GraphicElementar* Current() const;

 private:
  const TSClass_GraphicObjects* FGraphicObjects;
  int FElementIndex = -1;
  int FGroupIndex = -2;  // -2: outside a group, -1: the group itself, else its member
};

// Walk over the top-level elements that are groups.
class TGroupElementsEnumerator {
 public:
  explicit TGroupElementsEnumerator(const TSClass_GraphicObjects* objects) : FGraphicObjects(objects) {}
  bool MoveNext();
  TSClass_GraphicElementar* Current() const;

 private:
  const TSClass_GraphicObjects* FGraphicObjects;
  int FElementIndex = -1;
};

// Range-for adapter of an enumerator.
template <class E>
class TElementRange {
 public:
  explicit TElementRange(const TSClass_GraphicObjects* objects) : objects_(objects) {}
  class iterator {
   public:
    explicit iterator(const TSClass_GraphicObjects* objects) : e_(objects), done_(!objects || !e_.MoveNext()) {}
    iterator() : e_(nullptr), done_(true) {}
    TSClass_GraphicElementar* operator*() const { return e_.Current(); }
    iterator& operator++() {
      done_ = !e_.MoveNext();
      return *this;
    }
    bool operator!=(const iterator& other) const { return done_ != other.done_; }

   private:
    E e_;
    bool done_;
  };
  iterator begin() const { return iterator(objects_); }
  iterator end() const { return iterator(); }

 private:
  const TSClass_GraphicObjects* objects_;
};
using TAllElements = TElementRange<TAllElementsEnumerator>;
using TGroupElements = TElementRange<TGroupElementsEnumerator>;

class TSClass_GraphicObjects : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicObjects, TS_Stavix)
 public:
  // Any persistent object is taken when reading: elements of classes this
  // program does not build stay as stored and are written back unchanged.
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(1904); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 61; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // True when the element is shown in the object tree; otherwise the
  // deletion is refused (message 2059).
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  // The element at the index, nullptr for an entry that is not an element.
  TSClass_GraphicElementar* Element(int index) const;
  // A group's members; nullptr when the element is not a group.
  static TSClass_GraphicObjects* GroupMembers(const TSClass_GraphicElementar* element);
  static bool IsGroup(const TSClass_GraphicElementar* element) { return GroupMembers(element) != nullptr; }
  static bool IsObjectFrame(const TSClass_GraphicElementar* element);

  TAllElements AllElements() const { return TAllElements(this); }
  TGroupElements GroupElements() const { return TGroupElements(this); }

  // --- lookups (top-level elements in list order; names ignore case) ---
  int32_t CountByType(uint16_t WhatType) const;
  TSClass_GraphicElementar* FindByName(uint16_t WhatType, StringView AName) const;
  TSClass_GraphicElementar* FindByNameAndLayer(uint16_t WhatType, StringView AName, uint8_t ALayer) const;
  // Destination is a list of references: the elements stay owned here; the
  // caller removes them from Destination without freeing them.
  void CollectObjects(TS_Stavix& Destination, uint16_t ObjectType, uint8_t ObjectLayer) const;
  void CollectObjects(TS_Stavix& Destination, const TSL_OTypes& ObjectTypes) const;
  void CollectObjects(TS_Stavix& Destination, StringView ObjectName) const;
  // LayerIDList: layer numbers separated by commas.
  void CollectObjects(TS_Stavix& Destination, StringView ObjectName, StringView LayerIDList) const;
  void CollectGroupObjects(TS_Stavix& Destination, uint16_t ObjectType) const;

  // --- pointer hits (last element first) ---
  TSClass_GraphicElementar* GetSelectableGroupByMouse(bool CtrlPress, TPoint MousePos, int32_t ASelWide) const;
  TSClass_GraphicElementar* GetSelectableElementByMouse(TPoint MousePos, int32_t ASelWide,
                                                        bool OnlySubElements) const;

  // --- drawing ---
  // Draws every top-level element (groups draw their members) with a copy
  // of the options; a nested call on the same collection returns at once.
  void DrawAll(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
               const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  // The same loop without the guard and with DrawOnlySelected off.
  void DrawAdHocElements(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                         const TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render);
  void ClearScreenBuffers();
  void RecalcSelectorContentTextElements();

  // --- bulk changes ---
  void ChangeLayer(uint8_t NewLayer);
  // Frees the elements that other elements generated into this collection.
  void DeleteGraphicSubElements();

  // The distance per division with every digit after the first nonzero one
  // set to 0, times the division count (123.45 per division gives 100).
  static double EGIS_NormalizeDistance(double ADistance, int32_t ADividerCount);

  bool InDrawToDevice = false;

 private:
  bool ElementShown(const TSClass_GraphicElementar* element) const;
};

// Adds the element collection to the class registry (once).
void AddGraphicObjectsClasses();

}  // namespace stavix
