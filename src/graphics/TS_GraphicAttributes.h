#pragma once
// The companions of the element base: the attribute values of line
// elements, the data source of a text element, and the object type whose
// tables give a document's line and polyline attributes.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Record;
class TSClass_TableStructure;
class TSClass_ObjectType;

// Child 1 AttributeRecord: the attribute values of a line element.
class TSClass_GraphicElementAttributes : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicElementAttributes, TS_Stavix)
 public:
  void InitProperties() override;
  void AssignRuntime(const TS_Stavix* source) override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 109; }
  // Offers nothing to insert from the clipboard.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  TSClass_Record* AttributeRecord() const;
  bool IsEmpty() const;
  int32_t AttributeType = 0;
};

// 1 MFrameObjIndex (which object of a multi-object frame feeds the
// element, default 1), 2 QueryName (the frame's data-source query, default
// "->UTQREP").
class TSClass_GraphicObjectLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicObjectLink, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }
  uint16_t GetClassChangeMsg() const override { return 203; }
  // The element that owns the link (nullptr outside one).
  TS_Stavix* GetFrameInfoHandler() const override;

  uint16_t MFrameObjIndex() const { return GetPVWord16(1); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(1, v); }
  String QueryName() const { return GetPVString(2); }
  void SetQueryName(const String& v) { SetPVString(2, v); }
};

// A copy of an object type's descriptor, display name and options.
class TSClass_ObjectTypeDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectTypeDescription, TS_Stavix)
 public:
  void InitProperties() override;

  String Descriptor() const { return GetPVString(1); }
  void SetDescriptor(const String& v) { SetPVString(1, v); }
  String DisplayName() const { return GetPVString(2); }
  void SetDisplayName(const String& v) { SetPVString(2, v); }
  uint32_t Options() const { return GetPVWord32(3); }
  void SetOptions(uint32_t v) { SetPVWord32(3, v); }
};

// Child 1 ObjectTypeDescription, child 2 LineAttributes, child 3
// PolylineAttributes: the attribute tables of a document's lines.
class TSClass_GraphicAttributes : public TS_Stavix {
  STAVIX_CLASS(TSClass_GraphicAttributes, TS_Stavix)
 public:
  void InitProperties() override;
  // Offers nothing to insert from the clipboard.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }

  TSClass_ObjectTypeDescription* ObjectTypeDescription() const {
    return GetChild<TSClass_ObjectTypeDescription>(1);
  }
  TSClass_TableStructure* LineAttributes() const;
  TSClass_TableStructure* PolylineAttributes() const;
  bool Defined() const;
  // Takes descriptor, display name and options of the object type and, of
  // its tables found in the object-type definitions (the type's own schema,
  // else the system's), a table with options word 2 as line attributes and
  // one with options word 1 as polyline attributes; tables of kind 65510
  // are skipped.
  void SetFromObjectType(const TSClass_ObjectType& SourceObjectType);
  // The object type of that descriptor in the system's definitions, when found.
  void SetNewLTPDescriptor(const String& Value);
};

// Adds these classes to the class registry (once).
void AddGraphicAttributeClasses();

}  // namespace stavix
