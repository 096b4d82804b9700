/*
 * Keeps the methods as a sorted collection, fills it from text lines and answers look-ups by
 * number. Numbers are not forced to be unique here, so a look-up returns the first match in list
 * order.
 */
#include "measurements/TS_MesValueMethods.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesValueMethods, TS_Stavix)

namespace {

// One leading and one trailing apostrophe, then one leading and one
// trailing double quote.
String StripQuotes(String text) {
  // The apostrophe pass comes first, so '"abc"' loses both pairs, while "'abc'" keeps its
  // apostrophes. Each end is tested by itself, so a single unpaired quote goes too.
  for (char16_t q : {u'\'', u'"'}) {
    if (!text.empty() && text.front() == q) text.erase(0, 1);
    if (!text.empty() && text.back() == q) text.pop_back();
  }
  return text;
}

}  // namespace

void TSClass_MesValueMethods::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesValueMethod>();
}

void TSClass_MesValueMethods::SetDefaults() {
  inherited::SetDefaults();
  SortUp(false);
}

String TSClass_MesValueMethods::GetUserClassName() const { return GetMessage(7828); }

void TSClass_MesValueMethods::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesValueMethod::StaticClassInfo();
}

void TSClass_MesValueMethods::ImportMethods(const std::vector<String>& lines) {
  // The old methods go before the first line is parsed; when a later line raises, the list holds
  // the lines read up to then.
  FreeAll();
  for (const String& line : lines) {
    Ext_Str::StringList fields;
    Ext_Str::SplitByChar(line, u';', fields, false, false);
    // Missing trailing fields read as empty, so "12;pH" gives method 12 without DIN and comment.
    auto field = [&](size_t i) { return i < fields.size() ? StripQuotes(fields[i]) : String(); };
    int32_t number = 0;
    // The number is converted as it stands, without stripping quotes.
    String first = fields.empty() ? String() : fields[0];
    if (!Ext_Str::TryTextToInt(first, number))
      throw EConvertError(u"'" + first + u"' is not a valid integer value");
    auto* m = static_cast<TSClass_MesValueMethod*>(AddClassToCollection(TSClass_MesValueMethod::StaticClassInfo()));
    // The number from the line replaces whatever number the item received on being added.
    m->SetIdent(number);
    m->SetName(field(1));
    m->SetDIN(field(2));
    m->SetComment(field(3));
  }
}

void TSClass_MesValueMethods::GetNameList(std::vector<std::pair<String, TSClass_MesValueMethod*>>& list,
                                          bool withDIN) const {
  list.clear();
  list.emplace_back(String(), nullptr);
  for (int i = 0; i < Count(); ++i)
    list.emplace_back(withDIN ? Method(i)->GetNameWithDIN() : Method(i)->Name(), Method(i));
}

int TSClass_MesValueMethods::GetListIndex(const std::vector<std::pair<String, TSClass_MesValueMethod*>>& list,
                                          int32_t methodID) {
  // Index 0 is the empty entry, so it stands both for no method and for an unknown number.
  if (methodID <= 0) return 0;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].second && list[i].second->Ident() == methodID) return int(i);
  return 0;
}

TSClass_MesValueMethod* TSClass_MesValueMethods::FindMethod(int32_t methodIdent) const {
  for (int i = 0; i < Count(); ++i)
    if (Method(i)->Ident() == methodIdent) return Method(i);
  return nullptr;
}

String TSClass_MesValueMethods::GetMethodName(int32_t methodIdent) const {
  TSClass_MesValueMethod* m = FindMethod(methodIdent);
  return m ? m->Name() : String();
}

}  // namespace stavix
