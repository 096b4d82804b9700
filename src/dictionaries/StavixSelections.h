// Record and cell conditions: a condition names fields of a record as $NAME$
// and may hold field tests (INTREE, HAS, LIKE, =NULL, <>NULL); it is prepared
// once into a formula with placeholders and evaluated per record or cell.
// Field values enter the formula as literal operands, so a value can never
// change what the condition tests.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/StavixTypes.h"
#include "database/SDO_CORE_Records.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_Record;

enum class Tint_OpParamType : uint8_t { opt_FieldValue, opt_InTree, opt_Like, opt_Has, opt_IsNULL, opt_IsNotNULL };

// One field reference or field test of a prepared condition.
class int_OpParam {
 public:
  Tint_OpParamType OpType = Tint_OpParamType::opt_FieldValue;
  String OpName;  // the placeholder in the prepared text
  bool OpNot = false;
  int32_t FldIndex = -1;  // -1: unknown field; 0 for %CELLTEXT
  TStavixFieldType FldType = TStavixFieldType::stavft_Unknown;
  String OpValue;                                   // the pattern of a LIKE test
  std::unique_ptr<std::vector<String>> TreeCodes;   // INTREE: the codes of the named sub-trees
  std::unique_ptr<std::vector<String>> OpCodeList;  // HAS: the patterns
};
using int_OpParams = std::vector<std::unique_ptr<int_OpParam>>;

void PrepareOpParams(const TSClass_FieldDefs* fieldDefs, TStavixFieldType cellFieldType, const String& condition,
                     String& prepared, int_OpParams& params);
// Raises EStavixError when the condition fails without an OnError option.
bool EvaluateOpParams(const String& prepared, const int_OpParams& params, const TSClass_Record* record,
                      char16_t singleWildcard, char16_t anyWildcard, bool& fieldMissing, bool stopOnUnknownField,
                      bool keepEmptyNumbersEmpty, String& formulaText, const String& cellText);

bool IsRecordConditionTrue(const String& condition, const TSClass_Record* record, const TSClass_FieldDefs* fieldDefs,
                           char16_t singleWildcard, char16_t anyWildcard, bool& fieldMissing,
                           bool keepEmptyNumbersEmpty);
bool IsRecordConditionTrueDefault(const String& condition, const TSClass_Record* record,
                                  const TSClass_FieldDefs* fieldDefs);
bool IsCellConditionTrue(const String& cellText, const String& condition, TStavixFieldType cellFieldType,
                         char16_t singleWildcard, char16_t anyWildcard, bool keepEmptyNumbersEmpty);

// SQL-like pattern matching ignoring case, in time proportional to the
// product of the lengths (no backtracking blow-up on many wildcards).
bool MatchesLikePattern(StringView text, StringView pattern, char16_t singleWildcard, char16_t anyWildcard);

}  // namespace stavix
