#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

class QTreeWidget;
class QTreeWidgetItem;

namespace Ui {
class PulldownPickerDlg;
}

/// The modal picker of one text: in pulldown mode the values of a pulldown list (or "... any",
/// "yes", "no" for a flag code), titled with the user's term of a field; in string-list mode
/// the names a caller supplies, titled with the caller's text. One click on an entry, or Enter
/// on the list, picks it; the result text then holds it and the dialog ends with 1. Cancel and
/// Escape end with 2. Callers treat an empty result as no choice. The handheld's form fills
/// the screen, draws no grid lines and takes no Enter; its "ok" ends with 1 and no result.
class PulldownPickerDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDialogId = 165;
    static constexpr int kListId = 1017;
    static constexpr int kImagesBitmapId = 285;
    /// The handheld's form: its template, list and images.
    static constexpr int kDeviceDialogId = 269;
    static constexpr int kDeviceListId = 1007;
    static constexpr int kDeviceImagesBitmapId = 1007;
    /// Longest result text read from the list.
    static constexpr int kMaxResultChars = 512;
    enum Result { Ok = 1, Cancel = 2 };
    enum Mode { PulldownMode = 0, StringListMode = 1 };

    /// `mode` non-zero: string-list mode.
    PulldownPickerDlg(QWidget* parent, int mode);
    ~PulldownPickerDlg() override;

    /// String-list mode: the name of what is picked, and the entries to offer in order.
    QString m_strTitle;
    QStringList m_strList;
    /// The chosen entry after 1.
    QString m_strResult;

    /// Pulldown mode: the terminology field id (99-147) whose term names the picker.
    void SetFieldId(int fieldId) { m_nFieldId = fieldId; }
    /// Pulldown mode: the list id or flag code to offer.
    void SetListId(int listId) { m_nListId = listId; }

    /// Fills the list and runs the dialog: 1 after a pick, 2 otherwise.
    int DoModal();

    /// Ends the dialog with 1 and the entry as the result when exactly one entry is selected;
    /// otherwise nothing happens.
    void ChooseSelected();

    QTreeWidget* List() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitDialog();
    /// The list's heading (and, when it names the dialog, the window title).
    void SetHeading(const QString& heading, bool titleTheDialog);

    std::unique_ptr<Ui::PulldownPickerDlg> m_ui;
    QTreeWidget* m_list = nullptr;
    bool m_device = false;
    int m_nFieldId = 0;
    int m_nListId = 0;
    int m_nMode;
};
