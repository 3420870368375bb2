#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

/// A command URL read from the text its sender wrote. QUrl lower-cases the host, but the
/// commands are chosen by the host with its letter case, so host and query come from the text.
class RawUrl {
public:
    /// The longest command URL taken; real ones are a few hundred characters.
    static constexpr qsizetype kMaxLength = 8192;

    /// Whether `text` is longer than kMaxLength; if so it logs that the URL is refused.
    /// Checked before anything else is done with a URL from outside (the log line, the
    /// parse, a call over the bus), so a huge one costs nothing.
    static bool refusedAsTooLong(const QString& text);

    /// Nothing when `text` is not a well-formed URL, or longer than kMaxLength.
    static std::optional<RawUrl> parse(const QString& text);

    /// The host as written; nothing when the URL has no host or an empty one.
    std::optional<QString> host() const { return m_host; }
    /// The value of the first query item called `name`; nothing when there is no such item
    /// or that item has no "=" value.
    std::optional<QString> value(const QString& name) const;
    /// Whether any query item is called `name`, with or without a value.
    bool has(const QString& name) const;

    QUrl url() const { return m_url; }

private:
    struct Item {
        QString name;
        std::optional<QString> value;
    };

    QUrl m_url;
    std::optional<QString> m_host;
    QList<Item> m_items;
};
