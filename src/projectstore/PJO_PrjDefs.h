// Project definitions in memory: one stored query or object group of a
// project or of the whole database (a row of the definitions table), or a
// default query that exists only in memory, and an ordered list of them.
#pragma once

#include <cstdint>

#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSDODatabase;

// The kinds of definitions.
inline constexpr const char16_t* kPrjDefLocQuery = u"LOCQUERY";
inline constexpr const char16_t* kPrjDefLocGroup = u"LOCGROUP";
inline constexpr const char16_t* kPrjDefLocExGroup = u"LOCEXGRP";
inline constexpr const char16_t* kPrjDefMesQuery = u"MESQUERY";
inline constexpr const char16_t* kPrjDefMesGroup = u"MESGROUP";
inline constexpr const char16_t* kPrjDefMesExGroup = u"MESEXGRP";
// The extended descriptor of the query of the external project manager.
inline constexpr const char16_t* kPrjDefZODIProjectQuery = u"$LFUGPRJQUERY";
// The project id of the database's own definitions.
inline constexpr const char16_t* kPrjDefDatabaseID = u"DBDEF";

class TPJO_PrjDefObj {
 public:
  TPJO_PrjDefObj() = default;
  ~TPJO_PrjDefObj() = default;
  TPJO_PrjDefObj(const TPJO_PrjDefObj&) = delete;
  TPJO_PrjDefObj& operator=(const TPJO_PrjDefObj&) = delete;

  // The owner becomes the database's object owner in upper case, marked as
  // system definition when that is the system-query owner; nothing changes
  // when the database has no object owner.
  void SetObjOwner(const TSDODatabase& database);

  bool IsDBLocQueryOrGroup() const;
  bool IsLocGroup() const;
  bool IsDBLocGroup() const;
  bool IsLocQuery() const;
  bool IsDBMesQueryOrGroup() const;
  bool IsMesGroup() const;
  bool IsDBMesGroup() const;
  bool IsMesQuery() const;
  bool IsZODIProjektQuery() const;

  int32_t Obj_Ident = 0;  // -1: a default query, never stored
  String Obj_Desc;
  String Obj_Name;
  int32_t Obj_Opt = 0;
  String Obj_Owner;
  StavixPtr<TS_Stavix> Obj_TSData;  // the stored object (a query), loaded on demand
  bool Obj_Modifyed = false;
  String Obj_EnhDesc;
  bool Obj_System = false;
  bool Obj_Config = false;
  bool Obj_Free = false;
};

class TPJO_PrjDefs : public TStavixObjectCollection<TPJO_PrjDefObj> {
 public:
  TPJO_PrjDefObj* Item(int i) const { return At(i); }
  // The first definition with the id; for -1 the first whose extended
  // descriptor equals the given one ignoring case.
  TPJO_PrjDefObj* GetDefObjByIdent(int32_t ident, StringView enhDesc) const;
  bool HasObjects(StringView kind) const;
  // The default location query of the object type (ignoring case).
  TPJO_PrjDefObj* QUERREL_HasObjectTypeQuery(StringView objectType) const;
  // The default measurement query of the inventory type (case counts).
  TPJO_PrjDefObj* QUERREL_HasInvTypeQuery(StringView invType) const;
};

}  // namespace stavix
