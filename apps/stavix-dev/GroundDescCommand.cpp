// stavix-dev ROOT geoldesc [LOCATION]
// stavix-dev ROOT geoldesc --file CLASSXML CONFIG
// The layers of a ground description with their layer XML and generated
// text: of a borehole of the demo project DEMO01 (location 1 unless given),
// or of a ground description stored as class XML with its configuration
// file (.UGL).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "DemoSession.h"
#include "DevCommands.h"
#include "GroundDescPrint.h"
#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryCutServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"
#include "objects/TS_UGLConfig.h"
#include "objects/TS_UGLGroundDescription.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// The error of a class XML document that holds no element of the class
// asked for (or nests too deeply to be read).
constexpr uint16_t kClassXMLUnreadable = 1631;

// The element name a class is stored under in class XML.
std::string ClassXMLElement(const TS_Stavix& o) {
  const String name = o.ClassXMLName();
  return ToUtf8(name.size() > 8 ? name.substr(8) : name);
}

int PrintListing(const TSClass_UGL_ObjectGroundDescription& description) {
  std::string out;
  const int count = WriteGroundDescriptionListing(description, out);
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (count == 0) {
    std::fprintf(stderr, "stavix-dev geoldesc: the ground description has no layers\n");
    return 1;
  }
  return 0;
}

int FromFiles(const std::string& root, const std::string& classXml, const std::string& config) {
  // the messages of a failure to read the files
  EnsureMessageTablesLoaded();
  AddUGLConfigClasses();
  AddUGLGroundDescriptionClasses();
  const std::filesystem::path conf(config);
  // each file that is not there named: "The file %s does not exist.", or
  // "%s is a folder, not a file."
  for (const std::string& file : {classXml, config}) {
    std::error_code ec;
    const bool folder = std::filesystem::is_directory(file, ec);
    if (!folder && std::filesystem::is_regular_file(file, ec)) continue;
    std::fprintf(stderr, "stavix-dev geoldesc: %s\n",
                 ToUtf8(GetMessageFmt(folder ? 61735 : 3692, {FromUtf8(file)})).c_str());
    return 1;
  }
  // The configuration's properties name their dictionaries: those of ROOT's
  // system library, when it is a program-data folder, translate the codes
  // as for a borehole of the demo ("Silt", not "U").
  TDevDemoSession session;
  std::error_code rootError;
  if (std::filesystem::is_regular_file(std::filesystem::path(root) / "STAVIX.INI", rootError))
    session.Open("geoldesc", root);
  const String descriptor = FromUtf8(conf.stem().string());
  TUGLConfigs* configs = UGLConfigs() ? UGLConfigs() : CreateUGLConfigs();
  configs->CheckLoadUGL(FromUtf8(conf.parent_path().string() + "/"), descriptor);
  if (!configs->FindUGL(descriptor)) {
    std::fprintf(stderr, "stavix-dev geoldesc: %s is no configuration\n", config.c_str());
    FreeUGLConfigs();
    return 1;
  }
  std::ifstream in(classXml, std::ios::binary);
  const Bytes bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TStavixStream s(bytes);
  auto description = TS_Stavix::CreateRoot<TSClass_UGL_ObjectGroundDescription>();
  try {
    description->LoadFromClassXMLStream(s);
  } catch (const std::exception& e) {
    // A document that holds neither a ground description nor a single
    // borehole of one (the older form) is said to be none; any other
    // failure (XML that is not well formed, a value that cannot be read)
    // is named as it is.
    const auto* error = dynamic_cast<const EStavixError*>(&e);
    if (error && error->SDError() == kClassXMLUnreadable) {
      std::fprintf(stderr,
                   "stavix-dev geoldesc: %s holds no ground description: no element %s (nor %s, the older form "
                   "of a single borehole) could be read from its class XML\n",
                   classXml.c_str(), ClassXMLElement(*description).c_str(),
                   ClassXMLElement(*TS_Stavix::CreateRoot<TSClass_UGL_Borehole>()).c_str());
    } else {
      std::fprintf(stderr, "stavix-dev geoldesc: %s cannot be read as a ground description: %s\n", classXml.c_str(),
                   e.what());
    }
    FreeUGLConfigs();
    return 1;
  }
  // Outside a table the boreholes name their configuration themselves.
  for (int i = 0; i < description->UGL_Boreholes()->Count(); ++i)
    description->UGL_Boreholes()->Item(i)->FSampleGD_Config_Descriptor = descriptor;
  const int rc = PrintListing(*description);
  FreeUGLConfigs();
  return rc;
}

}  // namespace

int RunGroundDescCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty() && args[0] == "--file") {
    if (args.size() != 3) {
      std::fprintf(stderr, "usage: stavix-dev ROOT geoldesc --file CLASSXML CONFIG\n");
      return 2;
    }
    return FromFiles(root, args[1], args[2]);
  }
  if (args.size() > 1) {
    std::fprintf(stderr, "usage: stavix-dev ROOT geoldesc [LOCATION]\n");
    return 2;
  }
  int32_t location = 1;
  if (!args.empty() && (!Ext_Str::TryTextToInt(FromUtf8(args[0]), location) || location <= 0)) {
    std::fprintf(stderr, "stavix-dev geoldesc: '%s' is no location id\n", args[0].c_str());
    return 2;
  }
  TDevDemoSession session;
  if (!session.Open("geoldesc", root)) return 1;
  // The configurations belong to the ground-description tables of the
  // system library's object types, and their dictionaries join the
  // registration: both as the service loads them at start-up.
  const bool ownDefinitions = GlobalObjectTypeDefinitions() == nullptr;
  if (ownDefinitions) {
    TSClass_ObjectTypeDefinitions* definitions = CreateGlobalObjectTypeDefinitions();
    definitions->LoadStavixClassFromFile(ToUtf8(session.Syslib() + u"LTPDEF.SYS"));
    definitions->CheckObjectTypeStructures();
  }
  if (!UGLConfigs()) LoadGroundDescriptionConfigs(session.Syslib(), GlobalDictionaryRegistration());
  int rc = 1;
  {
    TSClass_DatabaseProject* project = session.DemoProject();
    auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*borehole, location, TTableTypeSet(), TTableTypeSet());
    auto* description = dynamic_cast<TSClass_UGL_ObjectGroundDescription*>(
        borehole->TABLES_FindTableClassData(kClassIdUGLObjectGroundDescription));
    if (!description)
      std::fprintf(stderr, "stavix-dev geoldesc: location %d has no ground description\n", int(location));
    else
      rc = PrintListing(*description);
  }
  FreeUGLConfigs();
  if (ownDefinitions) FreeGlobalObjectTypeDefinitions();
  return rc;
}

}  // namespace stavix
