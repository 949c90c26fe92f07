// A reply body through the reply convention into every model, and through the quick list reader, which
// must agree with the general way on every reply it vouches for.
#include <string>

#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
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

}  // namespace

int fuzz_reply(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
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
