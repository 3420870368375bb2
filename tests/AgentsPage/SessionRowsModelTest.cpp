/*
 * Checks that SessionRowsModel turns a new list into the smallest fitting set of model signals,
 * matching rows by their id. Each case assigns a first list, attaches the spies and assigns a
 * second one. Kept rows must stay in place and report new data, and only a changed order may reset
 * the model.
 */
#include "Features/Agents/SessionRowsModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

// The note is the part of a row that changes while its id stays the same, which makes updates
// visible.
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
    const struct {
        const char* name;
        QStringList before, after;
        // These count signals, not ranges: emptying a list of two must give two removals.
        int inserted, removed, resets;
    } cases[] = {
        {"a new session comes first", {"a", "b"}, {"c", "a", "b"}, 1, 0, 0},
        {"a hidden session goes", {"a", "b", "c"}, {"a", "c"}, 0, 1, 0},
        {"one goes, one comes", {"a", "b"}, {"c", "a"}, 1, 1, 0},
        {"the same ids", {"a", "b"}, {"a", "b"}, 0, 0, 0},
        {"to nothing", {"a", "b"}, {}, 0, 2, 0},
        {"a new order", {"a", "b"}, {"b", "a"}, 0, 0, 1},
    };
    for (const auto& c : cases) {
        SessionRowsModel model;
        model.assign(rows(c.before));
        // Attached after the first assign, so the signals of the initial fill are not counted.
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
        // Every row that was kept reports one change. From a, b to c, a that is 2 - 1 = 1. After a
        // reset the count is left open.
        if (c.resets == 0)
            EXPECT_EQ(updated.count(), c.after.size() - c.inserted) << c.name;
    }
}
