// Small tables and stand-ins shared by the model tests.
#pragma once

#include <initializer_list>

#include "core/TS_ClassRegistry.h"
#include "model/TS_Table.h"

namespace stavix::testing_model {

// A table of the given descriptor and kind with the named fields (type
// letter after the separator, "C" when none; numbers with 2 decimals).
inline StavixPtr<TSClass_Table> MakeTestTable(const char16_t* desc, int kind,
                                              std::initializer_list<const char16_t*> fields,
                                              char16_t typeSeparator = u':') {
  auto t = TS_Stavix::CreateRoot<TSClass_Table>();
  t->TableStructure()->Description()->SetTab_Desc(desc);
  t->TableStructure()->Description()->SetTab_Type(kind);
  for (String f : fields) {
    String type = u"C";
    size_t p = f.rfind(typeSeparator);
    if (p != String::npos) {
      type = f.substr(p + 1);
      f.resize(p);
    }
    t->FieldDefs()->AddField(f, type, 20, type == u"N" ? 2 : 0);
  }
  return t;
}

// A stand-in for a dictionary code of the dictionaries area: a class derived
// from the registered code class, with the code text as property 1 and its
// input categories as property 9.
class TestDictionaryCode : public TS_Stavix {
 public:
  void InitProperties() override {
    TS_Stavix::InitProperties();
    InitProperty<TS_PropertyString>(1);
    InitProperty<TS_PropertyString>(9);
  }
};

inline const TS_ClassInfo& TestDictionaryCodeInfo() {
  static const TS_ClassInfo info{u"TestDictionaryCode", GetStavixClass(736),
                                 []() -> TS_Stavix* { return new TestDictionaryCode(); }, 0};
  return info;
}

}  // namespace stavix::testing_model
