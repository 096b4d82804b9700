/*
 * Links coded layer fields to dictionaries and raises an error for contents those dictionaries
 * reject. The link is the descriptor kept in a field definition: BindLayerDictionaries sets it,
 * and CheckCodedContent resolves it in the global registration. A TDemoDictionaryRegistration
 * supplies that registration and has to outlive the checks.
 */
#include "LayerDescriptionCheck.h"

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

namespace {
TSClass_DictionaryRegistration* gRegistration = nullptr;
}

TDemoDictionaryRegistration::TDemoDictionaryRegistration(const String& syslib)
    : registration_(TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>()) {
  // Folder and file name are joined as they are, so syslib must end with a separator.
  registration_->LoadStavixClassFromFile(ToUtf8(syslib + u"DICREG.SYS"));
  gRegistration = registration_.get();
  SetGlobalDictionaryRegistration([] { return gRegistration; });
}

TDemoDictionaryRegistration::~TDemoDictionaryRegistration() {
  // The getter is withdrawn before the object goes: registration_ is released only after this
  // body.
  SetGlobalDictionaryRegistration(nullptr);
  gRegistration = nullptr;
}

void BindLayerDictionaries(TSClass_ObjectTypeDefinitions& defs) {
  for (const char16_t* table : {u"BHLAYERS", u"WLLAYERS"}) {
    TSClass_TableStructure* ts = defs.TableStructures()->TableStructureByDescriptor(table);
    if (!ts) continue;
    for (const char16_t* field : {u"SOIL", u"COLOUR"}) {
      const int i = ts->FieldDefs()->FindFieldIndex(field);
      // The field may be absent: the demo adds SOIL but not COLOUR to WLLAYERS.
      if (i >= 0) ts->FieldDefs()->Field(i)->SetField_Dic(field);
    }
  }
}

void CheckCodedContent(const String& tableName, const TSClass_FieldDef& field, const String& content) {
  const String descriptor = field.Field_Dic();
  if (descriptor.empty()) return;
  // Prefixes both errors: content S in the field SOIL of BHLAYERS gives "BHLAYERS.SOIL 'S': ".
  const String where = tableName + u"." + field.Field_Name() + u" '" + content + u"': ";
  TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), descriptor);
  if (!d) throw EStavixError::CreateStr(where + GetMessageFmt(8506, {descriptor}));
  TTS_ValidInfo info;
  info.InFieldDictionary = descriptor;
  info.InFieldMaxLen = int32_t(field.Field_Len());
  if (!d->SYNTAX_CheckField(content, info)) throw EStavixError::CreateStr(where + info.ValidMessageByErrorNumber());
}

void CheckLayerDescriptions(const TSClass_Table& layers) {
  TSClass_FieldDefs* fields = layers.FieldDefs();
  // f indexes definitions and record values alike, so both must share one order; the first
  // rejected content ends the check.
  for (int r = 0; r < layers.RecordCount(); ++r)
    for (int f = 0; f < fields->Count(); ++f)
      if (fields->Field(f)->IsDicField())
        CheckCodedContent(layers.Descriptor(), *fields->Field(f), layers.GetRecord(r)->GetValue(f));
}

}  // namespace stavix
