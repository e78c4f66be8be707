#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>

/// Record identifiers (32 upper-case hexadecimal digits each): the form in which views,
/// reports, exports, timers and commands pass a set of records.
using UnivDataRefCol = QStringList;

/// The same content as a type of its own: the document's pending-change list and the object of
/// every update hint, so a receiver knows a hint's object by its type.
class VORecPtrCol : public UnivDataRefCol {
public:
    VORecPtrCol() = default;
    VORecPtrCol(std::initializer_list<QString> ids)
        : UnivDataRefCol(ids)
    {
    }
};
