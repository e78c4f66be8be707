#pragma once

// The handheld program's start and end: the resource library, the switches, the single
// instance on its device, the install check, the database in the install folder, the window
// and the end-of-sync notification, in that order, and their undoing at the end.

#include "data_access/data_source_manager.h"
#include "platform/device/device.h"
#include "platform/resource_library.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

class HandheldFrame;
class InstanceChannel;
class ResourceModule;

class HandheldApp : public QObject {
    Q_OBJECT

public:
    HandheldApp();
    ~HandheldApp() override;
    HandheldApp(const HandheldApp&) = delete;
    HandheldApp& operator=(const HandheldApp&) = delete;

    /// Everything before the main loop. Gives the exit code when the process ends now (a switch
    /// start, a second instance, a refused start), nothing when the main loop is to run.
    std::optional<int> Start(const QStringList& arguments);

    HandheldFrame* Frame() const { return m_frame.get(); }

private:
    /// Shows `text` in a plain box without owner, captioned `caption` (the product name when
    /// empty), with the exclamation icon.
    static void ShowMessage(const QString& text, const QString& caption = {});
    void OnClosed();

    ResourceLibrary m_resources;
    const ResourceModule* m_previousModule = nullptr;
    std::optional<Device> m_device;
    QString m_modulePath;
    std::unique_ptr<InstanceChannel> m_instance;
    CVOSrcMgr m_srcMgr;
    std::unique_ptr<HandheldFrame> m_frame;
    std::optional<quint32> m_syncEndNotification;
};
