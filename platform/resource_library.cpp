#include "platform/resource_library.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

ResourceLibrary::~ResourceLibrary()
{
    Unload();
}

bool ResourceLibrary::Load(const QString& folder)
{
    Unload();
    const QString dir = folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
    // Only ever the library in the program's own folder, by absolute path: never a library
    // found through a search path. The system counts each load, so every reference is freed
    // on its own.
    const QString path =
        QDir(dir).absoluteFilePath(QString::fromLatin1(kResourceLibraryName) + ".so");
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        m_error = QString::fromLocal8Bit(dlerror());
        return false;
    }
    const auto entry = reinterpret_cast<ResourceModuleEntry>(dlsym(handle, kResourceModuleEntry));
    const ResourceModule* module = entry ? entry() : nullptr;
    if (!module) {
        m_error = QStringLiteral("%1: no resource module").arg(path);
        dlclose(handle);
        return false;
    }
    m_handle = handle;
    m_module = module;
    m_error.clear();
    return true;
}

void ResourceLibrary::Unload()
{
    if (m_handle) {
        dlclose(m_handle);
        m_handle = nullptr;
    }
    m_module = nullptr;
}
