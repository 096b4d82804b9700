// What the small classes of the measurement description (methods, inventory
// types, plausibility rules, parameter groups) ask of the description and of
// a measurement data type that own them. The description and the data type
// implement these interfaces; the classes find them as their nearest
// ancestor of the description's or the data type's class id.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "objectmanager/TS_Database.h"  // kClassIdMeasurementDescription

namespace stavix {

class TS_Stavix;
class TSClass_MeasurementParameterGroups;
class TSClass_StavixTree;

inline constexpr uint16_t kClassIdMeasurementDataType = 578;

// The kind of a measurement description (the system library's or a database's).
enum class TMESDescriptionType : uint8_t { mesdest_NotDefined, mesdest_System, mesdest_DBDefault, mesdest_DBEnhanced };

class IMeasurementDataType {
 public:
  virtual ~IMeasurementDataType() = default;
  // The descriptors of the data type and of its sub data types, in complex order.
  virtual void COMPLEX_GetDescriptors(std::vector<String>& list) const = 0;
  virtual TMESDescriptionType DescriptionType() const = 0;
  virtual bool Option_System() const = 0;
  virtual bool CanChangeSystemDT() const = 0;
  virtual TSClass_MeasurementParameterGroups* GetMeasurementParameterGroups() const = 0;
  // Adds the parameters a formula of the data type may reference.
  virtual void BuildFormulaParameters(TSClass_StavixTree& tree) const = 0;
};

class IMeasurementDescription {
 public:
  virtual ~IMeasurementDescription() = default;
  // The first data type, root or sub, in complex order whose descriptor
  // equals the text exactly; nullptr when there is none.
  virtual IMeasurementDataType* DATATYPE_COMPLEX_FindDataType(StringView descriptor) const = 0;
  // The translation id of the data type's resource language; -1 when unknown.
  virtual int32_t DATATYPE_COMPLEX_ResourceLanguageID(StringView descriptor) const = 0;
  // The description belongs to a project database.
  virtual bool HasParentDatabase() const = 0;
  virtual TMESDescriptionType GetDescriptionType() const = 0;
};

// The description and the data type that own an object (nearest ancestors).
IMeasurementDescription* OwningMeasurementDescription(const TS_Stavix* object);
IMeasurementDataType* OwningMeasurementDataType(const TS_Stavix* object);

// The resource language of the object's language id (its table set);
// German for an object without one.
TResourceLanguage ObjectResourceLanguage(const TS_Stavix& object);

struct TMeasurementDescriptionHooks {
  // The process-wide description of the system library.
  // Start-up registers it when it loads the system library; none before.
  std::function<IMeasurementDescription*()> SystemDescription;
};
TMeasurementDescriptionHooks& MeasurementDescriptionHooks();
IMeasurementDescription* SystemMeasurementDescription();

}  // namespace stavix
