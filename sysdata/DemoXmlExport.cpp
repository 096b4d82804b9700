#include "DemoXmlExport.h"

#include "exchange/XML_Templates.h"

namespace stavix {

void WriteDemoXmlTemplates(const String& configFolder) {
  AddXMLTemplateClasses();
  auto config = TS_Stavix::CreateRoot<TSClass_XML_TemplateConfig>();
  TSClass_XML_Document* doc = config->XML_Documents()->AddDocument(u"Demo boreholes");
  doc->SetOTDescriptor(u"BOREHOLE");
  doc->SetDescription(u"The demo boreholes with their position and layers");
  TSClass_XML_Node* root = doc->RootNode();
  root->SetTagName(u"borehole");
  auto macroAttribute = [](TSClass_XML_Node* node, const String& name, const String& macro) {
    TSClass_XML_Attribute* a = node->Attributes()->AddAttribute(name);
    a->TransformItem()->SetTransformType(TTransformItemType::Transform_Macro);
    a->TransformItem()->Macro()->SetMacroText(macro);
    return a;
  };
  macroAttribute(root, u"name", u"$SHORTNAME$");

  TSClass_XML_Node* position = root->XML_Nodes()->AddNode(u"position");
  position->TransformItem()->SetTransformType(TTransformItemType::Transform_Coord);
  TSClass_XML_TransformItem_Coord* coord = position->TransformItem()->Coord();
  coord->SetMacro_SourceEPSG(u"$EPSG$");
  coord->SetMacro_DestEPSG(u"4326");
  coord->SetMacro_SourceCoordX(u"$XCOORD$");
  coord->SetMacro_SourceCoordY(u"$YCOORD$");
  coord->SetZCoordOption(TZCOORDOption::zco_use2D);

  TSClass_XML_Node* layer = root->XML_Nodes()->AddNode(u"layer");
  layer->TransformItem()->SetTransformType(TTransformItemType::Transform_Table);
  layer->TransformItem()->Table()->SetSourceTable(u"BHLAYERS");
  layer->TransformItem()->Table()->SetGeneratorType(TGeneratorType::gt_multiplyMyself);
  macroAttribute(layer, u"depth", u"$DEPTH$");
  TSClass_XML_Attribute* soil = layer->Attributes()->AddAttribute(u"soil");
  soil->TransformItem()->SetTransformType(TTransformItemType::Transform_Simple);
  TSClass_XML_TransformItem_Simple* simple = soil->TransformItem()->Simple();
  // "@C": the coded field as its code, not its translation.
  simple->SetMacroText(u"$SOIL@C$");
  // The internal list is searched by binary search: stored in code order.
  for (auto [code, word] : {std::pair{u"G", u"gravel"}, {u"S", u"sand"}, {u"T", u"clay"}, {u"U", u"silt"}})
    simple->InternalTransformNodes()->AddTransformNode(code, word);
  config->SaveToFile(configFolder + u"XMLTemplates.sxk");
}

}  // namespace stavix
