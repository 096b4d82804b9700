/*
 * Edits a layer description as two parallel lists, codes and delimiters, instead of as raw text.
 * SetText fills both with one code more than delimiters, so code i stands before delimiter i and
 * GetText can weave them together again. The correcting methods change pieces in place and keep
 * their positions, while DeleteRange flattens both lists into tokens, marks the removed ones and
 * rebuilds the lists. CheckMainRock relies on m_Semikolon, which SetText and DeleteRange work out
 * from the delimiters, so a text must be loaded before the other calls.
 */
#include "exchange/SV_LayerDescriptionSplitter.h"

#include <algorithm>
#include <cstddef>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/Variant.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Position of the first entry equal to the code, or -1. The comparison is exact, which
// CheckMainRock needs, because partners in its two lists may differ in nothing but case.
int IndexIn(const StringList& list, const String& code) {
  const auto it = std::find(list.begin(), list.end(), code);
  return it == list.end() ? -1 : int(it - list.begin());
}

// The text of a code list edited as one sequence of tokens: codes at even
// places, delimiters at odd ones, a removed token marked gone.
struct TToken {
  String Text;
  bool Delimiter = false;
  bool Gone = false;
};

}  // namespace

// Without m_UseBrackets a bracket is an ordinary character, so "a(b)" stays one code instead of
// being cut into "a", "b" and an empty rest.
bool TLayerDescriptionSplitter::IsDelimiter(char16_t c) const {
  return c == u';' || c == u',' || c == u'-' || (m_UseBrackets && (c == u'(' || c == u')'));
}

void TLayerDescriptionSplitter::SetText(const String& text) {
  m_Codes.clear();
  m_Delimiters.clear();
  if (text.empty()) return;
  m_Semikolon = -1;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!IsDelimiter(text[i])) continue;
    // Neighbouring delimiters yield an empty code, which keeps both lists in step: "a;,b" gives
    // the codes "a", "" and "b", the delimiters ";" and ",", and m_Semikolon 0.
    m_Codes.push_back(text.substr(start, i - start));
    m_Delimiters.push_back(String(1, text[i]));
    if (text[i] == u';') m_Semikolon = int32_t(m_Delimiters.size()) - 1;
    start = i + 1;
  }
  // The rest behind the last delimiter is stored even when it is empty. This is the one extra code
  // that lets GetText reproduce the text exactly.
  m_Codes.push_back(text.substr(start));
}

String TLayerDescriptionSplitter::GetText() const {
  String out;
  for (size_t i = 0; i < m_Codes.size(); ++i) {
    out += m_Codes[i];
    if (i < m_Delimiters.size() && (i + 1 < m_Codes.size() || m_Delimiters[i] == u")")) out += m_Delimiters[i];
  }
  return out;
}

// Replaces a code by the entry at the same index of the partner list: main form up to the last
// ";", secondary form behind it. With the pairs "S"/"s" and "G"/"g", the text "s;G" has
// m_Semikolon 0, so code 0 becomes "S" and code 1 becomes "g". The size checks on k cover lists of
// unequal length.
bool TLayerDescriptionSplitter::CheckMainRock(StringList& actionList) {
  if (m_Codes.empty()) return false;
  if (m_Semikolon < 0) {
    const int k = IndexIn(m_Lowers, m_Codes[0]);
    if (k < 0 || size_t(k) >= m_Uppers.size()) return false;
    actionList.push_back(GetMessageFmt(9122, {Variant(m_Codes[0]), Variant(m_Uppers[size_t(k)])}));
    m_Codes[0] = m_Uppers[size_t(k)];
    return true;
  }
  bool changed = false;
  const size_t last = std::min(size_t(m_Semikolon), m_Codes.size() - 1);
  for (size_t i = 0; i <= last; ++i) {
    const int k = IndexIn(m_Lowers, m_Codes[i]);
    if (k < 0 || size_t(k) >= m_Uppers.size()) continue;
    actionList.push_back(GetMessageFmt(9122, {Variant(m_Codes[i]), Variant(m_Uppers[size_t(k)])}));
    m_Codes[i] = m_Uppers[size_t(k)];
    changed = true;
  }
  // This loop ends at the first code that is not in m_Uppers or has no partner, so whatever
  // follows that code stays as written.
  for (size_t i = last + 1; i < m_Codes.size(); ++i) {
    const int k = IndexIn(m_Uppers, m_Codes[i]);
    if (k < 0 || size_t(k) >= m_Lowers.size()) break;
    actionList.push_back(GetMessageFmt(9271, {Variant(m_Codes[i]), Variant(m_Lowers[size_t(k)])}));
    m_Codes[i] = m_Lowers[size_t(k)];
    changed = true;
  }
  return changed;
}

// Works from left to right on the changed codes, so one rewrite feeds the next: in "gs2-3-4" the
// "3" takes "gs" from "gs2", and the "4" then takes it from the new "gs3".
bool TLayerDescriptionSplitter::CheckUebergang(StringList& actionList) {
  (void)actionList;
  bool changed = false;
  const size_t n = m_Codes.size();
  auto dashAt = [&](size_t i) { return i < m_Delimiters.size() && m_Delimiters[i] == u"-"; };
  for (size_t i = 0; i < n; ++i) {
    String& code = m_Codes[i];
    if (i > 0 && code.size() == 1 && code[0] >= u'0' && code[0] <= u'9' && dashAt(i - 1)) {
      String prefix;
      for (char16_t c : m_Codes[i - 1])
        if (c < u'1' || c > u'9') prefix += c;
      code = prefix + code;
      changed = true;
    }
    const bool next = i + 1 < n && dashAt(i);
    if (code.starts_with(u"Z:l:")) {
      const bool bare = code.size() == 4;
      // "Z:l:a" becomes "du(a)" and "Z:l:a-b" becomes "du(a-b)", the closing bracket going to the
      // code behind the dash. With nothing behind the sign, "Z:l:-b" becomes "duh(b)".
      code = u"du(" + code.substr(4);
      if (next) {
        m_Codes[i + 1] += u')';
        if (bare) {
          code = u"duh(";
          // The delimiter is emptied and not erased, because erasing it would shift the later
          // delimiters against their codes.
          m_Delimiters[i].clear();
        }
      } else {
        code += u')';
      }
      changed = true;
    } else if (code.starts_with(u"Z:FL:") || code.starts_with(u"Z:Fl:")) {
      // The second colon turns into a bracket: "Z:FL:a-b" becomes "Z:FL(a-b)", and without a dash
      // behind it "Z:FL:a" becomes "Z:FL(a)".
      code = code.substr(0, 4) + u"(" + code.substr(5);
      if (next)
        m_Codes[i + 1] += u')';
      else
        code += u')';
      changed = true;
    } else if (code.find(u':') == 1 && next && m_Codes[i + 1].find(u':') == String::npos) {
      // A class sign written once counts for both ends of a transition: "G:fl-ma" becomes
      // "G:fl-G:ma". A second code with a colon of its own is left alone.
      m_Codes[i + 1] = code.substr(0, 2) + m_Codes[i + 1];
      changed = true;
    }
  }
  return changed;
}

// Looks at the first occurrence of the code. In "a,voe,b" the code "b" is at 2, the step over
// "voe" makes i 1, and delimiter 0 is a comma, so "a" is returned. A different delimiter there, or
// no code in front, gives an empty text.
String TLayerDescriptionSplitter::FindPreviousInAufz(const String& code) const {
  const int found = IndexIn(m_Codes, code);
  if (found <= 0) return String();
  size_t i = size_t(found);
  if (m_Codes[i - 1] == u"voe") --i;
  if (i == 0 || i >= m_Codes.size()) return String();
  return i - 1 < m_Delimiters.size() && m_Delimiters[i - 1] == u"," ? m_Codes[i - 1] : String();
}

void TLayerDescriptionSplitter::ChangeCode(const String& oldCode, const String& newCode) {
  for (String& c : m_Codes)
    if (c == oldCode) c = newCode;
}

void TLayerDescriptionSplitter::DeleteRange(const String& firstCode, const String& secondCode) {
  const int first = IndexIn(m_Codes, firstCode);
  if (first < 0) return;
  std::vector<TToken> t;
  for (size_t i = 0; i < m_Codes.size(); ++i) {
    t.push_back({m_Codes[i], false, false});
    if (i < m_Delimiters.size()) t.push_back({m_Delimiters[i], true, false});
  }
  // Both live searches return t.size() when nothing is left, and the callers below compare with
  // that value before they index.
  auto nextLive = [&](size_t p) {
    for (size_t k = p + 1; k < t.size(); ++k)
      if (!t[k].Gone) return k;
    return t.size();
  };
  auto prevLive = [&](size_t p) {
    for (size_t k = p; k-- > 0;)
      if (!t[k].Gone) return k;
    return t.size();
  };
  // The delimiter that closes the bracket opened at p; none when unbalanced.
  auto closeOf = [&](size_t p) {
    int depth = 0;
    for (size_t k = p; k < t.size(); ++k) {
      if (t[k].Gone || !t[k].Delimiter) continue;
      if (t[k].Text == u"(") ++depth;
      if (t[k].Text == u")" && --depth == 0) return k;
    }
    return t.size();
  };
  auto removePair = [&](size_t open) {
    t[open].Gone = true;
    if (const size_t close = closeOf(open); close < t.size()) t[close].Gone = true;
  };
  // Removes the delimiter at p, or the pair it opens.
  auto removeDelimiter = [&](size_t p) {
    if (p >= t.size() || !t[p].Delimiter) return;
    if (t[p].Text == u"(")
      removePair(p);
    else
      t[p].Gone = true;
  };
  // The first live delimiter before p, skipping empty codes.
  auto delimiterBefore = [&](size_t p) {
    for (size_t k = prevLive(p); k < t.size(); k = prevLive(k))
      if (t[k].Delimiter) return k;
      else if (!t[k].Text.empty()) break;
    return t.size();
  };
  auto delimiterAfter = [&](size_t p) {
    for (size_t k = nextLive(p); k < t.size(); k = nextLive(k))
      if (t[k].Delimiter) return k;
      else if (!t[k].Text.empty()) break;
    return t.size();
  };

  // Codes and delimiters alternate in t, so code number first is token first * 2. It is marked
  // gone before the neighbours are searched.
  const size_t pos = size_t(first) * 2;
  t[pos].Gone = true;
  const size_t before = delimiterBefore(pos), after = delimiterAfter(pos);
  const bool atStart = before == t.size();
  const bool alone = !atStart && after < t.size() && t[before].Text == u"(" && t[after].Text == u")";
  if (secondCode == u"ldsDelOnlyOne") {
    if (atStart) {
      removeDelimiter(after);
      if (const size_t lead = delimiterAfter(pos); lead < t.size() && delimiterBefore(lead) == t.size() &&
                                                   t[lead].Text == u"(")
        removePair(lead);
    } else if (alone) {
      t[before].Gone = t[after].Gone = true;
      // The empty code left there goes with a delimiter of its own.
      bool empty = true;
      for (size_t k = prevLive(pos); empty && k < t.size() && !t[k].Delimiter; k = prevLive(k)) empty = t[k].Text.empty();
      for (size_t k = nextLive(pos); empty && k < t.size() && !t[k].Delimiter; k = nextLive(k)) empty = t[k].Text.empty();
      const size_t b = delimiterBefore(pos), a = delimiterAfter(pos);
      if (!empty) {
      } else if (b == t.size() && a < t.size() && t[a].Text != u"(" && t[a].Text != u")")
        t[a].Gone = true;
      else if (b < t.size() && t[b].Text != u"(" && (a == t.size() || t[a].Text != u")"))
        t[b].Gone = true;
    } else if (t[before].Text != u"(") {
      // The delimiter in front goes with the code and the one behind stays: "a,b,c" without "b"
      // becomes "a,c".
      t[before].Gone = true;
    } else {
      removeDelimiter(after);
      // A bracket left empty goes with it.
      if (const size_t close = closeOf(before); close < t.size() && delimiterAfter(before) == close)
        removePair(before);
    }
  } else {
    // Bracket depth of the delimiters removed so far. The second code ends the range at 0 or
    // below. For "a(b,c),d" from "b" to "d", "(" makes it 1, ")" brings it back to 0, and the
    // comma before "d" survives, which leaves "a,d".
    int count = 0;
    bool leading = false;
    if (atStart) {
      removeDelimiter(after);
      leading = true;
    } else if (alone) {
      t[before].Gone = t[after].Gone = true;
    } else {
      t[before].Gone = true;
      count += t[before].Text == u"(" ? 1 : t[before].Text == u")" ? -1 : 0;
    }
    // The following codes, each with the delimiter before it, up to the second code.
    size_t p = pos;
    if (leading) {
      const size_t c = nextLive(p);
      if (c < t.size() && !t[c].Delimiter) {
        // When the second code follows at once, p moves to the end so that the loop below removes
        // nothing more.
        if (!secondCode.empty() && t[c].Text == secondCode) p = t.size();
        else t[c].Gone = true, p = c;
      }
    }
    while (p < t.size()) {
      const size_t d = nextLive(p);
      if (d >= t.size()) break;
      size_t c = d;
      if (t[d].Delimiter) {
        c = nextLive(d);
        if (c < t.size() && !t[c].Delimiter && !secondCode.empty() && t[c].Text == secondCode && count <= 0) break;
        count += t[d].Text == u"(" ? 1 : t[d].Text == u")" ? -1 : 0;
        t[d].Gone = true;
        if (c < t.size() && !t[c].Delimiter) t[c].Gone = true;
        else c = d;
      } else {
        if (!secondCode.empty() && t[d].Text == secondCode && count <= 0) break;
        t[d].Gone = true;
      }
      p = c;
    }
    // A text cut at its start does not begin with a separator.
    if (leading)
      if (const size_t lead = delimiterAfter(pos); lead < t.size() && delimiterBefore(lead) == t.size() &&
                                                   t[lead].Text != u"(" && t[lead].Text != u")")
        t[lead].Gone = true;
  }

  // Texts between two live delimiters are joined into one code, and one last code is added behind
  // them, which restores the rule of one code more than delimiters.
  m_Codes.clear();
  m_Delimiters.clear();
  String code;
  bool anyCode = false;
  for (const TToken& k : t) {
    if (k.Gone) continue;
    if (k.Delimiter) {
      m_Codes.push_back(code);
      m_Delimiters.push_back(k.Text);
      code.clear();
    } else {
      code += k.Text;
      anyCode = anyCode || !k.Text.empty();
    }
  }
  m_Codes.push_back(code);
  // If no text is left, the remaining delimiters are dropped too and the result is a single empty
  // code.
  if (!anyCode) {
    m_Codes.assign(1, String());
    m_Delimiters.clear();
  }
  m_Semikolon = -1;
  for (size_t i = 0; i < m_Delimiters.size(); ++i)
    if (m_Delimiters[i] == u";") m_Semikolon = int32_t(i);
}

}  // namespace stavix
