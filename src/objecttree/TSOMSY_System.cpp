/*
 * Builds the tree below its root: databases on one side, system data such as object types,
 * dictionaries, signs, queries and publications on the other. An expanded folder node reads its
 * source (global definitions, configured folders or a service), makes a child per entry with
 * AddNode, fills the child's key field and hands it to the tree view. Most children keep little
 * more than that key and work out their name when asked. Command lists are built from the
 * configuration, with SOMSystemEditMode() often deciding between viewing and editing.
 * AddSystemNodeClasses registers node classes and the folder factory.
 */
#include "objecttree/TSOMSY_System.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <set>
#include <utility>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_SQQuery.h"
#include "objectmanager/Q3_TC.h"
#include "objecttree/TSOMDB_Databases.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQSystemQueries.h"
#include "queries/TS_SVQ_LayerQueries.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSOM_Stavix, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_System, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_ObjectTypes, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_ObjectType, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_DataTypes, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_DataType, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Dictionaries, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Dictionary, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Signs, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Sign, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Symbols, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Symbol, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_SystemQueries, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Folder, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_SystemQuery, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_LayerQueries, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_LayerQuery, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_XMLConfiguration, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_GrainConfiguration, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_GoogleConfiguration, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_PaperSizes, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Publications, TSOM_Elementar)
STAVIX_IMPLEMENT_CLASS(TSOMSY_Publication, TSOM_Elementar)

namespace fs = std::filesystem;

namespace {

// Null when there is no configuration or it has no system part; callers have to test for it.
TSClass_StavixConfigSystem* ConfigSystem() {
  TSClass_StavixConfig* config = StavixConfig();
  return config ? config->GetConfigSystem() : nullptr;
}

// Makes a node of class T in the parent's collection. The cast fits because the class information
// asked for is T's own. The tree view is not told here: callers follow up with
// TreeViewUI_AddChildNode, or with TreeViewUI_AddChildNodes for a whole set.
template <class T>
T* AddNode(TSOM_Elementar& parent) {
  return static_cast<T*>(parent.AddClassToCollection(T::StaticClassInfo()));
}

std::vector<String> SplitFolders(const String& text) {
  std::vector<String> list;
  Ext_Str::SplitByChar(text, u';', list, true, true);
  return list;
}

// Drops the folder and just the last extension: "/lib/ABC.SGA" gives "ABC", and "a.b.sga" gives
// "a.b".
String FileStem(const String& file) { return FromUtf8(fs::path(ToUtf8(file)).stem().string()); }

// Either kind of slash counts as a delimiter, so calling this twice changes nothing more. An empty
// folder stays empty and does not turn into the root "/".
String WithDelimiter(String folder) {
  if (!folder.empty() && folder.back() != u'/' && folder.back() != u'\\') folder += u'/';
  return folder;
}

// The library files of that extension (upper or lower case) directly in the
// source folders (separated by ";"): full paths, sorted ignoring letter case,
// each once.
std::vector<String> LibraryFiles(const char* extension) {
  // This comparison also decides what counts as the same file: of two paths that differ just in
  // letter case, the one found first is kept.
  const auto byText = [](const String& a, const String& b) { return CompareText(a, b) < 0; };
  std::set<String, decltype(byText)> files(byText);
  TSClass_StavixConfigSystem* sys = ConfigSystem();
  if (!sys) return {};
  for (const String& folder : SplitFolders(sys->SourceFolder())) {
    if (folder.empty()) continue;
    // With the error code a missing or unreadable folder ends its own loop instead of throwing,
    // and the search goes on with the next folder.
    std::error_code ec;
    for (fs::directory_iterator it(ToUtf8(folder), ec), end; !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      std::string ext = it->path().extension().string();
      // The cast to unsigned char is required because std::toupper is undefined for negative
      // values. Only the file's extension is converted, so the argument has to be upper case with
      // its dot: ".SGA" finds "x.sga", while ".sga" would find nothing.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::toupper(c)); });
      if (ext == extension) files.insert(FromUtf8(it->path().string()));
    }
  }
  return {files.begin(), files.end()};
}

}  // namespace

// A missing configuration counts as not editing, so the commands that need edit mode stay away.
bool SOMSystemEditMode() {
  TSClass_StavixConfigSystem* sys = ConfigSystem();
  return sys && sys->SystemEdit;
}

// Text number for a command that opens the same editor for viewing or for changing; it is worked
// out each time a command list is built.
static uint16_t ViewOrEditMsg() { return SOMSystemEditMode() ? 2427 : 2430; }

// Returns the text inside the last bracket pair. "Borehole [BH]" gives "BH": the closing bracket
// is at 12, the opening one at 9, so 2 characters are taken from 10. Text without a closing
// bracket, or without a matching opening one, gives an empty string.
String SOMBracketDescriptor(const String& entry) {
  const size_t close = entry.rfind(u']');
  if (close == String::npos) return String();
  int depth = 0;
  // Counting depth from the right finds the partner of the last bracket even when brackets are
  // nested: "A [B[1]]" gives "B[1]", not "1". The decrement inside the condition lets the unsigned
  // index reach 0 without wrapping.
  for (size_t i = close + 1; i-- > 0;) {
    if (entry[i] == u']') ++depth;
    else if (entry[i] == u'[' && --depth == 0) return entry.substr(i + 1, close - i - 1);
  }
  return String();
}

// ============================================================ root

int32_t TSOM_Stavix::GetClassImageIndex() const { return PR_StavixLogo; }

void TSOM_Stavix::TreeViewUI_AddChildsOnExpand() {
  TreeViewUI_AddChildNode(AddNode<TSOMDB_Databases>(*this), this);
  TreeViewUI_AddChildNode(AddNode<TSOMSY_System>(*this), this);
}

// Looks among the direct children alone and creates nothing, so the answer is null as long as the
// root has no such child.
TSOMDB_Databases* TSOM_Stavix::Databases() const {
  for (TS_Object* item : Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOMDB_Databases>())
      return static_cast<TSOMDB_Databases*>(item);
  return nullptr;
}

// ============================================================ system

String TSOMSY_System::GetUserClassName() const { return GetMessage(2425); }
int32_t TSOMSY_System::GetClassImageIndex() const { return PR_StavixLogo; }

// The children are first collected without telling the tree view and then handed over together by
// the last call. A new kind of system node has to be added before that call.
void TSOMSY_System::TreeViewUI_AddChildsOnExpand() {
  AddNode<TSOMSY_ObjectTypes>(*this);
  AddNode<TSOMSY_DataTypes>(*this);
  AddNode<TSOMSY_Dictionaries>(*this);
  AddNode<TSOMSY_Signs>(*this);
  AddNode<TSOMSY_Symbols>(*this);
  AddNode<TSOMSY_SystemQueries>(*this);
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  // The layer-query branch appears just when the definitions contain object types for it.
  if (otd && otd->HasLayerQueryObjectTypes()) AddNode<TSOMSY_LayerQueries>(*this);
  AddNode<TSOMSY_Publications>(*this);
  AddNode<TSOMSY_XMLConfiguration>(*this);
  AddNode<TSOMSY_GrainConfiguration>(*this);
  AddNode<TSOMSY_GoogleConfiguration>(*this);
  AddNode<TSOMSY_PaperSizes>(*this);
  TreeViewUI_AddChildNodes(this);
}

// The node tests itself first, so a general class such as TSOM_Elementar returns this node and not
// a child. After that the direct children are searched; deeper levels are not, and nothing is
// expanded.
TSOM_Elementar* TSOMSY_System::GetSystemClass(const TS_ClassInfo& cls) {
  if (InheritsFrom(cls)) return this;
  for (TS_Object* item : Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->InheritsFrom(cls)) return static_cast<TSOM_Elementar*>(item);
  return nullptr;
}

// Without a system configuration the node offers no commands at all.
void TSOMSY_System::GetMethodList() {
  TSClass_StavixConfigSystem* sys = ConfigSystem();
  if (!sys) return;
  const bool edit = sys->SystemEdit;
  if (sys->SystemPasswordOK) AddIconMethod(CWT_SysPass, 41, 2507);
  if (!edit) {
    AddIconMethod(CWT_SysPass, 41, 2501);
    AddIconMethod(CWT_User_Config, 28, 5451);
  }
  // Remembers whether the configuration command was really added in edit mode, so that the check
  // at the end does not add it a second time.
  bool tolvan = false;
  if (edit) {
    AddIconMethod(CWT_OnlineUpdate, 126, 5643);
    AddIconMethod(CWT_SysSync, 62, 2567);
    if (sys->EditUGLConfig) AddIconMethod(CWT_EditUGLConfig, 113, 5853);
    if (sys->EditTolvanConfig) tolvan = AddIconMethod(CWT_TolvanConfig, 122, 4972) != nullptr;
    AddIconMethod(CWT_User_Config, 28, 5451);
    AddIconMethod(CWT_StavixUsersConfig, 89, 4207);
    AddIconMethod(CWT_SendSysData, 56, 5472);
  }
  // The command is also offered, with another text, when the configuration file exists. In edit
  // mode with EditTolvanConfig off, for example, tolvan stays false and the file decides. The
  // error code makes a failed check count as no file instead of throwing.
  std::error_code ec;
  if (!tolvan && fs::exists(ToUtf8(sys->TolvanConfFile()), ec)) AddIconMethod(CWT_TolvanConfig, 122, 4981);
}

// ============================================================ object types

String TSOMSY_ObjectTypes::GetUserClassName() const { return GetMessage(1982); }
int32_t TSOMSY_ObjectTypes::GetClassImageIndex() const { return PR_LocTypes; }

// Names arrive as "description [CODE]". They are sorted by description, and afterwards each node
// receives just the code.
void TSOMSY_ObjectTypes::TreeViewUI_AddChildsOnExpand() {
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  if (!otd) return;
  TStringObjectList list;
  otd->GetObjectTypeNames(list, -1, StringView());
  std::vector<String> names;
  for (const auto& entry : list) names.push_back(entry.first);
  // sorted by the shown description (the text before " [CODE]"), so that
  // "Borehole" comes before "Borehole photograph"
  const auto shown = [](const String& n) {
    // Cuts at the last " [", so "Well [W1]" is compared as "Well"; a name without a bracket is
    // compared whole.
    const size_t bracket = n.rfind(u" [");
    return bracket == String::npos ? n : n.substr(0, bracket);
  };
  // Equal descriptions are ordered by the full text and so by their code: "Well [A]" comes before
  // "Well [B]". std::sort does not keep equal entries in order, so without this second step their
  // order would be open.
  std::sort(names.begin(), names.end(), [&](const String& a, const String& b) {
    const int c = CompareText(shown(a), shown(b));
    return c != 0 ? c < 0 : CompareText(a, b) < 0;
  });
  for (const String& name : names) {
    auto* node = AddNode<TSOMSY_ObjectType>(*this);
    // The key is set before the node goes to the tree view, because GetUserClassName() works from
    // it. The other expand methods keep the same order.
    node->ObjectTypeDesc = SOMBracketDescriptor(name);
    TreeViewUI_AddChildNode(node, this);
  }
}

void TSOMSY_ObjectTypes::GetMethodList() {
  // The folder has no commands outside edit mode, unlike its single object types below.
  if (!SOMSystemEditMode()) return;
  AddIconMethod(CWT_ManagLT, 38, 2488);
  AddIconMethod(CWT_ExportLT, 116, 2438);
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  // One of the two object types is enough for the conversion command.
  if (otd && (otd->FindObjectType(u"ABDBSEP3", false) || otd->FindObjectType(u"GSANHA", false)))
    AddIconMethod(CWT_Sep3ConvertConfig, 119, 6077);
}

void TSOMSY_ObjectType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Set after the inherited call so that the base class cannot overwrite it. The other node
  // classes follow the same pattern.
  DefaultMethod = CWT_LTProp;
}

// The name is looked up on each call and not stored, so it follows the current definitions and
// language. A code that is not defined is shown as it stands.
String TSOMSY_ObjectType::GetUserClassName() const {
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  TSClass_ObjectType* type = otd ? otd->FindObjectType(ObjectTypeDesc, false) : nullptr;
  return type ? type->DisplayNameUILocalized() : ObjectTypeDesc;
}

int32_t TSOMSY_ObjectType::GetClassImageIndex() const { return PR_LocType; }

void TSOMSY_ObjectType::GetMethodList() {
  const bool edit = SOMSystemEditMode();
  TSClass_ObjectTypeDefinitions* otd = GlobalObjectTypeDefinitions();
  if (edit) AddIconMethod(CWT_ManagLT, 38, 2492);
  // Document descriptions and graphic attributes get no properties command. Without definitions
  // the kind cannot be asked, and the command is then added.
  if (!otd || (!otd->ObjectTypeIsDocumentDescription(ObjectTypeDesc) && !otd->ObjectTypeIsGraphicAttribute(ObjectTypeDesc)))
    AddIconMethod(CWT_LTProp, 39, 2494);
  AddIconMethod(CWT_ExportLT, 116, 2438);
  if (edit) AddIconMethod(CWT_DeleteLT, 40, 1983);
  TSClass_StavixConfig* config = StavixConfig();
  if (config && config->GetConfigSpecialFunctions()->NetworkZEZU) AddIconMethod(CWT_ObjConvertConfig, 127, 6112);
}

// ============================================================ data types

String TSOMSY_DataTypes::GetUserClassName() const { return GetMessage(7065); }
int32_t TSOMSY_DataTypes::GetClassImageIndex() const { return PR_DatTypes; }

// Without a system measurement description, or without data types in it, the branch simply stays
// empty.
void TSOMSY_DataTypes::TreeViewUI_AddChildsOnExpand() {
  TSClass_MeasurementDescription* inv = GetSystemMeasurementDescription();
  TSClass_MeasurementDataTypes* types = inv ? inv->GetDataTypes() : nullptr;
  if (!types) return;
  std::vector<std::pair<String, TS_Stavix*>> list;
  types->ROOT_GetDataTypeNames(list);
  // The stable sort keeps entries whose names compare equal in the order in which they were
  // delivered.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (const auto& [name, object] : list) {
    // The list can hold objects of other classes, so the class is tested before the cast. A system
    // data type that may not be changed is left out; null entries and other classes are not
    // filtered and still get a node.
    if (object && object->Is<TSClass_MeasurementDataType>()) {
      auto* type = static_cast<TSClass_MeasurementDataType*>(object);
      if (type->Option_System() && !type->GetCanChangeSystemDT()) continue;
    }
    auto* node = AddNode<TSOMSY_DataType>(*this);
    node->DataTypeDesc = SOMBracketDescriptor(name);
    TreeViewUI_AddChildNode(node, this);
  }
}

void TSOMSY_DataTypes::GetMethodList() {
  if (!SOMSystemEditMode()) return;
  AddIconMethod(CWT_MesvalExtension, 78, 7887);
  AddIconMethod(CWT_MeasurementDataType, 35, 7814);
  AddIconMethod(CWT_ImportDT, 134, 8332);
  AddIconMethod(CWT_ExportDT, 133, 8330);
}

void TSOMSY_DataType::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_MeasurementDataType;
}
// Like an object type, the data type is found by its descriptor on each call, and the descriptor
// itself serves as the name when the search fails.
String TSOMSY_DataType::GetUserClassName() const {
  TSClass_MeasurementDescription* inv = GetSystemMeasurementDescription();
  TSClass_MeasurementDataType* type = inv ? inv->DATATYPE_ROOT_FindDataType(DataTypeDesc) : nullptr;
  return type ? type->GetDisplayNameUILocalized() : DataTypeDesc;
}
int32_t TSOMSY_DataType::GetClassImageIndex() const { return PR_Datentyp; }

void TSOMSY_DataType::GetMethodList() {
  AddIconMethod(CWT_MeasurementDataType, 35, 6438);
  AddIconMethod(CWT_ExportDT, 133, 8330);
  // Opening and exporting are offered in both modes; deleting needs edit mode.
  if (SOMSystemEditMode()) AddIconMethod(CWT_MesDatTypDelete, 111, 7815);
}

// ============================================================ dictionaries

String TSOMSY_Dictionaries::GetUserClassName() const { return GetMessage(2426); }
int32_t TSOMSY_Dictionaries::GetClassImageIndex() const { return PR_Dictionaries; }

void TSOMSY_Dictionaries::TreeViewUI_AddChildsOnExpand() {
  TSClass_DictionaryRegistration* registration = GlobalDictionaryRegistration();
  TSClass_DictionaryRegistrationItems* items = registration ? registration->RegistrationItems() : nullptr;
  if (!items) return;
  // The registration's own name list holds the names without descriptors;
  // the node needs each entry as "name [descriptor]", so the entries are made
  // here from the items, with the name in the user-interface language.
  std::vector<String> names;
  // Empty places in the registration are skipped.
  for (int i = 0; i < items->Count(); ++i)
    if (TSClass_DictionaryRegistrationItem* item = items->ItemAt(i))
      names.push_back(item->DisplayNameUILocalized() + u" [" + item->Descriptor() + u"]");
  std::stable_sort(names.begin(), names.end(), [](const String& a, const String& b) { return CompareText(a, b) < 0; });
  for (const String& name : names) {
    // Sorting carried strings alone, so the item is found again through the descriptor in the
    // brackets. Brackets inside a display name do no harm because the last pair is read: "Soil
    // [old] [SOIL]" leads to "SOIL".
    TSClass_DictionaryRegistrationItem* item = registration->GetRegistrationItemByDescriptor(SOMBracketDescriptor(name));
    // The descriptors were read from the same registration a moment ago, so a failed search means
    // inconsistent data. The exception stops the expansion; nodes added before it remain.
    if (!item) throw EStavixError::CreateStr(u"Internal Error: 514B/091109");
    auto* node = AddNode<TSOMSY_Dictionary>(*this);
    // The node holds its own copy and not a pointer into the registration, and releases it in
    // FreeRuntimeFields().
    node->RegistrationItem = item->CreateCopy();
    TreeViewUI_AddChildNode(node, this);
  }
}

// Exporting everything is possible in every mode. The other commands depend on the special
// functions switched on in the configuration, and some of them on edit mode as well.
void TSOMSY_Dictionaries::GetMethodList() {
  AddIconMethod(CWT_ExportAllDictionaries, 30, 1883);
  TSClass_StavixConfig* config = StavixConfig();
  TSClass_StavixConfigSpecialFunctions* sf = config ? config->GetConfigSpecialFunctions() : nullptr;
  if (!sf) return;
  const bool edit = SOMSystemEditMode();
  if (edit && (sf->NetworkDORA || sf->NetworkDIVOVU)) AddIconMethod(CWT_DORADict, 71, 2627);
  // These two commands need the function alone, without edit mode.
  if (sf->NetworkDORA) {
    AddIconMethod(CWT_DORAMitarb, 89, 7577);
    AddIconMethod(CWT_DORAAdressen, 90, 7576);
  }
  if (edit && sf->NetworkRAZ) AddIconMethod(CWT_SEP3Dict, 71, 7727);
}

namespace {
// RegistrationItem is declared with a more general type, so the class is tested before the cast.
// The result is null for an empty or foreign item and still belongs to the node.
TSClass_DictionaryRegistrationItem* EntryOf(const TSOMSY_Dictionary& node) {
  return node.RegistrationItem && node.RegistrationItem->Is<TSClass_DictionaryRegistrationItem>()
             ? static_cast<TSClass_DictionaryRegistrationItem*>(node.RegistrationItem.get())
             : nullptr;
}
}  // namespace

void TSOMSY_Dictionary::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_EditDic;
}

// The copy is released before the inherited cleanup runs. A node without a copy passes through
// unchanged.
void TSOMSY_Dictionary::FreeRuntimeFields() {
  RegistrationItem.reset();
  inherited::FreeRuntimeFields();
}

String TSOMSY_Dictionary::GetUserClassName() const {
  TSClass_DictionaryRegistrationItem* item = EntryOf(*this);
  return item ? item->DisplayNameUILocalized() : String();
}
int32_t TSOMSY_Dictionary::GetClassImageIndex() const { return PR_Dictionary; }

// Without a registration item the node offers nothing.
void TSOMSY_Dictionary::GetMethodList() {
  TSClass_DictionaryRegistrationItem* item = EntryOf(*this);
  if (!item) return;
  TSClass_StavixConfig* config = StavixConfig();
  const bool canEdit = config && config->CanEditDictionary(item->Descriptor());
  const bool external = item->IsDatabaseDictionary();
  // The default from InitRuntimeFields() is a starting value; the proper one depends on the item
  // and is set each time the list is built. The next line adds that same method, so default and
  // first command agree.
  DefaultMethod = external ? CWT_ExtDicProp : CWT_EditDic;
  // The right to edit changes just image and text (27 and 2427, or 29 and 2430); the command
  // behind them is the same.
  AddIconMethod(DefaultMethod, canEdit ? 27 : 29, canEdit ? 2427 : 2430);
  if (!external) AddIconMethod(CWT_ExportDic, 30, 2438);
  TSClass_MeasurementDescription* inv = GetSystemMeasurementDescription();
  // Deleting needs edit mode and a dictionary that the measurement description does not use.
  // Without a description there is no usage to ask for, and the command is offered.
  if (SOMSystemEditMode() && (!inv || inv->DICT_DictionaryUsage(*item).empty()))
    AddIconMethod(CWT_DeleteDictionary, 124, 4175);
}

// ============================================================ signs and symbols

String TSOMSY_Signs::GetUserClassName() const { return GetMessage(2556); }
int32_t TSOMSY_Signs::GetClassImageIndex() const { return PR_Sign; }

// The children come from the files in the source folders, so each expansion shows what is on disk
// at that moment.
void TSOMSY_Signs::TreeViewUI_AddChildsOnExpand() {
  for (const String& file : LibraryFiles(".SGA")) {
    const String name = FileStem(file);
    // Names longer than 8 characters are passed over: "ABCDEFGH" gets a node and "ABCDEFGHI" does
    // not.
    if (name.empty() || name.size() > 8) continue;
    auto* node = AddNode<TSOMSY_Sign>(*this);
    node->SgnDesc = name;
    node->PhysFileName = file;
    TreeViewUI_AddChildNode(node, this);
  }
}

void TSOMSY_Signs::GetMethodList() { AddPopupMethod(CWT_Refresh, 2378); }

void TSOMSY_Sign::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_EditSgn;
}
String TSOMSY_Sign::GetUserClassName() const { return SgnDesc; }
int32_t TSOMSY_Sign::GetClassImageIndex() const { return PR_Signature; }

void TSOMSY_Sign::GetMethodList() {
  AddIconMethod(CWT_EditSgn, 58, ViewOrEditMsg());
  TSOM_MethodHost* host = SOMMethodHost();
  // Importing is withheld while the editor is open. Without a method host the editor counts as
  // closed.
  if (SOMSystemEditMode() && !(host && host->ModuleIsOpen(CWT_EditSgn))) AddIconMethod(CWT_ImportSig, 87, 2303);
}

String TSOMSY_Symbols::GetUserClassName() const { return GetMessage(2557); }
int32_t TSOMSY_Symbols::GetClassImageIndex() const { return PR_Symboltype; }

// Works like the signs branch, with the other file extension and the same limit of 8 characters
// for the name.
void TSOMSY_Symbols::TreeViewUI_AddChildsOnExpand() {
  for (const String& file : LibraryFiles(".SYA")) {
    const String name = FileStem(file);
    if (name.empty() || name.size() > 8) continue;
    auto* node = AddNode<TSOMSY_Symbol>(*this);
    node->SymDesc = name;
    node->PhysFileName = file;
    TreeViewUI_AddChildNode(node, this);
  }
}

void TSOMSY_Symbols::GetMethodList() { AddPopupMethod(CWT_Refresh, 2378); }

void TSOMSY_Symbol::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Symbols share the edit command with signs; the node class tells the two apart.
  DefaultMethod = CWT_EditSgn;
}
String TSOMSY_Symbol::GetUserClassName() const { return SymDesc; }
int32_t TSOMSY_Symbol::GetClassImageIndex() const { return PR_SymbolDef; }

// The export of symbols is tied to edit mode, while viewing is possible without it.
void TSOMSY_Symbol::GetMethodList() {
  AddIconMethod(CWT_EditSgn, 58, ViewOrEditMsg());
  if (SOMSystemEditMode()) AddIconMethod(CWT_ExportCGMSymbols, 125, 4182);
}

// ============================================================ system queries

String TSOMSY_SystemQueries::GetUserClassName() const { return GetMessage(4601); }
int32_t TSOMSY_SystemQueries::GetClassImageIndex() const { return PR_DuplicateQuery; }

// The setting may name several folders joined by "*", and the delimiter then lands on the last one
// alone: "q1*q2" becomes "q1*q2/". Code that needs single folders has to split the text and
// complete each part.
String TSOMSY_SystemQueries::GetFolderName() const {
  TSClass_StavixConfigSystem* sys = ConfigSystem();
  return sys ? WithDelimiter(sys->QueryDefFolder()) : String();
}

void TSOMSY_SystemQueries::TreeViewUI_AddChildsOnExpand() {
  // The folder nodes: one per configured folder ("*" separates them) with
  // its subfolders below it.
  AddFolders();
  // The folder nodes have to exist by now, because each query found below is hung under the node
  // of its file's folder.
  std::vector<String> folders;
  Ext_Str::SplitByChar(GetFolderName(), u'*', folders, false, true);
  for (const String& queryFolder : folders) {
    // the tree's own copy: loading here leaves the process-wide queries as they are
    auto queries = TS_Stavix::CreateRoot<TSClass_SQSystemQueries>();
    // Completes each part after the split, so "q1" becomes "q1/" and "q2/" stays as it is.
    queries->LoadSysQueries(WithDelimiter(queryFolder));
    for (int i = 0; i < queries->Count(); ++i) {
      TSClass_SQSystemQuery* sys = queries->SystemQuery(i);
      TSClass_SQQuery* query = sys ? sys->GetSQQuery() : nullptr;
      if (!query) continue;
      const TSQ_QueryType type = query->GetQueryType();
      // Just these two query types get a node; files with other types are read but not shown.
      if (type != TSQ_QueryType::sqsqt_SysExecute && type != TSQ_QueryType::sqsqt_SysTemplate) continue;
      // Brought into the form that TSOMSY_Folder::GetFolderName() returns, with a closing
      // delimiter: "/q/sub/a.x" gives "/q/sub/".
      const String folder = WithDelimiter(FromUtf8(fs::path(ToUtf8(sys->FileName)).parent_path().string()));
      // the node of the file's folder (this node's own folder is a folder node too)
      TSOM_Elementar* folderNode = nullptr;
      // The assignment inside the condition is intended: it keeps the node that FindFolder()
      // returns, and the search ends at the first folder branch that has one.
      for (TS_Object* item : Items())
        if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOMSY_Folder>())
          if ((folderNode = static_cast<TSOM_Elementar*>(item)->FindFolder(folder))) break;
      // A query whose folder has no node is left out of the tree.
      if (!folderNode) continue;
      // The node is made below the folder found, not below this one, so the tree view gets
      // folderNode as parent too.
      auto* node = AddNode<TSOMSY_SystemQuery>(*folderNode);
      node->FileName = sys->FileName;
      folderNode->TreeViewUI_AddChildNode(node, folderNode);
    }
  }
}

TSOM_Elementar* TSOMSY_SystemQueries::FindQueryByFileName(const String& fileName) const {
  for (TS_Object* item : Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOMSY_SystemQuery>()) {
      auto* node = static_cast<TSOMSY_SystemQuery*>(item);
      if (Ext_Str::UpperCaseLocale(node->FileName) == Ext_Str::UpperCaseLocale(fileName)) return node;
    }
  return nullptr;
}

void TSOMSY_SystemQueries::GetMethodList() {
  AddPopupMethod(CWT_Refresh, 2378);
  // Refreshing is offered in both modes; creating and comparing need edit mode.
  if (!SOMSystemEditMode()) return;
  AddIconMethod(CWT_NewSystemQuery, 12, 2341);
  AddIconMethod(CWT_CompareSystemQueries, 144, 5512);
}

// Shows just the last part of the path. Closing delimiters are removed first, since otherwise
// "/q/sub/" would give an empty name instead of "sub".
String TSOMSY_Folder::GetUserClassName() const {
  String name = FolderName;
  while (!name.empty() && (name.back() == u'/' || name.back() == u'\\')) name.pop_back();
  const size_t slash = name.find_last_of(u"/\\");
  return slash == String::npos ? name : name.substr(slash + 1);
}
int32_t TSOMSY_Folder::GetClassImageIndex() const { return PR_Folder; }
// The stored name may or may not end in a delimiter; callers get it with one.
String TSOMSY_Folder::GetFolderName() const { return WithDelimiter(FolderName); }

void TSOMSY_SystemQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_EditSystemQuery;
}
String TSOMSY_SystemQuery::GetUserClassName() const { return FileStem(FileName); }
int32_t TSOMSY_SystemQuery::GetClassImageIndex() const { return PR_Query; }
void TSOMSY_SystemQuery::GetMethodList() {
  // The command is the same in both modes and just its text changes.
  AddIconMethod(CWT_EditSystemQuery, 8, SOMSystemEditMode() ? 2317 : 1788);
}

// ============================================================ layer queries

String TSOMSY_LayerQueries::GetUserClassName() const { return GetMessage(4084); }
int32_t TSOMSY_LayerQueries::GetClassImageIndex() const { return PR_SVQuery; }

// The nodes follow the order of the manager's file list. Without a manager the branch stays empty.
void TSOMSY_LayerQueries::TreeViewUI_AddChildsOnExpand() {
  TSVQ_LayerQueries* manager = LayerQueries();
  if (!manager) return;
  for (const String& file : manager->GetFileNames()) {
    auto* node = AddNode<TSOMSY_LayerQuery>(*this);
    node->PhysFileName = file;
    TreeViewUI_AddChildNode(node, this);
  }
}

// The manager searches its folders again on every listing.
void TSOMSY_LayerQueries::BeforeRefresh() {}

// Compares the whole stored path, not the shown name, and returns the first match among the direct
// children. A branch that has not been filled yet gives null.
TSOM_Elementar* TSOMSY_LayerQueries::GetSVQueryByFileName(const String& fileName) const {
  for (TS_Object* item : Items())
    if (item->IsObject() && static_cast<TS_Stavix*>(item)->Is<TSOMSY_LayerQuery>()) {
      auto* node = static_cast<TSOMSY_LayerQuery*>(item);
      if (SameText(node->PhysFileName, fileName)) return node;
    }
  return nullptr;
}

void TSOMSY_LayerQueries::GetMethodList() {
  AddPopupMethod(CWT_Refresh, 2378);
  AddIconMethod(CWT_SLQPath, 84, 2494);
  AddIconMethod(CWT_SLQNew, 85, 4423);
}

void TSOMSY_LayerQuery::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_SLQEdit;
}
String TSOMSY_LayerQuery::GetUserClassName() const { return FileStem(PhysFileName); }
int32_t TSOMSY_LayerQuery::GetClassImageIndex() const { return PR_SVQuery; }

// Outside edit mode a file is locked when it lies directly in the manager's system folder. Both
// sides get a closing delimiter, so "/sys" and "/sys/" count as the same folder. The file's
// immediate folder is compared, so "/sys/sub/a.x" is not locked. Without a manager no folder is
// locked.
bool TSOMSY_LayerQuery::AllowEdit() const {
  if (SOMSystemEditMode()) return true;
  TSVQ_LayerQueries* manager = LayerQueries();
  const String folder = WithDelimiter(FromUtf8(fs::path(ToUtf8(PhysFileName)).parent_path().string()));
  return !manager || !SameText(folder, WithDelimiter(manager->GetSystemFolder()));
}

void TSOMSY_LayerQuery::GetMethodList() {
  // The rule of AllowEdit() applies here, not edit mode alone, so users can change and delete
  // queries kept outside the system folder.
  const bool edit = AllowEdit();
  AddIconMethod(CWT_SLQEdit, 84, edit ? 2427 : 2430);
  TSOM_MethodHost* host = SOMMethodHost();
  // Deleting is withheld while the editor is open, so that no query is removed during editing.
  if (edit && !(host && host->ModuleIsOpen(CWT_SLQEdit))) AddIconMethod(CWT_SLQDelete, 86, 4426);
}

// ============================================================ configurations

#define STAVIX_SOMSY_LEAF(Name, Msg, Image, Method, MethodImage, MethodMsg) \
  void Name::InitRuntimeFields() {                                         \
    inherited::InitRuntimeFields();                                        \
    DefaultMethod = Method;                                                \
  }                                                                        \
  String Name::GetUserClassName() const { return GetMessage(Msg); }        \
  int32_t Name::GetClassImageIndex() const { return Image; }

// The macro supplies start-up, name and image for these four leaf nodes. Their command lists are
// written out below, one per class, so a change to a menu image or menu text has to be made there.
STAVIX_SOMSY_LEAF(TSOMSY_XMLConfiguration, 3981, PR_XML, CWT_XMLConfig, 82, 3981)
STAVIX_SOMSY_LEAF(TSOMSY_GrainConfiguration, 5775, PR_GrainConfig, CWT_GrainConfiguration, 47, 5775)
STAVIX_SOMSY_LEAF(TSOMSY_GoogleConfiguration, 4906, PR_Google, CWT_GoogleConfig, 75, 4906)
STAVIX_SOMSY_LEAF(TSOMSY_PaperSizes, 8674, PR_Pages, CWT_PaperSizes, 141, 2427)
#undef STAVIX_SOMSY_LEAF

void TSOMSY_XMLConfiguration::GetMethodList() { AddIconMethod(CWT_XMLConfig, 82, 3981); }
void TSOMSY_GrainConfiguration::GetMethodList() {
  AddIconMethod(CWT_GrainConfiguration, 47, 5775);
  // The import is the one command among these four nodes that needs edit mode.
  if (SOMSystemEditMode()) AddIconMethod(CWT_GrainConfigurationImport, 115, 2303);
}
void TSOMSY_GoogleConfiguration::GetMethodList() { AddIconMethod(CWT_GoogleConfig, 75, 4906); }
void TSOMSY_PaperSizes::GetMethodList() { AddIconMethod(CWT_PaperSizes, 141, 2427); }

// ============================================================ publications

String TSOMSY_Publications::GetUserClassName() const { return GetMessage(2135); }
int32_t TSOMSY_Publications::GetClassImageIndex() const { return PR_Publication; }

void TSOMSY_Publications::TreeViewUI_AddChildsOnExpand() {
  const auto& publications = SOMServices().Publications;
  // Without the service the nodes are made from file names alone, and PPublication is left unset.
  // Code that uses it has to expect that.
  if (!publications) {
    for (const String& file : SOMPublicationFileNames()) {
      auto* node = AddNode<TSOMSY_Publication>(*this);
      node->PublicationFile = file;
      TreeViewUI_AddChildNode(node, this);
    }
    return;
  }
  // Each entry is moved into its node and must not be read afterwards.
  for (TSOM_PublicationEntry& entry : publications()) AddPublication(std::move(entry));
}

// Takes the entry by value so that its contents can be moved on. Both fields are filled before the
// tree view sees the node, whose name comes from the file name. The new node is returned for the
// caller; it stays in this node's collection.
TSOMSY_Publication* TSOMSY_Publications::AddPublication(TSOM_PublicationEntry publication) {
  auto* node = AddNode<TSOMSY_Publication>(*this);
  node->PublicationFile = std::move(publication.FileName);
  node->PPublication = std::move(publication.Publication);
  TreeViewUI_AddChildNode(node, this);
  return node;
}

void TSOMSY_Publications::BeforeRefresh() {
  // The service is optional, so it is tested before the call; without it a refresh has nothing to
  // prepare here.
  if (const auto& refresh = SOMServices().RefreshPublications) refresh();
}

void TSOMSY_Publications::GetMethodList() {
  AddPopupMethod(CWT_Refresh, 2378);
  if (SOMSystemEditMode()) AddIconMethod(CWT_NewPublication, 147, 2148);
}

void TSOMSY_Publication::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  DefaultMethod = CWT_EditPublication;
}
String TSOMSY_Publication::GetUserClassName() const { return FileStem(PublicationFile); }
int32_t TSOMSY_Publication::GetClassImageIndex() const { return PR_Publication; }

void TSOMSY_Publication::GetMethodList() {
  const bool edit = SOMSystemEditMode();
  // Without edit mode the same command appears with another text.
  AddIconMethod(CWT_EditPublication, 148, edit ? 2160 : 2191);
  TSOM_MethodHost* host = SOMMethodHost();
  // Deleting needs edit mode and a closed editor; a missing method host counts as closed.
  if (edit && !(host && host->ModuleIsOpen(CWT_EditPublication))) AddIconMethod(CWT_DeletePublication, 149, 2213);
}

// ============================================================ registration

void AddSystemNodeClasses() {
  // May be called repeatedly and from several threads: the block runs to completion once, and a
  // call that arrives meanwhile waits for it. If it throws, the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSOM_Stavix::StaticClassInfo());
    AddImplementedClass(TSOMSY_System::StaticClassInfo());
    AddImplementedClass(TSOMSY_ObjectTypes::StaticClassInfo());
    AddImplementedClass(TSOMSY_ObjectType::StaticClassInfo());
    AddImplementedClass(TSOMSY_Dictionaries::StaticClassInfo());
    AddImplementedClass(TSOMSY_Dictionary::StaticClassInfo());
    AddImplementedClass(TSOMSY_DataTypes::StaticClassInfo());
    AddImplementedClass(TSOMSY_DataType::StaticClassInfo());
    AddImplementedClass(TSOMSY_Folder::StaticClassInfo());
    // Fills the folder slot that all tree nodes share, so a folder node can be made through
    // TSOM_Elementar without naming its class. The factory adds the node to the parent's
    // collection and sets its path but does not tell the tree view; that remains with the caller.
    TSOM_Elementar::NodeFactories().Folder = [](TSOM_Elementar& parent, const String& folderName) -> TSOM_Elementar* {
      auto* node = AddNode<TSOMSY_Folder>(parent);
      node->FolderName = folderName;
      return node;
    };
  });
}

}  // namespace stavix
