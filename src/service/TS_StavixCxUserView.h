// Saved grid views: per data relation the named layouts of a data grid
// (columns with order, width, grouping, sorting and footer summary, the
// active and recently used filters, header options), and the automatically
// saved view of the user (the view without a name).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

// The numbers are what property 6 of a column stores, so existing ones must keep their meaning.
// SortOrder() checks against the first and last enumerator.
enum TStavixCxSortOrder : uint8_t { scx_soNone = 0, scx_soAscending = 1, scx_soDescending = 2 };
// Stored as a number in property 8 of a column. A kind added behind scx_skAverage, say 6, would
// read back as scx_skNone until the limit in FooterSummaryKind() is moved as well.
enum TStavixCxSummaryKind : uint8_t {
  scx_skNone = 0,
  scx_skSum = 1,
  scx_skMin = 2,
  scx_skMax = 3,
  scx_skCount = 4,
  scx_skAverage = 5
};

// One grid column of a view. The accessors address the properties by number, and both the number
// and the type must agree with InitProperties in the source file.
class TSClass_StavixCxColumn : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxColumn, TS_Stavix)
 public:
  void InitProperties() override;
  // The columns are kept in the order of their index.
  Variant GetSortValue() const override { return Variant::FromInt32(ColIndex()); }

  String FieldName() const { return GetPVString(1); }
  void SetFieldName(const String& v) { SetPVString(1, v); }
  // Also the sort key of the collection through GetSortValue, so it decides the order after
  // SetDefaults of the columns has run.
  int32_t ColIndex() const { return GetPVInt32(2); }
  void SetColIndex(int32_t v) { SetPVInt32(2, v); }
  // True for a new column.
  bool Visible() const { return GetPVBoolean(3); }
  void SetVisible(bool v) { SetPVBoolean(3, v); }
  int32_t Width() const { return GetPVInt32(4); }  // -1: not set
  void SetWidth(int32_t v) { SetPVInt32(4, v); }
  int32_t GroupIndex() const { return GetPVInt32(5); }  // -1: not set
  void SetGroupIndex(int32_t v) { SetPVInt32(5, v); }
  // Range-checked, unlike the plain accessors around it; see the definition.
  TStavixCxSortOrder SortOrder() const;
  void SetSortOrder(TStavixCxSortOrder v) { SetPropertyValueEnum(6, uint8_t(v)); }
  int32_t SortIndex() const { return GetPVInt32(7); }  // -1: not set
  void SetSortIndex(int32_t v) { SetPVInt32(7, v); }
  TStavixCxSummaryKind FooterSummaryKind() const;
  void SetFooterSummaryKind(TStavixCxSummaryKind v) { SetPropertyValueEnum(8, uint8_t(v)); }
};

// The columns of one view, in the order of ColIndex once SetDefaults has run.
class TSClass_StavixCxColumns : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxColumns, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Sorts the columns by their index (after creation, loading and assignment).
  void SetDefaults() override;

  // Returns nullptr when the item is not a column.
  TSClass_StavixCxColumn* Column(int i) const;
  // The returned column belongs to this collection.
  TSClass_StavixCxColumn* AddColumn(const String& fieldName);
};

// A filter in two forms, a hex string and a text. Nothing here derives one from the other, so
// whoever changes one has to set the other too.
class TSClass_StavixCxFilter : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxFilter, TS_Stavix)
 public:
  void InitProperties() override;
  String FilterHex() const { return GetPVString(1); }
  void SetFilterHex(const String& v) { SetPVString(1, v); }
  String FilterText() const { return GetPVString(2); }
  void SetFilterText(const String& v) { SetPVString(2, v); }
};

class TSClass_StavixCxFilters : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxFilters, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_StavixCxFilter* Filter(int i) const;
  TSClass_StavixCxFilter* AddFilter(const String& hex, const String& text);
};

// One saved layout. Its name is its identity within the user view, and an empty name marks the
// automatic view.
class TSClass_StavixCxView : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxView, TS_Stavix)
 public:
  void InitProperties() override;
  // Labels the object with its own view name rather than a name of the class.
  String GetUserClassName() const override { return GUIViewName(); }

  String ViewName() const { return GetPVString(1); }
  void SetViewName(const String& v) { SetPVString(1, v); }
  TSClass_StavixCxColumns* Columns() const { return GetChild<TSClass_StavixCxColumns>(2); }
  TSClass_StavixCxFilter* Filter() const { return GetChild<TSClass_StavixCxFilter>(3); }
  // Kept apart from the filter itself: switching it off leaves Filter() as it is, so the same
  // filter can be switched on again.
  bool FilterActive() const { return GetPVBoolean(4); }
  void SetFilterActive(bool v) { SetPVBoolean(4, v); }
  // Setting Filter() does not add to this list; the caller does so with AddFilter.
  TSClass_StavixCxFilters* MRUFilters() const { return GetChild<TSClass_StavixCxFilters>(5); }
  bool FooterVisible() const { return GetPVBoolean(6); }
  void SetFooterVisible(bool v) { SetPVBoolean(6, v); }
  bool GroupByBoxVisible() const { return GetPVBoolean(7); }
  void SetGroupByBoxVisible(bool v) { SetPVBoolean(7, v); }
  bool ShortNamesInHeader() const { return GetPVBoolean(8); }
  void SetShortNamesInHeader(bool v) { SetPVBoolean(8, v); }
  bool FieldUnitsInHeader() const { return GetPVBoolean(9); }
  void SetFieldUnitsInHeader(bool v) { SetPVBoolean(9, v); }

  // Follows from the name alone, so giving the automatic view a name with SetViewName makes it a
  // named view, and DefaultViewNeeded will add a new automatic one.
  bool IsAutoSaveUserView() const { return ViewName().empty(); }
  String GUIViewName() const;
  String HeaderNamesMenuCaption() const;
  String HeaderUnitsMenuCaption() const;
  // Empties the view but keeps its name and its two header options.
  void Reset();
};

// The views of one user view, the automatic one among them.
class TSClass_StavixCxViews : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxViews, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_StavixCxView* View(int i) const;
  // The named views (and the automatic one with the flag) as display name and view.
  void GetViewNames(std::vector<std::pair<String, TS_Stavix*>>& list, bool includeAutomatic) const;
};

// The views saved for one data relation, with the name of the view used last. It finds, adds and
// deletes views by name; the view objects belong to Views().
class TSClass_StavixCxUserView : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixCxUserView, TS_Stavix)
 public:
  void InitProperties() override;

  String RelationName() const { return GetPVString(1); }
  void SetRelationName(const String& v) { SetPVString(1, v); }
  TSClass_StavixCxViews* Views() const { return GetChild<TSClass_StavixCxViews>(2); }
  // A name and not a pointer, so it may outlive its view. Empty means that the automatic view is
  // wanted.
  String LastView() const { return GetPVString(3); }
  void SetLastView(const String& v) { SetPVString(3, v); }

  // The automatic view, added when there is none.
  TSClass_StavixCxView* DefaultViewNeeded();
  // The view named by LastView, otherwise the automatic view.
  TSClass_StavixCxView* ViewNeeded();
  // The view of that name, added when there is none; an empty name gives the automatic view.
  TSClass_StavixCxView* ViewNeeded(const String& viewName);
  // Searches without adding; nullptr when there is no such view.
  TSClass_StavixCxView* FindView(StringView viewName) const;
  void DeleteView(StringView viewName);
};

void AddStavixCxUserViewClasses();

}  // namespace stavix
