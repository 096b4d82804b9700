#pragma once
// Publication methods: one export or hand-over action that the object
// manager offers for an element of its tree (a database, a project, an
// object, an object query, a measurement query or selection, a documents
// folder). The method list asks the element which kinds apply and creates
// one method per kind through the class factory, then one method per
// user-configured publication whose conditions hold.
//
// A host creates a list, calls SetupMethods with the element's database and
// the element, picks a method, sets its run-time options and calls Run.
// An automation caller passes name=value lines in the list's COMParams; a
// method owned by such a list is in automation mode and takes its settings
// from there instead of asking.
//
// A method and its list belong to one request: nothing here is shared with
// other requests (the global publication list is copied into the method).
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TPJO_Database;
class TSOM_Elementar;
class TSClass_SQQuery;
class TSClass_PublicationMethods;

// Progress events of a long export.
using TExportProgressBegin = std::function<void(int32_t AMaxCount)>;
using TExportProgress = std::function<void(int32_t ADoneCount, int32_t ACount, const String& AProgressText)>;
using TPublicationNotifyEvent = std::function<void(TS_Stavix* Sender)>;
using TBeforeExecuteEvent = std::function<void(TS_Stavix* Sender, bool& CanExecute)>;

// What the shape export produces: the points of a query's objects or the
// lines of section of a documents folder's cross-sections.
enum class TSHPProduceMode : uint8_t { prod_Points, prod_Lines };

// 1 SOMName, 2 MethodHint, 3 MethodHelpClassID. The concrete methods derive
// from this class and override Execute (and the other virtual operations
// they need); they are registered by class id and created by the list.
class TSClass_PublicationMethod : public TS_Stavix {
  STAVIX_CLASS(TSClass_PublicationMethod, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return SOMName(); }
  int32_t GetClassImageIndex() const override { return 152; }

  String SOMName() const { return GetPVString(1); }
  void SetSOMName(const String& v) { SetPVString(1, v); }
  String MethodHint() const { return GetPVString(2); }
  void SetMethodHint(const String& v) { SetPVString(2, v); }
  int32_t MethodHelpClassID() const { return GetPVInt32(3); }
  void SetMethodHelpClassID(int32_t v) { SetPVInt32(3, v); }

  // --- run-time fields (never stored) ---
  TExportProgressBegin OnExportProgressBegin;
  TExportProgress OnExportProgress;
  TPublicationNotifyEvent OnExportProgressEnd;
  TBeforeExecuteEvent OnBeforeExecute;
  TPublicationNotifyEvent OnAfterExecute;
  // Set by the host or by the method itself to stop; methods test it between steps.
  std::atomic<bool> Cancel{false};
  // The caller's cancel flag (a request's), polled together with Cancel;
  // none: only Cancel stops. Long loops never read the process-wide abort flag.
  const std::atomic<bool>* CancelFlag = nullptr;
  // The database the method works on and the element it was offered for.
  TPJO_Database* Database = nullptr;
  TSOM_Elementar* SOMClass = nullptr;

  // Cancel is set or the caller's flag is raised.
  bool Cancelled() const;
  // The COMParams of the method list that owns the method (found among its
  // parents); empty when no list owns it.
  String COMParams() const;
  // Automation mode: COMParams is not empty.
  bool InCOMMode() const;
  // The value of one name=value line of COMParams (name without case); empty when missing.
  String COMParamValue(const String& name) const;
  // The list that owns the method, or none.
  TSClass_PublicationMethods* OwnerList() const;

  // --- virtual operations ---
  // Called once after the list has set the method up; empty here.
  virtual void InitMethod() {}
  // Performs the method; the base does nothing.
  virtual void Execute() {}
  // Caption of the action that runs the method: message 3526 "Execute".
  virtual String GetExecuteCaption() const;
  // Whether the method can run with its current options.
  virtual bool GetExecuteEnabled() const { return true; }
  // Whether the host closes the method (and, for a publication with a
  // close-database step, the database) after running it.
  virtual bool CloseMethodAfterExecute() const { return false; }
  // The shape export's produce mode; the list sets it after InitMethod.
  // Other methods ignore it. Setting prod_Lines reads the element's
  // document ids at that moment.
  virtual void SetProduceMode(TSHPProduceMode mode) { (void)mode; }

  // OnBeforeExecute (runs only when it leaves CanExecute true), Execute,
  // OnAfterExecute. Catches nothing: after a failure OnAfterExecute is not called.
  void Run();

 protected:
  // The events, each only when assigned.
  void DoExportProgressBegin(int32_t maxCount);
  void DoExportProgress(int32_t doneCount, int32_t count, const String& text);
  void DoExportProgressEnd();
  // The element's object query, executed when needed; none without element or query.
  TSClass_SQQuery* ExecutedObjectQuery() const;
};

// The icon a method shows in the method image list: an index of the main
// image list, or (a user-configured publication) its PNG image.
struct TPublicationMethodImage {
  int32_t ImageIndex = -1;
  Bytes Png;
};

// The method list of one element. Owns its methods.
class TSClass_PublicationMethods : public TS_Stavix {
  STAVIX_CLASS(TSClass_PublicationMethods, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  String GetUserClassName() const override;  // 2277 "Publish and export"
  int32_t GetClassImageIndex() const override { return 152; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  // name=value lines of an automation caller; empty when the list is created.
  String COMParams;
  // One image per method, in the order of the methods.
  std::vector<TPublicationMethodImage> MethodImages;

  int MethodCount() const { return Count(); }
  TSClass_PublicationMethod* Method(int index) const;
  // The first method of the class, or none.
  TSClass_PublicationMethod* FindMethod(const TS_ClassInfo& cls) const;
  template <class T> T* FindMethod() const { return static_cast<T*>(FindMethod(T::StaticClassInfo())); }
  // The first method with that SOMName (case ignored), or none.
  TSClass_PublicationMethod* FindMethodByName(const String& name) const;

  // Fills the (empty) list with the methods the element offers: the built-in
  // kinds in their fixed order (a kind whose class is not part of this
  // program is left out), then one method per applicable publication.
  void SetupMethods(TPJO_Database* database, TSOM_Elementar* element);

  // Creates a method of the class registered under the id and appends it;
  // none when no method class is registered under the id.
  TSClass_PublicationMethod* AddMethodByClassID(uint16_t classId);
};

void AddPublicationMethodClasses();

}  // namespace stavix
