#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace NotchCore {

/// Why an operation of this library failed, in words fit for a log line.
struct Error {
    std::string message;
};

/// Either a value or the Error that prevented it. Nothing here throws: callers check ok().
template <class T> class Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) { }
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) { }

    bool ok() const { return m_state.index() == 0; }

    /// The value; only valid when ok().
    const T& value() const&
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T& value() &
    {
        assert(ok());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(ok());
        return std::get<0>(std::move(m_state));
    }

    /// The value, or `fallback` on failure.
    T valueOr(T fallback) const { return ok() ? std::get<0>(m_state) : std::move(fallback); }

    /// The failure; only valid when !ok().
    const Error& error() const
    {
        assert(!ok());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

} // namespace NotchCore
