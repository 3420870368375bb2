#pragma once

#include <QDir>
#include <QList>
#include <QQuickItem>
#include <QString>

namespace Testing {

/// Every item at or below `root` with this object name, in tree order. Walks the item tree:
/// views made by repeaters and loaders are not always QObject children.
inline void collectItems(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (!root)
        return;
    if (root->objectName() == name)
        out.append(root);
    for (QQuickItem* child : root->childItems())
        collectItems(child, name, out);
}

/// The first item at or below `root` with this object name; nullptr when there is none.
inline QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

/// Where a test saves a picture for a person to look at: <build>/shots/<folder>/<name>.png.
/// Makes the folder.
inline QString shotPath(const QString& folder, const QString& name)
{
    const QString dir = QStringLiteral(QUILLMERE_SHOTS_ROOT "/") + folder;
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace Testing
