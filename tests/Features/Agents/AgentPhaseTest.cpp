/*
 * Pins the phase table row by row, from raw name to phase and back, with label, animation flag and
 * colour. Strings outside the table must give no phase, and AgentPhaseInfo, which takes raw
 * strings, has to agree with that.
 */
#include "Features/Agents/AgentPhase.h"
#include "Design/Design.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

TEST(AgentPhase, TableOfPhases)
{
    struct Case {
        const char* raw;
        AgentPhase phase;
        const char* label;
        bool animated;
        QColor color;
    };
    // Thinking and done share one green here, so only the animation flag and the label tell them
    // apart.
    const Case cases[] = {
        {"thinking", AgentPhase::thinking, "Thinking", true, QColor::fromRgbF(0.3f, 0.9f, 0.45f)},
        {"reading", AgentPhase::reading, "Reading", true, QColor::fromRgbF(1.0f, 0.36f, 0.36f)},
        {"writing", AgentPhase::writing, "Writing", true, QColor::fromRgbF(0.36f, 0.62f, 1.0f)},
        {"running", AgentPhase::running, "Running", true, QColor::fromRgbF(1.0f, 0.78f, 0.28f)},
        {"waiting", AgentPhase::waiting, "Needs input", true, DS::Accent::attention.color()},
        {"done", AgentPhase::done, "Finished", false, QColor::fromRgbF(0.3f, 0.9f, 0.45f)},
        {"idle", AgentPhase::idle, "Idle", false, QColor::fromRgbF(0.5f, 0.5f, 0.5f)},
    };
    for (const Case& c : cases) {
        const auto phase = AgentPhases::fromString(QString::fromLatin1(c.raw));
        ASSERT_TRUE(phase) << c.raw;
        EXPECT_EQ(*phase, c.phase);
        EXPECT_EQ(AgentPhases::toString(c.phase), QLatin1String(c.raw));
        EXPECT_EQ(AgentPhases::label(c.phase), QString::fromUtf8(c.label));
        EXPECT_EQ(AgentPhases::animated(c.phase), c.animated) << c.raw;
        // rgba() has 8 bits per channel, so tiny rounding differences between two ways of building
        // a colour do not count.
        EXPECT_EQ(AgentPhases::color(c.phase).rgba(), c.color.rgba()) << c.raw;
    }
}

TEST(AgentPhase, UnknownOrMiscasedRawValueGivesNone)
{
    // "Thinking" is the label of a phase but not its raw name: the match is case-sensitive.
    for (const char* raw : {"Thinking", "WAITING", "", "paused"}) {
        EXPECT_FALSE(AgentPhases::fromString(QString::fromLatin1(raw))) << raw;
        EXPECT_FALSE(AgentPhaseInfo::isPhase(QString::fromLatin1(raw))) << raw;
        // An unknown name gives an empty label, not an error; a null QString equals an empty one.
        EXPECT_EQ(AgentPhaseInfo::label(QString::fromLatin1(raw)), QString());
    }
    EXPECT_EQ(AgentPhaseInfo::label(QStringLiteral("waiting")), QStringLiteral("Needs input"));
}

} // namespace
