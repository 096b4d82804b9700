/*
 * Supports the editing of a layer query's definitions. The delete checks walk the query's
 * collections and answer with the number of the first reference found. The syntax check builds a
 * throwaway location with sample records, swaps each parameter of the condition for a sample
 * literal and lets a formula tree parse and calculate the result. The remaining functions set up a
 * one-clause query and feed the editor's trees. AddLayerQueryEditingClasses has to run before the
 * query can reach the syntax check through its services.
 */
#include "queries/SVQ_DefinitionEditing.h"

#include <mutex>
#include <set>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_IDList.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "objects/TS_StavixObject.h"
#include "queries/SVQ_GraphicSign.h"
#include "queries/SVQ_QueryParts.h"
#include "queries/TS_SVQ_DefinitionCollections.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_LayerQuery.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix {

namespace {

// Stands in a checked condition for a clause reference or a NULL number, so "$1:" is replaced by
// "(1=1)". The parentheses keep it one operand whatever operators stand beside it.
constexpr const char16_t* kSvqEditTrue = u"(1=1)";
// The same class id as kClassIdGraphicSign in SVQ_DefinitionSign.cpp; the two have to stay equal.
constexpr uint16_t kSvqEditGraphicSignClassId = 103;

// The operations of an execute collection, in order.
template <class F>
bool SvqEditAnyOperation(const TSClass_SVQ_LayerQuery& query, TSVQ_ExecuteList list, F&& holds) {
  const TS_Stavix* collection = SVQ_ExecuteItems(query, list);
  // A missing collection counts as empty and null entries are skipped, so the predicate gets real
  // items only. The walk ends at the first hit.
  for (int i = 0; collection && i < collection->Count(); ++i)
    if (const TS_Stavix* item = collection->ObjectAt(i); item && holds(*item)) return true;
  return false;
}

// The operation names the id: its id list holds it, unless the list is the
// single 0 (all items, none in particular).
bool SvqEditOperationNames(const TS_Stavix& item, int32_t id) {
  const auto* op = dynamic_cast<const TSClass_SVQ_Operation*>(&item);
  // Negative ids have to leave before the cast below, where -1 would turn into 4294967295.
  if (!op || op->OperationID0() || id < 0) return false;
  return op->IDs() && op->IDs()->HasID(uint32_t(id));
}

// Only calculations with the given basis count. With general set the id is compared with the
// generalisation's id, otherwise with the basis id; packet and generalisation checks both pass
// qlc_paket and differ in this flag alone.
bool SvqEditCalculationUses(const TSClass_SVQ_LayerQuery& query, TSVQ_CalcBasis basis, bool general, int32_t id) {
  return SvqEditAnyOperation(query, TSVQ_ExecuteList::Calculations, [&](const TS_Stavix& item) {
    const auto* c = dynamic_cast<const TSClass_SVQ_Calculation*>(&item);
    return c && c->CalculationBasis() == basis && int32_t(general ? c->GeneralID() : c->BasisID()) == id;
  });
}

// Sample data of a field by its type: texts "A", memos "B", numbers "1",
// dates 3 January 1964; other kinds stay empty.
String SvqEditSampleValue(const TSClass_FieldDef& field) {
  // Numbers get 1 rather than 0, so that a condition dividing by such a field can still be
  // calculated.
  switch (field.FieldTypeType()) {
    case TStavixFieldType::stavft_Text: return u"A";
    case TStavixFieldType::stavft_Memo: return u"B";
    case TStavixFieldType::stavft_Small:
    case TStavixFieldType::stavft_Long:
    case TStavixFieldType::stavft_Double: return u"1";
    case TStavixFieldType::stavft_Date:
    case TStavixFieldType::stavft_TimeStamp: return u"03.01.1964";
    default: return String();
  }
}

// A location of the object type in memory with one record of sample data
// in every table; null when the object type is unknown.
StavixPtr<TSClass_StavixObject> SvqEditSampleLocation(const String& objectType) {
  TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  // Without definitions or a known object type there is nothing to build; the syntax check then
  // lets the condition pass.
  if (!defs || objectType.empty() || !defs->FindObjectType(objectType, false)) return nullptr;
  auto location = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  try {
    location->RUNTIME_Initialisation(String(), 0, *defs, objectType);
  } catch (const EStavixError&) {
    // A failed initialisation is treated like an unknown object type, and the half-built location
    // is released with its pointer.
    return nullptr;
  }
  const TSClass_TableStructures* structures = location->ObjectTypeDefinitions()->TableStructures();
  for (int i = 0; i < structures->Count(); ++i) {
    const TSClass_TableStructure* ts = structures->Structure(i);
    if (!ts || !ts->Description()) continue;
    TSClass_Table* table = location->TABLES_TableNeeded(ts->Description()->Tab_Desc());
    if (!table) continue;
    TSClass_Record* record = table->AppendObjectRecord(false);
    const TSClass_FieldDefs* fields = table->FieldDefs();
    // The index of the field definition is also the position of the value in the record, so both
    // have to keep the same order.
    for (int f = 0; record && fields && f < fields->Count(); ++f)
      if (const TSClass_FieldDef* field = fields->Field(f)) record->SetValue(f, SvqEditSampleValue(*field));
  }
  return location;
}

}  // namespace

// ---------------------------------------------------------------- reference checks

uint8_t SVQ_CanDeleteThisLayerID(const TSClass_SVQ_LayerQuery& query, int32_t id) {
  // A negative id belongs to no stored classification. It has to leave here, because the cast to
  // uint16_t would turn -1 into 65535.
  if (id < 0) return 0;
  const auto* layers = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Layers);
  if (const auto* l = dynamic_cast<const TSClass_SVQ_Layers*>(layers); l && l->HasLinkToThisLayerID(uint16_t(id)))
    return 1;
  // The order of the tests decides the answer: a classification named both by an operation and by
  // a packet gives 2, and 3 only appears once the operation is gone.
  if (SvqEditAnyOperation(query, TSVQ_ExecuteList::Classifications,
                          [&](const TS_Stavix& item) { return SvqEditOperationNames(item, id); }))
    return 2;
  const auto* pakete = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Pakete);
  if (const auto* p = dynamic_cast<const TSClass_SVQ_Pakete*>(pakete); p && p->HasLinkToThisLayerID(uint16_t(id)))
    return 3;
  if (SvqEditCalculationUses(query, TSVQ_CalcBasis::qlc_layer, false, id)) return 4;
  return 0;
}

uint8_t SVQ_CanDeleteThisPaketID(const TSClass_SVQ_LayerQuery& query, int32_t id) {
  if (id < 0) return 0;
  if (SvqEditAnyOperation(query, TSVQ_ExecuteList::Generalisations,
                          [&](const TS_Stavix& item) { return SvqEditOperationNames(item, id); }))
    return 1;
  const TS_Stavix* folgen = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Folgen);
  for (int i = 0; folgen && i < folgen->Count(); ++i) {
    const auto* f = folgen->ObjectAt(i)->As<TSClass_SVQ_Folge>();
    // A sequence without a packet list refers to no packet and is passed over.
    if (f && f->PaketList() && f->PaketList()->HasID(uint32_t(id))) return 2;
  }
  if (SvqEditCalculationUses(query, TSVQ_CalcBasis::qlc_paket, false, id)) return 3;
  return 0;
}

uint8_t SVQ_CanDeleteThisFolgeID(const TSClass_SVQ_LayerQuery& query, int32_t id) {
  // Needs no test for negative ids of its own, since SvqEditOperationNames refuses them.
  return SvqEditAnyOperation(query, TSVQ_ExecuteList::ProfileTypes,
                             [&](const TS_Stavix& item) { return SvqEditOperationNames(item, id); })
             ? 1
             : 0;
}

uint8_t SVQ_CanDeleteThisGeneralID(const TSClass_SVQ_LayerQuery& query, int32_t id) {
  // The sign test comes first, as a stored id that converts to a negative number could otherwise
  // match.
  return id >= 0 && SvqEditCalculationUses(query, TSVQ_CalcBasis::qlc_paket, true, id) ? 1 : 0;
}

bool SVQ_CheckGeneralSchichtIDs(const TSClass_SVQ_LayerQuery& query, const String& theList, String& paketName) {
  paketName.clear();
  // One set serves all listed packets, so a repetition shows up as an insert that fails. With
  // packet 1 holding 3,4 and packet 2 holding 4,5, the second 4 fails and the name is that of
  // packet 2. Listing a packet with layers twice fails in the same way.
  std::set<uint32_t> seen;
  for (const String& entry : SVQ_SplitCommaList(theList)) {
    int32_t id = -1;
    // Entries that are no number are skipped just like ids without a packet.
    if (!Ext_Str::TryTextToInt(entry, id)) continue;
    const TSClass_SVQ_Paket* paket = query.FindPaket(id);
    if (!paket || !paket->LayerList()) continue;
    const TSClass_IDList& layers = *paket->LayerList();
    for (int i = 0; i < layers.Count(); ++i)
      if (!seen.insert(layers.GetID(i)).second) {
        paketName = paket->PaketName();
        return false;
      }
  }
  return true;
}

// ---------------------------------------------------------------- syntax check

TSVQ_LayerDefSyntax SVQ_CheckLayerDefSyntax(const TSClass_SVQ_LayerQuery& query, const String& condition,
                                            String& parameter) {
  parameter.clear();
  const String tabDesc = query.LayerTabDesc();
  if (tabDesc.empty()) return TSVQ_LayerDefSyntax::ok;
  StavixPtr<TSClass_StavixObject> location = SvqEditSampleLocation(query.ObjectTypeDesc());
  // Without a sample there is nothing to check against, so the answer is ok rather than an error.
  // The same holds below for a missing table or record.
  if (!location) return TSVQ_LayerDefSyntax::ok;
  TSClass_Table* table = location->TABLES_FindTable(tabDesc);
  TSClass_TableStructure* structure = table ? table->TableStructure() : nullptr;
  if (!structure || table->RecordCount() == 0) return TSVQ_LayerDefSyntax::ok;
  TSClass_Record* record = table->GetRecord(0);

  std::vector<String> params;
  SVQ_AddLayerParamsToList(condition, params, false);
  // Runs parallel to params: values[i] replaces params[i] further down. Each pass of the loop
  // therefore has to add exactly one value or leave the function.
  std::vector<String> values;
  TFormulaLiterals literals;
  TLTO_CalculatedLocTypeVars vars;
  vars.SetLAYERInfo(1.0, 1.0, 1.0, 1.0, 0);
  for (const String& p : params) {
    // Set before the tests, so that each early return below leaves the parameter that caused it.
    parameter = p;
    if (SVQ_IsClauselID(p)) {
      const int32_t id = SVQ_GetClauselID(p);
      if (id < 0) return TSVQ_LayerDefSyntax::clauselIdWrong;
      // Id 0 is accepted without a lookup. For other ids only the existence of the clause is
      // checked; its own definition is not evaluated here.
      if (id != 0 && !query.FindClausel(id)) return TSVQ_LayerDefSyntax::clauselIdMissing;
      values.push_back(kSvqEditTrue);
      continue;
    }
    TStavixFieldType kind = TStavixFieldType::stavft_Text;
    const String value =
        location->TRANSLATE_RecordDataExtendedSpezVar(p, record, structure, &vars, kind, String(), 0, 0);
    // A parameter that comes back unchanged was not resolved to a value.
    if (value == p) return TSVQ_LayerDefSyntax::fieldWrong;
    const int k = int(kind);
    // Kinds 1 to 3 enter the condition as numbers. The others enter as text, with 4 and 5
    // reformatted as date and date with time.
    if (k >= 1 && k <= 3) {
      // A NULL has no number to put in, so the parameter is replaced by the true term instead of a
      // literal.
      if (UpperCaseAscii(value).find(u"NULL") != String::npos) {
        values.push_back(kSvqEditTrue);
        continue;
      }
      // The value enters the condition as one number operand, as in a run.
      values.push_back(LiteralToken(literals.size()));
      // The token above was made from the size before this push and so names the entry added here;
      // the two steps must not change places. An empty value counts as 0, since a number operand
      // needs digits.
      literals.push_back({Ext_Str::Trim(value).empty() ? String(u"0") : value, false});
    } else {
      String text = value;
      // With year, month and day in this order the texts compare in time order: 3 January 1964
      // becomes 19640103.
      if (k == 4) text = Ext_Str::ReformatDateText(value, u"yyyymmdd");
      if (k == 5) text = Ext_Str::FormatDMYDateTimeText(value, u"yyyymmddhhmmss");
      values.push_back(LiteralToken(literals.size()));
      literals.push_back({text, true});
    }
  }
  parameter.clear();

  // A literal token written into the condition itself is broken up, so that
  // it stays a syntax error instead of standing for a value.
  String text =
      Ext_Str::ReplaceAll(condition, String(1, kFormulaLiteralStart), String(2, kFormulaLiteralStart));
  // Has to follow the doubling above, which would otherwise break up the tokens inserted here as
  // well.
  for (size_t i = 0; i < params.size(); ++i) text = Ext_Str::ReplaceAllText(text, params[i], values[i]);
  auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
  // The tree gets the literals before the expression whose tokens refer to them. The local list is
  // not used after the move.
  tree->SetLiterals(std::move(literals));
  try {
    tree->SetExpression(text);
  } catch (const EStavixError&) {
    return TSVQ_LayerDefSyntax::buildError;
  }
  // Parsing can fail by exception or by error code, and both lead to the same answer.
  if (tree->BuildError() != 0) return TSVQ_LayerDefSyntax::buildError;
  // A math error (a root of a negative number) raises; the check answers it.
  try {
    tree->Calculate();
  } catch (const EStavixError&) {
    return TSVQ_LayerDefSyntax::calcError;
  }
  if (tree->CalcError() != 0) return TSVQ_LayerDefSyntax::calcError;
  return TSVQ_LayerDefSyntax::ok;
}

String SVQ_GetLayerDefSyntaxMsg(const TSClass_SVQ_LayerQuery& query, const String& condition) {
  String parameter;
  switch (SVQ_CheckLayerDefSyntax(query, condition, parameter)) {
    case TSVQ_LayerDefSyntax::ok: return String();
    case TSVQ_LayerDefSyntax::clauselIdWrong: return GetMessageFmt(4378, {parameter});
    case TSVQ_LayerDefSyntax::clauselIdMissing: return GetMessageFmt(4379, {parameter});
    case TSVQ_LayerDefSyntax::fieldWrong: return GetMessageFmt(4380, {parameter});
    // The last two messages take no parameter, because it has been cleared by the time the
    // condition is parsed.
    case TSVQ_LayerDefSyntax::buildError: return GetMessage(4381);
    case TSVQ_LayerDefSyntax::calcError: return GetMessage(4382);
  }
  return String();
}

// ---------------------------------------------------------------- editing helpers

void SVQ_MakeSingleClausel(TSClass_SVQ_LayerQuery& query, const String& aDescriptor, const String& aSignDesc,
                           const String& aFld, const String& aName, const String& aDef, int16_t aLayerSignIdx,
                           uint32_t aLayerSignCol, uint32_t aLayerSignBCol) {
  query.SetObjectTypeDesc(aDescriptor);
  query.SetSignDesc(aSignDesc);

  // The collections are used without a null test, so the query must already have its definition
  // and execute parts.
  TS_Stavix* clausels = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Clausels);
  auto* clausel =
      static_cast<TSClass_SVQ_Clausel*>(clausels->AddClassToCollection(TSClass_SVQ_Clausel::StaticClassInfo()));
  clausel->SetClauselID(1);
  clausel->SetClauselName(aName);
  clausel->SetClauselField(aFld);
  clausel->ClauselDef()->SetSingleDef(aDef);

  TS_Stavix* layers = SVQ_DefinitionItems(query, TSVQ_DefinitionList::Layers);
  auto* layer = static_cast<TSClass_SVQ_Layer*>(layers->AddClassToCollection(TSClass_SVQ_Layer::StaticClassInfo()));
  layer->SetLayerID(1);
  layer->SetLayerName(aName);
  // Refers to the clause by the id 1 given above; the two have to change together.
  layer->SetLayerDef(u"$1:");
  if (!layer->LayerSign()) layer->InitStavixClass(RequireStavixClass(kSvqEditGraphicSignClassId), 6);
  // a vector sign of the query's sign table, without a second sign
  SVQ_SetVectorSign(*layer->LayerSign(), query.SignDesc(), {aLayerSignIdx, aLayerSignCol, aLayerSignBCol});

  TSClass_SVQ_Operation* op = query.Execute()->Classifications()->AddOperation(aName);
  op->SetOperationID(1);
  // Cleared first, so that the list holds exactly the id 1 whatever a new operation starts with.
  op->IDs()->FreeAll();
  op->IDs()->AddID(1);
  // A clause added after loading needs its search definitions prepared.
  query.PrepareClausels();
}

void SVQ_ExpandNodesForEdit(const TSClass_SVQ_LayerQuery& query, const std::function<void(TS_Stavix& node)>& expand) {
  if (!expand) return;
  // The callback takes a mutable node although the query arrives const, so a callback that changes
  // nodes changes the caller's query.
  expand(const_cast<TSClass_SVQ_LayerQuery&>(query));
  if (TS_Stavix* definitions = query.Definitions()) expand(*definitions);
  if (TS_Stavix* execute = query.Execute()) expand(*execute);
}

void SVQ_FillFieldTreeView(const TSClass_SVQ_LayerQuery& query, TSClass_StavixTree& tree) {
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  const String objectType = query.ObjectTypeDesc();
  // Without definitions or an object type the tree stays as it was.
  if (!defs || objectType.empty()) return;
  const String layerTab = query.LayerTabDesc();
  // The table the query reads, the object type's table of kind 18, every
  // head table and the location variables.
  defs->BuildObjectTypeParameters(tree, nullptr, objectType, layerTab, -1, -1, LBOpt(lbtvo_addsingletable),
                                  String());
  const String extra = defs->TableStructureDescByType(18, false, objectType, -1);
  // Object types without a table of this kind give an empty descriptor, and this group is left
  // out.
  if (!extra.empty())
    defs->BuildObjectTypeParameters(tree, nullptr, objectType, extra, -1, -1, LBOpt(lbtvo_addsingletable),
                                    String());
  defs->BuildObjectTypeParameters(tree, nullptr, objectType, layerTab, -1, -1, LBOpt(lbtvo_addallheadtables),
                                  String());
  defs->BuildObjectTypeParameters(tree, nullptr, objectType, layerTab, 1, -1, LBOpt(lbtvo_locvars), String());
}

// ---------------------------------------------------------------- registration

void AddLayerQueryEditingClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_SVQ_Layers::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Pakete::StaticClassInfo());
    AddImplementedClass(TSClass_SVQ_Folgen::StaticClassInfo());
    // Lets the query call the check through a function hook. The hook is set in the same once-only
    // step as the collections.
    SVQ_LayerQueryServices().LayerDefSyntaxMsg = [](const TSClass_SVQ_LayerQuery& query, const String& condition) {
      return SVQ_GetLayerDefSyntaxMsg(query, condition);
    };
  });
}

}  // namespace stavix
