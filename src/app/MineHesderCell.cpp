/*
 * Lays out the drawer's header cell in code and fills it from the standard user defaults. The
 * constructor builds the subviews once, at positions derived from the drawer width. refreshUI,
 * which the menu calls each time it hands out the cell, sets the avatar through the shared image
 * loader, the counts, and the signed-in or signed-out state. Tags and actions are not set here.
 */
#include "src/app/MineHesderCell.h"

#include "platform/base/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/services/ImageLoader.h"
#include "src/app/JKSideSlipView.h"
#include "src/model/DefaultsKeys.h"
#include "src/net/Session.h"

namespace velmor {

namespace {

const gfx::Color kWhite = gfx::Color::whiteColor();
const gfx::Color kGrey = gfx::Color::rgb(98, 98, 98);

// Gives a centred label in the system font; the name, the likes and the count columns all use it.
std::shared_ptr<ui::Label> label(const gfx::Rect& frame, double size, gfx::Color colour) {
  auto l = std::make_shared<ui::Label>(frame);
  l->setFont(text::Font::systemFont(size));
  l->setTextColor(colour);
  l->setTextAlignment(ui::TextAlignment::Center);
  return l;
}

// A stored value as "%@" shows it, except that a value never written shows nothing rather than
// "(null)".
std::string shown(const char* key) {
  // objectForKey gives an optional string; an absent key gives the empty text.
  auto v = base::UserDefaults::standard().objectForKey(key);
  return v ? *v : "";
}

}  // namespace

MineHesderCell::MineHesderCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {
  build();
}

void MineHesderCell::build() {
  const double w = JKSideSlipView::drawerWidth();
  auto& content = *contentView();

  // The 70-point avatar is centred: with a drawer width of 250, its left edge is at 90.
  img = std::make_shared<ui::ImageView>(gfx::Rect(w / 2 - 35, 50, 70, 70));
  img->setContentMode(ui::ContentMode::ScaleAspectFill);
  img->setAccessibilityIdentifier("img");
  content.addSubview(img);
  // The button takes the avatar's frame, so taps on the picture reach it.
  img_btn = std::make_shared<ui::Button>(img->frame());
  img_btn->setAccessibilityIdentifier("img_btn");
  content.addSubview(img_btn);
  my_img = std::make_shared<ui::Button>(img->frame());
  my_img->setHidden(true);
  content.addSubview(my_img);

  // The 6-point dot sits at the avatar's top right, spanning 26 to 32 points right of centre,
  // within the avatar's 35-point half width.
  red_lb = std::make_shared<ui::Label>(gfx::Rect(w / 2 + 26, 54, 6, 6));
  red_lb->setBackgroundColor(gfx::Color::rgb(230, 60, 50));
  red_lb->setAccessibilityIdentifier("red_lb");
  content.addSubview(red_lb);

  addFriend_btn = std::make_shared<ui::Button>(gfx::Rect(w - 50, 28, 36, 36));
  addFriend_btn->setImage(gfx::Image::named("菜单_添加好友"));
  addFriend_btn->setAccessibilityIdentifier("addFriend_btn");
  content.addSubview(addFriend_btn);

  name = label(gfx::Rect(0, 130, w, 22), 17, kWhite);
  name->setAccessibilityIdentifier("name");
  content.addSubview(name);
  count = label(gfx::Rect(0, 156, w, 18), 13, kWhite);
  count->setAccessibilityIdentifier("count");
  content.addSubview(count);

  // Videos, follows, fans: a number over its title, the whole column a button.
  countview = std::make_shared<ui::View>(gfx::Rect(0, 186, w, 56));
  countview->setAccessibilityIdentifier("countview");
  content.addSubview(countview);
  const char* titles[] = {"视频", "关注", "粉丝"};
  std::shared_ptr<ui::Label>* numbers[] = {&videocount_lab, &focuscount_lab, &fanscount_lab};
  std::shared_ptr<ui::Button>* buttons[] = {&video_btn, &focus_btn, &fans_btn};
  const char* ids[][2] = {
      {"videocount_lab", "video_btn"}, {"focuscount_lab", "focus_btn"}, {"fanscount_lab", "fans_btn"}};
  // Three equal columns: with a width of 240, each is 80 wide and they start at 0, 80 and 160.
  const double col = w / 3;
  for (int i = 0; i < 3; ++i) {
    *numbers[i] = label(gfx::Rect(i * col, 6, col, 22), 17, kWhite);
    (*numbers[i])->setAccessibilityIdentifier(ids[i][0]);
    countview->addSubview(*numbers[i]);
    auto title = label(gfx::Rect(i * col, 30, col, 18), 13, kWhite);
    title->setText(titles[i]);
    countview->addSubview(title);
    *buttons[i] = std::make_shared<ui::Button>(gfx::Rect(i * col, 0, col, 56));
    (*buttons[i])->setAccessibilityIdentifier(ids[i][1]);
    countview->addSubview(*buttons[i]);
  }

  // The five menu rows.
  const struct {
    std::shared_ptr<ui::Button>* button;
    const char* title;
    const char* image;
  } rows[] = {{&btn_1, "我喜欢的", "菜单_喜欢"},
              {&btn_2, "系统通知", "菜单_通知"},
              {&btn_3, "给我们评分", "菜单_评分"},
              {&btn_4, "使用帮助", "菜单_帮助"},
              {&btn_5, "设置", "菜单_设置"}};
  int i = 0;
  for (const auto& row : rows) {
    // The rows are 52 points tall and start at y=262, 20 points below the count view's bottom at
    // 242, so btn_3 starts at 366.
    auto b = std::make_shared<ui::Button>(gfx::Rect(0, 262 + i * 52, w, 52));
    b->buttonType = ui::ButtonType::Custom;
    b->setTitle(row.title);
    b->setTitleColor(kGrey);
    b->setFont(text::Font::systemFont(16));
    b->setImage(gfx::Image::named(row.image));
    b->setBackgroundColor(gfx::Color::whiteColor().withAlpha(0.9));
    b->contentHorizontalAlignment = ui::TextAlignment::Left;
    b->contentEdgeInsets = {0, 30, 0, 0};
    b->titleEdgeInsets = {0, 16, 0, 0};
    // The identifiers run from btn_1 to btn_5 in the order of the rows.
    b->setAccessibilityIdentifier("btn_" + std::to_string(i + 1));
    content.addSubview(b);
    *row.button = b;
    ++i;
  }
}

void MineHesderCell::refreshUI() {
  // Rounding is applied here rather than in build: a radius of 35 on the 70-point avatar makes it
  // a circle, and 3 on the 6-point dot does the same.
  img->setCornerRadius(35);
  img->setClipsToBounds(true);
  red_lb->setCornerRadius(3);
  red_lb->setClipsToBounds(true);

  auto& defaults = base::UserDefaults::standard();
  const gfx::ImageRef placeholder = gfx::Image::named("默认头像");
  services::ImageLoader::shared().setImage(*img, defaults.stringForKey(defaults::user_avatar), placeholder);
  // The counts are filled whether the user is signed in or not; when signed out, the count view
  // that holds them is hidden.
  videocount_lab->setText(shown(defaults::video_num));
  focuscount_lab->setText(shown(defaults::attention_num));
  fanscount_lab->setText(shown(defaults::followed_num));

  if (isLoggedIn()) {
    countview->setHidden(false);
    const std::string nick = shown(defaults::nick_name);
    // A stored text of "<null>" is shown as an empty name.
    name->setText(nick == "<null>" ? "" : nick);
    count->setText(shown(defaults::praise_num));
    // Only "0" means nothing new; a value never written shows the dot.
    red_lb->setHidden(defaults.objectForKey(defaults::newInfo) == std::optional<std::string>("0"));
  } else {
    name->setText("未登录");
    // A reused header would otherwise keep the previous account's like count.
    count->setText("");
    countview->setHidden(true);
    red_lb->setHidden(true);
  }
}

}  // namespace velmor
