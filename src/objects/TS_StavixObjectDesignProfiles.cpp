// Design profiles of a location object: one parameter over depth in three
// estimates (best, low, high), stored as three data sequences and edited
// side by side in the run-time table "$DPSTRUC"; its area and
// interpolation answer the formula macros.
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_String.h"
#include "core/Variant.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {


// One value column of the run-time table: the prefix that turns a profile name into the name of
// its data sequence, the field index in the table and the names its field is given.
struct TProfileColumn {
  const char16_t* Prefix;
  int Column;
  const char16_t* Name;
  const char16_t* LongName;
};
// The indexes 4, 5 and 6 hold only because DATASEQ_CreateDesignProfileTable appends these fields
// in this order behind four copied ones at 0 to 3. Reordering the entries without renumbering them
// would load and save the wrong columns.
constexpr std::array<TProfileColumn, 3> kColumns{{{kDesignProfileBE, 4, u"BE", u"Best E."},
                                                  {kDesignProfileLE, 5, u"LE", u"Low E."},
                                                  {kDesignProfileHE, 6, u"HE", u"High E."}}};

// A number as the calculations answer it: general format, 12 significant
// digits, a point.
String ProfileNumber(double v) { return FloatToStrGeneral(v, 12); }

// Also reads the value columns. The result is false for an empty or non-numeric text, so callers
// can tell a missing number from a real 0.
bool ReadDepth(const TSClass_Record& r, int field, double& depth) {
  const String text = r.GetValue(field);
  return !text.empty() && TryStrToFloat(text, depth);
}

void AppendDepth(TSClass_Table& t, double depth) {
  TSClass_Record* r = t.AppendObjectRecord(false);
  // Three decimals keep depths that lie 0.001 apart distinct as text, for example 1.999 and 2.000.
  r->SetValue(kDataSeqDepthField, Ext_Str::FloatToDotStrFixed(3, depth));
}

}  // namespace

void TSClass_StavixObject::DATASEQ_CreateDesignProfileTable() {
  // The table is built once; a later call returns here and leaves rows already loaded untouched.
  if (DesignProfile) return;
  DesignProfile = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_TableStructure* structure = DesignProfile->TableStructure();
  structure->Description()->SetTab_Type(11);
  structure->Description()->SetTab_Desc(kDesignProfileStructure);
  TSClass_TableStructure* values = ObjectTypeDefinitions()->TableStructureByType(11, false);
  if (!values) return;
  TSClass_FieldDefs* source = values->FieldDefs();
  TSClass_FieldDefs* dest = structure->FieldDefs();
  for (int i = 0; i < 4; ++i) {
    if (i >= source->Count()) return;
    static_cast<TSClass_FieldDef*>(dest->AddClassToCollection(TSClass_FieldDef::StaticClassInfo()))
        ->AssignClass(source->Field(i));
  }
  if (source->Count() < 5) return;
  for (const TProfileColumn& c : kColumns) {
    auto* f = static_cast<TSClass_FieldDef*>(dest->AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
    // Each estimate starts as a copy of the sequence's value field; only its names and format text
    // are then replaced.
    f->AssignClass(source->Field(kDataSeqValueField));
    f->SetField_Name(c.Name);
    f->SetField_Long(c.LongName);
    f->SetField_FmtText(u"10");
    // The copy brings the value field's localized long names along, so each of them is overwritten
    // as well.
    if (TSClass_LocalizeStrings* names = f->Field_LongLocalizeStrings())
      for (int k = 0; k < names->Count(); ++k)
        if (auto* item = dynamic_cast<TSClass_LocalizeString*>(names->At(k))) item->SetContent(c.LongName);
  }
  dest->RenumberFieldCnt();
}

// Merges the three sequences of a profile into one row per depth text. A sequence that doesn't
// exist leaves its column empty. The profile name is kept as the table's display name, from which
// saving and renaming later take it.
void TSClass_StavixObject::DATASEQ_PrepareDesignProfileTable(const String& profilName) {
  DATASEQ_CreateDesignProfileTable();
  TSClass_Table& table = *DesignProfile;
  table.TableData()->ClearRecords();
  table.TableStructure()->Description()->SetDisplayNameCLDefault(profilName);
  for (const TProfileColumn& c : kColumns) {
    TSClass_Table* seq = DATASEQ_FindTableByName(c.Prefix + profilName);
    if (!seq) continue;
    // a copy: the sequence may be the table that rows are added to
    std::vector<std::pair<String, String>> rows;
    for (int i = 0; i < seq->RecordCount(); ++i)
      rows.emplace_back(seq->GetRecord(i)->GetValue(kDataSeqDepthField), seq->GetRecord(i)->GetValue(kDataSeqValueField));
    // the table's rows by depth text (the first of equal texts)
    std::map<String, TSClass_Record*> byDepth;
    for (int k = 0; k < table.RecordCount(); ++k)
      byDepth.emplace(table.GetRecord(k)->GetValue(kDataSeqDepthField), table.GetRecord(k));
    for (int i = 0; i < seq->RecordCount(); ++i) {
      const auto& [depth, value] = rows[size_t(i)];
      // A depth seen for the first time gets an empty slot, and the reference fills that slot so
      // later sequences find the row. With BE at 1.000 and LE at 1.000 and 2.000 the table gets
      // two rows, the second without a BE value. Texts are compared, not numbers: 1.0 and 1.000
      // make two rows.
      TSClass_Record*& target = byDepth.try_emplace(depth, nullptr).first->second;
      if (!target) {
        // the depth and what stands before it; every value column empty
        target = table.AddRecord(*seq->GetRecord(i));
        target->ClearValues(kDataSeqValueField);
      }
      target->SetValue(c.Column, value);
    }
  }
  // Rows arrive sequence by sequence, but area and interpolation take them in order of depth.
  table.SortByField(kDataSeqDepthField, u'N');
}

// The way back from DATASEQ_PrepareDesignProfileTable: each sequence is emptied and rewritten from
// its own column.
void TSClass_StavixObject::DATASEQ_UpdateDesignProfiles() {
  if (!DesignProfile) return;
  const TSClass_Table& table = *DesignProfile;
  const String name = table.TableStructure()->Description()->DisplayNameCLDefault();
  for (const TProfileColumn& c : kColumns) {
    TSClass_Table* seq = DATASEQ_TableNeeded(c.Prefix + name);
    if (!seq) continue;
    seq->TableData()->ClearRecords();
    for (int i = 0; i < table.RecordCount(); ++i) {
      TSClass_Record* r = seq->AppendObjectRecord(false);
      // Each row goes into each sequence even if its value there is empty, so all three end up
      // with the same depths.
      r->SetValue(kDataSeqDepthField, table.GetRecord(i)->GetValue(kDataSeqDepthField));
      r->SetValue(kDataSeqValueField, table.GetRecord(i)->GetValue(c.Column));
    }
    if (DATASEQ_HasBlobs())
      if (TSClass_Record* reg = DATASEQ_ReturnSndRegRecord(seq->Descriptor()))
        reg->SetRecordState(TRecordState::trst_update);
  }
}

// Makes sure the three sequences exist and, except for a user-defined profile, fills in depths
// from the layer table with the values left open.
void TSClass_StavixObject::DATASEQ_CreateDesignProfile(const String& profilName,
                                                       TSVO_DesignProfilType designProfilType) {
  std::array<TSClass_Table*, 3> seqs{};
  for (size_t i = 0; i < kColumns.size(); ++i) seqs[i] = DATASEQ_TableNeeded(kColumns[i].Prefix + profilName);
  if (designProfilType == TSVO_DesignProfilType::dpt_user) return;
  const String layerDesc = LAYERS_AutoFindTable();
  TSClass_TableStructure* layerStructure = layerDesc.empty() ? nullptr : TABLES_FindStructure(StringView(layerDesc));
  if (!layerStructure) return;
  std::vector<double> depths;
  // Layers kept as class data have no depth field to read, so the layer bottoms of the first
  // borehole are used.
  if (layerStructure->Description()->IsClassData()) {
    TSClass_Table* t = TABLES_FindTable(layerDesc);
    const auto* ground = t ? dynamic_cast<const TSClass_UGL_ObjectGroundDescription*>(t->TableClassData()) : nullptr;
    if (!ground || ground->UGL_Boreholes()->Count() == 0) return;
    const TSClass_UGL_Layers* layers = ground->UGL_Boreholes()->Item(0)->LayerData()->UGL_Layers();
    for (int i = 0; i < layers->Count(); ++i) depths.push_back(layers->Item(i)->Bottom());
  } else {
    const int depthField = layerStructure->GetDepthToFldNr();
    const int count = TABLES_GetTypeDependedRecordCount(StringView(layerDesc), -1);
    for (int i = 0; i < count; ++i)
      if (TSClass_Record* r = TABLES_GetRecord(StringView(layerDesc), i, -1))
        depths.push_back(r->GetValueReal(depthField));
  }
  for (TSClass_Table* s : seqs)
    if (s) AppendDepth(*s, 0);
  const bool doubled = designProfilType == TSVO_DesignProfilType::dpt_doubleLayer;
  for (size_t i = 0; i < depths.size(); ++i) {
    // In a double-layer profile an inner boundary becomes three depths, so a value can jump there;
    // the last depth stays single. Bottoms at 2 and 5 give 0.000, 1.999, 2.000, 2.001 and 5.000.
    const bool around = doubled && i + 1 < depths.size();
    for (TSClass_Table* s : seqs) {
      if (!s) continue;
      if (around) AppendDepth(*s, depths[i] - 0.001);
      AppendDepth(*s, depths[i]);
      if (around) AppendDepth(*s, depths[i] + 0.001);
    }
  }
}

void TSClass_StavixObject::DATASEQ_DeleteDesignProfile(const String& profilName) {
  for (const TProfileColumn& c : kColumns)
    if (TSClass_Table* t = DATASEQ_FindTableByName(c.Prefix + profilName)) DATASEQ_DeleteSndTable(t->Descriptor());
  if (DesignProfile) DesignProfile->TableData()->ClearRecords();
}

// Renames the profile now held in the run-time table; its display name supplies the old name.
void TSClass_StavixObject::DATASEQ_RenameDesignProfile(const String& profilName) {
  DATASEQ_CreateDesignProfileTable();
  const String current = DesignProfile->TableStructure()->Description()->DisplayNameCLDefault();
  if (TSClass_Table* reg = DATASEQ_RegisterTable())
    for (const TProfileColumn& c : kColumns)
      for (int i = 0; i < reg->RecordCount(); ++i) {
        // Field 3 of the register holds the sequence name, field 2 the number its table is fetched
        // by. Both the register and the table's own display name must change, or they would
        // disagree.
        TSClass_Record* r = reg->GetRecord(i);
        if (!SameText(r->GetValue(3), c.Prefix + current)) continue;
        r->SetValue(3, c.Prefix + profilName);
        r->SetRecordState(TRecordState::trst_update);
        if (TSClass_Table* t = DATASEQ_GetTable(r->GetValueInt(2)))
          t->TableStructure()->Description()->SetDisplayNameCLDefault(c.Prefix + profilName);
      }
  DesignProfile->TableStructure()->Description()->SetDisplayNameCLDefault(profilName);
}

// Sums trapezoids between neighbouring rows down to the search depth. The result is empty without
// rows or if no usable segment reaches that depth.
String TSClass_StavixObject::DATASEQ_CalculateDesignProfileArea(int depthFieldIndex, int valueFieldIndex,
                                                               double searchDepth) const {
  if (!DesignProfile || DesignProfile->RecordCount() == 0) return String();
  const TSClass_Table& t = *DesignProfile;
  double sum = 0;
  const TSClass_Record* prev = nullptr;
  for (int i = 0; i < t.RecordCount(); ++i) {
    const TSClass_Record* cur = t.GetRecord(i);
    double c = 0, d = 0, e = 0, b = 0;
    if (prev && !prev->GetValue(valueFieldIndex).empty() && !cur->GetValue(valueFieldIndex).empty() &&
        ReadDepth(*prev, depthFieldIndex, c) && ReadDepth(*prev, valueFieldIndex, d) &&
        ReadDepth(*cur, depthFieldIndex, e) && ReadDepth(*cur, valueFieldIndex, b)) {
      if (e > searchDepth) {
        // a segment that begins at or below the search depth adds nothing
        // (the plain trapezoid would subtract an area above its start)
        if (searchDepth > c && e != c) sum += (searchDepth - c) * (d + (d + (b - d) * (searchDepth - c) / (e - c))) / 2;
        return ProfileNumber(sum);
      }
      sum += (d + b) * (e - c) / 2;
      if (e == searchDepth) return ProfileNumber(sum);
    }
    // A row without a value still becomes the predecessor, so the segments on both sides of it are
    // left out.
    prev = cur;
  }
  return String();
}

// Looks for an exact depth first, then interpolates linearly between the nearest rows around it.
String TSClass_StavixObject::DATASEQ_CalculateDesignProfileInterpolate(int depthFieldIndex, int valueFieldIndex,
                                                                      double searchDepth) const {
  if (!DesignProfile || DesignProfile->RecordCount() == 0) return String();
  const TSClass_Table& t = *DesignProfile;
  const TSClass_Record* above = nullptr;
  const TSClass_Record* below = nullptr;
  double z1 = 0, z2 = 0;
  for (int i = 0; i < t.RecordCount(); ++i) {
    const TSClass_Record* r = t.GetRecord(i);
    double z = 0;
    if (!ReadDepth(*r, depthFieldIndex, z)) continue;
    if (z == searchDepth) {
      // An exact hit returns the text as entered, not reformatted; only a decimal comma becomes a
      // point.
      String text = r->GetValue(valueFieldIndex);
      for (char16_t& ch : text)
        if (ch == u',') ch = u'.';
      return text;
    }
    if (z < searchDepth) {
      // The rows are sorted, so the last shallower row wins here, while below keeps the first
      // deeper one.
      above = r;
      z1 = z;
    } else if (!below) {
      below = r;
      z2 = z;
    }
  }
  double y1 = 0, y2 = 0;
  if (!above || !below || !ReadDepth(*above, valueFieldIndex, y1) || !ReadDepth(*below, valueFieldIndex, y2))
    return String();
  // Here z1 < searchDepth < z2, so the divisor can't be 0. Depths 2 and 4 with values 10 and 20
  // give 15 at depth 3.
  if (y1 == y2) return ProfileNumber(y1);
  return ProfileNumber(y1 + (y2 - y1) * (searchDepth - z1) / (z2 - z1));
}

}  // namespace stavix
