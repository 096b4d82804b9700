// A pre-selection: a named list of selectors that narrows the records a
// layout element or an object query loads and draws. Its first selector may
// carry a loop selection ("HASLOOP" with a list of values), which the caller
// runs once per value. Quick-view pages change the parameters of the
// selectors offered to them by name.
#pragma once

#include <utility>
#include <vector>

#include "core/TS_OBJ.h"
#include "queries/TS_Selector.h"

namespace stavix {

class TSClass_StringList;

// The selectors a quick-view page offers, with their names.
using TQVSelectorList = std::vector<std::pair<String, TSClass_Selector*>>;

class TSClass_PreSelection : public TS_Stavix {
  STAVIX_CLASS(TSClass_PreSelection, TS_Stavix)
 public:
  void InitProperties() override;
  // Inside an object query the name, or "<untitled>"; elsewhere "Pre-selection".
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  bool CollectionCompareItemID(String& id) const override {
    id = SelectionName();
    return true;
  }

  TSClass_Selectors* Selectors() const { return GetChild<TSClass_Selectors>(1); }
  String SelectionName() const { return GetPVString(2); }
  void SetSelectionName(const String& v) { SetPVString(2, v); }

  // Whether some selector is offered on quick-view pages; with a list, every
  // such selector is added to it (without one the search stops at the first).
  bool HasQVSelectors(TQVSelectorList* list = nullptr) const;
  // Sets the value of a request on every quick-view selector of that name
  // (letter case ignored): only its parameter, as
  // TSClass_Selector::RequestParamText makes it; a selector without parameter
  // keeps its expression, as outside input never becomes an expression. True
  // when at least one selector was set. A number parameter that gets no
  // number raises EConvertError before any selector changes.
  bool HasChangedQVSelectors(const String& selectorName, const String& value);
  // Appends the expression of every selector whose expression is not empty, in order.
  void AddSelectorsToList(std::vector<String>& list) const;
  // The loop selection of the first selector: for every value of its
  // "HASLOOP" list the entry stem + " HAS %STRINGPARAM" + tab + value is
  // added to the loop list. The first selector, or none when there is no
  // selector or its expression holds no "HASLOOP".
  TSClass_Selector* GetLOOPSelection(TSClass_StringList& loopList) const;
  // Sets the first selector from one loop-list entry: the macro before the
  // first tab, the parameter after it (both empty without a tab).
  void SetLOOPSelection(const String& entry);
  // Some selector has no relation or the relation (letter case ignored).
  bool HasRelatedSelection(StringView relation) const;
};

class TSClass_PreSelections : public TS_Stavix {
  STAVIX_CLASS(TSClass_PreSelections, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_PreSelection* PreSelection(int i) const { return static_cast<TSClass_PreSelection*>(At(i)); }
  TSClass_PreSelection* AddPreSelection();
};

// The values of the "HASLOOP" list that starts at `from` (after the keyword):
// "(" up to the next ")" (one value when it holds exactly two apostrophes,
// else comma-separated entries, each the text between its apostrophes), or an
// apostrophe up to the next one (comma-separated values). Empty when neither
// follows or the closing character is missing.
std::vector<String> ReadLoopValues(StringView expression, size_t from);

}  // namespace stavix
