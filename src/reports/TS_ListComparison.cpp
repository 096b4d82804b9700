/*
 * Keeps the settings of a list comparison and hands its parameters to the code that evaluates
 * measured values. The base names the comparison list and decides, through its parameter source
 * type, whether the manual list or the automatic list is in force; Params() makes that choice, and
 * ParamCount() and Param() both go through it. The automatic list is derived data:
 * InitParameterSet() empties it and fills it again from the measurement program, so
 * CheckAutoParams() has to run before the parameters are read and before list values are stored on
 * them. List values and their units are run-time fields of the single parameters, while the other
 * settings are numbered properties that receive defaults when they are first created.
 */
#include "reports/TS_ListComparison.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "core/TS_StavixTree.h"
#include "graphics/LinkRequestValues.h"
#include "graphics/TS_GraphicElementar.h"
#include "measurements/TS_CompList.h"
#include "measurements/TS_MeasurementDescription.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ListComparisonBase, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ListComparisonParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ListComparisonManualParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ListComparisonAutoParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ListComparison, TS_Stavix)

void AddListComparisonClasses() {
  static std::once_flag once;
  // call_once makes repeated or simultaneous calls register the classes a single time. If a
  // registration throws, the flag stays unset and the next call starts again from the first class.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_ListComparisonBase::StaticClassInfo());
    AddImplementedClass(TSClass_ListComparisonParam::StaticClassInfo());
    AddImplementedClass(TSClass_ListComparisonManualParams::StaticClassInfo());
    AddImplementedClass(TSClass_ListComparisonAutoParams::StaticClassInfo());
    AddImplementedClass(TSClass_ListComparison::StaticClassInfo());
  });
}

const std::vector<TLVCalcField>& ListComparisonCalcFields() {
  // Built on the first call and kept until the program ends, so callers may hold the reference and
  // the text pointers in it. The order is that of the result table, so a caller needing another
  // order must sort a copy. For example, %LISTVALUE is numeric with width 20 and 4 decimals, while
  // %MESPERCENT has width 20 and 2 decimals.
  static const std::vector<TLVCalcField> fields{
      {u"%MESPARAMLONG", u'C', 80, 0, 3712, u""},  {u"%MESPARAMSHORT", u'C', 80, 0, 3713, u""},
      {u"%LISTPARAMUNIT", u'C', 80, 0, 3601, u""}, {u"%LISTVALUE", u'N', 20, 4, 3707, u"D"},
      {u"%MESVALUE", u'N', 20, 4, 3708, u"D"},     {u"%MESPERCENT", u'N', 20, 2, 6159, u""},
      {u"%MESFACTOR", u'N', 20, 2, 6142, u""},     {u"%LISTVALUESENS", u'N', 20, 2, 3711, u""},
      {u"%SENSITIVITY", u'N', 20, 2, 3710, u""},   {u"%MESPARAMVALUE", u'N', 20, 2, 4834, u"D"},
      {u"%MESPARAMUNIT", u'C', 80, 0, 4835, u""}};
  return fields;
}

// ----------------------------------------------------------------------------- base

void TSClass_ListComparisonBase::InitProperties() {
  inherited::InitProperties();
  // InitProperty returns true when the property did not exist yet. The result for the data type is
  // kept because it later separates a stored definition from a new one, which is why property 1
  // must be set up before property 4.
  const bool newDataType = InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  if (InitProperty<TS_PropertyByte>(4)) {
    // Stored before the parameter source existed: those definitions chose their parameters by hand.
    const bool storedWithDataType = !newDataType && !DataType().empty();
    // A stored definition with data type "GW" but no property 4 gives storedWithDataType = true
    // and becomes manual. A new definition, or a stored one with an empty data type, becomes
    // automatic. Once property 4 exists this branch is skipped and the stored choice stands.
    SetParameterSourceType(storedWithDataType ? pms_Manuell : pms_Auto);
  }
  InitProperty<TS_PropertyString>(5);
}

String TSClass_ListComparisonBase::GetUserClassName() const { return GetMessage(3701); }

bool TSClass_ListComparisonBase::BaseDefined() const {
  return !DataType().empty() && !ListGroup().empty() && !Listname().empty();
}

bool TSClass_ListComparisonBase::GetMesProgram(String& dataType, String& programName) const {
  // Both outputs are filled even when the result is false, so a caller must look at the result
  // before treating the program as the source of the parameters.
  dataType = DataType();
  programName = ParameterSource();
  return ParameterSourceType() == pms_Auto;
}

// ----------------------------------------------------------------------------- parameter

void TSClass_ListComparisonParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // Defaults are written just for properties created here, so stored settings survive loading. The
  // sensitivity is a percentage of the list value: with a list value of 10, the default 100 sets
  // the limit at 10 and a sensitivity of 80 sets it at 8.
  if (InitProperty<TS_PropertyByte>(2)) SetSensitivity(100);
  if (InitProperty<TS_PropertyByte>(3)) SetViewOptListParam(lcmpAll);
  if (InitProperty<TS_PropertyByte>(4)) SetViewOptNILParam(lcmpDisplayNILParam);
}

void TSClass_ListComparisonParam::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // The unit is reset together with the value, so that no unit of an earlier list stays beside the
  // -1 that stands for "no list value".
  FListValue = -1;
  FListValueUnit.clear();
}

void TSClass_ListComparisonParam::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // A source of another class leaves the list value and its unit as they were; just the inherited
  // part has been handled by then.
  if (const auto* other = dynamic_cast<const TSClass_ListComparisonParam*>(source)) {
    FListValue = other->FListValue;
    FListValueUnit = other->FListValueUnit;
  }
}

TS_Stavix* TSClass_ListComparisonParam::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

String TSClass_ListComparisonParam::GetUserClassName() const {
  const String name = ParameterName();
  if (name.empty()) return GetMessage(6157);
  if (const TSClass_GraphicElementar* element = ParentGraphicElementar(*this)) return element->GetParameterTVName(name);
  return name;
}

const TSClass_CompListField* TSClass_ListComparisonParam::GetCompListEntry(
    const TSClass_MeasurementDescription* description, const String& dataType, const String& listGroup,
    const String& listName, const String& parameterName) {
  // Each step depends on the one before: no description, no matching list or a list without a
  // field collection ends the search with nullptr. Callers must therefore expect nullptr as an
  // ordinary result.
  if (!description) return nullptr;
  const TSClass_CompList* list = description->COMPLIST_FindList(dataType, listGroup, listName);
  if (!list || !list->CompListFields()) return nullptr;
  return list->FIELD_Get(parameterName);
}

// ----------------------------------------------------------------------------- manual parameters

void TSClass_ListComparisonManualParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ListComparisonParam>();
}

String TSClass_ListComparisonManualParams::GetUserClassName() const { return GetMessage(3700); }

void TSClass_ListComparisonManualParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // These options describe the collection to the editor framework. The minimum of 0 allows an
  // empty list, which is also the state InitParameterSet() leaves behind when there is nothing to
  // derive.
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ListComparisonParam::StaticClassInfo();
  options.PropsMsg = 203;
  options.HintRes = 3256;
  options.MinItemCount = 0;
}

TSClass_ListComparisonParam* TSClass_ListComparisonManualParams::Param(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ListComparisonParam>() : nullptr;
}

TSClass_ListComparisonParam* TSClass_ListComparisonManualParams::AddParam(const String& parameterName) {
  // The cast is valid because the class info passed in is that of the type cast to; the two must
  // be changed together.
  auto* param = static_cast<TSClass_ListComparisonParam*>(
      AddClassToCollection(TSClass_ListComparisonParam::StaticClassInfo()));
  param->SetParameterName(parameterName);
  return param;
}

// ----------------------------------------------------------------------------- automatic parameters

void TSClass_ListComparisonAutoParams::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ListComparisonManualParams>(1, 0);
  if (InitProperty<TS_PropertyByte>(2)) SetSensitivity(100);
  // The raw property is written here instead of calling SetViewOptListParam(), because that setter
  // also overwrites the option of each parameter in Params, which was set up a few lines above.
  // Loading should supply a missing default and leave the parameters alone.
  if (InitProperty<TS_PropertyByte>(3)) SetPVByte(3, lcmpAll);
  if (InitProperty<TS_PropertyByte>(4)) SetPVByte(4, lcmpDisplayNILParam);
}

String TSClass_ListComparisonAutoParams::GetUserClassName() const { return GetMessage(3858); }

TSClass_ListComparisonManualParams* TSClass_ListComparisonAutoParams::Params() const {
  return GetChild<TSClass_ListComparisonManualParams>(1);
}

// The value is stored here for parameters built later and pushed to those already present, so both
// agree without a rebuild. SetSensitivity() has no such loop; its value reaches the parameters
// when InitParameterSet() runs.
void TSClass_ListComparisonAutoParams::SetViewOptListParam(TListComparisonViewOptList v) {
  SetPVByte(3, uint8_t(v));
  if (TSClass_ListComparisonManualParams* params = Params())
    for (int i = 0; i < params->ParamCount(); ++i)
      if (TSClass_ListComparisonParam* p = params->Param(i)) p->SetViewOptListParam(v);
}

void TSClass_ListComparisonAutoParams::SetViewOptNILParam(TListComparisonViewOptNIL v) {
  SetPVByte(4, uint8_t(v));
  if (TSClass_ListComparisonManualParams* params = Params())
    for (int i = 0; i < params->ParamCount(); ++i)
      if (TSClass_ListComparisonParam* p = params->Param(i)) p->SetViewOptNILParam(v);
}

void TSClass_ListComparisonAutoParams::InitParameterSet() {
  TSClass_ListComparisonManualParams* params = Params();
  if (!params) return;
  // Clearing comes before the checks, so each early return below leaves an empty list and not the
  // parameters of an earlier program or data type. Settings and list values held by the old
  // parameters are lost with them.
  params->Clear();
  // The source type and the data type belong to the base, a sibling of this object, so they are
  // reached through the enclosing comparison. Without that parent the list stays empty.
  const auto* comparison =
      static_cast<const TSClass_ListComparison*>(GetParentClass(TSClass_ListComparison::StaticClassInfo()));
  const TSClass_ListComparisonBase* base = comparison ? comparison->Base() : nullptr;
  if (!base || base->ParameterSourceType() != pms_Auto || base->DataType().empty()) return;
  const TSClass_GraphicElementar* element = ParentGraphicElementar(*this);
  if (!element) return;
  std::vector<String> names;
  element->GetParamsFromMesProg(base->DataType(), base->ParameterSource(), names, true);
  for (const String& name : names) {
    // The program yields bare field names, while a parameter name carries its data type: data type
    // "GW" and field "PB" give "GW:PB". The common settings are then copied to each new parameter
    // in place of its own defaults.
    TSClass_ListComparisonParam* p = params->AddParam(base->DataType() + u":" + name);
    p->SetSensitivity(Sensitivity());
    p->SetViewOptListParam(ViewOptListParam());
    p->SetViewOptNILParam(ViewOptNILParam());
  }
}

// ----------------------------------------------------------------------------- list comparison

void TSClass_ListComparison::InitProperties() {
  inherited::InitProperties();
  // The manual and the automatic settings exist side by side whichever source is chosen, so
  // switching the source type does not discard the list picked by hand.
  InitStavixClass<TSClass_ListComparisonBase>(1, 0);
  InitStavixClass<TSClass_ListComparisonManualParams>(2, 0);
  InitStavixClass<TSClass_ListComparisonAutoParams>(3, 0);
}

String TSClass_ListComparison::GetUserClassName() const { return GetMessage(6186); }

TSClass_ListComparisonBase* TSClass_ListComparison::Base() const { return GetChild<TSClass_ListComparisonBase>(1); }
TSClass_ListComparisonManualParams* TSClass_ListComparison::ManualParams() const {
  return GetChild<TSClass_ListComparisonManualParams>(2);
}
TSClass_ListComparisonAutoParams* TSClass_ListComparison::AutoParams() const {
  return GetChild<TSClass_ListComparisonAutoParams>(3);
}

TSClass_ListComparisonManualParams* TSClass_ListComparison::Params() const {
  const TSClass_ListComparisonBase* base = Base();
  // Just pms_Manuell selects the manual list; a missing base or another source type falls through
  // to the automatic one. The result can be nullptr, which ParamCount() and Param() allow for.
  if (base && base->ParameterSourceType() == pms_Manuell) return ManualParams();
  const TSClass_ListComparisonAutoParams* autoParams = AutoParams();
  return autoParams ? autoParams->Params() : nullptr;
}

TS_Stavix* TSClass_ListComparison::GetFrameInfoHandler() const {
  return GetParentFrameInfoHandler(*this);
}

void TSClass_ListComparison::CheckAutoParams() {
  const TSClass_ListComparisonBase* base = Base();
  // With manual parameters nothing is rebuilt, and the automatic list keeps its former content,
  // which Params() does not return in that mode.
  if (base && base->ParameterSourceType() == pms_Auto)
    if (TSClass_ListComparisonAutoParams* autoParams = AutoParams()) autoParams->InitParameterSet();
}

void TSClass_ListComparison::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

std::vector<TS_Stavix*> TSClass_ListComparison::TreeViewChildNodes() const {
  const TSClass_ListComparisonBase* base = Base();
  // Follows the same choice as Params(), but for the automatic case it returns the settings object
  // itself and not the list inside it, so that the common options can be edited. The casts give
  // both branches one pointer type.
  TS_Stavix* child = base && base->ParameterSourceType() == pms_Manuell ? static_cast<TS_Stavix*>(ManualParams())
                                                                         : static_cast<TS_Stavix*>(AutoParams());
  return child ? std::vector<TS_Stavix*>{child} : std::vector<TS_Stavix*>{};
}

void TSClass_ListComparison::BuildListComparisonParameters(TSClass_StavixTree& tree) const {
  TSClass_StavixTreeNode* group = tree.AddNameDescriptorNode(nullptr, uint16_t(3709), nullptr, 131, u"CALCPARS");
  const String dataType = Base() ? Base()->DataType() : String();
  tree.AddNameDescriptorNode(group, uint16_t(6153), nullptr, 110, dataType + u":SMPNAME");
  tree.AddNameDescriptorNode(group, uint16_t(6161), nullptr, 110, dataType + u":SMPDATE");
  tree.AddNameDescriptorNode(group, uint16_t(6167), nullptr, 110, dataType + u":SMPTIME");
  // The result fields by their long names in the current language.
  std::vector<std::pair<String, const char16_t*>> named;
  // The names are paired with their macros in a separate vector, so sorting by the translated name
  // leaves the shared field table in its result order. The stable sort keeps table order for names
  // that compare equal.
  for (const TLVCalcField& f : ListComparisonCalcFields()) named.emplace_back(GetMessage(f.LongnameRes), f.MacroVarName);
  std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return CompareText(a.first, b.first) < 0; });
  for (const auto& [name, macro] : named) tree.AddNameDescriptorNode(group, name, nullptr, 46, String(macro));
}

TListComparisonBase TSClass_ListComparison::GetBase() const {
  TListComparisonBase b;
  // Without a base the returned structure keeps its default contents.
  if (const TSClass_ListComparisonBase* base = Base()) {
    b.DataType = base->DataType();
    b.ListGroup = base->ListGroup();
    b.Listname = base->Listname();
  }
  return b;
}

int TSClass_ListComparison::ParamCount() const {
  const TSClass_ListComparisonManualParams* params = Params();
  return params ? params->ParamCount() : 0;
}

IListComparisonParam& TSClass_ListComparison::Param(int index) {
  TSClass_ListComparisonManualParams* params = Params();
  TSClass_ListComparisonParam* p = params ? params->Param(index) : nullptr;
  // The interface returns a reference and so cannot report a missing parameter as nullptr; an
  // index outside 0 to ParamCount() - 1 throws instead.
  if (!p) throw std::out_of_range("list comparison parameter index");
  return *p;
}

void TSClass_ListComparison::GetUsedDatTypes(std::vector<String>& list) const {
  const TSClass_ListComparisonBase* base = Base();
  if (!base || base->DataType().empty()) return;
  const String dataType = base->DataType();
  // The list may already hold entries from other sources, so the data type is appended just when
  // SameText finds no equal entry. Existing entries and their order are kept.
  if (std::none_of(list.begin(), list.end(), [&](const String& s) { return SameText(s, dataType); }))
    list.push_back(dataType);
}

void TSClass_ListComparison::AddQueryFieldNames(std::vector<String>& list) const { (void)list; }

bool TSClass_ListComparison::GetMesProgram(String& dataType, String& programName) const {
  const TSClass_ListComparisonBase* base = Base();
  // Without a base the result is false and both outputs keep the caller's values, unlike the
  // manual case, where they are filled and the result is false as well.
  return base && base->GetMesProgram(dataType, programName);
}

bool TSClass_ListComparison::SetMesProgram(const String& dataType, const String& programName) {
  (void)dataType;
  TSClass_ListComparisonBase* base = Base();
  if (!base) return false;
  // Stores the name without rebuilding the automatic parameters; they follow at the next
  // CheckAutoParams(). True means that a base was there to take the name, even if the parameters
  // are chosen by hand.
  base->SetParameterSource(programName);
  return true;
}

}  // namespace stavix
