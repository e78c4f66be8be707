#pragma once

// The dialog in which the time record dialog picks a start or end time: a time picker and rows
// of hour and minute buttons (and AM/PM on the 12-hour clock), with Now and clear. It never
// touches the working record: its answer is the start or end time of the scratch record.

class CTRecord;
class QWidget;

namespace TimePickerDlg {

enum Variant {
    kBlank = 1, ///< the picker opens at the current time, which becomes the scratch time
    kRecord = 2 ///< the picker opens at the scratch record's time
};

/// Picks the start (`which` 3) or end (4) of `scratch`, on the 24-hour picker when the display
/// settings use the 24-hour clock. 1 after OK, Now or clear (an unset time), 2 after Cancel;
/// 2 at once for a `which` or `variant` it does not know.
int Run(QWidget* owner, CTRecord& scratch, int which, int variant);

inline int StartBlankProc(QWidget* owner, CTRecord& scratch)
{
    return Run(owner, scratch, 3, kBlank);
}
inline int EndBlankProc(QWidget* owner, CTRecord& scratch)
{
    return Run(owner, scratch, 4, kBlank);
}
inline int StartRecordProc(QWidget* owner, CTRecord& scratch)
{
    return Run(owner, scratch, 3, kRecord);
}
inline int EndRecordProc(QWidget* owner, CTRecord& scratch)
{
    return Run(owner, scratch, 4, kRecord);
}

} // namespace TimePickerDlg
