// The own transfer of the web request class: every option set here, the
// body built chunk by chunk according to ReceiveMode.

#include "web/rg_QiaolunWangYeFangWenLei.h"

#include "base/FileNameCodec.h"
#include "web/detail/RequestPreparation.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

namespace {

// Indexed by methodIndex in BuildRequest: index 8 gives "PATCH", while 9 or -1 falls outside the
// table and gives "GET".
constexpr std::array<const char16_t*, 9> kMethodTexts = {
    u"GET", u"POST", u"HEAD", u"PUT", u"OPTIONS", u"DELETE", u"TRACE", u"CONNECT", u"PATCH",
};

// A null pointer and a null object both count as a list that was not given.
bool IsOmitted(const rg_WenBenShuZuLei* list) {
    return !list || list->IsNullObject();
}

// Makes one form part per file path. Omitted names become "file", "file-1", "file-2" and so on,
// and omitted types become the urlencoded form type. The part's file name is the path's text after
// its last "/", passed through PathToNative and then escaped by the request.
std::vector<HttpFormFilePart> MakeFormParts(rg_WangLaoFangWenLei& request, const rg_WenBenShuZuLei& filePaths,
                                            const rg_WenBenShuZuLei* partNames, const rg_WenBenShuZuLei* partTypes) {
    const int count = filePaths.GetCount();
    const bool namesGiven = !IsOmitted(partNames);
    const bool typesGiven = !IsOmitted(partTypes);
    std::vector<HttpFormFilePart> parts;
    parts.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        HttpFormFilePart part;
        part.FilePath = filePaths.GetAt(i);
        if (!namesGiven) {
            CWString name = CWString::Const(u"file");
            if (i > 0) {
                name += u"-";
                name.AppendInt(i);
            }
            part.Name = std::move(name);
        } else if (partNames->GetCount() >= count) {
            part.Name = partNames->GetAt(i);
        }
        if (!typesGiven) {
            part.ContentType = CWString::Const(u"application/x-www-form-urlencoded");
        } else if (partTypes->GetCount() >= count) {
            part.ContentType = partTypes->GetAt(i);
        }
        // For "a/b/c.txt", cut is 3 and the file name is "c.txt". With no "/", cut is -1 and the
        // whole path is kept.
        const int cut = part.FilePath.ReverseFind(u'/');
        const CWString fileName = cut < 0 ? part.FilePath : part.FilePath.Mid(cut + 1);
        part.FileName = request.EscapeForUrl(PathToNative(fileName.View()));
        parts.push_back(std::move(part));
    }
    return parts;
}

} // namespace

rg_WangYeFangWenXiangYingLei rg_QiaolunWangYeFangWenLei::BuildRequest(
    const CWString& url, std::int32_t methodIndex, const CMemBlock& postBytes, const CMStringArray& headerLines,
    const CWString& cookies, const CWString* acceptEncodings, const CWString& proxyAddress, const CWString& proxyUser,
    const CWString& proxyPassword, std::int32_t timeoutMs, std::int32_t redirectLimit,
    const rg_WenBenShuZuLei* filePaths, const rg_WenBenShuZuLei* partNames, const rg_WenBenShuZuLei* partTypes) {
    const bool knownMethod = methodIndex >= 0 && methodIndex < static_cast<std::int32_t>(kMethodTexts.size());
    const CWString method = CWString::Const(knownMethod ? kMethodTexts[static_cast<std::size_t>(methodIndex)] : u"GET");

    // Clearing first keeps options from an earlier request from carrying into this one.
    ClearSettings();
    SetTcpFastOpen(true);
    SetUrl(url);
    SetMethod(method);
    SetHeaderLines(headerLines);
    SetCookies(cookies);
    SetPostBody(postBytes);
    // HEAD asks for headers only, so no response body is expected.
    SetNoBody(method == u"HEAD");
    SetAcceptEncoding(acceptEncodings);
    SetRedirectLimit(redirectLimit);
    // One reserved proxy address selects the system proxy, and its user and password are not used.
    if (proxyAddress == web_detail::kSystemProxyAddress) {
        SetSystemProxy();
    } else {
        SetProxy(proxyAddress, proxyUser, proxyPassword);
    }
    // Negative timeouts are clamped to 0.
    SetTimeout(timeoutMs > 0 ? timeoutMs : 0);
    // Certificate and host-name checks stay on (the platform object never turns them off).
    if (!IsOmitted(filePaths)) {
        SetFormParts(MakeFormParts(*this, *filePaths, partNames, partTypes));
    }

    // Cleared here because ReceiveBodyChunk appends in ReceiveMode 1. Without this, the previous
    // response's bytes would lead the new body.
    OwnResponse.Body.Clear();
    // The result is not examined: whatever arrived is the body.
    OwnResponse.Result = Perform(&ReceiveBodyChunk, this, &OwnResponse.ErrorText);
    // The prefix and suffix wrap the body only after the transfer ends, so DataReceived never sees
    // them.
    if (!BodyPrefix.IsEmpty()) {
        OwnResponse.Body.Insert(0, BodyPrefix.GetData(), BodyPrefix.GetSize());
    }
    if (!BodySuffix.IsEmpty()) {
        OwnResponse.Body.Append(BodySuffix);
    }
    // The next request starts from clean settings; the form's files are not held.
    ClearSettings();
    return OwnResponse;
}

std::size_t rg_QiaolunWangYeFangWenLei::ReceiveBodyChunk(char* data, std::size_t size, std::size_t count,
                                                         void* object) {
    // object is the this pointer that BuildRequest hands to Perform.
    auto* self = static_cast<rg_QiaolunWangYeFangWenLei*>(object);
    const std::size_t total = size * count;
    // CMemBlock sizes are int, so a chunk too large for one stops the transfer.
    if (total > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        return 0;
    }
    const CMemBlock chunk(data, static_cast<int>(total));
    CMemBlock& body = self->OwnResponse.Body;
    bool stored = true;
    // In mode 1, chunks accumulate with ChunkSeparator between them but never before the first.
    // Any other mode keeps only the latest chunk.
    if (self->ReceiveMode == 1) {
        if (!body.IsEmpty()) {
            stored = body.Append(self->ChunkSeparator);
        }
        stored = stored && body.Append(chunk);
    } else {
        stored = body.Assign(chunk.GetData(), chunk.GetSize());
    }
    // The event fires for every chunk that fits an int, even when storing it failed.
    self->DataReceived.Fire(self, chunk);
    // A body past 2 GiB stops the transfer instead of losing bytes silently.
    return stored ? total : 0;
}
