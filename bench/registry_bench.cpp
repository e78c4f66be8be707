// The registry file: a full save of the configuration through the registry layer beside one
// QSettings write-and-sync of the same keys on a copy of the same file, at three file sizes
// (a new user's file, a well-used one, a very large one), and reads of an unchanged file.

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

void BM_ConfigurationSave(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString path = MakeSettingsFile(folder, state.range(0));
    CHLMAppCfg config(RegistryProfile(RegistryStore(path), kRegistryKey), ConfigKeyPath());
    int round = 0;
    for (auto _ : state) {
        // A changed setting, so that every save rewrites the file.
        config.m_nStartRoundMode = (++round % 2) != 0 ? 16 : 32;
        if (!config.StoreSelf())
            state.SkipWithError("the configuration was not stored");
    }
    state.counters["file_kb"] = static_cast<double>(QFile(path).size()) / 1024.0;
}

void BM_QSettingsWriteAndSync(benchmark::State& state)
{
    const QTemporaryDir folder;
    const QString path = MakeSettingsFile(folder, state.range(0));
    const QList<std::pair<QString, QString>> entries = ConfigEntries(path);
    int round = 0;
    for (auto _ : state) {
        QSettings settings(path, QSettings::IniFormat);
        for (const auto& [key, text] : entries)
            settings.setValue(key, text);
        settings.setValue(QStringLiteral("bench/changed"), ++round);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            state.SkipWithError("QSettings did not write the file");
    }
    state.counters["keys"] = static_cast<double>(entries.size());
}

void BM_ReadOfAnUnchangedFile(benchmark::State& state)
{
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(profile.GetProfileInt(QStringLiteral("CoreRuntime"),
                                                       QStringLiteral("VirtualCfgObj0027"), -1));
    }
}

#define FILE_SIZES Arg(15'000)->Arg(277'000)->Arg(4'200'000)

BENCHMARK(BM_ConfigurationSave)->FILE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QSettingsWriteAndSync)->FILE_SIZES->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadOfAnUnchangedFile)->FILE_SIZES->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return benchsupport::RunBenchmarks(argc, argv, true);
}
