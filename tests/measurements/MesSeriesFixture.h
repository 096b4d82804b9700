// A small project like the demo data for the tests of summary tables, time
// lines, soundings, statistics and chart series: a project database (SQLite
// by default) whose measurement description holds
//   CHE  chemistry          PH (N), LF (N), NOTE (C)
//   PHY  field physics      TEMP (N), O2 (N)
//   STA  pump state         PUMP (C), option "describes states or defaults"
//   OFS  depth profile      OFFS (N, the depth-offset parameter), VAL (N)
//   CPX  complex master     DEPTH (N), with the detail data type CPD (A1)
// all of inventory type PRB; a location object built in code (object type
// BOREHOLE, project PRJ001, location 1) with the head table G1HEAD (type 1:
// SHORTNAME, ZCOORDB), the filter table G1FILTER (type 8) and the sample
// table G1SAMPLE (type 9: INVID, INVZBEG, INVZEND, SMPNAME) holding the
// samples kSample1 (2.00-3.00 m) and kSample2 (5.00-6.00 m); and an
// inventory-id list to load the data into.
//
// The records are the test's own: AddSample writes one into the database.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "MesTestDatabase.h"
#include "ProjectTestSupport.h"
#include "database/SDO_CORE_Trace.h"
#include "SQTestQueryOwner.h"
#include "measurements/MEASUREMENTS_Records.h"
#include "measurements/MEASUREMENTS_Tables.h"
#include "measurements/TS_DatabaseMeasurementDescription.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "measurements/TS_MesdataDataType.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"

namespace stavix::test {

inline constexpr const char16_t* kSeriesProject = u"PRJ001";
inline constexpr const char16_t* kSample1 = u"PRJ0010001PRB001";
inline constexpr const char16_t* kSample2 = u"PRJ0010001PRB002";
inline constexpr const char16_t* kFilter1 = u"PRJ0010001FIL001";
inline constexpr const char16_t* kSeriesLocation = u"PRJ0010001LOC000";

using SeriesValues = std::initializer_list<std::pair<const char16_t*, const char16_t*>>;

class MesSeries {
 public:
  // Opens the database on the back end ("SQLite" or "PostgreSQL"); false
  // (with the reason in skip) when that back end is not available.
  bool Open(const std::string& backend, const char* name, std::string& skip) {
    prjtest::PrepareProjectStore();
    AddMeasurementDescriptionClasses();
    AddMesdataDataTypeClasses();
    AddMesdataClasses();
    RegisterDatabaseMeasurementServices();
    AddObjectsClasses();
    db = OpenMeasurementTestDatabase(backend, name, file_, skip);
    if (!db) return false;
    source = MakeSource();
    for (const char16_t* d : {u"CHE", u"PHY", u"STA", u"OFS", u"CPX"})
      if (!MEASUREMENTS_ROOT_AddDataType(*db, *source->FindDataType(d), 0, nullptr, {u"PRB"})) return false;
    MakeObject();
    list = TS_Stavix::CreateRoot<TSClass_MesdataInvidList>();
    return true;
  }
  void Close() {
    StopSQLTrace();
    list.reset();
    db.reset();
    if (!file_.empty()) std::filesystem::remove(file_);
  }

  const TSClass_MeasurementDescription& Description() const { return *MEASUREMENTS_DatabaseINV(*db); }
  const TSClass_MeasurementDataType& Type(const char16_t* d) const { return *Description().FindDataType(d); }

  // Writes one record of the data type: INVID, INVTYPE PRB, the sample name
  // and date (DD.MM.YYYY), the time, the parent sample id of a detail
  // record, then parameters by name; answers its sample id.
  int32_t AddSample(const char16_t* dataType, const String& invID, const String& name, const String& date,
                    SeriesValues values = {}, const String& time = String(), int32_t parent = 0) {
    const TSClass_MeasurementDataType& dt = Type(dataType);
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    dt.FIELDDEFS_DATTYPE_GetDataTypeFieldDefs(*t->FieldDefs(), TDataTypeFieldListType::dtfltp_CompleteTable);
    TSClass_Record* r = t->AppendRecord();
    r->SetValue(0, invID);
    r->SetValue(1, u"PRB");
    r->SetValue(3, name);
    r->SetValue(4, date);
    if (!time.empty()) r->SetValue(5, time);
    if (parent) r->SetValue(6, IntToStr(parent));
    for (const auto& [field, value] : values) r->SetValue(dt.FIELDDEFS_DATTYPE_FindFieldIndex(field), value);
    MEASUREMENTS_RecordAction(*db, dt, *r, 0, TExeCmdAction::tecmd_insert);
    return r->GetValueInt(2);
  }

  // Loads the data types of the ids into the list.
  void Load(const std::vector<String>& invIDs, const std::vector<String>& dataTypes) {
    list->LoadDataGraphic(*db, invIDs, dataTypes, 0, String());
  }

  // The column of a table by field name; the values of every row.
  static std::vector<std::string> Column(const TSClass_Table& t, StringView field) {
    std::vector<std::string> out;
    const int f = t.FieldDefs()->FindFieldIndex(field);
    for (int i = 0; i < t.RecordCount(); ++i) out.push_back(f < 0 ? "<no field>" : ToUtf8(t.GetRecord(i)->GetValue(f)));
    return out;
  }

  std::unique_ptr<TPJO_Database> db;
  StavixPtr<TSClass_MeasurementDescription> source;
  StavixPtr<TSClass_StavixObject> object;
  StavixPtr<TSClass_MesdataInvidList> list;

 private:
  static TSClass_MeasurementDataType* AddType(TSClass_MeasurementDataTypes& roots, const String& descriptor,
                                              const String& name, uint32_t options) {
    TSClass_MeasurementDataType* dt = roots.AddDataType();
    dt->SetDescriptor(descriptor);
    dt->SetDisplayNameCLDefault(name);
    dt->SetOptions(options);
    return dt;
  }
  static void AddGroup(TSClass_MeasurementDataType& dt,
                       std::initializer_list<std::pair<const char16_t*, const char16_t*>> fields) {
    TSClass_MeasurementParameterGroup* g = dt.MeasurementParameterGroups()->AddGroup();
    g->SetDescriptor(u"G01");
    g->SetDisplayNameCLDefault(u"Values");
    for (const auto& [name, type] : fields) {
      TSClass_FieldDef* f = g->ParamDefs()->AddField(name, type, 20, String(type) == u"N" ? 2 : 0,
                                                      String(name) + u" long");
      f->SetField_Grp(u"G01");
      if (String(name) == u"OFFS") {
        f->SetIsMesParamOffset(true);
        f->SetField_Unit(u"cm");
      }
      if (String(name) == u"TEMP") f->SetField_Unit(u"°C");
    }
  }
  static StavixPtr<TSClass_MeasurementDescription> MakeSource() {
    auto d = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    d->DescriptionType = TMESDescriptionType::mesdest_System;
    TSClass_MeasurementDataTypes& roots = *d->GetDataTypes();
    AddGroup(*AddType(roots, u"CHE", u"Chemistry", 0), {{u"PH", u"N"}, {u"LF", u"N"}, {u"NOTE", u"C"}});
    AddGroup(*AddType(roots, u"PHY", u"Field physics", 0), {{u"TEMP", u"N"}, {u"O2", u"N"}});
    AddGroup(*AddType(roots, u"STA", u"Pump state", 1u << TSClass_MeasurementDataType::kDescribeStateOrDefaults),
             {{u"PUMP", u"C"}});
    AddGroup(*AddType(roots, u"OFS", u"Depth profile", 0), {{u"OFFS", u"N"}, {u"VAL", u"N"}});
    TSClass_MeasurementDataType* cpx = AddType(roots, u"CPX", u"Complex master", 0);
    AddGroup(*cpx, {{u"DEPTH", u"N"}});
    auto* details = static_cast<TSClass_MeasurementDataTypeGroup*>(
        cpx->MeasurementDataTypeGroups()->AddClassToCollection(TSClass_MeasurementDataTypeGroup::StaticClassInfo()));
    details->SetName(u"Details");
    details->SetGUID(u"{00000000-0000-0000-0000-000000000132}");
    AddGroup(*AddType(*details->MeasurementDataTypes(), u"CPD", u"Complex detail", 0), {{u"A1", u"N"}});
    TSClass_MeasurementInvType* prb = d->GetInvTypes()->AddInvType();
    prb->SetDescriptor(u"PRB");
    prb->SetDisplayNameCLDefault(u"Sample");
    for (const char16_t* t : {u"CHE", u"PHY", u"STA", u"OFS", u"CPX"}) prb->DataTypes()->AddString(t);
    return d;
  }

  struct FieldSpec {
    const char16_t* Name;
    const char16_t* Type;
    int Len;
    int Dec;
  };
  static void AddStructure(TSClass_StavixObject& o, TSClass_ObjectType& type, const char16_t* desc, int tableType,
                           std::initializer_list<FieldSpec> fields) {
    auto* s = static_cast<TSClass_TableStructure*>(
        o.ObjectTypeDefinitions()->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    s->FieldDefs()->AddField(u"LOC_ID", u"N", 10, 0);
    s->FieldDefs()->AddField(u"RECID", u"N", 10, 0);
    for (const FieldSpec& f : fields) s->FieldDefs()->AddField(f.Name, f.Type, f.Len, f.Dec);
    s->FieldDefs()->RenumberFieldCnt();
    s->Description()->SetTab_Desc(desc);
    s->Description()->SetTab_Type(uint16_t(tableType));
    s->ObjectTypeStructureChecked = true;
    type.TableNames()->AddString(desc);
  }

 public:
  // A row of the object's table: values from field 2 on.
  TSClass_Record* AddObjectRow(const char16_t* table, std::initializer_list<const char16_t*> values) {
    TSClass_Table* t = object->TABLES_TableNeeded(String(table));
    TSClass_Record* r = t->AppendRecord();
    r->RecordID = t->RecordCount();
    r->SetValue(0, u"1");
    r->SetValue(1, IntToStr(r->RecordID));
    int i = 2;
    for (const char16_t* v : values) r->SetValue(i++, v);
    return r;
  }

 private:
  void MakeObject() {
    object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    TSClass_StavixObject& o = *object;
    o.Params()->SetProjectID(kSeriesProject);
    o.Params()->SetLocationID(1);
    o.Params()->SetINVID(kSeriesLocation);
    TSClass_ObjectType& type = *o.ObjectTypeDefinitions()->ObjectTypes()->AddObjectType(u"BOREHOLE", u"Borehole", 0);
    AddStructure(o, type, u"G1HEAD", 1, {{u"SHORTNAME", u"C", 20, 0}, {u"ZCOORDB", u"N", 10, 2}});
    AddStructure(o, type, u"G1FILTER", 8, {{u"INVID", u"C", 16, 0}, {u"INVZBEG", u"N", 10, 2}, {u"INVZEND", u"N", 10, 2}});
    AddStructure(o, type, u"G1SAMPLE", 9,
                 {{u"INVID", u"C", 16, 0}, {u"INVZBEG", u"N", 10, 2}, {u"INVZEND", u"N", 10, 2}, {u"SMPNAME", u"C", 20, 0}});
    AddObjectRow(u"G1HEAD", {u"BH 1", u"101.50"});
    AddObjectRow(u"G1FILTER", {kFilter1, u"4.00", u"6.00"});
    AddObjectRow(u"G1SAMPLE", {kSample1, u"2.00", u"3.00", u"S1"});
    AddObjectRow(u"G1SAMPLE", {kSample2, u"5.00", u"6.00", u"S2"});
  }

  std::string file_;
};

// The fixture on SQLite.
class MesSeriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string skip;
    ASSERT_TRUE(series.Open("SQLite", ::testing::UnitTest::GetInstance()->current_test_info()->name(), skip)) << skip;
  }
  void TearDown() override { series.Close(); }
  MesSeries series;
};

// The owner of the frame queries of the tests.
using FrameQueryOwner = sqtest::TestSingleQueryOwner;

}  // namespace stavix::test
