/*
 * Turns a stored template into the text that is drawn, in successive passes over the data of one
 * shown object. A request for output text reuses the cached result unless the template holds a
 * variable that changes between outputs. Otherwise quick-view selectors are resolved first, then
 * general object data, then measurement values and the first query record, then general data once
 * more. The result goes through the condition links and ends with the conversion of line breaks.
 * The passes leave their results in OutPutText, OutScreenOnly, SLLinkParams and
 * ConditionFontColor, which drawing and the portal link map read later, so a calculation has to
 * come before them.
 */
#include "graphics/TS_DrawVarText.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/Variant.h"
#include "core/RichTextServices.h"
#include "graphics/StavixRTF.h"
#include "graphics/TS_LinkMapItems.h"
#include "graphics/TS_QuickViewControl.h"
#include "graphics/TS_ScaleParams.h"
#include "graphics/TS_WellElementValues.h"
#include "measurements/TS_MesdataInvidList.h"
#include "model/ModelServices.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "model/TS_Table.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/PJO_Database.h"
#include "queries/TS_SQResult.h"
#include "queries/TS_SQSingleQuery.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DrawVarText, TSClass_DrawText)

namespace {

// A rich text of a variable text, worked on through the rich-text converter.
class TVarTextRichText final : public IRichTextDocument {
 public:
  explicit TVarTextRichText(StringView rtf) { rtf_.SetRTFString(rtf); }
  const String& Text() const override { return rtf_.Text(); }
  // Position and length count characters of the visible text, not of the RTF source. The text now
  // standing there is passed as the search text together with its range and matched by case, so
  // the replacement applies to this one occurrence and not to equal text elsewhere.
  void Replace(size_t position, size_t length, StringView replacement) override {
    const String found = rtf_.Text().substr(position, length);
    rtf_.ReplaceText(found, replacement, int32_t(position), int32_t(length), st_MatchCase);
  }
  String RTFString() const override { return rtf_.RTFString(); }

 private:
  TStavixRTF rtf_;
};

}  // namespace

// Repeated calls do nothing after the first. The text element's classes are registered before the
// class derived from them.
void AddVarTextClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddTextClasses();
    AddImplementedClass(TSClass_DrawVarText::StaticClassInfo());
    // macros in rich texts are replaced in their visible text
    RichTextServices().Open = [](StringView rtf) -> std::unique_ptr<IRichTextDocument> {
      return std::make_unique<TVarTextRichText>(rtf);
    };
  });
}

namespace {

constexpr char16_t kVarTextLiteralBackslash = u'\u00B6';  // "¶" stands for a backslash in stored texts
constexpr const char16_t* kVarTextMeasurementSource = u"->UTQREP";
// The blank belongs to the prefix. It keeps the measurement source, which has the same arrow but
// no blank, out of the renaming of frame queries.
constexpr const char16_t* kVarTextFrameQueryPrefix = u"-> ";

// The general variables (type 3) whose values change between outputs: texts
// holding one of them are calculated again at every output.
bool VarTextIsOutputTimeVariable(int32_t value) {
  switch (value) {
    case 7: case 8: case 11: case 12: case 13: case 14: case 33: case 39: case 40: case 41: case 71: case 72:
    case 73:
      return true;
    default:
      return false;
  }
}

// A text consisting of one "$...$" macro only.
bool VarTextIsSingleMacro(const String& text) {
  return text.size() >= 2 && text.front() == u'$' && text.back() == u'$' && Ext_Str::CountChar(text, u'$') == 2;
}

String VarTextFixed2(double v) { return Ext_Str::FloatToDotStrFixed(2, v); }

// Appends without looking for an entry that already has this id.
void VarTextAddVar(TLTO_CalculatedLocTypeVars& vars, int32_t id, const String& value) {
  vars.Items.push_back(TLTO_CalculatedLocTypeVar{id, value});
}

}  // namespace

// ----------------------------------------------------------------------------- data

void TSClass_DrawVarText::InitProperties() {
  // The numbers 3 and 4 are the child slots that GetGraphicObjectLink and GetConditionLinks read,
  // so they must stay in step with those accessors.
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicObjectLink>(3);
  InitStavixClass<TSClass_SLConditionLinks>(4);
}

void TSClass_DrawVarText::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  // Without link parameters GetConditionFontColor answers the font's own colour, so the 0 set
  // below is not used as a colour.
  SLLinkParams.reset();
  ConditionFontColor = 0;
}

void TSClass_DrawVarText::FreeRuntimeFields() {
  SLLinkParams.reset();
  inherited::FreeRuntimeFields();
}

void TSClass_DrawVarText::SetDefaults() {
  inherited::SetDefaults();
  if (TSClass_GraphicBasic* b = Basic()) b->SetIdent(SLOT_ESCText);
}

void TSClass_DrawVarText::InitHelpClassID() {
  SetHelpClassID(2260);
  if (TSClass_GraphicBasic* b = Basic()) b->SetHelpClassID(2261);
  if (TSClass_TextOut* t = TextO()) t->SetHelpClassID(2263);
  if (TSClass_TextParams* p = TextParams()) p->SetHelpClassID(2267);
  if (TSClass_GraphicObjectLink* l = GetGraphicObjectLink()) l->SetHelpClassID(2265);
  if (TSClass_Font* f = GetFont()) f->SetHelpClassID(2268);
}

String TSClass_DrawVarText::GetUserClassName() const {
  const TSClass_GraphicBasic* b = Basic();
  // A name given to the element itself takes precedence over the general class name.
  if (b && !b->ElementName().empty()) return b->ElementName();
  return GetMessage(1155);
}

String TSClass_DrawVarText::GetObjName() const { return GetMessage(1155); }

bool TSClass_DrawVarText::GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) {
  // -1 stands for "no width given" and yields 300; another value is taken as it is. The vertical
  // range is empty, from 0 to 0.
  ObjXWide = AUserWide == -1 ? 300 : AUserWide;
  ObjYBeg = ObjYEnd = 0.0;
  return true;
}

String TSClass_DrawVarText::Text() const {
  const TSClass_TextParams* p = TextParams();
  return p ? p->Text() : String();
}

void TSClass_DrawVarText::SetText(const String& AText) {
  if (TSClass_TextParams* p = TextParams()) p->SetText(AText);
  // Dropping the cached output makes the next GetOutPutText calculate again; otherwise drawing
  // could go on showing the result of the old template.
  OutPutText.clear();
}

// Returns the new link for further settings, or nullptr when the element has no condition links.
// The link takes the font colour of this moment, so a later change of the font does not reach it.
TSClass_SLConditionLink* TSClass_DrawVarText::AddPortalPageLink(const String& LayoutName) {
  TSClass_SLConditionLinks* links = GetConditionLinks();
  if (!links) return nullptr;
  TSClass_SLConditionLink* link = links->AddConditionLink();
  link->SetConditionLinkType(tcl_withoutcondition);
  link->SetFontColor(PORTAL_FontColor());
  if (TSClass_SLLink* l = link->SLLink()) {
    l->SetLinkType(slinkt_GetPortalPage);
    l->LinkGetPortalPage()->SetLayoutName(LayoutName);
  }
  return link;
}

// Renames the data source and collects names in one call. With "Wells" renamed to "Bores", a
// source "-> wells" becomes "-> Bores". An empty OldName renames nothing, so the call can serve
// for collecting alone. List receives the name after a rename, with its prefix and without a check
// for duplicates.
void TSClass_DrawVarText::DATA_HandleFrameQueryNames(const String& OldName, const String& NewName,
                                                     std::vector<String>* List) {
  TSClass_GraphicObjectLink* link = GetGraphicObjectLink();
  if (!link || !StartsWithText(link->QueryName(), kVarTextFrameQueryPrefix)) return;
  // The frame finds its queries by name in any letter case, so the rename
  // follows a data source written in another case too.
  if (!OldName.empty() && SameText(link->QueryName(), kVarTextFrameQueryPrefix + OldName))
    link->SetQueryName(kVarTextFrameQueryPrefix + NewName);
  if (List) List->push_back(link->QueryName());
}

// ----------------------------------------------------------------------------- colours and links

int32_t TSClass_DrawVarText::PORTAL_FontColor() const {
  const TSClass_Font* f = GetFont();
  return f ? f->FontColor() : 0;
}

int32_t TSClass_DrawVarText::GetConditionFontColor() const {
  // ConditionFontColor counts only while a calculated link exists.
  return SLLinkParams ? ConditionFontColor : PORTAL_FontColor();
}

void TSClass_DrawVarText::PORTAL_GetLinkMap(const TWO_System& World, TSClass_LinkMapItems& LinkMapItems) {
  const TSClass_SLConditionLinks* links = GetConditionLinks();
  if (!links) return;
  // Hands over the link and colour left by the last calculation of the output text; nothing is
  // calculated here.
  PORTAL_BasicLinkMap(*links, Text(), World, LinkMapItems, SLLinkParams, ConditionFontColor);
}

// ----------------------------------------------------------------------------- output text

bool TSClass_DrawVarText::NeedsRecalculationAtOutput(TSClass_StavixObject& Shown) const {
  const String text = Text();
  if (text.empty()) return false;
  try {
    const TSClass_ObjectTypeVars* vars = Shown.ObjectTypeDefinitions()->FindObjectTypeVars(Shown.ObjectDescriptor());
    if (!vars) return false;
    for (int i = 0; i < vars->Count(); ++i) {
      const TSClass_ObjectTypeVar* v = vars->Var(i);
      if (v && v->VarType() == 3 && VarTextIsOutputTimeVariable(v->VarValueInt()) &&
          Ext_Str::ContainsText(u"%" + v->Descriptor(), text))
        return true;
    }
  } catch (const std::exception&) {
    return false;  // an object without type definitions has no such variables
  }
  return false;
}

void TSClass_DrawVarText::GetOutPutText(bool ForDrawToDevice) {
  const TSClass_GraphicObjectLink* link = GetGraphicObjectLink();
  // Only drawing may reuse the cached text; a call with false calculates in every case. If no
  // object is found, the cached text stays. MFrameObjIndex counts from 1 and the loaded objects
  // from 0, hence the subtraction.
  if (ForDrawToDevice && !OutPutText.empty()) {
    TSClass_StavixObject* shown = INFO_IsPartOfMFrame()
                                      ? GetLoadedMFrameObject(int32_t(link ? link->MFrameObjIndex() : 1) - 1)
                                      : INFO_GetElementOrDataBaseSV();
    if (!shown || !NeedsRecalculationAtOutput(*shown)) return;
  }
  CalculateOutPutText(ForDrawToDevice);
}

void TSClass_DrawVarText::CalculateOutPutText(bool ForDrawToDevice) {
  (void)ForDrawToDevice;
  const TSClass_TextParams* p = TextParams();
  const TSClass_GraphicObjectLink* link = GetGraphicObjectLink();
  const int32_t mFrameObjIndex = link ? link->MFrameObjIndex() : 1;
  const String queryName = link ? link->QueryName() : String();
  const bool asRTF = p && p->AsRTF();

  // The object shown and its frame information.
  TPJO_Database* db = INFO_GetDatabase();
  TSClass_StavixObject* shown = nullptr;
  TSQResultObjectType kind = TSQResultObjectType::tmofot_location;
  String frameObjectID;
  String mPoint;
  const bool inMFrame = INFO_IsPartOfMFrame();
  if (inMFrame) {
    shown = GetLoadedMFrameObject(mFrameObjIndex - 1, mPoint, kind, frameObjectID);
    // Only the first object of a multi-object frame may fall back to the database's object. A
    // higher index without a loaded object stays empty and ends in the question mark below.
    if (!shown && mFrameObjIndex == 1) shown = INFO_GetDataBaseSV();
  } else {
    shown = INFO_GetElementOrDataBaseSV();
    // Walks up to the nearest enclosing object frame and stops there, so an outer frame has no
    // influence. Without such a frame the kind stays a location with an empty id. The id doubles
    // as measuring point only when the frame shows one.
    for (TS_Stavix* s = ParentStavix; s; s = s->ParentStavix)
      if (auto* g = dynamic_cast<TSClass_GraphicElementar*>(s); g && g->Basic() && g->Basic()->Ident() == SLOT_SObjectFrame) {
        g->SFrameGetFrameInfo(kind, frameObjectID);
        if (kind == TSQResultObjectType::tmofot_mespoint) mPoint = frameObjectID;
        break;
      }
  }

  OutScreenOnly = false;
  bool allowMultiLine = true;
  // Starts from the font colour so that a colour from an earlier link calculation does not carry
  // over.
  ConditionFontColor = PORTAL_FontColor();
  const String stored = p ? p->Text() : String();
  // Selectors are resolved before the data passes, so placeholders in the inserted text are still
  // replaced by them.
  String text = QView_ParseQVSelectors(stored, asRTF);

  // A rich text has formatting codes even when it shows nothing, so emptiness is judged by its
  // plain text.
  auto plainEmpty = [asRTF](const String& t) {
    return Ext_Str::Trim(asRTF ? RTFToPlainText(t, false) : t).empty();
  };

  if (shown) {
    const uint8_t language = p ? p->Translation() : 0;  // 0: the object's own language
    TLTO_CalculatedLocTypeVars vars;
    if (const TSClass_ScaleParams* scale = GetGroupScaleProperties()) {
      VarTextAddVar(vars, 3, u"1:" + IntToStr(int64_t(scale->Scale())));
      VarTextAddVar(vars, 9, VarTextFixed2(scale->RangeFinalFrom()));
      const IGraphicElementGroup* group = INFO_GetGraphicGroup();
      // With an automatic range the lower end comes from the graphic group, and from the scale's
      // own setting only when there is no group or the range is fixed.
      const double rangeEnd = scale->AutoRange() && group ? group->GroupMaxTeufe() : scale->RangeFinalTo();
      VarTextAddVar(vars, 10, VarTextFixed2(rangeEnd));
    }
    AddWellElementVars(INFO_GetGraphicGroup(), vars);
    LOCVARS_AddInfo(41, vars);
    // The count returned here is needed by CALCVARS_AddGraphicInfo, which is called last and
    // receives the list with the variables gathered so far.
    const int32_t frameObjectCount = LOCVARS_AddInfo(40, vars);
    if (db) {
      const double stamp = db->DatabaseDefs().FVistrelTimeStamp;
      // Splits the time stamp into whole days and the part of a day: 45000.25 gives 45000 for
      // variable 67 and 0.25 for variable 68.
      const double day = std::floor(stamp);
      VarTextAddVar(vars, 67, IntToStr(int64_t(day)));
      VarTextAddVar(vars, 68, FloatToStrGeneral(stamp - day));
    }
    CALCVARS_AddGraphicInfo(vars, frameObjectCount);

    // This first pass sets to_WithOutOr and to_WithOutCalc. The second pass leaves them out, as it
    // runs when measurement values and record data are already in the text.
    TSVO_TransOpts opts = TransOpt(to_GKtoSymbol) | TransOpt(to_WithOutOr) | TransOpt(to_WithOutCalc);
    if (p && p->IgnoreDBBackSlash()) opts |= TransOpt(to_DBFieldChar182);
    if (p && p->ReplaceDBBackSlash()) opts |= TransOpt(to_DBFieldCharSpace);
    if (asRTF) opts |= TransOpt(to_AsRTF);
    TStavixFieldType lastType = TStavixFieldType::stavft_Unknown;
    text = shown->TRANSLATE_GeneralDataExtended(text, &vars, lastType, mPoint, opts, language);
    // When the last field was a text or memo, backslashes are kept as data instead of becoming
    // line breaks. This is decided after the first pass only, although the second pass sets
    // lastType again, and it affects plain texts only.
    if (lastType == TStavixFieldType::stavft_Text || lastType == TStavixFieldType::stavft_Memo) allowMultiLine = false;

    bool empty = plainEmpty(text);
    if (!empty) {
      try {
        TSClass_MesdataInvidList* mes = GetMessDataFromGroup();
        const String dbName = shown->DatabaseName;
        if (mes && SameText(queryName, kVarTextMeasurementSource))
          mes->MakeGrfText(INFO_GetINV(), shown, nullptr, dbName, mPoint, asRTF, text);
        // The query is run only if a dollar sign is left, so a text already complete costs no
        // database access.
        if (db && text.find(u'$') != String::npos) {
          if (TSClass_SQSingleQuery* query = GetSourceQueryFromGroup(queryName)) {
            auto result = query->ActFrameResultNeeded(*db, kind, frameObjectID, nullptr, false);
            if (result && result->ResultTable) {
              TSClass_Table* table = result->ResultTable.get();
              // Only the first record feeds the text. An empty result passes a null record, and
              // the translation still runs with the table's structure.
              TSClass_Record* record = table->RecordCount() > 0 ? table->GetRecord(0) : nullptr;
              if (mes) mes->MakeGrfText(INFO_GetINV(), shown, table, dbName, mPoint, asRTF, text);
              TSVO_TransOpts recordOpts = TransOpt(to_UseChar13) | TransOpt(to_GKtoSymbol);
              if (asRTF) recordOpts |= TransOpt(to_AsRTF);
              if (p && p->IgnoreUnknownFields()) recordOpts |= TransOpt(to_IgnoreUnknownFields);
              text = shown->TRANSLATE_RecordData(text, record, table->TableStructure(), recordOpts, language);
            }
          }
        }
      } catch (const std::exception& e) {
        // A failure is recorded with the graphic and does not stop the output: the text keeps what
        // was replaced so far and goes on to the second general pass.
        AddGraphException(e);
      }
      empty = plainEmpty(text);
    }
    if (!empty) {
      TSVO_TransOpts second = TransOpt(to_GKtoSymbol) | TransOpt(to_SymboltoGK);
      if (p && p->IgnoreDBBackSlash()) second |= TransOpt(to_DBFieldChar182);
      if (p && p->ReplaceDBBackSlash()) second |= TransOpt(to_DBFieldCharSpace);
      if (asRTF) second |= TransOpt(to_AsRTF);
      if (p && p->IgnoreUnknownFields()) second |= TransOpt(to_IgnoreUnknownFields);
      text = shown->TRANSLATE_GeneralDataExtended(text, &vars, lastType, mPoint, second, language);
      empty = plainEmpty(text);
    }
    if (empty) {
      // The question mark also keeps OutPutText filled, since an empty one counts as not yet
      // calculated when drawing.
      OutPutText = u"?";
      OutScreenOnly = true;
      return;
    }
    OutPutText = text;
  } else if (stored.empty() || plainEmpty(stored) || (inMFrame && INFO_GetElementOrDataBaseSV())) {
    // nothing to show, or a multi-object frame without the object this element shows
    OutPutText = u"?";
    OutScreenOnly = true;
    return;
  } else {
    OutPutText = text;
    // Without an object the placeholders stay in the text. "$NAME$" alone is therefore marked for
    // the screen only, while "Depth $NAME$" is not, as it has text of its own.
    OutScreenOnly = VarTextIsSingleMacro(asRTF ? Ext_Str::Trim(RTFToPlainText(stored, false)) : stored);
  }

  // The link is calculated before the final formatting, so it works on the text with backslashes
  // and "¶" still in their stored form.
  if (const TSClass_SLConditionLinks* links = GetConditionLinks())
    PORTAL_CalculateLink(queryName, mFrameObjIndex, *links, OutPutText, SLLinkParams, ConditionFontColor);
  FinalFormatOutPutText(allowMultiLine);
}

void TSClass_DrawVarText::FinalFormatOutPutText(bool AllowMultiLine) {
  const TSClass_TextParams* p = TextParams();
  if (p && p->AsRTF()) {
    TStavixRTF rtf;
    rtf.SetRTFString(OutPutText);
    // Replaces the content if nothing is visible, so a rich text also shows at least a question
    // mark.
    if (Ext_Str::Trim(rtf.PlainText()).empty()) rtf.SetPlainText(u"?");
    // Line breaks must be made before "¶" is turned into a backslash; in the other order these new
    // backslashes would become breaks too. "a\b¶c" gives "a", a break and "b\c". The plain branch
    // below keeps the same order.
    rtf.ReplaceAll(u"\\", u"\r\n");
    rtf.ReplaceAll(String(1, kVarTextLiteralBackslash), u"\\");
    OutPutText = rtf.RTFString();
    return;
  }
  // AllowMultiLine is consulted for plain texts only. When it is false, a backslash stays as it
  // is, and "¶" is still converted.
  if (AllowMultiLine) OutPutText = Ext_Str::ReplaceAll(OutPutText, u"\\", u"\r");
  OutPutText = Ext_Str::ReplaceAll(OutPutText, String(1, kVarTextLiteralBackslash), u"\\");
}

// ----------------------------------------------------------------------------- printed page number

bool TSClass_DrawVarText::GetSetPrnActPage(int32_t& APrnActPage, bool GetIt) {
  String text = Text();
  const char16_t* placeholder = nullptr;
  if (Ext_Str::ContainsText(u"%PRNBLATT", text))
    placeholder = u"%PRNBLATT";
  else if (Ext_Str::ContainsText(u"%PRNPAGE", text))
    placeholder = u"%PRNPAGE";
  else
    return false;
  // Set in advance, so the caller gets 1 also when the placeholder is present but not enclosed in
  // dollar signs. The answer is then still true.
  if (GetIt) APrnActPage = 1;
  // The positions found in the upper-case copy are applied to the original text, which requires
  // both to have the same length.
  const String upper = Ext_Str::UpperCaseLocale(text);
  const String group = u"$" + String(placeholder);
  const size_t start = upper.find(group);
  if (start == String::npos) return true;
  const size_t afterName = start + group.size();
  const size_t close = upper.find(u'$', afterName);
  if (close == String::npos) return true;
  // Searches backwards from the closing "$". The comparison with afterName rejects an "@" that
  // stands before the placeholder.
  const size_t at = upper.rfind(u'@', close);
  const bool hasAt = at != String::npos && at >= afterName;
  if (hasAt) {
    if (GetIt) {
      int64_t n = 0;
      // A number that cannot be read counts as page 1.
      APrnActPage = TryStrToInt64(text.substr(at + 1, close - at - 1), n) ? int32_t(n) : 1;
    } else {
      text.replace(at + 1, close - at - 1, IntToStr(int64_t(APrnActPage)));
      SetText(text);
    }
  } else if (!GetIt) {
    text.insert(close, u"@" + IntToStr(int64_t(APrnActPage)));
    SetText(text);
  }
  return true;
}

// ----------------------------------------------------------------------------- quick view and clipboard

namespace {

// The page print number control when the text holds the printed page number; nullptr otherwise.
TSClass_QVC_PrintPageStartNumber* PrintPageControl(const TSClass_DrawVarText& Text, TSClass_QVC_Elementar* Config) {
  if (!Config) return nullptr;
  auto* control = Config->As<TSClass_QVC_PrintPageStartNumber>();
  if (!control) return nullptr;
  const String text = Text.Text();
  return Ext_Str::ContainsText(u"%PRNBLATT", text) || Ext_Str::ContainsText(u"%PRNPAGE", text) ? control : nullptr;
}

}  // namespace

TS_Stavix* TSClass_DrawVarText::QView_IAmQVClassHandler(TSClass_QVC_Elementar* Config) {
  return PrintPageControl(*this, Config) ? this : inherited::QView_IAmQVClassHandler(Config);
}

bool TSClass_DrawVarText::QView_PrepareConfigClass(TSClass_QVC_Elementar* Config) {
  TSClass_QVC_PrintPageStartNumber* control = PrintPageControl(*this, Config);
  if (!control) return inherited::QView_PrepareConfigClass(Config);
  int32_t start = 1;
  // Reading can yield a value outside the control's range: -3 becomes 0 and 70000 becomes 65535
  // instead of wrapping in the 16-bit conversion.
  GetSetPrnActPage(start, true);
  // the control holds 0 to 65535
  control->SetStartNumber(uint16_t(std::clamp<int32_t>(start, 0, 65535)));
  return true;
}

void TSClass_DrawVarText::QView_DoPropChange(TSClass_QVC_Elementar* Config, int32_t TheAction) {
  TSClass_QVC_PrintPageStartNumber* control = PrintPageControl(*this, Config);
  if (!control) {
    inherited::QView_DoPropChange(Config, TheAction);
    return;
  }
  int32_t start = control->StartNumber();
  GetSetPrnActPage(start, false);
  // Writing the page into the text only clears the cached output; the new text, its size and the
  // redraw come from this call.
  RecalculateAndRedraw();
}

void TSClass_DrawVarText::ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) {
  const auto* source = clipClass ? dynamic_cast<const TSClass_DrawVarText*>(clipClass) : nullptr;
  // Links are taken only from another variable text and only when pasting the class itself. Other
  // sources go straight to the inherited method. The links are assigned first because the output
  // it produces depends on them.
  if (source && source != this && insertOption == tclpo_PasteClass) {
    if (GetGraphicObjectLink() && source->GetGraphicObjectLink())
      GetGraphicObjectLink()->AssignClass(source->GetGraphicObjectLink());
    if (GetConditionLinks() && source->GetConditionLinks()) GetConditionLinks()->AssignClass(source->GetConditionLinks());
  }
  // the text output and render options, and the new output
  inherited::ExecutePasteFromClipboard(clipClass, insertOption);
}

}  // namespace stavix
