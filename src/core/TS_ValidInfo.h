// The record a validation fills when it finds an invalid value, the
// restriction of a dictionary query it carries, and the spell marks of an
// edit control.
#pragma once

#include <memory>
#include <vector>

#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;

class TDictionaryQueryRestriction {
 public:
  TDictionaryQueryRestriction() { Clear(); }
  void Clear();
  void Assign(const TDictionaryQueryRestriction& source);
  String ClassNodes, CodeStartsWith, InputCategory, InputCategoryName;
  bool EmptyClass = false, InputCategoryWarning = false;
};

enum class TTS_ValidLayerType : uint8_t { rt_standard, rt_sep3, rt_ka4 };

class TTS_ValidInfo {
 public:
  TTS_ValidInfo() { Clear(); }
  void Clear();
  // The nearest object from InvalidClass upwards that a tree view shows.
  TS_Stavix* FindVisibleInvalidClass() const;
  String ValidMessageByErrorNumber() const;

  int32_t InFieldIndex = -1;
  String InFieldLongName;
  int32_t InFieldMaxLen = 0;
  String InFieldDictionary;
  TDictionaryQueryRestriction InFieldDictionaryRestriction;
  bool InFieldLayerSEP1 = false;
  int32_t InFieldLayerSEP1Dict = 2;
  TTS_ValidLayerType InLayerValidType = TTS_ValidLayerType::rt_standard;
  bool InLayerSubLayer = false;
  double InLayerTop = 0, InLayerBottom = 0;
  String InLayerFieldData;
  int32_t MaskPageIdx = 0, MaskEntryIdx = 0;
  bool CheckReadOnlyFields = false, ValidateImportData = false;
  bool WithShowMessage = true;
  bool IsWarning = false;  // not reset by Clear
  bool IsValid = true;
  bool InvalidEmpty = false;
  TS_Stavix* InvalidClass = nullptr;  // weak
  String ErrorMessage;
  int32_t ErrorStart = 0, ErrorLength = 0, ErrorNumber = 0, ErrorNumber2 = 0;
  char16_t ErrorChar = 0;
  int32_t ErrorNode = 0;
  void* ErrorRelNode = nullptr;
  String ErrorExtInfo;
};

class TSpellElement {
 public:
  TSpellElement(int32_t errorPosition, String errorString, int32_t errorType)
      : ErrorPosition(errorPosition), ErrorType(errorType), ErrorString(std::move(errorString)) {}
  int32_t ErrorPosition;
  int32_t ErrorType;
  String ErrorString;
};

// What drawing the spell marks needs of a device context.
class TSpellDrawContext {
 public:
  virtual ~TSpellDrawContext() = default;
  virtual int32_t TextWidth(StringView text) = 0;
  // A solid line one pixel wide in the colour (RGB); the previous pen is kept.
  virtual void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t rgb) = 0;
};

struct TRectI {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TStavixEditSpellChecker {
 public:
  String FContent;
  int32_t FCursorPos = 0;
  std::vector<std::unique_ptr<TSpellElement>> FSpellElements;
  void DrawSpellElements(TSpellDrawContext& dc, const TRectI& textUnderlineBounds) const;
};

}  // namespace stavix
