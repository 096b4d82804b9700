#include "DemoSigns.h"

#include <vector>

#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {
namespace {

const std::vector<String>& DemoSignText() {
  // Small signs (TYP1A) are drawn at twelve places of each 100 by 100 tile,
  // their values within -11 to 11 around each place; clay draws rows of
  // dashes over the whole tile (TYP3A), offset from row to row and with gaps
  // of a fifth of the tile, so that no line crosses a layer as its
  // boundaries do; the filter screen draws rows of slots over the tile.
  // White background, black signs.
  static const std::vector<String> text = {
      u"; the signs of the soil codes",
      u"[Sand#101]\t[TYP1A]\t[$FFFFFF]\t[100,100]\t[$000000]",
      u"FullCircle=0,0,3",
      u"[Gravel#102]\t[TYP1A]\t[$FFFFFF]\t[100,100]\t[$000000]",
      u"Circle=0,0,7",
      u"[Silt#103]\t[TYP1A]\t[$FFFFFF]\t[100,100]\t[$000000]",
      u"Line=-7,0,7,0",
      u"[Clay#104]\t[TYP3A]\t[$FFFFFF]\t[100,100]\t[$000000]",
      u"Line=10,25,40,25",
      u"Line=60,25,90,25",
      u"Line=0,75,15,75",
      u"Line=35,75,65,75",
      u"Line=85,75,100,75",
      u"; the slots of a filter screen: short dashes in rows, one above the other",
      u"[Filter screen#105]\t[TYP3A]\t[$FFFFFF]\t[100,100]\t[$000000]",
      u"Line=20,10,80,10",
      u"Line=20,30,80,30",
      u"Line=20,50,80,50",
      u"Line=20,70,80,70",
      u"Line=20,90,80,90",
  };
  return text;
}

const std::vector<String>& DemoSymbolText() {
  static const std::vector<String> text = {
      u"; point symbols over the 100 by 100 square",
      u"[Circle#1]",
      u"Circle=50,50,40",
      u"[Triangle#2]",
      u"PolyLine=50,10,90,90,10,90,50,10",
      u"[North arrow#129]",
      u"FullPolyLine=50,0,75,70,50,55,25,70,50,0",
      u"Line=50,55,50,100",
  };
  return text;
}

}  // namespace

void WriteDemoGraphicLibraries(const String& syslib) {
  AddSignLibClasses();
  AddSymbolLibClasses();
  // The dictionaries and layer tables of the demo use table set 1, which
  // draws with its own libraries: they hold the same signs and symbols.
  auto sets = TS_Stavix::CreateRoot<TSClass_TranslationTypes>();
  String demoSignLib, demoSymbolLib;
  sets->GetSignSymbTables(kDemoTableSet, demoSignLib, demoSymbolLib);
  int32_t line = 0;
  auto signs = TS_Stavix::CreateRoot<TSClass_SignLib>();
  signs->CreateFromASCII(DemoSignText(), 0, line);
  auto symbols = TS_Stavix::CreateRoot<TSClass_SymbolLib>();
  symbols->CreateFromASCII(DemoSymbolText(), line);
  for (const String& name : {String(kStandardSignLib), demoSignLib}) {
    signs->SetDescriptor(name);
    signs->SaveStavixClassToFile(ToUtf8(syslib + name + u".SGN"));
  }
  for (const String& name : {String(kStandardSymbolLib), demoSymbolLib}) {
    symbols->SetDescriptor(name);
    symbols->SaveStavixClassToFile(ToUtf8(syslib + name + u".SYM"));
  }
}

}  // namespace stavix
