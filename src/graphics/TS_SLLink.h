// A portal link of a layout element: a click on the element in the portal
// page opens another portal page, changes the page, opens an outside URL,
// produces a report or data, or shows a document. One parameter object per
// link kind always exists; the link kind selects the one that counts.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/LinkRequestValues.h"

namespace stavix {

class TSClass_GraphicElementar;
class TSClass_LinkMapItems;
class TSClass_Record;
class TSClass_SLObjectIDs;
class TSClass_SLQueries;
class TSClass_SLQLSettings;
class TSClass_StavixObject;
class TSClass_StavixTree;
class TSClass_TableStructure;
class TLTO_CalculatedLocTypeVars;
struct TSL_PageInformation;

enum TSLinkType : uint8_t {
  slinkt_None = 0,
  slinkt_GetPortalPage = 1,
  slinkt_GoToPage = 2,
  slinkt_GoToURL = 3,
  slinkt_GetPortalReport = 4,
  slinkt_ShowDocument = 5,
  slinkt_GetPortalData = 6
};
enum TGoToPageAction : uint8_t { gotopa_first = 0, gotopa_prev = 1, gotopa_next = 2, gotopa_last = 3 };
enum TPortalDataFormat : uint8_t { gpdftm_csv = 0, gpdftm_json = 1 };
enum TTextRenderType : uint8_t { ptro_image = 0, ptro_html = 1 };

// The texts a link produces: the service action ("/getportalpage?", empty
// for an outside URL), the query parameters (the whole URL for an outside
// one), the link attribute with its placeholder, and the target page of a
// go-to-page link.
struct TSLLinkParams {
  String Action;
  String Params;
  String HREFMacro;
  int32_t ClientJumpPageNumber = 0;
};

// What the element that owns a link tells it while the link is built: its
// calculated variables (graphic information with the object count of its
// group), its page information when it answers one, and the link map being
// built (page number and current request).
struct TSLLinkContext {
  const TLTO_CalculatedLocTypeVars* CalculatedVars = nullptr;
  const TSL_PageInformation* PageInfo = nullptr;
  const TSClass_LinkMapItems* LinkMap = nullptr;
};

// Portal page: 1 LayoutName, 2 ObjectIDs, 3 Queries, 4 QLSettings, 5 CreateImageOnly.
class TSClass_SLGetPortalPage : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGetPortalPage, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  String LayoutName() const { return GetPVString(1); }
  void SetLayoutName(const String& v) { SetPVString(1, v); }
  TSClass_SLObjectIDs* ObjectIDs() const;
  TSClass_SLQueries* Queries() const;
  TSClass_SLQLSettings* QLSettings() const;
  bool CreateImageOnly() const { return GetPVBoolean(5); }
  void SetCreateImageOnly(bool v) { SetPVBoolean(5, v); }
  // Replaces the object identifiers by the lines of the list.
  void SetObjectIDsFromList(const std::vector<String>& ObjectIDList);
};

// Change page: 1 GoToPageAction, 2 CreateImageOnly.
class TSClass_SLGoToPage : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGoToPage, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }

  TGoToPageAction GoToPageAction() const { return TGoToPageAction(GetPVByte(1)); }
  void SetGoToPageAction(TGoToPageAction v) { SetPVByte(1, uint8_t(v)); }
  bool CreateImageOnly() const { return GetPVBoolean(2); }
  void SetCreateImageOnly(bool v) { SetPVBoolean(2, v); }
};

// Outside URL: 1 URLMacro.
class TSClass_SLGoToURL : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGoToURL, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }

  String URLMacro() const { return GetPVString(1); }
  void SetURLMacro(const String& v) { SetPVString(1, v); }
};

// A layout list's report: 1 LayoutListName, 2 ReportName, 3 ObjectIDs, 4 Queries.
class TSClass_SLGetPortalReport : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGetPortalReport, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  String LayoutListName() const { return GetPVString(1); }
  void SetLayoutListName(const String& v) { SetPVString(1, v); }
  String ReportName() const { return GetPVString(2); }
  void SetReportName(const String& v) { SetPVString(2, v); }
  TSClass_SLObjectIDs* ObjectIDs() const;
  TSClass_SLQueries* Queries() const;
  // In a document with a named layout list (the document's folder, the list
  // name and ".SLL"): the list's reports, sorted, under a node "Available
  // reports"; nothing when the list has none.
  void AddReportNames(TSClass_StavixTree& Tree) const;
};

// A document: 1 Params, 2 ObjectIDs.
class TSClass_SLShowDocument : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLShowDocument, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  String Params() const { return GetPVString(1); }
  void SetParams(const String& v) { SetPVString(1, v); }
  TSClass_SLObjectIDs* ObjectIDs() const;
};

// A layout's data: 1 LayoutName, 2 PortalDataFormat, 3 ObjectIDs, 4 Queries, 5 QLSettings.
class TSClass_SLGetPortalData : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLGetPortalData, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  String LayoutName() const { return GetPVString(1); }
  void SetLayoutName(const String& v) { SetPVString(1, v); }
  TPortalDataFormat PortalDataFormat() const { return TPortalDataFormat(GetPVByte(2)); }
  void SetPortalDataFormat(TPortalDataFormat v) { SetPVByte(2, uint8_t(v)); }
  TSClass_SLObjectIDs* ObjectIDs() const;
  TSClass_SLQueries* Queries() const;
  TSClass_SLQLSettings* QLSettings() const;
  void SetObjectIDsFromList(const std::vector<String>& ObjectIDList);
};

// The link: 1 LinkType, 2..6 and 8 the parameter children, 7 HREFMacro.
class TSClass_SLLink : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLLink, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }
  TS_Stavix* GetFrameInfoHandler() const override { return GetParentFrameInfoHandler(*this); }

  TSLinkType LinkType() const { return TSLinkType(GetPVByte(1)); }
  void SetLinkType(TSLinkType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_SLGetPortalPage* LinkGetPortalPage() const;
  TSClass_SLGoToPage* LinkGoToPage() const;
  TSClass_SLGoToURL* LinkGoToURL() const;
  TSClass_SLGetPortalReport* LinkGetPortalReport() const;
  TSClass_SLShowDocument* LinkShowDocument() const;
  String HREFMacro() const { return GetPVString(7); }
  void SetHREFMacro(const String& v) { SetPVString(7, v); }
  TSClass_SLGetPortalData* LinkGetPortalData() const;

  // Builds action, parameters and link attribute of the link (every text
  // resolved for text macros first) and, for a go-to-page link, its target
  // page; true when parameters were produced.
  bool GetLinkParams(TSLLinkParams& SLLinkParams, const String& ActFrameObjectID,
                     TSClass_TableStructure* TableStructure, TSClass_Record* DS, TSClass_StavixObject* StavixObject,
                     const TSLLinkContext& Context = TSLLinkContext()) const;
  // Adds the names of the record fields the link's texts use (":" as ".").
  void AddQueryFieldNames(std::vector<String>& List) const;
  // Go-to-page only for a link of a variable text element.
  bool LinkTypeAvailable(TSLinkType ALinkType) const;
  // The target layout of a portal-page or portal-data link.
  bool GetDestinationLayout(String& Name) const;
  // The page a go-to-page link leads to (at least 1, at most the last page),
  // by the element's page information and the link map; false when the
  // element answers no page information.
  bool GoToPageTarget(const TSLLinkContext& Context, int32_t& Target) const;
};

// The portal option of a text element: 1 TextRenderType.
class TSClass_SLTextRenderOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_SLTextRenderOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  uint16_t GetClassChangeMsg() const override { return 203; }

  TTextRenderType TextRenderType() const { return TTextRenderType(GetPVByte(1)); }
  void SetTextRenderType(TTextRenderType v) { SetPVByte(1, uint8_t(v)); }
};

// Adds the portal link classes, the conditional links, the quick-view
// settings of links, the text render options and the link map classes to
// the class registry (once).
void AddPortalLinkClasses();

}  // namespace stavix
