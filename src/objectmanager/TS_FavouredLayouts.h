// A list of favoured layouts, one of them the start layout.
#pragma once

#include "core/TS_OBJ.h"
#include "objectmanager/TS_FavouredLayout.h"

namespace stavix {

class TSClass_FavouredLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_FavouredLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_FavouredLayout* Layout(int index) const;
  TSClass_FavouredLayout* AddLayout(const String& file, const String& name, bool isStart);
  // File and name of every entry in upper case, concatenated.
  String GetFullIdent() const;
  // The first marked entry, else the first entry; none for an empty list.
  TSClass_FavouredLayout* FindStartLayout() const;
  // The first entry whose COM parameter equals the text (case ignored).
  TSClass_FavouredLayout* HasLayout(const String& comParameter) const;
};

}  // namespace stavix
