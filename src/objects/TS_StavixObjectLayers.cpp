// Layer depth ranges and layer records of the location object. A layer
// record stores only its base; its top is the base of the layer before it.
// Above the reference point (negative depths) a record stores its top
// instead. Depth-numbered tables hold main records (counter 0) and
// sub-records (components) that name their main record's layer id.
#include <algorithm>

#include "core/Ext_Str.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

double LayerDepthValue(const TSClass_Record& r, int field) {
  return field < 0 ? 0.0 : Ext_Str::TextToFloat(r.GetValue(field));
}

struct TLayerFields {
  bool DepthNumb = false;
  bool NullBased = false;
  int From = -1, To = -1, Id = -1, Cnt = -1;
  explicit TLayerFields(const TSClass_Table& t) {
    const TSClass_TableStructure* ts = t.TableStructure();
    DepthNumb = ts->Description()->IsDepthNumb();
    NullBased = ts->Description()->IsNullBased();
    From = ts->GetDepthFromFldNr();
    To = ts->GetDepthToFldNr();
    Id = ts->GetDepthLayerIDFld();
    Cnt = ts->GetDepthLayerCntFld();
  }
  bool IsMain(const TSClass_Record& r) const { return r.GetValueInt(Cnt) == 0; }
};

// The layers of a table in order: its main records when it is
// depth-numbered, every record otherwise.
std::vector<TSClass_Record*> LayerRecordsOf(const TSClass_Table& t, const TLayerFields& f) {
  std::vector<TSClass_Record*> layers;
  for (int i = 0; i < t.RecordCount(); ++i) {
    TSClass_Record* r = t.GetRecord(i);
    if (!f.DepthNumb || f.IsMain(*r)) layers.push_back(r);
  }
  return layers;
}

// Top of the main layer at that ordinal: the base of the main record before it.
double MainLayerTop(const TSClass_Table& t, const TLayerFields& f, int ordinal) {
  if (ordinal <= 0) return 0;
  const TSClass_Record* before = t.FindRecord(ordinal - 1, -1, f.Id, f.Cnt);
  return before ? LayerDepthValue(*before, f.To) : 0;
}

}  // namespace

void TSClass_StavixObject::LAYERS_GetLayerBegEnd(const TSClass_Table& table, const TSClass_Record& layerRecord,
                                                 double& depthFrom, double& depthTo, bool& hgCalculated,
                                                 bool& lgCalculated) const {
  depthFrom = 0;
  depthTo = 0;
  hgCalculated = false;
  lgCalculated = false;
  const TLayerFields f(table);
  if (f.DepthNumb) {
    if (!f.IsMain(layerRecord)) {
      int ordinal = -1;
      if (const TSClass_Record* main = table.FindMainRecord(layerRecord.GetValueInt(f.Id), f.Id, f.Cnt, ordinal)) {
        depthTo = LayerDepthValue(*main, f.To);
        depthFrom = MainLayerTop(table, f, ordinal);
      }
      const String from = Ext_Str::Trim(layerRecord.GetValue(f.From));
      const String to = Ext_Str::Trim(layerRecord.GetValue(f.To));
      if (from.empty())
        hgCalculated = true;
      else
        depthFrom = Ext_Str::TextToFloat(from);
      if (to.empty())
        lgCalculated = true;
      else
        depthTo = Ext_Str::TextToFloat(to);
      return;
    }
    depthTo = LayerDepthValue(layerRecord, f.To);
    int ordinal = -1;
    for (int i = 0; i < table.RecordCount(); ++i) {
      const TSClass_Record* r = table.GetRecord(i);
      if (!f.IsMain(*r)) continue;
      ++ordinal;
      if (r == &layerRecord) break;
    }
    depthFrom = MainLayerTop(table, f, ordinal);
    return;
  }
  const int index = table.TableData()->IndexOfRecord(&layerRecord);
  depthTo = LayerDepthValue(layerRecord, f.To);
  if (depthTo < 0) {
    // Above the reference point the record holds its top.
    depthFrom = depthTo;
    const TSClass_Record* next = table.FindRecord(index + 1);
    depthTo = next ? LayerDepthValue(*next, f.To) : 0;
    if (depthTo > 0) depthTo = 0;
  } else {
    const TSClass_Record* before = index > 0 ? table.FindRecord(index - 1) : nullptr;
    depthFrom = before ? LayerDepthValue(*before, f.To) : 0;
    if (depthFrom < 0) depthFrom = 0;
  }
}

void TSClass_StavixObject::LAYERS_GetLayerBegEnd(const TSClass_Table& table, const TSClass_Record& layerRecord,
                                                 double& depthFrom, double& depthTo) const {
  bool hg = false, lg = false;
  LAYERS_GetLayerBegEnd(table, layerRecord, depthFrom, depthTo, hg, lg);
}

void TSClass_StavixObject::LAYERS_GetLayerBegEnd(const String& tableDescriptor, const TSClass_Record& layerRecord,
                                                 double& depthFrom, double& depthTo) const {
  depthFrom = 0;
  depthTo = 0;
  if (const TSClass_Table* t = TABLES_FindTable(tableDescriptor)) LAYERS_GetLayerBegEnd(*t, layerRecord, depthFrom, depthTo);
}

String TSClass_StavixObject::LAYERS_GetMainFromTo(const TSClass_Table& table, int32_t actLayerId, const String& extFld,
                                                  double& depthFrom, double& depthTo) const {
  depthFrom = 0;
  depthTo = 0;
  const TLayerFields f(table);
  int ordinal = -1;
  const TSClass_Record* main = table.FindMainRecord(actLayerId, f.Id, f.Cnt, ordinal);
  if (!main) return String();
  depthTo = LayerDepthValue(*main, f.To);
  depthFrom = MainLayerTop(table, f, ordinal);
  return extFld.empty() ? String() : main->GetValue(StringView(extFld));
}

String TSClass_StavixObject::LAYERS_GetMainFromTo(const String& tableDesc, int32_t actLayerId, const String& extFld,
                                                  double& depthFrom, double& depthTo) const {
  depthFrom = 0;
  depthTo = 0;
  const TSClass_Table* t = TABLES_FindTable(tableDesc);
  return t ? LAYERS_GetMainFromTo(*t, actLayerId, extFld, depthFrom, depthTo) : String();
}

TSClass_Record* TSClass_StavixObject::LAYERS_GetRecordByDepth(const String& tabDesc, double aDepth) const {
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return nullptr;
  for (TSClass_Record* r : LayerRecordsOf(*t, TLayerFields(*t))) {
    double top = 0, base = 0;
    LAYERS_GetLayerBegEnd(*t, *r, top, base);
    // Exact comparison: the top belongs to the layer above, the base to this one.
    if (aDepth == 0 ? top == 0 : (top < aDepth && aDepth <= base)) return r;
  }
  return nullptr;
}

bool TSClass_StavixObject::LAYERS_CheckRecordRange(const TSClass_Table& table, const TSClass_Record& layerRecord,
                                                   int i, bool isNullBased, bool isDepthNumb, int depthFromFld,
                                                   int depthToFld, double& hg, double& lg) const {
  if (isNullBased && !isDepthNumb) {
    // The records store the tops: a layer ends where the next one begins.
    if (const TSClass_Record* next = table.FindRecord(i + 1)) {
      lg = LayerDepthValue(*next, depthToFld);
      return true;
    }
    lg = LayerDepthValue(layerRecord, depthToFld);
    return false;
  }
  lg = LayerDepthValue(layerRecord, depthToFld);
  if (isDepthNumb || depthFromFld >= 0) {
    if (depthFromFld >= 0) {
      const double from = LayerDepthValue(layerRecord, depthFromFld);
      if (from < 0) hg = from;
    }
    return true;
  }
  if (lg < 0) {
    hg = lg;
    const TSClass_Record* next = table.FindRecord(i + 1);
    lg = next ? LayerDepthValue(*next, depthToFld) : 0;
    if (lg > 0) lg = 0;
  }
  return true;
}

bool TSClass_StavixObject::LAYERS_LayerInRange(double hg, double lg, double von, double bis, bool autoRange,
                                               double& drawTop, double& drawBottom) {
  drawTop = hg;
  drawBottom = lg;
  if (autoRange) return true;
  if (von == bis) return false;
  const bool taken = (von <= hg && hg < bis) || (von < lg && lg <= bis) || (hg <= von && lg >= bis);
  if (!taken) return false;
  drawTop = std::max(hg, von);
  drawBottom = std::min(lg, bis);
  return true;
}

bool TSClass_StavixObject::LAYERS_GetSubMinMax(const String& tabDesc, int32_t actLayerId, double& minDepth,
                                               double& maxDepth) const {
  minDepth = 1.7E38;
  maxDepth = -1.7E38;
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return false;
  const TLayerFields f(*t);
  if (f.Id < 0 || f.Cnt < 0) return false;
  bool found = false;
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    if (r->GetValueEmpty(f.Id) || r->GetValueInt(f.Id) != actLayerId || r->GetValueInt(f.Cnt) == 0) continue;
    for (int field : {f.From, f.To}) {
      if (field < 0 || Ext_Str::Trim(r->GetValue(field)).empty()) continue;
      const double v = LayerDepthValue(*r, field);
      minDepth = std::min(minDepth, v);
      maxDepth = std::max(maxDepth, v);
      found = true;
    }
  }
  return found;
}

int TSClass_StavixObject::LAYERS_GetLayerRecordPointers(const String& tabDesc, bool withSubs,
                                                        std::vector<TSClass_Record*>& resultRecords) const {
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return 0;
  const TLayerFields f(*t);
  const size_t before = resultRecords.size();
  if (!f.DepthNumb) {
    for (int i = 0; i < t->RecordCount(); ++i) resultRecords.push_back(t->GetRecord(i));
    return int(resultRecords.size() - before);
  }
  for (TSClass_Record* main : LayerRecordsOf(*t, f)) {
    resultRecords.push_back(main);
    if (!withSubs || main->GetValueEmpty(f.Id)) continue;
    const int32_t id = main->GetValueInt(f.Id);
    for (int i = 0; i < t->RecordCount(); ++i) {
      TSClass_Record* r = t->GetRecord(i);
      if (!r->GetValueEmpty(f.Id) && r->GetValueInt(f.Id) == id && !f.IsMain(*r)) resultRecords.push_back(r);
    }
  }
  return int(resultRecords.size() - before);
}

int TSClass_StavixObject::LAYERS_GetLayerComponents(const TSClass_Table& layerTab, int layerIDFld, int32_t layerID,
                                                    int layerCntFld, std::vector<TSClass_Record*>& comps) {
  comps.clear();
  if (layerIDFld < 0 || layerCntFld < 0) return 0;
  for (int i = 0; i < layerTab.RecordCount(); ++i) {
    TSClass_Record* r = layerTab.GetRecord(i);
    if (!r->GetValueEmpty(layerIDFld) && r->GetValueInt(layerIDFld) == layerID && r->GetValueInt(layerCntFld) != 0)
      comps.push_back(r);
  }
  return int(comps.size());
}

bool TSClass_StavixObject::LAYERS_RecordNeeded(const String& tabDesc, int recordIndex, int32_t layerID, bool doInsert,
                                               bool useDefs) {
  TSClass_Table* t = TABLES_TableNeeded(tabDesc);
  if (!t) return false;
  const TLayerFields f(*t);
  if (!f.DepthNumb) return t->ObjectRecordNeeded(recordIndex, doInsert, useDefs);
  // A new record of one version of the SEP 3 layer table S3SCHDAT (its
  // temporary table) takes the interpretation group of that version; the
  // flat table holds every version and names none.
  String group;
  bool sep3Version = false;
  if (const TSClass_TableStructure* layers = TABLES_FindStructure(19);
      layers && SameText(layers->Description()->Tab_Desc(), u"S3SCHDAT") && StartsWithText(tabDesc, u"SV_V")) {
    sep3Version = true;
    if (const TSClass_Record* v =
            TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Layer, TTABS_GetTempTabID(t->Descriptor())))
      group = v->GetValue(11);
  }
  auto made = [&](TSClass_Record* r) {
    if (sep3Version && r && !group.empty()) r->SetValue(18, group);
  };
  const int count = t->GetTypeDependedRecordCount(layerID);
  if (recordIndex >= count) {
    for (int k = count; k <= recordIndex; ++k) made(t->CreateLayerRecord(-1, useDefs, layerID));
    return true;
  }
  if (!doInsert || recordIndex < 0) return false;
  const TSClass_Record* at = t->FindRecord(recordIndex, layerID, f.Id, f.Cnt);
  made(t->CreateLayerRecord(at ? t->TableData()->IndexOfRecord(at) : -1, useDefs, layerID));
  return true;
}

void TSClass_StavixObject::LAYERS_DeleteRecord(const String& tabDesc, int recordIndex, int32_t layerID) {
  TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return;
  const TLayerFields f(*t);
  if (!f.DepthNumb) {
    if (recordIndex >= 0 && recordIndex < t->RecordCount()) t->DeleteRecord(recordIndex);
    return;
  }
  TSClass_Record* r = t->FindRecord(recordIndex, layerID, f.Id, f.Cnt);
  if (!r) return;
  if (layerID != -1) {
    t->DeleteRecord(t->TableData()->IndexOfRecord(r));
    return;
  }
  // A main record takes its sub-records with it. A main record without a
  // layer id has no sub-records: the other records without an id are other
  // layers and stay.
  const String id = r->GetValue(f.Id);
  const bool hasId = !Ext_Str::Trim(id).empty();
  for (int i = t->RecordCount() - 1; i >= 0; --i)
    if (t->GetRecord(i) == r || (hasId && t->GetRecord(i)->GetValue(f.Id) == id)) t->DeleteRecord(i);
}

bool TSClass_StavixObject::LAYERS_CheckLastDepth(const String& tabDesc) {
  if (LastLayerDepthChecked) return true;
  const double deepest = TABLES_GetMaxTableDepth(tabDesc);
  return deepest == 0 || deepest >= GENDATA_GetEndDepth();
}

void TSClass_StavixObject::LAYERS_UGL_GetMinMaxDepth(double& minDepth, double& maxDepth) const {
  // The ground description of the location (class data of its ground-description
  // table) gives the top of its first and the base of its last layer.
  auto* gd = dynamic_cast<const TSClass_UGL_ObjectGroundDescription*>(
      TABLES_FindTableClassData(kClassIdUGLObjectGroundDescription));
  double top = 0, bottom = 0;
  if (gd && gd->GetMinMaxDepth(top, bottom)) {
    minDepth = top;
    maxDepth = bottom;
  }
}

}  // namespace stavix
