// stavix-dev ROOT legacy FILE
// A file of the previous generation (system file, methods file, query, layer
// query, location object, document tree, graphic or layout, sign or symbol
// library, section or site-plan scene list) converted as its loader converts it
// and printed as the class XML of the current object.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "DemoSession.h"
#include "DevCommands.h"
#include "boreholelogs/TS_DrawLog.h"
#include "charts/TS_Charts.h"
#include "graphics/TS_GraphicElementar.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_PaperSizes.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SymbolLib.h"
#include "layouts/TS_Graphic.h"
#include "maps/TS_Maps.h"
#include "maps/TS_SectionScenes.h"
#include "maps/TS_SitePlanScenes.h"
#include "reports/TS_Reports.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "graphics/TS_GraphicSign.h"
#include "legacy/LEG_RecordsDictionaries.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_RecordsQueries.h"
#include "legacy/LEG_Stream.h"
#include "legacy/SL3_SClasses.h"
#include "legacy/LEG_SystemFiles.h"
#include "legacy/TS_Legacy.h"
#include "measurements/MeasurementCompListClasses.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/ModelClasses.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "queries/SQFieldAndSelectorClasses.h"
#include "queries/SVQ_DefinitionClasses.h"
#include "queries/TS_SQConfig.h"
#include "queries/TS_SQQueries.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"
#include "queries/TS_SVQ_LayerQuery.h"

namespace stavix {

namespace {

// The identity text of a stream's header (type id, 16-bit length, 8-bit
// characters); empty when the file is too short to hold one.
String HeaderIdentity(const Bytes& data) {
  // The two bytes of the type id and the two of the length must be there before the length can be
  // read.
  if (data.size() < 4) return String();
  // The length is stored low byte first: the bytes 15 and 0 give 15, the length of
  // "Stavix20-LTPDEF", while 15 and 1 would give 271.
  const size_t n = size_t(data[2] | (data[3] << 8));
  // Two more bytes must follow the text, so an identity of 15 characters needs a file of at least
  // 21 bytes. This check also keeps the loop below inside the data.
  if (data.size() < 4 + n + 2) return String();
  String id;
  for (size_t i = 0; i < n; ++i) id += char16_t(data[4 + i]);
  return id;
}

// For classes handled here only through their base type and class id. The id is looked up at run
// time, so the class tables must have been added before the call.
StavixPtr<TS_Stavix> GenericRoot(uint16_t classId) { return TS_Stavix::CreateRoot(RequireStavixClass(classId)); }

// The current class whose loader reads a graphic, library or scene file of
// this identity.
const TS_ClassInfo* GraphicClassOfIdentity(const String& id) {
  // Two identities share the graphic class. The pointer answered refers to static class
  // information and is not to be freed.
  if (id == u"Stavix20-CADGRF" || id == u"Stavix20-CADSHB") return &TSClass_Graphic::StaticClassInfo();
  if (id == u"Stavix20-SGNLIB") return &TSClass_SignLib::StaticClassInfo();
  if (id == u"Stavix20-SYMLIB") return &TSClass_SymbolLib::StaticClassInfo();
  if (id == u"Stavix20-SSCENE") return &TSClass_SectionScenes::StaticClassInfo();
  if (id == u"Stavix20-PSCENE") return &TSClass_SitePlanScenes::StaticClassInfo();
  return nullptr;
}

// The converted object of the file; null (with a message) for an identity
// without a converter.
StavixPtr<TS_Stavix> ConvertFile(const std::string& file, const String& identity) {
  // Graphic, library and scene files are tried first because they share one way of loading; the
  // identities below each have their own branch. Matches are exact and on the whole text, since
  // the prefixes differ ("Stavix20-", "Stavix30-", "Stavix-"). Exceptions of the loaders are not
  // caught here, so null means only an unknown identity.
  if (const TS_ClassInfo* graphic = GraphicClassOfIdentity(identity)) {
    StavixPtr<TS_Stavix> o = TS_Stavix::CreateRoot(*graphic);
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix20-LTPDEF") {
    auto o = TS_Stavix::CreateRoot<TSClass_ObjectTypeDefinitions>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix20-DICREG") {
    auto o = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix20-DICSTM") {
    auto o = TS_Stavix::CreateRoot<TSClass_Dictionary>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix20-INVDEF") {
    auto o = TS_Stavix::CreateRoot<TSClass_MeasurementDescription>();
    // This loader takes folder and file name apart: "/data/M.INV" is passed as "/data/" and
    // "M.INV".
    const std::filesystem::path p(file);
    o->DESCRIPTION_LoadFromFolder(FromUtf8(p.parent_path().string() + "/"), FromUtf8(p.filename().string()));
    return o;
  }
  if (identity == u"Stavix20-CompListObj") {
    auto o = TS_Stavix::CreateRoot<TSClass_CompListCollection>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix-SLQOBJECT") {
    auto o = TS_Stavix::CreateRoot<TSClass_SVQ_LayerQuery>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix30-LOCMESQUERY") {
    // release() hands the query over to the StavixPtr of the base type, which owns it from here
    // on.
    StavixPtr<TS_Stavix> o(CreateSQQuery().release());
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix20-LOCOBJ") {
    auto o = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    o->LoadStavixClassFromFile(file);
    return o;
  }
  if (identity == u"Stavix-ADCSTRUC") {
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function s.
    TMemoryStream s(Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
    return StavixPtr<TS_Stavix>(TSClass_DocumentStructure::LoadFromBytes(s).release());
  }
  if (identity == u"Stavix20-MSKREG") {
    // The object is created empty, and a free function of the legacy code fills it instead of the
    // object's own LoadStavixClassFromFile.
    auto o = GenericRoot(936);
    LoadInputMaskRegistrationFile(*o, file);
    return o;
  }
  if (identity == u"Stavix20-MASK") {
    auto o = GenericRoot(645);
    LoadMaskFile(*o, file);
    return o;
  }
  if (identity == u"Stavix-SONFLT") {
    // This class is found by its name, which is first turned into its GUID.
    auto o = TS_Stavix::CreateRoot(RequireStavixClass(GetStavixClassGUID(u"TSClass_DataSeqImportFiltersDefs")));
    LoadDataSeqImportFiltersFile(*o, file);
    return o;
  }
  if (identity == u"Stavix20-Methoden") {
    // Converted only: the developer tool writes no extensions file.
    auto o = TS_Stavix::CreateRoot(RequireStavixClass(GetStavixClassGUID(u"TSClass_MesValueExtensions")));
    // Declared outside the inner block because methods points into this tree, which must live
    // until the conversion is done.
    std::unique_ptr<TSObject> tree;
    {
      // Text mode 0 applies to the reading of the old records only; the scope ends with the block,
      // before the conversion starts.
      TextModeScope mode(0);
      tree = SL3_SClasses::LoadSObjectFromFile(StreamIdentifier(kLegMethoden), FromUtf8(file), 1630);
    }
    const auto* methods = dynamic_cast<const TIVO_Methoden*>(tree.get());
    // The cast gives null both for an empty tree and for a tree of another class, so both end in
    // the error number that is also passed to the loader above.
    if (!methods) throw EStavixError::CreateRes(1630);
    ConvertMesValueMethods(*methods, *o);
    return o;
  }
  return nullptr;
}

}  // namespace

// Answers 2 for a wrong argument count, 1 for a file that cannot be opened, a session that does
// not open or an unknown identity, and 0 after printing. Exceptions from loading or saving pass on
// to the caller.
int RunLegacyCommand(const std::string& root, const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT legacy FILE\n");
    return 2;
  }
  const std::string& file = args[0];
  // Tested before the session is opened, so a wrong path ends the command early and with its own
  // message.
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "stavix-dev legacy: %s cannot be read\n", file.c_str());
    return 1;
  }
  // Only the header of these bytes is used, to choose the converter. ConvertFile is given the path
  // and reads the file again.
  const Bytes head((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const String identity = HeaderIdentity(head);
  TDevDemoSession session;
  if (!session.Open("legacy", root)) return 1;
  // All these registrations must come before ConvertFile, which finds some classes by id or name,
  // and whose loaders may meet objects of the classes added here.
  AddModelClasses();
  AddMeasurementDescriptionClasses();
  AddMeasurementCompListClasses();
  AddGraphicSignClasses();
  AddLayerQueryDefinitionClasses();
  AddQueryFieldAndSelectorClasses();
  AddQueryConfigClasses();
  AddQuerySingleQueryClasses();
  AddQuerySingleQueryListClasses();
  AddQueryTableAndResultClasses();
  AddQueryObjectQueryClasses();
  AddGraphicLayerClasses();
  AddGraphicPageClasses();
  AddGraphicElementClasses();
  AddLayoutClasses();
  AddBoreholeLogClasses();
  AddChartClasses();
  AddReportClasses();
  AddMapClasses();
  EnsureMessageTablesLoaded();
  AddLegacyClasses();
  RegisterLegacyStreamClasses();
  StavixPtr<TS_Stavix> converted = ConvertFile(file, identity);
  // The quoted kind is empty when the file was too short for a header, as HeaderIdentity then
  // answers an empty string that matches no branch.
  if (!converted) {
    std::fprintf(stderr, "stavix-dev legacy: no conversion for the file kind '%s'\n", ToUtf8(identity).c_str());
    return 1;
  }
  // The XML is collected in memory first, so a failure while saving leaves nothing half written on
  // standard output.
  TMemoryStream xml;
  converted->SaveToClassXMLStream(xml);
  std::fwrite(xml.Memory(), 1, xml.Data().size(), stdout);
  // The empty test must come first, since back() needs at least one byte. Output that already ends
  // in a newline gets no second one.
  if (xml.Data().empty() || xml.Data().back() != '\n') std::fputc('\n', stdout);
  return 0;
}

}  // namespace stavix
