// A reply body through the reply convention into every model.
#include <string>

#include "fuzz/targets/Targets.h"
#include "platform/base/Value.h"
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

}  // namespace

int fuzz_reply(const uint8_t* data, size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  auto root = velmor::parseReplyObject(body);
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
