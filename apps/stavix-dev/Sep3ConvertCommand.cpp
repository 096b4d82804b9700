// stavix-dev ROOT sep3convert
// A small SEP object (type SSGSTDV1: head SHORTNAME "S1", LONGNAME "SEP 1",
// KOORDFIN "A", BOHRVERF "BT"; layers 0-2 m "Ton" and 2-5 m "Schl,u")
// built in memory, converted into a SEP3 object with the first conversion
// that the root's conversion configuration gives. Prints one line a target
// record (its table, then its non-empty fields as NAME=value), then the
// conversion report.
#include <cstdio>
#include <string>
#include <vector>

#include "DemoSession.h"
#include "DevCommands.h"
#include "ObjectTypeTables.h"
#include "core/Ext_Str.h"
#include "exchange/TS_Exchange.h"
#include "exchange/TS_ObjectConvertConfig.h"
#include "exchange/TS_StavixObjectConverter.h"
#include "model/TS_FieldDef.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "model/TS_TableDescription.h"
#include "model/TS_TableStructure.h"
#include "model/TS_TableStructures.h"
#include "core/TS_StringList.h"

namespace stavix {

namespace {



// Appends one record to the named table of the object and fills it by field name, so the order of
// the pairs does not matter. Fields that are not listed are not touched.
void AddRow(TSClass_StavixObject& o, const String& table, const std::vector<std::pair<const char16_t*, String>>& values) {
  TSClass_Record* r = o.TABLES_TableNeeded(table)->AppendObjectRecord(false);
  for (const auto& [name, value] : values) r->SetValueByFieldName(name, value);
}

}  // namespace

int RunSep3ConvertCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT sep3convert\n");
    return 2;
  }
  TDevDemoSession session;
  // The session is declared before the objects built below, so it is destroyed after them on every
  // return.
  if (!session.Open("sep3convert", root)) return 1;
  AddExchangeClasses();
  // The rows added below address the first field as DEPTH, without the suffix that it carries in
  // this list.
  const std::vector<const char16_t*> layer = {u"DEPTH:N", u"STRAT",   u"PETRO",   u"GENESE", u"FARBE",
                                              u"ZUSATZ",  u"ERGBEM",  u"BESCHBG", u"BESCHBV", u"GRUPPE",
                                              u"KALK",    u"BEMERK"};
  // Both type tables are declared ahead of the objects initialised with them and therefore outlive
  // them. A field that AddRow sets must be listed here for its table.
  auto sepTypes = BuildObjectTypeTables(u"SSGSTDV1", {{u"SSGSTDT1", 1, false,
                                          {u"SHORTNAME", u"LONGNAME", u"KOORDFIN", u"BOHRVERF", u"HOEHENSYS",
                                           u"KOORDSYS"}},
                                         {u"SSGSVGEO", 2, false, layer}});
  // The target type is spelled out in full because the command builds its objects in memory
  // instead of loading a borehole of the demo project.
  auto sep3Types = BuildObjectTypeTables(
      u"ABDBSEP3",
      {{u"S3STAMM", 1, false, {u"SHORTNAME", u"LONGNAME", u"AKBEZ", u"ANAME", u"KFIND", u"KSYS", u"HFIND", u"HSYS",
                               u"BVER"}},
       {u"S3SCHTIT", 18, false, {u"F3", u"F4", u"F5", u"F6", u"F7", u"F8", u"F9", u"F10", u"SVCODE", u"STAND",
                                 u"SVTYP", u"F14", u"SVART"}},
       {u"S3SCHDAT", 19, true, {u"SART", u"STRAT", u"PETRO", u"GENESE", u"FARBE", u"ZUSATZ", u"ERGBEM", u"BESCHBG",
                                u"BESCHBV", u"GRUPPE", u"KALK", u"VERSCODE", u"INTERPRET", u"BEMERK"}},
       {u"S3GRUNDW", 16, false, {u"GWR"}}});
  auto source = TS_Stavix::CreateRoot<TSClass_StavixObject>();
  source->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", 1, *sepTypes, u"SSGSTDV1", u"20240101", 0);
  AddRow(*source, u"SSGSTDT1", {{u"SHORTNAME", u"S1"}, {u"LONGNAME", u"SEP 1"}, {u"KOORDFIN", u"A"},
                                 {u"BOHRVERF", u"BT"}});
  // A layer record holds only its lower boundary. The upper one is the DEPTH of the row before, or
  // 0 for the first: rows 2 and 5 stand for 0-2 m and 2-5 m. The rows must therefore be appended
  // from top to bottom.
  AddRow(*source, u"SSGSVGEO", {{u"DEPTH", u"2"}, {u"PETRO", u"Ton"}});
  AddRow(*source, u"SSGSVGEO", {{u"DEPTH", u"5"}, {u"PETRO", u"Schl,u"}});
  auto target = TS_Stavix::CreateRoot<TSClass_StavixObjectConverter>();
  target->RUNTIME_InitialisationLoadFromProject(u"Demo", u"DEMO01", 2, *sep3Types, u"ABDBSEP3", u"20240101", 0);

  auto config = TS_Stavix::CreateRoot<TSClass_ObjectConvertConfig>();
  config->Initialize();
  TSClass_ObjectConversion* conversion = config->ObjectConversions()->Item(0);
  // The conversion is dereferenced three times below, so an empty configuration has to end the
  // command here.
  if (!conversion) {
    std::fprintf(stderr, "stavix-dev sep3convert: the root's conversion configuration holds no conversion\n");
    return 1;
  }
  // The general code transformer is set on the target beforehand, while the SVZ transformer is
  // handed over with the conversion call itself. Both come from the same configured conversion, so
  // config has to stay alive until the call is done.
  target->CONVERT_InitTransformer(conversion->GenCodeTransformer());
  // The conversion call takes a statistic, but the command prints nothing from it.
  TLayerStatistic statistic;
  StringList report;
  target->CONVERT_SEPToSEP3(*source, report, statistic, conversion->ObjectConvertOptions(),
                            conversion->SvzCodeTransformer());
  TSClass_Tables* tables = target->DataTables();
  // Goes through all tables of the target; one without records leaves no line in the output.
  for (int t = 0; t < tables->Count(); ++t) {
    const TSClass_Table& table = *tables->Table(t);
    for (int i = 0; i < table.RecordCount(); ++i) {
      const TSClass_Record& r = *table.GetRecord(i);
      std::string line = ToUtf8(table.Descriptor());
      // The first two fields of each table are left out of the line.
      for (int f = 2; f < table.FieldDefs()->Count(); ++f) {
        const String v = r.GetValue(f);
        // In the replacement below CR LF goes before the single LF, so a Windows line break
        // becomes one separator: "a", CR LF, "b" gives "a | b". The other way round a stray CR
        // would stay in the line.
        if (v.empty()) continue;
        // a field of several lines is shown on one
        line += " " + ToUtf8(table.FieldDefs()->Field(f)->Field_Name()) + "=" +
                ToUtf8(Ext_Str::ReplaceAll(Ext_Str::ReplaceAll(v, u"\r\n", u" | "), u"\n", u" | "));
      }
      std::printf("%s\n", line.c_str());
    }
  }
  for (const String& line : report) std::printf("%s\n", ToUtf8(line).c_str());
  // The exit code is 0 whatever the report says; a script has to read the printed lines to learn
  // of conversion problems.
  return 0;
}

}  // namespace stavix
