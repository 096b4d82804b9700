#pragma once
// A settings object written and read back through the binary stream or the
// class XML, as a layout file stores it.
#include "core/StavixStream.h"
#include "core/TS_OBJ.h"

namespace stavix {

template <class C>
StavixPtr<C> StreamRoundTrip(C& source) {
  TStavixStream s;
  source.SaveStavixClassToStream(s);
  s.SetPosition(0);
  auto back = TS_Stavix::CreateRoot<C>();
  back->LoadStavixClassFromStream(s);
  return back;
}

template <class C>
StavixPtr<C> XmlRoundTrip(C& source) {
  auto back = TS_Stavix::CreateRoot<C>();
  back->LoadFromClassXMLString(source.SaveToClassXMLString());
  return back;
}

}  // namespace stavix
