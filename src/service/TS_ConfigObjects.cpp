/*
 * Builds the settings objects from numbered properties: each InitProperties calls the inherited
 * one first and then creates the properties or child objects that the accessors read back by the
 * same numbers. Starting values are written only where InitProperty returns true, so other runs
 * leave the existing contents alone. The collection classes also describe their editor, starting
 * from the inherited options, then a shared preset, then their own changes. Item classes from
 * other areas are found by class id through the registry, which AddServiceConfigObjectClasses
 * fills for the service's own classes.
 */
#include "service/TS_ConfigObjects.h"

#include <cstring>
#include <memory>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "service/TS_GoogleConfiguration.h"
#include "service/TS_HTTP_ProxyConfig.h"

namespace stavix {

// Each class that the header declares with STAVIX_CLASS needs its line here, naming the same
// parent class.
STAVIX_IMPLEMENT_CLASS(TSClass_ADC_NewDocument, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ADC_NewRTFTemplate, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CommandScript, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_CommandScripts, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataChangeProtocol, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_User_Config, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MeasurementDataTypeLoadOptions, TS_Stavix)

namespace {
// Ids handed to RequireStavixClass, so the classes are found at run time. An id changed where its
// class is defined has to be changed here as well.
constexpr uint16_t kEGISMapClassId = 684;
constexpr uint16_t kGraphicClassId = 135;
constexpr uint16_t kNewRTFTemplateClassId = 1004;
constexpr uint16_t kDataSeqParamClassId = 126;

// The frame options are assigned, not added to, so whatever the inherited call put there is
// replaced. Callers therefore run this after the inherited call and make their own changes after
// it.
void AllButtonsEditor(TCollectionOptions& options) {
  options.CollectionFrameOption = {TCollectionFrameOption::tcfb_allbuttons};
  options.HintRes = 3256;
  options.MinItemCount = 0;
}
}  // namespace

// ----------------------------------------------------------------------------- new documents

void TSClass_ADC_NewDocument::InitProperties() {
  inherited::InitProperties();
  // Templates of any class: each item is read as the class it was stored with.
  LoadClassCollection<TS_Stavix>();
}

String TSClass_ADC_NewDocument::GetUserClassName() const { return GetMessage(1661); }

void TSClass_ADC_NewDocument::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtonsEditor(options);
  // Has to follow AllButtonsEditor, whose assignment would drop the inserted option again.
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_selectnewclass);
}

void TSClass_ADC_NewDocument::ListViewUI_SelectNewClass(std::vector<const TS_ClassInfo*>& newClasses,
                                                        String& name) const {
  // The caller's list is emptied first, so exactly these three classes are offered, in the order
  // of the ids below. The pointers refer to the registered class descriptions and aren't owned by
  // the list.
  newClasses.clear();
  for (uint16_t id : {kEGISMapClassId, kGraphicClassId, kNewRTFTemplateClassId})
    newClasses.push_back(&RequireStavixClass(id));
  name = GetMessage(1661);
}

void TSClass_ADC_NewRTFTemplate::InitProperties() {
  inherited::InitProperties();
  // The default text is written only when InitProperty returns true; otherwise the stream keeps
  // the template it has.
  if (InitProperty<TS_PropertyStream>(1)) {
    PrepareRTFTemplateData();
    // strlen leaves out the closing zero byte, so the stream holds the RTF text alone. The rewind
    // afterwards lets a reader start at the first byte.
    RTFTemplateData()->Write(kEmptyRTFTemplate, std::strlen(kEmptyRTFTemplate));
    RTFTemplateData()->SetPosition(0);
  }
}

String TSClass_ADC_NewRTFTemplate::GetUserClassName() const { return GetMessage(4638); }

// An existing stream is emptied in place, so pointers obtained earlier from RTFTemplateData still
// refer to it. Otherwise a new stream is handed over to property 1. InitProperties relies on a
// stream being there afterwards and uses it without a test.
void TSClass_ADC_NewRTFTemplate::PrepareRTFTemplateData() {
  if (TStavixStream* data = RTFTemplateData()) {
    data->Clear();
    return;
  }
  SetStreamProperty(1, std::make_unique<TStavixStream>());
}

// ----------------------------------------------------------------------------- command scripts

void TSClass_CommandScript::InitProperties() {
  inherited::InitProperties();
  // Property 1 is the display name, 2 the description, 3 the script text and 4 the format of the
  // temporary CSV file.
  for (uint8_t ident : {1, 2, 3}) InitProperty<TS_PropertyString>(ident);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_CommandScript::GetUserClassName() const {
  const String name = DisplayName();
  // A script without a display name falls back to the general class name from message 5740.
  return name.empty() ? GetMessage(5740) : name;
}

void TSClass_CommandScripts::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_CommandScript>();
}

String TSClass_CommandScripts::GetUserClassName() const { return GetMessage(5739); }

void TSClass_CommandScripts::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtonsEditor(options);
  // Names the same item class that InitProperties loads the collection with; the two have to
  // agree.
  options.CollectionClass = &TSClass_CommandScript::StaticClassInfo();
}

// ----------------------------------------------------------------------------- change protocol

void TSClass_DataChangeProtocol::InitProperties() {
  inherited::InitProperties();
  // Five pairs, one for each dcpType: the odd number holds the joined list and the next even one
  // its count. Type t uses 1 + 2t and 2 + 2t, so dcpDelete (3) has its list in 7 and its count in
  // 8. A new type needs a higher bound here and in Reset.
  for (uint8_t ident = 1; ident <= 9; ident += 2) {
    InitProperty<TS_PropertyString>(ident);
    InitProperty<TS_PropertyInt16>(uint8_t(ident + 1));
  }
}

// Appends to the list of the type and raises its count. For dcpIgnore (2) the list is property 5
// and the count property 6: adding "a" and then "b" to an empty list gives "a;b" and 2. The
// separator is left out for the first entry.
void TSClass_DataChangeProtocol::AddParameter(dcpType type, const String& parameter) {
  const uint8_t list = uint8_t(1 + 2 * type);
  const String current = GetPVString(list);
  SetPVString(list, current.empty() ? parameter : current + u";" + parameter);
  SetPVInt16(uint8_t(list + 1), int16_t(GetPVInt16(uint8_t(list + 1)) + 1));
}

// Empties the lists and zeroes the counts together, because Parameters and ParameterCount are read
// separately and have to match. The properties themselves stay.
void TSClass_DataChangeProtocol::Reset() {
  for (uint8_t ident = 1; ident <= 9; ident += 2) {
    SetPVString(ident, String());
    SetPVInt16(uint8_t(ident + 1), 0);
  }
}

// ----------------------------------------------------------------------------- data-sequence parameters

void TSClass_DataSeqParams::InitProperties() {
  inherited::InitProperties();
  // The parameters belong to the objects area, which registers their class.
  LoadClassCollection(RequireStavixClass(kDataSeqParamClassId));
}

void TSClass_DataSeqParams::SetDefaults() {
  inherited::SetDefaults();
  // Only an empty list gets a parameter, so defaults applied to a filled list don't add another
  // one.
  if (Count() == 0) {
    StavixPtr<TS_Stavix> item = CreateWithParent(RequireStavixClass(kDataSeqParamClassId), this);
    item->ParentStavix = this;
    // The smart pointer owns the item until this point, so an error raised before it frees the
    // item; release then hands it to the collection.
    Insert(item.release());
  }
  // Runs for a list that was already filled too, so its sort ids are renumbered as well.
  SetSortIDsByOrder();
}

String TSClass_DataSeqParams::GetUserClassName() const { return GetMessage(3700); }

void TSClass_DataSeqParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  AllButtonsEditor(options);
  options.CollectionClass = &RequireStavixClass(kDataSeqParamClassId);
  // This and the next line override the preset of AllButtonsEditor and so must come after it. The
  // minimum of 1 matches the one parameter that SetDefaults creates.
  options.HintRes = 0;  // the parameter list shows no hint
  options.MinItemCount = 1;
}

// ----------------------------------------------------------------------------- user settings

void TSClass_User_Config::InitProperties() {
  inherited::InitProperties();
  // The proxy settings are child object 1, the number under which HTTP_ProxyConfig looks them up.
  InitStavixClass<TSClass_HTTP_ProxyConfig>(1);
}

String TSClass_User_Config::GetUserClassName() const { return GetMessage(5451); }

TSClass_HTTP_ProxyConfig* TSClass_User_Config::HTTP_ProxyConfig() const {
  return GetChild<TSClass_HTTP_ProxyConfig>(1);
}

// ----------------------------------------------------------------------------- load options

void TSClass_MeasurementDataTypeLoadOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // A new object starts with a range count of 1 in the unit tiaxrt_months. Property 1, the load
  // mode, gets no value of its own here.
  if (InitProperty<TS_PropertyByte>(2)) SetPVByte(2, tiaxrt_months);
  if (InitProperty<TS_PropertyInt16>(3)) SetPVInt16(3, 1);
}

void TSClass_MeasurementDataTypeLoadOptions::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  ResetValueInfo();
}

// The limits start crossed, the minimum very high and the maximum very low, so the first date
// compared with them replaces both. After a single date of 45000, both would be 45000. While no
// date has been taken in, MinDate stays greater than MaxDate.
void TSClass_MeasurementDataTypeLoadOptions::ResetValueInfo() {
  RecordCount = 0;
  MinDate = 2147483647.0;
  MaxDate = -2147483647.0;
}

bool TSClass_MeasurementDataTypeLoadOptions::GetCurrentLoadRange(double& rangeStart, bool& rangeStartDefined,
                                                                 bool& rangeEndDefined, double& rangeEnd) const {
  (void)rangeEnd;
  // Date values count in days: with a current time of 45000.5 the range starts at 44950.5. The
  // result is always true, and rangeEnd is left untouched, so a caller may read it only when
  // rangeEndDefined is true.
  rangeStart = Ext_Str::NowDateTime() - 50;
  rangeStartDefined = true;
  rangeEndDefined = false;
  return true;
}

// May be called repeatedly and from several threads: call_once registers the classes a single
// time, and callers arriving meanwhile wait until that is finished. Should a registration raise,
// the next call runs the whole list again.
void AddServiceConfigObjectClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_HTTP_ProxyConfig::StaticClassInfo());
    AddImplementedClass(TSClass_GoogleConfiguration::StaticClassInfo());
    AddImplementedClass(TSClass_ADC_NewDocument::StaticClassInfo());
    AddImplementedClass(TSClass_ADC_NewRTFTemplate::StaticClassInfo());
    AddImplementedClass(TSClass_CommandScript::StaticClassInfo());
    AddImplementedClass(TSClass_CommandScripts::StaticClassInfo());
    AddImplementedClass(TSClass_DataChangeProtocol::StaticClassInfo());
    AddImplementedClass(TSClass_DataSeqParams::StaticClassInfo());
    AddImplementedClass(TSClass_User_Config::StaticClassInfo());
    AddImplementedClass(TSClass_MeasurementDataTypeLoadOptions::StaticClassInfo());
  });
}

}  // namespace stavix
