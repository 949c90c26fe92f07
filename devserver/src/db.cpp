/*
 * Wraps one SQLite connection, opened in serialized threading mode, along with a cache of prepared
 * statements keyed by their SQL text and an RAII transaction. A Stmt borrows the cached statement
 * for its text when no other live Stmt holds it. Otherwise it prepares a private statement and
 * finalizes it on destruction. Errors from prepare, step and exec are thrown as DbError with
 * SQLite's message. Db::close finalizes every cached statement, so a Stmt must not outlive its Db.
 */
#include "db.h"

#include <sqlite3.h>

namespace devserver::sql {

Db::~Db() {
  close();
}

bool Db::open(const std::string& path, std::string* error) {
  // Reopening first releases the old handle and its cache, because cached statements belong to the
  // previous connection.
  close();
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // sqlite3_open_v2 can return a handle even on failure, so its message is read before close
    // releases it.
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open database";
    close();
    return false;
  }
  // A locked database is retried for up to 5000 ms before a statement fails with busy.
  sqlite3_busy_timeout(db_, 5000);
  return true;
}

void Db::close() {
  for (auto& [sql, c] : cache_) sqlite3_finalize(c.stmt);
  cache_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

void Db::exec(const char* sql) {
  char* msg = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
    std::string text = msg ? msg : "sqlite error";
    sqlite3_free(msg);
    throw DbError(text);
  }
}

std::int64_t Db::lastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}
int Db::changes() const {
  return sqlite3_changes(db_);
}

Stmt::Stmt(Db& db, std::string_view sql) : db_(db) {
  auto it = db.cache_.find(std::string(sql));
  // A cached statement already held by another live Stmt, such as a nested query with the same
  // text, is not shared; a private one is prepared instead.
  if (it != db.cache_.end() && !it->second.inUse) {
    cached_ = &it->second;
    cached_->inUse = true;
    stmt_ = cached_->stmt;
    return;
  }
  if (sqlite3_prepare_v2(db.handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    std::string text = sqlite3_errmsg(db.handle());
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw DbError(text + " in: " + std::string(sql));
  }
  // Only the first preparation of a text enters the cache; a concurrent second copy stays private
  // (cached_ null) and the destructor finalizes it.
  if (it == db.cache_.end()) {
    cached_ = &db.cache_[std::string(sql)];
    cached_->stmt = stmt_;
    cached_->inUse = true;
  }
}

Stmt::~Stmt() {
  if (cached_) {
    // A cached statement is reset and unbound before it is released, so the next borrower starts
    // with no row and no old bindings.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    cached_->inUse = false;
  } else {
    sqlite3_finalize(stmt_);
  }
}

Stmt& Stmt::bindInt(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Stmt& Stmt::bind(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so the view only has to live through this call.
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Stmt& Stmt::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Stmt::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  throw DbError(sqlite3_errmsg(db_.handle()));
}

void Stmt::run() {
  while (step()) {
  }
}

void Stmt::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Stmt::i64(int col) const {
  return sqlite3_column_int64(stmt_, col);
}

std::string Stmt::text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (!p) return {};
  return std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

bool Stmt::isNull(int col) const {
  return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

Transaction::Transaction(Db& db) : db_(db) {
  // IMMEDIATE takes the write lock at the start, so a conflicting writer waits out the busy
  // timeout here instead of failing partway through the transaction.
  db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
  // The rollback result is ignored so that the destructor never throws.
  if (!done_) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
  db_.exec("COMMIT");
  done_ = true;
}

}  // namespace devserver::sql
