/*
 * Declares the stored settings for drawing a picture and offers their line style child to the tree
 * only while the owning picture takes its content from class data.
 */
#include "maps/TS_PictureDrawOptions.h"

#include <mutex>

#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Property.h"
#include "graphics/TS_Line.h"
#include "maps/TS_Picture.h"
#include "maps/TS_PictureDataSource.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_PictureDrawOptions, TS_Stavix)

void AddPictureDrawOptionsClasses() {
  static std::once_flag once;
  std::call_once(once, [] { AddImplementedClass(TSClass_PictureDrawOptions::StaticClassInfo()); });
}

void TSClass_PictureDrawOptions::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyInt32>(2);
  // Idents 3 and 5 get an explicit default, written only when InitProperty returns true.
  if (InitProperty<TS_PropertyByte>(3)) SetKeepAspect(true);
  InitProperty<TS_PropertyByte>(4);
  if (InitProperty<TS_PropertyInt32>(5)) SetTransparentColor(0xFFFFFF);
  InitStavixClass<TSClass_Line>(6);
}

String TSClass_PictureDrawOptions::GetUserClassName() const { return GetMessage(3167); }

TSClass_Line* TSClass_PictureDrawOptions::StavixObjectLineStyle() const { return GetChild<TSClass_Line>(6); }

void TSClass_PictureDrawOptions::TreeViewUI_CreateChildNodes() { TreeViewUI_AddChildClasses(TreeViewChildNodes()); }

std::vector<TS_Stavix*> TSClass_PictureDrawOptions::TreeViewChildNodes() const {
  std::vector<TS_Stavix*> nodes;
  // Only the direct parent is asked: options held by something other than a picture, or by a
  // picture without a data source, show no child nodes.
  const auto* picture = dynamic_cast<const TSClass_Picture*>(ParentStavix);
  const TSClass_PictureDataSource* source = picture ? picture->PictureDataSource() : nullptr;
  if (source && source->VarPictureSource() == gvps_classdata && StavixObjectLineStyle())
    nodes.push_back(StavixObjectLineStyle());
  return nodes;
}

}  // namespace stavix
