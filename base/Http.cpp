/*
 * Makes HTTP and HTTPS requests through libcurl, which is loaded and bound into a table of
 * function pointers at the first request, and checks whether a text is a web address that may be
 * shown and opened. A request object keeps one easy handle and runs one transfer at a time: each
 * run resets the handle, sets every option through a checker that records the first refusal,
 * performs, and then detaches what pointed at its own stack frame. Transfer hands a Collector to
 * the run, whose callbacks fill the response object with the body, the header lines and selected
 * header fields. The response object copies, compares and streams its fields in one fixed order.
 */
#include "base/Http.h"

#include "base/CodePage.h"
#include "base/FileNameCodec.h"

// Calls go through pointers bound at the first request: without the type
// checks of curl's own macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace {

// libcurl and the twenty-odd libraries it pulls in are loaded at the first
// request instead of at every start: most runs of the program make none.
struct CurlApi {
    // Each slot has the exact type of the libcurl function it stands for, so a call through it
    // checks its arguments as a direct call would; all stay null until LoadCurl binds them.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_escape) easy_escape = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_reset) easy_reset = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_free) free = nullptr;
    decltype(&::curl_mime_addpart) mime_addpart = nullptr;
    decltype(&::curl_mime_filedata) mime_filedata = nullptr;
    decltype(&::curl_mime_filename) mime_filename = nullptr;
    decltype(&::curl_mime_free) mime_free = nullptr;
    decltype(&::curl_mime_init) mime_init = nullptr;
    decltype(&::curl_mime_name) mime_name = nullptr;
    decltype(&::curl_mime_type) mime_type = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
};
// Written only by LoadCurl, which HttpLibraryReady runs once; every other user reads it
// afterwards.
CurlApi g_curl;

bool LoadCurl() {
    // RTLD_NOW resolves the whole library at load, so a broken install fails here rather than at
    // some later call. The library is never unloaded, so the pointers bound below stay valid for
    // the life of the process.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        return false;
    }
    bool complete = true;
    // Casts dlsym's untyped result to the slot's own pointer type. A missing symbol sets complete
    // to false, but the remaining slots are still bound.
    const auto bind = [&](auto& slot, const char* name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
        complete = complete && slot != nullptr;
    };
    bind(g_curl.global_init, "curl_global_init");
    bind(g_curl.easy_cleanup, "curl_easy_cleanup");
    bind(g_curl.easy_escape, "curl_easy_escape");
    bind(g_curl.easy_getinfo, "curl_easy_getinfo");
    bind(g_curl.easy_init, "curl_easy_init");
    bind(g_curl.easy_perform, "curl_easy_perform");
    bind(g_curl.easy_reset, "curl_easy_reset");
    bind(g_curl.easy_setopt, "curl_easy_setopt");
    bind(g_curl.easy_strerror, "curl_easy_strerror");
    bind(g_curl.free, "curl_free");
    bind(g_curl.mime_addpart, "curl_mime_addpart");
    bind(g_curl.mime_filedata, "curl_mime_filedata");
    bind(g_curl.mime_filename, "curl_mime_filename");
    bind(g_curl.mime_free, "curl_mime_free");
    bind(g_curl.mime_init, "curl_mime_init");
    bind(g_curl.mime_name, "curl_mime_name");
    bind(g_curl.mime_type, "curl_mime_type");
    bind(g_curl.slist_append, "curl_slist_append");
    bind(g_curl.slist_free_all, "curl_slist_free_all");
    // curl_global_init runs only when every symbol was found, so a null global_init is never
    // called.
    return complete && g_curl.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

} // namespace

// A function-local static is initialised once even when several threads make their first request
// together. A failed load is remembered and never tried again.
bool HttpLibraryReady() {
    // Every transfer starts here first, so every thread sees the bound table.
    static const bool ready = LoadCurl();
    return ready;
}

namespace {

// Run passes one of these lists both as the allowed schemes and as the allowed redirect schemes,
// so an HTTPS-only request also refuses a redirect to plain http.
constexpr char kAllowedSchemes[] = "http,https";
constexpr char kSecureSchemes[] = "https";
// What "follow without limit" follows at most.
constexpr long kMostRedirects = 10;

// Zero means no option is refused. Any other value is an option number that OptionSetter treats as
// refused without passing it to libcurl.
std::atomic<int> g_refusedOptionForTests{0};

// A test sets the CA file while transfers may read it on other threads.
std::mutex g_caFileMutex;
std::string g_caFileForTests;

// Returns a copy so the lock is not held during the transfer. An empty result leaves libcurl's
// default trust store in place.
std::string TrustedCaFileForTests() {
    std::lock_guard lock(g_caFileMutex);
    return g_caFileForTests;
}

// Sets options on one handle and remembers the first one libcurl refused
// (or a test made it refuse).
struct OptionSetter {
    CURL* handle;
    std::string refused;

    // Every option is still attempted after a refusal, but only the first refusal is kept: the
    // option's number followed by libcurl's message in parentheses.
    template <typename T> void Set(CURLoption option, T value) {
        const bool refusedForTests = g_refusedOptionForTests.load() == static_cast<int>(option);
        const CURLcode code = refusedForTests ? CURLE_UNKNOWN_OPTION : g_curl.easy_setopt(handle, option, value);
        if (code != CURLE_OK && refused.empty()) {
            refused = std::to_string(static_cast<int>(option)) + " (" + g_curl.easy_strerror(code) + ")";
        }
    }
};

// libcurl's progress callback: a non-zero result aborts the transfer.
int CheckAbort(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The flag is the request's own atomic. A result of 1 ends the transfer with
    // CURLE_ABORTED_BY_CALLBACK, which MapResult reports as Aborted.
    return static_cast<const std::atomic<bool>*>(flag)->load(std::memory_order_relaxed) ? 1 : 0;
}

// Used to decide whether header bytes can be read as UTF-8. For example, E2 82 AC gives extra 2
// and cp 0x20AC, which is at least 0x800, so it is accepted; E0 80 80 gives cp 0, so it is refused
// as overlong.
bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra = 0;
        std::uint32_t cp = 0;
        // Lead bytes C0 and C1 fall outside every range and are refused: they could only begin an
        // overlong two-byte form, so two-byte forms need no later overlong check.
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // Refuses a sequence cut off at the end. For example, with size 2 and a two-byte lead at i
        // = 1, 1 + 1 >= 2, so the continuation byte is missing.
        if (i + static_cast<std::size_t>(extra) >= bytes.size()) {
            return false;
        }
        for (int k = 1; k <= extra; ++k) {
            const auto d = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((d & 0xC0u) != 0x80u) {
                return false;
            }
            cp = (cp << 6) | (d & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

// A header or cookie value as bytes for libcurl. CR and LF inside it would
// start another header line, so they become blanks.
std::string HeaderBytes(const CWString& text) {
    // Other control bytes pass unchanged. An empty text gives an empty string, which Run treats as
    // no cookie.
    std::string bytes = text.ToUtf8();
    for (char& c : bytes) {
        if (c == '\r' || c == '\n') {
            c = ' ';
        }
    }
    return bytes;
}

// Any libcurl code not listed here becomes Failed. TimedOut comes from the CURLOPT_TIMEOUT_MS
// limit that Run sets.
HttpResult MapResult(CURLcode code) {
    switch (code) {
    case CURLE_OK:
        return HttpResult::Ok;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpResult::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpResult::CouldNotResolve;
    case CURLE_COULDNT_CONNECT:
        return HttpResult::CouldNotConnect;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return HttpResult::TlsFailed;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpResult::SchemeRefused;
    case CURLE_FILESIZE_EXCEEDED:
        return HttpResult::BodyTooLarge;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpResult::Aborted;
    default:
        return HttpResult::Failed;
    }
}

// Reports every byte as taken; returning any less would make libcurl stop with a write error. Used
// when Perform is given no writer.
std::size_t DiscardBody(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// The colon must follow the name directly. So "set-cookie: a=1" matches "set-cookie" (line[10] is
// ':'), while "Locations:" and "Location :" do not match "location".
bool HasNameNoCase(std::string_view line, std::string_view name) {
    if (line.size() <= name.size() || line[name.size()] != ':') {
        return false;
    }
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (AsciiLower(static_cast<unsigned char>(line[i])) != AsciiLower(static_cast<unsigned char>(name[i]))) {
            return false;
        }
    }
    return true;
}

// nameLength must be the length of the name that HasNameNoCase matched, for example 10 for
// "set-cookie". The value starts just past the colon and is trimmed after decoding.
CWString HeaderValue(std::string_view line, std::size_t nameLength) {
    CWString value = http_detail::DecodeHeaderBytes(line.substr(nameLength + 1));
    value.Trim();
    return value;
}

} // namespace

namespace http_detail {

// Percent-encodes each UTF-8 byte at or below 0x20 or at or above 0x7F and leaves all other bytes
// as they are, including existing "%" escapes and reserved characters. For example, "é" (C3 A9)
// becomes "%C3%A9" and a blank becomes "%20".
std::string UrlToTransferBytes(std::u16string_view url) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    const std::string utf8 = Utf16ToUtf8(url);
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c >= 0x7F) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

// Bytes that are valid UTF-8 are read as UTF-8; anything else is decoded with the system code
// page, so a header is never dropped for its encoding.
CWString DecodeHeaderBytes(std::string_view bytes) {
    if (IsValidUtf8(bytes)) {
        return CWString::FromUtf8(bytes);
    }
    return DecodeText(bytes, CodePages::kSystem).text;
}

} // namespace http_detail

// ---- response ----

void rg_WangYeFangWenXiangYingLei::CopyFrom(const rg_WangYeFangWenXiangYingLei& other) {
    if (this == &other) {
        return;
    }
    // The base part is copied first, then every field in the order the streams use.
    CBaseObject::CopyFrom(other);
    StatusCode = other.StatusCode;
    Location = other.Location;
    ContentType = other.ContentType;
    ContentMD5 = other.ContentMD5;
    ContentEncoding = other.ContentEncoding;
    ContentLength = other.ContentLength;
    RedirectCount = other.RedirectCount;
    Body = other.Body;
    Cookies.CopyFrom(other.Cookies);
    HeaderLines.CopyFrom(other.HeaderLines);
    Result = other.Result;
    ErrorText = other.ErrorText;
}

// Copying from a default-built object resets every field, the cookie and header lists included,
// without repeating the defaults here.
void rg_WangYeFangWenXiangYingLei::Clear() {
    const rg_WangYeFangWenXiangYingLei fresh;
    CopyFrom(fresh);
}

// SameClass gives null for a null pointer or another class, and the check stops there with false.
bool rg_WangYeFangWenXiangYingLei::Equals(const CBaseObject* other) const {
    const auto* o = SameClass(this, other);
    return o && HeaderEquals(*o) && StatusCode == o->StatusCode && Location == o->Location &&
           ContentType == o->ContentType && ContentMD5 == o->ContentMD5 && ContentEncoding == o->ContentEncoding &&
           ContentLength == o->ContentLength && RedirectCount == o->RedirectCount && Body == o->Body &&
           Cookies.Equals(&o->Cookies) && HeaderLines.Equals(&o->HeaderLines) && Result == o->Result &&
           ErrorText == o->ErrorText;
}

// The write order must match LoadFromStream field for field; Result is written as its underlying
// int32.
void rg_WangYeFangWenXiangYingLei::SaveToStream(ObjectStream& stream) const {
    stream.WriteInt32(StatusCode);
    StreamWrite(stream, Location);
    StreamWrite(stream, ContentType);
    StreamWrite(stream, ContentMD5);
    StreamWrite(stream, ContentEncoding);
    stream.WriteInt64(ContentLength);
    stream.WriteInt32(RedirectCount);
    StreamWrite(stream, Body);
    Cookies.SaveToStream(stream);
    HeaderLines.SaveToStream(stream);
    stream.WriteInt32(static_cast<std::int32_t>(Result));
    StreamWrite(stream, ErrorText);
}

// The stored Result is read into a local first so that a failed read, or a value outside 0 to
// Failed, leaves the field unchanged instead of forming an enum with no named value.
void rg_WangYeFangWenXiangYingLei::LoadFromStream(ObjectStream& stream) {
    std::int32_t result = 0;
    stream.ReadInt32(StatusCode);
    stream.ReadText(Location);
    stream.ReadText(ContentType);
    stream.ReadText(ContentMD5);
    stream.ReadText(ContentEncoding);
    stream.ReadInt64(ContentLength);
    stream.ReadInt32(RedirectCount);
    StreamRead(stream, Body);
    Cookies.LoadFromStream(stream);
    HeaderLines.LoadFromStream(stream);
    if (stream.ReadInt32(result) && result >= 0 && result <= static_cast<std::int32_t>(HttpResult::Failed)) {
        Result = static_cast<HttpResult>(result);
    }
    stream.ReadText(ErrorText);
}

// ---- request ----

struct rg_WangLaoFangWenLei::Collector {
    // Points at the response object on Transfer's stack; it is valid only for that one run.
    rg_WangYeFangWenXiangYingLei* response = nullptr;
    std::int64_t maxBytes = 0; // above 0: the caller's cap
    bool tooLarge = false;

    // Returning 0 makes libcurl stop with a write error, and tooLarge lets Transfer report
    // BodyTooLarge instead. For example, with a cap of 100, 90 bytes held and a chunk of 20, 110 >
    // 100, so the transfer stops.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto* self = static_cast<Collector*>(context);
        const std::size_t total = size * count;
        if (self->maxBytes > 0 &&
            static_cast<std::int64_t>(self->response->Body.GetSize()) + static_cast<std::int64_t>(total) >
                self->maxBytes) {
            self->tooLarge = true;
            return 0;
        }
        // Body.Append takes an int length, so a chunk above INT_MAX, or an append that fails, also
        // stops the transfer.
        if (total > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
            !self->response->Body.Append(data, static_cast<int>(total))) {
            self->tooLarge = true;
            return 0; // stops the transfer rather than losing bytes silently
        }
        return total;
    }

    // libcurl calls this once per header line, including the status line of each response in a
    // redirect chain. The blank line that ends a header block is skipped once its CR and LF are
    // stripped.
    static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* context) {
        auto* self = static_cast<Collector*>(context);
        const std::size_t total = size * count;
        std::string_view line(data, total);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            return total;
        }
        rg_WangYeFangWenXiangYingLei& r = *self->response;
        // Every non-blank line of every response is kept here, while the named fields below end up
        // holding only the last response's values.
        r.HeaderLines.Add(http_detail::DecodeHeaderBytes(line));
        if (line.substr(0, 5) == "HTTP/") {
            // A new response begins (after a redirect or an interim 100).
            r.Location.Empty();
            r.ContentType.Empty();
            r.ContentMD5.Empty();
            r.ContentEncoding.Empty();
        } else if (HasNameNoCase(line, "set-cookie")) {
            // Cookies are never cleared at a new status line, so the cookies set by each response
            // of a redirect chain are all kept, each as the whole text after the colon.
            r.Cookies.Add(HeaderValue(line, 10));
        } else if (HasNameNoCase(line, "location")) {
            r.Location = HeaderValue(line, 8);
        } else if (HasNameNoCase(line, "content-type")) {
            r.ContentType = HeaderValue(line, 12);
        } else if (HasNameNoCase(line, "content-md5")) {
            r.ContentMD5 = HeaderValue(line, 11);
        } else if (HasNameNoCase(line, "content-encoding")) {
            r.ContentEncoding = HeaderValue(line, 16);
        }
        return total;
    }
};

// m_handle is set only after the library loaded, so the bound table can be used whenever it is
// non-null.
rg_WangLaoFangWenLei::~rg_WangLaoFangWenLei() {
    if (m_handle) {
        g_curl.easy_cleanup(static_cast<CURL*>(m_handle));
    }
    if (m_headerList) { // never set when the library was not loaded
        g_curl.slist_free_all(m_headerList);
    }
}

// Only the request settings are copied. The easy handle, header list and busy flag stay with each
// object, so no two objects ever share a handle.
void rg_WangLaoFangWenLei::CopyFrom(const rg_WangLaoFangWenLei& other) {
    if (this == &other) {
        return;
    }
    CBaseObject::CopyFrom(other);
    m_request = other.m_request;
}

// A null pointer removes the option so that no Accept-Encoding is set; an empty text is still
// passed to CURLOPT_ACCEPT_ENCODING.
void rg_WangLaoFangWenLei::SetAcceptEncoding(const CWString* encodings) {
    if (encodings) {
        m_request.AcceptEncoding = *encodings;
    } else {
        m_request.AcceptEncoding.reset();
    }
}

// An empty address selects None, which Run turns into an empty CURLOPT_PROXY that also ignores the
// environment's proxy variables; the user and password are stored either way.
void rg_WangLaoFangWenLei::SetProxy(const CWString& address, const CWString& user, const CWString& password) {
    m_request.ProxyMode = address.IsEmpty() ? HttpProxyMode::None : HttpProxyMode::Address;
    m_request.ProxyAddress = address;
    m_request.ProxyUser = user;
    m_request.ProxyPassword = password;
}

// The handle is made once per object and kept across requests, so libcurl can reuse its
// connections. When the library is missing or easy_init fails, the next call tries again.
bool rg_WangLaoFangWenLei::EnsureHandle() {
    if (!m_handle && HttpLibraryReady()) {
        m_handle = g_curl.easy_init();
    }
    return m_handle != nullptr;
}

// curl_easy_escape needs a handle, so one is made here if needed. An empty input, a length above
// INT_MAX or a missing library all give an empty string. The result is copied and then released
// with curl_free because libcurl owns that memory.
std::string rg_WangLaoFangWenLei::EscapeForUrl(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()) || !EnsureHandle()) {
        return {};
    }
    char* escaped = g_curl.easy_escape(static_cast<CURL*>(m_handle), bytes.data(), static_cast<int>(bytes.size()));
    if (!escaped) {
        return {};
    }
    std::string result(escaped);
    g_curl.free(escaped);
    return result;
}

// Runs the stored request with the caller's writer and no Collector, so status, headers and
// cookies are not gathered.
HttpResult rg_WangLaoFangWenLei::Perform(HttpBodyWriter writer, void* context, CWString* errorText) {
    return Run(m_request, writer, context, nullptr, errorText);
}

rg_WangYeFangWenXiangYingLei rg_WangLaoFangWenLei::Transfer(const HttpTransferRequest& request) {
    rg_WangYeFangWenXiangYingLei response;
    Collector collector;
    collector.response = &response;
    collector.maxBytes = request.MaxBodyBytes;
    response.Result = Run(request, &Collector::OnBody, &collector, &collector, &response.ErrorText);
    // The failure flagged by OnBody replaces the write error that libcurl reports when a callback
    // takes fewer bytes than offered.
    if (collector.tooLarge) {
        response.Result = HttpResult::BodyTooLarge;
    }
    // Without a cap, a BodyTooLarge from a failed append keeps the bytes received so far.
    if (response.Result == HttpResult::BodyTooLarge && request.MaxBodyBytes > 0) {
        // A capped body is never handed on in part.
        response.Body.Clear();
    }
    return response;
}

HttpResult rg_WangLaoFangWenLei::Run(const HttpTransferRequest& request, HttpBodyWriter writer, void* context,
                                     Collector* collector, CWString* errorText) {
    // A second run on the same object, from another thread or from inside a callback, gets Busy
    // instead of sharing the handle. The Done guard clears the flag on every return path below.
    if (m_performing.exchange(true)) {
        return HttpResult::Busy;
    }
    struct Done {
        std::atomic<bool>& flag;
        ~Done() { flag.store(false); }
    } done{m_performing};

    if (!EnsureHandle()) {
        if (errorText) {
            *errorText = CWString::Const(HttpLibraryReady() ? u"libcurl could not make a handle"
                                                            : u"libcurl (libcurl.so.4) could not be loaded");
        }
        return HttpResult::Failed;
    }
    CURL* h = static_cast<CURL*>(m_handle);
    // Options of the previous request never leak into this one; connections stay.
    g_curl.easy_reset(h);
    // The header list from the last request is freed only after easy_reset has dropped the
    // handle's pointer to it.
    g_curl.slist_free_all(m_headerList);
    m_headerList = nullptr;

    // The buffer lives on this frame; libcurl writes its detailed error text into it while the
    // transfer runs.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Every option is checked: a libcurl that silently ignored the scheme
    // list or the redirect limit would send what we meant to refuse.
    OptionSetter options{h, {}};
    options.Set(CURLOPT_ERRORBUFFER, errorBuffer);
    // Keeps libcurl from using signals, for example for name-lookup timeouts, which would be
    // unsafe when transfers run on worker threads.
    options.Set(CURLOPT_NOSIGNAL, 1L);
    const char* schemes = request.HttpsOnly ? kSecureSchemes : kAllowedSchemes;
    options.Set(CURLOPT_PROTOCOLS_STR, schemes);
    options.Set(CURLOPT_REDIR_PROTOCOLS_STR, schemes);
    const std::string caFile = TrustedCaFileForTests();
    if (!caFile.empty()) {
        options.Set(CURLOPT_CAINFO, caFile.c_str());
        // A null CAPATH makes the test's file the only trusted source, without the system
        // certificate directory.
        options.Set(CURLOPT_CAPATH, static_cast<char*>(nullptr));
    }
    if (request.MaxBodyBytes > 0) {
        // Refuses a declared length at once; OnBody catches the rest.
        options.Set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.MaxBodyBytes));
    }
    if (request.Abort) {
        options.Set(CURLOPT_XFERINFOFUNCTION, &CheckAbort);
        // setopt takes a non-const pointer; CheckAbort only reads the flag.
        options.Set(CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(request.Abort));
        options.Set(CURLOPT_NOPROGRESS, 0L);
    }
    if (request.TcpFastOpen) {
        // Only a hint: a libcurl built without it still sends the request.
        g_curl.easy_setopt(h, CURLOPT_TCP_FASTOPEN, 1L);
    }

    const std::string url = http_detail::UrlToTransferBytes(request.Url.View());
    options.Set(CURLOPT_URL, url.c_str());

    // Empty lines are skipped. A failed append keeps the list built so far and loses only that
    // line.
    for (const CWString& line : request.HeaderLines) {
        if (line.IsEmpty()) {
            continue;
        }
        curl_slist* grown = g_curl.slist_append(m_headerList, HeaderBytes(line).c_str());
        if (grown) {
            m_headerList = grown;
        }
    }
    if (m_headerList) {
        options.Set(CURLOPT_HTTPHEADER, m_headerList);
    }
    const std::string cookies = HeaderBytes(request.Cookies);
    if (!cookies.empty()) {
        options.Set(CURLOPT_COOKIE, cookies.c_str());
    }

    // The method: GET, POST and HEAD through their own options, so that a
    // redirect after a POST turns into a GET as in a browser; other verbs as custom text.
    const CWString method = request.Method.IsEmpty() ? CWString::Const(u"GET") : request.Method;
    // NoBody makes any method behave as HEAD, asking for the headers only.
    const bool isHead = method == u"HEAD" || request.NoBody;
    // A null PostBytes means no body. A non-null but empty one still sends a body of length 0.
    const bool hasBody = !request.PostBytes.IsNullObject();
    curl_mime* mime = nullptr;
    // Form parts take precedence over PostBytes. A part libcurl could not add is skipped, and each
    // part's file is read by its native path when the transfer runs.
    if (request.FormParts) {
        mime = g_curl.mime_init(h);
        for (const HttpFormFilePart& part : *request.FormParts) {
            curl_mimepart* p = mime ? g_curl.mime_addpart(mime) : nullptr;
            if (!p) {
                continue;
            }
            g_curl.mime_filedata(p, PathToNative(part.FilePath.View()).c_str());
            if (part.Name) {
                g_curl.mime_name(p, part.Name->ToUtf8().c_str());
            }
            if (part.ContentType) {
                g_curl.mime_type(p, part.ContentType->ToUtf8().c_str());
            }
            if (part.FileName) {
                g_curl.mime_filename(p, part.FileName->c_str());
            }
        }
        options.Set(CURLOPT_MIMEPOST, mime);
    } else if (hasBody) {
        // The size is set before COPYPOSTFIELDS so that libcurl copies exactly that many bytes,
        // zeros included. The copy means PostBytes need not outlive this call.
        options.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.PostBytes.GetSize()));
        options.Set(CURLOPT_COPYPOSTFIELDS,
                           request.PostBytes.IsEmpty() ? ""
                                                       : reinterpret_cast<const char*>(request.PostBytes.GetData()));
    } else if (method == u"POST") {
        // A POST with nothing to send still sends an empty body, so libcurl issues a POST rather
        // than a GET.
        options.Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        options.Set(CURLOPT_COPYPOSTFIELDS, "");
    } else if (!isHead) {
        options.Set(CURLOPT_HTTPGET, 1L);
    }
    if (isHead) {
        options.Set(CURLOPT_NOBODY, 1L);
    }
    // The custom verb is sent together with any body set above; for example, "PUT" with PostBytes
    // sends those bytes under PUT.
    if (method != u"GET" && method != u"POST" && method != u"HEAD") {
        options.Set(CURLOPT_CUSTOMREQUEST, method.ToUtf8().c_str());
    }

    if (request.AcceptEncoding) {
        options.Set(CURLOPT_ACCEPT_ENCODING, request.AcceptEncoding->ToUtf8().c_str());
    }
    // Zero follows no redirect, a negative limit is capped at kMostRedirects (-1 gives 10), and a
    // positive limit is used as given.
    if (request.RedirectLimit != 0) {
        options.Set(CURLOPT_FOLLOWLOCATION, 1L);
        // "Without limit" still stops a server that redirects forever.
        options.Set(CURLOPT_MAXREDIRS,
                    static_cast<long>(request.RedirectLimit < 0 ? kMostRedirects : request.RedirectLimit));
    } else {
        options.Set(CURLOPT_FOLLOWLOCATION, 0L);
    }

    switch (request.ProxyMode) {
    case HttpProxyMode::System:
        break; // libcurl reads http_proxy, https_proxy and no_proxy itself
    case HttpProxyMode::Address:
        if (!request.ProxyAddress.IsEmpty()) {
            options.Set(CURLOPT_PROXY, request.ProxyAddress.ToUtf8().c_str());
            // A proxy the caller named serves every host.
            options.Set(CURLOPT_NOPROXY, "");
            if (!request.ProxyUser.IsEmpty()) {
                options.Set(CURLOPT_PROXYUSERNAME, request.ProxyUser.ToUtf8().c_str());
            }
            if (!request.ProxyPassword.IsEmpty()) {
                options.Set(CURLOPT_PROXYPASSWORD, request.ProxyPassword.ToUtf8().c_str());
            }
            break;
        }
        // An Address mode with an empty address falls through to None, so no proxy is used at all.
        [[fallthrough]];
    case HttpProxyMode::None:
        // The empty string switches off the environment's proxy as well.
        options.Set(CURLOPT_PROXY, "");
        break;
    }

    // A limit of zero or less sets no timeout, so the transfer may run until it ends or is
    // aborted.
    if (request.TimeoutMs > 0) {
        options.Set(CURLOPT_TIMEOUT_MS, static_cast<long>(request.TimeoutMs));
    }

    // Some write callback is always set; otherwise libcurl would write the body to standard
    // output.
    options.Set(CURLOPT_WRITEFUNCTION, writer ? writer : &DiscardBody);
    options.Set(CURLOPT_WRITEDATA, context);
    if (collector) {
        options.Set(CURLOPT_HEADERFUNCTION, &Collector::OnHeader);
        options.Set(CURLOPT_HEADERDATA, collector);
    }

    // Any refused option stops the request before it is sent. The error buffer and the form are
    // detached and freed here just as at the end.
    if (!options.refused.empty()) {
        if (errorText) {
            *errorText = CWString::FromUtf8("libcurl refused the option " + options.refused);
        }
        g_curl.easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
        if (mime) {
            g_curl.easy_setopt(h, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
            g_curl.mime_free(mime);
        }
        return HttpResult::Failed;
    }

    const CURLcode code = g_curl.easy_perform(h);

    // These are read even after a failure: the status is 0 when no response arrived, and the
    // length is -1 when it is not known.
    if (collector) {
        long status = 0;
        long redirects = 0;
        curl_off_t length = -1;
        g_curl.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        g_curl.easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
        g_curl.easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        collector->response->StatusCode = static_cast<std::int32_t>(status);
        collector->response->RedirectCount = static_cast<std::int32_t>(redirects);
        collector->response->ContentLength = length;
    }
    // The buffer's detailed text is preferred; the generic text for the code is used only when the
    // buffer stayed empty.
    if (errorText && code != CURLE_OK) {
        *errorText = CWString::FromUtf8(errorBuffer[0] ? std::string_view(errorBuffer) : g_curl.easy_strerror(code));
    }
    // Nothing on the handle may point at this frame or at the form once we return.
    g_curl.easy_setopt(h, CURLOPT_ERRORBUFFER, static_cast<char*>(nullptr));
    if (mime) {
        g_curl.easy_setopt(h, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
        g_curl.mime_free(mime);
    }
    return MapResult(code);
}

namespace {

// Code points an address a user is shown and the browser is handed must not
// hold anywhere: controls, blanks, invisible and direction marks (they make
// the shown text differ from what is opened), lone surrogate halves, and the
// backslash that browsers read as "/".
bool IsRefusedInAddress(char32_t c) noexcept {
    // IsWebAddress applies this to every code point of the whole address, path and query included,
    // not only to the host.
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == u'\\' || c == 0xAD || c == 0x34F || c == 0x61C ||
           c == 0x115F || c == 0x1160 || c == 0x1680 || (c >= 0x17B4 && c <= 0x17B5) || (c >= 0x180B && c <= 0x180F) ||
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) ||
           c == 0x3000 || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || c == 0xFFA0 ||
           (c >= 0xFFF0 && c <= 0xFFFF) || (c >= 0xD800 && c <= 0xDFFF) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Non-ASCII code points a host name may hold: those of international names,
// not the punctuation, symbol and compatibility blocks whose look or folded
// form is an ASCII separator ("／", "＠", "。", "℀" = "a/c").
bool IsInternationalHostLetter(char32_t c) noexcept {
    // ASCII is judged by IsAsciiHostCharacter instead, and anything refused in an address never
    // counts as a host letter.
    if (c < 0x80 || IsRefusedInAddress(c)) {
        return false;
    }
    const bool punctuationOrSymbols = (c >= 0x2000 && c <= 0x2BFF) || (c >= 0x2E00 && c <= 0x2E7F) ||
                                      (c >= 0x3000 && c <= 0x303F) || (c >= 0xE000 && c <= 0xF8FF) ||
                                      (c >= 0xFE10 && c <= 0xFE6F) || (c >= 0xFF00 && c <= 0xFFEF) ||
                                      c >= 0xF0000 || c == 0xD7 || c == 0xF7 || (c >= 0xA1 && c <= 0xBF);
    return !punctuationOrSymbols;
}

// The code points of an address; false when it holds a lone surrogate half.
bool DecodeAddress(std::u16string_view text, std::u32string& out) {
    out.clear();
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // Joins a high and a low half into one code point; for example, D83D DE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            out.push_back(0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            return false;
        } else {
            out.push_back(u);
        }
    }
    return true;
}

bool IsAsciiHostCharacter(char32_t c) noexcept {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-';
}

// A host name: labels of letters, digits and "-" (international letters
// included) between single dots, a closing dot allowed; or an IPv6 literal
// in brackets.
bool IsHostName(std::u32string_view host) noexcept {
    // "[::1]" is accepted as a bracketed literal (at least "[::]", four code points). "a..b" is
    // refused for its empty label, "example.com." is accepted once the closing dot is dropped, and
    // "." alone leaves no label and is refused.
    if (host.empty()) {
        return false;
    }
    if (host.front() == U'[') {
        if (host.size() < 4 || host.back() != U']') {
            return false;
        }
        for (const char32_t c : host.substr(1, host.size() - 2)) {
            const bool hex = (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
            if (!hex && c != U':' && c != U'.') {
                return false;
            }
        }
        return true;
    }
    if (host.back() == U'.') {
        host.remove_suffix(1);
    }
    std::size_t labelLength = 0;
    for (const char32_t c : host) {
        if (c == U'.') {
            if (labelLength == 0) {
                return false;
            }
            labelLength = 0;
        } else if (IsAsciiHostCharacter(c) || IsInternationalHostLetter(c)) {
            ++labelLength;
        } else {
            return false;
        }
    }
    return labelLength > 0;
}

// ":" and a port number 1-65535.
bool IsPort(std::u32string_view port) noexcept {
    // At most five digits keeps the value from overflowing before the range check. "0" and "65536"
    // are refused, and "080" is taken as 80.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    std::uint32_t value = 0;
    for (const char32_t c : port) {
        if (c < U'0' || c > U'9') {
            return false;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - U'0');
    }
    return value >= 1 && value <= 65535;
}

} // namespace

bool IsWebAddress(std::u16string_view address) noexcept {
    std::u32string text;
    // The decoding may throw std::bad_alloc; the function is noexcept, so any exception gives
    // false.
    try {
        if (!DecodeAddress(address, text)) {
            return false;
        }
    } catch (...) {
        return false;
    }
    const auto startsNoCase = [&](std::u32string_view prefix) {
        if (text.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char32_t c = text[i];
            if (c >= U'A' && c <= U'Z') {
                c = c - U'A' + U'a';
            }
            if (c != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    std::size_t hostStart = 0;
    if (startsNoCase(U"http://")) {
        hostStart = 7;
    } else if (startsNoCase(U"https://")) {
        hostStart = 8;
    } else {
        return false;
    }
    for (const char32_t c : text) {
        if (IsRefusedInAddress(c)) {
            return false;
        }
    }
    // The authority ends at the path, the query or the fragment; it holds no
    // user part ("@"), only a host and an optional port.
    const std::u32string_view rest = std::u32string_view(text).substr(hostStart);
    const std::u32string_view authority = rest.substr(0, std::min(rest.find_first_of(U"/?#"), rest.size()));
    if (authority.find(U'@') != std::u32string_view::npos) {
        return false;
    }
    // Only a colon after the closing bracket starts a port. "[::1]:8080" gives port 8080, "[::1]"
    // has none, and "host:" leaves an empty port and is refused.
    const std::size_t bracketEnd = authority.rfind(U']');
    const std::size_t colon = authority.rfind(U':');
    const bool hasPort = colon != std::u32string_view::npos && (bracketEnd == std::u32string_view::npos || colon > bracketEnd);
    if (hasPort && !IsPort(authority.substr(colon + 1))) {
        return false;
    }
    return IsHostName(hasPort ? authority.substr(0, colon) : authority);
}

// Run's OptionSetter reports this option number as refused; 0 turns the refusal off.
void SetHttpOptionRefusedForTests(int option) {
    g_refusedOptionForTests.store(option);
}

// Stored as UTF-8 and read by the next transfer that starts; an empty path restores libcurl's
// default trust store.
void SetHttpTrustedCaFileForTests(const CWString& path) {
    std::lock_guard lock(g_caFileMutex);
    g_caFileForTests = path.ToUtf8();
}
