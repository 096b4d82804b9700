/*
 * Registers five classes of picture settings and gives their properties default values. Four of
 * them each describe one effect and become children of the fifth, whose own flag decides whether
 * the tree lists them. Nothing here draws; the values are only declared and preset.
 */
#include "maps/TS_PictureEffects.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PictureEffectShadow, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PictureEffectColoring, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PictureEffectVignette, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PictureEffectTransparency, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_PictureEffects, TS_Stavix)

void AddPictureEffectClasses() {
  // Later calls find the flag set and register nothing twice.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const TS_ClassInfo* cls :
         {&TSClass_PictureEffectShadow::StaticClassInfo(), &TSClass_PictureEffectColoring::StaticClassInfo(),
          &TSClass_PictureEffectVignette::StaticClassInfo(), &TSClass_PictureEffectTransparency::StaticClassInfo(),
          &TSClass_PictureEffects::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

void TSClass_PictureEffectShadow::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyInt16>(2)) SetXOffset(20);
  if (InitProperty<TS_PropertyInt16>(3)) SetYOffset(20);
  // The editor shows the inverse: 200 appears as 255 - 200 = 55 through GUIAlpha.
  if (InitProperty<TS_PropertyByte>(4)) SetAlpha(200);
  InitProperty<TS_PropertyInt32>(5);
}

String TSClass_PictureEffectShadow::GetUserClassName() const { return GetMessage(8851); }

void TSClass_PictureEffectColoring::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyByte>(3)) SetSaturation(239);
  InitProperty<TS_PropertyInt16>(4);
}

String TSClass_PictureEffectColoring::GetUserClassName() const { return GetMessage(8863); }

void TSClass_PictureEffectVignette::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyInt16>(2)) SetDimension(10);
}

String TSClass_PictureEffectVignette::GetUserClassName() const { return GetMessage(8872); }

void TSClass_PictureEffectTransparency::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The stored scale runs against the shown one, so this default appears as 255 - 255 = 0.
  if (InitProperty<TS_PropertyByte>(2)) SetTransparency(255);
}

String TSClass_PictureEffectTransparency::GetUserClassName() const { return GetMessage(4916); }

void TSClass_PictureEffects::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The second argument is the place in the tree and differs from the ident: transparency comes
  // first, then coloring, shadow and vignette.
  InitStavixClass<TSClass_PictureEffectShadow>(2, 3);
  InitStavixClass<TSClass_PictureEffectColoring>(3, 2);
  InitStavixClass<TSClass_PictureEffectVignette>(4, 4);
  InitStavixClass<TSClass_PictureEffectTransparency>(5, 1);
}

String TSClass_PictureEffects::GetUserClassName() const { return GetMessage(8849); }

void TSClass_PictureEffects::TreeViewUI_CreateChildNodes() {
  // Switching the effects off only hides the children; their objects and values stay.
  if (!UseEffects()) return;
  inherited::TreeViewUI_CreateChildNodes();
}

}  // namespace stavix
