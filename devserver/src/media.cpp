/*
 * Creates the sample clips, covers and avatars by running ffmpeg on generated test patterns, tones
 * and solid colours. missingJobs builds one argument list per file absent from the folder.
 * makeSampleMedia runs those lists through spawn, at most four children at once, each writing to a
 * ".part" file that is renamed into place only after a clean exit with a non-empty result. A
 * one-line recipe file decides whether existing clips are kept: when it differs, the clips (not
 * covers or avatars) are deleted first, and it is written again once an unfiltered run has made
 * everything.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <system_error>
#include <vector>

#include "sample_media.h"

// Handed to posix_spawnp so that ffmpeg inherits the server's environment.
extern char** environ;

namespace devserver {
namespace {

struct Job {
  std::filesystem::path out;
  std::vector<std::string> args;  // after the ffmpeg command itself, without the output name
};

// Starts ffmpeg with the arguments (no shell), output to `part`, its own output going nowhere.
// Returns the child's id, or -1 with errno set.
pid_t spawn(const std::string& ffmpeg, const Job& job, const std::filesystem::path& part) {
  // "-y" lets ffmpeg overwrite a ".part" file left behind by an earlier run, and "-nostdin" keeps
  // it from reading the server's input.
  std::vector<std::string> argv{ffmpeg, "-nostdin", "-hide_banner", "-loglevel", "error", "-y"};
  argv.insert(argv.end(), job.args.begin(), job.args.end());
  argv.push_back(part.string());
  std::vector<char*> cargs;
  // cargs points into argv's strings, so argv must stay alive until posix_spawnp has returned.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, ffmpeg.c_str(), &actions, nullptr, cargs.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    // posix_spawnp returns its error number instead of setting errno, so it is copied there for
    // the caller.
    errno = rc;
    return -1;
  }
  return pid;
}

std::string readRecipe(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::vector<Job> missingJobs(const std::filesystem::path& dir) {
  std::vector<Job> jobs;
  // The file name is the last part of the /media path, e.g. "/media/clip1.mp4" gives
  // dir/clip1.mp4, and any file already there counts as made. Each list ends with "-f" because the
  // output name ends in ".part", from which ffmpeg could not infer the format.
  auto want = [&](const std::string& path, std::vector<std::string> args) {
    auto out = dir / std::filesystem::path(path).filename();
    if (!std::filesystem::exists(out)) jobs.push_back({out, std::move(args)});
  };
  for (int i = 0; i < kSampleClipCount; ++i) {
    const auto& c = kSampleClips[i];
    const std::string secs = std::to_string(c.seconds);
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    const std::string hue = "hue=h=" + std::to_string(c.hue);
    want(sampleClipPath(i + 1),
         {"-f",         "lavfi",
          "-i",         "testsrc2=size=" + size + ":rate=10:duration=" + secs,
          "-f",         "lavfi",
          "-i",         "sine=frequency=" + std::to_string(c.tone) + ":duration=" + secs,
          "-vf",        hue,
          "-c:v",       "libx264",
          "-preset",    "ultrafast",
          "-crf",       "35",
          "-pix_fmt",   "yuv420p",
          "-c:a",       "aac",
          "-b:a",       "32k",
          "-shortest",  "-movflags",
          "+faststart", "-f",
          "mp4"});
    want(sampleCoverPath(i + 1), {"-f", "lavfi", "-i", "testsrc2=size=" + size + ":rate=1:duration=1", "-vf",
                                  hue, "-frames:v", "1", "-q:v", "4", "-f", "mjpeg"});
  }
  for (int i = 0; i < kSampleAvatarCount; ++i) {
    want(sampleAvatarPath(i + 1),
         {"-f", "lavfi", "-i", std::string("color=c=") + kSampleAvatarColours[i] + ":size=96x96:duration=1",
          "-vf",
          "drawbox=x=28:y=20:w=40:h=40:color=white@0.7:t=fill,drawbox=x=16:y=66:w=64:h=30:color=white@0.7:t="
          "fill",
          "-frames:v", "1", "-q:v", "4", "-f", "mjpeg"});
  }
  return jobs;
}

}  // namespace

void makeSampleMedia(const std::filesystem::path& dir, const std::string& ffmpeg,
                     const std::function<void(const std::string&)>& log, const std::string& only) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const auto recipe = dir / "clips.recipe";
  if (only.empty() && readRecipe(recipe) != kSampleClipRecipe) {
    for (int i = 0; i < kSampleClipCount; ++i)
      std::filesystem::remove(dir / std::filesystem::path(sampleClipPath(i + 1)).filename(), ec);
  }
  auto jobs = missingJobs(dir);
  if (!only.empty())
    std::erase_if(jobs, [&](const Job& j) { return j.out.filename().string() != only; });
  if (jobs.empty()) {
    if (only.empty()) std::ofstream(recipe) << kSampleClipRecipe;
    return;
  }
  log("making " + std::to_string(jobs.size()) + " sample media files with " + ffmpeg);

  constexpr std::size_t kParallel = 4;
  struct Running {
    pid_t pid;
    const Job* job;
    std::filesystem::path part;
  };
  std::vector<Running> running;
  std::size_t next = 0, made = 0;
  bool missingTool = false;

  auto finish = [&](const Running& r, int status) {
    // file_size with an error code returns the largest value on failure, which is above 0, so ec
    // is checked as well.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && std::filesystem::file_size(r.part, ec) > 0 && !ec) {
      std::filesystem::rename(r.part, r.job->out, ec);
      if (!ec) ++made;
    } else {
      // 127 is the status a spawned child reports when the program could not be run. It therefore
      // stops further starts, just as a failed spawn does.
      if (WIFEXITED(status) && WEXITSTATUS(status) == 127) missingTool = true;
      std::filesystem::remove(r.part, ec);
    }
  };

  while (next < jobs.size() || !running.empty()) {
    while (!missingTool && next < jobs.size() && running.size() < kParallel) {
      const Job& job = jobs[next++];
      auto part = job.out;
      part += ".part";
      pid_t pid = spawn(ffmpeg, job, part);
      if (pid < 0) {
        missingTool = true;
        break;
      }
      running.push_back({pid, &job, part});
    }
    if (running.empty()) break;
    int status = 0;
    // Children are reaped oldest first, so a slot opens only when the front job ends, even if a
    // later job finished earlier. A failed wait other than an interruption counts as a failed job.
    pid_t done = waitpid(running.front().pid, &status, 0);
    if (done < 0 && errno == EINTR) continue;
    finish(running.front(), done < 0 ? 1 : status);
    running.erase(running.begin());
  }

  if (missingTool)
    log("ffmpeg not found (" + ffmpeg + "): serving without sample media");
  else if (made < jobs.size())
    log("made " + std::to_string(made) + " of " + std::to_string(jobs.size()) + " sample media files");
  else
    log("sample media ready in " + dir.string());
  // Only a complete run without a filter records the recipe; otherwise the next start checks the
  // clips again.
  if (only.empty() && !missingTool && made == jobs.size()) std::ofstream(recipe) << kSampleClipRecipe;
}

}  // namespace devserver
