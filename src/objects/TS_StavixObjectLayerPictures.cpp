// Layer pictures of the location object: one picture a layer of a layer
// table with its fill sign, consistency marks and components, in depth
// order, for the layer column of a borehole log; the merge of two sign
// levels and the component column of layer-type codes.
#include <algorithm>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// The code of a coded value and its definition for the translation driver.
const TSClass_DictionaryCodeDef* PictureCodeDef(const TSClass_Dictionary* d, const String& value, uint8_t trcDrv,
                                                const TSClass_DictionaryCode** code = nullptr) {
  // A missing dictionary or an unknown code gives nullptr, which the two readers below turn into
  // 0, so callers need no test of their own before asking for the graphic.
  if (!d) return nullptr;
  String fz;
  const TSClass_DictionaryCode* c = d->SEARCH_CODEExt(Ext_Str::Trim(value), fz, nullptr);
  if (code) *code = c;
  if (!c) return nullptr;
  // Driver 0 asks for the default definition. For another driver a code can be found and still
  // have no definition.
  return trcDrv == 0 ? c->CodeDefs()->DefaultCodeDef() : c->CodeDefs()->FindCodeDef(trcDrv);
}

// Type 0 covers a missing definition and a missing graphic alike. Callers that go on after a
// non-zero type may therefore use the definition without a null test.
int PictureGraphicType(const TSClass_DictionaryCodeDef* def) {
  return def && def->Graphic() ? def->Graphic()->GetPVWord16(1) : 0;
}
int PictureSymbolNumber(const TSClass_DictionaryCodeDef* def) {
  return def && def->Graphic() ? def->Graphic()->GetPVWord16(2) : 0;
}

// The fill sign of a layer component: with merging the sign of the sign
// level on the main colour of the background level, else the merge level's.
void ComponentFillSign(const TSClass_StavixObject& o, const TSClass_Record& r, const TSClass_TableStructure& ts,
                       const TSVO_ComponentPics& settings, TLayerSign& sign) {
  TConsistencyRefs kons;
  if (!settings.DoMerge) {
    o.LAYERS_CalculateRecordPicture(r, ts, settings.ATRCDrv, settings.MergeLevel, settings.BSDrawTrc, sign, kons);
    return;
  }
  // The marks gathered in kons are discarded, as a component picture carries no consistency marks.
  // The second calculation below serves for its main colour alone.
  o.LAYERS_CalculateRecordPicture(r, ts, settings.ATRCDrv, settings.SignLevel, settings.BSDrawTrc, sign, kons);
  TLayerSign backSign;
  o.LAYERS_CalculateRecordPicture(r, ts, settings.ATRCDrv, settings.BackColorLevel, settings.BSDrawTrc, backSign,
                                  kons);
  SetLayerSignBackColor(sign, LayerSignMainColor(backSign));
}

}  // namespace

// Adds to the set without emptying it, and returns whether the set holds any picture afterwards,
// including ones that were there before. Ground description data, where present, takes precedence
// over the plain table. breakProz is 73 for such data, comes from the table structure otherwise,
// and stays 60 when there is no table.
bool TSClass_StavixObject::LAYERS_CalculateTablePictures(const String& tabDesc, uint8_t signLevel,
                                                         TSVO_LayerPics& resDINPic, int32_t& breakProz) const {
  breakProz = 60;
  if (auto* borehole = dynamic_cast<const TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(tabDesc))) {
    breakProz = 73;
    TSClass_UGL_Layers* layers = borehole->LayerData() ? borehole->LayerData()->UGL_Layers() : nullptr;
    for (int i = 0; layers && i < layers->Count(); ++i) {
      const TSClass_UGL_Layer* layer = layers->Item(i);
      double top = 0, bottom = 0;
      if (!layer->CheckInsertToGraphic(resDINPic.AutoRange, top, bottom, resDINPic.Bis, resDINPic.Von)) continue;
      TSClass_UGL_GroundTypes* types = layer->UGL_Description()->UGL_GroundTypes();
      TSVO_LayerPic* pic = nullptr;
      // The first ground type creates the picture of the layer. When there are several, each one,
      // the first included, also becomes a component over the full depth of the layer. As a layer
      // adds one picture to the set, the pointer stays good throughout this loop.
      for (int g = 0; g < types->Count(); ++g) {
        TLayerSign sign;
        TConsistencyRefs kons;
        StavixPtr<TSClass_TableStructure> structure;
        StavixPtr<TSClass_Record> record;
        // If no record can be built for a ground type, its sign stays empty, but the picture is
        // added all the same, so the layer keeps its place in the column.
        if (types->Item(g)->CreateStructureAndRuntimeRecord(structure, record))
          LAYERS_CalculateRecordPicture(*record, *structure, resDINPic.ATRCDrv, signLevel, resDINPic.BSDrawTrc, sign,
                                        kons);
        if (g == 0) pic = &resDINPic.Add(std::make_unique<TSVO_LayerPic>(top, bottom, sign, kons));
        if (types->Count() > 1) {
          TSVO_ComponentPic c;
          c.DrawType = TSVO_ComponentDrawType::svocdt_layer;
          c.HG = top;
          c.LG = bottom;
          c.FillSign = sign;
          c.LegendText = LayerSignLegendText(sign);
          // A share of -1 means that none is given, the same value the table branch uses for an
          // empty or unusable share.
          c.Anteil = -1;
          pic->SubPicsNeeded().Add(std::move(c));
        }
      }
      // With several ground types the signs sit in the components, so the sign that the first type
      // gave to the layer itself is cleared again.
      if (pic && types->Count() > 1) {
        pic->DrawType = TSVO_LayerDrawType::svoldt_interbedding;
        pic->FillSign = TLayerSign();
      }
    }
    for (int i = 0; i < resDINPic.Count(); ++i) {
      TSVO_LayerPic& pic = resDINPic[i];
      if (!pic.SubPics) continue;
      // The limit on the count and the rescaling run when EntferneAnteile returns something other
      // than 0. Rescaling comes last because it has to work on the components that are left. The
      // table branch ends with the same steps, and the two should stay alike.
      if (pic.SubPics->EntferneAnteile(resDINPic.MinInterPercent) == 0) continue;
      pic.SubPics->KeepFirst(resDINPic.MaxInterCount);
      pic.SubPics->NormiereZu100();
    }
    return resDINPic.Count() > 0;
  }
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return resDINPic.Count() > 0;
  const TSClass_TableStructure* ts = t->TableStructure();
  const TSClass_TableDescription* desc = ts->Description();
  breakProz = ts->CalcBreakProz(signLevel);
  const bool depthNumb = desc->IsDepthNumb();
  const bool nullBased = desc->IsNullBased();
  const int fromFld = ts->GetDepthFromFldNr(), toFld = ts->GetDepthToFldNr();
  const int idFld = ts->GetDepthLayerIDFld(), cntFld = ts->GetDepthLayerCntFld();

  // Interbedded layers of the ZORIDO object type: the code of the first
  // descriptive field tells the draw type, the other records of the layer
  // with a component code become its components.
  const bool zorido = SameText(ObjectDescriptor(), u"BOZORIDO");
  const TSClass_Dictionary* zoridoDic = nullptr;
  int zoridoField = -1, shareFld = -1, orderFld = -1;
  if (zorido && toFld + 1 < ts->FieldDefs()->Count()) {
    // The descriptive field is taken by position, as the column right after the lower depth; the
    // test above makes sure that there is one. The share and order columns are found by name and
    // may be missing.
    zoridoField = toFld + 1;
    zoridoDic = UsableDictionary(GlobalDictionaryRegistration(), ts->FieldDefs()->Field(zoridoField)->Field_Dic());
    shareFld = ts->FieldDefs()->FindFieldIndex(u"SBESTPROZ");
    orderFld = ts->FieldDefs()->FindFieldIndex(u"SBESTFOLGE");
  }
  auto interbedding = [&](const TSClass_Record& layer, TSVO_LayerPic& pic) {
    const int type = PictureGraphicType(PictureCodeDef(zoridoDic, layer.GetValue(zoridoField), resDINPic.ATRCDrv));
    // The graphic number is cast straight to the draw type, so the first four values of that
    // enumeration must keep their order. A larger number leaves the draw type that the new picture
    // already had. A code without a graphic counts as 0.
    if (type >= 0 && type <= 3) pic.DrawType = TSVO_LayerDrawType(type);
    // Components are tied to their layer by its ID. A plain main layer needs none, and a layer
    // without an ID could not find its own.
    if (pic.DrawType == TSVO_LayerDrawType::svoldt_mainlayer || idFld < 0 || layer.GetValueEmpty(idFld)) return;
    const int32_t id = layer.GetValueInt(idFld);
    for (int i = 0; i < t->RecordCount(); ++i) {
      const TSClass_Record* r = t->GetRecord(i);
      // The layer itself has the same ID and is excluded by its address. Records with an empty ID
      // are skipped first, so that they are not compared by a number they do not have.
      if (r == &layer || r->GetValueEmpty(idFld) || r->GetValueInt(idFld) != id) continue;
      const TSClass_DictionaryCodeDef* def = PictureCodeDef(zoridoDic, r->GetValue(zoridoField), resDINPic.ATRCDrv);
      const int graphic = PictureGraphicType(def);
      if (graphic != 1 && graphic != 2) continue;
      TSVO_ComponentPic c;
      c.DrawType = graphic == 1 ? TSVO_ComponentDrawType::svocdt_symbol : TSVO_ComponentDrawType::svocdt_layer;
      LAYERS_GetLayerBegEnd(*t, *r, c.HG, c.LG);
      c.SymbolNr = PictureSymbolNumber(def);
      TConsistencyRefs kons;
      LAYERS_CalculateRecordPicture(*r, *ts, resDINPic.ATRCDrv, signLevel, resDINPic.BSDrawTrc, c.FillSign, kons);
      c.LegendText = LayerSignLegendText(c.FillSign);
      const double share = shareFld >= 0 ? Ext_Str::TextToFloat(r->GetValue(shareFld)) : -1;
      // Shares from 0 to 100 are cut to whole numbers, so 33.9 becomes 33. An empty field, a value
      // outside that range or a missing column gives -1.
      c.Anteil = shareFld >= 0 && !r->GetValueEmpty(shareFld) && share >= 0 && share <= 100 ? int32_t(share) : -1;
      c.Folge = orderFld >= 0 ? r->GetValueInt(orderFld) : 0;
      pic.SubPicsNeeded().Add(std::move(c));
    }
  };

  double hg = 0, lg = 0;
  int ordinal = -1;
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    if (depthNumb && r->GetValueInt(cntFld) != 0) continue;
    // Counts main layers alone in a numbered table, because the skip above comes first. The range
    // check below needs this ordinal there and the plain record index elsewhere.
    ++ordinal;
    const bool isLayer =
        LAYERS_CheckRecordRange(*t, *r, depthNumb ? ordinal : i, nullBased, depthNumb, fromFld, toFld, hg, lg);
    double top = 0, bottom = 0;
    // The picture gets the depths returned here, while hg and lg keep those of the record, since
    // they are still needed for the next one.
    if (isLayer && LAYERS_LayerInRange(hg, lg, resDINPic.Von, resDINPic.Bis, resDINPic.AutoRange, top, bottom)) {
      TLayerSign sign;
      TConsistencyRefs kons;
      LAYERS_CalculateRecordPicture(*r, *ts, resDINPic.ATRCDrv, signLevel, resDINPic.BSDrawTrc, sign, kons);
      TSVO_LayerPic& pic = resDINPic.Add(std::make_unique<TSVO_LayerPic>(top, bottom, sign, kons));
      if (zorido && zoridoField >= 0) interbedding(*r, pic);
    }
    // The bottom of this record is handed to the next range check as the starting value for the
    // top: after a layer ending at 2.00 the next call begins with hg at 2.00. The line stands
    // outside the condition so that a record beyond the drawn range still passes on its depth.
    hg = lg;
  }
  const int type = desc->Tab_Type();
  // Tables of these three types keep their pictures in record order with the depths as found. For
  // the others the set is sorted first, and AdjustHG then works on the sorted set.
  if (type != 2 && type != 19 && type != 40) {
    resDINPic.SortUp();
    resDINPic.AdjustHG();
  }
  for (int i = 0; i < resDINPic.Count(); ++i) {
    TSVO_LayerPic& pic = resDINPic[i];
    if (!pic.SubPics) continue;
    if (pic.SubPics->EntferneAnteile(resDINPic.MinInterPercent) == 0) continue;
    pic.SubPics->KeepFirst(resDINPic.MaxInterCount);
    pic.SubPics->NormiereZu100();
  }
  return resDINPic.Count() > 0;
}

// Without merging this is a single calculation at the merge level. With merging, two sets are
// built and paired by index, so resDINPic has to come in empty: pictures already in it would shift
// its entries against those of the background set.
bool TSClass_StavixObject::LAYERS_CalculateMergedTablePictures(const String& tabDesc, TSVO_LayerPics& resDINPic) const {
  if (!resDINPic.DoMerge)
    return LAYERS_CalculateTablePictures(tabDesc, resDINPic.MergeLevel, resDINPic, resDINPic.BreakProz);
  if (!LAYERS_CalculateTablePictures(tabDesc, resDINPic.SignLevel, resDINPic, resDINPic.BreakProz)) return false;
  // The background colours come from a second set at the background level.
  TSVO_LayerPics back;
  // The second set needs the same range, driver and component limits as the first. Otherwise it
  // could hold other layers, and the pairing by index would mix up the colours.
  back.AssignProperties(resDINPic);
  int32_t backBreak = 0;
  // The return value is not needed: an empty background set simply makes the backgrounds white.
  // The break value of this run is dropped too, and the one from the sign level stands.
  LAYERS_CalculateTablePictures(tabDesc, resDINPic.BackColorLevel, back, backBreak);
  for (int i = 0; i < resDINPic.Count(); ++i) {
    TSVO_LayerPic& pic = resDINPic[i];
    const TSVO_LayerPic* other = i < back.Count() ? &back[i] : nullptr;
    SetLayerSignBackColor(pic.FillSign, other ? LayerSignMainColor(other->FillSign) : 0xFFFFFF);
    if (!pic.SubPics) continue;
    // Components are paired by index in the same way, and one without a partner gets a white
    // background.
    for (int j = 0; j < pic.SubPics->Count(); ++j) {
      const bool has = other && other->SubPics && j < other->SubPics->Count();
      SetLayerSignBackColor((*pic.SubPics)[j].FillSign,
                            has ? LayerSignMainColor((*other->SubPics)[j].FillSign) : 0xFFFFFF);
    }
  }
  return true;
}

// Draws the records whose code in layerTypeField has graphic type 1, a symbol, or 2, a band. Main
// layers and sub-layers are both looked at. The result tells whether this call added something,
// whatever the set held before.
bool TSClass_StavixObject::LAYERS_ComponentsDORA_Z1(const String& tabDesc, const String& layerTypeField,
                                                    TSVO_ComponentPics& resCOMPic) const {
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t || t->RecordCount() == 0) return false;
  const TSClass_TableStructure* ts = t->TableStructure();
  if (!ts->Description()->IsDepthNumb()) return false;
  const int field = ts->FieldDefs()->FindFieldIndex(layerTypeField);
  if (field < 0) return false;
  const TSClass_Dictionary* dic = UsableDictionary(GlobalDictionaryRegistration(), ts->FieldDefs()->Field(field)->Field_Dic());
  if (!dic) return false;
  const int before = resCOMPic.Count();
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    const TSClass_DictionaryCodeDef* def = PictureCodeDef(dic, r->GetValue(field), resCOMPic.ATRCDrv);
    const int graphic = PictureGraphicType(def);
    if (graphic != 1 && graphic != 2) continue;
    double top = 0, base = 0;
    bool hgCalculated = false, lgCalculated = false;
    LAYERS_GetLayerBegEnd(*t, *r, top, base, hgCalculated, lgCalculated);
    TSVO_ComponentPic c;
    c.HG = top;
    c.LG = base;
    if (graphic == 1) {
      const int symbol = PictureSymbolNumber(def);
      // Symbol number 0 means that there is nothing to draw, so the record is left out.
      if (symbol == 0) continue;
      // The symbol sits in the middle of the layer unless exactly one end was calculated; then it
      // goes to the other end. For 2.00 to 5.00 that is 3.50 by default, 2.00 when just the base
      // was calculated, and 5.00 when just the top was. With both calculated it stays in the
      // middle.
      double depth = top + (base - top) / 2;
      if (lgCalculated && !hgCalculated) depth = top;
      if (hgCalculated && !lgCalculated) depth = base;
      // A symbol counts by its own depth, not by the extent of its layer, so a layer that reaches
      // into the range can still lose its symbol. Both limits belong to the range.
      if (!resCOMPic.AutoRange && !(resCOMPic.Von <= depth && depth <= resCOMPic.Bis)) continue;
      c.DrawType = TSVO_ComponentDrawType::svocdt_symbol;
      c.Mitte = depth;
      c.SymbolNr = symbol;
      c.LegendText = def->LongWithoutComment();
      resCOMPic.Add(std::move(c));
      continue;
    }
    double drawTop = 0, drawBottom = 0;
    // The two draw depths are needed for the call but not used afterwards; the component keeps the
    // full depths of its layer.
    if (!LAYERS_LayerInRange(top, base, resCOMPic.Von, resCOMPic.Bis, resCOMPic.AutoRange, drawTop, drawBottom))
      continue;
    ComponentFillSign(*this, *r, *ts, resCOMPic, c.FillSign);
    // A band without any sign is dropped here, unlike in LAYERS_ComponentsG1, which adds its bands
    // even with an empty sign.
    if (c.FillSign.MainSignsC == 0 && c.FillSign.AddSignsC == 0) continue;
    c.DrawType = TSVO_ComponentDrawType::svocdt_layer;
    c.LegendText = LayerSignLegendText(c.FillSign);
    resCOMPic.Add(std::move(c));
  }
  return resCOMPic.Count() > before;
}

// Serves four object types and returns false for others. It draws sub-layers marked for plotting,
// from the ground description data if there is any, else from the table. As in
// LAYERS_ComponentsDORA_Z1, true means that this call added a component.
bool TSClass_StavixObject::LAYERS_ComponentsG1(const String& tabDesc, TSVO_ComponentPics& resCOMPic) const {
  const String type = ObjectDescriptor();
  const char16_t* const g1Types[] = {u"G1BORLOG", u"G3BORLOG", u"MEBORLOG", u"R1BORLOG"};
  if (std::none_of(std::begin(g1Types), std::end(g1Types), [&](const char16_t* n) { return SameText(type, n); }))
    return false;
  if (auto* borehole = dynamic_cast<const TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(tabDesc))) {
    const int before = resCOMPic.Count();
    TSClass_UGL_Layers* layers = borehole->LayerData() ? borehole->LayerData()->UGL_Layers() : nullptr;
    for (int i = 0; layers && i < layers->Count(); ++i) {
      TSClass_UGL_SubLayers* subs = layers->Item(i)->UGL_SubLayers();
      for (int k = 0; subs && k < subs->Count(); ++k) {
        const TSClass_UGL_SubLayer* sub = subs->Item(k);
        TSClass_UGL_GroundTypes* types = sub->UGL_Description()->UGL_GroundTypes();
        if (!sub->PlotToGraphic() || types->Count() == 0) continue;
        TSVO_ComponentPic c;
        c.HG = sub->TopCalculated();
        c.LG = sub->BottomCalculated();
        double drawTop = 0, drawBottom = 0;
        if (!LAYERS_LayerInRange(c.HG, c.LG, resCOMPic.Von, resCOMPic.Bis, resCOMPic.AutoRange, drawTop, drawBottom))
          continue;
        StavixPtr<TSClass_TableStructure> structure;
        StavixPtr<TSClass_Record> record;
        // A sub-layer is drawn with the sign of its first ground type; further types have no
        // effect. The check above has made sure that there is at least one.
        if (types->Item(0)->CreateStructureAndRuntimeRecord(structure, record)) {
          // The sign is calculated when at least one column of the built record has a dictionary.
          // Without one the sub-layer still becomes a component, with an empty sign.
          bool coded = false;
          for (int f = 0; f < structure->FieldDefs()->Count() && !coded; ++f)
            coded = !structure->FieldDefs()->Field(f)->Field_Dic().empty();
          if (coded) ComponentFillSign(*this, *record, *structure, resCOMPic, c.FillSign);
        }
        c.DrawType = TSVO_ComponentDrawType::svocdt_layer;
        c.LegendText = LayerSignLegendText(c.FillSign);
        c.Transparent = sub->TransparentGraphic();
        resCOMPic.Add(std::move(c));
      }
    }
    return resCOMPic.Count() > before;
  }
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t || t->RecordCount() == 0) return false;
  const TSClass_TableStructure* ts = t->TableStructure();
  const int plotFld = ts->GetPlotLayerFld();
  const int cntFld = ts->GetDepthLayerCntFld();
  // Both conditions are needed: without numbering there are no sub-layers to tell apart, and
  // without the plot column none can be marked.
  if (!ts->Description()->IsDepthNumb() || plotFld < 0) return false;
  const int fractionFld = ts->FieldDefs()->FindFieldIndex(u"DOMFRACT");
  const bool r1 = SameText(type, u"R1BORLOG");
  const int before = resCOMPic.Count();
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    // Main layers are skipped, and a sub-layer counts as marked when its plot field is exactly
    // "1"; empty or any other text means not drawn.
    if (r->GetValueInt(cntFld) == 0 || r->GetValue(plotFld) != u"1") continue;
    TSVO_ComponentPic c;
    bool hgCalculated = false, lgCalculated = false;
    LAYERS_GetLayerBegEnd(*t, *r, c.HG, c.LG, hgCalculated, lgCalculated);
    double drawTop = 0, drawBottom = 0;
    if (!LAYERS_LayerInRange(c.HG, c.LG, resCOMPic.Von, resCOMPic.Bis, resCOMPic.AutoRange, drawTop, drawBottom))
      continue;
    ComponentFillSign(*this, *r, *ts, resCOMPic, c.FillSign);
    c.DrawType = TSVO_ComponentDrawType::svocdt_layer;
    c.LegendText = LayerSignLegendText(c.FillSign);
    // For R1BORLOG a band is transparent when one of its ends was calculated. For the other three
    // types it is transparent when the DOMFRACT column exists and is empty; a table without that
    // column gives opaque bands.
    c.Transparent = r1 ? hgCalculated || lgCalculated : fractionFld >= 0 && r->GetValueEmpty(fractionFld);
    resCOMPic.Add(std::move(c));
  }
  return resCOMPic.Count() > before;
}

// Collects the marks whose symbol group belongs to spezCode. Without component data a layer gives
// at most one picture, over its full depth; with it, the components bring their own pictures and
// the layer fills the space between them. No drawing range is applied here, and the result also
// counts pictures that were in the set before.
bool TSClass_StavixObject::LAYERS_CalcSpezialPictures(const String& tabDesc, int32_t spezCode, bool useComponentData,
                                                      TSVO_SpecialPics& resGrf) const {
  const TSClass_Table* t = TABLES_FindTable(tabDesc);
  if (!t) return resGrf.Count() > 0;
  const TSClass_TableStructure* ts = t->TableStructure();
  const TSClass_TableDescription* desc = ts->Description();
  const bool depthNumb = desc->IsDepthNumb();
  const uint16_t language = desc->Tab_LanguageID();
  const int fromFld = ts->GetDepthFromFldNr(), toFld = ts->GetDepthToFldNr();
  const int idFld = ts->GetDepthLayerIDFld(), cntFld = ts->GetDepthLayerCntFld();
  const bool components = useComponentData && depthNumb;
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();

  // The marks of the special group in the coded fields of a record; false
  // when it has none.
  auto specialMarks = [&](const TSClass_Record& r, TConsistencyRefs& marks) {
    // The caller's list is emptied first and then takes at most two marks, a limit that both loops
    // below test. The columns up to and including the lower depth are not searched.
    ClearConsistencyRefs(marks);
    int found = 0;
    for (int f = std::max(toFld + 1, 0); f < ts->FieldDefs()->Count() && found < 2; ++f) {
      const String dicDesc = ts->FieldDefs()->Field(f)->Field_Dic();
      const String value = r.GetValue(f);
      if (dicDesc.empty() || value.empty()) continue;
      const TSClass_Dictionary* dic = UsableDictionary(registration, dicDesc);
      if (!dic) continue;
      const bool useTheSEP = ts->IsSEPCompatible(f);
      TDictionaryParseHelper cutter(value, registration);
      while (found < 2) {
        cutter.NextCut(dicDesc, useTheSEP, ts->GetSEPDefWB(f));
        // One value can hold several codes, and NextCut delivers them piece by piece. The order of
        // the kinds matters: those up to dck_OpenText end the field, the following ones up to
        // dck_Text are skipped as plain text, and higher ones are looked up.
        if (cutter.CutCode <= dck_OpenText) break;
        if (cutter.CutCode <= dck_Text || cutter.CutTeil.empty()) continue;
        // In a SEP-compatible field the dictionary can change from piece to piece, so the cutter
        // is asked for it. Elsewhere the dictionary of the column applies to the whole value.
        const TSClass_Dictionary* by = useTheSEP ? cutter.PartDictionary() : dic;
        String fz;
        const TSClass_DictionaryCode* code = by ? by->SEARCH_CODEExt(cutter.CutTeil, fz, nullptr) : nullptr;
        // The group of a code is offset by 15 against spezCode: group 2 is found with spezCode 17.
        if (!code || int32_t(code->SymbolLogGroup()) + 15 != spezCode) continue;
        const TSClass_DictionaryCodeDef* def =
            language == 0 ? code->CodeDefs()->DefaultCodeDef() : code->CodeDefs()->FindCodeDef(language);
        const int graphic = PictureGraphicType(def);
        if (graphic == 0) continue;
        // A place is used up here, after the last test that can reject a code, so codes of other
        // groups or without a graphic do not count towards the two.
        TConsistencyRef& mark = marks[size_t(found++)];
        mark.DrType = uint8_t(graphic);
        mark.SymbolNr = PictureSymbolNumber(def);
        if (def->Sign()) mark.FillSign = def->Sign()->GetDrawSign();
        // Unlike a component's legend, a special mark keeps the comment of
        // the long text.
        mark.LegendText = def->Long();
      }
    }
    return found > 0;
  };

  double hg = 0, lg = 0;
  int ordinal = -1;
  for (int i = 0; i < t->RecordCount(); ++i) {
    const TSClass_Record* r = t->GetRecord(i);
    if (depthNumb && r->GetValueInt(cntFld) != 0) continue;
    ++ordinal;
    const bool isLayer =
        LAYERS_CheckRecordRange(*t, *r, depthNumb ? ordinal : i, desc->IsNullBased(), depthNumb, fromFld, toFld, hg, lg);
    if (isLayer) {
      TSVO_SpecialPic pic{hg, lg, {}};
      const bool hasPicture = specialMarks(*r, pic.Konsistenz);
      // Without components the layer is added when it has marks of its own; one without marks
      // leaves no picture.
      if (!components) {
        if (hasPicture) resGrf.Add(pic);
      } else {
        std::vector<TSClass_Record*> comps;
        LAYERS_GetLayerComponents(*t, idFld, r->GetValueInt(idFld), cntFld, comps);
        // Holds the depth down to which the layer is already covered. The filling relies on
        // components arriving in depth order: one that comes after a deeper one would be covered
        // by a gap picture.
        double current = hg;
        for (const TSClass_Record* c : comps) {
          TSVO_SpecialPic own;
          LAYERS_GetLayerBegEnd(*t, *c, own.HG, own.LG);
          if (specialMarks(*c, own.Konsistenz)) resGrf.Add(own);
          // The layer's picture fills the gaps between its components.
          if (!hasPicture) continue;
          // In a layer from 0 to 5 with components at 1 to 2 and 3 to 4, the layer's marks fill 0
          // to 1 and 2 to 3 here, and 4 to 5 after the loop. A component without marks of its own
          // is left blank, not filled.
          if (own.HG > current) resGrf.Add(TSVO_SpecialPic{current, own.HG, pic.Konsistenz});
          // Moves down and never back, so a component lying inside an earlier one does not open
          // the covered part again.
          if (own.LG > current) current = own.LG;
        }
        // Fills what remains below the last component. In a layer without components nothing has
        // been covered yet, so this is its whole extent.
        if (hasPicture && current < lg) resGrf.Add(TSVO_SpecialPic{current, lg, pic.Konsistenz});
      }
    }
    // As in LAYERS_CalculateTablePictures, the bottom is passed on even when the record was no
    // layer.
    hg = lg;
  }
  return resGrf.Count() > 0;
}

}  // namespace stavix
