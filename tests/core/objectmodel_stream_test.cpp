// The binary object stream: headers, bad records, generic trees of classes
// without implementation, and the file entry points with their error chains.
#include <filesystem>
#include <fstream>

#include "core/AtomicFile.h"
#include "objectmodel_fixtures.h"

namespace stavix::testing {
namespace {

const String kMaskId = u"Stavix20-MASK";

// Runs both header functions over one table. A header is a 16-bit class id, a 16-bit name length,
// the name and two version bytes, so this one takes 2 + 2 + 13 + 2 = 19 bytes. A newer version
// gives 1627; a wrong name and a header that ends early both give 1633.
TEST(ObjectModelStreamHeader, CheckStream) {
  EnsureTestClasses();
  const TSTMIdf idf = StreamIdentifier(6);
  ASSERT_EQ(idf.STM_ID, kMaskId);
  ASSERT_EQ(idf.STM_SVHi, 6);
  ASSERT_EQ(idf.STM_SVLo, 0);
  struct Case {
    const char* name;
    Bytes stream;
    int error;  // 0: returns the version
    uint8_t hi, lo;
    const char16_t* messageStart;
  };
  const Bytes body = ObjRec(0, kIdMask, {});
  const std::vector<Case> cases = {
      {"older version", Cat({Header(0, "Stavix20-MASK", 5, 9), body}), 0, 5, 9, u""},
      {"same version", Cat({Header(0, "Stavix20-MASK", 6, 0), body}), 0, 6, 0, u""},
      {"header only", Header(12, "Stavix20-MASK", 1, 0), 0, 1, 0, u""},
      {"newer minor", Cat({Header(0, "Stavix20-MASK", 6, 1), body}), 1627, 0, 0,
       u"The file version number is higher than 6.0 and was created with a newer program version"},
      {"newer major", Cat({Header(0, "Stavix20-MASK", 7, 0), body}), 1627, 0, 0,
       u"The file version number is higher than 6.0 and"},
      {"foreign identifier", Cat({Header(0, "Stavix20-MASX", 6, 0), body}), 1633, 0, 0,
       u"The object type is not Stavix20-MASK."},
      {"identifier in other case", Cat({Header(0, "STAVIX20-MASK", 6, 0), body}), 1633, 0, 0,
       u"The object type is not Stavix20-MASK."},
      {"short stream", Bytes{0, 0, 13, 0, 'S', 't'}, 1633, 0, 0, u"The object type is not Stavix20-MASK."},
      {"one byte short of the version", Cat({U16(0), U16(13), Bytes{'S', 't', 'a', 'v', 'i', 'x', '2', '0', '-', 'M', 'A', 'S', 'K', 6}}),
       1633, 0, 0, u"The object type is not Stavix20-MASK."},
      {"empty stream", Bytes{}, 1633, 0, 0, u"The object type is not Stavix20-MASK."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStavixStream s(c.stream);
    // Starts in the middle, as at byte 9 of the 19-byte header only stream, to prove that
    // CheckStream goes to the beginning itself instead of reading from the current position.
    s.SetPosition(c.stream.size() / 2);
    if (c.error == 0) {
      TSTMVersion v = s.CheckStream(idf);
      EXPECT_EQ(v.VHi, c.hi);
      EXPECT_EQ(v.VLo, c.lo);
    } else {
      try {
        s.CheckStream(idf);
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), c.error);
        // Compares only as many characters as messageStart holds, because the 1627 text goes on
        // after the part listed in the table.
        EXPECT_EQ(e.Message().substr(0, std::char_traits<char16_t>::length(c.messageStart)), c.messageStart);
      }
    }
    EXPECT_EQ(s.Position(), 0u);
    // The same steps without the version check, never raising.
    s.SetPosition(1);
    // HasCorrectHeader reports on the name and the completeness of the header, not on the version:
    // the streams of version 6.1 and 7.0, which CheckStream refuses with 1627, count as correct
    // here.
    bool expectHeader = c.error != 1633;
    EXPECT_EQ(s.HasCorrectHeader(idf), expectHeader);
    EXPECT_EQ(s.Position(), 0u);
  }
}

// Separates two kinds of failure: bytes that are present but make no valid record give 1631, while
// a stream that ends too early gives EReadError. Callers can tell a corrupt record from a cut one
// by this.
TEST(ObjectModelStreamRecords, BadRecordsRaise) {
  EnsureTestClasses();
  Bytes deep = ObjRec(0, 1, {});
  // Each pass wraps the record so far as the only item of a new one, so the result is 301 levels
  // deep. Every level is well formed; the depth alone must make the reader give up.
  for (int i = 0; i < 300; ++i) deep = ObjRec(1, 1, {deep});
  struct Case {
    const char* name;
    Bytes stream;
    bool badBlock;  // 1631; otherwise the stream read error
  };
  // A record is tag 1, an ident byte, a 16-bit class id, a 32-bit item count and then the items.
  // The string sizes are chosen to reach one check each: 3 bytes cannot hold whole UTF-16 units
  // and are a bad block, whereas 0x7FFFFFFE is even and fails only because the bytes run out.
  const std::vector<Case> cases = {
      {"item tag 13", ObjRec(0, kIdItem, {PStr(1, u"a"), Bytes{13, 1, 0}}), true},
      {"item tag 0", ObjRec(0, kIdItem, {Bytes{0, 1}}), true},
      {"item tag 13 in a child", ObjRec(0, kIdItem, {ObjRec(4, 1, {Bytes{13, 1}})}), true},
      {"first tag 2", Cat({{2, 0}, U16(kIdItem), U32(0)}), true},
      {"odd string byte count", ObjRec(0, kIdItem, {Cat({{2, 1}, U32(3), {0x61, 0, 0x62}})}), true},
      {"nesting too deep", deep, true},
      {"empty stream", Bytes{}, false},
      {"record cut in the count", Bytes{1, 0, 0x61, 0xEA, 2, 0}, false},
      {"count promises more items", Cat({{1, 0}, U16(kIdItem), U32(0xFFFFFFFF)}), false},
      {"string longer than the stream", ObjRec(0, kIdItem, {Cat({{2, 1}, U32(0x7FFFFFFE), {0x61, 0}})}), false},
      {"stream property longer than the stream", ObjRec(0, kIdItem, {Cat({{10, 1}, U32(1000), {1, 2}})}), false},
      {"real cut short", ObjRec(0, kIdItem, {Bytes{8, 1, 0, 0, 0}}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = TS_Stavix::CreateRoot<TTestItem>();
    TStavixStream s(c.stream);
    if (c.badBlock) {
      try {
        o->LoadStavixClassFromStream(s);
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        EXPECT_EQ(e.SDError(), 1631);
        EXPECT_EQ(e.Message(), u"The file has an internal error (bad block).");
      }
    } else {
      EXPECT_THROW(o->LoadStavixClassFromStream(s), EReadError);
    }
    // A failed reading must leave no partly read tree attached to the object, whichever of the two
    // errors ended it.
    EXPECT_EQ(o->LoadedStavix(), nullptr);
  }
}

// Tags 12 and 9 are both followed by an ident and a 64-bit real, so only the tag decides between
// the two property classes. The dynamic casts check that choice; 0.75 and 45000.5 are exact in
// binary and may be compared with equality.
TEST(ObjectModelStreamRecords, TimeAndDateTimeTagsReadLikeAnyProperty) {
  EnsureTestClasses();
  Bytes rec = ObjRec(0, 731, {Cat({{12, 3}, F64(0.75)}), Cat({{9, 4}, F64(45000.5)})});
  TStavixStream s(rec);
  auto stored = TS_StavixLoaded::ReadFromStream(s, 3);
  stored->Materialize();
  ASSERT_EQ(stored->Count(), 2);
  auto* t = dynamic_cast<TS_PropertyTime*>(stored->At(0));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->FIdent, 3);
  EXPECT_EQ(t->Value, 0.75);
  EXPECT_EQ(stored->GetPropertyValueVariant(3).Type(), VarType::Double);
  auto* d = dynamic_cast<TS_PropertyDateTime*>(stored->At(1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Value, 45000.5);
  EXPECT_EQ(stored->LoadedStavixClassID, 731);
}

// A TextModeScope sets the mode for the next reading, which uses it up: afterwards the pending
// mode is 3 again. In mode 3 a string has a 32-bit byte count, so the same record taken in that
// mode sees 02 00 61 E9 as the length 0xE9610002 and ends in a read error.
TEST(ObjectModelStreamRecords, LegacyTextModeAppliesToOneReading) {
  EnsureTestClasses();
  // 8-bit texts with an unsigned 16-bit length; 0xE9 is e-acute in the ANSI code page
  // and the Cyrillic short i in code page 1251.
  const Bytes rec = ObjRec(0, kIdItem, {Cat({{2, 1}, U16(2), {'a', 0xE9}})});
  StavixPtr<TTestItem> o;
  {
    TextModeScope mode(0);
    o = LoadAs<TTestItem>(rec);
  }
  EXPECT_EQ(PendingTextMode(), 3);
  EXPECT_EQ(o->GetPVString(1), u"a\u00E9");
  auto* p = static_cast<TS_PropertyString*>(o->GetProperty(1));
  // The 8-bit text stays available beside the decoded one; the conversion below gives byte 0xE9
  // its Cyrillic meaning without another reading.
  EXPECT_EQ(p->AnsiValue(), std::string("a\xE9"));
  o->PropertyValue2Cyrillic(1);
  EXPECT_EQ(o->GetPVString(1), u"a\u0439");
  {
    TextModeScope mode(1);
    o = LoadAs<TTestItem>(rec);
  }
  EXPECT_EQ(o->GetPVString(1), u"a\u0439");
  // A failed reading leaves the current mode as well.
  {
    TextModeScope mode(0);
    EXPECT_THROW(LoadAs<TTestItem>(Bytes{1, 0}), EReadError);
    // Still inside the scope, so it is the failed reading and not the end of the scope that put
    // the mode back.
    EXPECT_EQ(PendingTextMode(), 3);
  }
  // The next reading is in the current mode again.
  EXPECT_THROW(LoadAs<TTestItem>(rec), EReadError);
}

// Legacy 8-bit texts carry an unsigned 16-bit length: texts of 32768 bytes
// and more read back whole, in the stored tree and in the reader alike.
TEST(ObjectModelStreamRecords, LegacyTextLengthsAreUnsigned) {
  EnsureTestClasses();
  // 32767 and 32768 lie on both sides of the sign bit of a 16-bit number, and 65535 is the longest
  // text the length can express. Read as signed, 32768 would become -32768.
  for (size_t len : {size_t(0), size_t(1), size_t(32767), size_t(32768), size_t(65535)}) {
    SCOPED_TRACE(len);
    std::string text(len, 'x');
    if (len > 0) text.back() = 'z';  // the last byte is read as well
    const Bytes body = Cat({U16(uint16_t(len)), Bytes(text.begin(), text.end())});
    const Bytes rec = ObjRec(0, kIdItem, {Cat({{2, 1}, body}), PInt32(2, 42)});
    StavixPtr<TTestItem> o;
    {
      TextModeScope mode(0);
      o = LoadAs<TTestItem>(rec);
    }
    EXPECT_EQ(o->GetPVString(1), String(text.begin(), text.end()));
    EXPECT_EQ(static_cast<TS_PropertyString*>(o->GetProperty(1))->AnsiValue(), text);
    EXPECT_EQ(o->GetPVInt32(2), 42);  // the record goes on after the text

    // The extra byte 0x7F must be what the reader finds next; a text read one byte too short or
    // too long would yield another value or a short stream.
    TStavixStream s(Cat({body, {0x7F}}));
    TSReader r(s, 0);
    EXPECT_EQ(r.ReadString(), String(text.begin(), text.end()));
    EXPECT_EQ(r.ReadByte(), 0x7F);
  }
  // Memos count their 8-bit length in an unsigned 32-bit number: one beyond
  // the bytes left is a short stream, not an empty text.
  TStavixStream memo(Cat({U32(0x80000001u), {'a'}}));
  TSReader r(memo, 0);
  EXPECT_THROW(r.ReadMemo(), EReadError);
  TextModeScope mode(0);
  EXPECT_THROW(LoadAs<TTestItem>(ObjRec(0, kIdItem, {Cat({{11, 4}, U32(0x80000001u), {'a'}})})), EReadError);
}

// A stored tree keeps its own bytes: freeing, rewriting or growing the stream
// it was read from after the reading changes nothing of the tree.
TEST(ObjectModelStreamRecords, StoredTreeOutlivesItsStream) {
  EnsureTestClasses();
  const Bytes rec = ObjRec(0, kIdParent, {PStr(1, u"parent name"), ObjRec(6, kIdItem, {PStr(1, u"child"), PInt32(2, 7)})});
  // Materializes only after the stream has been changed, so a tree that still referred to the
  // stream's buffer would show wrong texts or touch freed memory. An ASSERT needs a void function
  // and leaves only this lambda when it fails.
  auto check = [](TS_StavixLoaded& stored) {
    stored.Materialize();
    ASSERT_EQ(stored.Count(), 2);
    EXPECT_EQ(stored.GetPVString(1), u"parent name");
    auto* child = static_cast<TS_Stavix*>(stored.At(1));
    EXPECT_EQ(child->GetPVString(1), u"child");
    EXPECT_EQ(child->GetPVInt32(2), 7);
  };
  enum Change { Freed, Rewritten, Grown };
  for (Change change : {Freed, Rewritten, Grown}) {
    SCOPED_TRACE(int(change));
    // The leading byte puts the record at offset 1, so offsets counted from the start of the
    // stream and from the start of the record differ and cannot be mixed up unnoticed.
    auto s = std::make_unique<TStavixStream>(Cat({{0xEE}, rec}));
    s->SetPosition(1);
    auto stored = TS_StavixLoaded::ReadFromStream(*s, 3);
    EXPECT_EQ(s->Position(), rec.size() + 1);
    if (change == Freed) s.reset();
    if (change == Rewritten) std::fill(s->Data().begin(), s->Data().end(), uint8_t(0x20));
    if (change == Grown) s->Data().resize(s->Data().size() * 64 + 4096, 0x20);
    check(*stored);
  }
  // A node kept beyond a scoped reading gets its own copy of the bytes too.
  auto s = std::make_unique<TStavixStream>(rec);
  StavixPtr<TS_StavixLoaded> kept;
  TS_StavixLoaded::ReadFromStreamScoped(*s, 3, [&](TS_StavixLoaded& stored) {
    stored.Materialize();
    kept.reset(static_cast<TS_StavixLoaded*>(stored.AtDelete(1)));
    // The node leaves its parent, so the link is cleared by hand; otherwise it would point to a
    // tree that ends with the scoped reading.
    kept->ParentStavix = nullptr;
  });
  std::fill(s->Data().begin(), s->Data().end(), uint8_t(0x20));
  s.reset();
  ASSERT_NE(kept, nullptr);
  ASSERT_EQ(kept->EntryCount(), 2u);
  // The kept node was never materialized: its entries are still raw, and the property is built
  // from entry 0 only now, after the stream has been overwritten and freed.
  auto name = kept->MakeProperty(kept->EntryAt(0));
  EXPECT_EQ(static_cast<TS_PropertyString*>(name.get())->Value, u"child");
}

// ---------------------------------------------------------------- generic trees

Bytes EveryKindOfItem() {
  // Thirteen items, a number that withItems below relies on. The values 200, 65000 and 4000000000
  // exceed the signed range of their width, one stream property is empty, and ident 1 occurs
  // twice, so a copy keyed by ident would lose an item.
  return Cat({PStr(1, u"name"), PByte(2, 200), PInt16(3, -5), PInt32(4, -70000), PWord16(5, 65000),
              PWord32(6, 4000000000u), Cat({{8, 7}, F64(3.25)}), Cat({{9, 8}, F64(45000.5)}),
              Cat({{10, 9}, U32(3), {1, 2, 3}}), Cat({{10, 10}, U32(0)}),
              Cat({{11, 11}, U32(4), Utf16(u"\r\n")}), Cat({{12, 12}, F64(0.5)}), PStr(1, u"duplicate ident")});
}

TEST(ObjectModelGenericTree, ClassesWithoutImplementationWriteBackUnchanged) {
  EnsureTestClasses();
  const Bytes items = EveryKindOfItem();
  struct Case {
    const char* name;
    uint16_t classId;
    Bytes stream;
  };
  auto withItems = [&](uint8_t ident, uint16_t id, std::vector<Bytes> more) {
    std::vector<Bytes> all = {items};
    for (auto& m : more) all.push_back(m);
    // Count: the items of EveryKindOfItem (13) plus the extra records.
    Bytes head = Cat({{1, ident}, U16(id), U32(uint32_t(13 + more.size()))});
    Bytes out = head;
    for (auto& a : all) out.insert(out.end(), a.begin(), a.end());
    return out;
  };
  // The root holds 13 items and 3 children, a count of 16; its first child holds 13 items and 2
  // children, a count of 15. Those two share ident 0, so children cannot be told apart by ident
  // either.
  auto nested = [&](uint16_t rootId) {
    return withItems(
        0, rootId,
        {withItems(3, 543, {ObjRec(0, 60999, {PStr(1, u"deep")}), ObjRec(0, 645, {})}), ObjRec(4, 731, {}),
         ObjRec(0, 951, {PByte(1, 1)})});
  };
  // The last case stores 3000 and version 1.5 where the case before it has 0 and 2.0 for the same
  // class, so saving must repeat the header that was loaded instead of writing a fixed one.
  const std::vector<Case> cases = {
      {"registered id without implementation", 731, ObjRec(0, 731, {})},
      {"every kind of item", 731, withItems(0, 731, {})},
      {"nested children of unregistered ids", 731, nested(731)},
      {"a child of class id 0", 731, ObjRec(0, 731, {ObjRec(2, 0, {PStr(1, u"zero")})})},
      {"class with a stream identifier", 951, Cat({Header(0, "Stavix20-LTPDEF", 2, 0), nested(951)})},
      {"stored header values kept", 951, Cat({Header(3000, "Stavix20-LTPDEF", 1, 5), ObjRec(0, 951, {PByte(1, 1)})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = TS_Stavix::CreateStavixClassByID(c.classId);
    TStavixStream s(c.stream);
    ASSERT_NO_THROW(o->LoadStavixClassFromStream(s));
    EXPECT_EQ(s.Position(), c.stream.size());
    EXPECT_EQ(Hex(Save(*o)), Hex(c.stream));
    // A copy keeps everything as well.
    auto copy = o->CreateCopy();
    EXPECT_EQ(Hex(Save(*copy)), Hex(c.stream));
  }
}

TEST(ObjectModelGenericTree, NestedUnregisteredChildKeepsItsId) {
  EnsureTestClasses();
  auto o = TS_Stavix::CreateStavixClassByID(731);
  Bytes rec = ObjRec(0, 731, {ObjRec(3, 543, {PStr(1, u"x")})});
  TStavixStream s(rec);
  o->LoadStavixClassFromStream(s);
  TS_Stavix* child = o->GetChild(3);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(child->GetPVString(1), u"x");
  EXPECT_EQ(child->ParentStavix, o.get());
  EXPECT_EQ(GetStavixClass(543), nullptr);
}

// ---------------------------------------------------------------- files

TEST(ObjectModelFiles, SaveAndLoadWithAndWithoutHeaderCheck) {
  EnsureTestClasses();
  TempDir dir;
  auto o = TS_Stavix::CreateRoot<TTestMaskFile>();
  o->SetPVString(1, u"mask");
  const std::string path = dir.Path("a.msk");
  o->SaveStavixClassToFile(path);
  Bytes expected = Cat({Header(0, "Stavix20-MASK", 6, 0), ObjRec(0, kIdMask, {PStr(1, u"mask")})});
  EXPECT_EQ(Hex(ReadWholeFile(path)), Hex(expected));
  for (bool check : {true, false}) {
    SCOPED_TRACE(check);
    auto back = TS_Stavix::CreateRoot<TTestMaskFile>();
    back->LoadStavixClassFromFile(path, check);
    EXPECT_EQ(back->GetPVString(1), u"mask");
  }
  // A header of a foreign kind is skipped unread when the check is off.
  const std::string foreign = dir.Path("b.msk");
  // The loader must skip by the stored name length: this header is 2 + 2 + 5 + 2 = 11 bytes long,
  // not the 19 of the class's own, and the text below is read correctly only from byte 11 on.
  WriteFileAtomic(foreign, Cat({Header(0, "Other", 9, 9), ObjRec(0, kIdMask, {PStr(1, u"x")})}));
  auto back = TS_Stavix::CreateRoot<TTestMaskFile>();
  back->LoadStavixClassFromFile(foreign, false);
  EXPECT_EQ(back->GetPVString(1), u"x");
}

TEST(ObjectModelFiles, SaveReplacesAtomically) {
  EnsureTestClasses();
  TempDir dir;
  const std::string path = dir.Path("items.bin");
  auto o = TS_Stavix::CreateRoot<TTestItem>();
  o->SetPVString(1, u"first");
  o->SaveStavixClassToFile(path);
  const Bytes first = ReadWholeFile(path);
  o->SetPVString(1, u"second");
  o->SaveStavixClassToFile(path);
  EXPECT_EQ(Hex(ReadWholeFile(path)), Hex(Save(*o)));

  // Writing an object of an unregistered class fails before the file is touched.
  o->SetPVString(1, u"first");
  o->SaveStavixClassToFile(path);
  // Borrows the constructor of TS_Stavix but is never registered, so an object can be created but
  // has no class id to write. Static, so that it outlives the object that refers to it.
  static const TS_ClassInfo unregistered{u"TTestUnregisteredFile", &TS_Stavix::StaticClassInfo(),
                                         TS_Stavix::StaticClassInfo().Construct, 0};
  auto bad = TS_Stavix::CreateRoot(unregistered);
  EXPECT_THROW(bad->SaveStavixClassToFile(path), EStavixError);
  EXPECT_EQ(Hex(ReadWholeFile(path)), Hex(first));

  // A folder that does not exist: an error, and nothing is created.
  const std::string missing = dir.Path("no-such-folder/items.bin");
  EXPECT_ANY_THROW(o->SaveStavixClassToFile(missing));
  EXPECT_FALSE(std::filesystem::exists(missing));

  // No temporary file stays behind.
  int files = 0;
  // Counts after good and failed saves together, so one entry, items.bin, means that neither kind
  // left anything in the folder.
  for (const auto& e : std::filesystem::directory_iterator(dir.Dir())) {
    (void)e;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

struct FileErrorCase {
  const char* name;
  const TS_ClassInfo* cls;
  std::function<std::string(const TempDir&)> file;  // path of the file to load
  bool checkHeader;
  uint16_t number;
  // Innermost error first, the same order in which Errors() returns them.
  std::vector<String> linesWithoutPath;  // "%s" stands for the path
};

String WithPath(const String& line, const String& path) {
  String r = line;
  auto p = r.find(u"%s");
  if (p != String::npos) r.replace(p, 2, path);
  return r;
}

TEST(ObjectModelFiles, LoaderErrorChains) {
  EnsureTestClasses();
  const auto& mask = TTestMaskFile::StaticClassInfo();
  const auto& item = TTestItem::StaticClassInfo();
  auto writeFile = [](const char* name, Bytes content) {
    return [name, content](const TempDir& d) {
      std::string p = d.Path(name);
      WriteFileAtomic(p, content);
      return p;
    };
  };
  const String kMissing = u"The file %s does not exist.";
  const String kOpen = u"Unable to open file %s.";
  const String kCheck = u"Upon checking the file %s an error was found.";
  const String kBad = u"The file has an internal error (bad block).";
  const String kNotMask = u"The object type is not Stavix20-MASK.";
  const String kNewer = Format(GetMessage(1627), {6, 0});
  // Each layer that passes an error on adds a line, while the number stays that of the innermost
  // error. A bad header collects three: the wrong type (1633), the failed check and the failed
  // open. A body cut short has 2000, not 1631, though a bad block line follows it.
  const std::vector<FileErrorCase> cases = {
      {"missing file", &item, [](const TempDir& d) { return d.Path("missing.bin"); }, true, 3692, {kMissing, kOpen}},
      {"a folder instead of a file", &item, [](const TempDir& d) { return d.Dir(); }, true, 3692, {kMissing, kOpen}},
      {"bad header", &mask, writeFile("h.msk", Cat({Header(0, "Stavix20-LTPDEF", 6, 0), ObjRec(0, kIdMask, {})})),
       true, 1633, {kNotMask, kCheck, kOpen}},
      {"newer version", &mask, writeFile("v.msk", Cat({Header(0, "Stavix20-MASK", 6, 1), ObjRec(0, kIdMask, {})})),
       true, 1627, {kNewer, kCheck, kOpen}},
      {"corrupt body", &item, writeFile("c.bin", ObjRec(0, kIdItem, {Bytes{13, 1}})), true, 1631,
       {kBad, kBad, kOpen}},
      {"corrupt body after a good header", &mask,
       writeFile("cb.msk", Cat({Header(0, "Stavix20-MASK", 6, 0), Bytes{2, 0, 0}})), true, 1631, {kBad, kBad, kOpen}},
      {"truncated body", &item, writeFile("t.bin", Bytes{1, 0, 0x61}), true, 2000,
       {u"Stream read error.", kBad, kOpen}},
      {"empty file", &item, writeFile("e.bin", Bytes{}), true, 2000, {u"Stream read error.", kBad, kOpen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = c.file(dir);
    const String p16 = FromUtf8(path);
    auto o = TS_Stavix::CreateRoot(*c.cls);
    try {
      o->LoadStavixClassFromFile(path, c.checkHeader);
      ADD_FAILURE() << "no error";
    } catch (const EStavixError& e) {
      EXPECT_EQ(e.SDError(), c.number);
      std::vector<String> lines;
      for (const auto& l : c.linesWithoutPath) lines.push_back(WithPath(l, p16));
      EXPECT_EQ(e.Errors(), lines);
      // Message() lists the chain the other way round, outermost first and each line ended by CR
      // LF; for a bad header that is open, check, wrong type.
      String msg;
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) msg += *it + u"\r\n";
      EXPECT_EQ(e.Message(), msg);
      EXPECT_EQ(e.ErrorCategorie(), TStavixErrorCategorie::EC_Unknown);
      EXPECT_EQ(e.ErrorHelpClassID(), -1);
    }
  }
}

TEST(ObjectModelFiles, AbstractLoadingComparesTheVersionAsAPair) {
  EnsureTestClasses();
  struct Case {
    const char* name;
    Bytes stream;
    uint16_t streamClassId;
    uint8_t minHi, minLo;
    bool ok;
  };
  // The record is of class 731 although a TTestItem loads it, and ident 77 is not declared there.
  // Abstract loading takes the stored items as they are.
  const Bytes body = ObjRec(0, 731, {PStr(1, u"a"), PStr(77, u"undeclared"), ObjRec(2, 543, {PByte(1, 4)})});
  // An id of 0 means that the stream starts with the record itself. Compared part by part, 2.0
  // would fail a 1.5 minimum because 0 is less than 5; as a pair the major number decides first.
  const std::vector<Case> cases = {
      // The stored version is compared with the minimum as a pair (major, minor).
      {"stored 2.0 passes a 1.5 minimum (pairwise)", Cat({Header(3000, "X", 2, 0), body}), 3000, 1, 5, true},
      {"stored 1.5 passes 1.5", Cat({Header(3000, "X", 1, 5), body}), 3000, 1, 5, true},
      {"stored 1.4 fails 1.5", Cat({Header(3000, "X", 1, 4), body}), 3000, 1, 5, false},
      {"stored 0.9 fails 1.0", Cat({Header(3000, "X", 0, 9), body}), 3000, 1, 0, false},
      {"other stream class id", Cat({Header(3001, "X", 2, 0), body}), 3000, 1, 0, false},
      {"no header wanted", body, 0, 0, 0, true},
      {"header cut short", Bytes{0xB8, 0x0B, 9, 0, 'X'}, 3000, 0, 0, false},
      {"body cut short", Cat({Header(3000, "X", 2, 0), Bytes{1, 0}}), 3000, 0, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto o = TS_Stavix::CreateRoot<TTestItem>();
    TStavixStream s(c.stream);
    if (c.ok) {
      ASSERT_NO_THROW(o->LoadAbstractStavixClassFromStream(s, c.streamClassId, c.minHi, c.minLo));
      // The object became a copy of the stored tree, undeclared items included.
      ASSERT_EQ(o->Count(), 3);
      EXPECT_EQ(o->GetPVString(1), u"a");
      EXPECT_EQ(o->GetPVString(77), u"undeclared");
      ASSERT_NE(o->GetChild(2), nullptr);
      EXPECT_EQ(o->GetChild(2)->GetPVByte(1), 4);
      EXPECT_EQ(o->GetChild(2)->ParentStavix, o.get());
    } else {
      try {
        o->LoadAbstractStavixClassFromStream(s, c.streamClassId, c.minHi, c.minLo);
        ADD_FAILURE() << "no error";
      } catch (const EStavixError& e) {
        // Every refusal in the table has the one number 1631, even for bytes that simply end,
        // where LoadStavixClassFromStream lets EReadError through.
        EXPECT_EQ(e.SDError(), 1631);
      }
    }
  }

  TempDir dir;
  auto o = TS_Stavix::CreateRoot<TTestItem>();
  try {
    o->LoadAbstractStavixClassFromFile(dir.Path("none"), 0, 0, 0);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 3692);
    ASSERT_EQ(e.Errors().size(), 2u);
  }
  const std::string path = dir.Path("abstract.bin");
  WriteFileAtomic(path, Cat({Header(3000, "X", 1, 0), body}));
  try {
    o->LoadAbstractStavixClassFromFile(path, 3000, 2, 0);
    FAIL() << "no error";
  } catch (const EStavixError& e) {
    EXPECT_EQ(e.SDError(), 1631);
    EXPECT_EQ(e.Errors().size(), 3u);
  }
  o->LoadAbstractStavixClassFromFile(path, 3000, 1, 0);
  EXPECT_EQ(o->GetPVString(77), u"undeclared");
}

}  // namespace
}  // namespace stavix::testing
