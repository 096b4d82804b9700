#pragma once
// The sign and symbol table sets: every drawing standard (DIN, NEN, national
// surveys, user tables) with the sign library and the symbol library that
// draw it, its borehole drawing option and its language. The list is fixed
// in code; one instance per process is created at start-up with the other
// program-wide singletons and only read afterwards, so requests reach it
// through TranslationTypes() without a lock.
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"
#include "core/TS_TranslationType.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_TranslationTypes : public TS_Stavix {
  STAVIX_CLASS(TSClass_TranslationTypes, TS_Stavix)
 public:
  void InitProperties() override;
  // Fills an empty list with the table sets of the program (a copy keeps the
  // sets it was given).
  void SetDefaults() override;
  // Appends the 39 table sets of the program in their order.
  void PrepareStavixTranslationTypes();

  TSClass_TranslationType* Item(int index) const;
  // The set with that TranslationID, or nullptr.
  TSClass_TranslationType* GetTranslationType(uint16_t id) const;
  // Display name; empty when there is no such set.
  String GetTypeName(uint16_t id) const;
  // Sign or symbol library descriptor; empty when there is no such set or no library.
  String GetSignTable(uint16_t id) const;
  String GetSymbTable(uint16_t id) const;
  // Both descriptors, each "STAVDEF" when the set names none.
  void GetSignSymbTables(uint16_t id, String& signDesc, String& symbDesc) const;
  // Loads the set's sign library and symbol library (those it names) through
  // the registries; a library that cannot be loaded raises 1614.
  void LoadSignSymbTables(uint16_t id) const;
  TDrawBoreholeOption GetBoreholeOption(uint16_t id) const;
  TLayerSignType GetSignMergeType(uint16_t id) const;
  int32_t GetBoreholeLogWide(uint16_t id) const;
  int32_t GetBoreholeTextAlign(uint16_t id) const;
  // The set's language; German when there is no such set.
  TResourceLanguage GetTranslationTypeResourceLanguage(uint16_t id) const;
  // The default set of a user language (0 when it has none); automatic
  // stands for the current user language.
  static uint16_t GetResourceLanguageTranslationType(TResourceLanguage language);
  // The sign library of the default set of the user language, or "STAVDEF".
  String GetCurrentUILanguageSignTable() const;
  // One line per set: "name [id]" with the set as the line's object.
  void GetTypeNames(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // The automatic entry (without object) and then the sets.
  void GetTypeNamesAuto(std::vector<std::pair<String, TS_Stavix*>>& list) const;
  // The id of the first set whose sign (symbol) library is the descriptor,
  // ignoring case; -1 when none or for an empty descriptor.
  int32_t TryFindSignLibLanguage(StringView descriptor) const;
  int32_t TryFindSymbolLibLanguage(StringView descriptor) const;
  // Appends the ids of all sets of the language, in list order.
  void PrepareSearchIDs(TResourceLanguage language, std::vector<uint16_t>& searchIDs) const;
};

// What the table sets ask of the sign and symbol registries: each loader
// loads the library of that descriptor from the system library unless it is
// loaded, and raises 1614 when it cannot.
// The sign registry registers LoadSignLib (RegisterSignRegistryServices),
// the symbol registry LoadSymbolLib (RegisterSymbolRegistryServices).
struct TTableSetLibraryServices {
  std::function<void(const String& descriptor)> LoadSignLib;
  std::function<void(const String& descriptor)> LoadSymbolLib;
};
TTableSetLibraryServices& TableSetLibraryServices();

// The table-set list of the process; nullptr before start-up and after stop.
TSClass_TranslationTypes* TranslationTypes();
// Loads the sign and symbol libraries of table set id when id is not 0 and
// the list exists; a library that cannot be loaded is dropped, so a drawing
// goes on with the libraries that are there.
void TryLoadSignSymbTables(uint16_t id);
// Creates the list with its defaults (replacing an earlier one) and frees it.
void CreateTranslationTypes();
void FreeTranslationTypes();
void AddTranslationTypeClasses();
// Registers the creation and free of the list as its core singleton step and
// lets the dictionaries and the data model ask it for the languages, names
// and sign libraries of table sets (each answering as without table sets
// while the list does not exist).
void RegisterTranslationTypeSteps();

}  // namespace stavix
