#include "dictionaries/DictionaryRegistrationServices.h"

#include <vector>

#include "core/StavixMessages.h"
#include "core/StavixTypes.h"
#include "core/Variant.h"
#include "dictionaries/DictionaryCutServices.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "model/ModelServices.h"
#include "projectstore/PJO_Database.h"
#include "projectstore/TS_DatabaseProject.h"

namespace stavix {

namespace {

// The dictionary of a descriptor as the model sees it: a registered one is
// loaded on first use; an unregistered one only when it is loaded already
// (in-memory dictionaries), never one of the "$" dictionaries.
TSClass_Dictionary* ResolveDictionary(TSClass_DictionaryRegistration& registration, const String& descriptor) {
  if (descriptor.empty()) return nullptr;
  if (registration.HasRegistrationItem(descriptor)) return registration.LoadDictionary(descriptor, nullptr);
  return descriptor[0] == u'$' ? nullptr : registration.GetDictionaryByDescriptor(descriptor);
}

// The break percentage of the dictionary's parameters: "$TRNUMBP" in the
// default language, 60 when it holds no number.
int32_t BreakProzent(const TSClass_Dictionary& dictionary) {
  int64_t value = 0;
  const String content = dictionary.GetParams()->GetParamContent(u"$TRNUMBP", 0);
  if (!TryStrToInt64(content, value) || value < INT32_MIN || value > INT32_MAX) return 60;
  return int32_t(value);
}

TSClass_DictionaryRegistration* AsRegistration(TS_Stavix& object) {
  return object.Is<TSClass_DictionaryRegistration>() ? static_cast<TSClass_DictionaryRegistration*>(&object) : nullptr;
}

}  // namespace

void RegisterDictionaryRegistrationServices() {
  TModelServices& m = ModelServices();
  m.GetDictionary = [](const String& descriptor) -> TS_Stavix* {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    return r ? ResolveDictionary(*r, descriptor) : nullptr;
  };
  m.DictionaryUsable = [](const String& descriptor) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    return r && r->CanUseDictionary(descriptor);
  };
  m.DictionaryLongTexts = [](const String& descriptor) {
    std::vector<String> texts;
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    TSClass_Dictionary* d = r ? ResolveDictionary(*r, descriptor) : nullptr;
    if (!d) return texts;
    TDictionaryLongList list;
    d->GetDefaultLongs(list, dicblo_DefineListLanguage, nullptr, DataInputLanguage());
    texts.reserve(list.size());
    for (auto& [text, code] : list) texts.push_back(std::move(text));
    return texts;
  };
  m.DictionaryRecodes = [](const String& descriptor) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    TSClass_Dictionary* d = r ? ResolveDictionary(*r, descriptor) : nullptr;
    return d && d->GetDescription()->UseRecode();
  };
  m.IsSEP3Dictionary = [](const String& descriptor) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    return r && r->IsSEP3Dictionary(descriptor);
  };
  m.DictionaryBreakProz = [](const String& descriptor, int32_t& breakProz) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    if (!r || !r->HasRegistrationItem(descriptor)) return false;
    TSClass_Dictionary* d = r->LoadDictionary(descriptor, nullptr);
    if (!d) return false;
    breakProz = BreakProzent(*d);
    return true;
  };
  // The project store: a dictionary as it loads for a project database, and
  // the reload of an object type's database dictionary after a save. The
  // registration serialises database loads and keeps a replaced dictionary
  // while requests may still read it.
  PJO_InventoryServices().DictionaryCodesOfType = [](TPJO_Database& db, const String& dictionary, int32_t codeType,
                                                     std::vector<String>& codes) {
    TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration();
    if (!r || dictionary.empty()) return false;
    TSClass_Dictionary* d = nullptr;
    if (r->HasRegistrationItem(dictionary))
      d = r->LoadDictionary(dictionary, &db);
    else if (dictionary[0] != u'$')
      d = r->GetDictionaryByDescriptor(dictionary);
    if (!d) return false;
    d->TYPES_GetCodesByTypeList(0, {IntToStr(codeType)}, codes, true);
    return true;
  };
  DatabaseProjectServices().ReloadObjectTypeDictionary = [](TPJO_Database& db, const String& objectType) {
    if (TSClass_DictionaryRegistration* r = GlobalDictionaryRegistration())
      r->CheckReLoadDBLocTypeDictionary(objectType, &db);
  };
  // The registration of a definitions holder.
  m.CreateDictionaryRegistration = [](TS_Stavix* parent) -> StavixPtr<TS_Stavix> {
    auto r = TS_Stavix::CreateRoot<TSClass_DictionaryRegistration>();
    r->ParentStavix = parent;
    return r;
  };
  m.LoadDictionaryRegistration = [](TS_Stavix& registration, const std::string& fileName) {
    registration.LoadStavixClassFromFile(fileName, true);
  };
  m.ClearDictionaryRegistration = [](TS_Stavix& registration) {
    if (TSClass_DictionaryRegistration* r = AsRegistration(registration))
      r->RegistrationItems()->FreeAll();
    else
      registration.FreeAll();
  };
}

}  // namespace stavix
