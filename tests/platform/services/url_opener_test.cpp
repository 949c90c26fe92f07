// The desktop's URL opener: the program is found on PATH and started with the address as its one
// argument (no shell between, so nothing in the address is interpreted); only web addresses go out;
// without a program the application's opener answers false, and the app shows the address instead.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/services/UrlOpener.h"
#include "platform/ui/Window.h"
#include "support/Fixture.h"

namespace {

namespace fs = std::filesystem;

class UrlOpenerTest : public testsupport::PlatformTest {
 protected:
  // A stub opener that writes its arguments, one a line, to `out`.
  fs::path stub(const fs::path& out) {
    const fs::path p = dir.path() / "xdg-open";
    std::ofstream(p) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > " << out.string() << ".part\n"
                     << "mv " << out.string() << ".part " << out.string() << "\n";
    fs::permissions(p, fs::perms::owner_all);
    return p;
  }
  // What the stub wrote, once it has run (the opener is not waited for).
  static std::string written(const fs::path& out) {
    for (int i = 0; i < 500 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  testsupport::TempDir dir;
};

TEST_F(UrlOpenerTest, TheProgramGetsTheAddressAsItsOneArgument) {
  const fs::path out = dir.path() / "args";
  const fs::path program = stub(out);
  const std::string url = "https://apps.store.example/app/id1?a=1&b=$(touch x);c 'd'";
  ASSERT_TRUE(services::UrlOpener::open(program, url));
  EXPECT_EQ(written(out), url + "\n");
  EXPECT_FALSE(fs::exists(dir.path() / "x"));

  // Through the application, as the window installs it.
  fs::remove(out);
  auto& app = ui::Application::shared();
  app.urlOpener = services::UrlOpener::desktop(program);
  EXPECT_TRUE(app.openURL("http://127.0.0.1:8080/page"));
  EXPECT_EQ(written(out), "http://127.0.0.1:8080/page\n");
}

TEST_F(UrlOpenerTest, OnlyWebAddressesGoOutAndNoProgramAnswersFalse) {
  const fs::path out = dir.path() / "args";
  const fs::path program = stub(out);
  for (const char* url : {"", "-h", "--help", "file:///etc/passwd", "javascript:alert(1)", "https://",
                          "https://a\nb", "ftp://x"}) {
    EXPECT_FALSE(services::UrlOpener::open(program, url)) << url;
  }
  EXPECT_FALSE(services::UrlOpener::open(dir.path() / "missing", "https://a.example"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(fs::exists(out));

  auto& app = ui::Application::shared();
  app.urlOpener = services::UrlOpener::desktop(std::nullopt);
  EXPECT_FALSE(app.openURL("https://apps.store.example/app/id1"));
  EXPECT_EQ(app.openedURLs().back(), "https://apps.store.example/app/id1");
}

TEST_F(UrlOpenerTest, FindLooksOnThePath) {
  stub(dir.path() / "args");
  const char* old = std::getenv("PATH");
  const std::string saved = old ? old : "";
  setenv("PATH", ("/nonexistent:" + dir.path().string()).c_str(), 1);
  EXPECT_EQ(services::UrlOpener::find(), dir.path() / "xdg-open");
  EXPECT_EQ(services::UrlOpener::find("no-such-opener"), std::nullopt);
  EXPECT_EQ(services::UrlOpener::find("../xdg-open"), std::nullopt);
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
