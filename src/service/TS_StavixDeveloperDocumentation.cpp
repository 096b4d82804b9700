/*
 * Sets up the numbered properties of an object tree that describes other classes. The root holds
 * one collection of class descriptions; each of these holds a collection of property descriptions
 * and one of references to the classes it may contain. The code only declares structure: filling
 * the tree is left to callers, which use the accessors of the header. Property numbers and types
 * here must therefore match those accessors.
 */
#include "service/TS_StavixDeveloperDocumentation.h"

#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "service/ServiceCollections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_StavixPropertyDescription, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixPropertyDescriptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixClassDescriptionRef, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixSubClassDescriptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixClassDescription, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixClassDescriptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_StavixDeveloperDocumentation, TS_Stavix)

void TSClass_StavixPropertyDescription::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  // Properties 2 to 6 are texts: XML identifier, stream type, name, description and default value,
  // in that order.
  for (uint8_t id = 2; id <= 6; ++id) InitProperty<TS_PropertyString>(id);
  // The lower and upper limit, both stored as real numbers whatever type the described property
  // has.
  InitProperty<TS_PropertyReal>(7);
  InitProperty<TS_PropertyReal>(8);
}

void TSClass_StavixPropertyDescriptions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixPropertyDescription>();
}
void TSClass_StavixPropertyDescriptions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  // The options name the same item class that LoadClassCollection takes above; the two have to be
  // changed together.
  ServiceAllButtonsCollection(options, TSClass_StavixPropertyDescription::StaticClassInfo());
}

// A reference carries an index and two names but no description of its own, so a class that may
// hold its own kind is mentioned without being nested in itself.
void TSClass_StavixClassDescriptionRef::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
}

void TSClass_StavixSubClassDescriptions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixClassDescriptionRef>();
}
void TSClass_StavixSubClassDescriptions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ServiceAllButtonsCollection(options, TSClass_StavixClassDescriptionRef::StaticClassInfo());
}

// The identifier and the two texts are plain values; properties 4 and 5 are child collections that
// belong to this description.
void TSClass_StavixClassDescription::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyInt32>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitStavixClass<TSClass_StavixPropertyDescriptions>(4);
  InitStavixClass<TSClass_StavixSubClassDescriptions>(5);
}

void TSClass_StavixClassDescriptions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_StavixClassDescription>();
}
void TSClass_StavixClassDescriptions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  ServiceAllButtonsCollection(options, TSClass_StavixClassDescription::StaticClassInfo());
}

void TSClass_StavixDeveloperDocumentation::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_StavixClassDescriptions>(1);
}

// Covers the item classes and their collections as well as the root; a new class of the tree has
// to be added here too.
void AddStavixDeveloperDocumentationClasses() {
  AddImplementedClass(TSClass_StavixPropertyDescription::StaticClassInfo());
  AddImplementedClass(TSClass_StavixPropertyDescriptions::StaticClassInfo());
  AddImplementedClass(TSClass_StavixClassDescriptionRef::StaticClassInfo());
  AddImplementedClass(TSClass_StavixSubClassDescriptions::StaticClassInfo());
  AddImplementedClass(TSClass_StavixClassDescription::StaticClassInfo());
  AddImplementedClass(TSClass_StavixClassDescriptions::StaticClassInfo());
  AddImplementedClass(TSClass_StavixDeveloperDocumentation::StaticClassInfo());
}

}  // namespace stavix
