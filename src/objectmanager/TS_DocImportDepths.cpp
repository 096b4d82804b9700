/*
 * Turns a list of file names into sorted entries holding an object name and a depth range, and
 * defines the stored formats that supply expressions for this. ProcessExpression compiles the
 * expression, matches it against each base name and appends one entry per match;
 * GetCollectionByObjectName then copies out the entries of one object, and GetDocumentName builds
 * a document name from an entry. Formats are checked only for the three group names, so a syntax
 * error shows up when ProcessExpression compiles the expression. Both paths report message 5567.
 */
#include "objectmanager/TS_DocImportDepths.h"

#include <mutex>

#include "core/EStavixError.h"
#include "core/EXT_RegExSearch.h"
#include "core/StavixIOUtils.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "core/TS_ClassRegistry.h"
#include "core/TS_Collections.h"
#include "core/TS_Property.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_DocImportDepth, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocImportDepths, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocumentImportRegExStandard, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_DocumentImportRegExStandards, TS_Stavix)

namespace {
constexpr uint16_t kMsgInvalidImportExpression = 5567;

// Tries each start position and compares a slice of the same length, letter case ignored, so
// "(?P<depthfrom>" contains "DEPTHFROM".
bool ContainsText(StringView text, StringView part) {
  if (part.size() > text.size()) return false;
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (SameText(text.substr(i, part.size()), part)) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- one file

void TSClass_DocImportDepth::AssignRuntime(const TS_Stavix* source) {
  // The four parts are plain members, not numbered properties, so they are copied here by hand. A
  // source of another class gets only the inherited assignment. GetCollectionByObjectName relies
  // on this for its copies.
  inherited::AssignRuntime(source);
  if (const auto* s = dynamic_cast<const TSClass_DocImportDepth*>(source)) {
    FileName = s->FileName;
    ObjectName = s->ObjectName;
    DepthFrom = s->DepthFrom;
    DepthTo = s->DepthTo;
  }
}

String TSClass_DocImportDepth::GetDocumentName(const String& documentName) const {
  // With ObjectName "B12", DepthFrom "10", DepthTo "20" and an empty documentName the result is
  // "B12_10_20". The depths are put in as matched, without number formatting.
  return (documentName.empty() ? ObjectName : documentName) + u"_" + DepthFrom + u"_" + DepthTo;
}

// ---------------------------------------------------------------- the files

void TSClass_DocImportDepths::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DocImportDepth>();
}

void TSClass_DocImportDepths::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DocImportDepth::StaticClassInfo();
  options.MinItemCount = 0;
}

// Entries are appended to those already in the collection, and the final sort covers both; a
// caller that wants only the new list empties the collection first.
void TSClass_DocImportDepths::ProcessExpression(const std::vector<String>& fileList, const String& expression) {
  // Compiled for caseless matching as written: lower-casing the expression
  // would turn \D, \S, \W and \B into their opposites and break (?P<name>.
  std::unique_ptr<TCaselessRegEx> regex;
  try {
    regex = std::make_unique<TCaselessRegEx>(Ext_Str::Trim(expression));
  } catch (const ERegularExpressionError&) {
    // Raised before any file is looked at, so an invalid expression leaves the collection as it
    // was.
    throw EStavixError::CreateRes(kMsgInvalidImportExpression);
  }
  // One match object serves all files; its groups are read only after a successful match, so parts
  // of an earlier file cannot reach a later entry.
  TCaselessRegEx::TMatch match;
  for (const String& file : fileList) {
    bool matched = false;
    try {
      matched = regex->Match(FileBaseName(file), match);
    } catch (const ERegularExpressionError&) {
      matched = false;  // beyond the match limits: counts as no match
    }
    if (!matched) continue;
    auto* entry = static_cast<TSClass_DocImportDepth*>(AddClassToCollection(TSClass_DocImportDepth::StaticClassInfo()));
    entry->FileName = file;
    entry->ObjectName = match.Group(u"OBJECTNAME");
    entry->DepthFrom = match.Group(u"DEPTHFROM");
    entry->DepthTo = match.Group(u"DEPTHTO");
  }
  SortUp(true);
}

void TSClass_DocImportDepths::GetCollectionByObjectName(const String& objectName,
                                                        TSClass_DocImportDepths& result) const {
  // The result must be another collection than this one: emptying it first would otherwise remove
  // the entries about to be copied.
  result.FreeAll();
  for (int i = 0; i < Count(); ++i) {
    const TSClass_DocImportDepth* e = Item(i);
    if (!SameText(e->ObjectName, objectName)) continue;
    auto* copy = static_cast<TSClass_DocImportDepth*>(
        result.AddClassToCollection(TSClass_DocImportDepth::StaticClassInfo()));
    copy->AssignRuntime(e);
  }
}

// ---------------------------------------------------------------- import formats

void TSClass_DocumentImportRegExStandard::InitProperties() {
  inherited::InitProperties();
  // The numbers are the slots the accessors use: 1 Name, 2 RegEx, 3 Example, 4 IsDefault. Number
  // and type must stay in step with them.
  InitProperty<TS_PropertyString>(1);
  InitProperty<TS_PropertyString>(2);
  InitProperty<TS_PropertyString>(3);
  InitProperty<TS_PropertyByte>(4);
}

String TSClass_DocumentImportRegExStandard::GetUserClassName() const {
  // An unnamed format shows message 8960 instead, and since the sort value is this text, it is
  // also sorted under it.
  const String n = Name();
  return n.empty() ? GetMessage(8960) : n;
}

bool TSClass_DocumentImportRegExStandard::ClassIsValid(TTS_ValidInfo& info) const {
  const String e = RegEx();
  if (ContainsText(e, u"DEPTHFROM") && ContainsText(e, u"DEPTHTO") && ContainsText(e, u"OBJECTNAME")) return true;
  info.IsValid = false;
  // InvalidClass takes a non-const pointer, hence the cast; this check itself changes nothing in
  // the format.
  info.InvalidClass = const_cast<TSClass_DocumentImportRegExStandard*>(this);
  info.ErrorMessage = GetMessage(kMsgInvalidImportExpression);
  return false;
}

void TSClass_DocumentImportRegExStandards::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_DocumentImportRegExStandard>();
}

String TSClass_DocumentImportRegExStandards::GetUserClassName() const { return GetMessage(5586); }

void TSClass_DocumentImportRegExStandards::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_DocumentImportRegExStandard::StaticClassInfo();
  options.MinItemCount = 0;
  options.HintRes = 5586;
  for (TCollectionFrameButton b :
       {TCollectionFrameButton::tcfbtn_Add, TCollectionFrameButton::tcfbtn_Insert,
        TCollectionFrameButton::tcfbtn_Duplicate, TCollectionFrameButton::tcfbtn_Delete,
        TCollectionFrameButton::tcfbtn_Up, TCollectionFrameButton::tcfbtn_Down, TCollectionFrameButton::tcfbtn_Work,
        TCollectionFrameButton::tcfbtn_Import, TCollectionFrameButton::tcfbtn_Export,
        TCollectionFrameButton::tcfbtn_ImportCol, TCollectionFrameButton::tcfbtn_ExportCol})
    options.CollectionFrameButton.insert(b);
}

void TSClass_DocumentImportRegExStandards::RemoveDefault() {
  // Stops at the first format marked 1, so a single call clears at most one mark.
  for (int i = 0; i < Count(); ++i)
    if (Item(i)->IsDefault() == 1) {
      Item(i)->SetIsDefault(0);
      return;
    }
}

bool TSClass_DocumentImportRegExStandards::ClassIsValid(TTS_ValidInfo& info) {
  (void)info;
  SortUp(true);
  return true;
}

void AddDocImportClasses() {
  static std::once_flag once;
  // Later calls do nothing, and a thread that calls during the first registration waits until it
  // is complete.
  std::call_once(once, [] {
    AddImplementedClass(TSClass_DocImportDepth::StaticClassInfo());
    AddImplementedClass(TSClass_DocImportDepths::StaticClassInfo());
    AddImplementedClass(TSClass_DocumentImportRegExStandard::StaticClassInfo());
    AddImplementedClass(TSClass_DocumentImportRegExStandards::StaticClassInfo());
  });
}

}  // namespace stavix
