#pragma once
// The social sharing and sign-in kit. This machine reaches no social platform, so the kit is a
// stand-in: it records configuration, shares and sign-ins, and answers with scripted results that
// tests (and the desktop shell) set.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace ui {
class ViewController;
}

namespace services {

enum class SocialPlatform { WechatTimeline, WechatSession, Sina, Qzone, QQ };
const char* socialPlatformName(SocialPlatform p);

struct SocialResponse {
  int responseCode = 0;  // 200 means success
};

struct SocialAccount {
  std::string usid;
  std::string accessToken;
  std::string userName;
  std::string iconURL;
  std::string unionId;
};

struct SocialShare {
  SocialPlatform platform;
  std::string content;
  std::string title;
  std::string url;
  int qqMessageType = 0;
  bool hasImage = false;
};

class SocialKit {
 public:
  using Completion = std::function<void(const SocialResponse&)>;

  static SocialKit& shared();
  static void reset();

  // Configuration (recorded; credentials are kept in memory only and never logged).
  void setAppKey(const std::string& key);
  void setWXAppId(const std::string& appId, const std::string& appSecret, const std::string& url);
  void setQQAppId(const std::string& appId, const std::string& appKey, const std::string& url);
  void openNewSinaSSO(const std::string& appKey, const std::string& secret, const std::string& redirectURL);
  // What was configured, with secrets left out: e.g. "appKey", "wechat", "qq", "sina".
  const std::vector<std::string>& configurationLog() const { return configLog_; }

  // Incoming URL hand-off: the kit's answer (scripted: `acceptsURL`).
  bool handleOpenURL(const std::string& url);
  std::function<bool(const std::string&)> acceptsURL;
  const std::vector<std::string>& handedURLs() const { return handedURLs_; }

  // Per-platform share settings, kept until the next share.
  void setShareTitle(SocialPlatform p, const std::string& title);
  void setShareURL(SocialPlatform p, const std::string& url);
  void setQQMessageType(int type) { qqMessageType_ = type; }

  // Posts a share; the completion runs once on the main loop with the scripted response code.
  void postShare(SocialPlatform p, const std::string& content, const gfx::ImageRef& image,
                 ui::ViewController* presenter, Completion completion);
  const std::vector<SocialShare>& shares() const { return shares_; }
  int nextShareResponseCode = 200;
  // Asks a person whether the share goes out (the desktop window's send/cancel sheet); `answer` gets
  // the response code, 200 for sent. Empty: nextShareResponseCode answers at once.
  std::function<void(const SocialShare&, ui::ViewController* presenter, std::function<void(int code)> answer)>
      confirmShare;
  // The code a share or sign-in that the person cancelled gets.
  static constexpr int kCancelledCode = 2009;

  // Sign-in with a platform; on 200 the account becomes available through account().
  void login(SocialPlatform p, ui::ViewController* presenter, Completion completion);
  std::optional<SocialAccount> account(SocialPlatform p) const;
  int nextLoginResponseCode = 200;
  SocialAccount nextLoginAccount;
  // In the desktop window sign-in asks the person instead: a sheet of the kit's own over the
  // presenter's view, "授权" answering 200 with nextLoginAccount and "取消" answering kCancelledCode.
  bool asksInSheet = false;
  int loginCount() const { return loginCount_; }

 private:
  std::string appKey_;
  std::vector<std::string> configLog_;
  std::vector<std::string> handedURLs_;
  std::string titles_[5], urls_[5];
  int qqMessageType_ = 0;
  std::vector<SocialShare> shares_;
  std::optional<SocialAccount> accounts_[5];
  int loginCount_ = 0;
};

}  // namespace services
