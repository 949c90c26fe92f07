#include <mutex>

#include "platform/media/FfmpegEngine.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace media {

MediaProbe probeWithFfmpeg(const std::string& path) {
  // A file that is no video is an outcome of its own, not a message on the console.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  MediaProbe p;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return p;
  if (avformat_find_stream_info(ctx, nullptr) >= 0) {
    bool video = false;
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
      const auto type = ctx->streams[i]->codecpar->codec_type;
      video = video || type == AVMEDIA_TYPE_VIDEO;
      p.hasAudio = p.hasAudio || type == AVMEDIA_TYPE_AUDIO;
    }
    if (ctx->duration > 0) p.duration = static_cast<double>(ctx->duration) / AV_TIME_BASE;
    p.ok = video && p.duration > 0;
  }
  avformat_close_input(&ctx);
  return p;
}

}  // namespace media
