// Small persistent value classes: a single string, texts per language
// (localised strings) and a collection of objects of any class.
#pragma once

#include <functional>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

// Services of the graphics area that localised strings use.
struct TS_LocalizeLanguageHooks {
  // The language set for data input when one is set, else the user-interface
  // language: the graphics area registers its active language at start-up;
  // unregistered (tools, tests of lower areas) the core answers the same.
  std::function<TResourceLanguage()> ActiveLanguage;
};
TS_LocalizeLanguageHooks& LocalizeLanguageHooks();
// The registered active language, or the interim answer.
TResourceLanguage ActiveLanguage();

// One string: property 1 StringValue, which is also its user class name.
class TSClass_String : public TS_Stavix {
  STAVIX_CLASS(TSClass_String, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return StringValue(); }
  String StringValue() const { return GetPVString(1); }
  void SetStringValue(const String& v) { SetPVString(1, v); }
};

// The text of one language: property 1 Language (byte), property 2 Content.
class TSClass_LocalizeString : public TS_Stavix {
  STAVIX_CLASS(TSClass_LocalizeString, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  // Items match by language in a comparison.
  bool CollectionCompareItemID(String& id) const override;
  uint8_t Language() const { return GetPVByte(1); }
  void SetLanguage(TResourceLanguage lang) { SetPVByte(1, uint8_t(lang)); }
  String Content() const { return GetPVString(2); }
  void SetContent(const String& text) { SetPVString(2, text); }
};

// Texts per language: a collection of TSClass_LocalizeString whose order does not matter.
class TSClass_LocalizeStrings : public TS_Stavix {
  STAVIX_CLASS(TSClass_LocalizeStrings, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 369; }
  uint16_t GetClassChangeMsg() const override { return 201; }
  int32_t GetHiddenResourceLanguage() const override;
  // The translations show as nodes only in a comparison.
  void TreeViewUI_CreateChildNodes() override;

  // Appends a new item.
  void AddString(TResourceLanguage lang, const String& text);
  // An empty text frees the language's item; otherwise sets it or appends one.
  void SetString(TResourceLanguage lang, const String& text);
  // The text of the language, empty when there is none.
  String GetString(TResourceLanguage lang) const;
  // Language 0 is the user language; falls back to English, German, the first text.
  String GetUIString(TResourceLanguage lang) const;
  String BuildUIString(TResourceLanguage defaultLanguage, const String& defaultText) const;
  // The same for the data-input language.
  String BuildIPString(TResourceLanguage defaultLanguage, const String& defaultText) const;
  // Sets the texts of the message in the languages 1 to 11.
  void SetupFromResource(uint16_t messageId);
  // The texts are multi-line (input-mask help and publication texts).
  bool MemoContent() const;

 private:
  TSClass_LocalizeString* ItemOf(TResourceLanguage lang) const;
};

// A collection of objects of any registered class.
class TSClass_StavixCollection : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCollection, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Cannot be copied or pasted.
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override {
    (void)clipClass;
    info = TTS_ClipboardInfo{};
  }
  String GetUserClassName() const override { return String(); }
  int32_t GetClassImageIndex() const override { return 58; }
  // Appends one TSClass_String per line.
  void BuildStringCollection(const std::vector<String>& lines);
};

// The nearest ancestor whose class is (or derives from) the class registered
// under the id; nil when there is none or the id is not registered.
TS_Stavix* FindAncestorOfClassID(const TS_Stavix* o, uint16_t classId);

// Adds the value-list classes (and the comparison result root) to the implemented classes.
void AddCoreValueListClasses();

}  // namespace stavix
