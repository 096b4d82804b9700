#include "reports/TS_ReportLabor.h"

#include <mutex>

#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"
#include "graphics/TS_DrawText.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_Line.h"
#include "graphics/TS_SignLib.h"
#include "graphics/TS_SignOutLine.h"
#include "model/TS_Table.h"
#include "reports/TS_SReport.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineParam, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineText, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLineMesProg, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborDynamicCaptions, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLine, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLaborLines, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ReportLabor, TS_Stavix)

void AddReportLaborClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddFontClasses();
    AddLineClasses();
    AddGraphicSignClasses();
    AddSignOutLineClasses();
    AddImplementedClass(TSClass_ReportLaborLineParam::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLineText::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLineMesProg::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborDynamicCaptions::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLine::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLaborLines::StaticClassInfo());
    AddImplementedClass(TSClass_ReportLabor::StaticClassInfo());
  });
}

// ----------------------------------------------------------------------------- row parts

void TSClass_ReportLaborLineParam::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
}

String TSClass_ReportLaborLineParam::GetUserClassName() const { return GetMessage(6157); }

String TSClass_ReportLaborLineParam::GetDatType() const {
  const String name = ParameterName();
  const size_t colon = name.find(u':');
  return colon == String::npos ? String() : name.substr(0, colon);
}

void TSClass_ReportLaborLineText::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_TextParams>(1);
  InitStavixClass<TSClass_Font>(2);
  if (InitStavixClass<TSClass_SignOutLine>(3))
    if (TSClass_Line* outline = BackGround()->OutLine()) outline->SetPVByte(1, 0);
}

void TSClass_ReportLaborLineText::SetDefaults() {
  inherited::SetDefaults();
  if (const TSClass_Font* f = Font())
    if (TSClass_TextParams* t = TextParams()) f->CheckCyrillicProperty(*t, 1, PendingTextMode());
}

TSClass_TextParams* TSClass_ReportLaborLineText::TextParams() const { return GetChild<TSClass_TextParams>(1); }
TSClass_Font* TSClass_ReportLaborLineText::Font() const { return GetChild<TSClass_Font>(2); }
TSClass_SignOutLine* TSClass_ReportLaborLineText::BackGround() const { return GetChild<TSClass_SignOutLine>(3); }
String TSClass_ReportLaborLineText::Text() const { return TextParams() ? TextParams()->Text() : String(); }

String TSClass_ReportLaborLineText::DisplayName() const {
  String s = Text();
  for (char16_t& c : s)
    if (c == u'\\' || c == u'\r' || c == u'\n' || c == u'\t') c = u' ';
  if (s.size() > 30) s = s.substr(0, 30) + u"...";
  return s;
}

void TSClass_ReportLaborLineMesProg::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyByte>(3);
  if (InitProperty<TS_PropertyByte>(4)) SetSignifikantAnzahl(2);
}

String TSClass_ReportLaborLineMesProg::DisplayName() const {
  if (DatType().empty()) return GetMessage(3331);
  if (MesProgName().empty()) return DatType() + u":" + GetMessage(6367);
  return DatType() + u":" + MesProgName();
}

void TSClass_ReportLaborDynamicCaptions::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportLaborLineText>();
}

String TSClass_ReportLaborDynamicCaptions::GetUserClassName() const { return GetMessage(4067); }

void TSClass_ReportLaborDynamicCaptions::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ReportLaborLineText::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_ReportLaborLineText* TSClass_ReportLaborDynamicCaptions::Caption(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ReportLaborLineText>() : nullptr;
}

TSClass_ReportLaborLineText* TSClass_ReportLaborDynamicCaptions::AddCaption(const String& text) {
  auto* caption = static_cast<TSClass_ReportLaborLineText*>(
      AddClassToCollection(TSClass_ReportLaborLineText::StaticClassInfo()));
  if (TSClass_TextParams* t = caption->TextParams()) t->SetText(text);
  return caption;
}

// ----------------------------------------------------------------------------- rows

void TSClass_ReportLaborLine::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  if (InitProperty<TS_PropertyByte>(2)) SetLineType(rplb_MesParam);
  InitStavixClass<TSClass_ReportLaborLineParam>(3);
  InitStavixClass<TSClass_ReportLaborLineText>(4);
  InitStavixClass<TSClass_ReportLaborLineMesProg>(5);
  InitProperty<TS_PropertyByte>(6);
  InitStavixClass<TSClass_ReportLaborDynamicCaptions>(7);
  InitProperty<TS_PropertyByte>(8);
}

String TSClass_ReportLaborLine::GetUserClassName() const {
  String name = LineName();
  if (name.empty()) {
    switch (LineType()) {
      case rplb_MesParam: name = LineParam() ? LineParam()->ParameterName() : String(); break;
      case rplb_Text: name = LineText() ? LineText()->DisplayName() : String(); break;
      case rplb_NewPage: name = GetMessage(3685); break;
      case rplb_MesProg: name = LineMesProg() ? LineMesProg()->DisplayName() : String(); break;
      case rplb_DynamicCaptions: name = GetMessage(4067); break;
    }
  }
  return IntToStr(SortID) + u": " + name;
}

TSClass_ReportLaborLineParam* TSClass_ReportLaborLine::LineParam() const {
  return GetChild<TSClass_ReportLaborLineParam>(3);
}
TSClass_ReportLaborLineText* TSClass_ReportLaborLine::LineText() const {
  return GetChild<TSClass_ReportLaborLineText>(4);
}
TSClass_ReportLaborLineMesProg* TSClass_ReportLaborLine::LineMesProg() const {
  return GetChild<TSClass_ReportLaborLineMesProg>(5);
}
TSClass_ReportLaborDynamicCaptions* TSClass_ReportLaborLine::DynamicCaptions() const {
  return GetChild<TSClass_ReportLaborDynamicCaptions>(7);
}

void TSClass_ReportLaborLines::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_ReportLaborLine>();
}

String TSClass_ReportLaborLines::GetUserClassName() const { return GetMessage(3684); }

void TSClass_ReportLaborLines::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_allbuttons);
  options.CollectionClass = &TSClass_ReportLaborLine::StaticClassInfo();
  options.MinItemCount = 0;
}

TSClass_ReportLaborLine* TSClass_ReportLaborLines::Line(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_ReportLaborLine>() : nullptr;
}

TSClass_ReportLaborLine* TSClass_ReportLaborLines::AddLine(TSReportLaborLine type) {
  auto* line = static_cast<TSClass_ReportLaborLine*>(AddClassToCollection(TSClass_ReportLaborLine::StaticClassInfo()));
  line->SetLineType(type);
  return line;
}

void TSClass_ReportLaborLines::LoadSgnSymTabs(const String& changeSTAVDEF) {
  for (int i = 0; i < LineCount(); ++i) {
    const TSClass_ReportLaborLine* line = Line(i);
    const TSClass_ReportLaborLineText* text = line ? line->LineText() : nullptr;
    const TSClass_SignOutLine* background = text ? text->BackGround() : nullptr;
    TSClass_GraphicSign* sign = background ? background->Sign() : nullptr;
    if (!sign || !sign->SignDefs()) continue;
    if (!changeSTAVDEF.empty()) sign->SignDefs()->SetSignTab(changeSTAVDEF);
    const String descriptor = sign->SignDefs()->SignTab();
    if (descriptor.empty()) continue;
    if (TSGN_SgnReg* registry = SignRegistry()) registry->LoadSignLib(descriptor, false);
  }
}

// ----------------------------------------------------------------------------- settings

void TSClass_ReportLabor::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_ReportLaborLines>(1, 1);
  InitProperty<TS_PropertyByte>(2);
  if (InitProperty<TS_PropertyWord16>(3)) SetMultiAnalysesCount(1);
}

void TSClass_ReportLabor::InitRuntimeFields() {
  inherited::InitRuntimeFields();
  FObjectData.reset();
  FObjectDataObjects.clear();
  LaborParameters.clear();
  ListCompareReferences.clear();
  MultiAnalysesStartFld = -1;
  LCValuesStartFld = -1;
}

void TSClass_ReportLabor::FreeRuntimeFields() {
  DoneObjectData();
  LaborParameters.clear();
  ListCompareReferences.clear();
  inherited::FreeRuntimeFields();
}

String TSClass_ReportLabor::GetUserClassName() const { return GetMessage(3681); }

TSClass_ReportLaborLines* TSClass_ReportLabor::LaborLines() const { return GetChild<TSClass_ReportLaborLines>(1); }

bool TSClass_ReportLabor::UseMultiAnalyses() const { return ShowMultiAnalyses() && MultiAnalysesCount() > 1; }

void TSClass_ReportLabor::DoneObjectData() {
  FObjectData.reset();
  FObjectDataObjects.clear();
}

void TSClass_ReportLabor::GetUsedDatTypes(std::vector<String>& list) const { (void)list; }
void TSClass_ReportLabor::AddQueryFieldNames(std::vector<String>& list) const { (void)list; }
bool TSClass_ReportLabor::GetMesProgram(String& dataType, String& programName) const {
  (void)dataType, (void)programName;
  return false;
}
bool TSClass_ReportLabor::SetMesProgram(const String& dataType, const String& programName) {
  (void)dataType, (void)programName;
  return false;
}

}  // namespace stavix
