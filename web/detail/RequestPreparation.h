#pragma once
// The pure steps of a web request: URL, header lines, proxy text, post text
// and the download name. No state, no network; any thread.

#include "base/Arrays.h"
#include "base/CMemBlock.h"
#include "base/CWString.h"

namespace web_detail {

// The proxy address that stands for the environment's proxy settings.
inline constexpr char16_t kSystemProxyAddress[] = u"IE";

// "//" gets "https:" in front, a URL without "://" gets "http://", and what
// follows the first "#" is dropped (the "#" stays).
CWString NormaliseRequestUrl(const CWString& url);

// The request's header lines: extraHeaders cut at "\r\n" and trimmed, with
// Content-Type, User-Agent and Referer lines added unless extraHeaders bring
// their own. Empty lines are dropped.
CMStringArray BuildHeaderLines(const CWString& requestUrl, const CWString& referer, const CWString& contentType,
                               const CWString& userAgent, const CWString& extraHeaders);

struct ProxyChoice {
    CWString Address; // empty: no proxy; kSystemProxyAddress: the environment's
    CWString User;
    CWString Password;
};
// "IE" (exactly) is the system proxy; anything else is "address,user,password".
ProxyChoice ParseProxyText(const CWString& proxy);

// The bytes as UTF-16LE code units up to the first zero unit.
CWString PostBytesAsText(const CMemBlock& bytes);

// The file name a response offers: the quoted file name of the first
// Content-Disposition line, else the last part of the first Location line,
// percent-decoded as UTF-8. Never a folder part, "." or "..".
CWString DownloadNameFromHeaderLines(const CMStringArray& headerLines);

// A name from a server reduced to a plain file name: what follows the last
// "/" or "\", and nothing for "." or "..".
CWString SafeDownloadName(const CWString& name);

} // namespace web_detail
