/*
 * Resets and copies the records that carry a validation result and its dictionary restriction,
 * turns an error number into a message, and underlines misspelt words. A validation fills the
 * fields of TTS_ValidInfo directly; the message and the visible object are then worked out from
 * those fields on demand.
 */
#include "core/TS_ValidInfo.h"

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

void TDictionaryQueryRestriction::Clear() {
  ClassNodes.clear();
  CodeStartsWith.clear();
  InputCategory.clear();
  InputCategoryName.clear();
  EmptyClass = false;
  InputCategoryWarning = false;
}

void TDictionaryQueryRestriction::Assign(const TDictionaryQueryRestriction& source) {
  ClassNodes = source.ClassNodes;
  CodeStartsWith = source.CodeStartsWith;
  InputCategory = source.InputCategory;
  InputCategoryName = source.InputCategoryName;
  EmptyClass = source.EmptyClass;
}

void TTS_ValidInfo::Clear() {
  // Several fields do not start at zero: the index is -1, InFieldLayerSEP1Dict is 2, and
  // WithShowMessage and IsValid are true.
  InFieldIndex = -1;
  InFieldLongName.clear();
  InFieldMaxLen = 0;
  InFieldDictionary.clear();
  InFieldDictionaryRestriction.Clear();
  InFieldLayerSEP1 = false;
  InFieldLayerSEP1Dict = 2;
  InLayerValidType = TTS_ValidLayerType::rt_standard;
  InLayerSubLayer = false;
  InLayerTop = InLayerBottom = 0;
  InLayerFieldData.clear();
  MaskPageIdx = MaskEntryIdx = 0;
  CheckReadOnlyFields = ValidateImportData = false;
  WithShowMessage = true;
  IsValid = true;
  InvalidEmpty = false;
  // Only the reference is dropped; the object belongs to others.
  InvalidClass = nullptr;
  ErrorMessage.clear();
  ErrorStart = ErrorLength = ErrorNumber = ErrorNumber2 = 0;
  ErrorChar = 0;
  ErrorNode = 0;
  ErrorRelNode = nullptr;
  ErrorExtInfo.clear();
}

TS_Stavix* TTS_ValidInfo::FindVisibleInvalidClass() const {
  return InvalidClass ? InvalidClass->TreeViewUI_FindVisibleClass() : nullptr;
}

String TTS_ValidInfo::ValidMessageByErrorNumber() const {
  // These two messages have a placeholder, so ErrorChar or InFieldMaxLen must be set before the
  // call.
  if (ErrorNumber == 1855) return GetMessageFmt(1855, {String(1, ErrorChar)});
  if (ErrorNumber == 8894) return GetMessageFmt(8894, {InFieldMaxLen});
  return GetMessage(uint16_t(ErrorNumber));
}

void TStavixEditSpellChecker::DrawSpellElements(TSpellDrawContext& dc, const TRectI& b) const {
  for (const auto& e : FSpellElements) {
    // The mark starts where the text before the error ends. If that text is 40 wide, the error 25
    // and b.Left 10, the line runs from 50 to 75. A negative position counts as 0, and one past
    // the end measures the whole content.
    int32_t x = dc.TextWidth(StringView(FContent).substr(0, size_t(std::max(0, e->ErrorPosition))));
    int32_t w = dc.TextWidth(e->ErrorString);
    uint32_t rgb = e->ErrorType == 0 ? 0xFF0000u : ((75u << 16) | (172u << 8) | 198u);
    dc.DrawLine(b.Left + x, b.Top + 1, b.Left + x + w, b.Top + 1, rgb);
  }
}

}  // namespace stavix
