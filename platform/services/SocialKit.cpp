#include "platform/services/SocialKit.h"

#include <memory>

#include "platform/base/RunLoop.h"

namespace services {

namespace {
std::unique_ptr<SocialKit>& slot() {
  static std::unique_ptr<SocialKit> k;
  return k;
}
int idx(SocialPlatform p) { return static_cast<int>(p); }
}  // namespace

const char* socialPlatformName(SocialPlatform p) {
  switch (p) {
    case SocialPlatform::WechatTimeline:
      return "wxtimeline";
    case SocialPlatform::WechatSession:
      return "wxsession";
    case SocialPlatform::Sina:
      return "sina";
    case SocialPlatform::Qzone:
      return "qzone";
    case SocialPlatform::QQ:
      return "qq";
  }
  return "";
}

SocialKit& SocialKit::shared() {
  if (!slot()) slot() = std::make_unique<SocialKit>();
  return *slot();
}

void SocialKit::reset() { slot() = std::make_unique<SocialKit>(); }

void SocialKit::setAppKey(const std::string& key) {
  appKey_ = key;
  configLog_.push_back("appKey");
}
void SocialKit::setWXAppId(const std::string&, const std::string&, const std::string&) {
  configLog_.push_back("wechat");
}
void SocialKit::setQQAppId(const std::string&, const std::string&, const std::string&) {
  configLog_.push_back("qq");
}
void SocialKit::openNewSinaSSO(const std::string&, const std::string&, const std::string&) {
  configLog_.push_back("sina");
}

bool SocialKit::handleOpenURL(const std::string& url) {
  handedURLs_.push_back(url);
  return acceptsURL ? acceptsURL(url) : false;
}

void SocialKit::setShareTitle(SocialPlatform p, const std::string& title) { titles_[idx(p)] = title; }
void SocialKit::setShareURL(SocialPlatform p, const std::string& url) { urls_[idx(p)] = url; }

void SocialKit::postShare(SocialPlatform p, const std::string& content, const gfx::ImageRef& image,
                          ui::ViewController* presenter, Completion completion) {
  const bool qq = p == SocialPlatform::QQ || p == SocialPlatform::Qzone;
  shares_.push_back({p, content, titles_[idx(p)], urls_[idx(p)], qq ? qqMessageType_ : 0, image != nullptr});
  if (confirmShare) {
    // The completion runs once, on the main loop, whatever the sheet does.
    auto once = std::make_shared<Completion>(std::move(completion));
    confirmShare(shares_.back(), presenter, [once](int code) {
      if (!*once) return;
      auto c = std::move(*once);
      *once = nullptr;
      base::RunLoop::main().post([c, code] { c(SocialResponse{code}); });
    });
    return;
  }
  int code = nextShareResponseCode;
  if (completion) base::RunLoop::main().post([completion, code] { completion(SocialResponse{code}); });
}

void SocialKit::login(SocialPlatform p, ui::ViewController*, Completion completion) {
  ++loginCount_;
  int code = nextLoginResponseCode;
  if (code == 200) accounts_[idx(p)] = nextLoginAccount;
  if (completion) base::RunLoop::main().post([completion, code] { completion(SocialResponse{code}); });
}

std::optional<SocialAccount> SocialKit::account(SocialPlatform p) const { return accounts_[idx(p)]; }

}  // namespace services
