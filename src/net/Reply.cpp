/*
 * Implements the reply pattern. parseReplyObject trims and parses the body, and statusIsSuccess
 * compares `status` as text. handleReply hides the hint as the options say, then stops with false
 * at the first stage that fails (no data, no object, refused status), or runs onSuccess and
 * returns true.
 */
#include "src/net/Reply.h"

#include "src/model/Description.h"
#include "src/ui/HUD.h"

namespace velmor {

bool statusIsSuccess(const base::Json& root) {
  // Compared through description(), so the number 1 and the text "1" both give "1" and pass.
  return base::valueAt(root, "status").description() == "1";
}

std::optional<base::Json> parseReplyObject(const std::string& data) {
  // A description is read no further than any screen shows it.
  const auto cut = withLongDescriptionsCut(data);
  // The trimmed copy is used only when withLongDescriptionsCut returned one; otherwise the
  // original bytes are parsed.
  base::Json root = base::parseJson(cut ? *cut : data);
  if (!root.is_object()) return std::nullopt;
  return root;
}

bool handleReply(ui::ViewController& vc, const RequestError*, const std::optional<std::string>& data,
                 const std::function<void(const base::Json& root)>& onSuccess, const ReplyOptions& options) {
  // With OnlyWithoutData, the hint stays up when data arrived, even if that reply is then refused.
  if (options.hide == ReplyOptions::Hide::Always ||
      (options.hide == ReplyOptions::Hide::OnlyWithoutData && !data)) {
    hideHud(vc);
  }
  if (!data) {
    if (!options.silentWithoutData) showErrorHint(vc, kLoadFailedText);
    return false;
  }
  auto showFailure = [&](const std::string& text) {
    if (options.silentOnFailure) return;
    if (options.failureAsNotice) {
      showHint(vc, text);
    } else {
      showErrorHint(vc, text);
    }
  };
  auto root = parseReplyObject(*data);
  if (!root) {
    showFailure(options.failureText.value_or(kLoadFailedText));
    return false;
  }
  if (options.testStatus && !statusIsSuccess(*root)) {
    // failureText, when set, wins over the server's `msg`. Without it, the `msg` text is shown
    // even when empty.
    showFailure(options.failureText.value_or(base::valueAt(*root, "msg").text()));
    return false;
  }
  if (onSuccess) onSuccess(*root);
  return true;
}

}  // namespace velmor
