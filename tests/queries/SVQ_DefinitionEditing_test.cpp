// Editing the definitions of a layer query: the definition collections,
// look-ups by id, the reference checks that refuse deleting what is still
// used, the id-list checks and validation of the definitions inside a
// query, the syntax check of layer conditions against sample data, and the
// one-clause query of a log column.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <unistd.h>

#include "../dictionaries/sep3_fixture.h"
#include "ProjectTestSupport.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixMsg.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_IDList.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/SVQ_DefinitionEditing.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix::test {
namespace {

// The one key that ties the test data together: DefineObjectType registers the type and points the
// query at it by this text, AddGroundDescription finds the type again by it, and the last test
// creates its location object with it. A different spelling in one place would leave the query
// without its layer table.
constexpr const char16_t* kEditType = u"KA5LOKAT";

// Fixture of all tests below. Each test gets its own instance with an empty query; the Add helpers
// fill that query, and dialogs raised meanwhile are collected in shown instead of being looked for
// on screen. The object type is not part of the set-up, because some tests need a query whose type
// is unknown; a test that wants it calls DefineObjectType itself.
class SvqEditing : public Sep3Fixture {
 public:
  // The base fixture comes first and the class registrations precede the creation of the query
  // root, so the query is built when its classes are already known.
  void SetUp() override {
    Sep3Fixture::SetUp();
    prjtest::PrepareProjectStore();
    AddObjectsClasses();
    AddLayerQueryClasses();
    AddLayerQueryEditingClasses();
    query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    // The hook is process-wide and the lambda holds this fixture's address, so it may live no
    // longer than the test; TearDown removes it.
    MessageDialogHooks().Log = [this](const TStavixMessageDialog& d, int) { shown.push_back(d); };
  }
  void TearDown() override {
    // Has to go before the fixture is destroyed: a dialog raised later would otherwise append to
    // the shown vector of an object that no longer exists.
    MessageDialogHooks().Log = nullptr;
    // Released by hand, since the member's own destructor would run after TearDown, when the
    // object type definitions and the base fixture's data are already gone.
    query.reset();
    FreeGlobalObjectTypeDefinitions();
    Sep3Fixture::TearDown();
  }

  // The process-wide object type KA5LOKAT, a layer standard: a head table and
  // the layer table SCHICHT (depths, the coded petrography PETRO, a text, a
  // memo and a date).
  void DefineObjectType() {
    // The definitions are global to the process and are freed in TearDown, so they do not reach
    // the next test. The query gets the type's name last, when both tables are complete.
    TSClass_ObjectTypeDefinitions* otd = CreateGlobalObjectTypeDefinitions();
    TSClass_ObjectType* type = otd->ObjectTypes()->AddObjectType(kEditType, u"Layer query test", 0);
    // Creates one table structure, seeds it with the fields of the named system structure and
    // enters its name in the object type. The order of the calls is therefore the order of the
    // type's table list: EDHEAD, then SCHICHT. The structure is returned so that the caller can
    // add further fields.
    auto add = [&](const char16_t* desc, const char16_t* system, uint16_t kind) {
      auto* ts = static_cast<TSClass_TableStructure*>(
          otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
      ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(system)->FieldDefs());
      ts->Description()->SetTab_Desc(desc);
      ts->Description()->SetTab_Type(kind);
      // Structure and object type are joined by this text alone, so it must equal the Tab_Desc set
      // above.
      type->TableNames()->AddString(desc);
      return ts;
    };
    TSClass_TableStructure* head = add(u"EDHEAD", u"LOCHEAD", 1);
    head->Description()->SetFlag(0, true);
    head->Description()->SetTab_InvestigationType(u"LOC");
    TSClass_TableStructure* layers = add(u"SCHICHT", u"LOCDEPTH", 2);
    layers->FieldDefs()->AddField(u"PETRO", u"C", 80, 0, 0, 0, u"Petrography", u"S3PETRO", u"", u"", u"", u"");
    layers->FieldDefs()->AddField(u"NOTE", u"M", 10, 0);
    layers->FieldDefs()->AddField(u"TAKEN", u"D", 10, 0);
    // Follows the last AddField so that PETRO, NOTE and TAKEN are numbered together with the
    // fields taken over from LOCDEPTH.
    layers->FieldDefs()->RenumberFieldCnt();
    otd->CheckObjectTypeStructures();
    query->SetObjectTypeDesc(kEditType);
  }

  // A ground-description table BESCHR of the object type, listed after the
  // layer table: its own field SOILTEXT besides the depths.
  void AddGroundDescription() {
    // Needs DefineObjectType to have run: the global definitions and the type found under
    // kEditType are used directly. The table goes to the end of the type's table list, behind
    // SCHICHT, so a test can tell a choice by kind from a choice by position.
    TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
    auto* ts = static_cast<TSClass_TableStructure*>(
        otd->TableStructures()->AddClassToCollection(TSClass_TableStructure::StaticClassInfo()));
    ts->FieldDefs()->AssignClass(SystemStructures()->GetSystemStructure(u"LOCDEPTH")->FieldDefs());
    ts->FieldDefs()->AddField(u"SOILTEXT", u"C", 80, 0);
    ts->FieldDefs()->RenumberFieldCnt();
    ts->Description()->SetTab_Desc(u"BESCHR");
    ts->Description()->SetTab_Type(2);
    // SCHICHT has table type 2 and the LOCDEPTH fields as well; apart from the name, this flag is
    // what distinguishes the two descriptions.
    ts->Description()->SetFlag(10, true);  // class data: a ground description
    otd->FindObjectType(kEditType, false)->TableNames()->AddString(u"BESCHR");
  }

  // These accessors fetch the collection from the current query at each call. A reference kept
  // from before query is replaced, as the deletion test does for every case, would point into the
  // destroyed one.
  TS_Stavix& Layers() { return *query->Definitions()->Layers(); }
  TS_Stavix& Pakete() { return *query->Definitions()->Pakete(); }
  TS_Stavix& Folgen() { return *query->Definitions()->Folgen(); }

  // Overwrites whatever id the new item came with and derives the name from it, so id 4 gives
  // "C4". It does not look whether the id is taken already; the caller has to keep ids apart where
  // a look-up matters.
  TSClass_SVQ_Clausel* AddClausel(uint16_t id) {
    auto* c = static_cast<TSClass_SVQ_Clausel*>(
        query->Definitions()->Clausels()->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
    c->SetClauselID(id);
    c->SetClauselName(u"C" + IntToStr(id));
    return c;
  }
  // The default condition refers to clause 0, which the syntax check accepts without a clause of
  // that id. A layer added for some other purpose thus brings no reference to a real clause with
  // it. The name, "L2" for id 2, turns up again in message texts such as "ID: 2 - L2".
  TSClass_SVQ_Layer* AddLayer(uint16_t id, const String& def = u"$0:") {
    auto* l = static_cast<TSClass_SVQ_Layer*>(Layers().AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
    l->SetLayerID(id);
    l->SetLayerName(u"L" + IntToStr(id));
    l->SetLayerDef(def);
    return l;
  }
  // layerIDs is a comma-separated list such as "1,2". The layers need not exist; the validation
  // test relies on that when it names layer 8.
  TSClass_SVQ_Paket* AddPaket(uint16_t id, const String& layerIDs) {
    auto* p = static_cast<TSClass_SVQ_Paket*>(Pakete().AddClassToCollection(TSClass_SVQ_Paket::StaticClassInfo()));
    p->SetPaketID(id);
    p->SetPaketName(u"P" + IntToStr(id));
    p->LayerList()->SetSeparatedIDs(layerIDs, u',', false, false);
    return p;
  }
  // In paketIDs the order counts, an id may be repeated as in "3,3", and 0 is a gap between
  // packets rather than a packet.
  TSClass_SVQ_Folge* AddFolge(uint16_t id, const String& paketIDs) {
    auto* f = static_cast<TSClass_SVQ_Folge*>(Folgen().AddClassToCollection(TSClass_SVQ_Folge::StaticClassInfo()));
    f->SetFolgeID(id);
    f->SetFolgeName(u"F" + IntToStr(id));
    f->PaketList()->SetSeparatedIDs(paketIDs, u',', false, false);
    return f;
  }
  // Classifications, generalisations and profile types hold the same item class. What the ids mean
  // depends on the collection: layers in a classification, packets in a generalisation, sequences
  // in a profile type. A list of just "0" stands for all of them and names no single item.
  static TSClass_SVQ_Operation* AddOperation(TS_Stavix& collection, uint16_t id, const String& ids) {
    auto* op = static_cast<TSClass_SVQ_Operation*>(
        collection.AddClassToCollection(TSClass_SVQ_Operation::StaticClassInfo()));
    op->SetOperationID(id);
    op->SetOperationName(u"O" + IntToStr(id));
    op->IDs()->SetSeparatedIDs(ids, u',', false, false);
    return op;
  }
  TSClass_SVQ_Operation* AddClassification(uint16_t id, const String& ids) {
    return AddOperation(*query->Execute()->Classifications(), id, ids);
  }
  TSClass_SVQ_Operation* AddGeneralisation(uint16_t id, const String& ids) {
    return AddOperation(*query->Execute()->Generalisations(), id, ids);
  }
  TSClass_SVQ_Operation* AddProfileType(uint16_t id, const String& ids) {
    return AddOperation(*query->Execute()->ProfileTypes(), id, ids);
  }
  // The basis decides whether basisID is the id of a layer or of a packet, so the same number may
  // mean either. generalID counts as a reference to a generalisation for the packet basis and not
  // for the layer basis. The calculation's own id is left as AddCalculation assigned it.
  TSClass_SVQ_Calculation* AddCalculation(TSVQ_CalcBasis basis, uint16_t basisID, uint16_t generalID = 0) {
    TSClass_SVQ_Calculation* c = query->Execute()->Calculations()->AddCalculation(u"Calc");
    c->SetCalculationBasis(basis);
    c->SetBasisID(basisID);
    c->SetGeneralID(generalID);
    return c;
  }

  // The texts of all nodes of a tree, every root with its nodes below.
  static std::vector<String> TreeTexts(const TSClass_StavixTree& tree) {
    std::vector<String> texts;
    // A std::function because the lambda calls itself. The loop runs along the siblings and the
    // call goes down to the children, which yields each node ahead of its subtree; a null pointer
    // ends both, so an empty tree gives an empty list.
    std::function<void(TSClass_StavixTreeNode*)> walk = [&](TSClass_StavixTreeNode* n) {
      for (; n; n = n->GetNextSibling()) {
        texts.push_back(n->Text());
        walk(n->GetFirstChild());
      }
    };
    walk(tree.GetItems()->GetFirstNode());
    return texts;
  }

  // The texts of the dialogs shown, as the dialog wraps them.
  static String Shown(uint16_t messageId) { return WrapDialogText(GetMessage(messageId), 60); }

  // Owns the query and everything added to it. Pointers returned by the Add helpers are valid
  // until it is reset or replaced.
  StavixPtr<TSClass_SVQ_LayerQuery> query;
  // Grows with every dialog of the test, in the order shown; a test running several cases has to
  // clear it between them.
  std::vector<TStavixMessageDialog> shown;
};

TEST_F(SvqEditing, DefinitionCollections) {
  struct Case {
    // Points into the fixture's query, which stays the same object throughout this test.
    TS_Stavix* Collection;
    uint16_t ClassId;
    uint16_t NameMsg;
    int32_t Image;
    const TS_ClassInfo* ItemClass;
  };
  const Case cases[] = {
      {&Layers(), 761, 4089, 329, &TSClass_SVQ_Layer::StaticClassInfo()},
      {&Pakete(), 766, 4458, 327, &TSClass_SVQ_Paket::StaticClassInfo()},
      {&Folgen(), 769, 4466, 252, &TSClass_SVQ_Folge::StaticClassInfo()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ClassId);
    // Compares addresses: the class registered under the number must be the very class info object
    // the collection reports, not one that looks alike.
    EXPECT_EQ(&c.Collection->ClassInfo(), &RequireStavixClass(c.ClassId));
    EXPECT_EQ(c.Collection->GetUserClassName(), GetMessage(c.NameMsg));
    EXPECT_EQ(c.Collection->GetClassImageIndex(), c.Image);
    TCollectionOptions options;
    c.Collection->GetCollectionClassInfo(options);
    EXPECT_EQ(options.CollectionClass, c.ItemClass);
    EXPECT_EQ(options.HintRes, 3256);
    EXPECT_EQ(options.PropsMsg, 0);
    EXPECT_EQ(options.MinItemCount, 0);
    EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_allbuttons));
    EXPECT_TRUE(options.CollectionFrameOption.count(TCollectionFrameOption::tcfb_hideworkbutton));
    // A new item takes the smallest free id of its collection.
    TS_Stavix* first = c.Collection->AddClassToCollection(*c.ItemClass);
    // The first item is still in the collection and holds id 1, so the smallest free id is now 2.
    // This relies on the collections being empty when the case starts.
    TS_Stavix* second = c.Collection->AddClassToCollection(*c.ItemClass);
    EXPECT_EQ(SVQ_ItemID(*first), 1);
    EXPECT_EQ(SVQ_ItemID(*second), 2);
  }
}

// Every item gets an id of its own, 2 to 10, so a look-up that searched the wrong collection would
// come back empty instead of hitting a namesake by chance.
TEST_F(SvqEditing, LookupsById) {
  AddClausel(4);
  AddLayer(2);
  AddPaket(3, u"2");
  AddFolge(5, u"3,3");
  AddClassification(6, u"2");
  AddGeneralisation(7, u"3");
  AddProfileType(8, u"5");
  // Basis id 6 and calculation id 9 differ on purpose: the look-up below has to go by the
  // calculation's own id.
  AddCalculation(TSVQ_CalcBasis::qlc_layer, 6)->SetCalculationID(9);
  query->Execute()->Geothermics()->AddGeothermic(u"G")->SetGeothermicID(10);

  EXPECT_EQ(query->FindClausel(4)->ClauselID(), 4);
  EXPECT_EQ(query->FindLayer(2)->LayerName(), u"L2");
  EXPECT_EQ(query->FindPaket(3)->PaketName(), u"P3");
  EXPECT_EQ(query->FindFolge(5)->FolgeName(), u"F5");
  EXPECT_EQ(query->FindClassification(6)->OperationID(), 6);
  EXPECT_EQ(query->FindGeneralisation(7)->OperationID(), 7);
  EXPECT_EQ(query->FindProfileType(8)->OperationID(), 8);
  EXPECT_EQ(query->FindCalculation(9)->CalculationID(), 9);
  EXPECT_EQ(query->FindGeothermic(10)->GeothermicID(), 10);
  // Missing, negative and ids of another collection find nothing.
  EXPECT_EQ(query->FindClausel(2), nullptr);
  EXPECT_EQ(query->FindLayer(-1), nullptr);
  // 0 has a meaning inside id lists, as "all" or as a gap, but no item is found under it.
  EXPECT_EQ(query->FindPaket(0), nullptr);
  EXPECT_EQ(query->FindClassification(7), nullptr);
}

// What a deletion is asked about, in which collection, and what it answers.
struct DeleteCase {
  const char* Name;
  // Receives the fixture so that the lambdas in the table need no captures. It runs before the
  // item under test exists, which works because references are plain id numbers.
  std::function<void(SvqEditing&)> Build;
  int Collection;  // 0 layers, 1 packets, 2 sequences, 3 clauses, 4 generalisations
  uint16_t ItemID;
  // 0 means that nothing refers to the item, despite the "CanDelete" in the function names. Other
  // values tell who does. Layers: 1 sub-layer rule, 2 classification, 3 packet, 4 calculation.
  // Packets: 1 generalisation, 2 sequence, 3 calculation. The remaining collections know 0 and 1.
  uint8_t Check;     // the reference check's result
  uint16_t Message;  // 0: the deletion is allowed
};

TEST_F(SvqEditing, DeletionRefusesWhatIsStillUsed) {
  using E = SvqEditing;
  using B = TSVQ_CalcBasis;
  // The item under test has id 3 in every case. The cases come in pairs where possible: one
  // reference that counts, and one that resembles it but does not, such as a list of "0", a
  // calculation on the other basis, or "$33:", which must not be taken for clause 3.
  const DeleteCase cases[] = {
      {"unused layer classification", [](E&) {}, 0, 3, 0, 0},
      {"layer in another's required sub-layers",
       [](E& t) { t.AddLayer(1)->LayerSearch()->LayerSubMust()->AddID(3); }, 0, 3, 1, 4399},
      {"layer in another's only/excluded sub-layers",
       [](E& t) { t.AddLayer(1)->LayerSearch()->LayerSubOEDef()->AddID(3); }, 0, 3, 1, 4399},
      {"layer in a classification and a packet: the classification counts",
       [](E& t) {
         // The packet is added ahead of the classification, yet the expected result is 2 and not
         // 3. The fixed order of the checks decides, not the order in which the references were
         // made.
         t.AddPaket(1, u"3");
         t.AddClassification(1, u"2,3");
       },
       0, 3, 2, 4464},
      {"classification of all layers keeps none", [](E& t) { t.AddClassification(1, u"0"); }, 0, 3, 0, 0},
      {"layer in a packet", [](E& t) { t.AddPaket(1, u"1,3"); }, 0, 3, 3, 4465},
      {"layer in a calculation over layers", [](E& t) { t.AddCalculation(B::qlc_layer, 3); }, 0, 3, 4, 4548},
      {"packet calculation with the layer's id", [](E& t) { t.AddCalculation(B::qlc_paket, 3); }, 0, 3, 0, 0},
      {"unused packet", [](E&) {}, 1, 3, 0, 0},
      {"packet in a generalisation", [](E& t) { t.AddGeneralisation(1, u"3"); }, 1, 3, 1, 4494},
      {"generalisation of all packets keeps none", [](E& t) { t.AddGeneralisation(1, u"0"); }, 1, 3, 0, 0},
      {"packet in a sequence", [](E& t) { t.AddFolge(1, u"3,0,4"); }, 1, 3, 2, 4512},
      {"packet in a calculation over packets", [](E& t) { t.AddCalculation(B::qlc_paket, 3); }, 1, 3, 3, 4543},
      {"layer calculation with the packet's id", [](E& t) { t.AddCalculation(B::qlc_layer, 3); }, 1, 3, 0, 0},
      {"unused sequence", [](E& t) { t.AddProfileType(1, u"4"); }, 2, 3, 0, 0},
      {"sequence in a profile type", [](E& t) { t.AddProfileType(1, u"4,3"); }, 2, 3, 1, 4516},
      {"profile type of all sequences keeps none", [](E& t) { t.AddProfileType(1, u"0"); }, 2, 3, 0, 0},
      {"clause in a layer condition", [](E& t) { t.AddLayer(1, u"$2: OR $3:"); }, 3, 3, 1, 4120},
      {"clause in a result expression",
       [](E& t) { t.AddLayer(1, u"$0:")->LayerResult()->SetResultExpression(u"$3: * 2"); }, 3, 3, 1, 4120},
      {"clause not referred to", [](E& t) { t.AddLayer(1, u"$2: OR $33:"); }, 3, 3, 0, 0},
      {"generalisation a packet calculation builds on",
       [](E& t) { t.AddCalculation(B::qlc_paket, 1, 3); }, 4, 3, 1, 4566},
      {"generalisation id as a layer calculation's", [](E& t) { t.AddCalculation(B::qlc_layer, 1, 3); }, 4, 3, 0, 0},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new query per case drops the references of the previous one; all cases use id 3, so any
    // leftover would falsify the next result. The dialogs are cleared for the same reason.
    query = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    shown.clear();
    c.Build(*this);
    TS_Stavix* collection = nullptr;
    TS_Stavix* item = nullptr;
    uint8_t check = 0;
    // Adds the item with id 3 to the collection the case names, and keeps the collection and the
    // direct result of its reference check. The common part below then asks the collection itself,
    // which has to come to the same answer.
    switch (c.Collection) {
      case 0:
        item = AddLayer(c.ItemID);
        collection = &Layers();
        check = SVQ_CanDeleteThisLayerID(*query, c.ItemID);
        break;
      case 1:
        item = AddPaket(c.ItemID, u"1");
        collection = &Pakete();
        check = SVQ_CanDeleteThisPaketID(*query, c.ItemID);
        break;
      case 2:
        item = AddFolge(c.ItemID, u"1,2");
        collection = &Folgen();
        check = SVQ_CanDeleteThisFolgeID(*query, c.ItemID);
        break;
      case 3:
        item = AddClausel(c.ItemID);
        collection = query->Definitions()->Clausels();
        // Clauses are checked by a member of the query that returns true when the id is referred
        // to; the result is mapped to 0 or 1 to fit the table's Check column.
        check = query->ClassificationParamsHasThisID(c.ItemID) ? 1 : 0;
        break;
      default:
        item = AddGeneralisation(c.ItemID, u"1");
        collection = query->Execute()->Generalisations();
        check = SVQ_CanDeleteThisGeneralID(*query, c.ItemID);
        break;
    }
    EXPECT_EQ(check, c.Check);
    // The answer and the dialog belong together: true goes with no dialog at all, false with
    // exactly one, whose text tells the user which kind of reference is in the way.
    EXPECT_EQ(collection->BeforeUserDeleteCollectionItem(item), c.Message == 0);
    if (c.Message == 0) {
      EXPECT_TRUE(shown.empty());
    } else {
      ASSERT_EQ(shown.size(), 1u);
      // The dialog holds the text already wrapped, so the expected message must be wrapped to the
      // same width before comparing.
      EXPECT_EQ(shown[0].Text, Shown(c.Message));
      EXPECT_EQ(shown[0].Caption, GetMessage(1086));
    }
  }
}

// Here the collection is a root of its own with no query around it. The reference checks start
// from a query, so there is nothing to ask and the deletion is allowed although a link exists.
TEST_F(SvqEditing, CollectionsOutsideAQueryDeleteFreely) {
  auto layers = TS_Stavix::CreateRoot<TSClass_SVQ_Layers>();
  auto* layer = static_cast<TSClass_SVQ_Layer*>(layers->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
  auto* other = static_cast<TSClass_SVQ_Layer*>(layers->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
  other->LayerSearch()->LayerSubMust()->AddID(layer->LayerID());
  // Makes sure the link is really there; without this, the permission below could simply come from
  // a missing reference.
  EXPECT_TRUE(layers->HasLinkToThisLayerID(layer->LayerID()));
  EXPECT_TRUE(layers->BeforeUserDeleteCollectionItem(layer));
  EXPECT_TRUE(shown.empty());
}

// Layer 1 searches the main layer only, while layers 2 and 3 both name id 4, one in each kind of
// sub-layer list. No layer 4 exists, which does not matter to a search for references.
TEST_F(SvqEditing, IdListChecks) {
  TSClass_SVQ_Layer* main = AddLayer(1);
  main->LayerSearch()->SetLayerSearch(TSVQ_LayerSearch::qls_mainonly);
  AddLayer(2)->LayerSearch()->LayerSubOEDef()->AddID(4);
  AddLayer(3)->LayerSearch()->LayerSubMust()->AddID(4);

  struct ListCase {
    const char16_t* IDs;
    bool Valid;
  };
  // Blanks around an id and empty parts are skipped, so " 1, ,3 " is read as 1 and 3, and an empty
  // list has nothing to object to. One bad part spoils the list: 9 is not defined, x is no number
  // and -1 is no id.
  for (const ListCase& c : {ListCase{u"", true}, ListCase{u" 1, ,3 ", true}, ListCase{u"1,9", false},
                            ListCase{u"1,x", false}, ListCase{u"-1", false}}) {
    SCOPED_TRACE(::testing::Message() << "list " << ToUtf8(c.IDs));
    EXPECT_EQ(query->CheckLayerIDList(c.IDs), c.Valid);
  }

  String layerText;
  // The text reports the layer looked at last. On success that is the hit. On failure it is the
  // last one that exists: "2,3,9" ends with layer 3, as 9 is not found. With "8,x" no layer is
  // found and the text is "?", not the value left by the previous call.
  EXPECT_TRUE(query->HasLayerWithSearchMain(u"2,1", layerText));
  EXPECT_EQ(layerText, u"ID: 1 - L1");
  EXPECT_FALSE(query->HasLayerWithSearchMain(u"2,3,9", layerText));
  EXPECT_EQ(layerText, u"ID: 3 - L3");
  EXPECT_FALSE(query->HasLayerWithSearchMain(u"8,x", layerText));
  EXPECT_EQ(layerText, u"?");

  // The first classification that names the id in its sub-layer rules.
  EXPECT_TRUE(query->IsThisLayerIDInSubLayerDef(4, layerText));
  EXPECT_EQ(layerText, u"ID: 2 - L2");
  // Nobody names layer 1, so all three layers are visited and the text stays at the last, layer 3.
  // The text is meaningful as a hit only when the result is true.
  EXPECT_FALSE(query->IsThisLayerIDInSubLayerDef(1, layerText));
  EXPECT_EQ(layerText, u"ID: 3 - L3");

  // The packets hold P1 {1,2}, P2 {4}, P3 {5,3} and P4 {2,3}. P1, P2 and P3 have no layer in
  // common; P4 shares layer 2 with P1 and layer 3 with P3.
  AddPaket(1, u"1,2");
  AddPaket(2, u"4");
  AddPaket(3, u"5,3");
  AddPaket(4, u"2,3");
  String paketName = u"stale";
  // Packet 9 does not exist and is passed over; the others bring the layers 1, 2, 4, 5 and 3, each
  // once. On success the name is emptied, which the preset "stale" makes visible.
  EXPECT_TRUE(SVQ_CheckGeneralSchichtIDs(*query, u"1,2,9,3", paketName));
  EXPECT_EQ(paketName, u"");
  // P1 brings 1 and 2, P3 brings 5 and 3, then P4 brings 2 a second time. The packet reported is
  // the later one, at which the repetition shows.
  EXPECT_FALSE(SVQ_CheckGeneralSchichtIDs(*query, u"1,3,4", paketName));
  EXPECT_EQ(paketName, u"P4");
}

TEST_F(SvqEditing, SyntaxOfLayerConditions) {
  // Without the object type there would be no sample record, and every condition in the table
  // would pass as ok.
  DefineObjectType();
  AddClausel(1);
  struct SyntaxCase {
    const char* Name;
    const char16_t* Condition;
    TSVQ_LayerDefSyntax Code;
    // The part of the condition at fault, with its $ marks as written. Errors of building or
    // calculating concern the whole expression and leave it empty.
    const char16_t* Parameter;
  };
  using S = TSVQ_LayerDefSyntax;
  // The failures come at different stages: a reference that cannot be resolved, an expression that
  // cannot be built, and one that builds but fails when calculated with the sample record. The
  // root case needs a sample depth above 0, since 0 - DEPTH is negative just then.
  const SyntaxCase cases[] = {
      {"clause references", u"$1: AND ($0: OR $1:)", S::ok, u""},
      {"clause id 0 needs no clause", u"$0:", S::ok, u""},
      {"text field", u"$1: AND $PETRO$ = 'A'", S::ok, u""},
      {"number field", u"$DEPTH$ > 0.5", S::ok, u""},
      {"clause id that is no number", u"$1: AND $x1:", S::clauselIdWrong, u"$x1:"},
      {"clause that does not exist", u"$1: OR $7:", S::clauselIdMissing, u"$7:"},
      {"field not in the layer table", u"$1: AND $NOSUCH$ = 'A'", S::fieldWrong, u"$NOSUCH$"},
      {"unbalanced parenthesis", u"(1=1", S::buildError, u""},
      {"operator without operand", u"$1: AND", S::buildError, u""},
      // A field value is one operand of its field's kind.
      {"text compared with a number", u"$PETRO$ > 1", S::buildError, u""},
      {"division by zero", u"$DEPTH$ / 0 > 1", S::calcError, u""},
      {"root of a negative number", u"(0 - $DEPTH$) ^ 0.5 > 1", S::calcError, u""},
  };
  for (const SyntaxCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Preset so that a check which forgets to empty the parameter on a build or calculation error
    // is noticed.
    String parameter = u"stale";
    EXPECT_EQ(SVQ_CheckLayerDefSyntax(*query, c.Condition, parameter), c.Code);
    // The parameter is compared for errors only; what it holds after ok is left open.
    if (c.Code != S::ok) {
      EXPECT_EQ(parameter, c.Parameter);
    }
  }
  // The message texts.
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"$1:"), u"");
  // The first three errors have the offending part inserted into their message, while 4381 and
  // 4382 are fixed texts. A correct condition yields an empty text, so callers can take empty as
  // valid.
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"$x:"), GetMessageFmt(4378, {String(u"$x:")}));
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"$1: OR $7:"), GetMessageFmt(4379, {String(u"$7:")}));
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"$NOSUCH$ = 1"), GetMessageFmt(4380, {String(u"$NOSUCH$")}));
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"(1=1"), GetMessage(4381));
  EXPECT_EQ(query->GetLayerDefSyntaxMsg(u"1 / 0 = 1"), GetMessage(4382));
}

// Checks only read the query: two threads checking the definitions of one
// query at once get what one thread gets alone.
TEST_F(SvqEditing, ChecksOfOneQueryRunInParallel) {
  // All changes to the query are made here, ahead of the threads; from then on it is only read.
  DefineObjectType();
  AddClausel(1);
  AddLayer(1, u"$1:");
  AddPaket(1, u"1");
  AddClassification(1, u"1");
  // A mix of outcomes: two conditions that pass, a missing clause, an unknown field and a build
  // error. The threads thus go through the paths that return a parameter as well as those that do
  // not.
  const String conditions[] = {u"$1: AND $DEPTH$ > 0", u"$1: OR $7:", u"$NOSUCH$ = 1", u"(1=1", u"$PETRO$ = 'A'"};
  // Collects 30 texts per run: five rounds of five messages and one pair of reference codes. Layer
  // 1 is in a classification (2) and packet 1 is used nowhere (0), so the pair reads "20". The
  // result vector is local, which leaves the query as the data shared between the threads.
  auto runChecks = [&] {
    std::vector<String> out;
    for (int round = 0; round < 5; ++round) {
      for (const String& c : conditions) out.push_back(query->GetLayerDefSyntaxMsg(c));
      out.push_back(IntToStr(SVQ_CanDeleteThisLayerID(*query, 1)) + IntToStr(SVQ_CanDeleteThisPaketID(*query, 1)));
    }
    return out;
  };
  const std::vector<String> expected = runChecks();
  std::vector<String> first, second;
  // Each thread writes to its own vector, and the vectors are compared after both joins, so the
  // test itself adds no shared writing.
  std::thread a([&] { first = runChecks(); });
  std::thread b([&] { second = runChecks(); });
  a.join();
  b.join();
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
}

TEST_F(SvqEditing, SyntaxPassesWithoutLayerTable) {
  // Without object-type definitions, or for an unknown object type, there
  // is no sample record and the condition passes unchecked.
  String parameter;
  // "(1=1" is a build error in the test above; ok here shows that the expression was not even
  // tried.
  EXPECT_EQ(SVQ_CheckLayerDefSyntax(*query, u"(1=1", parameter), TSVQ_LayerDefSyntax::ok);
  DefineObjectType();
  // Now definitions exist but the name matches no type. The query refers to its type by text, so
  // nothing prevents such a state.
  query->SetObjectTypeDesc(u"UNKNOWN");
  EXPECT_EQ(SVQ_CheckLayerDefSyntax(*query, u"(1=1", parameter), TSVQ_LayerDefSyntax::ok);
}

// The rules of each definition, in their order, inside a real query: false
// with one message in the validation record.
TEST_F(SvqEditing, ValidationInsideAQuery) {
  DefineObjectType();
  AddClausel(1);
  // Layer 1 may serve as a main layer only, which makes it the one that sub-layer rules must not
  // name. Layer 2 is an ordinary layer.
  TSClass_SVQ_Layer* mainOnly = AddLayer(1, u"$1:");
  mainOnly->LayerSearch()->SetLayerSearch(TSVQ_LayerSearch::qls_mainonly);
  AddLayer(2, u"$1:");
  // P1 holds layer 1, and P2 holds layers 1 and 2. A generalisation of "1,2" therefore meets layer
  // 1 twice and reports P2, the later of the two.
  AddPaket(1, u"1");
  AddPaket(2, u"1,2");

  struct ValidCase {
    const char* Name;
    // Runs when its case is reached and adds its item to the shared query, so items of earlier
    // cases are still there, several of them with id 9. New cases must leave layer 8 and packet 7
    // undefined, as others count on their absence.
    std::function<bool(TTS_ValidInfo&)> Validate;
    String Message;  // empty: valid
  };
  // Takes id 9 to stay clear of the layers 1 and 2 that the cases refer to, and replaces the name
  // "L9" so that a case can also leave it empty.
  auto layer = [&](const String& name, const String& def) {
    TSClass_SVQ_Layer* l = AddLayer(9, def);
    l->SetLayerName(name);
    return l;
  };
  // A valid sequence has more than one entry, does not begin with the gap 0 and names existing
  // packets. "1,0,2" meets all of this, with its gap in the middle; "1,0,7" fails on packet 7,
  // whose number goes into the message.
  auto folge = [&](const String& ids) { return AddFolge(9, ids); };
  const ValidCase cases[] = {
      {"layer without name", [&](TTS_ValidInfo& i) { return layer(u"", u"$1:")->ClassIsValid(i); }, GetMessage(1643)},
      {"layer without condition", [&](TTS_ValidInfo& i) { return layer(u"N", u"")->ClassIsValid(i); },
       GetMessage(4109)},
      {"layer with a missing clause", [&](TTS_ValidInfo& i) { return layer(u"N", u"$1: OR $5:")->ClassIsValid(i); },
       GetMessageFmt(4379, {String(u"$5:")})},
      {"layer with a wrong field", [&](TTS_ValidInfo& i) { return layer(u"N", u"$WRONG$ = 'A'")->ClassIsValid(i); },
       GetMessageFmt(4380, {String(u"$WRONG$")})},
      {"layer with a parenthesis error", [&](TTS_ValidInfo& i) { return layer(u"N", u"($1:")->ClassIsValid(i); },
       GetMessage(4381)},
      {"layer that is correct", [&](TTS_ValidInfo& i) { return layer(u"N", u"$1: AND $DEPTH$ > 0")->ClassIsValid(i); },
       String()},
      {"sub-layers of a missing classification",
       [&](TTS_ValidInfo& i) {
         // Validates the search rules directly instead of the whole layer. The mode selects the
         // list that counts, here qsu_must with LayerSubMust, so both have to be set together.
         TSClass_SVQ_Layer* l = layer(u"N", u"$1:");
         l->LayerSearch()->SetLayerSub(TSVQ_LayerSub::qsu_must);
         l->LayerSearch()->LayerSubMust()->AddID(8);
         return l->LayerSearch()->ClassIsValid(i);
       },
       GetMessage(4395)},
      {"sub-layers of a main-layer classification",
       [&](TTS_ValidInfo& i) {
         // The counterpart with qsu_can and the LayerSubOEDef list. The layer named does exist, so
         // the objection is to its main-only search, and the message shows its id and name.
         TSClass_SVQ_Layer* l = layer(u"N", u"$1:");
         l->LayerSearch()->SetLayerSub(TSVQ_LayerSub::qsu_can);
         l->LayerSearch()->LayerSubOEDef()->AddID(1);
         return l->LayerSearch()->ClassIsValid(i);
       },
       GetMessageFmt(4410, {String(u"ID: 1 - L1")})},
      {"packet of a missing classification", [&](TTS_ValidInfo& i) { return AddPaket(9, u"1,8")->ClassIsValid(i); },
       GetMessage(4395)},
      {"packet without classifications", [&](TTS_ValidInfo& i) { return AddPaket(9, u"")->ClassIsValid(i); },
       GetMessage(4463)},
      {"sequence of one entry", [&](TTS_ValidInfo& i) { return folge(u"1")->ClassIsValid(i); }, GetMessage(4513)},
      {"sequence starting with a gap", [&](TTS_ValidInfo& i) { return folge(u"0,2")->ClassIsValid(i); },
       GetMessage(4514)},
      {"sequence of a missing packet", [&](TTS_ValidInfo& i) { return folge(u"1,0,7")->ClassIsValid(i); },
       GetMessageFmt(4515, {int64_t(7)})},
      {"sequence that is correct", [&](TTS_ValidInfo& i) { return folge(u"1,0,2")->ClassIsValid(i); }, String()},
      {"generalisation of packets sharing a classification",
       [&](TTS_ValidInfo& i) { return AddGeneralisation(9, u"1,2")->ClassIsValid(i); },
       GetMessageFmt(4495, {String(u"P2")})},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh record per case; an old message would otherwise pass for the result of the next
    // validation.
    TTS_ValidInfo info;
    const bool valid = c.Validate(info);
    // The return value, the flag and the message in the record have to agree: valid means true in
    // both places and no text.
    EXPECT_EQ(valid, c.Message.empty());
    EXPECT_EQ(info.IsValid, c.Message.empty());
    EXPECT_EQ(info.ErrorMessage, c.Message);
  }
}

TEST_F(SvqEditing, ExpandAndFieldTree) {
  DefineObjectType();
  std::vector<TS_Stavix*> expanded;
  SVQ_ExpandNodesForEdit(*query, [&](TS_Stavix& node) { expanded.push_back(&node); });
  // Pointers are compared, so both the nodes and their order are fixed: the query first, then its
  // two direct parts, and none of the collections below them.
  const std::vector<TS_Stavix*> expected = {query.get(), query->Definitions(), query->Execute()};
  EXPECT_EQ(expanded, expected);

  // The tree holds the layer table and the head table, each with its fields
  // after the key fields, and the group of the location variables.
  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  SVQ_FillFieldTreeView(*query, *tree);
  const std::vector<String> names = TreeTexts(*tree);
  // Counts nodes whose text contains the name, because a node's text may hold more than that. The
  // brackets keep a name from matching inside a longer one. In ContainsText the text looked for is
  // the first argument and the node's text the second.
  auto count = [&](const String& name) {
    return std::count_if(names.begin(), names.end(), [&](const String& n) { return Ext_Str::ContainsText(name, n); });
  };
  EXPECT_EQ(count(u"[SCHICHT]"), 1);
  EXPECT_EQ(count(u"[EDHEAD]"), 1);
  EXPECT_EQ(count(u"[PETRO]"), 1);
  EXPECT_EQ(count(u"[TAKEN]"), 1);
  // LOCID is a key field and is left out of both tables, hence 0 and not 2.
  EXPECT_EQ(count(u"[LOCID]"), 0);
  EXPECT_EQ(count(u"[CALCPARS]"), 1);
}

// An object type with a layer table and a ground description: the query
// reads the ground description, in the syntax check, the field tree and the
// clauses' field names.
TEST_F(SvqEditing, AGroundDescriptionIsTheTableTheQueryReads) {
  DefineObjectType();
  AddGroundDescription();
  // SCHICHT comes first in the type's table list and is still passed over: the ground-description
  // flag outweighs the position.
  EXPECT_EQ(query->LayerTabDesc(), u"BESCHR");

  String parameter;
  EXPECT_EQ(SVQ_CheckLayerDefSyntax(*query, u"$SOILTEXT$ = 'A'", parameter), TSVQ_LayerDefSyntax::ok);
  // PETRO still exists in SCHICHT, but fields are resolved in the one table the query reads, so a
  // condition on it is now an error.
  EXPECT_EQ(SVQ_CheckLayerDefSyntax(*query, u"$PETRO$ = 'A'", parameter), TSVQ_LayerDefSyntax::fieldWrong);
  EXPECT_EQ(parameter, u"$PETRO$");

  auto tree = TS_Stavix::CreateRoot<TSClass_StavixTree>();
  SVQ_FillFieldTreeView(*query, *tree);
  const std::vector<String> names = TreeTexts(*tree);
  auto count = [&](const String& name) {
    return std::count_if(names.begin(), names.end(), [&](const String& n) { return Ext_Str::ContainsText(name, n); });
  };
  EXPECT_EQ(count(u"[SOILTEXT]"), 1);
  // No node for PETRO means that the tree does not offer the fields of SCHICHT next to those of
  // BESCHR.
  EXPECT_EQ(count(u"[PETRO]"), 0);

  // The clauses offer the variables of the ground description's configuration.
  AddUGLConfigClasses();
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("stavix_svqedit_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto conf = TS_Stavix::CreateRoot<TSClass_UGL_Conf>();
  // The numbers return in the variable's name, each padded to four digits: standard 2 and property
  // 4 give UGL_0002_0004, shown after the two names "Std - Soil".
  conf->UGL_Conf_Standards()->AddStandard(2, u"Std")->UGL_Conf_Properties()->AddProperty(4, u"Soil", u"SOIL");
  // The file is named after the table, since the configuration is loaded below by the table's
  // description, BESCHR.
  conf->SaveStavixClassToFile(dir.string() + "/BESCHR.UGL");
  // Process-wide like the object types, but not covered by TearDown, so this test frees it itself.
  // From here on it uses EXPECT and no ASSERT, so a failed check does not skip the clean-up at the
  // end.
  TUGLConfigs* configs = CreateUGLConfigs();
  configs->CheckLoadUGL(FromUtf8(dir.string() + "/"), u"BESCHR");
  TSClass_SVQ_Clausel* clausel = AddClausel(1);
  std::vector<String> fields;
  clausel->SetupClauselFieldNames(fields);
  EXPECT_EQ(fields, (std::vector<String>{u"Std - Soil [UGL_0002_0004]"}));
  EXPECT_TRUE(shown.empty());
  FreeUGLConfigs();
  std::filesystem::remove_all(dir);
}

// A log column of one condition: the query of one clause marks the layers
// whose field matches and draws them with the sign given.
TEST_F(SvqEditing, SingleClauselQueryClassifiesMatchingLayers) {
  DefineObjectType();
  // A separate, empty query, because the function under test has to supply everything itself,
  // including the object type and the sign table.
  auto fresh = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
  // Builds a chain joined by id 1: clause 1 compares PETRO with "G", layer 1 "Gravel" has the
  // condition "$1:" and carries sign 17 with its two colours, and classification 1 lists layer 1.
  // The checks below follow this chain link by link.
  SVQ_MakeSingleClausel(*fresh, kEditType, u"SIGNS", u"PETRO", u"Gravel", u"G", 17, 0x0000FF, 0x00FFFF);
  EXPECT_EQ(fresh->ObjectTypeDesc(), kEditType);
  EXPECT_EQ(fresh->SignDesc(), u"SIGNS");
  const TSClass_SVQ_Clausel* clausel = fresh->FindClausel(1);
  // ASSERT rather than EXPECT, since the following lines dereference the pointer; the same holds
  // for the layer, the sign parts and the classification.
  ASSERT_NE(clausel, nullptr);
  EXPECT_EQ(clausel->ClauselField(), u"PETRO");
  EXPECT_EQ(clausel->ClauselDef()->SingleDef(), u"G");
  const TSClass_SVQ_Layer* layer = fresh->FindLayer(1);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->LayerDef(), u"$1:");
  EXPECT_EQ(layer->LayerName(), u"Gravel");
  const TSVQ_SignStyle style = SVQ_ReadGraphicSign(layer->LayerSign());
  EXPECT_EQ(style.SignNr, 17);
  EXPECT_EQ(style.SignColor, 0x0000FFu);
  EXPECT_EQ(style.BackColor, 0x00FFFFu);
  // a vector sign of the query's sign table, colours set by the user, its
  // parts sorted first
  const TS_Stavix* signDefs = layer->LayerSign()->GetChild(1);
  const TS_Stavix* colors = layer->LayerSign()->GetChild(2);
  ASSERT_NE(signDefs, nullptr);
  ASSERT_NE(colors, nullptr);
  EXPECT_EQ(signDefs->GetProperty(1)->GetVariantValue().AsInt64(), 1);
  EXPECT_EQ(signDefs->GetProperty(2)->GetVariantValue().AsString(), u"SIGNS");
  EXPECT_EQ(signDefs->GetChild(4)->GetProperty(1)->GetVariantValue().AsInt64(), 0);  // no second sign
  EXPECT_EQ(signDefs->GetChild(3)->GetProperty(2)->GetVariantValue().AsInt64(), 1);  // intensity
  EXPECT_EQ(colors->GetProperty(1)->GetVariantValue().AsInt64(), 1);
  EXPECT_EQ(signDefs->SortID, 0);
  EXPECT_EQ(colors->SortID, 0);
  const TSClass_SVQ_Operation* op = fresh->FindClassification(1);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->IDs()->GetSeparatedIDs(u','), u"1");
  TTS_ValidInfo info;
  // The generated layer has to pass the same validation as one entered by hand, which includes the
  // syntax check against the sample record; that is why the object type is defined first.
  EXPECT_TRUE(layer->ClassIsValid(info)) << ToUtf8(info.ErrorMessage);

  // Three layers: gravel, sand, gravel with attributes.
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  // The location gets the query's object type, so it has a table SCHICHT with the PETRO field that
  // the clause reads.
  location->RUNTIME_Initialisation(u"ABC123", 1, *GlobalObjectTypeDefinitions(), kEditType);
  TSClass_Table* table = location->TABLES_TableNeeded(u"SCHICHT");
  // Field positions are looked up, as they depend on how many fields the system structure puts
  // ahead of the added ones.
  const int depthTo = table->TableStructure()->GetDepthToFldNr();
  const int petro = table->FieldDefs()->FindFieldIndex(u"PETRO");
  // Only the lower depth of each layer is given, increasing from row to row. The third code shows
  // that "G" also matches when attributes follow in parentheses, while "fS" does not match.
  const std::pair<double, const char16_t*> rows[] = {{1.0, u"G"}, {2.5, u"fS"}, {4.0, u"G(fs,ms)"}};
  for (const auto& [bottom, code] : rows) {
    TSClass_Record* r = table->AppendObjectRecord(false);
    r->SetValue(depthTo, Ext_Str::FloatToDotStr(bottom));
    r->SetValue(petro, code);
  }
  TSVO_LayerPics pictures;
  ASSERT_EQ(fresh->SVQ_CalcClassificationSign(*location, TSVQ_Operation::slqo_class, *table, 0, 0, true, 1, pictures),
            TSVQ_ClassError::slqce_OK);
  // The layer that matches nothing still gets its picture, so the index in pictures equals the
  // row. The loop below depends on this count, hence the ASSERT.
  ASSERT_EQ(pictures.Count(), 3);
  const int32_t expectedSign[] = {17, 0, 17};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const TLayerSign& sign = pictures[i].FillSign;
    // The first main sign is read only if there is one; a layer without signs counts as 0, which
    // is what the sand layer is expected to give.
    EXPECT_EQ(sign.MainSignsC > 0 ? sign.MainSigns[0].Index : 0, expectedSign[i]);
    if (expectedSign[i] != 0) {
      EXPECT_EQ(sign.MainSigns[0].SignColor, 0x0000FFu);
    }
  }
}

}  // namespace
}  // namespace stavix::test
