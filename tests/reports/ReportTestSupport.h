#pragma once
// Class registration and stream round trips shared by the report tests.
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"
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

}  // namespace stavix::reporttest
