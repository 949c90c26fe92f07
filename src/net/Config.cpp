/*
 * Declares every app setting once with base::Settings, then reads each one by key on demand. Each
 * table entry gives the key, its environment variable, a built-in default and a last flag set on
 * the entries the header marks secret. The server getters strip trailing slashes, and the two
 * analytics addresses are built on top of the stripped root.
 */
#include "src/net/Config.h"

#include <mutex>

#include "platform/base/Settings.h"

namespace velmor::config {

namespace {

std::string withoutTrailingSlash(std::string s) {
  while (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

// Each lookup runs declare() first, so an accessor called before anything else still finds its key
// declared. The value comes back exactly as Settings holds it.
std::string get(const char* key) {
  declare();
  return base::Settings::shared().get(key);
}

}  // namespace

// std::call_once runs the declaration a single time even when accessors race from several threads;
// later calls only test the flag.
void declare() {
  static std::once_flag once;
  // The photo library default is joined to VELMOR_RESOURCES_DIR at compile time by string-literal
  // concatenation, so that macro must expand to a string literal.
  std::call_once(once, [] {
    base::Settings::shared().declare({
        {"api_server", "VELMOR_API", "http://127.0.0.1:8080", false},
        {"share_host", "VELMOR_SHARE_HOST", "http://127.0.0.1:8080", false},
        {"analytics_server", "VELMOR_ANALYTICS", "http://127.0.0.1:8006", false},
        {"analytics_token", "VELMOR_ANALYTICS_TOKEN", "7c3e91a05bd24f68", true},
        {"social_app_key", "VELMOR_SOCIAL_APP_KEY", "5e0aa57f077e32f1ccaf3e5b", false},
        {"wechat_app_id", "VELMOR_WECHAT_APP_ID", "wx4f7a2c91e03b5d68", false},
        {"wechat_app_secret", "VELMOR_WECHAT_APP_SECRET", "b83f2aba0f9b884fbacb39d681b2e587", true},
        {"qq_app_id", "VELMOR_QQ_APP_ID", "1107342685", false},
        {"qq_app_key", "VELMOR_QQ_APP_KEY", "Tq5Pl5Fg9Um3Cu2L", true},
        {"weibo_app_key", "VELMOR_WEIBO_APP_KEY", "3814095276", false},
        {"weibo_app_secret", "VELMOR_WEIBO_APP_SECRET", "e6733d7d0010b4d85b63d4ecdf495ccf", true},
        {"social_redirect", "VELMOR_SOCIAL_REDIRECT", "http://127.0.0.1:8080/social/callback", false},
        {"store_lookup", "VELMOR_STORE", "http://127.0.0.1:8080/lookup", false},
        {"app_store_id", "VELMOR_APP_STORE_ID", "1093857241", false},
        {"photo_library", "VELMOR_PHOTO_LIBRARY", VELMOR_RESOURCES_DIR "/photos", false},
        {"wechat_dev_uid", "VELMOR_WECHAT_DEV_UID", "wx-dev-0001", false},
        {"wechat_dev_token", "VELMOR_WECHAT_DEV_TOKEN", "9d41c7e2b05a4f38", true},
    });
  });
}

// With the slash stripped, callers can append paths that begin with "/" without doubling it.
std::string apiServer() {
  return withoutTrailingSlash(get("api_server"));
}
std::string shareHost() {
  return withoutTrailingSlash(get("share_host"));
}
std::string analyticsServer() {
  return withoutTrailingSlash(get("analytics_server"));
}
std::string analyticsToken() {
  return get("analytics_token");
}
std::string analyticsCollectURL() {
  return analyticsServer() + "/sa?token=" + analyticsToken();
}
std::string analyticsConfigURL() {
  return analyticsServer() + "/api/vtrack/config/";
}

std::string socialAppKey() {
  return get("social_app_key");
}
std::string wechatAppId() {
  return get("wechat_app_id");
}
std::string wechatAppSecret() {
  return get("wechat_app_secret");
}
std::string qqAppId() {
  return get("qq_app_id");
}
std::string qqAppKey() {
  return get("qq_app_key");
}
std::string weiboAppKey() {
  return get("weibo_app_key");
}
std::string weiboAppSecret() {
  return get("weibo_app_secret");
}

// Unlike the server roots, this address and the store lookup are returned without slash trimming.
std::string socialRedirectURL() {
  return get("social_redirect");
}

std::string storeLookup() {
  return get("store_lookup");
}
std::string appStoreId() {
  return get("app_store_id");
}

std::string photoLibraryFolder() {
  return get("photo_library");
}
std::string wechatDevAccountId() {
  return get("wechat_dev_uid");
}
std::string wechatDevAccessToken() {
  return get("wechat_dev_token");
}

}  // namespace velmor::config
