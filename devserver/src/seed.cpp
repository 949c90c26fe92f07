/*
 * Fills a fresh database with a fixed sample community inside one transaction. Lookup tables go in
 * first: areas, video types, feedback types and report reasons. Then come users, videos with their
 * topic labels and @-notices, and follows. Last, each loop video gets its likes and comments, with
 * the notices each one produces. One seeded Rng is drawn from in program order throughout, so runs
 * give the same rows apart from the times. Reordering or adding a draw shifts every later value.
 * Times are offsets back from the caller's `now`, and the last write stamps meta 'seeded'.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "devserver/server.h"
#include "markup.h"
#include "password.h"
#include "sample_media.h"
#include "store.h"

namespace devserver {
namespace {

// Seconds in a day; seeded timestamps are `now` minus multiples of this or of hours.
constexpr std::int64_t kDay = 86400;

// Same numbers on every machine, so that tests can count on the sample data.
class Rng {
 public:
  // The seed is only the starting counter; two Rngs built with the same seed return the same
  // sequence.
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  // Advances the counter by a fixed odd step and scrambles it with shifts and multiplies, giving
  // well-spread 64-bit values from plain integer arithmetic.
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // A value in [0, n) taken as a remainder; n of zero or less gives 0 instead of dividing by zero.
  // For n = 23 results run 0..22.
  std::int64_t below(std::int64_t n) { return n <= 0 ? 0 : static_cast<std::int64_t>(next() % n); }

 private:
  std::uint64_t s_;
};

// A province and its cities, inserted as a two-level area tree.
struct Province {
  const char* name;
  std::vector<const char*> cities;
};

// Province ids follow this order from 1, and city ids derive from them, so reordering here changes
// every area id.
const std::vector<Province> kAreas = {
    {"北京市", {"东城区", "西城区", "朝阳区", "海淀区"}},
    {"上海市", {"黄浦区", "徐汇区", "浦东新区"}},
    {"广东省", {"广州市", "深圳市", "珠海市", "佛山市"}},
    {"浙江省", {"杭州市", "宁波市", "温州市"}},
    {"四川省", {"成都市", "绵阳市"}},
    {"江苏省", {"南京市", "苏州市", "无锡市"}},
};

// Two Latin nick names, so that a search can be typed without an input method.
const char* const kNickNames[kSampleUserCount] = {
    "小明", "小红", "阿杰",  "莉莉", "大白", "橙子", "夏天", "阿飞", "木木", "糖糖",
    "老王", "小鹿", "星星",  "大熊", "兔子", "阿珍", "浩然", "思思", "可乐", "布丁",
    "雨桐", "子轩", "Lucky", "小雪", "阿强", "果果", "明月", "乐乐", "Momo", "小北"};

// Picked by user number modulo its size; the empty entry gives some users a blank signature.
const char* const kSignatures[] = {
    "生活不止眼前的苟且", "记录每一个美好瞬间[爱心]", "爱吃爱玩爱分享",     "",         "今天也要加油鸭",
    "一只热爱旅行的猫",   "音乐是我的全部",           "运动使我快乐[得意]", "佛系更新", "喜欢就关注吧"};

// Video types; id 1 lists every public video.
const char* const kTypes[kSampleVideoTypeCount] = {"推荐", "搞笑", "萌宠", "美食",
                                                   "旅行", "音乐", "运动", "生活"};

// Descriptions with the app's markup. %N / %I: another user's nickname and id; %V: an earlier video id.
struct Template {
  // Video type id, 1-based into kTypes.
  int type;
  const char* text;
};
// Video i uses template i modulo the count, so templates repeat across the sample videos; the
// empty text yields a video with no description.
const Template kTemplates[] = {
    {5, "周末和@{%N:%I}一起去海边[酷]，<subject>旅行</subject>真是太舒服了"},
    {3, "我家猫又在捣乱了[调皮] #{萌宠} #{猫咪}"},
    {4, "<key>教程</key>三分钟学会番茄炒蛋，#{美食}[赞]"},
    {6, "新歌翻唱，欢迎点评[鼓掌] <tag type='video' value='%V'>上一期</tag>"},
    {7, "跑步打卡第30天[得意] <subject>运动</subject> 路线在这里 http://www.example.com/run"},
    {8, "<a href='http://www.example.com/event'>活动页面</a> 报名中，快来参加 #{生活}"},
    {2, "笑到停不下来[大笑][大笑] <at>%N</at> 你也来看看 #{搞笑}"},
    {5, "${周末}去哪儿玩？<subject>旅行</subject>推荐给大家[爱心]"},
    {4, "一个人的晚餐[可怜] #{美食} #{生活}"},
    {3, "狗狗第一次见到雪[大笑] #{萌宠:3}"},
    {6, "吉他弹唱《晴天》[玫瑰] #{音乐}"},
    {7, "投篮练习，今天手感不错[得意] #{运动} @{%N:%I}"},
    {2, "办公室的日常[微笑] <subject>搞笑</subject>"},
    {5, "夜景太美了[爱心] #{旅行} 合作联系 demo@example.com"},
    {4, "早餐吃什么？<key>早餐</key>推荐[赞] #{美食}"},
    {8, ""},
    {8, "清晨的公园，空气很好 #{生活}"},
    {6,
     "节奏感满满的一段鼓[鼓掌] #{音乐} <tag type='link' value='http://www.example.com/drum'>打鼓入门</tag>"},
};
constexpr int kTemplateCount = static_cast<int>(std::size(kTemplates));
// Videos 1..40 come from the loop; one more, id 41, is added after it.
constexpr int kSampleVideoCount = 40;

// Comment texts, one picked at random for each sample comment.
const char* const kComments[] = {
    "太好看了！",       "哈哈哈哈笑死我了", "求教程[赞]", "这是在哪里拍的？", "支持一下[鼓掌]", "好想去啊",
    "已关注，期待更新", "背景音乐叫什么？", "666",        "看了好几遍[爱心]", "楼主好厉害",     "路过点个赞"};

// Broadcast notices, dated further back the earlier they appear.
const char* const kSystemNotices[] = {
    "欢迎来到短视频社区！发布你的第一个视频吧。",
    "社区公约更新：请文明评论，共同维护良好的社区氛围。",
    "系统将于本周六凌晨2点进行维护，届时服务可能短暂中断。",
    "新功能上线：发布视频时可以@你的好友啦！",
};

// Ids are 1-based in this order.
const char* const kFeedbackTypes[] = {"功能建议", "内容问题", "播放问题", "其他"};
// Stored with kind 1, the kind used for reasons about videos.
const char* const kVideoReasons[] = {"色情低俗", "政治敏感", "违法犯罪", "垃圾广告", "侵犯版权", "其他"};
// Stored with kind 2, the kind used for reasons about comments.
const char* const kCommentReasons[] = {"人身攻击", "垃圾广告", "色情低俗", "其他"};

// Resumes the search after the inserted text, so a `to` that contains `from` is not replaced
// again. Example: from "%N", to "小明" in "@%N %N" gives "@小明 小明".
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
  return s;
}

// Notices older than three days have been read.
std::int64_t readFlag(std::int64_t created, std::int64_t now) {
  // Strictly older than three days: a time four days back gives 1, exactly three days or two hours
  // back gives 0.
  return created < now - 3 * kDay ? 1 : 0;
}

}  // namespace

void seedSampleData(sql::Db& db, const Options& options, std::int64_t now) {
  // Fixed seed, so every run draws the same sequence.
  Rng rng(20150701);
  // All inserts below go through this one transaction and become visible together at commit.
  sql::Transaction tx(db);

  std::vector<std::int64_t> cities;
  std::int64_t provinceId = 0;
  for (const auto& p : kAreas) {
    ++provinceId;
    sql::run(db, "INSERT INTO areas(id, parent_id, name) VALUES(?1, NULL, ?2)", provinceId, p.name);
    // Cities get provinceId*100+1 onward, e.g. the third province's are 301..304; with fewer than
    // 100 cities per province the ranges never meet.
    std::int64_t cityId = provinceId * 100;
    for (const char* c : p.cities) {
      ++cityId;
      sql::run(db, "INSERT INTO areas(id, parent_id, name) VALUES(?1, ?2, ?3)", cityId, provinceId, c);
      cities.push_back(cityId);
    }
  }

  // Type ids 1..kSampleVideoTypeCount in kTypes order; templates refer to them by number.
  for (int i = 0; i < kSampleVideoTypeCount; ++i)
    sql::run(db, "INSERT INTO video_types(id, name) VALUES(?1, ?2)", i + 1, kTypes[i]);
  for (int i = 0; i < static_cast<int>(std::size(kFeedbackTypes)); ++i)
    sql::run(db, "INSERT INTO feedback_types(id, name) VALUES(?1, ?2)", i + 1, kFeedbackTypes[i]);
  for (const char* r : kVideoReasons) sql::run(db, "INSERT INTO report_reasons(kind, name) VALUES(1, ?1)", r);
  for (const char* r : kCommentReasons)
    sql::run(db, "INSERT INTO report_reasons(kind, name) VALUES(2, ?1)", r);

  // Users 1..N; the last one has no avatar, a few have no age or area. They share one published password,
  // so one salted hash serves them all (and keeps the first start quick).
  const std::string samplePwd = hashPassword(options.samplePassword, options.passwordIterations);
  // User id is i+1 and phone kFirstSamplePhone+i, so phones map to ids in order.
  for (int i = 0; i < kSampleUserCount; ++i) {
    const std::int64_t id = i + 1;
    sql::Stmt s(db,
                "INSERT INTO users(id, phone, pwd, nick_name, avatar, sex, age, signature, city_id, created) "
                "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
    // Age is 18..40 and the city a random entry of `cities`; both are drawn for every user even
    // when nulled below. Sex cycles 0,1,2; created is 60 days back plus i hours.
    s.binds(id, std::to_string(kFirstSamplePhone + i), samplePwd, kNickNames[i],
            i + 1 == kSampleUserCount ? std::string() : sampleAvatarPath(i % kSampleAvatarCount + 1),
            static_cast<std::int64_t>(i % 3), static_cast<std::int64_t>(18 + rng.below(23)),
            kSignatures[i % std::size(kSignatures)],
            cities[rng.below(static_cast<std::int64_t>(cities.size()))], now - 60 * kDay + i * 3600);
    // Replaces the bound age (?7) with NULL for every seventh user, i = 6, 13, 20 and so on.
    if (i % 7 == 6) s.bindNull(7);
    // Replaces the city (?9) with NULL for every ninth user, i = 8, 17, 26 and so on.
    if (i % 9 == 8) s.bindNull(9);
    s.run();
  }

  // Draws users until one differs from `not1`; needs at least two sample users or it never ends.
  auto otherUser = [&](std::int64_t not1) {
    std::int64_t u;
    do u = 1 + rng.below(kSampleUserCount);
    while (u == not1);
    return u;
  };

  // What the like and comment pass needs of each loop video.
  struct SeedVideo {
    std::int64_t id, author, created;
    std::string nontag;
    std::string cover;
  };
  std::vector<SeedVideo> videos;
  for (int i = 0; i < kSampleVideoCount; ++i) {
    const std::int64_t id = i + 1;
    // User 1 (the first sample account) owns the first four, one of them private.
    const std::int64_t author = i < 4 ? 1 : 2 + (i * 7) % (kSampleUserCount - 1);
    const Template& t = kTemplates[i % kTemplateCount];
    // Always differs from the author; drawn for every video, even when the template has no %N or
    // %I.
    const std::int64_t mentioned = otherUser(author);
    std::string text = replaceAll(t.text, "%N", kNickNames[mentioned - 1]);
    text = replaceAll(text, "%I", std::to_string(mentioned));
    // %V points at video i, the one made just before, or at video 2 for the first video.
    text = replaceAll(text, "%V", std::to_string(i > 0 ? i : 2));
    const int clip = i % kSampleClipCount;
    // Each video is about 23 hours older than the previous one, minus a random hour and ten
    // minutes; i = 2 lands 46 hours plus 10 to 70 minutes back.
    const std::int64_t created = now - i * 23 * 3600 - rng.below(3600) - 600;
    // The description without markup, reused as notice text and as comment context.
    const std::string nontag = plainDescription(text);
    // i == 3 (user 1's fourth video) and i == 20 are stored private; plays run 100..20099.
    sql::run(
        db,
        "INSERT INTO videos(id, user_id, type_id, url, cover, description, nontag, cover_w, cover_h, "
        "duration, "
        "size, pixel, public, plays, created) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, "
        "?14, ?15)",
        id, author, static_cast<std::int64_t>(t.type), sampleClipPath(clip + 1), sampleCoverPath(clip + 1),
        text, nontag, static_cast<std::int64_t>(kSampleClips[clip].width),
        static_cast<std::int64_t>(kSampleClips[clip].height), static_cast<std::int64_t>(kSampleClips[clip].seconds),
        std::string("0.10"),
        std::to_string(kSampleClips[clip].width) + "*" + std::to_string(kSampleClips[clip].height),
        static_cast<std::int64_t>(i == 3 || i == 20 ? 0 : 1), 100 + rng.below(20000), created);
    // OR IGNORE drops a topic that occurs twice in one description.
    for (const auto& label : topicsOf(text))
      sql::run(db, "INSERT OR IGNORE INTO video_labels(video_id, label) VALUES(?1, ?2)", id, label);
    // Only a description that really mentions the drawn user yields a kind 3 notice; templates
    // without %N give none.
    if (mentioned != author && mentions(text, {mentioned, kNickNames[mentioned - 1]}))
      sql::run(db,
               "INSERT INTO notices(user_id, kind, from_user_id, video_id, content, created, is_read) "
               "VALUES(?1, 3, ?2, ?3, ?4, ?5, ?6)",
               mentioned, author, id, nontag, created, readFlag(created, now));
    videos.push_back({id, author, created, nontag, sampleCoverPath(clip + 1)});
  }

  // A recent video by user 2 that mentions user 1, so the first sample account has a new @-notice.
  {
    // One past the loop's last id and two hours old; it is not added to `videos`, so it gets no
    // likes or comments.
    const std::int64_t id = kSampleVideoCount + 1, author = 2, created = now - 2 * 3600;
    const std::string text = "和@{" + std::string(kNickNames[0]) + ":1}一起拍的日常[大笑] #{生活}";
    const std::string nontag = plainDescription(text);
    sql::run(db,
             "INSERT INTO videos(id, user_id, type_id, url, cover, description, nontag, cover_w, cover_h, duration, "
             "size, pixel, public, plays, created) VALUES(?1, ?2, 8, ?3, ?4, ?5, ?6, ?7, ?8, ?9, '0.10', ?10, 1, "
             "?11, ?12)",
             id, author, sampleClipPath(1), sampleCoverPath(1), text, nontag,
             static_cast<std::int64_t>(kSampleClips[0].width), static_cast<std::int64_t>(kSampleClips[0].height),
             static_cast<std::int64_t>(kSampleClips[0].seconds),
             std::to_string(kSampleClips[0].width) + "*" + std::to_string(kSampleClips[0].height),
             static_cast<std::int64_t>(320), created);
    for (const auto& label : topicsOf(text))
      sql::run(db, "INSERT OR IGNORE INTO video_labels(video_id, label) VALUES(?1, ?2)", id, label);
    // Stored unread regardless of its age.
    sql::run(db,
             "INSERT INTO notices(user_id, kind, from_user_id, video_id, content, created, is_read) "
             "VALUES(1, 3, ?1, ?2, ?3, ?4, 0)",
             author, id, nontag, created);
  }

  // Follows: user 1 follows 2..7 and is followed by 8..15; everyone else follows a few.
  std::set<std::pair<std::int64_t, std::int64_t>> follows;
  for (std::int64_t g = 2; g <= 7; ++g) follows.insert({1, g});
  for (std::int64_t f = 8; f <= 15; ++f) follows.insert({f, 1});
  // Three draws per user; the set drops repeats and pairs already present, so a user may end with
  // fewer than three and no pair is inserted twice.
  for (std::int64_t u = 2; u <= kSampleUserCount; ++u)
    for (int k = 0; k < 3; ++k) follows.insert({u, otherUser(u)});
  // Follow times fall between 30 days and one day before now.
  for (const auto& [u, g] : follows)
    sql::run(db, "INSERT INTO follows(user_id, guest_id, created) VALUES(?1, ?2, ?3)", u, g,
             now - 30 * kDay + rng.below(29 * kDay));

  for (const auto& v : videos) {
    // Likes, each with its notice to the author.
    std::set<std::int64_t> likers;
    // Video 1 gets exactly 12 likes, others 0..15; likers exclude the author, so the count must
    // stay below the number of users.
    const std::int64_t likeCount = v.id == 1 ? 12 : rng.below(16);
    while (static_cast<std::int64_t>(likers.size()) < likeCount) likers.insert(otherUser(v.author));
    for (std::int64_t u : likers) {
      // One minute to two days after upload, capped at a minute before now.
      const std::int64_t at = std::min(now - 60, v.created + 60 + rng.below(2 * kDay));
      sql::run(db, "INSERT INTO video_likes(video_id, user_id, created) VALUES(?1, ?2, ?3)", v.id, u, at);
      sql::run(db,
               "INSERT INTO notices(user_id, kind, from_user_id, video_id, content, created, is_read) "
               "VALUES(?1, 2, ?2, ?3, '赞了你的视频', ?4, ?5)",
               v.author, u, v.id, at, readFlag(at, now));
    }

    // Comments, some answering the one before; a few comment likes.
    const std::int64_t commentCount = v.id == 1 ? 14 : rng.below(7);
    // Author and text of the previous comment; 0 means none yet, so the first comment never
    // replies.
    std::int64_t lastAuthor = 0;
    std::string lastText;
    for (std::int64_t c = 0; c < commentCount; ++c) {
      const std::int64_t who = otherUser(v.author);
      const std::string text = kComments[rng.below(std::size(kComments))];
      // A reply needs an earlier comment by someone else and then wins one draw in three.
      const bool reply = lastAuthor != 0 && lastAuthor != who && rng.below(3) == 0;
      // Comments are spaced half an hour apart plus up to ten minutes, capped at 30 seconds before
      // now.
      const std::int64_t at = std::min(now - 30, v.created + 120 + c * 1800 + rng.below(600));
      sql::run(db,
               "INSERT INTO comments(video_id, user_id, reply_user_id, content, by_content, created) "
               "VALUES(?1, ?2, ?3, ?4, ?5, ?6)",
               v.id, who, reply ? lastAuthor : v.author, text, reply ? lastText : std::string(), at);
      // Id of the comment just inserted, needed by its notices and likes.
      const std::int64_t commentId = db.lastInsertId();
      // Kind 1 notice to the video author, with the video's text as my_content.
      sql::run(db,
               "INSERT INTO notices(user_id, kind, from_user_id, video_id, comment_id, content, my_content, "
               "created, "
               "is_read) VALUES(?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
               v.author, who, v.id, commentId, text, v.nontag, at, readFlag(at, now));
      // The replied-to user also gets a kind 1 notice, with their own comment as my_content.
      if (reply)
        sql::run(
            db,
            "INSERT INTO notices(user_id, kind, from_user_id, video_id, comment_id, content, my_content, "
            "created, is_read) VALUES(?1, 1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
            lastAuthor, who, v.id, commentId, text, lastText, at, readFlag(at, now));
      // 0..3 likers, each anyone but the commenter; OR IGNORE absorbs a user drawn twice.
      const std::int64_t fans = rng.below(4);
      for (std::int64_t k = 0; k < fans; ++k)
        sql::run(db, "INSERT OR IGNORE INTO comment_likes(comment_id, user_id, created) VALUES(?1, ?2, ?3)",
                 commentId, otherUser(who), at + 60);
      lastAuthor = who;
      lastText = text;
    }
  }

  // Broadcast notices (NULL user) at 40, 31, 22 and 13 days back.
  for (int i = 0; i < static_cast<int>(std::size(kSystemNotices)); ++i)
    sql::run(db, "INSERT INTO sys_notices(user_id, content, created) VALUES(NULL, ?1, ?2)", kSystemNotices[i],
             now - (40 - i * 9) * kDay);
  sql::run(db, "INSERT INTO sys_notices(user_id, content, created) VALUES(1, ?1, ?2)",
           std::string("你的视频被推荐到首页啦[鼓掌]"), now - 2 * 3600);

  // Records when seeding happened, as the last write before commit.
  sql::run(db, "INSERT OR REPLACE INTO meta(key, value) VALUES('seeded', ?1)", std::to_string(now));
  tx.commit();
}

}  // namespace devserver
