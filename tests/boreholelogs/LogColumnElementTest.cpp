// The column operations of the borehole log element: the sign and symbol
// tables it draws with.
#include <gtest/gtest.h>

#include "boreholelogs/TS_DrawLog.h"
#include "boreholelogs/TS_DrawLogColumn.h"
#include "boreholelogs/TS_LogSettings.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicSign.h"
#include "graphics/TS_TranslationTypes.h"

namespace stavix {
namespace {

TEST(LogColumnElement, SignTableOfTheTranslationOrOfTheLayerQuery) {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddBoreholeLogClasses();
  CreateTranslationTypes();
  uint16_t trc = 0;
  for (int i = 0; i < TranslationTypes()->Count() && trc == 0; ++i)
    if (!TranslationTypes()->GetSignTable(TranslationTypes()->Item(i)->TranslationID()).empty())
      trc = TranslationTypes()->Item(i)->TranslationID();
  ASSERT_NE(trc, 0);
  ASSERT_LT(trc, 256);
  String wantSign, wantSymbol;
  TranslationTypes()->GetSignSymbTables(trc, wantSign, wantSymbol);

  auto log = TS_Stavix::CreateRoot<TSClass_DrawLog>();
  log->FSignTRC = uint8_t(trc);
  String sign, symbol;
  log->GetSignSymbolTables(sign, symbol);
  EXPECT_EQ(sign, wantSign);
  EXPECT_EQ(symbol, wantSymbol);

  // A single query as the data source brings its own sign table.
  TSClass_LogDataSource* ds = log->LogParams()->LogDataSource();
  ds->SetSignSourceType(TSignSourceType::dlogsst_query);
  TSClass_LogLayerQuery* q = ds->LayerQuery();
  q->SetLayerQueryType(TLayerQueryType::dloglqt_singlequery);
  q->LayerSingleQuery()->QuerySign()->SignDefs()->SetSignTab(u"QSIGNS");
  log->GetSignSymbolTables(sign, symbol);
  EXPECT_EQ(sign, u"QSIGNS");
  EXPECT_EQ(symbol, wantSymbol);

  // An operation whose query file cannot be loaded leaves the sign table.
  q->SetLayerQueryType(TLayerQueryType::dloglqt_operation);
  q->LayerQueryOperation()->SetOperationFile(u"MISSING.SLQ");
  log->GetSignSymbolTables(sign, symbol);
  EXPECT_EQ(sign, wantSign);
  EXPECT_EQ(log->FClassError, TSVQ_ClassError::slqce_classfile);
  FreeTranslationTypes();
}

}  // namespace
}  // namespace stavix
