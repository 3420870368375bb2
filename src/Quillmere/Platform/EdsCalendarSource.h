#pragma once

#include "Platform/CalendarSource.h"

#include <memory>

namespace Platform {

/// Calendars from the desktop's calendar server, Evolution Data Server, through libecal: every
/// enabled calendar the user has selected in the desktop's calendar settings. Connects to the
/// registry and to each calendar in the background (through Qt's GLib event loop), once the
/// event loop has run after construction and the module that holds libecal has been loaded
/// off the GUI thread; access() stays NotDetermined until the registry answers (Denied when
/// the module is missing). Follows added, removed and changed calendars and events. GUI thread only.
class EdsCalendarSource final : public CalendarSource {
    Q_OBJECT

public:
    static constexpr const char* kRegistryService = "org.gnome.evolution.dataserver.Sources5";

    /// Whether the calendar server's registry is on `bus` (and Qt runs GLib's main loop, which
    /// libecal answers through; one log line when it does not).
    static bool isAvailable(const QDBusConnection& bus);

    explicit EdsCalendarSource(QObject* parent = nullptr);
    ~EdsCalendarSource() override;

    CalendarAccess access() const override;
    QList<CalendarEvent> events(const QDateTime& from, const QDateTime& to) override;
    QList<CalendarInfo> calendars() const override;

    /// Whether every selected calendar has answered its connection (or failed).
    bool isSettled() const;

    struct Private;

private:
    void connectToServer();

    std::unique_ptr<Private> d;
};

} // namespace Platform
