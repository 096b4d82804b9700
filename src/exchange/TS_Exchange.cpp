/*
 * Gathers the class registrations of the exchange units behind one call, so that a caller needs to
 * know a single function instead of seventeen.
 */
#include "exchange/TS_Exchange.h"

#include "exchange/TS_DictCodeTransformer.h"
#include "exchange/TS_InterpolationExport.h"
#include "exchange/PUB_ExportGMS.h"
#include "exchange/PUB_ExportKAB.h"
#include "exchange/PUB_ExportMES.h"
#include "exchange/PUB_ExportSHP.h"
#include "exchange/PUB_ExportSEP.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/MAIL_SendData.h"
#include "exchange/ODT_OpenDocumentText.h"
#include "exchange/PUB_PublicationMethod.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "exchange/PUB_Publications.h"
#include "exchange/PUB_ExportAGS.h"
#include "exchange/TS_SvzCodeTransformer.h"
#include "exchange/XML_ExportMethod.h"
#include "exchange/XML_Templates.h"

namespace stavix {

// The units register one after another. The interpolation export and object conversion units guard
// themselves with a once flag, so a repeated call does not register their classes again. A new
// unit needs its own line here to be registered with the others.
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
  AddXMLTemplateClasses();
  AddXMLExportMethodClasses();
  AddOpenDocumentClasses();
  AddSendDataClasses();
}

}  // namespace stavix
