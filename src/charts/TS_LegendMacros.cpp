/*
 * Keeps the macro texts of legend lines as a collection and, beside each one, the text it expands
 * to. The macro is a stored property, while the expanded text lives only in a run-time field that
 * an outside evaluator fills through SetLegendText. Readers then fetch it by position with
 * GetLegendText, and ResetLegendTexts empties the texts before a new evaluation.
 */
#include "charts/TS_LegendMacros.h"

#include <mutex>
#include <stdexcept>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LegendMacro, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LegendMacros, TS_Stavix)

void AddLegendMacroClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_LegendMacro::StaticClassInfo());
    AddImplementedClass(TSClass_LegendMacros::StaticClassInfo());
  });
}

void TSClass_LegendMacro::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

void TSClass_LegendMacro::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FLegendText.clear();
}

void TSClass_LegendMacro::FreeRuntimeFields() {
  FLegendText.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_LegendMacro::GetUserClassName() const {
  // Positions are shown from 1, and an entry without a parent counts as the first. The third entry
  // with a macro of 20 characters reads "3: ", the first 15 characters and "...".
  const int position = ParentStavix ? ParentStavix->IndexOf(this) + 1 : 1;
  String macro = Macro();
  if (macro.size() > 15) macro = macro.substr(0, 15) + u"...";
  return IntToStr(position) + u": " + macro;
}

void TSClass_LegendMacros::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LegendMacro>();
}

String TSClass_LegendMacros::GetUserClassName() const { return GetMessage(3599); }

void TSClass_LegendMacros::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_LegendMacro::StaticClassInfo();
  options.MinItemCount = 0;
  options.HintRes = 3256;
}

TSClass_LegendMacro* TSClass_LegendMacros::Macro(int index) const {
  // The lookup behind the other accessors: it gives nullptr for a bad position or an entry of
  // another class, and each caller chooses its own fallback.
  if (index < 0 || index >= TS_Stavix::Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_LegendMacro>() : nullptr;
}

IMesLegendMacro& TSClass_LegendMacros::Item(int index) {
  TSClass_LegendMacro* m = Macro(index);
  // A reference cannot stand for a missing entry, so this accessor throws where Macro returns
  // nullptr.
  if (!m) throw std::out_of_range("legend macro position outside the list");
  return *m;
}

TSClass_LegendMacro* TSClass_LegendMacros::AddMacro(const String& AMacro) {
  auto* m = static_cast<TSClass_LegendMacro*>(AddClassToCollection(TSClass_LegendMacro::StaticClassInfo()));
  m->SetMacro(AMacro);
  return m;
}

String TSClass_LegendMacros::GetLegendText(int MacroIndex) const {
  const TSClass_LegendMacro* m = Macro(MacroIndex);
  return m ? m->LegendText() : String(u"?");
}

String TSClass_LegendMacros::GetMasterLegendMacro() const {
  const TSClass_LegendMacro* m = Macro(0);
  return m ? m->Macro() : String();
}

void TSClass_LegendMacros::ResetLegendTexts() {
  // Only the expanded texts are emptied; the macros themselves stay.
  for (int i = 0; i < TS_Stavix::Count(); ++i)
    if (TSClass_LegendMacro* m = Macro(i)) m->SetLegendText(String());
}

}  // namespace stavix
