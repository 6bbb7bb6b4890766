// The settings file: loading, parsing, serialising and saving.

#include "core/rg_QiaolunPeiZhiLei.h"

#include "core/FileHelpers.h"
#include "core/ProgramTexts.h"
#include "core/TextEncodings.h"
#include "core/TextFiles.h"
#include "core/detail/SettingsFileIo.h"
#include "core/detail/SettingsLayout.h"

#include "base/CMemBlock.h"
#include "base/Digest.h"
#include "base/KnownFolders.h"
#include "base/MessagePump.h"
#include "base/ObjectStream.h"

#include <cerrno>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace settings_detail;

namespace {

// Bytes in an unknown encoding to UTF-16LE bytes: the encoding is detected
// (no default beyond the system's) and converted without its mark.
std::string DecodeDetected(std::string bytes) {
    int markLength = 0;
    CWString from = DetectEncoding(bytes, false, &markLength, CWString());
    CWString to(u"UTF-16");
    CMemBlock block(bytes.data(), static_cast<int>(bytes.size()));
    bytes.clear();
    if (!ConvertEncoding(block, from, to, markLength, CWString())) {
        return {};
    }
    return std::string(block.View());
}

CWString SectionLine(const CWString& name) {
    CWString line;
    line.Reserve(name.GetLength() + 4);
    line.Append(u'[').Append(name.View()).Append(u"]\r\n");
    return line;
}

} // namespace

std::int32_t rg_QiaolunPeiZhiLei::Load(const CWString& path, std::int32_t mode) {
    ClearSections();
    m_layout.reset();
    FilePath = path;
    m_unreadablePath.Empty();
    m_loadFailure = {};
    m_loadFailureReason.Empty();
    m_loadFailurePath.Empty();
    try {
        LoadFile(path, mode);
    } catch (const std::bad_alloc&) {
        // A text that fits on disk need not fit in memory: the defaults, and
        // the file kept as it is.
        ClearSections();
        m_layout.reset();
        m_unreadablePath = path;
        m_loadFailure = {FileStatus::Failed, ENOMEM};
        m_loadFailureReason.Empty();
        m_loadFailurePath = path;
        ContentHash = Sha1Hex(std::string_view());
    }
    return 1;
}

void rg_QiaolunPeiZhiLei::LoadFile(const CWString& path, std::int32_t mode) {
    const FileIo& io = CurrentFileIo();
    ReadResult file = io.read(ApplyLongPathPrefix(path));
    if (file.status == ReadStatus::Unreadable) {
        m_unreadablePath = path;
        m_loadFailure = file.why.Ok() ? FileResult{FileStatus::Failed, EIO} : file.why;
        m_loadFailurePath = path;
    }

    if (mode == LoadWithFallback && file.status == ReadStatus::Missing) {
        const CWString fallback = GetProgramFolder() + u"/" + ProductName + u".ini";
        ReadResult legacy = io.read(ApplyLongPathPrefix(fallback));
        std::string bytes;
        if (legacy.status == ReadStatus::Ok) {
            bytes = DecodeDetected(std::move(legacy.bytes));
        } else if (legacy.status == ReadStatus::Unreadable) {
            // Never written: said, and the next save makes the file at the path.
            m_loadFailure = legacy.why.Ok() ? FileResult{FileStatus::Failed, EIO} : legacy.why;
            m_loadFailurePath = fallback;
        }
        // Never written, so what it reads up to a NUL is all it gives.
        std::string_view content = bytes;
        if (content.substr(0, 2) == kUtf16Mark) {
            content.remove_prefix(2);
        }
        Parse(TextFromUtf16Bytes(content));
        ContentHash = Sha1Hex(content);
        return;
    }

    // The file itself is read whole or not at all, in every mode: the save
    // after a partial read would drop the rest of it.
    DecodedFile decoded = DecodeSettingsFile(file.bytes);
    std::string().swap(file.bytes);
    if (!decoded.failure.IsEmpty()) {
        m_unreadablePath = path;
        m_loadFailure = {FileStatus::Failed, EILSEQ};
        m_loadFailureReason = std::move(decoded.failure);
        m_loadFailurePath = path;
    }
    ContentHash = Sha1Hex(Utf16Bytes(decoded.text.View()));
    if (decoded.text.IsEmpty()) {
        return;
    }
    // Kept to be written back over: the user's own lines stay as they are.
    m_fileForm = {std::move(decoded.encoding), std::move(decoded.mark)};
    auto layout = std::make_shared<const SettingsLayout>(std::move(decoded.text));
    layout->ParseInto(*this);
    m_layout = std::move(layout);
}

void rg_QiaolunPeiZhiLei::Parse(const CWString& text) {
    rg_WenBenDaoWenBenHaXiBiao* section = nullptr;
    ForEachPiece(text.View(), LineSeparatorOf(text.View()), [&](std::u16string_view raw) {
        const SettingsLine line = ReadSettingsLine(raw);
        if (line.kind == SettingsLine::Kind::Section) {
            section = &GetOrAddSection(CWString(line.name));
        } else if (line.kind == SettingsLine::Kind::Key && section) {
            section->Set(line.name, CWString(line.value));
        }
    });
}

CWString rg_QiaolunPeiZhiLei::FileText() const {
    if (!m_layout) {
        CWString text;
        ToText(text);
        return text;
    }
    // Held while messages run: a handler may load the set again meanwhile.
    const std::shared_ptr<const SettingsLayout> layout = m_layout;
    return layout->Merge(*this, [] { PumpMessages(); });
}

void rg_QiaolunPeiZhiLei::ToText(CWString& out) const {
    out.Empty();
    out.Reserve(SectionIndex.GetCount() * 50);

    // Fixed before any message runs: handlers may add sections meanwhile.
    std::vector<std::pair<CWString, std::int32_t>> sections;
    sections.reserve(static_cast<std::size_t>(SectionIndex.GetCount()));
    SectionIndex.ForEach([&](const CWString& name, std::int32_t index) { sections.emplace_back(name, index); });

    for (const auto& [name, index] : sections) {
        PumpMessages();
        // Looked up again after pumping: a handler may have reloaded the set.
        const auto* table = Sections.GetAs<rg_WenBenDaoWenBenHaXiBiao>(index);
        if (!table || table->IsEmpty()) {
            continue;
        }
        out.Append(SectionLine(name).View());
        table->ForEach([&](const CWString& key, const CWString& value) {
            out.Append(key.View()).Append(u'=');
            if (IsStorableText(value.View())) {
                out.Append(value.View());
            } else {
                out.Append(StorableText(value.View()).View());
            }
            out.Append(u"\r\n");
        });
    }
}

CWString rg_QiaolunPeiZhiLei::LoadFailureReason() const {
    return m_loadFailureReason.IsEmpty() ? FileFailureReason(m_loadFailure) : m_loadFailureReason;
}

bool rg_QiaolunPeiZhiLei::Save(const CWString& path) {
    return SaveWithResult(path).Ok();
}

FileResult rg_QiaolunPeiZhiLei::SaveWithResult(const CWString& path) {
    CWString text = FileText();
    CWString digest = Sha1Hex(Utf16Bytes(text.View()));
    // An empty digest (none could be made) never counts as "unchanged".
    if (!digest.IsEmpty() && digest == ContentHash) {
        return {};
    }

    const CWString& target = path.IsEmpty() ? FilePath : path;
    if (target.IsEmpty()) {
        return {FileStatus::InvalidName, 0};
    }
    if (!m_unreadablePath.IsEmpty() && target == m_unreadablePath) {
        if (PathExists(target)) {
            // Its settings were never loaded; writing now would drop them all.
            return {FileStatus::AccessDenied, 0};
        }
        m_unreadablePath.Empty();
    }

    // The file's own encoding and mark while they hold the text; else the
    // program's form, which holds every text.
    FileForm form = m_layout ? m_fileForm : FileForm{};
    const bool programForm = form.encoding == kProgramEncoding && form.mark == kUtf16Mark;
    std::string block;
    // Another form must also read back as this text at the next start.
    if (form.encoding.IsEmpty() || !EncodeWhole(text.View(), form.encoding, form.mark, block) ||
        (!programForm && DecodeSettingsFile(block).text != text)) {
        form = {CWString::Const(kProgramEncoding), std::string(kUtf16Mark)};
        EncodeWhole(text.View(), form.encoding, form.mark, block);
    }
    const FileResult written = CurrentFileIo().write(ApplyLongPathPrefix(target), block);
    std::string().swap(block);
    if (written.Ok()) {
        // Only now: a failed write must be retried by the next save.
        ContentHash = std::move(digest);
        m_fileForm = std::move(form);
        m_layout = std::make_shared<const SettingsLayout>(std::move(text));
    }
    return written;
}

void rg_QiaolunPeiZhiLei::CopyFrom(const rg_QiaolunPeiZhiLei& other) {
    rg_QiaolunNeiCunPeiZhiJiLei::CopyFrom(other);
    CurrentSection = other.CurrentSection;
    SpareNumber = other.SpareNumber;
    OwnFileHashes.CopyFrom(other.OwnFileHashes);
    m_ownFileDigests.CopyFrom(other.m_ownFileDigests);
    m_ownFilesShownAsDefault.CopyFrom(other.m_ownFilesShownAsDefault);
    m_keptOwnFiles.CopyFrom(other.m_keptOwnFiles);
    m_ownFileForms = other.m_ownFileForms;
    m_layout = other.m_layout;
    m_fileForm = other.m_fileForm;
    m_unreadablePath = other.m_unreadablePath;
    m_loadFailure = other.m_loadFailure;
    m_loadFailureReason = other.m_loadFailureReason;
    m_loadFailurePath = other.m_loadFailurePath;
}

void rg_QiaolunPeiZhiLei::SaveToStream(ObjectStream& stream) const {
    rg_QiaolunNeiCunPeiZhiJiLei::SaveToStream(stream);
    stream.WriteText(CurrentSection.View());
    stream.WriteInt32(SpareNumber);
    OwnFileHashes.SaveToStream(stream);
}

void rg_QiaolunPeiZhiLei::LoadFromStream(ObjectStream& stream) {
    rg_QiaolunNeiCunPeiZhiJiLei::LoadFromStream(stream);
    stream.ReadText(CurrentSection);
    stream.ReadInt32(SpareNumber);
    OwnFileHashes.LoadFromStream(stream);
    // The digests are not streamed: the next own-file write goes to disk.
    m_ownFileDigests.Clear();
    m_ownFilesShownAsDefault.Clear();
    m_ownFileForms.clear();
    // Nor are the file's lines: the next save writes the program's form.
    m_layout.reset();
}
