#pragma once

#include <QString>

#include <optional>

/// Scripted demos of the features.
struct FeatureDemos {
    /// "list" writes the demos' names and lengths to `out`; another name plays that demo.
    static void run(const QString& name, const std::optional<QString>& out);
};
