// devserver: the local stand-in for the API server and its peers (share page, recording-kit storage,
// analytics collector, store lookup, sample media). One SQLite database in a data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef DEVSERVER_APP_VERSION
#error "DEVSERVER_APP_VERSION is set by the build from the project's version"
#endif

namespace devserver {

// Fixed page size of every paged list (`page_no` counts from 1).
inline constexpr int kPageSize = 10;

// Sample accounts: phones kFirstSamplePhone + 0 .. kSampleUserCount - 1 (user ids 1 .. kSampleUserCount),
// all with Options::samplePassword.
inline constexpr int kSampleUserCount = 30;
inline constexpr std::int64_t kFirstSamplePhone = 13800000001;
inline constexpr int kSampleVideoTypeCount = 8;  // type ids 1..8; type 1 lists every public video

struct Options {
  std::filesystem::path dataDir = "devserver-data";
  std::string host = "127.0.0.1";
  int port = 8080;  // 0 picks a free port; start() returns the bound one
  // A second port for the analytics collector alone (/sa and /api/vtrack/config/, which the main port
  // serves too): -1 none, 0 any free one. The program listens on 8006, the analytics service's port.
  int analyticsPort = -1;
  bool reset = false;  // drop the database and the uploads before starting
  bool media = true;   // make the sample clips, covers and avatars with ffmpeg when missing
  std::string ffmpeg = "ffmpeg";
  // Base of the addresses put into replies; empty means http://<host>:<bound port>.
  std::string publicUrl;
  std::string smsCode = "666666";         // the development SMS code every sendCode "sends"
  std::string samplePassword = "123456";  // password of the sample accounts
  std::string storeVersion = DEVSERVER_APP_VERSION;  // version the store lookup answers: the app's own
  // The recording kit's storage token (the app's built-in one): an upload must carry it in its
  // `token` field. Downloads need none: the storage serves its files as a public store does.
  std::string kitToken = "3f8a61c07d2e4b95";
  // The analytics token (the app's built-in one): an event must carry it in its `token` parameter.
  // It is checked and never stored.
  std::string analyticsToken = "7c3e91a05bd24f68";
  int passwordIterations = 60000;         // PBKDF2 rounds; tests lower it to keep start-up quick
  bool quiet = false;                     // no log lines on stderr
  // A request's line and headers must arrive within this many seconds of its first byte (of the
  // connection, for its first request); a kept-alive connection waits this long for the next one.
  double headerTimeout = 10;
  double keepAliveTimeout = 5;
  // The analytics collector keeps this many recent events, and no more than this many bytes of them.
  int analyticsKeepEvents = 1000;
  std::int64_t analyticsKeepBytes = 8 * 1024 * 1024;
};

struct AnalyticsRecord {
  std::string contentType;
  std::string body;
  std::int64_t createTime = 0;
};

// A share recorded by recordShare; userId 0 for one sent while nobody was signed in.
struct ShareRecord {
  std::int64_t userId = 0;
  std::string platform;  // "weixin", "qq" or "weibo"
  std::int64_t createTime = 0;
};

struct FeedbackRecord {
  std::int64_t userId = 0;
  std::int64_t typeId = 0;
  std::string message;
  std::string contact;
  std::int64_t createTime = 0;
};

// A report stored by addVideoAccuse (kind 1) or addCommentAccuse (kind 2); commentId 0 for a video.
struct ReportRecord {
  int kind = 0;
  std::int64_t videoId = 0;
  std::int64_t commentId = 0;
  std::int64_t reasonId = 0;
  std::string content;
};

class Server {
 public:
  explicit Server(Options options);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Opens (or creates and seeds) the database, makes missing sample media, binds and starts serving on
  // a thread of its own. Returns the bound port, or -1 with lastError() set.
  int start();
  void stop();

  int port() const;
  int analyticsPort() const;    // -1 when there is no second listener
  std::string baseUrl() const;  // e.g. http://127.0.0.1:8080
  const std::string& lastError() const;
  const Options& options() const;

  // Makes one missing sample media file now (e.g. "clip1.mp4"), for a server started without media;
  // true when the file is there afterwards.
  bool makeSampleMediaFile(const std::string& fileName);

  // The API operations served, as "group!operation" (the address without prefix and suffix), sorted.
  // Empty before start().
  std::vector<std::string> operationNames() const;

  // Everything the analytics endpoint has stored, oldest first.
  std::vector<AnalyticsRecord> analyticsEvents() const;
  // The shares recorded for a video, oldest first (read-only, for tests).
  std::vector<ShareRecord> sharesOf(std::int64_t videoId) const;
  // Every feedback stored by addEchoMessage, oldest first.
  std::vector<FeedbackRecord> feedbackMessages() const;
  // Every stored report, oldest first (read-only, for tests).
  std::vector<ReportRecord> reports() const;
  // The comment switches (all open in the sample data): addComment answers a video closed to comments
  // with `comment_status` 2 and a user who may not comment with 3. For tests.
  void setVideoCommentsClosed(std::int64_t videoId, bool closed);
  void setUserCommentsBanned(std::int64_t userId, bool banned);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace devserver
