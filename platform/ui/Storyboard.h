#pragma once
// Storyboards become a registry of factories: Storyboard("Mine").instantiate("Login") builds the
// controller in code. A declared identifier without a factory gives a placeholder that keeps the
// values set on it. An identifier the storyboard does not declare is an error (a misspelt one would
// otherwise open a blank screen unnoticed): it is logged, stops a debug build, and is handed to the
// handler a test installs; a release build shows the placeholder.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/ViewController.h"

namespace ui {

class Storyboard {
 public:
  using Factory = std::function<std::shared_ptr<ViewController>()>;
  explicit Storyboard(std::string name) : name_(std::move(name)) {}

  std::shared_ptr<ViewController> instantiate(const std::string& identifier) const;
  template <class T>
  std::shared_ptr<T> instantiateAs(const std::string& identifier) const {
    return std::dynamic_pointer_cast<T>(instantiate(identifier));
  }

  // The storyboard's initial controller (e.g. the main navigation controller).
  std::shared_ptr<ViewController> instantiateInitialViewController() const;
  static void registerInitial(const std::string& storyboard, Factory f);

  static void registerScene(const std::string& storyboard, const std::string& identifier, Factory f);
  static bool hasScene(const std::string& storyboard, const std::string& identifier);
  // Identifiers that must exist; unregistered ones become placeholders.
  static void declareScene(const std::string& storyboard, const std::string& identifier);
  static bool isDeclared(const std::string& storyboard, const std::string& identifier);
  // Every declared (storyboard, identifier), registered or not, in order.
  static std::vector<std::pair<std::string, std::string>> declaredScenes();

  // Replaces what an undeclared identifier does (nullptr: the default above); the placeholder is
  // still returned after the handler.
  using UnknownSceneHandler =
      std::function<void(const std::string& storyboard, const std::string& identifier)>;
  static void setUnknownSceneHandler(UnknownSceneHandler handler);

 private:
  std::string name_;
};

}  // namespace ui
