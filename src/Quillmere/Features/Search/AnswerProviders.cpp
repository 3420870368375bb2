#include "Features/Search/AnswerProviders.h"

#include <QMetaObject>
#include <QPointer>

namespace {
// Answers on a later turn of the event loop, as a real provider would.
template <typename Fn> void later(QObject* context, Fn fn)
{
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}
} // namespace

void NoAnswerProviders::currency(const QString&, QObject* context,
                                 std::function<void(std::optional<NotchCore::Conversion>)> done)
{
    later(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::translate(const NotchCore::TranslationRequest&, QObject* context,
                                  std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done)
{
    later(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::define(const QString&, QObject* context,
                               std::function<void(std::optional<NotchCore::DictEntry>)> done)
{
    later(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::webAnswer(const QString&, const QString&, QObject* context,
                                  std::function<void(WebOutcome)> done)
{
    later(context, [done] { done({}); });
}

void NoAnswerProviders::encyclopedia(const QString&, QObject* context,
                                     std::function<void(std::optional<NotchCore::WikiSummary>)> done)
{
    later(context, [done] { done(std::nullopt); });
}

void NoAnswerProviders::ai(const QString&, QObject* context, std::function<void(bool)> done)
{
    later(context, [done] { done(false); });
}
