/*
 * Holds a result's number, expression and parameter lines, and puts the parameter values into
 * formulas.
 */
#include "queries/TS_SVQ_ResultParams.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SVQ_ResultParams, TS_Stavix)

void TSClass_SVQ_ResultParams::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyWord32>(1)) SetResultGUID(0);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

String TSClass_SVQ_ResultParams::GetUserClassName() const { return GetMessage(4523); }

String TSClass_SVQ_ResultParams::SubstituteParams(const String& formula) const {
  String text = formula;
  static const char16_t kLineEnds[] = {u'\r', u'\n'};
  Ext_Str::StringList lines;
  Ext_Str::SplitText(ResultParams(), kLineEnds, 1, false, true, lines);
  // Lines are applied in turn to the changed text, so a value containing "$b$" is itself replaced
  // if the line for b follows.
  for (const String& line : lines) {
    const size_t eq = line.find(u'=');
    const String name = eq == String::npos ? String() : line.substr(0, eq);
    // Splits at the first "="; the line "a=1,5" turns "$a$*2" into "1.5*2".
    const String value = eq == String::npos ? String() : Ext_Str::ReplaceChar(line.substr(eq + 1), u',', u'.');
    text = Ext_Str::ReplaceAllText(text, u"$" + name + u"$", value);
  }
  return text;
}

}  // namespace stavix
