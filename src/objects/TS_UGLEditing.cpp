// Editing a ground description: the layer selection of a borehole by depth,
// layers added by a user to a sample, and what the clipboard may paste where.
#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "dictionaries/StavixSelections.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"

namespace stavix {

namespace {

// Positions of a record of the configuration's layer table.
constexpr int kLayerRecordTop = 4;
constexpr int kLayerRecordBottom = 5;
constexpr int kLayerRecordDescription = 6;
constexpr int kLayerRecordGroundUnit = 7;

// The paste options an object takes nothing by.
constexpr TClipInsertOptions kPasteOptions =
    ClipOption(tclpo_PasteClass) | ClipOption(tclpo_ReplaceItems) | ClipOption(tclpo_AddItems);

}  // namespace

// ----------------------------------------------------------------------------- layer selection

void TSClass_UGL_Borehole::FillOutLayerRecord(const TSClass_UGL_Layer& layer, TSClass_Record& record) const {
  record.SetValue(kLayerRecordTop, Ext_Str::FloatToDotStrFixed(2, layer.Top()));
  record.SetValue(kLayerRecordBottom, Ext_Str::FloatToDotStrFixed(2, layer.Bottom()));
  record.SetValue(kLayerRecordDescription, layer.Description());
  record.SetValue(kLayerRecordGroundUnit, layer.GroundUnit());
}

bool TSClass_UGL_Borehole::CalulateLayerSelection(const String& condition, double depth) const {
  const TSClass_UGL_Layer* layer = LayerData() ? LayerData()->FindMainLayerByDepth(depth) : nullptr;
  if (!layer) return false;
  const TSClass_UGL_Conf* configuration = UGL_Config();
  if (!configuration) return false;
  StavixPtr<TSClass_TableStructure> structure = configuration->CreateLayerTableStructure(false);
  if (!structure) return false;
  StavixPtr<TSClass_Record> record = TS_Stavix::CreateRoot<TSClass_Record>();
  FillOutLayerRecord(*layer, *record);
  return IsRecordConditionTrueDefault(condition, record.get(), structure->FieldDefs());
}

// ----------------------------------------------------------------------------- layers a user adds

void TSClass_UGL_Layer::AfterUserAddCollectionItem() {
  inherited::AfterUserAddCollectionItem();
  const auto* sample = dynamic_cast<const TSClass_UGL_Sample*>(ParentSample());
  if (!sample) return;
  if (ParentStavix && ParentStavix->IndexOf(this) == 0 && sample->ParentStavix) {
    const int index = sample->ParentStavix->IndexOf(sample);
    const auto* before =
        index > 0 ? dynamic_cast<const TSClass_UGL_Sample*>(sample->ParentStavix->ObjectAt(index - 1)) : nullptr;
    const auto* data = before ? dynamic_cast<const TSClass_UGL_LayerData*>(before->LayerData()) : nullptr;
    const TSClass_UGL_Layers* layers = data ? data->UGL_Layers() : nullptr;
    if (layers && layers->Count() > 0) {
      AssignClass(layers->Item(layers->Count() - 1));
      // the copy is a layer of its own
      RefreshGUIDS();
    }
  }
  if (TSClass_UGL_SubLayers* subs = UGL_SubLayers()) subs->FreeAll();  // sample layers have none
  SetBottom(sample->SampleBottom - sample->SampleTop);
}

// ----------------------------------------------------------------------------- clipboard

void TSClass_UGL_Layer::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  if (insertOption != tclpo_PasteClass || !clipClass) return inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  // the pasted layer replaces this one as it is: it is no new layer of the
  // collection, so nothing of a newly added layer is applied
  AssignClass(clipClass);
  if (IsSampleLayer())
    if (TSClass_UGL_SubLayers* subs = UGL_SubLayers()) subs->FreeAll();
}

void TSClass_UGL_GroundType::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  FRuntimeClassNameDescription.clear();
  FRuntimeClassNameDone = false;
}

void TSClass_UGL_Borehole::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  info.ClipboardInfo &= TClipInsertOptions(~kPasteOptions);
  info.ClassChangeMsg = 0;
}

void TSClass_UGL_ObjectGroundDescription::GetClipboardInfo(const TS_ClassInfo* clipClass,
                                                           TTS_ClipboardInfo& info) const {
  if (const TSClass_UGL_Boreholes* boreholes = UGL_Boreholes())
    boreholes->GetClipboardInfo(clipClass, info);
  else
    inherited::GetClipboardInfo(clipClass, info);
}

void TSClass_UGL_Sample::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  info.ClipboardInfo &= TClipInsertOptions(~kPasteOptions);
  info.ClassChangeMsg = 0;
}

void TSClass_UGL_Samples::GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const {
  inherited::GetClipboardInfo(clipClass, info);
  info.ClipboardInfo &= TClipInsertOptions(~kPasteOptions);
}

}  // namespace stavix
