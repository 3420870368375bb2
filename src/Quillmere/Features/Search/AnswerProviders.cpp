/*
 * Holds the queued call that lets a provider answer without asking anyone, and the set of
 * providers that use it to report having no answer. Each still calls back once, so a chain waiting
 * on it can move on.
 */
#include "Features/Search/AnswerProviders.h"

#include <QMetaObject>

void answerLater(QObject* context, std::function<void()> fn)
{
    // The queued connection makes this run later even on the same thread. Qt drops the pending
    // call when the context is destroyed, so the function may use what the context owns.
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

void NoAnswerProviders::currency(const QString&, QObject* context,
                                 std::function<void(std::optional<NotchCore::Conversion>)> done)
{
    answerLater(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::translate(const NotchCore::TranslationRequest&, QObject* context,
                                  std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done)
{
    answerLater(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::define(const QString&, QObject* context,
                               std::function<void(std::optional<NotchCore::DictEntry>)> done)
{
    answerLater(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::webAnswer(const QString&, const QString&, QObject* context,
                                  std::function<void(WebOutcome)> done)
{
    answerLater(context, [done] { done({}); });
}

void NoAnswerProviders::encyclopedia(const QString&, QObject* context,
                                     std::function<void(std::optional<NotchCore::WikiSummary>)> done)
{
    answerLater(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::ai(const QString&, QObject* context, std::function<void(bool)> done)
{
    answerLater(context, [done] { done(false); });
}
