/*
 * Checks the exact bytes of a multipart form-data body. Each part opens with a dashed boundary
 * line, a Content-Disposition header, an optional Content-Type for files, a blank line, the raw
 * value and a CRLF. The body ends with the boundary followed by two dashes. Quotes, CR and LF in
 * names and filenames are percent-encoded so they stay inside their quoted header value. A
 * default-constructed body picks its own boundary.
 */
#include "platform/net/MultipartBody.h"

#include <gtest/gtest.h>

using namespace net;

namespace {

TEST(MultipartBodyTest, LaysOutFieldsAndFilesInOrderByteForByte)
{
    MultipartBody body("XyZ123");
    body.addField("userid", "42");
    // The payload holds a NUL and a CRLF, so it is built with an explicit length of 5; a plain
    // literal would stop at the NUL.
    body.addFile("photo", "me.jpg", "image/jpeg", std::string("\xFF\xD8\0\r\n", 5));
    body.addField("note", "两行\r\ntext");
    // An empty content type and empty data: the expected output shows the type replaced by
    // application/octet-stream and the quotes in the filename written as %22.
    body.addFile("raw", "a \"b\".bin", "", "");

    // The expected string is split around the binary payload because its NUL cannot sit inside one
    // literal; values, including the CRLF inside the note, are copied unescaped.
    const std::string expected = std::string("--XyZ123\r\n"
                                             "Content-Disposition: form-data; name=\"userid\"\r\n"
                                             "\r\n"
                                             "42\r\n"
                                             "--XyZ123\r\n"
                                             "Content-Disposition: form-data; name=\"photo\"; filename=\"me.jpg\"\r\n"
                                             "Content-Type: image/jpeg\r\n"
                                             "\r\n")
        + std::string("\xFF\xD8\0\r\n", 5)
        + "\r\n"
          "--XyZ123\r\n"
          "Content-Disposition: form-data; name=\"note\"\r\n"
          "\r\n"
          "两行\r\ntext\r\n"
          "--XyZ123\r\n"
          "Content-Disposition: form-data; name=\"raw\"; filename=\"a %22b%22.bin\"\r\n"
          "Content-Type: application/octet-stream\r\n"
          "\r\n"
          "\r\n"
          "--XyZ123--\r\n";
    EXPECT_EQ(body.bytes(), expected);
    EXPECT_EQ(body.contentType(), "multipart/form-data; boundary=XyZ123");
}

TEST(MultipartBodyTest, NamesCannotBreakOutOfTheirHeaderLine)
{
    MultipartBody body("b");
    // The name tries to close its quote and start a new header line; %22, %0D and %0A keep it
    // inside the one quoted value.
    body.addField("a\"\r\nContent-Type: text/evil", "v");

    EXPECT_EQ(body.bytes(), "--b\r\nContent-Disposition: form-data; name=\"a%22%0D%0AContent-Type: text/evil\"\r\n\r\nv\r\n--b--\r\n");
}

TEST(MultipartBodyTest, EmptyBodyIsOnlyTheClosingLineAndBoundariesDiffer)
{
    // With no parts the body is only the closing delimiter.
    EXPECT_EQ(MultipartBody("end").bytes(), "--end--\r\n");
    const MultipartBody first;
    const MultipartBody second;
    EXPECT_NE(first.boundary(), second.boundary());
    // Only a lower bound on the generated boundary's length is checked, not the characters it
    // uses.
    EXPECT_GE(first.boundary().size(), 20u);
}

}
