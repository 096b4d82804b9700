#pragma once
// The object conversion configuration: how location objects of one object
// type are converted into another: per conversion the source object types,
// the options of the layer-text conversion, the head-data code transformer,
// the layer-description code transformer and further transformers. It lives
// in the SEP3 conversion file of the configuration folder; without that
// file a default conversion from SEP to SEP3 is assembled from the code
// list file of the same folder.
#include <cstdint>

#include "core/Ext_Str.h"
#include "core/TS_OBJ.h"
#include "exchange/TS_DictCodeTransformer.h"
#include "exchange/TS_SvzCodeTransformer.h"

namespace stavix {

using Ext_Str::StringList;

// The code list file a default conversion imports, in the configuration folder.
inline constexpr const char16_t* kSep3CodeListFile = u"SVZ-SEP1-SEP3.trl";

// 1 HandleIncompleteTexts (false), 2 MainRockCorrection (false),
// 3 ExtractErrata (true), 4 ExtractSublayers (true), 5 ReportPath,
// 6 Casing = Sampling = DataSequences (true; one switch for the three
// optional steps, as stored configurations hold it), 7 and 8 stored, unread.
class TSClass_ObjectConvertOptions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectConvertOptions, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 33; }

  bool HandleIncompleteTexts() const { return GetPVBoolean(1); }
  void SetHandleIncompleteTexts(bool v) { SetPVBoolean(1, v); }
  bool MainRockCorrection() const { return GetPVBoolean(2); }
  void SetMainRockCorrection(bool v) { SetPVBoolean(2, v); }
  bool ExtractErrata() const { return GetPVBoolean(3); }
  void SetExtractErrata(bool v) { SetPVBoolean(3, v); }
  bool ExtractSublayers() const { return GetPVBoolean(4); }
  void SetExtractSublayers(bool v) { SetPVBoolean(4, v); }
  String ReportPath() const { return GetPVString(5); }
  void SetReportPath(const String& v) { SetPVString(5, v); }
  bool Casing() const { return GetPVBoolean(6); }
  void SetCasing(bool v) { SetPVBoolean(6, v); }
  bool Sampling() const { return GetPVBoolean(6); }
  void SetSampling(bool v) { SetPVBoolean(6, v); }
  bool DataSequences() const { return GetPVBoolean(6); }
  void SetDataSequences(bool v) { SetPVBoolean(6, v); }
};

// 1 Name, 2 ObjectTypes (one per line), 3 ObjectConvertOptions,
// 4 GenCodeTransformer, 5 SvzCodeTransformer, 6 DictTransformers.
class TSClass_ObjectConversion : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectConversion, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override { return Name(); }
  int32_t GetClassImageIndex() const override { return 97; }
  void TreeViewUI_CreateChildNodes() override;

  String Name() const { return GetPVString(1); }
  void SetName(const String& v) { SetPVString(1, v); }
  String ObjectTypes() const { return GetPVString(2); }
  void SetObjectTypes(const String& v) { SetPVString(2, v); }
  TSClass_ObjectConvertOptions* ObjectConvertOptions() const { return GetChild<TSClass_ObjectConvertOptions>(3); }
  TSClass_DictCodeTransformer* GenCodeTransformer() const { return GetChild<TSClass_DictCodeTransformer>(4); }
  TSClass_SvzCodeTransformer* SvzCodeTransformer() const { return GetChild<TSClass_SvzCodeTransformer>(5); }
  TSClass_DictCodeTransformers* DictTransformers() const { return GetChild<TSClass_DictCodeTransformers>(6); }

  // One line of ObjectTypes is the object type, ignoring case.
  bool HasObjectType(const String& objectType) const;
  // The default conversion: with the code list file of the folder, its
  // import and the head-data mappings of "S3STAMM"; without it nothing.
  void Initialize(const String& configFolder);
  void Initialize();
};

class TSClass_ObjectConversions : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectConversions, TS_Stavix)
 public:
  void InitProperties() override;
  void GetCollectionClassInfo(TCollectionOptions& options) const override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 128; }

  TSClass_ObjectConversion* Item(int index) const;
  TSClass_ObjectConversion* AddConversion();
  // The first conversion listing the object type; none when missing.
  TSClass_ObjectConversion* GetObjectConversion(const String& objectType) const;
};

enum class TObjConvType : uint8_t { cotSep3, cotOther };

// 1 ObjectConversions. Stream identity "Stavix20-ObjectConversion" 2.0;
// a version-1 file holds 8-bit texts.
class TSClass_ObjectConvertConfig : public TS_Stavix {
  STAVIX_CLASS(TSClass_ObjectConvertConfig, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 70; }
  void LoadStavixClassFromStream(TStream& s) override;

  TSClass_ObjectConversions* ObjectConversions() const { return GetChild<TSClass_ObjectConversions>(1); }
  TObjConvType ConversionType = TObjConvType::cotSep3;

  // With the SEP3 conversion file: read from it; otherwise one new default conversion.
  void Initialize();
  // The same with the two files named (conversion file, configuration folder of the code list).
  void Initialize(const String& conversionFile, const String& configFolder);
  // Raises 1044 with the path when the file does not exist.
  void LoadStandard();
  void LoadStandard(const String& conversionFile);
  void SaveStandard();
  void SaveStandard(const String& conversionFile);
  TSClass_ObjectConversion* GetObjectConversion(const String& objectType) const;
};

void AddObjectConvertConfigClasses();

}  // namespace stavix
