#include "tests/support/memory_profile.h"

MemoryProfile::MemoryProfile()
    : m_previous(SetAppProfile(this))
{
}

MemoryProfile::~MemoryProfile()
{
    SetAppProfile(m_previous);
}

QString MemoryProfile::Key(const QString& section, const QString& entry)
{
    return section.toCaseFolded() + u'\n' + entry.toCaseFolded();
}

int MemoryProfile::GetProfileInt(const QString& section, const QString& entry,
                                 int defaultValue) const
{
    return m_values.value(Key(section, entry), defaultValue);
}

bool MemoryProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    m_values.insert(Key(section, entry), value);
    return true;
}

bool MemoryProfile::Contains(const QString& section, const QString& entry) const
{
    return m_values.contains(Key(section, entry));
}
