/*
 * Turns a tree of graphic groups and elements, with its drawing layers, into the text of a DXF
 * drawing. DXFText first walks the tree to collect and name the non-empty groups and to work out
 * the handle seed, because the header carries that number ahead of all other sections. The
 * sections then follow in a fixed order and draw their handles from one running counter in the
 * output object. A collected group is defined once as a block, while the direct children of the
 * root group make up the entities. A small adapter at the end offers this to the page output
 * through an interface.
 */
#include "legacy/TS_GraphicIO.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "core/AtomicFile.h"
#include "core/Ext_Str.h"
#include "core/TS_ClassRegistry.h"
#include "graphics/TS_GraphicLayers.h"
#include "graphics/TS_GraphicLibraries.h"
#include "graphics/TS_Layer.h"
#include "graphics/TS_Layers.h"
#include "layouts/TS_GraphicOutput.h"
#include "legacy/TS_ACADColors.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_GraphicIO, TS_Stavix)

void TSClass_GraphicIO::InitProperties() {
  inherited::InitProperties();
  InitStavixClass<TSClass_GraphicLayers>(1);
  InitStavixClass<TSClass_GrfExpGroup>(2);
}

TSClass_GraphicLayers* TSClass_GraphicIO::GraphicLayers() const { return GetChild<TSClass_GraphicLayers>(1); }

// Falls back to layer "0" when there are no layers or none has this number; DXF_Write_Table_LAYER
// writes a record for that name first.
String TSClass_GraphicIO::DXF_LayerName(uint8_t ANumber) const {
  const TSClass_GraphicLayers* gl = GraphicLayers();
  const TSClass_Layers* layers = gl ? gl->Layers() : nullptr;
  const TSClass_Layer* l = layers ? layers->ByNumber(ANumber) : nullptr;
  return l ? l->DXFName() : String(u"0");
}

namespace {

// The one test for "is a block", used by Walk and by WriteChild. Both must agree, or a group could
// be written as a child without having a block definition.
TSClass_GrfExpGroup* AsBlockGroup(TS_Stavix* o) {
  TSClass_GrfExpGroup* g = o ? o->As<TSClass_GrfExpGroup>() : nullptr;
  return g && g->Elements() && g->Elements()->Count() > 0 ? g : nullptr;
}

int32_t LayerCount(const TSClass_GraphicLayers* gl) {
  const TSClass_Layers* layers = gl ? gl->Layers() : nullptr;
  return layers ? layers->Count() : 0;
}

// Depth-first: a group enters blocks before the groups nested in it. The counter n runs through
// the whole recursion, so two groups named A in different branches get A_1 and A_2 before the
// conversion to a DXF name.
void Walk(TSClass_GrfExpGroup& group, std::vector<TSClass_GrfExpGroup*>& blocks, int32_t& n, int32_t& seed) {
  TSClass_GrfExpElements* elements = group.Elements();
  if (!elements) return;
  for (int i = 0; i < elements->Count(); ++i) {
    TS_Stavix* o = elements->ObjectAt(i);
    if (!o) continue;
    if (!o->Is<TSClass_GrfExpGroup>()) {
      // One handle is reckoned for a child that is not a group, whether or not WriteChild later
      // finds something to write for it; that can only push the seed higher.
      ++seed;
      continue;
    }
    TSClass_GrfExpGroup* g = AsBlockGroup(o);
    if (!g) continue;
    ++n;
    String name = g->GrfExpBaseInfo() ? g->GrfExpBaseInfo()->Name() : String();
    if (name.empty()) name = u"STAVIXGRP";
    g->DXFBlockName = Ext_Str::ToDXFName(name + u"_" + FromUtf8(std::to_string(n)));
    blocks.push_back(g);
    // Four for a block: its block record, BLOCK and ENDBLK ask for a handle apiece, and WriteChild
    // has the group write itself where its parent lists it.
    seed += 4;
    Walk(*g, blocks, n, seed);
  }
}

void TableHead(TDXFText& out, const char* name) {
  out.Ascii(0, "TABLE");
  out.Ascii(2, name);
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  out.Ascii(100, "AcDbSymbolTable");
}

void TableEnd(TDXFText& out) { out.Ascii(0, "ENDTAB"); }

// Without origin the base point and the second name are left out, as for the two space blocks.
// Each call needs a BlockEnd with the same layer.
void BlockBegin(TDXFText& out, const String& layer, const String& name, bool origin) {
  out.Ascii(0, "BLOCK");
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  out.Ascii(100, "AcDbEntity");
  out.Str(8, layer);
  out.Ascii(100, "AcDbBlockBegin");
  out.Str(2, name);
  out.Int(70, 0);
  if (origin) {
    out.Int(10, 0);
    out.Int(20, 0);
    out.Int(30, 0);
    out.Str(3, name);
  }
}

void BlockEnd(TDXFText& out, const String& layer) {
  out.Ascii(0, "ENDBLK");
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  out.Ascii(100, "AcDbEntity");
  out.Str(8, layer);
  out.Ascii(100, "AcDbBlockEnd");
}

}  // namespace

// Has to run before the writers, since it sets HandSeed for the header and DXFBlockName for the
// block tables. It appends to blocks, so the caller passes an empty vector.
void TSClass_GraphicIO::GetLinearExportGroups(std::vector<TSClass_GrfExpGroup*>& blocks) {
  HandSeed = 100;
  int32_t n = 0;
  if (TSClass_GrfExpGroup* root = GrfExpGroup()) Walk(*root, blocks, n, HandSeed);
  // Apart from layers, elements and groups, the writers ask for 27 handles: nine table heads,
  // seven line types, layer "0", the APPID record, two block records, four for the space blocks
  // and three in OBJECTS. The 60 added here covers them; further fixed records have to stay within
  // it. With five elements, three layers and no groups the seed is 100 + 5 + 3 + 60 = 168.
  HandSeed += LayerCount(GraphicLayers()) + 10 + 50;
}

void TSClass_GraphicIO::DXF_Write_Header(TDXFText& out) const {
  out.Ascii(0, "SECTION");
  out.Ascii(2, "HEADER");
  out.Ascii(9, "$ACADVER");
  out.Ascii(1, "AC1014");
  out.Ascii(9, "$HANDSEED");
  char buf[16];
  // Handles are hexadecimal text in DXF, so a seed of 168 is written as A8.
  std::snprintf(buf, sizeof buf, "%X", unsigned(HandSeed));
  out.Ascii(5, buf);
  // Without a World the limits come from an empty page; WriteChild uses the same fallback, so
  // limits and coordinates rest on the same system.
  const TWO_System w = World ? *World : TWO_System::CreatePage(0, 0);
  out.Ascii(9, "$LIMMIN");
  out.Real(10, w.WorldX1);
  out.Real(20, TWO_System::ConWYDXF(w.WorldY1));
  out.Ascii(9, "$LIMMAX");
  out.Real(10, w.WorldX2);
  out.Real(20, TWO_System::ConWYDXF(w.WorldY2));
  out.Ascii(0, "ENDSEC");
}

void TSClass_GraphicIO::DXF_Write_Table_LTYPE(TDXFText& out) const {
  struct LType {
    const char* Name;
    std::vector<double> Elements;
  };
  static const LType kTypes[] = {{"BYBLOCK", {}},
                                 {"BYLAYER", {}},
                                 {"CONTINUOUS", {}},
                                 {"DASH", {60, -20}},
                                 {"DOT", {10, -10}},
                                 {"DASHDOT", {30, -20, 10, -20}},
                                 {"DASHDOTDOT", {30, -10, 10, -10, 10, -10}}};
  TableHead(out, "LTYPE");
  for (const LType& t : kTypes) {
    out.Ascii(0, "LTYPE");
    TSClass_GraphicIO::DXF_Write_SoftHandle(out);
    out.Ascii(100, "AcDbSymbolTableRecord");
    out.Ascii(100, "AcDbLinetypeTableRecord");
    out.Ascii(2, t.Name);
    out.Int(70, 0);
    out.Ascii(3, "");
    out.Int(72, 65);
    out.Int(73, int64_t(t.Elements.size()));
    // The pattern length counts gaps, stored as negative elements, by their size: DASHDOT gives 30
    // + 20 + 10 + 20 = 80. The types without elements write a count and a length of 0.
    double sum = 0;
    for (double e : t.Elements) sum += e < 0 ? -e : e;
    out.Real(40, sum);
    for (double e : t.Elements) {
      out.Real(49, e);
      out.Int(74, 0);
    }
  }
  TableEnd(out);
}

void TSClass_GraphicIO::DXF_Write_Table_LAYER(TDXFText& out) const {
  TableHead(out, "LAYER");
  auto record = [&out](const String& name) {
    out.Ascii(0, "LAYER");
    TSClass_GraphicIO::DXF_Write_SoftHandle(out);
    out.Ascii(100, "AcDbSymbolTableRecord");
    out.Ascii(100, "AcDbLayerTableRecord");
    out.Str(2, name);
    out.Int(70, 0);
    out.Int(62, 7);
    out.Ascii(6, "CONTINUOUS");
  };
  // Written even when there are no layers, because the space blocks and the fallback of
  // DXF_LayerName refer to it.
  record(u"0");
  const TSClass_GraphicLayers* gl = GraphicLayers();
  if (const TSClass_Layers* layers = gl ? gl->Layers() : nullptr)
    for (int i = 0; i < layers->Count(); ++i)
      if (const TSClass_Layer* l = layers->Layer(i)) record(l->DXFName());
  TableEnd(out);
}

void TSClass_GraphicIO::DXF_Write_Table_APPID(TDXFText& out) const {
  TableHead(out, "APPID");
  out.Ascii(0, "APPID");
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  out.Ascii(100, "AcDbSymbolTableRecord");
  out.Ascii(100, "AcDbRegAppTableRecord");
  out.Ascii(2, "ACAD");
  out.Int(70, 0);
  TableEnd(out);
}

void TSClass_GraphicIO::DXF_Write_Table_BLOCK_RECORD(TDXFText& out,
                                                     const std::vector<TSClass_GrfExpGroup*>& blocks) const {
  TableHead(out, "BLOCK_RECORD");
  auto record = [&out](const String& name) {
    out.Ascii(0, "BLOCK_RECORD");
    TSClass_GraphicIO::DXF_Write_SoftHandle(out);
    out.Ascii(100, "AcDbSymbolTableRecord");
    out.Ascii(100, "AcDbBlockTableRecord");
    out.Str(2, name);
  };
  // The same names in the same order as in DXF_Write_Blocks: the two spaces, then the collected
  // groups. A block added to one place needs its counterpart in the other.
  record(u"*MODEL_SPACE");
  record(u"*PAPER_SPACE");
  for (const TSClass_GrfExpGroup* g : blocks) record(g->DXFBlockName);
  TableEnd(out);
}

void TSClass_GraphicIO::DXF_Write_Tables(TDXFText& out, const std::vector<TSClass_GrfExpGroup*>& blocks) const {
  out.Ascii(0, "SECTION");
  out.Ascii(2, "TABLES");
  auto empty = [&out](const char* name) {
    TableHead(out, name);
    TableEnd(out);
  };
  empty("VPORT");
  DXF_Write_Table_LTYPE(out);
  DXF_Write_Table_LAYER(out);
  empty("STYLE");
  empty("VIEW");
  empty("UCS");
  DXF_Write_Table_APPID(out);
  empty("DIMSTYLE");
  DXF_Write_Table_BLOCK_RECORD(out, blocks);
  out.Ascii(0, "ENDSEC");
}

// A group's contents are not written here, as DXF_Write_Blocks puts them into the group's own
// block; that is why there is no recursion. Null children and empty groups write nothing.
void TSClass_GraphicIO::WriteChild(TDXFText& out, TS_Stavix* child) const {
  if (!child) return;
  if (child->Is<TSClass_GrfExpGroup>()) {
    const TSClass_GrfExpGroup* g = AsBlockGroup(child);
    if (g) g->DXF_Write(DXF_LayerName(g->BaseInfoLayer()), out);
    return;
  }
  if (const TSClass_GrfExpElement* e = child->As<TSClass_GrfExpElement>()) {
    const TSClass_GrfExpBaseInfo* b = e->GrfExpBaseInfo();
    const TWO_System w = World ? *World : TWO_System::CreatePage(0, 0);
    e->DXF_Write(DXF_LayerName(b ? b->Layer() : 0), w, out);
  }
}

void TSClass_GraphicIO::DXF_Write_Blocks(TDXFText& out, const std::vector<TSClass_GrfExpGroup*>& blocks) const {
  out.Ascii(0, "SECTION");
  out.Ascii(2, "BLOCKS");
  for (const char16_t* space : {u"*MODEL_SPACE", u"*PAPER_SPACE"}) {
    BlockBegin(out, u"0", space, false);
    BlockEnd(out, u"0");
  }
  for (const TSClass_GrfExpGroup* g : blocks) {
    const String layer = DXF_LayerName(g->BaseInfoLayer());
    BlockBegin(out, layer, g->DXFBlockName, true);
    const TSClass_GrfExpElements* elements = g->Elements();
    // Elements needs no null test: blocks holds groups that passed AsBlockGroup, provided the tree
    // has not changed since the walk.
    for (int i = 0; i < elements->Count(); ++i) WriteChild(out, elements->ObjectAt(i));
    BlockEnd(out, layer);
  }
  out.Ascii(0, "ENDSEC");
}

// The root group is not a block itself; its direct children are written straight into this
// section.
void TSClass_GraphicIO::DXF_Write_Entities(TDXFText& out) const {
  out.Ascii(0, "SECTION");
  out.Ascii(2, "ENTITIES");
  if (const TSClass_GrfExpGroup* root = GrfExpGroup())
    if (const TSClass_GrfExpElements* elements = root->Elements())
      for (int i = 0; i < elements->Count(); ++i) WriteChild(out, elements->ObjectAt(i));
  out.Ascii(0, "ENDSEC");
}

void TSClass_GraphicIO::DXF_Write_OBJECTS(TDXFText& out) const {
  out.Ascii(0, "SECTION");
  out.Ascii(2, "OBJECTS");
  // the named-object dictionary, owned by no object, and its two entries,
  // each owned by it
  out.Ascii(0, "DICTIONARY");
  // Taken before the call below, which moves the counter on; the two entries name this handle as
  // their owner.
  char root[16];
  std::snprintf(root, sizeof root, "%X", unsigned(out.Handle));
  TSClass_GraphicIO::DXF_Write_SoftHandle(out);
  out.Ascii(330, "0");
  out.Ascii(100, "AcDbDictionary");
  out.Ascii(3, "ACAD_GROUP");
  // Remembered before the pointer is written, because the dictionary it points to follows further
  // down and must carry the same handle.
  const int32_t h1 = out.Handle;
  TSClass_GraphicIO::DXF_Write_SoftHandle350(out);
  out.Ascii(3, "ACAD_MLINESTYLE");
  const int32_t h2 = out.Handle;
  TSClass_GraphicIO::DXF_Write_SoftHandle350(out);
  for (int32_t h : {h1, h2}) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", unsigned(h));
    out.Ascii(0, "DICTIONARY");
    // Written directly from the remembered value; drawing a new handle here would leave the
    // pointers above without a target.
    out.Ascii(5, buf);
    out.Ascii(330, root);
    out.Ascii(100, "AcDbDictionary");
  }
  out.Ascii(0, "ENDSEC");
}

// Not const, because the walk stores the block names in the groups and the seed in this object.
std::string TSClass_GraphicIO::DXFText() {
  std::vector<TSClass_GrfExpGroup*> blocks;
  GetLinearExportGroups(blocks);
  TDXFText out;
  // The same start as HandSeed in GetLinearExportGroups; raising one without the other could let
  // handles run past the seed.
  out.Handle = 100;
  DXF_Write_Header(out);
  DXF_Write_Tables(out, blocks);
  DXF_Write_Blocks(out, blocks);
  DXF_Write_Entities(out);
  DXF_Write_OBJECTS(out);
  out.Ascii(0, "EOF");
  // Out is a member of a local object, which a plain return would copy; the move avoids that for a
  // large drawing.
  return std::move(out.Out);
}

// The text is complete in memory before the file is touched, so an error while building it leaves
// an existing file as it was.
void TSClass_GraphicIO::ExportToDXF(const String& FileName) { WriteFileAtomic(ToUtf8(FileName), DXFText()); }

namespace {

// The page output's writer over one TSClass_GraphicIO.
class TGraphicIOPageWriter final : public IDXFPageWriter {
 public:
  // With null layers the object keeps the layer set its InitProperties made. World points at this
  // writer's own member, so the writer has to stay at its address, which holding it by unique_ptr
  // ensures.
  TGraphicIOPageWriter(const TSClass_GraphicLayers* layers, const TWO_System& world)
      : io_(TS_Stavix::CreateRoot<TSClass_GraphicIO>()), world_(world) {
    if (layers) io_->GraphicLayers()->AssignClass(layers);
    io_->World = &world_;
  }
  IGrfExpGroup& RootGroup() override { return *io_->GrfExpGroup(); }
  void ExportToDXF(const String& fileName) override { io_->ExportToDXF(fileName); }

 private:
  StavixPtr<TSClass_GraphicIO> io_;
  TWO_System world_;
};

}  // namespace

// Besides registering the classes, this installs the colour table's create and free steps and the
// factory for the page writer. A repeated call does nothing.
void AddGraphicIOClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    AddGrfExpModelClasses();
    AddACADColorClasses();
    AddImplementedClass(TSClass_GraphicIO::StaticClassInfo());
    GraphicLibraryColorTableStep() = {CreateACADColorTable, FreeACADColorTable};
    DXFWriterFactory() = [](const TSClass_GraphicLayers* layers, const TWO_System& world) {
      return std::unique_ptr<IDXFPageWriter>(std::make_unique<TGraphicIOPageWriter>(layers, world));
    };
  });
}

}  // namespace stavix
