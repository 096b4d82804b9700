/*
 * Checks that a new site-plan scale control reports its name, image, change message, starting
 * scale and state, and that a lookup by class id alone yields the same name and image.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_QuickViewControls.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SitePlan.h"
#include "model/ModelClasses.h"

namespace stavix {
namespace {

TEST(SitePlanScaleControlTest, TheSitePlansScaleIsDescribedLikeTheLayoutsControls) {
  EnsureMessageTablesLoaded();
  // The language is fixed before any name is read, because the test compares the literal English
  // text "Scale".
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  AddModelClasses();
  RegisterAllClassTables();
  AddLayoutClasses();
  AddMapClasses();

  auto control = TS_Stavix::CreateRoot<TSClass_QVC_SiteplanScale>();
  EXPECT_EQ(ToUtf8(control->GetUserClassName()), "Scale");
  EXPECT_EQ(control->GetClassImageIndex(), 185);
  EXPECT_EQ(control->GetClassChangeMsg(), 244);
  EXPECT_EQ(control->MapScale(), 25000);
  EXPECT_EQ(control->StateIndex, 0);

  // a control class of the maps, found by its class id
  std::vector<String> descriptions;
  String name;
  int32_t image = 0;
  // The call returns -1 here, yet still fills name and image.
  EXPECT_EQ(QVC_GetClassPortalInfo(1076, &descriptions, name, image), -1);
  EXPECT_EQ(ToUtf8(name), "Scale");
  EXPECT_EQ(image, 185);
  EXPECT_TRUE(descriptions.empty());
}

}  // namespace
}  // namespace stavix
