#pragma once
// The frame around a text output: margins that widen the text's rectangle,
// the separator line between the lines of a multi-line text and the border
// drawn around the frame rectangle (a line of style 0 draws nothing).
#include <cstdint>

#include "core/TS_OBJ.h"
#include "graphics/TS_Line.h"

namespace stavix {

class TSClass_TextFrame : public TS_Stavix {
  STAVIX_CLASS(TSClass_TextFrame, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 31; }
  uint16_t GetClassChangeMsg() const override { return 201; }

  TSClass_Line* TextLine() const { return GetChild<TSClass_Line>(1); }
  TSClass_Line* TextBorder() const { return GetChild<TSClass_Line>(2); }
  // Margins in the text's page units.
  uint16_t TopMargin() const { return GetPVWord16(3); }
  void SetTopMargin(uint16_t v) { SetPVWord16(3, v); }
  uint16_t BottomMargin() const { return GetPVWord16(4); }
  void SetBottomMargin(uint16_t v) { SetPVWord16(4, v); }
  uint16_t LeftMargin() const { return GetPVWord16(5); }
  void SetLeftMargin(uint16_t v) { SetPVWord16(5, v); }
  uint16_t RightMargin() const { return GetPVWord16(6); }
  void SetRightMargin(uint16_t v) { SetPVWord16(6, v); }
  void SetMargins(uint16_t Left, uint16_t Top, uint16_t Right, uint16_t Bottom);
};

// Registers the class of the text frame (once).
void AddTextFrameClasses();

}  // namespace stavix
