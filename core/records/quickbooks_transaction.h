#pragma once

// What an expense record carries for a QuickBooks transaction: the transaction types that IIF
// files know, and the transaction and distribution sides of the account, name and class, which
// travel inside the record's payment, description, client and project texts.

#include <QString>
#include <QtGlobal>

#include <array>

/// One IIF transaction type: the string-table ids of its keyword, as written to an IIF file,
/// and of its description.
struct QuickBooksTransactionType {
    quint32 keywordId;
    quint32 descriptionId;
};

/// The 19 IIF transaction types in their fixed order, BEGINBALCHECK to TRANSFER.
extern const std::array<QuickBooksTransactionType, 19> QuickBooksTransactionTypes;

/// The keyword of a type as written to an IIF file, e.g. "CHECK".
QString TransactionTypeKeyword(const QuickBooksTransactionType& type);
/// The entry that offers a type to the user: "(%s) %s" of keyword and description, e.g.
/// "(CHECK) Check"; an expense's payment text holds it.
QString TransactionTypeEntry(const QuickBooksTransactionType& type);

/// A split text: "(SPLIT) %s ~ %s" of the two sides when either is not empty, else empty.
QString FormatSplitName(const QString& first, const QString& second);

/// The transaction type and the two sides of account, name and class. An expense keeps the type
/// as its payment text, and each pair as a split text: the account in the description, the
/// name in the client, the class in the project.
struct QuickBooksTransactionTexts {
    QString TransactionType;
    QString TransactionAccount;
    QString TransactionName;
    QString TransactionClass;
    QString DistributionAccount;
    QString DistributionName;
    QString DistributionClass;

    /// Takes the texts of an expense apart: the payment is the type, and a description, client
    /// or project that is not a split text gives two empty sides. A split text is cut at its
    /// first "~".
    void TakeApart(const QString& payment, const QString& description, const QString& client,
                   const QString& project);
    /// Puts them together again into the texts of an expense.
    void PutTogether(QString& payment, QString& description, QString& client,
                     QString& project) const;
};
