// Reading and writing the configuration's values, each checked against the registry's limits,
// and the named entries kept below its key.

#include "core/config/app_config.h"

#include "core/config/app_config_parts.h"
#include "core/values/resource_strings.h"
#include "core/widgets/registry_app_profile.h"
#include "platform/text_format.h"
#include "resources/string_ids.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

using namespace app_config_parts;

namespace {

/// The length the size limit applies to: bytes of binary data, characters of a text (not
/// counting the terminator), four bytes of a number.
qsizetype StoredLength(const RegistryValue& value)
{
    // Counted in UCS-4, a character outside the basic plane is one, though QString holds it as two
    // units: a letter followed by an emoji has size() 3 but length 2 here.
    if (const auto* text = std::get_if<QString>(&value)) {
        return static_cast<qsizetype>(text->toUcs4().size());
    }
    if (const auto* bytes = std::get_if<QByteArray>(&value)) {
        return bytes->size();
    }
    return sizeof(quint32);
}

} // namespace

// Reading and writing values.

void CHLMAppCfg::ReportReadFailure(const QString& valueName, RegistryError error)
{
    // Corrupt means that a value was there but could not be used, so it gets its own text and
    // caption. The other errors share the message about a failed query.
    if (error == RegistryError::Corrupt) {
        ShowWarning(FormatText(GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_READ),
                               {m_keyPath, valueName, ErrorCode(error)}),
                    ids::IDS_OPTIONS_ERROR);
    } else {
        ShowWarning(FormatText(GetResString(ids::IDS_HOURLOOM_READREGISTRYKEY_UNABLE_TO_QUERY),
                               {m_keyPath, valueName, ErrorCode(error)}),
                    ids::IDS_HOURLOOM_ERROR_25170);
    }
}

// Takes the key path as an argument, unlike ReportReadFailure, which puts m_keyPath in its
// message.
void CHLMAppCfg::ReportStoreFailure(const QString& keyPath, const QString& valueName,
                                    RegistryError error)
{
    QString text = FormatText(GetResString(ids::IDS_HOURLOOM_WAS_UNABLE_TO_STORE),
                              {keyPath, valueName, ErrorCode(error)});
    // When the settings file itself refused the save, the same message names the file and
    // gives the system's reason, which the error code alone does not tell.
    if (const QString& problem = m_profile.Store().LastWriteProblem(); !problem.isEmpty())
        text += QStringLiteral("\n\n") + SettingsNotSavedText(problem);
    ShowWarning(text, ids::IDS_OPTIONS_ERROR);
}

// The raw read that the number and font reads build on. `blob` is emptied first, so after a false
// return it holds nothing from an earlier call. `report` decides only whether the user sees a
// warning; the result is the same either way.
bool CHLMAppCfg::ReadBinaryAt(const RegistryPath& key, const QString& valueName, QByteArray& blob,
                              bool report)
{
    blob.clear();
    const RegistryStore& store = m_profile.Store();
    const std::optional<QByteArray> value = store.ReadBinary(key, valueName);
    if (!value) {
        if (report) {
            ReportReadFailure(valueName, store.LastError());
        }
        return false;
    }
    // A value that exists but has no bytes counts as a failure too. The store's read succeeded
    // here, so this case has its own message and does not ask for LastError().
    if (value->isEmpty()) {
        if (report) {
            ShowWarning(
                FormatText(GetResString(ids::IDS_HOURLOOM_READREGISTRYKEY_DEVICE_REGISTRY_KEY),
                           {m_keyPath, valueName}),
                ids::IDS_HOURLOOM_ERROR_25170);
        }
        return false;
    }
    blob = *value;
    return true;
}

// An empty text is a successful read, unlike empty binary data in ReadBinaryAt: the caller gets
// true and an empty `value`. False means that the store returned no text at all.
bool CHLMAppCfg::ReadStringAt(const RegistryPath& key, const QString& valueName, QString& value,
                              bool report)
{
    value.clear();
    const RegistryStore& store = m_profile.Store();
    const std::optional<QString> text = store.ReadString(key, valueName);
    if (!text) {
        if (report) {
            ReportReadFailure(valueName, store.LastError());
        }
        return false;
    }
    value = *text;
    return true;
}

// Numbers are kept as binary data, so this goes through ReadBinaryAt and inherits its handling of
// missing and empty values. `value` is assigned only on success, so a caller can preset a default
// and ignore a false return.
bool CHLMAppCfg::ReadIntAt(const RegistryPath& key, const QString& valueName, int& value,
                           bool report)
{
    QByteArray bytes;
    if (!ReadBinaryAt(key, valueName, bytes, report)) {
        return false;
    }
    // Only the lower bound is checked: three bytes are refused, while of six bytes the first four
    // are decoded and the rest ignored.
    if (bytes.size() < static_cast<qsizetype>(sizeof(qint32))) {
        // Too short to hold a number: the value is damaged.
        if (report) {
            ReportReadFailure(valueName, RegistryError::Corrupt);
        }
        return false;
    }
    qint32 number = 0;
    QDataStream in(bytes);
    // QDataStream is big-endian unless told otherwise. The order must match IntBytes, or a stored
    // 1 would come back as 16777216.
    in.setByteOrder(QDataStream::LittleEndian);
    in >> number;
    value = number;
    return true;
}

// Gate for the stores. It shows its warning whatever the caller's `report` flag says, because that
// flag is not passed down to here. Lengths from 1 to kMaxValueLength inclusive pass.
bool CHLMAppCfg::ValidateRegistryKey(const QString& valueName, qsizetype length)
{
    if (length == 0) {
        ShowWarning(
            FormatText(GetResString(ids::IDS_CHLMAPPCFG_VALIDATEREGISTRYKEY_INTERNAL_ERRO_25799),
                       {m_keyPath, valueName}),
            ids::IDS_OPTIONS_ERROR);
        return false;
    }
    if (length > kMaxValueLength) {
        ShowWarning(
            FormatText(GetResString(ids::IDS_CHLMAPPCFG_VALIDATEREGISTRYKEY_INTERNAL_ERRO_25800),
                       {m_keyPath, valueName, kMaxValueLength, static_cast<qint64>(length)}),
            ids::IDS_OPTIONS_ERROR);
        return false;
    }
    return true;
}

// Measures the value by its type before checking it. A number counts as four bytes, so it cannot
// fail as empty; an empty text or empty binary data does.
bool CHLMAppCfg::ValidateValue(const QString& valueName, const RegistryValue& value)
{
    return ValidateRegistryKey(valueName, StoredLength(value));
}

// Common path of the single-value stores, for the configuration key and for the entries below it.
// The check comes before the store is touched, so a refused value leaves the old one in place.
// `report` silences only the message about a failed write, not the one from the check.
bool CHLMAppCfg::StoreAt(const RegistryPath& key, const QString& valueName,
                         const RegistryValue& value, bool report)
{
    if (!ValidateValue(valueName, value)) {
        return false;
    }
    RegistryStore& store = m_profile.Store();
    if (store.WriteValue(key, valueName, value)) {
        return true;
    }
    if (report) {
        ReportStoreFailure(m_keyPath, valueName, store.LastError());
    }
    return false;
}

bool CHLMAppCfg::ReadRegistryKey(const QString& valueName, QByteArray& blob, bool report)
{
    return ReadBinaryAt(m_key, valueName, blob, report);
}

bool CHLMAppCfg::ReadRegistryKey(const QString& valueName, QString& value, bool report)
{
    return ReadStringAt(m_key, valueName, value, report);
}

// The QByteArray becomes the binary alternative of RegistryValue, so its limit is counted in
// bytes; the QString overload below is limited in characters.
bool CHLMAppCfg::StoreRegistryKey(const QString& valueName, const QByteArray& data, bool report)
{
    return StoreAt(m_key, valueName, data, report);
}

bool CHLMAppCfg::StoreRegistryKey(const QString& valueName, const QString& value, bool report)
{
    return StoreAt(m_key, valueName, value, report);
}

// Stored as four bytes of binary data rather than as the number alternative of RegistryValue,
// because ReadIntAt fetches it with ReadBinary. Changing one side alone would break the pair.
bool CHLMAppCfg::StoreRegistryInt(const QString& valueName, int value)
{
    return StoreAt(m_key, valueName, IntBytes(value), true);
}

bool CHLMAppCfg::ReadRegistryInt(const QString& valueName, int& value, bool report)
{
    return ReadIntAt(m_key, valueName, value, report);
}

// `spec` is always overwritten: a missing value, or bytes that FromBytes does not accept, leave a
// default-constructed LogFontSpec. The return value tells the two outcomes apart, and the read
// itself shows no warning.
bool CHLMAppCfg::ReadFontSpec(const QString& valueName, LogFontSpec& spec)
{
    QByteArray bytes;
    const std::optional<LogFontSpec> read =
        ReadRegistryKey(valueName, bytes, false) ? LogFontSpec::FromBytes(bytes) : std::nullopt;
    spec = read.value_or(LogFontSpec{});
    return read.has_value();
}

// Produces the stored form of a number, lowest byte first on every platform: 258 gives the bytes
// 02 01 00 00. ReadIntAt is the inverse.
QByteArray CHLMAppCfg::IntBytes(qint32 value)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out << value;
    return bytes;
}

// Keeps the float's bit pattern instead of converting its value, so fractions survive: 1.0f has
// the bits 0x3F800000 and is stored as 00 00 80 3F. ReadSubkeyFloat reverses this.
QByteArray CHLMAppCfg::FloatBytes(float value)
{
    quint32 bits = 0;
    static_assert(sizeof(bits) == sizeof(value));
    // memcpy is the well-defined way to reinterpret the bits; a pointer cast would break the
    // aliasing rules. The assertion above keeps the two sizes equal.
    std::memcpy(&bits, &value, sizeof(bits));
    return IntBytes(static_cast<qint32>(bits));
}

// Named entries below the configuration key.

RegistryPath CHLMAppCfg::SubkeyPath(const QString& section, const QString& name) const
{
    return m_key.Child(section).Child(name);
}

// `names` is emptied before the store is asked, so a failed call leaves an empty list and not a
// stale one. Failures are told only by the return value.
bool CHLMAppCfg::EnumSubkeys(const QString& section, QStringList& names)
{
    names.clear();
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = m_key.Child(section);
    // The section key is created before it is listed, so a section that has had no entries yet can
    // give an empty list instead of an error. This makes the listing a possible write.
    if (!store.CreateKey(key)) {
        return false;
    }
    const std::optional<QStringList> found = store.SubkeyNames(key);
    if (!found) {
        return false;
    }
    names = *found;
    return true;
}

// Removes an entry only if it has no keys of its own below it. An entry with subkeys, or one whose
// subkeys cannot be listed, is left alone and gives false without a message; only a failed
// deletion is reported.
bool CHLMAppCfg::DeleteSubkey(const QString& section, const QString& name)
{
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = SubkeyPath(section, name);
    const std::optional<QStringList> subkeys = store.SubkeyNames(key);
    if (!subkeys || !subkeys->isEmpty()) {
        return false;
    }
    if (store.DeleteKey(key)) {
        return true;
    }
    ReportSettingsNotSaved(store);
    return false;
}

// Writes the values of an entry in one ReplaceValues call. All of them are checked first, so if
// the third of five is refused, nothing has been written for the first two.
bool CHLMAppCfg::StoreSubkeyEntry(const QString& section, const QString& name,
                                  const QList<SubkeyValue>& values, bool report,
                                  bool keepEmptyTexts)
{
    for (const auto& [valueName, value] : values) {
        const auto* text = std::get_if<QString>(&value);
        // The exemption is for empty texts alone: they skip the check but stay in `values` and go
        // to the store with the others. Empty binary data is still refused, and a text that is too
        // long is too.
        if (keepEmptyTexts && text && text->isEmpty()) {
            continue;
        }
        if (!ValidateValue(valueName, value)) {
            return false;
        }
    }
    RegistryStore& store = m_profile.Store();
    const RegistryPath key = SubkeyPath(section, name);
    if (store.ReplaceValues(key, values)) {
        return true;
    }
    if (report) {
        // The call covers several values, so the message gives section\name in the place of a
        // single value's name.
        ReportStoreFailure(m_keyPath, section + QLatin1Char('\\') + name, store.LastError());
    }
    return false;
}

// Silent on failure: the caller gets false and an empty `blob`, whether the entry is missing or
// its data is empty. The value's name comes from the same string resource that StoreTemplateData
// uses, so the two stay paired.
bool CHLMAppCfg::ReadTemplateData(QByteArray& blob, const QString& section, const QString& name)
{
    return ReadBinaryAt(SubkeyPath(section, name), GetResString(ids::IDS_TEMPLATEDATA), blob,
                        false);
}

bool CHLMAppCfg::StoreTemplateData(const QString& section, const QString& name,
                                   const QByteArray& data)
{
    // A template keeps its record's note whole, so its blob is not held to the length limit
    // of a single setting; only an empty one is refused.
    const QString valueName = GetResString(ids::IDS_TEMPLATEDATA);
    // Passes 0 or 1 in place of the real size: 0 brings up the usual warning about an empty value,
    // and 1 stands for data of any length.
    if (!ValidateRegistryKey(valueName, data.isEmpty() ? 0 : 1)) {
        return false;
    }
    RegistryStore& store = m_profile.Store();
    if (store.ReplaceValues(SubkeyPath(section, name), {{valueName, data}})) {
        return true;
    }
    ReportStoreFailure(m_keyPath, section + QLatin1Char('\\') + name, store.LastError());
    return false;
}

bool CHLMAppCfg::StoreSubkeyBinary(const QString& section, const QString& name,
                                   const QString& valueName, const QByteArray& data, bool report)
{
    return StoreAt(SubkeyPath(section, name), valueName, data, report);
}

bool CHLMAppCfg::StoreSubkeyString(const QString& section, const QString& name,
                                   const QString& valueName, const QString& value, bool report)
{
    return StoreAt(SubkeyPath(section, name), valueName, value, report);
}

// Has no `report` parameter: a failed write is always shown, as in StoreRegistryInt and
// StoreSubkeyFloat.
bool CHLMAppCfg::StoreSubkeyInt(const QString& section, const QString& name,
                                const QString& valueName, int value)
{
    return StoreAt(SubkeyPath(section, name), valueName, IntBytes(value), true);
}

bool CHLMAppCfg::StoreSubkeyFloat(const QString& section, const QString& name,
                                  const QString& valueName, float value)
{
    return StoreAt(SubkeyPath(section, name), valueName, FloatBytes(value), true);
}

bool CHLMAppCfg::ReadSubkeyBinary(const QString& section, const QString& name,
                                  const QString& valueName, QByteArray& blob, bool report)
{
    return ReadBinaryAt(SubkeyPath(section, name), valueName, blob, report);
}

bool CHLMAppCfg::ReadSubkeyString(const QString& section, const QString& name,
                                  const QString& valueName, QString& value, bool report)
{
    return ReadStringAt(SubkeyPath(section, name), valueName, value, report);
}

// `value` keeps what the caller put in it when the read fails, as ReadIntAt assigns it only at the
// end.
bool CHLMAppCfg::ReadSubkeyInt(const QString& section, const QString& name,
                               const QString& valueName, int& value, bool report)
{
    return ReadIntAt(SubkeyPath(section, name), valueName, value, report);
}

// Reads the four bytes as an integer and copies the bits back into a float, undoing FloatBytes.
// Converting the integer instead would turn a stored 1.0f into 1065353216. On failure `value` is
// untouched.
bool CHLMAppCfg::ReadSubkeyFloat(const QString& section, const QString& name,
                                 const QString& valueName, float& value, bool report)
{
    int bits = 0;
    if (!ReadSubkeyInt(section, name, valueName, bits, report)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof(value));
    return true;
}
