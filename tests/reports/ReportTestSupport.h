#pragma once
// Class registration and stream round trips shared by the report tests.
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
#include "core/TS_Property.h"
#include "reports/TS_ReportCols.h"
#include "reports/TS_Reports.h"

namespace stavix::reporttest {

inline void RegisterReportClasses() {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddReportClasses();
}

// The object written to a binary stream and read into a new root object.
template <class T>
StavixPtr<T> StreamRoundTrip(T& source) {
  TStavixStream s;
  source.SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<T>();
  back->LoadStavixClassFromStream(s);
  return back;
}

// The object written as class XML and read into a new root object.
template <class T>
StavixPtr<T> XmlRoundTrip(T& source) {
  auto back = TS_Stavix::CreateRoot<T>();
  back->LoadFromClassXMLString(source.SaveToClassXMLString());
  return back;
}

// Sets a property of an object read as a stored tree (a settings class of
// another unit), declaring it first when the object has none.
template <class P>
void SetStoredProperty(TS_Stavix& object, uint8_t ident, const Variant& value) {
  if (!object.GetProperty(ident)) object.InitProperty<P>(ident);
  object.SetPropertyValue(ident, value);
}

// A grid cell that records what a column's design and link computation did.
class RecordingCell : public IReportDesignCell {
 public:
  explicit RecordingCell(String text = String()) : text_(std::move(text)) {}
  String Text() const override { return text_; }
  void SetText(const String& t) override { text_ = t; }
  void ApplyConditionCellDesign(const TSClass_SReportCellDesign& design) override { Applied.push_back(&design); }
  void SetTrueLink(bool has, int32_t color) override {
    HasTrueLink = has;
    TrueLinkColor = color;
    ++TrueLinkResets;
  }
  void SetSLLinkParams(const TSLLinkParams& p) override { LinkParams = p; HasLinkParams = true; }
  void RemoveSLLinkParams() override { HasLinkParams = false; }

  std::vector<const TSClass_SReportCellDesign*> Applied;
  bool HasTrueLink = true;  // set so that a reset shows
  int32_t TrueLinkColor = -1;
  int TrueLinkResets = 0;
  bool HasLinkParams = false;
  TSLLinkParams LinkParams;

 private:
  String text_;
};

}  // namespace stavix::reporttest
