/*
 * Builds a map layer from an element, either from its object query or from the cross-section
 * documents of its folder, and writes it to a vector file. SetProduceMode comes first, because
 * CreateLayer does nothing until the mode and the element are set. Execute builds the layer itself
 * when none exists, normalizes the field names, obtains a file name and picks the format from its
 * extension. The map is kept between builds and holds the layer that resultLayer_ points to.
 */
#include "exchange/PUB_ExportSHP.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "maps/GK_Layer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISConverter.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// The element as the map's query node.
class TElementQueryNode : public IEGISQueryNode {
 public:
  // Keeps a reference, so the element must outlive the node.
  explicit TElementQueryNode(TSOM_Elementar& element) : element_(element) {}
  TSClass_SQQuery* ObjectQueryNeeded() override { return element_.ObjectQueryNeeded(); }
  String GetUserClassName() const override { return element_.GetUserClassName(); }

 private:
  TSOM_Elementar& element_;
};

bool IsFieldChar(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// The attribute table of a shape file is in dBASE format, which allows field names of at most 10
// characters.
constexpr size_t kMaxFieldNameLength = 10;

}  // namespace

void NormalizeLayerFieldNames(gk::GkVectorLayer& ALayer) {
  std::set<String> taken;
  for (size_t i = 0; i < ALayer.Fields().size(); ++i) {
    const gk::GkFieldDef& f = ALayer.Fields()[i];
    // Deleted fields keep their names and do not reserve them.
    if (f.Deleted) continue;
    String name = f.Name;
    const size_t dot = name.rfind(u'.');
    if (dot != String::npos) name = name.substr(dot + 1);
    for (char16_t& c : name)
      if (!IsFieldChar(c)) c = u'_';
    // The prefix goes on before the cut so that the length limit still holds: "2ndSampleNo"
    // becomes "F2ndSampleNo", then "F2ndSample". A name ending in "." is empty here and becomes
    // "F".
    if (name.empty() || (name[0] >= u'0' && name[0] <= u'9')) name = u"F" + name;
    if (name.size() > kMaxFieldNameLength) name.resize(kMaxFieldNameLength);
    // a name already given gets a number in its last places
    String unique = name;
    // Names are compared without regard to ASCII case, so "Depth" after "DEPTH" becomes "Depth1".
    // Each try cuts the base name again, so numbers do not pile up: a second "MEASUREMEN" gives
    // "MEASUREME1", and number 10 would give "MEASUREM10".
    for (int n = 1; taken.count(UpperCaseAscii(unique)); ++n) {
      const String suffix = IntToStr(n);
      unique = name.substr(0, std::min(name.size(), kMaxFieldNameLength - suffix.size())) + suffix;
    }
    taken.insert(UpperCaseAscii(unique));
    if (unique != f.Name) ALayer.RenameField(i, unique);
  }
}

STAVIX_IMPLEMENT_CLASS(TSClass_PublicationMethodExportSHP, TSClass_PublicationMethod)

TSClass_PublicationMethodExportSHP::~TSClass_PublicationMethodExportSHP() = default;

void TSClass_PublicationMethodExportSHP::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  modeSet_ = false;
  ADCIDs.clear();
  resultLayer_ = nullptr;
  ExportOK = false;
  // The map that holds the layer is made when a layer is built.
}

void TSClass_PublicationMethodExportSHP::FreeRuntimeFields() {
  // The pointer does not own the layer, so it is cleared before the map goes.
  resultLayer_ = nullptr;
  map_.reset();
  inherited::FreeRuntimeFields();
}

String TSClass_PublicationMethodExportSHP::GetUserClassName() const { return GetMessage(5754); }

void TSClass_PublicationMethodExportSHP::SetProduceMode(TSHPProduceMode mode) {
  mode_ = mode;
  modeSet_ = true;
  ADCIDs.clear();
  // SOMClass must be assigned before this call, since the ids are collected here and CreateLayer
  // does not fetch them again.
  if (mode == TSHPProduceMode::prod_Lines && SOMClass) SOMClass->GetADCIds(ADCIDs, false);
}

int32_t TSClass_PublicationMethodExportSHP::FormatCodeOfFile(const String& fileName) {
  const String ext = ExtractFileExt(fileName);
  if (SameText(ext, u".shp")) return kEGISExportSHP;
  if (SameText(ext, u".json") || SameText(ext, u".geojson")) return kEGISExportGeoJSON;
  return 0;
}

void TSClass_PublicationMethodExportSHP::CreateLayer() {
  // Cleared first, so an early return or an exception leaves no layer from an earlier build.
  resultLayer_ = nullptr;
  if (!modeSet_ || !SOMClass) return;
  if (!map_) map_ = TS_Stavix::CreateRoot<TSClass_EGIS_Map>();
  TPJO_Database* db = SOMClass->GetSDODatabase();
  // The element's own database takes precedence over the method's Database.
  map_->SetCurrentDB(db ? db : Database);
  if (mode_ == TSHPProduceMode::prod_Points) {
    TElementQueryNode node(*SOMClass);
    resultLayer_ = map_->PrepareStavixQueryLayerFromSOMNode(node);
    return;
  }
  // lines: the cross-section graphics among the folder's documents, in the order of ADCIDs
  const TADCObjects* known = SOMClass->GetADCObjects();
  TPJO_Database* documentsDb = map_->CurrentDB();
  // Owns the documents fetched from the database, so the raw pointers in sections stay valid until
  // the layer is prepared. Growth of the vector moves the owners, not the documents.
  std::vector<std::unique_ptr<TADCObject>> loaded;
  std::vector<const TADCObject*> sections;
  for (const String& text : ADCIDs) {
    int64_t id = 0;
    // The range is checked before narrowing, as 4294967297 would otherwise turn into id 1. Text
    // that is not a number is skipped as well.
    if (!TryStrToInt64(text, id) || id < INT32_MIN || id > INT32_MAX) continue;
    const TADCObject* doc = known ? known->FindADCObjectByID(int32_t(id)) : nullptr;
    if (!doc && documentsDb) {
      // a document that is gone (2132) is no cross-section
      try {
        loaded.push_back(documentsDb->DOCUMENTS_GetADCObjectByID(int32_t(id)));
        doc = loaded.back().get();
      } catch (const EStavixError& e) {
        if (e.SDError() != 2132) throw;
      }
    }
    if (doc && SameText(doc->ADC_TYPE, u"SGF")) sections.push_back(doc);
  }
  if (sections.empty()) throw EStavixError::CreateRes(8559);
  resultLayer_ = map_->PrepareCrossSectionFromMultiDoc(sections);
}

void TSClass_PublicationMethodExportSHP::Execute() {
  ExportOK = false;
  // A host that set the mode but built no layer (it knows only the method
  // base) gets the layer built here.
  if (!resultLayer_ && modeSet_) CreateLayer();
  gk::GkLayer* layer = resultLayer_ ? resultLayer_->TatukLayer() : nullptr;
  // a layer that could not be built says why instead of writing nothing
  if (!layer && resultLayer_ && map_ && map_->ContainsErrorLayer())
    throw EStavixError::CreateStr(map_->GetMapLoadErrorsText());
  if (!layer) return;
  // Renaming happens on the layer itself and before the format is known, so GeoJSON output gets
  // the short names too. A second run changes nothing, because the names are already valid and
  // unique.
  if (auto* vector = dynamic_cast<gk::GkVectorLayer*>(layer)) NormalizeLayerFieldNames(*vector);
  String fileName;
  String filter;
  if (InCOMMode()) {
    fileName = COMParamValue(u"FileName");
    filter = GetMessage(5003);
  } else {
    filter = GetMessage(5756);
  }
  // An automation call without a FileName also gets here, with its own filter text. Leaving the
  // dialog without a name ends the run with ExportOK false.
  if (fileName.empty() && !SelectSaveFileName(filter, fileName, u"ExportMapLayer", false)) return;
  const int32_t format = FormatCodeOfFile(fileName);
  if (format == 0) throw EStavixError::CreateResFmt(1709, {fileName});
  ExportOK = ExportLayerToFile(*layer, format, fileName);
}

void AddPublicationExportSHPClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PublicationMethodExportSHP::StaticClassInfo()); });
}

}  // namespace stavix
