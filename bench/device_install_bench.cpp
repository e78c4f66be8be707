// Installing a package onto a device that does not have it yet (hl-ceappmgr's install: the
// setup library's hooks around a staged copy, the install record and the registrations)
// beside a raw copy of the same files into the same device folder, made as lasting as the
// install makes them (each file and the folder forced to the disk). Two packages: the handheld
// package as it is (its program stub), and one with the handheld program's host files, the size a
// program package really has.

#include "install/app_manager.h"
#include "install/ce_package.h"
#include "platform/device/factory_device.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kProgramFolder = QStringLiteral(HOURLOOM_PROGRAM_FOLDER);

/// A connected factory device and a package of `files` (host paths) in a scratch folder.
struct Scene {
    explicit Scene(const QStringList& files);

    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/hourloom-install-bench-XXXXXX")};
    std::optional<Device> device;
    CePackage package;
};

Scene::Scene(const QStringList& files)
{
    QString error;
    device = CreateFactoryDevice(root.filePath(QStringLiteral("device")), QStringLiteral("Bench"),
                                 error);
    DeviceError deviceError = DeviceError::None;
    if (!device || !device->SetConnected(true, deviceError))
        std::abort();
    const QString source = root.filePath(QStringLiteral("package"));
    QDir().mkpath(source);
    QStringList names;
    for (const QString& file : files) {
        names.append(QFileInfo(file).fileName());
        if (!QFile::copy(file, QDir(source).filePath(names.back())))
            std::abort();
    }
    QFile ini(QDir(source).filePath(QStringLiteral("cedeviceinstall.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        std::abort();
    ini.write("[Package]\nName=Hourloom\nSetupLibrary=ZBHLMKQSetupDLL\n"
              "InstallFolder=\\Program Files\\Hourloom\nFiles=" +
              names.join(u',').toUtf8() + "\n");
    ini.close();
    const std::optional<CePackage> read = ReadCePackage(ini.fileName(), error);
    if (!read)
        std::abort();
    package = *read;
}

QStringList StubPackage()
{
    return {kProgramFolder + QStringLiteral("/handheld/package/Hourloom.exe")};
}

QStringList ProgramSizedPackage()
{
    QStringList files = StubPackage();
    for (const char* name :
         {"HourloomCE", "ZBAfxRes_Eng.so", "libRowmill.so.8", "libHashwell.so.8"})
        files.append(kProgramFolder + QStringLiteral("/handheld/") + QLatin1String(name));
    return files;
}

/// The device as before the first install: no install folder and no install record.
void Clear(Scene& scene)
{
    DevicePathError error = DevicePathError::None;
    QDir(scene.device->MapPath(QStringLiteral("\\Program Files\\Hourloom"), error)->host)
        .removeRecursively();
    scene.device->Hive(DeviceHive::LocalMachine)
        .DeleteKey(RegistryPath::Parse(u"Software\\Quillbrook"));
}

qint64 Bytes(const Scene& scene)
{
    qint64 total = 0;
    for (const QString& name : scene.package.files)
        total += QFileInfo(QDir(scene.package.sourceFolder).filePath(name)).size();
    return total;
}

void Install(benchmark::State& state, Scene& scene)
{
    AppManagerContext context;
    context.programFolder = kProgramFolder;
    context.show = [](const QString&, const QString& text) {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        std::abort();
    };
    for (auto _ : state) {
        state.PauseTiming();
        Clear(scene);
        state.ResumeTiming();
        if (!InstallPackage(scene.package, *scene.device, context))
            std::abort();
    }
    state.SetBytesProcessed(state.iterations() * Bytes(scene));
}

/// Copies `from` to `to` with the system's calls alone and forces the copy to the disk.
void CopyAndSync(const QByteArray& from, const QByteArray& to)
{
    const int source = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    const int target = ::open(to.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (source < 0 || target < 0)
        std::abort();
    char buffer[64 * 1024];
    for (ssize_t read = 0; (read = ::read(source, buffer, sizeof buffer)) != 0;) {
        if (read < 0 || ::write(target, buffer, read) != read)
            std::abort();
    }
    if (::fdatasync(target) != 0)
        std::abort();
    ::close(target);
    ::close(source);
}

void SyncFolder(const QByteArray& folder)
{
    const int descriptor = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0 || ::fsync(descriptor) != 0)
        std::abort();
    ::close(descriptor);
}

/// The raw peer does the same lasting work as the install's copy: the folder made, each file
/// copied and forced to the disk, then the folder's new entries forced to the disk.
void RawCopy(benchmark::State& state, Scene& scene)
{
    DevicePathError error = DevicePathError::None;
    const QString target =
        scene.device->MapPath(QStringLiteral("\\Program Files\\Hourloom"), error)->host;
    const QByteArray folder = QFile::encodeName(target);
    const QByteArray parent = QFile::encodeName(QFileInfo(target).path());
    QList<std::pair<QByteArray, QByteArray>> files;
    for (const QString& name : scene.package.files)
        files.append({QFile::encodeName(QDir(scene.package.sourceFolder).filePath(name)),
                      QFile::encodeName(QDir(target).filePath(name))});
    for (auto _ : state) {
        state.PauseTiming();
        Clear(scene);
        state.ResumeTiming();
        if (::mkdir(folder.constData(), 0755) != 0)
            std::abort();
        for (const auto& [from, to] : files)
            CopyAndSync(from, to);
        SyncFolder(folder);
        SyncFolder(parent);
    }
    state.SetBytesProcessed(state.iterations() * Bytes(scene));
}

Scene& StubScene()
{
    static Scene scene(StubPackage());
    return scene;
}

Scene& ProgramSizedScene()
{
    static Scene scene(ProgramSizedPackage());
    return scene;
}

void BM_InstallStubPackage(benchmark::State& state)
{
    Install(state, StubScene());
}
void BM_RawCopyStubPackage(benchmark::State& state)
{
    RawCopy(state, StubScene());
}
void BM_InstallProgramSizedPackage(benchmark::State& state)
{
    Install(state, ProgramSizedScene());
}
void BM_RawCopyProgramSizedPackage(benchmark::State& state)
{
    RawCopy(state, ProgramSizedScene());
}

BENCHMARK(BM_InstallStubPackage);
BENCHMARK(BM_RawCopyStubPackage);
BENCHMARK(BM_InstallProgramSizedPackage);
BENCHMARK(BM_RawCopyProgramSizedPackage);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
