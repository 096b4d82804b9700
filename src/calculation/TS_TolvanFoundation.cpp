/*
 * Implements the foundation objects of the calculation link, which keep their state in numbered
 * property slots and resolve their configured type anew from the stored type GUID whenever it is
 * needed. That type decides whether sections count, how the engine input names things and whether
 * a schematic is drawn. Creating or loading an object leads to PrepareProperties, which takes the
 * norms of the selected analyses, collects the property references they hold for this type and
 * shapes the value sets with them. TolvanXML writes those values out, and BuildSpudcanPreview
 * turns them into world coordinates that DrawClassEditPreview scales to the device.
 */
#include "calculation/TS_TolvanFoundation.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "calculation/TS_InputPropertiesValues.h"
#include "calculation/TS_InputProperty.h"
#include "calculation/TS_InputPropertyValue.h"
#include "calculation/TS_TolvanConfig.h"
#include "calculation/TS_TolvanEngineXML.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/Ext_math.h"
#include "core/Variant.h"
#include "graphics/GfxDeviceContext.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Foundation, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_TolvanO_Foundations, TS_Stavix)

void AddFoundationClasses() {
  // The once flag lets several callers ask for the registration while both class infos are added a
  // single time, also across threads.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_TolvanO_Foundation::StaticClassInfo());
    AddImplementedClass(TSClass_TolvanO_Foundations::StaticClassInfo());
  });
}

// The slot numbers are the contract with the accessors, which read by the same numbers:
// GetPVString(5) is the type GUID, GetChild at 8 the analyses. Renumbering a slot here means
// changing its accessor too. The defaults for GUID, unit system and the flag in slot 10 are
// written only where InitProperty answers true.
void TSClass_TolvanO_Foundation::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyString>(2)) SetGUID(Ext_Str::NewGUIDString());
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValues), 3);
  InitStavixClass(RequireStavixClass(kClassIdInputPropertiesValuesCollection), 4);
  InitProperty<TS_PropertyString>(5);
  InitProperty<TS_PropertyString>(6);
  InitProperty<TS_PropertyString>(7);
  // Set only when this object comes from a loaded one whose loader has no class in slot 8.
  // PrepareOldSpudcans uses it after loading to tell such data from a foundation whose analyses
  // were stored.
  AnalysesAdded = !LoaderHasClass(8) && LoadedStavix() != nullptr;
  InitStavixClass(RequireStavixClass(kClassIdTolvanO_Analyses), 8);
  if (InitProperty<TS_PropertyString>(9)) SetUnitSystemGUID(kTolvanDefaultUnitSystemGUID);
  if (InitProperty<TS_PropertyByte>(10)) SetPVBoolean(10, false);
  InitProperty<TS_PropertyString>(11);
  InitProperty<TS_PropertyString>(12);
  InitProperty<TS_PropertyString>(13);
}

void TSClass_TolvanO_Foundation::InitRuntimeFields() { inherited::InitRuntimeFields(); }

TSClass_InputPropertiesValues* TSClass_TolvanO_Foundation::InputPropertiesValues() const {
  return GetChild<TSClass_InputPropertiesValues>(3);
}

TSClass_InputPropertiesValuesCollection* TSClass_TolvanO_Foundation::SubInputPropertyValues() const {
  return GetChild<TSClass_InputPropertiesValuesCollection>(4);
}

// Entries that are null or of another class are skipped, so a position in the result need not
// equal the index in the collection. The pointers refer to the collection's own objects, which is
// how PrepareProperties and SetupUnitSystem change the stored sets through this list.
std::vector<TSClass_InputPropertiesValues*> TSClass_TolvanO_Foundation::SectionSets() const {
  std::vector<TSClass_InputPropertiesValues*> sets;
  if (TSClass_InputPropertiesValuesCollection* c = SubInputPropertyValues())
    for (int i = 0; i < c->Count(); ++i)
      if (TS_Stavix* s = c->ObjectAt(i); s && s->Is<TSClass_InputPropertiesValues>())
        sets.push_back(static_cast<TSClass_InputPropertiesValues*>(s));
  return sets;
}

String TSClass_TolvanO_Foundation::AnalysisOwnerFoundationTypeGUID() const {
  const TSClass_Tolvan_FoundationType* t = GetFoundationType();
  return t ? t->GUID() : String();
}

String TSClass_TolvanO_Foundation::AnalysisOwnerSectionsName() const {
  const TSClass_Tolvan_FoundationType* t = GetFoundationType();
  return t ? t->SectionsName() : String();
}

namespace {
constexpr uint16_t kClassIdTolvanFoundationType = 624;
}

bool TSClass_TolvanO_Foundation::IsGenerator() const {
  if (GetParentClass(kClassIdTolvanFoundationType)) return true;  // a pre-defined foundation
  return TolvanObjectIsGenerator(*this);
}
// Null when there is no configuration, no list of foundation classes or no match for the stored
// GUID, so callers have to test the result.
TSClass_Tolvan_FoundationType* TSClass_TolvanO_Foundation::GetFoundationType() const {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  const TSClass_Tolvan_FoundationClasses* classes = config ? config->Tolvan_FoundationClasses() : nullptr;
  return classes ? classes->FoundFoundationType(FoundationTypeGUID()) : nullptr;
}
void TSClass_TolvanO_Foundation::TolvanXML(TTolvanXmlOut& parentNode, bool useActionInAnalysisName,
                                           bool writeAnalysisResult) const {
  const TSClass_Tolvan_FoundationType* type = GetFoundationType();
  if (!type) return;
  // The element made here is the parent for everything below: the type parameter first, then the
  // foundation's own values, then the sections.
  TTolvanXmlOut& a = TolvanAddObjectElement(parentNode, *this, u"Action", u"ActionGenerator", writeAnalysisResult,
                                            useActionInAnalysisName);
  a.Add(u"parameter")
      .Set(u"guid", type->GUID())
      .Set(u"name", type->XMLParameterName())
      .Set(u"type", u"enum")
      .Set(u"value", type->XMLName());
  if (const TSClass_InputPropertiesValues* values = InputPropertiesValues()) values->TolvanXML(a);
  // Section sets can exist in the collection although the type has none; they are then left out of
  // the output.
  if (!type->HasSections()) return;
  // the sections' element: the type's name for them without blanks (and,
  // in a result, without the word "Generator")
  String sectionName = type->SectionsName();
  // A sections name such as "Part Generator" becomes "PartGenerator" in the engine input and
  // "Part" in a result. Blanks go first, so removing the word leaves none behind.
  sectionName.erase(std::remove(sectionName.begin(), sectionName.end(), u' '), sectionName.end());
  if (writeAnalysisResult) sectionName = Ext_Str::ReplaceAll(sectionName, u"Generator", u"");
  // Each section gets an element of its own under the same name, so their order in the collection
  // is what tells them apart.
  for (const TSClass_InputPropertiesValues* section : SectionSets()) section->TolvanXML(a.Add(sectionName));
}

void TSClass_TolvanO_Foundation::TreeViewUI_CreateChildNodes() {
  if (!TreeViewUI_HasConnection()) return;
  if (IsGenerator()) TreeViewUI_AddChildClass(TolvanO_Analyses());
  if (TypeHasSections()) TreeViewUI_AddChildClass(SubInputPropertyValues());
}

// An unknown type counts as having no sections, which also keeps the section sets out of the tree
// and the variation count.
bool TSClass_TolvanO_Foundation::TypeHasSections() const {
  const TSClass_Tolvan_FoundationType* t = GetFoundationType();
  return t && t->GetPVBoolean(6);
}
// Own and section variations combine freely, so the counts multiply: 3 variations of the own
// values and 4 of the sections give 12. A missing value set counts as 1 and leaves the product
// unchanged.
int64_t TSClass_TolvanO_Foundation::VariationCount() const {
  const TSClass_InputPropertiesValues* v = InputPropertiesValues();
  int64_t n = v ? v->VariationCount() : 1;
  if (TypeHasSections())
    if (const TSClass_InputPropertiesValuesCollection* c = SubInputPropertyValues()) n *= c->VariationCount();
  return n;
}

// A generator shows its name, or message 1042 while it has none. Other foundations show their tree
// name and fall back to the name when that is empty.
String TSClass_TolvanO_Foundation::GetUserClassName() const {
  String n;
  if (IsGenerator())
    n = Name().empty() ? GetMessage(1042) : Name();
  else
    n = TreeName();
  return n.empty() ? Name() : n;
}

void TSClass_TolvanO_Foundation::SObjectClassData_AfterLoad() {
  if (TSClass_StavixObject* o = TolvanEnclosingObject(*this)) {
    o->GENDATA_SetFieldContent(u"LONGNAME", GetUserClassName(), true, false);
    o->GENDATA_SetFieldContent(u"SHORTNAME", GetUserClassName(), true, false);
  }
  // Must run before PrepareProperties: an analysis added here can then contribute its norms when
  // the references are collected.
  PrepareOldSpudcans();
  PrepareProperties();
}

// A copy keeps its values and skips the template and the preparation, but like a new object it
// passes through AfterAddCollectionItem and so gets a GUID of its own.
void TSClass_TolvanO_Foundation::SObjectClassData_AfterCreate(bool createCopy) {
  TSClass_StavixObject* o = TolvanEnclosingObject(*this);
  if (!createCopy) {
    if (const TS_Stavix* tpl = TolvanFoundationTemplate()) {
      AssignClass(tpl);
      if (o) o->GENDATA_SetFieldContent(u"LONGNAME", tpl->GetPVString(1), true, false);
      // Done after AssignClass so that the assignment cannot replace the unit system chosen here,
      // and before PrepareProperties, which hands that unit system to the value sets.
      if (tpl->GetPVBoolean(10)) SetUnitSystemGUID(TolvanDefaultUnitSystem());
    }
    PrepareProperties();
  }
  // Has to come before OBJECTGUID is written, because it replaces the GUID; in the other order the
  // object would carry one the foundation no longer has.
  AfterAddCollectionItem();
  if (o) {
    o->GENDATA_SetFieldContent(u"OBJECTGUID", GUID(), true, false);
    o->GENDATA_SetFieldContentInteger(u"OBJECTOPT", 1, true);
  }
}
void TSClass_TolvanO_Foundation::SObjectClassData_SetName(const String& newName) { SetName(newName); }
String TSClass_TolvanO_Foundation::SObjectClassData_GetVersion() const { return ConfigVersion(); }
void TSClass_TolvanO_Foundation::SObjectClassData_SetVersion() { SetPVString(13, TolvanConfigFileVersion()); }
// Every call gives the foundation a new GUID, so a reference to the earlier one no longer matches.
// Below a configured foundation type the type GUID is taken from the parent's property 1, and this
// must precede PrepareProperties, which looks the type up by it.
void TSClass_TolvanO_Foundation::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  SetGUID(Ext_Str::NewGUIDString());
  if (TS_Stavix* type = GetParentClass(kClassIdTolvanFoundationType)) {
    SetFoundationTypeGUID(type->GetPVString(1));
    PrepareProperties();
  }
}
namespace {

// The references the norms give a foundation type: its own (sections false)
// or its sections' ones.
void PrepareFoundationValues(TSClass_InputPropertiesValues& values,
                             const std::vector<StavixPtr<TS_Stavix>>& norms, const String& typeGUID, bool sections,
                             const String& unitSystemGUID) {
  // Both lists gather over all norms before the values are prepared once at the end. Preparing per
  // norm would show each call only part of the references.
  auto refs = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  auto summary = TS_Stavix::CreateRoot<TSClass_InputPropertyRefs>();
  for (const auto& n : norms) {
    const auto* norm = n ? n->As<TSClass_Tolvan_Analyse_Norm>() : nullptr;
    const TSClass_Tolvan_Analyse_FD* fd = norm ? norm->Foundations() : nullptr;
    for (int i = 0; fd && i < fd->Count(); ++i) {
      const auto* entry = fd->ObjectAt(i) ? fd->ObjectAt(i)->As<TSClass_Tolvan_Analyse_FD_Type>() : nullptr;
      // The search goes on after a match, so several entries for the same type within one norm all
      // contribute.
      if (!entry || entry->FoundationTypeGUID() != typeGUID) continue;
      TolvanCollectRefs(sections ? entry->FoundationSectionPropertyRefs() : entry->FoundationPropertyRefs(), *refs,
                        *summary);
    }
  }
  TolvanPrepareValues(values, *refs, *summary, unitSystemGUID);
}

}  // namespace

// A foundation that is no generator only has its values prepared as results, without norms or
// type. For a generator the selected analyses determine the references, so a change to them takes
// effect on the values when this runs again.
void TSClass_TolvanO_Foundation::PrepareProperties() {
  if (!IsGenerator()) {
    if (TSClass_InputPropertiesValues* v = InputPropertiesValues()) TolvanPrepareResultValues(*v);
    for (TSClass_InputPropertiesValues* set : SectionSets()) TolvanPrepareResultValues(*set);
    return;
  }
  const TSClass_Tolvan_FoundationType* type = GetFoundationType();
  // With an unknown type the stored values stay as they are.
  if (!type) return;
  std::vector<StavixPtr<TS_Stavix>> norms;
  // Without analyses the norm list stays empty, and the value sets are still prepared, with empty
  // reference lists.
  if (TSClass_TolvanO_Analyses* analyses = TolvanO_Analyses()) analyses->GetNormConfigs(norms);
  if (TSClass_InputPropertiesValues* v = InputPropertiesValues())
    PrepareFoundationValues(*v, norms, type->GUID(), false, UnitSystemGUID());
  if (type->HasSections())
    for (TSClass_InputPropertiesValues* set : SectionSets())
      PrepareFoundationValues(*set, norms, type->GUID(), true, UnitSystemGUID());
}

// Acts only on foundations of the spudcan type that were loaded without stored analyses, and gives
// them one analysis with its model norms prepared.
void TSClass_TolvanO_Foundation::PrepareOldSpudcans() {
  if (FoundationTypeGUID() != kTolvanSpudcanGUID || !AnalysesAdded) return;
  TSClass_TolvanO_Analyses* analyses = TolvanO_Analyses();
  if (!analyses) return;
  if (TSClass_TolvanO_Analyse* a = analyses->AddAnalyse(kTolvanSpudcanGUID)) a->PrepareModelNorms(true);
}

// SetUnitSystemGUID only stores the GUID; this call passes it on to the own values and to each
// section set.
void TSClass_TolvanO_Foundation::SetupUnitSystem() {
  if (TSClass_InputPropertiesValues* v = InputPropertiesValues()) v->SetupUnitSystem(UnitSystemGUID());
  for (TSClass_InputPropertiesValues* set : SectionSets()) set->SetupUnitSystem(UnitSystemGUID());
}
void TSClass_TolvanO_Foundation::RefreshFieldContentOnSVObject() {
  TSClass_StavixObject* o = TolvanEnclosingObject(*this);
  if (!o) return;
  o->GENDATA_SetFieldContent(u"LONGNAME", GetUserClassName(), true, false);
  o->GENDATA_SetFieldContent(u"SHORTNAME", GetUserClassName(), true, false);
  o->GENDATA_SetFieldContent(u"RESOBJNAME", TreeName(), true, false);
}

// When this is null, SObjectClassData_AfterCreate goes on with the defaults from InitProperties.
const TS_Stavix* TolvanFoundationTemplate() {
  const TSClass_Tolvan_Config* config = TolvanConfig();
  return config ? config->FoundationTemplate() : nullptr;
}
namespace {

// Diameter and height are looked up in the section sets, shape and ratio in the foundation's own
// values.
constexpr char16_t kSpudcanDiameterGUID[] = u"{F3F3D393-E517-4367-BEBC-F3F18F9978DF}";
constexpr char16_t kSpudcanHeightGUID[] = u"{80D273AE-2167-4ADA-A07A-A75FF1E32EF6}";
constexpr char16_t kSpudcanShapeGUID[] = u"{4C10E884-2922-4210-9DAC-C9F08CED4BE9}";
constexpr char16_t kSpudcanRatioGUID[] = u"{F445865E-E052-42ED-942D-4EA1B95D4DF7}";

// The value of the property in the set, none when missing.
const TSClass_InputPropertyValue* FindValue(const TSClass_InputPropertiesValues* set, StringView propertyGUID) {
  return set ? set->GetPropertyValueByGUID(String(propertyGUID)) : nullptr;
}

double RealOf(const TSClass_InputPropertyValue& value) { return value.RealValue(); }

// Null for an empty entry or one of another class. The caller checks the index against Count()
// first.
const TSClass_InputPropertyValue* ValueAt(const TSClass_InputPropertiesValues& set, int i) {
  TS_Stavix* o = set.ObjectAt(i);
  return o ? o->As<TSClass_InputPropertyValue>() : nullptr;
}

}  // namespace

// From y = 0 upwards the picture holds the can, one unit high, then the sections with total height
// S and, in the edit preview, a gap of D / 10 and the shape. D is the largest section diameter, e
// the margin on each side and t the x of the centre line.
TTolvanSpudcanPreview TSClass_TolvanO_Foundation::BuildSpudcanPreview(TStavixClassPreviewOptions options) const {
  TTolvanSpudcanPreview p;
  const std::vector<TSClass_InputPropertiesValues*> sets = SectionSets();
  double D = 0, S = 0;
  for (const TSClass_InputPropertiesValues* set : sets)
    if (const TSClass_InputPropertyValue* d = FindValue(set, kSpudcanDiameterGUID)) {
      D = std::max(D, RealOf(*d));
      if (const TSClass_InputPropertyValue* h = FindValue(set, kSpudcanHeightGUID)) S += RealOf(*h);
    }
  // Without a diameter the picture would have no width, so 3 is used. The margin is then 0.6, the
  // world 4.2 wide and the centre line at 2.1.
  if (D == 0) D = 3;
  const double e = D / 5, l = D / 3, t = D / 2 + e, R = D / 2;
  // The option constant is a bit position, not a mask, hence the shift.
  const bool edit = (options & (1u << tscpro_EditPreview)) != 0;
  String shape;
  double c = 0, g = 0, H = 0;
  if (edit) {
    const TSClass_InputPropertiesValues* own = InputPropertiesValues();
    const TSClass_InputPropertyValue* shapeValue = FindValue(own, kSpudcanShapeGUID);
    shape = shapeValue ? shapeValue->InputValue() : String(u"unknown");
    const TSClass_InputPropertyValue* ratioValue = FindValue(own, kSpudcanRatioGUID);
    double ratio = ratioValue ? RealOf(*ratioValue) : 1;
    // A stored ratio of 0 would divide by zero below. With D = 6 and a ratio of 2 the second side
    // c becomes 3.
    if (ratio == 0) ratio = 1;
    if (SameText(shape, u"Circular") || SameText(shape, u"Square"))
      c = D;
    else if (SameText(shape, u"Triangular") || SameText(shape, u"Rectangular"))
      c = D / ratio;
    g = D / 10;
    H = D;
  }
  // With D = 6 and S = 4 the edit preview is 6 + 2 * 1.2 = 8.4 wide and 4 + 1 + 0.6 + 6 = 11.6
  // high. A circle then starts at y0 = 5.6 and ends exactly at the upper edge.
  p.WorldWidth = D + 2 * e;
  p.WorldHeight = S + 1 + g + H;
  auto line = [&](double x1, double y1, double x2, double y2) { p.Lines.push_back({x1, y1, x2, y2}); };
  // the can
  line(e + l, 0, D + e - l, 0);
  // The can widens from a floor of D / 3 to the full diameter at 0.7 and has upright sides up to
  // 1.
  line(e + l, 0, e, 0.7);
  line(e, 0.7, e, 1);
  line(D + e - l, 0, D + e, 0.7);
  line(D + e, 0.7, D + e, 1);
  line(0, 1, D + 2 * e, 1);
  // the sections, from the top down
  double y = S + 1, w = 0;
  // Here w is the half width where the previous section ended, so each pair of slanted lines
  // continues the last one, starting from a point. For diameter and height (2, 1) and (6, 3) the
  // left side runs from (4.2, 5) over (3.2, 4) to (1.2, 1), where it meets the can.
  for (const TSClass_InputPropertiesValues* set : sets) {
    // Values are taken by position here: the first is used as diameter, the second as height. A
    // skipped set leaves y and w alone, so the next one joins on without a gap.
    if (set->Count() < 2 || !ValueAt(*set, 0) || !ValueAt(*set, 1)) continue;
    const double d = RealOf(*ValueAt(*set, 0)), h = RealOf(*ValueAt(*set, 1));
    line(t - w, y, t - d / 2, y - h);
    line(t + w, y, t + d / 2, y - h);
    w = d / 2;
    y -= h;
  }
  if (!edit) return p;
  // The same gap of D / 10 went into WorldHeight as g; the two must change together or the shape
  // leaves the world rectangle.
  const double y0 = S + 1 + D / 10;
  if (SameText(shape, u"Circular")) {
    p.HasCircle = true;
    p.CX = t;
    p.CY = y0 + R;
    p.R = R;
  } else if (SameText(shape, u"Square") || SameText(shape, u"Rectangular")) {
    p.HasRectangle = true;
    p.RX1 = t - R;
    p.RY1 = y0;
    p.RX2 = t + R;
    p.RY2 = y0 + (SameText(shape, u"Square") ? D : c);
  } else if (SameText(shape, u"Triangular")) {
    // The triangle is drawn as plain lines, with its right angle at the upper left corner (t - R,
    // y0 + c).
    line(t - R, y0, t - R, y0 + c);
    line(t - R, y0 + c, t + R, y0 + c);
    line(t + R, y0 + c, t - R, y0);
  }
  return p;
}

bool TSClass_TolvanO_Foundation::DrawClassEditPreview(gfx::DeviceContext& drawDC, const TRect& destination,
                                                      TStavixClassPreviewOptions options) const {
  const TSClass_Tolvan_FoundationType* type = GetFoundationType();
  if (!type || type->DrawType() != tolvfddt_spudcan) return false;
  const TTolvanSpudcanPreview p = BuildSpudcanPreview(options);
  // world y up, fitted with one scale for both axes and centred in the rectangle
  const double w = destination.Right - destination.Left, h = destination.Bottom - destination.Top;
  // An empty target or world is answered with true although nothing is drawn, and it must not
  // reach the divisions below.
  if (w <= 0 || h <= 0 || p.WorldWidth <= 0 || p.WorldHeight <= 0) return true;
  // The smaller ratio lets both axes fit. A world of 8.4 by 11.6 in 420 by 290 pixels allows 50
  // and 25, so 25 is taken; the picture is 210 wide and starts 105 from the left.
  const double scale = std::min(w / p.WorldWidth, h / p.WorldHeight);
  const double left = destination.Left + (w - p.WorldWidth * scale) / 2;
  const double bottom = destination.Bottom - (h - p.WorldHeight * scale) / 2;
  struct {
    double left, bottom, scale;
    int32_t ConWX(double x) const { return int32_t(std::lround(left + x * scale)); }
    // Device y grows downwards, so the world height is subtracted from the bottom edge.
    int32_t ConWY(double y) const { return int32_t(std::lround(bottom - y * scale)); }
  } world{left, bottom, scale};
  for (const auto& ln : p.Lines) {
    drawDC.MoveTo(world.ConWX(ln.X1), world.ConWY(ln.Y1));
    drawDC.LineTo(world.ConWX(ln.X2), world.ConWY(ln.Y2));
  }
  // The upper world edge CY + R gives the smaller device y and is therefore passed as the top; the
  // rectangle below swaps RY2 and RY1 for the same reason.
  if (p.HasCircle)
    drawDC.Ellipse(world.ConWX(p.CX - p.R), world.ConWY(p.CY + p.R), world.ConWX(p.CX + p.R),
                   world.ConWY(p.CY - p.R));
  if (p.HasRectangle)
    drawDC.Rectangle(world.ConWX(p.RX1), world.ConWY(p.RY2), world.ConWX(p.RX2), world.ConWY(p.RY1));
  return true;
}

void TSClass_TolvanO_Foundations::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_TolvanO_Foundation>();
}

String TSClass_TolvanO_Foundations::GetUserClassName() const { return GetMessage(4354); }

void TSClass_TolvanO_Foundations::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_TolvanO_Foundation::StaticClassInfo();
  // Property 2 is the foundation's GUID, which AfterAddCollectionItem renews for an added item.
  options.CheckUniqueProperty = 2;
}

// Null also when the entry exists but is of another class.
TSClass_TolvanO_Foundation* TSClass_TolvanO_Foundations::Foundation(int index) const {
  TS_Stavix* o = ObjectAt(index);
  return o && o->Is<TSClass_TolvanO_Foundation>() ? static_cast<TSClass_TolvanO_Foundation*>(o) : nullptr;
}

}  // namespace stavix
