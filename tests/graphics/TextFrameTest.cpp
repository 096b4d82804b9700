// The frame around a text output: its defaults, margins and stored form.
#include <gtest/gtest.h>

#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_TextFrame.h"

namespace stavix {
namespace {

class TextFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureMessageTablesLoaded();
    RegisterAllClassTables();
    AddTextFrameClasses();
  }
  // Saving leaves the stream at its end, so it is rewound before a fresh frame loads from it.
  // Whatever the result holds therefore came from the stream or from the defaults of a new frame.
  static StavixPtr<TSClass_TextFrame> RoundTrip(TSClass_TextFrame& f) {
    TStavixStream s;
    f.SaveStavixClassToStream(s);
    s.SetPosition(0);
    auto back = TS_Stavix::CreateRoot<TSClass_TextFrame>();
    back->LoadStavixClassFromStream(s);
    return back;
  }
};

TEST_F(TextFrameTest, ANewFrameHasNoLinesAndNoMargins) {
  EXPECT_EQ(GetStavixClass(727), &TSClass_TextFrame::StaticClassInfo());
  auto f = TS_Stavix::CreateRoot<TSClass_TextFrame>();
  EXPECT_EQ(f->GetUserClassName(), GetMessage(1030));
  EXPECT_EQ(f->GetClassImageIndex(), 31);
  EXPECT_EQ(f->GetClassChangeMsg(), 201);
  ASSERT_NE(f->TextLine(), nullptr);
  ASSERT_NE(f->TextBorder(), nullptr);
  EXPECT_EQ(f->TextLine()->Style(), 0);
  EXPECT_EQ(f->TextBorder()->Style(), 0);
  EXPECT_EQ(f->LeftMargin() + f->TopMargin() + f->RightMargin() + f->BottomMargin(), 0);
}

TEST_F(TextFrameTest, MarginsAndLinesSurviveTheStream) {
  auto f = TS_Stavix::CreateRoot<TSClass_TextFrame>();
  // Four different values make a swapped pair of margins visible, both in the setter and in the
  // stored order.
  f->SetMargins(1, 2, 3, 4);
  EXPECT_EQ(f->LeftMargin(), 1);
  EXPECT_EQ(f->TopMargin(), 2);
  EXPECT_EQ(f->RightMargin(), 3);
  EXPECT_EQ(f->BottomMargin(), 4);
  // Only the border gets a style and a colour. The text line keeps style 0, so the checks below
  // also show that the two lines are stored separately and neither takes over the other's values.
  f->TextBorder()->SetStyle(2);
  f->TextBorder()->SetColor(0x0000FF);
  auto back = RoundTrip(*f);
  EXPECT_EQ(back->LeftMargin(), 1);
  EXPECT_EQ(back->TopMargin(), 2);
  EXPECT_EQ(back->RightMargin(), 3);
  EXPECT_EQ(back->BottomMargin(), 4);
  EXPECT_EQ(back->TextLine()->Style(), 0) << "a stored line of style 0 stays none";
  EXPECT_EQ(back->TextBorder()->Style(), 2);
  EXPECT_EQ(back->TextBorder()->Color(), 0x0000FF);
}

}  // namespace
}  // namespace stavix
