/*
 * Defines PrintTo overloads that GoogleTest finds by argument-dependent lookup, so each must stay
 * in the namespace of the type it prints, as the one for Destination does inside QueryPipeline.
 */
#pragma once

#include "NotchCore/QueryPipeline.h"
#include "NotchCore/SearchState.h"

#include <gtest/gtest.h>

#include <ostream>

namespace NotchCore {

// Lets test failures print quick-search values readably.
inline void PrintTo(const AnswerState& s, std::ostream* out)
{
    *out << toString(s.phase);
    if (!s.message.empty())
        *out << "(\"" << s.message << "\")";
}

inline void PrintTo(AnswerKind kind, std::ostream* out)
{
    *out << toString(kind);
}

inline void PrintTo(const AnswerSource& s, std::ostream* out)
{
    *out << "{\"" << s.title << "\", " << s.url << "}";
}

namespace QueryPipeline {

inline void PrintTo(const Destination& d, std::ostream* out)
{
    *out << (d.kind == Destination::Kind::address ? "address " : "webSearch ") << "\"" << d.text << "\"";
}

} // namespace QueryPipeline

} // namespace NotchCore
