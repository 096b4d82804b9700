// The measurement files of the system library: value extensions with their
// conversions, the data-sequence import filters, the editor and
// list-comparison options and the grain calculation record.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "core/EStavixError.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "measurements/MeasurementDataTypeClasses.h"
#include "measurements/MeasurementMethodClasses.h"
#include "measurements/MeasurementSystemLibraryClasses.h"
#include "measurements/TS_DataSeqImportFiltersDefs.h"
#include "measurements/TS_GrainCalculation.h"
#include "measurements/TS_ListCompareOptions.h"
#include "measurements/TS_MeasurementDataType.h"
#include "measurements/TS_MesEdit_DatTypOptions.h"
#include "measurements/TS_MesValueExtensions.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A fresh folder below the test's temporary folder.
class TFolder {
 public:
  TFolder() {
    // mkdtemp replaces the six X characters in place, so it needs a writable, zero-terminated
    // buffer, which the non-const data() supplies.
    std::string tmpl = (fs::path(::testing::TempDir()) / "messys.XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  // Deleting entries needs write permission on the folder, not on the files, so owner rights are
  // put back on the folder before the removal. The error_code overloads keep file system errors
  // from throwing out of the destructor.
  ~TFolder() {
    std::error_code ec;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }
  // The folder as the system library folder (with a trailing delimiter).
  String Syslib() const { return FromUtf8(path_.string() + "/"); }
  void Write(const char* name, const std::string& bytes) const {
    // Binary mode keeps "\r\n" and zero bytes as given, and an existing file is replaced. The
    // temporary stream closes at the end of the statement, so the bytes are on file before a
    // loader opens it.
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }
  bool Has(const char* name) const { return fs::exists(path_ / name); }

 private:
  fs::path path_;
};

class MesSystemLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AddMeasurementMethodClasses();
    AddMeasurementDataTypeClasses();
    AddMeasurementSystemLibraryClasses();
  }
  // The extensions, the filter definitions and the conversion hook are process-wide. They outlive
  // the test object and would otherwise be visible to the next test.
  void TearDown() override {
    FreeMesValueExtensions();
    FreeDataSeqImportFiltersDefs();
    MesValueExtensionServices().ConvertLegacyMethods = nullptr;
  }
};

// ------------------------------------------------------------------ value extensions

TEST_F(MesSystemLibraryTest, AnEmptyFolderGivesEmptyExtensionsAndWritesNothing) {
  TFolder dir;
  LoadMesValueExtensions(dir.Syslib());
  TSClass_MesValueExtensions* ext = MesValueExtensions();
  // Having no file is not an error: the process-wide object exists with empty collections, and
  // loading does not create a file for it.
  ASSERT_NE(ext, nullptr);
  EXPECT_EQ(ext->GetMethods()->Count(), 0);
  EXPECT_EQ(ext->GetMatrixes()->Count(), 0);
  EXPECT_EQ(ext->GetLaboratories()->Count(), 0);
  EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(MesSystemLibraryTest, TheMethodTextBecomesTheExtensionsFileAndGoes) {
  TFolder dir;
  {
    // The stored file holds a matrix but no methods. Finding the matrix again after the load shows
    // that the text's methods are merged into the existing extensions instead of replacing them.
    auto ext = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
    auto* matrix = static_cast<TSClass_MesValueMatrix*>(
        ext->GetMatrixes()->AddClassToCollection(TSClass_MesValueMatrix::StaticClassInfo()));
    matrix->SetName(u"Groundwater");
    ext->SaveToFolder(dir.Syslib());
  }
  // The second line has fewer fields and a quoted name; the short line is accepted and the quotes
  // are removed.
  dir.Write("Methoden_Import.txt", "1;Electrode;DIN 38404;pH\r\n2;'Titration'\r\n");
  LoadMesValueExtensions(dir.Syslib());
  EXPECT_FALSE(dir.Has("Methoden_Import.txt"));
  ASSERT_TRUE(dir.Has("MESVALEXT.SYS"));

  // Reading into a separate object checks what was written to disk, not what the loader holds in
  // memory.
  auto read = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
  read->LoadStavixClassFromFile((dir.Path() / "MESVALEXT.SYS").string());
  ASSERT_EQ(read->GetMethods()->Count(), 2);
  EXPECT_EQ(read->GetMethods()->FindMethod(1)->DIN(), u"DIN 38404");
  EXPECT_EQ(read->GetMethods()->FindMethod(2)->Name(), u"Titration");
  ASSERT_EQ(read->GetMatrixes()->Count(), 1);
  EXPECT_EQ(read->GetMatrixes()->Matrix(0)->Name(), u"Groundwater");

  // The process-wide object answers the method look-up.
  EXPECT_EQ(TSClass_MesValueExtensions::GetMethodNameByID(u"2"), u"Titration");
  // Zero, negative, non-numeric, empty and unknown ids all answer an empty name instead of
  // failing.
  for (const char16_t* id : {u"0", u"-3", u"x", u"", u"9"})
    EXPECT_EQ(TSClass_MesValueExtensions::GetMethodNameByID(id), u"") << ToUtf8(id);
}

TEST_F(MesSystemLibraryTest, ABadMethodTextStaysAndChangesNothing) {
  TFolder dir;
  // The first line is good, the second has no numeric id. The import is all or nothing: the count
  // stays 0, no extensions file is written, and the text file remains in place. The load itself
  // does not throw.
  dir.Write("Methoden_Import.txt", "1;Electrode\r\nseven;Strip\r\n");
  LoadMesValueExtensions(dir.Syslib());
  ASSERT_NE(MesValueExtensions(), nullptr);
  EXPECT_EQ(MesValueExtensions()->GetMethods()->Count(), 0);
  EXPECT_TRUE(dir.Has("Methoden_Import.txt"));
  EXPECT_FALSE(dir.Has("MESVALEXT.SYS"));
}

TEST_F(MesSystemLibraryTest, AnUnreadableExtensionsFileLeavesNoObject) {
  TFolder dir;
  dir.Write("MESVALEXT.SYS", "not an object stream");
  // Unlike a bad method text, an unreadable extensions file is raised to the caller. The
  // process-wide pointer is then null, and the name look-up has to cope with that by answering an
  // empty text.
  EXPECT_THROW(LoadMesValueExtensions(dir.Syslib()), EStavixError);
  EXPECT_EQ(MesValueExtensions(), nullptr);
  EXPECT_EQ(TSClass_MesValueExtensions::GetMethodNameByID(u"1"), u"");
}

// The first generation of the file (version 1.0) stored 8-bit texts.
TEST_F(MesSystemLibraryTest, AVersionOneFileReadsEightBitTexts) {
  // Numbers are stored low byte first: class id 598 is 0x0256 and becomes the bytes 56 02. u32
  // builds on this by writing the low word before the high word.
  auto u16 = [](uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
  auto u32 = [&](uint32_t v) { return u16(uint16_t(v)) + u16(uint16_t(v >> 16)); };
  // An object header takes eight bytes: a 1, the ident, the two-byte class id and the four-byte
  // item count.
  auto object = [&](uint8_t ident, uint16_t classId, uint32_t items) {
    return std::string{char(1), char(ident)} + u16(classId) + u32(items);
  };
  for (const uint8_t major : {1, 2}) {
    // The same name in both encodings: one byte per character for major version 1, two bytes, low
    // byte first, for version 2. The explicit lengths are needed because the second literal
    // contains zero bytes, at which a plain C string would end.
    std::string name = major == 1 ? std::string("a\xE9", 2) : std::string("a\0\xE9\0", 4);
    // The u16(16) is the length of the signature text that follows it. Version bytes come next,
    // then three nested object headers, the innermost announcing two items: the id 7 and the name.
    // The name's length counts bytes, not characters, and is two bytes wide in version 1 but four
    // in version 2, where "aé" has length 4.
    const std::string bytes = u16(0) + u16(16) + "Stavix-MESVALEXT" + char(major) + char(0) + object(0, 598, 1) +
                              object(1, 600, 1) + object(0, 599, 2) + char(5) + char(1) + u32(7) + char(2) + char(2) +
                              (major == 1 ? u16(uint16_t(name.size())) : u32(uint32_t(name.size()))) + name;
    TFolder dir;
    dir.Write("MESVALEXT.SYS", bytes);
    LoadMesValueExtensions(dir.Syslib());
    ASSERT_NE(MesValueExtensions(), nullptr) << int(major);
    ASSERT_NE(MesValueExtensions()->GetMethods()->FindMethod(7), nullptr) << int(major);
    EXPECT_EQ(MesValueExtensions()->GetMethods()->FindMethod(7)->Name(), u"a\u00E9") << int(major);
    // The text mode is process state. It has to be 3 after either version, so that reading an
    // 8-bit file does not affect what is read next.
    EXPECT_EQ(PendingTextMode(), 3);
  }
}

// The legacy reader is the legacy area's: a stand-in appends what a text
// file lists ("number;name" lines), skipping numbers already held.
void StandInLegacyMethods(const String& fileName, TSClass_MesValueExtensions& ext) {
  Ext_Str::StringList lines;
  Ext_Str::SplitLines(Ext_Str::LoadTextFile(fileName), &lines);
  for (const String& line : lines) {
    Ext_Str::StringList f;
    Ext_Str::SplitByChar(line, u';', f, false, false);
    const int32_t id = int32_t(Ext_Str::TextToFloat(f.at(0)));
    // The first holder of a number wins: with method 3 "Old" already present, the line "3;Again"
    // is skipped and "4;New" is added.
    if (ext.GetMethods()->FindMethod(id)) continue;
    auto* m = static_cast<TSClass_MesValueMethod*>(
        ext.GetMethods()->AddClassToCollection(TSClass_MesValueMethod::StaticClassInfo()));
    m->SetIdent(id);
    m->SetName(f.at(1));
  }
}

TEST_F(MesSystemLibraryTest, OldMethodsConvertOnceAndStayWhileTheFileIsReadOnly) {
  // The hook has to be set before the load, which calls it when it finds METHODEN.SYS; TearDown
  // clears it again.
  MesValueExtensionServices().ConvertLegacyMethods = StandInLegacyMethods;
  TFolder dir;
  dir.Write("METHODEN.SYS", "3;Old\r\n");
  LoadMesValueExtensions(dir.Syslib());
  // The old file goes once its methods are in the new extensions file, so a later start has
  // nothing left to convert.
  EXPECT_FALSE(dir.Has("METHODEN.SYS"));
  ASSERT_TRUE(dir.Has("MESVALEXT.SYS"));

  // A write-protected extensions file: the conversion runs at every start
  // without failing and the old file stays.
  fs::permissions(dir.Path() / "MESVALEXT.SYS", fs::perms::owner_read | fs::perms::group_read);
  // Number 3 is already in the protected file, number 4 is new. Both starts therefore end with two
  // methods in memory, "Old" under 3, although the file on disk cannot take the fourth one.
  dir.Write("METHODEN.SYS", "3;Again\r\n4;New\r\n");
  // The second pass starts from the same files as the first, because neither the extensions file
  // nor the old one was changed. It must give the same result without adding duplicates.
  for (int start = 0; start < 2; ++start) {
    LoadMesValueExtensions(dir.Syslib());
    ASSERT_NE(MesValueExtensions(), nullptr);
    EXPECT_EQ(MesValueExtensions()->GetMethods()->Count(), 2);
    EXPECT_EQ(MesValueExtensions()->GetMethods()->FindMethod(3)->Name(), u"Old");
    EXPECT_TRUE(dir.Has("METHODEN.SYS"));
  }
}

TEST_F(MesSystemLibraryTest, OldMethodsWithoutTheLegacyReaderAreRefused) {
  TFolder dir;
  dir.Write("METHODEN.SYS", "3;Old\r\n");
  try {
    LoadMesValueExtensions(dir.Syslib());
    // FAIL records the failure and returns from the test, so a load that does not throw cannot
    // pass unnoticed.
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1630);
  }
  // A refused conversion leaves no half-loaded object, and the old file stays so that a later
  // start with a reader can still convert it.
  EXPECT_EQ(MesValueExtensions(), nullptr);
  EXPECT_TRUE(dir.Has("METHODEN.SYS"));
}

TEST_F(MesSystemLibraryTest, NameListsStartWithTheEmptyChoice) {
  auto ext = TS_Stavix::CreateRoot<TSClass_MesValueExtensions>();
  std::vector<std::pair<String, TSClass_MesValueLaboratory*>> labs;
  ext->GetLaboratories()->GetNameList(labs);
  // The empty first entry with a null pointer stands for no choice, so callers have to check the
  // pointer before using it.
  ASSERT_EQ(labs.size(), 1u);
  EXPECT_EQ(labs[0].first, u"");
  EXPECT_EQ(labs[0].second, nullptr);
  auto* lab = static_cast<TSClass_MesValueLaboratory*>(
      ext->GetLaboratories()->AddClassToCollection(TSClass_MesValueLaboratory::StaticClassInfo()));
  lab->SetName(u"Lab North");
  ext->GetLaboratories()->GetNameList(labs);
  // The list is refilled, not extended: the empty entry plus one laboratory makes two, where
  // appending to the earlier result would have made three.
  ASSERT_EQ(labs.size(), 2u);
  EXPECT_EQ(labs[1].first, u"Lab North");
  // The entry points to the collection's own object, not to a copy.
  EXPECT_EQ(labs[1].second, lab);
  EXPECT_EQ(ext->GetUserClassName(), GetMessage(7887));
}

// ------------------------------------------------------------------ import filters

TEST_F(MesSystemLibraryTest, ANewFilterAndItsSeries) {
  auto f = TS_Stavix::CreateRoot<TSClass_DataSeqImportFilter>();
  EXPECT_EQ(f->GetDepthColumn(), 1);
  EXPECT_EQ(f->GetDataStart(), 2);
  EXPECT_EQ(f->GetDecimalDelimiter(), u".");
  EXPECT_EQ(f->Reduction(), 1);
  EXPECT_EQ(f->GetSeriesCount(), 0);
  // Raising the count creates series with numbered default names, "1" to "3" after the message
  // text, and two decimals.
  f->SetSeriesCount(3);
  const String series = GetMessage(1746);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f->GetSeriesName(i), series + u" " + IntToStr(i + 1));
  EXPECT_EQ(f->GetSeriesDecimals(0), 2);
  // An index beyond the last series answers an empty name and zero decimals instead of failing.
  EXPECT_EQ(f->GetSeriesName(5), u"");
  EXPECT_EQ(f->GetSeriesDecimals(5), 0);
  // A negative count is ignored and the three series stay; a smaller valid count cuts from the
  // end, so the first series keeps its name.
  f->SetSeriesCount(-1);
  EXPECT_EQ(f->GetSeriesCount(), 3);
  f->SetSeriesCount(1);
  ASSERT_EQ(f->GetSeriesCount(), 1);
  EXPECT_EQ(f->GetSeriesName(0), series + u" 1");
  f->SetDecimalDelimiter(u"");
  // An empty delimiter text has no first character; the character form then answers 0.
  EXPECT_EQ(f->GetDecimalDelimiterC(), char16_t(0));
  f->SetDescriptor(u"sonduser");
  EXPECT_TRUE(f->IsFreeFilter());

  // These values are set away from their defaults so that the reset shows. Import state and the
  // record counts of the series go back, while RostBaseLine is not part of the reset and keeps
  // 2.5.
  f->RostBaseLine = 2.5;
  f->ImportOneMR = true;
  f->UsedReduction = 4;
  f->Serie(0)->RecordCount = 9;
  f->ResetRuntimeParams();
  EXPECT_FALSE(f->ImportOneMR);
  EXPECT_EQ(f->UsedReduction, 1);
  EXPECT_EQ(f->AlternatDecChar, u' ');
  EXPECT_EQ(f->Serie(0)->RecordCount, 0);
  EXPECT_EQ(f->RostBaseLine, 2.5);

  // The local filter starts from the defaults and takes nothing over: f has one series at this
  // point, the new filter has none. The caller owns it.
  std::unique_ptr<IDataSeqImportFilter> local = f->NewLocalFilter();
  EXPECT_EQ(local->GetSeriesCount(), 0);
  EXPECT_EQ(local->GetDepthColumn(), 1);
}

TEST_F(MesSystemLibraryTest, UniplotNamesAreSplitAndNumbered) {
  // The text after the comma becomes the description, and the split comes before the comparison.
  // "A, m" and "a, s" are first cut to "A" and "a", which are equal when case is ignored, and so
  // become "A (1)" and "a (2)". Names that occur once, such as "B", get no number, and the
  // spelling of each name is kept.
  struct Case {
    std::vector<String> names;
    std::vector<String> expected;
    std::vector<String> descriptions;
  } cases[] = {
      {{u"Depth", u"TEMP", u"temp"}, {u"Depth", u"TEMP (1)", u"temp (2)"}, {u"", u"", u""}},
      {{u"Temp, °C"}, {u"Temp"}, {u"°C"}},
      {{u"A, m", u"a, s", u"B"}, {u"A (1)", u"a (2)", u"B"}, {u"m", u"s", u""}},
  };
  for (const Case& c : cases) {
    auto f = TS_Stavix::CreateRoot<TSClass_DataSeqImportFilter>();
    f->SetSeriesCount(int32_t(c.names.size()));
    for (size_t i = 0; i < c.names.size(); ++i) f->SetSeriesName(int32_t(i), c.names[i]);
    // The check runs after all names are set, since numbering the first of two equal names needs
    // knowledge of the second.
    f->CheckUniplotParamDescription();
    for (size_t i = 0; i < c.names.size(); ++i) {
      EXPECT_EQ(f->GetSeriesName(int32_t(i)), c.expected[i]) << ToUtf8(c.names[i]);
      EXPECT_EQ(f->Serie(int32_t(i))->UniplotParamDescription, c.descriptions[i]) << ToUtf8(c.names[i]);
    }
  }
}

// Lists the descriptors in collection order, so one comparison covers presence, order and surplus
// entries.
std::vector<String> Descriptors(const TSClass_DataSeqImportFiltersDefs& defs) {
  std::vector<String> list;
  for (int i = 0; i < defs.Filters()->Count(); ++i) list.push_back(defs.Filters()->Filter(i)->GetDescriptor());
  return list;
}

TEST_F(MesSystemLibraryTest, AStoredFilterFileLoadsWithRenewedSpecialFilters) {
  TFolder dir;
  {
    auto defs = TS_Stavix::CreateRoot<TSClass_DataSeqImportFiltersDefs>();
    TSClass_DataSeqImportFilter* user = defs->Filters()->AddFilter();
    // The two special filters, SONDUSER and DUNIPLOT, are stored with altered settings that the
    // load has to discard. The site's own filter between them has to come back as it was saved.
    user->SetDescriptor(u"SONDUSER");
    user->SetSeriesCount(4);
    user->SetReduction(5);
    TSClass_DataSeqImportFilter* own = defs->Filters()->AddFilter();
    own->SetDescriptor(u"SFLT0001");
    own->SetDisplayName(u"Site probe");
    own->SetSeriesCount(2);
    own->SetSeriesName(1, u"Friction");
    TSClass_DataSeqImportFilter* old = defs->Filters()->AddFilter();
    old->SetDescriptor(u"DUNIPLOT");
    old->PrepareBasicUniplot();
    old->SetSeriesCount(2);
    defs->SaveImportFilterDefs((dir.Path() / "SONIFLTR.SYS").string());
  }
  // The header: old class id 2008, "Stavix-SONFLT", version 1.1.
  std::ifstream in(dir.Path() / "SONIFLTR.SYS", std::ios::binary);
  std::string head(21, '\0');
  in.read(head.data(), 21);
  // The id is stored low byte first: D8 07 is 216 + 7 * 256 = 2008. The casts matter because char
  // may be signed, which would make 0xD8 negative.
  EXPECT_EQ(uint8_t(head[0]) | (uint8_t(head[1]) << 8), 2008);
  EXPECT_EQ(head.substr(4, 13), "Stavix-SONFLT");
  EXPECT_EQ(head[17], 1);
  EXPECT_EQ(head[18], 1);

  LoadDataSeqImportFiltersDefs(dir.Syslib());
  const TSClass_DataSeqImportFiltersDefs* defs = DataSeqImportFiltersDefs();
  ASSERT_NE(defs, nullptr);
  // The stored order is kept and the missing ROSTSOND is added at the end. The CPT filters are not
  // added to a list that was read from a file.
  EXPECT_EQ(Descriptors(*defs), (std::vector<String>{u"SONDUSER", u"SFLT0001", u"DUNIPLOT", u"ROSTSOND"}));
  const TSClass_DataSeqImportFilter* user = defs->NeedFilter(u"sonduser");
  // The four series and the reduction of 5 that were stored are gone, replaced by the built-in
  // settings. The look-up by "sonduser" also shows that descriptors match without regard to case.
  EXPECT_EQ(user->GetSeriesCount(), 1);
  EXPECT_EQ(user->Reduction(), 1);
  EXPECT_EQ(user->DisplayName(), GetMessage(5928) + u"...");
  EXPECT_EQ(defs->NeedFilter(u"SFLT0001")->GetSeriesName(1), u"Friction");
  const TSClass_DataSeqImportFilter* uniplot = defs->NeedFilter(u"DUNIPLOT");
  // The two stored series are dropped as well, while the basic settings, data from row 4 and depth
  // in column 2, are in place.
  EXPECT_EQ(uniplot->GetSeriesCount(), 0);
  EXPECT_TRUE(uniplot->GetIsUniPlot());
  EXPECT_EQ(uniplot->GetDataStart(), 4);
  EXPECT_EQ(uniplot->GetDepthColumn(), 2);
  EXPECT_EQ(uniplot->DisplayName(), GetMessage(9140));
  try {
    // NeedFilter throws for an unknown descriptor instead of answering null, and the message names
    // the descriptor that was asked for.
    defs->NeedFilter(u"CPT9PARA");
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3354);
    EXPECT_NE(e.Message().find(u"CPT9PARA"), String::npos);
  }
  std::vector<String> names;
  // With false the free filter SONDUSER is left out, with true all four filters are listed. The
  // vector is replaced on each call, since three names are followed by four, not seven.
  defs->GetFilterNames(names, false);
  EXPECT_EQ(names, (std::vector<String>{u"Site probe [SFLT0001]", GetMessage(9140) + u" [DUNIPLOT]",
                                        GetMessage(9090) + u" [ROSTSOND]"}));
  defs->GetFilterNames(names, true);
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(MesSystemLibraryTest, AMissingOrForeignFilterFileGivesTheBuiltIns) {
  // Without a usable file the whole built-in set is expected, including the CPT filters that a
  // stored list does not gain.
  const std::vector<String> builtIns{u"SONDUSER", u"CPT3PARA", u"CPT4PARA", u"CPT5PARA", u"DUNIPLOT", u"ROSTSOND"};
  TFolder dir;
  LoadDataSeqImportFiltersDefs(dir.Syslib());
  ASSERT_NE(DataSeqImportFiltersDefs(), nullptr);
  EXPECT_EQ(Descriptors(*DataSeqImportFiltersDefs()), builtIns);
  const TSClass_DataSeqImportFilter* cpt4 = DataSeqImportFiltersDefs()->NeedFilter(u"CPT4PARA");
  ASSERT_EQ(cpt4->GetSeriesCount(), 4);
  EXPECT_EQ(cpt4->GetSeriesName(2), GetMessage(9076));
  EXPECT_EQ(cpt4->GetSeriesDecimals(3), 3);
  EXPECT_EQ(DataSeqImportFiltersDefs()->NeedFilter(u"SONDUSER")->GetSeriesCount(), 1);

  // This is a well-formed header whose version is 1.2, one minor step above the 1.1 that saving
  // writes. The explicit length of 19 keeps the zero byte inside the string. A newer file is not
  // read and does not raise an error; the built-ins take its place.
  dir.Write("SONIFLTR.SYS", std::string("\xd8\x07\x0d\x00Stavix-SONFLT\x01\x02", 19) + "newer");
  LoadDataSeqImportFiltersDefs(dir.Syslib());
  EXPECT_EQ(Descriptors(*DataSeqImportFiltersDefs()), builtIns);
  // Bytes without a valid header lead to the same result as a missing file.
  dir.Write("SONIFLTR.SYS", "garbage");
  LoadDataSeqImportFiltersDefs(dir.Syslib());
  EXPECT_EQ(Descriptors(*DataSeqImportFiltersDefs()), builtIns);
}

TEST_F(MesSystemLibraryTest, NewDescriptorsCountOnTheLastUserFilter) {
  // The last numbered SFLT entry in list order decides, not the highest: 0002, 0009 gives 0010,
  // but 0009, 0002 gives 0003. Case is ignored, and an entry without digits is passed over, so
  // "sflt0007" followed by "SFLTabcd" gives 0008. With no such entry the count starts at 0001.
  struct Case {
    std::vector<String> descriptors;
    const char16_t* expected;
  } cases[] = {
      {{u"SFLT0002", u"SFLT0009"}, u"SFLT0010"},
      {{u"SFLT0009", u"SFLT0002"}, u"SFLT0003"},
      {{u"SONDUSER", u"CPT3PARA"}, u"SFLT0001"},
      {{u"sflt0007", u"SFLTabcd"}, u"SFLT0008"},
      {{}, u"SFLT0001"},
  };
  for (const Case& c : cases) {
    auto defs = TS_Stavix::CreateRoot<TSClass_DataSeqImportFiltersDefs>();
    for (const String& d : c.descriptors) defs->Filters()->AddFilter()->SetDescriptor(d);
    EXPECT_EQ(defs->GetNewDescriptor(), c.expected);
  }
}

// ------------------------------------------------------------------ options

class MesEditOptionsTest : public MesSystemLibraryTest {
 protected:
  void SetUp() override {
    MesSystemLibraryTest::SetUp();
    // Settings go to a file in the test's own folder, so the tests neither read nor change
    // settings outside it.
    SetSettingsFileName((dir_.Path() / "settings.ini").string());
    dataType_ = TS_Stavix::CreateRoot<TSClass_MeasurementDataType>();
    dataType_->SetDescriptor(u"W01");
  }
  void TearDown() override {
    // The path is cleared while the folder still exists; dir_ is removed later, when the test
    // object is destroyed.
    SetSettingsFileName(std::string());
    MesSystemLibraryTest::TearDown();
  }
  TFolder dir_;
  StavixPtr<TSClass_MeasurementDataType> dataType_;
};

TEST_F(MesEditOptionsTest, GraphicPages) {
  auto o = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  EXPECT_EQ(o->MesProgram(), u"NULL");
  EXPECT_EQ(o->RecordDefault(), 1);
  EXPECT_EQ(o->GetGraphicPageIndex(), 0);
  // Page names match without regard to case, and an unknown name such as "Pie" answers index 0.
  struct Case {
    const char16_t* page;
    int index;
  } cases[] = {{u"formulas", 3}, {u"IONBALANCE", 5}, {u"RowChart", 1}, {u"Pie", 0}};
  for (const Case& c : cases) {
    o->SetGraphicsPage(c.page);
    EXPECT_EQ(o->GetGraphicPageIndex(), c.index) << ToUtf8(c.page);
  }
  o->SetGraphicPageIndex(4);
  EXPECT_EQ(o->GraphicsPage(), u"ListCompare");
  // An index outside the pages falls back to ColumnChart.
  o->SetGraphicPageIndex(9);
  EXPECT_EQ(o->GraphicsPage(), u"ColumnChart");
}

TEST_F(MesEditOptionsTest, ReadFromTheSettings) {
  const String key = u"ChildWindows\\MesEdit";
  // The settings hold the message text for this choice, while the object is expected to hold the
  // fixed text "NULL".
  WriteRegString(key, u"W01", u"MesProg", GetMessage(6568));
  WriteRegInteger(key, u"W01", u"ShowStfGrp", 7);  // neither 0 nor 1: the default
  WriteRegInteger(key, u"W01", u"ShowGraphics", 1);
  WriteRegString(key, u"W01", u"GraphicPage", u"Formulas");
  WriteRegInteger(key, u"W01", u"Defaults", 7);
  WriteRegInteger(key, u"W01", u"FastInput_Day", 1);
  WriteRegString(key, u"W01", u"Color1", u"RED;PH>7");

  // An object with its own program name is left untouched by the read: ShowGraphics stays false
  // although the settings say 1, and no colour rules arrive.
  auto adHoc = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  adHoc->SetMesProgram(u"ad hoc");
  adHoc->ReadFromRegistry(*dataType_);
  EXPECT_EQ(adHoc->MesProgram(), u"ad hoc");
  EXPECT_FALSE(adHoc->ShowGraphics());
  EXPECT_EQ(adHoc->GetColorList()->LineCount(), 0);

  auto o = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  // This entry must disappear, because reading replaces the colour list instead of adding to it.
  o->GetColorList()->AddString(u"old");
  o->ReadFromRegistry(*dataType_);
  EXPECT_EQ(o->MesProgram(), u"NULL");
  EXPECT_TRUE(o->ShowParameterGroups());
  EXPECT_TRUE(o->ShowGraphics());
  EXPECT_EQ(o->GetGraphicPageIndex(), 3);
  // The stored 7 is not accepted and gives 0, which differs from the 1 of a newly created object.
  EXPECT_EQ(o->RecordDefault(), 0);
  EXPECT_EQ(o->TimeSpanDay, 1);
  // The position in the list follows the number in the setting's name: Color1 lands at index 1,
  // and the absent entries are kept as empty lines.
  ASSERT_EQ(o->GetColorList()->LineCount(), 3);
  EXPECT_EQ(o->GetColorList()->GetString(0), u"");
  EXPECT_EQ(o->GetColorList()->GetString(1), u"RED;PH>7");
}

TEST_F(MesEditOptionsTest, ColourRules) {
  auto o = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  // A rule is a colour followed by conditions, separated by semicolons; a condition may carry
  // style letters after "@". The field name is compared without regard to case, as the query below
  // uses "ph".
  o->GetColorList()->AddString(u"RED;PH>=8.5@B;PH<6");
  struct Case {
    double value;
    bool result;
    uint32_t color;
    TMesValueFontStyles style;
  } cases[] = {{9, true, 255, mvfs_Bold}, {8.5, true, 255, mvfs_Bold}, {5, true, 255, 0}, {7, false, 77, 0}};
  for (const Case& c : cases) {
    // The 77 marks an untouched colour: with value 7 no condition holds and it has to stay. The
    // style is treated differently, as italic and strike-out are cleared even then, while the
    // foreign bit 0x40 survives.
    uint32_t color = 77;
    TMesValueFontStyles style = mvfs_Italic | mvfs_StrikeOut | 0x40;
    EXPECT_EQ(o->GetColorByExpr(u"ph", c.value, color, style), c.result) << c.value;
    EXPECT_EQ(color, c.color) << c.value;
    EXPECT_EQ(style, TMesValueFontStyles(c.style | 0x40)) << c.value;  // other bits stay
  }

  // The last condition that holds decides; style letters are upper case; a
  // one-field rule ends the rules.
  o->GetColorList()->SetItems({u"green;LF>100@IUx;LF=250@bs", u"Blue;lf > 200", u"YELLOW", u"RED;LF>0"});
  uint32_t color = 0;
  TMesValueFontStyles style = 0;
  // For 250 the first rule sets green with italic and underline, then its second condition holds
  // too and clears the style, as "bs" is lower case. The Blue rule holds last and decides. Colours
  // keep red in the low byte, so blue is 0xFF0000.
  EXPECT_TRUE(o->GetColorByExpr(u"LF", 250, color, style));
  EXPECT_EQ(color, 0xFF0000u);
  EXPECT_EQ(style, 0);
  // For 150 only "LF>100@IUx" holds; the letter x has no effect.
  EXPECT_TRUE(o->GetColorByExpr(u"LF", 150, color, style));
  EXPECT_EQ(color, 0x8000u);
  EXPECT_EQ(style, mvfs_Italic | mvfs_Underline);
  // The value 50 would satisfy "RED;LF>0", but that rule stands behind the one-field "YELLOW" and
  // is not reached.
  EXPECT_FALSE(o->GetColorByExpr(u"LF", 50, color, style));
  EXPECT_FALSE(o->GetColorByExpr(u"PH", 250, color, style));
}

TEST_F(MesEditOptionsTest, TimeSteps) {
  auto o = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  double jan31 = 0, feb28 = 0, feb29 = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2025, 1, 31, jan31));
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2025, 2, 28, feb28));
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2024, 2, 29, feb29));
  o->TimeSpanMonth = 1;
  // 31 January plus one month would be 31 February; the day is cut to the 28th and the time of
  // day, 0.25, is kept.
  EXPECT_DOUBLE_EQ(o->AddTimeSpan(jan31 + 0.25), feb28 + 0.25);
  // The spans add up within one step, so the previous one is set back to zero before the next is
  // tried.
  o->TimeSpanMonth = 0;
  o->TimeSpanYear = 1;
  double feb28next = 0;
  ASSERT_TRUE(Ext_Str::TryEncodeDate(2025, 2, 28, feb28next));
  EXPECT_DOUBLE_EQ(o->AddTimeSpan(feb29), feb28next);
  o->TimeSpanYear = 0;
  o->TimeSpanDay = 1;
  o->TimeSpanHour = 2;
  // One day and two hours make 26 hours. The tolerance is needed because 2/24 has no exact binary
  // form.
  EXPECT_NEAR(o->AddTimeSpan(jan31) - jan31, 26.0 / 24, 1e-9);

  // The time step and default record go with a copy.
  auto copy = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
  copy->AssignClass(o.get());
  EXPECT_EQ(copy->TimeSpanHour, 2);
}

// Before 1899-12-30 a date-time's fraction is its time of day counted
// forward from midnight (-1.25 is 1899-12-29 06:00): a step keeps that time
// of day and may cross day 0 either way.
TEST_F(MesEditOptionsTest, TimeStepsAroundDayZero) {
  // The sign belongs to the day and the fraction is counted separately. For -1.25 plus 12 hours,
  // day -1 has the time 0.25, the sum is 0.75, and the result is written as -1.75, where plain
  // addition would give -0.75. A month back from 1.25 reaches day -30 at 0.25, which is -30.25 and
  // not -29.75.
  struct Case {
    double D;
    int32_t Year, Month, Day, Hour, Minute;
    double Expected;
  };
  const Case cases[] = {
      {-1.25, 0, 1, 0, 0, 0, 30.25},      // 1900-01-29 06:00
      {-1.25, 1, 0, 0, 0, 0, 364.25},     // 1900-12-29 06:00
      {1.25, 0, -1, 0, 0, 0, -30.25},     // 1899-11-30 06:00
      {-1.25, 0, 0, 2, 0, 0, 1.25},       // 1899-12-31 06:00
      {-1.25, 0, 0, 0, 12, 0, -1.75},     // 1899-12-29 18:00
      {-1.25, 0, 0, 0, 0, 90, -1.3125},   // 1899-12-29 07:30
      {-0.75, 0, 0, 0, 12, 0, 1.25},      // 1899-12-30 18:00 to 1899-12-31 06:00
      {0.25, 0, 0, -1, 0, 0, -1.25},      // back over day 0
      {2.5, 0, 0, 1, 0, 0, 3.5},
  };
  for (const Case& c : cases) {
    // Names the failing row, as all cases share one expectation.
    SCOPED_TRACE(testing::Message() << c.D << " " << c.Year << "/" << c.Month << "/" << c.Day << " " << c.Hour
                                    << ":" << c.Minute);
    auto o = TS_Stavix::CreateRoot<TSClass_MesEdit_DatTypOptions>();
    o->TimeSpanYear = c.Year;
    o->TimeSpanMonth = c.Month;
    o->TimeSpanDay = c.Day;
    o->TimeSpanHour = c.Hour;
    o->TimeSpanMinute = c.Minute;
    EXPECT_NEAR(o->AddTimeSpan(c.D), c.Expected, 1e-9);
  }
}

TEST_F(MesSystemLibraryTest, StoredCompareAllNeverSurvivesAndGrainRecordsRoundTrip) {
  auto options = TS_Stavix::CreateRoot<TSClass_ListCompareOptions>();
  options->SetDatTyp(u"W01");
  options->SetListName(u"Drinking water");
  options->SetSensib(3);
  // CalcAll is set to true before saving, so the false after loading comes from the load and not
  // from an unset value. The other options have to survive.
  options->SetCalcAll(true);
  TStavixStream s;
  options->SaveStavixClassToStream(s);
  // Writing leaves the position behind the last byte; without going back to 0 the load would find
  // nothing to read.
  s.SetPosition(0);
  auto read = TS_Stavix::CreateRoot<TSClass_ListCompareOptions>();
  read->LoadStavixClassFromStream(s);
  EXPECT_EQ(read->ListName(), u"Drinking water");
  EXPECT_EQ(read->Sensib(), 3);
  EXPECT_FALSE(read->CalcAll());

  auto grain = TS_Stavix::CreateRoot<TSClass_GrainCalculation>();
  grain->SetCode(-17);
  grain->SetU(3.25);
  TStavixStream g;
  grain->SaveStavixClassToStream(g);
  g.SetPosition(0);
  // The object is created from its class id alone, which requires that SetUp has registered the
  // class. As then confirms the type, and a null there would mean that 711 belongs to another
  // class.
  StavixPtr<TS_Stavix> back = TS_Stavix::CreateStavixClassByID(711);
  back->LoadStavixClassFromStream(g);
  auto* grainBack = back->As<TSClass_GrainCalculation>();
  ASSERT_NE(grainBack, nullptr);
  EXPECT_EQ(grainBack->Code(), -17);
  // Exact comparison works because 3.25 has an exact binary form.
  EXPECT_EQ(grainBack->U(), 3.25);
}

}  // namespace
}  // namespace stavix
