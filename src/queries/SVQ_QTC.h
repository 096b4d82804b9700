// The enumerations of the layer-query definitions: clause rules, layer
// types, sub-layer and groundwater rules, sequence depths. They are stored
// as byte ordinals: never reorder them.
#pragma once

#include <cstdint>

namespace stavix {

// Where in a layer's code tree a matching code may stand.
enum class TSVQ_CodePosTree : uint8_t {
  qcpt_egal = 0,  // anywhere
  qcpt_main = 1,  // without an attribute level above it
  qcpt_attr = 2   // with exactly one attribute level above it
};

// How a matching code may take part in transitions ("-") and enumerations.
enum class TSVQ_CodePosMain : uint8_t {
  qcpm_egal = 0,    // transitions and enumerations are ignored
  qcpm_allein = 1,  // the code stands alone
  qcpm_can = 2,     // alone, or in an allowed transition or enumeration
  qcpm_must = 3     // in an allowed transition or enumeration
};

// Whether a matching code may or must carry attributes.
enum class TSVQ_CodePosAttr : uint8_t { qcpa_egal = 0, qcpa_ohne = 1, qcpa_can = 2, qcpa_must = 3 };

// How a list of codes is applied: the checked codes may only be listed ones,
// or none of them may be listed.
enum class TSVQ_CodePosOnlyExcl : uint8_t { qcp_only = 0, qcp_excl = 1 };

// Which layers a classification looks at.
enum class TSVQ_LayerSearch : uint8_t { qls_egal = 0, qls_subonly = 1, qls_mainonly = 2 };

// The rule on the sub-layers of a matching main layer.
enum class TSVQ_LayerSub : uint8_t { qsu_egal = 0, qsu_ohne = 1, qsu_can = 2, qsu_must = 3 };

// How the sub-layer id list is applied.
enum class TSVQ_LayerSubOnlyExcl : uint8_t { qsu_only = 0, qsu_excl = 1 };

// The required position relative to the groundwater level.
enum class TSVQ_GrundWasser : uint8_t { qlw_egal = 0, qlw_oben = 1, qlw_unten = 2, qlw_zwischen = 3 };

// Which end of a packet sequence must lie in its depth range.
enum class TSVQ_FolgenTiefe : uint8_t { qlf_begin = 0, qlf_full = 1, qlf_end = 2 };

}  // namespace stavix
