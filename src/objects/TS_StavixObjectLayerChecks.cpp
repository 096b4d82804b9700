// Checks of layer records: the depth checks of an edited layer, the input
// rules of the DABO layer table (components, attributes, colours, sequences,
// chronostratigraphy), the readable DABO component and attribute texts, and
// the syntax check that walks every record of a layer table.
#include <algorithm>
#include <array>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_IDList.h"
#include "core/TS_ValidInfo.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectServices.h"

namespace stavix {

namespace {

// A column number below 0 stands for a column the table lacks and reads as depth 0, so callers can
// pass the result of a failed field lookup without testing it first.
double DepthOf(const TSClass_Record& r, int field) {
  return field < 0 ? 0.0 : Ext_Str::TextToFloat(Ext_Str::Trim(r.GetValue(field)));
}

// The test for a negative index must come before the cast: -1 as uint32_t would become 4294967295
// and be looked up as an ordinary ID.
bool HasField(const TSClass_IDList& fields, int index) { return index >= 0 && fields.HasID(uint32_t(index)); }

// Leaves ErrorNumber as it was, which is why LAYERS_CheckSyntax sets that number itself after a
// depth finding. It returns void so that the depth check can report and leave in one statement.
void Fail(TTS_ValidInfo& info, int field, const String& message) {
  info.IsValid = false;
  info.InFieldIndex = field;
  info.ErrorMessage = message;
}

// The stored record behind an edited copy: the copy's tag when that is a
// record of a table (the editor keeps its original there), else the record
// itself when it belongs to a table; nullptr otherwise.
const TSClass_Record* StoredRecord(const TSClass_Record& record) {
  if (record.StavixTag) {
    // A tag that is set must point to a TS_Stavix object, because just the step from there to a
    // record is tested at run time. A tag of another class, or a record outside a table, falls
    // through to the record itself.
    const auto* tag = dynamic_cast<const TSClass_Record*>(static_cast<const TS_Stavix*>(record.StavixTag));
    if (tag && tag->ParentTable()) return tag;
  }
  return record.ParentTable() ? &record : nullptr;
}

// The characteristic of a minor component or attribute: 1 weak, 3 strong,
// 2 medium (any other value).
int CharacteristicStrength(const String& value) {
  if (value == u"-" || value == u"2") return 1;
  if (value == u"+" || value == u"4") return 3;
  // An empty characteristic ends up here as well, so a minor component entered without one weighs
  // as medium in the share sum of LAYERS_DABOValidation.
  return 2;
}

// The position of a node in the depth-first order of its tree, -1 when the
// node is not below root.
int TreeOrder(const TSClass_DictionaryTreeNode* root, const TSClass_DictionaryTreeNode* wanted) {
  // Counts the nodes visited before the wanted one, so the root has position 0. The numbers serve
  // for comparing two nodes of the same tree and change when the tree does.
  int counter = 0;
  // explicit stack: a tree read from a file may be deep
  std::vector<const TSClass_DictionaryTreeNode*> stack{root};
  while (!stack.empty()) {
    const TSClass_DictionaryTreeNode* node = stack.back();
    stack.pop_back();
    // Null entries are passed over without being counted. A null root therefore ends the loop at
    // once and gives -1.
    if (!node) continue;
    if (node == wanted) return counter;
    ++counter;
    const TSClass_DictionaryTreeNodes* children = node->ChildNodes();
    // Children are pushed last to first because the stack hands back the newest entry: for A, B, C
    // the push order C, B, A makes A come out first, with its whole subtree before B.
    for (int i = children ? children->Count() - 1 : -1; i >= 0; --i) stack.push_back(children->NodeAt(i));
  }
  return -1;
}

}  // namespace

// ------------------------------------------------------------------ depths

void TSClass_StavixObject::Edit_ValidateLayerDepths(const TSClass_TableStructure& validateStructure,
                                                    const TSClass_Record& validateRecord,
                                                    const TSClass_IDList& fields, TTS_ValidInfo& validInfo) {
  const int fromFld = validateStructure.GetDepthFromFldNr();
  const int toFld = validateStructure.GetDepthToFldNr();
  // The check runs when at least one of the two depth columns is among the fields to validate.
  // Otherwise validInfo stays untouched, so the caller has to set IsValid to true beforehand.
  if (!HasField(fields, fromFld) && !HasField(fields, toFld)) return;
  // The edited copy supplies the new depths, the stored record supplies the place in the table.
  // Without a stored record there are no neighbours to compare with, and the check ends without a
  // finding.
  const TSClass_Record* stored = StoredRecord(validateRecord);
  if (!stored) return;
  const TSClass_Table& table = *stored->ParentTable();
  const TSClass_TableDescription& d = *validateStructure.Description();
  const bool depthNumb = d.IsDepthNumb(), nullBased = d.IsNullBased(), negAllowed = d.IsNegAllowed();
  const int idFld = validateStructure.GetDepthLayerIDFld();
  const int cntFld = validateStructure.GetDepthLayerCntFld();
  // In a table with numbered layers, counter 0 marks the main layer and any other counter a
  // sub-layer. Main layers are compared with their neighbours, sub-layers with the main layer
  // around them.
  const bool subLayer = depthNumb && cntFld >= 0 && validateRecord.GetValueInt(cntFld) != 0;
  const double q = DepthOf(validateRecord, toFld);

  if (!subLayer) {
    const TSClass_Record* previous = nullptr;
    const TSClass_Record* next = nullptr;
    if (depthNumb) {
      int ordinal = -1;
      // Numbered layers are found by the ordinal among the main layers, not by the record index,
      // since sub-layer records in the same table would shift the index. The ID comes from the
      // stored record, so an edit of the copy cannot lead to another layer.
      if (table.FindMainRecord(stored->GetValueInt(idFld), idFld, cntFld, ordinal)) {
        previous = ordinal > 0 ? table.FindRecord(ordinal - 1, -1, idFld, cntFld) : nullptr;
        next = table.FindRecord(ordinal + 1, -1, idFld, cntFld);
      }
    } else {
      // Without numbering each record is a layer of its own, and the records directly before and
      // after it are the neighbours.
      const int index = table.TableData()->IndexOfRecord(stored);
      previous = index > 0 ? table.FindRecord(index - 1) : nullptr;
      next = table.FindRecord(index + 1);
    }
    if (q < 0 && !negAllowed) return Fail(validInfo, toFld, GetMessage(1865));
    // A bottom depth of exactly 0 passes when the table is null based or allows negative depths.
    // The line above has already dealt with values below 0.
    if (q == 0 && !nullBased && !negAllowed) return Fail(validInfo, toFld, GetMessage(1845));
    // Bottom depths must strictly increase from layer to layer. With neighbours ending at 2.00 and
    // 5.00, a value of 3.50 passes, while 2.00 fails here and 5.00 fails on the next line. A first
    // or last layer has no neighbour on that side and skips that half.
    if (previous && DepthOf(*previous, toFld) >= q) return Fail(validInfo, toFld, GetMessage(1845));
    if (next && DepthOf(*next, toFld) <= q) return Fail(validInfo, toFld, GetMessage(1863));
    const String type = ObjectDescriptor();
    // These four object types are measured against the end depth of the object, and a layer may
    // end exactly there. They take this branch in place of the sub-layer comparison below, even
    // when their table is numbered.
    if (SameText(type, u"ABDBSEP3") || SameText(type, u"ABDBHLUG") || SameText(type, u"ADIVOVU") ||
        SameText(type, u"DABOGEOA")) {
      const double endDepth = GENDATA_GetEndDepth();
      if (q > endDepth) return Fail(validInfo, toFld, GetMessageFmt(2597, {Ext_Str::FloatToLocalStrFixed(2, endDepth)}));
    } else if (depthNumb) {
      double minDepth = 0, maxDepth = 0;
      const String desc = d.Tab_Desc();
      if (LAYERS_GetSubMinMax(desc, stored->GetValueInt(idFld), minDepth, maxDepth)) {
        // a main layer must reach down to its deepest sub-layer
        const double deepest = std::max(minDepth, maxDepth);
        // Taking the larger of the two depths makes the order in which they were returned
        // irrelevant. With sub-layers down to 3.20, a main layer ending at 3.00 fails and one
        // ending at 3.20 passes.
        if (q < deepest) {
          const String text = Ext_Str::FloatToLocalStrFixed(2, deepest);
          return Fail(validInfo, toFld, GetMessageFmt(2605, {text, text}));
        }
      }
    }
    return;
  }
  // A sub-layer has to lie inside its main layer, both ends included. In a main layer from 2.00 to
  // 5.00 the depths 2.00 and 5.00 pass and 5.10 is reported with message 1876.
  double top = 0, base = 0;
  LAYERS_GetMainFromTo(table, validateRecord.GetValueInt(idFld), String(), top, base);
  // The lower depth is tested first, so it is the one reported when both are outside. An empty
  // depth is skipped rather than read as a number, which could put it above the main layer by
  // mistake.
  for (int field : {toFld, fromFld}) {
    if (field < 0 || Ext_Str::Trim(validateRecord.GetValue(field)).empty()) continue;
    const double v = DepthOf(validateRecord, field);
    if (v < top || v > base) return Fail(validInfo, field, GetMessage(1876));
  }
}

// ------------------------------------------------------------------ DABO

void TSClass_StavixObject::LAYERS_GetDABOSchichtInfo(const TSClass_Record& aRecord,
                                                     const TSClass_TableStructure& structure, bool& isDABOW,
                                                     bool& isDABOK, bool& isDABOABF, bool& hasRegStrat) const {
  // The four results are reset first, because a column that is missing or empty merely skips its
  // block and would otherwise leave the caller's old values standing.
  isDABOW = isDABOK = isDABOABF = hasRegStrat = false;
  const TSClass_FieldDefs& f = *structure.FieldDefs();
  const int hbs1 = f.FindFieldIndex(u"HBS1");
  if (hbs1 >= 0 && !f.Field(hbs1)->Field_Dic().empty()) {
    const String code = aRecord.GetValue(hbs1);
    if (!code.empty()) {
      const String dic = f.Field(hbs1)->Field_Dic();
      // The kind of a layer comes from the code types in the dictionary of HBS1: type 1 gives W,
      // type 2 gives K. A code with neither type leaves both flags false, and so does a column
      // without a dictionary.
      isDABOW = ModelDictionaryHasCodeType(dic, code, 1);
      isDABOK = ModelDictionaryHasCodeType(dic, code, 2);
    }
  }
  const int abfolge = f.FindFieldIndex(u"ABFOLGE");
  isDABOABF = abfolge >= 0 && !aRecord.GetValue(abfolge).empty();
  const int reg = f.FindFieldIndex(u"REG");
  hasRegStrat = reg >= 0 && !aRecord.GetValue(reg).empty();
}

// Splits the text at each dash and returns the class data as a line with tabs, while codeCount and
// alterOK carry the findings that the validation needs. With QUALITAET at 2, "A-B" gives codeCount
// 2 and S, tab, "A,1", tab, "B,1", tab. An empty text gives an empty result, count 0 and alterOK
// true.
String TSClass_StavixObject::LAYERS_GetDABORegStratClassData(const String& chronoStrat,
                                                             const TSClass_Dictionary* chronoDic, int32_t& codeCount,
                                                             bool& alterOK) {
  codeCount = 0;
  alterOK = true;
  if (chronoStrat.empty()) return String();
  std::vector<String> parts;
  size_t start = 0;
  for (;;) {
    const size_t dash = chronoStrat.find(u'-', start);
    parts.push_back(chronoStrat.substr(start, dash == String::npos ? String::npos : dash - start));
    if (dash == String::npos) break;
    start = dash + 1;
  }
  // Counts the parts between the dashes, empty ones included, so "A-" has two. The result text
  // stops after two parts, but the count does not, and that is how the validation notices three or
  // more.
  codeCount = int32_t(parts.size());
  const String quality = GENDATA_GetFieldContent(u"QUALITAET") == u"2" ? u"1" : u"0";
  String result = u"S\t";
  for (size_t i = 0; i < parts.size() && i < 2; ++i) result += parts[i] + u"," + quality + u"\t";
  if (parts.size() == 2 && chronoDic) {
    // The tree lists the units as a stratigraphic table reads, youngest
    // first: the older of two units comes later. A code missing from the
    // tree passes.
    const TSClass_DictionaryTree* tree = chronoDic->GetDictionaryTree();
    const TSClass_DictionaryTreeNode* root = tree ? tree->RootNode() : nullptr;
    const TSClass_DictionaryTreeNode* first = root ? chronoDic->TREE_GetTreeNodeByCode(parts[0]) : nullptr;
    const TSClass_DictionaryTreeNode* second = root ? chronoDic->TREE_GetTreeNodeByCode(parts[1]) : nullptr;
    if (first && second) {
      const int a = TreeOrder(root, first), b = TreeOrder(root, second);
      // The first code must be the older unit or the same one. Positions 7 and 4 pass, 4 and 7
      // fail, and equal positions pass.
      if (a >= 0 && b >= 0) alterOK = a >= b;
    }
  }
  return result;
}

// Stops at the first broken rule with validInfo filled and returns false; on true, validInfo is
// left as it came in. Each rule depends on one leading field being in the list: HBS1 for kinds and
// components, F2 for colours, MERKM1 for attributes, ABFOLGE and CHRSTRAT for the last two. A
// caller that wants a group checked after a change to one of its other columns must list the
// leading field.
bool TSClass_StavixObject::LAYERS_DABOValidation(const TSClass_TableStructure& validateTableStructure,
                                                 TSClass_Record& validateRecord, const TSClass_IDList& fields,
                                                 TTS_ValidInfo& validInfo) {
  const TSClass_FieldDefs& f = *validateTableStructure.FieldDefs();
  auto index = [&](const String& name) { return f.FindFieldIndex(name); };
  // A column that the table lacks reads as empty, so the rules below treat it like a slot that was
  // not filled in.
  auto value = [&](int field) { return field < 0 ? String() : validateRecord.GetValue(field); };
  bool isW = false, isK = false, isABF = false, hasReg = false;
  LAYERS_GetDABOSchichtInfo(validateRecord, validateTableStructure, isW, isK, isABF, hasReg);
  const int hbs1 = index(u"HBS1");
  const int cntFld = index(u"LAYERCNTR");
  const int32_t counter = cntFld >= 0 ? validateRecord.GetValueInt(cntFld) : 0;

  // 1. the layer kinds W and K
  if (HasField(fields, hbs1)) {
    const TSClass_Record* stored = StoredRecord(validateRecord);
    // Kind W is accepted in the first record of the table alone. The index is taken from the
    // stored record because the edited copy need not be part of the table; without a stored record
    // this rule is passed over.
    if (isW && stored && stored->RecordIndex() > 0) {
      Fail(validInfo, hbs1, GetMessageFmt(4436, {value(hbs1)}));
      return false;
    }
    // A counter above 0 means a sub-layer, and neither kind may stand there.
    if ((isW || isK) && counter > 0) {
      Fail(validInfo, hbs1, GetMessageFmt(2819, {value(hbs1)}));
      return false;
    }
  }
  // 2. the colours
  const int f1 = index(u"F1"), f2 = index(u"F2");
  if (HasField(fields, f2) && !value(f1).empty() && value(f1) == value(f2)) {
    Fail(validInfo, f2, GetMessage(9002));
    return false;
  }
  // The slots of a group: codes with their characteristics (none for the
  // main components) and the petrography type of each code.
  struct Slot {
    String Code, Characteristic;
    bool Minor = false;
  };
  // Tests a group for repeated codes, then for gaps, then for a characteristic without a code;
  // with components set it goes on to the excluded pairs and the share sum. The message numbers
  // are parameters because components and attributes report the same faults with different texts.
  // A finding is placed on the leading field, whichever slot caused it.
  auto checkGroup = [&](const std::vector<Slot>& slots, int field, uint16_t repeated, uint16_t gap,
                        uint16_t characteristicWithoutCode, bool components) -> bool {
    for (size_t i = 0; i < slots.size(); ++i)
      for (size_t k = i + 1; k < slots.size(); ++k)
        if (!slots[i].Code.empty() && SameText(slots[i].Code, slots[k].Code)) {
          Fail(validInfo, field, GetMessage(repeated));
          return false;
        }
    // Minor slots must be filled from the front: codes in slots 1 and 3 with slot 2 empty fail,
    // while empty slots at the end pass. Main slots are left out, so an empty HBS2 before a filled
    // NBS1 is no gap.
    bool emptyBefore = false;
    for (const Slot& s : slots) {
      if (!s.Minor) continue;
      if (s.Code.empty()) {
        emptyBefore = true;
      } else if (emptyBefore) {
        Fail(validInfo, field, GetMessage(gap));
        return false;
      }
    }
    for (const Slot& s : slots)
      if (s.Minor && s.Code.empty() && !s.Characteristic.empty()) {
        Fail(validInfo, field, GetMessage(characteristicWithoutCode));
        return false;
      }
    if (!components) return true;
    // petrography groups that exclude each other in pairs
    std::vector<std::pair<int, String>> types;
    for (size_t i = 0; i < slots.size(); ++i) {
      if (slots[i].Code.empty()) continue;
      // Relies on the slot order built below: 0 and 1 are HBS1 and HBS2, and slot i from 2 on is
      // NBS(i-1), so slot 2 is NBS1 and slot 6 is NBS5. The code type has to be looked up in the
      // dictionary of the slot's own column.
      const int fieldIndex = i < 2 ? (i == 0 ? hbs1 : index(u"HBS2")) : index(u"NBS" + IntToStr(int(i) - 1));
      const String dic = fieldIndex >= 0 ? f.Field(fieldIndex)->Field_Dic() : String();
      int type = 0;
      // Searches downwards, so a code with several types counts with its highest one. Type 0 means
      // that none of 3 to 8 applies, and such a code can never form an excluded pair.
      for (int t = 8; t >= 3 && !dic.empty(); --t)
        if (ModelDictionaryHasCodeType(dic, slots[i].Code, t)) {
          type = t;
          break;
        }
      types.push_back({type, slots[i].Code});
    }
    for (size_t i = 0; i < types.size(); ++i)
      for (size_t k = i + 1; k < types.size(); ++k) {
        const int a = std::min(types[i].first, types[k].first), b = std::max(types[i].first, types[k].first);
        // Excluded pairs are 3 with 4, 5 with 6 and 7 with 8. Types 4 and 5 are neighbours too,
        // but the smaller one is even, so they may stand together.
        if (a >= 3 && a % 2 == 1 && b == a + 1) {
          // The message names the code with the odd type first, regardless of which slot it came
          // from.
          const String& lower = types[i].first == a ? types[i].second : types[k].second;
          const String& upper = types[i].first == a ? types[k].second : types[i].second;
          Fail(validInfo, field, GetMessageFmt(4442, {lower, upper}));
          return false;
        }
      }
    // Adds a minimum share for each filled slot: 40 for a main component and 1, 15 or 30 for a
    // weak, medium or strong minor one. One main component with two strong ones makes exactly 100
    // and passes; two main components with one strong one make 110 and fail.
    int sum = 0;
    for (const Slot& s : slots) {
      if (s.Code.empty()) continue;
      if (!s.Minor)
        sum += 40;
      else
        sum += std::array<int, 4>{0, 1, 15, 30}[size_t(CharacteristicStrength(s.Characteristic))];
    }
    if (sum > 100) {
      Fail(validInfo, field, GetMessage(4443));
      return false;
    }
    return true;
  };
  // 3. components
  if (HasField(fields, hbs1)) {
    std::vector<Slot> slots{{value(hbs1), String(), false}, {value(index(u"HBS2")), String(), false}};
    for (int k = 1; k <= 5; ++k)
      slots.push_back({value(index(u"NBS" + IntToStr(k))), value(index(u"A" + IntToStr(k))), true});
    if (!checkGroup(slots, hbs1, 4438, 4439, 4440, true)) return false;
  }
  // 4. attributes
  const int merkm1 = index(u"MERKM1");
  if (HasField(fields, merkm1)) {
    std::vector<Slot> slots;
    for (int k = 1; k <= 5; ++k)
      slots.push_back({value(index(u"MERKM" + IntToStr(k))), value(index(u"MA" + IntToStr(k))), true});
    // The same three group rules apply to attributes, but the false at the end leaves out the
    // excluded pairs and the shares, which are defined for components.
    if (!checkGroup(slots, merkm1, 9003, 4437, 4441, false)) return false;
  }
  // 5. a sequence closes its layer
  const int abfolge = index(u"ABFOLGE");
  if (isABF && HasField(fields, abfolge) && counter > 0) {
    const int idFld = index(u"LAYERID");
    const int32_t layerID = idFld >= 0 ? validateRecord.GetValueInt(idFld) : 0;
    // A sub-layer with a sequence must have a counter that reaches the record count of its layer.
    // With a count of 3, counters 1 and 2 fail and 3 passes. Main layers, with counter 0, are
    // exempt.
    if (counter < TABLES_GetTypeDependedRecordCount(validateTableStructure.Description()->Tab_Desc(), layerID)) {
      Fail(validInfo, abfolge, GetMessage(4444));
      return false;
    }
  }
  // 6. chronostratigraphy
  const int chr = index(u"CHRSTRAT");
  if (HasField(fields, chr)) {
    const String dicDesc = f.Field(chr)->Field_Dic();
    const TSClass_Dictionary* dic =
        dicDesc.empty() ? nullptr : UsableDictionary(GlobalDictionaryRegistration(), dicDesc);
    int32_t codeCount = 0;
    bool alterOK = true;
    // The returned text is dropped; the call is made for the code count and the age order. Without
    // a usable dictionary the order passes, but the limit of two codes still holds.
    LAYERS_GetDABORegStratClassData(value(chr), dic, codeCount, alterOK);
    if (codeCount >= 3) {
      Fail(validInfo, chr, GetMessage(4445));
      return false;
    }
    if (codeCount == 2 && !alterOK) {
      Fail(validInfo, chr, GetMessage(4446));
      return false;
    }
  }
  return true;
}

String TSClass_StavixObject::LAYERS_CalcDABOTextDS(const TSClass_Record& layerRecord, const String& tabDesc,
                                                   int32_t what, uint8_t atrcDrv) const {
  // The text is built from fixed column positions that fit the layout of this one table, so other
  // tables get an empty text instead of values from unrelated columns.
  if (!SameText(tabDesc, u"DABOSCHV")) return String();
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const bool components = what == 34;
  const TSClass_Dictionary* codes = UsableDictionary(registration, components ? u"DANBS" : u"DAMERK");
  const TSClass_Dictionary* numbers = UsableDictionary(registration, components ? u"DANBSA" : u"DAMERKA");
  if (!codes || !numbers) return String();
  // Codes and characteristics alternate from here on. Components occupy columns 10 to 19 and
  // attributes 23 to 32, five pairs each; these numbers must follow if the column order of
  // DABOSCHV changes.
  const int start = components ? 10 : 23;
  String result;
  bool first = true;
  for (int k = 0; k < 5; ++k) {
    const String code = layerRecord.GetValue(start + 2 * k);
    if (code.empty()) continue;
    String fz;
    const TSClass_DictionaryCode* c = codes->SEARCH_CODEExt(code, fz, nullptr);
    // An unknown code is dropped without a trace. The flag for the comma is cleared further down,
    // after a text has been added, so a skipped first code leaves no leading comma.
    if (!c) continue;
    const String characteristic = layerRecord.GetValue(start + 2 * k + 1);
    int number = -1;
    // No characteristic counts as 3, the middle between 2 for minus and 4 for plus. Other digits
    // stand for themselves, just the first character is read, and any other character leaves -1,
    // which yields the name without a qualifying word.
    if (characteristic.empty()) {
      number = 3;
    } else {
      const char16_t ch = characteristic[0];
      if (ch == u'+' || ch == u'4')
        number = 4;
      else if (ch == u'-' || ch == u'2')
        number = 2;
      else if (ch >= u'0' && ch <= u'9')
        number = ch - u'0';
    }
    const String translation =
        number >= 0 ? numbers->PARAMS_GetNumberTranslation(number, atrcDrv, c->TranslateNumberType()) : String();
    if (!first) result += u", ";
    if (!translation.empty()) result += translation + u" ";
    result += c->DefaultLong();
    first = false;
  }
  return result;
}

// ------------------------------------------------------------------ syntax check

int32_t TSClass_StavixObject::SVQ_GetSyntaxSLS(const String& aDesc) {
  // Without a registered service the answer is -1, which LAYERS_CheckSyntax reads as "no layer
  // query check for this table".
  const auto& operation = StavixObjectServices().LayerSyntaxOperationID;
  return operation ? operation(ObjectDescriptor(), aDesc) : -1;
}

String TSClass_StavixObject::SVQ_CheckSchichtSyntaxSLS(const String& aDesc, TSClass_Table& theTab,
                                                       TSClass_Record& theDS) {
  const auto& check = StavixObjectServices().CheckLayerSyntax;
  return check ? check(*this, aDesc, theTab, theDS) : String();
}

// Without errorLog the walk stops at the first finding and returns its record index. With a log it
// goes through to the end and returns the index of the finding met last. The result -1 stands for
// no finding, but also for a missing or empty table.
int TSClass_StavixObject::LAYERS_CheckSyntax(const String& tabDesc, std::vector<String>* errorLog) {
  TSClass_Table* table = TABLES_FindTable(tabDesc);
  if (!table || table->RecordCount() == 0) return -1;
  const TSClass_TableStructure& structure = *table->TableStructure();
  const bool depthNumb = structure.Description()->IsDepthNumb();
  const int toFld = structure.GetDepthToFldNr();
  // Outside numbered tables the upper depth gets -1, which no column index equals, so that column
  // is then handled like any other.
  const int fromFld = depthNumb ? structure.GetDepthFromFldNr() : -1;
  StavixPtr<TSClass_IDList> depthFields = TS_Stavix::CreateRoot<TSClass_IDList>();
  if (toFld >= 0) depthFields->AddID(uint32_t(toFld));
  if (fromFld >= 0) depthFields->AddID(uint32_t(fromFld));
  const bool layerQueryCheck = SVQ_GetSyntaxSLS(tabDesc) >= 0;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_FieldDefs& fields = *structure.FieldDefs();
  const int idFld = structure.GetDepthLayerIDFld();
  int result = -1;
  TTS_ValidInfo info;
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record& record = *table->GetRecord(i);
    for (int k = 2; k < fields.Count(); ++k) {
      const String value = record.GetValue(k);
      if (value.empty()) continue;
      // One info object serves for all fields, so it is cleared and prepared anew each time.
      // IsValid must be set to true by hand, because the depth check writes to it solely when it
      // finds something.
      info.Clear();
      structure.PrepareValidationInfo(k, info);
      info.IsValid = true;
      bool ok = true;
      if (k == toFld || k == fromFld) {
        Edit_ValidateLayerDepths(structure, record, *depthFields, info);
        ok = info.IsValid;
        // The 0 selects the message text that the depth check has filled in, and it keeps the
        // finding from being dropped by the test for -1 below.
        if (!ok) info.ErrorNumber = 0;
      } else {
        const String dic = fields.Field(k)->Field_Dic();
        if (dic.empty() || !registration || !registration->HasRegistrationItem(dic)) continue;
        if (registration->IsSEP3Dictionary(dic)) {
          // Values coded with a SEP3 dictionary are validated with the depths of their layer as
          // context, so these have to be filled in before ValidateDictionary runs.
          LAYERS_GetLayerBegEnd(*table, record, info.InLayerTop, info.InLayerBottom);
          info.InLayerSubLayer = idFld >= 0 && !record.GetValueEmpty(idFld);
        }
        ok = registration->ValidateDictionary(TVAL_InpFldType::TVQC_Multi, value, info);
      }
      if (ok) continue;
      // Set before the test for error number -1: such a finding gets no line in the log but still
      // counts in the result.
      result = i;
      if (!errorLog) return i;
      if (info.ErrorNumber == -1) continue;
      // The error position is forced into the value, since substr throws when its start lies past
      // the end. A negative length becomes 0 here; cast directly to size_t it would turn huge and
      // select the whole rest.
      const size_t from = size_t(std::clamp<int32_t>(info.ErrorStart, 0, int32_t(value.size())));
      const size_t length = size_t(std::max<int32_t>(info.ErrorLength, 0));
      // a depth finding has no message number: its own message stands
      const String message = info.ErrorNumber == 0 ? info.ErrorMessage : info.ValidMessageByErrorNumber();
      // One line has nine columns separated by tabs: project, object number, table, lower depth,
      // field name, error number, the value, the faulty part of it, and the message.
      errorLog->push_back(ProjectID() + u"\t" + Ext_Str::IntToStrZeroPad(ObjectID(), 4) + u"\t" + tabDesc + u"\t" +
                          Ext_Str::FloatToLocalStrFixed(2, DepthOf(record, toFld)) + u"\t" + info.InFieldLongName +
                          u"\t" + Ext_Str::IntToStrZeroPad(info.ErrorNumber, 4) + u"\t" + value + u"\t" +
                          value.substr(from, length) + u"\t" + message);
    }
  }
  // A second pass looks at whole layers instead of single fields. In numbered tables it skips the
  // sub-layers, and its messages go into the log as they come, without the tab columns of the
  // first pass. A finding here replaces the index from the first pass.
  if (layerQueryCheck) {
    const int cntFld = structure.GetDepthLayerCntFld();
    for (int i = 0; i < table->RecordCount(); ++i) {
      TSClass_Record& record = *table->GetRecord(i);
      if (depthNumb && cntFld >= 0 && record.GetValueInt(cntFld) != 0) continue;
      const String message = SVQ_CheckSchichtSyntaxSLS(tabDesc, *table, record);
      if (message.empty()) continue;
      result = i;
      if (!errorLog) return i;
      errorLog->push_back(message);
    }
  }
  return result;
}

}  // namespace stavix
