/*
 * Holds result tables as a child object and converts their field names between the plain form and
 * the prefixed one that chart macros use. PrepareDynFieldNames and ResetDynFieldNames rewrite the
 * names in the table's own field definitions, so they are called in pairs around work that needs
 * the long form. FindGraphicMacroTable goes from a macro's references back to a table.
 */
#include "measurements/TS_DynamicMeasurementData.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "model/TS_Table.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DynamicMeasurementData, TS_Stavix)

namespace {
constexpr StringView kDynPrefixDMD = u">DYM:";
}

void TSClass_DynamicMeasurementData::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Tables>(1);
}

String TSClass_DynamicMeasurementData::GetUserClassName() const { return GetMessage(8875); }

TSClass_Table* TSClass_DynamicMeasurementData::FindGraphicMacroTable(StringView graphicMacro) const {
  Ext_Str::StringList references;
  Ext_Str::CollectMacroNames(graphicMacro, references, nullptr, true, false, false);
  TSClass_Table* result = nullptr;
  for (const String& reference : references) {
    StringView rest = reference;
    // The search runs on an upper-cased copy, so ">dym:" matches too, while the descriptor keeps
    // its spelling: ">DYM:T1.F" leaves "T1.F" and gives "T1".
    const size_t at = UpperCaseAscii(reference).find(kDynPrefixDMD);
    if (at != String::npos) rest = rest.substr(at + kDynPrefixDMD.size());
    const size_t dot = rest.find(u'.');
    const StringView descriptor = dot == StringView::npos ? StringView() : rest.substr(0, dot);
    result = GetDataTables()->FindTableByDescriptor(descriptor);
    if (!result) return nullptr;
  }
  return result;
}

void TSClass_DynamicMeasurementData::PrepareDynFieldNames(TSClass_Table& dataTable) {
  // A second call without a reset in between would prefix the names twice, and one reset removes
  // just one prefix.
  const String prefix = String(kDynPrefixDMD) + dataTable.TableStructure()->Description()->Tab_Desc() + u".";
  TSClass_FieldDefs* defs = dataTable.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) defs->Field(i)->SetField_Name(prefix + defs->Field(i)->Field_Name());
}

void TSClass_DynamicMeasurementData::ResetDynFieldNames(TSClass_Table& dataTable) {
  TSClass_FieldDefs* defs = dataTable.FieldDefs();
  for (int i = 0; i < defs->Count(); ++i) {
    const String name = defs->Field(i)->Field_Name();
    const size_t dot = name.find(u'.');
    defs->Field(i)->SetField_Name(dot == String::npos ? String() : name.substr(dot + 1));
  }
}

void TSClass_DynamicMeasurementData::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (TSClass_Tables* tables = GetDataTables())
    for (int i = 0; i < tables->Count(); ++i) TreeViewUI_AddChildClass(tables->Table(i));
}

}  // namespace stavix
