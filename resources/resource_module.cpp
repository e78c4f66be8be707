/*
 * Provides the library's single entry point, which hands out one shared object that answers every
 * lookup by id. String lookups go to a table parsed once, when that object is built. Most other
 * lookups search the menus, toolbars, bitmaps and so on of one build, picked at compile time
 * through the build_resources alias, so the class body reads the same for both builds.
 */
#include "resources/resource_module.h"

#include "resources/find_by_id.h"
#include "resources/string_table.h"

#include <QFile>

#ifdef HOURLOOM_HANDHELD
#include "resources/handheld_resources.h"
namespace build_resources = handheld_resources;
#else
#include "resources/desktop_resources.h"
namespace build_resources = desktop_resources;
#endif

namespace {

StringTable loadStringTable()
{
    QFile source(QStringLiteral(":/zbafxres/string_table.tsv"));
    if (!source.open(QIODevice::ReadOnly)) {
        // An embedded source that cannot be opened gives an empty table, so every LoadString call
        // then returns the empty text and no error is reported.
        return {};
    }
    return StringTable::parse(source.readAll());
}

class EnglishResourceModule final : public ResourceModule {
public:
    EnglishResourceModule()
        : m_strings(loadStringTable())
    {
    }

    QString LoadString(int id) const override { return m_strings.text(id); }
    QList<int> StringIds() const override { return m_strings.ids(); }

    const MenuResource* LoadMenu(int id) const override
    {
        return findById(build_resources::Menus(), id);
    }
    const MenuBarResource* LoadMenuBar(int id) const override
    {
        return findById(build_resources::MenuBars(), id);
    }
    const AcceleratorTableResource* LoadAccelerators(int id) const override
    {
        return findById(build_resources::AcceleratorTables(), id);
    }
    const ToolbarResource* LoadToolbar(int id) const override
    {
        return findById(build_resources::Toolbars(), id);
    }
    const BitmapInfo* FindBitmap(int id) const override
    {
        return findById(build_resources::Bitmaps(), id);
    }
    QImage LoadBitmap(int id) const override { return build_resources::LoadBitmap(id); }
    QImage LoadIcon(int id, int size) const override { return build_resources::LoadIcon(id, size); }

#ifdef HOURLOOM_HANDHELD
    // Overridden only where the tables have dialogs; the desktop build keeps the base class's null
    // and empty list.
    const DialogTemplateResource* LoadDialog(int id) const override
    {
        return findById(build_resources::Dialogs(), id);
    }
    QList<int> DialogIds() const override
    {
        return build_resources::DialogIds();
    }
#endif

    bool IsHandheldBuild() const override
    {
#ifdef HOURLOOM_HANDHELD
        return true;
#else
        return false;
#endif
    }

private:
    StringTable m_strings;
};

} // namespace

// C linkage keeps the name unmangled and default visibility exports it, so a lookup by
// kResourceModuleEntry can find it.
extern "C" __attribute__((visibility("default"))) const ResourceModule* ZBAfxResModule()
{
    // Built on the first call and shared by all later ones; the library keeps ownership, so
    // callers must not delete it.
    static const EnglishResourceModule module;
    return &module;
}
