#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

/// A request's headers: names lower-cased, a repeated name keeps its last value. A request
/// carries a handful, so a list searched in order beats a hash.
class HTTPHeaders {
public:
    /// The value of `name` (lower case), empty when absent.
    QByteArrayView value(QByteArrayView name) const;
    bool contains(QByteArrayView name) const { return find(name) != nullptr; }
    qsizetype size() const { return qsizetype(m_items.size()); }
    /// Sets `name` (already lower case) to `value`.
    void set(QByteArray name, QByteArray value);
    /// The same names with the same values, in the same order.
    friend bool operator==(const HTTPHeaders&, const HTTPHeaders&) = default;

private:
    const std::pair<QByteArray, QByteArray>* find(QByteArrayView name) const;
    std::vector<std::pair<QByteArray, QByteArray>> m_items;
};

/// One request read by the agent hook server: the request line's method and path, the
/// headers and exactly the body that the content length announces.
struct HTTPRequest {
    /// The first word of the request line, case kept.
    QByteArray method;
    /// The second word without its query part.
    QByteArray path;
    /// Names lower-cased, values trimmed of spaces and tabs; a repeated name keeps the last value.
    HTTPHeaders headers;
    QByteArray body;

    /// The request held by `bytes`, or nothing while they do not yet hold a whole one.
    /// A missing, malformed or negative content length counts as 0; bytes beyond the
    /// body are ignored.
    static std::optional<HTTPRequest> parse(const QByteArray& bytes);
};

/// Reads one request from bytes that arrive in pieces. Each byte is looked at a bounded
/// number of times however it is split, and no more is kept than the limits allow, so a
/// peer dripping a large header costs no more than one sending it at once.
class HTTPRequestReader {
public:
    enum class Status {
        /// Every byte given was taken; more are needed.
        reading,
        /// The header block just ended; request() holds its line and headers. Bytes after
        /// it were not taken: the caller may discardBody() before giving them.
        head,
        /// The request is whole; bytes after it were not taken.
        whole,
        /// The header block ended but cannot be read as a request.
        malformed,
        /// The header block, or the announced body once its bytes come, passes its limit.
        tooLarge,
    };

    static constexpr qsizetype kUnlimited = std::numeric_limits<qsizetype>::max();

    explicit HTTPRequestReader(qsizetype headerLimit = kUnlimited, qsizetype bodyLimit = kUnlimited)
        : m_headerLimit(headerLimit), m_bodyLimit(bodyLimit)
    {
    }

    /// Takes what it needs of `bytes`; `*used` is how many it took.
    Status feed(QByteArrayView bytes, qsizetype* used);
    /// The body is counted but not kept (it stays empty): for a request that is answered
    /// without it. Called once the head is read, before the body bytes are given.
    void discardBody() { m_discardBody = true; }

    /// The request so far: line and headers once the head is read, the body once whole.
    const HTTPRequest& request() const { return m_request; }
    HTTPRequest takeRequest() { return std::move(m_request); }
    /// The bytes held in memory now.
    qsizetype buffered() const { return m_head.size() + m_request.body.size(); }

private:
    Status readHead();

    qsizetype m_headerLimit;
    qsizetype m_bodyLimit;
    QByteArray m_head;
    // Where the search for the blank line resumes.
    qsizetype m_scanned = 0;
    bool m_headRead = false;
    bool m_discardBody = false;
    qint64 m_length = 0;
    qint64 m_bodySeen = 0;
    HTTPRequest m_request;
};
