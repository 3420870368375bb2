#pragma once

#include <QObject>

/// The window list and the window presets, held for the process as Services::windows().
class WindowService final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool trusted READ trusted NOTIFY trustedChanged)

public:
    explicit WindowService(QObject* parent = nullptr);

    /// Whether the process may read and move other windows, as noted at creation.
    bool trusted() const { return m_trusted; }

signals:
    void trustedChanged();

private:
    bool m_trusted = false;
};
