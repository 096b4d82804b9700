// The process-wide two-way map between persistent classes, their names and
// their 16-bit class identifiers.
#pragma once

#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

struct TS_ClassRegistryEntry {
  const TS_ClassInfo* StavixClass;
  String StavixClassName;
  uint16_t StavixClassGUID;
};

class TS_ClassRegistry {
 public:
  // Registers a class; a taken identifier raises "Duplicate Class Registration: <name>".
  void RegisterStavixClass(const TS_ClassInfo& cls, uint16_t classGuid);
  const TS_ClassInfo* GetStavixClass(uint16_t classGuid) const;
  // Identifier of a class name (ASCII case ignored), then of the alias
  // table; 3208 "Class %s not found." when neither knows it.
  uint16_t GetStavixClassGUID(StringView className) const;
  const TS_ClassInfo* FindClassByName(StringView className) const;
  size_t Count() const { return byName_.size(); }
  // Puts an implementation in place of the generic class registered under
  // its name (an area that adds its classes after the tables ran), or in
  // place of the implementation it derives from.
  void ReplaceGenericClass(const TS_ClassInfo& cls);
  const std::vector<TS_ClassRegistryEntry*>& EntriesByGUID() const { return byGuid_; }

  TS_ClassRegistry();
  ~TS_ClassRegistry();

 private:
  int SearchName(StringView name, bool& found) const;
  int SearchGuid(uint16_t id, bool& found) const;
  std::vector<TS_ClassRegistryEntry*> byName_;  // owns the entries
  std::vector<TS_ClassRegistryEntry*> byGuid_;
};

// The registry of this process; TS_Stavix is registered with identifier 1.
TS_ClassRegistry& ClassRegistry();
inline const TS_ClassInfo* GetStavixClass(uint16_t id) { return ClassRegistry().GetStavixClass(id); }
inline uint16_t GetStavixClassGUID(StringView name) { return ClassRegistry().GetStavixClassGUID(name); }
inline void RegisterStavixClass(const TS_ClassInfo& cls, uint16_t id) { ClassRegistry().RegisterStavixClass(cls, id); }

// The name the class XML form gives a class: the alias of the translation
// table for the classes that have one, else the class name itself.
String ClassXMLNameOf(StringView className);

// Implemented classes by name: each area adds its classes at start-up; a
// table row takes the implementation when there is one and a generic class
// that keeps stored data otherwise. A class added after the tables ran
// replaces its generic class in the registry.
void AddImplementedClass(const TS_ClassInfo& cls);
const TS_ClassInfo* FindImplementedClass(StringView name);

// The registration tables, in start-up order.
void RegisterCoreClasses();
void RegisterDomainClasses();
void RegisterEGISClasses();
void RegisterServiceClasses();
// Runs the four tables once (the core's own classes are added first).
void RegisterAllClassTables();
// The class registered under an id, running the tables first when needed
// (settings build their children this way, whether or not the child's own
// area has registered its class); message 3208 when no class has the id.
const TS_ClassInfo& RequireStavixClass(uint16_t classId);

// One row of the class identifier table.
struct TClassIdRow {
  uint16_t Id;
  const char16_t* Name;
};
enum class TClassTable { Core, Service, Domain, EGIS };
const std::vector<TClassIdRow>& ClassIdTable(TClassTable table);

}  // namespace stavix
