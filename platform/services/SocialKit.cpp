/*
 * Records what callers configure, share and sign in with, and answers each share or sign-in with a
 * response code through a completion posted to the main loop. The one kit lives in a
 * function-local slot: shared() makes it on first use, and reset() replaces it, which destroys the
 * old kit. Titles, URLs and accounts are held in five-slot arrays indexed by the platform's enum
 * value. A share either goes to confirmShare, whose answer is passed on at most once, or is
 * answered at once with nextShareResponseCode. A sign-in either shows an action sheet or is
 * answered at once with nextLoginResponseCode.
 */
#include "platform/services/SocialKit.h"

#include <memory>

#include "platform/base/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ViewController.h"

namespace services {

namespace {
std::unique_ptr<SocialKit>& socialKitSlot() {
  static std::unique_ptr<SocialKit> k;
  return k;
}
// The enum runs from WechatTimeline as 0 to QQ as 4, so the result always fits the five-slot
// arrays.
int idx(SocialPlatform p) { return static_cast<int>(p); }
// Both WeChat platforms share one title, and so do QQ and Qzone.
const char* platformTitle(SocialPlatform p) {
  switch (p) {
    case SocialPlatform::WechatTimeline:
    case SocialPlatform::WechatSession:
      return "微信";
    case SocialPlatform::Sina:
      return "微博";
    case SocialPlatform::Qzone:
    case SocialPlatform::QQ:
      return "QQ";
  }
  return "";
}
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
  if (!socialKitSlot()) socialKitSlot() = std::make_unique<SocialKit>();
  return *socialKitSlot();
}

// Every recorded list, account and scripted code goes back to its default.
void SocialKit::reset() { socialKitSlot() = std::make_unique<SocialKit>(); }

void SocialKit::setAppKey(const std::string& key) {
  appKey_ = key;
  // Only the app key is stored; the other setters log a name and drop their arguments.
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
  // When no acceptsURL is set, every URL is refused but still recorded.
  return acceptsURL ? acceptsURL(url) : false;
}

void SocialKit::setShareTitle(SocialPlatform p, const std::string& title) { titles_[idx(p)] = title; }
void SocialKit::setShareURL(SocialPlatform p, const std::string& url) { urls_[idx(p)] = url; }

void SocialKit::postShare(SocialPlatform p, const std::string& content, const gfx::ImageRef& image,
                          ui::ViewController* presenter, Completion completion) {
  const bool qq = p == SocialPlatform::QQ || p == SocialPlatform::Qzone;
  // The share is recorded before any answer, so shares() lists cancelled and unanswered ones too;
  // only QQ and Qzone carry the message type.
  shares_.push_back({p, content, titles_[idx(p)], urls_[idx(p)], qq ? qqMessageType_ : 0, image != nullptr});
  if (confirmShare) {
    // The completion runs once, on the main loop, whatever the sheet does.
    auto once = std::make_shared<Completion>(std::move(completion));
    // Moving the completion out and clearing it makes any later answer do nothing.
    confirmShare(shares_.back(), presenter, [once](int code) {
      if (!*once) return;
      auto c = std::move(*once);
      *once = nullptr;
      base::RunLoop::main().post([c, code] { c(SocialResponse{code}); });
    });
    return;
  }
  // The code is read now, so changing nextShareResponseCode afterwards does not alter this answer.
  int code = nextShareResponseCode;
  if (completion) base::RunLoop::main().post([completion, code] { completion(SocialResponse{code}); });
}

void SocialKit::login(SocialPlatform p, ui::ViewController* presenter, Completion completion) {
  ++loginCount_;
  if (asksInSheet && presenter) {
    auto sheet = std::make_shared<ui::ActionSheet>("使用" + std::string(platformTitle(p)) + "账号登录",
                                                   std::weak_ptr<ui::ActionSheetDelegate>(), "取消", "",
                                                   std::vector<std::string>{"授权"});
    const int authorise = sheet->firstOtherButtonIndex();
    // The process's kit, looked up again: a test may have replaced it while the sheet showed.
    sheet->onButton = [p, authorise, completion](int index) {
      // Any index other than 授权 gets kCancelledCode, and the stored account is then left
      // unchanged.
      const int code = index == authorise ? 200 : kCancelledCode;
      auto& kit = shared();
      if (code == 200) kit.accounts_[idx(p)] = kit.nextLoginAccount;
      if (completion) base::RunLoop::main().post([completion, code] { completion(SocialResponse{code}); });
    };
    sheet->showInView(*presenter->view());
    return;
  }
  int code = nextLoginResponseCode;
  // A code other than 200 keeps whatever account an earlier sign-in stored.
  if (code == 200) accounts_[idx(p)] = nextLoginAccount;
  if (completion) base::RunLoop::main().post([completion, code] { completion(SocialResponse{code}); });
}

std::optional<SocialAccount> SocialKit::account(SocialPlatform p) const { return accounts_[idx(p)]; }

}  // namespace services
