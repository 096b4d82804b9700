// What a layer query offers the editing of its definitions: the reference
// checks that keep a definition from being deleted while it is used, the
// consistency check of a generalisation's packets, the syntax check of a
// layer condition, the one-clause query of a log column and the editor's
// trees.
//
// Every check only reads the query; the syntax check works on a sample
// location object of its own, so checks may run beside runs of the query.
#pragma once

#include <cstdint>
#include <functional>

#include "core/StavixTypes.h"

namespace stavix {

class TS_Stavix;
class TSClass_StavixTree;
class TSClass_SVQ_LayerQuery;

// Which reference keeps a layer classification: 0 none, 1 the sub-layer
// rules of a classification, 2 a classification operation, 3 a packet,
// 4 a calculation over its layers. The first that applies counts; an
// operation over all items (the single id 0) keeps nothing.
uint8_t SVQ_CanDeleteThisLayerID(const TSClass_SVQ_LayerQuery& query, int32_t id);
// Which reference keeps a packet: 0 none, 1 a generalisation, 2 a
// sequence, 3 a calculation over packets of this packet.
uint8_t SVQ_CanDeleteThisPaketID(const TSClass_SVQ_LayerQuery& query, int32_t id);
// 1 when a profile type names the sequence, else 0.
uint8_t SVQ_CanDeleteThisFolgeID(const TSClass_SVQ_LayerQuery& query, int32_t id);
// 1 when a calculation over packets builds them with the generalisation, else 0.
uint8_t SVQ_CanDeleteThisGeneralID(const TSClass_SVQ_LayerQuery& query, int32_t id);

// No layer classification belongs to two of the listed packets (a
// comma-separated id list; missing packets are skipped). On false the name
// is that of the packet where the repetition was found; else empty.
bool SVQ_CheckGeneralSchichtIDs(const TSClass_SVQ_LayerQuery& query, const String& theList, String& paketName);

// The outcome of the syntax check of a layer condition.
enum class TSVQ_LayerDefSyntax : uint8_t {
  ok = 0,
  clauselIdWrong = 1,    // a clause reference that is no number (4378)
  clauselIdMissing = 2,  // a clause reference to no clause (4379)
  fieldWrong = 3,        // a field parameter the layer table cannot resolve (4380)
  buildError = 4,        // the condition does not parse (4381)
  calcError = 5          // the condition cannot be calculated (4382)
};
// Checks the condition against one record of sample data of the query's
// layer table; the parameter is the one at which the check stopped. Passes
// (ok) when the object type has no layer table.
TSVQ_LayerDefSyntax SVQ_CheckLayerDefSyntax(const TSClass_SVQ_LayerQuery& query, const String& condition,
                                            String& parameter);
// Empty when the condition is correct, else the message of the first problem.
String SVQ_GetLayerDefSyntaxMsg(const TSClass_SVQ_LayerQuery& query, const String& condition);

// Fills a new query with one clause over the field, one layer
// classification "$1:" drawn with the sign, and one classification of it,
// all with id 1 and the name; existing items stay.
void SVQ_MakeSingleClausel(TSClass_SVQ_LayerQuery& query, const String& aDescriptor, const String& aSignDesc,
                           const String& aFld, const String& aName, const String& aDef, int16_t aLayerSignIdx,
                           uint32_t aLayerSignCol, uint32_t aLayerSignBCol);

// Expands, through the editor's tree view, the node of the query, then that
// of its definitions and that of its execute part (not recursively).
void SVQ_ExpandNodesForEdit(const TSClass_SVQ_LayerQuery& query, const std::function<void(TS_Stavix& node)>& expand);

// Fills the tree with what a layer condition may use: the fields of the
// layer table, of the object type's table of type 18, of its head tables,
// and the location variables of layers.
void SVQ_FillFieldTreeView(const TSClass_SVQ_LayerQuery& query, TSClass_StavixTree& tree);

// Adds the definition collections to the class registry and registers the
// syntax check with the query (once per process).
void AddLayerQueryEditingClasses();

}  // namespace stavix
