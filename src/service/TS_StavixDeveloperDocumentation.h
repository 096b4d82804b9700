// The developer documentation of the object model: per class its
// identifier, name and text, its properties and the classes it may hold.
#pragma once

#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

// Describes one property of a class. The values are descriptive data and are not checked against
// the property they describe.
class TSClass_StavixPropertyDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixPropertyDescription, TS_Stavix)
 public:
  void InitProperties() override;
  // Held in a byte, so indexes from 0 to 255 can be described.
  uint8_t PropertyIndex() const { return GetPVByte(1); }
  void SetPropertyIndex(uint8_t v) { SetPVByte(1, v); }
  String PropertyXMLID() const { return GetPVString(2); }
  void SetPropertyXMLID(const String& v) { SetPVString(2, v); }
  String PropertyStreamType() const { return GetPVString(3); }
  void SetPropertyStreamType(const String& v) { SetPVString(3, v); }
  String PropertyName() const { return GetPVString(4); }
  void SetPropertyName(const String& v) { SetPVString(4, v); }
  String PropertyDescription() const { return GetPVString(5); }
  void SetPropertyDescription(const String& v) { SetPVString(5, v); }
  // The default as text, so that one field serves properties of different types.
  String PropertyDefaultValue() const { return GetPVString(6); }
  void SetPropertyDefaultValue(const String& v) { SetPVString(6, v); }
  // A double holds whole numbers exactly up to 2^53; a limit of 9007199254740993 would come back
  // as 9007199254740992.
  double PropertyMin() const { return GetPVReal(7); }
  void SetPropertyMin(double v) { SetPVReal(7, v); }
  double PropertyMax() const { return GetPVReal(8); }
  void SetPropertyMax(double v) { SetPVReal(8, v); }
};

// The properties of one described class.
class TSClass_StavixPropertyDescriptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixPropertyDescriptions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

// Names a class that may occur inside the described one. It is linked by name, not by pointer, and
// nothing here makes sure that a description of that class exists.
class TSClass_StavixClassDescriptionRef : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixClassDescriptionRef, TS_Stavix)
 public:
  void InitProperties() override;
  // A byte as well, separate from the 32-bit ClassID of a class description.
  uint8_t ClassIndex() const { return GetPVByte(1); }
  void SetClassIndex(uint8_t v) { SetPVByte(1, v); }
  String SClassName() const { return GetPVString(2); }
  void SetSClassName(const String& v) { SetPVString(2, v); }
  String DisplayName() const { return GetPVString(3); }
  void SetDisplayName(const String& v) { SetPVString(3, v); }
};

class TSClass_StavixSubClassDescriptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixSubClassDescriptions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

// One described class with its texts and its two child collections.
class TSClass_StavixClassDescription : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixClassDescription, TS_Stavix)
 public:
  void InitProperties() override;
  int32_t ClassID() const { return GetPVInt32(1); }
  void SetClassID(int32_t v) { SetPVInt32(1, v); }
  String StavixClassName() const { return GetPVString(2); }
  void SetStavixClassName(const String& v) { SetPVString(2, v); }
  String ClassDescription() const { return GetPVString(3); }
  void SetClassDescription(const String& v) { SetPVString(3, v); }
  // The collection belongs to this description and is reached as child 4; callers must not free
  // it. The number and class have to match InitStavixClass in InitProperties.
  TSClass_StavixPropertyDescriptions* StavixPropertyDescriptions() const {
    return GetChild<TSClass_StavixPropertyDescriptions>(4);
  }
  // Child 5, holding references and not full class descriptions.
  TSClass_StavixSubClassDescriptions* StavixSubClassDescriptions() const {
    return GetChild<TSClass_StavixSubClassDescriptions>(5);
  }
};

class TSClass_StavixClassDescriptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixClassDescriptions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

// Root of the tree: the class descriptions are its only property, and everything else is reached
// through them.
class TSClass_StavixDeveloperDocumentation : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixDeveloperDocumentation, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_StavixClassDescriptions* StavixClassDescriptions() const {
    return GetChild<TSClass_StavixClassDescriptions>(1);
  }
};

// Adds the classes declared above to the class registry.
void AddStavixDeveloperDocumentationClasses();

}  // namespace stavix
