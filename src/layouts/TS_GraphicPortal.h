#pragma once
// Portal production of a graphic document: a request text (INI form) is read,
// the layout loaded and bound to the request's data, and the HTML page of the
// current page, its page image, an image of any kind or the page count
// produced. Each request works on a document of its own.
#include <cstdint>
#include <variant>
#include <vector>

#include "core/StavixTypes.h"
#include "layouts/TS_GraphicExtConfig.h"

namespace stavix {

class TMemIniFile;
class TSClass_Graphic;
class TS_Stavix;

// The portal state of a document: the parameters of the page image and the
// link map of the current page.
struct TPortalLinkMap {
  int32_t PageNumber = 1;
  int32_t Resolution = 800;
  int32_t Compression = 70;
  int32_t Portal = 0;
  String Service;
  String ServiceQuery;
  String ImageURL;
  String TmpImageFileName;
  TStavixPortalImageType ImageType = spimt_png;
  bool EncodeURL = true;
  bool CreateImageOnly = false;

  // PENDING(layouts): the clickable areas that elements add to the link map
  // (link definitions of elements); until then a page has no link items.
  void Clear() {}
  bool Empty() const { return true; }
  // The image map text: nothing without items unless CreateNULLMap, then a
  // map with the single area "0,0,1,1" pointing to "NULL".
  String GetHTML(bool CreateNULLMap) const;
  // PageNumber becomes 1 when it is 0 or less or beyond the page count.
  void CheckPageNumber(int32_t GraphicPageCount);
};

struct TSO_PortalQuery {
  String QueryName;
  std::vector<String> QueryParams;
};

// The data part of a request.
struct TSO_PortalData {
  String DataBase, UserName, Password, ReportName, VersionName, DocumentName;
  int32_t Scale = 0;
  std::vector<TSO_PortalQuery> PortalQueries;
  std::vector<String> ObjectIDs;
  std::vector<String> QLConfigs;
  bool ClientCall = false;
  TS_Stavix* SOMNode = nullptr;  // not owned

  // Database login, object ids, queries ("~" separates the parts when the
  // value holds one, else "+"), quick-view settings, version name, scale and
  // the requested document.
  void InitFromParams(const TMemIniFile& Params);
  void InitFromRequestString(const String& Request);
  // Whether the request's first object id is "SelectedSOMObject".
  static bool ObjectIsSelectedSOMObject(const String& Request);
  // Login, version and scale copied, queries replaced, object ids and
  // quick-view settings appended.
  void AssignPortalData(const TSO_PortalData& Source);
};

// The portal operations over one document.
class TGraphicPortal {
 public:
  explicit TGraphicPortal(TSClass_Graphic& doc) : doc_(doc) {}

  TPortalLinkMap& LinkMapItems() { return linkMap_; }
  const TPortalLinkMap& LinkMapItems() const { return linkMap_; }

  // Reads the request, loads the layout when LoadLayout and binds the data.
  void PORTAL_PrepareLayout(const String& RequestParams, bool LoadLayout, bool ClientRequest, TS_Stavix* SOMNode);
  // Binds a request's data; true when a multi-object frame was bound.
  bool PORTAL_DataToLayout(const TSO_PortalData& PortalData);
  // The HTML page of the current page; writes the page image first.
  String PORTAL_GetPortalPage();
  // The body of the page for an image of W x H pixels.
  String PORTAL_GetPortalPageBody(int32_t W, int32_t H);
  // Writes the page image file when one is named; W and H answer its size.
  void PORTAL_WritePageImage(int32_t& W, int32_t& H);
  // After PORTAL_PrepareLayout on the same request: the page count when
  // RESULTTYPE is "PageCount", else the image data.
  std::variant<Bytes, int32_t> PORTAL_ProduceImage(const String& RequestParams);
  // The table data of a layout as JSON or CSV, prepared in a document of its own.
  static Bytes PORTAL_ProduceData(const String& RequestParams);
  // Copies the web configuration's resolution and image type into the link map.
  void PORTAL_SetLinkMapParams();
  // Rebuilds the link map for an image of W x H pixels.
  void PORTAL_GetLinkMap(int32_t W, int32_t H);
  void PORTAL_GetLinkMapFullPage();
  // The positioned text blocks of all elements for an image of W x H.
  String PORTAL_RenderDivs(int32_t W, int32_t H);
  int32_t PageCount() const;

 private:
  TSClass_Graphic& doc_;
  TPortalLinkMap linkMap_;
};

// The web configuration values a document without one uses.
struct TPortalWebValues {
  int32_t Resolution = 800;
  int32_t RefreshIntervall = 0;
  int32_t BKColor = 0xFFFFFF;
  String HTMLTemplateFile;
  TStavixPortalImageType ImageType = spimt_png;
  uint8_t ImageAlign = 2;
};
TPortalWebValues PortalWebValues(const TSClass_Graphic& doc);

}  // namespace stavix
