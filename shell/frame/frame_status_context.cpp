/*
 * Answers the information bar's questions by asking the main window and the configuration at each
 * call, keeping no copy of their state.
 */
#include "shell/frame/frame_status_context.h"

#include "core/config/app_config.h"
#include "shell/frame/main_frame.h"

namespace {

class FrameStatusContext : public AppStatusContext {
public:
    explicit FrameStatusContext(const CMainFrame& frame)
        : m_frame(frame)
    {
    }

    const CHourloomDoc* ActiveDocument() const override { return m_frame.GetActiveDocument(); }

    UnivDataRefCol CheckedRecordIds() const override
    {
        UnivDataRefCol ids;
        const CHourloomView* list = m_frame.RecordList();
        // A missing list or an absent count gives an empty result, just as a count of 0 does.
        if (list && m_frame.CheckedRecordCount().value_or(0) > 0)
            list->GetCheckedRecordGuids(ids);
        return ids;
    }

    bool GetTreeSelectionPath(QStringList& path) const override
    {
        return m_frame.GetTreeSelectionPath(path);
    }

    int TimeDisplayFormat() const override
    {
        const CHLMAppCfg* config = GetAppCfg();
        return config ? config->m_nTimeDisplayFormat : 0;
    }

private:
    // Held by reference, so the frame must outlive the context made from it.
    const CMainFrame& m_frame;
};

} // namespace

std::unique_ptr<AppStatusContext> MakeFrameStatusContext(const CMainFrame& frame)
{
    return std::make_unique<FrameStatusContext>(frame);
}
