#pragma once

#include "core/values/resource_strings.h"
#include "resources/resource_module.h"
#include "tests/support/scoped_slot.h"

#include <QHash>

/// The process's resource module with resources of a test's own added, installed while it
/// lives: the test's menus, toolbars and bitmaps hide those of the same id, and everything else
/// comes from the module it replaced.
class OverlayResourceModule : public ResourceModule {
public:
    OverlayResourceModule();
    ~OverlayResourceModule() override;
    OverlayResourceModule(const OverlayResourceModule&) = delete;
    OverlayResourceModule& operator=(const OverlayResourceModule&) = delete;

    void AddMenu(const MenuResource& menu) { m_menus.insert(menu.id, menu); }
    void AddToolbar(const ToolbarResource& toolbar) { m_toolbars.insert(toolbar.id, toolbar); }
    void AddBitmap(int id, const QImage& image);

    QString LoadString(int id) const override;
    QList<int> StringIds() const override;
    const MenuResource* LoadMenu(int id) const override;
    const MenuBarResource* LoadMenuBar(int id) const override;
    const AcceleratorTableResource* LoadAccelerators(int id) const override;
    const ToolbarResource* LoadToolbar(int id) const override;
    const BitmapInfo* FindBitmap(int id) const override;
    QImage LoadBitmap(int id) const override;
    QImage LoadIcon(int id, int size) const override;
    const DialogTemplateResource* LoadDialog(int id) const override;
    QList<int> DialogIds() const override;
    bool IsHandheldBuild() const override;

private:
    QHash<int, MenuResource> m_menus;
    QHash<int, ToolbarResource> m_toolbars;
    QHash<int, QImage> m_bitmaps;
    QHash<int, BitmapInfo> m_bitmapInfos;
    testsupport::ScopedSlot<&SetResourceModule, &GetResourceModule> m_installed{this};
    const ResourceModule* m_base = m_installed.Previous();
};
