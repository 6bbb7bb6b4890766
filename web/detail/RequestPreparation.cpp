/*
 * Turns a caller's request settings into the text a request needs. It gives a URL with a scheme
 * and no fragment, and header lines with default Content-Type, User-Agent and Referer added. It
 * splits a proxy into address and credentials, reads a post body as UTF-16 text, and picks a
 * download file name from response headers.
 */
#include "web/detail/RequestPreparation.h"

#include "base/BoxedValues.h"
#include "core/TextEncodings.h"
#include "text/BuiltinTexts.h"
#include "text/PathText.h"
#include "text/TextServices.h"

#include <algorithm>

namespace web_detail {

namespace {

// Cuts at every "\r\n" (the pair, not each unit); pieces trimmed, empty ones dropped.
void AddTrimmedPieces(const CWString& text, std::u16string_view separator, CMStringArray& pieces) {
    int start = 0;
    // Running while start equals the length still takes the piece after the last separator; once
    // no separator is found, start moves past the end and the loop stops, so an empty text gives
    // no pieces.
    while (start <= text.GetLength()) {
        int end = text.Find(separator, start);
        if (end < 0) {
            end = text.GetLength();
        }
        CWString piece = text.Mid(start, end - start);
        piece.Trim();
        if (!piece.IsEmpty()) {
            pieces.Add(std::move(piece));
        }
        start = end + static_cast<int>(separator.size());
    }
}

CWString QuotedAfter(const CWString& line, const CWString& startMark, const CWString& endMark) {
    rg_ZhengShuLei position(0);
    return ExtractBetween(line, startMark, endMark, position, false, true);
}

} // namespace

CWString NormaliseRequestUrl(const CWString& url) {
    CWString result = url;
    if (result.StartsWith(u"//")) {
        result.Insert(0, u"https:");
    }
    if (!result.Contains(u"://")) {
        result.Insert(0, u"http://");
    }
    const int hash = result.Find(u'#');
    if (hash >= 0) {
        result.Truncate(hash + 1);
    }
    return result;
}

CMStringArray BuildHeaderLines(const CWString& requestUrl, const CWString& referer, const CWString& contentType,
                               const CWString& userAgent, const CWString& extraHeaders) {
    CWString headers = extraHeaders;
    // Each default is appended after a "\r\n", so with empty extraHeaders the leading empty piece
    // is dropped by the split.
    if (!contentType.IsEmpty() && headers.FindNoCase(u"Content-Type: ") < 0) {
        headers += u"\r\nContent-Type: ";
        headers += contentType;
    }
    // A User-Agent of "-1" means no such line and an empty one the default text; Referer works
    // alike, with the request URL as its default.
    if (headers.FindNoCase(u"User-Agent: ") < 0 && userAgent != u"-1") {
        headers += u"\r\nUser-Agent: ";
        headers += userAgent.IsEmpty() ? DefaultUserAgentText : userAgent;
    }
    const CWString refererText = referer == u"-1" ? CWString() : referer.IsEmpty() ? requestUrl : referer;
    if (!refererText.IsEmpty() && headers.FindNoCase(u"Referer: ") < 0) {
        headers += u"\r\nReferer: ";
        headers += refererText;
    }
    CMStringArray lines;
    AddTrimmedPieces(headers, u"\r\n", lines);
    return lines;
}

ProxyChoice ParseProxyText(const CWString& proxy) {
    ProxyChoice choice;
    if (proxy == kSystemProxyAddress) {
        choice.Address = CWString::Const(kSystemProxyAddress);
        return choice;
    }
    CMStringArray pieces;
    AddTrimmedPieces(proxy, u",", pieces);
    choice.Address = pieces.GetAt(0);
    choice.User = pieces.GetAt(1);
    choice.Password = pieces.GetAt(2);
    if (!choice.Address.IsEmpty() && !choice.Address.Contains(u"://")) {
        choice.Address.Insert(0, u"http://");
    }
    return choice;
}

CWString PostBytesAsText(const CMemBlock& bytes) {
    const std::u16string_view units = bytes.TextView();
    // With no zero unit, find gives npos and substr keeps every unit.
    return CWString(units.substr(0, units.find(u'\0')));
}

CWString SafeDownloadName(const CWString& name) {
    // ReverseFind gives -1 when absent, so the larger result is the last separator of either kind;
    // "a/b\c" gives "c".
    const int cut = std::max(name.ReverseFind(u'/'), name.ReverseFind(u'\\'));
    CWString plain = cut < 0 ? name : name.Mid(cut + 1);
    if (plain == u"." || plain == u"..") {
        plain.Empty();
    }
    return plain;
}

CWString DownloadNameFromHeaderLines(const CMStringArray& headerLines) {
    CWString name;
    for (const CWString& line : headerLines) {
        if (line.FindNoCase(u"Content-Disposition:") < 0) {
            continue;
        }
        name = QuotedAfter(line, CWString::Const(u"filename=\""), CWString::Const(u"\""));
        if (name.IsEmpty()) {
            name = QuotedAfter(line, CWString::Const(u"filename='"), CWString::Const(u"'"));
        }
        // Only the first Content-Disposition line is read, even when it names no file.
        break;
    }
    name = SafeDownloadName(name);
    if (!name.IsEmpty()) {
        return name;
    }
    for (const CWString& line : headerLines) {
        const int at = line.FindNoCase(u"Location:");
        if (at < 0) {
            continue;
        }
        // 9 is the length of "Location:", so the text after the colon is taken.
        CWString location = line.Mid(at + 9);
        location.Trim();
        name = GetFileName(location, true);
        UrlDecode(name, 1, CWString());
        // Decoding may bring back "%2F" as a folder separator.
        return SafeDownloadName(name);
    }
    return name;
}

} // namespace web_detail
