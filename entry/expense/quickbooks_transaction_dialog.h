#pragma once

#include "core/records/quickbooks_transaction.h"

class QWidget;

/// The QuickBooks transaction options of an expense: the transaction type and the transaction
/// and distribution sides of account, name and class, each typed or picked from the pulldown
/// lists that a QuickBooks list import fills. The caller fills the seven texts (usually with
/// `TakeApart` from the expense's texts), runs `DoModal`, and after 1 reads them back (usually
/// with `PutTogether`). Cancel leaves them as they were passed in.
class QuickBooksTransactionDlg : public QuickBooksTransactionTexts {
public:
    static constexpr int kDialogId = 233;
    /// The type combo, then the transaction account, name and class, then the distribution
    /// account, name and class, in member order.
    static constexpr int kTypeId = 2059;
    static constexpr int kLastTextId = 2065;
    /// Longest text OK reads from a combo.
    static constexpr int kMaxChars = 1023;
    enum Result { Ok = 1, Cancel = 2 };

    explicit QuickBooksTransactionDlg(QWidget* owner);

    /// 1 after OK, 2 after Cancel.
    int DoModal();

private:
    QWidget* m_owner;
};
