#include "graphics/TS_ColorPalette.h"

#include <mutex>

#include "core/TS_ClassRegistry.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_NamedColor, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_ColorPalette, TS_Stavix)

void AddColorPaletteClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddImplementedClass(TSClass_NamedColor::StaticClassInfo());
    AddImplementedClass(TSClass_ColorPalette::StaticClassInfo());
  });
}

void TSClass_NamedColor::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyWord32>(2);
}

void TSClass_ColorPalette::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_NamedColor>();
}

TSClass_NamedColor* TSClass_ColorPalette::AddColor(const String& AName, uint32_t AColor) {
  auto* entry = static_cast<TSClass_NamedColor*>(AddClassToCollection(TSClass_NamedColor::StaticClassInfo()));
  entry->SetEntryName(AName);
  entry->SetColor(AColor);
  return entry;
}

TSClass_NamedColor* TSClass_ColorPalette::Entry(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  TS_Stavix* o = ObjectAt(index);
  return o ? o->As<TSClass_NamedColor>() : nullptr;
}

uint32_t TSClass_ColorPalette::GetColor(int Index) const {
  const TSClass_NamedColor* e = Entry(Index);
  return e ? e->Color() : 0;
}

String TSClass_ColorPalette::GetColorName(int Index) const {
  const TSClass_NamedColor* e = Entry(Index);
  return e ? e->EntryName() : String();
}

int TSClass_ColorPalette::GetColorIndexByName(StringView AName) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_NamedColor* e = Entry(i);
    if (e && SameText(e->EntryName(), AName)) return i;
  }
  return -1;
}

int TSClass_ColorPalette::GetColorIndexByColor(uint32_t AColor) const {
  for (int i = 0; i < Count(); ++i) {
    const TSClass_NamedColor* e = Entry(i);
    if (e && e->Color() == AColor) return i;
  }
  return -1;
}

const TSClass_ColorPalette& StandardColorPalette() {
  // Colours as 0x00BBGGRR.
  static const StavixPtr<TSClass_ColorPalette> palette = [] {
    AddColorPaletteClasses();
    auto p = TS_Stavix::CreateRoot<TSClass_ColorPalette>();
    static const struct {
      const char16_t* Name;
      uint32_t Color;
    } kColors[] = {
        {u"Black", 0x000000},  {u"Maroon", 0x000080}, {u"Green", 0x008000},   {u"Olive", 0x008080},
        {u"Navy", 0x800000},   {u"Purple", 0x800080}, {u"Teal", 0x808000},    {u"Gray", 0x808080},
        {u"Silver", 0xC0C0C0}, {u"Red", 0x0000FF},    {u"Lime", 0x00FF00},    {u"Yellow", 0x00FFFF},
        {u"Blue", 0xFF0000},   {u"Fuchsia", 0xFF00FF}, {u"Aqua", 0xFFFF00},   {u"White", 0xFFFFFF},
    };
    for (const auto& c : kColors) p->AddColor(c.Name, c.Color);
    return p;
  }();
  return *palette;
}

}  // namespace stavix
