#pragma once
// The layout reference list (.SLC): names layout files (.SLO) by paths
// relative to its own file and holds named reports over them. Reading the
// list reads every referenced layout. A report entry names the reference
// whose ID it holds.
#include <cstdint>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_LayoutList.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_LayoutReferenceList;

// One referenced layout file. Items: 1 RelativeFileName, 2 ID (16-bit).
class TSClass_LayoutReference : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutReference, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  // The loaded layout's name, else message 8953 "Invalid" + ": " + RealFileName.
  String GetUserClassName() const override;
  // 489 when the file exists (or without parent list), else 490.
  int32_t GetClassImageIndex() const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // A reference added by the user takes the smallest free ID.
  void AfterAddCollectionItem() override;

  String RelativeFileName() const { return GetPVString(1); }
  void SetRelativeFileName(const String& v) { SetPVString(1, v); }
  uint16_t ID() const { return GetPVWord16(2); }
  void SetID(uint16_t v) { SetPVWord16(2, v); }

  // The list holding the reference, nullptr when none.
  TSClass_LayoutReferenceList* ParentList() const;
  // RelativeFileName resolved against the folder of the list's file ("\"
  // and "/" both separate folders); empty without name or list file.
  String GetRealFileName() const;
  // Stores the name relative to the list's folder unless the stored text
  // already names it (case and separators ignored).
  void SetRealFileName(const String& Value);
  // Reads the referenced file when the list has a file name, no layout is
  // loaded yet and the file exists.
  void AddLayoutRuntimeInstance();
  void ClearLayoutRuntimeInstance();

  TSClass_Graphic* ReferencedLayout() const { return FReferencedLayout.get(); }

 private:
  StavixPtr<TSClass_Graphic> FReferencedLayout;
};

class TSClass_LayoutReferences : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutReferences, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override;  // 3511 "Available layouts"
  int32_t GetClassImageIndex() const override { return 333; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // Sorted by name.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
  // Removes the reference's ID from every report of the list.
  bool BeforeUserDeleteCollectionItem(TS_Stavix* Item) override;

  TSClass_LayoutReference* Reference(int32_t index) const;
  // The first reference with that ID, nullptr when none.
  TSClass_LayoutReference* FindByID(uint32_t ID) const;
  int32_t IndexOfID(uint32_t ID) const;
  // The smallest positive number no reference uses as ID.
  int32_t GetFreeID() const;
  TSClass_LayoutReference* AddLayoutReferenceFromSLL(const String& ALayoutFileName, int32_t AOldLListID);
};

// Items: 1 LayoutReferences, 2 LayoutReports.
class TSClass_LayoutReferenceList : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutReferenceList, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetClassFileName() const override { return FClassFileName; }
  void SetClassFileName(const String& name) override { FClassFileName = name; }
  // The display name, else message 1552 "Layout list".
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 144; }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // Old stream class 0, "Stavix-LayoutReferenceList".
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Reads the list and every referenced layout.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_LayoutReferences* LayoutReferences() const;
  TSClass_LayoutReports* LayoutReports() const;
  bool WasLoaded() const { return !FClassFileName.empty(); }
  // The file name without folder up to its first "."; empty without ".".
  String Displayname() const;

  void LoadFromFile(const String& FileName);
  // Writes the list through a temporary file renamed into place.
  void SaveToFile(const String& FileName);
  // The working copies: one per reference in order (an empty layout for a
  // reference without layout).
  void PrepareRuntimeLayouts();
  TSClass_LayoutCollection* RuntimeLayouts() const { return FRuntimeLayouts.get(); }
  bool GetIsValidLayout(int32_t AIndex) const;

  // The report request, as for layout lists; 1590 without references, 3304
  // for an unknown report.
  TPortalReportResult PORTAL_ProduceReport(const String& ARequestParams);
  void PORTAL_PrintReport(const String& ReportName, TSClass_PortalReportPrinter& PortalReportPrinter,
                          const TSO_PortalData& PortalData);

  String FClassFileName;

 private:
  StavixPtr<TSClass_LayoutCollection> FRuntimeLayouts;
};

class TSClass_LayoutReferenceLists : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutReferenceLists, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_LayoutReferenceList* ReferenceList(int32_t index) const;
};

}  // namespace stavix
