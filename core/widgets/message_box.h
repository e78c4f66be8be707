#pragma once

// Every message, question and error report of the program goes through AppMessageBox. It
// applies the program's defaults (main window as owner, product name as caption, information
// icon) and sends texts of many lines to the program's own dialog; the message service then
// shows the box. The program's service shows windows; tests install a recording one.

#include "core/widgets/message_box_rules.h"

#include <QString>

#include <optional>

class QWidget;

/// One message as the service receives it, with every default already applied.
struct MessageRequest {
    enum class Kind {
        SystemBox,  ///< the standard message box
        CheckDialog ///< the program's long-text dialog
    };
    Kind kind = Kind::SystemBox;
    QWidget* owner = nullptr;
    QString text;    ///< as shown: the long-text dialog's line breaks already normalised
    QString caption; ///< empty for the long-text dialog's own title
    unsigned type = 0;
    bool withCheckBox = false; ///< the long-text dialog shows its check box
};

/// The user's answer: the button id, and the check box's state when the dialog had one.
struct MessageAnswer {
    int button = IDCANCEL;
    bool checked = false;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual MessageAnswer Show(const MessageRequest& request) = 0;
};

/// The installed service; the windows when none is installed.
MessageService& GetMessageService();

/// Installs `service` (null restores the windows) and returns the one it replaces; the caller
/// keeps ownership.
MessageService* SetMessageService(MessageService* service);

/// Shows a message and returns the id of the button pressed. No `text` shows nothing and gives
/// IDCANCEL (an empty text is still shown); no `caption` gives the product name; a null `owner`
/// the main window.
int AppMessageBox(QWidget* owner, const std::optional<QString>& text,
                  const std::optional<QString>& caption, unsigned type);

/// Shows `text` in the program's long-text dialog and returns the id of the button pressed.
/// No (or an empty) `caption` keeps the dialog's own title. With `checkFlag`, the dialog shows
/// its check box and the int receives 1 when it was checked as the button was pressed, else 0.
int ShowCheckMessageBox(QWidget* owner, const QString& text, const std::optional<QString>& caption,
                        unsigned type, int* checkFlag);
