#pragma once

#include <QObject>

namespace Platform {

/// The Caps Lock state of the session's keyboard. isOn() is cheap enough to poll several
/// times a second. GUI thread only.
class CapsLock : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    /// Whether Caps Lock is on; false when it cannot be read.
    virtual bool isOn() = 0;
};

} // namespace Platform
