// The fixture of the layer tests: an object type built in code (head data,
// a plain layer table, a depth-numbered layer table with components, a
// sample table) and a small soil dictionary whose codes carry signs.
#pragma once

#include <gtest/gtest.h>

#include "ObjectStoreFixture.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "objects/TS_LayerPictures.h"

namespace stavix::laytest {

// Builds the data the layer tests run on: a soil dictionary that becomes the process-wide one, and
// an object whose tables get their fields in code. SetUp has to run first, since code lookups
// reach the dictionary through the hook it installs. A test then calls MakeObject, and after that
// PlainLayers or Components, which append records to tables of object_ and need it to exist. A
// test chooses a drawing behaviour by writing one of the codes of SoilRows into a SOIL or BACKSOIL
// field.
struct SignRow {
  const char16_t* Code;
  const char16_t* Long;
  // Need not be unique: S, Z and iS share the norm "S".
  const char16_t* Norm;
  uint8_t Intensity;
  // The tests read Sign1 back as the index of a main sign, 101 for S. Both numbers are 0 for codes
  // without a fill sign, such as sy and k.
  uint16_t Sign1, Sign2;
  uint8_t BarWide;
  const char16_t* PercentFormula;
  // White when a row leaves it out. The merge tests rely on S and G having colours of their own,
  // so that a background that was found differs from none.
  uint32_t BackColor = 0xFFFFFF;
  // A symbol number other than 0 also puts the code into code group 3. The row iS has graphic type
  // 1 but symbol number 0, and the component column leaves it out.
  uint16_t GraphicType = 0, SymbolNumber = 0;
  bool CommaSeparator = false;
  uint8_t SymbolLogGroup = 0;
};

// The soil codes of the fixture dictionary "LSOIL".
inline const std::vector<SignRow>& SoilRows() {
  // Built on the first call and shared by the tests of the process, hence const. The values are
  // positional, so a new field of SignRow belongs at its end with a default. The tail "3, 0,
  // false, 1" of W reads as graphic type 3, no symbol number, no comma separator, log group 1.
  static const std::vector<SignRow> rows = {
      {u"S", u"Sand", u"S", 10, 101, 0, 100, u"", 0xFFFF00},
      {u"G", u"Gravel", u"G", 10, 102, 0, 100, u"", 0x00FF00},
      {u"u", u"silty", u"u", 5, 201, 0, 100, u""},
      {u"C", u"Clay", u"T", 11, 103, 0, 100, u""},
      {u"A", u"Alpha", u"A", 10, 111, 112, 100, u""},
      {u"B", u"Beta", u"B", 10, 113, 114, 100, u""},
      {u"D", u"Delta", u"D", 10, 115, 0, 100, u""},
      {u"Q", u"Cobbles", u"X", 10, 120, 0, 70, u"BBAY_GROBBODEN"},
      {u"P", u"Peat band", u"H", 10, 121, 0, 70, u"10%-30%"},
      {u"R", u"Rubble band", u"Y", 10, 122, 0, 70, u"x%-30%"},
      {u"M", u"Mixed", u"M", 10, 123, 0, 70, u"S=40,G"},
      {u"Z", u"Same norm as sand", u"S", 10, 124, 0, 100, u""},
      {u"W", u"Wet", u"", 10, 0, 0, 100, u"", 0xFFFFFF, 3, 0, false, 1},
      {u"iS", u"sand band", u"S", 10, 101, 0, 100, u"", 0xFFFF00, 1, 0},
      {u"iG", u"gravel lens", u"G", 10, 102, 0, 100, u"", 0x00FF00, 2, 0},
      {u"sy", u"shell", u"Sh", 10, 0, 0, 100, u"", 0xFFFFFF, 1, 77},
      {u"X", u"drawn without sign", u"X", 10, 130, 0, 100, u""},
      {u"k", u"karst", u"Ka", 10, 0, 0, 100, u"", 0xFFFFFF, 5, 55, false, 2},  // special group 17
  };
  return rows;
}

class LayerFixture : public ::testing::Test {
 protected:
  // Static, so that the captureless lambdas given to the hooks can read it. It does not own the
  // registration; registration_ does, and both are set and cleared together.
  static inline TSClass_DictionaryRegistration* current_ = nullptr;

  // A derived fixture calls this before it adds hooks of its own, as LayerDataFixture does.
  void SetUp() override {
    objtest::Prepare();
    registration_ = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    // Set before the hook goes in, so a lookup gets this test's registration and not null.
    current_ = registration_.get();
    SetGlobalDictionaryRegistration([]() { return current_; });
    AddSoilDictionary();
  }
  // The order counts: the object goes while its dictionary still exists, then the hook and
  // current_ are cleared, and the registration is freed last. Freed earlier, it would leave the
  // hook returning a dangling pointer.
  void TearDown() override {
    object_.reset();
    SetGlobalDictionaryRegistration(nullptr);
    current_ = nullptr;
    registration_.reset();
  }

  void AddSoilDictionary() {
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"LSOIL");
    d->GetDescription()->SetLanguageID(1);
    // The comma is among the delimiters, so a SOIL text such as "S,k" holds two codes.
    d->GetDescription()->SetDelimiters(u",;()-+=");
    for (const SignRow& row : SoilRows()) {
      TSClass_DictionaryCode* code = d->GetCodes()->AddCode(row.Code);
      code->CodeDefs()->CheckDefaultItem();
      code->SetTranslateOptionUseCommaSeparator(row.CommaSeparator);
      code->SetSymbolLogGroup(row.SymbolLogGroup);
      // The String is needed for a comparison by content; two char16_t pointers would be compared
      // by address.
      code->SetGraphicOptionRemoveSign(String(row.Code) == u"X");
      if (row.SymbolNumber != 0) code->SetCodeGroupOptions(1u << 3);  // symbol codes form code group 3
      TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
      def->SetLong(row.Long);
      def->SetNorm(row.Norm);
      // The first argument is the position of a value within the sign, and the setter has to match
      // the width of the value. Position 4 stays unset.
      def->Sign()->SetPVByte(1, row.Intensity);
      def->Sign()->SetPVWord16(2, row.Sign1);
      def->Sign()->SetPVWord16(3, row.Sign2);
      def->Sign()->SetPVWord32(5, row.BackColor);
      def->Sign()->SetPVByte(6, row.BarWide);
      def->Sign()->SetPVString(7, row.PercentFormula);
      def->Graphic()->SetPVWord16(1, row.GraphicType);
      def->Graphic()->SetPVWord16(2, row.SymbolNumber);
    }
    // Written numbers 1 to 9 with their shares and norm extensions.
    for (int n = 1; n <= 9; ++n) {
      // The cast holds because the collection is asked for an item of just this class.
      auto* param = static_cast<TSClass_DictionaryParam*>(
          d->GetParams()->AddClassToCollection(TSClass_DictionaryParam::StaticClassInfo()));
      param->SetParamName(u"$TRNUMB" + IntToStr(n));
      param->ParamDefs()->CheckDefaultItem();
      // The written number n stands for ten times its value: $TRNUMB2 holds 20.
      param->ParamDefs()->DefaultParamDef()->SetContent(IntToStr(n * 10));
      param->ParamDefs()->DefaultParamDef()->SetNorm(n == 1 ? u"'" : n == 2 ? u"''" : u"");
    }
    // The preparing calls come after the delimiters, codes and number parameters have been filled
    // in.
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    // The registration takes the dictionary over; d must not be used after the move.
    registration_->AddLoadedDictionary(std::move(d));
  }

  static TSClass_TableStructure* AddStructure(TSClass_ObjectTypeDefinitions& otd, TSClass_ObjectType& type,
                                              const char16_t* desc, const char16_t* system, int kind,
                                              bool depthNumb) {
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd.TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    // The system fields come first and the test fields are appended. In the depth-numbered tables
    // LAYERID and LAYERCNTR therefore keep the indexes 2 and 3, which the tests use as plain
    // numbers.
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
    if (kind == 1) {
      // The end depth of the head data, which LAYERS_CheckLastDepth compares with the base of the
      // last layer.
      ts->FieldDefs()->AddField(u"ZCOORDE", u"N", 10, 2);
    } else {
      TSClass_FieldDef* soil = ts->FieldDefs()->AddField(u"SOIL", u"C", 40, 0, u"Soil");
      soil->SetField_Dic(u"LSOIL");
      // The level options decide which field a drawing pass reads: level 1 takes its signs from
      // SOIL, level 2 from BACKSOIL.
      soil->SetOption(2, true);  // sign level 1
      TSClass_FieldDef* back = ts->FieldDefs()->AddField(u"BACKSOIL", u"C", 40, 0, u"Background soil");
      back->SetField_Dic(u"LSOIL");
      back->SetOption(3, true);  // sign level 2
      ts->FieldDefs()->AddField(u"GRBMIN", u"N", 6, 0);
      ts->FieldDefs()->AddField(u"GRBMAX", u"N", 6, 0);
      ts->FieldDefs()->AddField(u"SBESTPROZ", u"N", 4, 0);
      ts->FieldDefs()->AddField(u"PLOTLAYER", u"C", 1, 0);
      ts->FieldDefs()->AddField(u"DOMFRACT", u"C", 10, 0);
    }
    // Has to follow the last AddField, so that the appended fields are numbered too.
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(desc);
    ts->Description()->SetTab_Type(uint16_t(kind));
    if (kind == 1) ts->Description()->SetFlag(0, true);
    // In a depth-numbered table a layer id and a counter address a record; counter 0 is the main
    // layer.
    if (depthNumb) ts->Description()->SetFlag(8, true);
    // The type refers to the structure by this text alone, so it must equal the Tab_Desc set
    // above.
    type.TableNames()->AddString(desc);
    return ts;
  }

  // The object of the type: head LTHEAD, plain layers LTLAYER, components
  // LTCOMP (depth-numbered), samples LTSAMPLE and the depth-numbered table
// G1SRCLAS with its plot field.
  TSClass_StavixObject& MakeObject(const char16_t* typeName = u"LAYTEST") {
    // A further call replaces definitions and object, so references to earlier tables become
    // invalid. Loops over cases use this to start with empty tables.
    otd_ = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    TSClass_ObjectType* type = otd_->ObjectTypes()->AddObjectType(typeName, u"Layer test", 0);
    AddStructure(*otd_, *type, u"LTHEAD", u"LOCHEAD", 1, false);
    AddStructure(*otd_, *type, u"LTLAYER", u"LOCDEPTH", 2, false);
    AddStructure(*otd_, *type, u"LTCOMP", u"LOCDEPTN", 2, true);
    AddStructure(*otd_, *type, u"LTSAMPLE", u"LOCPRBS", 9, false);
    AddStructure(*otd_, *type, u"G1SRCLAS", u"LOCDEPTN", 2, true);
    // Runs when the structures are complete and before the object is initialised from them.
    otd_->CheckObjectTypeStructures();
    object_ = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    object_->RUNTIME_InitialisationLoadFromProject(u"DB1", u"PRJ001", 1, *otd_, typeName, u"20240101", 0);
    return *object_;
  }

  // Plain layers with these stored bases and soil texts.
  TSClass_Table& PlainLayers(const std::vector<std::pair<String, String>>& rows) {
    // Depths are passed as text, so a test can store forms such as "1,5" or " 4 ".
    TSClass_Table* t = object_->TABLES_TableNeeded(u"LTLAYER");
    for (const auto& [depth, soil] : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      r->SetValueByFieldName(u"DEPTH", depth);
      r->SetValueByFieldName(u"SOIL", soil);
    }
    return *t;
  }

  // Counter 0 makes a main layer, a higher one a component of the layer with the same Id. An empty
  // From or To is a depth to be derived, and an empty Share an unknown share.
  struct CompRow {
    int32_t Id, Counter;
    String From, To, Soil;
    String Share = String();
  };
  TSClass_Table& Components(const std::vector<CompRow>& rows, const char16_t* table = u"LTCOMP") {
    TSClass_Table* t = object_->TABLES_TableNeeded(table);
    for (const CompRow& row : rows) {
      TSClass_Record* r = t->AppendObjectRecord(false);
      r->SetValueByFieldName(u"LAYERID", IntToStr(row.Id));
      r->SetValueByFieldName(u"LAYERCNTR", IntToStr(row.Counter));
      r->SetValueByFieldName(u"DEPTHFROM", row.From);
      r->SetValueByFieldName(u"DEPTHTO", row.To);
      r->SetValueByFieldName(u"SOIL", row.Soil);
      r->SetValueByFieldName(u"SBESTPROZ", row.Share);
    }
    return *t;
  }

  // Members are destroyed in reverse order, so the definitions outlive the object built from them.
  StavixPtr<TSClass_DictionaryRegistration> registration_;
  StavixPtr<TSClass_ObjectTypeDefinitions> otd_;
  StavixPtr<TSClass_StavixObject> object_;
};

}  // namespace stavix::laytest
