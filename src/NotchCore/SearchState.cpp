/*
 * Gives the answer enums fixed text names, returned as views of string literals that stay valid
 * for the whole run.
 */
#include "NotchCore/SearchState.h"

namespace NotchCore {

std::string_view toString(AnswerKind kind)
{
    switch (kind) {
    case AnswerKind::ai: return "ai";
    case AnswerKind::web: return "web";
    case AnswerKind::wikipedia: return "wikipedia";
    case AnswerKind::dictionary: return "dictionary";
    case AnswerKind::calc: return "calc";
    case AnswerKind::conversion: return "conversion";
    case AnswerKind::translation: return "translation";
    }
    // With no default label, compilers can warn about an enumerator left out above; a value
    // outside the enum ends here.
    return "ai";
}

std::string_view toString(AnswerPhase phase)
{
    switch (phase) {
    case AnswerPhase::idle: return "idle";
    case AnswerPhase::needsKey: return "needsKey";
    case AnswerPhase::loading: return "loading";
    case AnswerPhase::streaming: return "streaming";
    case AnswerPhase::done: return "done";
    case AnswerPhase::failed: return "failed";
    }
    return "idle";
}

} // namespace NotchCore
