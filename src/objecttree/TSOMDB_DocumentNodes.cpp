/*
 * Answers captions, images, menu methods and plug-in parameters for the document nodes of the
 * tree. The documents folder owns a TADCObjects list, while the elements below it hold only raw
 * pointers to a structure entry and, where given, its document. Nearly every answer is derived
 * from these on demand: GetADCObject resolves the document, and GetADCIds turns a node into a list
 * of ids on which the menu, export and plug-in code build. The document elements of an object
 * selection have no structure entry and own their document instead. AddDocumentNodeClasses must
 * have run before the base class's node factories can create the folder and its elements.
 */
#include "objecttree/TSOMDB_DocumentNodes.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "objecttree/TSOM_PluginTexts.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOMDB_Documents, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_DocumentElement, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectsSelection, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectsSelectionSingle, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectsSelectionGroup, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectsSelectionDoc, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMDB_ObjectsSelectionDocElement, TSOM_Elementar)

namespace {
const char16_t* const kDocNodesCRLF = u"\r\n";

// Decides only for a single document element. Folders hand the sgfOnly flag to GetDocumentsList,
// which does its own filtering.
bool IsGraphicDocumentType(const TADCObject& d) {
  return d.IsFileType(u"SLO") || d.IsFileType(u"SGF") || d.IsFileType(u"SLL");
}

// The document ids of a list, one per line.
String IdLines(const std::vector<String>& ids) {
  // Each id is closed by a line break, the last one included: 12 and 15 give "12\r\n15\r\n", and
  // an empty list gives an empty text.
  String text;
  for (const String& id : ids) text += id + kDocNodesCRLF;
  return text;
}

// The methods of the documents folder and of a document folder.
void AddFolderMethods(TSOM_Elementar& node) {
  // Needed only because GetADCIds fills a list; the code uses just the count it returns.
  std::vector<String> graphics;
  node.AddIconMethod(CWT_StartADCManager, 88, 2843);
  if (node.GetADCIds(graphics, true) > 0) node.AddIconMethod(CWT_ADCPrintGraphics, 129, 4358);
  if (node.Publication_CanSHPExport()) node.AddIconMethod(CWT_Publication, 150, 2277);
}
}  // namespace

// ================================================================ TSOMDB_Documents

void TSOMDB_Documents::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The node starts with a new, empty holder, so GetADCIds must allow for a DocumentStructure that
  // is not there yet.
  ADCObjects = std::make_unique<TADCObjects>();
}

void TSOMDB_Documents::FreeRuntimeFields() {
  // The base class cleans up first, while NodeDocumentList and GetADCObjects still answer the
  // list; after the reset both answer null.
  inherited::FreeRuntimeFields();
  ADCObjects.reset();
}

String TSOMDB_Documents::GetUserClassName() const { return GetMessage(2857); }

int TSOMDB_Documents::GetADCIds(std::vector<String>& list, bool sgfOnly) const {
  if (!ADCObjects || !ADCObjects->DocumentStructure) return 0;
  // Collecting into a separate vector keeps the result to the ids of this call, although the
  // caller's list is appended to and not cleared. With 2 ids already in the list and 3 found, the
  // list ends with 5 and the result is 3.
  std::vector<String> found;
  ADCObjects->GetDocumentsList(ADCObjects->DocumentStructure->RootNode(), &found, sgfOnly);
  list.insert(list.end(), found.begin(), found.end());
  return int(found.size());
}

bool TSOMDB_Documents::Publication_CanSHPExport() const {
  std::vector<String> graphics;
  // The hidden-method test comes first, so the folder tree is not searched when the export is
  // switched off.
  return !IsHiddenMethod(CWT_SHP_Export) && GetADCIds(graphics, true) > 0;
}

void TSOMDB_Documents::GetMethodList() { AddFolderMethods(*this); }

String TSOMDB_Documents::GetPluginObjects() const {
  std::vector<String> ids;
  GetADCIds(ids, false);
  return IdLines(ids);
}

String TSOMDB_Documents::GetPluginExecuteParams(int32_t left, int32_t top) const {
  String text = inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + GetPluginProjectParams();
  // The ids travel in a temporary file and only its quoted path is put on the command line, as the
  // last parameter after the database and project parameters.
  return text + u" \"" + FromUtf8(CreatePluginParamsTempFile(GetPluginObjects())) + u"\"";
}

// ================================================================ TSOMDB_DocumentElement

void TSOMDB_DocumentElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Both pointers stay null until the factory fills them after creation, so the methods of this
  // class have to cope with a missing entry.
  ADCTreeEntry = nullptr;
  ADCDocument = nullptr;
  DefaultMethod = CWT_ADCPreview;
}

// An entry marked as a document whose object cannot be resolved does not count as a document.
bool TSOMDB_DocumentElement::IsDocument() const { return GetADCObject() != nullptr; }

bool TSOMDB_DocumentElement::IsDocumentFolder() const {
  // A folder entry without a document list is not treated as a folder. Such a node is neither
  // folder nor document: its caption is empty, its image 0 and its plug-in node id 0.
  return ADCTreeEntry && ADCTreeEntry->IsFolder() && ADCTreeEntry->PToADCObjects;
}

bool TSOMDB_DocumentElement::NodeSelectableDocEntry() const {
  const TSClass_DocumentStructure* structure = nullptr;
  const TS_Stavix* owner = ADCTreeEntry;
  // Climbs the owner chain from the entry to the structure that holds it. The limit of 1024 steps
  // ends the search even if the chain should loop; an element with no structure above it is not
  // selectable.
  for (int depth = 0; owner && depth < 1024 && !structure; ++depth, owner = owner->ParentStavix)
    if (owner->Is<TSClass_DocumentStructure>()) structure = static_cast<const TSClass_DocumentStructure*>(owner);
  if (!structure) return false;
  // No document finder runs in this service, so no finder id is ever
  // pending: every entry of a folder tree qualifies (with a pending id only
  // the entry of that id, GetADCFinderID, would).
  const String pendingFinderID;
  return pendingFinderID.empty() || pendingFinderID == structure->GetADCFinderID(ADCTreeEntry);
}

TADCObject* TSOMDB_DocumentElement::GetADCObject() const {
  // The entry's type is tested before ADCDocument is used, so a document pointer on a folder entry
  // has no effect.
  if (!ADCTreeEntry || !ADCTreeEntry->IsDocument()) return nullptr;
  // The document handed over at creation takes precedence; the entry's own lookup is only the
  // fallback.
  return ADCDocument ? ADCDocument : ADCTreeEntry->PToADCObject();
}

TADCObjects* TSOMDB_DocumentElement::GetADCObjects() const {
  return ADCTreeEntry ? ADCTreeEntry->PToADCObjects : nullptr;
}

int32_t TSOMDB_DocumentElement::ADC_ID() const {
  TADCObject* document = GetADCObject();
  // 0 stands for "no document" and is also what folders answer.
  return document ? document->ADC_ID : 0;
}

String TSOMDB_DocumentElement::GetUserClassName() const {
  if (IsDocumentFolder()) return ADCTreeEntry->NodeName();
  if (TADCObject* document = GetADCObject()) return document->ADC_NAME;
  return String();
}

int32_t TSOMDB_DocumentElement::GetClassImageIndex() const {
  if (!ADCTreeEntry) return 0;
  if (IsDocumentFolder()) return 129;
  if (TADCObject* document = GetADCObject()) return document->GetTreeViewImageIndex();
  return 0;
}

String TSOMDB_DocumentElement::GetHint() const {
  TADCObject* document = GetADCObject();
  return document ? document->GetDocumentTypeName() : String();
}

bool TSOMDB_DocumentElement::TreeViewUI_NodeHasChildren() const { return ADCTreeEntry && ADCTreeEntry->ChildCount() > 0; }

int TSOMDB_DocumentElement::GetADCIds(std::vector<String>& list, bool sgfOnly) const {
  if (TADCObject* document = GetADCObject()) {
    // With sgfOnly, a document of another type adds nothing and counts 0. Document 42 of type SLO
    // adds "42" and counts 1.
    if (sgfOnly && !IsGraphicDocumentType(*document)) return 0;
    list.push_back(IntToStr(document->ADC_ID));
    return 1;
  }
  TADCObjects* documents = GetADCObjects();
  if (!documents || !ADCTreeEntry) return 0;
  std::vector<String> found;
  // The search starts at this entry, not at the root, so a folder reports what GetDocumentsList
  // finds from there.
  documents->GetDocumentsList(ADCTreeEntry, &found, sgfOnly);
  list.insert(list.end(), found.begin(), found.end());
  return int(found.size());
}

// An element without an entry counts as read-only.
bool TSOMDB_DocumentElement::IsReadOnly() const { return !ADCTreeEntry || ADCTreeEntry->IsReadOnly(); }

void TSOMDB_DocumentElement::CloseADCData() {
  if (TADCObject* document = GetADCObject()) {
    // Only the loaded data is given up, unloading before unpreparing. The document object stays,
    // so caption and id remain available; on a folder nothing happens.
    document->UnLoadData();
    document->UnPrepareData();
  }
}

void TSOMDB_DocumentElement::RefreshDocuments() {
  TSOM_Elementar* owner = GetDocumentsOwnerNode();
  TPJO_Database* db = GetSDODatabase();
  // The owner == this test prevents endless recursion, since the call at the end would enter this
  // same method again.
  if (!owner || owner == this || !db) return;
  // An owner of a kind not listed below keeps adcn_Unknown, and the database is still asked with
  // that value.
  TADCObjectNode level = TADCObjectNode::adcn_Unknown;
  switch (owner->GetADCLinkObjType()) {
    case TADC_TreeEntryType::AdcTet_Database: level = TADCObjectNode::adcn_DataBase; break;
    case TADC_TreeEntryType::AdcTet_Project: level = TADCObjectNode::adcn_Project; break;
    case TADC_TreeEntryType::AdcTet_Location: level = TADCObjectNode::adcn_Location; break;
    case TADC_TreeEntryType::AdcTet_InvId: level = TADCObjectNode::adcn_Measurementpoint; break;
    default: break;
  }
  // The refresh runs on the owner node, and only if the database shows documents at that level. It
  // is the last step, so nothing of this element is used after it.
  if (db->DOCUMENTS_ShowDocumentsOnNode(int(level))) owner->RefreshDocuments();
}

TSOM_Elementar* TSOMDB_DocumentElement::GetDocumentFolder() {
  if (IsDocumentFolder()) return this;
  TSOM_Elementar* parent = ParentKnoten();
  // Looks just one level up. A document directly below the documents folder gets null, because
  // that parent is of kind Documents, not DocumentElement.
  if (parent && parent->NodeKind() == TSOMNodeKind::DocumentElement && parent->IsDocumentFolder()) return parent;
  return nullptr;
}

bool TSOMDB_DocumentElement::Publication_CanSHPExport() const {
  std::vector<String> graphics;
  // A single document never offers the export, even when it is a graphic; only folders do.
  return IsDocumentFolder() && !IsHiddenMethod(CWT_SHP_Export) && GetADCIds(graphics, true) > 0;
}

int32_t TSOMDB_DocumentElement::PluginNodeID() const {
  // A folder shares id 8 with the documents folder TSOMDB_Documents, so a plug-in description for
  // that id addresses both.
  if (IsDocumentFolder()) return 8;
  return IsDocument() ? 9 : 0;
}

bool TSOMDB_DocumentElement::PluginEnable(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  if (!PluginNodeMatches(plugin, desc)) return false;
  // The type filter below applies to documents alone; any other element is enabled once the node
  // description matches.
  if (!IsDocument()) return true;
  const String type = desc.GetADCParam();
  // A description without a type accepts every document. The dereference relies on the IsDocument
  // test above, which is true only when GetADCObject is not null.
  return type.empty() || SameText(GetADCObject()->ADC_TYPE, type);
}

String TSOMDB_DocumentElement::GetPluginObjects() const {
  std::vector<String> ids;
  GetADCIds(ids, false);
  return IdLines(ids);
}

String TSOMDB_DocumentElement::GetPluginExecuteParams(int32_t left, int32_t top) const {
  String text = inherited::GetPluginExecuteParams(left, top) + GetPluginDBParams() + GetPluginProjectParams();
  // A document passes its bare id and needs no file: document 42 ends the text with " 42". A
  // folder passes the quoted path of a file with its ids, and an element that is neither adds
  // nothing.
  if (TADCObject* document = GetADCObject()) return text + u" " + IntToStr(document->ADC_ID);
  if (IsDocumentFolder()) text += u" \"" + FromUtf8(CreatePluginParamsTempFile(GetPluginObjects())) + u"\"";
  return text;
}

void TSOMDB_DocumentElement::GetMethodList() {
  if (!ADCTreeEntry) return;
  // Preview methods depend on the document itself, so folders skip them, while the print entry
  // below is for folders holding at least one graphic.
  if (TADCObject* document = GetADCObject()) CheckADCPreviewOrSpecialMethod(*document);
  AddIconMethod(CWT_StartADCManager, 88, 2843);
  std::vector<String> graphics;
  if (IsDocumentFolder() && GetADCIds(graphics, true) > 0) AddIconMethod(CWT_ADCPrintGraphics, 129, 4358);
  if (Publication_CanSHPExport()) AddIconMethod(CWT_Publication, 150, 2277);
}

// ================================================================ selections

String TSOMDB_ObjectsSelection::GetUserClassName() const { return GetMessage(3027); }
String TSOMDB_ObjectsSelectionSingle::GetUserClassName() const { return GetMessage(3028); }
String TSOMDB_ObjectsSelectionGroup::GetUserClassName() const { return GetMessage(3029); }

TSOM_Elementar* TSOMDB_ObjectsSelectionDoc::HasADCID(int32_t adcId) const {
  for (TS_Object* item : Items()) {
    // The order of the tests matters: IsObject must hold before the cast to TS_Stavix, and the
    // class test before the cast to the element type.
    if (!item->IsObject() || !static_cast<TS_Stavix*>(item)->Is<TSOMDB_ObjectsSelectionDocElement>()) continue;
    auto* element = static_cast<TSOMDB_ObjectsSelectionDocElement*>(item);
    // Elements without a document are passed over, so searching for id 0 does not hit an empty
    // element.
    if (element->ADCObject && element->ADCObject->ADC_ID == adcId) return element;
  }
  return nullptr;
}

void TSOMDB_ObjectsSelectionDocElement::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ADCObject.reset();
}

void TSOMDB_ObjectsSelectionDocElement::FreeRuntimeFields() {
  // Releases the owned document before the base class cleans up. From here on the node answers as
  // an empty one: no caption, id 0, image 228.
  ADCObject.reset();
  inherited::FreeRuntimeFields();
}

String TSOMDB_ObjectsSelectionDocElement::GetUserClassName() const { return ADCObject ? ADCObject->ADC_NAME : String(); }
int32_t TSOMDB_ObjectsSelectionDocElement::GetClassImageIndex() const {
  return ADCObject ? ADCObject->GetTreeViewImageIndex() : 228;
}
String TSOMDB_ObjectsSelectionDocElement::GetHint() const {
  return ADCObject ? ADCObject->GetDocumentTypeName() : String();
}
int32_t TSOMDB_ObjectsSelectionDocElement::ADC_ID() const { return ADCObject ? ADCObject->ADC_ID : 0; }

void TSOMDB_ObjectsSelectionDocElement::CloseADCData() {
  if (ADCObject) {
    // The element keeps its document and drops only the data, so HasADCID still finds it
    // afterwards.
    ADCObject->UnLoadData();
    ADCObject->UnPrepareData();
  }
}

void TSOMDB_ObjectsSelectionDocElement::GetMethodList() {
  if (ADCObject) CheckADCPreviewOrSpecialMethod(*ADCObject);
}

// ================================================================ registration

void AddDocumentNodeClasses() {
  static std::once_flag once;
  // Repeated calls do nothing, and a concurrent caller waits until the first registration has
  // finished.
  std::call_once(once, [] {
    AddImplementedClass(TSOMDB_Documents::StaticClassInfo());
    AddImplementedClass(TSOMDB_DocumentElement::StaticClassInfo());
    // The factories let code that knows only TSOM_Elementar create these nodes without including
    // their classes.
    TSOM_Elementar::NodeFactories().Documents = [](TSOM_Elementar& parent) -> TSOM_Elementar* {
      return static_cast<TSOM_Elementar*>(parent.AddClassToCollection(TSOMDB_Documents::StaticClassInfo()));
    };
    TSOM_Elementar::NodeFactories().DocumentElement = [](TSOM_Elementar& parent, TSClass_DocumentStructureNode* entry,
                                                         TADCObject* document) -> TSOM_Elementar* {
      auto* node =
          static_cast<TSOMDB_DocumentElement*>(parent.AddClassToCollection(TSOMDB_DocumentElement::StaticClassInfo()));
      // Set only after the node exists, because InitRuntimeFields clears both pointers. Neither is
      // checked here, so null values are taken over as they are.
      node->ADCTreeEntry = entry;
      node->ADCDocument = document;
      return node;
    };
  });
}

}  // namespace stavix
