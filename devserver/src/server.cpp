/*
 * Runs the development backend on httplib. A main server answers the app's action API, share
 * pages, upload storage, media files, analytics and store lookup, and an optional second server
 * answers analytics alone. Server::start prepares the data directory and SQLite database, seeding
 * it once, then builds the Api, registers routes, binds, derives the base URL and starts one
 * listener thread per server. stop joins those threads, and no start may follow it. Every use of
 * the single database connection, from handlers or the inspection methods, holds dbMutex, and
 * readBody enforces each route's byte limit.
 */
#include "devserver/server.h"

#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

#include "api.h"
#include "db.h"
#include "gate.h"
#include "jpeg.h"
#include "sample_media.h"
#include "store.h"
#include "util.h"

namespace devserver {
namespace {

// Content type of every JSON answer.
constexpr const char* kJsonType = "application/json;charset=UTF-8";
constexpr std::size_t kMaxApiBody = 4 * 1024 * 1024;      // form fields and one avatar
// Larger than the video and cover caps together, leaving room for the other multipart fields.
constexpr std::size_t kMaxUploadBody = 80 * 1024 * 1024;  // a recorded video and its cover
constexpr std::size_t kMaxVideoBytes = 64 * 1024 * 1024;
constexpr std::size_t kMaxCoverBytes = 5 * 1024 * 1024;
constexpr std::size_t kMaxAnalyticsBody = 1024 * 1024;

// Compact output; the replace handler substitutes invalid UTF-8 instead of throwing, so a stored
// bad string cannot turn an answer into an exception.
std::string dump(const Json& j) {
  return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Whether a presented credential is the expected one, in time that depends on their lengths only.
bool sameSecret(const std::string& given, const std::string& expected) {
  // A length mismatch sets diff from the start, yet the loop still runs over every given byte, so
  // timing follows the lengths only.
  unsigned char diff = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < given.size(); ++i)
    diff |= static_cast<unsigned char>(given[i] ^ expected[i % std::max<std::size_t>(expected.size(), 1)]);
  // An empty expected value never matches, even an empty given one.
  return diff == 0 && !expected.empty();
}

void reply(httplib::Response& res, int status, const Json& body) {
  res.status = status;
  res.set_content(dump(body), kJsonType);
}

// Error answers share the shape {status:"0", msg}; successes use status "1".
void refuse(httplib::Response& res, int status, const std::string& msg) {
  reply(res, status, Json{{"status", "0"}, {"msg", msg}});
}

// A request body read through httplib's content reader, so that size limits and form parsing are ours
// (httplib's own form parsing stops at 8 KB).
struct Body {
  Params params;    // the query, then form fields (urlencoded or the text parts of multipart)
  std::string raw;  // a body that is neither form nor multipart
  bool tooLarge = false;
  bool unreadable = false;  // cut short, a bad chunk, a broken multipart: never taken as empty
};

// Copies the query, then reads the body through the reader, counting bytes across all chunks
// against `max`. Multipart parts are collected as they arrive. Text parts become params, and parts
// with a file name become uploaded files. Any other body is kept in `raw` and, when urlencoded,
// also parsed into params.
Body readBody(const httplib::Request& req, const httplib::ContentReader& reader, std::size_t max) {
  Body b;
  for (const auto& [k, v] : req.params) b.params.add(k, v);
  std::size_t total = 0;
  // Adds each chunk to the running total; once over `max` it keeps refusing, and returning false
  // stops the reader.
  auto fits = [&](std::size_t n) {
    total += n;
    if (total > max) b.tooLarge = true;
    return !b.tooLarge;
  };
  if (req.is_multipart_form_data()) {
    std::vector<httplib::MultipartFormData> parts;
    const bool read = reader(
        [&](const httplib::MultipartFormData& header) {
          parts.push_back(header);
          return true;
        },
        [&](const char* data, std::size_t n) {
          // Data before any part header counts as a broken multipart and stops the read.
          if (!fits(n) || parts.empty()) return false;
          parts.back().content.append(data, n);
          return true;
        });
    // Stopping for size also makes `read` false, so size is checked first to answer 413 rather
    // than 400.
    if (b.tooLarge) return b;
    if (!read) {
      b.unreadable = true;
      return b;
    }
    for (auto& part : parts) {
      // Parts without a file name are plain fields; the rest keep their name, content type and
      // bytes as files.
      if (part.filename.empty())
        b.params.add(part.name, part.content);
      else
        b.params.addFile(part.name, UploadedFile{part.filename, part.content_type, std::move(part.content)});
    }
    return b;
  }
  const bool read = reader([&](const char* data, std::size_t n) {
    if (!fits(n)) return false;
    b.raw.append(data, n);
    return true;
  });
  if (b.tooLarge) return b;
  if (!read) {
    b.unreadable = true;
    // A partial body is dropped so no handler reads it.
    b.raw.clear();
    return b;
  }
  // Prefix match, so a content type with a charset still counts; `raw` keeps the body as well.
  if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
    httplib::Params form;
    httplib::detail::parse_query_text(b.raw, form);
    for (const auto& [k, v] : form) b.params.add(k, v);
  }
  return b;
}

// Messages for statuses httplib or the gate produce; unlisted 4xx codes read as an invalid request
// and any 5xx as a server error.
const char* statusText(int status) {
  switch (status) {
    case 400:
      return "请求无效";
    case 408:
      return "请求超时";
    case 404:
      return "地址不存在";
    case 405:
      return "请求方式错误";
    case 413:
      return "请求内容过大";
    case 414:
      return "请求地址过长";
    case 431:
      return "请求头过大";
    default:
      return status >= 500 ? "服务器内部错误" : "请求无效";
  }
}

// A body that was too large or could not be read is answered here; true when it was.
bool refusedBody(const Body& b, httplib::Response& res) {
  if (b.tooLarge) {
    refuse(res, 413, statusText(413));
    return true;
  }
  if (b.unreadable) {
    refuse(res, 400, "请求内容无法读取");
    return true;
  }
  return false;
}

// Limits for one GatedServer: the options' header and keep-alive timeouts, the given body cap, and
// error bodies in the same JSON shape as refuse().
GateLimits gateLimits(const Options& opt, std::size_t maxBody) {
  GateLimits l;
  l.headerSeconds = opt.headerTimeout;
  l.idleSeconds = opt.keepAliveTimeout;
  l.maxBody = maxBody;
  l.errorBody = [](int status) { return dump(Json{{"status", "0"}, {"msg", statusText(status)}}); };
  return l;
}

}  // namespace

// State one Server owns; both GatedServers get their limits at construction, while routes and
// ports are set in start().
struct Server::Impl {
  Options opt;
  std::string error;
  // -1 until the main server binds.
  int port = -1;
  // URL prefix without a trailing slash, used to make stored '/' paths and upload URLs absolute.
  std::string base;
  std::filesystem::path mediaDir, storageDir;

  sql::Db db;
  mutable std::mutex dbMutex;  // one connection, one request at a time on it
  std::unique_ptr<Api> api;
  GatedServer http;
  std::thread listener;
  // The analytics service's own port (as the app's analytics address names it): /sa and its config.
  GatedServer sink;
  std::thread sinkListener;
  // -1 when no separate analytics port is listening.
  int sinkPort = -1;
  // True between a successful start and stop.
  bool started = false;
  bool stopped = false;  // an httplib server is not started twice

  explicit Impl(Options o)
      : opt(std::move(o)), http(gateLimits(opt, kMaxUploadBody)), sink(gateLimits(opt, kMaxAnalyticsBody)) {}

  void log(const std::string& line) const {
    if (!opt.quiet) std::cerr << "[devserver] " << line << std::endl;
  }

  // A stored path such as "/media/x.jpg" becomes base plus that path; empty strings and full URLs
  // pass unchanged.
  std::string absolute(const std::string& stored) const {
    return !stored.empty() && stored[0] == '/' ? base + stored : stored;
  }

  bool prepareStorage();
  void routes();
  void analyticsRoutes(httplib::Server& s);
  void commonHandlers(httplib::Server& s);
  bool launch(httplib::Server& s, std::thread& t);
  void handleApi(const httplib::Request& req, httplib::Response& res, Verb verb, const Params& params);
  void sharePage(const httplib::Request& req, httplib::Response& res);
  void upload(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);
  void serveFile(const std::filesystem::path& path, const std::string& type, httplib::Response& res);
  void analytics(const httplib::Request& req, httplib::Response& res, const std::string& body);
  void lookup(const httplib::Request& req, httplib::Response& res);
};

bool Server::Impl::prepareStorage() {
  std::error_code ec;
  const auto& dir = opt.dataDir;
  mediaDir = dir / "media";
  storageDir = dir / "storage";
  const auto dbPath = dir / "velmor.db";
  // Reset removes the database with its WAL and shared-memory files and every upload; generated
  // media stays. Removal errors are ignored through ec.
  if (opt.reset) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(dbPath.string() + suffix, ec);
    std::filesystem::remove_all(storageDir, ec);
    log("reset: database and uploads removed");
  }
  // Any directory that cannot be created stops start with its message in `error`.
  for (const auto& d : {dir, mediaDir, storageDir}) {
    std::filesystem::create_directories(d, ec);
    if (ec) {
      error = "cannot create " + d.string() + ": " + ec.message();
      return false;
    }
  }
  if (!db.open(dbPath.string(), &error)) return false;
  try {
    // WAL journaling with foreign keys enforced; any exception from this, schema creation or
    // seeding becomes `error`.
    db.exec("PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;");
    createSchema(db);
    // Seeds with the current time, so sample dates are relative to the first start.
    if (!isSeeded(db)) {
      log("first start: creating sample data");
      seedSampleData(db, opt, static_cast<std::int64_t>(std::time(nullptr)));
    }
  } catch (const std::exception& e) {
    error = std::string("database: ") + e.what();
    return false;
  }
  return true;
}

void Server::Impl::routes() {
  using httplib::ContentReader;
  using httplib::Request;
  using httplib::Response;
  // The upload cap is the largest any route accepts; routes with smaller caps enforce them in
  // readBody.
  http.set_payload_max_length(kMaxUploadBody);

  // Captures group and operation: /velmor/app/a!b.action gives "a!b".
  const std::string app = R"(/velmor/app/([A-Za-z]+)!([A-Za-z]+)\.action)";
  http.Get(app, [this](const Request& q, Response& r) {
    Params params;
    for (const auto& [k, v] : q.params) params.add(k, v);
    handleApi(q, r, Verb::Get, params);
  });
  // POST reads its own body with the API cap; refused bodies are answered and go no further.
  http.Post(app, [this](const Request& q, Response& r, const ContentReader& reader) {
    Body body = readBody(q, reader, kMaxApiBody);
    if (refusedBody(body, r)) return;
    handleApi(q, r, Verb::Post, body.params);
  });
  http.Get(R"(/velmor/video/videoAction!sharePage\.action)",
           [this](const Request& q, Response& r) { sharePage(q, r); });

  // Recording-kit storage: upload, then the files by their remote id.
  http.Post("/v/upload",
            [this](const Request& q, Response& r, const ContentReader& reader) { upload(q, r, reader); });
  // Only 32 lowercase hex digits and a known extension match, so a request can name only files
  // directly under storageDir.
  http.Get(R"(/v/([0-9a-f]{32})\.(mp4|jpg))", [this](const Request& q, Response& r) {
    const bool mp4 = q.matches[2] == "mp4";
    serveFile(storageDir / (q.matches[1].str() + "." + q.matches[2].str()), mp4 ? "video/mp4" : "image/jpeg",
              r);
  });
  // Letters, digits and underscores only, so the name cannot leave mediaDir.
  http.Get(R"(/media/([A-Za-z0-9_]+)\.(mp4|jpg))", [this](const Request& q, Response& r) {
    const bool mp4 = q.matches[2] == "mp4";
    serveFile(mediaDir / (q.matches[1].str() + "." + q.matches[2].str()), mp4 ? "video/mp4" : "image/jpeg",
              r);
  });

  http.Get("/lookup", [this](const Request& q, Response& r) { lookup(q, r); });
  http.Post("/lookup", [this](const Request& q, Response& r) { lookup(q, r); });
  // The main server answers /sa too, so analytics work when no separate port is bound.
  analyticsRoutes(http);
  commonHandlers(http);
}

void Server::Impl::analyticsRoutes(httplib::Server& s) {
  using httplib::ContentReader;
  using httplib::Request;
  using httplib::Response;
  s.Post("/sa", [this](const Request& q, Response& r, const ContentReader& reader) {
    Body body = readBody(q, reader, kMaxAnalyticsBody);
    if (refusedBody(body, r)) return;
    // A form carries the events in its `data` field; any other body is kept as it came.
    auto data = body.params.get("data");
    // A form without a `data` field is stored as its raw text; a non-form body goes in unchanged.
    analytics(q, r, data && !body.raw.empty() ? *data : body.raw);
  });
  // GET carries the events in the `data` query parameter.
  s.Get("/sa", [this](const Request& q, Response& r) { analytics(q, r, q.get_param_value("data")); });
  // Answers the config request with an empty list, on GET and POST, with or without a trailing
  // slash.
  auto vtrack = [](const Request&, Response& r) {
    reply(r, 200, Json{{"status", "1"}, {"version", "1"}, {"configs", Json::array()}});
  };
  s.Get(R"(/api/vtrack/config/?)", vtrack);
  s.Post(R"(/api/vtrack/config/?)", vtrack);
}

void Server::Impl::commonHandlers(httplib::Server& http) {
  using httplib::Request;
  using httplib::Response;
  // Fills only answers that have no body yet, so a handler's own refusal is kept.
  http.set_error_handler([](const Request&, Response& res) {
    if (res.body.empty()) refuse(res, res.status, statusText(res.status));
  });
  // The connection ends after an error answer (its request may be partly unread); say so.
  http.set_post_routing_handler([](const Request&, Response& res) {
    if (res.status >= 400) res.set_header("Connection", "close");
  });
  // Logs the exception's message when there is one, then answers a generic 500.
  http.set_exception_handler([this](const Request& q, Response& res, std::exception_ptr ep) {
    try {
      if (ep) std::rethrow_exception(ep);
    } catch (const std::exception& e) {
      log("error in " + q.path + ": " + e.what());
    } catch (...) {
      log("error in " + q.path);
    }
    refuse(res, 500, statusText(500));
  });
  // Paths only: queries carry passwords and codes.
  http.set_logger([this](const Request& q, const Response& r) {
    log(q.method + " " + q.path + " -> " + std::to_string(r.status));
  });
}

void Server::Impl::handleApi(const httplib::Request& req, httplib::Response& res, Verb verb,
                             const Params& params) {
  // The name Api looks operations up by, "group!operation".
  const std::string name = req.matches[1].str() + "!" + req.matches[2].str();
  // A copy, so the client address is added without touching the caller's params.
  Params withClient = params;
  withClient.setClient(req.remote_addr);
  const Api::Operation* op = api->find(name);
  if (!op) return refuse(res, 404, "接口不存在：" + name);
  // Each operation answers one verb; the other gets 405 naming the right one.
  if (op->verb != verb)
    return refuse(res, 405, op->verb == Verb::Get ? "请使用 GET 请求" : "请使用 POST 请求");
  try {
    // The lock spans the whole call, so operations never interleave on the connection.
    std::lock_guard<std::mutex> lock(dbMutex);
    reply(res, 200, api->call(name, *op, withClient));
  } catch (const std::exception& e) {
    log("error in " + name + ": " + e.what());
    refuse(res, 500, statusText(500));
  }
}

void Server::Impl::sharePage(const httplib::Request& req, httplib::Response& res) {
  std::int64_t id = 0;
  std::string title, nontag, author, cover, url;
  std::int64_t likes = 0, plays = 0;
  bool found = false;
  // Only a positive parsed video_id reaches the database; anything else gets the 404 page.
  if (parseInt(req.get_param_value("video_id"), id) && id > 0) {
    std::lock_guard<std::mutex> lock(dbMutex);
    // Private videos count as missing; likes are counted at request time.
    sql::Stmt s(db,
                "SELECT v.nontag, u.nick_name, v.cover, v.url, v.plays, "
                "(SELECT COUNT(*) FROM video_likes l WHERE l.video_id = v.id) "
                "FROM videos v JOIN users u ON u.id = v.user_id WHERE v.id = ?1 AND v.public = 1");
    s.binds(id);
    if (s.step()) {
      found = true;
      nontag = s.text(0);
      author = s.text(1);
      cover = absolute(s.text(2));
      url = absolute(s.text(3));
      plays = s.i64(4);
      likes = s.i64(5);
    }
  }
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">";
  if (!found) {
    html += "<title>视频不存在</title></head><body><p>视频不存在或已删除</p></body></html>\n";
    res.status = 404;
    res.set_content(html, "text/html;charset=UTF-8");
    return;
  }
  // A video without description text is titled after its author.
  title = nontag.empty() ? author + "的视频" : nontag;
  // Every database value is HTML-escaped before it goes into the page.
  html += "<title>" + htmlEscape(title) + "</title></head><body>";
  html += "<video controls playsinline style=\"width:100%\" poster=\"" + htmlEscape(cover) + "\" src=\"" +
          htmlEscape(url) + "\"></video>";
  html += "<h3>" + htmlEscape(author) + "</h3><p>" + htmlEscape(nontag) + "</p>";
  html += "<p>播放 " + std::to_string(plays) + " · 赞 " + std::to_string(likes) + "</p></body></html>\n";
  res.set_content(html, "text/html;charset=UTF-8");
}

void Server::Impl::upload(const httplib::Request& req, httplib::Response& res,
                          const httplib::ContentReader& reader) {
  // Checks run in order: form type, body size and readability, token, file presence, names, sizes
  // and formats; only then are files written.
  if (!req.is_multipart_form_data()) return refuse(res, 400, "请使用 multipart/form-data 上传");
  Body body = readBody(req, reader, kMaxUploadBody);
  // A size refusal gets its own message; refusedBody then handles unreadable bodies.
  if (body.tooLarge) return refuse(res, 413, "文件过大");
  if (refusedBody(body, res)) return;
  // A missing token compares as an empty string against kitToken.
  if (body.params.get("token").value_or("") != opt.kitToken) return refuse(res, 403, "token 无效");
  const UploadedFile* video = body.params.file("video");
  const UploadedFile* cover = body.params.file("cover");
  if (!video || video->content.empty()) return refuse(res, 400, "缺少视频文件");
  // The cover's name is checked only when a cover was sent.
  if (!safeFileName(video->filename) || (cover && !safeFileName(cover->filename)))
    return refuse(res, 400, "文件名无效");
  if (video->content.size() > kMaxVideoBytes) return refuse(res, 413, "视频文件过大");
  // The bytes are checked, not the client's content type or extension.
  if (!looksLikeMp4(video->content)) return refuse(res, 415, "视频格式不正确，请上传 MP4");
  std::optional<std::pair<int, int>> size;
  if (cover) {
    if (cover->content.size() > kMaxCoverBytes) return refuse(res, 413, "封面文件过大");
    // The cover must decode as JPEG; its width and height are stored with the upload.
    size = decodedJpegSize(cover->content);
    if (!size) return refuse(res, 415, "封面格式不正确，请上传 JPEG");
  }
  // The remote id is ours; nothing of the client's names reaches a path.
  const std::string id = randomHex(16);
  // Video first, then cover; either write failing answers 500.
  if (!writeFileAtomically(storageDir / (id + ".mp4"), video->content) ||
      (cover && !writeFileAtomically(storageDir / (id + ".jpg"), cover->content)))
    return refuse(res, 500, "保存文件失败");
  {
    std::lock_guard<std::mutex> lock(dbMutex);
    // Without a cover the stored size is 0 by 0.
    sql::run(db, "INSERT INTO uploads(id, kind, cover_w, cover_h, created) VALUES(?1, 'video', ?2, ?3, ?4)",
             id, static_cast<std::int64_t>(size ? size->first : 0),
             static_cast<std::int64_t>(size ? size->second : 0),
             static_cast<std::int64_t>(std::time(nullptr)));
  }
  // URLs are built on base, so they use the server's public address.
  Json out{{"status", "1"}, {"msg", "成功"}, {"id", id}, {"video_url", base + "/v/" + id + ".mp4"}};
  if (cover) out["cover_url"] = base + "/v/" + id + ".jpg";
  reply(res, 200, out);
}

void Server::Impl::serveFile(const std::filesystem::path& path, const std::string& type,
                             httplib::Response& res) {
  // Reads the whole file into memory; a file that cannot be read answers 404.
  auto bytes = readFile(path);
  if (!bytes) return refuse(res, 404, "文件不存在");
  res.set_content(std::move(*bytes), type.c_str());
}

void Server::Impl::analytics(const httplib::Request& req, httplib::Response& res, const std::string& body) {
  // The token must be exactly 16 hex digits before it is compared, so malformed tokens get 400 and
  // only well-formed wrong ones 403.
  static const std::regex token("[0-9A-Fa-f]{16}");
  const std::string t = req.get_param_value("token");
  if (!std::regex_match(t, token)) return refuse(res, 400, "token 无效");
  // The token is a credential: compared without an early exit, and kept nowhere.
  if (!sameSecret(t, opt.analyticsToken)) return refuse(res, 403, "token 无效");
  // Empty event data is refused before anything is stored.
  if (body.empty()) return refuse(res, 400, "缺少事件数据");
  {
    std::lock_guard<std::mutex> lock(dbMutex);
    // Insert and trim run in one transaction under the lock.
    sql::Transaction tx(db);
    sql::run(db, "INSERT INTO analytics_events(content_type, body, created) VALUES(?1, ?2, ?3)",
             req.get_header_value("Content-Type"), body, static_cast<std::int64_t>(std::time(nullptr)));
    // Only recent events are kept: a bounded number, and a bounded number of bytes of them.
    sql::run(db,
             "DELETE FROM analytics_events WHERE id IN (SELECT id FROM (SELECT id, "
             "ROW_NUMBER() OVER (ORDER BY id DESC) AS n, SUM(length(CAST(body AS BLOB))) OVER (ORDER BY id "
             "DESC) AS total "
             "FROM analytics_events) WHERE n > 1 AND (n > ?1 OR total > ?2))",
             static_cast<std::int64_t>(opt.analyticsKeepEvents), opt.analyticsKeepBytes);
    tx.commit();
  }
  reply(res, 200, Json{{"status", "1"}, {"msg", "成功"}});
}

void Server::Impl::lookup(const httplib::Request& req, httplib::Response& res) {
  // One to twenty digits.
  static const std::regex storeId("[0-9]{1,20}");
  const std::string id = req.get_param_value("id");
  // Any other id still answers 200, with zero results.
  Json body{{"resultCount", 0}, {"results", Json::array()}};
  if (std::regex_match(id, storeId)) {
    body["resultCount"] = 1;
    // The id is echoed as trackId with the configured store version.
    body["results"].push_back({{"trackId", id}, {"version", opt.storeVersion}});
  }
  reply(res, 200, body);
}

Server::Server(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

// Joins the listener threads before Impl and its servers are destroyed.
Server::~Server() {
  stop();
}

int Server::start() {
  Impl& m = *impl_;
  // A second start returns the bound port without doing anything else.
  if (m.started) return m.port;
  // An httplib server is not restarted, so start after stop fails with a message.
  if (m.stopped) {
    m.error = "a stopped server is not started again";
    return -1;
  }
  if (!m.prepareStorage()) {
    m.log(m.error);
    return -1;
  }
  // Sample media is made only when the option asks, before any route can serve it.
  if (m.opt.media) makeSampleMedia(m.mediaDir, m.opt.ffmpeg, [&m](const std::string& line) { m.log(line); });

  // The Api gets the database, options, storage directory, URL making, logging and a clock in
  // seconds.
  m.api = std::make_unique<Api>(Api::Context{m.db, m.opt, m.storageDir,
                                             [&m](const std::string& s) { return m.absolute(s); },
                                             [&m](const std::string& s) { m.log(s); },
                                             [] { return static_cast<std::int64_t>(std::time(nullptr)); }});
  // Routes are registered before the server binds and starts listening.
  m.routes();

  // Port 0 takes any free port and records the one chosen.
  if (m.opt.port == 0) {
    m.port = m.http.bind_to_any_port(m.opt.host);
  } else {
    m.port = m.http.bind_to_port(m.opt.host, m.opt.port) ? m.opt.port : -1;
  }
  // The backlog is widened only on a bound socket.
  if (m.port > 0) m.http.widenBacklog();
  if (m.port <= 0) {
    m.error = "cannot listen on " + m.opt.host + ":" + std::to_string(m.opt.port);
    m.log(m.error);
    m.port = -1;
    return -1;
  }
  if (!m.opt.publicUrl.empty()) {
    m.base = m.opt.publicUrl;
    while (!m.base.empty() && m.base.back() == '/') m.base.pop_back();
  } else {
    std::string host = m.opt.host;
    if (host.empty() || host == "0.0.0.0") host = "127.0.0.1";
    if (host == "::") host = "::1";
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    m.base = "http://" + host + ":" + std::to_string(m.port);
  }
  // httplib writes without MSG_NOSIGNAL: a client that hangs up mid-reply (a player dropping a clip)
  // would otherwise end the whole process.
  struct sigaction current {};
  // Only a default SIGPIPE disposition is changed, so a handler set by the embedding program
  // stays.
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
    std::signal(SIGPIPE, SIG_IGN);
  m.launch(m.http, m.listener);
  m.started = true;

  // A separate analytics server starts only for a non-negative port other than the main one; 0
  // picks any free port.
  if (m.opt.analyticsPort >= 0 && m.opt.analyticsPort != m.port) {
    m.sink.set_payload_max_length(kMaxAnalyticsBody);
    m.analyticsRoutes(m.sink);
    m.commonHandlers(m.sink);
    if (m.opt.analyticsPort == 0)
      m.sinkPort = m.sink.bind_to_any_port(m.opt.host);
    else
      m.sinkPort = m.sink.bind_to_port(m.opt.host, m.opt.analyticsPort) ? m.opt.analyticsPort : -1;
    // If that port cannot be bound, start still succeeds and /sa stays on the main port.
    if (m.sinkPort > 0) {
      m.sink.widenBacklog();
      m.launch(m.sink, m.sinkListener);
    } else
      m.log("analytics port " + std::to_string(m.opt.analyticsPort) +
            " unavailable; /sa answers on the main port only");
  }

  m.log("listening on " + m.base + " (data in " + m.opt.dataDir.string() + ")");
  m.log("API: " + m.base +
        "/velmor/app/<group>!<operation>.action; share page, /v storage, /sa analytics, "
        "/lookup store lookup on the same address");
  if (m.sinkPort > 0)
    m.log("analytics also on port " + std::to_string(m.sinkPort) + " (/sa, /api/vtrack/config/)");
  m.log("development SMS code: " + m.opt.smsCode);
  m.log("sample accounts: phones " + std::to_string(kFirstSamplePhone) + " to " +
        std::to_string(kFirstSamplePhone + kSampleUserCount - 1) +
        " with the sample password (--sample-password)");
  return m.port;
}

// stop() only reaches a server that is already accepting, so a launch returns once it is.
bool Server::Impl::launch(httplib::Server& s, std::thread& t) {
  // The thread holds a reference to a member server, which outlives it because stop joins the
  // thread.
  t = std::thread([&s] { s.listen_after_bind(); });
  // Polls up to 5000 one-millisecond sleeps, roughly five seconds, for the server to report it is
  // running.
  for (int i = 0; i < 5000 && !s.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return s.is_running();
}

void Server::stop() {
  Impl& m = *impl_;
  // Returns at once unless start succeeded, so a second call or the destructor's call does
  // nothing.
  if (!m.started) return;
  // Each server is stopped and its thread joined before the gates are shut down.
  m.http.stop();
  if (m.listener.joinable()) m.listener.join();
  m.sink.stop();
  if (m.sinkListener.joinable()) m.sinkListener.join();
  m.http.shutdownGate();
  m.sink.shutdownGate();
  m.started = false;
  m.stopped = true;  // the database stays open for analyticsEvents() until the server goes
}

// -1 before start or after a failed bind.
int Server::port() const {
  return impl_->port;
}
int Server::analyticsPort() const {
  // -1 unless a separate analytics server is listening.
  return impl_->sinkPort;
}
std::string Server::baseUrl() const {
  // Empty until start has bound the main server.
  return impl_->base;
}
const std::string& Server::lastError() const {
  return impl_->error;
}
const Options& Server::options() const {
  return impl_->opt;
}

bool Server::makeSampleMediaFile(const std::string& fileName) {
  Impl& m = *impl_;
  // mediaDir is set only by start's storage step, so before start this returns false; names
  // failing safeFileName are refused too.
  if (m.mediaDir.empty() || !safeFileName(fileName)) return false;
  makeSampleMedia(m.mediaDir, m.opt.ffmpeg, [&m](const std::string& line) { m.log(line); }, fileName);
  std::error_code ec;
  // Success means the file exists afterwards, whatever the generator logged.
  return std::filesystem::exists(m.mediaDir / fileName, ec);
}

std::vector<std::string> Server::operationNames() const {
  // Empty before start, since the Api is built there.
  return impl_->api ? impl_->api->names() : std::vector<std::string>();
}

std::vector<AnalyticsRecord> Server::analyticsEvents() const {
  std::vector<AnalyticsRecord> out;
  // Each inspection method takes dbMutex and returns an empty result while the database is not
  // open.
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return out;
  // Oldest first, in insertion order.
  sql::Stmt s(impl_->db, "SELECT content_type, body, created FROM analytics_events ORDER BY id");
  while (s.step()) out.push_back({s.text(0), s.text(1), s.i64(2)});
  return out;
}

std::vector<ShareRecord> Server::sharesOf(std::int64_t videoId) const {
  std::vector<ShareRecord> out;
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return out;
  sql::Stmt s(impl_->db,
              "SELECT COALESCE(user_id, 0), platform, created FROM shares WHERE video_id = ?1 ORDER BY id");
  s.binds(videoId);
  while (s.step()) out.push_back({s.i64(0), s.text(1), s.i64(2)});
  return out;
}

std::vector<FeedbackRecord> Server::feedbackMessages() const {
  std::vector<FeedbackRecord> out;
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return out;
  sql::Stmt s(impl_->db, "SELECT user_id, type_id, message, contact, created FROM feedback ORDER BY id");
  while (s.step()) out.push_back({s.i64(0), s.i64(1), s.text(2), s.text(3), s.i64(4)});
  return out;
}

std::vector<ReportRecord> Server::reports() const {
  std::vector<ReportRecord> out;
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return out;
  sql::Stmt s(impl_->db,
              "SELECT kind, video_id, COALESCE(comment_id, 0), reason_id, content FROM reports ORDER BY id");
  while (s.step()) out.push_back({static_cast<int>(s.i64(0)), s.i64(1), s.i64(2), s.i64(3), s.text(4)});
  return out;
}

void Server::setVideoCommentsClosed(std::int64_t videoId, bool closed) {
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return;
  // OR IGNORE makes closing twice a no-op; reopening deletes the row.
  if (closed)
    sql::run(impl_->db, "INSERT OR IGNORE INTO comments_closed(video_id) VALUES(?1)", videoId);
  else
    sql::run(impl_->db, "DELETE FROM comments_closed WHERE video_id = ?1", videoId);
}

void Server::setUserCommentsBanned(std::int64_t userId, bool banned) {
  std::lock_guard<std::mutex> lock(impl_->dbMutex);
  if (!impl_->db.isOpen()) return;
  // A ban is one row, inserted at most once and deleted to lift it.
  if (banned)
    sql::run(impl_->db, "INSERT OR IGNORE INTO comment_bans(user_id) VALUES(?1)", userId);
  else
    sql::run(impl_->db, "DELETE FROM comment_bans WHERE user_id = ?1", userId);
}

}  // namespace devserver
