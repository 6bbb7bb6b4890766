// The platform network objects: what needs no server.

#include "base/Http.h"

#include "base/CodePage.h"
#include "base/ObjectStream.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

TEST(Http, UrlToTransferBytesEscapesWhatLibcurlMustNotSeeRaw) {
    const struct {
        const char* name;
        const char16_t* url;
        const char* expected;
    } rows[] = {
        {"plain", u"http://h/a?b=1&c=%20", "http://h/a?b=1&c=%20"},
        {"blank", u"http://h/a b", "http://h/a%20b"},
        {"non-ASCII as UTF-8", u"http://h/巧", "http://h/%E5%B7%A7"},
        {"control bytes", u"http://h/a\r\nX: 1", "http://h/a%0D%0AX:%201"},
        {"delete", u"http://h/\x7f", "http://h/%7F"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(http_detail::UrlToTransferBytes(row.url), row.expected) << row.name;
    }
}

TEST(Http, HeaderBytesAreUtf8ElseSystemCodePage) {
    EXPECT_EQ(http_detail::DecodeHeaderBytes("filename=\"\xE5\xB7\xA7.txt\""), u"filename=\"巧.txt\"");
    const std::string gbk = EncodeText(u"巧纶.txt", CodePages::kSystem).bytes;
    EXPECT_EQ(http_detail::DecodeHeaderBytes(gbk), DecodeText(gbk, CodePages::kSystem).text);
    EXPECT_EQ(http_detail::DecodeHeaderBytes("\xC0\xAF"), DecodeText("\xC0\xAF", CodePages::kSystem).text);
}

TEST(Http, OnlyHttpAndHttpsAreRequested) {
    const struct {
        const char* name;
        const char16_t* url;
    } rows[] = {
        {"file", u"file:///etc/passwd"},
        {"ftp", u"ftp://127.0.0.1/x"},
        {"dict", u"dict://127.0.0.1/x"},
    };
    rg_WangLaoFangWenLei request;
    for (const auto& row : rows) {
        HttpTransferRequest settings;
        settings.Url = row.url;
        const rg_WangYeFangWenXiangYingLei response = request.Transfer(settings);
        EXPECT_EQ(response.Result, HttpResult::SchemeRefused) << row.name;
        EXPECT_TRUE(response.Body.IsEmpty()) << row.name;
        EXPECT_FALSE(response.ErrorText.IsEmpty()) << row.name;
    }
}

TEST(Http, ResponseStreamsEveryField) {
    rg_WangYeFangWenXiangYingLei response;
    response.StatusCode = 302;
    response.Location = u"/next";
    response.ContentType = u"text/html";
    response.ContentLength = 12;
    response.RedirectCount = 1;
    response.Body.Append(std::string_view("body"));
    response.Cookies.Add(u"a=1");
    response.HeaderLines.Add(u"HTTP/1.1 302 Found");
    response.Result = HttpResult::TimedOut;
    response.ErrorText = u"late";

    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        response.SaveToStream(writer);
    }
    rg_WangYeFangWenXiangYingLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    EXPECT_TRUE(reader.IsGood());
    EXPECT_TRUE(loaded.Equals(&response));
    loaded.Clear();
    const rg_WangYeFangWenXiangYingLei fresh;
    EXPECT_TRUE(loaded.Equals(&fresh));
}
