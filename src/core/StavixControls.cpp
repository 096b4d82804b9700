/*
 * Holds the state and rules behind a set of form controls: panel looks, tree and list contents, a
 * numeric edit, a combo box with its validation notifier, and a spell-check hook. The tree and
 * list methods work on the nodes and items kept by TreeViewHandler and ListViewHandler, and their
 * searches give nullptr or -1 when nothing fits. In the numeric edit, KeyPress and SetText change
 * Text, Value parses and clamps it on reading, and Exit writes a clamped number back through
 * SetValue. Text changes made by these methods also go to the spell-check hook, which does nothing
 * until it has a handler.
 */
#include "core/StavixControls.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixIOUtils.h"
#include "core/TS_OBJ.h"
#include "core/Variant.h"

namespace stavix {

// ---------------------------------------------------------------- panel

void TStavixPanel::SetPanelStyle(TStavixPanelStyle style) {
  // Setting the current style again changes nothing, so bevels adjusted by hand since then
  // survive.
  if (style == style_) return;
  style_ = style;
  using B = TPanelBevel;
  struct Look {
    B inner, outer;
    bool highlight, single;
  };
  // Indexed by the numeric value of the style, so the rows must stay in the order of
  // TStavixPanelStyle. Style 9, for example, takes the tenth row: lowered inside, raised outside,
  // highlighted.
  static const Look looks[] = {
      {B::bvNone, B::bvNone, false, false},       {B::bvNone, B::bvRaised, false, false},
      {B::bvNone, B::bvLowered, false, false},    {B::bvRaised, B::bvLowered, false, false},
      {B::bvLowered, B::bvRaised, false, false},  {B::bvNone, B::bvNone, false, false},
      {B::bvNone, B::bvLowered, false, false},    {B::bvNone, B::bvNone, false, false},
      {B::bvNone, B::bvNone, false, false},       {B::bvLowered, B::bvRaised, true, false},
      {B::bvNone, B::bvNone, true, false},        {B::bvNone, B::bvNone, false, true},
      {B::bvNone, B::bvNone, false, false},       {B::bvNone, B::bvNone, false, false},
      {B::bvNone, B::bvNone, false, false}};
  // A style beyond the table is remembered in style_ but leaves the bevels and flags of the
  // previous style in place. The cast turns a negative value into a huge one, which ends here too.
  if (size_t(style) >= std::size(looks)) return;
  const Look& l = looks[style];
  BevelInner = l.inner;
  BevelOuter = l.outer;
  HighlightColor = l.highlight;
  SingleBorder = l.single;
}

// ---------------------------------------------------------------- tree view

namespace {

// With complete the whole caption must equal the text; otherwise the caption has to begin with it,
// so "Tab" finds "Table" but not "My Table". An empty text is a prefix of every caption.
bool CaptionMatches(StringView caption, StringView text, bool complete, bool ignoreCase) {
  if (complete) return ignoreCase ? SameText(caption, text) : caption == text;
  if (caption.size() < text.size()) return false;
  const StringView head = caption.substr(0, text.size());
  return ignoreCase ? SameText(head, text) : head == text;
}

// Visits the descendants depth first, a node before its children, and leaves out the parent
// itself. The callback must not add or remove nodes in the lists being walked.
void ForEachNode(TSE_TreeNode& parent, const std::function<void(TSE_TreeNode&)>& f) {
  for (auto& c : parent.Children) {
    f(*c);
    ForEachNode(*c, f);
  }
}

// Counts the nodes without children whose state is 1 (checked). The state of a branch is ignored,
// since its leaves are counted instead, and the node passed in is not counted itself.
int CountCheckedLeaves(const TSE_TreeNode& n) {
  int count = 0;
  for (const auto& c : n.Children)
    count += c->Children.empty() ? (c->StateIndex == 1 ? 1 : 0) : CountCheckedLeaves(*c);
  return count;
}

}  // namespace

TSE_TreeNode* TStavixTreeView::AddNode(TSE_TreeNode* parent, const String& caption, int32_t stateIndex,
                                       TS_Stavix* data) {
  TSE_TreeNode* n = TreeViewHandler.Add(data, parent, false, stateIndex, -1, String(), caption, nullptr);
  if (parent) parent->HasChildren = true;
  return n;
}

// Switches a node between checked (1) and unchecked (2), then carries the change to its ancestors
// and descendants as AutoTraverse asks. A node in state 3 can go to 4 if AllowUncheckDisabled
// permits it; with other states the call ends without raising the event.
void TStavixTreeView::ToggleNodeState(TSE_TreeNode* node) {
  if (!node) return;
  bool check;
  switch (node->StateIndex) {
    case 2: node->StateIndex = 1; check = true; break;
    case 1: node->StateIndex = 2; check = false; break;
    case 3:
      if (!AllowUncheckDisabled) return;
      node->StateIndex = 4;
      check = false;
      break;
    default: return;
  }
  if (AutoTraverse & TraverseOption(stto_TraverseUp)) {
    // Goes from the nearest ancestor upwards, so each level judges children that are already
    // updated. If C is the sole checked node under B, and B under A, unchecking C unchecks B, and
    // A then finds no checked child and follows. With a checked sibling beside C, B stays checked
    // and therefore A does too.
    for (TSE_TreeNode* p = node->Parent; p && p != &TreeViewHandler.Root; p = p->Parent) {
      if (check) {
        // Ancestors in states other than 1 and 2 keep their state, but the walk continues past
        // them.
        if (p->StateIndex == 2) p->StateIndex = 1;
      } else if (p->StateIndex == 1) {
        const bool other = std::any_of(p->Children.begin(), p->Children.end(),
                                       [](const std::unique_ptr<TSE_TreeNode>& c) { return c->StateIndex == 1; });
        if (!other) p->StateIndex = 2;
      }
    }
  }
  if (AutoTraverse & TraverseOption(stto_TraverseDown)) {
    // Descendants take the new state directly; those in states 3 and 4 are left as they are.
    ForEachNode(*node, [check](TSE_TreeNode& d) {
      if (check && d.StateIndex == 2) d.StateIndex = 1;
      else if (!check && d.StateIndex == 1) d.StateIndex = 2;
    });
  }
  // Raised last, so the handler sees the tree with the changes to ancestors and descendants
  // already made.
  if (OnToggleNodeState) OnToggleNodeState(*this, node);
}

// Builds the path from the node upwards by putting each ancestor in front: for C under B under A
// with separator '/', name grows from "C" to "B/C" to "A/B/C". The root is left out, and a null
// node gives an empty text.
String TStavixTreeView::GetFullItemName(const TSE_TreeNode* node, char16_t separator) const {
  String name;
  for (const TSE_TreeNode* n = node; n && n != &TreeViewHandler.Root; n = n->Parent)
    name = n == node ? n->Caption : n->Caption + separator + name;
  return name;
}

bool TStavixTreeView::NodeIsObjectClass(const TSE_TreeNode* node, const TS_ClassInfo& cls) {
  return node && node->Data && node->Data->InheritsFrom(cls);
}

TS_Stavix* TStavixTreeView::NodeObjectClass(const TSE_TreeNode* node) { return node ? node->Data : nullptr; }

TS_Stavix* TStavixTreeView::SelectedObjectClass(const TS_ClassInfo& cls) const {
  // NodeIsObjectClass rejects a missing selection and a node without data, so Selected() is
  // dereferenced only when it exists.
  return NodeIsObjectClass(Selected(), cls) ? Selected()->Data : nullptr;
}

// Returns the data of the nearest ancestor of that class. The search starts at the parent, so the
// node's own object is not considered.
TS_Stavix* TStavixTreeView::GetParentClassNode(const TSE_TreeNode* node, const TS_ClassInfo& cls) {
  for (const TSE_TreeNode* p = node ? node->Parent : nullptr; p; p = p->Parent)
    if (NodeIsObjectClass(p, cls)) return p->Data;
  return nullptr;
}

TSE_TreeNode* TStavixTreeView::FindNodeByCaption(StringView caption, bool complete, bool ignoreCase) const {
  for (TSE_TreeNode* n = FirstNode(); n; n = n->GetNext())
    if (CaptionMatches(n->Caption, caption, complete, ignoreCase)) return n;
  return nullptr;
}

// Looks at direct children only and compares with case, unlike FindNodeByCaption, which walks on
// through GetNext and lets the caller choose.
TSE_TreeNode* TStavixTreeView::FindChildNodeByCaption(const TSE_TreeNode* parent, StringView caption, bool complete) {
  if (!parent) return nullptr;
  for (const auto& c : parent->Children)
    if (CaptionMatches(c->Caption, caption, complete, false)) return c.get();
  return nullptr;
}

// Without skipSelf the node itself can be the result, as it is among its parent's children.
TSE_TreeNode* TStavixTreeView::FindSiblingNodeByCaption(const TSE_TreeNode* node, StringView caption, bool skipSelf,
                                                         bool complete) {
  if (!node || !node->Parent) return nullptr;
  for (const auto& c : node->Parent->Children)
    if (!(skipSelf && c.get() == node) && CaptionMatches(c->Caption, caption, complete, false)) return c.get();
  return nullptr;
}

TSE_TreeNode* TStavixTreeView::SearchNode(TStavixSearchOptions options, const TSE_TreeNode* parent,
                                          StringView searchText, const TS_Stavix* data,
                                          const TS_ClassInfo* cls) const {
  // The chosen criteria must all hold; with none chosen, the first node examined matches. A class
  // search without a class matches nothing, while a data search for nullptr finds a node that has
  // no data.
  auto matches = [&](const TSE_TreeNode& n) {
    if ((options & SearchOption(sso_ClassData)) && n.Data != data) return false;
    if ((options & SearchOption(sso_ClassType)) && !(cls && NodeIsObjectClass(&n, *cls))) return false;
    // The bracket is looked for first, so a caption without one cannot match, not even an empty
    // search text.
    if ((options & SearchOption(sso_Descriptor)) &&
        (n.Caption.find(u'[') == String::npos || BracketContent(n.Caption) != searchText))
      return false;
    return true;
  };
  // The parent matters only with this option; otherwise the search starts at the first node of the
  // tree and ignores it.
  if (options & SearchOption(sso_SearchChildsOnly)) {
    if (!parent) return nullptr;
    for (const auto& c : parent->Children)
      if (matches(*c)) return c.get();
    return nullptr;
  }
  for (TSE_TreeNode* n = FirstNode(); n; n = n->GetNext())
    if (matches(*n)) return n;
  return nullptr;
}

// Besides finding the node, this selects it; when nothing is found the selection is not touched.
TSE_TreeNode* TStavixTreeView::SearchNodeByData(const TS_Stavix* data) {
  for (TSE_TreeNode* n = FirstNode(); n; n = n->GetNext())
    if (n->Data == data) {
      TreeViewHandler.Select(n, true);
      return n;
    }
  return nullptr;
}

// Inserts the selected leaf's bracket text between dollar signs; a branch or a missing selection
// leaves text and caret unchanged.
void TStavixTreeView::AddSelectedMacroParameter(String& text, int32_t& caret) const {
  const TSE_TreeNode* n = Selected();
  if (!n || !n->Children.empty()) return;
  const String insert = u"$" + BracketContent(n->Caption) + u"$";
  // The caret is brought into the text first. With text "ab", caret 9 and bracket text DATE,
  // "$DATE$" goes in at 2 and the caret ends at 2 + 6 = 8.
  const size_t at = std::min(text.size(), size_t(std::max(0, caret)));
  text.insert(at, insert);
  caret = int32_t(at + insert.size());
}

void TStavixTreeView::FullExpand() { TreeViewHandler.Expand(&TreeViewHandler.Root, true); }

int TStavixTreeView::GetStateSelectedCount(const TSE_TreeNode* start) const {
  return CountCheckedLeaves(start ? *start : TreeViewHandler.Root);
}

// ---------------------------------------------------------------- list view

TSE_ListItem* TStavixListView::GetFirstSelected() const {
  const int i = GetFirstSelectedIndex();
  return i < 0 ? nullptr : Item(i);
}

int TStavixListView::GetFirstSelectedIndex() const {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Selected) return i;
  return -1;
}

int TStavixListView::GetLastSelectedIndex() const {
  for (int i = Count() - 1; i >= 0; --i)
    if (Item(i)->Selected) return i;
  return -1;
}

// Gives the row just after the last selected one, and -1 when nothing is selected or the selection
// reaches the end. Gaps within the selection are passed over: with rows 1 and 3 of five selected
// (counted from 0) the result is 4.
int TStavixListView::GetFirstUnSelectedIndex() const {
  const int last = GetLastSelectedIndex();
  return last < 0 || last == Count() - 1 ? -1 : last + 1;
}

int TStavixListView::GetItemsDownIndex() const {
  return GetFirstSelectedIndex() < 0 ? -1 : GetFirstUnSelectedIndex();
}

// Turns the row under the pointer into an insert position. Dropping on the last row means behind
// it: of five rows, 4 gives 5 while 3 stays 3. A point outside the rows gives -1.
int TStavixListView::GetDragDropDestinationIndex(int itemIndexAtPoint) const {
  if (itemIndexAtPoint < 0 || itemIndexAtPoint >= Count()) return -1;
  return itemIndexAtPoint == Count() - 1 ? itemIndexAtPoint + 1 : itemIndexAtPoint;
}

TSE_ListItem* TStavixListView::FindItemByCaption(StringView caption, bool ignoreCase) const {
  for (int i = 0; i < Count(); ++i)
    if (ignoreCase ? SameText(Item(i)->Caption, caption) : Item(i)->Caption == caption) return Item(i);
  return nullptr;
}

// The caption must match exactly, including case. The item is marked selected without clearing
// other selected items here, and is then passed to AsTopItem.
TSE_ListItem* TStavixListView::SelectItemByCaption(StringView caption) {
  TSE_ListItem* item = FindItemByCaption(caption, false);
  if (item) {
    item->Selected = true;
    ListViewHandler.AsTopItem(item);
  }
  return item;
}

TSE_ListItem* TStavixListView::AddSimpleItem(const String& caption) {
  return ListViewHandler.Add(nullptr, -1, -1, String(), caption);
}

TSE_ListItem* TStavixListView::AddObject(const String& caption, TS_Stavix* object) {
  return ListViewHandler.Add(object, -1, -1, String(), caption);
}

void TStavixListView::AddDescItem(const String& name, const String& descriptor, TS_Stavix* object) {
  ListViewHandler.AddDescItem(name, descriptor, object);
}

void TStavixListView::AddDescItems(const std::vector<std::pair<String, TS_Stavix*>>& lines) {
  ListViewHandler.BeginUpdate();
  for (const auto& [line, object] : lines) {
    // The name ends at the last '[', or at the last tab if there is no bracket, or else is the
    // whole line. "Price [net] [PRICE]" thus gives the name "Price [net]", as TrimRight drops the
    // blank before the cut.
    size_t end = line.rfind(u'[');
    if (end == String::npos) end = line.rfind(u'\t');
    const String name = Ext_Str::TrimRight(StringView(line).substr(0, end == String::npos ? line.size() : end));
    AddDescItem(name, BracketContent(line), object);
  }
  ListViewHandler.EndUpdate();
}

// Descriptors are names: they compare ignoring the case of ASCII letters.
TSE_ListItem* TStavixListView::FindItemByDesc(StringView descriptor) const {
  // Every sub item is compared, whereas SelectedDesc and GetItemDescByCaption read the first one
  // alone.
  for (int i = 0; i < Count(); ++i)
    for (const String& s : Item(i)->SubItems)
      if (SameText(s, descriptor)) return Item(i);
  return nullptr;
}

// An empty result can mean that no item has the caption, that the item has no sub items, or that
// its first one is empty.
String TStavixListView::GetItemDescByCaption(StringView caption, bool ignoreCase) const {
  const TSE_ListItem* item = FindItemByCaption(caption, ignoreCase);
  return item && !item->SubItems.empty() ? item->SubItems.front() : String();
}

void TStavixListView::TrySelectItemByDesc(StringView descriptor) {
  TSE_ListItem* item = FindItemByDesc(descriptor);
  // Falls back to the first row when the descriptor is unknown, so a list with items ends up with
  // something selected.
  if (!item && Count() > 0) item = Item(0);
  if (!item) return;
  item->Selected = true;
  ListViewHandler.AsTopItem(item);
}

String TStavixListView::SelectedDesc() const {
  const TSE_ListItem* item = GetFirstSelected();
  return item && !item->SubItems.empty() ? item->SubItems.front() : String();
}

// Overwrites the descriptor in either case; false means it is now empty, whether through a missing
// selection or an empty descriptor.
bool TStavixListView::SelectedDesc(String& descriptor) const {
  descriptor = SelectedDesc();
  return !descriptor.empty();
}

String TStavixListView::SelectedName() const {
  const TSE_ListItem* item = GetFirstSelected();
  return item ? item->Caption : String();
}

TSE_ListItem* TStavixListView::FindItemByData(const TS_Stavix* data, bool select, bool scroll) {
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->Data == data) {
      if (select) Item(i)->Selected = true;
      if (scroll) ListViewHandler.AsTopItem(Item(i));
      return Item(i);
    }
  return nullptr;
}

bool TStavixListView::ItemIsObjectClass(const TSE_ListItem* item, const TS_ClassInfo& cls) {
  return item && item->Data && item->Data->InheritsFrom(cls);
}

TS_Stavix* TStavixListView::ItemObjectClass(const TSE_ListItem* item) { return item ? item->Data : nullptr; }

TS_Stavix* TStavixListView::SelectedObjectClass(const TS_ClassInfo& cls) const {
  const TSE_ListItem* item = GetFirstSelected();
  return ItemIsObjectClass(item, cls) ? item->Data : nullptr;
}

void TStavixListView::CheckAllItems() {
  for (auto& i : ListViewHandler.Items) i->Checked = true;
}

int TStavixListView::CheckedCount() const {
  // Without check boxes the count is 0 even if items carry a Checked mark, for instance after
  // CheckAllItems.
  if (!CheckBoxes) return 0;
  return int(std::count_if(ListViewHandler.Items.begin(), ListViewHandler.Items.end(),
                           [](const std::unique_ptr<TSE_ListItem>& i) { return i->Checked; }));
}

// Reorders the items themselves, so row indexes obtained earlier may point to other items
// afterwards. Column 0 or less sorts by caption, column n by sub item n - 1 as a number.
void TStavixListView::ExecuteCompareID(int column) {
  auto& items = ListViewHandler.Items;
  if (column <= 0) {
    // Captions are ordered without regard to case; those that differ by case alone are ordered by
    // their characters, so "ABC" comes before "abc".
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return Ext_Str::UpperCaseLocale(a->Caption) < Ext_Str::UpperCaseLocale(b->Caption) ||
             (Ext_Str::UpperCaseLocale(a->Caption) == Ext_Str::UpperCaseLocale(b->Caption) && a->Caption < b->Caption);
    });
    return;
  }
  // A missing or non-numeric sub item counts as 0. The texts "10", "x", "2" therefore sort as "x",
  // "2", "10", and the stable sort keeps rows with equal numbers in their previous order.
  auto key = [column](const TSE_ListItem& i) -> int64_t {
    const size_t k = size_t(column - 1);
    int64_t v = 0;
    if (k < i.SubItems.size() && TryStrToInt64(Ext_Str::Trim(i.SubItems[k]), v)) return v;
    return 0;
  };
  std::stable_sort(items.begin(), items.end(), [&](const auto& a, const auto& b) { return key(*a) < key(*b); });
}

// ---------------------------------------------------------------- spell-check hook

void TStavixSpellCheckHook::SetOnEditSpellCheck(TS_EditSpellCheck handler, void* sender, const String& text) {
  // The handler is stored before Check runs, because Check calls the stored one. Setting a handler
  // checks the text at once with the caret at 0 and raises RepaintCount by two, once in Check and
  // once here; removing it drops the checker and raises the count by one.
  handler_ = std::move(handler);
  if (handler_)
    Check(sender, text, 0);
  else
    checker_.reset();
  ++RepaintCount;
}

void TStavixSpellCheckHook::Check(void* sender, const String& text, int32_t caret) {
  if (!handler_) return;
  // The checker is created on first need and then reused, so the elements of the previous run must
  // be cleared before the handler gets it.
  if (!checker_) checker_ = std::make_unique<TStavixEditSpellChecker>();
  checker_->FSpellElements.clear();
  checker_->FContent = text;
  checker_->FCursorPos = caret;
  handler_(sender, *checker_);
  ++RepaintCount;
}

void TStavixSpellCheckHook::SpellCheckChanged(bool on, TS_EditSpellCheck handler, void* sender, const String& text) {
  // Switching off passes an empty handler, which makes SetOnEditSpellCheck discard the checker.
  SetOnEditSpellCheck(on ? std::move(handler) : TS_EditSpellCheck(), sender, text);
}

// ---------------------------------------------------------------- numeric edit

namespace {

// The text as a real number (locale separator), false when it is none.
bool ReadReal(const String& text, double& value) {
  const String t = Ext_Str::Trim(text);
  if (t.empty()) return false;
  try {
    // The strict parser expects a dot, so the local separator is converted first.
    value = Ext_Str::StrToFloatStrict(Ext_Str::DecimalSeparatorToDot(t));
    // Infinity and NaN are refused, but value has been written by then; callers must not use it
    // after false.
    return std::isfinite(value);
  } catch (const std::exception&) {
    return false;
  }
}

// The value rounded to the nearest integer (ties to even); throws when the
// result does not fit a 64-bit integer, as the conversion would give a wrong
// number there.
int64_t RoundToInt64(double v) {
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  const double r = std::nearbyint(v);
  // The upper bound is exclusive because 2^63 no longer fits, while -2^63 does. Written as a
  // negated condition, the test also catches NaN, for which both comparisons are false.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
    throw std::range_error("the value is out of the integer range");
  return int64_t(r);
}

// The shortest general form with 16 significant digits and the locale's separator.
String GeneralText16(double v) {
  FormatSettings fs;
  fs.DecimalSeparator = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  return Format(u"%.16g", {v}, fs);
}

}  // namespace

double TStavixCxNumericEditProperties::KeepInRange(double v) const {
  if (!RangeActive()) return v;
  if (v < MinValue) return MinValue;
  if (v > MaxValue) return MaxValue;
  return v;
}

// Checks the form of the text, not the range. Empty text is valid; with no exponent, general form
// or decimals the text must be a 64-bit integer.
bool TStavixCxNumericEditProperties::IsDisplayValueValid(const String& displayValue) const {
  const String t = Ext_Str::Trim(displayValue);
  if (t.empty()) return true;
  if (Exponent || General || Decimals > 0) {
    double v = 0;
    return ReadReal(t, v);
  }
  int64_t i = 0;
  return TryStrToInt64(t, i);
}

// Takes over the settings of a field. Range fields become unsigned whole numbers whatever the
// field says about sign and decimals; types other than Range and Real get just the alignment and
// the empty zero. General is not changed here, and KeyPress and SetValue still honour it.
void TStavixCxNumericEditProperties::SetFieldDefProperties(const TNumericFieldOptions& field) {
  LeftAlign = true;
  EmptyZero = true;
  switch (field.ValidateType) {
    case TNumericFieldValidateType::Range:
      ReadOnly = field.ReadOnly;
      Signed = false;
      Exponent = false;
      Decimals = 0;
      MaxLength = field.MaxLength;
      break;
    case TNumericFieldValidateType::Real:
      ReadOnly = field.ReadOnly;
      Signed = field.Signed;
      Exponent = field.Exponent;
      Decimals = field.MaxDecimals;
      MaxLength = field.MaxLength;
      break;
    default: break;
  }
}

void TStavixCxNumericEdit::SetText(const String& text) {
  Text = text;
  SelStart = int32_t(Text.size());
  SpellCheck.Check(this, Text, SelStart);
}

// Applies a typed key to Text and tells whether it was accepted. Control characters are accepted
// without changing Text here, leaving their effect to the caller.
bool TStavixCxNumericEdit::KeyPress(char16_t key) {
  if (key <= 31) return true;  // control characters pass
  if (key > 255) return false;
  const TStavixCxNumericEditProperties& p = Properties;
  const char16_t sep = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  // SelStart may lie outside the text, so it is clamped before being used as an index.
  const size_t caret = std::min(Text.size(), size_t(std::max(0, SelStart)));
  auto insert = [&] {
    Text.insert(caret, 1, key);
    SelStart = int32_t(caret + 1);
    SpellCheck.Check(this, Text, SelStart);
    return true;
  };
  // In these forms only the characters are checked, since a number such as "1E+5" passes through
  // unfinished stages while being typed; ReadReal judges the whole text later.
  if (p.Exponent || p.General) {
    if ((key >= u'0' && key <= u'9') || key == u'+' || key == u'-' || key == u'E' || key == u'e' || key == sep)
      return insert();
    return false;
  }
  if ((key == u'+' || key == u'-') && p.Signed) return insert();
  // A second separator is refused. Without decimals the key falls through to the digit test below,
  // which rejects it.
  if (key == sep && p.Decimals > 0) return Text.find(sep) == String::npos ? insert() : false;
  if (key < u'0' || key > u'9') return false;
  const size_t at = Text.find(sep);
  // Once the decimals are full, a digit typed among them replaces the one after the caret. With
  // two decimals, "1.25" and the caret at 2, typing 9 gives "1.95" and caret 3; at the end of the
  // text the key is refused. Before the separator digits are still inserted.
  if (p.Decimals > 0 && at != String::npos && caret > at && int32_t(Text.size() - at - 1) >= p.Decimals) {
    if (caret >= Text.size()) return false;
    Text[caret] = key;  // overwrites the next decimal
    SelStart = int32_t(caret + 1);
    SpellCheck.Check(this, Text, SelStart);
    return true;
  }
  return insert();
}

// Empty or unreadable text gives MinValue, whether or not a range is active; other numbers are
// clamped without altering Text.
double TStavixCxNumericEdit::Value() const {
  double v = 0;
  if (!ReadReal(Text, v)) return Properties.MinValue;
  return Properties.KeepInRange(v);
}

// Throws std::range_error when the rounded value does not fit 64 bits.
int64_t TStavixCxNumericEdit::ValueInt() const { return RoundToInt64(Value()); }

// Writes the number in the first form that applies: empty for zero, general, exponent, whole
// number, fixed decimals. It does not clamp; Value and Exit do that.
void TStavixCxNumericEdit::SetValue(double v) {
  const TStavixCxNumericEditProperties& p = Properties;
  String t;
  try {
    if (p.EmptyZero && v == 0) t.clear();
    else if (p.General) t = GeneralText16(v);
    else if (p.Exponent) t = Ext_Str::FloatToLocalStrExponent(v);
    else if (p.Decimals <= 0) t = IntToStr(RoundToInt64(v));
    else t = Ext_Str::FloatToLocalStrFixed(p.Decimals, v);
  } catch (const std::exception&) {
    // A value that cannot be written, such as 1e19 as a whole number, leaves the edit empty
    // instead of passing the exception on.
    t.clear();
  }
  SetText(t);
}

String TStavixCxNumericEdit::AsStavixNumericText() const {
  const double v = Value();
  if (v == 0 && Properties.EmptyZero) return String();
  // With decimals the typed text is returned with a dot as separator, which keeps trailing zeros:
  // "1,50" becomes "1.50" where the separator is a comma. Without decimals the clamped value is
  // rounded and written.
  if (Properties.Decimals != 0) {
    String t = Text;
    std::replace(t.begin(), t.end(), Ext_Str::DefaultLocaleSettings().DecimalSeparator, u'.');
    return t;
  }
  return IntToStr(RoundToInt64(v));
}

void TStavixCxNumericEdit::Exit() {
  if (!Properties.RangeActive()) return;
  double v = 0;
  // Unreadable or empty text counts as 0 here. With a range of 5 to 10 an empty edit is therefore
  // set to 5 with a beep; with 0 to 10 it stays empty, since 0 is already in range.
  if (!ReadReal(Text, v)) v = 0;
  const double kept = Properties.KeepInRange(v);
  if (kept != v) {
    ++BeepCount;
    SetValue(kept);
  }
}

// ---------------------------------------------------------------- combo box and notifier

void TStavixEditNotify::DoChange(const String& text) {
  // State -1 with an empty hint remains when CheckMethod asks for no check.
  int32_t state = -1;
  String hint;
  int st = -1;
  switch (CheckMethod) {
    case scm_FileName: CheckFileExists(text, st, hint); state = st; break;
    case scm_FolderName: CheckFolderExists(text, st, hint); state = st; break;
    case scm_FileNameNotExists: CheckFileNotExists(text, st, hint); state = st; break;
    default: break;
  }
  // The handler runs before the results are stored, so ImageState, Hint and ShowHint still hold
  // the previous outcome during the call.
  if (OnRefreshValidationImage) OnRefreshValidationImage(*this, text, state, hint);
  ImageState = state;
  Hint = hint;
  ShowHint = !hint.empty();
}

void TStavixEditNotify::DoResize(int32_t ownerLeft, int32_t ownerTop, int32_t ownerWidth) {
  // Places the image 5 units right of the owner's right edge: an owner at left 10 with width 100
  // gives 10 + 100 + 5 = 115.
  ImageLeft = ownerLeft + ownerWidth + 5;
  ImageTop = ownerTop + 2;
}

// Creates the notifier on first request and keeps ownership. Until then Change and Resize skip it,
// so a combo box that needs validation must call this first.
TStavixEditNotify& TStavixComboBox::Notify() {
  if (!notify_) notify_ = std::make_unique<TStavixEditNotify>();
  return *notify_;
}

bool TStavixComboBox::IsEmpty() const { return Ext_Str::Trim(Text).empty(); }

void TStavixComboBox::Change(const String& text) {
  // The notifier gets the new text as an argument while Text still holds the old one.
  if (notify_) notify_->DoChange(text);
  Text = text;
}

void TStavixComboBox::Resize() {
  if (notify_) notify_->DoResize(Left, Top, Width);
}

void TStavixComboBox::SetStavixHelpText(const String& text) {
  // Appending first guarantees that the list has an entry for ItemIndex 0 and Items.front().
  Items.push_back(text);
  ItemIndex = 0;
  Text = Items.front();
}

void TStavixCBDropDown::SetStavixHelpText(const String& text) {
  DropDownList = true;
  TStavixComboBox::SetStavixHelpText(text);
}

}  // namespace stavix
