// The samples of a location (its type-9 table): lists by depth range or
// layer, look-ups, the sample condition, missing inventory ids, the default
// label and the sample pictures of a borehole log; the names of the
// pumping-test tables.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Ext_math.h"
#include "core/StavixTypes.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

// Works on the location's type-9 table: copies records into temporary lists by depth, finds single
// records, fills empty ids and turns records into pictures for a drawing. The methods look the
// table or its structure up on each call, so a missing one simply ends the call early. The list
// for a layer only works out the layer's depth range and hands it to the list by range. Fields 2
// (id) and 4 (lower depth) are addressed by fixed number, while others are found by name. The
// methods at the end fill name lists and tree nodes from other tables of the object.
StavixPtr<TSClass_Table> TSClass_StavixObject::SAMPLES_CreateSampleList(double von, double bis) const {
  TSClass_Table* t = TABLES_FindTableByType(9);
  if (!t || t->RecordCount() == 0) return nullptr;
  StavixPtr<TSClass_Table> list = TS_Stavix::CreateRoot<TSClass_Table>();
  // The list takes the source's fields before any record is added, so field numbers of the source
  // table also hold in the list.
  list->TableStructure()->AssignClass(t->TableStructure());
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    const double bottom = r->GetValueReal(4);
    // Only the lower depth decides, in a range open above and closed below. With the ranges 0 to 2
    // and 2 to 5, a sample ending at 2.0 belongs to the first one alone, so adjoining layers never
    // share a sample.
    if (bottom > von && bottom <= bis) list->AddRecord(*r);
  }
  // A list without records is returned as null, the same answer as for a missing table, so callers
  // need a single test.
  if (list->RecordCount() == 0) return nullptr;
  return list;
}

StavixPtr<TSClass_Table> TSClass_StavixObject::SAMPLES_CreateSampleList(const String& desc, int32_t recordIndex,
                                                                       int32_t layerID) const {
  TSClass_Table* layers = TABLES_FindTable(desc);
  if (!layers) return nullptr;
  const int toFld = layers->TableStructure()->GetDepthToFldNr();
  const TSClass_Record* r = TABLES_GetRecord(desc, recordIndex, layerID);
  if (toFld < 0 || !r) return nullptr;
  const double bis = r->GetValueReal(toFld);
  // A layer record holds its base, so its top is the base of the record before it with the same
  // layerID. With bases 1.5 and 4.0, index 1 gives the range 1.5 to 4.0. The first layer, or one
  // whose predecessor is not found, starts at 0.
  double von = 0;
  if (recordIndex > 0)
    if (const TSClass_Record* before = TABLES_GetRecord(desc, recordIndex - 1, layerID))
      von = before->GetValueReal(toFld);
  return SAMPLES_CreateSampleList(von, bis);
}

bool TSClass_StavixObject::SAMPLES_FindSampleByInvID(const String& searchInvID, TSClass_Record*& anPRBDS,
                                                     TSClass_TableStructure*& sampleTabDef) const {
  anPRBDS = nullptr;
  sampleTabDef = nullptr;
  TSClass_Table* t = TABLES_FindTableByType(9);
  TSClass_TableStructure* s = TABLES_FindStructure(9);
  if (!t || !s) return false;
  for (int i = 0; i < t->RecordCount(); ++i)
    if (t->GetRecord(i)->GetValue(2) == searchInvID) {
      // The first match wins. The caller gets a pointer to the table's own record, not a copy, so
      // changes to it reach the table.
      anPRBDS = t->GetRecord(i);
      sampleTabDef = s;
      return true;
    }
  return false;
}

String TSClass_StavixObject::SAMPLES_CreateDefaultTranslation() const {
  TSClass_TableStructure* s = TABLES_FindStructure(9);
  // Field 4 must exist, so at least five fields are needed; otherwise the label is empty. A field
  // named "ABC" would give "$ABC$".
  if (!s || s->FieldDefs()->Count() <= 4) return String();
  return u"$" + s->FieldDefs()->Field(4)->Field_Name() + u"$";
}

void TSClass_StavixObject::SAMPLES_CheckInvIds(const String& prbDesc) {
  TSClass_Table* t = TABLES_FindTable(prbDesc);
  // A descriptor that names a table of another type is ignored, because field 2 is taken as the id
  // only for type 9.
  if (!t || t->Tab_Type() != 9) return;
  for (int i = 0; i < t->RecordCount(); ++i) {
    TSClass_Record* r = t->GetRecord(i);
    if (!r->GetValueEmpty(2)) continue;
    // The id is stored before the next one is requested from the same table, and existing ids are
    // left as they are.
    r->SetValue(2, TABLES_GetNewInvID(*t, 2));
    r->SetRecordState(TRecordState::trst_update);
  }
}

bool TSClass_StavixObject::SAMPLES_EditG12Sample(const String& sampleDesc) const {
  const String type = ObjectDescriptor();
  // The object type and the table must come from the same pair; a G1 log with the G2 table gives
  // false.
  return (SameText(type, u"G1BORLOG") && SameText(sampleDesc, u"G1SAMPLE")) ||
         (SameText(type, u"G2BORLOG") && SameText(sampleDesc, u"G2SAMPLE"));
}

bool TSClass_StavixObject::SAMPLES_GetSampleCondition(const String& invID, TSClass_Record*& sampleRecord,
                                                      int32_t& smpCondField, int32_t& smpCondValue) const {
  // The outputs are reset first and filled together at the end, so after false they are null, -1
  // and 0. A value of 0 may also be a stored condition, so only the return value tells success.
  sampleRecord = nullptr;
  smpCondField = -1;
  smpCondValue = 0;
  TSClass_Table* t = TABLES_FindTableByType(9);
  if (!t) return false;
  const int fld = t->FieldDefs()->FindFieldIndex(u"SMP_COND");
  if (fld < 0) return false;
  TSClass_Record* r = t->FindRecordByINVID(invID);
  if (!r) return false;
  sampleRecord = r;
  smpCondField = fld;
  smpCondValue = r->GetValueInt(fld);
  return true;
}

int32_t TSClass_StavixObject::SAMPLES_CalculatePictures(uint8_t atrcDrv, uint8_t trcTx, double von, double bis,
                                                        double angle, bool autoRange, const String& symbolField,
                                                        const String& macro, const String& pbArten,
                                                        const String& pbArtenField, bool pbArtenAsExcl,
                                                        const String& optionalSelection, TSVO_SamplePics& resPRBPic,
                                                        const String& sampleBegField, const String& sampleEndField) {
  // Returns -2 when the structure, a depth field or matching records are missing, -1 when the
  // collection ends up empty, and 0 otherwise. The collection is not cleared here, so pictures it
  // already holds count as well.
  TSClass_TableStructure* s = TABLES_FindStructure(9);
  if (!s) return -2;
  const int begFld = s->FieldDefs()->FindFieldIndex(sampleBegField);
  const int endFld = s->FieldDefs()->FindFieldIndex(sampleEndField);
  if (begFld < 0 || endFld < 0) return -2;
  TINVIDList records;
  INVID_PrepareINVIDs(9, u"", pbArten, pbArtenField, pbArtenAsExcl, optionalSelection, records);
  if (records.empty()) return -2;
  // Without a given symbol field the structure's first primary sign field is used. A negative
  // index leads to pictures without sign and legend, not to a failure.
  const int signFld =
      symbolField.empty() ? s->FieldDefs()->GetFirstPrimarySignField() : s->FieldDefs()->FindFieldIndex(symbolField);
  const String dic = signFld >= 0 ? s->FieldDefs()->GetFieldDictionaryDesc(signFld) : String();
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  UsableDictionary(reg, dic);
  TLTO_CalculatedLocTypeVars values;
  const double nn = GENDATA_GetElevation();
  const uint8_t decimals = uint8_t(std::max(0, s->FieldDefs()->GetDisplayDecimals(3)));
  for (const auto& entry : records) {
    TSClass_Record* r = entry.second;
    if (!r || r->GetValueEmpty(begFld) || r->GetValueEmpty(endFld)) continue;
    double top = r->GetValueReal(begFld), bottom = r->GetValueReal(endFld);
    // With autoRange the full sample is drawn; otherwise it is cut to von and bis, and samples
    // outside are skipped. A sample from 1.0 to 3.0 in a range from 2.0 to 5.0 is drawn from 2.0
    // to 3.0.
    if (!autoRange) {
      double t = 0, b = 0;
      if (!Ext_math::RangeOverlap(t, b, top, bottom, von, bis)) continue;
      top = t;
      bottom = b;
    }
    TDrawSign sign;
    bool topOnly = false;
    const TSClass_DictionaryCodeDef* def =
        reg && signFld >= 0 ? reg->SIGN_CalculateSingleSign(r->GetValue(signFld), dic, atrcDrv, sign, topOnly)
                            : nullptr;
    uint8_t drawType = 0, lineType = 1;
    int32_t symbolNr = 0;
    String legend;
    if (def) {
      if (const TSClass_DictionaryCodeGraphic* g = def->Graphic()) {
        drawType = uint8_t(g->GetPVWord16(1));
        lineType = g->GetPVByte(3);
        symbolNr = g->GetPVWord16(2);
      } else {
        // A code without a graphic gets line type 0, whereas a sample without any code keeps the
        // preset line type 1.
        lineType = 0;
      }
      legend = def->LongWithoutComment();
    } else {
      // The sign is an output of the calculation, so it is reset in case the failed look-up has
      // already changed it.
      sign = TDrawSign();
    }
    // The label uses the recorded depths, not the cut ones, so a partly visible sample still shows
    // its true range.
    values.SetPRBInfo(r->GetValueReal(begFld), r->GetValueReal(endFld), nn, angle, decimals);
    const String label = TRANSLATE_RecordDataExtended(macro, r, s, &values, TransOpt(to_UseChar13), trcTx);
    resPRBPic.Add(TSVO_SamplePic::Create(top, bottom, sign, drawType, lineType, label, legend, symbolNr));
  }
  return resPRBPic.Count() > 0 ? 0 : -1;
}

void TSClass_StavixObject::UGL_AddDescriptionTypesListToSamples(std::vector<String>& aList,
                                                               const String& aMesKennung) const {
  if (const auto* gd =
          dynamic_cast<const TSClass_UGL_ObjectGroundDescription*>(TABLES_FindTableClassData(kClassIdUGLObjectGroundDescription)))
    if (gd->UGL_Boreholes()) gd->UGL_Boreholes()->GetDescriptionTypesAsListSamples(aList, aMesKennung);
}

void TSClass_StavixObject::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (TSClass_Tables* tables = DataTables())
    for (int i = 0; i < tables->Count(); ++i) TreeViewUI_AddChildClass(tables->Table(i));
}

void TSClass_StavixObject::HNM_AddTableNames(std::vector<String>& list) const {
  TSClass_Tables* t = CategorieTables[3].get();
  // The test of t stands in the loop condition, so a missing table set adds no names.
  for (int i = 0; t && i < t->Count(); ++i)
    list.push_back(t->Table(i)->TableStructure()->Description()->DisplayNameDesc());
}

void TSClass_StavixObject::HNM_AddTableNamesLV(std::vector<String>& list) const {
  // Sorting is done in a local list, so entries the caller already has in its list keep their
  // place and get no prefix.
  std::vector<String> names;
  HNM_AddTableNames(names);
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (const String& n : names) list.push_back(u"44\t" + n);
}

}  // namespace stavix
