#include "DemoDIN4022Fields.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "DemoDictionaries.h"
#include "DemoSigns.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixTypes.h"
#include "core/TS_StringList.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

namespace {

// The lime codes: code, long text, the mark column i) prints.
struct TLimeCode {
  const char16_t* Code;
  const char16_t* Long;
  const char16_t* Mark;
};
constexpr TLimeCode kLimeCodes[] = {
    {u"kf", u"kalkfrei", u"0"}, {u"kh", u"kalkhaltig", u"+"}, {u"ks", u"stark kalkhaltig", u"++"}};

// What the sheet prints of a layer of one soil. The condition c) of a sand
// or gravel is its moisture, that of a silt or clay its consistency; the
// moisture above the groundwater is the one given here, below it the layer
// is wet (AddDemoDIN4022Groundwater). The four soils are Quaternary deposits
// (the loess loam and the basin clay of the Pleistocene), so no order of them
// inverts the stratigraphy.
struct TSoilTexts {
  const char16_t* Soil;
  const char16_t* Name;       // a)
  const char16_t* Supplement;  // b)
  const char16_t* ByMaterial;  // c)
  const char16_t* ByDrilling;  // d)
  const char16_t* Origin;      // f)
  const char16_t* Strat;       // g)
  const char16_t* Group;       // h)
  const char16_t* Lime;        // i), a code of the lime dictionary
  const char16_t* Remark;
};
constexpr TSoilTexts kSoilTexts[] = {
    {u"S", kDemoDIN4022SandName, u"mittelsandig", kDemoDIN4022Moist, u"leicht zu bohren", u"Flusssand",
     kDemoDIN4022SandStrat, u"SE", u"kf", u""},
    {u"G", u"Kies, sandig", u"gut gerundet", kDemoDIN4022Moist, u"schwer zu bohren", u"Schotter", u"Quart\u00e4r",
     u"GW", u"kh", u"Steine bis 6 cm"},
    {u"U", u"Schluff, tonig", u"mit Pflanzenresten", u"steif", u"mittelschwer zu bohren", u"L\u00f6sslehm",
     u"Pleistoz\u00e4n", u"UL", u"kh", u""},
    {u"T", u"Ton, schluffig", u"mit Feinsandlagen", u"halbfest", u"schwer zu bohren", u"Beckenton",
     u"Pleistoz\u00e4n", u"TM", u"ks", u""},
};

// The colour codes of the layer table in words.
struct TColourText {
  const char16_t* Code;
  const char16_t* Text;
};
constexpr TColourText kColourTexts[] = {{u"br", u"braun"}, {u"gr", u"grau"}, {u"ye", u"gelb"}};

// The groundwater codes: code, the reading's wording on the sheet, its kind
// (the groundwater type the symbols and the sheet go by).
struct TGroundwaterCode {
  const char16_t* Code;
  const char16_t* Long;
  uint16_t Kind;
};
constexpr TGroundwaterCode kGroundwaterCodes[] = {{u"GWA", u"Grundwasser angetroffen", 1},
                                                  {u"GWS", u"Grundwasser gestiegen", 3}};
// the field of the sheet's table that holds them
constexpr const char16_t* kGroundwaterField = u"WASSER";

}  // namespace

void AddDemoLimeDictionary(TSClass_DictionaryRegistration& registration, const String& syslib) {
  auto d = NewDemoDictionary(kDemoLimeDictionary, u"Lime content");
  for (const TLimeCode& c : kLimeCodes) {
    TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Code);
    code->CodeDefs()->CheckDefaultItem();
    code->SetDefaultLong(c.Long);
    code->SetDefaultNormText(c.Mark);
    code->SetCodeGroupOptions(1u << kDemoLimeCodeGroup);
  }
  d->GetCodes()->PrepareRuntimes();
  SaveDemoDictionary(*d, registration, syslib, u",;");
}

void AddDemoGroundwaterDictionary(TSClass_DictionaryRegistration& registration, const String& syslib) {
  auto d = NewDemoDictionary(kDemoGroundwaterDictionary, u"Groundwater readings");
  // a reading's depth follows its code in parentheses
  d->GetDescription()->SetDelimiters(u",;()");
  for (const TGroundwaterCode& c : kGroundwaterCodes) {
    TSClass_DictionaryCode* code = d->GetCodes()->AddCode(c.Code);
    code->CodeDefs()->CheckDefaultItem();
    code->SetDefaultLong(c.Long);
    // the groundwater group: a code with its depth is a reading
    code->SetSymbolLogGroup(2);
    code->CodeDefs()->DefaultCodeDef()->Graphic()->SetPVWord16(1, c.Kind);
  }
  d->GetCodes()->PrepareRuntimes();
  SaveDemoDictionary(*d, registration, syslib, u",;()");
}

void AddDemoDIN4022Table(TSClass_ObjectTypeDefinitions& defs) {
  auto* ts = static_cast<TSClass_TableStructure*>(
      defs.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
  if (TSClass_TableStructure* sys = SystemStructures()->GetSystemStructure(u"LOCDEPTH"))
    ts->FieldDefs()->AssignClass(sys->FieldDefs());
  TSClass_FieldDefs* fields = ts->FieldDefs();
  struct TField {
    const char16_t* Name;
    int32_t Width;
  };
  for (const TField& f : {TField{u"PETRO", 80}, TField{u"ERGBEM", 80}, TField{u"BESCHBG", 40}, TField{u"BESCHBV", 40},
                          TField{u"FARBE", 40}, TField{u"GENESE", 40}, TField{u"STRAT", 40}, TField{u"GRUPPE", 10},
                          TField{u"KALKGEH", 10}, TField{u"BEMERK", 120}, TField{kGroundwaterField, 40}})
    fields->AddField(f.Name, u"C", f.Width, 0);
  fields->RenumberFieldCnt();
  fields->Field(fields->FindFieldIndex(u"KALKGEH"))->SetField_Dic(kDemoLimeDictionary);
  fields->Field(fields->FindFieldIndex(kGroundwaterField))->SetField_Dic(kDemoGroundwaterDictionary);
  ts->Description()->SetTab_Desc(kDemoDIN4022Table);
  ts->Description()->SetDisplayNameCLDefault(u"Layer description DIN 4022");
  ts->Description()->SetTab_Type(2);
  // printed on the DIN 4022 form
  ts->Description()->SetFlag(3, true);
  // the depths with two decimals, as in the other layer tables
  if (const int to = ts->GetDepthToFldNr(); to >= 0)
    fields->Field(to)->SetField_FmtText(IntToStr(int64_t(fields->Field(to)->Field_Len())) + u".2");
  if (TSClass_ObjectType* borehole = defs.FindObjectType(u"BOREHOLE", false)) {
    borehole->TableNames()->AddString(kDemoDIN4022Table);
    // $%KALK@R$ of column i): the norm texts of the lime codes
    borehole->ObjectTypeVars()->AddVar(u"KALK", u"Lime content", 2, IntToStr(int64_t(kDemoLimeCodeGroup)));
  }
}

void AddDemoDIN4022Layer(TSClass_StavixObject& borehole, int32_t k, const String& soil, const String& colour) {
  TSClass_Table* table = borehole.TABLES_TableNeeded(kDemoDIN4022Table);
  if (!table) throw EStavixError::CreateStr(u"the demo borehole has no table " + String(kDemoDIN4022Table));
  TSClass_Record& layer = *table->AppendObjectRecord(false);
  layer.RecordID = k;
  layer.SetValueByFieldName(u"DEPTH", IntToStr(int64_t(k) * 2));
  for (const TSoilTexts& t : kSoilTexts) {
    if (!SameText(soil, t.Soil)) continue;
    layer.SetValueByFieldName(u"PETRO", t.Name);
    layer.SetValueByFieldName(u"ERGBEM", t.Supplement);
    layer.SetValueByFieldName(u"BESCHBG", t.ByMaterial);
    layer.SetValueByFieldName(u"BESCHBV", t.ByDrilling);
    layer.SetValueByFieldName(u"GENESE", t.Origin);
    layer.SetValueByFieldName(u"STRAT", t.Strat);
    layer.SetValueByFieldName(u"GRUPPE", t.Group);
    layer.SetValueByFieldName(u"KALKGEH", t.Lime);
    layer.SetValueByFieldName(u"BEMERK", t.Remark);
  }
  for (const TColourText& c : kColourTexts)
    if (SameText(colour, c.Code)) layer.SetValueByFieldName(u"FARBE", c.Text);
}

void AddDemoDIN4022Groundwater(TSClass_StavixObject& borehole) {
  TSClass_Table* table = borehole.TABLES_TableNeeded(kDemoDIN4022Table);
  if (!table) throw EStavixError::CreateStr(u"the demo borehole has no table " + String(kDemoDIN4022Table));
  const int to = table->TableStructure()->GetDepthToFldNr();
  const int field = table->FieldDefs()->FindFieldIndex(kGroundwaterField);
  // A sand or gravel below the highest water level is wet; one that reaches
  // it from above is moist down to it.
  bool hasLevel = false;
  double level = 0;
  for (const char16_t* head : {u"GWSTART", u"GWEND"})
    if (!borehole.GENDATA_GetFieldContent(head).empty()) {
      const double at = borehole.GENDATA_GetFieldContentReal(head);
      level = hasLevel ? std::min(level, at) : at;
      hasLevel = true;
    }
  if (hasLevel) {
    double top = 0;
    for (int i = 0; i < table->RecordCount(); ++i) {
      TSClass_Record* layer = table->GetRecord(i);
      const double bottom = layer->GetValueReal(to);
      if (layer->GetValue(u"BESCHBG") == kDemoDIN4022Moist && bottom > level)
        layer->SetValueByFieldName(u"BESCHBG", top >= level ? String(kDemoDIN4022Wet)
                                                            : String(kDemoDIN4022Moist) + u", ab " +
                                                                  Ext_Str::FloatToDotStrFixed(2, level) + u" m " +
                                                                  kDemoDIN4022Wet);
      top = bottom;
    }
  }
  const struct {
    const char16_t* HeadField;
    const char16_t* Code;
  } levels[] = {{u"GWSTART", kGroundwaterCodes[0].Code}, {u"GWEND", kGroundwaterCodes[1].Code}};
  for (const auto& level : levels) {
    if (borehole.GENDATA_GetFieldContent(level.HeadField).empty()) continue;
    const double at = borehole.GENDATA_GetFieldContentReal(level.HeadField);
    const String depth = Ext_Str::FloatToDotStrFixed(2, at);
    // the layer whose range holds the depth: above its bottom, below the one before
    double top = 0;
    for (int i = 0; i < table->RecordCount(); ++i) {
      TSClass_Record* layer = table->GetRecord(i);
      const double bottom = layer->GetValueReal(to);
      if (top < at && at <= bottom) {
        const String before = layer->GetValue(field);
        layer->SetValue(field, (before.empty() ? before : before + u";") + level.Code + u"(" + depth + u")");
        break;
      }
      top = bottom;
    }
  }
}

}  // namespace stavix
