/*
 * Wraps a media player in a view that plays one URL. When asked to draw its own controls, it also
 * builds a top bar, a bottom bar with play, size switch, time, buffered progress and a seek
 * slider, and a buffering box. initWithFrame builds everything and starts playback. After that,
 * player observers, notification observers, a one-second timer and user gestures all feed into
 * checkAndUpdateStatus, which keeps status_, the play button and the buffer box in step and
 * reports each change to the delegate. closePlayer dismantles the player and its observers, and
 * playFrom rebuilds them when no item is left.
 */
#include "src/common/CDPVideoPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/graphics/Image.h"
#include "platform/services/Device.h"
#include "platform/services/Volume.h"
#include "platform/ui/Window.h"
#include "src/ui/SharedSelf.h"

namespace velmor {

namespace {

using gfx::Rect;

// Seconds the bars take to fade or slide.
constexpr double kBarAnimation = 0.3;
constexpr double kSwitchAnimation = 0.3;
// Seconds after the last bar-related action at which the timer hides the bars.
constexpr double kBarHideDelay = 3;

// A duration as the view keeps it: seconds when known and positive, else 0 (nothing divides by it).
double knownSeconds(double d) {
  // A duration that is not finite, or is 0 or less, becomes 0; callers then skip any fraction that
  // would divide by it.
  return std::isfinite(d) && d > 0 ? d : 0;
}

// Seconds fit for the time label: never negative, never beyond what an int holds in minutes.
double labelSeconds(double t) {
  if (!std::isfinite(t) || t < 0) return 0;
  // 1e8 seconds is about 1.67 million minutes, which fits in an int when updateTime converts it.
  return std::min(t, 1e8);
}

// a / b >= 3, where a quotient with divisor 0 is infinite unless its dividend is 0 too.
bool atLeastThreeTimes(double a, double b) {
  // For example, a=6 and b=2 gives true, a=5 and b=0 gives true, and a=0 and b=0 gives false, so
  // no movement counts as neither direction.
  if (b == 0) return a != 0;
  return a / b >= 3;
}

std::shared_ptr<ui::Label> makeLabel(const Rect& frame, double fontSize) {
  auto label = ui::View::make<ui::Label>(frame);
  label->setTextColor(gfx::Color::whiteColor());
  label->setFont(text::Font::systemFont(fontSize));
  return label;
}

}  // namespace

std::shared_ptr<CDPVideoPlayer> CDPVideoPlayer::initWithFrame(const gfx::Rect& frame, const std::string& url,
                                                              std::weak_ptr<CDPVideoPlayerDelegate> delegate,
                                                              bool haveOriginalUI) {
  // The view must be owned by a shared_ptr before the setup below, because the callbacks it
  // registers capture weak references to it.
  auto view = std::make_shared<CDPVideoPlayer>(Token{}, frame, url, std::move(delegate), haveOriginalUI);
  view->setBackgroundColor(gfx::Color::black());
  view->setUserInteractionEnabled(true);
  view->createPlayerWithContainView(*view);
  view->observeRate();
  // Ready is marked before play so that a later rate of 1 counts as a change and is reported as
  // Playing.
  view->checkAndUpdateStatus(StatusReady);
  view->player_->play();
  return view;
}

CDPVideoPlayer::CDPVideoPlayer(Token, const gfx::Rect& frame, std::string url,
                               std::weak_ptr<CDPVideoPlayerDelegate> delegate, bool haveOriginalUI)
    : ui::View(frame),
      delegate_(std::move(delegate)),
      urlStr_(std::move(url)),
      initFrame_(frame),
      haveOriginalUI_(haveOriginalUI) {}

CDPVideoPlayer::~CDPVideoPlayer() {
  rateObservation_.reset();
  closePlayer();
}

double CDPVideoPlayer::now() const {
  return base::RunLoop::main().now();
}

// Building

void CDPVideoPlayer::createPlayerWithContainView(ui::View& container) {
  // Called from initWithFrame and again from playFrom after a teardown. Every control and
  // recognizer is created only if it is missing, so a second call re-attaches them instead of
  // making duplicates.
  auto weak = weakSelf(this);

  player_ = media::Player::make(media::PlayerItem::make(urlStr_));
  playerLayer_ = std::make_shared<media::PlayerLayerView>(player_);
  playerLayer_->setFrame(container.bounds());
  // Index 0 puts the picture beneath every control.
  container.insertSubview(playerLayer_, 0);

  if (haveOriginalUI_) {
    // The slider is never added to the view; the vertical branch of panGesture drives it to change
    // the system volume.
    volumeSlider_ = services::Volume::shared().makeSlider();
    if (volumeSlider_) volumeSlider_->setFrame(Rect(50, 50, 40, 40));
    if (!pan_) {
      pan_ = std::make_shared<ui::PanGestureRecognizer>();
      pan_->addTarget([weak](ui::GestureRecognizer& g) {
        auto self = weak.lock();
        if (auto* pan = dynamic_cast<ui::PanGestureRecognizer*>(&g); self && pan) self->panGesture(*pan);
      });
      tap_ = std::make_shared<ui::TapGestureRecognizer>();
      tap_->numberOfTapsRequired = 1;
      tap_->addTarget([weak](ui::GestureRecognizer& g) {
        if (auto self = weak.lock()) self->tapGR(g);
      });
    }
    // A rebuilt player (play after a teardown) gets its recognizers and bars back, once each.
    if (pan_->view() != this) addGestureRecognizer(pan_);
    if (tap_->view() != this) addGestureRecognizer(tap_);
    if (!topBar_) createTopBar();
    if (!footBar_) createFootBar();
    if (!bufferView_) createBufferView();
    // closePlayer removes every subview, so on a rebuild the existing bars are put back here. The
    // buffer box is missing from this list because showBufferView adds it only when needed.
    for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{
             topBar_, backButton_, titleLabel_, footBar_, playButton_, switchButton_, timeLabel_,
             progressView_, slider_}) {
      if (v->superview() != this) addSubview(v);
    }
  } else {
    const double w0 = initFrame_.width(), h0 = initFrame_.height();
    // Without its own controls, the view shows only a hidden play image, centred in the initial
    // frame.
    player_img_ = ui::View::make<ui::ImageView>(gfx::Image::named("播放"));
    player_img_->setFrame(Rect(w0 / 2 - 28, h0 / 2 - 28, 56, 56));
    player_img_->setHidden(true);
    addSubview(player_img_);
  }

  // These observers belong to the current item, so they are attached again whenever a new player
  // and item are made.
  addItemObservers();
  addProgressObserver();

  // closePlayer invalidates and clears the timer, so a rebuild schedules a new one. The timer also
  // invalidates itself once the view is gone.
  if (!timer_) {
    timer_ = base::RunLoop::main().schedule(1.0, true, [weak](base::Timer& t) {
      if (auto self = weak.lock()) {
        self->timeGo();
      } else {
        t.invalidate();
      }
    });
  }
}

void CDPVideoPlayer::observeRate() {
  auto weak = weakSelf(this);
  // Only a rate of exactly 1 is reported, as Playing; pause() reports a drop in rate itself.
  rateObservation_ = player_->observeRate([weak](double rate) {
    auto self = weak.lock();
    if (self && rate == 1.0) self->checkAndUpdateStatus(StatusPlaying);
  });
}

void CDPVideoPlayer::addItemObservers() {
  auto item = player_->currentItem();
  if (!item) return;
  auto weak = weakSelf(this);
  std::weak_ptr<media::PlayerItem> weakItem = item;

  // When the item can keep up, the buffer box goes away. Playback resumes unless the status is
  // Paused or Finished, so a refilled buffer does not restart a video the user stopped or that has
  // ended.
  keepUpObservation_ = item->observePlaybackLikelyToKeepUp([weak](bool likely) {
    auto self = weak.lock();
    if (!self) return;
    if (self->haveOriginalUI_ && self->bufferView_) self->removeBufferView();
    if (self->status_ != StatusPaused && self->status_ != StatusFinished && likely) {
      self->checkAndUpdateStatus(StatusPlaying);
      self->player_->play();
    }
  });

  statusObservation_ = item->observeStatus([weak, weakItem](media::ItemStatus status) {
    auto self = weak.lock();
    if (!self) return;
    // Failed and Unknown both dismantle the player, so a later play() rebuilds it from the URL.
    switch (status) {
      case media::ItemStatus::ReadyToPlay: {
        auto it = weakItem.lock();
        self->currentTime_ = self->player_->currentTime();
        self->totalTime_ = it ? knownSeconds(it->duration()) : 0;
        self->checkAndUpdateStatus(StatusReady);
        break;
      }
      case media::ItemStatus::Failed:
        self->closePlayer();
        self->checkAndUpdateStatus(StatusFailed);
        break;
      case media::ItemStatus::Unknown:
        self->closePlayer();
        self->checkAndUpdateStatus(StatusUndetermined);
        break;
    }
  });

  loadedObservation_ = item->observeLoadedTimeRanges([weak](const std::vector<media::TimeRange>& ranges) {
    auto self = weak.lock();
    if (!self) return;
    // Only the first loaded range counts, and an empty list gives a zero range. With start 10 and
    // length 20 in a 120-second item, the bar shows 30/120 = 0.25.
    const media::TimeRange first = ranges.empty() ? media::TimeRange{} : ranges.front();
    const double start = std::isfinite(first.start) ? first.start : 0;
    const double length = std::isfinite(first.duration) ? first.duration : 0;
    // Until the duration is known the bar keeps its value.
    if (self->haveOriginalUI_ && self->progressView_ && self->totalTime_ > 0) {
      self->progressView_->setProgress((start + length) / self->totalTime_, false);
    }
    // The delegate hears every update, even without own controls or a known duration.
    self->tell(
        [&](CDPVideoPlayerDelegate& d) { d.updateBufferWithStartTime(start, length, start + length); });
  });

  auto& center = base::NotificationCenter::defaultCenter();
  endObserver_ = base::ObserverToken(
      center,
      center.addObserver(media::PlayerItemDidPlayToEndTimeNotification, item.get(),
                         [weak, weakItem](const base::Notification&) {
                           auto self = weak.lock();
                           if (!self) return;
                           auto ended = weakItem.lock();
                           // Finished is set before the delegate hears of the end, so a delegate
                           // that calls play() takes the restart branch of playFrom.
                           self->checkAndUpdateStatus(StatusFinished);
                           self->tell([&](CDPVideoPlayerDelegate& d) { d.playFinishedWithItem(ended); });
                         }));
  stallObserver_ =
      base::ObserverToken(center, center.addObserver(media::PlayerItemPlaybackStalledNotification, item.get(),
                                                     [weak](const base::Notification&) {
                                                       // A stall becomes Buffering, which shows the buffer
                                                       // box.
                                                       if (auto self = weak.lock())
                                                         self->checkAndUpdateStatus(StatusBuffering);
                                                     }));
}

void CDPVideoPlayer::addProgressObserver() {
  auto weak = weakSelf(this);
  std::weak_ptr<media::PlayerItem> weakItem = player_->currentItem();
  playerTimeObserver_ = player_->addPeriodicTimeObserver(1.0, [weak, weakItem](double position) {
    auto self = weak.lock();
    if (!self) return;
    auto item = weakItem.lock();
    const double total = item ? knownSeconds(item->duration()) : 0;
    // A position of exactly 0 leaves the stored times, the slider and the delegate untouched.
    if (position == 0) return;
    self->currentTime_ = position;
    self->totalTime_ = total;
    // While the user drags, the slider and the label belong to the drag, so the periodic tick does
    // not pull the thumb back.
    if (self->haveOriginalUI_ && self->slider_ && !self->dragSlider_) {
      // For example, position 30 in a 120-second item puts the thumb at 0.25.
      if (total > 0) self->slider_->setValue(position / total);
      self->updateTime(position);
    }
    self->tell([&](CDPVideoPlayerDelegate& d) { d.updateProgressWithCurrentTime(position, total); });
  });
}

void CDPVideoPlayer::createTopBar() {
  const double w0 = initFrame_.width();
  auto weak = weakSelf(this);

  topBar_ = ui::View::make(Rect(0, 0, w0, 40));
  topBar_->setBackgroundColor(gfx::Color::clear());
  topBar_->setAlpha(0.5);
  topBar_->setUserInteractionEnabled(true);
  addSubview(topBar_);

  // The arrow always sits in the 8 by 16 rectangle at (16, 22), whatever the button's frame; the
  // title rectangle is empty.
  backButton_ = ui::View::make<CDPButton>(Rect(0, 0, 40, 60), Rect(16, 22, 8, 16), Rect(0, 0, 0, 0));
  backButton_->setImage(gfx::Image::named("CDPBack"));
  backButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->backClick();
  });
  addSubview(backButton_);

  titleLabel_ = makeLabel(Rect(60, 0, w0 - 65, 40), 14);
  // A title set before the bar exists is applied here; after that, setTitle updates the label
  // directly.
  titleLabel_->setText(title_);
  addSubview(titleLabel_);
}

void CDPVideoPlayer::createFootBar() {
  const double w0 = initFrame_.width(), h0 = initFrame_.height();
  auto weak = weakSelf(this);

  footBar_ = ui::View::make(Rect(0, h0 - 40, w0, 40));
  footBar_->setBackgroundColor(gfx::Color::black());
  footBar_->setAlpha(0.5);
  footBar_->setUserInteractionEnabled(true);
  addSubview(footBar_);

  // The selected state shows the pause image and means the video is playing.
  playButton_ = ui::View::make<ui::Button>(Rect(5, h0 - 50, 40, 60));
  playButton_->setImage(gfx::Image::named("CDPPlay"));
  playButton_->setImage(gfx::Image::named("CDPPause"), ui::StateSelected);
  playButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->playOrPause();
  });
  addSubview(playButton_);

  switchButton_ = ui::View::make<ui::Button>(Rect(w0 - 40, h0 - 50, 40, 60));
  switchButton_->setImage(gfx::Image::named("CDPZoomIn"));
  switchButton_->setImage(gfx::Image::named("CDPZoomOut"), ui::StateSelected);
  switchButton_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->switchClick();
  });
  addSubview(switchButton_);

  timeLabel_ = makeLabel(Rect(w0 - 120, h0 - 40, 80, 40), 10);
  timeLabel_->setText("00:00/00:00");
  timeLabel_->setTextAlignment(ui::TextAlignment::Center);
  timeLabel_->setNumberOfLines(0);
  addSubview(timeLabel_);

  // The slider's maximum track is clear, so this progress bar beneath it shows the buffered part
  // through the slider.
  progressView_ = ui::View::make<ui::ProgressView>(Rect(45, h0 - 20, w0 - 165, 2));
  progressView_->progressTintColor = gfx::Color::white(2.0 / 3.0);
  progressView_->trackTintColor = gfx::Color::white(1.0 / 3.0);
  addSubview(progressView_);

  slider_ = ui::View::make<ui::Slider>(Rect(43, h0 - 34, w0 - 163, 30));
  slider_->setThumbImage(gfx::Image::named("CDPSlider"));
  slider_->minimumTrackTintColor = gfx::Color::whiteColor();
  slider_->maximumTrackTintColor = gfx::Color::clear();
  slider_->addTarget(ui::ControlEvent::ValueChanged, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->sliderChange();
  });
  slider_->addTarget(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
    if (auto self = weak.lock()) self->sliderChangeEnd();
  });
  addSubview(slider_);

  // Only the top group shows before the first tap.
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{footBar_, playButton_, switchButton_,
                                                                        progressView_, slider_, timeLabel_}) {
    v->setAlpha(0);
  }
}

void CDPVideoPlayer::createBufferView() {
  const double w0 = initFrame_.width(), h0 = initFrame_.height();
  // A 70 by 70 box centred in the initial frame; the spinner below is inset 16 on each side (16 +
  // 38 + 16 = 70).
  const Rect box(w0 / 2 - 35, h0 / 2 - 35, 70, 70);
  bufferView_ = ui::View::make(box);
  bufferView_->setBackgroundColor(gfx::Color::black());
  bufferView_->setAlpha(0.7);
  bufferView_->setCornerRadius(10);
  bufferView_->setClipsToBounds(true);

  activityView_ = std::make_shared<ui::ActivityIndicator>(Rect(box.x() + 16, box.y() + 12, 38, 38),
                                                          ui::ActivityIndicatorStyle::WhiteLarge);

  bufferLabel_ = makeLabel(Rect(box.x(), 59, 40, 20), 11);
  bufferLabel_->setTextAlignment(ui::TextAlignment::Center);
}

// Status

void CDPVideoPlayer::checkAndUpdateStatus(int code) {
  // A repeated code returns early, so the delegate hears each status only once per change.
  if (code == status_) return;
  // `keep` holds a strong reference for the rest of the call, in case a delegate drops its last
  // reference to this view.
  const auto keep = weak_from_this().lock();
  status_ = code;
  if (haveOriginalUI_ && playButton_) {
    switch (code) {
      case StatusReady:
        removeBufferView();
        break;
      case StatusPlaying:
        playButton_->setSelected(true);
        removeBufferView();
        break;
      case StatusPaused:
        playButton_->setSelected(false);
        break;
      case StatusBuffering:
        playButton_->setSelected(true);
        showBufferView();
        break;
      // This covers Finished, Failed and Undetermined: the button shows play and the box is
      // removed.
      default:
        playButton_->setSelected(false);
        removeBufferView();
        break;
    }
  }
  tell([&](CDPVideoPlayerDelegate& d) { d.updatePlayerStatus(code); });
}

void CDPVideoPlayer::showBufferView() {
  // Without its own controls the box is never created, so showing and removing it do nothing.
  if (!bufferView_) return;
  activityView_->startAnimating();
  for (const auto& v :
       std::initializer_list<std::shared_ptr<ui::View>>{bufferView_, activityView_, bufferLabel_}) {
    // Only pieces that are not already attached are added, so repeated Buffering reports do not
    // stack copies.
    if (v->superview() != this) addSubview(v);
  }
}

void CDPVideoPlayer::removeBufferView() {
  if (!bufferView_) return;
  activityView_->stopAnimating();
  bufferView_->removeFromSuperview();
  activityView_->removeFromSuperview();
  bufferLabel_->removeFromSuperview();
}

// Operations

void CDPVideoPlayer::play() {
  playFrom(0);
}

void CDPVideoPlayer::playFrom(double restartAt) {
  const auto keep = weak_from_this().lock();
  // Every call here counts as bar activity and restarts the three-second hide clock.
  lastShowBarTime_ = now();
  // A missing player or item means it was dismantled by close(), a failure or an unknown status.
  // It is rebuilt from the URL with both times reset.
  if (!player_ || !player_->currentItem()) {
    currentTime_ = 0;
    totalTime_ = 0;
    closed_ = false;
    createPlayerWithContainView(*this);
    observeRate();
  } else if (status_ == StatusFinished) {
    // The player rests at the end of its item: playing again starts it over.
    seeTime(restartAt);
  }
  player_->play();
  // Playing is set at once instead of waiting for the rate observer.
  checkAndUpdateStatus(StatusPlaying);
}

void CDPVideoPlayer::pause() {
  const auto keep = weak_from_this().lock();
  lastShowBarTime_ = now();
  player_->pause();
  checkAndUpdateStatus(StatusPaused);
}

void CDPVideoPlayer::close() {
  const auto keep = weak_from_this().lock();
  closed_ = true;
  closePlayer();
  // The list is copied first because removing a recognizer changes the view's own list.
  const auto recognizers = gestureRecognizers();
  for (const auto& g : recognizers) removeGestureRecognizer(g.get());
  removeFromSuperview();
}

void CDPVideoPlayer::closePlayer() {
  // The timer stops first, so timeGo cannot run against a half-dismantled player.
  if (timer_) {
    timer_->invalidate();
    timer_.reset();
  }
  statusObservation_.reset();
  loadedObservation_.reset();
  keepUpObservation_.reset();
  endObserver_.reset();
  stallObserver_.reset();
  if (player_) {
    // Pending seeks and loading are cancelled before the item is detached from the player.
    if (auto item = player_->currentItem()) {
      item->cancelPendingSeeks();
      item->cancelLoading();
    }
  }
  playerTimeObserver_.reset();
  if (player_) {
    player_->cancelPendingPrerolls();
    player_->replaceCurrentItem(nullptr);
  }
  // This removes every subview, including the bars and the picture; createPlayerWithContainView
  // re-adds them on a rebuild.
  removeAllSubviews();
}

void CDPVideoPlayer::setTitle(std::string title) {
  title_ = std::move(title);
  if (titleLabel_) titleLabel_->setText(title_);
}

// Bars

void CDPVideoPlayer::timeGo() {
  const auto keep = weak_from_this().lock();
  // A stamp of 0 means the bars were never touched, so they hide on the first tick; hideBar
  // returns at once if they are already hidden.
  if (now() - lastShowBarTime_ >= kBarHideDelay || lastShowBarTime_ == 0) hideBar();
  // The slider can be used only once a duration is known.
  if (slider_) slider_->setUserInteractionEnabled(totalTime_ != 0);
}

void CDPVideoPlayer::showBar() {
  const auto keep = weak_from_this().lock();
  lastShowBarTime_ = now();
  // The stamp is updated even when the method returns early, so any call keeps the bars up longer.
  // changeBar_ blocks a new show or hide while one animation is still running.
  if (isShowBar_ || changeBar_) return;
  isShowBar_ = true;
  // The delegate is told even without own controls, so it can show bars of its own.
  tell([](CDPVideoPlayerDelegate& d) { d.showBar(); });
  if (!haveOriginalUI_) return;
  changeBar_ = true;
  // If no shared owner exists, the pointer is empty and the completion leaves changeBar_
  // unchanged.
  std::weak_ptr<CDPVideoPlayer> weak = keep ? std::static_pointer_cast<CDPVideoPlayer>(keep) : nullptr;
  ui::View::animate(
      kBarAnimation,
      [this] {
        restoreOrChangeAlpha(true);
        restoreOrChangeTransForm(false);
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->changeBar_ = false;
      });
}

void CDPVideoPlayer::hideBar() {
  const auto keep = weak_from_this().lock();
  if (!isShowBar_ || changeBar_) return;
  isShowBar_ = false;
  tell([](CDPVideoPlayerDelegate& d) { d.hideBar(); });
  if (!haveOriginalUI_) return;
  changeBar_ = true;
  // Transforms are reset before animating: in full screen the bars then slide out at full alpha,
  // and in the small size they fade where they are.
  restoreOrChangeTransForm(false);
  std::weak_ptr<CDPVideoPlayer> weak = keep ? std::static_pointer_cast<CDPVideoPlayer>(keep) : nullptr;
  ui::View::animate(
      kBarAnimation,
      [this] {
        // At full size the bars slide off the edges; at small size they fade where they are.
        if (isFullScreen_) {
          restoreOrChangeTransForm(true);
          restoreOrChangeAlpha(true);
        } else {
          restoreOrChangeAlpha(false);
        }
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->changeBar_ = false;
      });
}

void CDPVideoPlayer::restoreOrChangeAlpha(bool shown) {
  if (!topBar_ || !footBar_) return;
  // The bars show at half alpha and their controls at full alpha.
  topBar_->setAlpha(shown ? 0.5 : 0);
  titleLabel_->setAlpha(shown ? 1 : 0);
  footBar_->setAlpha(shown ? 0.5 : 0);
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{playButton_, switchButton_,
                                                                        progressView_, slider_, timeLabel_}) {
    v->setAlpha(shown ? 1 : 0);
  }
}

void CDPVideoPlayer::restoreOrChangeTransForm(bool movedOut) {
  if (!topBar_ || !footBar_) return;
  // The top group moves up by the top bar's height and the bottom group down by the foot bar's
  // height; at 40 each, up 40 and down 40.
  const auto up = movedOut ? gfx::AffineTransform::translation(0, -topBar_->bounds().height())
                           : gfx::AffineTransform::identity();
  const auto down = movedOut ? gfx::AffineTransform::translation(0, footBar_->bounds().height())
                             : gfx::AffineTransform::identity();
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{topBar_, backButton_, titleLabel_}) {
    v->setTransform(up);
  }
  for (const auto& v : std::initializer_list<std::shared_ptr<ui::View>>{footBar_, playButton_, switchButton_,
                                                                        progressView_, slider_, timeLabel_}) {
    v->setTransform(down);
  }
}

void CDPVideoPlayer::restoreOrChangeFrame(bool fullScreen) {
  if (!topBar_ || !footBar_) return;
  // In full screen these are the rotated bounds, for example 667 by 375.
  const double w = bounds().width(), h = bounds().height();
  if (fullScreen) {
    // In full screen the top bar is 60 tall, and the back button and title sit 20 lower.
    topBar_->setFrame(Rect(0, 0, w, 60));
    backButton_->setFrame(Rect(5, 20, 40, 60));
    titleLabel_->setFrame(Rect(80, 20, w - 85, 40));
    footBar_->setFrame(Rect(0, h - 40, w, 40));
  } else {
    const double w0 = initFrame_.width(), h0 = initFrame_.height();
    topBar_->setFrame(Rect(0, 0, w0, 40));
    backButton_->setFrame(Rect(5, 0, 40, 60));
    titleLabel_->setFrame(Rect(60, 0, w0 - 65, 40));
    footBar_->setFrame(Rect(0, h0 - 40, w0, 40));
  }
  // The bottom controls follow the foot bar's y. With w=667 and h=375, f=335: play at y 325,
  // switch at x 607, time at x 527, and a slider 484 wide.
  const double f = footBar_->frame().y();
  playButton_->setFrame(Rect(5, f - 10, 40, 60));
  switchButton_->setFrame(Rect(w - 60, f - 10, 40, 60));
  timeLabel_->setFrame(Rect(w - 140, f, 80, 40));
  progressView_->setFrame(Rect(45, f + 20, w - 185, 2));
  slider_->setFrame(Rect(43, f + 6, w - 183, 30));
  // In this layout the buffer box is 120 by 60, with the spinner centred on it and the label just
  // below the spinner.
  const Rect box(w / 2 - 60, h / 2 - 30, 120, 60);
  bufferView_->setFrame(box);
  activityView_->setFrame(Rect(box.x() + 41, box.y() + 1, 38, 38));
  bufferLabel_->setFrame(Rect(box.x(), activityView_->frame().maxY(), 120, 20));
}

// Gestures and controls

void CDPVideoPlayer::tapGR(ui::GestureRecognizer& recognizer) {
  const auto keep = weak_from_this().lock();
  auto* tap = dynamic_cast<ui::TapGestureRecognizer*>(&recognizer);
  // Only a recognizer that requires two taps takes this branch, which toggles the size when own
  // controls are shown.
  if (tap && tap->numberOfTapsRequired == 2) {
    tell([](CDPVideoPlayerDelegate& d) { d.doubleClick(); });
    if (haveOriginalUI_) switchClick();
    return;
  }
  if (isShowBar_) {
    hideBar();
  } else {
    showBar();
  }
}

void CDPVideoPlayer::panGesture(ui::PanGestureRecognizer& pan) {
  const auto keep = weak_from_this().lock();
  // Pans with more than one finger are ignored.
  if (pan.numberOfTouches() > 1) return;
  const gfx::Point t = pan.translationInView(this);
  // The translation is reset on every call, so dx and dy measure the movement since the previous
  // callback.
  pan.setTranslation({0, 0}, this);
  const double dx = t.x, dy = t.y;

  // For example, dx=2 and dy=7 is vertical (3.5 times), while dx=4 and dy=7 is not and falls to
  // the horizontal branch.
  const bool vertical = (dx == 0 && std::fabs(dy) >= 5) || atLeastThreeTimes(std::fabs(dy), std::fabs(dx));
  if (!vertical) {
    // The delegate hears every pan step that is not vertical, including diagonal ones.
    tell([&](CDPVideoPlayerDelegate& d) { d.panGR(pan); });
    if (!haveOriginalUI_) return;
    // A seek needs dx of at least three times dy. A diagonal step such as dx=4, dy=7 neither seeks
    // nor changes the volume, but still reaches the Ended handling below.
    const bool seekMove = (std::fabs(dx) >= 5 && dy == 0) || atLeastThreeTimes(std::fabs(dx), std::fabs(dy));
    if (seekMove) {
      if (totalTime_ == 0) return;
      // Direct player calls: a pan changes neither the status nor the bar clock.
      if (!(player_->rate() != 1 && status_ == StatusPaused)) player_->pause();
      dragSlider_ = true;
      const double width = bounds().width();
      // A 37.5-point move on a 375-wide view adds 0.1 to the slider's value.
      if (slider_ && width > 0) slider_->setValue(slider_->value() + dx / width);
      // A value of 0.25 in a 120-second item seeks to 30 seconds.
      const double target = (slider_ ? slider_->value() : 0) * totalTime_;
      seeTime(target);
      updateTime(target);
    }
    if (pan.state() == ui::GestureState::Ended) {
      // The seeks went to whole seconds: the slider and the label end where the picture is.
      if (dragSlider_ && slider_ && totalTime_ > 0) {
        // For example, a value of 0.2541 with a total of 120 gives 30.49, which rounds to 30, so
        // the slider is set to 0.25.
        const double at = std::clamp(std::round(slider_->value() * totalTime_), 0.0, totalTime_);
        slider_->setValue(at / totalTime_);
        updateTime(at);
      }
      dragSlider_ = false;
      // Playback resumes unless the status is Paused.
      if (status_ != StatusPaused) player_->play();
    }
    return;
  }

  // Volume is left alone while a seek drag is active, or when there is no volume slider.
  if (dragSlider_ || !volumeSlider_) return;
  const double velocity = pan.velocityInView(this).y;
  if (!std::isfinite(velocity)) return;
  const double divisor = services::Device::model().find("iPad") != std::string::npos ? 20000 : 13000;
  // The platform's volume slider follows the system volume, which may have moved since.
  volumeSlider_->setValue(services::Volume::shared().volume());
  // An upward swipe has negative velocity and raises the volume: -1300 on a phone adds 0.1.
  const double v = std::clamp(volumeSlider_->value() - velocity / divisor, 0.0, 1.0);
  volumeSlider_->setValue(v, true);
  // The actions are sent so that the platform slider applies the new value.
  volumeSlider_->sendActions(ui::ControlEvent::TouchUpInside);
}

void CDPVideoPlayer::sliderChange() {
  // Without a known duration the slider does not seek.
  if (totalTime_ == 0 || !slider_) return;
  dragSlider_ = true;
  const double target = slider_->value() * totalTime_;
  seeTime(target);
  updateTime(target);
}

void CDPVideoPlayer::sliderChangeEnd() {
  // Ending the drag lets the periodic observer move the slider and the label again.
  dragSlider_ = false;
}

void CDPVideoPlayer::playOrPause() {
  const auto keep = weak_from_this().lock();
  if (!playButton_) return;
  // A selected button means the video is playing, so this tap pauses it.
  if (playButton_->isSelected()) {
    pause();
    playButton_->setSelected(false);
    return;
  }
  // After the end the button starts over at second 1, as its time label says.
  if (status_ == StatusFinished) {
    // The label shows 0:01 before the seek lands.
    updateTime(1);
    playFrom(1);
  } else {
    play();
  }
  playButton_->setSelected(true);
}

void CDPVideoPlayer::backClick() {
  const auto keep = weak_from_this().lock();
  lastShowBarTime_ = now();
  // In full screen, back returns to the small size instead of telling the delegate.
  if (isFullScreen_) {
    switchClick();
  } else {
    tell([](CDPVideoPlayerDelegate& d) { d.back(); });
  }
}

void CDPVideoPlayer::switchClick() {
  const auto keep = weak_from_this().lock();
  setIsFullScreen(!isFullScreen_);
  // The delegate hears the click even when setIsFullScreen ignores it because a switch is already
  // animating.
  tell([](CDPVideoPlayerDelegate& d) { d.switchSizeClick(); });
}

// Size

void CDPVideoPlayer::setIsFullScreen(bool fullScreen) {
  const auto keep = weak_from_this().lock();
  lastShowBarTime_ = now();
  // While a switch is animating, the call is ignored and isFullScreen_ keeps its value.
  if (isSwitch_) return;
  isFullScreen_ = fullScreen;
  isSwitch_ = true;
  ui::Application::shared().statusBarOrientation =
      fullScreen ? ui::InterfaceOrientation::LandscapeRight : ui::InterfaceOrientation::Portrait;
  std::weak_ptr<CDPVideoPlayer> weak = keep ? std::static_pointer_cast<CDPVideoPlayer>(keep) : nullptr;
  std::vector<std::shared_ptr<ui::View>> animating;
  if (keep) animating.push_back(keep);
  ui::View::animate(
      kSwitchAnimation,
      [this, fullScreen] {
        // The view itself turns a quarter turn; the window is not rotated.
        setTransform(fullScreen ? gfx::AffineTransform::rotation(std::numbers::pi / 2)
                                : gfx::AffineTransform::identity());
        updateFrame();
      },
      [weak](bool) {
        if (auto self = weak.lock()) self->isSwitch_ = false;
      },
      animating);
}

void CDPVideoPlayer::updateFrame() {
  tell([&](CDPVideoPlayerDelegate& d) { d.hidetext(isFullScreen_); });
  const bool bars = haveOriginalUI_ && topBar_ && footBar_;
  if (isFullScreen_) {
    // Landscape bounds turned a quarter: the picture covers the portrait screen.
    const gfx::Size screen = ui::Application::shared().screenSize();
    // A 375 by 667 screen gives bounds of 667 by 375, which the quarter turn makes cover the
    // screen.
    setBounds(Rect(0, 0, screen.height, screen.width));
    if (playerLayer_) playerLayer_->setFrame(bounds());
    const ui::Window* window = ui::Application::shared().keyWindow();
    // The view is centred on the key window, or on the computed screen centre when there is no key
    // window.
    setCenter(window ? window->center() : gfx::Point{screen.width / 2, screen.height / 2});
    if (bars) {
      restoreOrChangeAlpha(true);
      restoreOrChangeFrame(true);
      switchButton_->setSelected(true);
    }
  } else {
    // The animation block sets the transform back to identity before calling this, so the frame is
    // applied to an unrotated view.
    setFrame(initFrame_);
    if (playerLayer_) playerLayer_->setFrame(bounds());
    if (bars) {
      restoreOrChangeTransForm(false);
      restoreOrChangeFrame(false);
      switchButton_->setSelected(false);
    }
  }
}

// Time

void CDPVideoPlayer::seeTime(double seconds) {
  // Non-finite times are ignored. Negative times become 0, and for example 29.6 seeks to 30.
  if (!std::isfinite(seconds) || !player_) return;
  // Whole seconds, to the nearest one.
  player_->seekToTime(std::round(std::max(seconds, 0.0)));
}

void CDPVideoPlayer::updateTime(double seconds) {
  if (!timeLabel_) return;
  // For example, 125.7 seconds with a total of 3600 gives m=2, s=5, mm=60, ss=0, shown as
  // "2:05/60:00".
  const double t = labelSeconds(seconds), total = labelSeconds(totalTime_);
  const int m = static_cast<int>(t / 60), s = static_cast<int>(t - 60.0 * m);
  const int mm = static_cast<int>(total / 60), ss = static_cast<int>(total - 60.0 * mm);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d:%02d/%d:%02d", m, s, mm, ss);
  timeLabel_->setText(buf);
}

}  // namespace velmor
