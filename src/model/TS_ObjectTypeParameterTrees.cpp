// Parameter trees and name lists of a schema, and the browser over the
// LTPDEF.SYS files of an installation source.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TSE_ViewHandlers.h"
#include "core/TS_StringList.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_ObjectTypeInstallation.h"
#include "model/TS_ObjectTypeListViews.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"

namespace stavix {

namespace {

// Shared by the field nodes and by the variable nodes of the CALCPARS group, so a change here
// alters both.
constexpr int32_t kFieldImage = 110;

bool Has(TLTO_BuildFieldListOptions options, TLTO_BuildFieldListOption o) { return (options & LBOpt(o)) != 0; }

std::vector<String> SplitComma(StringView text) {
  std::vector<String> parts;
  Ext_Str::SplitByChar(text, u',', parts, true, true);
  return parts;
}

// "Name [DESC]": the text before "[" (trimmed) and the text inside the last
// brackets, as a name may hold brackets of its own ("Depth [m] [DEPTH]").
void SplitNameDescriptor(const String& line, String& name, String& descriptor) {
  // A line without any "[" becomes the name as a whole and leaves the descriptor empty, so a
  // caller must be ready for a node or an entry with an empty descriptor.
  const size_t open = line.find(u'[');
  if (open == String::npos) {
    name = Ext_Str::Trim(line);
    descriptor.clear();
    return;
  }
  name = Ext_Str::Trim(StringView(line).substr(0, open));
  descriptor = Ext_Str::ExtractBracketed(line, u'[', u']');
}

// A std::set with this order treats two texts that CompareText finds equal as one, so it removes
// duplicates as well as sorting.
struct TextLess {
  bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};

}  // namespace

// ----------------------------------------------------------------- entries

TObjectTypeEntry* TObjectTypeEntries::Add(std::unique_ptr<TObjectTypeEntry> entry) {
  // The list owns the entry. The returned pointer stays good while the list grows, since growth
  // moves the unique_ptrs and not the entries; BuildObjectTypesTV relies on this when it hangs the
  // pointers on tree nodes.
  items_.push_back(std::move(entry));
  return items_.back().get();
}

// The same descriptor can come from several LTPDEF.SYS files; the entry added first wins. Gives
// null when there is no match.
TObjectTypeEntry* TObjectTypeEntries::FindEntry(StringView descriptor) const {
  for (const auto& e : items_)
    if (SameText(e->LTPDesc, descriptor)) return e.get();
  return nullptr;
}

// ----------------------------------------------------------------- name lists

void TSClass_ObjectTypeDefinitions::GetObjectTypeNames(TStringObjectList& list, int32_t spezType1,
                                                       int32_t spezType2, StringView onlyThisTypes) const {
  // "$SLQTYPES" is a keyword that selects by IsLayerStandardObjectType; other texts are read as a
  // comma-separated list of descriptors.
  const bool slqTypes = SameText(onlyThisTypes, u"$SLQTYPES");
  // Any other non-empty selection filters, also one that names no type.
  const bool byList = !slqTypes && !onlyThisTypes.empty();
  std::vector<String> only;
  if (byList) only = SplitComma(UpperCaseAscii(onlyThisTypes));
  // Held over the whole loop, so that the count and the indexes refer to the same state of the
  // object types.
  SchemaReadLock lock(*this);
  for (int i = 0; i < ObjectTypes()->Count(); ++i) {
    TSClass_ObjectType* t = ObjectTypes()->ObjectType(i);
    // -1 switches a filter off. With both set, a type must have both options, not just one of
    // them.
    if (spezType1 != -1 && !t->Option(spezType1)) continue;
    if (spezType2 != -1 && !t->Option(spezType2)) continue;
    if (slqTypes && !Ext_Str::IsLayerStandardObjectType(t->Descriptor())) continue;
    if (byList &&
        std::none_of(only.begin(), only.end(), [&](const String& d) { return SameText(d, t->Descriptor()); }))
      continue;
    // SplitNameDescriptor takes this "Name [DESC]" form apart again, so the two must change
    // together. The pointer beside the text still belongs to the schema and must not be used after
    // the schema is gone.
    list.emplace_back(t->DisplayNameUILocalized() + u" [" + t->Descriptor() + u"]", t);
  }
}

void ListViewUI_SetDescItems(TSE_CustomListViewHandler& handler,
                             const std::vector<std::pair<String, TS_Stavix*>>& lines) {
  handler.BeginUpdate();
  // Ends the update in a destructor, so BeginUpdate gets its counterpart even when Clear or
  // AddDescItems throws.
  struct EndUpdate {
    TSE_CustomListViewHandler& h;
    ~EndUpdate() { h.EndUpdate(); }
  } end{handler};
  handler.Clear();
  handler.AddDescItems(lines);
}

void ListViewUI_GetObjectTypeNames(const TSClass_ObjectTypeDefinitions& schema, TSE_CustomListViewHandler& handler,
                                   int32_t spezType1, int32_t spezType2, StringView onlyThisTypes) {
  TStringObjectList list;
  schema.GetObjectTypeNames(list, spezType1, spezType2, onlyThisTypes);
  // GetObjectTypeNames delivers schema order, so sorting is done here. Being stable, the sort
  // leaves lines that compare equal in schema order.
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  ListViewUI_SetDescItems(handler, list);
}

// Counts by building the name list, so the count follows the same -1 and both-options rules as the
// list itself. The empty selection leaves the descriptor filter off.
int TSClass_ObjectTypeDefinitions::CountObjectTypes(int32_t spezType1, int32_t spezType2) const {
  TStringObjectList list;
  GetObjectTypeNames(list, spezType1, spezType2, StringView());
  return int(list.size());
}

bool TSClass_ObjectTypeDefinitions::HasSLQTypes() const {
  SchemaReadLock lock(*this);
  // Stops at the first hit and builds no display names, unlike HasLayerQueryObjectTypes, which
  // fills a whole list to learn whether it is empty.
  for (int i = 0; i < ObjectTypes()->Count(); ++i)
    if (Ext_Str::IsLayerStandardObjectType(ObjectTypes()->ObjectType(i)->Descriptor())) return true;
  return false;
}

bool TSClass_ObjectTypeDefinitions::HasLayerQueryObjectTypes() const {
  TStringObjectList list;
  GetObjectTypeNames(list, u"$SLQTYPES");
  return !list.empty();
}

String TSClass_ObjectTypeDefinitions::GetLayerQueryTableDescriptor(StringView objectTypeDescriptor) const {
  // A ground description structure takes precedence; the candidate tables are searched only when
  // the type has none.
  String ground = GetObjectGroundDescriptionStructureDescriptor(objectTypeDescriptor);
  if (!ground.empty()) return ground;
  std::vector<TSClass_TableStructure*> structures;
  if (!Candidates(objectTypeDescriptor, structures)) return String();
  // The first fitting candidate wins, so the order in which Candidates supplies the structures
  // decides between several. A table must have type 2 or 19 and also form a template pair with the
  // object type.
  for (TSClass_TableStructure* s : structures) {
    const TSClass_TableDescription* d = s->Description();
    if ((d->Tab_Type() == 2 || d->Tab_Type() == 19) &&
        Ext_Str::IsLayerTemplatePair(objectTypeDescriptor, d->Tab_Desc()))
      return d->Tab_Desc();
  }
  return String();
}

TSClass_TableStructure* TSClass_ObjectTypeDefinitions::GetLayerQueryTableStructure(
    StringView objectTypeDescriptor) const {
  const String desc = GetLayerQueryTableDescriptor(objectTypeDescriptor);
  // An empty descriptor means that no layer query table was found; it becomes null here without a
  // lookup, and callers have to test for it.
  return desc.empty() ? nullptr : TableStructureByDescriptor(desc);
}

void TSClass_ObjectTypeDefinitions::GetLayerQueryFields(std::vector<String>& list) const {
  // Results are appended to the caller's list, which is neither cleared nor sorted, and names that
  // occur for several types stay in it repeatedly.
  TStringObjectList types;
  GetObjectTypeNames(types, u"$SLQTYPES");
  for (const auto& [line, obj] : types) {
    // The cast holds because GetObjectTypeNames stores nothing but TSClass_ObjectType pointers
    // beside its lines.
    const String typeDesc = static_cast<TSClass_ObjectType*>(obj)->Descriptor();
    TSClass_TableStructure* s = GetLayerQueryTableStructure(typeDesc);
    if (!s) continue;
    if (s->Description()->IsObjectGroundDescription()) {
      // a missing configuration is reported (5811) by its loader and skipped
      std::vector<String> names;
      // The hook is optional: when it is not installed, ground description types add no names.
      // They never fall through to the field definitions below.
      const auto& hook = ObjectTypeInstallServices().LayerQueryVariableNames;
      if (hook && hook(s->Description()->Tab_Desc(), names)) list.insert(list.end(), names.begin(), names.end());
      continue;
    }
    std::vector<TFieldNameEntry> fields;
    s->FieldDefs()->GetFieldNamesExt(fields, LBOpt(lbtvo_DictionaryFieldsOnly), typeDesc, 2, -1);
    for (const TFieldNameEntry& f : fields) list.push_back(f.Text);
  }
}

String TSClass_ObjectTypeDefinitions::GetHExtHint() const {
  String text;
  SchemaReadLock lock(*this);
  for (int i = 0; i < TableStructures()->Count(); ++i) {
    TSClass_TableStructure* s = TableStructures()->Structure(i);
    const TSClass_TableDescription* d = s->Description();
    // Two conditions must hold: table type 16 and the checked mark on the structure.
    if (d->Tab_Type() != 16 || !s->ObjectTypeStructureChecked) continue;
    const String name = d->DisplayNameIPLocalized();
    // A main table goes to the front and the others to the end. With A, main table M and B in this
    // order, the text grows from "A" to "M, A" and then "M, A, B", one name per line.
    if (d->IsMainTab())
      text = text.empty() ? name : name + u"\r\n" + text;
    else
      text = text.empty() ? name : text + u"\r\n" + name;
  }
  // Message 2299 stands in when no structure qualified, so the hint falls back to a fixed text.
  return text.empty() ? GetMessage(2299) : text;
}

// ----------------------------------------------------------------- parameter trees

void TSClass_ObjectTypeDefinitions::BuildObjectTypeParameters(TSClass_StavixTree& tree,
                                                              TSClass_StavixTreeNode* parentNode,
                                                              StringView objectTypeDesc, StringView tabDesc,
                                                              int32_t vType1, int32_t vType2,
                                                              TLTO_BuildFieldListOptions options,
                                                              const String& specialPrefix) const {
  // Here -1 matches nothing, the reverse of GetObjectTypeNames, where -1 lets everything pass.
  // With both types at -1 no variable is taken by its type.
  auto varMatches = [&](const TSClass_ObjectTypeVar& v) {
    return (vType1 != -1 && v.VarType() == vType1) || (vType2 != -1 && v.VarType() == vType2);
  };
  // Field nodes of one structure under a node.
  auto addFields = [&](TSClass_TableStructure* s, TSClass_StavixTreeNode* under, bool headData) {
    const String desc = s->Description()->Tab_Desc();
    String prefix = specialPrefix;
    // The table part is joined to specialPrefix without a separator: "X_" and table G1SAMPLE give
    // "X_G1SAMPLE", while head data gives "X_LOCREGHD" whichever table the fields come from.
    if (Has(options, lbtvo_AppendTabDesc)) prefix += headData ? String(u"LOCREGHD") : desc;
    std::vector<TFieldNameEntry> fields;
    s->FieldDefs()->GetFieldNamesExt(fields, options, prefix, 2, -1);
    // Fields, variables and the extra entries below all pass through this set, so the nodes come
    // out in one text order without repeats. The set lives for one call, so this works table by
    // table, also under the shared LOCREGHD group.
    std::set<String, TextLess> lines;
    for (const TFieldNameEntry& f : fields) lines.insert(f.Text);
    if (Has(options, lbtvo_AddTableLocvars)) {
      SchemaReadLock lock(*this);
      for (int i = 0; i < ObjectTypes()->Count(); ++i) {
        TSClass_ObjectType* t = ObjectTypes()->ObjectType(i);
        // An empty object type descriptor takes in the matching variables of all object types.
        if (!objectTypeDesc.empty() && !SameText(t->Descriptor(), objectTypeDesc)) continue;
        TSClass_ObjectTypeVars* vars = t->ObjectTypeVars();
        // An object type may have no variable list; the null test in the loop condition covers
        // that.
        for (int k = 0; vars && k < vars->Count(); ++k)
          if (varMatches(*vars->Var(k))) lines.insert(vars->Var(k)->ParameterListName());
      }
    }
    if (Has(options, lbtvo_AddBegOffsetField)) {
      auto add = [&](const String& name, const String& descriptor) {
        // The "-}   " mark takes part in the sorting and stays in the node text, because
        // SplitNameDescriptor cuts only at the bracket. The descriptor in brackets ends up as the
        // node's descriptor.
        lines.insert(u"-}   " + name + u" [" + descriptor + u"]");
      };
      add(GetMessage(5986), u"___:%BEG+OFF");
      // Only the G1SAMPLE table gets the ground entries. Their texts share the base message 5985
      // and differ by the appended message, while the descriptors are fixed.
      if (SameText(desc, u"G1SAMPLE")) {
        const String ground = GetMessage(5985);
        add(ground, u"%GEOLDESC");
        add(ground + u" " + GetMessage(1149), u"%GEOLDESC_FROM");
        add(ground + u" " + GetMessage(1150), u"%GEOLDESC_TO");
        add(ground + u" " + GetMessage(5984), u"%GEOLDESC_GROUNDUNIT");
        // The translation-style field names of the object type's configuration.
        if (const auto& hook = ObjectTypeInstallServices().StyleFieldNames)
          for (const String& n : hook(String(objectTypeDesc))) lines.insert(n);
      }
    }
    // Nodes are created only now, after all sources have been merged. They carry no object, so the
    // descriptor is what identifies a field.
    for (const String& line : lines) {
      String name, descriptor;
      SplitNameDescriptor(line, name, descriptor);
      tree.AddNameDescriptorNode(under, name, nullptr, kFieldImage, descriptor);
    }
  };
  // Unlike its field nodes, the table node carries the structure as its object.
  auto addTable = [&](TSClass_TableStructure* s) {
    TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(parentNode, s->Description()->DisplayNameUILocalized(),
                                                               s, s->GetClassImageIndex(), s->Description()->Tab_Desc());
    addFields(s, node, false);
  };

  // Needs a table descriptor as well as the option; a table that is not found adds no node and
  // raises no error.
  if (Has(options, lbtvo_addsingletable) && !tabDesc.empty())
    if (TSClass_TableStructure* s = TableStructureByDescriptorExt(tabDesc, objectTypeDesc)) addTable(s);
  // Fetched once for both head table options, which then apply the same ObjectTypeStructureOK(1)
  // test, so the separate nodes and the summary cover the same tables.
  std::vector<TSClass_TableStructure*> structures;
  if (Has(options, lbtvo_addallheadtables) || Has(options, lbtvo_addsummaryheadtable))
    Candidates(objectTypeDesc, structures);
  if (Has(options, lbtvo_addallheadtables))
    for (TSClass_TableStructure* s : structures)
      if (s->ObjectTypeStructureOK(1)) addTable(s);
  if (Has(options, lbtvo_addsummaryheadtable)) {
    // Added before the loop, so the group appears even when no table passes the test.
    TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(parentNode, 3318, nullptr, 34, u"LOCREGHD");
    for (TSClass_TableStructure* s : structures)
      if (s->ObjectTypeStructureOK(1)) addFields(s, group, true);
  }
  if (Has(options, lbtvo_locvars)) {
    TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(parentNode, 3308, nullptr, 46, u"CALCPARS");
    TSClass_ObjectTypeVars* vars = FindObjectTypeVars(objectTypeDesc);
    std::vector<TSClass_ObjectTypeVar*> taken;
    std::set<String, TextLess> seen;
    // With lbtvo_slqlocvars a variable is chosen by its value being in this list, and vType1 and
    // vType2 are not looked at.
    static const int32_t kSLQValues[] = {2, 15, 16, 17, 18, 36, 37, 38};
    for (int k = 0; vars && k < vars->Count(); ++k) {
      TSClass_ObjectTypeVar* v = vars->Var(k);
      const bool take = Has(options, lbtvo_slqlocvars)
                            ? std::find(std::begin(kSLQValues), std::end(kSLQValues), v->VarValueInt()) !=
                                  std::end(kSLQValues)
                            : varMatches(*v);
      // The order of the two tests matters: a name is recorded only for a variable that is taken,
      // so a rejected one cannot block a later variable of the same name. Among taken ones the
      // first wins.
      if (take && seen.insert(v->ParameterListName()).second) taken.push_back(v);
    }
    std::sort(taken.begin(), taken.end(), [](const TSClass_ObjectTypeVar* a, const TSClass_ObjectTypeVar* b) {
      return CompareText(a->ParameterListName(), b->ParameterListName()) < 0;
    });
    // The descriptor gets a leading "%", so a variable DEPTH becomes "%DEPTH", and the node keeps
    // the variable as its object.
    for (TSClass_ObjectTypeVar* v : taken)
      tree.AddNameDescriptorNode(group, v->DisplayNameUILocalized(), v, kFieldImage, u"%" + v->Descriptor());
  }
}

String TSClass_ObjectTypeDefinitions::BuildInvTypeParameters(TSClass_StavixTree& tree, StringView objectTypeDesc,
                                                             int actINVType,
                                                             TLTO_BuildFieldListOptions options) const {
  // An empty result means that no table structure exists for this investigation type. Otherwise
  // the type text is returned, whether or not any nodes were added.
  TSClass_TableStructure* s = TableStructureByType(actINVType, false, objectTypeDesc);
  if (!s) return String();
  const String invType = s->Description()->Tab_InvestigationType();
  if (!Has(options, lbtvo_AddInvTables)) return invType;
  // Leaves either this one bit or zero, so the caller's wish is passed on without its other
  // options.
  const TLTO_BuildFieldListOptions tableLocvars = options & LBOpt(lbtvo_AddTableLocvars);
  const TLTO_BuildFieldListOptions headTables =
      LBOpt(lbtvo_addallheadtables) | LBOpt(lbtvo_addsummaryheadtable) | LBOpt(lbtvo_AppendTabDesc);
  switch (actINVType) {
    case 1:
      // Two calls keep lbtvo_AppendTabDesc away from the single tables: their fields get no table
      // prefix, and only the summary group uses LOCREGHD. The combined headTables options used for
      // types 8 and 9 apply the prefix to both.
      BuildObjectTypeParameters(tree, nullptr, objectTypeDesc, {}, -1, -1, LBOpt(lbtvo_addallheadtables), String());
      BuildObjectTypeParameters(tree, nullptr, objectTypeDesc, {}, -1, -1,
                                LBOpt(lbtvo_addsummaryheadtable) | LBOpt(lbtvo_AppendTabDesc), String());
      break;
    case 8:
    case 9: {
      const bool samples = actINVType == 9;
      TLTO_BuildFieldListOptions single = LBOpt(lbtvo_addsingletable) | tableLocvars;
      if (samples) single |= LBOpt(lbtvo_AddBegOffsetField);
      // Variable type 4 goes with samples (9) and 12 with type 8. It has an effect only when
      // tableLocvars is set, since single does not contain lbtvo_locvars. Samples also get the
      // offset entries.
      BuildObjectTypeParameters(tree, nullptr, objectTypeDesc, s->Description()->Tab_Desc(), samples ? 4 : 12, -1,
                                single, String());
      if (Has(options, lbtvo_AddHeadTablesForPRBAndFil))
        BuildObjectTypeParameters(tree, nullptr, objectTypeDesc, {}, -1, -1, headTables, String());
      break;
    }
    // Other investigation types add no nodes but still return their type text.
    default:
      break;
  }
  return invType;
}

void TSClass_ObjectTypeDefinitions::DisplayDependencies(StringView objectTypeDescriptor,
                                                        TSClass_StavixTree& tree) const {
  // An unknown object type leaves the tree untouched. For a known one, the root and its three
  // group nodes appear even when they stay empty.
  TSClass_ObjectType* t = FindObjectType(objectTypeDescriptor, false);
  if (!t) return;
  const auto& hooks = ObjectTypeInstallServices();
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, t->DisplayNameUILocalized(), t, 171);
  TSClass_StavixTreeNode* dicNode = tree.AddNameNode(root, GetMessage(1781), nullptr, 168);
  TSortedNames dics;
  BuildDictionaryList(objectTypeDescriptor, false, {}, {}, dics, nullptr);
  std::vector<std::pair<String, String>> known;
  for (const String& d : dics) {
    String name;
    // A dictionary is shown only if the hook is installed and supplies a display name; the others
    // are left out.
    if (hooks.DictionaryDisplayName && hooks.DictionaryDisplayName(d, name)) known.emplace_back(name, d);
  }
  auto addSorted = [&](TSClass_StavixTreeNode* under, std::vector<std::pair<String, String>>& items, int32_t image) {
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    // std::unique removes only neighbours, so the sort has to come first. Entries are compared by
    // display name alone: two descriptors with the same name give one node.
    items.erase(std::unique(items.begin(), items.end(),
                            [](const auto& a, const auto& b) { return SameText(a.first, b.first); }),
                items.end());
    for (const auto& [name, desc] : items) tree.AddNameDescriptorNode(under, name, nullptr, image, desc);
  };
  addSorted(dicNode, known, 169);
  TSClass_StavixTreeNode* maskNode = tree.AddNameNode(root, GetMessage(4130), nullptr, 107);
  std::vector<std::pair<String, String>> masks;
  if (hooks.ObjectTypeMaskList)
    for (const String& m : hooks.ObjectTypeMaskList(*this, String(objectTypeDescriptor))) {
      String name;
      if (hooks.MaskDisplayName && hooks.MaskDisplayName(m, name)) masks.emplace_back(name, m);
    }
  addSorted(maskNode, masks, 107);
  TSClass_StavixTreeNode* signNode =
      tree.AddNameNode(root, GetMessage(2556) + u"/" + GetMessage(2557), nullptr, 30);
  // One translation ID serves both library lookups. A missing hook gives an empty name, and an
  // empty name adds no node.
  const int32_t id = FindObjectTypeTranslationID(objectTypeDescriptor);
  const String sign = hooks.SignLibraryName ? hooks.SignLibraryName(id) : String();
  const String symbol = hooks.SymbolLibraryName ? hooks.SymbolLibraryName(id) : String();
  if (!sign.empty()) tree.AddNameNode(signNode, sign, nullptr, 172);
  if (!symbol.empty()) tree.AddNameNode(signNode, symbol, nullptr, 173);
}

// ----------------------------------------------------------------- object-type browser

void TSClass_ObjectTypeDefinitions::BuildObjectTypesTV(const String& aSourceDir, TSClass_StavixTree& tree,
                                                       TObjectTypeEntries& foundedLTPs, const String& selectLTPDesc,
                                                       uint32_t aType) const {
  namespace fs = std::filesystem;
  // Destroys the entries of an earlier run, so tree nodes that still point to them must not be
  // used from here on.
  foundedLTPs.Clear();
  // aType is a bit set: 5 is 1 + 4, which preselects the given types and lets the system library
  // folder in, while discontinued folders stay out.
  const bool preselect = aType & 1u, onlySelected = aType & 2u, withSysLib = aType & 4u,
             withDiscontinued = aType & 8u;
  std::vector<String> selection;
  if (preselect) selection = SplitComma(selectLTPDesc);
  auto selected = [&](const String& d) {
    return std::any_of(selection.begin(), selection.end(), [&](const String& s) { return SameText(s, d); });
  };
  const fs::path source(ToUtf8(aSourceDir));
  std::vector<fs::path> files;
  // With the error_code forms a missing or unreadable source does not throw: the walk ends and the
  // files found until then are used.
  std::error_code ec;
  for (fs::recursive_directory_iterator it(source, fs::directory_options::skip_permission_denied, ec), end;
       !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && SameText(FromUtf8(it->path().filename().string()), u"LTPDEF.SYS"))
      files.push_back(it->path());
  // Directory iteration has no defined order; sorting makes the tree and the entry list come out
  // the same on each run.
  std::sort(files.begin(), files.end());
  // Without any file the tree gets no root node. Once files exist the root is added, even if all
  // of them are filtered out below.
  if (files.empty()) return;
  TSClass_StavixTreeNode* root = tree.AddNameNode(nullptr, GetMessage(1982), nullptr, 170);
  const auto& hooks = ObjectTypeInstallServices();
  const String sysLib = hooks.SystemLibraryFolder ? hooks.SystemLibraryFolder() : String();
  // folder is built with a trailing "/", and the library path may lack it, so trailing slashes are
  // removed from both before comparing.
  auto sameFolder = [](const String& a, const String& b) {
    return SameText(Ext_Str::TrimRightChar(a, u'/'), Ext_Str::TrimRightChar(b, u'/'));
  };
  for (const fs::path& file : files) {
    if (!fs::exists(file, ec)) continue;
    const String folder = FromUtf8(file.parent_path().string()) + u"/";
    if (!withSysLib && !sysLib.empty() && sameFolder(folder, sysLib)) continue;
    // only the folders below the source count: a source folder of that name
    // would otherwise hide everything it holds
    if (!withDiscontinued &&
        UpperCaseAscii(FromUtf8(file.lexically_relative(source).string())).find(u"DISCONTINUED") != String::npos)
      continue;
    // Each file gets a schema of its own. Only texts are copied from it into the entries, so the
    // type pointers in names are not needed after this pass.
    auto schema = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    try {
      schema->LoadStavixClassFromFile(file.string());
    } catch (const std::exception&) {
      continue;  // an unreadable file offers no object types
    }
    TStringObjectList names;
    schema->GetObjectTypeNames(names, StringView());
    std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
    std::vector<TObjectTypeEntry*> added;
    for (const auto& [line, obj] : names) {
      auto e = std::make_unique<TObjectTypeEntry>();
      SplitNameDescriptor(line, e->LTPName, e->LTPDesc);
      const bool isSelected = preselect && selected(e->LTPDesc);
      // Left out before an entry is created, so the caller's list does not receive it either.
      if (preselect && onlySelected && !isSelected) continue;
      e->SourceDir = folder;
      e->Checked = isSelected;
      added.push_back(foundedLTPs.Add(std::move(e)));
    }
    // With onlySelected the entries in added all have the same check state, so the last one speaks
    // for all. Leaving here also avoids folder nodes with nothing under them.
    if (added.empty() || (onlySelected && !added.back()->Checked)) continue;
    std::vector<String> folders;
    const fs::path rel = file.parent_path().lexically_relative(source);
    // A file directly in the source has no relative folder, so the source's own name is used. A
    // source "/inst/" has an empty filename because of the trailing slash, and the name "inst"
    // then comes from its parent path.
    if (rel.empty() || rel == ".")
      folders.push_back(FromUtf8(source.filename().empty() ? source.parent_path().filename().string()
                                                         : source.filename().string()));
    else
      for (const fs::path& part : rel) folders.push_back(FromUtf8(part.string()));
    TSClass_StavixTreeNode* node = root;
    // Walks down from the root and reuses a child with the same text, so "A/B" and "A/C" share one
    // node A. The comparison is exact, so folders that differ only in case get separate nodes.
    for (const String& name : folders) {
      TSClass_StavixTreeNode* found = nullptr;
      for (TSClass_StavixTreeNode* c = node->GetFirstChild(); c && !found; c = c->GetNextSibling())
        if (c->Text() == name) found = c;
      node = found ? found : tree.AddNameNode(node, name, nullptr, 129);
    }
    for (TObjectTypeEntry* e : added) {
      // The node holds a plain pointer to the entry, so foundedLTPs must outlive the use of the
      // tree and must not be cleared before it.
      TSClass_StavixTreeNode* n = tree.AddNameNode(node, e->LTPName + u" [" + e->LTPDesc + u"]", e, 171);
      // State 1 shows a checked entry and 2 an unchecked one; without preselection all entries
      // start unchecked.
      n->StateIndex = e->Checked ? 1 : 2;
    }
  }
}

}  // namespace stavix
