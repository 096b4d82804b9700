// Message tables: the entries of one message in eight languages, the
// collection of all messages, and the solution package that can carry its own.
#pragma once

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_StringResourceEntry : public TS_Stavix {
  STAVIX_CLASS(TSClass_StringResourceEntry, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override { return Variant::FromWord32(ResourceID()); }
  uint32_t ResourceID() const { return GetPVWord32(1); }
  // The text of one language, no fallback.
  String GetResourceString(TResourceLanguage lang) const;
  // The text in the user language, else English, else German.
  String GetResourceString() const;
  static uint8_t LanguageIdent(TResourceLanguage lang);
};

class TSClass_StringResources : public TS_Stavix {
  STAVIX_CLASS(TSClass_StringResources, TS_Stavix)
 public:
  void InitProperties() override;
  void SetDefaults() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_StringResourceEntry* FindResourceEntry(uint32_t resourceId) const;
  String GetResource(uint32_t resourceId) const;
};

class TSClass_SolutionData : public TS_Stavix {
  STAVIX_CLASS(TSClass_SolutionData, TS_Stavix)
 public:
  void InitProperties() override;
  void PrepareData() { PrepareStreamProperty(1); }
};

class TSClass_SolutionResources : public TS_Stavix {
  STAVIX_CLASS(TSClass_SolutionResources, TS_Stavix)
 public:
  void InitProperties() override;
};

class TSClass_SolutionMethods : public TS_Stavix {
  STAVIX_CLASS(TSClass_SolutionMethods, TS_Stavix)
 public:
  void InitProperties() override;
};

class TSClass_SolutionDesign : public TS_Stavix {
  STAVIX_CLASS(TSClass_SolutionDesign, TS_Stavix)
 public:
  void InitProperties() override;
  void LoadStavixClassFromStream(TStream& s) override;
  TSClass_StringResources* StringResources() const { return GetChild<TSClass_StringResources>(4); }
};

// The message collection of the process; nullptr before loading.
TSClass_StringResources* MessageCollection();
// The current solution package; nothing in this service sets one.
TSClass_SolutionDesign*& CurrentSolutionDesign();

// Adds the object model's own classes to the implemented classes.
void AddCoreObjectModelClasses();

}  // namespace stavix
