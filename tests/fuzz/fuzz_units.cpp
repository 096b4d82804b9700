// Feeds arbitrary unit expressions to the unit algebra, chosen by the first
// byte: a conversion between two expressions over the demo's unit
// catalogue, a conversion over definitions given as "symbol=expression"
// lines (which may refer to each other, in cycles or chains), and a unit
// catalogue file read from a stream and then used for conversions.
#include <map>
#include <memory>

#include "FuzzInput.h"
#include "core/Ext_Str.h"
#include "core/StavixStream.h"
#include "model/ModelClasses.h"
#include "model/TS_SUnitSystem.h"
#include "model/TS_UnitAlgebra.h"

using namespace stavix;

namespace {

class MapSymbols : public SymbolSource {
 public:
  std::vector<String> base{u"m", u"kg", u"s", u"K"};
  std::map<String, String> rules;
  bool ExistsSymbol(const String& n) const override {
    return ExistsRule(n) || std::find(base.begin(), base.end(), n) != base.end();
  }
  bool ExistsRule(const String& n) const override { return rules.count(n) > 0; }
  String GetResult(const String& n) const override { return rules.at(n); }
};

// The demo's unit catalogue (as the system library generator writes it).
StavixPtr<TSClass_SUnitSystem> DemoCatalogue() {
  using RL = TResourceLanguage;
  auto catalogue = TS_Stavix::CreateRoot<TSClass_SUnitSystem>();
  for (const char16_t* base : {u"m", u"kg", u"s", u"K"}) catalogue->GetBaseSIUnits()->AddBaseSIUnit(0, base);
  struct Row {
    const char16_t *Name, *Symbol, *Expression;
  };
  const std::vector<std::pair<const char16_t*, std::vector<Row>>> groups = {
      {u"Length", {{u"metre", u"m", u"m"}, {u"kilometre", u"km", u"1000 * m"}, {u"centimetre", u"cm", u"m / 100"},
                   {u"millimetre", u"mm", u"m / 1000"}, {u"foot", u"ft", u"0.3048 * m"}}},
      {u"Mass", {{u"kilogram", u"kg", u"kg"}, {u"gram", u"g", u"kg / 1000"}, {u"tonne", u"t", u"1000 * kg"}}},
      {u"Time", {{u"second", u"s", u"s"}, {u"minute", u"min", u"60 * s"}, {u"hour", u"h", u"3600 * s"},
                 {u"day", u"d", u"86400 * s"}}},
      {u"Temperature", {{u"kelvin", u"K", u"K"}, {u"degree Celsius", u"°C", u"MakeAffine(273.15,1) * K"},
                        {u"degree Fahrenheit", u"°F", u"MakeAffine(459.67,0.5555555555555556) * K"}}},
  };
  for (const auto& [group, rows] : groups) {
    auto* units = catalogue->GetUnitGroups()->AddGroup({{RL::sstr_english, group}})->Units();
    for (const Row& u : rows) units->AddUnit({{RL::sstr_english, u.Name}}, {{RL::sstr_german, u.Symbol}}, u.Expression);
  }
  catalogue->RebuildUnitList();
  return catalogue;
}

void Convert(const SymbolSource& symbols, const String& from, const String& to) {
  TUnitConversionProtocol protocol;
  std::unique_ptr<TAffineConstant> affine;
  (void)FindUnitConversion(symbols, from, to, protocol, affine);
  STAVIX_FUZZ_CHECK(protocol.PositionHint >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static const bool classes = [] {
    AddModelClasses();
    return true;
  }();
  (void)classes;
  static const auto demo = DemoCatalogue();
  fuzz::Input in(data, size);
  try {
    switch (in.Selector % 3) {
      case 0: {
        const auto parts = in.Parts(2);
        Convert(*demo, FromUtf8(parts[0]), FromUtf8(parts[1]));
        break;
      }
      case 1: {  // definitions, then the conversion
        const auto parts = in.Parts(3);
        MapSymbols symbols;
        std::vector<String> lines;
        Ext_Str::SplitByChar(FromUtf8(parts[2]), u'\n', lines, false, false);
        for (const String& line : lines) {
          const size_t eq = line.find(u'=');
          if (eq != String::npos && eq > 0) symbols.rules[line.substr(0, eq)] = line.substr(eq + 1);
        }
        Convert(symbols, FromUtf8(parts[0]), FromUtf8(parts[1]));
        break;
      }
      case 2: {  // a catalogue file
        auto catalogue = TS_Stavix::CreateRoot<TSClass_SUnitSystem>();
        TStavixStream s(in.RestBytes());
        catalogue->LoadStavixClassFromStream(s);
        catalogue->RebuildUnitList();
        Convert(*catalogue, u"km", u"m");
        Convert(*catalogue, u"°C", u"°F");
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
