/*
 * Holds the settings of a portal link and of the targets it can lead to. A TSClass_SLLink keeps
 * its link type beside one child object per kind of target, and the type tells which child counts.
 * InitProperties sets up properties and children under fixed numbers, and the accessors fetch them
 * by the same numbers, so the two must change together. The target classes in turn hold object
 * IDs, queries and layout settings as children. AddPortalLinkClasses registers these classes
 * together with the related ones from other areas.
 */
#include "graphics/TS_SLLink.h"

#include <algorithm>
#include <mutex>

#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicElementarData.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SLQueries.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLGetPortalPage, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLGoToPage, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLGoToURL, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLGetPortalReport, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLShowDocument, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLGetPortalData, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLTextRenderOptions, TS_Stavix)

void AddPortalLinkClasses() {
  // The registration runs once, however many callers or threads ask for it; callers that arrive
  // during the first run wait for its end.
  static std::once_flag once;
  std::call_once(once, [] {
    AddLinkRequestValueClasses();
    // AddTextQuickViewControlClasses has a flag of its own and also registers this base class, so
    // the two functions do not depend on each other's order.
    AddImplementedClass(TSClass_QVC_Elementar::StaticClassInfo());
    AddImplementedClass(TSClass_SLQLSetting::StaticClassInfo());
    AddImplementedClass(TSClass_SLQLSettings::StaticClassInfo());
    AddImplementedClass(TSClass_SLGetPortalPage::StaticClassInfo());
    AddImplementedClass(TSClass_SLGoToPage::StaticClassInfo());
    AddImplementedClass(TSClass_SLGoToURL::StaticClassInfo());
    AddImplementedClass(TSClass_SLGetPortalReport::StaticClassInfo());
    AddImplementedClass(TSClass_SLShowDocument::StaticClassInfo());
    AddImplementedClass(TSClass_SLGetPortalData::StaticClassInfo());
    AddImplementedClass(TSClass_SLLink::StaticClassInfo());
    AddImplementedClass(TSClass_SLConditionLink::StaticClassInfo());
    AddImplementedClass(TSClass_SLConditionLinks::StaticClassInfo());
    AddImplementedClass(TSClass_SLTextRenderOptions::StaticClassInfo());
    AddPolyPointsClasses();
    AddImplementedClass(TSClass_LinkMapItem::StaticClassInfo());
    AddImplementedClass(TSClass_LinkMapItems::StaticClassInfo());
  });
}

namespace {

// Replaces the whole list instead of adding to it: with "A" and "B" stored, a list holding "C"
// leaves just "C", and an empty list leaves no IDs. Order and duplicates are passed on as given.
// Without an ID object nothing happens.
void SLLinkReplaceObjectIDs(TSClass_SLObjectIDs* ids, const std::vector<String>& list) {
  if (!ids) return;
  ids->FreeAll();
  for (const String& id : list) ids->AddObjectID(id);
}

}  // namespace

// ----------------------------------------------------------------------------- portal page

void TSClass_SLGetPortalPage::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The child numbers belong to this class alone: the object IDs are child 2 here but child 3 in
  // the report and data settings. Code cannot carry a number over from one target class to
  // another.
  InitStavixClass<TSClass_SLObjectIDs>(2);
  InitStavixClass<TSClass_SLQueries>(3);
  InitStavixClass<TSClass_SLQLSettings>(4);
  InitProperty<TS_PropertyByte>(5);
}
String TSClass_SLGetPortalPage::GetUserClassName() const { return GetMessage(5917); }
TSClass_SLObjectIDs* TSClass_SLGetPortalPage::ObjectIDs() const { return GetChild<TSClass_SLObjectIDs>(2); }
TSClass_SLQueries* TSClass_SLGetPortalPage::Queries() const { return GetChild<TSClass_SLQueries>(3); }
TSClass_SLQLSettings* TSClass_SLGetPortalPage::QLSettings() const { return GetChild<TSClass_SLQLSettings>(4); }
// The IDs held before are dropped, also when the new list is empty.
void TSClass_SLGetPortalPage::SetObjectIDsFromList(const std::vector<String>& ObjectIDList) {
  SLLinkReplaceObjectIDs(ObjectIDs(), ObjectIDList);
}

// ----------------------------------------------------------------------------- change page

void TSClass_SLGoToPage::InitProperties() {
  inherited::InitProperties();
  // The first page is the default action. TSClass_SLConditionLink::CheckCanGoToPage counts it as a
  // backward move, so an unchanged go-to-page link is refused on page 1.
  if (InitProperty<TS_PropertyByte>(1)) SetGoToPageAction(gotopa_first);
  InitProperty<TS_PropertyByte>(2);
}
String TSClass_SLGoToPage::GetUserClassName() const { return GetMessage(5918); }

// ----------------------------------------------------------------------------- outside URL

void TSClass_SLGoToURL::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}
String TSClass_SLGoToURL::GetUserClassName() const { return GetMessage(5919); }

// ----------------------------------------------------------------------------- report

void TSClass_SLGetPortalReport::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitStavixClass<TSClass_SLObjectIDs>(3);
  InitStavixClass<TSClass_SLQueries>(4);
}
String TSClass_SLGetPortalReport::GetUserClassName() const { return GetMessage(5929); }
TSClass_SLObjectIDs* TSClass_SLGetPortalReport::ObjectIDs() const { return GetChild<TSClass_SLObjectIDs>(3); }
TSClass_SLQueries* TSClass_SLGetPortalReport::Queries() const { return GetChild<TSClass_SLQueries>(4); }
// Adds one node for the layout list and below it one node per report name. The tree is left
// untouched when the list name, the parent element, the layout loader or the document's file name
// is missing, since the list could then not be located or read.
void TSClass_SLGetPortalReport::AddReportNames(TSClass_StavixTree& Tree) const {
  const String listName = LayoutListName();
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  IGraphicLayoutLoader* loader = GraphicLayoutLoader();
  if (listName.empty() || !element || !loader || element->GetGraphFullFileName().empty()) return;
  // The list lies beside the document.
  // The list's node stands also when the list holds no report yet, so that
  // the editor shows which list was read.
  std::vector<String> names;
  // The list name is joined to the folder without a separator, so the folder has to end with one:
  // a document "plans/site.x" and the list "Reports" give "plans/Reports.SLL".
  loader->LayoutListReportNames(ExtractFilePath(element->GetGraphFullFileName()) + listName + u".SLL", names);
  // Sorting comes before the nodes are added, as they are added in this order. The comparison must
  // stay strictly below 0: std::sort requires that equal names do not count as less than each
  // other.
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  // The list's node has no parent and becomes the parent of the report nodes. The name is passed
  // both as the shown text and as the last argument for the reports, while the list's node shows a
  // message text.
  TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(5944), nullptr, 266, listName);
  for (const String& name : names) Tree.AddNameDescriptorNode(node, name, nullptr, 266, name);
}

// ----------------------------------------------------------------------------- document

void TSClass_SLShowDocument::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_SLObjectIDs>(2);
}
String TSClass_SLShowDocument::GetUserClassName() const { return GetMessage(2890); }
TSClass_SLObjectIDs* TSClass_SLShowDocument::ObjectIDs() const { return GetChild<TSClass_SLObjectIDs>(2); }

// ----------------------------------------------------------------------------- data

void TSClass_SLGetPortalData::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // CSV is set as the format only when InitProperty returns true, so a value that is already there
  // is not overwritten by the default.
  if (InitProperty<TS_PropertyByte>(2)) SetPortalDataFormat(gpdftm_csv);
  InitStavixClass<TSClass_SLObjectIDs>(3);
  InitStavixClass<TSClass_SLQueries>(4);
  InitStavixClass<TSClass_SLQLSettings>(5);
}
String TSClass_SLGetPortalData::GetUserClassName() const { return GetMessage(4613); }
TSClass_SLObjectIDs* TSClass_SLGetPortalData::ObjectIDs() const { return GetChild<TSClass_SLObjectIDs>(3); }
TSClass_SLQueries* TSClass_SLGetPortalData::Queries() const { return GetChild<TSClass_SLQueries>(4); }
TSClass_SLQLSettings* TSClass_SLGetPortalData::QLSettings() const { return GetChild<TSClass_SLQLSettings>(5); }
// Works as in the portal page settings: the list given replaces the stored IDs completely.
void TSClass_SLGetPortalData::SetObjectIDsFromList(const std::vector<String>& ObjectIDList) {
  SLLinkReplaceObjectIDs(ObjectIDs(), ObjectIDList);
}

// ----------------------------------------------------------------------------- link

void TSClass_SLLink::InitProperties() {
  inherited::InitProperties();
  // A new link leads nowhere until a type is chosen.
  if (InitProperty<TS_PropertyByte>(1)) SetLinkType(slinkt_None);
  // The target children are set up whatever the link type is. GetDestinationLayout and
  // TSClass_SLConditionLink::CheckCanGoToPage use them without a null test and rely on this.
  InitStavixClass<TSClass_SLGetPortalPage>(2);
  InitStavixClass<TSClass_SLGoToPage>(3);
  InitStavixClass<TSClass_SLGoToURL>(4);
  InitStavixClass<TSClass_SLGetPortalReport>(5);
  InitStavixClass<TSClass_SLShowDocument>(6);
  InitProperty<TS_PropertyString>(7);
  InitStavixClass<TSClass_SLGetPortalData>(8);
}
String TSClass_SLLink::GetUserClassName() const { return GetMessage(5820); }
TSClass_SLGetPortalPage* TSClass_SLLink::LinkGetPortalPage() const { return GetChild<TSClass_SLGetPortalPage>(2); }
TSClass_SLGoToPage* TSClass_SLLink::LinkGoToPage() const { return GetChild<TSClass_SLGoToPage>(3); }
TSClass_SLGoToURL* TSClass_SLLink::LinkGoToURL() const { return GetChild<TSClass_SLGoToURL>(4); }
TSClass_SLGetPortalReport* TSClass_SLLink::LinkGetPortalReport() const {
  return GetChild<TSClass_SLGetPortalReport>(5);
}
TSClass_SLShowDocument* TSClass_SLLink::LinkShowDocument() const { return GetChild<TSClass_SLShowDocument>(6); }
// The child number is 8 because 7 is taken by a text property of the link.
TSClass_SLGetPortalData* TSClass_SLLink::LinkGetPortalData() const { return GetChild<TSClass_SLGetPortalData>(8); }

// Going to a page is offered only below a parent of class 209; the other types do not depend on
// where the link stands.
bool TSClass_SLLink::LinkTypeAvailable(TSLinkType ALinkType) const {
  constexpr uint16_t kVarTextClassId = 209;
  if (ALinkType == slinkt_GoToPage) return GetParentClass(kVarTextClassId) != nullptr;
  // The bound relies on the order of TSLinkType: a type placed after slinkt_GetPortalData is
  // unavailable until the bound is moved.
  return ALinkType <= slinkt_GetPortalData;
}

// The result depends on the link type alone, so true can come with an empty Name when no layout
// has been entered. For the types that open no layout the result is false and Name keeps the
// caller's value.
bool TSClass_SLLink::GetDestinationLayout(String& Name) const {
  if (LinkType() == slinkt_GetPortalPage) {
    Name = LinkGetPortalPage()->LayoutName();
    return true;
  }
  if (LinkType() == slinkt_GetPortalData) {
    Name = LinkGetPortalData()->LayoutName();
    return true;
  }
  return false;
}

// ----------------------------------------------------------------------------- text render options

void TSClass_SLTextRenderOptions::InitProperties() {
  inherited::InitProperties();
  // Text is rendered as an image unless another type is set.
  if (InitProperty<TS_PropertyByte>(1)) SetTextRenderType(ptro_image);
}
String TSClass_SLTextRenderOptions::GetUserClassName() const { return GetMessage(4126); }

}  // namespace stavix
