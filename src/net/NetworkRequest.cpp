/*
 * Bridges the screens' ReturnBlock to the platform HTTP client. Each public method picks a GET, a
 * form POST or a multipart POST and wraps the block with adapt, which turns platform errors into
 * RequestError. Images are first encoded to JPEG parts. If encoding fails, nothing is sent and
 * failLater reports a single failure instead.
 */
#include "src/net/NetworkRequest.h"

#include "platform/base/RunLoop.h"
#include "platform/graphics/Jpeg.h"
#include "platform/net/HttpClient.h"

namespace velmor {

namespace {

// Uploads are compressed hard: the server only keeps small pictures.
constexpr double kUploadQuality = 0.1;

// A null block is tolerated. On any error, the block gets std::nullopt whatever data the client
// passed, so a failure never carries a body. For example, a client error with status 404 becomes
// RequestError{404, message}.
net::Completion adapt(ReturnBlock returnBlcok) {
  return [returnBlcok = std::move(returnBlcok)](const net::Error* error,
                                                const std::optional<std::string>& data) {
    if (!returnBlcok) return;
    if (error) {
      RequestError e{error->status, error->message};
      returnBlcok(&e, std::nullopt);
      return;
    }
    returnBlcok(nullptr, data);
  };
}

// A request that cannot be sent still completes once, on the main loop, as a failure.
void failLater(ReturnBlock returnBlcok, std::string message) {
  // The failure is posted rather than called directly, so the block still runs later on the main
  // loop and never inside the sender's own call.
  base::RunLoop::main().post([returnBlcok = std::move(returnBlcok), message = std::move(message)] {
    if (!returnBlcok) return;
    // Status 0 marks that no response came back.
    RequestError e{0, message};
    returnBlcok(&e, std::nullopt);
  });
}

std::optional<net::FilePart> jpegPart(const gfx::ImageRef& image, const std::string& name,
                                      const std::string& filename) {
  // A null image and a failed encoding both give std::nullopt, and both callers treat that as a
  // failed request.
  if (!image) return std::nullopt;
  auto bytes = gfx::encodeJpeg(*image, kUploadQuality);
  if (!bytes) return std::nullopt;
  return net::FilePart{name, filename, "image/jpeg", std::move(*bytes)};
}

}  // namespace

void NetworkRequest::getWithURL(const std::string& url, const Params& params, ReturnBlock returnBlcok,
                                ArrivalReader readOnArrival) {
  net::HttpClient::get(url, params, adapt(std::move(returnBlcok)), std::move(readOnArrival));
}

void NetworkRequest::postWithURL(const std::string& url, const Params& params, ReturnBlock returnBlcok,
                                 ArrivalReader readOnArrival) {
  net::HttpClient::postForm(url, params, adapt(std::move(returnBlcok)), std::move(readOnArrival));
}

void NetworkRequest::postImageWithURL(const std::string& url, const Params& params,
                                      const gfx::ImageRef& image, const std::string& name,
                                      ReturnBlock returnBlcok) {
  // The part is named `name` and its file name is `name` plus ".png"; for example "avatar" gives
  // "avatar.png". The content type stays "image/jpeg".
  auto part = jpegPart(image, name, name + ".png");
  if (!part) {
    failLater(std::move(returnBlcok), "the image could not be encoded");
    return;
  }
  std::vector<net::FilePart> files;
  files.push_back(std::move(*part));
  net::HttpClient::postMultipart(url, params, std::move(files), adapt(std::move(returnBlcok)));
}

// The counter starts at 0, so names run "file1", "file2", and so on. Each part's file name equals
// its part name. An empty image list still posts the fields alone.
void NetworkRequest::posMoretImageWithURL(const std::string& url, const Params& params,
                                          const std::vector<gfx::ImageRef>& images, ReturnBlock returnBlcok) {
  std::vector<net::FilePart> files;
  for (size_t i = 0; i < images.size(); ++i) {
    const std::string name = "file" + std::to_string(i + 1);
    auto part = jpegPart(images[i], name, name);
    // One image that cannot be encoded abandons the whole upload. No parts are sent, and the block
    // gets exactly one failure.
    if (!part) {
      failLater(std::move(returnBlcok), "an image could not be encoded");
      return;
    }
    files.push_back(std::move(*part));
  }
  net::HttpClient::postMultipart(url, params, std::move(files), adapt(std::move(returnBlcok)));
}

}  // namespace velmor
