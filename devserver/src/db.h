// Thin SQLite wrapper: prepared statements with bound parameters only. SQL errors are server faults and
// are thrown as DbError; the request dispatcher turns them into a 500 reply.
#pragma once

#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace devserver::sql {

struct DbError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Db {
 public:
  Db() = default;
  ~Db();
  Db(const Db&) = delete;
  Db& operator=(const Db&) = delete;

  bool open(const std::string& path, std::string* error);
  void close();
  bool isOpen() const { return db_ != nullptr; }
  void exec(const char* sql);  // fixed SQL only, never built from input
  std::int64_t lastInsertId() const;
  int changes() const;
  sqlite3* handle() const { return db_; }

 private:
  friend class Stmt;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool inUse = false;
  };
  // Prepared statements by their text, reused: the SQL is fixed text, so the cache stays small.
  std::unordered_map<std::string, Cached> cache_;
  sqlite3* db_ = nullptr;
};

class Stmt {
 public:
  Stmt(Db& db, std::string_view sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  template <std::integral T>
  Stmt& bind(int index, T value) {
    return bindInt(index, static_cast<std::int64_t>(value));
  }
  Stmt& bind(int index, std::string_view value);
  Stmt& bind(int index, const std::string& value) { return bind(index, std::string_view(value)); }
  Stmt& bind(int index, const char* value) { return bind(index, std::string_view(value)); }
  Stmt& bindNull(int index);
  Stmt& bindInt(int index, std::int64_t value);

  // Binds the arguments to ?1, ?2, ... in order.
  template <class... A>
  Stmt& binds(const A&... args) {
    [[maybe_unused]] int i = 0;
    (bind(++i, args), ...);
    return *this;
  }

  bool step();  // true while a row is available
  void run();   // steps to the end
  void reset();

  std::int64_t i64(int col) const;
  std::string text(int col) const;
  bool isNull(int col) const;

 private:
  Db& db_;
  sqlite3_stmt* stmt_ = nullptr;
  Db::Cached* cached_ = nullptr;  // set when stmt_ belongs to the cache
};

// Runs a fixed statement with arguments to its end.
template <class... A>
void run(Db& db, std::string_view sql, const A&... args) {
  Stmt s(db, sql);
  s.binds(args...);
  s.run();
}

// First column of the first row as an integer, or `fallback` when there is no row.
template <class... A>
std::int64_t scalar(Db& db, std::string_view sql, std::int64_t fallback, const A&... args) {
  Stmt s(db, sql);
  s.binds(args...);
  return s.step() ? s.i64(0) : fallback;
}

class Transaction {
 public:
  explicit Transaction(Db& db);
  ~Transaction();  // rolls back unless committed
  void commit();

 private:
  Db& db_;
  bool done_ = false;
};

}  // namespace devserver::sql
