// The node base's commands: method lists (icon, pop-up, web-portal and
// plug-in methods), the parameter texts handed to plug-ins and the
// document operations.

#include <string>
#include <utility>
#include <vector>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ObjectPath.h"
#include "core/TS_Property.h"
#include "core/TS_StringResources.h"
#include "objectmanager/TS_Database.h"
#include "objectmanager/TS_FavouredURLs.h"
#include "objectmanager/TS_StavixUser.h"
#include "objectmanager/TS_StavixUsersConfig.h"
#include "objecttree/TSOM_Elementar.h"
#include "projectstore/ADC_BAS.h"
#include "projectstore/ADC_OBJ.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "queries/TS_SQQuery.h"

namespace stavix {

namespace {
// Builds a tree node's method list, its plug-in texts and its documents branch, with node kinds
// differing through calls such as NodeKind, PluginNodeID and GetADCLinkInfo. Icon and pop-up
// methods pass a hidden-method test before the method host takes them; plug-in methods go to the
// host after PluginEnable instead. The plug-in texts are joined from small builders for the
// database, project and objects. A documents node is filled first and shown in the tree view
// afterwards; later changes either rebuild it or update matching entries in place.
const char16_t* const kCRLF = u"\r\n";

// Collects the children into a separate list, so callers can add or remove child nodes while they
// loop over it. The pointers are borrowed and hold only as long as the nodes themselves exist.
std::vector<TSOM_Elementar*> ChildNodesOf(const TS_Stavix& node) {
  std::vector<TSOM_Elementar*> list;
  // IsObject has to be tested first, because the cast to TS_Stavix is valid only for object items.
  for (TS_Object* item : node.Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOM_Elementar>())
      list.push_back(static_cast<TSOM_Elementar*>(item));
  return list;
}

// An empty value becomes a quoted blank, so its position in a blank-separated parameter text stays
// visibly filled and later values do not move forward.
String Quoted(const String& value) { return value.empty() ? String(u"\" \"") : u"\"" + value + u"\""; }

bool IsGraphicDocument(const TADCObject& d) {
  return d.IsFileType(u"SLO") || d.IsFileType(u"SGF") || d.IsFileType(u"SLL");
}

// The object level that offers documents of a link kind.
TADCObjectNode DocumentLevel(TADC_TreeEntryType linkType) {
  switch (linkType) {
    case TADC_TreeEntryType::AdcTet_Database: return TADCObjectNode::adcn_DataBase;
    case TADC_TreeEntryType::AdcTet_Project: return TADCObjectNode::adcn_Project;
    case TADC_TreeEntryType::AdcTet_Location: return TADCObjectNode::adcn_Location;
    case TADC_TreeEntryType::AdcTet_InvId: return TADCObjectNode::adcn_Measurementpoint;
    default: return TADCObjectNode::adcn_Unknown;
  }
}

// Below the node, one document element per entry of the folder-tree entry, depth first.
void MirrorFolderTree(TSOM_Elementar& node, const TSClass_DocumentStructureNode& entry, const TADCObjects& list) {
  // A null result from the factory skips that entry together with everything below it. A document
  // entry whose ID is not in the list still reaches the factory, with a null document.
  auto& factory = TSOM_Elementar::NodeFactories().DocumentElement;
  if (!factory) return;
  for (int i = 0; i < entry.ChildCount(); ++i) {
    TSClass_DocumentStructureNode* child = entry.Child(i);
    TADCObject* document = child->IsDocument() ? list.FindADCObjectByID(child->DocumentID()) : nullptr;
    TSOM_Elementar* element = factory(node, child, document);
    if (!element) continue;
    // The element is attached before the recursion, so each parent is in the tree view before its
    // own children are added.
    node.TreeViewUI_AddChildNode(element, &node);
    MirrorFolderTree(*element, *child, list);
  }
}

// The database's connection settings, read from the main configuration
// first when the database is not open.
String ConnectionSuffix(TPJO_Database& db) {
  // Database types other than these two get no suffix at all, not even the colon; for these two
  // the result is the colon followed by the connection parameter.
  if (db.StavixDBType() != TSDO_DataBaseType::ADO_DataBase && db.StavixDBType() != TSDO_DataBaseType::FDC_DataBase)
    return String();
  if (!db.IsOpen() && PJO_OpenServices().MainConfigFileName)
    db.SDO_GetIniParams(db.DatabaseName(), PJO_OpenServices().MainConfigFileName(), false);
  return u":" + db.DatabaseConnectionParam();
}
}  // namespace

// ---------------------------------------------------------------- hidden and user methods

bool TSOM_Elementar::IsHiddenMethod(TMethodIdent ident) const {
  // An ident without a definition counts as not hidden. Otherwise one yes is enough, asked in the
  // order solution, user rights, query; the last two work on the definition's number, not on the
  // ident.
  TSOM_MethodHost* host = SOMMethodHost();
  const TQ3_MethodDefinition* def = host ? host->FindMethodDefinition(ident) : nullptr;
  if (!def) return false;
  if (SOMServices().SolutionHidesMethod && SOMServices().SolutionHidesMethod(def->Number)) return true;
  if (TPJO_Database* db = GetSDODatabase())
    if (db->USERRIGHTS_IsHiddenMethod(def->Number)) return true;
  return IsHiddenQueryMethod(def->Number);
}

bool TSOM_Elementar::IsUserMethod(TMethodIdent ident) const {
  TSOM_MethodHost* host = SOMMethodHost();
  const TQ3_MethodDefinition* def = host ? host->FindMethodDefinition(ident) : nullptr;
  // The database is asked for only when the node has a database node, so a node outside any
  // database has no user methods.
  TPJO_Database* db = GetDataBaseKnoten() ? GetSDODatabase() : nullptr;
  return def && db && db->USERRIGHTS_IsUserMethod(def->Number);
}

// ---------------------------------------------------------------- adding methods

TQ3_Method* TSOM_Elementar::AddIconMethod(TMethodIdent ident, int32_t image, uint16_t nameMsg, int32_t popupImage,
                                          uint16_t shortNameMsg) {
  // Null means that there is no host or that the method is hidden, so callers must test the result
  // before using it. On success the host takes ownership and the returned pointer is only
  // borrowed.
  TSOM_MethodHost* host = SOMMethodHost();
  if (!host || IsHiddenMethod(ident)) return nullptr;
  return host->AppendMethod(std::make_unique<TQ3_Method>(ident, MCT_Icon, image, popupImage, -1, true,
                                                         GetMessage(nameMsg),
                                                         shortNameMsg ? GetMessage(shortNameMsg) : String()));
}

TQ3_Method* TSOM_Elementar::AddPopupMethod(TMethodIdent ident, const String& name) {
  TSOM_MethodHost* host = SOMMethodHost();
  if (!host || IsHiddenMethod(ident)) return nullptr;
  // Pop-up methods carry image 0 and -1 for the other two image and index values; the plug-in list
  // uses the same 0 for its pop-up entries.
  return host->AppendMethod(std::make_unique<TQ3_Method>(ident, MCT_Popup, 0, -1, -1, true, name, String()));
}

TQ3_Method* TSOM_Elementar::AddPopupMethod(TMethodIdent ident, uint16_t nameMsg) {
  return AddPopupMethod(ident, GetMessage(nameMsg));
}

TQ3_Method* TSOM_Elementar::AddGraphicMethod() {
  // While the graphic module is open, the switch command takes the place of the start command,
  // with the same image and text. The hidden test in AddIconMethod then applies to whichever ident
  // was chosen.
  return AddIconMethod(MethodIsActive(CWT_GrfMain) ? CWT_SwitchToSll : CWT_GrfMain, 26, 3606);
}

String TSOM_Elementar::ExpandPortalURL(const String& url) {
  // Has to run before the LocReg_ fields are read further down, since those values are put into
  // the text.
  LOCREGInfoNeeded();
  String text = url;
  // Placeholders have a dollar sign at both ends, so the name %INVID matches $%INVID$ in the URL.
  // The replacements run one after another on the same text, so a placeholder inside an inserted
  // value is replaced too if its turn comes later.
  auto replace = [&text](const char16_t* name, const String& value) {
    text = Ext_Str::ReplaceAllText(text, u"$" + String(name) + u"$", value);
  };
  replace(u"%INVID", INV_ID());
  replace(u"%LOCREGINVID", LocReg_INVID);
  TSOM_Elementar* projectNode = GetProjektKnoten();
  TSClass_ProjectParams* params = projectNode ? projectNode->GetProjectParams() : nullptr;
  // Without a project the placeholder becomes an asterisk instead of staying in the URL.
  replace(u"%PRJ_ID", params ? params->PrjID() : String(u"*"));
  replace(u"%XCOORD", LocReg_X);
  replace(u"%YCOORD", LocReg_Y);
  replace(u"%SHORTNAME", LocReg_Shortname);
  if (TPJO_Database* db = GetSDODatabase()) {
    replace(u"%WebPortalObjects", db->DatabaseDefs().FWebPortalObjects);
    // the web-GIS settings of the user who owns the database's objects (the
    // login, as the database node's portal method takes it), not the schema owner
    const String owner = db->SDO_GetObjOwner();
    // The service, when set, replaces the lookup in the users' configuration completely. If
    // neither the service nor a matching user is found, the text keeps its remaining placeholders.
    if (SOMServices().ExpandUserWGIS) {
      text = SOMServices().ExpandUserWGIS(owner, text);
    } else if (TSClass_StavixUsersConfig* config = StavixUsersConfig()) {
      if (TSClass_StavixUser* user = config->StavixUsers()->FindUser(owner)) {
        String expanded;
        user->WGISConfig()->AssignWGISParams(text, expanded);
        text = expanded;
      }
    }
  }
  return text;
}

void TSOM_Elementar::AddWebPortalMethods() {
  std::vector<std::pair<String, String>> entries;
  // A set service supplies the whole list, even an empty one; the favoured URLs are read only when
  // there is no service.
  if (SOMServices().FavouredURLEntries) {
    entries = SOMServices().FavouredURLEntries(*this);
  } else if (TSClass_FavouredURLs* urls = GetFavouredURLs()) {
    for (int i = 0; i < urls->Count(); ++i) {
      TSClass_FavouredURL* entry = urls->URL(i);
      if (!entry) continue;
      TSClass_StringResourceEntry* name = entry->WebPortalMethodName();
      entries.emplace_back(entry->URLMacro(), name ? name->GetResourceString() : String());
    }
  }
  for (const auto& [url, name] : entries) {
    // An empty macro is skipped before expansion; AddWebPortalMethod makes the same test again on
    // the expanded URL.
    if (url.empty()) continue;
    AddWebPortalMethod(ExpandPortalURL(url), name);
  }
}

TQ3_Method* TSOM_Elementar::AddWebPortalMethod(const String& url, const String& methodName) {
  if (url.empty()) return nullptr;
  TQ3_Method* method = AddIconMethod(CWT_WebPortalDisplay, 54, 4222);
  if (!method) return nullptr;
  // The entries share one ident, so the URL travels in the method's own parameters to tell them
  // apart.
  auto value = std::make_unique<TS_PropertyString>();
  value->Value = url;
  method->MethodParams = std::move(value);
  // Without a name of its own the entry keeps the text of message 4222 that AddIconMethod gave it.
  if (!methodName.empty()) method->MethodName = methodName;
  return method;
}

void TSOM_Elementar::GetPluginMethodList() {
  TSOM_MethodHost* host = SOMMethodHost();
  if (!host) return;
  for (size_t i = 0; i < host->Definitions.size(); ++i) {
    const TQ3_PluginReferenz* plugin = host->Definitions[i].Plugin.get();
    if (!plugin) continue;
    // A plug-in adds one method for each enabled node description, so two matching descriptions
    // give two entries. The definition's index i goes into the method and leads back to the
    // plug-in, which means the order of Definitions must not change while the list is in use.
    for (const auto& desc : plugin->DBNodes) {
      if (!PluginEnable(*plugin, *desc)) continue;
      const bool popup = plugin->ImIndex == -1;
      auto method = std::make_unique<TQ3_Method>(CWT_ExecutePIFunc, popup ? MCT_Popup : MCT_Icon,
                                                 popup ? 0 : plugin->ImIndex, 259, int32_t(i), !plugin->SOMHide,
                                                 plugin->VisibleName, String());
      const int32_t insertIndex = desc->GetInsertIndex();
      // The insert index counts from 1. With four methods in the list, 3 puts the new one before
      // the present third, while 0, negative values and 5 append it. The size is read anew each
      // time, so methods inserted earlier shift the later ones.
      if (insertIndex <= 0 || size_t(insertIndex) > host->MethodList.size()) host->AppendMethod(std::move(method));
      else host->InsertMethod(insertIndex - 1, std::move(method));
    }
  }
}

bool TSOM_Elementar::MethodIsActive(TMethodIdent ident) const {
  TSOM_MethodHost* host = SOMMethodHost();
  return host && host->ModuleIsOpen(ident);
}

bool TSOM_Elementar::HasMethodInList(TMethodIdent ident) const {
  TSOM_MethodHost* host = SOMMethodHost();
  return host && host->HasMethod(ident);
}

void TSOM_Elementar::StartPossibleAndNotActiveMethod(TMethodIdent ident) {
  // Only posts a request to the main window, and only for a method that is in the list and whose
  // module is not open yet.
  if (HasMethodInList(ident) && !MethodIsActive(ident)) PostMainWindowRequest(2, ident);
}

// ---------------------------------------------------------------- plug-in texts

bool TSOM_Elementar::PluginNodeMatches(const TQ3_PluginReferenz& plugin, const TQ3_PluginNodeDesc& desc) const {
  (void)plugin;
  // The tests run from node ID to database to project. A description without a project ID fits in
  // every project of the database and also on nodes that have none; one with an ID needs a node
  // with project parameters.
  if (desc.NodeID != PluginNodeID()) return false;
  TSOM_Elementar* dbNode = GetDataBaseKnoten();
  if (!dbNode || !dbNode->NodePluginDB(desc)) return false;
  const String prjId = desc.GetPRJID();
  if (prjId.empty()) return true;
  TSOM_Elementar* projectNode = GetProjektKnoten();
  TSClass_ProjectParams* params = projectNode ? projectNode->GetProjectParams() : nullptr;
  return params && SameText(params->PrjID(), prjId);
}

String TSOM_Elementar::GetPluginDBParams() const {
  TSOM_Elementar* dbNode = GetDataBaseKnoten();
  TPJO_Database* db = dbNode ? dbNode->NodeSDODatabase() : nullptr;
  TSClass_Database* item = dbNode ? dbNode->NodeDatabase() : nullptr;
  if (!dbNode || !db) return String();
  // Gives three quoted values separated by blanks: database name with connection suffix, user,
  // password. The name in the database item wins over the name the open database object reports.
  // The result contains the password in plain text, so it must be handled as the plug-in text
  // rules demand.
  String text = u"\"" + (item ? item->DatabaseName() : db->DatabaseName()) + ConnectionSuffix(*db) + u"\"";
  text += u" " + Quoted(db->UserName());
  text += u" " + Quoted(db->Password());
  return text;
}

String TSOM_Elementar::GetPluginProjectParams() const {
  TSClass_DatabaseProject* project = GetProjekt();
  // Starts with a blank so that it can directly follow the database parameters. The text DB takes
  // the place of the project ID when the node belongs to no project.
  return project ? u" \"" + project->ProjectID() + u"\"" : String(u" \"DB\"");
}

String TSOM_Elementar::GetPluginServerDBParams() const {
  TPJO_Database* db = GetDataBaseKnoten() ? GetSDODatabase() : nullptr;
  if (!db) return String();
  String text = u"Database=" + db->DatabaseName() + ConnectionSuffix(*db);
  // The parentheses are needed: kCRLF and the literal are both plain pointers, which cannot be
  // added, so the literal must first be joined with the String.
  text += kCRLF + (u"Username=" + db->UserName());
  text += kCRLF + (u"Password=" + db->Password());
  text += kCRLF + (u"Owner=" + db->DBOwner()) + kCRLF;
  return text;
}

String TSOM_Elementar::GetPluginServerProjectParams() const {
  String prjId;
  // A project node uses its own parameters first; any other node, or a project node without them,
  // asks for the surrounding project, and DB remains for nodes without one.
  if (NodeKind() == TSOMNodeKind::Project && GetProjectParams()) prjId = GetProjectParams()->PrjID();
  else if (TSClass_DatabaseProject* project = GetProjekt()) prjId = project->ProjectID();
  else prjId = u"DB";
  String text = u"PRJID=" + prjId + kCRLF;
  if (TSClass_SQQuery* query = GetObjectQuery()) text += u"QueryName=" + query->QueryName() + kCRLF;
  // The extra line break closes the block with an empty line. Without project and query the whole
  // text is PRJID=DB, its line end and that empty line.
  return text + kCRLF;
}

String TSOM_Elementar::GetPluginObjectsSection() const {
  const String objects = GetPluginObjects();
  // No objects means no section header either, so a plug-in never gets an empty [Objects] section.
  if (objects.empty()) return String();
  return u"[Objects]" + String(kCRLF) + objects + kCRLF;
}

String TSOM_Elementar::GetPluginDBPrjObjects() const {
  String text = GetPluginServerDBParams() + GetPluginServerProjectParams() + GetPluginObjectsSection();
  TSClass_SQQuery* query = GetObjectQuery();
  TPJO_Database* db = GetSDODatabase();
  // The parameters of the last query follow at the very end, and only if the query has such a
  // template and a database is at hand to build them.
  if (query && db && query->LastSQuerySysTemplate()) text += query->LastSQueryPluginParams(*db) + kCRLF;
  return text;
}

String TSOM_Elementar::GetPluginServerParams(int32_t left, int32_t top, const String& pluginModul,
                                             const String& pluginName) const {
  String text = u"[Params]" + String(kCRLF);
  text += u"Left=" + IntToStr(left) + kCRLF;
  text += u"Top=" + IntToStr(top) + kCRLF;
  text += u"PluginName=" + pluginName + kCRLF;
  text += u"Module=" + pluginModul + kCRLF;
  text += u"DBNode=" + IntToStr(PluginNodeID()) + kCRLF;
  String name, version;
  bool solution = false;
  // The service, if set, decides alone whether there is a solution. Otherwise a current design is
  // enough, and one without string resources still writes both lines, with empty values.
  if (SOMServices().SolutionNameVersion) {
    solution = SOMServices().SolutionNameVersion(name, version);
  } else if (TSClass_SolutionDesign* design = CurrentSolutionDesign()) {
    solution = true;
    if (TSClass_StringResources* resources = design->StringResources()) {
      name = resources->GetResource(8);
      version = resources->GetResource(9);
    }
  }
  if (solution) {
    text += u"SolutionName=" + name + kCRLF;
    text += u"SolutionVersion=" + version + kCRLF;
  }
  // The database and project lines bring no header of their own, so they continue the [Params]
  // section; the objects section, if present, starts after the empty line that ends the project
  // part.
  return text + GetPluginDBPrjObjects();
}

String TSOM_Elementar::GetAPIPluginServerParams(int32_t left, int32_t top) const {
  (void)left; (void)top;
  // Describes the node as an object path in XML instead of name and value lines. The fixed items
  // and the database come first, then AddStavixObjectPath lets the node add its own part, so the
  // path runs from the outside inwards.
  auto path = TS_Stavix::CreateRoot<TSClass_StavixObjectPath>();
  path->AddPathItem(u"StavixApplication");
  path->AddPathItem(u"Databases");
  if (TSOM_Elementar* dbNode = GetDataBaseKnoten()) {
    TSClass_Database* item = dbNode->NodeDatabase();
    TPJO_Database* db = dbNode->NodeSDODatabase();
    const String name = item ? item->DatabaseName() : db ? db->DatabaseName() : String();
    path->AddPathItem(u"Database", name, false);
  }
  AddStavixObjectPath(*path);
  return path->SaveToClassXMLString();
}

// ---------------------------------------------------------------- documents

TSOM_Elementar* TSOM_Elementar::AddDocumentsNode() {
  TSOM_ADCLinkInfo link;
  if (!GetADCLinkInfo(link) || !link.Database || !NodeFactories().Documents) return nullptr;
  // The document tables have to exist before the list is read from them below.
  link.Database->DOCUMENTS_CheckOrCreateADCTables(TDDLAction::tddl_CheckOrCreate);
  TSOM_Elementar* node = NodeFactories().Documents(*this);
  if (!node) return nullptr;
  TADCObjects* list = node->NodeDocumentList();
  try {
    if (list) {
      // The read below receives nothing but the list, so the project, inventory ID and link type
      // must be set on it beforehand.
      list->PRJID = link.PRJID;
      list->INVID = link.INVID;
      list->READONLY = link.ReadOnly;
      list->LinkType = link.LinkObjType;
      list->DocOwner = this;
      link.Database->DOCUMENTS_GetADCObjects(*list);
      // A node that is shown even without documents gets the configured folder tree as its default
      // structure. In the other case an empty list means no node: it is freed and the caller gets
      // null.
      if (!ShowDocumentsNodeOnlyIfDocsExists()) {
        if (const std::vector<String>* tree = link.Database->DOCUMENTS_GetConfigTree(link.LinkObjType))
          list->PrepareDefTree(*tree);
      } else if (list->Count() == 0) {
        FreeCollectionItem(node);
        return nullptr;
      }
    }
  } catch (...) {
    // The node is not in the tree view yet, so freeing it here is enough to undo the failed load
    // before the error goes on to the caller.
    FreeCollectionItem(node);
    throw;
  }
  TreeViewUI_BeginUpdate();
  TreeViewUI_AddChildNode(node, this);
  if (list) {
    // The counts are checked before the folder structure is mirrored, so the elements are created
    // from the checked structure.
    list->CheckTreeDocumentCount(link.Database->ADCAliasNames.get());
    if (list->DocumentStructure && list->DocumentStructure->RootNode())
      MirrorFolderTree(*node, *list->DocumentStructure->RootNode(), *list);
  }
  TreeViewUI_EndUpdate();
  return node;
}

TSOM_Elementar* TSOM_Elementar::RefreshDocumentsNode() {
  for (TSOM_Elementar* child : ChildNodesOf(*this))
    if (child->NodeKind() == TSOMNodeKind::Documents) {
      // The old node goes first, otherwise two documents nodes would stand side by side. The
      // result can be null although a node was removed, for example when the last document is gone
      // and empty nodes are not shown.
      TreeViewUI_RemoveChildNode(child);
      break;
    }
  return AddDocumentsNode();
}

void TSOM_Elementar::RefreshDocuments() {
  TPJO_Database* db = GetSDODatabase();
  // The link type is turned into an object level first; the node is rebuilt only if the database
  // shows documents on that level.
  if (db && db->DOCUMENTS_ShowDocumentsOnNode(int(DocumentLevel(GetADCLinkObjType())))) RefreshDocumentsNode();
}

TSOM_Elementar* TSOM_Elementar::GetDocumentsOwnerNode() {
  TSOM_Elementar* node = this;
  // Climbs past nested folders and documents as well as the documents node itself. A node that is
  // neither answers itself, and null comes back if the parents run out.
  while (node && (node->NodeKind() == TSOMNodeKind::DocumentElement || node->NodeKind() == TSOMNodeKind::Documents))
    node = node->ParentKnoten();
  return node;
}

TSOM_Elementar* TSOM_Elementar::FindDocument(int32_t adcId) {
  // The node itself is tested before its children, and the search stops at the first match, depth
  // first.
  if (NodeKind() == TSOMNodeKind::DocumentElement && IsDocument() && ADC_ID() == adcId) return this;
  for (TSOM_Elementar* child : ChildNodesOf(*this))
    if (TSOM_Elementar* found = child->FindDocument(adcId)) return found;
  return nullptr;
}

namespace {
void SelectDocEntries(TSOM_Elementar& node) {
  for (TSOM_Elementar* child : ChildNodesOf(node)) {
    if (child->NodeKind() != TSOMNodeKind::DocumentElement) continue;
    if (child->NodeSelectableDocEntry()) {
      child->TreeViewUI_SelectNode();
      // The entries below a selected one are left alone; only entries that cannot be selected are
      // searched further.
      continue;
    }
    SelectDocEntries(*child);
  }
}
}  // namespace

void TSOM_Elementar::TrySelectDocEntry() {
  // Works from the documents node itself or from its owner, where only direct children are looked
  // at. Without a documents node nothing is selected.
  TSOM_Elementar* docs = NodeKind() == TSOMNodeKind::Documents ? this : nullptr;
  if (!docs)
    for (TSOM_Elementar* child : ChildNodesOf(*this))
      if (child->NodeKind() == TSOMNodeKind::Documents) {
        docs = child;
        break;
      }
  if (docs) SelectDocEntries(*docs);
}

void TSOM_Elementar::ADCObjectOLEChange(const TADCObject& document) {
  TPJO_Database* db = GetSDODatabase();
  if (!db || !db->DOCUMENTS_CheckDocumentRefresh()) return;
  if (NodeKind() == TSOMNodeKind::DocumentElement && IsDocument() && ADC_ID() == document.ADC_ID) {
    if (TADCObject* own = GetADCObject()) {
      // The node's own document entry takes over the new date and size, and its data is cleared so
      // that the old content does not stay beside them.
      own->ADC_DATETIME = document.ADC_DATETIME;
      own->ADC_SIZE = document.ADC_SIZE;
      own->ClearData();
    }
    NodeDocumentChanged(document);
    if (TSOM_MethodHost* host = SOMMethodHost())
      if (host->ModuleIsOpenForNode(CWT_ADCPreview, this)) host->RefreshModule(CWT_ADCPreview);
  }
  // The walk goes on after a match, because the same document can appear at more than one node.
  for (TSOM_Elementar* child : ChildNodesOf(*this)) child->ADCObjectOLEChange(document);
}

namespace {
// The walk of a general document change: not into documents nodes, nor below
// object and measuring-point nodes.
void GeneralChangeWalk(TSOM_Elementar& node, const TADCObjects& documents) {
  switch (node.NodeKind()) {
    case TSOMNodeKind::Documents:
      return;
    case TSOMNodeKind::Object:
      if (node.NodeIsADCINVID(documents.INVID)) node.RefreshDocuments();
      return;
    case TSOMNodeKind::MesPoint:
      if (node.INV_ID() == documents.INVID) node.RefreshDocuments();
      return;
    case TSOMNodeKind::Project:
      // For projects and databases INVID holds the fixed words PROJECT and DATABASE; a project
      // must also match by its ID. Both then break instead of returning, so the nodes below them
      // are still visited.
      if (documents.INVID == u"PROJECT" && node.GetProjectParams() && node.GetProjectParams()->PrjID() == documents.PRJID)
        node.RefreshDocuments();
      break;
    case TSOMNodeKind::Database:
      if (documents.INVID == u"DATABASE") node.RefreshDocuments();
      break;
    default:
      break;
  }
  // The child list is taken after a possible refresh above, so it holds the new documents node and
  // not the removed one; that node is then skipped.
  for (TSOM_Elementar* child : ChildNodesOf(node))
    if (child->NodeKind() != TSOMNodeKind::Documents) GeneralChangeWalk(*child, documents);
}
}  // namespace

void TSOM_Elementar::ADCGeneralChange(const TADCObjects& documents) {
  TPJO_Database* db = GetSDODatabase();
  if (!db || !db->DOCUMENTS_CheckDocumentRefresh()) return;
  GeneralChangeWalk(*this, documents);
}

void TSOM_Elementar::CheckADCPreviewOrSpecialMethod(const TADCObject& document) {
  // Sets a first default that a start method further down may replace. A writable RTF whose type
  // allows editing gets the preview first and then the start method as default; a read-only one
  // keeps the preview.
  if (document.IsNULL() || document.IsADCL()) {
    DefaultMethod = CWT_StartADCManager;
  } else if (!document.IsPDF() && !document.IsEGISMap() && !document.IsFileType(u"SHP") &&
             !document.IsFileType(u"ECW")) {
    AddIconMethod(CWT_ADCPreview, 19, 2280);
    DefaultMethod = CWT_ADCPreview;
  }
  const bool graphic = IsGraphicDocument(document);
  if (graphic && !IsHiddenMethod(CWT_ADCPrintGraphics)) AddIconMethod(CWT_ADCPrintGraphics, 129, 4358);

  TPJO_Database* db = GetSDODatabase();
  if (!db || !db->DOCUMENTS_GetTypeInfo(document.ADC_TYPE).EditDocument) return;
  const bool writable = !document.IsReadOnly();
  auto start = [this](int32_t image, int32_t popup, uint16_t msg) {
    // The default moves only if the method was really added; a hidden start method leaves the
    // earlier default in place.
    if (AddIconMethod(CWT_ADCStartMethod, image, msg, popup)) DefaultMethod = CWT_ADCStartMethod;
  };
  TSOM_MethodHost* host = SOMMethodHost();
  if (graphic && !IsHiddenMethod(CWT_GrfMain)) {
    if (writable) start(26, 59, 2315);
  } else if (document.IsRTF()) {
    if (writable) start(107, 14, 3302);
  } else if (document.IsPDF()) {
    // PDF and ADCL documents are started even when read-only, unlike the graphic, RTF and map
    // cases, which require a writable document.
    start(91, 266, 2890);
  } else if (document.IsADCL()) {
    start(22, 106, 2890);
  } else if (document.IsEGISMap()) {
    if (writable && !(host && host->GISClaimsMap(&document))) start(55, 190, 4846);
  }
}

bool TSOM_Elementar::ADCCanOpenInDocumentMethod(TMethodIdent method, TADCObject*& document,
                                                TPJO_Database*& database) const {
  // Both output values are set before any test, so they can be non-null even when the answer is
  // false.
  document = GetADCObject();
  database = GetSDODatabase();
  if (!document || !database) return false;
  const bool gisOpen = MethodIsActive(CWT_EGIS);
  switch (method) {
    case CWT_GrfMain: return IsGraphicDocument(*document);
    case CWT_ADCRTF: return document->IsRTF();
    case CWT_FuncADCShowPDF: return document->IsPDF();
    case CWT_FuncADCShowADCL: return document->IsADCL();
    // The two map methods exclude each other: opening needs a closed map module, rebuilding an
    // open one. Methods not named here accept any document.
    case CWT_EGIS: return document->IsEGISMap() && !gisOpen;
    case CWT_RebuildEGIS: return document->IsEGISMap() && gisOpen;
    default: return true;
  }
}

bool TSOM_Elementar::ADCOpenInDocumentMethod() const {
  TPJO_Database* db = GetSDODatabase();
  TSOM_MethodHost* host = SOMMethodHost();
  // The test goes by database and document ID, not by node, so it also holds when the document was
  // opened from another node.
  return db && host && host->DocumentIsOpen(db, ADC_ID());
}

}  // namespace stavix
