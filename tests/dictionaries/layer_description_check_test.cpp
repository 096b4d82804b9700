// The demo generator's check of a coded layer description before it is written.
#include "LayerDescriptionCheck.h"
#include "code_fixture.h"
#include "model/TS_FieldDefs.h"

namespace stavix::test {
namespace {

using LayerDescriptionCheck = CodeFixture;

// Each content is checked against a field with its own dictionary and length. An empty content
// passes, and so does any text in a field that names no dictionary. An error line starts with
// table, field and content, then gives the reason.
TEST_F(LayerDescriptionCheck, AWrongCodeStopsWithTheCheckMessage) {
  auto fields = TS_Stavix::CreateRoot<TSClass_FieldDefs>();
  auto field = [&](const String& name, const String& dic, int len) -> const TSClass_FieldDef& {
    TSClass_FieldDef* f = fields->AddField(name, u"C", len, 0);
    f->SetField_Dic(dic);
    return *f;
  };
  const TSClass_FieldDef& soil = field(u"SOIL", u"SOIL", 20);
  // Four characters are one too few for "G,S,T", so the length is what fails here.
  const TSClass_FieldDef& narrow = field(u"NARROW", u"SOIL", 4);
  const TSClass_FieldDef& lost = field(u"LOST", u"NONE", 20);
  const TSClass_FieldDef& plain = field(u"NOTE", u"", 20);
  struct Case {
    const TSClass_FieldDef* Field;
    const char16_t* Content;
    String Error;  // empty: passes
  } cases[] = {
      {&soil, u"G", u""},
      {&soil, u"G,S(U)", u""},
      {&soil, u"", u""},
      {&soil, u"Q", u"LAYERS.SOIL 'Q': " + GetMessage(1857)},
      {&soil, u"G(S", u"LAYERS.SOIL 'G(S': Too many open brackets!"},
      {&narrow, u"G,S,T", u"LAYERS.NARROW 'G,S,T': " + GetMessageFmt(8894, {4})},
      {&lost, u"G", u"LAYERS.LOST 'G': " + GetMessageFmt(8506, {String(u"NONE")})},
      {&plain, u"anything (", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Content));
    const std::vector<String> lines =
        ErrorLines([&] { CheckCodedContent(u"LAYERS", *c.Field, c.Content); });
    // Only the first line is compared, and no line at all counts as passed.
    EXPECT_EQ(ToUtf8(lines.empty() ? String() : lines.front()), ToUtf8(c.Error));
  }
  // Without a registration nothing is taken as checked.
  current_ = nullptr;
  // The same content passed for this field above; now the message names the dictionary that could
  // not be found.
  const std::vector<String> lines = ErrorLines([&] { CheckCodedContent(u"LAYERS", soil, u"G"); });
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], u"LAYERS.SOIL 'G': " + GetMessageFmt(8506, {String(u"SOIL")}));
}

}  // namespace
}  // namespace stavix::test
