#pragma once

#include "NotchCore/AnswerChain.h"
#include "NotchCore/AnswerRecords.h"
#include "NotchCore/SmartAnswers.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

/// The answer providers that quick search asks after the calculator and the units, in the
/// answer chain's order. Each call answers once, on the GUI thread, never inside the call
/// and never after `context` is gone; a provider without an answer gives nothing. Only the
/// web answer fails, with a sentence for the user. GUI thread only.
class AnswerProviders {
public:
    /// The web answer: an answer, or why there is none.
    struct WebOutcome {
        std::optional<NotchCore::AnswerChain::WebAnswer> answer;
        /// The sentence for the user when the service failed; empty otherwise.
        QString error;
    };

    virtual ~AnswerProviders() = default;

    virtual void currency(const QString& query, QObject* context,
                          std::function<void(std::optional<NotchCore::Conversion>)> done) = 0;
    virtual void translate(const NotchCore::TranslationRequest& request, QObject* context,
                           std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done) = 0;
    /// Finds a word to define in `query` and defines it.
    virtual void define(const QString& query, QObject* context,
                        std::function<void(std::optional<NotchCore::DictEntry>)> done) = 0;
    virtual void webAnswer(const QString& query, const QString& key, QObject* context,
                           std::function<void(WebOutcome)> done) = 0;
    virtual void encyclopedia(const QString& query, QObject* context,
                              std::function<void(std::optional<NotchCore::WikiSummary>)> done) = 0;
    /// The generated answer; true when one was shown.
    virtual void ai(const QString& query, QObject* context, std::function<void(bool answered)> done) = 0;
};

/// Runs `fn` on a later turn of the event loop, unless `context` is gone by then: how a
/// provider answers without asking anyone, since answers never come inside the call.
void answerLater(QObject* context, std::function<void()> fn);

/// Providers that never answer: what the program asks until the web answers are wired.
class NoAnswerProviders final : public AnswerProviders {
public:
    void currency(const QString&, QObject* context,
                  std::function<void(std::optional<NotchCore::Conversion>)> done) override;
    void translate(const NotchCore::TranslationRequest&, QObject* context,
                   std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done) override;
    void define(const QString&, QObject* context,
                std::function<void(std::optional<NotchCore::DictEntry>)> done) override;
    void webAnswer(const QString&, const QString&, QObject* context, std::function<void(WebOutcome)> done) override;
    void encyclopedia(const QString&, QObject* context,
                      std::function<void(std::optional<NotchCore::WikiSummary>)> done) override;
    void ai(const QString&, QObject* context, std::function<void(bool answered)> done) override;
};
