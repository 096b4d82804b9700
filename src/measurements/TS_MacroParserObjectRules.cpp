/*
 * Installs two callbacks in the shared object services, so that code holding only base-class
 * references can check a record's plausibilities or calculate its formulas. Each callback casts
 * its source to the concrete rule class, builds a root parser for that one call, runs it on the
 * record and hands the outcome back through the caller's last argument.
 */
#include "measurements/TS_MacroParserObjectRules.h"

#include <mutex>
#include <vector>

#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "measurements/TS_CalcFormula.h"
#include "measurements/TS_MacroParser.h"
#include "measurements/TS_Plausibilities.h"
#include "measurements/TS_Plausibility.h"
#include "model/TS_FieldDef.h"
#include "model/TS_Record.h"
#include "objects/TS_StavixObjectServices.h"

namespace stavix {

void RegisterMacroParserObjectServices() {
  static std::once_flag once;
  std::call_once(once, [] {
    TStavixObjectServices& services = StavixObjectServices();
    services.ValidateRecordPlausibilities = [](const TS_Stavix& plausibilities, TSClass_Record& record,
                                               TTS_ValidInfo& validInfo) {
      const auto* rules = dynamic_cast<const TSClass_Plausibilities*>(&plausibilities);
      // A source of another class leaves validInfo as the caller passed it.
      if (!rules) return;
      auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
      // The three calls depend on this order: the rules are copied in, judged on the record, then
      // their verdicts are read.
      parser->InitializePlausibilities(*rules, PlausiTypes(TPlausiType::pt_Error));
      parser->CalculateRecordPlausibilities(record, 0);
      parser->SetPlausibilityValidInfo(validInfo);
    };
    services.CalculateRecordFormulas = [](const TS_Stavix& formulas, TSClass_Record& record, uint8_t options,
                                          std::vector<int32_t>& calculatedFields) {
      const auto* source = dynamic_cast<const TSClass_CalcFormulas*>(&formulas);
      if (!source) return;
      auto parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
      parser->FormulaCalculationOptions = options;
      uint8_t saveOptions = 0;
      parser->CalculateRecordFormulas(*source, TUnitType::tuc_original, record, saveOptions);
      // Indexes are appended without clearing the vector, so entries the caller already holds
      // stay.
      if (const TSClass_IDList* fields = parser->CalculatedFields())
        for (int i = 0; i < fields->Count(); ++i) calculatedFields.push_back(int32_t(fields->GetID(i)));
    };
  });
}

}  // namespace stavix
