// Feeds arbitrary coded contents to the readers of the dictionaries, the
// dictionary chosen by the first byte's low bits and the reader by its
// high bits: cutting a content into its parts (walked until its end), the
// syntax check of a field, the translation and the recoding of a content,
// and the layer-description trees (building, syntax check, translation and
// proportions). Each cut must advance through the content.
#include "FuzzDictionaries.h"
#include "dictionaries/SignParts.h"
#include "dictionaries/TS_DictionaryCut.h"
#include "model/ModelServices.h"

using namespace stavix;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::LoadMessagesOnce();
  static fuzz::FuzzDictionaries dictionaries;
  fuzz::Input in(data, size);
  const TSClass_Dictionary& dictionary = *dictionaries.all[(in.Selector & 0x0F) % dictionaries.all.size()];
  const String descriptor = dictionary.GetDescription()->Descriptor();
  const String content = in.RestText();
  const bool sep = (in.Selector & 0x10) != 0;
  try {
    switch ((in.Selector >> 5) % 6) {
      case 0: {  // the cuts of a content
        TDictionaryParseHelper cutter(content);
        size_t cuts = 0;
        for (;;) {
          cutter.NextCut(descriptor, sep, 0);
          if (cutter.CutCode == 0 || cutter.CutCode == 1) break;
          STAVIX_FUZZ_CHECK(++cuts <= content.size() + 2);
        }
        break;
      }
      case 1: {
        TTS_ValidInfo info;
        (void)dictionary.SYNTAX_CheckField(content, info);
        break;
      }
      case 2:
        (void)dictionary.TRANSLATE_Content(content, 0, TWB_WhatText(in.Selector & 3), 0, sep, 0);
        (void)dictionary.TRANSLATE_Content(content, TWB_WhatText::Klartext, 0xFFFF);
        break;
      case 3:
        (void)dictionary.EDIT_RecodeCodes(content, sep, 0);
        break;
      case 4: {  // a layer-description tree
        auto tree = TS_Stavix::CreateRoot<TStavixTreeSEP3>();
        tree->CreateTreeSEP3(descriptor, content, 0, 10, sep);
        TTS_ValidInfo info;
        (void)tree->CheckSyntax(descriptor, (in.Selector & 1) != 0, content, info);
        break;
      }
      case 5: {
        (void)TranslateCodeText(content, descriptor, (in.Selector & 1) != 0, 0, TWB_WhatText::Klartext, sep, true);
        TWBO_GAnteile anteile;
        TConsistencyRefs konsistenz;
        GetCodeTextGAnteile(content, descriptor, (in.Selector & 1) != 0, 0, anteile, konsistenz);
        break;
      }
    }
  } catch (const std::exception&) {
  }
  return 0;
}
