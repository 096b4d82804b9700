// The picture construction of the borehole log: the layer pictures from the
// layer table or a layer query, the sub-layer components, the filters, the
// layer texts and the merging of equal neighbouring layers, and the adapter
// through which the log reads a loaded location object.
#include <algorithm>
#include <cmath>

#include "boreholelogs/TS_DrawLog.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "graphics/Q3_TC.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_TranslationTypes.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "objects/TS_StavixObject.h"
#include "queries/TS_LogLayerQueryGeothermic.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/SVQ_DefinitionEditing.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

// ----------------------------------------------------------------------------- component schemes

TLogComponentScheme LogComponentSchemeOf(StringView objectType) {
  // One row serves the object types that share a builder, a configuration type and a layer type
  // field. The field is handed on only to the lcb_DORA_Z1 builder; ComponentsG1 takes no such
  // argument.
  struct Entry {
    std::initializer_list<const char16_t*> Codes;
    TLogComponentBuilder Builder;
    TSubLayerConfigType ConfigType;
    const char16_t* LayerTypeField;
  };
  using B = TLogComponentBuilder;
  using C = TSubLayerConfigType;
  static const Entry kSchemes[] = {
      {{u"ABDBHLUG", u"ADIVOVU"}, B::lcb_DORA_Z1, C::slcft_dora, u"EGART"},
      {{u"Z1BORLOG"}, B::lcb_DORA_Z1, C::slcft_z1, u"LAYERTYPE"},
      {{u"GSANHA", u"ABDBSEP3"}, B::lcb_DORA_Z1, C::slcft_z1, u"SART"},
      {{u"YEMENOBJ", u"ENISOBOR", u"OENB4400"}, B::lcb_DORA_Z1, C::slcft_z1, u"SUBLAYTP"},
      {{u"G1BORLOG"}, B::lcb_G1, C::slcft_g1, u""},
      {{u"G3BORLOG", u"MEBORLOG"}, B::lcb_G1, C::slcft_g3, u""},
      {{u"R1BORLOG"}, B::lcb_G1, C::slcft_r1, u""},
  };
  // The first match wins. No code stands in two rows, so the order of the rows does not matter,
  // and a new code must keep it that way. MEBORLOG, for instance, is found in the G3BORLOG row and
  // yields lcb_G1 with slcft_g3.
  for (const Entry& e : kSchemes)
    for (const char16_t* code : e.Codes)
      if (SameText(objectType, code)) return TLogComponentScheme{e.Builder, e.ConfigType, String(e.LayerTypeField)};
  // An unlisted object type gets the default scheme. CreateLayerPictures tests the builder against
  // lcb_none and the level against null before it builds components.
  return TLogComponentScheme{};
}

namespace {

// The level settings of a scheme's layers.
const TSClass_LayerSignLevel* LogSchemeSignLevel(const TSClass_SubLayers& subLayers, TSubLayerConfigType type) {
  // Stays null for a configuration type without a case below; the null is passed on as the result
  // and makes CreateLayerPictures skip the components.
  const TSClass_SubLayerAreaSettings* area = nullptr;
  switch (type) {
    case TSubLayerConfigType::slcft_dora: area = subLayers.SubLayersDORA()->SubLayersDORALayers(); break;
    case TSubLayerConfigType::slcft_z1: area = subLayers.SubLayersZ1()->SubLayersZ1Layers(); break;
    case TSubLayerConfigType::slcft_g1: area = subLayers.SubLayersG1()->SubLayersG1Layers(); break;
    case TSubLayerConfigType::slcft_g3: area = subLayers.SubLayersG3()->SubLayersG3Layers(); break;
    case TSubLayerConfigType::slcft_r1: area = subLayers.SubLayersR1()->SubLayersR1Layers(); break;
    default: break;
  }
  return area ? area->LayerSignLevel() : nullptr;
}

// The list settings every picture list of the log takes from a level.
void LogApplyPicSettings(TSVO_PicSettings& pics, uint8_t signTRC, TLayerSignType mergeTRC,
                         const TSClass_LayerSignLevel& level, const TSClass_ScaleParams& sp) {
  // Main layers and components are both set up here, so they share translation, merge type and
  // depth range and differ only in what their level says.
  pics.ATRCDrv = signTRC;
  pics.BSDrawTrc = mergeTRC;
  pics.MergeLevel = level.MergedLevel();
  pics.BackColorLevel = level.BackColorLevel();
  pics.SignLevel = level.SignLevel();
  // The level type is narrowed to a yes or no: anything but dlogsl_merge switches merging off in
  // the list.
  pics.DoMerge = level.LevelType() == TSignLevelType::dlogsl_merge;
  pics.Von = sp.RangeFinalFrom();
  pics.Bis = sp.RangeFinalTo();
  pics.AutoRange = sp.AutoRange();
}

// ----------------------------------------------------------------------------- the location adapter

class TLogStavixLocation final : public ILogLocation {
 public:
  // The adapter keeps a reference and owns nothing, so the location object has to outlive it.
  explicit TLogStavixLocation(TSClass_StavixObject& location) : loc_(location) {}

  String ObjectType() const override { return loc_.ObjectDescriptor(); }
  bool HasLayerDataClass(const String& DataSourceDesc) const override {
    return loc_.TABLES_FindLayerDataClass(DataSourceDesc) != nullptr;
  }
  bool HasTableStructure(const String& TableDesc) const override {
    return loc_.TABLES_FindStructure(TableDesc) != nullptr;
  }
  uint8_t DefaultTranslation(const String& DataSourceDesc, const String& TableDesc) const override {
    // A ground-description borehole answers the translation of its
    // configuration standard.
    if (auto* b = dynamic_cast<const TSClass_UGL_Borehole*>(loc_.TABLES_FindLayerDataClass(DataSourceDesc)))
      if (const TSClass_UGL_Conf_Standard* st = b->UGL_Config_Standard()) return uint8_t(st->LanguageID());
    const TSClass_TableStructure* ts = loc_.TABLES_FindStructure(TableDesc);
    // 0 stands for no structure. ApplyTableSettings never meets that case, as it leaves earlier
    // when the structure is missing.
    return ts ? uint8_t(ts->Description()->Tab_LanguageID()) : 0;
  }
  bool TableNullBased(const String& TableDesc) const override {
    const TSClass_TableStructure* ts = loc_.TABLES_FindStructure(TableDesc);
    return ts && ts->Description()->IsNullBased();
  }
  int32_t DepthToDecimals(const String& TableDesc) const override {
    const TSClass_TableStructure* ts = loc_.TABLES_FindStructure(TableDesc);
    // A missing table and a missing depth field both end as -1, which ApplyTableSettings takes as
    // a sign to keep its 2 decimals.
    const int field = ts ? ts->GetDepthToFldNr() : -1;
    return field < 0 ? -1 : ts->FieldDefs()->GetDisplayDecimals(field);
  }
  String DefaultLayerMacro(const String& Desc, uint8_t TextTRC, TWB_WhatText TextType) const override {
    return loc_.LAYERS_GetDefaultMacro(Desc, TextTRC, TextType);
  }
  double MaxLayerDepth(const String& TableDesc) const override {
    const TSClass_Table* t = loc_.TABLES_FindTable(TableDesc);
    // Starting at 0 makes 0 the answer for a missing or empty table and for one whose layers have
    // no positive end depth.
    double deepest = 0;
    if (!t) return deepest;
    for (int i = 0; i < t->RecordCount(); ++i) {
      // Reset for every record, so a record that cannot be fetched counts as depth 0 and does not
      // repeat the value before it.
      double from = 0, to = 0;
      if (const TSClass_Record* r = t->GetRecord(i)) loc_.LAYERS_GetLayerBegEnd(*t, *r, from, to);
      // The maximum is taken over the whole table, so the records need not be sorted by depth:
      // ends of 1.5, 4.2 and 3.0 give 4.2.
      deepest = std::max(deepest, to);
    }
    return deepest;
  }
  double Elevation() const override { return loc_.GENDATA_GetElevation(); }
  String LayerVersionName(const String& DataSourceDesc) const override {
    return loc_.LAYERS_GetVersionNameBySVDesc(DataSourceDesc);
  }
  bool CalculateMergedTablePictures(const String& DataSourceDesc, TSVO_LayerPics& Pics) override {
    return loc_.LAYERS_CalculateMergedTablePictures(DataSourceDesc, Pics);
  }
  bool ComponentsDORA_Z1(const String& DataSourceDesc, const String& LayerTypeField,
                         TSVO_ComponentPics& Pics) override {
    return loc_.LAYERS_ComponentsDORA_Z1(DataSourceDesc, LayerTypeField, Pics);
  }
  bool ComponentsG1(const String& DataSourceDesc, TSVO_ComponentPics& Pics) override {
    return loc_.LAYERS_ComponentsG1(DataSourceDesc, Pics);
  }
  bool CalcFILPics(uint8_t SignTRC, TSVO_WellPics& Pics) override { return loc_.WELL_CalcFILPics(SignTRC, Pics); }
  bool CalculateMacroTexts(const String& DataSourceDesc, const TLayerTextRequest& Request, TSVO_LayerTexts& Texts,
                           TSVO_SubLayerTexts* SubTexts) override {
    loc_.LAYERS_CalculateMacro(nullptr, DataSourceDesc, Request.TextTRC, Request.Von, Request.Bis, Request.AutoRange,
                               Request.TransOptions, Request.Macro, Request.AngleFactor, Texts, SubTexts);
    // Success is judged by the result: a run that produced no text counts as failed, and
    // CreateLayerTexts then drops both text lists.
    return Texts.Count() > 0;
  }
  bool CalculateQueryTexts(const TSVO_LayerPics& Pics, const String& Macro, TSVO_LayerTexts& Texts) override {
    return loc_.SVQ_CalcSLQTexte(Macro, Pics, Texts);
  }
  TSVQ_ClassError ClassifySingle(const String& TableDesc, const TSingleQuery& Query, double Von, double Bis,
                                 bool AutoRange, TSVO_LayerPics& Pics) override {
    // Owns the copy that QueryTable may make. It is declared out here because table can point into
    // it and has to stay valid until the classification below has returned.
    StavixPtr<TSClass_Table> prepared;
    TSClass_Table* table = QueryTable(TableDesc, prepared);
    // Without a table the caller gets slqce_tabs and Pics stays untouched. The empty ground
    // description further down also leaves Pics untouched but reports slqce_OK, so it is no error.
    if (!table) return TSVQ_ClassError::slqce_tabs;
    // a ground description without layers classifies nothing
    if (prepared && prepared->RecordCount() == 0) return TSVQ_ClassError::slqce_OK;
    auto query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    // The definition goes in as the clause's own search value; the name is
    // only what users see.
    SVQ_MakeSingleClausel(*query, ObjectType(), Query.SignTab, Query.FieldName, Query.ClauselName, Query.Clause,
                          Query.SignIndex, Query.SignColor, Query.BackColor);
    // The clause built above runs as a plain slqo_class operation under the fixed operation number
    // 1.
    return query->SVQ_CalcClassificationSign(loc_, TSVQ_Operation::slqo_class, *table, Von, Bis, AutoRange, 1, Pics);
  }
  TSVQ_ClassError ClassifyOperation(const String& TableDesc, const TSClass_SVQ_LayerQuery& Query,
                                    TSVQ_Operation Operation, int16_t OperationID, double Von, double Bis,
                                    bool AutoRange, TSVO_LayerPics& Pics, const TSVQ_FormelParams* OperationParams,
                                    const TSClass_LogLayerQueryGeothermic* GeothermicOptions) override {
    // Same ownership as in ClassifySingle: the prepared copy must live until the query has run.
    // Here the definition comes from the caller, with the operation, its number and its optional
    // parameters.
    StavixPtr<TSClass_Table> prepared;
    TSClass_Table* table = QueryTable(TableDesc, prepared);
    if (!table) return TSVQ_ClassError::slqce_tabs;
    // a ground description without layers classifies nothing
    if (prepared && prepared->RecordCount() == 0) return TSVQ_ClassError::slqce_OK;
    return Query.SVQ_CalcClassificationSign(loc_, Operation, *table, Von, Bis, AutoRange, OperationID, Pics,
                                            OperationParams, GeothermicOptions);
  }

 private:
  // The table a layer query classifies: for the object's own ground
  // description a copy of its layers in table form, else the table itself.
  TSClass_Table* QueryTable(const String& TableDesc, StavixPtr<TSClass_Table>& prepared) {
    // Two owners are possible for the returned pointer: prepared holds the copy, while a plain
    // table stays with the location. Callers also read prepared as a flag, since it is filled only
    // in the copy case, and test the copy for records before running a query.
    const TSClass_TableStructure* ts = loc_.TABLES_FindStructure(TableDesc);
    if (ts && ts->Description()->IsObjectGroundDescription()) {
      prepared = TS_Stavix::CreateRoot<TSClass_Table>();
      // The copy is filled anew on each request, so a query sees the layers as they stand at that
      // moment.
      loc_.SVQ_GroundDescriptionPrepareTable(TableDesc, *prepared);
      return prepared.get();
    }
    return loc_.TABLES_FindTable(TableDesc);
  }

  TSClass_StavixObject& loc_;
};

}  // namespace

// Passes null on as null, which is why users of the location test the pointer first. The caller
// owns the adapter but not the object behind it.
std::unique_ptr<ILogLocation> MakeLogLocation(TSClass_StavixObject* Location) {
  if (!Location) return nullptr;
  return std::make_unique<TLogStavixLocation>(*Location);
}

// ----------------------------------------------------------------------------- table settings

void TSClass_DrawLog::ApplyTableSettings(ILogLocation& Location, const String& ATableDesc) {
  // These defaults are set ahead of the structure check, so an unknown table leaves a log that is
  // not null-based, with 2 decimals and a width of 100. The translation members are not reset and
  // keep their earlier values in that case.
  FNullBased = false;
  FTRCTNach = 2;
  TRCBSWide = 100;
  if (!Location.HasTableStructure(ATableDesc)) return;
  const TSClass_Log* log = LogParams();
  const TSClass_LogLayers* layers = log->LogLayers();
  const TSClass_LogTextOptions* textOptions = log->LogText()->LogTextOptions();
  TSClass_LogTextMacro* macro = log->LogText()->LogTextMacro();
  const TSClass_TranslationTypes* trc = TranslationTypes();
  const uint8_t defaultTRC = Location.DefaultTranslation(DataSourceDesc(), ATableDesc);

  // A stored translation of 0 means that none was chosen, and the default of the table steps in.
  // The text translation below follows the same rule.
  FSignTRC = layers->LogTRC() != 0 ? layers->LogTRC() : defaultTRC;
  FSignMergeTRC = layers->MainLayers()->LayerSign()->SignType();
  // The automatic type is resolved here through the translation in use, so this has to follow the
  // line that sets FSignTRC. Without translation types it stays dlogst_auto.
  if (FSignMergeTRC == TLayerSignType::dlogst_auto && trc) FSignMergeTRC = trc->GetSignMergeType(FSignTRC);
  if (layers->LogWidthAuto())
    TRCBSWide = trc ? trc->GetBoreholeLogWide(FSignTRC) : 100;
  else
    TRCBSWide = layers->LogWidth();
  FTextTRC = textOptions->TextTRC() != 0 ? textOptions->TextTRC() : defaultTRC;
  // An explicit setting wins. Otherwise the alignment is looked up by the default translation of
  // the table, and 1 is used when no translation types are at hand.
  if (textOptions->TextAlignTRC() != 0)
    FTextAlignTC = textOptions->TextAlignTRC();
  else
    FTextAlignTC = trc ? uint8_t(trc->GetBoreholeTextAlign(defaultTRC)) : 1;
  // A user-defined macro is left alone. For the other text types the standard macro is written
  // into the log's own settings, so code that reads the macro must do so after this call.
  if (macro->TextType() != TWB_WhatText::UserDef) {
    const String standard = Location.DefaultLayerMacro(ATableDesc, FTextTRC, macro->TextType());
    // a table without a default macro keeps the stored one
    if (!standard.empty()) macro->SetTextMacro(standard);
  }
  FNullBased = Location.TableNullBased(ATableDesc);
  // Any failure to read the decimals of the depth field leaves 2.
  try {
    const int32_t decimals = Location.DepthToDecimals(ATableDesc);
    // A negative answer means there is no depth field, and the 2 set at the top stays.
    if (decimals >= 0) FTRCTNach = decimals;
  } catch (const std::exception&) {
    FTRCTNach = 2;
  }
}

// ----------------------------------------------------------------------------- pictures

void TSClass_DrawLog::CreateLayerPictures() {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  // Stored before the return below, so the flag is right even when the scale or the location is
  // missing.
  FHasLocation = location != nullptr;
  if (!sp || !location) return;
  const String dsDesc = DataSourceDesc(), tabDesc = TableDesc();
  if (!location->HasLayerDataClass(dsDesc)) return;
  const TSClass_Log* log = LogParams();
  const TSClass_LogDataSource* ds = log->LogDataSource();
  const TSClass_LogLayers* layers = log->LogLayers();
  const String objectType = location->ObjectType();

  // 1. settings of the layer table
  const bool tableFound = location->HasTableStructure(tabDesc);
  // Has to come before the picture lists are set up, because it fixes FSignTRC and FSignMergeTRC.
  // It runs for an unknown table too, which then gets the defaults.
  ApplyTableSettings(*location, tabDesc);
  FLayerPics = std::make_unique<TSVO_LayerPics>();
  FClassError = TSVQ_ClassError::slqce_OK;

  // 2. layer pictures
  if (ds->SignSourceType() == TSignSourceType::dlogsst_data) {
    LogApplyPicSettings(*FLayerPics, FSignTRC, FSignMergeTRC, *layers->MainLayers()->LayerSignLevel(), *sp);
    // MergeEqualLayers reads this value again from the list when it compares the signs of
    // neighbours. The query branch does not set it.
    FLayerPics->BreakProz = 60;
    // Limits for interbedded layers are set for two object types: BOZORIDO gets a highest count
    // and a least percentage, G1BORLOG the count alone.
    if (SameText(objectType, u"BOZORIDO")) {
      const TSClass_SubLayersZORIDOParams* zp = layers->SubLayers()->SubLayersZORIDO()->SubLayersZORIDOParams();
      FLayerPics->MaxInterCount = zp->MaxAnzahl();
      FLayerPics->MinInterPercent = zp->MinProzent();
    } else if (SameText(objectType, u"G1BORLOG")) {
      FLayerPics->MaxInterCount =
          layers->SubLayers()->SubLayersG1()->SubLayersG1Interbedding()->SubLayersG1InterbeddingParams()->MaxAnzahl();
    }
    if (!location->CalculateMergedTablePictures(dsDesc, *FLayerPics)) FLayerPics.reset();
  } else if (tableFound) {
    const TSClass_LogLayerQuery* lq = ds->LayerQuery();
    // Tells whether the query branch reached a result. It stays false when the operation
    // definition cannot be loaded; the list then remains as an empty object, with the error set by
    // LoadOperationLayerQuery.
    bool classified = false;
    if (!Ext_Str::IsLayerStandardObjectType(objectType)) {
      // An object type outside the layer standards is refused before any query runs. Counting it
      // as classified lets the empty list be dropped below.
      FClassError = TSVQ_ClassError::slqce_loctype;
      classified = true;
    } else if (lq->LayerQueryType() == TLayerQueryType::dloglqt_singlequery) {
      const TSClass_LogLayerSingleQuery* single = lq->LayerSingleQuery();
      ILogLocation::TSingleQuery q;
      q.FieldName = single->QueryFieldName();
      q.Clause = single->QueryDefinition();
      q.ClauselName = single->ClauselName();
      // The sign is optional; without one the query keeps the initial values of its sign fields.
      if (const TSClass_GraphicSign* sign = single->QuerySign()) {
        q.SignTab = sign->SignDefs()->SignTab();
        q.SignIndex = int16_t(sign->SignDefs()->MainSign(1)->Index());
        q.SignColor = sign->Colors()->SignColor();
        q.BackColor = sign->Colors()->BackColor();
      }
      FClassError = location->ClassifySingle(tabDesc, q, sp->RangeFinalFrom(), sp->RangeFinalTo(), sp->AutoRange(),
                                             *FLayerPics);
      classified = true;
    } else {
      // Held as a shared pointer for the whole block, so the definition stays alive while
      // ClassifyOperation works on it. The load also sets FClassError, which the classification
      // overwrites on success.
      const std::shared_ptr<const TSClass_SVQ_LayerQuery> query = LoadOperationLayerQuery();
      if (query) {
        TSClass_LogLayerQueryOperation* op = lq->LayerQueryOperation();
        // Values of a definition that gained parameters after the layout was
        // stored get their defaults before the run.
        op->PrepareOperationParams();
        // Only a geothermal operation has parameter values and options.
        const bool geothermic = op->OperationType() == TLayerQueryOperationType::dloglct_geothermic;
        // The cast gives null for parameters of another type, and other operations get null at
        // once, so ClassifyOperation has to accept a run without parameters.
        const TSVQ_FormelParams* params =
            geothermic ? dynamic_cast<const TSVQ_FormelParams*>(op->OperationParams()) : nullptr;
        const TSClass_LogLayerQueryGeothermic* options =
            geothermic && op->GeothermicOptions() ? op->GeothermicOptions()->As<TSClass_LogLayerQueryGeothermic>()
                                                  : nullptr;
        FClassError = location->ClassifyOperation(tabDesc, *query, LogEngineOperation(op->OperationType()),
                                                  op->OperationID(), sp->RangeFinalFrom(), sp->RangeFinalTo(),
                                                  sp->AutoRange(), *FLayerPics, params, options);
        classified = true;
      }
    }
    // A finished query without hits is turned into null, the same state a failed table run leaves,
    // while FClassError still holds the reason or slqce_OK.
    if (classified && FLayerPics && FLayerPics->Count() == 0) FLayerPics.reset();
  }

  // 3. components of the layer standard
  TSClass_SubLayers* subLayers = layers->SubLayers();
  // Chosen before DrawSubLayers is asked, so the answer is read with the configuration of this
  // object type in place.
  subLayers->SetConfigTypeByDesc(objectType);
  if (subLayers->DrawSubLayers()) {
    const TLogComponentScheme scheme = LogComponentSchemeOf(objectType);
    const TSClass_LayerSignLevel* level = LogSchemeSignLevel(*subLayers, scheme.ConfigType);
    // Both conditions are needed: the scheme names the builder, and the level supplies the merge
    // and colour settings that are dereferenced below.
    if (scheme.Builder != TLogComponentBuilder::lcb_none && level) {
      FComponentPics = std::make_unique<TSVO_ComponentPics>();
      LogApplyPicSettings(*FComponentPics, FSignTRC, FSignMergeTRC, *level, *sp);
      const bool ok = scheme.Builder == TLogComponentBuilder::lcb_DORA_Z1
                          ? location->ComponentsDORA_Z1(dsDesc, scheme.LayerTypeField, *FComponentPics)
                          : location->ComponentsG1(dsDesc, *FComponentPics);
      // Null instead of a partly filled list; the legend and the recalculations skip components
      // when the pointer is null.
      if (!ok) FComponentPics.reset();
    }
  }

  // 4. filters of the well
  FWellPics = std::make_unique<TSVO_WellPics>();
  // Filters do not depend on the layer pictures: they are tried even when the steps above produced
  // nothing.
  if (!location->CalcFILPics(FSignTRC, *FWellPics)) FWellPics.reset();
}

// Loads the definition file through the service the application has set. An empty file name, an
// unset service, a standard exception and a loader that returns null all end the same way, with a
// null result and slqce_classfile.
std::shared_ptr<const TSClass_SVQ_LayerQuery> TSClass_DrawLog::LoadOperationLayerQuery() {
  // Clears an earlier error first, so after a successful load no old code remains.
  FClassError = TSVQ_ClassError::slqce_OK;
  std::shared_ptr<const TSClass_SVQ_LayerQuery> query;
  try {
    const String fileName = LogParams()->LogDataSource()->LayerQuery()->LayerQueryOperation()->OperationFileName();
    const auto& load = LogSettingsServices().LoadLayerQuery;
    if (!fileName.empty() && load) query = load(fileName);
  } catch (const std::exception&) {
    query.reset();
  }
  // One check after the try block covers every way to end without a definition, so the error code
  // needs setting in just this place.
  if (!query) FClassError = TSVQ_ClassError::slqce_classfile;
  return query;
}

bool TSClass_DrawLog::UsesQueryTexts() const {
  // The checks go from the outside in: the signs must come from a query, the query must be an
  // operation, and the operation must be one of the three listed below. CreateLayerTexts then
  // takes its texts from the classified pictures and not from the layer table.
  const TSClass_LogDataSource* ds = LogParams()->LogDataSource();
  if (ds->SignSourceType() != TSignSourceType::dlogsst_query) return false;
  const TSClass_LogLayerQuery* lq = ds->LayerQuery();
  if (lq->LayerQueryType() != TLayerQueryType::dloglqt_operation) return false;
  const TLayerQueryOperationType t = lq->LayerQueryOperation()->OperationType();
  return t == TLayerQueryOperationType::dloglct_generalisation || t == TLayerQueryOperationType::dloglct_profiletype ||
         t == TLayerQueryOperationType::dloglct_geothermic;
}

// ----------------------------------------------------------------------------- texts

void TSClass_DrawLog::CreateLayerTexts() {
  LayerTexts.reset();
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  if (!sp || !location) return;
  TSClass_LogTextMacro* macro = LogParams()->LogText()->LogTextMacro();
  if (UsesQueryTexts()) {
    LayerTexts = std::make_unique<TSVO_LayerTexts>();
    // Query texts are derived from the layer pictures, so CreateLayerPictures must have run
    // before; without pictures there are no texts either.
    if (!FLayerPics || !location->CalculateQueryTexts(*FLayerPics, macro->TextMacro(), *LayerTexts))
      LayerTexts.reset();
    return;
  }
  // Repeated here because it settles FTextTRC and may replace the stored macro. Both are read for
  // the request below, so the call cannot move down.
  ApplyTableSettings(*location, TableDesc());
  LayerTexts = std::make_unique<TSVO_LayerTexts>();
  // Created only on request. Otherwise the pointer handed over at the end is null unless a list
  // from before still exists.
  if (LogParams()->LogText()->LogTextOptions()->DepthRelatedComponents())
    FSubLayerTexts = std::make_unique<TSVO_SubLayerTexts>();
  ILogLocation::TLayerTextRequest request;
  request.Macro = macro->TextMacro();
  request.AngleFactor = sp->AngleFactor;
  // Bit 1 is always set, ignoring backslashes adds 2 and ignoring unknown fields adds 256. Neither
  // option gives 1, the first alone 3, the second alone 257 and both 3 + 256 = 259.
  request.TransOptions = uint16_t((macro->IgnoreBackSlashInDBFields() ? 3 : 1) + (macro->IgnoreUnknownFields() ? 256 : 0));
  request.AutoRange = sp->AutoRange();
  request.Von = sp->RangeFinalFrom();
  request.Bis = sp->RangeFinalTo();
  request.TextTRC = FTextTRC;
  if (!location->CalculateMacroTexts(DataSourceDesc(), request, *LayerTexts, FSubLayerTexts.get())) {
    // Both lists go together, so no sub-layer texts remain without the layer texts they belong to.
    LayerTexts.reset();
    FSubLayerTexts.reset();
  }
}

String TSClass_DrawLog::GetLayerText(int32_t AIndex) const {
  // A missing list and an index outside 0 to Count() - 1 both give an empty text, so callers need
  // no check of their own.
  if (!LayerTexts || AIndex < 0 || AIndex >= LayerTexts->Count()) return String();
  return (*LayerTexts)[AIndex].TheText;
}

String TSClass_DrawLog::GetDefaultTextMacro() const {
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  // Without a location there is no standard to ask for. Unlike ApplyTableSettings, this method
  // only returns the macro and leaves the stored one unchanged.
  if (!location) return String();
  const TSClass_LogText* text = LogParams()->LogText();
  return location->DefaultLayerMacro(DataSourceDesc(), text->LogTextOptions()->TextTRC(),
                                     text->LogTextMacro()->TextType());
}

String TSClass_DrawLog::GetBoreholeVersionName() const {
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  return location ? location->LayerVersionName(DataSourceDesc()) : String();
}

// ----------------------------------------------------------------------------- merging

void TSClass_DrawLog::MergeEqualLayers() {
  const TSClass_LogText* text = LogParams()->LogText();
  if (!text->LogTextMacro()->Reduce() || !FLayerPics || !LayerTexts) return;
  const bool tableMode = IsTableMode();
  const bool plasticity = LogParams()->LogGraphic()->LogSpecialElements()->LogPlasticity()->DrawPlasticity();
  const bool dataTexts = text->LogTextOptions()->DrawData();
  TSVO_LayerPics& pics = *FLayerPics;
  TSVO_LayerTexts& texts = *LayerTexts;
  // Pictures and texts are compared by common index only: a null-based
  // table may hold one text more than pictures, and that text stays last.
  const int common = std::min(pics.Count(), texts.Count());
  // Fewer than two pairs leave nothing to join. Returning here, before the first move, keeps both
  // lists intact.
  if (common < 2) return;
  auto merged = std::make_unique<TSVO_LayerPics>();
  // The new list takes over the settings of the old one, which would otherwise be lost when it
  // replaces FLayerPics.
  merged->AssignProperties(pics);
  auto mergedTexts = std::make_unique<TSVO_LayerTexts>();
  // Pictures are moved and texts copied. From here on pics holds emptied entries, so the method
  // must run through to the exchange at its end.
  merged->Add(std::make_unique<TSVO_LayerPic>(std::move(pics[0])));
  mergedTexts->Add(texts[0]);
  for (int i = 1; i < common; ++i) {
    // The comparison partner is the last entry kept, not pics[i - 1], which may have been moved
    // away or joined into a run.
    TSVO_LayerPic& prev = (*merged)[merged->Count() - 1];
    const TSVO_LayerText& prevText = (*mergedTexts)[mergedTexts->Count() - 1];
    const TSVO_LayerPic& cur = pics[i];
    const bool sameText = prevText.TheText == texts[i].TheText;
    bool equal;
    if (tableMode) {
      // In table mode the text alone decides; signs and consistency are not compared.
      equal = sameText;
    } else {
      // Signs have to agree in any case. Consistency counts only when plasticity is drawn and the
      // text only when data texts are drawn, so a difference that would not show does not keep two
      // layers apart.
      equal = Q3_TC::SameLayerSign(prev.FillSign, cur.FillSign, pics.BreakProz, FSignMergeTRC) &&
              (!plasticity || Q3_TC::SameConsistencyRefs(prev.Konsistenz, cur.Konsistenz)) && (!dataTexts || sameText);
    }
    if (equal) {
      // Only LG is carried over; sign, consistency and text of the run stay those of its first
      // layer. The entries of cur are dropped.
      prev.LG = cur.LG;
      continue;
    }
    merged->Add(std::make_unique<TSVO_LayerPic>(std::move(pics[i])));
    mergedTexts->Add(texts[i]);
  }
  // Entries beyond the common range have no partner and are taken over unjoined. With 3 pictures
  // and 4 texts this loop does nothing, and the next one appends the fourth text.
  for (int i = common; i < pics.Count(); ++i) merged->Add(std::make_unique<TSVO_LayerPic>(std::move(pics[i])));
  for (int i = common; i < texts.Count(); ++i) mergedTexts->Add(texts[i]);
  // The members are exchanged only now, as pics and texts refer to the old lists up to this point.
  FLayerPics = std::move(merged);
  LayerTexts = std::move(mergedTexts);
}

// ----------------------------------------------------------------------------- inclination and elevation

void TSClass_DrawLog::ClearElementPictures() {
  // The picture and text lists are released, while FGraphicADCs is kept as an object and merely
  // emptied. The legend items are not touched; LEGEND_FinalCalculation clears them itself.
  FLayerPics.reset();
  FWellPics.reset();
  FComponentPics.reset();
  LayerTexts.reset();
  FSubLayerTexts.reset();
  if (FGraphicADCs) {
    FGraphicADCs->Clear();
    FGraphicADCs->ClearPictureLogPages();
  }
}

void TSClass_DrawLog::RecalcBoreholeAngle() {
  const TSClass_ScaleParams* sp = GetGroupScaleProperties();
  if (!sp) return;
  // Null lists are skipped, so this works for any mix of parts that were built. LayerTexts is not
  // among them: its angle factor already went into the request in CreateLayerTexts.
  auto apply = [this](double factor) {
    if (FLayerPics) FLayerPics->RecalcBoreholeAngle(factor);
    if (FComponentPics) FComponentPics->RecalcBoreholeAngle(factor);
    if (FWellPics) FWellPics->RecalcBoreholeAngle(factor);
    if (FSubLayerTexts) FSubLayerTexts->RecalcBoreholeAngle(factor);
  };
  // The two factors are independent and are applied one after the other when both are switched on.
  // They act on the lists in place, so a second call on the same lists would apply them again.
  if (sp->UseAngleInGraphic()) apply(sp->AngleFactor);
  if (sp->UseFactor()) apply(sp->ScaleFactor());
}

void TSClass_DrawLog::CalcElevations(double MaxElevation) {
  const std::unique_ptr<ILogLocation> location = FrameLocation();
  if (!location) return;
  // The distance of this location below the given highest elevation: 120.0 against 117.5 gives an
  // offset of 2.5. The location at the top itself gets 0.
  const double offset = MaxElevation - location->Elevation();
  if (FLayerPics) FLayerPics->RecalcElevation(offset);
  // Texts are matched to pictures by index, so the filler picture needs a partner at index 0 and
  // the real texts move up by one. An offset of 0 or less adds no text.
  if (offset > 0 && LayerTexts) {
    // The gap filler above the first layer gets an empty text without record.
    auto shifted = std::make_unique<TSVO_LayerTexts>();
    TSVO_LayerText filler;
    filler.LG = -1;
    shifted->Add(filler);
    for (int i = 0; i < LayerTexts->Count(); ++i) shifted->Add((*LayerTexts)[i]);
    // Replaced after copying, because the loop above still reads the old list. Each call with a
    // positive offset puts another empty text in front, so it belongs once after the texts are
    // built.
    LayerTexts = std::move(shifted);
  }
  if (FComponentPics) FComponentPics->RecalcElevation(offset);
  if (FWellPics) FWellPics->RecalcElevation(offset);
  // Components, filters and sub-layer texts take the same offset as the layers, which keeps their
  // depths in line with them.
  if (FSubLayerTexts) FSubLayerTexts->RecalcElevation(offset);
}

}  // namespace stavix
