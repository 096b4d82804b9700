/*
 * Sets up the demo's ground-description table: a configuration that declares one standard with its
 * properties and ground types, the layers of a borehole coded with the same numbers, and an XML
 * copy of those layers. The configuration is saved to the system library and then loaded into the
 * registry. The fill and the XML writer both work on the ground description held as the table's
 * class data and throw when there is none.
 */
#include "DemoGroundDescription.h"

#include "DemoSigns.h"

#include <filesystem>
#include <utility>

#include "core/EStavixError.h"
#include "core/StavixTypes.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

namespace {

// The configuration and the boreholes both use these numbers, which ties a layer's codes to their
// declarations. The soil field name in DemoLayerQuery.h stands for standard 1 and property 1, so a
// change here needs one there.
constexpr uint16_t kStandard = 1;
constexpr uint16_t kPropertySoil = 1, kPropertyColour = 2;
constexpr uint16_t kGroundTypeSoil = 1, kGroundTypeFill = 2;

}  // namespace

void WriteDemoGroundDescriptionConfig(const String& syslib) {
  auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
  TSClass_UGL_Conf_Standard* standard = conf->UGL_Conf_Standards()->AddStandard(kStandard, u"Demo standard");
  // the texts and signs of the demo dictionaries are those of the demo table set
  standard->SetLanguageID(kDemoTableSet);
  standard->UGL_Conf_Properties()->AddProperty(kPropertySoil, u"Soil", u"SOIL");
  standard->UGL_Conf_Properties()->AddProperty(kPropertyColour, u"Colour", u"COLOUR");
  for (auto [guid, name] : {std::pair<uint16_t, const char16_t*>{kGroundTypeSoil, u"Natural ground"},
                            {kGroundTypeFill, u"Made ground"}}) {
    // Both ground types link both properties, so soil and colour can be coded on either.
    TSClass_UGL_Conf_GroundType* type = standard->UGL_Conf_GroundTypes()->AddGroundType(guid, name, name);
    type->UGL_Conf_PropertyLinks()->AddLink(kPropertySoil);
    type->UGL_Conf_PropertyLinks()->AddLink(kPropertyColour);
  }
  standard->UGL_Conf_TransStyleSheets()->MainLayerXSL()->SetContent(FromUtf8(kDemoGroundMainSheet));
  standard->UGL_Conf_TransStyleSheets()->SubLayerXSL()->SetContent(FromUtf8(kDemoGroundSubSheet));
  // Saved before the load below, which gets only the folder and the table name and so needs the
  // file in place.
  conf->SaveStavixClassToFile(ToUtf8(TUGLConfigs::GetUGLFileName(syslib, kDemoGroundDescriptionTable)));
  TUGLConfigs* configs = UGLConfigs() ? UGLConfigs() : CreateUGLConfigs();
  configs->CheckLoadUGL(syslib, kDemoGroundDescriptionTable);
}

void FillDemoGroundDescription(TSClass_StavixObject& object, int n) {
  static const char16_t* soils[] = {u"S", u"G", u"U", u"T"};
  static const char16_t* colours[] = {u"br", u"gr", u"ye"};
  TSClass_Table* table = object.TABLES_TableNeeded(kDemoGroundDescriptionTable);
  auto* ground = table ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(table->TableClassData()) : nullptr;
  if (!ground) throw EStavixError::CreateStr(u"the demo ground-description table holds no ground description");
  TSClass_UGL_Boreholes* boreholes = ground->UGL_Boreholes();
  TSClass_UGL_Borehole* borehole = boreholes->Count() > 0 ? boreholes->Item(0) : boreholes->AddBorehole();
  borehole->SetStandardGUID(kStandard);
  TSClass_UGL_Layers* layers = borehole->LayerData()->UGL_Layers();
  const int count = 3 + n;  // as in the coded layer table: 4, 5 and 6 layers of 2 m
  for (int k = 1; k <= count; ++k) {
    TSClass_UGL_Layer* layer = layers->AddLayer(2.0 * k);
    TSClass_UGL_Description* description = layer->UGL_Description();
    TSClass_UGL_GroundType* type = description->MainGroundType() ? description->MainGroundType()
                                                                 : description->UGL_GroundTypes()->AddGroundType();
    // every layer is a natural deposit, as the DIN 4022 sheet names it (loess
    // loam, basin clay, river sand, gravel): the demo has no made ground
    type->SetGroundTypeGUID(kGroundTypeSoil);
    // The indices shift with the borehole: for n = 1 the layers k = 1 to 4 get U, T, S, G and the
    // colours gr, ye, br, gr. For n = 3 the product is a multiple of 3 at every k, so all layers
    // are br.
    type->SetPropertyValue(kPropertySoil, soils[(k + n) % 4]);
    type->SetPropertyValue(kPropertyColour, colours[(k * n) % 3]);
    layer->SetGroundUnit(k <= 2 ? u"Upper unit" : u"Lower unit");
    // Comes last, once the layer's ground type, codes and unit are set.
    borehole->GenerateDescription(*layer);
  }
  table->TableData()->WasUpdateC = true;
}

void WriteDemoGroundDescriptionFile(TSClass_StavixObject& object, const String& fileName) {
  TSClass_Table* table = object.TABLES_FindTable(kDemoGroundDescriptionTable);
  auto* ground = table ? dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(table->TableClassData()) : nullptr;
  if (!ground) throw EStavixError::CreateStr(u"the demo ground-description table holds no ground description");
  const std::filesystem::path file(ToUtf8(fileName));
  // Makes missing parent folders and leaves existing ones as they are.
  std::filesystem::create_directories(file.parent_path());
  ground->SaveToClassXMLFile(file.string());
}

}  // namespace stavix
