/*
 * Holds one SQL step: a description, an error flag, the tables involved and a list of commands
 * keyed by database system. A caller asks the command list for a provider and gets the specific
 * command, or the one for every database as a fallback. That lookup returns the first match, so
 * ClassIsValid reports two commands for the same provider within one list.
 */
#include "queries/TS_SQLExecute.h"

#include "core/StavixMessages.h"
#include "core/TS_Collections.h"
#include "core/TS_ValidInfo.h"
#include "queries/TS_SQTables.h"

namespace stavix {

STAVIX_IMPLEMENT_CLASS(TSClass_SQLCommand, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQLCommands, TS_Stavix)
STAVIX_IMPLEMENT_CLASS(TSClass_SQLExecute, TS_Stavix)

// ---------------------------------------------------------------- command

void TSClass_SQLCommand::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyByte>(1);
  InitProperty<TS_PropertyString>(2);
}

String TSClass_SQLCommand::GetUserClassName() const {
  const uint8_t provider = GetPVByte(1);
  // The stored byte is checked before it is shown as a provider. ProviderType_SQLite is the upper
  // limit here, so a provider numbered above it would appear under the general message until this
  // test is extended.
  if (provider == 0 || provider > uint8_t(TSDO_ProviderType::ProviderType_SQLite)) return GetMessage(2381);
  return SDO_ProviderDisplayName(TSDO_ProviderType(provider));
}

bool TSClass_SQLCommand::ClassIsValid(TTS_ValidInfo& info) const {
  auto* commands = dynamic_cast<const TSClass_SQLCommands*>(ParentStavix);
  // A command outside a command list has no siblings to clash with and counts as valid.
  if (!commands) return true;
  for (int i = 0; i < commands->Count(); ++i) {
    const TSClass_SQLCommand* other = commands->Command(i);
    // The command skips itself by address. Of two commands for one provider, each finds the other,
    // so both are reported; two commands for every database clash in the same way.
    if (other == this || other->ProviderType() != ProviderType()) continue;
    info.IsValid = false;
    info.InvalidClass = const_cast<TSClass_SQLCommand*>(this);
    info.ErrorMessage = GetMessage(2654);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- commands

void TSClass_SQLCommands::InitProperties() {
  inherited::InitProperties();
  LoadClassCollection<TSClass_SQLCommand>();
}

String TSClass_SQLCommands::GetUserClassName() const { return GetMessage(2312); }

void TSClass_SQLCommands::GetCollectionClassInfo(TCollectionOptions& options) const {
  inherited::GetCollectionClassInfo(options);
  options.CollectionClass = &TSClass_SQLCommand::StaticClassInfo();
  options.CollectionFrameOption.insert(TCollectionFrameOption::tcfb_hideworkbutton);
  options.HintRes = 3256;
}

// Adds without looking for an existing command of the provider; a duplicate is left for
// ClassIsValid to report.
TSClass_SQLCommand* TSClass_SQLCommands::AddCommand(TSDO_ProviderType providerType, const String& sql) {
  auto* c = static_cast<TSClass_SQLCommand*>(AddClassToCollection(TSClass_SQLCommand::StaticClassInfo()));
  c->SetProviderType(providerType);
  c->SetSQL(sql);
  return c;
}

// The fallback is only remembered, because a specific command may still follow. With the list
// Unknown, SQLite, a request for SQLite notes index 0 but returns index 1, while a request for
// another provider returns index 0.
TSClass_SQLCommand* TSClass_SQLCommands::FindCommand(TSDO_ProviderType providerType) const {
  TSClass_SQLCommand* forAll = nullptr;
  for (int i = 0; i < Count(); ++i) {
    TSClass_SQLCommand* c = Command(i);
    if (c->ProviderType() == providerType) return c;
    if (!forAll && c->ProviderType() == TSDO_ProviderType::ProviderType_Unknown) forAll = c;
  }
  return forAll;
}

// ---------------------------------------------------------------- execute block

void TSClass_SQLExecute::InitProperties() {
  inherited::InitProperties();
  InitProperty<TS_PropertyString>(1);
  // The second argument is a sort id and is separate from the child number that GetChild uses:
  // tables are child 2 with sort id 1, commands child 3 with sort id 2.
  InitStavixClass<TSClass_SQTables>(2, 1);
  InitStavixClass<TSClass_SQLCommands>(3, 2);
  InitProperty<TS_PropertyByte>(4);
}

TSClass_SQTables* TSClass_SQLExecute::GetTableNames() const { return GetChild<TSClass_SQTables>(2); }

TSClass_SQLCommands* TSClass_SQLExecute::GetSQLCommands() const { return GetChild<TSClass_SQLCommands>(3); }

}  // namespace stavix
