/*
 * Implements the HTTP client. PerformRequest allows one request per object at a time, records the
 * URL and post text, and builds the header lines and proxy. It then runs one attempt and repeats
 * an empty GET once. RunAttempt on the GUI thread hands the arguments to a worker thread through
 * the Worker fields under RequestLock and pumps messages until WorkerDone is set; on other threads
 * it calls TransferOnce directly. TransferOnce chooses between the class's own BuildRequest
 * (ReceiveMode 1 or more) and the platform Transfer.
 */
#include "web/rg_QiaolunWangYeFangWenLei.h"

#include "base/CodePage.h"
#include "base/Log.h"
#include "base/MessagePump.h"
#include "base/Thread.h"
#include "text/RandomTexts.h"
#include "web/detail/RequestPreparation.h"

#include <exception>
#include <string>

namespace {

// Zero means no test override. The relaxed order is enough because only this value is exchanged,
// with no other memory published alongside it.
std::atomic<std::int32_t> g_timeoutForTests{0};

std::int32_t RequestTimeoutMs() {
    const std::int32_t forTests = g_timeoutForTests.load(std::memory_order_relaxed);
    return forTests > 0 ? forTests : rg_QiaolunWangYeFangWenLei::kRequestTimeoutMs;
}

// A null pointer gives the null body that marks a GET; any text, even an empty one, gives a block
// without the null-object bit and so a POST.
CMemBlock PostTextToBytes(const CWString* text) {
    if (!text) {
        return HttpTransferRequest::NullBody();
    }
    const EncodeResult encoded = EncodeText(text->View(), CodePages::kSystem);
    return CMemBlock(encoded.bytes.data(), static_cast<int>(encoded.bytes.size()));
}

} // namespace

void SetWebRequestTimeoutForTests(std::int32_t ms) {
    g_timeoutForTests.store(ms, std::memory_order_relaxed);
}

// The base is default-constructed first, because CopyFrom also copies the base part.
rg_QiaolunWangYeFangWenLei::rg_QiaolunWangYeFangWenLei(const rg_QiaolunWangYeFangWenLei& other)
    : rg_WangLaoFangWenLei() {
    CopyFrom(other);
}

rg_QiaolunWangYeFangWenLei& rg_QiaolunWangYeFangWenLei::operator=(const rg_QiaolunWangYeFangWenLei& other) {
    CopyFrom(other);
    return *this;
}

void rg_QiaolunWangYeFangWenLei::CopyFrom(const rg_QiaolunWangYeFangWenLei& other) {
    // Guards self-assignment before the base and the fields are overwritten.
    if (this == &other) {
        return;
    }
    rg_WangLaoFangWenLei::CopyFrom(other);
    ChunkSeparator = other.ChunkSeparator;
    BodyPrefix = other.BodyPrefix;
    BodySuffix = other.BodySuffix;
    ResponseCookies = other.ResponseCookies;
    RequestUrl = other.RequestUrl;
    PostText = other.PostText;
    TakeDownloadName = other.TakeDownloadName;
    DownloadName = other.DownloadName;
    ReceiveMode = other.ReceiveMode;
    OwnResponse = other.OwnResponse;
    // std::atomic cannot be copied, so its value is carried over by a load and a store.
    WorkerDone.store(other.WorkerDone.load());
    RequestLock = other.RequestLock;
    WorkerUrl = other.WorkerUrl;
    WorkerPostData = other.WorkerPostData;
    WorkerHeaderLines.CopyFrom(other.WorkerHeaderLines);
    WorkerCookies = other.WorkerCookies;
    WorkerProxy = other.WorkerProxy;
    WorkerProxyUser = other.WorkerProxyUser;
    WorkerProxyPassword = other.WorkerProxyPassword;
    WorkerTimeout = other.WorkerTimeout;
    WorkerResponse = other.WorkerResponse;
    HttpsOnly = other.HttpsOnly;
    MaxBodyBytes = other.MaxBodyBytes;
    TimeoutMs = other.TimeoutMs;
    // An abort belongs to the transfer it was asked of, not to a copy's first one.
}

// Fields are written in exactly the order LoadFromStream reads them, and a new field must take the
// same place in both. HttpsOnly, MaxBodyBytes, TimeoutMs and RequestLock are not streamed.
void rg_QiaolunWangYeFangWenLei::SaveToStream(ObjectStream& stream) const {
    rg_WangLaoFangWenLei::SaveToStream(stream);
    StreamWrite(stream, ChunkSeparator);
    StreamWrite(stream, BodyPrefix);
    StreamWrite(stream, BodySuffix);
    OwnResponse.SaveToStream(stream);
    StreamWrite(stream, ResponseCookies);
    StreamWrite(stream, RequestUrl);
    StreamWrite(stream, PostText);
    stream.WriteInt32(TakeDownloadName);
    StreamWrite(stream, DownloadName);
    stream.WriteInt32(ReceiveMode);
    stream.WriteInt32(WorkerDone.load());
    StreamWrite(stream, WorkerUrl);
    StreamWrite(stream, WorkerPostData);
    WorkerHeaderLines.SaveToStream(stream);
    StreamWrite(stream, WorkerCookies);
    StreamWrite(stream, WorkerProxy);
    StreamWrite(stream, WorkerProxyUser);
    StreamWrite(stream, WorkerProxyPassword);
    stream.WriteInt32(WorkerTimeout);
    WorkerResponse.SaveToStream(stream);
}

void rg_QiaolunWangYeFangWenLei::LoadFromStream(ObjectStream& stream) {
    rg_WangLaoFangWenLei::LoadFromStream(stream);
    std::int32_t done = 0;
    StreamRead(stream, ChunkSeparator);
    StreamRead(stream, BodyPrefix);
    StreamRead(stream, BodySuffix);
    OwnResponse.LoadFromStream(stream);
    stream.ReadText(ResponseCookies);
    stream.ReadText(RequestUrl);
    stream.ReadText(PostText);
    stream.ReadInt32(TakeDownloadName);
    stream.ReadText(DownloadName);
    stream.ReadInt32(ReceiveMode);
    // WorkerDone changes only when the read succeeds; otherwise it keeps its current value.
    if (stream.ReadInt32(done)) {
        WorkerDone.store(done);
    }
    stream.ReadText(WorkerUrl);
    StreamRead(stream, WorkerPostData);
    WorkerHeaderLines.LoadFromStream(stream);
    stream.ReadText(WorkerCookies);
    stream.ReadText(WorkerProxy);
    stream.ReadText(WorkerProxyUser);
    stream.ReadText(WorkerProxyPassword);
    stream.ReadInt32(WorkerTimeout);
    WorkerResponse.LoadFromStream(stream);
}

CMemBlock rg_QiaolunWangYeFangWenLei::VisitPage(const CWString& url, const CWString* postText, const CWString& cookies,
                                                const CWString& proxy, const CWString& referer,
                                                const CWString& contentType, const CWString& userAgent,
                                                const CWString& extraHeaders, CMemBlock* bodyCopy) {
    return PerformRequest(url, PostTextToBytes(postText), cookies, proxy, referer, contentType, userAgent, extraHeaders,
                          bodyCopy);
}

CMemBlock rg_QiaolunWangYeFangWenLei::PerformRequest(const CWString& url, const CMemBlock& postBytes,
                                                     const CWString& cookies, const CWString& proxy,
                                                     const CWString& referer, const CWString& contentType,
                                                     const CWString& userAgent, const CWString& extraHeaders,
                                                     CMemBlock* bodyCopy) {
    // A second request on this object while one is under way would share its
    // handle and its worker fields: refuse it.
    if (m_requestUnderWay.exchange(true)) {
        return CMemBlock();
    }
    // The guard clears the under-way flag on every exit, including an exception, so a failed
    // request never blocks later ones.
    struct UnderWay {
        std::atomic<bool>& flag;
        ~UnderWay() { flag.store(false); }
    } underWay{m_requestUnderWay};

    // RequestUrl and PostText are recorded before the transfer, so they describe the last request
    // even when it fails or returns nothing.
    RequestUrl = web_detail::NormaliseRequestUrl(url);
    if (postBytes.GetSize() > 0) {
        PostText = web_detail::PostBytesAsText(postBytes);
    } else {
        PostText.Empty();
    }
    const CMStringArray headerLines =
        web_detail::BuildHeaderLines(RequestUrl, referer, contentType, userAgent, extraHeaders);
    const web_detail::ProxyChoice proxyChoice = web_detail::ParseProxyText(proxy);
    // A positive TimeoutMs wins; otherwise the test override or 60000 applies. With TimeoutMs 0
    // and a test value of 500, the timeout is 500 ms.
    const std::int32_t timeoutMs = TimeoutMs > 0 ? TimeoutMs : RequestTimeoutMs();

    rg_WangYeFangWenXiangYingLei response = RunAttempt(RequestUrl, postBytes, headerLines, cookies, proxyChoice.Address,
                                                       proxyChoice.User, proxyChoice.Password, timeoutMs);
    // Only a GET is asked again: sending a POST twice could do its work twice.
    // A refused, capped or aborted one would only end the same way again.
    const bool worthRepeating = response.Result != HttpResult::Aborted && response.Result != HttpResult::BodyTooLarge &&
                                response.Result != HttpResult::SchemeRefused && !AbortRequested.load();
    // An empty-bodied GET is attempted at most twice in total; the second response replaces the
    // first in every later step.
    if (response.Body.IsEmpty() && postBytes.IsNullObject() && worthRepeating) {
        response = RunAttempt(RequestUrl, postBytes, headerLines, cookies, proxyChoice.Address, proxyChoice.User,
                              proxyChoice.Password, timeoutMs);
    }

    ResponseCookies = JoinTexts(response.Cookies, CWString::Const(u"; "), true, false, false);
    // The copy is written only when the caller passes a pointer to a block without the null-object
    // bit.
    if (bodyCopy && !bodyCopy->IsNullObject()) {
        *bodyCopy = response.Body;
    }
    // With TakeDownloadName 0, DownloadName keeps its value from before this request.
    if (TakeDownloadName != 0) {
        DownloadName = web_detail::DownloadNameFromHeaderLines(response.HeaderLines);
    }
    return response.Body;
}

rg_WangYeFangWenXiangYingLei rg_QiaolunWangYeFangWenLei::RunAttempt(
    const CWString& url, const CMemBlock& postBytes, const CMStringArray& headerLines, const CWString& cookies,
    const CWString& proxyAddress, const CWString& proxyUser, const CWString& proxyPassword, std::int32_t timeoutMs) {
    if (!IsGuiThread()) {
        return TransferOnce(url, postBytes, headerLines, cookies, proxyAddress, proxyUser, proxyPassword, timeoutMs);
    }
    // The lock is held through the whole worker run and the wait, so the Worker fields are not
    // rewritten while the worker reads them.
    CMutexGuard guard(RequestLock);
    WorkerUrl = url;
    WorkerPostData = postBytes;
    static_cast<CMStringArray&>(WorkerHeaderLines) = headerLines;
    WorkerCookies = cookies;
    WorkerProxy = proxyAddress;
    WorkerProxyUser = proxyUser;
    WorkerProxyPassword = proxyPassword;
    WorkerTimeout = timeoutMs;
    // Reset before the worker starts, or the wait could see the 1 left by the previous request and
    // return at once.
    WorkerDone.store(0);

    CThread worker;
    if (worker.Start([this] { RunRequestOnWorker(); })) {
        // The acquire load pairs with the release store in RunRequestOnWorker, so WorkerResponse
        // is fully written once the wait ends.
        WaitWithMessagesUntil([this] { return WorkerDone.load(std::memory_order_acquire) != 0; }, -1);
        // The thread is joined only after it has set WorkerDone, so the join finishes almost at
        // once.
        worker.Join();
    } else {
        // Without a thread the request still gets made, on this thread.
        RunRequestOnWorker();
    }
    return WorkerResponse;
}

void rg_QiaolunWangYeFangWenLei::RunRequestOnWorker() {
    // The caller waits for WorkerDone: a request that throws (memory for a
    // large reply) is a failed request with an empty response, never a wait
    // without end nor the end of the process.
    try {
        // The worker reads only the Worker fields that RunAttempt filled in before starting it.
        WorkerResponse = TransferOnce(WorkerUrl, WorkerPostData, WorkerHeaderLines, WorkerCookies, WorkerProxy,
                                      WorkerProxyUser, WorkerProxyPassword, WorkerTimeout);
    } catch (const std::exception& error) {
        WorkerResponse = rg_WangYeFangWenXiangYingLei();
        LogWarning("rg.web", std::string("a request ended by an exception: ") + error.what());
    } catch (...) {
        WorkerResponse = rg_WangYeFangWenXiangYingLei();
        LogWarning("rg.web", "a request ended by an exception");
    }
    // This stays the last step: the release store publishes WorkerResponse to the waiting thread.
    WorkerDone.store(1, std::memory_order_release);
}

rg_WangYeFangWenXiangYingLei rg_QiaolunWangYeFangWenLei::TransferOnce(
    const CWString& url, const CMemBlock& postBytes, const CMStringArray& headerLines, const CWString& cookies,
    const CWString& proxyAddress, const CWString& proxyUser, const CWString& proxyPassword, std::int32_t timeoutMs) {
    // The own transfer uses method index 1 (POST) for a post body and 0 (GET) otherwise, offers
    // every encoding through the empty text, and follows redirects without limit (-1).
    if (ReceiveMode >= 1) {
        const CWString everyEncoding;
        return BuildRequest(url, postBytes.IsNullObject() ? 0 : 1, postBytes, headerLines, cookies, &everyEncoding,
                            proxyAddress, proxyUser, proxyPassword, timeoutMs, -1);
    }
    HttpTransferRequest request;
    request.Url = url;
    request.Method = CWString::Const(postBytes.IsNullObject() ? u"GET" : u"POST");
    request.PostBytes = postBytes;
    request.HeaderLines = headerLines;
    request.Cookies = cookies;
    request.AcceptEncoding = CWString();
    // The system-proxy address selects the environment's settings. An empty address leaves
    // ProxyMode at its default, and credentials are passed only with an explicit address.
    if (proxyAddress == web_detail::kSystemProxyAddress) {
        request.ProxyMode = HttpProxyMode::System;
    } else if (!proxyAddress.IsEmpty()) {
        request.ProxyMode = HttpProxyMode::Address;
        request.ProxyAddress = proxyAddress;
        request.ProxyUser = proxyUser;
        request.ProxyPassword = proxyPassword;
    }
    request.TimeoutMs = timeoutMs;
    request.RedirectLimit = -1;
    request.HttpsOnly = HttpsOnly;
    request.MaxBodyBytes = MaxBodyBytes;
    // Pointing at AbortRequested lets any thread set the flag to end this transfer.
    request.Abort = &AbortRequested;
    return Transfer(request);
}
