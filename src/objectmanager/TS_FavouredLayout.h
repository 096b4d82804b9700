// A favoured layout: a layout file (with the root macro "$%STAVIXROOT$"
// for the program-data folder), an entry of it and the start-layout flag.
#pragma once

#include "core/TS_OBJ.h"

namespace stavix {

// The root macro of layout file names: the program-data folder.
inline constexpr const char16_t* kStavixRootMacro = u"$%STAVIXROOT$";

class TSClass_FavouredLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredLayout, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(7816); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;

  String FavLayoutFile() const { return GetPVString(1); }
  void SetFavLayoutFile(const String& v) { SetPVString(1, v); }
  String FavLayoutName() const { return GetPVString(2); }
  void SetFavLayoutName(const String& v) { SetPVString(2, v); }
  bool IsStartLayout() const { return GetPVBoolean(3); }
  void SetIsStartLayout(bool v) { SetPVBoolean(3, v); }
  // The file name with every root macro (case ignored) expanded.
  String FavLayoutFileName() const;
  // The file name, or "<name>|<file name>" for an entry of the file.
  String GetCOMParameter() const;
};

}  // namespace stavix
