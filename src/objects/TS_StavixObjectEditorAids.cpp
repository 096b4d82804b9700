// What the editors ask of a location object besides its data: the head-data
// input mask chosen by a head value, the site-plan symbol of a head field, the
// field lists of inventory tables, the depth selectors of a pre-selection and
// the parameter tree of a text-macro editor.
#include "core/Ext_Str.h"
#include "core/TS_StavixTree.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLGroundDescription.h"

namespace stavix {

// Answers what the editors ask of a location object by combining its head values and table
// definitions with callbacks kept in one shared services record. That record is created on first
// use and serves every object, and the methods here test a callback before calling it.
// RegisterObjectTypeParameterTrees fills the tree builder; until it has run,
// TRANSLATE_BuildParameters shows just the plain field list. The depth methods form a chain:
// LAYERS_IsDepthSelector resolves a selector to a layer table, and the two selection methods act
// on what it returns.
TStavixObjectServices& StavixObjectServices() {
  static TStavixObjectServices services;
  return services;
}

void RegisterObjectTypeParameterTrees() {
  StavixObjectServices().BuildObjectTypeParameters =
      [](TSClass_StavixTree& tree, TSClass_StavixTreeNode* parent, TObjectTypeParamsKind kind, uint8_t varType1,
         uint8_t varType2, const String& tableDescriptor, const String& objectTypeDescriptor) {
        // Looked up at each call rather than captured, so registration does not depend on the
        // definitions being there already.
        const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
        if (!defs) return;
        // 255 is the byte form of "no variable type" and becomes -1. The pair 12 and 255 from
        // TRANSLATE_BuildParameters thus arrives as 12 and -1.
        auto varType = [](uint8_t t) { return t == 255 ? -1 : int32_t(t); };
        if (kind == TObjectTypeParamsKind::SingleTable)
          defs->BuildObjectTypeParameters(tree, parent, objectTypeDescriptor, tableDescriptor, -1, -1,
                                          LBOpt(lbtvo_addsingletable), String());
        else if (kind == TObjectTypeParamsKind::SingleTableWithTabDesc)
          defs->BuildObjectTypeParameters(tree, parent, objectTypeDescriptor, tableDescriptor, -1, -1,
                                          LBOpt(lbtvo_addsingletable) | LBOpt(lbtvo_AppendTabDesc), String());
        else
          defs->BuildObjectTypeParameters(tree, parent, objectTypeDescriptor, {}, varType(varType1),
                                          varType(varType2), LBOpt(lbtvo_locvars), String());
      };
}

// ---------------------------------------------------------------- head data

bool TSClass_StavixObject::GENDATA_SetMaskFromLocVars() {
  // The first matching variable ends the search. The result says whether its mask differs from the
  // last one used, not whether it could be loaded; without a match nothing is touched.
  const TStavixObjectServices& s = StavixObjectServices();
  TSClass_ObjectTypeVars* vars = ObjectTypeDefinitions()->FindObjectTypeVars(ObjectDescriptor());
  for (int i = 0; vars && i < vars->Count(); ++i) {
    const TSClass_ObjectTypeVar* v = vars->Var(i);
    // In this type the display name is a head field, the value its required content and the
    // descriptor the mask. Name "ARNUM", value "5" and descriptor "M1" select M1 when ARNUM holds
    // exactly "5".
    if (v->VarType() != 17) continue;
    // the head field named by the variable's name holds the variable's value
    if (GENDATA_GetFieldContent(v->DisplayNameCLDefault()) != v->VarValue()) continue;
    const String mask = v->Descriptor();
    const String lastUsed = s.LastUsedMask ? s.LastUsedMask() : String();
    // Must be worked out before the new mask is stored, or the comparison would lose the previous
    // name. Without a LastUsedMask callback, a non-empty mask counts as changed.
    const bool changed = !SameText(mask, lastUsed);
    if (s.SetLastUsedMask) s.SetLastUsedMask(mask);
    // The primary mask of the object type steps in when loading fails or no loader is set. The
    // chosen mask has been recorded as last used by then in either case.
    const bool loaded = s.TryLoadHeadDataMask && s.TryLoadHeadDataMask(mask);
    if (!loaded && s.PreparePrimaryMask) s.PreparePrimaryMask(ObjectDescriptor());
    return changed;
  }
  return false;
}

// Returns 0 for "no symbol" and resets both outputs first, so a caller never sees values of an
// earlier field. The symbol comes from the content itself or, for a dictionary field, from the
// graphic of the code found.
int32_t TSClass_StavixObject::GENDATA_GetSitePlanSymbol(StringView fieldName, String& symbolDescription,
                                                        int32_t& symbolOrder) {
  symbolDescription.clear();
  symbolOrder = 0;
  const TSClass_FieldDef* field = GENDATA_FindField(fieldName);
  if (!field) return 0;
  const String content = GENDATA_GetFieldContent(fieldName);
  if (content.empty()) return 0;
  if (field->Field_Dic().empty()) {
    // Without a dictionary the text is the symbol number: "42" gives 42 with an empty description
    // and order 0, and "abc" gives 0.
    int32_t n;
    return Ext_Str::TryTextToInt(content, n) ? n : 0;
  }
  const TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), field->Field_Dic());
  if (!d) return 0;
  String follow;
  const TSClass_DictionaryCode* code = d->SEARCH_CODEExt(content, follow, nullptr);
  if (!code) return 0;
  // Set before the graphic is checked, so a code without one returns 0 but still delivers its long
  // text.
  symbolDescription = code->DefaultLong();
  const TSClass_DictionaryCodeDef* def = code->CodeDefs()->DefaultCodeDef();
  if (!def || !def->Graphic()) return 0;
  symbolOrder = def->Graphic()->GetPVByte(4);
  return def->Graphic()->GetPVWord16(2);
}

// ---------------------------------------------------------------- tables

String TSClass_StavixObject::TABLES_GetINVTabFieldNames(int invTabType, std::vector<TFieldNameEntry>& list,
                                                       TLTO_BuildFieldListOptions options, int startField) const {
  // The result is the long name of the first primary sign field, and just types 8 and 9 can have
  // one. Type 1 ignores startField; other types leave the list as it was.
  if (invTabType == 1) {
    ObjectTypeDefinitions()->GetFieldNamesExt(list, TTableKinds{1}, options, -1, ObjectDescriptor());
    return String();
  }
  if (invTabType != 8 && invTabType != 9) return String();
  const TSClass_TableStructure* ts = TABLES_FindStructure(invTabType);
  if (!ts) return String();
  ts->FieldDefs()->GetFieldNamesExt(list, options, startField);
  const int sign = ts->FieldDefs()->GetFirstPrimarySignField();
  return sign < 0 ? String() : ts->FieldDefs()->GetFieldLongName(sign);
}

// ---------------------------------------------------------------- depth selectors

namespace {
// LAYERS_IsDepthSelector swaps this table and the ground description for each other, depending on
// which of them holds data.
constexpr char16_t kLayerClassTable[] = u"G1SRCLAS";
bool IsLayerTableType(int t) { return t == 2 || t == 19 || t == 40; }
}  // namespace

// The returned pointer alone tells whether the selector counts: usedTable is filled with the
// relation even when the result is null.
TSClass_TableStructure* TSClass_StavixObject::LAYERS_IsDepthSelector(const TDepthSelectorInfo& selector,
                                                                     String& usedTable) const {
  usedTable = selector.Relation;
  if (selector.Expression.empty() || selector.DataTypeSelection || selector.HasAnyTest) return nullptr;
  const String ground = ObjectTypeDefinitions()->GetObjectGroundDescriptionStructureDescriptor(ObjectDescriptor());
  String resolved = selector.Relation;
  // With an empty or absent class table and a ground description "UGL1", the relation G1SRCLAS
  // becomes UGL1. With one record in the table it stays as it is.
  if (SameText(resolved, kLayerClassTable)) {
    const TSClass_Table* t = TABLES_FindTable(resolved);
    if (!(t && t->RecordCount() > 0) && !ground.empty()) resolved = ground;
  } else if (!ground.empty() && StartsWithText(resolved, ground)) {
    // Only the success of GetMinMaxDepth matters; the two depths are not used. A ground
    // description without a depth range sends the selector to the layer class table.
    auto* gd = dynamic_cast<const TSClass_UGL_ObjectGroundDescription*>(
        TABLES_FindTableClassData(kClassIdUGLObjectGroundDescription));
    double top = 0, bottom = 0;
    resolved = gd && gd->GetMinMaxDepth(top, bottom) ? ground : String(kLayerClassTable);
  }
  TSClass_TableStructure* ts = TABLES_FindStructure(resolved);
  if (!ts || !IsLayerTableType(ts->Description()->Tab_Type())) return nullptr;
  // A selector that ended at the ground description is reported under the name it was written
  // with, so G1SRCLAS resolved to UGL1 still yields G1SRCLAS.
  usedTable = !ground.empty() && SameText(resolved, ground) ? selector.Relation : resolved;
  return ts;
}

bool TSClass_StavixObject::LAYERS_HasDepthSelection(const TS_Stavix* preSelection) const {
  if (!preSelection || !StavixObjectServices().Selectors) return false;
  String used;
  for (const TDepthSelectorInfo& sel : StavixObjectServices().Selectors(*preSelection))
    if (LAYERS_IsDepthSelector(sel, used)) return true;
  return false;
}

// All depth selectors must hold: the first failure rejects the depth, and selectors of other kinds
// are skipped. A selection without depth selectors therefore accepts any depth.
bool TSClass_StavixObject::LAYERS_CheckDepthSelection(const TS_Stavix* preSelection, double bottomDepth) const {
  const TStavixObjectServices& s = StavixObjectServices();
  if (!preSelection || !s.Selectors) return true;
  for (const TDepthSelectorInfo& sel : s.Selectors(*preSelection)) {
    String used;
    const TSClass_TableStructure* ts = LAYERS_IsDepthSelector(sel, used);
    if (!ts) continue;
    if (ts->Description()->IsClassData()) {
      // A ground-description borehole tests its main layer at the depth
      // (top, base, description and ground unit); other class data pass.
      auto* borehole =
          dynamic_cast<const TSClass_UGL_Borehole*>(TABLES_FindLayerDataClass(ts->Description()->Tab_Desc()));
      if (borehole && !borehole->CalulateLayerSelection(sel.Expression, bottomDepth)) return false;
      continue;
    }
    // A depth without a layer record is rejected, whereas a record passes when no ExpressionHolds
    // callback is set.
    const TSClass_Record* r = LAYERS_GetRecordByDepth(ts->Description()->Tab_Desc(), bottomDepth);
    if (!r) return false;
    if (s.ExpressionHolds && !s.ExpressionHolds(sel, *ts, *r)) return false;
  }
  return true;
}

// ---------------------------------------------------------------- macro parameters

void TSClass_StavixObject::TRANSLATE_BuildParameters(const String& tabDesc, TSClass_StavixTree& tree,
                                                     TSClass_StavixTreeNode* parentNode, bool addLocVars) const {
  const TSClass_TableStructure* ts = TABLES_FindStructure(tabDesc);
  if (!ts) return;
  const auto& build = StavixObjectServices().BuildObjectTypeParameters;
  if (build)
    build(tree, parentNode, TObjectTypeParamsKind::SingleTable, 255, 255, tabDesc, ObjectDescriptor());
  else
    ts->FieldDefs()->AddFieldNamesToTree(tree, parentNode, 0, String());
  // Variables can only come from the registered builder; the fallback above knows nothing but
  // fields.
  if (!addLocVars || !build) return;
  // the variables that make sense in a macro of this kind of table
  uint8_t type1 = 255, type2 = 255;
  // Table type 40 gives 2 and 1, type 6 gives 12 and none, and an unlisted type leaves both at
  // 255.
  switch (ts->Description()->Tab_Type()) {
    case 2:
    case 19:
    case 40:
      type1 = 2;
      type2 = 1;
      break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 15:
      type1 = 12;
      break;
    case 9:
      type1 = 4;
      break;
    default:
      break;
  }
  build(tree, parentNode, TObjectTypeParamsKind::LocVars, type1, type2, tabDesc, ObjectDescriptor());
}

}  // namespace stavix
