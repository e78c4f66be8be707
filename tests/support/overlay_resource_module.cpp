/*
 * Answers resource lookups from the test's own entries first and from the previously installed
 * module otherwise. Kinds that a test cannot add go straight to that module. When there was none,
 * lookups give null pointers, empty lists or null images.
 */
#include "tests/support/overlay_resource_module.h"

#include "core/values/resource_strings.h"

OverlayResourceModule::OverlayResourceModule() = default;

OverlayResourceModule::~OverlayResourceModule() = default;

void OverlayResourceModule::AddBitmap(int id, const QImage& image)
{
    m_bitmaps.insert(id, image);
    // The description is taken from the image itself, so FindBitmap() and LoadBitmap() agree: a 16
    // by 15 image of 32 bits per pixel is described by just those numbers.
    m_bitmapInfos.insert(id, BitmapInfo{id, image.width(), image.height(), image.depth()});
}

QString OverlayResourceModule::LoadString(int id) const
{
    return m_base ? m_base->LoadString(id) : QString();
}

QList<int> OverlayResourceModule::StringIds() const
{
    return m_base ? m_base->StringIds() : QList<int>();
}

const MenuResource* OverlayResourceModule::LoadMenu(int id) const
{
    const auto it = m_menus.constFind(id);
    if (it != m_menus.constEnd()) {
        // The pointer leads into the hash, and a later AddMenu() may move its entries, so add the
        // menus before anything keeps such a pointer.
        return &*it;
    }
    return m_base ? m_base->LoadMenu(id) : nullptr;
}

const MenuBarResource* OverlayResourceModule::LoadMenuBar(int id) const
{
    return m_base ? m_base->LoadMenuBar(id) : nullptr;
}

const AcceleratorTableResource* OverlayResourceModule::LoadAccelerators(int id) const
{
    return m_base ? m_base->LoadAccelerators(id) : nullptr;
}

const ToolbarResource* OverlayResourceModule::LoadToolbar(int id) const
{
    const auto it = m_toolbars.constFind(id);
    if (it != m_toolbars.constEnd()) {
        // As with menus, a later AddToolbar() may invalidate this pointer.
        return &*it;
    }
    return m_base ? m_base->LoadToolbar(id) : nullptr;
}

const BitmapInfo* OverlayResourceModule::FindBitmap(int id) const
{
    const auto it = m_bitmapInfos.constFind(id);
    if (it != m_bitmapInfos.constEnd()) {
        return &*it;
    }
    return m_base ? m_base->FindBitmap(id) : nullptr;
}

QImage OverlayResourceModule::LoadBitmap(int id) const
{
    // Testing for the id rather than for a null image lets even an added null image hide the one
    // beneath.
    if (m_bitmaps.contains(id)) {
        return m_bitmaps.value(id);
    }
    return m_base ? m_base->LoadBitmap(id) : QImage();
}

QImage OverlayResourceModule::LoadIcon(int id, int size) const
{
    return m_base ? m_base->LoadIcon(id, size) : QImage();
}

const DialogTemplateResource* OverlayResourceModule::LoadDialog(int id) const
{
    return m_base ? m_base->LoadDialog(id) : nullptr;
}

QList<int> OverlayResourceModule::DialogIds() const
{
    return m_base ? m_base->DialogIds() : QList<int>();
}

bool OverlayResourceModule::IsHandheldBuild() const
{
    return m_base && m_base->IsHandheldBuild();
}
