// The link map of a portal page: the clickable rectangles of the page image
// with their link targets, written as an HTML image map. The same items
// drive the static site export and the execution of links on the client.
#pragma once

#include <cstdint>

#include "core/Ext_math.h"
#include "core/TS_OBJ.h"
#include "graphics/TS_PolyPoints.h"

namespace stavix {

// Format of a portal page image.
enum TStavixPortalImageType : uint8_t { spimt_png = 0, spimt_jpg = 1 };

enum TLinkMapItemType : uint8_t { lmitype_rectangle = 0 };
enum TLinkMapItemStaticCall : uint8_t { lmisc_unknown = 0, lmisc_html = 1, lmisc_image = 2, lmisc_report = 3 };

class TSClass_LinkMapItems;

// 1 ItemType, 2 PolyPoints, 3 StavixServiceAction, 4 URLParams, 5 HintText,
// 6 HREFMacro, 7 ClientJumpPageNumber, 8 DynamicREF, 9 StaticCall,
// 10 StaticREF, 11 StaticREFProduced.
class TSClass_LinkMapItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_LinkMapItem, TS_Stavix)
 public:
  void InitProperties() override;

  TLinkMapItemType ItemType() const { return TLinkMapItemType(GetPVByte(1)); }
  void SetItemType(TLinkMapItemType v) { SetPVByte(1, uint8_t(v)); }
  String StavixServiceAction() const { return GetPVString(3); }
  void SetStavixServiceAction(const String& v) { SetPVString(3, v); }
  String URLParams() const { return GetPVString(4); }
  void SetURLParams(const String& v) { SetPVString(4, v); }
  String HintText() const { return GetPVString(5); }
  void SetHintText(const String& v) { SetPVString(5, v); }
  String HREFMacro() const { return GetPVString(6); }
  void SetHREFMacro(const String& v) { SetPVString(6, v); }
  uint16_t ClientJumpPageNumber() const { return GetPVWord16(7); }
  void SetClientJumpPageNumber(uint16_t v) { SetPVWord16(7, v); }
  String DynamicREF() const { return GetPVString(8); }
  void SetDynamicREF(const String& v) { SetPVString(8, v); }
  TLinkMapItemStaticCall StaticCall() const { return TLinkMapItemStaticCall(GetPVByte(9)); }
  void SetStaticCall(TLinkMapItemStaticCall v) { SetPVByte(9, uint8_t(v)); }
  String StaticREF() const { return GetPVString(10); }
  void SetStaticREF(const String& v) { SetPVString(10, v); }
  bool StaticREFProduced() const { return GetPVBoolean(11); }
  void SetStaticREFProduced(bool v) { SetPVBoolean(11, v); }

  // The item becomes a rectangle from (Left, Top) to (Right, Bottom).
  void SetRectangle(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  // The rectangle of the two points; empty while the item has fewer.
  void GetRectangle(TRect& Rect) const;
  // StavixServiceAction followed by URLParams.
  String FullURL() const;
  // StaticREF with ".html", ".JPG"/".PNG", ".PDF" or ".unknown" by the
  // static call; empty when the item is in no list.
  String StaticRefWithExtension() const;
  // The rectangle as its two corners (left, top) and (right, bottom).
  TSClass_PolyPoints* PolyPoints() const { return GetChild<TSClass_PolyPoints>(2); }
};

class TSClass_LinkMapItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_LinkMapItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_LinkMapItem* Item(int index) const;
  // A new rectangular item at the end of the list.
  TSClass_LinkMapItem* AddItem(int32_t Left, int32_t Top, int32_t Right, int32_t Bottom);
  void ClearItems();

  // The first rectangular item containing the point (right and bottom edge
  // excluded), remembered in FoundedItem; nullptr when none.
  TSClass_LinkMapItem* FindItem(TPoint APoint);
  // The image map text; with StaticPages the references are static file
  // names of that list. Every reference is written escaped for HTML.
  String GetHTML(TSClass_LinkMapItems* StaticPages, bool CreateNULLMap);
  // In a list of static pages: the static file name for the item's target,
  // adding a new target when needed.
  String CheckAddStaticRef(const TSClass_LinkMapItem& Item);
  // The first item not produced yet, or nullptr.
  TSClass_LinkMapItem* GetNotExecuted() const;
  // PageNumber becomes 1 when it is 0 or less or beyond the page count.
  void CheckPageNumber(int32_t AGraphicPageCount);

  // --- run-time fields ---
  TSClass_LinkMapItem* FoundedItem = nullptr;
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
};

}  // namespace stavix
