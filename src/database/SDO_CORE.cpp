/*
 * Opens a database from a connection string and its settings, picks the driver that serves it and
 * hands connections to requests. OpenWith drives the open: it reads the settings, lets
 * OpenConnectionOfKind turn the string into a driver target and connect, detects the database
 * system, sets that system's DDL words and reads the settings again. From then on Session() is the
 * way to a connection: outside a request it is primary_, inside one it is a lease from the pool,
 * which goes back when the request lets go of it. The SQL builders at the end depend on the
 * provider and date format that the open has settled.
 */
#include "database/SDO_CORE.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "core/EStavixError.h"
#include "core/RequestScope.h"
#include "core/EXT_REG.h"
#include "core/Ext_Str.h"
#include "core/StavixMessages.h"
#include "database/SDO_CORE_Messages.h"
#include "database/SDO_Driver.h"
#include "database/SDO_DriverUtil.h"

namespace stavix {

// Stays null until other code assigns a factory. ReadIniFile tests it before the call, so without
// a factory the ADC part of the settings is passed over and FADCObjectTypeDefs stays empty.
std::unique_ptr<TSDO_ADCObjectTypeDefs> (*SDO_CreateADCObjectTypeDefs)() = nullptr;

namespace {

using PT = TSDO_ProviderType;
using DT = TSDO_DataBaseType;
using FT = TStavixFieldType;

// Both sides are upper-cased before the search, so the provider names compared here may be written
// in either case. An empty part is found in every text.
bool ContainsText(StringView s, StringView part) { return UpperCaseAscii(s).find(UpperCaseAscii(part)) != String::npos; }
bool StartsText(StringView s, StringView prefix) {
  return s.size() >= prefix.size() && SameText(s.substr(0, prefix.size()), prefix);
}
String TrimRight(String s) {
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return s;
}
// Success of stat is the whole test, so a folder passes as well as a file. An empty name is
// answered without asking the system.
bool FileExists(const String& name) {
  struct stat st;
  return !name.empty() && ::stat(ToUtf8(name).c_str(), &st) == 0;
}
// Keeps the closing separator so that a file name can be appended directly:
// "/etc/stavix/STAVIX.INI" gives "/etc/stavix/". Without a separator the result is empty, and a
// name appended to it is relative to the working directory.
String ExtractFilePath(const String& f) {
  size_t p = f.find_last_of(u"/\\");
  return p == String::npos ? String() : f.substr(0, p + 1);
}
// The search stops at separators too, so a dot in a folder name is not taken for an extension:
// "old.d/data" gives an empty text, "data.mdb" gives ".mdb" with its dot.
String ExtractFileExt(const String& f) {
  size_t p = f.find_last_of(u"./\\");
  return p == String::npos || f[p] != u'.' ? String() : f.substr(p);
}
// One item of an ODBC connection string; a value with ";", braces or outer
// blanks goes in braces.
String OdbcItem(const char16_t* name, const String& value) {
  // The empty test must come before front() and back(), which are undefined on an empty string. An
  // empty value therefore counts as plain and gives "Name=;". An "=" in the value asks for braces
  // as well.
  bool plain = value.find_first_of(u";{}=") == String::npos && (value.empty() || (value.front() != u' ' && value.back() != u' '));
  if (plain) return String(name) + u"=" + value + u";";
  String v;
  // A closing brace inside a braced value is doubled, because a single one would end the value:
  // a}b becomes {a}}b}.
  for (char16_t c : value) {
    v += c;
    if (c == u'}') v += u'}';
  }
  return String(name) + u"={" + v + u"};";
}
[[noreturn]] void RaiseKindNotServed(const String& kind) {
  throw EStavixError::CreateResFmt(kSDOMsgKindNotServed, {kind});
}
// The error with every occurrence of the secret replaced by "*****".
EStavixError Scrubbed(const std::exception& e, const String& secret) {
  std::vector<String> lines;
  GetErrorList(e, lines);
  // The password is sent to the driver without its trailing blanks, so that trimmed form is what a
  // driver message can repeat. An empty secret is left out, because find would match it at once on
  // every turn and the loop would not end.
  String s = TrimRight(secret);
  if (!s.empty())
    for (auto& l : lines)
      for (size_t p; (p = l.find(s)) != String::npos;) l.replace(p, s.size(), u"*****");
  // 2000 is the number reported for an exception that is no EStavixError; one that is keeps its
  // own number, so callers can still tell the cases apart.
  uint16_t nr = 2000;
  if (auto* se = dynamic_cast<const EStavixError*>(&e)) nr = se->SDError();
  EStavixError out(nr, lines.empty() ? String() : lines.front());
  out.SetErrors(lines);
  out.SetMessage(GetErrorText(out, true));
  return out;
}

}  // namespace

String SDO_ProviderDisplayName(TSDO_ProviderType t) {
  switch (t) {
    case PT::ProviderType_MSAccess: return u"Microsoft Access";
    case PT::ProviderType_MSSQLServer: return u"Microsoft SQL-Server";
    case PT::ProviderType_MSMobileSQL: return u"Microsoft SQL-Server Compact";
    case PT::ProviderType_Oracle: return u"Oracle Server";
    case PT::ProviderType_PostGre: return u"PostgreSQL";
    case PT::ProviderType_MySQL: return u"MySQL Server";
    case PT::ProviderType_SQLite: return u"SQLite";
    default: return u"Unknown";
  }
}

// ================================================================ object

TSDODatabase::TSDODatabase(TSDO_DataBaseType databaseType, const String& databaseName)
    : FDatabaseType(databaseType), FDatabaseName(databaseName) {
  // The methods below dereference FDatabaseDefs without a test, so it has to be filled from
  // construction on.
  ResetSettings();
}

// ================================================================ connection pool

// The connections a database keeps for requests. Each is used by one request
// at a time; an idle one is reused, one found broken is closed and replaced.
// One idle for a while is tried with a round trip first (the driver's own
// view of it is as old as its last use).
// A database that cannot open a second connection (a memory database) lends
// its first connection to one request at a time instead.
class TSDO_ConnectionPool {
 public:
  using TConnector = std::function<std::unique_ptr<TSDO_DriverConnection>()>;
  // A non-null shared session switches the pool to lending: Acquire then neither calls the
  // connector nor touches open_ and idle_. The pool does not own that session; it belongs to the
  // database object.
  TSDO_ConnectionPool(String name, TConnector connector, TSDO_Session* shared)
      : name_(std::move(name)), connector_(std::move(connector)), shared_(shared) {}

  // A connection of the pool for one request; waits until the deadline while
  // every connection is in use. A request that already holds a connection
  // (of another database) never waits: it takes one beyond the pool's size,
  // closed when it comes back. So a request waits only while it holds
  // nothing, and two requests never wait for each other's connections.
  std::unique_ptr<TSDO_Session> Acquire(TRequestScope::TClock::time_point deadline, bool holdsOther,
                                        bool& sharedLent) {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Tested on every turn, not just on entry, because Close wakes all waiters and they must
      // then leave with an error instead of waiting on.
      if (closed_) throw EStavixError::CreateResFmt(2729, {name_});
      if (shared_) {
        if (!sharedLent_) {
          // The null result together with sharedLent set tells the caller to use the shared
          // session. The flag must travel back to Release, which uses it to tell a lent session
          // from an owned one.
          sharedLent_ = sharedLent = true;
          return nullptr;
        }
      } else if (!idle_.empty()) {
        // The session leaves the list before the lock is dropped, so no other thread can pick it
        // while it is being tried. It stays counted in open_ during that time. Taking from the
        // back reuses the one returned last.
        std::unique_ptr<TSDO_Session> session = std::move(idle_.back());
        idle_.pop_back();
        // tried outside the lock: a round trip may take a while
        lock.unlock();
        if (Usable(*session)) return session;
        // The dead connection is closed while the lock is still open, as closing may take time
        // too. Its count goes down afterwards under the lock, and the loop starts over with the
        // next idle connection or the slot that has just become free.
        session.reset();
        lock.lock();
        --open_;
        continue;
      } else if (open_ < ConnectionPoolSize() || holdsOther) {
        // The slot is taken before connecting, since the lock is open meanwhile and other threads
        // would otherwise exceed the size. With a size of 4 and four open, a request holding
        // another database's connection goes to 5; when one comes back, Release sees 5 > 4, closes
        // it and is at 4 again.
        ++open_;
        lock.unlock();
        try {
          auto session = std::make_unique<TSDO_Session>();
          session->Connection = connector_();
          return session;
        } catch (...) {
          // A failed connect gives its slot back and wakes one waiter, which may now try to
          // connect itself. Without this the pool would shrink by one with each failure.
          lock.lock();
          --open_;
          changed_.notify_one();
          throw;
        }
      }
      // A wake-up without time-out, a spurious one included, just returns to the top of the loop,
      // where the state is judged anew under the lock.
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
        lock.unlock();
        // The request is marked before the throw, with the lock already dropped, so the scope's
        // code does not run under the pool's mutex.
        if (TRequestScope* scope = TRequestScope::Current()) scope->MarkResourceExhausted();
        throw EStavixError(0,
                           u"No connection to the database " + name_ +
                               u" became free within the request's time-out; the service is busy.",
                           TStavixErrorCategorie::EC_WebService_System_Error);
      }
    }
  }

  // Takes the connection back clean: an open transaction is rolled back; a
  // connection whose state is in doubt is closed.
  void Release(std::unique_ptr<TSDO_Session> session, bool sharedLent) noexcept {
    // This function is noexcept, so the driver calls below sit in try blocks: an exception leaving
    // it would end the process. A failing call becomes keep = false instead.
    TSDO_Session* s = sharedLent ? shared_ : session.get();
    bool keep = s && s->Connection;
    if (keep && s->TransactionDepth > 0) {
      // The depth is cleared before the rollback, so it is zero even when the rollback throws. The
      // shared session needs this, as the next request gets the same object.
      s->TransactionDepth = 0;
      try {
        s->Connection->Rollback();
      } catch (...) {
        keep = false;
      }
    }
    if (keep) {
      try {
        keep = !s->Connection->Broken();
      } catch (...) {
        keep = false;
      }
    }
    // Declared outside the locked block on purpose: the connection it takes over is closed when
    // the function ends, after the mutex has been released.
    std::unique_ptr<TSDO_Session> drop;
    {
      std::lock_guard lock(mutex_);
      if (sharedLent) {
        // A lent session was never counted in open_, so just the flag changes. Lowering open_ here
        // would drive it below zero.
        sharedLent_ = false;
      } else if (keep && !closed_ && open_ <= ConnectionPoolSize()) {
        // The time stamp is what Usable measures against, so it has to be set before the session
        // enters the list.
        session->IdleSince = std::chrono::steady_clock::now();
        idle_.push_back(std::move(session));
      } else {
        drop = std::move(session);
        --open_;
      }
      changed_.notify_one();
    }
  }

  // Closes the idle connections; those in use close when they come back.
  void Close() {
    // Holds the idle sessions until the lock is gone, so that closing them does not block threads
    // that are returning a connection.
    std::vector<std::unique_ptr<TSDO_Session>> idle;
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
      // Must run before the swap, which empties idle_. With five open and three idle, open_
      // becomes 2; each of those two finds closed_ set on its return and lowers the count to 0.
      open_ -= int(idle_.size());
      idle.swap(idle_);
      shared_ = nullptr;
      changed_.notify_all();
    }
  }

  int Open() const {
    std::lock_guard lock(mutex_);
    return open_;
  }

  // An idle connection fit to hand out: not known broken, and answering a
  // round trip when it was idle at least ConnectionCheckAfterIdle.
  static bool Usable(TSDO_Session& session) noexcept {
    // The checks go from cheap to costly: the driver's own flag, then the idle time, then the
    // round trip. A recently used connection is thus handed out without network traffic. An
    // exception in any of them counts as unusable.
    try {
      TSDO_DriverConnection& c = *session.Connection;
      if (c.Broken()) return false;
      if (std::chrono::steady_clock::now() - session.IdleSince < ConnectionCheckAfterIdle()) return true;
      return c.Alive();
    } catch (...) {
      return false;
    }
  }

  int Idle() const {
    std::lock_guard lock(mutex_);
    return int(idle_.size());
  }

 private:
  String name_;
  TConnector connector_;
  // Guards idle_, open_ and closed_; mutable so that the const counters can lock it. The driver is
  // not called while it is held.
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<TSDO_Session>> idle_;
  // Counts pool connections that are in use, idle, being tried or being opened. It does not
  // include the database's first connection.
  int open_ = 0;
  // Never cleared again: a database that is reopened gets a new pool.
  bool closed_ = false;
  TSDO_Session* shared_ = nullptr;
  bool sharedLent_ = false;
};

namespace {

// A request's connection of one database, given back when the request ends.
class TSDO_ConnectionLease final : public TRequestResource {
 public:
  // Members are initialised in the order of their declaration, so owned_ is ready when session_
  // looks at it. The parameter has been moved from by then and would be null. Moving session_
  // ahead of owned_ in the class would break this.
  TSDO_ConnectionLease(std::shared_ptr<TSDO_ConnectionPool> pool, std::unique_ptr<TSDO_Session> session,
                       TSDO_Session* shared)
      : pool_(std::move(pool)), owned_(std::move(session)), session_(owned_ ? owned_.get() : shared) {}
  ~TSDO_ConnectionLease() override {
    if (pool_) Release(true);
  }
  void Release(bool failed) noexcept override {
    (void)failed;  // any open transaction is rolled back either way
    if (!pool_) return;
    // Has to be read before owned_ is moved away, since afterwards every lease would look like a
    // lent one.
    const bool sharedLent = !owned_;
    pool_->Release(std::move(owned_), sharedLent);
    // Clearing pool_ marks the lease as given back: a second Release or the destructor then does
    // nothing, and Session() answers null.
    pool_.reset();
    session_ = nullptr;
  }
  TSDO_Session* Session() const { return session_; }

 private:
  std::shared_ptr<TSDO_ConnectionPool> pool_;
  std::unique_ptr<TSDO_Session> owned_;
  TSDO_Session* session_;
};

}  // namespace

// Gives the calling request its connection, the same one for every call within the request, so
// that its transaction stays on one connection. The first call may wait until the request's
// deadline or throw. Without a request or a pool the first connection serves.
TSDO_Session& TSDODatabase::Session() {
  if (!FIsOpen || !FConnection) throw EStavixError::CreateResFmt(2729, {FDatabaseName});
  TRequestScope* scope = TRequestScope::Current();
  if (!scope || !pool_) return primary_;
  // The cast relies on Add below storing a TSDO_ConnectionLease under this key. A lease that has
  // already been given back has a null session, and then a new one is acquired.
  if (auto* lease = static_cast<TSDO_ConnectionLease*>(scope->Find(this)))
    if (lease->Session()) return *lease->Session();
  bool sharedLent = false;
  // A local reference keeps the pool alive while this thread waits in it, even if
  // SDO_CloseDataBase drops pool_ meanwhile.
  std::shared_ptr<TSDO_ConnectionPool> pool = pool_;
  std::unique_ptr<TSDO_Session> session = pool->Acquire(scope->Deadline(), scope->HoldsAny(), sharedLent);
  auto lease = std::make_unique<TSDO_ConnectionLease>(pool, std::move(session), sharedLent ? &primary_ : nullptr);
  // The pointer is fetched before the lease moves into the scope. It stays valid until the scope
  // releases the lease, because the lease owns the session or points to primary_.
  TSDO_Session* result = lease->Session();
  scope->Add(this, std::move(lease));
  return *result;
}

// Looks without acquiring, so asking for the transaction depth neither waits nor takes a
// connection. The result is null when the request's lease has been given back; TransactionDepth
// reads that as 0.
const TSDO_Session* TSDODatabase::SessionIfAny() const {
  if (TRequestScope* scope = TRequestScope::Current(); scope && pool_)
    if (auto* lease = static_cast<TSDO_ConnectionLease*>(scope->Find(this))) return lease->Session();
  return &primary_;
}

// Lets a request take its connection before the work starts, so a wait or an error comes early. A
// second call finds the lease and changes nothing; on a closed database it returns silently, where
// Session() would throw.
void TSDODatabase::TakeConnectionForRequest() {
  if (FIsOpen && FConnection && TRequestScope::Current()) Session();
}

int TSDODatabase::TransactionDepth() const {
  const TSDO_Session* s = SessionIfAny();
  return s ? s->TransactionDepth : 0;
}

// Both counts come from the pool alone: the first connection is not in them, and a database that
// lends its shared connection shows 0 for both.
int TSDODatabase::PooledConnections() const { return pool_ ? pool_->Open() : 0; }
int TSDODatabase::IdleConnections() const { return pool_ ? pool_->Idle() : 0; }

// The call is qualified because a derived part is already gone at this point. Errors are
// swallowed, as an exception leaving a destructor ends the process.
TSDODatabase::~TSDODatabase() {
  try {
    TSDODatabase::SDO_CloseDataBase();
  } catch (...) {
  }
}

// Puts all settings back to their defaults except the registry flag and the config file name.
// These two say where the settings come from, so the next SDO_GetIniParams still finds its source.
void TSDODatabase::ResetSettings() {
  auto fresh = std::make_unique<TSDODatabaseDefs>();
  if (FDatabaseDefs) {
    fresh->FUserRegistry = FDatabaseDefs->FUserRegistry;
    fresh->FDBConfigFile = FDatabaseDefs->FDBConfigFile;
  }
  if (FDatabaseType == DT::REM_DataBase) {
    fresh->FUserName.clear();
    fresh->FPassword.clear();
  }
  FDatabaseDefs = std::move(fresh);
  FADCObjectTypeDefs.reset();
}

// Setting the same type again keeps the settings; a real change discards the connection strings
// and DDL words read so far.
void TSDODatabase::SetStavixDBType(TSDO_DataBaseType t) {
  if (t == FDatabaseType) return;
  FDatabaseType = t;
  ResetSettings();
}

// The pool closes first, so waiting requests get an error and no new lease is given out. Leases
// still in use hold the pool by shared pointer and close their connections on return. The rollback
// has to precede FConnection.reset(), and the settings go last because nothing here needs them
// afterwards.
void TSDODatabase::SDO_CloseDataBase() {
  if (!FIsOpen) return;
  if (pool_) {
    pool_->Close();
    pool_.reset();
  }
  if (primary_.TransactionDepth > 0) {
    try {
      FConnection->Rollback();
    } catch (...) {
    }
    primary_.TransactionDepth = 0;
  }
  FConnection.reset();
  FIsOpen = false;
  FReadOnlyKind = false;
  ResetSettings();
}

String TSDODatabase::DatabaseConnectionString() const {
  if (FDatabaseType == DT::ADO_DataBase) return FDatabaseDefs->FADOConStr;
  if (FDatabaseType == DT::FDC_DataBase) return FDatabaseDefs->FFDCConStr;
  return String();
}

String TSDODatabase::DatabaseConnectionParam() const {
  if (FDatabaseType == DT::ADO_DataBase) return u"ADOConnection=" + FDatabaseDefs->FADOConStr;
  if (FDatabaseType == DT::FDC_DataBase) return u"FireDACConnection=" + FDatabaseDefs->FFDCConStr;
  return String();
}

// Names a file just for the desktop kinds. For an ADO server string the data source is the server,
// so callers must know the kind before they treat the result as a path.
String TSDODatabase::DesktopDBFileName() const {
  if (FDatabaseType == DT::ADO_DataBase) return FDatabaseDefs->ADOConnectionParam(u"DATA SOURCE");
  if (FDatabaseType == DT::FDC_DataBase) return FDatabaseDefs->FDCConnectionParam(u"Database");
  return String();
}

// Read from the connection string, so it works before the open. The open uses it to choose a
// read-only SQLite connection and to set bit 1 of FStatusFlag.
bool TSDODatabase::ConnectReadOnly() const {
  if (FDatabaseType == DT::ADO_DataBase) return SameText(FDatabaseDefs->ADOConnectionParam(u"MODE"), u"Share Deny Write");
  if (FDatabaseType == DT::FDC_DataBase) return SameText(FDatabaseDefs->FDCConnectionParam(u"ReadOnly"), u"True");
  return false;
}

// FProviderType is settled by DetectProvider during the open, so the answer is meaningful
// afterwards.
bool TSDODatabase::SupportArrayDML() const {
  return FDatabaseType == DT::FDC_DataBase &&
         (FProviderType == PT::ProviderType_Oracle || FProviderType == PT::ProviderType_MySQL ||
          FProviderType == PT::ProviderType_SQLite);
}

int TSDODatabase::OpenImageIndex() const {
  switch (FDatabaseType) {
    case DT::ADO_DataBase: return 237;
    case DT::REM_DataBase: return 223;
    case DT::FDC_DataBase: return 485;
    default: return -1;
  }
}
int TSDODatabase::CloseImageIndex() const {
  switch (FDatabaseType) {
    case DT::ADO_DataBase: return 25;
    case DT::REM_DataBase: return 190;
    case DT::FDC_DataBase: return 484;
    default: return -1;
  }
}

String TSDODatabase::KindTag() const {
  switch (FDatabaseType) {
    case DT::ADO_DataBase: return u"ADO:";
    case DT::REM_DataBase: return u"REM:";
    case DT::FDC_DataBase: return u"FDC:";
    default: return String();
  }
}

// ================================================================ settings

bool TSDODatabase::ReadIniFile(const String& fileName, const String& section, bool withADC, bool priorityDDLOnly) {
  // False means that the file is not there; true does not say that the section or a value was
  // found.
  if (!FileExists(fileName)) return false;
  TMemIniFile ini(fileName);
  FDatabaseDefs->ReadFromConfigFile(ini, section, priorityDDLOnly);
  if (withADC && SDO_CreateADCObjectTypeDefs) {
    // Created once and kept, so the second settings pass of an open reads into the same object.
    // ResetSettings drops it.
    if (!FADCObjectTypeDefs) FADCObjectTypeDefs = SDO_CreateADCObjectTypeDefs();
    if (FADCObjectTypeDefs) FADCObjectTypeDefs->ReadFromConfigFile(ini);
  }
  return true;
}

// Takes one of two routes. With the registry flag or a config file name set, that file's
// "Database" section is read, after the registry values if the flag is on. Otherwise the common
// INI file is read with the given section, then the database's own INI file beside it. The open
// calls this twice, the second time for the DDL priority.
bool TSDODatabase::SDO_GetIniParams(const String& sectionName, const String& stavixIniFileName, bool priorityDDLOnly) {
  auto& d = *FDatabaseDefs;
  if (d.FUserRegistry || !d.FDBConfigFile.empty()) {
    if (d.FUserRegistry) {
      const String key = u"Database";
      d.FADOConStr = ReadRegString(key, sectionName, u"ADOConnection", String());
      d.FFDCConStr = ReadRegString(key, sectionName, u"FireDACConnection", String());
      d.FWebServerAdress = ReadRegString(key, sectionName, u"StavixDBServer", String());
      d.FWebPortalDatabase = ReadRegString(key, sectionName, u"WebPortalDatabase", String());
      d.FWebPortalObjects = ReadRegString(key, sectionName, u"WebPortalObjects", String());
      d.FDBConfigFile = ReadRegString(key, sectionName, u"DBConfigFile", String());
    }
    // The registry read above replaces the config file name, with an empty text if the value is
    // missing. The registry values then stay in force although the result is false.
    if (d.FDBConfigFile.empty()) return false;
    return ReadIniFile(d.FDBConfigFile, u"Database", true, priorityDDLOnly);
  }
  bool result = false;
  if (!stavixIniFileName.empty()) result = ReadIniFile(stavixIniFileName, sectionName, false, priorityDDLOnly);
  // For the database PLANT and "/etc/stavix/STAVIX.INI" this gives "/etc/stavix/PLANT.INI". With
  // an empty INI name it is "PLANT.INI" in the working directory. If both names are the same file,
  // it is not read a second time.
  String own = ExtractFilePath(stavixIniFileName) + FDatabaseName + u".INI";
  if (!SameText(own, stavixIniFileName)) result = ReadIniFile(own, u"Database", true, priorityDDLOnly);
  return result;
}

String TSDODatabase::SDO_GetPrefixTabName(const String& tabName) const { return OneTableSetPrefix() + u"_" + tabName; }
String TSDODatabase::SDO_GetOwnerTabName(const String& tabName) const { return DBOwner() + tabName; }
// The trailing blank lets the caller continue the statement directly. No dot is put between owner
// and table, so the owner text has to bring its own: "dbo." with prefix "A" and table "T" gives
// "dbo.A_T ".
String TSDODatabase::SDO_GetOwnerPrefixTabName(const String& tabName) const {
  return DBOwner() + OneTableSetPrefix() + u"_" + tabName + u" ";
}

String TSDODatabase::SDO_GetObjOwner() const {
  if (FDatabaseDefs->FObjOwnerWSLogin) return Ext_Str::GetWindowsUserNameUpper();
  String u = UpperCaseAscii(UserName());
  size_t b = u.find_first_not_of(u' ');
  // A name of blanks alone must leave here, because substr with npos would throw. Otherwise blanks
  // on both sides go: "  scott " becomes "SCOTT".
  if (b == String::npos) return String();
  return TrimRight(u.substr(b));
}

bool TSDODatabase::ObjectTypeAllowed(const String& descriptor) const {
  const String& allowed = FDatabaseDefs->FAllowedObjectTypes;
  // No list means no restriction, not that everything is forbidden.
  if (allowed.empty()) return true;
  size_t start = 0;
  // The items are compared whole and untrimmed, so a blank after a comma belongs to the item. For
  // "A,B" the items start at 0 and 2; after the last one start is 4, beyond the size of 3, and the
  // loop ends.
  while (start <= allowed.size()) {
    size_t end = allowed.find(u',', start);
    if (end == String::npos) end = allowed.size();
    if (SameText(StringView(allowed).substr(start, end - start), descriptor)) return true;
    start = end + 1;
  }
  return false;
}

void TSDODatabase::SDO_GetConfigParams(std::vector<String>& list) const {
  const auto& d = *FDatabaseDefs;
  auto digit = [](bool b) { return String(b ? u"1" : u"0"); };
  list.push_back(GetMessage(1087) + u"=" + FDatabaseName);
  String param = DatabaseConnectionParam();
  size_t eq = param.find(u'=');
  // Splits at the first "=", because the connection string itself is full of them. The key stays
  // readable, and the string behind it passes through the masking before it is listed.
  if (eq != String::npos) param = param.substr(0, eq + 1) + SDO_MaskConnectionString(StringView(param).substr(eq + 1));
  list.push_back(param);
  list.push_back(u"DatabaseType=" + SDO_ProviderDisplayName(FProviderType));
  list.push_back(u"SystemDataBase=" + digit(!d.FUserRegistry));
  list.push_back(u"ConfigFile=" + (d.FUserRegistry ? d.FDBConfigFile : String(u"STAVIX.INI")));
  list.push_back(u"SOMGroup=" + d.FSOMGroup);
  list.push_back(u"UniqueLocationID=" + digit(d.FUniqueLocationID));
  // Lists the owner without its dot: "dbo." shows as "dbo". Without a dot find gives npos, and
  // substr then takes the whole text.
  list.push_back(u"Owner=" + d.FDBOwner.substr(0, d.FDBOwner.find(u'.')));
  list.push_back(u"OneTableSetPrefix=" + d.FOneTableSetPrefix);
  list.push_back(u"DDL_SMALLINT=" + d.FDDLSMALLINT);
  list.push_back(u"DDL_INTEGER=" + d.FDDLINTEGER);
  list.push_back(u"DDL_FLOAT=" + d.FDDLFLOAT);
  list.push_back(u"DDL_VARCHAR=" + d.FDDLVARCHAR);
  list.push_back(u"DDL_DATE=" + d.FDDLDATE);
  list.push_back(u"DDL_DATETIME=" + d.FDDLTIMESTAMP);
  list.push_back(u"DDL_MEMO=" + d.FDDLMEMO);
  list.push_back(u"DDL_BLOB=" + d.FDDLBLOB);
  list.push_back(u"DDL_ADDCOLUMN=" + d.FDDLADDCOLUMN);
  list.push_back(u"DDL_ALTERCOLUMN=" + d.FDDLALTERCOLUMN);
  list.push_back(u"DDL_DROPCOLUMN=" + d.FDDLDROPCOLUMN);
  list.push_back(u"UseParamSQL=" + digit(d.FUseParamSQL));
  list.push_back(u"ParamDateFormat=" + d.FParamDateFormat);
  list.push_back(d.FObjOwnerWSLogin ? u"ObjOwner=WORKSTATIONLOGIN" : u"ObjOwner=DBLOGIN");
  list.push_back(u"SysQueryOwner=" + d.FSysQueryOwner);
  list.push_back(u"ProjectListDataSource=" + d.FProjectListDataSource);
  list.push_back(u"StatusFlag=" + IntToStr(d.FStatusFlag));
  list.push_back(u"AutoOpen=" + digit(d.FAutoOpen));
  list.push_back(u"AutoOpenMethodID=" + IntToStr(d.FAutoOpenMethodID));
  list.push_back(u"HideLocationTypes=" + digit(d.FHideLocationTypes));
  list.push_back(u"HideEmptyLocationTypes=" + digit(d.FHideEmptyLocationTypes));
  list.push_back(u"HideMesPointTypes=" + digit(d.FHideMesPointTypes));
  list.push_back(u"HideEmptyMesPointTypes=" + digit(d.FHideEmptyMesPointTypes));
  list.push_back(u"HideDBSysQueries=" + digit(d.FHideDBSysQueries));
  list.push_back(u"AllowedObjectTypes=" + d.FAllowedObjectTypes);
  list.push_back(u"ProjectCreateProc=" + d.FProjectCreateProc);
  list.push_back(u"ProjectAliasFormat=" + d.FProjectAliasFormat);
  list.push_back(u"ProjectAliasDesc=" + d.FProjectAliasDesc);
  list.push_back(u"LoginProc=" + d.FLoginProc);
  list.push_back(u"LocCreateProc=" + d.FLocCreateProc);
  list.push_back(u"LocLoadProc=" + d.FLocLoadProc);
  list.push_back(u"LocEditProc=" + d.FLocEditProc);
  list.push_back(u"WebPortalDatabase=" + d.FWebPortalDatabase);
  list.push_back(u"WebPortalObjects=" + d.FWebPortalObjects);
  list.push_back(u"XMLExportConfig=" + d.FXMLExportConfig);
  list.push_back(u"UseMultiRequest=" + digit(d.FUseMultiRequest));
  if (FIsOpen && FDatabaseType == DT::FDC_DataBase && FConnection) {
    list.push_back(String());
    list.push_back(u"DBMS=" + FConnection->DbmsName());
  }
}

// ================================================================ provider

void TSDODatabase::ApplyProviderDefaults() {
  // Each case assigns just the words in which its system departs from the values already there;
  // the rest stays. Access and unknown systems have no case and keep everything.
  auto& d = *FDatabaseDefs;
  bool fdc = FDatabaseType == DT::FDC_DataBase;
  switch (FProviderType) {
    case PT::ProviderType_Oracle:
      d.FDDLBLOB = fdc ? u"BLOB" : u"LONG RAW";
      d.FDDLMEMO = fdc ? u"CLOB" : u"LONG";
      d.FDDLTIMESTAMP = u"DATE";
      d.FDDLADDCOLUMN = u"ADD";
      d.FDDLALTERCOLUMN = u"MODIFY";
      d.FParamDateFormat = u"'dd-mmm-yyyy'";
      break;
    case PT::ProviderType_MSSQLServer:
      d.FDDLMEMO = u"TEXT";
      d.FDDLDATE = u"DATETIME";
      d.FDDLADDCOLUMN = u"ADD";
      d.FParamDateFormat = u"'dd.mm.yyyy'";
      break;
    case PT::ProviderType_PostGre:
      d.FDDLBLOB = u"BYTEA";
      d.FDDLMEMO = u"TEXT";
      d.FDDLTIMESTAMP = u"TIMESTAMP";
      // The one entry here that is a template with places for the column and the type, since
      // PostgreSQL wants the word TYPE between them. The other entries are plain keywords, so code
      // using this setting has to handle both forms.
      d.FDDLALTERCOLUMN = u"ALTER COLUMN %s TYPE %s";
      d.FParamDateFormat = u"'dd.mm.yyyy'";
      break;
    case PT::ProviderType_MySQL:
      d.FDDLFLOAT = u"DOUBLE";
      d.FDDLBLOB = u"LONGBLOB";
      d.FDDLMEMO = u"LONGTEXT";
      d.FDDLALTERCOLUMN = u"MODIFY COLUMN";
      d.FParamDateFormat = u"'dd.mm.yyyy'";
      break;
    case PT::ProviderType_MSMobileSQL:
      d.FDDLVARCHAR = u"NVARCHAR";
      d.FDDLDATE = u"DATETIME";
      d.FDDLMEMO = u"NVARCHAR(2048)";
      d.FParamDateFormat = u"'YYYYMMDD'";
      d.FUseParamSQL = false;
      break;
    case PT::ProviderType_SQLite:
      d.FDDLBLOB = u"BLOB";
      d.FParamDateFormat = u"'YYYY-MM-DD'";
      break;
    default:
      break;
  }
}

void TSDODatabase::DetectProvider() {
  // the database system as the driver names it, then the provider or driver id
  PT t = PT::ProviderType_Unknown;
  // What the driver reports wins over the connection string, as a string may name a general
  // provider that leads to different systems. The string decides when there is no connection or
  // the reported name matches none of these.
  if (FConnection) {
    String dbms = UpperCaseAscii(FConnection->DbmsName());
    if (dbms.find(u"SQLITE") != String::npos) t = PT::ProviderType_SQLite;
    else if (dbms.find(u"POSTGRE") != String::npos) t = PT::ProviderType_PostGre;
    else if (dbms.find(u"MYSQL") != String::npos || dbms.find(u"MARIADB") != String::npos) t = PT::ProviderType_MySQL;
    else if (dbms.find(u"SQL SERVER") != String::npos) t = PT::ProviderType_MSSQLServer;
    else if (dbms.find(u"ORACLE") != String::npos) t = PT::ProviderType_Oracle;
    else if (dbms.find(u"ACCESS") != String::npos || dbms.find(u"MDB") != String::npos) t = PT::ProviderType_MSAccess;
  }
  if (t == PT::ProviderType_Unknown) {
    if (FDatabaseType == DT::ADO_DataBase) {
      String prov = FDatabaseDefs->ADOConnectionParam(u"PROVIDER");
      static const std::pair<const char16_t*, PT> table[] = {
          {u"MICROSOFT.JET.OLEDB", PT::ProviderType_MSAccess}, {u"MICROSOFT.ACE.OLEDB", PT::ProviderType_MSAccess},
          {u"SQLOLEDB.1", PT::ProviderType_MSSQLServer},       {u"ORAOLEDB.ORACLE.1", PT::ProviderType_Oracle},
          {u"MSDAORA.1", PT::ProviderType_Oracle},             {u"PGNP.1", PT::ProviderType_PostGre},
          {u"SQLSERVER.CE.OLEDB", PT::ProviderType_MSMobileSQL}, {u"SQLITE", PT::ProviderType_SQLite}};
      // The first entry contained in the provider text wins, so version suffixes do no harm:
      // "Microsoft.Jet.OLEDB.4.0" matches the Jet entry. The driver ids further down must match
      // whole.
      for (auto& [text, type] : table)
        if (ContainsText(prov, text)) {
          t = type;
          break;
        }
    } else if (FDatabaseType == DT::FDC_DataBase) {
      String id = FDatabaseDefs->FDCConnectionParam(u"DRIVERID");
      static const std::pair<const char16_t*, PT> table[] = {
          {u"MSAcc", PT::ProviderType_MSAccess}, {u"MSSQL", PT::ProviderType_MSSQLServer},
          {u"Ora", PT::ProviderType_Oracle},     {u"PG", PT::ProviderType_PostGre},
          {u"MySQL", PT::ProviderType_MySQL},    {u"SQLite", PT::ProviderType_SQLite}};
      for (auto& [text, type] : table)
        if (SameText(id, text)) {
          t = type;
          break;
        }
    }
  }
  // Assigned even when nothing matched, so a result of an earlier open cannot linger.
  FProviderType = t;
}

bool TSDODatabase::SDO_IsDesktopDataBase(const String& stavixIniFileName) {
  if (FDatabaseType == DT::ADO_DataBase) {
    // An empty connection string means that the settings were not read yet, so they are fetched
    // first. The question can therefore change the settings, which is why the method is not const.
    if (FDatabaseDefs->FADOConStr.empty()) SDO_GetIniParams(FDatabaseName, stavixIniFileName, false);
    const String& cs = FDatabaseDefs->FADOConStr;
    // a SQLite provider names a database file as well: it is a desktop
    // database like the file kinds, whose file the open checks
    return ContainsText(cs, u"PROVIDER") &&
           (ContainsText(cs, u"MICROSOFT.JET.OLEDB") || ContainsText(cs, u"SQLSERVER.CE.OLEDB") ||
            ContainsText(cs, u"MICROSOFT.ACE.OLEDB") || ContainsText(cs, u"SQLITE"));
  }
  if (FDatabaseType == DT::FDC_DataBase) {
    if (FDatabaseDefs->FFDCConStr.empty()) SDO_GetIniParams(FDatabaseName, stavixIniFileName, false);
    String id = FDatabaseDefs->FDCConnectionParam(u"DRIVERID");
    return SameText(id, u"MSAcc") || SameText(id, u"SQLite");
  }
  return false;
}

bool TSDODatabase::SDO_IsEnterpriseDataBase(const String& stavixIniFileName) {
  return FDatabaseType != DT::REM_DataBase && !SDO_IsDesktopDataBase(stavixIniFileName);
}

// ================================================================ opening

namespace {

// Chooses the provider by the file's extension. The Excel options land inside the quoted
// properties right after the version, so they have to bring their own separator: ";HDR=YES" gives
// "Excel 8.0;HDR=YES". An unknown extension gives an empty string, which names no provider.
String FileConnectionString(const String& fileName, const String& options) {
  String ext = UpperCaseAscii(ExtractFileExt(fileName));
  if (ext == u".MDB") return Format(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s", {fileName});
  if (ext == u".ACCDB") return Format(u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s", {fileName});
  if (ext == u".XLS")
    return Format(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=\"Excel 8.0%s\";Persist "
                  u"Security Info=False",
                  {fileName, options});
  if (ext == u".XLSX" || ext == u".XLSM")
    return Format(u"Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%s;Extended Properties=\"Excel 12.0%s\"",
                  {fileName, options});
  if (ext == u".SDF") return Format(u"Provider=Microsoft.SQLSERVER.CE.OLEDB.3.5;Data Source=%s", {fileName});
  return String();
}

String AfterFirst(const String& s, char16_t c) {
  size_t p = s.find(c);
  return p == String::npos ? String() : s.substr(p + 1);
}

// The text after the marker character "§" (or the ASCII "|" some files use).
String AfterMark(const String& s) { return AfterFirst(s, u'\u00A7'); }

// Result of the driver choice in OpenConnectionOfKind. The connect step looks at the dBase case
// first, then at sqliteFile, and uses odbc otherwise; driverName stays empty for the first two,
// which skips the check for an installed ODBC driver.
struct ServerTarget {
  String driverName;   // ODBC driver
  String odbc;         // the connection string without credentials
  String sqliteFile;   // set for the SQLite back end
  String dbaseFolder;  // set for the dBase back end
  bool readOnlyKind = false;
};

}  // namespace

String TSDODatabase::SDO_BuildFinalConnectionString(const String& configFileName) {
  SDO_GetIniParams(FDatabaseName, configFileName, false);
  return DatabaseConnectionString();
}

void TSDODatabase::SDO_OpenConfigDataBase(const String& configFileName, bool skipLogin) {
  OpenWith(String(), configFileName, skipLogin);
}
// This and the next openers code the kind of file into a text with a prefix and the mark, which
// OpenConnectionOfKind takes apart again. The prefixes are looked at for ADO databases alone.
void TSDODatabase::SDO_OpenMSAccessDataBase(const String& fileName) {
  OpenWith(u"$MDB:\u00A7" + fileName, String(), false);
}
// The second mark separates file and options, so the file name must not contain it:
// "$XLS:§a.xls§;HDR=YES" splits into "a.xls" and ";HDR=YES".
void TSDODatabase::SDO_OpenExcelDataBase(const String& fileName, const String& options) {
  OpenWith(u"$XLS:\u00A7" + fileName + u"\u00A7" + options, String(), false);
}
void TSDODatabase::SDO_OpenDBaseDataBase(const String& folder) { OpenWith(u"$DBF:\u00A7" + folder, String(), false); }
void TSDODatabase::SDO_OpenConnection(const String& connectionString, const String& configFileName, bool skipLogin) {
  // an open does nothing here, so the settings file stays as well
  if (FIsOpen || FDatabaseType == DT::REM_DataBase || FDatabaseType == DT::Unkown_DataBase) return;
  // A non-empty name makes SDO_GetIniParams read this file's "Database" section, so the INI name
  // passed on below can stay empty. The name outlives a later close, because ResetSettings carries
  // it over.
  FDatabaseDefs->FDBConfigFile = configFileName;
  OpenWith(connectionString, String(), skipLogin);
}

// Runs an open from start to end, or undoes it and raises error 2729 with the cause. It returns
// silently when already open or when the type is remote or unknown, so callers should look at the
// open state rather than expect an error.
void TSDODatabase::OpenWith(const String& text, const String& configFileName, bool skipLogin) {
  if (FIsOpen || FDatabaseType == DT::REM_DataBase || FDatabaseType == DT::Unkown_DataBase) return;
  try {
    SDO_GetIniParams(FDatabaseName, configFileName, false);
    OpenConnectionOfKind(text, skipLogin);
    DetectProvider();
    if (FProviderType != PT::ProviderType_Unknown) ApplyProviderDefaults();
    // The second pass has to follow the provider's defaults: these overwrite the DDL words, so
    // words read just once before them would be lost.
    SDO_GetIniParams(FDatabaseName, configFileName, true);
    // Comes after the second read, which works on the same settings object. The bit is added with
    // |=, so the other flags survive.
    if (ConnectReadOnly() || FReadOnlyKind) FDatabaseDefs->FStatusFlag |= 1;
    // Set last, because Session() refuses the database until then and a half-finished open stays
    // invisible.
    FIsOpen = true;
  } catch (const std::exception& e) {
    // The first connection may already exist when a later step fails, so pool and connection are
    // both dropped here.
    if (pool_) pool_->Close();
    pool_.reset();
    FConnection.reset();
    FIsOpen = false;
    // A driver's message may repeat the connection string with its password, so the error is
    // cleaned before it is wrapped and passed on.
    EStavixError clean = Scrubbed(e, FDatabaseDefs->FPassword);
    ReRaiseWithMessage(clean, 2, 2729, -1, {FDatabaseName});
  }
}

// Finds the connection string, translates it into a driver target, checks file and login, then
// connects and creates the pool. A text handed in replaces the string from the settings; an empty
// one leaves it. Failures are thrown, and OpenWith does the clean-up.
void TSDODatabase::OpenConnectionOfKind(const String& text, bool skipLogin) {
  auto& d = *FDatabaseDefs;
  const bool ado = FDatabaseType == DT::ADO_DataBase;
  bool dbf = false, xls = false;
  String dbfFolder;  // the folder of a "$DBF:" text, as given (a ";" in it stays part of it)
  // 1. the connection string
  if (ado) {
    if (StartsText(text, u"$MDB:")) {
      d.FADOConStr = FileConnectionString(AfterMark(text), String());
    } else if (StartsText(text, u"$XLS:")) {
      String rest = AfterMark(text);
      size_t p = rest.find(u'\u00A7');
      String file = p == String::npos ? rest : rest.substr(0, p);
      String opts = p == String::npos ? String() : rest.substr(p + 1);
      size_t b = file.find_first_not_of(u' ');
      file = b == String::npos ? String() : TrimRight(file.substr(b));
      d.FADOConStr = FileConnectionString(file, opts);
      xls = true;
    } else if (StartsText(text, u"$DBF:")) {
      dbfFolder = AfterMark(text);
      d.FADOConStr = Format(
          u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%s;Extended Properties=dbase 5.0;Persist Security Info=False",
          {AfterMark(text)});
      dbf = true;
    } else if (!text.empty()) {
      d.FADOConStr = text;
    }
  } else if (!text.empty()) {
    d.FFDCConStr = text;
  }
  auto param = [&](StringView name) { return ado ? d.ADOConnectionParam(name) : d.FDCConnectionParam(name); };

  // 2. which driver serves the connection
  ServerTarget target;
  // The two kinds name the same things differently, so server and database are fetched once here
  // and the branches below need not care.
  String server = ado ? param(u"DATA SOURCE") : param(u"Server");
  String database = ado ? param(u"INITIAL CATALOG") : param(u"Database");
  String port = param(u"Port");
  auto serverItems = [&](const char16_t* driver, const String& db) {
    target.driverName = driver;
    target.odbc = OdbcItem(u"Driver", driver) + OdbcItem(u"Server", server);
    if (!port.empty()) target.odbc += OdbcItem(u"Port", port);
    if (!db.empty()) target.odbc += OdbcItem(u"Database", db);
  };
  if (ado) {
    String prov = param(u"PROVIDER");
    String ext = param(u"Extended Properties");
    // Refused here with a plain message, before a driver is looked for.
    if (ContainsText(prov, u"SQLSERVER.CE.OLEDB")) RaiseKindNotServed(u"SQL Server Compact files");
    if (ContainsText(prov, u"MICROSOFT.JET.OLEDB") || ContainsText(prov, u"MICROSOFT.ACE.OLEDB")) {
      if (xls || ContainsText(ext, u"Excel")) RaiseKindNotServed(u"Excel sheets");
      if (dbf || ContainsText(ext, u"dbase")) {
        // a dBase folder is read through the dBase back end, never written
        target.dbaseFolder = dbf ? dbfFolder : server;
        // The Extended Properties can reveal dBase even when the text had no "$DBF:" prefix.
        // Setting the flag gives both ways the same treatment below: no file check, and the
        // connect error passed on unchanged.
        dbf = true;
      } else {
        target.driverName = u"MDBTools";
        target.odbc = OdbcItem(u"Driver", u"MDBTools") + OdbcItem(u"DBQ", server);
      }
      target.readOnlyKind = true;
    } else if (ContainsText(prov, u"SQLITE")) {
      target.sqliteFile = server;
    } else if (ContainsText(prov, u"PGNP")) {
      // LOCATION takes precedence as the database name; the initial catalog fills in when it is
      // missing.
      String loc = param(u"LOCATION");
      serverItems(u"PostgreSQL Unicode", loc.empty() ? database : loc);
    } else if (ContainsText(prov, u"SQLOLEDB") || ContainsText(prov, u"SQLNCLI") || ContainsText(prov, u"MSOLEDBSQL")) {
      serverItems(u"FreeTDS", database);
    } else if (ContainsText(prov, u"ORAOLEDB") || ContainsText(prov, u"MSDAORA")) {
      target.driverName = u"Oracle";
      target.odbc = OdbcItem(u"Driver", u"Oracle") + OdbcItem(u"DBQ", server);
    } else if (ContainsText(prov, u"MSDASQL")) {
      // an ODBC connection string handed through: every item but the provider
      // and the credentials, which are added below
      target.driverName = param(u"DRIVER");
      // The check for an installed driver needs the bare name. Two different characters at front
      // and back mean a length of at least 2, so the subtraction cannot wrap.
      if (!target.driverName.empty() && target.driverName.front() == u'{' && target.driverName.back() == u'}')
        target.driverName = target.driverName.substr(1, target.driverName.size() - 2);
      // Walks the string item by item: "Provider=MSDASQL;Driver={X};UID=a;Server=h" leaves
      // "Driver={X};Server=h;". Items are copied as written, so braces round a value survive,
      // while an item without "=" is dropped.
      for (size_t start = 0; start <= d.FADOConStr.size();) {
        size_t end = d.FADOConStr.find(u';', start);
        if (end == String::npos) end = d.FADOConStr.size();
        String item = d.FADOConStr.substr(start, end - start);
        start = end + 1;
        size_t eq = item.find(u'=');
        if (eq == String::npos) continue;
        String name = UpperCaseAscii(item.substr(0, eq));
        size_t b = name.find_first_not_of(u' ');
        name = b == String::npos ? String() : TrimRight(name.substr(b));
        if (name == u"PROVIDER" || name == u"USER ID" || name == u"PASSWORD" || name == u"UID" || name == u"PWD")
          continue;
        target.odbc += item + u";";
      }
    } else {
      throw EStavixError::CreateResFmt(8193, {prov});
    }
  } else {
    String id = param(u"DRIVERID");
    if (SameText(id, u"SQLite")) target.sqliteFile = database;
    else if (SameText(id, u"PG")) serverItems(u"PostgreSQL Unicode", database);
    else if (SameText(id, u"MySQL")) serverItems(u"MariaDB Unicode", database);
    else if (SameText(id, u"MSSQL")) serverItems(u"FreeTDS", database);
    else if (SameText(id, u"Ora")) {
      target.driverName = u"Oracle";
      target.odbc = OdbcItem(u"Driver", u"Oracle") + OdbcItem(u"DBQ", database);
    } else if (SameText(id, u"MSAcc")) {
      target.driverName = u"MDBTools";
      target.odbc = OdbcItem(u"Driver", u"MDBTools") + OdbcItem(u"DBQ", database);
      target.readOnlyKind = true;
    } else {
      throw EStavixError::CreateResFmt(2060, {id});
    }
  }
  if (!target.driverName.empty() && !SDO_ODBCDriverInstalled(target.driverName))
    throw EStavixError::CreateResFmt(8193, {ado ? param(u"PROVIDER") : target.driverName});

  // 3. a desktop file must exist
  String desktop = DesktopDBFileName();
  bool memory = SameText(desktop, u":memory:");
  // Applies to Access and SQLite files. Checking first gives a message that names the missing
  // file; SQLite would otherwise create an empty database when opened for writing. A memory
  // database has no file, and a dBase folder is left to its own driver.
  if (!dbf && !memory && (target.readOnlyKind || !target.sqliteFile.empty()) && !FileExists(desktop)) {
    String text = GetMessageFmt(3692, {desktop}) + u"\r\n\r\n" + GetMessageFmt(4231, {GetMessage(7679)});
    throw EStavixError(3692, text);
  }

  // 5.-7. user and password
  String userParam = ado ? u"USER ID" : u"USER_NAME";
  String user = param(userParam);
  // A user in the connection string wins over the one from the settings; an absent one leaves the
  // setting alone. The password below works the same way.
  if (!user.empty()) d.FUserName = TrimRight(user);
  String pwdParam = param(u"PASSWORD");
  if (!pwdParam.empty()) d.FPassword = pwdParam;
  // One of the two is enough to go on. The rule holds for file databases too, so without any login
  // they need skipLogin.
  if (!skipLogin && d.FUserName.empty() && d.FPassword.empty()) {
    d.FUserName.clear();
    d.FPassword.clear();
    throw EStavixError::CreateResFmt(3000, {FDatabaseName});
  }

  // 8. connect; the pool opens its further connections the same way
  TSDO_ConnectionPool::TConnector connect;
  bool shared = false;
  if (dbf) {
    // The connect functions capture copies, not references, because the pool calls them long after
    // this function and its locals are gone.
    String folder = target.dbaseFolder;
    connect = [folder] { return SDO_OpenDBaseConnection(folder); };
  } else if (!target.sqliteFile.empty()) {
    String file = target.sqliteFile;
    const bool readOnly = ConnectReadOnly();
    connect = [file, readOnly] { return SDO_OpenSQLiteConnection(file, readOnly); };
    // Each new connection to ":memory:" would get an empty database of its own, so all requests
    // have to share the first one.
    shared = SameText(file, u":memory:") || file.empty();
  } else {
    String cs = target.odbc;
    String u = TrimRight(d.FUserName);
    if (!u.empty()) cs += OdbcItem(u"UID", u) + OdbcItem(u"PWD", TrimRight(d.FPassword));
    connect = [cs] { return SDO_OpenODBCConnection(cs); };
    // Has to follow the capture: the function above keeps its own copy, and clearing cs any
    // earlier would leave it nothing to connect with.
    std::fill(cs.begin(), cs.end(), u'\0');
  }
  try {
    FConnection = connect();
  } catch (const std::exception&) {
    FConnection.reset();
    // Otherwise a failed connect is reported as a failed login, 3000, with the user set back to
    // the connection string's and the password cleared. With skipLogin nobody is to be asked for a
    // login, so the driver's own error is the useful one.
    if (skipLogin || dbf) throw;  // a dBase folder has no login: its own error says what failed
    d.FUserName = user;
    d.FPassword.clear();
    throw EStavixError::CreateResFmt(3000, {FDatabaseName});
  }
  FConnection = AdoptConnection(std::move(FConnection));
  FReadOnlyKind = target.readOnlyKind;
  // Later connections pass through AdoptConnection like the first one, so all of them are prepared
  // alike. The function captures this, so the database object must outlive each Acquire that is
  // still connecting.
  pool_ = std::make_shared<TSDO_ConnectionPool>(
      FDatabaseName, [this, connect] { return AdoptConnection(connect()); }, shared ? &primary_ : nullptr);
}

std::unique_ptr<TSDO_DriverConnection> TSDODatabase::AdoptConnection(
    std::unique_ptr<TSDO_DriverConnection> connection) {
  return connection;
}

// Each call goes through Session(), so it can wait for a free connection or throw. The reference
// must not be kept beyond the request, since the connection then goes back to the pool.
TSDO_DriverConnection& TSDODatabase::Conn() { return *Session().Connection; }

void TSDODatabase::CheckSupported(const char16_t* code) const {
  if (FDatabaseType != DT::ADO_DataBase && FDatabaseType != DT::FDC_DataBase) throw EStavixError::CreateStr(code);
}

void TSDODatabase::CheckWritable() const {
  if (FReadOnlyKind)
    RaiseKindNotServed(ContainsText(FDatabaseDefs->FADOConStr, u"dbase") ? u"Writing dBase folders"
                                                                          : u"Writing Access files");
}

// ================================================================ SQL builders

String TSDODatabase::SDO_GenSelFrom(const String& fieldList) { return u"SELECT " + fieldList + u" FROM "; }

String TSDODatabase::SDO_CreateSimpleSelect(const String& tabName, bool distinct, const String& fieldList,
                                            const String& clausel, const String& orderBy,
                                            TSDO_DF_SQLCmd* paramSQL) const {
  // The table name is checked before it becomes part of the statement. Field list, condition and
  // order go in as they are, so the caller answers for their content.
  SDO_CheckTableName(tabName);
  String s = distinct ? u"SELECT DISTINCT " + fieldList + u" FROM " : SDO_GenSelFrom(fieldList);
  s += SDO_GetOwnerTabName(tabName);
  if (!clausel.empty()) s += u"  WHERE " + clausel;
  if (!orderBy.empty()) s += u"  ORDER BY " + orderBy;
  if (paramSQL) paramSQL->SQLCmd = s;
  return s;
}

// Each condition gets its own brackets, so an AND inside one keeps its meaning: "A=1" and "B=2"
// give "(A=1) OR (B=2)". The whole has no outer brackets, so a caller that adds an AND must put
// them. An empty list gives an empty text.
String TSDODatabase::SDO_SQL_CombineOrClausels(const std::vector<String>& clausels) {
  String out;
  for (const auto& c : clausels) {
    if (!out.empty()) out += u" OR ";
    out += u"(" + c + u")";
  }
  return out;
}

String TSDODatabase::SDO_SingleJoker(int len) const {
  // The test also catches negative lengths, which as size_t would become a huge count.
  return len > 0 ? String(size_t(len), FDatabaseDefs->FSingleJoker) : String();
}

bool TSDODatabase::SDO_StringContainsWildCard(const String& s) const {
  return s.find(FDatabaseDefs->FSingleJoker) != String::npos || s.find(FDatabaseDefs->FMultiJoker) != String::npos;
}

namespace {
// A text between apostrophes, each apostrophe inside doubled.
String QuotedSQLText(StringView s) { return u"'" + Ext_Str::ReplaceAll(s, u"'", u"''") + u"'"; }
}  // namespace

String TSDODatabase::SDO_ReformatStavixDateString(const String& s) const {
  if (s.empty()) return String();
  // the text is quoted as well: a value that is no date cannot end the literal
  if (FProviderType == PT::ProviderType_Oracle) return u"TO_DATE(" + QuotedSQLText(s) + u",'dd.mm.yyyy')";
  return Ext_Str::ReformatDateText(s, FDatabaseDefs->FParamDateFormat);
}

String TSDODatabase::SDO_ReformatStavixDateTimeString(const String& s) const {
  if (s.empty()) return String();
  // 19 characters are the length of "dd.mm.yyyy hh:mi:ss"; anything behind them, such as fractions
  // of a second, would not fit the format given to TO_DATE.
  if (FProviderType == PT::ProviderType_Oracle)
    return u"TO_DATE(" + QuotedSQLText(StringView(s).substr(0, 19)) + u",'dd.mm.yyyy hh24:mi:ss')";
  const String& pdf = FDatabaseDefs->FParamDateFormat;
  if (pdf.empty()) return s;
  String format = pdf;
  String enclosing;
  // The enclosing character has to come off before the time is added, or the time would stand
  // outside the literal. "'dd.mm.yyyy'" becomes dd.mm.yyyy hh:nn:ss and gives '24.12.2020
  // 10:15:00' at the end. The size test keeps size - 2 from wrapping for a format of one
  // character.
  if (pdf[0] == u'#' || pdf[0] == u'\'') {
    enclosing = pdf.substr(0, 1);
    format = pdf.size() >= 2 ? pdf.substr(1, pdf.size() - 2) : String();
  }
  format += u" hh:nn:ss";
  // a private copy of the settings: "." between the date's parts, ":" in the time
  Ext_Str::TLocaleSettings ls = Ext_Str::DefaultLocaleSettings();
  ls.DateSeparator = u'.';
  ls.TimeSeparator = u':';
  String r = Ext_Str::FormatDateTime(format, Ext_Str::DMYStrToDateTime(s), ls);
  // The date parts come out with "." between them because of the separator set above, so a setting
  // written with "/" gets its slashes back here. The time has no dots and is untouched.
  if (pdf.find(u'/') != String::npos) std::replace(r.begin(), r.end(), u'.', u'/');
  return enclosing + r + enclosing;
}

// The type letter decides how the value enters the statement: D date, S date with time, N number,
// anything else text. An empty date gives an empty text, not a pair of apostrophes, so the caller
// has to deal with it.
String TSDODatabase::SDO_FormatSQLParameter(const String& s, char16_t fieldType) const {
  switch (fieldType) {
    case u'D': return SDO_ReformatStavixDateString(s);
    case u'S': return SDO_ReformatStavixDateTimeString(s);
    case u'N': {
      // A decimal comma becomes the point that SQL expects: " 1,5 " goes in as 1.5, without
      // apostrophes.
      String n = Ext_Str::Trim(s);
      std::replace(n.begin(), n.end(), u',', u'.');
      // the text goes into the statement as it is: one that is no number is
      // refused (the conversion error), so it cannot change the statement
      Ext_Str::StrToFloatStrict(n);
      return n;
    }
    // Unknown letters end here too and are quoted, with inner apostrophes doubled: O'Neil becomes
    // 'O''Neil'.
    default: return QuotedSQLText(s);
  }
}

}  // namespace stavix
