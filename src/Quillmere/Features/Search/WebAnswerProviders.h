#pragma once

#include "Features/Search/AnswerProviders.h"
#include "NotchCore/SmartAnswers.h"
#include "Platform/WebServices.h"

#include <functional>
#include <optional>

namespace Platform {
class Clock;
class WebClient;
} // namespace Platform

/// The answer providers that ask the web services: exchange rates, the translator, the
/// dictionary, the web-answer service and the encyclopedia. The generated answer is
/// whatever the AI hook does. Every request goes through the one web client to the
/// addresses of `services`; every failure (no connection, a time-out, a status other than
/// 200 where one is required, a body that does not parse) gives no answer, and only the web
/// answer turns it into a sentence for the user. GUI thread only.
class WebAnswerProviders final : public AnswerProviders {
public:
    /// Asks for the generated answer of `query` and calls `done` once, on the GUI thread,
    /// never inside the call and never after `context` is gone.
    using AiHook = std::function<void(const QString& query, QObject* context, std::function<void(bool answered)> done)>;

    WebAnswerProviders(Platform::WebClient& web, Platform::WebServices services, Platform::Clock& clock);

    /// Where ai() goes; without a hook it answers nothing.
    void setAiHook(AiHook hook) { m_aiHook = std::move(hook); }

    void currency(const QString& query, QObject* context,
                  std::function<void(std::optional<NotchCore::Conversion>)> done) override;
    void translate(const NotchCore::TranslationRequest& request, QObject* context,
                   std::function<void(std::optional<NotchCore::SmartAnswers::Translation>)> done) override;
    void define(const QString& query, QObject* context,
                std::function<void(std::optional<NotchCore::DictEntry>)> done) override;
    void webAnswer(const QString& query, const QString& key, QObject* context,
                   std::function<void(WebOutcome)> done) override;
    void encyclopedia(const QString& query, QObject* context,
                      std::function<void(std::optional<NotchCore::WikiSummary>)> done) override;
    void ai(const QString& query, QObject* context, std::function<void(bool answered)> done) override;

    /// The rate table in use, if one was fetched.
    const std::optional<NotchCore::SmartAnswers::ExchangeRates>& rates() const { return m_rates; }

    /// The sentences of a web answer that could not be fetched at all.
    static const QString kWebTimedOut;
    static const QString kWebUnreachable;

private:
    Platform::WebClient& m_web;
    Platform::WebServices m_services;
    Platform::Clock& m_clock;
    AiHook m_aiHook;
    /// Shared by every conversion; replaced by each table that arrives, kept on a failure.
    std::optional<NotchCore::SmartAnswers::ExchangeRates> m_rates;
};
