/*
 * Stands in for the main window's commands and for toolbar bitmaps with plain actions and painted
 * cells.
 */
#include "tests/shell/toolbar_test_support.h"

TestCommands::TestCommands(std::initializer_list<int> ids)
{
    for (const int id : ids) {
        m_actions.insert(id, std::make_shared<QAction>());
    }
}

CommandActionLookup TestCommands::Lookup() const
{
    // The lookup captures this object's address, so the TestCommands must outlive every copy of
    // it.
    return [this](int id) { return (*this)(id); };
}

QImage Strip(const QList<QRgb>& colours)
{
    QImage image(16 * static_cast<int>(colours.size()), 16, QImage::Format_RGB32);
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < 16; ++y) {
            const bool middle = x % 16 >= 6 && x % 16 < 10 && y >= 6 && y < 10;
            image.setPixel(x, y, middle ? kStripTransparent : colours[x / 16]);
        }
    }
    return image;
}
