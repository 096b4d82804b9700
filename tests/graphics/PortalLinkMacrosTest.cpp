// The values of a portal link resolved against a location object and a
// record: every value percent-encoded, the link attribute's values escaped.
#include <gtest/gtest.h>

#include "../objects/MacroObjectFixture.h"
#include "OnePageTestDocument.h"
#include "graphics/TS_GraphicBasic.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectIDs.h"
#include "model/ModelClasses.h"

namespace stavix {
namespace {

class PortalLinkMacros : public mactest::MacroObject {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    RegisterAllClassTables();
    AddPortalLinkClasses();
    MacroObject::SetUp();
    layer = Record(u"MLAYER", {{2, u"1"}, {3, u"1.5"}, {4, u"sand & \"clay\""}});
    link = TS_Stavix::CreateRoot<TSClass_SLLink>();
    link->SetLinkType(slinkt_GetPortalPage);
    link->LinkGetPortalPage()->SetLayoutName(u"Log $PETRO$");
    link->LinkGetPortalPage()->ObjectIDs()->AddObjectID(u"$SHORTNAME$");
    link->SetHREFMacro(u"HREF=\"$STAVIXHREF$\" TITLE=\"$PETRO$\"");
  }
  TSClass_Record* layer = nullptr;
  StavixPtr<TSClass_SLLink> link;
};

TEST_F(PortalLinkMacros, ValuesComeFromTheObjectAndTheRecord) {
  TSLLinkParams p;
  ASSERT_TRUE(link->GetLinkParams(p, String(), Structure(u"MLAYER"), layer, o.get()));
  EXPECT_EQ(p.Params, u"LAYOUT=Log%20sand%20%26%20%22clay%22&ObjectID1=BH%2017");
  EXPECT_EQ(p.HREFMacro, u"HREF=\"$STAVIXHREF$\" TITLE=\"sand &amp; &quot;clay&quot;\"");

  // Without an object the record's fields still resolve.
  link->LinkGetPortalPage()->ObjectIDs()->FreeAll();
  ASSERT_TRUE(link->GetLinkParams(p, String(), Structure(u"MLAYER"), layer, nullptr));
  EXPECT_EQ(p.Params, u"LAYOUT=Log%20sand%20%26%20%22clay%22");

  // Without a record the field macro stays unresolved, still encoded.
  ASSERT_TRUE(link->GetLinkParams(p, String(), nullptr, nullptr, o.get()));
  EXPECT_EQ(p.Params.rfind(u"LAYOUT=Log%20", 0), 0u) << ToUtf8(p.Params);
  EXPECT_EQ(p.Params.find(u'$'), String::npos) << ToUtf8(p.Params);
}

// A layout element in a document with a description.
class MacroLinkElement : public TSClass_GraphicElementar {
  STAVIX_CLASS(MacroLinkElement, TSClass_GraphicElementar)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_GraphicBasic>(1);
  }
};
STAVIX_IMPLEMENT_CLASS(MacroLinkElement, TSClass_GraphicElementar)

class MacroLinkDocument : public OnePageTestDocument {
  STAVIX_CLASS(MacroLinkDocument, OnePageTestDocument)
 public:
  String GraphDescription() const override { return u"Probe layout"; }
};
STAVIX_IMPLEMENT_CLASS(MacroLinkDocument, OnePageTestDocument)

TEST_F(PortalLinkMacros, ALinkAskedWithoutContextTakesTheVariablesOfItsElement) {
  // the layout's description is calculated variable 39
  type->ObjectTypeVars()->AddVar(u"GDESC", u"Layout description", 1, u"39");
  auto doc = TS_Stavix::CreateRoot<MacroLinkDocument>();
  auto element = TS_Stavix::CreateRuntime<MacroLinkElement>(doc.get());
  auto owned = TS_Stavix::CreateRuntime<TSClass_SLLink>(element.get());
  owned->SetLinkType(slinkt_GetPortalPage);
  owned->LinkGetPortalPage()->SetLayoutName(u"$%GDESC$");
  // a report cell asks its link with the object and record only
  TSLLinkParams p;
  ASSERT_TRUE(owned->GetLinkParams(p, String(), nullptr, nullptr, o.get()));
  EXPECT_EQ(p.Params, u"LAYOUT=Probe%20layout");
}

}  // namespace
}  // namespace stavix
