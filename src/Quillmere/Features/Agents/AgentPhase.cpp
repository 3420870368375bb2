/*
 * Answers lookups about agent phases from one constant table. Lookups by enum value index the
 * table directly, while lookups by raw string scan it. The QML-facing methods first turn their
 * string into a phase, then use the enum lookups, and fall back to a neutral value when no row
 * matches.
 */
#include "Features/Agents/AgentPhase.h"

#include "Design/Design.h"

#include <array>

namespace {

struct PhaseRow {
    AgentPhase phase;
    const char* raw;
    DS::Rgba color;
    bool animated;
    const char* label;
};

// Rows must stand in the order of the enumerators, because row() uses the enum value as the index.
// A row out of place would give a phase another one's colour and word, while fromString() would
// still find the right phase.
const std::array kPhases{
    PhaseRow{AgentPhase::thinking, "thinking", {0.3, 0.9, 0.45}, true, "Thinking"},
    PhaseRow{AgentPhase::reading, "reading", {1.0, 0.36, 0.36}, true, "Reading"},
    PhaseRow{AgentPhase::writing, "writing", {0.36, 0.62, 1.0}, true, "Writing"},
    PhaseRow{AgentPhase::running, "running", {1.0, 0.78, 0.28}, true, "Running"},
    PhaseRow{AgentPhase::waiting, "waiting", DS::Accent::attention, true, "Needs input"},
    PhaseRow{AgentPhase::done, "done", {0.3, 0.9, 0.45}, false, "Finished"},
    PhaseRow{AgentPhase::idle, "idle", {0.5, 0.5, 0.5}, false, "Idle"},
};

const PhaseRow& row(AgentPhase phase)
{
    // Precondition: `phase` has a row in the table, since the index is not checked.
    return kPhases[static_cast<size_t>(phase)];
}

} // namespace

namespace AgentPhases {

std::optional<AgentPhase> fromString(const QString& raw)
{
    for (const auto& r : kPhases) {
        if (raw == QLatin1String(r.raw))
            return r.phase;
    }
    return std::nullopt;
}

QString toString(AgentPhase phase)
{
    return QString::fromLatin1(row(phase).raw);
}
QColor color(AgentPhase phase)
{
    return row(phase).color.color();
}
QColor statusColor(AgentPhase phase)
{
    // In the table thinking and done share the same green (0.3, 0.9, 0.45); the exception for
    // thinking keeps the two apart in a status.
    return phase == AgentPhase::thinking ? DS::N::thinking.color() : color(phase);
}
bool animated(AgentPhase phase)
{
    return row(phase).animated;
}
QString label(AgentPhase phase)
{
    return QString::fromUtf8(row(phase).label);
}

} // namespace AgentPhases

bool AgentPhaseInfo::isPhase(const QString& raw)
{
    return AgentPhases::fromString(raw).has_value();
}

QColor AgentPhaseInfo::color(const QString& raw)
{
    const auto phase = AgentPhases::fromString(raw);
    return phase ? AgentPhases::color(*phase) : QColor();
}

bool AgentPhaseInfo::animated(const QString& raw)
{
    const auto phase = AgentPhases::fromString(raw);
    // The optional is tested first, because dereferencing it when empty is undefined.
    return phase && AgentPhases::animated(*phase);
}

QString AgentPhaseInfo::label(const QString& raw)
{
    const auto phase = AgentPhases::fromString(raw);
    return phase ? AgentPhases::label(*phase) : QString();
}
