// Feeds arbitrary bytes to the readers of layout lists (.SLL, selector even)
// and layout reference lists (.SLC, selector odd): the list read from
// memory (.SLL) or from a file of the scratch folder beside two layout files
// the references may name (.SLC), its look-ups, written again and read back.
#include <filesystem>

#include "FuzzClasses.h"
#include "FuzzInput.h"
#include "core/StavixIOUtils.h"
#include "core/StavixStream.h"
#include "layouts/TS_Graphic.h"
#include "layouts/TS_LayoutList.h"
#include "layouts/TS_LayoutReferenceList.h"

using namespace stavix;

namespace {

void LookUps(TSClass_LayoutList& list) {
  (void)list.GetLListIDByName(u"Log");
  (void)list.GetFreeLListID();
  (void)list.GetPictureByName(u"Stamp");
  (void)list.Layouts()->IsLayoutNamesUnique();
  for (int32_t i = 0; i < list.Reports()->Count(); ++i)
    if (TSClass_LayoutReport* r = list.Reports()->Report(i)) {
      (void)list.EqualReportPageSizes(*r);
      std::vector<TS_Object*> shown;
      r->ListViewUI_AddClasses(shown);
      // every id left in a report names a layout after reading
      for (int32_t k = 0; k < r->IDCount(); ++k) STAVIX_FUZZ_CHECK(list.GetLayoutByLListID(int32_t(r->IDAt(k)), false));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RegisterClassesOnce();
  fuzz::Input in(data, size);
  try {
    if (in.Selector % 2 == 0) {
      auto list = TS_Stavix::CreateRoot<TSClass_LayoutList>();
      TStavixStream s(in.RestBytes());
      list->LoadStavixClassFromStream(s);
      LookUps(*list);
      TStavixStream out;
      list->SaveStavixClassToStream(out);
      out.SetPosition(0);
      auto again = TS_Stavix::CreateRoot<TSClass_LayoutList>();
      again->LoadStavixClassFromStream(out);
      STAVIX_FUZZ_CHECK(again->LayoutCount() == list->LayoutCount());
    } else {
      const std::filesystem::path dir = fuzz::ScratchFolder() / "lists";
      static const bool layouts = [&dir] {
        std::filesystem::create_directories(dir / "Logs");
        for (const char16_t* name : {u"A", u"B"}) {
          auto g = TS_Stavix::CreateRoot<TSClass_Graphic>();
          g->SetIsLayout(true);
          g->SetDescription(name);
          g->SaveToFile(FromUtf8((dir / "Logs").string() + "/") + name + u".SLO");
        }
        return true;
      }();
      (void)layouts;
      const String file = FromUtf8((dir / "L.SLC").string());
      VariantBytesToFile(in.RestBytes(), file);
      auto list = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
      list->LoadFromFile(file);
      list->PrepareRuntimeLayouts();
      TSClass_LayoutReferences* refs = list->LayoutReferences();
      STAVIX_FUZZ_CHECK(list->RuntimeLayouts()->Count() == refs->Count());
      for (int32_t i = 0; i < refs->Count(); ++i) {
        (void)refs->Reference(i)->GetUserClassName();
        (void)refs->Reference(i)->GetClassImageIndex();
      }
      (void)refs->GetFreeID();
      list->SaveToFile(file);
      auto again = TS_Stavix::CreateRoot<TSClass_LayoutReferenceList>();
      again->LoadFromFile(file);
      STAVIX_FUZZ_CHECK(again->LayoutReferences()->Count() == refs->Count());
    }
  } catch (const std::exception&) {
  }
  return 0;
}
