#pragma once
// The request wrapper every screen uses. Each call sends one request through the platform's HTTP
// client; `returnBlcok` runs exactly once on the main loop with (error, data): data is the raw body
// on a 2xx status, and std::nullopt (with an error) on any failure.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Image.h"

namespace velmor {

// Parameters keep the order the caller built them in.
using Params = std::vector<std::pair<std::string, std::string>>;

struct RequestError {
  int httpStatus = 0;   // 0 when no response came back
  std::string message;  // for logs only; screens never show it
};

using ReturnBlock = std::function<void(const RequestError* error, const std::optional<std::string>& data)>;
// Reads a successful reply's bytes on the transfer's thread before `returnBlcok` runs on the main loop
// (see net::Request::readOnArrival): it captures only plain data, which the block then takes.
using ArrivalReader = std::function<void(const std::string& data)>;

class NetworkRequest {
 public:
  // GET with the parameters in the query string.
  static void getWithURL(const std::string& url, const Params& params, ReturnBlock returnBlcok,
                         ArrivalReader readOnArrival = nullptr);
  // POST with a form-encoded body.
  static void postWithURL(const std::string& url, const Params& params, ReturnBlock returnBlcok,
                          ArrivalReader readOnArrival = nullptr);
  // Multipart POST: the fields, then one JPEG part (quality 0.1) named `name`, file name "<name>.png".
  static void postImageWithURL(const std::string& url, const Params& params, const gfx::ImageRef& image,
                               const std::string& name, ReturnBlock returnBlcok);
  // Multipart POST with one JPEG part per image, named "file1", "file2", ...
  static void posMoretImageWithURL(const std::string& url, const Params& params,
                                   const std::vector<gfx::ImageRef>& images, ReturnBlock returnBlcok);
};

}  // namespace velmor
