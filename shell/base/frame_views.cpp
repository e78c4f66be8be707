#include "shell/base/frame_views.h"

#include "core/config/app_config.h"
#include "core/document/document.h"
#include "core/document/update_hints.h"
#include "core/values/resource_strings.h"
#include "resources/string_ids.h"

QFont PaneListFont()
{
    if (const CHLMAppCfg* config = GetAppCfg())
        return config->m_font;
    QFont font(GetResString(ids::IDS_TAHOMA_23322));
    font.setPixelSize(13);
    font.setWeight(QFont::Normal);
    return font;
}

PlaceholderPanel::PlaceholderPanel(const QString& title, const CHourloomDoc& document,
                                   QWidget* parent)
    : QLabel(parent)
    , m_title(title)
    , m_document(document)
{
    setAlignment(Qt::AlignCenter);
    setMinimumSize(40, 40);
    setFocusPolicy(Qt::ClickFocus);
    ShowCount();
}

void PlaceholderPanel::OnUpdate(QObject* sender, int hint, const VORecPtrCol*)
{
    emit updateReceived(sender, hint);
    if (hint == HINT_REFRESH_ALL || hint == HINT_RECORDS_ADDED || hint == HINT_RECORDS_REMOVED ||
        hint == HINT_RECORDS_UNLOADED)
        ShowCount();
}

void PlaceholderPanel::ShowCount()
{
    setText(
        QStringLiteral("%1\n%2 records").arg(m_title).arg(m_document.GetVisibleRecords().size()));
}

#include "moc_frame_views.cpp"
