/*
 * Reads and writes the short text files that stand for programs and libraries on the device. A
 * stub has two lines, a fixed first line and a key with a name. ParseDeviceStub is the single
 * judge of what is valid: ReadDeviceStub passes file content to it, and WriteDeviceStub passes it
 * the text it is about to write before it touches the device.
 */
#include "platform/device/device_stub.h"

#include "platform/file_writing.h"
#include "platform/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>

namespace {

constexpr QByteArrayView kMagic = "hourloom-device-stub";
constexpr QByteArrayView kProgramKey = "program=";
constexpr QByteArrayView kLibraryKey = "library=";
constexpr qsizetype kMaxNameLength = 64;

bool IsValidName(QByteArrayView name)
{
    // Letters and digits are compared as ASCII, independent of the locale. With no separators,
    // blanks or line breaks allowed, a name can be neither a path nor a second line.
    return !name.isEmpty() && name.size() <= kMaxNameLength &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '.' || c == '_' || c == '-';
           });
}

} // namespace

std::optional<DeviceStub> ParseDeviceStub(QByteArrayView bytes)
{
    if (bytes.size() > kMaxDeviceStubSize)
        return std::nullopt;
    // Carriage returns become line feeds, so a file with CR LF endings gains empty lines, which
    // the next step removes. Exactly two lines with content must remain.
    QList<QByteArray> lines = bytes.toByteArray().replace('\r', '\n').split('\n');
    lines.removeIf([](const QByteArray& line) { return line.trimmed().isEmpty(); });
    if (lines.size() != 2 || lines[0].trimmed() != kMagic)
        return std::nullopt;
    const QByteArray entry = lines[1].trimmed();
    DeviceStub stub;
    QByteArrayView name;
    if (entry.startsWith(kProgramKey)) {
        name = QByteArrayView(entry).sliced(kProgramKey.size());
    } else if (entry.startsWith(kLibraryKey)) {
        stub.kind = DeviceStubKind::Library;
        name = QByteArrayView(entry).sliced(kLibraryKey.size());
    } else {
        return std::nullopt;
    }
    if (!IsValidName(name))
        return std::nullopt;
    stub.name = QString::fromLatin1(name);
    return stub;
}

QByteArray FormatDeviceStub(const DeviceStub& stub)
{
    const QByteArrayView key = stub.kind == DeviceStubKind::Program ? kProgramKey : kLibraryKey;
    return kMagic.toByteArray() + '\n' + key.toByteArray() + stub.name.toLatin1() + '\n';
}

std::optional<DeviceStub> ReadDeviceStub(const QString& hostPath)
{
    const QFileInfo info(hostPath);
    if (!info.isFile() || info.size() > kMaxDeviceStubSize)
        return std::nullopt;
    QFile file(hostPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Reads one byte more than the limit, so a file that grew after the size check is refused by
    // the parser instead of being cut short and accepted.
    return ParseDeviceStub(file.read(kMaxDeviceStubSize + 1));
}

bool WriteDeviceStub(const Device& device, QStringView devicePath, const DeviceStub& stub,
                     QString& error)
{
    // Parsing the formatted text again catches every bad name. A character outside Latin-1 is
    // replaced when formatted and no longer passes the name check, and a line break in the name
    // would add a third line.
    if (!ParseDeviceStub(FormatDeviceStub(stub))) {
        error = QStringLiteral("\"%1\" is not a valid name for a stub.").arg(stub.name);
        return false;
    }
    DevicePathError pathError = DevicePathError::None;
    const auto path = device.MapPath(devicePath, pathError);
    if (!path) {
        error = DescribeDevicePathError(pathError);
        return false;
    }
    // Made only after the path has been mapped, so a refused path leaves no folders behind.
    if (!MakePrivateFolder(QFileInfo(path->host).path())) {
        error = QStringLiteral("%1 cannot be written on the device: its folder cannot be made.")
                    .arg(path->device);
        return false;
    }
    QString problem;
    if (!ReplaceFileWhole(path->host, FormatDeviceStub(stub), problem, 0644)) {
        error =
            QStringLiteral("%1 cannot be written on the device (%2).").arg(path->device, problem);
        return false;
    }
    return true;
}
