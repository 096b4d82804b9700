// The display units of a numeric field (a measurement parameter): per view
// the unit symbol in which values are shown, the display format, a default
// value and the unit systems in which the view applies.
#pragma once

#include "core/StavixMessages.h"
#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_FieldDef;
class TSClass_StringList;
class TTS_ValidInfo;

class TSClass_ParameterView : public TS_Stavix {
  STAVIX_CLASS(TSClass_ParameterView, TS_Stavix)
 public:
  void InitProperties() override;
  // The unit symbol, "Display unit" when empty.
  String GetUserClassName() const override;
  // A new view of a field takes the field's first unit symbol not yet used.
  void AfterUserAddCollectionItem() override;

  String UnitSymbol() const { return GetPVString(1); }
  void SetUnitSymbol(const String& v) { SetPVString(1, v); }
  String Format() const { return GetPVString(2); }
  void SetFormat(const String& v) { SetPVString(2, v); }
  String DefaultValue() const { return GetPVString(3); }
  void SetDefaultValue(const String& v) { SetPVString(3, v); }
  // The GUIDs of the unit systems in which this view applies.
  TSClass_StringList* UnitSystems() const;

  // Empty symbol: 8400; inside a field definition every symbol once (8380
  // naming the repeated one); outside a field definition invalid.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
  // Length and decimals of the format: 20 and 4 when empty; otherwise the
  // integers before and after the first "." (EConvertError when either is none).
  void PrepareLenDec(int& aLen, int& aDec) const;

 private:
  TSClass_FieldDef* OwningFieldDef() const;
};

class TSClass_ParameterViews : public TS_Stavix {
  STAVIX_CLASS(TSClass_ParameterViews, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override { return GetMessage(8354); }
  // A view is added only to a field definition with a free unit symbol.
  bool BeforeUserAddCollectionItem() override;

  TSClass_ParameterView* View(int index) const;
  // The unit catalogue converts the unit into the symbol of every view.
  bool IsConvertable(const String& aSourceUnit) const;
  // No view lists the unit system (case ignored).
  bool IsUnitSystemAvailable(const String& aGUID) const;

  // The unit-system handling of field definitions calls these; the views
  // answer no view and the basic unit, and stay unchanged.
  TSClass_ParameterView* GetByUnitSystemGUID(const String& aGUID) const;
  String GetUnitSymbolByUnitSystemGUID(const String& aGUID) const;
  void GetSymbolList(std::vector<String>& aList) const { (void)aList; }
  void DeleteUnitSystem(const String& aGUID) { (void)aGUID; }
  void SetUnitSystem(const String& aUnitSymbol, const String& aUnitSystemGUID) {
    (void)aUnitSymbol, (void)aUnitSystemGUID;
  }
};

}  // namespace stavix
