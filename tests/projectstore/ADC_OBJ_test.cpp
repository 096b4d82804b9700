// Documents and document lists in memory: the kinds of a document and what
// they show (sizes, dates, type names, tree images), packing, re-linking,
// prepared data and its drawing through the display hooks, the stored map
// view, folder trees (automatic folders, aliases, configured default trees,
// searches by path), the tree model, the cache, and the file-type names of
// the shared MIME database.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/EStavixError.h"
#include "core/Format.h"
#include "core/Variant.h"
#include "core/ExtIniFile.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixZip.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_StringList.h"
#include "database/SDO_CORE.h"
#include "model/ModelClasses.h"
#include "platform/MimeTypes.h"
#include "projectstore/PJO_Database.h"
#include "service/TS_StavixConfig.h"

namespace stavix {
namespace {

namespace fs = std::filesystem;

// A small MIME database: PDF with a description (and a translated one
// before it), XYZ registered without one, "Cs" only in that letter case.
class FixtureMimeRoot {
 public:
  // The process id in the directory name keeps test processes running at the same time from
  // deleting each other's files.
  FixtureMimeRoot() {
    root_ = (fs::temp_directory_path() / ("adc_mime_" + std::to_string(::getpid()))).string();
    fs::create_directories(root_ + "/application");
    // The temporary stream is closed at the end of the statement, so the file is complete before a
    // lookup reads it. PDF has two types with weights 50 and 40, and the heavier one must win. The
    // pattern line and the junk line must be passed over without spoiling the lines around them.
    std::ofstream(root_ + "/globs2") << "# comment\n"
                                        "50:application/pdf:*.pdf\n"
                                        "40:application/x-low:*.pdf\n"
                                        "50:application/x-xyz:*.xyz\n"
                                        "50:application/x-cs:*.Cs:cs\n"
                                        "50:application/x-pattern:*.p[0-9]\n"
                                        "junk line\n";
    // The German comment stands first so that a reader taking the first comment element would
    // return the wrong text. The "&amp;" checks that entities are decoded.
    std::ofstream(root_ + "/application/pdf.xml")
        << "<?xml version=\"1.0\"?>\n<mime-type type=\"application/pdf\">\n"
           "  <comment xml:lang=\"de\">PDF-Dokument</comment>\n"
           "  <comment>PDF document &amp; more</comment>\n</mime-type>\n";
    std::ofstream(root_ + "/application/x-xyz.xml") << "<mime-type type=\"application/x-xyz\"/>\n";
    std::ofstream(root_ + "/application/x-cs.xml") << "<mime-type><comment>Case</comment></mime-type>";
  }
  ~FixtureMimeRoot() {
    // The overload with an error code does not throw on a file system error, which matters in a
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

const FixtureMimeRoot& MimeFixture() {
  // Built at the first call and shared by the suites of this program; the directory goes when
  // static objects are destroyed at exit.
  static FixtureMimeRoot fixture;
  return fixture;
}

class ADCMemory : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite. The language is fixed to English because the
  // tests compare texts such as "Without document", and the type database is pointed at the
  // fixture so that type names don't depend on the machine.
  static void SetUpTestSuite() {
    EnsureMessageTablesLoaded();
    AddModelClasses();
    AddDocumentArchiveClasses();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    SetADCFileTypeDatabaseRoot(MimeFixture().Root());
  }
  // The root is global; later suites get the system's database back.
  static void TearDownTestSuite() { SetADCFileTypeDatabaseRoot(platform::kSharedMimeRoot); }
  void SetUp() override {
    // Some tests install hooks that capture their local variables by reference. TearDown puts this
    // saved set back, so no hook outlives the variables it uses.
    saved_ = PJO_DocumentDisplayServices();
    // Fresh settings for each test, because one of them replaces the global settings with a small
    // maximum size.
    SetADCMainObjectTypeDefs(std::make_shared<TADCObjectTypeDefs>());
  }
  void TearDown() override { PJO_DocumentDisplayServices() = saved_; }

  TPJO_DocumentDisplayServices saved_;
};

// Leaving out the file gives a document that counts as stored in the database; a file name makes
// it a link, for the kinds that can have a file.
std::unique_ptr<TADCObject> Doc(int32_t id, const String& type, const String& name, const String& file = String()) {
  auto d = std::make_unique<TADCObject>();
  d->ADC_ID = id;
  d->ADC_TYPE = type;
  d->ADC_NAME = name;
  d->ADC_FILE = file;
  return d;
}

// An empty text still creates a stream, so the document has content of length 0 rather than none.
// The position goes back to the start because writing leaves it at the end.
void SetContent(TADCObject& d, const std::string& text) {
  d.ADC_DATA = std::make_unique<TMemoryStream>();
  if (!text.empty()) d.ADC_DATA->Write(text.data(), text.size());
  d.ADC_DATA->SetPosition(0);
  d.ADC_SIZE = int32_t(text.size());
}

std::string Content(const TADCObject& d) {
  return d.ADC_DATA ? std::string(reinterpret_cast<const char*>(d.ADC_DATA->Memory()), size_t(d.ADC_DATA->Size()))
                    : std::string("<none>");
}

// The tree below a node as text: name(children,...); documents as #id.
std::string Render(const TSClass_DocumentStructureNode* n) {
  // A null node gives a text too, so a failed search shows up as a failed comparison and not as a
  // crash.
  if (!n) return "<none>";
  std::string r = n->IsDocument() ? "#" + ToUtf8(n->NodeName()) : ToUtf8(n->NodeName());
  // A folder without children is written without parentheses: "B" is an empty folder, "B(#2)" one
  // holding document 2.
  if (n->ChildCount() == 0) return r;
  r += "(";
  for (int i = 0; i < n->ChildCount(); ++i) r += (i ? "," : "") + Render(n->Child(i));
  return r + ")";
}

// The same form for the nodes of the tree view, with the image number behind the text, as in
// "map:190".
std::string Render(const TADCTreeViewNode& n) {
  std::string r = ToUtf8(n.Text) + ":" + std::to_string(n.ImageIndex);
  if (n.Children.empty()) return r;
  r += "(";
  for (size_t i = 0; i < n.Children.size(); ++i) r += (i ? "," : "") + Render(*n.Children[i]);
  return r + ")";
}

// ================================================================ document kinds

TEST_F(ADCMemory, KindsSizesNamesAndTypeNames) {
  const std::string dir = (fs::temp_directory_path() / ("adc_kinds_" + std::to_string(::getpid()))).string();
  fs::create_directories(dir);
  const String existing = FromUtf8(dir + "/plan.pdf");
  // Exactly 2048 bytes, so that the size texts can be told apart: this file shows "3", while the
  // 1000 bytes of a stored document show "1". Both fit whole KiB plus one.
  std::ofstream(ToUtf8(existing), std::ios::binary) << std::string(2048, 'p');
  const String missing = FromUtf8(dir + "/gone.pdf");
  struct Case {
    const char16_t* type;
    String file;           // stored ADC_FILE (empty: stored in the database unless a non-file kind)
    String real;           // the real file name handed in
    bool stored, link, explorer;
    const char* sizeText;  // "-" or the KiB text
    const char* fileName;  // GetFileNameString
    const char* typeName;
  };
  // The kind decides first: url, NULL and ADCL are neither stored nor linked, whatever ADC_FILE
  // holds. For the other kinds an empty ADC_FILE means stored. XYZ is registered without a
  // description and gets a name made from its extension, while QQQ, which is not registered, gets
  // an empty one.
  const Case cases[] = {
      {u"url", u"http://example.org", u"http://example.org", false, false, true, "-", "http://example.org", ""},
      {u"NULL", String(), String(), false, false, false, "-", "-", "Without document"},
      {u"ADCL", u"Manual | 2", String(), false, false, false, "-", "Manual | 2", "Document link"},
      {u"sgm", String(), String(), true, false, false, "1", "Database", "Map"},
      {u"PDF", String(), String(), true, false, true, "1", "Database", "PDF document & more"},
      {u"PDF", existing, existing, false, true, true, "3", nullptr, "PDF document & more"},
      {u"PDF", missing, missing, false, true, true, "-", nullptr, "PDF document & more"},
      {u"XYZ", String(), String(), true, false, true, "1", "Database", "XYZ-File"},
      {u"QQQ", String(), String(), true, false, true, "1", "Database", ""},
      {u"SLO", String(), String(), true, false, false, "1", "Database", ""},
      {u"wmf", String(), String(), true, false, false, "1", "Database", ""},
      {u"GIF", String(), String(), true, false, true, "1", "Database", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type) + " " + ToUtf8(c.file));
    auto d = Doc(1, c.type, u"Name", c.file);
    // This size counts for stored documents alone. A linked one is measured on disk, which is why
    // the existing plan.pdf shows "3" and the missing file "-".
    d->ADC_SIZE = 1000;
    EXPECT_EQ(d->StoredInDB(), c.stored);
    EXPECT_EQ(d->IsLinkToFile(), c.link);
    EXPECT_EQ(d->DoShowWithExplorer(), c.explorer);
    EXPECT_EQ(ToUtf8(d->GetSizeString(c.real)), c.sizeText);
    // A null fileName in the table means that the real path is expected, since the temporary
    // directory is known only at run time.
    EXPECT_EQ(ToUtf8(d->GetFileNameString(c.real)), c.fileName ? std::string(c.fileName) : ToUtf8(c.real));
    EXPECT_EQ(ToUtf8(d->GetDocumentTypeName()), c.typeName);
  }
  // -1 means that the kind has no size, which keeps it apart from an empty file of size 0.
  EXPECT_EQ(Doc(1, u"url", u"x")->GetSize(u"whatever"), -1);
  EXPECT_EQ(Doc(1, u"PDF", u"x", existing)->GetSize(existing), 2048);
  // the filter of a save dialog names the type first
  EXPECT_EQ(ToUtf8(Doc(1, u"PDF", u"x")->GetFileSaveFilter()), "PDF document & more (*.PDF)|*.PDF");
  // Without a type name the filter keeps its form and begins with the blank that would follow the
  // name.
  EXPECT_EQ(ToUtf8(Doc(1, u"QQQ", u"x")->GetFileSaveFilter()), " (*.QQQ)|*.QQQ");
  std::error_code ec;
  fs::remove_all(dir, ec);
}

TEST_F(ADCMemory, DatesAndTheirTexts) {
  auto stored = Doc(1, u"PDF", u"x");
  stored->ADC_DATETIME = 46000.5;
  EXPECT_DOUBLE_EQ(stored->GetLastDate(String()), 46000.5);
  // The value counts days, and 46000.5 falls in 2025. Only the year is looked for, so the test
  // doesn't depend on how the date is written out.
  EXPECT_NE(ToUtf8(stored->GetLastDateString(String())).find("2025"), std::string::npos);
  EXPECT_EQ(stored->GetLastDate(String()), stored->ADC_DATETIME);
  // A path that exists is handed in on purpose: these kinds must answer 0 and "-" without taking
  // the date of that directory.
  for (const char16_t* t : {u"URL", u"NULL", u"ADCL"}) {
    auto d = Doc(1, t, u"x", u"elsewhere");
    EXPECT_EQ(d->GetLastDate(u"/tmp"), 0);
    EXPECT_EQ(ToUtf8(d->GetLastDateString(u"/tmp")), "-");
  }
  auto nan = Doc(1, u"PDF", u"x");
  // A stored document whose date is not a number gives "unknown", unlike the "-" of kinds that
  // have no date at all.
  nan->ADC_DATETIME = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(ToUtf8(nan->GetLastDateString(String())), "unknown");
}

TEST_F(ADCMemory, TreeImagesFollowKindAndStorage) {
  struct Case {
    const char16_t* type;
    int32_t inDatabase, otherwise;
  };
  // The first number is expected with an empty ADC_FILE, the second with a file name. The type is
  // compared in any letter case. TXT has no image of its own and shares 358 and 359 with GIF; URL
  // and ADCL are never stored, so both of their numbers are 359.
  const Case cases[] = {{u"NULL", 228, 228}, {u"slo", 227, 331}, {u"SGF", 227, 331}, {u"SLL", 332, 333},
                        {u"SGM", 190, 190},  {u"DOC", 49, 53},    {u"docx", 49, 53},   {u"XLSM", 72, 73},
                        {u"PDF", 74, 75},    {u"RTF", 356, 357},  {u"jpeg", 29, 89},   {u"TIF", 29, 89},
                        {u"EMF", 29, 89},    {u"GIF", 358, 359},  {u"SHP", 118, 246},  {u"kml", 118, 246},
                        {u"TXT", 358, 359},  {u"URL", 359, 359},  {u"ADCL", 359, 359}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.type));
    EXPECT_EQ(Doc(1, c.type, u"x")->GetTreeViewImageIndex(), c.inDatabase);
    EXPECT_EQ(Doc(1, c.type, u"x", u"/a/file")->GetTreeViewImageIndex(), c.otherwise);
  }
}

// ================================================================ packing

TEST_F(ADCMemory, SavingPercentIsRoundedAndGuarded) {
  struct Case {
    int64_t original, packed;
    double saving;
  };
  // The saving is the part of the original size that packing removed, in percent with one decimal:
  // 3 packed to 1 saves 66.66..., shown as 66.7. Packed data that grew gives a negative number,
  // 100 to 150 being -50. An original size of 0 or less gives 0 and avoids the division.
  const Case cases[] = {{1000, 250, 75.0}, {3, 1, 66.7}, {8, 1, 87.5}, {100, 100, 0.0},
                        {100, 150, -50.0}, {0, 10, 0.0}, {-5, 1, 0.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(TADCObject::ZipProzent(c.original, c.packed), c.saving) << c.original << "/" << c.packed;
  EXPECT_EQ(ToUtf8(Format(u"%.1f", {Variant::FromDouble(TADCObject::ZipProzent(1000, 250))})), "75.0");
}

TEST_F(ADCMemory, PackingNamesTheEntryAndUnpackingIsCapped) {
  // The document has no name on purpose: the archive entry then falls back to "DATA" with the type
  // as its extension.
  auto d = Doc(1, u"PDF", String());
  SetContent(*d, std::string(5000, 'a'));
  // The result is the size before packing, while ADC_SIZE afterwards holds the packed size, as
  // checked below.
  EXPECT_EQ(d->ZipData(), 5000);
  EXPECT_TRUE(d->DataZipped());
  EXPECT_EQ(d->ADC_SIZE, int32_t(d->ADC_DATA->Size()));
  TStavixZipArchive archive = TStavixZipArchive::OpenBytes(d->ADC_DATA->Data());
  ASSERT_EQ(archive.Count(), 1);
  EXPECT_EQ(ToUtf8(archive.EntryName(0)), "DATA.PDF");

  // over the cap: the error names the damaged archive, the packed content stays
  auto capped = Doc(2, u"PDF", u"x");
  capped->CopyADC_DATA(*d);
  // The option value is copied as well, so that DataZipped() holds for the copy; CopyADC_DATA is
  // called here for the content.
  capped->ADC_OPT = d->ADC_OPT;
  const std::string packed = Content(*capped);
  try {
    // One byte less than the 5000 the entry unpacks to, so this is the tightest cap that must
    // still fail.
    capped->UnZip(true, 4999);
    FAIL() << "unpacked beyond the cap";
  } catch (const EStavixError& e) {
    const std::string text = ToUtf8(GetErrorText(e, false));
    EXPECT_NE(text.find("exceeds the maximum"), std::string::npos) << text;
    EXPECT_NE(text.find("may be corrupted"), std::string::npos) << text;
  }
  // A failed unpacking must change neither the content nor the packed mark. The call with the
  // default cap further down works on this same document and relies on that.
  EXPECT_EQ(Content(*capped), packed);
  EXPECT_TRUE(capped->DataZipped());

  // the configured maximum size of the type counts packed content: it does not cap unpacking
  auto defs = std::make_shared<TADCObjectTypeDefs>();
  defs->MaxDBDocSize = 4;
  SetADCMainObjectTypeDefs(defs);
  capped->UnZip(true);
  EXPECT_EQ(Content(*capped), std::string(5000, 'a'));
  EXPECT_EQ(capped->ADC_SIZE, 5000);
  EXPECT_FALSE(capped->DataZipped());

  // Content that is no archive must raise the error about damaged data and not be passed on as if
  // it were unpacked.
  auto junk = Doc(3, u"PDF", u"x");
  SetContent(*junk, "no archive");
  try {
    junk->UnZip(false);
    FAIL();
  } catch (const EStavixError& e) {
    EXPECT_NE(ToUtf8(GetErrorText(e, false)).find("may be corrupted"), std::string::npos);
  }
}

// ================================================================ links and data

TEST_F(ADCMemory, RelinkingAndTheHolderIds) {
  struct Case {
    const char16_t* inv;
    const char16_t* project;
    int32_t location;
    const char* invAfter;
    const char* projectID;  // GetStavixProjectID after
    const char* holder;     // GetINVID_PRJID after
  };
  // A holder id is read as six characters of project, four digits of location and the rest.
  // "ABCDEF" "0012" "PRB001" moved to project XYZ123 and location 7 becomes "XYZ1230007PRB001";
  // location -1 keeps the 0012. The words PROJECT and DATABASE stay as they are, and the holder is
  // then the project id itself.
  const Case cases[] = {
      {u"ABCDEF0012PRB001", u"XYZ123", 7, "XYZ1230007PRB001", "XYZ123", "XYZ1230007PRB001"},
      {u"ABCDEF0012PRB001", u"XYZ123", -1, "XYZ1230012PRB001", "XYZ123", "XYZ1230012PRB001"},
      {u"PROJECT", u"XYZ123", 7, "PROJECT", "XYZ123", "XYZ123"},
      {u"DATABASE", u"DBDEF", 7, "DATABASE", "", "DBDEF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.inv));
    auto d = Doc(1, u"PDF", u"x");
    // Starts from the old project, so the check of GetStavixProjectID shows that the project id
    // moved along with the holder id.
    d->ADC_PRJID = u"ABCDEF";
    d->ADC_INVID = c.inv;
    d->ChangeADCLink(c.project, c.location);
    EXPECT_EQ(ToUtf8(d->ADC_INVID), c.invAfter);
    EXPECT_EQ(ToUtf8(d->GetStavixProjectID()), c.projectID);
    EXPECT_EQ(ToUtf8(d->GetINVID_PRJID()), c.holder);
  }
}

TEST_F(ADCMemory, DataCopiesAndForeignPreparedData) {
  auto source = Doc(1, u"PDF", u"x");
  SetContent(*source, "content");
  source->ADC_PRINTICON = true;
  // This option value is what makes NoOLEEdit() true for the copy below, so the test sees that
  // options are copied.
  source->ADC_OPT = 4;
  // Both objects are set only to show that GetCopy leaves them behind; a copy has to prepare its
  // own.
  source->ADC_PRDATA = std::make_unique<TADCInfo>();
  source->ADC_EGISMapInfo = std::make_unique<TADC_EGISMapInfo>();
  auto copy = source->GetCopy();
  EXPECT_EQ(Content(*copy), "content");
  EXPECT_TRUE(copy->ADC_PRINTICON);
  EXPECT_TRUE(copy->NoOLEEdit());
  EXPECT_EQ(copy->ADC_PRDATA, nullptr) << "prepared data is not copied";
  EXPECT_EQ(copy->ADC_EGISMapInfo, nullptr) << "nor the extra information";

  auto target = Doc(2, u"PDF", u"y");
  target->CopyADC_DATA(*source);
  // Emptying the source's stream would empty the target too if the two shared it.
  source->ADC_DATA->Clear();
  EXPECT_EQ(Content(*target), "content") << "a copy, not shared";
  // Copying from a document without content removes what the target had, rather than leaving the
  // old content in place.
  target->CopyADC_DATA(*Doc(3, u"PDF", u"none"));
  EXPECT_EQ(target->ADC_DATA, nullptr);

  // a foreign map survives the document that showed it
  auto map = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  {
    auto shown = Doc(4, u"SGM", u"Map");
    SetContent(*shown, "m");
    // Unlike data put into ADC_PRDATA by the document's owner, a foreign object is lent:
    // PreparedObject() hands out the very same pointer, and freeing remains with the map variable.
    shown->SetForeignPRDATA(*map);
    EXPECT_TRUE(shown->ADC_ForeignPRDATA);
    EXPECT_EQ(shown->PreparedObject(), map.get());
    shown->ClearData();
    EXPECT_EQ(shown->ADC_DATA, nullptr);
    EXPECT_EQ(shown->ADC_PRDATA, nullptr);
    EXPECT_FALSE(shown->ADC_ForeignPRDATA);
    // Attached a second time so that the end of the block destroys the document while it still
    // shows the map. ClearData above and the destructor are thus both checked for leaving the
    // foreign object alone.
    shown->SetForeignPRDATA(*map);
  }
  EXPECT_NE(map->RootNode(), nullptr) << "still alive after the document was freed";
}

// ================================================================ display

// The device is never touched by the recording hooks below.
gfx::DeviceContext& UnusedDevice() {
  alignas(std::max_align_t) static unsigned char storage[64];
  return *reinterpret_cast<gfx::DeviceContext*>(storage);
}

TEST_F(ADCMemory, DrawingDispatchesByPreparedData) {
  // Each hook writes one entry, so the list compared at the end shows which hook was called, in
  // which order and with what values.
  std::vector<std::string> calls;
  TPJO_DocumentDisplayServices& display = PJO_DocumentDisplayServices();
  display.DrawEGISMap = [&](TS_Stavix&, gfx::DeviceContext&, TRect& target, const TRect& clip, int32_t ppi,
                            TADC_EGISMapInfo& info) {
    calls.push_back("map " + std::to_string(ppi) + " clip " + std::to_string(clip.Right) + " legend " +
                    std::to_string(info.LegendOutWide));
    // StrBlt passes its target rectangle on by reference, so the caller sees the narrowed area:
    // Left is 10 after the map is drawn.
    target.Left += 10;  // narrowed to the map's area
    return true;
  };
  display.DrawGraphic = [&](TS_Stavix&, gfx::DeviceContext&, const TRect&, const TRect&, int32_t, bool keep) {
    calls.push_back(std::string("graphic keep ") + (keep ? "1" : "0"));
    return true;
  };
  display.DrawInfoText = [&](gfx::DeviceContext&, const TRect&, const String& text) {
    calls.push_back("text " + ToUtf8(text));
  };
  display.DrawPicture = [&](const TADCPreparedData&, gfx::DeviceContext&, const TRect&, bool fit) {
    calls.push_back(std::string("picture fit ") + (fit ? "1" : "0"));
    return true;
  };
  display.FillWhite = [&](gfx::DeviceContext&, const TRect& r) { calls.push_back("white " + std::to_string(r.Right)); };
  gfx::DeviceContext& dc = UnusedDevice();
  const TRect clip{0, 0, 500, 400};

  auto none = Doc(1, u"PDF", u"x");
  TRect target{0, 0, 100, 100};
  // Without prepared data there is nothing to choose a hook by; the result is false and no entry
  // is written.
  EXPECT_FALSE(none->StrBlt(dc, target, 96, false, true, clip));

  const TS_ClassInfo* mapClass = GetStavixClass(kADCClassIdEGISMap);
  const TS_ClassInfo* graphicClass = GetStavixClass(kADCClassIdGraphic);
  ASSERT_NE(mapClass, nullptr);
  ASSERT_NE(graphicClass, nullptr);
  auto map = Doc(2, u"SGM", u"Map");
  // The object is created from the registered class information, since IsPreparedEGISMap and
  // IsPreparedStavixGraphic have to tell the two apart by class.
  map->ADC_PRDATA = std::make_unique<TADCPreparedObject>(TS_Stavix::CreateRoot(*mapClass));
  EXPECT_TRUE(map->IsPreparedEGISMap());
  EXPECT_FALSE(map->IsPreparedStavixGraphic());
  EXPECT_FALSE(map->StrBlt(dc, target, 96, false, true, clip)) << "no map view: nothing drawn";
  // Creates the map view that the call above lacked. The value 77 is a mark that comes back in the
  // recorded entry and shows that this very view reached the hook.
  map->EGIS_CreateMapInfo(nullptr)->LegendOutWide = 77;
  EXPECT_TRUE(map->StrBlt(dc, target, 600, false, true, clip));
  EXPECT_EQ(target.Left, 10);

  auto graphic = Doc(3, u"SGF", u"Graphic");
  graphic->ADC_PRDATA = std::make_unique<TADCPreparedObject>(TS_Stavix::CreateRoot(*graphicClass));
  EXPECT_TRUE(graphic->IsPreparedStavixGraphic());
  EXPECT_TRUE(graphic->StrBlt(dc, target, 96, false, false, clip));

  auto info = Doc(4, u"XYZ", u"Info");
  auto text = std::make_unique<TADCInfo>();
  text->ADC_Info = u"cannot show";
  info->ADC_PRDATA = std::move(text);
  // The text is drawn and recorded, yet the result is false, because a message is not the
  // document's own picture. With the fourth argument true, as in the next call, even the text is
  // left out, so the list holds a single text entry.
  EXPECT_FALSE(info->StrBlt(dc, target, 96, false, true, clip));
  EXPECT_FALSE(info->StrBlt(dc, target, 96, true, true, clip)) << "no text asked for";

  auto picture = Doc(5, u"PNG", u"Picture");
  picture->ADC_PRDATA = std::make_unique<TADCPreparedData>();
  // The preview paints its rectangle white first and then draws the picture fitted into it. The
  // expected list checks this order, as the reverse would cover the picture.
  EXPECT_TRUE(picture->DrawPreview(dc, TRect{0, 0, 50, 50}));

  // The refused calls and the one without text have no entry here; five entries remain from the
  // whole test.
  const std::vector<std::string> expected = {"map 600 clip 500 legend 77", "graphic keep 0", "text cannot show",
                                             "white 50", "picture fit 1"};
  EXPECT_EQ(calls, expected);

  // without the hooks nothing is drawn and no size is known
  PJO_DocumentDisplayServices() = TPJO_DocumentDisplayServices();
  EXPECT_FALSE(map->StrBlt(dc, target, 96, false, true, clip));
  EXPECT_FALSE(picture->StrBlt(dc, target, 96, false, true, clip));
  int32_t w = 0, h = 0;
  // The size is unknown, so both values are overwritten with -1; a caller must look at the result
  // before using them.
  EXPECT_FALSE(picture->GetImageSize(w, h));
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

// ================================================================ stored map view

TEST_F(ADCMemory, MapViewExtentCentreAndScale) {
  TADC_EGISMapInfo info;
  EXPECT_TRUE(info.RoundMapLimits);
  EXPECT_DOUBLE_EQ(info.RoundStep, 1000);
  EXPECT_TRUE(info.UseScreenBuffer);
  // Limits chosen so that rounding to 1000 moves each of them outwards: 1234 goes down to 1000,
  // 5678 up to 6000, -1500 down to -2000 and 2001 up to 3000. The negative one would give -1000 if
  // the fraction were merely cut off.
  info.MapExtentXMin = 1234;
  info.MapExtentXMax = 5678;
  info.MapExtentYMin = -1500;
  info.MapExtentYMax = 2001;
  struct Case {
    const char* what;
    bool userExtent, userCenter, round;
    double ex[4], cx[4];  // xmin ymin xmax ymax
    double shown[4];
  };
  // A proper user extent comes first, then a proper user centre, then the extent of the map.
  // Proper means that each minimum lies below its maximum, so reversed limits and a height of 0
  // both fall through to the next choice. The centre rectangle is shown as given, even with
  // rounding switched on.
  const Case cases[] = {
      {"map extent rounded", false, false, true, {}, {}, {1000, -2000, 6000, 3000}},
      {"map extent unrounded", false, false, false, {}, {}, {1234, -1500, 5678, 2001}},
      {"user extent rounded", true, false, true, {2100, 100, 2900, 900}, {}, {2000, 0, 3000, 1000}},
      {"user extent not proper", true, true, true, {2900, 100, 2100, 900}, {10, 20, 30, 40}, {10, 20, 30, 40}},
      {"user extent flat", true, false, true, {2100, 100, 2900, 100}, {}, {1000, -2000, 6000, 3000}},
      {"user centre unrounded", false, true, true, {}, {1234, 5, 1236, 7}, {1234, 5, 1236, 7}},
      {"user centre not proper", false, true, true, {}, {1, 7, 2, 5}, {1000, -2000, 6000, 3000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info.SetMapUserExtent(c.userExtent, c.userCenter, c.round, 1000, c.ex[0], c.ex[1], c.ex[2], c.ex[3], c.cx[0],
                          c.cx[1], c.cx[2], c.cx[3]);
    EXPECT_DOUBLE_EQ(info.DisplayExtentXMin(), c.shown[0]);
    EXPECT_DOUBLE_EQ(info.DisplayExtentYMin(), c.shown[1]);
    EXPECT_DOUBLE_EQ(info.DisplayExtentXMax(), c.shown[2]);
    EXPECT_DOUBLE_EQ(info.DisplayExtentYMax(), c.shown[3]);
    // The centre is taken from the shown extent, after rounding: for 1000 to 6000 it is 3500, not
    // the 3456 of the raw limits.
    EXPECT_DOUBLE_EQ(info.GetCenterX(), c.shown[0] + (c.shown[2] - c.shown[0]) / 2);
    EXPECT_DOUBLE_EQ(info.GetCenterY(), c.shown[1] + (c.shown[3] - c.shown[1]) / 2);
  }
  // a step of 0 rounds nothing
  info.SetMapUserExtent(false, false, true, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMin(), 1234);
  // fractional limits end at the next multiple, also with a step of one
  // unit or less (the degrees of a geographic map)
  info.SetMapUserExtent(true, false, true, 1, 7.2, 47.1, 8.9, 47.95, 0, 0, 0, 0);
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMin(), 7);
  EXPECT_DOUBLE_EQ(info.DisplayExtentYMin(), 47);
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMax(), 9);
  EXPECT_DOUBLE_EQ(info.DisplayExtentYMax(), 48);
  info.SetMapUserExtent(true, false, true, 0.25, 1.1, 2, 1.6, 2.25, 0, 0, 0, 0);
  // With a step of 0.25 the limit 1.6 rises to 1.75, while 2.25 is nine whole steps and stays.
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMax(), 1.75);
  EXPECT_DOUBLE_EQ(info.DisplayExtentYMax(), 2.25);
  // limits on multiples of a decimal step stay, whatever the quotient's noise
  info.SetMapUserExtent(true, false, true, 0.1, 0.7, 0, 1.1, 2.3, 0, 0, 0, 0);
  // In double arithmetic 0.7 / 0.1 gives slightly less than 7. Plain rounding down would move the
  // limit to 0.6, so a quotient this close to a whole number must count as whole.
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMin(), 0.7);
  EXPECT_DOUBLE_EQ(info.DisplayExtentXMax(), 1.1);
  EXPECT_DOUBLE_EQ(info.DisplayExtentYMax(), 2.3);

  // scale: 5000 map units shown in 500 tenths of a millimetre
  info.SetMapUserExtent(false, false, true, 1000, 0, 0, 0, 0, 0, 0, 0, 0);
  info.MapWidth = 0;
  EXPECT_EQ(info.MapScale(), 0) << "no width: no scale";
  info.MapWidth = 500;
  // 5000 units are taken as metres, or 50,000,000 tenths of a millimetre; divided by the 500 of
  // the map width that is 100,000.
  EXPECT_DOUBLE_EQ(info.MapScale(), 100000);
  // The hook repeats the same calculation and adds 1, so the result shows that it was asked.
  // TearDown removes it again.
  PJO_DocumentDisplayServices().NiceGridStep = [](int32_t n, double length) { return length * 10000 / n + 1; };
  EXPECT_DOUBLE_EQ(info.MapScale(), 100001) << "the nice step of the graphic area";
  int32_t w = 7, h = 9;
  // Scale 0 means that no scale is known. The sizes passed in must then stay untouched and no
  // division takes place.
  info.CalculateScaleSize(0, w, h);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 9);
  info.CalculateScaleSize(100000, w, h);
  // The way back from the scale: 5000 * 10000 / 100000 gives the 500 the scale was computed from.
  EXPECT_EQ(w, 500);
  EXPECT_EQ(h, 500);  // -2000 .. 3000 shown

  // created once per document and connected to the layout handed over
  auto doc = Doc(1, u"SGM", u"Map");
  auto layout = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  TADC_EGISMapInfo* first = doc->EGIS_CreateMapInfo(nullptr);
  // A mark on the first view: finding 42 again shows that the second call returned the existing
  // view and added just the layout, without resetting its fields.
  first->MapWidth = 42;
  TADC_EGISMapInfo* second = doc->EGIS_CreateMapInfo(layout.get());
  EXPECT_EQ(first, second);
  EXPECT_EQ(second->MapWidth, 42);
  EXPECT_EQ(second->FEGIS_MapLayout, layout.get());
}

// ================================================================ folder trees

// A list of three linked files and one stored document.
std::unique_ptr<TADCObjects> LinkedList(TADC_TreeEntryType level) {
  // The holder id carries project PRJ001 and location 7. Add takes over each document, and ids 1
  // to 4 are the numbers seen as "#1" to "#4" in the rendered trees. The fourth has no file and so
  // gets no folders of its own.
  auto list = std::make_unique<TADCObjects>();
  list->PRJID = u"PRJ001";
  list->INVID = u"PRJ0010007BRG000";
  list->LinkType = level;
  list->Add(Doc(1, u"PDF", u"x.pdf", u"C:\\A\\x.pdf"));
  list->Add(Doc(2, u"PDF", u"y.pdf", u"C:\\A\\B\\y.pdf"));
  list->Add(Doc(3, u"PDF", u"z.pdf", u"D:\\z.pdf"));
  list->Add(Doc(4, u"TXT", u"notes", String()));
  return list;
}

TEST_F(ADCMemory, AutomaticFoldersAndAliases) {
  // RemoveFolders lists, counted from 0, the parts of a path that get no folder. In
  // "$DOCS$\Reports\r.pdf" part 0 is the alias itself, so only Reports remains.
  TADCAliasName docs;
  docs.Alias = u"$DOCS$";
  docs.RemoveFolders = u"0";
  TADCAliasName levels;
  levels.Alias = u"$LVL$";
  levels.RemoveFolders = u"0";
  // A list for the location level. There "0,1" drops the alias and Reports and leaves 2025, while
  // a list of documents at project level goes by RemoveFolders and drops part 0 alone.
  levels.RemoveFoldersO = u"0,1";
  TADCAliasName malformed;
  malformed.Alias = u"$BAD$";
  // One bad number makes the whole list void: the valid 0 isn't applied either, and the alias
  // shows up as a folder, without its dollar signs.
  malformed.RemoveFolders = u"0,x";
  TADCAliasNames aliases;
  for (const TADCAliasName& a : {docs, levels, malformed}) aliases.Add(a);
  struct Case {
    const char* what;
    std::vector<String> files;
    bool automatic;
    TADC_TreeEntryType level;
    const char* tree;
  };
  using T = TADC_TreeEntryType;
  const Case cases[] = {
      {"drive names are parts", {u"C:\\A\\x.pdf", u"C:\\A\\B\\y.pdf", u"D:\\z.pdf"}, true, T::AdcTet_Project,
       "Documents(C:(A(B(#2),#1)),D:(#3))"},
      {"without automatic folders", {u"C:\\A\\x.pdf", u"D:\\z.pdf"}, false, T::AdcTet_Project, "Documents(#1,#2)"},
      {"alias part left out", {u"$DOCS$\\Reports\\r.pdf"}, true, T::AdcTet_Project, "Documents(Reports(#1))"},
      {"alias of the level", {u"$LVL$\\Reports\\2025\\r.pdf"}, true, T::AdcTet_Location, "Documents(2025(#1))"},
      {"alias of another level", {u"$LVL$\\Reports\\r.pdf"}, true, T::AdcTet_Project, "Documents(Reports(#1))"},
      {"malformed list ignored", {u"$BAD$\\Reports\\r.pdf"}, true, T::AdcTet_Project, "Documents(BAD(Reports(#1)))"},
      {"unknown alias kept", {u"$NONE$\\r.pdf"}, true, T::AdcTet_Project, "Documents(NONE(#1))"},
      {"every part skipped", {u"$DOCS$\\r.pdf"}, true, T::AdcTet_Project, "Documents(#1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TADCObjects list;
    list.LinkType = c.level;
    list.AutoFolderStructure = c.automatic;
    for (size_t i = 0; i < c.files.size(); ++i) {
      const String& f = c.files[i];
      list.Add(Doc(int32_t(i + 1), u"PDF", f.substr(f.find_last_of(u'\\') + 1), f));
    }
    // Lets CheckTree build the tree from nothing, with a root called "Documents". The structure a
    // new list comes with has a root without a name.
    list.DocumentStructure.reset();
    list.CheckTree(&aliases);
    EXPECT_EQ(Render(list.DocumentStructure->RootNode()), c.tree);
  }
}

TEST_F(ADCMemory, PathsFindersLevelsAndReadOnlyNodes) {
  // AutoFolderStructure is not set in LinkedList, so the folders in this test also show that it is
  // on by default.
  auto list = LinkedList(TADC_TreeEntryType::AdcTet_Location);
  list->DocumentStructure.reset();
  list->CheckTree(nullptr);
  TSClass_DocumentStructure& tree = *list->DocumentStructure;
  // Subfolders stand before the documents of the same folder, as B before #1. Document 4 has no
  // path and hangs directly below the root.
  ASSERT_EQ(Render(tree.RootNode()), "Documents(C:(A(B(#2),#1)),D:(#3),#4)");

  std::vector<String> folders;
  tree.CreateFolderList(tree.RootNode(), folders);
  std::vector<std::string> got;
  for (const String& f : folders) got.push_back(ToUtf8(f));
  EXPECT_EQ(got, (std::vector<std::string>{"\\Documents", "\\Documents\\C:", "\\Documents\\C:\\A",
                                           "\\Documents\\C:\\A\\B", "\\Documents\\D:"}));
  folders.clear();
  // The folder is found in any letter case, and the paths begin at the node handed in: "\A\B"
  // here, without Documents and C:.
  tree.CreateFolderList(tree.FindFolder(u"a"), folders);
  ASSERT_EQ(folders.size(), 2u);
  EXPECT_EQ(ToUtf8(folders[1]), "\\A\\B");

  // depth first: Documents 0, C: 1, A 2, B 3, #2 4, #1 5, D: 6
  EXPECT_EQ(Render(tree.FindLevel(0)).substr(0, 9), "Documents");
  // FindLevel counts nodes in the order they are visited, folders and documents alike, and not
  // their depth. Numbers outside that count give null.
  EXPECT_EQ(Render(tree.FindLevel(3)), "B(#2)");
  EXPECT_EQ(Render(tree.FindLevel(5)), "#1");
  EXPECT_EQ(tree.FindLevel(99), nullptr);
  EXPECT_EQ(tree.FindLevel(-1), nullptr);

  TSClass_DocumentStructureNode* b = tree.FindFolder(u"B");
  // "\" + the folder list's path of the folder + "\": it starts with two backslashes
  EXPECT_EQ(ToUtf8(tree.GetADCFinderID(b)), "\\\\Documents\\C:\\A\\B\\");
  EXPECT_EQ(ToUtf8(b->FullFolderName()), "\\\\Documents\\C:\\A\\B\\");
  // a folder's finder id is a search path of its documents
  TADCObjectList inB;
  EXPECT_TRUE(tree.GetFolderDocuments(tree.GetADCFinderID(b), &inB, false));
  ASSERT_EQ(inB.Count(), 1);
  EXPECT_EQ(ToUtf8(inB.ADCName(0)), "y.pdf");
  bool newer = false;
  // Starts at -1 so that the 2 checked below can only have come from HasDocument, which reports
  // the id of the document it found.
  int32_t existing = -1;
  EXPECT_TRUE(list->HasDocument(list->GetFullDocumentPath(2), *list->FindADCObjectByID(2), false, newer, existing));
  EXPECT_TRUE(list->HasDocument(u"C:\\A\\B\\", *list->FindADCObjectByID(2), true, newer, existing));
  EXPECT_EQ(existing, 2);
  TSClass_DocumentStructureNode* docNode = tree.FindDocument(2);
  // A document node has an id of another form, "@doc" and the document's number, since it has no
  // folder path; FullFolderName is empty for it.
  EXPECT_EQ(ToUtf8(tree.GetADCFinderID(docNode)), "@doc2");
  EXPECT_EQ(ToUtf8(docNode->FullFolderName()), "");
  EXPECT_EQ(ToUtf8(docNode->DocumentName()), "y.pdf");

  EXPECT_FALSE(docNode->IsReadOnly());
  list->FindADCObjectByID(2)->SetReadOnlyFlag(true);
  EXPECT_TRUE(docNode->IsReadOnly()) << "the document's option";
  // The option of one document must not spread to the folder above it. The list's own flag, set
  // next, covers folders too.
  EXPECT_FALSE(b->IsReadOnly());
  list->READONLY = true;
  EXPECT_TRUE(b->IsReadOnly()) << "the list's";

  std::vector<String> ids;
  // Collects documents from the whole branch: #1 in A and #2 in B below it.
  EXPECT_TRUE(list->GetDocumentsList(tree.FindFolder(u"C:"), &ids, false));
  EXPECT_EQ(ids.size(), 2u);
  // The list may be null when the caller wants just the answer. The last argument limits the
  // search to SGF documents, of which there are none until the next line turns document 1 into
  // one, written in small letters on purpose.
  EXPECT_FALSE(list->GetDocumentsList(tree.FindFolder(u"C:"), nullptr, true)) << "no SGF below";
  list->FindADCObjectByID(1)->ADC_TYPE = u"sgf";
  ids.clear();
  EXPECT_TRUE(list->GetDocumentsList(tree.FindFolder(u"C:"), &ids, true));
  EXPECT_EQ(ids, std::vector<String>{u"1"});
  EXPECT_FALSE(list->GetDocumentsList(docNode, &ids, false)) << "a document node is no folder";

  // The path is compared as a whole, ignoring letter case and one backslash in front. "C:\x.pdf"
  // therefore fails even though a file of that name lies in C:\A.
  EXPECT_TRUE(list->HasDocumentFullPath(u"\\C:\\A\\x.pdf"));
  EXPECT_TRUE(list->HasDocumentFullPath(u"C:\\A\\B\\Y.PDF"));
  EXPECT_FALSE(list->HasDocumentFullPath(u"C:\\x.pdf"));
  EXPECT_FALSE(list->HasDocumentFullPath(String()));

  // Removes the document from the list and its node from the tree. The folder that held it stays,
  // now empty.
  list->DeleteADCObject(list->FindADCObjectByID(2));
  EXPECT_EQ(list->FindADCObjectByID(2), nullptr);
  EXPECT_EQ(Render(tree.FindFolder(u"B")), "B");
  EXPECT_EQ(list->Count(), 3);
}

TEST_F(ADCMemory, FolderSearchByPath) {
  TADCObjects list;
  list.Add(Doc(1, u"PDF", u"a.PDF"));
  list.Add(Doc(2, u"TXT", u"b.txt"));
  list.Add(Doc(3, u"PDF", u"c.pdf"));
  list.Add(Doc(4, u"PDF", u"d.pdf"));
  list.DocumentStructure.reset();
  list.CheckTree(nullptr);
  TSClass_DocumentStructure& tree = *list.DocumentStructure;
  TSClass_DocumentStructureNode* reports = tree.AddFolder(nullptr, u"Reports");
  TSClass_DocumentStructureNode* moved = tree.FindDocument(4);
  // Moves the node by copying it into the folder and then freeing the original. The copy has to
  // come first, and moved must not be used after FreeI.
  reports->ChildNodes()->AddClassCopyToCollection(*moved);
  moved->ParentNode()->ChildNodes()->FreeI(moved);
  list.CheckTree(nullptr);  // the copied node joins the list
  ASSERT_EQ(Render(tree.RootNode()), "Documents(#1,#2,#3,Reports(#4))");
  struct Case {
    const char16_t* path;
    bool wildcards;
    bool result;
    const char* found;  // names of the copies added
  };
  // The result and the documents found are separate answers. A path ending in a backslash, or one
  // with wildcards allowed, asks for a folder's documents and gives true even when nothing is
  // found. A path ending in a name gives false but still adds the match, as for B.TXT. Documents
  // in subfolders are not included, and a path needs two backslashes in front.
  const Case cases[] = {
      {u"\\\\Documents\\", false, true, "a.PDF,b.txt,c.pdf"},
      {u"\\\\documents\\\\", false, true, "a.PDF,b.txt,c.pdf"},
      {u"\\\\Documents\\*.pdf", true, true, "a.PDF,c.pdf"},
      {u"\\\\Documents\\?.txt", true, true, "b.txt"},
      {u"\\\\Documents\\*.pdf", false, false, ""},
      {u"\\\\Documents\\B.TXT", false, false, "b.txt"},
      {u"\\\\Documents\\Reports\\", false, true, "d.pdf"},
      {u"\\\\Documents\\Reports\\*", true, true, "d.pdf"},
      {u"\\\\Nowhere\\", false, true, ""},
      {u"\\\\Nowhere\\a.pdf", false, false, ""},
      {u"\\Documents\\", false, false, ""},
      {u"Documents\\", false, false, ""},
      {u"\\\\", false, false, ""},
      {u"\\\\Documents", false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.path));
    TADCObjectList found;
    EXPECT_EQ(tree.GetFolderDocuments(c.path, &found, c.wildcards), c.result);
    std::string names;
    for (int i = 0; i < found.Count(); ++i) names += (i ? "," : "") + ToUtf8(found.ADCName(i));
    EXPECT_EQ(names, c.found);
    // The pointers must differ from those in the list, because the caller gets copies and may
    // change them without touching the originals.
    for (int i = 0; i < found.Count(); ++i)
      EXPECT_NE(found.At(i), list.FindFirstDokumentByName(found.ADCName(i))) << "copies, not the documents";
  }
  // without a list the answer is whether the named document exists
  EXPECT_TRUE(tree.GetFolderDocuments(u"\\\\Documents\\C.PDF", nullptr, false));
  // d.pdf was moved to Reports, so it isn't found directly below Documents; the next line gives
  // its real folder.
  EXPECT_FALSE(tree.GetFolderDocuments(u"\\\\Documents\\d.pdf", nullptr, false));
  EXPECT_TRUE(tree.GetFolderDocuments(u"\\\\Documents\\Reports\\d.pdf", nullptr, false));
}

TEST_F(ADCMemory, ConfiguredDefaultTrees) {
  struct Case {
    const char* what;
    std::vector<String> lines;
    const char* tree;
  };
  const char* fallback = "Documents(#1)";
  // A line reads NODE, its number, the number of its parent's line and the name. In the first case
  // 2016 names parent 2 and goes below Reports, although Photos stands right before it; in the
  // deep case F names 6 and goes below E. A parent has to come earlier, and the lines must count
  // up from 1 without a gap. One bad line discards the whole tree and the default one is built.
  const Case cases[] = {
      {"the Part's tree",
       {u"NODE1=0=Archive", u"NODE2=1=Reports", u"NODE3=1=Photos", u"NODE4=2=2016"},
       "Archive(Reports(2016),Photos)"},
      {"names in any case", {u"node1=0=Archive", u"Node2=1=Reports"}, "Archive(Reports)"},
      {"starting with NODE2", {u"NODE2=0=Archive", u"NODE3=1=Reports"}, fallback},
      {"a gap in the numbers", {u"NODE1=0=Archive", u"NODE3=1=Reports"}, fallback},
      {"level beyond the lines", {u"NODE1=0=Archive", u"NODE2=2=Reports"}, fallback},
      {"deep levels", {u"NODE1=0=Archive", u"NODE2=1=A", u"NODE3=2=B", u"NODE4=3=C", u"NODE5=4=D",
                                u"NODE6=4=E", u"NODE7=6=F"},
       "Archive(A(B(C(D,E(F)))))"},
      {"level not yet reached", {u"NODE1=0=Archive", u"NODE2=2=A", u"NODE3=1=B"}, fallback},
      {"empty folder name", {u"NODE1=0=Archive", u"NODE2=1= "}, fallback},
      {"no level number", {u"NODE1=0=Archive", u"NODE2=x=Reports"}, fallback},
      {"negative level", {u"NODE1=0=Archive", u"NODE2=-1=Reports"}, fallback},
      {"the root twice", {u"NODE1=0=Archive", u"NODE2=1=Reports", u"NODE3=0=Again"}, fallback},
      {"a line without levels", {u"NODE1=Archive"}, fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TADCObjects list;
    // The document makes the two outcomes differ: a configured tree shows folders alone, the
    // default tree shows the document below "Documents".
    list.Add(Doc(1, u"PDF", u"x"));
    list.PrepareDefTree(c.lines);
    EXPECT_EQ(Render(list.DocumentStructure->RootNode()), c.tree);
  }
  // nothing happens for no lines or a tree that has folders already
  TADCObjects list;
  // One folder is enough to keep the configured tree away. The root still has no name, hence the
  // text "(Kept)".
  list.DocumentStructure->AddFolder(nullptr, u"Kept");
  list.PrepareDefTree({u"NODE1=0=Archive"});
  EXPECT_EQ(Render(list.DocumentStructure->RootNode()), "(Kept)");
  TADCObjects empty;
  empty.PrepareDefTree({});
  EXPECT_EQ(Render(empty.DocumentStructure->RootNode()), "");
}

TEST_F(ADCMemory, TreeChecksAndTheTreeModel) {
  auto list = LinkedList(TADC_TreeEntryType::AdcTet_Location);
  list->AutoFolderStructure = false;
  list->DocumentStructure.reset();
  list->CheckTree(nullptr);
  // By name the order is notes, x.pdf, y.pdf, z.pdf, which are the ids 4, 1, 2 and 3.
  ASSERT_EQ(Render(list->DocumentStructure->RootNode()), "Documents(#4,#1,#2,#3)") << "sorted by name";
  // a node of a document no longer in the list goes at the next check
  list->Extract(list->FindADCObjectByID(2));
  list->CheckTree(nullptr);
  EXPECT_EQ(Render(list->DocumentStructure->RootNode()), "Documents(#4,#1,#3)");

  // the count check: equal counts keep the tree, others rebuild it
  TSClass_DocumentStructureNode* folder = list->DocumentStructure->AddFolder(nullptr, u"Kept");
  (void)folder;
  // Three documents in the list and three document nodes: the tree is left alone and the extra
  // folder survives. After one more Add it is four against three, so the tree is built again and
  // Kept is lost.
  list->CheckTreeDocumentCount(nullptr);
  EXPECT_EQ(Render(list->DocumentStructure->RootNode()), "Documents(#4,#1,#3,Kept)");
  list->Add(Doc(9, u"RTF", u"added"));
  list->CheckTreeDocumentCount(nullptr);
  EXPECT_EQ(Render(list->DocumentStructure->RootNode()), "Documents(#9,#4,#1,#3)");

  // the model: root 157, folders 129, documents by their kind; a node whose
  // document is missing is left out with its subtree
  list->DocumentStructure->AddFolder(nullptr, u"Folder");
  // From here the counts are kept equal on purpose. The list ends with documents 1, 3, 4, 10 and
  // 11, five in all, and the tree has nodes for 77, 4, 1, 3 and 10, also five. GenCheckedTree
  // therefore doesn't rebuild the tree and has to cope with the stranger.
  list->DocumentStructure->RootNode()->Child(0)->SetDocumentID(77);  // #9 becomes a stranger
  list->Extract(list->FindADCObjectByID(9));
  list->Add(Doc(10, u"SGM", u"map"));
  list->AddDocument(list->DocumentStructure->FindFolder(u"Folder"), *list->FindADCObjectByID(10));
  list->Add(Doc(11, u"TXT", u"late"));  // not in the tree: the counts stay equal
  TADCTreeViewNode view;
  view.Text = u"Location";
  list->TreeNode = &view;
  list->GenCheckedTree(view, nullptr);
  // Node 77 is missing from the view and so is document 11, which has no node. The image of the
  // node handed in stays 0, because GenCheckedTree does not set it; SetRootImageIndex does that,
  // as checked next.
  EXPECT_EQ(Render(view), "Location:0(Documents:157(notes:358,x.pdf:75,z.pdf:75,Folder:129(map:190)))");
  EXPECT_EQ(view.Children[0]->Children[1]->Document, list->FindADCObjectByID(1));

  struct Level {
    TADC_TreeEntryType type;
    bool withDocuments;
    int32_t image;
  };
  using T = TADC_TreeEntryType;
  // Locations and holder ids have one image for a list with documents and another for an empty
  // one. A level without an image of its own gives 0.
  const Level levels[] = {{T::AdcTet_Database, true, 25},  {T::AdcTet_Project, false, 99},
                          {T::AdcTet_Location, true, 231}, {T::AdcTet_Location, false, 232},
                          {T::AdcTet_InvId, true, 244},    {T::AdcTet_InvId, false, 245},
                          {T::AdcTet_Unknown, true, 0},    {T::AdcTet_Folder, true, 0}};
  for (const Level& l : levels) {
    TADCObjects owner;
    owner.LinkType = l.type;
    if (l.withDocuments) owner.Add(Doc(1, u"PDF", u"x"));
    TADCTreeViewNode node;
    owner.TreeNode = &node;
    // The number is both returned and written into the list's TreeNode, so the two have to agree.
    EXPECT_EQ(owner.SetRootImageIndex(), l.image);
    EXPECT_EQ(node.ImageIndex, l.image);
  }
}

TEST_F(ADCMemory, ListIdsClearAndTheCache) {
  struct Case {
    const char16_t* inv;
    int32_t loc;
  };
  // The location is read from the four characters behind the six of the project: "0007" gives 7.
  // Characters that are no number, an id that ends too early and the two fixed words give -1.
  const Case cases[] = {{u"PROJECT", -1}, {u"DATABASE", -1}, {u"PRJ0010007BRG000", 7}, {u"PRJ001ABCDBRG000", -1},
                        {u"PRJ001", -1}};
  for (const Case& c : cases) {
    TADCObjects list;
    list.INVID = c.inv;
    EXPECT_EQ(list.GetLOCID(), c.loc) << ToUtf8(c.inv);
  }

  auto list = LinkedList(TADC_TreeEntryType::AdcTet_Location);
  TADCTreeViewNode node;
  list->TreeNode = &node;
  // Sets each flag first, so that the checks after Clear show a real change and not just the
  // starting values.
  list->READONLY = list->DocTreeChange = list->DocNameChange = true;
  list->NewDocTree = true;
  list->Clear();
  EXPECT_EQ(list->Count(), 0);
  EXPECT_TRUE(list->PRJID.empty() && list->INVID.empty());
  EXPECT_FALSE(list->READONLY || list->DocTreeChange || list->DocNameChange || list->NewDocTree);
  EXPECT_EQ(list->LinkType, TADC_TreeEntryType::AdcTet_Unknown);
  // The list merely forgets the node. It belongs to the caller, here as a local variable, and is
  // not freed by Clear.
  EXPECT_EQ(list->TreeNode, nullptr);
  // Clear leaves an empty structure in place of the old one and not a null pointer, so the root
  // can be used right away.
  ASSERT_NE(list->DocumentStructure, nullptr);
  EXPECT_EQ(list->DocumentStructure->RootNode()->ChildCount(), 0);

  TADCObjectList names;
  names.AddADCName(u"first");
  EXPECT_EQ(ToUtf8(names.ADCName(0)), "first");
  // An index outside the list, negative ones included, gives an empty name and no error.
  EXPECT_EQ(ToUtf8(names.ADCName(1)), "");
  EXPECT_EQ(ToUtf8(names.ADCName(-1)), "");

  // the cache shares loaded content between lists
  TADCObjectsCache cache;
  TADCObjects* a = cache.AddDistinctADCObjects(u"PRJ001", u"PRJ0010007BRG000");
  ASSERT_NE(a, nullptr);
  // Null says that this pair of ids is already in the cache. A caller who wants the existing list
  // has to ask FindADCObjects.
  EXPECT_EQ(cache.AddDistinctADCObjects(u"PRJ001", u"PRJ0010007BRG000"), nullptr);
  EXPECT_EQ(cache.FindADCObjects(u"prj001", u"PRJ0010007BRG000"), nullptr) << "ids compared exactly";
  // The list owns the document; the pointer returned is just for looking at it later.
  TADCObject* cached = a->Add(Doc(5, u"PDF", u"x"));
  auto loaded = Doc(5, u"PDF", u"x");
  SetContent(*loaded, "shared");
  // Copies the content into the cached document with the same id, which had none.
  // FindCachedADCDATA below goes the other way and fills a fresh document from the cache.
  cache.CacheADCData(*loaded);
  EXPECT_EQ(Content(*cached), "shared");
  auto later = Doc(5, u"PDF", u"x");
  cache.FindCachedADCDATA(*later);
  EXPECT_EQ(Content(*later), "shared");
  SetContent(*loaded, "other");
  cache.CacheADCData(*loaded);
  EXPECT_EQ(Content(*cached), "shared") << "content the cache has stays";
  TADCObjects* moved = cache.AddDistinctADCObjects(u"XYZ123", u"XYZ1230003BRG000");
  // The old holder id is rewritten with the new project and location 3, which gives
  // "XYZ1230003BRG000", the id of the list added one line above.
  EXPECT_EQ(cache.FindDestinationADCObjects(u"PRJ001", u"PRJ0010007BRG000", 3, u"XYZ123"), moved);
}

// Sorting puts folders first and orders names as the alphabet does: letters
// with umlauts and accents beside their base letters, case ignored, equal
// keys in their order; the sort value is the position.
TEST_F(ADCMemory, SortingFollowsTheAlphabet) {
  TADCObjects list;
  // The names are picked so that sorting by character codes would fail: Ä, Ö and É as well as
  // their small forms would all land behind Zebra.
  const char16_t* names[] = {u"Zebra", u"\u00C4pfel", u"apfel2", u"\u00F6l", u"Oma", u"\u00E9cole", u"Stra\u00DFe",
                             u"Strasse"};
  int32_t id = 0;
  for (const char16_t* n : names) {
    list.Add(Doc(++id, u"PDF", n));
    // A null folder means the root. The position Count() - 1 is the document just added.
    list.AddDocument(nullptr, *list.At(list.Count() - 1));
  }
  list.DocumentStructure->AddFolder(nullptr, u"Zfolder");
  list.DocumentStructure->SortStructure();
  TSClass_DocumentStructureNode* root = list.DocumentStructure->RootNode();
  std::vector<std::string> got;
  for (int i = 0; i < root->ChildCount(); ++i) {
    TSClass_DocumentStructureNode* c = root->Child(i);
    got.push_back(c->IsFolder() ? ToUtf8(c->NodeName()) : ToUtf8(c->DocumentName()));
    // Sorting numbers the children of a folder from 1 in their new order, folders and documents in
    // one sequence.
    EXPECT_EQ(c->SortID, i + 1);
  }
  // "Strasse" and "Straße" share their letters; the plain spelling comes first
  EXPECT_EQ(got, (std::vector<std::string>{"Zfolder", "\xC3\x84pfel", "apfel2", "\xC3\xA9" "cole", "\xC3\xB6l",
                                           "Oma", "Strasse", "Stra\xC3\x9F" "e", "Zebra"}));
  // letter case alone keeps the order
  TADCObjects two;
  two.Add(Doc(1, u"PDF", u"beta"));
  two.Add(Doc(2, u"PDF", u"BETA"));
  two.AddDocument(nullptr, *two.At(0));
  two.AddDocument(nullptr, *two.At(1));
  two.DocumentStructure->SortStructure();
  // The two names have equal keys, so the sort has to be stable: document 1 was added first and
  // stays first.
  EXPECT_EQ(two.DocumentStructure->RootNode()->Child(0)->DocumentID(), 1);
}

// The id map of a copy is a string list of old id "=" new id; document nodes
// of a mapped id take the new one, the others keep theirs.
TEST_F(ADCMemory, ChangedDocumentIdsReachTheFolderTree) {
  auto change = TS_Stavix::CreateRoot<TSClass_DocumentLinksChangeInfo>();
  change->AddADCIDMap(7, 70);
  change->AddADCIDMap(8, 12);
  TSClass_StringList* map = change->ADCIDMap();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetItems(), (std::vector<String>{u"7=70", u"8=12"}));
  EXPECT_EQ(map->GetValue(u"8"), u"12");
  EXPECT_EQ(change->GetADCIDMap(), map->GetItems());
  EXPECT_EQ(change->MapID(7), 70);
  // -1 says that an id has no entry. Callers must check for it and not store it as a new id; the
  // tree below keeps document 9 for that reason.
  EXPECT_EQ(change->MapID(9), -1);

  auto tree = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  TSClass_DocumentStructureNode* folder = tree->AddFolder(nullptr, u"Reports");
  // Placed inside a folder, while document 9 hangs at the root, so the change has to go down
  // through the whole tree.
  folder->AddChild(TADC_TreeEntryType::AdcTet_Document, u"7");
  tree->RootNode()->AddChild(TADC_TreeEntryType::AdcTet_Document, u"9");
  tree->ChangeInternalDocumentLinks(*change);
  EXPECT_EQ(Render(tree->RootNode()), "(Reports(#70),#9)");

  // CreateCopy returns a pointer to the base class. Releasing it and casting hands the ownership
  // to a pointer of the real type, which frees the copy.
  auto copy = StavixPtr<TSClass_DocumentLinksChangeInfo>(
      static_cast<TSClass_DocumentLinksChangeInfo*>(change->CreateCopy().release()));
  EXPECT_EQ(copy->MapID(8), 12);
}

// A graphic to be stored as a document starts of unknown kind, stamped with
// its creation time, and owns its graphic.
TEST_F(ADCMemory, AGraphicToStoreStartsUnknownAndOwnsItsGraphic) {
  const double before = Ext_Str::NowDateTime();
  TADCAddGraphic add;
  EXPECT_EQ(add.AddType, TGRFADCAddType::grfad_unknown);
  // Times are counted in days, so 1.0 / 86400 is one second. This slack on both sides allows for a
  // time stamp that is rounded.
  EXPECT_GE(add.ADCStoreDate, before - 1.0 / 86400);
  EXPECT_LE(add.ADCStoreDate, Ext_Str::NowDateTime() + 1.0 / 86400);
  EXPECT_FALSE(add.MustSaveIfLink);
  EXPECT_FALSE(add.WasNewGraphic);
  EXPECT_EQ(add.GraphicData, nullptr);
  // Given over without a release later on: add frees the graphic when it goes out of scope.
  add.GraphicData = TS_Stavix::CreateRoot<TSClass_DocumentStructure>();
  add.AddType = TGRFADCAddType::grfad_dblayout;
  EXPECT_EQ(int(TGRFADCAddType::grfad_AssistentRunning), 7);
}

// ================================================================ registrations

TEST(DocumentArchiveRegistration, RegistersTheSettingsFactoryAndTheConfigurationReader) {
  // This suite doesn't use the fixture above, so it registers the classes itself and also works
  // when run alone.
  EnsureMessageTablesLoaded();
  AddDocumentArchiveClasses();
  ASSERT_NE(SDO_CreateADCObjectTypeDefs, nullptr);
  ASSERT_NE(ReadADCObjectTypeDefsFromConfig, nullptr);
  std::unique_ptr<TSDO_ADCObjectTypeDefs> made = SDO_CreateADCObjectTypeDefs();
  // The factory returns a pointer to the base type; the cast checks that the archive's own class
  // stands behind it.
  EXPECT_NE(dynamic_cast<TADCObjectTypeDefs*>(made.get()), nullptr);

  // The reader replaces the global settings, so the former ones are kept and put back at the end.
  const auto before = ADCMainObjectTypeDefs();
  TMemIniFile ini;
  ini.WriteString(u"Documents", u"MaxDBDocSize", u"77");
  ReadADCObjectTypeDefsFromConfig(ini);
  ASSERT_NE(ADCMainObjectTypeDefs(), nullptr);
  EXPECT_EQ(ADCMainObjectTypeDefs()->MaxDBDocSize, 77) << "the main configuration's reader";
  SetADCMainObjectTypeDefs(before);
}

// ================================================================ shared MIME database

TEST(SharedMimeDatabase, ExtensionsTheirTypesAndComments) {
  const std::string& root = MimeFixture().Root();
  struct Case {
    const char* ext;
    bool registered;
    const char* type;
    const char* description;
  };
  // PDF has two entries in the fixture and gets the heavier one. "Cs" is marked as depending on
  // letter case, so "cs" is unknown. "p1" would fit only a pattern with brackets, and such
  // patterns are not used. An empty extension, or one holding a path, gives no type. XYZ is
  // registered although its description is empty.
  const Case cases[] = {
      {"pdf", true, "application/pdf", "PDF document & more"},
      {"PDF", true, "application/pdf", "PDF document & more"},
      {"xyz", true, "application/x-xyz", ""},
      {"Cs", true, "application/x-cs", "Case"},
      {"cs", false, "", ""},
      {"p1", false, "", ""},
      {"qqq", false, "", ""},
      {"", false, "", ""},
      {"../pdf", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ext);
    const platform::FileTypeInfo info = platform::LookUpFileType(c.ext, root);
    EXPECT_EQ(info.Registered, c.registered);
    EXPECT_EQ(info.MediaType, c.type);
    EXPECT_EQ(info.Description, c.description);
  }
  // A directory that does not exist counts as an empty database and raises no error.
  EXPECT_FALSE(platform::LookUpFileType("pdf", root + "/missing").Registered);

  // the glob list's text alone
  struct Glob {
    const char* text;
    const char* ext;
    const char* type;
  };
  // The greatest weight wins, not the first line. A pattern marked "cs" takes part when the letter
  // case fits, but has no precedence: with weight 50 it beats 40 and loses to 60. Lines with a
  // weight that is no number, without a pattern or without a type are skipped, and "*" as
  // extension matches nothing.
  const Glob globs[] = {
      {"50:a/b:*.x", "X", "a/b"},
      {"10:a/low:*.x\n90:a/high:*.x\n", "x", "a/high"},
      {"50:a/cs:*.X:cs\n40:a/any:*.x", "X", "a/cs"},
      {"50:a/cs:*.X:cs\n60:a/any:*.x", "X", "a/any"},
      {"50:a/b:x.*", "x", ""},
      {"abc:a/b:*.x", "x", ""},
      {"50:a/b", "x", ""},
      {"50::*.x", "x", ""},
      {"50:a/b:*.x", "*", ""},
  };
  for (const Glob& g : globs) EXPECT_EQ(platform::MimeGlobMediaType(g.text, g.ext), g.type) << g.text;

  struct Xml {
    const char* text;
    const char* comment;
  };
  // Only a comment element without a language counts, and its name must match fully, so
  // "commentary" is not taken. Entities such as "&lt;" and "&#65;" are decoded. An unknown one
  // stays as written, while a number that can't be read vanishes and leaves two blanks side by
  // side. An element that is not closed gives an empty text.
  const Xml xmls[] = {
      {"<comment>Plain</comment>", "Plain"},
      {"<comment xml:lang=\"fr\">Non</comment><comment>Yes &lt;1&gt; &#65;&#x42;</comment>", "Yes <1> AB"},
      {"<commentary>No</commentary><comment >Spaced</comment>", "Spaced"},
      {"<comment/><comment>After</comment>", "After"},
      {"<comment>Unclosed", ""},
      {"<comment>&bogus; &#xZZ; &</comment>", "&bogus;  &"},
      {"", ""},
  };
  for (const Xml& x : xmls) EXPECT_EQ(platform::MimeTypeComment(x.text), x.comment) << x.text;
}

TEST(SharedMimeDatabase, TheSystemDatabaseKnowsPdf) {
  // The shared database is not installed on every machine, and its absence says nothing about this
  // code, so the test is skipped there.
  if (!fs::exists(std::string(platform::kSharedMimeRoot) + "/globs2")) GTEST_SKIP() << "no shared MIME database";
  const platform::FileTypeInfo info = platform::LookUpFileType("pdf");
  EXPECT_TRUE(info.Registered);
  EXPECT_EQ(info.MediaType, "application/pdf");
  // The wording comes from the installed database and may differ, so the test asks just for some
  // text.
  EXPECT_FALSE(info.Description.empty());
}

}  // namespace
}  // namespace stavix
