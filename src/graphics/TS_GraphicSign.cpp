/*
 * Stores a fill sign with its colours, converts it to and from the plain TDrawSign and paints a
 * preview of it. TSClass_GraphicSign combines a merged sign, which holds the sign indexes, with a
 * colour object, and most of its queries depend on whether the sign type is vector or brush. An
 * index of 0 means that a slot is unused. Everything needed from the sign registry goes through
 * the function objects of SignRegistryServices, which are tested before use and have a fallback
 * when unset.
 */
#include "graphics/TS_GraphicSign.h"

#include <algorithm>
#include <initializer_list>
#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Line.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SignColors, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SingleSign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MergedSign, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicSign, TS_Stavix)

void AddGraphicSignClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SignColors::StaticClassInfo());
    AddImplementedClass(TSClass_SingleSign::StaticClassInfo());
    AddImplementedClass(TSClass_MergedSign::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicSign::StaticClassInfo());
  });
}

// One instance is shared by all signs. A default table function set here affects only merged signs
// initialised afterwards, as the table name is stored in the sign.
TSignRegistryServices& SignRegistryServices() {
  static TSignRegistryServices services;
  return services;
}

// ----------------------------------------------------------------------------- colours, single and merged signs

void TSClass_SignColors::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  if (InitProperty<TS_PropertyWord32>(2)) SetBackColor(0xFFFFFF);
  InitProperty<TS_PropertyWord32>(3);
  InitProperty<TS_PropertyByte>(4);
  InitProperty<TS_PropertyByte>(5);
}

String TSClass_SignColors::GetUserClassName() const { return GetMessage(3086); }

void TSClass_SingleSign::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyWord16>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetIntensity(1);
}

void TSClass_SingleSign::SetDefaults() {
  inherited::SetDefaults();
  // Valid intensities are 1 to 5; a stored 0 or 6 becomes 1.
  if (Intensity() == 0 || Intensity() > 5) SetIntensity(1);
}

void TSClass_MergedSign::InitProperties() {
  inherited::InitProperties();
  if (InitProperty<TS_PropertyByte>(1)) SetSignType(FTSL_Brush);
  if (InitProperty<TS_PropertyString>(2)) {
    // The registry may name another table; "STAVDEF" is used while no function is set.
    const auto& defaultTable = SignRegistryServices().DefaultSignTable;
    SetSignTab(defaultTable ? defaultTable() : String(u"STAVDEF"));
  }
  // Identifiers 3 to 6 hold main signs 1 to 4, and 8 to 11 hold additional signs 1 to 4. The
  // offsets in MainSign, AddSign and SetAddSign depend on this numbering, and so does Clear.
  for (uint8_t ident = 3; ident <= 7; ++ident) InitStavixClass<TSClass_SingleSign>(ident);
  for (uint8_t ident = 8; ident <= 11; ++ident) InitProperty<TS_PropertyWord16>(ident);
}

String TSClass_MergedSign::GetUserClassName() const { return GetMessage(1172); }

TSClass_SingleSign* TSClass_MergedSign::MainSign(int idx) const {
  // Slots count from 1, and any index outside 1 to 4 means slot 1. MainSign(3) reads property 5,
  // while MainSign(0) and MainSign(5) both give the first sign.
  if (idx < 1 || idx > 4) idx = 1;
  return GetChild<TSClass_SingleSign>(uint8_t(2 + idx));
}

int TSClass_MergedSign::MainSignC() const {
  int n = 0;
  for (int i = 1; i <= 4; ++i) {
    const TSClass_SingleSign* s = MainSign(i);
    // Counts the used slots and not the highest one: with slots 1 and 3 filled the result is 2.
    n += s && s->Index() != 0;
  }
  return n;
}

uint16_t TSClass_MergedSign::AddSign(int idx) const {
  if (idx < 1 || idx > 4) idx = 1;
  return GetPVWord16(uint8_t(7 + idx));
}

void TSClass_MergedSign::SetAddSign(int idx, uint16_t sign) {
  // An index out of range writes to slot 1, so loops over foreign counts must be capped at 4.
  if (idx < 1 || idx > 4) idx = 1;
  SetPVWord16(uint8_t(7 + idx), sign);
}

int TSClass_MergedSign::AddSignC() const {
  int n = 0;
  for (int i = 1; i <= 4; ++i) n += AddSign(i) != 0;
  return n;
}

void TSClass_MergedSign::Clear() {
  // Sign table and sign type are left alone; callers that need other ones set them themselves.
  for (uint8_t ident = 3; ident <= 7; ++ident) {
    if (TSClass_SingleSign* s = GetChild<TSClass_SingleSign>(ident)) {
      s->SetIndex(0);
      s->SetIntensity(1);
    }
  }
  for (int i = 1; i <= 4; ++i) SetAddSign(i, 0);
}

// ----------------------------------------------------------------------------- graphic sign

void TSClass_GraphicSign::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MergedSign>(1);
  InitStavixClass<TSClass_SignColors>(2);
}

String TSClass_GraphicSign::GetUserClassName() const {
  struct TSignOwnerName {
    std::initializer_list<const char16_t*> Owners;
    uint16_t Message;
  };
  // The rows are tried from top to bottom and the first owner found decides, so with owners from
  // two rows the upper row wins, whichever owner is nearer.
  static const TSignOwnerName kNames[] = {
      {{u"TSClass_SReportHeader", u"TSClass_ReportLayout"}, 1009},
      {{u"TSClass_LogLayerSingleQuery", u"TSClass_SVQ_Folge", u"TSClass_SVQ_Layer", u"TSClass_SVQ_Paket"}, 1561},
      {{u"TSClass_ReportGrainConfigA", u"TSClass_ReportGrainConfigF"}, 3593},
  };
  for (const TSignOwnerName& row : kNames) {
    for (const char16_t* owner : row.Owners) {
      if (FindOwnerOfClass(*this, owner)) return GetMessage(row.Message);
    }
  }
  return GetMessage(3085);
}

String TSClass_GraphicSign::GetFrameClassName() const {
  // The returned name also steers ExecutePasteFromClipboard, so a class added to this list changes
  // what pasting does as well.
  for (const char16_t* owner : {u"TSClass_LogLayerSingleQuery", u"TSClass_SVQ_Folge", u"TSClass_SVQ_Layer",
                                u"TSClass_SVQ_Paket", u"TSClass_GraphicSymbol"}) {
    if (FindOwnerOfClass(*this, owner)) return u"TSFrame_SimpleVectorSign";
  }
  return u"TSFrame_Stavix";
}

void TSClass_GraphicSign::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  // Only a whole graphic sign can be pasted. A null clipClass fails the cast and is ignored too.
  if (insertOption != tclpo_PasteClass || !dynamic_cast<const TSClass_GraphicSign*>(clipClass)) return;
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
  if (GetFrameClassName() != u"TSFrame_SimpleVectorSign") return;
  // Done after the inherited paste so that 0 is the final value.
  if (TSClass_MergedSign* defs = SignDefs()) defs->SortID = 0;
  if (TSClass_SignColors* colors = Colors()) colors->SortID = 0;
}

TDrawSign TSClass_GraphicSign::GetDrawSign() const {
  TDrawSign d;
  const TSClass_MergedSign* defs = SignDefs();
  const TSClass_SignColors* colors = Colors();
  if (defs) {
    for (int i = 1; i <= 4; ++i) {
      const TSClass_SingleSign* s = defs->MainSign(i);
      // All four slots are copied, empty ones included; slot i goes to array element i - 1.
      d.MainSign[size_t(i - 1)] = TDrawSignEntry{s->Index(), s->Intensity()};
    }
    d.MainSignC = uint8_t(defs->MainSignC());
    if (const TSClass_SingleSign* sub = defs->HelpSign()) d.SubSign = TDrawSignEntry{sub->Index(), sub->Intensity()};
    d.AddSignC = uint8_t(defs->AddSignC());
    for (int i = 1; i <= d.AddSignC; ++i) d.AddSign[size_t(i - 1)] = defs->AddSign(i);
  }
  // Without a colour object, the colours keep the initial values of TDrawSign.
  if (colors) {
    d.BackColor = colors->BackColor();
    d.SignColor = colors->SignColor();
    d.Transparent = colors->Transparent();
  }
  return d;
}

void TSClass_GraphicSign::BuildFromDrawSign(const TDrawSign& sign) {
  TSClass_MergedSign* defs = SignDefs();
  TSClass_SignColors* colors = Colors();
  // Clearing first empties the slots beyond the given counts. Sign table and sign type keep their
  // values, because nothing here sets them.
  defs->Clear();
  // The cap of 4 also protects slot 1: MainSign(5) would fall back to it and overwrite the first
  // sign.
  for (int i = 1; i <= std::min<int>(sign.MainSignC, 4); ++i) {
    defs->MainSign(i)->SetIndex(sign.MainSign[size_t(i - 1)].Sign);
    defs->MainSign(i)->SetIntensity(sign.MainSign[size_t(i - 1)].Quantity);
  }
  defs->HelpSign()->SetIndex(sign.SubSign.Sign);
  defs->HelpSign()->SetIntensity(sign.SubSign.Quantity);
  colors->SetBackColor(sign.BackColor);
  colors->SetSignColor(sign.SignColor);
  colors->SetTransparent(sign.Transparent);
  colors->SetUserDefined(true);
  for (int i = 1; i <= std::min<int>(sign.AddSignC, 4); ++i) defs->SetAddSign(i, sign.AddSign[size_t(i - 1)]);
}

void TSClass_GraphicSign::SetVectorSign(const String& signTab, uint16_t signIdx, uint32_t signColor,
                                        uint32_t signBackColor, uint16_t signIdx2) {
  TSClass_MergedSign* defs = SignDefs();
  defs->Clear();
  defs->SetSignTab(signTab);
  defs->SetSignType(FTSL_Vector);
  defs->MainSign(1)->SetIndex(signIdx);
  defs->MainSign(1)->SetIntensity(1);
  defs->MainSign(2)->SetIndex(signIdx2);
  // A single sign has intensity 1, and two signs share the area with 3 each. With signIdx2 at 0
  // the second slot stays unused, at the intensity 1 left by Clear.
  if (signIdx2 != 0) {
    defs->MainSign(1)->SetIntensity(3);
    defs->MainSign(2)->SetIntensity(3);
  }
  Colors()->SetBackColor(signBackColor);
  Colors()->SetSignColor(signColor);
  Colors()->SetUserDefined(true);
}

void TSClass_GraphicSign::BuildFromLegendSign(const String& signTab, const TLegendSign& legendSign) {
  // The legend's indexes are narrowed to 16 bits, so they must lie between 0 and 65535.
  SetVectorSign(signTab, uint16_t(legendSign.SignIndex1), legendSign.SignColor, legendSign.BackColor,
                uint16_t(legendSign.SignIndex2));
}

bool TSClass_GraphicSign::HasSolidHatch() const {
  // For a vector sign an opaque background is enough, even with index 0; a brush needs a sign as
  // well.
  if (SignDefs()->SignType() == FTSL_Vector) return !Colors()->Transparent();
  return MainSignIndex() != 0 && !Colors()->Transparent();
}

// A vector sign with index 0 is not empty by this test, yet HasVectorSign is false for it too.
bool TSClass_GraphicSign::IsEmptySign() const { return SignDefs()->SignType() == FTSL_Brush && MainSignIndex() == 0; }

bool TSClass_GraphicSign::HasVectorSign() const {
  return SignDefs()->SignType() == FTSL_Vector && MainSignIndex() != 0;
}

uint32_t TSClass_GraphicSign::GetMasterColor() const {
  // For vector signs the background counts as the main colour, for others the sign colour.
  return SignDefs()->SignType() == FTSL_Vector ? Colors()->BackColor() : Colors()->SignColor();
}

// Looks at main slot 1 only, so signs in slots 2 to 4 do not affect the tests built on it.
uint16_t TSClass_GraphicSign::MainSignIndex() const { return SignDefs()->MainSign(1)->Index(); }

void TSClass_GraphicSign::GetDefaultColors(uint32_t& backColor, uint32_t& signColor) const {
  signColor = 0;
  if (SignDefs()->SignType() != FTSL_Vector) {
    backColor = 0xFFFFFF;
    return;
  }
  // Only vector signs have a background colour of their own in the registry; without the lookup
  // function they get white as well.
  const auto& lookUp = SignRegistryServices().SignBackColor;
  backColor = lookUp ? lookUp(SignDefs()->SignTab(), MainSignIndex()) : 0xFFFFFF;
}

void TSClass_GraphicSign::DrawVectorPreview(gfx::DeviceContext& dc, const TRect& destRect, int32_t vectorWide) const {
  {
    // The inner block ends the brush selection before the fill below draws on the same device
    // context.
    gfx::BrushSelection brush(dc, gfx::CreateSolidBrush(Colors()->BackColor()));
    dc.Rectangle(destRect);
  }
  // The world is one unit wider than the region to fill: a vectorWide of 100 maps 0 to 101 onto
  // the rectangle, so coordinate 100 still falls inside it.
  const TWO_System world(0, 0, vectorWide + 1, vectorWide + 1, destRect.Left, destRect.Top, destRect.Right,
                         destRect.Bottom, false, FitType::UnFit);
  const auto& fill = SignRegistryServices().FillRect;
  // Without a fill function the preview shows just the background rectangle.
  if (!fill) return;
  TSignPreviewFill request;
  // The request points to the caller's device context and the local world, so the fill function
  // must not keep these pointers after it returns.
  request.DC = &dc;
  request.World = &world;
  request.Region = TRect{0, 0, vectorWide, vectorWide};
  request.SignTab = SignDefs()->SignTab();
  request.Sign = GetDrawSign();
  fill(request);
}

}  // namespace stavix
