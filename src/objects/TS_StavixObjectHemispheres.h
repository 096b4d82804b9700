// The coordinate fields of the location objects that store a signed value
// for drawing and a positive value with its hemisphere letter for editing.
#pragma once

namespace stavix {

struct THemisphereField {
  const char16_t* Value;
  const char16_t* Hemisphere;
  const char16_t* Letter;  // the letter of the negative side (letter case counts)
};

inline constexpr THemisphereField kHemisphereFields[] = {{u"LATITUDE", u"LATIT_NS", u"s"},
                                                         {u"LONGITUDE", u"LONG_EW", u"w"},
                                                         {u"LATWGS84", u"LATWGS84D", u"s"},
                                                         {u"LONGWGS84", u"LONGWGS84D", u"w"}};

}  // namespace stavix
