/*
 * Keeps the clickable areas as list items, finds the one under a point and writes them all out as
 * an HTML image map. GetHTML builds each target from the item and from the list's Service, Portal
 * and EncodeURL, and stores it in the item's DynamicREF. With a list of static pages, the item
 * then goes to CheckAddStaticRef of that list, which reads DynamicREF, so the target has to be
 * stored first. That second list grows by one entry per new page or report, and GetNotExecuted
 * serves it as a work list.
 */
#include "graphics/TS_LinkMapItems.h"

#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_Collections.h"
#include "service/TS_HTTP_RequestWorker.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_LinkMapItem, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_LinkMapItems, TS_Stavix)

namespace {

const char16_t* const kLinkMapCRLF = u"\r\n";

// The value of a name in "a=1&b=2" (names compared ignoring case), percent-decoded.
String LinkMapQueryValue(const String& query, StringView name) {
  // The query is split before it is decoded, so a percent-encoded "&" inside a value does not cut
  // the value in two.
  std::vector<String> parts;
  Ext_Str::SplitByChar(query, u'&', parts, false, true);
  for (const String& part : parts) {
    const size_t eq = part.find(u'=');
    // The name is compared in its raw form, and a part without "=" is passed over.
    if (eq == String::npos || !SameText(StringView(part).substr(0, eq), name)) continue;
    for (const String& line : TStavixHTTPRequest::DecodeFormText(ToUtf8(part))) {
      // Only the first "=" separates name from value: "a=b%3Dc" decodes to "a=b=c" and gives
      // "b=c".
      const size_t at = line.find(u'=');
      return at == String::npos ? String() : line.substr(at + 1);
    }
  }
  return String();
}

}  // namespace

// ----------------------------------------------------------------------------- item

void TSClass_LinkMapItem::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetItemType(lmitype_rectangle);
  InitStavixClass<TSClass_PolyPoints>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyWord16>(7);
  InitProperty<TS_PropertyString>(8);
  if (InitProperty<TS_PropertyByte>(9)) SetStaticCall(lmisc_unknown);
  InitProperty<TS_PropertyString>(10);
  InitProperty<TS_PropertyByte>(11);
}

// The old points have to go first, because GetRectangle reads points 0 and 1 and would otherwise
// still find the former corners. The corners are stored as given, not sorted; with Right at or
// left of Left, FindItem can never hit the item.
void TSClass_LinkMapItem::SetRectangle(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  SetItemType(lmitype_rectangle);
  TSClass_PolyPoints* points = PolyPoints();
  points->FreeAll();
  points->AddSimplePoint(Left, Top);
  points->AddSimplePoint(Right, Bottom);
}

void TSClass_LinkMapItem::GetRectangle(TRect& Rect) const {
  const TSClass_PolyPoints* points = PolyPoints();
  if (!points || points->Count() < 2) {
    Rect = TRect{};
    return;
  }
  const TSClass_PolyPoint* lt = points->PointAt(0);
  const TSClass_PolyPoint* rb = points->PointAt(1);
  Rect = TRect{lt->X(), lt->Y(), rb->X(), rb->Y()};
}

String TSClass_LinkMapItem::FullURL() const { return StavixServiceAction() + URLParams(); }

String TSClass_LinkMapItem::StaticRefWithExtension() const {
  // The list is needed for its ImageType, which decides between the two image endings: "Plan" as
  // an image in a spimt_jpg list gives "Plan.JPG".
  const auto* list = ParentStavix ? ParentStavix->As<TSClass_LinkMapItems>() : nullptr;
  if (!list) return String();
  switch (StaticCall()) {
    case lmisc_html: return StaticREF() + u".html";
    case lmisc_image: return StaticREF() + (list->ImageType == spimt_jpg ? u".JPG" : u".PNG");
    case lmisc_report: return StaticREF() + u".PDF";
    default: return StaticREF() + u".unknown";
  }
}

// ----------------------------------------------------------------------------- list

void TSClass_LinkMapItems::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_LinkMapItem>();
}

void TSClass_LinkMapItems::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_LinkMapItem::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_LinkMapItem* TSClass_LinkMapItems::Item(int index) const {
  TS_Stavix* item = ObjectAt(index);
  return item ? item->As<TSClass_LinkMapItem>() : nullptr;
}

TSClass_LinkMapItem* TSClass_LinkMapItems::AddItem(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom) {
  auto* item = static_cast<TSClass_LinkMapItem*>(AddClassToCollection(TSClass_LinkMapItem::StaticClassInfo()));
  item->SetRectangle(Left, Top, Right, Bottom);
  return item;
}

void TSClass_LinkMapItems::ClearItems() {
  // FoundedItem may point to one of the items about to be freed, so it is reset together with
  // them.
  FoundedItem = nullptr;
  FreeAll();
}

TSClass_LinkMapItem* TSClass_LinkMapItems::FindItem(TPoint APoint) {
  FoundedItem = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TSClass_LinkMapItem* item = Item(i);
    if (!item || item->ItemType() != lmitype_rectangle) continue;
    TRect r;
    item->GetRectangle(r);
    // With the far edges excluded, two areas that share an edge never both match: (0,0)-(10,10)
    // holds x = 9, while x = 10 belongs to the neighbour starting there. Where areas overlap, the
    // earlier item in the list wins.
    if (APoint.X >= r.Left && APoint.X < r.Right && APoint.Y >= r.Top && APoint.Y < r.Bottom) {
      FoundedItem = item;
      break;
    }
  }
  return FoundedItem;
}

String TSClass_LinkMapItems::GetHTML(TSClass_LinkMapItems* StaticPages, bool CreateNULLMap) {
  if (Count() == 0 && !CreateNULLMap) return String();
  String html = u"<MAP NAME=\"LinkMap\">";
  html += kLinkMapCRLF;
  for (int i = 0; i < Count(); ++i) {
    TSClass_LinkMapItem* item = Item(i);
    if (!item || item->ItemType() != lmitype_rectangle) continue;
    TRect r;
    item->GetRectangle(r);
    html += u"  <AREA SHAPE=RECT COORDS=\"" + IntToStr(int64_t(r.Left)) + u"," + IntToStr(int64_t(r.Top)) + u"," +
            IntToStr(int64_t(r.Right)) + u"," + IntToStr(int64_t(r.Bottom)) + u"\"";
    String target;
    if (item->StavixServiceAction().empty()) {
      // An outside URL is written as given.
      target = item->URLParams();
    } else {
      // The portal number is appended before the encoding, so it is scrambled along with the
      // parameters. Service and action stay readable in front of them.
      String params = item->URLParams() + u"&PORTAL=" + IntToStr(int64_t(Portal));
      // The scrambled text may hold any printable character: it travels percent-encoded.
      if (EncodeURL) params = FromUtf8(PercentEncode(Ext_Str::EncodeLinkParam(params)));
      target = Service + item->StavixServiceAction() + params;
    }
    // This has to precede CheckAddStaticRef, which takes the target from DynamicREF and not from a
    // parameter.
    item->SetDynamicREF(target);
    const String reference = StaticPages ? StaticPages->CheckAddStaticRef(*item) : target;
    // An item's macro replaces the whole HREF attribute, for instance to add further attributes. A
    // macro without the placeholder is written unchanged and then carries no reference.
    const String macro = item->HREFMacro();
    // The attribute text is markup by design; the reference put into it is escaped.
    const String attribute = Ext_Str::ReplaceAllText(macro.empty() ? String(u"HREF=\"$STAVIXHREF$\"") : macro,
                                                     u"$STAVIXHREF$", HTMLEscape(reference));
    html += u" " + attribute + u">" + kLinkMapCRLF;
  }
  // An empty list gets this far only with CreateNULLMap and receives one placeholder area, so that
  // the map is not without content.
  if (Count() == 0) html += u"  <AREA SHAPE=RECT COORDS=\"0,0,1,1\" HREF=\"NULL\">";
  html += u"</MAP>";
  html += kLinkMapCRLF;
  return html;
}

// Only targets that contain one of the two portal calls become static files; any other reference
// comes back unchanged and adds nothing to the list.
String TSClass_LinkMapItems::CheckAddStaticRef(const TSClass_LinkMapItem& Item) {
  const String ref = Item.DynamicREF();
  const bool page = Ext_Str::ContainsText(u"/getportalpage?", ref);
  const bool report = !page && Ext_Str::ContainsText(u"/getportalreport?", ref);
  if (!page && !report) return ref;
  for (int i = 0; i < Count(); ++i) {
    const TSClass_LinkMapItem* known = this->Item(i);
    // Targets are compared ignoring case, so several links to one page share a single entry and
    // file name.
    if (known && SameText(known->DynamicREF(), ref)) return known->StaticRefWithExtension();
  }
  const size_t q = ref.find(u'?');
  const String query = q == String::npos ? String() : ref.substr(q + 1);
  TSClass_LinkMapItem* added = AddItem(0, 0, 0, 0);
  TRect r;
  Item.GetRectangle(r);
  added->SetRectangle(r.Left, r.Top, r.Right, r.Bottom);
  added->SetStavixServiceAction(Item.StavixServiceAction());
  added->SetURLParams(Item.URLParams());
  added->SetHintText(Item.HintText());
  added->SetHREFMacro(Item.HREFMacro());
  added->SetClientJumpPageNumber(Item.ClientJumpPageNumber());
  added->SetDynamicREF(ref);
  String name = LinkMapQueryValue(query, page ? u"LAYOUT" : u"REPORTNAME");
  if (name.empty()) {
    // The new item is already counted here: as the third entry of the list it becomes "Page0003".
    // Numbers above 9999 keep all their digits.
    String digits = IntToStr(int64_t(Count()));
    while (digits.size() < 4) digits.insert(digits.begin(), u'0');
    name = u"Page" + digits;
  }
  added->SetStaticREF(name);
  // A report is decided first; only a page is then tested for IMAGEONLY.
  added->SetStaticCall(report ? lmisc_report : Ext_Str::ContainsText(u"IMAGEONLY", ref) ? lmisc_image : lmisc_html);
  added->SetStaticREFProduced(false);
  // The file name is built from StaticREF and StaticCall, so both must be set by now.
  return added->StaticRefWithExtension();
}

// Each call searches from the start and so also finds entries added since the last one. The caller
// has to set StaticREFProduced on the item, or the next call returns it again.
TSClass_LinkMapItem* TSClass_LinkMapItems::GetNotExecuted() const {
  for (int i = 0; i < Count(); ++i)
    if (TSClass_LinkMapItem* item = Item(i); item && !item->StaticREFProduced()) return item;
  return nullptr;
}

void TSClass_LinkMapItems::CheckPageNumber(int32_t AGraphicPageCount) {
  // A number past the end goes to the first page, not the last: page 5 of 3 becomes 1. A page
  // count of 0 also gives 1.
  if (PageNumber <= 0 || PageNumber > AGraphicPageCount) PageNumber = 1;
}

}  // namespace stavix
