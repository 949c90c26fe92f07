/*
 * Maps (storyboard, identifier) pairs to controller factories kept in function-local statics, so
 * registration works from anywhere without depending on global initialisation order. instantiate
 * looks up the factory and falls back to a placeholder controller. An identifier that was neither
 * registered nor declared goes to the installed handler, or else to the log and a debug abort.
 * Every controller it returns carries its storyboard identity. Initial controllers live in a
 * separate map keyed by the storyboard name alone.
 */
#include "platform/ui/Storyboard.h"

#include <cstdlib>
#include <set>

#include "platform/base/Log.h"

namespace ui {

namespace {
std::map<std::pair<std::string, std::string>, Storyboard::Factory>& registry() {
  static std::map<std::pair<std::string, std::string>, Storyboard::Factory> r;
  return r;
}
// registerScene inserts here as well, so every registered scene also counts as declared.
std::set<std::pair<std::string, std::string>>& declared() {
  static std::set<std::pair<std::string, std::string>> d;
  return d;
}
Storyboard::UnknownSceneHandler& unknownSceneHandler() {
  static Storyboard::UnknownSceneHandler h;
  return h;
}
}  // namespace

std::shared_ptr<ViewController> Storyboard::instantiate(const std::string& identifier) const {
  std::shared_ptr<ViewController> vc;
  // A registered but empty factory, or one that returns null, leaves vc empty and falls through to
  // the placeholder below.
  if (auto it = registry().find({name_, identifier}); it != registry().end() && it->second) vc = it->second();
  // Only an undeclared identifier reaches the error path; a declared one without a working factory
  // quietly gets a placeholder.
  if (!vc && !isDeclared(name_, identifier)) {
    if (unknownSceneHandler()) {
      unknownSceneHandler()(name_, identifier);
    } else {
      base::logError("storyboard " + name_ + " has no scene \"" + identifier + "\"");
#ifndef NDEBUG
      // With NDEBUG defined, execution continues and the placeholder is returned.
      std::abort();
#endif
    }
  }
  if (!vc) vc = std::make_shared<PlaceholderViewController>();
  vc->setStoryboardIdentity(name_, identifier);
  return vc;
}

namespace {
std::map<std::string, Storyboard::Factory>& initials() {
  static std::map<std::string, Storyboard::Factory> r;
  return r;
}
}  // namespace

std::shared_ptr<ViewController> Storyboard::instantiateInitialViewController() const {
  auto it = initials().find(name_);
  // Unlike instantiate, a missing or empty initial factory gives nullptr, with no placeholder and
  // no error.
  if (it == initials().end() || !it->second) return nullptr;
  auto vc = it->second();
  // Initial controllers are tagged with an empty identifier.
  if (vc) vc->setStoryboardIdentity(name_, "");
  return vc;
}

void Storyboard::registerInitial(const std::string& sb, Factory f) {
  initials()[sb] = std::move(f);
}

void Storyboard::registerScene(const std::string& sb, const std::string& id, Factory f) {
  registry()[{sb, id}] = std::move(f);
  declared().insert({sb, id});
}

bool Storyboard::hasScene(const std::string& sb, const std::string& id) {
  return registry().count({sb, id}) > 0;
}
void Storyboard::declareScene(const std::string& sb, const std::string& id) {
  declared().insert({sb, id});
}
bool Storyboard::isDeclared(const std::string& sb, const std::string& id) {
  return declared().count({sb, id}) > 0;
}

std::vector<std::pair<std::string, std::string>> Storyboard::declaredScenes() {
  return {declared().begin(), declared().end()};
}

void Storyboard::setUnknownSceneHandler(UnknownSceneHandler handler) {
  unknownSceneHandler() = std::move(handler);
}

}  // namespace ui
