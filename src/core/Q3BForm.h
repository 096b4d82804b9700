// The base forms as headless models: placement rules of sub-forms and tool
// dialogs, and the error-dialog object that shows nothing in this edition.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "core/Ext_math.h"
#include "core/StavixTypes.h"

namespace stavix {

class TStavixPanel;

// A component of a form: a panel, or a frame holding components of its own.
struct TStavixFormComponent {
  String Name;
  TStavixPanel* Panel = nullptr;  // not owned
  std::vector<TStavixFormComponent> Components;
};

class TStavixSubForm {
 public:
  virtual ~TStavixSubForm() = default;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  bool KeyPreview = true, Visible = false, HasBorder = true;
  TStavixSubForm* ParentForm = nullptr;  // a borderless form docked into another
  std::vector<TStavixFormComponent> Components;

  TPoint GetCenterPos() const;
  TPoint GetLeftTopPos() const { return {Left, Top}; }
  void ShowNearFullScreen(int32_t screenWidth, int32_t screenHeight);
  TStavixPanel* FindPanel(StringView name) const;
  void LanguageChanged();
  virtual void LanguageHook1() {}
  virtual void LanguageHook2() {}
  void UnitsChanged() {}
  void SetHelpCtrlClassMode() {}
  void CallHelp() {}
};

class TStavixToolDlg : public TStavixSubForm {
 public:
  TStavixToolDlg() { LanguageChanged(); }
  bool FParentFormVisible = true;
  void HideMe();
  void ShowMe();
};

// Shows nothing in this edition.
class TStavixErrorDlg {
 public:
  void DefineErrorDlgPosition(TPoint) {}
  void ShowException(void*, const std::exception&) {}
  void SetResources() {}
};
TStavixErrorDlg& StavixErrorDlg();

}  // namespace stavix
