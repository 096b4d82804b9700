#include "objects/TS_StavixObject.h"

#include <mutex>
#include <stdexcept>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixObject, TS_Stavix)

const TSTMIdf& LOCOBJIdentifier() {
  static const TSTMIdf idf{u"Stavix20-LOCOBJ", 1, 1, 1, 1};
  return idf;
}

TLocationObjectServices& LocationObjectServices() {
  static TLocationObjectServices services;
  return services;
}

void TSClass_StavixObject::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixObjectParams>(1);
  InitStavixClass<TSClass_ObjectTypeDefinitions>(2);
  InitStavixClass<TSClass_Tables>(3);
}

void TSClass_StavixObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ExtObjectTypeDefinitions = nullptr;
  for (auto& t : CategorieTables) t.reset();
  DesignProfile.reset();
  DatabaseName.clear();
  CreateDate.clear();
  LocRegOptions = 0;
  DataSeqDataLoaded = false;
  LocRegUpdate = false;
  LastLayerDepthChecked = false;
  LoadedUnitType = TUnitType::tuc_original;
  ActConversionType = 0;
  UnitsConverted = false;
  ShowImperialUnit = false;
}

void TSClass_StavixObject::FreeRuntimeFields() {
  for (auto& t : CategorieTables) t.reset();
  DesignProfile.reset();
  inherited::FreeRuntimeFields();
}

TSTMIdf TSClass_StavixObject::GetStmIdf(int16_t& oldStreamClassId) const {
  oldStreamClassId = kLOCOBJOldStreamClassId;
  return LOCOBJIdentifier();
}

namespace {

// Checks the header at the stream's position against the identity; the
// position is set back afterwards. Returns the first stored version byte.
uint8_t CheckLOCOBJHeader(TStream& s) {
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, LOCOBJIdentifier());
  s.SetPosition(start);
  return v.VHi;
}

}  // namespace

void TSClass_StavixObject::LoadStavixClassFromStream(TStream& s) {
  if (CheckLOCOBJHeader(s) != 0) {
    inherited::LoadStavixClassFromStream(s);
    if (TSClass_ObjectTypeDefinitions* d = GetChild<TSClass_ObjectTypeDefinitions>(2)) d->CheckObjectTypeStructures();
    return;
  }
  // PENDING(legacy): the converter of location objects of the previous
  // generation; until then such a stream is refused with a clear error.
  throw EStavixError::CreateResFmt(kLOCOBJMsgPreviousFormat, {LOCOBJIdentifier().STM_ID});
}

TSClass_ObjectTypeDefinitions* TSClass_StavixObject::ObjectTypeDefinitions() const {
  if (auto* d = GetChild<TSClass_ObjectTypeDefinitions>(2)) return d;
  if (ExtObjectTypeDefinitions) return ExtObjectTypeDefinitions;
  throw std::runtime_error(kLOCOBJNoDefinitions);
}

String TSClass_StavixObject::ObjectDescriptor() const {
  TSClass_ObjectTypes* types = ObjectTypeDefinitions()->ObjectTypes();
  return types->Count() > 0 ? types->ObjectType(0)->Descriptor() : String();
}

String TSClass_StavixObject::ObjectTypeNameUILocalized() const {
  TSClass_ObjectTypes* types = ObjectTypeDefinitions()->ObjectTypes();
  return types->Count() > 0 ? types->ObjectType(0)->DisplayNameUILocalized() : String();
}

String TSClass_StavixObject::ObjectTypeNameIPLocalized() const {
  TSClass_ObjectTypes* types = ObjectTypeDefinitions()->ObjectTypes();
  return types->Count() > 0 ? types->ObjectType(0)->DisplayNameIPLocalized() : String();
}

bool TSClass_StavixObject::IsSEP3() const { return SameText(ObjectDescriptor(), u"ABDBSEP3"); }

TSClass_DatabaseProject* TSClass_StavixObject::ParentProject() const {
  const auto& find = LocationObjectServices().FindProject;
  return find ? find(DatabaseName, ProjectID()) : nullptr;
}

String TSClass_StavixObject::DatabaseUserName() const {
  TSClass_DatabaseProject* p = ParentProject();
  return p && p->Database() ? p->Database()->SDO_GetObjOwner() : String();
}

// ---------------------------------------------------------------- run-time initialisation

void TSClass_StavixObject::RUNTIME_InitialisationLoadFromProject(const String& databaseName, const String& projectID,
                                                                 int32_t locationID,
                                                                 TSClass_ObjectTypeDefinitions& source,
                                                                 const String& objectType, const String& createDate,
                                                                 int32_t regOptions) {
  DatabaseName = databaseName;
  CreateDate = createDate;
  LocRegOptions = regOptions;
  Params()->SetProjectID(projectID);
  Params()->SetLocationID(uint32_t(locationID));
  // the object's own copy of its object type, without the project column
  TSClass_ObjectTypeDefinitions* own = GetChild<TSClass_ObjectTypeDefinitions>(2);
  own->ObjectTypes()->FreeAll();
  own->TableStructures()->FreeAll();
  own->AddObjectTypeDef(source, objectType);
  if (own->ObjectTypes()->Count() == 0) throw EStavixError::CreateResFmt(1911, {objectType});
  TSClass_TableStructures* all = own->TableStructures();
  for (int i = 0; i < all->Count(); ++i) {
    TSClass_FieldDefs* f = all->Structure(i)->FieldDefs();
    if (f->Count() > 0 && SameText(f->Field(0)->Field_Name(), u"PRJ_ID")) f->RemoveFieldPrjID();
  }
  own->CheckObjectTypeStructures();
  // PENDING(objects): the inventory identifiers of the object type; until
  // then a location's identifier is project id, location id, "LOC" and "000".
  Params()->SetINVID(projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000");
}

void TSClass_StavixObject::INVID_SetLocation(const String& projectID, int32_t locationID) {
  Params()->SetProjectID(projectID);
  Params()->SetLocationID(uint32_t(locationID));
  Params()->SetINVID(projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"LOC000");
  // PENDING(objects): the inventory ids of the object's filter, sample and
  // category rows; until then those rows keep the ids they were made with.
}

// PENDING(objects): the temporary table sets of the location methods; until
// then an object has none and its tables are used as loaded.
void TSClass_StavixObject::RUNTIME_PrepareTempTables() {}

// PENDING(objects): the type-specific steps after loading; until then a
// loaded object is its plain tables.
void TSClass_StavixObject::RUNTIME_SpecialInitsAfterLoad() {}

// PENDING(objects): the type-specific steps after creating; until then a new
// object is its plain tables.
void TSClass_StavixObject::RUNTIME_SpecialInitsAfterCreate(bool) {}

// PENDING(objects): the preparation for graphics of the location methods;
// until then the graphics read the plain loaded tables.
void TSClass_StavixObject::RUNTIME_PrepareForGraphic() {}

// ---------------------------------------------------------------- tables

TSClass_Table* TSClass_StavixObject::TABLES_FindTable(const String& descriptor) const {
  return DataTables()->FindTableByDescriptor(descriptor);
}

TSClass_Table* TSClass_StavixObject::TABLES_TableNeeded(const String& descriptor) {
  if (TSClass_Table* t = TABLES_FindTable(descriptor)) return t;
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructures()->TableStructureByDescriptor(descriptor);
  if (!s) return nullptr;
  auto* t = static_cast<TSClass_Table*>(DataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
  t->TableStructure()->AssignClass(s);
  TSClass_FieldDefs* f = t->FieldDefs();
  if (f->Count() > 0 && SameText(f->Field(0)->Field_Name(), u"PRJ_ID")) f->RemoveFieldPrjID();
  return t;
}

void TSClass_StavixObject::TABLES_RemoveEmptyTables() {
  TSClass_Tables* tables = DataTables();
  for (int i = tables->Count() - 1; i >= 0; --i) {
    TSClass_Table* t = tables->Table(i);
    if (t->RecordCount() == 0 && t->EmptyTableClassData()) tables->AtFree(i);
  }
}

void TSClass_StavixObject::TABLES_ResetUpdateFlags() {
  const bool versions = TABLES_HasWellVersions();
  const bool blobs = DATASEQ_HasBlobs();
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) tables->Table(i)->STATE_ResetUpdateFlags(versions, blobs);
  LocRegUpdate = false;
}

void TSClass_StavixObject::TABLES_SetAllUpdStatus() {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) tables->Table(i)->STATE_SetFullUpdateFlags();
  LocRegUpdate = true;
}

void TSClass_StavixObject::TABLES_CalculateUpdated() {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) tables->Table(i)->STATE_CalculateUpdated();
}

// PENDING(dictionaries): recoding input codes through the object's
// dictionaries; until then the values are saved as entered.
void TSClass_StavixObject::TABLES_RecodeInputCodes() {}

bool TSClass_StavixObject::TABLES_HasWellVersions() const {
  return ObjectTypeDefinitions()->HasTableStructureByType(26, false);
}

bool TSClass_StavixObject::DATASEQ_HasBlobs() const {
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByType(10, false);
  return s && s->FieldDefs()->FindFieldDef(u"SNDDATA");
}

TSClass_Table* TSClass_StavixObject::GENDATA_Table() const {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i)
    if (tables->Table(i)->Tab_Type() == 1) return tables->Table(i);
  return nullptr;
}

TPJO_LocRegObjectData TSClass_StavixObject::LOCREG_ObjectData() const {
  TPJO_LocRegObjectData v;
  v.ProjectID = ProjectID();
  v.LocationID = ObjectID();
  v.ObjectType = ObjectDescriptor();
  v.InvID = Params()->INVID();
  v.RegOptions = LocRegOptions;
  v.CreateDate = CreateDate;
  if (TSClass_Table* head = GENDATA_Table(); head && head->RecordCount() > 0) {
    const TSClass_Record* r = head->GetRecord(0);
    v.XCoord = r->GetValue(u"XCOORD");
    v.YCoord = r->GetValue(u"YCOORD");
    v.ZCoordB = r->GetValue(u"ZCOORDB");
    v.ZCoordE = r->GetValue(u"ZCOORDE");
    v.ShortName = r->GetValue(u"SHORTNAME");
    v.LongName = r->GetValue(u"LONGNAME");
    v.EPSG = r->GetValue(u"EPSG");
  }
  return v;
}

// ---------------------------------------------------------------- registration

void AddObjectsClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_StavixObjectParams::StaticClassInfo());
    AddImplementedClass(TSClass_StavixObject::StaticClassInfo());
    TDatabaseProjectServices& services = DatabaseProjectServices();
    services.LocationRegisterData = [](const TS_Stavix& object) {
      auto* o = dynamic_cast<const TSClass_StavixObject*>(&object);
      if (!o) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object register values")});
      return o->LOCREG_ObjectData();
    };
    services.CreateLocationObject = [] {
      StavixPtr<TS_Stavix> o(TS_Stavix::CreateRoot<TSClass_StavixObject>().release());
      return o;
    };
  });
}

}  // namespace stavix
