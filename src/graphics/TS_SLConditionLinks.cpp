/*
 * Picks the link that applies from an ordered list of conditional links. FindTrueCondition walks
 * the list, passes over links whose page move would lead nowhere, and tests the others by their
 * type: without condition, against the record, or against the cell's text. The first success wins,
 * so the order of the links is part of their meaning. CellFieldType steers how the cell text is
 * prepared and compared, and AddQueryFieldNames gathers the field names that the record conditions
 * and the links use.
 */
#include "graphics/TS_SLConditionLinks.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "database/SDO_CORE_Records.h"
#include "dictionaries/StavixSelections.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SLConditionLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SLConditionLinks, TS_Stavix)

void TSClass_SLConditionLink::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A new link applies without condition, and format 2 below makes its cell text count as a real
  // number until another format is set.
  if (InitProperty<TS_PropertyByte>(2)) SetConditionLinkType(tcl_withoutcondition);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetCellTextFormat(2);
  InitStavixClass<TSClass_SLLink>(5);
  InitProperty<TS_PropertyInt32>(6);
}

String TSClass_SLConditionLink::GetUserClassName() const {
  const String name = ConditionLinkName();
  if (!name.empty()) {
    // The index counts from 0 and the label from 1: the third link, named "Detail", shows as "3.)
    // Detail". Without a parent the label begins with "0.)".
    const int index = ParentStavix ? ParentStavix->IndexOf(this) : -1;
    return IntToStr(int64_t(index + 1)) + u".) " + name;
  }
  const String condition = Condition();
  return condition.size() > 15 ? condition.substr(0, 15) + u"..." : condition;
}

TSClass_SLLink* TSClass_SLConditionLink::SLLink() const { return GetChild<TSClass_SLLink>(5); }

TStavixFieldType TSClass_SLConditionLink::CellFieldType() const {
  switch (CellTextFormat()) {
    case 2: return TStavixFieldType::stavft_Double;
    case 4: return TStavixFieldType::stavft_Date;
    case 8: return TStavixFieldType::stavft_TimeStamp;
    default: return TStavixFieldType::stavft_Text;
  }
}

// Answers true when there is nothing to check: another link type, or no page information in the
// context.
bool TSClass_SLConditionLink::CheckCanGoToPage(const TSLLinkContext& Context) const {
  const TSClass_SLLink* link = SLLink();
  if (!link || link->LinkType() != slinkt_GoToPage || !Context.PageInfo) return true;
  const TSL_PageInformation& info = *Context.PageInfo;
  const TGoToPageAction action = link->LinkGoToPage()->GoToPageAction();
  const bool backwards = action == gotopa_first || action == gotopa_prev;
  if (info.IsTiledQuickLayout) {
    if (backwards) return info.Tiled_ObjectStartIndex != 0;
    // The indexes count objects, not pages. With start 20 and 10 objects per frame, a total of 30
    // gives 30 < 30, so there is no way forward; a total of 31 still allows it.
    return info.Tiled_ObjectStartIndex + info.Tiled_SingleFrameCount < info.Tiled_SOMObjectCount;
  }
  // Without a link map the element counts as being on page 1, so backward moves are refused and
  // forward ones need a second page.
  const int32_t page = Context.LinkMap ? Context.LinkMap->PageNumber : 1;
  if (backwards) return page > 1;
  return page < info.PageCount;
}

void TSClass_SLConditionLink::BuildCellTextParameters(TSClass_StavixTree& Tree) const {
  TSClass_StavixTreeNode* node = Tree.AddNameDescriptorNode(nullptr, uint16_t(3308), nullptr, -1, u"CALCPARS");
  Tree.AddNameDescriptorNode(node, uint16_t(3439), nullptr, -1, u"%CELLTEXT");
  // The same name, set between dollar signs, is what FindTrueCondition replaces in a result
  // condition.
  Tree.AddNameDescriptorNode(node, uint16_t(4133), nullptr, -1, u"%ObjectCount");
}

void TSClass_SLConditionLinks::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SLConditionLink>();
}

void TSClass_SLConditionLinks::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SLConditionLink::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.MinItemCount = 0;
  // A time-line axis carries at most one link.
  constexpr uint16_t kTimeLineAxisClassId = 384;
  if (GetParentClass(kTimeLineAxisClassId)) options.MaxItemCount = 1;
}

String TSClass_SLConditionLinks::GetUserClassName() const { return GetMessage(5818); }

TSClass_SLConditionLink* TSClass_SLConditionLinks::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SLConditionLink>() : nullptr;
}

TSClass_SLConditionLink* TSClass_SLConditionLinks::AddConditionLink() {
  // The unchecked cast rests on the class passed here being TSClass_SLConditionLink.
  return static_cast<TSClass_SLConditionLink*>(AddClassToCollection(TSClass_SLConditionLink::StaticClassInfo()));
}

TSClass_SLConditionLink* TSClass_SLConditionLinks::FindTrueCondition(const String& AConditionText,
                                                                     TSClass_Record* DS,
                                                                     TSClass_TableStructure* TableStructure,
                                                                     int32_t CurrentObjectCount,
                                                                     const TSLLinkContext& Context) const {
  for (int i = 0; i < Count(); ++i) {
    TSClass_SLConditionLink* item = Item(i);
    // The page check comes before the condition, so a blocked page link, even one without
    // condition, lets a later link apply.
    if (!item || !item->CheckCanGoToPage(Context)) continue;
    switch (item->ConditionLinkType()) {
      case tcl_withoutcondition:
        return item;
      case tcl_recordcondition: {
        const String condition = item->Condition();
        // A record condition that is empty or has no table structure to name its fields counts as
        // not met. The break leaves the switch, and the loop goes on with the next link.
        if (!TableStructure || condition.empty()) break;
        bool fieldMissing = false;
        if (IsRecordConditionTrue(condition, DS, TableStructure->FieldDefs(), u'_', u'%', fieldMissing, false))
          return item;
        break;
      }
      case tcl_resultcondition: {
        String condition = item->Condition();
        if (condition.empty()) break;
        // Works on a local copy, so the stored condition keeps its placeholder. With 12 objects,
        // "$%ObjectCount$>10" is tested as "12>10".
        condition = Ext_Str::ReplaceAllText(condition, u"$%ObjectCount$", IntToStr(int64_t(CurrentObjectCount)));
        const TStavixFieldType type = item->CellFieldType();
        String cellText = AConditionText;
        // Brings the cell text into the form of its type before the comparison: for a real number
        // "3,5" becomes "3.5". Text cells are compared as they stand.
        if (type == TStavixFieldType::stavft_Double)
          cellText = Ext_Str::ReplaceAll(cellText, u",", u".");
        else if (type == TStavixFieldType::stavft_Date)
          cellText = Ext_Str::NormalizeDateText(cellText);
        else if (type == TStavixFieldType::stavft_TimeStamp)
          cellText = Ext_Str::NormalizeDateTimeText(cellText);
        if (IsCellConditionTrue(cellText, condition, type, u'_', u'%', false)) return item;
        break;
      }
    }
  }
  return nullptr;
}

void TSClass_SLConditionLinks::AddQueryFieldNames(std::vector<String>& List) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_SLConditionLink* item = Item(i);
    if (!item) continue;
    // Result conditions are tested against the cell text and so add no field names, while the
    // link's own names are gathered for every condition type.
    if (item->ConditionLinkType() == tcl_recordcondition) Ext_Str::ExtractFieldNamesUpper(item->Condition(), List);
    if (const TSClass_SLLink* link = item->SLLink()) link->AddQueryFieldNames(List);
  }
}

}  // namespace stavix
