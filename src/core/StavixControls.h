// The system's own controls as headless models: panels with their styles,
// a check-box tree view with check propagation, a list view bound to
// persistent objects, a numeric edit that enforces decimals and a range,
// spell-check hooks of the edit controls, and a combo box whose notifier
// checks file and folder names.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/TSE_ViewHandlers.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TS_Stavix;
struct TS_ClassInfo;

// ---------------------------------------------------------------- panel

enum TStavixPanelStyle : uint8_t {
  sps_WithoutBorder,
  sps_Raised,
  sps_Lowered,
  sps_Frame,
  sps_Border,
  sps_StatusBar,
  sps_StatusPanel,
  sps_GroupBox,
  sps_PropertyBox,
  sps_HighlightBorder,
  sps_HighlightPanel,
  sps_Single,
  sps_Component,
  sps_SingleWithoutBottom,
  sps_SingleLight
};
enum class TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised };

class TStavixPanel {
 public:
  String Name;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  TPanelBevel BevelInner = TPanelBevel::bvNone, BevelOuter = TPanelBevel::bvNone;
  bool HighlightColor = false, SingleBorder = false;
  TStavixPanelStyle PanelStyle() const { return style_; }
  // A value above the last style is stored and changes nothing else.
  void SetPanelStyle(TStavixPanelStyle style);
  int32_t BottomEnd() const { return Top + Height; }

 private:
  TStavixPanelStyle style_ = sps_WithoutBorder;
};

// ---------------------------------------------------------------- tree view

// Check states are state-image indexes: 1 checked, 2 unchecked, 3 checked and
// disabled, 4 unchecked and disabled.
enum TStavixTraverseTreeOption : uint8_t { stto_TraverseDown, stto_TraverseUp };
using TStavixTraverseTreeOptions = uint8_t;
constexpr TStavixTraverseTreeOptions TraverseOption(TStavixTraverseTreeOption o) {
  return TStavixTraverseTreeOptions(1u << o);
}
enum TStavixSearchOption : uint8_t { sso_SearchChildsOnly, sso_ClassData, sso_ClassType, sso_Descriptor };
using TStavixSearchOptions = uint8_t;
constexpr TStavixSearchOptions SearchOption(TStavixSearchOption o) { return TStavixSearchOptions(1u << o); }

class TStavixTreeView {
 public:
  TStavixTreeView() = default;
  TSE_MemoryTreeViewHandler TreeViewHandler;  // the nodes live here
  TStavixTraverseTreeOptions AutoTraverse = TraverseOption(stto_TraverseDown);
  bool AllowUncheckDisabled = false;
  std::function<void(TStavixTreeView&, TSE_TreeNode*)> OnToggleNodeState;

  TSE_TreeNode* AddNode(TSE_TreeNode* parent, const String& caption, int32_t stateIndex = -1,
                        TS_Stavix* data = nullptr);
  TSE_TreeNode* FirstNode() const { return TreeViewHandler.Root.FirstChild(); }
  TSE_TreeNode* Selected() const { return TreeViewHandler.SelectedNode(); }

  void ToggleNodeState(TSE_TreeNode* node);
  String GetFullItemName(const TSE_TreeNode* node, char16_t separator) const;
  static bool NodeIsObjectClass(const TSE_TreeNode* node, const TS_ClassInfo& cls);
  static TS_Stavix* NodeObjectClass(const TSE_TreeNode* node);
  TS_Stavix* SelectedObjectClass(const TS_ClassInfo& cls) const;
  static TS_Stavix* GetParentClassNode(const TSE_TreeNode* node, const TS_ClassInfo& cls);
  TSE_TreeNode* FindNodeByCaption(StringView caption, bool complete, bool ignoreCase) const;
  static TSE_TreeNode* FindChildNodeByCaption(const TSE_TreeNode* parent, StringView caption, bool complete);
  static TSE_TreeNode* FindSiblingNodeByCaption(const TSE_TreeNode* node, StringView caption, bool skipSelf,
                                                bool complete);
  TSE_TreeNode* SearchNode(TStavixSearchOptions options, const TSE_TreeNode* parent, StringView searchText,
                           const TS_Stavix* data, const TS_ClassInfo* cls) const;
  TSE_TreeNode* SearchNodeByData(const TS_Stavix* data);
  // "$" + the text inside the first "[ ]" of the selected leaf's caption + "$"
  // inserted into the text at the caret; the caret goes behind it.
  void AddSelectedMacroParameter(String& text, int32_t& caret) const;
  void FullExpand();
  int CheckedCount() const { return GetStateSelectedCount(nullptr); }
  int GetStateSelectedCount(const TSE_TreeNode* start) const;
};

// ---------------------------------------------------------------- list view

class TStavixListView {
 public:
  TSE_MemoryListViewHandler ListViewHandler;  // the items live here
  bool CheckBoxes = false;

  int Count() const { return ListViewHandler.Count(); }
  TSE_ListItem* Item(int index) const { return ListViewHandler.Item(index); }
  TSE_ListItem* GetFirstSelected() const;
  int GetFirstSelectedIndex() const;
  int GetLastSelectedIndex() const;
  int GetFirstUnSelectedIndex() const;
  int GetItemsDownIndex() const;
  // The item index under a point, given as an item index; one more over the last item.
  int GetDragDropDestinationIndex(int itemIndexAtPoint) const;
  void UnSelectAll() { ListViewHandler.UnSelectAll(); }
  TSE_ListItem* FindItemByCaption(StringView caption, bool ignoreCase) const;
  TSE_ListItem* SelectItemByCaption(StringView caption);
  TSE_ListItem* AddSimpleItem(const String& caption);
  TSE_ListItem* AddObject(const String& caption, TS_Stavix* object);
  void AddDescItem(const String& name, const String& descriptor, TS_Stavix* object);
  void AddDescItems(const std::vector<std::pair<String, TS_Stavix*>>& lines);
  TSE_ListItem* FindItemByDesc(StringView descriptor) const;
  String GetItemDescByCaption(StringView caption, bool ignoreCase) const;
  void TrySelectItemByDesc(StringView descriptor);
  String SelectedDesc() const;
  bool SelectedDesc(String& descriptor) const;
  String SelectedName() const;
  TSE_ListItem* FindItemByData(const TS_Stavix* data, bool select, bool scroll);
  static bool ItemIsObjectClass(const TSE_ListItem* item, const TS_ClassInfo& cls);
  static TS_Stavix* ItemObjectClass(const TSE_ListItem* item);
  TS_Stavix* SelectedObjectClass(const TS_ClassInfo& cls) const;
  void CheckAllItems();
  int CheckedCount() const;
  // Column 0 by caption, column c by the integer of sub-item c - 1 (0 when none).
  void ExecuteCompareID(int column);
};

// ---------------------------------------------------------------- edit controls

class TStavixCxNumericEditProperties;
using TS_EditSpellCheck = std::function<void(void* sender, TStavixEditSpellChecker& checker)>;

// The validation options of a field that the numeric edit reads.
enum class TNumericFieldValidateType : uint8_t { Other, Range, Real };
struct TNumericFieldOptions {
  TNumericFieldValidateType ValidateType = TNumericFieldValidateType::Other;
  bool ReadOnly = false, Signed = false, Exponent = false;
  uint8_t MaxDecimals = 0;
  int32_t MaxLength = 0;
};

// The spell-check hook shared by the three edit controls.
class TStavixSpellCheckHook {
 public:
  void SetOnEditSpellCheck(TS_EditSpellCheck handler, void* sender, const String& text);
  const TS_EditSpellCheck& OnEditSpellCheck() const { return handler_; }
  // Runs the check on the text with the caret (nothing without a handler).
  void Check(void* sender, const String& text, int32_t caret);
  void SpellCheckChanged(bool on, TS_EditSpellCheck handler, void* sender, const String& text);
  TStavixEditSpellChecker* Checker() const { return checker_.get(); }
  int RepaintCount = 0;  // how often the underline strip was repainted

 private:
  TS_EditSpellCheck handler_;
  std::unique_ptr<TStavixEditSpellChecker> checker_;
};

class TStavixCxNumericEditProperties {
 public:
  int32_t Decimals = 0;
  bool Signed = false, Exponent = false, General = false, EmptyZero = false;
  double MinValue = 0, MaxValue = 0;
  bool ReadOnly = false, LeftAlign = false;
  int32_t MaxLength = 0;
  void Assign(const TStavixCxNumericEditProperties& source) { *this = source; }
  bool RangeActive() const { return MinValue != MaxValue; }
  double KeepInRange(double v) const;
  bool IsDisplayValueValid(const String& displayValue) const;
  void SetFieldDefProperties(const TNumericFieldOptions& field);
};

class TStavixCxNumericEdit {
 public:
  TStavixCxNumericEditProperties Properties;
  const TStavixCxNumericEditProperties& ActiveProperties() const { return Properties; }
  String Text;
  int32_t SelStart = 0;  // the caret
  TStavixSpellCheckHook SpellCheck;
  int BeepCount = 0;

  // A typed character: false when it is refused (the text stays).
  bool KeyPress(char16_t key);
  double Value() const;
  void SetValue(double v);
  int64_t ValueInt() const;
  void SetValueInt(int64_t v) { SetValue(double(v)); }
  String AsStavixNumericText() const;
  // Leaving the control: a value the range changes is written corrected (with a beep).
  void Exit();
  void SetFieldDefProperties(const TNumericFieldOptions& field) { Properties.SetFieldDefProperties(field); }
  void SetText(const String& text);
};

// The check method of an edit's validation image.
enum TSimpleCheckMethod : uint8_t { scm_None, scm_FileName, scm_FolderName, scm_FileNameNotExists };

class TStavixEditNotify {
 public:
  TSimpleCheckMethod CheckMethod = scm_None;
  std::function<void(TStavixEditNotify&, const String& text, int32_t& imageIndex, String& hint)>
      OnRefreshValidationImage;
  // The image shown (-1: none; no image list exists in this edition) and its hint.
  int32_t ImageState = -1;
  String Hint;
  bool ShowHint = false;
  int32_t ImageLeft = 0, ImageTop = 0;
  void DoChange(const String& text);
  void DoResize(int32_t ownerLeft, int32_t ownerTop, int32_t ownerWidth);
};

class TStavixComboBox {
 public:
  virtual ~TStavixComboBox() = default;
  String Text;
  std::vector<String> Items;
  int ItemIndex = -1;
  bool DropDownList = false;
  int32_t Left = 0, Top = 0, Width = 0;
  TStavixEditNotify& Notify();
  bool HasNotify() const { return notify_ != nullptr; }
  bool IsEmpty() const;
  void Change(const String& text);
  void Resize();
  virtual void SetStavixHelpText(const String& text);

 private:
  std::unique_ptr<TStavixEditNotify> notify_;
};

class TStavixCBDropDown : public TStavixComboBox {
 public:
  void SetStavixHelpText(const String& text) override;
};

}  // namespace stavix
