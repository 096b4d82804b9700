// The subcommands of the developer tool: each gets the program-data folder
// and its own arguments, writes its answer to stdout and its error to
// stderr, and answers the exit code (0 done, 1 failed, 2 bad arguments).
#pragma once

#include <string>
#include <vector>

namespace stavix {

// units FROM TO [VALUE]: the conversion between two unit expressions of
// the root's unit catalogue, or VALUE converted.
int RunUnitsCommand(const std::string& root, const std::vector<std::string>& args);

// translate: the plain text of each coded field of the demo borehole 1's
// layers, one line per layer ("DEPTH: code -> text; code -> text").
int RunTranslateCommand(const std::string& root, const std::vector<std::string>& args);
// layers [LOCATION]: the layer pictures (top, base, fill signs) of a
// borehole of the demo project, one a line.
int RunLayersCommand(const std::string& root, const std::vector<std::string>& args);
// wells [LOCATION]: the backfill, pipe (a filter pipe's text names its
// filter), groundwater (in depth order) and sample pictures and the layer
// texts of a borehole of the demo project (location 1 unless given), one a line.
int RunWellsCommand(const std::string& root, const std::vector<std::string>& args);

// classify: the layers of the demo borehole 1 classified by the demo layer
// query of the system library, one line a layer with its result sign.
int RunClassifyCommand(const std::string& root, const std::vector<std::string>& args);

// mesdesc: the inventory types and data types of the system library's
// measurement description, without the system data types it adds itself.
int RunMesDescCommand(const std::string& root, const std::vector<std::string>& args);

// query: runs the demo query "All boreholes" of the query folder over the
// demo project and prints the INVID of each location it finds, one a line.
int RunQueryCommand(const std::string& root, const std::vector<std::string>& args);
// samples [INVID ...]: the water-analysis samples of the demo project loaded
// by inventory id (the five of demo borehole 1 unless given), one a line.
int RunSamplesCommand(const std::string& root, const std::vector<std::string>& args);
// sounding: the sounding table of the first parameter of W01 for the samples
// of demo borehole 1, one line a point ("depth value", a top alone).
int RunSoundingCommand(const std::string& root, const std::vector<std::string>& args);
// report: a report of sample name and pH over the W01 samples of demo
// borehole 1 with a footer (count, mean), one line a rendered line with its
// cells separated by ";".
int RunReportCommand(const std::string& root, const std::vector<std::string>& args);
// maplayer OUTDIR: the demo query "All boreholes" as a point layer of a map
// in EPSG 4326, exported as OUTDIR/boreholes.shp and OUTDIR/boreholes.geojson;
// one line a feature: short name, longitude, latitude.
int RunMapLayerCommand(const std::string& root, const std::vector<std::string>& args);
// stavix-dev ROOT webmap OUTDIR SERVICE WEBSITE
int RunWebMapCommand(const std::string& root, const std::vector<std::string>& args);
// exchange OUTDIR: demo borehole 1 read through an object path as class XML
// and inserted through an object path into a new project EXCH01 of a copy of
// the demo database in OUTDIR; one line each step.
int RunExchangeCommand(const std::string& root, const std::vector<std::string>& args);
// dxf LAYOUT LOCATION OUTFILE: the layout LAYOUT of the root's web folder
// for a borehole of the demo project as DXF drawings, one file a page; prints
// the names of the files written. A page that draws but exports nothing
// fails (exit 1) without writing.
int RunDxfCommand(const std::string& root, const std::vector<std::string>& args);
// legacy FILE: a file of the previous generation converted as its loader
// converts it, printed as the class XML of the current object.
int RunLegacyCommand(const std::string& root, const std::vector<std::string>& args);
// sheet OUTFILE: the layers of demo borehole 1 as a spreadsheet file (a
// header row of the short field names, then one row a layer); prints the
// number of rows written.
int RunSheetCommand(const std::string& root, const std::vector<std::string>& args);
// geoldesc [LOCATION] | geoldesc --file CLASSXML CONFIG: each layer and
// sub-layer of a ground description (of a demo borehole, or read from files)
// with its layer XML and generated text.
int RunGroundDescCommand(const std::string& root, const std::vector<std::string>& args);

// slqrun DBFILE: the demo layer query's classification run over the demo
// query "All boreholes" of DEMO01 in DBFILE (a copy of the demo database)
// into its layer-query tables; prints the new run id.
int RunSLQRunCommand(const std::string& root, const std::vector<std::string>& args);

// mesimport DBFILE PARAMS: the measurement import of the parameter text with
// the database "Demo" opened over DBFILE; prints the protocol, the register
// rows before and after and the file's integrity check.
int RunMesImportCommand(const std::string& root, const std::vector<std::string>& args);
// fetch URL FILE: what the HTTP client fetched from URL (through the proxy
// of the user's settings) written to FILE; prints its size.
int RunFetchCommand(const std::string& root, const std::vector<std::string>& args);
// mappage: the map page of the demo query "All boreholes" over DEMO01 with
// one location entry per borehole.
int RunMapPageCommand(const std::string& root, const std::vector<std::string>& args);

// tree OUTFILE: the object-manager tree over the demo, expanded down to the
// objects of DEMO01's "All objects" query, one node a line (caption, image,
// methods); demo borehole 1 selected through a selection text; the project
// node's plug-in server text written to OUTFILE (owner-only, new file).
int RunTreeCommand(const std::string& root, const std::vector<std::string>& args);

// sep3text FIELD TEXT [TOP BOTTOM]: one SEP layer-description text of the
// field converted into SEP3 as the object conversion does, with the first
// conversion of the root's conversion configuration; prints the SEP3 text,
// the errata, the error number and the report.
int RunSep3TextCommand(const std::string& root, const std::vector<std::string>& args);
// sep3convert: a small SEP object built in memory converted into a SEP3
// object with the first conversion of the root's conversion configuration;
// prints one line a target record (table, NAME=value of its non-empty
// fields), then the conversion report.
int RunSep3ConvertCommand(const std::string& root, const std::vector<std::string>& args);

// publish DBFILE OUTDIR: the publication methods of DEMO01's "All objects"
// query node with the database "Demo" opened over DBFILE: prints the method
// list, then runs the AGS export into OUTDIR/DEMO01.ags, the shape export
// into OUTDIR/boreholes.shp and the publication "Demo".
int RunPublishCommand(const std::string& root, const std::vector<std::string>& args);

// xmlexport OUTDIR: the objects of DEMO01's "All objects" query exported
// through the demo template "Demo boreholes" into the zip archive
// OUTDIR/Export_<date> (<time>).zip; prints the archive's name, one line per
// entry with its number of layer elements and the lines of the export log;
// exits with 1 when any object failed.
int RunXmlExportCommand(const std::string& root, const std::vector<std::string>& args);

// odtreport OUTFILE: the demo report template web/DemoReport.odt filled in
// for the database "Demo" (the title "Demo report", the "Log" of borehole 1
// as Pictures/log.png) and written to OUTFILE; prints the protocol and the
// picture's size; exits with 1 when the protocol holds an error.
int RunOdtReportCommand(const std::string& root, const std::vector<std::string>& args);

// senddata [PASSWORD]: DEMO01's project mailed through the send-data method
// and section [Mail] of the root's StavixService.ini (one attachment: the
// zip of a SQLite project database with the project); prints the
// attachments and the result text, answers 1 when the mail was not sent.
int RunSendDataCommand(const std::string& root, const std::vector<std::string>& args);

}  // namespace stavix
