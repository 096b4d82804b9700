// A single condition (clause): a test of one coded field of a layer record
// against a search definition, refined by rules on the matching code's tree
// level, its transitions and enumerations, and its attributes.
#pragma once

#include <vector>

#include "core/TS_Collections.h"
#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SVQ_ClauselAttributes.h"
#include "queries/TS_SVQ_ClauselTransition.h"
#include "queries/TS_SVQ_ClauselTreePos.h"
#include "queries/TS_SVQ_SearchDef.h"

namespace stavix {

class TStavixTreeSEP3;
class TSClass_Dictionary;
class TSClass_Record;
class TSClass_TableStructure;

// What a classification run notes about one clause: the field number in the
// layer table, the field's dictionary descriptor and the position of the
// clause's line in the parameter list. Run state, kept by the run, never in
// the shared query.
struct TSVQ_ClauselRunState {
  int32_t FieldNr = -1;
  String FieldDict;
  int32_t ParamIdx = -1;
};

class TSClass_SVQ_Clausel : public TS_Stavix {
  STAVIX_CLASS(TSClass_SVQ_Clausel, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(6364); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 322; }
  // Takes the smallest id no other clause of the collection uses.
  void AfterAddCollectionItem() override;

  uint16_t ClauselID() const { return GetPVWord16(1); }
  void SetClauselID(uint16_t v) { SetPVWord16(1, v); }
  String ClauselName() const { return GetPVString(2); }
  void SetClauselName(const String& v) { SetPVString(2, v); }
  // The name of the layer-table field whose content is tested.
  String ClauselField() const { return GetPVString(3); }
  void SetClauselField(const String& v) { SetPVString(3, v); }
  TSClass_SVQ_SearchDef* ClauselDef() const { return GetChild<TSClass_SVQ_SearchDef>(4); }
  TSClass_SVQ_ClauselTreePos* ClauselTreePos() const { return GetChild<TSClass_SVQ_ClauselTreePos>(5); }
  TSClass_SVQ_ClauselTransition* ClauselTransition() const { return GetChild<TSClass_SVQ_ClauselTransition>(6); }
  TSClass_SVQ_ClauselAttributes* ClauselAttributes() const { return GetChild<TSClass_SVQ_ClauselAttributes>(7); }

  // Prepares the five search definitions (after an editor changed them).
  void Prepare();
  bool DefIsEmpty() const { return ClauselDef()->DefIsEmpty(); }

  // True when a code of the field content's tree matches a search code and
  // stands where the three rules allow. The tree is the caller's: it is
  // built from the content when rebuildTree is set, else the tree of the
  // previous call on the same content is used again. An empty content
  // matches only a clause without search codes; a field without a
  // registered dictionary matches nothing. Reads only the prepared lists,
  // so one clause may be evaluated by several runs at once.
  bool ClauselTrue(TStavixTreeSEP3& tree, const String& fieldDict, const String& fieldInh, bool rebuildTree) const;

  // Tests the record's field against each definition text in turn (each
  // becomes this clause's search definition) and answers the index of the
  // first that matches, -1 when none does. A stored field "ROCKNAME" reads
  // the petrography dictionary "S3PETRO". Changes the clause: it is meant
  // for a clause of the caller's own, never for one of a shared query.
  int ExecuteSingleClausel(const TSClass_Record& record, const TSClass_TableStructure& tabStruct,
                           const String& clauselField, const std::vector<String>& clauselDefs);

  // The children the editor tree shows: the three rules, except for the
  // object kinds whose queries hide them.
  void EditorChildNodes(std::vector<TS_Stavix*>& nodes) const;
  // Shows the editor children as the node's children in a tree view.
  void TreeViewUI_CreateChildNodes() override;

  // The field names a clause of the owning query may test: the fields of
  // its layer table that carry a dictionary. Empty outside a query.
  void SetupClauselFieldNames(std::vector<String>& list) const;
  // The dictionary of the clause's field in the owning query's layer table,
  // loaded when needed; none when the field has none. The translation code
  // is 1 unless the table names its own.
  TSClass_Dictionary* GetFldDictionary(uint16_t& tabTRC) const;
  TSClass_Dictionary* GetFldDictionary() const {
    uint16_t tabTRC = 1;
    return GetFldDictionary(tabTRC);
  }

  // False with 1643, 4090 or 4449 in the record.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

// A clause with its run state, as a run lists the clauses by field.
struct TSVQ_FieldSortedClausel {
  const TSClass_SVQ_Clausel* Clausel = nullptr;
  const TSVQ_ClauselRunState* State = nullptr;
};

// The clauses of a run in ascending order of their field numbers; a clause
// added stands before those of the same field. The entries point at the
// clauses and their run states, which the list does not own.
class TSVQ_FieldSortedClausels : public TStavixSortedObjectCollection<TSVQ_FieldSortedClausel, int32_t> {
 public:
  TSVQ_FieldSortedClausels() : TStavixSortedObjectCollection(true) {}
  int32_t KeyOf(const TSVQ_FieldSortedClausel* item) const override { return item->State->FieldNr; }
  void Add(const TSClass_SVQ_Clausel& clausel, const TSVQ_ClauselRunState& state) {
    Insert(new TSVQ_FieldSortedClausel{&clausel, &state});
  }
};

}  // namespace stavix
