// Document, selection and measuring-point nodes on their own: captions,
// images, document ids and method lists (the tree over a project is tested
// with the layout frames that take its nodes).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_ClassRegistry.h"
#include "objecttree/TQ3_Methods.h"
#include "objecttree/TSOMDB_DocumentNodes.h"
#include "objecttree/TSOMDB_MesNodes.h"
#include "objecttree/TSOMDB_ObjectNodes.h"
#include "objecttree/TS_MESEditInvType.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_PrjDefs.h"
#include "queries/TSC_SQ.h"
#include "queries/TS_PreSelection.h"

namespace stavix {
namespace {

// A documents list with a folder tree: folder "Plans" holding documents
// 7 (PDF) and 8 (SGF), and a document entry 9 whose document is missing.
struct DocumentTree {
  // Document 7 becomes entries[0] and list position 0, document 8 becomes entries[1] and position
  // 1. Tests rely on this match when they pair tree.entries[1] with tree.list.At(1).
  DocumentTree() {
    list.DocumentStructure = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
    TSClass_DocumentStructureNode* root = list.DocumentStructure->RootNode();
    folder = root->AddChild(TADC_TreeEntryType::AdcTet_Folder, u"Plans");
    // Each entry keeps the address of this object's own list, so a DocumentTree must stay where it
    // was built: the entries of a copied or moved one would still point at the old list.
    folder->PToADCObjects = &list;
    for (auto [id, type] : {std::pair{7, u"PDF"}, std::pair{8, u"SGF"}}) {
      auto doc = std::make_unique<TADCObject>();
      doc->ADC_ID = id;
      doc->ADC_TYPE = type;
      doc->ADC_NAME = u"Document " + IntToStr(id);
      list.Add(std::move(doc));
      // The entry's text is the document id in decimal. Text "7" is what leads from the entry to
      // the document whose ADC_ID is 7.
      TSClass_DocumentStructureNode* entry = folder->AddChild(TADC_TreeEntryType::AdcTet_Document, IntToStr(id));
      entry->PToADCObjects = &list;
      entries.push_back(entry);
    }
    // No document with id 9 goes into the list, so the entry has the document type but its lookup
    // finds nothing.
    missing = root->AddChild(TADC_TreeEntryType::AdcTet_Document, u"9");
    missing->PToADCObjects = &list;
  }
  TADCObjects list;
  // These bare pointers lead into the folder tree that list.DocumentStructure holds, so they are
  // valid only as long as that tree is.
  TSClass_DocumentStructureNode* folder = nullptr;
  TSClass_DocumentStructureNode* missing = nullptr;
  std::vector<TSClass_DocumentStructureNode*> entries;
};

// Makes a parentless node bound to the given entry, which may be null. The caller owns the node;
// in a chained call such as Element(x)->GetADCIds(...) it lives until the end of the full
// expression.
StavixPtr<TSOMDB_DocumentElement> Element(TSClass_DocumentStructureNode* entry) {
  auto node = TS_Stavix::CreateRoot<TSOMDB_DocumentElement>();
  node->ADCTreeEntry = entry;
  return node;
}

class ObjectTreeNodes : public ::testing::Test {
 protected:
  // gtest runs this before each test of the fixture, so several calls in one process must leave
  // the classes usable.
  void SetUp() override { AddObjectTreeClasses(); }
};

TEST_F(ObjectTreeNodes, DocumentElementsAnswerForTheirEntry) {
  DocumentTree tree;
  struct Case {
    TSClass_DocumentStructureNode* entry;
    bool document, folder;
    int32_t image, adcId;
    String caption;
  };
  // One row for each situation: a folder, a document that is found, an entry whose document is
  // missing, and no entry at all. The missing document gives an empty caption, not its entry's
  // text "9", and answers in the same way as the null entry.
  const std::vector<Case> cases = {
      {tree.folder, false, true, 129, 0, u"Plans"},
      {tree.entries[0], true, false, -2, 7, u"Document 7"},
      {tree.missing, false, false, 0, 0, u""},
      {nullptr, false, false, 0, 0, u""},
  };
  for (const Case& c : cases) {
    auto node = Element(c.entry);
    SCOPED_TRACE(ToUtf8(c.caption));
    EXPECT_EQ(node->IsDocument(), c.document);
    EXPECT_EQ(node->IsDocumentFolder(), c.folder);
    EXPECT_EQ(node->ADC_ID(), c.adcId);
    EXPECT_EQ(node->GetUserClassName(), c.caption);
    // The value -2 in the table marks an image that is not compared, here the one of the PDF
    // document.
    if (c.image != -2) EXPECT_EQ(node->GetClassImageIndex(), c.image);
    // Folders answer 8 and documents that are found answer 9. The missing document is neither, so
    // it gives 0 like the null entry.
    EXPECT_EQ(node->PluginNodeID(), c.folder ? 8 : c.document ? 9 : 0);
    // expansion never asks for children
    bool allow = false;
    // allow starts as false, so the true result must come from the call.
    node->ExpandingEvent(allow);
    EXPECT_TRUE(allow);
  }
}

// GetADCIds returns how many ids it found, and its second argument limits the search to graphic
// documents. ids is emptied between the compared calls so that each comparison sees the result of
// one call.
TEST_F(ObjectTreeNodes, DocumentIdsOfFoldersAndGraphicDocuments) {
  DocumentTree tree;
  std::vector<String> ids;
  EXPECT_EQ(Element(tree.folder)->GetADCIds(ids, false), 2);
  EXPECT_EQ(ids, (std::vector<String>{u"7", u"8"}));
  ids.clear();
  // Of the folder's documents 7 (PDF) and 8 (SGF) only the SGF one counts as a graphic, so the
  // count drops from 2 to 1.
  EXPECT_EQ(Element(tree.folder)->GetADCIds(ids, true), 1);
  EXPECT_EQ(ids, (std::vector<String>{u"8"}));
  ids.clear();
  // a PDF document is no graphic: nothing added
  EXPECT_EQ(Element(tree.entries[0])->GetADCIds(ids, true), 0);
  EXPECT_TRUE(ids.empty());
  EXPECT_EQ(Element(tree.entries[1])->GetADCIds(ids, true), 1);
  // The plug-in text has one id per line, and the last line is ended by CR LF too. A folder lists
  // its documents, not itself.
  EXPECT_EQ(Element(tree.folder)->GetPluginObjects(), u"7\r\n8\r\n");
  EXPECT_EQ(Element(tree.entries[1])->GetPluginObjects(), u"8\r\n");
  // ids is not emptied before this call, so only the returned count says something here.
  EXPECT_EQ(Element(tree.missing)->GetADCIds(ids, false), 0);
}

TEST_F(ObjectTreeNodes, TheDocumentsFolderAndItsElementFactory) {
  DocumentTree tree;
  auto documents = TS_Stavix::CreateRoot<TSOMDB_Documents>();
  EXPECT_EQ(documents->GetUserClassName(), GetMessage(2857));
  EXPECT_EQ(documents->GetClassImageIndex(), 157);
  ASSERT_NE(documents->NodeDocumentList(), nullptr);
  // the base mirrors the folder tree through the element factory
  auto& factory = TSOM_Elementar::NodeFactories().DocumentElement;
  // Stops the test at this point if no factory is set, because the next lines call it.
  ASSERT_TRUE(factory);
  // The factory takes the parent node, the tree entry and the entry's document. A folder has no
  // document, hence the null. The result comes back as the node base, and the cast relies on this
  // factory making TSOMDB_DocumentElement nodes.
  auto* folder = static_cast<TSOMDB_DocumentElement*>(factory(*documents, tree.folder, nullptr));
  // List position 1 holds document 8, the one entries[1] names; entry and document have to be
  // passed as a matching pair.
  auto* document = static_cast<TSOMDB_DocumentElement*>(factory(*folder, tree.entries[1], tree.list.At(1)));
  // The count covers direct children only: the document was created below the folder and does not
  // add to it.
  EXPECT_EQ(documents->Count(), 1);
  EXPECT_EQ(folder->GetUserClassName(), u"Plans");
  EXPECT_EQ(document->ADC_ID(), 8);
  // A document answers with the folder node above it, while a folder answers with itself.
  EXPECT_EQ(document->GetDocumentFolder(), folder);
  EXPECT_EQ(folder->GetDocumentFolder(), folder);
  EXPECT_EQ(document->DefaultMethod, CWT_ADCPreview);
}

TEST_F(ObjectTreeNodes, TheFirstLevelOfTheFolderTreeIsSelectedWhenNoDocumentIsSought) {
  DocumentTree tree;
  // Declared before documents, so it is destroyed after the nodes that are attached to it.
  TSE_MemoryTreeViewHandler view;
  auto documents = TS_Stavix::CreateRoot<TSOMDB_Documents>();
  // The root has to be in the view before children can be placed below it.
  documents->TreeViewUI_AddRootClassNode(&view);
  auto& factory = TSOM_Elementar::NodeFactories().DocumentElement;
  ASSERT_TRUE(factory);
  TSOM_Elementar* folder = factory(*documents, tree.folder, nullptr);
  // The factory puts the node into the object tree; showing it in the view is a step of its own.
  // Without it there would be no view node whose selection could be checked.
  documents->TreeViewUI_AddChildNode(folder, documents.get());
  TSOM_Elementar* document = factory(*folder, tree.entries[1], tree.list.At(1));
  folder->TreeViewUI_AddChildNode(document, folder);
  // an entry outside any folder tree is never selected
  auto loose = TS_Stavix::CreateRoot<TSClass_DocumentStructureNode>();
  // The loose entry gets the same folder type as "Plans", so the type cannot be what keeps it from
  // being selected. What differs is that it stands alone, without a parent entry.
  loose->SetNodeType(TADC_TreeEntryType::AdcTet_Folder);
  TSOM_Elementar* outside = factory(*documents, loose.get(), nullptr);
  documents->TreeViewUI_AddChildNode(outside, documents.get());
  documents->TrySelectDocEntry();
  // the folder is selected and the walk does not go below it
  EXPECT_TRUE(folder->TreeViewUI_NodeIsSelected());
  // The document was placed in the view below the folder, so an unselected document shows that the
  // selection stayed at the first level.
  EXPECT_FALSE(document->TreeViewUI_NodeIsSelected());
  EXPECT_FALSE(outside->TreeViewUI_NodeIsSelected());
}

TEST_F(ObjectTreeNodes, SelectionNodesShowTheirFixedCaptions) {
  struct Case {
    StavixPtr<TSOM_Elementar> node;
    uint16_t message;
    int32_t image;
  };
  std::vector<Case> cases;
  cases.push_back({TS_Stavix::CreateRoot<TSOMDB_ObjectsSelection>(), 3027, 238});
  cases.push_back({TS_Stavix::CreateRoot<TSOMDB_ObjectsSelectionSingle>(), 3028, 240});
  cases.push_back({TS_Stavix::CreateRoot<TSOMDB_ObjectsSelectionGroup>(), 3029, 241});
  for (const Case& c : cases) {
    EXPECT_EQ(c.node->GetUserClassName(), GetMessage(c.message));
    EXPECT_EQ(c.node->GetClassImageIndex(), c.image);
    // The nodes claim children although none were added, so a view can offer to expand them before
    // their content exists.
    EXPECT_TRUE(c.node->TreeViewUI_NodeHasChildren());
  }
  auto doc = TS_Stavix::CreateRoot<TSOMDB_ObjectsSelectionDoc>();
  // AddClassToCollection creates a child of the given class and returns it as a base pointer. The
  // cast is valid because it names the same class as the class information passed in.
  auto* element = static_cast<TSOMDB_ObjectsSelectionDocElement*>(
      doc->AddClassToCollection(TSOMDB_ObjectsSelectionDocElement::StaticClassInfo()));
  EXPECT_EQ(element->GetClassImageIndex(), 228);
  element->ADCObject = std::make_unique<TADCObject>();
  element->ADCObject->ADC_ID = 12;
  // The search compares the ADC_ID of the document each element carries: 12 finds the element, and
  // 13 gives null instead of an error.
  EXPECT_EQ(doc->HasADCID(12), element);
  EXPECT_EQ(doc->HasADCID(13), nullptr);
}

// The method list a node builds with a host whose solution hides the methods
// of the given definition numbers.
std::vector<TMethodIdent> Methods(TSOM_Elementar& node, const std::vector<int32_t>& hidden) {
  TSOM_MethodHost host;
  int32_t number = 1;
  // The position in this list gives the definition number: CWT_EditSelection is 1,
  // CWT_DuplSelection 2, CWT_DelSelection 3, CWT_MESEditor 4, CWT_Publication 5 and CWT_Refresh 6.
  // Changing the order changes what the numbers in hidden mean.
  for (TMethodIdent ident : {CWT_EditSelection, CWT_DuplSelection, CWT_DelSelection, CWT_MESEditor, CWT_Publication,
                             CWT_Refresh})
    host.AddDefinition(ident, number++);
  // Makes this host the one that GetMethodList fills, until the function returns.
  TSOM_MethodHostScope scope(&host);
  auto previous = SOMServices().SolutionHidesMethod;
  // The service is shared by the whole process and the lambda refers to the caller's hidden list,
  // so the earlier function has to be put back before this one returns.
  SOMServices().SolutionHidesMethod = [&hidden](int32_t n) {
    return std::find(hidden.begin(), hidden.end(), n) != hidden.end();
  };
  node.GetMethodList();
  SOMServices().SolutionHidesMethod = previous;
  std::vector<TMethodIdent> list;
  // Copies the identifiers out in the order the node added them, because the host and its method
  // objects end with this function.
  for (const auto& m : host.MethodList) list.push_back(m->MethodIdent);
  return list;
}

TEST_F(ObjectTreeNodes, MethodListsOfMeasurementNodes) {
  auto query = TS_Stavix::CreateRoot<TSOMDB_MesQuery>();
  // The selection is created below the query, since the methods it offers depend on the query node
  // above it.
  auto* selection =
      static_cast<TSOMDB_MesSelection*>(query->AddClassToCollection(TSOMDB_MesSelection::StaticClassInfo()));
  auto presel = TS_Stavix::CreateRoot<TSClass_PreSelection>();
  presel->SetSelectionName(u"Winter values");
  // The node receives a bare pointer; presel remains the owner.
  selection->PSelection = presel.get();
  EXPECT_EQ(selection->GetUserClassName(), u"Winter values");
  EXPECT_EQ(selection->GetClassImageIndex(), 119);
  EXPECT_EQ(selection->DefaultMethod, CWT_MESEditor);
  // a query node without definition may be modified: the selection methods lead
  EXPECT_EQ(Methods(*selection, {}), (std::vector<TMethodIdent>{CWT_EditSelection, CWT_DuplSelection,
                                                                CWT_DelSelection, CWT_MESEditor, CWT_Publication}));
  // hidden methods are left out
  EXPECT_EQ(Methods(*selection, {2, 5}),
            (std::vector<TMethodIdent>{CWT_EditSelection, CWT_DelSelection, CWT_MESEditor}));
  // a measurement query outside a database offers only its pop-up methods
  EXPECT_EQ(Methods(*query, {}), (std::vector<TMethodIdent>{CWT_Refresh}));
  TPJO_PrjDefObj group;
  group.Obj_Desc = kPrjDefMesGroup;
  // Only the definition changes between the two checks of the query, so the additional method
  // below comes from the measurement group.
  query->ThePrjDefObj = &group;
  // CWT_RefreshGONames is listed although Methods adds no definition for it to the host.
  EXPECT_EQ(Methods(*query, {}), (std::vector<TMethodIdent>{CWT_Refresh, CWT_RefreshGONames}));
  // group is declared after query and so is destroyed before it; clearing the pointer keeps the
  // node from holding the address of a dead object.
  query->ThePrjDefObj = nullptr;
  // the selection hands out its pre-selection's selectors (still owned there);
  // the query ancestor hands out none
  auto invType = TS_Stavix::CreateRoot<TSClass_MESEditInvType>();
  std::vector<String> invids, names;
  // Starts with an unrelated object, so the comparison below holds only if the call replaces the
  // pointer.
  TS_Stavix* selectors = query.get();
  selection->MESEdit_GetInvIDList(*invType, invids, selectors, names);
  EXPECT_EQ(selectors, presel->Selectors());
  // Set to a non-null value again, so that the null result must come from the call.
  selectors = presel.get();
  query->MESEdit_GetInvIDList(*invType, invids, selectors, names);
  EXPECT_EQ(selectors, nullptr);
}

TEST_F(ObjectTreeNodes, FoldersAndEmptyNodesAnswerWithoutADatabase) {
  auto objects = TS_Stavix::CreateRoot<TSOMDB_Objects>();
  EXPECT_EQ(objects->GetUserClassName(), GetMessage(2330));
  EXPECT_EQ(objects->GetClassImageIndex(), 126);
  EXPECT_FALSE(objects->CanCreateLoc());
  EXPECT_EQ(objects->GetDescLocQuery(String()), nullptr);
  // expanding a folder outside a project adds nothing and refuses
  bool allow = true;
  // allow starts as true here, the opposite of the document element test, so that the refusal is
  // visible.
  objects->ExpandingEvent(allow);
  EXPECT_FALSE(allow);

  auto points = TS_Stavix::CreateRoot<TSOMDB_MesPoints>();
  EXPECT_EQ(points->GetUserClassName(), GetMessage(2379));
  EXPECT_EQ(points->GetClassImageIndex(), 158);
  EXPECT_EQ(points->GetDescMesQuery(String()), nullptr);

  auto object = TS_Stavix::CreateRoot<TSOMDB_Object>();
  EXPECT_EQ(object->DefaultMethod, CWT_BASEditor);
  EXPECT_FALSE(object->TreeViewUI_NodeHasChildren());
  object->PrivPRJID = u"ABC123";
  object->PrivLOCID = 7;
  // The text is project id, comma, location id and CR LF, built from the two private fields set
  // just above.
  EXPECT_EQ(object->GetPluginObjects(), u"ABC123,7\r\n");
  auto point = TS_Stavix::CreateRoot<TSOMDB_MesPoint>();
  EXPECT_EQ(point->DefaultMethod, CWT_MESEditor);
  // A point that has no data behind it answers with empty text instead of failing.
  EXPECT_EQ(point->INV_ID(), u"");
  EXPECT_EQ(point->INV_TYPE(), u"");
}

TEST_F(ObjectTreeNodes, AMeasurementQueryFindsItsFolder) {
  auto points = TS_Stavix::CreateRoot<TSOMDB_MesPoints>();
  auto* query = static_cast<TSOMDB_MesQuery*>(points->AddClassToCollection(TSOMDB_MesQuery::StaticClassInfo()));
  // Nested on purpose: inner has a query, not the folder, as its direct parent, so a look at one
  // level would not be enough.
  auto* inner = static_cast<TSOMDB_MesQuery*>(query->AddClassToCollection(TSOMDB_MesQuery::StaticClassInfo()));
  EXPECT_EQ(query->GetMesPointsNode(), points.get());
  EXPECT_EQ(inner->GetMesPointsNode(), points.get());  // through the query above
  auto lone = TS_Stavix::CreateRoot<TSOMDB_MesQuery>();
  // Without a folder above it the search ends in null, which callers have to expect.
  EXPECT_EQ(lone->GetMesPointsNode(), nullptr);
  // a measuring point re-checks its details over a database (DatabaseNodesTest)
}

}  // namespace
}  // namespace stavix
