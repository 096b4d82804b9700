// The picture effect classes: their defaults, the editor's inverted
// opacities, and their round trip through the binary stream and class XML.
#include <gtest/gtest.h>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/TS_PictureEffects.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// The first test pins down defaults, inverted values and labels; the second changes values and
// expects them back from both storage formats.
class PictureEffects : public ::testing::Test {
 protected:
  // Runs before each test, because the objects are created through the class registry.
  void SetUp() override { EnsureMapClasses(); }
};

// The editor's value is 255 minus the stored one: a shadow alpha of 200 shows as 55, and setting
// 255 in the editor stores 0.
TEST_F(PictureEffects, NewEffectsHaveTheirDefaultsAndTheEditorSeesInvertedOpacities) {
  auto effects = TS_Stavix::CreateRoot<TSClass_PictureEffects>();
  EXPECT_FALSE(effects->UseEffects());
  TSClass_PictureEffectShadow* shadow = effects->EffectShadow();
  ASSERT_NE(shadow, nullptr);
  EXPECT_EQ(shadow->XOffset(), 20);
  EXPECT_EQ(shadow->YOffset(), 20);
  EXPECT_EQ(shadow->Alpha(), 200);
  EXPECT_EQ(shadow->GUIAlpha(), 55);
  shadow->SetGUIAlpha(255);
  EXPECT_EQ(shadow->Alpha(), 0);
  TSClass_PictureEffectTransparency* t = effects->EffectTransparency();
  EXPECT_EQ(t->Transparency(), 255);
  EXPECT_EQ(t->GUITransparency(), 0);
  // The same inversion in the writing direction: 255 - 55 = 200. The default of 255 therefore
  // reads as 0 in the editor.
  t->SetGUITransparency(55);
  EXPECT_EQ(t->Transparency(), 200);
  EXPECT_EQ(effects->EffectColoring()->Saturation(), 239);
  EXPECT_EQ(effects->EffectVignette()->Dimension(), 10);
  // shown in the tree: transparency, colouring, shadow, vignette
  EXPECT_EQ(effects->EffectTransparency()->SortID, 1);
  EXPECT_EQ(effects->EffectColoring()->SortID, 2);
  EXPECT_EQ(effects->EffectShadow()->SortID, 3);
  EXPECT_EQ(effects->EffectVignette()->SortID, 4);
  // Pairs each object with its expected label and change message. The base class pointer lets one
  // loop ask the parent and its four effects alike.
  struct Name {
    TS_Stavix* object;
    const char16_t* name;
    uint16_t change;
  } names[] = {{effects.get(), u"Effects", 216},
               {effects->EffectShadow(), u"Shadow", 217},
               {effects->EffectColoring(), u"Coloring", 218},
               {effects->EffectVignette(), u"Vignette", 219},
               {effects->EffectTransparency(), u"Transparency", 220}};
  for (const auto& n : names) {
    EXPECT_EQ(n.object->GetUserClassName(), n.name);
    EXPECT_EQ(n.object->GetClassChangeMsg(), n.change);
  }
}

TEST_F(PictureEffects, TheClassesAreRegisteredAndRoundTripThroughStreamAndClassXML) {
  // The type is spelled out for the first pair only; the list takes it from there, and the other
  // entries can be plain braces.
  for (const auto& [id, name] : {std::pair<uint16_t, const char16_t*>{894, u"TSClass_PictureEffects"},
                                 {895, u"TSClass_PictureEffectShadow"},
                                 {847, u"TSClass_PictureEffectColoring"},
                                 {896, u"TSClass_PictureEffectVignette"},
                                 {1167, u"TSClass_PictureEffectTransparency"}}) {
    // The object is built from the number alone, so an id that moved to another class would show
    // up in the name compared below.
    StavixPtr<TS_Stavix> o = TS_Stavix::CreateStavixClassByID(id);
    ASSERT_NE(o, nullptr) << id;
    EXPECT_EQ(o->ClassName(), name);
  }
  auto effects = TS_Stavix::CreateRoot<TSClass_PictureEffects>();
  // The new values differ from the defaults where those are known, such as -7 against 20 for the X
  // offset, so a value lost on the way cannot pass unnoticed. Negative numbers also test the sign.
  effects->SetUseEffects(true);
  effects->EffectShadow()->SetDrawShadow(true);
  effects->EffectShadow()->SetXOffset(-7);
  effects->EffectShadow()->SetColor(0x123456);
  effects->EffectColoring()->SetHue(12);
  effects->EffectColoring()->SetBrightness(-30);
  effects->EffectVignette()->SetDimension(33);
  effects->EffectTransparency()->SetTransparency(9);
  // Shared by both formats, so they are held to the same result. YOffset was not touched and must
  // come back as its default of 20.
  auto check = [](const TSClass_PictureEffects& e) {
    EXPECT_TRUE(e.UseEffects());
    EXPECT_TRUE(e.EffectShadow()->DrawShadow());
    EXPECT_EQ(e.EffectShadow()->XOffset(), -7);
    EXPECT_EQ(e.EffectShadow()->YOffset(), 20);
    EXPECT_EQ(e.EffectShadow()->Color(), 0x123456);
    EXPECT_EQ(e.EffectColoring()->Hue(), 12);
    EXPECT_EQ(e.EffectColoring()->Brightness(), -30);
    EXPECT_EQ(e.EffectVignette()->Dimension(), 33);
    EXPECT_EQ(e.EffectTransparency()->Transparency(), 9);
  };
  TStavixStream s;
  effects->SaveStavixClassToStream(s);
  auto fromStream = TS_Stavix::CreateRoot<TSClass_PictureEffects>();
  // Reading uses a second stream over a copy of the bytes, so it does not depend on where writing
  // left the position of the first.
  TStavixStream in{Bytes(s.Data())};
  fromStream->LoadStavixClassFromStream(in);
  check(*fromStream);
  auto fromXML = TS_Stavix::CreateRoot<TSClass_PictureEffects>();
  // Starts again from a fresh object with default values, so nothing from the stream round trip
  // can help the XML one.
  fromXML->LoadFromClassXMLString(effects->SaveToClassXMLString());
  check(*fromXML);
}

}  // namespace
