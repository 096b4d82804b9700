// Shared pieces of the site-plan tests: the class registration and a site
// plan stand-in that owns a scene list.
#pragma once

#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_SitePlanFrame.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SitePlanScenes.h"

namespace stavix::sitetest {

inline void Prepare() {
  EnsureMessageTablesLoaded();
  SetUserLanguageValue(TResourceLanguage::sstr_english);
  RegisterAllClassTables();
  AddMapClasses();
}

// The site plan as the parameters see it: its scenes, whether it has
// objects, and how often a grid fit was passed on.
struct FakeSitePlan : ISitePlanModel {
  StavixPtr<TSClass_SitePlanScenes> Scenes = TS_Stavix::CreateRoot<TSClass_SitePlanScenes>();
  bool HasObjects = false;
  int ParametersChanged = 0;
  std::vector<TSClass_SitePlanScene*> LayerChecks, Deleted;

  TSClass_SitePlanScenes* SitePlanScenes() const override { return Scenes.get(); }
  bool SitePlanHasObjects() const override { return HasObjects; }
  void CheckSitePlanLayers(TSClass_SitePlanScene* scene) override { LayerChecks.push_back(scene); }
  void SitePlanSceneBeforeDelete(TSClass_SitePlanScene* scene) override { Deleted.push_back(scene); }
  void QView_ParametersChanged() override { ++ParametersChanged; }

  // The map-frame scene's grid counts n steps on the shorter side.
  void UseGridStepCount(int16_t n) {
    for (int i = 0; i < Scenes->SceneCount(); ++i)
      if (TSClass_SitePlanFrame* frame = Scenes->Scene(i)->FrameObject()) {
        frame->Grid()->SetUseStepCount(true);
        frame->Grid()->SetStepCount(n);
      }
  }
};

}  // namespace stavix::sitetest
