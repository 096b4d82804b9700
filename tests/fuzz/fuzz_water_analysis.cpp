// Feeds arbitrary water analyses (the texts of a measurement record's ion
// fields) to the hydrochemical check: the Piper, Durov and formation
// calculations over the chart fields, and the ion balance of the formulas
// over the macro fields in each protocol mode.
#include <cmath>
#include <stdexcept>

#include "FuzzInput.h"
#include "charts/TS_Charts.h"
#include "charts/TS_DiagParams.h"
#include "core/TS_ClassRegistry.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"

using namespace stavix;

namespace {

// The chart fields, then the macro fields and their substitutes.
constexpr const char16_t* kFields[] = {
    u"WAS:CA", u"WAS:MG", u"WAS:NA", u"WAS:K", u"WAS:HCO3", u"WAS:CO3", u"WAS:CL", u"WAS:SO4", u"WAS:FE_G",
    u"WAS:MN", u"WAS:NH4", u"WAS:NO3", u"WAS:NO2", u"WAS:PO4", u"WAS:AR", u"WAS:PH", u"WAS:MWERT",
    u"WAS:PWERT", u"WAS:KH", u"WAS:GH", u"WAS:CSV_MN", u"WAS:LEITF", u"CA", u"MG", u"NA", u"K", u"HCO3",
    u"CO3", u"CL", u"SO4", u"FE_G", u"MN", u"NH4", u"NO3", u"NO2", u"PO4_O", u"PH", u"MWERT", u"PWERT", u"KH",
    u"GH", u"FE_3", u"FE_2", u"NH4_N", u"NO3_N", u"NO2_N", u"PO4_O_P", u"PO4_G", u"PO4_G_P"};
constexpr size_t kFieldCount = sizeof(kFields) / sizeof(kFields[0]);

bool Finite(const TDiagPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Input in(data, size);
  fuzz::LoadMessagesOnce();
  try {
    static const bool registered = [] {
      RegisterAllClassTables();
      AddChartClasses();
      return true;
    }();
    (void)registered;
    auto table = TS_Stavix::CreateRoot<TSClass_Table>();
    TSClass_FieldDefs& fields = *table->FieldDefs();
    for (const char16_t* f : kFields) fields.AddField(f, u"N", 12, 4);
    TSClass_Record& record = *table->AppendRecord();
    const std::vector<std::string_view> parts = in.Parts(kFieldCount);
    for (size_t i = 0; i < kFieldCount; ++i) record.SetValue(int(i), FromUtf8(parts[i]));

    auto diag = TS_Stavix::CreateRoot<TSClass_DiagParams>();
    diag->SetValuesFromRecord(record, fields);
    diag->CalculatePiper();
    if (diag->Durchfuehrbar()) {
      const TPiperResults r = diag->PiperResults();
      STAVIX_FUZZ_CHECK(Finite(r.Kation) && Finite(r.Anion) && Finite(r.Vierstoff));
    }
    diag->CalculateDurov();
    if (diag->Durchfuehrbar()) {
      const TDurovResults r = diag->DurovResults();
      STAVIX_FUZZ_CHECK(Finite(r.Kation) && Finite(r.Anion));
    }
    diag->CalculateGenese();
    if (diag->Durchfuehrbar()) STAVIX_FUZZ_CHECK(Finite(diag->GeneseResults()));
    // The protocol of one record stays short: a few lines per check.
    STAVIX_FUZZ_CHECK(diag->ProtokollLines().size() <= 32);
    STAVIX_FUZZ_CHECK(diag->Daten().Durchfuehrbarkeit >= 0 && diag->Daten().Durchfuehrbarkeit <= 2);

    std::vector<String> protocol;
    double balance = 0;
    diag->PVR_GetIonenBilanz(fields, record, &protocol, balance, 1 + in.Selector % 2);
    STAVIX_FUZZ_CHECK(balance == -999 || diag->Daten().Durchfuehrbarkeit == 2);
    STAVIX_FUZZ_CHECK(protocol.size() <= 32);
  } catch (const std::exception&) {
  }
  return 0;
}
