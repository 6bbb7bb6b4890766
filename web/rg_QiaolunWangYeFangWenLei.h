#pragma once
// The program's HTTP client. VisitPage normalises the URL, builds the header
// lines, picks the proxy and performs the request; on the GUI thread the
// transfer runs on a worker thread while the caller keeps pumping messages,
// elsewhere it runs inline. The result is the response body.
//
// ReceiveMode 1 or more makes requests take the class's own transfer
// (BuildRequest), which reports every received chunk through DataReceived.
//
// One request at a time per object: a request started while another one of
// the same object is under way (from a handler run by the message pump, or
// from another thread) is refused and returns an empty body.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"
#include "base/Event.h"
#include "base/Http.h"
#include "base/Mutex.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class rg_QiaolunWangYeFangWenLei : public rg_WangLaoFangWenLei {
    RG_OBJECT(rg_QiaolunWangYeFangWenLei, rg_WangLaoFangWenLei, u"rg_tarsk_app::rg_QiaolunWangYeFangWenLei")

public:
    // The time-out of every request of VisitPage and PerformRequest.
    static constexpr std::int32_t kRequestTimeoutMs = 60000;

    rg_QiaolunWangYeFangWenLei() = default;
    // Copies take every field but the DataReceived binding and share RequestLock.
    rg_QiaolunWangYeFangWenLei(const rg_QiaolunWangYeFangWenLei& other);
    rg_QiaolunWangYeFangWenLei& operator=(const rg_QiaolunWangYeFangWenLei& other);
    ~rg_QiaolunWangYeFangWenLei() override = default;

    void CopyFrom(const rg_QiaolunWangYeFangWenLei& other);
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;

    // postText nullptr: GET; any text, also an empty one, is POSTed in the
    // system code page. bodyCopy (when given) receives a copy of the body.
    CMemBlock VisitPage(const CWString& url, const CWString* postText = nullptr, const CWString& cookies = {},
                        const CWString& proxy = {}, const CWString& referer = {}, const CWString& contentType = {},
                        const CWString& userAgent = {}, const CWString& extraHeaders = {},
                        CMemBlock* bodyCopy = nullptr);

    // postBytes with the null-object bit: GET; anything else: POST with exactly these bytes.
    CMemBlock PerformRequest(const CWString& url, const CMemBlock& postBytes, const CWString& cookies,
                             const CWString& proxy, const CWString& referer, const CWString& contentType,
                             const CWString& userAgent, const CWString& extraHeaders, CMemBlock* bodyCopy = nullptr);

    // Performs the request held in the Worker fields and stores its response
    // in WorkerResponse; sets WorkerDone as its last step.
    void RunRequestOnWorker();

    // The own transfer (ReceiveMode 1 or more). Method index: 0 GET, 1 POST,
    // 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE, 6 TRACE, 7 CONNECT, 8 PATCH, else GET.
    // acceptEncodings nullptr sets none, "" offers all. filePaths (nullptr or a
    // null object: none) makes a multipart body with one part per file; the
    // name and type lists apply only when they hold an item for every file.
    // redirectLimit -1 follows without limit, 0 not at all.
    rg_WangYeFangWenXiangYingLei
    BuildRequest(const CWString& url, std::int32_t methodIndex, const CMemBlock& postBytes,
                 const CMStringArray& headerLines, const CWString& cookies, const CWString* acceptEncodings,
                 const CWString& proxyAddress, const CWString& proxyUser, const CWString& proxyPassword,
                 std::int32_t timeoutMs, std::int32_t redirectLimit, const rg_WenBenShuZuLei* filePaths = nullptr,
                 const rg_WenBenShuZuLei* partNames = nullptr, const rg_WenBenShuZuLei* partTypes = nullptr);

    // The libcurl write callback of BuildRequest; `object` is the request object.
    static std::size_t ReceiveBodyChunk(char* data, std::size_t size, std::size_t count, void* object);

    // Bytes put between chunks in receive mode 1.
    CMemBlock ChunkSeparator;
    // Bytes put in front of / after the body of the own transfer.
    CMemBlock BodyPrefix;
    CMemBlock BodySuffix;
    // The last response's cookie values joined with "; ".
    CWString ResponseCookies;
    // The last request's normalised URL.
    CWString RequestUrl;
    // The last request's post bytes read as UTF-16LE up to the first zero unit.
    CWString PostText;
    // Non-zero: DownloadName is taken from each response's header lines.
    std::int32_t TakeDownloadName = 0;
    CWString DownloadName;
    // 0 or less: the platform transfer; 1: all chunks joined; 2 or more: the last chunk only.
    std::int32_t ReceiveMode = 0;
    rg_WangYeFangWenXiangYingLei OwnResponse;
    // Fired on the transferring thread with each received chunk.
    EventSlot<int, const CMemBlock&> DataReceived;
    std::atomic<std::int32_t> WorkerDone{0};
    rg_HuChiSuoLei RequestLock;
    // The request handed to the worker thread and its response.
    CWString WorkerUrl;
    CMemBlock WorkerPostData;
    rg_WenBenShuZuLei WorkerHeaderLines;
    CWString WorkerCookies;
    CWString WorkerProxy; // "IE": the environment's proxy settings
    CWString WorkerProxyUser;
    CWString WorkerProxyPassword;
    std::int32_t WorkerTimeout = 0;
    rg_WangYeFangWenXiangYingLei WorkerResponse;

    // Limits a caller may put on the platform transfer (not streamed): only
    // https, a body cap (a longer body gives an empty result), its own
    // time-out (0: the class's), and a flag that ends a running request from
    // any thread (a set flag also stops the repeat of an empty GET).
    bool HttpsOnly = false;
    std::int64_t MaxBodyBytes = 0;
    std::int32_t TimeoutMs = 0;
    std::atomic<bool> AbortRequested{false};

private:
    // One transfer of the given request on the calling thread.
    rg_WangYeFangWenXiangYingLei TransferOnce(const CWString& url, const CMemBlock& postBytes,
                                              const CMStringArray& headerLines, const CWString& cookies,
                                              const CWString& proxyAddress, const CWString& proxyUser,
                                              const CWString& proxyPassword, std::int32_t timeoutMs);
    // One attempt: on a worker thread when called on the GUI thread, else inline.
    rg_WangYeFangWenXiangYingLei RunAttempt(const CWString& url, const CMemBlock& postBytes,
                                            const CMStringArray& headerLines, const CWString& cookies,
                                            const CWString& proxyAddress, const CWString& proxyUser,
                                            const CWString& proxyPassword, std::int32_t timeoutMs);

    std::atomic<bool> m_requestUnderWay{false};
};

// Test seam: the time-out of VisitPage and PerformRequest (0 or less restores 60000 ms).
void SetWebRequestTimeoutForTests(std::int32_t ms);
