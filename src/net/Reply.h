#pragma once
// The reply pattern every screen's reply block follows, written once:
//   1. hide the screen's loading hint;
//   2. no data: error toast "数据加载失败", stop;
//   3. parse the body; a body that is not a JSON object is a failure (toast "数据加载失败");
//   4. success when `status` formatted as "%@" is "1" (the number 1 and the text "1" both pass);
//   5. success: onSuccess(the reply object); failure: error toast with `msg`.
// ReplyOptions names the exceptions some screens make.
//
//   NetworkRequest::postWithURL(url, params, [self](auto* error, const auto& data) {
//     if (!handleReply(*self, error, data, [&](const base::Json& root) { ... })) pager.failed(r);
//   });

#include <functional>
#include <optional>
#include <string>

#include "platform/base/Value.h"
#include "platform/ui/ViewController.h"
#include "src/net/NetworkRequest.h"

namespace velmor {

// The text shown when no reply (or no readable reply) came back.
inline constexpr const char* kLoadFailedText = "数据加载失败";

struct ReplyOptions {
  enum class Hide { Always, OnlyWithoutData, Never };
  Hide hide = Hide::Always;
  bool testStatus = true;
  bool silentWithoutData = false;          // no toast when no data came back
  bool silentOnFailure = false;            // no toast when the reply is refused or unreadable
  std::optional<std::string> failureText;  // shown instead of `msg` when the reply is refused
  bool failureAsNotice = false;            // the refusal shows as the short notice, not the toast

  // Chainable names for the exceptions: ReplyOptions().keepHint().silent()
  ReplyOptions& keepHint() { return hide = Hide::Never, *this; }
  ReplyOptions& hideOnlyWithoutData() { return hide = Hide::OnlyWithoutData, *this; }
  ReplyOptions& noStatusTest() { return testStatus = false, *this; }
  ReplyOptions& quietOnFailure() { return silentOnFailure = true, *this; }
  ReplyOptions& silent() { return silentWithoutData = silentOnFailure = true, *this; }
  ReplyOptions& fixedFailureText(std::string text) { return failureText = std::move(text), *this; }
  ReplyOptions& fixedFailureNotice(std::string text) {
    failureText = std::move(text);
    failureAsNotice = true;
    return *this;
  }
};

// The success test on a reply object: `status` as "%@" equals "1".
bool statusIsSuccess(const base::Json& root);

// The reply object of the bytes, or std::nullopt when they are not a JSON object.
std::optional<base::Json> parseReplyObject(const std::string& data);

// Runs the reply pattern; true when onSuccess ran.
bool handleReply(ui::ViewController& vc, const RequestError* error, const std::optional<std::string>& data,
                 const std::function<void(const base::Json& root)>& onSuccess,
                 const ReplyOptions& options = {});

}  // namespace velmor
