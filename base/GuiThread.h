#pragma once
// Moving a call to the GUI thread: worker threads never touch a window, they
// hand the work over.

#include <functional>

// Runs `call` on the GUI thread and waits until it has returned; an exception
// it throws is rethrown here. On the GUI thread, or while no application
// exists, it runs at once on the calling thread. Returns false, without
// running `call`, when the application quits or goes away before the GUI
// thread took the call: a waiting worker never hangs on a finished program.
bool RunOnGuiThreadAndWait(const std::function<void()>& call);

// Queues `call` for the GUI thread and returns at once; it runs when that
// thread next processes events, after the handler in progress has returned.
// Returns false (the call is dropped) when no application takes calls.
bool PostToGuiThread(std::function<void()> call);
