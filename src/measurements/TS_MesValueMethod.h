// A measurement value method: a numbered analysis method with its DIN, EN
// and ISO designations, to which a measured value can refer.
#pragma once

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

class TSClass_MesValueMethod : public TS_Stavix {
  STAVIX_CLASS(TSClass_MesValueMethod, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(8504); }
  String GetUserClassName() const override { return Name(); }
  int32_t GetClassImageIndex() const override { return 132; }
  Variant GetSortValue() const override { return Variant::FromString(Name()); }
  // A new method of a list takes the largest number of the list plus 1.
  void AfterAddCollectionItem() override;

  int32_t Ident() const { return GetPVInt32(1); }
  void SetIdent(int32_t v) { SetPVInt32(1, v); }
  String Name() const { return GetPVString(2); }
  void SetName(const String& v) { SetPVString(2, v); }
  String DIN() const { return GetPVString(3); }
  void SetDIN(const String& v) { SetPVString(3, v); }
  String EU() const { return GetPVString(4); }
  void SetEU(const String& v) { SetPVString(4, v); }
  String ISO() const { return GetPVString(5); }
  void SetISO(const String& v) { SetPVString(5, v); }
  String Comment() const { return GetPVString(6); }
  void SetComment(const String& v) { SetPVString(6, v); }

  // The name, followed by "[DIN]" when there is a DIN designation and the
  // name does not mention DIN itself.
  String GetNameWithDIN() const;
  // False with the message in the validation record; a method outside a
  // list, or sharing its number only with methods of the same name, is
  // judged by its name alone.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

}  // namespace stavix
