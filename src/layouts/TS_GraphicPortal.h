#pragma once
// Portal production of a graphic document: a request text (INI form) is read,
// the layout loaded and bound to the request's data, and the HTML page of the
// current page, its page image, an image of any kind or the page count
// produced. Each request works on a document of its own.
#include <cstdint>
#include <memory>
#include <variant>
#include <vector>

#include "core/StavixTypes.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/World.h"
#include "layouts/TS_GraphicExtConfig.h"
#include "queries/TS_SQQueries.h"

namespace stavix {

class TMemIniFile;
namespace gfx {
class DeviceContext;
}
class TSClass_Graphic;
class TS_Stavix;

// The portal state of a document is its run-time link map
// (TSClass_Graphic::LinkMapItems): page number, image parameters, service
// path and the clickable areas of the current page.

// A link map item prepared for execution: its kind (0 none, 1 portal page,
// 3 URL, 4 portal report, 5 show document, 6 portal data), the link's full
// URL and then the local file it targets, the request text that executes it.
struct TSO_LinkJumpItem {
  uint8_t LinkType = 0;
  String URL;
  std::vector<String> RequestParams;
  String Hint;
  int32_t ClientJumpPageNumber = 0;
};

// The login of a database a layout is connected to.
struct TPortalDatabaseLogin {
  String Name, UserName, Password;
};

// Seams to elements and lists built elsewhere. An element or list that
// implements one of these answers for itself; others contribute nothing.
// Groups answer the database they are connected to.
class IPortalGroupDatabase {
 public:
  virtual ~IPortalGroupDatabase() = default;
  virtual bool PORTAL_GetGroupDatabase(TPortalDatabaseLogin& Login) const = 0;
};
// Single- and multi-object frames answer the names of their frame queries.
class IPortalFrameQueryNames {
 public:
  virtual ~IPortalFrameQueryNames() = default;
  virtual void PORTAL_FrameQueryNames(std::vector<String>& QueryNames) const = 0;
};
// A layout list answers whether it holds a layout of that name.
class IPortalLayoutList {
 public:
  virtual ~IPortalLayoutList() = default;
  virtual bool PORTAL_HasLayout(const String& LayoutName) const = 0;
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

// The query entries of a request as the frame queries read them.
class TPortalDataQueries final : public ISQPortalQueries {
 public:
  explicit TPortalDataQueries(const TSO_PortalData* data) : data_(data) {}
  int PortalQueryCount() const override { return data_ ? int(data_->PortalQueries.size()) : 0; }
  String PortalQueryName(int index) const override { return data_->PortalQueries[size_t(index)].QueryName; }
  const std::vector<String>& PortalQueryParams(int index) const override {
    return data_->PortalQueries[size_t(index)].QueryParams;
  }

 private:
  const TSO_PortalData* data_;
};

// The portal operations over one document.
class TGraphicPortal {
 public:
  explicit TGraphicPortal(TSClass_Graphic& doc) : doc_(doc) {}

  TSClass_LinkMapItems& LinkMapItems();
  const TSClass_LinkMapItems& LinkMapItems() const;

  // Reads the request, loads the layout when LoadLayout and binds the data.
  void PORTAL_PrepareLayout(const String& RequestParams, bool LoadLayout, bool ClientRequest, TS_Stavix* SOMNode);
  // Binds a request's data; true when a multi-object frame was bound.
  bool PORTAL_DataToLayout(const TSO_PortalData& PortalData);
  // The HTML page of the current page; writes the page image first. With
  // StaticPages the links point to the static files of that list.
  String PORTAL_GetPortalPage(TSClass_LinkMapItems* StaticPages = nullptr);
  // The body of the page for an image of W x H pixels.
  String PORTAL_GetPortalPageBody(int32_t W, int32_t H, TSClass_LinkMapItems* StaticPages = nullptr);
  // Writes the page image file when one is named; W and H answer its size.
  void PORTAL_WritePageImage(int32_t& W, int32_t& H);
  // Writes the layout and every portal page reachable from it by links into
  // SiteFolder, each page once, with the links rewritten to the files.
  void PORTAL_CreateStaticPages(const String& SiteFolder);
  // Writes one static page of Graphic (page image, and the HTML page when AsHTML).
  void PORTAL_WriteStaticPage(TSClass_Graphic& Graphic, const String& Name, bool AsHTML);
  // After PORTAL_PrepareLayout on the same request: the page count when
  // RESULTTYPE is "PageCount", else the image data.
  std::variant<Bytes, int32_t> PORTAL_ProduceImage(const String& RequestParams);
  // The table data of a layout as JSON or CSV, prepared in a document of its own.
  static Bytes PORTAL_ProduceData(const String& RequestParams);
  // The portal text of the element named by ElementName; false without one.
  bool PORTAL_ProduceText(const String& RequestParams, String& AResultText);
  // Copies the web configuration's resolution and image type into the link map.
  void PORTAL_SetLinkMapParams();
  // Rebuilds the link map for an image of W x H pixels.
  void PORTAL_GetLinkMap(int32_t W, int32_t H);
  void PORTAL_GetLinkMapFullPage();
  // The item under a device position of World (a world of page units), or nullptr.
  TSClass_LinkMapItem* PORTAL_FindLinkItem(const TWO_System& World, TPoint AMousePos);
  // Draws the rectangle of every rectangular item through World.
  void PORTAL_DrawLinkRectangles(gfx::DeviceContext& DrawDC, const TWO_System& World);
  // The positioned text blocks of all elements for an image of W x H.
  String PORTAL_RenderDivs(int32_t W, int32_t H);
  // The database of the first top-level group that has one.
  bool PORTAL_ClientGetDBFromLayout(TPortalDatabaseLogin& Login) const;
  // Turns a link map item into an executable request.
  void PORTAL_ClientPrepareRequest(const TSClass_LinkMapItem& LinkMapItem, TSO_LinkJumpItem& JumpItem) const;
  // Executes a prepared request in this document (which holds the target layout).
  void PORTAL_ClientExecuteRequest(const String& RequestParams, TS_Stavix* SOMNode);
  // Appends the object ids of the result objects of the first multi-object
  // frame; nothing without one.
  void PORTAL_GetMFrameObjectIDs(std::vector<String>& ObjectIDs) const;
  // The size of the page image for the web configuration's Resolution.
  void PORTAL_GetPageSizeForPortalResolution(int32_t& PortalW, int32_t& PortalH) const;
  // The frame query names of the first single-object frame, else of the
  // first multi-object frame.
  void PORTAL_GetFrameQueryNames(std::vector<String>& QueryNames) const;
  // Checks the portal links of the layout; the problems are added to Protocol.
  void PORTAL_CheckGraphic(String& Protocol);
  // True when the request's first object identifier is "SelectedSOMObject"
  // (any case): the request asks for the object-manager object.
  static bool PORTAL_ObjectIsSelectedSOMObject(const String& RequestParams) {
    return TSO_PortalData::ObjectIsSelectedSOMObject(RequestParams);
  }
  int32_t PageCount() const;

 private:
  TWO_System LinkMapWorld(int32_t W, int32_t H) const;

  TSClass_Graphic& doc_;
  // The static site being written: its folder and its list of targets.
  String siteFolder_;
  std::shared_ptr<TSClass_LinkMapItems> staticPages_;
  // The page image goes to a file the export named, not one of a request.
  bool staticExport_ = false;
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

// Registers the loader through which elements read target layouts (once).
void RegisterGraphicLayoutLoader();

}  // namespace stavix
