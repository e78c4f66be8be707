/*
 * Implements the tree nodes, where each node owns its children and a context also owns its key
 * table, so removing or replacing one destroys it.
 */
#include "shell/frame/keyboard_nodes.h"

CKeyboardObj::CKeyboardObj(const QString& name)
    : m_strName(name)
{
}

CKeyboardObj::~CKeyboardObj() = default;

void CKeyboardObj::RemoveAt(qsizetype index)
{
    // Later children move down one index; the index must be below GetSize().
    m_children.erase(m_children.begin() + index);
}

CKeyboardContext::CKeyboardContext(const QString& name)
    : CKeyboardObj(name)
{
}

CKeyboardContext::~CKeyboardContext() = default;

void CKeyboardContext::SetSystemTable(std::unique_ptr<AcceleratorLookup> table)
{
    m_systemTable = std::move(table);
}

CKeyboardCategory::CKeyboardCategory(const QString& name)
    : CKeyboardObj(name)
{
}

CKeyboardCategory::~CKeyboardCategory() = default;

CKeyboardCmd::CKeyboardCmd(const QString& name, int commandId)
    : CKeyboardObj(name)
    , m_nCmdId(commandId)
{
}

CKeyboardCmd::~CKeyboardCmd() = default;
