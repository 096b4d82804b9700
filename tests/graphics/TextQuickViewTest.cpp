/*
 * Exercises text elements together with the quick view controls that edit them, and the pasting of
 * one text element into another. A control goes through three steps: the element says whether it
 * handles the control, fills it with its current value, and takes the changed value back. Results
 * are checked in the element's properties and mostly also in the text records of a simulated
 * print. The elements hang on a one-page document made anew for each test, and every test clears
 * their ParentStavix before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OnePageTestDocument.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/GfxMeasure.h"
#include "graphics/GfxRecording.h"
#include "graphics/TS_GraphicAttributes.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_DrawVarText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicBasic.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/TS_SLLink.h"

namespace stavix {
namespace {

class TextQuickViewTest : public ::testing::Test {
 protected:
  // Message tables, language and class registration belong to the process, so they are set up once
  // for the suite. Only the document is made anew per test.
  static void SetUpTestSuite() {
    EnsureMessageTablesLoaded();
    SetUserLanguageValue(TResourceLanguage::sstr_english);
    RegisterAllClassTables();
    AddLineClasses();
    AddGraphicElementClasses();
    AddTextQuickViewControlClasses();
  }
  void SetUp() override { doc_ = TS_Stavix::CreateRoot<OnePageTestDocument>(); }

  // A text element of the class on the test document.
  template <class T>
  StavixPtr<T> Element(const String& Text, const String& Name = String()) {
    // CreateRoot is given no parent, so the link to the document is set by hand. The caller has to
    // set ParentStavix back to null when done with the element.
    auto el = TS_Stavix::CreateRoot<T>();
    el->ParentStavix = doc_.get();
    el->Basic()->SetLayer(1);
    el->Basic()->SetElementName(Name);
    el->SetElementPosition(100, 200, 300, 50);
    el->TextParams()->SetText(Text);
    // The layout is calculated here with the first text and the same kind of measure that Printed
    // uses. The tests do not call CalcDraw again, so a new text in the print shows that the change
    // itself brought the output up to date.
    gfx::MeasureDC calc(gfx::TextMeasure::FixedAdvance);
    el->CalcDraw(&calc);
    return el;
  }

  // The texts a printer receives from the element.
  static std::vector<std::string> Printed(TSClass_DrawText& el) {
    gfx::RecordingDC dc(TRect{0, 0, 2100, 2970}, 96, gfx::TextMeasure::FixedAdvance);
    TSL_DrawOptions opt;
    opt.OutDest = SLDT_Printer;
    el.DrawToDevice(&dc, nullptr, TWO_System::CreatePage(2100, 2970), opt, TSL_RenderSettings{});
    std::vector<std::string> r;
    // Each text output becomes one string, so comparing with a single-entry vector also fails when
    // a text is printed twice or in pieces.
    for (const gfx::TRecord& x : dc.Recording().Records)
      if (x.Kind == gfx::RecordKind::TextOut) r.push_back(ToUtf8(x.Text));
    return r;
  }

  StavixPtr<OnePageTestDocument> doc_;
};

// How the content control finds its element.
enum class TRefers { Bound, ByName, OtherElement, Nothing };

TEST_F(TextQuickViewTest, ContentControlOfTextsThatAllowQuickConfiguration) {
  // Handles follows AllowQuickConfig alone, whatever the control refers to. Prepares also needs
  // the control to refer to this very element, so a control bound to another element is handled
  // but not filled.
  struct Case {
    bool VarText;
    bool AllowQuickConfig;
    TRefers Refers;
    bool Handles, Prepares;
  } cases[] = {
      {false, true, TRefers::Bound, true, true},
      {false, true, TRefers::ByName, true, true},
      {false, true, TRefers::OtherElement, true, false},
      {false, true, TRefers::Nothing, true, false},
      {false, false, TRefers::Bound, false, false},
      {true, true, TRefers::Bound, true, true},
      {true, true, TRefers::ByName, true, true},
      {true, true, TRefers::OtherElement, true, false},
      {true, false, TRefers::ByName, false, false},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.VarText ? "variable text" : "text") +
                              (c.AllowQuickConfig ? " allowing" : " not allowing") + " refers " +
                              std::to_string(int(c.Refers));
    // Both classes are tested through the base pointer. release() hands the ownership over from
    // the pointer of the derived class.
    StavixPtr<TSClass_DrawText> el;
    if (c.VarText)
      el.reset(Element<TSClass_DrawVarText>(u"Old content", u"Title").release());
    else
      el.reset(Element<TSClass_DrawText>(u"Old content", u"Title").release());
    el->TextParams()->SetAllowQuickConfig(c.AllowQuickConfig);
    el->TextParams()->SetAsRTF(false);
    auto other = Element<TSClass_DrawText>(u"Other", u"Other");
    auto control = TS_Stavix::CreateRoot<TSClass_QVC_TextSelElement>();
    switch (c.Refers) {
      case TRefers::Bound: control->Elementar = el.get(); break;
      // The element is called "Title", so this row also shows that names are matched without
      // regard to case.
      case TRefers::ByName: control->SetElementName(u"TITLE"); break;
      case TRefers::OtherElement: control->Elementar = other.get(); break;
      case TRefers::Nothing: break;
    }

    EXPECT_EQ(el->QView_IAmQVClassHandler(control.get()), c.Handles ? el.get() : nullptr) << label;
    EXPECT_EQ(el->QView_PrepareConfigClass(control.get()), c.Prepares) << label;
    EXPECT_EQ(ToUtf8(control->Text()), c.Prepares ? "Old content" : "") << label;
    EXPECT_FALSE(control->AsRTF()) << label;

    // The change is sent in every row, also where nothing was prepared. There the element must
    // ignore it and keep, and print, its old content.
    control->SetText(u"New content");
    el->QView_DoPropChange(control.get(), 0);
    const char* expected = c.Prepares ? "New content" : "Old content";
    EXPECT_EQ(ToUtf8(el->TextParams()->Text()), expected) << label;
    EXPECT_EQ(Printed(*el), std::vector<std::string>{expected}) << label;
    el->ParentStavix = nullptr;
    other->ParentStavix = nullptr;
  }
}

// The control receives the rich text source unchanged together with the flag, not a plain text
// made from it.
TEST_F(TextQuickViewTest, ContentControlTakesTheRichTextFlag) {
  auto el = Element<TSClass_DrawText>(u"{\\rtf1 Rich}", u"R");
  el->TextParams()->SetAllowQuickConfig(true);
  el->TextParams()->SetAsRTF(true);
  auto control = TS_Stavix::CreateRoot<TSClass_QVC_TextSelElement>();
  control->Elementar = el.get();
  ASSERT_TRUE(el->QView_PrepareConfigClass(control.get()));
  EXPECT_TRUE(control->AsRTF());
  EXPECT_EQ(ToUtf8(control->Text()), "{\\rtf1 Rich}");
  el->ParentStavix = nullptr;
}

TEST_F(TextQuickViewTest, PagePrintNumberOfVariableTexts) {
  // The start number stands in the field after an "@". Without a number, or with an unreadable one
  // such as "@x", it counts as 1. Writing 5 replaces or adds only that part: "$%prnpage@7$"
  // becomes "$%prnpage@5$" and keeps its spelling. An "@" outside the field, as in the mail
  // address, is left alone.
  struct Case {
    const char16_t* Text;
    bool Handles;
    uint16_t Prepared;
    const char* Written;  // after a change to 5
  } cases[] = {
      {u"Page $%PRNPAGE$", true, 1, "Page $%PRNPAGE@5$"},
      {u"Page $%prnpage@7$ of 9", true, 7, "Page $%prnpage@5$ of 9"},
      {u"Blatt $%PRNBLATT@12$", true, 12, "Blatt $%PRNBLATT@5$"},
      {u"mail@example.org $%PRNPAGE$", true, 1, "mail@example.org $%PRNPAGE@5$"},
      {u"Page $%PRNPAGE@x$", true, 1, "Page $%PRNPAGE@5$"},
      {u"Driller $DRILLER$", false, 0, "Driller $DRILLER$"},
  };
  for (const Case& c : cases) {
    const std::string label = ToUtf8(c.Text);
    auto el = Element<TSClass_DrawVarText>(c.Text);
    auto control = TS_Stavix::CreateRoot<TSClass_QVC_PrintPageStartNumber>();
    // Zero differs from the 1 that a field without a number yields, so a control that was not
    // filled can be told apart.
    control->SetStartNumber(0);
    EXPECT_EQ(el->QView_IAmQVClassHandler(control.get()), c.Handles ? el.get() : nullptr) << label;
    EXPECT_EQ(el->QView_PrepareConfigClass(control.get()), c.Handles) << label;
    EXPECT_EQ(control->StartNumber(), c.Prepared) << label;
    control->SetStartNumber(5);
    el->QView_DoPropChange(control.get(), 0);
    EXPECT_EQ(ToUtf8(el->Text()), c.Written) << label;
    // the element shows its new text at once
    EXPECT_EQ(Printed(*el), std::vector<std::string>{c.Written}) << label;
    el->ParentStavix = nullptr;
  }

  // a plain text element holds no page number
  auto plain = Element<TSClass_DrawText>(u"Page $%PRNPAGE$");
  auto control = TS_Stavix::CreateRoot<TSClass_QVC_PrintPageStartNumber>();
  EXPECT_EQ(plain->QView_IAmQVClassHandler(control.get()), nullptr);
  EXPECT_FALSE(plain->QView_PrepareConfigClass(control.get()));
  control->SetStartNumber(5);
  plain->QView_DoPropChange(control.get(), 0);
  EXPECT_EQ(ToUtf8(plain->TextParams()->Text()), "Page $%PRNPAGE$");
  plain->ParentStavix = nullptr;
}

// The kind of control decides which part of the element is addressed: the whole text or only the
// number inside it.
TEST_F(TextQuickViewTest, AVariableTextWithPageNumberAndQuickConfigurationAnswersBoth) {
  auto el = Element<TSClass_DrawVarText>(u"Page $%PRNPAGE@3$", u"Footer");
  el->TextParams()->SetAllowQuickConfig(true);
  auto page = TS_Stavix::CreateRoot<TSClass_QVC_PrintPageStartNumber>();
  auto content = TS_Stavix::CreateRoot<TSClass_QVC_TextSelElement>();
  content->SetElementName(u"Footer");
  EXPECT_EQ(el->QView_IAmQVClassHandler(page.get()), el.get());
  EXPECT_EQ(el->QView_IAmQVClassHandler(content.get()), el.get());
  ASSERT_TRUE(el->QView_PrepareConfigClass(page.get()));
  EXPECT_EQ(page->StartNumber(), 3);
  ASSERT_TRUE(el->QView_PrepareConfigClass(content.get()));
  EXPECT_EQ(ToUtf8(content->Text()), "Page $%PRNPAGE@3$");
  content->SetText(u"Sheet $%PRNPAGE$");
  el->QView_DoPropChange(content.get(), 0);
  // The new content has no number any more. The page change works on the text as it is now, so the
  // 2 goes into "Sheet $%PRNPAGE$" and does not bring the old "Page" text back.
  page->SetStartNumber(2);
  el->QView_DoPropChange(page.get(), 0);
  EXPECT_EQ(ToUtf8(el->Text()), "Sheet $%PRNPAGE@2$");
  el->ParentStavix = nullptr;
}

TEST_F(TextQuickViewTest, PastingAVariableTextCopiesItsOutputLinksAndConditions) {
  // The source gets values that the checks after the paste look for one by one: font, text
  // parameters, render type, data link and a condition link with its own colour.
  auto source = Element<TSClass_DrawVarText>(u"Depth $TIEFE$ m", u"Source");
  source->GetFont()->SetFontSize(17);
  source->TextParams()->SetIgnoreUnknownFields(true);
  source->TextRenderOptions()->SetTextRenderType(ptro_html);
  source->GetGraphicObjectLink()->SetMFrameObjIndex(3);
  source->GetGraphicObjectLink()->SetQueryName(u"-> Samples");
  source->AddPortalPageLink(u"Start")->SetFontColor(0x0000FF);

  auto dest = Element<TSClass_DrawVarText>(u"Other", u"Destination");
  dest->SetElementPosition(700, 800, 200, 40);
  // the editor of the data source shows the element's frame information
  EXPECT_EQ(dest->GetGraphicObjectLink()->GetFrameInfoHandler(), dest.get());
  auto loose = TS_Stavix::CreateRoot<TSClass_GraphicObjectLink>();
  EXPECT_EQ(loose->GetFrameInfoHandler(), nullptr);
  TTS_ClipboardInfo info;
  // ClipboardInfo is a set of bits, so the paste option is tested with its mask and other options
  // may be set as well.
  dest->GetClipboardInfo(&source->ClassInfo(), info);
  EXPECT_NE(info.ClipboardInfo & ClipOption(tclpo_PasteClass), 0) << "a variable text is offered for pasting";

  // only pasting a class copies
  dest->ExecutePasteFromClipboard(source.get(), tclpo_AddItems);
  EXPECT_EQ(ToUtf8(dest->Text()), "Other");

  dest->ExecutePasteFromClipboard(source.get(), tclpo_PasteClass);
  EXPECT_EQ(ToUtf8(dest->Text()), "Depth $TIEFE$ m");
  EXPECT_EQ(dest->GetFont()->FontSize(), 17);
  EXPECT_TRUE(dest->TextParams()->IgnoreUnknownFields());
  EXPECT_EQ(dest->TextRenderOptions()->TextRenderType(), ptro_html);
  EXPECT_EQ(dest->GetGraphicObjectLink()->MFrameObjIndex(), 3);
  EXPECT_EQ(ToUtf8(dest->GetGraphicObjectLink()->QueryName()), "-> Samples");
  ASSERT_EQ(dest->GetConditionLinks()->Count(), 1);
  EXPECT_EQ(dest->GetConditionLinks()->Item(0)->FontColor(), 0x0000FF);
  EXPECT_EQ(ToUtf8(dest->GetConditionLinks()->Item(0)->SLLink()->LinkGetPortalPage()->LayoutName()), "Start");
  // the element keeps its own place and name, and the copies are its own
  EXPECT_EQ(dest->Basic()->XPos(), 700);
  EXPECT_EQ(dest->Basic()->YPos(), 800);
  EXPECT_EQ(ToUtf8(dest->Basic()->ElementName()), "Destination");
  // Changing the source after the paste shows that the destination holds a copy of the link and
  // does not share the object.
  source->GetGraphicObjectLink()->SetQueryName(u"-> Changed");
  EXPECT_EQ(ToUtf8(dest->GetGraphicObjectLink()->QueryName()), "-> Samples");

  // a plain text element takes the text output and render options only
  auto plain = Element<TSClass_DrawText>(u"Plain", u"Plain");
  // Here the source is a variable text and the destination a plain one, so pasting also works
  // across the two classes.
  plain->ExecutePasteFromClipboard(source.get(), tclpo_PasteClass);
  EXPECT_EQ(ToUtf8(plain->TextParams()->Text()), "Depth $TIEFE$ m");
  EXPECT_EQ(plain->TextRenderOptions()->TextRenderType(), ptro_html);
  EXPECT_EQ(Printed(*plain), std::vector<std::string>{"Depth $TIEFE$ m"}) << "the new text is shown at once";

  source->ParentStavix = nullptr;
  dest->ParentStavix = nullptr;
  plain->ParentStavix = nullptr;
}

}  // namespace
}  // namespace stavix
