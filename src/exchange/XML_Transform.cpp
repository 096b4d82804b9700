// Producing the XML from a template: the value transforms of the transform
// items, preparing a template, the structure and content passes of a run,
// the node-generating kinds and writing the node tree as an XML document.
#include <libxml/tree.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>
#include <new>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/XML_Templates.h"
#include "maps/TS_EGISConverter.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_TableData.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SVQ_Clausel.h"

namespace stavix {

using namespace Ext_Str;

namespace {

// General format with 12 significant digits, never an exponent, a point as separator.
String CoordText(double v) {
  // Plain notation is kept for coordinates of any size: %g switches to an exponent below 0.0001
  // and from 12 integer digits on, so 0.00001234 comes out as 1.234e-05 and ExpandExponent has to
  // write it out again.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.12g", v);
  String s = FromUtf8(buf);
  if (s.find(u'e') != String::npos || s.find(u'E') != String::npos) s = ExpandExponent(s);
  return s;
}

// Blank text, text that is not a number, infinity and NaN give false. The value may already have
// been overwritten by then, so callers use it only after a true result.
bool ParseReal(const String& text, double& value) {
  const String t = Trim(text);
  if (t.empty()) return false;
  bool ok = false;
  value = TextToFloatCheck(t, ok);
  return ok && std::isfinite(value);
}

// Halves go away from zero: 45.4545 becomes 45.45 and 33.336 becomes 33.34.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }


// Gives the layer variables back as a generator found them: the generator
// sets them for each layer it generates, and the nodes transformed after it
// (the attributes of the enclosing layer among them) see their own values.
class TLayerVarsKeeper {
 public:
  // The whole list is copied here and moved back by the destructor, also when an exception leaves
  // the scope. The variables must therefore outlive the keeper.
  explicit TLayerVarsKeeper(TLTO_CalculatedLocTypeVars& vars) : vars_(vars), saved_(vars.Items) {}
  ~TLayerVarsKeeper() { vars_.Items = std::move(saved_); }
  // Not copyable, since two keepers on the same variables would both write their list back, one of
  // them possibly an older state.
  TLayerVarsKeeper(const TLayerVarsKeeper&) = delete;
  TLayerVarsKeeper& operator=(const TLayerVarsKeeper&) = delete;

 private:
  TLTO_CalculatedLocTypeVars& vars_;
  std::vector<TLTO_CalculatedLocTypeVar> saved_;
};

// The copy gets the type none, so transforming it works on its sub nodes and attributes. With the
// type of the original kept, a generating node would generate again from within its own copy.
StavixPtr<TSClass_XML_Node> CopyOfNode(const TSClass_XML_Node& node) {
  StavixPtr<TS_Stavix> c = node.CreateCopy();
  auto* n = static_cast<TSClass_XML_Node*>(c.release());
  n->TransformItem()->SetTransformType(TTransformItemType::Transform_Nothing);
  return StavixPtr<TSClass_XML_Node>(n);
}

// Appends to parent one copy of the node per layer record, in record order,
// each transformed with its record and the layer variables of its depths
// (from the location's elevation); the variables are given back as found.
void AppendLayerCopies(TSClass_XML_Document& document, TSClass_XML_Node& parent, const TSClass_XML_Node& copy,
                       TSClass_Table& table, const std::vector<TSClass_Record*>& records,
                       const TCallParam& param) {
  // The location object is used without a test here; the callers check LocObj before they come
  // this far.
  TSClass_StavixObject* obj = document.LocObj.get();
  const double elevation = obj->GENDATA_GetElevation();
  // Stands in when the caller hands over no variables. It is declared before the keeper, which
  // must be destroyed first because it writes back into it.
  TLTO_CalculatedLocTypeVars local;
  TLTO_CalculatedLocTypeVars* vars = param.CalcVars ? param.CalcVars : &local;
  const TLayerVarsKeeper keep(*vars);
  for (TSClass_Record* r : records) {
    double top = 0, bottom = 0;
    obj->LAYERS_GetLayerBegEnd(table, *r, top, bottom);
    vars->SetLAYERInfo(top, bottom, elevation, 1.0, 2);
    // Charged before the copy is added: when the limit is exceeded the exception leaves no
    // unaccounted node in the list.
    document.ChargeGeneratedNodes(copy);
    auto* n = static_cast<TSClass_XML_Node*>(parent.XML_Nodes()->AddClassCopyToCollection(copy));
    // The record and its table travel on as parameter, which is what a sub-layer node inside the
    // copy needs to find the components of this layer.
    n->TransformSelf({r, vars, &table});
  }
}

// A temporary table of text fields of width 254.
StavixPtr<TSClass_Table> TempTable(std::initializer_list<const char16_t*> fields, const char16_t* type = u"C") {
  StavixPtr<TSClass_Table> t = TS_Stavix::CreateRoot<TSClass_Table>();
  // A type other than text gets width 10, as the numeric TOURID table of Gen_Piezometers does.
  // Callers address the fields by their order in this list, starting at 0.
  for (const char16_t* f : fields) t->FieldDefs()->AddField(f, type, type[0] == u'C' ? 254 : 10, 0);
  t->FieldDefs()->RenumberFieldCnt();
  return t;
}

// A dictionary that is already at hand is returned directly; otherwise it is requested, but only
// for a registered descriptor. Null covers both a missing registration and an unknown descriptor,
// and the callers test for it.
TSClass_Dictionary* RegisteredDictionary(const String& descriptor) {
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  if (!reg) return nullptr;
  if (TSClass_Dictionary* d = reg->GetDictionaryByDescriptor(descriptor)) return d;
  if (!reg->HasRegistrationItem(descriptor)) return nullptr;
  return reg->NeedStreamDictionary(descriptor);
}

// Visits the code nodes of a SEP3 text in order: visit(info) returns false to stop.
template <class Visit>
void VisitSep3Codes(const String& dictionary, const String& text, Visit&& visit) {
  // The tree is built for this one call and freed with it, so a visitor copies what it wants to
  // keep. Codes the dictionary does not know are visited as well; the visitor has to look at
  // CodeFound.
  StavixPtr<TStavixTreeSEP3> tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
  tree->CreateTreeSEP3(dictionary, TrimRight(text), 0, 0, false);
  for (TSClass_StavixTreeNode* n = tree->Root(); n; n = n->GetNext()) {
    if (TStavixTreeSEP3::IsMarkerNode(n)) continue;
    TSEP3_NodeCodeInfo info;
    if (!tree->GetNodeCodeInfo(n, info)) continue;
    if (!visit(info)) return;
  }
}

}  // namespace

// ------------------------------------------------------------------ value transforms

String TSClass_XML_TransformItem::InternalTransform_Macro(const String& macroText, const String& condition,
                                                          const TCallParam& param) {
  // Works in two passes: with a record, its placeholders are filled first, then the general ones
  // are filled in the outcome. The condition goes through the same translation before it is
  // evaluated. An empty result can thus mean no location object, a condition not met or an empty
  // macro.
  TSClass_StavixObject* obj = LocObj();
  if (!obj) return String();
  auto translate = [&](const String& text) {
    String t = text;
    if (param.Rec) {
      TSClass_TableStructure* structure = param.Rec->TableStructure();
      // A record that cannot name its table structure borrows the one of the table handed along
      // with it.
      if (!structure && param.MasterTab) structure = param.MasterTab->TableStructure();
      t = obj->TRANSLATE_RecordDataExtended(t, param.Rec, structure, param.CalcVars, 0, 1);
    }
    TStavixFieldType type{};
    return obj->TRANSLATE_GeneralDataExtended(t, param.CalcVars, type, String(), 0, 1);
  };
  // An empty condition counts as met. The macro text is translated only after the condition holds.
  if (!condition.empty() && !CalcFormulaCondition(translate(condition))) return String();
  return translate(macroText);
}

// The translated macro text is not the result but the key: what comes back is the target code that
// the code list holds for it.
String TSClass_XML_TransformItem::DoTransform_Simple(const TCallParam& param) {
  TSClass_XML_TransformItem_Simple* s = Simple();
  return s->TransformKeys(InternalTransform_Macro(s->MacroText(), s->MacroCondition(), param));
}

String TSClass_XML_TransformItem::DoTransform_Macro(const TCallParam& param) {
  return InternalTransform_Macro(Macro()->MacroText(), Macro()->MacroCondition(), param);
}

// Tests the record against the conditions and gives the target code of the one whose index the
// clause reports. Without a record, a table structure or any condition the value is empty.
String TSClass_XML_TransformItem::DoTransform_SingleLayerQuery(const TCallParam& param) {
  if (!param.Rec) return String();
  TSClass_TableStructure* structure = param.Rec->TableStructure();
  if (!structure && param.MasterTab) structure = param.MasterTab->TableStructure();
  if (!structure) return String();
  const TSClass_XML_TransformItem_SingleLayerQuerys* conditions = SLQ()->Conditions();
  std::vector<String> defs;
  for (int i = 0; i < conditions->Count(); ++i)
    if (const auto* c = conditions->Item(i)) defs.push_back(c->SingleCondition());
  if (defs.empty()) return String();
  StavixPtr<TSClass_SVQ_Clausel> clause = TS_Stavix::CreateRoot<TSClass_SVQ_Clausel>();
  const int index = clause->ExecuteSingleClausel(*param.Rec, *structure, SLQ()->SourceField(), defs);
  // A negative index gives an empty value and must be caught before it is used as a position in
  // the list.
  if (index < 0 || index >= conditions->Count()) return String();
  return conditions->Item(index)->DestKey();
}

String TSClass_XML_TransformItem::DoTransform_WKTCoords(const TCallParam& param) {
  // Reduces a WKT text to its bare coordinates: "LINESTRING(1 2,3 4)" loses everything up to the
  // bracket, giving "1 2,3 4", and then its comma, giving "1 2 3 4". Text without a bracket is
  // taken whole, and a missing closing bracket means up to the end.
  String text = InternalTransform_Macro(WKTCoords()->MacroText(), String(), param);
  if (text.empty()) return text;
  const size_t open = text.find(u'(');
  if (open == String::npos) {
    text = Trim(text);
  } else {
    const size_t close = text.find(u')', open + 1);
    text = Trim(text.substr(open + 1, close == String::npos ? String::npos : close - open - 1));
  }
  return ReplaceAll(text, u",", u" ");
}

// Translates the settings to two reference system numbers and two or three coordinates, converts
// them and joins them with spaces. Any part that does not translate to a number makes the whole
// value empty, so no partial coordinate is written.
String TSClass_XML_TransformItem_Coord::DoTransform_Coord(const TCallParam& param) {
  // Macros can only be translated by the transform item that owns these settings, because the
  // location object is reached through it.
  auto* owner = ParentStavix ? ParentStavix->As<TSClass_XML_TransformItem>() : nullptr;
  if (!owner) return String();
  auto translate = [&](const String& macro) { return owner->InternalTransform_Macro(macro, String(), param); };
  String sourceText = translate(Macro_SourceEPSG());
  if (!KeyListDescriptor().empty() && !sourceText.empty() && RuntimeNodes) {
    // The binary search relies on the list being ordered by source key, which PrepareRuntimeNodes
    // takes care of. A key without a pair stays as it is, so a text that is already a number needs
    // no entry in the list.
    const String mapped = RuntimeNodes->BinaryTransform(sourceText);
    if (!mapped.empty()) sourceText = mapped;
  }
  int32_t source = 0, dest = 0;
  if (!TryTextToInt(Trim(sourceText), source)) return String();
  if (!TryTextToInt(Trim(translate(Macro_DestEPSG())), dest)) return String();
  double x = 0, y = 0, z = 0;
  if (!ParseReal(translate(Macro_SourceCoordX()), x) || !ParseReal(translate(Macro_SourceCoordY()), y))
    return String();
  // Decided by the macro, not by its translation: a height macro that is set but yields no number
  // empties the whole result instead of dropping the height.
  const bool withZ = !Macro_SourceCoordZ().empty();
  if (withZ && !ParseReal(translate(Macro_SourceCoordZ()), z)) return String();
  TEGISFormatConverter converter;
  double ox = 0, oy = 0, oz = 0;
  // Three numbers are written here even without a height macro; the height then enters the
  // conversion as 0. In the 2D case below the source height is appended unconverted, and only when
  // its macro is set.
  if (ZCoordOption() == TZCOORDOption::zco_Use3D) {
    converter.CoordConvert3D(source, dest, x, y, z, ox, oy, oz);
    return CoordText(ox) + u" " + CoordText(oy) + u" " + CoordText(oz);
  }
  converter.CoordConvert2D(source, dest, x, y, ox, oy);
  String result = CoordText(ox) + u" " + CoordText(oy);
  if (withZ) result += u" " + CoordText(z);
  return result;
}

// Serves the nodes of the content pass. The generating kinds end in the default because they
// create nodes or set the text themselves in DoNodeRoutine.
String TSClass_XML_TransformItem::ValueTransform(const TCallParam& param) {
  switch (TransformType()) {
    case TTransformItemType::Transform_Simple:
      return DoTransform_Simple(param);
    case TTransformItemType::Transform_SingleLayerQuery:
      return DoTransform_SingleLayerQuery(param);
    case TTransformItemType::Transform_Macro:
      return DoTransform_Macro(param);
    case TTransformItemType::Transform_Coord:
      return Coord()->DoTransform_Coord(param);
    case TTransformItemType::Transform_WKTCoords:
      return DoTransform_WKTCoords(param);
    case TTransformItemType::Transform_TreeMatch:
      return TreeMatch()->DoTreeMatch(param);
    default:
      return String();
  }
}

// ------------------------------------------------------------------ tree match

TS_Stavix* TSClass_XML_TransformItem_TreeMatch::CheckDictionary() {
  // Failing to get the dictionary and not having it are treated alike: the exception is swallowed
  // so that the caller sees the one message 8506 with the descriptor.
  TSClass_Dictionary* dictionary = nullptr;
  try {
    dictionary = RegisteredDictionary(DicDescriptor());
  } catch (const std::exception&) {
    dictionary = nullptr;
  }
  if (!dictionary) throw EStavixError::CreateResFmt(8506, {DicDescriptor()});
  // A dictionary whose tree holds nothing below its root cannot give a common parent, which is
  // reported as 8507 instead of yielding empty matches.
  const TSClass_DictionaryTree* tree = dictionary->GetDictionaryTree();
  if (!tree || !tree->RootNode() || tree->RootNode()->ChildNodes()->Count() == 0)
    throw EStavixError::CreateResFmt(
        8507, {dictionary->GetDescription()->DisplayName() + u" [" + DicDescriptor() + u"]"});
  return dictionary;
}

void TSClass_XML_TransformItem_TreeMatch::PrepareTransformItem(bool raise) {
  InitRuntimeTransformNodes(raise);
  // With the raise flag a missing dictionary shows up while preparing. Without it the check comes
  // during the run, and there only for values that give at least two codes.
  if (raise) CheckDictionary();
}

// Splits the translated text, maps each part through the code list and merges the outcome to one
// code. For "a,b,x" with pairs for a and b alone, x is dropped and the result is the nearest
// common parent of the two target codes.
String TSClass_XML_TransformItem_TreeMatch::DoTreeMatch(const TCallParam& param) {
  if (MacroText().empty()) return String();
  auto* owner = ParentStavix ? ParentStavix->As<TSClass_XML_TransformItem>() : nullptr;
  if (!owner) return String();
  const String text = owner->InternalTransform_Macro(MacroText(), String(), param);
  if (text.empty()) return String();
  const String sep = Separator();
  StringList parts;
  // Only the first character of the separator setting counts; a comma is used when the setting is
  // empty.
  SplitByChar(text, sep.empty() ? u',' : sep[0], parts, false, false);
  StringList results;
  for (const String& p : parts)
    if (String t = RuntimeNodes ? RuntimeNodes->TryTransform(p) : String(); !t.empty()) results.push_back(t);
  if (results.empty()) return String();
  // A single code is its own result, so the dictionary is not needed for it.
  if (results.size() == 1) return results[0];
  String result;
  GetSameParent(*CheckDictionary(), results, result);
  return result;
}

void TSClass_XML_TransformItem_TreeMatch::GetSameParent(const TS_Stavix& dictionary, const StringList& codes,
                                                        String& result) {
  // This return comes before the result is cleared, so the caller's text survives with fewer than
  // two codes. After it, an unknown code or the lack of a common parent leaves the result empty.
  if (codes.size() < 2) return;
  result.clear();
  const auto* d = const_cast<TS_Stavix&>(dictionary).As<TSClass_Dictionary>();
  const TSClass_DictionaryTree* tree = d ? d->GetDictionaryTree() : nullptr;
  if (!tree) return;
  const TSClass_DictionaryTreeNode* first = tree->FindNodeByName(codes[0]);
  const TSClass_DictionaryTreeNode* second = tree->FindNodeByName(codes[1]);
  if (!first || !second) return;
  std::vector<String> parents1, parents2;
  first->GetParentNodeNameList(parents1);
  second->GetParentNodeNameList(parents2);
  // The first name of the first list that the second list also holds wins. Lists of C, B, A and D,
  // B, A give B. This is the nearest parent as long as GetParentNodeNameList lists the names from
  // the node upwards.
  for (const String& name : parents1)
    for (const String& other : parents2)
      if (other == name) {
        result = other;
        return;
      }
}

void TSClass_XML_TransformItem_TreeMatch::LoadPossibleDictionaries(StringList& list) {
  list.clear();
  TSClass_DictionaryRegistration* reg = GlobalDictionaryRegistration();
  if (!reg) return;
  TSClass_DictionaryRegistrationItems* items = reg->RegistrationItems();
  for (int i = 0; items && i < items->Count(); ++i) {
    auto* item = items->ObjectAt(i) ? items->ObjectAt(i)->As<TSClass_DictionaryRegistrationItem>() : nullptr;
    if (!item) continue;
    const String descriptor = item->Descriptor();
    // Asks only for dictionaries already at hand, without the request RegisteredDictionary falls
    // back to. The test on the tree is the same as in CheckDictionary, so what is offered here
    // passes there.
    if (TSClass_Dictionary* d = reg->GetDictionaryByDescriptor(descriptor)) {
      if (d->GetDictionaryTree() && d->GetDictionaryTree()->RootNode() &&
          d->GetDictionaryTree()->RootNode()->ChildNodes()->Count() > 0)
        list.push_back(descriptor);
    }
  }
}

// ------------------------------------------------------------------ preparing

int TSClass_XML_Document::TableTypeOf(const String& descriptor) const {
  if (descriptor.empty()) return -1;
  // The definitions of the prepared database come first; those of the location object are asked
  // only when there are none. An exception on that way counts as having no definitions, which
  // callers see as -1.
  TSClass_ObjectTypeDefinitions* defs = Database ? Database->DatabaseOTD() : nullptr;
  if (!defs && LocObj) {
    try {
      defs = LocObj->ObjectTypeDefinitions();
    } catch (const std::exception&) {
      defs = nullptr;
    }
  }
  if (!defs) return -1;
  const TSClass_TableStructure* s = defs->TableStructureByDescriptor(descriptor);
  return s ? s->Description()->Tab_Type() : -1;
}

// Does for one item what must be ready before the run: it fills the code list and registers the
// tables its kind reads. Unknown tables are skipped silently, since TableTypeOf gives -1 for them.
void TSClass_XML_TransformItem::PrepareItem(TSClass_XML_Document& document, bool raise) {
  auto registerMacroTables = [&](const String& text) {
    StringList names;
    ExtractMacroNames(text, names);
    for (const String& n : names) {
      // A name is cut at its first dot, so "TAB.FIELD" asks for the table TAB. Names that are no
      // table at all get -1 and register nothing.
      const size_t dot = n.find(u'.');
      const String table = dot == String::npos ? n : n.substr(0, dot);
      if (const int t = document.TableTypeOf(table); t >= 0) document.RegisterNeededTableType(t);
    }
  };
  switch (TransformType()) {
    case TTransformItemType::Transform_Simple:
      // A list kept inside the template needs no filling; only the linked one is read from the
      // code-list database.
      if (Simple()->UseLinkedDBTable()) Simple()->InitRuntimeTransformNodes(raise);
      if (const int t = document.TableTypeOf(Simple()->SourceTable()); t >= 0) document.RegisterNeededTableType(t);
      break;
    case TTransformItemType::Transform_Table: {
      const TSClass_XML_TransformItem_Table* table = Table();
      // Tables of the object are registered by type, external ones by name. An external table
      // needs a database that really has it, as LoadExternalTables reads by the registered names.
      if (table->SourceTableType() == TSourceTableType::stt_StavixTable) {
        if (const int t = document.TableTypeOf(table->SourceTable()); t >= 0) document.RegisterNeededTableType(t);
      } else if (document.Database && !table->SourceTable().empty() &&
                 document.Database->TableInDBExists(table->SourceTable())) {
        document.RegisterNeededExternalTable(table->SourceTable());
      }
      break;
    }
    case TTransformItemType::Transform_Macro:
      registerMacroTables(Macro()->MacroText());
      registerMacroTables(Macro()->MacroCondition());
      break;
    case TTransformItemType::Transform_LayerGenerator:
      // These are the two table types Gen_Layers tells apart; which one applies is known only when
      // the run finds the table.
      document.RegisterNeededTableType(19);
      document.RegisterNeededTableType(2);
      break;
    case TTransformItemType::Transform_Coord:
      Coord()->InitRuntimeTransformNodes(raise);
      break;
    case TTransformItemType::Transform_ColorSEP3:
      ColorSEP3()->InitRuntimeTransformNodes(raise);
      break;
    case TTransformItemType::Transform_GeneseSEP3:
      GeneseSEP3()->InitRuntimeTransformNodes(raise);
      break;
    case TTransformItemType::Transform_PiezoGenerator:
      for (int t : {3, 4, 5, 6}) document.RegisterNeededTableType(t);
      break;
    case TTransformItemType::Transform_WKTCoords:
      registerMacroTables(WKTCoords()->MacroText());
      break;
    case TTransformItemType::Transform_TreeMatch:
      TreeMatch()->PrepareTransformItem(raise);
      break;
    default:
      break;
  }
}

// Covers the node's own item, then its attributes, then the child nodes recursively, so calling it
// for the root reaches the whole tree. Empty list entries are skipped.
void TSClass_XML_Node::PrepareTransformItems(TSClass_XML_Document& document, bool raise) {
  TransformItem()->PrepareItem(document, raise);
  TSClass_XML_Attributes* attributes = Attributes();
  for (int i = 0; i < attributes->Count(); ++i)
    if (TSClass_XML_Attribute* a = attributes->Item(i)) a->TransformItem()->PrepareItem(document, raise);
  TSClass_XML_Nodes* children = XML_Nodes();
  for (int i = 0; i < children->Count(); ++i)
    if (TSClass_XML_Node* c = children->Item(i)) c->PrepareTransformItems(document, raise);
}

void TSClass_XML_Document::PrepareDocument(bool raise, TPJO_Database* database) {
  if (raise) CheckNames();
  // Stored before the items are prepared, because TableTypeOf and PrepareItem read it. A null or
  // one without definitions ends the preparation here, with the items left unprepared.
  Database = database;
  if (!database || !database->DatabaseOTD()) return;
  if (TSClass_XML_Node* root = RootNode()) root->PrepareTransformItems(*this, raise);
}

void TSClass_XML_Document::PrepareWithDefinitions(bool raise) {
  if (raise) CheckNames();
  if (TSClass_XML_Node* root = RootNode()) root->PrepareTransformItems(*this, raise);
}

// ------------------------------------------------------------------ a run

void TSClass_XML_Document::InitCalcVars() {
  // The two date entries are appended, not replaced. This works because the variables are
  // destroyed at the end of each run, so the next one starts with a new list.
  if (!CalcVars) CalcVars = std::make_unique<TLTO_CalculatedLocTypeVars>();
  const double now = NowDateTime();
  const double day = std::floor(now);
  // The whole days and the fraction of the day are kept apart: 45000.75 is split into 45000 and
  // 0.75.
  CalcVars->Items.push_back({11, IntToStr(int64_t(day))});
  CalcVars->Items.push_back({12, FloatToDotStr(now - day)});
}

// The variables are gone before the handler is called, so it must not rely on them or on a
// parameter still pointing to them. It must not throw either: the call comes from a destructor
// during RunTransformation.
void TSClass_XML_Document::FreeCalcVarsAndFireFinishEvent() {
  CalcVars.reset();
  if (OnTransformationFinished) OnTransformationFinished(*this);
}

void TSClass_XML_Document::LoadExternalTables() {
  if (!LocObj || !Database) return;
  for (const String& name : ExternalTableNames) {
    // A name the location object already knows is left to the object's own table; nothing is read
    // from the database for it.
    if (LocObj->TABLES_FindStructure(name) || LocObj->TABLES_FindTable(name)) continue;
    if (!Database->TableInDBExists(name)) continue;
    // A run-time table of that name; its structure is the one read.
    auto* table =
        static_cast<TSClass_Table*>(LocObj->DataTables()->AddClassToCollection(TSClass_Table::StaticClassInfo()));
    // The name becomes the descriptor of the new table, by which GenerateTable finds it again.
    table->TableStructure()->Description()->SetTab_Desc(name);
    // Limits the rows to those of this location: both the project and the object id must match.
    TSDO_SQLCondition condition = TSDO_SQLCondition::Compare(u"PRJ_ID", u"=", LocObj->ProjectID())
                                      .And(TSDO_SQLCondition::Compare(u"LOCID", u"=", int64_t(LocObj->ObjectID())));
    Database->ReadUnstructuredTableData(name, u"*", condition, String(), false, *table,
                                        {TReadTableContentOption::rtcoo_ExpandStructure});
  }
}

void TSClass_XML_Document::RunTransformation() {
  // Numbers are written with a point by the translations themselves: no
  // process-wide setting is changed for the run.
  struct Finish {
    // Declared ahead of the first step, so the variables are released and the finish handler is
    // called also when one of the steps throws.
    TSClass_XML_Document* d;
    ~Finish() { d->FreeCalcVarsAndFireFinishEvent(); }
  } finish{this};
  // Must come before the parameter is built, which takes the plain pointer to the variables.
  InitCalcVars();
  LoadExternalTables();
  const TCallParam param{nullptr, CalcVars.get(), nullptr};
  if (TSClass_XML_Node* root = RootNode()) {
    // The structure pass has to be first: it expands the table nodes, and the content pass then
    // skips what was already transformed for a record and leaves table nodes alone.
    root->TransformStructure(param);
    root->TransformSelf(param);
  }
}

// ------------------------------------------------------------------ structure pass

bool TSClass_XML_Node::TransformStructure(const TCallParam& param) {
  // True tells the caller that a table node has expanded, so the position in the parent's list
  // must be looked at again. False means the node stays and its children have been scanned.
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj) return false;
  try {
    if (TransformType() == TTransformItemType::Transform_Table && !FGenerated) {
      // Set before generating, so a node that is visited again goes on to its children instead of
      // generating a second time.
      FGenerated = true;
      if (GenerateTable(param)) return true;
    }
    TransformSubStructures(param);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // An error stays with the node it happened in: the message becomes its text, unless it already
    // has one, and the scan of the other nodes goes on. Running out of memory is passed up
    // instead.
    if (NodeText().empty()) SetNodeText(u"Error while transforming xml structure. (" + ExceptionMessage(e) + u")");
  }
  return false;
}

void TSClass_XML_Node::TransformSubStructures(const TCallParam& param) {
  TSClass_XML_Nodes* children = XML_Nodes();
  // Every expansion changes the list from the expanding child on: the scan
  // goes on at that position (the children before it were scanned and an
  // expansion never changes them, so starting again from the first child
  // would give the same tree in quadratic time). A table node generates once
  // per run, so the scan ends.
  for (int i = 0; i < children->Count();) {
    TSClass_XML_Node* child = children->Item(i);
    // With children A, T, B and a table node T that multiplies itself over three records, the
    // copies stand at positions 1 to 3 and B at 4. The index stays at 1, so the copies are scanned
    // for table nodes of their own.
    if (child && child->TransformStructure(param)) continue;
    ++i;
  }
}

bool TSClass_XML_Node::GenerateTable(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  const TSClass_XML_TransformItem_Table* settings = TransformItem()->Table();
  // Turns the table setting into nodes: find the table, narrow it by the condition, then multiply
  // either this node or its children. False means nothing was expanded and the node stays.
  TSClass_Table* table = document->LocObj->TABLES_FindTable(settings->SourceTable());
  // An external table read for the run is a data table of the object whose
  // structure the object type does not know (the shared definitions are not
  // changed for one run).
  if (!table && settings->SourceTableType() == TSourceTableType::stt_ExternalTable)
    table = document->LocObj->DataTables()->FindTableByDescriptor(settings->SourceTable());
  if (!table) return false;
  // The record ids of an object table are its stored RECID values: the
  // generated nodes (and the generator condition) see them as values of the
  // field. An external table keeps its columns as read.
  if (settings->SourceTableType() == TSourceTableType::stt_StavixTable)
    table->TableData()->RecordIDs_ToValues(table->FieldDefs()->FindFieldIndex(u"RECID"));
  StavixPtr<TS_Stavix> reduced;
  const String condition = settings->GeneratorCondition();
  if (!condition.empty()) {
    // The selection drops records, so it runs on a copy; the table of the location object keeps
    // its rows for the other nodes.
    reduced = table->CreateCopy();
    auto* copy = static_cast<TSClass_Table*>(reduced.get());
    // The selection keeps the matching records only.
    copy->TableData()->MakeSelection(*copy->FieldDefs(), condition, u"%", u"_");
    // The copy belongs to the local pointer and ends with this call. That is enough because the
    // generated nodes are transformed with their records inside the two calls below.
    table = copy;
  }
  // An empty table, or a condition no record meets, leaves the node in the tree and lets the scan
  // continue in its children.
  if (table->RecordCount() == 0) return false;
  if (settings->GeneratorType() == TGeneratorType::gt_multiplyMyself)
    MultiplyNode(*table, param, true);
  else
    MultiplySubNodes(*table, param);
  return true;
}

void TSClass_XML_Node::RemoveNode() {
  FWasDeleted = true;
  TSClass_XML_Node* parent = ParentNode();
  // Looked up while the node is still in the list, since the document takes it over further down.
  TSClass_XML_Document* document = Document();
  if (!parent) return;
  TSClass_XML_Nodes* list = parent->XML_Nodes();
  const int index = list->IndexOf(this);
  if (index < 0) return;
  // Takes the node out of the list without freeing it. Methods of this very node are still running
  // when this is called, so it must stay alive; it moves on to the document's list of nodes no
  // longer needed.
  list->AtDelete(index);
  // The node keeps its parent link so that it still finds its document.
  StavixPtr<TS_Stavix> owned(this);
  if (document)
    document->AddNodeToFreeList(std::move(owned));
  else
    owned.reset();
}

void TSClass_XML_Node::MultiplyNode(TSClass_Table& table, const TCallParam& param, bool withRemoval) {
  TSClass_XML_Node* parent = ParentNode();
  TSClass_XML_Document* document = Document();
  if (!parent || !document) return;
  // Copied before the original is removed and before any record is applied, so each generated node
  // starts from the template's state.
  StavixPtr<TSClass_XML_Node> copy = CopyOfNode(*this);
  TSClass_XML_Nodes* list = parent->XML_Nodes();
  int position = list->IndexOf(this);
  // A node that is not in the list has no place of its own; its copies go to the end.
  if (position < 0) position = list->Count();
  if (withRemoval) RemoveNode();
  const int count = table.RecordCount();
  int done = 0;
  // Out of memory, the parent's child nodes are freed. A node multiplied
  // without removal is still among them and its caller goes on with it: it
  // is handed to the document (as removed) before the list is freed.
  auto fail = [&] {
    if (!withRemoval) RemoveNode();
    list->FreeAll();
    document->AddExportError(TExportErrorType::eet_MemoryFail, parent->TagName(),
                             GetMessageFmt(8436, {int32_t(done), int32_t(count)}));
  };
  try {
    // Inserting at a fixed position reverses the order, hence the walk from the last record to the
    // first. For records 0, 1, 2 at position 4, record 2 goes in first and is pushed on by 1 and
    // 0, ending as 0, 1, 2 at 4, 5, 6.
    for (int r = count - 1; r >= 0; --r, ++done) {
      document->ChargeGeneratedNodes(*copy);
      auto* n = static_cast<TSClass_XML_Node*>(list->InsertClassCopyToCollection(position, *copy));
      // Transformed at once, while its record is at hand. The copy is marked as transformed, so
      // the later content pass does not overwrite it without a record.
      n->TransformSelf({table.GetRecord(r), param.CalcVars, &table});
    }
  } catch (const std::bad_alloc&) {
    fail();
  } catch (const EStavixError& e) {
    // Exceeding the node limit is handled like lack of memory; other errors belong to the caller.
    if (e.SDError() != 8436) throw;
    fail();
  }
}

void TSClass_XML_Node::MultiplySubNodes(TSClass_Table& table, const TCallParam& param) {
  TSClass_XML_Nodes* children = XML_Nodes();
  for (int i = 0; i < children->Count(); ++i) {
    TSClass_XML_Node* child = children->Item(i);
    // Only children of the one-to-many relation follow the records; the others stay single.
    if (!child || child->RelationType() != TRelationType::OneToMany) continue;
    StavixPtr<TSClass_XML_Node> copy = CopyOfNode(*child);
    // Unlike elsewhere the copy gets its type back, because it has to work out its own value from
    // its record. It is made before the child is transformed, so it does not inherit the values of
    // record 0.
    copy->TransformItem()->SetTransformType(child->TransformType());
    // The child itself serves the first record and copies are made from the second on. Record 0
    // exists, as GenerateTable returns earlier for an empty table.
    child->TransformSelf({table.GetRecord(0), param.CalcVars, &table});
    for (int r = 1; r < table.RecordCount(); ++r) {
      if (TSClass_XML_Document* d = Document()) d->ChargeGeneratedNodes(*copy);
      auto* n = static_cast<TSClass_XML_Node*>(children->AddClassCopyToCollection(*copy));
      n->TransformSelf({table.GetRecord(r), param.CalcVars, &table});
      ++i;
    }
  }
}

namespace {
// Stops soon after the limit is passed instead of walking a huge tree to its end. The loop
// condition also keeps limit - n from wrapping below zero. With limit 2 and five leaves below the
// node the count ends at 3.
size_t CountNodes(const TSClass_XML_Node& node, size_t limit) {
  size_t n = 1;
  const TSClass_XML_Nodes* children = node.XML_Nodes();
  for (int i = 0; i < children->Count() && n <= limit; ++i)
    if (const TSClass_XML_Node* c = children->Item(i)) n += CountNodes(*c, limit - n);
  return n;
}
}  // namespace

// The sum runs over the whole document and counts the full subtree of each copy. With copies of 10
// nodes, 5000 of them reach 50000 and pass; the next one raises 8436.
void TSClass_XML_Document::ChargeGeneratedNodes(const TSClass_XML_Node& copy) {
  GeneratedNodes += CountNodes(copy, kXMLMaxGeneratedNodes);
  if (GeneratedNodes > kXMLMaxGeneratedNodes)
    throw EStavixError::CreateResFmt(8436, {int32_t(GeneratedNodes), int32_t(kXMLMaxGeneratedNodes)});
}

// ------------------------------------------------------------------ content pass

namespace {
enum class TAfter { Nothing, Attributes, SubNodesAndAttributes };
}  // namespace

void TSClass_XML_Node::TransformSelf(const TCallParam& param) {
  // Generated nodes are transformed as soon as they are added and then met again by the scan of
  // their parent. This return keeps the values of their record.
  if (FWasTransformed) return;
  try {
    // Says what is left to do once the node's own kind has been dealt with; the default is the
    // full work on sub nodes and attributes.
    TAfter after = TAfter::SubNodesAndAttributes;
    switch (TransformType()) {
      case TTransformItemType::Transform_Nothing:
        break;
      case TTransformItemType::Transform_Table:
        // Table nodes were dealt with in the structure pass, so the content pass does no work on
        // them.
        after = TAfter::Nothing;
        break;
      case TTransformItemType::Transform_Simple:
      case TTransformItemType::Transform_SingleLayerQuery:
      case TTransformItemType::Transform_Macro:
      case TTransformItemType::Transform_Coord:
      case TTransformItemType::Transform_WKTCoords:
      case TTransformItemType::Transform_TreeMatch:
        SetNodeText(TransformItem()->ValueTransform(param));
        break;
      case TTransformItemType::Transform_LithoSEP3:
      case TTransformItemType::Transform_LayerGenerator:
      case TTransformItemType::Transform_LithoSachsen:
      case TTransformItemType::Transform_SubLayer:
        // For these kinds the sub nodes are filled in the generated copies. If nothing could be
        // generated and the node is still there, only its attributes are worked on.
        after = TAfter::Attributes;
        DoNodeRoutine(param);
        break;
      default:
        // The colour and genesis kinds merely set the text, so sub nodes and attributes follow as
        // usual. The piezometer kinds take the node out of the tree, which the test below notices.
        DoNodeRoutine(param);
        break;
    }
    // A removed node is no longer written, so filling its content would be wasted work.
    if (!FWasDeleted) {
      if (after == TAfter::SubNodesAndAttributes) TransformSubNodes(param);
      if (after != TAfter::Nothing) TransformAttributes(param);
    }
    FWasTransformed = true;
  } catch (const std::bad_alloc&) {
    // Passed up so that MultiplyNode can free the list it is filling and report the failure.
    throw;
  } catch (const std::exception& e) {
    // Any other error ends at this node: its message becomes the text when there is none yet, and
    // the parent goes on with the next child.
    if (NodeText().empty()) SetNodeText(u"invalid inputdata: (" + ExceptionMessage(e) + u") ");
  }
}

void TSClass_XML_Node::TransformSubNodes(const TCallParam& param) {
  TSClass_XML_Nodes* children = XML_Nodes();
  // The count is read anew in each round because a child may add nodes to this list or leave it.
  // Layer copies are appended at the end, so they are reached later and return at once as already
  // transformed.
  for (int i = 0; i < children->Count();) {
    TSClass_XML_Node* child = children->Item(i);
    if (!child) {
      ++i;
      continue;
    }
    child->TransformSelf(param);
    // A child that removed itself is replaced by what took its place: the same position is visited again.
    if (!child->FWasDeleted) ++i;
  }
}

void TSClass_XML_Node::TransformAttributes(const TCallParam& param) {
  if (FAttributesFinished) return;
  // Set before the work, so the attributes are handled once even if a transform throws halfway.
  FAttributesFinished = true;
  TSClass_XML_Attributes* list = Attributes();
  for (int i = 0; i < list->Count(); ++i) {
    TSClass_XML_Attribute* a = list->Item(i);
    if (!a) continue;
    TSClass_XML_TransformItem* item = a->TransformItem();
    String value;
    // Attributes can be computed by these three kinds; with another kind the static content of the
    // template stays.
    switch (item->TransformType()) {
      case TTransformItemType::Transform_Simple:
        value = item->DoTransform_Simple(param);
        break;
      case TTransformItemType::Transform_Macro:
        value = item->DoTransform_Macro(param);
        break;
      case TTransformItemType::Transform_Coord:
        value = item->Coord()->DoTransform_Coord(param);
        break;
      default:
        break;
    }
    // An empty value does not erase the static content, which therefore serves as a default.
    if (!value.empty()) a->SetContent(value);
  }
  // Attributes still without content are dropped so that no empty ones are written. Going
  // backwards keeps the remaining indexes valid while entries are freed.
  for (int i = list->Count() - 1; i >= 0; --i)
    if (TSClass_XML_Attribute* a = list->Item(i); a && a->Content().empty()) list->AtFree(i);
}

// ------------------------------------------------------------------ node-generating kinds

void TSClass_XML_Node::DoNodeRoutine(const TCallParam& param) {
  switch (TransformType()) {
    case TTransformItemType::Transform_LithoSEP3:
      Gen_LithoSEP3(param);
      break;
    case TTransformItemType::Transform_LayerGenerator:
      Gen_Layers(param);
      break;
    case TTransformItemType::Transform_LithoSachsen:
      Gen_LithoSachsen(param);
      break;
    case TTransformItemType::Transform_SubLayer:
      Gen_SubLayers(param);
      break;
    case TTransformItemType::Transform_ColorSEP3:
      Gen_ColorSEP3(param);
      break;
    case TTransformItemType::Transform_GeneseSEP3:
      Gen_GeneseSEP3(param);
      break;
    case TTransformItemType::Transform_PiezoGenerator:
      Gen_Piezometers(param);
      break;
    case TTransformItemType::Transform_Piezo:
      Gen_Casing(param);
      break;
    default:
      break;
  }
}

void TSClass_XML_Node::GenerateOverLayerTable(TSClass_Table& table, const TCallParam& param) {
  TSClass_XML_Node* parent = ParentNode();
  TSClass_XML_Document* document = Document();
  if (!parent || !document) return;
  // The copy is taken while the node is still untouched by its own attribute pass.
  StavixPtr<TSClass_XML_Node> copy = CopyOfNode(*this);
  std::vector<TSClass_Record*> layers;
  TSClass_TableStructure* s = table.TableStructure();
  const int idFld = s->GetDepthLayerIDFld(), cntFld = s->GetDepthLayerCntFld();
  for (int i = 0; i < table.RecordCount(); ++i) {
    TSClass_Record* r = table.GetRecord(i);
    // Sub-layer records (a count above 0) belong to their layer.
    if (idFld >= 0 && cntFld >= 0 && r->GetValueInt(cntFld) > 0) continue;
    layers.push_back(r);
  }
  // The copies go to the end of the parent's list, not to the place of this node as in
  // MultiplyNode.
  AppendLayerCopies(*document, *parent, *copy, table, layers, param);
  // Comes last: if the copying throws, the node is still in the tree and TransformSelf can put the
  // message into it. With no layers at all the node simply disappears.
  RemoveNode();
}

void TSClass_XML_Node::Gen_Layers(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj) return;
  // The table name comes from the table settings, which this kind shares with the table kind.
  TSClass_Table* table = document->LocObj->TABLES_FindTable(TransformItem()->Table()->SourceTable());
  if (!table) return;
  // A table of type 2 holds the layers itself. For type 19 the macro $INTV$ must translate to a
  // whole number, which selects the temporary table to read. If it does not, or there is no such
  // table, nothing is generated and the node stays.
  if (table->Tab_Type() == 2) {
    GenerateOverLayerTable(*table, param);
  } else if (table->Tab_Type() == 19) {
    int32_t interval = 0;
    if (!TryTextToInt(Trim(TransformItem()->InternalTransform_Macro(u"$INTV$", String(), param)), interval)) return;
    if (TSClass_Table* temp =
            document->LocObj->TABLES_FindTable(TSClass_StavixObject::TTABS_GetTempTabDesc(u"SV_V", interval)))
      GenerateOverLayerTable(*temp, param);
  }
}

// Works inside a copy made for a layer: the parameter then holds the record of the layer and its
// table. The components of that layer each get a copy of this node.
void TSClass_XML_Node::Gen_SubLayers(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  // Without a layer table the node is removed, so the bare template node does not show up in the
  // result.
  if (!param.MasterTab || !param.MasterTab->TableStructure() || !document || !document->LocObj) {
    RemoveNode();
    return;
  }
  TSClass_XML_Node* parent = ParentNode();
  // Copy before removal; the parent is fetched beforehand too, because the copies are added to its
  // list afterwards.
  StavixPtr<TSClass_XML_Node> copy = CopyOfNode(*this);
  RemoveNode();
  if (!parent || !param.Rec) return;
  TSClass_Table& table = *param.MasterTab;
  TSClass_TableStructure* s = table.TableStructure();
  const int idFld = s->GetDepthLayerIDFld(), cntFld = s->GetDepthLayerCntFld();
  if (idFld < 0 || cntFld < 0) return;
  std::vector<TSClass_Record*> components;
  // The components are found by the id value the layer record shares with them. The layer record
  // itself was picked in GenerateOverLayerTable, which passes over records with a count above 0.
  TSClass_StavixObject::LAYERS_GetLayerComponents(table, idFld, param.Rec->GetValueInt(idFld), cntFld, components);
  AppendLayerCopies(*document, *parent, *copy, table, components, param);
}

void TSClass_XML_Node::Gen_Piezometers(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  TSClass_XML_Node* parent = ParentNode();
  if (!document || !document->LocObj || !parent) return;
  TSClass_XML_Nodes* list = parent->XML_Nodes();
  // Remembered before the node leaves the list; the generated nodes take over this place.
  const int position = list->IndexOf(this);
  StavixPtr<TSClass_XML_Node> copy = CopyOfNode(*this);
  RemoveNode();
  TSClass_Tables* categories = document->LocObj->TABLES_CategoryTables();
  if (!categories) return;
  StavixPtr<TSClass_Table> rows = TempTable({u"TOURID"}, u"N");
  // Goes backwards for the same reason as MultiplyNode: each insertion pushes the earlier ones on.
  // With three tables of which the second is empty, 3 and then 1 are inserted, and they end up in
  // the order 1, 3.
  for (int i = categories->Count() - 1; i >= 0; --i) {
    auto* category = categories->ObjectAt(i) ? categories->ObjectAt(i)->As<TSClass_Table>() : nullptr;
    if (!category || category->RecordCount() == 0) continue;
    TSClass_Record* row = rows->AppendRecord();
    // The number is the position in the full list counted from 1, so skipped empty tables leave
    // gaps in it.
    row->SetValueInt(0, i + 1);
    document->ChargeGeneratedNodes(*copy);
    auto* n = static_cast<TSClass_XML_Node*>(list->InsertClassCopyToCollection(position, *copy));
    // The record carries the number while the table is the category table itself, over whose
    // records a casing node inside the copy multiplies.
    n->TransformSelf({row, param.CalcVars, category});
  }
}

void TSClass_XML_Node::Gen_Casing(const TCallParam& param) {
  // The node is kept during the multiplication and removed afterwards, with or without a table. If
  // the multiplication ran out of memory it has already been handed to the document, and the
  // second removal finds it in no list and returns.
  if (param.MasterTab) MultiplyNode(*param.MasterTab, param, false);
  RemoveNode();
}

void TSClass_XML_Node::Gen_LithoSachsen(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj || !param.Rec) return;
  if (!SameText(document->LocObj->ObjectDescriptor(), u"SNUISAG")) return;
  const String pet = param.Rec->GetValue(u"PET1B4");
  if (pet.empty()) return;
  struct Mapping {
    const char16_t* Field;
    double Percentage, From, To;
  };
  // A row has either a fixed percentage or a range; 0 means not given. PET7 thus yields 20, while
  // PET5 yields the range from 30 to 50.
  static const Mapping kMapping[] = {{u"PET5", 0, 30, 50},  {u"PET6", 0, 30, 50}, {u"PET7", 20, 0, 0},
                                     {u"PET16", 20, 0, 0}, {u"PET17", 20, 0, 0}, {u"PET8", 10, 0, 0},
                                     {u"PET18", 10, 0, 0}, {u"PET19", 10, 0, 0}, {u"PET9", 0, 1, 4},
                                     {u"PET20", 0, 1, 4},  {u"PET21", 0, 1, 4}};
  StavixPtr<TSClass_Table> rows = TempTable(
      {u"ROCKNAME", u"PERCENTAGE", u"ROCKCOLOR", u"ROCKCOLORMIXTURE", u"PERCENTAGEFROM", u"PERCENTAGETO"});
  const char16_t first = pet[0], second = pet.size() > 1 ? pet[1] : u'\0';
  // With neither S as first nor V as second character, PET5 alone makes up the whole with 100. For
  // a code such as "SX" or "XV" the mapping is used. A code of one character has a zero as its
  // second.
  if (first != u'S' && second != u'V') {
    const String v = param.Rec->GetValue(u"PET5");
    if (v != u"..") {
      TSClass_Record* row = rows->AppendRecord();
      row->SetValue(0, v);
      row->SetValueReal(1, 100);
    }
  } else {
    for (const Mapping& m : kMapping) {
      // At most nine rows are made although the mapping has more entries, so when nearly all
      // fields are filled the last ones are left out.
      if (rows->RecordCount() >= 9) break;
      const String v = param.Rec->GetValue(m.Field);
      if (v == u"..") continue;
      TSClass_Record* row = rows->AppendRecord();
      row->SetValue(0, v);
      if (m.Percentage > 0) row->SetValueReal(1, m.Percentage);
      if (m.From > 0) row->SetValueReal(4, m.From);
      if (m.To > 0) row->SetValueReal(5, m.To);
    }
  }
  // Each row becomes a copy of this node whose macros read the columns. With no rows the node is
  // removed without replacement.
  MultiplyNode(*rows, param, true);
}

// Splits the SEP3 rock text into main and secondary components, shares 100 percent among them and
// multiplies the node over the result. Without a record, a SEP3 object or the dictionary the node
// stays as it is.
void TSClass_XML_Node::Gen_LithoSEP3(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj || !param.Rec || !document->LocObj->IsSEP3()) return;
  TSClass_Dictionary* dictionary = RegisteredDictionary(u"S3PETRO");
  if (!dictionary) return;
  // An id of 0 means the dictionary has no such type; the tests below then put no code into that
  // group.
  const uint32_t mainType = dictionary->TYPES_GetTypeIDByTypeOption(2);
  const uint32_t secondaryType = dictionary->TYPES_GetTypeIDByTypeOption(7);
  // Codes of these types do not count as secondary components even if they carry the secondary
  // type. Names the dictionary lacks are left out.
  std::vector<uint32_t> excluded;
  for (const char16_t* name : {u"PetN_dif", u"PetN_Z", u"Ergaenz_", u"Spetro_", u"Fossil_", u"Min_"})
    if (const uint32_t id = dictionary->TYPES_GetTypeID(name)) excluded.push_back(id);
  const String text = param.Rec->GetValue(9);
  const String colour = param.Rec->GetValue(11);
  if (text.empty()) return;
  struct Component {
    String Name;
    double Weight = 0, Share = 0;
  };
  std::vector<Component> mains, secondaries;
  VisitSep3Codes(u"S3PETRO", text, [&](const TSEP3_NodeCodeInfo& info) {
    // An unknown code is reported and passed over, and the visit goes on so that the other codes
    // still count.
    if (!info.CodeFound) {
      document->AddExportError(TExportErrorType::eet_Sep3Litho, TagName(),
                               GetMessageFmt(8291, {text, info.TheCode}));
      return true;
    }
    // The number given with a code is its weight; a code without one weighs 3.
    if (secondaryType && info.HasType(secondaryType) && !info.TypeInList(excluded))
      secondaries.push_back({info.TheCode, double(info.Zahl == 0 ? 3 : info.Zahl)});
    if (mainType && info.HasType(mainType)) mains.push_back({info.TheCode});
    return true;
  });
  const double an = double(secondaries.size()), ah = double(mains.size());
  // Shares are worked out relative to main components, so secondary ones alone are an error.
  // TransformSelf catches it and shows it as the text of the node.
  if (ah == 0 && an > 0)
    throw EStavixError::CreateStr(u"internal Error: 5253/210111    AN=" + IntToStr(int64_t(an)) + u"AH=" +
                                  IntToStr(int64_t(ah)));
  double secondarySum = 0;
  for (Component& c : secondaries) {
    // One main component and secondary ones of weight 3 and 5 give a base of 100 / (1.2 + 2) =
    // 31.25. The shares are 31.25 * 3 / 5 = 18.75 and 31.25, which leaves 50 for the main
    // component.
    c.Share = Round2(100.0 / (ah * 1.2 + an) * c.Weight / 5.0);
    secondarySum += c.Share;
  }
  // Main components split the rest evenly. As each share is rounded, the sum can miss 100
  // slightly: three of them alone get 33.33 each, together 99.99.
  for (Component& c : mains) c.Share = Round2((an > 0 ? 100.0 - secondarySum : 100.0) / ah);
  // The same columns in the same order as in Gen_LithoSachsen, so one set of macros fits both
  // kinds. The rows list the main components first.
  StavixPtr<TSClass_Table> rows = TempTable(
      {u"ROCKNAME", u"PERCENTAGE", u"ROCKCOLOR", u"ROCKCOLORMIXTURE", u"PERCENTAGEFROM", u"PERCENTAGETO"});
  for (const auto* group : {&mains, &secondaries})
    for (const Component& c : *group) {
      TSClass_Record* row = rows->AppendRecord();
      row->SetValue(0, c.Name);
      row->SetValueReal(1, c.Share);
      row->SetValue(2, colour);
    }
  MultiplyNode(*rows, param, true);
}

namespace {
// The first translation of a code of the SEP3 text through the node's code list.
void Sep3Translate(TSClass_XML_Node& node, TSClass_XML_Document& document, const String& dictionaryName,
                   const String& text, uint32_t requiredType, TExportErrorType errorType,
                   TSClass_XML_TransformNodes* list) {
  String found;
  VisitSep3Codes(dictionaryName, text, [&](const TSEP3_NodeCodeInfo& info) {
    if (!info.CodeFound) {
      document.AddExportError(errorType, node.TagName(), GetMessageFmt(8291, {text, info.TheCode}));
      return true;
    }
    // A required type of 0 accepts codes of any type.
    if (requiredType && !info.HasType(requiredType)) return true;
    found = list ? list->TryTransform(info.TheCode) : String();
    // Goes on as long as nothing was translated, so the first code with a pair in the list decides
    // the text.
    return found.empty();
  });
  if (!found.empty())
    node.SetNodeText(found);
  else if (list)
    list->FreeAll();
}
}  // namespace

void TSClass_XML_Node::Gen_ColorSEP3(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj || !param.Rec || !document->LocObj->IsSEP3()) return;
  TSClass_Dictionary* dictionary = RegisteredDictionary(u"S3FARBE");
  if (!dictionary) return;
  const String text = param.Rec->GetValue(2);
  if (text.empty()) return;
  TSClass_XML_TransformItem_ColorSEP3* settings = TransformItem()->ColorSEP3();
  // The target setting selects which type of colour code counts; codes of other types in the same
  // text are ignored.
  const uint32_t type = dictionary->TYPES_GetTypeID(
      settings->Target() == TSEP3ColorTarget::s3ct_Color ? u"Farbe_G" : u"Farbe_rein");
  // A dictionary without the type has no code of it: nothing is translated.
  if (!type) {
    settings->RuntimeNodes->FreeAll();
    return;
  }
  Sep3Translate(*this, *document, u"S3FARBE", text, type, TExportErrorType::eet_Sep3Farbe,
                settings->RuntimeNodes.get());
}

void TSClass_XML_Node::Gen_GeneseSEP3(const TCallParam& param) {
  TSClass_XML_Document* document = Document();
  if (!document || !document->LocObj || !param.Rec || !document->LocObj->IsSEP3()) return;
  // The dictionary is only checked for being available here; the visit gets it by name.
  if (!RegisteredDictionary(u"S3GENES")) return;
  Sep3Translate(*this, *document, u"S3GENES", param.Rec->GetValue(10), 0, TExportErrorType::eet_Sep3Genese,
                TransformItem()->GeneseSEP3()->RuntimeNodes.get());
}

// ------------------------------------------------------------------ writing

namespace {

// The pointer is good only as long as the string lives. Temporaries in the calls below last until
// the call returns, and libxml2 makes its own copy of names and contents.
const xmlChar* XC(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }

// Children are counted, not examined: a node whose children are all empty themselves is still
// written, as an empty element.
bool NodeWritten(const TSClass_XML_Node& node) {
  return !node.NodeText().empty() || node.Attributes()->Count() > 0 || node.XML_Nodes()->Count() > 0;
}

// Whether XML 1.0 can carry the UTF-16 code unit: every character but the
// C0 controls other than tab, line feed and carriage return, and U+FFFE and
// U+FFFF (surrogates pass: the UTF-8 conversion pairs them or writes U+FFFD).
bool XMLCarries(char16_t c) {
  if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
  return c != 0xFFFE && c != 0xFFFF;
}

// Raises 61731 for the first character of the node's text or attribute
// value that XML 1.0 cannot carry: a document is never written malformed.
void CheckContent(const TSClass_XML_Node& node, const String& text) {
  for (const char16_t c : text) {
    if (XMLCarries(c)) continue;
    char hex[8];
    // Four hexadecimal digits, so the control character 0x0B is reported as 000B.
    std::snprintf(hex, sizeof hex, "%04X", unsigned(c));
    throw EStavixError::CreateResFmt(kXMLMsgCharacterNotInXML, {node.TagName(), FromUtf8(hex)});
  }
}

// Repeats the check of CheckNames while writing, because a document can be prepared without the
// raise flag.
void CheckName(const TSClass_XML_Document& document, const String& name) {
  if (!IsXMLName(name)) throw EStavixError::CreateResFmt(kXMLMsgNotAnXMLName, {document.DisplayName(), name});
}

// Ownership of an element until it is linked into the tree.
using ElementPtr = std::unique_ptr<xmlNode, void (*)(xmlNode*)>;

ElementPtr WriteNode(xmlDoc* doc, const TSClass_XML_Document& document, const TSClass_XML_Node& node, int depth) {
  // The root has depth 0, so depths 0 to 200 are written. What lies deeper is left out: the caller
  // gets an empty pointer and adds nothing.
  if (depth > kXMLMaxTemplateDepth) return ElementPtr(nullptr, xmlFreeNode);
  CheckName(document, node.TagName());
  ElementPtr e(xmlNewDocNode(doc, nullptr, XC(ToUtf8(node.TagName())), nullptr), xmlFreeNode);
  if (!e) throw std::bad_alloc();
  if (!node.NodeText().empty()) {
    CheckContent(node, node.NodeText());
    // The text is added as a node of its own, which libxml2 escapes when writing. Passed as
    // content of the new element it would be parsed for entity references.
    xmlNode* t = xmlNewDocText(doc, XC(ToUtf8(node.NodeText())));
    if (!t) throw std::bad_alloc();
    xmlAddChild(e.get(), t);
  }
  const TSClass_XML_Attributes* attributes = node.Attributes();
  for (int i = 0; i < attributes->Count(); ++i)
    if (const TSClass_XML_Attribute* a = attributes->Item(i)) {
      CheckName(document, a->Name());
      CheckContent(node, a->Content());
      // Setting a name a second time replaces the first value, so with duplicate attributes the
      // last one counts and the element stays well-formed.
      if (!xmlSetProp(e.get(), XC(ToUtf8(a->Name())), XC(ToUtf8(a->Content())))) throw std::bad_alloc();
    }
  const TSClass_XML_Nodes* children = node.XML_Nodes();
  // A child changes owner only when it is linked in. If a check throws deeper down, the pointers
  // on the way up free what was built so far.
  for (int i = 0; i < children->Count(); ++i)
    if (const TSClass_XML_Node* c = children->Item(i); c && NodeWritten(*c))
      if (ElementPtr ce = WriteNode(doc, document, *c, depth + 1)) xmlAddChild(e.get(), ce.release());
  return e;
}

std::string DumpNodes(const TSClass_XML_Document& document, const char* encoding) {
  // Owns the whole tree once the root is attached, so an exception while dumping frees it
  // completely.
  std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlNewDoc(XC("1.0")), xmlFreeDoc);
  if (!doc) throw std::bad_alloc();
  // The root element is written even without content: a document without
  // one would not be well-formed.
  if (const TSClass_XML_Node* root = document.RootNode())
    xmlDocSetRootElement(doc.get(), WriteNode(doc.get(), document, *root, 0).release());
  xmlChar* mem = nullptr;
  int len = 0;
  // The final argument asks for indented output in both calls; without an encoding the declaration
  // names none.
  if (encoding)
    xmlDocDumpFormatMemoryEnc(doc.get(), &mem, &len, encoding, 1);
  else
    xmlDocDumpFormatMemory(doc.get(), &mem, &len, 1);
  if (!mem) throw std::bad_alloc();
  // Copied first, since the buffer belongs to libxml2 and has to go back through its own xmlFree.
  std::string out(reinterpret_cast<const char*>(mem), size_t(len));
  xmlFree(mem);
  return out;
}

}  // namespace

std::string TSClass_XML_Document::WriteXML() const { return DumpNodes(*this, "UTF-8"); }

String TSClass_XML_Document::WriteXMLText() const { return FromUtf8(DumpNodes(*this, nullptr)); }

}  // namespace stavix
