// The SEP to SEP3 object conversion: head data, groundwater read from the
// layer texts, the layers through the layer-text converter, samples, well
// construction and soundings.
#include <algorithm>
#include <atomic>
#include <exception>
#include <map>

#include "core/Ext_Str.h"
#include "core/Format.h"
#include "core/RequestScope.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_Dictionary.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "exchange/TS_SvzCodeTransformer.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_LayerPictures.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

using namespace Ext_Str;

// Turns one SEP object into SEP3 tables in steps that share this run state. The group found from
// the source type picks the source tables and the branch taken in each step. The head step comes
// first and also keeps the two names that later form the heading of the layer report. Groundwater
// is read next and cuts its pieces out of the source layer texts, so it has to run before the
// layers. Each layer pass fills records under the current Version and then raises it, and collects
// report lines that go to the error list afterwards. Samples, wells and soundings follow where
// they are wanted, and a last pass applies the table-qualified code rules.
struct TSClass_StavixObjectConverter::TSep3Run {
  TSepSourceGroup Group = TSepSourceGroup::Other;
  String SourceType;
  bool TitleFlag = false;
  StringList InterpretationCodes;
  StringList* ErrList = nullptr;
  TLayerStatistic* Statistic = nullptr;
  TSClass_ObjectConvertOptions* Options = nullptr;
  TSClass_SvzCodeTransformer* Svz = nullptr;
  StringList Report;
  int32_t Version = 0;
  bool SHHeaderWritten = false;
  int SHNumber = 0;  // the SHSVZV0 table of the running pass
};

namespace {

// Without a cancel flag in the current scope the answer is false. The layer loop asks after each
// finished layer.
bool Cancelled() {
  const std::atomic<bool>* flag = TRequestScope::CurrentCancelFlag();
  return flag && flag->load();
}

// An index outside the field definitions gives false, so callers may pass a computed position such
// as d + 20 without checking it first.
bool IsMemo(const TSClass_Table& table, int field) {
  const TSClass_FieldDef* def = field >= 0 && field < table.FieldDefs()->Count() ? table.FieldDefs()->Field(field)
                                                                                 : nullptr;
  return def && UpperCaseAscii(def->Field_Type()).starts_with(u"M");
}

// Versions count from 0 but the codes from 1: version 0 gives ERST, version 1 gives SV02 and
// version 2 gives SV03, so SV01 does not occur.
String VersionCode(int32_t version) { return version == 0 ? String(u"ERST") : u"SV0" + IntToStr(version + 1); }

String Depth2(double value) { return FloatToDotStrFixed(2, value); }

// The erratum destinations by class sign: a source position (added to the
// source offset) while the fields are prepared, a destination position for
// sub-layer records; -1: none.
struct TErratumDestDef {
  const char16_t* Sign;
  int Source, Destination;
};
// Each destination is the source position plus 5, the same shift the layer pass uses when it
// copies fields 8 to 12 into 13 to 17. Only I: differs: its 19 is no source position, because the
// layer pass catches that sign and merges the text into field 19 of the destination record.
constexpr TErratumDestDef kErratumDest[] = {
    {u"P:", 4, 9},  {u"G:", 5, 10}, {u"F:", 6, 11}, {u"S:", 3, 8},  {u"K:", 12, 17}, {u"Z:", 7, 12},
    {u"B:", 9, 14}, {u"V:", 10, 15}, {u"R:", 11, 16}, {u"E:", 8, 13}, {u"I:", 19, -1}};

// The sign must stand at the very start of the entry and in capitals. A null result means that the
// caller drops the entry.
const TErratumDestDef* ErratumDest(const String& entry) {
  for (const TErratumDestDef& e : kErratumDest)
    if (entry.starts_with(e.Sign)) return &e;
  return nullptr;
}

// Cuts at the first colon only, so a text such as "P:a:b" gives "a:b". An entry without a colon
// comes back whole.
String ErratumText(const String& entry) {
  const size_t colon = entry.find(u':');
  return colon == String::npos ? entry : entry.substr(colon + 1);
}

// Goes through MergeIntoField so that a text already in the field takes part in the result. A
// negative position or an empty text changes nothing.
void MergeValue(TSClass_Record& record, int field, const String& text) {
  if (field < 0 || text.empty()) return;
  PutValue(record, field, MergeIntoField(record.GetValue(field), text));
}

// Memo fields take one entry per line, other fields a list with commas.
String SeparatorOf(const TSClass_Table& table, int field) { return IsMemo(table, field) ? u"\r\n" : u", "; }

// The separator is written only between two texts: an empty field takes the text alone, while "A"
// and "B" become "A, B" in a field that is no memo.
void AppendWith(TSClass_Record& record, int field, const String& separator, const String& text) {
  if (field < 0 || text.empty()) return;
  const String current = record.GetValue(field);
  record.SetValue(field, current.empty() ? text : current + separator + text);
}

// The pieces of a text that run from a marker to the next ")".
struct TPiece {
  // Both count UTF-16 units of the searched text, and the length includes the closing bracket.
  size_t Start, Length;
};
// In "fS,gw(2.5),mS" the marker "gw" gives one piece with start 3 and length 7. The search goes on
// behind the bracket, so a marker inside a piece opens no second one, and pieces never overlap. A
// marker with no ")" after it ends the search.
std::vector<TPiece> PiecesOf(const String& text, StringView marker) {
  std::vector<TPiece> pieces;
  size_t at = 0;
  while ((at = text.find(marker, at)) != String::npos) {
    const size_t close = text.find(u')', at + marker.size());
    if (close == String::npos) break;
    pieces.push_back({at, close - at + 1});
    at = close + 1;
  }
  return pieces;
}

String RemovePieces(String text, StringView marker) {
  const std::vector<TPiece> pieces = PiecesOf(text, marker);
  // Erasing from the last piece to the first keeps the start positions of the earlier pieces
  // valid.
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) text.erase(it->Start, it->Length);
  return text;
}

// Closes the gaps that removed pieces leave: ",,fS,,,mS," becomes "fS,mS". The doubled commas are
// replaced in a loop because one round can turn three commas into two.
String CleanCommas(String text) {
  while (text.find(u",,") != String::npos) text = ReplaceAll(text, u",,", u",");
  while (!text.empty() && text.front() == u',') text.erase(0, 1);
  while (!text.empty() && text.back() == u',') text.pop_back();
  return text;
}

// A picture's date: a year of four digits above 1900 and not after this
// year as 1 January of it, else a date in the system's format; false when the
// text is no date. Day numbers of dates before 1900 are 0 or negative, so the
// answer is the flag, not the value.
bool PictureDate(const String& raw, double& date) {
  const String text = Trim(ReplaceAll(raw, u"\r", u""));
  if (text.empty()) return false;
  // Four digits are decided here for good. A year such as 1850, or one after the current year,
  // gives false and does not go on to the general date reading below.
  if (text.size() == 4 && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) {
    int y = 0, m = 0, d = 0;
    DecodeDate(NowDateTime(), y, m, d);
    const int year = TextToInt(text);
    if (year > 1900 && year <= y && TryEncodeDate(year, 1, 1, date)) return true;
    return false;
  }
  return TryStrToDate(text, date, DefaultLocaleSettings());
}

// Names the table whose texts are searched for groundwater. For a group without one the empty name
// makes Sep3Groundwater return at once.
String LayerTableOf(TSepSourceGroup group) {
  switch (group) {
    case TSepSourceGroup::Standard:
    case TSepSourceGroup::SSGSENBL: return u"SSGSVGEO";
    case TSepSourceGroup::SHSTDAGD: return u"SHSVZV01";
    case TSepSourceGroup::GSANHA: return u"GSASCHGE";
    case TSepSourceGroup::SSGMVPST: return u"MVPSVGEO";
    case TSepSourceGroup::LGRBSTV2: return u"LGR2SVDA";
    default: return String();
  }
}

// Puts the original texts back into a source layer record when the layer's
// conversion ends by an error.
struct TRestoreSource {
  TSEP3TreeConverter& Conv;
  TSClass_Record& Source;
  int Offset;
  // The count taken at construction is compared in the destructor. A plain test for an exception
  // in flight would also fire when this object is made and ended normally while another exception
  // is already being unwound.
  int Uncaught = std::uncaught_exceptions();
  ~TRestoreSource() {
    // On a normal end nothing is done here, because the layer pass has already called GetOriginal
    // itself.
    if (std::uncaught_exceptions() <= Uncaught) return;
    // A second exception leaving a destructor during unwinding would end the program, so whatever
    // GetOriginal throws stops here.
    try {
      Conv.GetOriginal(Source, Offset);
    } catch (...) {
      // the first error is the one to report
    }
  }
};

// A missing configuration or missing special functions count as switched off, and the same holds
// for the ZAZI switch below.
bool NetworkGLAHH() {
  const TSClass_StavixConfig* c = StavixConfig();
  return c && c->GetConfigSpecialFunctions() && c->GetConfigSpecialFunctions()->NetworkGLAHH;
}

bool NetworkZAZI() {
  const TSClass_StavixConfig* c = StavixConfig();
  return c && c->GetConfigSpecialFunctions() && c->GetConfigSpecialFunctions()->NetworkZAZI;
}

}  // namespace

// ------------------------------------------------------------------ overall order

void TSClass_StavixObjectConverter::CONVERT_SEPToSEP3(TSClass_StavixObject& source, StringList& errList,
                                                      TLayerStatistic& statistic,
                                                      TSClass_ObjectConvertOptions* options,
                                                      TSClass_SvzCodeTransformer* svzTransformer) {
  // The run holds plain pointers to the caller's lists, options and transformer. It lives only as
  // long as this call, so nothing may keep it beyond that.
  TSep3Run run;
  run.SourceType = source.ObjectDescriptor();
  run.Group = SepSourceGroupOf(run.SourceType);
  run.ErrList = &errList;
  run.Statistic = &statistic;
  run.Options = options;
  run.Svz = svzTransformer;
  // The flag tells whether the S3SCHTIT title table can be had in the destination. It decides for
  // GSANHA whether real SEP3 tables are filled or only tables inside the source object.
  run.TitleFlag = TABLES_TableNeeded(u"S3SCHTIT") != nullptr;
  if (svzTransformer)
    if (TSClass_SvzCodeTransformDictionary* strat = svzTransformer->GetDictionary(u"KLAR", u"CODE", u"S3STRAT"))
      for (int i = 0; i < strat->SvzCodeTransformItems()->Count(); ++i) {
        const TSClass_SvzCodeTransformItem* item = strat->SvzCodeTransformItems()->Item(i);
        // Gathers the stratigraphy codes that the transformer turns into an "I:" entry; finding
        // one of them in a layer later causes the second, interpreting pass. Empty input codes
        // must stay out, because an empty text is found in every string and would make each layer
        // count as an interpretation.
        if (item->OutputCode().starts_with(u"I:") && !item->InputCode().empty())
          run.InterpretationCodes.push_back(item->InputCode());
      }
  const bool gsanha = run.Group == TSepSourceGroup::GSANHA;
  switch (run.Group) {
    case TSepSourceGroup::Standard:
    case TSepSourceGroup::SSGSENBL:
    case TSepSourceGroup::LGRBSTV2: Sep3GeneralHead(source, run); break;
    case TSepSourceGroup::GSANHA:
      if (run.TitleFlag) Sep3GeneralHead(source, run);
      break;
    case TSepSourceGroup::SHSTDAGD: Sep3SHSTDAGDHead(source, run); break;
    case TSepSourceGroup::SSGMVPST: Sep3SSGMVPSTHead(source, run); break;
    default: break;
  }
  // Groundwater records already present in GSAGRWS3 are copied as they are, and the layer texts
  // are then not searched. The other groups, and GSANHA without a title table, read the
  // groundwater from the layer texts.
  if (gsanha && run.TitleFlag) {
    const TSClass_Table* gw = source.TABLES_FindTable(u"GSAGRWS3");
    if (gw && gw->RecordCount() > 0) TABLES_AssignDataByFieldName(source, u"GSAGRWS3", u"S3GRUNDW");
  } else {
    Sep3Groundwater(source, run);
  }
  // Must follow the groundwater step, which takes the water pieces out of the source layer texts;
  // in the other order they would be parsed as layer contents.
  Sep3Layers(source, run);
  // In this mode the results stand in GSAGRWS3 and GSASCHS3 of the source object, so no
  // destination steps follow.
  if (gsanha && !run.TitleFlag) return;
  // Without options, or with Casing() off, samples, wells and soundings are all left out. The
  // setting is asked again before each of the later two steps.
  if (options && options->Casing()) {
    Sep3Samples(source, run);
    if (options->Casing()) Sep3Wells(source, run);
    if (options->Casing()) Sep3Soundings(source, run);
  }
  // Runs after the tables are filled, because its rules work from a source table onto an existing
  // destination table.
  Sep3QualifiedPass(source);
  TABLES_SetUpdateFlagsBeforeImport();
}

// ------------------------------------------------------------------ head data

void TSClass_StavixObjectConverter::Sep3GeneralHead(TSClass_StavixObject& source, TSep3Run& run) {
  TSClass_TableStructure* headStructure = source.TABLES_FindGenDataStructure();
  const String head = headStructure ? headStructure->Description()->Tab_Desc() : String();
  CopyAndTransform(source, head, u"S3STAMM");
  // Kept in members because Sep3Layers needs them later for the heading of its report.
  FSep3LocName = source.GENDATA_GetFieldContent(u"LONGNAME");
  FSep3ShortName = source.GENDATA_GetFieldContent(u"SHORTNAME");
  TSClass_Table* stamm = TABLES_FindTable(u"S3STAMM");
  TSClass_Record* first = stamm && stamm->RecordCount() > 0 ? stamm->GetRecord(0) : nullptr;
  auto setField = [&](const char16_t* name, const String& value) {
    const int f = first ? first->FindFieldIndex(name) : -1;
    if (f >= 0) first->SetValue(f, value);
  };
  // NN is assumed only when the source names no height system and its coordinate system is exactly
  // GK3. A height system that is given is left to the transformation.
  if (source.GENDATA_GetFieldContent(u"HOEHENSYS").empty() && source.GENDATA_GetFieldContent(u"KOORDSYS") == u"GK3")
    setField(u"HSYS", u"NN");
  if (run.Group == TSepSourceGroup::LGRBSTV2)
    if (const String date = SepStartDateText(source.GENDATA_GetFieldContent(u"BOHRZ_VON")); !date.empty())
      setField(u"BZEITA", date);
  // These extra tables are filled from the head only if the dictionary has rules for them.
  // Groundwater records made here last only until Sep3Groundwater finds pictures of its own, since
  // it clears the table before filling it.
  if (FDictTransformer)
    for (const char16_t* destination : {u"S3ARCHIV", u"S3GRUNDW"})
      if (FDictTransformer->DictCodeTransformDictionaries()->HasDestination(destination))
        CopyAndTransform(source, head, destination);
  // The D4022_01 records have no key to S3STAMM here: they are paired by position, and the shorter
  // table ends the loop. Each value that is present is added to NOTIZSTM behind its label, so a
  // note "x" and project 12 give "x, Projektnummer: 12" if the field is no memo.
  if (SameText(run.SourceType, u"SSGD4022")) {
    const TSClass_Table* d4022 = source.TABLES_FindTable(u"D4022_01");
    for (int i = 0; d4022 && stamm && i < d4022->RecordCount() && i < stamm->RecordCount(); ++i) {
      const TSClass_Record& from = *d4022->GetRecord(i);
      TSClass_Record& to = *stamm->GetRecord(i);
      const int notiz = to.FindFieldIndex(u"NOTIZSTM");
      if (notiz < 0) continue;
      const String separator = SeparatorOf(*stamm, notiz);
      const std::pair<const char16_t*, const char16_t*> parts[] = {
          {u"D_FACHAUFS", u"Fachaufsicht: "}, {u"D_TAGESBER", u"Tagesbericht: "}, {u"D_PRJNUM", u"Projektnummer: "}};
      for (const auto& [field, label] : parts) {
        const String value = from.GetValue(StringView(field));
        if (!value.empty()) AppendWith(to, notiz, separator, label + value);
      }
    }
  }
}

void TSClass_StavixObjectConverter::Sep3SHSTDAGDHead(TSClass_StavixObject& source, TSep3Run&) {
  TSClass_Table* from = source.TABLES_FindTable(u"SHSTMLOC");
  if (from)
    for (int i = 0; i < from->RecordCount(); ++i) {
      TSClass_Record& r = *from->GetRecord(i);
      const int art = r.FindFieldIndex(u"AUFART_KRZ");
      // A list of kinds is cut at the comma in the source record itself, and this has to happen
      // before the copy by field name below. The source object therefore keeps the shortened
      // value.
      if (art >= 0 && r.GetValue(art).find(u',') != String::npos)
        r.SetValue(art, TextBeforeChar(r.GetValue(art), u',', true));
    }
  TABLES_AssignDataByFieldName(source, u"SHSTMLOC", u"S3STAMM");
  TSClass_Table* stamm = TABLES_FindTable(u"S3STAMM");
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  // Gives an empty text when the registration, the dictionary or the code is missing, so callers
  // must decide between the code itself and nothing.
  auto longOf = [&](const char16_t* dictionary, const String& code) {
    const TSClass_Dictionary* d = registration ? UsableDictionary(registration, dictionary) : nullptr;
    return d ? d->SEARCH_DefaultLong(code, false) : String();
  };
  // The n-th source record that is not empty belongs to the n-th S3STAMM record. If the second of
  // three source records is empty, the third is paired with destination record 1. The pairing
  // rests on the copy above leaving out empty records in the same way.
  std::vector<const TSClass_Record*> sources;
  for (int i = 0; from && i < from->RecordCount(); ++i)
    if (!from->GetRecord(i)->IsEmpty()) sources.push_back(from->GetRecord(i));
  for (size_t i = 0; stamm && i < sources.size() && int(i) < stamm->RecordCount(); ++i) {
    const TSClass_Record& s = *sources[i];
    TSClass_Record& d = *stamm->GetRecord(int(i));
    auto sv = [&](const char16_t* name) { return s.GetValue(StringView(name)); };
    auto set = [&](const char16_t* name, const String& value) {
      const int f = d.FindFieldIndex(name);
      if (f >= 0) d.SetValue(f, value);
    };
    set(u"LOGMESS", sv(u"GS_VON").empty() ? u"0" : u"1");
    if (const int notiz = d.FindFieldIndex(u"NOTIZSTM"); notiz >= 0) {
      const String separator = SeparatorOf(*stamm, notiz);
      // The remark replaces the note, whereas the entries after it are appended. It must therefore
      // stay first, or it would wipe them out.
      if (!sv(u"BEMERK").empty()) d.SetValue(notiz, sv(u"BEMERK"));
      if (const String spez = sv(u"SPEZ_KRZ"); !spez.empty()) {
        const String plain = longOf(u"SHSPEZ", spez);
        // If the dictionary knows no long text, the short code is written so that the information
        // is not lost.
        AppendWith(d, notiz, separator, u"SPEZIALUNTERSUCHUNG: " + (plain.empty() ? spez : plain));
      }
      if (!sv(u"ZWECK").empty()) AppendWith(d, notiz, separator, u"ZWECK: " + sv(u"ZWECK"));
      if (!sv(u"GUTACHTNR").empty()) AppendWith(d, notiz, separator, u"GUTACHTEN-NR.: " + sv(u"GUTACHTNR"));
      if (!sv(u"LANGNAME").empty()) AppendWith(d, notiz, separator, u"LANGNAME: " + sv(u"LANGNAME"));
    }
    // The second test keeps out a long text that a dictionary might give for an empty code. The
    // name is added to an existing project text, not put in its place.
    if (const String up = longOf(u"SHUP", sv(u"UP_KRZ")); !up.empty() && !sv(u"UP_KRZ").empty()) {
      const int f = d.FindFieldIndex(u"PROJEKT");
      if (f >= 0) d.SetValue(f, d.GetValue(f).empty() ? up : d.GetValue(f) + u", " + up);
    }
    set(u"AUFGEB", sv(u"AUFTRAG"));
    set(u"BOHRPUNKTK", sv(u"BPKTKARTE"));
    // The codes 1, 2 and 3 become V, N and F. An empty value counts as V, and any other value is
    // passed on unchanged.
    const String trust = sv(u"VERTRAU");
    set(u"VERTR", trust.empty() ? u"V" : trust == u"1" ? u"V" : trust == u"2" ? u"N" : trust == u"3" ? u"F" : trust);
    const String longName = sv(u"LONGNAME"), shortName = sv(u"SHORTNAME");
    set(u"LONGNAME", longName);
    set(u"ANAME", longName);
    set(u"SHORTNAME", shortName);
    set(u"AKBEZ", shortName);
    // With several records the names of the last one remain for the report heading.
    FSep3LocName = longName;
    FSep3ShortName = shortName;
    // The last letter of the long name sets the type fields: W gives BART only, B gives BART and
    // BZW.
    if (longName.ends_with(u"W")) set(u"BART", u"BA");
    if (longName.ends_with(u"B")) {
      set(u"BART", u"BA");
      set(u"BZW", u"IG");
    }
    set(u"ARNUM", sv(u"LFD_ARNUM"));
    // Only the first digit of the easting counts: 4412345 gives GK3, while a value starting with 5
    // gives GK4. An empty coordinate leaves KSYS alone.
    if (const String x = sv(u"XCOORD"); !x.empty()) set(u"KSYS", x[0] == u'4' ? u"GK3" : u"GK4");
    set(u"HSYS", u"NN");
  }
  TransformTable(from, stamm, false);
  // Only the first source record is asked for its resting water level, which gets a groundwater
  // record of its own. Like the other head groundwater it is cleared again if the layer texts
  // yield pictures.
  if (from && from->RecordCount() > 0)
    if (const String rest = from->GetRecord(0)->GetValue(StringView(u"RUHEWASSER")); !rest.empty())
      if (TSClass_Table* gw = TABLES_TableNeeded(u"S3GRUNDW")) {
        TSClass_Record* r = gw->AppendObjectRecord(false);
        r->SetValueByFieldName(u"GWR", rest);
      }
}

void TSClass_StavixObjectConverter::Sep3SSGMVPSTHead(TSClass_StavixObject& source, TSep3Run&) {
  TABLES_AssignDataByFieldName(source, u"SSGMVPST", u"S3STAMM");
  TSClass_Table* from = source.TABLES_FindTable(u"SSGMVPST");
  TSClass_Table* stamm = TABLES_FindTable(u"S3STAMM");
  // As in the SHSTDAGD head, empty source records are skipped so that the positions match those in
  // S3STAMM.
  std::vector<const TSClass_Record*> sources;
  for (int i = 0; from && i < from->RecordCount(); ++i)
    if (!from->GetRecord(i)->IsEmpty()) sources.push_back(from->GetRecord(i));
  for (size_t i = 0; stamm && i < sources.size() && int(i) < stamm->RecordCount(); ++i) {
    TSClass_Record& d = *stamm->GetRecord(int(i));
    const String longName = sources[i]->GetValue(StringView(u"LONGNAME"));
    const String shortName = sources[i]->GetValue(StringView(u"SHORTNAME"));
    for (const auto& [field, value] : {std::pair<const char16_t*, String>{u"LONGNAME", longName},
                                       {u"ANAME", longName}, {u"SHORTNAME", shortName}, {u"AKBEZ", shortName}})
      if (const int f = d.FindFieldIndex(field); f >= 0) d.SetValue(f, value);
    FSep3LocName = longName;
    FSep3ShortName = shortName;
  }
  TransformTable(from, stamm, false);
  if (!FDictTransformer || !from || from->RecordCount() == 0) return;
  for (const char16_t* destination : {u"S3ARCHIV", u"S3GRUNDW", u"S3SNDREG", u"S3SCHTIT", u"S3ASBSTM"}) {
    StringList fields;
    FDictTransformer->DictCodeTransformDictionaries()->DestinationSrcFieldList(destination, fields);
    // Saves creating destination records without content: a table is filled only if the first
    // source record has a value in the fields its rules read.
    if (fields.empty() || !from->GetRecord(0)->HasValueForFieldList(fields)) continue;
    CopyAndTransform(source, u"SSGMVPST", destination);
  }
}

// ------------------------------------------------------------------ groundwater

void TSClass_StavixObjectConverter::SEP3_FillGroundwater(const TSVO_GWaterPics& pictures, TSClass_Table& layerTable,
                                                         TSClass_Table& destination) {
  const int depthField = layerTable.TableStructure()->GetDepthToFldNr();
  const int zusatzField = layerTable.FieldDefs()->FindFieldIndex(u"ZUSATZ");
  // The layer indices as text, sorted as text.
  std::map<String, std::vector<TSVO_GWaterPic>> byLayer;
  // The text order puts layer 10 before layer 2, and the destination records are appended in that
  // order.
  for (int i = 0; i < pictures.Count(); ++i) byLayer[IntToStr(pictures[i].SNumb)].push_back(pictures[i]);
  for (auto& [key, pics] : byLayer) {
    const int layer = TextToInt(key);
    // A picture with a layer index outside the table still gets a destination record, but no layer
    // text is read or changed for it.
    TSClass_Record* layerRecord = layer >= 0 && layer < layerTable.RecordCount() ? layerTable.GetRecord(layer) : nullptr;
    String zusatz = layerRecord && zusatzField >= 0 ? layerRecord->GetValue(zusatzField) : String();
    TSClass_Record& r = *destination.AppendObjectRecord(false);
    int kind1 = 0;
    for (const TSVO_GWaterPic& p : pics) kind1 += p.GWType == 1;
    // Several pictures of type 1 would all want field 2. The first of them is therefore looked up
    // by its depth in the "gw" pieces and becomes type 2 if it stands in the first piece,
    // otherwise type 3. With "gw(2.5),gw(4)" and 2.5 as the first picture, 2.5 goes to field 3 and
    // 4 to field 2.
    if (kind1 > 1) {
      const std::vector<TPiece> pieces = PiecesOf(zusatz, u"gw");
      for (TSVO_GWaterPic& p : pics) {
        if (p.GWType != 1) continue;
        const String depth = FloatToDotStrGeneral(p.LG);
        for (size_t k = 0; k < pieces.size(); ++k)
          if (zusatz.substr(pieces[k].Start, pieces[k].Length).find(depth) != String::npos) {
            p.GWType = k == 0 ? 2 : 3;
            break;
          }
        break;
      }
    }
    // Marks the pictures whose depth found a field. The others are not lost: their text pieces go
    // into the notes further down.
    std::vector<bool> used(pics.size(), false);
    for (size_t k = 0; k < pics.size(); ++k) {
      const TSVO_GWaterPic& p = pics[k];
      int field = -1, tested = -1;
      const char16_t* code = nullptr;
      switch (p.GWType) {
        case 1: field = 2; break;
        case 4: field = 6; break;
        // The one type whose tested field differs from its target: the depth goes into field 4,
        // but only while field 2 is still empty.
        case 11: field = 4, tested = 2, code = u"gwa"; break;
        case 12: field = 2, code = u"gwg"; break;
        case 13: field = 5; break;
        case 14: field = 2, code = u"ow"; break;
        case 2: field = 3; break;
        case 3: field = 4; break;
        default: break;
      }
      if (field < 0) continue;
      // The first picture for a field wins. A later one stays unused and is picked up by the
      // notes.
      if (!r.GetValue(tested >= 0 ? tested : field).empty()) continue;
      PutReal(r, field, p.LG, 2);
      if (code) PutValue(r, 9, code);
      used[k] = true;
    }
    // A separate flag is needed because 0 is a possible date: starting the maximum from 0 would
    // beat every date whose day number is negative.
    bool dated = false;
    double latest = 0;
    for (const TSVO_GWaterPic& p : pics) {
      double date = 0;
      if (!PictureDate(p.Txt, date)) continue;
      latest = dated ? std::max(latest, date) : date;
      dated = true;
    }
    if (dated) PutDate(r, 7, latest);
    // If only field 3 or 4 has a depth, field 2 gets the top of the layer, which is the bottom of
    // the layer above. For layer 3 with layer 2 ending at 4.2 this is 4.2, and for the first layer
    // it is 0. The code "ts" marks the value as derived.
    if (r.GetValue(2).empty() && (!r.GetValue(3).empty() || !r.GetValue(4).empty())) {
      double before = 0;
      if (layer > 0 && layer - 1 < layerTable.RecordCount() && depthField >= 0)
        before = layerTable.GetRecord(layer - 1)->GetValueReal(depthField);
      PutReal(r, 2, before, 2);
      PutValue(r, 9, u"ts");
    }
    StringList notes;
    for (const char16_t* marker : {u"gw", u"ow", u"sik"})
      for (const TPiece& piece : PiecesOf(zusatz, marker)) {
        const String text = zusatz.substr(piece.Start, piece.Length);
        for (size_t k = 0; k < pics.size(); ++k)
          if (!used[k] && text.find(FloatToDotStrGeneral(pics[k].LG)) != String::npos) {
            notes.push_back(text);
            break;
          }
      }
    if (!notes.empty()) PutValue(r, 18, JoinNonEmpty(notes, u","));
    if (layerRecord && zusatzField >= 0) {
      // Every closed piece is removed, whether or not its depth was used, and the notes must be
      // gathered before this. "fS,gw(2.5),mS" turns into "fS,,mS" and is then cleaned to "fS,mS".
      // The source layer keeps the shortened text; the restoring in the layer pass does not bring
      // the pieces back.
      for (const char16_t* marker : {u"gw", u"sik", u"ow"}) zusatz = RemovePieces(zusatz, marker);
      layerRecord->SetValue(zusatzField, CleanCommas(zusatz));
    }
  }
  destination.TableData()->WasUpdateC = true;
}

void TSClass_StavixObjectConverter::Sep3Groundwater(TSClass_StavixObject& source, TSep3Run& run) {
  const String layerDesc = LayerTableOf(run.Group);
  if (layerDesc.empty()) return;
  TSClass_Table* layers = source.TABLES_FindTable(layerDesc);
  if (!layers) return;
  TSVO_GWaterPics pictures;
  source.GWATER_CalculatePictures(layerDesc, pictures, CWB_GWSet());
  // Returning before the table is cleared keeps groundwater records that the head step has made.
  if (pictures.Count() == 0) return;
  TSClass_Table* destination = run.Group == TSepSourceGroup::GSANHA && !run.TitleFlag
                                   ? source.TABLES_TableNeeded(u"GSAGRWS3")
                                   : TABLES_TableNeeded(u"S3GRUNDW");
  if (!destination) return;
  // Depths read from the layer texts replace groundwater taken from the head; the two are not
  // mixed.
  destination->TableData()->ClearRecords();
  SEP3_FillGroundwater(pictures, *layers, *destination);
}

// ------------------------------------------------------------------ layers

TSClass_Record* TSClass_StavixObjectConverter::Sep3TitleRecord(TSClass_StavixObject& source, TSep3Run& run,
                                                               int shNumber) {
  String titDesc, detail;
  int32_t versionField = -1;
  if (!TTABS_GetTITDesc(TVersionTableType::vttps_Layer, titDesc, versionField, detail)) return nullptr;
  TSClass_Table* title = TABLES_TableNeeded(titDesc);
  if (!title) return nullptr;
  // The first version reuses record 0 if one exists, so values already put there stay together
  // with the title data. Later versions always get a new record.
  TSClass_Record* r = run.Version == 0 && title->RecordCount() > 0 ? title->GetRecord(0)
                                                                    : title->AppendObjectRecord(false);
  const int32_t version = run.Version;
  PutInt(*r, versionField, version);
  // The fixed positions below belong to S3SCHTIT. Any other title table receives nothing but its
  // version number.
  if (!SameText(titDesc, u"S3SCHTIT")) return r;
  PutValue(*r, 11, u"ERST");
  PutValue(*r, 12, u"0");
  PutValue(*r, 13, u"1");
  // For the Standard group version 1 is reached only by the interpreting pass, since the ordinary
  // pass has raised Version from 0 to 1.
  if (run.Group == TSepSourceGroup::Standard && version == 1) {
    PutValue(*r, 11, u"HSM_");
    PutValue(*r, 13, u"2");
  }
  if (run.Group == TSepSourceGroup::SHSTDAGD) {
    if (version > 0) PutValue(*r, 11, VersionCode(version));
    const TSClass_Table* svz = source.TABLES_FindTable(u"SHSTMSVZ");
    if (svz && svz->RecordCount() > 0) {
      const TSClass_Record& s = *svz->GetRecord(0);
      // The column suffix is the number of the source table, not the version. If SHSVZV02 is
      // empty, SHSVZV03 runs as version 1, becomes SV02 and still takes its editor from BEARB3.
      const String n = IntToStr(shNumber);
      auto sv = [&](const String& name) { return s.GetValue(StringView(name)); };
      const String bearb = sv(u"BEARB" + n), ins = sv(u"BEARB_INS" + n);
      // With both present the result is "institution field;person field" in the order BEARB_INS,
      // BEARB; with one missing the other stands alone without a semicolon.
      PutValue(*r, 4, ins.empty() ? bearb : bearb.empty() ? ins : ins + u";" + bearb);
      PutValue(*r, 5, sv(u"BEDAT" + n));
      if (FDictTransformer)
        if (const TSClass_DictCodeTransformDictionary* d =
                FDictTransformer->GetDictionary(u"VERZ_ART", u"SVART", u"S3SCHTIT")) {
          const String art = sv(u"VERZ_ART" + n);
          const String code = d->ConvertCode(art);
          PutValue(*r, 15, code.empty() ? art : code);
        }
      StringList parts = {sv(u"BEARB_PLZ" + n), sv(u"BEARB_ORT" + n), sv(u"BEMERK" + n)};
      PutValue(*r, 14, JoinNonEmpty(parts, u","));
    }
  }
  if (run.Group == TSepSourceGroup::LGRBSTV2) {
    const TSClass_Table* st = source.TABLES_FindTable(u"LGR2SVST");
    // Each LGR2SVST record needs a title of its own. The first uses the record prepared above, and
    // the second and third are appended as SV02 and SV03.
    for (int j = 0; st && j < st->RecordCount(); ++j) {
      TSClass_Record* target = r;
      if (j > 0) {
        target = title->AppendObjectRecord(false);
        PutValue(*target, 11, u"SV0" + IntToStr(j + 1));
        PutValue(*target, 12, u"0");
        PutValue(*target, 13, u"1");
      }
      PutValue(*target, 2, st->GetRecord(j)->GetValue(StringView(u"INTV")));
    }
  }
  return r;
}

void TSClass_StavixObjectConverter::Sep3Layers(TSClass_StavixObject& source, TSep3Run& run) {
  // Moves the collected lines to the error list under an underlined heading with the object's
  // names, but only if there are more lines than the given minimum. A report without content thus
  // leaves no lone heading. The lines are cleared afterwards so that they can't be written twice.
  auto writeReport = [&](size_t minimum) {
    if (run.Report.size() <= minimum) return;
    StringList& out = *run.ErrList;
    const String head = FSep3ShortName.empty() ? FSep3LocName + u": " : FSep3LocName + u"/" + FSep3ShortName + u": ";
    out.push_back(String());
    out.push_back(head);
    out.push_back(String(head.size(), u'='));
    out.push_back(String());
    out.insert(out.end(), run.Report.begin(), run.Report.end());
    run.Report.clear();
  };
  switch (run.Group) {
    case TSepSourceGroup::Standard:
    case TSepSourceGroup::SSGMVPST:
    case TSepSourceGroup::SSGSENBL:
    case TSepSourceGroup::GSANHA: {
      if (run.Group == TSepSourceGroup::GSANHA && !run.TitleFlag) {
        TSClass_Table* from = source.TABLES_TableNeeded(u"GSASCHGE");
        TSClass_Table* to = source.TABLES_TableNeeded(u"GSASCHS3");
        if (!from || !to) return;
        // The offset -1 shifts the destination positions one to the left: the petrography goes to
        // field 8 instead of 9, and the number in field 2 is not written.
        Sep3LayerPass(source, run, *from, *to, 0, -1, false);
        writeReport(0);
        to->TableData()->RecordIDs_RecountIDs();
        // The records were made inside the source object, so they are marked as new there for its
        // own storing.
        to->TableData()->RecordIDs_SetAllRecordsAsNewInserted();
        to->TableData()->WasUpdateC = true;
        return;
      }
      const String desc = SameText(run.SourceType, u"BWSTDLOC")          ? String(u"BWSVZGEO")
                          : run.Group == TSepSourceGroup::SSGMVPST ? String(u"MVPSVGEO")
                          : run.Group == TSepSourceGroup::GSANHA   ? String(u"GSASCHGE")
                                                                   : String(u"SSGSVGEO");
      TSClass_Table* from = source.TABLES_FindTable(desc);
      TSClass_Table* to = TABLES_TableNeeded(u"S3SCHDAT");
      if (!from || !to) return;
      run.Version = 0;
      if (from->RecordCount() > 0) {
        // The title must be written before its pass, because both use run.Version and the pass
        // raises it at the end.
        Sep3TitleRecord(source, run, 0);
        Sep3LayerPass(source, run, *from, *to, 0, 0, false);
        // One layer whose field 3 contains an interpretation code is enough to convert the whole
        // table a second time. That pass writes a further set of records with its own version. It
        // can read the same source because the first pass has put the original texts back.
        bool interpretation = false;
        for (int i = 0; i < from->RecordCount() && !interpretation; ++i) {
          const String strat = from->GetRecord(i)->GetValue(3);
          for (const String& code : run.InterpretationCodes)
            if (strat.find(code) != String::npos) interpretation = true;
        }
        if (interpretation) {
          Sep3TitleRecord(source, run, 0);
          Sep3LayerPass(source, run, *from, *to, 0, 0, true);
        }
      }
      writeReport(0);
      return;
    }
    case TSepSourceGroup::SHSTDAGD: {
      TSClass_Table* to = TABLES_TableNeeded(u"S3SCHDAT");
      if (!to) return;
      run.Version = 0;
      for (int i = 1; i <= 5; ++i) {
        TSClass_Table* from = source.TABLES_FindTable(u"SHSVZV0" + IntToStr(i));
        // A missing or empty table uses up no version: if only tables 1 and 3 have records, they
        // become versions 0 and 1.
        if (!from || from->RecordCount() == 0) continue;
        run.SHNumber = i;
        Sep3TitleRecord(source, run, i);
        Sep3LayerPass(source, run, *from, *to, 0, 0, false);
      }
      writeReport(2);
      return;
    }
    case TSepSourceGroup::LGRBSTV2: {
      TSClass_Table* from = source.TABLES_FindTable(u"LGR2SVDA");
      TSClass_Table* to = TABLES_TableNeeded(u"S3SCHDAT");
      if (!from || !to) return;
      run.Version = 0;
      if (from->RecordCount() > 0) {
        Sep3TitleRecord(source, run, 0);
        // The offset 1 moves all source positions one to the right, so petrography is read from
        // field 5 instead of 4.
        Sep3LayerPass(source, run, *from, *to, 1, 0, false);
      }
      writeReport(2);
      return;
    }
    default: return;
  }
}

// Here f is added to the source positions and d to most destination positions. For each layer the
// source texts are saved, prepared in place, converted into a main record and sub-layer records,
// and put back. A layer's top is never read from the source; it is the bottom of the layer before,
// so the records must lie in order of depth.
void TSClass_StavixObjectConverter::Sep3LayerPass(TSClass_StavixObject&, TSep3Run& run, TSClass_Table& sourceTable,
                                                  TSClass_Table& destination, int f, int d, bool interpretation) {
  TLayerStatistic& stat = *run.Statistic;
  TSClass_TableStructure& ds = *destination.TableStructure();
  const int sourceDepth = sourceTable.TableStructure()->GetDepthToFldNr();
  const int depthField = ds.GetDepthToFldNr();
  const int fromField = ds.GetDepthFromFldNr();
  const int idField = ds.GetDepthLayerIDFld();
  const int counterField = ds.GetDepthLayerCntFld();
  // Decides where messages go: into field d + 20 if it is a memo, otherwise behind the text in d +
  // 13.
  const bool memo = IsMemo(destination, d + 20);
  const bool glahh = NetworkGLAHH(), zazi = NetworkZAZI();
  const int32_t version = run.Version;
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  double previous = 0;
  int32_t layerNumber = 0;
  for (int i = 0; i < sourceTable.RecordCount(); ++i) {
    TSClass_Record& src = *sourceTable.GetRecord(i);
    // The interpreting pass goes over layers already counted by the ordinary pass, so it leaves
    // the statistic's counters alone.
    if (!interpretation) ++stat.FLayerCnt;
    stat.FPetCodes.clear();
    String errorText;
    bool errorFlag = false;
    ++layerNumber;
    // This reference is still read after the sub-layer records have been appended, so it relies on
    // the table keeping existing records in place while it grows.
    TSClass_Record& R = *destination.AppendObjectRecord(false);
    auto writeVersion = [&](TSClass_Record& rec) {
      // Only the layout with offset 0 has the version number in field 2. For LGRBSTV2 the number
      // is then replaced by the one in the source field before the depth, which is why that
      // position must be above 0.
      if (d == 0) PutInt(rec, 2, version);
      PutValue(rec, d + 18, interpretation ? String(u"HSM_") : VersionCode(version));
      if (run.Group == TSepSourceGroup::LGRBSTV2 && sourceDepth > 0)
        PutInt(rec, 2, src.GetValueInt(sourceDepth - 1));
    };
    writeVersion(R);
    const double bottom = sourceDepth >= 0 ? src.GetValueReal(sourceDepth) : 0;
    if (depthField >= 0) PutReal(R, depthField, bottom, 4);

    TSEP3TreeConverter conv(*tree, stat, run.Options, run.Svz, interpretation);
    // Has to come before the first change to the source record. The restoring guard is declared
    // after the converter and is therefore destroyed before it, so the converter is still alive
    // when the guard calls it.
    conv.SetOriginal(src, f);
    // An error that passes on leaves the source record with its own texts.
    const TRestoreSource restore{conv, src, f};
    String petro = src.GetValue(f + 4), genese = src.GetValue(f + 5);
    if (petro.size() <= kSep3MaxFieldText && genese.size() <= kSep3MaxFieldText &&
        conv.ExtractPetroFromGenese(petro, genese)) {
      src.SetValue(f + 4, petro);
      src.SetValue(f + 5, genese);
    }
    // The fields are visited down to S3STRAT and then back up. Preparing one field can move parts
    // into another that was already done: an F: entry out of S3PETRO lands in field 6 after
    // S3FARBE had its turn, and the second visit to S3FARBE still prepares it.
    const std::pair<const char16_t*, int> prepare[] = {
        {u"S3BSBG", 9},  {u"S3ZUSAT", 7}, {u"S3FARBE", 6}, {u"S3GENES", 5}, {u"S3PETRO", 4},
        {u"S3STRAT", 3}, {u"S3PETRO", 4}, {u"S3GENES", 5}, {u"S3FARBE", 6}, {u"S3ZUSAT", 7}};
    for (const auto& [field, position] : prepare) {
      const String text = src.GetValue(f + position);
      // a text beyond the converter's limit stays as it is (reported below)
      if (text.empty() || text.size() > kSep3MaxFieldText) continue;
      // The converter takes the layer's top (the previous layer's bottom)
      // before its bottom, here as in the modifying pass and for the
      // sub-layers: the other order would turn every depth inside the layer
      // into one outside it.
      conv.CreateTreeSEP1SEP3Prepare(field, text, previous, bottom);
      // What remains as main layer replaces the source text for the time being, so the modifying
      // loop below works on prepared texts. GetOriginal undoes this at the end of the layer.
      src.SetValue(f + position, conv.Hauptschicht().FSchicht);
      for (const String& entry : conv.Hauptschicht().FErrata) {
        const TErratumDestDef* e = ErratumDest(entry);
        if (!e) continue;
        // Has no place in the source record, so it goes straight to the destination, at field 19
        // without the offset d.
        if (String(e->Sign) == u"I:")
          MergeValue(R, 19, ErratumText(entry));
        else
          MergeValue(src, f + e->Source, ErratumText(entry));
      }
    }
    if (idField >= 0) PutInt(R, idField, layerNumber);
    // Main layers have counter 0. Their sub-layers share the layer number and count from 1, which
    // ties the records together.
    if (counterField >= 0) PutInt(R, counterField, 0);

    struct Modify {
      char16_t Letter;
      const char16_t* Field;
      int Source, Destination;
      const String* Original;
      bool Keep;
    };
    const TOriginalLayer& o = conv.Original();
    const Modify modify[] = {{u'P', u"S3PETRO", 4, 9, &o.Petro, o.KeepPetro},
                             {u'G', u"S3GENES", 5, 10, &o.Genes, o.KeepGenes},
                             {u'S', u"S3STRAT", 3, 8, &o.Strat, o.KeepStrat},
                             {u'F', u"S3FARBE", 6, 11, nullptr, false},
                             {u'Z', u"S3ZUSAT", 7, 12, nullptr, false}};
    for (const Modify& m : modify) {
      // A field marked to be kept gets its original text, untouched by the preparation above, and
      // is not parsed.
      if (m.Keep) {
        PutValue(R, d + m.Destination, *m.Original);
        continue;
      }
      const String text = src.GetValue(f + m.Source);
      if (text.empty()) continue;
      const String letter(1, m.Letter);
      // An overlong text is passed on unconverted and reported, so no content is lost. The layer
      // counts as faulty.
      if (text.size() > kSep3MaxFieldText) {
        PutValue(R, d + m.Destination, text);
        errorText += letter + u"-Fehler" + u": " + GetMessageFmt(7771, {Variant(int32_t(kSep3MaxFieldText))}) + u" ";
        errorFlag = true;
        continue;
      }
      try {
        conv.CreateTreeSEP1SEP3Modify(m.Field, text, previous, bottom);
        // An error in one field is noted with the layer number and depth and the loop goes on with
        // the next field. An exception of another kind leaves the pass, and the guard then
        // restores the source record.
        PutValue(R, d + m.Destination, conv.Hauptschicht().FSchicht);
      } catch (const std::exception&) {
        errorText += letter + u"-Fehler" + u"!!!" + u" " + u"Schicht" + u": " + IntToStr(layerNumber) + u" " +
                     u"Inhalt" + u": " + text + u" " + u"Unterkante" + u": " + Depth2(bottom);
        errorFlag = true;
      }
      if (stat.HasHauptError()) {
        errorText += letter + u"-Fehler" + u": " + IntToStr(stat.FHSErrCode) + u" ";
        errorFlag = true;
      }
    }
    // These fields are read only now because the preparation may have merged parts of other texts
    // into them. They are copied without being parsed.
    for (int k = 0; k < 5; ++k) PutValue(R, d + 13 + k, src.GetValue(f + 8 + k));
    const String remark = src.GetValue(f + 13);
    PutValue(R, d + 20, remark);

    auto joined = [](const StringList& list) {
      String out;
      for (size_t k = 0; k < list.size(); ++k) out += (k ? u"\r\n" : u"") + list[k];
      return out;
    };
    if (glahh) {
      PutValue(R, d + 21, joined(conv.KlarList()));
      PutValue(R, d + 22, joined(conv.ActList()));
      PutValue(R, d + 23, joined(conv.ErrList()));
      // Splits the original petrography at the first semicolon: "fS;mS;gS" gives "fS" and "mS;gS".
      if (const size_t semi = o.Petro.find(u';'); semi != String::npos) {
        PutValue(R, d + 24, o.Petro.substr(0, semi));
        PutValue(R, d + 25, o.Petro.substr(semi + 1));
      } else {
        PutValue(R, d + 24, o.Petro);
      }
      PutValue(R, d + 26, conv.OrgSchichtText());
      PutValue(R, d + 27, remark);
    }
    // The two regional switches are independent; with both, the ZAZI fields
    // are written last and stand where they overlap.
    if (zazi) {
      PutValue(R, d + 21, conv.OrgSchichtText());
      PutValue(R, d + 22, o.Strat);
      PutValue(R, d + 23, o.Petro);
      PutValue(R, d + 24, o.Genes);
      PutValue(R, d + 25, o.Farb);
      PutValue(R, d + 26, o.Zusatz);
      PutValue(R, d + 27, joined(conv.KlarList()));
      PutValue(R, d + 28, joined(conv.ActList()));
      PutValue(R, d + 29, joined(conv.ErrList()));
    }
    // The action lines are kept for the report before the message empties them.
    const StringList actions = conv.ActList();
    const String message = conv.GetMessageText(errorText);
    if (memo) {
      PutValue(R, d + 20, remark.empty() ? message : remark + u"\r\n" + message);
    } else {
      const String current = R.GetValue(d + 13);
      PutValue(R, d + 13, current.empty() ? message : current + u", " + message);
    }
    // Only the ordinary pass reports, since the second pass would list the same layers again.
    if (!interpretation && !actions.empty()) {
      // The numbered heading is written once per run, by the first pass that has an action to
      // report.
      if (run.Group == TSepSourceGroup::SHSTDAGD && !run.SHHeaderWritten) {
        run.Report.push_back(IntToStr(version + 1) + u". " + GetMessage(9017));
        run.Report.push_back(String());
        run.SHHeaderWritten = true;
      }
      run.Report.push_back(String());
      run.Report.push_back(Format(GetMessage(9099), {Variant(StringView(Depth2(bottom)))}) + u" (" +
                           conv.OrgSchichtText() + u")");
      run.Report.push_back(String());
      run.Report.insert(run.Report.end(), actions.begin(), actions.end());
    }

    if (conv.SubLayerCount() > 0) {
      // The top comes before the bottom here too. The sub-layers need both limits of the layer
      // they lie in.
      conv.MakeSublayers(previous, bottom);
      for (int j = 0; j < conv.SubLayerCount(); ++j) {
        const TSubSchicht& sub = *conv.GetSubLayer(j);
        TSClass_Record& S = *destination.AppendObjectRecord(false);
        writeVersion(S);
        // The interpretation text was merged into the main record, so each sub-layer takes a copy
        // from there.
        if (interpretation) PutValue(S, 19, R.GetValue(19));
        if (idField >= 0) PutInt(S, idField, layerNumber);
        if (counterField >= 0) PutInt(S, counterField, j + 1);
        PutValue(S, d + 7, sub.FSARTKey);
        if (memo)
          PutValue(S, d + 20, sub.GetMessageText());
        else
          PutValue(S, d + 13, sub.FOriginal);
        // A faulty sub-layer gets its message and error number in d + 20, and its text is not put
        // into a code field.
        if (sub.FFehler != 0) {
          PutValue(S, d + 20, sub.GetMessageText() + u"\r\n" + u"-Fehler" + u": " + IntToStr(sub.FFehler));
        } else {
          // The text goes into the field it came from, so a sub-layer out of S3GENES fills d + 10.
          // For a source field not listed here the target stays -1 and no text is written.
          int target = -1;
          if (SameText(sub.FSrcFieldDc, u"S3STRAT")) target = d + 8;
          else if (SameText(sub.FSrcFieldDc, u"S3PETRO")) target = d + 9;
          else if (SameText(sub.FSrcFieldDc, u"S3GENES")) target = d + 10;
          else if (SameText(sub.FSrcFieldDc, u"S3ZUSAT")) target = d + 12;
          if (target >= 0) PutValue(S, target, sub.FSchicht);
        }
        if (j < int(stat.FSubSchichtError.size())) errorText += sub.FFehlerTyp + u" ";
        for (const String& entry : sub.FErrata) {
          // DF: carries the upper and DT: the lower depth, so "DT:3.5" puts 3.5 into the bottom
          // field. A depth already there is kept, which also means that the first of several
          // entries wins.
          if (entry.starts_with(u"DF:") || entry.starts_with(u"DT:")) {
            const int field = entry.starts_with(u"DF:") ? fromField : depthField;
            if (field >= 0 && S.GetValue(field).empty()) S.SetValue(field, ErratumText(entry));
            continue;
          }
          const TErratumDestDef* e = ErratumDest(entry);
          if (e && e->Destination >= 0) MergeValue(S, d + e->Destination, ErratumText(entry));
        }
        // Runs after the errata, which may still supply a petrography. KA fills the field only if
        // nothing else did.
        if (S.GetValue(d + 9).empty()) PutValue(S, d + 9, u"KA");
        if (glahh) PutValue(S, d + 27, remark);
      }
    }
    if (!interpretation) {
      // A layer counts once, as faulty or as converted, however many of its fields failed.
      if (errorFlag)
        ++stat.FErrLayerCnt;
      else
        ++stat.FsuccLayerCnt;
    }
    // Gives the source record back its texts before the next layer, so the caller's object and a
    // second pass see them unprepared.
    conv.GetOriginal(src, f);
    previous = bottom;
    // Asked only when the layer is complete and its source restored. A cancelled pass therefore
    // leaves whole layers, and the closing steps below still run for them.
    if (Cancelled()) break;
  }
  destination.TableData()->RecordIDs_RecountIDs();
  destination.TableData()->WasUpdateC = true;
  ++run.Version;
}

// ------------------------------------------------------------------ samples, wells, soundings

void TSClass_StavixObjectConverter::Sep3Samples(TSClass_StavixObject& source, TSep3Run& run) {
  switch (run.Group) {
    case TSepSourceGroup::SHSTDAGD: TABLES_AssignDataByFieldName(source, u"SHPROBEN", u"S3PROBEN"); break;
    case TSepSourceGroup::LGRBSTV2: CopyAndTransform(source, u"LGR2PROB", u"S3PROBEN"); break;
    default: TABLES_AssignDataByFieldName(source, u"SSGPROBE", u"S3PROBEN"); break;
  }
}

void TSClass_StavixObjectConverter::Sep3Wells(TSClass_StavixObject& source, TSep3Run& run) {
  // The lists given to copySix must name their six sources in exactly this order, since they are
  // matched by position.
  const String targets[] = {u"S3ASBFI", u"S3ASBBL", u"S3ASBRO", u"S3ASBSE", u"S3ASBSTM", u"S3ASBVF"};
  auto copySix = [&](std::initializer_list<const char16_t*> sources) {
    size_t k = 0;
    for (const char16_t* from : sources) CopyAndTransform(source, from, targets[k++]);
  };
  switch (run.Group) {
    case TSepSourceGroup::Standard:
    case TSepSourceGroup::SSGMVPST:
    case TSepSourceGroup::SSGSENBL: {
      const bool senbl = run.Group == TSepSourceGroup::SSGSENBL;
      // Field name pairs for the filter table only, passed along with its copy. Two of them,
      // ROHRKENN and MKZ, share the partner INVKENN.
      const std::vector<String> renames = {u"SCHLITZW|INVSCHLITZ", u"ROHRKENN|INVKENN", u"MKZ|INVKENN",
                                           u"MESART|INVMSART",     u"GWLNR|INVGWTYP",   u"HYDEINH|INVGWHYD",
                                           u"GWSTOCK|INVGWSTOC"};
      CopyAndTransform(source, senbl ? u"SENFILTR" : u"ASBFILTR", u"S3ASBFI", &renames);
      // SSGSENBL has its own drilling tool table; if the object lacks it, the general ASBBOHRL is
      // used.
      const bool senTools = senbl && source.TABLES_FindTable(u"SENBOHRL");
      TABLES_AssignDataByFieldName(source, senTools ? u"SENBOHRL" : u"ASBBOHRL", u"S3ASBBL");
      TransformTable(source.TABLES_FindTable(u"ASBBOHRL"), TABLES_FindTable(u"S3ASBBL"), false);
      CopyAndTransform(source, u"ASBROHRE", u"S3ASBRO");
      CopyAndTransform(source, u"ASBSEINB", u"S3ASBSE");
      CopyAndTransform(source, u"ASBSTAMM", u"S3ASBSTM");
      CopyAndTransform(source, u"ASBVERFL", u"S3ASBVF");
      if (TSClass_Table* pipes = TABLES_FindTable(u"S3ASBRO")) {
        const int elmat = pipes->FieldDefs()->FindFieldIndex(u"ELMAT");
        for (int i = 0; elmat >= 0 && i < pipes->RecordCount(); ++i) {
          TSClass_Record& r = *pipes->GetRecord(i);
          const String code = Sep3PipeMaterialCode(r.GetValue(elmat));
          // Records whose material code is already right are not written to.
          if (code != r.GetValue(elmat)) r.SetValue(elmat, code);
        }
      }
      if (SameText(run.SourceType, u"SSGD4022")) {
        const TSClass_Table* d4022 = source.TABLES_FindTable(u"D4022_02");
        TSClass_Table* filters = TABLES_FindTable(u"S3ASBFI");
        if (d4022 && d4022->RecordCount() > 0 && filters) {
          const TSClass_Record& first = *d4022->GetRecord(0);
          const int beg = filters->FieldDefs()->FindFieldIndex(u"INVZBEG");
          const int end = filters->FieldDefs()->FindFieldIndex(u"INVZEND");
          const int mbeg = filters->FieldDefs()->FindFieldIndex(u"INVMBEG");
          // The first D4022_02 record holds up to three filter sections in numbered columns. A
          // section is matched to a filter record by its start and end compared as text, so "2.5"
          // and "2.50" do not match. A measuring value already present in INVMBEG is kept.
          for (int k = 1; k <= 3 && beg >= 0 && end >= 0 && mbeg >= 0; ++k) {
            const String n = IntToStr(k);
            const String value = first.GetValue(StringView(u"D_ABOKPR" + n));
            const String from = first.GetValue(StringView(u"D_ABFIVON" + n));
            const String to = first.GetValue(StringView(u"D_ABFIBIS" + n));
            for (int i = 0; i < filters->RecordCount(); ++i) {
              TSClass_Record& r = *filters->GetRecord(i);
              if (r.GetValue(beg) == from && r.GetValue(end) == to && r.GetValue(mbeg).empty()) {
                r.SetValue(mbeg, value);
                r.SetRecordState(TRecordState::trst_update);
              }
            }
          }
        }
      }
      return;
    }
    case TSepSourceGroup::SHSTDAGD:
      copySix({u"SHAFILTR", u"SHABOHRL", u"SHAROHRE", u"SHASEINB", u"SHASTAMM", u"SHAVERFL"});
      return;
    case TSepSourceGroup::LGRBSTV2:
      copySix({u"LGR2FILT", u"LGR2BOHR", u"LGR2ROHR", u"LGR2SEIN", u"LGR2BSTM", u"LGR2VERF"});
      return;
    default: return;
  }
}

void TSClass_StavixObjectConverter::Sep3Soundings(TSClass_StavixObject& source, TSep3Run& run) {
  // SSGMVPST has no case here, because its S3SNDREG data comes from the head record in
  // Sep3SSGMVPSTHead.
  switch (run.Group) {
    case TSepSourceGroup::Standard:
    case TSepSourceGroup::SSGSENBL:
      TABLES_AssignDataByFieldName(source, u"SONDREG", u"S3SNDREG");
      TABLES_AssignDataByFieldName(source, u"SONDDATA", u"S3SNDDAT");
      return;
    case TSepSourceGroup::SHSTDAGD:
      TABLES_AssignDataByFieldName(source, u"SHSNDREG", u"S3SNDREG");
      TABLES_AssignDataByFieldName(source, u"SHSNDDAT", u"S3SNDDAT");
      return;
    case TSepSourceGroup::LGRBSTV2:
      TABLES_AssignDataByFieldName(source, u"LGR2SNDR", u"S3SNDREG");
      TABLES_AssignDataByFieldName(source, u"LGR2SNDD", u"S3SNDDAT");
      return;
    default: return;
  }
}

void TSClass_StavixObjectConverter::Sep3QualifiedPass(TSClass_StavixObject& source) {
  if (!FDictTransformer) return;
  StringList lines;
  FDictTransformer->DictCodeTransformDictionaries()->GetSourceTabList(lines);
  for (const String& line : lines) {
    // Each entry names a source and a destination table as "source|destination"; one without the
    // bar is passed over.
    const size_t bar = line.find(u'|');
    if (bar == String::npos) continue;
    TransformTable(source.TABLES_FindTable(line.substr(0, bar)), TABLES_FindTable(line.substr(bar + 1)), true);
  }
}

}  // namespace stavix
