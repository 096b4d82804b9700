/*
 * Hands the class descriptions of the dictionary area to the implemented classes under a once
 * flag, so repeated or simultaneous start-up calls run the list to its end a single time, before
 * the service classes and message tables follow.
 */
#include "dictionaries/DictionaryClasses.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "service/ServiceClasses.h"

namespace stavix {

void AddDictionaryClasses() {
  static std::once_flag once;
  // A second thread arriving here waits until the whole list is added, so no caller goes on with
  // half of it. If an addition throws, the flag stays unset and the next call starts again from
  // the first class.
  std::call_once(once, [] {
    for (const TS_ClassInfo* c : {
             &TSClass_Dictionary::StaticClassInfo(),
             &TSClass_DictionaryDescription::StaticClassInfo(),
             &TSClass_DictionaryCodes::StaticClassInfo(),
             &TSClass_DictionaryCode::StaticClassInfo(),
             &TSClass_DictionaryCodeDefs::StaticClassInfo(),
             &TSClass_DictionaryCodeDef::StaticClassInfo(),
             &TSClass_DictionaryCodeSign::StaticClassInfo(),
             &TSClass_DictionaryCodeGraphic::StaticClassInfo(),
             &TSClass_DictionaryCodeGrammar::StaticClassInfo(),
             &TSClass_DictionaryCodeTypes::StaticClassInfo(),
             &TSClass_DictionaryParams::StaticClassInfo(),
             &TSClass_DictionaryParam::StaticClassInfo(),
             &TSClass_DictionaryParamDefs::StaticClassInfo(),
             &TSClass_DictionaryParamDef::StaticClassInfo(),
             &TSClass_DictionaryTypeParams::StaticClassInfo(),
             &TSClass_DictionaryTypeParam::StaticClassInfo(),
             &TSClass_DictionaryTree::StaticClassInfo(),
             &TSClass_DictionaryTreeNodes::StaticClassInfo(),
             &TSClass_DictionaryTreeNode::StaticClassInfo(),
             &TSClass_DictionaryRegistration::StaticClassInfo(),
             &TSClass_DictionaryRegistrationItems::StaticClassInfo(),
             &TSClass_DictionaryRegistrationItem::StaticClassInfo(),
         })
      AddImplementedClass(*c);
  });
  // These two stand outside the once flag: they run on every call, after the class list is
  // complete.
  InitServiceClasses();
  EnsureMessageTablesLoaded();
}

}  // namespace stavix
