// Requests against in-process servers on 127.0.0.1.

#include "web/rg_QiaolunWangYeFangWenLei.h"

#include "base/CodePage.h"
#include "base/MessagePump.h"
#include "base/Thread.h"
#include "tests/support/PrintTo.h"
#include "tests/web/support/LocalHttpServer.h"
#include "tests/web/support/LocalTlsServer.h"
#include "text/BuiltinTexts.h"
#include "web/detail/RequestPreparation.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <unistd.h>

namespace {

CWString W(std::string_view utf8) {
    return CWString::FromUtf8(utf8);
}

std::string Bytes(const CMemBlock& block) {
    return std::string(block.View());
}

// Waits for a condition another thread makes true; false when the deadline passes.
bool WaitFor(const std::function<bool()>& condition) {
    // Ten seconds is the ceiling for any cross-thread wait in these tests. Polling every
    // millisecond lets a condition that comes true early end the wait at once, and a broken run
    // returns false instead of hanging the suite.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A GET through the platform transfer, redirects followed as by default.
rg_WangYeFangWenXiangYingLei PlainTransfer(const std::string& url) {
    rg_WangLaoFangWenLei request;
    HttpTransferRequest settings;
    settings.Url = W(url);
    // The 10000 ms limit keeps a stuck transfer from blocking the test run.
    settings.TimeoutMs = 10000;
    return request.Transfer(settings);
}

// Builds a 200 OK reply with optional extra header lines. The braces wrap the reply text into a
// ServerReply and leave its second member at its default;
// SilentServerTimesOutAndOnlyTheGetIsRepeated sets that member to true for a server that never
// answers.
ServerReply Text(std::string_view body, std::vector<std::string> headers = {}) {
    return {LocalHttpServer::Reply(200, "OK", headers, body)};
}

class WebRequestTest : public ::testing::Test {
protected:
    // Resets each of the four test hooks these tests change: the message pump, the shortened
    // request timeout, the refused thread start and the refused option. Without this, one test's
    // setting would carry into the next test.
    void TearDown() override {
        SetMessagePumpForTests({});
        SetWebRequestTimeoutForTests(0);
        SetThreadStartRefusedForTests(false);
        SetHttpOptionRefusedForTests(0);
    }
};

// Records each body chunk the client reports through DataReceived, in arrival order. The receiver
// handle is built from this object, so a binding made with it delivers this object as the owner.
struct ChunkLog : CBaseObject {
    std::vector<std::string> chunks;
    CEventReceiverHandle receiver{this};

    // The owner is the object the receiver handle was made for, so the cast back to ChunkLog is
    // valid only for bindings made through a ChunkLog's receiver. The chunk's bytes are copied,
    // and 0 is returned.
    static int OnChunk(CBaseObject* owner, CBaseObject*, std::intptr_t, const CMemBlock& chunk) {
        static_cast<ChunkLog*>(owner)->chunks.emplace_back(chunk.View());
        return 0;
    }
};

// Puts the separator only between pieces. For example, {"A","B"} with "|" gives "A|B", a single
// piece gives itself, and an empty list gives "". This is the joining that receive mode 1 is
// expected to produce.
std::string Join(const std::vector<std::string>& pieces, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            out += separator;
        }
        out += pieces[i];
    }
    return out;
}

} // namespace

TEST_F(WebRequestTest, GetSendsGeneratedHeadersAndReturnsBody) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("page body"); });
    rg_QiaolunWangYeFangWenLei client;
    const CWString url = W(server.Url("/news.txt#part"));

    // A null post text selects GET, and the third argument becomes the Cookie header.
    const CMemBlock body = client.VisitPage(url, nullptr, u"k=v");

    EXPECT_EQ(Bytes(body), "page body");
    // The fragment after # is cut but the hash itself stays. For example, /news.txt#part becomes
    // /news.txt#, while the request line carries only the path.
    EXPECT_EQ(client.RequestUrl, W(server.Url("/news.txt#")));
    ASSERT_EQ(server.RequestCount(), 1);
    const ReceivedRequest request = server.Requests()[0];
    EXPECT_EQ(request.requestLine, "GET /news.txt HTTP/1.1");
    EXPECT_EQ(request.Header("User-Agent"), DefaultUserAgentText.ToUtf8());
    // No referer was given, so the normalised request URL itself is sent as Referer.
    EXPECT_EQ(request.Header("Referer"), server.Url("/news.txt#"));
    EXPECT_EQ(request.Header("Cookie"), "k=v");
    EXPECT_FALSE(request.Header("Accept-Encoding").empty());
    EXPECT_TRUE(client.PostText.IsEmpty());
}

TEST_F(WebRequestTest, CallerHeadersWinOverGeneratedOnes) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("x"); });
    rg_QiaolunWangYeFangWenLei client;

    // A referer of "-1" suppresses Referer entirely. The extra header text begins with an empty
    // line and spells user-agent in lower case; it must replace the generated User-Agent, not add
    // a second one.
    client.VisitPage(W(server.Url("/")), nullptr, {}, {}, u"-1", {}, {}, u"\r\nX-Test: 1\r\nuser-agent: Mine\r\n");

    const ReceivedRequest request = server.Requests().at(0);
    EXPECT_FALSE(request.HasHeader("Referer"));
    EXPECT_EQ(request.Header("X-Test"), "1");
    // Both spellings are counted, so the test proves that exactly one User-Agent line went out,
    // whatever its case.
    int agents = 0;
    for (const auto& header : request.headers) {
        agents += header.first == "user-agent" || header.first == "User-Agent";
    }
    EXPECT_EQ(agents, 1);
    EXPECT_EQ(request.Header("User-Agent"), "Mine");
}

TEST_F(WebRequestTest, PostFormSendsTextInSystemCodePage) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("ok"); });
    rg_QiaolunWangYeFangWenLei client;
    // The form holds non-ASCII text, so the bytes sent depend on the system code page. The
    // expected bytes below come from the same encoder rather than from a fixed byte string.
    const CWString form = W("name=巧纶&x=1");
    CMemBlock copy;

    // The final argument receives a second copy of the reply body, which is checked against the
    // returned block.
    const CMemBlock body = client.VisitPage(W(server.Url("/form")), &form, {}, {}, {},
                                            u"application/x-www-form-urlencoded", {}, {}, &copy);

    EXPECT_EQ(Bytes(body), "ok");
    EXPECT_EQ(Bytes(copy), "ok");
    const ReceivedRequest request = server.Requests().at(0);
    const std::string expected = EncodeText(form.View(), CodePages::kSystem).bytes;
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.body, expected);
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    // PostText holds the bytes actually sent, read back through PostBytesAsText, not the original
    // form string.
    EXPECT_EQ(client.PostText, web_detail::PostBytesAsText(CMemBlock(expected.data(), int(expected.size()))));
}

TEST_F(WebRequestTest, EmptyPostTextIsAnEmptyPost) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("ok"); });
    rg_QiaolunWangYeFangWenLei client;
    const CWString empty;

    // A pointer to an empty string still selects POST; only a null pointer gives GET.
    client.VisitPage(W(server.Url("/")), &empty);

    const ReceivedRequest request = server.Requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.Header("Content-Length"), "0");
    EXPECT_TRUE(client.PostText.IsEmpty());
}

TEST_F(WebRequestTest, EmptyReplyRepeatsOnlyAGet) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text(""); });
    rg_QiaolunWangYeFangWenLei client;
    const CWString form = W("a=1");

    // An empty reply to a GET is asked for once more, so two requests reach the server. The empty
    // body from the repeat is what VisitPage returns.
    EXPECT_TRUE(client.VisitPage(W(server.Url("/get"))).IsEmpty());
    EXPECT_EQ(server.RequestCount(), 2);

    EXPECT_TRUE(client.VisitPage(W(server.Url("/post")), &form).IsEmpty());
    EXPECT_EQ(server.RequestCount(), 3); // a POST is never sent twice
}

// The 302 reply sets one cookie before its Location line and one after, and the final reply adds a
// third. This checks ordering across both the header list and the redirect.
TEST_F(WebRequestTest, SetCookieValuesKeepArrivalOrderAcrossRedirects) {
    LocalHttpServer server([](const ReceivedRequest& r) -> ServerReply {
        if (r.target == "/start") {
            return {LocalHttpServer::Reply(
                302, "Found",
                {"Set-Cookie: zeta=1", "Location: /files/report%E5%90%8D+1.txt", "Set-Cookie: alpha=2; Path=/"}, "")};
        }
        return Text("final", {"Set-Cookie: mid=3"});
    });
    rg_QiaolunWangYeFangWenLei client;
    // With TakeDownloadName set to 1, the client fills DownloadName from the headers it saw.
    client.TakeDownloadName = 1;

    const CMemBlock body = client.VisitPage(W(server.Url("/start")));

    EXPECT_EQ(Bytes(body), "final");
    // Cookies from the redirect and the final reply are joined with "; " in the order they
    // arrived. Attributes such as Path are kept as sent.
    EXPECT_EQ(client.ResponseCookies, u"zeta=1; alpha=2; Path=/; mid=3");
    // The name comes from the Location path: its escapes are decoded as UTF-8 and + becomes a
    // space.
    EXPECT_EQ(client.DownloadName, W("report名 1.txt"));
    ASSERT_EQ(server.RequestCount(), 2);
    // The redirect target is requested exactly as written in Location, still escaped.
    EXPECT_EQ(server.Requests()[1].target, "/files/report%E5%90%8D+1.txt");
}

TEST_F(WebRequestTest, DownloadNameFromServerNeverCarriesAFolder) {
    LocalHttpServer server([](const ReceivedRequest&) {
        return Text("data", {"Content-Disposition: attachment; FILENAME=\"../../.config/autostart/evil.desktop\""});
    });
    rg_QiaolunWangYeFangWenLei client;
    client.TakeDownloadName = 1;

    client.VisitPage(W(server.Url("/")));

    // Of a disposition name with parent-folder steps, only the last path component is kept.
    EXPECT_EQ(client.DownloadName, u"evil.desktop");
}

TEST_F(WebRequestTest, RedirectToAnotherSchemeIsRefused) {
    LocalHttpServer server([](const ReceivedRequest&) {
        // A Location with the file scheme must not be followed. The transfer ends with
        // SchemeRefused and an empty body.
        return ServerReply{LocalHttpServer::Reply(302, "Found", {"Location: file:///etc/passwd"}, "")};
    });
    const rg_WangYeFangWenXiangYingLei response = PlainTransfer(server.Url("/"));

    EXPECT_EQ(response.Result, HttpResult::SchemeRefused);
    EXPECT_TRUE(response.Body.IsEmpty());
}

// A host that redirects forever is followed ten times, not for ever.
TEST_F(WebRequestTest, EndlessRedirectsStopAfterTen) {
    // Each reply points to the current target plus one more x, so the chain of redirects never
    // ends by itself.
    LocalHttpServer server([](const ReceivedRequest& r) {
        return ServerReply{LocalHttpServer::Reply(302, "Found", {"Location: " + r.target + "x"}, "")};
    });
    const rg_WangYeFangWenXiangYingLei response = PlainTransfer(server.Url("/"));

    EXPECT_EQ(response.Result, HttpResult::Failed);
    // The server sees eleven requests: the first one plus ten followed redirects. The eleventh
    // redirect is not followed, and the result is Failed.
    EXPECT_EQ(server.RequestCount(), 11);
}

// An option libcurl does not take fails the request before anything is sent:
// a libcurl without the scheme list would otherwise follow file:// quietly.
TEST_F(WebRequestTest, RefusedOptionFailsTheRequestUnsent) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("data"); });
    // Each option is refused in turn. Resetting the hook to 0 after each transfer keeps every pass
    // down to exactly one refused option.
    for (const CURLoption option : {CURLOPT_PROTOCOLS_STR, CURLOPT_REDIR_PROTOCOLS_STR, CURLOPT_MAXREDIRS}) {
        SetHttpOptionRefusedForTests(static_cast<int>(option));
        const rg_WangYeFangWenXiangYingLei response = PlainTransfer(server.Url("/"));
        SetHttpOptionRefusedForTests(0);
        EXPECT_EQ(response.Result, HttpResult::Failed) << option;
    }
    // No pass reached the server, so each failure happened before the connection was used.
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(WebRequestTest, HeadAndOtherMethodsOfTheOwnTransfer) {
    // The HEAD reply declares five bytes but sends none. Every other method gets its own name back
    // as the body.
    LocalHttpServer server([](const ReceivedRequest& r) -> ServerReply {
        if (r.method == "HEAD") {
            return {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\n"};
        }
        return Text(r.method);
    });
    // Each row maps a method index to the method the server should see. Indexes 6 and 7 are not
    // covered; 9 and -1 both fall back to GET.
    const struct {
        const char* name;
        std::int32_t index;
        const char* method;
    } rows[] = {
        {"get", 0, "GET"},     {"post", 1, "POST"},       {"head", 2, "HEAD"},
        {"put", 3, "PUT"},     {"options", 4, "OPTIONS"}, {"delete", 5, "DELETE"},
        {"patch", 8, "PATCH"}, {"nine", 9, "GET"},        {"negative", -1, "GET"},
    };
    rg_QiaolunWangYeFangWenLei client;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const int before = server.RequestCount();
        // The second argument is the method index. The remaining arguments are kept the same on
        // every row, so the method is the only thing that changes.
        const rg_WangYeFangWenXiangYingLei response = client.BuildRequest(
            W(server.Url("/m")), row.index, HttpTransferRequest::NullBody(), {}, {}, nullptr, {}, {}, {}, 5000, -1);
        ASSERT_EQ(server.RequestCount(), before + 1);
        EXPECT_EQ(server.Requests().back().method, row.method);
        // HEAD must yield an empty body even though its reply declares a length.
        EXPECT_EQ(Bytes(response.Body), std::string(row.method) == "HEAD" ? "" : row.method);
    }
}

TEST_F(WebRequestTest, OwnTransferJoinsChunksWithSeparatorPrefixAndSuffix) {
    LocalHttpServer server([](const ReceivedRequest&) {
        return ServerReply{LocalHttpServer::ChunkedReply({"AAAA", "BBBB"})};
    });
    const struct {
        const char* name;
        std::int32_t mode;
        const char* separator;
    } rows[] = {{"all chunks", 1, "|"}, {"no separator", 1, ""}, {"last chunk", 2, "|"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        rg_QiaolunWangYeFangWenLei client;
        ChunkLog log;
        // The binding is made before the request, so every chunk reaches the log.
        client.DataReceived.Bind(&ChunkLog::OnChunk, log.receiver);
        client.ReceiveMode = row.mode;
        client.ChunkSeparator.Append(std::string_view(row.separator));
        client.BodyPrefix.Append(std::string_view("<P>"));
        client.BodySuffix.Append(std::string_view("<X>"));

        const CMemBlock body = client.VisitPage(W(server.Url("/chunks")));

        // The server's split into chunks need not survive the connection, so the expected body is
        // built from the chunks actually logged. At least two chunks are needed for the separator
        // to matter.
        ASSERT_GE(log.chunks.size(), 2u);
        EXPECT_EQ(Join(log.chunks, ""), "AAAABBBB");
        // With chunks AAAA and BBBB and a separator of "|", mode 1 gives <P>AAAA|BBBB<X> and mode
        // 2 gives <P>BBBB<X>.
        const std::string middle = row.mode == 1 ? Join(log.chunks, row.separator) : log.chunks.back();
        EXPECT_EQ(Bytes(body), "<P>" + middle + "<X>");
        // The returned body and OwnResponse.Body must be the same bytes.
        EXPECT_EQ(Bytes(client.OwnResponse.Body), Bytes(body));
        EXPECT_TRUE(client.ResponseCookies.IsEmpty());
    }
}

TEST_F(WebRequestTest, PrefixAndSuffixMakeAnEmptyReplyNonEmpty) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text(""); });
    rg_QiaolunWangYeFangWenLei client;
    client.ReceiveMode = 1;
    client.BodyPrefix.Append(std::string_view("["));
    client.BodySuffix.Append(std::string_view("]"));

    // An empty reply wrapped in [ and ] gives "[]".
    EXPECT_EQ(Bytes(client.VisitPage(W(server.Url("/")))), "[]");
    // Only one request is made: the wrapped body is not empty, so the repeat seen for empty GET
    // replies does not happen.
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(WebRequestTest, MultipartUploadNamesPartsAndEscapesFileNames) {
    // The folder name combines the process id and a random number, so concurrent runs use separate
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("rg_upload_" + std::to_string(::getpid()) + "_" + std::to_string(std::rand()));
    std::filesystem::create_directories(folder);
    const std::vector<std::string> names = {"a.txt", "名 b.txt", "c.dat"};
    rg_WenBenShuZuLei paths;
    for (const std::string& name : names) {
        // u8path builds the non-ASCII file name from UTF-8 text. The same path is then handed to
        // the client as a wide string.
        std::ofstream(folder / std::filesystem::u8path(name), std::ios::binary) << "content of " << name;
        paths.Add(W((folder / std::filesystem::u8path(name)).string()));
    }
    LocalHttpServer server([](const ReceivedRequest&) { return Text("stored"); });
    rg_QiaolunWangYeFangWenLei client;

    struct Row {
        const char* name;
        const rg_WenBenShuZuLei* partNames;
        const rg_WenBenShuZuLei* partTypes;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The name and type lists are deliberately shorter or longer than the three files.
    const rg_WenBenShuZuLei twoNames{u"x", u"y"};
    const rg_WenBenShuZuLei oneType{u"image/x-test"};
    const rg_WenBenShuZuLei threeTypes{u"text/a", u"text/b", u"text/c"};
    // Default parts are named file, file-1 and file-2, and a name with a space or non-ASCII text
    // is percent-escaped. A name list or type list whose length differs from the file count is
    // ignored: ignored names leave parts without a name parameter, and a one-entry type list is
    // not applied.
    const Row rows[] = {
        {"default names and type",
         nullptr,
         nullptr,
         {"name=\"file\"; filename=\"a.txt\"", "name=\"file-1\"; filename=\"%E5%90%8D%20b.txt\"",
          "name=\"file-2\"; filename=\"c.dat\"", "Content-Type: application/x-www-form-urlencoded",
          "content of 名 b.txt"},
         {}},
        {"short name list",
         &twoNames,
         &threeTypes,
         {"Content-Disposition: form-data; filename=\"a.txt\"", "Content-Type: text/c"},
         {"name=\"x\""}},
        {"short type list", nullptr, &oneType, {"name=\"file-2\""}, {"image/x-test"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const rg_WangYeFangWenXiangYingLei response =
            client.BuildRequest(W(server.Url("/upload")), 1, HttpTransferRequest::NullBody(), {}, {}, nullptr, {}, {},
                                {}, 5000, -1, &paths, row.partNames, row.partTypes);
        EXPECT_EQ(Bytes(response.Body), "stored");
        const ReceivedRequest request = server.Requests().back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_NE(request.Header("Content-Type").find("multipart/form-data"), std::string::npos);
        for (const std::string& text : row.present) {
            EXPECT_NE(request.body.find(text), std::string::npos) << text;
        }
        for (const std::string& text : row.absent) {
            EXPECT_EQ(request.body.find(text), std::string::npos) << text;
        }
    }
    // The files are removed only after every row has run, because all rows upload the same three
    // paths.
    std::filesystem::remove_all(folder);
}

TEST_F(WebRequestTest, SilentServerTimesOutAndOnlyTheGetIsRepeated) {
    // Accepts each request but never answers it.
    LocalHttpServer server([](const ReceivedRequest&) { return ServerReply{{}, true}; });
    // Shortens the request timeout to 200 ms, so the timeout path runs quickly; TearDown restores
    // it.
    SetWebRequestTimeoutForTests(200);
    rg_QiaolunWangYeFangWenLei client;
    const CWString form = W("a=1");

    EXPECT_TRUE(client.VisitPage(W(server.Url("/slow"))).IsEmpty());
    // The count is polled because the server thread records requests on its own schedule,
    // separately from VisitPage returning.
    EXPECT_TRUE(WaitFor([&] { return server.RequestCount() == 2; }));
    EXPECT_EQ(client.WorkerResponse.Result, HttpResult::TimedOut);

    EXPECT_TRUE(client.VisitPage(W(server.Url("/slow")), &form).IsEmpty());
    EXPECT_TRUE(WaitFor([&] { return server.RequestCount() >= 3; }));
    // Exactly three requests: the POST timed out as well but was not sent again.
    EXPECT_EQ(server.RequestCount(), 3);
}

TEST_F(WebRequestTest, ExplicitProxyGetsTheAbsoluteFormAndCredentials) {
    LocalHttpServer proxy([](const ReceivedRequest&) { return Text("via proxy"); });
    rg_QiaolunWangYeFangWenLei client;
    // The proxy text is address, user and password separated by commas; the blanks around each
    // part are trimmed.
    const CWString proxyText = W(" 127.0.0.1:" + std::to_string(proxy.Port()) + " , user , pw ");

    const CMemBlock body = client.VisitPage(u"proxied.invalid/page", nullptr, {}, proxyText);

    EXPECT_EQ(Bytes(body), "via proxy");
    const ReceivedRequest request = proxy.Requests().at(0);
    EXPECT_EQ(request.requestLine, "GET http://proxied.invalid/page HTTP/1.1");
    // The user and password given after the address arrive as a Basic Proxy-Authorization header.
    EXPECT_EQ(request.Header("Proxy-Authorization"), "Basic dXNlcjpwdw==");
}

TEST_F(WebRequestTest, SystemProxyComesFromTheEnvironmentOnlyWhenAskedFor) {
    LocalHttpServer proxy([](const ReceivedRequest&) { return Text("via proxy"); });
    LocalHttpServer origin([](const ReceivedRequest&) { return Text("direct"); });
    // Points http_proxy at the local proxy and clears the other proxy variables for the length of
    // the test, so the environment offers only this one proxy.
    const ScopedEnv httpProxy("http_proxy", proxy.Url("").c_str());
    const ScopedEnv allProxy("all_proxy", nullptr);
    const ScopedEnv noProxy("no_proxy", nullptr);
    const ScopedEnv noProxyUpper("NO_PROXY", nullptr);
    rg_QiaolunWangYeFangWenLei client;

    // The proxy text IE tells the client to take its proxy from the environment.
    EXPECT_EQ(Bytes(client.VisitPage(u"http://proxied.invalid/ie", nullptr, {}, u"IE")), "via proxy");
    EXPECT_EQ(proxy.Requests().at(0).requestLine, "GET http://proxied.invalid/ie HTTP/1.1");

    // Without IE the environment is not used: the request goes straight to origin, and the proxy's
    // count stays at one.
    EXPECT_EQ(Bytes(client.VisitPage(W(origin.Url("/none")))), "direct");
    EXPECT_EQ(proxy.RequestCount(), 1);
    EXPECT_EQ(origin.Requests().at(0).requestLine, "GET /none HTTP/1.1");
}

TEST_F(WebRequestTest, SelfSignedCertificateIsRejected) {
    // A default LocalTlsServer presents a certificate that no trusted authority has signed.
    LocalTlsServer server;
    rg_WangLaoFangWenLei request;
    HttpTransferRequest settings;
    settings.Url = W(server.Url());
    settings.TimeoutMs = 10000;

    const rg_WangYeFangWenXiangYingLei response = request.Transfer(settings);

    EXPECT_EQ(response.Result, HttpResult::TlsFailed) << response.ErrorText.ToUtf8();
    EXPECT_TRUE(response.Body.IsEmpty());
    // A connection was made but no page was served, so the failure happened during the TLS
    // handshake.
    EXPECT_GE(server.ConnectionCount(), 1);
    EXPECT_EQ(server.ServedCount(), 0);

    // The server itself is sound: a client that skips verification gets its page.
    CURL* raw = curl_easy_init();
    std::string page;
    curl_easy_setopt(raw, CURLOPT_URL, server.Url().c_str());
    curl_easy_setopt(raw, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(raw, CURLOPT_SSL_VERIFYHOST, 0L);
    // An empty proxy string turns off libcurl's proxy use, including any from the environment, so
    // this client talks to the server directly.
    curl_easy_setopt(raw, CURLOPT_PROXY, "");
    curl_easy_setopt(raw, CURLOPT_TIMEOUT_MS, 10000L);
    curl_easy_setopt(raw, CURLOPT_WRITEDATA, &page);
    curl_easy_setopt(
        raw, CURLOPT_WRITEFUNCTION, +[](char* data, std::size_t size, std::size_t count, void* out) {
            static_cast<std::string*>(out)->append(data, size * count);
            return size * count;
        });
    EXPECT_EQ(curl_easy_perform(raw), CURLE_OK);
    curl_easy_cleanup(raw);
    EXPECT_EQ(page, "hello");
}

TEST_F(WebRequestTest, CallerKeepsPumpingWhileTheWorkerWaits) {
    // The counter is atomic because the pump hook runs on the calling thread while the server
    // thread reads it.
    std::atomic<int> pumps{0};
    SetMessagePumpForTests([&pumps] { ++pumps; });
    // The reply comes only once the caller has pumped, so the wait itself must pump.
    LocalHttpServer server([&pumps](const ReceivedRequest&) {
        // The server thread holds its reply until the pump has run at least once, so the request
        // can finish only if the caller pumps while it waits.
        WaitFor([&pumps] { return pumps.load() > 0; });
        return Text("late");
    });
    rg_QiaolunWangYeFangWenLei client;

    EXPECT_EQ(Bytes(client.VisitPage(W(server.Url("/")))), "late");
    EXPECT_GT(pumps.load(), 0);
    // WorkerDone reads 1 once the worker has finished the transfer.
    EXPECT_EQ(client.WorkerDone.load(), 1);
}

TEST_F(WebRequestTest, NestedRequestFromAPumpedHandlerIsRefused) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("outer"); });
    rg_QiaolunWangYeFangWenLei client;
    bool nestedDone = false;
    std::string nestedBody = "not run";
    const std::string url = server.Url("/");
    // The hook runs while the outer request waits. It makes one nested VisitPage call on the same
    // client; nestedDone keeps it to a single attempt.
    SetMessagePumpForTests([&] {
        if (!nestedDone) {
            nestedDone = true;
            nestedBody = Bytes(client.VisitPage(W(url + "nested")));
        }
    });

    EXPECT_EQ(Bytes(client.VisitPage(W(url))), "outer");
    EXPECT_TRUE(nestedDone);
    // The refused nested call returns an empty body and sends nothing, so the server sees only the
    // outer request.
    EXPECT_EQ(nestedBody, "");
    EXPECT_EQ(server.RequestCount(), 1);
}

TEST_F(WebRequestTest, SameResultOffTheGuiThreadAndWithoutAWorker) {
    // The reply echoes the target and sets a cookie, so both body and cookies can be compared
    // across the three routes.
    LocalHttpServer server([](const ReceivedRequest& r) { return Text("for " + r.target, {"Set-Cookie: s=1"}); });
    const CWString url = W(server.Url("/same"));
    rg_QiaolunWangYeFangWenLei onGui;
    const std::string expected = Bytes(onGui.VisitPage(url));

    rg_QiaolunWangYeFangWenLei offGui;
    std::string offGuiBody;
    CThread thread;
    // The same request made from a second thread must give the same body and cookies as on the
    // calling thread.
    ASSERT_TRUE(thread.Start([&] { offGuiBody = Bytes(offGui.VisitPage(url)); }));
    thread.Join();

    // Refusing thread starts leaves no worker available, so the request has to run without one.
    SetThreadStartRefusedForTests(true);
    rg_QiaolunWangYeFangWenLei noWorker;
    const std::string noWorkerBody = Bytes(noWorker.VisitPage(url));

    EXPECT_EQ(expected, "for /same");
    EXPECT_EQ(offGuiBody, expected);
    EXPECT_EQ(noWorkerBody, expected);
    EXPECT_EQ(offGui.ResponseCookies, u"s=1");
    EXPECT_EQ(noWorker.ResponseCookies, u"s=1");
    EXPECT_TRUE(offGui.WorkerUrl.IsEmpty()); // the inline route leaves the worker fields alone
}

// ---- Limits a caller puts on its requests ---------------------------------

class WebRequestLimitsTest : public WebRequestTest {
protected:
    // Each process gets its own CA file path. The path is handed to LocalTlsServer in the test
    // below.
    void SetUp() override {
        m_caFile = std::filesystem::temp_directory_path() / ("rg_test_ca_" + std::to_string(::getpid()) + ".pem");
    }
    void TearDown() override {
        // The trusted authority is cleared before its file is removed, and the base TearDown then
        // resets the remaining hooks.
        SetHttpTrustedCaFileForTests({});
        std::filesystem::remove(m_caFile);
        WebRequestTest::TearDown();
    }
    std::filesystem::path m_caFile;
};

TEST_F(WebRequestLimitsTest, CertificateOfTheTrustedTestAuthorityVerifiesAndOthersStillFail) {
    // The server is given the CA path, and its reply names the target it served, so the served
    // targets can be checked afterwards.
    LocalTlsServer server(m_caFile.string(), [](const std::string& target) {
        return TlsReply{LocalHttpServer::Reply(200, "OK", {}, "served " + target)};
    });
    rg_QiaolunWangYeFangWenLei client;
    client.TimeoutMs = 10000;

    // Without the authority the certificate does not verify: nothing is served.
    EXPECT_TRUE(client.VisitPage(W(server.Url() + "a")).IsEmpty());
    // The verification failure is reported in WorkerResponse, not through the returned block.
    EXPECT_EQ(client.WorkerResponse.Result, HttpResult::TlsFailed);
    EXPECT_TRUE(server.Targets().empty());

    // From here on, the test authority's file is trusted.
    SetHttpTrustedCaFileForTests(W(m_caFile.string()));
    EXPECT_EQ(Bytes(client.VisitPage(W(server.Url() + "b"))), "served /b");
    // A host name the certificate does not name fails even with the authority trusted.
    const std::string byName = "https://localhost:" + server.Url().substr(std::string("https://127.0.0.1:").size());
    rg_WangLaoFangWenLei plain;
    HttpTransferRequest settings;
    settings.Url = W(byName + "c");
    settings.TimeoutMs = 10000;
    EXPECT_EQ(plain.Transfer(settings).Result, HttpResult::TlsFailed);
    // Only /b was served: both failures came before any request line was sent.
    EXPECT_EQ(server.Targets(), std::vector<std::string>{"/b"});
}

TEST_F(WebRequestLimitsTest, BodyCapRefusesLongerBodiesWithOrWithoutALengthAndIsNotRepeated) {
    // The body is exactly as long as the cap set below. /long is one byte over, and the chunked
    // reply passes the cap with no declared length.
    const std::string exact(1000, 'x');
    LocalHttpServer server([&](const ReceivedRequest& request) {
        if (request.target == "/exact") {
            return Text(exact);
        }
        if (request.target == "/long") {
            return Text(exact + "y");
        }
        return ServerReply{LocalHttpServer::ChunkedReply({exact, "tail"})};
    });
    rg_QiaolunWangYeFangWenLei client;
    client.MaxBodyBytes = 1000;

    // A body exactly equal to the cap is still accepted.
    EXPECT_EQ(Bytes(client.VisitPage(W(server.Url("/exact")))), exact);
    struct Row {
        const char* name;
        const char* path;
    };
    // One row is caught by the declared Content-Length, the other only while the chunks arrive.
    for (const Row row : {Row{"declared length over the cap", "/long"}, Row{"chunked past the cap", "/chunked"}}) {
        SCOPED_TRACE(row.name);
        const int before = server.RequestCount();
        EXPECT_TRUE(client.VisitPage(W(server.Url(row.path))).IsEmpty());
        EXPECT_EQ(client.WorkerResponse.Result, HttpResult::BodyTooLarge);
        EXPECT_TRUE(client.WorkerResponse.Body.IsEmpty()) << "no part of a capped body is kept";
        EXPECT_EQ(server.RequestCount(), before + 1) << "a capped GET is not asked again";
    }
}

TEST_F(WebRequestLimitsTest, HttpsOnlyRefusesPlainHttpBeforeAnythingIsSent) {
    LocalHttpServer server([](const ReceivedRequest&) { return Text("plain"); });
    rg_QiaolunWangYeFangWenLei client;
    // With HttpsOnly set, a plain http URL must be refused before any connection is used.
    client.HttpsOnly = true;

    EXPECT_TRUE(client.VisitPage(W(server.Url("/x"))).IsEmpty());
    EXPECT_EQ(client.WorkerResponse.Result, HttpResult::SchemeRefused);
    EXPECT_EQ(server.RequestCount(), 0);
}

TEST_F(WebRequestLimitsTest, AbortFlagEndsASilentRequestLongBeforeItsTimeOut) {
    LocalHttpServer server([](const ReceivedRequest&) { return ServerReply{{}, true}; });
    rg_QiaolunWangYeFangWenLei client;
    // A 60-second timeout means only the abort flag can end the request within the 10-second bound
    // checked below.
    client.TimeoutMs = 60000;
    // The aborter waits until the request has reached the server, so the flag interrupts a
    // transfer already in flight rather than one not yet started.
    std::thread aborter([&] {
        WaitFor([&] { return server.RequestCount() == 1; });
        client.AbortRequested.store(true);
    });
    const auto start = std::chrono::steady_clock::now();

    EXPECT_TRUE(client.VisitPage(W(server.Url("/silent"))).IsEmpty());

    aborter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    // An abort is reported as Aborted, not as a timeout or failure.
    EXPECT_EQ(client.WorkerResponse.Result, HttpResult::Aborted);
    EXPECT_EQ(server.RequestCount(), 1) << "an aborted GET is not asked again";
}
