#pragma once

#include "Features/Search/QuickSearch.h"

#include <QQuickWindow>
#include <QTimer>

class QQmlEngine;

namespace Platform {
class ReduceMotion;
class Screens;
} // namespace Platform

/// The floating search panel: a frameless window of ours, 640 × 320, centred across the
/// screen under the pointer with its top 0.28 of the screen's height down, holding
/// QuickSearchView. It takes the keyboard while shown and hands it back to the window that
/// had it when it fades out; it fades out when it loses the keyboard and on Escape. Made
/// once, then only shown and hidden. GUI thread only.
class SearchPanel final : public QQuickWindow, public FloatingSearchPanel {
    Q_OBJECT

public:
    SearchPanel(QQmlEngine& engine, QuickSearch& model, Platform::Screens& screens,
                const Platform::ReduceMotion* reduceMotion);
    ~SearchPanel() override;

    bool present() override;
    void fadeOut() override;
    bool isShown() const override { return isVisible() && !m_fading.isActive(); }

    /// The view inside, for tests and pictures.
    QQuickItem* view() const { return m_view; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void activeChanged();
    void handBackKeyboard();

    QuickSearch& m_model;
    Platform::Screens& m_screens;
    const Platform::ReduceMotion* m_reduceMotion;
    QQuickItem* m_view = nullptr;
    QTimer m_fading;
    WId m_previousActive = 0;
    bool m_key = false;
};
