/*
 * Turns a toolbar's button list into a small byte block and back, and moves that block through the
 * registry. Encoding writes a fixed header and then the command ids alone. Decoding checks the
 * header and the exact length before it reads an id, then looks each id up in the caller's
 * catalogue to regain image, style and text. It is all or nothing: the caller gets a complete
 * arrangement or none.
 */
#include "shell/frame/toolbar_arrangement.h"

#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

#include <QSet>
#include <QtEndian>

namespace {

constexpr char kMagic[4] = {'H', 'L', 'T', 'B'};
constexpr quint16 kVersion = 1;
constexpr qsizetype kHeaderSize = 8;
constexpr qsizetype kEntrySize = 4;
/// More buttons than any toolbar resource has: a larger count is damage.
constexpr quint16 kMaxButtons = 1024;

void AppendUInt16(QByteArray& data, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    data.append(bytes, 2);
}

void AppendUInt32(QByteArray& data, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    data.append(bytes, 4);
}

// The result points into `catalogue`, so it holds only while that list lives unchanged; null means
// the id is not offered.
const ToolbarButtonInfo* FindCommand(const ToolbarButtons& catalogue, int commandId)
{
    for (const ToolbarButtonInfo& button : catalogue) {
        if (button.commandId == commandId) {
            return &button;
        }
    }
    return nullptr;
}

} // namespace

// Three buttons give 8 + 3 * 4 = 20 bytes; a separator takes an entry like any button, with id 0.
QByteArray EncodeToolbarArrangement(const ToolbarButtons& buttons)
{
    QByteArray data(kMagic, sizeof kMagic);
    AppendUInt16(data, kVersion);
    AppendUInt16(data, static_cast<quint16>(buttons.size()));
    for (const ToolbarButtonInfo& button : buttons) {
        AppendUInt32(data, static_cast<quint32>(button.commandId));
    }
    return data;
}

std::optional<ToolbarButtons> DecodeToolbarArrangement(const QByteArray& data,
                                                       const ToolbarButtons& catalogue)
{
    // The size test comes first and keeps the header reads at offsets 4 and 6 inside the data.
    if (data.size() < kHeaderSize || !data.startsWith(QByteArrayView(kMagic, sizeof kMagic))) {
        return std::nullopt;
    }
    const char* bytes = data.constData();
    const quint16 version = qFromLittleEndian<quint16>(bytes + 4);
    const quint16 count = qFromLittleEndian<quint16>(bytes + 6);
    // The length must match exactly, so neither a cut block nor one with trailing bytes passes: a
    // count of 2 needs 16 bytes in all.
    if (version != kVersion || count > kMaxButtons ||
        data.size() - kHeaderSize != qsizetype{count} * kEntrySize) {
        return std::nullopt;
    }
    ToolbarButtons buttons;
    QSet<int> seen;
    for (quint16 i = 0; i < count; ++i) {
        const auto command =
            static_cast<int>(qFromLittleEndian<quint32>(bytes + kHeaderSize + i * kEntrySize));
        // Separators skip the catalogue lookup and the duplicate test, so they may repeat.
        if (command == 0) {
            buttons.append(ToolbarButtonInfo{});
            continue;
        }
        const ToolbarButtonInfo* known = FindCommand(catalogue, command);
        if (!known || seen.contains(command)) {
            return std::nullopt;
        }
        seen.insert(command);
        buttons.append(*known);
    }
    return buttons;
}

std::optional<ToolbarButtons> ReadToolbarArrangement(const RegistryStore& store,
                                                     const RegistryPath& key,
                                                     const QString& valueName,
                                                     const ToolbarButtons& catalogue)
{
    const std::optional<QByteArray> data = store.ReadBinary(key, valueName);
    return data ? DecodeToolbarArrangement(*data, catalogue) : std::nullopt;
}

bool WriteToolbarArrangement(RegistryStore& store, const RegistryPath& key,
                             const QString& valueName, const ToolbarButtons& buttons)
{
    return store.WriteBinary(key, valueName, EncodeToolbarArrangement(buttons));
}

RegistryPath MainToolBarKey()
{
    return RegistryPath::Parse(
        GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_23388));
}

QString ButtonOptionsValueName()
{
    return QStringLiteral("Button Options");
}
