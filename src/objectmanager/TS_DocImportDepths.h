// Document imports for many objects at once: file names that carry an
// object's name and a depth range are cut into these parts by a regular
// expression with the named groups OBJECTNAME, DEPTHFROM and DEPTHTO; users
// keep proven expressions as import formats.
#pragma once

#include <vector>

#include "core/TS_OBJ.h"
#include "core/TS_ValidInfo.h"

namespace stavix {

// One file of a document import with the parts of its name.
class TSClass_DocImportDepth : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocImportDepth, TS_Stavix)
 public:
  void AssignRuntime(const TS_Stavix* source) override;
  // ObjectName followed directly by DepthFrom, as text.
  Variant GetSortValue() const override { return Variant::FromString(ObjectName + DepthFrom); }
  int32_t GetClassImageIndex() const override { return 48; }

  // The name of the imported document: the document name (the object name
  // when empty), "_", DepthFrom, "_", DepthTo.
  String GetDocumentName(const String& documentName) const;

  String FileName;  // the file as listed
  String ObjectName, DepthFrom, DepthTo;
};

class TSClass_DocImportDepths : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocImportDepths, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_DocImportDepth* Item(int i) const { return static_cast<TSClass_DocImportDepth*>(At(i)); }
  // Fills the collection with the files whose base name (no folder, no
  // extension) the expression matches, letter case ignored; sorted by object
  // name and depth-from text. An invalid expression raises 5567.
  void ProcessExpression(const std::vector<String>& fileList, const String& expression);
  // Empties result, then appends copies of the entries of the object
  // (letter case ignored) in their order.
  void GetCollectionByObjectName(const String& objectName, TSClass_DocImportDepths& result) const;
};

// A named import format: a proven expression with an example file name.
class TSClass_DocumentImportRegExStandard : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentImportRegExStandard, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10359); }
  String GetUserClassName() const override;
  Variant GetSortValue() const override { return Variant::FromString(GetUserClassName()); }
  int32_t GetClassImageIndex() const override { return 50; }

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String RegEx() const { return GetPVString(2); }
  void SetRegEx(const String& v) { SetPVString(2, v); }
  String Example() const { return GetPVString(3); }
  void SetExample(const String& v) { SetPVString(3, v); }
  uint8_t IsDefault() const { return GetPVByte(4); }
  void SetIsDefault(uint8_t v) { SetPVByte(4, v); }

  // The expression names DEPTHFROM, DEPTHTO and OBJECTNAME (letter case
  // ignored); else false with message 5567.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_DocumentImportRegExStandards : public TS_Stavix {
  STAVIX_CLASS(TSClass_DocumentImportRegExStandards, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10359); }
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 45; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_DocumentImportRegExStandard* Item(int i) const {
    return static_cast<TSClass_DocumentImportRegExStandard*>(At(i));
  }
  // The first default format loses its mark.
  void RemoveDefault();
  // Sorts the formats by name; always true.
  bool ClassIsValid(TTS_ValidInfo& info);
  // The check tidies what it checks, so the base's const entry point runs it
  // on the object itself.
  bool ClassIsValid(TTS_ValidInfo& info) const override {
    return const_cast<TSClass_DocumentImportRegExStandards*>(this)->ClassIsValid(info);
  }
};

// Registers the classes of document-import patterns; runs once.
void AddDocImportClasses();

}  // namespace stavix
