// An old groundwater column's settings record filled into the settings of
// the groundwater column.
#include <gtest/gtest.h>

#include "boreholelogs/TS_DrawGWater.h"
#include "boreholelogs/TS_DrawLog.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_Font.h"
#include "graphics/TS_Line.h"
#include "legacy/LEG_ElementConversion.h"
#include "legacy/LEG_GraphicRecords.h"

namespace stavix {
namespace {

// One old record drives two conversions into the same groundwater settings object: first with a
// named table, then with the automatic flag set. The message and class tables are loaded first
// because the column is created by class number.
TEST(GWaterLegacy, OldSettingsFillTheSettingsClasses) {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddBoreholeLogClasses();
  TSLPG_EGrundwDP old;
  old.ActTabDesc = u"GWTAB";
  old.ActTabAuto = false;
  old.GWTiefe = false;
  old.GWNN = true;
  old.TXKomma = 3;
  old.GWText = false;
  old.GWText2 = true;
  old.GWAnstriche = false;
  old.GWCorrBreite = false;
  // The three colours differ from each other, so a value that lands in the wrong target shows up:
  // 0x00FF00 is expected on the ticks, 0x0000FF on the symbols and 0xFF0000 on the font.
  old.GWASColor = 0x00FF00;
  old.GWDRColor = 0x0000FF;
  old.TXFontC = 0xFF0000;
  // The meaning flips on the way: opaque true must arrive as Transparent() false.
  old.TXFontOpaque = true;
  old.TXFont.lfFaceName = u"Courier New";
  old.TXFont.lfHeight = -13;

  auto column = TS_Stavix::CreateStavixClassByID(279);
  ASSERT_TRUE(column->Is<TSClass_DrawGWater>());
  TSClass_GWater& p = *column->As<TSClass_DrawGWater>()->GWaterParams();
  ConvertGWaterSettings(old, p);
  EXPECT_EQ(p.GWaterDataSource()->DataSource(), u"GWTAB");
  const TSClass_GWaterTextOptions& t = *p.TextOptions();
  EXPECT_FALSE(t.DrawDepth());
  EXPECT_TRUE(t.AbsoluteDepth());
  EXPECT_EQ(t.Decimals(), 3);
  EXPECT_FALSE(t.DrawData());
  EXPECT_TRUE(t.DrawDataExt());
  EXPECT_EQ(t.Schriftart()->FontColor(), 0xFF0000);
  EXPECT_FALSE(t.Schriftart()->Transparent());
  const TSClass_GWaterGraphicOptions& g = *p.GraphicOptions();
  EXPECT_FALSE(g.DrawTicks());
  EXPECT_FALSE(g.AutoXWide());
  EXPECT_EQ(g.Symbols()->Color(), 0x0000FF);
  EXPECT_EQ(g.Ticks()->Color(), 0x00FF00);
  // what the old record does not hold keeps its default
  EXPECT_TRUE(g.ShowInLegend());
  EXPECT_TRUE(g.DrawSymbol());

  // An automatic table leaves the data source empty; another object is left alone.
  old.ActTabAuto = true;
  // The target still holds GWTAB from the first run, so an empty name proves that the conversion
  // clears the old value instead of skipping it.
  ConvertGWaterSettings(old, p);
  EXPECT_EQ(p.GWaterDataSource()->DataSource(), u"");
  auto other = TS_Stavix::CreateRoot<TSClass_Line>();
  ConvertGWaterSettings(old, *other);
  EXPECT_EQ(other->Color(), TS_Stavix::CreateRoot<TSClass_Line>()->Color());
}

}  // namespace
}  // namespace stavix
