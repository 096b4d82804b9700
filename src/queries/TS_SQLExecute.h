// An SQL step: one SQL command per database system and the tables whose
// names get the database owner in front when the command runs.
#pragma once

#include "core/TS_OBJ.h"
#include "database/SDO_CORE.h"

namespace stavix {

class TSClass_SQTables;
class TTS_ValidInfo;

class TSClass_SQLCommand : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQLCommand, TS_Stavix)
 public:
  void InitProperties() override;
  void InitHelpClassID() override { SetHelpClassID(10614); }
  // "All databases" for provider 0 (and for a value no database system has),
  // else the display name of the database system.
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 163; }

  // The database system the command is for; ProviderType_Unknown: every database.
  TSDO_ProviderType ProviderType() const { return TSDO_ProviderType(GetPVByte(1)); }
  void SetProviderType(TSDO_ProviderType v) { SetPVByte(1, uint8_t(v)); }
  String SQL() const { return GetPVString(2); }
  void SetSQL(const String& v) { SetPVString(2, v); }

  // Fails with 2654 when another command of the same list is for the same
  // database system.
  bool ClassIsValid(TTS_ValidInfo& info) const override;
};

class TSClass_SQLCommands : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQLCommands, TS_Stavix)
 public:
  void InitProperties() override;
  String GetUserClassName() const override;
  int32_t GetClassImageIndex() const override { return 163; }
  void GetCollectionClassInfo(TCollectionOptions& options) const override;

  TSClass_SQLCommand* Command(int i) const { return static_cast<TSClass_SQLCommand*>(At(i)); }
  TSClass_SQLCommand* AddCommand(TSDO_ProviderType providerType, const String& sql);
  // The command of the database system, else the one for every database,
  // else none.
  TSClass_SQLCommand* FindCommand(TSDO_ProviderType providerType) const;
};

class TSClass_SQLExecute : public TS_Stavix {
  STAVIX_CLASS(TSClass_SQLExecute, TS_Stavix)
 public:
  void InitProperties() override;

  String Description() const { return GetPVString(1); }
  void SetDescription(const String& v) { SetPVString(1, v); }
  bool IgnoreSQLError() const { return GetPVBoolean(4); }
  void SetIgnoreSQLError(bool v) { SetPVBoolean(4, v); }
  TSClass_SQTables* GetTableNames() const;
  TSClass_SQLCommands* GetSQLCommands() const;
};

}  // namespace stavix
