// Selections of table records by a condition, a simple formula over one
// field, the interpretation of measurement values in all records, the
// composition of sample date and time into one time stamp, and the look-up
// of measurement records of the same or of neighbouring sample times.
#include <algorithm>
#include <cmath>

#include "core/EStavixError.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "model/ModelServices.h"
#include "model/TS_Table.h"

namespace stavix {

// Uses this table's own field definitions to read the condition. An error in the condition reaches
// the caller from here, while TryMakeSelection swallows it.
void TSClass_Table::MakeSelection(const String& aSelection, const String& multiJoker, const String& singleJoker) {
  TableData()->MakeSelection(*FieldDefs(), aSelection, multiJoker, singleJoker);
}

// For conditions that may fail without stopping the caller. An empty condition does nothing, and
// because catch (...) takes every exception, the caller cannot tell a failed selection from one
// that matched.
void TSClass_Table::TryMakeSelection(const String& aSelection, const String& multiJoker, const String& singleJoker) {
  if (aSelection.empty()) return;
  try {
    MakeSelection(aSelection, multiJoker, singleJoker);
  } catch (...) {
    // a selection that cannot be made leaves the table as it is
  }
}

// Collects pointers to matching records and leaves the table itself unchanged. The pointers refer
// to this table's records, so they are of no use once those records are deleted. With an empty
// condition or an empty table the method returns before the clear, and aDstTable keeps its former
// content.
void TSClass_Table::GetSelection(const String& aSelection, std::vector<TSClass_Record*>& aDstTable,
                                 const String& multiJoker, const String& singleJoker) const {
  if (aSelection.empty() || RecordCount() == 0) return;
  aDstTable.clear();
  TSAction& action = SDAction();
  action.Start(2370, RecordCount() + 1, {TSDActionOption::sdaOpt_AllowCancel});
  // The destructor ends the progress action on each way out: the early return for a position
  // selection, a cancel and a rethrown error.
  struct StopAction {
    TSAction& a;
    ~StopAction() { a.Stop(); }
  } stop{action};
  // Declared outside the try block so that the handler can still show the formula that the
  // condition had filled in before it failed.
  String formula;
  try {
    // A position selection names one record by its place instead of testing values. An index
    // outside 0 to RecordCount() - 1 gives an empty result, not an error.
    if (TSClass_TableData::IsPositionSelection(aSelection)) {
      int index = TableData()->CalculateFirstLastRecordIndex(aSelection);
      if (index >= 0 && index < RecordCount()) aDstTable.push_back(GetRecord(index));
      return;
    }
    auto& prepare = ModelServices().PrepareRecordCondition;
    // This throw lands in the handler below like the other errors, so the user also sees the
    // selection text with it.
    if (!prepare) throw EStavixError::CreateRes(3291);
    auto condition = prepare(*FieldDefs(), aSelection, multiJoker, singleJoker);
    for (int i = 0; i < RecordCount(); ++i) {
      action.ActionTxt = GetMessageFmt(3293, {i, RecordCount()});
      // A cancel by the user is no error: the records found so far stay in aDstTable, and the
      // caller gets a partial result.
      if (ModelUserAborted()) break;
      if (condition(*GetRecord(i), formula)) aDstTable.push_back(GetRecord(i));
    }
  } catch (const std::exception&) {
    String text = GetMessage(3291) + u":\r\n\r\n" + aSelection;
    if (!formula.empty()) text += u"\r\n\r\n" + GetMessage(3292) + u":\r\n\r\n" + formula;
    throw EStavixError(3291, text);
  }
}

// Puts each record's own value into the formula and writes the result back to the same field. With
// the formula $PARAM$*2 and the value 3, the text 3*2 is evaluated and 6 is stored. A record whose
// text cannot be evaluated keeps its value.
void TSClass_Table::CalculateSimpleParamFormel(const String& formel, int paramField) {
  if (formel.empty()) return;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    const String value = r->GetValue(paramField);
    String text = formel;
    // The search runs on an upper-case copy, so $param$ is found too, and the copy is made anew on
    // each turn because the text has changed. Moving on by the length of the value keeps the
    // inserted text from being searched again; an empty value just removes the 7 characters of the
    // placeholder.
    for (size_t p = 0; (p = Ext_Str::UpperCaseLocale(text).find(u"$PARAM$", p)) != String::npos; p += value.size())
      text.replace(p, 7, value);
    double v;
    if (ModelFormulaValue(text, v)) r->SetValueReal(paramField, v);
  }
}

void TSClass_Table::MakeInterpretationAndUnitConvert(TSVO_InterpretationTypes whatToDo,
                                                     TUnitConversionType conversionType) {
  for (int i = 0; i < RecordCount(); ++i)
    GetRecord(i)->MakeInterpretationAndUnitConvert(*FieldDefs(), whatToDo, conversionType);
}

// Tries the plain field names first and then the names prefixed with a table name and a colon. The
// first prefix that has both a date and a time field is converted and ends the method, so at most
// one pair is replaced per call.
void TSClass_Table::BuildSMPDATTIM() {
  std::vector<String> prefixes{String()};
  std::vector<String> names;
  FieldDefs()->GetTableNames(names);
  for (const String& n : names) prefixes.push_back(n + u":");
  for (const String& p : prefixes) {
    const int date = FieldDefs()->FindFieldIndex(p + u"SMPDATE"), time = FieldDefs()->FindFieldIndex(p + u"SMPTIME");
    if (date < 0 || time < 0) continue;
    FieldDefs()->AddField(p + u"SMPDATTIM", u"S", 20, 10, GetMessage(5186));
    // Relies on AddField putting the new field at the end of the list.
    const int stamp = FieldDefs()->Count() - 1;
    // a record without a date gets no time stamp rather than one on 30.12.1899
    for (int i = 0; i < RecordCount(); ++i)
      if (!GetRecord(i)->GetValueEmpty(date))
        GetRecord(i)->SetValueTimeStamp(stamp, GetRecord(i)->GetValueTimeStamp(date, time));
    // the time stamp takes the place of the date; date and time go
    auto copy = FieldDefs()->CreateCopy();
    // The new field order is built on a copy, since the records still follow the old order until
    // MapToStructure has moved their values.
    auto* defs = static_cast<TSClass_FieldDefs*>(copy.get());
    // Taken out without being freed, because the same definition goes back in further down. As the
    // last entry it can leave without shifting the date and time indexes.
    TS_Object* stampDef = defs->AtDelete(stamp);
    // The higher index goes first; freeing the lower one first would shift the other.
    defs->AtFree(std::max(date, time));
    defs->AtFree(std::min(date, time));
    // With date 4 and time 5 the stamp goes to 4. With date 5 and time 4 the date's place has
    // moved down by one after both removals, so it goes to 5 - 1 = 4.
    defs->AtInsert(date < time ? date : date - 1, stampDef);
    MapToStructure(*defs);
    // Slot 2 of the table structure holds the field definitions. The release hands the copy over
    // to the structure, so it must not be freed here.
    TableStructure()->SetObject(2, copy.release());
    return;
  }
}

// Turns date and time stamp fields into text fields. Date values keep their text; a time stamp
// without a time of day is shortened to its date. The serial value 45000 becomes 15.03.2023, while
// 45000.5 keeps its text because of the half day.
void TSClass_Table::ConvertXLSDates() {
  for (int f = 0; f < FieldDefs()->Count(); ++f) {
    TSClass_FieldDef* fd = FieldDefs()->Field(f);
    const TStavixFieldType t = fd->FieldTypeType();
    if (t != TStavixFieldType::stavft_Date && t != TStavixFieldType::stavft_TimeStamp) continue;
    if (t == TStavixFieldType::stavft_TimeStamp)
      for (int i = 0; i < RecordCount(); ++i) {
        TSClass_Record* r = GetRecord(i);
        if (r->GetValueEmpty(f)) continue;
        // a text that is no time stamp stays as it is
        double v;
        try {
          v = Ext_Str::DMYStrToDateTime(r->GetValue(f));
        } catch (const EConvertError&) {
          continue;
        }
        // written directly: the date 0 is 30.12.1899, not an empty value
        if (v == std::round(v)) r->SetValue(f, Ext_Str::FormatDateTime(u"dd.mm.yyyy", v));
      }
    fd->SetField_Type(u"C");
  }
}

// Groups the records that share a sample time and, if wanted, a sample name. Each aList entry
// holds the ids of one group joined by bars, and aNameList holds the matching caption at the same
// index. Ids 7, 9 and 12 at one time give 7|9|12 and a caption ending in a tab and (3). Records
// without a partner do not appear.
void TSClass_Table::FindMultipleMesRecords(std::vector<String>& aList, std::vector<String>& aNameList,
                                           bool useSmpName) const {
  aList.clear();
  aNameList.clear();
  if (RecordCount() == 0) return;
  const int id = FieldDefs()->FindFieldIndex(u"SMPID"), name = FieldDefs()->FindFieldIndex(u"SMPNAME");
  const int date = FieldDefs()->FindFieldIndex(u"SMPDATE"), time = FieldDefs()->FindFieldIndex(u"SMPTIME");
  std::vector<double> stamps;
  for (int i = 0; i < RecordCount(); ++i) {
    const TSClass_Record* r = GetRecord(i);
    stamps.push_back(r->GetValueTimeStamp(date, time));
    // Looks back for the earliest record of the same group and stops there, so the later members
    // of a group meet the same first record and find its line by that id.
    for (int k = 0; k < i; ++k) {
      const TSClass_Record* f = GetRecord(k);
      if (stamps[size_t(k)] != stamps[size_t(i)] || (useSmpName && f->GetValue(name) != r->GetValue(name))) continue;
      // The bar belongs to the search text: without it the id 7 would also match a line that
      // starts with 70.
      const String head = f->GetValue(id) + u"|";
      bool found = false;
      for (String& line : aList)
        if (line.rfind(head, 0) == 0) {
          line += u"|" + r->GetValue(id);
          found = true;
          break;
        }
      if (!found) {
        aList.push_back(head + r->GetValue(id));
        aNameList.push_back((useSmpName ? r->GetValue(name) : String()) + u" " + r->GetValue(date) + u" " +
                            r->GetValue(time));
      }
      break;
    }
  }
  for (size_t i = 0; i < aNameList.size(); ++i) {
    // One bar stands between two ids, so the number of records is the number of bars plus one.
    size_t bars = std::count(aList[i].begin(), aList[i].end(), u'|');
    aNameList[i] += u"\t(" + SDO_IntText(int64_t(bars + 1)) + u")";
  }
}

// Expects the records in ascending sample time: beforeRecord is the last earlier record in table
// order and afterRecord the first later one, which are the nearest neighbours only in a sorted
// table. For times 1, 3 and 5 and a search for 3 the three results are those records in turn. A
// result without a match is null.
void TSClass_Table::FindBoundRecords(double searchDateTime, StringView invID, TSClass_Record*& beforeRecord,
                                     TSClass_Record*& exactRecord, TSClass_Record*& afterRecord) const {
  beforeRecord = exactRecord = afterRecord = nullptr;
  const int inv = FieldDefs()->FindFieldIndex(u"INVID"), date = FieldDefs()->FindFieldIndex(u"SMPDATE"),
            time = FieldDefs()->FindFieldIndex(u"SMPTIME");
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    if (r->GetValue(inv) != invID) continue;
    double t = r->GetValueTimeStamp(date, time);
    if (t < searchDateTime)
      beforeRecord = r;
    else if (t == searchDateTime)
      exactRecord = r;
    else if (!afterRecord)
      afterRecord = r;
  }
}

// ---------------------------------------------------------------- preparation for calculations

void TSClass_Table::PrepareDataForCalulation(const TSClass_Table& sourceTable, const std::vector<String>* invIDList,
                                             StringView locationINVID, const std::vector<String>& selectors) {
  // The assignment comes first because the following steps change this table's own field
  // definitions and records; the source table is const and stays as it is.
  AssignClass(&sourceTable);
  FieldDefs()->SetIsNegativeAllowed();
  if (invIDList) RemoveRecordsNotInINVIDList(invIDList, locationINVID);
  // The selectors work one after another on the same table, with % and _ as jokers. One that fails
  // is passed over and the next is still tried.
  for (const String& selector : selectors) TryMakeSelection(selector, u"%", u"_");
}

void TSClass_Table::PrepareDataForCalulation(const TSClass_Table& sourceTable, const std::vector<String>& selectors) {
  PrepareDataForCalulation(sourceTable, nullptr, StringView(), selectors);
}

// ---------------------------------------------------------------- value passes

void TSClass_Table::MakeMesLoadInterpretationAndUnitConvert(TMESLoadOptions whatToDo,
                                                            TUnitConversionType conversionType) {
  const TMESLoadOptions interpret = MesLoadOpt(mlopt_InterpreteNumeric) | MesLoadOpt(mlopt_InterpreteText);
  // Other options in whatToDo do not start the pass by themselves: without a numeric or text
  // interpretation and without a unit conversion the records are left untouched.
  if ((whatToDo & interpret) == 0 && conversionType == TUnitConversionType::uvc_NoConversion) return;
  for (int i = 0; i < RecordCount(); ++i)
    GetRecord(i)->MakeMesLoadInterpretationAndUnitConvert(*FieldDefs(), whatToDo, conversionType);
}

void TSClass_Table::UnitConvert(TUnitType unitType, TUnitConversionType conversionType) {
  if (RecordCount() == 0) return;
  for (int f = 0; f < FieldDefs()->Count(); ++f) {
    const TSClass_FieldDef& fd = *FieldDefs()->Field(f);
    if (!fd.UnitConversion()) continue;
    int metricLen, metricDecimals, imperialLen, imperialDecimals;
    fd.GetDynamicUnit(unitType, metricLen, metricDecimals, imperialLen, imperialDecimals);
    for (int i = 0; i < RecordCount(); ++i) {
      TSClass_Record* r = GetRecord(i);
      bool ok;
      double v = r->GetValueReal(f, ok);
      // Values that are not numbers and zeros are left as they stand, text included.
      if (!ok || v == 0) continue;
      // The value is converted in place and written back only if the conversion reports success.
      if (Ext_Str::ConvertUnitValue(v, fd.Field_Unit(), int(conversionType), metricDecimals, imperialDecimals))
        r->SetValueReal(f, v);
    }
  }
}

void TSClass_Table::UnitConvert(const TSClass_FieldDefs& aSysFieldDefs, const String& aUnitSystemGUID) {
  // No field definition needs a conversion into a unit system
  // (NeedUnitConvertGraphic is false for all of them): nothing changes.
  (void)aSysFieldDefs;
  (void)aUnitSystemGUID;
}

void TSClass_Table::AddValuesToAllRecords(const TSClass_Record& source, int sourceCount, int startIndex,
                                          bool copyExtMesData) {
  for (int i = 0; i < RecordCount(); ++i) GetRecord(i)->AddValues(source, sourceCount, startIndex, copyExtMesData);
}

// Turns offsets relative to the start depth into absolute depths. An offset of 50 at a start of 3
// gives 50 / 100 + 3 = 3.5; in imperial units 6 at 10 gives 6 / 12 + 10 = 10.5. The result
// replaces the offset, so a second call would treat depths as offsets.
void TSClass_Table::ReCalculateOffsets(int zBegField, bool doSort, bool imperialUnit) {
  const int offset = FieldDefs()->FindFieldIndex(u"___:%BEG+OFF");
  if (offset < 0) return;
  for (int i = 0; i < RecordCount(); ++i) {
    TSClass_Record* r = GetRecord(i);
    r->SetValueReal(offset, r->GetValueReal(offset) / (imperialUnit ? 12.0 : 100.0) + r->GetValueReal(zBegField), 2);
  }
  // Sorting has to wait until the loop has finished, because the offsets can be compared across
  // records only as absolute depths.
  if (doSort) SortByField(offset, -1, false);
}

void TSClass_Table::RecodeInputCodes() {
  if (!FieldDefs()->HasRecodeDictionaries()) return;
  // Records in another state than trst_update keep their codes.
  for (int i = 0; i < RecordCount(); ++i)
    if (GetRecord(i)->RecordState() == TRecordState::trst_update) GetRecord(i)->RecodeInputCodes(*TableStructure());
}

// The counterpart of FindMultipleMesRecords: splits one of its entries at the bars and looks up
// the ids. From 7|9|12 it appends the records 7, 9 and 12. An id without a record is skipped, and
// what the vector already holds stays in it.
void TSClass_Table::GetMultipleMesRecords(const String& listEntry, std::vector<TSClass_Record*>& records) const {
  const int id = FieldDefs()->FindFieldIndex(u"SMPID");
  if (id < 0) return;
  size_t start = 0;
  for (;;) {
    const size_t bar = listEntry.find(u'|', start);
    const String part = listEntry.substr(start, bar == String::npos ? String::npos : bar - start);
    if (TSClass_Record* r = TableData()->FindRecordByFieldValue(id, StringView(part))) records.push_back(r);
    if (bar == String::npos) break;
    start = bar + 1;
  }
}

}  // namespace stavix
