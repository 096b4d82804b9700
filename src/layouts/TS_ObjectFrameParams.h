#pragma once
// The stored settings of the object frames: what a single-object frame is
// bound to (connection kind, project, location number, inventory id), the
// object list of a multi-object frame, which object-manager nodes a frame
// accepts, and the frame queries.
#include <cstdint>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_ProjectParams;
class TSClass_SQResult;
class TSClass_SQSingleQueries;

// The binding of a single-object frame.
enum TSL_SFrameConType : uint8_t {
  SLSCon_Empty = 0,     // no binding
  SLSCon_Data = 1,      // the object is stored in the graphic
  SLSCon_Link = 2,      // linked by project and location number
  SLSCon_Project = 3,   // bound to a project, no single object
  SLSCon_Database = 4,  // bound to a database, no single object
};

// The binding of a multi-object frame.
enum TSL_MFrameConType : uint8_t {
  SLMCon_ResultObjects = 0,  // the object list alone
  SLMCon_Project = 1,
  SLMCon_Database = 2,
};

// Which object-manager nodes may be dropped on a frame.
class TSClass_ObjectFrameLinkOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectFrameLinkOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 112; }
  bool LinkDatabase() const { return GetPVBoolean(1); }
  void SetLinkDatabase(bool v) { SetPVBoolean(1, v); }
  bool LinkProject() const { return GetPVBoolean(2); }
  void SetLinkProject(bool v) { SetPVBoolean(2, v); }
  void AllowAllLinkTypes() {
    SetLinkDatabase(true);
    SetLinkProject(true);
  }
};

// The frame queries of a frame; the first is the master frame query.
class TSClass_SQFrameQueries : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQFrameQueries, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7830); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 260; }
  TSClass_SQSingleQueries* Queries() const;
};

// The connection settings of a single-object frame.
class TSClass_SObjectFrameParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SObjectFrameParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }

  TSL_SFrameConType ConnectionType() const { return TSL_SFrameConType(GetPVByte(1)); }
  void SetConnectionType(TSL_SFrameConType v) { SetPVByte(1, uint8_t(v)); }
  TSClass_ProjectParams* ProjectParams() const;
  int16_t LocationID() const { return GetPVInt16(3); }
  void SetLocationID(int16_t v) { SetPVInt16(3, v); }
  String INVID() const { return GetPVString(4); }
  void SetINVID(const String& v) { SetPVString(4, v); }
  // The scale, range and angle settings (class 108).
  TS_Stavix* ScaleParams() const { return GetChild(5); }
  TSClass_ObjectFrameLinkOptions* ObjectFrameLinkOptions() const {
    return GetChild<TSClass_ObjectFrameLinkOptions>(6);
  }
};

// The properties of a single-object frame: connection settings, the stored
// location object of a frame bound to "data" and the frame queries.
class TSClass_SObjectFrameProperties : public TS_Stavix {
  STAVIX_CLASS(TSClass_SObjectFrameProperties, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }
  // A layout never stores a binding; a free graphic bound to "data" stores
  // its object in BorholeData.
  void BeforeTSStore() override;
  void AfterTSStore() override;

  TSClass_SObjectFrameParams* SObjectFrameParams() const { return GetChild<TSClass_SObjectFrameParams>(1); }
  TSClass_SQFrameQueries* FrameQueries() const { return GetChild<TSClass_SQFrameQueries>(3); }

  // The connection type saved across a store.
  TSL_SFrameConType OriginalConnectionType = SLSCon_Empty;
};

// The object list and connection settings of a multi-object frame.
class TSClass_MObjectFrameParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_MObjectFrameParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 25; }

  TSClass_SQResult* FrameElements() const;
  TSL_MFrameConType ConnectionType() const { return TSL_MFrameConType(GetPVByte(2)); }
  void SetConnectionType(TSL_MFrameConType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_ProjectParams* ProjectParams() const;
  TSClass_ObjectFrameLinkOptions* ObjectFrameLinkOptions() const {
    return GetChild<TSClass_ObjectFrameLinkOptions>(4);
  }
};

// The properties of a multi-object frame.
class TSClass_MObjectFrameProperties : public TS_Stavix {
  STAVIX_CLASS(TSClass_MObjectFrameProperties, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }

  TSClass_MObjectFrameParams* FrameParams() const { return GetChild<TSClass_MObjectFrameParams>(1); }
  // The scale, range and angle settings (class 108).
  TS_Stavix* ScaleParams() const { return GetChild(2); }
  TSClass_SQFrameQueries* FrameQueries() const { return GetChild<TSClass_SQFrameQueries>(3); }
  // AlignElevation (1), UserStartElevation (2), StartElevation (3) (class 931).
  TS_Stavix* FrameElevation() const { return GetChild(4); }
  bool AlignElevation() const;
  bool UserStartElevation() const;
  double StartElevation() const;
  void SetStartElevation(double v);

  // True when the stored object had no FrameElevation child.
  bool CheckGetOldElevation = false;
};

// Adds the frame settings to the class registry (once).
void AddObjectFrameParamClasses();

}  // namespace stavix
