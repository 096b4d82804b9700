// The persistent object base: objects as ordered lists of items (typed
// properties and child objects) addressed by one-byte idents, built through
// factories and read schema-on-read from a stored tree.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_Property.h"
#include "core/Variant.h"

struct _xmlNode;  // an XML node of the XML library (only its .cpp users see the type)

namespace stavix {

class TS_Stavix;
class TS_StavixLoaded;
class TCollectionOptions;
class TSClass_StavixObjectPath;
class TSClass_StavixObjectPathItem;
class TSClass_DocumentLinksChangeInfo;  // the document-link change record of the archive (projectstore)
class TTS_ValidInfo;
class TSClass_StavixTree;
struct TRect;
namespace gfx {
class DeviceContext;
}

// Options of a class preview: a bit set, bit n = option n.
enum TTS_ClassPreviewOption : uint8_t { tscpro_EditPreview = 0, tscpro_Graphic = 1 };
using TStavixClassPreviewOptions = uint8_t;

// What a host hands to an object it prepares or draws: a stored document,
// the view record of a map, the extended draw options of a layout. Each
// class takes the kind it knows and ignores any other.
class TS_DrawClassOptions {
 public:
  virtual ~TS_DrawClassOptions() = default;
};

// What an editor may do with a clipboard object on an object: a 16-bit set, bit n = option n.
enum TClipInsertOption : uint8_t {
  tclpo_CopyClass,
  tclpo_PasteClass,
  tclpo_ReplaceItems,
  tclpo_AddItems,
  tclpo_AddNewElement,
  tclpo_InsertNewElement,
  tclpo_DeleteElement,
  tclpo_ExpandElement,
  tclpo_CollapseElement
};
using TClipInsertOptions = uint16_t;
constexpr TClipInsertOptions ClipOption(TClipInsertOption o) { return TClipInsertOptions(1u << o); }

struct TTS_ClipboardInfo {
  TClipInsertOptions ClipboardInfo = 0;
  uint16_t ClassChangeMsg = 0;  // message describing a change of the object, 0: none
  uint16_t ItemsChangeMsg = 0;  // message describing a change of the items, 0: none
  String ItemClassName;
};

// The clipboard format under which object copies are stored.
extern const char16_t* const kStavixObjectClipboardFormat;

// Options of a tab list (a list of selectable tables): a bit set, bit n = option n.
enum TSelectTableOption : uint8_t { tselt_ByName };
using TSelectTableOptions = uint8_t;

// Options of the class XML form: a bit set, bit n = option n.
enum TTS_ClassXMLOption : uint8_t { tsxmlco_AddObjectPathInfo = 0 };
using TTS_ClassXMLOptions = uint8_t;
constexpr TTS_ClassXMLOptions ClassXMLOptions(TTS_ClassXMLOption o) { return TTS_ClassXMLOptions(1u << o); }

// Comparison information of an object (core/TS_Compare.h).
class TS_StavixCompare;
enum class TClassCompareState : uint8_t;
struct TS_StavixCompareDeleter {
  void operator()(TS_StavixCompare* p) const;
};

// The class reference of a persistent class: exact name, parent class and
// the bare constructor. The registry adds the class identifier.
struct TS_ClassInfo {
  String Name;
  const TS_ClassInfo* Parent = nullptr;
  TS_Stavix* (*Construct)() = nullptr;
  mutable uint16_t RegisteredId = 0;  // 0 until registered
  // The items an object of the class declares, learnt from the first one
  // made (0 until then): the next ones reserve room for them at once.
  mutable std::atomic<uint16_t> DeclaredItems{0};
  bool InheritsFrom(const TS_ClassInfo& other) const {
    for (const TS_ClassInfo* c = this; c; c = c->Parent)
      if (c == &other) return true;
    return false;
  }
};
using TS_StavixClass = const TS_ClassInfo*;

// Frees a persistent object the way its destroy does: run-time fields, items, itself.
struct StavixDeleter {
  void operator()(TS_Stavix* p) const;
};
template <class T>
using StavixPtr = std::unique_ptr<T, StavixDeleter>;

// Declares the class reference of a persistent class.
#define STAVIX_CLASS(Cls, Base)                              \
 public:                                                     \
  using inherited = Base;                                    \
  static const ::stavix::TS_ClassInfo& StaticClassInfo();   \
                                                             \
 private:

// Defines it, in the class's source file.
#define STAVIX_IMPLEMENT_CLASS(Cls, Base)                                                              \
  const ::stavix::TS_ClassInfo& Cls::StaticClassInfo() {                                              \
    static const ::stavix::TS_ClassInfo info{u## #Cls, &Base::StaticClassInfo(),                      \
                                             []() -> ::stavix::TS_Stavix* { return new Cls(); }, 0}; \
    return info;                                                                                      \
  }

// Services that higher areas register at start-up.
struct TS_ObjectModelHooks {
  // Replaces the program-data placeholder in a stored path and back; the main
  // configuration registers them when it is created (unset: paths as stored).
  std::function<String(const String&)> ExpandPath;
  std::function<String(const String&)> CollapsePath;
  // The resource language of the sign and symbol table set with the id; the
  // table-set list registers it (unset: German).
  std::function<TResourceLanguage(int32_t languageId)> TableSetResourceLanguage;
};
TS_ObjectModelHooks& ObjectModelHooks();


class TS_Stavix : public TS_Object {
 public:
  static const TS_ClassInfo& StaticClassInfo();
  using inherited = TS_Object;
  ~TS_Stavix() override;
  TS_Stavix(const TS_Stavix&) = delete;
  TS_Stavix& operator=(const TS_Stavix&) = delete;

  // --- construction (every object is made through these) ---
  static StavixPtr<TS_Stavix> Create(const TS_ClassInfo& cls);
  static StavixPtr<TS_Stavix> CreateRoot(const TS_ClassInfo& cls);
  static StavixPtr<TS_Stavix> CreateRuntime(const TS_ClassInfo& cls, TS_Stavix* parent);
  static StavixPtr<TS_Stavix> CreateWithParent(const TS_ClassInfo& cls, TS_Stavix* parent);
  static StavixPtr<TS_Stavix> CreateBare(const TS_ClassInfo& cls, TS_Stavix* parent);
  static StavixPtr<TS_Stavix> CreateFromLoaded(const TS_ClassInfo& cls, TS_StavixLoaded* stored, TS_Stavix* parent);
  // Root object of the class registered under the id; 3208 when there is none.
  static StavixPtr<TS_Stavix> CreateStavixClassByID(uint16_t classId);
  template <class T> static StavixPtr<T> Create() { return Cast<T>(Create(T::StaticClassInfo())); }
  template <class T> static StavixPtr<T> CreateRoot() { return Cast<T>(CreateRoot(T::StaticClassInfo())); }
  template <class T> static StavixPtr<T> CreateLocal() { return CreateRoot<T>(); }
  template <class T> static StavixPtr<T> CreateGlobal() { return CreateRoot<T>(); }
  template <class T> static StavixPtr<T> CreateRuntime(TS_Stavix* parent) {
    return Cast<T>(CreateRuntime(T::StaticClassInfo(), parent));
  }

  const TS_ClassInfo& ClassInfo() const { return *classInfo_; }
  const String& ClassName() const { return classInfo_->Name; }
  bool InheritsFrom(const TS_ClassInfo& cls) const { return classInfo_->InheritsFrom(cls); }
  template <class T> bool Is() const { return InheritsFrom(T::StaticClassInfo()); }
  template <class T> T* As() { return Is<T>() ? static_cast<T*>(this) : nullptr; }
  // The class identifier the registry holds for the class name (3208 when none).
  uint16_t StavixClassRegGUID() const;

  // --- fields ---
  int32_t SortID = 0;
  int32_t StateIndex = -1;
  TS_Stavix* ParentStavix = nullptr;
  int32_t HelpClassID() const { return helpClassId_; }
  void SetHelpClassID(int32_t id) { helpClassId_ = id; }
  TS_StavixLoaded* LoadedStavix() const { return loaded_; }
  // View binding (run-time): the handler and the object's node or item in it.
  TSE_CustomTreeViewHandler* FTreeViewHandler = nullptr;
  TSE_TreeNode* FTreeNodeUI = nullptr;
  TSE_CustomListViewHandler* FListViewHandler = nullptr;
  TSE_ListItem* FListItemUI = nullptr;
  TSE_CustomTreeViewHandler* TreeViewUI_Handler() const { return FTreeViewHandler; }
  TSE_TreeNode* TreeViewUI_TreeNode() const { return FTreeNodeUI; }
  TSE_CustomListViewHandler* ListViewUI_Handler() const { return FListViewHandler; }
  TSE_ListItem* ListViewUI_ListItem() const { return FListItemUI; }

  // --- item list ---
  int Count() const { return int(items_.size()); }
  TS_Object* At(int index) const { return items_.at(size_t(index)); }
  TS_Stavix* ObjectAt(int index) const;  // nullptr when the item is a property
  int IndexOf(const TS_Object* item) const;
  void Insert(TS_Object* item) { items_.push_back(item); }
  void AtInsert(int index, TS_Object* item);
  TS_Object* AtDelete(int index);  // unlinks; the caller owns the item
  void Delete(TS_Object* item);
  void DeleteAll() { items_.clear(); }
  void AtFree(int index);
  void FreeI(TS_Object* item);
  void FreeAll();
  void Clear() { FreeAll(); }
  void FreeMySelf();
  void Exchange(int i1, int i2);
  void MoveItem(int curIndex, int newIndex);
  bool ExchangeList(int destIndex, const std::vector<int>& moveList, int& movedIdx);
  const std::vector<TS_Object*>& Items() const { return items_; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  void ReserveItems(size_t n) { items_.reserve(n); }

  // --- declaration (inside InitProperties) ---
  bool InitProperty(TS_PropertyClass cls, uint8_t ident);
  template <class P> bool InitProperty(uint8_t ident) { return InitProperty(P::Tag, ident); }
  bool InitStavixClass(const TS_ClassInfo& cls, uint8_t ident, int32_t sortId = -1);
  template <class T> bool InitStavixClass(uint8_t ident, int32_t sortId = -1) {
    return InitStavixClass(T::StaticClassInfo(), ident, sortId);
  }
  TS_Stavix* InitVariantStavixClass(uint8_t ident);
  bool LoaderHasClass(uint8_t ident) const;

  // --- access by ident ---
  TS_Object* GetObject(uint8_t ident) const;
  TS_Stavix* GetChild(uint8_t ident) const;  // the item when it is an object
  template <class T> T* GetChild(uint8_t ident) const {
    TS_Stavix* c = GetChild(ident);
    return c && c->Is<T>() ? static_cast<T*>(c) : nullptr;
  }
  TS_Property* GetProperty(uint8_t ident) const;
  void FreeObject(uint8_t ident);
  void SetObject(uint8_t ident, TS_Object* newObject);  // takes ownership
  TS_Stavix* ResetStavixClass(const TS_ClassInfo& cls, uint8_t ident);
  void ResetProperties();
  Variant GetPropertyValueVariant(uint8_t ident) const;
  // The value, or the byte 0 when the ident is absent.
  Variant GetPropertyValueOrZero(uint8_t ident) const;
  void SetPropertyValue(uint8_t ident, const Variant& value);
  String GetPVString(uint8_t ident) const;
  // SameText(GetPVString(ident), text) without copying the text of a text
  // property (look-ups by name compare many).
  bool SameTextPV(uint8_t ident, StringView text) const;
  uint8_t GetPVByte(uint8_t ident) const;
  bool GetPVBoolean(uint8_t ident) const;
  uint16_t GetPVWord16(uint8_t ident) const;
  uint32_t GetPVWord32(uint8_t ident) const;
  int16_t GetPVInt16(uint8_t ident) const;
  int32_t GetPVInt32(uint8_t ident) const;
  double GetPVReal(uint8_t ident) const;
  double GetPVTDateTime(uint8_t ident) const;
  double GetPVTTime(uint8_t ident) const;
  Variant GetPropertyValueEnum(uint8_t ident) const;
  void SetPVString(uint8_t ident, const String& v);
  void SetPVByte(uint8_t ident, uint8_t v);
  void SetPVBoolean(uint8_t ident, bool v);
  void SetPVWord16(uint8_t ident, uint16_t v);
  void SetPVWord32(uint8_t ident, uint32_t v);
  void SetPVInt16(uint8_t ident, int16_t v);
  void SetPVInt32(uint8_t ident, int32_t v);
  void SetPVReal(uint8_t ident, double v);
  void SetPVTDateTime(uint8_t ident, double v);
  void SetPVTTime(uint8_t ident, double v);
  void SetPropertyValueEnum(uint8_t ident, uint8_t v);
  String GetPVPathString(uint8_t ident) const;
  void SetPVPathString(uint8_t ident, const String& v);
  TStavixStream* GetStreamProperty(uint8_t ident) const;
  // The property holds the stream from now on; the stream it held before is handed back.
  std::unique_ptr<TStavixStream> SetStreamProperty(uint8_t ident, std::unique_ptr<TStavixStream> value);
  void PrepareStreamProperty(uint8_t ident);
  void PropertyValue2Cyrillic(uint8_t ident);

  // --- assignment ---
  void AssignClass(const TS_Stavix* source);
  void AssignProperties(const TS_Stavix* source);
  void CheckAssignRuntimeClass(const TS_Stavix* sourceClass, StavixPtr<TS_Stavix>& destinationClass);

  // --- comparison (identity tests here, the comparison run in TS_Compare.cpp) ---
  bool Compare_ClassIdenticalWith(TS_Stavix* checkClass);
  bool Compare_ClassPropertiesDifferent(const TS_Stavix* checkClass, std::vector<String>& properties) const;
  static bool IsIdenticalOneWay(TS_Stavix* a, TS_Stavix* b);
  static bool PropertiesEqualOneWay(const TS_Stavix* a, const TS_Stavix* b);
  // Compares this object (left) with the other (right) into the two result roots.
  void Compare_CompareClasses(TS_Stavix* other, TS_Stavix* leftRoot, TS_Stavix* rightRoot);
  TClassCompareState Compare_GetCompareState() const;
  TS_StavixCompare* Compare_StavixCompareNeeded();
  void Compare_StavixCompareClear();
  TS_Stavix* Compare_FindParentClass(TClassCompareState state) const;
  bool Compare_CanShowDifferenceDetails() const;
  TS_Stavix* FindCollectionCompareItem(TS_Stavix* otherCollection, bool& itemsEqual);
  bool IsDuplicateCollectionItem();
  void Compare_AssignCompareRightClass(TS_Stavix* counterpart);
  void Compare_SynchronizeRightClass(TS_Stavix* counterpart);

  // --- sorting and search (collections of objects) ---
  void SortUp(bool ignoreCase);
  void SortDown(bool ignoreCase);
  void SortUpByValue(uint8_t propertyId, bool ignoreCase);
  void SortDownByValue(uint8_t propertyId, bool ignoreCase);
  void SetSortIDsByOrder();
  bool Search(const Variant& key, int& index, bool ignoreCase) const;

  // --- persistence ---
  void WriteItem(TSWriter& w) override;
  // Stream identifier of the class (default: the table entry of the class name).
  virtual TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const;
  virtual void SaveStavixClassToStream(TStream& s);
  virtual void LoadStavixClassFromStream(TStream& s);
  void SaveStavixClassToFile(const std::string& fileName);
  virtual void LoadStavixClassFromFile(const std::string& fileName, bool checkHeader = true);
  void LoadAbstractStavixClassFromStream(TStream& s, uint16_t streamClassId, uint8_t minVHi, uint8_t minVLo);
  void LoadAbstractStavixClassFromFile(const std::string& fileName, uint16_t streamClassId, uint8_t minVHi,
                                       uint8_t minVLo);
  void SaveStavixClassToStreamRegistry(const String& path, const String& section, const String& ident);
  bool LoadStavixClassFromStreamRegistry(const String& path, const String& section, const String& ident);
  // Reads the stored tree of a record (after its tag) and rebuilds the object from it.
  void RebuildFromLoaded(TS_StavixLoaded& stored);

  // --- class XML form ---
  void SaveToClassXMLStream(TStream& s, TTS_ClassXMLOptions options = 0);
  void SaveToClassXMLFile(const std::string& fileName, TTS_ClassXMLOptions options = 0);
  String SaveToClassXMLString(TTS_ClassXMLOptions options = 0);
  void DebugXML();
  virtual void LoadFromClassXMLStream(TStream& s);
  void LoadFromClassXMLFile(const std::string& fileName);
  void LoadFromClassXMLString(const String& text);
  void LoadFromClassXMLVariant(const Bytes& data);
  // The class name as the class XML form names it.
  String ClassXMLName() const;
  // Own XML layouts of subclasses; the base writes nothing.
  virtual void TSStoreXML(_xmlNode* parentNode, _xmlNode*& newNode);
  void TSStoreXMLCollection(_xmlNode* parentNode);
  void SaveToXMLFile(const std::string& fileName);
  void SaveToXMLStream(TStream& s);
  String SaveToXMLString();
  String SaveToXMLString(const String& encoding);

  // --- navigation over the object tree ---
  bool IsClassType(uint16_t classId) const;
  TS_Stavix* FindClass(const TS_ClassInfo& cls);
  TS_Stavix* FindClass(uint16_t classId);
  TS_Stavix* FindChildClass(uint16_t classId) const;
  TS_Stavix* FindChildClass(const TS_ClassInfo& cls) const;
  TS_Stavix* FindChildClassByUserClassName(const TS_ClassInfo& cls, StringView name, bool recursive) const;
  TS_Object* FindChildClassPath(const std::vector<uint8_t>& idents, int lastIndex) const;
  void ProcessClass(const TS_ClassInfo& cls, const std::function<void(TS_Stavix*, void*)>& procedure, void* data);
  TS_Stavix* GetParentClass(const TS_ClassInfo& cls) const;
  TS_Stavix* GetParentClass(uint16_t classId) const;
  TS_Stavix* GetParentClassSelf(const TS_ClassInfo& cls);
  // The nearest layout element above (class id 110); else the frame-info
  // handler of the nearest section scene above (class id 221); else nullptr.
  // Both classes are found through the registry.
  TS_Stavix* GetParentGraphicElementar() const;
  bool HasParent() const { return ParentStavix != nullptr; }
  bool HasAsParent(const TS_ClassInfo& cls) const { return GetParentClass(cls) != nullptr; }
  bool HasAsParent(uint16_t classId) const { return GetParentClass(classId) != nullptr; }
  bool HasClassAsParent(const TS_Stavix* object) const;
  TS_Stavix* FindParentClassChild(const TS_ClassInfo& cls) const;
  TS_Stavix* FindParentClassChild(uint16_t classId) const;
  void MoveStructureTo(TS_Stavix& destination);

  // --- object paths ---
  TS_Stavix* ObjectPathResolve(TSClass_StavixObjectPath& path, int index);
  virtual TS_Stavix* ObjectPathFindItem(uint16_t classId, TSClass_StavixObjectPathItem& step);
  virtual TS_Stavix* ObjectPathLastItem(TSClass_StavixObjectPathItem& step);
  virtual void ObjectPathInsertObject(uint16_t classId, TSClass_StavixObjectPathItem* step, const Variant& data);

  // --- virtual operations ---
  virtual void InitProperties() {}
  virtual void InitRuntimeFields() {}
  virtual void FreeRuntimeFields() {}
  virtual void SetDefaults() {}
  virtual void AssignRuntime(const TS_Stavix* source) { (void)source; }
  virtual void InitHelpClassID() {}
  virtual void BeforeTSStore() {}
  virtual void AfterTSStore() {}
  virtual String GetClassFileName() const { return String(); }
  virtual void SetClassFileName(const String& name) { (void)name; }
  virtual String GetUserClassName() const { return String(); }
  virtual void SetUserClassName(const String& name) { (void)name; }
  virtual String GetDetails() const { return String(); }
  virtual String GetClipboardName() const { return GetUserClassName(); }
  virtual int32_t GetClassImageIndex() const { return -1; }
  virtual int32_t GetLanguageID() const { return -1; }
  // The resource language the table sets give for GetLanguageID (German without them).
  TResourceLanguage ResourceLanguage() const;
  virtual int32_t GetHiddenResourceLanguage() const { return 0; }
  virtual bool GetDisplayCompareFrame() const { return false; }
  // An identifying text by which comparison matches collection items; false: match by content.
  virtual bool CollectionCompareItemID(String& id) const { (void)id; return false; }
  virtual String GetUniqueCollectionItemName() const { return GetUserClassName(); }
  virtual void SetUniqueCollectionItemName(const String& name) { (void)name; }
  virtual String GetCollectionItemListBoxText() const { return GetUserClassName(); }
  // The identifier by which an object path finds the item in its collection;
  // empty (never found) unless the item's class names one.
  virtual String GetObjectPathCollectionItemIdentifier() const { return String(); }
  virtual bool GetObjectPathCaseSensitiveIdentifier() const { return false; }
  virtual uint16_t GetClassChangeMsg() const { return 0; }
  virtual void BeforeCompare() {}
  virtual void AfterCompare() {}
  virtual bool ImportStavixClass() { return false; }
  virtual bool ExportStavixClass() { return false; }
  virtual void BeforeExportStavixClass() {}
  virtual void AfterExportStavixClass() {}
  virtual String GetDocumentType() const { return String(); }
  virtual void SObjectClassData_AfterLoad() {}
  virtual void SObjectClassData_AfterCreate(bool createCopy) { (void)createCopy; }
  virtual void SObjectClassData_SetName(const String& newName) { (void)newName; }
  virtual String SObjectClassData_GetVersion() const { return String(); }
  virtual void SObjectClassData_SetVersion() {}
  virtual void SObjectClassData_PrepareForGraphic() {}
  virtual Variant GetSortValue() const { return Variant::FromInt32(SortID); }
  virtual void GetCollectionClassInfo(TCollectionOptions& options) const;
  virtual TS_Stavix* NamedCollectionItems() const { return GetChild(2); }
  virtual TS_Stavix* ImportCollectionClass() { return nullptr; }
  virtual void CollectionItemToRecord(void* record) { (void)record; }
  virtual void CollectionItemFromRecord(void* record) { (void)record; }
  virtual bool BeforeUserAddCollectionItem() { return true; }
  virtual bool BeforeUserDuplicateCollectionItem(TS_Stavix* item) { (void)item; return true; }
  virtual void AfterAddCollectionItem() {}
  virtual void AfterUserAddCollectionItem() {}
  virtual void AfterUserDuplicateCollectionItem() {}
  virtual bool BeforeUserDeleteCollectionItem(TS_Stavix* item) { (void)item; return true; }
  virtual void AfterUserDeleteCollectionItem() {}
  virtual bool DoUserDlgNewCollectionItems() { return false; }
  // A copy moved the documents this object links to: follow the record's
  // new document ids, locations, projects or database. Nothing by default.
  virtual void ChangeInternalDocumentLinks(const TSClass_DocumentLinksChangeInfo& changeInfo) { (void)changeInfo; }

  // --- presentation hooks ---
  virtual String GetFrameMainCaption() const { return GetUserClassName(); }
  virtual String GetFrameMainHint() const { return String(); }
  // The help-context id an editor shows for the object: the help field unless the class chooses by its place.
  virtual int32_t GetHelpClassID() const { return helpClassId_; }
  // The rich-text form of the object; none unless the class keeps one.
  virtual String GetRTFText() const { return String(); }
  virtual void SetRTFText(const String& text) { (void)text; }
  virtual String GetClassBaseEditTitle() const { return String(); }
  virtual bool ClassIsValid(TTS_ValidInfo& info) const { (void)info; return true; }
  // Clears the info and asks ClassIsValid of the object and, when recursive,
  // of every descendant depth-first; the first failure answers false.
  bool CheckClassValid(TTS_ValidInfo& info, bool recursive);
  virtual bool CheckClassWarning(String& caption, String& message) const {
    (void)caption; (void)message;
    return true;
  }
  virtual bool HasClassEditPreview() const { return false; }
  // The object whose frame information an editor of this object shows: the
  // object itself unless the class hands it to an element it belongs to.
  virtual TS_Stavix* GetFrameInfoHandler() const { return const_cast<TS_Stavix*>(this); }
  // Draws the class's preview of itself fitted into the rectangle; nothing
  // by default. Answers whether it drew.
  virtual bool DrawClassEditPreview(gfx::DeviceContext& drawDC, const TRect& destination,
                                    TStavixClassPreviewOptions options) const {
    (void)drawDC; (void)destination; (void)options;
    return false;
  }
  // Makes the object ready to be drawn by a host; nothing by default.
  virtual void PrepareDrawStavixClass(TS_DrawClassOptions* ExtendedPrepareOptions) { (void)ExtendedPrepareOptions; }
  // Draws the object into the destination (a class may narrow it to what it
  // covers) within the clip; draws nothing and answers false by default.
  virtual bool DrawStavixClass(gfx::DeviceContext& DrawDC, int32_t PixelsPerInch, TRect& DestinationRectangle,
                               const TRect& ClipRectangle, TS_DrawClassOptions* ExtendedDrawOptions) {
    (void)DrawDC; (void)PixelsPerInch; (void)DestinationRectangle; (void)ClipRectangle; (void)ExtendedDrawOptions;
    return false;
  }
  virtual void GUID_GenerateNew() {}
  virtual bool BuildParameterTree(TS_Stavix* propStavix, uint8_t propId, String& infoHint,
                                  TSClass_StavixTree& tree) const;
  virtual bool ParameterTreeWithCAS() const { return false; }
  virtual String TabList_GetInfoHint(uint8_t ident) const { (void)ident; return String(); }
  // Lines "image index<TAB>caption".
  virtual void TabList_AddListItems(TS_Stavix* propStavix, uint8_t ident, std::vector<String>& list) const {
    (void)propStavix; (void)ident; (void)list;
  }
  static void TabList_AddListItem(std::vector<String>& list, const String& caption, int32_t imageIndex);
  int TabList_BuildList(TS_Stavix* propStavix, uint8_t ident, String& text, const String& dataSource,
                        std::vector<String>* list, TSelectTableOptions options, int32_t defaultImageIndex) const;
  // The user name and image of the class registered under the id, read from
  // a temporary instance; message 2893 and -1 for an unregistered id.
  static void GetRegisteredClassInfo(uint16_t classId, String& userClassName, int32_t& imageIndex);

  // --- tree-view binding (nothing happens while the object is not connected) ---
  bool TreeViewUI_HasConnection() const { return FTreeViewHandler && FTreeNodeUI; }
  TS_Stavix* TreeViewUI_AddRootClassTree(TSE_CustomTreeViewHandler* handler);
  virtual TS_Stavix* TreeViewUI_DefaultClass() const { return nullptr; }
  void TreeViewUI_AddRootClassNode(TSE_CustomTreeViewHandler* handler);
  void TreeViewUI_AddClass(TSE_CustomTreeViewHandler* handler, TSE_TreeNode* parentNode, TSE_TreeNode* siblingNode);
  virtual bool TreeViewUI_NodeHasChildren() const { return false; }
  virtual void TreeViewUI_CreateChildNodes();
  virtual void TreeViewUI_RefreshChildNodes(bool expand);
  void TreeViewUI_RebuildParentClass(uint16_t classId);
  void TreeViewUI_AddChildClass(TS_Stavix* child);
  // TreeViewUI_AddChildClass for each child in order (nullptr skipped).
  void TreeViewUI_AddChildClasses(const std::vector<TS_Stavix*>& children);
  void TreeViewUI_AddChildNode(TS_Stavix* child, TS_Stavix* viewParent);
  void TreeViewUI_InsertChildNode(TS_Stavix* sibling, TS_Stavix* child);
  void TreeViewUI_AddChildNodes(TS_Stavix* viewParent);
  void TreeViewUI_RemoveChildNode(TS_Stavix* child);
  void TreeViewUI_RemoveChildNodes();
  void TreeViewUI_DeleteChildNodes();
  void TreeViewUI_RemoveClass();
  void TreeViewUI_ClearConnection();
  virtual void TreeViewUI_RefreshNodeName();
  void TreeViewUI_RefreshNodeNames();
  void TreeViewUI_RefreshImage();
  void TreeViewUI_GetStateIndexes();
  void TreeViewUI_SelectNode();
  void TreeViewUI_ReSelectNode();
  bool TreeViewUI_NodeIsSelected() const;
  void TreeViewUI_ExpandNode();
  void TreeViewUI_CollapseNode();
  bool TreeViewUI_NodeIsExpanded() const;
  void TreeViewUI_AsTopItem();
  void TreeViewUI_SetStateIndex(int32_t index);
  void TreeViewUI_SetHasChildren(bool value);
  void TreeViewUI_BeginUpdate();
  void TreeViewUI_EndUpdate();
  int TreeViewUI_ChildCount() const;
  // The object itself or its nearest connected ancestor, nullptr when none.
  TS_Stavix* TreeViewUI_FindVisibleClass() const;
  TS_Stavix* TreeViewUI_SelectedObjectClass(const TS_ClassInfo& cls) const;
  void TreeViewUI_MoveTo(TS_Stavix* destination, TStavixNodeAttachMode mode);
  TPoint TreeViewUI_ScreenPosition() const;
  virtual void TreeViewUI_AddChildsOnExpand() {}
  virtual void TreeViewUI_ToggleNodeState(TS_Stavix* nodeObject, int32_t index) { (void)nodeObject; (void)index; }
  virtual void TreeViewUI_HandleOnDblClick() {}
  virtual void TreeViewUI_HandleExpandingEvent(bool& allow) { allow = true; }

  // --- list-view binding (the list shows the items of a collection) ---
  bool ListViewUI_HasConnection() const { return FListViewHandler && FListItemUI; }
  // The objects are not copied and keep their parent.
  virtual void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const;
  virtual void ListViewUI_AddClassesByIDs(std::vector<TS_Object*>& container, const std::vector<int32_t>& ids) const {
    (void)container; (void)ids;
  }
  virtual bool ListViewUI_AddFirst() const { return false; }
  virtual void ListViewUI_SelectNewClass(std::vector<const TS_ClassInfo*>& newClasses, String& name) const;
  void ListViewUI_AddListItem(TSE_CustomListViewHandler* handler, int insertIndex);
  void ListViewUI_Build(TSE_CustomListViewHandler* handler);
  void ListViewUI_BuildDesc(TSE_CustomListViewHandler* handler, uint8_t ident, const String& searchText);
  void ListViewUI_SetImageIndex(int32_t index);
  bool ListViewUI_ItemIsSelected() const;
  void ListViewUI_SelectItem();
  void ListViewUI_AsTopItem();
  bool ListViewUI_MoveItems(int destIndex);
  bool ListViewUI_UpItems(int firstSelectedIndex);
  bool ListViewUI_DownItems(int firstUnselectedIndex);
  bool ListViewUI_DragItems(int dropIndex);
  TS_Stavix* ListViewUI_AddItem(const TS_ClassInfo& cls, int insertIndex, const TS_Stavix* source);
  TS_Stavix* ListViewUI_DuplicateItem(const TS_Stavix* source, bool select);
  bool ListViewUI_DeleteItems();
  void ListViewUI_ExportItems();

  // --- clipboard ---
  // Writes the object's binary form to the process clipboard (object format);
  // a failure leaves the clipboard as it was and is not passed on.
  virtual void CopyToClipboard() const;
  virtual void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const;
  void CheckBasicClipboardInfo(const TS_ClassInfo* clipClass, uint16_t changeMsg, TTS_ClipboardInfo& info) const;
  void CheckCollectionClipboardInfo(const TS_ClassInfo* clipClass, const TS_ClassInfo* itemClass,
                                    TTS_ClipboardInfo& info, uint16_t itemsChangeMsg,
                                    const String& itemClassName) const;
  virtual void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption);

  // --- collection operations ---
  void LoadClassCollection(const TS_ClassInfo& itemClass);
  template <class T> void LoadClassCollection() { LoadClassCollection(T::StaticClassInfo()); }
  void InitPropertyCollection(TS_PropertyClass cls);
  const TS_ClassInfo* CollectionClassType() const;
  TS_PropertyClass CollectionPropertyClass() const;
  bool CollectionOrderImportant() const;
  String CollectionClassUserClassName() const;
  TS_Stavix* AddClassToCollection(const TS_ClassInfo& cls);
  TS_Stavix* InsertClassToCollection(int index, const TS_ClassInfo& cls);
  TS_Stavix* AddClassCopyToCollection(const TS_Stavix& source);
  TS_Stavix* InsertClassCopyToCollection(int index, const TS_Stavix& source);
  bool AddImportClassToCollection() { return ImportStavixClass(); }
  void AddCollectionClassItems(const TS_Stavix& other);
  void AddCollectionClassItemsNoDuplicateByProperty(const TS_Stavix& other, uint8_t ident);
  void InsertCollectionClassItems(const TS_Stavix& other);
  void MoveCollectionClassItems(TS_Stavix& other);
  void MoveCollectionItems(TS_Stavix& source);
  void MoveCollectionItemFrom(TS_Stavix& source, TS_Object* item);
  void MoveCollectionItemFrom(TS_Stavix& source, int index);
  void RemoveFromCollection();
  void FreeCollectionItem(TS_Object* item);
  void RemoveCollectionClassItemByValue(uint8_t ident, const Variant& value);
  void RemoveDuplicateCollectionItems();
  StavixPtr<TS_Stavix> CreateCopy() const;
  TS_Object* CollectionItemClass(int index) const;
  TS_Object* GetLastCollectionItem() const;
  int CollectionIndex() const;
  bool IsLastCollectionItem() const;
  TS_Object* NextElement() const;
  String CollectionItemName(int index) const;
  int CountChildClasses(const TS_ClassInfo& cls) const;
  void GetCollectionItemNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  void GetCollectionItemNamesAndObjects(std::vector<std::pair<String, TS_Stavix*>>& list, int descIdent, int checkBit,
                                        int checkIdent) const;
  void GetCollectionItemIDList(uint8_t ident, std::vector<String>& list) const;
  void GetCollectionPropertyNames(uint8_t ident, std::vector<std::pair<String, TS_Stavix*>>& list,
                                  bool withObjects) const;
  String UserClassNameWithDesc(uint8_t ident) const;
  bool GetItemOption(uint8_t ident, int bit) const;
  void SetItemOption(uint8_t ident, int bit, bool on);
  int CollectionItemIndexByName(StringView name, bool ignoreCase) const;
  TS_Stavix* CollectionClassItemByName(StringView name, bool ignoreCase) const;
  int CollectionItemCountByName(StringView name, bool ignoreCase) const;
  TS_Stavix* CollectionClassItemBestMatch(StringView searchText, bool ignoreCase) const;
  int CollectionClassItemIndexByValue(uint8_t ident, const Variant& value) const;
  TS_Stavix* CollectionClassItemByValue(uint8_t ident, const Variant& value) const;
  String CollectionClassItemUserClassnameByValue(uint8_t ident, const Variant& value) const;
  enum class TStringSearchType { stst_CaseSensitive, stst_IgnoreCase };
  int CollectionClassItemIndexByStringValue(uint8_t ident, StringView text, TStringSearchType t) const;
  TS_Stavix* CollectionClassItemByStringValue(uint8_t ident, StringView text, TStringSearchType t) const;
  TS_Stavix* CollectionClassItemByClassType(const TS_ClassInfo& cls) const;
  TS_Stavix* CollectionClassItemByClassGUID(uint16_t classId) const;
  void CollectionGetCollectionByValue(uint8_t ident, const Variant& value, std::vector<TS_Stavix*>& list) const;
  void CollectionGetCollectionByValue(uint8_t ident, const Variant& value, TS_Stavix& collection) const;
  bool CollectionItemNameDuplicate(uint8_t ident, String& duplicate, bool ignoreCase) const;
  bool CollectionItemNameDuplicate(uint8_t ident, bool ignoreCase) const {
    String d;
    return CollectionItemNameDuplicate(ident, d, ignoreCase);
  }
  bool CollectionItemsHasDuplicateName(uint8_t ident, String& name, bool ignoreCase) const;
  void NeedUniqueCollectionItemNames();
  int32_t NeedUniqueCollectionItemID(uint8_t ident) const;
  int32_t NeedNextFreeCollectionItemID(uint8_t ident) const;
  bool CheckCollectionItemIDs(uint8_t ident, StringView idsText) const;
  String CheckUniqueStringProperty(uint8_t ident) const;
  void AfterNewUserCollectionItem();

  // Sort-key comparison: numbers by value, texts code unit by code unit
  // (ASCII letters without case when asked); other key types raise.
  static int CompareSortValues(const Variant& key1, const Variant& key2, bool ignoreCase);

 protected:
  TS_Stavix() : TS_Object(kTagObject) {}
  // Declares the items, creates run-time fields and completes the object.
  void InitializeClass(bool withRuntimeFields);
  // Empties the item list and declares it again from the stored tree.
  void RebuildProperties();

 private:
  friend struct StavixDeleter;
  friend class TS_StavixLoaded;
  template <class T> static StavixPtr<T> Cast(StavixPtr<TS_Stavix> p) {
    return StavixPtr<T>(static_cast<T*>(p.release()));
  }
  static TS_Stavix* NewBare(const TS_ClassInfo& cls);
  void DestroyContents();
  void AppendItem(TS_Object* item) { items_.push_back(item); }
  void SortByKeys(std::vector<Variant>& keys, bool ignoreCase, bool descending);
  static void CopyItems(TS_Stavix& dest, const TS_Stavix& source);

  std::vector<TS_Object*> items_;
  const TS_ClassInfo* classInfo_ = nullptr;
  TS_StavixLoaded* loaded_ = nullptr;
  int32_t helpClassId_ = -1;
  bool destroyed_ = false;

 public:
  // Owned comparison information (object comparison).
  std::unique_ptr<TS_StavixCompare, TS_StavixCompareDeleter> FStavixCompare;
  TS_StavixCompare* Compare_CompareInfo() const { return FStavixCompare.get(); }
  bool Compare_HasCompareInfo() const { return FStavixCompare != nullptr; }
};

// An object of a registered class whose implementation is not part of this
// program: it keeps every stored item (and a stored header) as it was read,
// so that writing it again reproduces the stored bytes.
class TS_StavixGeneric : public TS_Stavix {
  STAVIX_CLASS(TS_StavixGeneric, TS_Stavix)
 public:
  void InitProperties() override;
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  void LoadStavixClassFromStream(TStream& s) override;
  // A copy keeps the stored header, so that it writes the same bytes.
  void AssignRuntime(const TS_Stavix* source) override;
  bool HasStoredHeader() const { return hasHeader_; }

 private:
  bool hasHeader_ = false;
  int16_t oldStreamClassId_ = 0;
  TSTMIdf storedHeader_;
};

// Creates the class-info of a class without implementation (owned by the registry).
const TS_ClassInfo& GenericClassInfo(const String& name, uint16_t id);

}  // namespace stavix
