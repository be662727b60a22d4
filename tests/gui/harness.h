#pragma once
// Drives modal dialogs and message boxes from inside a test: a CBT hook on
// the test's thread runs the next queued action whenever a dialog window
// (class "#32770", which message boxes are too) is activated. Actions post
// their button presses, so the dialog's own message loop handles them.
//
// A modal dialog or message box that no action answers would wait forever
// and hang the whole run: the same hooks dismiss it (Cancel, else No, else
// OK, else its close box) and fail the running test with its caption and
// text. Modeless dialogs are left alone.
#include <windows.h>

#include <deque>
#include <functional>
#include <string>

class DialogDriver {
public:
    using Action = std::function<void(HWND dialog)>;

    DialogDriver();
    ~DialogDriver();
    DialogDriver(const DialogDriver&) = delete;
    DialogDriver& operator=(const DialogDriver&) = delete;

    // Queues an action for the next dialog that activates.
    void Then(Action action) { actions.push_back(std::move(action)); }
    // Actions not yet used (a test expects 0 when every dialog appeared).
    size_t Pending() const { return actions.size(); }
    // Caption and message text of each dialog seen, in order (a message
    // box's text is its static control 0xFFFF; other dialogs give "").
    std::deque<std::string> captions;
    std::deque<std::string> texts;

    // Helpers for actions.
    static void SetText(HWND dialog, int id, const char* text);
    static std::string GetText(HWND dialog, int id);
    static void SetCheck(HWND dialog, int id, bool checked);
    static void Press(HWND dialog, int id);

private:
    friend class DialogWatch;
    std::deque<Action> actions;
    DialogDriver* outer;  // the driver this one stands in for while it lives
    static DialogDriver* current;
};

// Starts watching the calling thread's dialogs for the rest of the run
// (once; DialogDriver does it too). The test program's main calls it so
// that tests without a driver are watched as well.
void WatchDialogs();
// How many times the watch has looked for unanswered dialogs so far; a
// test pumps messages until it grows to give the watch its chance.
unsigned DialogWatchRounds();
// A modeless dialog window the test opened itself (the tileset window)
// needs no answer: its activation, whenever the window manager gets to it,
// is neither driven nor reported.
void DialogNeedsNoAnswer(HWND dialog);

// Runs posted and sent messages until the queue is empty.
void PumpMessages();
