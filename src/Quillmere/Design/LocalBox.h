#pragma once

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

/// One value of view-local state (a hovered flag, a text being typed, a selected kind).
///
/// A view's `Local` state is a box declared inside the view,
/// `LocalBox { id: hovered; value: false }`: QML makes the box
/// once per view instance and destroys it with that instance, so two instances of a view keep
/// separate values, and a parent that rebinds the view's own properties leaves the box alone.
/// Read `hovered.value`; write `hovered.value = true` from a handler or from a control's
/// edit signal (the two-way form is `checked: box.value` plus `onToggled: box.value = checked`).
/// Give the starting value as a constant: a binding expression would keep following its source
/// until the first write.
class LocalBox : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)

public:
    explicit LocalBox(QObject* parent = nullptr) : QObject(parent) { }

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value);

signals:
    void valueChanged();

private:
    QVariant m_value;
};
