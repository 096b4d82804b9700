#pragma once
// The DIN 4022 layer-description sheet: the layer description of one
// borehole printed on the fixed form (a header and five layer blocks per A4
// portrait page, world units of 0.1 mm), drawn straight on the printer page.
// The sheet reads the location through IDIN4022Location; the object class
// TSClass_StavixObjectDIN4022 prints its own layer table with it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "objects/TS_LayerPictures.h"
#include "objects/TS_StavixObject.h"

namespace stavix {

class IOutputPrinter;
class TSClass_Record;
class TSClass_Table;
class TSClass_TableStructure;
class TSJPGImage;
class TWO_System;
namespace gfx {
class DeviceContext;
}

// The user settings of the sheet (section "DIN4022" of the registry
// settings), with their ranges applied.
struct TDIN4022Settings {
  int32_t FontSize = 8;
  int32_t DepthDecimals = 2;
  bool DrawLogo = false;
  String LogoFileName;
  bool DrawComments = true;
  bool DrawLevelText = false;
  String LevelText;
  bool DrawPageText = false;
  String PageText;
  String ProjectText = u"Projekt: $Projekt$";
  String LocationText = u"Bohrung: $Longname$";
  static TDIN4022Settings Read();
};

// One sample of a layer as the sheet lists it.
struct TDIN4022Sample {
  String Kind;
  String Number;
  String Depth;  // empty: none
};

// What the sheet reads of the location; the layers are counted from 0 in
// the order of the layer table with its sub-layers.
class IDIN4022Location {
 public:
  virtual ~IDIN4022Location() = default;
  virtual String ObjectTypeDescriptor() = 0;
  // The layer version of an interpretation group; empty without one.
  virtual String LayerVersionOfGroup(const String& Group) = 0;
  virtual bool IsDINFormTable(const String& Desc) = 0;
  // Opens the layer table of the descriptor; false without its structure.
  virtual bool OpenLayerTable(const String& Desc) = 0;
  virtual int LayerCount() = 0;
  virtual bool DepthNumbered() = 0;
  virtual uint8_t TableLanguageID() = 0;
  virtual bool IsSubLayer(int Layer) = 0;
  // The depth range of a main layer of a depth-numbered table.
  virtual void MainFromTo(int Layer, double& From, double& To) = 0;
  virtual double DepthTo(int Layer) = 0;
  virtual String TranslateLayer(int Layer, const String& Macro, bool LineBreaks) = 0;
  virtual String LayerField(int Layer, const String& Field) = 0;
  virtual String LayerSpecialText(int Layer, uint8_t Code, uint8_t LanguageID) = 0;
  // The samples of the depth range; false without a sample list.
  virtual bool Samples(double From, double To, std::vector<TDIN4022Sample>& List) = 0;
  // The readings of the table "S3GRUNDW", and the groundwater pictures of a table.
  virtual std::vector<TSVO_GWaterPic> GroundwaterSEP3() = 0;
  virtual std::vector<TSVO_GWaterPic> GroundwaterOfTable(const String& Desc) = 0;
  virtual String TranslateGeneral(const String& Macro, bool LineBreaks) = 0;
  virtual String GeneralField(const String& Field) = 0;
};

// The adapter over a loaded location object.
std::unique_ptr<IDIN4022Location> MakeDIN4022Location(TSClass_StavixObject& Location);

// The samples of a sample list as the sheet lists them: the first primary
// sign field (the kind), field 5 (the number) and field 4 (the depth, with 2
// decimals and the user's decimal separator; empty when not filled).
std::vector<TDIN4022Sample> DIN4022SampleList(const TSClass_Table& SampleList);

// The table kind of a layer table descriptor: 2 "SNHYSV1", 3 "S3SCHDAT" and
// "GSASCHS3", 1 all others (case ignored).
int DIN4022TableKind(StringView Desc);

class TDIN4022Sheet {
 public:
  TDIN4022Sheet(IDIN4022Location& Location, TDIN4022Settings Settings)
      : loc_(Location), settings_(std::move(Settings)) {}
  // Prints the sheet of the layer table FormTabDesc: BegPage 0 from the
  // first page, EndPage 0 to the last, PageCopies copies. Stops at the start
  // of a page when Abort is set.
  void Print(const String& FormTabDesc, IOutputPrinter& Printer, int32_t BegPage, int32_t EndPage,
             int32_t PageCopies, const std::atomic<bool>* Abort);
  // Draws one block of a layer; BisProb and BisBemerk carry the sample and
  // remark lines still to come (0 at the start, -1 when exhausted). True
  // when both are exhausted.
  bool DrawLayer(gfx::DeviceContext& DC, const TWO_System& World, int Layer, bool IsSubSchicht, double ActLG,
                 double ActHG, const std::vector<TDIN4022Sample>* LayerSamples, uint8_t LanguageID,
                 int32_t BlockNumber, int32_t& BisProb, int32_t& BisBemerk, bool DrawLines);
  // The layer table the blocks are drawn from (its descriptor gives the
  // table kind and the groundwater source); Print sets it itself.
  void SetLayerTable(const String& Desc) { tableDesc_ = Desc; }
  // The header, the frame and the column-header block of a page.
  void DrawPage(gfx::DeviceContext& DC, const TWO_System& World, int32_t PageNumber);
  void DrawBlockGrid(gfx::DeviceContext& DC, const TWO_System& World, int32_t BlockNumber);
  // The remark text of a layer (remarks macro, groundwater lines, special
  // text in the language LanguageID).
  String RemarkText(int Layer, int Kind, bool IsSubSchicht, double ActHG, double ActLG, uint8_t LanguageID);
  // The pages started by the last print.
  int32_t PagesPrinted = 0;

 private:
  IDIN4022Location& loc_;
  TDIN4022Settings settings_;
  String tableDesc_;
  std::shared_ptr<TSJPGImage> logo_;
};

// The location object that prints the sheet of its layer table.
class TSClass_StavixObjectDIN4022 : public TSClass_StavixObject {
  STAVIX_CLASS(TSClass_StavixObjectDIN4022, TSClass_StavixObject)
 public:
  void DIN4022_Print(const String& FormTabDesc, IOutputPrinter& StavixPrinter, int32_t BegPage, int32_t EndPage,
                     int32_t PageCopies);
  // Draws block BlockNumber of the layer record Layer of the table with the
  // structure LayerStructure, with its samples LayerSampleTable (none: no
  // sample list); BisProb and BisBemerk carry the sample and remark lines
  // still to come (0 at the start of the layer, -1 when exhausted). True
  // when both are exhausted. FontSize outside 6 to 8 draws in size 8,
  // DepthDecimals outside 0 to 5 with 2 decimals.
  bool DIN4022_DrawLayer(gfx::DeviceContext& DrawDC, const TWO_System& World, TSClass_Record& Layer,
                         TSClass_TableStructure& LayerStructure, bool IsSubSchicht, double ActLG, double ActHG,
                         const TSClass_Table* LayerSampleTable, uint8_t LanguageID, int32_t BlockNumber,
                         int32_t FontSize, int32_t DepthDecimals, int32_t& BisProb, int32_t& BisBemerk,
                         bool DrawLines);
};

// Registers the class and the sheet printer of the graphic output (once).
void AddDIN4022Classes();

}  // namespace stavix
