// devserver's request handling: the framing check of a request head, and every operation's parameter
// handling against a seeded in-memory database. The input is a request head, then a blank line, then
// the operation's "group!operation" on one line and its parameters as key=value lines; a parameter
// named "@file" carries an uploaded picture's bytes.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "api.h"
#include "db.h"
#include "devserver/server.h"
#include "fuzz/targets/Support.h"
#include "fuzz/targets/Targets.h"
#include "gate.h"
#include "store.h"

namespace {

struct World {
  devserver::Options options;
  devserver::sql::Db db;
  std::unique_ptr<devserver::Api> api;
  std::vector<std::string> names;
};

World& world() {
  static World* w = [] {
    auto* w = new World;
    w->options.media = false;
    w->options.quiet = true;
    w->options.passwordIterations = 1;  // seeding stays quick
    std::string error;
    fuzzing::check(w->db.open(":memory:", &error), "in-memory database opens");
    devserver::createSchema(w->db);
    devserver::seedSampleData(w->db, w->options, 1'790'000'000);
    const auto storage = fuzzing::freshScratch("devserver-storage");
    w->api = std::make_unique<devserver::Api>(devserver::Api::Context{
        w->db, w->options, storage, [](const std::string& s) { return "http://127.0.0.1:1/" + s; },
        [](const std::string&) {}, [] { return std::int64_t{1'790'000'000}; }});
    w->names = w->api->names();
    return w;
  }();
  return *w;
}

std::string_view nextLine(std::string_view& rest) {
  const size_t end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
  return line;
}

}  // namespace

int fuzz_devserver(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t blank = in.find("\r\n\r\n");
  const std::string head(in.substr(0, blank));
  long long bodyLength = 0;
  bool addEmptyLength = false;
  devserver::checkFraming(head, 1 << 20, bodyLength, addEmptyLength);
  if (blank == std::string_view::npos) return 0;

  World& w = world();
  std::string_view rest = in.substr(blank + 4);
  std::string name(nextLine(rest));
  // An unknown name picks an operation by its first byte, so every operation gets inputs.
  const devserver::Api::Operation* op = w.api->find(name);
  if (!op && !w.names.empty()) {
    name = w.names[name.empty() ? 0 : static_cast<unsigned char>(name[0]) % w.names.size()];
    op = w.api->find(name);
  }
  if (!op) return 0;
  devserver::Params params;
  params.setClient("127.0.0.1");
  while (!rest.empty()) {
    std::string_view line = nextLine(rest);
    const size_t eq = line.find('=');
    const std::string key(line.substr(0, eq));
    const std::string value(eq == std::string_view::npos ? std::string_view{} : line.substr(eq + 1));
    if (key == "@file") {
      params.addFile("img", {"a.jpg", "image/jpeg", value});
    } else {
      params.add(key, value);
    }
  }
  try {
    const auto reply = w.api->call(name, *op, params);
    fuzzing::check(reply.is_object() && reply.contains("status"), "every reply carries a status");
    (void)reply.dump();
  } catch (const std::exception&) {
    // The server answers these with a 500; what matters here is that nothing worse happens.
  }
  return 0;
}
