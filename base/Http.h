#pragma once
// The platform network library: a request object that owns one libcurl easy
// handle for its whole life and a response object that a transfer fills.
//
// Rules every transfer keeps, whatever its caller asks: only http and https
// (also through redirects), TLS certificates and host names are verified,
// and an empty proxy address means no proxy at all (the environment's proxy
// is used only when the caller asks for the system proxy).
//
// Texts go to libcurl as UTF-8; the URL also has its non-ASCII bytes, blanks
// and control bytes percent-escaped. Received header lines are read as UTF-8
// when they are valid UTF-8, else in the system code page.

#include "base/Arrays.h"
#include "base/CBaseObject.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct curl_slist;

// How a transfer ended.
enum class HttpResult : std::int32_t {
    NotStarted = 0,
    Ok,
    TimedOut,
    CouldNotResolve,
    CouldNotConnect,
    TlsFailed,     // handshake refused or the certificate/host name did not verify
    SchemeRefused, // anything but http/https, also as a redirect target
    BodyTooLarge,  // the body would pass the byte block's 32-bit size
    Busy,          // the object was already performing a transfer
    Failed,
    Aborted, // the caller's abort flag was set during the transfer
};

// The response of one transfer.
class rg_WangYeFangWenXiangYingLei : public CBaseObject {
    RG_OBJECT(rg_WangYeFangWenXiangYingLei, CBaseObject, u"rg_platform::rg_WangYeFangWenXiangYingLei")

public:
    rg_WangYeFangWenXiangYingLei() = default;
    rg_WangYeFangWenXiangYingLei(const rg_WangYeFangWenXiangYingLei& other) : CBaseObject() { CopyFrom(other); }
    rg_WangYeFangWenXiangYingLei& operator=(const rg_WangYeFangWenXiangYingLei& other) {
        CopyFrom(other);
        return *this;
    }

    std::int32_t StatusCode = 0; // of the last response; 0 when none arrived
    // Values of the last response's header lines (empty when it had none).
    CWString Location;
    CWString ContentType;
    CWString ContentMD5;
    CWString ContentEncoding;
    std::int64_t ContentLength = -1; // -1: not given
    std::int32_t RedirectCount = 0;
    CMemBlock Body;
    // The value of every "Set-Cookie" line, in arrival order (redirect responses included).
    rg_WenBenShuZuLei Cookies;
    // Every received header line without its line break, status lines included, in arrival order.
    rg_WenBenShuZuLei HeaderLines;
    HttpResult Result = HttpResult::NotStarted;
    CWString ErrorText; // libcurl's message when the transfer failed

    void CopyFrom(const rg_WangYeFangWenXiangYingLei& other);
    void Clear();
    bool Equals(const CBaseObject* other) const override;
    void LoadFromStream(ObjectStream& stream) override;
    void SaveToStream(ObjectStream& stream) const override;
};

// One file part of a multipart form. A missing name or type is left out.
struct HttpFormFilePart {
    CWString FilePath;
    std::optional<CWString> Name;
    std::optional<CWString> ContentType;
    std::optional<std::string> FileName; // bytes handed over as they are
};

enum class HttpProxyMode : std::int32_t {
    None,    // direct, even when the environment names a proxy
    System,  // http_proxy / https_proxy / no_proxy of the environment
    Address, // the given address, user and password
};

// Everything one transfer needs.
struct HttpTransferRequest {
    CWString Url;
    CWString Method = CWString::Const(u"GET");
    CMemBlock PostBytes = NullBody(); // the null object: no request body
    CMStringArray HeaderLines;
    CWString Cookies;                       // the Cookie header's value; empty: none
    std::optional<CWString> AcceptEncoding; // empty text: every encoding libcurl can decode
    HttpProxyMode ProxyMode = HttpProxyMode::None;
    CWString ProxyAddress;
    CWString ProxyUser;
    CWString ProxyPassword;
    std::int32_t TimeoutMs = 0;      // 0 or less: none
    std::int32_t RedirectLimit = -1; // -1: follow, at most 10 times; 0: do not follow
    bool NoBody = false;             // ask for the head only
    bool TcpFastOpen = false;
    std::optional<std::vector<HttpFormFilePart>> FormParts; // a multipart body when set
    bool HttpsOnly = false;                                 // plain http is refused, also as a redirect target
    std::int64_t MaxBodyBytes = 0; // above 0: a longer body ends the transfer as BodyTooLarge, body dropped
    // Read while the transfer runs (from any thread); true ends it as Aborted.
    const std::atomic<bool>* Abort = nullptr;

    static CMemBlock NullBody() {
        CMemBlock block;
        block.SetNullObject(true);
        return block;
    }
};

// Receives body bytes as libcurl hands them over; returns size * count to go on.
using HttpBodyWriter = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* context);

// The request object. Not for use by two threads at once; a transfer started
// while another runs on the same object fails with HttpResult::Busy.
class rg_WangLaoFangWenLei : public CBaseObject {
    RG_OBJECT(rg_WangLaoFangWenLei, CBaseObject, u"rg_platform::rg_WangLaoFangWenLei")

public:
    rg_WangLaoFangWenLei() = default;
    // Copies never share the handle: each object makes its own on first use.
    rg_WangLaoFangWenLei(const rg_WangLaoFangWenLei& other) : CBaseObject() { CopyFrom(other); }
    rg_WangLaoFangWenLei& operator=(const rg_WangLaoFangWenLei& other) {
        CopyFrom(other);
        return *this;
    }
    ~rg_WangLaoFangWenLei() override;

    void CopyFrom(const rg_WangLaoFangWenLei& other);

    // The settings of the next Perform; each call replaces one of them.
    void SetUrl(const CWString& url) { m_request.Url = url; }
    // Empty: GET.
    void SetMethod(const CWString& method) { m_request.Method = method; }
    void SetHeaderLines(const CMStringArray& lines) { m_request.HeaderLines = lines; }
    void SetCookies(const CWString& cookies) { m_request.Cookies = cookies; }
    // The null object: no body; anything else, also empty, is sent as the body.
    void SetPostBody(const CMemBlock& bytes) { m_request.PostBytes = bytes; }
    void SetNoBody(bool noBody) { m_request.NoBody = noBody; }
    // nullptr: no Accept-Encoding; empty: every encoding libcurl can decode.
    void SetAcceptEncoding(const CWString* encodings);
    void SetRedirectLimit(std::int32_t limit) { m_request.RedirectLimit = limit; }
    // Empty address: no proxy.
    void SetProxy(const CWString& address, const CWString& user, const CWString& password);
    void SetSystemProxy() { m_request.ProxyMode = HttpProxyMode::System; }
    void SetTimeout(std::int32_t ms) { m_request.TimeoutMs = ms; }
    void SetTcpFastOpen(bool on) { m_request.TcpFastOpen = on; }
    void SetFormParts(std::optional<std::vector<HttpFormFilePart>> parts) { m_request.FormParts = std::move(parts); }
    // Back to a fresh request (the handle and its connections stay).
    void ClearSettings() { m_request = HttpTransferRequest(); }
    const HttpTransferRequest& GetSettings() const noexcept { return m_request; }

    // Runs the transfer with the settings above. Body bytes go to `writer`
    // (dropped when it is null); header lines are not collected.
    HttpResult Perform(HttpBodyWriter writer, void* context, CWString* errorText = nullptr);

    // Runs `request` and gives the collected response: body, header lines,
    // cookies, status and the values of the last response's header lines.
    rg_WangYeFangWenXiangYingLei Transfer(const HttpTransferRequest& request);

    // `bytes` percent-escaped as libcurl escapes them (letters, digits and "-._~" stay).
    std::string EscapeForUrl(std::string_view bytes);

private:
    struct Collector;
    bool EnsureHandle();
    HttpResult Run(const HttpTransferRequest& request, HttpBodyWriter writer, void* context, Collector* collector,
                   CWString* errorText);

    HttpTransferRequest m_request;
    void* m_handle = nullptr;           // CURL*, made on first use
    curl_slist* m_headerList = nullptr; // the header lines of the last transfer
    std::atomic<bool> m_performing{false};
};

// curl_global_init has run; done once, at load time.
bool HttpLibraryReady();

// An address a setting may have us open in the browser: "http://" or
// "https://" (any case), then a host name (letters, digits, "-" and "." of
// international names too, or an IPv6 literal) with an optional port, and no
// user part. Nowhere a blank, a control character, an invisible or direction
// mark or a backslash. A local path or another scheme (file:, a desktop file,
// a helper's own scheme) is not one.
bool IsWebAddress(std::u16string_view address) noexcept;

// Test seam: a PEM file of certificate authorities that every transfer trusts
// instead of the system's (verification stays on); empty restores the system's.
void SetHttpTrustedCaFileForTests(const CWString& path);
// Makes every transfer treat the libcurl option number `option` as refused
// (0: none), as an older libcurl without it would.
void SetHttpOptionRefusedForTests(int option);

namespace http_detail {
// The URL as libcurl gets it: UTF-8 with bytes above 0x7F, blanks and control bytes as "%XX".
std::string UrlToTransferBytes(std::u16string_view url);
// Received header bytes: UTF-8 when valid, else the system code page.
CWString DecodeHeaderBytes(std::string_view bytes);
} // namespace http_detail
