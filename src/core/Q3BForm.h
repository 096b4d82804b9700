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

class TS_Stavix;

// An object-editor form of the object manager as its helpers see it: the
// element it edits, its state byte (2, 3 and 4: an edit is under way), a
// busy mark, a refresh that waits until the form is shown, and the form's
// own check, refresh and release operations.
class TStavixObjectEditorForm {
 public:
  virtual ~TStavixObjectEditorForm() = default;
  TS_Stavix* Element = nullptr;  // not owned
  uint8_t State = 0;
  bool Busy = false, PendingRefresh = false, Visible = false;

  // Whether the form can edit its (new) element.
  virtual bool CheckElement() = 0;
  // Shows the element.
  virtual void RefreshElement() = 0;
  // Lets the element go.
  virtual void ReleaseElement() = 0;
};

// Whether the form's current element is the given one.
bool ObjectEditorForm_IsElement(const TStavixObjectEditorForm& form, const TS_Stavix* element);
// Gives the form a new element: false at once while the form has an element
// in an edit (state 2, 3 or 4); otherwise the element is set and checked: a
// failed check releases it (false); a passed one refreshes a visible form
// or leaves a hidden one a pending refresh (true). An error releases the
// element and passes on. The form is busy during the call.
bool ObjectEditorForm_SetElement(TStavixObjectEditorForm& form, TS_Stavix* element);

// Shows nothing in this edition.
class TStavixErrorDlg {
 public:
  void DefineErrorDlgPosition(TPoint) {}
  void ShowException(void*, const std::exception&) {}
  void SetResources() {}
};
TStavixErrorDlg& StavixErrorDlg();

}  // namespace stavix
