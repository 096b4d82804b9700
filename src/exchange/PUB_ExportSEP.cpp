/*
 * Writes the SEP records of the objects in an executed object query as text files, either one per
 * object or one catalogue with an index beside it. Execute walks the result by position, loads
 * each object, filters it by type and collects its lines, which SaveSEPLines encodes and writes.
 * The position also forms the file name, so names stay tied to the query result and not to the
 * number of objects exported. OutputDestination must be set before Execute.
 */
#include "exchange/PUB_ExportSEP.h"

#include <mutex>
#include <vector>

#include "core/AtomicFile.h"
#include "core/CodePages.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "objects/TS_SEPRecords.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"

namespace stavix {

namespace {

// The lines in the system's 8-bit code page, each ended by CR LF.
void SaveSEPLines(const String& fileName, const std::vector<String>& lines) {
  // An empty name raises 1709 before anything is written.
  if (fileName.empty()) throw EStavixError::CreateResFmt(1709, {fileName});
  std::string bytes;
  for (const String& line : lines) {
    bytes += EncodeCodePage(line, TCodePage::Ansi);
    bytes += "\r\n";
  }
  WriteFileAtomic(ToUtf8(fileName), bytes);
}

}  // namespace

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportSEP, TSClass_PublicationMethod)

void TSClass_PublicationMethodExportSEP::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(6)) SetExportType(texpst_SingleFiles);
}

void TSClass_PublicationMethodExportSEP::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  OutputDestination.clear();
}

String TSClass_PublicationMethodExportSEP::GetUserClassName() const { return GetMessage(2374); }

bool TSClass_PublicationMethodExportSEP::IsSEPObjectType(const String& objectDescriptor) {
  if (SameText(objectDescriptor, u"ABDBSEP3")) return true;
  // FindFilter may be unset; then ABDBSEP3 is the one type accepted.
  const auto& find = SEPRecordServices().FindFilter;
  return find && find(objectDescriptor) != nullptr;
}

String TSClass_PublicationMethodExportSEP::SEPFileSuffix(int position) {
  return Ext_Str::PadLeft(IntToStr(position + 1), u'0', 5) + u".HY";
}

void TSClass_PublicationMethodExportSEP::Execute() {
  TSClass_SQQuery* query = ExecutedObjectQuery();
  if (!query || !query->IsExecuted()) return;
  struct End {
    TSClass_PublicationMethodExportSEP* m;
    // Declared before the progress begins, so the end is reported on a normal finish, a cancel and
    // an exception alike.
    ~End() { m->DoExportProgressEnd(); }
  } end{this};
  const int count = query->ObjectCount();
  DoExportProgressBegin(count);
  const bool catalogue = ExportType() == texpst_Catalog;
  std::vector<String> lines, index;
  // Cancel is polled between objects, so the current object is finished first. With exportable
  // objects at positions 0 and 2, the names are 00001.HY and 00003.HY.
  for (int k = 0; k < count && !Cancelled(); ++k) {
    const TSClass_SQResultObject& object = *query->ObjectAt(k);
    DoExportProgress(k + 1, count, object.VisName());
    auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    if (!query->QLoadStavixObject(object, *location, TTableTypeSet(), TTableTypeSet())) continue;
    if (!IsSEPObjectType(location->ObjectDescriptor())) continue;
    if (catalogue) {
      location->EXPORT_WriteSEPToStrings(lines);
      index.push_back(SEPFileSuffix(k));
    } else {
      // Records are added to lines, so single files need it emptied per object, while the
      // catalogue lets it grow.
      lines.clear();
      location->EXPORT_WriteSEPToStrings(lines);
      SaveSEPLines(OutputDestination + SEPFileSuffix(k), lines);
    }
  }
  // A cancelled run still writes the catalogue and index for the objects gathered so far. If
  // writing the catalogue fails, the index is not attempted.
  if (catalogue) {
    SaveSEPLines(OutputDestination, lines);
    SaveSEPLines(ChangeExt(OutputDestination, u".NHY"), index);
  }
}

void AddPublicationExportSEPClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodExportSEP::StaticClassInfo()); });
}

}  // namespace stavix
