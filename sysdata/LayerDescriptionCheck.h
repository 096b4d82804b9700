// The demo's coded layer descriptions: the layer fields bound to their
// dictionaries, and the check of each description against its dictionary
// before it is written.
#pragma once

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_DictionaryRegistration;
class TSClass_FieldDef;
class TSClass_ObjectTypeDefinitions;
class TSClass_Table;

// The dictionary registration DICREG.SYS of a system library folder, the
// global registration (the one code cutting and checks resolve descriptors
// in) while it lives.
class TDemoDictionaryRegistration {
 public:
  explicit TDemoDictionaryRegistration(const String& syslib);
  ~TDemoDictionaryRegistration();
  TDemoDictionaryRegistration(const TDemoDictionaryRegistration&) = delete;
  TDemoDictionaryRegistration& operator=(const TDemoDictionaryRegistration&) = delete;

 private:
  StavixPtr<TSClass_DictionaryRegistration> registration_;
};

// Binds the fields SOIL and COLOUR of the demo's layer tables to the
// dictionaries of the same names.
void BindLayerDictionaries(TSClass_ObjectTypeDefinitions& defs);

// Checks a content of a field with a dictionary (the dictionary's field
// check, in the global registration); raises EStavixError naming the table,
// field and content, with the check's message. A field without dictionary
// passes; a dictionary that cannot be used fails.
void CheckCodedContent(const String& tableName, const TSClass_FieldDef& field, const String& content);

// Checks every field with a dictionary in every record of the table.
void CheckLayerDescriptions(const TSClass_Table& layers);

}  // namespace stavix
