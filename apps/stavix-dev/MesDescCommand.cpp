// stavix-dev ROOT mesdesc
#include <cstdio>
#include <filesystem>

#include "DevCommands.h"
#include "core/StavixMessages.h"
#include "measurements/TS_MeasurementDescription.h"
#include "measurements/TS_MeasurementParameterGroup.h"
#include "measurements/TS_MeasurementParameterGroups.h"
#include "model/ModelClasses.h"
#include "model/TS_SystemStructures.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// The separator depends on whether text is still empty, so {"a", "b"} gives "a, b" and an empty
// list gives an empty text.
String Joined(const std::vector<String>& items) {
  String text;
  for (const String& s : items) text += (text.empty() ? u"" : u", ") + s;
  return text;
}

}  // namespace

// Returns 2 for wrong usage, 1 when a needed file is absent and 0 after the listing.
int RunMesDescCommand(const std::string& root, const std::vector<std::string>& args) {
  if (!args.empty()) {
    std::fprintf(stderr, "usage: stavix-dev ROOT mesdesc\n");
    return 2;
  }
  const std::filesystem::path folder = std::filesystem::absolute(root).lexically_normal();
  if (!std::filesystem::is_regular_file(folder / "STAVIX.INI")) {
    std::fprintf(stderr, "stavix-dev mesdesc: %s holds no STAVIX.INI\n", folder.string().c_str());
    return 1;
  }
  AddModelClasses();
  AddMeasurementDescriptionClasses();
  EnsureMessageTablesLoaded();
  CreateSystemStructures();
  CreateStavixConfig(FromUtf8(folder.string() + "/"));
  // Held as a copy because the configuration it comes from is freed on the next line, while the
  // path is needed for both the check and the load.
  const String syslib = StavixConfig()->GetConfigSystem()->SyslibFolder;
  FreeStavixConfig();
  if (!std::filesystem::is_regular_file(ToUtf8(syslib + kMeasurementDescriptionFileName))) {
    std::fprintf(stderr, "stavix-dev mesdesc: the system library holds no measurement description\n");
    // Only the system structures are left to free here: the configuration is gone already and the
    // description has not been loaded yet.
    FreeSystemStructures();
    return 1;
  }
  // The description as start-up loads it.
  LoadSystemMeasurementDescription(syslib);
  TSClass_MeasurementDescription* d = GetSystemMeasurementDescription();
  // The system data types the description adds itself are left out: the
  // listing shows what the file holds.
  auto isSystem = [d](const String& descriptor) {
    // A descriptor with no matching data type counts as not system, so an inventory type's
    // reference to an unknown type still shows in the listing.
    TSClass_MeasurementDataType* dt = d->FindDataType(descriptor);
    return dt && dt->Option_System();
  };
  TSClass_MeasurementInvTypes* invTypes = d->GetInvTypes();
  for (int i = 0; i < invTypes->Count(); ++i) {
    TSClass_MeasurementInvType* t = invTypes->InvType(i);
    std::vector<String> dataTypes;
    for (const String& s : t->DataTypes()->GetItems())
      if (!isSystem(s)) dataTypes.push_back(s);
    std::printf("inventory type %s \"%s\" register %u: %s\n", ToUtf8(t->Descriptor()).c_str(),
                ToUtf8(t->DisplayNameCLDefault()).c_str(), unsigned(t->Options()), ToUtf8(Joined(dataTypes)).c_str());
  }
  TSClass_MeasurementDataTypes* dataTypes = d->GetDataTypes();
  for (int i = 0; i < dataTypes->Count(); ++i) {
    TSClass_MeasurementDataType* dt = dataTypes->DataType(i);
    if (dt->Option_System()) continue;
    // Collects the fields of all groups into one list, in group order, so the printed line shows
    // no border between groups.
    std::vector<String> params;
    TSClass_MeasurementParameterGroups* groups = dt->MeasurementParameterGroups();
    for (int g = 0; g < groups->Count(); ++g) {
      TSClass_FieldDefs* defs = groups->Group(g)->ParamDefs();
      for (int f = 0; f < defs->Count(); ++f) {
        TSClass_FieldDef* fd = defs->Field(f);
        // Name, type, length and decimals in one text: PH, N, 6 and 2 become "PH N(6.2)".
        params.push_back(fd->Field_Name() + u" " + fd->Field_Type() + u"(" + String(FromUtf8(std::to_string(fd->Field_Len()))) +
                         u"." + FromUtf8(std::to_string(fd->Field_Dec())) + u")");
      }
    }
    std::printf("data type %s \"%s\": %s\n", ToUtf8(dt->Descriptor()).c_str(),
                ToUtf8(dt->DisplayNameCLDefault()).c_str(), ToUtf8(Joined(params)).c_str());
  }
  // Freed in the reverse order of creation; d must not be used after this.
  FreeSystemMeasurementDescription();
  FreeSystemStructures();
  return 0;
}

}  // namespace stavix
