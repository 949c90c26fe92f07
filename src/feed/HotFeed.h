#pragma once
// The hot page of the home screen: the video types, a pager with one waterfall page per type, the
// current type's loaded pages and a cache of every type's first page.
//
// Page i shows the type at position i of `type_list`: the current type (`type_id`) shows all its
// loaded pages (`collectionArr`), any other type its cached first page (`allData_dic`). A reply is
// applied to the type and page it was asked for: the reply to the newest first-page request of a type,
// asked for the user still signed in, renews its type's cache, and only a reply the current type still
// waits for changes `collectionArr`.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Value.h"
#include "platform/ui/TableView.h"
#include "src/feed/HotCell.h"
#include "src/model/Models.h"
#include "src/net/NetworkRequest.h"
#include "src/net/Paging.h"

namespace velmor {

// An entry of the type list: its tab title and its id.
struct HotType {
  std::string week_cover;
  long video_id = 0;
};

// What the hot page asks of the screen it lives on.
class HotFeedHost {
 public:
  virtual ~HotFeedHost() = default;
  // The screen: its view carries the loading hint, its stack takes the pages a card opens.
  virtual ui::ViewController& hotFeedScreen() = 0;
  // The type list has arrived.
  virtual void hotFeedDidLoadTypes() = 0;
  // The pager moved; `position` is its offset in pages (a fraction).
  virtual void hotFeedPagerDidScroll(double position) = 0;
  // A span of a card's description was tapped.
  virtual void subjectcell(const CTTextTapInfo& obj) = 0;
};

class HotFeed : public ui::TableViewDataSource,
                public ui::TableViewDelegate,
                public hotcellDelegate,
                public std::enable_shared_from_this<HotFeed> {
 public:
  // The host owns the feed and outlives it; replies still out hold the feed only weakly.
  explicit HotFeed(HotFeedHost& host) : host_(&host) {}

  // Puts `myview` and the pager (centred on it, turned a quarter turn) on `hostView`.
  void build(ui::View& hostView);

  // Asks for the type list once; the caller shows the loading hint.
  void requestData_type();
  // Asks for page r of the current type.
  void requestData_hot(const PageRequest& r);
  // Another user signed in (or out) while the screen was away: the cached pages carry the previous
  // user's follow flags, so they go, and the current type's first page is asked for again.
  void userChanged();
  // A tab: the pager moves to page `index` and that type becomes current.
  void selectType(size_t index);

  // What page `row` shows.
  const HotList& listForRow(size_t row) const;
  // The page number of the last request of the current type (1 after every type switch).
  long hotPage_no() const { return hotPager_.page_no(); }

  static std::string cacheKey(long typeId) { return std::to_string(typeId); }
  // The entries of a typeList reply; anything but a list gives none.
  static std::vector<HotType> mapTypeList(const base::Json& reply);
  // The cards of a hotList reply.
  static std::vector<HotModel> mapHotList(const base::Json& reply);
  // The cards of a successful hotList reply read straight from its bytes; nullopt when the reply needs
  // the general way (handleReply and mapHotList).
  static std::optional<std::vector<HotModel>> readHotList(std::string_view bytes);

  // Pager
  int numberOfRowsInSection(ui::TableView&, int) override;
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& tv,
                                                           const ui::IndexPath& ip) override;
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  void scrollViewDidScroll(ui::ScrollView& sv) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

  // hotcellDelegate
  void clickhotindex(HotCell& cell, long code) override;
  void subjectcell(const CTTextTapInfo& obj) override;

  std::shared_ptr<ui::View> myview;
  std::shared_ptr<ui::TableView> tableView;  // the pager, tag 1

  std::vector<HotType> type_list;
  long type_id = 1;
  HotList collectionArr;
  std::map<std::string, HotList> allData_dic;

 private:
  // The type at `index` becomes current: its cache at once, or page 1 from the server.
  void switchToType(size_t index);
  // What a first-page request needs to be allowed to renew its type's cache.
  struct CacheTicket {
    uint64_t serial = 0;  // 0: not a first page
    uint64_t userEpoch = 0;
  };
  bool mayWriteCache(long typeId, const CacheTicket& ticket) const;
  // `cards`: what the reply's bytes were read into on their way in (readHotList, on the transfer's
  // thread); none when no bytes came or they need the general way.
  void applyHotReply(long typeId, const PageRequest& r, const CacheTicket& ticket, const RequestError* error,
                     const std::optional<std::string>& data, std::optional<std::vector<HotModel>> cards);
  // The cards of a successful reply into the list, the cache and the pages.
  void applyHotCards(long typeId, const PageRequest& r, const CacheTicket& ticket,
                     std::vector<HotModel> items);
  void showLoadingHint();

  HotFeedHost* host_;
  Pager hotPager_;
  uint64_t firstPageSerial_ = 0;
  std::map<long, uint64_t> newestFirstPage_;  // type id -> serial of its newest first-page request
  uint64_t userEpoch_ = 0;                    // counts user changes
  // Where each type's page was left (by type id); a type not here opens at the top.
  std::map<long, gfx::Point> pageOffsets_;
  // Types whose last pull-up came back empty: their footer says there is no more.
  std::set<long> exhaustedTypes_;
};

}  // namespace velmor
