/*
 * Keeps the samples of a borehole, each with its own layers, in step with the records of the
 * object and derives run-time data from them. UGL_PrepareSamples fetches the record list, and
 * PrepareFromINVIDs adds, removes, refreshes and sorts the samples. From that sorted list
 * UGL_PrepareRuntimeSampleBorelog builds one continuous layer log, and
 * UGL_PrepareRuntimeSampleDescriptions writes joined layer texts into the sample records, provided
 * a log table already exists. AddUGLSampleClasses has to run first, since it registers the classes
 * and installs the hooks through which the ground-description code reaches these functions. Layer
 * depths count from the top of their sample, so they need SampleTop added to become borehole
 * depths.
 */
#include "objects/TS_UGLSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/Variant.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "model/TS_FieldDefs.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

constexpr uint16_t kClassIdUGLLayerData = 561;

// The layers of a sample's layer data, or nullptr.
TSClass_UGL_Layers* SampleLayers(const TSClass_UGL_Sample& sample) {
  // The cast also yields null when the layer data were read as a plain tree because their class
  // was not registered, so callers treat such a sample as having no layers.
  auto* data = dynamic_cast<TSClass_UGL_LayerData*>(sample.LayerData());
  return data ? data->UGL_Layers() : nullptr;
}
constexpr uint16_t kMsgSamples = 1069;  // "Samples"

String Fixed(double value, int decimals) {
  // snprintf cuts the text off at 63 characters instead of overrunning the buffer, and it takes
  // the decimal sign from the current C locale.
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return FromUtf8(buffer);
}

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Sample, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_Samples, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_UGL_SampleData, TS_Stavix)

void AddUGLSampleClasses() {
  // Repeated calls are harmless: classes and hooks are set up once per process, even when several
  // threads arrive together.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_UGL_Sample::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_Samples::StaticClassInfo());
    AddImplementedClass(TSClass_UGL_SampleData::StaticClassInfo());
    UGLGroundDescriptionHooks().PrepareSamples = [](TSClass_UGL_Borehole& borehole) {
      auto* object = dynamic_cast<TSClass_StavixObject*>(
          borehole.GetParentClass(TSClass_StavixObject::StaticClassInfo()));
      auto* data = dynamic_cast<TSClass_UGL_SampleData*>(borehole.SampleData());
      if (!object || !data || !data->UGL_Samples()) return;
      // Stays empty when the borehole has no standard or the standard has no sample settings; the
      // samples are prepared all the same.
      String kinds;
      if (TSClass_UGL_Conf_Standard* standard = borehole.UGL_Config_Standard())
        if (TSClass_UGL_Conf_Samples* samples = standard->UGL_Conf_Samples()) kinds = samples->SampleTypes();
      UGL_PrepareSamples(*object, *data->UGL_Samples(), kinds, borehole.ConfigDescriptor());
    };
    UGLGroundDescriptionHooks().PrepareRuntimeSampleBorelog = UGL_PrepareRuntimeSampleBorelog;
    UGLGroundDescriptionHooks().PrepareRuntimeSampleDescriptions = UGL_PrepareRuntimeSampleDescriptions;
  });
}

// ---------------------------------------------------------------- sample

void TSClass_UGL_Sample::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // the layer data are built by the ground-description layers; until their
  // class is registered the registry reads them as a tree and keeps them
  if (const TS_ClassInfo* layerData = GetStavixClass(kClassIdUGLLayerData)) InitStavixClass(*layerData, 2);
}

// Type, name and depths are not among the properties set up in InitProperties. PrepareFromINVIDs
// fills them from the sample's record, so until then they are blank and zero.
void TSClass_UGL_Sample::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  SampleType.clear();
  SampleName.clear();
  SampleTop = SampleBottom = 0;
}

// Without a parent object the text falls back to metric units.
String TSClass_UGL_Sample::GetUserClassName() const {
  const auto* object = dynamic_cast<const TSClass_StavixObject*>(GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  return SampleText(object && object->ShowImperialUnit);
}

// The same key that SortByTop uses, so both give an order by depth.
Variant TSClass_UGL_Sample::GetSortValue() const { return Variant::FromDouble(SampleTop); }

// Builds type, name, top depth and length; the second number is the length, not the bottom depth.
// A metric sample from 1.50 to 1.95 shows 1.50 and then 45 in the smaller unit, while imperial
// output keeps the length in the same unit as the top, with two decimals.
String TSClass_UGL_Sample::SampleText(bool imperial) const {
  const double length = SampleBottom - SampleTop;
  const int unitMode = imperial ? 2 : 1;
  const String metres = Ext_Str::ReplaceDuMacro(u"$%du:m_ft$", unitMode);
  String text = SampleType + u"-" + SampleName + u" (" + Fixed(SampleTop, 2) + u" " + metres + u" - ";
  if (imperial)
    text += Fixed(length, 2) + u" " + metres;
  else
    text += Fixed(std::round(length * 100), 0) + u" " + Ext_Str::ReplaceDuMacro(u"$%du:cm_in$", unitMode);
  return text + u")";
}

// ---------------------------------------------------------------- samples

void TSClass_UGL_Samples::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_UGL_Sample>();
}

void TSClass_UGL_Samples::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_UGL_Sample::StaticClassInfo();
}

String TSClass_UGL_Samples::GetUserClassName() const { return GetMessage(kMsgSamples); }

int TSClass_UGL_Samples::Count() const { return int(Items().size()); }

// Gives null for an index out of range and also for an item that is not a sample, so a null inside
// the range is possible.
TSClass_UGL_Sample* TSClass_UGL_Samples::Item(int index) const {
  return index >= 0 && index < Count() ? dynamic_cast<TSClass_UGL_Sample*>(Items()[size_t(index)]) : nullptr;
}

// Does not look for an existing sample with the same id; PrepareFromINVIDs searches before it
// calls this. The depths are not known yet, so the caller has to sort afterwards.
TSClass_UGL_Sample* TSClass_UGL_Samples::AddSample(const String& invID) {
  auto* s = static_cast<TSClass_UGL_Sample*>(AddClassToCollection(TSClass_UGL_Sample::StaticClassInfo()));
  s->SetINVID(invID);
  return s;
}

// The first sample with this id decides. Null can mean that no sample matches or that the matching
// one has no layer data.
TS_Stavix* TSClass_UGL_Samples::GetLayerDataFromSample(const String& invID) const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UGL_Sample* s = Item(i); s && s->INVID() == invID) return s->LayerData();
  return nullptr;
}

void TSClass_UGL_Samples::ChangeINVID(const String& projectID, int32_t locationID) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UGL_Sample* s = Item(i)) s->SetINVID(UGL_ChangedSampleINVID(s->INVID(), projectID, locationID));
}

// Works out the wanted order on indexes first, then moves the items one at a time into place. The
// stable sort leaves samples with equal tops in their present order.
void TSClass_UGL_Samples::SortByTop() {
  std::vector<int> order(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) order[size_t(i)] = i;
  std::stable_sort(order.begin(), order.end(),
                   [this](int a, int b) { return Item(a)->SampleTop < Item(b)->SampleTop; });
  for (int target = 0; target < int(order.size()); ++target) {
    const int from = order[size_t(target)];
    if (from == target) continue;
    MoveItem(from, target);
    // Moving an item forward pushes those between target and its old place back by one, so the
    // remaining indexes must follow. With tops 3, 1, 2 the order is 1, 2, 0; moving item 1 to
    // place 0 gives 1, 3, 2, and the entry 0 for top 3 becomes 1. Without this, later moves would
    // pick the wrong items.
    for (int& o : order)
      if (o >= target && o < from) ++o;
  }
}

// Makes the collection match the list and keeps samples that are still listed, together with their
// layer data. The result tells only whether samples were added or removed; refreshed values or a
// new order do not count.
bool TSClass_UGL_Samples::PrepareFromINVIDs(const TSClass_StavixObject::TINVIDList& list) {
  bool changed = false;
  // Runs backwards so that removing an item does not shift the ones still to be visited. Items
  // that are not samples go too, which is why the search below and SortByTop can use Item(i)
  // without a null check.
  for (int i = Count() - 1; i >= 0; --i) {
    TSClass_UGL_Sample* s = Item(i);
    const bool listed = s && std::any_of(list.begin(), list.end(), [s](const auto& e) { return e.first == s->INVID(); });
    if (listed) continue;
    FreeCollectionItem(Items()[size_t(i)]);
    changed = true;
  }
  for (const auto& [invID, record] : list) {
    TSClass_UGL_Sample* sample = nullptr;
    // Searching also covers samples added earlier in this loop, so an id listed twice gives one
    // sample, with the values of the later record.
    for (int i = 0; i < Count() && !sample; ++i)
      if (Item(i)->INVID() == invID) sample = Item(i);
    if (!sample) {
      sample = AddSample(invID);
      changed = true;
    }
    // A listed id without a record still keeps its sample; its type, name and depths are just not
    // refreshed.
    if (record) {
      sample->SampleType = record->GetValue(7);
      sample->SampleName = record->GetValue(5);
      sample->SampleTop = record->GetValueReal(3);
      sample->SampleBottom = record->GetValueReal(4);
    }
  }
  SortByTop();
  return changed;
}

void UGL_PrepareSamples(TSClass_StavixObject& object, TSClass_UGL_Samples& samples, const String& sampleKinds,
                        const String& configDescriptor) {
  TSClass_StavixObject::TINVIDList list;
  object.INVID_PrepareINVIDs(9, String(), sampleKinds, u"TESTTYPE", false, String(), list);
  // With no sample added or removed the table is left unmarked, so merely preparing again does not
  // flag it as updated.
  if (!samples.PrepareFromINVIDs(list)) return;
  if (TSClass_Table* t = object.TABLES_FindTable(configDescriptor)) t->TableData()->WasUpdateC = true;
}

// Merges the layers of all samples into one gapless sequence from depth 0 down, relying on samples
// sorted by top. Take a sample at 1.0 with layers 0-0.5 and 0.5-1.0, and one at 1.5 with a layer
// 0-1.0. The plan is empty 0-1.0, then 1.0-1.5, 1.5-2.0 and 2.0-2.5: the second sample gives only
// the part below 2.0, because the earlier sample wins where they overlap.
std::vector<TUGLSampleBorelogLayer> UGL_SampleBorelogPlan(const std::vector<TUGLSampleLayers>& samples) {
  std::vector<TUGLSampleBorelogLayer> plan;
  // Depth down to which the plan is complete; it only grows, and each step starts exactly there.
  double covered = 0;
  for (size_t s = 0; s < samples.size(); ++s)
    for (size_t l = 0; l < samples[s].Layers.size(); ++l) {
      const double top = samples[s].Layers[l].first + samples[s].SampleTop;
      const double bottom = samples[s].Layers[l].second + samples[s].SampleTop;
      // Drops layers without thickness at the covered depth and those lying wholly within what
      // earlier samples cover.
      if (bottom <= covered) continue;
      // Layers keep only their bottom, so an empty layer fills every depth no
      // sample covers: above the first sample as well as between two samples.
      if (covered < top) plan.push_back({-1, -1, covered, top});
      plan.push_back({int(s), int(l), std::max(top, covered), bottom});
      covered = bottom;
    }
  return plan;
}

namespace {

// One run-time sample borelog table of the object: its structure, its
// borehole and the layers of the plan.
void BuildSampleBorelog(TSClass_StavixObject& object, TSClass_UGL_Borehole& source, const String& tableDescriptor,
                        const String& name, const String& displayName) {
  TSClass_TableStructure* structure = object.TABLES_FindStructure(tableDescriptor);
  if (!structure) return;
  // a second preparation (another drawing) uses the structure it added before
  TSClass_ObjectTypeDefinitions* definitions = object.ObjectTypeDefinitions();
  TSClass_TableStructure* runtime = definitions->TableStructureByDescriptor(name);
  if (!runtime) {
    runtime = definitions->AddRuntimeStructure(object.ObjectDescriptor(), name, displayName, 0x501, 40, 9);
    if (!runtime) return;
    // The fields are copied only when the structure is new; a later preparation reuses them as
    // they are.
    runtime->FieldDefs()->AssignClass(structure->FieldDefs());
    runtime->ObjectTypeStructureChecked = true;
  }
  if (TSClass_Table* old = object.TABLES_FindTable(name)) {
    // the layers are built afresh from the samples
    if (auto* b = dynamic_cast<TSClass_UGL_Borehole*>(old->TableClassData()))
      if (b->LayerData() && b->LayerData()->UGL_Layers()) b->LayerData()->UGL_Layers()->Clear();
  }
  TSClass_Table* table = object.TABLES_TableNeeded(name);
  auto* target = table ? dynamic_cast<TSClass_UGL_Borehole*>(table->TableClassData()) : nullptr;
  if (!target) return;
  target->SetStandardGUID(source.StandardGUID());
  target->SetDescriptionTypeMacro(source.DescriptionTypeMacro());
  target->FSampleGD_Config_Descriptor = tableDescriptor;
  TSClass_UGL_Layers* layers = target->LayerData() ? target->LayerData()->UGL_Layers() : nullptr;
  auto* data = dynamic_cast<TSClass_UGL_SampleData*>(source.SampleData());
  TSClass_UGL_Samples* samples = data ? data->UGL_Samples() : nullptr;
  if (!layers || !samples) return;
  // Two parallel lists: the depths for the planner and the layers they came from. Both get an
  // entry for each sample, even one without layers, and skip the same null layers, so the indexes
  // in a plan step fit both.
  std::vector<TUGLSampleLayers> plan;
  std::vector<std::vector<TSClass_UGL_Layer*>> sampleLayers;
  for (int i = 0; i < samples->Count(); ++i) {
    TSClass_UGL_Sample* sample = samples->Item(i);
    TUGLSampleLayers entry;
    entry.SampleTop = sample ? sample->SampleTop : 0;
    std::vector<TSClass_UGL_Layer*> own;
    if (TSClass_UGL_Layers* l = sample ? SampleLayers(*sample) : nullptr)
      for (int k = 0; k < l->Count(); ++k)
        if (TSClass_UGL_Layer* layer = l->Item(k)) {
          entry.Layers.emplace_back(layer->Top(), layer->Bottom());
          own.push_back(layer);
        }
    plan.push_back(std::move(entry));
    sampleLayers.push_back(std::move(own));
  }
  for (const TUGLSampleBorelogLayer& step : UGL_SampleBorelogPlan(plan)) {
    // Filler steps carry -1 for sample and layer, so they have to be handled before the lookup
    // below.
    if (step.RuntimeEmptySampleLayer()) {
      layers->AddLayer(step.Bottom)->RuntimeEmptySampleLayer = true;
      continue;
    }
    const TSClass_UGL_Layer& from = *sampleLayers[size_t(step.Sample)][size_t(step.Layer)];
    auto* copy = static_cast<TSClass_UGL_Layer*>(layers->AddClassCopyToCollection(from));
    // The copy still has a bottom counted from its sample's top; the log needs the borehole depth.
    // A layer ending at 0.5 in a sample at 1.0 must end at 1.5 here.
    copy->SetBottom(step.Bottom);
  }
}

}  // namespace

// Each description type has its own table, named by the plain name plus a colon and the macro. A
// first call also builds the table with the plain name, so a macro X gives %G1SMPGD and
// %G1SMPGD:X, while later calls build just the one for the current macro.
void UGL_PrepareRuntimeSampleBorelog(TSClass_UGL_Borehole& borehole, const String& tableDescriptor, bool first) {
  auto* object =
      dynamic_cast<TSClass_StavixObject*>(borehole.GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  if (!object) return;
  constexpr const char16_t* kName = u"%G1SMPGD";
  const String displayName = u"Sample ground descriptions";
  if (first) {
    if (!object->TABLES_FindStructure(tableDescriptor)) return;
    BuildSampleBorelog(*object, borehole, tableDescriptor, kName, displayName);
  }
  const String macro = borehole.DescriptionTypeMacro();
  const String name = macro.empty() ? String(kName) : kName + String(u":") + macro;
  TSClass_UGL_Conf_DescriptionType* type = borehole.UGL_Config_DescriptionType();
  const String fullName = type ? type->DescriptionTypeFullName() : String();
  // On a first call without a macro the table was already built above, so a second build would
  // only repeat it.
  if (!object->TABLES_FindStructure(tableDescriptor) || (first && name == kName)) return;
  BuildSampleBorelog(*object, borehole, tableDescriptor, name, displayName + u" " + fullName);
}

namespace {

constexpr const char16_t* kSampleDescField = u"%SMPDESC";

// Adds the description field on first use and returns its index; further calls find the existing
// field, so it is never added twice.
int NeedSampleDescField(TSClass_TableStructure& structure) {
  TSClass_FieldDefs* fields = structure.FieldDefs();
  int index = fields->FindFieldIndex(kSampleDescField);
  if (index < 0) {
    fields->AddField(kSampleDescField, u"M", 0, 0, u"Ground description");
    fields->RenumberFieldCnt();
    index = fields->FindFieldIndex(kSampleDescField);
  }
  return index;
}

// The descriptions of the sample's layers, each followed by ".".
String SampleDescription(const TSClass_UGL_Sample& sample) {
  String text;
  if (TSClass_UGL_Layers* layers = SampleLayers(sample))
    for (int k = 0; k < layers->Count(); ++k)
      if (TSClass_UGL_Layer* layer = layers->Item(k)) {
        if (!text.empty()) text += u" ";
        text += layer->DescriptionWithoutLF() + u".";
      }
  return text;
}

}  // namespace

void UGL_PrepareRuntimeSampleDescriptions(TSClass_UGL_Borehole& borehole, bool first) {
  auto* object =
      dynamic_cast<TSClass_StavixObject*>(borehole.GetParentClass(TSClass_StavixObject::StaticClassInfo()));
  TSClass_TableStructure* sampleStructure = object ? object->TABLES_FindStructure(u"G1SAMPLE") : nullptr;
  if (!sampleStructure) return;
  // The field must exist before any record is written, since its index is the position that
  // SetValue uses below.
  const int position = NeedSampleDescField(*sampleStructure);
  std::vector<String> names;
  if (first) names.push_back(u"%G1SMPGD");
  const String macro = borehole.DescriptionTypeMacro();
  const String own = macro.empty() ? String(u"%G1SMPGD") : u"%G1SMPGD:" + macro;
  // Without a macro on a first call both names are equal, and the table is listed once.
  if (names.empty() || names.front() != own) names.push_back(own);
  auto* data = dynamic_cast<TSClass_UGL_SampleData*>(borehole.SampleData());
  TSClass_UGL_Samples* samples = data ? data->UGL_Samples() : nullptr;
  TSClass_Table* sampleRecords = object->TABLES_FindTable(u"G1SAMPLE");
  for (const String& name : names) {
    TSClass_Table* table = object->TABLES_FindTable(name);
    // Without the log table nothing is written for this name, so the borelog has to be prepared
    // before the descriptions.
    if (!table) continue;
    NeedSampleDescField(*table->TableStructure());
    for (int i = 0; samples && sampleRecords && i < samples->Count(); ++i) {
      TSClass_UGL_Sample* sample = samples->Item(i);
      // Value 2 of a sample record is compared with the sample's id; the first match receives the
      // text and ends the search.
      for (int r = 0; sample && r < sampleRecords->RecordCount(); ++r)
        if (sampleRecords->GetRecord(r)->GetValue(2) == sample->INVID()) {
          sampleRecords->GetRecord(r)->SetValue(position, SampleDescription(*sample));
          break;
        }
    }
  }
}

// ---------------------------------------------------------------- sample data

void TSClass_UGL_SampleData::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_UGL_Samples>(1);
}

// The depth counts from the top of the sample, as the layer depths do, not from the top of the
// borehole.
TSClass_UGL_Layer* TSClass_UGL_SampleData::FindLayerByFromDepth(const String& invID, bool atTopOnly,
                                                               double depth) const {
  TSClass_UGL_Samples* samples = UGL_Samples();
  for (int i = 0; samples && i < samples->Count(); ++i) {
    TSClass_UGL_Sample* sample = samples->Item(i);
    if (!sample || !SameText(sample->INVID(), invID)) continue;
    TSClass_UGL_Layers* layers = SampleLayers(*sample);
    for (int k = 0; layers && k < layers->Count(); ++k) {
      TSClass_UGL_Layer* layer = layers->Item(k);
      if (!layer) continue;
      const double top = layer->Top(), bottom = layer->Bottom();
      // A layer includes its top but not its bottom, both within the tolerance of UGLSameDepth.
      // With layers 0-0.5 and 0.5-1.0, depth 0.5 finds the second layer only, and depth 1.0 finds
      // none. With atTopOnly the depth must meet a layer top.
      if (atTopOnly ? UGLSameDepth(top, depth)
                    : (top < depth || UGLSameDepth(top, depth)) && depth < bottom && !UGLSameDepth(depth, bottom))
        return layer;
    }
    return nullptr;  // only the first matching sample is searched
  }
  return nullptr;
}

// Covers the layers inside the samples only; the borehole's own layers are not touched here.
void TSClass_UGL_SampleData::ResetWasAddedToReportFlag() {
  TSClass_UGL_Samples* samples = UGL_Samples();
  for (int i = 0; samples && i < samples->Count(); ++i)
    if (TSClass_UGL_Layers* layers = samples->Item(i) ? SampleLayers(*samples->Item(i)) : nullptr)
      for (int k = 0; k < layers->Count(); ++k)
        if (TSClass_UGL_Layer* layer = layers->Item(k)) layer->WasAddedToReport = false;
}

// Converts the layer data alone; SampleTop and SampleBottom hold what PrepareFromINVIDs last read
// from the records.
void TSClass_UGL_SampleData::UnitConversion(TUnitConversionType conversion) {
  TSClass_UGL_Samples* samples = UGL_Samples();
  for (int i = 0; samples && i < samples->Count(); ++i)
    if (auto* data = samples->Item(i) ? dynamic_cast<TSClass_UGL_LayerData*>(samples->Item(i)->LayerData()) : nullptr)
      data->UnitConversion(conversion);
}

void TSClass_UGL_Samples::RefreshLayerGUIDS() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_UGL_Layers* layers = Item(i) ? SampleLayers(*Item(i)) : nullptr)
      for (int k = 0; k < layers->Count(); ++k)
        if (TSClass_UGL_Layer* layer = layers->Item(k)) layer->RefreshGUIDS();
}

void TSClass_UGL_Borehole::UnitConversion(TUnitConversionType conversion) {
  if (LayerData()) LayerData()->UnitConversion(conversion);
  if (auto* samples = dynamic_cast<TSClass_UGL_SampleData*>(SampleData())) samples->UnitConversion(conversion);
}

// A borehole has layers of its own as well as those inside its samples, and both sets need
// refreshing.
void TSClass_UGL_Boreholes::RefreshLayerGUIDS() {
  for (int i = 0; i < Count(); ++i) {
    Item(i)->RefreshLayerGUIDS();
    if (auto* data = dynamic_cast<TSClass_UGL_SampleData*>(Item(i)->SampleData()))
      if (data->UGL_Samples()) data->UGL_Samples()->RefreshLayerGUIDS();
  }
}

void TSClass_UGL_Boreholes::ChangeSamplesINVID(const String& projectID, int32_t locationID) {
  for (int i = 0; i < Count(); ++i)
    if (auto* data = dynamic_cast<TSClass_UGL_SampleData*>(Item(i)->SampleData()))
      if (data->UGL_Samples()) data->UGL_Samples()->ChangeINVID(projectID, locationID);
}

// Replaces the first ten characters by the project id and the location number padded to four
// digits, and keeps up to six characters after them. With project P00001 and location 12,
// ABCDEF0003000042 becomes P000010012000042. An id of ten characters or fewer has no tail, so only
// the new prefix remains.
String UGL_ChangedSampleINVID(const String& invID, const String& projectID, int32_t locationID) {
  const String tail = invID.size() > 10 ? invID.substr(10, 6) : String();
  return projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + tail;
}

// Walks the tree below root and changes each sample collection it meets. It does not descend into
// a collection it has changed, and children that are not TS_Stavix are skipped.
void UGL_ChangeSamplesINVID(TS_Stavix& root, const String& projectID, int32_t locationID) {
  if (auto* samples = dynamic_cast<TSClass_UGL_Samples*>(&root)) {
    samples->ChangeINVID(projectID, locationID);
    return;
  }
  for (TS_Object* item : root.Items())
    if (auto* child = dynamic_cast<TS_Stavix*>(item)) UGL_ChangeSamplesINVID(*child, projectID, locationID);
}

}  // namespace stavix
