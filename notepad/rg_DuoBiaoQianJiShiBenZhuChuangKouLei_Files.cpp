// Loading and saving notepad documents, the encoding, reload and save
// commands, and the view in the browser.
#include "notepad/rg_DuoBiaoQianJiShiBenZhuChuangKouLei.h"

#include "base/Clock.h"
#include "base/FileSystem.h"
#include "base/KnownFolders.h"
#include "base/ShownName.h"
#include "base/ui/Dialogs.h"
#include "base/ui/ScintillaMessages.h"
#include "controls/UiUtilities.h"
#include "core/FileHelpers.h"
#include "core/FreeNameTransfer.h"
#include "core/TextEncodings.h"
#include "core/TextFiles.h"
#include "notepad/NotepadCommandIds.h"
#include "notepad/NotepadTexts.h"
#include "text/PathText.h"
#include "text/TextServices.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <new>
#include <string>

namespace {

constexpr int kLargeTextUnits = 0xA00000;
constexpr int kMaxFreeNameTries = 10000;
// Rounds of a save whose name keeps changing under it: a bound of the save's
// own, whatever the file layer answers.
constexpr int kMaxChangedNameRounds = 10;
constexpr char16_t kUnicodeNames[] = u"UTF-8|UTF-16|UTF-16LE|UTF-16BE";
constexpr char16_t kReadElsewhereNote[] =
    u"读入时这个文件名有了变化：此页的内容来自另一个文件，不是它现在所指的文件。保存前会先询问";

// UTF-16 decoding keeps a lone surrogate as it is, and the editor, which
// holds UTF-8, has none: each is shown as U+FFFD and counted with the places
// the open could not read, so the first save over the file asks as for them.
std::int64_t ReplaceLoneSurrogates(CWString& text) {
    std::int64_t replaced = 0;
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        if (CharacterUnitsAt(text.View(), static_cast<std::size_t>(i)) == 2) {
            ++i;
        } else if (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) {
            text.SetAt(i, u'\uFFFD');
            ++replaced;
        }
    }
    return replaced;
}

std::int64_t ElapsedSince(std::uint32_t start) {
    // The tick counter wraps; a wrapped reading is negative and not shown.
    return static_cast<std::int64_t>(static_cast<std::int32_t>(GetTickCount() - start));
}

bool IsUtf16(const CWString& encoding) {
    return encoding == u"UTF-16LE" || encoding == u"UTF-16";
}

// Why a file was not read, in the words every file act uses.
CWString ReadFailureReason(TextFileStatus status, const FileResult& readFailure, const CWString& encoding) {
    switch (status) {
    case TextFileStatus::TooLarge:
        // Beyond what a page holds, or than memory takes: too large either way.
        return FileFailureReason({FileStatus::NoSpace, EFBIG});
    case TextFileStatus::UnknownEncoding:
        return CWString::Const(u"不认识的编码：") + encoding;
    default:
        // The editor took nothing of a file that was read: only memory refuses it.
        return readFailure.Ok() ? FileFailureReason({FileStatus::NoSpace, EFBIG}) : FileFailureReason(readFailure);
    }
}

// The name an encoding goes by in the question and on its button.
CWString EncodingCaption(const CWString& encoding, bool withMark) {
    return withMark ? encoding + CWString::Const(u" BOM") : encoding;
}

// The page shows `held`, the text its file now holds, changed as one step
// the user can undo: only the stretch between the first and the last
// difference is replaced, so the caret and the view stay where they were.
void ShowHeldText(rg_QiaolunHuoHuaBianJiKuang1& editor, const CWString& held) {
    const std::string now = editor.GetTextUtf8();
    const std::string wanted = held.ToUtf8();
    const auto isTrail = [](char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; };
    const std::size_t shorter = std::min(now.size(), wanted.size());
    std::size_t head = 0;
    while (head < shorter && now[head] == wanted[head]) {
        ++head;
    }
    while (head > 0 && head < now.size() && isTrail(now[head])) {
        --head; // never inside a character
    }
    std::size_t tail = 0;
    while (tail < shorter - head && now[now.size() - 1 - tail] == wanted[wanted.size() - 1 - tail]) {
        ++tail;
    }
    while (tail > 0 && isTrail(now[now.size() - tail])) {
        --tail;
    }
    if (head == now.size() && head == wanted.size()) {
        return;
    }
    const std::string middle = wanted.substr(head, wanted.size() - tail - head);
    const std::size_t end = now.size() - tail;
    // Each character the encoding could not hold became one "?": a position
    // inside the changed stretch keeps its count of characters from its start.
    const auto moved = [&](std::size_t position) {
        if (position <= head) {
            return position;
        }
        if (position >= end) {
            return position - end + head + middle.size();
        }
        std::size_t characters = 0;
        for (std::size_t k = head; k < position; ++k) {
            characters += isTrail(now[k]) ? 0 : 1;
        }
        std::size_t to = 0;
        while (to < middle.size() && characters > 0) {
            ++to;
            while (to < middle.size() && isTrail(middle[to])) {
                ++to;
            }
            --characters;
        }
        return head + to;
    };
    const auto caret = static_cast<std::size_t>(editor.SendEditor(SCI_GETCURRENTPOS));
    const auto anchor = static_cast<std::size_t>(editor.SendEditor(SCI_GETANCHOR));
    const std::intptr_t firstLine = editor.SendEditor(SCI_GETFIRSTVISIBLELINE);
    const std::intptr_t xOffset = editor.SendEditor(SCI_GETXOFFSET);
    editor.SendEditor(SCI_BEGINUNDOACTION);
    editor.SendEditor(SCI_SETTARGETSTART, head);
    editor.SendEditor(SCI_SETTARGETEND, end);
    editor.SendEditor(SCI_REPLACETARGET, middle.size(), middle.c_str());
    editor.SendEditor(SCI_ENDUNDOACTION);
    // The caret and the view stay where the user had them.
    editor.SendEditor(SCI_SETSEL, moved(anchor), static_cast<std::intptr_t>(moved(caret)));
    editor.SendEditor(SCI_SETFIRSTVISIBLELINE, static_cast<std::uintptr_t>(firstLine));
    editor.SendEditor(SCI_SETXOFFSET, static_cast<std::uintptr_t>(xOffset));
}

} // namespace

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SetAnsiCaptions() {
    const CWString caption = CWString::Const(u"ANSI (") + SystemEncodingName() + CWString::Const(u")");
    Menus.SetCaption(kCmdEncodingAnsi, caption);
    Menus.SetCaption(kCmdReloadAnsi, CWString::Const(u"重新读入按 ") + caption);
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MarkEncodingItems(const rg_JiShiBenWenDang& document) {
    const CWString& encoding = document.Encoding;
    const bool bom = document.HasBom != 0;
    Menus.SetChecked(kCmdLineEndWin, document.LineBreak == kLineBreakWindows);
    Menus.SetChecked(kCmdLineEndUnix, document.LineBreak == kLineBreakUnix);
    Menus.SetChecked(kCmdLineEndMac, document.LineBreak == kLineBreakMac);
    Menus.SetChecked(kCmdEncodingAnsi, !TextInList(encoding, CWString::Const(kUnicodeNames), CWString::Const(u"|")));
    Menus.SetChecked(kCmdEncodingUtf8, encoding == u"UTF-8" && !bom);
    Menus.SetChecked(kCmdEncodingUtf8Bom, encoding == u"UTF-8" && bom);
    Menus.SetChecked(kCmdEncodingUtf16Le, IsUtf16(encoding) && !bom);
    Menus.SetChecked(kCmdEncodingUtf16LeBom, IsUtf16(encoding) && bom);
    Menus.SetChecked(kCmdEncodingUtf16Be, encoding == u"UTF-16BE" && !bom);
    Menus.SetChecked(kCmdEncodingUtf16BeBom, encoding == u"UTF-16BE" && bom);
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::LoadDocument(rg_JiShiBenWenDang& document, const CWString& encoding,
                                                        int reload, int silent) {
    rg_QiaolunHuoHuaBianJiKuang1& editor = document.Editor;
    if (!silent) {
        Menus.SetChecked(kCmdWrap, editor.SendEditor(SCI_GETWRAPMODE) == SC_WRAP_CHAR);
        if (!NoEditorFocus && editor.HasWindow()) {
            editor.SetFocus();
        }
    }
    const bool read = document.State == kDocumentNotLoaded || reload;
    CWString failure; // said once the status bar describes this page
    if (read) {
        // The file is opened once, and that open alone says whether there is
        // one: the page is tied to the very file its text came from, or, when
        // it read nothing, to nothing at its name, whatever the name came to
        // before or after.
        const std::uint32_t readStart = GetTickCount();
        CWString readEncoding = encoding;
        rg_LuoJiXingLei hasBom;
        TextFileStatus status = TextFileStatus::Ok;
        std::int64_t undecoded = 0;
        FileResult readFailure;
        CWString text;
        NamedFile tied;
        bool nameHeld = true;
        try {
            text = ReadNamedTextFile(document.Path, readEncoding, &hasBom, CWString(), tied, nameHeld, &status,
                                     &undecoded, &readFailure);
        } catch (const std::bad_alloc&) {
            // Out of memory while reading refuses this file only.
            status = TextFileStatus::TooLarge;
        }
        if (status == TextFileStatus::Ok) {
            undecoded += ReplaceLoneSurrogates(text);
        }
        const auto failedFor = [&](FileStatus why) {
            return status == TextFileStatus::ReadFailed && readFailure.status == why;
        };
        const bool missing = failedFor(FileStatus::NotFound);
        if (document.State != kDocumentNotLoaded &&
            (missing || failedFor(FileStatus::IsAFolder) || failedFor(FileStatus::NotAFolder))) {
            return 0; // a reload with no file to read keeps the page as it is
        }
        document.State = kDocumentNotLoaded;
        m_named[&document] = status == TextFileStatus::Ok ? tied : NamedFile();
        MarkReadElsewhere(document, false);
        if (missing) {
            m_undecoded.erase(&document);
        } else {
            document.Encoding = readEncoding;
            if (status == TextFileStatus::Ok && undecoded > 0) {
                m_undecoded[&document] = {undecoded, document.Encoding};
            } else {
                m_undecoded.erase(&document);
            }
            document.HasBom = hasBom.Value ? 1 : 0;
            document.LineBreak = DetectLineBreakType(text);
            editor.SetEolMode(EolModeOfType(document.LineBreak));
            document.ReadMilliseconds = ElapsedSince(readStart);
            if (!silent) {
                UpdateStatusBar(document, 1);
            }
            const std::uint32_t displayStart = GetTickCount();
            if (editor.SendEditor(SCI_GETWRAPMODE) == SC_WRAP_CHAR && text.GetLength() > kLargeTextUnits) {
                editor.SetWrapMode(SC_WRAP_NONE);
                Menus.SetChecked(kCmdWrap, false);
            }
            editor.SendEditor(SCI_SETREADONLY, 0);
            // The file's text is not an insertion of the user's: the editor
            // takes it as a new document, so the insert check never sees it (a
            // file of one control character stays as it is), nothing of it can
            // be undone, and it is put in whole (SCI_SETTEXT would stop at a
            // zero unit and a later save would cut the file there).
            bool shown = false;
            try {
                shown = editor.LoadText(text);
            } catch (const std::bad_alloc&) {
            }
            // An editor with its window refuses a text only for want of memory.
            if (!shown && status == TextFileStatus::Ok && editor.HasWindow()) {
                status = TextFileStatus::TooLarge;
            }
            text.Empty(); // given back before a message waits
            if (!shown) {
                editor.SendEditor(SCI_CLEARALL); // out of memory: nothing of the old page stays
            }
            document.DisplayMilliseconds = ElapsedSince(displayStart);
            if (status == TextFileStatus::Ok && shown) {
                MarkUnreadable(document, CWString());
                // Another file's text than the one the name comes to: the
                // page says so, and a save asks before writing to the name.
                MarkReadElsewhere(document, !nameHeld);
            } else {
                // An empty page in place of a file that is there must never
                // be saved over it: read-only, and saving refuses it.
                editor.SendEditor(SCI_SETREADONLY, 1);
                const CWString reason = ReadFailureReason(status, readFailure, document.Encoding);
                MarkUnreadable(document, reason);
                // A caller that opens for the user says it with the other files it opened.
                if (!m_failuresToCaller) {
                    failure = CWString::Const(u"读入文件失败（") + reason +
                              CWString::Const(u"），此页不会保存到原文件：\r\n") + ShownName(document.Path);
                }
            }
        }
        document.ForgetFormatChoice(); // the page is the file's again
        document.State = kDocumentUnmodified;
        editor.SetSavePoint();
        editor.SendEditor(SCI_EMPTYUNDOBUFFER);
        if (reload) {
            SetTabTitle(document.Path, kDocumentUnmodified);
        }
    }
    if (!silent) {
        document.LineCount = editor.GetLineCount();
        document.CountBytes();
        UpdateStatusBar(document, 0);
        MarkEncodingItems(document);
    }
    if (!failure.IsEmpty()) {
        rg_ui::ShowMessageBox(this, failure, CWString::Const(u"信息:"), MB_ICONINFORMATION);
    }
    return 1;
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SaveDocument(rg_JiShiBenWenDang& document, int saveAs, int keepLayout,
                                                        const CWString& folder, const FileIdentity* folderIdentity) {
    if (saveAs && document.State == kDocumentNotLoaded) {
        LoadDocument(document, CWString(), 0, 1);
    }
    if (document.State <= kDocumentNotLoaded) {
        return 1;
    }
    if (!saveAs && document.State == kDocumentUnmodified && NotepadFileExists(document.Path)) {
        return 1;
    }
    // Without its window the editor holds no text: writing it would empty the file.
    if (!document.Editor.HasWindow()) {
        return 0;
    }
    const int i = Documents.Find(&document);
    const bool intoFolder = saveAs && !folder.IsEmpty();
    const bool newPath = saveAs || !NotepadFileExists(document.Path);
    CWString target = document.Path;
    CWString name; // the name tried first in the folder
    // What the name must still hold when the bytes are written.
    NamedFile expected;
    if (const auto found = m_named.find(&document); found != m_named.end()) {
        expected = found->second;
    }
    // What the page read or last saved: the dialog's choice replaces `expected`.
    const NamedFile tied = expected;
    if (intoFolder) {
        name = GetFileName(document.Path);
        if (!name.Contains(u".")) {
            name.Append(u".txt");
        }
        target = folder + name;
    } else if (newPath) {
        if (i != Tabs.CurrentIndex) {
            SelectPage(i, 1);
        }
        const CWString title =
            CWString::Const(saveAs ? u"另存为" : u"保存") + CWString::Const(u"文档：") + GetFileName(document.Path);
        // What the name held when the user chose it, and was asked about:
        // a change after the question is asked about again before the write.
        if (!ShowSaveFileDialog(this, target, CWString::Const(u"txt文件|*.txt|html文件|*.html|全部文件|*.*"), title,
                                &expected)) {
            return 2;
        }
    } else if (IsUnreadable(document)) {
        rg_ui::ShowMessageBox(
            this, CWString::Const(u"此页的文件没能读入，不能保存到原文件，请另存为：\r\n") + ShownName(document.Path),
            CWString::Const(u"信息:"), MB_ICONINFORMATION);
        return 0;
    }
    bool undecodedAgreed = false;
    if (!MayReplaceUndecoded(document, target, undecodedAgreed)) {
        return 0; // the file stays as it is, the page open
    }
    if (document.Encoding.IsEmpty()) {
        document.Encoding = CWString::Const(u"ANSI");
    }
    if (document.LineEndChosen()) {
        // An undo may have taken back the choice's conversion, not the choice.
        document.Editor.SendEditor(SCI_CONVERTEOLS, static_cast<std::uintptr_t>(document.Editor.GetEolMode()));
    }
    const CWString text = document.Editor.GetText();
    std::uint32_t start = GetTickCount();
    CWString encoding = document.Encoding; // the write normalises its copy only
    bool withMark = document.HasBom != 0;
    CMemBlock bytes;
    EncodeLosses losses;
    FileResult written = EncodeTextFileBytes(text, encoding, withMark, CWString(), bytes, &losses);
    std::int64_t encodeMilliseconds = ElapsedSince(start);
    bool replaced = false; // the file holds "?" where the page had characters
    bool switched = false; // the file is in the encoding that holds them all
    const auto replacementCharacters = [&] {
        const std::u16string_view units = text.View();
        return static_cast<std::int64_t>(std::count(units.begin(), units.end(), u'\uFFFD'));
    };
    if (written.Ok() && losses.count > 0 && undecodedAgreed && losses.count == replacementCharacters() &&
        losses.examples == std::u32string(1, U'\uFFFD')) {
        // Only the stand-ins for bytes the open could not read, which the
        // user has just agreed to give up.
        replaced = true;
    } else if (written.Ok() && losses.count > 0) {
        // Asked of the page the user sees: save all reaches pages behind others.
        if (i >= 0 && i != Tabs.CurrentIndex) {
            SelectPage(i, 1);
        }
        switch (AskBeforeLosingCharacters(text, encoding, withMark, bytes, losses)) {
        case LossAnswer::Lossless:
            switched = true;
            break;
        case LossAnswer::Anyway:
            replaced = true;
            break;
        case LossAnswer::Cancel:
            return 2; // nothing written, the page as it was
        }
        start = GetTickCount();
        encodeMilliseconds = 0;
    }
    // The write replaces the file the page is tied to: what another program
    // wrote to it since is lost, so only the user may say so.
    // Saved as onto its own file it is asked too; any other file is not its own.
    const bool intoNewOnly = intoFolder && target != document.Path;
    if (written.Ok() && !intoNewOnly && !MayReplaceChangedFile(i, target, tied)) {
        return 0; // the file stays as it is, the page open; save all goes on
    }
    NamedFile saved;
    NamedFile replacedFile; // what the name held for the last write tried
    CWString setAside;      // another's file the write moved off its hidden name
    int changedRounds = 0;
    for (int k = 1; written.Ok(); ++k) {
        // Into a folder a page never writes over another file: the name is
        // claimed by the write itself, and a taken one gives way to " (k)".
        // Its own file it replaces.
        const bool newFileOnly = intoFolder && target != document.Path;
        const NamedFile wanted = newFileOnly ? NamedFile() : expected;
        const FileIdentity* chosen = newFileOnly ? folderIdentity : nullptr;
        replacedFile = wanted;
        FileResult result = WriteFileAtomicallyIfStill(target, bytes.View(), wanted, &saved, &setAside, chosen);
        if (!result.Ok() && result.status != FileStatus::NameChanged && result.status != FileStatus::InvalidName &&
            result.status != FileStatus::FolderChanged && setAside.IsEmpty() && result.status != FileStatus::NotKept) {
            // A failed write left the old file whole: tried once more. (One
            // not kept replaced it, and read back otherwise.)
            result = WriteFileAtomicallyIfStill(target, bytes.View(), wanted, &saved, &setAside, chosen);
        }
        if (result.status != FileStatus::NameChanged) {
            written = newFileOnly && k > 1 ? NumberedNameResult(result, GetFileName(target)) : result;
            break;
        }
        if (newFileOnly) {
            if (k > kMaxFreeNameTries) {
                written = {FileStatus::AlreadyExists, EEXIST};
                break;
            }
            target = folder + AutoRenamedName(name, k);
            continue;
        }
        if (++changedRounds > kMaxChangedNameRounds) {
            written = result;
            break;
        }
        // The name no longer holds what the page came from (or what the
        // user chose): only the user may say the page goes to what it holds now.
        const NamedFile now = LookUpName(target);
        // A folder, a pipe or a device no save replaces: nothing to ask, the
        // write says why it failed.
        const bool noFile = now.exists && !now.file && !(now.link && now.resolved.IsEmpty());
        if (!noFile && !MayWriteChangedName(i, target, now, newPath && !intoFolder)) {
            return 2; // nothing written, the page as it was
        }
        expected = now;
    }
    if (!written.Ok()) {
        // The page keeps its text, its state and the name it had.
        CWString failure = CWString::Const(u"保存失败：\r\n") + ShownName(target) + CWString::Const(u"\r\n\r\n") +
                           FileFailureReason(written);
        if (!setAside.IsEmpty()) {
            failure += CWString::Const(u"\r\n\r\n保存时换到这个名称下的另一个文件没有删除，它现在是：\r\n") +
                       ShownName(setAside);
        }
        rg_ui::ShowMessageBox(this, failure, CWString::Const(u"保存文档"), MB_ICONERROR);
        return 0;
    }
    document.SaveMilliseconds = encodeMilliseconds + ElapsedSince(start);
    if (switched) {
        document.Encoding = encoding; // the page's encoding from now on
        document.HasBom = withMark ? 1 : 0;
    }
    // The page's file now holds what the page shows.
    m_undecoded.erase(&document);
    if (newPath) {
        document.Path = target;
        RecentFiles.Append(target);
    }
    m_named[&document] = saved;
    MarkUnreadable(document, CWString());
    MarkReadElsewhere(document, false);
    document.Editor.SendEditor(SCI_SETREADONLY, 0);
    if (replaced) {
        // "未修改" promises the file holds what the page shows: the page
        // shows the "?" too, and an undo brings the characters back (and the
        // "*" with them) for a save in another encoding.
        CWString held;
        const int markLength = ByteOrderMark(encoding, withMark).GetSize();
        if (text_encoding_detail::DecodeBytes(bytes.View().substr(static_cast<std::size_t>(markLength)), encoding,
                                              SystemEncodingName(), held)) {
            ShowHeldText(document.Editor, held);
        }
    }
    // Saved, whatever made it modified (typing or a choice of format).
    document.ForgetFormatChoice();
    document.ForgetCalculationNote();
    document.State = kDocumentUnmodified;
    if (i >= 0) {
        CaptionHead(i, GetFileName(document.Path), keepLayout, TabIcon(document.Path), 0.9);
    }
    document.Editor.SetSavePoint();
    if (MainWindowPointer) {
        // A listed file's row is the file written, with its size and time.
        MainWindowPointer->FileWritten(document.Path, replacedFile, saved);
    }
    if (&document == CurrentDocument()) {
        MarkEncodingItems(document);
        // The count follows the file just written, in its encoding and with
        // its mark, not the editor's UTF-8 copy of the text.
        const std::int64_t size = GetPathSize(document.Path);
        document.LineCount = document.Editor.GetLineCount();
        document.ByteCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(size, 0, INT32_MAX));
        UpdateStatusBar(document, 0);
    }
    return 1;
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MarkUnreadable(rg_JiShiBenWenDang& document, const CWString& reason) {
    rg_QiaolunHuoHuaBianJiKuang1& editor = document.Editor;
    if (reason.IsEmpty()) {
        if (m_unreadable.erase(&document) != 0 && editor.HasWindow()) {
            editor.SendEditor(SCI_ANNOTATIONCLEARALL);
        }
        return;
    }
    m_unreadable[&document] = reason;
    if (editor.HasWindow()) {
        // Beneath the empty page, never in its text: a save as cannot write it.
        const std::string note =
            (CWString::Const(u"读入文件失败（") + reason + CWString::Const(u"），此页不会保存到原文件")).ToUtf8();
        editor.SendEditor(SCI_ANNOTATIONSETTEXT, 0, note.c_str());
        editor.SendEditor(SCI_ANNOTATIONSETVISIBLE, ANNOTATION_BOXED);
    }
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MarkReadElsewhere(rg_JiShiBenWenDang& document, bool elsewhere) {
    rg_QiaolunHuoHuaBianJiKuang1& editor = document.Editor;
    if (!elsewhere) {
        if (m_readElsewhere.erase(&document) != 0 && editor.HasWindow()) {
            editor.SendEditor(SCI_ANNOTATIONCLEARALL);
        }
        return;
    }
    m_readElsewhere.insert(&document);
    if (editor.HasWindow()) {
        // Beneath the text, never in it.
        const std::string note = CWString::Const(kReadElsewhereNote).ToUtf8();
        editor.SendEditor(SCI_ANNOTATIONSETTEXT, 0, note.c_str());
        editor.SendEditor(SCI_ANNOTATIONSETVISIBLE, ANNOTATION_BOXED);
    }
}

CWString rg_DuoBiaoQianJiShiBenZhuChuangKouLei::UnreadableReason(const rg_JiShiBenWenDang& document) const {
    const auto found = m_unreadable.find(&document);
    return found == m_unreadable.end() ? CWString() : found->second;
}

std::int64_t rg_DuoBiaoQianJiShiBenZhuChuangKouLei::UndecodedCount(const rg_JiShiBenWenDang& document) const {
    const auto found = m_undecoded.find(&document);
    return found == m_undecoded.end() ? 0 : found->second.Count;
}

bool rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MayReplaceUndecoded(const rg_JiShiBenWenDang& document,
                                                                const CWString& target, bool& agreed) {
    agreed = false;
    const auto found = m_undecoded.find(&document);
    // Another file may take the replacement characters: the page's own keeps its bytes.
    if (found == m_undecoded.end() || target != document.Path || !NotepadFileExists(target)) {
        return true;
    }
    CWString question = CWString::Const(u"此文件有 ");
    question.AppendInt(found->second.Count);
    question += u" 处无法按 ";
    question += found->second.Encoding;
    question += u" 解读的字节，保存会把它们改成替换字符。仍要保存吗？";
    agreed = rg_ui::ShowMessageBox(this, question, CWString::Const(u"保存文档"), MB_YESNO | MB_ICONWARNING) == IDYES;
    return agreed;
}

bool rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MayReplaceChangedFile(int index, const CWString& target,
                                                                  const NamedFile& tied) {
    // Another file at the name is the checked write's to ask about.
    const NamedFile now = LookUpName(target);
    if (!tied.file || !now.file || now.identity != tied.identity || now.link != tied.link ||
        (now.size == tied.size && now.modifiedNs == tied.modifiedNs)) {
        return true;
    }
    if (index >= 0 && index != Tabs.CurrentIndex) {
        SelectPage(index, 1);
    }
    const CWString question =
        ShownName(target) +
        CWString::Const(
            u"\r\n此文件在读入后被其他程序修改过，保存会用此页替换它，其他程序写入的内容将会丢失。仍要保存吗？");
    // Enter writes nothing.
    return rg_ui::ShowMessageBox(this, question, CWString::Const(u"保存文档"),
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
}

bool rg_DuoBiaoQianJiShiBenZhuChuangKouLei::MayWriteChangedName(int index, const CWString& target, const NamedFile& now,
                                                                bool chosen) {
    if (index >= 0 && index != Tabs.CurrentIndex) {
        SelectPage(index, 1);
    }
    CWString what;  // what the name is now
    CWString write; // what "仍然保存" does to it
    if (!now.exists) {
        what = CWString::Const(u"已不存在（被移走或删除了）");
        write = CWString::Const(u"在这个名称下新建文件");
    } else if (now.link && now.file) {
        what = CWString::Const(u"一个链接，指向另一个文件：\r\n") + ShownName(now.resolved);
        write = CWString::Const(u"改写链接所指的这个文件");
    } else if (now.link) {
        what = CWString::Const(u"一个链接，指向的位置不存在");
        write = CWString::Const(u"用此页替换这个链接");
    } else {
        what = CWString::Const(u"另一个文件");
        write = CWString::Const(u"用此页替换这个文件");
    }
    const CWString was = CWString::Const(chosen ? u"\r\n在选定之后有了变化，它现在是"
                                                : u"\r\n已不是此页读入或上次保存的那个文件，它现在是");
    const CWString question = ShownName(target) + was + what + CWString::Const(u"\r\n\r\n[仍然保存]：") + write +
                              CWString::Const(u"\r\n[取消]：不保存，此页仍为已修改");
    // Enter writes nothing.
    return rg_ui::ShowMessageBox(this, question, CWString::Const(u"保存文档"),
                                 MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2,
                                 {CWString::Const(u"仍然保存"), CWString::Const(u"取消")}) == IDOK;
}

rg_DuoBiaoQianJiShiBenZhuChuangKouLei::LossAnswer rg_DuoBiaoQianJiShiBenZhuChuangKouLei::AskBeforeLosingCharacters(
    const CWString& text, CWString& encoding, bool& withMark, CMemBlock& bytes, const EncodeLosses& losses) {
    // Offered only when the notepad reads the file back as this very text:
    // UTF-8 alone when its detection takes the bytes as UTF-8 (a page that
    // begins with U+FEFF would lose it as a mark), else with its mark,
    // which always reads back.
    struct Candidate {
        const char16_t* Name;
        bool Mark;
    };
    static constexpr Candidate kLossless[] = {{u"UTF-8", false}, {u"UTF-8", true}, {u"UTF-16LE", true}};
    CWString losslessName;
    bool losslessMark = false;
    CMemBlock losslessBytes;
    for (const Candidate& candidate : kLossless) {
        CWString name = CWString::Const(candidate.Name);
        EncodeLosses none;
        if (EncodeTextFileBytes(text, name, candidate.Mark, CWString(), losslessBytes, &none).Ok() && none.count == 0 &&
            ReadsBackAs(losslessBytes, text)) {
            losslessName = name;
            losslessMark = candidate.Mark;
            break;
        }
    }
    const CWString offer = losslessName.IsEmpty() ? CWString() : EncodingCaption(losslessName, losslessMark);
    const CWString question = LostCharactersQuestion(text, encoding, losses, offer);
    const CWString anyway = CWString::Const(u"仍按 ") + encoding + CWString::Const(u" 保存");
    int answer = IDCANCEL;
    if (offer.IsEmpty()) {
        // Nothing keeps them all: Enter cancels.
        answer =
            rg_ui::ShowMessageBox(this, question, CWString::Const(u"保存文档"),
                                  MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2, {anyway, CWString::Const(u"取消")});
        answer = answer == IDOK ? IDNO : IDCANCEL;
    } else {
        // Enter takes the encoding that loses nothing.
        answer = rg_ui::ShowMessageBox(this, question, CWString::Const(u"保存文档"),
                                       MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1,
                                       {CWString::Const(u"改存为 ") + offer, anyway, CWString::Const(u"取消")});
    }
    switch (answer) {
    case IDYES:
        encoding = losslessName;
        withMark = losslessMark;
        bytes.Swap(losslessBytes);
        return LossAnswer::Lossless;
    case IDNO:
        return LossAnswer::Anyway;
    default:
        return LossAnswer::Cancel;
    }
}

int rg_DuoBiaoQianJiShiBenZhuChuangKouLei::ViewInBrowser() {
    rg_JiShiBenWenDang* document = CurrentDocument();
    if (!document || !document->Editor.HasWindow()) {
        return 0;
    }
    const CWString path = GetProgramFolder() + CWString::Const(u"/浏览器查看.html");
    // UTF-8 holds every character of any page, and its mark tells the
    // browser so before any charset the page itself may name.
    CWString encoding = CWString::Const(u"UTF-8");
    if (!WriteTextFile(document->Editor.GetText(), path, encoding, true, CWString())) {
        // Opening the file of an earlier view would show stale text.
        return 0;
    }
    return OpenAddress(path);
}

bool rg_DuoBiaoQianJiShiBenZhuChuangKouLei::RunFileCommand(int id) {
    struct EncodingChoice {
        int Id;
        const char16_t* Name;
        int Bom;
    };
    static constexpr EncodingChoice kEncodings[] = {
        {kCmdEncodingAnsi, u"ANSI", 0},           {kCmdEncodingUtf8, u"UTF-8", 0},
        {kCmdEncodingUtf8Bom, u"UTF-8", 1},       {kCmdEncodingUtf16Le, u"UTF-16LE", 0},
        {kCmdEncodingUtf16LeBom, u"UTF-16LE", 1}, {kCmdEncodingUtf16Be, u"UTF-16BE", 0},
        {kCmdEncodingUtf16BeBom, u"UTF-16BE", 1},
    };
    struct ReloadChoice {
        int Id;
        const char16_t* Name;
    };
    static constexpr ReloadChoice kReloads[] = {
        {kCmdReload, u""},
        {kCmdReloadAnsi, u"ANSI"},
        {kCmdReloadUtf8, u"UTF-8"},
        {kCmdReloadUtf16Le, u"UTF-16LE"},
        {kCmdReloadUtf16Be, u"UTF-16BE"},
    };

    rg_JiShiBenWenDang* document = CurrentDocument();
    for (const EncodingChoice& choice : kEncodings) {
        if (choice.Id != id) {
            continue;
        }
        if (document) {
            document->Encoding = CWString::Const(choice.Name);
            document->HasBom = choice.Bom;
            for (const EncodingChoice& other : kEncodings) {
                Menus.SetChecked(other.Id, other.Id == id);
            }
            document->MarkFormatChosen(false);
            // The tab tells of the change as it does for typing: the next save writes it.
            SetTabTitle(document->Path, kDocumentModified);
            document->CountBytes(); // the next save writes this encoding
            UpdateStatusBar(*document, 0);
        }
        return true;
    }
    for (const ReloadChoice& choice : kReloads) {
        if (choice.Id != id) {
            continue;
        }
        if (document) {
            const int caret = id == kCmdReload ? document->Editor.GetCurrentPos() : -1;
            LoadDocument(*document, CWString::Const(choice.Name), 1, 0);
            if (caret >= 0) {
                document->Editor.SetSelection(caret, caret);
            }
        }
        return true;
    }
    switch (id) {
    case kCmdSave:
        if (document) {
            SaveDocument(*document, 0, 0, CWString());
        }
        return true;
    case kCmdSaveAs:
        if (document) {
            SaveDocument(*document, 1, 0, CWString());
        }
        return true;
    case kCmdSaveAll:
        for (int i = 0; i < Documents.GetCount(); ++i) {
            if (rg_JiShiBenWenDang* each = DocumentAt(i); each && SaveDocument(*each, 0, 1, CWString()) == 2) {
                break;
            }
        }
        Tabs.Relayout();
        return true;
    case kCmdSaveAllAs:
        SaveAllAs();
        return true;
    case kCmdViewInBrowser:
        ViewInBrowser();
        return true;
    default:
        return false;
    }
}

void rg_DuoBiaoQianJiShiBenZhuChuangKouLei::SaveAllAs() {
    const rg_JiShiBenWenDang* current = CurrentDocument();
    CWString folder = rg_ui::ShowFolderDialog(this, CWString::Const(u"另存为全部文件到共同文件夹："),
                                              current ? GetParentPath(current->Path) : CWString());
    if (folder.IsEmpty()) {
        return;
    }
    // The folder browser gives the folder without an ending separator.
    if (folder.Last() != u'/') {
        folder.Append(u"/");
    }
    // Every page goes into the folder chosen, not one put at its path since.
    FileIdentity chosen;
    const bool known = GetFileIdentity(folder, chosen);
    for (int i = 0; i < Documents.GetCount(); ++i) {
        if (rg_JiShiBenWenDang* each = DocumentAt(i);
            each && SaveDocument(*each, 1, 1, folder, known ? &chosen : nullptr) == 2) {
            break;
        }
    }
    Tabs.Relayout();
}
