/*
 * Holds the state behind the test seams in one process-wide State guarded by a single mutex. For
 * each dialog kind it keeps a script, which is an on flag and a queue of answers, and for message
 * boxes and file dialogs it also keeps a log of what was asked. The seams functions start, stop or
 * query a script, drain a log, or set the opener switch and the after-save hook. The detail
 * functions are called by the dialog and opener code: std::nullopt tells the caller to go on as
 * normal, and any other value is the answer to use.
 */
#include "base/ui/UiSeams.h"

#include "base/ui/detail/Seams.h"

#include <deque>
#include <mutex>
#include <utility>

namespace rg_ui::seams {
namespace {

// on is kept apart from the queue, so a used-up script stays on and answers with the caller's
// fallback.
template <typename Answer> struct Script {
    bool on = false;
    std::deque<Answer> answers;
};

struct State {
    std::mutex mutex;
    Script<int> messageBoxes;
    std::vector<RecordedMessageBox> shownBoxes;
    Script<std::vector<CWString>> fileDialogs;
    std::vector<RecordedFileDialog> shownFileDialogs;
    Script<CWString> fontDialogs;
    Script<CWString> printDialogs;
    bool recordOpener = false;
    int recordedOpenerResult = 42;
    std::vector<RecordedOpen> opened;
    std::function<void(const CWString&)> afterSaveChoice;
};

State& TheState() {
    // A function-local static, built on first use under the language's thread-safe initialisation.
    static State state;
    return state;
}

template <typename Answer> void Start(Script<Answer>& script, std::vector<Answer> answers) {
    script.on = true;
    // Replaces any answers left over from an earlier script.
    script.answers.assign(std::make_move_iterator(answers.begin()), std::make_move_iterator(answers.end()));
}

template <typename Answer> void Stop(Script<Answer>& script) {
    script.on = false;
    // Stopping discards unused answers.
    script.answers.clear();
}

// The next scripted answer, or `fallback` once the script is used up.
template <typename Answer> Answer Next(Script<Answer>& script, Answer fallback) {
    if (script.answers.empty()) {
        return fallback;
    }
    Answer answer = std::move(script.answers.front());
    script.answers.pop_front();
    return answer;
}

} // namespace

void ScriptMessageBoxAnswers(std::vector<int> answers) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Start(TheState().messageBoxes, std::move(answers));
}
void StopScriptingMessageBoxes() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Stop(TheState().messageBoxes);
}
bool IsScriptingMessageBoxes() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().messageBoxes.on;
}
std::vector<RecordedMessageBox> TakeRecordedMessageBoxes() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    // Hands over the log and leaves it empty, so each record is returned once.
    return std::exchange(TheState().shownBoxes, {});
}

void ScriptFileDialogAnswers(std::vector<std::vector<CWString>> answers) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Start(TheState().fileDialogs, std::move(answers));
}
void StopScriptingFileDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Stop(TheState().fileDialogs);
}
bool IsScriptingFileDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().fileDialogs.on;
}
std::vector<RecordedFileDialog> TakeRecordedFileDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return std::exchange(TheState().shownFileDialogs, {});
}

void ScriptFontDialogAnswers(std::vector<CWString> answers) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Start(TheState().fontDialogs, std::move(answers));
}
void StopScriptingFontDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Stop(TheState().fontDialogs);
}
bool IsScriptingFontDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().fontDialogs.on;
}

void ScriptPrintDialogAnswers(std::vector<CWString> answers) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Start(TheState().printDialogs, std::move(answers));
}
void StopScriptingPrintDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    Stop(TheState().printDialogs);
}
bool IsScriptingPrintDialogs() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().printDialogs.on;
}

void SetAfterSaveChoiceForTests(std::function<void(const CWString& path)> hook) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().afterSaveChoice = std::move(hook);
}

void RecordOpenerCalls(bool record) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().recordOpener = record;
    // Turning recording on or off also puts the reported result back to 42.
    TheState().recordedOpenerResult = 42;
}
void SetRecordedOpenerResult(int result) {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    TheState().recordedOpenerResult = result;
}
bool IsRecordingOpenerCalls() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return TheState().recordOpener;
}
std::vector<RecordedOpen> TakeRecordedOpenerCalls() {
    std::lock_guard<std::mutex> lock(TheState().mutex);
    return std::exchange(TheState().opened, {});
}

} // namespace rg_ui::seams

namespace rg_ui::detail {

using namespace rg_ui::seams;

std::optional<int> ScriptedMessageBox(const CWString& text, const CWString& caption, unsigned type, int fallback,
                                      bool forceAnswer, const CWinControl* owner) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A forced answer with scripting off still records the box and returns the fallback, so no
    // real box is shown.
    if (!s.messageBoxes.on && !forceAnswer) {
        return std::nullopt;
    }
    // The log keeps the answer that was actually returned.
    const int answer = s.messageBoxes.on ? Next(s.messageBoxes, fallback) : fallback;
    s.shownBoxes.push_back({text, caption, type, answer, owner});
    return answer;
}

std::optional<std::vector<CWString>> ScriptedFileDialog(bool save, const CWString& title, const CWString& filter,
                                                        bool forceAnswer, const CWString& folder) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.fileDialogs.on && !forceAnswer) {
        return std::nullopt;
    }
    // Recorded before answering; a forced call with scripting off answers an empty list.
    s.shownFileDialogs.push_back({save, title, filter, folder});
    return s.fileDialogs.on ? Next(s.fileDialogs, std::vector<CWString>{}) : std::vector<CWString>{};
}

void AfterSaveChoice(const CWString& path) {
    std::function<void(const CWString&)> hook;
    {
        std::lock_guard<std::mutex> lock(TheState().mutex);
        // The hook is copied under the lock and called after the lock is released, so it may call
        // back into the seams without deadlocking.
        hook = TheState().afterSaveChoice;
    }
    if (hook) {
        hook(path);
    }
}

std::optional<CWString> ScriptedFontDialog(bool forceAnswer) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.fontDialogs.on && !forceAnswer) {
        return std::nullopt;
    }
    // Font and print dialogs are answered but never logged; an empty text is the answer when not
    // scripting or once the script is used up.
    return s.fontDialogs.on ? Next(s.fontDialogs, CWString()) : CWString();
}

std::optional<CWString> ScriptedPrintDialog(bool forceAnswer) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.printDialogs.on && !forceAnswer) {
        return std::nullopt;
    }
    return s.printDialogs.on ? Next(s.printDialogs, CWString()) : CWString();
}

std::optional<int> RecordedInsteadOfOpening(const CWString& file, const CWString& parameters) {
    State& s = TheState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.recordOpener) {
        return std::nullopt;
    }
    // Calls are logged only while recording, and each gets the result currently set.
    s.opened.push_back({file, parameters});
    return s.recordedOpenerResult;
}

} // namespace rg_ui::detail
