#pragma once

#include "Features/Search/QuickSearch.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

/// What the answer card and its detail views show, read from the quick-search model: the
/// header, which body, the answer as safe rich text, the picture, the source chips and the
/// dictionary entry. The card keeps no state of its own; every change of the model is a
/// change here. GUI thread only.
class AnswerCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QuickSearch* search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString headerSymbol READ headerSymbol NOTIFY changed)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    /// The "Add a key for real answers" button and its "·".
    Q_PROPERTY(bool showsAddKey READ showsAddKey NOTIFY changed)
    /// "translation", "conversion", "answerText", "dictionary", "keyPrompt", "loading" or "failed".
    Q_PROPERTY(QString body READ body NOTIFY changed)
    /// The answer as rich text built from escaped pieces; strong runs in the highlight colour.
    Q_PROPERTY(QString answerText READ answerText NOTIFY changed)
    /// Empty without a picture.
    Q_PROPERTY(QString pictureUrl READ pictureUrl NOTIFY changed)
    Q_PROPERTY(QString pictureToolTip READ pictureToolTip NOTIFY changed)
    /// [{title, url}], the first six sources.
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
    /// {word, phonetic, audio, senses: [{partOfSpeech, definition, example}]}; empty without one.
    Q_PROPERTY(QVariantMap dictionary READ dictionary NOTIFY changed)

public:
    explicit AnswerCardModel(QObject* parent = nullptr);

    QuickSearch* search() const { return m_search; }
    void setSearch(QuickSearch* search);

    QString headerSymbol() const;
    QString headerTitle() const;
    bool showsAddKey() const;
    QString body() const;
    QString answerText() const;
    QString pictureUrl() const;
    QString pictureToolTip() const;
    QVariantList chips() const;
    QVariantMap dictionary() const;

    /// "Open in Google": the answered query's destination in the browser, then the search
    /// closes; without a destination nothing happens.
    Q_INVOKABLE void openAnswered();
    /// A click on the picture: the web answer's picture itself, else the encyclopedia page.
    Q_INVOKABLE void openPicture();
    /// A click on a source chip.
    Q_INVOKABLE void openSource(const QString& url);
    /// "Add a key for real answers": the body turns into the key prompt.
    Q_INVOKABLE void addKey();
    /// The body's content measured `height` points.
    Q_INVOKABLE void reportHeight(double height);

    /// The highlight colour of strong runs.
    static QString strongColor();

signals:
    void searchChanged();
    void changed();

private:
    QPointer<QuickSearch> m_search;
    QMetaObject::Connection m_connection;
};

/// The texts and measures of the search views, for QML as `SearchTexts`.
class SearchTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    /// The notch search band: {gap, side, height}.
    Q_INVOKABLE static QVariantMap band(bool pill, double openWidth, double baseWidth, double baseHeight);
    Q_INVOKABLE static QString fieldSymbol(bool hasAnyKey);
    Q_INVOKABLE static QString placeholder(bool listening, bool hasAnyKey);
    /// What ends the field: {kind: "none", "progress" or "hint", text}.
    Q_INVOKABLE static QVariantMap status(const QString& answerState, bool queryEmpty, bool listening);
    /// {symbol, toolTip, lit}
    Q_INVOKABLE static QVariantMap voiceButton(bool listening);
    /// What a key in the search field does (Qt.Key_* and whether Control is held):
    /// "ignore", "submit", "moveDown", "moveUp", "dismiss" or "openInBrowser".
    Q_INVOKABLE static QString keyAction(int key, bool controlHeld);
    /// What shows under the field: "nothing", "suggestions" or "answerCard".
    Q_INVOKABLE static QString below(const QString& answerState, bool hasSuggestions);

    Q_INVOKABLE static QString pronounceSymbol(bool speaking);
    Q_INVOKABLE static QString quotedExample(const QString& example);
    Q_INVOKABLE static QString conversionInput(const QString& input);
    Q_INVOKABLE static QString targetText(const QString& output);
    Q_INVOKABLE static QString languageName(const QString& code);
    Q_INVOKABLE static QString keyPromptMessage();
    Q_INVOKABLE static QString keyPlaceholder();
    Q_INVOKABLE static bool canSaveKey(const QString& typed);
    /// {startAngle, blurRadius, opacity} of the listening glow at `level`, now.
    Q_INVOKABLE static QVariantMap glow(double level);
    /// Puts `text` on the clipboard as plain text (the old content is cleared first).
    Q_INVOKABLE static void copy(const QString& text);
};
