#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace Platform {

/// Maps the system symbol names that views use ("play.fill") to ligatures of the
/// "Material Icons" font. Add a name to the table in Symbols.cpp to use it in a view.
class Symbols : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)

public:
    using QObject::QObject;

    /// The ligature for a symbol name; an unknown name is logged once and gives kFallback, no
    /// name gives nothing.
    Q_INVOKABLE static QString glyph(const QString& symbol);
    /// Whether the table knows the name.
    Q_INVOKABLE static bool contains(const QString& symbol);

    /// Every symbol name of the table.
    static QStringList names();

    static QString fontFamily() { return QStringLiteral("Material Icons"); }

    static constexpr const char* kFallback = "radio_button_unchecked";
};

} // namespace Platform
