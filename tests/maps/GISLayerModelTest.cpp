// The GIS layer model: layer kinds and their tables, the stored settings with
// the program-data macro, enumerations of the layer collection by kind,
// field values with their maximum rules, selection through a map, the
// completion of a build, file layers through the kit and the QGIS project
// description read back by xmllint and libxml2.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "MapsTestSupport.h"
#include "core/StavixStream.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_XMLDocument.h"
#include "maps/GK_FileLayer.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISLayers.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
using namespace stavix::mapstest;
namespace fs = std::filesystem;

namespace {

// A map for the layers: a persistent object with a layer collection that
// answers as a map with a viewer whose screen is the map (zoom 1).
class TestGISMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(TestGISMap, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    // Child slot 1 holds the layer collection. MapLayers reads the same number, so the two must
    // change together.
    InitStavixClass<TSClass_EGIS_Layers>(1);
  }
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
  bool HasGISView() const override { return true; }
  bool IsScreenDumpMap() const override { return ScreenDump; }
  bool SelectionModeIsNew() const override { return NewSelection; }
  TEGISScreenPoint MouseDownPosition() const override { return MouseDown; }
  TEGISScreenRect MouseRect() const override { return Rect; }
  // The viewer takes ownership of the kit layer. The model's layer then refers to an object it
  // does not own, which the placeholder test checks by comparing pointers.
  void AddLayerToViewer(std::unique_ptr<gk::GkLayer> layer) override { Viewer.push_back(std::move(layer)); }
  void UpdateViewer() override { ++Updates; }
  double ViewerZoom() const override { return Zoom; }
  void SetViewerZoom(double z) override { Zoom = z; }
  void CenterViewer(const gk::GkPoint& p) override { Center = p; }
  // Sets a fixed zoom whatever the extent, so that the factor ZoomToShape applies afterwards can
  // be checked: 2 * 0.8 = 1.6.
  void SetVisibleExtent(const gk::GkExtent& e) override {
    Visible = e;
    Zoom = 2;  // what the viewer's zoom becomes for the extent
  }

  // The overrides above answer from these public fields, so a test can change the state of the map
  // between two calls.
  bool ScreenDump = false;
  bool NewSelection = true;
  TEGISScreenPoint MouseDown;
  TEGISScreenRect Rect;
  std::vector<std::unique_ptr<gk::GkLayer>> Viewer;
  int Updates = 0;
  double Zoom = 1;
  // Starts away from the coordinates used in the tests, so a centring call that did not happen
  // shows up.
  gk::GkPoint Center{-1, -1, 0};
  gk::GkExtent Visible;
};
STAVIX_IMPLEMENT_CLASS(TestGISMap, TS_Stavix)

// A map without a viewer: it answers every question of the map as the
// defaults do.
class ViewlessGISMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(ViewlessGISMap, TS_Stavix)
 public:
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_EGIS_Layers>(1);
  }
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
};
STAVIX_IMPLEMENT_CLASS(ViewlessGISMap, TS_Stavix)

TSClass_EGIS_LayerElementarVector* AddVectorLayer(TSClass_EGIS_Layers& layers, const String& name,
                                                  TEGISLayerType kind) {
  // The class is the vector one whatever the kind. The kind goes into the settings alone, which is
  // why tests can also use this for TIFF and WMS entries.
  auto* l = static_cast<TSClass_EGIS_LayerElementarVector*>(
      layers.AddClassToCollection(TSClass_EGIS_LayerElementarVector::StaticClassInfo()));
  l->SetDisplayName(name);
  l->LayerBasic()->SetLayerType(kind);
  return l;
}

// A kit layer of points with a NAME field holding the texts in order.
std::unique_ptr<gk::GkVectorLayer> PointLayer(const std::vector<String>& names) {
  auto v = std::make_unique<gk::GkVectorLayer>();
  v->AddField(u"NAME", gk::GkFieldType::String, 20, 0);
  double x = 0;
  for (const String& n : names) {
    gk::GkShape& s = v->CreateShape(gk::GkShapeKind::Point);
    // The points lie at (0,0), (1,10), (2,20) and so on, and their uids count from 1, so uid 2 is
    // the point at (1,10). The selection and zoom tests rely on these positions.
    s.AddPoint({x, 10 * x, 0});
    s.SetField(u"NAME", Variant::FromString(n));
    x += 1;
  }
  // Brings the extent up to date after the points were added one by one.
  v->RecalcExtent();
  return v;
}

std::vector<String> Values(const std::vector<TEGISFieldValue>& list) {
  std::vector<String> r;
  for (const auto& v : list) r.push_back(v.Value);
  return r;
}

// Gives each test a program-data folder of its own, named after the process id, and a
// configuration that points to it. The macro in stored texts and file names stands for this
// folder.
class GISLayerModel : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    root_ = fs::temp_directory_path() / ("stavix_glayer_" + std::to_string(::getpid()));
    // Creates the root folder along with its CGMLIB subfolder.
    fs::create_directories(root_ / "CGMLIB");
    CreateStavixConfig(FromUtf8(root_.string() + "/"));
  }
  void TearDown() override {
    FreeStavixConfig();
    // With an error code the removal does not throw, so a folder that cannot be deleted does not
    // fail the test.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  StavixPtr<TestGISMap> NewMap() { return TS_Stavix::CreateRoot<TestGISMap>(); }
  fs::path root_;
};

}  // namespace

// Maps document type texts to layer kinds. Case is ignored, and a text that is not in the table,
// such as tiff or an empty one, gives lt_SHP.
TEST_F(GISLayerModel, DocumentTypesGiveLayerKinds) {
  struct Case {
    const char16_t* Type;
    TEGISLayerType Kind;
  } cases[] = {{u"url", lt_WMS}, {u"URL", lt_WMS}, {u"tif", lt_TIFF}, {u"DXF", lt_SHP}, {u"", lt_SHP},
               {u"shp", lt_SHP}, {u"Ecw", lt_ECW}, {u"mdb", lt_MDB},  {u"PNG", lt_PNG}, {u"kml", lt_KML},
               {u"sgf", lt_StavixSGF}, {u"tiff", lt_SHP}};
  auto basic = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
  for (const Case& c : cases) {
    // Sets another kind before the call, so the fallback rows show that lt_SHP is really assigned
    // and not left over from the row before.
    basic->SetLayerType(lt_PNG);
    basic->SetLayerTypeByADCType(c.Type);
    EXPECT_EQ(basic->LayerType(), c.Kind) << ToUtf8(c.Type);
  }
}

TEST_F(GISLayerModel, ShortDescriptionsAndKindSets) {
  auto basic = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
  struct Case {
    TEGISLayerType Kind;
    const char16_t* Text;
  } cases[] = {{lt_SHP, u"(SHP)"}, {lt_StavixQuery, u"(Query)"}, {lt_StavixSGF, u"(Cross Section)"},
               {lt_TIFF, u"(TIFF)"}, {lt_TMS, u"(TMS)"}, {lt_DNG, u""}, {lt_CSV, u""}, {lt_MIF, u""}, {lt_KML, u""}};
  // Kinds without a text of their own give an empty description, not a generic one.
  for (const Case& c : cases) {
    basic->SetLayerType(c.Kind);
    EXPECT_EQ(basic->LayerTypeShortDescription(), c.Text) << int(c.Kind);
  }
  EXPECT_TRUE(VectorLayerTypes.Contains(lt_MDB));
  EXPECT_TRUE(VectorLayerTypes.Contains(lt_CSV));
  EXPECT_FALSE(VectorLayerTypes.Contains(lt_TIFF));
  // A number outside the set is answered with false and needs no range check by the caller.
  EXPECT_FALSE(VectorLayerTypes.Contains(200));
  EXPECT_TRUE(FileLayerTypes.Contains(lt_KML));
  EXPECT_FALSE(FileLayerTypes.Contains(lt_WMS));
}

// Covers the values of fresh settings and then a round trip through a stream, with values that
// differ from the defaults so that a setting lost on the way is noticed.
TEST_F(GISLayerModel, NewSettingsHaveTheirDefaultsAndSurviveTheStream) {
  auto basic = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
  EXPECT_EQ(basic->LayerType(), lt_SHP);
  EXPECT_TRUE(basic->Active());
  EXPECT_TRUE(basic->LegendExpanded());
  EXPECT_EQ(basic->Transparency(), 100);
  EXPECT_TRUE(basic->ObjectsSelectable());
  EXPECT_FALSE(basic->UseForDigitize());
  EXPECT_TRUE(basic->LabelsOnTop());
  EXPECT_EQ(basic->CodePage(), 0u);
  // The two child objects exist from the start; callers need not create them.
  ASSERT_NE(basic->DigitizeObject(), nullptr);
  ASSERT_NE(basic->QuickSearchParams(), nullptr);
  EXPECT_EQ(basic->QuickSearchParams()->SearchField(), u"SHORTNAME");
  EXPECT_EQ(basic->GetUserClassName(), u"Layer properties");

  // A stored layer keeps its settings and knows it was read from a stream.
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  EXPECT_FALSE(layer->FLoadedFromStream);
  layer->SetDisplayName(u"Wells");
  layer->LayerBasic()->SetTransparency(40);
  layer->LayerBasic()->SetActive(false);
  TMemoryStream s;
  layer->SaveStavixClassToStream(s);
  // Saving leaves the position behind the written data, so it has to go back to the start before
  // loading.
  s.SetPosition(0);
  auto again = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  again->LoadStavixClassFromStream(s);
  // BuildLayer treats stored and new layers differently on failure, and this flag is how it tells
  // them apart.
  EXPECT_TRUE(again->FLoadedFromStream);
  EXPECT_EQ(again->DisplayName(), u"Wells");
  EXPECT_EQ(again->GetUserClassName(), u"Wells");
  EXPECT_EQ(again->LayerBasic()->Transparency(), 40);
  EXPECT_FALSE(again->Active());
}

// Checks that stored parameter texts do not depend on where the program-data folder lies: the
// folder is replaced by a macro on storing and put back on reading.
TEST_F(GISLayerModel, ParameterTextsStoreTheProgramDataFolderAsMacro) {
  auto basic = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
  const String root = FromUtf8(root_.string());
  const String text = u"Symbol=" + root + u"/CGMLIB/well.cgm\r\nPattern=" + root + u"/x.bmp";
  // The folder occurs twice, and both places must be replaced. The separator after it stays in the
  // stored text, so the macro stands for the folder without its trailing slash.
  basic->SetLayerConfigString(text);
  EXPECT_EQ(basic->StoredLayerConfigString(),
            u"Symbol=$%STAVIXROOT$/CGMLIB/well.cgm\r\nPattern=$%STAVIXROOT$/x.bmp");
  EXPECT_EQ(basic->LayerConfigString(), text);

  // The escaped symbol folder of a Windows-style configuration is stored
  // plain; a single-backslash folder is stored unchanged apart from the macro.
  const String pd = u"C:\\Prog\\";
  const String cgm = u"C:\\Prog\\CGMLIB\\";
  // After C++ unescaping this holds four backslashes at each separator, where cgm above holds one.
  const String escaped = u"C:\\\\\\\\Prog\\\\\\\\CGMLIB\\\\\\\\";
  EXPECT_EQ(LayerConfigToStored(u"S=" + escaped + u"a.cgm", pd, cgm), u"S=$%STAVIXROOT$\\CGMLIB\\a.cgm");
  EXPECT_EQ(LayerConfigToStored(u"S=" + cgm + u"a.cgm", pd, cgm), u"S=$%STAVIXROOT$\\CGMLIB\\a.cgm");
  // Reading back gives the escaped form. A text that came in with single backslashes is therefore
  // not returned as it was: both forms are stored alike, and the stored text does not tell which
  // one it came from.
  EXPECT_EQ(LayerConfigFromStored(u"S=$%STAVIXROOT$\\CGMLIB\\a.cgm", pd, cgm), u"S=" + escaped + u"a.cgm");
}

// Follows the settings in both directions: AssignLayerParams writes them to the kit layer, and
// GetLayerParamsFromGIS takes the kit's values back.
TEST_F(GISLayerModel, SettingsGoToTheKitLayerAndBack) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  layer->SetDisplayName(u"Wells");
  TSClass_EGIS_LayerBasic* b = layer->LayerBasic();
  b->SetLayerConfigString(u"Color=red\r\nSize=3");
  b->SetLegendExpanded(false);
  b->SetTransparency(60);
  b->SetCodePage(1252);
  // Called without a kit layer, this must simply return; the settings wait until a layer is there.
  layer->AssignLayerParams();  // nothing without a kit layer
  layer->SetTatukLayer(PointLayer({u"A"}));
  layer->AssignLayerParams();
  gk::GkLayer* kit = layer->TatukLayer();
  // Parameter names are found without regard to case: the text says Size, the lookup size.
  EXPECT_EQ(kit->Param(u"size"), u"3");
  // The flag turns round on the way: a legend that is not expanded is a collapsed kit layer.
  EXPECT_TRUE(kit->Collapsed());
  EXPECT_EQ(kit->Transparency(), 60);
  EXPECT_EQ(kit->CodePage(), 1252u);
  EXPECT_EQ(kit->Caption(), u"Wells");

  kit->SetParam(u"Size", u"5");
  kit->SetCaption(u"Boreholes");
  kit->SetActive(false);
  // Overwrites the model's name, active state and parameter text with what the kit layer holds
  // now.
  layer->GetLayerParamsFromGIS();
  EXPECT_EQ(layer->DisplayName(), u"Boreholes");
  EXPECT_FALSE(layer->Active());
  EXPECT_NE(b->LayerConfigString().find(u"Size=5"), String::npos);
}

// Fills the collection with mixed kinds and checks which layers the enumerations pick, in
// collection order, and that they notice layers added while they run.
TEST_F(GISLayerModel, EnumerationsSelectByKindAndVisitAppendedItems) {
  auto map = NewMap();
  TSClass_EGIS_Layers& layers = *map->MapLayers();
  EXPECT_EQ(layers.TopVectorLayer(), nullptr);
  for (auto [name, kind] : std::vector<std::pair<const char16_t*, TEGISLayerType>>{
           {u"tif", lt_TIFF}, {u"shp", lt_SHP}, {u"query", lt_StavixQuery}, {u"mdb", lt_MDB},
           {u"sgf", lt_StavixSGF}, {u"csv", lt_CSV}, {u"wms", lt_WMS}})
    AddVectorLayer(layers, name, kind);
  // MoveNext has to come before the first Current. The enumerator is taken by value, so the
  // caller's one is not advanced.
  auto names = [](auto e) {
    std::vector<String> r;
    while (e.MoveNext()) r.push_back(e.Current()->DisplayName());
    return r;
  };
  EXPECT_EQ(names(layers.VectorLayers()), (std::vector<String>{u"shp", u"query", u"mdb", u"sgf", u"csv"}));
  EXPECT_EQ(names(layers.CrossSectionLayers()), std::vector<String>{u"sgf"});
  EXPECT_EQ(names(layers.StavixQueryLayers()), std::vector<String>{u"query"});
  // The top layer is the last vector layer of the collection. That is csv, since wms comes after
  // it but is not a vector kind.
  EXPECT_EQ(layers.TopVectorLayer()->DisplayName(), u"csv");

  std::vector<String> visited;
  for (TSClass_EGIS_LayerElementar* l : layers.CrossSectionLayers()) {
    visited.push_back(l->DisplayName());
    // Appends just once, on the first visit; appending on every visit would keep the loop running,
    // because the enumeration also reaches new items.
    if (visited.size() == 1) AddVectorLayer(layers, u"sgf2", lt_StavixSGF);
  }
  EXPECT_EQ(visited, (std::vector<String>{u"sgf", u"sgf2"}));
}

// Covers condition, uniqueness and maximum of the value list. Empty values are not listed in any
// of the rows, but an empty first value matters when the maximum is 0.
TEST_F(GISLayerModel, FieldValuesFollowTheMaximumRules) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  std::vector<TEGISFieldValue> list;
  layer->GetFieldValues(u"NAME", list, false);  // no kit layer: nothing
  EXPECT_TRUE(list.empty());

  layer->SetTatukLayer(PointLayer({u"", u"B1", u"A", u"B1", u"C"}));
  struct Case {
    const char16_t* Condition;
    bool Unique;
    // With -1 there is no limit, and a positive number ends the list after that many values:
    // unique with 2 gives B1 and A. With 0 the first walked value decides: if it is empty, the
    // list stays empty, otherwise the walk goes on to the end.
    int32_t Maximum;
    std::vector<String> Expected;
  } cases[] = {
      {u"", false, -1, {u"B1", u"A", u"B1", u"C"}},
      {u"", true, -1, {u"B1", u"A", u"C"}},
      {u"", false, 0, {}},       // the first shape's value is empty: stop there
      {u"", false, 1, {u"B1"}},  // the first non-empty value
      {u"", true, 2, {u"B1", u"A"}},
      {u"NAME LIKE 'B%'", false, -1, {u"B1", u"B1"}},
      {u"NAME <> 'B1' AND NAME >= 'B'", false, -1, {u"C"}},
      {u"NAME = ", false, -1, {}},  // a condition that does not parse matches nothing
      // shapes outside the condition are not walked: the first walked value is not empty
      {u"NAME >= 'B'", false, 0, {u"B1", u"B1", u"C"}},
  };
  for (const Case& c : cases) {
    // The same list is passed in for each row and must hold that row's values alone, so the call
    // replaces what was there.
    layer->GetFieldValues(u"NAME", c.Condition, list, c.Unique, c.Maximum, false);
    EXPECT_EQ(Values(list), c.Expected) << ToUtf8(c.Condition) << " max " << c.Maximum;
  }
  // Maximum 0 walks all shapes when the first value is not empty.
  auto other = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  other->SetTatukLayer(PointLayer({u"X", u"", u"Y"}));
  // X comes first and is not empty, so the walk continues past the empty second shape and finds Y.
  other->GetFieldValues(u"NAME", u"", list, false, 0, true);
  ASSERT_EQ(Values(list), (std::vector<String>{u"X", u"Y"}));
  // The second entry belongs to the third shape, since the empty one between them was skipped.
  // List positions are therefore not shape uids.
  EXPECT_EQ(list[1].Shape->Uid(), 3);
  // Unique values compare as texts do, ignoring the case of ASCII letters.
  auto cased = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  cased->SetTatukLayer(PointLayer({u"B1", u"b1", u"\u00c4", u"\u00e4"}));
  // b1 is dropped as a repeat of B1, while both umlauts stay, because case is ignored for ASCII
  // letters alone.
  cased->GetFieldValues(u"NAME", u"", list, true, -1, false);
  EXPECT_EQ(Values(list), (std::vector<String>{u"B1", u"\u00c4", u"\u00e4"}));
}

TEST_F(GISLayerModel, FieldNamesSkipDeletedFields) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  auto kit = PointLayer({u"A"});
  kit->AddField(u"DEPTH", gk::GkFieldType::Float, 10, 2);
  kit->AddField(u"OLD", gk::GkFieldType::String, 10, 0);
  // Index 2 is OLD, after NAME at 0 and DEPTH at 1.
  kit->DeleteField(2);
  layer->SetTatukLayer(std::move(kit));
  std::vector<TEGISFieldName> names;
  layer->GetFieldNames(names, lo_TatukField);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1].Name, u"DEPTH");
  // FieldIndex is the field's index in the kit layer, so it can be used for access there.
  EXPECT_EQ(names[1].FieldIndex, 1);
  // Field names are matched without regard to case, and a deleted field counts as missing.
  EXPECT_TRUE(layer->HasField(u"depth"));
  EXPECT_FALSE(layer->HasField(u"OLD"));
  EXPECT_EQ(layer->GetFieldNameList(), (std::vector<String>{u"NAME", u"DEPTH"}));
}

namespace {

// A vector layer whose object ids are in NAME and whose list follows the
// shapes' selected state.
class IdLayer : public TSClass_EGIS_LayerElementarVector {
  STAVIX_CLASS(IdLayer, TSClass_EGIS_LayerElementarVector)
 public:
  String GetObjIDFieldname() const override { return u"NAME"; }
  // Takes the id of a deselected shape off the list. Adding ids is left to the selecting code, and
  // a call without a shape is merely counted.
  void ShapeSelectionChanged(gk::GkShape* shape) override {
    ++Changes;
    if (shape && !shape->Selected()) {
      auto& ids = SelectedObjectIDsRef();
      ids.erase(std::remove(ids.begin(), ids.end(), shape->GetField(u"NAME").AsString()), ids.end());
    }
  }
  int Changes = 0;
};
STAVIX_IMPLEMENT_CLASS(IdLayer, TSClass_EGIS_LayerElementarVector)

}  // namespace

// Goes through single click, rectangle, adding to the selection and an inactive layer in one
// sequence. The steps build on each other: the ids left by one are the starting point of the next,
// so their order matters.
TEST_F(GISLayerModel, SelectionThroughTheMap) {
  auto map = NewMap();
  auto* layer = static_cast<IdLayer*>(map->MapLayers()->AddClassToCollection(IdLayer::StaticClassInfo()));
  layer->SetDisplayName(u"Wells");
  layer->SetTatukLayer(PointLayer({u"W1", u"W2", u"W3"}));
  gk::GkVectorLayer* kit = layer->TatukVectorLayer();

  // A deselecting call on an unlisted id still lists it first.
  layer->SelectShape(*kit->ShapeByUid(1), false);
  EXPECT_EQ(layer->SelectedObjectIDs(), std::vector<String>{u"W1"});
  layer->DeselectAll();
  EXPECT_TRUE(layer->SelectedObjectIDs().empty());

  // A click at (1, 10) finds the second point and selects it.
  map->MouseDown = {1, 10};
  // The position comes from the map's MouseDownPosition, not from the argument, which is null
  // here.
  layer->OnDoSelect(nullptr);
  EXPECT_EQ(layer->SelectedObjectIDs(), std::vector<String>{u"W2"});
  EXPECT_TRUE(kit->ShapeByUid(2)->Selected());
  // A rectangle over the first two: the new selection replaces the old one
  // and takes both.
  map->Rect = {-1, -1, 2, 11};
  // The rectangle reaches from -1 to 2 in x and from -1 to 11 in y. It covers (0,0) and (1,10),
  // but not (2,20).
  layer->OnDoSelectRect(nullptr);
  EXPECT_EQ(layer->SelectedObjectIDs(), (std::vector<String>{u"W1", u"W2"}));
  EXPECT_TRUE(kit->ShapeByUid(1)->Selected());
  EXPECT_FALSE(kit->ShapeByUid(3)->Selected());
  // Counts the notifications since the layer was created, not just those of the rectangle.
  EXPECT_EQ(layer->Changes, 3);
  // Adding to the selection (not a new one): a click on a selected shape
  // switches it off, and the layer takes its id from the list.
  map->NewSelection = false;
  map->MouseDown = {0, 0};
  // The click hits (0,0), which is W1. W2 stays selected because the map no longer reports a new
  // selection.
  layer->OnDoSelect(nullptr);
  EXPECT_FALSE(kit->ShapeByUid(1)->Selected());
  EXPECT_EQ(layer->SelectedObjectIDs(), std::vector<String>{u"W2"});
  map->NewSelection = true;

  // An inactive kit layer cannot be selected in.
  kit->SetActive(false);
  map->MouseDown = {2, 20};
  layer->OnDoSelect(nullptr);
  EXPECT_FALSE(kit->ShapeByUid(3)->Selected());
}

TEST_F(GISLayerModel, AFailedStoredLayerKeepsAPlaceholder) {
  auto map = NewMap();
  TSClass_EGIS_Layers& layers = *map->MapLayers();
  auto* stored = static_cast<TSClass_EGIS_LayerElementar*>(
      layers.AddClassToCollection(TSClass_EGIS_LayerElementar::StaticClassInfo()));
  stored->SetDisplayName(u"Lost");
  // Set by hand to make the layer count as stored, without going through a stream.
  stored->FLoadedFromStream = true;
  int loaded = 0;
  stored->FOnLayerLoaded = [&](TSClass_EGIS_LayerElementar* l) {
    EXPECT_EQ(l, stored);
    ++loaded;
  };
  stored->BuildLayer(UseCompleteLoading);
  // The callback runs once although the build failed, so whoever waits for the layer is still
  // told.
  EXPECT_EQ(loaded, 1);
  ASSERT_TRUE(stored->HasLoadErrors());
  EXPECT_EQ(stored->ErrorText(), u"The layer Lost could not be created.");
  ASSERT_EQ(map->Viewer.size(), 1u);
  // The placeholder is an empty vector layer that then takes the settings.
  auto* placeholder = dynamic_cast<gk::GkVectorLayer*>(map->Viewer[0].get());
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->ShapeCount(), 0u);
  EXPECT_EQ(placeholder->Caption(), u"Lost");
  // Viewer and model refer to the same object, the viewer as its owner.
  EXPECT_EQ(stored->TatukLayer(), map->Viewer[0].get());
  EXPECT_EQ(map->Updates, 1);

  // A new layer that fails gets no placeholder; an inactive layer of a
  // screen-dump map is not built at all.
  auto* fresh = static_cast<TSClass_EGIS_LayerElementar*>(
      layers.AddClassToCollection(TSClass_EGIS_LayerElementar::StaticClassInfo()));
  fresh->SetDisplayName(u"Lost");  // the build makes the names unique
  fresh->BuildLayer(UseThreadLoading);
  EXPECT_TRUE(fresh->HasLoadErrors());
  // The name is made unique before the outcome of the build is known, so a failed layer is renamed
  // too.
  EXPECT_NE(fresh->DisplayName(), u"Lost");
  // Still the one placeholder from before; the new layer added nothing.
  EXPECT_EQ(map->Viewer.size(), 1u);
  map->ScreenDump = true;
  auto* idle = static_cast<TSClass_EGIS_LayerElementar*>(
      layers.AddClassToCollection(TSClass_EGIS_LayerElementar::StaticClassInfo()));
  idle->SetActive(false);
  idle->BuildLayer(UseCompleteLoading);
  // No error, because the build ended before it tried anything. The same class without this
  // shortcut reports one above.
  EXPECT_FALSE(idle->HasLoadErrors());

  // Without a viewer the layer keeps its placeholder.
  auto viewless = TS_Stavix::CreateRoot<ViewlessGISMap>();
  auto* kept = static_cast<TSClass_EGIS_LayerElementar*>(
      viewless->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerElementar::StaticClassInfo()));
  kept->SetDisplayName(u"Kept");
  kept->FLoadedFromStream = true;
  kept->BuildLayer(UseCompleteLoading);
  // Fetched before the release, so that the pointer handed out can be compared with the one the
  // layer used.
  gk::GkLayer* const kit = kept->TatukLayer();
  // Without a viewer to take it over, the model's layer still owns the kit layer and can hand that
  // ownership to the caller.
  std::unique_ptr<gk::GkLayer> owned = kept->ReleaseTatukLayer();
  ASSERT_NE(owned, nullptr);
  EXPECT_EQ(owned.get(), kit);
  EXPECT_EQ(owned->Caption(), u"Kept");
}

// Renaming a layer in its settings and refreshing the settings' node shows
// the new name at the layer's node, whose caption is that name.
TEST_F(GISLayerModel, RefreshingTheSettingsRefreshesTheLayersNode) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  layer->SetDisplayName(u"Roads");
  TSE_MemoryTreeViewHandler view;
  layer->TreeViewUI_AddRootClassTree(&view);
  TSE_TreeNode* node = view.Root.FirstChild();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->Caption, u"Roads");
  layer->LayerBasic()->SetDisplayName(u"Streets");
  // The refresh is called on the settings object, not on the layer, and still has to reach the
  // layer's node.
  layer->LayerBasic()->TreeViewUI_RefreshNodeName();
  EXPECT_EQ(node->Caption, u"Streets");
  // The view was declared after the layer and is destroyed before it, so the layer must let go of
  // the view here.
  layer->TreeViewUI_ClearConnection();
}

TEST_F(GISLayerModel, FileLayersOpenLocalFilesOnly) {
  // KML and MIF layers are built through the kit like the other file kinds.
  auto source = PointLayer({u"W1", u"W2"});
  // Gives the points a coordinate system before they are written; KML coordinates are WGS 84 by
  // its standard.
  source->SetCS(gk::GkCSByEPSG(4326));
  for (const char* ext : {"kml", "mif", "shp"}) {
    const fs::path file = root_ / (std::string("wells.") + ext);
    gk::GkWriteVectorFile(*source, FromUtf8(file.string()));
    std::vector<String> errors;
    // The first letter is enough to tell the three extensions apart.
    const TEGISLayerType kind = ext[0] == 'k' ? lt_KML : ext[0] == 'm' ? lt_MIF : lt_SHP;
    auto layer = CreateFileKitLayer(kind, FromUtf8(file.string()), u"Wells", errors);
    // The message is read after a check for an empty list, since back() on an empty vector is
    // undefined.
    ASSERT_NE(layer, nullptr) << ext << " " << (errors.empty() ? "" : ToUtf8(errors.back()));
    ASSERT_TRUE(layer->IsVector());
    EXPECT_EQ(static_cast<gk::GkVectorLayer*>(layer.get())->ShapeCount(), 2u) << ext;
  }
  // A name built from the macro resolves inside the program-data folder.
  EXPECT_EQ(ResolveLayerFileName(u"$%STAVIXROOT$wells.shp"), FromUtf8((root_ / "wells.shp").string()));
  // A name that climbs out of the program-data folder gives an empty result. In file names the
  // macro includes the trailing slash, unlike in the parameter texts.
  EXPECT_EQ(ResolveLayerFileName(u"$%STAVIXROOT$../elsewhere/wells.shp"), u"");
  // Stored names are used as stored; /vsi names and addresses are refused.
  EXPECT_EQ(ResolveLayerFileName(u"/data/maps/wells.shp"), u"/data/maps/wells.shp");
  // Names under /vsi belong to GDAL's virtual file systems, which can read from the network or
  // from archives, so they do not count as local files.
  EXPECT_EQ(ResolveLayerFileName(u"/vsicurl/http://example.org/a.shp"), u"");
  EXPECT_EQ(ResolveLayerFileName(u"https://example.org/a.shp"), u"");

  std::vector<String> errors;
  EXPECT_EQ(CreateFileKitLayer(lt_SHP, u"/vsizip/a.zip/a.shp", u"Zip", errors), nullptr);
  // A refused name and a file that does not exist both leave two messages, the general one with
  // the layer's name first.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], u"The layer Zip could not be created.");
  errors.clear();
  EXPECT_EQ(CreateFileKitLayer(lt_SHP, FromUtf8((root_ / "missing.shp").string()), u"Missing", errors), nullptr);
  EXPECT_EQ(errors.size(), 2u);
  errors.clear();
  // WMS is not a file kind, so the call ends with a single message.
  EXPECT_EQ(CreateFileKitLayer(lt_WMS, u"http://example.org/wms", u"Web", errors), nullptr);
  EXPECT_EQ(errors.size(), 1u);
}

namespace {

// Gives xmllint's exit code, 127 when the program could not be started and -1 when it did not end
// normally. A missing xmllint thus fails the test instead of passing it.
int RunXmllint(const fs::path& file) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execlp("xmllint", "xmllint", "--noout", file.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

xmlNode* Child(xmlNode* n, const char* name) {
  // Finds the first child element of that name. A null node gives null, so calls can be nested
  // without a check at each level.
  for (xmlNode* c = n ? n->children : nullptr; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(c->name)) == name) return c;
  return nullptr;
}

std::string AttrOf(xmlNode* n, const char* name) {
  String v;
  // A missing attribute or node gives a text of its own, which keeps it apart from an attribute
  // that is present but empty.
  return n && XmlAttributeValue(n, name, v) ? ToUtf8(v) : std::string("<none>");
}

}  // namespace

// Writes a project with a vector and a raster layer to a file, lets xmllint judge its form, then
// parses it again and checks the values a reader would get.
TEST_F(GISLayerModel, QGISDescriptionIsWellFormedAndReadsBack) {
  auto map = NewMap();
  // The name contains characters that XML must escape; after parsing it has to read the same
  // again.
  TSClass_EGIS_LayerElementarVector* wells = AddVectorLayer(*map->MapLayers(), u"Wells & <Pits>", lt_SHP);
  auto kit = PointLayer({u"W1"});
  kit->SetCS(gk::GkCSByEPSG(31467));
  // Set on the kit layer alone. The 128 expected further down comes from this 50, not from the
  // layer's settings.
  kit->SetTransparency(50);
  wells->SetTatukLayer(std::move(kit));
  TSClass_EGIS_LayerElementarVector* raster = AddVectorLayer(*map->MapLayers(), u"Ortho", lt_TIFF);
  raster->SetActive(false);

  XmlDocPtr doc(xmlNewDoc(reinterpret_cast<const xmlChar*>("1.0")));
  xmlNode* qgis = xmlNewNode(nullptr, reinterpret_cast<const xmlChar*>("qgis"));
  xmlDocSetRootElement(doc.get(), qgis);
  xmlNode* legend = XmlAddElement(qgis, u"legend");
  xmlNode* project = XmlAddElement(qgis, u"projectlayers");
  // The casts give both entries the same base type, which the braced list needs.
  for (TSClass_EGIS_LayerElementar* l : {static_cast<TSClass_EGIS_LayerElementar*>(wells),
                                         static_cast<TSClass_EGIS_LayerElementar*>(raster)}) {
    l->ExportQGS_Legend(legend);
    l->ExportQGS_LayerDescription(project);
  }
  const fs::path file = root_ / "map.qgs";
  {
    // The inner block closes the file, so its text is fully written before xmllint opens it.
    std::ofstream out(file, std::ios::binary);
    out << XmlDocumentText(doc.get(), "UTF-8");
  }
  EXPECT_EQ(RunXmllint(file), 0);

  std::ifstream in(file, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  XmlDocPtr read = ParseUntrustedXML(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  xmlNode* root = xmlDocGetRootElement(read.get());
  xmlNode* l1 = Child(Child(root, "legend"), "legendlayer");
  EXPECT_EQ(AttrOf(l1, "name"), "Wells & <Pits>");
  EXPECT_EQ(AttrOf(l1, "checked"), "Qt::Checked");
  EXPECT_EQ(AttrOf(Child(Child(l1, "filegroup"), "legendlayerfile"), "visible"), "1");
  // Between two elements the parser may leave a text node for the line break, so the next legend
  // layer is either the next node or the one after it.
  EXPECT_EQ(AttrOf(Child(Child(l1->next->type == XML_ELEMENT_NODE ? l1->next : l1->next->next, "filegroup"),
                         "legendlayerfile"),
                   "visible"),
            "0");

  xmlNode* m1 = Child(Child(root, "projectlayers"), "maplayer");
  EXPECT_EQ(AttrOf(m1, "type"), "vector");
  EXPECT_EQ(AttrOf(m1, "geometry"), "Point");
  EXPECT_EQ(AttrOf(m1, "maximumscale"), "1e+08");
  String t;
  ASSERT_TRUE(XmlIsTextElement(Child(Child(Child(m1, "srs"), "spatialrefsys"), "authid"), t));
  EXPECT_EQ(t, u"EPSG:31467");
  ASSERT_TRUE(XmlIsTextElement(Child(m1, "transparencyLevelInt"), t));
  EXPECT_EQ(t, u"128");  // round(50 * 255 / 100) = round(127.5), halves to even
  xmlNode* provider = Child(m1, "provider");
  EXPECT_EQ(AttrOf(provider, "encoding"), "System");
  xmlNode* renderer = Child(m1, "renderer-v2");
  xmlNode* symbol = Child(Child(renderer, "symbols"), "symbol");
  EXPECT_EQ(AttrOf(symbol, "type"), "marker");
  xmlNode* symbolLayer = Child(symbol, "layer");
  EXPECT_EQ(AttrOf(symbolLayer, "class"), "SimpleMarker");
  xmlNode* prop = Child(symbolLayer, "prop");
  EXPECT_EQ(AttrOf(prop, "v"), "234,15,15,255");
  ASSERT_NE(Child(m1, "attributeactions"), nullptr);

  // Moves on to the second maplayer, past nodes that are not elements.
  xmlNode* m2 = m1->next;
  while (m2 && m2->type != XML_ELEMENT_NODE) m2 = m2->next;
  EXPECT_EQ(AttrOf(m2, "type"), "raster");
  // For a raster layer the provider is gdal and there is no renderer element, which belongs to
  // vector layers.
  ASSERT_TRUE(XmlIsTextElement(Child(m2, "provider"), t));
  EXPECT_EQ(t, u"gdal");
  EXPECT_EQ(Child(m2, "renderer-v2"), nullptr);
}

namespace {

// A query-kind layer whose query allows loading the visible data only and
// whose result carried the class-data field.
class AnsweringQueryLayer : public TSClass_EGIS_LayerElementarVector {
  STAVIX_CLASS(AnsweringQueryLayer, TSClass_EGIS_LayerElementarVector)
 public:
  bool QueryAllowsVisibleDataOnly() const override { return true; }
  bool LoadedResultHasClassData() const override { return true; }
};
STAVIX_IMPLEMENT_CLASS(AnsweringQueryLayer, TSClass_EGIS_LayerElementarVector)

}  // namespace

// Two things must come together for a yes: the kind has to be lt_StavixQuery, and the layer that
// owns the settings has to agree. The test leaves out first the layer and then the kind.
TEST_F(GISLayerModel, QueryLayersDecideVisibleDataAndDigitizing) {
  auto plain = TS_Stavix::CreateRoot<TSClass_EGIS_LayerBasic>();
  plain->SetLayerType(lt_StavixQuery);
  EXPECT_FALSE(plain->CanRequestVisibleDataOnly());  // settings without a layer
  EXPECT_FALSE(plain->DigitizePossible());
  auto layer = TS_Stavix::CreateRoot<AnsweringQueryLayer>();
  TSClass_EGIS_LayerBasic* b = layer->LayerBasic();
  EXPECT_FALSE(b->CanRequestVisibleDataOnly());  // kind lt_SHP
  EXPECT_FALSE(b->DigitizePossible());
  // The kind is the one thing changed here, so it is what turns both answers.
  b->SetLayerType(lt_StavixQuery);
  EXPECT_TRUE(b->CanRequestVisibleDataOnly());
  EXPECT_TRUE(b->DigitizePossible());
}

// Uses two points and a line. The search radius shrinks as the zoom grows, and zooming treats a
// point differently from a shape with an extent.
TEST_F(GISLayerModel, ValuesAtAPointAndZoomingToShapes) {
  auto map = NewMap();
  TSClass_EGIS_LayerElementarVector* layer = AddVectorLayer(*map->MapLayers(), u"Wells", lt_SHP);
  EXPECT_EQ(layer->GetFieldValuesAtPoint({1, 10, 0}, u"NAME"), u"");  // no kit layer
  auto kit = PointLayer({u"W1", u"W2"});
  gk::GkShape& line = kit->CreateShape(gk::GkShapeKind::Arc);
  line.AddPoint({100, 100, 0});
  line.AddPoint({200, 150, 0});
  layer->SetTatukLayer(std::move(kit));
  // Within 5 / zoom map units of the point.
  EXPECT_EQ(layer->GetFieldValuesAtPoint({1, 14, 0}, u"name"), u"W2");
  map->Zoom = 2;
  // At zoom 2 the radius is 5 / 2 = 2.5, and the same point at distance 4 is no longer found.
  EXPECT_EQ(layer->GetFieldValuesAtPoint({1, 14, 0}, u"NAME"), u"");
  // The position hits a shape exactly, but the field does not exist, so the result is empty and
  // not an error.
  EXPECT_EQ(layer->GetFieldValuesAtPoint({1, 10, 0}, u"MISSING"), u"");

  map->Zoom = 1;
  layer->ZoomToShape(2);  // a point: centred
  EXPECT_EQ(map->Center.X, 1);
  EXPECT_EQ(map->Center.Y, 10);
  layer->ZoomToShape(3);  // a line: its extent, then 0.8 of the zoom
  EXPECT_EQ(map->Visible.XMin, 100);
  EXPECT_EQ(map->Visible.YMax, 150);
  // The map sets its zoom to 2 for the extent, and the layer then takes 0.8 of it, which leaves
  // some room around the line.
  EXPECT_DOUBLE_EQ(map->Zoom, 1.6);
  layer->ZoomToShape(99);  // no such shape
  EXPECT_DOUBLE_EQ(map->Zoom, 1.6);
}

// Uses the caption as a marker: it returns to the layer's name when the settings are assigned
// again and keeps the kit's text when they are not.
TEST_F(GISLayerModel, ReloadAssignsOnlyChangedParameters) {
  auto layer = TS_Stavix::CreateRoot<TSClass_EGIS_LayerElementarVector>();
  layer->SetDisplayName(u"Wells");
  layer->LayerBasic()->SetLayerConfigString(u"Color=red");
  layer->SetTatukLayer(PointLayer({u"A"}));
  layer->AssignLayerParams();
  gk::GkLayer* kit = layer->TatukLayer();
  kit->SetCaption(u"Changed by the kit");
  layer->ReloadLayerParams();  // same parameters (case ignored): nothing assigned
  EXPECT_EQ(kit->Caption(), u"Changed by the kit");
  // Differs from the kit's parameters in case alone, which counts as unchanged.
  layer->LayerBasic()->SetLayerConfigString(u"COLOR=RED");
  layer->ReloadLayerParams();
  EXPECT_EQ(kit->Caption(), u"Changed by the kit");
  layer->LayerBasic()->SetLayerConfigString(u"Color=blue");
  // One changed parameter leads to a full assignment, so the caption is written as well as the
  // colour.
  layer->ReloadLayerParams();
  EXPECT_EQ(kit->Caption(), u"Wells");
  EXPECT_EQ(kit->Param(u"Color"), u"blue");
}
