// How an object query joins one table of a project: the table's name, its
// join level and its key fields; and the list of them in join order, from
// which the FROM clause with its joins is built.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

enum class TJoinLevel : uint8_t { jl_Main = 0, jl_Level1 = 1, jl_Level2 = 2, jl_Level3 = 3 };

class TSClass_TableRelation : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableRelation, TS_Stavix)
 public:
  void InitProperties() override;

  String TableName() const { return GetPVString(1); }
  void SetTableName(const String& v) { SetPVString(1, v); }
  TJoinLevel JoinLevel() const { return TJoinLevel(GetPVByte(2)); }
  void SetJoinLevel(TJoinLevel v) { SetPVByte(2, uint8_t(v)); }
  String PK1() const { return GetPVString(3); }
  void SetPK1(const String& v) { SetPVString(3, v); }
  String PK2() const { return GetPVString(4); }
  void SetPK2(const String& v) { SetPVString(4, v); }
  // The field the next level's first key refers to.
  String FK1() const { return GetPVString(5); }
  void SetFK1(const String& v) { SetPVString(5, v); }
  // Not used by the join building.
  String FK2() const { return GetPVString(6); }
  void SetFK2(const String& v) { SetPVString(6, v); }
};

class TSClass_TableRelations : public TS_Stavix {
  STAVIX_CLASS(TSClass_TableRelations, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_TableRelation* Relation(int i) const { return static_cast<TSClass_TableRelation*>(At(i)); }
  TSClass_TableRelation* AddRelation(const String& tableName, TJoinLevel level, const String& pk1 = String(),
                                     const String& pk2 = String(), const String& fk1 = String());

  // The table-name prefix of the project (run-time, not stored).
  String Prefix_LOC;
  // The relation of the location register (Prefix_LOC + "LOCREG"), or none.
  TSClass_TableRelation* Relation_LOCREG() const;

  // The FROM part of the relations in join order: the first table, then
  // for each further table T after P (F the first relation):
  //   jl_Main:   " LEFT JOIN T ON P.PK1=T.PK1 AND P.PK2=T.PK2"
  //   jl_Level1: " INNER JOIN T ON F.PK1=T.PK1 AND F.PK2=T.PK2"
  //   jl_Level2, jl_Level3: " INNER JOIN T ON P.FK1=T.PK1", for jl_Level2
  //   with the location register in P's place when level2FromLocReg is set
  //   and there is one.
  // A second-key pair is left out when either key is empty. Table and
  // field names must be plain identifiers (a table may be owner-qualified),
  // else the database layer's invalid-identifier error is raised; a first
  // key missing where a join needs it raises the same error naming it.
  // Empty without relations.
  String BuildJoinedFrom(bool level2FromLocReg) const;
};

}  // namespace stavix
