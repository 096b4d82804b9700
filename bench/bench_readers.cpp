// The worst cases of the readers of outside input: hostile unit expressions
// and unit catalogues, long coded contents, formulas at the length limit, a
// packed sounding that inflates far beyond its cap, and a TIFF that claims
// 65535 samples per pixel. Each benchmark checks the answer a user would get
// (the error or the result), and reports the process's peak memory.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/EStavixError.h"
#include "core/StavixStream.h"
#include "core/StavixZip.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/Stavix_FormelTree.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/PictureDecode.h"
#include "model/ModelClasses.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "model/TS_UnitAlgebra.h"

using namespace stavix;

namespace {

// Peak resident memory of the process in MB (VmHWM).
double PeakMB() {
  // The value comes from the Linux proc file system; where the file can't be opened, the loop
  // reads nothing and the result is 0. The line reads like "VmHWM:  20480 kB": substr(6) drops the
  // label, stod skips the blanks and stops before the unit, and 20480 / 1024 gives 20 MB. The mark
  // never falls while the process runs, so a benchmark also reports peaks left by those that ran
  // before it; run one alone with a filter to get its own figure.
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  return 0;
}

// The operator goes between the terms, so count terms carry count - 1 operators: Joined(u"m",
// u"*", 3) gives "m*m*m". An empty op simply repeats the term, and a count of 0 gives an empty
// string.
String Joined(StringView term, StringView op, size_t count) {
  String r;
  for (size_t i = 0; i < count; ++i) {
    if (i) r += op;
    r += term;
  }
  return r;
}

// ---------------------------------------------------------------- units

class Catalogue : public SymbolSource {
 public:
  // Each rule names the one before it twice: p1 is p0*p0, which is m^2, p2 is m^4, and p22 is m to
  // the power 2^22. Expanding p22 by plain substitution would give 4,194,304 factors from 23 short
  // rules.
  Catalogue() {
    rules[u"p0"] = u"m";
    for (int i = 1; i <= 22; ++i) rules[u"p" + IntToStr(i)] = u"p" + IntToStr(i - 1) + u"*p" + IntToStr(i - 1);
  }
  // The unit m is a symbol without a rule, so the chain of definitions ends there.
  bool ExistsSymbol(const String& n) const override { return n == u"m" || ExistsRule(n); }
  bool ExistsRule(const String& n) const override { return rules.count(n) > 0; }
  // at() throws std::out_of_range for a name without a rule, m included, so ExistsRule has to be
  // asked first.
  String GetResult(const String& n) const override { return rules.at(n); }
  std::map<String, String> rules;
};

void RunUnits(benchmark::State& state, const String& from, const String& to, TUnitConversionResult want) {
  const Catalogue symbols;
  // The catalogue is built once outside the timing, while the protocol and the result start fresh
  // in each pass, so no pass sees the answer of the one before.
  for (auto _ : state) {
    TUnitConversionProtocol p;
    std::unique_ptr<TAffineConstant> a;
    FindUnitConversion(symbols, from, to, p, a);
    if (p.Code != want) state.SkipWithError("unexpected conversion result");
    benchmark::DoNotOptimize(a);
  }
  state.counters["peak_MB"] = PeakMB();
}

void BM_Units_20000Factors(benchmark::State& s) {
  // 20,000 factors make a text of 39,999 characters; the expected answer is a parsing failure, not
  // a conversion.
  RunUnits(s, Joined(u"m", u"*", 20000), u"m", TUnitConversionResult::FailedParsing);
}
void BM_Units_12000Powers(benchmark::State& s) {
  // The empty operator chains the powers directly, as in m^1^1^1, 12,000 times.
  RunUnits(s, u"m" + Joined(u"^1", u"", 12000), u"m", TUnitConversionResult::FailedParsing);
}
void BM_Units_256Operators(benchmark::State& s) {
  // 257 factors are joined by 256 operators, and both sides have the dimension m^257, so the
  // conversion has to succeed.
  RunUnits(s, Joined(u"m", u"*", 257), u"m^257", TUnitConversionResult::Success);
}
void BM_Units_DoublingDefinitionsDepth22(benchmark::State& s) {
  // The added *m/m cancels out, so both sides are equal, but their texts differ and both lead into
  // the full depth of the doubling rules.
  RunUnits(s, u"p22", u"p22*m/m", TUnitConversionResult::Success);
}
BENCHMARK(BM_Units_20000Factors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Units_12000Powers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Units_256Operators)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Units_DoublingDefinitionsDepth22)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- coded contents

struct CodedSet {
  CodedSet() {
    AddDictionaryClasses();
    registration = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    auto d = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    d->GetDescription()->SetDescriptor(u"SOIL");
    d->GetDescription()->SetLanguageID(1);
    for (const char16_t* code : {u"G", u"S", u"U"}) {
      auto* c = d->GetCodes()->AddCode(code);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(String(code) + u" long");
      c->SetDefaultNormText(code);
    }
    d->GetCodes()->PrepareRuntimes();
    d->GetDescription()->SetDelimiters(u",;()-+=");
    d->GetDescription()->PrepareDelimiters();
    d->REFRESH_CodesRuntimes();
    d->PrepareZahlRange();
    // The dictionary is moved into the registration here and d must not be used afterwards; soil
    // is the raw pointer returned for it, used by the benchmarks.
    soil = registration->AddLoadedDictionary(std::move(d));
    // The lambda below captures nothing and reaches the registration through this static. It is
    // initialised once, by the first CodedSet constructed, so a second set would leave the global
    // lookup on the first one's registration.
    static TSClass_DictionaryRegistration* current = registration.get();
    SetGlobalDictionaryRegistration([] { return current; });
  }
  StavixPtr<TSClass_DictionaryRegistration> registration;
  TSClass_Dictionary* soil = nullptr;
};

CodedSet& Coded() {
  // Built on the first call and then shared, so the three coded benchmarks work on the same
  // dictionary and its set-up stays outside their timed loops.
  static CodedSet set;
  return set;
}

enum class CodedWork { Translate, Syntax, Recode };

// "G:" repeated: state.range(0) characters.
void RunCoded(benchmark::State& state, CodedWork work) {
  TSClass_Dictionary& d = *Coded().soil;
  // The term has two characters, hence the half: an argument of 20000 gives 10,000 times "G:".
  const String content = Joined(u"G:", u"", size_t(state.range(0)) / 2);
  size_t answer = 0;
  for (auto _ : state) {
    switch (work) {
      case CodedWork::Translate: answer = d.TRANSLATE_Content(content, TWB_WhatText::Klartext, 0).size(); break;
      case CodedWork::Recode: answer = d.EDIT_RecodeCodes(content, false, 0).size(); break;
      case CodedWork::Syntax: {
        TTS_ValidInfo info;
        // The field's maximum is set to the content's own length, so that the long content does
        // not exceed it.
        info.InFieldMaxLen = int32_t(content.size());
        d.SYNTAX_CheckField(content, info);
        // One is added because error number 0 is an answer too, and an answer of 0 is reported as
        // a failure below.
        answer = size_t(info.ErrorNumber) + 1;
        break;
      }
    }
    benchmark::DoNotOptimize(answer);
  }
  if (answer == 0) state.SkipWithError("no answer");
  // For the syntax check this counter holds the error number plus one, not a length.
  state.counters["answer_chars"] = double(answer);
  state.counters["peak_MB"] = PeakMB();
  state.SetComplexityN(state.range(0));
}

void BM_Coded_Translate(benchmark::State& s) { RunCoded(s, CodedWork::Translate); }
void BM_Coded_SyntaxCheck(benchmark::State& s) { RunCoded(s, CodedWork::Syntax); }
void BM_Coded_Recode(benchmark::State& s) { RunCoded(s, CodedWork::Recode); }
// The largest content is ten times the smallest: linear work takes about ten times as long,
// quadratic work about a hundred times.
BENCHMARK(BM_Coded_Translate)->Arg(20000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coded_SyntaxCheck)->Arg(20000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Coded_Recode)->Arg(20000)->Arg(50000)->Arg(200000)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- formulas

void BM_Formula_ChainAtTheLengthLimit(benchmark::State& state) {
  AddDictionaryClasses();
  // 16,384 ones and 16,383 plus signs make 32,767 characters.
  const String chain = Joined(u"1", u"+", 16384);
  for (auto _ : state) {
    auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
    tree->SetExpression(chain);
    if (tree->BuildError() != 5) state.SkipWithError("the chain was not refused");
  }
  state.counters["peak_MB"] = PeakMB();
}
// The most work a formula the caps accept can ask for: a chain as deep as the
// tree allows, after an operand that fills the length limit.
void BM_Formula_DeepestAcceptedChain(benchmark::State& state) {
  AddDictionaryClasses();
  // The first operand has 30,000 characters, followed by a plus sign and 510 ones with 509 plus
  // signs between them: 31,020 characters and 510 additions, with the sum 511.
  const String chain = u"1." + String(29998, u'0') + u"+" + Joined(u"1", u"+", 510);
  for (auto _ : state) {
    auto tree = TS_Stavix::CreateRoot<TStavix_FormelTree>();
    tree->SetExpression(chain);
    if (tree->BuildError() != 0) state.SkipWithError("the chain was refused");
    tree->Calculate();
    benchmark::DoNotOptimize(tree->ResultVal());
  }
  state.counters["peak_MB"] = PeakMB();
}
void BM_Formula_Condition600Or(benchmark::State& state) {
  AddDictionaryClasses();
  // 600 false comparisons are joined by 599 "or". Although the text ends in an OnError clause, the
  // benchmark demands that the exception reaches the caller; an answer counts as a failure.
  const String condition = Joined(u"1=2", u" or ", 600) + u"[OnError:Result=false]";
  for (auto _ : state) {
    bool raised = false;
    try {
      CalcFormulaCondition(condition);
    } catch (const EStavixError&) {
      raised = true;
    }
    if (!raised) state.SkipWithError("the condition was answered");
  }
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_Formula_ChainAtTheLengthLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_DeepestAcceptedChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formula_Condition600Or)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- packed soundings

// A zip archive of one stored entry of `size` zero bytes, deflated in pieces
// so that the whole never lies in memory.
Bytes ZeroArchive(uint32_t size) {
  Bytes packed;
  z_stream z{};
  // The negative window size makes zlib write a raw deflate stream without its own header and
  // checksum, which is the form a zip entry holds.
  deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
  std::vector<uint8_t> zeros(1 << 20, 0), out(1 << 16);
  uLong crc = crc32(0, nullptr, 0);
  // The size must be above 0, because the stream is finished from inside this loop.
  for (uint32_t done = 0; done < size;) {
    const uint32_t n = std::min<uint32_t>(uint32_t(zeros.size()), size - done);
    crc = crc32(crc, zeros.data(), n);
    done += n;
    z.next_in = zeros.data();
    z.avail_in = n;
    // done already includes this piece, so the last piece is the one that finishes the stream.
    const int flush = done == size ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means deflate may hold more output, so it is called again with an
    // emptied buffer until it leaves room; stopping earlier would lose packed bytes.
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  Bytes zip;
  // Writes the low n bytes of v, lowest first, as zip stores its numbers: put(20, 2) appends 20
  // and 0.
  auto put = [&zip](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) zip.push_back(uint8_t(v >> (8 * i)));
  };
  const std::string name = "SNDDATA";
  // The local and the central header share their middle fields; the central one adds a version
  // before them and five fields after them. The last of those is the offset of the local header, 0
  // because the archive starts with it. The checksum and both sizes go into the header, so the
  // data has to be deflated before either header is written.
  auto header = [&](bool central) {
    put(central ? 0x02014b50 : 0x04034b50, 4);
    if (central) put(20, 2);
    put(20, 2), put(0, 2), put(8, 2), put(0, 2), put(0, 2);
    put(uint32_t(crc), 4), put(uint32_t(packed.size()), 4), put(size, 4);
    put(uint32_t(name.size()), 2), put(0, 2);
    if (central) put(0, 2), put(0, 2), put(0, 2), put(0, 4), put(0, 4);
    zip.insert(zip.end(), name.begin(), name.end());
  };
  header(false);
  zip.insert(zip.end(), packed.begin(), packed.end());
  // Taken before the central header is appended, since the end record needs both where the
  // directory starts and how long it is.
  const uint32_t centralAt = uint32_t(zip.size());
  header(true);
  const uint32_t centralSize = uint32_t(zip.size()) - centralAt;
  put(0x06054b50, 4), put(0, 2), put(0, 2), put(1, 2), put(1, 2), put(centralSize, 4), put(centralAt, 4), put(0, 2);
  return zip;
}

void BM_Zip_400MBEntryAgainstThe64MBCap(benchmark::State& state) {
  // Static, because the library may call this function several times and the 400 MB should be
  // deflated once. 400u << 20 is 419,430,400, which still fits the 32-bit size.
  static const Bytes archive = ZeroArchive(400u << 20);
  for (auto _ : state) {
    TMemoryStream s;
    // Every pass unpacks from its own copy of the archive, and the copying is part of the measured
    // time.
    s.Data() = archive;
    if (UnzipFirstEntry(s, size_t(64) << 20)) state.SkipWithError("the entry was unpacked");
  }
  state.counters["archive_KB"] = double(archive.size()) / 1024;
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_Zip_400MBEntryAgainstThe64MBCap)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- pictures

// 200 x 283 grey pixels in one strip; the samples per pixel tag says spp.
Bytes TiffWithSamples(uint16_t spp) {
  constexpr uint32_t w = 200, h = 283;
  // The pixels follow the 8-byte header, the 2-byte entry count, nine entries of 12 bytes and the
  // 4-byte link to a next directory: offset 122. Adding an entry changes this sum and the count
  // written below.
  const uint32_t dataAt = 8 + 2 + 9 * 12 + 4;
  // Each triple is tag, field type and value, in ascending tag order as TIFF requires; type 3 is a
  // 16-bit value and type 4 a 32-bit one. The strip's byte count stays w * h = 56,600 whatever spp
  // says, so a large spp claims far more data than the file holds.
  const uint32_t entries[][3] = {{256, 3, w}, {257, 3, h},   {258, 3, 8}, {259, 3, 1},    {262, 3, 1},
                                 {273, 4, dataAt}, {277, 3, spp}, {278, 3, h}, {279, 4, w * h}};
  Bytes b = {'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put = [&b](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  put(9, 2);
  // A 16-bit value is written as four bytes too: in little-endian order it lands in the first two,
  // where a reader expects it.
  for (const auto& e : entries) put(e[0], 2), put(e[1], 2), put(1, 4), put(e[2], 4);
  put(0, 4);
  for (uint32_t i = 0; i < w * h; ++i) b.push_back(uint8_t(i));
  return b;
}

void BM_Tiff_65535SamplesPerPixel(benchmark::State& state) {
  const Bytes tiff = TiffWithSamples(65535);
  for (auto _ : state) {
    bool refused = false;
    try {
      gfx::DecodePicture(tiff, gfx::PictureCodec::Unknown);
    } catch (const gfx::EPictureDecode&) {
      // Just the decoder's own exception counts as a refusal; another type would leave the
      // benchmark.
      refused = true;
    }
    if (!refused) state.SkipWithError("the picture was decoded");
  }
  state.counters["peak_MB"] = PeakMB();
}
// The same file with a truthful sample count has to decode, which shows that the refusal above is
// due to the count and not to a malformed file.
void BM_Tiff_GreyControl(benchmark::State& state) {
  const Bytes tiff = TiffWithSamples(1);
  for (auto _ : state) {
    const gfx::TRasterPicture pic = gfx::DecodePicture(tiff, gfx::PictureCodec::Unknown);
    if (pic.Bitmap.Width != 200 || pic.Bitmap.Height != 283) state.SkipWithError("wrong picture");
  }
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_Tiff_65535SamplesPerPixel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tiff_GreyControl)->Unit(benchmark::kMillisecond);

// Delimited text read into a table: 200000 lines of 8 columns, and the same
// lines as instrument export samples; the read is linear in the lines.
std::vector<String> TableTextLines(bool octoware) {
  std::vector<String> lines;
  for (int i = 0; i < 200000; ++i) {
    const String n = IntToStr(i);
    if (!octoware)
      lines.push_back(u"B" + n + u";" + n + u".5;x;y;z;" + n + u";;end");
    else if (i % 4 == 0)
      lines.push_back(u"OCT>" + n + u"\\2026-01-02 10:00\\a\\b\\c\\d\\S" + n);
    else
      lines.push_back(u"PPA>P" + IntToStr(i % 4) + u"\\x\\" + n + u"\\.5");
  }
  return lines;
}
void BM_Tables_ReadText200000Lines(benchmark::State& state) {
  AddModelClasses();
  const std::vector<String> lines = TableTextLines(false);
  for (auto _ : state) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    t->ReadFromASCII(lines, u';', false);
    if (t->RecordCount() != 200000 || t->FieldDefs()->Count() != 8 || t->GetRecord(7)->GetValue(1) != u"7.5")
      state.SkipWithError("wrong table");
  }
  state.counters["peak_MB"] = PeakMB();
}
void BM_Tables_Octoware50000Samples(benchmark::State& state) {
  AddModelClasses();
  const std::vector<String> lines = TableTextLines(true);
  for (auto _ : state) {
    auto t = TS_Stavix::CreateRoot<TSClass_Table>();
    if (!t->TransformOctowareLines(lines) || t->RecordCount() != 50000 || t->GetRecord(1)->GetValue(5) != u"5.5")
      state.SkipWithError("wrong samples");
  }
  state.counters["peak_MB"] = PeakMB();
}
BENCHMARK(BM_Tables_ReadText200000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tables_Octoware50000Samples)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
