#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

#include <type_traits>

namespace Platform {

/// The objects the views of one QML engine reach by type: the stores, the preferences, the
/// clock and the other long-lived objects that the Shell (or a test) makes and hands to the
/// engine before it loads a view. A QML singleton's create() takes its object from here, and
/// an item that QML makes finds its collaborators here. Nothing is owned: whoever provides an
/// object keeps it alive for as long as the engine's views may use it. GUI thread only.
class QmlInstances final : public QObject {
    Q_OBJECT

public:
    /// Makes `object` the engine's instance of T (replacing an earlier one).
    template <typename T> static void provide(QQmlEngine& engine, T& object)
    {
        static_assert(std::is_base_of_v<QObject, T>, "QML reaches QObjects only");
        QQmlEngine::setObjectOwnership(&object, QQmlEngine::CppOwnership);
        table(engine).m_objects.insert(&T::staticMetaObject, &object);
    }

    /// Gives `to` every instance that `from` has (a second engine for views of the same
    /// program, which then replaces some of them).
    static void copy(const QQmlEngine& from, QQmlEngine& to);

    /// The engine's instance of T; nullptr when none was provided.
    template <typename T> static T* find(const QQmlEngine* engine)
    {
        const QmlInstances* instances =
            engine ? engine->findChild<QmlInstances*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
        return instances ? static_cast<T*>(instances->m_objects.value(&T::staticMetaObject).data()) : nullptr;
    }

    /// The instance of T of the engine that made `object` (a view's item); nullptr when QML
    /// did not make it or the engine has none.
    template <typename T> static T* of(const QObject* object) { return object ? find<T>(qmlEngine(object)) : nullptr; }

    /// For a QML singleton's create(): the engine's instance, or nullptr after a log line.
    template <typename T> static T* create(QQmlEngine* engine)
    {
        // QML constructs a default-constructible singleton itself and never calls create().
        static_assert(!std::is_default_constructible_v<T>,
                      "a QML singleton taken from the engine needs constructor arguments");
        T* object = find<T>(engine);
        if (!object)
            reportMissing(T::staticMetaObject.className());
        return object;
    }

private:
    explicit QmlInstances(QObject* parent) : QObject(parent) { }
    static QmlInstances& table(QQmlEngine& engine);
    static void reportMissing(const char* type);

    QHash<const QMetaObject*, QPointer<QObject>> m_objects;
};

} // namespace Platform
