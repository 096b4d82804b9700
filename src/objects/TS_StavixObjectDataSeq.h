// Types and outside services of the location object's data sequences:
// design-profile kinds, name-list kinds and the record formula a computed
// data sequence is evaluated with.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/StavixTypes.h"

namespace stavix {

class TSClass_FieldDefs;
class TSClass_Record;

// How the depths of a new design profile are prefilled: none, one per layer
// boundary, or three per boundary (just above, at and just below it).
enum class TSVO_DesignProfilType : uint8_t { dpt_user = 0, dpt_singleLayer = 1, dpt_doubleLayer = 2 };

// Which data sequences a name list holds: all, the plain ones (neither
// design profile nor "_SDS"), the design profiles ("_DP") or the "_SDS" ones.
enum class TSVO_SndListType : uint8_t { sdnlt_all = 0, sndlt_pcpt = 1, sndlt_dp = 2, sndlt_sds = 3 };

// The prefixes of the three sequences of a design profile.
inline constexpr const char16_t* kDesignProfileBE = u"_DPBE:";
inline constexpr const char16_t* kDesignProfileLE = u"_DPLE:";
inline constexpr const char16_t* kDesignProfileHE = u"_DPHE:";
// The descriptor of the design-profile table.
inline constexpr const char16_t* kDesignProfileStructure = u"$DPSTRUC";
// The fields of the register (id, name) and of a value record (depth, value).
inline constexpr int kDataSeqRegIDField = 2;
inline constexpr int kDataSeqRegNameField = 3;
inline constexpr int kDataSeqDepthField = 3;
inline constexpr int kDataSeqValueField = 4;
// A data sequence named in a parameter.
inline constexpr const char16_t* kDataSeqParamPrefix = u">DS:";

// A prepared record formula over a table's fields: its value for a record;
// ok false when it cannot be evaluated.
class TDataSeqRecordFormula {
 public:
  virtual ~TDataSeqRecordFormula() = default;
  virtual double Calculate(TSClass_Record& record, bool& ok) = 0;
};

// What the data sequences use of the measurement area (its macro parser);
// registered at start-up. Unset, a formula cannot be prepared and every
// computed record keeps only its depth.
struct TDataSeqServices {
  std::function<std::unique_ptr<TDataSeqRecordFormula>(const String& formula, const TSClass_FieldDefs& fields)>
      PrepareRecordFormula;
};
TDataSeqServices& DataSeqServices();

}  // namespace stavix

namespace stavix {

// Options of the data-sequence parameter tree beside the field-list options:
// an "(Automatic)" node, a "none" node, the depth field, and ">DS:" names
// instead of table descriptors.
enum TDataSeqTreeOption : int { lbtvo_AddAuto = 23, lbtvo_AddKein = 24, lbtvo_SndAddDepth = 25, lbtvo_SndForXY = 26 };

}  // namespace stavix
