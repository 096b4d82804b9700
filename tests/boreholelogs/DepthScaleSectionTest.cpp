// The depth scale and the symbol log as templates of cross-section scenes:
// the template defaults, the default depth scales left and right of a
// section and the editor parts of their scenes.
#include <gtest/gtest.h>

#include <vector>

#include "boreholelogs/TS_DrawDepthScale.h"
#include "boreholelogs/TS_DrawSymbolLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Line.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionScenes.h"

namespace stavix {
namespace {

// Both tests run this in one process, so its calls repeat on tables that an earlier test may have
// filled. It stands before the first node a test creates.
void PrepareSectionTests() {
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  RegisterAllClassTables();
  AddMapClasses();
}

TEST(DepthScaleSection, TemplatesOfTheScenes) {
  PrepareSectionTests();
  auto scale = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  // A depth scale created on its own starts with dsdt_simple and dsc_down. The scene turns these
  // into rectangles and elevations, so the checks below fail on an object that merely got its
  // class defaults.
  scale->PrepareScene(SLOT_EMSkala);
  ASSERT_NE(scale->SceneObject(), nullptr);
  const auto* ds = scale->SceneObject()->As<TSClass_DepthScale>();
  ASSERT_NE(ds, nullptr);
  EXPECT_EQ(scale->SceneObjectType(), SLOT_EMSkala);
  EXPECT_EQ(ds->Graphic()->DrawType(), TDepthScaleDrawType::dsdt_rectangles);
  EXPECT_EQ(ds->Axis()->Direction(), TDepthScaleDirection::dsc_absolute);
  EXPECT_EQ(scale->OffsetX(), -300);
  // Pointers are compared in order: the nodes must be the scene object's own settings, not copies,
  // with the scene's SectionSceneObjects last.
  EXPECT_EQ(scale->EditorChildNodes(),
            (std::vector<TS_Stavix*>{ds->Axis(), ds->Text(), ds->Graphic(), scale->SectionSceneObjects()}));

  auto symbols = TS_Stavix::CreateRoot<TSClass_SectionScene>();
  symbols->PrepareScene(SLOT_ESonder);
  // A missing scene object becomes a null sl here, so the assertion reports it before anything is
  // dereferenced.
  const auto* sl = symbols->SceneObject() ? symbols->SceneObject()->As<TSClass_SymbolLog>() : nullptr;
  ASSERT_NE(sl, nullptr);
  EXPECT_EQ(symbols->SceneObjectType(), SLOT_ESonder);
  EXPECT_EQ(symbols->EditorChildNodes(),
            (std::vector<TS_Stavix*>{sl->SymbolLogDataSource(), sl->LineType(), symbols->SectionSceneObjects()}));
}

TEST(DepthScaleSection, DefaultDepthScalesTakeTheSectionsHeight) {
  PrepareSectionTests();
  auto list = TS_Stavix::CreateRoot<TSClass_SectionScenes>();
  list->CheckDefaultScenes();
  // Fatal on purpose: the loop reads scenes 2 and 3, the last two of four counted from 0.
  ASSERT_EQ(list->SceneCount(), 4);
  const struct {
    int Index;
    TDepthScaleTickOrientation Orientation;
  } cases[] = {{2, TDepthScaleTickOrientation::dsto_left}, {3, TDepthScaleTickOrientation::dsto_right}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Index);
    const auto* ds = list->Scene(c.Index)->SceneObject()->As<TSClass_DepthScale>();
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Text()->TickOrientation(), c.Orientation);
    // The section's height works through the user range, so both switches have to be on.
    EXPECT_TRUE(ds->Axis()->CrossSectionHeight());
    EXPECT_TRUE(ds->Axis()->UserRange());
    // the template defaults stay
    EXPECT_EQ(ds->Axis()->Direction(), TDepthScaleDirection::dsc_absolute);
    EXPECT_EQ(ds->Graphic()->DrawType(), TDepthScaleDrawType::dsdt_rectangles);
  }
}

}  // namespace
}  // namespace stavix
