#pragma once
// Minimal logging to stderr. Never pass secrets (passwords, tokens, keys) to these functions.

#include <string_view>

namespace base {

enum class LogLevel { Debug, Info, Warning, Error, Silent };
void setLogLevel(LogLevel level);
LogLevel logLevel();
void logDebug(std::string_view msg);
void logInfo(std::string_view msg);
void logWarning(std::string_view msg);
void logError(std::string_view msg);

}  // namespace base
