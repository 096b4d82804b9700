/*
 * Implements the columns of a report table and the list that holds them: registering their
 * classes, setting up stored and run-time values, choosing the look and link of a cell, and
 * collecting the field names a query needs. The list owns the columns, and a column reaches its
 * texts, parameters, font, cell designs, links and legend as numbered children. When a cell is
 * filled, its column tests the finished text and the record against the cell designs and then
 * against the link conditions. Footer values live in run-time members that the list sets up before
 * the footers are calculated and drops afterwards.
 */
#include "reports/TS_ReportCols.h"

#include <exception>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_StavixTree.h"
#include "database/SDO_CORE_Records.h"
#include "dictionaries/StavixSelections.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "reports/TS_Report.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportColHeaderText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportColLegendText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportColParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportCellDesign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SReportCellDesigns, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportCol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportCols, TS_Stavix)

void AddReportColClasses() {
  // The flag lets the registration run once even when several callers or threads arrive together.
  // If it throws, the flag stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddTextClasses();  // the text parameters of the columns
    AddImplementedClass(TSClass_ReportColHeaderText::StaticClassInfo());
    AddImplementedClass(TSClass_ReportColLegendText::StaticClassInfo());
    AddImplementedClass(TSClass_ReportColParams::StaticClassInfo());
    AddImplementedClass(TSClass_SReportCellDesign::StaticClassInfo());
    AddImplementedClass(TSClass_SReportCellDesigns::StaticClassInfo());
    AddImplementedClass(TSClass_ReportCol::StaticClassInfo());
    AddImplementedClass(TSClass_ReportCols::StaticClassInfo());
  });
}

namespace {

// The first n characters of a text, with "..." when it was cut.
String CutWithEllipsis(const String& text, size_t n) { return text.size() > n ? text.substr(0, n) + u"..." : text; }

// Sets the fill sign's library (when a name is given) and loads the library it names.
void LoadFillSignLibrary(TSClass_GraphicSign* sign, const String& signLibName) {
  // A sign without definitions has nowhere to keep a library name, so nothing is set or loaded.
  if (!sign || !sign->SignDefs()) return;
  if (!signLibName.empty()) sign->SignDefs()->SetSignTab(signLibName);
  // Reads the name back from the sign instead of using the argument, so that a call with an empty
  // name still loads the library already stored there.
  const String descriptor = sign->SignDefs()->SignTab();
  if (descriptor.empty()) return;
  if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(descriptor, false);
}

}  // namespace

// ----------------------------------------------------------------------------- heading and legend

String TSClass_ReportColHeaderText::GetUserClassName() const { return GetMessage(3593); }

void TSClass_ReportColLegendText::InitProperties() {
  // The numbers are the slots by which the values are read and written, so a slot's number and
  // type must stay in step with its accessors.
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_ReportColLegendText::GetUserClassName() const { return GetMessage(3597); }

// ----------------------------------------------------------------------------- column parameters

void TSClass_ReportColParams::InitProperties() {
  inherited::InitProperties();
  // A default is written only when InitProperty returns true for the slot. Where it returns false,
  // the value already there is left alone, so a stored width is not put back to 400.
  if (InitProperty<TS_PropertyWord16>(1)) SetColWide(400);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyByte>(7);
  if (InitProperty<TS_PropertyByte>(8)) SetVisible(true);
  InitProperty<TS_PropertyByte>(9);
  if (InitProperty<TS_PropertyByte>(10)) SetUseInFooter(true);
  InitProperty<TS_PropertyByte>(11);
  InitProperty<TS_PropertyString>(12);
  InitProperty<TS_PropertyByte>(13);
  InitProperty<TS_PropertyString>(14);
}

// These members sit beside the numbered properties and start afresh with each object: no
// translation, not marked empty, dynamic width 0.
void TSClass_ReportColParams::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  TitleTranslated = false;
  TranslatedTitle.clear();
  IsEmptyColumn = false;
  ColWideDynamic = 0;
  // The heading text is created here with these parameters as its parent and is not a numbered
  // property, which is why FreeRuntimeFields has to release it.
  headerText_ = TS_Stavix::CreateRuntime<TSClass_ReportColHeaderText>(this);
}

void TSClass_ReportColParams::FreeRuntimeFields() {
  // Released before the base class frees its part, the reverse of the order in InitRuntimeFields.
  headerText_.reset();
  inherited::FreeRuntimeFields();
}

// Carries the translation state and the calculated width over to a copy. The heading text object
// is left out, so each set of parameters keeps its own.
void TSClass_ReportColParams::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class ends the copy here, after the base class has taken what it can.
  const auto* s = dynamic_cast<const TSClass_ReportColParams*>(source);
  if (!s) return;
  TitleTranslated = s->TitleTranslated;
  TranslatedTitle = s->TranslatedTitle;
  IsEmptyColumn = s->IsEmptyColumn;
  ColWideDynamic = s->ColWideDynamic;
}

String TSClass_ReportColParams::GetUserClassName() const { return GetMessage(1579); }

// Drops the translation along with the old text; otherwise FinalTitle would go on returning the
// translation of the former title.
void TSClass_ReportColParams::SetRTFText(const String& v) {
  SetColumnTitleRTF(v);
  ResetTitleTranslation();
}

// The flag decides, not the text: once TitleTranslated is set, even an empty translation is
// returned. Without it the title comes from the definition, in RTF or plain form as
// UseRTFColumnTitle says.
String TSClass_ReportColParams::FinalTitle() const {
  if (TitleTranslated) return TranslatedTitle;
  return UseRTFColumnTitle() ? ColumnTitleRTF() : ColumnTitle();
}

void TSClass_ReportColParams::ResetTitleTranslation() {
  TitleTranslated = false;
  TranslatedTitle.clear();
}

// ----------------------------------------------------------------------------- cell designs

void TSClass_SReportCellDesign::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // A new design tests the record rather than the cell text until the user picks another kind.
  if (InitProperty<TS_PropertyByte>(2)) SetCellConditionType(tcd_recordcondition);
  InitProperty<TS_PropertyString>(3);
  // Format 2 is the one CellFieldType maps to a double, so a result condition compares numbers
  // unless the format is changed.
  if (InitProperty<TS_PropertyByte>(4)) SetCellTextFormat(2);
  InitStavixClass<TSClass_Font>(5, 1);
  // The outline's property 1 is set to 0 only when InitStavixClass returns true, so a background
  // that is already there keeps its own outline setting.
  if (InitStavixClass<TSClass_SignOutLine>(6, 2))
    if (TSClass_Line* outline = BackGround()->OutLine()) outline->SetPVByte(1, 0);
}

String TSClass_SReportCellDesign::GetUserClassName() const {
  const String name = CellDesignName();
  // An unnamed design is shown by its condition. With SortID 2 and a condition of 20 characters
  // the result is "2.) ", the first 15 characters and "...".
  return IntToStr(int64_t(SortID)) + u".) " + (name.empty() ? CutWithEllipsis(Condition(), 15) : name);
}

TSClass_Font* TSClass_SReportCellDesign::Font() const { return GetChild<TSClass_Font>(5); }
TSClass_SignOutLine* TSClass_SReportCellDesign::BackGround() const { return GetChild<TSClass_SignOutLine>(6); }

// Gives the type in which a result condition compares the cell. Any format other than 2, 4 or 8 is
// compared as text.
TStavixFieldType TSClass_SReportCellDesign::CellFieldType() const {
  switch (CellTextFormat()) {
    case 2: return TStavixFieldType::stavft_Double;
    case 4: return TStavixFieldType::stavft_Date;
    case 8: return TStavixFieldType::stavft_TimeStamp;
    default: return TStavixFieldType::stavft_Text;
  }
}

TS_Stavix* TSClass_SReportCellDesign::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

void TSClass_SReportCellDesign::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_SReportCellDesign::EditorChildNodes() const {
  const TSClass_SignOutLine* background = BackGround();
  std::vector<TS_Stavix*> nodes{Font(), background ? background->Sign() : nullptr,
                                background ? background->OutLine() : nullptr};
  // A design without a background yields two null entries, and a missing font one more; they are
  // removed so that the tree is given existing nodes only.
  std::erase(nodes, nullptr);
  return nodes;
}

void TSClass_SReportCellDesign::BuildCellTextParameters(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(nullptr, uint16_t(3308), nullptr, -1, u"CALCPARS");
  tree.AddNameDescriptorNode(node, uint16_t(3439), nullptr, -1, u"%CELLTEXT");
}

// Tells whether this design applies to a cell. A record condition looks at the database record and
// ignores the cell text; a result condition looks at the cell text and ignores the record.
bool TSClass_SReportCellDesign::Matches(const String& cellText, const TSClass_Record* record,
                                        const TSClass_TableStructure* structure, bool emptyValuesStayEmpty) const {
  const String condition = Condition();
  // A design whose condition has not been filled in matches no cell, so it cannot hide the designs
  // after it in the list.
  if (condition.empty()) return false;
  try {
    switch (CellConditionType()) {
      case tcd_recordcondition: {
        // The field names in the condition are resolved through the structure's field definitions,
        // so without a structure the condition counts as not met.
        if (!structure) return false;
        bool fieldMissing = false;
        return IsRecordConditionTrue(condition, record, structure->FieldDefs(), u'_', u'%', fieldMissing,
                                     emptyValuesStayEmpty);
      }
      case tcd_resultcondition: {
        // The text is normalized by the same format that CellFieldType reads for the comparison. A
        // new format has to be handled in both places, or value and type no longer fit together.
        const String value = Ext_Str::NormalizeValueText(cellText, Ext_Str::CellValueKind(CellTextFormat()));
        return IsCellConditionTrue(value, condition, CellFieldType(), u'_', u'%', emptyValuesStayEmpty);
      }
      default:
        return false;  // confidence designs apply only to the cells the footer test removed
    }
  } catch (const std::exception&) {
    return false;  // a malformed condition matches nothing
  }
}

void TSClass_SReportCellDesigns::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SReportCellDesign>();
}

void TSClass_SReportCellDesigns::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SReportCellDesign::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3256;
  // A column may have no designs at all, unlike the column list, which asks for at least one
  // entry.
  options.MinItemCount = 0;
}

String TSClass_SReportCellDesigns::GetUserClassName() const { return GetMessage(3442); }

TSClass_SReportCellDesign* TSClass_SReportCellDesigns::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_SReportCellDesign>() : nullptr;
}

TSClass_SReportCellDesign* TSClass_SReportCellDesigns::AddCellDesign() {
  auto* d = static_cast<TSClass_SReportCellDesign*>(AddClassToCollection(TSClass_SReportCellDesign::StaticClassInfo()));
  // Renumbers after the insertion, because the SortID is part of the name shown for a design.
  SetSortIDsByOrder();
  return d;
}

// Collects the fields that Matches will look up in the record. Result conditions are passed over
// because they test the cell text and need nothing from the query.
void TSClass_SReportCellDesigns::AddQueryFieldNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SReportCellDesign* d = Item(i); d && d->CellConditionType() == tcd_recordcondition)
      Ext_Str::ExtractFieldNamesUpper(d->Condition(), list);
}

void TSClass_SReportCellDesigns::LoadSgnSymTabs(const String& signLibName) {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_SReportCellDesign* d = Item(i); d && d->BackGround())
      LoadFillSignLibrary(d->BackGround()->Sign(), signLibName);
}

// ----------------------------------------------------------------------------- column

void TSClass_ReportCol::InitProperties() {
  inherited::InitProperties();
  // The slot numbers 1 to 6 are repeated in the child getters further down; changing one side
  // alone makes a getter ask for the wrong class.
  InitStavixClass<TSClass_TextParams>(1);
  InitStavixClass<TSClass_ReportColParams>(2);
  InitStavixClass<TSClass_Font>(3);
  InitStavixClass<TSClass_SReportCellDesigns>(4);
  InitStavixClass<TSClass_SLConditionLinks>(5);
  InitStavixClass<TSClass_ReportColLegendText>(6);
}

// Puts the column into the state it has outside a footer calculation: no collected values and null
// pointers.
void TSClass_ReportCol::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ColumnValues.clear();
  ColumnValuesCells.reset();
  SumStatisticResults.reset();
  AutoColField.reset();
}

void TSClass_ReportCol::FreeRuntimeFields() {
  ColumnValues.clear();
  ColumnValuesCells.reset();
  SumStatisticResults.reset();
  AutoColField.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_ReportCol::SetDefaults() {
  inherited::SetDefaults();
  const TSClass_Font* font = Font();
  if (!font) return;
  // The mode is read once and used for the cell text and both column parameter texts, so the three
  // are checked alike.
  const uint8_t mode = PendingTextMode();
  if (TSClass_TextParams* p = TextParams()) font->CheckCyrillicProperty(*p, 1, mode);
  if (TSClass_ReportColParams* p = ColParams()) {
    // Slots 5 and 6 are string properties of the column parameters; they are checked with this
    // column's font, which is why a column without a font leaves early.
    font->CheckCyrillicProperty(*p, 5, mode);
    font->CheckCyrillicProperty(*p, 6, mode);
  }
}

String TSClass_ReportCol::GetUserClassName() const {
  const TSClass_ReportColParams* params = ColParams();
  String name = params ? params->ColumnName() : String();
  // Only the macro is shortened, a given column name is shown in full. SortID 3 with no name and a
  // macro of 50 characters gives "3: ", 40 characters and "...".
  if (name.empty()) name = CutWithEllipsis(CellTextMacro(), 40);
  return IntToStr(int64_t(SortID)) + u": " + name;
}

String TSClass_ReportCol::GetClipboardName() const { return GetMessage(3596); }

TSClass_TextParams* TSClass_ReportCol::TextParams() const { return GetChild<TSClass_TextParams>(1); }
TSClass_ReportColParams* TSClass_ReportCol::ColParams() const { return GetChild<TSClass_ReportColParams>(2); }
TSClass_Font* TSClass_ReportCol::Font() const { return GetChild<TSClass_Font>(3); }
TSClass_SReportCellDesigns* TSClass_ReportCol::CellDesigns() const { return GetChild<TSClass_SReportCellDesigns>(4); }
TSClass_SLConditionLinks* TSClass_ReportCol::ConditionLinks() const { return GetChild<TSClass_SLConditionLinks>(5); }
TSClass_ReportColLegendText* TSClass_ReportCol::ReportColLegendText() const {
  return GetChild<TSClass_ReportColLegendText>(6);
}

void TSClass_ReportCol::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(EditorChildNodes()); }

std::vector<TS_Stavix*> TSClass_ReportCol::EditorChildNodes() const {
  const TSClass_ReportColParams* params = ColParams();
  std::vector<TS_Stavix*> nodes{params ? params->ReportColHeaderText() : nullptr, ColParams(), Font(), CellDesigns()};
  // The kind of report is known only to the enclosing definition. A column that has no report
  // above it gets no legend node.
  const auto* report = static_cast<const TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
  if (report && report->IsBasic()) nodes.push_back(ReportColLegendText());
  if (PortalEnabled()) nodes.push_back(ConditionLinks());
  std::erase(nodes, nullptr);
  return nodes;
}

// The switch belongs to the graphic element around the column, and a column outside an element
// counts as disabled. The same answer governs the editor node, the link of a cell and the link
// fields added to the query, so the three agree.
bool TSClass_ReportCol::PortalEnabled() const {
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  return element && element->PortalEnabled();
}

void TSClass_ReportCol::CalculateCellDesignAndURL(IReportDesignCell& cell, TSClass_StavixObject* object,
                                                  TSClass_Record* record, TSClass_TableStructure* structure,
                                                  bool emptyValuesStayEmpty) {
  // Taken as a copy before a design is applied, so the designs and the link conditions test the
  // same text.
  const String text = cell.Text();
  if (const TSClass_SReportCellDesigns* designs = CellDesigns()) {
    // The first matching design wins, so the order of the list is its priority. With "above 10"
    // before "above 5", a value of 12 gets the first design; in the reverse order the first one
    // would never be reached by it.
    for (int i = 0; i < designs->Count(); ++i) {
      const TSClass_SReportCellDesign* design = designs->Item(i);
      if (design && design->Matches(text, record, structure, emptyValuesStayEmpty)) {
        cell.ApplyConditionCellDesign(*design);
        break;
      }
    }
  }
  // Clears the link mark before the early returns below, so a cell calculated again does not stay
  // marked from an earlier record.
  cell.SetTrueLink(false, 0);
  if (!PortalEnabled()) return;
  const TSClass_SLConditionLinks* links = ConditionLinks();
  // Without a link list the result is null, the same as when no condition is true, and the cell
  // stays unmarked.
  const TSClass_SLConditionLink* link = links ? links->FindTrueCondition(text, record, structure, 0) : nullptr;
  if (!link) return;
  const TSClass_SLLink* slLink = link->SLLink();
  TSLLinkParams params;
  const String objectID = object ? object->LocationINVID() : String();
  // A true condition is not enough: the cell is marked as a link only when the parameters could be
  // built as well. Otherwise its link parameters are removed and the mark stays cleared.
  if (slLink && slLink->GetLinkParams(params, objectID, structure, record, object)) {
    cell.SetSLLinkParams(params);
    cell.SetTrueLink(true, link->FontColor());
  } else {
    cell.RemoveSLLinkParams();
  }
}

// Applies the first confidence design without reading its condition, since the caller has already
// decided that the cell is affected. Matches answers false for this kind, so such a design is not
// applied by the normal cell calculation.
void TSClass_ReportCol::CalculateCellConfidence(IReportDesignCell& cell) {
  const TSClass_SReportCellDesigns* designs = CellDesigns();
  if (!designs) return;
  for (int i = 0; i < designs->Count(); ++i)
    if (const TSClass_SReportCellDesign* d = designs->Item(i); d && d->CellConditionType() == tcd_ConfidenceCondition) {
      cell.ApplyConditionCellDesign(*d);
      return;
    }
}

// The macro is the source for the used data types and query fields as well as the fallback name of
// the column. Without text parameters it is empty.
String TSClass_ReportCol::CellTextMacro() const {
  const TSClass_TextParams* p = TextParams();
  return p ? p->Text() : String();
}

void TSClass_ReportCol::PrepareTranslationParams(int32_t defaultTrc, uint8_t& trc, TSVO_TransOpts& transOpts) const {
  if (const TSClass_TextParams* p = TextParams()) {
    // The text parameters deliver the options as a plain 32-bit number, so they pass through this
    // variable before the cast to the option type.
    uint32_t opts = 0;
    p->PrepareTranslationParams(defaultTrc, trc, opts);
    transOpts = TSVO_TransOpts(opts);
  } else {
    // Without text parameters the caller's default is used, and both outputs are still set.
    trc = uint8_t(defaultTrc);
    transOpts = 1;
  }
}

String TSClass_ReportCol::ColumnTitle() const { return ColParams() ? ColParams()->ColumnTitle() : String(); }
bool TSClass_ReportCol::UseRTFColumnTitle() const { return ColParams() && ColParams()->UseRTFColumnTitle(); }
String TSClass_ReportCol::ColumnTitleRTF() const { return ColParams() ? ColParams()->ColumnTitleRTF() : String(); }
String TSClass_ReportCol::TranslatedTitle() const { return ColParams() ? ColParams()->TranslatedTitle : String(); }
// Stores the text only. FinalTitle does not return it until SetTitleTranslated(true) has been
// called too.
void TSClass_ReportCol::SetTranslatedTitle(const String& title) {
  if (ColParams()) ColParams()->TranslatedTitle = title;
}
bool TSClass_ReportCol::TitleTranslated() const { return ColParams() && ColParams()->TitleTranslated; }
void TSClass_ReportCol::SetTitleTranslated(bool translated) {
  if (ColParams()) ColParams()->TitleTranslated = translated;
}

bool TSClass_ReportCol::IsReportStatistic() const {
  const auto* report = static_cast<const TSClass_Report*>(GetParentClass(TSClass_Report::StaticClassInfo()));
  return report && report->IsReportStatistic();
}

// Takes the structure before the record, the reverse of the overload it forwards to, and passes
// false for emptyValuesStayEmpty.
void TSClass_ReportCol::CalculateCellDesignAndURL(IReportCell& cell, TSClass_StavixObject* object,
                                                  const TSClass_TableStructure* structure, TSClass_Record* record) {
  // A cell that cannot take a design (a plain text cell) keeps its text only.
  if (auto* designCell = dynamic_cast<IReportDesignCell*>(&cell))
    CalculateCellDesignAndURL(*designCell, object, record, const_cast<TSClass_TableStructure*>(structure), false);
}

// ----------------------------------------------------------------------------- column list

void TSClass_ReportCols::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportCol>();
}

void TSClass_ReportCols::SetDefaults() {
  inherited::SetDefaults();
  // Runs after the inherited defaults so that a new list starts with a usable column.
  CheckAfterInit();
}

void TSClass_ReportCols::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_ReportCol::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.HintRes = 3225;
  // Matches CheckAfterInit, which fills an empty list with one column.
  options.MinItemCount = 1;
}

String TSClass_ReportCols::GetUserClassName() const { return GetMessage(3224); }

TSClass_ReportCol* TSClass_ReportCols::Col(int index) const {
  // An index outside the list gives null rather than reaching ObjectAt, so callers test the result
  // instead of the range.
  TS_Stavix* item = index >= 0 && index < Count() ? ObjectAt(index) : nullptr;
  return item ? item->As<TSClass_ReportCol>() : nullptr;
}

TSClass_ReportCol* TSClass_ReportCols::AddCol() {
  auto* col = static_cast<TSClass_ReportCol*>(AddClassToCollection(TSClass_ReportCol::StaticClassInfo()));
  SetSortIDsByOrder();
  return col;
}

void TSClass_ReportCols::CheckAfterInit() {
  // An empty list gets one depth column. Its width of 200 replaces the 400 that new column
  // parameters start with, and its title is the general column name followed by " 1".
  if (Count() == 0) {
    TSClass_ReportCol* col = static_cast<TSClass_ReportCol*>(AddClassToCollection(TSClass_ReportCol::StaticClassInfo()));
    col->TextParams()->SetText(u"$DEPTH$");
    col->ColParams()->SetColWide(200);
    col->ColParams()->SetColumnTitle(GetMessage(3596) + u" 1");
  }
  // Done for a filled list too, so the numbers follow the order of the columns in either case.
  SetSortIDsByOrder();
}

namespace {

// Adds up the widths of the first n columns, with the width to use supplied by the caller. Widths
// 400, 200 and 300 with the second column marked empty give 400 for n = 2 and 700 for n = 3.
template <class Width>
int32_t SumWidths(const TSClass_ReportCols& cols, int n, Width width) {
  // Zero, a negative number or one beyond the end stands for the whole list.
  if (n <= 0 || n > cols.Count()) n = cols.Count();
  int32_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const TSClass_ReportCol* col = cols.Col(i);
    const TSClass_ReportColParams* p = col ? col->ColParams() : nullptr;
    // Empty columns add no width but still count as positions, so n is a column index limit and
    // not a number of visible columns.
    if (p && !p->IsEmptyColumn) sum += width(*p);
  }
  return sum;
}

}  // namespace

int32_t TSClass_ReportCols::GetSumColWide(int n) const {
  return SumWidths(*this, n, [](const TSClass_ReportColParams& p) { return int32_t(p.ColWide()); });
}

// Run-time widths start at 0, so the sum means something only after they have been set for the
// report.
int32_t TSClass_ReportCols::GetSumColWideDynamic(int n) const {
  return SumWidths(*this, n, [](const TSClass_ReportColParams& p) { return p.ColWideDynamic; });
}

// Adds one entry per column in column order, empty macros and repeats included.
void TSClass_ReportCols::GetColTextMacros(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_ReportCol* col = Col(i)) list.push_back(col->CellTextMacro());
}

void TSClass_ReportCols::GetUsedDatTypes(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i)
    if (const TSClass_ReportCol* col = Col(i)) Ext_Str::ExtractDataTypeCodes(col->CellTextMacro(), list);
}

// Gathers the fields from the three places a column can name them: the cell text, the record
// conditions of its designs and its link conditions. A further place that reads the record has to
// be added here, or its fields may be absent from the query.
void TSClass_ReportCols::AddQueryFieldNames(std::vector<String>& list) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_ReportCol* col = Col(i);
    if (!col) continue;
    Ext_Str::ExtractFieldNamesUpper(col->CellTextMacro(), list);
    if (const TSClass_SReportCellDesigns* designs = col->CellDesigns()) designs->AddQueryFieldNames(list);
    // Links are evaluated only with the portal enabled, so their fields are left out of the query
    // otherwise.
    if (col->PortalEnabled())
      if (const TSClass_SLConditionLinks* links = col->ConditionLinks()) links->AddQueryFieldNames(list);
  }
}

bool TSClass_ReportCols::RemoveDuplicateEntrysOnAllCols() const {
  // Without this test an empty list would run through the loop and count as having the option on
  // everywhere.
  if (Count() == 0) return false;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_ReportCol* col = Col(i);
    // One column without the option, or without parameters, settles the answer for the whole list.
    if (!col || !col->ColParams() || !col->ColParams()->RemoveDuplicateEntrys()) return false;
  }
  return true;
}

void TSClass_ReportCols::DisableDuplicateEntrysOnAllCols() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_ReportCol* col = Col(i); col && col->ColParams()) col->ColParams()->SetRemoveDuplicateEntrys(false);
}

// Gives each column fresh storage, so nothing from an earlier run enters the new footers. It has
// to run before values are collected, because the two pointers are null until then.
void TSClass_ReportCols::PrepareFootersCalculation() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_ReportCol* col = Col(i);
    if (!col) continue;
    col->ColumnValues.clear();
    // The vector holds plain pointers and does not own the cells; they have to outlive its use, up
    // to ReleaseFootersCalculation.
    col->ColumnValuesCells = std::make_unique<std::vector<IReportDesignCell*>>();
    col->SumStatisticResults = std::make_unique<TSummaryStatisticResults>();
    // The two options are joined bit by bit, so both are requested in the same calculation.
    col->SumStatisticResults->StatisticOptions =
        SummaryStatisticOption(tsumsto_alphastatistic) | SummaryStatisticOption(tsumsto_confidence_gost);
  }
}

// Returns the columns to the state of InitRuntimeFields. Footer results have to be read before
// this call; repeating it changes nothing.
void TSClass_ReportCols::ReleaseFootersCalculation() {
  for (int i = 0; i < Count(); ++i) {
    TSClass_ReportCol* col = Col(i);
    if (!col) continue;
    col->ColumnValues.clear();
    col->ColumnValuesCells.reset();
    col->SumStatisticResults.reset();
  }
}

void TSClass_ReportCols::LoadSgnSymTabs(const String& signLibName) {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_ReportCol* col = Col(i); col && col->CellDesigns()) col->CellDesigns()->LoadSgnSymTabs(signLibName);
}

// Sends FinalTitle back to the titles of the definition until new translations are stored, column
// by column.
void TSClass_ReportCols::ResetTitleTranslation() {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_ReportCol* col = Col(i); col && col->ColParams()) col->ColParams()->ResetTitleTranslation();
}

}  // namespace stavix
