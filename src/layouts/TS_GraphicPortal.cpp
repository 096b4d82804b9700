/*
 * Turns a request, given as INI text, into a bound layout and then into an HTML page, an image,
 * report data, element text or a folder of static pages. The text is parsed into a TSO_PortalData,
 * PORTAL_PrepareLayout puts its page, image and link settings into the document's LinkMapItems,
 * and PORTAL_DataToLayout binds the frames, applies the quick-view values and recounts the pages.
 * Rendering reads its settings from LinkMapItems, which belongs to the document and not to the
 * portal object, so preparing must come first. Links run the other way:
 * PORTAL_ClientPrepareRequest turns a link back into request lines, which the layout check and the
 * static export use for target layouts.
 */
#include "layouts/TS_GraphicPortal.h"

#include "layouts/TS_LayoutList.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/ExtIniFile.h"
#include "core/StavixIOUtils.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/Variant.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicElementarData.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_GraphicDraw.h"
#include "layouts/TS_GraphicGroup.h"
#include "layouts/TS_GraphicObjects.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicQVConfig.h"
#include "layouts/TS_GraphicSections.h"
#include "layouts/TS_ObjectFrame.h"
#include "layouts/TS_ReportExport.h"
#include "objectmanager/TS_Databases.h"
#include "queries/TS_SQQueries.h"
#include "service/TS_HTTP_RequestWorker.h"

namespace stavix {

namespace {

const char16_t* const kPortalCRLF = u"\r\n";

// Folder + name; when no file has exactly that name, the one whose name
// differs only in the case of ASCII letters (layouts name their targets
// without regard to case, as "Probe" for "Probe.slo").
String PortalFileInFolder(const String& folder, const String& name) {
  // An exact match wins, so the folder is only searched when the name as given does not exist. An
  // empty folder ends the search at once and returns the bare name.
  const String exact = folder + name;
  if (folder.empty() || FileExists(exact)) return exact;
  // The error code keeps an unreadable folder from throwing: the range is then empty and the name
  // falls through unchanged.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(ToUtf8(folder), ec)) {
    const String candidate = FromUtf8(entry.path().filename().string());
    if (SameText(candidate, name)) return folder + candidate;
  }
  // Nothing matched, so the path as asked for is returned. The caller's load or FileExists test
  // then fails with the name the layout used.
  return exact;
}

// The file of a static page: inside the site folder, or refused.
std::filesystem::path PortalStaticPath(const String& siteFolder, const String& name) {
  namespace fs = std::filesystem;
  // The check works on the path text alone, so the target need not exist yet. With the site
  // "/www/site/", the name "a/../../x" normalizes to "/www/x", its relative path starts with ".."
  // and it is refused. An absolute name is refused separately, because joining it would replace
  // the site folder.
  const fs::path site = fs::path(ToUtf8(siteFolder)).lexically_normal();
  const fs::path base = (site / ToUtf8(name)).lexically_normal();
  const fs::path rel = base.lexically_relative(site);
  if (name.empty() || rel.empty() || *rel.begin() == fs::path("..") || fs::path(ToUtf8(name)).is_absolute())
    throw EStavixError::CreateResFmt(61140, {name});
  return base;
}

// The top-level elements, taken before a walk.
std::vector<TSClass_GraphicElementar*> PortalTopLevel(const TSClass_Graphic& doc) {
  // The list is a copy of the pointers without null entries, so a walk does not depend on the
  // object list staying unchanged. The elements remain owned by the document.
  std::vector<TSClass_GraphicElementar*> list;
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  if (!objects) return list;
  for (int i = 0; i < objects->Count(); ++i)
    if (TSClass_GraphicElementar* e = objects->Element(i)) list.push_back(e);
  return list;
}
// "The object frames cannot be bound: no database registry is available."
constexpr uint16_t kPortalMsgNoDatabaseRegistry = 61180;

// A whole number of the request; nullopt when the text is not one.
bool PortalParseInt(const String& text, int32_t& value) {
  // Parsing in 64 bits lets a number outside the 32-bit range be refused instead of wrapped:
  // "4294967297" would otherwise become 1. On failure the caller's value is left as it was.
  int64_t v = 0;
  if (text.empty() || !TryStrToInt64(Ext_Str::Trim(text), v) || v < INT32_MIN || v > INT32_MAX) return false;
  value = int32_t(v);
  return true;
}

// Empty, malformed and out-of-range texts all give the fallback, so the caller cannot tell them
// apart.
int32_t PortalIntOr(const String& text, int32_t fallback) {
  int32_t v = 0;
  return PortalParseInt(text, v) ? v : fallback;
}

// Only the low byte is shown, always as two digits: 10 gives "0A" and 171 gives "AB".
String PortalHex2(int32_t v) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  String s;
  s += kDigits[(v >> 4) & 0xF];
  s += kDigits[v & 0xF];
  return s;
}

// True when the bytes are well-formed UTF-8.
bool PortalIsUtf8(std::string_view s) {
  // Each lead byte sets how many continuation bytes must follow. "C3 A9" passes with one extra
  // byte and moves on by two, while the ANSI byte E9 followed by a space fails, since a space is
  // no continuation byte. A sequence cut off at the end fails too, and an empty text passes.
  for (size_t i = 0; i < s.size();) {
    const uint8_t c = uint8_t(s[i]);
    int extra = 0;
    if (c >= 0xC2 && c <= 0xDF)
      extra = 1;
    else if (c >= 0xE0 && c <= 0xEF)
      extra = 2;
    else if (c >= 0xF0 && c <= 0xF4)
      extra = 3;
    else if (c >= 0x80)
      return false;
    for (int k = 1; k <= extra; ++k)
      if (i + size_t(k) >= s.size() || (uint8_t(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
    i += size_t(extra) + 1;
  }
  return true;
}

// A text file as it is, its line breaks untouched: a byte-order mark names
// its encoding; without one, bytes that are UTF-8 are read as UTF-8 and any
// others in the ANSI code page (templates written by older editors).
String PortalReadFileText(const std::string& path) {
  // Binary mode keeps the line breaks and the byte-order mark as they are stored.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EStavixError::CreateResFmt(3692, {FromUtf8(path)});
  const std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string_view s(raw);
  if (s.starts_with("\xEF\xBB\xBF")) return FromUtf8(s.substr(3));
  // UTF-16 is put together byte by byte, independent of the machine's byte order. "FF FE 41 00"
  // takes 41 as the low byte and gives "A", as does "FE FF 00 41" with the roles swapped. An odd
  // last byte is dropped.
  if (s.starts_with("\xFF\xFE") || s.starts_with("\xFE\xFF")) {
    const bool le = s[0] == '\xFF';
    String text;
    for (size_t i = 2; i + 1 < s.size(); i += 2)
      text.push_back(char16_t(uint8_t(s[le ? i : i + 1]) | (uint8_t(s[le ? i + 1 : i]) << 8)));
    return text;
  }
  return PortalIsUtf8(s) ? FromUtf8(s) : Ext_Str::AnsiToWide(s, false);
}

// The top-level object frames of the document in element order.
std::vector<TSClass_GraphicGroup*> PortalTopLevelFrames(const TSClass_Graphic& doc) {
  // Element order matters to callers that stop at the first frame of a kind. The pointers are
  // borrowed from the document.
  std::vector<TSClass_GraphicGroup*> frames;
  const TSClass_GraphicObjects* objects = doc.GraphicObjects();
  for (int i = 0; objects && i < objects->Count(); ++i) {
    TSClass_GraphicElementar* e = objects->Element(i);
    const TSClass_GraphicBasic* basic = e ? e->Basic() : nullptr;
    if (!basic || (basic->Ident() != SLOT_SObjectFrame && basic->Ident() != SLOT_MObjectFrame)) continue;
    // the frames of a section's objects are bound by their section
    if (e->ElementInSectionObjectLayer()) continue;
    // The slot number alone does not prove the C++ type, so an element that is no group is left
    // out.
    if (auto* frame = dynamic_cast<TSClass_GraphicGroup*>(e)) frames.push_back(frame);
  }
  return frames;
}

// True when an element (at any depth of the groups) stopped its page
// calculation at the page limit: its document holds the pages made so far,
// which are no answer.
const TSClass_GraphicElementar* PortalPageLimitReached(const TSClass_GraphicObjects* objects) {
  // Depth first, the first element at the limit is returned. A null list ends the recursion, and
  // nullptr means that no element stopped early.
  for (int i = 0; objects && i < objects->Count(); ++i) {
    const TSClass_GraphicElementar* e = objects->Element(i);
    if (!e) continue;
    if (e->CalcError == TSClass_GraphicElementar::kCalcErrorPageLimit) return e;
    if (const TSClass_GraphicElementar* m = PortalPageLimitReached(TSClass_GraphicObjects::GroupMembers(e))) return m;
  }
  return nullptr;
}

// The error of that element: the page limit and what the element suggests.
EStavixError PortalPageLimitError(const TSClass_GraphicElementar& Element) {
  TSL_ProblemInfo info;
  Element.GetProblemInfo(info);
  // The element's own suggestion is used only when the problem it reports is the page limit
  // itself, 1191. For another problem, or without a suggestion, the general text 1188 is added.
  const uint16_t solution = info.TheProblem == 1191 && info.TheLoesung != 0 ? info.TheLoesung : 1188;
  return EStavixError(1191, GetMessage(1191) + kPortalCRLF + GetMessage(solution),
                      TStavixErrorCategorie::EC_LayoutEngine_Error);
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
  // The scale is set before the query runs. Zero, which also stands for a missing or unreadable
  // scale, and negative values leave the frame's own scale alone.
  if (PortalData.Scale > 0) frame.SetScale(PortalData.Scale);
  frame.DATA_ExecuteMasterFrameQuery(db, &PortalData);
}

}  // namespace

// ---------------------------------------------------------------- request data

void TSO_PortalData::InitFromParams(const TMemIniFile& Params) {
  // The single values are replaced, while object IDs, queries and quick-view lines are appended to
  // what is already there. ClientCall and SOMNode are not part of the text; the caller sets them.
  DataBase = Params.ReadString(u"Database", u"Name", String());
  UserName = Params.ReadString(u"Database", u"Username", String());
  Password = Params.ReadString(u"Database", u"Password", String());
  // Collects the values of all keys that start with the prefix, so "ObjectID1" and "ObjectID2"
  // both count, in the order of the section's lines and not by their number. Only the first "="
  // splits a line; later ones stay in the value.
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
    // A "~" anywhere makes it the only separator, so parameters may then contain "+".
    // "Sales~A+B~2" gives the query "Sales" with "A+B" and "2", while "Sales+5" gives "Sales" with
    // "5".
    const char16_t sep = value.find(u'~') != String::npos ? u'~' : u'+';
    std::vector<String> parts;
    size_t start = 0;
    // Empty parts are kept because parameters count by position: "Q~~3" gives an empty first
    // parameter and "3" as the second.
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
  // Zero means that the request names no usable scale; PortalBindFrame then sets none.
  Scale = PortalIntOr(Params.ReadString(u"Params", u"Scale", String()), 0);
  DocumentName = Params.ReadString(u"DOCUMENT", u"Name", String());
}

void TSO_PortalData::InitFromRequestString(const String& Request) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(Request);
  InitFromParams(ini);
}

// Only the first object ID decides, compared without regard to case. The request is parsed into a
// temporary, so this object's data stays untouched.
bool TSO_PortalData::ObjectIsSelectedSOMObject(const String& Request) {
  TSO_PortalData data;
  data.InitFromRequestString(Request);
  return !data.ObjectIDs.empty() && SameText(data.ObjectIDs.front(), u"SelectedSOMObject");
}

// The queries are replaced, but object IDs and quick-view lines are added to the existing ones, so
// assigning the same source twice lists them twice. DocumentName, ClientCall and SOMNode keep
// their own values.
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
  // A layout without a web configuration gives the defaults of TPortalWebValues, so callers need
  // no check of their own.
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

TSClass_LinkMapItems& TGraphicPortal::LinkMapItems() { return doc_.LinkMapItems(); }
const TSClass_LinkMapItems& TGraphicPortal::LinkMapItems() const { return doc_.LinkMapItems(); }

void TGraphicPortal::PORTAL_PrepareLayout(const String& RequestParams, bool LoadLayout, bool ClientRequest,
                                          TS_Stavix* SOMNode) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  // Loading comes first because the link settings below are stored in the document and the default
  // resolution comes from its web configuration. Without LoadLayout the document already loaded is
  // used.
  if (LoadLayout) doc_.LoadFromFileExt(ini.ReadString(u"Params", u"LAYOUT", String()));

  LinkMapItems().Service = ini.ReadString(u"Params", u"Service", String());
  LinkMapItems().ServiceQuery = ini.ReadString(u"Params", u"ServiceQuery", String());
  LinkMapItems().TmpImageFileName = ini.ReadString(u"Params", u"TmpImageFileName", String());
  // This flag is only ever switched off here and CreateImageOnly only switched on. A missing key
  // leaves either flag as it was.
  if (ini.ReadString(u"Params", u"EncodeURL", u"1") == u"0") LinkMapItems().EncodeURL = false;
  LinkMapItems().Portal = PortalIntOr(ini.ReadString(u"Params", u"PORTAL", String()), 0);
  if (ini.ReadString(u"Params", u"IMAGEONLY", u"0") == u"1") LinkMapItems().CreateImageOnly = true;

  // The image parameter is always encoded: the service decodes it when the
  // browser fetches the image. The encoded text may hold any printable
  // character ("&", "#", quotes), so it is percent-encoded for the URL and
  // the HTML attribute.
  LinkMapItems().ImageURL =
      LinkMapItems().Service + u"/getportalfile?" +
      FromUtf8(PercentEncode(Ext_Str::EncodeLinkParam(u"PORTAL=" + IntToStr(LinkMapItems().Portal) + u"&FILE=" +
                                                      ExtractFileName(LinkMapItems().TmpImageFileName))));

  // Texts such as "0", "-2" or "abc" give page 1. The upper bound cannot be tested yet, since the
  // page count is known only after binding; PORTAL_GetPortalPage has the number checked against it
  // later.
  int32_t page = 0;
  LinkMapItems().PageNumber = PortalParseInt(ini.ReadString(u"Params", u"PageNumber", String()), page) && page > 0 ? page : 1;

  // The web configuration supplies the resolution, and the request replaces it only within 50 to
  // 5000: 300 is taken, while 49 or 6000 keep the configured value.
  LinkMapItems().Resolution = PortalWebValues(doc_).Resolution;
  int32_t res = 0;
  if (PortalParseInt(ini.ReadString(u"Params", u"Resolution", String()), res) && res >= 50 && res <= 5000)
    LinkMapItems().Resolution = res;

  // ClientCall and SOMNode are set after parsing and come from the caller, not from the request
  // text. ClientCall decides whether a failed binding is tried again.
  TSO_PortalData data;
  data.InitFromParams(ini);
  data.ClientCall = ClientRequest;
  data.SOMNode = SOMNode;
  PORTAL_DataToLayout(data);
}

namespace {

// The request's quick-view lines go to the controls of the request's copy of
// the layout, and every control passes its values to its handlers. The
// controls first take the values the elements hold now: a control prepared
// from the stored layout would write the stored values back over what the
// binding set (the request's scale); only the request's own lines change them.
void PortalApplyQuickView(TSClass_Graphic& Doc, const TSO_PortalData& PortalData) {
  TSClass_GraphicQVConfig* qv = Doc.QVConfig();
  TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
  if (!classes) {
    // With no quick-view classes there is nothing to take the values, so each requested line is
    // reported instead of being lost silently.
    for (const String& line : PortalData.QLConfigs) ReportQuickViewSettingLeftOut(line);
    return;
  }
  // a layout that was not calculated after loading has no controls yet
  if (classes->Count() > 0 && classes->QVConfigs() && classes->QVConfigs()->Count() == 0)
    Doc.QView_RefreshClasses();
  else
    Doc.QView_PrepareClasses();
  // The request's lines go in after the controls hold the current values, and before these are
  // passed on to the graphic; in another order they would be overwritten or come too late.
  classes->SetPortalParams(PortalData.QLConfigs);
  Doc.QView_AllParamsToGraphic();
}

}  // namespace

// Binds the request's data to the document and returns whether a multi-object frame was bound. The
// order is fixed: frames, quick-view values, sections, collected errors, page count, page limit.
// Errors are thrown, so a return means that all of these steps were passed.
bool TGraphicPortal::PORTAL_DataToLayout(const TSO_PortalData& PortalData) {
  // The stack is emptied first, because whatever it holds after binding fails the request; entries
  // from an earlier run would fail this one.
  doc_.ExceptionStack.clear();
  const std::vector<TSClass_GraphicGroup*> frames = PortalTopLevelFrames(doc_);
  bool boundMultiFrame = false;
  if (doc_.IsLayout()) {
    // All frames are cleared before the first one is bound, and the version name is set before any
    // query runs.
    for (TSClass_GraphicGroup* frame : frames) frame->ClearData(nullptr, true);
    doc_.SetCOM_VersionName(PortalData.VersionName);
    for (TSClass_GraphicGroup* frame : frames) {
      const bool multi = frame->Basic()->Ident() == SLOT_MObjectFrame;
      const TSClass_SQSingleQueries* queries = frame->FrameQueries();
      // A multi-object frame with neither requested object IDs nor queries of its own has nothing
      // to select by, so it stays empty and does not count as bound.
      if (multi && PortalData.ObjectIDs.empty() && (!queries || queries->Count() == 0)) continue;
      if (multi) boundMultiFrame = true;
      try {
        PortalBindFrame(*frame, PortalData);
      } catch (const std::exception&) {
        // A client call reports the first failure at once. A service call clears what the failed
        // attempt left, refreshes the configured databases and tries exactly once more; a second
        // failure leaves this method.
        if (PortalData.ClientCall) throw;
        // the configuration may have changed since the registry was filled
        frame->ClearData(nullptr, true);
        if (TSClass_Databases* registry = FrameDatabaseRegistry()) registry->RefreshConfigDataBases();
        PortalBindFrame(*frame, PortalData);
      }
    }
    // The request's quick-view values come after the binding: the request's
    // scale (100 when it names none) would otherwise undo a vertical-scale
    // control the request names.
    PortalApplyQuickView(doc_, PortalData);
  } else {
    // A document that is not a layout keeps its data. Only when the request brings queries are
    // their parameters passed to the frames and the frames refreshed; no database is opened here.
    if (!PortalData.PortalQueries.empty())
      for (TSClass_GraphicGroup* frame : frames) {
        frame->DATA_PortalParamsToFrameQueries(&PortalData);
        if (auto* data = dynamic_cast<ILayoutObjectFrame*>(frame)) data->RefreshData(false);
      }
    PortalApplyQuickView(doc_, PortalData);
  }
  if (IGraphicSectionModels* sections = GraphicSectionModels(); sections && doc_.IsLayout() &&
                                                                 sections->HasSectionObjects(doc_)) {
    // the sections find their projects in the request's database
    if (!PortalData.DataBase.empty()) {
      TSClass_Databases* registry = FrameDatabaseRegistry();
      if (!registry) throw EStavixError::CreateResFmt(kPortalMsgNoDatabaseRegistry, {});
      registry->WebServiceDataBaseNeeded(PortalData.DataBase, PortalData.UserName, !PortalData.ClientCall,
                                         PortalData.Password);
    }
    sections->RefreshSections(doc_);
  }
  // Errors gathered during binding are joined, one per line, into a single exception. This happens
  // before the pages are counted, so a partly bound layout gives no result.
  if (!doc_.ExceptionStack.empty()) {
    String text;
    for (const String& line : doc_.ExceptionStack) {
      if (!text.empty()) text += kPortalCRLF;
      text += line;
    }
    throw EStavixError(0, text, TStavixErrorCategorie::EC_LayoutEngine_Error);
  }
  // The page count follows the binding; it rebuilds the full-page link map.
  doc_.SetGRLPagesC();
  // A drawing that needs more pages than it may have fails the request (the
  // request's scale or the data make it so) before anything is drawn.
  if (const TSClass_GraphicElementar* full = PortalPageLimitReached(doc_.GraphicObjects()))
    throw PortalPageLimitError(*full);
  return boundMultiFrame;
}

// This overwrites the resolution that PORTAL_PrepareLayout may have taken from the request, so
// anything that needs the requested one must run before it.
void TGraphicPortal::PORTAL_SetLinkMapParams() {
  const TPortalWebValues web = PortalWebValues(doc_);
  LinkMapItems().Resolution = web.Resolution;
  LinkMapItems().ImageType = web.ImageType;
}

// Fits the page, centred, into W by H pixels. The link map and the divs both use this mapping with
// the same size, which keeps them in line with each other and with the image.
TWO_System TGraphicPortal::LinkMapWorld(int32_t W, int32_t H) const {
  TGraphicDocumentOutput out(doc_);
  return TWO_System(0, out.PageHeight(), out.PageWidth(), 0, 0, H, W, 0, true, FitType::Center);
}

void TGraphicPortal::PORTAL_GetLinkMap(int32_t W, int32_t H) {
  TSClass_LinkMapItems& map = LinkMapItems();
  // Clearing comes before the portal test, so a layout with the portal switched off ends with an
  // empty map and not with old items.
  map.ClearItems();
  if (!doc_.PortalEnabled()) return;
  PORTAL_SetLinkMapParams();
  const TWO_System world = LinkMapWorld(W, H);
  for (TSClass_GraphicElementar* e : PortalTopLevel(doc_))
    e->PORTAL_GetLinkMap(world, map);
}

// Taking the page size as the pixel size leaves the items in page units. PORTAL_FindLinkItem and
// PORTAL_DrawLinkRectangles work in these units, so they need this map and not one made for an
// image size.
void TGraphicPortal::PORTAL_GetLinkMapFullPage() {
  TGraphicDocumentOutput out(doc_);
  PORTAL_GetLinkMap(out.PageWidth(), out.PageHeight());
}

TSClass_LinkMapItem* TGraphicPortal::PORTAL_FindLinkItem(const TWO_System& World, TPoint AMousePos) {
  // The mouse position is converted back to page units and rounded to the nearest whole unit, so
  // 12.6 becomes 13 where a plain cast would give 12.
  const TPoint at{int32_t(std::lround(World.ConXW(AMousePos.X))), int32_t(std::lround(World.ConYW(AMousePos.Y)))};
  return LinkMapItems().FindItem(at);
}

void TGraphicPortal::PORTAL_DrawLinkRectangles(gfx::DeviceContext& DrawDC, const TWO_System& World) {
  const TSClass_LinkMapItems& map = LinkMapItems();
  for (int i = 0; i < map.Count(); ++i) {
    const TSClass_LinkMapItem* item = map.Item(i);
    // Only rectangular items are drawn; items of other shapes are passed over.
    if (!item || item->ItemType() != lmitype_rectangle) continue;
    TRect r;
    item->GetRectangle(r);
    World.Rectangle(DrawDC, r);
  }
}

String TGraphicPortal::PORTAL_RenderDivs(int32_t W, int32_t H) {
  const TWO_System world = LinkMapWorld(W, H);
  String divs;
  for (TSClass_GraphicElementar* e : PortalTopLevel(doc_)) divs += e->PORTAL_RenderDiv(world);
  return divs;
}

void TGraphicPortal::PORTAL_WritePageImage(int32_t& W, int32_t& H) {
  // Without a file name nothing is drawn, and W and H keep the caller's values.
  if (LinkMapItems().TmpImageFileName.empty()) return;
  // A file a request names may only lie in the service's temporary folder;
  // the static export names its own files in the site folder.
  if (!staticExport_) CheckServiceTempFile(LinkMapItems().TmpImageFileName);
  TGraphicDocumentOutput doc(doc_);
  TSClass_GraphicOutput out(doc);
  int32_t w = 0, h = 0;
  const Bytes data =
      LinkMapItems().ImageType == spimt_jpg
          ? out.GetJPGStream(LinkMapItems().PageNumber, LinkMapItems().Resolution, LinkMapItems().Compression, SLDT_HTML, w, h)
          : out.GetPNGStream(LinkMapItems().PageNumber, LinkMapItems().Resolution, LinkMapItems().Compression, SLDT_HTML, w, h);
  // The size is handed back only after the file is written, so an exception leaves W and H
  // unchanged.
  WriteFileAtomic(ToUtf8(LinkMapItems().TmpImageFileName), data);
  W = w;
  H = h;
}

// The image is written before the body for two reasons: the body needs its pixel size, and
// building the link map resets the resolution to the configured one, which would lose the
// request's value. StaticPages is the export's list of targets, or null for a live page.
String TGraphicPortal::PORTAL_GetPortalPage(TSClass_LinkMapItems* StaticPages) {
  LinkMapItems().CheckPageNumber(PageCount());
  int32_t W = 0, H = 0;
  PORTAL_WritePageImage(W, H);
  // For an image-only request the written file is the result, and the text stays empty.
  if (LinkMapItems().CreateImageOnly) return String();
  const String body = PORTAL_GetPortalPageBody(W, H, StaticPages);
  const TPortalWebValues web = PortalWebValues(doc_);
  if (web.HTMLTemplateFile.empty())
    return u"<HTML><HEAD><TITLE>Stavix-Portal</TITLE></HEAD>" + String(kPortalCRLF) + body + u"</HTML>" +
           kPortalCRLF;
  // The template comes only from the layout's own folder.
  const String page = PortalReadFileText(doc_.ResolveGraphSourceFile(web.HTMLTemplateFile));
  // The body already brings its own BODY tags, so the template holds the placeholder in their
  // place and supplies everything around them.
  return Ext_Str::ReplaceAllText(page, u"#STAVIXPORTALPAGECONTENT", body);
}

String TGraphicPortal::PORTAL_GetPortalPageBody(int32_t W, int32_t H, TSClass_LinkMapItems* StaticPages) {
  const TPortalWebValues web = PortalWebValues(doc_);
  String body;
  if (web.RefreshIntervall > 0)
    body += u"<META HTTP-EQUIV=\"REFRESH\" CONTENT=\"" + IntToStr(web.RefreshIntervall) + u"\">" + kPortalCRLF;
  // The colour holds red in its lowest byte, while HTML wants red first, so the bytes are written
  // from low to high: 0xFF8040 gives "#4080FF".
  body += u"<BODY BGCOLOR=#" + PortalHex2(web.BKColor & 0xFF) + PortalHex2((web.BKColor >> 8) & 0xFF) +
          PortalHex2((web.BKColor >> 16) & 0xFF) + u">" + kPortalCRLF;
  TGraphicDocumentOutput out(doc_);
  // The page is made active before the link map and the divs are collected, so that both are built
  // with the requested page active.
  out.SetActivePage(LinkMapItems().PageNumber);
  PORTAL_GetLinkMap(W, H);
  const String map = LinkMapItems().GetHTML(StaticPages, true);
  body += map;
  // 1 is left and 3 is right; any other value, 0 included, is centred.
  const char16_t* align = web.ImageAlign == 1 ? u"LEFT" : web.ImageAlign == 3 ? u"RIGHT" : u"CENTER";
  body += u"<DIV ALIGN=" + String(align) + u">" + kPortalCRLF;
  // Relative positioning makes this box the origin for absolutely positioned content inside it,
  // and its size is that of the image, so the divs can be placed over the picture.
  body += u"  <DIV STYLE=\"POSITION:RELATIVE;WIDTH:" + IntToStr(W) + u"px;HEIGHT:" + IntToStr(H) + u"px;\">" +
          kPortalCRLF;
  body += u"  <IMG SRC=\"" + HTMLEscape(LinkMapItems().ImageURL) + u"\" ALT=\"\" WIDTH=\"" + IntToStr(W) + u"\" HEIGHT=\"" +
          IntToStr(H) + u"\" BORDER=\"0\"";
  // The map is referenced only when one was written; an empty map text would leave the reference
  // without a target.
  if (!map.empty()) body += u" USEMAP=\"#LinkMap\"";
  body += u">";
  body += kPortalCRLF;
  body += PORTAL_RenderDivs(W, H);
  body += u"  </DIV>" + String(kPortalCRLF) + u"</DIV>" + kPortalCRLF + u"</BODY>" + kPortalCRLF;
  return body;
}

// Expects a document that is already prepared, since only the output settings are read here. The
// result holds the page count as a number when RESULTTYPE asks for it, and image bytes otherwise.
std::variant<Bytes, int32_t> TGraphicPortal::PORTAL_ProduceImage(const String& RequestParams) {
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  if (SameText(ini.ReadString(u"Params", u"RESULTTYPE", String()), u"PageCount")) return PageCount();
  const String outFile = ini.ReadString(u"Params", u"OutFileName", String());
  const int32_t imageType = PortalIntOr(ini.ReadString(u"Image", u"ImageType", String()), 11);
  // A missing or unreadable resolution gives 1000 through the fallback; the next line does the
  // same for zero and negative numbers.
  int32_t resolution = PortalIntOr(ini.ReadString(u"Image", u"Resolution", String()), 1000);
  if (resolution <= 0) resolution = 1000;
  const int32_t compression = PortalIntOr(ini.ReadString(u"Image", u"Compression", String()), 70);
  // A page that is none of the layout's pages shows page 1, as the portal page does.
  int32_t page = PortalIntOr(ini.ReadString(u"Params", u"PageNumber", String()), 1);
  if (page <= 0 || page > PageCount()) page = 1;
  TGraphicDocumentOutput doc(doc_);
  TSClass_GraphicOutput out(doc);
  return out.GetImageData(outFile, imageType, resolution, compression, page);
}

Bytes TGraphicPortal::PORTAL_ProduceData(const String& RequestParams) {
  // Works on a new document of its own, not on doc_, and frees it on return. It is prepared as a
  // service call, so a failed binding gets its second attempt.
  auto doc = TS_Stavix::CreateRoot<TSClass_Graphic>();
  TGraphicPortal portal(*doc);
  portal.PORTAL_PrepareLayout(RequestParams, true, false, nullptr);
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  const String format = Ext_Str::Trim(ini.ReadString(u"Params", u"Dataformat", String()));
  // "2" or "json" in any case sets the flag; every other value, an empty one included, leaves it
  // false.
  return PortalReportData(*doc, format == u"2" || SameText(format, u"json"));
}

// ---------------------------------------------------------------- text

bool TGraphicPortal::PORTAL_ProduceText(const String& RequestParams, String& AResultText) {
  // False means that no name was given or no element has it, and AResultText is then left alone.
  // When several elements share the name, the first one found supplies the text.
  TExtMemIniFile ini;
  ini.SetStringsFromString(RequestParams);
  const String name = ini.ReadString(u"Params", u"ElementName", String());
  if (name.empty()) return false;
  std::vector<TSClass_GraphicElementar*> found;
  doc_.FindElementsByName(name, found);
  if (found.empty()) return false;
  AResultText = found.front()->PORTAL_RenderText();
  return true;
}

// ---------------------------------------------------------------- client links

bool TGraphicPortal::PORTAL_ClientGetDBFromLayout(TPortalDatabaseLogin& Login) const {
  // The first top-level group that can supply a login ends the search, so element order decides
  // between groups with different databases.
  for (TSClass_GraphicElementar* e : PortalTopLevel(doc_))
    if (const auto* group = dynamic_cast<const IPortalGroupDatabase*>(e))
      if (group->PORTAL_GetGroupDatabase(Login)) return true;
  return false;
}

void TGraphicPortal::PORTAL_ClientPrepareRequest(const TSClass_LinkMapItem& LinkMapItem,
                                                 TSO_LinkJumpItem& JumpItem) const {
  JumpItem.URL = LinkMapItem.FullURL();
  JumpItem.ClientJumpPageNumber = LinkMapItem.ClientJumpPageNumber();
  JumpItem.Hint = LinkMapItem.HintText();
  JumpItem.RequestParams.clear();
  const String& url = JumpItem.URL;
  const auto startsWith = [&url](StringView prefix) { return StartsWithText(url, prefix); };
  // 1 is a portal page, 6 data, 4 a report, 5 a document and 3 any other address. The comparison
  // ignores case, and each prefix includes the "?", so a longer service name does not match.
  JumpItem.LinkType = startsWith(u"/getportalpage?")     ? 1
                      : startsWith(u"/getportaldata?")   ? 6
                      : startsWith(u"/getportalreport?") ? 4
                      : startsWith(u"/showdocument?")    ? 5
                                                         : 3;
  // Any other address is not a service request: its URL is passed on as it is, with no request
  // lines.
  if (JumpItem.LinkType == 3) return;
  const size_t q = url.find(u'?');
  if (q == String::npos) {
    JumpItem.LinkType = 0;
    return;
  }
  const String query = url.substr(q + 1);
  // The link's values travel percent-encoded: decoded once here.
  const std::vector<String> lines = TStavixHTTPRequest::DecodeFormText(ToUtf8(query));
  // Names are compared without regard to case and the first match wins. A missing name gives an
  // empty text, the same as an empty value.
  const auto value = [&lines](StringView name) {
    for (const String& line : lines) {
      const size_t eq = line.find(u'=');
      if (eq != String::npos && SameText(StringView(line).substr(0, eq), name)) return line.substr(eq + 1);
    }
    return String();
  };
  // Every value goes into an INI text: one with a line break is refused.
  TExtMemIniFile ini;
  const auto put = [&ini](const String& section, const String& key, const String& v) {
    ini.WriteString(section, key, CheckCommandValue(v, key));
  };
  // ServiceQuery keeps the query still percent-encoded, exactly as it stood in the link; the other
  // values come from the decoded lines.
  put(u"Params", u"ServiceQuery", query);
  const String folder = ExtractFilePath(doc_.GetClassFileName());
  // With a layout list the target is known by its bare name. Otherwise it is a file beside this
  // layout: "Probe" is looked up as "Probe.SLO" and may be found as "Probe.slo".
  const auto layoutFile = [&](const String& name) {
    return doc_.QVLayoutList ? name : PortalFileInFolder(folder, name + u".SLO");
  };
  switch (JumpItem.LinkType) {
    case 1: {
      put(u"Params", u"EXECUTE", u"ProducePortalPage");
      JumpItem.URL = layoutFile(value(u"LAYOUT"));
      put(u"Params", u"LAYOUT", JumpItem.URL);
      int32_t page = 1;
      // An unreadable number gives 1. Zero and negative numbers pass here and become 1 when
      // PORTAL_PrepareLayout reads them.
      if (!PortalParseInt(value(u"PageNumber"), page)) page = 1;
      put(u"Params", u"PageNumber", IntToStr(page));
      put(u"Params", u"Resolution", u"1000");
      put(u"Params", u"Compression", u"70");
      break;
    }
    case 4: {
      put(u"Params", u"EXECUTE", u"ProducePortalReport");
      // Report lists are looked up in the graph source folder, not beside the layout. When that
      // folder is empty no delimiter is added, so the bare file name results.
      const String source = doc_.GetGraphSourceFolder();
      JumpItem.URL = PortalFileInFolder(source.empty() ? source : IncludeTrailingPathDelimiter(source),
                                        value(u"LAYOUTLIST") + u".SLL");
      put(u"Params", u"LAYOUTLIST", JumpItem.URL);
      put(u"Params", u"REPORTNAME", value(u"REPORTNAME"));
      put(u"Params", u"RESULTTYPE", u"FileName");
      break;
    }
    case 5:
      put(u"Params", u"EXECUTE", u"ShowDocument");
      // The document name is taken from the link unchanged, with no folder and no search.
      JumpItem.URL = value(u"DOCUMENT");
      put(u"Params", u"DOCUMENT", JumpItem.URL);
      break;
    case 6:
      put(u"Params", u"EXECUTE", u"ProducePortalData");
      JumpItem.URL = layoutFile(value(u"LAYOUT"));
      put(u"Params", u"LAYOUT", JumpItem.URL);
      put(u"Params", u"Dataformat", value(u"Dataformat"));
      break;
    default:
      break;
  }
  // The target is opened with the login of this layout. When no group supplies one, the Database
  // section is left out and the target reads empty names.
  TPortalDatabaseLogin login;
  if (PORTAL_ClientGetDBFromLayout(login)) {
    put(u"Database", u"Name", login.Name);
    put(u"Database", u"Username", login.UserName);
    put(u"Database", u"Password", login.Password);
  }
  // These pairs are the prefixes and sections that InitFromParams reads, so the two must change
  // together. The keys keep their numbers: "Query1=Sales~5" goes to QueryParams as it stands, and
  // "Query2" does not overwrite it.
  const std::pair<const char16_t*, const char16_t*> sections[] = {
      {u"ObjectID", u"Objects"}, {u"Query", u"QueryParams"}, {u"QLConfig", u"QLConfigs"}};
  for (const auto& [prefix, section] : sections)
    for (const String& line : lines) {
      const size_t eq = line.find(u'=');
      if (eq == String::npos || !StartsWithText(StringView(line).substr(0, eq), prefix)) continue;
      put(section, line.substr(0, eq), line.substr(eq + 1));
    }
  std::vector<String> text;
  ini.GetStrings(text);
  // Empty lines are dropped; the rest are single INI lines, which a caller joins with line breaks
  // to get a request text again.
  for (String& line : text)
    if (!line.empty()) JumpItem.RequestParams.push_back(std::move(line));
}

// The layout is not loaded here, so doc_ must already hold it. As a client call, a failed binding
// is reported at once and not tried again.
void TGraphicPortal::PORTAL_ClientExecuteRequest(const String& RequestParams, TS_Stavix* SOMNode) {
  PORTAL_PrepareLayout(RequestParams, false, true, SOMNode);
  TGraphicDocumentOutput out(doc_);
  out.SetActivePage(LinkMapItems().PageNumber);
}

void TGraphicPortal::PORTAL_GetMFrameObjectIDs(std::vector<String>& ObjectIDs) const {
  // Only the first top-level multi-object frame supplies IDs; without one the list stays
  // unchanged.
  for (TSClass_GraphicGroup* frame : PortalTopLevelFrames(doc_))
    if (frame->Basic()->Ident() == SLOT_MObjectFrame) {
      frame->GetGroupObjectIDs(ObjectIDs);
      return;
    }
}

void TGraphicPortal::PORTAL_GetPageSizeForPortalResolution(int32_t& PortalW, int32_t& PortalH) const {
  int32_t dpm = 0;
  // The size follows the resolution of the web configuration, not one that a request has set. The
  // middle result is not used.
  doc_.GetMaxExtendSize(PortalWebValues(doc_).Resolution, PortalW, dpm, PortalH);
}

void TGraphicPortal::PORTAL_GetFrameQueryNames(std::vector<String>& QueryNames) const {
  // The outer loop goes over the kinds, so a single-object frame wins even when a multi-object
  // frame comes earlier in the element order. The first match ends the search.
  for (const uint16_t kind : {uint16_t(SLOT_SObjectFrame), uint16_t(SLOT_MObjectFrame)})
    for (TSClass_GraphicElementar* e : PortalTopLevel(doc_)) {
      const auto* frame = dynamic_cast<const IPortalFrameQueryNames*>(e);
      if (!frame || !e->Basic() || e->Basic()->Ident() != kind) continue;
      frame->PORTAL_FrameQueryNames(QueryNames);
      return;
    }
}

// Appends its findings to Protocol and leaves earlier text in place. Links are read from the link
// map as it stands, so it must have been built before. Without a database login the check ends
// with that single message.
void TGraphicPortal::PORTAL_CheckGraphic(String& Protocol) {
  TPortalDatabaseLogin login;
  if (!PORTAL_ClientGetDBFromLayout(login)) {
    Protocol += u"- " + GetMessage(1582);
    return;
  }
  for (TSClass_GraphicElementar* e : PortalTopLevel(doc_)) e->PORTAL_CheckGraphic(Protocol);
  const auto* list = doc_.QVLayoutList ? dynamic_cast<const IPortalLayoutList*>(doc_.QVLayoutList) : nullptr;
  const TSClass_LinkMapItems& map = LinkMapItems();
  for (int i = 0; i < map.Count(); ++i) {
    const TSClass_LinkMapItem* item = map.Item(i);
    if (!item) continue;
    TSO_LinkJumpItem jump;
    PORTAL_ClientPrepareRequest(*item, jump);
    const bool layoutTarget = jump.LinkType == 1 || jump.LinkType == 6;
    // Only links to layouts, data and report lists name a target that can be looked up here;
    // documents and other addresses are skipped.
    if (!layoutTarget && jump.LinkType != 4) continue;
    const String fullURL = item->FullURL();
    if (layoutTarget && doc_.QVLayoutList) {
      // With a layout list the target is looked for by name in that list and not on disk. If the
      // list does not offer the lookup, each such target is reported as missing.
      if (!list || !list->PORTAL_HasLayout(jump.URL))
        Protocol += fullURL + kPortalCRLF + u"- " + GetMessageFmt(3304, {jump.URL}) + kPortalCRLF;
    } else if (!FileExists(jump.URL)) {
      Protocol += fullURL + kPortalCRLF + u"- " + GetMessageFmt(3692, {jump.URL}) + kPortalCRLF;
    }
    // A target that is missing is still loaded for the queries of its link:
    // the protocol also names why it could not be loaded.
    if (!layoutTarget) continue;
    std::vector<String> requested;
    for (const String& line : jump.RequestParams) {
      const size_t eq = line.find(u'=');
      if (eq != String::npos && StartsWithText(StringView(line).substr(0, eq), u"Query")) {
        const String v = line.substr(eq + 1);
        // The separator rule is the one of InitFromParams, and only the query name is kept:
        // "Query1=Sales~5" gives "Sales". Without a separator the whole value is the name.
        const char16_t sep = v.find(u'~') != String::npos ? u'~' : u'+';
        requested.push_back(v.substr(0, v.find(sep)));
      }
    }
    // A link that requests no queries needs no comparison, so its target is not loaded.
    if (requested.empty()) continue;
    try {
      auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
      target->LoadFromFileExt(jump.URL);
      std::vector<String> names;
      TGraphicPortal(*target).PORTAL_GetFrameQueryNames(names);
      for (const String& q : requested) {
        bool known = false;
        // Names are compared without regard to case, and every requested query the target does not
        // offer gets an entry of its own.
        for (const String& n : names) known = known || SameText(n, q);
        if (!known) Protocol += fullURL + kPortalCRLF + u"- " + GetMessageFmt(1581, {q}) + kPortalCRLF;
      }
    } catch (const std::exception& e) {
      // A target that fails to load becomes a protocol entry, and the check goes on with the next
      // link.
      Protocol += fullURL + kPortalCRLF + ExceptionMessage(e) + kPortalCRLF;
    }
  }
}

// ---------------------------------------------------------------- static site

namespace {

// A file that is missing or older than the layout file is written again.
bool PortalStaticNeedsWrite(const std::filesystem::path& target, const String& layoutFile) {
  // Error codes are used instead of exceptions: a time that cannot be read counts as outdated, so
  // the file is written again. Equal times count as current.
  std::error_code ec;
  if (!std::filesystem::exists(target, ec)) return true;
  const auto layoutTime = std::filesystem::last_write_time(ToUtf8(layoutFile), ec);
  if (ec) return true;
  return std::filesystem::last_write_time(target, ec) < layoutTime || ec;
}

}  // namespace

void TGraphicPortal::PORTAL_WriteStaticPage(TSClass_Graphic& Graphic, const String& Name, bool AsHTML) {
  namespace fs = std::filesystem;
  // A static name comes from link values: it stays inside the site folder.
  const fs::path base = PortalStaticPath(siteFolder_, Name);
  // A static name may contain subfolders, which must exist before the image is written.
  fs::create_directories(base.parent_path());
  TGraphicPortal page(Graphic);
  // The file names are built here inside the site folder, so this flag lets PORTAL_WritePageImage
  // skip its test for the service's temporary folder.
  page.staticExport_ = true;
  TSClass_LinkMapItems& map = page.LinkMapItems();
  // The image type is the web configuration's before the file is named.
  if (Graphic.PortalEnabled()) page.PORTAL_SetLinkMapParams();
  const String ext = map.ImageType == spimt_jpg ? u".JPG" : u".PNG";
  // The extension is appended, not exchanged, so a name with a dot such as "a.b" becomes "a.b.PNG"
  // and stays distinct from "a.c.PNG".
  const fs::path image = fs::path(base.string() + ToUtf8(ext));
  const String layoutFile = Graphic.GetClassFileName();
  // An empty name makes PORTAL_WritePageImage skip the drawing, which is how an image that is
  // still current is left alone.
  map.TmpImageFileName = PortalStaticNeedsWrite(image, layoutFile) ? FromUtf8(image.string()) : String();
  map.ImageURL = Name + ext;
  map.EncodeURL = false;
  // This call is needed even for an image-only target, because it writes the image as a side
  // effect; the HTML text is then dropped.
  const String html = page.PORTAL_GetPortalPage(staticPages_.get());
  if (!AsHTML) return;
  // The references are written as ".html": the file takes the same name.
  const fs::path htmlFile = fs::path(base.string() + ".html");
  if (PortalStaticNeedsWrite(htmlFile, layoutFile)) {
    const std::string utf8 = ToUtf8(html);
    WriteFileAtomic(htmlFile.string(), Bytes(utf8.begin(), utf8.end()));
  }
}

// Works through a list of targets: the start layout is written first, and every page written gets
// the list for its links, so it can grow while the loop runs. Each target is marked once handled,
// which keeps layouts that link to each other from being exported without end.
void TGraphicPortal::PORTAL_CreateStaticPages(const String& SiteFolder) {
  TSAction action;
  action.Start(uint16_t(1682), 0, {TSDActionOption::sdaOpt_AllowCancel});
  siteFolder_ = IncludeTrailingPathDelimiter(SiteFolder);
  // The list is handed over from its first owner to a shared pointer that frees it with
  // StavixDeleter. It has to live through the whole export, since it records which targets are
  // done.
  staticPages_ = std::shared_ptr<TSClass_LinkMapItems>(TS_Stavix::CreateRoot<TSClass_LinkMapItems>().release(),
                                                       StavixDeleter());
  if (doc_.PortalEnabled()) PORTAL_SetLinkMapParams();
  // Image-only targets are named with the start layout's image type.
  staticPages_->ImageType = LinkMapItems().ImageType;
  PORTAL_WriteStaticPage(doc_, u"Index", true);
  TSClass_LinkMapItem* start = staticPages_->AddItem(0, 0, 0, 0);
  // The start layout gets an entry under its own dynamic address, so it is listed under the static
  // name "Index". Because it is marked as produced, the loop does not write it a second time.
  start->SetDynamicREF(u"/getportalpage?LAYOUT=" +
                       FromUtf8(PercentEncode(RemoveFileExt(ExtractFileName(doc_.GetClassFileName())))) +
                       u"&PORTAL=0");
  start->SetStaticREF(u"Index");
  start->SetStaticCall(lmisc_html);
  start->SetStaticREFProduced(true);
  while (TSClass_LinkMapItem* item = staticPages_->GetNotExecuted()) {
    // Cancelling ends the loop between two targets; the pages already written stay in the folder.
    if (action.CheckShowHandCancel(true)) break;
    TSO_LinkJumpItem jump;
    PORTAL_ClientPrepareRequest(*item, jump);
    if (!jump.URL.empty()) {
      action.ActionTxt = jump.URL.size() > 40 ? jump.URL.substr(0, 40) : jump.URL;
      if (jump.LinkType == 1) {
        // The name is tested before the target is loaded and bound, so a refused name costs no
        // database work. The returned path is not needed, as PORTAL_WriteStaticPage works it out
        // again.
        PortalStaticPath(siteFolder_, item->StaticREF());
        auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
        target->LoadFromFileExt(jump.URL);
        String request;
        for (const String& line : jump.RequestParams) request += line + kPortalCRLF;
        // The temporary portal leaves its result in the target document, which is then written
        // with its data bound and the requested page active.
        TGraphicPortal(*target).PORTAL_ClientExecuteRequest(request, nullptr);
        PORTAL_WriteStaticPage(*target, item->StaticREF(), item->StaticCall() == lmisc_html);
      }
    }
    // Every kind of link is marked, including those for which no page is written. An unmarked item
    // would be returned again and the loop would not end.
    item->SetStaticREFProduced(true);
  }
  action.Stop();
}

// ---------------------------------------------------------------- target layouts of the link editors

namespace {

// The editors name target files as "<folder><name>.SLO" or ".SLL"; the file
// itself may differ in the case of its letters ("Report.slo").
String PortalTargetFile(const String& FileName) {
  return PortalFileInFolder(ExtractFilePath(FileName), ExtractFileName(FileName));
}

// Each method loads the named file into a temporary document, only reads it and binds no data.
// Results are appended to the caller's list, and load errors reach the caller.
class TPortalLayoutLoader final : public IGraphicLayoutLoader {
 public:
  void LayoutFrameQueryNames(const String& FileName, std::vector<String>& Names) override {
    auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
    target->LoadFromFileExt(PortalTargetFile(FileName));
    TGraphicPortal(*target).PORTAL_GetFrameQueryNames(Names);
  }
  void LayoutQuickViewClassIDs(const String& FileName, std::vector<uint16_t>& ClassIDs) override {
    auto target = TS_Stavix::CreateRoot<TSClass_Graphic>();
    target->LoadFromFileExt(PortalTargetFile(FileName));
    // The class IDs are read from the stored configuration, so no controls have to be prepared. A
    // layout without quick-view classes adds nothing.
    const TSClass_GraphicQVConfig* qv = target->QVConfig();
    const TSClass_GraphicQVClasses* classes = qv ? qv->GraphicQVClasses() : nullptr;
    for (int i = 0; classes && i < classes->Count(); ++i)
      if (const TSClass_GraphicQVClass* c = classes->QVClass(i)) ClassIDs.push_back(c->QVClassID());
  }
  void LayoutListReportNames(const String& FileName, std::vector<String>& Names) override {
    auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
    list->LoadFromFile(PortalTargetFile(FileName));
    for (int32_t i = 0; i < list->Reports()->Count(); ++i)
      if (const TSClass_LayoutReport* r = list->Reports()->Report(i)) Names.push_back(r->Name());
  }
};

}  // namespace

void RegisterGraphicLayoutLoader() {
  // The loader is static because only its address is registered, so it must outlive this call.
  // Registering again sets the same object.
  static TPortalLayoutLoader loader;
  SetGraphicLayoutLoader(&loader);
}

}  // namespace stavix
