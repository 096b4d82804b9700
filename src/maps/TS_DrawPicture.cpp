/*
 * Prepares and draws a picture element whose content may come from a layout list, a document list,
 * a file, stored data or a bound object. CalcDraw and DrawToDevice both start with
 * PreparePictureElement, which chooses the content by picture type and page and records a failure
 * in GraphicADCs->ActProblem. DrawToDevice reads that text to choose between the picture and an
 * error marker, and GetProblemInfo reports it. GraphicADCs lives from InitRuntimeFields to
 * FreeRuntimeFields and owns the document list that the data source points into. Registration also
 * installs callbacks for detaching layout-list pictures, reaching a held graphic and pasting
 * metafiles.
 */
#include "maps/TS_DrawPicture.h"

#include <memory>
#include <mutex>
#include <utility>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxDeviceContext.h"
#include "graphics/GraphicRound.h"
#include "graphics/SL_TC.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_GraphicDocumentList.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SLConditionLinks.h"
#include "graphics/World.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"
#include "maps/TS_PictureDrawOptions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawPicture, TSClass_GraphicElementar)

void AddDrawPictureClasses() {
  static std::once_flag once;
  // The callbacks are installed in the same one-time step as the class, so they are available only
  // after this function has run.
  std::call_once(once, [] {
    AddPictureClasses();
    AddImplementedClass(TSClass_DrawPicture::StaticClassInfo());
    // A picture of a layout list becomes the element's own when its layout leaves the list.
    LayoutListPictureServices().MakeSelfContained = [](TSClass_GraphicElementar& Element,
                                                        const TS_Stavix& LayoutList) {
      auto* element = dynamic_cast<TSClass_DrawPicture*>(&Element);
      TSClass_PictureDataSource* source = element ? element->DataSource() : nullptr;
      // Elements of another class and pictures with another source are left untouched.
      if (!source || source->PictureType() != gpt_Layoutlist) return;
      const TS_Stavix* pictures = LayoutList.GetChild(2);
      if (!pictures || !pictures->IsClassType(206)) return;
      const TS_Stavix* entry = nullptr;
      // The first entry whose name matches exactly wins; a later entry of the same name is not
      // looked at.
      for (TS_Object* o : pictures->Items())
        if (o->IsObject() && static_cast<TS_Stavix*>(o)->GetPVString(1) == source->DataSourceName()) {
          entry = static_cast<TS_Stavix*>(o);
          break;
        }
      auto* listPicture = entry ? dynamic_cast<TSClass_Picture*>(entry->GetChild(2)) : nullptr;
      TSClass_PictureDataSource* listSource = listPicture ? listPicture->PictureDataSource() : nullptr;
      const TStavixStream* data = listSource ? listSource->PictureData() : nullptr;
      // With no bytes to take over, the element keeps its link to the layout list.
      if (!data || data->Size() == 0) return;
      try {
        // The prepared data of the old source goes first. Then the element gets a stream of its
        // own with the type and subtype of the list's picture, and the name is cleared last
        // because nothing is looked up in the list any more.
        source->ClearPRDATA();
        source->SetPictureData(std::make_unique<TStavixStream>(data->Data()));
        source->SetPictureType(listSource->PictureType());
        source->SetPictureSubType(listSource->PictureSubType());
        source->SetDataSourceName(String());
      } catch (...) {
        // A failure half-way would leave type, data and name out of step, so the element is marked
        // empty before the error goes on to the caller.
        source->SetPictureType(gpt_empty);
        throw;
      }
    };
    // A picture that holds a graphic document hands that document (prepared
    // from the stored bytes) to the document's fill-pattern preview.
    PictureGraphicServices().HeldGraphic = [](TSClass_GraphicElementar& Element) -> TSClass_Graphic* {
      auto* element = dynamic_cast<TSClass_DrawPicture*>(&Element);
      TSClass_PictureDataSource* source = element ? element->DataSource() : nullptr;
      if (!source || source->PictureType() != gpt_stavix) return nullptr;
      // The graphic is available only after the preparation, so the test for it has to come
      // second.
      source->PreparePictureClass();
      if (!source->IsStavixGraphic()) return nullptr;
      // The pointer is borrowed: the data source's CurrentPRDATA keeps the graphic, and the caller
      // must not free it.
      return dynamic_cast<TSClass_Graphic*>(source->CurrentPRDATA->Graphic.get());
    };
    // A placeable metafile pasted into a document becomes a picture element.
    SetPastedPictureFactory([](TS_Stavix& Objects, const Bytes& Wmf) -> TSClass_GraphicElementar* {
      // The element joins the collection before it has any data, which is why the failure path
      // below has to take it out again.
      auto* picture =
          static_cast<TSClass_DrawPicture*>(Objects.AddClassToCollection(TSClass_DrawPicture::StaticClassInfo()));
      try {
        TSClass_PictureDataSource* source = picture->DataSource();
        source->SetPictureType(gpt_wmf);
        source->SetPictureSubType(TStavixImageFormat::sifmt_unknown);
        auto data = std::make_unique<TStavixStream>();
        // The bytes are copied, so the caller's buffer may go away afterwards.
        data->Data().assign(Wmf.begin(), Wmf.end());
        source->SetPictureData(std::move(data));
      } catch (...) {
        // Without this a failed paste would leave a picture element without its data in the
        // document.
        Objects.FreeCollectionItem(picture);
        throw;
      }
      return picture;
    });
  });
}

void TSClass_DrawPicture::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicBasic>(1, 1);
  InitStavixClass<TSClass_Picture>(2, 2);
}

void TSClass_DrawPicture::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  GraphicADCs = std::make_unique<TADCGraphicADCs>();
  SLLinkParams.reset();
}

void TSClass_DrawPicture::FreeRuntimeFields() {
  // CurrentADCObject is taken from GraphicADCs->ADCList, so it has to be cleared before the list
  // is destroyed in the next step.
  if (TSClass_PictureDataSource* source = DataSource()) source->ClearADCObject();
  GraphicADCs.reset();
  SLLinkParams.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawPicture::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_Picture);
}

void TSClass_DrawPicture::InitHelpClassID() {
  inherited::InitHelpClassID();
  SetHelpClassID(1039);
  if (TS_Stavix* b = Basic()) b->SetHelpClassID(1041);
  if (TSClass_Picture* p = Picture()) {
    p->SetHelpClassID(1043);
    if (TS_Stavix* s = p->PictureDataSource()) s->SetHelpClassID(1045);
    if (TS_Stavix* o = p->PictureDrawOptions()) o->SetHelpClassID(1047);
  }
}

String TSClass_DrawPicture::GetUserClassName() const { return ElementNameOr(1200); }

String TSClass_DrawPicture::GetObjName() const { return GetMessage(1200); }

TRect TSClass_DrawPicture::CalculateScreenRefreshRectangle() { return inherited::CalculateScreenRefreshRectangle(); }

TSClass_Picture* TSClass_DrawPicture::Picture() const { return GetChild<TSClass_Picture>(2); }

TSClass_PictureDataSource* TSClass_DrawPicture::DataSource() const {
  const TSClass_Picture* p = Picture();
  // A missing picture and a missing data source both come back as null, so callers need a single
  // test.
  return p ? p->PictureDataSource() : nullptr;
}

TRect TSClass_DrawPicture::ElementWorldRect() const {
  const TSClass_GraphicBasic* b = Basic();
  if (!b) return TRect{};
  // The far edges are position plus size: XPos 100 with XWide 50 gives 150. Without a placement
  // block the rectangle is a default one.
  return TRect{b->XPos(), b->YPos(), b->XPos() + b->XWide(), b->YPos() + b->YWide()};
}

// ----------------------------------------------------------------------------- choosing the picture

void TSClass_DrawPicture::ShowLayoutListPicture(const String& PictureName) {
  // A missing name and an entry that is not a picture both give null here and end in the same
  // message. GraphicADCs is used unchecked, as PreparePictureElement has tested it before calling.
  auto* listPicture = dynamic_cast<TSClass_Picture*>(GetLayoutListPictureByName(PictureName));
  if (listPicture) {
    GraphicADCs->ActProblem.clear();
    listPicture->PreparePicture();
  } else {
    GraphicADCs->ActProblem = GetMessageFmt(2953, {PictureName});
  }
}

void TSClass_DrawPicture::PreparePictureElement() {
  TSClass_PictureDataSource* source = DataSource();
  // A call outside the lifetime of the runtime fields does nothing.
  if (!source || !GraphicADCs) return;
  TADCGraphicADCs& adcs = *GraphicADCs;
  // Errors derived from std::exception become the problem text, so a picture that can't be
  // prepared doesn't stop the calculation or drawing of the page.
  try {
    const int count = adcs.ADCList.Count();
    if (count > 0) {
      // Pages count from 1 and the list from 0: page 3 shows document 2. A single document may be
      // set to repeat, and then index 0 serves every page.
      int index = GetGraphActPage() - 1;
      if (count == 1 && source->ShowSingleDocOnEveryPage()) index = 0;
      // With two documents, page 3 gives index 2 and ends here. Forgetting the last file name
      // makes the next valid page load its file again, even if it is the same one.
      if (index < 0 || index >= count) {
        source->ClearADCObject();
        adcs.ActProblem = GetMessage(1029);
        adcs.LastLoadedFile.clear();
        return;
      }
      switch (source->PictureType()) {
        case gpt_Layoutlist:
          adcs.ActProblem.clear();
          // The name from the list overwrites the one stored in the data source, so the element
          // afterwards names the picture of the current page.
          source->SetDataSourceName(adcs.ADCList.ADCName(index));
          ShowLayoutListPicture(source->DataSourceName());
          break;
        case gpt_adc:
          // CheckADCPrepare works on CurrentADCObject, so the document is set, and its cached data
          // looked up, before that call.
          source->CurrentADCObject = adcs.ADCList.At(index);
          DOCUMENTS_FindCachedADCDATA(*source->CurrentADCObject);
          CheckADCPrepare();
          break;
        default: {
          const String name = adcs.ADCList.ADCName(index);
          // A calculation followed by a drawing of the same page loads the file once. The name is
          // noted before loading, so a file that fails is not tried again at each drawing and its
          // message stays.
          if (adcs.LastLoadedFile != name) {
            adcs.ActProblem.clear();
            adcs.LastLoadedFile = name;
            CheckLoadGraphDisplayFile(name);
          }
          break;
        }
      }
      // A filled document list takes precedence; the source's own settings below count only when
      // the list is empty.
      return;
    }
    switch (source->PictureType()) {
      case gpt_Layoutlist: ShowLayoutListPicture(source->DataSourceName()); break;
      case gpt_adc:
      // Class data needs no preparation, as the bound object paints it in DrawToDevice.
      case gpt_classdata: break;
      default:
        if (TSClass_Picture* p = Picture()) p->PreparePicture();
        break;
    }
  } catch (const std::exception& e) {
    adcs.ActProblem = GetErrorText(e, false);
  }
}

void TSClass_DrawPicture::CheckLoadGraphDisplayFile(const String& PictureName) {
  // An empty name leaves the current picture and problem text as they are.
  if (PictureName.empty() || !GraphicADCs) return;
  TSClass_PictureDataSource* source = DataSource();
  if (!source) return;
  // Names come from object data and requests: they resolve only inside the
  // picture folders and the folder of the layout.
  const String found = ResolvePictureName(PictureName, GetGraphSourceFolder());
  if (found.empty()) {
    GraphicADCs->ActProblem = GetMessageFmt(2951, {PictureName});
    return;
  }
  try {
    source->NewPictureFromFile(found);
    if (TSClass_Picture* p = Picture()) p->PreparePicture();
  } catch (const std::exception&) {
    // The message names the resolved file and replaces the text of the original error. Because the
    // error is caught here, the handler in PreparePictureElement doesn't overwrite this message.
    GraphicADCs->ActProblem = GetMessageFmt(2816, {found});
  }
}

void TSClass_DrawPicture::CheckADCPrepare() {
  TSClass_PictureDataSource* source = DataSource();
  TADCObject* doc = source ? source->CurrentADCObject : nullptr;
  if (!doc || !GraphicADCs) return;
  // The icon setting is handed to the document before DOCUMENTS_ADCPrepare runs on it.
  doc->ADC_PRINTICON = source->PrintIcon();
  TPJO_Database* db = INFO_GetDatabase();
  // Without a database the document stays unprepared and an earlier problem text is kept.
  if (!db) return;
  GraphicADCs->ActProblem.clear();
  BeforeADCPrepare();
  db->DOCUMENTS_ADCPrepare(*doc, ADCPrepareBit(TADC_PrepareOption::AdcPo_GraphicDisplay) |
                                     ADCPrepareBit(TADC_PrepareOption::AdcPo_WithoutUnLoad));
  // The preparation may leave an information object in place of picture data. Its text and message
  // number then become the element's problem.
  if (const auto* info = dynamic_cast<const TADCInfo*>(doc->ADC_PRDATA.get())) {
    GraphicADCs->ActProblem = info->ADC_Info;
    GraphicADCs->ActProblemMsgID = info->ADC_MsgID;
  }
  // The result goes into the cache in either case, also when it is only an information object.
  DOCUMENTS_CacheADCDATA(*doc);
}

// ----------------------------------------------------------------------------- calculation and drawing

void TSClass_DrawPicture::CalcDraw(gfx::DeviceContext* CalcDC) {
  // The number is reset before the preparation because CheckADCPrepare may set a new one.
  if (GraphicADCs) GraphicADCs->ActProblemMsgID = 0;
  PreparePictureElement();
  // Effects follow the preparation so that they apply to the picture just chosen for this page.
  if (TSClass_Picture* p = Picture()) p->PrepareEffects();
  inherited::CalcDraw(CalcDC);
}

void TSClass_DrawPicture::DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                                       TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) {
  (void)Render;
  // This element paints to a device context only; with an export group it returns and leaves
  // LastDrawOK at its previous value.
  if (ParentClass || !DrawDC) return;
  // Starting from false makes each path that paints nothing count as failed.
  LastDrawOK = false;
  PreparePictureElement();
  TSClass_PictureDataSource* source = DataSource();
  TSClass_Picture* picture = Picture();
  if (!source || !picture) return;
  const TGraphPictureType type = source->PictureType();
  const bool noProblem = !GraphicADCs || GraphicADCs->ActProblem.empty();
  const TRect rect = ElementWorldRect();
  // A problem text normally suppresses the picture, but documents and class data are still
  // attempted, so LastDrawOK may become true in spite of a problem.
  if (noProblem || type == gpt_adc || type == gpt_classdata) {
    if (type == gpt_classdata) {
      // Without a bound object LastDrawOK stays false and the marker appears.
      if (const TSClass_StavixObject* bound = GetLoadedFrameObject()) {
        const TSClass_PictureDrawOptions* options = picture->PictureDrawOptions();
        const TSClass_Line* line = options ? options->StavixObjectLineStyle() : nullptr;
        // The pen has to stay selected during the call below, so it shares that call's scope.
        // Without a line style the stock black pen is used.
        gfx::PenSelection pen(*DrawDC, line ? line->CreatePen(World) : gfx::StockBlackPen());
        TRect device = World.ConWRect(rect);
        LastDrawOK = bound->TABLES_DrawStavixClass(source->MacroDataSource(), DrawDC, device);
      }
    } else {
      LastDrawOK = picture->WorldDrawDC(World, *DrawDC, DrawOpt, rect);
    }
  }
  const bool markers = DrawOpt.OutDest == SLDT_Screen ? DrawOpt.NoDataScreen : DrawOpt.NoDataOther;
  if (!LastDrawOK && markers) {
    // The colour tells the causes apart: an empty picture without a problem, class data that
    // wasn't drawn, and the rest. An empty picture with a problem text keeps the first value.
    gfx::TColor colour = 255;
    if (type == gpt_empty && noProblem)
      colour = 0xFF0000;
    else if (type == gpt_classdata)
      colour = 0xFF00FF;
    DrawErrorFaks(*DrawDC, World, colour);
  }
}

void TSClass_DrawPicture::GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const {
  inherited::GetProblemInfo(ProblemInfo);
  // The element's own problem is written after the inherited one and so replaces what was set in
  // these fields.
  if (GraphicADCs && !GraphicADCs->ActProblem.empty()) {
    ProblemInfo.TheProblem = 1;
    ProblemInfo.TheProblemStr = GraphicADCs->ActProblem;
    ProblemInfo.TheLoesung = 3164;
    ProblemInfo.TheLoesungStr = GetMessage(3164);
  }
}

// ----------------------------------------------------------------------------- portal links and data sources

void TSClass_DrawPicture::CalculatePortalLink() {
  const TSClass_Picture* p = Picture();
  const TSClass_SLPortalLink* link = p ? p->SLPortalLink() : nullptr;
  const TSClass_SLConditionLinks* links = link ? link->SLConditionLinks() : nullptr;
  const TSClass_PictureDataSource* source = DataSource();
  // A gap anywhere in the chain from picture to condition links ends here, with SLLinkParams and
  // ConditionFontColor unchanged.
  if (!links || !source) return;
  PORTAL_CalculateLink(source->MacroDataSource(), link->MFrameObjIndex(), *links, String(), SLLinkParams,
                       ConditionFontColor);
}

void TSClass_DrawPicture::CreateElementPictures() { CalculatePortalLink(); }

TS_Stavix* TSClass_DrawPicture::TreeViewUI_DefaultClass() const { return DataSource(); }

bool TSClass_DrawPicture::BuildParameterTree(TS_Stavix* PropStavix, uint8_t PropID, String& InfoHint,
                                             TSClass_StavixTree& Tree) const {
  (void)InfoHint;
  PORTAL_BuildLinkParameters(GetLoadedFrameObject(), String(), PropStavix, PropID, Tree);
  return true;
}

void TSClass_DrawPicture::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  const TSClass_Picture* p = Picture();
  const TSClass_SLPortalLink* link = p ? p->SLPortalLink() : nullptr;
  const TSClass_SLConditionLinks* links = link ? link->SLConditionLinks() : nullptr;
  if (!links) return;
  // This passes on the same SLLinkParams and ConditionFontColor as CalculatePortalLink, so the
  // link should be calculated before the map is built.
  PORTAL_BasicLinkMap(*links, String(), World, LinkMapItems, SLLinkParams, ConditionFontColor);
}

void TSClass_DrawPicture::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                     std::vector<String>* List) {
  TSClass_PictureDataSource* source = DataSource();
  if (!source) return;
  const String current = source->MacroDataSource();
  // Only a data source starting with "-> " refers to a query; others are neither renamed nor
  // listed.
  if (!current.starts_with(u"-> ")) return;
  // The frame finds its queries by name in any letter case, so the rename
  // follows a data source written in another case too.
  if (!OldName.empty() && SameText(current, u"-> " + OldName)) source->SetMacroDataSource(u"-> " + NewName);
  // The name is read again, so the list receives the renamed form, including the "-> " prefix.
  if (List) List->push_back(source->MacroDataSource());
}

void TSClass_DrawPicture::ScaleToPage() {
  TSClass_GraphicBasic* b = Basic();
  const IGraphicElementDocument* d = GetParentGraphic();
  IGraphicElementPage* page = d ? const_cast<IGraphicElementDocument*>(d)->GraphicPage() : nullptr;
  if (!b || !page) return;
  b->SetXPos(0);
  b->SetYPos(0);
  b->SetXWide(page->PageSizeX());
  b->SetYWide(page->PageSizeY());
  // The world coordinates depend on the placement, so they are recalculated after all four values
  // are set.
  CalcWorldCoord();
  SetExtention();
}

void TSClass_DrawPicture::ScaleToPortalResolution(int32_t PortalWidth, int32_t PortalHeight) {
  // Both values are divisors below.
  if (PortalWidth == 0 || PortalHeight == 0) return;
  const TSClass_PictureDataSource* source = DataSource();
  int32_t w = 0, h = 0;
  // If the image size can't be determined, the element keeps its present size.
  if (!source || !source->GetImageSize(w, h)) return;
  TSClass_GraphicBasic* b = Basic();
  const IGraphicElementDocument* d = GetParentGraphic();
  IGraphicElementPage* page = d ? const_cast<IGraphicElementDocument*>(d)->GraphicPage() : nullptr;
  if (!b || !page) return;
  // Scales the image by page units per portal unit: a page 21000 wide on a portal 1000 wide gives
  // 21, so an image 200 wide becomes 4200. Exact halves round to the even number, and the position
  // is not changed.
  b->SetXWide(int32_t(RoundHalfEven(double(page->PageSizeX()) / PortalWidth * w)));
  b->SetYWide(int32_t(RoundHalfEven(double(page->PageSizeY()) / PortalHeight * h)));
  CalcWorldCoord();
  SetExtention();
}

// ----------------------------------------------------------------------------- effect settings

void TSClass_DrawPicture::PictureEffectsChanged() {
  if (TSClass_Picture* p = Picture()) p->PictureEffectsChanged();
  // Transparency has no call of its own here, because the colouring and vignette steps both end by
  // rebuilding it.
  PictureEffectsShadowChanged();
  PictureEffectsColoringChanged();
  PictureEffectsVignetteChanged();
}

void TSClass_DrawPicture::PictureEffectsShadowChanged() {
  if (TSClass_Picture* p = Picture()) {
    // The old effect is removed before the new one is prepared, so a changed setting doesn't add
    // to the earlier result. The other effects follow the same pattern.
    p->RemovePictureEffectShadow();
    p->PreparePictureEffectShadow();
  }
}

void TSClass_DrawPicture::PictureEffectsColoringChanged() {
  if (TSClass_Picture* p = Picture()) {
    p->RemovePictureEffectColoring();
    p->PreparePictureEffectColoring();
  }
  // The effects form a chain: a new colouring requires the vignette and the transparency to be
  // rebuilt after it. The shadow stands outside this chain.
  PictureEffectsVignetteChanged();
  PictureEffectsTransparencyChanged();
}

void TSClass_DrawPicture::PictureEffectsVignetteChanged() {
  if (TSClass_Picture* p = Picture()) {
    p->RemovePictureEffectVignette();
    p->PreparePictureEffectVignette();
  }
  PictureEffectsTransparencyChanged();
}

void TSClass_DrawPicture::PictureEffectsTransparencyChanged() {
  if (TSClass_Picture* p = Picture()) {
    // Transparency is the last link of the chain and triggers no further rebuild.
    p->RemovePictureEffectTransparency();
    p->PreparePictureEffectTransparency();
  }
}

}  // namespace stavix
