// Installing a package onto a device that does not have it yet (hl-ceappmgr's install: the
// setup library's hooks around a staged copy, the install record and the registrations)
// beside a raw copy of the same files into the same device folder. Two packages: the handheld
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

void RawCopy(benchmark::State& state, Scene& scene)
{
    DevicePathError error = DevicePathError::None;
    const QString target =
        scene.device->MapPath(QStringLiteral("\\Program Files\\Hourloom"), error)->host;
    for (auto _ : state) {
        state.PauseTiming();
        Clear(scene);
        state.ResumeTiming();
        QDir().mkpath(target);
        for (const QString& name : scene.package.files) {
            if (!QFile::copy(QDir(scene.package.sourceFolder).filePath(name),
                             QDir(target).filePath(name)))
                std::abort();
        }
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
