// Results of the calculation module as location objects (head fields and
// data sequences from input properties) and the dynamic measurement tables
// of an object, addressed as ">DYM:" + table descriptor.
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"
#include "core/TS_StavixTree.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectServices.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

constexpr uint16_t kDynamicMeasurementDataClassId = 897;
constexpr uint16_t kObjectGroundDescriptionClassId = 1270;
// DYNMESDATA_AddTableNames writes the same number as literal text before each name, so a change
// here has to be repeated there.
constexpr int kDynamicMeasurementImage = 71;

// The address under which a measurement table is listed and later found again: descriptor ABC
// gives >DYM:ABC. Listing and lookup both go through this function and so stay in step.
String DynName(const TSClass_Table& t) { return u">DYM:" + t.Descriptor(); }

}  // namespace

// Copies values from the first record only, and only for fields carrying the option
// fob_MesParamLastValueDefault. One index serves both the definitions and the record, so their
// order must agree. An empty table changes nothing.
void TSClass_StavixObject::TOLVAN_SetCoords(const TSClass_Table& sourceTable) {
  if (sourceTable.RecordCount() == 0) return;
  const TSClass_Record* first = sourceTable.GetRecord(0);
  const TSClass_FieldDefs* defs = sourceTable.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    const TSClass_FieldDef* d = defs->Field(i);
    if (d && d->GetOption(fob_MesParamLastValueDefault))
      GENDATA_SetFieldContent(d->Field_Name(), first->GetValue(i), true, false);
  }
}

String TSClass_StavixObject::TOLVAN_ConfigVersion() const {
  const TSClass_Table* t = GENDATA_GetStavixClassTable();
  const TS_Stavix* data = t ? t->TableClassData() : nullptr;
  return data ? data->SObjectClassData_GetVersion() : String();
}

// Works in two steps: the fields are added to the structure, then values and units are written by
// field name. Each step depends on its own optional service, so values are still written when the
// service that adds fields is absent. Both steps need the same prefix, or the names would not
// match.
void TSClass_StavixObject::TOLVAN_AddRuntimeGeneralData(const TS_Stavix& inputPropertiesValues,
                                                        TSClass_TableStructure& generalDataStructure,
                                                        const String& fldNamePrefix, const String& longNamePrefix) {
  const TStavixObjectServices& services = StavixObjectServices();
  if (services.InputPropertiesAddToStructure) {
    services.InputPropertiesAddToStructure(inputPropertiesValues, *generalDataStructure.FieldDefs(), fldNamePrefix,
                                           longNamePrefix);
    // the head table keeps its own copy of the fields: it gets them too
    TSClass_Table* head = TABLES_FindTable(generalDataStructure.Description()->Tab_Desc());
    // When the head table shares this very structure, the fields were added above and must not be
    // added twice.
    if (head && head->TableStructure() != &generalDataStructure)
      services.InputPropertiesAddToStructure(inputPropertiesValues, *head->FieldDefs(), fldNamePrefix,
                                             longNamePrefix);
  }
  if (!services.InputPropertiesHeadFields) return;
  for (const auto& f : services.InputPropertiesHeadFields(inputPropertiesValues, fldNamePrefix)) {
    GENDATA_SetFieldContent(f.FieldName, f.DisplayValue, true, false);
    // The unit goes to a companion field: a value in DEPTH has its unit in DEPTH_UNIT.
    GENDATA_SetFieldContent(f.FieldName + u"_UNIT", f.UnitAbbreviation, true, false);
  }
}

// Gives one line per depth, with a tab before the value. Depths 1 and 2 with the single value 5
// give a formatted first line with 5 and a second line holding just 2, unformatted and without a
// tab. Values beyond the last depth are dropped.
String TOLVAN_ProfileBlobText(const std::vector<String>& depths, const std::vector<String>& values) {
  String text;
  for (size_t i = 0; i < depths.size(); ++i) {
    if (i < values.size())
      text += Ext_Str::FormatQualifiedNumber(depths[i], 3, false) + u"\t" + values[i];
    else
      text += depths[i];
    text += u"\r\n";
  }
  return text;
}

// Creates one data sequence per profile. A profile whose table cannot be created is skipped and
// the rest continue, so true means that at least one was made, not that all were.
bool TSClass_StavixObject::TOLVAN_AddRuntimeProfilData(const TS_Stavix& inputPropertiesValues, const String& dsPrefix) {
  if (!TABLES_TableNeeded(11)) return false;
  const TStavixObjectServices& services = StavixObjectServices();
  if (!services.InputPropertiesProfiles) return false;
  bool made = false;
  for (const auto& p : services.InputPropertiesProfiles(inputPropertiesValues)) {
    TSClass_Table* t = DATASEQ_CreateNew(dsPrefix + p.DisplayName);
    if (!t) continue;
    t->AddDataSequenceBlobString(TTABS_GetTempTabID(t->Descriptor()), TOLVAN_ProfileBlobText(p.Depths, p.Values));
    made = true;
  }
  return made;
}

// False also covers class data that is absent or of another type, so it does not prove that a
// configuration file is valid.
bool TSClass_StavixObject::UGL_Borehole_InvalidConfigFile() const {
  const TS_Stavix* d = TABLES_FindTableClassData(kObjectGroundDescriptionClassId);
  const auto* gd = d ? dynamic_cast<const TSClass_UGL_ObjectGroundDescription*>(d) : nullptr;
  return gd && gd->InvalidConfigFile();
}

// Collects the tables kept inside the first type 37 table whose class data is of the dynamic
// measurement class; the break ignores later ones, even if this one holds nothing. Null entries
// are left out, which is why the callers below use the pointers unchecked.
std::vector<TSClass_Table*> TSClass_StavixObject::DYNMESDATA_Tables() const {
  std::vector<TSClass_Table*> r;
  TSClass_Tables* tables = DataTables();
  for (int i = 0; tables && i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    if (!t || t->Tab_Type() != 37) continue;
    TS_Stavix* d = t->TableClassData();
    if (!d || !d->IsClassType(kDynamicMeasurementDataClassId)) continue;
    // the dynamic measurement data keep their tables as child 1
    TSClass_Tables* data = d->GetChild<TSClass_Tables>(1);
    for (int k = 0; data && k < data->Count(); ++k)
      if (TSClass_Table* x = data->Table(k)) r.push_back(x);
    break;
  }
  return r;
}

// An empty dataTableDesc takes in every table; otherwise just those whose full address matches,
// ignoring case. The fields receive that address only with lbtvo_DynForXY set, and empty text
// without it.
void TSClass_StavixObject::DYNMESDATA_BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                                      TLTO_BuildFieldListOptions options,
                                                      const String& dataTableDesc) const {
  for (TSClass_Table* t : DYNMESDATA_Tables()) {
    if (!dataTableDesc.empty() && !SameText(dataTableDesc, DynName(*t))) continue;
    const String display = t->TableStructure()->Description()->DisplayNameUILocalized();
    TSClass_StavixTreeNode* node =
        tree.AddNameDescriptorNode(parentNode, display, t, kDynamicMeasurementImage, t->Descriptor());
    t->FieldDefs()->AddFieldNamesToTree(tree, node, options,
                                        (options & LBOpt(lbtvo_DynForXY)) ? DynName(*t) : String());
  }
}

void TSClass_StavixObject::DYNMESDATA_AddTableNames(std::vector<String>& list) const {
  for (TSClass_Table* t : DYNMESDATA_Tables())
    list.push_back(u"71\t" +
                   Ext_Str::AppendBracketed(t->TableStructure()->Description()->DisplayNameUILocalized(),
                                            DynName(*t)));
}

// Expects the full address including >DYM:, as a bare descriptor matches nothing. Case is ignored,
// the first match wins, and null means no table was found.
TSClass_Table* TSClass_StavixObject::DYNMESDATA_FindTable(const String& dataTableDesc) const {
  for (TSClass_Table* t : DYNMESDATA_Tables())
    if (SameText(dataTableDesc, DynName(*t))) return t;
  return nullptr;
}

}  // namespace stavix
