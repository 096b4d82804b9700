/*
 * Sets up the stored form of a report's footer rows and the lookups on them. A
 * TSClass_ReportFooter keeps one row collection as child 1, and each row keeps its label,
 * statistic, decimals, joined columns and probability in numbered properties. The numbers used in
 * the InitProperties methods are the ones the getters in the header read, so both have to change
 * together. A row only says which statistic is wanted; its value is not calculated here.
 */
#include "reports/TS_ReportFooter.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "graphics/TS_Font.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportFooterLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportFooterLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportFooter, TS_Stavix)

void AddReportFooterClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    // Each footer row has a font child, so the font classes are registered along with the row
    // classes; call_once lets several callers ask without registering twice.
    AddFontClasses();
    AddImplementedClass(TSClass_ReportFooterLine::StaticClassInfo());
    AddImplementedClass(TSClass_ReportFooterLines::StaticClassInfo());
    AddImplementedClass(TSClass_ReportFooter::StaticClassInfo());
  });
}

void TSClass_ReportFooterLine::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A default is set only where InitProperty answers true. Such a row counts, shows two decimals,
  // keeps its label in the first column alone and works with a probability of 0.95.
  if (InitProperty<TS_PropertyByte>(2)) SetFooterLineType(trfoolt_count);
  if (InitProperty<TS_PropertyByte>(3)) SetDecimals(2);
  if (InitProperty<TS_PropertyByte>(4)) SetCellJoin(1);
  InitStavixClass<TSClass_Font>(5, 1);
  InitProperty<TS_PropertyByte>(6);
  if (InitProperty<TS_PropertyReal>(7)) SetProbability_Alpha(0.95);
}

void TSClass_ReportFooterLine::SetDefaults() {
  inherited::SetDefaults();
  if (const TSClass_Font* f = Font()) f->CheckCyrillicProperty(*this, 1, PendingTextMode());
}

String TSClass_ReportFooterLine::GetUserClassName() const { return IntToStr(SortID) + u": " + FooterLineName(); }

TSClass_Font* TSClass_ReportFooterLine::Font() const { return GetChild<TSClass_Font>(5); }

void TSClass_ReportFooterLines::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportFooterLine>();
}

String TSClass_ReportFooterLines::GetUserClassName() const { return GetMessage(3684); }

void TSClass_ReportFooterLines::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ReportFooterLine::StaticClassInfo();
  options.MinItemCount = 0;
  options.HintRes = 3256;
}

TSClass_ReportFooterLine* TSClass_ReportFooterLines::Row(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  // An empty slot gives nullptr as well, so a caller has to test the result even for an index
  // below Count().
  return o ? o->As<TSClass_ReportFooterLine>() : nullptr;
}

TSClass_ReportFooterLine* TSClass_ReportFooterLines::AddRow(TRepFooterLineType type, const String& name) {
  auto* row =
      static_cast<TSClass_ReportFooterLine*>(AddClassToCollection(TSClass_ReportFooterLine::StaticClassInfo()));
  row->SetFooterLineType(type);
  row->SetFooterLineName(name);
  return row;
}

bool TSClass_ReportFooterLines::HasStatisticLines() const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_ReportFooterLine* row = Row(i))
      if (row->FooterLineType() != trfoolt_text) return true;
  return false;
}

void TSClass_ReportFooter::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ReportFooterLines>(1, 1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyInt16>(3);
}

String TSClass_ReportFooter::GetUserClassName() const { return GetMessage(FIdent == 16 ? 4164 : 4224); }

TSClass_ReportFooterLines* TSClass_ReportFooter::FooterLines() const { return GetChild<TSClass_ReportFooterLines>(1); }

}  // namespace stavix
