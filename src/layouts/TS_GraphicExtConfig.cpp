/*
 * Holds the extra settings attached to a graphic document as a small tree of property objects.
 * TSClass_GraphicExtConfig is the root; it keeps three on/off switches, the free name=value list
 * and one child each for the portal, the overview and the embedded layouts, and the portal child
 * in turn owns the web page settings. InitProperties creates the numbered slots, and the accessors
 * in the header read them by the same numbers, so the two must change together. The switches leave
 * the children in place and decide whether these are shown or, for the overview condition,
 * applied. The two BuildParameterTree methods climb to the owning document to collect the choices
 * they offer.
 */
#include "layouts/TS_GraphicExtConfig.h"

#include <algorithm>
#include <limits>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StavixTree.h"
#include "core/TS_StringList.h"
#include "graphics/GraphicRound.h"
#include "layouts/TS_EmbeddedLayouts.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLGraphicWebConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLGraphicPortalConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicLayoutOverviewConfig, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicExtConfig, TS_Stavix)

namespace {

constexpr uint16_t kGraphicDocumentClassId = 135;
// The free parameter that switches on the geothermal profile.
constexpr const char16_t* kExtConfigSpecialFunction = u"SpecialFunction";
constexpr const char16_t* kExtConfigGeothermalProfile = u"DOZEZODIDEZOZO";
// The files a portal page can take as its HTML template.
constexpr const char16_t* kWebConfigTemplateMasks = u"*.HTM;*.HTML;*.ASP;*.ASPX;*.PHP;*.CSHTML;*.VBHTML";

}  // namespace

// Can be called repeatedly; the once_flag lets the registration run a single time. The embedded
// layout classes go first because TSClass_GraphicExtConfig has a child of such a class in slot 7.
void AddGraphicExtConfigClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddEmbeddedLayoutClasses();
    AddImplementedClass(TSClass_SLGraphicWebConfig::StaticClassInfo());
    AddImplementedClass(TSClass_SLGraphicPortalConfig::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicLayoutOverviewConfig::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicExtConfig::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- website properties

void TSClass_SLGraphicWebConfig::InitProperties() {
  // A default is written only when InitProperty answers true for its slot, so a slot for which it
  // answers false keeps the value it has. Slot 4, the template file, gets no default and relies on
  // an empty text meaning no template.
  inherited::InitProperties();
  if (InitProperty<TS_PropertyInt16>(1)) SetResolution(800);
  if (InitProperty<TS_PropertyInt16>(2)) SetRefreshIntervall(0);
  if (InitProperty<TS_PropertyInt32>(3)) SetBKColor(0xFFFFFF);
  InitProperty<TS_PropertyString>(4);
  if (InitProperty<TS_PropertyByte>(5)) SetPortalImageType(spimt_png);
  if (InitProperty<TS_PropertyByte>(6)) SetImageAlign(2);
}

String TSClass_SLGraphicWebConfig::GetUserClassName() const { return GetMessage(5915); }

void TSClass_SLGraphicWebConfig::PageSizeChanged(int32_t OldPageX, int32_t OldPageY, int32_t NewPageX,
                                                 int32_t NewPageY) {
  // All four sizes must be non-zero: an old page of 0 by 0 would make the division below fail, and
  // a new size of 0 would shrink the image to nothing.
  if (OldPageX == 0 || OldPageY == 0 || NewPageX == 0 || NewPageY == 0) return;
  // Works on the longest side of each page, as Resolution does. With 800 pixels on a page of 2100
  // by 2970, q is 800 / 2970; a new page of 4200 by 2970 then gives 4200 * q, rounded to 1131
  // pixels.
  const double q = double(Resolution()) / double(std::max(OldPageX, OldPageY));
  const int32_t r = RoundHalfEven(double(std::max(NewPageX, NewPageY)) * q);
  // A resolution beyond the stored range keeps the largest one it can hold.
  SetResolution(int16_t(std::clamp<int32_t>(r, std::numeric_limits<int16_t>::min(),
                                            std::numeric_limits<int16_t>::max())));
}

bool TSClass_SLGraphicWebConfig::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                                    TSClass_StavixTree& Tree) const {
  (void)PropStavix;
  (void)PropID;
  (void)InfoHint;
  // Answers true even when no document is found above this object; the tree then simply stays as
  // it was.
  const TS_Stavix* document = GetParentClass(kGraphicDocumentClassId);
  if (!document) return true;
  const String fileName = document->GetClassFileName();
  const String folder = fileName.empty() ? String() : ExtractFilePath(fileName);
  // The folder itself becomes the parent node, and the files are added below it without their
  // path, because HTMLTemplateFile names a file inside the layout's folder.
  TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(3538), nullptr, -1, folder);
  // A document not yet saved has no folder: nothing to offer.
  if (folder.empty()) return true;
  std::vector<String> files;
  GetFileList(folder, kWebConfigTemplateMasks, files, false);
  for (const String& file : files) Tree.AddNameNode(node, ExtractFileName(file), nullptr, -1);
  return true;
}

// ----------------------------------------------------------------------------- portal properties

void TSClass_SLGraphicPortalConfig::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_SLGraphicWebConfig>(1);
}

String TSClass_SLGraphicPortalConfig::GetUserClassName() const { return GetMessage(5913); }

// ----------------------------------------------------------------------------- layout overview

void TSClass_GraphicLayoutOverviewConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_GraphicLayoutOverviewConfig::GetUserClassName() const { return GetMessage(8876); }

bool TSClass_GraphicLayoutOverviewConfig::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                                             TSClass_StavixTree& Tree) const {
  (void)PropStavix;
  (void)PropID;
  (void)InfoHint;
  // the location object of the document's first single-object frame
  const TSClass_Graphic* doc = nullptr;
  // Walks up the parents until one is the document. Without a document, or without its list of
  // objects, the loop below is not entered and nothing is offered.
  for (TS_Stavix* o = ParentStavix; o && !doc; o = o->ParentStavix) doc = dynamic_cast<TSClass_Graphic*>(o);
  const TSClass_GraphicObjects* objects = doc ? doc->GraphicObjects() : nullptr;
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    auto* frame = e ? e->As<TSClass_SObjectFrame>() : nullptr;
    if (!frame) continue;
    // All head tables of the object's type, then its location variables
    // (the general ones and those of the location, as the link editors offer them).
    const TSClass_StavixObject* location = frame->GetFirstFrameObject();
    const TSClass_ObjectTypeDefinitions* defs = location ? location->ObjectTypeDefinitions() : nullptr;
    if (defs) {
      const String type = location->ObjectDescriptor();
      defs->BuildObjectTypeParameters(Tree, nullptr, type, {}, -1, -1, LBOpt(lbtvo_addallheadtables), String());
      defs->BuildObjectTypeParameters(Tree, nullptr, type, {}, 1, 3, LBOpt(lbtvo_locvars), String());
    }
    // Stops at the first single-object frame even when it holds no object or its object has no
    // type definitions; later frames are not tried as a substitute.
    break;
  }
  return true;
}

// ----------------------------------------------------------------------------- additional properties

void TSClass_GraphicExtConfig::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // The slots come in pairs: switch 1 belongs to child 2, switch 4 to child 5 and switch 6 to
  // child 7. TreeViewUI_ShowsChild repeats this pairing, so a renumbering has to reach it as well.
  InitStavixClass<TSClass_SLGraphicPortalConfig>(2);
  InitStavixClass<TSClass_StringList>(3);
  InitProperty<TS_PropertyByte>(4);
  InitStavixClass<TSClass_GraphicLayoutOverviewConfig>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_EmbeddedLayoutsConfig>(7);
}

String TSClass_GraphicExtConfig::GetUserClassName() const { return GetMessage(5912); }

// Null when the portal child is missing, so callers have to test the result.
TSClass_SLGraphicWebConfig* TSClass_GraphicExtConfig::WebConfig() const {
  const TSClass_SLGraphicPortalConfig* portal = SLGraphicPortalConfig();
  return portal ? portal->WebConfig() : nullptr;
}

TSClass_StringList* TSClass_GraphicExtConfig::GraphicExtParameters() const {
  return GetChild<TSClass_StringList>(3);
}

String TSClass_GraphicExtConfig::OverviewObjectCondition() const {
  // The switch is asked before the stored text: a condition entered earlier stays in the overview
  // child while the switch is off, but has no effect.
  if (!LayoutOverviewConfiguration()) return String();
  const TSClass_GraphicLayoutOverviewConfig* overview = LayoutOverviewConfig();
  return overview ? overview->ObjectCondition() : String();
}

bool TSClass_GraphicExtConfig::GeothermalProfileEnabled() const {
  const TSClass_StringList* params = GraphicExtParameters();
  // SameText ignores letter case, so the value may be written in either. A missing list counts as
  // not enabled.
  return params && SameText(params->GetValue(kExtConfigSpecialFunction), kExtConfigGeothermalProfile);
}

// The idents are the slot numbers from InitProperties. Children without a switch, such as the
// parameter list in slot 3, fall to the default and are shown.
bool TSClass_GraphicExtConfig::TreeViewUI_ShowsChild(uint8_t ident) const {
  switch (ident) {
    case 2: return EnablePortalFunctions();
    case 5: return LayoutOverviewConfiguration();
    case 7: return EnableEmbeddedLayouts();
    default: return true;
  }
}

}  // namespace stavix
