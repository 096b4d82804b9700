// The legend share of the borehole log element: the signs of its layers,
// sub-layers, components, plasticity marks and filters, and the items of
// the sample, groundwater and special columns of its graphic group.
#include <cstdint>

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawLogColumn.h"
#include "boreholelogs/TS_LegendItems.h"
#include "boreholelogs/TS_LogSettings.h"
#include "boreholelogs/TS_LogSubLayers.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_SignOutLine.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

namespace {

// The kind sets the neighbour columns are asked for.
constexpr uint32_t kLegendKindConsistency = 1u << uint32_t(TLegendItemType::legit_Consistency);
// Each set holds a single kind, its bit placed by the value of the enumerator, so one request
// fills one collection. A kind of value 3 would give 1u << 3 = 8. The scheme holds for values
// below 32, since a wider shift of a 32-bit value is undefined.
constexpr uint32_t kLegendKindSamples = 1u << uint32_t(TLegendItemType::legit_Samples);
constexpr uint32_t kLegendKindGroundwater = 1u << uint32_t(TLegendItemType::legit_Groundwater);
// The separator of the texts that compaction joins.
constexpr char16_t kLegendLineSeparator[] = u"\r\n";

}  // namespace

// Rebuilds the legend from the pictures CreateLayerPictures left behind, so that method has to run
// first; it also settles FSignMergeTRC, which decides where the sub signs go. Main signs go
// straight into the legend, the other groups gather in side collections and are appended at the
// end.
void TSClass_DrawLog::LEGEND_FinalCalculation() {
  if (!FLegendItems) FLegendItems = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  TSClass_LegendItems& items = *FLegendItems;
  // Emptied before the check below, so a log without layer pictures ends with an empty legend and
  // not with the items of an earlier run.
  items.FreeAll();
  if (!FLayerPics || FLayerPics->Count() == 0) return;

  // Separate collections let each group be reduced by itself and keep its place in the legend,
  // whatever order the items are found in.
  StavixPtr<TSClass_LegendItems> merged = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  StavixPtr<TSClass_LegendItems> components = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  StavixPtr<TSClass_LegendItems> consistency = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  StavixPtr<TSClass_LegendItems> samples = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  StavixPtr<TSClass_LegendItems> groundwater = TS_Stavix::CreateRoot<TSClass_LegendItems>();
  StavixPtr<TSClass_LegendItems> filters = TS_Stavix::CreateRoot<TSClass_LegendItems>();

  String signTable, symbolTable;
  GetSignSymbolTables(signTable, symbolTable);
  const TSClass_Log* log = LogParams();
  TSClass_SubLayers* subLayers = log->LogLayers()->SubLayers();
  const TSClass_LogPlasticity* plasticity = log->LogGraphic()->LogSpecialElements()->LogPlasticity();
  // May be null. Only the component block needs it, so the signs of the layers still reach the
  // legend without a location.
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  const bool drawSubLayers = subLayers->DrawSubLayers();

  for (int p = 0; p < FLayerPics->Count(); ++p) {
    const TSVO_LayerPic& pic = (*FLayerPics)[p];
    const TLayerSign& sign = pic.FillSign;
    // The stored count and the real length are both limits: a count of 3 with two entries stops
    // after k = 1.
    for (int32_t k = 0; k < sign.MainLegendSignsC && k < int32_t(sign.MainLegendSigns.size()); ++k)
      items.AddSignOutLineItem(sign.MainLegendSigns[size_t(k)].LegendText, TLegendItemType::legit_LayerMainSign,
                               signTable, sign.MainLegendSigns[size_t(k)]);
    if (drawSubLayers && pic.SubPics) {
      for (int c = 0; c < pic.SubPics->Count(); ++c) {
        const TSVO_ComponentPic& component = (*pic.SubPics)[c];
        // A sub-layer contributes its first main sign alone; with a count of 0 there is none to
        // read.
        if (component.FillSign.MainLegendSignsC < 1) continue;
        items.AddSignOutLineItem(component.FillSign.MainLegendSigns[0].LegendText,
                                 TLegendItemType::legit_LayerMainSign, signTable, component.FillSign.MainLegendSigns[0]);
      }
    }
    for (int32_t k = 0; k < sign.SubLegendSignsC && k < int32_t(sign.SubLegendSigns.size()); ++k) {
      const TLegendSign& legendSign = sign.SubLegendSigns[size_t(k)];
      // With dlogst_nen the sub signs are listed like main signs, with dlogst_merge they go to
      // their own group. With another value they leave no legend item.
      if (FSignMergeTRC == TLayerSignType::dlogst_nen) {
        items.AddSignOutLineItem(legendSign.LegendText, TLegendItemType::legit_LayerMainSign, signTable, legendSign);
      } else if (FSignMergeTRC == TLayerSignType::dlogst_merge) {
        TSClass_SignOutLine* outline =
            merged->AddSignOutLineItem(legendSign.LegendText, TLegendItemType::legit_LayerSubSign, signTable, legendSign);
        // the sub sign stands as the help sign of a vector sign of the table
        StavixPtr<TSClass_GraphicSign> fresh = TS_Stavix::CreateRoot<TSClass_GraphicSign>();
        TSClass_GraphicSign* graphicSign = outline->Sign();
        // The assignment comes before the settings below, which it could otherwise overwrite.
        graphicSign->AssignClass(fresh.get());
        graphicSign->SignDefs()->SetSignType(FTSL_Vector);
        graphicSign->SignDefs()->SetSignTab(signTable);
        graphicSign->SignDefs()->HelpSign()->SetIndex(uint16_t(legendSign.SignIndex1));
      }
    }
    if (drawSubLayers && FComponentPics && FComponentPics->Count() > 0 && location) {
      // The configuration is chosen by object type before the component switches are read, the
      // same order as in CreateLayerPictures.
      subLayers->SetConfigTypeByDesc(location->ObjectType());
      for (int c = 0; c < FComponentPics->Count(); ++c) {
        const TSVO_ComponentPic& component = (*FComponentPics)[c];
        // A symbol component never falls through to the area branch, not even when symbols are
        // switched off or their outline is missing.
        if (component.DrawType == TSVO_ComponentDrawType::svocdt_symbol) {
          const TSClass_SignOutLine* symbolOutline = subLayers->SymbolSignOutLine();
          if (subLayers->DrawSymbolComponents() && symbolOutline)
            components->AddComponentLegendSymbol(symbolTable, component.LegendText, component.SymbolNr,
                                                 int16_t(subLayers->SymbolXWide()), int16_t(subLayers->SymbolYWide()),
                                                 *symbolOutline);
        } else if (component.FillSign.MainLegendSignsC > 0 && subLayers->DrawAreaComponents()) {
          items.AddSignOutLineItem(component.LegendText, TLegendItemType::legit_LayerMainSign, signTable,
                                   component.FillSign.MainLegendSigns[0]);
        }
      }
    }
    if (plasticity->DrawPlasticity() && plasticity->ShowInLegend() && plasticity->LineType())
      consistency->AddConsistencyLegendSymbol(pic.Konsistenz, signTable, *plasticity->LineType());
  }

  // Filters belong to the log as a whole and not to a layer, so they are collected once, after the
  // layer loop.
  if (log->LogGraphic()->LogSpecialElements()->LogFilters()->DrawFilters() && FWellPics)
    for (int f = 0; f < FWellPics->Count(); ++f) filters->AddFilterLegendSymbol((*FWellPics)[f], signTable);

  // Inside a section object layer the neighbouring columns are not asked, and the collections are
  // reduced by another method below.
  const bool sectionObject = ElementInSectionObjectLayer();
  if (!sectionObject) {
    if (IGraphicElementGroup* group = GetGroup()) {
      for (int32_t m = 0; m < group->GroupMemberCount(); ++m) {
        TSClass_GraphicElementar* member = group->GroupMember(m);
        // The log is itself a member of its group and has to be skipped, as its own items are
        // already collected above.
        if (!member || member == this || !member->Basic()) continue;
        const uint8_t kind = member->Basic()->Ident();
        if (kind != SLOT_EGrundW && kind != SLOT_EProben && kind != SLOT_ESonder) continue;
        // These items join the plasticity marks of the log's own layers in one collection, so both
        // are reduced together.
        member->LEGEND_AddItems(kLegendKindConsistency, consistency.get());
        member->LEGEND_AddItems(kLegendKindSamples, samples.get());
        member->LEGEND_AddItems(kLegendKindGroundwater, groundwater.get());
      }
    }
  }

  // The order of this array is the order in the legend after the main signs: merged sub signs,
  // components, consistency, filters, groundwater, samples.
  TSClass_LegendItems* const parts[] = {merged.get(),  components.get(),  consistency.get(),
                                        filters.get(), groundwater.get(), samples.get()};
  if (sectionObject) {
    // The main items are reduced before the first part is appended, and each part before its own
    // turn. Equal items of two different groups are therefore not compared here.
    items.RemoveDuplicateCollectionItems();
    for (TSClass_LegendItems* part : parts) {
      part->RemoveDuplicateCollectionItems();
      items.AddCollectionClassItems(*part);
    }
  } else {
    items.Compact(kLegendLineSeparator);
    for (TSClass_LegendItems* part : parts) {
      part->Compact(kLegendLineSeparator);
      items.AddCollectionClassItems(*part);
    }
  }
}

}  // namespace stavix
