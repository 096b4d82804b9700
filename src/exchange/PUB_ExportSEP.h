#pragma once
// The SEP export method: the layer descriptions of the objects of an
// element's object query as SEP records, one file per object (the path
// prefix followed by the object's 5-digit position in the result and
// ".HY") or one catalogue file with its ".NHY" index of those names.
#include <cstdint>

#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

enum TExportSEPType : uint8_t { texpst_SingleFiles, texpst_Catalog };

// 6 ExportType (texpst_SingleFiles).
class TSClass_PublicationMethodExportSEP : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodExportSEP, TSClass_PublicationMethod)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(2901); }
  String GetUserClassName() const override;

  TExportSEPType ExportType() const { return TExportSEPType(GetPVByte(6)); }
  void SetExportType(TExportSEPType v) { SetPVByte(6, uint8_t(v)); }
  // The path prefix of the single files, or the catalogue file.
  String OutputDestination;

  // Exports every result object whose object type is "ABDBSEP3" or has a
  // SEP filter of the system library; the others leave gaps in the
  // numbering. Nothing without an executed object query. Loading and
  // writing failures pass on; OnExportProgressEnd is called in every case.
  void Execute() override;

  // Whether objects of the type are exported.
  static bool IsSEPObjectType(const String& objectDescriptor);
  // "00001.HY" for position 0.
  static String SEPFileSuffix(int position);
};

void AddPublicationExportSEPClasses();

}  // namespace stavix
