// stavix-dev ROOT translate
#include <cstdio>
#include <filesystem>

#include "DevCommands.h"
#include "LayerDescriptionCheck.h"
#include "core/EStavixError.h"
#include "core/StavixMessages.h"
#include "dictionaries/DictionaryClasses.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "model/ModelClasses.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_SystemStructures.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/ProjectStoreClasses.h"
#include "projectstore/TS_DatabaseProject.h"
#include "projectstore/TS_ProjectParams.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The configuration, system structures and database services of the root,
// released in reverse order however the command ends.
struct TRootSession {
  // The configuration comes first because the hook set next reads its INI file name from it
  // whenever it is called.
  explicit TRootSession(const String& root) {
    CreateStavixConfig(root);
    PJO_OpenServices().MainConfigFileName = [] { return StavixConfig()->GetStavixIniFileName(); };
    CreateSystemStructures();
  }
  ~TRootSession() {
    FreeSystemStructures();
    // Cleared before the configuration is freed, since the hook would otherwise reach for a
    // configuration that is gone.
    PJO_OpenServices().MainConfigFileName = nullptr;
    FreeStavixConfig();
  }
};

// "code -> plain text" for every field with a dictionary, joined by "; ".
String TranslatedLayer(const TSClass_Table& layers, int index) {
  // Only fields whose definition names a dictionary are shown, and their empty contents are not
  // skipped. Two such fields with contents A and B at depth 2 give "2: A -> x; B -> y", where x
  // and y are the plain texts.
  const TSClass_Record* r = layers.GetRecord(index);
  TSClass_FieldDefs* fields = layers.FieldDefs();
  String line = r->GetValue(u"DEPTH") + u":";
  // A blank follows the colon before the first entry; after that entry the separator changes to ";
  // ".
  String separator = u" ";
  for (int f = 0; f < fields->Count(); ++f) {
    const String descriptor = fields->Field(f)->Field_Dic();
    if (descriptor.empty()) continue;
    TSClass_Dictionary* d = UsableDictionary(GlobalDictionaryRegistration(), descriptor);
    // A dictionary that cannot be used stops the whole command with an error naming its
    // descriptor, rather than leaving a gap in the line.
    if (!d) throw EStavixError::CreateResFmt(8506, {descriptor});
    const String content = r->GetValue(f);
    line += separator + content + u" -> " + d->TRANSLATE_Content(content, TWB_WhatText::Klartext, 0);
    separator = u"; ";
  }
  return line;
}

}  // namespace

int RunTranslateCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT translate\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev translate: %s holds no STAVIX.INI\n", folder.string().c_str());
    return 1;
  }
  AddModelClasses();
  AddProjectStoreClasses();
  AddDictionaryClasses();
  AddObjectsClasses();
  // Declared before the dictionaries and the database, so it is destroyed after both. The next
  // line already needs the configuration that it creates.
  TRootSession session(FromUtf8(folder.string() + "/"));
  const TDemoDictionaryRegistration dictionaries(StavixConfig()->GetConfigSystem()->SyslibFolder);

  // Borehole 1 of the demo project DEMO01 in the database "Demo".
  TPJO_Database db(TSDO_DataBaseType::FDC_DataBase, u"Demo");
  db.StavixOpen(true, String());
  {
    // The project keeps a plain pointer to db. The inner block ends the life of the project and
    // the borehole before the database is closed.
    auto project = TS_Stavix::CreateRoot<TSClass_DatabaseProject>();
    project->ProjectParams()->SetPrjID(u"DEMO01");
    project->ProjectDatabase = &db;
    auto borehole = TS_Stavix::CreateRoot<TSClass_StavixObject>();
    project->OBJECT_LoadByID(*borehole, 1, TTableTypeSet(), TTableTypeSet());
    TSClass_Table* layers = borehole->TABLES_TableNeeded(u"BHLAYERS");
    // One line a record, in the order of the table.
    for (int i = 0; i < layers->RecordCount(); ++i)
      std::printf("%s\n", ToUtf8(TranslatedLayer(*layers, i)).c_str());
  }
  db.SDO_CloseDataBase();
  return 0;
}

}  // namespace stavix
