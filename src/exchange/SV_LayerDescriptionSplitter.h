#pragma once
// Cuts one layer-description text into its codes and delimiters, corrects
// main-rock and secondary-rock codes, rewrites range and transition
// notation and joins the pieces back into a text.
#include <cstdint>

#include "core/Ext_Str.h"

namespace stavix {

using Ext_Str::StringList;

class TLayerDescriptionSplitter {
 public:
  // Main-rock codes (upper-case form) and their secondary-rock partners:
  // entry i of m_Lowers belongs to entry i of m_Uppers.
  StringList m_Uppers;
  StringList m_Lowers;
  // After SetText the text is code 0, delimiter 0, code 1, ..., code n.
  StringList m_Codes;
  StringList m_Delimiters;
  // Index in m_Delimiters of the last ";", -1 when there is none.
  int32_t m_Semikolon = -1;
  // Whether "(" and ")" count as delimiters.
  bool m_UseBrackets = true;

  void SetText(const String& text);
  String GetText() const;
  // Corrects main and secondary rock codes; one line per change (9122, 9271).
  bool CheckMainRock(StringList& actionList);
  // Rewrites number ranges ("gs2-3") and the transition forms of "Z:l:",
  // "Z:FL:", "Z:Fl:" and one-letter class signs.
  bool CheckUebergang(StringList& actionList);
  // The code before the code in an enumeration (stepping over "voe"), or empty.
  String FindPreviousInAufz(const String& code) const;
  void ChangeCode(const String& oldCode, const String& newCode);
  // Removes the code (and, unless secondCode is "ldsDelOnlyOne", the codes
  // after it up to secondCode) with their delimiters, keeping brackets balanced.
  void DeleteRange(const String& firstCode, const String& secondCode);

 private:
  bool IsDelimiter(char16_t c) const;
};

}  // namespace stavix
