#pragma once

// Walking a wizard as a user does, from its first page to its last with Next, checking that
// it keeps its size and its Next button's place all the way: a wizard that grows on a later
// page jumps under the pointer.

#include "core/widgets/property_sheet.h"
#include "tests/support/modal_dialog.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace testsupport {

/// Shows `wizard` modally and walks it from its first page to its last, then cancels it. On
/// each page the sheet must have the size it opened with, Next (Finish on the last page) its
/// first place, and a watermark shown beside the page the page's height. `fill` is given each
/// page's index before Next, to fill what the page needs before it lets the wizard go on. The
/// number of pages seen.
inline int WalkWizardKeepingItsSize(PropertySheet& wizard,
                                    const std::function<void(int page)>& fill = {})
{
    int pagesSeen = 0;
    const NextModalDialog walk([&](QDialog*) {
        const auto place = [&wizard](const QPushButton* button) {
            return button->mapTo(&wizard, QPoint());
        };
        const QSize firstSize = wizard.size();
        const QPoint firstNext = place(wizard.NextButton());
        for (int page = 0; page < wizard.PageCount(); ++page) {
            ++pagesSeen;
            EXPECT_EQ(wizard.ActiveIndex(), page);
            EXPECT_EQ(wizard.size(), firstSize) << "page " << page;
            const bool last = page == wizard.PageCount() - 1;
            // Finish takes the place of Next on the last page.
            EXPECT_EQ(place(last ? wizard.FinishButton() : wizard.NextButton()), firstNext)
                << "page " << page;
            const QLabel* watermark = wizard.WatermarkArea();
            if (watermark->isVisible()) {
                EXPECT_EQ(watermark->height(), wizard.Page(page)->height())
                    << "the watermark's panel is as tall as the page beside it";
            }
            if (fill)
                fill(page);
            if (!last) {
                EXPECT_TRUE(wizard.PressNext()) << "page " << page;
                if (wizard.ActiveIndex() != page + 1)
                    break;
            }
        }
        wizard.PressCancel();
    });
    EXPECT_EQ(wizard.DoModal(), PropertySheet::Cancel);
    return pagesSeen;
}

} // namespace testsupport
