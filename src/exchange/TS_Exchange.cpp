#include "exchange/TS_Exchange.h"

#include "exchange/TS_DictCodeTransformer.h"
#include "exchange/TS_InterpolationExport.h"
#include "exchange/PUB_ExportGMS.h"
#include "exchange/PUB_ExportKAB.h"
#include "exchange/PUB_ExportMES.h"
#include "exchange/PUB_ExportSHP.h"
#include "exchange/PUB_ExportSEP.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/PUB_PublicationMethod.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "exchange/PUB_Publications.h"
#include "exchange/PUB_ExportAGS.h"
#include "exchange/TS_SvzCodeTransformer.h"

namespace stavix {

void AddExchangeClasses() {
  // One registration per unit of the area.
  AddDictCodeTransformerClasses();
  AddSvzCodeTransformerClasses();
  AddObjectConvertConfigClasses();
  AddPublicationMethodClasses();
  AddInterpolationExportClasses();
  AddPublicationExportSEPClasses();
  AddPublicationExportKABClasses();
  AddPublicationExportSHPClasses();
  AddPublicationExportGMSClasses();
  AddPublicationExportMESClasses();
  AddStavixObjectConverterClasses();
  AddPublicationClasses();
  AddExportAGSClasses();
}

}  // namespace stavix
