/*
 * Keeps integers, strings and byte arrays in one hash, each under a key made from its section and
 * entry. A writer stores a variant whose type records the kind of value, and a reader hands the
 * value back only when that type is the one it asks for. An entry holds one value, so a write of
 * another kind replaces it.
 */
#include "tests/support/memory_profile.h"

MemoryProfile::MemoryProfile() = default;

MemoryProfile::~MemoryProfile() = default;

QString MemoryProfile::Key(const QString& section, const QString& entry)
{
    // The line feed keeps the names apart: without it "ab" with "c" and "a" with "bc" would share
    // a key.
    return section.toCaseFolded() + u'\n' + entry.toCaseFolded();
}

int MemoryProfile::GetProfileInt(const QString& section, const QString& entry,
                                 int defaultValue) const
{
    const QVariant value = m_values.value(Key(section, entry));
    // A missing entry gives an invalid variant, so the default covers both absence and another
    // kind: a stored string "5" is not converted to 5.
    return value.typeId() == QMetaType::Int ? value.toInt() : defaultValue;
}

bool MemoryProfile::WriteProfileInt(const QString& section, const QString& entry, int value)
{
    m_values.insert(Key(section, entry), value);
    return true;
}

QString MemoryProfile::GetProfileString(const QString& section, const QString& entry,
                                        const QString& defaultValue) const
{
    const QVariant value = m_values.value(Key(section, entry));
    return value.typeId() == QMetaType::QString ? value.toString() : defaultValue;
}

bool MemoryProfile::WriteProfileString(const QString& section, const QString& entry,
                                       const QString& value)
{
    m_values.insert(Key(section, entry), value);
    return true;
}

std::optional<QByteArray> MemoryProfile::GetProfileBinary(const QString& section,
                                                          const QString& entry) const
{
    const QVariant value = m_values.value(Key(section, entry));
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    return value.toByteArray();
}

bool MemoryProfile::WriteProfileBinary(const QString& section, const QString& entry,
                                       const QByteArray& value)
{
    m_values.insert(Key(section, entry), value);
    return true;
}

bool MemoryProfile::Contains(const QString& section, const QString& entry) const
{
    return m_values.contains(Key(section, entry));
}
