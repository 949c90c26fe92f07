// Inline playback in a list of rows: play, pause, resume, switching rows, closing when the row leaves,
// the span-tap flag, the header offset and play reports.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/SimulatedEngine.h"
#include "platform/net/ScriptedTransport.h"
#include "platform/ui/Window.h"
#include "src/common/InlinePlayer.h"
#include "src/model/Models.h"
#include "support/Fixture.h"

namespace velmor {
namespace {

// Every row, header included, is this tall, so row r spans y from 200r to 200(r + 1).
constexpr double kRowHeight = 200;

// A table of one header row, then one row per item, then `extraRows` rows with no item.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
  // Set in SetUp; selections and rows leaving the screen are forwarded to it.
  InlinePlayer* player = nullptr;
  std::vector<PraiseModel> items;
  int extraRows = 0;

  int numberOfRowsInSection(ui::TableView&, int) override {
    // With the 8 items set up, rows 1 to 8 hold items 0 to 7, and extraRows adds empty rows after
    // them.
    return static_cast<int>(items.size()) + 1 + extraRows;
  }
  std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath&) override {
    return t.dequeueReusableCell("row");
  }
  double heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return kRowHeight; }
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    player->didSelectRowAtIndexPath(t, ip);
  }
  void didEndDisplayingCell(ui::TableView& t, ui::TableViewCell&, const ui::IndexPath& ip) override {
    player->didEndDisplayingCell(t, ip);
  }
};

class InlinePlayerTest : public testsupport::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Play reports go to this server.
    net::HttpClient::setTransport(server);
    sim = media::SimulatedEngine::install();
    rows->player = &player;
    for (int i = 0; i < 8; ++i) {
      PraiseModel m;
      m.video_id = std::to_string(40 + i);
      m.video_url = "http://v/" + m.video_id + ".mp4";
      rows->items.push_back(m);
    }
    // The table is 600 tall, so rows 0 to 2 are on screen at offset 0.
    ui::Application::shared().setScreenSize({375, 667});
    window = std::make_shared<ui::Window>(ui::Application::shared().screenBounds());
    window->makeKeyAndVisible();
    table = makeTable();
    window->addSubview(table);
    // The arguments give the cover frame, the header offset (row r plays item r - 1) and whether
    // starts are reported; the second table uses offset 0 and no reports.
    player.addTable(table, {cover, 1, true, InlinePlayer::videosOf(rows->items)});
  }
  void TearDown() override {
    player.close();
    window.reset();
    media::Engine::setFactory(nullptr);
    PlatformTest::TearDown();
  }
  std::shared_ptr<ui::TableView> makeTable() {
    auto t = std::make_shared<ui::TableView>(gfx::Rect(0, 0, 375, 600));
    t->registerCell<ui::TableViewCell>("row");
    t->setDataSource(rows);
    t->setDelegate(rows);
    t->layoutIfNeeded();
    return t;
  }
  // A finger on the row (on the player when one lies over it).
  void tap(int row, ui::TableView* in = nullptr) {
    ui::TableView& t = in ? *in : *table;
    // Lays out first so the row's cell exists before it is looked up.
    t.layoutIfNeeded();
    auto cell = t.cellForRowAtIndexPath({0, row});
    ASSERT_NE(cell, nullptr) << row;
    ASSERT_TRUE(touch().tap(cell)) << row;
  }
  // The player views inside the row's cell.
  size_t playersIn(int row) {
    auto cell = table->cellForRowAtIndexPath({0, row});
    // Zero when the row's cell is off screen.
    return cell ? cell->descendants<CDPVideoPlayer>().size() : 0;
  }
  size_t playReports() {
    size_t n = 0;
    for (size_t i = 0; i < server->count(); ++i) {
      // Counts requests whose URL names the play-count operation.
      if (server->request(i).url.find("updateVideoPlayNums") != std::string::npos) ++n;
    }
    return n;
  }

  // The frame a player must take in this table's rows.
  const gfx::Rect cover = InlinePlayer::wideCoverFrame(375);
  std::shared_ptr<net::ScriptedTransport> server = std::make_shared<net::ScriptedTransport>();
  std::shared_ptr<media::SimulatedEngine> sim;
  std::shared_ptr<Rows> rows = std::make_shared<Rows>();
  InlinePlayer player;
  std::shared_ptr<ui::Window> window;
  std::shared_ptr<ui::TableView> table;
};

TEST_F(InlinePlayerTest, TapPlaysPausesResumesAndSwitchesRows) {
  tap(1);
  ASSERT_NE(player.player(), nullptr);
  EXPECT_EQ(player.select_index(), 1);
  EXPECT_TRUE(player.is_player());
  EXPECT_EQ(player.player()->frame(), cover);
  EXPECT_FALSE(player.player()->haveOriginalUI());
  // The player view is placed inside row 1's cell.
  EXPECT_EQ(playersIn(1), 1u);
  ASSERT_EQ(sim->opened().size(), 1u);
  auto first = sim->last();
  EXPECT_EQ(first->url(), "http://v/40.mp4");

  // Same row: pause with the paused mark, then resume.
  tap(1);
  EXPECT_FALSE(player.is_player());
  EXPECT_EQ(player.player()->status(), CDPVideoPlayer::StatusPaused);
  EXPECT_FALSE(player.player()->player_img()->isHidden());
  tap(1);
  EXPECT_TRUE(player.is_player());
  EXPECT_EQ(player.player()->status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_TRUE(player.player()->player_img()->isHidden());
  // Pause and resume reuse the open media; no second open.
  EXPECT_EQ(sim->opened().size(), 1u);

  // Pause, then another row: the first player goes, the new one plays.
  tap(1);
  tap(2);
  // Switching rows closes the first media and moves the player to row 2, which plays item 1.
  EXPECT_FALSE(first->isOpen());
  EXPECT_EQ(playersIn(1), 0u);
  EXPECT_EQ(playersIn(2), 1u);
  EXPECT_EQ(player.select_index(), 2);
  EXPECT_TRUE(player.is_player());
  EXPECT_EQ(sim->last()->url(), "http://v/41.mp4");
}

TEST_F(InlinePlayerTest, ATapAfterTheEndPlaysFromTheBeginning) {
  tap(1);
  auto m = sim->last();
  m->becomeReady(12);
  m->reachEnd();
  ASSERT_EQ(player.player()->status(), CDPVideoPlayer::StatusFinished);
  m->clearCalls();
  tap(1);
  // A tap on a finished player seeks to 0 before playing.
  EXPECT_EQ(m->calls(), (std::vector<std::string>{"seek 0", "play"}));
  EXPECT_EQ(player.player()->status(), CDPVideoPlayer::StatusPlaying);
  EXPECT_TRUE(player.is_player());
  EXPECT_TRUE(player.player()->player_img()->isHidden());
}

TEST_F(InlinePlayerTest, ClosesWhenItsRowScrollsOut) {
  tap(2);
  auto media = sim->last();
  // Another row leaving changes nothing.
  table->setContentOffset({0, kRowHeight + 10});
  EXPECT_EQ(player.select_index(), 2);
  EXPECT_TRUE(media->isOpen());

  // At offset 800 the screen shows 800 to 1400, so row 2 has left and the player closes.
  table->setContentOffset({0, 4 * kRowHeight});
  EXPECT_EQ(player.select_index(), -1);
  EXPECT_EQ(player.player(), nullptr);
  EXPECT_FALSE(media->isOpen());

  // Back on screen the row shows its cover only.
  table->setContentOffset({0, 0});
  EXPECT_EQ(playersIn(2), 0u);
}

TEST_F(InlinePlayerTest, RowsOfAnotherTableDoNotCloseIt) {
  auto other = makeTable();
  player.addTable(other,
                  {InlinePlayer::squareCoverFrame(375), 0, false, InlinePlayer::videosOf(rows->items)});
  tap(1);
  // Row 1 of the other table ends displaying, but the player belongs to the first table and stays.
  other->reloadData();  // ends displaying its row 1 too
  EXPECT_EQ(player.select_index(), 1);
  window->addSubview(other);  // shown over the first
  // Row 0 of the other table plays item 0 since its offset is 0, with the square cover frame.
  tap(0, other.get());
  EXPECT_EQ(player.playingTable(), other.get());
  EXPECT_EQ(player.player()->frame(), InlinePlayer::squareCoverFrame(375));
  EXPECT_EQ(sim->last()->url(), "http://v/40.mp4");
  EXPECT_EQ(playReports(), 1u) << "only the first table reports plays";
}

TEST_F(InlinePlayerTest, ASpanTapSwallowsTheNextSelectionOnly) {
  // The next selection is swallowed: no player opens.
  player.spanTapped();
  tap(1);
  EXPECT_EQ(player.player(), nullptr);
  EXPECT_FALSE(player.is_at());

  tap(1);
  ASSERT_NE(player.player(), nullptr);
  player.spanTapped();
  tap(1);
  // The swallowed tap leaves the playing row unpaused; its status is Ready only because the media
  // was never made ready.
  EXPECT_TRUE(player.is_player()) << "a span tap on the playing row does not pause it";
  EXPECT_EQ(player.player()->status(), CDPVideoPlayer::StatusReady);
}

TEST_F(InlinePlayerTest, HeaderRowsAndRowsPastTheListPlayNothing) {
  // Adds row 9 with no item, making the content 2000 tall; offset 1400 then shows rows 7 to 9.
  rows->extraRows = 1;
  table->reloadData();
  table->layoutIfNeeded();
  tap(0);
  EXPECT_EQ(player.player(), nullptr);
  table->setContentOffset({0, table->contentSize().height - 600});
  tap(9);
  EXPECT_EQ(player.player(), nullptr);
  EXPECT_TRUE(sim->opened().empty());
  EXPECT_EQ(playReports(), 0u);
}

TEST_F(InlinePlayerTest, ReportsEachStartOnceWhenAsked) {
  for (bool reports : {true, false}) {
    SCOPED_TRACE(reports);
    server->clear();
    player.close();
    // Each pass starts clean and re-adds the table with reporting on, then off.
    player.addTable(table, {cover, 1, reports, InlinePlayer::videosOf(rows->items)});
    tap(2);
    tap(2);  // pause
    tap(2);  // resume
    ASSERT_EQ(playReports(), reports ? 1u : 0u);
    if (reports) {
      // Row 2 plays item 1, so the report names video 41; pause and resume add none.
      EXPECT_EQ(server->lastRequest().formBody(), "video_id=41");
      // A 500 reply to the report leaves playback as it was.
      ASSERT_TRUE(server->respond(server->last(), 500, ""));  // the reply is ignored
      EXPECT_EQ(player.select_index(), 2);
    }
  }
}

TEST_F(InlinePlayerTest, CloseLetsGoAndTheRowStartsAfresh) {
  tap(1);
  auto media = sim->last();
  std::weak_ptr<CDPVideoPlayer> view = player.player();
  player.close();
  EXPECT_EQ(player.select_index(), -1);
  EXPECT_FALSE(media->isOpen());
  // close releases the view itself, not only the media.
  EXPECT_TRUE(view.expired());
  EXPECT_EQ(playersIn(1), 0u);
  tap(1);
  // Tapping after close opens new media.
  EXPECT_EQ(sim->opened().size(), 2u);
  EXPECT_TRUE(player.is_player());
}

}  // namespace
}  // namespace velmor
