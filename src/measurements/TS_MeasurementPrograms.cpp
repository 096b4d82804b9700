// The measurement programs of a data type (named parameter lists) with their
// "[FIELDLISTS]" file, and the parameter trees through which a user picks
// parameters of a data type, of its formulas and of its plausibility rules.
#include <algorithm>
#include <map>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_StavixTree.h"
#include "core/TS_String.h"
#include "measurements/MeasurementTextFiles.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MeasurementDataTypeGroup.h"
#include "measurements/TS_MeasurementDataTypes.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementInvTypes.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/TS_MesPrograms.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_TableStructure.h"
#include "objects/TS_StavixObjectServices.h"
#include "projectstore/PJO_Database.h"

namespace stavix {

namespace {

// Import compares the first line with this text exactly and export writes it first, so both sides
// depend on the same constant.
const char16_t* const kProgramsHeader = u"[FIELDLISTS]";

// The text inside the last pair of square brackets of the line.
String LastBracketText(StringView line) {
  // The search runs from the end, so "[Lab] [Field A]" gives "Field A". The caller passes only
  // lines that begin with an opening bracket, which substr(1) and the search for the opening
  // bracket rely on.
  const size_t close = line.rfind(u']');
  if (close == StringView::npos) return String(line.substr(1));  // "[name" without a closing bracket
  const size_t open = line.rfind(u'[', close);
  return String(line.substr(open + 1, close - open - 1));
}

// Case-insensitive ordering, as the sorted lists of names and descriptors order.
struct NameLessIgnoringCase {
  // CompareText below zero makes names that differ only in letter case equal as map keys, so a map
  // with this ordering holds just one of them.
  bool operator()(const String& a, const String& b) const { return CompareText(a, b) < 0; }
};

}  // namespace

// ---------------------------------------------------------------- programs

TSClass_MesProgram* TSClass_MeasurementDataType::MESPROGRAM_Get(StringView name) const {
  // The name must match exactly, and the first program wins when several share it.
  if (const TSClass_MesPrograms* programs = MesPrograms())
    for (int i = 0; i < programs->Count(); ++i)
      if (programs->Program(i)->Name() == name) return programs->Program(i);
  return nullptr;
}

TSClass_MesProgram* TSClass_MeasurementDataType::MESPROGRAM_GetStandard() const {
  // The standard program is the first one whose byte property 4 equals 1; nullptr means that none
  // is marked.
  if (const TSClass_MesPrograms* programs = MesPrograms())
    for (int i = 0; i < programs->Count(); ++i)
      if (programs->Program(i)->GetPVByte(4) == 1) return programs->Program(i);
  return nullptr;
}

void TSClass_MeasurementDataType::MESPROGRAMS_GetList(std::vector<String>& names) const {
  if (const TSClass_MesPrograms* programs = MesPrograms())
    for (int i = 0; i < programs->Count(); ++i) names.push_back(programs->Program(i)->Name());
}

void TSClass_MeasurementDataType::MESPROGRAMS_GetFieldDefs(StringView programName, TSClass_FieldDefs& fieldDefs) const {
  const TSClass_MesProgram* program = MESPROGRAM_Get(programName);
  if (!program) return;
  std::vector<String> fields;
  program->GetFields(fields);
  // The program stores field names only, so they are resolved against this data type now. Names it
  // no longer knows are skipped, and the copies are added in the order of the program's list.
  for (const String& name : fields)
    if (const TSClass_FieldDef* f = FIELDDEFS_DATTYPE_FindFieldDef(name)) fieldDefs.AddClassCopyToCollection(*f);
}

void TSClass_MeasurementDataType::MESPROGRAMS_ImportLines(const std::vector<String>& lines) {
  TSClass_MesPrograms* programs = MesPrograms();
  // Text without the expected first line is ignored silently, with no exception and no change to
  // the programs.
  if (!programs || lines.empty() || lines[0] != kProgramsHeader) return;
  TSClass_MesProgram* current = nullptr;
  for (size_t i = 1; i < lines.size(); ++i) {
    const String& line = lines[i];
    if (!line.empty() && line[0] == u'[') {
      String name = LastBracketText(line);
      const int count = programs->CountMesProgram(name);
      // Existing programs are kept and the imported one is renamed: if one program is already
      // counted under "Std", the new one becomes "Std (2)".
      if (count > 0) name += u" (" + IntToStr(count + 1) + u")";
      current = static_cast<TSClass_MesProgram*>(programs->AddClassToCollection(TSClass_MesProgram::StaticClassInfo()));
      current->SetName(name);
      continue;
    }
    // A field line needs a program line before it. Once current is set it never becomes null
    // again, so this exception can only occur before the first program has been added.
    if (!current) throw EStavixError::CreateRes(7255);
    current->FieldList()->AddString(line);
  }
}

void TSClass_MeasurementDataType::MESPROGRAMS_Import(const String& fileName) {
  try {
    MESPROGRAMS_ImportLines(SplitMeasurementTextLines(ReadMeasurementTextFile(fileName)));
  } catch (const std::exception& e) {
    // The error is raised again with the file name in its message, since the line parser does not
    // know which file it is reading.
    ReRaiseWithMessage(e, 2, 1044, -1, {fileName});
  }
}

std::vector<String> TSClass_MeasurementDataType::MESPROGRAMS_ExportLines() const {
  // The header is written even when there are no programs, so the import still recognises the
  // result.
  std::vector<String> lines{kProgramsHeader};
  if (const TSClass_MesPrograms* programs = MesPrograms())
    for (int i = 0; i < programs->Count(); ++i) {
      lines.push_back(u"[" + programs->Program(i)->Name() + u"]");
      std::vector<String> fields;
      programs->Program(i)->GetFields(fields);
      lines.insert(lines.end(), fields.begin(), fields.end());
    }
  return lines;
}

void TSClass_MeasurementDataType::MESPROGRAMS_Export(const String& fileName) const {
  WriteMeasurementTextFile(fileName, MESPROGRAMS_ExportLines());
}

// ---------------------------------------------------------------- parameter trees

void TSClass_MeasurementDataType::BuildParameters(TSClass_StavixTree& tree, TSClass_StavixTreeNode* parentNode,
                                                  const String& prefix, TLTO_BuildFieldListOptions options) const {
  TSClass_StavixTreeNode* node = tree.AddNameDescriptorNode(
      parentNode, GetDisplayNameUILocalized(), const_cast<TSClass_MeasurementDataType*>(this), 111, Descriptor());
  std::vector<std::pair<String, TSClass_MeasurementParameterGroup*>> groups;
  PARAMS_GetNames(groups);
  // Sorting ignores letter case, and the stable sort keeps groups with equal names in their
  // original order.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  // The data type passes its own descriptor along, which the group needs for the "type:field" form
  // and for finding the system data type.
  for (const auto& [descriptor, group] : groups) group->BuildParameters(tree, node, Descriptor(), prefix, options);
  const TSClass_MeasurementDataTypeGroups* dataTypeGroups = MeasurementDataTypeGroups();
  if (!dataTypeGroups) return;
  // Sub data types repeat this method below the current node. Each passes its own descriptor down
  // to its groups, while the prefix and options stay the same through all levels.
  for (int g = 0; g < dataTypeGroups->Count(); ++g)
    if (auto* group = dynamic_cast<TSClass_MeasurementDataTypeGroup*>(dataTypeGroups->ObjectAt(g)))
      if (TSClass_MeasurementDataTypes* subs = group->MeasurementDataTypes())
        for (int i = 0; i < subs->Count(); ++i) subs->DataType(i)->BuildParameters(tree, node, prefix, options);
}

bool TSClass_MeasurementDataType::BuildParameterTree(TSClass_StavixTree& tree, String& infoHint) const {
  infoHint.clear();
  BuildParameters(tree, nullptr, String(), ParameterTreeWithCAS() ? (1u << lbtvo_AddCASNumber) : 0u);
  return true;
}

void TSClass_MeasurementDataType::BuildFormulaParameters(TSClass_StavixTree& tree,
                                                         TSClass_StavixTreeNode* parentNode) const {
  IMeasurementDescription* description = OwningMeasurementDescription(this);
  const auto* owner = dynamic_cast<const TS_Stavix*>(description);
  // The description arrives as an interface; the child lookup below needs the class behind it, so
  // nothing is built without one.
  if (!owner) return;
  TSClass_MeasurementInvTypes* invTypes = MeasurementDescriptionInvTypes(description);
  auto* rootTypes = static_cast<TSClass_MeasurementDataTypes*>(
      owner->FindChildClass(TSClass_MeasurementDataTypes::StaticClassInfo()));

  // The selection takes two steps: first the inventory types that list this data type, then all
  // data types those inventory types list. A formula can thus use parameters of other data types
  // that share an inventory type with this one.
  std::vector<String> invTypeList, dataTypeList;
  if (invTypes) {
    invTypes->INVTYPES_GetDescListForDatTyp(Descriptor(), invTypeList);
    invTypes->INVTYPES_GetDatTypesForInvTypes(invTypeList, dataTypeList);
  }

  // The root data types of those descriptors, by descriptor, each once.
  std::map<String, const TSClass_MeasurementDataType*, NameLessIgnoringCase> roots;
  // Only the top-level data types are searched, and descriptors without a match there are dropped.
  // The map also puts the branches in descriptor order.
  if (rootTypes)
    for (const String& descriptor : dataTypeList)
      for (int i = 0; i < rootTypes->Count(); ++i)
        if (rootTypes->DataType(i)->Descriptor() == descriptor) {
          roots.emplace(descriptor, rootTypes->DataType(i));
          break;
        }
  // Parameters from several data types appear together here, so each descriptor carries its type:
  // field "PH" of type "A" becomes "A:PH".
  for (const auto& [descriptor, dataType] : roots)
    dataType->BuildParameters(tree, nullptr, String(), 1u << lbtvo_AppendDatTypeDesc);

  // The register tables of the inventory types, per object type that carries them.
  // A database's description takes the database's own object-type
  // definitions, the system library's description the global ones.
  const TSClass_ObjectTypeDefinitions* definitions = GlobalObjectTypeDefinitions();
  // Only a description with a parent database switches the definitions; in all other cases the
  // global ones chosen above remain.
  if (const auto* own = dynamic_cast<const TSClass_MeasurementDescription*>(owner); own && own->ParentDatabase)
    definitions = static_cast<const TPJO_Database*>(own->ParentDatabase)->DatabaseOTD();
  const TSClass_ObjectTypes* objectTypes = definitions ? definitions->ObjectTypes() : nullptr;
  // The parameter branches are already in the tree at this point; only the register tables are
  // left out when inventory types or object types are missing.
  if (!invTypes || !objectTypes) return;
  std::map<String, std::pair<String, const TSClass_TableStructure*>, NameLessIgnoringCase> structures;
  for (const String& invType : invTypeList)
    for (int o = 0; o < objectTypes->Count(); ++o) {
      const String objectType = objectTypes->ObjectType(o)->Descriptor();
      if (!definitions->ObjectTypeHasInvType(objectType, invType)) continue;
      const TSClass_TableStructure* s =
          definitions->TableStructureByType(invTypes->GetRegTabType(invType), false, objectType);
      if (!s || !s->Description()) continue;
      // The display name leads the key, so the tables are sorted by what the user reads. The table
      // descriptor after it keeps two tables with the same display name apart.
      const String key = s->Description()->DisplayNameUILocalized() + s->Description()->Tab_Desc();
      // When several object types or inventory types lead to the same key, emplace keeps the first
      // entry, so the table is shown once, with the object type found first.
      structures.emplace(key, std::make_pair(objectType, s));
    }
  // The service is a replaceable function that may be unset; the loop then falls back to adding
  // the table's own field names directly.
  const auto& build = StavixObjectServices().BuildObjectTypeParameters;
  for (const auto& [key, entry] : structures) {
    const String tabDesc = entry.second->Description()->Tab_Desc();
    // The fields are named "table.field": a formula refers to a register
    // field through its table, never by the bare name a parameter may share.
    if (build)
      build(tree, parentNode, TObjectTypeParamsKind::SingleTableWithTabDesc, 255, 255, tabDesc, entry.first);
    else if (entry.second->FieldDefs())
      entry.second->FieldDefs()->AddFieldNamesToTree(tree, parentNode, 0, tabDesc);
  }
}

}  // namespace stavix
