// A reply body through the reply convention into every model, and through the quick list reader, which
// must agree with the general way on every reply it vouches for.
#include <algorithm>
#include <span>
#include <string>
#include <string_view>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "platform/base/JsonCut.h"
#include "platform/base/Value.h"
#include "src/model/ListReader.h"
#include "src/model/ModelMapper.h"
#include "src/model/Models.h"
#include "src/net/Reply.h"

namespace {

template <class M>
void mapAll(const base::Json& root) {
  // Where screens take their lists and single models from.
  for (const char* key :
       {"video_list", "type_list", "comment_list", "list", "week_top", "month_top", "map", "user", "data"}) {
    velmor::mapListAt<M>(root, key);
    M::fromJson(base::Value::at(root, key).json());
  }
  M::fromJson(root);
  velmor::mapList<M>(root);
}

bool sameCards(const std::vector<velmor::HotModel>& a, const std::vector<velmor::HotModel>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    for (auto member :
         {&velmor::HotModel::video_id, &velmor::HotModel::video_url, &velmor::HotModel::video_cover,
          &velmor::HotModel::video_describe, &velmor::HotModel::create_time, &velmor::HotModel::play_nums,
          &velmor::HotModel::author_id, &velmor::HotModel::author_name, &velmor::HotModel::author_avatar,
          &velmor::HotModel::is_concern, &velmor::HotModel::cover_width, &velmor::HotModel::cover_hieght}) {
      if (a[i].*member != b[i].*member) return false;
    }
  }
  return true;
}

// `part` is `whole` but for the texts under `keys`, each of which may be cut to a prefix of its own.
bool sameButCut(const base::Json& whole, const base::Json& part, std::span<const std::string_view> keys) {
  if (whole.type() != part.type() || whole.size() != part.size()) return false;
  if (whole.is_array()) {
    for (size_t i = 0; i < whole.size(); ++i)
      if (!sameButCut(whole[i], part[i], keys)) return false;
    return true;
  }
  if (!whole.is_object()) return whole == part;
  for (const auto& [key, value] : whole.items()) {
    auto other = part.find(key);
    if (other == part.end()) return false;
    const bool cuttable =
        std::find(keys.begin(), keys.end(), key) != keys.end() && value.is_string() && other->is_string();
    if (cuttable ? !value.get_ref<const std::string&>().starts_with(other->get_ref<const std::string&>())
                 : !sameButCut(value, *other, keys))
      return false;
  }
  return true;
}

}  // namespace

int fuzz_reply(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  // Long texts cut out before parsing (here past a few bytes, so that it happens): whether the bytes
  // parse, and all but those texts, stay as they were.
  static constexpr std::string_view kCutKeys[] = {"video_describe", "video_nontag_desc", "d"};
  if (const auto cut = base::cutLongStrings(body, kCutKeys, 4)) {
    const base::Json whole = base::parseJson(body), part = base::parseJson(*cut);
    fuzzing::check(whole.is_discarded() == part.is_discarded(),
                   "cutting long texts changed whether they parse");
    fuzzing::check(whole.is_discarded() || sameButCut(whole, part, kCutKeys),
                   "cutting long texts changed more than those texts");
  }
  auto root = velmor::parseReplyObject(body);
  const auto quick = velmor::readHotModels(body, "video_list");
  if (quick) {
    fuzzing::check(root && velmor::statusIsSuccess(*root), "the quick reader vouched for a refused reply");
    fuzzing::check(root && sameCards(*quick, velmor::mapListAt<velmor::HotModel>(*root, "video_list")),
                   "the quick reader's cards differ from the general way's");
  }
  if (!root) return 0;
  velmor::statusIsSuccess(*root);
  base::Value::at(*root, "msg").description();
  mapAll<velmor::HotModel>(*root);
  mapAll<velmor::PraiseModel>(*root);
  mapAll<velmor::VideoModel>(*root);
  mapAll<velmor::CommentModel>(*root);
  mapAll<velmor::FindFriendModel>(*root);
  mapAll<velmor::FansModel>(*root);
  mapAll<velmor::MineCommentModel>(*root);
  mapAll<velmor::MineAtModel>(*root);
  mapAll<velmor::SystemNotesModel>(*root);
  mapAll<velmor::TypeModel>(*root);
  return 0;
}
