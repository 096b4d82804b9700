#pragma once
// The sub-layer schemes of a borehole log: one set of settings per layer
// description standard (DORA, ZORIDO, G1, G3, R1, Z1), the rule that picks
// the active scheme from the object type of the location, and the
// selectors through which the log element reads the settings of the active
// scheme without knowing the standard. Also the two small classes every
// layer fill uses: its sign level and its boundary and side lines.
//
// The settings draw nothing; the column drawing reads them.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_Line;
class TSClass_SignOutLine;
class TSClass_ObjectTypeDefinitions;

// The scheme of a layer description standard.
enum class TSubLayerConfigType : uint8_t {
  slcft_empty,
  slcft_dora,
  slcft_zorido,
  slcft_g1,
  slcft_g3,
  slcft_r1,
  slcft_z1,
  slcft_jemen,
  slcft_ENISO,
  slcft_sep3,
  slcft_me,
  slcft_OENB4400
};

// Whether the picture calculation merges the signs of a layer.
enum class TSignLevelType : uint8_t { dlogsl_unique, dlogsl_merge };

// How the fill of a layer or component is built from its signs.
// Properties: 1 LevelType, 2 MergedLevel, 3 BackColorLevel, 4 SignLevel.
class TSClass_LayerSignLevel : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayerSignLevel, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSignLevelType LevelType() const { return TSignLevelType(GetPVByte(1)); }
  void SetLevelType(TSignLevelType v) { SetPVByte(1, uint8_t(v)); }
  uint8_t MergedLevel() const { return GetPVByte(2); }
  void SetMergedLevel(uint8_t v) { SetPVByte(2, v); }
  uint8_t BackColorLevel() const { return GetPVByte(3); }
  void SetBackColorLevel(uint8_t v) { SetPVByte(3, v); }
  uint8_t SignLevel() const { return GetPVByte(4); }
  void SetSignLevel(uint8_t v) { SetPVByte(4, v); }
};

// Children: 1 Boundaries (top and bottom lines), 2 Sides (left and right
// lines), both solid when new unless the owner asks otherwise.
class TSClass_LayerBorders : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayerBorders, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_Line* Boundaries() const;
  TSClass_Line* Sides() const;
};

// The items shared by the five area schemes (components drawn as fill
// areas): 1 DrawLayers (true), 2 LayerSignLevel (sort id 1), 3 LayerBorders
// (sort id 2; its line styles when new differ per scheme), 4 XOffset.
class TSClass_SubLayerAreaSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayerAreaSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  bool DrawLayers() const { return GetPVBoolean(1); }
  void SetDrawLayers(bool v) { SetPVBoolean(1, v); }
  TSClass_LayerSignLevel* LayerSignLevel() const { return GetChild<TSClass_LayerSignLevel>(2); }
  TSClass_LayerBorders* LayerBorders() const { return GetChild<TSClass_LayerBorders>(3); }
  int16_t XOffset() const { return GetPVInt16(4); }
  void SetXOffset(int16_t v) { SetPVInt16(4, v); }

 protected:
  // The styles a scheme's borders get when they are created new.
  virtual uint8_t NewSidesStyle() const { return 0; }
  virtual uint8_t NewBoundariesStyle() const { return 0; }
};

class TSClass_SubLayersDORALayers : public TSClass_SubLayerAreaSettings {
  STAVIX_CLASS(TSClass_SubLayersDORALayers, TSClass_SubLayerAreaSettings)
 protected:
  uint8_t NewBoundariesStyle() const override { return 1; }
};
class TSClass_SubLayersG1Layers : public TSClass_SubLayerAreaSettings {
  STAVIX_CLASS(TSClass_SubLayersG1Layers, TSClass_SubLayerAreaSettings)
 protected:
  uint8_t NewSidesStyle() const override { return 1; }
};
class TSClass_SubLayersG3Layers : public TSClass_SubLayerAreaSettings {
  STAVIX_CLASS(TSClass_SubLayersG3Layers, TSClass_SubLayerAreaSettings)
};
class TSClass_SubLayersR1Layers : public TSClass_SubLayerAreaSettings {
  STAVIX_CLASS(TSClass_SubLayersR1Layers, TSClass_SubLayerAreaSettings)
};
class TSClass_SubLayersZ1Layers : public TSClass_SubLayerAreaSettings {
  STAVIX_CLASS(TSClass_SubLayersZ1Layers, TSClass_SubLayerAreaSettings)
 protected:
  uint8_t NewBoundariesStyle() const override { return 1; }
};

// The items shared by the two symbol schemes (components drawn as
// symbols): 1 DrawSymbols (true), 2 SymbolSignOutLine (first main sign 1,
// transparent colours), 3 XWide (40), 4 YWide (40), 5 XOffset from the
// middle of the column (80 for DORA, 0 for Z1).
class TSClass_SubLayerSymbolSettings : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayerSymbolSettings, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  bool DrawSymbols() const { return GetPVBoolean(1); }
  void SetDrawSymbols(bool v) { SetPVBoolean(1, v); }
  TSClass_SignOutLine* SymbolSignOutLine() const;
  // The editor shows the fill and outline of the symbols.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  // The editor tree shows the same.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
  int16_t XWide() const { return GetPVInt16(3); }
  void SetXWide(int16_t v) { SetPVInt16(3, v); }
  int16_t YWide() const { return GetPVInt16(4); }
  void SetYWide(int16_t v) { SetPVInt16(4, v); }
  int16_t XOffset() const { return GetPVInt16(5); }
  void SetXOffset(int16_t v) { SetPVInt16(5, v); }

 protected:
  virtual int16_t NewXOffset() const { return 0; }
};

class TSClass_SubLayersDORASymbols : public TSClass_SubLayerSymbolSettings {
  STAVIX_CLASS(TSClass_SubLayersDORASymbols, TSClass_SubLayerSymbolSettings)
 protected:
  int16_t NewXOffset() const override { return 80; }
};
class TSClass_SubLayersZ1Symbols : public TSClass_SubLayerSymbolSettings {
  STAVIX_CLASS(TSClass_SubLayersZ1Symbols, TSClass_SubLayerSymbolSettings)
};

// Interbedding of "BOZORIDO" objects: 1 MaxAnzahl (3), 2 MinProzent (10),
// 3 MinBlockHeight (200).
class TSClass_SubLayersZORIDOParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersZORIDOParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  uint8_t MaxAnzahl() const { return GetPVByte(1); }
  void SetMaxAnzahl(uint8_t v) { SetPVByte(1, v); }
  uint8_t MinProzent() const { return GetPVByte(2); }
  void SetMinProzent(uint8_t v) { SetPVByte(2, v); }
  uint16_t MinBlockHeight() const { return GetPVWord16(3); }
  void SetMinBlockHeight(uint16_t v) { SetPVWord16(3, v); }
};

// Lines of "BOZORIDO" layers: 1 Wechselfolge (dotted), 2 Abfolge (none),
// 3 Mischgestein (dotted).
class TSClass_SubLayersZORIDOLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersZORIDOLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_Line* Wechselfolge() const;
  TSClass_Line* Abfolge() const;
  TSClass_Line* Mischgestein() const;
};

// 1 SubLayersZORIDOParams, 2 SubLayersZORIDOLines (sort id 1).
class TSClass_SubLayersZORIDO : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersZORIDO, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_SubLayersZORIDOParams* SubLayersZORIDOParams() const { return GetChild<TSClass_SubLayersZORIDOParams>(1); }
  TSClass_SubLayersZORIDOLines* SubLayersZORIDOLines() const { return GetChild<TSClass_SubLayersZORIDOLines>(2); }
};

// Interbedding of "G1BORLOG" objects: 1 MaxAnzahl (3), 2 MinBlockHeight (200).
class TSClass_SubLayersG1InterbeddingParams : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersG1InterbeddingParams, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  uint8_t MaxAnzahl() const { return GetPVByte(1); }
  void SetMaxAnzahl(uint8_t v) { SetPVByte(1, v); }
  uint16_t MinBlockHeight() const { return GetPVWord16(2); }
  void SetMinBlockHeight(uint16_t v) { SetPVWord16(2, v); }
};

// 1 Wechselfolge (dotted): the line of all three kinds of G1 layers.
class TSClass_SubLayersG1InterbeddingLines : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersG1InterbeddingLines, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_Line* Wechselfolge() const;
};

// 1 SubLayersG1InterbeddingParams, 2 SubLayersG1InterbeddingLines (sort id 1).
class TSClass_SubLayersG1Interbedding : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersG1Interbedding, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;

  TSClass_SubLayersG1InterbeddingParams* SubLayersG1InterbeddingParams() const {
    return GetChild<TSClass_SubLayersG1InterbeddingParams>(1);
  }
  TSClass_SubLayersG1InterbeddingLines* SubLayersG1InterbeddingLines() const {
    return GetChild<TSClass_SubLayersG1InterbeddingLines>(2);
  }
};

// The scheme containers.
class TSClass_SubLayersDORA : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersDORA, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SubLayersDORASymbols* SubLayersDORASymbols() const { return GetChild<TSClass_SubLayersDORASymbols>(1); }
  TSClass_SubLayersDORALayers* SubLayersDORALayers() const { return GetChild<TSClass_SubLayersDORALayers>(2); }
};
class TSClass_SubLayersG1 : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersG1, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SubLayersG1Layers* SubLayersG1Layers() const { return GetChild<TSClass_SubLayersG1Layers>(1); }
  TSClass_SubLayersG1Interbedding* SubLayersG1Interbedding() const {
    return GetChild<TSClass_SubLayersG1Interbedding>(2);
  }
};
class TSClass_SubLayersG3 : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersG3, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SubLayersG3Layers* SubLayersG3Layers() const { return GetChild<TSClass_SubLayersG3Layers>(1); }
};
class TSClass_SubLayersR1 : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersR1, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SubLayersR1Layers* SubLayersR1Layers() const { return GetChild<TSClass_SubLayersR1Layers>(1); }
};
class TSClass_SubLayersZ1 : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayersZ1, TS_Stavix)
 public:
  void InitProperties() override;
  TSClass_SubLayersZ1Symbols* SubLayersZ1Symbols() const { return GetChild<TSClass_SubLayersZ1Symbols>(1); }
  TSClass_SubLayersZ1Layers* SubLayersZ1Layers() const { return GetChild<TSClass_SubLayersZ1Layers>(2); }
};

// The sub-layer schemes of a log: 1 DrawSubLayers (false), 2 ConfigType
// (slcft_empty), 3 SubLayersDORA, 4 SubLayersZORIDO, 5 SubLayersG1,
// 6 SubLayersG3, 7 SubLayersR1, 8 SubLayersZ1.
class TSClass_SubLayers : public TS_Stavix {
  STAVIX_CLASS(TSClass_SubLayers, TS_Stavix)
 public:
  void InitProperties() override;
  // "Interbedding / Components".
  String GetUserClassName() const override;

  bool DrawSubLayers() const { return GetPVBoolean(1); }
  void SetDrawSubLayers(bool v) { SetPVBoolean(1, v); }
  TSubLayerConfigType ConfigType() const { return TSubLayerConfigType(GetPVByte(2)); }
  void SetConfigType(TSubLayerConfigType v) { SetPVByte(2, uint8_t(v)); }
  TSClass_SubLayersDORA* SubLayersDORA() const { return GetChild<TSClass_SubLayersDORA>(3); }
  TSClass_SubLayersZORIDO* SubLayersZORIDO() const { return GetChild<TSClass_SubLayersZORIDO>(4); }
  TSClass_SubLayersG1* SubLayersG1() const { return GetChild<TSClass_SubLayersG1>(5); }
  TSClass_SubLayersG3* SubLayersG3() const { return GetChild<TSClass_SubLayersG3>(6); }
  TSClass_SubLayersR1* SubLayersR1() const { return GetChild<TSClass_SubLayersR1>(7); }
  TSClass_SubLayersZ1* SubLayersZ1() const { return GetChild<TSClass_SubLayersZ1>(8); }

  // Sets ConfigType from an object-type descriptor (letters compared
  // without case); an unknown or empty descriptor gives slcft_empty.
  void SetConfigTypeByDesc(StringView aDesc);
  // Sets ConfigType as SetConfigTypeByDesc does and returns it.
  TSubLayerConfigType GetConfigTypeByDesc(StringView aDesc);
  // Fills the editor's scheme list: an empty first line, then one line
  // "name [descriptor]" per listed object type the definitions hold. Returns
  // the line of the current scheme (the later one when two share it), 0
  // when none. Without definitions only the empty line is added.
  int32_t GetConfigTypeList(std::vector<String>& aList, const TSClass_ObjectTypeDefinitions* definitions) const;

  // The area and symbol settings of the active scheme; nullptr when the
  // scheme has none.
  TSClass_SubLayerAreaSettings* AreaSettings() const;
  TSClass_SubLayerSymbolSettings* SymbolSettings() const;
  bool DrawAreaComponents() const;
  int32_t AreaXOffset() const;
  TSClass_LayerBorders* AreaLayerBorders() const;
  bool DrawSymbolComponents() const;
  TSClass_SignOutLine* SymbolSignOutLine() const;
  int32_t SymbolXOffset() const;
  int32_t SymbolXWide() const;
  int32_t SymbolYWide() const;

  // The children the editor shows for the active scheme.
  std::vector<TS_Stavix*> EditorChildNodes() const;
  // The editor tree shows the same.
  std::vector<TS_Stavix*> TreeViewUI_ChildNodes() const;
  void TreeViewUI_CreateChildNodes() override;
};

// The scheme of an object-type descriptor (letters compared without case).
TSubLayerConfigType SubLayerConfigTypeOfDesc(StringView aDesc);

// Registers the classes of the sub-layer schemes (once).
void AddLogSubLayersClasses();

}  // namespace stavix
