#pragma once
// The user-default keys the app reads and writes; all values are text.

namespace velmor::defaults {

// The signed-in user's id; "" after log-out (see isLoggedIn).
inline constexpr const char* user_id = "user_id";
// Profile values of the signed-in user shown by the drawer header.
inline constexpr const char* user_avatar = "user_avatar";
inline constexpr const char* nick_name = "nick_name";
inline constexpr const char* praise_num = "praise_num";
inline constexpr const char* video_num = "video_num";
inline constexpr const char* attention_num = "attention_num";
inline constexpr const char* followed_num = "followed_num";
// "0" when there is nothing new.
inline constexpr const char* newInfo = "newInfo";
inline constexpr const char* age = "age";
inline constexpr const char* signature = "signature";
// Files of the video just recorded, read by the publish screen.
inline constexpr const char* videoPath = "videoPath";
inline constexpr const char* thumbnailPath = "thumbnailPath";
// Token the recording kit's storage expects in uploaded file addresses.
inline constexpr const char* accessToken = "accessToken";
// "1" / "0": whether the viewer follows the user whose page is open.
inline constexpr const char* is_concern = "is_concern";
// What belongs to the signed-in user: emptied when someone signs in or out, so nothing of the
// previous account shows until the new one's values are fetched or saved.
inline constexpr const char* perUserKeys[] = {user_avatar,  nick_name,    praise_num, video_num, attention_num,
                                              followed_num, newInfo,      age,        signature, is_concern};
// "1" while a rich-text span is touched, "" when the touch ends.
inline constexpr const char* click_title = "click_title";

}  // namespace velmor::defaults
