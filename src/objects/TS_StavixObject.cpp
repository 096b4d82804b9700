/*
 * Sets up and loads a location object, answers questions about its type and tables, and registers
 * its class with the project store. Three stored children in fixed slots hold the parameters, the
 * definitions and the data tables; the run-time fields beside them are reset separately and are
 * not part of the stream. Loading first looks at the header to choose between the normal reader
 * and the legacy converter. Most later questions go through ObjectTypeDefinitions, which needs
 * either child 2 or an external set of definitions. AddObjectsClasses must run before the project
 * store can create such objects or ask for their register data through its hooks.
 */
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_UGLSamples.h"
#include "objects/TS_SEPRecords.h"

#include <mutex>
#include <stdexcept>

#include "core/LegacyHooks.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_UGLConfig.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixObject, TS_Stavix)

const TSTMIdf& LOCOBJIdentifier() {
  static const TSTMIdf idf{u"Stavix20-LOCOBJ", 1, 1, 1, 1};
  return idf;
}

// One set of hooks serves every location object, so replacing FindProject changes the parent
// lookup of objects that already exist.
TLocationObjectServices& LocationObjectServices() {
  static TLocationObjectServices services;
  return services;
}

// The slot numbers must match those used by Params, ObjectTypeDefinitions and DataTables: swapping
// 2 and 3 here would make their GetChild calls ask for the wrong class.
void TSClass_StavixObject::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixObjectParams>(1);
  InitStavixClass<TSClass_ObjectTypeDefinitions>(2);
  InitStavixClass<TSClass_Tables>(3);
}

void TSClass_StavixObject::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // This pointer is not owned, so it is only cleared, whereas the tables below are released.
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
  // The position is put back because the reader or converter that follows expects to find the
  // header itself.
  const int64_t start = s.Position();
  const TSTMVersion v = ReadStreamHeader(s, LOCOBJIdentifier());
  s.SetPosition(start);
  return v.VHi;
}

}  // namespace

// A first version byte of 0 means the previous generation and leads to the converter; any other
// value takes the inherited reader. The definitions are checked only after loading, and only if
// child 2 exists.
void TSClass_StavixObject::LoadStavixClassFromStream(TStream& s) {
  if (CheckLOCOBJHeader(s) != 0) {
    inherited::LoadStavixClassFromStream(s);
    if (TSClass_ObjectTypeDefinitions* d = GetChild<TSClass_ObjectTypeDefinitions>(2)) d->CheckObjectTypeStructures();
    return;
  }
  // Location objects of the previous generation are converted by the legacy
  // area; without its converter such a stream is refused with a clear error.
  const auto& convert = LegacyConversionHooks().ConvertLocationObject;
  // Tested before any conversion starts, so a refused stream leaves this object unchanged.
  if (!convert) throw EStavixError::CreateResFmt(kLOCOBJMsgPreviousFormat, {LOCOBJIdentifier().STM_ID});
  (void)TakePendingTextMode();
  ConvertLegacyRecord(s, *this, convert);
}

// Own definitions win over external ones. The result is never null, which is why callers use it
// without a test; they must expect the exception instead.
TSClass_ObjectTypeDefinitions* TSClass_StavixObject::ObjectTypeDefinitions() const {
  if (auto* d = GetChild<TSClass_ObjectTypeDefinitions>(2)) return d;
  if (ExtObjectTypeDefinitions) return ExtObjectTypeDefinitions;
  throw std::runtime_error(kLOCOBJNoDefinitions);
}

// The object's own type is the one at index 0. An empty type list gives an empty string, but
// missing definitions still raise.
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

// Looked up afresh on each call from database name and project id, so changing either changes the
// answer; callers must handle nullptr.
TSClass_DatabaseProject* TSClass_StavixObject::ParentProject() const {
  const auto& find = LocationObjectServices().FindProject;
  return find ? find(DatabaseName, ProjectID()) : nullptr;
}

String TSClass_StavixObject::DatabaseUserName() const {
  TSClass_DatabaseProject* p = ParentProject();
  return p && p->Database() ? p->Database()->SDO_GetObjOwner() : String();
}

// Every changed data table recodes the input codes of its changed records
// through the dictionaries of its fields.
void TSClass_StavixObject::TABLES_RecodeInputCodes() {
  TSClass_Tables* tables = DataTables();
  for (int i = 0; i < tables->Count(); ++i) {
    TSClass_Table* t = tables->Table(i);
    if (t->TableData()->WasUpdateC) t->RecodeInputCodes();
  }
}

bool TSClass_StavixObject::TABLES_HasWellVersions() const {
  return ObjectTypeDefinitions()->HasTableStructureByType(26, false);
}

// Answers from the definitions, not the data: the type 10 structure must exist and have a field
// SNDDATA, even if no record is present.
bool TSClass_StavixObject::DATASEQ_HasBlobs() const {
  TSClass_TableStructure* s = ObjectTypeDefinitions()->TableStructureByType(10, false);
  return s && s->FieldDefs()->FindFieldDef(u"SNDDATA");
}

// Returns the first match: with table types 3, 1, 1 it is the table at index 1.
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
  // Without a head table or its first record, the coordinates, names and EPSG keep their defaults,
  // while the ids and options above are still filled.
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
  // Repeated or concurrent calls run the body once; if it throws, the next call tries again.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_StavixObjectParams::StaticClassInfo());
    AddImplementedClass(TSClass_StavixObject::StaticClassInfo());
    AddUGLConfigClasses();
    AddUGLGroundDescriptionClasses();
    AddUGLSampleClasses();
    TDatabaseProjectServices& services = DatabaseProjectServices();
    services.LocationRegisterData = [](const TS_Stavix& object) {
      // The hook receives only the base class, so the cast is checked and an object of another
      // class raises an error.
      auto* o = dynamic_cast<const TSClass_StavixObject*>(&object);
      if (!o) throw EStavixError::CreateResFmt(kPrjMsgNotAvailable, {String(u"Location object register values")});
      return o->LOCREG_ObjectData();
    };
    services.CreateLocationObject = [] {
      // Ownership moves from the typed pointer to the base-class pointer that the project store
      // expects.
      StavixPtr<TS_Stavix> o(TS_Stavix::CreateRoot<TSClass_StavixObject>().release());
      return o;
    };
    AddSEPRecordHooks();
  });
}

}  // namespace stavix
