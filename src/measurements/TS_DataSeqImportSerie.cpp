/*
 * Gives an import series its two stored properties, name and decimals, names it when it joins a
 * collection, and clears the running values of an import.
 */
#include "measurements/TS_DataSeqImportSerie.h"

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DataSeqImportSerie, TS_Stavix)

void TSClass_DataSeqImportSerie::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetDecimals(2);
}

void TSClass_DataSeqImportSerie::AfterAddCollectionItem() {
  inherited::AfterAddCollectionItem();
  // IndexOf counts from 0, so the first series gets number 1, as does one without a parent.
  const int position = ParentStavix ? ParentStavix->IndexOf(this) + 1 : 1;
  SetSeriesName(GetMessage(1746) + u" " + IntToStr(position));
}

void TSClass_DataSeqImportSerie::ResetRuntimeParams() {
  DepthOffset = 0;
  DataTable = nullptr;
  RecordCount = 0;
  CurrentReduction = 0;
  UniplotParamDescription.clear();
}

}  // namespace stavix
