// Documents of the archive made ready for use: the display object of a
// document, its file on disk for the HTTP service, the document an object or
// request names, saving a copy, the depth calibration of borehole images,
// and copying the documents of a holder into another database.
//
// A name from a request only selects an archive entry; the file delivered is
// the entry's stored content (written to a new temporary file) or the path
// the entry stores.
#include <algorithm>
#include <memory>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

bool ADCTypeIn(StringView type, std::initializer_list<const char16_t*> list) {
  for (const char16_t* t : list)
    if (SameText(type, t)) return true;
  return false;
}

// The information object shown in place of a document.
std::unique_ptr<TADCInfo> ADCInfoObject(const TADCObject& doc, uint16_t functionMsg) {
  // The null check comes first, then the link check; only the last branch puts the text of
  // functionMsg into the message, so for null documents and links that argument has no effect.
  auto info = std::make_unique<TADCInfo>();
  if (doc.IsNULL()) {
    info->ADC_MsgID = 2920;
  } else if (doc.IsADCL()) {
    info->ADC_MsgID = 2198;
  } else {
    info->ADC_MsgID = 2861;
    // the registered description of the type; a type registered nowhere stands for itself
    String typeName = doc.GetDocumentTypeName();
    if (typeName.empty()) typeName = doc.ADC_TYPE;
    info->ADC_Info = GetMessageFmt(2861, {typeName, GetMessage(functionMsg)});
    // Returns here because ADC_Info already holds the formatted text; the assignment below would
    // replace it with the bare message.
    return info;
  }
  info->ADC_Info = GetMessage(info->ADC_MsgID);
  return info;
}

bool ADCIsGraphicFileType(StringView t) { return ADCTypeIn(t, {u"SLO", u"SGF"}); }

// The class of layouts and graphic files; null while the layouts area has not
// registered its implementation (the generic class would only keep the data).
const TS_ClassInfo* ADCGraphicClass() {
  constexpr uint16_t kGraphicClassID = 135;
  const TS_ClassInfo* cls = GetStavixClass(kGraphicClassID);
  return cls && !cls->InheritsFrom(TS_StavixGeneric::StaticClassInfo()) ? cls : nullptr;
}

// A layout or graphic file read from content; null without the graphic class.
StavixPtr<TS_Stavix> ADCLoadGraphic(TMemoryStream& content) {
  const TS_ClassInfo* cls = ADCGraphicClass();
  if (!cls) return nullptr;
  StavixPtr<TS_Stavix> graphic = TS_Stavix::CreateRoot(*cls);
  // Loading starts at the current position, so a stream that has been read before is rewound
  // first.
  content.SetPosition(0);
  graphic->LoadStavixClassFromStream(content);
  return graphic;
}

// A value of the [DOCUMENT] section: line breaks would start new keys.
String ADCIniValue(const String& v) {
  // Each break character becomes one blank and the length stays the same: "a\r\nb" turns into "a",
  // two blanks, "b".
  String r = v;
  for (char16_t& c : r)
    if (c == u'\r' || c == u'\n') c = u' ';
  return r;
}

}  // namespace

// ================================================================ preparation

TPJO_DocumentDisplayServices& PJO_DocumentDisplayServices() {
  // One instance serves the whole process and is created on the first call. Its hooks may be
  // unset, so the code here tests each one before calling it and falls back when it is empty.
  static TPJO_DocumentDisplayServices services;
  return services;
}

// Fills ADC_PRDATA according to the document type, the first matching branch deciding. A failure
// also ends in ADC_PRDATA, as an information object with the error text; the caller sees an
// exception only with AdcPo_RaiseException.
void TPJO_Database::DOCUMENTS_ADCPrepare(TADCObject& doc, TADC_PrepareOptions options) {
  // A failed preparation leaves its information object in ADC_PRDATA too, so such a document is
  // not tried again until that object is cleared.
  if (doc.ADC_PRDATA) return;
  try {
    if (ADCIsViewerFileType(doc.ADC_TYPE)) {
      // With AdcPo_WithoutUnLoad, content already in ADC_DATA is used as it stands. Otherwise
      // UnLoadData runs first, and the test below decides whether the content has to be loaded.
      if (!(options & ADCPrepareBit(TADC_PrepareOption::AdcPo_WithoutUnLoad))) doc.UnLoadData();
      if (!doc.ADC_DATA) {
        const String real = DOCUMENTS_GetADCRealFileName(doc.GetStoredFileName());
        if (real.empty()) {
          // An empty real name means there is no file on disk to read, so the content comes from
          // the database. Passing true asks for it in usable form; the copying code passes false
          // where it wants the content as stored.
          DOCUMENTS_ReadDocumentData(doc, true);
        } else {
          if (!FileExists(real)) throw EStavixError::CreateResFmt(3692, {real});
          doc.ADC_DATA = std::make_unique<TMemoryStream>(FileToVariantBytes(real));
        }
      }
      // ADC_DATA is loaded at this point while ADC_PRDATA stays null, so a null display object
      // does not mean that preparing failed.
      if (doc.IsRTF()) return;  // RTF documents get no display object
      const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
      if (doc.IsEGISMap()) {
        // a map is drawn only where graphics are displayed
        if (!(options & ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay))) return;
        // the maps area loads the map and prepares it with the document's map view
        if (display.PrepareEGISMap) {
          // The hook receives nothing but the document, so the database has to be reachable
          // through it. A database set earlier is kept.
          if (!doc.ADC_DB) doc.ADC_DB = this;
          std::unique_ptr<TADCPreparedData> map = display.PrepareEGISMap(doc);
          if (map) {
            doc.ADC_PRDATA = std::move(map);
            doc.ADC_ForeignPRDATA = false;
            return;
          }
        }
        // Reached when no maps hook is set and also when the hook returned no map.
        doc.ADC_PRDATA = ADCInfoObject(doc, 2890);
        return;
      }
      if (SameText(doc.ADC_TYPE, u"SLL")) {
        doc.ADC_PRDATA = ADCInfoObject(doc, 2315);
        return;
      }
      if (ADCIsMetafileFileType(doc.ADC_TYPE) || ADCIsRasterFileType(doc.ADC_TYPE)) {
        // pictures come from the graphics area; without it an information object stands for them
        doc.ADC_PRDATA = display.CreatePicture ? display.CreatePicture(doc, ADCIsMetafileFileType(doc.ADC_TYPE))
                                               : ADCInfoObject(doc, 2890);
        return;
      }
      if (ADCIsGraphicFileType(doc.ADC_TYPE)) {
        StavixPtr<TS_Stavix> graphic = ADCLoadGraphic(*doc.ADC_DATA);
        if (!graphic) {
          doc.ADC_PRDATA = ADCInfoObject(doc, 2890);
          return;
        }
        // Only the loaded object gets its links pointed at this database; ADC_DATA and the stored
        // content are not rewritten.
        auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
        change->SetDestinationDatabase(DatabaseName());
        graphic->ChangeInternalDocumentLinks(*change);
        // The first calculation has to follow the link change, so that it works on the links as
        // they will be displayed.
        if (!(options & ADCPrepareBit(TADC_PrepareOption::AdcPo_WithOutGraphicFirstCalc)) &&
            display.PrepareGraphicDisplay)
          display.PrepareGraphicDisplay(*graphic);
        doc.ADC_PRDATA = std::make_unique<TADCPreparedObject>(std::move(graphic));
        return;
      }
      doc.ADC_PRDATA = ADCInfoObject(doc, 2890);
      return;
    }
    // Types that are no viewer files end here. A document created from a URL gets no information
    // object and keeps a null ADC_PRDATA.
    if (!doc.ADC_CreateFromURL) doc.ADC_PRDATA = ADCInfoObject(doc, 2890);
  } catch (const std::exception& e) {
    std::vector<String> lines;
    GetErrorsReversed(e, lines);
    // The line naming the document goes last, after the lines of the error itself. The same list
    // serves both the information object and the exception.
    lines.push_back(GetMessageFmt(2859, {doc.ADC_NAME, doc.ADC_ID}));
    auto info = std::make_unique<TADCInfo>();
    info->ADC_MsgID = 2859;
    for (size_t i = 0; i < lines.size(); ++i) info->ADC_Info += (i ? u"\r\n" : u"") + lines[i];
    // Stored before the throw below, so a caller that catches the exception still finds something
    // to show in the document.
    doc.ADC_PRDATA = std::move(info);
    if (options & ADCPrepareBit(TADC_PrepareOption::AdcPo_RaiseException)) throw EStavixError::CreateList(lines);
  }
}

// Documents are prepared in list order. With AdcPo_RaiseException the first failure ends the loop
// and leaves the later documents unprepared; without it each failure stays with its own document.
void TPJO_Database::DOCUMENTS_ADCPrepareList(TADCObjects& list, TADC_PrepareOptions options) {
  for (int i = 0; i < list.Count(); ++i) DOCUMENTS_ADCPrepare(*list.At(i), options);
}

// Puts the document's file name into fileName. True means the file is a temporary one written
// here, which somebody has to delete; false means it is the path the entry stores, which must not
// be deleted. With rememberTempFile the temporary name is also handed to AddTempFile.
bool TPJO_Database::DOCUMENTS_ADCPrepareOLE(TADCObject& doc, bool rememberTempFile, String& fileName) {
  try {
    // For these documents the name is passed on without testing that the file exists, unlike the
    // stored paths further down.
    if (doc.IsUAN()) {
      fileName = DOCUMENTS_GetADCRealFileName(doc.GetStoredFileName());
      return false;
    }
    const String real = DOCUMENTS_GetADCRealFileName(doc.GetStoredFileName());
    if (real.empty()) {
      if (!doc.ADC_DATA) DOCUMENTS_ReadDocumentData(doc, true);
      const String tmp = GetTempFileName();
      // Only the unique name is wanted, so a file that may have been created under it is removed.
      TryDeleteFile(tmp);
      // The final name keeps the folder and base name of the temporary file. From "ab12.tmp" it
      // becomes "ab12 (", the texts of messages 2355 and 2891 with a blank between them, ")." and
      // the extension derived from the type. The extension lets the reader's system pick a program
      // for the file.
      const String name = ExtractFilePath(tmp) + RemoveFileExt(ExtractFileName(tmp)) + u" (" + GetMessage(2355) +
                          u" " + GetMessage(2891) + u")" + u"." + adcutil::SafeExtension(doc.ADC_TYPE);
      TryDeleteFile(name);
      try {
        VariantBytesToFile(doc.ADC_DATA->Data(), name);
      } catch (...) {
        // A half-written file must not stay behind. The name is registered and handed out only
        // after the write has succeeded, so on failure the caller has nothing to delete.
        TryDeleteFile(name);
        throw;
      }
      if (rememberTempFile) AddTempFile(name);
      fileName = name;
      return true;
    }
    if (!FileExists(real)) throw EStavixError::CreateResFmt(1632, {real});
    fileName = real;
    return false;
  } catch (const std::exception& e) {
    // Message 2885 is added to the error and the exception goes on. This call must not return,
    // since no value is returned after it.
    ReRaiseAddMessage(e, 2885);
  }
}

namespace {

// Where a document was found: its holder level.
enum class TADCFoundLevel { Object, Project, Database };

}  // namespace

// Resolves document first as an id, then as a name in the object, its project and the database,
// the first hit winning. A link is then replaced by the document it stands for. With build the
// outcome is described in params; otherwise params stays empty.
void TPJO_Database::DOCUMENTS_ShowDocument(const String& objectINVID, const String& document, String& params,
                                           bool build) {
  params.clear();
  std::unique_ptr<TADCObject> doc;
  TADCFoundLevel level = TADCFoundLevel::Database;
  bool foundByName = false;

  // Each call reads one holder into a list of its own. Extract takes the hit out of that list, so
  // the document survives when the list is destroyed on return.
  auto searchHolder = [&](const String& prj, const String& inv, const String& name) -> std::unique_ptr<TADCObject> {
    TADCObjects list;
    list.PRJID = prj;
    list.INVID = inv;
    DOCUMENTS_ReadDocumentInfos(list, 8);
    TADCObject* d = list.FindFirstDokumentByName(name);
    return d ? list.Extract(d) : nullptr;
  };
  // The first six characters of the object id are the project id: "ABC123XYZ" gives "ABC123". A
  // shorter id is used whole, and an empty one gives an empty project.
  const String projectID = objectINVID.substr(0, std::min<size_t>(6, objectINVID.size()));

  int32_t id = 0;
  // Ids take precedence over names: for "1200" the document with that id is returned even if
  // another document is named "1200".
  if (adcutil::TryInt32(document, id)) {
    try {
      doc = DOCUMENTS_GetADCObjectByID(id);
      if (doc) {
        TADCLinkColl links;
        DOCUMENTS_GetADCObjectIDsWithLinkInfo(TSDO_SQLCondition::Compare(u"ADC_ID", u"=", int64_t(id)), links);
        // The first link alone decides the holder and level of a document found by id. Without
        // links the level stays Database.
        if (!links.Items.empty()) {
          doc->ADC_PRJID = links.Items[0].LI_PRJID;
          doc->ADC_INVID = links.Items[0].LI_INVID;
          level = doc->ADC_INVID == u"DATABASE"  ? TADCFoundLevel::Database
                  : doc->ADC_INVID == u"PROJECT" ? TADCFoundLevel::Project
                                                 : TADCFoundLevel::Object;
        }
      }
    } catch (const std::exception&) {
      // The reset also drops a document that was read successfully but whose link query failed, so
      // the search by name starts clean.
      doc.reset();  // a number that is no document id is searched as a name
    }
  }
  if (!doc) {
    foundByName = true;
    // Without an object id only the database level is searched.
    if (!objectINVID.empty()) {
      if ((doc = searchHolder(projectID, objectINVID, document))) level = TADCFoundLevel::Object;
      else if ((doc = searchHolder(projectID, u"PROJECT", document))) level = TADCFoundLevel::Project;
    }
    if (!doc && (doc = searchHolder(u"DBDEF", u"DATABASE", document))) level = TADCFoundLevel::Database;
  }
  if (!doc) throw EStavixError::CreateResFmt(1370, {document});

  // A link is looked up strictly above its own level: from an object in the project and then the
  // database, from a project in the database. At database level nothing lies above, so the request
  // ends with message 1370. Only one step is taken; the document found is not followed further.
  if (doc->IsADCL()) {
    const String target = doc->GetParentDocumentName();
    std::unique_ptr<TADCObject> linked;
    // The link's own holder names the project where it is known; otherwise the project from the
    // requested object id is used.
    const String linkProject = doc->ADC_PRJID.empty() ? projectID : doc->ADC_PRJID;
    if (level == TADCFoundLevel::Object) {
      linked = searchHolder(linkProject, u"PROJECT", target);
      if (!linked) linked = searchHolder(u"DBDEF", u"DATABASE", target);
    } else if (level == TADCFoundLevel::Project) {
      linked = searchHolder(u"DBDEF", u"DATABASE", target);
    }
    if (!linked) throw EStavixError::CreateResFmt(1370, {target});
    // The target is shown under the name the link carries in ADC_FILE, not under its own.
    linked->ADC_NAME = doc->ADC_FILE;
    doc = std::move(linked);
  } else if (doc->IsPDF() && foundByName) {
    doc->ADC_NAME = document;
  }

  if (build) {
    String file;
    // The temporary file is not registered with AddTempFile here; DeleteTempFile=1 passes the duty
    // to delete it to whoever reads the parameter text.
    const bool temporary = DOCUMENTS_ADCPrepareOLE(*doc, false, file);
    // The text is the section line followed by four keys, without a closing line break. The file,
    // type and name values pass through ADCIniValue, so none of them can add a key of its own.
    params = u"[DOCUMENT]\r\nFileName=" + ADCIniValue(file) + u"\r\nDeleteTempFile=" + (temporary ? u"1" : u"0") +
             u"\r\nDocumentType=" + ADCIniValue(doc->ADC_TYPE) + u"\r\nName=" + ADCIniValue(doc->ADC_NAME);
  } else {
    DOCUMENTS_DisplayDocument(*doc);
  }
}

void TPJO_Database::DOCUMENTS_DisplayDocument(TADCObject& doc) {
  // Showing a document opens no viewer here: a document reaches its reader
  // through the parameter text of DOCUMENTS_ShowDocument and the file it names.
  (void)doc;
}

namespace {

// The web-map template of a map: the document of the type "SMT" named as
// the map with ".smt" appended (a name of its own, so that a layout that
// shows the map by its name finds the map).
constexpr const char16_t* kWebMapTemplateType = u"SMT";
constexpr const char16_t* kWebMapTemplateSuffix = u".smt";

}  // namespace

// Writes map and template out as files, lets the maps hook produce the web map in tempFolder, and
// returns the produced file names joined by line breaks. The result stays empty when no hook is
// set or it produces nothing.
void TPJO_Database::DOCUMENTS_ProducePortalMap(const String& mapName, const String& tempFolder, String& result,
                                               const String& webSite, const String& serviceLink) {
  result.clear();
  // The one document of a type and name, when there is one.
  auto documentOfType = [&](const char16_t* type, const String& name, bool one) -> std::unique_ptr<TADCObject> {
    // All matching ids are read so that duplicates can be noticed. With one set, two or more
    // matches raise message 10143 with their number; otherwise the first id read is taken.
    std::vector<String> ids;
    TSDO_SQLCondition c;
    c.Text(u"(ADC_TYPE = ").Value(type).Text(u") AND (ADC_NAME = ").Value(name).Text(u")");
    ReadFieldValues(SDO_GetPrefixTabName(u"ADC_ADCDATA"), u"ADC_ID", c, false, &ids);
    if (ids.empty()) return nullptr;
    if (one && ids.size() > 1) throw EStavixError::CreateResFmt(10143, {int32_t(ids.size()), mapName});
    int32_t id = 0;
    adcutil::TryInt32(ids[0], id);
    return DOCUMENTS_GetADCObjectByID(id);
  };
  std::unique_ptr<TADCObject> doc = documentOfType(u"SGM", mapName, true);
  if (!doc) throw EStavixError::CreateResFmt(1370, {mapName});
  // The map is produced from its web-map template; a map without one has no
  // web map.
  const String templateName = mapName + kWebMapTemplateSuffix;
  // Several templates of the same name are tolerated, while the map itself has to be unique.
  std::unique_ptr<TADCObject> tmpl = documentOfType(kWebMapTemplateType, templateName, false);
  if (!tmpl) throw EStavixError::CreateResFmt(1370, {templateName});
  String mapFile, templateFile;
  // This stands outside the try block: if it throws, no temporary file of this method exists yet.
  const bool mapTemporary = DOCUMENTS_ADCPrepareOLE(*doc, false, mapFile);
  // Starts as false so that the cleanup leaves templateFile alone when preparing the template is
  // what failed.
  bool templateTemporary = false;
  try {
    templateTemporary = DOCUMENTS_ADCPrepareOLE(*tmpl, false, templateFile);
    const auto& produce = PJO_DocumentDisplayServices().ProduceWebMap;
    if (produce) {
      for (const String& file : produce(*this, mapFile, templateFile, tempFolder, serviceLink, webSite))
        result += (result.empty() ? u"" : u"\r\n") + file;
    }
  } catch (...) {
    if (mapTemporary) TryDeleteFile(mapFile);
    if (templateTemporary) TryDeleteFile(templateFile);
    throw;
  }
  // The temporary inputs go as soon as the hook has returned, so a hook must not keep using either
  // file after that.
  if (mapTemporary) TryDeleteFile(mapFile);
  if (templateTemporary) TryDeleteFile(templateFile);
}

void TPJO_Database::DOCUMENTS_SaveAs(TADCObject& doc, const String& fileName) {
  // URL and null documents have no content to save; the call returns without writing a file and
  // without an error.
  if (doc.IsURL() || doc.IsNULL()) return;
  const String real = DOCUMENTS_GetADCRealFileName(doc.GetStoredFileName());
  if (real.empty()) {
    if (!doc.ADC_DATA) DOCUMENTS_ReadDocumentData(doc, true);
    VariantBytesToFile(doc.ADC_DATA->Data(), fileName);
    // Content from the database has no file date of its own, so the archived one is set; 0 means
    // that none is known. Files from disk go through CopyFileNormal below instead.
    if (doc.ADC_DATETIME != 0) SetFileDate(fileName, doc.ADC_DATETIME);
    return;
  }
  if (!FileExists(real)) throw EStavixError::CreateResFmt(1632, {real});
  CopyFileNormal(real, fileName);
}

// Reduces the list to the documents that carry a usable depth calibration and sets ADC_PicLogInfo
// on each of these. The others are removed from the list, so a caller must not rely on earlier
// indexes or pointers.
void TPJO_Database::DOCUMENTS_LoadBoreholeImageDescriptions(TADCObjects& list) {
  // The loop runs over a copy of the pointers because Extract shortens the list on the way, which
  // would make a running index skip documents.
  std::vector<TADCObject*> docs;
  for (int i = 0; i < list.Count(); ++i) docs.push_back(list.At(i));
  for (TADCObject* doc : docs) {
    TSClass_TableStructure* s =
        doc->ADC_DESC.empty() || !DatabaseOTD()->FindObjectType(doc->ADC_DESC, false)
            ? nullptr
            : DatabaseOTD()->TableStructureByType(33, false, doc->ADC_DESC);
    // A value of -1 marks a missing field. DEPTHTOP and DEPTHBOT are preferred, with DEPTHFROM and
    // DEPTHTO as the alternatives; each end is looked up separately, so mixed pairs work as well.
    int top = -1, bottom = -1;
    if (s) {
      const TSClass_FieldDefs& f = *s->FieldDefs();
      top = f.FindFieldIndex(u"DEPTHTOP");
      if (top < 0) top = f.FindFieldIndex(u"DEPTHFROM");
      bottom = f.FindFieldIndex(u"DEPTHBOT");
      if (bottom < 0) bottom = f.FindFieldIndex(u"DEPTHTO");
    }
    if (top < 0 || bottom < 0) {
      // Extract returns the owning pointer and it is dropped at once, which destroys the document;
      // doc must not be used after this.
      list.Extract(doc);
      continue;
    }
    // The description is read only after its structure has proved to have both depth fields, which
    // spares a read for unsuitable documents.
    DOCUMENTS_LoadDocumentDescription(*doc);
    const TSClass_Record* r = doc->ADC_DESCRecord();
    if (!r) {
      list.Extract(doc);
      continue;
    }
    const TSClass_FieldDefs& f = *doc->ADC_DESCTable->FieldDefs();
    // A field missing from the loaded table counts as 0, and fractions are cut off: 12.7 becomes
    // 12.
    auto intOf = [&](const char16_t* name) {
      const int i = f.FindFieldIndex(name);
      return i < 0 ? 0 : int32_t(r->GetValueReal(i));
    };
    auto info = std::make_unique<TADCPicLogInfo>();
    // The index top belongs to the structure s, while the record follows the fields of the loaded
    // table. The position is therefore looked up again by field name instead of being reused.
    info->DepthTop = r->GetValueReal(f.FindFieldIndex(s->FieldDefs()->GetFieldName(top)));
    info->DepthBottom = r->GetValueReal(f.FindFieldIndex(s->FieldDefs()->GetFieldName(bottom)));
    info->PixHeaderTop = intOf(u"PIXHEADTOP");
    info->PixHeaderBottom = intOf(u"PIXHEADBOT");
    info->PixTop = intOf(u"PIXTOP");
    info->PixBottom = intOf(u"PIXBOTTOM");
    info->Angle = intOf(u"ANGLE");
    info->PixLeft = intOf(u"PIXLEFT");
    info->PixRight = intOf(u"PIXRIGHT");
    // Equal depths, such as 100.0 and 100.0, span no length and give no scale between pixels and
    // depth.
    if (info->DepthTop == info->DepthBottom) {
      list.Extract(doc);
      continue;
    }
    doc->ADC_PicLogInfo = std::move(info);
  }
}

// ================================================================ copying

void TPJO_Database::DOCUMENTS_PrepareCopyADCs(const String* projectID, int32_t locationID, bool withDocuments,
                                              TADCObjectsCache& cache, TSClass_Table& table, TADCLinkColl& links) {
  // Three kinds of holder can be chosen: without a project the database itself, whatever
  // locationID says; with location -1 the project; with another location the object at that
  // location.
  TSDO_SQLCondition condition;
  if (!projectID) {
    condition = TSDO_SQLCondition::Compare(u"INVID", u"=", u"DATABASE");
  } else if (locationID == -1) {
    condition.Text(u"(PRJ_ID = ").Value(*projectID).Text(u") AND (INVID = ").Value(u"PROJECT").Text(u")");
  } else {
    condition = DOCUMENTS_LocationINVIDCondition(*projectID, locationID);
  }
  DOCUMENTS_GetADCObjectIDsWithLinkInfo(condition, links);
  table.TableData()->FreeAll();
  if (!links.Items.empty()) DOCUMENTS_GetADCDatasByLinkList(links, table, 8);
  // The document tree is read only when AddDistinctADCObjects returns a list, so once for each
  // distinct holder. Three documents of one object give three links but one read.
  for (const TADCLink& l : links.Items)
    if (TADCObjects* list = cache.AddDistinctADCObjects(l.LI_PRJID, l.LI_INVID))
      DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, *list);
  // The source side of a copy needs just the trees and the table rows; the destination side of a
  // synchronization also needs the documents, for comparing.
  if (!withDocuments) return;
  for (int i = 0; i < table.RecordCount(); ++i) {
    const TSClass_Record& r = *table.GetRecord(i);
    // Field 0 is the document id, which ties a row of the table to its holder.
    const TADCLink* l = links.GetLink(r.GetValueInt(0));
    if (!l) continue;
    if (TADCObjects* list = cache.FindADCObjects(l->LI_PRJID, l->LI_INVID))
      list->Add(DOCUMENTS_CreateADCObjectFromRecord(r, l->LI_PRJID, l->LI_INVID));
  }
}

namespace {

// The tree of a source holder moved to its destination holder with the new ids.
void ADCStoreMovedTree(TPJO_Database& destination, const TADCObjects& source, const String* destProjectID,
                    int32_t destLocationID, const TSClass_DocumentLinksChangeInfo& change) {
  // There is nothing to move when no tree was loaded or when the holder has no stored tree, which
  // NewDocTree shows after a select.
  if (!source.DocumentStructure || source.NewDocTree) return;
  TADCObjects target;
  target.PRJID = source.PRJID;
  target.INVID = source.INVID;
  if (destProjectID) target.ChangeADCLink(*destProjectID, destLocationID);
  // The ids are changed in a copy, so the source tree in the cache stays as it was read.
  auto moved = source.DocumentStructure->CreateCopy();
  auto* tree = static_cast<TSClass_DocumentStructure*>(moved.get());
  // Old ids are replaced by means of the map in change, so this must run after the documents have
  // been copied and their ids entered.
  tree->ChangeInternalDocumentLinks(change);
  destination.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_select, target);
  if (target.NewDocTree) {
    // The copied tree passes to target as a whole. Since release gives up the ownership held by
    // moved, the tree is not destroyed twice.
    target.DocumentStructure.reset(static_cast<TSClass_DocumentStructure*>(moved.release()));
    destination.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_insert, target);
    return;
  }
  // the destination holder has a tree already: the copied folders join its root
  TSClass_DocumentStructureNode* from = tree->RootNode();
  TSClass_DocumentStructureNode* to = target.DocumentStructure->RootNode();
  // The folders are added as copies; the originals still belong to moved and go with it at the end
  // of the function.
  for (int i = 0; i < from->ChildCount(); ++i) to->ChildNodes()->AddClassCopyToCollection(*from->Child(i));
  destination.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_update, target);
}

}  // namespace

// Leaves the content with changed links in ADC_DATA, zipped again if it was stored zipped, so the
// caller can write it without knowing the form.
void TPJO_Database::ADCChangeGraphicLinks(TADCObject& doc, const TSClass_DocumentLinksChangeInfo& change) {
  if (!ADCGraphicClass()) {
    // without the layouts area the content is copied as stored
    DOCUMENTS_ReadDocumentData(doc, false);
    return;
  }
  // Taken before the content is read in unzipped form, because it decides at the end whether the
  // content is zipped again.
  const bool zipped = doc.DataZipped();
  DOCUMENTS_ReadDocumentData(doc, true);
  StavixPtr<TS_Stavix> graphic = ADCLoadGraphic(*doc.ADC_DATA);
  graphic->ChangeInternalDocumentLinks(change);
  auto rewritten = std::make_unique<TMemoryStream>();
  graphic->SaveStavixClassToStream(*rewritten);
  // Saving leaves the position at the end, and the next reader expects to start at the beginning.
  rewritten->SetPosition(0);
  doc.ADC_DATA = std::move(rewritten);
  // the stored size is that of the stored (zipped) content
  if (zipped)
    doc.ZipData();
  else
    doc.ADC_SIZE = int32_t(doc.ADC_DATA->Size());
}

// True only if the matching implementation is present and rewriting would really change the
// content; otherwise a second pass over the document would merely write the same bytes again.
bool TPJO_Database::ADCRewritesLinks(const TADCObject& doc) const {
  if (ADCIsGraphicFileType(doc.ADC_TYPE)) return ADCGraphicClass() != nullptr;
  return doc.IsEGISMap() && PJO_DocumentDisplayServices().ChangeEGISMapLinks != nullptr;
}

// Works like ADCChangeGraphicLinks, except that the hook changes the unzipped stream in place and
// no new stream is built.
void TPJO_Database::ADCChangeEGISMapLinks(TADCObject& doc, const TSClass_DocumentLinksChangeInfo& change) {
  const TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  if (!display.ChangeEGISMapLinks) {
    // without the maps area the content is copied as stored
    DOCUMENTS_ReadDocumentData(doc, false);
    return;
  }
  const bool zipped = doc.DataZipped();
  DOCUMENTS_ReadDocumentData(doc, true);
  display.ChangeEGISMapLinks(*doc.ADC_DATA, change);
  doc.ADC_DATA->SetPosition(0);
  if (zipped)
    doc.ZipData();
  else
    doc.ADC_SIZE = int32_t(doc.ADC_DATA->Size());
}

// Copies the documents of one holder: read the source rows, prepare tables and object types, then
// copy in one transaction. After the documents come a second pass over layouts and maps, the trees
// and the alias names. This order matters because links and trees need the new ids, which exist
// only once the documents have been added.
void TPJO_Database::DOCUMENTS_CopyADCs(TPJO_Database& destination, const String* sourceProjectID,
                                       TCopyDocumentOptions options, int32_t destLocationID,
                                       int32_t sourceLocationID, const String* destProjectID) {
  TSClass_TableStructure* s = DatabaseStructures()->TableStructureByDescriptor(u"ADCDATA");
  if (!s) return;
  TADCObjectsCache sourceCache;
  auto table = adcutil::NewTable(*s);
  TADCLinkColl links;
  DOCUMENTS_PrepareCopyADCs(sourceProjectID, sourceLocationID, false, sourceCache, *table, links);
  // Tables are checked or created before the transaction opens, as are the describing object types
  // below.
  destination.DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);

  auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  change->SetDestinationDatabase(destination.DatabaseName());
  change->SetSourceLocationID(sourceLocationID);
  change->SetDestinationLocationID(destLocationID);
  if (sourceProjectID) change->SourceProjectID = *sourceProjectID;
  if (destProjectID) change->DestinationProjectID = *destProjectID;

  // describing object types the destination lacks are taken over before the
  // copy, so that a failed copy leaves the destination's schema as it is in memory
  for (int i = 0; i < table->RecordCount(); ++i) {
    // Types unknown to the source or already known to the destination are skipped. A type used by
    // several documents is therefore registered only once, as the next round finds it in the
    // destination.
    const String type = adcutil::TrimBlank(table->GetRecord(i)->GetValue(2));
    if (type.empty() || !DatabaseOTD()->FindObjectType(type, false) ||
        destination.DatabaseOTD()->FindObjectType(type, false))
      continue;
    destination.LOCTYPE_Register(type, DatabaseOTD(), 0);
    // the structures come with the check marks of this database: the
    // destination checks its own tables
    if (TSClass_ObjectType* t = destination.DatabaseOTD()->FindObjectType(type, false))
      for (const String& name : t->GetTableNames())
        if (TSClass_TableStructure* ts = destination.DatabaseOTD()->TableStructureByDescriptor(name))
          ts->StructurePhysicalChecked = false;
    destination.TABLES_CheckObjectTypeADCTables(type);
  }

  // The update and copynew options count only together with the synchronize option. Without it,
  // every document is added as a new one.
  const bool sync = options & CopyDocumentBit(TCopyDocumentOption::copydo_snchronize);
  const bool update = options & CopyDocumentBit(TCopyDocumentOption::copydo_update);
  const bool copyNew = options & CopyDocumentBit(TCopyDocumentOption::copydo_copynew);

  destination.SDO_InTransaction([&] {
    TADCObjectsCache destCache;
    TSClass_TableStructure* ds = destination.DatabaseStructures()->TableStructureByDescriptor(u"ADCDATA");
    if (sync && ds) {
      auto destTable = adcutil::NewTable(*ds);
      TADCLinkColl destLinks;
      destination.DOCUMENTS_PrepareCopyADCs(destProjectID, destLocationID, true, destCache, *destTable, destLinks);
    }

    // Loads all that has to be written to the destination. The holder is changed last, after
    // description and content have been read from the source; documents not stored in the database
    // keep just their path.
    auto prepare = [&](TADCObject& doc) {
      DOCUMENTS_LoadDocumentDescription(doc);
      if (doc.StoredInDB()) {
        if (ADCIsGraphicFileType(doc.ADC_TYPE))
          ADCChangeGraphicLinks(doc, *change);
        else if (doc.IsEGISMap())
          ADCChangeEGISMapLinks(doc, *change);
        else
          DOCUMENTS_ReadDocumentData(doc, false);
      }
      if (destProjectID) doc.ChangeADCLink(*destProjectID, destLocationID);
    };

    // a copied layout or map: its source record, its new id and the number of
    // documents copied before it
    struct TADCRelink {
      int Record;
      int32_t NewID;
      int CopiedBefore;
    };
    std::vector<TADCRelink> relink;
    int copied = 0, updated = 0;
    std::vector<TADCObjects*> destTreesChanged;
    for (int i = 0; i < table->RecordCount(); ++i) {
      const TSClass_Record& r = *table->GetRecord(i);
      const TADCLink* link = links.GetLink(r.GetValueInt(0));
      if (!link) continue;
      std::unique_ptr<TADCObject> doc = DOCUMENTS_CreateADCObjectFromRecord(r, link->LI_PRJID, link->LI_INVID);
      TSClass_DocumentStructureNode* newNode = nullptr;
      TADCObjects* destList = nullptr;
      if (sync) {
        TADCObjects* sourceList = sourceCache.FindADCObjects(link->LI_PRJID, link->LI_INVID);
        // Without a destination project the holder is looked up under its source project.
        destList = destCache.FindDestinationADCObjects(link->LI_PRJID, link->LI_INVID, destLocationID,
                                                       destProjectID ? *destProjectID : link->LI_PRJID);
        if (sourceList && destList) {
          const String path = sourceList->GetFullDocumentPath(doc->ADC_ID);
          bool newer = false;
          int32_t existing = -1;
          // Documents are matched by their full path in the tree. A match is updated if it is
          // newer and updating is wanted, and is otherwise left alone; in neither case is it added
          // a second time.
          if (destList->HasDocument(path, *doc, false, newer, existing)) {
            if (newer && update) {
              prepare(*doc);
              // The id changes only after prepare, which still needs the source id to read
              // description and content.
              doc->ADC_ID = existing;
              if (doc->ADC_DATA) {
                if (doc->DataZipped()) doc->UnZip(false);
                const TMemoryStream content(doc->ADC_DATA->Data());
                destination.DOCUMENTS_UpdateDocumentData(*doc, content, doc->ADC_DATETIME);
              }
              destination.DOCUMENTS_HandleDescription(TExeCmdAction::tecmd_update, *doc);
              ++updated;
            }
            continue;
          }
          // This applies only where both holders have a list. If either is missing, the document
          // is copied regardless of copynew.
          if (!copyNew) continue;
          // The node is created while the document still has its source id; SetDocumentID corrects
          // it after the document has been added. A holder without a loaded tree gets its tree at
          // the end, from ADCStoreMovedTree.
          if (!destList->WithoutLoadedStructure()) {
            TSClass_DocumentStructureNode* folder = destList->AddFullDocumentPath(path);
            newNode = destList->AddDocument(folder, *doc);
          }
        }
      }
      prepare(*doc);
      // DOCUMENTS_AddDocument puts the new id into the document, so the old one must be kept here
      // for the id map.
      const int32_t oldID = doc->ADC_ID;
      destination.DOCUMENTS_AddDocument(*doc, doc->StoredInDB());
      doc->UnLoadData();
      change->AddADCIDMap(oldID, doc->ADC_ID);
      if (newNode) {
        newNode->SetDocumentID(doc->ADC_ID);
        if (std::find(destTreesChanged.begin(), destTreesChanged.end(), destList) == destTreesChanged.end())
          destTreesChanged.push_back(destList);
      }
      if (doc->StoredInDB() && ADCRewritesLinks(*doc)) relink.push_back(TADCRelink{i, doc->ADC_ID, copied});
      ++copied;
    }

    // layouts and maps copied before documents they link to: their links are
    // rewritten again with the ids of every document copied
    for (const TADCRelink& again : relink) {
      // A layout copied last already knew the ids of all the others: with 3 documents, 2 + 1 >= 3
      // skips it. A layout copied first gives 0 + 1 = 1 and is rewritten.
      if (again.CopiedBefore + 1 >= copied) continue;
      const TSClass_Record& r = *table->GetRecord(again.Record);
      const TADCLink* link = links.GetLink(r.GetValueInt(0));
      if (!link) continue;
      // Built anew from the source record, so the change starts from the original links and not
      // from content in which some ids were already replaced.
      std::unique_ptr<TADCObject> doc = DOCUMENTS_CreateADCObjectFromRecord(r, link->LI_PRJID, link->LI_INVID);
      if (doc->IsEGISMap())
        ADCChangeEGISMapLinks(*doc, *change);
      else
        ADCChangeGraphicLinks(*doc, *change);
      // Set after the source content has been read, so that the two writes below reach the copy in
      // the destination.
      doc->ADC_ID = again.NewID;
      destination.DOCUMENTS_HandleDocumentData(TExeCmdAction::tecmd_update, *doc, true);
      destination.DOCUMENTS_WriteDocumentData(*doc);
    }

    if (copied || updated) {
      for (int i = 0; i < sourceCache.Count(); ++i) {
        const TADCObjects& source = *sourceCache.At(i);
        TADCObjects* destList =
            sync ? destCache.FindDestinationADCObjects(source.PRJID, source.INVID, destLocationID,
                                                       destProjectID ? *destProjectID : source.PRJID)
                 : nullptr;
        // Holders whose loaded tree was extended during the copying are left out here, since their
        // new nodes are already in place and the folders would otherwise appear twice.
        if (!sync || !destList || destList->WithoutLoadedStructure())
          ADCStoreMovedTree(destination, source, destProjectID, destLocationID, *change);
      }
      // The extended trees are saved at the end, once each, when all of their new nodes carry
      // destination ids.
      if (copied)
        for (TADCObjects* l : destTreesChanged) destination.DOCUMENTS_HandleStructure(TExeCmdAction::tecmd_update, *l);
    }
    if (ADCAliasNames) destination.DOCUMENTS_AddADCAliasNames(*ADCAliasNames);
  });
}

void TPJO_Database::DOCUMENTS_CopyDataBaseADCs(TPJO_Database& destination) {
  if (!INFO_DataBaseHasADC() || !destination.DOCUMENTS_CanUse()) return;
  // No options are set, so all documents are added as new ones, and the null project ids select
  // those held by the database itself.
  DOCUMENTS_CopyADCs(destination, nullptr, 0, -1, -1, nullptr);
}

}  // namespace stavix
