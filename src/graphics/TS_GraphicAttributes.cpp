/*
 * Implements four small stored classes that accompany the layout elements, and the routine that
 * registers them. Each InitProperties declares numbered properties or children, and the getters
 * fetch them by the same numbers, so both sides must stay in step. Control runs from
 * SetNewLTPDescriptor, which looks up an object type by its descriptor, to SetFromObjectType,
 * which copies the type's key data into child 1 and its line and polyline tables into children 2
 * and 3. Defined then tells whether a type has been taken over.
 */
#include "graphics/TS_GraphicAttributes.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/LinkRequestValues.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicElementAttributes, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicObjectLink, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ObjectTypeDescription, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_GraphicAttributes, TS_Stavix)

void AddGraphicAttributeClasses() {
  // A caller that arrives while another thread is still registering waits inside call_once, so the
  // classes are registered once it returns.
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_GraphicElementAttributes::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicObjectLink::StaticClassInfo());
    AddImplementedClass(TSClass_ObjectTypeDescription::StaticClassInfo());
    AddImplementedClass(TSClass_GraphicAttributes::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- element attributes

void TSClass_GraphicElementAttributes::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_Record>(1);
}

void TSClass_GraphicElementAttributes::AssignRuntime(const TS_Stavix* source) {
  inherited::AssignRuntime(source);
  // AttributeType is a plain member and not a numbered property, so it is copied here by hand. A
  // source of another class leaves the present value alone.
  if (const auto* s = dynamic_cast<const TSClass_GraphicElementAttributes*>(source)) AttributeType = s->AttributeType;
}

String TSClass_GraphicElementAttributes::GetUserClassName() const { return GetMessage(2751); }

TSClass_Record* TSClass_GraphicElementAttributes::AttributeRecord() const { return GetChild<TSClass_Record>(1); }

bool TSClass_GraphicElementAttributes::IsEmpty() const {
  const TSClass_Record* r = AttributeRecord();
  return !r || r->IsEmpty();
}

// ----------------------------------------------------------------------------- object link

void TSClass_GraphicObjectLink::InitProperties() {
  inherited::InitProperties();
  // The default is written just when InitProperty answers true; setting it unconditionally would
  // overwrite a value already held on a repeated call.
  if (InitProperty<TS_PropertyWord16>(1)) SetMFrameObjIndex(1);
  if (InitProperty<TS_PropertyString>(2)) SetQueryName(u"->UTQREP");
}

String TSClass_GraphicObjectLink::GetUserClassName() const { return GetMessage(3141); }

TS_Stavix* TSClass_GraphicObjectLink::GetFrameInfoHandler() const { return GetParentFrameInfoHandler(*this); }

// ----------------------------------------------------------------------------- object type of the attributes

void TSClass_ObjectTypeDescription::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyWord32>(3);
}

void TSClass_GraphicAttributes::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ObjectTypeDescription>(1);
  InitStavixClass<TSClass_TableStructure>(2);
  InitStavixClass<TSClass_TableStructure>(3);
}

TSClass_TableStructure* TSClass_GraphicAttributes::LineAttributes() const {
  return GetChild<TSClass_TableStructure>(2);
}

TSClass_TableStructure* TSClass_GraphicAttributes::PolylineAttributes() const {
  return GetChild<TSClass_TableStructure>(3);
}

bool TSClass_GraphicAttributes::Defined() const {
  // A missing child 1 counts as undefined, like an empty descriptor; the two tables play no part.
  const TSClass_ObjectTypeDescription* d = ObjectTypeDescription();
  return d && !d->Descriptor().empty();
}

void TSClass_GraphicAttributes::SetFromObjectType(const TSClass_ObjectType& SourceObjectType) {
  // Both tables are reset before anything is looked up, so an early return below cannot leave the
  // tables of the previous type beside the new descriptor.
  auto* lines = static_cast<TSClass_TableStructure*>(ResetStavixClass(TSClass_TableStructure::StaticClassInfo(), 2));
  auto* polylines =
      static_cast<TSClass_TableStructure*>(ResetStavixClass(TSClass_TableStructure::StaticClassInfo(), 3));
  TSClass_ObjectTypeDescription* d = ObjectTypeDescription();
  d->SetDescriptor(SourceObjectType.Descriptor());
  d->SetDisplayName(SourceObjectType.DisplayNameCLDefault());
  d->SetOptions(SourceObjectType.Options());
  const TSClass_ObjectTypeDefinitions* defs = SourceObjectType.OwningSchema();
  if (!defs) defs = GlobalObjectTypeDefinitions();
  if (!defs) return;
  constexpr uint16_t kSkippedTableKind = 65510;
  for (const String& name : SourceObjectType.GetTableNames()) {
    const TSClass_TableStructure* table = defs->TableStructureByDescriptor(name);
    // A name without a definition, or a table without a description, is passed over and the
    // remaining names are still tried.
    if (!table || !table->Description()) continue;
    const TSClass_TableDescription* desc = table->Description();
    if (desc->Tab_Type() == kSkippedTableKind) continue;
    // Other values of Tab_Opt match neither branch. If several tables carry the same value, each
    // is assigned to the same child in the order of GetTableNames.
    if (desc->Tab_Opt() == 2)
      lines->AssignClass(table);
    else if (desc->Tab_Opt() == 1)
      polylines->AssignClass(table);
  }
}

// Without global definitions or a matching type nothing changes, because the reset happens inside
// SetFromObjectType.
void TSClass_GraphicAttributes::SetNewLTPDescriptor(const String& Value) {
  const TSClass_ObjectTypeDefinitions* defs = GlobalObjectTypeDefinitions();
  if (!defs) return;
  if (const TSClass_ObjectType* type = defs->FindObjectType(Value, false)) SetFromObjectType(*type);
}

}  // namespace stavix
