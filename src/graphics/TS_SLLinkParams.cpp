// The link texts of a portal link: action, parameters and link attribute,
// every macro resolved against the element's object and record.
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicPage.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_SLLink.h"
#include "graphics/TS_SLObjectID.h"
#include "graphics/TS_SLObjectIDs.h"
#include "graphics/TS_SLQLSettingParam.h"
#include "graphics/TS_SLQLSettingParams.h"
#include "graphics/TS_SLQLSettings.h"
#include "graphics/TS_SLQueries.h"
#include "graphics/TS_SLQuery.h"
#include "graphics/TS_SLQueryParam.h"
#include "graphics/TS_SLQueryParams.h"
#include "objects/TS_StavixObject.h"
#include "service/TS_HTTP_RequestWorker.h"

namespace stavix {

namespace {

// Resolves the text macros of a link text: through the object's general
// data (with the frame object and the element's calculated variables) and
// then the record's fields; without an object, through the fields of a
// temporary object that knows the basic macros only.
class SLLinkMacroResolver {
 public:
  // Only the frame object ID is stored by value. The structure, record, object and variables are
  // kept as bare pointers, so they must stay alive for as long as the resolver is used.
  SLLinkMacroResolver(const String& frameObjectID, TSClass_TableStructure* structure, TSClass_Record* record,
                      TSClass_StavixObject* object, const TLTO_CalculatedLocTypeVars* vars)
      : frameObjectID_(frameObjectID), structure_(structure), record_(record), object_(object), vars_(vars) {}

  String Resolve(const String& text) {
    if (text.empty()) return text;
    if (object_) {
      // The general data goes first and the record's fields are then resolved in its result, so a
      // field macro that the first step leaves or brings in still gets its value. A null record or
      // structure skips the second step.
      String r = object_->Translate_GeneralDataINVID(text, frameObjectID_, vars_, 0, 0);
      if (record_ && structure_) r = object_->TRANSLATE_RecordData(r, record_, structure_, 0, 0);
      return r;
    }
    if (record_ && structure_) {
      if (!temporary_) {
        temporary_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
        temporary_->RUNTIME_PrepareBasicMacros();
      }
      return temporary_->TRANSLATE_RecordData(text, record_, structure_, 0, 0);
    }
    // With no object and no complete pair of record and structure there is nothing to resolve
    // against, and macros stay in the text as written.
    return text;
  }
  // A value of a link parameter: resolved and percent-encoded, so that no
  // value can add or change a parameter.
  String Value(const String& text) { return FromUtf8(PercentEncode(Resolve(text))); }
  // The link attribute is markup: each macro in it is resolved on its own
  // and its value escaped for HTML; the placeholder stays.
  String Markup(const String& text) {
    String out;
    size_t pos = 0;
    while (pos < text.size()) {
      // Dollars are paired from left to right and the text between the pairs is copied unescaped,
      // because it is the markup itself. In "a $X$ b" open is 2 and close is 4: "a " is copied,
      // "$X$" is resolved and escaped, and the scan goes on at 5.
      const size_t open = text.find(u'$', pos);
      const size_t close = open == String::npos ? String::npos : text.find(u'$', open + 1);
      // A dollar without a partner starts no macro, so the rest of the text is copied with it and
      // the loop ends.
      if (close == String::npos) {
        out += text.substr(pos);
        break;
      }
      out += text.substr(pos, open - pos);
      const String macro = text.substr(open, close - open + 1);
      out += SameText(macro, u"$STAVIXHREF$") ? macro : HTMLEscape(Resolve(macro));
      pos = close + 1;
    }
    return out;
  }

 private:
  String frameObjectID_;
  TSClass_TableStructure* structure_;
  TSClass_Record* record_;
  TSClass_StavixObject* object_;
  const TLTO_CalculatedLocTypeVars* vars_;
  StavixPtr<TSClass_StavixObject> temporary_;
};

void SLLinkAppendIDsQueries(const TSClass_SLObjectIDs* ids, const TSClass_SLQueries* queries,
                            const TSClass_SLQLSettings* settings, const TLinkValueTranslate& value, String& params) {
  // The order of the groups in the request is fixed here: identifiers, queries, settings. A link
  // kind that lacks a group passes null for it, as the report does for settings and the document
  // for queries and settings.
  if (ids) ids->AppendRequestText(value, params);
  if (queries) queries->AppendRequestText(value, params);
  if (settings) settings->AppendRequestText(value, params);
}

// The current request's query with PORTAL dropped and PageNumber set. The
// query comes as the request's query part, its names and values
// percent-encoded: it is split at "&" only between fields (a value's own "&"
// travels as %26) and every other field is repeated as it came.
String SLLinkGoToPageQuery(const String& serviceQuery, int32_t target) {
  std::vector<String> parts;
  Ext_Str::SplitByChar(serviceQuery, u'&', parts, false, true);
  String out;
  bool pageSet = false;
  // The separator is written only between two kept fields, so dropping the first field leaves no
  // leading "&" and empty parts leave no double one.
  const auto append = [&out](const String& part) {
    if (part.empty()) return;
    if (!out.empty()) out += u'&';
    out += part;
  };
  for (const String& part : parts) {
    const size_t eq = part.find(u'=');
    const String name = eq == String::npos ? part : part.substr(0, eq);
    if (SameText(name, u"PORTAL")) continue;
    // The first PageNumber is replaced where it stands and further ones are dropped. With target
    // 5, "LAYOUT=A&PORTAL=1&PageNumber=3&PageNumber=4" becomes "LAYOUT=A&PageNumber=5".
    if (SameText(name, u"PageNumber")) {
      if (!pageSet) append(u"PageNumber=" + IntToStr(int64_t(target)));
      pageSet = true;
      continue;
    }
    append(part);
  }
  // A query without a page number gets one at the end. An empty query therefore gives just
  // "PageNumber=5" for target 5, and the result is never empty.
  if (!pageSet) append(u"PageNumber=" + IntToStr(int64_t(target)));
  return out;
}

// Takes the whole text as one name: at most one dollar is cut from each end, so "$A:B$" is added
// as "A.B". A text without dollars is added too, and one that is empty after the cut, such as "$",
// is not.
void SLLinkAddStripped(const String& name, std::vector<String>& list) {
  String n = name;
  if (!n.empty() && n.front() == u'$') n.erase(n.begin());
  if (!n.empty() && n.back() == u'$') n.pop_back();
  if (n.empty()) return;
  n = Ext_Str::ReplaceAll(n, u":", u".");
  for (const String& known : list)
    if (SameText(known, n)) return;
  list.push_back(n);
}

void SLLinkAddValueNames(const TSClass_SLObjectIDs* ids, const TSClass_SLQueries* queries,
                         const TSClass_SLQLSettings* settings, std::vector<String>& list) {
  // Identifiers and query names count as one name each, while parameter values are free text that
  // may hold several fields and so go through ExtractFieldNamesUpper. Null groups and null items
  // are skipped.
  if (ids)
    for (int i = 0; i < ids->Count(); ++i)
      if (const TSClass_SLObjectID* id = ids->Item(i)) SLLinkAddStripped(id->ObjectID(), list);
  if (queries)
    for (int i = 0; i < queries->Count(); ++i) {
      const TSClass_SLQuery* q = queries->Item(i);
      if (!q) continue;
      SLLinkAddStripped(q->QueryName(), list);
      if (const TSClass_SLQueryParams* ps = q->QueryParams())
        for (int j = 0; j < ps->Count(); ++j)
          if (const TSClass_SLQueryParam* p = ps->Item(j)) Ext_Str::ExtractFieldNamesUpper(p->Param(), list);
    }
  if (settings)
    for (int i = 0; i < settings->Count(); ++i) {
      const TSClass_SLQLSetting* s = settings->Item(i);
      const TSClass_SLQLSettingParams* ps = s ? s->QVCParams() : nullptr;
      if (!ps) continue;
      for (int j = 0; j < ps->Count(); ++j)
        if (const TSClass_SLQLSettingParam* p = ps->Item(j)) Ext_Str::ExtractFieldNamesUpper(p->Param(), list);
    }
}

}  // namespace

// Works out the page from the current page and the page count, then clamps it. A tiled quick
// layout brings its own pair of counters; otherwise the current page comes from the link map, or
// is 1 without one. When false is returned, Target is left untouched.
bool TSClass_SLLink::GoToPageTarget(const TSLLinkContext& Context, int32_t& Target) const {
  if (!Context.PageInfo) return false;
  const TSL_PageInformation& info = *Context.PageInfo;
  const bool tiled = info.IsTiledQuickLayout;
  const int32_t current = tiled ? info.Tiled_CurrentPage : (Context.LinkMap ? Context.LinkMap->PageNumber : 1);
  const int32_t maximum = tiled ? info.Tiled_MaxPageCount : info.PageCount;
  // The action is a cast byte and there is no default case, so another value would leave Target as
  // the caller set it. GetLinkParams passes 0, which the lower bound then turns into 1.
  switch (LinkGoToPage()->GoToPageAction()) {
    case gotopa_first: Target = 1; break;
    case gotopa_prev: Target = current - 1; break;
    case gotopa_next: Target = current + 1; break;
    case gotopa_last: Target = maximum; break;
  }
  // The upper bound must come before the lower one. On page 3 of 3 "next" gives 4 and is cut to 3;
  // with a page count of 0 the first test gives 0 and the second lifts it to 1, so the result is
  // never below 1.
  if (Target > maximum) Target = maximum;
  if (Target < 1) Target = 1;
  return true;
}

// Completes the context, builds action and parameters for the selected link kind, and resolves the
// link attribute last. A kind whose required name is empty returns false before Action is set, so
// Action and Params are both empty then, while HREFMacro and ClientJumpPageNumber keep what the
// caller had in them.
bool TSClass_SLLink::GetLinkParams(TSLLinkParams& SLLinkParams, const String& ActFrameObjectID,
                                   TSClass_TableStructure* TableStructure, TSClass_Record* DS,
                                   TSClass_StavixObject* StavixObject, const TSLLinkContext& Context) const {
  SLLinkParams.Action.clear();
  SLLinkParams.Params.clear();
  // A caller that brings no calculated variables (a report cell, a map
  // feature) gets those of the element that owns the link, with its page
  // information and link map.
  TLTO_CalculatedLocTypeVars ownerVars;
  // The owner's variables and page information live at function level because the context may
  // point to them until the last macro is resolved, well after the block that fills them has
  // ended.
  TSL_PageInformation ownerPage;
  TSLLinkContext context = Context;
  // Only missing calculated variables trigger the question to the owner. A caller that brings them
  // but no page information goes on without it, and a go-to-page link then yields no parameters.
  if (!context.CalculatedVars)
    if (const TSClass_GraphicElementar* owner = ParentGraphicElementar(*this)) {
      TSLLinkContext own;
      owner->PORTAL_LinkContext(ownerVars, ownerPage, own);
      context.CalculatedVars = own.CalculatedVars;
      // Page information and link map given by the caller take precedence over the owner's.
      if (!context.PageInfo) context.PageInfo = own.PageInfo;
      if (!context.LinkMap) context.LinkMap = own.LinkMap;
    }
  SLLinkMacroResolver resolver(ActFrameObjectID, TableStructure, DS, StavixObject, context.CalculatedVars);
  // The child collections receive this function instead of the resolver, so each value they append
  // is resolved and percent-encoded in the same way as the names below.
  const TLinkValueTranslate value = [&resolver](const String& text) { return resolver.Value(text); };
  String& params = SLLinkParams.Params;
  switch (LinkType()) {
    case slinkt_None:
      break;
    case slinkt_GetPortalPage: {
      const TSClass_SLGetPortalPage* page = LinkGetPortalPage();
      if (page->LayoutName().empty()) return false;
      SLLinkParams.Action = u"/getportalpage?";
      params = u"LAYOUT=" + value(page->LayoutName());
      if (page->CreateImageOnly()) params += u"&IMAGEONLY=1";
      SLLinkAppendIDsQueries(page->ObjectIDs(), page->Queries(), page->QLSettings(), value, params);
      break;
    }
    case slinkt_GoToPage: {
      int32_t target = 0;
      // Without page information Params stays empty, so the method returns false at its end,
      // though the link attribute is still resolved.
      if (!GoToPageTarget(context, target)) break;
      SLLinkParams.ClientJumpPageNumber = target;
      SLLinkParams.Action = u"/getportalpage?";
      // The query's fields are already percent-encoded and must not go through the value function,
      // which would encode their percent signs again. Without a link map the result is the page
      // number alone.
      params = SLLinkGoToPageQuery(context.LinkMap ? context.LinkMap->ServiceQuery : String(), target);
      if (LinkGoToPage()->CreateImageOnly()) params += u"&IMAGEONLY=1";
      break;
    }
    case slinkt_GoToURL:
      // An outside URL is the author's: resolved, never encoded.
      params = resolver.Resolve(LinkGoToURL()->URLMacro());
      break;
    case slinkt_GetPortalReport: {
      const TSClass_SLGetPortalReport* report = LinkGetPortalReport();
      // A report is found by its list and its name together, so either one being empty ends the
      // build.
      if (report->LayoutListName().empty() || report->ReportName().empty()) return false;
      SLLinkParams.Action = u"/getportalreport?";
      params = u"LAYOUTLIST=" + value(report->LayoutListName()) + u"&REPORTNAME=" + value(report->ReportName());
      SLLinkAppendIDsQueries(report->ObjectIDs(), report->Queries(), nullptr, value, params);
      break;
    }
    case slinkt_ShowDocument: {
      const TSClass_SLShowDocument* document = LinkShowDocument();
      if (document->Params().empty()) return false;
      SLLinkParams.Action = u"/showdocument?";
      params = u"DOCUMENT=" + value(document->Params());
      SLLinkAppendIDsQueries(document->ObjectIDs(), nullptr, nullptr, value, params);
      break;
    }
    case slinkt_GetPortalData: {
      const TSClass_SLGetPortalData* data = LinkGetPortalData();
      if (data->LayoutName().empty()) return false;
      SLLinkParams.Action = u"/getportaldata?";
      params = u"LAYOUT=" + value(data->LayoutName());
      // JSON is sent as 2 and any other stored format as 1; these numbers are not the values of
      // TPortalDataFormat, where JSON is 1.
      params += data->PortalDataFormat() == gpdftm_json ? u"&Dataformat=2" : u"&Dataformat=1";
      SLLinkAppendIDsQueries(data->ObjectIDs(), data->Queries(), data->QLSettings(), value, params);
      break;
    }
  }
  SLLinkParams.HREFMacro = resolver.Markup(HREFMacro());
  // The result depends on Params alone. It is false for a link of kind None and for an outside URL
  // whose text is empty, and in both cases HREFMacro has been set.
  return !params.empty();
}

// Walks the same texts that GetLinkParams resolves for the selected link kind. A text added to one
// of the two methods needs its counterpart in the other, or its fields go unreported.
void TSClass_SLLink::AddQueryFieldNames(std::vector<String>& List) const {
  switch (LinkType()) {
    case slinkt_GetPortalPage: {
      const TSClass_SLGetPortalPage* page = LinkGetPortalPage();
      SLLinkAddStripped(page->LayoutName(), List);
      SLLinkAddValueNames(page->ObjectIDs(), page->Queries(), page->QLSettings(), List);
      break;
    }
    case slinkt_GetPortalData: {
      const TSClass_SLGetPortalData* data = LinkGetPortalData();
      SLLinkAddStripped(data->LayoutName(), List);
      SLLinkAddValueNames(data->ObjectIDs(), data->Queries(), data->QLSettings(), List);
      break;
    }
    case slinkt_GoToURL:
      Ext_Str::ExtractFieldNamesUpper(LinkGoToURL()->URLMacro(), List);
      break;
    case slinkt_GetPortalReport: {
      const TSClass_SLGetPortalReport* report = LinkGetPortalReport();
      SLLinkAddStripped(report->LayoutListName(), List);
      SLLinkAddStripped(report->ReportName(), List);
      SLLinkAddValueNames(report->ObjectIDs(), report->Queries(), nullptr, List);
      break;
    }
    case slinkt_ShowDocument: {
      const TSClass_SLShowDocument* document = LinkShowDocument();
      // The document text may mix fixed parts and macros, so it is searched for field names
      // instead of being stripped as a single name.
      Ext_Str::ExtractFieldNamesUpper(document->Params(), List);
      SLLinkAddValueNames(document->ObjectIDs(), nullptr, nullptr, List);
      break;
    }
    // A go-to-page link takes its parameters from the current request and has no field texts of
    // its own, so like None it adds only the names in the link attribute below.
    default:
      break;
  }
  Ext_Str::ExtractFieldNamesUpper(HREFMacro(), List);
}

}  // namespace stavix
