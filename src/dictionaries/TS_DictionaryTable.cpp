/*
 * Lays a dictionary out as table rows and, in the other direction, brings its codes in line with
 * the records of a table. Building fixes the columns first and then appends codes, parameters and
 * type parameters in three passes that share the same column indexes. Refreshing works on codes
 * alone: it adds or updates one code per accepted record, collects the code texts in a set,
 * deletes the codes missing from that set and then refreshes the dictionary's runtime data. An
 * error raised on a record comes before the deletion pass, so no code has been removed by then.
 */
#include "dictionaries/TS_DictionaryTable.h"

#include <algorithm>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_FieldDef.h"
#include "model/TS_MesValueExtension.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix {

namespace {

// A text that ends in a blank keeps it visible behind an apostrophe.
String TableMarkTrailingBlank(const String& s) { return !s.empty() && s.back() == u' ' ? s + u"'" : s; }

// The default language, then the other languages of the codes in their order.
std::vector<uint16_t> TableColumnLanguages(const TSClass_Dictionary& dic) {
  // The default language must stay at index 0: Dictionary_BuildTable makes that column the
  // required one and fills it from DefaultLong.
  std::vector<uint16_t> ids{dic.GetDescription()->LanguageID()};
  if (TSClass_IDList* langs = dic.GetCodes()->Languages())
    for (int i = 0; i < langs->Count(); ++i) {
      const uint16_t id = uint16_t(langs->GetID(i));
      // With default 1 and the list 5, 1, 7 the result is 1, 5, 7. A repeated id would create two
      // columns of the same name.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  return ids;
}

// Fills three neighbouring columns from typeField on: types, transitions, attributes. Null types
// leave the cells unset.
void TableAddTypeNames(const TSClass_Dictionary& dic, TSClass_Record& r, int typeField,
                  const TSClass_DictionaryCodeTypes* types) {
  if (!types) return;
  r.AddValue(typeField, dic.TYPES_GetTypeNames(types->Types()));
  r.AddValue(typeField + 1, dic.TYPES_GetTypeNames(types->Transitions()));
  r.AddValue(typeField + 2, dic.TYPES_GetTypeNames(types->Attributes()));
}

// Known categories and those of a record both pass through this split, so that they are compared
// in the same form.
std::vector<String> TableSplitCategories(StringView text) {
  std::vector<String> parts;
  Ext_Str::SplitByChar(text, u',', parts, true, true);
  return parts;
}

}  // namespace

void Dictionary_BuildTable(TSClass_Table& table, TSClass_Dictionary& dic, bool forDictionaryEdit) {
  // Comes before TableColumnLanguages, which reads the language list of the codes.
  dic.GetCodes()->PrepareLanguageList();
  TSClass_FieldDefs& f = *table.FieldDefs();
  const std::vector<uint16_t> langs = TableColumnLanguages(dic);
  // The order of the AddField calls fixes the indexes used by the row passes: 0 code, 1 database
  // code, 2 option, 3 default language, then the other languages.
  TSClass_FieldDef* code = f.AddField(u"CODE_INP", u"C", 80, 0, GetMessage(1778));
  code->SetIsRequired(true);
  code->SetField_FmtText(u"30");
  f.AddField(u"CODE_DB", u"C", 80, 0, GetMessage(1779));
  f.AddField(u"CODE_OPT", u"N", 10, 0, GetMessage(1367));
  for (size_t l = 0; l < langs.size(); ++l) {
    TSClass_FieldDef* fd = f.AddField(u"CODE_L" + IntToStr(langs[l]), u"C", 254, 0, TableSetTypeName(langs[l]));
    if (l == 0) fd->SetIsRequired(true);
  }
  const bool withTypes = !forDictionaryEdit && dic.GetTypeParams()->Count() > 0;
  if (withTypes)
    for (int k = 1; k <= 3; ++k) f.AddField(u"CODE_TYP" + IntToStr(k), u"C", 254, 0);
  f.RenumberFieldCnt();
  // With two languages the texts take columns 3 and 4 and the types start at 5. The value is valid
  // only when withTypes is set.
  const int typeField = 3 + int(langs.size());

  TSClass_DictionaryCodes* codes = dic.GetCodes();
  for (int i = 0; i < codes->Count(); ++i) {
    TSClass_DictionaryCode* c = codes->CodeAt(i);
    if (!c) continue;
    TSClass_Record* r = table.AppendRecord();
    r->StavixTag = c;
    r->AddValue(0, c->Code());
    // Categories have no column of their own; they travel as the comment on the code cell.
    if (!c->CodeCategories().empty()) r->GetValueExtWrite(0)->SetMesComment(c->CodeCategories());
    r->AddValue(1, c->CodeDB());
    r->AddValue(2, IntToStr(int64_t(c->GetObjectCodeOpt())));
    r->AddValue(3, c->DefaultLong());
    // Starts at 1 because column 3 is already filled. A code without a definition in a language
    // leaves that cell unset.
    for (size_t l = 1; l < langs.size(); ++l)
      if (auto* def = c->CodeDefs()->FindCodeDef(langs[l])) r->AddValue(3 + int(l), def->Long());
    if (withTypes) TableAddTypeNames(dic, *r, typeField, c->CodeTypes());
  }
  TSClass_DictionaryParams* params = dic.GetParams();
  for (int i = 0; i < params->Count(); ++i) {
    TSClass_DictionaryParam* p = params->ParamAt(i);
    if (!p) continue;
    TSClass_Record* r = table.AppendRecord();
    r->StavixTag = p;
    r->AddValue(0, p->ParamName());
    const String content = p->DefaultContent();
    // A prefix test, so $TRNUMBP matches as well as $TRNUMB1. Outside editing these contents go to
    // the option column instead of the default text column.
    if (UpperCaseAscii(p->ParamName()).rfind(u"$TRNUMB", 0) == 0)
      r->AddValue(forDictionaryEdit ? 3 : 2, content);
    else
      r->AddValue(3, TableMarkTrailingBlank(content));
    for (size_t l = 1; l < langs.size(); ++l)
      r->AddValue(3 + int(l), TableMarkTrailingBlank(p->ParamDefs()->ParamContent(langs[l])));
  }
  TSClass_DictionaryTypeParams* types = dic.GetTypeParams();
  for (int i = 0; i < types->Count(); ++i) {
    auto* t = static_cast<TSClass_DictionaryTypeParam*>(types->ObjectAt(i));
    if (!t) continue;
    TSClass_Record* r = table.AppendRecord();
    r->StavixTag = t;
    r->AddValue(0, u"$TYP" + IntToStr(int64_t(t->TypeID())));
    r->AddValue(2, IntToStr(int64_t(t->TypeOption())));
    r->AddValue(3, t->TypeName());
    if (withTypes) TableAddTypeNames(dic, *r, typeField, t->TypeTypes());
  }
}

// With sep3Raz unsuitable and repeated records are passed over; without it a repeated code is an
// error. A table without records removes all codes.
void Dictionary_RefreshCodes(const TSClass_Table& table, TSClass_Dictionary& dic, int codeTextIdx, int longTextIdx,
                             int normTextIdx, int categoriesIdx, uint32_t defaultCodeBaseOptions,
                             const String& inputCategoriesCodes, bool sep3Raz, std::vector<String>& errors) {
  std::set<String> seen;  // case-sensitive
  const std::vector<String> knownCategories = TableSplitCategories(inputCategoriesCodes);
  std::set<String> reported;
  const String descriptor = dic.GetDescription()->Descriptor();
  const bool isSEP3 = dic.GetDescription()->IsSEP3();
  // These two dictionaries carry the norm text inside the long text: "Sand" with norm "S" is
  // compared and stored as "Sand [S]".
  const bool bracketNorm = SameText(descriptor, u"BL30192") || SameText(descriptor, u"RP30192");
  TSClass_DictionaryCodes* codes = dic.GetCodes();
  codes->SortCodes();
  codes->PrepareLongReferences();
  for (int i = 0; i < table.RecordCount(); ++i) {
    const TSClass_Record* rec = table.GetRecord(i);
    const String codeText = rec->GetValue(codeTextIdx);
    if (sep3Raz) {
      // A skipped record does not enter seen, so an existing code with that text is deleted at the
      // end unless another record keeps it.
      if (codeText.empty() || codeText.find(u'.') != String::npos) continue;
      if (isSEP3 && rec->GetValue(4).empty()) continue;
      if (seen.count(codeText)) continue;
    }
    String longText = rec->GetValue(longTextIdx);
    const String normText = normTextIdx == -1 ? String() : rec->GetValue(normTextIdx);
    // Checked before the code is looked up or added, so a record without long text changes nothing
    // itself.
    if (longText.empty()) throw EStavixError::CreateResFmt(1737, {descriptor});
    TSClass_DictionaryCode* c = codes->SEARCH_SearchCode(codeText, false);
    if (!c) {
      c = codes->AddCode(codeText);
      c->SetCodeBaseOptions(defaultCodeBaseOptions);
      c->CodeDefs()->CheckDefaultItem();
      // Sorted again at once because the next record searches the same list.
      codes->SortCodes();
    }
    if (bracketNorm && !normText.empty()) longText += u" [" + normText + u"]";
    if (c->DefaultLong() != longText) {
      // The code's own text is cleared and the references rebuilt first, otherwise the search
      // could find the code itself. If another code already has "Sand", code B without a norm text
      // becomes "Sand [B]".
      c->SetDefaultLong(String());
      codes->PrepareLongReferences();
      if (codes->SEARCH_CodeByDefaultLong(longText))
        longText += u" [" + (normText.empty() ? codeText : normText) + u"]";
      c->SetDefaultLong(longText);
      codes->PrepareLongReferences();
    }
    // the normalised text follows the table also when the long text stays
    c->SetDefaultNormText(normText);
    if (categoriesIdx != -1) {
      String categories = rec->GetValue(categoriesIdx);
      // Blanks are removed before storing, so "A, B" is kept as "A,B". Unknown categories are
      // stored too and merely reported.
      std::erase(categories, u' ');
      c->SetCodeCategories(categories);
      for (const String& entry : TableSplitCategories(categories)) {
        if (std::find(knownCategories.begin(), knownCategories.end(), entry) != knownCategories.end()) continue;
        if (reported.insert(entry).second) errors.push_back(GetMessageFmt(9319, {entry}));
      }
    }
    // The insert stands left of the && so that it runs in both modes; the deletion below depends
    // on it.
    if (!seen.insert(codeText).second && !sep3Raz) throw EStavixError::CreateResFmt(1740, {codeText});
  }
  // Runs backwards so that freeing an entry does not shift those still to be visited.
  for (int i = codes->Count() - 1; i >= 0; --i) {
    TSClass_DictionaryCode* c = codes->CodeAt(i);
    if (c && !seen.count(c->Code())) codes->AtFree(i);
  }
  dic.REFRESH_CodesRuntimes();
}

}  // namespace stavix
