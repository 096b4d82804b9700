// Layer texts of the location object: the default text macro of a layer
// table, the texts a macro makes for every layer of a depth window (with the
// sub-layer blocks enclosed by "§"), the texts of layer-query pictures, and
// the full text of a layer table (one line a layer, fields separated by "/")
// with its way back into the table.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Ext_Str.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_Table.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// Turns layers into text in two ways. A macro is expanded for each layer of a depth window: its
// sub-layer blocks are replaced first, then the rest is translated with the layer's own values.
// The full text writes a table as slash-separated lines, and LAYERS_UpdateFullText splits them
// again. Both directions take their fields from FullTextFields, so that a piece of a line returns
// to the field it came from. Sub-layer texts either join the layer's text or go into a separate
// list with depths of their own.
constexpr char16_t kBlock = u'\u00A7';  // "§": encloses the sub-layer block of a macro

// For these types the default macro starts at the depth-to field, and LAYERS_CalculateMacro keeps
// the results in record order instead of sorting them.
bool IsLayerTableType(int type) { return type == 2 || type == 19 || type == 40; }

// Removes carriage returns only; line feeds and blanks stay. A text made of nothing else becomes
// empty, and the callers then drop it.
String StripLeadingCR(const String& s) {
  size_t i = 0;
  while (i < s.size() && s[i] == u'\r') ++i;
  return s.substr(i);
}

// The blocks of a macro: calls replace(inner) for each block enclosed by
// two "§", from the left, and puts its answer in place of the block; an
// unclosed "§" ends the replacement and stays. One pass: linear in the
// macro and the answers.
template <typename F>
String ReplaceBlocks(const String& macro, F replace) {
  // In "a§b§c§d" the block "b" is replaced, while the third sign has no partner and "c§d" is
  // copied as it stands. Answers are not searched again, so a "§" inside one opens no new block.
  String out;
  size_t from = 0;
  for (;;) {
    const size_t open = macro.find(kBlock, from);
    if (open == String::npos) break;
    const size_t close = macro.find(kBlock, open + 1);
    if (close == String::npos) break;
    out.append(macro, from, open - from);
    out += replace(macro.substr(open + 1, close - open - 1));
    from = close + 1;
  }
  out.append(macro, from, String::npos);
  return out;
}

// The fields of a full-text main line: from the depth-to field to lastFld,
// without sartFld. The SEP 3 layer tables end before their interpretation
// group and leave out their layer kind.
void FullTextFields(const String& tabDesc, const TSClass_FieldDefs& fields, int toFld, int maxFields, int& lastFld,
                    int& sartFld) {
  // maxFields counts from the depth-to field, which is included: toFld 3 with maxFields 6 ends at
  // field 8, or at the last field if the table is shorter. The value -1 means no limit.
  lastFld = maxFields == -1 ? fields.Count() - 1 : std::min(fields.Count() - 1, toFld + maxFields - 1);
  const bool sep3 = SameText(tabDesc, u"GSASCHS3") || SameText(tabDesc, u"S3SCHDAT");
  // For these tables the end before INTGRUPPE replaces the limit from maxFields.
  if (sep3) {
    const int group = fields.FindFieldIndex(u"INTGRUPPE");
    if (group > 0) lastFld = group - 1;
  }
  // An index of -1 matches no field, so for other tables nothing is left out.
  sartFld = sep3 ? fields.FindFieldIndex(u"SART") : -1;
}

}  // namespace

// ------------------------------------------------------------------ default macro

String TSClass_StavixObject::LAYERS_GetDefaultMacro(const String& tabDesc, uint8_t atrcDrv,
                                                    TWB_WhatText whatText) const {
  // A ground description has one fixed macro, whatever text or language is asked for, so it is
  // settled before the table structure is looked up.
  if (dynamic_cast<TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(tabDesc)))
    return TSClass_UGL_LayerData::GetDefaultMacro();
  const TSClass_TableStructure* structure = TABLES_FindStructure(tabDesc);
  if (!structure) return String();
  const TSClass_TableDescription& d = *structure->Description();
  // A language other than the table's own has its variables in a block of 256 per language.
  // Language 2 on a table of language 1 looks for the DIN macro under 2 * 256 + 6 = 518, the
  // table's own language under 6.
  const int offset = atrcDrv != 0 && atrcDrv != d.Tab_LanguageID() ? atrcDrv * 256 : 0;
  // The letter follows the "@" of a dictionary field and selects which of its texts is used.
  const char16_t letter = whatText == TWB_WhatText::DIN ? u'R' : whatText == TWB_WhatText::SEP ? u'C' : u'T';
  const TSClass_FieldDefs& fields = *structure->FieldDefs();
  const TSClass_ObjectTypeDefinitions& otd = *ObjectTypeDefinitions();
  const String type = ObjectDescriptor();
  // A variable that is set but empty counts as not set, so the search goes on to the next source.
  auto variable = [&](int varType, String& value) {
    return otd.GetObjectTypeVarValueByType(type, varType, value) && !value.empty();
  };
  // Field PETRO with a dictionary, "[, ]" before it and the letter T gives "$[, ]PETRO@T$";
  // without a dictionary it gives "$[, ]PETRO$".
  auto fieldPart = [&](int f, const String& before, const String& after) {
    const TSClass_FieldDef& fd = *fields.Field(f);
    String part = u"$" + before + fd.Field_Name();
    if (!fd.Field_Dic().empty()) part += String(u"@") + letter;
    return part + after + u"$";
  };
  String value;
  const int toFld = structure->GetDepthToFldNr();
  if (IsLayerTableType(d.Tab_Type())) {
    if (whatText == TWB_WhatText::DIN) {
      if (variable(offset + 6, value)) return value;
      const TSClass_ObjectTypeVars* vars = otd.FindObjectTypeVars(type);
      for (int i = 0; vars && i < vars->Count(); ++i) {
        const TSClass_ObjectTypeVar* v = vars->Var(i);
        // The first variable of type 1 with the value "1" supplies the text after the depth. The
        // depth field's name is part of this macro, so a table without one cannot use it.
        if (v->VarType() != 1 || v->VarValue() != u"1" || toFld < 0) continue;
        return u"$" + fields.Field(toFld)->Field_Name() + u"[ ]$$[ ]%" + v->Descriptor() + u"$";
      }
      // without variables DIN takes one part a field with the norm texts
    } else if (whatText == TWB_WhatText::Klartext) {
      // This macro is the one here with a sub-layer block: the part between the two "§" is
      // repeated for each sub-layer with its own depths.
      if (SameText(tabDesc, u"GSASCHS3"))
        return u"$DEPTHTO$  $STRAT[, ]$$PETRO$$[, ]GENESE$$[, ]FARBE$$[, ]ZUSATZ$$[, ]KALKGEH$$[, ]BESCHBG$$[, "
               u"]BESCHBV$$[, ]GRUPPE$\u00A7\\ -$[ von ]DEPTHFROM[m]$$[ bis ]DEPTHTO[m]$ $SART$  $STRAT[, ]$$PETRO$$[, "
               u"]GENESE$$[, ]FARBE$$[, ]ZUSATZ$$[, ]KALKGEH$$[, ]BESCHBG$$[, ]BESCHBV$$[, ]GRUPPE$\u00A7";
      if (SameText(tabDesc, u"IBBSGRND"))
        return u"$DEPTH$ $PARTTYPE[ ]$$DOMFRACT$$[, ]SECFRACT$$[, ]RDENSITY$$[, ]CONSIST$$[, ]CEMENT$$[, "
               u"]STRENGTH$$[, ]STRUCPROP$$[, ]COLOUR$$[, ]ADDCOMP$";
      // SVALTLAS and SVROHSTF skip the type's variable and take the macro built from their fields.
      if (!SameText(tabDesc, u"SVALTLAS") && !SameText(tabDesc, u"SVROHSTF") && variable(offset + 5, value))
        return value;
    } else if (whatText == TWB_WhatText::SEP) {
      if (variable(offset + 14, value)) return value;
    }
    String macro;
    // Fields DEPTHTO, PETRO and FARBE without dictionaries give "$DEPTHTO[ ]$$[ ]PETRO$$[,
    // ]FARBE$". Without a depth-to field toFld is -1, and the loop starts at field 0 as if it
    // followed the depth.
    for (int f = std::max(toFld, 0); f < fields.Count(); ++f) {
      if (f == toFld) macro += fieldPart(f, String(), u"[ ]");
      else if (f == toFld + 1) macro += fieldPart(f, u"[ ]", String());
      else macro += fieldPart(f, u"[, ]", String());
    }
    return macro;
  }
  // Tables that are not layer tables have no DIN macro; for the other texts their fields from
  // index 2 on are listed, the first without a separator.
  if (whatText == TWB_WhatText::DIN) return String();
  String macro;
  for (int f = 2; f < fields.Count(); ++f) macro += fieldPart(f, f >= 3 ? u"[, ]" : u"", String());
  return macro;
}

// ------------------------------------------------------------------ macro texts

void TSClass_StavixObject::LAYERS_CalculateRecordMacro(TSClass_Table& table, TSClass_Record& gRecord, double hg,
                                                       double lg, const String& macro, int32_t translationID,
                                                       TLTO_CalculatedLocTypeVars& calcVars, TSVO_TransOpts transOpts,
                                                       TSVO_LayerTexts& resTxte, TSVO_SubLayerTexts* resSubs) {
  // Expands the macro for one layer and adds exactly one entry to resTxte, even if the text is
  // empty. Blocks must be replaced before the rest is translated, because they take their values
  // from the sub-records and not from gRecord.
  TSClass_TableStructure* structure = table.TableStructure();
  const bool depthNumb = structure->Description()->IsDepthNumb();
  const int idFld = structure->GetDepthLayerIDFld(), cntFld = structure->GetDepthLayerCntFld();
  const int fromFld = structure->GetDepthFromFldNr(), toFld = structure->GetDepthToFldNr();
  const uint8_t trc = uint8_t(translationID);
  auto translate = [&](const String& text, TSClass_Record& record) {
    return TRANSLATE_RecordDataExtended(text, &record, structure, &calcVars, transOpts, trc);
  };
  // Sub-layers can be told apart only with both an ID and a count field. Without them the inside
  // of a block is translated with the layer's own record.
  const bool withSubs = depthNumb && idFld >= 0 && cntFld >= 0;
  // the sub-records of the layer, gathered once for all blocks
  std::vector<TSClass_Record*> subRecords;
  if (withSubs && macro.find(kBlock) != String::npos) {
    const int32_t layerID = gRecord.GetValueInt(idFld);
    for (int i = 0; i < table.RecordCount(); ++i) {
      TSClass_Record* sub = table.GetRecord(i);
      // Sub-layers share the ID of their layer and have a count other than 0, which marks the
      // layer itself. An empty ID is ruled out first, so that it cannot be read as the ID 0.
      if (!sub->GetValueEmpty(idFld) && sub->GetValueInt(idFld) == layerID && sub->GetValueInt(cntFld) != 0)
        subRecords.push_back(sub);
    }
  }
  const String rest = ReplaceBlocks(macro, [&](const String& inner) -> String {
    if (!withSubs) return translate(inner, gRecord);
    String joined;
    for (TSClass_Record* subRecord : subRecords) {
      TSClass_Record& sub = *subRecord;
      const String text = translate(inner, sub);
      if (text.empty()) continue;
      // Without a separate list the texts take the place of the block. With one, the block leaves
      // nothing in the layer's text and each sub-layer becomes its own entry.
      if (!resSubs) {
        joined += text;
        continue;
      }
      TSVO_SubLayerText s;
      s.TheText = StripLeadingCR(text);
      if (s.TheText.empty()) continue;
      const String from = fromFld >= 0 ? Ext_Str::Trim(sub.GetValue(fromFld)) : String();
      const String to = toFld >= 0 ? Ext_Str::Trim(sub.GetValue(toFld)) : String();
      // With both depths given the text stands in the middle but is sorted by its top: 3 to 4 is
      // placed at 3.5 and sorted at 3.
      if (!from.empty() && !to.empty()) {
        s.HG = Ext_Str::TextToFloat(from);
        s.LG = Ext_Str::TextToFloat(to);
        s.BeiTiefe = (s.HG + s.LG) / 2;
        s.SortTiefe = s.HG;
      } else if (from.empty() && to.empty()) {
        // A sub-layer without depths covers the whole layer and stands at its top.
        s.HG = hg;
        s.LG = lg;
        s.BeiTiefe = s.SortTiefe = hg;
      } else {
        // One given depth is completed from the layer and also places the text. In a layer from 2
        // to 5, a lone top of 3 covers 3 to 5 and stands at 3; a lone base of 4 covers 2 to 4 and
        // stands at 4, and a lone base of 5 moves up to 4.999.
        s.HG = from.empty() ? hg : Ext_Str::TextToFloat(from);
        s.LG = to.empty() ? lg : Ext_Str::TextToFloat(to);
        double at = to.empty() ? s.HG : s.LG;
        // a text on the layer's base would stand below the layer
        if (at == lg) at -= 0.001;
        s.BeiTiefe = s.SortTiefe = at;
      }
      resSubs->Add(std::move(s));
    }
    return joined;
  });
  // The block results are now part of the macro text, so they pass through this translation
  // together with the rest. The entry is placed at the layer's base.
  resTxte.Add({lg, &gRecord, translate(rest, gRecord)});
}

// Gives the text of a single record, for callers without a depth window. No list for sub-layers is
// passed on, so their texts stay inside the result.
String TSClass_StavixObject::LAYERS_CalculateRecordMacro(TSClass_Table& table, TSClass_Record& gRecord,
                                                         const String& macro, int32_t translationID,
                                                         TSVO_TransOpts transOpts) {
  double hg = 0, lg = 0;
  LAYERS_GetLayerBegEnd(table, gRecord, hg, lg);
  const int toFld = table.TableStructure()->GetDepthToFldNr();
  TLTO_CalculatedLocTypeVars vars;
  // Negative display decimals are raised to 0 before the cast, which would turn -1 into 255.
  // Without a depth-to field two decimals are used.
  vars.SetLAYERInfo(hg, lg, GENDATA_GetElevation(), 1,
                    uint8_t(toFld >= 0 ? std::max(0, table.FieldDefs()->GetDisplayDecimals(toFld)) : 2));
  TSVO_LayerTexts texts;
  LAYERS_CalculateRecordMacro(table, gRecord, hg, lg, macro, translationID, vars, transOpts, texts, nullptr);
  return texts.Count() > 0 ? texts[0].TheText : String();
}

// Works in two separate ways: ground descriptions are read from the borehole's objects, other
// layers from table records. The dataTable argument matters only for the second way.
void TSClass_StavixObject::LAYERS_CalculateMacro(TSClass_Table* dataTable, const String& tabDesc, uint8_t atrcDrv,
                                                 double von, double bis, bool autoRange, TSVO_TransOpts transOpts,
                                                 const String& macro, double angleFactor, TSVO_LayerTexts& resTxte,
                                                 TSVO_SubLayerTexts* resSubs) {
  if (auto* borehole = dynamic_cast<TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(tabDesc))) {
    // The ground description's layers go through a work table of the
    // borehole's layer structure, one record at a time.
    const TSClass_UGL_LayerData* layerData = borehole->LayerData();
    const TSClass_UGL_Layers* layers = layerData ? layerData->UGL_Layers() : nullptr;
    if (!layers) return;
    auto work = TS_Stavix::CreateRoot<TSClass_Table>();
    layerData->CreateStavixLayerTable(*work);
    TSClass_TableStructure* structure = work->TableStructure();
    // The special translation styles have a field each in the work
    // structure; those whose field the macro names, in any form of a field
    // macro ("$NAME$", "$[, ]NAME$", "$NAME@T$" ...), are generated.
    struct TStyleField {
      const TSClass_UGL_Conf_TransStyleSheets* Style;
      int Field;
    };
    std::vector<TStyleField> styles;
    const TSClass_UGL_Conf_Standard* standard = borehole->UGL_Config_Standard();
    // The style fields must be added before anything looks up a field or counts them, since both
    // the style indexes and the position of the run-time texts depend on the finished structure.
    if (standard) standard->AddSpecialTranslationStyleFields(*structure->FieldDefs());
    const TSClass_UGL_Conf_ExtendedTransStyleSheets* extended =
        standard ? standard->UGL_Conf_ExtendedTransStyleSheets() : nullptr;
    Ext_Str::StringList named;
    Ext_Str::CollectMacroNames(macro, named, nullptr, true, false, true);
    for (int i = 0; extended && i < extended->Count(); ++i) {
      const TSClass_UGL_Conf_TransStyleSheets* style = extended->Item(i);
      const String name = style ? style->MacroName() : String();
      // A style the macro does not name is left out here, which spares generating its description
      // for every layer and sub-layer.
      if (name.empty() ||
          std::none_of(named.begin(), named.end(), [&](const String& n) { return SameText(n, name); }))
        continue;
      const int field = structure->FieldDefs()->FindFieldIndex(name);
      if (field >= 0) styles.push_back({style, field});
    }
    // the three run-time texts of a description go after the last field,
    // where the macro variables 36 to 38 read them
    auto runtimeTexts = [&](TSClass_Record& work, const TSClass_UGL_Description* description) {
      if (!description) return;
      const int after = structure->FieldDefs()->Count();
      work.SetValue(after, description->AGSRuntime1);
      work.SetValue(after + 1, description->AGSRuntime2);
      work.SetValue(after + 2, description->AGSRuntime3);
    };
    auto styleTexts = [&](TSClass_Record& work, const TS_Stavix& layer, bool subLayer, bool empty) {
      for (const TStyleField& s : styles) {
        // Layers and sub-layers have separate style sheets. Without a sheet, or when no text is
        // wanted, the field is set to empty.
        const TSClass_UGL_Conf_TransStyleSheet* sheet = subLayer ? s.Style->SubLayerXSL() : s.Style->MainLayerXSL();
        work.SetValue(s.Field, empty || !sheet ? String()
                                               : TSClass_UGL_Borehole::XSLGenerateDescription(
                                                     layer, *sheet, s.Style->TranslateTRC()));
      }
    };
    const int fromFld = structure->GetDepthFromFldNr(), toFld = structure->GetDepthToFldNr();
    const int descFld = structure->FieldDefs()->FindFieldIndex(u"GEOLDESC");
    const int unitFld = structure->FieldDefs()->FindFieldIndex(u"GROUNDUNIT");
    // One record serves all layers and sub-layers in turn. It is cleared before each filling, so
    // that no value of the previous one gets into the next text.
    auto record = TS_Stavix::CreateRoot<TSClass_Record>();
    auto setValue = [&](int field, const String& value) {
      // The field indexes come from lookups by name or role, and a field the structure lacks is
      // passed over.
      if (field >= 0) record->SetValue(field, value);
    };
    TLTO_CalculatedLocTypeVars vars;
    const double elevation = GENDATA_GetElevation();
    for (int n = 0; n < layers->Count(); ++n) {
      const TSClass_UGL_Layer& layer = *layers->Item(n);
      double top = 0, bottom = 0;
      if (!layer.CheckInsertToGraphic(autoRange, top, bottom, bis, von)) continue;
      // The variables take the layer's own depths, not the top and bottom that the range check
      // filled in.
      vars.SetLAYERInfo(layer.Top(), layer.Bottom(), elevation, angleFactor, 2);
      auto translate = [&](const String& text) {
        return TRANSLATE_RecordDataExtended(text, record.get(), structure, &vars, transOpts, atrcDrv);
      };
      // The blocks fill the shared record with sub-layer values, so the layer's own values can be
      // set only after this call.
      const String rest = ReplaceBlocks(macro, [&](const String& inner) -> String {
        String joined;
        const TSClass_UGL_SubLayers* subs = layer.UGL_SubLayers();
        for (int i = 0; subs && i < subs->Count(); ++i) {
          const TSClass_UGL_SubLayer& sub = *subs->Item(i);
          record->Clear();
          setValue(fromFld, Ext_Str::FloatToDotStr(sub.TopCalculated()));
          setValue(toFld, Ext_Str::FloatToDotStr(sub.BottomCalculated()));
          setValue(descFld, sub.Description());
          runtimeTexts(*record, sub.UGL_Description());
          styleTexts(*record, sub, true, false);
          const String text = translate(inner);
          if (!resSubs) {
            joined += text;
            continue;
          }
          TSVO_SubLayerText s;
          s.TheText = StripLeadingCR(text);
          // A sub-layer without text makes no entry, so the list holds only texts to be shown.
          if (s.TheText.empty()) continue;
          s.HG = sub.TopCalculated();
          s.LG = sub.BottomCalculated();
          // The place of the text comes from the sub-layer itself here, while the table way works
          // it out from the depths.
          s.BeiTiefe = sub.RemarkDepth();
          s.SortTiefe = s.HG;
          resSubs->Add(std::move(s));
        }
        return joined;
      });
      // The record still holds the last sub-layer at this point if the macro had a block.
      record->Clear();
      setValue(fromFld, Ext_Str::FloatToDotStr(layer.Top()));
      setValue(toFld, Ext_Str::FloatToDotStr(layer.Bottom()));
      setValue(descFld, layer.Description());
      setValue(unitFld, layer.GroundUnit());
      runtimeTexts(*record, layer.UGL_Description());
      // A sample layer gets empty style texts; its other fields are filled as usual.
      styleTexts(*record, layer, false, layer.IsSampleLayer());
      // The entry has no record, since the work record belongs to no table and is reused for the
      // next layer.
      resTxte.Add({layer.Bottom(), nullptr, translate(rest)});
    }
    return;
  }
  // A table handed in takes precedence over the object's own table of that name.
  TSClass_Table* table = dataTable ? dataTable : TABLES_FindTable(tabDesc);
  if (!table) return;
  const TSClass_TableStructure& structure = *table->TableStructure();
  const TSClass_TableDescription& d = *structure.Description();
  const bool depthNumb = d.IsDepthNumb();
  const int fromFld = structure.GetDepthFromFldNr(), toFld = structure.GetDepthToFldNr();
  const int cntFld = structure.GetDepthLayerCntFld();
  const uint8_t decimals = uint8_t(toFld >= 0 ? std::max(0, table->FieldDefs()->GetDisplayDecimals(toFld)) : 2);
  const double elevation = GENDATA_GetElevation();
  TLTO_CalculatedLocTypeVars vars;
  double hg = 0, lg = 0;
  // Counts the main layers alone. Records in the order layer, sub-layer, sub-layer, layer give the
  // two layers the ordinals 0 and 1, though they stand at 0 and 3.
  int ordinal = -1;
  for (int i = 0; i < table->RecordCount(); ++i) {
    TSClass_Record& r = *table->GetRecord(i);
    // Sub-layers leave before the ordinal and the running depth change; their text comes from the
    // blocks of their layer.
    if (depthNumb && cntFld >= 0 && r.GetValueInt(cntFld) != 0) continue;
    ++ordinal;
    const bool isLayer =
        LAYERS_CheckRecordRange(*table, r, depthNumb ? ordinal : i, d.IsNullBased(), depthNumb, fromFld, toFld, hg, lg);
    double top = 0, bottom = 0;
    // The window decides only whether the layer is shown; its text is made with the full depths hg
    // and lg.
    if (isLayer && LAYERS_LayerInRange(hg, lg, von, bis, autoRange, top, bottom)) {
      vars.SetLAYERInfo(hg, lg, elevation, angleFactor, decimals);
      LAYERS_CalculateRecordMacro(*table, r, hg, lg, macro, atrcDrv, vars, transOpts, resTxte, resSubs);
    }
    // The next record's check starts from this layer's base. This also runs for layers outside the
    // window, as the depth of the following ones would otherwise start too high.
    hg = lg;
  }
  // Layer tables keep the order of their records; entries of other tables are put in order here.
  if (!IsLayerTableType(d.Tab_Type())) resTxte.SortUp();
}

bool TSClass_StavixObject::SVQ_CalcSLQTexte(const String& txFormel, const TSVO_LayerPics& dinPics,
                                            TSVO_LayerTexts& resTxte) {
  // The parameter records belong to no table, so the translation gets a structure without fields.
  auto empty = TS_Stavix::CreateRoot<TSClass_TableStructure>();
  const double elevation = GENDATA_GetElevation();
  for (int i = 0; i < dinPics.Count(); ++i) {
    const TSVO_LayerPic& pic = dinPics[i];
    String text;
    // A picture without parameters still gets an entry with an empty text, so the results match
    // the pictures one to one in order.
    if (TSClass_Record* params = pic.SLQParams.get()) {
      TLTO_CalculatedLocTypeVars vars;
      bool okTop = false, okBase = false;
      // Fields 3 and 4 of the parameters hold the top and the base.
      const double top = params->GetValueReal(3, okTop), base = params->GetValueReal(4, okBase);
      // unreadable depths leave the layer variables unset
      if (okTop && okBase) vars.SetLAYERInfo(top, base, elevation, 1, 2);
      text = TRANSLATE_RecordDataExtended(txFormel, params, empty.get(), &vars, 0, 0);
    }
    resTxte.Add({pic.LG, nullptr, text});
  }
  // Entries that were in resTxte before the call count as well.
  return resTxte.Count() > 0;
}

// ------------------------------------------------------------------ full text

void TSClass_StavixObject::LAYERS_CreateFullText(const String& tabDesc, TFullTextLines& theText, int maxFields,
                                                 bool forSEP, char16_t decSep, bool& hasComponents,
                                                 TSClass_TableStructure* mainTabDef,
                                                 TSClass_TableStructure* subTabDef) {
  // Both results are reset first, so an unknown table leaves no lines from an earlier call.
  theText.clear();
  hasComponents = false;
  TSClass_Table* table = TABLES_FindTable(tabDesc);
  if (!table) return;
  const TSClass_TableStructure& structure = *table->TableStructure();
  const TSClass_FieldDefs& fields = *structure.FieldDefs();
  hasComponents = structure.Description()->IsDepthNumb();
  const int toFld = structure.GetDepthToFldNr(), fromFld = structure.GetDepthFromFldNr();
  const int cntFld = structure.GetDepthLayerCntFld(), idFld = structure.GetDepthLayerIDFld();
  // The lines start at the depth-to field; without it there is no text, though hasComponents is
  // already set.
  if (toFld < 0) return;
  int lastFld = -1, sartFld = -1;
  FullTextFields(tabDesc, fields, toFld, maxFields, lastFld, sartFld);
  // The two definitions are filled only if the caller passes both. They receive copies of the
  // shown fields, and old fields are removed first so that repeated calls do not add up.
  if (mainTabDef && subTabDef) {
    for (TSClass_TableStructure* def : {mainTabDef, subTabDef}) {
      def->Description()->AssignClass(structure.Description());
      def->FieldDefs()->FreeAll();
      for (int f = toFld; f <= lastFld; ++f) {
        // The layer kind is left out of the main lines only; sub-layer lines show it, so their
        // definition keeps it.
        if (def == mainTabDef && f == sartFld) continue;
        def->FieldDefs()->AddClassCopyToCollection(*fields.Field(f));
      }
    }
  }
  auto fieldText = [&](const TSClass_Record& r, int f) -> String {
    // An index outside the table gives an empty text, so the SEP line can ask for its fixed fields
    // up to 13 in shorter tables too.
    if (f < 0 || f >= fields.Count()) return String();
    const String v = r.GetValue(f);
    if (v.empty() || !fields.Field(f)->IsNumeric()) return v;
    // a text that is no number is shown as it is, so that writing the line
    // back keeps it
    bool isNumber = false;
    const double number = Ext_Str::TextToFloatCheck(v, isNumber);
    if (!isNumber) return v;
    String s = Ext_Str::FloatToDotStrFixed(std::max(0, fields.GetDisplayDecimals(f)), number);
    // With two decimals 2.5 becomes "2.50", and "2,50" if the separator is a comma. The SEP text
    // keeps the point whatever separator was passed.
    if (!forSEP) std::replace(s.begin(), s.end(), u'.', decSep);
    return s;
  };
  // Empty fields at the end leave only slashes, so "3.50/S///" becomes "3.50/S". Reading the line
  // back treats the absent pieces as empty, so nothing is lost.
  auto trimSlashes = [](String s) {
    while (!s.empty() && s.back() == u'/') s.pop_back();
    return s;
  };
  // the additions of a SEP line after the values of fields 4 and 7
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_Dictionary* sgzusa = forSEP ? UsableDictionary(registration, u"SGZUSA") : nullptr;
  // Builds a line in which fields 4 and 7 also carry the values of fields behind them, so one
  // slash position can hold several values.
  auto sepLine = [&](const TSClass_Record& r, bool last) {
    String line;
    for (int f = toFld; f <= lastFld; ++f) {
      if (f == sartFld) continue;
      if (f > toFld) line += u'/';
      String value = fieldText(r, f);
      // Commas stand only between values that exist: field 4 "S", field 12 "g" and field 8 "x"
      // give "S,g,'x'". The quotes mark the values of fields 8 and 13.
      auto add = [&](const String& v) {
        if (v.empty()) return;
        if (!value.empty()) value += u',';
        value += v;
      };
      if (f == 4) {
        add(fieldText(r, 12));
        const String v8 = fieldText(r, 8);
        if (!v8.empty()) add(u"'" + v8 + u"'");
      } else if (f == 7) {
        add(fieldText(r, 9));
        add(fieldText(r, 10));
        const String v13 = fieldText(r, 13);
        if (!v13.empty()) add(u"'" + v13 + u"'");
        // field 11 holds the norm text of an additions code; the SEP line
        // carries the code itself, any other value unchanged
        String v11 = fieldText(r, 11);
        if (!v11.empty() && sgzusa)
          if (const TSClass_DictionaryCode* code = sgzusa->GetCodes()->SEARCH_SearchCodeByDefaultNormText(v11))
            v11 = code->Code();
        add(v11);
        // The last record ends its field 7 with "et", unless that field's own value already
        // contains it.
        if (last && fieldText(r, 7).find(u"et") == String::npos) add(u"et");
      }
      line += value;
    }
    // The slashes go before the closing "$" is added; the other way round they would no longer be
    // at the end.
    return trimSlashes(line) + u"$";
  };
  auto plainLine = [&](const TSClass_Record& r, int first) {
    String line;
    for (int f = first; f <= lastFld; ++f) {
      if (f == sartFld && first == toFld) continue;
      // A sub-layer line starts with its depths, so its first two fields are joined by a dash, as
      // in "2.00-3.00/S". Main lines use slashes throughout.
      if (f > first) line += (first == fromFld && f == first + 1) ? u'-' : u'/';
      line += fieldText(r, f);
    }
    return trimSlashes(line);
  };
  const int count = table->RecordCount();
  for (int i = 0; i < count; ++i) {
    TSClass_Record* r = table->GetRecord(i);
    // Sub-layers are skipped here and written directly below their layer by the inner loop.
    if (hasComponents && cntFld >= 0 && r->GetValueInt(cntFld) != 0) continue;
    theText.push_back({forSEP ? sepLine(*r, i == count - 1) : plainLine(*r, toFld), r});
    if (!hasComponents || idFld < 0 || fromFld < 0) continue;
    const int32_t id = r->GetValueInt(idFld);
    // All records are searched for each layer, so sub-layers are found wherever they stand in the
    // table. The cost grows with the square of the record count.
    for (int k = 0; k < count; ++k) {
      TSClass_Record* sub = table->GetRecord(k);
      if (sub->GetValueEmpty(idFld) || sub->GetValueInt(idFld) != id || sub->GetValueInt(cntFld) == 0) continue;
      // The blanks and the ">" tell a sub-layer line from a main line. Each line keeps a pointer
      // to its record, which stays owned by the table.
      theText.push_back({u"  >" + plainLine(*sub, fromFld), sub});
    }
  }
}

void TSClass_StavixObject::LAYERS_CreateFullTextEditor(const String& tabDesc, TFullTextLines& theText,
                                                       char16_t decSep, bool& hasComponents,
                                                       TSClass_TableStructure* mainTabDef,
                                                       TSClass_TableStructure* subTabDef) {
  // Without a field limit the text holds the same fields that LAYERS_UpdateFullText expects to
  // read.
  LAYERS_CreateFullText(tabDesc, theText, -1, false, decSep, hasComponents, mainTabDef, subTabDef);
}

void TSClass_StavixObject::LAYERS_CreateFullTextSEPExport(const String& tabDesc, TFullTextLines& theText) {
  bool hasComponents = false;
  // The export is limited to six fields from the depth-to field on, except where FullTextFields
  // ends the SEP 3 tables itself.
  LAYERS_CreateFullText(tabDesc, theText, 6, true, u'.', hasComponents, nullptr, nullptr);
}

// Lines and records are matched by position: line i is written to record i. Surplus records are
// deleted at the end, so an empty list of lines empties the table.
void TSClass_StavixObject::LAYERS_UpdateFullText(const String& tabDesc, const std::vector<String>& theText) {
  TSClass_Table* table = TABLES_FindTable(tabDesc);
  if (!table) return;
  const TSClass_FieldDefs& fields = *table->FieldDefs();
  const int toFld = table->TableStructure()->GetDepthToFldNr();
  if (toFld < 0) return;
  // A line holds the fields its full text shows (the editor's: every field
  // from the depth-to field on); the fields it does not show keep their
  // values.
  int lastFld = -1, sartFld = -1;
  // The same call as for the editor's text, so piece k of a line belongs to the k-th shown field.
  FullTextFields(tabDesc, fields, toFld, -1, lastFld, sartFld);
  std::vector<int> shown;
  for (int f = toFld; f <= lastFld; ++f)
    if (f != sartFld) shown.push_back(f);
  const char16_t systemSep = Ext_Str::DefaultLocaleSettings().DecimalSeparator;
  for (size_t i = 0; i < theText.size(); ++i) {
    // a line without a record gets a new one
    if (int(i) >= table->RecordCount()) table->ObjectRecordNeeded(int(i), false, false);
    TSClass_Record& r = *table->GetRecord(int(i));
    std::vector<String> pieces;
    size_t start = 0;
    for (;;) {
      // A line with n slashes gives n + 1 pieces: "3.50/S//x" has four, the third of them empty.
      // An empty piece must be kept, or the later ones would slip into wrong fields.
      const size_t slash = theText[i].find(u'/', start);
      pieces.push_back(theText[i].substr(start, slash == String::npos ? String::npos : slash - start));
      if (slash == String::npos) break;
      start = slash + 1;
    }
    bool changed = false;
    for (size_t k = 0; k < shown.size(); ++k) {
      const int f = shown[k];
      // A line with too few pieces clears the remaining shown fields, which suits the slashes cut
      // from its end. Pieces beyond the shown fields are ignored.
      String value = k < pieces.size() ? Ext_Str::Trim(pieces[k]) : String();
      const String old = r.GetValue(f);
      if (fields.Field(f)->IsNumeric()) {
        // Where the system uses a comma, "3,50" becomes "3.50" before it is compared as a number.
        std::replace(value.begin(), value.end(), systemSep, u'.');
        bool okNew = false, okOld = false;
        const double a = Ext_Str::TextToFloatCheck(value, okNew), b = Ext_Str::TextToFloatCheck(old, okOld);
        // Numbers are compared by value, so the shown "2.50" does not count as a change of a
        // stored "2.5". Text that is no number counts as unchanged only if it is identical, and an
        // emptied field is always a change.
        if (value.empty() == old.empty() && (value.empty() || (okNew && okOld && a == b) || value == old)) continue;
        // a number is stored with a point, whichever separator the line used
        if (okNew) std::replace(value.begin(), value.end(), u',', u'.');
      } else if (value == old) {
        continue;
      }
      r.SetValue(f, value);
      changed = true;
    }
    // Records whose fields all stayed the same keep their state, so they are not marked for an
    // update.
    if (changed) r.SetRecordState(TRecordState::trst_update);
  }
  while (table->RecordCount() > int(theText.size())) table->DeleteRecord(table->RecordCount() - 1);
}

}  // namespace stavix
