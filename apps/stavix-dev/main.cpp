// stavix-dev ROOT COMMAND [ARGUMENTS]
// Developer tools over a program-data folder: each command is one entry of
// the table below, implemented in a file of its own.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "DevCommands.h"

namespace {

// Ties the word typed on the command line to its help line and its function. The table holds plain
// pointers to string literals and functions, so nothing in it has to be freed.
struct TDevCommand {
  const char* Name;
  // The complete help line after the indent: the command word, its arguments and the description,
  // with the blanks between them typed by hand. It repeats Name, so renaming a command means
  // changing both strings.
  const char* Usage;
  // Gets ROOT and the arguments after the command word; what it returns becomes the exit status of
  // the program. For "stavix-dev data wells 4", root is "data" and args holds just "4", so args[0]
  // is the command's own first argument.
  int (*Run)(const std::string& root, const std::vector<std::string>& args);
};

// The order here is the order of the help text. The search in main stops at the first matching
// name, so names have to be unique: a second entry of the same name would be listed but could not
// be run.
const TDevCommand kCommands[] = {
    {"units", "units FROM TO [VALUE]   convert between units of the root's unit catalogue",
     stavix::RunUnitsCommand},
    {"translate", "translate               the plain texts of the demo borehole 1's layers",
     stavix::RunTranslateCommand},
    {"layers", "layers [LOCATION]       the layer pictures of a borehole of the demo project", stavix::RunLayersCommand},
    {"classify", "classify                the demo borehole 1's layers classified by a layer query", stavix::RunClassifyCommand},
    {"mesdesc", "mesdesc                 the inventory and data types of the measurement description",
     stavix::RunMesDescCommand},
    {"maplayer", "maplayer OUTDIR         the demo query as a map layer in EPSG 4326, exported as shape and GeoJSON",
     stavix::RunMapLayerCommand},
    {"tree", "tree OUTFILE            the object-manager tree over the demo down to DEMO01's objects", stavix::RunTreeCommand},
    {"query", "query                   the INVIDs the demo query \"All boreholes\" finds in DEMO01", stavix::RunQueryCommand},
    {"samples", "samples [INVID ...]     the W01 samples of the demo project by inventory id", stavix::RunSamplesCommand},
    {"sounding", "sounding                the sounding of W01's first parameter over demo borehole 1's samples",
     stavix::RunSoundingCommand},
    {"report", "report                  a report of sample name and pH over demo borehole 1's samples with footers",
     stavix::RunReportCommand},
    {"exchange", "exchange OUTDIR         demo borehole 1 read and inserted through object paths into a copy",
     stavix::RunExchangeCommand},
    {"legacy", "legacy FILE             a file of the previous generation converted and printed as class XML",
     stavix::RunLegacyCommand},
    {"sheet", "sheet OUTFILE           demo borehole 1's layers written as an .xlsx file", stavix::RunSheetCommand},
    {"geoldesc", "geoldesc [LOCATION]     each ground-description layer's XML and text (--file CLASSXML CONFIG)",
     stavix::RunGroundDescCommand},
    {"slqrun", "slqrun DBFILE           the demo layer query run over \"All boreholes\" of DEMO01 in a copy of DEMO.db",
     stavix::RunSLQRunCommand},
    {"mesimport", "mesimport DBFILE PARAMS the measurement import of a parameter text into a copy of DEMO.db",
     stavix::RunMesImportCommand},
    {"fetch", "fetch URL FILE          what the HTTP client fetches from URL written to FILE", stavix::RunFetchCommand},
    {"mappage", "mappage                 the map page of the demo query \"All boreholes\" over DEMO01",
     stavix::RunMapPageCommand},
    {"dxf", "dxf LAYOUT LOCATION OUTFILE  a layout for a demo borehole written as DXF, one file a page",
     stavix::RunDxfCommand},
    {"wells", "wells [LOCATION]        a demo borehole's backfill, pipes, groundwater, samples and layer texts",
     stavix::RunWellsCommand},
    {"sep3text", "sep3text FIELD TEXT [TOP BOTTOM]  a SEP layer text of the field converted into SEP3",
     stavix::RunSep3TextCommand},
    {"sep3convert", "sep3convert             a small SEP object converted into a SEP3 object, record by record",
     stavix::RunSep3ConvertCommand},
    {"publish", "publish DBFILE OUTDIR   the publication methods of DEMO01's \"All objects\" run into a copy of DEMO.db",
     stavix::RunPublishCommand},
    {"xmlexport", "xmlexport OUTDIR        DEMO01's \"All objects\" exported as XML through the demo template into a zip",
     stavix::RunXmlExportCommand},
    {"odtreport", "odtreport OUTFILE       the demo report template filled in with the title and borehole 1's log",
     stavix::RunOdtReportCommand},
    {"senddata", "senddata [PASSWORD]     DEMO01 mailed as a zipped project database through [Mail] of StavixService.ini",
     stavix::RunSendDataCommand},
    {"webmap", "webmap OUTDIR SERVICE WEBSITE  the web map of the demo map \"Site map\" written into OUTDIR",
     stavix::RunWebMapCommand},
};

// Writes to stderr, which keeps stdout for the results of the commands. The 2 it returns is handed
// on by main as the exit status of a wrong call, the same value the wells, webmap and xmlexport
// commands return for wrong arguments.
int Usage() {
  std::fprintf(stderr, "usage: stavix-dev ROOT COMMAND [ARGUMENTS]\ncommands:\n");
  for (const TDevCommand& c : kCommands) std::fprintf(stderr, "  %s\n", c.Usage);
  return 2;
}

}  // namespace

// Three entries are the least that works: the program name, ROOT and COMMAND. With exactly three,
// the range from argv + 3 to argv + argc is empty and the command gets an empty args.
int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  for (const TDevCommand& c : kCommands) {
    // The whole word has to match, including case: "Wells" or "well" does not find "wells".
    if (std::strcmp(argv[2], c.Name) != 0) continue;
    try {
      return c.Run(argv[1], std::vector<std::string>(argv + 3, argv + argc));
    } catch (const std::exception& e) {
      // Reached by exceptions a command does not handle itself. RunWellsCommand relies on this,
      // while webmap and xmlexport catch the failures of their main work and print their own
      // message.
      std::fprintf(stderr, "stavix-dev %s: %s\n", c.Name, e.what());
      return 1;
    }
  }
  // A matching entry returns from inside the loop, either with the command's result or from the
  // handler, so this point means that no name matched.
  std::fprintf(stderr, "stavix-dev: unknown command '%s'\n", argv[2]);
  return Usage();
}
