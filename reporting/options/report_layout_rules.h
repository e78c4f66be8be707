#pragma once

// The rule of the Layout page of the report options: an advanced report needs a layout file
// before the page can be left. Whether the file exists is settled when the report runs.

class QWidget;
class ReportDefinition;

struct LayoutPageControls {
    static constexpr int kDialogId = 279;
    static constexpr int kPathId = 1067;
    static constexpr int kBrowseId = 1071;
    static constexpr int kNewId = 1039;
};

/// True when the definition names a layout; otherwise the user is told (over `owner`) to choose
/// or create one, and the page is kept.
bool LayoutPageMayBeLeft(QWidget* owner, const ReportDefinition& definition);
