// Emoji in the hot cards' descriptions: while the list's pages arrive and a finger scrolls it, the emoji
// table and pictures are read off the main thread, and every card shows its emoji once it is in.
#include <set>
#include <string>

#include "platform/graphics/RecordingContext.h"
#include "src/feed/HotCell.h"
#include "src/feed/HotCollectionViewCell.h"
#include "src/feed/HotFeed.h"
#include "src/richtext/CTTextDisplayView.h"
#include "src/richtext/CTTextEmojiUtil.h"
#include "support/OffMainThreadFiles.h"
#include "support/Pull.h"
#include "tests/src/feed/home_fixture.h"

namespace velmor::testing {
namespace {

// Codes of the shipped table and their pictures.
const std::pair<const char*, const char*> kCodes[] = {
    {"[微笑]", "smile"},     {"[大笑]", "laugh"},   {"[哈哈]", "haha"},  {"[害羞]", "shy"},
    {"[可爱]", "cute"},      {"[调皮]", "naughty"}, {"[眨眼]", "wink"},  {"[亲亲]", "kiss"},
    {"[色]", "love"},        {"[得意]", "proud"},   {"[酷]", "cool"},    {"[惊讶]", "surprise"},
    {"[疑问]", "question"},  {"[思考]", "think"},   {"[晕]", "dizzy"},   {"[困]", "sleepy"},
    {"[睡]", "sleep"},       {"[流汗]", "sweat"},   {"[流泪]", "tears"}, {"[大哭]", "cry"},
    {"[委屈]", "aggrieved"}, {"[生气]", "angry"},   {"[发怒]", "rage"},  {"[鄙视]", "scorn"},
};

class HotEmojiTest : public HomeFixture {
 protected:
  // Cards `first`.. with one emoji each, of kCodes[code(i)].
  template <class Code>
  static base::Json cards(int n, int first, Code code) {
    base::Json list = base::Json::array();
    for (int i = 0; i < n; ++i) {
      const int id = first + i;
      list.push_back({{"video_id", id},
                      {"video_url", "http://media.example/v" + std::to_string(id) + ".mp4"},
                      {"video_cover", ""},
                      {"video_describe", std::string("好看") + kCodes[code(i)].first},
                      {"create_time", 0},
                      {"play_nums", 1},
                      {"author_id", 500 + id},
                      {"author_name", "作者"},
                      {"author_avatar", ""},
                      {"cover_width", 400},
                      {"cover_hieght", 300}});
    }
    return list;
  }
  void answerHot(long page, const base::Json& list) {
    auto i = server->findPending("hotList");
    ASSERT_TRUE(i.has_value());
    ASSERT_EQ(server->request(*i).field("page_no"), std::to_string(page));
    ASSERT_TRUE(server->respondJson(*i, {{"status", 1}, {"video_list", list}}));
    advance(0.5);
  }
  ui::CollectionView& list() {
    auto cell = std::dynamic_pointer_cast<HotCell>(home->hotFeed->tableView->cellForRowAtIndexPath({0, 0}));
    EXPECT_NE(cell, nullptr);
    return *cell->collection;
  }

  // One frame of the window's cards, as the renderer draws it: for each description on screen, the
  // emoji picture it should show and whether it drew it.
  struct Card {
    std::string picture;
    bool drawn = false;
    std::shared_ptr<CTTextDisplayView> view;
    uint64_t generation = 0;  // the view's display generation when drawn
  };
  std::vector<Card> drawFrame() {
    std::vector<Card> out;
    window->layoutIfNeeded();
    for (auto* card : window->descendants<HotCollectionViewCell>()) {
      if (!card->isVisibleOnScreen() ||
          !card->convertRectToView(card->bounds(), nullptr).intersects(window->bounds()))
        continue;
      auto text = card->textView();
      const std::string description = text->text().value_or("");
      Card c{"", false, text, text->displayGeneration()};
      for (const auto& [code, picture] : kCodes) {
        if (description.find(code) != std::string::npos) c.picture = std::string("F:") + picture;
      }
      gfx::RecordingContext ctx;
      text->drawRect(ctx, text->bounds());
      for (const auto* image : ctx.commands(gfx::DrawCommand::Kind::DrawImage)) {
        if (image->imageName == c.picture) c.drawn = true;
      }
      out.push_back(c);
    }
    return out;
  }
  // Waits for the pictures asked for; the cards whose pictures came are drawn again.
  void waitForEmoji() {
    ASSERT_TRUE(loop().runUntil([] { return CTTextEmojiUtil::shareInstance().pendingImages() == 0; }, 10));
    runUntilIdle();
  }
  // Every card on screen draws its emoji, once they are in; those in memory before draw at once.
  void expectEmojiShown(const char* where) {
    SCOPED_TRACE(where);
    const auto first = drawFrame();
    ASSERT_FALSE(first.empty());
    for (const auto& c : first) {
      ASSERT_FALSE(c.picture.empty());
      EXPECT_EQ(c.drawn, shown.count(c.picture) > 0) << c.picture;
    }
    waitForEmoji();
    // A card left blank is told to draw again.
    for (const auto& c : first) {
      if (!c.drawn) EXPECT_GT(c.view->displayGeneration(), c.generation) << c.picture;
    }
    for (const auto& c : drawFrame()) {
      EXPECT_TRUE(c.drawn) << c.picture;
      shown.insert(c.picture);
    }
  }
  std::set<std::string> shown;  // pictures drawn so far
};

TEST_F(HotEmojiTest, TheListArrivesScrollsAndGrowsWithItsEmojiReadOffTheMainThread) {
  testsupport::OffMainThreadReads reads(CTTextEmojiUtil::resourceFolder());
  CTTextEmojiUtil::resetShared();  // nothing of the emoji in memory
  signIn("7");
  launch();
  // The launch has the table read before any page arrives.
  EXPECT_TRUE(loop().runUntil([&] { return reads.reads() > 0; }, 10));
  answerTypes({11});
  answerHot(1, cards(10, 100, [](int i) { return i; }));
  expectEmojiShown("first page");
  const int afterFirst = reads.reads();

  ASSERT_TRUE(testsupport::scrollToEnd(touch(), list()));
  expectEmojiShown("scrolled to its end");
  EXPECT_GT(reads.reads(), afterFirst);

  // A page of cards with new emoji and with the first card's, already in memory.
  ASSERT_TRUE(testsupport::pullUp(touch(), list()));
  answerHot(2, cards(10, 200, [](int i) { return i % 2 ? 0 : 10 + i; }));
  ASSERT_TRUE(testsupport::scrollToEnd(touch(), list()));
  expectEmojiShown("second page");
  EXPECT_EQ(home->hotFeed->collectionArr.size(), 20u);

  // Scrolled back up: every picture is in memory, nothing is read again.
  const int reread = reads.reads();
  ASSERT_TRUE(testsupport::scrollToStart(touch(), list()));
  expectEmojiShown("back at the start");
  EXPECT_EQ(reads.reads(), reread);
}

}  // namespace
}  // namespace velmor::testing
