/*
 * Tests NetworkRequest's senders against the fixture's scripted server: field order and encoding
 * for GET and form POST, the multipart JPEG upload of one or several images, the refusal of null
 * or empty images, and how a transport failure reaches the callback. record() returns a
 * ReturnBlock that counts calls and keeps the last error flag and body, so each test reads the
 * outcome after telling the server to respond or fail.
 */
#include "src/net/NetworkRequest.h"

#include "platform/graphics/Jpeg.h"
#include "reply_fixture.h"

namespace {

using nettest::ScreenTest;
using velmor::NetworkRequest;

class RequestTest : public ScreenTest {
 protected:
  // Each call overwrites failed and received while calls keeps counting.
  velmor::ReturnBlock record() {
    return [this](const velmor::RequestError* error, const std::optional<std::string>& data) {
      ++calls;
      failed = error != nullptr;
      received = data;
    };
  }
  static gfx::ImageRef picture(int w, int h) {
    // Four bytes per pixel, all 200; the size_t cast keeps w*h*4 from overflowing int, e.g. 40x30
    // gives 4800 bytes.
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4, 200);
    return std::make_shared<gfx::Image>(w, h, std::move(px));
  }

  int calls = 0;
  bool failed = false;
  std::optional<std::string> received;
};

TEST_F(RequestTest, GetAndPostSendTheFieldsInCallerOrder) {
  const velmor::Params params = {{"user_id", "7"}, {"page_no", "1"}, {"nick_name", "小 明"}};
  NetworkRequest::getWithURL("http://api/a.action", params, record());
  NetworkRequest::postWithURL("http://api/b.action", params, record());
  ASSERT_EQ(server->count(), 2u);

  const auto& get = server->request(0);
  EXPECT_EQ(get.method, net::Method::Get);
  // The query keeps caller order and percent-encodes UTF-8 and the space as %20.
  EXPECT_EQ(get.address(), "http://api/a.action?user_id=7&page_no=1&nick_name=%E5%B0%8F%20%E6%98%8E");
  const auto& post = server->request(1);
  EXPECT_EQ(post.method, net::Method::Post);
  EXPECT_EQ(post.encoding, net::Encoding::Form);
  EXPECT_EQ(post.url, "http://api/b.action");
  EXPECT_EQ(post.fields, params);

  // Answers the POST at index 1; the GET at index 0 stays pending, so the block runs once.
  server->respond(1, 200, R"({"status":1})");
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(failed);
  EXPECT_EQ(received, R"({"status":1})");
}

TEST_F(RequestTest, ImageUploadIsFieldsThenOneJpegAtLowQuality) {
  auto img = picture(40, 30);
  NetworkRequest::postImageWithURL("http://api/up.action", {{"user_id", "7"}, {"updateType", "6"}}, img,
                                   "img", record());
  ASSERT_EQ(server->count(), 1u);
  const auto& r = server->lastRequest();
  EXPECT_EQ(r.encoding, net::Encoding::Multipart);
  EXPECT_EQ(r.fields, (net::Fields{{"user_id", "7"}, {"updateType", "6"}}));
  ASSERT_EQ(r.files.size(), 1u);
  EXPECT_EQ(r.files[0].name, "img");
  EXPECT_EQ(r.files[0].filename, "img.png");
  EXPECT_EQ(r.files[0].contentType, "image/jpeg");
  // Bytes match a quality-0.1 encode of the same image and decode back at width 40.
  EXPECT_EQ(r.files[0].bytes, gfx::encodeJpeg(*img, 0.1));
  auto back = gfx::decodeJpeg(r.files[0].bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixelWidth(), 40);
}

TEST_F(RequestTest, SeveralImagesArePartsFileOneToN) {
  // Parts are named in list order, file1 then file2, with the filename equal to the name.
  NetworkRequest::posMoretImageWithURL("http://api/m.action", {}, {picture(4, 4), picture(5, 5)}, record());
  const auto& files = server->lastRequest().files;
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, "file1");
  EXPECT_EQ(files[0].filename, "file1");
  EXPECT_EQ(files[1].name, "file2");
}

// A null image and a list holding one empty image: nothing goes out and each block fails with no
// data.
TEST_F(RequestTest, MissingOrEmptyImageFailsOnceWithoutSending) {
  NetworkRequest::postImageWithURL("http://api/up.action", {}, nullptr, "img", record());
  NetworkRequest::posMoretImageWithURL("http://api/m.action", {},
                                       {picture(2, 2), std::make_shared<gfx::Image>()}, record());
  // Failures come later from the run loop, so the counts are read after runUntilIdle.
  EXPECT_EQ(calls, 0);  // never synchronously
  runUntilIdle();
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(received.has_value());
  EXPECT_EQ(server->count(), 0u);
}

TEST_F(RequestTest, FailureGivesAnErrorAndNoData) {
  NetworkRequest::getWithURL("http://api/a.action", {}, record());
  // fail(0) fails request index 0 at the transport.
  server->fail(0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(received.has_value());
}

}  // namespace
