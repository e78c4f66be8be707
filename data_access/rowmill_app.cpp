#include "data_access/rowmill_app.h"

#include "platform/resource_library.h"
#include "resources/resource_module.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <dlfcn.h>
#include <unordered_map>

namespace {

/// The folder of the shared library that holds this code.
QString libraryFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&RowmillString), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

/// Node-based, so a cached text never moves once it is stored.
struct StringCache {
    std::unordered_map<quint32, QString> texts;
    int loads = 0;
};

StringCache& stringCache()
{
    static StringCache cache;
    return cache;
}

} // namespace

CRowmillApp::CRowmillApp()
    : m_resources(std::make_unique<ResourceLibrary>())
{
    // The cache is made first so that it outlives this object, whose exit empties it.
    stringCache();
    // A library cannot refuse to load on Linux; the failure is reported once and every text of
    // the library is then empty.
    if (!InitInstance()) {
        qCritical("Rowmill: %s", qPrintable(m_loadError));
    }
}

CRowmillApp::~CRowmillApp()
{
    ExitInstance();
}

bool CRowmillApp::InitInstance()
{
    const QString own = libraryFolder();
    if (!own.isEmpty() && m_resources->Load(own)) {
        m_loadError.clear();
        return true;
    }
    const QString first = m_resources->ErrorString();
    // Before the application object exists, the program's folder is not known to Qt; the
    // default of Load() then falls back to the working folder, which is no better.
    if (QCoreApplication::instance() && m_resources->Load()) {
        m_loadError.clear();
        return true;
    }
    m_loadError = first;
    return false;
}

int CRowmillApp::ExitInstance()
{
    stringCache().texts.clear();
    m_resources->Unload();
    return 0;
}

const ResourceModule* CRowmillApp::Module() const
{
    return m_resources->Module();
}

CRowmillApp& CRowmillApp::Instance()
{
    static CRowmillApp app;
    return app;
}

namespace {
/// Made when the library is loaded, destroyed when it is unloaded.
[[maybe_unused]] const CRowmillApp& theApp = CRowmillApp::Instance();
} // namespace

const QString& RowmillString(quint32 id)
{
    StringCache& cache = stringCache();
    if (const auto it = cache.texts.find(id); it != cache.texts.end()) {
        return it->second;
    }
    const ResourceModule* module = CRowmillApp::Instance().Module();
    QString text = module ? module->LoadString(static_cast<int>(id)) : QString();
    ++cache.loads;
    return cache.texts.emplace(id, std::move(text)).first->second;
}

int RowmillStringLoadCount()
{
    return stringCache().loads;
}
