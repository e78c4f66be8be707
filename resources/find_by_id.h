#pragma once

#include <QList>

#include <algorithm>

/// The first resource of a list with the given id, null when there is none.
template <typename T>
const T* findById(const QList<T>& list, int id)
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const T& r) { return r.id == id; });
    return it == list.end() ? nullptr : &*it;
}
