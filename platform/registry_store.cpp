#include "platform/registry_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

// Layout of the file. Each key is one INI section named "root" followed by "." and the encoded,
// case-folded name of each key on its path ("root.software.quillbrook"), so two spellings of a
// name always meet in one section. The section holds the entry "_key" with the key's own
// spelling, which makes an empty key exist, and one entry per value, named by the encoded,
// case-folded value name ("_unnamed" for the default value), holding
// "<kind>:<encoded spelling>:<data>" with the kind "sz", "dword" (8 hex digits) or "hex"
// (2 hex digits a byte). Encoding keeps [A-Za-z0-9-] and writes every other byte of the UTF-8
// form as "_" and two lower-case hex digits: QSettings then never sees a separator, a character
// it escapes, a letter case question or the reserved section name "General", and no encoded
// name can be "_key" or "_unnamed".

namespace {

const QString kRootSection = QStringLiteral("root");
const QString kKeyEntry = QStringLiteral("_key");
const QString kDefaultValueEntry = QStringLiteral("_unnamed");
const QString kStringKind = QStringLiteral("sz");
const QString kDwordKind = QStringLiteral("dword");
const QString kBinaryKind = QStringLiteral("hex");

bool IsPlainByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

int HexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    return -1;
}

QString EncodeName(const QString& name)
{
    static constexpr char kHex[] = "0123456789abcdef";
    const QByteArray utf8 = name.toUtf8();
    QString encoded;
    encoded.reserve(utf8.size());
    for (const char c : utf8) {
        if (IsPlainByte(c)) {
            encoded += QLatin1Char(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            encoded += QLatin1Char('_');
            encoded += QLatin1Char(kHex[byte >> 4]);
            encoded += QLatin1Char(kHex[byte & 0x0f]);
        }
    }
    return encoded;
}

std::optional<QString> DecodeName(QStringView encoded)
{
    QByteArray utf8;
    utf8.reserve(encoded.size());
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        const QChar c = encoded[i];
        if (c != u'_') {
            if (c.unicode() > 0x7f || !IsPlainByte(static_cast<char>(c.unicode()))) {
                return std::nullopt;
            }
            utf8 += static_cast<char>(c.unicode());
            continue;
        }
        if (i + 2 >= encoded.size()) {
            return std::nullopt;
        }
        const int high = HexDigitValue(encoded[i + 1]);
        const int low = HexDigitValue(encoded[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        utf8 += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return QString::fromUtf8(utf8);
}

/// The name under which a key or value is stored: the same for every letter case.
QString StorageName(const QString& name)
{
    return EncodeName(name.toCaseFolded());
}

QString SectionOf(const QStringList& names, qsizetype count)
{
    QString section = kRootSection;
    for (qsizetype i = 0; i < count; ++i) {
        section += QLatin1Char('.') + StorageName(names[i]);
    }
    return section;
}

QString SectionOf(const RegistryPath& key)
{
    return SectionOf(key.Names(), key.Names().size());
}

QString Entry(const QString& section, const QString& entry)
{
    return section + QLatin1Char('/') + entry;
}

QString ValueEntry(const QString& section, const QString& valueName)
{
    return Entry(section, valueName.isEmpty() ? kDefaultValueEntry : StorageName(valueName));
}

bool CaseInsensitiveLess(const QString& a, const QString& b)
{
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
}

struct StoredValue {
    QString spelling;
    RegistryValue value;
};

QString FormatStoredValue(const QString& spelling, const RegistryValue& value)
{
    QString kind;
    QString data;
    if (const auto* text = std::get_if<QString>(&value)) {
        kind = kStringKind;
        data = *text;
    } else if (const auto* number = std::get_if<quint32>(&value)) {
        kind = kDwordKind;
        data = QStringLiteral("%1").arg(*number, 8, 16, QLatin1Char('0'));
    } else {
        kind = kBinaryKind;
        data = QString::fromLatin1(std::get<QByteArray>(value).toHex());
    }
    return kind + QLatin1Char(':') + EncodeName(spelling) + QLatin1Char(':') + data;
}

bool IsLowerHex(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return HexDigitValue(c) >= 0; });
}

std::optional<RegistryValue> ParseData(QStringView kind, QStringView data)
{
    if (kind == kStringKind) {
        return RegistryValue(data.toString());
    }
    if (kind == kDwordKind) {
        if (data.size() != 8 || !IsLowerHex(data)) {
            return std::nullopt;
        }
        return RegistryValue(static_cast<quint32>(data.toUInt(nullptr, 16)));
    }
    if (kind == kBinaryKind) {
        if (data.size() % 2 != 0 || !IsLowerHex(data)) {
            return std::nullopt;
        }
        return RegistryValue(QByteArray::fromHex(data.toLatin1()));
    }
    return std::nullopt;
}

std::optional<StoredValue> ParseStoredValue(const QVariant& stored)
{
    if (stored.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    const QString text = stored.toString();
    const qsizetype kindEnd = text.indexOf(QLatin1Char(':'));
    const qsizetype nameEnd = kindEnd < 0 ? -1 : text.indexOf(QLatin1Char(':'), kindEnd + 1);
    if (nameEnd < 0) {
        return std::nullopt;
    }
    const QStringView view(text);
    const auto spelling = DecodeName(view.sliced(kindEnd + 1, nameEnd - kindEnd - 1));
    auto value = ParseData(view.first(kindEnd), view.sliced(nameEnd + 1));
    if (!spelling || !value) {
        return std::nullopt;
    }
    return StoredValue{*spelling, std::move(*value)};
}

bool HasKey(const QSettings& settings, const QString& section)
{
    return section == kRootSection || settings.contains(Entry(section, kKeyEntry));
}

/// The sections of `section` and of every key below it.
QStringList SubtreeSections(const QSettings& settings, const QString& section)
{
    const QString prefix = section + QLatin1Char('.');
    QStringList sections;
    for (const QString& group : settings.childGroups()) {
        if (group == section || group.startsWith(prefix)) {
            sections.append(group);
        }
    }
    return sections;
}

/// Writes the spelling entry of `key` and of every key above it, keeping spellings already
/// there. Rewriting the existing ones restores a parent that another process deleted meanwhile.
/// Returns whether `key` itself was missing.
bool WriteKeyEntries(QSettings& settings, const RegistryPath& key)
{
    bool missing = false;
    const QStringList& names = key.Names();
    for (qsizetype i = 1; i <= names.size(); ++i) {
        const QString entry = Entry(SectionOf(names, i), kKeyEntry);
        const QVariant existing = settings.value(entry);
        missing = !existing.isValid();
        const bool keep = !missing && existing.typeId() == QMetaType::QString &&
                          DecodeName(existing.toString()).has_value();
        settings.setValue(entry, keep ? existing.toString() : EncodeName(names[i - 1]));
    }
    return missing;
}

} // namespace

RegistryPath RegistryPath::Parse(QStringView path)
{
    RegistryPath parsed;
    if (!path.isEmpty()) {
        for (const QStringView name : path.split(QLatin1Char('\\'))) {
            parsed.m_names.append(name.toString());
        }
    }
    return parsed;
}

RegistryPath RegistryPath::Child(const QString& name) const
{
    RegistryPath child = *this;
    child.m_names.append(name);
    return child;
}

RegistryPath RegistryPath::Parent() const
{
    RegistryPath parent = *this;
    if (!parent.m_names.isEmpty()) {
        parent.m_names.removeLast();
    }
    return parent;
}

bool RegistryPath::IsValid() const
{
    return std::none_of(m_names.begin(), m_names.end(),
                        [](const QString& name) { return name.isEmpty(); });
}

QString RegistryPath::Name() const
{
    return m_names.isEmpty() ? QString() : m_names.last();
}

QString RegistryPath::ToString() const
{
    return m_names.join(QLatin1Char('\\'));
}

RegistryStore::RegistryStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

QString RegistryStore::DefaultUserFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quillbrook/HourloomKQ.ini");
}

bool RegistryStore::Fail(RegistryError error) const
{
    m_lastError = error;
    return false;
}

bool RegistryStore::Succeed() const
{
    m_lastError = RegistryError::None;
    return true;
}

bool RegistryStore::Loaded(const QSettings& settings) const
{
    switch (settings.status()) {
    case QSettings::NoError:
        return true;
    case QSettings::AccessError:
        return Fail(RegistryError::AccessDenied);
    case QSettings::FormatError:
        return Fail(RegistryError::Corrupt);
    }
    return Fail(RegistryError::Corrupt);
}

bool RegistryStore::Writable() const
{
    const QFileInfo file(m_filePath);
    const QString folder = file.absolutePath();
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder)) {
        return Fail(RegistryError::AccessDenied);
    }
    // The lock file and the replacement file are made beside the file.
    if (!QFileInfo(folder).isWritable()) {
        return Fail(RegistryError::AccessDenied);
    }
    if (file.exists()) {
        QFile existing(m_filePath);
        if (!file.isFile() || !existing.open(QIODevice::ReadWrite)) {
            return Fail(RegistryError::AccessDenied);
        }
    }
    return true;
}

bool RegistryStore::Commit(QSettings& settings)
{
    settings.sync();
    return Loaded(settings) && Succeed();
}

bool RegistryStore::KeyExists(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    return HasKey(settings, SectionOf(key)) ? Succeed() : Fail(RegistryError::NotFound);
}

bool RegistryStore::CreateKey(const RegistryPath& key, bool* created)
{
    if (created) {
        *created = false;
    }
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    const bool exists = [&] {
        for (qsizetype i = 1; i <= key.Names().size(); ++i) {
            if (!HasKey(settings, SectionOf(key.Names(), i))) {
                return false;
            }
        }
        return true;
    }();
    if (exists) {
        return Succeed();
    }
    if (!Writable()) {
        return false;
    }
    const bool missing = WriteKeyEntries(settings, key);
    if (!Commit(settings)) {
        return false;
    }
    if (created) {
        *created = missing;
    }
    return true;
}

bool RegistryStore::DeleteKey(const RegistryPath& key)
{
    if (!key.IsValid() || key.IsRoot()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    const QString section = SectionOf(key);
    if (!HasKey(settings, section)) {
        return Fail(RegistryError::NotFound);
    }
    if (!Writable()) {
        return false;
    }
    for (const QString& group : SubtreeSections(settings, section)) {
        settings.remove(group);
    }
    return Commit(settings);
}

bool RegistryStore::RenameKey(const RegistryPath& key, const QString& newName)
{
    if (!key.IsValid() || key.IsRoot() || newName.isEmpty()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    const QString section = SectionOf(key);
    const QString target = SectionOf(key.Parent().Child(newName));
    if (!HasKey(settings, section)) {
        return Fail(RegistryError::NotFound);
    }
    if (target != section && HasKey(settings, target)) {
        return Fail(RegistryError::AlreadyExists);
    }
    if (!Writable()) {
        return false;
    }
    if (target != section) {
        for (const QString& group : SubtreeSections(settings, section)) {
            const QString moved = target + group.mid(section.size());
            settings.beginGroup(group);
            const QStringList entries = settings.childKeys();
            settings.endGroup();
            for (const QString& entry : entries) {
                settings.setValue(Entry(moved, entry), settings.value(Entry(group, entry)));
            }
            settings.remove(group);
        }
    }
    settings.setValue(Entry(target, kKeyEntry), EncodeName(newName));
    return Commit(settings);
}

std::optional<QStringList> RegistryStore::SubkeyNames(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    const QString section = SectionOf(key);
    if (!Loaded(settings)) {
        return std::nullopt;
    }
    if (!HasKey(settings, section)) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    const QString prefix = section + QLatin1Char('.');
    QStringList names;
    for (const QString& group : settings.childGroups()) {
        if (!group.startsWith(prefix) || group.indexOf(QLatin1Char('.'), prefix.size()) >= 0) {
            continue;
        }
        const QVariant spelling = settings.value(Entry(group, kKeyEntry));
        if (!spelling.isValid()) {
            continue; // left behind by a deletion in another process: not a key
        }
        const auto name = DecodeName(spelling.toString());
        const auto fallback = DecodeName(QStringView(group).sliced(prefix.size()));
        names.append(name ? *name : fallback.value_or(group.sliced(prefix.size())));
    }
    std::sort(names.begin(), names.end(), CaseInsensitiveLess);
    Succeed();
    return names;
}

std::optional<QStringList> RegistryStore::ValueNames(const RegistryPath& key) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    const QString section = SectionOf(key);
    if (!Loaded(settings)) {
        return std::nullopt;
    }
    if (!HasKey(settings, section)) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    settings.beginGroup(section);
    QStringList names;
    for (const QString& entry : settings.childKeys()) {
        if (entry == kKeyEntry) {
            continue;
        }
        if (const auto stored = ParseStoredValue(settings.value(entry))) {
            names.append(stored->spelling);
        } else if (entry == kDefaultValueEntry) {
            names.append(QString());
        } else {
            names.append(DecodeName(entry).value_or(entry));
        }
    }
    std::sort(names.begin(), names.end(), CaseInsensitiveLess);
    Succeed();
    return names;
}

bool RegistryStore::ValueExists(const RegistryPath& key, const QString& name) const
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    return settings.contains(ValueEntry(SectionOf(key), name)) ? Succeed()
                                                               : Fail(RegistryError::NotFound);
}

std::optional<RegistryValue> RegistryStore::ReadValue(const RegistryPath& key,
                                                      const QString& name) const
{
    if (!key.IsValid()) {
        Fail(RegistryError::InvalidName);
        return std::nullopt;
    }
    const QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return std::nullopt;
    }
    const QVariant stored = settings.value(ValueEntry(SectionOf(key), name));
    if (!stored.isValid()) {
        Fail(RegistryError::NotFound);
        return std::nullopt;
    }
    auto parsed = ParseStoredValue(stored);
    if (!parsed) {
        Fail(RegistryError::Corrupt);
        return std::nullopt;
    }
    Succeed();
    return std::move(parsed->value);
}

template <typename T>
std::optional<T> RegistryStore::ReadTyped(const RegistryPath& key, const QString& name) const
{
    auto value = ReadValue(key, name);
    if (!value) {
        return std::nullopt;
    }
    if (auto* typed = std::get_if<T>(&*value)) {
        return std::move(*typed);
    }
    Fail(RegistryError::WrongType);
    return std::nullopt;
}

std::optional<QString> RegistryStore::ReadString(const RegistryPath& key, const QString& name) const
{
    return ReadTyped<QString>(key, name);
}

std::optional<quint32> RegistryStore::ReadDword(const RegistryPath& key, const QString& name) const
{
    return ReadTyped<quint32>(key, name);
}

std::optional<QByteArray> RegistryStore::ReadBinary(const RegistryPath& key,
                                                    const QString& name) const
{
    return ReadTyped<QByteArray>(key, name);
}

bool RegistryStore::WriteValue(const RegistryPath& key, const QString& name,
                               const RegistryValue& value)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings) || !Writable()) {
        return false;
    }
    WriteKeyEntries(settings, key);
    const QString entry = ValueEntry(SectionOf(key), name);
    const auto existing = ParseStoredValue(settings.value(entry));
    settings.setValue(entry, FormatStoredValue(existing ? existing->spelling : name, value));
    return Commit(settings);
}

bool RegistryStore::WriteString(const RegistryPath& key, const QString& name, const QString& value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::WriteDword(const RegistryPath& key, const QString& name, quint32 value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::WriteBinary(const RegistryPath& key, const QString& name,
                                const QByteArray& value)
{
    return WriteValue(key, name, RegistryValue(value));
}

bool RegistryStore::DeleteValue(const RegistryPath& key, const QString& name)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings)) {
        return false;
    }
    const QString entry = ValueEntry(SectionOf(key), name);
    if (!settings.contains(entry)) {
        return Fail(RegistryError::NotFound);
    }
    if (!Writable()) {
        return false;
    }
    settings.remove(entry);
    return Commit(settings);
}

bool RegistryStore::ReplaceValues(const RegistryPath& key,
                                  const QList<std::pair<QString, RegistryValue>>& values)
{
    if (!key.IsValid()) {
        return Fail(RegistryError::InvalidName);
    }
    QSettings settings(m_filePath, QSettings::IniFormat);
    if (!Loaded(settings) || !Writable()) {
        return false;
    }
    WriteKeyEntries(settings, key);
    const QString section = SectionOf(key);
    settings.beginGroup(section);
    const QStringList entries = settings.childKeys();
    settings.endGroup();
    for (const QString& entry : entries) {
        if (entry != kKeyEntry) {
            settings.remove(Entry(section, entry));
        }
    }
    for (const auto& [name, value] : values) {
        const QString entry = ValueEntry(section, name);
        const auto earlier = ParseStoredValue(settings.value(entry));
        settings.setValue(entry, FormatStoredValue(earlier ? earlier->spelling : name, value));
    }
    return Commit(settings);
}
