#pragma once
// The special symbol log: a narrow layout element beside the master column
// of its graphic group that draws, for each layer of a layer table carrying
// special information of a chosen group, that group's mark at the layer's
// depth (line and area marks over the layer, a symbol at its bottom), and
// gives the marks to the legend.
//
// The element owns two children: 1 the placement block, 2 the settings
// (TSClass_SymbolLog: 1 data source, 2 line). Its pictures are run-time data
// of the request's copy of the layout.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/TS_OBJ.h"
#include "graphics/TS_GraphicElementar.h"
#include "objects/TS_LayerPictures.h"

namespace stavix {

class TSClass_Line;
class TSClass_StavixObject;

// Where the marks come from.
class TSClass_SymbolLogDataSource : public TS_Stavix {
  STAVIX_CLASS(TSClass_SymbolLogDataSource, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  String DataSource() const { return GetPVString(1); }
  void SetDataSource(const String& v) { SetPVString(1, v); }
  int16_t GroupCode() const { return GetPVInt16(2); }
  void SetGroupCode(int16_t v) { SetPVInt16(2, v); }
  uint16_t MFrameObjIndex() const { return GetPVWord16(3); }
  void SetMFrameObjIndex(uint16_t v) { SetPVWord16(3, v); }
  bool UseComponentData() const { return GetPVBoolean(4); }
  void SetUseComponentData(bool v) { SetPVBoolean(4, v); }
  bool ShowInLegend() const { return GetPVBoolean(5); }
  void SetShowInLegend(bool v) { SetPVBoolean(5, v); }
};

class TSClass_SymbolLog : public TS_Stavix {
  STAVIX_CLASS(TSClass_SymbolLog, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  TSClass_SymbolLogDataSource* SymbolLogDataSource() const { return GetChild<TSClass_SymbolLogDataSource>(1); }
  // Line of the marks, their brush colour and the legend line.
  TSClass_Line* LineType() const;
};

// Where the marks of an element XPos .. XPos + XWide go: the x handed to
// the mark drawing, the spacing of the two marks and their width.
struct TSymbolLogMarkPlace {
  int32_t X = 0, Spacing = 0, Width = 0;
};
TSymbolLogMarkPlace SymbolLogMarkPlace(int32_t XPos, int32_t XWide);

// What the symbol log asks of the location object of its frame; the element
// wraps the loaded location object in it, tests hand prepared ones.
class ISymbolLogLocation {
 public:
  virtual ~ISymbolLogLocation() = default;
  virtual bool HasTableStructure(const String& TableDesc) const = 0;
  // The standard number (sign and symbol table set) of the table's description.
  virtual int32_t TableStandard(const String& TableDesc) const = 0;
  // The special pictures of the group; false when nothing was found.
  virtual bool CalcSpecialPictures(const String& Desc, int32_t GroupCode, bool UseComponentData,
                                   TSVO_SpecialPics& Pics) = 0;
};
std::unique_ptr<ISymbolLogLocation> MakeSymbolLogLocation(TSClass_StavixObject* Location);

class TSClass_DrawSymbolLog : public TSClass_GraphicElementar {
  STAVIX_CLASS(TSClass_DrawSymbolLog, TSClass_GraphicElementar)
 public:
  ~TSClass_DrawSymbolLog() override;
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void SetDefaults() override;
  String GetUserClassName() const override;
  TS_Stavix* GraphicProperties() const override { return SymbolLogParams(); }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // The editor tree opens the data source settings.
  TS_Stavix* TreeViewUI_DefaultClass() const override;

  TSClass_SymbolLog* SymbolLogParams() const { return GetChild<TSClass_SymbolLog>(2); }

  bool KeepInSectionBreakOff() const override { return CalcOK; }
  void CheckStyle() override;
  String GetObjName() const override;
  void GetProblemInfo(TSL_ProblemInfo& ProblemInfo) const override;
  TSClass_StavixObject* GetLoadedFrameObject() const override;
  bool GetMinElWide(int32_t AUserWide, int32_t& ObjXWide, double& ObjYBeg, double& ObjYEnd) override;
  void ClearElementPictures() override { GrfPics.reset(); }
  void CreateElementPictures() override;
  void CalcDraw(gfx::DeviceContext* CalcDC) override;
  bool HasPict() const override { return GrfPics != nullptr; }
  void LEGEND_AddItems(uint32_t ItemTypes, TS_Stavix* DestinationItems) override;
  void MFrameGetUsedObjects(std::vector<String>& Items) override;
  void DrawToDevice(gfx::DeviceContext* DrawDC, IGrfExpGroup* ParentClass, const TWO_System& World,
                    TSL_DrawOptions& DrawOpt, const TSL_RenderSettings& Render) override;
  void DrawFaks(gfx::DeviceContext& FaksDC, TSL_FaxMode FaxMode, const TWO_System& World, uint8_t ActCorner,
                int32_t ByX, int32_t ByY) override;

  // The colour of the no-data placeholder; false when none is drawn.
  bool NoDataPlaceholderColor(gfx::TColor& Color) const;
  // The location of the frame as the element reads it (nullptr: none loaded).
  virtual std::unique_ptr<ISymbolLogLocation> FrameLocation() const;
  virtual bool HasFrameObject() const { return GetLoadedFrameObject() != nullptr; }
  // The final descriptor of the data source and its table.
  virtual String DataSourceDesc() const;
  String TableDesc() const;

  // --- run-time fields (never stored) ---
  std::unique_ptr<TSVO_SpecialPics> GrfPics;
  int32_t TrcNumb = 0;
};

// Adds the symbol log and its settings classes to the class registry (once).
void AddSymbolLogClasses();

}  // namespace stavix
