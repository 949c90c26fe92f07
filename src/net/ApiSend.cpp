// Sending is kept apart from the table so that code using only the table and the builders does not
// pull in the HTTP client.
#include <cassert>

#include "platform/base/Log.h"
#include "src/net/Api.h"

namespace velmor::api {

void callOperation(Op op, const Params& params, ReturnBlock returnBlcok) {
  callOperationWithImage(op, params, nullptr, std::move(returnBlcok));
}

void callOperationWithImage(Op op, const Params& params, const gfx::ImageRef& image, ReturnBlock returnBlcok,
                            ArrivalReader readOnArrival) {
  assert(paramsFit(op, params) && "parameters do not match the operation table");
  const auto& info = operationInfo(op);
  // Only the masked form is ever logged: passwords, codes and tokens stay out of logs.
  base::logDebug(describeForLog(op, params));
  const std::string url = apiURL(op);
  switch (info.verb) {
    case Verb::Get:
      NetworkRequest::getWithURL(url, params, std::move(returnBlcok), std::move(readOnArrival));
      break;
    case Verb::Post:
      NetworkRequest::postWithURL(url, params, std::move(returnBlcok), std::move(readOnArrival));
      break;
    case Verb::Multipart:
      NetworkRequest::postImageWithURL(url, params, image, std::string(info.filePart),
                                       std::move(returnBlcok));
      break;
  }
}

void Call::send(ReturnBlock returnBlcok, ArrivalReader readOnArrival) const {
  callOperationWithImage(op, params, image, std::move(returnBlcok), std::move(readOnArrival));
}

}  // namespace velmor::api
