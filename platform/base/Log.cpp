/*
 * Writes each message as one tagged stderr line, dropping those below the level set by setLogLevel
 * (Info at start); the mutex keeps lines from different threads apart.
 */
#include "platform/base/Log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace base {

namespace {
std::atomic<LogLevel> gLevel{LogLevel::Info};
std::mutex gMutex;
void emit(LogLevel level, const char* tag, std::string_view msg) {
  // Silent sits above Error, so it drops every message.
  if (level < gLevel.load()) return;
  std::lock_guard lock(gMutex);
  std::fprintf(stderr, "[velmor %s] %.*s\n", tag, static_cast<int>(msg.size()), msg.data());
}
}  // namespace

void setLogLevel(LogLevel level) { gLevel = level; }
LogLevel logLevel() { return gLevel; }
void logDebug(std::string_view m) { emit(LogLevel::Debug, "debug", m); }
void logInfo(std::string_view m) { emit(LogLevel::Info, "info", m); }
void logWarning(std::string_view m) { emit(LogLevel::Warning, "warn", m); }
void logError(std::string_view m) { emit(LogLevel::Error, "error", m); }

}  // namespace base
