/*
 * Computes form positions, tracks visibility and looks up panels without drawing anything, and
 * controls how an editor form changes its element. Tool dialogs build on the sub-form and remember
 * whether their parent is shown. The editor functions work on the form's public state and its
 * virtual check, refresh and release operations.
 */
#include "core/Q3BForm.h"

#include "core/StavixControls.h"

namespace stavix {

TPoint TStavixSubForm::GetCenterPos() const {
  TPoint p{Left + Width / 2, Top + Height / 2};
  if (!HasBorder && ParentForm) {
    // client coordinates of the parent form turned into screen coordinates
    p.X += ParentForm->Left;
    p.Y += ParentForm->Top;
  }
  return p;
}

void TStavixSubForm::ShowNearFullScreen(int32_t screenWidth, int32_t screenHeight) {
  Left = 30;
  Top = 30;
  Width = screenWidth - 60;
  Height = screenHeight - 60;
}

namespace {

TStavixPanel* FindIn(const std::vector<TStavixFormComponent>& components, StringView name) {
  for (const TStavixFormComponent& c : components) {
    // Searches depth first, and the first match wins; a component with the right name but no panel
    // does not end the search.
    if (c.Panel && c.Name == name) return c.Panel;
    if (TStavixPanel* p = FindIn(c.Components, name)) return p;
  }
  return nullptr;
}

}  // namespace

TStavixPanel* TStavixSubForm::FindPanel(StringView name) const { return FindIn(Components, name); }

void TStavixSubForm::LanguageChanged() {
  LanguageHook1();
  LanguageHook2();
}

void TStavixToolDlg::HideMe() {
  if (Visible) Visible = false;
  FParentFormVisible = false;
}

void TStavixToolDlg::ShowMe() {
  // Only the first call after HideMe shows the dialog; a repeated call does not reopen one closed
  // in between.
  if (!FParentFormVisible) Visible = true;
  FParentFormVisible = true;
}

bool ObjectEditorForm_IsElement(const TStavixObjectEditorForm& form, const TS_Stavix* element) {
  return form.Element == element;
}

bool ObjectEditorForm_SetElement(TStavixObjectEditorForm& form, TS_Stavix* element) {
  if (form.Element && form.State >= 2 && form.State <= 4) return false;
  form.Element = element;
  form.Busy = true;
  form.PendingRefresh = false;
  // The destructor clears the busy mark on every way out, and only after ReleaseElement has run on
  // the failing ones.
  struct NotBusy {
    TStavixObjectEditorForm& f;
    ~NotBusy() { f.Busy = false; }
  } notBusy{form};
  try {
    if (!form.CheckElement()) {
      form.ReleaseElement();
      return false;
    }
    if (form.Visible)
      form.RefreshElement();
    else
      form.PendingRefresh = true;
    return true;
  } catch (...) {
    form.ReleaseElement();
    throw;
  }
}

TStavixErrorDlg& StavixErrorDlg() {
  static TStavixErrorDlg dlg;
  return dlg;
}

}  // namespace stavix
