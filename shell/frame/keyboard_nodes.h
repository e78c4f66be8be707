#pragma once

// The keyboard manager's tree: a root holding the keyboard contexts, each context holding one
// category per top-level pop-up of its menu, each category holding the commands of that pop-up.

#include "resources/resource_module.h"
#include "shell/frame/accelerator_lookup.h"

#include <QList>
#include <QString>

#include <memory>
#include <vector>

/// A node of the tree: a name and the children it owns, in order.
class CKeyboardObj {
public:
    explicit CKeyboardObj(const QString& name = {});
    virtual ~CKeyboardObj();
    CKeyboardObj(const CKeyboardObj&) = delete;
    CKeyboardObj& operator=(const CKeyboardObj&) = delete;

    const QString& GetName() const { return m_strName; }

    qsizetype GetSize() const { return static_cast<qsizetype>(m_children.size()); }
    CKeyboardObj* GetAt(qsizetype index) const { return m_children.at(index).get(); }

    /// Appends `child`, which this node then owns.
    template <class T>
    T* Add(std::unique_ptr<T> child)
    {
        T* added = child.get();
        m_children.push_back(std::move(child));
        return added;
    }

    /// Deletes the child at `index` with its subtree.
    void RemoveAt(qsizetype index);

private:
    QString m_strName;
    std::vector<std::unique_ptr<CKeyboardObj>> m_children;
};

/// One keyboard context: its categories as children, the current and the default accelerator
/// tables, and the key table built from the current one (none while it is empty).
class CKeyboardContext : public CKeyboardObj {
public:
    explicit CKeyboardContext(const QString& name);
    ~CKeyboardContext() override;

    QList<AcceleratorResource>& GetCurrentTable() { return m_accelCurrent; }
    const QList<AcceleratorResource>& GetCurrentTable() const { return m_accelCurrent; }
    QList<AcceleratorResource>& GetDefaultTable() { return m_accelDefault; }
    const QList<AcceleratorResource>& GetDefaultTable() const { return m_accelDefault; }

    /// Null when none is built.
    const AcceleratorLookup* GetSystemTable() const { return m_systemTable.get(); }
    void SetSystemTable(std::unique_ptr<AcceleratorLookup> table);

private:
    QList<AcceleratorResource> m_accelCurrent;
    QList<AcceleratorResource> m_accelDefault;
    std::unique_ptr<AcceleratorLookup> m_systemTable;
};

/// One top-level pop-up of a context's menu; its children are the commands.
class CKeyboardCategory : public CKeyboardObj {
public:
    explicit CKeyboardCategory(const QString& name);
    ~CKeyboardCategory() override;
};

/// One command item of a menu.
class CKeyboardCmd : public CKeyboardObj {
public:
    CKeyboardCmd(const QString& name, int commandId);
    ~CKeyboardCmd() override;

    int GetCommandId() const { return m_nCmdId; }

private:
    int m_nCmdId;
};
