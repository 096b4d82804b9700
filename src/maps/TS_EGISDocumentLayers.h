// Cross-section and document layers: the rules of their loading that need
// no map viewer. A cross-section layer draws the lines of section of the
// graphic documents it references and keeps a copy of each line with the
// document's change date, so that an unchanged document is drawn from the
// copy; a document layer opens one document's file (or a web map service)
// as a map layer, a raster image placed by the extent of its parameter text.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "core/StavixTypes.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapLayout.h"  // TEGISExtent
#include "core/OwnerThreadExecutor.h"
#include "maps/TS_EGISQueryLayer.h"

namespace stavix {

class TSClass_EGIS_SingleObjectMethods;
class TPJO_Database;

// "The current map has the internal format %s.0. ..."
inline constexpr uint16_t kEGISMsgMapVersionTooOld = 5069;
// "The selected Stavix graphic does not contain a usable line of section"
inline constexpr uint16_t kEGISMsgNoUsableSectionLine = 3747;
// "The document with the ID ADC_ID=%d could not be found!"
inline constexpr uint16_t kEGISMsgDocumentNotFound = 2132;
// "The file %s does not exist."
inline constexpr uint16_t kEGISMsgFileMissing = 3692;
// The version of the map stream that this program writes.
inline constexpr int kEGISMapStreamVersion = 4;

// The document types that a map turns into document layers, in order.
inline constexpr const char16_t* kEGISDocumentLayerTypes[] = {u"DXF", u"SHP", u"JPG", u"ECW", u"TIF", u"GRD",
                                                              u"IMG", u"CSV", u"MIF", u"KML", u"PNG"};

// The value of a Name=Value line of a layer's parameter text (names compare
// ignoring ASCII case; lines end with CR LF, LF or CR); empty when missing.
String EGIS_SpecialParamValue(StringView paramString, StringView name);

// The extent a raster image is placed at: the numbers of the lines XMIN,
// YMIN, XMAX and YMAX ("," accepted for "."; 0 when missing or no number).
// Nothing for an empty parameter text.
std::optional<TEGISExtent> EGIS_SpecialParamsExtent(StringView paramString);

// Raises 5069 when a map of an internal version below 4 is to show a
// document whose id does not fit the 16 bits such a map stores.
void EGIS_CheckDocumentIDForMapVersion(int mapVersion, uint32_t documentID);

// The connection text of a database-table layer ("ADO" line): only the kind
// this program reads is accepted; a "Data Source=" connection of the
// desktop database engine raises an error that says it is unsupported.
void EGIS_CheckTableLayerConnection(StringView paramString);

// Whether a buffered copy of a document's section lines may be drawn: the
// document's change date equals the buffered one to the millisecond.
bool EGIS_SectionBufferCurrent(double bufferedTimeStamp, double documentDate);

// What a cross-section layer does with a line of fewer than two points: with
// fewer than two references the message goes to the layer's error list,
// else "<document name>: <message>" goes to the map's message handler.
struct TEGISShortLineReport {
  bool ToErrorList = true;
  String Text;
};
TEGISShortLineReport EGIS_ShortSectionLineReport(int referenceCount, StringView documentName);

// The new id of a document id in the old=new lines of a change record's
// document-id map; nothing when the map has no line for it.
std::optional<uint32_t> EGIS_MappedDocumentID(const std::vector<String>& adcIDMap, uint32_t adcID);

// The tile address of a tile service's configuration text: its "URL=" line,
// or the whole text when it has none.
String EGIS_TileServiceAddress(StringView serviceConfig);

// Opens the kit layer of a document layer of a kind: file kinds through the
// kit's allowed drivers (the PNG image placed at the extent of its
// parameter text), lt_WMS from the service address (the file holds it as
// its "URL=" line, or is the address) with the parameter text as the
// service layer to show, lt_TMS from the tile address of the parameter
// text (EGIS_TileServiceAddress). ECW files and MDB tables have no driver here and raise; so does any
// other kind. Vector layers get no spatial index.
std::unique_ptr<gk::GkLayer> EGIS_OpenDocumentLayer(TEGISLayerType kind, const String& fileName,
                                                    const String& displayName, const String& specialParams);

// The parameter text of a document layer; stored with the program-data
// folder as "$%STAVIXROOT$".
class TSClass_EGIS_SpecialParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_SpecialParams, TS_Stavix)
 public:
  void InitProperties() override;
  String ParamString() const;
  void SetParamString(const String& v);
};

// A document layer: one document of the archive (a GIS file, a web map or
// tile service) as a kit layer.
class TSClass_EGIS_LayerADC : public TSClass_EGIS_LayerElementarVector {
  STAVIX_CLASS(TSClass_EGIS_LayerADC, TSClass_EGIS_LayerElementarVector)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void SetDefaults() override;

  uint16_t LegacyDocumentID() const { return GetPVWord16(2); }
  TSClass_EGIS_SpecialParams* SpecialParams() const { return GetChild<TSClass_EGIS_SpecialParams>(3); }
  uint32_t EPSGCode() const { return GetPVWord32(4); }
  void SetEPSGCode(uint32_t v) { SetPVWord32(4, v); }
  uint32_t ADC_ID() const { return GetPVWord32(5); }
  void SetADC_ID(uint32_t v) { SetPVWord32(5, v); }

  // The internal version of a layer without a map (a layer in a map takes
  // the map's).
  int MapVersion = kEGISMapStreamVersion;
  int EffectiveMapVersion() const;

  // Rewrites ADC_ID through the change record's map of document ids.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) override;
  // Opens the kit layer. Complete loading does it in the calling thread;
  // thread loading (with an owner thread set) prepares and opens the kit
  // layer on a worker thread, adds it to the viewer on the owner thread and
  // reports there, whatever happened; the owner thread must process its
  // executor until the layer reports.
  void DoBuildLayer(TEGIS_LoadMode loadMode) override;
  void AssignLayerParams() override;
  void GetLayerParamsFromGIS() override;
  void ShapeSelectionChanged(gk::GkShape* shape) override;
  String GetObjIDFieldname() const override;

  // The document's local file and its stored display options. A build of a
  // layer that refers to a document (ADC_ID) prepares both from the map's
  // document archive: a linked document's stored path, or a temporary copy
  // of a document stored in the database; a layer without a document opens
  // the file given here.
  String FFileName;
  String FDisplayOptions;
  TOwnerThreadExecutor* OwnerThread = nullptr;
  bool Loading() const { return FLoading; }

 protected:
  void FreeRuntimeFields() override;

 private:
  bool PrepareDocumentFile();
  // Takes over what the loader opened (or its error) and completes the build.
  void TakeLoaderResult(std::unique_ptr<gk::GkLayer> layer, const String& errorDescription);
  bool FLoading = false;
  std::thread FLoaderThread;
  std::shared_ptr<std::atomic<bool>> FAbandoned;
};

// The line of section of one cross-section: its points (x, y).
using TEGISSectionLine = std::vector<std::pair<double, double>>;

// What the cross-section layer reads of a referenced graphic document.
struct TEGISSectionDocument {
  String Name;        // the document's name
  String FileName;    // its local file; empty when it has none
  double ChangeDate = 0;
  // Why its local file could not be prepared (the document is passed over).
  String PrepareError;
};

// The documents a cross-section layer reads: Read answers a document by id
// (nothing when there is none; an exception when it cannot be read);
// SectionLines loads the document as a graphic and answers the line of its
// first section, then of each further section (an exception when the
// graphic cannot be loaded).
struct TEGISSectionDocumentSource {
  std::function<std::optional<TEGISSectionDocument>(uint32_t adcID)> Read;
  std::function<std::vector<TEGISSectionLine>(uint32_t adcID)> SectionLines;
};

// The buffered lines of a referenced document.
class TSClass_EGIS_BufferedSectionPoints : public TS_Stavix {
  STAVIX_CLASS(TSClass_EGIS_BufferedSectionPoints, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
};

// One referenced graphic document with its buffered lines of section.
class TSClass_CrossSectionRef : public TS_Stavix {
  STAVIX_CLASS(TSClass_CrossSectionRef, TS_Stavix)
 public:
  void InitProperties() override;
  uint32_t ADCID() const { return GetPVWord32(1); }
  void SetADCID(uint32_t v) { SetPVWord32(1, v); }
  double CSTimeStamp() const { return GetPVTDateTime(2); }
  void SetCSTimeStamp(double v) { SetPVTDateTime(2, v); }
  TSClass_EGIS_BufferedSectionPoints* BufferedSectionPoints() const {
    return GetChild<TSClass_EGIS_BufferedSectionPoints>(3);
  }
};

class TSClass_CrossSectionRefs : public TS_Stavix {
  STAVIX_CLASS(TSClass_CrossSectionRefs, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_CrossSectionRef* Ref(int i) const { return static_cast<TSClass_CrossSectionRef*>(At(i)); }
};

// The cross-section layer: the lines of section of the referenced graphic
// documents as line features ("ADC_ID", "Name").
class TSClass_EGIS_LayerCrossSection : public TSClass_EGIS_LayerElementarVector {
  STAVIX_CLASS(TSClass_EGIS_LayerCrossSection, TSClass_EGIS_LayerElementarVector)
 public:
  void InitProperties() override;
  // The kind lt_StavixSGF; the first object method is the hot-link method
  // unless one is chosen.
  void SetDefaults() override;
  TSClass_CrossSectionRefs* CrossSectionRefs() const { return GetChild<TSClass_CrossSectionRefs>(3); }
  TSClass_EGIS_SingleObjectMethods* SingleObjectMethods() const;
  // Rewrites every reference's ADCID through the change record's map of
  // document ids.
  void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) override;
  uint32_t EPSGCode() const { return GetPVWord32(5); }
  void SetEPSGCode(uint32_t v) { SetPVWord32(5, v); }
  TSClass_CrossSectionRef* AddDocReference(uint32_t adcID);

  // The documents the layer reads; what is unset here the map's document
  // archive (the map's database) answers.
  TEGISSectionDocumentSource Documents;
  // A message handler of the layer's own, taken before the map's (a line of
  // a document among several).
  std::function<void(const String&)> OnMapMessage;
  // Documents whose lines were loaded by the last build (not from the buffer).
  int LoadedDocuments = 0;

  void DoBuildLayer(TEGIS_LoadMode loadMode) override;
  void GetLayerParamsFromGIS() override;
  void ShapeSelectionChanged(gk::GkShape* shape) override;
  String GetObjIDFieldname() const override { return u"ADC_ID"; }

 private:
  void DrawLine(const TEGISSectionLine& line, uint32_t adcID, const String& name);
};

// The graphic documents of a database's archive as a cross-section layer
// reads them: a document by id with its local file (a temporary copy for a
// stored one) and change date, and the lines of section of the document
// loaded as a graphic (its master section, then each further section).
TEGISSectionDocumentSource EGIS_ArchiveSectionDocuments(TPJO_Database& db);

void AddEGISDocumentLayerClasses();

}  // namespace stavix
