// Feeds arbitrary field texts through both passes of the SEP to SEP3
// layer-text conversion (and the sub-layers), over the demo's SEP3
// dictionaries and a conversion whose tables hold code, phrase, regular
// expression, free-text and main-rock items. The selector chooses the field
// (bits 0-2), the options (bits 3-6: incomplete texts, main-rock
// correction, no errata, no sub-layers) and the layer depths (bit 7). The
// text is cut at the converter's limit; the work stays bounded (the repair
// loop ends) and the result is no longer than the tables can make it. A
// text without the tree's marker characters and the quote protection marks
// gets none of them back, in any output.
#include <filesystem>
#include <fstream>

#include "DemoSep3.h"
#include "FuzzInput.h"
#include "core/EXT_RegExSearch.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/StavixTreeSep3.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "exchange/SepStavixTreeConverter.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "service/TS_StavixConfig.h"

using namespace stavix;

namespace {

TSClass_DictionaryRegistration* gRegistration = nullptr;

struct TSep3FuzzSetup {
  StavixPtr<TSClass_DictionaryRegistration> Registration;
  StavixPtr<TSClass_ObjectConvertConfig> Config;
  TSClass_ObjectConversion* Conversion = nullptr;

  TSep3FuzzSetup() {
    AddDictionaryClasses();
    AddExchangeClasses();
    const auto dir = fuzz::ScratchFolder() / "sep3";
    std::filesystem::create_directories(dir / "SYSLIB");
    std::ofstream(dir / "STAVIX.INI", std::ios::binary) << "[System]\nSysPath=" << (dir / "SYSLIB").string() << "\n";
    CreateStavixConfig(FromUtf8(dir.string() + "/"));
    Registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    AddDemoSep3Dictionaries(*Registration, StavixConfig()->GetConfigSystem()->SyslibFolder);
    gRegistration = Registration.get();
    SetGlobalDictionaryRegistration([]() { return gRegistration; });
    RegisterDictionaryCodeTreeServices();
    Config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
    Conversion = Config->ObjectConversions()->AddConversion();
    auto* dicts = Conversion->SvzCodeTransformer()->SvzCodeTransformDictionaries();
    auto table = [&](const char16_t* field, const char16_t* in, const char16_t* out,
                     std::initializer_list<std::pair<const char16_t*, const char16_t*>> items) {
      auto* d = dicts->AddDictionary(field, in, out);
      for (const auto& [a, b] : items) d->SvzCodeTransformItems()->AddItem(a, b);
    };
    table(u"S3PETRO", u"CODE", u"CODE", {{u"Ton", u"T"}, {u"Schl", u"U"}, {u"gs", u"G"}, {u"s", u"S"}});
    table(u"S3KALK", u"CODE", u"CODE", {{u"ka1", u"k1"}});
    table(u"S3PETRO", u"PHRASE", u"CODE", {{u"Kies", u"G"}, {u"xy", u"->"}, {u"RE:(\\d)m", u"$1"}});
    table(u"S3PETRO", u"EXACT", u"CODE", {{u"Mutterboden", u"G:>bo"}});
    table(u"S3PETRO", u"KLAR", u"CODE", {{u"'steinig'", u"G|[TYP=T]g"}, {u"'Lage'", u"E:&lag"}, {u"'x'", u"T(u,t)"}});
    table(u"S3PETRO", u"UPPER", u"LOWER", {{u"T", u"t"}, {u"U", u"u"}});
    table(u"S3GENES", u"CODE", u"CODE", {{u"fluv", u"fl"}});
  }
};

const char16_t* const kFields[] = {u"S3PETRO", u"S3GENES", u"S3STRAT", u"S3FARBE",
                                   u"S3ZUSAT", u"S3BSBG",  u"S3PETRO", u"S3KALK"};

// A node or operator mark of the tree, or a mark that keeps a quoted text
// in one node while the tree is built.
bool HasMarker(const String& text) {
  for (const char16_t c : text)
    if (IsSep3MarkerCharacter(c) || (c >= u'\uE0CA' && c <= u'\uE0CE')) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static TSep3FuzzSetup setup;
  fuzz::Input in(data, size);
  String text = in.RestText();
  if (text.size() > kSep3MaxFieldText) text.resize(kSep3MaxFieldText);
  TSClass_ObjectConvertOptions* o = setup.Conversion->ObjectConvertOptions();
  o->SetHandleIncompleteTexts(in.Selector & 8);
  o->SetMainRockCorrection(in.Selector & 16);
  o->SetExtractErrata(!(in.Selector & 32));
  o->SetExtractSublayers(!(in.Selector & 64));
  const double top = (in.Selector & 128) ? 1 : 0, bottom = (in.Selector & 128) ? 3 : 100;
  try {
    const TSep3FieldConversion r =
        ConvertSep3FieldText(kFields[in.Selector & 7], text, top, bottom, setup.Conversion);
    // Every table output is at most as long as its input plus a few
    // characters (sign, brackets, generic main codes, separators).
    STAVIX_FUZZ_CHECK(r.Text.size() <= 8 * text.size() + 64);
    STAVIX_FUZZ_CHECK(r.ErrorNumber >= 0);
    if (!HasMarker(text)) {
      STAVIX_FUZZ_CHECK(!HasMarker(r.Text));
      for (const String& e : r.Errata) STAVIX_FUZZ_CHECK(!HasMarker(e));
      for (const String& line : r.SubLayerLines) STAVIX_FUZZ_CHECK(!HasMarker(line));
      STAVIX_FUZZ_CHECK(!HasMarker(r.Report));
    }
  } catch (const ERegularExpressionError&) {
    // a runaway phrase expression is refused
  }
  return 0;
}
