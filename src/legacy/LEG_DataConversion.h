// The conversion of the previous generation's data records into the current
// objects of the data subsystems: data selections into pre-selections,
// project parameters, stored object queries, attribute records and tables,
// location objects and the document trees of projects. The operations fill
// the object they are given and keep no state.
#pragma once

#include "core/StavixStream.h"
#include "legacy/LEG_SelectorCondition.h"

namespace stavix {

class TS_Stavix;
class TSClass_PreSelection;
class TSClass_PreSelections;
class TSClass_ProjectParams;
class TSClass_SQQuery;
class TSClass_Record;
class TSClass_TableData;
class TSClass_StavixObject;
class TSClass_DocumentStructure;
class TIVO_DatSelection;
class TIVO_Selections;
class TIVO_Selector;
class TPJO_PrjID;
class TSQ_ObjQuery;
class TSVO_Liste;
class TSVO_ListData;
class TSVO_LOCOBJ;
class TADCDocumentTree;

// Registers the converters with the loaders of the lower areas.
void AddLegacyDataConverters();

// The condition of a selector, with the field types of the data type named
// by its descriptor in the system's measurement description (else of the
// system structure "DATTABS"); empty when the data type is unknown.
String ConvertSelectorFilter(const TIVO_Selector& selector);

void ConvertDatSelection(const TIVO_DatSelection& selection, TSClass_PreSelection& preSelection);
void ConvertDatSelections(const TIVO_Selections& selections, TSClass_PreSelections& preSelections);
void ConvertProjectParams(const TPJO_PrjID& legacy, TSClass_ProjectParams& params);
void ConvertObjQuery(const TSQ_ObjQuery& legacy, TSClass_SQQuery& query);
void ConvertAttributeRecord(const TSVO_Liste& legacy, TSClass_Record& record);
void ConvertTableData(const TSVO_ListData& legacy, TSClass_TableData& data);
void ConvertStavixObject(const TSVO_LOCOBJ& legacy, TSClass_StavixObject& object, bool prepare);
void ConvertDocumentTree(const TADCDocumentTree& legacy, TSClass_DocumentStructure& structure);

}  // namespace stavix
