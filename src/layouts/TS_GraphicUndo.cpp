// Undo steps of the graphic document: whole-document snapshots in the binary
// object stream, kept in a bounded history.
#include <exception>
#include <memory>
#include <vector>

#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "graphics/SL_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "layouts/TS_Graphic.h"

namespace stavix {

// ----------------------------------------------------------------------------- TSLO_BackSteps

int64_t TSLO_BackSteps::Memory(bool WithLast) const {
  // Sums the stream sizes of the stored steps. Without WithLast the newest one is left out, and
  // the empty check keeps size() - 1 from wrapping around in size_t.
  int64_t sum = 0;
  const size_t n = WithLast || TheSteps.empty() ? TheSteps.size() : TheSteps.size() - 1;
  for (size_t i = 0; i < n; ++i) sum += int64_t(TheSteps[i]->TheStream.Size());
  return sum;
}

// Trims the history from its oldest end. WithLast makes room for a step about to be pushed: with
// MaxStepCount 10 it leaves at most 9 steps, otherwise at most 10. ActStep counts from 1, so it
// drops by one with each erased front step to stay on the same snapshot.
void TSLO_BackSteps::Freeze(bool WithLast) {
  const int32_t limit = WithLast ? MaxStepCount : MaxStepCount + 1;
  while (!TheSteps.empty() && Count() >= limit) {
    TheSteps.erase(TheSteps.begin());
    --ActStep;
  }
  while (!TheSteps.empty() && Memory(true) > MaxStepMemory) {
    TheSteps.erase(TheSteps.begin());
    --ActStep;
  }
  // Holds even when the loops emptied the list, so users of ActStep must still check it against
  // Count().
  if (ActStep < 1) ActStep = 1;
}

// ----------------------------------------------------------------------------- document

void TSClass_Graphic::InitialisizeBackSteps() { FBackSteps = std::make_unique<TSLO_BackSteps>(); }

// Starts the history over with the present document as step 1, the state the first undo returns
// to.
void TSClass_Graphic::ResetBackStream() {
  if (!FBackSteps) return;
  FBackSteps->TheSteps.clear();
  FBackSteps->ActStep = 0;
  StoreToBackStream(String(), 0, false);
  FBackSteps->ActStep = 1;
}

void TSClass_Graphic::PrepareBackFunction() {
  InitialisizeBackSteps();
  ResetBackStream();
}

void TSClass_Graphic::StoreToBackStream(const String& ATPref, uint16_t AText, bool DisableGauge) {
  // A fill pattern drawn as a layout is built anew first.
  SIG_Change();
  TSLO_BackSteps* steps = FBackSteps.get();
  if (!steps || steps->MaxStepCount <= 1) return;
  // Skips the snapshot only if it would pass the memory limit while at most one step is held. With
  // a limit of 100, one step of 40 and TheSize 70, nothing is stored; with two steps it goes on,
  // and Freeze drops old ones as needed.
  if (!(steps->Memory(true) + TheSize <= steps->MaxStepMemory || steps->Count() > 1)) return;
  try {
    auto step = std::make_unique<TSLO_BackStep>();
    const bool wasLayout = GetGraphicOption(0);
    const bool gauge = !DisableGauge && TheSize > TSLO_BackSteps::kLargeDocumentSize;
    TSAction progress;
    if (gauge) {
      progress.ActionResInc = 3252;
      progress.Start(1547, 0, {});
    }
    GraphicStates = uint8_t(GraphicStates | (1u << gsta_InBackStepStore));
    // Undoes the temporary state on normal exit and on a throw, before the catch block runs. It is
    // declared after progress, so progress still exists when Stop is called.
    struct Restore {
      TSClass_Graphic& g;
      bool layout;
      TSAction& progress;
      bool gauge;
      ~Restore() {
        g.GraphicStates = uint8_t(g.GraphicStates & ~(1u << gsta_InBackStepStore));
        if (gauge) progress.Stop();
        if (g.GetGraphicOption(0) != layout) g.SetIsLayout(layout);
      }
    } restore{*this, wasLayout, progress, gauge};
    if (wasLayout) SetIsLayout(false);
    // Saving comes before any change to the history, so a throw here leaves the old steps and
    // ActStep as they were.
    SaveStavixClassToStream(step->TheStream);
    step->StepName = ATPref + (AText ? GetMessage(AText) : String());
    while (steps->Count() > steps->ActStep) steps->TheSteps.pop_back();
    // The steps after ActStep are gone by now: storing at step 2 of 5 drops 3 to 5, and the new
    // snapshot becomes step 3.
    steps->Freeze(true);
    steps->TheSteps.push_back(std::move(step));
    steps->ActStep = steps->Count();
  } catch (const std::exception& e) {
    // The edit stands; the missing snapshot is recorded with the document.
    std::vector<String> lines;
    GetErrorList(e, lines);
    AddExceptionLines(lines);
  }
}

void TSClass_Graphic::FreezeBackStream() {
  if (FBackSteps) FBackSteps->Freeze(false);
}

int32_t TSClass_Graphic::GetActBackStep() const { return FBackSteps ? FBackSteps->ActStep : 0; }
int32_t TSClass_Graphic::GetBackStepCount() const { return FBackSteps ? FBackSteps->Count() : 0; }
int64_t TSClass_Graphic::GetBackStepMemory() const { return FBackSteps ? FBackSteps->Memory(false) : 0; }

bool TSClass_Graphic::BackStepInProps() const { return IsChangedGraph && Q4_SelectedElement != nullptr; }

bool TSClass_Graphic::AllowBack() const {
  const int32_t act = GetActBackStep();
  // Step 1 has no predecessor, so going back from there needs a pending change on the selected
  // element.
  return CanEdit() && (act > 1 || (act > 0 && BackStepInProps()));
}

// Steps beyond ActStep exist only after going back, for example at step 2 of 5.
bool TSClass_Graphic::AllowRecall() const { return CanEdit() && GetActBackStep() < GetBackStepCount(); }

String TSClass_Graphic::GetBackStepMenuName() const {
  String caption = GetMessage(1667);
  if (!FBackSteps) return caption;
  String stepText;
  if (BackStepInProps()) {
    stepText = Q4_SelectedElement->GetObjName() + u" " + GetMessage(1520);
  } else if (FBackSteps->ActStep >= 1 && FBackSteps->ActStep <= FBackSteps->Count()) {
    stepText = FBackSteps->TheSteps[size_t(FBackSteps->ActStep - 1)]->StepName;
  }
  const size_t tab = caption.find(u'\t');
  // The step text goes before the tab, so "Undo\tKey" becomes "Undo: text\tKey"; a caption without
  // a tab stays unchanged.
  if (tab != String::npos) caption.insert(tab, u": " + stepText);
  return caption;
}

}  // namespace stavix
