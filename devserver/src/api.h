// The server operations under /velmor/app/<group>!<operation>.action, with the reply convention:
// a JSON object whose `status` is "1" on success, or "0" with the reason in `msg`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db.h"
#include "util.h"

namespace devserver {

struct Options;
using Json = nlohmann::json;

enum class Verb { Get, Post };

class Api {
 public:
  struct Context {
    sql::Db& db;
    const Options& options;
    std::filesystem::path storageDir;
    std::function<std::string(const std::string&)> absolute;  // stored address -> address in replies
    std::function<void(const std::string&)> log;
    std::function<std::int64_t()> now;
  };

  using Handler = Json (Api::*)(const Params&);
  struct Operation {
    Verb verb;
    Handler handler;
  };

  explicit Api(Context context);

  // "group!operation" as in the address; nothing for an unknown one.
  const Operation* find(const std::string& name) const;
  // Every operation's "group!operation", sorted.
  std::vector<std::string> names() const;
  // Runs the operation; a refusal becomes status "0" with its `msg`.
  Json call(const std::string& name, const Operation& op, const Params& params);

 private:
  // videoApi
  Json hotList(const Params& p);
  Json typeList(const Params& p);
  Json findList(const Params& p);
  Json topList(const Params& p);
  Json concernList(const Params& p);
  Json updateVideoPlayNums(const Params& p);
  Json addVideoPraise(const Params& p);
  Json delVideoPraise(const Params& p);
  Json queryLabelName(const Params& p);
  Json recordShare(const Params& p);
  Json queryMyVideo(const Params& p);
  Json delVideo(const Params& p);
  Json queryMyPraiseVideo(const Params& p);
  Json hotLabel(const Params& p);
  Json addVideo(const Params& p);
  Json queryDetails(const Params& p);
  Json queryCommentList(const Params& p);
  Json addComment(const Params& p);
  Json addCommentPraise(const Params& p);
  Json delCommentPraise(const Params& p);
  Json deleteComment(const Params& p);
  // appUserAction
  Json getUserInfo(const Params& p);
  Json getUserById(const Params& p);
  Json updateUser(const Params& p);
  Json editUser(const Params& p);
  Json searchUserByNickName(const Params& p);
  Json validatePhoneLogin(const Params& p);
  Json getAccessToken(const Params& p);
  Json sendCode(const Params& p);
  Json validatePhoneCode(const Params& p);
  Json UpdatePhonePwd(const Params& p);
  Json getEchoMessageType(const Params& p);
  Json addEchoMessage(const Params& p);
  Json addVideoAccuseInit(const Params& p);
  Json addCommentAccuseInit(const Params& p);
  Json addVideoAccuse(const Params& p);
  Json addCommentAccuse(const Params& p);
  Json queryAreaList(const Params& p);
  // appConcernAction
  Json addConcern(const Params& p);
  Json deleteConcern(const Params& p);
  Json queryConcern(const Params& p);
  Json queryConcernByMutual(const Params& p);
  Json queryAitList(const Params& p);
  // infoApi
  Json queryNewInfo(const Params& p);
  Json queryCommentInfo(const Params& p);
  Json queryPraiseInfo(const Params& p);
  Json queryAitInfo(const Params& p);
  Json delNewInfo(const Params& p);
  Json querySysInfo(const Params& p);

  struct VideoInfo {
    std::int64_t id = 0;
    std::int64_t author = 0;
    std::int64_t typeId = 0;
    bool isPublic = true;
    std::string nontag;
  };

  // Takes the hot ranking of a type for one reader now; returns the snapshot's id.
  std::int64_t rankHot(const std::string& reader, std::int64_t type);
  bool userExists(std::int64_t id) const;
  std::int64_t user(std::int64_t id) const;      // refuses an unknown user
  std::int64_t signedIn(const Params& p) const;  // the acting `user_id`, which must exist
  std::int64_t viewer(const Params& p, const std::string& key = "user_id") const;  // optional; 0 for none
  VideoInfo video(std::int64_t id, std::int64_t viewer) const;  // refuses unknown and others' private videos
  bool follows(std::int64_t user, std::int64_t guest) const;
  void checkPhoneCode(const std::string& phone, const std::string& code);
  std::string password(const Params& p) const;
  // The JPEG part "img", stored as an avatar; its address under the server.
  std::string jpegUpload(const Params& p, std::size_t maxBytes);

  template <class... A>
  Json videoPage(const std::string& whereOrder, std::int64_t viewer, std::int64_t page,
                 const A&... args) const;
  Json commentPage(std::int64_t videoId, std::int64_t viewer, std::int64_t page) const;
  Json userPage(const char* fromWhere, std::int64_t viewer, std::int64_t owner, std::int64_t page) const;
  Json noticePage(const char* kinds, std::int64_t user, std::int64_t page, int shape);
  Json reasons(int kind) const;
  Json ok() const;

  Context ctx_;
  sql::Db& db_;
  std::map<std::string, Operation> ops_;
};

}  // namespace devserver
