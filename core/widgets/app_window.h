#pragma once

class QWidget;

/// The program's main window: the default owner of messages and progress windows. Null before
/// the main window exists and again after it is gone.
QWidget* GetMainWnd();

/// Registers the main window; the main frame calls this once it is created.
void SetMainWnd(QWidget* window);

/// True while a request to quit the application waits for the main loop: a quit that arrives
/// while a long operation pumps events stops the pumping and stays queued until control is
/// back in the main loop, which clears the flag when it takes the quit.
bool IsAppQuitPending();
void SetAppQuitPending(bool pending);
