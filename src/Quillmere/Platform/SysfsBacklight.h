#pragma once

#include "Platform/Backlight.h"

#include <QString>

class QFileSystemWatcher;

namespace Platform {

/// The backlight under /sys/class/backlight: brightness (the hardware's actual_brightness
/// where present) over max_brightness. With several, the firmware's interface is taken
/// before the platform's and those before a raw driver's, as the kernel advises. Writes by
/// other programs are followed with inotify; the kernel does not announce its own changes,
/// so brightness() reads the file each time. The root can be moved for tests.
class SysfsBacklight final : public Backlight {
    Q_OBJECT

public:
    explicit SysfsBacklight(QString root = QStringLiteral("/sys/class/backlight"), QObject* parent = nullptr);

    void start() override;
    std::optional<double> brightness() override;
    /// The device folder in use; empty without one.
    QString device() const { return m_device; }

private:
    QString m_root;
    QString m_device;
    QFileSystemWatcher* m_watcher = nullptr;
    bool m_started = false;
};

} // namespace Platform
