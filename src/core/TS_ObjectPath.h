// Object paths: a list of steps (class name, object identifier, case flag)
// that addresses an object below a root, resolved step by step with a state
// and a message recorded on every step.
#pragma once

#include <functional>

#include "core/TS_OBJ.h"

namespace stavix {

enum TStavixObjectPathItemState : uint8_t {
  cpts_Unknown = 0,
  cpts_Successful = 1,
  cpts_InvalidClassName = 2,
  cpts_InvalidObjectIdentifier = 3,
  cpts_Exception = 4,
  cpts_InvalidInsertObject = 5,
  cpts_InvalidModifyObject = 6,
  soapif_InvalidDeleteObject = 7,
  cpts_InvalidCreateObjectTemplate = 8
};

// One step of a path.
class TSClass_StavixObjectPathItem : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixObjectPathItem, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  String StavixClassName() const { return GetPVString(1); }
  void SetStavixClassName(const String& v) { SetPVString(1, v); }
  String StavixObjectIdentifier() const { return GetPVString(2); }
  void SetStavixObjectIdentifier(const String& v) { SetPVString(2, v); }
  bool CaseSensitiveIdentifier() const { return GetPVByte(3) != 0; }
  void SetCaseSensitiveIdentifier(bool v) { SetPVByte(3, v ? 1 : 0); }
  // Options of the step for the resolving class; its class comes from the stored data.
  TS_Stavix* PathItemOptions() const { return GetChild(4); }
  TStavixObjectPathItemState PathItemState() const { return TStavixObjectPathItemState(GetPVByte(5)); }
  String PathItemStateMessage() const { return GetPVString(6); }

  void SetState(TStavixObjectPathItemState state, const String& message);
  void SetStateInvalidClassName();
  void SetStateInvalidObjectIdentifier();
  // The parent is given by its full class name.
  void SetStateInvalidChildClassName(const String& parentClassName);
  void SetStateInvalidInsertObject(const String& parentClassName);

  // An object a resolving class loads for the step (run-time, owned).
  StavixPtr<TS_Stavix> StavixClassInstance;
};

class TSClass_StavixObjectPathItems : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixObjectPathItems, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_StavixObjectPathItem* Step(int index) const;
};

class TSClass_StavixObjectPath : public TS_Stavix {
  STAVIX_CLASS(TSClass_StavixObjectPath, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_StavixObjectPathItems* ObjectPathItems() const { return GetChild<TSClass_StavixObjectPathItems>(1); }
  int StepCount() const { return ObjectPathItems() ? ObjectPathItems()->Count() : 0; }
  TSClass_StavixObjectPathItem* Step(int index) const {
    return ObjectPathItems() ? ObjectPathItems()->Step(index) : nullptr;
  }
  TSClass_StavixObjectPathItem* AddPathItem(const String& className, const String& objectIdentifier,
                                            bool caseSensitive);
  TSClass_StavixObjectPathItem* AddPathItem(const String& className) { return AddPathItem(className, String(), false); }
  // The first non-empty step message in step order.
  bool HasStateMessage(String& message) const;
};

// The application root from which the object interface resolves paths.
struct TS_ObjectPathHooks {
  // Set by the application root when it is created; unset, paths resolved
  // through the application root find nothing.
  std::function<TS_Stavix*()> ApplicationRoot;
};
TS_ObjectPathHooks& ObjectPathHooks();

// The class name of the application root as step 0 names it.
inline constexpr const char16_t* kApplicationRootStepName = u"StavixApplication";

// Step 0 must name the application root; a path without steps gets one
// step marked with the invalid-class-name state.
bool API_CheckApplicationPath(TSClass_StavixObjectPath& path);
// Resolves the path from the application root, starting at step 1.
TS_Stavix* API_ReadObject(TSClass_StavixObjectPath& path);
// Resolves the path without its last step and asks the object found to
// insert an object of the last step's class with the data; a path of the
// root step alone gets a step without class name marked as invalid.
void API_InsertObject(TSClass_StavixObjectPath& path, const Variant& data);

// Adds the tree and path classes to the implemented classes.
void AddCoreTreeAndPathClasses();

}  // namespace stavix
