/*
 * Builds the FROM clause of an object query from an ordered list of table relations. AddRelation
 * appends tables in join order, and BuildJoinedFrom walks that list, joining each table to its
 * predecessor, to the first table or to the location register, depending on its join level. The
 * order of the AddRelation calls therefore decides the joins. Names go into the text unquoted, so
 * each is checked before use.
 */
#include "queries/TS_TableRelation.h"

#include "core/TS_Collections.h"
#include "database/SDO_CORE_Defs.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TableRelation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TableRelations, TS_Stavix)

namespace {

// "A.K=B.K2" after checking every name.
String TableRelationKeyPair(const String& leftTable, const String& leftKey, const String& rightTable,
                            const String& rightKey) {
  // Only the keys are checked here; BuildJoinedFrom has already checked both table names when it
  // calls this.
  SDO_CheckIdentifier(leftKey);
  SDO_CheckIdentifier(rightKey);
  return leftTable + u'.' + leftKey + u'=' + rightTable + u'.' + rightKey;
}

}  // namespace

void TSClass_TableRelation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyString>(4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
}

void TSClass_TableRelations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TableRelation>();
}

void TSClass_TableRelations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TableRelation::StaticClassInfo();
}

TSClass_TableRelation* TSClass_TableRelations::AddRelation(const String& tableName, TJoinLevel level,
                                                           const String& pk1, const String& pk2,
                                                           const String& fk1) {
  auto* r = static_cast<TSClass_TableRelation*>(AddClassToCollection(TSClass_TableRelation::StaticClassInfo()));
  r->SetTableName(tableName);
  r->SetJoinLevel(level);
  r->SetPK1(pk1);
  r->SetPK2(pk2);
  r->SetFK1(fk1);
  return r;
}

TSClass_TableRelation* TSClass_TableRelations::Relation_LOCREG() const {
  // Prefix_LOC is not stored, so it must be set before this search; the comparison is exact,
  // including letter case.
  const String name = Prefix_LOC + u"LOCREG";
  for (int i = 0; i < Count(); ++i)
    if (Relation(i)->TableName() == name) return Relation(i);
  return nullptr;
}

String TSClass_TableRelations::BuildJoinedFrom(bool level2FromLocReg) const {
  if (Count() == 0) return String();
  const TSClass_TableRelation* first = Relation(0);
  SDO_CheckTableName(first->TableName());
  String out = first->TableName();
  const TSClass_TableRelation* locReg = level2FromLocReg ? Relation_LOCREG() : nullptr;
  for (int i = 1; i < Count(); ++i) {
    const TSClass_TableRelation* t = Relation(i);
    const TSClass_TableRelation* p = Relation(i - 1);
    SDO_CheckTableName(t->TableName());
    String on;
    switch (t->JoinLevel()) {
      case TJoinLevel::jl_Main:
      case TJoinLevel::jl_Level1: {
        // Main tables chain to the table before them, while level 1 tables all hang on the first
        // table.
        const TSClass_TableRelation* left = t->JoinLevel() == TJoinLevel::jl_Main ? p : first;
        on = TableRelationKeyPair(left->TableName(), left->PK1(), t->TableName(), t->PK1());
        if (!left->PK2().empty() && !t->PK2().empty())
          on += u" AND " + TableRelationKeyPair(left->TableName(), left->PK2(), t->TableName(), t->PK2());
        out += t->JoinLevel() == TJoinLevel::jl_Main ? u" LEFT JOIN " : u" INNER JOIN ";
        break;
      }
      default: {
        // The test against t keeps the location register from being joined to itself; it then
        // joins to its predecessor. With A (FK1 = LID) followed by a level 3 table B (PK1 = ID),
        // the text is "A INNER JOIN B ON A.LID=B.ID".
        const TSClass_TableRelation* left =
            t->JoinLevel() == TJoinLevel::jl_Level2 && locReg && locReg != t ? locReg : p;
        on = TableRelationKeyPair(left->TableName(), left->FK1(), t->TableName(), t->PK1());
        out += u" INNER JOIN ";
        break;
      }
    }
    out += t->TableName() + u" ON " + on;
  }
  return out;
}

}  // namespace stavix
