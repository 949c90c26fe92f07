/*
 * Serves the app's JSON operations over the SQLite database: the constructor maps each
 * "group!operation" name to its verb and handler member, find() looks an operation up, and call()
 * runs it. Handlers read Params, check them through helpers such as user, signedIn, viewer and
 * video, then query or write the database and return a Json reply whose `status` is "1". Any
 * Refusal thrown along the way becomes a status "0" reply with its message. Paged lists share
 * videoPage, commentPage and userRows, each fetching kPageSize rows. Likes, comments and mentions
 * write `notices` rows that the infoApi operations page through and mark read.
 */
#include "api.h"

#include <regex>
#include <set>

#include "devserver/server.h"
#include "jpeg.h"
#include "markup.h"
#include "password.h"

namespace devserver {
namespace {

constexpr std::int64_t kCodeLifetime = 600;  // seconds an SMS code stays valid
constexpr std::int64_t kCodeAttempts = 5;    // wrong guesses before a code is void
constexpr std::size_t kMaxAvatarBytes = 2 * 1024 * 1024;

// Shared select of a video row with its counts and the viewer's flags; ?1 is the viewer (0 for none).
constexpr const char* kVideoSelect =
    "SELECT v.id, v.url, v.cover, v.description, v.nontag, v.created, v.plays, v.user_id, u.nick_name, "
    "u.avatar, v.cover_w, v.cover_h, "
    "(SELECT COUNT(*) FROM video_likes l WHERE l.video_id = v.id) AS likes, "
    "(SELECT COUNT(*) FROM comments c WHERE c.video_id = v.id) AS comments, "
    "EXISTS(SELECT 1 FROM video_likes l WHERE l.video_id = v.id AND l.user_id = ?1) AS liked, "
    "EXISTS(SELECT 1 FROM follows f WHERE f.user_id = ?1 AND f.guest_id = v.user_id) AS followed "
    "FROM videos v JOIN users u ON u.id = v.user_id ";
// Likes weigh 5, comments 3, and plays 1 for each 100, using integer division, so 99 plays add
// nothing. For example, 2 likes, 1 comment and 250 plays score 10 + 3 + 2 = 15. rankHot ranks with
// the same formula.
constexpr const char* kHotOrder = " ORDER BY (likes * 5 + comments * 3 + v.plays / 100) DESC, v.id DESC";
constexpr const char* kNewOrder = " ORDER BY v.created DESC, v.id DESC";

bool isHttpAddress(const std::string& s) {
  return (s.rfind("http://", 0) == 0 || s.rfind("https://", 0) == 0) && s.size() > 8 &&
         s.find_first_of(" \t\r\n\"'<>") == std::string::npos;
}

// Page 1 gives offset 0 and page 3 gives 20.
std::int64_t offset(std::int64_t page) {
  return (page - 1) * kPageSize;
}

}  // namespace

// Each entry pairs the verb the operation is served under with the member that handles it. find
// and names read only this map, so an operation is served only if it is listed here.
Api::Api(Context context) : ctx_(std::move(context)), db_(ctx_.db) {
  const Verb G = Verb::Get, P = Verb::Post;
  ops_ = {
      {"videoApi!hotList", {P, &Api::hotList}},
      {"videoApi!typeList", {P, &Api::typeList}},
      {"videoApi!findList", {P, &Api::findList}},
      {"videoApi!topList", {P, &Api::topList}},
      {"videoApi!concernList", {P, &Api::concernList}},
      {"videoApi!updateVideoPlayNums", {P, &Api::updateVideoPlayNums}},
      {"videoApi!addVideoPraise", {P, &Api::addVideoPraise}},
      {"videoApi!delVideoPraise", {P, &Api::delVideoPraise}},
      {"videoApi!queryLabelName", {P, &Api::queryLabelName}},
      {"videoApi!recordShare", {G, &Api::recordShare}},
      {"videoApi!queryMyVideo", {G, &Api::queryMyVideo}},
      {"videoApi!delVideo", {P, &Api::delVideo}},
      {"videoApi!queryMyPraiseVideo", {G, &Api::queryMyPraiseVideo}},
      {"videoApi!hotLabel", {P, &Api::hotLabel}},
      {"videoApi!addVideo", {P, &Api::addVideo}},
      {"videoApi!queryDetails", {P, &Api::queryDetails}},
      {"videoApi!queryCommentList", {P, &Api::queryCommentList}},
      {"videoApi!addComment", {P, &Api::addComment}},
      {"videoApi!addCommentPraise", {P, &Api::addCommentPraise}},
      {"videoApi!delCommentPraise", {P, &Api::delCommentPraise}},
      {"videoApi!deleteComment", {P, &Api::deleteComment}},
      {"appUserAction!getUserInfo", {G, &Api::getUserInfo}},
      {"appUserAction!getUserById", {G, &Api::getUserById}},
      {"appUserAction!updateUser", {P, &Api::updateUser}},
      {"appUserAction!editUser", {P, &Api::editUser}},
      {"appUserAction!searchUserByNickName", {P, &Api::searchUserByNickName}},
      {"appUserAction!validatePhoneLogin", {G, &Api::validatePhoneLogin}},
      {"appUserAction!getAccessToken", {G, &Api::getAccessToken}},
      {"appUserAction!sendCode", {G, &Api::sendCode}},
      {"appUserAction!validatePhoneCode", {G, &Api::validatePhoneCode}},
      {"appUserAction!UpdatePhonePwd", {G, &Api::UpdatePhonePwd}},
      {"appUserAction!getEchoMessageType", {P, &Api::getEchoMessageType}},
      {"appUserAction!addEchoMessage", {P, &Api::addEchoMessage}},
      {"appUserAction!addVideoAccuseInit", {P, &Api::addVideoAccuseInit}},
      {"appUserAction!addCommentAccuseInit", {P, &Api::addCommentAccuseInit}},
      {"appUserAction!addVideoAccuse", {P, &Api::addVideoAccuse}},
      {"appUserAction!addCommentAccuse", {P, &Api::addCommentAccuse}},
      {"appUserAction!queryAreaList", {P, &Api::queryAreaList}},
      {"appConcernAction!addConcern", {P, &Api::addConcern}},
      {"appConcernAction!deleteConcern", {P, &Api::deleteConcern}},
      {"appConcernAction!queryConcern", {G, &Api::queryConcern}},
      {"appConcernAction!queryConcernByMutual", {G, &Api::queryConcernByMutual}},
      {"appConcernAction!queryAitList", {P, &Api::queryAitList}},
      {"infoApi!queryNewInfo", {G, &Api::queryNewInfo}},
      {"infoApi!queryCommentInfo", {G, &Api::queryCommentInfo}},
      {"infoApi!queryPraiseInfo", {G, &Api::queryPraiseInfo}},
      {"infoApi!queryAitInfo", {G, &Api::queryAitInfo}},
      {"infoApi!delNewInfo", {G, &Api::delNewInfo}},
      {"infoApi!querySysInfo", {G, &Api::querySysInfo}},
  };
}

// Returns null for an unknown name; otherwise a pointer into ops_.
const Api::Operation* Api::find(const std::string& name) const {
  auto it = ops_.find(name);
  return it == ops_.end() ? nullptr : &it->second;
}

// Collects the names in the map's iteration order.
std::vector<std::string> Api::names() const {
  std::vector<std::string> out;
  for (const auto& [name, op] : ops_) out.push_back(name);
  return out;
}

// Only a Refusal is turned into a reply here. Any other exception, such as the runtime_error from
// jpegUpload when a write fails, leaves call unhandled.
Json Api::call(const std::string& name, const Operation& op, const Params& params) {
  try {
    return (this->*op.handler)(params);
  } catch (const Refusal& r) {
    Json j{{"status", "0"}, {"msg", r.msg}};
    // The comment screen reads `comment_status` before `status`; only 0, 2 and 3 mean the switches
    // refused, so a plain refusal carries 1 and its `msg` is shown.
    if (name == "videoApi!addComment") j["comment_status"] = 1;
    return j;
  }
}

// `status` is the string "1", not a number; refusals carry the string "0".
Json Api::ok() const {
  return Json{{"status", "1"}, {"msg", "成功"}};
}

bool Api::userExists(std::int64_t id) const {
  return sql::scalar(db_, "SELECT COUNT(*) FROM users WHERE id = ?1", 0, id) > 0;
}

// Returns the id it was given, so a handler can check an id and keep it in one expression.
std::int64_t Api::user(std::int64_t id) const {
  if (!userExists(id)) throw Refusal{"用户不存在"};
  return id;
}

// The acting user must exist; otherwise the request is refused.
std::int64_t Api::signedIn(const Params& p) const {
  return user(p.actor());
}

// A missing key and an id naming no user both give 0, which the handlers pass on as the signed-out
// viewer.
std::int64_t Api::viewer(const Params& p, const std::string& key) const {
  auto id = p.optionalId(key);
  if (!id) return 0;
  // A viewer that no longer exists (an id kept across a reset) reads as nobody.
  return userExists(*id) ? *id : 0;
}

// A private video gets the same refusal as a missing id for everyone but its author. Viewer 0 can
// see only public videos.
Api::VideoInfo Api::video(std::int64_t id, std::int64_t viewer) const {
  sql::Stmt s(db_, "SELECT id, user_id, COALESCE(type_id, 0), public, nontag FROM videos WHERE id = ?1");
  s.binds(id);
  if (!s.step()) throw Refusal{"视频不存在"};
  VideoInfo v{s.i64(0), s.i64(1), s.i64(2), s.i64(3) != 0, s.text(4)};
  if (!v.isPublic && v.author != viewer) throw Refusal{"视频不存在"};
  return v;
}

// True when `user` follows `guest`.
bool Api::follows(std::int64_t user, std::int64_t guest) const {
  return sql::scalar(db_, "SELECT COUNT(*) FROM follows WHERE user_id = ?1 AND guest_id = ?2", 0, user,
                     guest) > 0;
}

template <class... A>
Json Api::videoPage(const std::string& whereOrder, std::int64_t viewer, std::int64_t page,
                    const A&... args) const {
  // Placeholders: ?1 is the viewer, ?2 onward take `args` in order through the fold below, and ?10
  // and ?11 are the limit and offset. So `whereOrder` may use at most ?2 to ?9.
  sql::Stmt s(db_, kVideoSelect + whereOrder + " LIMIT ?10 OFFSET ?11");
  s.bind(1, viewer);
  // Marked maybe_unused because a call with no `args` leaves the fold empty.
  [[maybe_unused]] int i = 1;
  (s.bind(++i, args), ...);
  s.bind(10, kPageSize).bind(11, offset(page));
  Json list = Json::array();
  // Each row maps to one card, reading the columns in kVideoSelect's order.
  while (s.step()) {
    list.push_back({
        {"video_id", s.i64(0)},
        {"video_url", ctx_.absolute(s.text(1))},
        {"video_cover", ctx_.absolute(s.text(2))},
        {"video_describe", s.text(3)},
        {"video_nontag_desc", s.text(4)},
        {"create_time", s.i64(5)},
        {"play_nums", s.i64(6)},
        {"author_id", s.i64(7)},
        {"author_name", s.text(8)},
        {"author_avatar", ctx_.absolute(s.text(9))},
        {"cover_width", s.i64(10)},
        {"cover_hieght", s.i64(11)},
        {"like_nums", s.i64(12)},
        {"comment_nums", s.i64(13)},
        {"is_like", s.i64(14)},
        {"is_concern", s.i64(15)},
    });
  }
  return list;
}

Json Api::commentPage(std::int64_t videoId, std::int64_t viewer, std::int64_t page) const {
  // Comments come newest first. ?2, the viewer, sets `is_like`, and `reply_id` is 0 when the
  // comment names no user it answers.
  sql::Stmt s(db_,
              "SELECT c.id, c.content, c.user_id, u.nick_name, u.avatar, c.created, "
              "(SELECT COUNT(*) FROM comment_likes l WHERE l.comment_id = c.id), "
              "EXISTS(SELECT 1 FROM comment_likes l WHERE l.comment_id = c.id AND l.user_id = ?2), "
              "COALESCE(c.reply_user_id, 0), c.by_content "
              "FROM comments c JOIN users u ON u.id = c.user_id WHERE c.video_id = ?1 "
              "ORDER BY c.created DESC, c.id DESC LIMIT ?3 OFFSET ?4");
  s.binds(videoId, viewer, kPageSize, offset(page));
  Json list = Json::array();
  while (s.step()) {
    list.push_back({
        {"com_id", s.i64(0)},
        {"content", s.text(1)},
        {"author_id", s.i64(2)},
        {"author_name", s.text(3)},
        {"author_avatar", ctx_.absolute(s.text(4))},
        {"create_time", s.i64(5)},
        {"like_nums", s.i64(6)},
        {"is_like", s.i64(7)},
        {"reply_id", s.i64(8)},
        {"by_content", s.text(9)},
    });
  }
  return list;
}

// Rows of users with the viewer's follow flag; ?1 is the viewer, ?2.. the arguments.
template <class... A>
static Json userRows(sql::Db& db, const std::function<std::string(const std::string&)>& absolute,
                     const std::string& fromWhereOrder, std::int64_t viewer, std::int64_t page,
                     const A&... args) {
  // Placeholders are laid out as in videoPage: ?1 is the viewer, the arguments start at ?2, and
  // ?10 and ?11 page the rows. `mutual_concern` is whether the viewer follows each listed user.
  // The function is static, so it takes the database and the address builder as parameters.
  sql::Stmt s(db,
              "SELECT u.id, u.nick_name, u.avatar, u.signature, "
              "EXISTS(SELECT 1 FROM follows m WHERE m.user_id = ?1 AND m.guest_id = u.id) " +
                  fromWhereOrder + " LIMIT ?10 OFFSET ?11");
  s.bind(1, viewer);
  [[maybe_unused]] int i = 1;
  (s.bind(++i, args), ...);
  s.bind(10, kPageSize).bind(11, offset(page));
  Json list = Json::array();
  while (s.step()) {
    list.push_back({{"user_id", s.i64(0)},
                    {"nick_name", s.text(1)},
                    {"user_avatar", absolute(s.text(2))},
                    {"signature", s.text(3)},
                    {"mutual_concern", s.i64(4)}});
  }
  return list;
}

// ---- videoApi --------------------------------------------------------------------------------------

Json Api::hotList(const Params& p) {
  const auto page = p.pageNo();
  const auto type = p.id("type_id");
  const auto me = viewer(p);
  // An unknown type is refused before any snapshot is written.
  if (sql::scalar(db_, "SELECT COUNT(*) FROM video_types WHERE id = ?1", 0, type) == 0)
    throw Refusal{"视频类型不存在"};
  // The ranking moves with every like and comment; a reader pages through the ranking taken when it
  // asked for page 1, so that its pages neither repeat nor skip cards. The counts shown are live.
  const std::string reader = me ? "u" + std::to_string(me) : "a" + p.client();
  // scalar's default 0 comes back when the reader has no snapshot for this type.
  std::int64_t snapshot =
      sql::scalar(db_, "SELECT id FROM hot_snapshots WHERE viewer = ?1 AND type_id = ?2", 0, reader, type);
  // Page 1 always ranks afresh. A later page ranks afresh only when the reader's snapshot has
  // expired or been pruned; otherwise it reuses the stored ranking.
  if (page == 1 || snapshot == 0) snapshot = rankHot(reader, type);
  Json r = ok();
  // ?2 is the snapshot. The live `v.public = 1` check drops a video made private after the ranking
  // while its position is still held, so such a page can hold fewer than 10 cards.
  r["video_list"] = videoPage(
      "JOIN hot_ranks r ON r.video_id = v.id WHERE r.snapshot_id = ?2 AND v.public = 1 ORDER BY r.position",
      me, page, snapshot);
  return r;
}

// Runs in one transaction. It drops this reader's old snapshot for the type and every snapshot
// older than an hour, trims the rest, inserts the new snapshot, and fills its ranks.
std::int64_t Api::rankHot(const std::string& reader, std::int64_t type) {
  constexpr std::int64_t kSnapshotLifetime = 3600;
  constexpr std::int64_t kMaxSnapshots = 200;
  const auto now = ctx_.now();
  sql::Transaction tx(db_);
  sql::run(db_, "DELETE FROM hot_snapshots WHERE (viewer = ?1 AND type_id = ?2) OR created < ?3", reader,
           type, now - kSnapshotLifetime);
  // Keeps the newest kMaxSnapshots - 1 snapshots by id, so after the insert below there are at
  // most 200.
  sql::run(
      db_,
      "DELETE FROM hot_snapshots WHERE id NOT IN (SELECT id FROM hot_snapshots ORDER BY id DESC LIMIT ?1)",
      kMaxSnapshots - 1);
  sql::run(db_, "INSERT INTO hot_snapshots(viewer, type_id, created) VALUES(?1, ?2, ?3)", reader, type, now);
  // Read straight after the insert so that it is this snapshot's id.
  const std::int64_t snapshot = db_.lastInsertId();
  // Positions count from 1 by score, with the higher id first on a tie. `?2 = 1` makes type 1 rank
  // every public video, and any other type ranks only its own.
  sql::run(db_,
           "INSERT INTO hot_ranks(snapshot_id, position, video_id) "
           "SELECT ?1, ROW_NUMBER() OVER (ORDER BY score DESC, id DESC), id FROM (SELECT v.id AS id, "
           "(SELECT COUNT(*) FROM video_likes l WHERE l.video_id = v.id) * 5 + "
           "(SELECT COUNT(*) FROM comments c WHERE c.video_id = v.id) * 3 + v.plays / 100 AS score "
           "FROM videos v WHERE v.public = 1 AND (?2 = 1 OR v.type_id = ?2))",
           snapshot, type);
  tx.commit();
  return snapshot;
}

Json Api::typeList(const Params&) {
  Json list = Json::array();
  sql::Stmt s(db_, "SELECT id, name FROM video_types ORDER BY id");
  // Tabs are read for `week_cover` (title) and `video_id` (type id).
  while (s.step())
    list.push_back({{"video_id", s.i64(0)}, {"week_cover", s.text(1)}, {"type_name", s.text(1)}});
  Json r = ok();
  r["type_list"] = list;
  return r;
}

Json Api::findList(const Params& p) {
  const auto page = p.pageNo();
  Json r = ok();
  // Public videos, newest first, with the viewer's like and follow flags when a viewer is given.
  r["video_list"] = videoPage(std::string("WHERE v.public = 1") + kNewOrder, viewer(p), page);
  return r;
}

Json Api::topList(const Params&) {
  Json r = ok();
  // Each list holds at most 10 public videos created within the last `days` days, by likes, then
  // plays, then id. The two lists name their cover under different keys.
  auto top = [&](std::int64_t days, const char* coverKey) {
    sql::Stmt s(
        db_,
        "SELECT v.id, v.cover, v.url, (SELECT COUNT(*) FROM video_likes l WHERE l.video_id = v.id) AS likes "
        "FROM videos v WHERE v.public = 1 AND v.created >= ?1 ORDER BY likes DESC, v.plays DESC, v.id DESC "
        "LIMIT 10");
    // One day is 86400 seconds, so the week list starts 604800 seconds before now.
    s.binds(ctx_.now() - days * 86400);
    Json list = Json::array();
    while (s.step())
      list.push_back({{"video_id", s.i64(0)},
                      {coverKey, ctx_.absolute(s.text(1))},
                      {"video_url", ctx_.absolute(s.text(2))}});
    return list;
  };
  r["week_top"] = top(7, "week_cover");
  r["month_top"] = top(30, "month_cover");
  return r;
}

Json Api::concernList(const Params& p) {
  // Needs a signed-in user. The query returns public videos by the authors that user follows,
  // newest first.
  const auto me = signedIn(p);
  const auto page = p.pageNo();
  Json r = ok();
  r["video_list"] = videoPage(
      std::string("WHERE v.public = 1 AND v.user_id IN (SELECT guest_id FROM follows WHERE user_id = ?1)") +
          kNewOrder,
      me, page);
  return r;
}

Json Api::updateVideoPlayNums(const Params& p) {
  // The viewer is optional. A private video can be counted only when its author is the viewer,
  // because video() refuses it for anyone else.
  const auto v = video(p.id("video_id"), viewer(p));
  sql::run(db_, "UPDATE videos SET plays = plays + 1 WHERE id = ?1", v.id);
  return ok();
}

Json Api::addVideoPraise(const Params& p) {
  const auto me = signedIn(p);
  // Passing `me` to video() lets the author like their own private video.
  const auto v = video(p.id("video_id"), me);
  p.optionalId("by_user_id");  // the author, as the client knows it; the stored author counts
  sql::run(db_, "INSERT OR IGNORE INTO video_likes(video_id, user_id, created) VALUES(?1, ?2, ?3)", v.id, me,
           ctx_.now());
  // INSERT OR IGNORE changes no row for a like that already exists, and that is the sign of a
  // repeat.
  if (db_.changes() == 0) throw Refusal{"已经赞过了"};
  // Liking your own video writes no notice.
  if (v.author != me)
    sql::run(db_,
             "INSERT INTO notices(user_id, kind, from_user_id, video_id, content, created) "
             "VALUES(?1, 2, ?2, ?3, '赞了你的视频', ?4)",
             v.author, me, v.id, ctx_.now());
  Json r = ok();
  // Counted again after the insert, so the reply shows the current total.
  r["like_nums"] = sql::scalar(db_, "SELECT COUNT(*) FROM video_likes WHERE video_id = ?1", 0, v.id);
  return r;
}

Json Api::delVideoPraise(const Params& p) {
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  sql::run(db_, "DELETE FROM video_likes WHERE video_id = ?1 AND user_id = ?2", v.id, me);
  if (db_.changes() == 0) throw Refusal{"还没有赞过"};
  // The kind-2 notice that the like wrote goes with it.
  sql::run(db_, "DELETE FROM notices WHERE kind = 2 AND from_user_id = ?1 AND video_id = ?2", me, v.id);
  Json r = ok();
  r["like_nums"] = sql::scalar(db_, "SELECT COUNT(*) FROM video_likes WHERE video_id = ?1", 0, v.id);
  return r;
}

Json Api::queryLabelName(const Params& p) {
  // Trimmed and limited to 100 characters. The loops below strip leading and trailing '#', so
  // "#travel#" searches for "travel".
  std::string value = trim(p.text("search_val", 100));
  while (!value.empty() && value.front() == '#') value.erase(0, 1);
  while (!value.empty() && value.back() == '#') value.pop_back();
  if (value.empty()) throw Refusal{"请输入搜索内容"};
  const auto page = p.pageNo();
  // A topic span carries "name:id"; its label is the name.
  const std::string label = value.substr(0, value.find(':'));
  Json r = ok();
  // A video matches when one of its labels is the whole value or the name before ':', or when its
  // text contains the whole value. For "travel:12", the labels "travel:12" and "travel" match,
  // while the text search looks for "travel:12". Results are ordered by the hot score.
  r["video_list"] = videoPage(
      std::string("WHERE v.public = 1 AND (EXISTS(SELECT 1 FROM video_labels vl WHERE vl.video_id = v.id "
                  "AND (vl.label = ?2 OR vl.label = ?3)) OR instr(v.nontag, ?2) > 0 OR "
                  "instr(v.description, ?2) > 0)") +
          kHotOrder,
      viewer(p), page, value, label);
  return r;
}

Json Api::recordShare(const Params& p) {
  const auto me = viewer(p);  // a signed-out share sends an empty `user_id`
  const auto v = video(p.id("video_id"), me);
  const std::string type = p.text("type", 16);
  // Only these three platforms are accepted.
  if (type != "weixin" && type != "qq" && type != "weibo") throw Refusal{"参数格式错误：type"};
  sql::Stmt s(db_, "INSERT INTO shares(video_id, user_id, platform, created) VALUES(?1, ?2, ?3, ?4)");
  s.binds(v.id, me, type, ctx_.now());
  // binds() fills every placeholder, then ?2 is set to NULL for a signed-out share, so it is
  // stored with no user.
  if (me == 0) s.bindNull(2);
  s.run();
  // The video's share counter rises with every recorded share, signed in or not.
  sql::run(db_, "UPDATE videos SET shares = shares + 1 WHERE id = ?1", v.id);
  return ok();
}

Json Api::queryMyVideo(const Params& p) {
  // Needs a signed-in user. The owner's private videos are listed only when the owner is that
  // user.
  const auto me = signedIn(p);
  const auto owner = user(p.id("search_id"));
  const auto page = p.pageNo();
  Json r = ok();
  r["video_list"] = videoPage(
      std::string("WHERE v.user_id = ?2 AND (v.public = 1 OR v.user_id = ?1)") + kNewOrder, me, page, owner);
  return r;
}

Json Api::delVideo(const Params& p) {
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  // video() has already refused other users' private videos; a public video of someone else is
  // refused here.
  if (v.author != me) throw Refusal{"只能删除自己的视频"};
  sql::run(db_, "DELETE FROM videos WHERE id = ?1", v.id);
  return ok();
}

Json Api::queryMyPraiseVideo(const Params& p) {
  const auto me = signedIn(p);
  const auto page = p.pageNo();
  Json r = ok();
  // Lists the videos the user liked, latest like first. The user's own private videos are
  // included, and other users' private ones are not.
  r["video_list"] = videoPage(
      "WHERE (v.public = 1 OR v.user_id = ?1) AND v.id IN (SELECT video_id FROM video_likes WHERE "
      "user_id = ?1) ORDER BY (SELECT created FROM video_likes l WHERE l.video_id = v.id AND l.user_id = "
      "?1) DESC, v.id DESC",
      me, page);
  return r;
}

Json Api::hotLabel(const Params&) {
  // Returns the seven most used labels among public videos, by count and then by name. Each is
  // returned wrapped in '#'.
  sql::Stmt s(db_,
              "SELECT vl.label, COUNT(*) AS n FROM video_labels vl JOIN videos v ON v.id = vl.video_id "
              "WHERE v.public = 1 GROUP BY vl.label ORDER BY n DESC, vl.label LIMIT 7");
  Json list = Json::array();
  while (s.step()) list.push_back({{"label_name", "#" + s.text(0) + "#"}});
  Json r = ok();
  r["list"] = list;
  return r;
}

Json Api::addVideo(const Params& p) {
  const auto me = signedIn(p);
  // Every viewer is given these addresses: the uploader's storage token and any other credential in
  // them are not kept (storage serves the files without one).
  const std::string url = withoutCredentials(p.text("video_url", 1000));
  if (!isHttpAddress(url)) throw Refusal{"参数格式错误：video_url"};
  const std::string cover = withoutCredentials(p.text("cover_avatar", 1000));
  if (!isHttpAddress(cover)) throw Refusal{"参数格式错误：cover_avatar"};
  const std::string typed = p.text("description", 500);
  std::int64_t duration = 0;
  // A missing or empty duration is stored as 0. Otherwise it must be a whole number from 0 to
  // 86400.
  if (auto d = p.get("duration");
      d && !d->empty() && (!parseInt(*d, duration) || duration < 0 || duration > 86400))
    throw Refusal{"参数格式错误：duration"};
  const std::string size = p.text("size", 20, false);
  const std::string pixel = p.text("pixel", 20, false);
  const std::string visibility = p.text("status", 1);
  // "1" stores the video as public, and "0" as private.
  if (visibility != "0" && visibility != "1") throw Refusal{"参数格式错误：status"};

  // Mentioned friends, in the order picked; ids that name nobody are left out.
  std::vector<Mention> mentions;
  const std::string ids = p.text("aitUserIds", 2000, false);
  std::set<std::int64_t> seen;
  // Splits on commas and trims each piece. "3, ,5,3" yields 3 and then 5: empty pieces and repeats
  // are skipped, and unknown ids are dropped. A piece that is not a positive number refuses the
  // whole request.
  for (std::size_t start = 0; start < ids.size();) {
    auto end = ids.find(',', start);
    std::string one = trim(ids.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? ids.size() : end + 1;
    if (one.empty()) continue;
    std::int64_t id = 0;
    if (!parseInt(one, id) || id <= 0) throw Refusal{"参数格式错误：aitUserIds"};
    if (!seen.insert(id).second) continue;
    sql::Stmt s(db_, "SELECT nick_name FROM users WHERE id = ?1");
    s.binds(id);
    if (s.step()) mentions.push_back({id, s.text(0)});
  }

  // The description is marked up with the picked mentions. The plain text and the topics are both
  // derived from that marked-up text.
  const std::string marked = markUpDescription(typed, mentions);
  const std::string nontag = plainDescription(marked);
  const auto topics = topicsOf(marked);

  // A cover from our own storage has a known size; otherwise trust `pixel`, else a square.
  std::int64_t w = 480, h = 480;
  // Matches an address ending in /v/ followed by 32 lowercase hex digits and .jpg, with an
  // optional query. The captured id is looked up in `uploads`, and only a positive width and
  // height count.
  static const std::regex stored(".*/v/([0-9a-f]{32})\\.jpg(\\?.*)?");
  static const std::regex wh("([0-9]{1,5})\\*([0-9]{1,5})");
  std::smatch m;
  bool known = false;
  if (std::regex_match(cover, m, stored)) {
    sql::Stmt s(db_, "SELECT cover_w, cover_h FROM uploads WHERE id = ?1 AND cover_w > 0 AND cover_h > 0");
    s.binds(m[1].str());
    if (s.step()) {
      w = s.i64(0);
      h = s.i64(1);
      known = true;
    }
  }
  // A `pixel` of "720*1280" gives w 720 and h 1280. A zero side is ignored and the 480 by 480
  // default stays. The 5-digit limit keeps stoll within range.
  if (!known && std::regex_match(pixel, m, wh) && std::stoll(m[1].str()) > 0 && std::stoll(m[2].str()) > 0) {
    w = std::stoll(m[1].str());
    h = std::stoll(m[2].str());
  }

  // The first topic that names a video type files the video there; type 1 lists everything anyway.
  std::int64_t type = 0;
  for (const auto& t : topics) {
    // Type 1 is excluded by `id > 1`. With no match, `type` stays 0 and is stored as NULL below.
    type = sql::scalar(db_, "SELECT id FROM video_types WHERE name = ?1 AND id > 1", 0, t);
    if (type) break;
  }

  // The duplicate check and every insert for the new video run in this one transaction.
  sql::Transaction tx(db_);
  // The same upload registered again by its uploader (a client that never heard the first answer):
  // the video it already is, not a second one.
  if (const std::int64_t known = sql::scalar(
          db_, "SELECT id FROM videos WHERE user_id = ?1 AND url = ?2 ORDER BY id LIMIT 1", 0, me, url)) {
    Json again = ok();
    again["video_id"] = known;
    return again;
  }
  sql::Stmt ins(
      db_,
      "INSERT INTO videos(user_id, type_id, url, cover, description, nontag, cover_w, cover_h, duration, "
      "size, pixel, public, created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  ins.binds(me, type, url, cover, marked, nontag, w, h, duration, size, pixel,
            static_cast<std::int64_t>(visibility == "1"), ctx_.now());
  // An untyped video gets a NULL type, which the other queries read as 0 through COALESCE.
  if (!type) ins.bindNull(2);
  ins.run();
  const std::int64_t videoId = db_.lastInsertId();
  // OR IGNORE leaves one label row when a topic appears twice.
  for (const auto& t : topics)
    sql::run(db_, "INSERT OR IGNORE INTO video_labels(video_id, label) VALUES(?1, ?2)", videoId, t);
  // Only a mention the description carries makes a notice: a picked friend whose "@name" was
  // deleted from the text again is not told.
  for (const auto& mention : mentions)
    if (mention.userId != me && devserver::mentions(marked, mention))
      sql::run(db_,
               "INSERT INTO notices(user_id, kind, from_user_id, video_id, content, created) "
               "VALUES(?1, 3, ?2, ?3, ?4, ?5)",
               mention.userId, me, videoId, nontag, ctx_.now());
  tx.commit();
  Json r = ok();
  r["video_id"] = videoId;
  return r;
}

Json Api::queryDetails(const Params& p) {
  // The viewer is optional; video() applies the private-video rule before anything is read.
  const auto me = viewer(p);
  const auto v = video(p.id("video_id"), me);
  // Reuses videoPage's full card with page 1 and the one video as ?2. The card's keys are merged
  // into the reply beside the first page of comments.
  Json details = videoPage("WHERE v.id = ?2", me, 1, v.id);
  if (details.empty()) throw Refusal{"视频不存在"};
  Json r = ok();
  r.update(details[0]);
  r["comment_list"] = commentPage(v.id, me, 1);
  // The same count is sent under both key names.
  r["comment_num"] = r["comment_nums"];

  // Two recommendations, the same type first.
  sql::Stmt s(db_,
              "SELECT id, cover, url FROM videos WHERE public = 1 AND id != ?1 "
              "ORDER BY (COALESCE(type_id, 0) = ?2) DESC, plays DESC, id DESC LIMIT 2");
  // Videos of the same type sort first, then by plays. For an untyped video, typeId is 0, so other
  // untyped videos come first.
  s.binds(v.id, v.typeId);
  Json recommended = Json::array();
  while (s.step())
    recommended.push_back({{"video_id", s.i64(0)},
                           {"video_cover", ctx_.absolute(s.text(1))},
                           {"video_url", ctx_.absolute(s.text(2))}});
  r["video_list"] = recommended;
  return r;
}

Json Api::queryCommentList(const Params& p) {
  const auto me = viewer(p);
  const auto v = video(p.id("video_id"), me);
  const auto page = p.pageNo();
  Json r = ok();
  r["comment_num"] = sql::scalar(db_, "SELECT COUNT(*) FROM comments WHERE video_id = ?1", 0, v.id);
  r["comment_list"] = commentPage(v.id, me, page);
  return r;
}

Json Api::addComment(const Params& p) {
  // Needs a signed-in user who can see the video.
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  // The switches answer before the text is looked at, as a closed video does for any text.
  auto switchedOff = [](int status, const char* msg) {
    Json r{{"status", "0"}, {"msg", msg}};
    r["comment_status"] = status;
    return r;
  };
  // A closed video is checked before a banned user, so a banned user on a closed video gets 2.
  if (sql::scalar(db_, "SELECT COUNT(*) FROM comments_closed WHERE video_id = ?1", 0, v.id) > 0)
    return switchedOff(2, "视频禁止评论");
  if (sql::scalar(db_, "SELECT COUNT(*) FROM comment_bans WHERE user_id = ?1", 0, me) > 0)
    return switchedOff(3, "用户禁止评论");
  const std::string content = trim(p.text("content", 500));
  if (content.empty()) throw Refusal{"评论内容不能为空"};
  const std::string byContent = p.text("by_content", 500, false);
  // The comment answers the video's author unless `reply_id` names an existing user.
  std::int64_t replyTo = v.author;
  if (auto r = p.optionalId("reply_id"); r && userExists(*r)) replyTo = *r;

  const auto now = ctx_.now();
  sql::Transaction tx(db_);
  sql::run(db_,
           "INSERT INTO comments(video_id, user_id, reply_user_id, content, by_content, created) "
           "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
           v.id, me, replyTo, content, byContent, now);
  const std::int64_t commentId = db_.lastInsertId();
  auto notify = [&](std::int64_t to, const std::string& mine) {
    sql::run(db_,
             "INSERT INTO notices(user_id, kind, from_user_id, video_id, comment_id, content, my_content, "
             "created) "
             "VALUES(?1, 1, ?2, ?3, ?4, ?5, ?6, ?7)",
             to, me, v.id, commentId, content, mine, now);
  };
  // A non-empty `by_content` is the comment being answered. It goes into `my_content` for the user
  // who wrote it, and the others get the video's plain description.
  const bool answersComment = !byContent.empty();
  // Example: B answers C's comment on A's video with by_content "x". A is sent the description and
  // C is sent "x". If B answers A's own comment, then replyTo is A, A alone is sent "x", and the
  // next line sends nothing more. Nobody is notified of their own comment.
  if (v.author != me) notify(v.author, answersComment && replyTo == v.author ? byContent : v.nontag);
  if (replyTo != v.author && replyTo != me) notify(replyTo, answersComment ? byContent : v.nontag);
  tx.commit();

  Json r = ok();
  // Success carries comment_status 1.
  r["comment_status"] = 1;
  r["com_id"] = commentId;
  return r;
}

Json Api::addCommentPraise(const Params& p) {
  const auto me = signedIn(p);
  const auto commentId = p.id("comment_id");
  p.optionalId("by_user_id");  // the comment's author as the client knows it; the stored one counts
  sql::Stmt s(db_, "SELECT video_id, user_id, content FROM comments WHERE id = ?1");
  s.binds(commentId);
  if (!s.step()) throw Refusal{"评论不存在"};
  const auto videoId = s.i64(0), author = s.i64(1);
  const std::string content = s.text(2);
  // Called only for its refusal, so the user cannot like a comment on a video they cannot see.
  video(videoId, me);
  sql::run(db_, "INSERT OR IGNORE INTO comment_likes(comment_id, user_id, created) VALUES(?1, ?2, ?3)",
           commentId, me, ctx_.now());
  if (db_.changes() == 0) throw Refusal{"已经赞过了"};
  // The kind-4 notice carries the liked comment's text in `my_content`; liking your own comment
  // writes none.
  if (author != me)
    sql::run(db_,
             "INSERT INTO notices(user_id, kind, from_user_id, video_id, comment_id, content, my_content, "
             "created) "
             "VALUES(?1, 4, ?2, ?3, ?4, '赞了你的评论', ?5, ?6)",
             author, me, videoId, commentId, content, ctx_.now());
  return ok();
}

Json Api::delCommentPraise(const Params& p) {
  const auto me = signedIn(p);
  const auto commentId = p.id("comment_id");
  if (sql::scalar(db_, "SELECT COUNT(*) FROM comments WHERE id = ?1", 0, commentId) == 0)
    throw Refusal{"评论不存在"};
  // The changes() check below refuses when the user had not liked the comment. On success, the
  // kind-4 notice from the like is removed with it.
  sql::run(db_, "DELETE FROM comment_likes WHERE comment_id = ?1 AND user_id = ?2", commentId, me);
  if (db_.changes() == 0) throw Refusal{"还没有赞过"};
  sql::run(db_, "DELETE FROM notices WHERE kind = 4 AND from_user_id = ?1 AND comment_id = ?2", me,
           commentId);
  return ok();
}

Json Api::deleteComment(const Params& p) {
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  const auto commentId = p.id("comment_id");
  // The comment must belong to the given video; scalar's default 0 stands for no such comment.
  const auto author =
      sql::scalar(db_, "SELECT user_id FROM comments WHERE id = ?1 AND video_id = ?2", 0, commentId, v.id);
  if (author == 0) throw Refusal{"评论不存在"};
  // The commenter, and the video's author on their own video, may delete.
  if (author != me && v.author != me) throw Refusal{"只能删除自己的评论"};
  sql::run(db_, "DELETE FROM comments WHERE id = ?1", commentId);
  return ok();
}

// ---- appUserAction ---------------------------------------------------------------------------------

Json Api::getUserInfo(const Params& p) {
  const auto owner = user(p.id("user_id"));
  // With `guest_id`, the profile is seen by that guest (0 if the guest names nobody) and the reply
  // carries `is_concern`. Without it, the owner views their own profile and the reply carries
  // `newInfo`.
  const bool asGuest = p.has("guest_id");
  const auto me = asGuest ? viewer(p, "guest_id") : owner;
  // `praise_num` counts likes on all of the owner's videos, including private ones. `video_num`
  // counts private videos only when ?2, the viewer, is the owner.
  sql::Stmt s(
      db_,
      "SELECT u.nick_name, u.avatar, "
      "(SELECT COUNT(*) FROM video_likes l JOIN videos v ON v.id = l.video_id WHERE v.user_id = u.id), "
      "(SELECT COUNT(*) FROM videos v WHERE v.user_id = u.id AND (v.public = 1 OR v.user_id = ?2)), "
      "(SELECT COUNT(*) FROM follows f WHERE f.user_id = u.id), "
      "(SELECT COUNT(*) FROM follows f WHERE f.guest_id = u.id), "
      "EXISTS(SELECT 1 FROM notices n WHERE n.user_id = u.id AND n.is_read = 0) "
      "FROM users u WHERE u.id = ?1");
  s.binds(owner, me);
  // The row exists, because user() has checked the id.
  s.step();
  Json map{{"user_id", owner},        {"nick_name", s.text(0)}, {"user_avatar", ctx_.absolute(s.text(1))},
           {"praise_num", s.i64(2)},  {"video_num", s.i64(3)},  {"attention_num", s.i64(4)},
           {"followed_num", s.i64(5)}};
  if (asGuest)
    map["is_concern"] = follows(me, owner) ? 1 : 0;
  else
    map["newInfo"] = s.i64(6);
  Json r = ok();
  r["map"] = map;
  return r;
}

Json Api::getUserById(const Params& p) {
  const auto id = user(p.id("user_id"));
  // The user's city and its parent province come through two left joins; a NULL column becomes
  // JSON null in the reply.
  sql::Stmt s(db_,
              "SELECT u.nick_name, u.avatar, u.sex, u.age, u.signature, c.id, c.name, pr.id, pr.name "
              "FROM users u LEFT JOIN areas c ON c.id = u.city_id LEFT JOIN areas pr ON pr.id = c.parent_id "
              "WHERE u.id = ?1");
  s.binds(id);
  s.step();
  Json u{{"user_id", id},
         {"nick_name", s.text(0)},
         {"user_avatar", ctx_.absolute(s.text(1))},
         {"sex", s.i64(2)},
         {"age", s.isNull(3) ? Json() : Json(s.i64(3))},
         {"signature", s.text(4)},
         {"city_id", s.isNull(5) ? Json() : Json(s.i64(5))},
         {"city_name", s.isNull(6) ? Json() : Json(s.text(6))},
         {"province_id", s.isNull(7) ? Json() : Json(s.i64(7))},
         {"province_name", s.isNull(8) ? Json() : Json(s.text(8))}};
  Json r = ok();
  r["user"] = u;
  return r;
}

std::string Api::jpegUpload(const Params& p, std::size_t maxBytes) {
  // Checks run in order: a non-empty file, an accepted filename, the byte limit, then a JPEG that
  // decodes. Only then is anything written.
  const UploadedFile* f = p.file("img");
  if (!f || f->content.empty()) throw Refusal{"请上传头像"};
  if (!safeFileName(f->filename)) throw Refusal{"文件名无效"};
  if (f->content.size() > maxBytes) throw Refusal{"图片过大"};
  const auto size = decodedJpegSize(f->content);
  if (!size) throw Refusal{"图片格式不正确，请上传 JPEG 图片"};
  // Stored under an id of ours in the kit storage folder, served like the uploads.
  const std::string id = randomHex(16);
  // When the write fails, a runtime_error is thrown, which call() does not turn into a refusal.
  if (!writeFileAtomically(ctx_.storageDir / (id + ".jpg"), f->content))
    throw std::runtime_error("cannot write to " + ctx_.storageDir.string());
  sql::run(db_, "INSERT INTO uploads(id, kind, cover_w, cover_h, created) VALUES(?1, 'avatar', ?2, ?3, ?4)",
           id, size->first, size->second, ctx_.now());
  // Returns a path relative to the server; callers store it and make it absolute only in replies.
  return "/v/" + id + ".jpg";
}

Json Api::updateUser(const Params& p) {
  const auto me = signedIn(p);
  std::int64_t type = 0;
  // updateType must be 1 to 6. Type 6 replaces the avatar from the uploaded file, and types 1 to 5
  // set one field from `content`.
  if (!parseInt(p.text("updateType", 2), type) || type < 1 || type > 6)
    throw Refusal{"参数格式错误：updateType"};
  if (type == 6) {
    const std::string avatar = jpegUpload(p, kMaxAvatarBytes);
    sql::run(db_, "UPDATE users SET avatar = ?1 WHERE id = ?2", avatar, me);
    Json r = ok();
    r["user_avatar"] = ctx_.absolute(avatar);
    return r;
  }
  const std::string content = p.text("content", 100);
  switch (type) {
    case 1: {
      const std::string nick = trim(content);
      // The length is counted in UTF-16 units, so 2 to 12 of them.
      if (utf16Length(nick) < 2 || utf16Length(nick) > 12) throw Refusal{"请输入2-12个字符"};
      sql::run(db_, "UPDATE users SET nick_name = ?1 WHERE id = ?2", nick, me);
      break;
    }
    case 2:
      if (content != "0" && content != "1" && content != "2") throw Refusal{"参数格式错误：content"};
      // Here `content` is one of the three digits just checked.
      sql::run(db_, "UPDATE users SET sex = ?1 WHERE id = ?2", std::stoll(content), me);
      break;
    case 3: {
      std::int64_t age = 0;
      if (!parseInt(content, age) || age < 1 || age > 100) throw Refusal{"请输入1-100"};
      sql::run(db_, "UPDATE users SET age = ?1 WHERE id = ?2", age, me);
      break;
    }
    case 4: {
      // Expects "province,city", for example "11,1101". The city must have that province as its
      // parent, or the request is refused.
      const auto comma = content.find(',');
      std::int64_t province = 0, city = 0;
      if (comma == std::string::npos || !parseInt(content.substr(0, comma), province) ||
          !parseInt(content.substr(comma + 1), city) ||
          sql::scalar(db_, "SELECT COUNT(*) FROM areas WHERE id = ?1 AND parent_id = ?2", 0, city,
                      province) == 0)
        throw Refusal{"地区不存在"};
      sql::run(db_, "UPDATE users SET city_id = ?1 WHERE id = ?2", city, me);
      break;
    }
    case 5:
      // Up to 32 UTF-16 units; an empty signature is accepted.
      if (utf16Length(content) > 32) throw Refusal{"只能输入32个字符"};
      sql::run(db_, "UPDATE users SET signature = ?1 WHERE id = ?2", content, me);
      break;
  }
  return ok();
}

Json Api::editUser(const Params& p) {
  const auto me = signedIn(p);
  const std::string nick = trim(p.text("nick_name", 100));
  if (nick.empty()) throw Refusal{"昵称不能为空！"};
  if (utf16Length(nick) > 12) throw Refusal{"昵称不能超过12个字符"};
  const std::string sex = p.text("sex", 1);
  if (sex != "0" && sex != "1" && sex != "2") throw Refusal{"性别不能为空！"};
  // An avatar is required, since jpegUpload refuses a request with no file.
  const std::string avatar = jpegUpload(p, kMaxAvatarBytes);
  sql::run(db_, "UPDATE users SET nick_name = ?1, sex = ?2, avatar = ?3 WHERE id = ?4", nick, std::stoll(sex),
           avatar, me);
  Json r = ok();
  r["user_id"] = me;
  return r;
}

Json Api::searchUserByNickName(const Params& p) {
  // Signed-out searches are allowed. The searching user is left out of the results.
  const auto me = viewer(p);
  std::string text = trim(p.text("nick_name", 50));
  // A mention span carries "name:id"; the name is what is searched, Latin letters in any case.
  static const std::regex mention("(.+):[0-9]+");
  std::smatch m;
  // "Ann:12" becomes "Ann"; text without a ":digits" tail is searched as typed.
  if (std::regex_match(text, m, mention)) text = m[1].str();
  if (text.empty()) throw Refusal{"请输入搜索内容"};
  const auto page = p.pageNo();
  // When the text reads as a phone number, it also finds the account with that phone exactly;
  // otherwise ?3 is empty and only the names match.
  const std::string phone = normalizePhone(text).value_or("");
  Json r = ok();
  r["list"] =
      userRows(db_, ctx_.absolute,
               "FROM users u WHERE (instr(lower(u.nick_name), lower(?2)) > 0 OR (?3 != '' AND u.phone = ?3)) "
               "AND u.id != ?1 ORDER BY u.id",
               me, page, text, phone);
  return r;
}

std::string Api::password(const Params& p) const {
  // At most 64 characters are read. The check then requires 6 to 20 UTF-16 units.
  std::string pwd = p.text("user_pwd", 64);
  if (utf16Length(pwd) < 6 || utf16Length(pwd) > 20) throw Refusal{"密码长度应为6-20位"};
  return pwd;
}

Json Api::validatePhoneLogin(const Params& p) {
  const std::string typed = p.text("phone", 32);
  const std::string pwd = p.text("user_pwd", 64);
  if (pwd.empty()) throw Refusal{"请输入密码"};
  const auto phone = normalizePhone(typed);
  // `pwd IS NOT NULL` leaves out accounts without a password, such as those created by
  // getAccessToken.
  sql::Stmt s(db_, "SELECT id, pwd FROM users WHERE phone = ?1 AND pwd IS NOT NULL");
  // An invalid number binds "", but the statement is never stepped, because `!phone` is checked
  // first below.
  s.binds(phone.value_or(""));
  // One answer for an unknown number and a wrong password.
  if (!phone || !s.step() || !verifyPassword(pwd, s.text(1))) throw Refusal{"手机号或密码错误"};
  Json r = ok();
  r["user_id"] = s.i64(0);
  return r;
}

Json Api::getAccessToken(const Params& p) {
  const std::string uid = trim(p.text("u_id", 128));
  const std::string token = p.text("access_token", 1024);
  const std::string type = p.text("type", 16);
  p.text("loginWay", 16, false);
  // Only "weixin" is accepted; the `loginWay` parameter is read above and not used.
  if (type != "weixin") throw Refusal{"暂不支持该登录方式"};
  if (uid.empty() || token.empty()) throw Refusal{"授权失败，请重试"};
  // This stand-in cannot ask the platform whether the token is genuine; it binds the account id.
  std::int64_t id = sql::scalar(db_, "SELECT id FROM users WHERE wx_uid = ?1", 0, uid);
  // The first login with a new uid creates the account, named after its own id once that id is
  // known.
  if (id == 0) {
    sql::run(db_, "INSERT INTO users(wx_uid, created) VALUES(?1, ?2)", uid, ctx_.now());
    id = db_.lastInsertId();
    sql::run(db_, "UPDATE users SET nick_name = ?1 WHERE id = ?2", "微信用户" + std::to_string(id), id);
  }
  Json r = ok();
  r["user_id"] = id;
  return r;
}

Json Api::sendCode(const Params& p) {
  const auto phone = normalizePhone(p.text("phone", 32));
  if (!phone) throw Refusal{"手机号码格式不正确"};
  // Sending again replaces the code, restarts its lifetime and clears the wrong-guess count. The
  // code is always the configured development one.
  sql::run(db_,
           "INSERT INTO sms_codes(phone, code, expires, attempts) VALUES(?1, ?2, ?3, 0) "
           "ON CONFLICT(phone) DO UPDATE SET code = excluded.code, expires = excluded.expires, attempts = 0",
           *phone, ctx_.options.smsCode, ctx_.now() + kCodeLifetime);
  // The log shows the phone only in masked form.
  ctx_.log("SMS code sent to " + maskPhone(*phone) + " (the development code)");
  return ok();
}

// Checks and uses up the code sent to `phone`; wrong guesses count against it.
void Api::checkPhoneCode(const std::string& phone, const std::string& code) {
  // Refuses when no code was sent, when it expired (`expires` is before now), or when 5 wrong
  // guesses were already used. After the fifth wrong guess, even the right code is refused until
  // sendCode is called again.
  sql::Stmt s(db_, "SELECT code, expires, attempts FROM sms_codes WHERE phone = ?1");
  s.binds(phone);
  if (!s.step() || s.i64(1) < ctx_.now() || s.i64(2) >= kCodeAttempts) throw Refusal{"验证码错误或已过期"};
  if (s.text(0) != code) {
    sql::run(db_, "UPDATE sms_codes SET attempts = attempts + 1 WHERE phone = ?1", phone);
    throw Refusal{"验证码错误或已过期"};
  }
  // A right code is deleted, so each code works only once.
  sql::run(db_, "DELETE FROM sms_codes WHERE phone = ?1", phone);
}

Json Api::validatePhoneCode(const Params& p) {
  const auto phone = normalizePhone(p.text("phone", 32));
  const std::string code = p.text("code", 16);
  if (!phone) throw Refusal{"手机号码格式不正确"};
  if (code.empty()) throw Refusal{"请输入验证码"};
  // The password is checked before the code, so a bad password does not spend the code.
  const std::string pwd = password(p);
  checkPhoneCode(*phone, code);
  Json r = ok();
  // An already registered number gets is_reg "1" and no user id, and its code is spent all the
  // same.
  if (sql::scalar(db_, "SELECT COUNT(*) FROM users WHERE phone = ?1", 0, *phone) > 0) {
    r["is_reg"] = "1";
    return r;
  }
  const auto now = ctx_.now();
  // The new account stores a hashed password and a nickname ending in the phone's last four
  // digits.
  sql::run(db_, "INSERT INTO users(phone, pwd, nick_name, created) VALUES(?1, ?2, ?3, ?4)", *phone,
           hashPassword(pwd, ctx_.options.passwordIterations), "用户" + phone->substr(phone->size() - 4),
           now);
  r["is_reg"] = "0";
  r["user_id"] = db_.lastInsertId();
  return r;
}

Json Api::UpdatePhonePwd(const Params& p) {
  const auto phone = normalizePhone(p.text("phone", 32));
  const std::string code = p.text("code", 16);
  if (!phone) throw Refusal{"手机号码格式不正确"};
  if (code.empty()) throw Refusal{"请输入验证码"};
  const std::string pwd = password(p);
  // An unregistered number is refused before its code is spent, so that registering still works.
  const std::int64_t id = sql::scalar(db_, "SELECT id FROM users WHERE phone = ?1", 0, *phone);
  if (id == 0) throw Refusal{"该手机号未注册"};
  // The code is spent only after the number proves registered.
  checkPhoneCode(*phone, code);
  sql::run(db_, "UPDATE users SET pwd = ?1 WHERE id = ?2", hashPassword(pwd, ctx_.options.passwordIterations),
           id);
  Json r = ok();
  r["user_id"] = id;
  return r;
}

Json Api::getEchoMessageType(const Params&) {
  sql::Stmt s(db_, "SELECT id, name FROM feedback_types ORDER BY id");
  Json list = Json::array();
  while (s.step()) list.push_back({{"type_id", s.i64(0)}, {"name", s.text(1)}});
  Json r = ok();
  r["list"] = list;
  return r;
}

Json Api::addEchoMessage(const Params& p) {
  const auto me = signedIn(p);
  const auto type = p.id("echo_type");
  // The feedback type must exist.
  if (sql::scalar(db_, "SELECT COUNT(*) FROM feedback_types WHERE id = ?1", 0, type) == 0)
    throw Refusal{"请选择反馈类型"};
  const std::string message = trim(p.text("message", 500));
  if (message.empty()) throw Refusal{"请输入您遇到的问题"};
  // The contact is optional and stored trimmed; it may be empty.
  const std::string contact = trim(p.text("contact1", 100, false));
  sql::run(db_,
           "INSERT INTO feedback(user_id, type_id, message, contact, created) VALUES(?1, ?2, ?3, ?4, ?5)", me,
           type, message, contact, ctx_.now());
  return ok();
}

// Kind 1 lists the reasons for reporting a video, and kind 2 those for a comment.
Json Api::reasons(int kind) const {
  sql::Stmt s(db_, "SELECT id, name FROM report_reasons WHERE kind = ?1 ORDER BY id");
  s.binds(kind);
  Json list = Json::array();
  while (s.step()) list.push_back({{"id", s.i64(0)}, {"name", s.text(1)}});
  Json r = ok();
  r["list"] = list;
  return r;
}

Json Api::addVideoAccuseInit(const Params&) {
  return reasons(1);
}
Json Api::addCommentAccuseInit(const Params&) {
  return reasons(2);
}

Json Api::addVideoAccuse(const Params& p) {
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  const auto reason = p.id("report_type");
  // The reason must be one of the video reasons (kind 1).
  if (sql::scalar(db_, "SELECT COUNT(*) FROM report_reasons WHERE id = ?1 AND kind = 1", 0, reason) == 0)
    throw Refusal{"请选择举报类型"};
  const std::string content = p.text("content", 500, false);
  sql::run(db_,
           "INSERT INTO reports(user_id, kind, video_id, reason_id, content, created) VALUES(?1, 1, ?2, ?3, "
           "?4, ?5)",
           me, v.id, reason, content, ctx_.now());
  return ok();
}

Json Api::addCommentAccuse(const Params& p) {
  const auto me = signedIn(p);
  const auto v = video(p.id("video_id"), me);
  const auto comment = p.id("comment_id");
  // The comment must belong to the named video, which the user must be able to see.
  if (sql::scalar(db_, "SELECT COUNT(*) FROM comments WHERE id = ?1 AND video_id = ?2", 0, comment, v.id) ==
      0)
    throw Refusal{"评论不存在"};
  const auto reason = p.id("report_type");
  // The reason must be one of the comment reasons (kind 2).
  if (sql::scalar(db_, "SELECT COUNT(*) FROM report_reasons WHERE id = ?1 AND kind = 2", 0, reason) == 0)
    throw Refusal{"请选择举报类型"};
  const std::string content = p.text("content", 500, false);
  sql::run(db_,
           "INSERT INTO reports(user_id, kind, video_id, comment_id, reason_id, content, created) "
           "VALUES(?1, 2, ?2, ?3, ?4, ?5, ?6)",
           me, v.id, comment, reason, content, ctx_.now());
  return ok();
}

Json Api::queryAreaList(const Params&) {
  Json provinces = Json::array();
  // Provinces have no parent. A nested query lists each province's cities, both in id order.
  sql::Stmt s(db_, "SELECT id, name FROM areas WHERE parent_id IS NULL ORDER BY id");
  while (s.step()) {
    Json cities = Json::array();
    sql::Stmt c(db_, "SELECT id, name FROM areas WHERE parent_id = ?1 ORDER BY id");
    c.binds(s.i64(0));
    while (c.step()) cities.push_back({{"areaId", c.i64(0)}, {"areaName", c.text(1)}});
    provinces.push_back({{"areaId", s.i64(0)}, {"areaName", s.text(1)}, {"cityList", cities}});
  }
  Json r = ok();
  r["areaList"] = provinces;
  return r;
}

// ---- appConcernAction ------------------------------------------------------------------------------

Json Api::addConcern(const Params& p) {
  const auto me = signedIn(p);
  const auto guest = user(p.id("guest_id"));
  // Following yourself is refused.
  if (guest == me) throw Refusal{"您不能关注自己"};
  sql::run(db_, "INSERT OR IGNORE INTO follows(user_id, guest_id, created) VALUES(?1, ?2, ?3)", me, guest,
           ctx_.now());
  // A repeat follow changes no row and is refused.
  if (db_.changes() == 0) throw Refusal{"已经关注过了"};
  return ok();
}

Json Api::deleteConcern(const Params& p) {
  const auto me = signedIn(p);
  const auto guest = user(p.id("guest_id"));
  sql::run(db_, "DELETE FROM follows WHERE user_id = ?1 AND guest_id = ?2", me, guest);
  // Refused when there was no follow to remove.
  if (db_.changes() == 0) throw Refusal{"还没有关注"};
  return ok();
}

namespace {
// ?2 is whose list it is. kFollowsOf lists the users ?2 follows and kFansOf the users following
// ?2, the newest follow first in both.
constexpr const char* kFollowsOf =
    "FROM follows f JOIN users u ON u.id = f.guest_id WHERE f.user_id = ?2 ORDER BY f.created DESC, u.id";
constexpr const char* kFansOf =
    "FROM follows f JOIN users u ON u.id = f.user_id WHERE f.guest_id = ?2 ORDER BY f.created DESC, u.id";

// concern_type "1" selects follows and "2" fans; any other value is refused.
const char* concernRows(const Params& p) {
  const std::string type = p.text("concern_type", 1);
  if (type == "1") return kFollowsOf;
  if (type == "2") return kFansOf;
  throw Refusal{"参数格式错误：concern_type"};
}
}  // namespace

Json Api::queryConcern(const Params& p) {
  const auto me = signedIn(p);
  const char* rows = concernRows(p);
  const auto page = p.pageNo();
  Json r = ok();
  // The viewer and the owner are both the signed-in user, so `mutual_concern` tells whether that
  // user follows each listed person.
  r["list"] = userRows(db_, ctx_.absolute, rows, me, page, me);
  return r;
}

Json Api::queryConcernByMutual(const Params& p) {
  // The viewer may be signed out. `mutual_concern` is then computed for viewer 0.
  const auto me = viewer(p);
  const auto owner = user(p.id("guest_id"));
  const char* rows = concernRows(p);
  const auto page = p.pageNo();
  Json r = ok();
  r["list"] = userRows(db_, ctx_.absolute, rows, me, page, owner);
  return r;
}

Json Api::queryAitList(const Params& p) {
  // Returns everyone the user follows, as candidates for a mention, in id order and not paged.
  const auto me = signedIn(p);
  sql::Stmt s(db_,
              "SELECT u.id, u.nick_name, u.avatar FROM follows f JOIN users u ON u.id = f.guest_id "
              "WHERE f.user_id = ?1 ORDER BY u.id");
  s.binds(me);
  Json list = Json::array();
  while (s.step())
    list.push_back(
        {{"friend_id", s.i64(0)}, {"nick_name", s.text(1)}, {"user_avatar", ctx_.absolute(s.text(2))}});
  Json r = ok();
  r["list"] = list;
  return r;
}

// ---- infoApi ---------------------------------------------------------------------------------------

namespace {
// Notice kinds as written above: 1 a comment (addComment), 2 a video like, 3 a mention (addVideo),
// 4 a comment like. The likes tab shows both 2 and 4.
constexpr const char* kCommentKinds = "kind = 1";
constexpr const char* kLikeKinds = "kind IN (2, 4)";
constexpr const char* kAitKinds = "kind = 3";
}  // namespace

Json Api::queryNewInfo(const Params& p) {
  const auto me = signedIn(p);
  // 1 when at least one notice of those kinds is still unread, otherwise 0.
  auto unread = [&](const char* kinds) {
    return sql::scalar(
               db_,
               std::string("SELECT COUNT(*) FROM notices WHERE user_id = ?1 AND is_read = 0 AND ") + kinds, 0,
               me) > 0
               ? 1
               : 0;
  };
  Json r = ok();
  r["is_new_comment"] = unread(kCommentKinds);
  r["is_new_like"] = unread(kLikeKinds);
  r["is_new_ait"] = unread(kAitKinds);
  return r;
}

// shape: 1 comment notices, 2 like notices, 3 @-mentions. Opening a tab (its page 1) marks that kind read.
Json Api::noticePage(const char* kinds, std::int64_t user, std::int64_t page, int shape) {
  // The sender is joined to `users`, and the video by a left join, so a notice whose video is gone
  // still lists with video_id 0 and an empty cover and address.
  sql::Stmt s(
      db_, std::string(
               "SELECT n.id, n.kind, n.from_user_id, u.nick_name, u.avatar, n.content, n.my_content, "
               "n.created, COALESCE(n.video_id, 0), COALESCE(v.cover, ''), COALESCE(v.url, ''), n.is_read "
               "FROM notices n JOIN users u ON u.id = n.from_user_id LEFT JOIN videos v ON v.id = n.video_id "
               "WHERE n.user_id = ?1 AND n.") +
               kinds + " ORDER BY n.created DESC, n.id DESC LIMIT ?2 OFFSET ?3");
  s.binds(user, kPageSize, offset(page));
  Json list = Json::array();
  while (s.step()) {
    Json item{{"info_id", s.i64(0)},
              {"info_type", s.i64(1)},
              {"info_content", s.text(5)},
              {"info_time", s.i64(7)},
              {"video_id", s.i64(8)},
              {"video_cover", ctx_.absolute(s.text(9))},
              {"video_url", ctx_.absolute(s.text(10))},
              {"is_read", s.i64(11)}};
    // Each shape names the sender's keys with its own prefix, and only comment notices carry
    // `my_content`.
    const char* prefix = shape == 1 ? "com_user_" : shape == 2 ? "user_" : "ait_user_";
    item[std::string(prefix) + "id"] = s.i64(2);
    item[std::string(prefix) + "name"] = s.text(3);
    item[std::string(prefix) + "avatar"] = ctx_.absolute(s.text(4));
    if (shape == 1) item["my_content"] = s.text(6);
    list.push_back(item);
  }
  // Runs after the rows are read, so page 1 still shows which notices were unread. It marks every
  // unread notice of these kinds read, including ones beyond page 1.
  if (page == 1)
    sql::run(db_,
             std::string("UPDATE notices SET is_read = 1 WHERE user_id = ?1 AND is_read = 0 AND ") + kinds,
             user);
  Json r = ok();
  r["info_list"] = list;
  return r;
}

Json Api::queryCommentInfo(const Params& p) {
  const auto me = signedIn(p);
  return noticePage(kCommentKinds, me, p.pageNo(), 1);
}

Json Api::queryPraiseInfo(const Params& p) {
  const auto me = signedIn(p);
  return noticePage(kLikeKinds, me, p.pageNo(), 2);
}

Json Api::queryAitInfo(const Params& p) {
  const auto me = signedIn(p);
  return noticePage(kAitKinds, me, p.pageNo(), 3);
}

Json Api::delNewInfo(const Params& p) {
  // Needs no signed-in user. The notice is looked up by id alone, and 0 stands for no such notice.
  const auto id = p.id("info_id");
  const auto owner = sql::scalar(db_, "SELECT user_id FROM notices WHERE id = ?1", 0, id);
  if (owner == 0) throw Refusal{"消息不存在"};
  // The app sends only the notice's id; a `user_id` sent along must be the recipient's.
  if (auto me = p.optionalId("user_id"); me && *me != owner) throw Refusal{"无权删除该消息"};
  sql::run(db_, "DELETE FROM notices WHERE id = ?1", id);
  return ok();
}

Json Api::querySysInfo(const Params& p) {
  const auto me = signedIn(p);
  const auto page = p.pageNo();
  // Lists system notices sent to everyone (NULL user) and those addressed to this user, newest
  // first.
  sql::Stmt s(db_,
              "SELECT id, content, created FROM sys_notices WHERE user_id IS NULL OR user_id = ?1 "
              "ORDER BY created DESC, id DESC LIMIT ?2 OFFSET ?3");
  s.binds(me, kPageSize, offset(page));
  Json list = Json::array();
  while (s.step())
    list.push_back({{"info_id", s.i64(0)}, {"info_content", s.text(1)}, {"info_time", s.i64(2)}});
  Json r = ok();
  r["info_list"] = list;
  return r;
}

}  // namespace devserver
