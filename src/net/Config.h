#pragma once
// The app's settings: server addresses, the analytics address and token, the social kit's platform
// credentials and the store lookup. Each has a built-in default, may be set in the settings file and is
// overridden by its environment variable. Secrets are never printed (Settings masks them).

#include <string>

namespace velmor::config {

// Declares the app's settings with base::Settings. Every accessor calls it; repeated calls are cheap.
void declare();

// API server root, e.g. "http://127.0.0.1:8080" (VELMOR_API); no trailing slash.
std::string apiServer();
// Host of the share page and root address given to the QQ and Weibo platforms (VELMOR_SHARE_HOST).
std::string shareHost();
// Analytics service root (VELMOR_ANALYTICS) and its access token (VELMOR_ANALYTICS_TOKEN, secret).
std::string analyticsServer();
std::string analyticsToken();
// Collection address (path "/sa", query "token") and visual-tracking configuration address.
std::string analyticsCollectURL();
std::string analyticsConfigURL();

// Social kit application key and the platforms' credentials.
std::string socialAppKey();
std::string wechatAppId();
std::string wechatAppSecret();  // secret
std::string qqAppId();
std::string qqAppKey();  // secret
std::string weiboAppKey();
std::string weiboAppSecret();  // secret
// The redirect page given to the WeChat platform (a page of the kit's own).
std::string socialRedirectURL();

// Store lookup service address (VELMOR_STORE) and the app's store identifier.
std::string storeLookup();
std::string appStoreId();

// The folder of pictures that stands for the photo library on a desktop (VELMOR_PHOTO_LIBRARY;
// default: the sample pictures among the resources).
std::string photoLibraryFolder();
// The account the social kit's desktop sign-in answers with (VELMOR_WECHAT_DEV_UID, and
// VELMOR_WECHAT_DEV_TOKEN, secret).
std::string wechatDevAccountId();
std::string wechatDevAccessToken();

}  // namespace velmor::config
