// Imports over the result objects of an executed object query: document
// files stored or linked as documents of the locations, and the columns of
// an import table copied into the locations' general data. Each location is
// matched by a field of its general data and gets a block of protocol lines.
#include <atomic>
#include <exception>
#include <memory>
#include <set>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/RequestScope.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/StavixTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "objectmanager/TS_DocImportDepths.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

namespace {

constexpr uint16_t kMsgNoDocumentFound = 2956;    // "No document with the name '%s' could be found."
constexpr uint16_t kMsgEntryExists = 3539;        // "The entry '%s' already exists."
constexpr uint16_t kMsgMaxDocumentSize = 8329;    // "The maximum document size (%s) is exceeded. ..."
constexpr uint16_t kMsgExecutedSuccessfully = 1043;
constexpr uint16_t kMsgOverwritten = 8326;
constexpr uint16_t kMsgImportedDocuments = 8337;
constexpr uint16_t kMsgReplacedDocuments = 8338;
constexpr uint16_t kMsgDocumentsPresent = 8339;
constexpr uint16_t kMsgSizeViolations = 8340;
constexpr uint16_t kMsgImportFieldMissing = 4144;  // "The import data field '%s' was not found."
constexpr uint16_t kMsgNoImportFields = 4147;
constexpr uint16_t kMsgDuplicateLinkValues = 4632;  // "The data field for the object mapping '%s' contains ..."
constexpr uint16_t kMsgImportNotPerformed = 4633;
constexpr uint16_t kMsgSeveralTimes = 4634;
constexpr uint16_t kMsgImportDataAvailable = 4145;
constexpr uint16_t kMsgImportDataMissing = 4146;
constexpr uint16_t kMsgWriteProtection = 2963;

// True as soon as the caller's flag or that of the running request is set. Both import loops ask
// it before each location, so a location that has been started is finished first.
bool SQImp_Cancelled(const std::atomic<bool>* cancel) {
  if (cancel && cancel->load()) return true;
  const std::atomic<bool>* request = TRequestScope::CurrentCancelFlag();
  return request && request->load();
}

// Just table type 1 is loaded, the part from which both imports read the matching field and the
// names for the protocol.
TTableTypeSet SQImp_GeneralData() {
  TTableTypeSet set;
  set.set(1);
  return set;
}

// The head of a location's protocol lines.
String SQImp_Head(TSClass_StavixObject& location) {
  return location.INVID_GetLocationINVID() + u":--  " + location.GENDATA_GetShortName() + u"  --  " +
         location.GENDATA_GetLongName() + u"  ----";
}

// The folder path of the document tree with one trailing "\".
String SQImp_FolderPath(const String& folder) {
  // "Logs" and "Logs\" both give "Logs\", and an empty path gives "\". Paths can then be compared
  // and joined with a name without caring how they were written.
  if (!folder.empty() && folder.back() == u'\\') return folder;
  return folder + u"\\";
}

}  // namespace

// ---------------------------------------------------------------- documents

void TSClass_SQQuery::OBJECTS_ImportDocumentFiles(const String& docName, const String& fileExt, const String& field,
                                                  const String& docTree, const String& regEx,
                                                  const String& docDescriptor, const std::vector<String>& fileList,
                                                  std::vector<String>& protocol, TPJO_Database& database,
                                                  int64_t maxDBSize, TImportDocumentsOptions options,
                                                  const std::atomic<bool>* cancel) {
  const bool withDepth = (options & tido_Depth) != 0, overwrite = (options & tido_Overwrite) != 0;
  const bool saveAsFile = (options & tido_SaveAsFile) != 0, zip = (options & tido_Zip) != 0;
  int imported = 0, replaced = 0, present = 0, violations = 0;
  // The lines are held back here because the totals, known only at the end, have to stand above
  // them in the protocol.
  std::vector<String> lines;

  // the file names without folders, in the order of the list
  StavixPtr<TSClass_DocImportDepths> depthItems = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
  // Without the depth option the collection stays empty, and its count then sends the loop below
  // to the plain match by file name. The same happens when the expression yields no item.
  if (withDepth) depthItems->ProcessExpression(fileList, regEx);
  // The names have the same order and length as fileList, so an index found in one is valid in the
  // other.
  std::vector<String> names;
  names.reserve(fileList.size());
  for (const String& file : fileList) names.push_back(ExtractFileName(file));

  // one document of the location: its name and file, with the depth item
  auto importOne = [&](TSClass_StavixObject& location, const String& head, const String& name, const String& file,
                       const TSClass_DocImportDepth* depth) {
    // The list is filled afresh for every document, so the search for an existing entry works on
    // what the database reports at that moment.
    TADCObjects list;
    list.PRJID = location.ProjectID();
    list.INVID = location.INVID_GetLocationINVID();
    database.DOCUMENTS_GetADCObjects(list);
    // an empty folder path is the root of the location's tree
    const String folder = SQImp_FolderPath(
        docTree.empty() && list.DocumentStructure
            ? list.DocumentStructure->GetFullFolderName(list.DocumentStructure->RootNode())
            : docTree);
    // Folder and name are compared together and without regard to case. A document of the same
    // name in another folder is therefore no conflict and is neither reported nor replaced.
    TADCObject* existing = nullptr;
    for (int d = 0; d < list.Count() && !existing; ++d) {
      TADCObject* doc = list.At(d);
      if (SameText(SQImp_FolderPath(list.GetFullDocumentPath(doc->ADC_ID)) + doc->ADC_NAME, folder + name))
        existing = doc;
    }
    // Without the overwrite option the stored document wins. This is decided before the new file
    // is opened, so nothing is read for it.
    if (existing && !overwrite) {
      lines.push_back(head + GetMessageFmt(kMsgEntryExists, {name}));
      ++present;
      return;
    }
    auto doc = std::make_unique<TADCObject>();
    // The extension is kept as the type in capitals, "log.pdf" giving "PDF", because the document
    // name itself may come without one.
    doc->ADC_TYPE = UpperCaseAscii(FileExtNoDot(file));
    doc->ADC_NAME = name;
    doc->ADC_DB = &database;
    doc->ADC_DATETIME = GetFileDate(file);
    doc->ADC_PRJID = location.ProjectID();
    doc->ADC_INVID = location.INVID_GetLocationINVID();
    doc->ADC_DESC = docDescriptor;
    // Depths arrive as text and may use a decimal comma: "2,5" is turned into "2.5" before it is
    // converted. Documents matched by name alone have no depth item and get no depth information.
    if (depth)
      doc->ADC_DepthInfo = std::make_unique<TADC_DepthInfo>(
          TADC_DepthInfo{Ext_Str::TextToFloat(Ext_Str::ReplaceChar(depth->DepthFrom, u',', u'.')),
                         Ext_Str::TextToFloat(Ext_Str::ReplaceChar(depth->DepthTo, u',', u'.'))});
    if (saveAsFile) {
      // a file over the limit is not read whole unless packing may bring it under
      const int64_t fileSize = GetFileSize(file);
      // Starting from the size on disk lets the test below also refuse a file that was never read.
      // With a limit of 1000, a file of 1500 is refused unread when packing is off. With packing
      // on it is read, and accepted if it shrinks to 900.
      int64_t size = fileSize;
      if (!(maxDBSize > 0 && !zip && fileSize > maxDBSize)) {
        doc->ADC_DATA = std::make_unique<TMemoryStream>(FileToVariantBytes(file));
        // This size is taken before packing, while the limit is tested against the length after
        // it.
        doc->ADC_SIZE = int32_t(doc->ADC_DATA->Size());
        if (zip) doc->ZipData();
        size = int64_t(doc->ADC_DATA->Size());
      }
      // A limit of 0 or less means no limit, and a document of exactly the limit still passes.
      if (maxDBSize > 0 && maxDBSize < size) {
        lines.push_back(head + GetMessageFmt(kMsgMaxDocumentSize, {Ext_Str::FormatByteSize(false, maxDBSize)}));
        ++violations;
        return;
      }
    } else {
      // A linked document keeps only the path of its file. Its content is not read, so no size
      // limit applies to it.
      doc->ADC_FILE = file;
    }
    // the document it replaces goes only once the new one is known to be
    // taken, so a refused file never costs the stored one
    const bool replacing = existing != nullptr;
    if (replacing) {
      // The entry belongs to the list, so the database has to be done with it before the list
      // removes it. The pointer must not be used after that.
      database.DOCUMENTS_DeleteDocument(*existing);
      list.DeleteADCObject(existing);
      existing = nullptr;
    }
    database.DOCUMENTS_AddDocument(*doc, saveAsFile);
    if (list.DocumentStructure && !docTree.empty()) {
      // Read before the path is added, so that the choice between insert and update further down
      // rests on the tree as it was loaded.
      const bool newTree = list.NewDocTree;
      TSClass_DocumentStructureNode* node = list.AddFullDocumentPath(docTree);
      if (!node) return;
      list.AddDocument(node, *doc);
      // The list takes over the document here and doc is null afterwards. Whatever needs *doc has
      // to come before this line.
      list.Add(std::move(doc));
      database.DOCUMENTS_HandleStructure(newTree ? TExeCmdAction::tecmd_insert : TExeCmdAction::tecmd_update, list);
    }
    String line = head + u"(" + name + u")  ----" + GetMessage(kMsgExecutedSuccessfully);
    if (replacing) line += u" " + GetMessage(kMsgOverwritten);
    lines.push_back(line);
    ++imported;
    if (replacing) ++replaced;
  };

  // Puts the totals first and the collected lines after them. The number of imported documents
  // appears whenever anything was counted, even if it is 0; the other totals appear only when
  // above 0. With nothing counted the lines stand alone.
  auto finish = [&] {
    std::vector<String> top;
    if (imported + replaced + present + violations > 0) {
      top.push_back(GetMessage(kMsgImportedDocuments) + u": " + IntToStr(imported));
      if (replaced > 0) top.push_back(GetMessage(kMsgReplacedDocuments) + u": " + IntToStr(replaced));
      if (present > 0) top.push_back(GetMessage(kMsgDocumentsPresent) + u": " + IntToStr(present));
      if (violations > 0) top.push_back(GetMessage(kMsgSizeViolations) + u": " + IntToStr(violations));
      top.push_back(String());
    }
    protocol.insert(protocol.end(), top.begin(), top.end());
    protocol.insert(protocol.end(), lines.begin(), lines.end());
  };

  try {
    for (int i = 0; i < ObjectCount(); ++i) {
      // Leaving the loop still leads to finish, so a cancelled import reports what it has done.
      if (SQImp_Cancelled(cancel)) break;
      const TSClass_SQResultObject& object = *ObjectAt(i);
      StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
      if (!QLoadStavixObject(object, *location, TUnitType::tuc_original, SQImp_GeneralData(), TTableTypeSet(), 0))
        continue;
      // A location whose matching field is empty is passed over without a protocol line. It is not
      // reported as a missing document.
      const String content = location->GENDATA_GetFieldContent(field);
      if (content.empty()) continue;
      const String head = SQImp_Head(*location);
      if (depthItems->Count() > 0) {
        StavixPtr<TSClass_DocImportDepths> mine = TS_Stavix::CreateRoot<TSClass_DocImportDepths>();
        // Picks from all items those that belong to this location's field content. One location
        // can receive several documents this way, each with its own name and depths.
        depthItems->GetCollectionByObjectName(content, *mine);
        if (mine->Count() == 0) {
          lines.push_back(head + GetMessageFmt(kMsgNoDocumentFound, {content}));
          continue;
        }
        for (int k = 0; k < mine->Count(); ++k) {
          const TSClass_DocImportDepth* item = mine->Item(k);
          importOne(*location, head, item->GetDocumentName(docName), item->FileName, item);
        }
        continue;
      }
      // Content "B1" and extension "pdf" look for "B1.pdf", so the extension is expected without
      // its dot.
      const String wanted = content + u"." + fileExt;
      // The length of the list stands for "not found". The loop ends at the first match, so of two
      // files with the same name in different folders the earlier one is taken.
      size_t found = names.size();
      for (size_t f = 0; f < names.size() && found == names.size(); ++f)
        if (SameText(names[f], wanted)) found = f;
      if (found == names.size()) {
        lines.push_back(head + GetMessageFmt(kMsgNoDocumentFound, {content}));
        continue;
      }
      const String& file = fileList[found];
      // Without a given name the document is called like its file without the extension. A given
      // name is used for every location alike.
      importOne(*location, head, docName.empty() ? RemoveFileExt(ExtractFileName(file)) : docName, file, nullptr);
    }
  } catch (...) {
    // An error must not swallow the protocol: the documents stored before it are reported first,
    // then the error goes on to the caller.
    finish();
    throw;
  }
  finish();
}

// ---------------------------------------------------------------- general data

void TSClass_SQQuery::OBJECTS_ImportGeneralData(const TSClass_Table& importData, const String& objectLink,
                                                const String& importDateFormat,
                                                const std::vector<String>& importColumns,
                                                std::vector<String>& protocol, bool previewOnly,
                                                const std::atomic<bool>* cancel) {
  // "LOCNAME=NAME" matches the location field LOCNAME with the import column NAME. Without a "="
  // both parts are empty, which ends in the message about the missing field below.
  const size_t eq = objectLink.find(u'=');
  const String locationField = eq == String::npos ? String() : objectLink.substr(0, eq);
  const String importField = eq == String::npos ? String() : objectLink.substr(eq + 1);
  const TSClass_FieldDefs& fields = *importData.FieldDefs();
  const int linkIndex = importField.empty() ? -1 : fields.FindFieldIndex(importField);
  if (linkIndex < 0) {
    protocol.push_back(GetMessageFmt(kMsgImportFieldMissing, {importField}));
    return;
  }
  TImportCols columns;
  columns.Setup(importColumns, fields);
  std::vector<TSClass_StavixObject::TImportCol> assigned;
  // From here on only the position in the import table and the name of the target field are needed
  // for each column.
  for (const auto& c : columns.Items) assigned.push_back({c->ImportIdx, c->DestName});
  if (assigned.empty()) {
    protocol.push_back(GetMessage(kMsgNoImportFields));
    return;
  }
  // the selected records by their link value: a value twice stops the import
  std::vector<std::pair<String, const TSClass_Record*>> selected;
  std::set<String> values;
  for (int r = 0; r < importData.RecordCount(); ++r) {
    const TSClass_Record* record = importData.GetRecord(r);
    // Records the user did not select are ignored, also in the search for duplicates.
    if (!record || !record->RecordSelected) continue;
    const String value = record->GetValue(linkIndex);
    // The insert fails for a value already seen. The whole import then ends before any location is
    // loaded, so nothing is half imported. Values are compared exactly, and two selected records
    // with an empty value count as duplicates too.
    if (!values.insert(value).second) {
      protocol.push_back(GetMessageFmt(kMsgDuplicateLinkValues, {importField}) + u"\r\n" +
                         GetMessage(kMsgImportNotPerformed));
      return;
    }
    selected.emplace_back(value, record);
  }

  // Duplicates can also occur among the locations. The first one with a value gets the record,
  // later ones only a message.
  std::set<String> met;
  const String separator(80, u'_');
  for (int i = 0; i < ObjectCount(); ++i) {
    if (SQImp_Cancelled(cancel)) break;
    const TSClass_SQResultObject& object = *ObjectAt(i);
    StavixPtr<TSClass_StavixObject> location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    // The project is kept because the changes are saved through it further down. Without one the
    // location leaves no block in the protocol.
    TSClass_DatabaseProject* project =
        QLoadStavixObject(object, *location, TUnitType::tuc_original, SQImp_GeneralData(), TTableTypeSet(), 0);
    if (!project) continue;
    const String head = SQImp_Head(*location);
    const String value = location->GENDATA_GetFieldContent(locationField);
    const String p = locationField + u": ";
    if (value.empty()) {
      protocol.push_back(head + p + u"- " + GetMessage(kMsgImportDataMissing));
    } else if (!met.insert(value).second) {
      protocol.push_back(head + p + value + u"   : " + u"- " + GetMessage(kMsgSeveralTimes) + u"\r\n" +
                         GetMessage(kMsgImportNotPerformed));
    } else {
      // At most one record can match here, as duplicate values were ruled out above.
      const TSClass_Record* record = nullptr;
      for (const auto& [v, r] : selected)
        if (v == value) record = r;
      if (!record) {
        protocol.push_back(head + p + value + u"   : " + GetMessage(kMsgImportDataMissing));
      } else {
        protocol.push_back(head + p + value + u"   : " + GetMessage(kMsgImportDataAvailable));
        // Either of the two write protections is enough to keep the location unchanged.
        if (location->ObjectReadOnly() || location->GENDATA_ObjectReadOnly()) {
          protocol.push_back(head + GetMessage(kMsgWriteProtection) + u" - " + GetMessage(kMsgImportNotPerformed));
        } else {
          // The preview runs this step as well, on the loaded copy in memory. Its protocol
          // therefore shows the same messages as a real import, and only the saving is left out.
          location->GENDATA_ImportData(*record, assigned, importDateFormat, &protocol);
          if (!previewOnly) {
            // This has to run before the test for changes, so that values it adjusts are included
            // in what is compared and saved.
            location->TABLES_SpecialCalcBeforeSave(uint8_t(TPJO_ImportLOCOption::ilo_ImportGeneralData));
            // A location where the import changed nothing is not written to the database.
            if (location->TABLES_CalculateUpdated()) project->OBJECT_SaveUpdates(*location);
          }
        }
      }
    }
    // Closes the block of each loaded location, whichever way it ended, with a line of 80
    // underscores between two empty ones.
    protocol.push_back(String());
    protocol.push_back(separator);
    protocol.push_back(String());
  }
}

}  // namespace stavix
