#pragma once
// The multi-classification export method: a calculation over several
// classifications of a layer query run over the objects of an element's
// object query, its classes written as a CSV file (plain or GMS layout).
#include <cstdint>
#include <vector>

#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

class TSClass_PublicationMethodExportGMS : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportGMS, TSClass_PublicationMethod)
 public:
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(8568); }
  String GetUserClassName() const override;

  // The chosen layer-query entry ("<name> [<index>]").
  String LayerQuery;
  // The chosen calculation; its id stands between "[" and "]".
  String SVQuery;
  bool UseGMS = false;
  String FileName;
  // The descriptor of the layer table to classify.
  String SchichtenVerzeichnis;

  // The entries of the layer-query registry, one per file: "<name> [<index>]".
  void GetLayerQueriesList(std::vector<String>& list);
  // The calculations of the chosen layer query.
  void InitSLQ2(std::vector<String>& list);
  // Proposes layer tables from the result objects of the layer query's
  // object type (see the source); allTables tells whether the proposals
  // are the objects' tables rather than the object type's layer-query table.
  void InitSchichtenVerzeichnis(std::vector<String>& list, bool& allTables);
  bool GetExecuteEnabled() const override;
  // Runs the calculation over the executed object query of the element and
  // writes FileName; an unknown layer-query entry or calculation id does nothing.
  void Execute() override;

  // The integer between "[" and "]", -1 when missing or no number.
  static int32_t BracketID(const String& text);
};

void AddPublicationExportGMSClasses();

}  // namespace stavix
