#include "layouts/TS_GraphicPortal.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/ExtIniFile.h"
#include "core/StavixIOUtils.h"
#include "core/Variant.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_ObjectFrame.h"
#include "objectmanager/TS_Databases.h"
#include "queries/TS_SQQueries.h"
#include "service/TS_HTTP_RequestWorker.h"

namespace stavix {

namespace {

const char16_t* const kPortalCRLF = u"\r\n";

// "The object frames cannot be bound: no database registry is available."
constexpr uint16_t kPortalMsgNoDatabaseRegistry = 61180;

// A whole number of the request; nullopt when the text is not one.
bool PortalParseInt(const String& text, int32_t& value) {
  int64_t v = 0;
  if (text.empty() || !TryStrToInt64(Ext_Str::Trim(text), v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

int32_t PortalIntOr(const String& text, int32_t fallback) {
  int32_t v = 0;
  return PortalParseInt(text, v) ? v : fallback;
}

String PortalHex2(int32_t v) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  String s;
  s += kDigits[(v >> 4) & 0xF];
  s += kDigits[v & 0xF];
  return s;
}

String PortalReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EStavixError::CreateResFmt(3692, {FromUtf8(path)});
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return FromUtf8(raw);
}

// The top-level object frames of the document in element order.
std::vector<TSClass_GraphicGroup*> PortalTopLevelFrames(const TSClass_Graphic& doc) {
  std::vector<TSClass_GraphicGroup*> frames;
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    const TSClass_GraphicBasic* basic = e ? e->Basic() : nullptr;
    if (!basic || (basic->Ident() != SLOT_SObjectFrame && basic->Ident() != SLOT_MObjectFrame)) continue;
    if (auto* frame = dynamic_cast<TSClass_GraphicGroup*>(e)) frames.push_back(frame);
  }
  return frames;
}

// Opens the request's database through the application's registry and runs
// the frame's master frame query with the request. The login never appears
// in an error.
void PortalBindFrame(TSClass_GraphicGroup& frame, const TSO_PortalData& PortalData) {
  TSClass_Databases* registry = FrameDatabaseRegistry();
  if (!registry) throw EStavixError::CreateResFmt(kPortalMsgNoDatabaseRegistry, {});
  TPJO_Database* db =
      registry->WebServiceDataBaseNeeded(PortalData.DataBase, PortalData.UserName, !PortalData.ClientCall,
                                         PortalData.Password);
  if (PortalData.Scale > 0) frame.SetScale(PortalData.Scale);
  frame.DATA_ExecuteMasterFrameQuery(db, &PortalData);
}

}  // namespace

// ---------------------------------------------------------------- link map

String TPortalLinkMap::GetHTML(bool CreateNULLMap) const {
  if (Empty() && !CreateNULLMap) return String();
  String html = u"<MAP NAME=\"LinkMap\">";
  html += kPortalCRLF;
  if (Empty()) html += u"  <AREA SHAPE=RECT COORDS=\"0,0,1,1\" HREF=\"NULL\">";
  html += u"</MAP>";
  html += kPortalCRLF;
  return html;
}

void TPortalLinkMap::CheckPageNumber(int32_t GraphicPageCount) {
  if (PageNumber <= 0 || PageNumber > GraphicPageCount) PageNumber = 1;
}

// ---------------------------------------------------------------- request data

void TSO_PortalData::InitFromParams(const TMemIniFile& Params) {
  DataBase = Params.ReadString(u"Database", u"Name", String());
  UserName = Params.ReadString(u"Database", u"Username", String());
  Password = Params.ReadString(u"Database", u"Password", String());
  const auto prefixed = [&Params](const String& section, const String& prefix) {
    std::vector<String> lines, values;
    Params.ReadSectionValues(section, lines);
    for (const String& line : lines) {
      const size_t eq = line.find(u'=');
      if (eq == String::npos || !StartsWithText(StringView(line).substr(0, eq), prefix)) continue;
      values.push_back(line.substr(eq + 1));
    }
    return values;
  };
  std::vector<String> ids = prefixed(u"Objects", u"ObjectID");
  ObjectIDs.insert(ObjectIDs.end(), ids.begin(), ids.end());
  for (const String& value : prefixed(u"QueryParams", u"Query")) {
    const char16_t sep = value.find(u'~') != String::npos ? u'~' : u'+';
    std::vector<String> parts;
    size_t start = 0;
    for (;;) {
      const size_t at = value.find(sep, start);
      parts.push_back(value.substr(start, at == String::npos ? String::npos : at - start));
      if (at == String::npos) break;
      start = at + 1;
    }
    if (value.empty() || parts.empty()) continue;
    TSO_PortalQuery q;
    q.QueryName = parts.front();
    q.QueryParams.assign(parts.begin() + 1, parts.end());
    PortalQueries.push_back(std::move(q));
  }
  std::vector<String> ql = prefixed(u"QLConfigs", u"QLConfig");
  QLConfigs.insert(QLConfigs.end(), ql.begin(), ql.end());
  VersionName = Params.ReadString(u"Params", u"VersionName", String());
  Scale = PortalIntOr(Params.ReadString(u"Params", u"Scale", String()), 0);
  DocumentName = Params.ReadString(u"DOCUMENT", u"Name", String());
}

void TSO_PortalData::InitFromRequestString(const String& Request) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(Request);
  InitFromParams(ini);
}

bool TSO_PortalData::ObjectIsSelectedSOMObject(const String& Request) {
  TSO_PortalData data;
  data.InitFromRequestString(Request);
  return !data.ObjectIDs.empty() && SameText(data.ObjectIDs.front(), u"SelectedSOMObject");
}

void TSO_PortalData::AssignPortalData(const TSO_PortalData& Source) {
  DataBase = Source.DataBase;
  UserName = Source.UserName;
  Password = Source.Password;
  VersionName = Source.VersionName;
  Scale = Source.Scale;
  PortalQueries = Source.PortalQueries;
  ObjectIDs.insert(ObjectIDs.end(), Source.ObjectIDs.begin(), Source.ObjectIDs.end());
  QLConfigs.insert(QLConfigs.end(), Source.QLConfigs.begin(), Source.QLConfigs.end());
}

// ---------------------------------------------------------------- web values

TPortalWebValues PortalWebValues(const TSClass_Graphic& doc) {
  TPortalWebValues v;
  const auto* ext = doc.GetChild<TSClass_GraphicExtConfig>(11);
  const TSClass_SLGraphicWebConfig* web = ext ? ext->WebConfig() : nullptr;
  if (!web) return v;
  v.Resolution = web->Resolution();
  v.RefreshIntervall = web->RefreshIntervall();
  v.BKColor = web->BKColor();
  v.HTMLTemplateFile = web->HTMLTemplateFile();
  v.ImageType = web->PortalImageType();
  v.ImageAlign = web->ImageAlign();
  return v;
}

// ---------------------------------------------------------------- portal

int32_t TGraphicPortal::PageCount() const { return doc_.PageCount(); }

void TGraphicPortal::PORTAL_PrepareLayout(const String& RequestParams, bool LoadLayout, bool ClientRequest,
                                          TS_Stavix* SOMNode) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  if (LoadLayout) doc_.LoadFromFileExt(ini.ReadString(u"Params", u"LAYOUT", String()));

  linkMap_.Service = ini.ReadString(u"Params", u"Service", String());
  linkMap_.ServiceQuery = ini.ReadString(u"Params", u"ServiceQuery", String());
  linkMap_.TmpImageFileName = ini.ReadString(u"Params", u"TmpImageFileName", String());
  if (ini.ReadString(u"Params", u"EncodeURL", u"1") == u"0") linkMap_.EncodeURL = false;
  linkMap_.Portal = PortalIntOr(ini.ReadString(u"Params", u"PORTAL", String()), 0);
  if (ini.ReadString(u"Params", u"IMAGEONLY", u"0") == u"1") linkMap_.CreateImageOnly = true;

  // The image parameter is always encoded: the service decodes it when the
  // browser fetches the image. The encoded text may hold any printable
  // character ("&", "#", quotes), so it is percent-encoded for the URL and
  // the HTML attribute.
  linkMap_.ImageURL =
      linkMap_.Service + u"/getportalfile?" +
      FromUtf8(PercentEncode(Ext_Str::EncodeLinkParam(u"PORTAL=" + IntToStr(linkMap_.Portal) + u"&FILE=" +
                                                      ExtractFileName(linkMap_.TmpImageFileName))));

  int32_t page = 0;
  linkMap_.PageNumber = PortalParseInt(ini.ReadString(u"Params", u"PageNumber", String()), page) && page > 0 ? page : 1;

  linkMap_.Resolution = PortalWebValues(doc_).Resolution;
  int32_t res = 0;
  if (PortalParseInt(ini.ReadString(u"Params", u"Resolution", String()), res) && res >= 50 && res <= 5000)
    linkMap_.Resolution = res;

  TSO_PortalData data;
  data.InitFromParams(ini);
  data.ClientCall = ClientRequest;
  data.SOMNode = SOMNode;
  PORTAL_DataToLayout(data);
}

bool TGraphicPortal::PORTAL_DataToLayout(const TSO_PortalData& PortalData) {
  doc_.ExceptionStack.clear();
  const std::vector<TSClass_GraphicGroup*> frames = PortalTopLevelFrames(doc_);
  bool boundMultiFrame = false;
  if (doc_.IsLayout()) {
    for (TSClass_GraphicGroup* frame : frames) frame->ClearData(nullptr, true);
    // PENDING(layouts): the request's quick-view settings are applied to the
    // document here once the quick-view configuration exists; until then
    // none applies.
    doc_.SetCOM_VersionName(PortalData.VersionName);
    for (TSClass_GraphicGroup* frame : frames) {
      const bool multi = frame->Basic()->Ident() == SLOT_MObjectFrame;
      const TSClass_SQSingleQueries* queries = frame->FrameQueries();
      if (multi && PortalData.ObjectIDs.empty() && (!queries || queries->Count() == 0)) continue;
      if (multi) boundMultiFrame = true;
      try {
        PortalBindFrame(*frame, PortalData);
      } catch (const std::exception&) {
        if (PortalData.ClientCall) throw;
        // the configuration may have changed since the registry was filled
        frame->ClearData(nullptr, true);
        if (TSClass_Databases* registry = FrameDatabaseRegistry()) registry->RefreshConfigDataBases();
        PortalBindFrame(*frame, PortalData);
      }
    }
  } else {
    if (!PortalData.PortalQueries.empty())
      for (TSClass_GraphicGroup* frame : frames) {
        frame->DATA_PortalParamsToFrameQueries(&PortalData);
        if (auto* data = dynamic_cast<ILayoutObjectFrame*>(frame)) data->RefreshData(false);
      }
    // PENDING(layouts): the request's quick-view settings are applied here as
    // well once the quick-view configuration exists.
  }
  if (!doc_.ExceptionStack.empty()) {
    String text;
    for (const String& line : doc_.ExceptionStack) {
      if (!text.empty()) text += kPortalCRLF;
      text += line;
    }
    throw EStavixError(0, text, TStavixErrorCategorie::EC_LayoutEngine_Error);
  }
  doc_.SetGRLPagesC();
  PORTAL_GetLinkMapFullPage();
  return boundMultiFrame;
}

void TGraphicPortal::PORTAL_SetLinkMapParams() {
  const TPortalWebValues web = PortalWebValues(doc_);
  linkMap_.Resolution = web.Resolution;
  linkMap_.ImageType = web.ImageType;
}

void TGraphicPortal::PORTAL_GetLinkMap(int32_t /*W*/, int32_t /*H*/) {
  linkMap_.Clear();
  if (!doc_.PortalEnabled()) return;
  PORTAL_SetLinkMapParams();
  // PENDING(layouts): every top-level element adds its clickable areas for
  // the world system that fits the page onto 0, 0, W, H; until then none.
}

void TGraphicPortal::PORTAL_GetLinkMapFullPage() {
  TGraphicDocumentOutput out(doc_);
  PORTAL_GetLinkMap(out.PageWidth(), out.PageHeight());
}

String TGraphicPortal::PORTAL_RenderDivs(int32_t /*W*/, int32_t /*H*/) {
  // PENDING(layouts): text elements answer their positioned HTML blocks;
  // until then no element has one.
  return String();
}

void TGraphicPortal::PORTAL_WritePageImage(int32_t& W, int32_t& H) {
  if (linkMap_.TmpImageFileName.empty()) return;
  // The request names the file: it may only lie in the service's temporary folder.
  CheckServiceTempFile(linkMap_.TmpImageFileName);
  TGraphicDocumentOutput doc(doc_);
  TSClass_GraphicOutput out(doc);
  int32_t w = 0, h = 0;
  const Bytes data =
      linkMap_.ImageType == spimt_jpg
          ? out.GetJPGStream(linkMap_.PageNumber, linkMap_.Resolution, linkMap_.Compression, SLDT_HTML, w, h)
          : out.GetPNGStream(linkMap_.PageNumber, linkMap_.Resolution, linkMap_.Compression, SLDT_HTML, w, h);
  WriteFileAtomic(ToUtf8(linkMap_.TmpImageFileName), data);
  W = w;
  H = h;
}

String TGraphicPortal::PORTAL_GetPortalPage() {
  linkMap_.CheckPageNumber(PageCount());
  int32_t W = 0, H = 0;
  PORTAL_WritePageImage(W, H);
  if (linkMap_.CreateImageOnly) return String();
  const String body = PORTAL_GetPortalPageBody(W, H);
  const TPortalWebValues web = PortalWebValues(doc_);
  if (web.HTMLTemplateFile.empty())
    return u"<HTML><HEAD><TITLE>Stavix-Portal</TITLE></HEAD>" + String(kPortalCRLF) + body + u"</HTML>" +
           kPortalCRLF;
  // The template comes only from the layout's own folder.
  const String page = PortalReadFileText(doc_.ResolveGraphSourceFile(web.HTMLTemplateFile));
  return Ext_Str::ReplaceAllText(page, u"#STAVIXPORTALPAGECONTENT", body);
}

String TGraphicPortal::PORTAL_GetPortalPageBody(int32_t W, int32_t H) {
  const TPortalWebValues web = PortalWebValues(doc_);
  String body;
  if (web.RefreshIntervall > 0)
    body += u"<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"" + IntToStr(web.RefreshIntervall) + u"\">" + kPortalCRLF;
  body += u"<BODY BGCOLOR=#" + PortalHex2(web.BKColor & 0xFF) + PortalHex2((web.BKColor >> 8) & 0xFF) +
          PortalHex2((web.BKColor >> 16) & 0xFF) + u">" + kPortalCRLF;
  TGraphicDocumentOutput out(doc_);
  out.SetActivePage(linkMap_.PageNumber);
  PORTAL_GetLinkMap(W, H);
  const String map = linkMap_.GetHTML(true);
  body += map;
  const char16_t* align = web.ImageAlign == 1 ? u"LEFT" : web.ImageAlign == 3 ? u"RIGHT" : u"CENTER";
  body += u"<DIV ALIGN=" + String(align) + u">" + kPortalCRLF;
  body += u"  <DIV STYLE=\"POSITION:RELATIVE;WIDTH:" + IntToStr(W) + u"px;HEIGHT:" + IntToStr(H) + u"px;\">" +
          kPortalCRLF;
  body += u"  <IMG SRC=\"" + linkMap_.ImageURL + u"\" ALT=\"\" WIDTH=\"" + IntToStr(W) + u"\" HEIGHT=\"" +
          IntToStr(H) + u"\" BORDER=\"0\"";
  if (!map.empty()) body += u" USEMAP=\"#LinkMap\"";
  body += u">";
  body += kPortalCRLF;
  body += PORTAL_RenderDivs(W, H);
  body += u"  </DIV>" + String(kPortalCRLF) + u"</DIV>" + kPortalCRLF + u"</BODY>" + kPortalCRLF;
  return body;
}

std::variant<Bytes, int32_t> TGraphicPortal::PORTAL_ProduceImage(const String& RequestParams) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  if (SameText(ini.ReadString(u"Params", u"RESULTTYPE", String()), u"PageCount")) return PageCount();
  const String outFile = ini.ReadString(u"Params", u"OutFileName", String());
  const int32_t imageType = PortalIntOr(ini.ReadString(u"Image", u"ImageType", String()), 11);
  int32_t resolution = PortalIntOr(ini.ReadString(u"Image", u"Resolution", String()), 1000);
  if (resolution <= 0) resolution = 1000;
  const int32_t compression = PortalIntOr(ini.ReadString(u"Image", u"Compression", String()), 70);
  int32_t page = PortalIntOr(ini.ReadString(u"Params", u"PageNumber", String()), 1);
  if (page <= 0) page = 1;
  TGraphicDocumentOutput doc(doc_);
  TSClass_GraphicOutput out(doc);
  return out.GetImageData(outFile, imageType, resolution, compression, page);
}

Bytes TGraphicPortal::PORTAL_ProduceData(const String& RequestParams) {
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(RequestParams, true, false, nullptr);
  // PENDING(layouts): the first report table of the first object frame is
  // written as JSON ("Dataformat" 2 or json) or CSV; until frames and report
  // tables exist nothing is written, which is answered with 4614.
  throw EStavixError::CreateRes(4614);
}

}  // namespace stavix
