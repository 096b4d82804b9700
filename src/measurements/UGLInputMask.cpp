/*
 * Turns a computed layout into a mask object with a single page and makes that builder available
 * to the configurations through a hook. The builder sets up the mask and its page first, then
 * appends one mask item per layout item in layout order, so the page owns what the loop fills in.
 * The registration has to run before a configuration asks for a mask through the hook.
 */
#include "measurements/UGLInputMask.h"

#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_Mask.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldValidate.h"
#include "objects/TS_UGLConfig.h"

namespace stavix {

StavixPtr<TSClass_Mask> BuildUGLInputMask(const TUGLMaskLayout& layout) {
  using K = TUGLMaskItem::TKind;
  using RL = TResourceLanguage;
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  mask->SetDescriptor(layout.Descriptor);
  mask->SetName(layout.Name);
  mask->CaptionLocalizeStrings()->SetString(RL::sstr_english, layout.Name);
  auto* page = static_cast<TSClass_MaskPage*>(mask->MaskPages()->AddClassToCollection(TSClass_MaskPage::StaticClassInfo()));
  page->CaptionLocalizeStrings()->SetString(RL::sstr_english, layout.PageCaption);
  TSClass_MaskItems* items = page->MaskItems();
  for (const TUGLMaskItem& it : layout.Items) {
    // The mask stores 16-bit positions, so layout values have to stay within -32768 to 32767.
    const auto l = int16_t(it.Left), t = int16_t(it.Top), w = int16_t(it.Width), h = int16_t(it.Height);
    switch (it.Kind) {
      case K::Header: {
        TSClass_MaskItem_Label* label = nullptr;
        // A given heading is copied with its own settings, and only its bounds and heading flag
        // are then overwritten; anything that is not a label gets a fresh one instead.
        if (it.HeaderLabel && it.HeaderLabel->Is<TSClass_MaskItem_Label>())
          label = static_cast<TSClass_MaskItem_Label*>(items->AddClassCopyToCollection(*it.HeaderLabel));
        else
          label = static_cast<TSClass_MaskItem_Label*>(items->AddClassToCollection(TSClass_MaskItem_Label::StaticClassInfo()));
        label->Position()->SetBounds(l, t, w, h);
        label->IsGroundDescriptionHeader = true;
        break;
      }
      case K::Label: {
        auto* label =
            static_cast<TSClass_MaskItem_Label*>(items->AddClassToCollection(TSClass_MaskItem_Label::StaticClassInfo()));
        label->Position()->SetBounds(l, t, w, h);
        if (it.Names) label->LabelLocalizeStrings()->AssignClass(it.Names);
        // Set after the copy of Names, so the layout's EnglishName is what stands under English
        // even when Names brings its own.
        label->LabelLocalizeStrings()->SetString(RL::sstr_english, it.EnglishName);
        break;
      }
      case K::Edit: {
        auto* edit =
            static_cast<TSClass_MaskItem_Edit*>(items->AddClassToCollection(TSClass_MaskItem_Edit::StaticClassInfo()));
        edit->Position()->SetBounds(l, t, w, h);
        edit->SetFieldName(it.FieldName);
        edit->SetEnabled(true);
        if (it.Dictionary.empty()) {
          edit->SetValidationType(TVAL_VType::VNoV);
        } else {
          // An edit item with a dictionary validates against it and accepts several codes; without
          // one it has no validation.
          edit->SetValidationType(TVAL_VType::VDictV);
          edit->EditValidDictionary()->SetDictionaryInputType(TVAL_InpFldType::TVQC_Multi);
        }
        break;
      }
    }
  }
  mask->SetWidth(int16_t(layout.Width));
  mask->SetHeight(int16_t(layout.Height));
  return mask;
}

void RegisterUGLInputMaskBuilder() {
  UGLConfigHooks().BuildInputMask = [](const TUGLMaskLayout& layout) -> StavixPtr<TS_Stavix> {
    // release() hands the mask from the typed pointer to the base-class pointer, leaving one
    // owner.
    return StavixPtr<TS_Stavix>(BuildUGLInputMask(layout).release());
  };
}

}  // namespace stavix
