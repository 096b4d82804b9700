/*
 * Fills two model hooks, one that computes a formula's numeric value and one that turns a
 * selection text into a reusable record test. PrepareOpParams parses the selection when the test
 * is created; each later call runs only EvaluateOpParams on the stored result.
 */
#include "dictionaries/DictionaryFormulaServices.h"

#include <memory>

#include "dictionaries/StavixSelections.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/ModelServices.h"

namespace stavix {

void RegisterDictionaryFormulaServices() {
  TModelServices& s = ModelServices();
  s.FormulaValue = [](const String& formula, double& value) { return CalcFormulaValue(formula, value); };
  // A table selection prepares its condition once and evaluates it per
  // record; a field the table lacks stays in the formula and fails it.
  s.PrepareRecordCondition = [](const TSClass_FieldDefs& fieldDefs, const String& selection,
                                const String& multiJoker, const String& singleJoker) {
    struct Prepared {
      String Text;
      int_OpParams Params;
      char16_t Single, Any;
    };
    // std::function needs a copyable callable, but the parameters are held by unique_ptr, so
    // copies of the returned function share one Prepared.
    auto prepared = std::make_shared<Prepared>();
    // Only the first character of a joker text counts; an empty text gives _ or %.
    prepared->Single = singleJoker.empty() ? u'_' : singleJoker.front();
    prepared->Any = multiJoker.empty() ? u'%' : multiJoker.front();
    PrepareOpParams(&fieldDefs, TStavixFieldType::stavft_Unknown, selection, prepared->Text, prepared->Params);
    return std::function<bool(const TSClass_Record&, String&)>(
        [prepared](const TSClass_Record& record, String& formula) {
          bool missing;
          return EvaluateOpParams(prepared->Text, prepared->Params, &record, prepared->Single, prepared->Any,
                                  missing, false, false, formula, String());
        });
  };
}

}  // namespace stavix
