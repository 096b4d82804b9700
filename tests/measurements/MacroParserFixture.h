// A macro parser over a small measurement description: data types AAA
// (fields PH, LF, NR, with the sub data type SUB holding V) and BBB (X), a
// table per data type whose records the tests add, and the loaded values of
// each data type handed to the parser.
#pragma once

#include <map>

#include "DataTypeFixture.h"
#include "dictionaries/DictionaryFormulaServices.h"
#include "measurements/TS_MacroParser.h"
#include "model/ModelServices.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

namespace stavix::test {

constexpr const char16_t* kInv = u"PRJ001000100W001";
constexpr const char16_t* kOtherInv = u"PRJ001000200W001";

// Loaded records of one data type, filled by the test.
class LoadedValues : public IMesdataDataType {
 public:
  LoadedValues(String desc, TSClass_Table* table) : desc_(std::move(desc)), table_(table) {}
  String DataTypeDesc() const override { return desc_; }
  TSClass_Table* LoadedTable() const override { return table_; }

 private:
  String desc_;
  TSClass_Table* table_;
};

class MacroParserTest : public DataTypeTest {
 protected:
  void SetUp() override {
    DataTypeTest::SetUp();
    AddMacroParserClasses();
    savedModel = ModelServices();
    RegisterDictionaryFormulaServices();
    description = DataTypeDescription::Make(TMESDescriptionType::mesdest_System);
    TSClass_MeasurementDataType* aaa = description->AddRoot(u"AAA");
    AddParameterGroup(*aaa, u"G1", {u"PH", u"LF", u"NR"});
    TSClass_MeasurementDataTypeGroup* group = AddDataTypeGroup(*aaa, u"Details", {u"SUB"});
    AddParameterGroup(*group->MeasurementDataTypes()->DataType(0), u"G2", {u"V"});
    AddParameterGroup(*description->AddRoot(u"BBB"), u"G3", {u"X"});
    for (const char16_t* d : {u"AAA", u"BBB", u"SUB"}) {
      auto table = TS_Stavix::CreateRoot<TSClass_Table>();
      static_cast<TSClass_MeasurementDataType*>(description->DATATYPE_COMPLEX_FindDataType(d))
          ->FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*table->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
      tables[d] = std::move(table);
    }
    parser = TS_Stavix::CreateRoot<TSClass_MacroParser>();
    parser->MeasurementDescription = description.get();
    parser->OnGetDataTypeData = [this](TSClass_MacroParser&, const String&, const String& related) -> IMesdataDataType* {
      auto it = loaded.find(related);
      return it == loaded.end() ? nullptr : &it->second;
    };
    for (const char16_t* d : {u"AAA", u"BBB", u"SUB"}) loaded.emplace(d, LoadedValues(d, tables[d].get()));
  }
  void TearDown() override {
    ModelServices() = savedModel;
    DataTypeTest::TearDown();
  }

  int Field(const char16_t* dt, const char16_t* name) { return tables[dt]->FieldDefs()->FindFieldIndex(name); }
  // A record of the data type: INVID, SMPID, SMPDATE, SMPTIME, then field values by name.
  TSClass_Record* Add(const char16_t* dt, const char16_t* inv, int smpid, const char16_t* date, const char16_t* time,
                      std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    TSClass_Record* r = tables[dt]->AppendRecord();
    r->SetValue(0, inv);
    r->SetValue(2, IntToStr(smpid));
    r->SetValue(4, date);
    r->SetValue(5, time);
    for (const auto& [name, value] : values) r->SetValue(Field(dt, name), value);
    return r;
  }

  // Resolves the macros on the record in the order of a formula calculation
  // and answers each macro's calculation text.
  std::vector<String> Evaluate(const char16_t* dt, TSClass_Record& record, std::vector<String> texts,
                               TMacroType type = TMacroType::mpmact_Numeric, bool rules = false) {
    parser->Clear();
    parser->SetDataTypeDescriptor(dt);
    for (const String& t : texts) parser->Macros()->CheckAddMacro(t, type);
    RunPasses(*parser, record, rules);
    std::vector<String> result;
    for (int i = 0; i < parser->Macros()->Count(); ++i) result.push_back(parser->Macros()->Item(i)->CalculationMacro());
    return result;
  }
  // Formulas use every pass; rules read data types (with statistics) and record fields only.
  static void RunPasses(TSClass_MacroParser& p, TSClass_Record& record, bool rules = false) {
    p.CollectParameterReferences();
    if (!rules) {
      p.CalculateMeanParameters(record);
      p.ParseSystemParameters(nullptr, record);
    }
    p.ParseDataTypeParameters(false);
    if (!rules) p.ParseSubDataTypeParameters();
    p.ParseDataTypeParameters(true);
    p.ParseRecordStructureParameters(*record.ParentTable()->FieldDefs());
    if (!rules) p.ParseConstantParameters();
    p.SetDataTypeValues(record, false);
    if (!rules) p.SetSubDataTypeValues(record);
    p.SetRecordStructureValues(record);
    p.Macros()->FormatValues();
    p.Macros()->BuildFinalMacros();
  }
  String One(const char16_t* dt, TSClass_Record& record, const String& text,
             TMacroType type = TMacroType::mpmact_Numeric, bool rules = false) {
    return Evaluate(dt, record, {text}, type, rules).at(0);
  }
  TSClass_MacroParameter* Reference(StringView name) { return parser->ParameterReferences()->FindMacroParameter(name); }

  TModelServices savedModel;
  StavixPtr<DataTypeDescription> description;
  std::map<String, StavixPtr<TSClass_Table>> tables;
  std::map<String, LoadedValues> loaded;
  StavixPtr<TSClass_MacroParser> parser;
};

}  // namespace stavix::test
