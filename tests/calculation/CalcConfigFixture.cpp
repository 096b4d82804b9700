/*
 * Builds a calculation configuration in memory for the tests, swaps it in as the process-wide one
 * or saves it to a file, and composes raw object streams byte by byte. BuildCalcConfig registers
 * the classes first, then adds units, properties, foundation types, analyses and dictionaries,
 * which refer to each other by the GUID constants of the header. It ends with the steps that need
 * the filled configuration. ScopedCalcConfig keeps the configuration it displaced and puts it back
 * when destroyed, so nested scopes have to end in reverse order.
 */
#include "CalcConfigFixture.h"

#include <utility>

#include "calculation/TS_Calculation.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_TolvanDefinitions.h"
#include "calculation/TS_TolvanUnits.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/TS_Dictionary.h"

namespace stavix::calctest {

namespace {

// Each pair is a code and its default long text, such as "S" and "Sand". CheckDefaultItem runs
// before the text is set, and PrepareRuntimes runs once after the last code, so codes added later
// are not covered by that call.
void AddCodes(TSClass_Dictionary* dictionary, const std::vector<std::pair<String, String>>& codes) {
  TSClass_DictionaryCodes* list = dictionary->GetCodes();
  for (const auto& [code, text] : codes) {
    TSClass_DictionaryCode* c = list->AddCode(code);
    c->CodeDefs()->CheckDefaultItem();
    c->SetDefaultLong(text);
  }
  list->PrepareRuntimes();
}

// The unit text and the unit GUID are stored separately and not compared, so the caller has to
// pass a matching pair such as "m" and kUnitMeter. The same pointer is returned so that further
// settings can be chained to the call.
TSClass_InputPropertyNumeric* SetNumeric(TSClass_InputPropertyNumeric* n, const String& unit, const String& unitGUID,
                                         const String& unitSystems, uint8_t decimals, double minV, double maxV,
                                         double defaultV) {
  n->SetPropertyUnit(unit);
  n->SetPropertyUnitGUID(unitGUID);
  n->SetPropertyUnitSystemGUIDs(unitSystems);
  n->SetDecimals(decimals);
  n->SetMinValue(minV);
  n->SetMaxValue(maxV);
  n->SetDefaultValue(defaultV);
  return n;
}

// The parameters every norm of the base model asks for.
void FillBaseNorm(TSClass_Tolvan_Analyse_Norm* norm) {
  norm->AnalysisParameters()->AddRef(kPropDepth, prrsvch_increase);
  TSClass_Tolvan_Analyse_GM* gm = norm->GroundModel();
  // Cohesion is referred to twice: here for the ground model as a whole and below for the
  // behaviour "k".
  gm->GMInputPropertyRefs()->AddRef(kPropCohesion);
  // "f" and "k" are the codes that the ground-behaviour dictionary gets at the end of
  // BuildCalcConfig; a behaviour renamed in one place has to be renamed in the other.
  TSClass_Tolvan_Analyse_GM_GBehaviour* friction = gm->GroundBehaviours()->AddBehaviour(u"f");
  friction->InputPropertyRefs()->AddRef(kPropSoil);
  friction->SetDisplayOrder(1);
  TSClass_Tolvan_Analyse_GM_GBehaviour* cohesive = gm->GroundBehaviours()->AddBehaviour(u"k");
  cohesive->InputPropertyRefs()->AddRef(kPropCohesion);
  cohesive->SetDisplayOrder(2);
  // Only the GUID ties this entry to the strip footing that BuildCalcConfig defines under the
  // foundation classes.
  TSClass_Tolvan_Analyse_FD_Type* fd = norm->Foundations()->AddFoundationType(kFoundationTypeStrip);
  fd->FoundationPropertyRefs()->AddRef(kPropWidth, prrsvch_none, /*allowAutomatic*/ true);
  fd->FoundationSectionPropertyRefs()->AddRef(kPropSectionHeight, prrsvch_decrease);
}

}  // namespace

void EnsureCalcClassesRegistered() {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddDictionaryClasses();
  AddCalculationClasses();
}

StavixPtr<TSClass_Tolvan_Config> BuildCalcConfig() {
  // Registration comes before the first object is created, so a test can call BuildCalcConfig
  // without any preparation of its own.
  EnsureCalcClassesRegistered();
  auto config = TS_Stavix::CreateGlobal<TSClass_Tolvan_Config>();
  config->SetConfigFileVersion(kConfigFileVersion);

  // Units and unit systems.
  TSClass_Tolvan_Units* units = config->TolvanUnits();
  units->AddUnit(kUnitMeter, u"Meter", u"m");
  units->AddUnit(kUnitFoot, u"Foot", u"ft");
  units->AddUnit(kUnitKiloPascal, u"Kilopascal", u"kPa");
  units->AddUnit(kUnitNoShortName, u"Blows", u"");
  TSClass_Tolvan_UnitSystem* si = config->TolvanUnitSystems()->AddUnitSystem(kUnitSystemSI, u"SI");
  si->SetValidForGroundmass(true);
  si->SetValidForFoundation(true);
  si->SetValidForAnalysis(true);
  // SetValidForFoundation is left out on purpose of the header's description: this system serves
  // as the one that foundations cannot use.
  TSClass_Tolvan_UnitSystem* imperial = config->TolvanUnitSystems()->AddUnitSystem(kUnitSystemImperial, u"Imperial");
  imperial->SetValidForGroundmass(true);
  imperial->SetValidForAnalysis(true);

  // Input properties.
  TSClass_InputProperties* props = config->InputProperties();
  TSClass_InputProperty* depth = props->AddProperty(kPropDepth, u"DEPTH", iptp_numeric);
  depth->SetDescription(u"Depth");
  depth->SetXMLName(u"depth");
  TSClass_InputPropertyNumeric* depthSI =
      SetNumeric(depth->NumericDefinitions(), u"m", kUnitMeter, kUnitSystemSI, 2, 0, 10, 2.5);
  // The recommended range 1 to 8 lies inside the valid range 0 to 10, so a value like 0.5 is valid
  // and yet outside the recommendation.
  depthSI->SetMinValueWarning(1);
  depthSI->SetMaxValueWarning(8);
  depthSI->SetSpinIncrement(0.5);
  depthSI->SetAllowInputTypeList(true);
  depthSI->SetAllowInputTypeIncrement(true);
  // The figures match the metric ones after rounding to one decimal: 33 ft is about 10.06 m and
  // 8.2 ft about 2.50 m. Warning limits, step and input types were set on the metric definition
  // only.
  SetNumeric(depth->NumericsDefinitions()->AddNumeric(), u"ft", kUnitFoot, kUnitSystemImperial, 1, 0, 33, 8.2);

  TSClass_InputProperty* coh = props->AddProperty(kPropCohesion, u"COH", iptp_numeric);
  coh->SetDescription(u"Cohesion");
  coh->SetXMLName(u"cohesion");
  SetNumeric(coh->NumericDefinitions(), u"kPa", kUnitKiloPascal, kUnitSystemSI, 1, 0, 500, 10);

  TSClass_InputProperty* soil = props->AddProperty(kPropSoil, u"SOIL", iptp_text);
  soil->SetDescription(u"Soil");
  soil->SetXMLName(u"soil");
  TSClass_InputPropertyString* soilDef = soil->StringDefinitions();
  // The pick list is a single string with one entry per line, separated by CR LF. The default
  // below has to be spelled like one of the entries.
  soilDef->SetEnumeration(u"Sand\r\nClay\r\nSilt");
  soilDef->SetDefaultValue(u"Sand");
  soilDef->SetAllowInputTypeList(true);

  TSClass_InputProperty* file = props->AddProperty(kPropResultFile, u"RESFILE", iptp_filename);
  file->SetDescription(u"Result file");
  file->SetXMLName(u"result-file");
  file->FileNameDefinitions()->SetFileType(ipfnt_Out);
  file->FileNameDefinitions()->SetFileExtensions(u"*.xml");
  file->FileNameDefinitions()->SetAllowInputTypeNoValue(true);

  TSClass_InputProperty* width = props->AddProperty(kPropWidth, u"WIDTH", iptp_numeric);
  width->SetDescription(u"Width");
  width->SetXMLName(u"width");
  // Automatic input is allowed in two places: here on the property, and in FillBaseNorm on the
  // reference to it.
  SetNumeric(width->NumericDefinitions(), u"m", kUnitMeter, kUnitSystemSI, 2, 0, 0, 1.5)->SetAllowInputTypeAuto(true);

  TSClass_InputProperty* sech = props->AddProperty(kPropSectionHeight, u"SECH", iptp_numeric);
  sech->SetDescription(u"Section height");
  sech->SetXMLName(u"section-height");
  SetNumeric(sech->NumericDefinitions(), u"m", kUnitMeter, kUnitSystemSI, 2, 0, 0, 0.5);

  // Foundation classes.
  TSClass_Tolvan_FoundationClass* shallow =
      config->Tolvan_FoundationClasses()->AddFoundationClass(kFoundationClassShallow, u"Shallow foundations");
  // The type is created with the GUID that the norms below use for their foundation entries.
  TSClass_Tolvan_FoundationType* strip = shallow->FoundationTypes()->AddFoundationType(kFoundationTypeStrip,
                                                                                      u"Strip footing");
  strip->SetXMLParameterName(u"FoundationType");
  strip->SetXMLName(u"Strip");
  strip->SetHasSections(true);
  strip->SetSectionsName(u"Layer sections");

  // Analyses.
  TSClass_Tolvan_Analyses* analyses = config->Tolvan_Analyses();
  TSClass_Tolvan_Analyse* base = analyses->AddAnalyse(kAnalyseBase, u"Bearing capacity");
  base->SetXMLName(u"BearingCapacity");
  base->SetExecuteApplication(u"$%STAVIXROOT$bin/engine");
  base->SetExecuteApplicationVersion(u"2.1");
  base->PropertyRefs()->AddRef(kPropDepth);
  base->PropertyRefs()->AddRef(kPropResultFile);
  base->ParameterTranslations()->AddTranslation(u"depth1", u"Depth");
  TSClass_Tolvan_Analyse_Model* model = base->Models()->AddModel(kModelBase, u"Standard model", u"StandardModel");
  TSClass_Tolvan_Analyse_Norm* ec7 = model->Tolvan_Norms()->AddNorm(kNormEC7, u"EC7");
  ec7->SetUseAsDefault(true);
  FillBaseNorm(ec7);
  TSClass_Tolvan_Analyse_Norm* din = model->Tolvan_Norms()->AddNorm(kNormDIN, u"DIN 4017");
  // An XML name cannot contain a space, so "DIN 4017" needs one of its own. "EC7" and "Exclusive"
  // are usable as they stand and set none.
  din->SetXMLName(u"DIN4017");
  FillBaseNorm(din);
  TSClass_Tolvan_Analyse_Norm* exclusive = model->Tolvan_Norms()->AddNorm(kNormExclusive, u"Exclusive");
  exclusive->SetUseForExclusiveFoundation(true);
  exclusive->SetUseForExclusiveGroundModel(true);
  exclusive->SetUseForExclusiveAnalysis(true);
  // The exclusive norm gets the same content as the other two, so a test that sees it treated
  // differently sees the effect of the three flags.
  FillBaseNorm(exclusive);

  TSClass_Tolvan_Analyse* dependent = analyses->AddAnalyse(kAnalyseDependent, u"Settlement");
  dependent->SetXMLName(u"Settlement");
  dependent->SetExecuteApplication(u"$%STAVIXROOT$bin/engine");
  dependent->SetExecuteApplicationVersion(u"2.1");
  // The link is the GUID of the analysis added above, not a pointer, so the two have to stay the
  // same constant.
  dependent->SetDependOnAnalysisGUID(kAnalyseBase);
  dependent->PropertyRefs()->AddRef(kPropDepth);
  TSClass_Tolvan_Analyse_Model* settleModel =
      dependent->Models()->AddModel(kModelDependent, u"Settlement model", u"SettlementModel");
  TSClass_Tolvan_Analyse_Norm* settle = settleModel->Tolvan_Norms()->AddNorm(kNormSettlement, u"Settlement EC7");
  settle->SetXMLName(u"SettlementEC7");
  settle->SetUseAsDefault(true);
  // This norm is filled by hand because it asks for less than FillBaseNorm adds: no behaviour "f",
  // hence no soil, and no section height.
  settle->AnalysisParameters()->AddRef(kPropDepth);
  settle->GroundModel()->GMInputPropertyRefs()->AddRef(kPropCohesion);
  settle->GroundModel()->GroundBehaviours()->AddBehaviour(u"k")->InputPropertyRefs()->AddRef(kPropCohesion);
  settle->Foundations()->AddFoundationType(kFoundationTypeStrip)->FoundationPropertyRefs()->AddRef(kPropWidth);

  // Dictionaries.
  AddCodes(config->DictionaryGroundType(), {{u"S", u"Sand"}, {u"C", u"Clay"}});
  AddCodes(config->DictionaryGroundBehaviour(), {{u"f", u"friction"}, {u"k", u"cohesive"}});
  // Describes the dictionaries as a load does.
  config->SetDefaults();
  config->SelectDefaultUnitSystem(String());
  return config;
}

std::filesystem::path WriteCalcConfigFile(const TSClass_Tolvan_Config& config, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::filesystem::path file = folder / "TolvanConfig.set";
  // The work is done on a copy because the caller's configuration is const and must keep its
  // parent. Clearing ParentStavix makes the copy a root of its own before it is saved.
  auto copy = config.CreateCopy();
  copy->ParentStavix = nullptr;
  copy->SaveStavixClassToFile(file.string());
  return file;
}

ScopedCalcConfig::ScopedCalcConfig() : ScopedCalcConfig(BuildCalcConfig()) {}

// The exchange installs the new configuration and hands back the old one, so previous_ owns the
// displaced configuration for as long as this object lives.
ScopedCalcConfig::ScopedCalcConfig(StavixPtr<TSClass_Tolvan_Config> config)
    : previous_(ExchangeTolvanConfig(std::move(config))) {}

// The configuration that was installed is given up here, so pointers obtained from Config() must
// not be used afterwards. If an outer scope ended before an inner one, the inner one would later
// put the outer scope's configuration back and leave it installed.
ScopedCalcConfig::~ScopedCalcConfig() { ExchangeTolvanConfig(std::move(previous_)); }

// This reads the process-wide configuration, not a member: while an inner scope is alive, the
// outer object returns the inner configuration too. The cast lets tests change what is otherwise
// handed out as const.
TSClass_Tolvan_Config* ScopedCalcConfig::Config() const { return const_cast<TSClass_Tolvan_Config*>(TolvanConfig()); }

// The identity "AB" with 1 and 2 gives 00 00 02 00 41 42 01 02. The last two bytes are written
// high first, unlike the numbers from U16. The length has 16 bits, so the identity must stay below
// 65536 bytes.
void CalcStreamBytes::Header(const std::string& identity, uint8_t hi, uint8_t lo) {
  U16(0);
  U16(uint16_t(identity.size()));
  bytes_.insert(bytes_.end(), identity.begin(), identity.end());
  bytes_.push_back(hi);
  bytes_.push_back(lo);
}

// The first byte tells the kind of item: 1 for an object, 2 for a string, 3 for a byte. Object(0,
// 263, 2) gives 01 00 07 01 02 00 00 00. The count is written as given, so the caller has to
// append that many items, or deliberately fewer for a damaged stream.
void CalcStreamBytes::Object(uint8_t ident, uint16_t classId, uint32_t itemCount) {
  bytes_.push_back(1);
  bytes_.push_back(ident);
  U16(classId);
  U32(itemCount);
}

// The two string forms differ in the width of the length as well as of the characters. "Az" is 02
// 00 41 7A after the identifier in the 8-bit form, and 04 00 00 00 41 00 7A 00 in the wide form,
// whose length counts bytes.
void CalcStreamBytes::String8(uint8_t ident, const std::string& cp1252) {
  bytes_.push_back(2);
  bytes_.push_back(ident);
  if (eightBit_) {
    U16(uint16_t(cp1252.size()));
    bytes_.insert(bytes_.end(), cp1252.begin(), cp1252.end());
  } else {
    U32(uint32_t(cp1252.size() * 2));
    // The cast to uint8_t stops sign extension where char is signed: byte E4 has to become 00E4,
    // not FFE4. Bytes 80 to 9F are not converted to their Windows-1252 characters, so they do not
    // belong in a wide string.
    for (char c : cp1252) U16(uint8_t(c));
  }
}

void CalcStreamBytes::Byte(uint8_t ident, uint8_t v) {
  bytes_.push_back(3);
  bytes_.push_back(ident);
  bytes_.push_back(v);
}

// The low byte goes first whatever the machine's own byte order is: 0x0107 becomes 07 01.
void CalcStreamBytes::U16(uint16_t v) {
  bytes_.push_back(uint8_t(v));
  bytes_.push_back(uint8_t(v >> 8));
}

void CalcStreamBytes::U32(uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace stavix::calctest
