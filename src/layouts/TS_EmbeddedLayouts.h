#pragma once
// Layout snippets: other layout files a layout embeds. When the document is
// prepared for calculation, each active snippet's file is loaded as a
// document of its own, its elements move onto a layer of the host made for
// them, and its object frames merge into the host's first object frame.
// The snippet list belongs to the layout's extended configuration and is
// saved with it; the embedded elements are not.
#include <cstdint>
#include <vector>

#include "core/TS_OBJ.h"

namespace stavix {

class TSClass_EmbeddedLayouts;
class TSClass_Graphic;

// The name made absolute against the folder (when relative) and free of "."
// and ".." steps; "\" and "/" both separate folders; symbolic links are
// resolved as far as the path exists.
String CanonicalFileName(const String& folder, const String& name);

// The settings of the drawing layer that receives a snippet.
class TSClass_EmbeddedLayoutLayer : public TS_Stavix {
  STAVIX_CLASS(TSClass_EmbeddedLayoutLayer, TS_Stavix)
 public:
  // Bits of Options.
  enum : int32_t { LayerVisible = 1, LayerScreen = 2, LayerPrinter = 4, LayerQuickSetting = 8 };

  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10424); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 210; }

  int32_t Options() const { return GetPVInt32(1); }
  void SetOptions(int32_t v) { SetPVInt32(1, v); }
  bool GetOption(int32_t Bit) const { return (Options() & Bit) != 0; }
  void SetOption(int32_t Bit, bool On) { SetOptions(On ? (Options() | Bit) : (Options() & ~Bit)); }
};

// One snippet: a layout file embedded on a layer of its own.
// Properties: 1 LayoutFileName (relative to the host file's folder), 2
// IsActive, 3 ForeGround, 4 FitToDestination, 5 LayoutLayer, 6 Name, 7
// AbsoluteFileName, 8 AddFrameQueries.
class TSClass_EmbeddedLayout : public TS_Stavix {
  STAVIX_CLASS(TSClass_EmbeddedLayout, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(10422); }
  uint16_t GetClassChangeMsg() const override { return 301; }
  // Name, else LayoutFileName, else message 1993.
  String GetUserClassName() const override;
  // 481 inactive, 482 active without message, 483 active with a message.
  int32_t GetClassImageIndex() const override;

  String LayoutFileName() const { return GetPVString(1); }
  void SetLayoutFileName(const String& v) { SetPVString(1, v); }
  bool IsActive() const { return GetPVBoolean(2); }
  void SetIsActive(bool v) { SetPVBoolean(2, v); }
  bool ForeGround() const { return GetPVBoolean(3); }
  void SetForeGround(bool v) { SetPVBoolean(3, v); }
  bool FitToDestination() const { return GetPVBoolean(4); }
  void SetFitToDestination(bool v) { SetPVBoolean(4, v); }
  TSClass_EmbeddedLayoutLayer* LayoutLayer() const { return GetChild<TSClass_EmbeddedLayoutLayer>(5); }
  String Name() const { return GetPVString(6); }
  void SetName(const String& v) { SetPVString(6, v); }
  String AbsoluteFileName() const { return GetPVString(7); }
  void SetAbsoluteFileName(const String& v) { SetPVString(7, v); }
  bool AddFrameQueries() const { return GetPVBoolean(8); }
  void SetAddFrameQueries(bool v) { SetPVBoolean(8, v); }

  // FileName relative to the folder of the owning document's file (FileName
  // itself without an owning document or when it lies outside that folder).
  String GetRelativeLayoutFileName(const String& FileName) const;
  // LayoutFileName made absolute and canonical against the folder of the
  // owning document's file ("\" and "/" both separate folders);
  // LayoutFileName itself without an owning document.
  String GetAbsoluteLayoutFileName() const;
  void RefreshAbsoluteLayoutFileName() { SetAbsoluteFileName(GetAbsoluteLayoutFileName()); }
  // A snippet in EmbeddedChildLayouts, at any depth, has that absolute file
  // name (case ignored).
  bool HasChildLayoutName(const String& AbsoluteName) const;
  // The own AbsoluteFileName is that name, or a child snippet depends on it.
  bool DependingOn(const String& AbsoluteName) const;
  // Appends a line to CurrentMessage (CR LF between lines).
  void AddMessage(const String& AMessage);
  // CurrentMessage followed by every non-empty message of the child
  // snippets at any depth.
  void BuildSummaryMessage();

  // The absolute file name is refreshed before a copy.
  void CopyToClipboard() const override;
  // Pasting another snippet onto this one removes this one's elements from
  // its document, takes the other's settings (not embedded) and makes its
  // file name relative to this document's file.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  // --- run-time fields ---
  // The layer that holds the embedded elements; -1 when not embedded.
  int32_t CurrentLayerID = -1;
  // Problems of the last embedding, lines separated by CR LF.
  String CurrentMessage;
  // Copies of the snippets the snippet's own file embeds (with their
  // messages and own children).
  StavixPtr<TSClass_EmbeddedLayouts> EmbeddedChildLayouts;

 protected:
  // Copies CurrentLayerID, CurrentMessage and the child snippets.
  void AssignRuntime(const TS_Stavix* source) override;
};

// The snippets of a layout, in embedding order.
class TSClass_EmbeddedLayouts : public TS_Stavix {
  STAVIX_CLASS(TSClass_EmbeddedLayouts, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10422); }
  uint16_t GetClassChangeMsg() const override { return 301; }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 480; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  // Removes the snippet's elements from its document first.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* item) override;

  // All absolute file names are refreshed before a copy.
  void CopyToClipboard() const override;
  // Pasting a list in place of this one removes the embedded snippets from
  // the document first; every pasted file name becomes relative to this
  // document's file.
  void ExecutePasteFromClipboard(const TS_Stavix* clipClass, TClipInsertOption insertOption) override;

  TSClass_EmbeddedLayout* Layout(int index) const {
    TS_Stavix* o = ObjectAt(index);
    return o ? o->As<TSClass_EmbeddedLayout>() : nullptr;
  }
  TSClass_EmbeddedLayout* AddLayout();
  bool HasActiveLayouts() const;
  // The owning document's file has that name, or a snippet holds it among
  // its children (case ignored).
  bool HasLayoutName(const String& AbsoluteName) const;
};

// The child EmbeddedLayoutsConfig of a layout's extended configuration.
class TSClass_EmbeddedLayoutsConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_EmbeddedLayoutsConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10422); }
  String GetUserClassName() const override;
  TSClass_EmbeddedLayouts* EmbeddedLayouts() const { return GetChild<TSClass_EmbeddedLayouts>(1); }
};

// While it lives, the document's lists hold nothing of its embedded
// snippets (their elements, frame queries and layers), so that the document
// is saved without them; everything comes back in place at its end. Nothing
// is copied or freed.
class TLayoutSnippetsSaveGuard {
 public:
  explicit TLayoutSnippetsSaveGuard(TSClass_Graphic& Document);
  ~TLayoutSnippetsSaveGuard();
  TLayoutSnippetsSaveGuard(const TLayoutSnippetsSaveGuard&) = delete;
  TLayoutSnippetsSaveGuard& operator=(const TLayoutSnippetsSaveGuard&) = delete;

 private:
  struct TSavedList {
    TS_Stavix* List;
    std::vector<TS_Object*> Items;
  };
  void Restore();
  std::vector<TSavedList> saved_;
};

// Adds the snippet classes to the class registry (once).
void AddEmbeddedLayoutClasses();

}  // namespace stavix
