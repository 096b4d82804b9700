/*
 * Defines the photograph document type, stores a generated core photograph with its depth
 * calibration, and writes the layouts for photographs and the DIN 4022 sheet. AddDemoPhotoTypes
 * has to run on the definitions before WriteDemoPhotos registers the type from them. The stored
 * document and the image log of the layout meet only in the name kDemoPhotoName.
 */
#include "DemoPhotos.h"

#include <cstdint>
#include <memory>

#include "DemoLayoutParts.h"
#include "DemoSigns.h"
#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/Images.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_SObjectFrame.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// The photograph: 40 columns, 50 rows per metre over 0-8 m, a band of one
// colour per two metres (red, green, blue, yellow from the top).
constexpr int32_t kPhotoWidth = 40;
constexpr int32_t kPhotoRowsPerBand = 100;
// The bitmap is made four bands high, so this list needs four entries; 4 x 100 rows over 8 m give
// the 50 rows per metre.
constexpr uint32_t kPhotoBands[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr double kPhotoDepthBottom = 8.0;

// Paints the bitmap row by row, the row number divided by 100 choosing the band: rows 0 to 99 are
// red, row 100 is the first green one and row 399 the last yellow one. The bitmap is moved into
// the image, which encodes it as PNG.
Bytes DemoPhotoPNG() {
  gfx::TBitmap bitmap(kPhotoWidth, kPhotoRowsPerBand * 4);
  for (int32_t y = 0; y < bitmap.Height; ++y)
    for (int32_t x = 0; x < bitmap.Width; ++x)
      bitmap.Pixels[size_t(y) * size_t(bitmap.Width) + size_t(x)] = kPhotoBands[y / kPhotoRowsPerBand];
  TSJPGImage image;
  image.BitmapToImage(std::move(bitmap));
  return image.ImageToPNG();
}

}  // namespace

void AddDemoPhotoTypes(TSClass_ObjectTypeDefinitions& defs) {
  TSClass_ObjectType* photo = defs.ObjectTypes()->AddObjectType(kDemoPhotoType, u"Borehole photograph", 0);
  photo->TableNames()->AddString(kDemoPhotoDescriptionTable);
  auto* ts = static_cast<TSClass_TableStructure*>(
      defs.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  // The system's description fields come first and the calibration fields are appended to them;
  // without the system structure the table holds the calibration fields alone.
  if (TSClass_TableStructure* sys = SystemStructures()->GetSystemStructure(u"ADCDESC"))
    ts->FieldDefs()->AssignClass(sys->FieldDefs());
  // the depths of the core's top and bottom, and the image rows and columns
  // they lie on
  ts->FieldDefs()->AddField(u"DEPTHTOP", u"N", 8, 2);
  ts->FieldDefs()->AddField(u"DEPTHBOT", u"N", 8, 2);
  for (const char16_t* f : {u"PIXHEADTOP", u"PIXHEADBOT", u"PIXTOP", u"PIXBOTTOM", u"PIXLEFT", u"PIXRIGHT", u"ANGLE"})
    ts->FieldDefs()->AddField(f, u"N", 6, 0);
  // Follows the last AddField, so that the numbering covers copied and added fields alike.
  ts->FieldDefs()->RenumberFieldCnt();
  ts->Description()->SetTab_Desc(kDemoPhotoDescriptionTable);
  ts->Description()->SetDisplayNameCLDefault(u"Photograph calibration");
  // WriteDemoPhotos looks the calibration table up by this type number, so the two must stay
  // equal.
  ts->Description()->SetTab_Type(33);
}

void WriteDemoPhotos(TPJO_Database& db, TSClass_ObjectTypeDefinitions& defs, const String& projectID,
                     int32_t locationID) {
  // The general document tables come first, then the type is registered, and only then are the
  // tables of that type checked by its name.
  db.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  db.LOCTYPE_Register(kDemoPhotoType, &defs,
                      TObjectTypeRegisterOptions(TObjectTypeRegisterOption::otrop_WithoutLoadingDictionaries));
  db.TABLES_CheckObjectTypeADCTables(kDemoPhotoType);

  TADCObject doc;
  doc.ADC_TYPE = u"PNG";
  doc.ADC_NAME = kDemoPhotoName;
  doc.ADC_DESC = kDemoPhotoType;
  const Bytes png = DemoPhotoPNG();
  doc.ADC_SIZE = int32_t(png.size());
  doc.ADC_DATA = std::make_unique<TMemoryStream>(png);
  doc.ADC_DB = &db;
  doc.ADC_PRJID = projectID;
  // The project, the location number padded to four digits and a fixed ending: project DEMO01 and
  // location 1 give "DEMO010001BOH000".
  doc.ADC_INVID = projectID + Ext_Str::IntToStrZeroPad(locationID, 4) + u"BOH000";
  doc.ADC_DATETIME = Ext_Str::NowDateTime();
  // the calibration: rows 0 to the last for 0-8 m, all columns
  if (TSClass_TableStructure* s = db.DatabaseOTD()->TableStructureByType(33, false, kDemoPhotoType)) {
    // Reached only if the registered type has its calibration structure; otherwise the photograph
    // is stored without a calibration.
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    table->TableStructure()->AssignClass(s);
    TSClass_Record* r = table->AppendRecord();
    r->SetValueByFieldName(u"DEPTHTOP", u"0");
    r->SetValueByFieldName(u"DEPTHBOT", Ext_Str::FloatToDotStr(kPhotoDepthBottom));
    r->SetValueByFieldName(u"PIXTOP", u"0");
    r->SetValueByFieldName(u"PIXBOTTOM", u"0");
    doc.ADC_DESCTable = std::move(table);
  }
  db.DOCUMENTS_AddDocument(doc, true);
  // Storing the document does not yet list it in the borehole's document tree, so the tree is read
  // for the same project and INVID, extended and written back.
  TADCObjects list;
  list.PRJID = doc.ADC_PRJID;
  list.INVID = doc.ADC_INVID;
  db.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, list);
  // Without a tree to extend, the document stays stored but unlisted.
  if (!list.DocumentStructure) return;
  list.AddDocument(list.DocumentStructure->RootNode(), doc);
  // A tree that did not exist before is inserted, an existing one updated.
  db.DOCUMENTS_HandleStructure(list.NewDocTree ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update, list);
}

void WritePhotosLayout(const String& fileName) {
  auto layout = NewDemoLayout();
  auto* frame = AddDemoBoreholeFrame(*layout, u"photos");
  auto* log = AddDemoElement<TSClass_DrawLog>(*frame->GroupObjects(), SLOT_EDinCol, u"Log", kDemoLogRectangle);
  log->LogParams()->LogDataSource()->SetDataSource(u"BHLAYERS");
  // the photograph beside the layers, as wide as the log column
  const TElementRectangle beside{kDemoLogRectangle.XPos + kDemoLogRectangle.XWide + 50, kDemoLogRectangle.YPos, 300,
                                 kDemoLogRectangle.YWide};
  // The same top and height as the log keep the photographed depths level with the layers.
  auto* photos = AddDemoElement<TSClass_DrawLog>(*frame->GroupObjects(), SLOT_EDinCol, u"Photos", beside);
  photos->LogParams()->LogDataSource()->SetDataSource(u">DOC");
  // Must be the name the photograph was stored under, as the log selects its document by it.
  photos->LogParams()->LogDataSource()->SetDocumentSource(kDemoPhotoName);
  layout->SaveToFile(fileName);
}

// Saves a layout holding only an empty borehole frame: the frame supplies the object, not the
// drawing.
void WriteDIN4022Layout(const String& fileName) {
  auto layout = NewDemoLayout();
  layout->SetDescription(u"system print DIN4022");
  // the sheet prints the object of the layout's first single-object frame
  AddDemoBoreholeFrame(*layout, u"DIN 4022");
  layout->SaveToFile(fileName);
}

}  // namespace stavix
