#pragma once

#include <QObject>
#include <QPointer>

/// The quick-search model: the double-Control hotkey, the query and its answers.
class QuickSearch final : public QObject {
    Q_OBJECT

public:
    /// Height of the search view when a notch takes the search in.
    static constexpr double kStartHeight = 112;

    explicit QuickSearch(QObject* parent = nullptr) : QObject(parent) { }

    /// Installs the double-Control key monitors. Called once at launch.
    void start();
    /// Opens quick search in the active notch, or the floating panel when no notch shows:
    /// asks for it with toggleRequested(), which the Shell hands to the notch manager.
    void show();
    /// Makes `host` (the state of the notch that shows the search) the current host; the
    /// notch starts its search view at kStartHeight.
    void attach(QObject* host);
    /// Drops `host` as the host when it is the current one.
    void detach(QObject* host);
    /// Shows the floating search panel, used when no notch is shown.
    void showFloating();
    /// The notch hosting the search, if any.
    QObject* host() const { return m_host; }

signals:
    /// The hotkey, the menu or a command wants search shown or closed.
    void toggleRequested();

private:
    QPointer<QObject> m_host;
};
