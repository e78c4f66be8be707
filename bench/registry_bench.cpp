// The registry file: a full save of the configuration through the registry layer beside one
// QSettings write-and-sync of the same keys on a copy of the same file, at three file sizes
// (a new user's file, a well-used one, a very large one), and reads of an unchanged file beside
// QSettings' reads of its copy; interleaved pair by pair, the save's ratio printed with its goal.

#include "bench/bench_support.h"
#include "core/config/app_config.h"
#include "core/values/resource_strings.h"
#include "platform/ini_document.h"
#include "platform/registry_profile.h"
#include "platform/resource_library.h"
#include "resources/string_ids.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include <sys/stat.h>

namespace {

const QString kRegistryKey = QStringLiteral("Quillbrook\\HourloomKQ");
const QString kConfigSection = QStringLiteral("root.software.quillbrook.hourloomkq");

QString ConfigKeyPath()
{
    return GetResString(ids::IDS_SOFTWARE_QUILLBROOK_HOURLOOMKQ_RUNTIMECFG821_21456);
}

/// A settings file of about `size` bytes: the configuration of a first run, then saved
/// searches and report definitions as filler.
QString MakeSettingsFile(const QTemporaryDir& folder, qint64 size)
{
    const QString path = folder.filePath(QStringLiteral("HourloomKQ.ini"));
    {
        CHLMAppCfg firstRun(RegistryProfile(RegistryStore(path), kRegistryKey), ConfigKeyPath());
    }
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return {};
    for (int n = 0; file.size() < size; ++n) {
        QByteArray section = "\n[" + kConfigSection.toUtf8() + ".runtimecfg821.filler" +
                             QByteArray::number(n) + "]\n_key=Filler" + QByteArray::number(n) +
                             "\n";
        for (int v = 0; v < 10; ++v)
            section += "value" + QByteArray::number(v) + "=sz:Value" + QByteArray::number(v) +
                       ":stored text of a saved search or report definition\n";
        file.write(section);
    }
    return path;
}

/// Every entry the configuration's save writes, as QSettings keys with their texts.
QList<std::pair<QString, QString>> ConfigEntries(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    IniDocument::ParseError error = IniDocument::ParseError::None;
    const auto document = IniDocument::Parse(file.readAll(), {}, error);
    QList<std::pair<QString, QString>> entries;
    for (const QString& section : document->SectionsWithPrefix(kConfigSection)) {
        if (section.contains(QLatin1String("filler")))
            continue;
        for (const QString& entry : document->EntryNames(section)) {
            const auto text = IniDocument::DecodeValue(*document->RawValue(section, entry));
            entries.append({section + u'/' + entry, text.value_or(QString())});
        }
    }
    return entries;
}

/// The QSettings write-and-sync of the same keys on its own copy of the file.
void QSettingsWriteAndSync(const QString& path, const QList<std::pair<QString, QString>>& entries,
                           int round)
{
    QSettings settings(path, QSettings::IniFormat);
    for (const auto& [key, text] : entries)
        settings.setValue(key, text);
    settings.setValue(QStringLiteral("bench/changed"), round);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qFatal("QSettings did not write %s", qPrintable(path));
}

// The highest median ratio to QSettings of a save, which rewrites the file through a rename with
// QSettings' lock, as QSettings does. A read of an unchanged file (a check of the file's time
// stamp, as another program may have written it, and a look-up in the cached tree, which the
// peer does with stat() and QSettings' own cached tree) is shown beside its peer for comparison.
constexpr double kSaveGoal = 2.0;

/// A full save of the configuration against QSettings writing the same keys, one pair per
/// iteration, the order of the two alternating.
void BM_ConfigurationSaveAgainstQSettings(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QTemporaryDir peerFolder;
    const QString path = MakeSettingsFile(folder, state.range(0));
    const QString peerPath = MakeSettingsFile(peerFolder, state.range(0));
    const QList<std::pair<QString, QString>> entries = ConfigEntries(path);
    CHLMAppCfg config(RegistryProfile(RegistryStore(path), kRegistryKey), ConfigKeyPath());
    benchsupport::TimesAgainstBaseline times;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // A changed setting, so that every save rewrites the file.
        config.m_nStartRoundMode = round % 2 != 0 ? 16 : 32;
        bool stored = false;
        double peerMs = 0;
        if (round % 2 != 0)
            peerMs = benchsupport::MillisecondsOf(
                [&] { QSettingsWriteAndSync(peerPath, entries, round); });
        const double saveMs = benchsupport::MillisecondsOf([&] { stored = config.StoreSelf(); });
        if (round % 2 == 0)
            peerMs = benchsupport::MillisecondsOf(
                [&] { QSettingsWriteAndSync(peerPath, entries, round); });
        if (!stored) {
            state.SkipWithError("the configuration was not stored");
            return;
        }
        times.Add(saveMs, peerMs);
        state.SetIterationTime(saveMs / 1000);
    }
    state.counters["file_kb"] = static_cast<double>(QFile(path).size()) / 1024.0;
    state.counters["keys"] = static_cast<double>(entries.size());
    times.Report(state, "save", "qsettings", kSaveGoal);
}

/// Reads of one value from a file that has not changed, against a stat() of the file with
/// QSettings reading the same value from its cached copy; each side reads kReads times per
/// iteration.
void BM_ReadOfAnUnchangedFileAgainstQSettings(benchmark::State& state)
{
    constexpr int kReads = 10000;
    const QTemporaryDir folder;
    const QString path = MakeSettingsFile(folder, state.range(0));
    // A file last written a while ago: one just written is compared with the disk at each
    // read until its time stamp can no longer hide a change.
    QFile file(path);
    file.open(QIODevice::ReadWrite);
    file.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                     QFileDevice::FileModificationTime);
    file.close();
    const RegistryProfile profile(RegistryStore(path), kRegistryKey);
    const QString section = QStringLiteral("CoreRuntime");
    const QString entry = QStringLiteral("VirtualCfgObj0027");
    const int expected = profile.GetProfileInt(section, entry, -1);
    const QSettings settings(path, QSettings::IniFormat);
    const QString peerKey = ConfigEntries(path).front().first;
    const QByteArray encodedPath = QFile::encodeName(path);
    benchsupport::TimesAgainstBaseline times;
    for (auto _ : state) {
        int read = 0;
        const double readMs = benchsupport::MillisecondsOf([&] {
            for (int n = 0; n < kReads; ++n)
                read = profile.GetProfileInt(section, entry, -1);
        });
        QVariant peerValue;
        int statFailures = 0;
        const double peerMs = benchsupport::MillisecondsOf([&] {
            for (int n = 0; n < kReads; ++n) {
                struct stat info {};
                statFailures += stat(encodedPath.constData(), &info) != 0 ? 1 : 0;
                peerValue = settings.value(peerKey);
            }
        });
        if (read != expected || !peerValue.isValid() || statFailures != 0) {
            state.SkipWithError("a read missed its value");
            return;
        }
        times.Add(readMs, peerMs);
        state.SetIterationTime(readMs / 1000);
    }
    times.Report(state, "read", "qsettings");
}

#define FILE_SIZES Arg(15'000)->Arg(277'000)->Arg(4'200'000)

BENCHMARK(BM_ConfigurationSaveAgainstQSettings)
    ->FILE_SIZES->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);
BENCHMARK(BM_ReadOfAnUnchangedFileAgainstQSettings)
    ->FILE_SIZES->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(9);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
