/*
 * Answers search queries by turning each into a request for one web service and parsing the reply
 * into a result for the caller's callback. Each method first derives its request through the
 * NotchCore helpers, sends it with m_web, and passes on either the parsed value or an empty one.
 * Queries that need no request are answered through answerLater rather than by calling done
 * directly. The rate table is the only state kept between queries; the encyclopedia is the only
 * one needing two requests in a row.
 */
#include "Features/Search/WebAnswerProviders.h"

#include "NotchCore/InstantAnswers.h"
#include "NotchCore/TavilySearch.h"
#include "Platform/Clock.h"
#include "Platform/Log.h"
#include "Platform/WebClient.h"

using namespace NotchCore;
using NotchCore::SmartAnswers::ExchangeRates;
using Platform::WebResponse;
using Platform::WebService;

namespace {

std::string text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

} // namespace

const QString WebAnswerProviders::kWebTimedOut =
    QStringLiteral("Tavily didn't answer in time. Press ↩ again for Google.");
const QString WebAnswerProviders::kWebUnreachable =
    QStringLiteral("Couldn't reach Tavily. Check your connection, or press ↩ again for Google.");

// The web client and the clock are held by reference and must outlive this object; the services
// are its own copy.
WebAnswerProviders::WebAnswerProviders(Platform::WebClient& web, Platform::WebServices services, Platform::Clock& clock)
    : m_web(web), m_services(std::move(services)), m_clock(clock)
{
}

// Ends in one of three ways: no answer when the query is not a conversion, an answer from the held
// table while it is fresh, or a fetch. Conversions asked while no fresh table is held each fetch
// their own, and the last to arrive stays.
void WebAnswerProviders::currency(const QString& query, QObject* context,
                                  std::function<void(std::optional<Conversion>)> done)
{
    const auto request = SmartAnswers::currencyRequest(query.toStdString());
    if (!request) {
        answerLater(context, [done] { done(std::nullopt); });
        return;
    }
    // The table is stamped from the same uptime clock, so the two times can be compared.
    const ExchangeRates::Seconds now(m_clock.uptime());
    if (m_rates && !m_rates->isStale(now)) {
        // The conversion is worked out now and carried in the callback, so a table arriving in
        // between does not change it.
        answerLater(context,
                    [done, answer = SmartAnswers::currencyConversion(*request, m_rates->table)] { done(answer); });
        return;
    }
    ServiceRequest fetch;
    fetch.path = std::string(SmartAnswers::kRatesPath);
    m_web.send(m_services.request(WebService::ExchangeRates, fetch), context,
               [this, done, request = *request](const WebResponse& response) {
                   // The status is not looked at: any body that holds rates is a table. A
                   // failed fetch keeps the old table but never answers from a stale one.
                   std::optional<SmartAnswers::RateTable> table;
                   if (!response.failed())
                       table = SmartAnswers::parseRates(text(response.body));
                   if (!table) {
                       done(std::nullopt);
                       return;
                   }
                   // The age counts from the reply's arrival, not from the request. The table is
                   // stored first because the parsed one is moved from, and the answer is then
                   // read from m_rates.
                   m_rates = ExchangeRates{"USD", ExchangeRates::Seconds(m_clock.uptime()), std::move(*table)};
                   done(SmartAnswers::currencyConversion(request, m_rates->table));
               });
}

void WebAnswerProviders::translate(const TranslationRequest& request, QObject* context,
                                   std::function<void(std::optional<SmartAnswers::Translation>)> done)
{
    ServiceRequest fetch;
    fetch.path = std::string(SmartAnswers::kTranslatePath);
    fetch.query = SmartAnswers::translateQuery(request.text, request.source, request.target);
    m_web.send(m_services.request(WebService::Translate, fetch), context,
               [done, source = request.source](const WebResponse& response) {
                   // As with the rates, only a failed transfer is ruled out here; whether the body
                   // holds a translation is left to the parser.
                   if (response.failed()) {
                       done(std::nullopt);
                       return;
                   }
                   done(SmartAnswers::parseTranslation(text(response.body), source));
               });
}

void WebAnswerProviders::define(const QString& query, QObject* context,
                                std::function<void(std::optional<DictEntry>)> done)
{
    const auto word = InstantAnswers::dictionaryWord(query.toStdString());
    const auto fetch = word ? InstantAnswers::dictionaryRequest(*word) : std::nullopt;
    // Empty either when the query asks for no word or when no request can be made from the word.
    // Past this check the word is therefore present too.
    if (!fetch) {
        answerLater(context, [done] { done(std::nullopt); });
        return;
    }
    m_web.send(m_services.request(WebService::Dictionary, *fetch), context,
               [done, word = *word](const WebResponse& response) {
                   // Unlike the translator, this needs an OK status before the body is read as an
                   // entry.
                   if (!response.isOk()) {
                       done(std::nullopt);
                       return;
                   }
                   done(InstantAnswers::readDictionary(text(response.body), word));
               });
}

void WebAnswerProviders::webAnswer(const QString& query, const QString& key, QObject* context,
                                   std::function<void(WebOutcome)> done)
{
    // Kept as strings of their own because the callback needs both again to read the reply.
    const std::string q = query.toStdString();
    const std::string k = key.toStdString();
    m_web.send(m_services.request(WebService::Tavily, TavilySearch::request(q, k)), context,
               [done, q, k](const WebResponse& response) {
                   // A refusal is read even when its body was cut; an answer must be whole.
                   if (response.status == 0 || (response.failed() && response.status == 200)) {
                       done({std::nullopt,
                             response.failure == WebResponse::Failure::TimedOut ? kWebTimedOut : kWebUnreachable});
                       return;
                   }
                   const auto read = TavilySearch::read(response.status, text(response.body), q, k);
                   // A refusal has two texts: one for the log and one shown to the user.
                   if (const auto* error = std::get_if<TavilySearch::APIError>(&read)) {
                       Log::info(QString::fromStdString(error->logLine));
                       done({std::nullopt, QString::fromStdString(error->message)});
                       return;
                   }
                   const auto& result = std::get<TavilySearch::Result>(read);
                   // The empty second field means there is no problem to report.
                   done({AnswerChain::WebAnswer{result.answer, result.sources, result.image}, {}});
               });
}

// Two steps: a page search gives the key of a page, then a second request fetches that page's
// summary. Failing at either step gives no answer.
void WebAnswerProviders::encyclopedia(const QString& query, QObject* context,
                                      std::function<void(std::optional<WikiSummary>)> done)
{
    m_web.send(m_services.request(WebService::Encyclopedia, InstantAnswers::pageSearchRequest(query.toStdString())),
               context, [this, context, done](const WebResponse& found) {
                   const auto key = found.isOk() ? InstantAnswers::readPageSearch(text(found.body)) : std::nullopt;
                   // The key is the service's text: it only ever becomes one segment of the path.
                   const auto fetch = key ? InstantAnswers::summaryRequest(*key) : std::nullopt;
                   // Covers a failed search, one without a page and a key that makes no request;
                   // the second request is then not sent.
                   if (!fetch) {
                       done(std::nullopt);
                       return;
                   }
                   // Sent from inside the first reply with the same context, so both steps are
                   // tied to the one caller.
                   m_web.send(m_services.request(WebService::Encyclopedia, *fetch), context,
                              [this, done, key = *key](const WebResponse& summary) {
                                  if (!summary.isOk()) {
                                      done(std::nullopt);
                                      return;
                                  }
                                  const std::string base =
                                      m_services.base(WebService::Encyclopedia).toString().toStdString();
                                  done(InstantAnswers::readSummary(text(summary.body), key, base));
                              });
               });
}

void WebAnswerProviders::ai(const QString& query, QObject* context, std::function<void(bool)> done)
{
    // The hook takes over the callback and with it the duty to call it once, later and only while
    // the context lives.
    if (m_aiHook) {
        m_aiHook(query, context, std::move(done));
        return;
    }
    // False tells the caller that no answer was generated.
    answerLater(context, [done] { done(false); });
}
