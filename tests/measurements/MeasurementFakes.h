// Small stand-ins for the measurement description and a data type: objects
// of test classes that derive, in the class registry, from the classes
// registered under the description's and the data type's ids, and answer
// the interfaces the description's small classes ask.
#pragma once

#include <map>
#include <vector>

#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "measurements/MeasurementDescriptionAccess.h"
#include "measurements/MeasurementMethodClasses.h"

namespace stavix::test {

class FakeDataType : public TS_Stavix, public IMeasurementDataType {
 public:
  static const TS_ClassInfo& StaticClassInfo() {
    static const TS_ClassInfo info{u"TestMeasurementDataType", GetStavixClass(kClassIdMeasurementDataType),
                                   []() -> TS_Stavix* { return new FakeDataType(); }, 0};
    return info;
  }
  void COMPLEX_GetDescriptors(std::vector<String>& list) const override { list = Descriptors; }
  TMESDescriptionType DescriptionType() const override { return Type; }
  bool Option_System() const override { return System; }
  bool CanChangeSystemDT() const override { return CanChange; }
  TSClass_MeasurementParameterGroups* GetMeasurementParameterGroups() const override { return Groups; }
  void BuildFormulaParameters(TSClass_StavixTree&) const override {}
  int32_t GetLanguageID() const override { return LanguageID; }

  std::vector<String> Descriptors;
  TMESDescriptionType Type = TMESDescriptionType::mesdest_NotDefined;
  bool System = false, CanChange = false;
  TSClass_MeasurementParameterGroups* Groups = nullptr;
  int32_t LanguageID = -1;
};

class FakeDescription : public TS_Stavix, public IMeasurementDescription {
 public:
  static const TS_ClassInfo& StaticClassInfo() {
    static const TS_ClassInfo info{u"TestMeasurementDescription", GetStavixClass(kClassIdMeasurementDescription),
                                   []() -> TS_Stavix* { return new FakeDescription(); }, 0};
    return info;
  }
  IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const override {
    for (FakeDataType* d : DataTypes)
      for (const String& s : d->Descriptors)
        if (s == descriptor) return d;
    return nullptr;
  }
  int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor) const override {
    auto it = LanguageIDs.find(String(descriptor));
    return it == LanguageIDs.end() ? -1 : it->second;
  }
  bool HasParentDatabase() const override { return InDatabase; }
  TMESDescriptionType GetDescriptionType() const override { return Type; }

  // A data type whose tree holds the descriptors (the first is its own).
  FakeDataType* AddDataType(std::vector<String> descriptors) {
    auto dt = TS_Stavix::CreateWithParent(FakeDataType::StaticClassInfo(), this);
    auto* d = static_cast<FakeDataType*>(dt.release());
    d->Descriptors = std::move(descriptors);
    Insert(d);
    DataTypes.push_back(d);
    return d;
  }

  std::vector<FakeDataType*> DataTypes;
  std::map<String, int32_t> LanguageIDs;
  bool InDatabase = false;
  TMESDescriptionType Type = TMESDescriptionType::mesdest_NotDefined;
};

// Makes an object of a test class, a child of the parent when one is given.
template <class T>
T* MakeChild(TS_Stavix& parent) {
  auto p = TS_Stavix::CreateWithParent(T::StaticClassInfo(), &parent);
  T* o = static_cast<T*>(p.release());
  parent.Insert(o);
  return o;
}

}  // namespace stavix::test
