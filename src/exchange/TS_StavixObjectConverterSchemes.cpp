// The conversions of SEP and DOZA1 objects into the DOZA2, Nuremberg and
// DABO schemes.
#include <memory>
#include <vector>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/StavixIOUtils.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_GaussKrueger.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_LayerPictures.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// Characters from..from+count-1 (counted from 1), as far as the text reaches.
String Mid(const String& text, size_t from, size_t count) {
  // Both ends are guarded before the subtraction: position 0 would wrap around in from - 1, and a
  // start beyond the text would make substr throw. A start inside the text with too large a count
  // just yields the shorter rest.
  if (from == 0 || from > text.size()) return String();
  return text.substr(from - 1, count);
}

// The non-empty records of a table in order: the partners of the records a
// copy by field names made.
std::vector<const TSClass_Record*> CopiedSources(const TSClass_Table* table) {
  // The pointers belong to the table, so the result is only good while the table keeps its
  // records. A null table gives an empty list, which makes the pairing loops of the callers do
  // nothing.
  std::vector<const TSClass_Record*> out;
  for (int i = 0; table && i < table->RecordCount(); ++i)
    if (!table->GetRecord(i)->IsEmpty()) out.push_back(table->GetRecord(i));
  return out;
}

// Writes by field name and silently skips a name the record's scheme lacks, so callers can list
// fields without checking the structure first.
void SetByName(TSClass_Record& record, StringView name, const String& value) {
  const int f = record.FindFieldIndex(name);
  if (f >= 0) record.SetValue(f, value);
}

// A date written "DD.MM.YYYY".
bool IsDMYDate(const String& text) {
  // The shape test looks only at the length and the two dots, so "ab.cd.efgh" would pass it; the
  // parse below decides whether the digits form a date.
  if (text.size() != 10 || text[2] != u'.' || text[5] != u'.') return false;
  double date = 0;
  return TryStrToDate(text, date, DefaultLocaleSettings());
}

// The head record of a DOZA2 object (LGR2STAM, made when it has none),
// filled from the source's head table by field names, with the original
// name and the drilling start; none without the table.
TSClass_Record* DOZA2HeadRecord(TSClass_StavixObject& dest, TSClass_StavixObject& source, const String& head) {
  dest.TABLES_AssignDataByFieldName(source, head, u"LGR2STAM");
  TSClass_Table* stamm = dest.TABLES_TableNeeded(u"LGR2STAM");
  if (!stamm) return nullptr;
  // The copy may leave the table without a record, for instance when the source has no head table;
  // an empty one is appended so that GetRecord(0) below is valid.
  if (stamm->RecordCount() == 0) stamm->AppendObjectRecord(false);
  TSClass_Record& r = *stamm->GetRecord(0);
  // Set after the copy by names, because ORIGNAME takes its value from LONGNAME and so must
  // replace whatever the copy put there.
  SetByName(r, u"ORIGNAME", source.GENDATA_GetFieldContent(u"LONGNAME"));
  const String start = source.GENDATA_GetFieldContent(u"BOHRZ_VON");
  // The date is cut by position, not parsed: "15.03.1998" gives "15", "03" and "1998". An empty
  // start date writes three empty parts.
  SetByName(r, u"BZEITA_T", Mid(start, 1, 2));
  SetByName(r, u"BZEITA_M", Mid(start, 4, 2));
  SetByName(r, u"BZEITA_J", Mid(start, 7, 4));
  return &r;
}

// Turns the text of a groundwater picture into a day-month-year date. Text that is empty or is no
// date gives an empty string, so remarks in the picture never reach a date field.
String PictureDateText(const String& raw) {
  const String text = Trim(ReplaceAll(raw, u"\r", u""));
  double date = 0;
  if (text.empty() || !TryStrToDate(text, date, DefaultLocaleSettings())) return String();
  return DateToDMYStr(date);
}

}  // namespace

// ------------------------------------------------------------------ layer versions

TSClass_Record* TSClass_StavixObjectConverter::CopyLayerVersion(TSClass_StavixObject& source, const String& descriptor,
                                                                TSClass_ObjectConversion* conversion, int32_t& counter,
                                                                const String& suffix) {
  // Converter, statistic and tree are declared in this order because the converter is built on the
  // other two; locals are destroyed in reverse, so the converter goes first.
  StavixPtr<TStavixTreeSEP3> tree;
  TLayerStatistic statistic;
  std::unique_ptr<TSEP3TreeConverter> converter;
  // Without a conversion no tree and no converter are made, and the layer texts are copied as they
  // stand. That is the DOZA1 case, while the SEP conversion passes one.
  if (conversion) {
    tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
    converter = std::make_unique<TSEP3TreeConverter>(*tree, statistic, nullptr, conversion->SvzCodeTransformer(), false);
  }
  const TSClass_Table* from = source.TABLES_FindTable(descriptor);
  // Leaving here, or when no version can be made, keeps the counter as it was, so the next table
  // takes this number and no gap arises.
  if (!from || from->RecordCount() == 0) return nullptr;
  int32_t titleIndex = -1;
  TSClass_Table* version = TTABS_CreateNewVersion(TVersionTableType::vttps_Layer, counter, titleIndex);
  if (!version) return nullptr;
  TSClass_Record* head = TTABS_GetGenRecordByVersion(TVersionTableType::vttps_Layer, counter);
  if (head) {
    const char16_t* fields[] = {u"AUTOR", u"AUFDAT", u"UEBERVON", u"QAL", u"ERFNAME", u"ERFDAT"};
    // Fields 3 to 8 of the version head take the six values in array order. The suffix selects the
    // source's field: with "1" field 3 comes from AUTOR1, with "0" from AUTOR0.
    for (int k = 0; k < 6; ++k) PutValue(*head, 3 + k, source.GENDATA_GetFieldContent(String(fields[k]) + suffix));
  }
  const char16_t* layerFields[] = {u"LBSTRAT", u"LBPETRO", u"LBGENES"};
  for (int i = 0; i < from->RecordCount(); ++i) {
    const TSClass_Record& s = *from->GetRecord(i);
    TSClass_Record& r = *version->AppendObjectRecord(false);
    // The source fields 2 to 14 move up by one to 3 to 15. Only 3, 4 and 5 go through the
    // converter, and p - 3 picks the matching entry of layerFields, so 4 is LBPETRO and lands in
    // field 5. Empty texts and texts above the length limit are copied unchanged.
    for (int p = 2; p <= 14; ++p) {
      String value = s.GetValue(p);
      if (converter && p >= 3 && p <= 5 && !value.empty() && value.size() <= kSep3MaxFieldText)
        value = converter->CreateTreeSEPModify(layerFields[p - 3], value);
      PutValue(r, p + 1, value);
    }
  }
  ++counter;
  // May be null although the layers were copied, when the version has no head record; callers must
  // test it before writing to the title.
  return head;
}

// ------------------------------------------------------------------ DOZA1 to DOZA2

void TSClass_StavixObjectConverter::CONVERT_DOZA1ToDOZA2(TSClass_StavixObject& source) {
  DOZA2HeadRecord(*this, source, u"LGRBSTAM");
  const String an = source.GENDATA_GetFieldContent(u"GWM_AN"), ru = source.GENDATA_GetFieldContent(u"GWM_RU"),
               rudat = source.GENDATA_GetFieldContent(u"GWM_RUDAT");
  // A groundwater record is made only if at least one of the three values is filled, so objects
  // without a measurement get no empty row.
  if (!an.empty() || !ru.empty() || !rudat.empty())
    if (TSClass_Table* gw = TABLES_TableNeeded(u"LGR2GRDW")) {
      TSClass_Record& r = *gw->AppendObjectRecord(false);
      PutValue(r, 2, an);
      PutValue(r, 3, ru);
      if (!rudat.empty() && IsDMYDate(rudat)) {
        PutValue(r, 4, rudat);
      } else {
        PutValue(r, 9, Mid(rudat, 1, 2));
        PutValue(r, 10, Mid(rudat, 4, 2));
        PutValue(r, 11, Mid(rudat, 7, 4));
      }
    }
  // The three calls share the counter, which moves on only for a table that has layers: if
  // LGRBSVV2 is empty, LGRBSVV3 becomes version 2.
  int32_t counter = 1;
  for (const char16_t* table : {u"LGRBSVV1", u"LGRBSVV2", u"LGRBSVV3"})
    CopyLayerVersion(source, table, nullptr, counter, u"1");
  TTABS_UpdateTempTables(19, CategorieTables[2]);
  const std::pair<const char16_t*, const char16_t*> copies[] = {
      {u"LGRBBOHR", u"LGR2BOHR"}, {u"LGRBVERF", u"LGR2VERF"}, {u"LGRBROHR", u"LGR2ROHR"},
      {u"LGRBSEIN", u"LGR2SEIN"}, {u"LGRBSPUE", u"LGR2SPUE"}, {u"LGRBFILT", u"LGR2FILT"}};
  for (const auto& [from, to] : copies) TABLES_AssignDataByFieldName(source, from, to);
  // PART of the samples arrives in PENTA: through the copy's rename list,
  // so that the object-type definitions, which other requests read, stay
  // as they are.
  const std::vector<String> part = {u"PART|PENTA"};
  TABLES_AssignDataByFieldName(source, u"LGRBPROB", u"LGR2PROB", &part);
  TABLES_AssignDataByFieldName(source, u"SONDREG", u"LGR2SNDR");
  TABLES_AssignDataByFieldName(source, u"SONDDATA", u"LGR2SNDD");
  TABLES_SetUpdateFlagsBeforeImport();
}

// ------------------------------------------------------------------ SEP to DOZA2

void TSClass_StavixObjectConverter::CONVERT_SEPToDOZA2(TSClass_StavixObject& source,
                                                       TSClass_ObjectConversion& conversion) {
  // Loads the code list and hands over to the overload that does the conversion. Without a
  // configuration, or with an empty folder, the bare file name is used, so the file is then looked
  // up relative to the working directory.
  const TSClass_StavixConfig* config = StavixConfig();
  const String folder = config && config->GetConfigSystem() ? config->GetConfigSystem()->SyslibFolder : String();
  TSepToLgrbCodeList codes;
  codes.LoadFromFile(folder.empty() ? String(kSepToLgrbFile) : IncludeTrailingPathDelimiter(folder) + kSepToLgrbFile);
  CONVERT_SEPToDOZA2(source, conversion, codes);
}

// Does the conversion with a code list the caller supplies. The steps follow one pattern: copy by
// field names, overwrite what DOZA2 wants differently, then translate dictionary codes.
// Overwriting before the copy would be lost.
void TSClass_StavixObjectConverter::CONVERT_SEPToDOZA2(TSClass_StavixObject& source,
                                                       TSClass_ObjectConversion& conversion,
                                                       const TSepToLgrbCodeList& codes) {
  const String type = source.ObjectDescriptor();
  const bool brunnen = SameText(type, u"WWKBRUNN");
  String head = u"SSGSTDT1";
  if (brunnen) head = u"WWBRUSTM";
  // The source's object type decides which head table is read. These four types share SSGKRZT1,
  // WWKBRUNN uses WWBRUSTM, and any other type falls back to SSGSTDT1.
  for (const char16_t* t : {u"SSGKRZV1", u"SSGBENV1", u"SSGD4022", u"SSGALTLA"})
    if (SameText(type, t)) head = u"SSGKRZT1";
  TSClass_Record* headRecord = DOZA2HeadRecord(*this, source, head);
  TSClass_Table* stamm = TABLES_TableNeeded(u"LGR2STAM");
  if (headRecord) {
    TSClass_Record& r = *headRecord;
    // Fields are cleared on purpose here and in the loop below: the copy by names may have filled
    // them from fields of the same name in the source.
    SetByName(r, u"BRGZWECK", String());
    // "F" is only a default for a source without a value, whereas HFIND is set to "F" in any case.
    if (source.GENDATA_GetFieldContent(u"KOORDFIN").empty()) SetByName(r, u"KOORDFIN", u"F");
    SetByName(r, u"HFIND", u"F");
    for (const char16_t* f : {u"ERFNAME", u"ERFDAT", u"AUTOR", u"AUFDAT"}) SetByName(r, f, String());
    SetByName(r, u"VERTR", u"2");
    SetByName(r, u"UEBERVON", u"FR");
    // The map sheet is worked out from the coordinates in the new record, so this has to follow
    // the copy; it replaces a sheet number copied from the source.
    const double x = r.GetValueReal(r.FindFieldIndex(u"XCOORD")), y = r.GetValueReal(r.FindFieldIndex(u"YCOORD"));
    SetByName(r, u"TK25", TK25FromGK(x, y));
    // The stratigraphy of the object is that of the last layer record. Without layers the value
    // from the copy stays.
    if (const TSClass_Table* layers = source.TABLES_FindTable(u"SSGSVGEO"); layers && layers->RecordCount() > 0)
      SetByName(r, u"STRAT", layers->GetRecord(layers->RecordCount() - 1)->GetValue(StringView(u"STRAT")));
  }
  // The head table uses the transformer already set on this object. It is handled before the
  // transform helper below sets up transformers for the individual target tables.
  if (FDictTransformer) TransformTable(source.TABLES_FindTable(head), stamm, false);
  int32_t counter = 1;
  // CopyLayerVersion has just filled title fields 3 to 5 from AUTOR0, AUFDAT0 and UEBERVON0. They
  // are replaced here by the editor, the editing date and "FR"; fields 6 to 8 keep the copied
  // values.
  if (TSClass_Record* title = CopyLayerVersion(source, u"SSGSVGEO", &conversion, counter, u"0")) {
    PutValue(*title, 3, source.GENDATA_GetFieldContent(u"BEARBEITER"));
    PutValue(*title, 4, source.GENDATA_GetFieldContent(u"BEARB_DAT"));
    PutValue(*title, 5, u"FR");
  }
  TTABS_UpdateTempTables(19, CategorieTables[2]);

  // The transformer is looked up by the target table. With none registered for it, or with no
  // transformer on this object, the copied codes stay as they are.
  auto transform = [&](const String& from, const String& to) {
    if (!FDictTransformer) return;
    if (TSClass_DictCodeTransformer* t = conversion.DictTransformers()->GetDictTransformer(to)) {
      CONVERT_InitTransformer(t);
      TransformTable(source.TABLES_FindTable(from), TABLES_FindTable(to), false);
    }
  };
  // Copies a table, then pairs the i-th non-empty source record with the i-th target record for
  // the rewrite. This holds only if the copy keeps the order and the target held no records
  // before. The loop stops at the shorter of the two, and the dictionary step runs after the
  // rewrite.
  auto pairs = [&](const String& from, const String& to, auto&& rewrite) {
    TABLES_AssignDataByFieldName(source, from, to);
    const std::vector<const TSClass_Record*> sources = CopiedSources(source.TABLES_FindTable(from));
    TSClass_Table* target = TABLES_FindTable(to);
    for (size_t i = 0; target && i < sources.size() && int(i) < target->RecordCount(); ++i)
      rewrite(*sources[i], *target->GetRecord(int(i)));
    transform(from, to);
  };
  // Looks a SEP code up in the list. An unknown code gives an empty value and is kept in the note
  // with its sign, so "X" with the sign "V:" becomes the note "V:X". An empty or known code leaves
  // the note untouched.
  auto mapped = [&](const String& code, String& note, const String& sign) {
    String value;
    if (code.empty()) return String();
    if (codes.Find(code, value)) return value;
    note = sign + code;
    return String();
  };
  pairs(u"ASBBOHRL", u"LGR2BOHR", [&](const TSClass_Record& s, TSClass_Record& d) {
    String methodNote, toolNote;
    SetByName(d, u"BLVERF", mapped(s.GetValue(StringView(u"BLVERF")), methodNote, u"V:"));
    SetByName(d, u"BLWERK", mapped(s.GetValue(StringView(u"BLWERK")), toolNote, u"W:"));
    StringList notes = {methodNote, toolNote};
    // Unknown codes of both kinds share one remark, such as "V:7 W:9". The field is written even
    // if there are no notes, so it does not keep a copied remark.
    SetByName(d, u"BLBEM", JoinNonEmpty(notes, u" "));
  });
  // Nothing to rewrite here, but going through pairs still gives the table its copy and its
  // dictionary step.
  pairs(u"ASBVERFL", u"LGR2VERF", [](const TSClass_Record&, TSClass_Record&) {});
  pairs(u"ASBROHRE", u"LGR2ROHR", [&](const TSClass_Record& s, TSClass_Record& d) {
    String note;
    SetByName(d, u"ELMAT", mapped(s.GetValue(StringView(u"ELMAT")), note, u"M:"));
    // Written only when the material was not found, so a remark that came with the copy otherwise
    // survives.
    if (!note.empty()) SetByName(d, u"AB_BEM", note);
  });
  pairs(u"ASBSEINB", u"LGR2SEIN", [](const TSClass_Record&, TSClass_Record&) {});
  // For WWKBRUNN objects the filters come from WWKFILTR, for the others from ASBFILTR. M_ART and
  // GWL have other names in the source, MESART and GWLNR, so the copy by names cannot fill them.
  pairs(brunnen ? u"WWKFILTR" : u"ASBFILTR", u"LGR2FILT", [&](const TSClass_Record& s, TSClass_Record& d) {
    String note;
    SetByName(d, u"M_ART", mapped(s.GetValue(StringView(u"MESART")), note, u"A:"));
    if (!note.empty()) SetByName(d, u"BEMERK", note);
    SetByName(d, u"GWL", s.GetValue(StringView(u"GWLNR")));
    SetByName(d, u"SCHLITZW", s.GetValue(StringView(u"SCHLITZW")));
  });
  pairs(u"SSGPROBE", u"LGR2PROB", [](const TSClass_Record&, TSClass_Record& d) {
    SetByName(d, u"UEBERVON", u"FR");
    SetByName(d, u"PMAT", String());
  });
  pairs(u"SONDDATA", u"LGR2SNDD", [](const TSClass_Record&, TSClass_Record&) {});
  pairs(u"SONDREG", u"LGR2SNDR", [](const TSClass_Record&, TSClass_Record&) {});
  TABLES_SetUpdateFlagsBeforeImport();
}

// ------------------------------------------------------------------ SEP to Nuremberg

void TSClass_StavixObjectConverter::CONVERT_SEPToNuernberg(TSClass_StavixObject& source) {
  const String type = source.ObjectDescriptor();
  String head = u"SSGSTDT1";
  for (const char16_t* t : {u"SSGKRZV1", u"SSGBENV1", u"SSGD4022"})
    if (SameText(type, t)) head = u"SSGKRZT1";
  TABLES_AssignDataByFieldName(source, head, u"NUEKRZT1");
  const std::pair<const char16_t*, const char16_t*> copies[] = {
      {u"D4022_01", u"D4022_01"}, {u"D4022_02", u"D4022_02"}, {u"SSGPROBE", u"NUEPROBE"},
      {u"ASBBOHRL", u"NUEBOHRL"}, {u"ASBVERFL", u"NUEVERFL"}, {u"ASBROHRE", u"NUEROHRE"},
      {u"ASBSEINB", u"NUESEINB"}, {u"ASBFILTR", u"NUEFILTR"}, {u"ASBSTAMM", u"NUESTAMM"},
      {u"SONDDATA", u"SONDDATA"}, {u"SONDREG", u"SONDREG"}};
  for (const auto& [from, to] : copies) TABLES_AssignDataByFieldName(source, from, to);
  TSVO_GWaterPics pictures;
  CWB_GWSet remove;
  // These are the five kinds that SEPNuernbergGroundwater turns into rows: 2 and 3 in its first
  // pass, 1, 4 and 7 in its second. A new kind has to be added in both places.
  for (int kind : {1, 2, 3, 4, 7}) remove.set(size_t(kind));
  if (source.TABLES_FindTable(u"SSGSVGEO")) source.GWATER_CalculatePictures(u"SSGSVGEO", pictures, remove);
  // The table is requested only when there are pictures, so an object without groundwater data
  // does not get one.
  if (pictures.Count() > 0)
    if (TSClass_Table* gw = TABLES_TableNeeded(u"NUEGW")) SEPNuernbergGroundwater(pictures, *gw);
  TABLES_AssignDataByFieldName(source, u"SSGSVGEO", u"NUESVGEO");
}

// Writes the rows in two passes. The first takes kinds 2 and 3 and joins two pictures into one row
// where a partner exists; the second gives each remaining kind with a code a row of its own. The
// used flags keep a picture from appearing twice.
void TSClass_StavixObjectConverter::SEPNuernbergGroundwater(const TSVO_GWaterPics& pictures, TSClass_Table& table) {
  std::vector<bool> used(size_t(pictures.Count()), false);
  // FindSecondGW returns a pointer, but the flags are kept by index, so the position is found by
  // comparing addresses. A pointer that is not an element of the list gives -1 and counts as no
  // partner.
  auto indexOf = [&](const TSVO_GWaterPic* p) {
    for (int i = 0; i < pictures.Count(); ++i)
      if (&pictures[i] == p) return i;
    return -1;
  };
  for (int i = 0; i < pictures.Count(); ++i) {
    const TSVO_GWaterPic& p = pictures[i];
    if (used[size_t(i)] || (p.GWType != 2 && p.GWType != 3)) continue;
    TSClass_Record& r = *table.AppendObjectRecord(false);
    PutValue(r, 2, p.GWType == 2 ? u"gwf" : u"gws");
    const TSVO_GWaterPic* second = pictures.FindSecondGW(p);
    const int secondIndex = second ? indexOf(second) : -1;
    // In a joined row the partner takes the first place, fields 3 and 4, and the current picture
    // fields 6 and 7: with p at 3.20 and its partner at 4.50, field 3 gets 4.50 and field 6 gets
    // 3.20. A partner already used leaves p as a single measurement in fields 3 and 4.
    if (second && secondIndex >= 0 && !used[size_t(secondIndex)]) {
      PutReal(r, 3, second->LG, 2);
      PutValue(r, 4, PictureDateText(second->Txt));
      PutReal(r, 6, p.LG, 2);
      PutValue(r, 7, PictureDateText(p.Txt));
      used[size_t(secondIndex)] = true;
    } else {
      PutReal(r, 3, p.LG, 2);
      PutValue(r, 4, PictureDateText(p.Txt));
    }
    used[size_t(i)] = true;
  }
  for (int i = 0; i < pictures.Count(); ++i) {
    const TSVO_GWaterPic& p = pictures[i];
    if (used[size_t(i)]) continue;
    // Kinds 2 and 3 cannot arrive here, since the first pass marked them all as used. A kind
    // without a code makes no row.
    const char16_t* code = p.GWType == 1 ? u"gwa" : p.GWType == 4 ? u"gwr" : p.GWType == 7 ? u"gwsw" : nullptr;
    if (!code) continue;
    TSClass_Record& r = *table.AppendObjectRecord(false);
    PutValue(r, 2, code);
    PutReal(r, 3, p.LG, 2);
    PutValue(r, 4, PictureDateText(p.Txt));
    used[size_t(i)] = true;
  }
  // The rows were appended directly to the table, so it is marked as changed here.
  table.TableData()->WasUpdateC = true;
}

// ------------------------------------------------------------------ SEP to DABO

void TSClass_StavixObjectConverter::CONVERT_SEPToDABO(TSClass_StavixObject& source, const StringList& petroConvList,
                                                      const StringList& geneseConvList,
                                                      const StringList& stratConvList, StringList& errList,
                                                      TLayerStatistic& statistic) {
  // The converter works on this tree, and the layer loop below also rebuilds it directly; text is
  // therefore fetched right after each build, before the next one replaces the content.
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TSEP3TreeConverter converter(*tree, statistic, nullptr, nullptr, false);

  // Head data.
  if (TSClass_TableStructure* headStructure = TABLES_FindGenDataStructure())
    if (TSClass_Table* headTable = TABLES_TableNeeded(headStructure->Description()->Tab_Desc())) {
      if (headTable->RecordCount() == 0) headTable->AppendObjectRecord(false);
      TSClass_Record& h = *headTable->GetRecord(0);
      // The order counts for BEMERKUNG, which has two sources: PROJEKT must be written first,
      // because KOMMENTAR puts itself in front of what is there.
      const std::pair<const char16_t*, const char16_t*> pairs[] = {
          {u"XCOORD", u"XCOORD"},       {u"YCOORD", u"YCOORD"},     {u"ZCOORDB", u"ZCOORDB"},
          {u"ZCOORDE", u"ZCOORDE"},     {u"SHORTNAME", u"SHORTNAME"}, {u"LONGNAME", u"LONGNAME"},
          {u"TK25", u"TK25"},           {u"HOEHENFIN", u"HFIND"},   {u"DATENSICHERH", u"VERTR"},
          {u"BRGART", u"ART"},          {u"KOORDFIN", u"RHF"},      {u"PROJEKT", u"BEMERKUNG"},
          {u"AUFTRAG", u"AUFGEB"},      {u"BEARBEITER", u"AUFG"},   {u"BEARB_DAT", u"AUFG_DAT"},
          {u"KOMMENTAR", u"BEMERKUNG"}, {u"AUTOR", u"USERID"},      {u"BRGORT", u"ORT"},
          {u"BOHRFIRMA", u"UNTERN"}};
      for (const auto& [from, to] : pairs) {
        const String value = source.GENDATA_GetFieldContent(from);
        // An empty source value is skipped, so it does not wipe out what the target record already
        // holds.
        if (value.empty()) continue;
        const String target = to;
        if (target == u"VERTR") {
          // Four grades shrink to two: "0" and "1" become "0", "2" and "3" become "1", and
          // anything else clears the field.
          SetByName(h, to, value == u"0" || value == u"1" ? u"0" : value == u"2" || value == u"3" ? u"1" : u"");
        } else if (target == u"ART") {
          bool drilled = false;
          for (const char16_t* a : {u"BR", u"BK", u"BT", u"DP", u"SK"}) drilled = drilled || value == a;
          SetByName(h, to, drilled ? u"B" : u"");
        } else if (String(from) == u"KOMMENTAR") {
          const int f = h.FindFieldIndex(to);
          // With PROJEKT "A" and KOMMENTAR "B" the remark becomes "B; A"; without an earlier
          // remark no separator is added.
          if (f >= 0) h.SetValue(f, h.GetValue(f).empty() ? value : value + u"; " + h.GetValue(f));
        } else if (String(from) == u"AUTOR") {
          // One author field feeds two targets: "AB/12" gives USERID "AB" and SUID "12". Without a
          // slash the whole text goes to USERID and SUID is left alone.
          const size_t slash = value.find(u'/');
          SetByName(h, u"USERID", slash == String::npos ? value : value.substr(0, slash));
          if (slash != String::npos) SetByName(h, u"SUID", value.substr(slash + 1));
        } else {
          SetByName(h, to, value);
        }
      }
    }
  FSep3LocName = source.GENDATA_GetFieldContent(u"LONGNAME");

  // Layers, only with a registered petrography dictionary.
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  const TSClass_Table* layers = source.TABLES_FindTable(u"SSGSVGEO");
  // Without the dictionary DABOSCHV is not touched, but the well construction further down is
  // still converted.
  if (registration && UsableDictionary(registration, u"S3PETRO")) {
    TSClass_Table* dabo = TABLES_TableNeeded(u"DABOSCHV");
    if (dabo) {
      // The layer rows are rebuilt from scratch, so rows from an earlier run do not mix with the
      // new ones.
      dabo->TableData()->ClearRecords();
      const int depthField = dabo->TableStructure()->GetDepthToFldNr();
      const int sourceDepth = layers ? layers->TableStructure()->GetDepthToFldNr() : -1;
      StringList report;
      // Layers store only their lower bound. The upper one is the bottom of the layer before,
      // starting at 0, so the records have to come in order of depth.
      double previous = 0;
      for (int i = 0; layers && i < layers->RecordCount(); ++i) {
        const TSClass_Record& s = *layers->GetRecord(i);
        const String strat = s.GetValue(3), petro = s.GetValue(4), genese = s.GetValue(5), colour = s.GetValue(6);
        // the converter serves every layer: sub-layers that an earlier layer's
        // stratigraphy or genesis left behind are not this layer's
        converter.ClearSubLayers();
        // texts beyond the converter's limit are not converted
        auto convertible = [](const String& text) { return !text.empty() && text.size() <= kSep3MaxFieldText; };
        // This reference is still written to after addGroups has appended further rows, for
        // example for field 45, so it relies on records staying where they are when the table
        // grows.
        TSClass_Record& R = *dabo->AppendObjectRecord(false);
        PutInt(R, 2, i + 1);
        const double bottom = sourceDepth >= 0 ? s.GetValueReal(sourceDepth) : 0;
        if (depthField >= 0) PutReal(R, depthField, bottom, 4);
        // Counts across the petrography sub-layers and the genesis groups of one layer. If layer 2
        // yields two groups and then one, its extra rows are numbered 2/1, 2/2 and 2/3, while the
        // main row has only the 2.
        int subRow = 0;
        StringList lines;
        std::vector<TSEP3TreeConverter::TDABOSubList> groups;
        auto addGroups = [&]() {
          for (const TSEP3TreeConverter::TDABOSubList& g : groups) {
            TSClass_Record& R2 = *dabo->AppendObjectRecord(false);
            PutInt(R2, 2, i + 1);
            PutInt(R2, 3, ++subRow);
            PutValue(R2, 7, g.Key);
            for (const String& line : g.Lines) PlaceDABOLine(R2, line);
          }
        };
        // Stands in when there is no stratigraphy text: the parts after the first bar are taken
        // below, so field 41 gets "#" and fields 42 and 43 stay empty.
        String first = u"|#";
        if (convertible(strat)) {
          converter.CreateTreeSEP1SEP3(u"S3STRAT", strat, previous, bottom);
          converter.GetDABOText(lines, groups, stratConvList, 1);
          if (!lines.empty()) first = lines.front();
        }
        for (int k = 1; k <= 3; ++k) PutValue(R, 40 + k, Trim(GetDelimitedField(first, u'|', k)));
        if (!colour.empty()) {
          // The code BU is replaced by BT before the split, so "bu, gr" gives "BT" in field 20 and
          // "GR" in field 21. A third colour is not taken over here, but field 45 keeps the
          // original text.
          const String c = ReplaceAll(UpperCaseLocale(colour), u"BU", u"BT");
          const size_t comma = c.find(u',');
          if (comma == String::npos) {
            PutValue(R, 20, c);
          } else {
            PutValue(R, 20, Trim(c.substr(0, comma)));
            PutValue(R, 21, Trim(GetDelimitedField(c, u',', 1)));
          }
        }
        if (convertible(petro)) {
          converter.CreateTreeSEP1SEP3(u"S3PETRO", petro, previous, bottom);
          // The first call splits the text into main layer and sub-layers; the tree is then
          // rebuilt from the main layer alone, so that the lines placed in R do not include the
          // sub-layers.
          tree->CreateTreeSEP3(u"S3PETRO", converter.Hauptschicht().FSchicht, previous, bottom, false);
          converter.GetDABOText(lines, groups, petroConvList, 0);
          for (const String& line : lines) PlaceDABOLine(R, line);
          converter.MakeSublayers(previous, bottom);
          for (int j = 0; j < converter.SubLayerCount(); ++j) {
            const TSubSchicht& sub = *converter.GetSubLayer(j);
            // Each sub-layer is wrapped as an "S" entry with its kind as key, such as "S,X(Y)" for
            // key X and text Y, and its groups become rows of their own.
            tree->CreateTreeSEP3(u"S3PETRO", u"S," + sub.FSARTKey + u"(" + sub.FSchicht + u")", previous, bottom,
                                 false);
            converter.GetDABOText(lines, groups, petroConvList, 0);
            addGroups();
          }
          converter.ClearSubLayers();
        }
        if (convertible(genese)) {
          converter.CreateTreeSEP1SEP3(u"S3GENES", genese, previous, bottom);
          converter.GetDABOText(lines, groups, geneseConvList, 0);
          for (const String& line : lines) PlaceDABOLine(R, line);
          addGroups();
        }
        // Keeps the four source texts unconverted in one field. Missing parts leave their slash,
        // so the positions stay readable: "q/S//f" has no colour.
        PutValue(R, 45, strat + u"/" + petro + u"/" + colour + u"/" + genese);
        // Messages are collected layer by layer under a line with the depth and the petrography
        // text. The converter's lists are cleared afterwards, or the next layer would report them
        // again.
        if (!converter.ErrList().empty()) {
          report.push_back(String());
          report.push_back(Format(GetMessage(9099), {Variant(StringView(FloatToDotStrFixed(2, bottom)))}) + u" (" +
                           petro + u")");
          report.push_back(String());
          report.insert(report.end(), converter.ErrList().begin(), converter.ErrList().end());
          converter.ClearMessageLists();
        }
        previous = bottom;
      }
      // The heading with the object's name is added only when some layer had messages. The
      // caller's list is extended, not replaced, so it can gather several objects.
      if (!report.empty()) {
        errList.push_back(String());
        errList.push_back(FSep3LocName + u": ");
        errList.push_back(String(50, u'='));
        errList.insert(errList.end(), report.begin(), report.end());
      }
      TABLES_SetUpdateFlagsBeforeImport();
    }
  }

  // Well construction.
  auto rewrite = [&](const char16_t* from, const char16_t* to, auto&& change) {
    // Same pairing as in the DOZA2 conversion, by position among the non-empty source records, but
    // without a dictionary step afterwards.
    TABLES_AssignDataByFieldName(source, from, to);
    const std::vector<const TSClass_Record*> sources = CopiedSources(source.TABLES_FindTable(from));
    TSClass_Table* target = TABLES_FindTable(to);
    for (size_t i = 0; target && i < sources.size() && int(i) < target->RecordCount(); ++i)
      change(*sources[i], *target->GetRecord(int(i)));
  };
  // Writes only when the table knows the code. Where source and target share the field name, as
  // with VFCODE and ELCODE, an unknown code therefore stays as the copy left it.
  auto byTable = [](TSClass_Record& d, const char16_t* field, const String& value,
                    bool (*table)(const String&, String&)) {
    String code;
    if (!value.empty() && table(value, code)) SetByName(d, field, code);
  };
  rewrite(u"ASBBOHRL", u"DABOBOHR", [&](const TSClass_Record& s, TSClass_Record& d) {
    byTable(d, u"BVERF", s.GetValue(StringView(u"BLVERF")), DABODrillingMethodCode);
    byTable(d, u"WERK", s.GetValue(StringView(u"BLWERK")), DABODrillingToolCode);
  });
  rewrite(u"ASBVERFL", u"DABORIVF", [&](const TSClass_Record& s, TSClass_Record& d) {
    byTable(d, u"VFCODE", s.GetValue(StringView(u"VFCODE")), DABOLayerCode);
    // The two bounds have other names in the source, so the copy misses them. Empty ones are
    // skipped to leave the target field alone.
    if (const String v = s.GetValue(StringView(u"VFKGVON")); !v.empty()) SetByName(d, u"KVON", v);
    if (const String v = s.GetValue(StringView(u"VFKGBIS")); !v.empty()) SetByName(d, u"KBIS", v);
  });
  rewrite(u"ASBROHRE", u"DABOROHR", [&](const TSClass_Record& s, TSClass_Record& d) {
    byTable(d, u"ELCODE", s.GetValue(StringView(u"ELCODE")), DABOPipeElementCode);
    byTable(d, u"SPEZ", s.GetValue(StringView(u"ELMAT")), DABOPipeMaterialCode);
  });
  TABLES_AssignDataByFieldName(source, u"ASBFILTR", u"DABOFILT");
  TABLES_AssignDataByFieldName(source, u"ASBSEINB", u"DABOSEIN");
}

}  // namespace stavix
