#pragma once
// The OpenDocument text fill-in: an .odt template unpacked into a folder,
// its placeholders in content.xml and styles.xml found by regular
// expressions (parameters, layout pictures and texts, text macros), layouts
// of a database rendered into its pictures and texts, every placeholder
// marked or replaced and a protocol kept; the result packed again. The
// database report method drives it for an open database.
#include <cstdint>
#include <functional>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "exchange/PUB_PublicationMethod.h"

namespace stavix {

using Ext_Str::StringList;
class TSClass_InputPropertiesValues;

enum class TODTMakroType : uint8_t { odtmt_ImageFormat, odtmt_ProduceImage, odtmt_ProduceText, odtmt_ProduceMakro };
enum class TODTMessageType : uint8_t { odtmet_success, odtmet_warning, odtmet_error };

// 1 MakroText, 2 ProtocolText, 3 MakroType, 4 MessageType.
class TSClass_ODTChangeProtocol : public TS_Stavix {
  STAVIX_CLASS(TSClass_ODTChangeProtocol, TS_Stavix)
 public:
  void InitProperties() override;
  Variant GetSortValue() const override { return Variant::FromInt32(int32_t(MessageType())); }
  String GetUserClassName() const override { return MakroText(); }
  String MakroText() const { return GetPVString(1); }
  void SetMakroText(const String& v) { SetPVString(1, v); }
  String ProtocolText() const { return GetPVString(2); }
  void SetProtocolText(const String& v) { SetPVString(2, v); }
  TODTMakroType MakroType() const { return TODTMakroType(GetPVByte(3)); }
  void SetMakroType(TODTMakroType v) { SetPVByte(3, uint8_t(v)); }
  TODTMessageType MessageType() const { return TODTMessageType(GetPVByte(4)); }
  void SetMessageType(TODTMessageType v) { SetPVByte(4, uint8_t(v)); }
};

class TSClass_ODTChangeProtocols : public TS_Stavix {
  STAVIX_CLASS(TSClass_ODTChangeProtocols, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  TSClass_ODTChangeProtocol* Item(int index) const;
  void Add(TODTMakroType type, TODTMessageType message, const String& makroText, const String& protocolText);
};

// The layouts of a fill-in are rendered through this; the default renders
// them with the portal operations of the layouts (an interface so that a
// test can count the renderings).
struct TODTLayoutRenderer {
  virtual ~TODTLayoutRenderer() = default;
  // The page image of the layout request (an INI command text).
  virtual Bytes ProduceImage(const String& request) = 0;
  // The text of the request's element; false when there is no such element.
  virtual bool ProduceText(const String& request, String& text) = 0;
};
// The renderer of the layouts area.
TODTLayoutRenderer& DefaultODTLayoutRenderer();

class TSCLASS_StavixOpenDocumentText : public TS_Stavix {
  STAVIX_CLASS(TSCLASS_StavixOpenDocumentText, TS_Stavix)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;

  String FDocument, FDocumentSave, FStyles, FStylesSave, FFileName, FExtractFolder;
  bool FIsTempFolder = false;
  StavixPtr<TSClass_InputPropertiesValues> InputPropertiesValues;
  StavixPtr<TSClass_ODTChangeProtocols> ODTChangeProtocols;
  TODTLayoutRenderer* Renderer = nullptr;  // none: the default renderer
  // The user's abort as the caller polls it; a layout finds it raised after
  // its preparation, fails with the cancel message and no further layout is
  // produced. None: no abort.
  std::function<bool()> Aborted;

  void OpenDocument(const String& fileName, const String& extractFolder);
  void PrepareDocument();
  void ProducePropertiesValues();
  bool PropertiesValuesFilled() const;
  void ProduceLayouts(const String& databaseName, const String& userName, const String& password, bool replace);
  void ProduceMakros(bool replace);
  void SaveToFile(const String& fileName);
  void ResetDocument();
  void CloseDocument();

 private:
  TODTLayoutRenderer& Render();
  bool IsAborted() const;
  // Raises the cancel message (7812) when the user aborted.
  void CheckAborted() const;
  void ProducePictures(const String& databaseName, const String& userName, const String& password);
  void ProduceTexts(const String& databaseName, const String& userName, const String& password, bool replace);
  // The file a layout placeholder's LAYOUT value names, resolved (links
  // and "." and ".." followed; a relative path from the template's folder).
  // Raises why it cannot be used: none named (3692), or a file that does
  // not lie inside the template's folder (61732).
  String CheckLayoutInside(const String& layout) const;
  // A message of a placeholder as the report shows it: the paths in it
  // relative to the template's folder, never the server's folders.
  String ReportMessage(const String& message) const;
  String LayoutRequest(const StringList& params, const String& databaseName, const String& userName,
                       const String& password, const String& layout) const;
  // Marks the placeholder in both texts (every occurrence, or the first).
  void Mark(const String& match, const String& value, bool success, const String& suffix, bool firstOnly);
  void ReplacePlain(const String& match, const String& value);
};

// The database report: the fill-in of the template FileName for the
// element's database; the host opens the template into StavixODT before and
// saves it to FileNameTarget after.
class TSClass_PublicationMethodCreateDatabaseReport : public TSClass_PublicationMethod {
  STAVIX_CLASS(TSClass_PublicationMethodCreateDatabaseReport, TSClass_PublicationMethod)
 public:
  void InitRuntimeFields() override;
  void FreeRuntimeFields() override;
  String GetUserClassName() const override;
  void Execute() override;
  bool GetExecuteEnabled() const override { return !FileName.empty() && !FileNameTarget.empty(); }

  String FileName, FileNameTarget;
  bool DoReplace = false;
  StavixPtr<TSCLASS_StavixOpenDocumentText> StavixODT;
};

void AddOpenDocumentClasses();

}  // namespace stavix
