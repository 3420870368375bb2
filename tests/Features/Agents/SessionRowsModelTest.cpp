/*
 * Checks that assigning a new list of rows to the model changes it by id, with as few signals as
 * the change allows. Each case assigns one list, attaches signal spies, assigns a second list and
 * compares the signals, the ids and the row data.
 */
#include "Features/Agents/SessionRowsModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>

namespace {

// Rows that share one note; a different note in the second list tells updated rows from stale
// ones.
QVariantList rows(const QStringList& ids, const QString& note = {})
{
    QVariantList out;
    for (const QString& id : ids)
        out.append(QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("note"), note}});
    return out;
}

} // namespace

TEST(SessionRowsModel, KeepsRowsByIdAcrossChanges)
{
    // In "runs come and go", b and c leave as one run and e as another, giving 2 removals; x and y
    // arrive together and z alone, giving 2 insertions.
    const struct {
        const char* name;
        QStringList before, after;
        // Signals: one for each run of neighbouring rows.
        int inserted, removed, resets;
    } cases[] = {
        {"a new session comes first", {"a", "b"}, {"c", "a", "b"}, 1, 0, 0},
        {"a hidden session goes", {"a", "b", "c"}, {"a", "c"}, 0, 1, 0},
        {"one goes, one comes", {"a", "b"}, {"c", "a"}, 1, 1, 0},
        {"the same ids", {"a", "b"}, {"a", "b"}, 0, 0, 0},
        {"to nothing", {"a", "b"}, {}, 0, 1, 0},
        {"a new order", {"a", "b"}, {"b", "a"}, 0, 0, 1},
        {"runs come and go", {"a", "b", "c", "d", "e"}, {"x", "y", "a", "d", "z"}, 2, 2, 0},
        {"from nothing", {}, {"a", "b"}, 1, 0, 0},
    };
    for (const auto& c : cases) {
        SessionRowsModel model;
        // Assigned before the spies exist, so filling the model is not counted.
        model.assign(rows(c.before));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy updated(&model, &QAbstractItemModel::dataChanged);

        model.assign(rows(c.after, QStringLiteral("new")));
        EXPECT_EQ(model.ids(), c.after) << c.name;
        EXPECT_EQ(inserted.count(), c.inserted) << c.name;
        EXPECT_EQ(removed.count(), c.removed) << c.name;
        EXPECT_EQ(resets.count(), c.resets) << c.name;
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_EQ(model.index(i).data(SessionRowsModel::RowRole).toMap().value("note"), "new") << c.name;
        // Every row that stayed is updated; new ones come with their data.
        const auto stayed =
            std::count_if(c.after.begin(), c.after.end(), [&](const QString& id) { return c.before.contains(id); });
        if (c.resets == 0) {
            // One signal for each row, not for each run: a and d stay in "runs come and go", so 2
            // are expected. A reset already covers all rows.
            EXPECT_EQ(updated.count(), stayed) << c.name;
        }
    }
}
