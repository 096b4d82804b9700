/*
 * Builds the borehole's input mask from the fields of BHHEAD and registers it for the type
 * BOREHOLE. Mask, file name and registration are tied together by the one descriptor
 * kDemoBoreholeMask. Because the rows follow the table structure, a field added to BHHEAD gets its
 * row without a change here.
 */
#include "DemoMasks.h"

#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_String.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_Mask.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

void WriteDemoInputMasks(const String& syslib, const TSClass_ObjectTypeDefinitions& objectTypes) {
  const TSClass_TableStructure* head = objectTypes.TableStructures()->TableStructureByDescriptor(u"BHHEAD");
  // A missing BHHEAD is no error: the mask is then written without rows, and still registered.
  const TSClass_FieldDefs* fields = head ? head->FieldDefs() : nullptr;

  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  mask->SetDescriptor(kDemoBoreholeMask);
  mask->SetName(u"Borehole data");
  mask->CaptionLocalizeStrings()->AddString(TResourceLanguage::sstr_english, u"Borehole data");
  auto* page = static_cast<TSClass_MaskPage*>(mask->MaskPages()->AddClassToCollection(TSClass_MaskPage::StaticClassInfo()));
  page->CaptionLocalizeStrings()->AddString(TResourceLanguage::sstr_english, u"General");
  // One row per field: its long name as the label, an edit field beside it.
  const int count = fields ? fields->Count() : 0;
  for (int i = 0; i < count; ++i) {
    const TSClass_FieldDef* f = fields->Field(i);
    // Rows are 26 apart and 21 high, which leaves a gap of 5: the fields start at 10, 36, 62 and
    // so on.
    const int16_t top = int16_t(10 + 26 * i);
    auto* label = static_cast<TSClass_MaskItem_Label*>(
        page->MaskItems()->AddClassToCollection(TSClass_MaskItem_Label::StaticClassInfo()));
    label->Position()->SetBounds(10, top, 120, 21);
    // A field without a long name is labelled with its field name, so no label stays empty.
    label->LabelLocalizeStrings()->AddString(TResourceLanguage::sstr_english,
                                             f->Field_Long().empty() ? f->Field_Name() : f->Field_Long());
    auto* edit = static_cast<TSClass_MaskItem_Edit*>(
        page->MaskItems()->AddClassToCollection(TSClass_MaskItem_Edit::StaticClassInfo()));
    edit->Position()->SetBounds(140, top, 240, 21);
    edit->SetFieldName(f->Field_Name());
    if (f->Field_TypeC() == u"N") {
      // numbers: as many digits as the field holds
      edit->SetValidationType(TVAL_VType::VRealV);
      TSClass_MaskItem_EditValidFloat* v = edit->EditValidFloat();
      const int dec = f->Field_Dec();
      // The field length includes the decimal point, so length 8 with 2 decimals leaves 8 - 2 - 1
      // = 5 digits before it, and length 6 without decimals leaves all 6. The clamp keeps at least
      // one digit.
      v->SetMaxPreDecimals(uint8_t(std::clamp(f->Field_Len() - dec - (dec > 0 ? 1 : 0), 1, 30)));
      v->SetMaxDecimals(uint8_t(dec));
      v->SetSigned(true);
    }
    if (f->Field_Name() == u"SHORTNAME") edit->SetRequired(true);
  }
  mask->SetWidth(400);
  // Ten fields give 280, and the last row ends at 265. An empty mask is as high as one with a
  // single row, 46.
  mask->SetHeight(int16_t(20 + 26 * std::max(count, 1)));
  mask->SaveStavixClassToFile(ToUtf8(syslib + kDemoBoreholeMask + u".SBM"));

  auto registration = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  auto* item = static_cast<TSClass_InputMaskRegistrationItem*>(registration->RegistrationItems()->AddClassToCollection(
      TSClass_InputMaskRegistrationItem::StaticClassInfo()));
  item->SetDescriptor(kDemoBoreholeMask);
  item->SetDisplayNameCLDefault(u"Borehole data");
  item->SetMaskType(TStavixMaskType::smaskt_GeneralData);
  item->SetIsPrimaryMask(true);
  // The mask is entered under its descriptor, which must be the one set on the mask and on the
  // item above.
  registration->AddToMaskLists(u"BOREHOLE", kDemoBoreholeMask);
  registration->SaveInputMaskRegistration(syslib);
}

}  // namespace stavix
