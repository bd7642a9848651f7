// The stand-in serves the articles' videos as players ask for them: whole, or a part by Range.
#include "net/HttpTransport.h"
#include "server/StandInServer.h"
#include "support/TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// Adds nothing to ServerTest; it only names the suite, and server() comes from the base fixture.
class StandInVideo : public ServerTest
{
};

TEST_F(StandInVideo, ServesTheVideoWholeOrInParts)
{
    // The expected bodies are cut from the same file on disk, so each response is compared byte
    // for byte with it.
    QFile file(QStringLiteral(QIYU_DEMO_CONTENT_DIR "/video/night-ferry.mp4"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray video = file.readAll();
    // More than 1000 bytes, so the 100–199 range lies inside the file and "bytes=1000-" still has
    // a non-empty tail.
    ASSERT_GT(video.size(), 1000);
    // A null range sends no Range header and expects 200; "bytes=0-" also asks for everything but
    // expects 206; an offset past the end expects 416 with an empty body. Ranges are inclusive:
    // "bytes=100-199" is 100 bytes from offset 100.
    const struct {
        const char *range;
        long status;
        QByteArray body;
    } cases[] = {
        {nullptr, 200, video},
        {"bytes=0-", 206, video},
        {"bytes=100-199", 206, video.mid(100, 100)},
        {"bytes=1000-", 206, video.mid(1000)},
        {"bytes=99999999-", 416, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.range ? c.range : "whole");
        HttpRequest request;
        request.url = server().baseUrl() + QStringLiteral("/video/night-ferry.mp4");
        request.method = "GET";
        if (c.range)
            request.headers = {{"Range", c.range}};
        const HttpResponse response = HttpTransport::perform(request);
        // ok reports whether the transport got an answer at all, not the HTTP status; on failure
        // the error text is printed.
        ASSERT_TRUE(response.ok) << response.error.toStdString();
        EXPECT_EQ(response.status, c.status);
        EXPECT_EQ(response.body, c.body);
        // The 416 answer's content type is not checked.
        if (c.status != 416)
            EXPECT_EQ(response.contentType, QByteArray("video/mp4"));
    }
}

}
