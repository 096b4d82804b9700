// Set-up shared by the tests of single graphic elements on a test document:
// messages in English, the class tables, the element classes, the test
// document class Document and the test group, and the style palettes.
#pragma once

#include <gtest/gtest.h>

#include <mutex>

#include "TestElementGroup.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_PenBrushStyles.h"

namespace stavix {

// Messages in English, the class tables, the element classes and the style
// palettes (FreeStylePalettes undoes the last).
inline void PrepareElementTests() {
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  RegisterAllClassTables();
  AddGraphicElementClasses();
  CreateStylePalettes();
}

template <class Document>
class ElementTestFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareElementTests();
    static std::once_flag once;
    std::call_once(once, [] {
      AddImplementedClass(Document::StaticClassInfo());
      AddImplementedClass(TestElementGroup::StaticClassInfo());
    });
  }
  void TearDown() override { FreeStylePalettes(); }
};

}  // namespace stavix
