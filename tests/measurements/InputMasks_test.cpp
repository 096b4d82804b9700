// Input masks (.SBM): the file, scaling, binding to a structure and the
// validation settings an edit item writes into its field.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ValidInfo.h"
#include "measurements/MeasurementInputMaskClasses.h"
#include "measurements/TS_InputMaskRegistration.h"
#include "measurements/TS_Mask.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_TableStructure.h"

using namespace stavix;
namespace fs = std::filesystem;

namespace {

// Every test gets a new table structure, but the mask edit dimension and the hooks in
// MaskServices() are shared by the whole process. A test that changes them relies on TearDown to
// put them back before the next one runs.
class InputMasksTest : public ::testing::Test {
 protected:
  // Runs before each test, so both registration calls are repeated within one process. They come
  // first because the tests create objects through the class tables.
  void SetUp() override {
    RegisterAllClassTables();
    AddMeasurementInputMaskClasses();
    // The process id keeps test processes running side by side out of each other's files. Tests
    // within one process reuse the name one after another.
    dir_ = fs::temp_directory_path() / ("stavix-masks-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    structure_ = TS_Stavix::CreateRoot<TSClass_TableStructure>();
    // Borrowed from structure_, so it must not be used once structure_ is released.
    fields_ = structure_->FieldDefs();
    SetMaskEditDimension(0);
  }
  void TearDown() override {
    SetMaskEditDimension(0);
    // The hooks hold lambdas set by single tests. One left behind would decide dictionary access
    // in later tests.
    MaskServices().CanUseDictionary = nullptr;
    MaskServices().DatabaseLoadError = nullptr;
    MaskServices().IsSEP3Dictionary = nullptr;
    std::error_code ec;
    // The error_code overload reports a failed delete through ec instead of throwing, so a
    // leftover directory does not fail the test.
    fs::remove_all(dir_, ec);
  }

  // The returned pointer is borrowed and must not be used after the mask is gone. The cast relies
  // on the collection creating exactly the class it is handed.
  static TSClass_MaskPage* AddPage(TSClass_Mask& mask) {
    return static_cast<TSClass_MaskPage*>(mask.MaskPages()->AddClassToCollection(TSClass_MaskPage::StaticClassInfo()));
  }
  // Stores the field name only. EditFieldDef is filled when the page is bound to a structure, so
  // tests that read it call CreateEditInfo first.
  static TSClass_MaskItem_Edit* AddEdit(TSClass_MaskPage& page, const String& field) {
    auto* e = static_cast<TSClass_MaskItem_Edit*>(
        page.MaskItems()->AddClassToCollection(TSClass_MaskItem_Edit::StaticClassInfo()));
    e->SetFieldName(field);
    return e;
  }
  // T must provide StaticClassInfo(). The cast is unchecked, so the class info passed in and the
  // returned type have to come from the same T.
  template <class T>
  static T* AddItem(TSClass_MaskPage& page) {
    return static_cast<T*>(page.MaskItems()->AddClassToCollection(T::StaticClassInfo()));
  }

  fs::path dir_;
  StavixPtr<TSClass_TableStructure> structure_;
  TSClass_FieldDefs* fields_ = nullptr;
};

// Compares addresses, so the registry has to return the very StaticClassInfo() object of the
// class, not an equal one.
TEST_F(InputMasksTest, ClassIdsNameTheImplementations) {
  const struct {
    uint16_t Id;
    const TS_ClassInfo* Cls;
  } cases[] = {{570, &TSClass_MaskItem_EditValidDictionary::StaticClassInfo()},
               {633, &TSClass_MaskItem_Bevel::StaticClassInfo()},
               {637, &TSClass_MaskItem_Edit::StaticClassInfo()},
               {642, &TSClass_MaskItems::StaticClassInfo()},
               {645, &TSClass_Mask::StaticClassInfo()},
               {936, &TSClass_InputMaskRegistration::StaticClassInfo()},
               {1170, &TSClass_MaskItem_Basic::StaticClassInfo()},
               {1173, &TSClass_MaskItem_Position::StaticClassInfo()}};
  for (const auto& c : cases) EXPECT_EQ(GetStavixClass(c.Id), c.Cls) << c.Id;
}

// Writes a mask with two pages and reads it into a second, empty mask. The raw bytes are checked
// in between, because a writer and reader that changed together would still round-trip while older
// files became unreadable.
TEST_F(InputMasksTest, AMaskFileRoundTripsWithItsHeader) {
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  mask->SetDescriptor(u"HEAD");
  mask->SetName(u"Head data");
  mask->SetWidth(400);
  mask->SetHeight(300);
  mask->SetMaskCategories(u"Drilling,Lab");
  TSClass_MaskPage* page = AddPage(*mask);
  page->CaptionLocalizeStrings()->AddString(TResourceLanguage::sstr_english, u"First");
  auto* label = AddItem<TSClass_MaskItem_Label>(*page);
  ASSERT_NE(label->Font(), nullptr);
  EXPECT_EQ(label->Border(), 1);
  label->Position()->SetBounds(1, 2, 3, 4);
  TSClass_MaskItem_Edit* edit = AddEdit(*page, u"DEPTH");
  EXPECT_TRUE(edit->Enabled());
  edit->SetValidationType(TVAL_VType::VRangeV);
  // A negative minimum shows that the sign survives storage.
  edit->EditValidRange()->SetMin(-5);
  edit->EditValidRange()->SetMax(50);
  // The selected type is the range, yet the lookup list is filled as well: validation children
  // that are not selected must also be saved.
  edit->EditValidLookup()->Strings()->AddString(u"a");
  // Placed on a second page, so FindItem_Radio(7) has to search beyond the first one.
  auto* radio = AddItem<TSClass_MaskItem_Radio>(*AddPage(*mask));
  radio->SetRadioID(7);
  const auto file = dir_ / "HEAD.SBM";
  mask->SaveStavixClassToFile(file.string());

  // The header: old class id 2022, "Stavix20-MASK", version 6.0.
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Stops the test here if the file is too short, since the checks below index up to byte 18.
  ASSERT_GT(bytes.size(), 19u);
  // The id is stored low byte first: 2022 is 0xE6 0x07, that is 230 + 7 * 256. Without the uint8_t
  // casts a signed char would turn 0xE6 into a negative number.
  EXPECT_EQ(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8), 2022);
  // The 13 characters fill bytes 4 to 16, which puts the two version numbers at 17 and 18.
  EXPECT_EQ(bytes.substr(4, 13), "Stavix20-MASK");
  EXPECT_EQ(bytes[17], 6);
  EXPECT_EQ(bytes[18], 0);

  auto back = TS_Stavix::CreateRoot<TSClass_Mask>();
  back->LoadStavixClassFromFile(file.string());
  EXPECT_EQ(back->Name(), u"Head data");
  EXPECT_EQ(back->Width(), 400);
  ASSERT_EQ(back->MaskPages()->Count(), 2);
  // The item was saved as DEPTH, so finding it as depth shows that the lookup ignores case.
  TSClass_MaskItem_Edit* e = back->FindItem_Edit(u"depth");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->ValidationType(), TVAL_VType::VRangeV);
  EXPECT_EQ(e->EditValidRange()->Min(), -5);
  EXPECT_EQ(e->EditValidRange()->Max(), 50);
  EXPECT_EQ(e->EditValidLookup()->Strings()->GetString(0), u"a");
  ASSERT_NE(back->FindItem_Radio(7), nullptr);
  EXPECT_EQ(back->FindItem_Radio(8), nullptr);
  EXPECT_TRUE(back->HasInputCategory(u"lab"));
  // Categories match as whole entries of the comma-separated list, ignoring case: "lab" finds
  // "Lab", but the prefix "La" finds nothing.
  EXPECT_FALSE(back->HasInputCategory(u"La"));
  // The dynamic_cast proves that the item came back as its own class. The label was added before
  // the edit, so it must still be item 0.
  auto* l = dynamic_cast<TSClass_MaskItem_Label*>(back->MaskPages()->Page(0)->MaskItems()->Item(0));
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->Position()->Height(), 4);
}

// A file saved from another class has to be rejected with an exception, and the mask must not be
// left with pages or a name from the failed load.
TEST_F(InputMasksTest, AForeignHeaderFailsAndLeavesTheMaskEmpty) {
  auto other = TS_Stavix::CreateRoot<TSClass_InputMaskRegistration>();
  const auto file = dir_ / "X.SBM";
  other->SaveStavixClassToFile(file.string());
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  EXPECT_THROW(mask->LoadStavixClassFromFile(file.string()), EStavixError);
  EXPECT_EQ(mask->MaskPages()->Count(), 0);
  EXPECT_TRUE(mask->Name().empty());
}

// Scaling multiplies by 1.25: width 400 becomes 500 and font 8 becomes 10. It needs both a layer
// or filter mask and edit dimension 1; dimension 2 behaves like 0 here.
TEST_F(InputMasksTest, DisplaySizeScalesOnlyScalableKindsWithEditDimensionOne) {
  const struct {
    TStavixMaskType Type;
    int32_t Dimension, Width, Font;
  } cases[] = {{TStavixMaskType::smaskt_LayerData, 1, 500, 10},
               {TStavixMaskType::smaskt_LayerData, 0, 400, 8},
               {TStavixMaskType::smaskt_LayerData, 2, 400, 8},
               {TStavixMaskType::smaskt_FilterData, 1, 500, 10},
               {TStavixMaskType::smaskt_GridData, 1, 400, 8},
               {TStavixMaskType::smaskt_Documents, 1, 400, 8}};
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  mask->SetWidth(400);
  mask->SetHeight(10);  // 12.5 rounds to even
  for (const auto& c : cases) {
    // One mask serves all rows, so the sizes must follow the current type and dimension at each
    // call rather than a value kept from an earlier one.
    mask->MaskType = c.Type;
    SetMaskEditDimension(c.Dimension);
    EXPECT_EQ(mask->DisplayWidth(), c.Width) << int(c.Type) << "/" << c.Dimension;
    EXPECT_EQ(mask->MaskFontSize(), c.Font) << int(c.Type) << "/" << c.Dimension;
    EXPECT_EQ(mask->DisplayHeight(), c.Width == 500 ? 12 : 10);
  }
}

// With the factor 1.25, 10 gives 12.5 and rounds to 12, where rounding halves up would give 13.
// The width 101 gives 126.25, so 126, and 20 gives exactly 25.
TEST_F(InputMasksTest, ScaledBoundsRoundHalvesToEven) {
  auto pos = TS_Stavix::CreateRoot<TSClass_MaskItem_Position>();
  pos->SetBounds(10, 10, 101, 20);
  // SetUp left the edit dimension at 0, so the argument alone switches scaling on here.
  const TRect scaled = pos->Bounds(true);
  EXPECT_EQ(scaled.Left, 12);
  EXPECT_EQ(scaled.Top, 12);
  EXPECT_EQ(scaled.Right, 126);  // the width
  EXPECT_EQ(scaled.Bottom, 25);  // the height
  const TRect plain = pos->Bounds(false);
  EXPECT_EQ(plain.Right, 101);
  // Unlike Bounds, BoundsRect returns real edges, unscaled: right is 10 + 101 = 111 and bottom is
  // 10 + 20 = 30.
  const TRect r = pos->BoundsRect();
  EXPECT_EQ(r.Right, 111);
  EXPECT_EQ(r.Bottom, 30);
}

TEST_F(InputMasksTest, RangesAndDigitLimitsFailOnlyWhenTheMaximumIsBelow) {
  const struct {
    int32_t Min, Max;
    bool Valid;
  } ranges[] = {{5, 4, false}, {5, 5, true}, {-3, 7, true}};
  for (const auto& c : ranges) {
    auto r = TS_Stavix::CreateRoot<TSClass_MaskItem_EditValidRange>();
    r->SetMin(c.Min);
    r->SetMax(c.Max);
    // A new info for each row keeps the message of a failed range out of the next check, which
    // expects an empty one.
    TTS_ValidInfo info;
    EXPECT_EQ(r->ClassIsValid(info), c.Valid) << c.Min << ".." << c.Max;
    EXPECT_EQ(info.ErrorMessage, c.Valid ? String() : GetMessage(7326));
  }
  // The pre-decimal limits 2..2 are valid, so the failure can only come from the decimals 3..1.
  // Raising the maximum to 3 makes both pairs equal, which is allowed.
  auto f = TS_Stavix::CreateRoot<TSClass_MaskItem_EditValidFloat>();
  f->SetMinPreDecimals(2);
  f->SetMaxPreDecimals(2);
  f->SetMinDecimals(3);
  f->SetMaxDecimals(1);
  TTS_ValidInfo info;
  EXPECT_FALSE(f->ClassIsValid(info));
  EXPECT_EQ(info.ErrorMessage, GetMessage(7326));
  f->SetMaxDecimals(3);
  // The assignment clears the earlier error message and still passes info itself as the argument.
  EXPECT_TRUE(f->ClassIsValid(info = TTS_ValidInfo()));
}

// Covers what CreateEditInfo decides for each edit item: whether it gets a field definition,
// whether it stays enabled and whether a dictionary error is recorded. The page is available if an
// enabled, bound item remains.
TEST_F(InputMasksTest, BindingSkipsRecordIdsMissingFieldsAndDisablesUnusableDictionaries) {
  fields_->AddFieldDef(u"LOCID", TStavixFieldType::stavft_Long, 4);
  fields_->AddFieldDef(u"SOIL", TStavixFieldType::stavft_Text, 20)->SetField_Dic(u"SOILDIC");
  fields_->AddFieldDef(u"COLOUR", TStavixFieldType::stavft_Text, 20)->SetField_Dic(u"COLDIC");
  fields_->AddFieldDef(u"FIXED", TStavixFieldType::stavft_Text, 20)->SetField_Def(u"$%ReadOnlyAfterCreate");
  // Both dictionaries are refused, so SOIL and COLOUR differ just in validation type and in the
  // answer of IsSEP3Dictionary.
  MaskServices().CanUseDictionary = [](const String& d) { return d != u"SOILDIC" && d != u"COLDIC"; };
  MaskServices().DatabaseLoadError = [](const String& d) { return u"cannot load " + d; };
  MaskServices().IsSEP3Dictionary = [](const String& d) { return d == u"COLDIC"; };

  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  TSClass_MaskPage* ids = AddPage(*mask);
  // LOCID exists in the structure and RECID does not, yet both are skipped. EditFieldCount still
  // returns 2 because it does not depend on binding.
  AddEdit(*ids, u"LocId");
  AddEdit(*ids, u"RECID");
  ids->CreateEditInfo(*structure_);
  EXPECT_FALSE(ids->MaskPageAvail);
  EXPECT_EQ(ids->EditFieldCount(), 2);
  EXPECT_FALSE(ids->HasEditField(u"LOCID"));  // never bound

  TSClass_MaskPage* page = AddPage(*mask);
  TSClass_MaskItem_Edit* missing = AddEdit(*page, u"NOSUCH");
  TSClass_MaskItem_Edit* soil = AddEdit(*page, u"soil");
  // With VDictV an unusable dictionary leaves the item enabled and stores the load error; COLOUR
  // with VDictComboV is disabled instead.
  soil->SetValidationType(TVAL_VType::VDictV);
  TSClass_MaskItem_Edit* colour = AddEdit(*page, u"COLOUR");
  colour->SetValidationType(TVAL_VType::VDictComboV);
  // Disabled because of the default text of its field definition, not because of a setting on the
  // item.
  TSClass_MaskItem_Edit* fixed = AddEdit(*page, u"FIXED");
  page->CreateEditInfo(*structure_);
  EXPECT_EQ(missing->EditFieldDef, nullptr);
  EXPECT_TRUE(soil->Enabled());  // a dictionary input records the error instead
  EXPECT_EQ(soil->DictionaryError, u"cannot load SOILDIC");
  EXPECT_FALSE(colour->Enabled());
  EXPECT_TRUE(colour->SEPDictionary);
  EXPECT_FALSE(fixed->Enabled());
  EXPECT_TRUE(page->MaskPageAvail);  // the dictionary input stays enabled
  EXPECT_TRUE(page->HasEditField(u"Soil"));

  // the recorded error marks the field's settings
  soil->PrepareValidationOptions(TUnitType::tuc_metric);
  EXPECT_TRUE(soil->EditFieldDef->ValidateOptions()->ValidateDictionaryMissing());

  // the enumerator visits the bound items only
  std::vector<String> seen;
  auto en = page->GetEnumerator();
  while (en.MoveNext()) seen.push_back(en.Current()->FieldName());
  // The names keep the mask's spelling, hence the lower-case soil. Disabled items are visited too;
  // NOSUCH is left out because it has no field definition.
  EXPECT_EQ(seen, (std::vector<String>{u"soil", u"COLOUR", u"FIXED"}));
}

// Binding writes into the items, here by disabling one. Done on the shared mask, that would carry
// over to its next use with another structure or other dictionary access, so it has to happen on
// the copy.
TEST_F(InputMasksTest, BindingAPerUseCopyLeavesTheSharedMaskAsLoaded) {
  fields_->AddFieldDef(u"COLOUR", TStavixFieldType::stavft_Text, 20)->SetField_Dic(u"COLDIC");
  MaskServices().CanUseDictionary = [](const String&) { return false; };
  auto shared = TS_Stavix::CreateRoot<TSClass_Mask>();
  shared->MaskType = TStavixMaskType::smaskt_LayerData;
  AddEdit(*AddPage(*shared), u"COLOUR");
  auto copy = shared->CreateUseCopy();
  // The type must come across with the copy, since the display scaling depends on it.
  EXPECT_EQ(copy->MaskType, TStavixMaskType::smaskt_LayerData);
  copy->MaskPages()->Page(0)->CreateEditInfo(*structure_);
  EXPECT_FALSE(copy->FindItem_Edit(u"COLOUR")->Enabled());
  EXPECT_TRUE(shared->FindItem_Edit(u"COLOUR")->Enabled());
}

TEST_F(InputMasksTest, ValidationSettingsFollowTheValidationType) {
  TSClass_FieldDef* text = fields_->AddFieldDef(u"CODE", TStavixFieldType::stavft_Text, 20);
  TSClass_FieldDef* date = fields_->AddFieldDef(u"DAY", TStavixFieldType::stavft_Date, 8);
  TSClass_FieldDef* num = fields_->AddFieldDef(u"NUM", TStavixFieldType::stavft_Long, 4);
  TSClass_FieldDef* list = fields_->AddFieldDef(u"KIND", TStavixFieldType::stavft_Text, 20);
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  TSClass_MaskPage* page = AddPage(*mask);
  // Despite its name this only adds the item and sets its type. The field definitions are attached
  // by the CreateEditInfo call further down.
  auto bind = [&](const String& name, TVAL_VType type) {
    TSClass_MaskItem_Edit* e = AddEdit(*page, name);
    e->SetValidationType(type);
    return e;
  };
  TSClass_MaskItem_Edit* pic = bind(u"CODE", TVAL_VType::VPxPV);
  pic->EditValidFormat()->SetFormat(u"###");
  pic->SetCharCase(TMaskItem_Edit_CharCase::miechc_Uppercase);
  pic->SetRequired(true);
  TSClass_MaskItem_Edit* dpic = bind(u"DAY", TVAL_VType::VPxPV);
  dpic->EditValidFormat()->SetFormat(u"##.##");
  TSClass_MaskItem_Edit* range = bind(u"NUM", TVAL_VType::VRangeV);
  range->EditValidRange()->SetMin(1);
  range->EditValidRange()->SetMax(9);
  TSClass_MaskItem_Edit* lookup = bind(u"KIND", TVAL_VType::VStrLV);
  lookup->EditValidLookup()->Strings()->AddString(u"core");
  lookup->EditValidLookup()->Strings()->AddString(u"grab");
  page->CreateEditInfo(*structure_);
  // Must follow CreateEditInfo, because the settings are written into the field definition that
  // binding attached.
  for (TSClass_MaskItem_Edit* e : {pic, dpic, range, lookup}) e->PrepareValidationOptions(TUnitType::tuc_metric);

  EXPECT_EQ(text->ValidateOptions()->ValidateType(), TVAL_VType::VPxPV);
  // The item holds just ###; the suffix ";1; " is added when the picture is written into the
  // field.
  EXPECT_EQ(text->ValidateOptions()->ValidatePicture(), u"###;1; ");
  EXPECT_EQ(text->ValidateOptions()->InputCharCase(), uint8_t(TMaskItem_Edit_CharCase::miechc_Uppercase));
  EXPECT_TRUE(text->IsRequired());
  // a date keeps its own validation and gets no picture
  EXPECT_NE(date->ValidateOptions()->ValidateType(), TVAL_VType::VPxPV);
  EXPECT_TRUE(date->ValidateOptions()->ValidatePicture().empty());
  // The date field cancels the picture type, so the item offers no validation child even though
  // its type is still VPxPV.
  EXPECT_EQ(dpic->SelectedValidationChild(), nullptr);
  EXPECT_EQ(pic->SelectedValidationChild(), pic->EditValidFormat());
  EXPECT_EQ(num->ValidateOptions()->ValidateType(), TVAL_VType::VRangeV);
  EXPECT_EQ(num->ValidateOptions()->ValidateRangeMax(), 9);
  EXPECT_EQ(list->ValidateOptions()->ValidateType(), TVAL_VType::VStrLV);
  // A lookup entry has no separate long text, so asking for it returns the entry itself.
  EXPECT_EQ(list->ValidateOptions()->GetDictionaryLongString(u"grab"), u"grab");

  // tree-view children: the selected validation child, position, both helps
  const std::vector<TS_Stavix*> children = range->TreeViewChildren();
  ASSERT_EQ(children.size(), 4u);
  EXPECT_EQ(children[0], range->EditValidRange());
  EXPECT_EQ(children[1], range->Position());
}

// Two identical disabled items are bound to fields that differ in one point: A already has
// validation settings and B has none. A must keep its type and stay optional, while B takes over
// the range type and the required flag.
TEST_F(InputMasksTest, ADisabledItemKeepsExistingSettingsButFillsMissingOnes) {
  TSClass_FieldDef* had = fields_->AddFieldDef(u"A", TStavixFieldType::stavft_Long, 4);
  TSClass_FieldDef* fresh = fields_->AddFieldDef(u"B", TStavixFieldType::stavft_Long, 4);
  // Gives A its settings before the mask is involved; the type is remembered so that any overwrite
  // shows up.
  had->PrepareValidationOptions(TUnitType::tuc_metric);
  const TVAL_VType before = had->ValidateOptions()->ValidateType();
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  TSClass_MaskPage* page = AddPage(*mask);
  for (const char16_t* n : {u"A", u"B"}) {
    TSClass_MaskItem_Edit* e = AddEdit(*page, n);
    e->SetEnabled(false);
    e->SetRequired(true);
    e->SetValidationType(TVAL_VType::VRangeV);
  }
  page->CreateEditInfo(*structure_);
  for (int i = 0; i < 2; ++i)
    static_cast<TSClass_MaskItem_Edit*>(page->MaskItems()->Item(i))->PrepareValidationOptions(TUnitType::tuc_metric);
  EXPECT_EQ(had->ValidateOptions()->ValidateType(), before);
  EXPECT_FALSE(had->IsRequired());
  ASSERT_NE(fresh->ValidateOptions(), nullptr);
  EXPECT_TRUE(fresh->IsRequired());
  EXPECT_EQ(fresh->ValidateOptions()->ValidateType(), TVAL_VType::VRangeV);
}

// DEPTH is bound on two pages with conflicting settings. If the later item won, the field would be
// read-only with a maximum of 5 instead of editable with 100.
TEST_F(InputMasksTest, TheFirstPageBindingAFieldDecidesItInTheGrid) {
  TSClass_FieldDef* depth = fields_->AddFieldDef(u"DEPTH", TStavixFieldType::stavft_Double, 8);
  fields_->AddFieldDef(u"SOIL", TStavixFieldType::stavft_Text, 20);
  auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
  TSClass_MaskItem_Edit* first = AddEdit(*AddPage(*mask), u"DEPTH");
  first->SetValidationType(TVAL_VType::VRangeV);
  first->EditValidRange()->SetMax(100);
  TSClass_MaskPage* second = AddPage(*mask);
  TSClass_MaskItem_Edit* later = AddEdit(*second, u"DEPTH");
  later->SetEnabled(false);
  later->SetValidationType(TVAL_VType::VRangeV);
  later->EditValidRange()->SetMax(5);
  AddEdit(*second, u"SOIL");
  auto indexes = TS_Stavix::CreateRoot<TSClass_IDList>();
  // No page was bound beforehand, so this call has to do the binding as well as the settings. It
  // also collects the indexes of the bound fields: DEPTH is 0 and SOIL is 1, and a count of 2
  // shows that DEPTH is not entered twice.
  mask->PrepareGeneralDataGrid(*structure_, TUnitType::tuc_metric, *indexes);
  EXPECT_FALSE(depth->IsReadOnly());
  EXPECT_EQ(depth->ValidateOptions()->ValidateRangeMax(), 100);
  EXPECT_TRUE(indexes->HasID(0));
  EXPECT_TRUE(indexes->HasID(1));
  EXPECT_EQ(indexes->Count(), 2);
}

// The source sits at 50, 60, 70, 80, so a paste that copied the position as well would show up in
// Left and Height.
TEST_F(InputMasksTest, PastingAnItemTakesItsContentButKeepsThePlace) {
  auto target = TS_Stavix::CreateRoot<TSClass_MaskItem_Edit>();
  target->Position()->SetBounds(1, 2, 3, 4);
  auto source = TS_Stavix::CreateRoot<TSClass_MaskItem_Edit>();
  source->Position()->SetBounds(50, 60, 70, 80);
  source->SetFieldName(u"DEPTH");
  target->ExecutePasteFromClipboard(source.get(), tclpo_AddItems);  // not a whole item: nothing
  EXPECT_TRUE(target->FieldName().empty());
  target->ExecutePasteFromClipboard(source.get(), tclpo_PasteClass);
  EXPECT_EQ(target->FieldName(), u"DEPTH");
  EXPECT_EQ(target->Position()->Left(), 1);
  EXPECT_EQ(target->Position()->Height(), 4);
  // a frame takes nothing
  auto frame = TS_Stavix::CreateRoot<TSClass_MaskItem_Bevel>();
  frame->Position()->SetBounds(1, 2, 3, 4);
  frame->ExecutePasteFromClipboard(source.get(), tclpo_PasteClass);
  EXPECT_EQ(frame->Position()->Left(), 1);
  TTS_ClipboardInfo info;
  frame->GetClipboardInfo(&frame->ClassInfo(), info);
  EXPECT_EQ(info.ClipboardInfo, 0);
}

// Position and the two helps are present in every row, giving 3 children; a selected validation
// child goes in front and makes it 4. VNoV and VMemoV have none, and a picture on a date field
// loses its child.
TEST_F(InputMasksTest, AnEditItemShowsItsSelectedValidationThenPositionAndHelps) {
  fields_->AddFieldDef(u"DAY", TStavixFieldType::stavft_Date, 8);
  const struct {
    TVAL_VType Type;
    bool DateField;
    size_t Children;  // the first one is the validation child when 4
  } cases[] = {{TVAL_VType::VNoV, false, 3},     {TVAL_VType::VPxPV, false, 4}, {TVAL_VType::VPxPV, true, 3},
               {TVAL_VType::VRealV, false, 4},   {TVAL_VType::VDictComboV, false, 4},
               {TVAL_VType::VMemoV, false, 3}};
  for (const auto& c : cases) {
    auto mask = TS_Stavix::CreateRoot<TSClass_Mask>();
    TSClass_MaskPage* page = AddPage(*mask);
    // NONE is not in the structure, so these items stay unbound and still show their validation
    // child. The date exception therefore needs a bound field, which is why CreateEditInfo runs
    // before the tree is built.
    TSClass_MaskItem_Edit* e = AddEdit(*page, c.DateField ? u"DAY" : u"NONE");
    e->SetValidationType(c.Type);
    page->CreateEditInfo(*structure_);
    TSE_MemoryTreeViewHandler view;
    e->TreeViewUI_AddRootClassTree(&view);
    ASSERT_EQ(view.Root.Children.size(), 1u);
    const TSE_TreeNode* node = view.Root.FirstChild();
    ASSERT_EQ(node->Children.size(), c.Children) << int(c.Type);
    // Position is third from the end: index 0 when there are 3 children and index 1 when there are
    // 4.
    EXPECT_EQ(node->Children[c.Children - 3]->Data, e->Position());
    if (c.Children == 4) EXPECT_EQ(node->Children[0]->Data, e->SelectedValidationChild());
  }
}

}  // namespace
