#include "resources/resource_module.h"

#include "resources/drawn_images.h"
#include "resources/string_table.h"

#include <QFile>

#ifdef HOURLOOM_HANDHELD
#include "resources/handheld_resources.h"
#endif

#include <algorithm>

namespace {

template <typename T>
const T* findById(const QList<T>& list, int id)
{
    const auto it = std::find_if(list.begin(), list.end(), [id](const T& r) { return r.id == id; });
    return it == list.end() ? nullptr : &*it;
}

StringTable loadStringTable()
{
    QFile source(QStringLiteral(":/zbafxres/string_table.tsv"));
    if (!source.open(QIODevice::ReadOnly)) {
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

#ifdef HOURLOOM_HANDHELD
    const MenuResource* LoadMenu(int id) const override
    {
        return findById(handheld_resources::Menus(), id);
    }
    const MenuBarResource* LoadMenuBar(int id) const override
    {
        return findById(handheld_resources::MenuBars(), id);
    }
    const AcceleratorTableResource* LoadAccelerators(int id) const override
    {
        return findById(handheld_resources::AcceleratorTables(), id);
    }
    const ToolbarResource* LoadToolbar(int id) const override
    {
        return findById(handheld_resources::Toolbars(), id);
    }
    const BitmapInfo* FindBitmap(int id) const override
    {
        return findById(handheld_resources::Bitmaps(), id);
    }

    QImage LoadBitmap(int id) const override
    {
        const BitmapInfo* info = FindBitmap(id);
        if (!info) {
            return {};
        }
        if (const ToolbarResource* toolbar = LoadToolbar(handheld_resources::ToolbarOfBitmap(id))) {
            return drawn_images::ToolbarStrip(*toolbar, *info);
        }
        return drawn_images::Cells(*info);
    }

    QImage LoadIcon(int id, int size) const override
    {
        const auto& icons = handheld_resources::Icons();
        const auto it =
            std::find_if(icons.begin(), icons.end(),
                         [id](const handheld_resources::IconInfo& i) { return i.id == id; });
        if (it == icons.end() || !(size == 32 || (size == 16 && it->hasSmall))) {
            return {};
        }
        return drawn_images::Icon(id, size);
    }

    bool IsHandheldBuild() const override
    {
        return true;
    }
#else
    // The desktop program's own menus, toolbars and images are added here as they are built.
    const MenuResource* LoadMenu(int) const override
    {
        return nullptr;
    }
    const MenuBarResource* LoadMenuBar(int) const override
    {
        return nullptr;
    }
    const AcceleratorTableResource* LoadAccelerators(int) const override
    {
        return nullptr;
    }
    const ToolbarResource* LoadToolbar(int) const override
    {
        return nullptr;
    }
    const BitmapInfo* FindBitmap(int) const override
    {
        return nullptr;
    }
    QImage LoadBitmap(int) const override
    {
        return {};
    }
    QImage LoadIcon(int, int) const override
    {
        return {};
    }
    bool IsHandheldBuild() const override
    {
        return false;
    }
#endif

private:
    StringTable m_strings;
};

} // namespace

extern "C" __attribute__((visibility("default"))) const ResourceModule* ZBAfxResModule()
{
    static const EnglishResourceModule module;
    return &module;
}
