// The handheld program's start with 10,000 time records on its device beside the document load
// of the same records, and a switch start ("-syncend" handed to a running program) beside that
// start, all in one run.
//
// Both starts run the program's own start-up in this process, as its main runs it on the
// offscreen platform: the resource library, the device, the single instance, the install check,
// the database, the configuration, the main window shown with its records and the end-of-sync
// notification, up to the first shown window; the switch start up to the running program's
// acknowledgement. Neither includes the process's own start (loading the program and Qt), which
// both would have alike. The running program the switch start hands to is the built program in
// a child process on a second device with the same records. The bench runs from the handheld
// program's folder so that its starts load that program's resource library.

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/records/data_source_mixin.h"
#include "handheld/handheld_app.h"
#include "handheld/handheld_startup.h"
#include "platform/device/device_notifications.h"
#include "platform/device/device_process.h"
#include "platform/device/device_stub.h"
#include "platform/device/factory_device.h"
#include "platform/device/install_location.h"
#include "platform/instance_channel.h"
#include "shell/frame/main_frame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

using benchsupport::MillisecondsOf;
using benchsupport::TimesAgainstBaseline;

constexpr int kStartRecords = 10000;
const QString kInstallFolder = QStringLiteral("\\Program Files\\Hourloom");
const QString kProgram = QStringLiteral("\\Program Files\\Hourloom\\Hourloom.exe");

[[noreturn]] void Fail(const QString& why)
{
    std::fprintf(stderr, "%s\n", qPrintable(why));
    std::abort();
}

/// A factory device with the program installed in kInstallFolder, as the installer leaves it.
Device MakeInstalledDevice(const QString& root)
{
    QString error;
    std::optional<Device> device = CreateFactoryDevice(root, Device::DefaultName(), error);
    if (!device ||
        !WriteDeviceStub(*device, kProgram,
                         DeviceStub{DeviceStubKind::Program, QStringLiteral("HourloomCE")},
                         error) ||
        !device->Hive(DeviceHive::LocalMachine)
             .WriteString(RegistryPath::Parse(kInstallLocationKeyPath),
                          QString::fromUtf16(kInstallLocationValueName), kInstallFolder))
        Fail(QStringLiteral("no device: ") + error);
    return *device;
}

bool HasSyncEndNotification(const Device& device)
{
    if (const auto list = DeviceNotifications(device).List()) {
        for (const DeviceNotification& notification : list->notifications) {
            if (notification.arguments == QString::fromUtf16(kSyncEndCommandLine))
                return true;
        }
    }
    return false;
}

QString DatabaseFile(const Device& device)
{
    DevicePathError error = DevicePathError::None;
    return device.MapPath(kInstallFolder, error)->host + QStringLiteral("/hourloom.cdb");
}

/// Two installed devices with the same kStartRecords time records: one the starts are measured
/// on, and one where the built program keeps running for the switch starts.
struct Devices {
    Devices();
    ~Devices();

    QTemporaryDir dir;
    std::optional<Device> measured;
    std::optional<Device> running;
    QProcess runningProgram;
};

Devices::Devices()
{
    measured = MakeInstalledDevice(dir.filePath(QStringLiteral("measured")));
    running = MakeInstalledDevice(dir.filePath(QStringLiteral("running")));
    {
        CVOSrcMgr manager;
        QString message;
        if (!OpenDeviceDataSource(manager, *measured, kInstallFolder, message))
            Fail(QStringLiteral("no device database: ") + message);
        benchsupport::FillTimeRecords(manager, kStartRecords);
    }
    if (!QFile::copy(DatabaseFile(*measured), DatabaseFile(*running)))
        Fail(QStringLiteral("the database was not copied"));

    DeviceProcess launcher(*running, QStringLiteral(HOURLOOM_HOST_PROGRAMS));
    if (!launcher.Start(runningProgram, kProgram, {}))
        Fail(launcher.ErrorText());
    // The program registers its notification once its window shows; reading the hive leaves
    // its single-instance lock alone.
    const QDeadlineTimer deadline(30000);
    while (!HasSyncEndNotification(*running)) {
        if (deadline.hasExpired() || runningProgram.state() == QProcess::NotRunning)
            Fail(QStringLiteral("the running program did not come up: ") +
                 QString::fromLocal8Bit(runningProgram.readAllStandardError()));
        QThread::msleep(20);
    }
}

Devices::~Devices()
{
    // The running program closes through its own Exit command.
    InstanceChannel::ForDevice(running->Id())->Send(InstanceRequest::Exit);
    if (!runningProgram.waitForFinished(15000))
        runningProgram.kill();
    runningProgram.waitForFinished(5000);
}

/// Points the program's start at `device`, as the device starts the program.
void StartOn(const Device& device)
{
    qputenv(kDeviceRootVariable, QFile::encodeName(device.Root()));
    qputenv(kDeviceModuleVariable, kProgram.toUtf8());
}

/// A normal start on `device` up to its first shown window; the program, which the caller ends.
std::unique_ptr<HandheldApp> NormalStart(const Device& device, double& milliseconds)
{
    StartOn(device);
    std::unique_ptr<HandheldApp> app;
    milliseconds = MillisecondsOf([&] {
        app = std::make_unique<HandheldApp>();
        if (app->Start({QStringLiteral("HourloomCE")}))
            Fail(QStringLiteral("the start ended before its window"));
        // The window laid out and painted once.
        QCoreApplication::processEvents();
    });
    if (!app->Frame() || !app->Frame()->isVisible() ||
        app->Document()->GetCache().GetCount() != kStartRecords)
        Fail(QStringLiteral("the start did not load the device's records"));
    return app;
}

/// The document load of the device's records through a manager of its own, as the start's
/// document loads them.
double DocumentLoad(const Device& device)
{
    CVOSrcMgr manager;
    QString message;
    if (!OpenDeviceDataSource(manager, device, kInstallFolder, message))
        Fail(QStringLiteral("no device database: ") + message);
    SetAppDataSrcMgr(&manager);
    double milliseconds = 0;
    {
        CHourloomDoc doc;
        UnivDataRefCol ids;
        milliseconds = MillisecondsOf([&] { ids = benchsupport::LoadActiveTimeRecords(doc); });
        if (ids.size() != kStartRecords)
            Fail(QStringLiteral("the document did not load the device's records"));
    }
    SetAppDataSrcMgr(nullptr);
    return milliseconds;
}

void BM_HandheldStartAgainstDocumentLoad(benchmark::State& state)
{
    Devices devices;
    TimesAgainstBaseline starts;
    TimesAgainstBaseline switchStarts;
    // One round of both paths before the measured ones, so that every measured round finds the
    // database, the program's texts and its settings warm: the first load reads the records
    // cold, and the first start is the device's first one, which writes its settings.
    {
        double unmeasured = 0;
        DocumentLoad(*devices.measured);
        NormalStart(*devices.measured, unmeasured).reset();
    }
    for (auto _ : state) {
        const double load = DocumentLoad(*devices.measured);
        double start = 0;
        NormalStart(*devices.measured, start).reset();
        starts.Add(start, load);

        StartOn(*devices.running);
        const double switchStart = MillisecondsOf([] {
            HandheldApp app;
            if (app.Start({QStringLiteral("HourloomCE"), QStringLiteral("-syncend")}) != 0)
                Fail(QStringLiteral("the switch start did not end"));
        });
        switchStarts.Add(switchStart, start);
        state.SetIterationTime(start / 1000);
        // The running program's reload after the switch is over before the next round.
        QThread::msleep(500);
    }
    if (devices.runningProgram.state() != QProcess::Running)
        Fail(QStringLiteral("the running program ended"));
    starts.Report(state, "start", "document_load", 2.0);
    switchStarts.Report(state, "switch_start", "start", 0.1);
}

BENCHMARK(BM_HandheldStartAgainstDocumentLoad)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(7);

} // namespace

int main(int argc, char** argv)
{
    // The program's single instance on each device lives in a private runtime folder of this
    // run, so the measured starts meet no other program.
    QTemporaryDir runtime;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    const benchsupport::HandheldVariant handheld;
    return benchsupport::RunBenchmarks(argc, argv, true);
}
