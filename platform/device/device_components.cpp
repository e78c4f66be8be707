/*
 * Ties each component to its library file through one table and follows it through three stages:
 * absent, present and registered. InstallComponent writes a stub into \Windows; RegisterComponent
 * requires that stub and records its device path in the machine hive, so installing comes first.
 * MissingDatabaseProvider then tells which provider components have not got that far. Nothing is
 * remembered between calls: each check goes back to the device's files and hive.
 */
#include "platform/device/device_components.h"

#include "platform/device/device_stub.h"

#include <algorithm>

namespace {

const RegistryPath kComponentsKey = RegistryPath::Parse(u"System\\Components");
const QString kModuleValue = QStringLiteral("Module");

struct ComponentEntry {
    DeviceComponent component;
    const char16_t* fileName;
    bool databaseProvider;
};

// The order of the rows is the order of the lists built from them, so the provider's rows stay
// first. A row's flag alone decides whether MissingDatabaseProvider asks for that component.
constexpr ComponentEntry kComponents[] = {
    {DeviceComponent::AdoCe, u"adoce31.dll", true},
    {DeviceComponent::AdoxCe, u"adoxce31.dll", true},
    {DeviceComponent::DataConversion, u"msdadc.dll", true},
    {DeviceComponent::ErrorLookup, u"msdaer.dll", true},
    {DeviceComponent::StorageProvider, u"msdaosp.dll", true},
    {DeviceComponent::AdoSync, u"adosync.dll", false},
    {DeviceComponent::HtmlView, u"htmlview.dll", false},
};

/// Whether the file at `devicePath` is the stub of `component`.
bool HoldsStubOf(const Device& device, QStringView devicePath, DeviceComponent component)
{
    DevicePathError error = DevicePathError::None;
    const auto path = device.MapPath(devicePath, error);
    const auto stub = path ? ReadDeviceStub(path->host) : std::nullopt;
    // The name inside the stub is looked up, not compared as text, so letter case does not matter.
    // An unknown name yields no component, which equals none.
    return stub && stub->kind == DeviceStubKind::Library && FindComponent(stub->name) == component;
}

} // namespace

QList<DeviceComponent> AllDeviceComponents()
{
    QList<DeviceComponent> components;
    for (const ComponentEntry& entry : kComponents)
        components.append(entry.component);
    return components;
}

QList<DeviceComponent> DatabaseProviderComponents()
{
    QList<DeviceComponent> components;
    for (const ComponentEntry& entry : kComponents) {
        if (entry.databaseProvider)
            components.append(entry.component);
    }
    return components;
}

QString ComponentFileName(DeviceComponent component)
{
    const auto* entry =
        std::find_if(std::begin(kComponents), std::end(kComponents),
                     [component](const auto& e) { return e.component == component; });
    // A value without a row gives an empty name, which ComponentDevicePath would turn into the
    // bare folder "\Windows\"; a new component therefore needs its row.
    return entry == std::end(kComponents) ? QString() : QString::fromUtf16(entry->fileName);
}

std::optional<DeviceComponent> FindComponent(QStringView fileName)
{
    for (const ComponentEntry& entry : kComponents) {
        if (fileName.compare(QStringView(entry.fileName), Qt::CaseInsensitive) == 0)
            return entry.component;
    }
    return std::nullopt;
}

QString ComponentDevicePath(DeviceComponent component)
{
    return QStringLiteral("\\Windows\\") + ComponentFileName(component);
}

bool InstallComponent(const Device& device, DeviceComponent component, QString& error)
{
    // The stub carries its own file name, which HoldsStubOf later checks to tell one component's
    // stub from another's.
    return WriteDeviceStub(device, ComponentDevicePath(component),
                           DeviceStub{DeviceStubKind::Library, ComponentFileName(component)},
                           error);
}

bool IsComponentPresent(const Device& device, DeviceComponent component)
{
    return HoldsStubOf(device, ComponentDevicePath(component), component);
}

bool RegisterComponent(const Device& device, QStringView fileName, QString& error)
{
    const auto component = FindComponent(fileName);
    if (!component) {
        error = QStringLiteral("%1 is not a library of the device.").arg(fileName);
        return false;
    }
    if (!IsComponentPresent(device, *component)) {
        error = QStringLiteral("%1 is not on the device.").arg(ComponentDevicePath(*component));
        return false;
    }
    RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
    // The key takes the table's spelling, not the caller's: "ADOSYNC.DLL" is registered under
    // System\Components\adosync.dll.
    const RegistryPath key = kComponentsKey.Child(ComponentFileName(*component));
    const QString module = ComponentDevicePath(*component);
    // A value that is missing, different or unreadable does not compare equal, so the code goes on
    // to the write, and a hive that refuses it is reported there.
    if (hive.ReadString(key, kModuleValue) == module)
        return true;
    if (!hive.ReplaceValues(key, {{kModuleValue, RegistryValue(module)}})) {
        error = DescribeHiveError(DeviceHive::LocalMachine, hive);
        return false;
    }
    return true;
}

bool IsComponentRegistered(const Device& device, DeviceComponent component)
{
    const RegistryStore hive = device.Hive(DeviceHive::LocalMachine);
    const auto module =
        hive.ReadString(kComponentsKey.Child(ComponentFileName(component)), kModuleValue);
    // Both halves must hold: a stub without a key does not count, nor does a key whose file has
    // gone or been replaced by another stub.
    return module && HoldsStubOf(device, *module, component);
}

QList<DeviceComponent> MissingDatabaseProvider(const Device& device)
{
    // Starts from the full provider and strikes out what is registered, so a hive that cannot be
    // read leaves all five components in the list.
    QList<DeviceComponent> missing = DatabaseProviderComponents();
    missing.removeIf(
        [&device](DeviceComponent component) { return IsComponentRegistered(device, component); });
    return missing;
}
