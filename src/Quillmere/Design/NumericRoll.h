#pragma once

#include <QFont>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

/// One character place of a rolling number: what it shows now and, while it rolls, what it
/// showed before. Widths follow the even-digit rule (every digit as wide as "0").
struct NumericCell {
    Q_GADGET
    QML_VALUE_TYPE(numericCell)
    Q_PROPERTY(QString glyph MEMBER glyph)
    Q_PROPERTY(QString previous MEMBER previous)
    Q_PROPERTY(bool changed MEMBER changed)
    Q_PROPERTY(double width MEMBER width)
    Q_PROPERTY(double previousWidth MEMBER previousWidth)

public:
    /// Empty for a place that leaves (the new text is shorter).
    QString glyph;
    /// Empty for a place that arrives (the new text is longer).
    QString previous;
    bool changed = false;
    double width = 0;
    double previousWidth = 0;

    bool operator==(const NumericCell&) const = default;
};

/// The model behind NumericText: splits a text into character places and, when the text
/// changes together with `key`, marks the places whose character changed so the view rolls
/// them while the rest stay. Places are matched from the trailing end, where a number's
/// units are. A change of the text alone (same key) swaps it in place. Text and key set in
/// the same turn of the event loop count as one change, whichever arrives first.
class NumericRoll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    /// What the roll follows (for a countdown, its whole seconds); unset: every text change rolls.
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(bool countsDown READ countsDown WRITE setCountsDown NOTIFY countsDownChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QVariantList cells READ cellValues NOTIFY cellsChanged)
    /// The text's width by the even-digit rule.
    Q_PROPERTY(double width READ width NOTIFY cellsChanged)
    /// −1: new characters come from above and old ones leave downwards (counting down);
    /// +1 the other way.
    Q_PROPERTY(double enterFrom READ enterFrom NOTIFY countsDownChanged)
    /// Grows by one at every roll.
    Q_PROPERTY(int generation READ generation NOTIFY rolled)

public:
    explicit NumericRoll(QObject* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& value);
    QVariant key() const { return m_key; }
    void setKey(const QVariant& value);
    bool countsDown() const { return m_countsDown; }
    void setCountsDown(bool value);
    QFont font() const { return m_font; }
    void setFont(const QFont& value);

    QList<NumericCell> cells() const { return m_cells; }
    QVariantList cellValues() const;
    double width() const { return m_width; }
    double enterFrom() const { return m_countsDown ? -1 : 1; }
    int generation() const { return m_generation; }

    /// The places of a change from `from` to `to`, matched from the trailing end, in reading
    /// order of the longer text; widths are left 0.
    static QList<NumericCell> diff(const QString& from, const QString& to);

signals:
    void textChanged();
    void keyChanged();
    void countsDownChanged();
    void fontChanged();
    void cellsChanged();
    /// The cells now hold a change to animate.
    void rolled();

private:
    void schedule();
    void commit();
    void show(QList<NumericCell> cells);

    QString m_text;
    QVariant m_key;
    bool m_countsDown = false;
    QFont m_font;

    // What is on show: the text and the key it was shown with.
    bool m_shown = false;
    QString m_shownText;
    QVariant m_shownKey;
    bool m_pending = false;

    QList<NumericCell> m_cells;
    double m_width = 0;
    int m_generation = 0;
};
