/*
 * Writes a CSV file of two analyses and the parameter text that describes its import. The two must
 * agree: P1 and P2 in the SAMPLE column are the keys of the point links, and the CSV headings are
 * the right-hand sides of the parameter links.
 */
#include "DemoMesImport.h"

#include <filesystem>
#include <fstream>

#include "DemoSamples.h"
#include "core/StavixTypes.h"

namespace stavix {

void WriteDemoMesImport(const String& root) {
  const std::filesystem::path folder(ToUtf8(root + kDemoMesImportFolder));
  // The output streams do not create folders; a folder that already exists is no error.
  std::filesystem::create_directories(folder);
  const String data = root + kDemoMesImportFolder + kDemoMesImportData;
  // new analyses of the first two samples' points, named by their depths
  std::ofstream(folder / ToUtf8(kDemoMesImportData), std::ios::binary)
      << "SAMPLE;NAME;DATE;PH;LF;TEMP\r\n"
         "P1;" << ToUtf8(DemoSampleDepthRange(1)) << ";12.06.2025;7.3;505;11.2\r\n"
         "P2;" << ToUtf8(DemoSampleDepthRange(2)) << ";12.06.2025;7.5;490;11.0\r\n";
  // Ties each CSV key to the INVID of a sample of borehole 1.
  const std::string point1 = ToUtf8(DemoSampleINVID(u"DEMO01", 1, 1));
  const std::string point2 = ToUtf8(DemoSampleINVID(u"DEMO01", 1, 2));
  std::ofstream(folder / ToUtf8(kDemoMesImportParams), std::ios::binary)
      << "[Params]\r\nDatabase=Demo\r\nDatType=W01\r\nImpType=CSV\r\nImpDatFile=" << ToUtf8(data)
      << "\r\n\r\n[DataSource]\r\nMesPointLink=SAMPLE\r\n\r\n[MesPointLink]\r\n"
      << point1 << "=P1\r\n" << point2 << "=P2\r\n\r\n"
      << "[ParameterLink]\r\nSMPNAME=NAME\r\nSMPDATE=DATE\r\nPH=PH\r\nLF=LF\r\nTEMP=TEMP\r\n\r\n"
         "[ImportOptions]\r\nUpdateRecords=0\r\n";
}

}  // namespace stavix
