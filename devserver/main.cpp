// velmor-devserver: the API server stand-in, its peers and sample data, for the demo and for tests.
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "devserver/server.h"

namespace {

// Written only by onSignal and read by main's wait loop; it is a volatile sig_atomic_t so that the
// handler may write it.
volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
  stopRequested = 1;
}

// Accepts only a whole decimal number from `lowest` to 65535, so "80x", "" and "70000" are each
// refused with a message. `lowest` lets --analytics-port take -1 while --port starts at 0. On a
// refusal `out` is left untouched.
bool parsePort(const std::string& v, long lowest, int& out) {
  char* end = nullptr;
  const long port = std::strtol(v.c_str(), &end, 10);
  // On an empty string strtol leaves `end` at the terminating '\0' and returns 0, so without the
  // empty check "" would read as port 0.
  if (v.empty() || *end != '\0' || port < lowest || port > 65535) {
    std::cerr << "bad port: " << v << "\n";
    return false;
  }
  out = static_cast<int>(port);
  return true;
}

// Prints the defaults it is given, which main captures after the environment tokens and the
// analytics port are applied, so the help shows what a run with no options would use.
void usage(const devserver::Options& d) {
  std::cout << "usage: velmor-devserver [options]\n"
               "  --host ADDR            address to listen on (default "
            << d.host << ")\n  --port N               port, 0 for any free one (default " << d.port
            << ")\n  --analytics-port N     second port for the analytics collector, -1 for none (default "
            << d.analyticsPort
            << ")\n  --data DIR             data folder: database, uploads, sample media (default "
            << d.dataDir.string()
            << ")\n  --reset                drop the database and uploads, then seed afresh\n"
               "  --no-media             do not make the sample clips and pictures with ffmpeg\n"
               "  --ffmpeg CMD           ffmpeg command (default "
            << d.ffmpeg
            << ")\n  --public-url URL       base of the addresses in replies (default http://HOST:PORT)\n"
            << "  --sms-code CODE        the development SMS code (default " << d.smsCode << ")\n"
            << "  --sample-password PWD  password of the sample accounts (default " << d.samplePassword
            << ")\n"
            << "  --store-version V      version the store lookup reports (default " << d.storeVersion
            << ")\n"
            << "  --kit-token T          token an upload to the kit storage must carry (default: "
               "$VELMOR_KIT_TOKEN, else built in)\n"
            << "  --analytics-token T    token an analytics event must carry (default: "
               "$VELMOR_ANALYTICS_TOKEN, else built in)\n"
            << "  --quiet                no log lines\n";
}

}  // namespace

int main(int argc, char** argv) {
  devserver::Options opt;
  // Here the analytics collector gets its own port by default, unlike the -1 that Options starts
  // with.
  opt.analyticsPort = 8006;
  // The app reads its kit token from the same variable, so both sides agree when it is set.
  if (const char* t = std::getenv("VELMOR_KIT_TOKEN"); t && *t) opt.kitToken = t;
  if (const char* t = std::getenv("VELMOR_ANALYTICS_TOKEN"); t && *t) opt.analyticsToken = t;
  // Taken before the arguments are parsed, so --help and usage errors show the defaults and not
  // values given earlier on the command line.
  const devserver::Options defaults = opt;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it; an option given last with
    // no value exits with status 2 from inside the loop.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << a << " needs a value\n";
        std::exit(2);
      }
      out = argv[++i];
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      usage(defaults);
      return 0;
    } else if (a == "--host") {
      value(opt.host);
    } else if (a == "--port") {
      value(v);
      // Status 2 marks bad usage, and status 1 below marks a start that failed.
      if (!parsePort(v, 0, opt.port)) return 2;
    } else if (a == "--analytics-port") {
      value(v);
      if (!parsePort(v, -1, opt.analyticsPort)) return 2;
    } else if (a == "--data") {
      value(v);
      opt.dataDir = v;
    } else if (a == "--reset") {
      opt.reset = true;
    } else if (a == "--no-media") {
      opt.media = false;
    } else if (a == "--ffmpeg") {
      value(opt.ffmpeg);
    } else if (a == "--public-url") {
      value(opt.publicUrl);
    } else if (a == "--sms-code") {
      value(opt.smsCode);
    } else if (a == "--sample-password") {
      value(opt.samplePassword);
    } else if (a == "--store-version") {
      value(opt.storeVersion);
    } else if (a == "--kit-token") {
      value(opt.kitToken);
    } else if (a == "--analytics-token") {
      value(opt.analyticsToken);
    } else if (a == "--quiet") {
      opt.quiet = true;
    } else {
      std::cerr << "unknown option: " << a << "\n";
      usage(defaults);
      return 2;
    }
  }

  devserver::Server server(opt);
  // start() returns -1 and sets lastError() when the database, the media or the bind fails.
  if (server.start() < 0) {
    std::cerr << "velmor-devserver: " << server.lastError() << "\n";
    return 1;
  }
  // The handlers only set the flag. pause() returns after a handler has run, and the loop then
  // checks the flag again.
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!stopRequested) pause();
  // Reached only after SIGINT or SIGTERM has set the flag.
  server.stop();
  return 0;
}
