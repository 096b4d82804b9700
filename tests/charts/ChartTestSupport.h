#pragma once
// What the chart tests share: the registry with the chart classes and a
// binary-stream round trip of a settings object.
#include "charts/TS_Charts.h"
#include "core/StavixMessages.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_OBJ.h"

namespace stavix::charttest {

inline void RegisterChartClasses() {
  EnsureMessageTablesLoaded();
  RegisterAllClassTables();
  AddChartClasses();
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

}  // namespace stavix::charttest
