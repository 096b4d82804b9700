#pragma once
// The layout list (.SLL): one file that carries several complete layouts with
// named groups of layouts, named reports (a report prints its layouts as one
// document) and named pictures. A layout of the list is named by its list id
// (LListID of the graphic document); groups and reports hold such ids.
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

#include "core/StavixStream.h"
#include "core/TS_OBJ.h"
#include "layouts/TS_GraphicOutput.h"
#include "layouts/TS_GraphicPortal.h"

namespace stavix {

class TSClass_Graphic;
class TSClass_IDList;

// The answer of a report run: the PDF's bytes, or the name of the PDF file
// when the request asked for it (RESULTTYPE "FileName").
using TPortalReportResult = std::variant<Bytes, String>;
class TSClass_LayoutList;
class TSClass_LayoutReferenceList;

// A name with an ordered list of ids.
// Items: 1 Name, 2 IDs (TSClass_IDList).
class TSClass_NamedIDList : public TS_Stavix {
  STAVIX_CLASS(TSClass_NamedIDList, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return Name(); }
  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  TSClass_IDList* IDs() const;
};

// The common part of a layout group and a layout report.
// Items: 1 NamedIDs.
class TSClass_LayoutIDGroup : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutIDGroup, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  String GetUserClassName() const override { return Name(); }
  TSClass_NamedIDList* NamedIDs() const;
  String Name() const;
  void SetName(const String& v);
  TSClass_IDList* LayoutIDs() const;
  int32_t IDCount() const;
  uint32_t IDAt(int32_t index) const;
  // Removes the first occurrence of the id; false when it is missing.
  bool RemoveID(uint32_t id);
  void AddID(uint32_t id);
  // The layouts the ids name, through the owning layout list or reference list.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
};

class TSClass_LayoutGroup : public TSClass_LayoutIDGroup {
  STAVIX_CLASS(TSClass_LayoutGroup, TSClass_LayoutIDGroup)
 public:
  int32_t GetClassImageIndex() const override { return 129; }
};

class TSClass_LayoutReport : public TSClass_LayoutIDGroup {
  STAVIX_CLASS(TSClass_LayoutReport, TSClass_LayoutIDGroup)
 public:
  int32_t GetClassImageIndex() const override { return 266; }
};

class TSClass_LayoutGroups : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutGroups, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override;  // 2698 "Layout groups"
  int32_t GetClassImageIndex() const override { return 129; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  TSClass_LayoutGroup* Group(int32_t index) const;
};

class TSClass_LayoutReports : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutReports, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override;  // 2699 "Reports"
  int32_t GetClassImageIndex() const override { return 129; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  TSClass_LayoutReport* Report(int32_t index) const;
  // The position of the first report whose name equals ReportName ignoring
  // case; -1 when none.
  int32_t GetReportIdxByName(const String& ReportName) const;
  TSClass_LayoutReport* GetReportByName(const String& ReportName) const;
};

// A named picture of the list. Items: 1 PictureName, 2 the picture (class 147,
// kept as stored when its class is not part of the program).
class TSClass_LayoutListPicture : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutListPicture, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override { return PictureName(); }
  int32_t GetClassImageIndex() const override { return 70; }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  String PictureName() const { return GetPVString(1); }
  void SetPictureName(const String& v) { SetPVString(1, v); }
  TS_Stavix* Picture() const { return GetChild(2); }
};

class TSClass_LayoutListPictures : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutListPictures, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override;  // 2710 "Images"
  int32_t GetClassImageIndex() const override { return 129; }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  TSClass_LayoutListPicture* Picture(int32_t index) const;
};

// The layouts of a layout list (or the working copies of a reference list).
class TSClass_LayoutCollection : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutCollection, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  String GetUserClassName() const override;  // 3514 "All layouts"
  int32_t GetClassImageIndex() const override { return 129; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // Sorted by name.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;

  TSClass_Graphic* Layout(int32_t index) const;
  // Marks every layout as layout.
  void SetAllToLayoutStyle();
  // No two layouts show the same name (the Description, else message 3032
  // "Layout"), compared ignoring case.
  bool IsLayoutNamesUnique() const;
};

// The name a layout of a list shows: its Description, else message 3032.
String LayoutShownName(const TSClass_Graphic& Layout);

// The print job of a report run, begun on its first page; the pages go into
// one PDF file.
class IPortalReportJob {
 public:
  virtual ~IPortalReportJob() = default;
  virtual IOutputPrinter& Printer() = 0;
  // The page started next has this size (0.1 mm).
  virtual void SetPageSize(int32_t PageSizeX, int32_t PageSizeY) = 0;
  virtual void NewPage() = 0;
  virtual void EndDoc() = 0;
  // Drops the job; its file is not written.
  virtual void AbortDoc() = 0;
};

// Opens the job of a report run on the print device of the configuration's
// alias, writing into OutputFileName, with the first page of
// PageSizeX x PageSizeY. Set by the printer's registration; while it is unset
// every alias counts as undefined (message 2815).
struct TPortalReportJobServices {
  std::function<std::unique_ptr<IPortalReportJob>(const String& DeviceAlias, const String& OutputFileName,
                                                  const String& Title, int32_t PageSizeX, int32_t PageSizeY)>
      OpenJob;
};
TPortalReportJobServices& PortalReportJobServices();

// The print job of one report run.
// Items: 1 ActPrintPageNumber, 2 TotalPrintedLayouts, 3 ActPageSizeX, 4
// ActPageSizeY. Run-time: the job and the files written.
class TSClass_PortalReportPrinter : public TS_Stavix {
  STAVIX_CLASS(TSClass_PortalReportPrinter, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  int32_t ActPrintPageNumber() const { return GetPVInt32(1); }
  void SetActPrintPageNumber(int32_t v) { SetPVInt32(1, v); }
  int32_t TotalPrintedLayouts() const { return GetPVInt32(2); }
  int32_t ActPageSizeX() const { return GetPVInt32(3); }
  int32_t ActPageSizeY() const { return GetPVInt32(4); }

  // The open job; nullptr before BeginDoc and after EndDoc or AbortDoc.
  IPortalReportJob* Job() const { return FJob.get(); }
  // Opens the job of the alias into the first temporary file, its first
  // page of the stored page size; 2815 when no job can be opened for it.
  void BeginDoc(const String& DeviceAlias, const String& Title);
  void EndDoc();
  void NewPage();
  void AbortDoc();
  // Stores the size and makes it the size of the following pages.
  void SetPagesSize(int32_t APageSizeX, int32_t APageSizeY);
  void IncrementTotalPrintedLayouts() { SetPVInt32(2, TotalPrintedLayouts() + 1); }

  std::vector<String> TempFileNames;
  String LastTempFileName() const { return TempFileNames.empty() ? String() : TempFileNames.back(); }
  int32_t TempFileCount() const { return int32_t(TempFileNames.size()); }
  // Deletes every file of TempFileNames (all but the last with KeepLast);
  // a file that cannot be deleted is ignored.
  void DeleteTempFiles(bool KeepLast);

 private:
  std::unique_ptr<IPortalReportJob> FJob;
};

// One layout list.
// Items: 1 Layouts, 2 LayoutListPictures, 3 LayoutGroups, 4 Reports.
class TSClass_LayoutList : public TS_Stavix, public IPortalLayoutList {
  STAVIX_CLASS(TSClass_LayoutList, TS_Stavix)
 public:
  void InitProperties() override;
  void InitRuntimeFields() override;
  void InitHelpClassID() override { SetHelpClassID(3728); }
  // Copies ADCName and BadLayoutList.
  void AssignRuntime(const TS_Stavix* source) override;
  String GetClassFileName() const override { return FClassFileName; }
  void SetClassFileName(const String& name) override { FClassFileName = name; }
  // The file name without folder and extension, else ADCName.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 144; }
  void GetClipboardInfo(const TS_ClassInfo* clipClass, TTS_ClipboardInfo& info) const override;
  // Layouts, reports, groups, pictures.
  void ListViewUI_AddClasses(std::vector<TS_Object*>& container) const override;
  // Old stream class 3006, "Stavix20-LAYLST".
  TSTMIdf GetStmIdf(int16_t& oldStreamClassId) const override;
  // Reads by the file's version (17 and later as stored, 16 with 8-bit
  // texts, 15 and earlier through the legacy converter), then
  // FirstCalculation.
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_LayoutCollection* Layouts() const;
  TSClass_LayoutListPictures* LayoutListPictures() const;
  TSClass_LayoutGroups* LayoutGroups() const;
  TSClass_LayoutReports* Reports() const;

  int32_t LayoutCount() const;
  TSClass_Graphic* Layout(int32_t index) const;
  int32_t IndexOfLayout(const TSClass_Graphic* AnLayout) const;
  void AtFreeLayout(int32_t Idx);
  // Inserts the layout at Idx (the list owns it from now on).
  void AtInsertLayout(int32_t Idx, StavixPtr<TSClass_Graphic> AnLayout);
  // Gives the layout the first free list id, appends it and answers the id.
  int32_t AddLayout(StavixPtr<TSClass_Graphic> NewLayout);
  // The old layout takes the content of the new one, keeping its list id.
  void ExchangeLayout(TSClass_Graphic& OldLayout, const TSClass_Graphic& NewLayout);
  // Removes the id from every group and report, then frees the layout.
  void DeleteLayout(int32_t ALListID);
  TSClass_Graphic* GetLayoutByLListID(int32_t ALListID, bool IfNotFoundGetFirst) const;
  // The id of the first layout whose non-empty Description equals AName
  // exactly; -1 when none.
  int32_t GetLListIDByName(const String& AName) const;
  int32_t GetFreeLListID() const;
  int32_t GetAnyOtherLayoutID(int32_t ALListID) const;
  TSClass_LayoutListPicture* GetLayoutListPictureByName(const String& AName) const;
  TS_Stavix* GetPictureByName(const String& AName) const;
  void GetImageNames(std::vector<String>& LayoutListImages) const;
  int32_t GetFirstLayoutIdxOfReport(const TSClass_LayoutReport& Report) const;
  int32_t GetFirstLayoutIdxOfReport(int32_t ReportIndex) const;
  TSClass_Graphic* GetFirstLayoutOfReport(const TSClass_LayoutReport& Report) const;
  bool EqualReportPageSizes(const TSClass_LayoutReport& Report) const;

  // Gives every layout a unique list id of at least 1, marks it as layout
  // and calculates it; drops group and report ids without layout.
  void FirstCalculation();
  void LoadFromFile(const String& FileName);
  // Writes the list through a temporary file renamed into place.
  void SaveToFileExt(const String& FileName);
  // Writes every layout as a .SLO file into a new folder named after the
  // file and a reference list over them into AFileName.
  void SaveTOSLR(const String& AFileName);

  // --- portal ---
  bool PORTAL_HasLayout(const String& LayoutName) const override;
  // Width and height (0.1 mm) of the report's first layout.
  TPoint PORTAL_GetInitialPageSize(const String& AReportName) const;
  void PORTAL_PrintReport(const String& ReportName, TSClass_PortalReportPrinter& PortalReportPrinter,
                          const TSO_PortalData& PortalData);
  // The whole report request: the file name (RESULTTYPE "FileName") or the
  // PDF's bytes.
  TPortalReportResult PORTAL_ProduceReport(const String& RequestParams);

  // --- run-time ---
  String FClassFileName;
  String ADCName;
  bool BadLayoutList = false;
  TS_Stavix* PAllQVLayoutsFolder = nullptr;  // not owned; the catalogue's
};

// The layout lists a catalogue holds.
class TSClass_LayoutLists : public TS_Stavix {
  STAVIX_CLASS(TSClass_LayoutLists, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_LayoutList* LayoutList(int32_t index) const;
};

// --- report runs, shared by layout lists and reference lists ---

// The steps of one report run over the entries of a report.
class IPortalReportSource {
 public:
  virtual ~IPortalReportSource() = default;
  // The layout the main walk binds and prints for an entry; nullptr skips it.
  virtual TSClass_Graphic* ReportEntryLayout(uint32_t EntryID) = 0;
  // The layout the per-object repetition binds and prints for an entry.
  virtual TSClass_Graphic* ReportRepeatLayout(uint32_t EntryID) = 0;
};

// What a report walk does with a layout: bind it to the request's data (true
// when a multi-object frame received objects), the object ids of its first
// multi-object frame, and print it.
class IPortalReportSteps {
 public:
  virtual ~IPortalReportSteps() = default;
  virtual bool BindLayout(TSClass_Graphic& Layout, const TSO_PortalData& PortalData) = 0;
  virtual bool HasMFrames(const TSClass_Graphic& Layout) = 0;
  virtual void MFrameObjectIDs(TSClass_Graphic& Layout, std::vector<String>& ObjectIDs) = 0;
  virtual void PrintLayout(TSClass_Graphic& Layout) = 0;
};

// The steps of a report run onto a print job: a new page from the second
// layout on, of the layout's size when it differs from the current one.
class TPortalReportPrintSteps : public IPortalReportSteps {
 public:
  explicit TPortalReportPrintSteps(TSClass_PortalReportPrinter& Printer) : printer_(Printer) {}
  bool BindLayout(TSClass_Graphic& Layout, const TSO_PortalData& PortalData) override;
  bool HasMFrames(const TSClass_Graphic& Layout) override;
  void MFrameObjectIDs(TSClass_Graphic& Layout, std::vector<String>& ObjectIDs) override;
  void PrintLayout(TSClass_Graphic& Layout) override;

 private:
  TSClass_PortalReportPrinter& printer_;
};

// Walks the entries in order; after a layout whose multi-object frame
// received objects the following layouts, up to the next one with
// multi-object frames, print once per object of that frame, each bound to
// that object alone. Entries without layout are skipped.
void PortalPrintReportEntries(const std::vector<uint32_t>& EntryIDs, IPortalReportSource& Source,
                              IPortalReportSteps& Steps, const TSO_PortalData& PortalData);

// The frame of a report request: the temporary file, the printer of alias
// "PDF", the run and the answer by RESULTTYPE. Temporary files are deleted
// when the run fails.
TPortalReportResult PortalProduceReport(const String& RequestParams,
                            const std::function<TPoint(const String& ReportName)>& InitialPageSize,
                            const std::function<void(const String& ReportName, TSClass_PortalReportPrinter& Printer,
                                                     const TSO_PortalData& PortalData)>& PrintReport,
                            const std::function<void()>& BeforeStart = nullptr);

// Adds the list classes to the class registry (once).
void AddLayoutListClasses();

}  // namespace stavix
