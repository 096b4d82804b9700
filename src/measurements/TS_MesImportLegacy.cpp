/*
 * Sets up the property slots and collections that make up the older import definition.
 * TSClass_MesImport is the root and owns the options, two parameter lists and the
 * measurement-point links as child objects. The slot numbers given here are the ones the accessors
 * in the header use, so a change on one side needs the same change on the other. List classes name
 * their item class, and their Add methods create items of that same class.
 */
#include "measurements/TS_MesImportLegacy.h"

#include "core/TS_Collections.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_MesImportOptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImportParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImportParams, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImportInvid, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImportInvidlist, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImportInvids, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_MesImport, TS_Stavix)

void TSClass_MesImportOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyByte>(2);
  InitProperty<TS_PropertyByte>(3);
  InitProperty<TS_PropertyString>(4);
  // Searching by date and time is switched on by default, while the other options get no default
  // here.
  if (InitProperty<TS_PropertyByte>(5)) SetSearchDateTime(true);
  InitProperty<TS_PropertyByte>(6);
}

void TSClass_MesImportParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  // The factor starts at 1, so a link without one leaves a multiplied value unchanged.
  if (InitProperty<TS_PropertyReal>(3)) SetFactor(1);
  InitProperty<TS_PropertyString>(4);
}

void TSClass_MesImportParams::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesImportParam>();
}

void TSClass_MesImportParams::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesImportParam::StaticClassInfo();
}

TSClass_MesImportParam* TSClass_MesImportParams::AddParam() {
  // The cast holds because the class passed in is the one cast to; change both together.
  return static_cast<TSClass_MesImportParam*>(AddClassToCollection(TSClass_MesImportParam::StaticClassInfo()));
}

void TSClass_MesImportInvid::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
}

void TSClass_MesImportInvidlist::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_MesImportInvid>();
}

void TSClass_MesImportInvidlist::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_MesImportInvid::StaticClassInfo();
}

TSClass_MesImportInvid* TSClass_MesImportInvidlist::AddInvid() {
  return static_cast<TSClass_MesImportInvid*>(AddClassToCollection(TSClass_MesImportInvid::StaticClassInfo()));
}

void TSClass_MesImportInvids::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitStavixClass<TSClass_MesImportInvidlist>(2);
}

void TSClass_MesImport::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_MesImportOptions>(1);
  InitStavixClass<TSClass_MesImportParams>(2);
  InitStavixClass<TSClass_MesImportInvids>(3);
  // The same list class as slot 2, kept as a separate child and reached through MesImportParamExt.
  InitStavixClass<TSClass_MesImportParams>(4);
}

}  // namespace stavix
