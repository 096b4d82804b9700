// Map settings, web-map template and the map behaviours: defaults, settings
// stored before a child existed, the template file with its header, the
// selection targets, the project-id source of digitizing fields, the user
// preferences in the settings store and the quick search through a map.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "TreeViewTestSupport.h"
#include "MapsTestSupport.h"
#include "core/EXT_REG.h"
#include "core/StavixStream.h"
#include "core/TS_StringList.h"
#include "core/TS_ValidInfo.h"
#include "maps/GK_VectorLayer.h"
#include "maps/TS_EGISBehaviours.h"
#include "maps/TS_EGISLayers.h"
#include "maps/TS_EGISMapSettings.h"
#include "core/TSE_ViewHandlers.h"
#include "maps/TS_EGIS_Topology.h"
#include "maps/TS_EGIS_TopoSources.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;
using namespace stavix::mapstest;
namespace fs = std::filesystem;

namespace {

// Fixture that gives each test a scratch directory under the system's temp directory. The process
// id in its name keeps test processes running at the same time apart. Tests within one process
// reuse the same name in turn, which works because TearDown removes the whole tree after each one.
class MapSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMapClasses();
    dir_ = fs::temp_directory_path() / ("stavix_gsettings_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // With an error code passed in, remove_all reports a failure there instead of throwing, so a
    // directory that cannot be removed does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

}  // namespace

TEST_F(MapSettings, NewSettingsHaveTheirDefaults) {
  auto s = TS_Stavix::CreateRoot<TSClass_EGIS_MapSettings>();
  EXPECT_FALSE(s->HideSOMOnMapLoad());
  EXPECT_TRUE(s->AutoShowPortalDisplay());
  EXPECT_EQ(s->CoordDisplayDecimals(), 8);
  EXPECT_EQ(s->EPSGCode(), 0u);
  EXPECT_TRUE(s->UseMasterEPSG());
  // ASSERT leaves the test on failure, which matters here because the following lines dereference
  // these pointers.
  ASSERT_NE(s->DigitizeSettings(), nullptr);
  ASSERT_NE(s->DigitizeSettings()->EGIS_DigitizeFields(), nullptr);
  ASSERT_NE(s->WebMapSettings(), nullptr);
  EXPECT_EQ(s->WebMapSettings()->BaseMapType(), bmt_Street);
  EXPECT_EQ(s->GetUserClassName(), u"Map properties");
  // The web-map settings show in the tree only for a map of the portal.
  EXPECT_EQ(s->TreeChildren().size(), 1u);
  // The web-map child already exists, as checked above, so the flag changes only what TreeChildren
  // lists: one child before, two after.
  s->SetUseMapInPortalServer(true);
  EXPECT_EQ(s->TreeChildren().size(), 2u);
}

TEST_F(MapSettings, SettingsStoredBeforeTheWebMapChildGetOne) {
  const uint16_t id = GetStavixClassGUID(u"TSClass_EGIS_MapSettings");
  // The id goes into the hand-built record below, so the test pins the number itself and not just
  // that the class name resolves.
  ASSERT_EQ(id, 778);
  // The record holds three byte properties and no child records. Property 1 is read back as
  // HideSOMOnMapLoad, 4 as CoordDisplayDecimals and 7 as UseMasterEPSG. The values 1, 3 and 0 all
  // differ from the defaults of false, 8 and true, so the checks cannot pass on defaults alone.
  TStavixStream st(ObjRec(0, id, {PByte(1, 1), PByte(4, 3), PByte(7, 0)}));
  auto s = TS_Stavix::CreateRoot<TSClass_EGIS_MapSettings>();
  s->LoadStavixClassFromStream(st);
  EXPECT_TRUE(s->HideSOMOnMapLoad());
  EXPECT_EQ(s->CoordDisplayDecimals(), 3);
  EXPECT_FALSE(s->UseMasterEPSG());
  ASSERT_NE(s->WebMapSettings(), nullptr);
  EXPECT_EQ(s->WebMapSettings()->BaseMapType(), bmt_Street);

  // Settings written now read back equal.
  s->SetEPSGCode(31467);
  // Differs from the default bmt_Street, so the read-back proves that the child was stored and not
  // just created anew.
  s->WebMapSettings()->SetBaseMapType(bmt_Sat);
  TMemoryStream m;
  s->SaveStavixClassToStream(m);
  // Writing leaves the stream position behind the data, so it has to be rewound before the same
  // stream is read.
  m.SetPosition(0);
  auto again = TS_Stavix::CreateRoot<TSClass_EGIS_MapSettings>();
  again->LoadStavixClassFromStream(m);
  EXPECT_EQ(again->EPSGCode(), 31467u);
  EXPECT_EQ(again->WebMapSettings()->BaseMapType(), bmt_Sat);
}

TEST_F(MapSettings, WebMapTemplateHasItsHeaderAndParts) {
  auto t = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
  ASSERT_NE(t->WebMap_MasterPage(), nullptr);
  ASSERT_NE(t->WebMap_MapScript(), nullptr);
  t->WebMap_MasterPage()->SetHTML(u"<html><StavixWebMap:Map/></html>");
  t->WebMap_MapScript()->SetJavaScript(u"var map = 1;");
  // Starts at -1 so that the 0 checked below must have been written by GetStmIdf.
  int16_t oldId = -1;
  const TSTMIdf idf = t->GetStmIdf(oldId);
  EXPECT_EQ(oldId, 0);
  EXPECT_EQ(idf.STM_ID, u"StavixWebMapTemplate");
  EXPECT_EQ(idf.STM_SVHi, 1);
  EXPECT_EQ(idf.STM_SVLo, 0);
  EXPECT_EQ(t->GetUserClassName(), u"Map template");
  EXPECT_EQ(t->WebMap_MasterPage()->GetUserClassName(), u"HTML for map");

  // The root of a file of its own, read back with its header checked.
  const std::string file = (dir_ / "web.smt").string();
  t->SaveStavixClassToFile(file);
  auto again = TS_Stavix::CreateRoot<TSClass_WebMap_Template>();
  again->LoadStavixClassFromFile(file);
  EXPECT_EQ(again->WebMap_MasterPage()->HTML(), u"<html><StavixWebMap:Map/></html>");
  EXPECT_EQ(again->WebMap_MapScript()->JavaScript(), u"var map = 1;");
  auto settings = TS_Stavix::CreateRoot<TSClass_EGIS_MapSettings>();
  // The file's header names a web-map template, so settings must refuse to load from it. Any
  // exception type is accepted.
  EXPECT_ANY_THROW(settings->LoadStavixClassFromFile(file));
}

TEST_F(MapSettings, RequiredLayersCarryTheirFields) {
  auto list = TS_Stavix::CreateRoot<TSClass_EGIS_MapSearchRequiredLayers>();
  // The cast is unchecked. It holds because the class info passed in names the same class as the
  // cast, and the two have to be changed together.
  auto* l = static_cast<TSClass_EGIS_MapSearchRequiredLayer*>(
      list->AddClassToCollection(TSClass_EGIS_MapSearchRequiredLayer::StaticClassInfo()));
  l->SetName(u"Wells");
  ASSERT_NE(l->FieldList(), nullptr);
  EXPECT_EQ(list->Layer(0), l);
  // An index past the last layer gives null and does not throw.
  EXPECT_EQ(list->Layer(1), nullptr);
}

TEST_F(MapSettings, SelectionTargetsByName) {
  // The old entry shows that FillSelectionTargets replaces the contents of the list and does not
  // append to them.
  std::vector<String> list{u"stale"};
  TSClass_EGIS_BehaviorSelection::FillSelectionTargets(list);
  EXPECT_EQ(list, (std::vector<String>{u"All Layer", u"Active layer", u"Foreground layer"}));
  // Names are matched without regard to case. A name that matches nothing gives tm_AllLayers, so a
  // caller cannot tell an unknown name from a real choice of all layers.
  EXPECT_EQ(TSClass_EGIS_BehaviorSelection::GetTargetModeEnumByName(u"active LAYER"), tm_ActiveOnly);
  EXPECT_EQ(TSClass_EGIS_BehaviorSelection::GetTargetModeEnumByName(u"Foreground layer"), tm_TopMost);
  EXPECT_EQ(TSClass_EGIS_BehaviorSelection::GetTargetModeEnumByName(u"nothing"), tm_AllLayers);
  auto sel = TS_Stavix::CreateRoot<TSClass_EGIS_BehaviorSelection>();
  EXPECT_EQ(sel->Color(), 0x0050A7FF);
  sel->SetTargetMode(tm_TopMost);
  // The index is the position in the list of names above: "Foreground layer" is the third entry,
  // so 2.
  EXPECT_EQ(sel->GetCurrentTargetModeIndex(), 2);
  // Writes the stored byte directly, past the typed setter. No target mode has the value 7, so the
  // index becomes -1, unlike the name lookup, which falls back to a mode.
  sel->SetPVByte(2, 7);
  EXPECT_EQ(sel->GetCurrentTargetModeIndex(), -1);
}

TEST_F(MapSettings, OnlyOneFieldGivesTheProjectId) {
  auto settings = TS_Stavix::CreateRoot<TSClass_EGIS_DigitizeSettings>();
  TSClass_EGIS_DigitizeFields* fields = settings->EGIS_DigitizeFields();
  // Adds a field and then calls the after-add hook by hand, since that hook applies the rules for
  // an item added by the user, such as clearing the project-id flag.
  auto add = [&] {
    auto* f = static_cast<TSClass_EGIS_DigitizeField*>(
        fields->AddClassToCollection(TSClass_EGIS_DigitizeField::StaticClassInfo()));
    f->AfterAddCollectionItem();
    return f;
  };
  TSClass_EGIS_DigitizeField* first = add();
  EXPECT_EQ(first->StavixFieldMacro(), u"$%FieldValue$");
  EXPECT_EQ(first->StavixFieldType(), fld_char);
  // The title is a fallback until the names are set. After that it is built from layer, field and
  // target field, as in "Wells.ID --> PRJ_ID".
  EXPECT_EQ(first->GetUserClassName(), u"Classification");
  first->SetGISLayerName(u"Wells");
  first->SetGISFieldName(u"ID");
  first->SetStavixFieldName(u"PRJ_ID");
  EXPECT_EQ(first->GetUserClassName(), u"Wells.ID --> PRJ_ID");
  first->SetPrjIDGenerator(true);

  TSClass_EGIS_DigitizeField* second = add();
  EXPECT_FALSE(second->PrjIDGenerator());
  TTS_ValidInfo info;
  EXPECT_TRUE(fields->ClassIsValid(info));
  // A copy of a project-id source added by the user is never a source.
  second->SetPrjIDGenerator(true);
  second->AfterAddCollectionItem();
  EXPECT_TRUE(fields->ClassIsValid(info));
  // This time the hook does not run, so the flag stays set. First and second are now both sources,
  // and the check on the collection fails.
  second->SetPrjIDGenerator(true);
  EXPECT_FALSE(fields->ClassIsValid(info));
  EXPECT_EQ(info.ErrorNumber, 5054);
  // Compares only the first 50 characters, so the rest of the message can change without breaking
  // the test.
  EXPECT_EQ(info.ErrorMessage.substr(0, 50), String(u"Several fields are listed as the source for the St"));
}

TEST_F(MapSettings, DigitizeObjectShowsFieldsOnlyWhenItCreatesObjects) {
  auto o = TS_Stavix::CreateRoot<TSClass_EGIS_DigitizeObject>();
  EXPECT_TRUE(o->TreeChildren().empty());
  o->SetCreateStavixDBObject(true);
  EXPECT_EQ(o->TreeChildren().size(), 1u);
}

TEST_F(MapSettings, PreferencesLiveInTheUserSettings) {
  // Points the settings store at the scratch directory before the first load or save, so the test
  // neither reads nor changes other stored settings.
  SetSettingsFileName((dir_ / "settings.ini").string());
  auto prefs = TS_Stavix::CreateRoot<TSClass_EGIS_Behavior>();
  EXPECT_TRUE(prefs->ShowScalebar());
  EXPECT_TRUE(prefs->FlashOnSOMHit());
  EXPECT_FALSE(prefs->AntiAliasing());
  EXPECT_EQ(prefs->EGIS_BehaviorQuickSearch()->ZoomPercent(), 75);
  EXPECT_EQ(prefs->EGIS_BehaviorSeachMarker()->CrossColor(), 255);
  // Three children are listed while the object maps are switched off. The test of that switch
  // further down expects a fourth when it is on.
  EXPECT_EQ(prefs->TreeChildren().size(), 3u);

  // Nothing stored: the defaults stay.
  prefs->LoadFromUserRegistry();
  EXPECT_TRUE(prefs->ShowScalebar());

  // Changes one value on the object itself and one on each of two children, all away from their
  // defaults, so the read-back covers nested settings as well.
  prefs->SetAntiAliasing(true);
  prefs->EGIS_BehaviorQuickSearch()->SetZoomPercent(40);
  prefs->EGIS_BehaviorSelection()->SetTargetMode(tm_TopMost);
  prefs->SaveToUserRegistry();
  // below the product key itself, in the section of the map windows
  EXPECT_FALSE(ReadRegString(String(), u"ChildWindows\\EGIS", u"UserSettings", String()).empty());
  auto again = TS_Stavix::CreateRoot<TSClass_EGIS_Behavior>();
  again->LoadFromUserRegistry();
  EXPECT_TRUE(again->AntiAliasing());
  EXPECT_EQ(again->EGIS_BehaviorQuickSearch()->ZoomPercent(), 40);
  EXPECT_EQ(again->EGIS_BehaviorSelection()->TargetMode(), tm_TopMost);

  // A value that does not parse leaves the defaults without an error.
  WriteRegString(String(), u"ChildWindows\\EGIS", u"UserSettings", u"<not xml");
  auto broken = TS_Stavix::CreateRoot<TSClass_EGIS_Behavior>();
  EXPECT_NO_THROW(broken->LoadFromUserRegistry());
  // Checks the object and one of its children, because a failed parse must leave both levels at
  // their defaults.
  EXPECT_FALSE(broken->AntiAliasing());
  EXPECT_EQ(broken->EGIS_BehaviorQuickSearch()->ZoomPercent(), 75);
  // The file name is set through a free function and would outlast this test, leaving later ones
  // pointed at a directory that TearDown deletes.
  SetSettingsFileName(std::string());
}

namespace {

// A map with an active layer and quick-search preferences that records what
// the quick search asks of its viewer.
class QuickSearchMap : public TS_Stavix, public IEGISMapHost {
  STAVIX_CLASS(QuickSearchMap, TS_Stavix)
 public:
  // Creates the two children in slots 1 and 2. MapLayers and GISUserSettings fetch them by the
  // same numbers and types, so a change here has to be made there too.
  void InitProperties() override {
    inherited::InitProperties();
    InitStavixClass<TSClass_EGIS_Layers>(1);
    InitStavixClass<TSClass_EGIS_Behavior>(2);
  }
  TSClass_EGIS_Layers* MapLayers() const override { return GetChild<TSClass_EGIS_Layers>(1); }
  TSClass_EGIS_Behavior* GISUserSettings() const override { return GetChild<TSClass_EGIS_Behavior>(2); }
  TSClass_EGIS_LayerElementar* ActiveLayer() const override { return Active; }
  void CenterViewer(const gk::GkPoint& p) override { Center = p; }
  void SetViewerZoom(double z) override { Zoom = z; }
  void FlashShape(gk::GkShape&) override { ++Flashes; }
  void SelectionChanged() override { ++SelectionChanges; }

  // Points to a layer held elsewhere and stays null until a test sets it.
  TSClass_EGIS_LayerElementar* Active = nullptr;
  // Starts at a point that no test shape uses, so a call to CenterViewer is visible in the result.
  gk::GkPoint Center{-1, -1, 0};
  double Zoom = 0;
  int Flashes = 0, SelectionChanges = 0;
};
STAVIX_IMPLEMENT_CLASS(QuickSearchMap, TS_Stavix)

}  // namespace

TEST_F(MapSettings, QuickSearchSelectsZoomsAndFlashes) {
  auto map = TS_Stavix::CreateRoot<QuickSearchMap>();
  auto* layer = static_cast<TSClass_EGIS_LayerElementarVector*>(
      map->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerElementarVector::StaticClassInfo()));
  auto kit = std::make_unique<gk::GkVectorLayer>();
  kit->AddField(u"SHORTNAME", gk::GkFieldType::String, 10, 0);
  // Creates points at (5, 10), (7, 14) and (9, 18). "B1" occurs twice so that the test can show
  // duplicates are kept and that the right one of the two gets selected.
  for (auto [name, x] : std::vector<std::pair<const char16_t*, double>>{{u"B1", 5}, {u"B2", 7}, {u"B1", 9}}) {
    gk::GkShape& s = kit->CreateShape(gk::GkShapeKind::Point);
    s.AddPoint({x, 2 * x, 0});
    s.SetField(u"SHORTNAME", Variant::FromString(name));
  }
  // Ownership of the filled layer moves to the map layer and kit is null afterwards, so all fields
  // and shapes are added before this call.
  layer->SetTatukLayer(std::move(kit));
  TSClass_EGIS_QuickSearchParams* qs = layer->LayerBasic()->QuickSearchParams();
  EXPECT_EQ(qs->OwningLayer(), layer);
  EXPECT_FALSE(qs->CanQuickSearch());
  qs->SetUseQuickSearch(true);
  EXPECT_TRUE(qs->CanQuickSearch());
  std::vector<std::pair<String, int32_t>> names;
  qs->GetFieldNames(names);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].second, 0);

  std::vector<std::pair<String, gk::GkShape*>> values;
  // The values come in the order the shapes were created, each with a pointer to its shape. The
  // indexes used below rely on that: 0 is B1 at 5, 1 is B2 at 7 and 2 is B1 at 9.
  qs->UpdatePrefetchedFieldValues(values);
  ASSERT_EQ(values.size(), 3u);  // duplicates kept
  EXPECT_EQ(values[2].first, u"B1");

  // Defaults: zoom to the shape and flash it; no selection.
  qs->DoQuickSearch(values[1].second);
  EXPECT_EQ(map->Center.X, 7);
  // The default ZoomPercent of 75 reaches the viewer as a factor: 75 / 100 = 0.75.
  EXPECT_DOUBLE_EQ(map->Zoom, 0.75);
  EXPECT_EQ(map->Flashes, 1);
  EXPECT_EQ(map->SelectionChanges, 0);

  // Selecting with a raster layer active only zooms and flashes.
  TSClass_EGIS_BehaviorQuickSearch* prefs = map->GISUserSettings()->EGIS_BehaviorQuickSearch();
  prefs->SetUseSelect(true);
  auto* raster = static_cast<TSClass_EGIS_LayerElementarVector*>(
      map->MapLayers()->AddClassToCollection(TSClass_EGIS_LayerElementarVector::StaticClassInfo()));
  // The object is of the vector layer class, and only its layer type marks it as a raster.
  raster->LayerBasic()->SetLayerType(lt_TIFF);
  map->Active = raster;
  qs->DoQuickSearch(values[0].second);
  EXPECT_EQ(map->SelectionChanges, 0);
  EXPECT_EQ(map->Flashes, 2);

  // With the vector layer active the shape becomes its only selected shape.
  map->Active = layer;
  prefs->SetUseZoom(false);
  prefs->SetUseFlash(false);
  // Selects another shape beforehand, so the test can see that the search clears the earlier
  // selection before it selects its own shape.
  values[0].second->SetSelected(true);
  qs->DoQuickSearch(values[2].second);
  EXPECT_EQ(map->SelectionChanges, 1);
  EXPECT_FALSE(values[0].second->Selected());
  EXPECT_TRUE(values[2].second->Selected());
  // Still 2 from the two earlier searches, since flashing was switched off for this one.
  EXPECT_EQ(map->Flashes, 2);
}

// The object maps follow the special function "NetworkOrvel" of STAVIX.INI:
// off, they are always valid and not shown; on, their folder, mapping shape
// and field are checked, each with its own message, and the tree shows them.
TEST_F(MapSettings, ObjectMapsAreCheckedAndShownOnlyWhileTheirSwitchIsOn) {
  const fs::path shape = dir_ / "maps.shp";
  // The file holds a single character. That the last case is still valid shows that the check does
  // not need a readable shape file at this path.
  std::ofstream(shape) << "x";
  for (bool on : {false, true}) {
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before CreateStavixConfig is called. Opening it again in the second pass replaces the
    // old contents.
    std::ofstream(dir_ / "STAVIX.INI") << "[SpecialFunctions]\nNetworkOrvel=" << (on ? 1 : 0) << "\n";
    CreateStavixConfig(FromUtf8(dir_.string() + "/"));
    EXPECT_EQ(EGISObjectMapsSwitchOn(), on);
    auto o = TS_Stavix::CreateRoot<TSClass_EGIS_BehaviorOrvSubMap>();
    struct Case {
      String Folder, Shape, Field;
      int Message;  // 0: valid
    };
    // Each of the first three cases breaks exactly one setting and keeps the other two usable, so
    // the message can be traced to that setting. The last case has all three in order.
    for (const Case& c : {Case{u"/no/such/folder", FromUtf8(shape.string()), u"NAME", 8212},
                          Case{FromUtf8(dir_.string()), u"/no/such.shp", u"NAME", 3692},
                          Case{FromUtf8(dir_.string()), FromUtf8(shape.string()), String(), 8213},
                          Case{FromUtf8(dir_.string()), FromUtf8(shape.string()), u"NAME", 0}}) {
      o->SetSourceFolder(c.Folder);
      o->SetMappingShape(c.Shape);
      o->SetMappingField(c.Field);
      TTS_ValidInfo info;
      // With the switch off, !on makes the expected result true for all four cases. With it on,
      // only the case with message 0 is expected to be valid.
      EXPECT_EQ(o->ClassIsValid(info), !on || c.Message == 0) << on << " " << c.Message;
      if (on && c.Message) {
        EXPECT_EQ(info.ErrorNumber, c.Message);
        // This message must also contain the path of the missing shape, so that the user sees
        // which file was not found.
        if (c.Message == 3692) EXPECT_NE(info.ErrorMessage.find(u"/no/such.shp"), String::npos);
      }
    }
    auto behaviour = TS_Stavix::CreateRoot<TSClass_EGIS_Behavior>();
    EXPECT_EQ(behaviour->TreeChildren().size(), on ? 4u : 3u);
    // Releases the configuration so that the next pass creates one from the rewritten file. After
    // the last pass none is left, and the switch then reads as off although the file still says 1.
    FreeStavixConfig();
  }
  EXPECT_FALSE(EGISObjectMapsSwitchOn());
}

TEST_F(MapSettings, TheTreeShowsTheChosenChildrenOfMapParts) {
  auto settings = TS_Stavix::CreateRoot<TSClass_EGIS_MapSettings>();  // not a portal map
  auto digitize = TS_Stavix::CreateRoot<TSClass_EGIS_DigitizeObject>();  // creates no objects
  auto operation = TS_Stavix::CreateRoot<TSClass_EGIS_TopoOperation>();
  operation->SetOperationType(tot_Buffer);  // one source
  auto source = TS_Stavix::CreateRoot<TSClass_EGIS_TSQSource>();
  struct Case {
    const char* name;
    TS_Stavix* object;
    std::vector<TS_Stavix*> expected;
  };
  // The first two expected lists are written out, the others come from TreeChildren itself. Those
  // rows therefore show only that the tree agrees with TreeChildren, not which children are right.
  const Case cases[] = {
      {"settings", settings.get(), {settings->DigitizeSettings()}},
      {"digitize object", digitize.get(), {}},
      {"operation", operation.get(), operation->TreeChildren()},
      {"source", source.get(), source->TreeChildren()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Compares pointers, so the tree has to show the very same objects in the same order, not just
    // equally many.
    EXPECT_EQ(treetest::ShownBelow(*c.object), c.expected);
  }
  // The behaviour is tested outside the table because the settings store is first moved to the
  // scratch directory, before the object is created.
  SetSettingsFileName((dir_ / "settings.ini").string());
  auto behaviour = TS_Stavix::CreateRoot<TSClass_EGIS_Behavior>();
  EXPECT_EQ(treetest::ShownBelow(*behaviour), behaviour->TreeChildren());
  SetSettingsFileName(std::string());
}
