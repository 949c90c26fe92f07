#pragma once
// The one view that plays a video: bare (picture and a paused mark the owner shows) or with built-in
// controls (top and foot bars, slider, buffering box, tap, pans for seeking and volume, full size).
// It starts playing at once and reports to an optional delegate. Its timer and time observer hold it
// weakly: a view its owners let go of stops and tears down, `close` or not.

#include <memory>
#include <string>

#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerLayerView.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Control.h"
#include "platform/ui/Gesture.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Slider.h"
#include "src/common/CDPButton.h"

namespace velmor {

// Every call is optional.
class CDPVideoPlayerDelegate {
 public:
  virtual ~CDPVideoPlayerDelegate() = default;
  // The item played to its end (after the status became 4).
  virtual void playFinishedWithItem(const std::shared_ptr<media::PlayerItem>& /*item*/) {}
  // After every change of the status code.
  virtual void updatePlayerStatus(int /*status*/) {}
  // Every second while playing, position and duration in seconds (duration 0 while unknown).
  virtual void updateProgressWithCurrentTime(double /*currentTime*/, double /*totalTime*/) {}
  // The first loaded range's start and length, and their sum.
  virtual void updateBufferWithStartTime(double /*start*/, double /*duration*/, double /*totalBuffer*/) {}
  virtual void showBar() {}
  virtual void hideBar() {}
  virtual void doubleClick() {}
  // A pan that is not a vertical move, before any seek it causes.
  virtual void panGR(ui::PanGestureRecognizer& /*pan*/) {}
  // The back button at small size.
  virtual void back() {}
  // After the size switch was asked for, refused or not.
  virtual void switchSizeClick() {}
  // At the start of every size change; true = going to full size.
  virtual void hidetext(bool /*fullScreen*/) {}
};

class CDPVideoPlayer : public ui::View {
 public:
  // Status codes.
  static constexpr int StatusReady = 0;
  static constexpr int StatusPlaying = 1;
  static constexpr int StatusPaused = 2;
  static constexpr int StatusBuffering = 3;
  static constexpr int StatusFinished = 4;
  static constexpr int StatusFailed = 5;
  static constexpr int StatusUndetermined = 6;

  // The view, already playing `url`. The caller adds it to its own view hierarchy.
  static std::shared_ptr<CDPVideoPlayer> initWithFrame(const gfx::Rect& frame, const std::string& url,
                                                       std::weak_ptr<CDPVideoPlayerDelegate> delegate,
                                                       bool haveOriginalUI);
  struct Token {};  // only initWithFrame builds the view
  CDPVideoPlayer(Token, const gfx::Rect& frame, std::string url,
                 std::weak_ptr<CDPVideoPlayerDelegate> delegate, bool haveOriginalUI);
  ~CDPVideoPlayer() override;

  // Marks the user's action and plays; on a view that was torn down, first rebuilds the player.
  void play();
  void pause();
  // Stops and tears everything down and leaves the superview; no delegate call comes after it.
  void close();

  const std::string& title() const { return title_; }
  void setTitle(std::string title);
  bool isFullScreen() const { return isFullScreen_; }
  // Switches to full size (true) or back; refused while a switch is animated.
  void setIsFullScreen(bool fullScreen);
  bool isSwitch() const { return isSwitch_; }
  bool changeBar() const { return changeBar_; }
  int status() const { return status_; }
  double currentTime() const { return currentTime_; }
  double totalTime() const { return totalTime_; }
  const std::shared_ptr<media::Player>& player() const { return player_; }
  // Bare mode only: the paused mark, hidden at first; the owner shows and hides it.
  const std::shared_ptr<ui::ImageView>& player_img() const { return player_img_; }
  std::weak_ptr<CDPVideoPlayerDelegate> delegate() const { return delegate_; }
  void setDelegate(std::weak_ptr<CDPVideoPlayerDelegate> d) { delegate_ = std::move(d); }

  // What the built-in controls call.
  void backClick();
  void playOrPause();
  void switchClick();
  void sliderChange();
  void sliderChangeEnd();
  void tapGR(ui::GestureRecognizer& recognizer);
  void panGesture(ui::PanGestureRecognizer& pan);
  void timeGo();
  void showBar();
  void hideBar();
  void seeTime(double seconds);
  void updateTime(double seconds);

  // Inner state and parts, for the renderer and tests.
  const std::string& urlStr() const { return urlStr_; }
  const gfx::Rect& initFrame() const { return initFrame_; }
  bool haveOriginalUI() const { return haveOriginalUI_; }
  double lastShowBarTime() const { return lastShowBarTime_; }
  bool isShowBar() const { return isShowBar_; }
  bool dragSlider() const { return dragSlider_; }
  const std::shared_ptr<media::PlayerLayerView>& playerLayer() const { return playerLayer_; }
  const base::TimerRef& timer() const { return timer_; }
  const std::shared_ptr<ui::Slider>& volumeSlider() const { return volumeSlider_; }
  const std::shared_ptr<ui::View>& topBar() const { return topBar_; }
  const std::shared_ptr<CDPButton>& backButton() const { return backButton_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<ui::View>& footBar() const { return footBar_; }
  const std::shared_ptr<ui::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<ui::Button>& switchButton() const { return switchButton_; }
  const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
  const std::shared_ptr<ui::ProgressView>& progressView() const { return progressView_; }
  const std::shared_ptr<ui::Slider>& slider() const { return slider_; }
  const std::shared_ptr<ui::View>& bufferView() const { return bufferView_; }
  const std::shared_ptr<ui::ActivityIndicator>& activityView() const { return activityView_; }
  const std::shared_ptr<ui::Label>& bufferLabel() const { return bufferLabel_; }
  const std::shared_ptr<ui::PanGestureRecognizer>& panRecognizer() const { return pan_; }
  const std::shared_ptr<ui::TapGestureRecognizer>& tapRecognizer() const { return tap_; }

 private:
  // play(), an item that had finished starting again at second `restartAt`.
  void playFrom(double restartAt);
  void createPlayerWithContainView(ui::View& container);
  void observeRate();
  void addItemObservers();
  void addProgressObserver();
  void createTopBar();
  void createFootBar();
  void createBufferView();
  void checkAndUpdateStatus(int code);
  void showBufferView();
  void removeBufferView();
  void restoreOrChangeAlpha(bool shown);
  void restoreOrChangeTransForm(bool movedOut);
  void restoreOrChangeFrame(bool fullScreen);
  void updateFrame();
  void closePlayer();
  double now() const;
  // Runs `call` on the delegate, unless the view was closed or nobody listens.
  template <class F>
  void tell(F&& call) {
    if (closed_) return;
    if (auto d = delegate_.lock()) call(*d);
  }

  // Public state.
  std::shared_ptr<media::Player> player_;
  std::shared_ptr<ui::ImageView> player_img_;
  int status_ = StatusReady;
  bool isFullScreen_ = false;
  bool isSwitch_ = false;
  bool changeBar_ = false;
  std::string title_;
  double currentTime_ = 0;
  double totalTime_ = 0;
  std::weak_ptr<CDPVideoPlayerDelegate> delegate_;

  // Inner state.
  std::string urlStr_;
  gfx::Rect initFrame_;
  bool haveOriginalUI_ = false;
  double lastShowBarTime_ = 0;
  bool isShowBar_ = false;
  bool dragSlider_ = false;
  bool closed_ = false;
  std::shared_ptr<media::PlayerLayerView> playerLayer_;
  media::Observation playerTimeObserver_;
  media::Observation rateObservation_;
  media::Observation statusObservation_, loadedObservation_, keepUpObservation_;
  base::ObserverToken endObserver_, stallObserver_;
  base::TimerRef timer_;
  std::shared_ptr<ui::Slider> volumeSlider_;
  std::shared_ptr<ui::PanGestureRecognizer> pan_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
  std::shared_ptr<ui::View> topBar_;
  std::shared_ptr<CDPButton> backButton_;
  std::shared_ptr<ui::Label> titleLabel_;
  std::shared_ptr<ui::View> footBar_;
  std::shared_ptr<ui::Button> playButton_, switchButton_;
  std::shared_ptr<ui::Label> timeLabel_;
  std::shared_ptr<ui::ProgressView> progressView_;
  std::shared_ptr<ui::Slider> slider_;
  std::shared_ptr<ui::View> bufferView_;
  std::shared_ptr<ui::ActivityIndicator> activityView_;
  std::shared_ptr<ui::Label> bufferLabel_;
};

}  // namespace velmor
