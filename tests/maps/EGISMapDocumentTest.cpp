// The GIS map document: its stream (current and older versions, the text
// mode of 8-bit maps, refused headers), the class registration, the layers
// it creates from documents, queries and services, the load reports, the
// projected extent and the database it belongs to.
#include <gtest/gtest.h>

#include <memory>

#include "MapsTestSupport.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "maps/GK_VectorLayer.h"
#include "maps/GK_WebLayer.h"
#include "maps/TS_EGISDocumentLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "maps/TS_EGISQueryLayer.h"
#include "maps/TS_EGIS_Map.h"
#include "projectstore/ADC_OBJ.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSingleQuery.h"

using namespace stavix;
using namespace stavix::mapstest;

namespace {

// Checks the GIS map as a whole: how it is stored and read, which layers it makes from documents,
// services and queries, and what it reports about them. Most tests build a map in memory, save it
// to bytes, change or cut those bytes where needed, and load them into a new map. Maps of versions
// 1 and 2 hold 8-bit strings, so reading them switches a text mode that lives outside the map;
// many checks make sure it is back at UTF-16 after success and after failure. The identifier is
// shared, as the version byte is found by its length.
const std::string kMapId = "Stavix20-StavixEmbeddedGISMap";

class EGISMapDocument : public ::testing::Test {
 protected:
  void SetUp() override { EnsureMapClasses(); }

  static StavixPtr<TSClass_EGIS_Map> NewMap() { return TS_Stavix::CreateRoot<TSClass_EGIS_Map>(); }

  // Adds a layer of class L and sets the name and kind that most tests need. The static cast holds
  // because the collection is asked for exactly that class. The layer belongs to the map, so the
  // returned pointer must not outlive it.
  template <class L>
  static L* AddLayer(TSClass_EGIS_Map& map, const String& name, TEGISLayerType kind) {
    auto* layer = static_cast<L*>(map.EGIS_Layers()->AddClassToCollection(L::StaticClassInfo()));
    layer->SetDisplayName(name);
    layer->LayerBasic()->SetLayerType(kind);
    return layer;
  }

  static Bytes Save(TSClass_EGIS_Map& map) {
    TStavixStream s;
    map.SaveStavixClassToStream(s);
    return s.Data();
  }

  // Reads from a copy, so a test can load the same bytes several times. An exception from loading
  // passes through to the caller.
  static StavixPtr<TSClass_EGIS_Map> Load(const Bytes& bytes) {
    auto map = NewMap();
    TStavixStream s{Bytes(bytes)};
    map->LoadStavixClassFromStream(s);
    return map;
  }

  // A stored map of that version whose strings are 8-bit texts: one document
  // layer (id 513 in the old 16-bit property) and the settings' hierarchy.
  static Bytes AnsiMap(uint8_t version, const std::string& layerName) {
    Bytes b = Header(0, kMapId, version, 0);
    // The layer's basic part: its name as an 8-bit text under property 3 and its kind under
    // property 2.
    const Bytes basic = ObjRec(1, 687, {PAnsiStr(3, layerName), PByte(2, uint8_t(lt_SHP))});
    Bytes legacyId{6, 2};
    // 513 is 0x0201, with two different bytes. Read in the wrong byte order it would become 258,
    // so the expected id also checks the order.
    Append(legacyId, U16(513));
    const Bytes layer = ObjRec(0, 682, {basic, legacyId});
    const Bytes layers = ObjRec(1, 683, {layer});
    const Bytes settings = ObjRec(2, 778, {PAnsiStr(6, "Gruppe \xE4")});
    // The parts are nested as in a stored map: the basic part inside the layer, the layer inside
    // the layer list, and the list beside the settings in the map.
    Append(b, ObjRec(0, 684, {layers, settings}));
    return b;
  }
};

// ----------------------------------------------------------------------------- stream

TEST_F(EGISMapDocument, TheStreamWritesAndReadsTheLayersAndSettings) {
  // Uses two layer classes, a 32-bit document id and a non-ASCII text, so that a loss in any of
  // these shows after one round trip. The last check compares whole streams and thereby covers
  // properties not named here.
  auto map = NewMap();
  EXPECT_EQ(map->InternalVersion(), 4) << "a map made in memory is current";
  map->GetMapSettings()->SetEPSGCode(31467);
  map->GetMapSettings()->SetCoordDisplayDecimals(3);
  map->GetMapSettings()->SetHierarchy(u"Gruppe Ä");
  AddLayer<TSClass_EGIS_LayerQuery>(*map, u"Bohrungen", lt_StavixQuery)->SetTemplateObjID(u"DEMO01");
  auto* adc = AddLayer<TSClass_EGIS_LayerADC>(*map, u"Lageplan", lt_SHP);
  // 70000 is above 65535. Cut down to 16 bits it would come back as 4464.
  adc->SetADC_ID(70000);

  const Bytes bytes = Save(*map);
  // header: old class id 0, the identifier, version 4.0
  const Bytes header = Header(0, kMapId, 4, 0);
  // Fatal, because the next line builds a range of the header's length from the start of the
  // bytes.
  ASSERT_GE(bytes.size(), header.size());
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(header.size())), header);

  auto read = Load(bytes);
  EXPECT_EQ(read->InternalVersion(), 4);
  EXPECT_EQ(read->GetMapSettings()->EPSGCode(), 31467u);
  EXPECT_EQ(read->GetMapSettings()->CoordDisplayDecimals(), 3);
  EXPECT_EQ(read->GetMapSettings()->Hierarchy(), u"Gruppe Ä");
  ASSERT_EQ(read->EGIS_Layers()->Count(), 2);
  auto* q = dynamic_cast<TSClass_EGIS_LayerQuery*>(read->GetLayer(0));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->DisplayName(), u"Bohrungen");
  EXPECT_EQ(q->TemplateObjID(), u"DEMO01");
  auto* d = dynamic_cast<TSClass_EGIS_LayerADC*>(read->GetLayer(1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->ADC_ID(), 70000u) << "a current map keeps the 32-bit document id";
  EXPECT_EQ(d->LayerType(), lt_SHP);
  EXPECT_EQ(Save(*read), bytes) << "writing again gives the same bytes";
}

TEST_F(EGISMapDocument, AnOldMapReadsItsStringsAsEightBitTexts) {
  // Runs the same bytes as version 1 and version 2, with the version byte as the one difference
  // between them.
  for (uint8_t version : {1, 2}) {
    SCOPED_TRACE(int(version));
    auto map = Load(AnsiMap(version, "Bohrungen \xE4"));
    EXPECT_EQ(map->InternalVersion(), version);
    // The mode is shared by later loads. If it stayed at 8-bit, the next map would misread its
    // strings.
    EXPECT_EQ(PendingTextMode(), 3) << "later readings are UTF-16 again";
    ASSERT_EQ(map->EGIS_Layers()->Count(), 1);
    auto* layer = dynamic_cast<TSClass_EGIS_LayerADC*>(map->GetLayer(0));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->DisplayName(), u"Bohrungen ä");
    EXPECT_EQ(layer->ADC_ID(), 513u) << "old maps keep the document id in the 16-bit property";
    EXPECT_EQ(map->GetMapSettings()->Hierarchy(), u"Gruppe ä");
  }
}

TEST_F(EGISMapDocument, AFailedReadOfAnOldMapLeavesTheTextModeUTF16) {
  Bytes bytes = AnsiMap(2, "Bohrungen");
  // The header is still complete, so the map has already recognised the old version when the data
  // ends. The text mode has to be restored although loading is left by an exception.
  bytes.resize(bytes.size() - 5);  // the tree ends early
  auto map = NewMap();
  TStavixStream s{Bytes(bytes)};
  EXPECT_ANY_THROW(map->LoadStavixClassFromStream(s));
  EXPECT_EQ(PendingTextMode(), 3);
  // a current map read next reads its UTF-16 strings
  auto current = NewMap();
  AddLayer<TSClass_EGIS_LayerADC>(*current, u"Straßen", lt_SHP);
  EXPECT_EQ(Load(Save(*current))->GetLayer(0)->DisplayName(), u"Straßen");
}

// Loads every prefix of a current and of an old map, from 0 bytes up to one byte short. Each must
// throw a standard exception, wherever the cut falls, and must leave the text mode at UTF-16.
TEST_F(EGISMapDocument, EveryCutOfAStoredMapFailsCleanly) {
  auto map = NewMap();
  AddLayer<TSClass_EGIS_LayerQuery>(*map, u"Bohrungen", lt_StavixQuery);
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"Lageplan", lt_SHP);
  for (const Bytes& whole : {Save(*map), AnsiMap(2, "Bohrungen")}) {
    for (size_t n = 0; n < whole.size(); ++n) {
      auto read = NewMap();
      TStavixStream s{Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(n))};
      EXPECT_THROW(read->LoadStavixClassFromStream(s), std::exception) << n;
      // Fatal, unlike the check before it: once the mode is wrong, all later cuts would start from
      // a bad state and their failures would mean nothing.
      ASSERT_EQ(PendingTextMode(), 3) << n;
    }
  }
}

// The layer carries two different ids, 9 in the current property and 77 in the old one. The same
// bytes loaded as version 4 give 9 and as version 3 give 77, so the version alone selects the
// property.
TEST_F(EGISMapDocument, AVersionThreeMapTakesTheOldDocumentIdAndUTF16Strings) {
  auto map = NewMap();
  auto* adc = AddLayer<TSClass_EGIS_LayerADC>(*map, u"Lageplan ö", lt_SHP);
  adc->SetADC_ID(9);
  adc->SetPVWord16(2, 77);  // the old 16-bit property
  Bytes bytes = Save(*map);
  EXPECT_EQ(dynamic_cast<TSClass_EGIS_LayerADC*>(Load(bytes)->GetLayer(0))->ADC_ID(), 9u);
  bytes[4 + kMapId.size()] = 3;  // the major version behind the identifier
  auto read = Load(bytes);
  EXPECT_EQ(read->InternalVersion(), 3);
  EXPECT_EQ(read->GetLayer(0)->DisplayName(), u"Lageplan ö");
  auto* layer = dynamic_cast<TSClass_EGIS_LayerADC*>(read->GetLayer(0));
  EXPECT_EQ(layer->ADC_ID(), 77u);
  // The map hands its version down to its layers, which need it to choose between the two
  // properties.
  EXPECT_EQ(layer->MapVersion, 3);
}

// A map of major version 5 is refused with 1627, and a stream with another identifier with 1633.
TEST_F(EGISMapDocument, AnotherStreamOrANewerVersionIsRefused) {
  struct Case {
    Bytes Head;
    int Error;
  } cases[] = {{Header(0, kMapId, 5, 0), 1627}, {Header(0, "Stavix20-SSCENE", 4, 0), 1633}};
  for (const Case& c : cases) {
    Bytes bytes = c.Head;
    // A valid, empty map record follows the header, so the refusal can come only from the header
    // and not from missing data.
    Append(bytes, ObjRec(0, 684, {}));
    auto map = NewMap();
    TStavixStream s{Bytes(bytes)};
    try {
      map->LoadStavixClassFromStream(s);
      ADD_FAILURE() << "no error for " << c.Error;
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.Error);
    }
    // The text mode must be untouched after a refused header too.
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

// The class can be found by its id, and an object created from the id alone is a real map with its
// document type, name and icon.
TEST_F(EGISMapDocument, TheClassTableRegistersTheMapUnderItsId) {
  EXPECT_EQ(GetStavixClass(kEGISMapClassID), &TSClass_EGIS_Map::StaticClassInfo());
  auto map = TS_Stavix::CreateStavixClassByID(kEGISMapClassID);
  ASSERT_TRUE(map->Is<TSClass_EGIS_Map>());
  EXPECT_EQ(map->GetDocumentType(), u"SGM");
  EXPECT_EQ(map->GetUserClassName(), GetMessage(4869));
  EXPECT_EQ(map->GetClassImageIndex(), 165);
  // the neighbours of the table keep their implementations
  EXPECT_EQ(GetStavixClass(683), &TSClass_EGIS_Layers::StaticClassInfo());
  EXPECT_EQ(GetStavixClass(686), &TSClass_EGIS_LayerQuery::StaticClassInfo());
}

// Checks both directions: the id leads to the class with this name, and the name leads back to the
// id. Stored files refer to classes by id, so a changed id would make them unreadable.
TEST_F(EGISMapDocument, EveryGISClassIsRegisteredUnderItsId) {
  const std::pair<uint16_t, const char16_t*> ids[] = {
      {682, u"TSClass_EGIS_LayerADC"},           {683, u"TSClass_EGIS_Layers"},
      {684, u"TSClass_EGIS_Map"},                {685, u"TSClass_EGIS_LayerElementar"},
      {686, u"TSClass_EGIS_LayerQuery"},         {687, u"TSClass_EGIS_LayerBasic"},
      {688, u"TSClass_EGIS_ObjectMethod"},       {689, u"TSClass_EGIS_SingleObjectMethods"},
      {690, u"TSClass_EGIS_MultiObjectMethods"}, {770, u"TSClass_EGIS_LayerConfig"},
      {778, u"TSClass_EGIS_MapSettings"},        {782, u"TSClass_EGIS_MapLayoutExtent"},
      {783, u"TSClass_EGIS_MapLegend"},          {788, u"TSClass_EGIS_DigitizeField"},
      {789, u"TSClass_EGIS_DigitizeFields"},     {790, u"TSClass_EGIS_DigitizeSettings"},
      {814, u"TSClass_EGIS_LayerCrossSection"},  {884, u"TSClass_EGIS_MapLayout"},
      {898, u"TSClass_EGIS_DigitizeObject"},     {954, u"TSClass_EGIS_MapSearchQuery"},
      {955, u"TSClass_EGIS_MapSearchRequiredLayer"}, {956, u"TSClass_EGIS_MapSearchRequiredLayers"},
      {957, u"TSClass_EGIS_MapScaleBar"},        {960, u"TSClass_EGIS_Behavior"},
      {961, u"TSClass_EGIS_BehaviorSelection"},  {962, u"TSClass_EGIS_BehaviorSearchMarker"},
      {967, u"TSClass_EGIS_QuickSearchParams"},  {968, u"TSClass_EGIS_BehaviorQuickSearch"},
      {969, u"TSClass_CrossSectionRef"},         {970, u"TSClass_CrossSectionRefs"},
      {1011, u"TSClass_EGIS_Geometry"},          {1013, u"TSClass_EGIS_TSQLinkSource"},
      {1014, u"TSClass_EGIS_TSQLayerSource"},    {1015, u"TSClass_EGIS_TSQSource"},
      {1016, u"TSClass_EGIS_TSQSources"},        {1017, u"TSClass_EGIS_TopoOperation"},
      {1024, u"TSClass_EGIS_BehaviorOrvSubMap"}, {1026, u"TSClass_EGIS_TopoOperations"},
      {1027, u"TSClass_EGIS_TopoProcess"},       {1028, u"TSClass_EGIS_TopoProcesses"},
      {1030, u"TSClass_EGIS_TopoOperationParams"}, {1031, u"TSClass_EGIS_BufferedSectionPoints"},
      {1032, u"TSClass_EGIS_BufferOptions"},     {1033, u"TSClass_EGIS_CompareOptions"},
      {1126, u"TSClass_EGIS_SpecialParams"},     {1140, u"TSClass_EGIS_TMSConfig"},
      {1201, u"TSClass_EGIS_TMSConfigs"},        {1210, u"TSClass_EGIS_LayerElementarVector"},
      {1239, u"TSClass_EGIS_MapObjectLink"},     {1242, u"TSClass_EGIS_MapObjectLinks"},
      {1247, u"TSClass_EGIS_MapNorthArrow"},     {1350, u"TSClass_EGIS_WebMapSettings"}};
  // Ties the list to its expected size, so an entry dropped from it by accident is noticed.
  EXPECT_EQ(std::size(ids), 52u);
  for (const auto& [id, name] : ids) {
    const TS_ClassInfo* cls = GetStavixClass(id);
    ASSERT_NE(cls, nullptr) << id;
    EXPECT_EQ(cls->Name, name) << id;
    EXPECT_EQ(GetStavixClassGUID(name), id);
  }
}

// ----------------------------------------------------------------------------- reports

TEST_F(EGISMapDocument, LoadErrorsAreJoinedByALineOfUnderscores) {
  auto map = NewMap();
  // Four layers cover the cases: A has a text with outer blanks, which is trimmed, B has no entry,
  // C has only blanks and D a plain text. B and C leave no line and no separator, so just one
  // separator stands between "first" and "second".
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"A", lt_SHP)->ErrorStackRef() = {u"  first  "};
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"B", lt_SHP);
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"C", lt_SHP)->ErrorStackRef() = {u"   "};
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"D", lt_SHP)->ErrorStackRef() = {u"second"};
  std::vector<String> lines;
  map->GetMapLoadErrors(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], u"first");
  EXPECT_EQ(lines[1], String(80, u'_'));
  EXPECT_EQ(lines[2], u"second");
  EXPECT_EQ(map->GetMapLoadErrorsText(), u"first\r\n" + String(80, u'_') + u"\r\nsecond");
  EXPECT_TRUE(map->ContainsErrorLayer());

  // lines already in the list are separated from the first text as well
  std::vector<String> more{u"before"};
  // The texts are appended to what the list holds. One earlier line gives five in all: before,
  // separator, first, separator, second.
  map->GetMapLoadErrors(more);
  ASSERT_EQ(more.size(), 5u);
  EXPECT_EQ(more[1], String(80, u'_'));
  EXPECT_FALSE(NewMap()->ContainsErrorLayer());
}

TEST_F(EGISMapDocument, LayerKindsAreReported) {
  auto map = NewMap();
  EXPECT_FALSE(map->HasWebLayer());
  // A tile layer counts as a web layer, and no data needs to be loaded for this answer.
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"Luftbild", lt_TMS);
  EXPECT_TRUE(map->HasWebLayer());
  EXPECT_TRUE(map->ContainsLayerType(lt_TMS));
  EXPECT_FALSE(map->ContainsLayerType(lt_SHP));
  EXPECT_TRUE(map->ContainsLayerClass(TEGISLayerClass{lt_SHP, lt_TMS}));
  EXPECT_FALSE(map->HasActiveFilters());
  auto* shp = AddLayer<TSClass_EGIS_LayerADC>(*map, u"Site", lt_SHP);
  shp->SetTatukLayer(std::make_unique<gk::GkVectorLayer>());
  // A condition on one layer is enough for the whole map to report an active filter. The layer was
  // given a kit layer beforehand, while the tile layer has neither.
  shp->SetScopeCondition(u"AREA > 3");
  EXPECT_TRUE(map->HasActiveFilters());
}

// ----------------------------------------------------------------------------- creating layers

TEST_F(EGISMapDocument, DocumentsOfGISTypesBecomeDocumentLayers) {
  struct Case {
    const char16_t* Type;
    bool Layer;
    TEGISLayerType Kind;
  } cases[] = {{u"shp", true, lt_SHP}, {u"kml", true, lt_KML}, {u"Tif", true, lt_TIFF},
               {u"PNG", true, lt_PNG}, {u"PDF", false, lt_SHP}, {u"SGF", false, lt_SHP}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Type));
    auto map = NewMap();
    TADCObject doc;
    doc.ADC_ID = 42;
    doc.ADC_TYPE = c.Type;
    doc.ADC_NAME = u"Plan";
    TSClass_EGIS_LayerADC* layer = map->PrepareLayerFromDoc(&doc, u"PEN.COLOR=RED");
    EXPECT_EQ(layer != nullptr, c.Layer);
    // A refused document must not leave a half-made layer in the map.
    EXPECT_EQ(map->EGIS_Layers()->Count(), c.Layer ? 1 : 0);
    if (!layer) continue;
    EXPECT_EQ(layer->ADC_ID(), 42u);
    EXPECT_EQ(layer->LayerType(), c.Kind);
    EXPECT_EQ(layer->DisplayName(), u"Plan");
    EXPECT_EQ(layer->LayerBasic()->LayerConfigString(), u"PEN.COLOR=RED");
    EXPECT_TRUE(layer->HasLoadErrors()) << "the document has no file here";
  }
  EXPECT_EQ(NewMap()->PrepareLayerFromDoc(nullptr, u""), nullptr);
}

TEST_F(EGISMapDocument, LayersMadeFromServicesAndFilesCarryTheirParameterTexts) {
  auto map = NewMap();
  TADCObject doc;
  doc.ADC_ID = 5;
  doc.ADC_TYPE = u"jpg";
  doc.ADC_NAME = u"Luftbild";
  // The extent is given as XMin, XMax, YMin, YMax, while the parameter text lists XMIN, YMIN,
  // XMAX, YMAX. 3500500 is therefore the second value here but the third line there.
  auto* placed = map->AddLayerFromDoc(&doc, 25832, TEGISExtent{3500000.125, 3500500, 5800000, 5800400.5}, u"");
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->EPSGCode(), 25832u);
  EXPECT_EQ(placed->SpecialParams()->ParamString(),
            u"XMIN=3500000.125\r\nYMIN=5800000\r\nXMAX=3500500\r\nYMAX=5800400.5");
  EXPECT_FALSE(placed->FOnLayerLoaded) << "a placed document reports to nobody";

  TADCObject url;
  url.ADC_ID = 6;
  url.ADC_TYPE = u"url";
  auto* wms = map->PrepareWMSLayerFromDoc(&url, u"Topographie", u"TK25");
  ASSERT_NE(wms, nullptr);
  EXPECT_EQ(wms->LayerType(), lt_WMS);
  EXPECT_EQ(wms->ADC_ID(), 6u);
  EXPECT_EQ(wms->DisplayName(), u"Topographie");
  EXPECT_EQ(wms->SpecialParams()->ParamString(), u"TK25");
  // The jpg document is refused and adds no layer, which the count of four at the end confirms.
  EXPECT_EQ(map->PrepareWMSLayerFromDoc(&doc, u"x", u"y"), nullptr) << "only URL documents";

  auto* mdb = map->PrepareADOLayer(u"/data/gis.mdb", u"Wells");
  EXPECT_EQ(mdb->LayerType(), lt_MDB);
  EXPECT_EQ(mdb->SpecialParams()->ParamString(),
            u"LAYER=Wells\r\nDIALECT=MSJET\r\nADO=Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/data/gis.mdb");
  // The connection in the ADO line contains equals signs itself. The lookup must still find
  // DIALECT as a line of its own.
  EXPECT_EQ(EGIS_SpecialParamValue(mdb->SpecialParams()->ParamString(), u"DIALECT"), u"MSJET");
  EXPECT_TRUE(mdb->HasLoadErrors()) << "the desktop database engine is not read";

  auto* tms = map->PrepareTMSLayer(u"OSM", u"URL=https://tile.example/{z}/{x}/{y}.png", UseCompleteLoading);
  EXPECT_EQ(tms->LayerType(), lt_TMS);
  EXPECT_EQ(tms->ADC_ID(), 0u);
  EXPECT_EQ(tms->DisplayName(), u"OSM");
  // The placed image, the WMS, the database layer and the tile service.
  EXPECT_EQ(map->EGIS_Layers()->Count(), 4);
}

TEST_F(EGISMapDocument, CrossSectionLayersReferenceTheirDocumentsInOrder) {
  auto map = NewMap();
  TADCObject a, b, pdf;
  a.ADC_ID = 11, a.ADC_TYPE = u"SGF", a.ADC_NAME = u"Schnitt A";
  b.ADC_ID = 12, b.ADC_TYPE = u"sgf", b.ADC_NAME = u"Schnitt B";
  pdf.ADC_TYPE = u"PDF";
  // The documents are passed as B, then A. The references must come out as 12, 11, in the order
  // given and not sorted by id.
  auto* multi = map->PrepareCrossSectionFromMultiDoc({&b, &a});
  ASSERT_NE(multi, nullptr);
  // A layer of several sections takes a general name from the message table, whereas a layer of
  // one section takes the document's name.
  EXPECT_EQ(multi->DisplayName(), GetMessage(4310));
  ASSERT_EQ(multi->CrossSectionRefs()->Count(), 2);
  EXPECT_EQ(multi->CrossSectionRefs()->Ref(0)->ADCID(), 12u);
  EXPECT_EQ(multi->CrossSectionRefs()->Ref(1)->ADCID(), 11u);
  auto* single = map->PrepareCrossSectionFromDoc(&a);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->DisplayName(), u"Schnitt A");
  EXPECT_EQ(map->PrepareCrossSectionFromDoc(&pdf), nullptr);
  EXPECT_EQ(map->EGIS_Layers()->Count(), 2);
}

// A minimal tree node holding a query with the wanted number of sub-queries. The query's name and
// the node's class name differ, so a test can see which of them a layer shows.
class QueryNode : public IEGISQueryNode {
 public:
  explicit QueryNode(int unionQueries, bool sequence) : query_(TS_Stavix::CreateRoot<TSClass_SQQuery>()) {
    query_->SetQueryName(u"Bohrungen");
    query_->TemplateObjID = u"DEMO01LOC0001BH1";
    query_->Queries()->SetExecuteSequence(sequence);
    for (int i = 0; i < unionQueries; ++i)
      query_->Queries()->UnionQueries()->AddClassToCollection(TSClass_SQSingleQuery::StaticClassInfo());
  }
  // The node keeps ownership of the query; the pointer is valid as long as the node lives.
  TSClass_SQQuery* ObjectQueryNeeded() override { return query_.get(); }
  String GetUserClassName() const override { return u"Alle Bohrungen"; }

 private:
  StavixPtr<TSClass_SQQuery> query_;
};

// Two sub-queries that are not run as a sequence are refused with error 4858, which names the
// query, and the map stays without layers. One sub-query is accepted.
TEST_F(EGISMapDocument, AQueryOfSeveralSubQueriesIsNoLayer) {
  auto map = NewMap();
  QueryNode several(2, false);
  try {
    map->PrepareStavixQueryLayerFromSOMNode(several);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 4858);
    EXPECT_NE(e.Message().find(u"Bohrungen"), String::npos);
  }
  EXPECT_EQ(map->EGIS_Layers()->Count(), 0);

  QueryNode one(1, false);
  TSClass_EGIS_LayerQuery* layer = map->PrepareStavixQueryLayerFromSOMNode(one);
  ASSERT_NE(layer, nullptr);
  // The layer is named after the node, not after the query "Bohrungen", which keeps its own name
  // inside the layer.
  EXPECT_EQ(layer->DisplayName(), u"Alle Bohrungen");
  EXPECT_EQ(layer->TemplateObjID(), u"DEMO01LOC0001BH1");
  EXPECT_EQ(layer->SQQuery()->QueryName(), u"Bohrungen");
  EXPECT_EQ(layer->SQQuery()->Queries()->UnionQueries()->Count(), 1);
  EXPECT_EQ(map->EGIS_Layers()->Count(), 1) << "a layer that failed without a map view stays";
}

// ----------------------------------------------------------------------------- extent and database

TEST_F(EGISMapDocument, WebLayersNeverCountForTheProjectedExtent) {
  auto map = NewMap();
  auto* wms = AddLayer<TSClass_EGIS_LayerADC>(*map, u"WMS", lt_WMS);
  auto* tms = AddLayer<TSClass_EGIS_LayerADC>(*map, u"TMS", lt_TMS);
  // Both web layers get a kit layer with a real extent of 0 to 10. If they counted, that box would
  // be the answer; instead the whole world is returned, as when no layer has an extent.
  for (auto* l : {wms, tms}) {
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetExtent({0, 0, 10, 10});
    l->SetTatukLayer(std::move(kit));
  }
  const gk::GkExtent world = gk::GkExtent::World();
  gk::GkExtent e = map->ProjectedExtent();
  EXPECT_EQ(e.XMin, world.XMin);
  EXPECT_EQ(e.YMax, world.YMax);

  // The result encloses both boxes: XMin is the smaller of 10 and 5, YMin of 20 and 25, XMax the
  // larger of 30 and 20, YMax of 40 and 50, which gives 5, 20, 30, 50.
  for (const auto& [name, box] : {std::pair{u"A", gk::GkExtent{10, 20, 30, 40}}, {u"B", {5, 25, 20, 50}}}) {
    auto* shp = AddLayer<TSClass_EGIS_LayerADC>(*map, name, lt_SHP);
    auto kit = std::make_unique<gk::GkVectorLayer>();
    kit->SetExtent(box);
    shp->SetTatukLayer(std::move(kit));
  }
  // A layer without a kit layer has no extent to offer. It must be passed over without changing
  // the result.
  AddLayer<TSClass_EGIS_LayerADC>(*map, u"no kit layer", lt_SHP);
  e = map->ProjectedExtent();
  EXPECT_EQ(e.XMin, 5);
  EXPECT_EQ(e.YMin, 20);
  EXPECT_EQ(e.XMax, 30);
  EXPECT_EQ(e.YMax, 50);
}

TEST_F(EGISMapDocument, TheDatabaseIsTheDocumentsElseTheCurrentOne) {
  auto map = NewMap();
  EXPECT_EQ(map->DataBase(), nullptr);
  EXPECT_TRUE(map->IsReadOnly()) << "a map without document is read-only";
  // These are made-up addresses that serve just to tell the two databases apart. They may be
  // compared but never dereferenced, so the calls in this test must not reach into a database.
  auto* current = reinterpret_cast<TPJO_Database*>(0x1000);
  auto* documents = reinterpret_cast<TPJO_Database*>(0x2000);
  map->SetCurrentDB(current);
  EXPECT_EQ(map->DataBase(), current);
  TADCObject doc;
  doc.ADC_DB = documents;
  doc.ADC_PRJID = u"DEMO01";
  map->SetCurrentMapADC(&doc);
  // The current database is still set, but the database of the map's document takes precedence.
  EXPECT_EQ(map->DataBase(), documents);
  EXPECT_FALSE(map->IsReadOnly());
  doc.SetReadOnlyFlag(true);
  EXPECT_TRUE(map->IsReadOnly());
  EXPECT_EQ(map->GetParentProjectID(), u"DEMO01");
  // The inventory id alone makes this a document of the database. The project id is still DEMO01,
  // yet the map no longer reports it.
  doc.ADC_INVID = u"DATABASE";
  EXPECT_EQ(map->GetParentProjectID(), u"") << "a database document belongs to no project";
  // The copy is made by the class system and must carry the current database along.
  auto copy = map->CreateCopy();
  EXPECT_EQ(static_cast<TSClass_EGIS_Map*>(copy.get())->CurrentDB(), current);
}

}  // namespace
