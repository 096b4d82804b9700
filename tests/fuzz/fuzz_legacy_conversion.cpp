// Feeds arbitrary bytes to the conversions of the previous generation's
// files, the kind chosen by the first byte: the loaders of the current
// classes that hand a legacy stream to its converter (object types,
// dictionary registration and dictionaries, measurement description,
// comparison lists, layer and object queries, location objects, document
// trees), the record trees converted into generic targets (mask
// registration, masks, sounding filters, methods) and the selector rewrite.
#include <memory>
#include <vector>

#include "FuzzClasses.h"
#include "core/StavixStream.h"
#include "core/TS_ClassRegistry.h"
#include "dictionaries/TS_Dictionary.h"
#include "dictionaries/TS_DictionaryRegistration.h"
#include "legacy/LEG_ConvertHelpers.h"
#include "legacy/LEG_RecordsMeasurements.h"
#include "legacy/LEG_RecordsObjectTypes.h"
#include "legacy/LEG_SelectorCondition.h"
#include "legacy/LEG_SystemFiles.h"
#include "measurements/TS_CompListGroup.h"
#include "measurements/TS_MeasurementDescription.h"
#include "model/TS_ObjectTypeDefinitions.h"
#include "objects/TS_StavixObject.h"
#include "projectstore/ADC_OBJ.h"
#include "queries/TS_SQQuery.h"
#include "queries/TS_SVQ_LayerQuery.h"

using namespace stavix;

namespace {

// The record tree of the bytes (text mode 0), converted by the routine.
template <class Record>
void ConvertGeneric(const Bytes& bytes, const char16_t* targetClass, void (*routine)(const Record&, TS_Stavix&)) {
  TMemoryStream s(bytes);
  std::unique_ptr<TSObject> tree;
  {
    TSReader reader(s, 0);
    tree = reader.Get();
  }
  const auto* record = dynamic_cast<const Record*>(tree.get());
  if (!record) return;
  StavixPtr<TS_Stavix> target = TS_Stavix::CreateRoot(LegacyTargetClass(targetClass));
  routine(*record, *target);
}

template <class T>
void LoadCurrent(const Bytes& bytes) {
  auto target = TS_Stavix::CreateRoot<T>();
  TStavixStream s(bytes);
  target->LoadStavixClassFromStream(s);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    fuzz::RegisterClassesOnce();
    RegisterLegacyStreamClasses();
    return true;
  }();
  (void)ready;
  fuzz::Input in(data, size);
  try {
    const Bytes bytes = in.RestBytes();
    switch (in.Selector % 13) {
      case 0: LoadCurrent<TSClass_ObjectTypeDefinitions>(bytes); break;
      case 1: LoadCurrent<TSClass_DictionaryRegistration>(bytes); break;
      case 2: LoadCurrent<TSClass_Dictionary>(bytes); break;
      case 3: LoadCurrent<TSClass_MeasurementDescription>(bytes); break;
      case 4: LoadCurrent<TSClass_CompListCollection>(bytes); break;
      case 5: LoadCurrent<TSClass_SVQ_LayerQuery>(bytes); break;
      case 6: {
        StavixPtr<TSClass_SQQueryHeader> query = CreateSQQuery();
        TStavixStream s(bytes);
        query->LoadStavixClassFromStream(s);
        break;
      }
      case 7: LoadCurrent<TSClass_StavixObject>(bytes); break;
      case 8: {
        TMemoryStream s(bytes);
        TSClass_DocumentStructure::LoadFromBytes(s);
        break;
      }
      case 9: ConvertGeneric<TLTO_MaskReg>(bytes, u"TSClass_InputMaskRegistration", ConvertInputMaskRegistration); break;
      case 10: ConvertGeneric<TMasken>(bytes, u"TSClass_Mask", ConvertMask); break;
      case 11:
        ConvertGeneric<TSVO_SONFltrs>(bytes, u"TSClass_DataSeqImportFiltersDefs", ConvertDataSeqImportFilters);
        ConvertGeneric<TIVO_Methoden>(bytes, u"TSClass_MesValueExtensions", ConvertMesValueMethods);
        break;
      default: {
        // Lines of 8-bit text separated by line feeds; fields of one letter
        // of each type.
        std::vector<String> lines(1);
        for (uint8_t b : bytes) {
          if (b == '\n') lines.emplace_back();
          else lines.back() += char16_t(b);
        }
        ConvertSelectorCondition(lines, [](const String& field, String& type) {
          if (field.size() != 1) return false;
          type = field;
          return true;
        });
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
