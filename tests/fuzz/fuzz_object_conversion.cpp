// Feeds arbitrary input through the object conversions, over the demo's
// SEP3 dictionaries and code list. The selector chooses the reader:
//   0: the SEP to DOZA2 code list "SEPTOLGRB2.INI" (text and file reader),
//      then a SEP object converted into DOZA2 with it, whose drilling
//      method and pipe material are the list's first names;
//   1: the texts of SEP layer records (one record a line, its fields
//      stratigraphy, petrography, genesis, colour, additions, supplements,
//      drilled material, drilling method, soil group, lime content and
//      remark separated by "|") converted into a SEP3 object;
//   2: a DABO code list (one line each) placed into a layer record and used
//      for the DABO lines of a petrography text.
// Bounds: the code list is refused above its cap; a conversion writes at
// most one layer record per source layer and sub-layer; every line placed
// leaves the record's fields within the line's and the record's texts.
#include <filesystem>
#include <fstream>

#include "DemoSep3.h"
#include "FuzzInput.h"
#include "ObjectTypeTables.h"
#include "core/EStavixError.h"
#include "core/EXT_RegExSearch.h"
#include "core/Ext_Str.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "core/TS_StringList.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ProjectStoreClasses.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {

// Raw pointer to the registration that TConversionFuzzSetup owns. It exists because the getter
// handed to SetGlobalDictionaryRegistration captures nothing and so can reach the object only
// through a global.
TSClass_DictionaryRegistration* gRegistration = nullptr;



// The order is part of the contract with Layers, which writes by index: DEPTH is value 2, STRAT 3,
// and so on to BEMERK at 13. Inserting or moving a name here silently shifts every text of the
// input into another field.
const std::vector<const char16_t*> kSepLayer = {u"DEPTH:N", u"STRAT",   u"PETRO",   u"GENESE", u"FARBE",
                                                u"ZUSATZ",  u"ERGBEM",  u"BESCHBG", u"BESCHBV", u"GRUPPE",
                                                u"KALK",    u"BEMERK"};

// Fixture built once and shared by all inputs of the process: the registration, the conversion
// settings and the object type tables. The runners create their own source and target objects on
// each call, so records do not carry over from one input to the next.
struct TConversionFuzzSetup {
  StavixPtr<TSClass_DictionaryRegistration> Registration;
  StavixPtr<TSClass_ObjectConvertConfig> Config;
  // Not owned: it points to the conversion added inside Config, so Config has to stay alive as
  // long as this is used.
  TSClass_ObjectConversion* Conversion = nullptr;
  StavixPtr<TSClass_ObjectTypeDefinitions> Sep, Sep3, Doza2, Dabo;
  std::filesystem::path Dir;

  // The order of steps matters. Classes are registered before the first CreateRoot, STAVIX.INI is
  // written before CreateStavixConfig reads the folder, the configuration exists before its
  // SyslibFolder is asked for, and the demo code list lies in CONFIG before Initialize is given
  // that folder.
  TConversionFuzzSetup() {
    AddDictionaryClasses();
    AddProjectStoreClasses();
    AddObjectsClasses();
    AddExchangeClasses();
    Dir = fuzz::ScratchFolder() / "objconv";
    std::filesystem::create_directories(Dir / "SYSLIB");
    std::filesystem::create_directories(Dir / "CONFIG");
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the configuration is created from it.
    std::ofstream(Dir / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (Dir / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(Dir.string() + "/"));
    CreateSystemStructures();
    Registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    AddDemoSep3Dictionaries(*Registration, StavixConfig()->GetConfigSystem()->SyslibFolder);
    gRegistration = Registration.get();
    SetGlobalDictionaryRegistration([]() { return gRegistration; });
    RegisterDictionaryCodeTreeServices();
    WriteDemoSep3CodeList(FromUtf8((Dir / "CONFIG").string()));
    Config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
    Conversion = Config->ObjectConversions()->AddConversion();
    Conversion->Initialize(FromUtf8((Dir / "CONFIG").string()));
    Sep = BuildObjectTypeTables(u"SSGSTDV1", {{u"SSGSTDT1", 1, false, {u"SHORTNAME", u"LONGNAME", u"KOORDFIN", u"BOHRVERF"}},
                              {u"SSGSVGEO", 2, false, kSepLayer},
                              {u"ASBBOHRL", 4, false, {u"BLVERF", u"BLWERK"}},
                              {u"ASBROHRE", 6, false, {u"ELMAT"}}});
    Sep3 = BuildObjectTypeTables(u"ABDBSEP3",
                 {{u"S3STAMM", 1, false, {u"SHORTNAME", u"LONGNAME", u"KFIND", u"BVER"}},
                  {u"S3SCHTIT", 18, false, {u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"F11", u"F12",
                                            u"F13", u"F14", u"F15"}},
                  {u"S3SCHDAT", 19, true, {u"SART", u"STRAT", u"PETRO", u"GENESE", u"FARBE", u"ZUSATZ", u"ERGBEM",
                                           u"BESCHBG", u"BESCHBV", u"GRUPPE", u"KALK", u"VERSCODE", u"INTERPRET",
                                           u"BEMERK:M"}},
                  {u"S3GRUNDW", 16, false, {u"GWR"}}});
    Doza2 = BuildObjectTypeTables(u"LGRBSTV2", {{u"LGR2STAM", 1, false, {u"LONGNAME", u"KOORDFIN", u"STRAT", u"TK25"}},
                                {u"LGR2SVST", 18, false, {u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9"}},
                                {u"LGR2SVDA", 19, false, {u"STRAT", u"PETRO", u"GENESE", u"F7", u"F8", u"F9", u"F10",
                                                          u"F11", u"F12", u"F13", u"F14", u"F15"}},
                                {u"LGR2BOHR", 4, false, {u"BLVERF", u"BLWERK", u"BLBEM"}},
                                {u"LGR2ROHR", 6, false, {u"ELMAT", u"AB_BEM"}}});
  }
};

// Splits a text and keeps at most 64 lines, which bounds the work of one input; Layers cuts the
// result further to 8.
StringList LinesOf(const String& text) {
  StringList lines;
  Ext_Str::SplitLines(text, &lines);
  if (lines.size() > 64) lines.resize(64);
  return lines;
}

// Reads the same input twice, as decoded text and as a file of the raw bytes, then converts a
// small object using the list read from the text. The list read from the file only exercises the
// loader.
void CodeList(TConversionFuzzSetup& setup, const String& text, const std::string& bytes) {
  TSepToLgrbCodeList codes;
  codes.LoadFromText(text);
  STAVIX_FUZZ_CHECK(codes.Count() <= int(text.size()));
  const auto file = setup.Dir / "SYSLIB" / "SEPTOLGRB2.INI";
  std::ofstream(file, std::ios::binary) << bytes;
  TSepToLgrbCodeList read;
  // A refusal by the file reader is accepted only when the input is larger than
  // kSepToLgrbMaxBytes; an EStavixError on a smaller file fails the check.
  try {
    read.LoadFromFile(FromUtf8(file.string()));
  } catch (const EStavixError&) {
    STAVIX_FUZZ_CHECK(bytes.size() > kSepToLgrbMaxBytes);
  }
  // The first names of the list as the drilling method and pipe material.
  StringList lines = LinesOf(text);
  // Gives the part of line i before the "=", so a line "A=B" yields "A"; a missing line yields an
  // empty text. Names 0 and 1 go to the drilling record and name 2 to the pipe record, so that the
  // converter meets values the list itself contains.
  auto name = [&](size_t i) { return i < lines.size() ? Ext_Str::TextBeforeChar(lines[i], u'=', true) : String(); };
  auto source = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  source->RUNTIME_InitialisationLoadFromProject(u"F", u"FUZZ01", 1, *setup.Sep, u"SSGSTDV1", u"20240101", 0);
  source->TABLES_TableNeeded(u"SSGSTDT1")->AppendObjectRecord(false)->SetValueByFieldName(u"LONGNAME", u"F");
  TSClass_Record* drill = source->TABLES_TableNeeded(u"ASBBOHRL")->AppendObjectRecord(false);
  drill->SetValueByFieldName(u"BLVERF", name(0));
  drill->SetValueByFieldName(u"BLWERK", name(1));
  source->TABLES_TableNeeded(u"ASBROHRE")->AppendObjectRecord(false)->SetValueByFieldName(u"ELMAT", name(2));
  auto target = TS_Stavix::CreateRoot<TSClass_StavixObjectConverter>();
  target->RUNTIME_InitialisationLoadFromProject(u"F", u"FUZZ01", 2, *setup.Doza2, u"LGRBSTV2", u"20240101", 0);
  target->CONVERT_SEPToDOZA2(*source, *setup.Conversion, codes);
  // The table may be absent when nothing was converted, hence the null test. The source holds one
  // drilling record, so more than one in the target would mean duplication.
  const TSClass_Table* bohr = target->TABLES_FindTable(u"LGR2BOHR");
  STAVIX_FUZZ_CHECK(!bohr || bohr->RecordCount() <= 1);
}

// Turns up to 8 lines into SEP layers, converts them into a SEP3 object and compares the counts of
// source and target.
void Layers(TConversionFuzzSetup& setup, const String& text) {
  auto source = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  source->RUNTIME_InitialisationLoadFromProject(u"F", u"FUZZ01", 1, *setup.Sep, u"SSGSTDV1", u"20240101", 0);
  TSClass_Record* head = source->TABLES_TableNeeded(u"SSGSTDT1")->AppendObjectRecord(false);
  head->SetValueByFieldName(u"SHORTNAME", u"S1");
  head->SetValueByFieldName(u"LONGNAME", u"SEP 1");
  TSClass_Table* layers = source->TABLES_TableNeeded(u"SSGSVGEO");
  StringList lines = LinesOf(text);
  if (lines.size() > 8) lines.resize(8);
  for (size_t i = 0; i < lines.size(); ++i) {
    TSClass_Record* r = layers->AppendObjectRecord(false);
    // Depths run 1, 2, 3 and so on, so they rise strictly whatever the input says.
    r->SetValueReal(2, double(i + 1), 2);
    StringList fields;
    Ext_Str::SplitByChar(lines[i], u'|', fields, false, false);
    // Eleven texts fill values 3 to 13, the last being BEMERK. Further parts of a line are
    // dropped, missing ones leave their fields unset, and each text is cut to kSep3MaxFieldText.
    for (size_t k = 0; k < fields.size() && k < 11; ++k)
      r->SetValue(int(3 + k), fields[k].substr(0, kSep3MaxFieldText));
  }
  // Value 3 is STRAT. The texts are copied before the conversion because the source object is
  // compared with them afterwards.
  std::vector<String> before;
  for (int i = 0; i < layers->RecordCount(); ++i) before.push_back(layers->GetRecord(i)->GetValue(3));
  auto target = TS_Stavix::CreateRoot<TSClass_StavixObjectConverter>();
  target->RUNTIME_InitialisationLoadFromProject(u"F", u"FUZZ01", 2, *setup.Sep3, u"ABDBSEP3", u"20240101", 0);
  target->CONVERT_InitTransformer(setup.Conversion->GenCodeTransformer());
  TLayerStatistic statistic;
  StringList report;
  // A regular expression error ends this input without the checks below, since the conversion may
  // have stopped partway. Other exception types are not caught here and end the run as a failure.
  try {
    target->CONVERT_SEPToSEP3(*source, report, statistic, setup.Conversion->ObjectConvertOptions(),
                              setup.Conversion->SvzCodeTransformer());
  } catch (const ERegularExpressionError&) {
    return;
  }
  // one main record a layer and version, the sub-layers after it
  STAVIX_FUZZ_CHECK(statistic.FLayerCnt == int(lines.size()));
  // A zero in value 4 marks a main record; sub-layers have another number there. With 3 lines, the
  // check accepts 3 mains or, with two versions of each layer, 6.
  const TSClass_Table* data = target->TABLES_FindTable(u"S3SCHDAT");
  int mains = 0;
  for (int i = 0; data && i < data->RecordCount(); ++i) mains += data->GetRecord(i)->GetValueInt(4) == 0;
  STAVIX_FUZZ_CHECK(lines.empty() || mains == int(lines.size()) || mains == 2 * int(lines.size()));
  // the source keeps its stratigraphy texts
  for (size_t i = 0; i < before.size(); ++i) STAVIX_FUZZ_CHECK(layers->GetRecord(int(i))->GetValue(3) == before[i]);
}

// Two separate trials on the same lines: first placing each into a layer record, then looking up
// their texts for a petrography tree built from the first line.
void DABOLines(TConversionFuzzSetup& setup, const String& text) {
  StringList lines = LinesOf(text);
  auto object = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  object->RUNTIME_InitialisationLoadFromProject(u"F", u"FUZZ01", 1, *setup.Sep3, u"ABDBSEP3", u"20240101", 0);
  TSClass_Table* table = object->TABLES_TableNeeded(u"S3SCHDAT");
  TSClass_Record* r = table->AppendObjectRecord(false);
  size_t total = 0;
  for (const String& line : lines) {
    total += line.size();
    PlaceDABOLine(*r, line);
  }
  // Lines may be joined in one field, but no field may hold more than all lines together: lines of
  // 3 and 5 characters allow at most 8. With no lines, each value looked at must be empty.
  for (int i = 0; i < 50; ++i) STAVIX_FUZZ_CHECK(r->GetValue(i).size() <= total);
  auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  TLayerStatistic statistic;
  // Constructed over the tree and the statistic, so both are declared earlier and are destroyed
  // after it.
  TSEP3TreeConverter converter(*tree, statistic, nullptr, nullptr, false);
  // The emptiness test is needed because front() on an empty list is undefined. The cut to 256
  // bounds the parsing of the tree.
  const String petro = lines.empty() ? String() : lines.front().substr(0, 256);
  tree->CreateTreeSEP3(u"S3PETRO", petro, 0, 5, false);
  StringList out;
  std::vector<TSEP3TreeConverter::TDABOSubList> groups;
  converter.GetDABOText(out, groups, lines, 0);
  converter.GetDABOText(out, groups, lines, 1);
  // Checked once, after both calls have used the same out list. The extra 1 still permits a single
  // line when the petrography text is empty.
  STAVIX_FUZZ_CHECK(out.size() <= petro.size() + 1);
}

}  // namespace

// The static setup is constructed on the first call, after the messages are loaded, and then
// reused. The selector modulo 3 picks the runner, so 7 leads to Layers. Only CodeList also gets
// the undecoded bytes, because it writes them to a file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static TConversionFuzzSetup setup;
  fuzz::Input in(data, size);
  const String text = in.RestText();
  switch (in.Selector % 3) {
    case 0: CodeList(setup, text, std::string(in.Rest)); break;
    case 1: Layers(setup, text); break;
    default: DABOLines(setup, text); break;
  }
  return 0;
}
