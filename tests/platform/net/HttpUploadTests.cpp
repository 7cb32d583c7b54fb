/*
 * Tests HttpClient::uploadMultipart against a local ContentServer. The fixture's upload helper
 * builds a fixed three-part body with custom headers, starts the upload, and lets the client go
 * out of scope at once. Whichever callback fires adds to the shared call count and stores what it
 * got. Each test then runs the main loop until a call is recorded and waits for background threads
 * to go idle. Only after both does it check that exactly one callback ran, on the main thread,
 * with the expected response or error, and what the server received.
 */
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/net/HttpClient.h"
#include "platform/net/MultipartBody.h"
#include "support/ClosedPort.h"
#include "support/ContentServer.h"
#include "support/WaitCeiling.h"

#include <gtest/gtest.h>

#include <optional>

using foundation::RunLoop;
using namespace net;
using support::ContentServer;
using support::Reply;

namespace {

class HttpUploadTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test thread becomes the main loop, so RunLoop::isMainThread in the callbacks can
        // tell where delivery happened.
        RunLoop::adoptCurrentThread();
        RunLoop::main().reset();
        ASSERT_TRUE(m_server.start());
    }
    void TearDown() override
    {
        // The callbacks capture this, so background work must be idle before the fixture's fields
        // are destroyed.
        EXPECT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));
        RunLoop::main().reset();
    }

    // Starts an upload from a client that is gone by the time the answer comes, and records the callbacks.
    void upload(const std::string& url, double timeout = 10)
    {
        MultipartBody body("TestBoundary");
        body.addField("userid", "42");
        body.addField("title", "夕阳");
        // The length is passed explicitly because the literal holds an embedded NUL, and the const
        // char* constructor would stop there.
        body.addFile("pic", "photo.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\0jpeg", 8));
        HttpClient client;
        client.setUserAgent("Uploader/2");
        client.uploadMultipart(url, body, { { "X-Token", "t1" } }, timeout,
            [this](HttpResponse response) {
                // Counting every call, not just setting a flag, lets the tests catch a response
                // and an error both being delivered.
                ++m_calls;
                m_onMain = RunLoop::isMainThread();
                m_response = std::move(response);
            },
            [this](HttpError error) {
                ++m_calls;
                m_onMain = RunLoop::isMainThread();
                m_error = std::move(error);
            });
    }

    ContentServer m_server;
    int m_calls = 0;
    bool m_onMain = false;
    // Each optional stays empty unless its own callback ran, so the tests can also check that the
    // other one never fired.
    std::optional<HttpResponse> m_response;
    std::optional<HttpError> m_error;
};

TEST_F(HttpUploadTest, FinishedArrivesOnTheMainLoopWithTheServersAnswer)
{
    m_server.reply("/upload.aspx", Reply::json(R"({"result":"ok"})").withStatus(201));

    upload(m_server.url("/upload.aspx?type=photo"));
    // Nothing may be delivered from inside uploadMultipart itself; results wait for the main loop
    // to run.
    EXPECT_EQ(m_calls, 0) << "a callback ran before the main loop did";
    // runUntil gives up after waitCeiling and returns false, which ends the test rather than
    // letting it hang.
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return m_calls > 0; }, support::waitCeiling));
    // Waiting for idle before counting makes a late second callback show up as m_calls == 2.
    EXPECT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));

    EXPECT_EQ(m_calls, 1);
    EXPECT_TRUE(m_onMain);
    ASSERT_TRUE(m_response.has_value());
    EXPECT_EQ(m_response->statusCode(), 201);
    EXPECT_EQ(m_response->body(), R"({"result":"ok"})");

    // The "photo" argument narrows the match to requests carrying that value, which this upload
    // has in its query string.
    const auto received = m_server.requestsTo("/upload.aspx", "photo");
    ASSERT_EQ(received.size(), 1u);
    const auto& request = received[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.headers.value("Content-Type"), "multipart/form-data; boundary=TestBoundary");
    EXPECT_EQ(request.headers.value("X-Token"), "t1");
    EXPECT_EQ(request.headers.value("User-Agent"), "Uploader/2");
    // Plain fields expect an empty file name and content type; only the file part carries both.
    const struct {
        std::string name;
        std::string fileName;
        std::string contentType;
        std::string content;
    } parts[] = {
        { "userid", "", "", "42" },
        { "title", "", "", "夕阳" },
        { "pic", "photo.jpg", "image/jpeg", std::string("\xFF\xD8\xFF\0jpeg", 8) },
    };
    for (const auto& expected : parts) {
        const auto* part = request.part(expected.name);
        // A missing part stops the test here, before part is dereferenced below.
        ASSERT_NE(part, nullptr) << expected.name;
        EXPECT_EQ(part->fileName, expected.fileName) << expected.name;
        EXPECT_EQ(part->contentType, expected.contentType) << expected.name;
        EXPECT_EQ(part->content, expected.content) << expected.name;
    }
}

TEST_F(HttpUploadTest, FailedArrivesOnTheMainLoopWhenNothingAnswers)
{
    // Nothing listens on this port, so the connection is refused and the error kind should be
    // CannotConnect.
    const support::ClosedPort closed;

    upload(closed.baseUrl() + "/upload.aspx");
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return m_calls > 0; }, support::waitCeiling));
    EXPECT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));

    EXPECT_EQ(m_calls, 1);
    EXPECT_TRUE(m_onMain);
    EXPECT_FALSE(m_response.has_value());
    ASSERT_TRUE(m_error.has_value());
    EXPECT_EQ(m_error->kind, HttpErrorKind::CannotConnect);
}

TEST_F(HttpUploadTest, TimeOutIsAFailure)
{
    // The server holds the reply back long enough for the 0.3 timeout given below to expire first.
    m_server.delay("/upload.aspx", support::hungReplyDelay);

    upload(m_server.url("/upload.aspx"), 0.3);
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return m_calls > 0; }, support::waitCeiling));
    EXPECT_TRUE(foundation::Thread::waitForIdle(support::waitCeiling));

    EXPECT_EQ(m_calls, 1);
    ASSERT_TRUE(m_error.has_value());
    EXPECT_EQ(m_error->kind, HttpErrorKind::TimedOut);
}

}
