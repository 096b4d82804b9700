// Dictionaries bound to database tables, the registrations added at run time,
// the writing of dictionaries into database tables, the map-sheet dictionary
// and the preparation of the layer dictionaries for the SEP3 conversion.
#include <algorithm>
#include <mutex>
#include <set>
#include <shared_mutex>

#include "core/EStavixError.h"
#include "core/Ext_Str.h"
#include "core/SDAction.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/Variant.h"
#include "database/SDO_CORE.h"
#include "dictionaries/DictionaryServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "dictionaries/TS_DictionaryTable.h"
#include "model/TS_FieldDefs.h"
#include "model/TS_Record.h"
#include "model/TS_Table.h"
#include "projectstore/SDO_BAS.h"
#include "service/TS_StavixConfig.h"

namespace stavix {

namespace {

// Graphic settings of a code definition (property idents).
constexpr uint8_t kGraphicType = 1, kGraphicSymbolNumber = 2, kGraphicLineStyle = 3, kGraphicDrawOrder = 4,
                  kGraphicTextAlign = 5;

// The system's own errors carry their message as a String already; the text of other exceptions is
// taken as UTF-8 and converted.
String ExceptionText(const std::exception& e) {
  if (auto* s = dynamic_cast<const EStavixError*>(&e)) return s->Message();
  return FromUtf8(e.what());
}

// The dictionaries that regional switches and registered dictionaries add at run time.
struct RuntimeRegistration {
  const char16_t* Descriptor;
  const char16_t* DisplayName;
};
// These two are registered only while the ZAZI network function is configured.
constexpr RuntimeRegistration kZAZIRegistrations[] = {{u"SHDGK5", u"(ZIR S-H) DGK 5"},
                                                      {u"SHBPKART", u"(ZIR S-H) Bohrpunktkarte"}};
constexpr RuntimeRegistration kFDBBRegistrations[] = {{u"FDBBDICL", u"(G1) FDBB Client"},
                                                      {u"FDBBDICO", u"(G1) FDBB Contractor"}};
// The FDBB dictionaries are added and removed only while this dictionary is registered.
constexpr const char16_t* kFDBBCondition = u"G1GEOZON";

bool ZAZIConfigured() {
  TSClass_StavixConfig* c = StavixConfig();
  return c && c->GetConfigSpecialFunctions()->NetworkZAZI;
}

// A number column value: the 32-bit word as the signed integer of the same bits,
// so that every word fits the integer column of each database system.
String WordText(uint32_t word) { return IntToStr(int32_t(word)); }

// A text that ends in a blank keeps it visible behind an apostrophe.
String MarkTrailingBlank(const String& s) { return !s.empty() && s.back() == u' ' ? s + u"'" : s; }

// The language ids of a dictionary's columns: the default language, then the
// other languages of the codes in their order.
std::vector<uint16_t> ColumnLanguages(const TSClass_Dictionary& dic) {
  // The default language has to stay at index 0: the sign table writes the settings that belong to
  // the code as a whole only for that index.
  std::vector<uint16_t> ids{dic.GetDescription()->LanguageID()};
  if (TSClass_IDList* langs = dic.GetCodes()->Languages())
    for (int i = 0; i < langs->Count(); ++i) {
      const uint16_t id = uint16_t(langs->GetID(i));
      // The default language may appear among the codes' languages again; skipping known ids keeps
      // its columns from being added twice.
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
  return ids;
}

// The nine sign columns of one language.
struct SignColumn {
  const char16_t* Suffix;
  const char16_t* Type;
  int Length;
};
// The order is fixed by BuildSignTable, which writes the values by offset 0 to 8; kSignColumnRepl
// is the offset of _REPL. A column that is moved or added here needs the same change there.
constexpr SignColumn kSignColumns[] = {{u"_OPT1", u"N", 10}, {u"_OPT2", u"N", 10}, {u"_OPT3", u"N", 10},
                                       {u"_REPL", u"C", 80}, {u"_SNO", u"N", 10},  {u"_FCOL", u"N", 10},
                                       {u"_BCOL", u"N", 10}, {u"_PROZ", u"N", 3},  {u"_FORMEL", u"C", 80}};
constexpr int kSignColumnCount = int(std::size(kSignColumns));
constexpr int kSignColumnRepl = 3;

void SetBits(uint32_t& word, int firstBit, int bitCount, uint32_t value) {
  // Shifting a 32-bit value by 32 is undefined, so a full-width field starts from 0, and 0 minus 1
  // gives all ones. For firstBit 16 and bitCount 3 the mask is 7 << 16.
  const uint32_t mask = ((bitCount >= 32 ? 0u : (1u << bitCount)) - 1u) << firstBit;
  // The old bits of the field are cleared first, so a second call for the same field replaces its
  // value. Bits of the value beyond the field are cut off and cannot reach its neighbours.
  word = (word & ~mask) | ((value << firstBit) & mask);
}

uint32_t PackedOptions1(const TSClass_DictionaryCode& code, const TSClass_DictionaryCodeDef& def, bool defaultLanguage) {
  uint32_t w = 0;
  const TSClass_DictionaryCodeSign* sign = def.Sign();
  const uint8_t intensity = sign ? sign->Intensity() : 0;
  // Bits 0 to 7 serve two values: 0 to 15 is an intensity, and from 16 on it is a symbol log
  // group. An intensity of 16 or more is therefore stored as 0, as it would read as a group.
  SetBits(w, 0, 8, intensity < 16 ? intensity : 0);
  if (const TSClass_DictionaryCodeGrammar* g = def.Grammar()) {
    SetBits(w, 16, 3, uint32_t(g->GrammarType()));
    SetBits(w, 20, 1, g->UseGrammar() ? 1 : 0);
  }
  // These settings belong to the code and not to one of its language definitions, so they are
  // written once, in the default language's word.
  if (defaultLanguage) {
    SetBits(w, 8, 1, code.SyntaxOptionMeasurementPoint());
    SetBits(w, 9, 1, code.SyntaxOptionWellDesignPoint());
    SetBits(w, 10, 1, code.TranslateOptionUseCommaSeparator());
    SetBits(w, 11, 1, code.TranslateOptionTopDepthOnly());
    // The group replaces the intensity written above. Adding 15 puts group 1 at 16, just above the
    // intensities, and group 2 at 17.
    if (code.SymbolLogGroup() != 0) SetBits(w, 0, 8, uint32_t(code.SymbolLogGroup()) + 15);
  }
  return w;
}

// Bits 0 to 7 hold the graphic type, 8 to 15 the line style, 16 to 18 the draw order, 19 to 21 the
// text alignment and 24 to 31 the symbol number. Bits 22 and 23 stay 0, and a definition without
// graphic settings gives 0.
uint32_t PackedOptions2(const TSClass_DictionaryCodeDef& def) {
  uint32_t w = 0;
  if (const TSClass_DictionaryCodeGraphic* g = def.Graphic()) {
    SetBits(w, 0, 8, g->GetPVWord16(kGraphicType));
    SetBits(w, 8, 8, g->GetPVByte(kGraphicLineStyle));
    SetBits(w, 16, 3, g->GetPVByte(kGraphicDrawOrder));
    SetBits(w, 19, 3, g->GetPVByte(kGraphicTextAlign));
    SetBits(w, 24, 8, g->GetPVWord16(kGraphicSymbolNumber));
  }
  return w;
}

// The sign table of a dictionary: per language the nine sign columns; one
// row per code and one per parameter (norm texts only).
StavixPtr<TSClass_Table> BuildSignTable(const TSClass_Dictionary& dic) {
  auto table = TS_Stavix::CreateRoot<TSClass_Table>();
  TSClass_FieldDefs& f = *table->FieldDefs();
  const std::vector<uint16_t> langs = ColumnLanguages(dic);
  f.AddField(u"SIGNCODE", u"C", 80, 0);
  // Column names are held to 10 characters: id 49 gives L49_FORMEL, which just fits, while id 100
  // gives L100_FORME.
  for (uint16_t id : langs)
    for (const SignColumn& col : kSignColumns)
      f.AddField((u"L" + IntToStr(id) + col.Suffix).substr(0, 10), col.Type, col.Length, 0);

  TSClass_DictionaryCodes* codes = dic.GetCodes();
  for (int i = 0; i < codes->Count(); ++i) {
    TSClass_DictionaryCode* c = codes->CodeAt(i);
    if (!c) continue;
    TSClass_Record* r = table->AppendRecord();
    r->AddValue(0, c->Code());
    for (size_t l = 0; l < langs.size(); ++l) {
      const TSClass_DictionaryCodeDef* def = c->CodeDefs()->FindCodeDef(langs[l]);
      // A code without a definition in this language gets no values in that language's nine
      // columns.
      if (!def) continue;
      // Column 0 is the code, so the first language starts at column 1 and the second at 10.
      const int base = 1 + int(l) * kSignColumnCount;
      const TSClass_DictionaryCodeSign* sign = def->Sign();
      r->AddValue(base + 0, WordText(PackedOptions1(*c, *def, l == 0)));
      r->AddValue(base + 1, WordText(PackedOptions2(*def)));
      // The group options also belong to the code as a whole; the other languages get 0.
      r->AddValue(base + 2, WordText(l == 0 ? c->CodeGroupOptions() : 0));
      r->AddValue(base + 3, def->Norm());
      // Two signs share one number, the first in the lower 16 bits and the second above them:
      // signs 2 and 1 give 2 + 65536 = 65538.
      r->AddValue(base + 4, WordText(sign ? uint32_t(sign->Sign1()) + uint32_t(sign->Sign2()) * 65536u : 0));
      r->AddValue(base + 5, WordText(sign ? sign->SignColor() : 0));
      r->AddValue(base + 6, WordText(sign ? sign->BackColor() : 0));
      r->AddValue(base + 7, IntToStr(sign ? sign->BarWide() : 0));
      r->AddValue(base + 8, sign ? sign->PercentFormula() : String());
    }
  }
  TSClass_DictionaryParams* params = dic.GetParams();
  for (int i = 0; i < params->Count(); ++i) {
    TSClass_DictionaryParam* p = params->ParamAt(i);
    if (!p) continue;
    TSClass_Record* r = table->AppendRecord();
    r->AddValue(0, p->ParamName());
    // A parameter fills only the _REPL column of each language, column 4 for the first and 13 for
    // the second. The default language's text is asked for with id 0, the others with their own
    // id.
    for (size_t l = 0; l < langs.size(); ++l)
      r->AddValue(1 + int(l) * kSignColumnCount + kSignColumnRepl,
                  MarkTrailingBlank(p->ParamDefs()->ParamNorm(l == 0 ? 0 : langs[l])));
  }
  return table;
}

// Makes the table match the fields (creating it when missing) and replaces its rows.
void WriteTable(TSDOBASDatabase& db, const String& tableName, TSClass_Table& table) {
  // The table's structure is settled before the transaction begins. Deleting and inserting then
  // share one transaction, so that the old rows and the new ones change over together. A table
  // without rows is only emptied.
  db.CheckTableInDB(tableName, TDDLAction::tddl_CheckOrCreate, *table.FieldDefs(), TCheckTableOptions{});
  db.SDO_InTransaction([&] {
    db.DeleteTableData(tableName, TSDO_SQLCondition());
    if (table.RecordCount() > 0) db.InsertTableData(tableName, table, true);
  });
}

}  // namespace

// ---------------------------------------------------------------- dictionary

bool TSClass_Dictionary::LoadFromDataBase(TSDODatabase* database, const String& tabName, const String& fldCode,
                                          const String& fldLong, const String& fldNorm, String& databaseLoadError) {
  // Without a database nothing is touched, not even databaseLoadError, which keeps whatever the
  // caller had in it.
  if (!database) return false;
  databaseLoadError.clear();
  TSClass_DictionaryCodes* codes = GetCodes();
  bool result = false;
  // From here on a failure is not passed to the caller as an exception: it becomes the text in
  // databaseLoadError and the result false.
  try {
    // Names from the registration enter the statement only as checked identifiers.
    SDO_CheckIdentifier(fldCode);
    SDO_CheckIdentifier(fldLong);
    // The norm column is optional. It is asked for, declared and read only under this flag, so
    // that value 2 of a row is used only when the statement selected it.
    const bool withNorm = !fldNorm.empty();
    if (withNorm) SDO_CheckIdentifier(fldNorm);
    String fieldList = fldCode + u"," + fldLong;
    if (withNorm) fieldList += u"," + fldNorm;

    TSDO_DF_ReadCommandSet set;
    TSDO_DF_ReadCommand* cmd = set.Add();
    cmd->SQLCmd.SQLCmd = database->SDO_CreateSimpleSelect(tabName, false, fieldList, String(), String());
    // The columns are matched by position and not by name: FLD1 takes the code, FLD2 the long text
    // and FLD3 the norm text, in the order of fieldList.
    cmd->TabDef.Add(u"FLD1", TStavixFieldType::stavft_Text, 254);
    cmd->TabDef.Add(u"FLD2", TStavixFieldType::stavft_Text, 254);
    if (withNorm) cmd->TabDef.Add(u"FLD3", TStavixFieldType::stavft_Text, 254);
    cmd->RecIDField = -1;
    cmd->ReadColumns = cmd->TabDef.Count();
    database->SDO_ReadCommandSet(set);

    // These sets cover only the rows of this load; codes already in the dictionary are not
    // compared.
    std::set<String> seenCodes, seenLongs;
    for (int i = 0; i < cmd->DataRecords.Count(); ++i) {
      const TSDO_DF_DataRecord& row = *cmd->DataRecords[i];
      // Trailing blanks are cut before the comparison, so two codes that differ only in them count
      // as duplicates. Rows left without a code or a long text are passed over.
      const String code = Ext_Str::TrimRight(row.GetStringValue(0));
      String longText = Ext_Str::TrimRight(row.GetStringValue(1));
      if (code.empty() || longText.empty()) continue;
      // A repeated code ends the load with an error, while a repeated long text is first made
      // distinct by its code.
      if (seenCodes.count(code)) throw EStavixError::CreateResFmt(1740, {code});
      if (seenLongs.count(longText)) {
        // If "Sand" is already taken, code B2 gets "Sand [B2]". Only when that text is taken as
        // well does the load fail.
        const String extended = longText + u" [" + code + u"]";
        if (seenLongs.count(extended))
          throw EStavixError::CreateResFmt(1742, {TableSetTypeName(GetDescription()->LanguageID()), longText});
        longText = extended;
      }
      TSClass_DictionaryCode* c = codes->AddCode(code);
      c->CodeDefs()->CheckDefaultItem();
      c->SetDefaultLong(longText);
      if (withNorm) c->SetDefaultNormText(Ext_Str::TrimRight(row.GetStringValue(2)));
      seenCodes.insert(code);
      // The text is remembered in its final form, with the code appended where needed, so later
      // rows are checked against what was really stored.
      seenLongs.insert(longText);
    }
    result = true;
  } catch (const std::exception& e) {
    databaseLoadError = GetMessageFmt(1745, {u"\"" + GetDescription()->DisplayName() + u"\""}) + u"\r\n" +
                        ExceptionText(e);
  }
  // The codes read before a failure stay, with their lookups prepared.
  codes->PrepareRuntimes();
  return result;
}

String TSClass_Dictionary::ZAZI_GetDGK5(double rw, double hw) const {
  TSClass_DictionaryCodes* codes = GetCodes();
  for (int i = 0; i < codes->Count(); ++i) {
    TSClass_DictionaryCode* c = codes->CodeAt(i);
    if (!c) continue;
    const String code = c->Code();
    int64_t a = 0, b = 0;
    // A code has to carry two four-digit numbers, at characters 0 to 3 and 5 to 8; the character
    // between them is not looked at. The first code of another form ends the search with an empty
    // result.
    if (code.size() < 9 || !TryStrToInt64(StringView(code).substr(0, 4), a) ||
        !TryStrToInt64(StringView(code).substr(5, 4), b))
      break;
    // The numbers are thousands and mark the lower corner of a square of 2000 by 2000. For "3570
    // 6020" rw runs from 3570000 up to but not including 3572000, so a point on a shared edge
    // belongs to one square only.
    if (double(a) * 1000 <= rw && rw < double(a) * 1000 + 2000 && double(b) * 1000 <= hw &&
        hw < double(b) * 1000 + 2000)
      return code;
  }
  return String();
}

void TSClass_Dictionary::ZAZI_ReplaceDGK5R(const TSClass_Dictionary& sourceDictionary) {
  TSClass_DictionaryCodes* codes = GetCodes();
  // The own codes go before the source is read, so the source must be another dictionary; passing
  // this one would leave nothing to copy.
  codes->FreeAll();
  TSClass_DictionaryCodes* source = sourceDictionary.GetCodes();
  // Only codes that equal their database form, ignoring case, are taken, and only the code itself
  // is passed on, without its texts.
  for (int i = 0; i < source->Count(); ++i)
    if (TSClass_DictionaryCode* c = source->CodeAt(i); c && SameText(c->Code(), c->CodeDB())) codes->AddCode(c->Code());
  codes->PrepareRuntimes();
}

// ---------------------------------------------------------------- registration

bool TSClass_DictionaryRegistration::DatabaseLoadSucceeded(StringView descriptor) const {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  // The load state is written by ReadDatabaseDictionary under the same mutex, possibly in another
  // thread.
  std::lock_guard<std::mutex> lk(databaseStateMutex_);
  return it && it->Dic_DatabaseSuccLoad;
}

// Builds a new dictionary from the registration item without adding it to the loaded ones. It is
// returned even when reading fails, holding the codes read up to then; whether it worked is kept
// in the item. Null is returned only without a database.
StavixPtr<TSClass_Dictionary> TSClass_DictionaryRegistration::ReadDatabaseDictionary(
    TSClass_DictionaryRegistrationItem& it, TSDODatabase* database) {
  if (!database) return nullptr;
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  TSClass_DictionaryDescription* desc = dic->GetDescription();
  desc->SetDescriptor(it.Descriptor());
  desc->SetDisplayName(it.DisplayNameCLDefault());
  desc->SetOptions(it.Options());
  desc->SetLanguageID(it.LanguageID());
  desc->SetDelimiters(it.Delimiters());
  {
    // The database name is noted before reading, so a failed load also counts as tried with this
    // database, and the checks that compare names do not repeat it. The mutex is released during
    // the read, which may take long.
    std::lock_guard<std::mutex> lk(databaseStateMutex_);
    it.Dic_DatabaseSuccLoad = false;
    it.Dic_DatabaseName = database->DatabaseName();
  }
  String error;
  const bool ok = dic->LoadFromDataBase(database, it.DatabaseSource(), it.DatabaseFieldCode(),
                                        it.DatabaseFieldLong(), it.DatabaseFieldNorm(), error);
  {
    std::lock_guard<std::mutex> lk(databaseStateMutex_);
    it.Dic_DatabaseSuccLoad = ok;
    it.Dic_DatabaseLoadError = error;
  }
  return dic;
}

TSClass_Dictionary* TSClass_DictionaryRegistration::LoadDatabaseDictionary(const String& descriptor,
                                                                           TSDODatabase* database) {
  // A loaded dictionary is returned before the load lock is taken, so callers do not wait for
  // another dictionary's load. It is also returned when no database is given.
  if (auto* d = GetDictionaryByDescriptor(descriptor)) return d;
  if (!database) return nullptr;
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  if (!it || !it->IsDatabaseDictionary()) return nullptr;
  // One database load at a time: a second caller finds the first one's dictionary.
  std::lock_guard<std::mutex> loadLock(databaseLoadMutex_);
  if (auto* d = GetDictionaryByDescriptor(descriptor)) return d;
  return AddLoadedDictionary(ReadDatabaseDictionary(*it, database));
}

namespace {
// Whether two dictionaries hold the same content (their stored forms agree).
bool SameDictionaryContent(TSClass_Dictionary& a, TSClass_Dictionary& b) {
  // Comparing the stored bytes covers the description as well as the codes, as far as both are
  // stored: a difference in either counts as a change.
  TMemoryStream sa, sb;
  a.SaveStavixClassToStream(sa);
  b.SaveStavixClassToStream(sb);
  return sa.Data() == sb.Data();
}
}  // namespace

void TSClass_DictionaryRegistration::CheckReLoadDBLocTypeDictionary(const String& descriptor, TSDODatabase* database) {
  auto* it = GetRegistrationItemByDescriptor(descriptor);
  if (!it || !it->IsDatabaseDictionary()) return;
  // The load lock is taken first and the lock on the loaded list only after the table has been
  // read. Readers are thus held up just for the exchange; taking the two in the opposite order
  // elsewhere could deadlock.
  std::lock_guard<std::mutex> loadLock(databaseLoadMutex_);
  // Without a database this gives null, and the loaded dictionary is then taken out with no
  // successor.
  StavixPtr<TSClass_Dictionary> fresh = ReadDatabaseDictionary(*it, database);
  std::unique_lock<std::shared_mutex> lk(loadedMutex_);
  auto old = std::find_if(loadedDictionaries_.begin(), loadedDictionaries_.end(), [&](const auto& d) {
    return SameText(d->GetDescription()->Descriptor(), descriptor);
  });
  if (old != loadedDictionaries_.end()) {
    // Unchanged: the readers keep the one they hold.
    if (fresh && SameDictionaryContent(**old, *fresh)) return;
    // Callers hold plain pointers to loaded dictionaries, so the replaced one is kept alive in
    // this list instead of being destroyed. The erase that follows removes only the emptied slot.
    replacedDictionaries_.push_back(std::move(*old));
    loadedDictionaries_.erase(old);
  }
  if (fresh) loadedDictionaries_.push_back(std::move(fresh));
}

void TSClass_DictionaryRegistration::CheckNewDBLocTypeDictionary(TSDODatabase* database,
                                                                 const std::vector<String>& dbDictionariesList) {
  if (!database) return;
  auto* items = RegistrationItems();
  for (int i = 0; i < items->Count(); ++i) {
    auto* it = items->ItemAt(i);
    if (!it || !it->IsDatabaseDictionary()) continue;
    const String descriptor = it->Descriptor();
    // Only dictionaries named in the caller's list are considered; the comparison ignores case.
    if (std::none_of(dbDictionariesList.begin(), dbDictionariesList.end(),
                     [&](const String& d) { return SameText(d, descriptor); }))
      continue;
    String loadedFrom;
    {
      // The name is copied so that the lock ends with this block. The reload below locks the same
      // mutex again, which would block forever if it were still held here.
      std::lock_guard<std::mutex> lk(databaseStateMutex_);
      loadedFrom = it->Dic_DatabaseName;
    }
    // A dictionary last read from this database, successfully or not, is left alone; only a change
    // of database leads to a reload.
    if (SameText(loadedFrom, database->DatabaseName())) continue;
    CheckReLoadDBLocTypeDictionary(descriptor, database);
  }
}

void TSClass_DictionaryRegistration::CheckLoadFDBBDictionaries(TSDODatabase* database) {
  if (!database) return;
  for (const RuntimeRegistration& r : kFDBBRegistrations) {
    auto* it = GetRegistrationItemByDescriptor(r.Descriptor);
    if (!it) continue;
    String loadedFrom;
    {
      std::lock_guard<std::mutex> lk(databaseStateMutex_);
      loadedFrom = it->Dic_DatabaseName;
    }
    if (SameText(loadedFrom, database->DatabaseName())) continue;
    try {
      // Unloading has to come first, because LoadDatabaseDictionary returns a dictionary that is
      // still loaded, and that would be the one from the previous database.
      UnLoadDictionary(r.Descriptor);
      LoadDatabaseDictionary(r.Descriptor, database);
    } catch (const std::exception&) {
      // a failed reload of these dictionaries leaves them unloaded
    }
  }
}

TSClass_Dictionary* TSClass_DictionaryRegistration::CreateInMemDBDic(
    const String& dicDesc, const String& dicName, uint16_t trc, const String& dicExtTab, const String& dicExtTabCode,
    const String& dicExtTabLong, const String& dicExtTabNorm, TSDODatabase* database) {
  // A dictionary already loaded under this descriptor is removed first, so that lookups find the
  // new one. Pointers to the old one should not be used across this call.
  UnLoadDictionary(dicDesc);
  auto dic = TS_Stavix::CreateRoot<TSClass_Dictionary>();
  dic->GetDescription()->SetDescriptor(dicDesc);
  dic->GetDescription()->SetDisplayName(dicName);
  dic->GetDescription()->SetLanguageID(trc);
  String error;  // the caller finds an unreadable table by the missing codes
  // The result is ignored, so the dictionary is added even when the table could not be read or no
  // database was given; it then has few codes or none.
  dic->LoadFromDataBase(database, dicExtTab, dicExtTabCode, dicExtTabLong, dicExtTabNorm, error);
  return AddLoadedDictionary(std::move(dic));
}

void TSClass_DictionaryRegistration::AddRuntimeDictionaries() {
  // Items that exist already are left as they are, so a second call adds nothing twice.
  if (ZAZIConfigured())
    for (const RuntimeRegistration& r : kZAZIRegistrations)
      if (!HasRegistrationItem(r.Descriptor)) AddRegistrationItem(r.Descriptor, r.DisplayName, String(), 0, 1, String());
  if (HasRegistrationItem(kFDBBCondition))
    for (const RuntimeRegistration& r : kFDBBRegistrations) {
      auto* it = GetRegistrationItemByDescriptor(r.Descriptor);
      if (!it) it = AddRegistrationItem(r.Descriptor, r.DisplayName, String(), 0, 9, String());
      // The database settings are written to a new item and to one found alike. For FDBBDICL
      // string 7 becomes STAVIX_DIC_FDBBDICL.
      it->SetIsDatabaseDictionary(true);
      it->SetPVString(7, u"STAVIX_DIC_" + String(r.Descriptor));
      it->SetPVString(8, u"CODEGUID");
      it->SetPVString(9, u"CODELONG");
    }
}

void TSClass_DictionaryRegistration::RemoveRuntimeDictionaries() {
  // The conditions are evaluated again here. The items are removed only if the configuration and
  // the registration of G1GEOZON still hold as they did when the items were added.
  if (ZAZIConfigured())
    for (const RuntimeRegistration& r : kZAZIRegistrations) RemoveRegistrationItemByDescriptor(r.Descriptor);
  if (HasRegistrationItem(kFDBBCondition))
    for (const RuntimeRegistration& r : kFDBBRegistrations) RemoveRegistrationItemByDescriptor(r.Descriptor);
}

void TSClass_DictionaryRegistration::SaveDictionaryToDB(TSClass_Dictionary& dictionary, TSDOBASDatabase& database) {
  const String descriptor = dictionary.GetDescription()->Descriptor();
  const String codeTable = database.SDO_GetPrefixTabName(descriptor);
  // The sign table is named after the descriptor with a "D" appended, so SGZUSA is stored as
  // SGZUSA and SGZUSAD, each with the database's prefix.
  const String signTable = database.SDO_GetPrefixTabName(descriptor + u"D");
  // A descriptor that gives no valid table name is refused before any statement runs.
  SDO_CheckTableName(codeTable);
  SDO_CheckTableName(signTable);
  // The code table is the dictionary's own table form, which also brings the
  // codes' language list up to date for the sign columns below.
  auto codes = TS_Stavix::CreateRoot<TSClass_Table>();
  Dictionary_BuildTable(*codes, dictionary, false);
  WriteTable(database, codeTable, *codes);
  // The signs are built only now, because their columns follow the language list that building the
  // code table has updated.
  auto signs = BuildSignTable(dictionary);
  TSAction& action = SDAction();
  action.ActionTxt = dictionary.GetDescription()->DisplayName();
  if (action.CheckShowHandCancel(true)) return;
  WriteTable(database, signTable, *signs);
}

void TSClass_DictionaryRegistration::SaveDictionariesToDB(TSDODatabase& database) {
  // Only a database of this class can take the tables; for another one the call does nothing.
  auto* bas = dynamic_cast<TSDOBASDatabase*>(&database);
  if (!bas) return;
  auto* items = RegistrationItems();
  TSAction& action = SDAction();
  action.Start(1883, items->Count() + 1, {TSDActionOption::sdaOpt_AllowCancel});
  for (int i = 0; i < items->Count(); ++i) {
    auto* it = items->ItemAt(i);
    if (!it) continue;
    action.ActionTxt = it->DisplayNameUILocalized();
    // A cancel leaves the loop but still reaches Stop() below, so the action is closed.
    // Dictionaries written before it stay in the database.
    if (action.CheckShowHandCancel(true)) break;
    // Dictionaries that come from a database table are not written back.
    if (it->IsDatabaseDictionary()) continue;
    if (TSClass_Dictionary* d = NeedStreamDictionary(it->Descriptor())) SaveDictionaryToDB(*d, *bas);
    action.IncProgressPosition();
  }
  action.Stop();
}

void TSClass_DictionaryRegistration::SEP3_PrepareDicsForConv() {
  static constexpr std::pair<const char16_t*, uint16_t> kGroundwaterCodes[] = {
      {u"gw", 1}, {u"gwf", 2}, {u"gws", 3}, {u"gwr", 4}, {u"gwa", 11}, {u"gwg", 12}, {u"sik", 13}, {u"ow", 14}};
  // The changes are made to the loaded dictionaries themselves, so others using this registration
  // see them too. A dictionary that is not loaded is passed over and not loaded for this.
  for (const char16_t* descriptor : {u"SGZUSA", u"GSAZUSA", u"LBZUSA"}) {
    TSClass_Dictionary* d = GetDictionaryByDescriptor(descriptor);
    if (!d) continue;
    for (const auto& [code, graphicType] : kGroundwaterCodes) {
      TSClass_DictionaryCode* c = d->GetCodes()->SEARCH_SearchCode(code, false);
      if (!c) continue;
      // Group 2 appears as 17 in the packed options when the dictionary is saved to a database.
      c->SetSymbolLogGroup(2);
      c->CodeDefs()->CheckDefaultItem();
      // The second number of the pair becomes the graphic type of the default definition, so "gwf"
      // gets 2 and "ow" gets 14.
      if (TSClass_DictionaryCodeDef* def = c->CodeDefs()->DefaultCodeDef())
        def->Graphic()->SetPVWord16(kGraphicType, graphicType);
    }
  }
  if (TSClass_Dictionary* d = GetDictionaryByDescriptor(u"S3SART")) d->GetCodes()->CODE_DeleteCode(u"c");
}

}  // namespace stavix
