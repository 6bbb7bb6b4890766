// The platform network objects: what needs no server.

#include "base/Http.h"

#include "base/CodePage.h"
#include "base/ObjectStream.h"
#include "tests/support/PrintTo.h"

#include <gtest/gtest.h>

// Each row pairs a UTF-16 address with the exact bytes handed on: a blank becomes %20, each
// control byte is escaped (CR LF as %0D%0A), the character 巧 becomes its three UTF-8 bytes escaped
// as %E5%B7%A7, and an escape already present, such as the %20 in the plain row, is passed through
// unchanged.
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
    // The row name goes into the failure message, so a broken row is named.
    for (const auto& row : rows) {
        EXPECT_EQ(http_detail::UrlToTransferBytes(row.url), row.expected) << row.name;
    }
}

// Header bytes that form valid UTF-8 are read as UTF-8; anything else is read in the system code
// page.
TEST(Http, HeaderBytesAreUtf8ElseSystemCodePage) {
    EXPECT_EQ(http_detail::DecodeHeaderBytes("filename=\"\xE5\xB7\xA7.txt\""), u"filename=\"巧.txt\"");
    // Text encoded in the system code page must decode exactly as DecodeText with that code page
    // decodes it.
    const std::string gbk = EncodeText(u"巧纶.txt", CodePages::kSystem).bytes;
    EXPECT_EQ(http_detail::DecodeHeaderBytes(gbk), DecodeText(gbk, CodePages::kSystem).text);
    // These two bytes are not valid UTF-8, so they must take the system code page fallback.
    EXPECT_EQ(http_detail::DecodeHeaderBytes("\xC0\xAF"), DecodeText("\xC0\xAF", CodePages::kSystem).text);
}

// No transfer may be made for a scheme other than http or https.
TEST(Http, OnlyHttpAndHttpsAreRequested) {
    const struct {
        const char* name;
        const char16_t* url;
    } rows[] = {
        {"file", u"file:///etc/passwd"},
        {"ftp", u"ftp://127.0.0.1/x"},
        {"dict", u"dict://127.0.0.1/x"},
    };
    // One request object serves every row, while each row gets fresh settings.
    rg_WangLaoFangWenLei request;
    for (const auto& row : rows) {
        HttpTransferRequest settings;
        settings.Url = row.url;
        const rg_WangYeFangWenXiangYingLei response = request.Transfer(settings);
        // A refused scheme leaves the body empty but must still give error text, so a caller can
        // tell the refusal from an empty reply.
        EXPECT_EQ(response.Result, HttpResult::SchemeRefused) << row.name;
        EXPECT_TRUE(response.Body.IsEmpty()) << row.name;
        EXPECT_FALSE(response.ErrorText.IsEmpty()) << row.name;
    }
}

// Every field is set away from its default so that a field left out of saving or loading breaks
// the equality below.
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

    // The writer lives only in this block, so it is done with the bytes before a reader is made on
    // them.
    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        response.SaveToStream(writer);
    }
    rg_WangYeFangWenXiangYingLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    // The reader must report no error after reading back every field.
    EXPECT_TRUE(reader.IsGood());
    EXPECT_TRUE(loaded.Equals(&response));
    // Clear must bring each field back to what a freshly constructed response holds.
    loaded.Clear();
    const rg_WangYeFangWenXiangYingLei fresh;
    EXPECT_TRUE(loaded.Equals(&fresh));
}

// What a setting may have us hand to the browser: the host is checked, not
// only the scheme, and nothing in the address may look other than it opens.
TEST(Http, WebAddressesNeedAHostAndNoHiddenCharacters) {
    // Rows of addresses with whether IsWebAddress must accept them: the scheme matches in any
    // case, and a host is needed.
    const struct {
        const char* name;
        const char16_t* address;
        // Address marks, hidden and look-alike characters, an underscore, an empty label and a
        // port above 65535 are each refused.
        bool web;
    } rows[] = {
        {"plain", u"https://maker.example/yimingfang", true},
        {"scheme in capitals, non-ASCII path and a query", u"HTTPS://maker.example/页面?a=1", true},
        {"an IPv4 host with a port", u"http://127.0.0.1:8080", true},
        {"an IPv6 literal with a port", u"http://[::1]:8080/", true},
        {"an international name", u"https://例子.测试/页面", true},
        {"a host with a hyphen and a closing dot", u"http://my-host.example./", true},
        {"a fragment after the path", u"https://maker.example/a#b", true},
        {"a right-to-left override in the host", u"https://ex\u202Eample.com", false},
        {"a left-to-right mark in the path", u"https://example.com/a\u200Eb", false},
        {"a zero-width space", u"https://exa\u200Bmple.com", false},
        {"a C1 control (next line)", u"https://a\u0085b", false},
        {"a no-break space", u"https://a\u00A0b.example", false},
        {"a user part and no host", u"http://@/", false},
        {"a user part before the host", u"https://user@maker.example/", false},
        {"a query and no host", u"http://?x", false},
        {"a backslash for the host", u"http://\\evil", false},
        {"a backslash in the path", u"https://maker.example/a\\b", false},
        {"a fragment and no host", u"http://#", false},
        {"nothing after the scheme", u"https://", false},
        {"a path and no host", u"https:///etc/passwd", false},
        {"an empty label", u"https://maker..example/", false},
        {"a leading dot", u"https://.maker.example/", false},
        {"an underscore", u"https://ma_ker.example/", false},
        {"a fullwidth solidus in the host", u"https://evil.example\uFF0Fmaker.example", false},
        {"an ideographic full stop in the host", u"https://maker\u3002example", false},
        {"an empty port", u"http://maker.example:/", false},
        {"a port out of range", u"http://maker.example:65536/", false},
        {"a port that is no number", u"http://maker.example:http/", false},
        {"a lone surrogate half", u"https://maker.example/\xD800", false},
        {"a blank", u"https://maker.example/a b", false},
        {"a file address", u"file:///etc/passwd", false},
        {"a local path", u"/usr/bin/xterm", false},
        {"a script", u"javascript:alert(1)", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsWebAddress(row.address), row.web) << row.name;
    }
}
