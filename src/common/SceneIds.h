#pragma once
// The storyboards and their scenes by name, so that a misspelt one is a build error, not a blank
// screen at run time.

namespace velmor {

namespace storyboard {
inline constexpr char kMain[] = "Main";
inline constexpr char kMine[] = "Mine";
}  // namespace storyboard

namespace scene {
// On the Main storyboard.
inline constexpr char kComplaint[] = "complaint";
inline constexpr char kHome[] = "home";
inline constexpr char kMain[] = "main";
inline constexpr char kMoreMusic[] = "moreMusic";
inline constexpr char kPlayer[] = "player";
inline constexpr char kPublish[] = "Publish";
// On the Mine storyboard.
inline constexpr char kAddDate[] = "AddDate";
inline constexpr char kAge[] = "Age";
inline constexpr char kCare[] = "Care";
inline constexpr char kComment[] = "Comment";
inline constexpr char kFans[] = "Fans";
inline constexpr char kFeedback[] = "Feedback";
inline constexpr char kFindfriend[] = "Findfriend";
inline constexpr char kFriendCare[] = "FriendCare";
inline constexpr char kFriendDate[] = "FriendDate";
inline constexpr char kFriendPage[] = "FriendPage";
inline constexpr char kKidney[] = "Kidney";
inline constexpr char kLogin[] = "Login";
inline constexpr char kMark[] = "Mark";
inline constexpr char kMyDate[] = "MyDate";
inline constexpr char kMyVideo[] = "MyVideo";
inline constexpr char kNick[] = "Nick";
inline constexpr char kPraise[] = "Praise";
inline constexpr char kRegister[] = "Register";
inline constexpr char kSearch[] = "search";
inline constexpr char kSetter[] = "Setter";
inline constexpr char kSystemNotes[] = "SystemNotes";
inline constexpr char kUsageDetail[] = "UsageDetail";
inline constexpr char kUsageMethods[] = "UsageMethods";
}  // namespace scene

}  // namespace velmor
