// What the definitions of a layer query ask of the query that owns them:
// the id-list and condition checks of their validation, the packet lookup,
// the clause references, and the query facts that shape the editor tree and
// the clause fields. The layer query implements the interface.
#pragma once

#include <cstdint>
#include <vector>

#include "core/StavixTypes.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TS_Stavix;
class TSClass_SVQ_Paket;

class TSVQ_DefinitionOwner {
 public:
  virtual ~TSVQ_DefinitionOwner() = default;
  // Every entry of the comma-separated list is the id of a layer classification.
  virtual bool CheckLayerIDList(const String& ids) const = 0;
  // One of the listed classifications looks at main layers only; the text
  // names it as "ID: <id> - <name>".
  virtual bool HasLayerWithSearchMain(const String& ids, String& layerText) const = 0;
  // Some classification names the id in its sub-layer lists; the text names it.
  virtual bool IsThisLayerIDInSubLayerDef(int32_t id, String& layerText) const = 0;
  // Empty when the layer condition is well formed, else the error text.
  virtual String GetLayerDefSyntaxMsg(const String& condition) const = 0;
  virtual TSClass_SVQ_Paket* FindPaket(int32_t id) const = 0;
  // Some layer classification refers to the clause id.
  virtual bool ClassificationParamsHasThisID(int32_t id) const = 0;
  // The object-type kinds that hide rule nodes from the editor tree.
  virtual bool QueryUIS() const = 0;
  virtual bool QueryVOZE() const = 0;
  virtual bool QueryDORA() const = 0;
  // The query reads a ground description rather than a layer table.
  virtual bool QueryObjectGroundDescription() const = 0;
  // The descriptor of the layer table the query reads.
  virtual String LayerTableDescriptor() const = 0;
};

// The query that owns the item: its nearest parent that carries the
// interface (the layer query is the one class that does); null outside a
// query, and then the checks that need the query are skipped.
const TSVQ_DefinitionOwner* OwningLayerQuery(const TS_Stavix& item);

// Marks the validation record invalid with the text and answers false.
bool SVQ_InvalidWith(TTS_ValidInfo& info, const TS_Stavix& item, const String& message);

// The comma-separated entries of a text, trimmed, empty entries dropped.
std::vector<String> SVQ_SplitCommaList(StringView text);

// The position of the keyword in the text from the start on, letters
// compared without case; npos when absent.
size_t SVQ_FindText(StringView text, StringView keyword, size_t start = 0);

}  // namespace stavix
