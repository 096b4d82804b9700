// Lookups on one dictionary: codes by code (exact, ignoring case, with a
// mark), by long and norm text, under a restriction to a code prefix or to
// class nodes of the code tree, and the long-text lists of input fields.
#include <algorithm>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix {

namespace {

// An empty prefix matches every text, so an unset CodeStartsWith restricts nothing. The size test
// comes first so that a text shorter than the prefix fails before anything is cut from it.
bool StartsWithExact(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool StartsWithIgnoringCase(StringView text, StringView prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// Tells a real mark from the blank or empty fz that callers pass for an unmarked code; just "?"
// and "!" cause the extra lookup of code plus mark.
bool IsMark(StringView fz) { return fz == u"?" || fz == u"!"; }

// Case-insensitive order of list texts (letters of the user's locale).
bool ListTextLess(const String& a, const String& b) {
  return CompareStr(Ext_Str::UpperCaseLocale(a), Ext_Str::UpperCaseLocale(b)) < 0;
}

// Texts of different length are never the same here; the size test also spares the two conversions
// to upper case in most comparisons.
bool ListTextSame(const String& a, const String& b) {
  return a.size() == b.size() && Ext_Str::UpperCaseLocale(a) == Ext_Str::UpperCaseLocale(b);
}

// The entries sorted ignoring case, later entries equal to an earlier one dropped.
void SortDroppingDuplicates(TDictionaryLongList& list) {
  // The sort has to be stable and has to come first: std::unique compares neighbours only and
  // keeps the first of a run, so the entry added earliest survives.
  std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return ListTextLess(a.first, b.first); });
  list.erase(std::unique(list.begin(), list.end(), [](const auto& a, const auto& b) { return ListTextSame(a.first, b.first); }),
             list.end());
}

}  // namespace

// ---------------------------------------------------------------- codes

bool TSClass_DictionaryCodes::SearchExact(StringView code, int& index) const {
  // Binary search, valid only while the codes stay sorted by CompareStr. On a hit index is the
  // code's position. On a miss it is the position where the code would be inserted, from 0 to
  // Count(), so it can lie one past the last code. With the codes A, C, E a search for D leaves lo
  // at 2.
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    const int mid = lo + (hi - lo) / 2;
    auto* c = CodeAt(mid);
    // An entry without an object counts as smaller than the key, so the search goes on to its
    // right instead of dereferencing null.
    const int r = c ? CompareStr(c->Code(), code) : -1;
    if (r == 0) {
      index = mid;
      return true;
    }
    if (r < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  index = lo;
  return false;
}

// Like SearchExact, but over longReferences_, which must be sorted by DefaultLong. The index it
// returns is a position in that reference list, not in the code list; callers translate it through
// CodeItemIndex. Among equal long texts it gives the first.
bool TSClass_DictionaryCodes::SearchLong(StringView longText, int& index) const {
  auto it = std::lower_bound(longReferences_.begin(), longReferences_.end(), longText,
                             [](const TDictionaryLongReference& r, StringView k) { return CompareStr(r.DefaultLong, k) < 0; });
  index = int(it - longReferences_.begin());
  return it != longReferences_.end() && it->DefaultLong == longText;
}

TSClass_DictionaryCode* TSClass_DictionaryCodes::SEARCH_SearchCode(StringView code, bool ignoreCase) const {
  int i;
  // The exact hit is tried first even when case is ignored, so with both "a" and "A" in the
  // dictionary each is still found under its own spelling.
  if (SearchExact(code, i)) return CodeAt(i);
  if (!ignoreCase) return nullptr;
  // The case-folded index finds every code equal ignoring case; the first in code order wins.
  const String key = UpperCaseAscii(code);
  auto it = std::lower_bound(foldedIndex_.begin(), foldedIndex_.end(), key,
                             [](const auto& e, const String& k) { return CompareStr(e.first, k) < 0; });
  // lower_bound gives the first entry not less than the key, which may be a different code or the
  // end, so equality has to be tested separately.
  if (it == foldedIndex_.end() || it->first != key) return nullptr;
  auto* c = CodeAt(it->second);
  return c && SameText(c->Code(), code) ? c : nullptr;
}

// An unknown code and a code without a long text both give an empty string; a caller that must
// tell them apart has to use SEARCH_SearchCode.
String TSClass_DictionaryCodes::SEARCH_DefaultLong(StringView code, bool ignoreCase) const {
  auto* c = SEARCH_SearchCode(code, ignoreCase);
  return c ? c->DefaultLong() : String();
}

int TSClass_DictionaryCodes::SEARCH_CodeIndexByDefaultLong(StringView defaultLong) const {
  int i;
  // An empty text is refused up front, so a code that has no long text can't be found by it; -1
  // stands for "not found".
  if (defaultLong.empty() || !SearchLong(defaultLong, i)) return -1;
  return longReferences_[size_t(i)].CodeItemIndex;
}

TSClass_DictionaryCode* TSClass_DictionaryCodes::SEARCH_CodeByDefaultLong(StringView defaultLong) const {
  return CodeAt(SEARCH_CodeIndexByDefaultLong(defaultLong));
}

// resultCode is written only on success; on a miss it keeps what the caller had in it.
bool TSClass_DictionaryCodes::SEARCH_CodeStringByDefaultLong(StringView defaultLong, String& resultCode) const {
  auto* c = SEARCH_CodeByDefaultLong(defaultLong);
  if (!c) return false;
  resultCode = c->Code();
  return true;
}

// A linear scan in code order, because no index by norm text is used here. If several codes share
// a norm text the first one wins, and an empty text never matches the codes that have none.
TSClass_DictionaryCode* TSClass_DictionaryCodes::SEARCH_SearchCodeByDefaultNormText(StringView normText) const {
  if (normText.empty()) return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (auto* c = CodeAt(i); c && c->DefaultNormText() == normText) return c;
  return nullptr;
}

// Gives a position to jump to while a key is being typed, so a miss is normal and the bool results
// of the searches are ignored; the insertion position is what counts.
int TSClass_DictionaryCodes::GetNearestIndex(StringView key, bool searchLong) const {
  if (key.empty()) return 0;
  int r;
  if (searchLong) {
    int pos;
    SearchLong(key, pos);
    r = size_t(pos) < longReferences_.size() ? longReferences_[size_t(pos)].CodeItemIndex : 0;
  } else {
    SearchExact(key, r);
  }
  // Brings the insertion position Count() back to the last code: with 3 codes and a key beyond all
  // of them, r = 3 becomes 2. The outer max keeps the result at 0 when there are no codes and
  // Count() - 1 is -1.
  return std::max(0, std::min(r, Count() - 1));
}

// ---------------------------------------------------------------- code lists

void TSClass_DictionaryCode::AddLongToList(bool useDefaultLong, const std::vector<uint16_t>& longSearchIDs,
                                           TDictionaryLongList& list) const {
  // The list holds non-const code pointers while this method is const; the cast serves only to
  // store the pointer, nothing is changed through it here.
  auto* self = const_cast<TSClass_DictionaryCode*>(this);
  if (useDefaultLong) {
    list.emplace_back(DefaultLong(), self);
    return;
  }
  // The translated text as translations show it: without a bracketed comment.
  const String text = FindTranslationLong(longSearchIDs);
  // A code without a translation is listed with its default text, so it doesn't vanish from the
  // list.
  if (text.empty()) {
    list.emplace_back(DefaultLong(), self);
    return;
  }
  // Compared as the sorted list compares its texts, so that a sorted list
  // does not drop the entry as a duplicate.
  const bool taken = std::any_of(list.begin(), list.end(), [&](const auto& e) { return ListTextSame(e.first, text); });
  // A translation shared by two codes stays selectable for both: if code A already entered "x",
  // code B is added as "x [B]". The result therefore depends on the order in which codes are
  // added.
  list.emplace_back(taken ? text + u" [" + Code() + u"]" : text, self);
}

// ---------------------------------------------------------------- dictionary

bool TSClass_Dictionary::SEARCH_CODEExists(StringView code) const {
  return GetCodes()->SEARCH_SearchCode(code, false) != nullptr;
}

TSClass_DictionaryCode* TSClass_Dictionary::SEARCH_CODEExt(StringView code, String& fz,
                                                           TDictionaryQueryRestriction* restriction) const {
  // An empty ClassNodes means no class restriction, which differs from classes that are given but
  // yield no codes; the latter sets EmptyClass and fails the lookup.
  const bool byClass = restriction && !restriction->ClassNodes.empty();
  if (restriction) {
    // Reset before the prefix test, so that a code refused for its prefix isn't reported with an
    // EmptyClass left over from an earlier call.
    restriction->EmptyClass = false;
    if (!restriction->CodeStartsWith.empty() && !StartsWithExact(code, restriction->CodeStartsWith)) return nullptr;
  }
  std::vector<TSClass_DictionaryCode*> selection;
  if (byClass) {
    TREE_GetCodesForClassData(restriction->ClassNodes, selection);
    if (selection.empty()) {
      restriction->EmptyClass = true;
      return nullptr;
    }
  }
  // Both ways compare exactly. Under a class restriction only the selected codes are scanned, so a
  // code that exists outside the classes counts as not found.
  auto lookup = [&](StringView key) -> TSClass_DictionaryCode* {
    if (!byClass) return GetCodes()->SEARCH_SearchCode(key, false);
    for (auto* c : selection)
      if (c->Code() == key) return c;
    return nullptr;
  };
  TSClass_DictionaryCode* r = nullptr;
  // A dictionary may hold the marked form as a code of its own. For code "A" with fz "?", "A?" is
  // looked up first; if it exists the mark belongs to the code and fz becomes a blank, telling the
  // caller it is used up. Otherwise "A" is looked up and fz keeps the mark.
  if (IsMark(fz)) {
    r = lookup(String(code) + fz);
    if (r) fz = u" ";
  }
  if (!r) r = lookup(code);
  return r;
}

bool TSClass_Dictionary::SEARCH_CODEExistExt(StringView code, String& fz, TDictionaryQueryRestriction* restriction) const {
  return SEARCH_CODEExt(code, fz, restriction) != nullptr;
}

TSClass_DictionaryCodeDef* TSClass_Dictionary::SEARCH_CodeDef(StringView code, uint16_t languageId, String& fz) const {
  if (code.empty()) return nullptr;
  auto* c = SEARCH_CODEExt(code, fz, nullptr);
  if (!c) return nullptr;
  // Language id 0 stands for the dictionary's own language. The code is searched without a
  // restriction, and fz may come back blanked as in SEARCH_CODEExt.
  return c->CodeDefs()->FindCodeDef(languageId == 0 ? GetDescription()->LanguageID() : languageId);
}

TSClass_DictionaryCodeDef* TSClass_Dictionary::SEARCH_CodeDef(StringView code, uint16_t languageId) const {
  String fz;
  return SEARCH_CodeDef(code, languageId, fz);
}

bool TSClass_Dictionary::SEARCH_CodeStringByDefaultLong(StringView defaultLong, StringView classData, String& resultCode,
                                                        bool& emptyClass) const {
  // Both results are reset first, so every failing return leaves an empty code, and emptyClass is
  // true only when classes were given and none of them yielded a code.
  resultCode.clear();
  emptyClass = false;
  if (defaultLong.empty()) return false;
  std::vector<TSClass_DictionaryCode*> selection;
  if (!classData.empty()) {
    TREE_GetCodesForClassData(classData, selection);
    if (selection.empty()) {
      emptyClass = true;
      return false;
    }
  }
  auto* c = GetCodes()->SEARCH_CodeByDefaultLong(defaultLong);
  if (!c) return false;
  // The text is searched in the whole dictionary and the hit then has to be among the codes of the
  // classes; the pointers can be compared because both come from the same code list.
  if (!classData.empty() && std::find(selection.begin(), selection.end(), c) == selection.end()) return false;
  resultCode = c->Code();
  return true;
}

String TSClass_Dictionary::SEARCH_CodeStringByDefaultLong(StringView defaultLong, bool ignoreCase) const {
  // Ignoring case needs a scan over all codes, since the long-text index is sorted with regard to
  // case and can't serve this search; the first match in code order is returned.
  if (ignoreCase) {
    auto* codes = GetCodes();
    for (int i = 0; i < codes->Count(); ++i)
      if (auto* c = codes->CodeAt(i); c && SameText(c->DefaultLong(), defaultLong)) return c->Code();
    return String();
  }
  String r;
  GetCodes()->SEARCH_CodeStringByDefaultLong(defaultLong, r);
  return r;
}

bool TSClass_Dictionary::SEARCH_CodeStringByDefaultLong(StringView defaultLong, String& resultCode) const {
  return GetCodes()->SEARCH_CodeStringByDefaultLong(defaultLong, resultCode);
}

String TSClass_Dictionary::SEARCH_DefaultLong(StringView code, bool ignoreCase) const {
  return GetCodes()->SEARCH_DefaultLong(code, ignoreCase);
}

bool TSClass_Dictionary::SEARCH_DefaultLong(StringView code, String& resultLong, bool ignoreCase) const {
  resultLong = SEARCH_DefaultLong(code, ignoreCase);
  return !resultLong.empty();
}

bool TSClass_Dictionary::SEARCH_CodeInExtIntCodes(StringView code) const {
  // Without these codes in use nothing is restricted, so every code passes. The binary search
  // below needs ExtIntCodes() sorted by the same CompareStr.
  if (!GetDescription()->UseExtIntCodes()) return true;
  const auto& l = GetCodes()->ExtIntCodes();
  return std::binary_search(l.begin(), l.end(), String(code), [](const String& a, const String& b) { return CompareStr(a, b) < 0; });
}

String TSClass_Dictionary::SEARCH_GetRecodeDB(StringView code, StringView fz) const {
  // Here the plain code goes first and the marked form is tried only if it is missing, the reverse
  // of SEARCH_CODEExt. Without a code or a CodeDB value the input comes back unchanged, so the
  // result can always be used in its place.
  auto* c = GetCodes()->SEARCH_SearchCode(code, false);
  if (!c && IsMark(fz)) c = GetCodes()->SEARCH_SearchCode(String(code) + String(fz), false);
  if (c && !c->CodeDB().empty()) return c->CodeDB();
  return String(code);
}

bool TSClass_Dictionary::SEARCH_CODEIsMeasurementPointCode(StringView code) const {
  auto* c = GetCodes()->SEARCH_SearchCode(code, false);
  return c && c->SyntaxOptionMeasurementPoint();
}

bool TSClass_Dictionary::SEARCH_CODEIsWellDesignPoint(StringView code) const {
  auto* c = GetCodes()->SEARCH_SearchCode(code, false);
  return c && c->SyntaxOptionWellDesignPoint();
}

String TSClass_Dictionary::SEARCH_CODEGetDefaultNormText(StringView code) const {
  auto* c = GetCodes()->SEARCH_SearchCode(code, false);
  return c ? c->DefaultNormText() : String();
}

bool TSClass_Dictionary::SEARCH_UniqueDinCodes(bool& dinCodesEmpty) const {
  // A fresh helper is filled only to see whether a norm text turned up twice. Without any norm
  // text the result is true as well, which is why dinCodesEmpty is reported separately.
  TDictionaryQueryHelper helper;
  SEARCH_FillQueryHelper(helper);
  dinCodesEmpty = helper.DINCodes.empty();
  return !helper.DuplDinCodes;
}

// Walks the subtree depth first, a node before its children, so codes arrive in tree order. A code
// placed under several nodes is added once for each; node names without a matching code are passed
// over.
void TSClass_Dictionary::TREE_GetTreeNodeCodes(const TSClass_DictionaryTreeNode* startNode,
                                               std::vector<TSClass_DictionaryCode*>& nodeCodes) const {
  if (!startNode) return;
  if (startNode->NodeType() == TDictTreeNodeType::dicttn_code)
    if (auto* c = GetCodes()->SEARCH_SearchCode(startNode->NodeName(), false)) nodeCodes.push_back(c);
  if (auto* children = startNode->ChildNodes())
    for (int i = 0; i < children->Count(); ++i) TREE_GetTreeNodeCodes(children->NodeAt(i), nodeCodes);
}

TSClass_DictionaryTreeNode* TSClass_Dictionary::FindClassNode(StringView nodeData) const {
  return GetDictionaryTree()->GetTreeClassEntryByClassData(nodeData);
}

// The data is a mode and class entries separated by tabs. Mode "U" takes the codes of any class,
// every other mode those common to all classes found. If one class holds A, B and another B, C,
// "U" gives A, B, C and the other modes give B.
void TSClass_Dictionary::TREE_GetCodesForClassData(StringView classData, std::vector<TSClass_DictionaryCode*>& codes) const {
  Ext_Str::StringList items;
  Ext_Str::SplitByChar(classData, u'\t', items, false, false);
  if (items.size() < 2) return;
  std::vector<std::vector<TSClass_DictionaryCode*>> lists;
  for (size_t i = 1; i < items.size(); ++i)
    if (auto* node = FindClassNode(items[i])) {
      lists.emplace_back();
      TREE_GetTreeNodeCodes(node, lists.back());
    }
  auto contains = [](const std::vector<TSClass_DictionaryCode*>& l, TSClass_DictionaryCode* c) {
    return std::find(l.begin(), l.end(), c) != l.end();
  };
  const bool unionMode = items[0] == u"U";
  for (size_t li = 0; li < lists.size(); ++li)
    for (auto* c : lists[li]) {
      // Keeps codes free of duplicates, also against entries the caller already had in it, since
      // the vector is appended to and not cleared.
      if (contains(codes, c)) continue;
      bool take = true;
      if (!unionMode)
        for (size_t lj = 0; lj < lists.size() && take; ++lj)
          if (lj != li && !contains(lists[lj], c)) take = false;
      if (take) codes.push_back(c);
    }
}

bool TSClass_Dictionary::UseDefaultLongs(bool defineListLanguage, TResourceLanguage listLanguage,
                                         std::vector<uint16_t>& ids) const {
  // True means the default texts serve and ids stays empty; false means ids holds the languages to
  // search for a translation. Automatic is resolved to the user's language before the comparison,
  // as it would never equal the dictionary's language.
  ids.clear();
  if (listLanguage == TResourceLanguage::sstr_automatic) listLanguage = UserLanguage();
  if (!defineListLanguage || listLanguage == TableSetResourceLanguage(GetDescription()->LanguageID())) return true;
  TableSetSearchIDs(listLanguage, ids);
  return false;
}

void TSClass_Dictionary::GetDefaultLongs(TDictionaryLongList& list, TDictionaryBuildListOptions buildOptions,
                                         const TDictionaryQueryRestriction* restriction,
                                         TResourceLanguage listLanguage) const {
  list.clear();
  std::vector<uint16_t> ids;
  const bool useDefault = UseDefaultLongs(buildOptions & dicblo_DefineListLanguage, listLanguage, ids);
  TDictionaryLongList part;
  // Added first so that it leads the list in tree order too; its null code pointer must be
  // expected by whoever reads the list.
  if (buildOptions & dicblo_AddEmptyEntry) part.emplace_back(String(), nullptr);
  auto* root = GetDictionaryTree()->RootNode();
  // Without tree nodes the request for tree order falls through to the sorted list, so the result
  // isn't empty merely because no tree was built. Tree order is kept as it is, neither sorted nor
  // freed of duplicates.
  if ((buildOptions & dicblo_OrderByTreeStructure) && root && root->ChildNodes()->Count() > 0) {
    std::vector<TSClass_DictionaryCode*> treeCodes;
    TREE_GetTreeNodeCodes(root, treeCodes);
    for (auto* c : treeCodes) c->AddLongToList(useDefault, ids, part);
  } else {
    std::vector<TSClass_DictionaryCode*> candidates;
    if (restriction && !restriction->ClassNodes.empty()) {
      TREE_GetCodesForClassData(restriction->ClassNodes, candidates);
    } else {
      auto* codes = GetCodes();
      for (int i = 0; i < codes->Count(); ++i)
        if (auto* c = codes->CodeAt(i)) candidates.push_back(c);
    }
    for (auto* c : candidates) {
      if (restriction && !restriction->CodeStartsWith.empty() && !StartsWithExact(c->Code(), restriction->CodeStartsWith))
        continue;
      if (restriction && !c->HasInputCategory(restriction->InputCategory)) continue;
      c->AddLongToList(useDefault, ids, part);
    }
    SortDroppingDuplicates(part);
  }
  list.insert(list.end(), part.begin(), part.end());
}

void TSClass_Dictionary::SEARCH_FillQueryHelper(TDictionaryQueryHelper& helper) const {
  std::vector<uint16_t> ids;
  // The language settings and the restriction are inputs that Clear() leaves alone; only the
  // result lists and DuplDinCodes start afresh.
  const bool useDefault = UseDefaultLongs(helper.DefineListLanguage, helper.ListLanguage, ids);
  helper.Clear();
  const TDictionaryQueryRestriction& r = helper.Restriction;
  std::vector<TSClass_DictionaryCode*> candidates;
  if (!r.ClassNodes.empty()) {
    TREE_GetCodesForClassData(r.ClassNodes, candidates);
  } else {
    auto* codes = GetCodes();
    for (int i = 0; i < codes->Count(); ++i)
      if (auto* c = codes->CodeAt(i); c && StartsWithExact(c->Code(), r.CodeStartsWith)) candidates.push_back(c);
  }
  for (auto* c : candidates) {
    if (!c->HasInputCategory(r.InputCategory)) continue;
    helper.ShortCodes.emplace_back(c->Code(), c);
    c->AddLongToList(useDefault, ids, helper.LongCodes);
    const String norm = c->DefaultNormText();
    if (norm.empty()) continue;
    // DINCodes keeps the first code for each norm text. If two codes carry the same one, the
    // second only sets DuplDinCodes, while both still appear in ShortCodes and LongCodes.
    if (std::any_of(helper.DINCodes.begin(), helper.DINCodes.end(), [&](const auto& e) { return e.first == norm; }))
      helper.DuplDinCodes = true;
    else
      helper.DINCodes.emplace_back(norm, c);
  }
}

// ---------------------------------------------------------------- query helper

TDictionaryQueryHelper::TDictionaryQueryHelper() : ListLanguage(DataInputLanguage()) {}

// Restriction, ListLanguage and DefineListLanguage stay, so a helper can be filled again under the
// same settings.
void TDictionaryQueryHelper::Clear() {
  LongCodes.clear();
  ShortCodes.clear();
  DINCodes.clear();
  DuplDinCodes = false;
}

// Narrows the filled LongCodes to the typed beginning and keeps their order; an empty searchText
// shows the whole list. It needs SEARCH_FillQueryHelper to have run before.
void TDictionaryQueryHelper::GetVisibleList(StringView searchText, TDictionaryLongList& destList) const {
  destList.clear();
  for (const auto& e : LongCodes)
    if (StartsWithIgnoringCase(e.first, searchText)) destList.push_back(e);
}

}  // namespace stavix
