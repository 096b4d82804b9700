// Data-sequence parameters of a location object: name lists, parameter
// trees, curves built from samples, head data and layers, summary tables
// joining sequences by depth, and sequences computed from formulas.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_StavixTree.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_StavixObjectDataSeq.h"

namespace stavix {

namespace {

// Turns sequences, samples, head data and layers into selectable names and into depth and value
// curves. The tree builders for samples and layers put a mark before the field name, and the
// matching DATASEQ_CreateFrom methods strip that mark and look the field up again, so both sides
// depend on the same constants. DATASEQ_CalculateFormula joins its operands into a summary table
// with one column per name, evaluates it record by record and fills the target sequence. Curve
// tables hold depth and value in fields 0 and 1, sequence tables in kDataSeqDepthField and
// kDataSeqValueField.
constexpr int32_t kParamImage = 110;
// The trailing blanks belong to the marks. AfterMark cuts off the full length, so a mark written
// with fewer blanks would not be found and the whole name would be taken as the field.
constexpr const char16_t* kMarkSamples = u"-> ";
constexpr const char16_t* kMarkGeneralData = u"-+  ";
constexpr const char16_t* kMarkLayers = u"-|  ";

// The option is a bit position, not a mask: lbtvo_AddAuto, 23, tests the bit 1 << 23.
bool HasOption(TLTO_BuildFieldListOptions options, int bit) { return (options & (1u << bit)) != 0; }

bool StartsWith(StringView s, StringView prefix) { return s.substr(0, prefix.size()) == prefix; }

// The part of the name after the mark (found without regard to case); the
// whole name without it.
String AfterMark(const String& name, StringView mark) {
  // Upper-casing ASCII letters does not change the length, so a position found in the copy is
  // valid in the original name, whose spelling is returned. Text before the mark is dropped with
  // it: "-> Water" gives "Water".
  const String upper = UpperCaseAscii(name);
  const String upperMark = UpperCaseAscii(mark);
  const size_t at = upper.find(upperMark);
  return at == String::npos ? name : name.substr(at + mark.size());
}

// The field of a curve parameter: by long name (ignoring case), else by
// field name, as the parameter trees name it.
int CurveFieldIndex(const TSClass_FieldDefs& fields, const String& name) {
  // The long name goes first, so if one field's long name equals another's field name, the former
  // is chosen. The result is negative when neither search succeeds.
  const int byLong = fields.FindFieldIndexLong(StringView(name));
  return byLong >= 0 ? byLong : fields.FindFieldIndex(StringView(name));
}

// "TABLE:field" split at the first ":", both parts trimmed.
void SplitTableField(const String& text, String& table, String& field) {
  // Further colons stay in the field part: "LAY:Depth: top" gives "LAY" and "Depth: top". Without
  // a colon the whole text is the table and the field is empty.
  const size_t colon = text.find(u':');
  table = Ext_Str::Trim(StringView(text).substr(0, colon == String::npos ? text.size() : colon));
  field = colon == String::npos ? String() : Ext_Str::Trim(StringView(text).substr(colon + 1));
}

// A field-list line "long name [name]": the text before "[" and the text in
// the brackets.
void SplitFieldLine(const String& line, String& caption, String& inBrackets) {
  // "Depth to [DT]" gives the caption "Depth to" and "DT".
  const size_t open = line.find(u'[');
  caption = open == String::npos ? line : Ext_Str::TrimRight(StringView(line).substr(0, open));
  inBrackets.clear();
  if (open == String::npos) return;
  const size_t close = line.find(u']', open);
  // If the closing bracket is missing, the rest of the line is taken.
  inBrackets = line.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
}

// The destination needs at least two fields, depth in 0 and value in 1. Both are stored as the
// texts given, so an empty value marks a depth without a value.
void AppendCurvePoint(TSClass_Table& dest, const String& depth, const String& value) {
  TSClass_Record* r = dest.AppendRecord();
  r->SetValue(0, depth);
  r->SetValue(1, value);
}

String Fixed4(double v) { return Ext_Str::FloatToDotStrFixed(4, v); }

// The structure's fields from position 2 on as tree children, sorted by line.
void AddFieldChildren(const TSClass_TableStructure& structure, TSClass_StavixTree& tree, TSClass_StavixTreeNode* node,
                      const String& descriptorPrefix) {
  std::vector<TFieldNameEntry> lines;
  structure.FieldDefs()->GetFieldNamesExt(lines, 0, 2);
  // Whole lines are sorted before they are split, so fields with the same long name are ordered by
  // the name in brackets.
  std::sort(lines.begin(), lines.end(), [](const TFieldNameEntry& a, const TFieldNameEntry& b) {
    return CompareText(a.Text, b.Text) < 0;
  });
  for (const TFieldNameEntry& line : lines) {
    String caption, name;
    SplitFieldLine(line.Text, caption, name);
    // The node shows the long name, but its descriptor holds the field name behind the mark;
    // CurveFieldIndex finds it through its second search.
    tree.AddNameDescriptorNode(node, caption, nullptr, kParamImage, descriptorPrefix + name);
  }
}

TSClass_TableStructure* ParamStructureOfType(const TSClass_StavixObject& o, int type) {
  return o.ObjectTypeDefinitions()->TableStructureByType(type, false);
}

}  // namespace

// ---------------------------------------------------------------- name lists

void TSClass_StavixObject::DATASEQ_AddNames(std::vector<String>& list, bool withTabs, bool namesOnly,
                                            bool reduceNames, TSVO_SndListType sndListType) const {
  // The list is replaced, not extended, and is left empty when there is no register.
  list.clear();
  TSClass_Table* reg = DATASEQ_RegisterTable();
  if (!reg) return;
  for (int i = 0; i < reg->RecordCount(); ++i) {
    const TSClass_Record* r = reg->GetRecord(i);
    String name = r->GetValue(kDataSeqRegNameField);
    // Both tests look at the full registered name, before a prefix is cut off below.
    const bool dp = StartsWith(name, u"_DP");
    const bool sds = StartsWith(name, u"_SDS");
    switch (sndListType) {
      case TSVO_SndListType::sndlt_pcpt:
        if (dp || sds) continue;
        break;
      case TSVO_SndListType::sndlt_dp:
        if (!dp) continue;
        if (reduceNames) {
          // Cuts the six characters of a prefix such as "_DPBE:", so "_DPBE:Sand" becomes "Sand".
          // The three sequences of a design profile then share one name.
          name = name.size() > 6 ? name.substr(6) : String();
          // Earlier lines may already carry a separator and a descriptor, so the text before "["
          // is compared both as it is and trimmed. The profile is listed once, with the descriptor
          // of the first of its sequences in the register.
          const bool listed = std::any_of(list.begin(), list.end(), [&](const String& line) {
            return line.substr(0, line.find(u'[')) == name ||
                   Ext_Str::TrimRight(StringView(line).substr(0, line.find(u'['))) == name;
          });
          if (listed) continue;
        }
        break;
      case TSVO_SndListType::sndlt_sds:
        if (!sds) continue;
        // Five characters go, "_SDS" and the one behind it: "_SDS:A" becomes "A". Equal shortened
        // names are not merged here, unlike those of design profiles.
        if (reduceNames) name = name.size() > 5 ? name.substr(5) : String();
        break;
      default:
        break;
    }
    // The layout "name, separator, [descriptor]" is relied on by DATASEQ_AddTableNamesLV, which
    // looks for a blank before the bracket, and by DATASEQ_BuildParameters, which looks for a tab.
    // A change here must be made there too.
    if (namesOnly)
      list.push_back(name);
    else
      list.push_back(name + (withTabs ? u"\t" : u" ") + u"[" +
                     TTABS_GetTempTabDesc(u"SOND", r->GetValueInt(kDataSeqRegIDField)) + u"]");
  }
}

void TSClass_StavixObject::DATASEQ_AddTableNamesLV(std::vector<String>& list) const {
  // A local list is needed because DATASEQ_AddNames clears the one it is given, while this method
  // adds to the caller's lines.
  std::vector<String> names;
  DATASEQ_AddNames(names, false, false, false, TSVO_SndListType::sdnlt_all);
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (const String& line : names) {
    // the name without its table descriptor
    const size_t open = line.rfind(u" [");
    // The last " [" belongs to the descriptor, so brackets within a name survive: "A [1] [D]"
    // gives "A [1]".
    const String name = open == String::npos ? line : line.substr(0, open);
    // The sequence's name with the ">DS:" prefix takes the place of the descriptor, so a line for
    // "A" reads "9", a tab, then "A [>DS:A]".
    list.push_back(u"9\t" + name + u" [" + kDataSeqParamPrefix + name + u"]");
  }
}

// ---------------------------------------------------------------- parameter trees

void TSClass_StavixObject::DATASEQ_BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                                   TLTO_BuildFieldListOptions options) const {
  TSClass_TableStructure* s = ParamStructureOfType(*this, 11);
  if (!s) return;
  TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(parentNode, s->Description()->DisplayNameUILocalized(),
                                                            nullptr, s->GetClassImageIndex(),
                                                            s->Description()->Tab_Desc());
  // The automatic node shows the first registered sequence but carries an empty descriptor, as the
  // "none" node does; the two differ in their captions only.
  if (HasOption(options, lbtvo_AddAuto))
    tree.AddNameDescriptorNode(node, u"(" + GetMessage(1038) + u") " + DATASEQ_GetFirstName(), nullptr, kParamImage,
                               String());
  if (HasOption(options, lbtvo_AddKein)) tree.AddNameDescriptorNode(node, GetMessage(1810), nullptr, kParamImage, String());
  if (HasOption(options, lbtvo_SndAddDepth)) {
    const int depthTo = s->GetDepthToFldNr();
    // A structure without a usable depth field gets no depth node.
    if (depthTo >= 0 && depthTo < s->FieldDefs()->Count()) {
      const TSClass_FieldDef* f = s->FieldDefs()->Field(depthTo);
      tree.AddNameDescriptorNode(node, f->Field_Long(), nullptr, kParamImage, kDataSeqParamPrefix + f->Field_Name());
    }
  }
  std::vector<String> names;
  DATASEQ_AddNames(names, true, false, false, TSVO_SndListType::sdnlt_all);
  std::sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (const String& line : names) {
    // The names were requested with tabs, so the last tab separates name and descriptor even if
    // the name contains one itself.
    const size_t tab = line.rfind(u'\t');
    const String name = line.substr(0, tab);
    // Skips the tab and "[" and drops the closing "]": "Sand", a tab and "[D7]" are 9 characters
    // with the tab at 4, so 2 characters from position 6 give "D7".
    const String desc = line.substr(tab + 2, line.size() - tab - 3);
    // With lbtvo_SndForXY a sequence is identified by its name, otherwise by its table descriptor.
    tree.AddNameDescriptorNode(node, name, nullptr, kParamImage,
                               HasOption(options, lbtvo_SndForXY) ? kDataSeqParamPrefix + name : desc);
  }
}

void TSClass_StavixObject::DATASEQ_BuildSampleParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                                         String& prbInvTypeDesc) const {
  // Cleared first, so the caller gets an empty text rather than an old one when the object type
  // has no sample table.
  prbInvTypeDesc.clear();
  TSClass_TableStructure* s = ParamStructureOfType(*this, 9);
  if (!s) return;
  prbInvTypeDesc = s->Description()->GetInvTypeDesc();
  TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(parentNode, s->Description()->DisplayNameUILocalized(),
                                                            nullptr, s->GetClassImageIndex(),
                                                            s->Description()->Tab_Desc());
  // The descriptors made here are the names DATASEQ_CreateFromSamples accepts.
  AddFieldChildren(*s, tree, node, kMarkSamples);
}

void TSClass_StavixObject::DATASEQ_BuildLayerParameters(TSClass_StavixTree& tree,
                                                        TSClass_StavixTreeNode* parentNode) const {
  std::vector<String> tables;
  LAYERS_AddTableNames(tables, false);
  for (const String& line : tables) {
    String caption, desc;
    SplitFieldLine(line, caption, desc);
    TSClass_TableStructure* s = TABLES_FindStructure(StringView(desc));
    if (!s) break;
    TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(parentNode, s->Description()->DisplayNameUILocalized(),
                                                              nullptr, s->GetClassImageIndex(), desc);
    // Mark, table descriptor, ":" and field name form the text that DATASEQ_CreateFromLayers takes
    // apart with AfterMark and SplitTableField.
    AddFieldChildren(*s, tree, node, kMarkLayers + desc + u":");
  }
}

void TSClass_StavixObject::TABLES_AddFieldNames(const String& tableDescriptor, TSClass_StavixTree& tree,
                                                TSClass_StavixTreeNode* parentNode,
                                                TLTO_BuildFieldListOptions options, const String& prefix) const {
  TSClass_TableStructure* s = TABLES_FindStructure(StringView(tableDescriptor));
  if (!s) return;
  TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(parentNode, s->Description()->DisplayNameUILocalized(),
                                                            nullptr, s->GetClassImageIndex(), tableDescriptor);
  s->FieldDefs()->AddFieldNamesToTree(tree, node, options, prefix);
}

void TSClass_StavixObject::TABLES_AddFieldNames(int tableType, TSClass_StavixTree& tree,
                                                TSClass_StavixTreeNode* parentNode,
                                                TLTO_BuildFieldListOptions options, const String& prefix) const {
  // The type is turned into its descriptor and passed to the overload above; a type without a
  // structure adds nothing.
  TSClass_TableStructure* s = ParamStructureOfType(*this, tableType);
  if (s) TABLES_AddFieldNames(s->Description()->Tab_Desc(), tree, parentNode, options, prefix);
}

// ---------------------------------------------------------------- curves

void TSClass_StavixObject::DATASEQ_CreateFromSamples(const String& graphicParamName,
                                                     const std::vector<String>& invIDList, uint8_t punktDarstellung,
                                                     TSClass_Table& destTable) const {
  // Points are added to destTable without clearing it. With no samples, or with a parameter that
  // names no field, the method returns before touching the table.
  TSClass_Table* samples = TABLES_FindTableByType(9);
  TSClass_TableStructure* s = ParamStructureOfType(*this, 9);
  if (!samples || !s || samples->RecordCount() == 0) return;
  const int field = CurveFieldIndex(*s->FieldDefs(), AfterMark(graphicParamName, kMarkSamples));
  if (field < 0) return;
  for (int i = 0; i < samples->RecordCount(); ++i) {
    const TSClass_Record* r = samples->GetRecord(i);
    // Field 2 holds the id that is compared with invIDList, without regard to case. An empty list
    // matches no sample and so yields no points.
    const String invID = r->GetValue(2);
    if (std::none_of(invIDList.begin(), invIDList.end(), [&](const String& id) { return SameText(id, invID); }))
      continue;
    const String fromText = r->GetValue(3);
    const String toText = r->GetValue(4);
    const String value = r->GetValue(field);
    const double from = r->GetValueReal(3);
    const double to = r->GetValueReal(4);
    // A sample at a single depth gives one point in every mode, and its depth text is kept as
    // stored rather than formatted.
    if (from == to) {
      AppendCurvePoint(destTable, fromText, value);
    } else if (punktDarstellung == 1) {
      // Mode 1 puts the value at the middle: from 2 to 3 gives a point at 2.5000.
      AppendCurvePoint(destTable, Fixed4(from + (to - from) / 2), value);
    } else if (punktDarstellung == 2) {
      // Mode 2 puts the value at the start of the interval, so 2 to 3 gives a point at 2.0000.
      AppendCurvePoint(destTable, Fixed4(from), value);
    } else {
      // The other modes describe the interval with two points: from 2 to 3 with value 7 gives an
      // empty value at 2 and 7 at 3. The empty one keeps the value from being tied to the depths
      // above the sample.
      AppendCurvePoint(destTable, fromText, String());
      AppendCurvePoint(destTable, toText, value);
    }
  }
  // Samples arrive in record order and their intervals may be mixed, so the curve is put in depth
  // order at the end. This also reorders points that were in the table before.
  destTable.SortByField(0, u'N');
}

void TSClass_StavixObject::DATASEQ_CreateFromGenData(const String& graphicParamName,
                                                     TSClass_Table& finalParamValues) const {
  String tableDesc, fieldLong;
  // The parameter has the form mark, table, ":" and field; a text without a colon leaves the field
  // name empty.
  SplitTableField(AfterMark(graphicParamName, kMarkGeneralData), tableDesc, fieldLong);
  TSClass_Table* t = TABLES_FindTable(tableDesc);
  if (!t || t->RecordCount() == 0) return;
  const int field = CurveFieldIndex(*t->FieldDefs(), fieldLong);
  if (field < 0) return;
  // Head data has no depth of its own, so the first record's value becomes a single point at depth
  // 0; further records are not used.
  AppendCurvePoint(finalParamValues, u"0", Fixed4(t->GetRecord(0)->GetValueReal(field)));
}

void TSClass_StavixObject::DATASEQ_CreateFromLayers(const String& graphicParamName,
                                                    TSClass_Table& finalParamValues) const {
  String tableDesc, fieldLong;
  SplitTableField(AfterMark(graphicParamName, kMarkLayers), tableDesc, fieldLong);
  TSClass_Table* t = TABLES_FindTable(tableDesc);
  if (!t) return;
  TSClass_TableStructure* s = t->TableStructure();
  const int field = CurveFieldIndex(*s->FieldDefs(), fieldLong);
  const int depthTo = s->GetDepthToFldNr();
  // Without a depth field there is no place for the points, so nothing is added even if the value
  // field was found.
  if (field < 0 || depthTo < 0) return;
  const String dictionaryDesc = s->FieldDefs()->GetFieldDictionaryDesc(field);
  // The dictionary may be null although the field names one. The codes are then still split below,
  // and each of them counts 0.
  const TSClass_Dictionary* dictionary =
      dictionaryDesc.empty() ? nullptr : UsableDictionary(GlobalDictionaryRegistration(), StringView(dictionaryDesc));
  // Layers are counted and fetched through the type-dependent calls rather than by plain record
  // index; a position without a record is skipped.
  const int count = t->GetTypeDependedRecordCount(-1);
  for (int i = 0; i < count; ++i) {
    const TSClass_Record* r = t->FindTypeDependedRecord(i);
    if (!r) continue;
    const String text = r->GetValue(field);
    double value = 0;
    // An empty field still yields a point with 0, so the layer keeps its place in the curve.
    if (text.empty()) {
      value = 0;
    } else if (!dictionaryDesc.empty()) {
      // the mean of the codes' bar widths; a code the dictionary lacks
      // counts 0, and a text of separators only gives 0
      Ext_Str::StringList codes;
      Ext_Str::SplitText(text, u",-", 1, true, true, codes);
      double sum = 0;
      for (const String& code : codes) {
        const TSClass_DictionaryCode* c = dictionary ? dictionary->GetCodes()->SEARCH_SearchCode(code, false) : nullptr;
        const TSClass_DictionaryCodeDef* def = c ? c->CodeDefs()->DefaultCodeDef() : nullptr;
        if (def && def->Sign()) sum += def->Sign()->BarWide();
      }
      // Codes without a sign count in the divisor too: widths 2 and 4 and one unknown code give 6
      // / 3 = 2. The test for an empty list avoids a division by zero.
      value = codes.empty() ? 0 : sum / double(codes.size());
    } else if (!TryStrToFloat(text, value)) {
      // Text that is not a number counts 0; setting it here makes the result independent of what
      // the failed conversion left behind.
      value = 0;
    }
    // The point lies at the layer's depth-to field, with the depth text as stored. The order is
    // that of the layer records, as no sorting follows.
    AppendCurvePoint(finalParamValues, r->GetValue(depthTo), Fixed4(value));
  }
}

// ---------------------------------------------------------------- summary tables

StavixPtr<TSClass_Table> TSClass_StavixObject::DATASEQ_CreateSummaryTable(const std::vector<String>& sndNames) const {
  // The table is created before the checks, so the result is not null and callers may use it
  // directly. If a check fails, it is returned without fields.
  StavixPtr<TSClass_Table> table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_TableStructure* s = ParamStructureOfType(*this, 11);
  // Five is the least that works: fields 0 to 3 are copied as they are, and field 4, the value, is
  // the pattern for the sequence columns.
  if (!s || sndNames.empty() || s->FieldDefs()->Count() < 5) return table;
  TSClass_FieldDefs* dest = table->FieldDefs();
  auto copy = [dest](const TSClass_FieldDef* source) {
    auto* f = static_cast<TSClass_FieldDef*>(dest->AddClassToCollection(TSClass_FieldDef::StaticClassInfo()));
    f->AssignClass(source);
    return f;
  };
  // The first four fields keep their positions, so kDataSeqDepthField addresses the depth in the
  // summary as it does in a sequence.
  for (int i = 0; i < 4; ++i) {
    TSClass_FieldDef* f = copy(s->FieldDefs()->Field(i));
    f->SetField_Name(kDataSeqParamPrefix + f->Field_Name());
  }
  // The column of a name follows from its place in sndNames: the first is field 4, the second
  // field 5. DATASEQ_FillSummaryTable computes the same positions, so it must be given the same
  // list in the same order.
  for (const String& name : sndNames) {
    TSClass_FieldDef* f = copy(s->FieldDefs()->Field(kDataSeqValueField));
    // The field name is upper-cased and prefixed, while the long name keeps the spelling given.
    f->SetField_Name(kDataSeqParamPrefix + UpperCaseAscii(name));
    f->SetField_Long(name);
    f->SetMesParamNegativeAllowed(true);
  }
  // Several columns are copies of the same source field, so the numbering is redone once they have
  // all been added.
  dest->RenumberFieldCnt();
  return table;
}

StavixPtr<TSClass_Table> TSClass_StavixObject::DATASEQ_CreateSummaryTable(bool withData) const {
  std::vector<String> names;
  // Bare names are requested because DATASEQ_FillSummaryTable looks the tables up by name; a line
  // with a descriptor would not match.
  DATASEQ_AddNames(names, false, true, false, TSVO_SndListType::sdnlt_all);
  StavixPtr<TSClass_Table> table = DATASEQ_CreateSummaryTable(names);
  if (withData) DATASEQ_FillSummaryTable(names, *table);
  return table;
}

void TSClass_StavixObject::DATASEQ_AddSNDToSummaryTable(const TSClass_Table& originalTable,
                                                        TSClass_Table& summaryTable, int summaryFldIndex) {
  // a copy of the record list: the summary may be the sequence itself
  std::vector<const TSClass_Record*> records;
  for (int i = 0; i < originalTable.RecordCount(); ++i) records.push_back(originalTable.GetRecord(i));
  // the summary's records by depth (the first of equal depths), so that a
  // sequence is added in time linear in its length
  std::map<double, TSClass_Record*> byDepth;
  for (int k = 0; k < summaryTable.RecordCount(); ++k) {
    double d = 0;
    // A depth that is not a number is not entered, so such a summary record cannot be joined by a
    // later sequence.
    if (TryStrToFloat(summaryTable.GetRecord(k)->GetValue(kDataSeqDepthField), d))
      byDepth.emplace(d, summaryTable.GetRecord(k));
  }
  for (const TSClass_Record* record : records) {
    double depth = 0;
    const bool hasDepth = TryStrToFloat(record->GetValue(kDataSeqDepthField), depth);
    if (hasDepth)
      if (auto it = byDepth.find(depth); it != byDepth.end()) {
        // Only the sequence's own column is written. If a sequence holds the same depth twice, the
        // later record wins: values 5 and 6 at depth 1 leave 6.
        it->second->SetValue(summaryFldIndex, record->GetValue(kDataSeqValueField));
        continue;
      }
    // the depth and what stands before it; the value in its own column only
    // (fields the sequence has after its value would land in other columns)
    TSClass_Record* added = summaryTable.AddRecord(*record);
    added->ClearValues(kDataSeqValueField);
    added->SetValue(summaryFldIndex, record->GetValue(kDataSeqValueField));
    // Entered at once, so that a repeated depth within the same sequence joins this record instead
    // of adding another. A record without a numeric depth stays on its own.
    if (hasDepth) byDepth.emplace(depth, added);
  }
}

void TSClass_StavixObject::DATASEQ_FillSummaryTable(const std::vector<String>& sndNames,
                                                    TSClass_Table& summaryTable) const {
  summaryTable.TableData()->ClearRecords();
  // Name i fills column 4 + i, so the third name goes to field 6. A name without a table leaves
  // its column empty but still takes up its position, which keeps the later columns in line.
  for (size_t i = 0; i < sndNames.size(); ++i)
    if (const TSClass_Table* seq = DATASEQ_FindTableByName(sndNames[i]))
      DATASEQ_AddSNDToSummaryTable(*seq, summaryTable, int(kDataSeqValueField + i));
  // New depths were appended at the end as each sequence was added, so the order is restored once
  // after the last one.
  summaryTable.SortByField(kDataSeqDepthField, u'N');
}

// ---------------------------------------------------------------- formulas

void TSClass_StavixObject::DATASEQ_CalculateFormula(const String& formula) {
  // A formula such as "$Res[,3]$=$A$*2" is split at the first "="; a further "=" belongs to the
  // expression. Without one, nothing is calculated.
  const size_t equals = formula.find(u'=');
  if (equals == String::npos) return;
  // the target: the text between the last two "$" before the "="
  const String left = formula.substr(0, equals);
  const size_t lastDollar = left.rfind(u'$');
  // Position 0 is refused as well: no opening "$" can stand before it, and lastDollar - 1 would
  // wrap round in the search below.
  if (lastDollar == String::npos || lastDollar == 0) return;
  const size_t firstDollar = left.rfind(u'$', lastDollar - 1);
  if (firstDollar == String::npos) return;
  const String target = left.substr(firstDollar + 1, lastDollar - firstDollar - 1);
  const size_t open = target.find(u'[');
  // Without "[" the position is npos and the whole target is the name. "Res[,3]" gives "Res".
  const String targetName = Ext_Str::Trim(StringView(target).substr(0, open));
  if (targetName.empty()) return;
  int decimals = 2;
  char16_t separator = u'.';
  if (open != String::npos) {
    const size_t close = target.find(u']', open);
    String format = target.substr(open + 1, close == String::npos ? String::npos : close - open - 1);
    // A leading character that is not a digit is the decimal separator: ",3" means a comma and
    // three decimals, "3" keeps the dot.
    if (!format.empty() && !(format[0] >= u'0' && format[0] <= u'9')) {
      separator = format[0];
      format.erase(0, 1);
    }
    int32_t n = 0;
    // A count that is not a number or lies outside 0 to 15 falls back to 2, so "[,]" changes the
    // separator alone.
    decimals = Ext_Str::TryTextToInt(Ext_Str::Trim(format), n) && n >= 0 && n <= 15 ? n : 2;
  }
  const String expression = formula.substr(equals + 1);
  // Tested before the target is looked up, so a formula without an expression neither creates nor
  // empties a sequence.
  if (Ext_Str::Trim(expression).empty()) return;
  // the operands: the names between pairs of "$"
  std::vector<String> operands;
  for (size_t from = expression.find(u'$'); from != String::npos;) {
    const size_t to = expression.find(u'$', from + 1);
    // A last "$" without a partner ends the search; the names found so far are kept.
    if (to == String::npos) break;
    String name = expression.substr(from + 1, to - from - 1);
    // The four characters are the length of ">DS:", so "$>DS:A$" and "$A$" name the same sequence.
    if (StartsWith(name, kDataSeqParamPrefix)) name = Ext_Str::Trim(StringView(name).substr(4));
    // Repeated names are dropped without regard to case, so a sequence used twice in the
    // expression gets one column.
    if (!name.empty() && std::none_of(operands.begin(), operands.end(), [&](const String& o) { return SameText(o, name); }))
      operands.push_back(name);
    // The search goes on behind the closing "$"; otherwise that sign would open the next pair, and
    // in "$A$+$B$" the "+" would be taken for a name.
    from = expression.find(u'$', to + 1);
  }
  // The operands are copied into the summary before the target is emptied, so a sequence may
  // appear on both sides, as in "$A$=$A$*2". Without operands the summary has no records and the
  // target ends up empty.
  StavixPtr<TSClass_Table> summary = DATASEQ_CreateSummaryTable(operands);
  DATASEQ_FillSummaryTable(operands, *summary);
  TSClass_Table* dest = DATASEQ_TableNeeded(targetName);
  if (!dest) return;
  dest->TableData()->ClearRecords();
  std::unique_ptr<TDataSeqRecordFormula> prepared;
  // The expression is prepared once for the summary's fields and then applied to each record. It
  // stays null when no service is registered.
  if (DataSeqServices().PrepareRecordFormula) prepared = DataSeqServices().PrepareRecordFormula(expression, *summary->FieldDefs());
  for (int i = 0; i < summary->RecordCount(); ++i) {
    TSClass_Record* source = summary->GetRecord(i);
    TSClass_Record* r = dest->AppendObjectRecord(false);
    // The depth is written before the value is known, so the target has a record for every depth
    // of the summary even where the formula fails.
    r->SetValue(kDataSeqDepthField, source->GetValue(kDataSeqDepthField));
    bool ok = false;
    const double value = prepared ? prepared->Calculate(*source, ok) : 0;
    // When ok stays false the value field is left unset instead of receiving 0, which keeps "not
    // computable" apart from a computed zero.
    if (ok) r->SetValueReal(kDataSeqValueField, value, decimals, separator);
  }
}

}  // namespace stavix
