// The request's pure steps, the chunk joining and the object's copies.

#include "web/rg_QiaolunWangYeFangWenLei.h"

#include "base/ObjectStream.h"
#include "tests/support/PrintTo.h"
#include "text/BuiltinTexts.h"
#include "web/detail/RequestPreparation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace web_detail;

namespace {

// Converts UTF-8 test text into the wide string type the helpers take.
CWString W(std::string_view utf8) {
    return CWString::FromUtf8(utf8);
}

// Copies the array into a vector, so a whole list of header lines can be compared with == and
// printed on failure.
std::vector<CWString> Lines(const CMStringArray& array) {
    return {array.begin(), array.end()};
}

} // namespace

TEST(WebRequestTexts, NormaliseRequestUrl) {
    const struct {
        const char* name;
        const char16_t* url;
        const char16_t* expected;
    } rows[] = {
        {"scheme-relative", u"//host/x", u"https://host/x"},
        {"no scheme", u"host/x?a=1", u"http://host/x?a=1"},
        {"fragment dropped, hash kept", u"http://h/p#one#two", u"http://h/p#"},
        {"other scheme unchanged", u"ftp://h/f", u"ftp://h/f"},
        {"empty", u"", u"http://"},
        {"hash before scheme mark", u"a#b://c", u"a#"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(NormaliseRequestUrl(row.url), CWString(row.expected)) << row.name;
    }
}

TEST(WebRequestTexts, BuildHeaderLines) {
    const CWString url = u"http://h/p";
    // The generated agent line uses the built-in default text whenever no agent is given.
    const CWString agent = u"User-Agent: " + DefaultUserAgentText;
    const struct {
        const char* name;
        const char16_t* referer;
        const char16_t* contentType;
        const char16_t* userAgent;
        const char16_t* extra;
        std::vector<CWString> expected;
    } rows[] = {
        {"defaults", u"", u"", u"", u"", {agent, u"Referer: http://h/p"}},
        {"no referer, no agent", u"-1", u"", u"-1", u"", {}},
        {"given values",
         u"http://r/",
         u"text/plain",
         u"Me",
         u"",
         {u"Content-Type: text/plain", u"User-Agent: Me", u"Referer: http://r/"}},
        {"extra lines win in any case",
         u"",
         u"text/plain",
         u"Me",
         u"\r\n  content-type: a/b \r\nUSER-AGENT: You\r\n\r\nreferer: x",
         {u"content-type: a/b", u"USER-AGENT: You", u"referer: x"}},
        {"no blank after colon does not count",
         u"-1",
         u"text/plain",
         u"-1",
         u"Content-Type:a/b",
         {u"Content-Type:a/b", u"Content-Type: text/plain"}},
        {"lone line feed is no separator", u"-1", u"", u"-1", u"A: 1\nB: 2", {u"A: 1\nB: 2"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(Lines(BuildHeaderLines(url, row.referer, row.contentType, row.userAgent, row.extra)), row.expected)
            << row.name;
    }
}

TEST(WebRequestTexts, ParseProxyText) {
    const struct {
        const char* name;
        const char16_t* proxy;
        const char16_t* address;
        const char16_t* user;
        const char16_t* password;
    } rows[] = {
        {"system", u"IE", kSystemProxyAddress, u"", u""},
        {"letter case counts", u"ie", u"http://ie", u"", u""},
        {"address with port", u"127.0.0.1:8080", u"http://127.0.0.1:8080", u"", u""},
        {"address, user, password", u" proxy:3128 , me , secret ", u"http://proxy:3128", u"me", u"secret"},
        {"scheme kept", u"socks5://p:1080,u", u"socks5://p:1080", u"u", u""},
        {"blanks and commas only", u" , ,\t, ", u"", u"", u""},
        {"empty", u"", u"", u"", u""},
    };
    for (const auto& row : rows) {
        const ProxyChoice choice = ParseProxyText(row.proxy);
        EXPECT_EQ(choice.Address, CWString(row.address)) << row.name;
        EXPECT_EQ(choice.User, CWString(row.user)) << row.name;
        EXPECT_EQ(choice.Password, CWString(row.password)) << row.name;
    }
}

TEST(WebRequestTexts, DownloadNameFromHeaderLines) {
    const struct {
        const char* name;
        std::vector<const char*> lines;
        const char* expected;
    } rows[] = {
        {"double quotes", {"HTTP/1.1 200 OK", "Content-Disposition: attachment; filename=\"a b.zip\""}, "a b.zip"},
        {"single quotes, any case", {"content-disposition: attachment; FileName='x.txt'"}, "x.txt"},
        {"unquoted falls to Location",
         {"Content-Disposition: attachment; filename=x.txt", "Location: /d/y%20z+1.txt"},
         "y z 1.txt"},
        {"first disposition line only",
         {"Content-Disposition: inline", "Content-Disposition: attachment; filename=\"late.txt\""},
         ""},
        {"location ending in slash", {"Location: http://h/dir/"}, ""},
        {"first location only", {"Location: /one.txt", "Location: /two.txt"}, "one.txt"},
        {"utf-8 escapes", {"Location: /%E5%B7%A7%E7%BA%B6.txt"}, "巧纶.txt"},
        {"nothing", {"HTTP/1.1 200 OK", "Content-Type: text/plain"}, ""},
        {"folder part dropped", {"Content-Disposition: attachment; filename=\"..\\..\\win.ini\""}, "win.ini"},
        {"parent folder refused", {"Content-Disposition: attachment; filename=\"..\""}, ""},
        {"escaped separator refused", {"Location: /x/..%2F..%2Fetc%2Fpasswd"}, "passwd"},
        {"escaped dot-dot refused", {"Location: /x/%2E%2E"}, ""},
    };
    for (const auto& row : rows) {
        CMStringArray lines;
        for (const char* line : row.lines) {
            lines.Add(W(line));
        }
        EXPECT_EQ(DownloadNameFromHeaderLines(lines), W(row.expected)) << row.name;
    }
}

TEST(WebRequestTexts, PostBytesAsTextStopsAtZeroUnit) {
    // Bytes are read as 16-bit units, low byte first, up to the first zero unit. So a,0,b,0 gives
    // "ab", and the zero unit stops the read before c.
    const char bytes[] = {'a', 0, 'b', 0, 0, 0, 'c', 0};
    EXPECT_EQ(PostBytesAsText(CMemBlock(bytes, sizeof bytes)), u"ab");
    // With an odd count only whole units are read: "xyz" yields one unit built from x and y, and
    // the trailing z is dropped.
    EXPECT_EQ(PostBytesAsText(CMemBlock("xyz", 3)), CWString(std::u16string(1, u'x' | (u'y' << 8))));
}

TEST(WebRequestTexts, ReceiveBodyChunkJoinsByMode) {
    const struct {
        const char* name;
        std::int32_t mode;
        const char* separator;
        std::vector<std::string> chunks;
        const char* expected;
    } rows[] = {
        {"mode 1, two chunks", 1, "|", {"A", "B"}, "A|B"},  {"mode 1, empty separator", 1, "", {"A", "B"}, "AB"},
        {"mode 1, one chunk", 1, "|", {"A"}, "A"},          {"mode 2 keeps the last", 2, "|", {"A", "B", "C"}, "C"},
        {"mode 7 keeps the last", 7, "|", {"A", "B"}, "B"},
    };
    for (const auto& row : rows) {
        rg_QiaolunWangYeFangWenLei client;
        client.ReceiveMode = row.mode;
        client.ChunkSeparator.Append(std::string_view(row.separator));
        // Each chunk is copied, so a non-const data pointer can be passed in the libcurl
        // write-callback form: size 1, count equal to the length, client as user data. The return
        // value must equal the bytes taken.
        for (std::string chunk : row.chunks) {
            EXPECT_EQ(rg_QiaolunWangYeFangWenLei::ReceiveBodyChunk(chunk.data(), 1, chunk.size(), &client),
                      chunk.size());
        }
        EXPECT_EQ(std::string(client.OwnResponse.Body.View()), row.expected) << row.name;
    }
}

TEST(WebRequestTexts, CopiesShareTheLockAndStreamEveryField) {
    rg_QiaolunWangYeFangWenLei original;
    original.BodyPrefix.Append(std::string_view("pre"));
    original.RequestUrl = u"http://h/";
    original.TakeDownloadName = 1;
    original.ReceiveMode = 2;
    original.OwnResponse.Cookies.Add(u"a=1");
    original.WorkerHeaderLines.Add(u"X: 1");
    original.WorkerTimeout = 60000;
    original.WorkerResponse.StatusCode = 204;

    // A clone copies the fields but shares RequestLock with the original. Equals compares
    // identity, so the clone is not equal to the original, while the original is equal to itself.
    std::unique_ptr<rg_QiaolunWangYeFangWenLei> clone(original.Clone());
    EXPECT_TRUE(clone->RequestLock.SharesLockWith(original.RequestLock));
    EXPECT_EQ(clone->RequestUrl, original.RequestUrl);
    EXPECT_FALSE(clone->Equals(&original));
    EXPECT_TRUE(original.Equals(&original));

    CMemBlock bytes;
    {
        ObjectStream writer = ObjectStream::Writer(bytes);
        original.SaveToStream(writer);
    }
    rg_QiaolunWangYeFangWenLei loaded;
    ObjectStream reader = ObjectStream::Reader(bytes);
    loaded.LoadFromStream(reader);
    // The reader must still be good after loading, so the load read what the save wrote without
    // running out of bytes.
    EXPECT_TRUE(reader.IsGood());
    EXPECT_EQ(std::string(loaded.BodyPrefix.View()), "pre");
    EXPECT_EQ(loaded.RequestUrl, u"http://h/");
    EXPECT_EQ(loaded.TakeDownloadName, 1);
    EXPECT_EQ(loaded.ReceiveMode, 2);
    EXPECT_EQ(loaded.OwnResponse.Cookies.GetAt(0), u"a=1");
    EXPECT_EQ(loaded.WorkerHeaderLines.GetAt(0), u"X: 1");
    EXPECT_EQ(loaded.WorkerTimeout, 60000);
    EXPECT_EQ(loaded.WorkerResponse.StatusCode, 204);
    // The loaded object keeps its full class name and is still seen as a rg_WangLaoFangWenLei.
    EXPECT_EQ(loaded.GetClassInfo().GetFullName(), u"rg_tarsk_app::rg_QiaolunWangYeFangWenLei");
    EXPECT_TRUE(loaded.IsKindOf<rg_WangLaoFangWenLei>());
}
