#pragma once
// The object methods a GIS layer offers for a clicked shape (or a
// selection of shapes) and the layer configuration a stored query carries
// for its display in the GIS.
#include <cstdint>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

// One row of the method table: the object-manager method, its message
// (the user class name), icon, command tag and mouse cursor, and the layer
// kinds it is offered for.
struct TEGISMethodEntry {
  uint8_t MethodID;
  uint16_t Message;
  int32_t SmallMethodIcon;
  int32_t Tag;
  int32_t CursorID;
  bool ForQueryLayers;
  bool ForCrossSectionLayers;
};

// The method table in its order.
const TEGISMethodEntry* EGISMethodTable(size_t& count);
// The first row of a method id; nil when the table lacks it.
const TEGISMethodEntry* FindEGISMethod(uint8_t MethodID);

// Property 1 MethodID (byte, default 18).
class TSClass_EGIS_ObjectMethod : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_ObjectMethod, TS_Stavix)
 public:
  void InitProperties() override;
  // The text of the table entry's message; empty for an id not in the table.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  void InitHelpClassID() override;

  uint8_t MethodID() const { return GetPVByte(1); }
  void SetMethodID(uint8_t v) { SetPVByte(1, v); }
  // From the method table; -1 when the id is not in it.
  int32_t SmallMethodIcon() const;
  int32_t Tag() const;
  int32_t CursorID() const;
};

// The methods offered for one clicked object.
class TSClass_EGIS_SingleObjectMethods : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_SingleObjectMethods, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 178; }

  TSClass_EGIS_ObjectMethod* Method(int index) const;
  TSClass_EGIS_ObjectMethod* AddMethod(uint8_t MethodID);
  // Appends one method per table row offered for the layer the collection
  // lies in: below a query layer (class 686) the rows for query layers,
  // below a cross-section layer (class 814) the rows for cross-section
  // layers, elsewhere every row.
  void PrepareMethodes();
};

// The methods offered for a selection of objects.
class TSClass_EGIS_MultiObjectMethods : public TSClass_EGIS_SingleObjectMethods {
  STAVIX_CLASS(TSClass_EGIS_MultiObjectMethods, TSClass_EGIS_SingleObjectMethods)
 public:
  int32_t GetClassImageIndex() const override { return 181; }
};

// Properties: 1 LayerConfigString (text), 2 SingleObjectMethods (sort id
// 1), 3 MultiObjectMethods (sort id 0). A configuration created new fills
// its single-object methods from the method table; one read from a stored
// tree keeps what it stored.
class TSClass_EGIS_LayerConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_LayerConfig, TS_Stavix)
 public:
  static constexpr uint16_t kClassId = 770;
  static constexpr uint16_t kQueryLayerClassId = 686;
  static constexpr uint16_t kCrossSectionLayerClassId = 814;

  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 116; }

  String LayerConfigString() const { return GetPVString(1); }
  void SetLayerConfigString(const String& v) { SetPVString(1, v); }
  TSClass_EGIS_SingleObjectMethods* SingleObjectMethods() const;
  TSClass_EGIS_MultiObjectMethods* MultiObjectMethods() const;
};

void AddEGISLayerConfigClasses();

}  // namespace stavix
