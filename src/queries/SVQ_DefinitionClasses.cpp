/*
 * Registers the classes that make up a layer query's definitions with the class registry. The
 * function has the dictionary classes added first and then passes the class info of each listed
 * type to AddImplementedClass. Once it has succeeded, further calls change nothing, so several
 * start-up paths may call it. The collections of layers, packets and sequences are added by
 * AddLayerQueryEditingClasses instead.
 */
#include "queries/SVQ_DefinitionClasses.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"
#include "dictionaries/DictionaryClasses.h"
#include "queries/TS_SVQ_Clausel.h"
#include "queries/TS_SVQ_Clausels.h"
#include "queries/TS_SVQ_Folge.h"
#include "queries/TS_SVQ_Layer.h"
#include "queries/TS_SVQ_Paket.h"

namespace stavix {

void AddLayerQueryDefinitionClasses() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished, so the classes are there on return.
  // An exception leaves the flag unset, and the next call starts again from the dictionary
  // classes.
  std::call_once(once, [] {
    AddDictionaryClasses();
    for (const TS_ClassInfo* cls : {&TSClass_SVQ_SearchDef::StaticClassInfo(),
                                    &TSClass_SVQ_ClauselTreePos::StaticClassInfo(),
                                    &TSClass_SVQ_ClauselTransition::StaticClassInfo(),
                                    &TSClass_SVQ_ClauselAttributes::StaticClassInfo(),
                                    &TSClass_SVQ_Clausel::StaticClassInfo(),
                                    &TSClass_SVQ_Clausels::StaticClassInfo(),
                                    &TSClass_SVQ_LayerSearch::StaticClassInfo(),
                                    &TSClass_SVQ_GroundWater::StaticClassInfo(),
                                    &TSClass_SVQ_ResultParams::StaticClassInfo(),
                                    &TSClass_SVQ_Layer::StaticClassInfo(),
                                    &TSClass_SVQ_PaketThickness::StaticClassInfo(),
                                    &TSClass_SVQ_PaketGeneral::StaticClassInfo(),
                                    &TSClass_SVQ_Stockwerk::StaticClassInfo(),
                                    &TSClass_SVQ_Paket::StaticClassInfo(),
                                    &TSClass_SVQ_FolgeDepth::StaticClassInfo(),
                                    &TSClass_SVQ_Folge::StaticClassInfo()})
      AddImplementedClass(*cls);
  });
}

}  // namespace stavix
